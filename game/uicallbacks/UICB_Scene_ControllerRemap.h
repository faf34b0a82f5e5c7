// The screen that rebinds one action of a controller: its data record,
// kept in static storage from start-up, and its reset (start-up and exit).
// The scene's callbacks, which fill the record and capture the input, come
// with the scene itself.
#pragma once

#include <cstdint>

#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_ControllerRemapData {
  // The controller type a reset leaves.
  static constexpr int32_t kDefaultControllerType = 2;
  // The nodes of the action map a capture rewrites: the button (or single)
  // map, the half-axis map and the full-axis map.
  static constexpr int kThingsToChange = 3;

  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMaster = nullptr;  // "MNU_Master"
  int32_t m_iControllerType = kDefaultControllerType;
  XString m_ControllerName;  // "Keyboard" or "GamePad"
  // The user's control map being edited and its child for the action.
  QebPtr<QebScript::Datum> m_ControlMap;
  QebPtr<QebScript::Datum> m_ActionMap;
  QebScript::Datum* m_pPendingDataToChange[kThingsToChange] = {};
  // 0 done, 1 needs a full axis, 2 a half axis or a button, 3 a button,
  // 4 the action has no input of this device yet.
  int32_t m_iBindingKind = 0;
  bool m_bInputLocked = false;
};
extern UICB_ControllerRemapData gUICB_ControllerRemap_DATA;

namespace UICB_Scene_ControllerRemap {
// Pointers null, the controller type 2, both maps released, the binding
// kind 0 and the input unlocked.
void Reset();
}  // namespace UICB_Scene_ControllerRemap

// The screen that rebinds one action of the primary user's controls: it
// opens over a controls list, captures the next key, button or stick
// movement of the controller being remapped, writes it into the edited
// control map (the UI cache's), marks the other actions that used the same
// input as duplicates and closes through "MNU_Master"'s "ON USER 1".
//
// Mapper nodes of a control map are "Get" (a "Source" and its "Action"),
// "Map" (the ranges "Imin", "Imax", "Omin", "Omax" and the mapper it
// rescales in child 4) and "Xor" (each child a mapper). The device is the
// controller name, found as a part of a "Source".
#pragma once

#include <cstdint>
#include <string>

#include "game/frontend/FeControlRemapDialog.h"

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
  FeControlRemapDialog m_Scanner;  // a reset leaves it as it is
  bool m_bInputLocked = false;
};
extern UICB_ControllerRemapData gUICB_ControllerRemap_DATA;

namespace UICB_Scene_ControllerRemap {
// Binding kinds.
inline constexpr int32_t kKind_Done = 0;
inline constexpr int32_t kKind_FullAxis = 1;
inline constexpr int32_t kKind_HalfAxisOrButton = 2;
inline constexpr int32_t kKind_Button = 3;
inline constexpr int32_t kKind_NoDeviceInput = 4;

// Pointers null, the controller type 2, both maps released, the binding
// kind 0 and the input unlocked; the scanner is left as it is.
void Reset();
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
// Leaving stops a running capture and gives the input back, then resets.
int OnExit(cVI2_2DP* pCaller);
// The binding kind and the nodes to rewrite from the action's current
// binding (a tree of the binder's data form; null: a button binding with
// nothing found).
void ClassifyBinding(const QebScript::Datum* pCurrent);
// One decision on a captured input (not "Escape" or "Start"): written into
// the node of the binding kind, with the duplicates marked, or refused.
// The binding kind after it (0: written, or nothing was to be written).
int32_t ApplyCapturedInput(const char* pszInput, float fValue);

// The tree functions (nDepth counts the levels walked).
bool MapperUsesDevice(const QebScript::Datum* pNode, const char* pszDevice, int32_t nDepth);
const QebScript::Datum* FindFullAxisMap(const QebScript::Datum* pNode);
bool UsesDeviceAxis(const QebScript::Datum* pNode, const char* pszDevice);
bool FindMapPath(std::string& rPath, const QebScript::Datum* pNode, float fImin, const char* pszDevice, float fImax,
                 int32_t nDepth);
bool FindAxisMapPath(std::string& rPath, const QebScript::Datum* pNode, const char* pszDevice, int32_t nDepth);
QebScript::Datum* FindDeviceAction(QebScript::Datum* pNode, const char* pszDevice);
void MarkDuplicates(QebScript::Datum* pNode, const char* pszDevice, const char* pszInput, float fImin, float fImax,
                    bool& rFound);
}  // namespace UICB_Scene_ControllerRemap

// The scene the front-end flow passes through when a player leaves a
// running match: it tears the match down (replay, network session, the
// quit request, the match flow's final end signal, the profile), waits
// until the game's match flow has really ended, resets the UI data cache's
// match values, starts its quit animation and raises the flags that let the
// front end go on. Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_WaitForGameToQuitData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;
  bool m_bQuitIssued = false;
  // The match flow has ended and the finishing steps have run once.
  bool m_bTornDown = false;
  // Entries without a matching exit (nested flow entries).
  int32_t m_iEntryCount = 0;
};
extern UICB_WaitForGameToQuitData gUICB_WaitForGameToQuit_DATA;

namespace UICB_Scene_WaitForGameToQuit {
// The global id of its scene callback (the flow data's "m_GlobalCallbackID").
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0015u;
inline constexpr const char* kMasterMenu = "MNU_Master";
// The master menu's "ON USER 1" leaves for the front end once the match is
// torn down.
inline constexpr cVI2_SceneNeed kNeeds[] = {{kMasterMenu, UICB_SceneSupport::kEvent_User1}};
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
// Takes the pointers again from the caller when one is missing.
void EnsurePointers(cVI2_2DP* pCaller);
void Reset();
}  // namespace UICB_Scene_WaitForGameToQuit

namespace UICBInterface_ALL_SCENE {
int UICallback_WaitForGameToQuit(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

/*
 * Leaves a running match as a small latch-driven sequence kept in one global struct. OnEnter
 * stores the scene's pointers and counts the entry, then Route calls OnUpdate, which first issues
 * the quit requests once, waits for the match flow to end, and then runs the finishing steps once.
 * The two latches m_bQuitIssued and m_bTornDown mark how far the sequence has come. They are
 * cleared only by Reset, which OnExit calls when the last nested entry is left.
 */
#include "game/uicallbacks/UICB_Scene_WaitForGameToQuit.h"

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "game/app/GameFlow.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/ReplayMan.h"
#include "game/saves/ProfileMan.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_WaitForGameToQuitData gUICB_WaitForGameToQuit_DATA;

namespace {
constexpr const char* kWaitForGameToQuitMissingMaster =
    "gUICB_WaitForGameToQuit_DATA.m_pMasterMenu && \"Missing MNU_Msster from WaitForGameToQuit Screen\"";

void WaitForGameToQuitReport(const char* pszText) { QebAssertFailed(__FILE__, __LINE__, pszText); }
}  // namespace

namespace UICB_Scene_WaitForGameToQuit {

// Assigns a fresh struct, so the pointers, both latches and the entry count go back together and
// the next visit issues its own quit.
void Reset() { gUICB_WaitForGameToQuit_DATA = UICB_WaitForGameToQuitData(); }

int OnEnter(cVI2_2DP* pCaller) {
  if (!pCaller) WaitForGameToQuitReport("pCaller != NULL");
  UICB_WaitForGameToQuitData& data = gUICB_WaitForGameToQuit_DATA;
  data.m_pCaller = pCaller;
  data.m_pScene = UICB_SceneSupport::SceneOf(pCaller);
  data.m_pFlowScene = UICB_SceneSupport::FlowSceneOf(pCaller);
  data.m_pMasterMenu =
      UICB_SceneSupport::FindElement(data.m_pScene, kMasterMenu, kWaitForGameToQuitMissingMaster);
  // Whatever the match did to the primary user's bindings, the front end
  // gets the user's own back.
  UserMan::RestorePeepBindings(UserMan::GetPrimaryPeep());
  // A nested entry raises the count but leaves the latches alone, so a quit already issued is not
  // issued again.
  ++data.m_iEntryCount;
  gUICB_bWaitingForGameToQuit = true;
  QebPrintf("UICB_Scene_WaitForGameToQuit: entered, the match is being left\n");
  return 1;
}

void EnsurePointers(cVI2_2DP* pCaller) {
  UICB_WaitForGameToQuitData& data = gUICB_WaitForGameToQuit_DATA;
  // All four pointers are needed. If one is null, the caller's scene and flow scene are read
  // again, while a master menu already found is kept.
  if (data.m_pCaller && data.m_pScene && data.m_pFlowScene && data.m_pMasterMenu) return;
  if (pCaller) {
    data.m_pCaller = pCaller;
    data.m_pScene = UICB_SceneSupport::SceneOf(pCaller);
    if (!data.m_pScene) WaitForGameToQuitReport("gUICB_WaitForGameToQuit_DATA.m_pScene != NULL");
    data.m_pFlowScene = UICB_SceneSupport::FlowSceneOf(pCaller);
    if (!data.m_pFlowScene) WaitForGameToQuitReport("gUICB_WaitForGameToQuit_DATA.m_pFlowScene != NULL");
    if (!data.m_pMasterMenu)
      data.m_pMasterMenu =
          UICB_SceneSupport::FindElement(data.m_pScene, kMasterMenu, kWaitForGameToQuitMissingMaster);
  } else {
    WaitForGameToQuitReport("pCaller != NULL");
  }
  if (!data.m_pCaller || !data.m_pScene || !data.m_pFlowScene || !data.m_pMasterMenu)
    WaitForGameToQuitReport("0 && \"WAIT FOR GAME TO QUIT --> Problem Esablishing Pointers\"");
}

// Moves on by at most one stage per call. The quit requests and the tear-down never share an
// update, because the first stage returns right after setting its latch.
int OnUpdate(cVI2_2DP* pCaller) {
  EnsurePointers(pCaller);
  UICB_WaitForGameToQuitData& data = gUICB_WaitForGameToQuit_DATA;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (!data.m_bQuitIssued) {
    NetSetup* pNet = NetSetup::GetInstance();
    // A rank result still being submitted holds the whole tear-down.
    if (pNet && pNet->UpdateRankSubmission()) return 1;
    if (InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
    if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->RequestStop();
    if (pNet) pNet->EndMatchSession();
    if (pCache) pCache->m_bQuitRequested = true;
    // The end signal comes after the pause is lifted, the replay is asked to stop, the network
    // session is ended and the cache is marked as quitting.
    if (GameFlow* pFlow = GameFlow::GetInstance())
      if (BaseFlowEnder* pEnder = pFlow->GetMatchFlowEnder()) pEnder->Signal(BaseFlowEnder::kEnd_Final);
    if (ProfileMan* pProfiles = ProfileMan::GetInstance()) pProfiles->SaveAndUploadProfile();
    // Set only when the requests above have gone out. While the rank submission holds things up
    // this stays false, and the whole block is tried again on the next update.
    data.m_bQuitIssued = true;
    return 1;
  }
  // The finishing steps run once: started again on every update the quit
  // animation would never reach its end and the scene never leave.
  if (data.m_bTornDown) return 1;
  // The match flow ends its child flows before it goes.
  const GameFlow* pFlow = GameFlow::GetInstance();
  // The wait lasts only while a child flow exists and the cache reports game logic as active.
  // Without a game flow or a cache there is nothing to wait on and the finishing steps run at
  // once.
  if (pFlow && pFlow->HasMatchChildFlow() && pCache && pCache->IsGameLogicActive()) return 1;
  if (pCache) {
    pCache->m_bGameLogicActive = false;
    pCache->ResetMatchValues();
  }
  // Latched before the event is started, so an event that fails to start is reported once and not
  // retried.
  data.m_bTornDown = true;
  // The master menu learns which context the scene was entered for before
  // its quit animation starts.
  const XID context = data.m_pFlowScene ? data.m_pFlowScene->GetContextID() : XID();
  QebPrintf("UICB_Scene_WaitForGameToQuit: the match is torn down, context %08X\n", context.ToU32());
  if (data.m_pMasterMenu) {
    if (data.m_pFlowScene) data.m_pMasterMenu->SetUserData(context);
    if (!UICB_SceneSupport::StartEvent(data.m_pMasterMenu, UICB_SceneSupport::kEvent_User1))
      WaitForGameToQuitReport("pQuitEvent != NULL");
  }
  g_bOnlineResetDone = true;
  g_bMatchEntryAllowed = true;
  gUICB_bHomeResume = true;
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  UICB_WaitForGameToQuitData& data = gUICB_WaitForGameToQuit_DATA;
  // Only the last exit ends the scene. With two entries the count is 2: the first exit lowers it
  // to 1 and returns, the second falls through to Reset.
  if (data.m_iEntryCount > 1) {
    --data.m_iEntryCount;
    return 1;
  }
  Reset();
  gUICB_bWaitingForGameToQuit = false;
  QebPrintf("UICB_Scene_WaitForGameToQuit: left, the front end goes on\n");
  // The game flow holds an "?AutoExec" exit until the match is left.
  GameFlow::OnFrontEndLeftMatch();
  return 1;
}

}  // namespace UICB_Scene_WaitForGameToQuit

namespace UICBInterface_ALL_SCENE {
int UICallback_WaitForGameToQuit(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_WaitForGameToQuit::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_WaitForGameToQuit::OnUpdate,
                                                         .pfnExit = &UICB_Scene_WaitForGameToQuit::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

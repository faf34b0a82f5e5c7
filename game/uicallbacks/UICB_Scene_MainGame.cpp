#include "game/uicallbacks/UICB_Scene_MainGame.h"

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameOptions.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseTurnEnder.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_MainGameData gUICB_MainGame_DATA;

namespace {
// The network setup's reason for a leave from the HUD's quit.
constexpr int32_t kMainGameLeaveReasonQuit = 8;

bool MainGameEventRunning(const cVI2_2DP* pItem, int32_t iType) {
  const cVI2_2DEvent* pEvent = UICB_SceneSupport::GetEvent(pItem, iType);
  return pEvent && pEvent->IsActive();
}
}  // namespace

namespace UICB_Scene_MainGame {

void Reset() { gUICB_MainGame_DATA = UICB_MainGameData(); }

int OnEnter(cVI2_2DP* pCaller) {
  if (!pCaller) QebAssertFailed(__FILE__, __LINE__, "pCaller != NULL");
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  data.m_pCaller = pCaller;
  data.m_pScene = UICB_SceneSupport::SceneOf(pCaller);
  data.m_pFlowScene = UICB_SceneSupport::FlowSceneOf(pCaller);
  data.m_pFadePoly =
      UICB_SceneSupport::FindElement(data.m_pScene, "Fade_Poly", "Failed to find Fade_Poly HUD!");
  data.m_pMaster =
      UICB_SceneSupport::FindElement(data.m_pScene, "MNU_Master", "Failed to find master panel!");
  data.m_pQuit = UICB_SceneSupport::FindElement(data.m_pScene, kQuitMenu, "Failed to find quit panel!");
  data.m_bQuitStarted = false;
  data.m_iHudState = 0;
  data.m_bQuitPanelShown = false;
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  // The quit request wins over everything else; the end-match request (a
  // player of the match signed out) leaves the match the same way.
  if ((pCache && pCache->m_bQuitRequested) || InGameHelper::IsEndMatchRequested()) {
    QuitMatch();
    return 1;
  }
  UpdateRoundEnd();
  return 1;
}

void UpdateRoundEnd() {
  using namespace UICB_SceneSupport;
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  const bool bRoundOver = pCache && pCache->m_bRoundFinished;
  const bool bInRoundEnd =
      data.m_iHudState == kHudState_RoundOver || data.m_iHudState == kHudState_RoundOverWaiting;
  if (bRoundOver && !bInRoundEnd && !pCache->m_bNewRoundPending) data.m_iHudState = kHudState_RoundOver;
  if (pCache && pCache->m_bNewRoundPending) {
    // A new round: the HUD starts again.
    data.m_iHudState = 0;
    pCache->m_bNewRoundPending = false;
    data.m_bQuitPanelShown = false;
  }
  switch (data.m_iHudState) {
    case kHudState_RoundOver:
      if (pCache) pCache->Unpause();
      data.m_iHudState = kHudState_RoundOverWaiting;
      break;
    case kHudState_RoundOverWaiting:
      if (!bRoundOver || data.m_bQuitPanelShown || pCache->m_bSignedOut || !data.m_pQuit) break;
      if (data.m_pMaster) data.m_pMaster->SetActive(false);
      // The fade of the round's end plays out before the quit panel shows.
      if (MainGameEventRunning(data.m_pFadePoly, kEvent_User1)) break;
      data.m_bQuitPanelShown = true;
      data.m_pQuit->SetActive(true);
      StartEvent(data.m_pQuit, kEvent_User1);
      break;
    default: {
      // The round-end test: the round ender's end signal.
      const BaseRoundEnder* pRoundEnder = BaseRoundEnder::GetInstance();
      if (pRoundEnder && pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Ended))
        data.m_iHudState = kHudState_RoundOver;
      break;
    }
  }
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  // A request for the match the scene showed ends with it.
  InGameHelper::ClearEndMatchRequest();
  Reset();
  return 1;
}

void QuitMatch() {
  using namespace UICB_SceneSupport;
  UICB_MainGameData& data = gUICB_MainGame_DATA;
  if (gRFlowSystem.IsExceptionDialogShown()) return;
  if (!data.m_bQuitStarted) {
    QebPrintf(" *********** QUIT GAME - QUITTING \n");
    StartEvent(data.m_pQuit, kEvent_User4);
    data.m_bQuitStarted = true;
  }
  // The end signal waits for the quit and fade animations.
  if (GetEvent(data.m_pFadePoly, kEvent_User5) && GetEvent(data.m_pFadePoly, kEvent_User6) &&
      GetEvent(data.m_pQuit, kEvent_User4) &&
      (MainGameEventRunning(data.m_pFadePoly, kEvent_User5) ||
       MainGameEventRunning(data.m_pQuit, kEvent_User4)))
    return;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache) pCache->m_bLeaveMatch = true;
  if (data.m_pMaster) data.m_pMaster->SetActive(false);
  if (pCache) pCache->Unpause();
  const bool bNetwork = MatchSpec::GetIsNetworkGame();
  if (!bNetwork && InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
  if (bNetwork)
    if (NetSetup* pNet = NetSetup::GetInstance()) pNet->StartLeaveSession(kMainGameLeaveReasonQuit);
  if (BaseTurnEnder* pTurnEnder = BaseTurnEnder::GetInstance()) pTurnEnder->Signal(BaseFlowEnder::kEnd_Final);
  GameOptions::SetBool("NUI_CameFromGame", true);
  GameOptions::SetBool("NUI_CleanExitFromGame", true);
  if (pCache) pCache->m_bQuitRequested = false;
  InGameHelper::ClearEndMatchRequest();
}

}  // namespace UICB_Scene_MainGame

namespace UICBInterface_ALL_SCENE {
int UICallback_MainGame(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_MainGame::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_MainGame::OnUpdate,
                                                         .pfnExit = &UICB_Scene_MainGame::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

/*
 * Drives the end of start-up by polling the random world generator from its update: it waits for
 * the 2-D system's refresh request, starts the warm-up, and starts the fade once the generator is
 * idle again. Two flags in the global record make each step happen once a visit, and OnExit clears
 * them together with the element pointers.
 */
#include "game/uicallbacks/UICB_Scene_LegalScreen.h"

#include "common/ui/cVI2_2DSystem.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameFlow.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/xbase/QebAssert.h"

UICB_LegalScreenData gUICB_LegalScreen_DATA;

namespace UICB_Scene_LegalScreen {

void Reset() { gUICB_LegalScreen_DATA = UICB_LegalScreenData(); }

int OnEnter(cVI2_2DP* pCaller) {
  if (!pCaller) QebAssertFailed(__FILE__, __LINE__, "pCaller != NULL");
  UICB_LegalScreenData& data = gUICB_LegalScreen_DATA;
  data.m_pCaller = pCaller;
  data.m_pScene = UICB_SceneSupport::SceneOf(pCaller);
  data.m_pFlowScene = UICB_SceneSupport::FlowSceneOf(pCaller);
  gUICB_bLobbyCreated = false;
  data.m_pFadePoly = UICB_SceneSupport::FindElement(
      data.m_pScene, kFadePoly,
      "gUICB_LegalScreen_DATA.m_pFadePoly && \"Missing Fade_Poly from LegalScreen Screen\"");
  // The boot's bundles now wait for this scene.
  GameFlow::SetFrontEndSceneInstalled(true);
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_LegalScreenData& data = gUICB_LegalScreen_DATA;
  WS_RandomGenerator* pGenerator = WS_RandomGenerator::GetInstance();
  const cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  GameFlow* pFlow = GameFlow::GetInstance();
  // All conditions must hold in the same update, otherwise the next one tries again. IsInitialised
  // keeps an initialised generator from being started a second time.
  if (pGenerator && !pGenerator->IsInitialised() && p2D && p2D->m_iRefreshRequest == 1 && pFlow) {
    pGenerator->Initialise();
    data.m_bWarmUpStarted = true;
    pFlow->SetBootBundlesAllowed(true);
  }
  // An idle generator alone is not enough, as it may be idle before its warm-up; m_bWarmUpStarted
  // ties the fade to a warm-up begun in this visit. m_bFadeStarted keeps later updates from
  // starting the event again.
  if (pGenerator && !data.m_bFadeStarted && data.m_bWarmUpStarted &&
      pGenerator->GetState() == WS_RandomGenerator::WS_RG_IDLE) {
    data.m_bFadeStarted = true;
    UICB_SceneSupport::StartEvent(data.m_pFadePoly, UICB_SceneSupport::kEvent_User2);
  }
  // Any input code kept by the toolkit is dropped on each update, so a press does not act on the
  // notice.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  Reset();
  // Nothing waits for the scene any more.
  GameFlow::SetFrontEndSceneInstalled(false);
  return 1;
}

}  // namespace UICB_Scene_LegalScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_LegalScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_LegalScreen::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_LegalScreen::OnUpdate,
                                                         .pfnExit = &UICB_Scene_LegalScreen::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

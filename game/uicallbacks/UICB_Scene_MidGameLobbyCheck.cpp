/*
 * Gives the scene router three handlers that share one global record. Entering stores the caller
 * and looks up the quit menu, an update passes the flow's context ID to that menu and starts its
 * event, and exit restores the defaults. An update needs an earlier enter, since without the menu
 * pointer it does nothing.
 */
#include "game/uicallbacks/UICB_Scene_MidGameLobbyCheck.h"

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/xbase/QebAssert.h"

UICB_MidGameLobbyCheckData gUICB_MidGameLobbyCheck_DATA;

namespace UICB_Scene_MidGameLobbyCheck {

int Reset(cVI2_2DP* /*pCaller*/) {
  // Nulls all four pointers, so an update arriving after the exit returns early.
  gUICB_MidGameLobbyCheck_DATA = UICB_MidGameLobbyCheckData();
  return 1;
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_MidGameLobbyCheckData& data = gUICB_MidGameLobbyCheck_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pQuit = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Quit", "gUICB_MidGameLobbyCheck_DATA.m_pQuit && \"Missing MNU_Quit from MidGameLobbyCheck Screen\"");
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_MidGameLobbyCheckData& data = gUICB_MidGameLobbyCheck_DATA;
  // Without the menu there is nothing to hand on.
  if (!data.m_pQuit) return 1;
  // The ID goes in before the event starts, so it is in place for whatever the event runs. Without
  // a flow scene the event still starts.
  if (data.m_pFlowScene) data.m_pQuit->SetUserData(data.m_pFlowScene->GetContextID());
  if (!UICB_SceneSupport::StartEvent(data.m_pQuit, UICB_SceneSupport::kEvent_User3))
    QebAssertFailed(__FILE__, __LINE__, "pQuitEvent != NULL");
  return 1;
}

}  // namespace UICB_Scene_MidGameLobbyCheck

namespace UICBInterface_ALL_SCENE {
int UICallback_MidGameLobbyCheck(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_MidGameLobbyCheck::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_MidGameLobbyCheck::OnUpdate,
                                                         .pfnExit = &UICB_Scene_MidGameLobbyCheck::Reset};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

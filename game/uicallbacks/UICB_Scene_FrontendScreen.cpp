/*
 * Routes the backdrop scene's enter, update and exit messages to three short handlers that share
 * gUICB_FrontEndScreen_DATA. Enter fills the data, update touches only the shared input code, and
 * exit stops the music and lets go of the scene and caller pointers.
 */
#include "game/uicallbacks/UICB_Scene_FrontendScreen.h"

#include "game/audio/SoundResourceMan.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/xbase/QebAssert.h"

UICB_FrontEndScreenData gUICB_FrontEndScreen_DATA;

namespace UICB_Scene_FrontendScreen {

int OnEnter(cVI2_2DP* pCaller) {
  UICB_FrontEndScreenData& data = gUICB_FrontEndScreen_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pFadePoly = UICB_SceneSupport::FindElement(
      data.m_pScene, "Fade_Poly", "gUICB_FrontEndScreen_DATA.m_pFadePoly && \"Missing Fade_Poly from frontend Screen\"");
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  // The code is shared by the scenes, so a press nobody has taken by now does not linger into a
  // later update.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  // Without a sound manager the pointers below are still cleared.
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->StopMusicTracks(0);
  gUICB_FrontEndScreen_DATA.m_pScene = nullptr;
  gUICB_FrontEndScreen_DATA.m_pCaller = nullptr;
  return 1;
}

}  // namespace UICB_Scene_FrontendScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_FrontendScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_FrontendScreen::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_FrontendScreen::OnUpdate,
                                                         .pfnExit = &UICB_Scene_FrontendScreen::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

/*
 * Swaps the menu's music for the credits' track on entry, ties the rolling text to the exception
 * dialog on update, and undoes both on exit. UICallback_CreditsScreen routes the messages, and the
 * item pointers live in gUICB_Credits_DATA between them. The way back to the home scene is a
 * shared flag rather than a call.
 */
#include "game/uicallbacks/UICB_Scene_CreditsScreen.h"

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/audio/SoundResourceMan.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/xbase/QebAssert.h"

UICB_CreditsData gUICB_Credits_DATA;

namespace UICB_Scene_CreditsScreen {

int OnEnter(cVI2_2DP* pCaller) {
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) {
    pSound->FadeOutMusicTracks(0, 0.5f);
    // The credits' track is made anew on every visit; the menu's music
    // fades out under it.
    if (pSound->CreateMusicTrack(0, "", kMusicEvent, 1)) pSound->PlayMusicTrack(0, 1);
    pSound->FadeInMusicTracks(1, 0.5f);
  }
  UICB_CreditsData& data = gUICB_Credits_DATA;
  // The caller is stored first because the lookups below read data.m_pScene.
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pMasterMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Master", "gUICB_Credits_DATA.m_pMasterMenu && \"Missing MNU_Master from Credits Screen\"");
  data.m_pCreditMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Credits_01",
      "gUICB_Credits_DATA.m_pCreditMenu && \"Missing MNU_Credits_01 from Credits Screen\"");
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  if (cVI2_2DEvent* pRoll = UICB_SceneSupport::GetEvent(gUICB_Credits_DATA.m_pCreditMenu, kEvent_Create))
    pRoll->SetActive(!gRFlowSystem.IsExceptionDialogShown());
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) {
    pSound->FadeInMusicTracks(0, 0.5f);
    pSound->StopMusicTrack(0, 1);
  }
  // The home scene's OnUpdate takes this request once it is the current scene, then starts its
  // fade in.
  gUICB_bHomeFadeRequested = true;
  gUICB_Credits_DATA = UICB_CreditsData();
  return 1;
}

}  // namespace UICB_Scene_CreditsScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_CreditsScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  // The update is skipped when MNU_Credits_01 was not found, so OnUpdate does not look for an
  // event on a missing menu.
  static constexpr UICB_SceneSupport::Handlers kHandlers{
      .pfnEnter = &UICB_Scene_CreditsScreen::OnEnter,
      .pfnUpdate = [](cVI2_2DP* p) { return gUICB_Credits_DATA.m_pCreditMenu ? UICB_Scene_CreditsScreen::OnUpdate(p) : 1; },
      .pfnExit = &UICB_Scene_CreditsScreen::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

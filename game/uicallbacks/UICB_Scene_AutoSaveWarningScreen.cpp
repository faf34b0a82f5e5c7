/*
 * Starts the flow system's preload when the screen is entered, polls it on each update and, once
 * it reports completion, plays the fade element's event a single time. Enter and update share one
 * global record, so enter must run first to find the element and clear the flag. Enter also gives
 * the fonts one language's glyphs.
 */
#include "game/uicallbacks/UICB_Scene_AutoSaveWarningScreen.h"

#include "common/ui/FM_FontManager.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameApp.h"
#include "qeb/xbase/QebAssert.h"

UICB_AutoSaveWarningData gUICB_AutoSaveWarning_DATA;

namespace UICB_Scene_AutoSaveWarningScreen {

std::vector<uint16_t> GlyphsToPreload(int32_t iLanguage) {
  std::vector<uint16_t> codes;
  if (iLanguage != kCyrillicLanguage) return codes;
  // The 65 codes run from 0x0410 to 0x0450 inclusive.
  for (uint32_t i = 0; i < kCyrillicGlyphCount; ++i) codes.push_back(static_cast<uint16_t>(kFirstCyrillicGlyph + i));
  return codes;
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_AutoSaveWarningData& data = gUICB_AutoSaveWarning_DATA;
  data.m_bFadeStarted = false;
  data.m_pFadePoly = UICB_SceneSupport::FindElement(
      UICB_SceneSupport::SceneOf(pCaller), kFadePoly,
      "gUICB_AutoSaveWarning_DATA.m_pFadePoly != NULL && \"Missing Fade_Poly from Auto Save Warning Screen\"");
  gRFlowSystem.StartPreload();
  const GameApp* pApp = GameApp::GetInstance();
  if (!pApp) QebAssertFailed(__FILE__, __LINE__, "m_bLanguageIsSet");
  const std::vector<uint16_t> glyphs = GlyphsToPreload(pApp ? pApp->GetLanguage() : -1);
  // PreloadCharacters gets a bare pointer without a count, so the list is passed on only when it
  // is full. A missing app reads as language -1, which gives an empty list.
  if (glyphs.size() == kCyrillicGlyphCount)
    if (FM_FontManager* pFonts = FM_FontManager::PeekInstance()) pFonts->PreloadCharacters(glyphs.data());
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_AutoSaveWarningData& data = gUICB_AutoSaveWarning_DATA;
  // Without the flag, each update after completion would start the event again.
  if (!gRFlowSystem.IsPreloadComplete() || data.m_bFadeStarted) return 1;
  data.m_bFadeStarted = true;
  if (data.m_pFadePoly) {
    data.m_pFadePoly->SetActive(true);
    UICB_SceneSupport::StartEvent(data.m_pFadePoly, UICB_SceneSupport::kEvent_User2);
  }
  return 1;
}

}  // namespace UICB_Scene_AutoSaveWarningScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_AutoSaveWarningScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_AutoSaveWarningScreen::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_AutoSaveWarningScreen::OnUpdate};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

// The auto-save warning of start-up: while it is shown the flow system
// reads the front end's scene files on its preload thread; once they are
// read the warning fades out ("Fade_Poly"'s "ON USER 2"). Logic pass of the
// UI; the preload runs on the flow system's thread and shares only its
// completion flag.
#pragma once

#include <cstdint>
#include <vector>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;

struct UICB_AutoSaveWarningData {
  cVI2_2DP* m_pFadePoly = nullptr;
  bool m_bFadeStarted = false;
};
extern UICB_AutoSaveWarningData gUICB_AutoSaveWarning_DATA;

namespace UICB_Scene_AutoSaveWarningScreen {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE00BFu;
inline constexpr const char* kFadePoly = "Fade_Poly";
inline constexpr cVI2_SceneNeed kNeeds[] = {{kFadePoly, UICB_SceneSupport::kEvent_User2}};
// The language whose glyphs are made ready before its texts show.
inline constexpr int32_t kCyrillicLanguage = 8;
inline constexpr uint16_t kFirstCyrillicGlyph = 0x0410;
inline constexpr uint32_t kCyrillicGlyphCount = 65;
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
// The glyphs the fonts are given before a language's texts show (empty for
// a language that needs none).
std::vector<uint16_t> GlyphsToPreload(int32_t iLanguage);
}  // namespace UICB_Scene_AutoSaveWarningScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_AutoSaveWarningScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

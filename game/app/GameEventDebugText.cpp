/*
 * Measures and queues debug lines through one font face and the render manager's draw layers.
 * Nothing is cached between calls: font, display size and layer are looked up afresh, and a
 * missing one gives zero or a dropped line, not an error. Measuring and drawing both go through
 * Font, so they use the same face.
 */
#include "game/app/GameEventDebugText.h"

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

GameEventDebugText* GameEventDebugText::GetInstance() {
  // Built on the first call and kept until the program exits; callers must not delete it.
  static GameEventDebugText s_Target;
  return &s_Target;
}

FM_Font* GameEventDebugText::Font() {
  FM_FontManager* pFonts = FM_FontManager::PeekInstance();
  return pFonts ? pFonts->FindFont(kFontName, kFontSize) : nullptr;
}

void GameEventDebugText::GetDisplaySize(float& fWidth, float& fHeight) {
  // Zeroed first, so the caller reads 0 by 0 when neither source below can give a size.
  fWidth = fHeight = 0.0f;
  // The front end's screen when it has one, else the display's mode.
  if (const cVI2_2DSystem* pUi = cVI2_2DSystem::PeekInstance(); pUi && pUi->GetScreenWidth() > 0.0f) {
    fWidth = pUi->GetScreenWidth();
    fHeight = pUi->GetScreenHeight();
    return;
  }
  if (XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager())
    if (const XDisplaySettings* pSettings = pRm->GetCurrentSettings()) {
      fWidth = static_cast<float>(pSettings->iWidth);
      fHeight = static_cast<float>(pSettings->iHeight);
    }
}

void GameEventDebugText::ResetFont() {
  if (FM_Font* pFont = Font()) pFont->ResetPlacement();
}

float GameEventDebugText::GetTextWidth(const char* pszText) {
  FM_Font* pFont = Font();
  return pFont && pszText ? static_cast<float>(pFont->GetTextWidth(pszText, true)) : 0.0f;
}

void GameEventDebugText::QueueText(float fX, float fY, const float (&afColour)[4], const char* pszText) {
  FM_Font* pFont = Font();
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  if (!pFont || !pRm || !pszText || !pRm->GetSceneScript()) return;
  const int32_t iLayer = pRm->FindDrawLayer(kRenderPass);
  // Only a negative index means the layer was not found; layer 0 is drawn to.
  if (iLayer < 0) return;
  pFont->DrawTextAt(iLayer, 0, fX, fY, pszText, afColour, true);
}

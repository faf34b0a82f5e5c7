// The screen-text handler of the OpenGL draw action: the debug text
// overlay's lines as glyph quads of its texture font, drawn at once through
// the primitive system's font program on the primitive layer kept for the
// overlay.
#include <cstdint>

#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

uint32_t XOglScreenTextGlyphs(const XScreenText& text, const XTexFont& font, uint32_t uTexture, float fWidth,
                              float fHeight, XPrimitiveSystem& rSystem, int32_t iLayer) {
  uint32_t uItems = 0, uPositions = 0, uSizes = 0, uColours = 0, uCells = 0, uCellSizes = 0;
  const XString* pTexts = XOglArrayElements<XString>(text.m_Text, uItems);
  const XCoord2f* pPositions = XOglArrayElements<XCoord2f>(text.m_Position, uPositions);
  const uint16_t* pSizes = XOglArrayElements<uint16_t>(text.m_FontSize, uSizes);
  const XColor4f* pColours = XOglArrayElements<XColor4f>(text.m_Color, uColours);
  const XCoord2f* pCells = XOglArrayElements<XCoord2f>(font.m_CharCoords, uCells);
  const XVector2f* pCellSizes = XOglArrayElements<XVector2f>(font.m_CharSizes, uCellSizes);
  if (uCellSizes < uCells) uCells = uCellSizes;
  uint32_t uAdded = 0;
  // Items whose arrays fall short of the text's are left out.
  for (uint32_t i = 0; i < uItems && i < uPositions; ++i) {
    const float fSize = i < uSizes ? static_cast<float>(pSizes[i]) : static_cast<float>(XOglDebugTextCell);
    const XColor4f colour = i < uColours ? pColours[i] : XColor4f{1.0f, 1.0f, 1.0f, 1.0f};
    const float afColour[4] = {colour.r, colour.g, colour.b, colour.a};
    // The item's position is in pixels from the display's top-left corner,
    // y down; records are about the display's centre, y up.
    float fX = pPositions[i].x - fWidth / 2.0f;
    const float fTop = fHeight / 2.0f - pPositions[i].y;
    const char* pszText = pTexts[i].c_str();
    for (uint32_t k = 0; pszText && k < pTexts[i].GetLength(); ++k) {
      const auto c = static_cast<uint8_t>(pszText[k]);
      // Control characters take no room; a character past the font's
      // cells, or a blank, only moves the pen.
      if (c < 0x20 || c == 0x7F) continue;
      if (c != 0x20 && c < uCells) {
        // A cell's origin is its bottom-left corner (texture v runs up).
        const float afUV[4] = {pCells[c].x, pCells[c].y + pCellSizes[c].y, pCells[c].x + pCellSizes[c].x,
                               pCells[c].y};
        if (!rSystem.AddFontQuad(iLayer, uTexture, afUV, fX, fTop, fSize, fSize, 0.0f, 0, afColour, 0, nullptr))
          return uAdded;
        ++uAdded;
      }
      fX += fSize;
    }
  }
  return uAdded;
}

bool XOglOverlayLayerFree(const XPrimitiveSystem& rSystem, const SceneScript* pScript) {
  const int32_t iLayer = rSystem.GetOverlayLayer();
  return iLayer >= 0 && (!pScript || static_cast<uint32_t>(iLayer) >= pScript->GetNumLayers());
}

HRESULT XOglScreenText(XActionBase* /*a*/, XContainer* p) {
  auto* pText = static_cast<XScreenText*>(p);
  XOpenGLRenderManager* pRm = QebGetOpenGLRenderManager();
  XContainer* pFontObject = pText->m_pFont;
  if (!pRm || !pFontObject || !pFontObject->GetClass()->IsKindOf(&XTexFont::c_class)) return 0;
  auto* pFont = static_cast<XTexFont*>(pFontObject);
  // The font's picture, uploaded by the shader's visit just before.
  XContainer* pStage = XSListEntry(pFont->m_TextureStages, 0);
  const uint32_t uTexture = pStage && pStage->GetClass()->IsKindOf(&XTextureMap::c_class)
                                ? XOglTextureName(static_cast<XTextureMap*>(pStage))
                                : 0u;
  // The display's pixels: the view the frame ended on.
  int32_t aiViewport[4] = {0, 0, 0, 0};
  if (XOglContext* pContext = pRm->GetContext())
    pContext->GetViewport(&aiViewport[0], &aiViewport[1], &aiViewport[2], &aiViewport[3]);
  if (uTexture == 0 || aiViewport[2] <= 0 || aiViewport[3] <= 0) return 0;
  const auto fWidth = static_cast<float>(aiViewport[2]);
  const auto fHeight = static_cast<float>(aiViewport[3]);
  XPrimitiveSystem& rSystem = pRm->GetPrimitiveSystem();
  const int32_t iLayer = rSystem.GetOverlayLayer();
  // A script that uses every layer leaves the overlay none, and its text is
  // not drawn (said once).
  if (!XOglOverlayLayerFree(rSystem, pRm->GetSceneScript())) {
    static bool s_bTold = false;
    if (!s_bTold) {
      s_bTold = true;
      QebPrintf("XOglDebugText: the scene script uses all %d primitive layers: the debug text is not drawn\n",
                iLayer + 1);
    }
    return 0;
  }
  if (iLayer < 0 || XOglScreenTextGlyphs(*pText, *pFont, uTexture, fWidth, fHeight, rSystem, iLayer) == 0)
    return 0;
  // Display pixels about its centre onto the whole view.
  XMatrix4f viewProjection;
  viewProjection.SetScale(2.0f / fWidth, 2.0f / fHeight, 1.0f);
  pRm->DrawPrimitiveLayer(iLayer, viewProjection);
  return 0;
}

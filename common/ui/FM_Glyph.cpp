/*
 * Turns one character into pixels and metrics, either from a FreeType face at one byte per pixel
 * or from an image at four. Both initialisers tell the font about the new glyph once they succeed.
 * They may return false with some fields already set, so a failed glyph is to be dropped, as
 * FM_FontTable does. The page node, texture and texture rectangle come from outside through the
 * setters.
 */
#include "common/ui/FM_Glyph.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XImage.h"

void FM_Glyph::Reset() {
  // Swapping with an empty vector gives the memory back, which clear() would not.
  std::vector<uint8_t>().swap(m_Pixels);
  m_bImage = false;
  m_pFont = nullptr;
  m_uUnicode = 0;
  SetTexRect(0.0f, 0.0f, 1.0f, 1.0f);
  m_fWidth = m_fHeight = m_fBearingX = m_fBearingY = m_fAdvance = 0.0f;
  m_pNode = nullptr;
  m_uTexture = 0;
  m_uRenderKind = kRenderKindFreeType;
  m_uGlyphIndex = 0;
}

bool FM_Glyph::Initialise(FM_Font* pFont, uint16_t uUnicode) {
  QEB_ASSERT(pFont != nullptr && "pParentFont != NULL");
  QEB_ASSERT(uUnicode != 0 && "unicode != 0");
  if (!pFont || uUnicode == 0) return false;
  m_pFont = pFont;
  m_uUnicode = uUnicode;
  const bool bBlank = uUnicode == 32 || uUnicode == 160;
  // A space renders to an empty bitmap, which the size check below would refuse; the letter
  // supplies a usable size and advance.
  const FT_ULong uCode = bBlank ? 'l' : uUnicode;
  FT_Face pFace = pFont->GetFace();
  QEB_ASSERT(pFace != nullptr && "theFT_Face != NULL");
  if (!pFace) return false;
  FT_UInt uIndex = FT_Get_Char_Index(pFace, uCode);
  // FreeType returns index 0 for a character the face lacks. If the substitute is lacking too,
  // index 0 stays and the face's own missing-glyph shape is loaded.
  if (uIndex == 0) uIndex = FT_Get_Char_Index(pFace, kMissingGlyph);
  m_uGlyphIndex = uIndex;
  if (FT_Load_Glyph(pFace, uIndex, FT_LOAD_DEFAULT) != 0) {
    // The code printed is the one looked up, so a space is reported as 108, the letter l.
    VUZ_Warning("FM_Glyph::Initialise --> Problem Loading the FreeType Glyph [%s][%d]", pFont->GetName(),
                static_cast<int>(uCode));
    return false;
  }
  // The slot belongs to the face and the next load overwrites it, so the pixels are copied out
  // below.
  FT_GlyphSlot pSlot = pFace->glyph;
  QEB_ASSERT(pSlot != nullptr && "ftSlot != NULL");
  if (!pSlot || FT_Render_Glyph(pSlot, FT_RENDER_MODE_NORMAL) != 0) {
    VUZ_Warning("FM_Glyph::Initialise --> Problem Rendering the FreeType Glyph [%s][%d]", pFont->GetName(),
                static_cast<int>(uCode));
    return false;
  }
  const FT_Bitmap& rBitmap = pSlot->bitmap;
  const uint32_t uWidth = rBitmap.width;
  const uint32_t uRows = rBitmap.rows;
  if (uWidth * uRows == 0 || !rBitmap.buffer) return false;
  m_Pixels.assign(static_cast<size_t>(uWidth) * uRows, 0);
  if (!bBlank) {
    // Rows are taken by the bitmap's pitch, which may pad them.
    const int iPitch = rBitmap.pitch;
    for (uint32_t y = 0; y < uRows; ++y) {
      // With a negative pitch the rows are read bottom first: of 10 rows, row 0 starts 9 pitches
      // into the buffer.
      const uint8_t* pRow = iPitch >= 0 ? rBitmap.buffer + static_cast<size_t>(y) * static_cast<size_t>(iPitch)
                                        : rBitmap.buffer + static_cast<size_t>(uRows - 1 - y) * static_cast<size_t>(-iPitch);
      std::memcpy(&m_Pixels[static_cast<size_t>(y) * uWidth], pRow, uWidth);
    }
  }
  m_fWidth = static_cast<float>(uWidth);
  m_fHeight = static_cast<float>(uRows);
  // FreeType gives the advance in 64ths of a pixel: 640 means 10 pixels.
  m_fAdvance = static_cast<float>(pSlot->advance.x) / 64.0f;
  m_fBearingX = static_cast<float>(pSlot->bitmap_left);
  m_fBearingY = static_cast<float>(pSlot->bitmap_top);
  m_uRenderKind = kRenderKindFreeType;
  pFont->MarkNewGlyph();
  FM_FontManager::GetInstance()->SetPageDirty(true);
  return true;
}

bool FM_Glyph::InitialiseFromImage(FM_Font* pFont, uint16_t uUnicode, const XImage* pImage) {
  QEB_ASSERT(pFont != nullptr && "pParentFont != NULL");
  QEB_ASSERT(uUnicode != 0 && "unicode != 0");
  QEB_ASSERT(pImage != nullptr && "pSrc != NULL");
  if (!pFont || uUnicode == 0 || !pImage) return false;
  m_bImage = true;
  m_pFont = pFont;
  m_uUnicode = uUnicode;
  m_fWidth = pImage->m_Width;
  m_fHeight = pImage->m_Height;
  m_fAdvance = 2.0f;
  m_fBearingX = m_fBearingY = 0.0f;
  m_uRenderKind = kRenderKindImage;
  const size_t uPixels = static_cast<size_t>(pImage->m_Width) * pImage->m_Height;
  const uint8_t* pSrc = pImage->GetData();
  if (uPixels == 0 || !pSrc) return false;
  // Only 4-byte and 3-byte pixels are RGBA pictures; anything else is read
  // as far as its bytes go, never beyond.
  const size_t uSrcBytes = pImage->GetDataSize();
  // Zeroed first, so that pixels the source is too short to fill stay transparent.
  m_Pixels.assign(uPixels * 4, 0);
  if (pImage->m_Format == XImage::kImageFormat_R8G8B8 && uSrcBytes >= uPixels * 3) {
    for (size_t i = 0; i < uPixels; ++i) {
      // Pixel 2 is read from bytes 6 to 8 and written to bytes 8 to 10, with its alpha at 11.
      std::memcpy(&m_Pixels[i * 4], pSrc + i * 3, 3);
      m_Pixels[i * 4 + 3] = 255;
    }
  } else {
    std::memcpy(m_Pixels.data(), pSrc, std::min(uSrcBytes, m_Pixels.size()));
  }
  pFont->MarkNewGlyph();
  return true;
}

void FM_Glyph::SetBlank(FM_Font* pFont, uint16_t uUnicode, float fWidth, float fHeight, float fAdvance) {
  Reset();
  m_pFont = pFont;
  m_uUnicode = uUnicode;
  m_fWidth = fWidth;
  m_fHeight = fHeight;
  m_fAdvance = fAdvance;
  // Fractions are cut for the buffer only: 10.5 by 4 gives 40 bytes while the width stays 10.5.
  m_Pixels.assign(static_cast<size_t>(fWidth) * static_cast<size_t>(fHeight), 0);
}

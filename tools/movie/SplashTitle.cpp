/*
 * Letters a title card once, then paints any frame of it from the stored result. Prepare opens the
 * font, draws each line into a coverage mask at a size that fits the frame, and closes the font
 * again. Paint works from those masks and the frame size alone, so Prepare must have succeeded
 * first; it fills the backdrop, turns the frame number into opacities and has Blend lay the parts
 * over it. Paint changes no member, so frames can be asked for in any order.
 */
#include "tools/movie/SplashTitle.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace {

// The code points of UTF-8 text; a broken sequence gives '?' per byte.
std::vector<uint32_t> CodePoints(const std::string& str) {
  std::vector<uint32_t> out;
  for (size_t u = 0; u < str.size();) {
    const auto c = static_cast<uint8_t>(str[u]);
    // The lead byte's top bits give the number of bytes that follow; -1 marks a byte that cannot
    // start a sequence, such as a stray continuation byte.
    const int iMore = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (iMore < 0 || u + static_cast<size_t>(iMore) >= str.size()) {
      out.push_back('?');
      ++u;
      continue;
    }
    // The mask strips the length bits from the lead byte: C3 A9 starts as 3, then (3 << 6) | 0x29
    // gives 233, an e with an acute accent.
    uint32_t uCode = iMore == 0 ? c : (c & (0x3Fu >> iMore));
    bool bGood = true;
    for (int i = 1; i <= iMore; ++i) {
      const auto n = static_cast<uint8_t>(str[u + static_cast<size_t>(i)]);
      if ((n >> 6) != 2) bGood = false;
      uCode = (uCode << 6) | (n & 0x3Fu);
    }
    if (!bGood) {
      out.push_back('?');
      // Only one byte is skipped, so a good character after a broken lead survives: C3 41 gives
      // '?' and then 'A'.
      ++u;
      continue;
    }
    out.push_back(uCode);
    u += static_cast<size_t>(iMore) + 1;
  }
  return out;
}

// The line drawn at that pixel size: its coverage, as wide as its advances.
SplashTitle::Mask DrawLine(FT_Face face, const std::vector<uint32_t>& codes, int32_t iPixels) {
  SplashTitle::Mask mask;
  if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(iPixels)) != 0) return mask;
  // FreeType's metrics are in 64ths of a pixel, and the descender is negative below the baseline,
  // hence the sign change.
  const int32_t iAscent = static_cast<int32_t>(face->size->metrics.ascender >> 6);
  const int32_t iDescent = static_cast<int32_t>(-(face->size->metrics.descender >> 6));
  // The first pass only adds up the advances to size the mask; the second draws. A character that
  // fails to load is left out and does not move the pen.
  int32_t iPen = 0;
  for (uint32_t uCode : codes)
    if (FT_Load_Char(face, uCode, FT_LOAD_DEFAULT) == 0)
      iPen += static_cast<int32_t>(face->glyph->advance.x >> 6);
  mask.iWidth = std::max(iPen, 1);
  mask.iHeight = std::max(iAscent + iDescent, 1);
  mask.coverage.assign(static_cast<size_t>(mask.iWidth) * static_cast<size_t>(mask.iHeight), 0);
  iPen = 0;
  for (uint32_t uCode : codes) {
    if (FT_Load_Char(face, uCode, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = face->glyph;
    const FT_Bitmap& bitmap = glyph->bitmap;
    for (int32_t y = 0; y < static_cast<int32_t>(bitmap.rows); ++y)
      for (int32_t x = 0; x < static_cast<int32_t>(bitmap.width); ++x) {
        const int32_t iX = iPen + glyph->bitmap_left + x;
        // The baseline lies iAscent rows down and bitmap_top counts upwards from it: with 20 and
        // 15 the glyph starts in row 5.
        const int32_t iY = iAscent - glyph->bitmap_top + y;
        if (iX < 0 || iY < 0 || iX >= mask.iWidth || iY >= mask.iHeight) continue;
        uint8_t& rCover = mask.coverage[static_cast<size_t>(iY) * static_cast<size_t>(mask.iWidth) +
                                        static_cast<size_t>(iX)];
        // Neighbouring glyph boxes can overlap, so the larger coverage is kept; plain assignment
        // would let one glyph's empty corner erase its neighbour.
        rCover = std::max(rCover, bitmap.buffer[y * bitmap.pitch + x]);
      }
    iPen += static_cast<int32_t>(glyph->advance.x >> 6);
  }
  return mask;
}

// The line at iPixels, or smaller until it fits in nine tenths of the width.
SplashTitle::Mask FittedLine(FT_Face face, const std::string& strText, int32_t iPixels, int32_t iFrameWidth) {
  const std::vector<uint32_t> codes = CodePoints(strText);
  const int32_t iRoom = iFrameWidth * 9 / 10;
  int32_t iSize = iPixels;
  SplashTitle::Mask mask = DrawLine(face, codes, iSize);
  while (mask.iWidth > iRoom && iSize > 4) {
    const auto iScaled = static_cast<int32_t>(static_cast<int64_t>(iSize) * iRoom / mask.iWidth);
    // Scaling by room over width usually fits at once: 105 pixels giving a width of 800 in a room
    // of 576 becomes 75. Taking at least one pixel off each time ensures progress, and the floor
    // of 4 ends the loop even if the line is still too wide; Blend then clips it.
    iSize = std::max(4, std::min(iSize - 1, iScaled));
    mask = DrawLine(face, codes, iSize);
  }
  return mask;
}

// 0 before the stretch [fFrom, fFrom + fLength], 1 after, eased between.
float Ease(float fTime, float fFrom, float fLength) {
  // The clamp makes the curve flat outside the stretch, and the cubic starts and stops without a
  // jerk: a quarter of the way in gives about 0.16.
  const float f = std::clamp((fTime - fFrom) / fLength, 0.0f, 1.0f);
  return f * f * (3.0f - 2.0f * f);
}

}  // namespace

bool SplashTitle::Prepare(const std::string& strFontPath, const std::string& strTitle,
                          const std::string& strMaker, int32_t iWidth, int32_t iHeight, std::string* pError) {
  auto fail = [pError](const std::string& strWhy) {
    if (pError) *pError = strWhy;
    return false;
  };
  if (strTitle.empty()) return fail("the title card needs a title");
  if (iWidth < 16 || iHeight < 16) return fail("the title card needs frames of at least 16 x 16 pixels");
  FT_Library pLibrary = nullptr;
  if (FT_Init_FreeType(&pLibrary) != 0) return fail("FreeType cannot be started");
  FT_Face pFace = nullptr;
  if (FT_New_Face(pLibrary, strFontPath.c_str(), 0, &pFace) != 0) {
    FT_Done_FreeType(pLibrary);
    return fail(strFontPath + ": not a font face that can be read");
  }
  // Members change only from here on, so a failed call leaves an earlier layout as it was.
  m_iWidth = iWidth;
  m_iHeight = iHeight;
  m_Title = FittedLine(pFace, strTitle, std::max(iHeight * 22 / 100, 4), iWidth);
  // An empty mask, with width 0, is how Paint knows that there is no maker's line; DrawLine gives
  // a drawn line a width of at least 1.
  m_Maker = strMaker.empty() ? Mask() : FittedLine(pFace, strMaker, std::max(iHeight * 6 / 100, 4), iWidth);
  FT_Done_Face(pFace);
  FT_Done_FreeType(pLibrary);
  return true;
}

// Mixes one colour into the frame, weighted by coverage times fAlpha, and clips whatever falls
// outside. fAlpha must not exceed 1, or the mixed value could leave the range of a byte. The
// frame's alpha byte is not touched.
void SplashTitle::Blend(const Mask& mask, int32_t iLeft, int32_t iTop, const uint8_t (&rgb)[3], float fAlpha,
                        uint8_t* pBgra) const {
  if (fAlpha <= 0.0f) return;
  for (int32_t y = 0; y < mask.iHeight; ++y) {
    const int32_t iY = iTop + y;
    if (iY < 0 || iY >= m_iHeight) continue;
    for (int32_t x = 0; x < mask.iWidth; ++x) {
      const int32_t iX = iLeft + x;
      if (iX < 0 || iX >= m_iWidth) continue;
      const float fCover =
          fAlpha *
          static_cast<float>(mask.coverage[static_cast<size_t>(y) * static_cast<size_t>(mask.iWidth) +
                                           static_cast<size_t>(x)]) /
          255.0f;
      if (fCover <= 0.0f) continue;
      uint8_t* px =
          pBgra + (static_cast<size_t>(iY) * static_cast<size_t>(m_iWidth) + static_cast<size_t>(iX)) * 4;
      for (int i = 0; i < 3; ++i) {
        const float fOld = px[2 - i];
        // The colour is RGB and the pixel BGRA, hence 2 - i. Half coverage of red 255 over 13
        // gives 134.
        px[2 - i] = static_cast<uint8_t>(std::lround(fOld + (static_cast<float>(rgb[i]) - fOld) * fCover));
      }
    }
  }
}

void SplashTitle::Paint(int32_t iFrame, int32_t iFrames, uint8_t* pBgra) const {
  for (size_t u = 0; u < static_cast<size_t>(m_iWidth) * static_cast<size_t>(m_iHeight); ++u) {
    pBgra[u * 4 + 0] = kBackdrop[2];
    pBgra[u * 4 + 1] = kBackdrop[1];
    pBgra[u * 4 + 2] = kBackdrop[0];
    pBgra[u * 4 + 3] = 255;
  }
  // Time runs from 0 at the first frame to 1 at the last; a clip of a single frame counts as its
  // end, so it shows the faded-out card.
  const float fTime =
      iFrames > 1 ? static_cast<float>(std::clamp(iFrame, 0, iFrames - 1)) / static_cast<float>(iFrames - 1)
                  : 1.0f;
  const float fOut = 1.0f - Ease(fTime, 0.8f, 0.2f);
  const float fTitle = Ease(fTime, 0.0f, 0.2f) * fOut;
  const float fMaker = Ease(fTime, 0.2f, 0.2f) * fOut;
  // The name drops a tenth of the height into its place.
  const auto iDrop = static_cast<int32_t>(
      std::lround((1.0f - Ease(fTime, 0.0f, 0.2f)) * -0.1f * static_cast<float>(m_iHeight)));
  // The title is centred on 40% of the height. At 480 rows its middle starts at row 144, with
  // iDrop at -48, and settles at 192.
  const int32_t iTitleTop = m_iHeight * 40 / 100 - m_Title.iHeight / 2 + iDrop;
  Blend(m_Title, (m_iWidth - m_Title.iWidth) / 2, iTitleTop, kGold, fTitle, pBgra);
  if (m_Maker.iWidth == 0) return;
  Mask rule;
  rule.iWidth = std::max(m_Title.iWidth, m_Maker.iWidth);
  rule.iHeight = std::max(m_iHeight / 120, 2);
  // Full coverage lets Blend draw the rule as if it were a line of lettering.
  rule.coverage.assign(static_cast<size_t>(rule.iWidth) * static_cast<size_t>(rule.iHeight), 255);
  Blend(rule, (m_iWidth - rule.iWidth) / 2, m_iHeight * 60 / 100, kGold, fMaker, pBgra);
  Blend(m_Maker, (m_iWidth - m_Maker.iWidth) / 2, m_iHeight * 60 / 100 + rule.iHeight + m_iHeight * 4 / 100,
        kWhite, fMaker, pBgra);
}

#include <gtest/gtest.h>

#include <cstring>

#include "GuiFlowTestSupport.h"
#include "game/gui/GuiFontDescriptor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XTextureStage.h"

namespace {

// Names reach the storage only when they hold letters, digits, blanks, '-'
// and '_' (no folder or drive can be named), 64 characters at most.
TEST(GuiFontDescriptorTest, OnlyPlainNamesNameAFace) {
  const struct {
    const char* pszName;
    bool bValid;
  } cases[] = {
      {"Arial", true}, {"blitzkrieg nf", true}, {"Sans-Bold_2", true},
      {"", false},     {"../secret", false},    {"a/b", false},
      {"c:x", false},  {"x.ttf", false},        {"caf\xC3\xA9", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Gui::FontDescriptor::IsValidName(c.pszName), c.bValid) << c.pszName;
  std::string strLong(64, 'a');
  EXPECT_TRUE(Gui::FontDescriptor::IsValidName(strLong.c_str()));
  strLong += 'a';
  EXPECT_FALSE(Gui::FontDescriptor::IsValidName(strLong.c_str()));
  EXPECT_EQ(Gui::FontDescriptor::Find("../secret"), nullptr);
  EXPECT_EQ(Gui::FontDescriptor::FromBytes("Junk", {1, 2, 3, 4}), nullptr);
}

// DejaVu Sans: advances in units of an em of 2048 (H 1540, e 1260, l 569,
// o 1253, U+00E9 1260); a byte that starts no UTF-8 character measures as
// U+FFFD, never as nothing.
TEST(GuiFontDescriptorTest, TextIsMeasuredFromTheFacesAdvances) {
  if (!flowtest::RegisterDejaVu("Sans")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  Gui::FontDescriptor* pFont = Gui::FontDescriptor::Find("Sans");
  ASSERT_NE(pFont, nullptr);
  const char* pszHello = "Hello";
  EXPECT_EQ(pFont->MeasureWidth(pszHello, pszHello + 5), 5191.0f / 2048.0f);
  EXPECT_EQ(pFont->MeasureWidth(pszHello, pszHello), 0.0f);
  const char* pszAccent = "\xC3\xA9";
  EXPECT_EQ(pFont->MeasureWidth(pszAccent, pszAccent + 2), 1260.0f / 2048.0f);
  const float fReplacement = pFont->GetAdvance(0xFFFD);
  EXPECT_GT(fReplacement, 0.0f);
  const char* pszCut = "\xC3";  // a character cut short
  EXPECT_EQ(pFont->MeasureWidth(pszCut, pszCut + 1), fReplacement);
  const char* pszStray = "\x80o";
  EXPECT_EQ(pFont->MeasureWidth(pszStray, pszStray + 2), fReplacement + 1253.0f / 2048.0f);
  Gui::FontDescriptor::ReleaseAll();
}

// The text resource's pages carry the face's glyphs: each page a coverage
// picture with a program pair and the picture as "GlyphPage"; each glyph a
// cell of its own in the picture (one advance by one line at 32 pixels to
// the em), inked where the letter is and clear where it is not; the design
// scale turns a cell's texture size into the half sizes the sprites take.
TEST(GuiFontDescriptorTest, TheTextResourcesPagesHoldThePicturesOfTheGlyphs) {
  if (!flowtest::RegisterDejaVu("Sans")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  Gui::FontDescriptor* pFont = Gui::FontDescriptor::Find("Sans");
  ASSERT_NE(pFont, nullptr);
  XTextDescriptor* pText = pFont->GetTextDescriptor();
  ASSERT_NE(pText, nullptr);
  XPsMultiTexFont* pPages = pText->GetFont();
  ASSERT_NE(pPages, nullptr);
  ASSERT_GE(XSListCount(pPages->m_FontPages), 2u);
  ASSERT_EQ(pText->GetShape()->m_Flags & 6u, 2u);  // drawn in the transparent passes
  const float fLine = pPages->m_Ascent - pPages->m_Descent;
  XImage* pFirstPicture = nullptr;
  for (uint32_t uPage = 0; uPage < XSListCount(pPages->m_FontPages); ++uPage) {
    auto* pPage = static_cast<XPsMultiTexFontPage*>(XSListEntry(pPages->m_FontPages, uPage));
    ASSERT_NE(pPage, nullptr);
    ASSERT_NE(pPage->m_Prototype, nullptr);
    EXPECT_EQ(XSListCount(pPage->m_Prototype->m_Programs), 2u);
    ASSERT_EQ(XSListCount(pPage->m_Textures), 1u);
    auto* pReference = static_cast<XPsTextureReference*>(XSListEntry(pPage->m_Textures, 0));
    EXPECT_STREQ(pReference->m_PsParameterName.c_str(), "GlyphPage");
    ASSERT_NE(pReference->m_TextureMap, nullptr);
    XImage* pPicture = pReference->m_TextureMap->m_Texture;
    ASSERT_NE(pPicture, nullptr);
    EXPECT_EQ(pPicture->m_Format, XImage::kImageFormat_A8);
    EXPECT_EQ(pPicture->m_Width, Gui::FontDescriptor::kGlyphPageWidth);
    if (!pFirstPicture) pFirstPicture = pPicture;
    EXPECT_EQ(pPicture->m_Height, pFirstPicture->m_Height) << "one design scale for every page";
    // Cells lie inside the picture and never overlap.
    const uint32_t uImages = XArrayCount<XCoord2f>(pPage->m_GlyphCoords);
    ASSERT_EQ(uImages, XArrayCount<XVector2f>(pPage->m_GlyphSizes));
    const XCoord2f* pCoords = XArrayData<XCoord2f>(pPage->m_GlyphCoords);
    const XVector2f* pSizes = XArrayData<XVector2f>(pPage->m_GlyphSizes);
    const float* pAdvances = XArrayData<float>(pPage->m_Advances);
    for (uint32_t i = 0; i < uImages; ++i) {
      EXPECT_GE(pCoords[i].x, 0.0f);
      EXPECT_LE(pCoords[i].x + pSizes[i].x, 1.0f);
      EXPECT_LE(pCoords[i].y + pSizes[i].y, 1.0f);
      EXPECT_NEAR(pSizes[i].x * pPages->m_DesignScale.x, pAdvances[i] / 2.0f, 1e-5f) << i;
      EXPECT_NEAR(pSizes[i].y * pPages->m_DesignScale.y, fLine / 2.0f, 1e-5f) << i;
      if (i > 0 && pCoords[i].y == pCoords[i - 1].y) {
        EXPECT_GE(pCoords[i].x, pCoords[i - 1].x + pSizes[i - 1].x) << i;
      }
    }
  }
  // The inked texels of a cell, the picture's first row its bottom.
  auto ink = [&](uint32_t uCode) {
    const uint16_t uGlyph = pText->LookupGlyph(uCode);
    auto* pPage = static_cast<XPsMultiTexFontPage*>(XSListEntry(pPages->m_FontPages, uGlyph >> 8));
    auto* pReference = static_cast<XPsTextureReference*>(XSListEntry(pPage->m_Textures, 0));
    const XImage* pPicture = pReference->m_TextureMap->m_Texture;
    const XCoord2f at = XArrayData<XCoord2f>(pPage->m_GlyphCoords)[uGlyph & 0xFF];
    const XVector2f size = XArrayData<XVector2f>(pPage->m_GlyphSizes)[uGlyph & 0xFF];
    const auto x0 = static_cast<uint32_t>(at.x * pPicture->m_Width + 0.5f);
    const auto y0 = static_cast<uint32_t>(at.y * pPicture->m_Height + 0.5f);
    const auto w = static_cast<uint32_t>(size.x * pPicture->m_Width);
    const auto h = static_cast<uint32_t>(size.y * pPicture->m_Height);
    uint32_t uInked = 0;
    const uint8_t* pTexels = const_cast<XImage*>(pPicture)->GetWritableData();
    for (uint32_t r = 0; r < h; ++r)
      for (uint32_t c = 0; c < w; ++c)
        if (pTexels[(pPicture->m_Height - 1u - (y0 + r)) * pPicture->GetStride(0) + x0 + c] > 128) ++uInked;
    return uInked;
  };
  EXPECT_EQ(ink(' '), 0u);
  // An "I" is one stem about a line high (0.73 em of 32 pixels) and 3 wide.
  EXPECT_GT(ink('I'), 50u);
  EXPECT_LT(ink('I'), 110u);
  EXPECT_GT(ink('W'), ink('I'));
  EXPECT_GT(ink(0x0150), 0u);  // a second-page letter
  Gui::FontDescriptor::ReleaseAll();
}

}  // namespace

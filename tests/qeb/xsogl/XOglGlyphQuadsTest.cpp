// The glyph quads of a text's sprites on one font page: which sprites a
// page draws, the corners (size as half extents, rotation), the texture
// rectangle with its rows counted from the picture's top, and the colours
// (none, one, one each, the gradient from its first character on).
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

template <class T>
void Fill(QebArray*& rArray, std::initializer_list<T> values) {
  XArrayView<T> view = XArrayResize<T>(rArray, static_cast<uint32_t>(values.size()));
  uint32_t i = 0;
  for (const T& v : values) view[i++] = v;
}

class XOglGlyphQuadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartSceneLibraryOnce();
    pSet = XSNewContainer<XMultiPageSpriteSet>();
    pPage = XSNewContainer<XPsMultiTexFontPage>();
    // Two images: (0.25, 0.5) sized (0.25, 0.125) and (0, 0) sized (0.5, 0.5).
    Fill<XCoord2f>(pPage->m_GlyphCoords, {{0.25f, 0.5f}, {0.0f, 0.0f}});
    Fill<XVector2f>(pPage->m_GlyphSizes, {{0.25f, 0.125f}, {0.5f, 0.5f}});
  }
  void TearDown() override {
    pSet->Release();
    pPage->Release();
  }
  // Three sprites: image 0 of page 1, image 1 of page 0, image 0 of page 1.
  void ThreeSprites() {
    Fill<uint16_t>(pSet->m_FrameNumber, {0x0100, 0x0001, 0x0100});
    Fill<XCoord3f>(pSet->m_Position, {{10.0f, 20.0f, 0.5f}, {0.0f, 0.0f, 0.0f}, {-4.0f, 2.0f, 0.0f}});
    Fill<XVector2f>(pSet->m_Size, {{2.0f, 3.0f}, {1.0f, 1.0f}, {1.0f, 0.5f}});
  }
  // Vertex v's nine floats.
  static std::vector<float> Vertex(const std::vector<float>& all, size_t v) {
    return std::vector<float>(all.begin() + static_cast<ptrdiff_t>(v * 9),
                              all.begin() + static_cast<ptrdiff_t>(v * 9 + 9));
  }

  XMultiPageSpriteSet* pSet = nullptr;
  XPsMultiTexFontPage* pPage = nullptr;
  std::vector<float> out;
};

TEST_F(XOglGlyphQuadsTest, APageDrawsItsOwnEnabledGlyphsAsQuadsOfTheirHalfSizes) {
  ThreeSprites();
  XOglGlyphQuads(*pSet, *pPage, 1, out);
  ASSERT_EQ(out.size(), 2u * 4u * 9u);
  // Bottom left, bottom right, top right, top left about (10, 20) with
  // half sizes (2, 3); the texture's v counts down from the picture's top.
  const float aExpected[4][5] = {{8.0f, 17.0f, 0.5f, 0.25f, 0.375f},
                                 {12.0f, 17.0f, 0.5f, 0.5f, 0.375f},
                                 {12.0f, 23.0f, 0.5f, 0.5f, 0.5f},
                                 {8.0f, 23.0f, 0.5f, 0.25f, 0.5f}};
  for (size_t v = 0; v < 4; ++v) {
    const std::vector<float> vertex = Vertex(out, v);
    for (size_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(vertex[k], aExpected[v][k]) << v << "," << k;
    // No colours: opaque white.
    for (size_t k = 5; k < 9; ++k) EXPECT_FLOAT_EQ(vertex[k], 1.0f);
  }
  EXPECT_FLOAT_EQ(Vertex(out, 4)[0], -5.0f);  // the third sprite follows
  EXPECT_FLOAT_EQ(Vertex(out, 4)[1], 1.5f);

  // Page 0 holds the middle sprite only; page 2 none.
  XOglGlyphQuads(*pSet, *pPage, 0, out);
  EXPECT_EQ(out.size(), 4u * 9u);
  XOglGlyphQuads(*pSet, *pPage, 2, out);
  EXPECT_TRUE(out.empty());

  // A disabled sprite is left out; so is an image its page has no
  // rectangle of.
  Fill<uint8_t>(pSet->m_Enable, {0, 1, 1});
  XOglGlyphQuads(*pSet, *pPage, 1, out);
  ASSERT_EQ(out.size(), 4u * 9u);
  EXPECT_FLOAT_EQ(Vertex(out, 0)[0], -5.0f);
  Fill<uint16_t>(pSet->m_FrameNumber, {0x0100, 0x0001, 0x0107});
  XOglGlyphQuads(*pSet, *pPage, 1, out);
  EXPECT_TRUE(out.empty());
}

TEST_F(XOglGlyphQuadsTest, ColoursComeFromOneEachOneForAllOrTheGradient) {
  ThreeSprites();
  const XColor4ub red{255, 0, 0, 255}, blue{0, 0, 255, 51};
  struct Case {
    std::vector<XColor4ub> colours;
    int32_t eGradient;
    uint32_t uFirst;
    float aBottom[4];  // the second quad of page 1 (the third sprite)
    float aTop[4];
  } const cases[] = {
      {{red}, kGradientNone, 0, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {{red, red, blue}, kGradientNone, 0, {0, 0, 1, 0.2f}, {0, 0, 1, 0.2f}},
      {{red}, kGradientTop, 0, {1, 0, 0, 1}, {0, 1, 0, 1}},
      {{red}, kGradientBottom, 0, {1, 1, 1, 0.5f}, {1, 0, 0, 1}},
      {{red}, kGradientBoth, 0, {1, 1, 1, 0.5f}, {0, 1, 0, 1}},
      // Sprites before the gradient's first character keep their colour.
      {{red}, kGradientBoth, 3, {1, 0, 0, 1}, {1, 0, 0, 1}},
  };
  pSet->m_TopColor = XColor4ub{0, 255, 0, 255};
  pSet->m_BottomColor = XColor4ub{255, 255, 255, 127};
  for (const Case& c : cases) {
    XArrayView<XColor4ub> colours = XArrayResize<XColor4ub>(pSet->m_Color, static_cast<uint32_t>(c.colours.size()));
    for (uint32_t i = 0; i < colours.uCount; ++i) colours[i] = c.colours[i];
    pSet->m_GradientSettings = c.eGradient;
    pSet->m_FirstGradientCharacter = c.uFirst;
    XOglGlyphQuads(*pSet, *pPage, 1, out);
    ASSERT_EQ(out.size(), 2u * 4u * 9u);
    for (size_t v = 4; v < 8; ++v) {
      const float* pExpected = v < 6 ? c.aBottom : c.aTop;
      const std::vector<float> vertex = Vertex(out, v);
      for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(vertex[5 + k], pExpected[k], 0.002f) << c.colours.size() << " " << c.eGradient << " " << v;
    }
  }
}

TEST_F(XOglGlyphQuadsTest, ARotationTurnsTheCornersAboutTheCentre) {
  Fill<uint16_t>(pSet->m_FrameNumber, {0x0000});
  Fill<XCoord3f>(pSet->m_Position, {{1.0f, 1.0f, 0.0f}});
  Fill<XVector2f>(pSet->m_Size, {{2.0f, 1.0f}});
  Fill<float>(pSet->m_Rotation, {std::numbers::pi_v<float> / 2.0f});
  XOglGlyphQuads(*pSet, *pPage, 0, out);
  ASSERT_EQ(out.size(), 4u * 9u);
  // (-2, -1) turned a quarter: (ox cos + oy sin, -ox sin + oy cos) = (-1, 2).
  EXPECT_NEAR(Vertex(out, 0)[0], 0.0f, 1e-5f);
  EXPECT_NEAR(Vertex(out, 0)[1], 3.0f, 1e-5f);
  // No sizes at all: half sizes of one.
  Fill<float>(pSet->m_Rotation, {});
  XArrayResize<XVector2f>(pSet->m_Size, 0);
  XOglGlyphQuads(*pSet, *pPage, 0, out);
  ASSERT_EQ(out.size(), 4u * 9u);
  EXPECT_FLOAT_EQ(Vertex(out, 2)[0], 2.0f);
  EXPECT_FLOAT_EQ(Vertex(out, 2)[1], 2.0f);
}

// A sprite set of one picture (a bitmap's sheet): its 8-bit frames are the
// font's cells, with the glyphs' corners, colours and leaving-out rules.
TEST_F(XOglGlyphQuadsTest, ASheetsSpritesTakeTheFontsCellOfTheirFrame) {
  XSpriteSet* pSheet = XSNewContainer<XSpriteSet>();
  XPsTexFont* pFont = XSNewContainer<XPsTexFont>();
  // Two cells of a sheet of 2 x 1 frames.
  Fill<XCoord2f>(pFont->m_CharCoords, {{0.0f, 0.0f}, {0.5f, 0.0f}});
  Fill<XVector2f>(pFont->m_CharSizes, {{0.5f, 1.0f}, {0.5f, 1.0f}});
  Fill<uint8_t>(pSheet->m_FrameNumber, {1, 0, 2});
  Fill<XCoord3f>(pSheet->m_Position, {{10.0f, 20.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {5.0f, 5.0f, 0.0f}});
  Fill<XVector2f>(pSheet->m_Size, {{4.0f, 2.0f}});
  Fill<XColor4ub>(pSheet->m_Color, {{255, 0, 0, 255}});
  std::vector<float> quads;
  XOglSpriteSetQuads(*pSheet, *pFont, quads);
  // Frame 2 has no cell: two quads; one size and one colour serve all.
  ASSERT_EQ(quads.size(), 2u * 4u * 9u);
  const float aFirst[4][5] = {{6.0f, 18.0f, 0.0f, 0.5f, 0.0f},
                              {14.0f, 18.0f, 0.0f, 1.0f, 0.0f},
                              {14.0f, 22.0f, 0.0f, 1.0f, 1.0f},
                              {6.0f, 22.0f, 0.0f, 0.5f, 1.0f}};
  for (size_t v = 0; v < 4; ++v) {
    const std::vector<float> vertex = Vertex(quads, v);
    for (size_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(vertex[k], aFirst[v][k]) << v << "," << k;
    EXPECT_FLOAT_EQ(vertex[5], 1.0f);
    EXPECT_FLOAT_EQ(vertex[6], 0.0f);
  }
  EXPECT_FLOAT_EQ(Vertex(quads, 4)[3], 0.0f);  // the second sprite: frame 0's cell
  // A disabled sprite is left out.
  Fill<uint8_t>(pSheet->m_Enable, {1, 0, 1});
  XOglSpriteSetQuads(*pSheet, *pFont, quads);
  EXPECT_EQ(quads.size(), 4u * 9u);
  pSheet->Release();
  pFont->Release();
}

}  // namespace

// The sprite sets drawn without a buffer kept between frames: billboards
// and particle sets built in eye space (so that they face the viewer
// whatever the model-view turns), plane-aligned sprites along their set's
// axes; their counts checked, the font's cells unflipped, and the colour
// rules of each. Then the handlers on the recording driver: an eye-space set
// is drawn with the identity model-view and gives the caller's back, and a
// text's glyphs past its ten cached pages are left out.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <numbers>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "tests/qeb/xsogl/XGLTestSupport.h"
#include "tests/support/SceneLibraryStart.h"

namespace {

template <class T>
void FacingFill(QebArray*& rArray, std::initializer_list<T> values) {
  XArrayView<T> view = XArrayResize<T>(rArray, static_cast<uint32_t>(values.size()));
  uint32_t i = 0;
  for (const T& v : values) view[i++] = v;
}

// Vertex v's nine floats: position 3, texture 2, colour 4.
std::vector<float> FacingVertex(const std::vector<float>& all, size_t v) {
  return std::vector<float>(all.begin() + static_cast<ptrdiff_t>(v * 9), all.begin() + static_cast<ptrdiff_t>(v * 9 + 9));
}

class XOglFacingSpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartSceneLibraryOnce();
    pFont = XSNewContainer<XTexFont>();
    // Two cells: (0.25, 0.5) sized (0.25, 0.125) and (0, 0) sized (0.5, 0.5).
    FacingFill<XCoord2f>(pFont->m_CharCoords, {{0.25f, 0.5f}, {0.0f, 0.0f}});
    FacingFill<XVector2f>(pFont->m_CharSizes, {{0.25f, 0.125f}, {0.5f, 0.5f}});
    cells = XOglSpriteCellsOf(pFont);
  }
  void TearDown() override { pFont->Release(); }

  XTexFont* pFont = nullptr;
  XOglSpriteCells cells;
  std::vector<float> out;
};

TEST_F(XOglFacingSpritesTest, TheCellsComeFromEitherKindOfFontAndFromNothingElse) {
  EXPECT_EQ(cells.uCount, 2u);
  XPsTexFont* pPs = XSNewContainer<XPsTexFont>();
  FacingFill<XCoord2f>(pPs->m_CharCoords, {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}});
  FacingFill<XVector2f>(pPs->m_CharSizes, {{0.5f, 0.5f}, {0.5f, 0.5f}});
  // The shorter of the two tables counts.
  EXPECT_EQ(XOglSpriteCellsOf(pPs).uCount, 2u);
  XSpriteSet* pNotAFont = XSNewContainer<XSpriteSet>();
  EXPECT_EQ(XOglSpriteCellsOf(pNotAFont).uCount, 0u);
  EXPECT_EQ(XOglSpriteCellsOf(nullptr).uCount, 0u);
  pNotAFont->Release();
  pPs->Release();
}

TEST_F(XOglFacingSpritesTest, ABillboardFacesTheViewerAboutItsCentreInEyeSpace) {
  XBillboardSpriteSet* pSet = XSNewContainer<XBillboardSpriteSet>();
  FacingFill<uint8_t>(pSet->m_FrameNumber, {0, 1, 7});
  FacingFill<XCoord3f>(pSet->m_Position, {{1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
  FacingFill<XVector2f>(pSet->m_Size, {{2.0f, 1.0f}});
  FacingFill<XColor4ub>(pSet->m_Color, {{255, 0, 0, 255}});
  // A view turned a quarter about y and moved: the centre turns with it,
  // the corners do not.
  XMatrix4f modelView;
  modelView.SetRotation(0.0f, 1.0f, 0.0f, std::numbers::pi_v<float> / 2.0f);
  modelView.PostTranslate(10.0f, 0.0f, -50.0f);
  const XVector3f eye = modelView.TransformPoint(XVector3f{1.0f, 2.0f, 3.0f});
  XOglBillboardQuads(*pSet, cells, modelView, out);
  // Image 7 has no cell: two quads.
  ASSERT_EQ(out.size(), 2u * 4u * 9u);
  const float aExpected[4][5] = {{eye.x - 2.0f, eye.y - 1.0f, eye.z, 0.25f, 0.5f},
                                 {eye.x + 2.0f, eye.y - 1.0f, eye.z, 0.5f, 0.5f},
                                 {eye.x + 2.0f, eye.y + 1.0f, eye.z, 0.5f, 0.625f},
                                 {eye.x - 2.0f, eye.y + 1.0f, eye.z, 0.25f, 0.625f}};
  for (size_t v = 0; v < 4; ++v) {
    const std::vector<float> vertex = FacingVertex(out, v);
    for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(vertex[k], aExpected[v][k], 1e-4f) << v << "," << k;
    // One colour serves every sprite.
    EXPECT_FLOAT_EQ(vertex[5], 1.0f);
    EXPECT_FLOAT_EQ(vertex[6], 0.0f);
  }
  // A disabled sprite is left out.
  FacingFill<uint8_t>(pSet->m_Enable, {0, 1, 1});
  XOglBillboardQuads(*pSet, cells, modelView, out);
  EXPECT_EQ(out.size(), 4u * 9u);
  // Every sprite disabled: nothing.
  FacingFill<uint8_t>(pSet->m_Enable, {0, 0, 0});
  XOglBillboardQuads(*pSet, cells, modelView, out);
  EXPECT_TRUE(out.empty());
  pSet->Release();
}

TEST_F(XOglFacingSpritesTest, CountsThatDisagreeAreReported) {
  XBillboardSpriteSet* pSet = XSNewContainer<XBillboardSpriteSet>();
  XArrayResize<uint8_t>(pSet->m_FrameNumber, 10);
  XArrayResize<XCoord3f>(pSet->m_Position, 10);
  struct Case {
    const char* pszCheck;
    void (*pfnBreak)(XBillboardSpriteSet&);
  } const cases[] = {
      {"nColorCount == 0 || nColorCount == 1 || nColorCount == nCount",
       [](XBillboardSpriteSet& s) { XArrayResize<XColor4ub>(s.m_Color, 3); }},
      {"nSizeCount == 0 || nSizeCount == 1 || nSizeCount == nCount",
       [](XBillboardSpriteSet& s) { XArrayResize<XVector2f>(s.m_Size, 2); }},
      {"nEnableCount == 0 || nEnableCount == nCount", [](XBillboardSpriteSet& s) { XArrayResize<uint8_t>(s.m_Enable, 9); }},
      {"nRotCount == 0 || nRotCount == nCount", [](XBillboardSpriteSet& s) { XArrayResize<float>(s.m_Rotation, 1); }},
  };
  for (const Case& c : cases) {
    XArrayResize<XColor4ub>(pSet->m_Color, 0);
    XArrayResize<XVector2f>(pSet->m_Size, 0);
    XArrayResize<uint8_t>(pSet->m_Enable, 0);
    XArrayResize<float>(pSet->m_Rotation, 0);
    c.pfnBreak(*pSet);
    QebAssertCapture reports;
    XOglBillboardQuads(*pSet, cells, XMatrix4f::c_Identity, out);
    EXPECT_TRUE(reports.HasExpression(c.pszCheck)) << c.pszCheck;
    EXPECT_EQ(reports.Count(), 1u) << c.pszCheck;
  }
  pSet->Release();
}

TEST_F(XOglFacingSpritesTest, APlaneAlignedSpriteLiesAlongItsSetsAxesTurnedByItsRotation) {
  XPlaneAlignedSpriteSet* pSet = XSNewContainer<XPlaneAlignedSpriteSet>();
  FacingFill<uint8_t>(pSet->m_FrameNumber, {1});
  FacingFill<XCoord3f>(pSet->m_Position, {{5.0f, 0.0f, 0.0f}});
  FacingFill<XVector2f>(pSet->m_Size, {{2.0f, 1.0f}});
  // The plane x-z: the sprite's x along world z, its y along world x.
  pSet->m_PlaneXAxis = XVector3f{0.0f, 0.0f, 1.0f};
  pSet->m_PlaneYAxis = XVector3f{1.0f, 0.0f, 0.0f};
  XOglPlaneAlignedQuads(*pSet, cells, out);
  ASSERT_EQ(out.size(), 4u * 9u);
  // Bottom left (-2, -1): 5 - 1 along x, -2 along z; no colours: white.
  const std::vector<float> first = FacingVertex(out, 0);
  EXPECT_FLOAT_EQ(first[0], 4.0f);
  EXPECT_FLOAT_EQ(first[1], 0.0f);
  EXPECT_FLOAT_EQ(first[2], -2.0f);
  for (size_t k = 5; k < 9; ++k) EXPECT_FLOAT_EQ(first[k], 1.0f);
  // Turned a quarter: (-2, -1) becomes (-1, 2) in the plane.
  FacingFill<float>(pSet->m_Rotation, {std::numbers::pi_v<float> / 2.0f});
  XOglPlaneAlignedQuads(*pSet, cells, out);
  ASSERT_EQ(out.size(), 4u * 9u);
  EXPECT_NEAR(FacingVertex(out, 0)[0], 7.0f, 1e-5f);
  EXPECT_NEAR(FacingVertex(out, 0)[2], -1.0f, 1e-5f);
  pSet->Release();
}

TEST_F(XOglFacingSpritesTest, AParticleTakesItsFramesCellAndItsColourByTheArraysItHas) {
  XParticleSet* pSet = XSNewContainer<XParticleSet>();
  FacingFill<XCoord4f>(pSet->m_PositionSize, {{0.0f, 0.0f, -10.0f, 3.0f}, {4.0f, 0.0f, -10.0f, 1.0f}});
  FacingFill<float>(pSet->m_Frame, {1.0f, 0.0f});
  const XColor4f red{1.0f, 0.0f, 0.0f, 0.5f}, blue{0.0f, 0.0f, 1.0f, 1.0f};
  struct Case {
    std::vector<XColor4f> colours;
    std::vector<float> alphas;
    float aFirst[4];  // the first particle's colour
  } const cases[] = {
      // Colours and alphas: the colour's rgb, the alpha array's alpha.
      {{red, blue}, {0.25f, 1.0f}, {1.0f, 0.0f, 0.0f, 63.0f / 255.0f}},
      // Colours only: the colour's own alpha (0.5 is the byte 127).
      {{red, blue}, {}, {1.0f, 0.0f, 0.0f, 127.0f / 255.0f}},
      // Alphas only: white with the alpha.
      {{}, {0.25f, 1.0f}, {1.0f, 1.0f, 1.0f, 63.0f / 255.0f}},
      // Neither: white.
      {{}, {}, {1.0f, 1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    XArrayView<XColor4f> colours = XArrayResize<XColor4f>(pSet->m_Color, static_cast<uint32_t>(c.colours.size()));
    for (uint32_t i = 0; i < colours.uCount; ++i) colours[i] = c.colours[i];
    XArrayView<float> alphas = XArrayResize<float>(pSet->m_Alpha, static_cast<uint32_t>(c.alphas.size()));
    for (uint32_t i = 0; i < alphas.uCount; ++i) alphas[i] = c.alphas[i];
    XOglParticleSetQuads(*pSet, cells, XMatrix4f::c_Identity, out);
    ASSERT_EQ(out.size(), 2u * 4u * 9u);
    for (size_t v = 0; v < 4; ++v)
      for (size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(FacingVertex(out, v)[5 + k], c.aFirst[k], 1e-6f) << c.colours.size() << " " << c.alphas.size();
  }
  // The size is both half-extents; frame 1's cell, unflipped.
  const float aExpected[4][5] = {{-3.0f, -3.0f, -10.0f, 0.0f, 0.0f},
                                 {3.0f, -3.0f, -10.0f, 0.5f, 0.0f},
                                 {3.0f, 3.0f, -10.0f, 0.5f, 0.5f},
                                 {-3.0f, 3.0f, -10.0f, 0.0f, 0.5f}};
  for (size_t v = 0; v < 4; ++v)
    for (size_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(FacingVertex(out, v)[k], aExpected[v][k]) << v << "," << k;
  // A frame past the font's cells is reported and that particle left out.
  FacingFill<float>(pSet->m_Frame, {2.0f, 0.0f});
  QebAssertCapture reports;
  XOglParticleSetQuads(*pSet, cells, XMatrix4f::c_Identity, out);
  EXPECT_TRUE(reports.HasExpression("nFrameNum < nCharCount"));
  ASSERT_EQ(out.size(), 4u * 9u);
  EXPECT_FLOAT_EQ(FacingVertex(out, 0)[0], 3.0f);
  pSet->Release();
}

// The handlers, on the recording driver.
class XOglFacingSpritesDrawTest : public XGLFakeDrawActionTest {
 protected:
  void SetUp() override {
    XGLFakeDrawActionTest::SetUp();
    StartSceneLibraryOnce();
    pShader = XSNewContainer<XPsShaderInstance>();
    pShader->m_Prototype = XSNewContainer<XPsShaderPrototype>();
    pShader->m_Prototype->m_ApiHandle = 7;
    d.attribLocations = {{"IN_Position", 0}, {"IN_TextureUV", 1}, {"IN_Colour", 2}};
    a->m_pCurrentShaderInstance = pShader;
    pFont = XSNewContainer<XTexFont>();
    FacingFill<XCoord2f>(pFont->m_CharCoords, {{0.0f, 0.0f}});
    FacingFill<XVector2f>(pFont->m_CharSizes, {{1.0f, 1.0f}});
    a->SetCurrentFont(pFont);
    d.ClearCalls();
  }
  void TearDown() override {
    if (a) {
      a->m_pCurrentShaderInstance = nullptr;
      a->SetCurrentFont(nullptr);
    }
    if (pFont) pFont->Release();
    if (pShader) pShader->Release();
    XGLFakeDrawActionTest::TearDown();
  }
  XPsShaderInstance* pShader = nullptr;
  XTexFont* pFont = nullptr;
};

TEST_F(XOglFacingSpritesDrawTest, AnEyeSpaceSetIsDrawnWithTheIdentityModelViewAndGivesTheCallersBack) {
  XMatrix4f modelView;
  modelView.SetTranslation(3.0f, 4.0f, -20.0f);
  gl->MatrixMode(XGL_MODELVIEW);
  gl->LoadMatrix(&modelView.m11);
  XParticleSet* pParticles = XSNewContainer<XParticleSet>();
  FacingFill<XCoord4f>(pParticles->m_PositionSize, {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}});
  XBillboardSpriteSet* pBillboards = XSNewContainer<XBillboardSpriteSet>();
  FacingFill<uint8_t>(pBillboards->m_FrameNumber, {0});
  FacingFill<XCoord3f>(pBillboards->m_Position, {{0.0f, 0.0f, 0.0f}});
  for (XGeometry* pSet : {static_cast<XGeometry*>(pParticles), static_cast<XGeometry*>(pBillboards)}) {
    d.ClearCalls();
    a->Dispatch(pSet);
    EXPECT_EQ(d.Count("glDrawArrays"), 1u);
    // The program's matrix is set for the eye-space draw, then back.
    EXPECT_EQ(d.Count("glUniformMatrix4fv"), 2u);
    XMatrix4f after;
    std::memcpy(&after.m11, gl->GetTopMatrix(XGL_MODELVIEW), sizeof(after));
    EXPECT_EQ(after, modelView);
  }
  // All its sprites disabled: no buffer, no draw.
  FacingFill<uint8_t>(pBillboards->m_Enable, {0});
  XBillboardSpriteSet* pNone = XSNewContainer<XBillboardSpriteSet>();
  FacingFill<uint8_t>(pNone->m_FrameNumber, {0});
  FacingFill<XCoord3f>(pNone->m_Position, {{0.0f, 0.0f, 0.0f}});
  FacingFill<uint8_t>(pNone->m_Enable, {0});
  d.ClearCalls();
  a->Dispatch(pNone);
  EXPECT_EQ(d.Count("glGenBuffers"), 0u);
  EXPECT_EQ(d.Count("glDrawArrays"), 0u);
  pNone->Release();
  pBillboards->Release();
  pParticles->Release();
}

TEST_F(XOglFacingSpritesDrawTest, APlaneAlignedSetIsDrawnInWorldSpace) {
  XPlaneAlignedSpriteSet* pSet = XSNewContainer<XPlaneAlignedSpriteSet>();
  FacingFill<uint8_t>(pSet->m_FrameNumber, {0, 0});
  FacingFill<XCoord3f>(pSet->m_Position, {{0.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}});
  pSet->m_PlaneXAxis = XVector3f{1.0f, 0.0f, 0.0f};
  pSet->m_PlaneYAxis = XVector3f{0.0f, 1.0f, 0.0f};
  a->Dispatch(pSet);
  EXPECT_EQ(d.Count("glDrawArrays"), 1u);
  EXPECT_EQ(d.Count("glUniformMatrix4fv"), 0u) << "the model-view is left alone";
  EXPECT_EQ(d.lastBufferData.size(), 2u * 4u * 9u * sizeof(float));
  pSet->Release();
}

}  // namespace

namespace {

// A text's glyphs on a font of eleven pages: the set's page cache has ten
// entries, so a glyph of page 10 is never drawn (nor its cache entry read
// past), while the glyphs of pages 0 and 9 are.
TEST_F(XOglFacingSpritesDrawTest, AGlyphPastTheTenPagesOfTheCacheIsLeftOut) {
  XPsMultiTexFont* pText = XSNewContainer<XPsMultiTexFont>();
  for (int32_t i = 0; i < 11; ++i) {
    XPsMultiTexFontPage* pPage = XSNewContainer<XPsMultiTexFontPage>();
    FacingFill<XCoord2f>(pPage->m_GlyphCoords, {{0.0f, 0.0f}});
    FacingFill<XVector2f>(pPage->m_GlyphSizes, {{1.0f, 1.0f}});
    pText->Append(pPage);
    pPage->Release();
  }
  XMultiPageSpriteSet* pSet = XSNewContainer<XMultiPageSpriteSet>();
  FacingFill<uint16_t>(pSet->m_FrameNumber, {0x0000, 0x0900, 0x0A00});
  FacingFill<XCoord3f>(pSet->m_Position, {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}});
  a->SetCurrentFont(pText);
  a->Dispatch(pSet);
  // Two glyphs' quads of nine floats a corner reach the buffer.
  EXPECT_EQ(d.lastBufferData.size(), 2u * 4u * 9u * sizeof(float));
  EXPECT_EQ(pSet->m_PageBuffers[9].uVertexCount, 4u);
  a->SetCurrentFont(pFont);
  pSet->Release();
  pText->Release();
}

}  // namespace

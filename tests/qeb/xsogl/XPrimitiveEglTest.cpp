// A fixed set of primitive records drawn by the render manager's frame on
// llvmpipe off screen (EGL without a display): quads of each blend flag
// over a striped ground, lines of two widths, font quads of a generated
// glyph texture, a silhouette and a capture (two quads drawn once into the
// scratch pass's surface in the first frame and shown from there in all
// three), compared with a committed picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XImage.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/SourceData.h"
#include "tests/support/TestSceneScript.h"

namespace {

// The view is 128 x 64 units over the test context's 64 x 32 pixels.
constexpr int32_t kRecordsWidth = 128, kRecordsHeight = 64;
constexpr int32_t kPrimitivePictureWidth = 64, kPrimitivePictureHeight = 32;

std::string PrimitiveRecordsGoldenPath() {
  return test_support::SourceDataFolder() + "/../tests/qeb/xsogl/golden/PrimitiveRecords.png";
}

// A 16 x 16 texture: opaque white in its left half, half-transparent
// white in its right half (a glyph and its soft edge).
uint32_t MakeGlyphTexture() {
  XGLWindows* gl = XGLWindows::GetInstance();
  std::vector<uint8_t> texels(16 * 16 * 4);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &texels[static_cast<size_t>(y * 16 + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = x < 8 ? 255 : 128;
    }
  uint32_t uTexture = 0;
  gl->GenTextures(1, &uTexture);
  gl->BindTexture(XGL_TEXTURE_2D, uTexture);
  gl->TexParameteri(XGL_TEXTURE_2D, 0x2801, 0x2600);  // MIN_FILTER NEAREST
  gl->TexParameteri(XGL_TEXTURE_2D, 0x2800, 0x2600);  // MAG_FILTER NEAREST
  gl->TexImage2D(XGL_TEXTURE_2D, 0, 0x1908, 16, 16, 0, 0x1908, 0x1401, texels.data());  // RGBA bytes
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  return uTexture;
}

// The records of one frame, on the layer, in a view of two units a pixel
// with the origin in the middle.
void AddRecords(XPrimitiveSystem& prims, int32_t iLayer, uint32_t uGlyph) {
  const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  const float afGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  const float afHalfBlue[4] = {0.0f, 0.0f, 1.0f, 0.5f};
  const float afHalfWhite[4] = {1.0f, 1.0f, 1.0f, 0.5f};
  const float afYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
  // The ground: a red band over the upper half, a green one below.
  prims.AddRect(iLayer, -64, 32, 128, 32, 0, -5, afRed, 0);
  prims.AddRect(iLayer, -64, 0, 128, 32, 0, -5, afGreen, 0);
  // Half-blue quads of each blend, one column each, over both bands.
  const uint32_t kFlags[] = {0x0, 0x20, 0x40, 0x10, 0x8000, 0x400, 0x2, 0x80};
  for (int i = 0; i < 8; ++i)
    prims.AddRect(iLayer, -60.0f + 10.0f * static_cast<float>(i), 28, 8, 56, 0, 0, afHalfBlue, kFlags[i]);
  // Lines one and three pixels wide.
  const float a1[3] = {22.5f, 28.0f, 0.0f}, b1[3] = {22.5f, -28.0f, 0.0f};
  const float a3[3] = {28.5f, 28.0f, 0.0f}, b3[3] = {28.5f, -28.0f, 0.0f};
  prims.AddLine(iLayer, a1, b1, 1.0f, 1, afYellow, 0);
  prims.AddLine(iLayer, a3, b3, 3.0f, 1, afYellow, 0);
  // Two font quads of the glyph, one in half-transparent white.
  const float afUV[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  prims.AddFontQuad(iLayer, uGlyph, afUV, 34, 28, 12, 12, 0, 2, afYellow, 0, nullptr);
  prims.AddFontQuad(iLayer, uGlyph, afUV, 34, 12, 12, 12, 0, 2, afHalfWhite, 0, nullptr);
  // A quad turned by 45 degrees and a textured quad whose half-transparent
  // half falls below its mask test.
  prims.AddRect(iLayer, 52, 20, 8, 8, 45.0f, 3, afYellow, 0);
  if (XPrimitive* p = prims.AddTexturedRect(iLayer, uGlyph, 50, -4, 12, 12, 0, 3, afYellow, 0)) p->fMaskTest = 0.75f;
}

// The frame's pixels, RGBA, bottom row first; empty when it cannot be made.
// The first iUnseenFrames of the three frames are unseen (drawn by nobody).
std::vector<uint8_t> DrawRecordsFrame(sys::GlEglContext* pEgl, int iUnseenFrames = 0) {
  std::vector<uint8_t> picture;
  test_support::GameDisplayRenderManager started;
  std::string strWhy;
  EXPECT_TRUE(started.Start(pEgl, strWhy)) << strWhy;
  XOpenGLRenderManager* pRm = started.Get();
  if (!pRm || !pRm->GetContext()) return picture;
  // The scratch pass runs first, so that a capture is on its surface by the
  // time the window's pass shows it.
  SceneScript* pScript = test_support::InstallSceneScript(
      pRm,
      "Define Surface 'PrimScratch' Format 'ARGB8' Width 256 Height 256 MinFilter 'Nearest' MagFilter 'Nearest'\n"
      "Define Canvas 'DRC_PrimScratch' Colour 'PrimScratch' Depth None\n"
      "Define Pass 'Pass_PrimScratch' Using Canvas 'DRC_PrimScratch' Transparent\n"
      "{\n 'Layer_PrimScratch'\n 'Layer_PrimScratch3D'\n}\n"
      "Define Pass 'Win' Using Canvas None Transparent Clear Colour(40,40,40,255)\n{\n 'P'\n}\n",
      kPrimitivePictureWidth, kPrimitivePictureHeight);
  if (!pScript) return picture;
  EXPECT_TRUE(pRm->InitialiseCapture());
  SceneLayer* pLayer = pScript->FindLayer("Win:P");
  EXPECT_NE(pLayer, nullptr);
  if (!pLayer) return picture;
  QebPtr<XCamera> pCamera = new XCamera;
  pCamera->SetFrustum(-kRecordsWidth * 0.5f, kRecordsWidth * 0.5f, -kRecordsHeight * 0.5f, kRecordsHeight * 0.5f,
                      -1.0f, 1.0f, true);
  EXPECT_EQ(pRm->SetLayerCamera("Win:P", static_cast<IXUnknown*>(pCamera.Get())), 0);
  const uint32_t uGlyph = MakeGlyphTexture();
  // Three frames: the layer is refilled each time and draws the same. The
  // capture is made in the first only: an 8 x 8 cyan quad with a magenta
  // top-left quarter, shown centred on (40, -16) in every frame.
  XPrimitiveSystem& prims = pRm->GetPrimitiveSystem();
  CXPrimitiveCaptureNode* pNode = nullptr;
  for (int iFrame = 0; iFrame < 3; ++iFrame) {
    AddRecords(prims, pLayer->GetIndex(), uGlyph);
    if (iFrame == 0) {
      const float afCyan[4] = {0.0f, 1.0f, 1.0f, 1.0f}, afMagenta[4] = {1.0f, 0.0f, 1.0f, 1.0f};
      prims.BeginCapture(nullptr, false);
      prims.AddRect(pLayer->GetIndex(), 36, -12, 8, 8, 0, 0, afCyan, 0);
      prims.AddRect(pLayer->GetIndex(), 36, -12, 4, 4, 0, 1, afMagenta, 0);
      pNode = prims.EndCapture();
      EXPECT_NE(pNode, nullptr);
      EXPECT_FALSE(prims.LayerHasPrimitives(pLayer->GetIndex()) && pLayer->GetIndex() == prims.GetCaptureLayer2D());
    }
    EXPECT_TRUE(prims.DrawCapturedNode(pLayer->GetIndex(), 4, 40, -16, pNode));
    pRm->SetFramesUnseen(iFrame < iUnseenFrames);
    pRm->Render(1.0f / 60.0f, -1, -1);
    if (iFrame < iUnseenFrames)
      EXPECT_TRUE(pRm->GetLastFramePasses().empty());
    else
      EXPECT_EQ(pRm->GetLastFramePasses(), (std::vector<std::string>{"Pass_PrimScratch", "Win"}));
    EXPECT_FALSE(pRm->GetPrimitiveSystem().LayerHasPrimitives(pLayer->GetIndex())) << "the frame spent them";
  }
  XImage* pWindow = pRm->CaptureScreen(nullptr);
  EXPECT_NE(pWindow, nullptr);
  if (pWindow && pWindow->m_Width == kPrimitivePictureWidth && pWindow->m_Height == kPrimitivePictureHeight) {
    picture.resize(static_cast<size_t>(kPrimitivePictureWidth) * kPrimitivePictureHeight * 4);
    for (int32_t y = 0; y < kPrimitivePictureHeight; ++y)
      for (int32_t x = 0; x < kPrimitivePictureWidth; ++x) {
        const uint8_t* pIn = pWindow->GetData() + y * pWindow->GetStride(0) + x * 3;
        uint8_t* pOut = &picture[(static_cast<size_t>(y) * kPrimitivePictureWidth + x) * 4];
        std::copy(pIn, pIn + 3, pOut);
        pOut[3] = 255;
      }
  }
  if (pWindow) pWindow->Release();
  XGLWindows::GetInstance()->DeleteTextures(1, &uGlyph);
  return picture;
}

// Drawn every frame, and with the capture's frame and the next unseen
// (a run whose frames nobody sees until a later one is pictured): the
// capture still reaches its surface in the frame that makes it, and the
// third frame is the same picture.
class XPrimitiveEglFramesTest : public ::testing::TestWithParam<int> {};

TEST_P(XPrimitiveEglFramesTest, AFixedSetOfRecordsMatchesItsPictureOffScreen) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  const std::vector<uint8_t> picture = DrawRecordsFrame(pEgl.get(), GetParam());
  test_support::ReleaseEglTestContext(pEgl);
  ASSERT_EQ(picture.size(), static_cast<size_t>(kPrimitivePictureWidth) * kPrimitivePictureHeight * 4);
  auto at = [&picture](int32_t x, int32_t y) {
    const uint8_t* p = &picture[(static_cast<size_t>(y) * kPrimitivePictureWidth + x) * 4];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // What the picture must show, whatever the golden: the ground's bands,
  // plain alpha blending of half blue over red, replace (flag 0x10) giving
  // the colour as it is, and the three-pixel line wider than the one-pixel.
  // Pixel (x, y), bottom row first, shows world (2x - 64, 2y - 32).
  EXPECT_EQ(at(0, 24), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(at(0, 8), (std::vector<int>{0, 255, 0}));
  const std::vector<int> blended = at(4, 24);  // column 0, plain alpha over red
  EXPECT_NEAR(blended[0], 127, 2);
  EXPECT_NEAR(blended[2], 127, 2);
  EXPECT_EQ(at(19, 24), (std::vector<int>{0, 0, 255}));  // column 3, replace
  EXPECT_EQ(at(43, 16), (std::vector<int>{255, 255, 0}));  // the line at x 22.5
  EXPECT_NE(at(41, 16), (std::vector<int>{255, 255, 0}));
  EXPECT_EQ(at(46, 16), (std::vector<int>{255, 255, 0}));  // three wide at 28.5
  // The capture, drawn in the first frame only, shown in the third: its
  // magenta top-left quarter (world 36 .. 40, -12 .. -16) and cyan rest.
  EXPECT_EQ(at(50, 9), (std::vector<int>{255, 0, 255}));
  EXPECT_EQ(at(53, 6), (std::vector<int>{0, 255, 255}));
  EXPECT_EQ(at(55, 6), (std::vector<int>{0, 255, 0}));  // the ground beside it
  test_support::ExpectGoldenPicture(picture, kPrimitivePictureWidth, kPrimitivePictureHeight, PrimitiveRecordsGoldenPath(), 10);
}

INSTANTIATE_TEST_SUITE_P(UnseenFramesFirst, XPrimitiveEglFramesTest, ::testing::Values(0, 2));

// The records of the cover test, on the window's two layers: under them
// the lower layer's rectangle, line and glyph and the upper layer's line
// drawn before its cover; over the cover a glyph of the upper layer.
struct CoverCase {
  const char* pszName;
  float afColour[4];
  float fX, fY, fW, fH;  // the cover's rectangle, in view units
  uint32_t uFlags;
  bool bTextured;
  float fDepth;
  uint64_t uLeftOut;  // batches not drawn
};

void AddCoverRecords(XPrimitiveSystem& prims, int32_t iLower, int32_t iUpper, uint32_t uGlyph, const CoverCase* pCover,
                     bool bUnder) {
  const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f}, afYellow[4] = {1.0f, 1.0f, 0.0f, 1.0f};
  const float afUV[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  if (bUnder) {
    prims.AddRect(iLower, -64, 32, 128, 64, 0, 0, afRed, 0);
    const float a[3] = {-40.5f, 28.0f, 0.0f}, b[3] = {-40.5f, -28.0f, 0.0f};
    prims.AddLine(iLower, a, b, 3.0f, 1, afYellow, 0);
    prims.AddFontQuad(iLower, uGlyph, afUV, -20, 20, 16, 16, 0, 2, afYellow, 0, nullptr);
    const float c[3] = {10.5f, 28.0f, 0.0f}, d[3] = {10.5f, -28.0f, 0.0f};
    prims.AddLine(iUpper, c, d, 1.0f, -1, afYellow, 0);
  }
  if (pCover) {
    XPrimitive* p = pCover->bTextured ? prims.AddTexturedRect(iUpper, uGlyph, pCover->fX, pCover->fY, pCover->fW,
                                                              pCover->fH, 0, 0, pCover->afColour, pCover->uFlags)
                                      : prims.AddRect(iUpper, pCover->fX, pCover->fY, pCover->fW, pCover->fH, 0, 0,
                                                      pCover->afColour, pCover->uFlags);
    if (p) p->fDepth = pCover->fDepth;
  }
  prims.AddFontQuad(iUpper, uGlyph, afUV, 30, 10, 16, 16, 0, 1, afYellow, 0, nullptr);
}

// The window's pixels, RGB, after a frame of the records.
std::vector<uint8_t> WindowPixels(XOpenGLRenderManager* pRm) {
  std::vector<uint8_t> pixels;
  XImage* pWindow = pRm->CaptureScreen(nullptr);
  if (pWindow && pWindow->m_Width == kPrimitivePictureWidth && pWindow->m_Height == kPrimitivePictureHeight)
    for (int32_t y = 0; y < kPrimitivePictureHeight; ++y)
      pixels.insert(pixels.end(), pWindow->GetData() + y * pWindow->GetStride(0),
                    pWindow->GetData() + y * pWindow->GetStride(0) + kPrimitivePictureWidth * 3);
  if (pWindow) pWindow->Release();
  return pixels;
}

// An opaque cover of the pass's whole target: the batches the pass would
// draw before it (on an earlier layer and earlier in the cover's own) are
// left out, and the picture is the one drawn without them; anything less
// than such a cover leaves every batch drawn.
TEST(XPrimitiveCoverEglTest, WhatAnOpaqueCoverOfTheWholeTargetHidesIsLeftOutAndThePictureStaysTheSame) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOpenGLRenderManager* pRm = started.Get();
    ASSERT_TRUE(pRm && pRm->GetContext());
    SceneScript* pScript = test_support::InstallSceneScript(
        pRm, "Define Pass 'Win' Using Canvas None Transparent Clear Colour(40,40,40,255)\n{\n 'A'\n 'B'\n}\n",
        kPrimitivePictureWidth, kPrimitivePictureHeight);
    ASSERT_NE(pScript, nullptr);
    SceneLayer* pLower = pScript->FindLayer("Win:A");
    SceneLayer* pUpper = pScript->FindLayer("Win:B");
    ASSERT_TRUE(pLower && pUpper);
    QebPtr<XCamera> pCamera = new XCamera;
    pCamera->SetFrustum(-kRecordsWidth * 0.5f, kRecordsWidth * 0.5f, -kRecordsHeight * 0.5f,
                        kRecordsHeight * 0.5f, -1.0f, 1.0f, true);
    ASSERT_EQ(pRm->SetLayerCamera("Win:A,Win:B", static_cast<IXUnknown*>(pCamera.Get())), 0);
    const uint32_t uGlyph = MakeGlyphTexture();
    XPrimitiveSystem& prims = pRm->GetPrimitiveSystem();
    // Four opaque corners of four colours.
    static constexpr float kFourOpaque[16] = {0.3f, 0.9f, 0.1f, 1.0f, 0.9f, 0.1f, 0.3f, 1.0f,
                                              0.2f, 0.2f, 0.8f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // The view is 128 x 64 units from (-64, 32); two units a pixel.
    const CoverCase kCases[] = {
        {"the whole view, opaque", {0.1f, 0.2f, 0.6f, 1.0f}, -64, 32, 128, 64, 0, false, 0.0f, 4},
        {"past the view on every side", {0.1f, 0.2f, 0.6f, 1.0f}, -80, 40, 160, 80, 0, false, 0.5f, 4},
        {"four colours, each opaque", {0.3f, 0.9f, 0.1f, 1.0f}, -64, 32, 128, 64, 0, false, 0.0f, 4},
        {"alpha just under 1", {0.1f, 0.2f, 0.6f, 0.99f}, -64, 32, 128, 64, 0, false, 0.0f, 0},
        {"one pixel short on the right", {0.1f, 0.2f, 0.6f, 1.0f}, -64, 32, 126, 64, 0, false, 0.0f, 0},
        {"one pixel short at the bottom", {0.1f, 0.2f, 0.6f, 1.0f}, -64, 32, 128, 62, 0, false, 0.0f, 0},
        {"textured", {1.0f, 1.0f, 1.0f, 1.0f}, -64, 32, 128, 64, 0, true, 0.0f, 0},
        {"premultiplied", {0.1f, 0.2f, 0.6f, 1.0f}, -64, 32, 128, 64, 0x20, false, 0.0f, 0},
        {"additive", {0.1f, 0.2f, 0.6f, 1.0f}, -64, 32, 128, 64, 0x40, false, 0.0f, 0},
        {"beyond the far plane", {0.1f, 0.2f, 0.6f, 1.0f}, -64, 32, 128, 64, 0x20000, false, 2.0f, 0},
    };
    for (const CoverCase& c : kCases) {
      SCOPED_TRACE(c.pszName);
      const uint64_t uBefore = prims.GetBatchesLeftCovered();
      AddCoverRecords(prims, pLower->GetIndex(), pUpper->GetIndex(), uGlyph, &c, true);
      if (std::string(c.pszName) == "four colours, each opaque") {
        // The upper layer's cover (its second record): its corners apart.
        const XPrimitiveLayer* pLayer = prims.GetLayer(pUpper->GetIndex());
        ASSERT_TRUE(pLayer && pLayer->m_Count == 3);
        pLayer->m_pSubList[1].SetColours(XPrimitive::kFlagFourColours, kFourOpaque);
      }
      pRm->Render(1.0f / 60.0f, -1, -1);
      const std::vector<uint8_t> drawn = WindowPixels(pRm);
      EXPECT_EQ(prims.GetBatchesLeftCovered() - uBefore, c.uLeftOut);
      if (c.uLeftOut == 0) continue;
      // The same frame with only what lies over the cover.
      AddCoverRecords(prims, pLower->GetIndex(), pUpper->GetIndex(), uGlyph, &c, false);
      if (std::string(c.pszName) == "four colours, each opaque") {
        prims.GetLayer(pUpper->GetIndex())->m_pSubList[0].SetColours(XPrimitive::kFlagFourColours, kFourOpaque);
      }
      pRm->Render(1.0f / 60.0f, -1, -1);
      const std::vector<uint8_t> alone = WindowPixels(pRm);
      ASSERT_EQ(drawn.size(), static_cast<size_t>(kPrimitivePictureWidth) * kPrimitivePictureHeight * 3);
      EXPECT_EQ(drawn, alone);
      // The glyph over the cover is drawn: its opaque half in yellow at
      // world (34, 6), pixel (49, 19); the cover's colour beside it.
      const uint8_t* pGlyph = &drawn[(19 * kPrimitivePictureWidth + 49) * 3];
      EXPECT_EQ(std::vector<int>(pGlyph, pGlyph + 3), (std::vector<int>{255, 255, 0}));
    }
    // A cover whose pass's viewport is less than its target leaves all drawn.
    {
      ScenePass* pPass = pScript->FindPass("Win");
      ASSERT_NE(pPass, nullptr);
      pPass->SetViewport(0.0f, 0.0f, kPrimitivePictureWidth - 1.0f, kPrimitivePictureHeight);
      const uint64_t uBefore = prims.GetBatchesLeftCovered();
      AddCoverRecords(prims, pLower->GetIndex(), pUpper->GetIndex(), uGlyph, &kCases[0], true);
      pRm->Render(1.0f / 60.0f, -1, -1);
      EXPECT_EQ(prims.GetBatchesLeftCovered(), uBefore);
    }
    XGLWindows::GetInstance()->DeleteTextures(1, &uGlyph);
  }
  test_support::ReleaseEglTestContext(pEgl);
}


}  // namespace

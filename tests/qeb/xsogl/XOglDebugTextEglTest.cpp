// The debug text overlay drawn by the render manager's frame on llvmpipe off
// screen (EGL without a display): its lines become glyph quads of its
// 16 x 16-pixel-cell font, the item's line height square, from the display's
// top-left corner; the glyph tables' own unit tests are in
// XOglDebugTextTest.cpp and the quads' records are checked here too.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qeb/xbase/XTextStream.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XFont.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xsogl/XOglDebugText.h"
#include "qeb/xsogl/XOglDrawHandlers.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/PrimitiveRecords.h"
#include "tests/support/TestSceneScript.h"

namespace {

constexpr int32_t kWidth = 64, kHeight = 32;
constexpr char kInked = 'A';

// A 256 x 256 font (16 x 16 cells): the cell of 'A' opaque white, every other
// texel clear. Cells are counted from the picture's top row down, as texture
// v runs up: rows are stored bottom first.
void AddInkedFont(const char* pszName) {
  XImage* pImage = XImage::Create();
  ASSERT_NE(pImage, nullptr);
  pImage->AddRef();
  pImage->m_Width = 256;
  pImage->m_Height = 256;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  ASSERT_TRUE(pImage->AllocateLevels(true));
  uint8_t* pData = pImage->GetData();
  const uint32_t uStride = pImage->GetStride(0);
  const int iColumn = kInked % 16, iRowFromTop = kInked / 16;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      const int iCellRowFromTop = (255 - y) / 16;
      const bool bInk = x / 16 == iColumn && iCellRowFromTop == iRowFromTop;
      uint8_t* p = pData + static_cast<size_t>(y) * uStride + static_cast<size_t>(x) * 4;
      p[0] = p[1] = p[2] = p[3] = bInk ? 255 : 0;
    }
  ASSERT_EQ(XResourceManager::GetInstance()->AddImage(pszName, pImage), 0);
  pImage->Release();
}

TEST(XOglDebugTextEglTest, TheOverlaysLinesAreDrawnAsGlyphsOfItsFontFromTheTopLeftCorner) {
  StartDrawActionOnce();
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  AddInkedFont("EglDebugTextFont");
  std::vector<uint8_t> picture;
  {
    test_support::GameDisplayRenderManager started;
    ASSERT_TRUE(started.Start(pEgl.get(), strWhy)) << strWhy;
    XOpenGLRenderManager* pRm = started.Get();
    ASSERT_NE(test_support::InstallSceneScript(
                  pRm, "Define Pass 'Win' Using Canvas None Transparent\n{\n 'P'\n}\n",
                  kWidth, kHeight),
              nullptr);
    XTextStream* pWriter = pRm->CreateTextOverlay("EglDebugTextFont");
    ASSERT_NE(pWriter, nullptr);
    XOglDebugText* pOverlay = pRm->GetTextOverlay();
    ASSERT_NE(pOverlay->GetShape(), nullptr);
    // The ground: one dark grey quad over the layer's view of the display.
    SceneLayer* pLayer = pRm->GetSceneScript()->FindLayer("Win:P");
    ASSERT_NE(pLayer, nullptr);
    QebPtr<XCamera> pCamera = new XCamera;
    pCamera->SetFrustum(-kWidth * 0.5f, kWidth * 0.5f, -kHeight * 0.5f, kHeight * 0.5f, -1.0f, 1.0f, true);
    ASSERT_EQ(pRm->SetLayerCamera("Win:P", static_cast<IXUnknown*>(pCamera.Get())), 0);
    const float afGround[4] = {40.0f / 255.0f, 40.0f / 255.0f, 40.0f / 255.0f, 1.0f};
    // Three frames, each with its text and ground again: the same picture.
    for (int iFrame = 0; iFrame < 3; ++iFrame) {
      pRm->GetPrimitiveSystem().AddRect(pLayer->GetIndex(), -kWidth * 0.5f, kHeight * 0.5f, kWidth, kHeight, 0, 0,
                                        afGround, 0);
      // Line one: "A A" (the blank takes a cell's room); line two, 12
      // pixels lower: "b", a cell without ink. A positioned "A" at (40, 16).
      pOverlay->Printf("A A\nb\n");
      pOverlay->BeginBlock(40.0f, 16.0f);
      pOverlay->Printf("A");
      pOverlay->EndBlock();
      pRm->Render(1.0f / 60.0f, -1, -1);
      EXPECT_EQ(pOverlay->GetBufferedBytes(), 0u) << "the frame laid the text out";
      EXPECT_FALSE(pRm->GetPrimitiveSystem().LayerHasPrimitives(pRm->GetPrimitiveSystem().GetOverlayLayer()));
    }
    picture = test_support::CaptureFrameRgb(pRm, kWidth, kHeight);
  }
  test_support::ReleaseEglTestContext(pEgl);
  ASSERT_EQ(picture.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  // Display pixel (x, y) from the top-left corner.
  auto at = [&picture](int32_t x, int32_t y) {
    const uint8_t* p = &picture[(static_cast<size_t>(kHeight - 1 - y) * kWidth + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  const std::vector<int> kWhite{255, 255, 255}, kGround{40, 40, 40};
  EXPECT_EQ(at(1, 1), kWhite);    // the first A: pixels 0 .. 11 each way
  EXPECT_EQ(at(10, 10), kWhite);
  EXPECT_EQ(at(13, 5), kGround);  // the blank
  EXPECT_EQ(at(25, 5), kWhite);   // the second A from x 24
  EXPECT_EQ(at(37, 5), kGround);  // nothing past the line's end
  EXPECT_EQ(at(5, 17), kGround);  // "b" has no ink in this font
  EXPECT_EQ(at(45, 21), kWhite);  // the block's A at (40, 16)
  EXPECT_EQ(at(45, 30), kGround);
}

// The glyph records alone, without OpenGL: positions about the display's
// centre, y up, each glyph's cell of the font as its texture rectangle, the
// item's colour; blanks and codes past the font's cells only move the pen.
TEST(XOglDebugTextEglTest, AScreenTextsItemsBecomeOneFontRecordPerInkedCharacter) {
  StartDrawActionOnce();
  XImage* pImage = XImage::Create();
  ASSERT_NE(pImage, nullptr);
  pImage->AddRef();
  pImage->m_Width = 256;
  pImage->m_Height = 128;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  ASSERT_TRUE(pImage->AllocateLevels(true));
  ASSERT_EQ(XResourceManager::GetInstance()->AddImage("GlyphRecordsFont", pImage), 0);
  pImage->Release();
  XOglDebugText overlay;
  ASSERT_EQ(overlay.Build("GlyphRecordsFont"), 0);
  test_support::InstalledRenderManager rm;
  XPrimitiveSystem& prims = rm.Primitives();
  ASSERT_TRUE(prims.Initialise(4, 64, false));
  XScreenText* pText = overlay.GetScreenText();
  pText->AddText("H i\xC8!", XCoord2f{10.0f, 20.0f}, 12, XColor4f{1.0f, 0.0f, 0.0f, 0.5f});
  ASSERT_EQ(XOglScreenTextGlyphs(*pText, *overlay.GetFont(), 7, 100.0f, 60.0f, prims, 3), 3u);
  const auto records = rm.Records(3);
  ASSERT_EQ(records.size(), 3u);
  // 'H' (72) is cell 8 of row 4 of a 16 x 8 table: u 0.5, v 0.375 .. 0.5.
  const XPrimitive& h = records[0];
  EXPECT_EQ(h.uKind, XPrimitive::kFont);
  EXPECT_EQ(h.m_TexID[0], 7u);
  EXPECT_FLOAT_EQ(h.fX, 10.0f - 50.0f);
  EXPECT_FLOAT_EQ(h.fY, 30.0f - 20.0f);
  EXPECT_FLOAT_EQ(h.fWidth, 12.0f);
  EXPECT_FLOAT_EQ(h.fHeight, 12.0f);
  EXPECT_FLOAT_EQ(h.afTexCoords[0], 0.5f);
  EXPECT_FLOAT_EQ(h.afTexCoords[1], 0.5f);
  EXPECT_FLOAT_EQ(h.afTexCoords[2], 0.5625f);
  EXPECT_FLOAT_EQ(h.afTexCoords[3], 0.375f);
  EXPECT_EQ(h.aafCornerColours[2][0], 1.0f);
  EXPECT_EQ(h.aafCornerColours[2][3], 0.5f);
  // The blank moved the pen one cell; 0xC8 is past the 128 cells.
  EXPECT_FLOAT_EQ(records[1].fX, 10.0f + 24.0f - 50.0f);
  EXPECT_FLOAT_EQ(records[2].fX, 10.0f + 48.0f - 50.0f);
  // The overlay's layer is free of a script with fewer layers, not of one
  // that uses them all.
  EXPECT_TRUE(XOglOverlayLayerFree(prims, nullptr));
  SceneScript* pScript = test_support::InstallSceneScript(
      rm.Get(), "Define Pass 'Win' Using Canvas None Transparent\n{\n 'A'\n 'B'\n 'C'\n}\n");
  ASSERT_NE(pScript, nullptr);
  EXPECT_TRUE(XOglOverlayLayerFree(prims, pScript));
  pScript = test_support::InstallSceneScript(
      rm.Get(), "Define Pass 'Win' Using Canvas None Transparent\n{\n 'A'\n 'B'\n 'C'\n 'D'\n}\n");
  ASSERT_NE(pScript, nullptr);
  EXPECT_FALSE(XOglOverlayLayerFree(prims, pScript));
  // A full layer stops the glyphs there.
  prims.ResetLayers();
  const float kRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  for (int i = 0; i < 63; ++i) ASSERT_NE(prims.AddRect(3, 0, 0, 1, 1, 0, 0, kRed, 0), nullptr);
  EXPECT_EQ(XOglScreenTextGlyphs(*pText, *overlay.GetFont(), 7, 100.0f, 60.0f, prims, 3), 1u);
}

}  // namespace

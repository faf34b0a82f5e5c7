// The post-processor on a real driver (Mesa's llvmpipe through EGL's
// surfaceless platform): its eight shapes made on the program's scene
// script, their bindings and cameras, and the screen effects drawn over a
// frame of one flat colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "game/render/FadeMan.h"
#include "game/render/PostProcessor.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/game/render/DrawnFrameTest.h"
#include "tests/game/render/FlatBitmap.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/TestSceneScript.h"

namespace {

const char* const kCameraLayers[] = {
    "PostProcessA:CombineLayers", "Pass_PP_BlurV:Layer_BlurV",  "Pass_PP_BlurH:Layer_BlurH",
    "EffectsPass:EffectsLayer",   "BloomLumPass:BloomLumLayer", "BloomCompositePass:BloomCompositeLayer",
    "BloomBlurV:BloomBlurVLayer", "BloomBlurH:BloomBlurHLayer",
};

class PostProcessorDrawTest : public DrawnFrameTest {
 protected:
  void SetUp() override {
    DrawnFrameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    m_pAsserts = std::make_unique<QebAssertCapture>();
  }
  void TearDown() override {
    m_pAsserts.reset();
    DrawnFrameTest::TearDown();
  }

  // The layer's group holds the shape's own group, which holds the shape.
  static bool LayerHoldsShape(SceneLayer* pLayer, const XPsShape* pShape) {
    XGroup* pGroup = pLayer != nullptr ? pLayer->GetGroup() : nullptr;
    for (uint32_t i = 0; pGroup != nullptr && i < XSListCount(pGroup->m_Children); ++i) {
      auto* pChild = static_cast<XInteriorNode*>(XSListEntry(pGroup->m_Children, i));
      for (uint32_t k = 0; pChild != nullptr && k < XSListCount(pChild->m_Children); ++k)
        if (XSListEntry(pChild->m_Children, k) == pShape) return true;
    }
    return false;
  }
  static uint32_t CountInRoot(const FullScreenShapeSet& set) {
    auto* pRoot = static_cast<XInteriorNode*>(set.m_pRoot);
    uint32_t n = 0;
    for (uint32_t i = 0; pRoot != nullptr && i < XSListCount(pRoot->m_Children); ++i)
      n += XSListEntry(pRoot->m_Children, i) == set.m_pShape.Get();
    return n;
  }

  // A frame of mid grey with bloom on, its threshold at 0.95.
  std::vector<uint8_t> DrawGreyUnderBloom() {
    SetFlatColour(0.5f, 0.5f, 0.5f);
    Update();
    m_pPost->EnableBloom(true);
    m_pPost->SetBloomParameters(3.0f, 1.0f, 0.95f);
    Update();
    return DrawFrame();
  }

  std::unique_ptr<QebAssertCapture> m_pAsserts;
};

TEST_F(PostProcessorDrawTest, TheFirstUpdateMakesTheEightShapesOnTheirLayersWithTheirCameras) {
  Update();
  const struct {
    PostProcessor::Shape eShape;
    const char* pszLayer;
  } kShapes[] = {
      {PostProcessor::kShape_Combine, "PostProcessA:CombineLayers"},
      {PostProcessor::kShape_BloomLum, "BloomLumPass:BloomLumLayer"},
      {PostProcessor::kShape_BloomCombine, "BloomCompositePass:BloomCompositeLayer"},
      {PostProcessor::kShape_BloomBlurV, "BloomBlurV:BloomBlurVLayer"},
      {PostProcessor::kShape_BloomBlurH, "BloomBlurH:BloomBlurHLayer"},
      {PostProcessor::kShape_Effects, "EffectsPass:EffectsLayer"},
      {PostProcessor::kShape_BlurV, "Pass_PP_BlurV:Layer_BlurV"},
      {PostProcessor::kShape_BlurH, "Pass_PP_BlurH:Layer_BlurH"},
  };
  for (const auto& shape : kShapes) {
    const FullScreenShapeSet& set = m_pPost->GetShape(shape.eShape);
    ASSERT_TRUE(set.IsBuilt()) << shape.pszLayer;
    EXPECT_TRUE(LayerHoldsShape(Layer(shape.pszLayer), set.m_pShape.Get())) << shape.pszLayer;
    // Each shape stands once in its container: bloom and the effects draw
    // once.
    EXPECT_EQ(CountInRoot(set), 1u) << shape.pszLayer;
  }
  // The eleven layers share the game camera; the GUI layer has a centred
  // orthographic camera of the post-processing pass's size.
  for (const char* pszLayer : kCameraLayers)
    EXPECT_EQ(m_pRm->FindLayerCamera(pszLayer), static_cast<IXUnknown*>(m_pCamera.Get())) << pszLayer;
  EXPECT_EQ(m_pPost->GetGameCamera(), static_cast<IXCamera*>(m_pCamera.Get()));
  XCamera* pGui = m_pPost->GetGuiCamera();
  ASSERT_NE(pGui, nullptr);
  EXPECT_EQ(m_pRm->FindLayerCamera("PostProcessA:PPL_GUI_NEW"), static_cast<IXUnknown*>(pGui));
  const XCameraFrustum& frustum = pGui->GetFrustum();
  EXPECT_FLOAT_EQ(frustum.fLeft, -kSize * 0.5f);
  EXPECT_FLOAT_EQ(frustum.fRight, kSize * 0.5f);
  EXPECT_FLOAT_EQ(frustum.fBottom, -kSize * 0.5f);
  EXPECT_FLOAT_EQ(frustum.fTop, kSize * 0.5f);
  EXPECT_FLOAT_EQ(frustum.fNear, -1.0f);
  EXPECT_FLOAT_EQ(frustum.fFar, 1.0f);

  // The screen blurs' sizes and the display's size.
  const XDisplaySettings* pSettings = m_pRm->GetCurrentSettings();
  for (bool bVertical : {true, false}) {
    ASSERT_NE(m_pPost->GetBlurSizeUniform(bVertical), nullptr);
    EXPECT_FLOAT_EQ(m_pPost->GetBlurSizeUniform(bVertical)->m_Value, 1.2f);
    const XVector4f& res = m_pPost->GetScreenResUniform(bVertical)->m_Value;
    EXPECT_FLOAT_EQ(res.x, static_cast<float>(pSettings->iWidth));
    EXPECT_FLOAT_EQ(res.y, static_cast<float>(pSettings->iHeight));
    EXPECT_FLOAT_EQ(res.z, 0.0f);
  }
  // Bloom off: the effects shape reads the picture; on: the composite.
  ASSERT_NE(m_pPost->GetEffectsTexture(), nullptr);
  EXPECT_EQ(m_pPost->GetEffectsTexture()->m_RenderCanvasBufferName, XString("DRS_MainColour"));
  m_pPost->EnableBloom(true);
  EXPECT_EQ(m_pPost->GetEffectsTexture()->m_RenderCanvasBufferName, XString("DRS_Background"));
  EXPECT_TRUE(m_pScript->FindPass("BloomLumPass")->IsEnabled());
  m_pPost->EnableBloom(false);
  EXPECT_EQ(m_pPost->GetEffectsTexture()->m_RenderCanvasBufferName, XString("DRS_MainColour"));
  EXPECT_FALSE(m_pScript->FindPass("BloomCompositePass")->IsEnabled());
  // A forced blur switch applies the passes again whatever they were set to.
  m_pScript->FindPass("Pass_PP_BlurV")->SetEnabled(true);
  m_pPost->EnableBlur(false, true);
  EXPECT_FALSE(m_pScript->FindPass("Pass_PP_BlurV")->IsEnabled());
  // The missing "Vignette" bitmap is reported once; the rest was built.
  uint32_t uVignette = 0;
  for (const QebAssertRecord& r : m_pAsserts->Records())
    uVignette += r.strReport.find("Could not find Sepia texture Vignette resource") != std::string::npos;
  EXPECT_EQ(uVignette, 1u);
}

TEST_F(PostProcessorDrawTest, ARebuildMakesTheScreenShapesAgainForTheNewSizeAndKeepsTheBloomShapes) {
  Update();
  const XPsShape* pBloom = m_pPost->GetShape(PostProcessor::kShape_BloomLum).m_pShape.Get();
  const XPsShape* pCombine = m_pPost->GetShape(PostProcessor::kShape_Combine).m_pShape.Get();
  m_pPost->SetBlurSize(2.5f);
  m_pPost->RequestRebuild();
  XDisplaySettings settings = *m_pRm->GetCurrentSettings();
  settings.iWidth = 320;
  settings.iHeight = 200;
  m_pRm->ApplyDisplayMode(&settings);
  Update();
  EXPECT_EQ(m_pPost->GetShape(PostProcessor::kShape_BloomLum).m_pShape.Get(), pBloom);
  ASSERT_TRUE(m_pPost->GetShape(PostProcessor::kShape_Combine).IsBuilt());
  EXPECT_EQ(CountInRoot(m_pPost->GetShape(PostProcessor::kShape_Combine)), 1u);
  EXPECT_TRUE(LayerHoldsShape(Layer("PostProcessA:CombineLayers"),
                              m_pPost->GetShape(PostProcessor::kShape_Combine).m_pShape.Get()));
  EXPECT_FALSE(LayerHoldsShape(Layer("PostProcessA:CombineLayers"), pCombine) &&
               pCombine != m_pPost->GetShape(PostProcessor::kShape_Combine).m_pShape.Get())
      << "the old combination left its layer";
  const XDisplaySettings* pNow = m_pRm->GetCurrentSettings();
  for (bool bVertical : {true, false}) {
    EXPECT_FLOAT_EQ(m_pPost->GetBlurSizeUniform(bVertical)->m_Value, 2.5f);
    EXPECT_FLOAT_EQ(m_pPost->GetScreenResUniform(bVertical)->m_Value.x, static_cast<float>(pNow->iWidth));
    EXPECT_FLOAT_EQ(m_pPost->GetScreenResUniform(bVertical)->m_Value.y, static_cast<float>(pNow->iHeight));
  }
}

// A rebuild after a display reset runs on a script loaded again, whose
// bloom passes are as the script has them, not as the chain last set them:
// the set-up applies the bloom state to them again. Left as they were, the
// effects shape would read a composite no pass draws any more (its sampler
// finds no surface and reads whatever texture its unit last held).
TEST_F(PostProcessorDrawTest, ARebuildAppliesTheBloomStateToTheScriptsPassesAgain) {
  Update();
  const bool bOn = m_pPost->IsBloomEnabled();
  const char* const kBloomPasses[] = {"BloomLumPass", "BloomBlurV", "BloomBlurH", "BloomCompositePass"};
  for (const char* pszPass : kBloomPasses) {
    ASSERT_NE(m_pScript->FindPass(pszPass), nullptr) << pszPass;
    EXPECT_EQ(m_pScript->FindPass(pszPass)->IsEnabled(), bOn) << pszPass;
    m_pScript->FindPass(pszPass)->SetEnabled(!bOn);
  }
  m_pPost->RequestRebuild();
  Update();
  EXPECT_EQ(m_pPost->IsBloomEnabled(), bOn);
  for (const char* pszPass : kBloomPasses) EXPECT_EQ(m_pScript->FindPass(pszPass)->IsEnabled(), bOn) << pszPass;
  ASSERT_NE(m_pPost->GetEffectsTexture(), nullptr);
  EXPECT_EQ(m_pPost->GetEffectsTexture()->m_RenderCanvasBufferName,
            XString(bOn ? "DRS_Background" : "DRS_MainColour"));
}

// Each component of "fEffectMode" at 1 over a flat frame gives its pixel,
// within 2 per channel.
TEST_F(PostProcessorDrawTest, EachScreenEffectAtFullStrengthGivesItsPixel) {
  const float afTint[4] = {0.1f, 0.9f, 0.3f, 1.0f};
  const float g = 0.2f * 0.299f + 0.4f * 0.587f + 0.6f * 0.114f;
  const struct {
    const char* pszName;
    float afColour[3];
    void (*pfnStart)(PostProcessor*, const float*);
    std::vector<float> want;
  } kCases[] = {
      {"nothing", {0.2f, 0.4f, 0.6f}, [](PostProcessor*, const float*) {}, {0.2f, 0.4f, 0.6f}},
      {"sepia", {0.5f, 0.5f, 0.5f}, [](PostProcessor* p, const float*) { p->HoldSepia(1.0f, 1.0f, nullptr); },
       {0.5f, 0.35f, 0.2f}},
      {"invert", {0.2f, 0.4f, 0.6f}, [](PostProcessor* p, const float*) { p->HoldInvert(1.0f, 1.0f); },
       {0.8f, 0.6f, 0.4f}},
      {"tint", {0.2f, 0.4f, 0.6f}, [](PostProcessor* p, const float* pTint) { p->HoldTint(pTint, 1.0f, 1.0f); },
       {0.1f, 0.9f, 0.3f}},
      {"vivid", {0.2f, 0.4f, 0.6f}, [](PostProcessor* p, const float*) { p->HoldVivid(1.0f, 1.0f); },
       {g + 2.0f * (0.2f - g), g + 2.0f * (0.4f - g), g + 2.0f * (0.6f - g)}},
      // Without the "Vignette" picture the vignette darkens nothing.
      {"vignette", {0.2f, 0.4f, 0.6f}, [](PostProcessor* p, const float*) { p->SetVignette(1.0f); },
       {0.2f, 0.4f, 0.6f}},
  };
  for (const auto& c : kCases) {
    m_pPost->Reset();
    m_pPost->Enable();
    SetFlatColour(c.afColour[0], c.afColour[1], c.afColour[2]);
    Update();
    c.pfnStart(m_pPost, afTint);
    Update();
    Update();
    const std::vector<uint8_t> frame = DrawFrame();
    ExpectNear(Pixel(frame, kSize / 2, kSize / 2), c.want, c.pszName);
    ExpectNear(Pixel(frame, 3, kSize - 4), c.want, c.pszName);
  }
}

// The combination, the effects shape and the bloom's composite read the
// picture pixel for pixel: a picture whose every pixel differs from its
// neighbours (red by column, green by row, blue a one-pixel checker) comes
// through with no effect on and no bloom added, bloom off and on, each
// pixel its own colour (a read half a pixel or a pixel off would mix or
// shift the checker).
TEST_F(PostProcessorDrawTest, APictureOfDistinctPixelsComesThroughThePostProcessingPixelForPixel) {
  XPrimitiveSystem& prims = m_pRm->GetPrimitiveSystem();
  SceneLayer* pLayer = Layer("FWDP_Transparent:WS_RenderGeometry_GameMID");
  ASSERT_NE(pLayer, nullptr);
  ASSERT_TRUE(prims.CreateLayerStorage(pLayer->GetIndex(), -1));
  const auto want = [](int x, int y) {
    return std::vector<int>{x * 4, y * 4, ((x + y) & 1) != 0 ? 255 : 0};
  };
  // The layer is emptied as it is drawn: the picture is given again before
  // each frame.
  const auto drawPicture = [&] {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const std::vector<int> c = want(x, y);
        const float afColour[4] = {static_cast<float>(c[0]) / 255.0f, static_cast<float>(c[1]) / 255.0f,
                                   static_cast<float>(c[2]) / 255.0f, 1.0f};
        // One unit a pixel, the picture's middle at the origin; the rect's
        // corner is its top left.
        if (prims.AddRectWithDepth(pLayer->GetIndex(), static_cast<float>(x - kSize / 2),
                                   static_cast<float>(y + 1 - kSize / 2), 0.0f, 1.0f, 1.0f, 0.0f, afColour,
                                   0) == nullptr) {
          ADD_FAILURE() << "the pixel (" << x << ", " << y << ") could not be given";
          return std::vector<uint8_t>{};
        }
      }
    }
    return DrawFrame();
  };
  Update();
  for (const bool bBloom : {false, true}) {
    m_pPost->EnableBloom(bBloom);
    // Nothing lies above the threshold: the bloom adds nothing.
    m_pPost->SetBloomParameters(3.0f, 1.0f, 1.0f);
    Update();
    drawPicture();  // the first frame after a switch settles the textures
    const std::vector<uint8_t> frame = drawPicture();
    ASSERT_FALSE(frame.empty());
    int iWrong = 0;
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const std::vector<int> got = Pixel(frame, x, y), expected = want(x, y);
        bool bNear = true;
        for (size_t i = 0; i < 3; ++i) bNear = bNear && std::abs(got[i] - expected[i]) <= 1;
        if (!bNear && ++iWrong <= 4)
          ADD_FAILURE() << (bBloom ? "bloom on" : "bloom off") << ": pixel (" << x << ", " << y << ") is ("
                        << got[0] << ", " << got[1] << ", " << got[2] << "), not (" << expected[0] << ", "
                        << expected[1] << ", " << expected[2] << ")";
      }
    }
    EXPECT_EQ(iWrong, 0) << (bBloom ? "bloom on" : "bloom off");
  }
}

// Bloom with a threshold of 0.95 leaves mid grey as it is and spreads a
// white square's light around it.
TEST_F(PostProcessorDrawTest, BloomSpreadsOnlyTheLightAboveItsThreshold) {
  const std::vector<uint8_t> grey = DrawGreyUnderBloom();
  ExpectNear(Pixel(grey, kSize / 2, kSize / 2), {0.5f, 0.5f, 0.5f}, "grey under bloom");
  ExpectNear(Pixel(grey, 5, 5), {0.5f, 0.5f, 0.5f}, "grey under bloom");

  // A white square in the world's middle layer, one unit a pixel.
  XPrimitiveSystem& prims = m_pRm->GetPrimitiveSystem();
  SceneLayer* pLayer = Layer("FWDP_Transparent:WS_RenderGeometry_GameMID");
  ASSERT_NE(pLayer, nullptr);
  ASSERT_TRUE(prims.CreateLayerStorage(pLayer->GetIndex(), -1));
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  ASSERT_NE(prims.AddRectWithDepth(pLayer->GetIndex(), -6.0f, 6.0f, 0.0f, 12.0f, 12.0f, 0.0f, afWhite, 0), nullptr);
  const std::vector<uint8_t> lit = DrawFrame();
  ExpectNear(Pixel(lit, kSize / 2, kSize / 2), {1.0f, 1.0f, 1.0f}, "the square");
  // Just outside the square the grey is brighter; far away it is not.
  const std::vector<int> near = Pixel(lit, kSize / 2 + 8, kSize / 2);
  EXPECT_GT(near[0], Pixel(grey, kSize / 2 + 8, kSize / 2)[0] + 4) << "the light spreads past the square";
  ExpectNear(Pixel(lit, 2, 2), {0.5f, 0.5f, 0.5f}, "far from the square");
}

// The bloom's targets are smaller than the screen: a small bright part
// blooms wherever it lies against their pixels, around itself. A two-pixel
// white square at each of the four columns and rows a bloom pixel spans:
// the grey beside it brightens on every side, the glow's middle (across and
// down, weighted by the light added) lies within a pixel and a half of the
// square's, and the light the glow adds to the frame is the same at every
// one of the four places, within 15 % (never stepped over, nor counted
// twice).
TEST_F(PostProcessorDrawTest, ASmallBrightSquareBloomsAroundItselfWhereverItLies) {
  const std::vector<uint8_t> grey = DrawGreyUnderBloom();
  XPrimitiveSystem& prims = m_pRm->GetPrimitiveSystem();
  SceneLayer* pLayer = Layer("FWDP_Transparent:WS_RenderGeometry_GameMID");
  ASSERT_NE(pLayer, nullptr);
  ASSERT_TRUE(prims.CreateLayerStorage(pLayer->GetIndex(), -1));
  const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  std::vector<int> glows;
  for (int iShift = 0; iShift < 4; ++iShift) {
    const std::string strCase = "square moved by " + std::to_string(iShift);
    // The square's first column and row of the frame read back (rows from
    // the bottom); the world's units are the frame's pixels about its middle,
    // the square given by its top left corner.
    const int x0 = kSize / 2 - 4 + iShift, y0 = kSize / 2 - 4 + iShift;
    ASSERT_NE(
        prims.AddRectWithDepth(pLayer->GetIndex(), static_cast<float>(x0 - kSize / 2),
                               static_cast<float>(y0 + 2 - kSize / 2), 0.0f, 2.0f, 2.0f, 0.0f, afWhite, 0),
        nullptr);
    const std::vector<uint8_t> lit = DrawFrame();
    ExpectNear(Pixel(lit, x0, y0), {1.0f, 1.0f, 1.0f}, strCase.c_str());
    const auto glow = [&](int x, int y) { return Pixel(lit, x, y)[0] - Pixel(grey, x, y)[0]; };
    EXPECT_GT(std::min({glow(x0 - 1, y0), glow(x0 + 2, y0), glow(x0, y0 - 1), glow(x0, y0 + 2)}), 0)
        << strCase << ": the grey beside it brightens";
    // Along the square's row and down its column, the square's own two
    // pixels left out (alike on both sides of its middle).
    int iAcross = 0, iDown = 0;
    double dAcross = 0.0, dDown = 0.0;
    for (int d = -8; d <= 9; ++d) {
      if (d == 0 || d == 1) continue;
      iAcross += glow(x0 + d, y0);
      iDown += glow(x0, y0 + d);
      dAcross += d * static_cast<double>(glow(x0 + d, y0));
      dDown += d * static_cast<double>(glow(x0, y0 + d));
    }
    ASSERT_GT(std::min(iAcross, iDown), 0) << strCase;
    // The square's middle lies half a pixel past its first pixel's.
    EXPECT_NEAR(dAcross / iAcross, 0.5, 1.5) << strCase << ": the glow's middle across";
    EXPECT_NEAR(dDown / iDown, 0.5, 1.5) << strCase << ": the glow's middle down";
    // The light added over the whole frame, the square's own pixels left out.
    int iFrame = 0;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (x < x0 || x > x0 + 1 || y < y0 || y > y0 + 1) iFrame += glow(x, y);
    glows.push_back(iFrame);
  }
  const auto [itLeast, itMost] = std::minmax_element(glows.begin(), glows.end());
  EXPECT_GT(*itLeast * 100, *itMost * 85) << "the glow's strength depends on where the square lies";
}

float g_FadeDrawNow = 0.0f;

// The fade shape on the fade layer, over the drawn picture: transparent
// black to opaque black over half a second is half the picture's
// brightness at a quarter second, and the whole picture black at the end.
TEST_F(PostProcessorDrawTest, TheFadeShapeDarkensTheWholePictureByItsAlpha) {
  g_FadeDrawNow = 20.0f;
  FadeMan::SetClock([] { return g_FadeDrawNow; });
  auto pFade = std::make_unique<FadeMan>();
  SetFlatColour(200.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f);
  Update();
  SceneLayer* pLayer = Layer("PostProcessA:PPL_Fade");
  ASSERT_NE(pLayer, nullptr);
  ASSERT_NE(pLayer->GetGroup(), nullptr);
  ASSERT_EQ(m_pRm->SetLayerCamera("PostProcessA:PPL_Fade", static_cast<IXUnknown*>(m_pCamera.Get())), 0);
  QebPtr<XGroup> pGroup;
  pGroup.Attach(XSNewContainer<XGroup>());
  ASSERT_EQ(pFade->BuildFadeShape(pGroup.Get()), S_OK);
  XMFImpl::AppendInterface(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pGroup.Get()));
  const std::vector<uint8_t> before = DrawFrame();
  ExpectNear(Pixel(before, kSize / 2, kSize / 2), {200.0f / 255.0f, 100.0f / 255.0f, 50.0f / 255.0f},
             "no fade yet");

  const float afClear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  const float afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  pFade->StartFade(afClear, afBlack, 0.5f, "PostProcessA:PPL_Fade");
  pFade->GraphicalUpdate(0.0f);
  g_FadeDrawNow = 20.25f;
  pFade->GraphicalUpdate(0.0f);
  const std::vector<uint8_t> half = DrawFrame();
  for (const auto& [x, y] : {std::pair{kSize / 2, kSize / 2}, std::pair{1, 1}, std::pair{kSize - 2, kSize - 2}})
    ExpectNear(Pixel(half, x, y), {100.0f / 255.0f, 50.0f / 255.0f, 25.0f / 255.0f}, "half way");
  g_FadeDrawNow = 20.5f;
  pFade->GraphicalUpdate(0.0f);
  EXPECT_TRUE(pFade->IsIdle());
  ExpectNear(Pixel(DrawFrame(), kSize / 2, kSize / 2), {0.0f, 0.0f, 0.0f}, "the end");
  XMFImpl::RemoveInterfaces(pLayer->GetGroup(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                            XSListCount(pLayer->GetGroup()->m_Children) - 1, 1);
  pFade.reset();
  FadeMan::SetClock(nullptr);
}

}  // namespace

namespace {

// A screen program that does not compile leaves its shape undrawn: over a
// flat grey frame the held sepia changes nothing (never a draw with no
// fragment program), and the program is given up once, not again every
// frame.
TEST_F(PostProcessorDrawTest, AnEffectsProgramThatDoesNotCompileLeavesThePictureAsItIs) {
  SetFlatColour(0.5f, 0.5f, 0.5f);
  Update();
  const FullScreenShapeSet& effects = m_pPost->GetShape(PostProcessor::kShape_Effects);
  ASSERT_TRUE(effects.IsBuilt());
  ASSERT_NE(effects.m_pFragmentProgram.Get(), nullptr);
  auto* pBroken = XSNewContainer<XPsFragProg>();
  auto* pSource = XSNewContainer<XPSShaderSource>();
  pSource->m_Language = kPsProgLanguage_GLSL;
  pSource->m_Program = "#version 330 core\nvoid main() { this does not compile }\n";
  pBroken->SetShaderSource(kPsProgLanguage_GLSL, pSource);
  pSource->Release();
  pBroken->ClearChanged();
  XPsProgReference* pReference = effects.m_pFragmentProgram.Get();
  if (pReference->m_Prog != nullptr) pReference->m_Prog->Release();
  pReference->m_Prog = pBroken;  // the reference takes the reference
  m_pPost->HoldSepia(1.0f, 1.0f, nullptr);
  Update();
  Update();
  XOglDrawAction* pDraw = m_pRm->GetDrawAction();
  ASSERT_NE(pDraw, nullptr);
  const uint32_t uFailedBefore = pDraw->m_uFailedLinks;
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> frame = DrawFrame();
    ExpectNear(Pixel(frame, kSize / 2, kSize / 2), {0.5f, 0.5f, 0.5f}, "a broken effects program");
    Update();
  }
  EXPECT_EQ(pDraw->m_uFailedLinks - uFailedBefore, 1u);
}

}  // namespace

namespace {

// The "Vignette" bitmap in the graphical resource manager (the manager
// holds no shape resources: the processor's shapes stand in its own
// groups): a picture of one grey, half white.
class PostProcessorVignetteDrawTest : public PostProcessorDrawTest {
 protected:
  void SetUp() override {
    PostProcessorDrawTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    xrmbundletest::StartClasses();
    m_pKeepGrm = XGraphicalResourceManager::c_class.CreateInstance();
    m_pGrm = XGraphicalResourceManager::c_pTheInstance;
    ASSERT_NE(m_pGrm, nullptr);
    m_pGrm->Initialise(&m_CullSort, nullptr);
    m_pGrm->SetSceneScript(m_pScript);
    m_pBitmap = rendertest::MakeFlatBitmap("Vignette", 4, 4, 0x80);
    ASSERT_TRUE(m_pBitmap);
    ASSERT_EQ(m_pGrm->RegisterDescriptor(m_pBitmap.Get()), 0);
  }
  void TearDown() override {
    if (m_pGrm != nullptr) {
      PostProcessor::DestroyInstance();  // its shapes hold the picture
      m_pGrm->FlushPendingFrees();
      m_pGrm->Shutdown();
      m_pGrm->SetSceneScript(nullptr);
    }
    m_pBitmap = nullptr;
    m_pKeepGrm = nullptr;
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
    PostProcessorDrawTest::TearDown();
  }

  XCullSortAction m_CullSort;
  QebPtr<IXUnknown> m_pKeepGrm;
  XGraphicalResourceManager* m_pGrm = nullptr;
  QebPtr<XBitmapDescriptor> m_pBitmap;
};

// The vignette darkens by its picture: at 1 the picture's grey multiplies
// the frame, at a half it goes half way; the picture is found, not
// reported missing. So it does whichever way the picture reaches the
// screen: bloom off (the effects shape), bloom on with the composite drawn
// by the screen's combination (the vignette carried by the bloom's alpha),
// and bloom on with the composite's and the effects' passes drawn as the
// script has them (their rules taken off).
TEST_F(PostProcessorVignetteDrawTest, TheVignetteMultipliesTheFrameByItsPictureByItsAlpha) {
  const float fGrey = 128.0f / 255.0f;
  struct Case {
    const char* pszWay;
    bool bBloom;
    bool bRules;
  };
  const Case kCases[] = {
      {"bloom off", false, true}, {"bloom on", true, true}, {"bloom on, each pass drawn", true, false}};
  for (const Case& c : kCases) {
    m_pPost->EnableBloom(c.bBloom);
    m_pPost->SetBloomParameters(3.0f, 1.0f, 0.95f);
    m_pRm->SetPassCopyRule("EffectsPass", c.bRules ? PostProcessor::EffectsPassRule(m_pPost)
                                                   : XOpenGLRenderManager::PassCopyRule{});
    m_pRm->SetPassCopyRule("BloomCompositePass", c.bRules ? PostProcessor::CompositePassRule(m_pPost)
                                                          : XOpenGLRenderManager::PassCopyRule{});
    for (const float fAlpha : {0.0f, 0.5f, 1.0f}) {
      SetFlatColour(0.8f, 0.6f, 0.4f);
      Update();
      m_pPost->SetVignette(fAlpha);
      Update();
      const float fScale = 1.0f + (fGrey - 1.0f) * fAlpha;
      DrawFrame();  // the first frame after a switch makes the bloom's targets
      const std::vector<uint8_t> frame = DrawFrame();
      const std::string strWhat = std::string(c.pszWay) + ", vignette at " + std::to_string(fAlpha);
      for (const auto& [x, y] :
           {std::pair{kSize / 2, kSize / 2}, {2, kSize - 3}, {0, 0}, {kSize - 1, kSize - 1}})
        ExpectNear(Pixel(frame, x, y), {0.8f * fScale, 0.6f * fScale, 0.4f * fScale}, strWhat.c_str());
      const std::vector<std::string> passes = m_pRm->GetLastFramePasses();
      EXPECT_EQ(std::count(passes.begin(), passes.end(), "BloomLumPass"), c.bBloom ? 1 : 0) << strWhat;
    }
  }
  for (const QebAssertRecord& r : m_pAsserts->Records())
    EXPECT_EQ(r.strReport.find("Could not find Sepia texture Vignette resource"), std::string::npos) << r.strReport;
}

}  // namespace

namespace {

// With bloom off the effects shape samples the picture its own pass draws
// into: it reads a copy of the picture taken as its pass begins, one copy
// a frame, never the surface it writes, and a frame's copy never shows in
// the next (a new colour shows at once); with bloom on it reads the
// composite and no copy is taken. (The pass is drawn here as the script has
// it, its rule taken off; with its rule the combination draws the shape in
// its own place and no copy is taken either way, the picture the same.)
TEST_F(PostProcessorDrawTest, TheEffectsShapeReadsACopyOfThePictureItsPassDrawsInto) {
  XOglContext* pContext = m_pRm->GetContext();
  ASSERT_NE(pContext, nullptr);
  SetFlatColour(0.2f, 0.4f, 0.6f);
  Update();
  m_pPost->HoldInvert(1.0f, 1.0f);
  Update();
  Update();
  const XOpenGLRenderManager::PassCopyRule rule = PostProcessor::EffectsPassRule(m_pPost);
  for (const bool bRule : {false, true}) {
    m_pRm->SetPassCopyRule("EffectsPass", bRule ? rule : XOpenGLRenderManager::PassCopyRule{});
    for (const bool bBloom : {false, true}) {
      const std::string strWhat = std::string(bBloom ? "bloom on" : "bloom off") + (bRule ? ", the pass's rule" : "");
      m_pPost->EnableBloom(bBloom);
      DrawFrame();  // the first frame after a switch settles the textures
      const uint32_t uBefore = pContext->GetPassCopyCount();
      for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t> frame = DrawFrame();
        ExpectNear(Pixel(frame, kSize / 2, kSize / 2), {0.8f, 0.6f, 0.4f}, strWhat.c_str());
        ExpectNear(Pixel(frame, 1, 1), {0.8f, 0.6f, 0.4f}, strWhat.c_str());
      }
      EXPECT_EQ(pContext->GetPassCopyCount() - uBefore, bBloom || bRule ? 0u : 2u) << strWhat;
      // The next frame's picture, inverted at once.
      SetFlatColour(0.6f, 0.2f, 0.4f);
      ExpectNear(Pixel(DrawFrame(), kSize / 2, kSize / 2), {0.4f, 0.8f, 0.6f}, strWhat.c_str());
      SetFlatColour(0.2f, 0.4f, 0.6f);
    }
  }
}

// With bloom off, no effect on and no vignette the effects shape would
// draw its pass's picture back as it is: it is left out, and no copy of
// the picture is taken. An effect, the vignette or bloom brings it back at
// once; the picture is the same either way. The shape that draws is drawn
// by the combination in its pass's place: no copy is taken then either.
TEST_F(PostProcessorDrawTest, TheEffectsShapeIsLeftOutWhileItWouldLeaveThePictureAsItIs) {
  XOglContext* pContext = m_pRm->GetContext();
  ASSERT_NE(pContext, nullptr);
  SetFlatColour(0.2f, 0.4f, 0.6f);
  Update();
  m_pPost->EnableBloom(false);
  m_pPost->SetVignette(0.0f);
  Update();
  DrawFrame();
  const struct {
    const char* pszName;
    void (*pfnSet)(PostProcessor*);
    bool bDrawn;
    std::vector<float> want;
    PostProcessor::Shape eCombinationDraws;
  } kCases[] = {
      {"nothing on", [](PostProcessor*) {}, false, {0.2f, 0.4f, 0.6f}, PostProcessor::kShape_Combine},
      {"invert", [](PostProcessor* p) { p->HoldInvert(1.0f, 1.0f); }, true, {0.8f, 0.6f, 0.4f},
       PostProcessor::kShape_Effects},
      {"invert gone", [](PostProcessor* p) { p->HoldInvert(1.0f, 0.0f); }, false, {0.2f, 0.4f, 0.6f},
       PostProcessor::kShape_Combine},
      // Without the "Vignette" picture the vignette darkens nothing, but
      // the shape draws.
      {"vignette", [](PostProcessor* p) { p->SetVignette(0.5f); }, true, {0.2f, 0.4f, 0.6f},
       PostProcessor::kShape_Effects},
      {"vignette gone", [](PostProcessor* p) { p->SetVignette(0.0f); }, false, {0.2f, 0.4f, 0.6f},
       PostProcessor::kShape_Combine},
      // With bloom the shape reads the composite: it draws, with no copy,
      // and copies the composite, which the combination draws itself.
      {"bloom", [](PostProcessor* p) { p->EnableBloom(true); }, true, {0.2f, 0.4f, 0.6f},
       PostProcessor::kShape_BloomCombine},
  };
  for (const auto& c : kCases) {
    c.pfnSet(m_pPost);
    Update();
    Update();
    EXPECT_EQ(m_pPost->EffectsLeaveThePictureAsItIs(), !c.bDrawn) << c.pszName;
    DrawFrame();  // the first frame after a switch settles the textures
    const uint32_t uCopies = pContext->GetPassCopyCount();
    const std::vector<uint8_t> frame = DrawFrame();
    EXPECT_EQ(pContext->GetPassCopyCount() - uCopies, 0u) << c.pszName;
    const std::vector<std::string>& passes = m_pRm->GetLastFramePasses();
    EXPECT_EQ(std::find(passes.begin(), passes.end(), "EffectsPass") != passes.end(), !c.bDrawn) << c.pszName;
    EXPECT_EQ(m_pPost->GetShapeTheCombinationDraws(), static_cast<uint32_t>(c.eCombinationDraws)) << c.pszName;
    ExpectNear(Pixel(frame, kSize / 2, kSize / 2), c.want, c.pszName);
    ExpectNear(Pixel(frame, 1, 1), c.want, c.pszName);
  }
}


// The effects pass and, while every effect is at zero (the vignette aside),
// the bloom composite's pass are left out of the frame and the combination
// draws with the left-out shape's program and inputs: every frame is the
// same to the byte as the frame with both passes drawn (their rules taken
// off), whatever the effects, the vignette or the bloom. The composite's
// pass is left out only with the effects pass: anything else in the effects
// layer draws both again (the effects pass would read a stale composite).
// The picture changes from frame to frame, so a stale surface shows.
TEST_F(PostProcessorDrawTest, TheCombinationDrawsTheEffectsAndCompositePassesItsOwnPlaceToTheSameByte) {
  XPrimitiveSystem& prims = m_pRm->GetPrimitiveSystem();
  SceneLayer* pWorld = Layer("FWDP_Transparent:WS_RenderGeometry_GameMID");
  SceneLayer* pEffects = Layer("EffectsPass:EffectsLayer");
  ASSERT_NE(pWorld, nullptr);
  ASSERT_NE(pEffects, nullptr);
  ASSERT_TRUE(prims.CreateLayerStorage(pWorld->GetIndex(), -1));
  ASSERT_TRUE(prims.CreateLayerStorage(pEffects->GetIndex(), -1));
  const float afRed[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  bool bSomethingElse = false;
  int iVariant = 0;
  // A picture of distinct pixels, bright enough on its right for the bloom
  // to add light, a little different in each variant (the layers are
  // emptied as they are drawn: given again before each frame).
  const auto drawPicture = [&] {
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        const float afColour[4] = {static_cast<float>(x * 4) / 255.0f,
                                   static_cast<float>((y * 4 + iVariant * 16) % 256) / 255.0f,
                                   ((x + y + iVariant) & 1) != 0 ? 1.0f : 0.0f, 1.0f};
        EXPECT_NE(prims.AddRectWithDepth(pWorld->GetIndex(), static_cast<float>(x - kSize / 2),
                                         static_cast<float>(y + 1 - kSize / 2), 0.0f, 1.0f, 1.0f, 0.0f, afColour, 0),
                  nullptr);
      }
    }
    if (bSomethingElse) {
      EXPECT_NE(prims.AddRectWithDepth(pEffects->GetIndex(), -2.0f, 2.0f, 0.0f, 4.0f, 4.0f, 0.0f, afRed, 0), nullptr);
    }
    return DrawFrame();
  };
  const auto drew = [&](const char* pszPass) {
    const std::vector<std::string>& passes = m_pRm->GetLastFramePasses();
    return std::find(passes.begin(), passes.end(), pszPass) != passes.end();
  };
  const XOpenGLRenderManager::PassCopyRule effectsRule = PostProcessor::EffectsPassRule(m_pPost);
  const XOpenGLRenderManager::PassCopyRule compositeRule = PostProcessor::CompositePassRule(m_pPost);
  // The frame of the next variant after one of the last, both passes
  // drawn as the script has them (the rules taken off, then given again).
  const auto drawnByThePasses = [&] {
    m_pRm->SetPassCopyRule("BloomCompositePass", XOpenGLRenderManager::PassCopyRule{});
    m_pRm->SetPassCopyRule("EffectsPass", XOpenGLRenderManager::PassCopyRule{});
    --iVariant;
    drawPicture();
    ++iVariant;
    const std::vector<uint8_t> frame = drawPicture();
    EXPECT_TRUE(drew("EffectsPass"));
    m_pRm->SetPassCopyRule("BloomCompositePass", compositeRule);
    m_pRm->SetPassCopyRule("EffectsPass", effectsRule);
    return frame;
  };
  Update();
  m_pPost->EnableBloom(true);
  m_pPost->SetBloomParameters(3.0f, 1.0f, 0.5f);
  m_pPost->SetVignette(0.0f);
  Update();
  drawPicture();
  iVariant = 1;
  const uint32_t uLeftOut = m_pRm->GetPassesLeftOut();
  const std::vector<uint8_t> bloomed = drawPicture();
  EXPECT_FALSE(drew("EffectsPass"));
  EXPECT_FALSE(drew("BloomCompositePass"));
  EXPECT_EQ(m_pRm->GetPassesLeftOut() - uLeftOut, 2u);
  EXPECT_EQ(m_pPost->GetShapeTheCombinationDraws(), static_cast<uint32_t>(PostProcessor::kShape_BloomCombine));
  EXPECT_EQ(drawnByThePasses(), bloomed) << "leaving the passes out changed the picture";
  // A pixel the bloom brightened (its red above the red given).
  int iBloomedX = -1, iBloomedY = -1;
  for (int y = 0; y < kSize && iBloomedX < 0; ++y)
    for (int x = 0; x < kSize && iBloomedX < 0; ++x)
      if (Pixel(bloomed, x, y)[0] > x * 4 + 8) iBloomedX = x, iBloomedY = y;
  ASSERT_GE(iBloomedX, 0) << "the bloom added no light: the test shows nothing";

  constexpr uint32_t kOwn = PostProcessor::kShape_Combine, kEffects = PostProcessor::kShape_Effects,
                     kComposite = PostProcessor::kShape_BloomCombine;
  static const float s_pWarm[4] = {1.0f, 0.8f, 0.5f, 1.0f};
  const struct {
    const char* pszName;
    void (*pfnSet)(PostProcessor*, bool*);
    bool bEffectsDrawn, bCompositeDrawn;
    uint32_t uCombinationDraws;
  } kCases[] = {
      // An effect on: the composite draws in its own pass and the
      // combination maps it with the effects shape's program (the
      // composite's has no colour map); all at zero again, the combination
      // draws the composite itself.
      {"invert", [](PostProcessor* p, bool*) { p->HoldInvert(1.0f, 1.0f); }, false, true, kEffects},
      {"invert gone", [](PostProcessor* p, bool*) { p->HoldInvert(1.0f, 0.0f); }, false, false, kComposite},
      {"sepia and vivid half way", [](PostProcessor* p, bool*) {
         p->HoldSepia(1.0f, 0.5f, s_pWarm);
         p->HoldVivid(1.0f, 0.5f);
       }, false, true, kEffects},
      {"sepia and vivid gone", [](PostProcessor* p, bool*) {
         p->HoldSepia(1.0f, 0.0f, s_pWarm);
         p->HoldVivid(1.0f, 0.0f);
       }, false, false, kComposite},
      {"vignette", [](PostProcessor* p, bool*) { p->SetVignette(0.5f); }, false, false, kComposite},
      {"vignette gone", [](PostProcessor* p, bool*) { p->SetVignette(0.0f); }, false, false, kComposite},
      {"something else in the effects layer", [](PostProcessor*, bool* pElse) { *pElse = true; }, true, true, kOwn},
      {"the layer the shape's alone", [](PostProcessor*, bool* pElse) { *pElse = false; }, false, false, kComposite},
      // Bloom off: the composite's pass is off; the effects shape, hidden
      // while it would change nothing, leaves its pass empty (drawn, a
      // copy of nothing is no copy); shown, it reads the world's picture.
      {"bloom off", [](PostProcessor* p, bool*) { p->EnableBloom(false); }, true, false, kOwn},
      {"bloom off, inverted", [](PostProcessor* p, bool*) { p->HoldInvert(1.0f, 1.0f); }, false, false, kEffects},
      {"bloom on again, inverted", [](PostProcessor* p, bool*) { p->EnableBloom(true); }, false, true,
       kEffects},
      // The composite drawn in its own pass while an effect is on: the
      // effects pass maps it, once (the composite's program leaves it as it
      // is there).
      {"inverted, something else in the effects layer", [](PostProcessor*, bool* pElse) { *pElse = true; }, true,
       true, kOwn},
      {"inverted, the layer the shape's alone again", [](PostProcessor*, bool* pElse) { *pElse = false; }, false,
       true, kEffects},
      {"bloom on, nothing else", [](PostProcessor* p, bool*) { p->HoldInvert(1.0f, 0.0f); }, false, false,
       kComposite},
  };
  for (const auto& c : kCases) {
    c.pfnSet(m_pPost, &bSomethingElse);
    Update();
    Update();
    ++iVariant;
    const std::vector<uint8_t> frame = drawPicture();
    EXPECT_EQ(drew("EffectsPass"), c.bEffectsDrawn) << c.pszName;
    EXPECT_EQ(drew("BloomCompositePass"), c.bCompositeDrawn) << c.pszName;
    EXPECT_EQ(m_pPost->GetShapeTheCombinationDraws(), c.uCombinationDraws) << c.pszName;
    EXPECT_EQ(drawnByThePasses(), frame) << c.pszName << ": not the picture the passes draw";
    if (std::string(c.pszName) == "invert" || std::string(c.pszName).rfind("inverted, ", 0) == 0) {
      // (The comparison above shows nothing if the effect did not show.)
      EXPECT_GT(Pixel(frame, 1, 1)[0], 200) << "invert shows (the red given is 4)";
    }
  }

  // After a frame that left the passes out, a frame that does not reach the
  // effects pass (turned off) or runs without its rule draws the composite
  // and has the combination show the world's own picture at once: no glow,
  // which only the composite holds.
  ScenePass* pPass = m_pScript->FindPass("EffectsPass");
  ASSERT_NE(pPass, nullptr);
  ++iVariant;
  drawPicture();
  ASSERT_FALSE(drew("EffectsPass"));
  ASSERT_FALSE(drew("BloomCompositePass"));
  pPass->SetEnabled(false);
  EXPECT_NEAR(Pixel(drawPicture(), iBloomedX, iBloomedY)[0], iBloomedX * 4, 1) << "the pass turned off";
  EXPECT_TRUE(drew("BloomCompositePass")) << "the pass turned off";
  EXPECT_EQ(m_pPost->GetShapeTheCombinationDraws(), kOwn) << "the pass turned off";
  pPass->SetEnabled(true);
  const std::vector<uint8_t> again = drawPicture();
  EXPECT_FALSE(drew("BloomCompositePass")) << "the pass turned on again";
  EXPECT_EQ(drawnByThePasses(), again) << "the pass turned on again";
  m_pRm->SetPassCopyRule("EffectsPass", XOpenGLRenderManager::PassCopyRule{});
  const std::vector<uint8_t> ruleOff = drawPicture();
  EXPECT_TRUE(drew("EffectsPass")) << "the rule taken off";
  EXPECT_TRUE(drew("BloomCompositePass")) << "the rule taken off";
  EXPECT_EQ(m_pPost->GetShapeTheCombinationDraws(), kOwn) << "the rule taken off";
  EXPECT_GT(Pixel(ruleOff, iBloomedX, iBloomedY)[0], iBloomedX * 4 + 8) << "the rule taken off: the glow stays";
  m_pRm->SetPassCopyRule("EffectsPass", effectsRule);
}
}  // namespace

namespace {

// The world's picture starts as a copy of the background's target, made by
// the world's water manager each frame. While the screen blur draws, its
// passes leave the blurred background in a target of half the picture's
// size and the copy is of that one, scaled up: a background split into two
// colours shows its edge spread evenly over both sides (not shifted, not
// left sharp), each colour untouched away from the edge, and the picture
// covered to its corners. Without the blur, or once the shapes are released,
// the copy is sharp again.
TEST_F(PostProcessorDrawTest, WhileTheScreenBlurDrawsThePictureStartsFromItsHalfSizeTargetScaledUp) {
  WS_System::DestroyInstance();
  WS_WaterGeomManager& water = WS_System::GetInstance()->GetWaterGeomManager();
  struct WorldGone {
    ~WorldGone() { WS_System::DestroyInstance(); }
  } worldGone;
  const float afLeft[4] = {0.1f, 0.2f, 0.9f, 1.0f};
  m_pScript->FindPass("BackgroundClear")->SetClearColour(afLeft);
  SetFlatColour(0.9f, 0.1f, 0.1f);  // shows only where the copy does not draw
  const char* const pszBackground = "BackgroundPass:WS_Background";
  SceneLayer* pBackground = Layer(pszBackground);
  ASSERT_NE(pBackground, nullptr);
  ASSERT_EQ(m_pRm->SetLayerCamera(pszBackground, static_cast<IXUnknown*>(m_pCamera.Get())), 0);
  XPrimitiveSystem& prims = m_pRm->GetPrimitiveSystem();
  ASSERT_TRUE(prims.CreateLayerStorage(pBackground->GetIndex(), -1));
  const std::vector<float> left = {afLeft[0], afLeft[1], afLeft[2]}, right = {0.9f, 0.8f, 0.2f};
  // The background's right half, given again before each frame with the
  // screen's copy (the layers are emptied as they are drawn).
  const auto drawFrame = [&] {
    const float afRight[4] = {right[0], right[1], right[2], 1.0f};
    EXPECT_NE(prims.AddRectWithDepth(pBackground->GetIndex(), 0.0f, kSize * 0.5f, 0.0f, kSize * 0.5f,
                                     static_cast<float>(kSize), 0.0f, afRight, 0),
              nullptr);
    water.CopyBackgroundToScreen();
    return DrawFrame();
  };
  Update();
  constexpr int kEdge = kSize / 2;  // the first column of the right half
  for (const bool bBlur : {false, true, false}) {
    const std::string strCase = bBlur ? "blur on" : "blur off";
    // Switched with the passes, before any update.
    m_pPost->EnableBlur(bBlur, false);
    EXPECT_EQ(water.IsScreenCopyBlurred(), bBlur) << strCase;
    drawFrame();  // the first frame after a switch makes the blur's target
    const std::vector<uint8_t> frame = drawFrame();
    const std::vector<std::string> passes = m_pRm->GetLastFramePasses();
    EXPECT_EQ(std::count(passes.begin(), passes.end(), "Pass_PP_BlurH"), bBlur ? 1 : 0) << strCase;
    for (const int y : {0, kSize / 2, kSize - 1}) {
      const std::string strRow = strCase + ", row " + std::to_string(y);
      for (const int x : {0, 4}) ExpectNear(Pixel(frame, x, y), left, strRow.c_str());
      for (const int x : {kSize - 5, kSize - 1}) ExpectNear(Pixel(frame, x, y), right, strRow.c_str());
      const std::vector<int> before = Pixel(frame, kEdge - 1, y), after = Pixel(frame, kEdge, y);
      for (size_t c = 0; c < 3; ++c) {
        const float fLeft = left[c] * 255.0f, fRight = right[c] * 255.0f;
        if (!bBlur) {
          EXPECT_NEAR(before[c], fLeft, 2.0f) << strRow << ", channel " << c << ": the edge stays sharp";
          EXPECT_NEAR(after[c], fRight, 2.0f) << strRow << ", channel " << c << ": the edge stays sharp";
          continue;
        }
        // Spread: both columns by the edge part way to the other colour, as
        // far from their own; evenly: no shift to either side.
        EXPECT_GT(std::fabs(before[c] - fLeft), std::fabs(fRight - fLeft) * 0.15f)
            << strRow << ", channel " << c;
        EXPECT_GT(std::fabs(after[c] - fRight), std::fabs(fRight - fLeft) * 0.15f)
            << strRow << ", channel " << c;
        EXPECT_NEAR(before[c] + after[c], fLeft + fRight, 3.0f) << strRow << ", channel " << c << ": shifted";
      }
    }
    Update();
    EXPECT_EQ(water.IsScreenCopyBlurred(), bBlur) << strCase << ", after an update";
  }
  // Shapes released (the processor reset): the copy is sharp, whatever the
  // passes say.
  m_pPost->EnableBlur(true, false);
  EXPECT_TRUE(water.IsScreenCopyBlurred());
  m_pPost->Reset();
  EXPECT_FALSE(water.IsScreenCopyBlurred());
}

}  // namespace

// The anti-aliasing on a real driver (Mesa's llvmpipe through EGL's
// surfaceless platform): its two instances made on the program's scene
// script by a started resource manager, the modes switching the passes and
// the screen pass's canvas, a program that does not build, and the FXAA
// filter drawn over a picture with a hard, shallow edge.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "game/render/AntiAliasing.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "tests/game/render/DriverSceneRig.h"

namespace aadrawtest {

constexpr int32_t kSize = 64;

class AntiAliasingDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string strWhy;
    if (!m_Rig.Start(kSize, kSize, strWhy)) {
      if (m_Rig.HadNoOpenGL()) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
      FAIL() << strWhy;
    }
    m_pRm = m_Rig.GetRenderManager();
    m_pScript = m_Rig.GetScript();
    m_pScope = m_Rig.GetResources();
    m_pGuiCamera = m_Rig.GetGuiCamera();
    m_pAA = m_Rig.GetAA();
    m_pAsserts = std::make_unique<QebAssertCapture>();
  }
  void TearDown() override {
    m_pAsserts.reset();
    m_Rig.Stop();
  }

  ScenePass* Pass(const char* pszName) const { return m_pScript->FindPass(pszName); }
  bool HasReport(const char* pszText) const {
    for (const QebAssertRecord& r : m_pAsserts->Records())
      if (r.strExpression.find(pszText) != std::string::npos) return true;
    return false;
  }
  void ExpectOff() {
    EXPECT_FALSE(Pass("AAPass")->IsEnabled());
    EXPECT_FALSE(Pass("AAPrePass")->IsEnabled());
    EXPECT_EQ(Pass("PostProcessA")->GetCanvas(), -1);
  }
  // One frame; its pixels, bottom row first.
  std::vector<uint8_t> DrawFrame() {
    m_Rig.Render();
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    XGLWindows::GetInstance()->ReadPixels(0, 0, kSize, kSize, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  drawrig::AntiAliasingRig m_Rig;
  XOpenGLRenderManager* m_pRm = nullptr;
  SceneScript* m_pScript = nullptr;
  XGraphicalResourceManager* m_pScope = nullptr;
  XCamera* m_pGuiCamera = nullptr;
  AntiAliasing* m_pAA = nullptr;
  std::unique_ptr<QebAssertCapture> m_pAsserts;
};

TEST_F(AntiAliasingDrawTest, FxaaSwitchesBothPassesOnAndTheScreenPassIntoTheFilterInput) {
  EXPECT_EQ(AntiAliasing::GetInstance(), m_pAA);
  EXPECT_EQ(m_pAA->GetSupportedModes(), 1u);
  ExpectOff();
  ASSERT_EQ(m_pAA->SetMode(AntiAliasing::kMode_Fxaa), 0);
  EXPECT_EQ(m_pAA->GetSupportedModes(), 3u) << "the FXAA program built";
  EXPECT_EQ(m_pAA->GetMode(), 1);
  EXPECT_TRUE(Pass("AAPass")->IsEnabled());
  EXPECT_TRUE(Pass("AAPrePass")->IsEnabled());
  const int32_t iInput = m_pScript->GetCanvasIndex("AAInputCanvasWithLum");
  ASSERT_GE(iInput, 0);
  EXPECT_EQ(Pass("PostProcessA")->GetCanvas(), iInput);
  EXPECT_EQ(Pass("AAPass")->GetCanvas(), m_pScript->GetCanvasIndex("AASurfaceInputCol"));

  // The first instance holds the FXAA shape, the second the pre shape, on
  // their layers, with the GUI layer's camera.
  ASSERT_NE(m_pAA->GetAAInstance(), nullptr);
  ASSERT_NE(m_pAA->GetPreInstance(), nullptr);
  const struct {
    XCustomInstance* pInstance;
    XPsShape* pShape;
    const char* pszName;
    const char* pszLayer;
    const char* pszSurface;
    const char* pszFragment;
  } kShapes[] = {
      {m_pAA->GetAAInstance(), m_pAA->GetAAShape(), "AntiAliasing", "AAPass:AALayer", "AASurfaceInputCol",
       "Root.Effects.FXAAF.Frag"},
      {m_pAA->GetPreInstance(), m_pAA->GetPreShape(), "AntiAliasingPre", "AAPrePass:AAPreLayer", "AASurfaceWithLum",
       "Root.Effects.FXAAPreF.Frag"},
  };
  for (const auto& shape : kShapes) {
    SCOPED_TRACE(shape.pszName);
    ASSERT_NE(shape.pShape, nullptr);
    EXPECT_EQ(shape.pShape->m_Name, XString(shape.pszName));
    XGroup* pRoot = shape.pInstance->GetRootNode();
    ASSERT_EQ(XSListCount(pRoot->m_Children), 1u);
    EXPECT_EQ(XSListEntry(pRoot->m_Children, 0), shape.pShape);
    EXPECT_EQ(m_pRm->FindLayerCamera(shape.pszLayer), static_cast<IXUnknown*>(m_pGuiCamera));
    auto* pShader = static_cast<XPsShaderInstance*>(shape.pShape->m_pShader);
    ASSERT_NE(pShader, nullptr);
    auto* pPrototype = static_cast<XPsShaderPrototype*>(pShader->m_Prototype);
    ASSERT_EQ(XSListCount(pPrototype->m_Programs), 2u);
    EXPECT_EQ(static_cast<XPsProgReference*>(XSListEntry(pPrototype->m_Programs, 0))->m_Name,
              XString("Root.Effects.FXAAV.Vert"));
    EXPECT_EQ(static_cast<XPsProgReference*>(XSListEntry(pPrototype->m_Programs, 1))->m_Name,
              XString(shape.pszFragment));
    ASSERT_EQ(XSListCount(pShader->m_Textures), 1u);
    auto* pInput = static_cast<XPsProxyTexture*>(XSListEntry(pShader->m_Textures, 0));
    EXPECT_EQ(pInput->m_RenderCanvasBufferName, XString(shape.pszSurface));
    EXPECT_EQ(pInput->m_PsParameterName, XString("texture0"));
    ASSERT_EQ(XSListCount(pShader->m_ShaderAttributes), 5u);
    auto* pDepth = static_cast<XDepthTest*>(XSListEntry(pShader->m_ShaderAttributes, 1));
    EXPECT_EQ(pDepth->m_CompareFunction, kCompareFunctionAlways);
    EXPECT_EQ(pDepth->m_Enable, 1);
    EXPECT_EQ(static_cast<XZBufferWriteEnable*>(XSListEntry(pShader->m_ShaderAttributes, 2))->m_Enable, 0);
    // Both shapes read the one "rcpFrame".
    ASSERT_EQ(XSListCount(shape.pShape->m_Uniforms), 1u);
    EXPECT_EQ(static_cast<XUniformInstance*>(XSListEntry(shape.pShape->m_Uniforms, 0))->m_Contents,
              m_pAA->GetRcpFrame());
  }
  ASSERT_NE(m_pAA->GetRcpFrame(), nullptr);
  EXPECT_EQ(m_pAA->GetRcpFrame()->m_Name, XString("rcpFrame"));
  EXPECT_FLOAT_EQ(m_pAA->GetRcpFrame()->m_Value.x, 1.0f / kSize);
  EXPECT_FLOAT_EQ(m_pAA->GetRcpFrame()->m_Value.y, 1.0f / kSize);

  // Made once: a second creation and a later geometry call change nothing.
  XCustomInstance* pFirst = m_pAA->GetAAInstance();
  EXPECT_EQ(m_pAA->CreateInstances(), 0);
  EXPECT_EQ(m_pAA->GetAAInstance(), pFirst);
  QebPtr<XCustomInstance> pThird;
  ASSERT_EQ(Rm::CreateInstance<XCustomInstance>(AntiAliasing::kResource, pThird, "PostProcessA:PPL_Debug", true), 0);
  ASSERT_NE(pThird, nullptr);
  EXPECT_EQ(XSListCount(pThird->GetRootNode()->m_Children), 0u);
  EXPECT_EQ(m_pAsserts->Count(), 0u);
}

// Off, and modes without a supported bit: both passes off and the screen
// pass back on the screen, answer 1; only a supported unknown mode would
// be reported, and the stored mode stays.
TEST_F(AntiAliasingDrawTest, OffAndUnsupportedModesLeaveThePassesOff) {
  ASSERT_EQ(m_pAA->SetMode(1), 0);
  EXPECT_EQ(m_pAA->SetMode(0), 1);
  ExpectOff();
  EXPECT_EQ(m_pAA->GetMode(), 0);
  ASSERT_EQ(m_pAA->SetMode(1), 0);
  for (int32_t iMode : {2, 3, 7, 8, 31, 32, -1, -2147483647 - 1}) {
    SCOPED_TRACE(iMode);
    Pass("AAPass")->SetEnabled(true);
    Pass("AAPrePass")->SetEnabled(true);
    EXPECT_EQ(m_pAA->SetMode(iMode), 1);
    ExpectOff();
    EXPECT_EQ(m_pAA->GetMode(), 1);
    EXPECT_FALSE(m_pAA->IsModeSupported(iMode));
  }
  EXPECT_FALSE(HasReport("Unsupported anti alias mode set!"));
}

// A filter program that does not build leaves no mode usable: FXAA then
// takes the not-supported path.
TEST_F(AntiAliasingDrawTest, AFilterProgramThatDoesNotBuildDisablesEveryMode) {
  IXUnknown* pEntry = m_pScope->FindShaderProgram("Root.Effects.FXAAF.Frag");
  ASSERT_NE(pEntry, nullptr);
  auto* pSource = const_cast<XPSShaderSource*>(
      static_cast<XPsProg*>(XContainerFromUnknown(pEntry))->FindShaderSource(kPsProgLanguage_GLSL));
  ASSERT_NE(pSource, nullptr);
  pSource->m_Program = "#version 330 core\nvoid main() { this does not compile }\n";
  EXPECT_EQ(m_pAA->SetMode(1), 1);
  EXPECT_EQ(m_pAA->GetSupportedModes(), 0u);
  ExpectOff();
  EXPECT_EQ(m_pAA->SetMode(1), 1);
  EXPECT_EQ(m_pAA->SetMode(0), 1);
  ExpectOff();
}

// Refresh before anything is made builds the shapes (through the mode) and
// writes the frame constants; after ReleaseAll the next mode builds anew.
TEST_F(AntiAliasingDrawTest, RefreshMakesTheShapesAndReleaseAllLetsThemGo) {
  EXPECT_EQ(m_pAA->GetAAShape(), nullptr);
  m_pAA->Refresh();
  ASSERT_NE(m_pAA->GetAAShape(), nullptr);
  ASSERT_NE(m_pAA->GetPreShape(), nullptr);
  EXPECT_FLOAT_EQ(m_pAA->GetRcpFrame()->m_Value.x, 1.0f / kSize);
  m_pAA->ReleaseAll();
  EXPECT_EQ(m_pAA->GetAAInstance(), nullptr);
  EXPECT_EQ(m_pAA->GetRcpFrame(), nullptr);
  ASSERT_EQ(m_pAA->SetMode(1), 0);
  EXPECT_NE(m_pAA->GetAAShape(), nullptr);
  EXPECT_NE(m_pAA->GetPreShape(), nullptr);
}

// The filter drawn: a picture with a shallow black-to-white edge, put into
// the screen pass's target, comes out of the FXAA pass unchanged away from
// the edge and blended along it; the pre pass leaves the luma in alpha.
TEST_F(AntiAliasingDrawTest, TheFilterBlendsAHardEdgeAndLeavesFlatAreas) {
  ASSERT_EQ(m_pAA->SetMode(1), 0);
  DrawFrame();  // the targets are made
  XOglContext* pContext = m_pRm->GetContext();
  ASSERT_NE(pContext, nullptr);
  ASSERT_TRUE(pContext->MakeSurfaceTexture("AASurfaceWithLum"));
  XTextureMap* pInput = pContext->FindRenderSurface("AASurfaceWithLum");
  ASSERT_NE(pInput, nullptr);
  ASSERT_NE(pInput->m_ApiHandle, 0u);
  // White above y = 20 + x / 4, black below: steps four pixels long.
  auto white = [](int x, int y) { return y * 4 > 80 + x; };
  std::vector<uint8_t> picture(static_cast<size_t>(kSize) * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      uint8_t* p = &picture[(static_cast<size_t>(y) * kSize + x) * 4];
      p[0] = p[1] = p[2] = white(x, y) ? 255 : 0;
      p[3] = 255;
    }
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->BindTexture(XGL_TEXTURE_2D, pInput->m_ApiHandle);
  gl->TexSubImage2D(XGL_TEXTURE_2D, 0, 0, 0, kSize, kSize, XGL_RGBA, XGL_UNSIGNED_BYTE, picture.data());
  gl->BindTexture(XGL_TEXTURE_2D, 0);
  // Nothing draws into the filter's input over the picture.
  Pass("PostProcessA")->SetEnabled(false);
  const std::vector<uint8_t> frame = DrawFrame();

  uint32_t uBlended = 0, uFlatWrong = 0;
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const int iValue = frame[(static_cast<size_t>(y) * kSize + x) * 4];
      const int iDistance = y * 4 - (80 + x);  // four per pixel across the edge
      if (iDistance > 12 || iDistance < -12) {
        if (std::abs(iValue - (white(x, y) ? 255 : 0)) > 2) ++uFlatWrong;
      } else if (iValue > 8 && iValue < 247) {
        ++uBlended;
      }
    }
  EXPECT_EQ(uFlatWrong, 0u);
  // FXAA blends the pixels next to each step of the edge: at least one in
  // most of its 64 columns.
  EXPECT_GE(uBlended, 24u);

  // The pre pass's output: the picture with its luma in alpha.
  XRenderCanvas* pPre = pContext->FindRenderCanvas("AAPreCanvas");
  ASSERT_NE(pPre, nullptr);
  std::vector<uint8_t> pre(4 * 4 * 4);
  ASSERT_EQ(pContext->ReadCanvasPixels(pPre, 0, 60, 4, 4, pre.data()), 0);
  EXPECT_EQ(pre[3], 255);  // white, top left
  ASSERT_EQ(pContext->ReadCanvasPixels(pPre, 60, 0, 4, 4, pre.data()), 0);
  EXPECT_EQ(pre[3], 0);  // black, bottom right
}

}  // namespace aadrawtest

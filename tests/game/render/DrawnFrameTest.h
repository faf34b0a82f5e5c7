// A fixture for pictures drawn on a real driver (Mesa's llvmpipe through
// EGL's surfaceless platform): the render manager on the program's scene
// script at 64 x 64, the world's programs from the source tree, the game
// layer's camera and the post-processor that puts the drawn scene on the
// screen; frames drawn into a target and read back. Skipped where there is
// no OpenGL through EGL.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "game/render/PostProcessor.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/TestSceneScript.h"

class DrawnFrameTest : public ::testing::Test {
 protected:
  static constexpr int32_t kSize = 64;
  static constexpr float kFrame = 1.0f / 60.0f;
  static constexpr const char* kGameLayer = "FWDP_Transparent:WS_RenderGeometry_GameMID";

  void SetUp() override {
    StartDrawActionOnce();
    std::string strWhy;
    m_pEgl = test_support::MakeEglTestContext(strWhy);
    if (!m_pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
    ASSERT_TRUE(m_Display.Start(m_pEgl.get(), strWhy)) << strWhy;
    m_pRm = m_Display.Get();
    test_support::UseSourceShaderFiles(true);
    XOglDrawAction::SetProgramFinder(&WS_RenderData::FindProgram);
    m_pScript = test_support::InstallProgramSceneScript(m_pRm, kSize, kSize);
    ASSERT_NE(m_pScript, nullptr);
    // The game layer's camera, which the processor shares with its layers.
    m_pCamera = new XCamera;
    m_pCamera->SetFrustum(-kSize * 0.5f, kSize * 0.5f, -kSize * 0.5f, kSize * 0.5f, -1.0f, 1.0f, true);
    ASSERT_EQ(m_pRm->SetLayerCamera(kGameLayer, static_cast<IXUnknown*>(m_pCamera.Get())), 0);
    PostProcessor::DestroyInstance();
    m_pPost = PostProcessor::GetInstance();
    m_pPost->Enable();
  }
  void TearDown() override {
    if (!m_pEgl) return;
    PostProcessor::DestroyInstance();
    m_pCamera = nullptr;
    WS_RenderData::Get().Release();
    XOglDrawAction::SetProgramFinder(nullptr);
    if (m_uFramebuffer) WS_ShaderProgram::ReleaseTarget(m_uTarget, m_uFramebuffer);
    m_Display.Stop();
    test_support::UseSourceShaderFiles(false);
    test_support::ReleaseEglTestContext(m_pEgl);
  }

  void Update() { m_pPost->Update(m_fTime += kFrame); }
  // The picture drawn starts as one flat colour (the sky's clear colour of
  // the world's first pass, nothing drawn over it).
  void SetFlatColour(float r, float g, float b) {
    const float afColour[4] = {r, g, b, 1.0f};
    m_pScript->FindPass("BackgroundToScreen")->SetClearColour(afColour);
  }
  // One frame into a target of the picture's size; its pixels, bottom row
  // first.
  std::vector<uint8_t> DrawFrame() {
    XGLWindows* gl = XGLWindows::GetInstance();
    if (!m_uFramebuffer) {
      EXPECT_TRUE(WS_ShaderProgram::CreateTarget(kSize, kSize, XGL_RGBA8, XGL_RGBA, m_uTarget, m_uFramebuffer));
    }
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->Viewport(0, 0, kSize, kSize);
    m_pRm->Render(kFrame, -1, -1);
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    gl->BindFramebuffer(XGL_FRAMEBUFFER, m_uFramebuffer);
    gl->ReadPixels(0, 0, kSize, kSize, XGL_RGBA, XGL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }
  static std::vector<int> Pixel(const std::vector<uint8_t>& frame, int x, int y) {
    const size_t at = (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
    return {frame[at], frame[at + 1], frame[at + 2]};
  }
  static void ExpectNear(const std::vector<int>& got, const std::vector<float>& want, const char* pszWhat) {
    for (size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(got[i], want[i] * 255.0f, 2.0f) << pszWhat << ", channel " << i;
  }
  SceneLayer* Layer(const char* pszName) const { return m_pScript->FindLayer(pszName); }

  std::unique_ptr<sys::GlEglContext> m_pEgl;
  test_support::GameDisplayRenderManager m_Display;
  XOpenGLRenderManager* m_pRm = nullptr;
  SceneScript* m_pScript = nullptr;
  QebPtr<XCamera> m_pCamera;
  PostProcessor* m_pPost = nullptr;
  float m_fTime = 0.0f;
  uint32_t m_uTarget = 0, m_uFramebuffer = 0;
};

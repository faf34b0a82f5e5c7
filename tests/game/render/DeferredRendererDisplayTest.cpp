// The deferred renderer on a real display (Mesa's llvmpipe through EGL's
// surfaceless platform, the program's scene script): the display's size
// and the game layer's camera read at its first frame and after a
// rebuild, the render context's two deferred flags, and the
// light-overdraw pass of the script.
#include <gtest/gtest.h>

#include <string>

#include "game/render/DeferredRenderer.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XOglContext.h"
#include "tests/game/render/DrawnFrameTest.h"

namespace {

class DeferredRendererDisplayTest : public DrawnFrameTest {
 protected:
  void SetUp() override {
    DrawnFrameTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    CDeferredRenderer::DestroyInstance();
    m_pRenderer = CDeferredRenderer::GetInstance();
    m_pContext = m_pRm->GetContext();
    ASSERT_NE(m_pContext, nullptr);
    m_pOverdraw = m_pScript->FindPass("DRP_LightOverdraw");
    ASSERT_NE(m_pOverdraw, nullptr);
  }
  void TearDown() override {
    CDeferredRenderer::DestroyInstance();
    DrawnFrameTest::TearDown();
  }
  uint32_t CameraReports(const QebAssertCapture& asserts) const {
    uint32_t n = 0;
    for (const QebAssertRecord& r : asserts.Records()) n += r.strReport.find("pCamera") != std::string::npos;
    return n;
  }

  CDeferredRenderer* m_pRenderer = nullptr;
  XOglContext* m_pContext = nullptr;
  ScenePass* m_pOverdraw = nullptr;
};

TEST_F(DeferredRendererDisplayTest, TheFirstFrameAndARebuildReadTheDisplayAndTheCameraAndApplyTheContextFlags) {
  QebAssertCapture asserts;
  const XDisplaySettings* pSettings = m_pRm->GetCurrentSettings();
  ASSERT_NE(pSettings, nullptr);
  // What a frame before this one may have left in the context.
  m_pContext->SetDeferredAllowed(0);
  m_pContext->SetOption(1);

  ASSERT_TRUE(m_pRenderer->Initialise());
  EXPECT_TRUE(m_pRenderer->IsEnabled());
  EXPECT_EQ(m_pRenderer->GetWidth(), pSettings->iWidth);
  EXPECT_EQ(m_pRenderer->GetHeight(), pSettings->iHeight);
  EXPECT_EQ(m_pRenderer->GetFullScreen(), pSettings->bFullscreen);
  EXPECT_TRUE(m_pRenderer->IsSizeChanged());
  EXPECT_EQ(m_pRenderer->GetGameCamera(), static_cast<IXCamera*>(m_pCamera.Get()));

  // The option on: deferred drawing allowed, the second flag cleared.
  m_pRenderer->SetContextOption(1);
  EXPECT_EQ(m_pContext->IsDeferredAllowed(), 1);
  EXPECT_EQ(m_pContext->GetOption(), 0);
  // The same value again does not touch the context.
  m_pContext->SetOption(1);
  m_pRenderer->SetContextOption(1);
  EXPECT_EQ(m_pContext->GetOption(), 1);
  // Off: not allowed, the second flag set.
  m_pRenderer->SetContextOption(0);
  EXPECT_EQ(m_pContext->IsDeferredAllowed(), 0);
  EXPECT_EQ(m_pContext->GetOption(), 1);
  m_pRenderer->SetContextOption(1);

  // An update consumes the size change; the same size again leaves it.
  ASSERT_TRUE(m_pRenderer->Update());
  EXPECT_FALSE(m_pRenderer->IsSizeChanged());
  m_pRenderer->SetScreenSize(pSettings->iWidth, pSettings->iHeight, pSettings->bFullscreen);
  EXPECT_FALSE(m_pRenderer->IsSizeChanged());

  // A rebuild: the next update releases and sets up again, reading the
  // display's size and the camera afresh and applying the option anew.
  QebPtr<XCamera> pOther = new XCamera;
  ASSERT_EQ(m_pRm->SetLayerCamera(kGameLayer, static_cast<IXUnknown*>(pOther.Get())), 0);
  m_pContext->SetDeferredAllowed(0);
  m_pContext->SetOption(1);
  m_pRenderer->RequestRebuild();
  ASSERT_TRUE(m_pRenderer->Update());
  EXPECT_FALSE(m_pRenderer->IsRebuildRequested());
  EXPECT_FALSE(m_pRenderer->IsSetUpPending());
  EXPECT_EQ(m_pRenderer->GetWidth(), pSettings->iWidth) << "read again, not left at -1";
  EXPECT_EQ(m_pRenderer->GetHeight(), pSettings->iHeight);
  EXPECT_EQ(m_pRenderer->GetGameCamera(), static_cast<IXCamera*>(pOther.Get()));
  EXPECT_EQ(m_pContext->IsDeferredAllowed(), 1);
  EXPECT_EQ(m_pContext->GetOption(), 0);
  EXPECT_FALSE(m_pRenderer->IsSizeChanged());
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(DeferredRendererDisplayTest, TheLightOverdrawPassIsSwitchedOnlyWhenItsStateChanges) {
  QebAssertCapture asserts;
  m_pOverdraw->SetEnabled(true);
  ASSERT_TRUE(m_pRenderer->Initialise());
  EXPECT_TRUE(m_pOverdraw->IsEnabled()) << "the pass is switched off at the first frame only when it was on";

  m_pRenderer->EnableLightOverdraw(true);
  EXPECT_TRUE(m_pRenderer->IsLightOverdrawOn());
  EXPECT_TRUE(m_pOverdraw->IsEnabled());
  // The current value again leaves the pass as it stands.
  m_pOverdraw->SetEnabled(false);
  m_pRenderer->EnableLightOverdraw(true);
  EXPECT_FALSE(m_pOverdraw->IsEnabled());
  m_pOverdraw->SetEnabled(true);
  EXPECT_TRUE(m_pRenderer->DisableLightOverdraw());
  EXPECT_FALSE(m_pRenderer->IsLightOverdrawOn());
  EXPECT_FALSE(m_pOverdraw->IsEnabled());
  m_pOverdraw->SetEnabled(true);
  EXPECT_TRUE(m_pRenderer->DisableLightOverdraw());
  EXPECT_TRUE(m_pOverdraw->IsEnabled()) << "already off: the pass is not touched";
  m_pRenderer->EnableLightOverdraw(false);
  EXPECT_TRUE(m_pOverdraw->IsEnabled());

  // On at a later first frame: switched off there.
  m_pRenderer->EnableLightOverdraw(true);
  m_pRenderer->Reset();
  ASSERT_TRUE(m_pRenderer->Initialise());
  EXPECT_FALSE(m_pRenderer->IsLightOverdrawOn());
  EXPECT_FALSE(m_pOverdraw->IsEnabled());
  EXPECT_EQ(asserts.Count(), 0u);
}

TEST_F(DeferredRendererDisplayTest, AGameLayerWithoutACameraIsReportedAtTheFirstFrameAndAtEachSetUp) {
  ASSERT_EQ(m_pRm->SetLayerCamera(kGameLayer, static_cast<IXUnknown*>(nullptr)), 0);
  QebAssertCapture asserts;
  ASSERT_TRUE(m_pRenderer->Initialise());
  EXPECT_EQ(CameraReports(asserts), 1u);
  EXPECT_TRUE(m_pRenderer->IsEnabled()) << "the frame goes on without it";
  EXPECT_EQ(m_pRenderer->GetGameCamera(), nullptr);
  m_pRenderer->SetContextOption(1);
  m_pRenderer->RequestRebuild();
  ASSERT_TRUE(m_pRenderer->Update());
  EXPECT_EQ(CameraReports(asserts), 2u);
  // The camera back: the next set-up takes it without a report.
  ASSERT_EQ(m_pRm->SetLayerCamera(kGameLayer, static_cast<IXUnknown*>(m_pCamera.Get())), 0);
  m_pRenderer->RequestRebuild();
  ASSERT_TRUE(m_pRenderer->Update());
  EXPECT_EQ(CameraReports(asserts), 2u);
  EXPECT_EQ(m_pRenderer->GetGameCamera(), static_cast<IXCamera*>(m_pCamera.Get()));
}

}  // namespace

#include "qeb/qebhelp/Qeb3dAppBase.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "AppTestSupport.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xbase/XFrameProfiler.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XResourceManager.h"
#include "tests/support/TestSceneScript.h"

using namespace apptest;

namespace {
struct FrameFixture : ::testing::Test, AppFixtureBase {
  void SetUp() override { StartApp(); }
  void TearDown() override { StopApp(); }
};
}  // namespace

TEST_F(FrameFixture, StepsAreClampedScaledAndStopWhilePaused) {
  ASSERT_EQ(m_hrInit, 0);
  struct Case {
    float fScale;
    float fFixed;
    float fElapsed;
    float fStep;
  };
  const Case cases[] = {
      {1.0f, 0.0f, 0.02f, 0.02f},
      {1.0f, 0.0f, 0.4f, 0.15f},    // clamped
      {2.0f, 0.0f, 0.4f, 0.3f},     // clamped, then scaled
      {0.5f, 0.0f, 0.1f, 0.05f},
      {0.0f, 0.0f, 0.1f, 0.001f},   // a product of exactly 0
      {1.0f, 0.0f, 0.0f, 0.001f},
      {1.0f, 0.25f, 0.01f, 0.25f},  // the fixed step ignores the measured time
      {1.0f, 0.4f, 0.01f, 0.4f},    // and the clamp
      {2.0f, 0.25f, 3.0f, 0.5f},
  };
  for (const Case& c : cases) {
    m_pApp->SetTimeScale(c.fScale);
    m_pApp->SetFixedStep(c.fFixed);
    EXPECT_FLOAT_EQ(m_pApp->ComputeStep(c.fElapsed), c.fStep) << c.fScale << " " << c.fFixed << " " << c.fElapsed;
  }
  EXPECT_EQ(m_pApp->SetTimeScale(1.0f), 2.0f);
  m_pApp->SetFixedStep(0.0f);
  m_pApp->GetTaskManager()->SetPaused(true);
  EXPECT_EQ(m_pApp->ComputeStep(0.4f), 0.0f);
  m_pApp->GetTaskManager()->SetPaused(false);

  // Tick hands the step to the update: active time grows by it.
  m_pApp->Tick(0.4f);
  EXPECT_FLOAT_EQ(m_pApp->GetActiveTime(), 0.15f);
  EXPECT_EQ(m_pApp->GetFrameCount(), 1u);
  EXPECT_EQ(m_pApp->iPostUpdates, 1);
  EXPECT_EQ(m_pRenderManager->GetFrameCount(), 1u);
}

TEST_F(FrameFixture, ApplicationMessagesAndTheRunningFlag) {
  struct Case {
    uint16_t uId;
    HRESULT hrResult;
  };
  const Case cases[] = {{kMsgAppWindowed, 1}, {kMsgAppFullScreen, 1}, {kMsgAltEnter, 1}, {kMsgWindowShown, 1}};
  for (const Case& c : cases) EXPECT_EQ(m_pApp->OnMessage(new Message(c.uId)), c.hrResult) << c.uId;
  EXPECT_TRUE(m_pApp->IsFullscreen());
  EXPECT_TRUE(m_pApp->IsToggleFullscreenRequested());
  EXPECT_TRUE(m_pApp->IsRunning());
  EXPECT_EQ(m_pApp->OnMessage(new Message(kMsgAltF4)), 0);
  EXPECT_FALSE(m_pApp->IsRunning());
  EXPECT_TRUE(m_pApp->IsQuitRequested());
  EXPECT_FALSE(m_pApp->Step());

  TestApp other;  // replaces the running application (reported)
  other.SetCreateInput(false);
  EXPECT_EQ(other.OnMessage(new Message(kMsgWindowClosed)), 0);
  EXPECT_FALSE(other.IsRunning());
  TestApp third;
  third.RequestQuit();
  EXPECT_TRUE(third.IsQuitRequested());
}

TEST_F(FrameFixture, OneDisplayRequestPerFrameTheToggleFirst) {
  m_pApp->SetDisplaySettings(1024, 768, 75, 32, false, 0);
  m_pApp->OnMessage(new Message(kMsgAltEnter));
  m_pApp->Tick(0.01f);
  // Only the toggle: full screen now, the mode still waits.
  EXPECT_TRUE(m_pApp->IsFullscreen());
  EXPECT_EQ(m_pRenderManager->GetRequestedSettings()->bFullscreen, 1);
  EXPECT_EQ(m_pRenderManager->GetRequestedSettings()->iWidth, 800);
  EXPECT_TRUE(m_pApp->IsDisplayModeRequested());
  EXPECT_TRUE(m_pApp->changedSettings.empty());

  m_pApp->Tick(0.01f);
  // The mode is applied, and requested alike for the next display made.
  for (const XDisplaySettings* pSettings :
       {m_pRenderManager->GetCurrentSettings(), m_pRenderManager->GetRequestedSettings()}) {
    EXPECT_EQ(pSettings->iWidth, 1024);
    EXPECT_EQ(pSettings->iHeight, 768);
    EXPECT_EQ(pSettings->uRefreshA, 75u);
    EXPECT_EQ(pSettings->uRefreshB, 75u);
    EXPECT_EQ(pSettings->uPixelValueA, 32u);
    EXPECT_EQ(pSettings->uVerticalSync, 0u);
    EXPECT_EQ(pSettings->bFullscreen, 1);  // the toggle of the frame before
  }
  ASSERT_EQ(m_pApp->changedSettings.size(), 1u);
  EXPECT_EQ(m_pApp->changedSettings[0].iWidth, 1024);
  // A new size: what was made for the old one is made again.
  EXPECT_EQ(m_pRenderManager->GetDisplayResetCount(), 1u);

  // The same width, height and full-screen state: the record still goes to
  // the render manager, but nothing is announced.
  m_pApp->SetDisplaySettings(1024, 768, 60, 24, true, 1);
  m_pApp->Tick(0.01f);
  EXPECT_EQ(m_pRenderManager->GetCurrentSettings()->uRefreshA, 60u);
  EXPECT_EQ(m_pRenderManager->GetCurrentSettings()->uVerticalSync, 1u);
  EXPECT_EQ(m_pApp->changedSettings.size(), 1u);
  EXPECT_EQ(m_pRenderManager->GetDisplayResetCount(), 1u);

  m_pApp->RequestDisplayReset();
  m_pApp->Tick(0.01f);
  EXPECT_EQ(m_pRenderManager->GetDisplayResetCount(), 2u);
  EXPECT_FALSE(m_pApp->IsDisplayResetRequested());
}

// The host fits a request before it is applied (a full screen takes the
// screen's size): the display, the application's own size and the change
// announced are the fitted ones; a fit to the size in force is no change.
TEST_F(FrameFixture, ADisplayRequestIsAppliedAsTheHostFitsIt) {
  m_pApp->fit = [](XDisplaySettings& rRequest, const XDisplaySettings&) {
    if (rRequest.bFullscreen) {
      rRequest.iWidth = 1280;
      rRequest.iHeight = 1024;
    }
  };
  m_pApp->SetDisplaySettings(800, 600, 60, 32, true, 0);
  m_pApp->Tick(0.01f);
  EXPECT_EQ(m_pRenderManager->GetCurrentSettings()->iWidth, 1280);
  EXPECT_EQ(m_pRenderManager->GetRequestedSettings()->iHeight, 1024);
  EXPECT_EQ(m_pApp->GetWidth(), 1280);
  EXPECT_EQ(m_pApp->GetHeight(), 1024);
  ASSERT_EQ(m_pApp->changedSettings.size(), 1u);
  EXPECT_EQ(m_pApp->changedSettings[0].iWidth, 1280);
  EXPECT_EQ(m_pApp->changedSettings[0].bFullscreen, 1);
  EXPECT_EQ(m_pRenderManager->GetDisplayResetCount(), 1u);
  // The same full screen asked for again at the old size: fitted, it is
  // the display in force, and nothing is made again or announced.
  m_pApp->SetDisplaySettings(800, 600, 60, 32, true, 0);
  m_pApp->Tick(0.01f);
  EXPECT_EQ(m_pApp->changedSettings.size(), 1u);
  EXPECT_EQ(m_pRenderManager->GetDisplayResetCount(), 1u);
}

TEST_F(FrameFixture, RenderingFollowsItsFlags) {
  m_pApp->SetRenderEnabled(false);
  m_pApp->Tick(0.01f);
  EXPECT_EQ(m_pRenderManager->GetFrameCount(), 0u);
  m_pApp->SetRenderEnabled(true);

  // External rendering calls the loading-progress hook instead.
  int iProgress = 0;
  QebGetGraphicalResourceManager()->SetProgressCallback([](void* p, uint32_t, uint32_t) { ++*static_cast<int*>(p); }, &iProgress);
  m_pApp->SetExternalRender(true);
  m_pApp->Tick(0.01f);
  EXPECT_EQ(iProgress, 1);
  EXPECT_EQ(m_pRenderManager->GetFrameCount(), 0u);
  QebGetGraphicalResourceManager()->SetProgressCallback(nullptr, nullptr);
  m_pApp->SetExternalRender(false);

  // Without updates the frame still renders.
  m_pApp->SetUpdateEnabled(false);
  m_pApp->Tick(0.01f);
  EXPECT_EQ(m_pApp->iPostUpdates, 2);
  EXPECT_EQ(m_pRenderManager->GetFrameCount(), 1u);
}

TEST_F(FrameFixture, InitMakesTheDefaultCameraAndNeedsARenderManager) {
  auto* pCamera = static_cast<XCamera*>(m_pApp->GetCamera());
  ASSERT_NE(pCamera, nullptr);
  EXPECT_EQ(pCamera->GetPosition().x, 7.0f);
  EXPECT_EQ(pCamera->GetPosition().y, 10.0f);
  EXPECT_EQ(pCamera->GetPosition().z, 4.0f);
  EXPECT_EQ(pCamera->GetUpVector().y, 1.0f);
  EXPECT_EQ(pCamera->GetFrustum().fLeft, -0.64f);
  EXPECT_EQ(pCamera->GetFrustum().fTop, 0.48f);
  EXPECT_EQ(pCamera->GetFrustum().fFar, 1000.0f);
  EXPECT_FALSE(pCamera->GetFrustum().bOrthographic);
  EXPECT_TRUE(m_pRenderManager->IsInitialised());
  EXPECT_EQ(m_pRenderManager->GetRenderInit().uValueA, 80u);
  EXPECT_EQ(m_pApp->GetRenderManagerType(), 2u);

  TestApp bare;
  bare.SetCreateInput(false);
  QebAssertCapture capture;
  DefaultQebAppInit_t init;
  bare.Qeb3dAppBase::Init(init);
  EXPECT_TRUE(capture.HasExpression("You Must Create your own Render Manager with QT"));
  bare.Tick(0.01f);  // no render manager: nothing to draw, no crash
}

namespace {
// Quits after a number of frames.
class QuittingApp : public TestApp {
 public:
  HRESULT OnPostUpdate() override {
    if (++iPostUpdates == 3) RequestQuit();
    return 0;
  }
};
}  // namespace

TEST(Qeb3dAppBaseRunTest, RunStepsUntilQuitAndEndsWithTheResourceLock) {
  RegisterClassesOnce();
  QebPtr<XOpenGLRenderManager> pRenderManager =
      static_cast<XOpenGLRenderManager*>(static_cast<IXRenderManager*>(XOpenGLRenderManager::c_class.CreateInstance()));
  {
    QuittingApp app;
    app.SetCreateInput(false);
    DefaultQebAppInit_t init;
    init.renderInit.m_pRenderManager = pRenderManager;
    ASSERT_EQ(app.InitApp(init), 0);
    ASSERT_NE(app.GetFrameProfiler(), nullptr);
    EXPECT_FALSE(app.GetFrameProfiler()->IsProfiling());
    EXPECT_EQ(app.Run(), 0);
    EXPECT_EQ(app.iPostUpdates, 3);
    EXPECT_TRUE(pRenderManager->IsStarted());
    EXPECT_EQ(pRenderManager->GetFrameCount(), 3u);
    ASSERT_NE(XResourceManager::c_pTheInstance, nullptr);
    EXPECT_TRUE(XResourceManager::c_pTheInstance->IsHeld());
    app.ShutdownApp();
    EXPECT_FALSE(XResourceManager::c_pTheInstance->IsHeld());

    // Loading an object file that is not there gives the load's error.
    IXUnknown* pObject = reinterpret_cast<IXUnknown*>(1);
    EXPECT_LT(app.LoadObjectFile("apptest_scratch/none.qeb", &pObject), 0);
    EXPECT_EQ(pObject, nullptr);
  }
  pRenderManager.Release();
  Qebmo::GetInstance()->ReleaseObject(CLSID_XOpenGLRenderManager);
}

// The scene and frame-capture operations reach the application's render
// manager; the layer camera given through the application is the one the
// script's layer holds and hands back, with a reference while it is bound.
TEST_F(FrameFixture, SceneAndCaptureOperationsForwardToTheRenderManager) {
  ASSERT_NE(test_support::InstallSceneScript(m_pRenderManager,
                                             "Define Pass 'PostProcessA' Using Canvas None\n"
                                             "{\n 'PPL_GUI_NEW'\n 'PPL_Last'\n}\n"),
            nullptr);
  QebPtr<XCamera> pCamera = new XCamera;
  const uint32_t uRefs = pCamera->GetRefCount();
  EXPECT_EQ(m_pApp->SetLayerCamera("PostProcessA:PPL_GUI_NEW", pCamera.Get()), 0);
  EXPECT_EQ(pCamera->GetRefCount(), uRefs + 1);
  EXPECT_EQ(m_pApp->GetLayerCamera("PostProcessA:PPL_GUI_NEW"), static_cast<IXCamera*>(pCamera.Get()));
  EXPECT_EQ(m_pRenderManager->GetLayerCamera<IXCamera>("PostProcessA:PPL_GUI_NEW"),
            static_cast<IXCamera*>(pCamera.Get()));
  EXPECT_EQ(m_pApp->GetLayerCamera("PostProcessA:PPL_Last"), nullptr);

  // The render manager's initialisation made its scene; a rebuild through
  // the application gathers it again in place.
  const auto* pScene = m_pRenderManager->GetScene();
  EXPECT_NE(pScene, nullptr);
  EXPECT_EQ(m_pApp->RebuildScene(), 0);
  EXPECT_EQ(m_pRenderManager->GetScene(), pScene);

  // The captures read the render manager's window: an off-screen one here,
  // when this machine can make an OpenGL context without a display.
  if (!m_pRenderManager->GetWindow()) GTEST_SKIP() << "no off-screen OpenGL window here";
  XImage* pImage = reinterpret_cast<XImage*>(uintptr_t(0x10));
  XImage* pReturned = m_pApp->CaptureScreen(&pImage);
  ASSERT_NE(pImage, nullptr);
  EXPECT_EQ(pReturned, pImage);
  EXPECT_EQ(pImage->m_Format, XImage::kImageFormat_R8G8B8);
  EXPECT_GT(pImage->m_Width, 0);
  EXPECT_EQ(pImage->m_Width % 4, 0);
  pImage->Release();
  void* pData = nullptr;
  int32_t iSize = 0;
  ASSERT_EQ(m_pApp->CaptureScreenPng(&pData, &iSize), 0);
  ASSERT_NE(pData, nullptr);
  EXPECT_GT(iSize, 8);
  EXPECT_EQ(std::memcmp(pData, "\x89PNG", 4), 0);
  std::free(pData);
}

// Without a render manager (after Shutdown) the operations fail and hand out
// nothing; the hooks for derived applications answer 0 in the base and reach
// a derived application's own versions.
TEST_F(FrameFixture, ForwardersWithoutARenderManagerAndTheBaseHooks) {
  struct HookApp : TestApp {
    HRESULT OnHookA(uintptr_t a, uintptr_t b) override { return static_cast<HRESULT>(a + b); }
    void OnHookC() override { ++iHookC; }
    int iHookC = 0;
  };
  QebAssertCapture capture;  // a second application object is reported
  HookApp hooks;
  QebHelp::Qeb3dAppBase& rBase = hooks;
  EXPECT_EQ(rBase.OnHookA(2, 3), 5);
  EXPECT_EQ(rBase.OnHookB(2, 3), 0);
  rBase.OnHookC();
  EXPECT_EQ(hooks.iHookC, 1);
  EXPECT_EQ(m_pApp->Qeb3dAppBase::OnHookA(7, 8), 0);

  ASSERT_EQ(m_pApp->Shutdown(), 0);
  ASSERT_EQ(m_pApp->GetRenderManager(), nullptr);
  QebPtr<XCamera> pCamera = new XCamera;
  EXPECT_EQ(m_pApp->SetLayerCamera("Layer", pCamera.Get()), E_FAIL);
  EXPECT_EQ(m_pApp->GetLayerCamera("Layer"), nullptr);
  EXPECT_EQ(m_pApp->RebuildScene(), E_FAIL);
  EXPECT_EQ(m_pApp->SaveScreenshot("shot.bmp", nullptr), E_FAIL);
  XImage* pImage = reinterpret_cast<XImage*>(uintptr_t(0x10));
  EXPECT_EQ(m_pApp->CaptureScreen(&pImage), nullptr);
  EXPECT_EQ(pImage, nullptr);
  void* pData = &pImage;
  int32_t iSize = 99;
  EXPECT_EQ(m_pApp->CaptureScreenPng(&pData, &iSize), E_FAIL);
  EXPECT_EQ(pData, nullptr);
  EXPECT_EQ(iSize, 0);
}

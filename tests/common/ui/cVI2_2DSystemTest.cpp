/*
 * Exercises the process-wide UI system object from creation to destruction: starting it with hooks
 * and registrars, sizing its UI space from the display, binding a camera and layer table from a
 * scene script, and advancing its clock. Each test takes the instance through GetInstance and
 * drives it with hand-picked times and sizes, so the expected numbers can be worked out on paper.
 * The clock's state decides what Update and GraphicalUpdate do, so the tests that need ticks call
 * Initialise first. The instance, the current scene and gRFlowSystem are shared state, which the
 * fixture clears around each test.
 */
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"

#include <gtest/gtest.h>

#include "VUZTestSupport.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/TestSceneScript.h"

namespace cVI2_2DSystemTestCases {

// Shared by the whole process, so a test that counts calls must set it to zero first.
int g_iRegistrarCalls = 0;
bool CBRegistrar(cVI2_CBRegistry&) {
  ++g_iRegistrarCalls;
  return true;
}
const char* Text(const char*) { return "text"; }
// Flag and OtherFlag exist to be told apart by address; the tests compare hook pointers and do not
// call them.
int32_t Flag(int32_t i) { return i; }
int32_t OtherFlag(int32_t) { return 0; }

// Each test gets a fresh system and leaves none behind.
class CVI22DSystemTest : public ::testing::Test {
 protected:
  // Destroying first as well means a test does not depend on what ran earlier in the same process.
  void SetUp() override { cVI2_2DSystem::DestroyInstance(); }
  void TearDown() override {
    cVI2_2DSystem::DestroyInstance();
    // The flow system is a global of its own, and the clock test expects its update count to be
    // exactly 3, so it is shut down separately.
    gRFlowSystem.Shutdown();
  }
};

TEST_F(CVI22DSystemTest, StartsOnceWithItsHooksAndRegistrars) {
  EXPECT_EQ(cVI2_2DSystem::PeekInstance(), nullptr);
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();  // made on first use
  ASSERT_NE(p2D, nullptr);
  EXPECT_EQ(cVI2_2DSystem::PeekInstance(), p2D);
  EXPECT_FALSE(cVI2_2DSystem::HasCurrentScene());
  EXPECT_EQ(p2D->GetUIWidth(), 1920.0f);
  EXPECT_EQ(p2D->GetUIHeight(), 1080.0f);
  EXPECT_EQ(p2D->GetScreenWidth(), 100.0f);
  EXPECT_TRUE(p2D->GetSubtitlesOn());
  EXPECT_EQ(p2D->m_iRefreshRequest, 1);  // the boot screen's wait ends at once
  EXPECT_EQ(p2D->m_iPrimaryGUIUser, -1);
  EXPECT_FALSE(p2D->GetClock().IsRunning());

  g_iRegistrarCalls = 0;
  ASSERT_TRUE(p2D->Initialise({&CBRegistrar, &CBRegistrar}, {&CBRegistrar}, false, &Text, &Flag));
  // Both lists are run and a repeated entry is not merged: two calls from the first list and one
  // from the second make 3.
  EXPECT_EQ(g_iRegistrarCalls, 3);
  EXPECT_TRUE(p2D->IsInitialised());
  EXPECT_TRUE(p2D->GetClock().IsRunning());
  EXPECT_TRUE(p2D->GetInputSystem().IsInitialised());
  // Index 9 is the last valid user; 10 is past the end and gives null.
  EXPECT_NE(p2D->GetInputSystem().GetUser(9), nullptr);
  EXPECT_EQ(p2D->GetInputSystem().GetUser(10), nullptr);
  EXPECT_TRUE(p2D->GetCursor().IsEnabled());
  EXPECT_EQ(p2D->GetTextHook(), &Text);
  EXPECT_EQ(p2D->GetFlagHook(), &Flag);

  // A second start changes nothing, hooks included.
  ASSERT_TRUE(p2D->Initialise({&CBRegistrar}, {}, true, nullptr, &OtherFlag));
  EXPECT_EQ(g_iRegistrarCalls, 3);
  EXPECT_EQ(p2D->GetFlagHook(), &Flag);
  EXPECT_FALSE(p2D->IsOwnSceneMode());

  // Reset undoes the start but keeps the instance, so p2D stays valid for the checks below.
  p2D->Reset();
  EXPECT_FALSE(p2D->IsInitialised());
  EXPECT_FALSE(p2D->GetClock().IsRunning());
}

TEST_F(CVI22DSystemTest, TheUISpaceFollowsTheDisplayShape) {
  // A UI height of 0 marks a case whose height is not compared: 1366x768 gives about 1079.5, and
  // it must not count as 16:9 although it is very close.
  struct Case {
    float fPixelWidth, fPixelHeight, fUIWidth, fUIHeight;
    bool b16x9;
  } const kCases[] = {
      {1280, 720, 1920, 1080, true},   {1280, 1024, 1920, 1536, false}, {1920, 1080, 1920, 1080, true},
      {1366, 768, 1920, 0, false},     {1680, 1050, 1920, 1200, false}, {1024, 768, 1920, 1440, false},
  };
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  for (const Case& c : kCases) {
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    // The width stays 1920 and the height follows the pixel shape: 1280x1024 gives 1920 x 1024 /
    // 1280 = 1536.
    cVI2_2DSystem::ComputeUISize(c.fPixelWidth, c.fPixelHeight, fWidth, fHeight);
    EXPECT_FLOAT_EQ(fWidth, c.fUIWidth) << c.fPixelWidth << "x" << c.fPixelHeight;
    if (c.fUIHeight > 0.0f) {
      EXPECT_FLOAT_EQ(fHeight, c.fUIHeight) << c.fPixelWidth << "x" << c.fPixelHeight;
    }
    p2D->SetScreenSize(c.fPixelWidth, c.fPixelHeight);
    EXPECT_EQ(p2D->IsAspect16x9(), c.b16x9) << c.fPixelWidth << "x" << c.fPixelHeight;
  }
}

TEST_F(CVI22DSystemTest, TheSceneScriptBindsTheCameraAndFillsTheLayerTable) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  QebPtr<XOpenGLRenderManager> pRender = new XOpenGLRenderManager;
  // The layer table holds the layers' indexes in the script: a layer of
  // another pass comes first.
  ASSERT_NE(test_support::InstallSceneScript(pRender.Get(),
                                             "Define Pass 'Other' Using Canvas None\n{\n 'Layer'\n}\n"
                                             "Define Pass 'UIPass' Using Canvas None\n"
                                             "{\n 'PPL_NEWGUI_1'\n 'PPL_NEWGUI_1_OVERLAY'\n}\n"),
            nullptr);
  XDisplaySettings settings;
  settings.iWidth = 1280;
  settings.iHeight = 1024;
  pRender->ApplyDisplayMode(&settings);
  const char* const kPasses[] = {"UIPass:PPL_NEWGUI_1", "UIPass:PPL_NEWGUI_1_OVERLAY"};
  {
    QebAssertCapture asserts;
    // Without a render manager the setup fails and reports it; the capture is scoped so that it
    // covers this call alone.
    EXPECT_FALSE(p2D->SetupSceneScript(kPasses, 2, nullptr));
    EXPECT_TRUE(asserts.HasExpression("pRenderManager != NULL"));
  }
  ASSERT_TRUE(p2D->SetupSceneScript(kPasses, 2, pRender));
  ASSERT_NE(p2D->GetCamera(), nullptr);
  EXPECT_EQ(pRender->GetLayerCamera<IXCamera>("UIPass:PPL_NEWGUI_1_OVERLAY"), static_cast<IXCamera*>(p2D->GetCamera()));
  // 'Layer' takes script index 0, so the two UI layers are 1 and 2. Slots that no pass filled read
  // 0, which the leading pass keeps distinct from a real result here.
  EXPECT_EQ(p2D->GetLayer(1), 1u);
  EXPECT_EQ(p2D->GetLayer(2), 2u);
  EXPECT_EQ(p2D->GetLayer(3), 0u);
  EXPECT_EQ(p2D->GetLayer(15), 0u);
  EXPECT_FLOAT_EQ(p2D->GetUIHeight(), 1536.0f);
  EXPECT_EQ(p2D->GetScreenWidth(), 1280.0f);
  const XCameraFrustum& projection = p2D->GetCamera()->GetFrustum();
  EXPECT_TRUE(projection.bOrthographic);
  // The projection is centred on the origin: half of 1920 to the left, half of 1536 to the top.
  EXPECT_FLOAT_EQ(projection.fLeft, -960.0f);
  EXPECT_FLOAT_EQ(projection.fTop, 768.0f);

  p2D->SetViewport(0.0f, 0.0f, 1920.0f, 1080.0f);
  EXPECT_FLOAT_EQ(p2D->GetCamera()->GetFrustum().fBottom, -540.0f);
  EXPECT_EQ(p2D->GetUIHeight(), 1080.0f);
  // Destroyed here because TearDown runs only after the local pRender has gone out of scope, and
  // the system has been set up with that manager.
  cVI2_2DSystem::DestroyInstance();
}

TEST_F(CVI22DSystemTest, TheClockCountsLogicalTicks) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  EXPECT_TRUE(p2D->Update(0.0f, 1.0f / 60.0f, 0));  // stopped: input only
  EXPECT_EQ(p2D->GetClock().GetTickCount(), 0.0);
  ASSERT_TRUE(p2D->Initialise({}, {}, false, &Text, &Flag));
  const cVI2_UIClock& clock = p2D->GetClock();
  EXPECT_TRUE(p2D->Update(5.0f, 0.0f, 0));  // a step of exactly 0 does nothing
  EXPECT_EQ(clock.GetTickCount(), 0.0);
  ASSERT_TRUE(p2D->Update(10.0f, 1.0f / 60.0f, 0));  // the first tick counts one period
  EXPECT_DOUBLE_EQ(clock.GetElapsed(), 1.0 / 60.0);
  // Two periods after the last tick, so the frame ratio is 2; the tolerance absorbs float rounding
  // in the times.
  ASSERT_TRUE(p2D->Update(10.0f + 2.0f / 60.0f, 1.0f / 60.0f, 0));
  EXPECT_NEAR(clock.GetFrameRatio(), 2.0, 1e-4);
  ASSERT_TRUE(p2D->Update(12.0f, 1.0f / 60.0f, 0));  // a long gap counts one period
  EXPECT_DOUBLE_EQ(clock.GetFrameRatio(), 1.0);
  EXPECT_EQ(clock.GetTickCount(), 3.0);
  // One period, then two, then one for the long gap: 4/60 in three ticks.
  EXPECT_NEAR(clock.GetElapsed(), 4.0 / 60.0, 1e-6);
  EXPECT_EQ(gRFlowSystem.GetUpdateCount(), 3u);  // the flow system ran each counted tick

  // Without a flow graph the render pass has nothing to draw.
  EXPECT_TRUE(p2D->GraphicalUpdate(1.0f, 1.0f / 60.0f, 0));
  EXPECT_TRUE(p2D->GraphicalUpdate(1.5f, 1.0f / 60.0f, 0));
  // The second pass comes 0.5 s after the first, which is 30 frames at 60 per second.
  EXPECT_DOUBLE_EQ(clock.GetRenderFrames(), 30.0);
  EXPECT_FALSE(p2D->IsRenderBusy());
  p2D->GetClock().SetState(1);  // the editor's modes: no flow, no render
  EXPECT_TRUE(p2D->Update(13.0f, 1.0f / 60.0f, 0));
  EXPECT_FALSE(p2D->GraphicalUpdate(2.0f, 1.0f / 60.0f, 0));
  EXPECT_EQ(clock.GetTickCount(), 3.0);
}

TEST_F(CVI22DSystemTest, OwnSceneModeLeavesTheClockStopped) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  QebAssertCapture asserts;
  // The third argument turns on own scene mode, in which a successful start creates a current
  // scene but does not run the clock.
  ASSERT_TRUE(p2D->Initialise({}, {}, true, &Text, &Flag));
  EXPECT_EQ(asserts.Count(), 0u);
  // The editor's working scene, with its root.
  ASSERT_TRUE(cVI2_2DSystem::HasCurrentScene());
  EXPECT_NE(p2D->m_pCurrentScene->FindItemByName("SceneRoot"), nullptr);
  EXPECT_TRUE(p2D->IsOwnSceneMode());
  EXPECT_FALSE(p2D->GetClock().IsRunning());
  // Update still succeeds with the clock stopped, but no tick is counted; GraphicalUpdate returns
  // false instead.
  EXPECT_TRUE(p2D->Update(1.0f, 1.0f / 60.0f, 0));
  EXPECT_EQ(p2D->GetClock().GetTickCount(), 0.0);
  EXPECT_FALSE(p2D->GraphicalUpdate(1.0f, 1.0f / 60.0f, 0));
  p2D->Reset();  // the owned scene goes with it
  EXPECT_FALSE(cVI2_2DSystem::HasCurrentScene());
}

}  // namespace cVI2_2DSystemTestCases

// Displays and contexts on the recording driver: initialisation results,
// sizes, presentation, sharing and the display manager's use of them.
#include "qeb/xsogl/XGLDisplay.h"

#include <gtest/gtest.h>

#include "XGLTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XDisplayManager.h"

namespace {

// The driver and the state cache are singletons that outlive each test, while the host is new for
// every one. Install alone leaves the entry points to be set up by the first display that
// initialises.
class XGLDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override { d.Install(); }
  void TearDown() override {
    host.DoneCurrent();
    // Displays local to a test body are gone by now, so the cache must not keep pointing at one of
    // their contexts.
    gl->SetContext(nullptr);
  }
  XGLFakeDriver& d = XGLFakeDriver::Get();
  XGLWindows* gl = XGLWindows::GetInstance();
  XGLTestHost host;
};

TEST_F(XGLDisplayTest, InitialisingWithIdZeroIsRefusedAndLeavesNoWidget) {
  QebAssertCapture capture;
  XGLDisplay display;
  // Both host arguments are usable here, so the result 3 comes from the id alone. The refusal does
  // not block the object: the later call with id 1 gets as far as the device context check.
  EXPECT_EQ(display.Initialise(0, &host, &host), 3);
  EXPECT_EQ(display.GetHWND(), nullptr);
  EXPECT_TRUE(capture.HasExpression("Invalid Display ID when initialising"));
  EXPECT_EQ(display.Initialise(1, &host, nullptr), 8);  // no device context: no context
}

TEST_F(XGLDisplayTest, TheFirstDisplaySetsUpTheEntryPointsAndBecomesCurrent) {
  XGLDisplay display;
  ASSERT_EQ(display.Initialise(1, &host, &host), 0);
  EXPECT_TRUE(gl->IsInitialised());
  // Comparing with the whole constant passes only if every bit of it is set, even if it has
  // several.
  EXPECT_EQ(display.GetFlags() & XGLDisplay::kFlag_ContextReady, XGLDisplay::kFlag_ContextReady);
  EXPECT_EQ(gl->GetContext(), display.GetDisplayContext());
  EXPECT_EQ(display.GetDisplayContext()->GetTextureUnitCount(), 16);
  EXPECT_TRUE(host.IsCurrent());
  display.Present();
  EXPECT_EQ(host.iSwaps, 1);
}

TEST_F(XGLDisplayTest, SetSizeSetsTheViewportOnlyOnceTheEntryPointsExist) {
  XGLDisplay display;
  display.SetSize(640.0f, 480.0f);
  // The projection maps 640 units of width onto the clip range of 2, so m11 is 0.003125. The
  // negative m22 makes y grow downwards.
  EXPECT_FLOAT_EQ(display.GetProjection().m11, 2.0f / 640.0f);
  EXPECT_FLOAT_EQ(display.GetProjection().m22, -2.0f / 480.0f);
  EXPECT_EQ(d.Count("glViewport"), 0u);
  ASSERT_EQ(display.Initialise(1, &host, &host), 0);
  // A size other than 640 by 480 ties the counted viewport call to this SetSize, not to anything
  // Initialise sent.
  display.SetSize(800.0f, 600.0f);
  EXPECT_EQ(d.Count("glViewport(0,0,800,600)"), 1u);
}

TEST_F(XGLDisplayTest, PresentWithoutAWidgetDoesNothing) {
  XGLDisplay display;
  display.Present();
  EXPECT_EQ(host.iSwaps, 0);
  EXPECT_EQ(d.uCallCount, 0u);
}

TEST_F(XGLDisplayTest, ApplyStateLeavesUnknownBindingsAlone) {
  XGLDisplay display;
  ASSERT_EQ(display.Initialise(1, &host, &host), 0);
  XGLContext* pContext = display.GetDisplayContext();
  ASSERT_EQ(pContext->m_Bindings[XGLContextBase::kProgram], -1);
  // Written straight into the record, so the driver hears of buffer 4 only through ApplyState. The
  // program stays at -1, which marks a binding as unknown.
  pContext->m_Bindings[XGLContextBase::kArrayBuffer] = 4;
  d.ClearCalls();
  pContext->ApplyState();
  EXPECT_EQ(d.Count("glUseProgram"), 0u);
  EXPECT_EQ(d.Count("glBindFramebuffer"), 0u);
  EXPECT_EQ(d.Count("glBindBuffer(34962,4)"), 1u);
  EXPECT_EQ(d.Count("glClearColor(0.5,0.5,0.5,1)"), 1u);
  // Force mode left on would send later calls even when the record already matches.
  EXPECT_FALSE(gl->IsForced());
}

TEST_F(XGLDisplayTest, ContextResultsForActivationAndSharing) {
  XGLDisplay display;
  ASSERT_EQ(display.Initialise(1, &host, &host), 0);
  XGLContext* pContext = display.GetDisplayContext();
  QebAssertCapture capture;
  host.bAllowCurrent = false;
  EXPECT_EQ(pContext->MakeCurrent(), 5);
  EXPECT_TRUE(capture.HasExpression("Cannot Make this Context the current one"));
  host.bAllowCurrent = true;
  XGLTestHost other;
  EXPECT_EQ(pContext->ShareFrom(nullptr), 3);
  EXPECT_EQ(pContext->ShareFrom(&other), 6);  // made apart: they cannot share now
  EXPECT_TRUE(capture.HasExpression("Problem Sharing GL Context with another context"));
  EXPECT_FALSE(pContext->IsShared());
  // Equal group numbers let the same call that gave 6 succeed.
  host.iShareGroup = other.iShareGroup = 1;
  EXPECT_EQ(pContext->ShareFrom(&other), 0);
  EXPECT_TRUE(pContext->IsShared());
  XGLContext empty;
  EXPECT_EQ(empty.MakeCurrent(), 3);  // no native context
}

TEST_F(XGLDisplayTest, TheDisplayManagerMakesLaterDisplaysShareTheFirst) {
  XDisplayManager* pManager = XDisplayManager::GetInstance();
  ASSERT_NE(pManager, nullptr);
  // Displays left in the manager would otherwise take the place of the first one, which later
  // displays share with.
  pManager->DestroyAll();
  XGLTestHost second;
  // The groups must match before Create, because sharing is set up there.
  host.iShareGroup = second.iShareGroup = 7;
  auto* pFirst = new XGLDisplay;
  auto* pSecond = new XGLDisplay;
  const uint32_t uFirst = pManager->Create(pFirst, "Game", &host, &host);
  const uint32_t uSecond = pManager->Create(pSecond, "Editor", &second, &second);
  ASSERT_NE(uFirst, 0u);
  ASSERT_NE(uSecond, 0u);
  EXPECT_TRUE(pSecond->GetDisplayContext()->IsShared());
  EXPECT_EQ(pSecond->GetDisplayContext()->GetXGLDisplay(), pSecond);
  EXPECT_EQ(pManager->BeginDisplay(uFirst), 0);
  EXPECT_EQ(gl->GetContext(), pFirst->GetDisplayContext());
  EXPECT_TRUE(HasGlExtension("GL_ARB_multitexture"));
  // A mere prefix of a listed extension name must not match.
  EXPECT_FALSE(HasGlExtension("GL_ARB_multi"));
  // Each end of a display's frame is a flush of the deferred deletions.
  const uint32_t aName[1] = {77};
  // The name outlives the first EndDisplay and reaches the driver by the second.
  gl->DeleteTextures(1, aName);
  pManager->EndDisplay();
  EXPECT_EQ(d.Count("glDeleteTextures(77)"), 0u);
  EXPECT_EQ(pManager->BeginDisplay(uFirst), 0);
  pManager->EndDisplay();
  EXPECT_EQ(d.Count("glDeleteTextures(77)"), 1u);
  // This has to run before the local host goes out of scope, since the second display was given
  // its address.
  pManager->DestroyAll();
  EXPECT_EQ(gl->GetContext(), nullptr);  // the state cache forgot the records that went
}

}  // namespace

// The state cache on the recording driver: which requests reach the driver,
// the blend lock and alpha-write mode, force mode, the matrix and
// framebuffer stacks, and the re-application when contexts switch.
#include "qeb/xsogl/XGLBase.h"

#include <gtest/gtest.h>

#include "XGLTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"

TEST_F(XGLFakeContextTest, EnableTwiceCallsTheDriverOnce) {
  EXPECT_TRUE(gl->Enable(XGL_DEPTH_TEST));
  EXPECT_FALSE(gl->Enable(XGL_DEPTH_TEST));
  EXPECT_EQ(d.Count("glEnable(2929)"), 1u);
  EXPECT_TRUE(gl->IsEnabled(XGL_DEPTH_TEST));
  EXPECT_TRUE(gl->Disable(XGL_DEPTH_TEST));
  EXPECT_FALSE(gl->Disable(XGL_DEPTH_TEST));
  EXPECT_FALSE(gl->IsEnabled(XGL_DEPTH_TEST));
  EXPECT_EQ(d.Count("glDisable(2929)"), 1u);
}

TEST_F(XGLFakeContextTest, TextureTargetsChangeOnlyTheUnitRecord) {
  EXPECT_TRUE(gl->Enable(XGL_TEXTURE_2D));
  EXPECT_TRUE(gl->IsEnabled(XGL_TEXTURE_2D));
  EXPECT_TRUE(gl->Disable(XGL_TEXTURE_3D));
  // The answer follows the unit's target, whatever its enabled flag says.
  EXPECT_TRUE(gl->IsEnabled(XGL_TEXTURE_2D));
  EXPECT_EQ(d.uCallCount, 0u);
}

TEST_F(XGLFakeContextTest, TheBlendLockKeepsBlendingAsItIs) {
  gl->SetBlendLocked(true);
  EXPECT_TRUE(gl->Enable(XGL_BLEND));
  EXPECT_FALSE(gl->IsEnabled(XGL_BLEND));
  gl->BlendFunc(XGL_ONE, XGL_ONE);
  gl->BlendEquation(0x800B);
  EXPECT_EQ(d.uCallCount, 0u);
  EXPECT_EQ(pContext->m_BlendFactors[0], XGL_SRC_ALPHA);
  gl->SetBlendLocked(false);
  gl->BlendFunc(XGL_ONE, XGL_ONE);
  EXPECT_EQ(d.Count("glBlendFuncSeparate(1,1,1,1)"), 1u);
}

TEST_F(XGLFakeContextTest, AlphaWriteModeKeepsAccumulatingAlpha) {
  gl->SetAlphaWriteMode(true);
  gl->BlendFunc(XGL_SRC_ALPHA, XGL_ONE_MINUS_SRC_ALPHA);
  ASSERT_EQ(d.calls.size(), 1u);
  EXPECT_EQ(d.calls[0], "glBlendFuncSeparate(770,771,1,771)");
  gl->BlendEquationSeparate(XGL_FUNC_ADD, 0x800A);
  EXPECT_EQ(d.calls.size(), 1u);  // the alpha equation is forced to add: nothing changed
  gl->BlendFunci(2, XGL_ONE, XGL_ONE);
  EXPECT_EQ(d.calls.back(), "glBlendFuncSeparatei(2,1,1,1,771)");
}

// A depth clear takes the stencil with it (one fill of a combined buffer)
// for as long as no stencil test has been on, since no stencil value was
// drawn; once one has been on, even if it is off again, the stencil drawn
// since is kept. Clears without the depth are sent as asked, and a new
// initialisation starts without stencil values again.
TEST_F(XGLFakeContextTest, ADepthClearTakesTheStencilUntilAStencilTestHasBeenOn) {
  const auto cleared = [this](uint32_t uMask) {
    d.ClearCalls();
    gl->Clear(uMask);
    for (const std::string& s : d.calls)
      if (s.rfind("glClear(", 0) == 0) return s;
    return std::string("none");
  };
  EXPECT_EQ(cleared(XGL_DEPTH_BUFFER_BIT), "glClear(1280)");
  EXPECT_EQ(cleared(XGL_COLOR_BUFFER_BIT | XGL_DEPTH_BUFFER_BIT), "glClear(17664)");
  EXPECT_EQ(cleared(XGL_COLOR_BUFFER_BIT), "glClear(16384)");
  gl->Enable(XGL_STENCIL_TEST);
  gl->Disable(XGL_STENCIL_TEST);
  EXPECT_EQ(cleared(XGL_DEPTH_BUFFER_BIT), "glClear(256)");
  EXPECT_EQ(cleared(XGL_DEPTH_BUFFER_BIT | XGL_STENCIL_BUFFER_BIT), "glClear(1280)");
  ASSERT_EQ(d.InstallAndInitialise(), 0);
  EXPECT_EQ(cleared(XGL_DEPTH_BUFFER_BIT), "glClear(1280)");
}

TEST_F(XGLFakeContextTest, AnEmptyViewportIsRecordedButNeverSent) {
  gl->Viewport(0, 0, 0, 480);
  EXPECT_EQ(pContext->m_Viewport[3], 480.0f);
  gl->Viewport(0, 0, 0, 480);
  EXPECT_EQ(d.uCallCount, 0u);
  gl->Viewport(0, 0, 640, 480);
  gl->SetViewport(0.0f, 0.0f, 640.0f, 480.0f);
  EXPECT_EQ(d.Count("glViewport(0,0,640,480)"), 1u);
  gl->Scissor(0, 0, -1, 10);
  EXPECT_EQ(d.Count("glScissor"), 0u);
}

TEST_F(XGLFakeContextTest, TheFirstFramebufferBindAfterAResetReachesTheDriver) {
  host.uDefaultFramebuffer = 7;  // a toolkit's own "screen"
  pContext = std::make_unique<XGLContext>();
  ASSERT_EQ(pContext->Create(1, &host, nullptr), 0);
  d.ClearCalls();
  EXPECT_EQ(gl->GetBoundFramebuffer(), -1);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
  gl->BindFramebuffer(XGL_FRAMEBUFFER, 0);
  ASSERT_EQ(d.calls.size(), 1u);
  EXPECT_EQ(d.calls[0], "glBindFramebuffer(36160,7)");
  EXPECT_EQ(gl->GetBoundFramebuffer(), 0);
}

// A framebuffer bound for a moment gives back the one before, even when
// the record did not know it yet: an unknown binding handed back as is
// would bind a framebuffer nobody made, and every draw after it would be
// lost.
TEST_F(XGLFakeContextTest, TheFramebufferToRestoreAfterAResetIsTheDriversBinding) {
  host.uDefaultFramebuffer = 7;
  const struct {
    int32_t iDriverBinding;
    uint32_t uWant;
    const char* pszWhat;
  } kCases[] = {
      {7, 0u, "the host's own framebuffer is the record's 0"},
      {5, 5u, "another bound framebuffer is kept as it is"},
  };
  for (const auto& k : kCases) {
    SCOPED_TRACE(k.pszWhat);
    pContext = std::make_unique<XGLContext>();
    ASSERT_EQ(pContext->Create(1, &host, nullptr), 0);
    d.integers[0x8CA6] = k.iDriverBinding;
    d.ClearCalls();
    ASSERT_EQ(gl->GetBoundFramebuffer(), -1);
    const uint32_t uSaved = gl->GetFramebufferToRestore();
    EXPECT_EQ(uSaved, k.uWant);
    EXPECT_EQ(d.Count("glGetIntegerv"), 1u);
    EXPECT_EQ(gl->GetBoundFramebuffer(), static_cast<int32_t>(k.uWant)) << "the record keeps what it read";
    // Bound for a moment and given back: the driver ends where it was.
    gl->BindFramebuffer(XGL_FRAMEBUFFER, 9);
    EXPECT_EQ(gl->GetFramebufferToRestore(), 9u);
    gl->BindFramebuffer(XGL_FRAMEBUFFER, uSaved);
    ASSERT_FALSE(d.calls.empty());
    EXPECT_EQ(d.calls.back(), "glBindFramebuffer(36160," + std::to_string(k.uWant == 0 ? 7 : k.uWant) + ")");
    EXPECT_EQ(d.Count("glGetIntegerv"), 1u) << "a known binding is not asked of the driver again";
  }
  d.integers.erase(0x8CA6);
}

TEST_F(XGLFakeContextTest, MatrixStacks) {
  const float aScale[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
  gl->LoadMatrix(aScale);
  gl->PushMatrix();
  float aTop[16];
  gl->GetTopMatrix(aTop);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(aTop[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;  // identity, not a copy
  gl->PopMatrix();
  gl->Translate(1.0f, 2.0f, 3.0f);
  const float* pTop = gl->GetTopMatrix();
  EXPECT_EQ(pTop[0], 2.0f);
  // top x translation, rows times columns: the translation row is not scaled.
  EXPECT_EQ(pTop[12], 1.0f);
  EXPECT_EQ(pTop[13], 2.0f);
  EXPECT_EQ(pTop[14], 3.0f);
  gl->MatrixMode(XGL_PROJECTION);
  EXPECT_EQ(gl->GetTopMatrix()[0], 1.0f);
  QebAssertCapture capture;
  gl->MatrixMode(0x1234);
  EXPECT_EQ(pContext->m_MatrixMode, XGL_PROJECTION);
  gl->PopMatrix();
  gl->PopMatrix();  // the stack is empty now
  EXPECT_TRUE(capture.HasExpression("bad matrix mode"));
  EXPECT_TRUE(capture.HasExpression("m_pEnd > m_pStart"));
  EXPECT_EQ(d.uCallCount, 0u);
}

TEST_F(XGLFakeContextTest, FramebufferStack) {
  QebAssertCapture capture;
  gl->PopFramebuffer();
  EXPECT_EQ(gl->GetFramebufferStackCount(), 0u);
  EXPECT_EQ(gl->GetTopFramebuffer(), 0u);
  gl->PushFramebuffer(4);
  EXPECT_EQ(gl->GetTopFramebuffer(), 4u);
  gl->PushFramebuffer(0);  // reported, and kept as asked
  EXPECT_EQ(gl->GetFramebufferStackCount(), 2u);
  for (uint32_t i = 0; i < XGL_MAX_FRAMEBUFFERS + 5; ++i) gl->PushFramebuffer(10 + i);
  EXPECT_EQ(gl->GetFramebufferStackCount(), XGL_MAX_FRAMEBUFFERS);  // never past the stack
  EXPECT_TRUE(capture.HasExpression("m_FBOIndex >= 1"));
  EXPECT_TRUE(capture.HasExpression("fbo"));
}

TEST_F(XGLFakeContextTest, ForceModeSendsWithoutRecordingWhereTheRuleSaysSo) {
  gl->SetForced(true);
  gl->DepthRange(0.25, 0.75);
  gl->SetForced(false);
  gl->DepthRange(0.25, 0.75);  // the forced call was not recorded
  EXPECT_EQ(d.Count("glDepthRange(0.25,0.75)"), 2u);
  gl->DepthRange(0.25, 0.75);
  EXPECT_EQ(d.Count("glDepthRange(0.25,0.75)"), 2u);
}

TEST_F(XGLFakeContextTest, ACapabilityBeyondTheSetIsRefusedWithAReport) {
  QebAssertCapture capture;
  EXPECT_TRUE(gl->Enable(XGL_BLEND));
  EXPECT_FALSE(gl->Enable(XGL_MAX_CAPABILITY_ID));
  EXPECT_FALSE(gl->Enable(0xFFFFFFFFu));
  EXPECT_FALSE(gl->Disable(0x100000u));
  EXPECT_FALSE(gl->IsEnabled(0xFFFFFFFFu));
  EXPECT_TRUE(capture.HasExpression("beyond the enabled set"));
  EXPECT_EQ(d.Count("glEnable(") + d.Count("glDisable("), 1u);
  EXPECT_TRUE(gl->IsEnabled(XGL_BLEND));  // nothing else was touched
  EXPECT_TRUE(gl->Enable(XGL_MAX_CAPABILITY_ID - 1));
}

TEST_F(XGLFakeContextTest, WithoutAContextOnlyTheEnabledSetAndTheBindsWork) {
  gl->SetContext(nullptr);
  gl->DepthFunc(0x0201);
  gl->ClearColor(1, 0, 0, 1);
  EXPECT_EQ(d.uCallCount, 0u);
  EXPECT_TRUE(gl->Enable(XGL_CULL_FACE));
  EXPECT_TRUE(gl->BindBuffer(XGL_ARRAY_BUFFER, 3));
  EXPECT_TRUE(gl->BindBuffer(XGL_ARRAY_BUFFER, 3));
  EXPECT_EQ(gl->GetBoundFramebuffer(), -1);
  EXPECT_FALSE(gl->Enable(XGL_TEXTURE_2D));  // texture targets need a unit record
  EXPECT_EQ(d.Count("glBindBuffer(34962,3)"), 2u);
  EXPECT_EQ(d.Count("glEnable(2884)"), 1u);
}

TEST_F(XGLFakeContextTest, SwitchingContextsReappliesTheNewRecordsState) {
  gl->Enable(XGL_BLEND);
  gl->UseProgram(12);
  XGLTestHost other;
  XGLContext second;
  ASSERT_EQ(second.Create(2, &other, nullptr), 0);
  // The new record pushes its own state, and the capabilities the back-end
  // holds enabled; its unknown bindings stay untouched.
  EXPECT_EQ(d.Count("glClearColor(0.5,0.5,0.5,1)"), 1u);
  EXPECT_EQ(d.Count("glBlendFuncSeparate(770,771,770,771)"), 1u);
  EXPECT_EQ(d.Count("glEnable(3042)"), 2u);
  EXPECT_EQ(d.Count("glDisable(2929)"), 1u);  // forced off as the set says
  EXPECT_EQ(d.Count("glViewport"), 0u);       // the viewport is still unknown
  EXPECT_EQ(d.Count("glUseProgram"), 1u);     // only the first context's own
  d.ClearCalls();
  ASSERT_EQ(pContext->MakeCurrent(), 0);
  EXPECT_EQ(d.Count("glUseProgram(12)"), 1u);
  EXPECT_FALSE(gl->IsForced());
  d.ClearCalls();
  gl->UseProgram(12);
  EXPECT_EQ(d.uCallCount, 0u);  // record and driver agree after the switch
}

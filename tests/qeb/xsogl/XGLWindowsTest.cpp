// The entry-point table on the recording driver: extension tests, binding
// by name, the guarded groups and the failure answers.
#include "qeb/xsogl/XGLWindows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "XGLFakeDriver.h"
#include "XGLTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// The macro expands to one comparison per entry of the bound list, so an entry added to that list
// is checked here without further work. One non-null pointer is enough to make the answer false.
bool XGLWindowsTest_AllBoundNull(const XGLBase::BoundTable& t) {
  bool bAllNull = true;
#define XGLWINDOWSTEST_CHECK(ret, Name, params, args, core, alt) bAllNull = bAllNull && t.Name == nullptr;
  XGL_BOUND_ENTRIES(XGLWINDOWSTEST_CHECK)
#undef XGLWINDOWSTEST_CHECK
  return bAllNull;
}

}  // namespace

TEST(XGLWindowsTest, ExtensionsAreWholeTokensAndTheLastNeedsNoTrailingSpace) {
  XGLFakeDriver& d = XGLFakeDriver::Get();
  // Install without Initialise: the extension test has to work on a table that is not yet bound.
  d.Install();
  d.strExtensions = "GL_ARB_one GL_EXT_two";
  XGLWindows* gl = XGLWindows::GetInstance();
  EXPECT_TRUE(gl->IsExtensionSupported("GL_ARB_one"));
  EXPECT_TRUE(gl->IsExtensionSupported("GL_EXT_two"));
  EXPECT_FALSE(gl->IsExtensionSupported("GL_ARB_on"));   // a prefix of a token
  EXPECT_FALSE(gl->IsExtensionSupported("GL_EXT_tw"));   // a prefix of the last token
  EXPECT_FALSE(gl->IsExtensionSupported("GL_EXT_two "));
  EXPECT_FALSE(gl->IsExtensionSupported(nullptr));
  // Changed without another Install, so the answer has to follow the driver's present string and
  // not one kept from the checks before.
  d.strExtensions.clear();
  EXPECT_FALSE(gl->IsExtensionSupported("GL_ARB_one"));
}

TEST(XGLWindowsTest, WithoutVertexBufferObjectsTheBufferWrappersDoNothing) {
  XGLFakeDriver& d = XGLFakeDriver::Get();
  d.Install();
  // Just the extension string is reduced. The driver still has glBindBuffer and the rest in its
  // table, so the wrappers must hold back because of the missing extension, not because a lookup
  // failed.
  d.strExtensions = "GL_EXT_framebuffer_object GL_ARB_multitexture";
  XGLWindows* gl = XGLWindows::GetInstance();
  ASSERT_EQ(gl->Initialise(), 0);
  XGLTestHost host;
  XGLContext context;
  ASSERT_EQ(context.Create(1, &host, nullptr), 0);
  // Creating the context may call the driver; clearing here leaves uCallCount to the wrappers
  // under test.
  d.ClearCalls();
  EXPECT_FALSE(gl->SupportsVertexBufferObjects());
  EXPECT_FALSE(gl->BindBuffer(XGL_ARRAY_BUFFER, 5));
  uint32_t aNames[2] = {0, 0};
  gl->GenBuffers(2, aNames);
  gl->BufferData(XGL_ARRAY_BUFFER, 16, aNames, XGL_STATIC_DRAW);
  EXPECT_EQ(gl->MapBuffer(XGL_ARRAY_BUFFER, 0x88B9), nullptr);
  EXPECT_FALSE(gl->IsBuffer(1));
  // GenBuffers must leave the caller's array as it was, so the zeros put in beforehand are still
  // there.
  EXPECT_EQ(aNames[0], 0u);
  EXPECT_EQ(d.uCallCount, 0u) << (d.calls.empty() ? "" : d.calls.front());
  // The table is a shared instance that outlives this test, while context and host are locals, so
  // it must let go of them before they are destroyed.
  gl->SetContext(nullptr);
}

TEST(XGLWindowsTest, S3TCAndTextureCompressionAlwaysAgree) {
  XGLFakeDriver& d = XGLFakeDriver::Get();
  // The three strings stand for neither feature, both, and S3TC without general compression. The
  // check compares the two answers with each other and does not fix what they are, so the third
  // case passes with either answer as long as they match.
  for (const char* pszExtensions : {"GL_ARB_vertex_buffer_object", "GL_ARB_texture_compression GL_EXT_texture_compression_s3tc",
                                    "GL_EXT_texture_compression_s3tc"}) {
    d.Install();
    // Set after Install, which would otherwise put the default list back, and before Initialise.
    d.strExtensions = pszExtensions;
    XGLWindows* gl = XGLWindows::GetInstance();
    ASSERT_EQ(gl->Initialise(), 0);
    EXPECT_EQ(gl->SupportsS3TCCompression(), gl->SupportsTextureCompression()) << pszExtensions;
  }
}

TEST(XGLWindowsTest, InitialiseReadsTheLimitsAndBindsTheCoreNameBeforeTheExtensionName) {
  XGLFakeDriver& d = XGLFakeDriver::Get();
  d.Install();
  // Hides the core spelling alone, which forces the table on to the extension spelling.
  d.missing = {"glActiveTexture"};
  XGLWindows* gl = XGLWindows::GetInstance();
  ASSERT_EQ(gl->Initialise(), 0);
  EXPECT_TRUE(gl->IsInitialised());
  EXPECT_EQ(gl->MaxTextureUnits(), 16);  // the larger of the two unit queries
  EXPECT_EQ(gl->MaxModelviewStackDepth(), 32);
  EXPECT_EQ(gl->MaxRectangleTextureSize(), 8192);
  EXPECT_EQ(gl->GetMaxDrawBuffers(), 8);
  EXPECT_EQ(gl->MaxFixedLimit(), 16);
  const XGLBase::BoundTable& t = gl->GetBoundTable();
  EXPECT_EQ(reinterpret_cast<void*>(t.BindBuffer), XGLFakeDriver::Lookup(&d, "glBindBuffer"));
  // Without the core name the extension's is taken.
  EXPECT_NE(t.ActiveTexture, nullptr);
  // Looking up the hidden core name answers null, so a non-null pointer here can only have come by
  // way of the ARB name.
  EXPECT_EQ(reinterpret_cast<void*>(t.ActiveTexture), XGLFakeDriver::Lookup(&d, "glActiveTextureARB"));
  EXPECT_NE(t.MultiTexCoord4sv, nullptr);
  EXPECT_NE(t.UniformMatrix4x3fv, nullptr);
}

TEST(XGLWindowsTest, ADriverWithoutDrawBuffersFailsInitialiseAndBindsNothing) {
  XGLFakeDriver& d = XGLFakeDriver::Get();
  d.Install();
  // With no entry for this query the fake writes nothing into the caller's variable, and
  // Initialise is expected to give up.
  d.integers.erase(0x8824);
  // Created before Initialise so that the report raised inside it is captured.
  QebAssertCapture capture;
  XGLWindows* gl = XGLWindows::GetInstance();
  EXPECT_EQ(gl->Initialise(), 1);
  EXPECT_FALSE(gl->IsInitialised());
  // No name is hidden from lookup in this test, so null pointers show that the failed Initialise
  // left nothing bound.
  EXPECT_TRUE(XGLWindowsTest_AllBoundNull(gl->GetBoundTable()));
  EXPECT_TRUE(capture.HasExpression("No Draw Buffers"));
}

TEST(XGLWindowsTest, CheckFramebufferStatusIsUnsupportedUntilInitialisedThenAsksTheDriver) {
  XGLFakeDriver& d = XGLFakeDriver::Get();
  d.Install();
  XGLWindows* gl = XGLWindows::GetInstance();
  // uFramebufferStatus still has its default here, so the unsupported answer is the wrapper's own.
  // The same holds for the next stage, initialised but without a context; the warning text tells
  // the two apart.
  EXPECT_EQ(gl->CheckFramebufferStatus(12), XGL_FRAMEBUFFER_UNSUPPORTED);
  EXPECT_STREQ(XGL_LastWarning(), "CheckFramebufferStatus --> FrameBuffer[12] --> zGL is not initialised");
  ASSERT_EQ(gl->Initialise(), 0);
  EXPECT_EQ(gl->CheckFramebufferStatus(12), XGL_FRAMEBUFFER_UNSUPPORTED);
  EXPECT_STREQ(XGL_LastWarning(), "CheckFramebufferStatus --> FrameBuffer[12] --> zGL has no context");
  XGLTestHost host;
  XGLContext context;
  ASSERT_EQ(context.Create(1, &host, nullptr), 0);
  // From here a context is current and the driver's answer is passed through, with the warning
  // naming the status.
  d.uFramebufferStatus = 0x8CD6;
  EXPECT_EQ(gl->CheckFramebufferStatus(3), 0x8CD6u);
  EXPECT_STREQ(XGL_LastWarning(), "CheckFramebufferStatus --> FrameBuffer[3] --> Incomplete Attachment");
  d.uFramebufferStatus = XGL_FRAMEBUFFER_COMPLETE;
  EXPECT_EQ(gl->CheckFramebufferStatus(3), XGL_FRAMEBUFFER_COMPLETE);
  gl->SetContext(nullptr);
}

TEST_F(XGLFakeContextTest, BindBufferSkipsTheNameAlreadyBound) {
  // The result tells whether the driver was called: true for a new name, false when the cached one
  // matches.
  EXPECT_TRUE(gl->BindBuffer(XGL_ARRAY_BUFFER, 5));
  EXPECT_FALSE(gl->BindBuffer(XGL_ARRAY_BUFFER, 5));
  EXPECT_TRUE(gl->BindBuffer(XGL_ELEMENT_ARRAY_BUFFER, 5));  // another target has its own record
  EXPECT_EQ(d.Count("glBindBuffer(34962,5)"), 1u);
  EXPECT_EQ(d.Count("glBindBuffer(34963,5)"), 1u);
  QebAssertCapture capture;
  EXPECT_TRUE(gl->BindBuffer(0x8C8E, 2));  // unknown to the cache: reported, still bound
  // A target without a cache slot cannot be skipped, so the repeated bind reaches the driver again
  // and the count below is 2.
  EXPECT_TRUE(gl->BindBuffer(0x8C8E, 2));
  EXPECT_EQ(d.Count("glBindBuffer(35982,2)"), 2u);
  EXPECT_TRUE(capture.HasExpression("Unknow Buffer Target"));
}

TEST_F(XGLFakeContextTest, ActiveTextureCallsTheDriverOnceUnlessForced) {
  gl->ActiveTexture(XGL_TEXTURE0 + 3);
  gl->ActiveTexture(XGL_TEXTURE0 + 3);
  EXPECT_EQ(d.Count("glActiveTexture(33987)"), 1u);
  // The context keeps the zero-based unit, 3, while the driver receives the enum value: 33984 + 3
  // = 33987.
  EXPECT_EQ(pContext->m_current_texture_channel, 3);
  // Forcing bypasses the comparison with the cached unit, so both calls go through and the count
  // rises from 1 to 3. It is switched off again because the table is shared with later tests.
  gl->SetForced(true);
  gl->ActiveTexture(XGL_TEXTURE0 + 3);
  gl->ActiveTexture(XGL_TEXTURE0 + 3);
  gl->SetForced(false);
  EXPECT_EQ(d.Count("glActiveTexture(33987)"), 3u);
  QebAssertCapture capture;
  gl->ActiveTexture(2);  // below GL_TEXTURE0
  // Either spelling is accepted, since the captured text depends on how the constant is written in
  // the assertion.
  EXPECT_TRUE(capture.HasExpression("texture >= GL_TEXTURE0") || capture.HasExpression("texture >= XGL_TEXTURE0"));
  EXPECT_EQ(d.Count("glActiveTexture(2)"), 0u);
}

TEST_F(XGLFakeContextTest, DeletingProgramsShadersAndBoundFramebuffers) {
  gl->DeleteProgram(0);  // not a program: the driver is not asked to delete it
  gl->DeleteProgram(9);
  gl->DeleteShader(4);
  EXPECT_EQ(d.Count("glDeleteProgram("), 1u);
  EXPECT_EQ(d.Count("glDeleteShader(4)"), 1u);
  // Framebuffer 6 is bound and then deleted as the second of two names, so the wrapper has to
  // search the whole array. It must bind 0 before the delete, and its cached binding must follow.
  gl->BindFramebuffer(XGL_FRAMEBUFFER, 6);
  const uint32_t aNames[2] = {5, 6};
  d.ClearCalls();
  gl->DeleteFramebuffers(2, aNames);
  ASSERT_EQ(d.calls.size(), 2u);
  EXPECT_EQ(d.calls[0], "glBindFramebuffer(36160,0)");
  // This function keeps the generic fake, so the names print as p and not as a list.
  EXPECT_EQ(d.calls[1], "glDeleteFramebuffers(2,p)");
  EXPECT_EQ(gl->GetBoundFramebuffer(), 0);
  const uint32_t aZero[1] = {0};
  // A lone name 0 and a count of 0 must both stay away from the driver, which leaves the record at
  // two calls.
  gl->DeleteFramebuffers(1, aZero);
  gl->DeleteRenderbuffers(0, aNames);
  EXPECT_EQ(d.calls.size(), 2u);
}

TEST(XGLWindowsTest, TheWarningRoutineFormatsBoundedAndNeverTakesDataAsFormat) {
  QebAssertCapture capture;
  // Each % sequence would read or write through an argument that was not passed if this text were
  // ever used as the format.
  const std::string strData = "100%s%n%x";
  XGL_InternalWarn("%s", strData.c_str());
  EXPECT_STREQ(XGL_LastWarning(), "100%s%n%x");
  EXPECT_TRUE(capture.HasExpression("100%s%n%x"));
  const std::string strLong(5000, 'a');
  XGL_InternalWarnSilent("%s", strLong.c_str());
  // 5000 characters are cut to 1023 and the result is still null-terminated, which strlen relies
  // on.
  EXPECT_EQ(std::strlen(XGL_LastWarning()), 1023u);
  void (*pfnWarn)(const char*, ...) = &XGL_InternalWarn;  // a null format, past the compiler's check
  pfnWarn(nullptr);
  EXPECT_TRUE(capture.HasExpression("does not accept a NULL buffer"));
}

// The frame capture for broadcasting: its start-up checks, its choice of
// buffer, and the render context handing it the "DRC_Twitch" canvas at each
// frame's end, on the recording driver and on llvmpipe through EGL.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "XGLFakeDriver.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLDefs.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XOglTwitch.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/SceneLibraryStart.h"
#include "sys/gl/SysGlEgl.h"

namespace {

constexpr const char* kNoTexture = "XOglTwitch --> You must have a CaptureFrom Texture to Initialise the OglTwitch API";
constexpr const char* kNoPreInitialise = "XOglTwitch --> You need to PreInitialise TwitchAPI with a CaptureTexture";
constexpr const char* kNoList = "XOglTwitch --> You need to define a list of buffers when initialising OGLTwitch";
constexpr const char* kNoCount = "XOglTwitch --> You must have at least 2 buffers to use this system";
constexpr const char* kNullBuffer = "pTwitchBuffer != NULL";

class XOglTwitchTest : public ::testing::Test {
 protected:
  static constexpr int16_t kWidth = 4, kHeight = 2;
  static constexpr size_t kBytes = size_t{kWidth} * kHeight * 4;

  void SetUp() override {
    StartSceneLibraryOnce();
    ASSERT_EQ(XGLFakeDriver::Get().InstallAndInitialise(), 0);
    ASSERT_EQ(m_Record.Create(1, &m_Host, nullptr), 0);
    m_pContext = new XOglContext();
    m_pContext->AddRef();
    ASSERT_EQ(m_pContext->CreateRenderSurface("DRS_Twitch", kWidth, kHeight, XImage::kImageFormat_A8R8G8B8), 0);
    m_pSurface = m_pContext->FindNamedRenderSurface("DRS_Twitch");
    ASSERT_NE(m_pSurface, nullptr);
    m_pSurface->m_Texture->m_uTextureName = 77;
    for (auto& buffer : m_Buffers) buffer.assign(kBytes, 0xCD);
    // What the driver's texture holds: byte i is i.
    Driver().texImage.resize(kBytes);
    for (size_t i = 0; i < kBytes; ++i) Driver().texImage[i] = static_cast<uint8_t>(i);
  }
  void TearDown() override {
    m_pContext->Release();
    Driver().texImage.clear();
    XGLWindows::GetInstance()->SetContext(nullptr);
  }
  XGLFakeDriver& Driver() { return XGLFakeDriver::Get(); }
  XOglTwitch& Twitch() { return *m_pContext->GetContextImpl(); }
  // Pre-initialised, given uCount buffers, sized and switched on.
  void Ready(uint32_t uCount) {
    void* apBuffers[3] = {m_Buffers[0].data(), m_Buffers[1].data(), m_Buffers[2].data()};
    ASSERT_TRUE(Twitch().PreInitialise(m_pSurface));
    ASSERT_TRUE(Twitch().Initialise(apBuffers, uCount));
    Twitch().SetCaptureSize(kWidth, kHeight);
    Twitch().SetCaptureSize(kWidth, kHeight);
    Twitch().SetCapturing(true);
    Driver().ClearCalls();
  }
  bool Filled(size_t i) const { return m_Buffers[i] == XGLFakeDriver::Get().texImage; }
  bool Untouched(size_t i) const { return m_Buffers[i] == std::vector<uint8_t>(kBytes, 0xCD); }

  XGLTestHost m_Host;
  XGLContext m_Record;
  XOglContext* m_pContext = nullptr;
  XTextureMap* m_pSurface = nullptr;
  std::vector<uint8_t> m_Buffers[3];
};

// Each refusal is reported with its own message, shuts the capture down and
// fails; one buffer is enough, and a null buffer pointer is said but taken.
TEST_F(XOglTwitchTest, StartUpRefusesWhatIsMissingWithItsMessage) {
  struct Case {
    const char* pszName;
    bool bPreInitialise;  // with the surface (false: with no texture)
    bool bList;
    uint32_t uCount;
    bool bNullFirst;
    bool bPreResult, bResult;
    const char* pszMessage;  // null: nothing reported
  } const kCases[] = {
      {"no texture", false, true, 2, false, false, false, kNoPreInitialise},
      {"no list", true, false, 2, false, true, false, kNoList},
      {"no count", true, true, 0, false, true, false, kNoCount},
      {"one buffer", true, true, 1, false, true, true, nullptr},
      {"two buffers", true, true, 2, false, true, true, nullptr},
      {"a null buffer", true, true, 2, true, true, true, kNullBuffer},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    XOglTwitch twitch;
    void* apBuffers[2] = {c.bNullFirst ? nullptr : m_Buffers[0].data(), m_Buffers[1].data()};
    QebAssertCapture capture;
    EXPECT_EQ(twitch.PreInitialise(c.bPreInitialise ? m_pSurface : nullptr), c.bPreResult);
    EXPECT_EQ(twitch.IsPreInitialised(), c.bPreResult);
    if (!c.bPreInitialise) {
      EXPECT_TRUE(capture.HasExpression(kNoTexture));
      capture.Clear();
    }
    twitch.SetCaptureSize(8, 8);  // a failed start-up resets it
    EXPECT_EQ(twitch.Initialise(c.bList ? apBuffers : nullptr, c.uCount), c.bResult);
    EXPECT_EQ(twitch.IsInitialised(), c.bResult);
    if (c.pszMessage) {
      EXPECT_EQ(capture.Count(), 1u);
      EXPECT_TRUE(capture.HasExpression(c.pszMessage));
    } else {
      EXPECT_EQ(capture.Count(), 0u);
    }
    EXPECT_EQ(twitch.GetBufferCount(), c.bResult ? c.uCount : 0u);
    if (c.bResult) {
      // Made free and empty, one per pointer; a second start-up changes nothing.
      EXPECT_EQ(twitch.FindFreeBuffer(), twitch.GetBuffer(0));
      EXPECT_EQ(twitch.FindBuffer(m_Buffers[1].data()), c.uCount > 1 ? twitch.GetBuffer(1) : nullptr);
      EXPECT_FALSE(twitch.GetBuffer(0)->HasData());
      EXPECT_TRUE(twitch.PreInitialise(nullptr));
      EXPECT_TRUE(twitch.Initialise(nullptr, 0));
      EXPECT_EQ(twitch.GetBufferCount(), c.uCount);
    } else {
      EXPECT_EQ(twitch.GetCaptureWidth(), -1);
      EXPECT_TRUE(twitch.IsSizeChanged());
      EXPECT_EQ(twitch.FindFreeBuffer(), nullptr);
    }
  }
}

TEST_F(XOglTwitchTest, ShutdownLetsGoOfEverythingButThePreInitialisation) {
  Ready(2);
  Twitch().GetBuffer(1)->SetState(XOglTwitchBuffer::kHeld);
  EXPECT_EQ(Twitch().Shutdown(), -1);
  EXPECT_FALSE(Twitch().IsInitialised());
  EXPECT_TRUE(Twitch().IsPreInitialised());
  EXPECT_FALSE(Twitch().IsCapturing());
  EXPECT_EQ(Twitch().GetBufferCount(), 0u);
  EXPECT_EQ(Twitch().GetCaptureTexture(), nullptr);
  EXPECT_EQ(Twitch().GetCurrentBuffer(), nullptr);
  EXPECT_EQ(Twitch().GetCaptureWidth(), -1);
  EXPECT_EQ(Twitch().GetCaptureHeight(), -1);
  EXPECT_TRUE(Twitch().IsSizeChanged());
  EXPECT_EQ(Twitch().FindBuffer(m_Buffers[0].data()), nullptr);
  Twitch().SetCapturing(true);  // only while initialised
  EXPECT_FALSE(Twitch().IsCapturing());

  // Started again, the first size after the reset only notes the change.
  void* apBuffers[2] = {m_Buffers[0].data(), m_Buffers[1].data()};
  ASSERT_TRUE(Twitch().Initialise(apBuffers, 2));
  Twitch().SetCapturing(true);
  Twitch().SetCaptureSize(kWidth, kHeight);
  EXPECT_TRUE(Twitch().Capture(m_pSurface));
  EXPECT_EQ(Driver().Count("glGetTexImage"), 0u);
  EXPECT_TRUE(Untouched(0));
  Twitch().SetCaptureSize(kWidth, kHeight);
  EXPECT_FALSE(Twitch().IsSizeChanged());
  EXPECT_TRUE(Twitch().Capture(m_pSurface));
  EXPECT_EQ(Driver().Count("glGetTexImage(3553,0,6408,5121"), 1u);
  EXPECT_TRUE(Filled(0));
  EXPECT_TRUE(Twitch().GetBuffer(0)->HasData());
  EXPECT_TRUE(Twitch().GetBuffer(0)->IsFree());
  // Another size stops capturing until it is stated again.
  Twitch().SetCaptureSize(1280, 720);
  EXPECT_TRUE(Twitch().IsSizeChanged());
}

// A never-filled free buffer is taken first, else the last free one; a
// frame with every buffer busy is dropped; a texture of another size than
// the buffers are made for is not read into them.
TEST_F(XOglTwitchTest, ACaptureGoesIntoAFreeBufferPreferringAnEmptyOne) {
  constexpr int32_t F = XOglTwitchBuffer::kFree, W = XOglTwitchBuffer::kBeingWritten, H = XOglTwitchBuffer::kHeld;
  struct Case {
    const char* pszName;
    uint32_t uCount;
    int32_t aState[3];
    bool aFilledBefore[3];
    int16_t iImageWidth;
    bool bResult;
    int32_t iInto;  // -1: no buffer written
  } const kCases[] = {
      {"first filled, second empty", 3, {F, F, F}, {true, false, false}, kWidth, true, 1},
      {"all filled: the last free", 3, {F, F, H}, {true, true, true}, kWidth, true, 1},
      {"only the last is free", 3, {H, W, F}, {false, false, true}, kWidth, true, 2},
      {"both held", 2, {H, H, F}, {true, false, false}, kWidth, false, -1},
      {"a texture of another size", 2, {F, F, F}, {false, false, false}, 8, false, -1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    Twitch().Shutdown();
    for (auto& buffer : m_Buffers) buffer.assign(kBytes, 0xCD);
    Ready(c.uCount);
    for (uint32_t i = 0; i < c.uCount; ++i) {
      Twitch().GetBuffer(i)->SetTimeStamp(c.aFilledBefore[i] ? 1.5f : 0.0f);
      Twitch().GetBuffer(i)->SetState(c.aState[i]);
    }
    m_pSurface->m_Texture->m_Width = static_cast<uint16_t>(c.iImageWidth);
    EXPECT_EQ(Twitch().Capture(m_pSurface), c.bResult);
    m_pSurface->m_Texture->m_Width = kWidth;
    EXPECT_EQ(Driver().Count("glGetTexImage"), c.iInto >= 0 ? 1u : 0u);
    for (uint32_t i = 0; i < c.uCount; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(Filled(i), static_cast<int32_t>(i) == c.iInto);
      if (static_cast<int32_t>(i) != c.iInto) {
        EXPECT_TRUE(Untouched(i));
      }
      // The written buffer is free again; the others keep their state.
      EXPECT_EQ(Twitch().GetBuffer(i)->GetState(), static_cast<int32_t>(i) == c.iInto ? F : c.aState[i]);
    }
    if (c.iInto >= 0) {
      EXPECT_EQ(Twitch().GetCurrentBuffer(), Twitch().GetBuffer(static_cast<uint32_t>(c.iInto)));
      EXPECT_TRUE(Twitch().GetCurrentBuffer()->HasData());
      EXPECT_EQ(Twitch().GetCaptureTexture(), m_pSurface);
    }
  }
  // The broadcaster gives a buffer back empty.
  XOglTwitchBuffer* pBuffer = Twitch().GetBuffer(0);
  pBuffer->SetTimeStamp(2.0f);
  pBuffer->SetState(XOglTwitchBuffer::kHeld);
  EXPECT_TRUE(pBuffer->IsHeld());
  pBuffer->ReleaseBuffer();
  EXPECT_TRUE(pBuffer->IsFree());
  EXPECT_FALSE(pBuffer->HasData());
}

// The frame's end hands over the colour surface of "DRC_Twitch" only, and
// only while capturing is on.
TEST_F(XOglTwitchTest, TheFramesEndHandsOverTheTwitchCanvasWhileCapturing) {
  ASSERT_EQ(m_pContext->CreateRenderCanvas("DRC_Other", "DRS_Twitch", 1, "", 0, "", ""), 0);
  struct Case {
    const char* pszName;
    const char* pszCanvas;  // null: none named "DRC_Twitch"
    bool bCapturing;
    size_t uReads;
  } const kCases[] = {
      {"capturing", "DRC_Twitch", true, 1},
      {"switched off", "DRC_Twitch", false, 0},
      {"no such canvas", nullptr, true, 0},
      {"a name of another case", "drc_twitch", true, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszName);
    Twitch().Shutdown();
    for (auto& buffer : m_Buffers) buffer.assign(kBytes, 0xCD);
    m_pContext->RemoveRenderCanvas("DRC_Twitch");
    m_pContext->RemoveRenderCanvas("drc_twitch");
    if (c.pszCanvas) {
      ASSERT_EQ(m_pContext->CreateRenderCanvas(c.pszCanvas, "DRS_Twitch", 1, "", 0, "", ""), 0);
    }
    Ready(2);
    Twitch().SetCapturing(c.bCapturing);
    EXPECT_EQ(m_pContext->EndFrame(), 0);
    EXPECT_EQ(Driver().Count("glGetTexImage"), c.uReads);
    EXPECT_EQ(Filled(0), c.uReads == 1);
  }
}

// On a real driver: a canvas cleared in two colours, captured at the frame's
// end, fills the caller's buffer with its pixels, rows bottom first.
TEST(XOglTwitchEglTest, ACaptureFillsTheCallersBufferWithTheCanvasPixels) {
  std::string strWhy;
  std::unique_ptr<sys::GlEglContext> pEgl = test_support::MakeEglTestContext(strWhy);
  if (!pEgl) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy;
  StartSceneLibraryOnce();
  {
    auto pDisplay = std::make_unique<XGLDisplay>();
    ASSERT_EQ(pDisplay->Initialise(1, pEgl.get(), pEgl.get()), 0) << pEgl->Describe();
    XGLWindows* gl = XGLWindows::GetInstance();
    auto* pContext = new XOglContext();
    pContext->AddRef();
    constexpr int32_t kW = 6, kH = 4;
    ASSERT_EQ(pContext->CreateRenderSurface("DRS_Twitch", kW, kH, XImage::kImageFormat_A8R8G8B8), 0);
    ASSERT_TRUE(pContext->MakeSurfaceTexture("DRS_Twitch"));
    ASSERT_EQ(pContext->CreateRenderCanvas("DRC_Twitch", "DRS_Twitch", 1, "", 0, "", ""), 0);
    // Blue over all, then red over the two left columns.
    ASSERT_EQ(pContext->SetRenderTarget(pContext->FindRenderCanvas("DRC_Twitch")), 0);
    pContext->SetViewport(0, 0, kW, kH);
    gl->ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    gl->ClearAll();
    gl->Enable(XGL_SCISSOR_TEST);
    gl->Scissor(0, 0, 2, kH);
    gl->ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    gl->ClearAll();
    gl->Disable(XGL_SCISSOR_TEST);
    ASSERT_EQ(pContext->SetRenderTarget(nullptr), 0);

    std::vector<uint8_t> buffers[2];
    for (auto& buffer : buffers) buffer.assign(size_t{kW} * kH * 4, 0xCD);
    void* apBuffers[2] = {buffers[0].data(), buffers[1].data()};
    XOglTwitch* pTwitch = pContext->GetContextImpl();
    ASSERT_TRUE(pTwitch->PreInitialise(pContext->FindRenderSurface("DRS_Twitch")));
    ASSERT_TRUE(pTwitch->Initialise(apBuffers, 2));
    pTwitch->SetCaptureSize(kW, kH);
    pTwitch->SetCaptureSize(kW, kH);
    // Not yet capturing: the frame's end reads nothing.
    EXPECT_EQ(pContext->EndFrame(), 0);
    EXPECT_EQ(buffers[0], buffers[1]);
    pTwitch->SetCapturing(true);
    EXPECT_EQ(pContext->EndFrame(), 0);
    EXPECT_TRUE(pTwitch->GetBuffer(0)->HasData());
    for (int32_t y = 0; y < kH; ++y) {
      for (int32_t x = 0; x < kW; ++x) {
        const uint8_t* p = &buffers[0][(size_t(y) * kW + x) * 4];
        const uint8_t aExpected[4] = {uint8_t(x < 2 ? 255 : 0), 0, uint8_t(x < 2 ? 0 : 255), 255};
        EXPECT_EQ(std::memcmp(p, aExpected, 4), 0) << x << "," << y << ": " << int(p[0]) << " " << int(p[1]) << " "
                                                   << int(p[2]) << " " << int(p[3]);
      }
    }
    EXPECT_EQ(buffers[1], std::vector<uint8_t>(size_t{kW} * kH * 4, 0xCD));
    pContext->Release();
  }
  test_support::ReleaseEglTestContext(pEgl);
}

}  // namespace

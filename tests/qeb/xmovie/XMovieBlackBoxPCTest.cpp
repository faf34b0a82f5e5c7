// The decoding source and its memory filter: the command protocol of open
// and stop, the volume, the frame hand-over and the sizes refused.
#include "qeb/xmovie/XMovieBlackBoxPC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "XMovieTestSupport.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xmovie/MemoryBufferedFilter.h"
#include "qeb/xmovie/XMoviePlayer.h"

namespace {

using movietest::MakeClip;
using movietest::RunUntil;

TEST(MemoryBufferedFilterTest, TheConnectionRefusesSizesOutsideTheLimits) {
  struct Case {
    int32_t iWidth, iHeight;
    HRESULT hExpected;
  };
  const Case cases[] = {
      {64, 48, S_OK},      {1, 1, S_OK},       {8192, 2048, S_OK},  // 64 MiB exactly
      {0, 48, E_FAIL},     {64, 0, E_FAIL},    {-64, 48, E_FAIL},   {64, -48, E_FAIL},
      {8193, 1, E_FAIL},   {1, 8193, E_FAIL},  {8192, 2049, E_FAIL},  // above 64 MiB
      {8192, 8192, E_FAIL}, {INT32_MIN, INT32_MIN, E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.iWidth) + "x" + std::to_string(c.iHeight));
    MemoryBufferedFilter filter;
    EXPECT_EQ(filter.SetMediaType(c.iWidth, c.iHeight), c.hExpected);
    const uint32_t uBytes = c.hExpected == S_OK ? static_cast<uint32_t>(c.iWidth * c.iHeight * 4) : 0u;
    EXPECT_EQ(filter.GetBufferSize(0), uBytes);
    EXPECT_EQ(filter.GetBufferSize(1), uBytes);
  }
  EXPECT_EQ(MemoryBufferedFilter::CheckMediaType(true, true), S_OK);
  EXPECT_EQ(MemoryBufferedFilter::CheckMediaType(true, false), S_FALSE);
  EXPECT_EQ(MemoryBufferedFilter::CheckMediaType(false, true), S_FALSE);
}

TEST(MemoryBufferedFilterTest, FramesAlternateBuffersGrowAndLandBottomUp) {
  MemoryBufferedFilter filter;
  ASSERT_EQ(filter.SetMediaType(2, 2), S_OK);
  EXPECT_FALSE(filter.HasNewFrame());
  // Two rows: the top one first in the frame, last in the buffer.
  const uint8_t small[16] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
  ASSERT_EQ(filter.DoRenderSample(small, 16, 2, 2), S_OK);
  EXPECT_TRUE(filter.HasNewFrame());
  uint8_t* pBuffer = nullptr;
  int32_t w = 0, h = 0;
  filter.LockFrame(&pBuffer, &w, &h);
  EXPECT_FALSE(filter.HasNewFrame());
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::vector<uint8_t>(pBuffer, pBuffer + 16),
            (std::vector<uint8_t>{3, 3, 3, 3, 4, 4, 4, 4, 1, 1, 1, 1, 2, 2, 2, 2}));
  filter.UnlockFrame();
  EXPECT_EQ(filter.GetBufferIndex(), 1u);
  // A frame larger than the connection's grows the buffer it lands in.
  std::vector<uint8_t> large(4 * 3 * 4, 9);
  ASSERT_EQ(filter.DoRenderSample(large.data(), static_cast<uint32_t>(large.size()), 4, 3), S_OK);
  EXPECT_EQ(filter.GetBufferSize(1), 48u);
  EXPECT_EQ(filter.GetBufferSize(0), 16u);
  // Frames between two locks: the newest wins.
  large.assign(large.size(), 7);
  filter.DoRenderSample(large.data(), static_cast<uint32_t>(large.size()), 4, 3);
  filter.LockFrame(&pBuffer, &w, &h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(pBuffer[0], 7);
  filter.UnlockFrame();
  EXPECT_EQ(filter.GetBufferIndex(), 0u);
  // A sample whose length does not match its size is refused.
  EXPECT_EQ(filter.DoRenderSample(small, 15, 2, 2), E_FAIL);
  EXPECT_EQ(filter.DoRenderSample(nullptr, 16, 2, 2), E_FAIL);
}

TEST(MovieVolumeTest, TheFactorIsReportedInHundredthsOfADecibel) {
  struct Case {
    int32_t iSaved;
    float fFactor;
    int32_t iExpected;
  };
  const Case cases[] = {{0, 1.0f, 0}, {0, 0.5f, -602}, {0, 0.0f, -10000}, {-1000, 1.0f, -1000},
                        {-1000, 0.5f, -1602}, {0, 0.1f, -2000}};
  for (const Case& c : cases)
    EXPECT_EQ(XMovieBlackBoxPC::VolumeFromFactor(c.iSaved, c.fFactor), c.iExpected)
        << c.iSaved << " " << c.fFactor;
}

class XMovieBlackBoxPCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    movietest::StartClassesOnce();
    m_pPlayer.Attach(QebCreateObjectWithInterface<IXMoviePlayer>(CLSID_XMoviePlayer, IID_IXMoviePlayer));
    m_pSource.Attach(QebCreateObjectWithInterface<IXMovieBlackBox>(CLSID_XMovieBlackBoxPC, IID_IXMovieBlackBox));
    ASSERT_TRUE(m_pPlayer);
    ASSERT_TRUE(m_pSource);
  }
  void TearDown() override {
    m_pSource.Release();
    m_pPlayer.Release();
    if (Qebmo* p = Qebmo::PeekInstance()) {
      p->ReleaseObject(CLSID_XMovieBlackBoxPC);
      p->ReleaseObject(CLSID_XMoviePlayer);
    }
  }
  XMovieBlackBoxPC* Source() { return static_cast<XMovieBlackBoxPC*>(m_pSource.Get()); }
  XMoviePlayer* Player() { return static_cast<XMoviePlayer*>(m_pPlayer.Get()); }
  // Opens through the player's surface, so that frames have a texture map.
  void Start(const std::string& strClip, bool bLoop, float fVolume) {
    Player()->Open(strClip.c_str(), 16, 16, false, 1.0f);  // the surface and the registry's source
    Player()->SetSource(m_pSource.Get());
    ASSERT_EQ(m_pSource->Init(Player()), S_OK);
    m_pSource->SetVolume(fVolume);
    ASSERT_EQ(m_pSource->Open(strClip.c_str(), bLoop), S_OK);
    float fTime = -1.0f;
    ASSERT_TRUE(m_pSource->Update(&fTime));
    EXPECT_TRUE(Source()->IsPlaying());
  }

  QebPtr<IXMoviePlayer> m_pPlayer;
  QebPtr<IXMovieBlackBox> m_pSource;
};

TEST_F(XMovieBlackBoxPCTest, OpenWhilePlayingFailsAndStopTakesTwoUpdates) {
  const std::string strClip = MakeClip("Protocol", 16, 16, 30, 30, 10, 20, 30);
  const std::string strOther = MakeClip("Other", 16, 16, 2, 30, 10, 20, 30);
  // Idle: a stop answers at once.
  EXPECT_EQ(m_pSource->Stop(), S_OK);
  Start(strClip, false, 2.0f);
  // The factor is kept within [0, 1]: 2 plays at the saved volume.
  EXPECT_EQ(Source()->GetVolume(), 1.0f);
  EXPECT_EQ(Source()->GetAppliedVolume(), Source()->GetSavedVolume());
  EXPECT_EQ(m_pSource->Open(strOther.c_str(), true), E_FAIL);
  EXPECT_EQ(Source()->GetMovieName(), strClip);

  float fTime = -1.0f;
  EXPECT_EQ(m_pSource->Stop(), E_FAIL);
  EXPECT_EQ(m_pSource->Stop(), E_FAIL);  // a stop pending is not asked twice
  m_pSource->Update(&fTime);             // the volume goes back
  EXPECT_TRUE(Source()->IsPlaying());
  EXPECT_EQ(m_pSource->Stop(), E_FAIL);
  EXPECT_FALSE(m_pSource->Update(&fTime));  // the decoder stops and empties
  EXPECT_FALSE(Source()->IsPlaying());
  EXPECT_EQ(m_pSource->Stop(), S_OK);
  EXPECT_EQ(Source()->GetPixelBuffer(), 0u);
}

TEST_F(XMovieBlackBoxPCTest, ASilentFactorAndTheTimeSinceTheFirstUpdate) {
  const std::string strClip = MakeClip("Timed", 16, 16, 6, 30, 0, 0, 0, 440.0f);
  Start(strClip, false, 0.0f);
  EXPECT_EQ(Source()->GetAppliedVolume(), -10000);
  float fFirst = -1.0f, fLater = -1.0f;
  ASSERT_TRUE(m_pSource->Update(&fFirst));
  EXPECT_GE(fFirst, 0.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  m_pSource->Update(&fLater);
  EXPECT_GT(fLater, fFirst);
  EXPECT_LT(fLater, 5.0f);
}

TEST_F(XMovieBlackBoxPCTest, TheEndStopsAMovieAndRestartsALoopingOne) {
  const std::string strClip = MakeClip("Ends", 16, 16, 3, 30, 0, 0, 0);
  float fTime = 0.0f;
  Start(strClip, false, 1.0f);
  EXPECT_TRUE(RunUntil([&] { return !m_pSource->Update(&fTime); }));
  EXPECT_TRUE(Source()->GetQuadShown());  // a frame came; the stop hides it
  EXPECT_NE(m_pSource->Stop(), S_OK);
  m_pSource->Update(&fTime);
  m_pSource->Update(&fTime);
  EXPECT_FALSE(Source()->GetQuadShown());
  EXPECT_EQ(m_pSource->Stop(), S_OK);

  Start(strClip, true, 1.0f);
  // Three clip lengths later a looping movie still runs.
  for (int i = 0; i < 60; ++i) {
    EXPECT_TRUE(m_pSource->Update(&fTime));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// With a clock given (a run on its frames' own time), the movie is decoded
// as the updates ask, by the clock: the frames shown at each clock time and
// the end are the same on every run, whatever the machine's pace.
float g_fSteppedClock = 0.0f;
float SteppedClock() { return g_fSteppedClock; }

TEST_F(XMovieBlackBoxPCTest, WithAClockTheFramesAndTheEndFollowTheClockOnEveryRun) {
  const std::string strClip = MakeClip("Stepped", 16, 16, 10, 10, 0, 0, 0);
  XMovieBlackBoxPC::SetClock(&SteppedClock);
  // Clock times from the movie's first update, and what each update shows:
  // the frames taken so far, and whether the movie still runs.
  struct Step {
    float fTime;
    uint32_t uTaken;
    bool bRunning;
  };
  const Step kSteps[] = {
      {0.0f, 1, true},                      // frame 0 at once
      {0.05f, 1, true},                     // frame 1 (0.1 s) not due yet
      {0.35f, 2, true},                     // frames 1 to 3 due: the newest (3) shown
      {0.36f, 2, true},  {0.95f, 3, true},  // the last frame (0.9 s)
      {0.99f, 3, true},                     // it shows for the rest of the second
      {1.05f, 3, false},                    // the movie has run its length
  };
  for (int iRun = 0; iRun < 2; ++iRun) {
    SCOPED_TRACE(iRun);
    const uint32_t uTakenBefore = Source()->GetFramesTaken();
    g_fSteppedClock = 7.0f + static_cast<float>(iRun) * 100.0f;
    const float fBase = g_fSteppedClock;
    Start(strClip, false, 1.0f);
    EXPECT_EQ(Source()->GetFramesTaken() - uTakenBefore, 1u);
    for (const Step& step : kSteps) {
      g_fSteppedClock = fBase + step.fTime;
      float fTime = -1.0f;
      EXPECT_EQ(m_pSource->Update(&fTime), step.bRunning) << step.fTime;
      EXPECT_EQ(Source()->GetFramesTaken() - uTakenBefore, step.uTaken) << step.fTime;
      EXPECT_NEAR(fTime, step.fTime, 1e-4) << "the movie's time is the clock's";
    }
    // The ended movie stops as any does.
    float fTime = 0.0f;
    for (int i = 0; i < 3 && m_pSource->Stop() != S_OK; ++i) m_pSource->Update(&fTime);
    EXPECT_EQ(m_pSource->Stop(), S_OK);
  }
  XMovieBlackBoxPC::SetClock(nullptr);
}

TEST_F(XMovieBlackBoxPCTest, AFileThatCannotBeOpenedLeavesTheSourceIdle) {
  float fTime = 0.0f;
  ASSERT_EQ(m_pSource->Init(Player()), S_OK);
  ASSERT_EQ(m_pSource->Open((movietest::ClipFolder() / "NotThere").string().c_str(), false), S_OK);
  EXPECT_FALSE(m_pSource->Update(&fTime));
  EXPECT_FALSE(Source()->IsPlaying());
  EXPECT_EQ(m_pSource->Stop(), S_OK);
}

}  // namespace

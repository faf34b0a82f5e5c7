#include "qeb/qebhelp/FrameRateMeter.h"

#include <gtest/gtest.h>

TEST(FrameRateMeterTest, RateOverTheRingAndStatisticsAfterItFilled) {
  FrameRateMeter meter(4);
  meter.Restart(10.0f);
  EXPECT_EQ(meter.GetCurrentRate(), 0.0f);  // nothing measured yet
  float t = 10.0f;
  for (int i = 0; i < 4; ++i) meter.Feed(t += 0.02f);
  // The first sample counts no frame: 3 frames over 0.08 s.
  EXPECT_NEAR(meter.GetCurrentRate(), 3.0f / 0.08f, 0.01f);
  EXPECT_EQ(meter.GetMaximumRate(), 0.0f);  // the ring has not filled since the reset

  meter.StartFrameRateAverage();
  meter.Feed(t += 0.02f);
  EXPECT_NEAR(meter.GetCurrentRate(), 50.0f, 0.01f);
  EXPECT_NEAR(meter.GetMaximumRate(), 50.0f, 0.01f);
  EXPECT_NEAR(meter.GetMinimumRate(), 50.0f, 0.01f);
  EXPECT_NEAR(meter.GetCurrentFrameTime(), 0.02f, 1e-4f);
  for (int i = 0; i < 4; ++i) meter.Feed(t += 0.04f);
  EXPECT_NEAR(meter.GetCurrentRate(), 25.0f, 0.01f);
  EXPECT_NEAR(meter.GetMinimumRate(), 25.0f, 0.01f);
  EXPECT_EQ(meter.GetAverageSampleCount(), 5u);
  EXPECT_GT(meter.GetAverageRate(), 25.0f);
  EXPECT_LT(meter.GetAverageRate(), 50.0f);

  meter.ResetFrameRateStats();
  EXPECT_EQ(meter.GetMinimumRate(), 1000.0f);
  EXPECT_EQ(meter.GetMaximumRate(), 0.0f);
  meter.StopFrameRateAverage();
  meter.Feed(t += 0.04f);
  EXPECT_EQ(meter.GetMaximumRate(), 0.0f);  // waiting for the ring again

  // A restart begins a fresh count: no frame delta from before it.
  meter.Restart(t);
  meter.Feed(t += 0.04f);
  EXPECT_EQ(meter.GetFrameCounter(), 1u);
  EXPECT_LT(meter.GetCurrentRate(), 100.0f);
}

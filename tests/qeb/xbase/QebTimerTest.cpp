#include "qeb/xbase/QebTimer.h"

#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "sys/base/SysClock.h"

// Readings are checked against the underlying clock read around them, so
// the checks hold however loaded the machine is.
TEST(QebTimerTest, MillisecondsAndSecondsCountFromTheStart) {
  const int64_t iStartLow = sys::ClockTicks();
  QebTimerInitialise();
  const int64_t iStartHigh = sys::ClockTicks();
  QebSleep(30);
  const int64_t iReadLow = sys::ClockTicks();
  const uint64_t uMs = QebGetTimeMs();
  const float fSeconds = QebGetTimeSeconds();
  const int64_t iReadHigh = sys::ClockTicks();

  EXPECT_GE(uMs, 30u);
  EXPECT_GE(uMs, static_cast<uint64_t>((iReadLow - iStartHigh) / 1000));
  EXPECT_LE(uMs, static_cast<uint64_t>((iReadHigh - iStartLow) / 1000));
  EXPECT_GE(fSeconds, static_cast<float>(iReadLow - iStartHigh) / 1e6f - 1e-6f);
  EXPECT_LE(fSeconds, static_cast<float>(iReadHigh - iStartLow) / 1e6f + 1e-6f);
  EXPECT_EQ(QebGetTickFrequency(), 1000000u);
  EXPECT_GE(QebGetTicks(), static_cast<uint64_t>(iReadHigh));
}

TEST(QebTimerTest, TheFirstReadingIsZero) {
  // A fresh process: the clock of this one may have been read already.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool bOk = QebGetTimeMs() == 0 && QebGetTimeMs() < 1000;
        std::_Exit(bOk ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT({ std::_Exit(QebGetTimeSeconds() == 0.0f ? 0 : 1); }, ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, "fast");
}

TEST(QebTimerTest, TicksConvertToMicroseconds) {
  QebAssertCapture capture;
  EXPECT_EQ(QebTicksToMicroseconds(QebGetTickFrequency()), 1000000u);
  EXPECT_EQ(QebTicksToMicroseconds(1500), 1500u);
  EXPECT_EQ(capture.Count(), 0u);
  // Beyond 32 bits: reported, the low 32 bits come back.
  EXPECT_EQ(QebTicksToMicroseconds(0x100000005ull), 5u);
  EXPECT_TRUE(capture.HasExpression("n <= 0xFFFFFFFF"));
  capture.Clear();
  // 2^63 microseconds' worth of ticks: the product wraps to 0.
  QebTicksToMicroseconds(1ull << 63);
  EXPECT_TRUE(capture.HasExpression("n >= nTime"));
}

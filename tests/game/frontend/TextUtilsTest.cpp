#include "game/frontend/TextUtils.h"

#include <gtest/gtest.h>

#include <string>

#include "game/frontend/XBOneStatsEventMan.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(TextUtilsTest, RaceTimesAreMinutesSecondsAndHundredthsTruncated) {
  struct Case {
    float fMs;
    const char* pszText;
  };
  for (const Case& c : {Case{83456.0f, "1:23.45"}, Case{0.0f, "0:00.00"}, Case{59999.0f, "0:59.99"},
                        Case{60000.0f, "1:00.00"}, Case{600500.0f, "10:00.50"}}) {
    char sz[kRaceTimeBufferSize];
    EXPECT_STREQ(FormatRaceTime(c.fMs, sz), c.pszText) << c.fMs;
  }
  // A time too long for the buffer is reported and cut, never overrun.
  QebAssertCapture capture;
  char sz[kRaceTimeBufferSize];
  FormatRaceTime(6.0e12f, sz);
  EXPECT_TRUE(capture.HasExpression("n != -1"));
  EXPECT_LT(std::string(sz).size(), kRaceTimeBufferSize);
}

TEST(TextUtilsTest, TheBuildInformationIsFixed) {
  InitBuildInformation();
  EXPECT_STREQ(GetBuildLabel(), "MS#1");
  EXPECT_EQ(GetBuildNumber(), 1058u);
  EXPECT_EQ(GetCrashReportBuildId(), 1058);
  EXPECT_EQ(GetSpareBuildValue(), 0u);
}

TEST(XBOneStatsEventManTest, StartsResetAndAcceptsEveryReportWithoutEffect) {
  QebPtr<XBOneStatsEventMan> pStats(new XBOneStatsEventMan);
  ASSERT_EQ(XBOneStatsEventMan::GetInstance(), pStats.Get());
  for (uint32_t u = 0; u < 4; ++u) EXPECT_EQ(pStats->GetCounter(u), 0u);
  for (uint32_t u = 0; u < 3; ++u) EXPECT_EQ(pStats->GetIndex(u), -1);
  for (uint32_t u = 0; u < XBOneStatsEventMan::kEventBufferSize; ++u) EXPECT_EQ(pStats->GetEventBuffer()[u], 0);
  pStats->OnLobbyEvent();
  pStats->OnRoundStarting(0x1234u, 0, 0);
  pStats->OnRoundEnding(0x1234u, 0, 0);
  pStats->ReportText("text");
  EXPECT_EQ(pStats->GetCounter(0), 0u);
  EXPECT_EQ(pStats->GetUpdateFlags(), 1u);
  EXPECT_EQ(pStats->LogicalUpdate(1.0f), BaseTask::kLogicUpdateDelay);
  QebAssertCapture capture;
  QebPtr<XBOneStatsEventMan> pSecond(new XBOneStatsEventMan);
  EXPECT_TRUE(capture.HasExpression("c_pTheInstance == 0"));
  pSecond = nullptr;
  EXPECT_EQ(XBOneStatsEventMan::GetInstance(), pStats.Get());
}

}  // namespace

// The won mission (tests/shell/WonMissionRun.h) completes the mission
// once: the save written at the round's end holds the campaign's and the
// mission's entries and the mission's progress lock complete, and the next
// run's tracker reads that lock and the mission its record unlocks
// ("Challenge1Unlocked") open.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/shell/WonMissionRun.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

TEST(ZarnsWonMissionTest, AWonCampaignMissionIsSavedAndTheNextRunOpensWhatItUnlocks) {
  ScratchData data("won_mission");  // a copy of its own: the level is baked again
  const int iSeconds = static_cast<int>(300.0 * shelltest::LoadFactor());
  const std::vector<std::string> args = shelltest::PrepareWonMission(data);
  ASSERT_FALSE(::testing::Test::HasFailure());
  const RunResult first = data.RunUntil(args, {}, 3.0 * iSeconds, shelltest::WonMissionSaved);
  ASSERT_FALSE(first.bHung) << first.HowFar();
  EXPECT_EQ(shelltest::FirstOutOfOrder(first.strOutput, {"the level \"FirstWorld\" is forced by the landscape override",
                                                         "BaseMatchLogic: match starts", "uses Bazooka",
                                                         std::string(shelltest::kWonMissionRoundOver) +
                                                             " 3, winning alliance 0)",
                                                         "BaseRoundLogic: mission Campaign1 completed",
                                                         shelltest::kWonMissionMilestonePass, "MainData is saved"}),
            "")
      << first.strOutput;
  EXPECT_EQ(shelltest::CountIn(first.strOutput, "BaseRoundLogic: mission Campaign1 completed"), 1u);

  {
    const QebPtr<QebScript::Datum> pSave =
        shelltest::WonMissionParsed(shelltest::WonMissionBytes(shelltest::WonMissionSaveFolder(data) / "MainData.dat"));
    ASSERT_TRUE(pSave);
    // Campaign1 is the record of index 1: its campaign flag and its
    // mission entry played; its own lock complete (2, or 3 once seen), and
    // the lock its record unlocks.
    EXPECT_EQ(shelltest::WonMissionEntry(pSave.Get(), "CampaignInfo.Campaign01Completed"), "1");
    EXPECT_EQ(shelltest::WonMissionEntry(pSave.Get(), "MissionInfo.Mission1.Played"), "1");
    const std::string strLock = shelltest::WonMissionEntry(pSave.Get(), "ProgressLocks.Campaign1");
    EXPECT_TRUE(strLock == "2" || strLock == "3") << strLock;
    const std::string strUnlock = shelltest::WonMissionEntry(pSave.Get(), "ProgressLocks.Challenge1Unlocked");
    EXPECT_TRUE(strUnlock == "2" || strUnlock == "3") << strUnlock;
    // Nothing else was won.
    EXPECT_EQ(shelltest::WonMissionEntry(pSave.Get(), "ProgressLocks.Training1"), "(none)");
  }

  // The next run reads the save: the tracker holds the won mission's lock,
  // and the mission the record unlocks is open; the one before it is not.
  const RunResult second = data.RunUntil({}, {}, 3.0 * iSeconds, [](const std::string& strOutput) {
    return strOutput.find("ProgressTracking: mission Campaign1 unlocks") != std::string::npos;
  });
  ASSERT_FALSE(second.bHung) << second.HowFar();
  EXPECT_NE(second.strOutput.find(" loaded, version dystopia"), std::string::npos) << second.strOutput;
  std::smatch line;
  ASSERT_TRUE(std::regex_search(second.strOutput, line,
                                std::regex("ProgressTracking: gamer [0-9]+ has a tracker of [0-9]+ progress ids; "
                                           "complete: ([^\n]*)")))
      << second.strOutput;
  EXPECT_NE(line[1].str().find("Campaign1"), std::string::npos) << line[1].str();
  EXPECT_NE(second.strOutput.find("mission Campaign1 unlocks Challenge1Unlocked: unlocked"), std::string::npos)
      << second.strOutput;
  EXPECT_NE(second.strOutput.find("mission Training1 unlocks Campaign1Unlocked: locked"), std::string::npos)
      << second.strOutput;
}

}  // namespace

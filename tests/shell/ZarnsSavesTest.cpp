// The player's save across runs of the program: the first run of a new
// player writes the save, the next one loads it and uses its sound levels,
// and a save of an older version is read, upgraded and written back in the
// current form. Each run has its own scratch home; the match is not played
// ("AutoExec" off), and a run stops once it has done what it is for.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/shell/OlderSaveFile.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

// The store user's remote folder of the one player the offline store signs
// in; empty until a run made it.
fs::path ZarnsSavesRemote(const ScratchData& data) {
  const fs::path users = data.User() / "zarns/users";
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(users, ec)) return entry.path() / "remote";
  return fs::path();
}

std::vector<uint8_t> ZarnsSavesBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void ZarnsSavesNoAutoExec(const ScratchData& data) { ASSERT_TRUE(zarnstest::TurnAutoExecOff(data)); }

// Runs until the output holds the line and pfnAlso agrees.
RunResult ZarnsSavesRunUntil(const ScratchData& data, const std::string& strLine,
                             const std::function<bool()>& pfnAlso = [] { return true; }) {
  return data.RunUntil({}, {}, 600.0, [&](const std::string& strOutput) {
    return strOutput.find(strLine) != std::string::npos && pfnAlso();
  });
}

TEST(ZarnsSavesTest, TheFirstRunWritesTheSaveAndTheNextLoadsItAndSetsItsSoundLevels) {
  ScratchData data("saves_runs", ScratchData::Copy::kHardLinks);
  ZarnsSavesNoAutoExec(data);
  const RunResult first = ZarnsSavesRunUntil(data, "has no save yet", [&] {
    const fs::path remote = ZarnsSavesRemote(data);
    return !remote.empty() && fs::exists(remote / "version.dat");
  });
  ASSERT_FALSE(first.bHung) << first.HowFar();
  const fs::path remote = ZarnsSavesRemote(data);
  ASSERT_FALSE(remote.empty()) << first.HowFar();
  const std::vector<uint8_t> main = ZarnsSavesBytes(remote / "MainData.dat");
  EXPECT_EQ(main.size(), 307200u);
  EXPECT_NE(std::string(main.begin(), main.begin() + 8), "MainFile");  // enciphered
  EXPECT_EQ(ZarnsSavesBytes(remote / "version.dat"), (std::vector<uint8_t>{11, 0, 0, 0}));
  EXPECT_FALSE(fs::exists(remote / "MainDataPrev.dat"));  // a new player has no generation before
  // With "AutoExec" off the milestones are read with the player's save.
  EXPECT_NE(first.strOutput.find("MilestoneMan: 4 milestones read from scripts:/Scripts/Milestones.txt; milestones on, "
                                 "achievements on"),
            std::string::npos)
      << first.strOutput;

  const RunResult second = ZarnsSavesRunUntil(data, "sound levels set");
  ASSERT_FALSE(second.bHung) << second.HowFar();
  EXPECT_TRUE(std::regex_search(second.strOutput, std::regex("SaveGameMan: gamer [0-9]+ loaded, version dystopia")))
      << second.strOutput;
  EXPECT_TRUE(std::regex_search(second.strOutput,
                                std::regex("sound levels set: music 1.00, effects 1.00, narration 1.00")))
      << second.strOutput;
  EXPECT_EQ(second.strOutput.find("has no save yet"), std::string::npos);
  EXPECT_EQ(ZarnsSavesBytes(remote / "MainData.dat"), main);  // loading changed nothing
}

TEST(ZarnsSavesTest, AnOlderSaveIsUpgradedAndWrittenBackCurrent) {
  ScratchData data("saves_upgrade", ScratchData::Copy::kHardLinks);
  ZarnsSavesNoAutoExec(data);
  std::string image;
  const fs::path remote = shelltest::WriteOlderSave(data, "MusicVolume = 0.4; DefaultSibling = 0;", image);
  const RunResult run = ZarnsSavesRunUntil(data, "sound levels set", [&] {
    return fs::exists(remote / "MainDataPrev.dat");
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  EXPECT_NE(run.strOutput.find("loaded, version chickaboom"), std::string::npos) << run.strOutput;
  EXPECT_NE(run.strOutput.find("music 0.40"), std::string::npos);
  // The old file is the generation before; the new one is current.
  const std::vector<uint8_t> prev = ZarnsSavesBytes(remote / "MainDataPrev.dat");
  EXPECT_TRUE(std::string(prev.begin(), prev.end()) == image) << "the generation before is not the old file";
  EXPECT_EQ(ZarnsSavesBytes(remote / "version.dat"), (std::vector<uint8_t>{11, 0, 0, 0}));
  // A third run reads the rewritten file as the current version.
  const RunResult again = ZarnsSavesRunUntil(data, "sound levels set");
  EXPECT_NE(again.strOutput.find("loaded, version dystopia"), std::string::npos) << again.strOutput;
  EXPECT_NE(again.strOutput.find("music 0.40"), std::string::npos);
}

// The gamer's progress tracker is made once the save is loaded and reads
// its saved progress locks: a mission's unlock saved complete opens it, a
// corrupt state is reported and starts incomplete.
TEST(ZarnsSavesTest, TheGamersTrackerReadsTheSavedProgressLocks) {
  ScratchData data("saves_progress", ScratchData::Copy::kHardLinks);
  ZarnsSavesNoAutoExec(data);
  std::string image;
  shelltest::WriteOlderSave(
      data, "DefaultSibling = 0; ProgressLocks = { Campaign1 = 3; Challenge1Unlocked = 3; Training1 = 7; }", image);
  const RunResult run = ZarnsSavesRunUntil(data, "ProgressTracking: mission Campaign1 unlocks");
  ASSERT_FALSE(run.bHung) << run.HowFar();
  std::smatch line;
  ASSERT_TRUE(
      std::regex_search(run.strOutput, line,
                        std::regex("ProgressTracking: gamer [0-9]+ has a tracker of [0-9]+ progress ids; "
                                   "complete: ([^\n]*)")))
      << run.strOutput;
  const std::string strComplete = line[1].str();
  EXPECT_NE(strComplete.find("Campaign1"), std::string::npos) << strComplete;
  EXPECT_NE(strComplete.find("Challenge1Unlocked"), std::string::npos) << strComplete;
  EXPECT_EQ(strComplete.find("Training1"), std::string::npos)
      << strComplete;  // its corrupt state starts incomplete
  EXPECT_NE(run.strOutput.find("mission Campaign1 unlocks Challenge1Unlocked: unlocked"), std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("mission Training1 unlocks Campaign1Unlocked: locked"), std::string::npos);
}

// A match played to its end with "AutoExec" off (the developer start, which
// loads the player's save and plays the first match, its opening team one
// frail creature so that the round is short): the round's end asks for a
// save, which waits for one pass of the criteria and then one of the
// milestones, each logged once after the round is over and in that order.
// The save keeps the progress locks: the next run's tracker reads them.
TEST(ZarnsSavesTest, AtTheRoundsEndTheSaveWaitsForTheCriteriaPassAndThenTheMilestonePass) {
  ScratchData data("saves_round_end");  // a copy of its own: the level is baked again
  ZarnsSavesNoAutoExec(data);
  ASSERT_TRUE(shelltest::EditFirstMatchAndRebake(data.Data(), shelltest::MakeTheOpeningTeamOneFrailCreature));
  std::string image;
  shelltest::WriteOlderSave(data, "DefaultSibling = 0; ProgressLocks = { Training1 = 3; }", image);
  // (The upgraded save is written back at the load, after passes of its
  // own.)
  const std::string strRoundOver = "BaseRoundLogic: round over (round ender";
  const std::string strCriteriaPass = "SaveGameMan: the criteria pass is complete";
  const std::string strMilestonePass = "SaveGameMan: the milestone pass is complete";
  const RunResult run = data.RunUntil({}, {}, 600.0, [&](const std::string& strOutput) {
    const size_t uOver = strOutput.find(strRoundOver);
    return uOver != std::string::npos && strOutput.find(strMilestonePass, uOver) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const size_t uOver = run.strOutput.find(strRoundOver);
  ASSERT_NE(uOver, std::string::npos) << run.HowFar();
  const std::string strAfter = run.strOutput.substr(uOver);
  const size_t uCriteria = strAfter.find(strCriteriaPass);
  ASSERT_NE(uCriteria, std::string::npos) << strAfter;
  EXPECT_LT(uCriteria, strAfter.find(strMilestonePass)) << strAfter;
  EXPECT_EQ(shelltest::CountIn(strAfter, strCriteriaPass), 1u) << strAfter;
  EXPECT_EQ(shelltest::CountIn(strAfter, strMilestonePass), 1u) << strAfter;

  const RunResult again = ZarnsSavesRunUntil(data, "ProgressTracking: mission Training1 unlocks");
  ASSERT_FALSE(again.bHung) << again.HowFar();
  std::smatch line;
  ASSERT_TRUE(std::regex_search(again.strOutput, line,
                                std::regex("ProgressTracking: gamer [0-9]+ has a tracker of [0-9]+ progress ids; "
                                           "complete: ([^\n]*)")))
      << again.strOutput;
  EXPECT_NE(line[1].str().find("Training1"), std::string::npos) << line[1].str();
}

}  // namespace

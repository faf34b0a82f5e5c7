// The program as `zarns` runs it, headless, on the first match set up again
// (baked into the level): the first computer team carries phone batteries
// only (beside its skip), which its players try before anything else, and
// the opening team presents and donkeys in place of its bazookas and
// grenades. The first team's creature to play stands nearest the other
// team; its first turn throws a battery, whose fuse starts
// its chain of shocks (the log names the chain and its damage). The run on
// four job threads records the match; the run on one gives the same
// checksum on every tick they share, and the recording played back on one
// job thread compares its snapshots without a desync.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/shell/PlaybackFindings.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TickSumLines.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr const char* kChain = "DodgyPhoneBatteryPayload: team 0's DodgyPhoneBattery shocked a chain of ";

// Each team's entry of the first match's text (in team order) takes the
// equipment given for it. False when the text is not as expected.
bool SwapTheTeamsEquipment(std::string& s, const std::string& strFrom, const std::vector<std::string>& to) {
  const std::string strEntry = "Value = \"" + strFrom + "\";";
  size_t uFrom = 0;
  for (const std::string& strTo : to) {
    const size_t uAt = s.find(strEntry, uFrom);
    if (uAt == std::string::npos) return false;
    const std::string strNew = "Value = \"" + strTo + "\";";
    s.replace(uAt, strEntry.size(), strNew);
    uFrom = uAt + strNew.size();
  }
  return true;
}

// The first team: phone batteries (the plain and the charged) for its
// bazookas and grenades; the opening team: presents and donkeys. The
// computer players weigh the battery before any other equipment.
bool PrepareTheMatch(const ScratchData& data) {
  const bool bMatch = shelltest::EditFirstMatchAndRebake(data.Data(), [](std::string& s) {
    // Its creature to play stands nearer the other team than its friends,
    // whom a chain from the other team's creatures would not reach.
    return SwapTheTeamsEquipment(s, "Bazooka", {"DodgyPhoneBattery", "UnwantedPresent"}) &&
           SwapTheTeamsEquipment(s, "Grenade", {"ChargedDodgyPhoneBattery", "Donkey"}) &&
           shelltest::PlaceCreatureAt(s, s.find("[0] = MatchTeam\n"), 600.0f, -50.0f) != std::string::npos;
  });
  const bool bWeight = shelltest::ReplaceFirstInFile(data.Data() / "Scripts" / "AI" / "WeaponPriorityWeights.txt",
                                                     "DodgyPhoneBatteryWeight = 0.0;", "DodgyPhoneBatteryWeight = -1.0;");
  return bMatch && bWeight;
}

// The links and damage of the first chain the log names: false without one.
bool FirstChain(const std::string& strLog, unsigned& uLinks, int& iDamage) {
  const size_t uAt = strLog.find(kChain);
  return uAt != std::string::npos &&
         std::sscanf(strLog.c_str() + uAt + std::string(kChain).size(), "%u: %d damage", &uLinks, &iDamage) == 2;
}

}  // namespace

TEST(ZarnsSpecialPayloadsMatchTest, AComputerTeamWithOnlyBatteriesShocksAChainAlikeOnOneAndFourJobThreadsAndInPlayback) {
  ScratchData many("special_payloads_many");
  ScratchData one("special_payloads_one");
  ASSERT_TRUE(PrepareTheMatch(many)) << "the match could not be set up (or the level baked) with its equipment";
  ASSERT_TRUE(PrepareTheMatch(one));
  const fs::path replays = many.Root() / "replays";
  fs::create_directories(replays);
  // The first team's first turn is the match's second; each run stops once
  // the third starts, the battery's chain long dealt.
  const std::string strStop = "TurnLogic: turn 3, ";
  const std::string strManySums = (many.Root() / "ticksums.txt").string();
  const std::string strOneSums = (one.Root() / "ticksums.txt").string();
  // Each run is asked to stop (SIGTERM, the program's own way out) once it
  // has logged the third turn's start.
  auto stopAtTheThirdTurn = [&strStop](bool& bAsked) {
    return [&strStop, &bAsked](pid_t pid, const std::string& strOutput) {
      if (bAsked || strOutput.find(strStop) == std::string::npos) return;
      bAsked = true;
      ::kill(pid, SIGTERM);
    };
  };
  const ScratchData::Started startedMany =
      many.Start({"/NORENDER", "/TICKSUMS:" + strManySums, "/REPLAYFOLDER:" + replays.string(), "/REPLAYRECORD:batteries"},
                 {"ZARNS_JOB_THREADS=4"});
  const ScratchData::Started startedOne = one.Start({"/NORENDER", "/TICKSUMS:" + strOneSums}, {"ZARNS_JOB_THREADS=1"});
  bool bManyAsked = false, bOneAsked = false;
  const RunResult runMany = many.Wait(startedMany, 900.0, stopAtTheThirdTurn(bManyAsked));
  const RunResult runOne = one.Wait(startedOne, 900.0, stopAtTheThirdTurn(bOneAsked));
  for (const RunResult* pRun : {&runMany, &runOne}) {
    ASSERT_FALSE(pRun->bHung) << pRun->HowFar();
    ASSERT_NE(pRun->strOutput.find(strStop), std::string::npos) << pRun->HowFar();
  }
  const std::string& strLog = runMany.strOutput;
  // The computer's creature threw a battery (it never skipped), and its
  // chain hurt.
  EXPECT_NE(strLog.find("(team 0) uses DodgyPhoneBattery"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("(team 0) uses SkipGo"), std::string::npos) << strLog;
  unsigned uLinks = 0, uOneLinks = 0;
  int iDamage = -1, iOneDamage = -1;
  ASSERT_TRUE(FirstChain(strLog, uLinks, iDamage)) << strLog;
  EXPECT_GE(uLinks, 1u);
  EXPECT_LE(uLinks, 5u);  // its data's ShockLimit
  EXPECT_GT(iDamage, 0);
  ASSERT_TRUE(FirstChain(runOne.strOutput, uOneLinks, iOneDamage)) << runOne.strOutput;
  EXPECT_EQ(uOneLinks, uLinks);
  EXPECT_EQ(iOneDamage, iDamage);

  // The same checksum on every tick both runs played.
  ASSERT_NO_FATAL_FAILURE(shelltest::ExpectTheSameSharedTicks(strManySums, strOneSums, 1500u));

  // The recording, played back on one job thread, up to its end (the
  // findings come when the playback service goes, at the latest).
  ASSERT_TRUE(fs::is_regular_file(replays / "batteries.pqxr")) << strLog;
  const RunResult play = one.RunUntil({"/NORENDER", "/FIXEDSTEP", "/REPLAYFOLDER:" + replays.string(), "/REPLAYPLAYBACK:batteries"},
                                      {"ZARNS_JOB_THREADS=1"}, 900.0, [&](const std::string& strOutput) {
                                        return strOutput.find(shelltest::kPlaybackCompared) != std::string::npos ||
                                               strOutput.find("TurnLogic: turn 4, ") != std::string::npos;
                                      });
  ASSERT_FALSE(play.bHung) << play.HowFar();
  ASSERT_NO_FATAL_FAILURE(shelltest::ExpectPlaybackWithoutDesync(play.strOutput, 2u)) << play.HowFar();
  // The playback threw the same battery and dealt the same chain.
  unsigned uPlayedLinks = 0;
  int iPlayedDamage = -1;
  ASSERT_TRUE(FirstChain(play.strOutput, uPlayedLinks, iPlayedDamage)) << play.HowFar();
  EXPECT_EQ(uPlayedLinks, uLinks);
  EXPECT_EQ(iPlayedDamage, iDamage);
}

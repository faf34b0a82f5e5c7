// The program as `zarns` runs it, headless, on the scripted mission: the
// island's world with a level script of its own (data/Missions/
// ScriptedMission.json, built into UIData/worlds/ScriptedMission.wld). Its
// one sequence waits two seconds, announces a health crate, drops it onto
// the first creature, waits until it is collected, blows up beside the
// second team's second creature, waits until that creature is dead and ends
// the mission. The log shows each step completing in order; the run on four
// job threads and the run on one give the same checksum on every tick, and
// the mission's ticks match tests/shell/golden/ScriptedMissionTickSums.txt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TickSumLines.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/SourceData.h"

namespace {

// The copy plays the scripted mission from its world file.
bool PlayTheScriptedMission(const zarnstest::ScratchData& data) {
  std::string s = data.Read("Scripts/GameOptions.txt");
  const auto replace = [&s](const std::string& from, const std::string& to) {
    const size_t uAt = s.find(from);
    if (uAt == std::string::npos) return false;
    s.replace(uAt, from.size(), to);
    return true;
  };
  const bool bChanged = replace("AutoBakeWorld = false;", "AutoBakeWorld = true;") &&
                        replace("AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"ScriptedMission\";");
  data.Write("Scripts/GameOptions.txt", s);
  // The script's crate is collected by the computer's own play, whose
  // weighing of grenade throws draws a fuse from the grenade's choice of
  // fuses: with the choice, the second turn's creature stays away from the
  // crate and the script waits for good. The copy's grenade has one fixed
  // 3 s fuse, so that the computer plays the mission as its sums pin it.
  if (!shelltest::GiveTheGrenadeOneFixedFuse(data.Data())) return false;
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(240.0) + "\n");
  return bChanged;
}

// Where each text is first found in the log, searching on from the one
// before it; npos from the first text not found.
std::vector<size_t> FindInOrder(const std::string& strLog, const std::vector<std::string>& texts) {
  std::vector<size_t> at;
  size_t uFrom = 0;
  for (const std::string& strText : texts) {
    const size_t uAt = uFrom == std::string::npos ? std::string::npos : strLog.find(strText, uFrom);
    at.push_back(uAt);
    uFrom = uAt == std::string::npos ? std::string::npos : uAt + strText.size();
  }
  return at;
}

std::string MissionTickSumsGoldenPath() {
  return test_support::SourceDataFolder() + "/../tests/shell/golden/ScriptedMissionTickSums.txt";
}

}  // namespace

TEST(ZarnsScriptedMissionTest, TheLevelScriptRunsInOrderAndEndsTheRoundAlikeOnOneAndFourJobThreads) {
  zarnstest::ScratchData many("mission_many", zarnstest::ScratchData::Copy::kHardLinks);
  zarnstest::ScratchData one("mission_one", zarnstest::ScratchData::Copy::kHardLinks);
  ASSERT_TRUE(PlayTheScriptedMission(many));
  ASSERT_TRUE(PlayTheScriptedMission(one));
  const zarnstest::JobThreadRuns runs = zarnstest::RunOnManyAndOneJobThreads(many, one, 600.0);
  for (const zarnstest::RunResult* pRun : {&runs.many, &runs.one}) {
    ASSERT_FALSE(pRun->bHung) << pRun->strOutput;
    ASSERT_EQ(pRun->iExitCode, 0) << pRun->strOutput;
  }
  const std::string& strLog = runs.many.strOutput;
  const std::vector<std::string> steps = {
      "[Mission] event 0 \"Delay\" completed",
      "Display Commentary Message: \"A crate is coming down!\" for 3.0 s (priority)",
      "[Mission] event 1 \"Display Commentary Message\" completed",
      "Spawn Crate: spawned under id GAME_CRATE 1",
      "[Mission] event 2 \"Spawn Crate\" completed",
      "creature 0 says HealthCrate",
      "[Mission] event 3 \"Check Collected\" completed",
      "Explosion: at (274, -67), shock 200 to 200 within 1 to 150",
      "[Mission] event 4 \"Explosion\" completed",
      "ZarnMan: creature 5 (team 1, unit 1) is dead",
      "[Mission] event 5 \"Is Dead\" completed",
      "End Mission: the round ends",
      "[Mission] event 6 \"End Mission\" completed",
      "BaseRoundLogic: round over (round ender 3",
  };
  const std::vector<size_t> at = FindInOrder(strLog, steps);
  for (size_t i = 0; i < steps.size(); ++i)
    ASSERT_NE(at[i], std::string::npos) << "not logged in its place: " << steps[i] << "\n" << strLog;
  // Every event of the script completes once.
  EXPECT_EQ(shelltest::CountIn(strLog, "[Mission] event "), 7u);
  EXPECT_EQ(strLog.find("ES_Avatars"), std::string::npos) << "a level-script function reported a fault";

  const std::vector<shelltest::TickLine> linesMany = shelltest::ReadTickLines(runs.strManyTicks);
  const std::vector<shelltest::TickLine> linesOne = shelltest::ReadTickLines(runs.strOneTicks);
  ASSERT_GT(linesMany.size(), 600u);
  ASSERT_EQ(linesOne.size(), linesMany.size());
  for (size_t i = 0; i < linesMany.size(); ++i)
    ASSERT_EQ(linesOne[i].strText, linesMany[i].strText) << "one job thread parts from four at tick " << i;
  const std::vector<std::string> pinned = shelltest::Pinned(linesMany);
  if (shelltest::WriteTickGoldenWhenAsked(
          MissionTickSumsGoldenPath(), pinned,
          "# The scripted mission's per-tick logical checksums (zarns /TICKSUMS:<file>): round, tick, the\n"
          "# tick's hash, the chain over the round's ticks so far; every sixtieth tick and the round's last.\n"
          "# Written by ZarnsScriptedMissionTest with ZARNS_WRITE_GOLDEN=1.\n"))
    GTEST_SKIP() << "golden written: " << MissionTickSumsGoldenPath();
  shelltest::ExpectTickGolden(MissionTickSumsGoldenPath(), pinned);
}

// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) lays twelve oil drums along the island:
// the computer teams' shot planners score the drums their candidates hit
// (they go up beside the creatures the shots are aimed at), that scoring
// reaches the shots the computer chooses, and the match still plays to a
// winner. (The match also drops crates, which are scored the same way.)
// Drums and crates the candidates destroy go off in their simulations, and
// so do the creatures they kill: the match is the same tick for tick on one
// job thread and on many. The copy's grenade keeps one fixed 3 s fuse: the
// checks rest on what the computer's shots happen to hit in this match, and
// a fuse drawn from the shipped choice plays another match, in whose
// simulations no dropped crate bursts.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace {

constexpr const char* kObjectShotsMarker = "AIShotMan: ";
constexpr const char* kObjectShotsRoundOver = "BaseRoundLogic: round over";
// The creatures start the match weaker than the level's own, so that it
// plays to its winner in fewer turns (a whole match on two runs is the
// cost of this test), still long enough for the match to drop crates that
// the shots then score.
constexpr uint32_t kObjectShotsHealth = 70;

// Twelve drums set down on the land every 100 units from x 250 to 1350.
void LayTwelveOilDrums(std::string& s) {
  const size_t at = s.find("        RoundTimeMins = uint8");
  if (at == std::string::npos) return;
  std::string strDrums = "        OilBarrels = List\n        {\n            Count = Size\n            {\n"
                         "                Value = 12;\n            }\n";
  for (int i = 0; i < 12; ++i) {
    strDrums += "            [" + std::to_string(i) + "] = MatchOilBarrel\n            {\n";
    strDrums += "                ID = int32\n                {\n                    Value = " + std::to_string(i) +
                ";\n                }\n";
    strDrums += "                Position = XVector2f\n                {\n                    Value =\n"
                "                    {\n                        X = " +
                std::to_string(250 + 100 * i) + ".000000;\n                        Y = -20.000000;\n"
                "                    }\n                }\n";
    strDrums += "                PlaceOnGround = bool\n                {\n                    Value = true;\n"
                "                }\n            }\n";
  }
  strDrums += "        }\n";
  s.insert(at, strDrums);
}

// The shot planners' lines of a run of the twelve-drum match: they scored
// the drums their candidates hit, set them off in their simulations, and
// chose shots by it; the match played to a winner.
void ExpectTheShotsScoredTheDrums(const std::vector<std::string>& lines) {
  unsigned uCandidates = 0, uChosenOnDrums = 0, uRounds = 0, uDrumsSetOff = 0, uCratesBurst = 0;
  for (const std::string& strLine : lines) {
    if (strLine.rfind(kObjectShotsRoundOver, 0) == 0) {
      ++uRounds;
      EXPECT_EQ(strLine.find("winning alliance -1"), std::string::npos) << strLine;
      continue;
    }
    char szEquip[64] = {0};
    unsigned uCount = 0;
    if (std::sscanf(strLine.c_str(), "AIShotMan: %u %63s candidates scored with the objects they hit", &uCount,
                    szEquip) == 2) {
      EXPECT_GT(uCount, 0u) << strLine;
      uCandidates += uCount;
      continue;
    }
    unsigned uDrums = 0, uCrates = 0;
    if (std::sscanf(strLine.c_str(),
                    "AIShotMan: %63s candidates set off %u oil drums and burst %u crates open in their simulations",
                    szEquip, &uDrums, &uCrates) == 3) {
      EXPECT_GT(uDrums + uCrates, 0u) << strLine;
      uDrumsSetOff += uDrums;
      uCratesBurst += uCrates;
      continue;
    }
    float fScore = 0.0f, fDrums = 0.0f, fCrates = 0.0f, fGuns = 0.0f, fVehicles = 0.0f;
    if (std::sscanf(strLine.c_str(),
                    "AIShotMan: the chosen %63s shot scores %f with the objects it hits: oil drums %f, crates %f, "
                    "sentry guns %f, vehicles %f",
                    szEquip, &fScore, &fDrums, &fCrates, &fGuns, &fVehicles) != 6)
      continue;
    // Drums, the crates the match drops and the level's vehicles (its tank,
    // helicopter and mech, and those the vehicle crates bring) may score;
    // the match lays no sentry gun.
    EXPECT_EQ(fGuns, 0.0f) << strLine;
    if (fDrums != 0.0f) ++uChosenOnDrums;
  }
  // The drums the candidates destroy go off, and the dropped crates they
  // destroy burst open, in their simulations.
  EXPECT_GT(uDrumsSetOff, 0u);
  EXPECT_GT(uCratesBurst, 0u);
  std::printf("object shots: %u oil drums set off and %u crates burst open in the simulations\n", uDrumsSetOff,
              uCratesBurst);
  EXPECT_GT(uCandidates, 0u);
  EXPECT_GT(uChosenOnDrums, 0u);
  EXPECT_EQ(uRounds, 1u);
}

// The match as `zarns` plays it, its per-tick logical checksums written
// ("/TICKSUMS:<file>"), on four job threads and on a single job thread: the
// computer teams score the drums, and the shot simulations that set the
// drums off and kill creatures run on the job pool beside the live world's
// physics, and the two runs agree on every tick. (One play serves both: a
// match of its own for the scoring would be the same match again.)
TEST(QtShellFirstMatchObjectShotsTest, ComputerTeamsScoreTheDrumsAndTheMatchIsTheSameOnOneOrManyJobThreads) {
  zarnstest::ScratchData many("objectshots_many");
  zarnstest::ScratchData one("objectshots_one");
  for (const zarnstest::ScratchData* pData : {&many, &one}) {
    pData->Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:1500\n");
    ASSERT_TRUE(shelltest::GiveTheGrenadeOneFixedFuse(pData->Data())) << "the grenade's file is not as shipped";
    ASSERT_TRUE(shelltest::EditFirstMatchAndRebake(pData->Data(), [](std::string& s) {
      LayTwelveOilDrums(s);
      return shelltest::SetTheCreaturesHealth(s, kObjectShotsHealth) == 8;
    })) << "the level could not be baked again with the drums and the creatures' health";
  }
  const zarnstest::JobThreadRuns runs = zarnstest::RunOnManyAndOneJobThreads(many, one, 1500.0);
  const zarnstest::RunResult& runMany = runs.many;
  const zarnstest::RunResult& runOne = runs.one;
  ASSERT_FALSE(runMany.bHung) << runMany.HowFar();
  ASSERT_FALSE(runOne.bHung) << runOne.HowFar();
  ASSERT_EQ(runMany.iExitCode, 0) << runMany.strOutput;
  ASSERT_EQ(runOne.iExitCode, 0) << runOne.strOutput;
  EXPECT_NE(runOne.strOutput.find("The game job pool runs 1 thread(s)"), std::string::npos);
  EXPECT_EQ(shelltest::CountIn(runMany.strOutput, "BaseRoundLogic: round over"), 1u);
  ExpectTheShotsScoredTheDrums(
      shelltest::LinesFrom(runMany.strOutput, {kObjectShotsMarker, kObjectShotsRoundOver}));
  // The simulations also killed creatures that went off.
  EXPECT_NE(runMany.strOutput.find("creatures, vehicles or guns that went off in their simulations"),
            std::string::npos);
  auto lines = [](const std::string& strPath) {
    std::vector<std::string> out;
    std::ifstream in(strPath);
    for (std::string s; std::getline(in, s);)
      if (!s.empty() && s[0] != '#') out.push_back(s);
    return out;
  };
  // The one-thread run checked the checksums' kept hashes: none was stale
  // (a stale one would make the two runs' sums part though their states agree).
  EXPECT_EQ(runOne.strOutput.find("changed behind their kept hash"), std::string::npos) << runOne.strOutput;
  const std::vector<std::string> linesMany = lines(runs.strManyTicks), linesOne = lines(runs.strOneTicks);
  ASSERT_GT(linesMany.size(), 3600u);
  ASSERT_EQ(linesOne.size(), linesMany.size());
  for (size_t i = 0; i < linesMany.size(); ++i)
    ASSERT_EQ(linesOne[i], linesMany[i]) << "the runs part at tick " << i;
}

}  // namespace

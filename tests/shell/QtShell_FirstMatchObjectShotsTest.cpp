// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) lays twelve oil drums along the island:
// the computer teams' shot planners score the drums their candidates hit
// (they go up beside the creatures the shots are aimed at), that scoring
// reaches the shots the computer chooses, and the match still plays to a
// winner. (The match also drops crates, which are scored the same way.)
// Drums and crates the candidates destroy go off in their simulations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kObjectShotsMarker = "AIShotMan: ";
constexpr const char* kObjectShotsRoundOver = "BaseRoundLogic: round over";
constexpr const char* kObjectShotsLines = "firstmatch_object_shots.txt";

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

TEST(QtShellFirstMatchObjectShotsTest, ComputerTeamsScoreTheOilDrumsTheirShotsHitAndChooseByIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(shelltest::RunProgramOnChangedFirstMatch("firstmatch_object_shots_data", "150", &LayTwelveOilDrums,
                                                      {kObjectShotsMarker, kObjectShotsRoundOver},
                                                      kObjectShotsLines, "OBJECT-SHOTS-RUN"),
              ::testing::ExitedWithCode(0), "OBJECT-SHOTS-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kObjectShotsLines);
  unsigned uCandidates = 0, uChosenOnDrums = 0, uRounds = 0, uDrumsSetOff = 0, uCratesBurst = 0;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-REBAKED");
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
    // Drums, and the crates the match drops; no sentry gun or vehicle.
    EXPECT_EQ(fGuns, 0.0f) << strLine;
    EXPECT_EQ(fVehicles, 0.0f) << strLine;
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

}  // namespace

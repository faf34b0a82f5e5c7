// The program as `zarns` runs it, on a copy of the data whose level (baked
// again) cuts the island into three, with a mech on the narrow middle
// piece and the second team's first creature placed at it, which the match
// starts inside (the run requires it seated at set-up). A search
// tests a vehicle one simulated step a tick, walks before jumps: on open
// land the mech's searches spend their time on ever longer drives. Here a
// drive ends at the sea, a plain jump falls short of the far shores, and
// only a glide crosses: the run requires a search that reaches a node on a
// glide, and that any planned glide the computer takes off on is flown in
// its vehicle. (In this match the computer's choice falls on shots from
// the land: it leaves the mech rather than glide.)
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kMechGlideLines = "firstmatch_mech_glide.txt";

// The island's land, cut by two gaps of sea 200 wide that the mech's plain
// jump does not cross (and without the rock that stood in one of them); the
// mech stands on the middle piece, the creature at it.
constexpr const char* kWholeIsland = "land 200 -300 1400 -100 0 0\n";
constexpr const char* kCutIsland =
    "land 200 -300 400 -100 0 0\nland 600 -300 680 -100 0 0\nland 880 -300 1400 -100 0 0\n";
constexpr const char* kRock = "land 740 -100 860 -60 1 0\n";
constexpr float kMechX = 640.0f;
constexpr float kStandY = -50.0f;

[[noreturn]] void RunWithAMechBetweenGaps() {
  bool bPrepared = false;
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      "firstmatch_mech_glide_data", "300", nullptr, strLog, [&bPrepared](const std::filesystem::path& root) {
        const std::filesystem::path world = root / "Missions" / "FirstWorld.txt";
        std::ifstream in(world);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string strWorld = text.str();
        const size_t uAt = strWorld.find(kWholeIsland);
        if (uAt == std::string::npos) return;
        strWorld.replace(uAt, std::string(kWholeIsland).size(), kCutIsland);
        const size_t uRock = strWorld.find(kRock);
        if (uRock == std::string::npos) return;
        strWorld.erase(uRock, std::string(kRock).size());
        std::ofstream(world) << strWorld;
        // The mech drives one simulated step a tick: the computer players
        // are given the whole turn to think through its moves.
        const std::filesystem::path character = root / "Scripts" / "AI" / "CpuCharacter.txt";
        std::ifstream cin(character);
        std::stringstream ctext;
        ctext << cin.rdbuf();
        cin.close();
        const std::string strKey = "MoveThinkingSecs = ";
        std::string strCharacter = ctext.str();
        unsigned uKeys = 0;
        for (size_t u = strCharacter.find(strKey); u != std::string::npos;
             u = strCharacter.find(strKey, u + 1)) {
          const size_t uEnd = strCharacter.find(';', u);
          strCharacter.replace(u + strKey.size(), uEnd - u - strKey.size(), "14.0");
          ++uKeys;
        }
        if (uKeys == 0) return;
        std::ofstream(character) << strCharacter;
        // The second team's first creature stands at the mech: its
        // searches board it.
        bPrepared = shelltest::EditFirstMatchAndRebake(root, [](std::string& s) {
          const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
          return uSecondTeam != std::string::npos &&
                 shelltest::StandACreatureByAMech(s, uSecondTeam, kMechX, kMechX, kStandY, true);
        });
      });
  shelltest::KeepMarkedLinesAndExit(strLog,
                                    {"VehicleMan: a Mech is set up", "Zarn: creature", "AINodeMan: the search glides",
                                     "AIProcessor: computer creature", "BaseRoundLogic: round over"},
                                    kMechGlideLines, bPrepared ? nullptr : "NOT-REBAKED", "MECH-GLIDE-RUN",
                                    iExit);
}

TEST(QtShellFirstMatchMechGlideTest, AComputerCreatureInAMechPlansAGlideAcrossTheSea) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithAMechBetweenGaps(), ::testing::ExitedWithCode(0), "MECH-GLIDE-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kMechGlideLines);
  unsigned uMechs = 0, uSearched = 0, uTakeOffs = 0, uGlided = 0, uMoves = 0;
  bool bStartedInside = false;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-REBAKED");
    float x = 0.0f, y = 0.0f, tx = 0.0f, ty = 0.0f, fHeld = 0.0f, fPlanned = 0.0f;
    int iFrom = 0, iTo = 0, iKind = 0;
    if (std::sscanf(strLine.c_str(), "Zarn: creature %d starts in vehicle %d", &iFrom, &iTo) == 2) {
      // The match starts the creature in the mech (the mechs' pool follows
      // two kinds of six vehicles).
      EXPECT_EQ(iTo, 12) << strLine;
      bStartedInside = true;
    } else if (std::sscanf(strLine.c_str(), "VehicleMan: a Mech is set up at (%f, %f)", &x, &y) == 2) {
      EXPECT_EQ(x, kMechX) << strLine;
      ++uMechs;
    } else if (std::sscanf(
                   strLine.c_str(),
                   "AINodeMan: the search glides from node %d at (%f, %f) to node %d at (%f, %f), kind %d, "
                   "holding the glide %f s",
                   &iFrom, &x, &y, &iTo, &tx, &ty, &iKind, &fHeld) == 8) {
      // A glide forwards (14, 15) or a mech's flip that glides (8, 9), held
      // for some time, to a node made after the one it starts from.
      EXPECT_TRUE(iKind == 8 || iKind == 9 || iKind == 14 || iKind == 15) << strLine;
      EXPECT_GT(fHeld, 0.0f) << strLine;
      EXPECT_GT(iTo, iFrom) << strLine;
      ++uSearched;
    } else if (std::sscanf(strLine.c_str(),
                           "AIProcessor: computer creature takes off on a glide to node %d at (%f, %f)", &iTo,
                           &x, &y) == 3) {
      EXPECT_NE(strLine.find(" in its vehicle"), std::string::npos) << strLine;
      ++uTakeOffs;
    } else if (std::sscanf(strLine.c_str(),
                           "AIProcessor: computer creature glided %f s of the planned %f s towards node %d",
                           &fHeld, &fPlanned, &iTo) == 3) {
      EXPECT_GT(fPlanned, 0.0f) << strLine;
      if (fHeld > 0.0f) ++uGlided;
    } else if (strLine.rfind("AIProcessor: computer creature moves to", 0) == 0) {
      ++uMoves;
    }
  }
  EXPECT_EQ(uMechs, 1u) << "the level's mech was not set up";
  EXPECT_TRUE(bStartedInside) << "the creature did not start the match in the mech";
  EXPECT_GT(uMoves, 0u) << "no computer creature ever took a move path";
  EXPECT_GT(uSearched, 0u) << "no search ever reached a node on a glide";
  // A glide the computer takes is flown: every take-off is in its vehicle
  // (checked above) and ends in a glide of some time.
  EXPECT_EQ(uGlided, uTakeOffs) << "a planned glide was taken off on but never glided";
}

}  // namespace

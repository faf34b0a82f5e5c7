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
// the land: it leaves the mech rather than glide. From a node in a vehicle
// only the vehicle's own weapon or a skip is planned, and the shipped
// weights never try the mech's slam, so no shot is launched over a glide.)
// A second run puts every enemy across the sea and lets the computer try
// the slam first: it takes the mech over to strike.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kMechGlideLines = "firstmatch_mech_glide.txt";

// The island's land, cut by two gaps of sea 200 wide that the mech's plain
// jump does not cross (and without the rock that stood in one of them); the
// mech stands on the middle piece, the creature at it. Each piece is
// painted with the island's picture.
constexpr const char* kWholeIsland = "land 200 -300 1400 -100 0 0 island_land.png\n";
constexpr const char* kCutIsland =
    "land 200 -300 400 -100 0 0 island_land.png\nland 600 -300 680 -100 0 0 island_land.png\n"
    "land 880 -300 1400 -100 0 0 island_land.png\n";
constexpr const char* kRock = "land 740 -100 860 -60 1 0 island_rock.png\n";
constexpr float kMechX = 640.0f;
constexpr float kStandY = -50.0f;

// The run on a copy whose island is cut (and the rock removed), whose CPU
// characters think 14 s about their moves, and whose first match the edit
// changed (it answers false when the text is not as expected): keeps the
// marked lines in pszOut ("NOT-REBAKED" first when a step failed).
[[noreturn]] void RunWithAMechBetweenGaps(const char* pszScratch, const char* pszSeconds, const char* pszOut,
                                          const char* pszCutIsland,
                                          const std::function<bool(std::string&)>& editMatch,
                                          bool bSlamFirst = false) {
  bool bPrepared = false;
  std::string strLog;
  const int iExit = shelltest::RunProgramOnDataCopy(
      pszScratch, pszSeconds, nullptr, strLog,
      [&bPrepared, &editMatch, pszCutIsland, bSlamFirst](const std::filesystem::path& root) {
        const std::filesystem::path world = root / "Missions" / "FirstWorld.txt";
        std::ifstream in(world);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        std::string strWorld = text.str();
        const size_t uAt = strWorld.find(kWholeIsland);
        if (uAt == std::string::npos) return;
        strWorld.replace(uAt, std::string(kWholeIsland).size(), pszCutIsland);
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
        if (bSlamFirst) {
          // The computer teams try the mech's slam before any other
          // equipment (the shipped weights never try it).
          const std::filesystem::path weights = root / "Scripts" / "AI" / "WeaponPriorityWeights.txt";
          std::ifstream win(weights);
          std::stringstream wtext;
          wtext << win.rdbuf();
          win.close();
          std::string strWeights = wtext.str();
          const std::string strOff = "MechSlamWeight = 0.0;";
          const size_t uOff = strWeights.find(strOff);
          if (uOff == std::string::npos) return;
          strWeights.replace(uOff, strOff.size(), "MechSlamWeight = -1.0;");
          std::ofstream(weights) << strWeights;
        }
        bPrepared = shelltest::EditFirstMatchAndRebake(root, editMatch);
      });
  shelltest::KeepMarkedLinesAndExit(strLog,
                                    {"VehicleMan: a Mech is set up", "Zarn: creature", "AINodeMan: the search glides",
                                     "AIProcessor: computer creature", "AIProcessor: the chosen",
                                     "AIProcessor: the best good", "AIProcessor: none of", "AIProcessor:   its node",
                                     "BaseGadget: creature", "VehicleMan: the Mech",
                                     "BaseRoundLogic: round over"},
                                    pszOut, bPrepared ? nullptr : "NOT-REBAKED", "MECH-GLIDE-RUN", iExit);
}

// The second team's first creature stands at the mech, which the match
// starts it inside: its searches drive and glide the mech.
bool SeatTheSecondTeamsFirstCreatureInAMechAt(std::string& s, float fMechX) {
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  return uSecondTeam != std::string::npos &&
         shelltest::StandACreatureByAMech(s, uSecondTeam, fMechX, fMechX, kStandY, true);
}

TEST(QtShellFirstMatchMechGlideTest, AComputerCreatureInAMechPlansAGlideAcrossTheSea) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithAMechBetweenGaps("firstmatch_mech_glide_data", "300", kMechGlideLines, kCutIsland,
                                      [](std::string& s) { return SeatTheSecondTeamsFirstCreatureInAMechAt(s, kMechX); }),
              ::testing::ExitedWithCode(0), "MECH-GLIDE-RUN-OK");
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

namespace {

constexpr const char* kSlamGlideLines = "firstmatch_mech_slam_glide.txt";
// The island cut as before on the west; on the east a gap of 150, which
// the mech's jump from 40 short of its rim just crosses.
constexpr const char* kCutIslandNarrowEast =
    "land 200 -300 400 -100 0 0 island_land.png\nland 620 -300 700 -100 0 0 island_land.png\n"
    "land 850 -300 1400 -100 0 0 island_land.png\n";
constexpr float kEastShore = 850.0f;
constexpr float kMechNearTheRimX = 660.0f;

// Every creature of the first team stands on the island's east piece; the
// second team's others on the west piece; both teams hold only blows of
// the hand and the bat, which do not reach over the sea.
bool PutTheEnemyAcrossTheEastGap(std::string& s) {
  if (!SeatTheSecondTeamsFirstCreatureInAMechAt(s, kMechNearTheRimX)) return false;
  size_t uAt = s.find("[0] = MatchTeam\n");
  for (const float x : {920.0f, 980.0f, 1040.0f, 1100.0f}) {
    uAt = uAt == std::string::npos ? uAt : shelltest::PlaceCreatureAt(s, uAt, x, kStandY);
    if (uAt == std::string::npos) return false;
  }
  // The second team's first creature was placed at the mech; its next
  // three go west.
  uAt = s.find("SpawnInVehicle", s.find("[1] = MatchTeam\n"));
  for (const float x : {260.0f, 310.0f, 360.0f}) {
    uAt = uAt == std::string::npos ? uAt : shelltest::PlaceCreatureAt(s, uAt, x, kStandY);
    if (uAt == std::string::npos) return false;
  }
  if (s.find("Value = \"Bazooka\";") == std::string::npos || s.find("Value = \"Grenade\";") == std::string::npos)
    return false;
  shelltest::ReplaceTheTeamsEquipment(s, "Bazooka", {"FirePunch", "FirePunch"});
  shelltest::ReplaceTheTeamsEquipment(s, "Grenade", {"BaseballBat", "BaseballBat"});
  // Turns of 45 s: the mech's tests take a simulated step a tick, and the
  // searches' limits shrink with the turn's time.
  const std::string strTurn = "TurnTimeSecs = uint8\n        {\n            Value = 20;";
  const size_t uTurn = s.find(strTurn);
  if (uTurn == std::string::npos) return false;
  s.replace(uTurn, strTurn.size(), "TurnTimeSecs = uint8\n        {\n            Value = 45;");
  return true;
}

// With every enemy across a gap of sea and no weapon that reaches over it,
// the computer's one blow that hurts an enemy is the mech's slam from the
// far shore (the computer tries the slam first): it chooses that shot,
// takes the mech over the sea, slams and ends its turn there on the land.
// Any glide it takes off on is flown in its vehicle.
TEST(QtShellFirstMatchMechGlideTest, WithTheEnemyAcrossTheSeaTheComputerTakesItsMechOverToSlam) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // What is looked at is the first turn's: the run ends as the mech ends it.
  EXPECT_EXIT(
      {
        shelltest::InstallExitOnceLogged({"VehicleMan: the Mech 12 ends the turn at"});
        RunWithAMechBetweenGaps("firstmatch_mech_slam_glide_data", "100", kSlamGlideLines,
                                kCutIslandNarrowEast, PutTheEnemyAcrossTheEastGap, true);
      },
      ::testing::ExitedWithCode(0), "MECH-GLIDE-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kSlamGlideLines);
  std::string strAll;
  for (const std::string& strLine : lines) strAll += strLine + "\n";
  std::string strChoice, strSlam, strTurnEnd;
  unsigned uTakeOffs = 0, uGlided = 0;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-REBAKED");
    float fHeld = 0.0f, fPlanned = 0.0f;
    int iTo = 0;
    if (strChoice.empty() && strLine.rfind("AIProcessor: the chosen ", 0) == 0)
      strChoice = strLine;
    else if (strSlam.empty() && strLine.rfind("BaseGadget: creature 4 (team 1) uses ", 0) == 0)
      strSlam = strLine;
    else if (strTurnEnd.empty() && strLine.rfind("VehicleMan: the Mech 12 ends the turn at", 0) == 0)
      strTurnEnd = strLine;
    else if (strLine.rfind("AIProcessor: computer creature takes off on a glide", 0) == 0) {
      EXPECT_NE(strLine.find(" in its vehicle"), std::string::npos) << strLine;
      ++uTakeOffs;
    } else if (std::sscanf(strLine.c_str(),
                           "AIProcessor: computer creature glided %f s of the planned %f s towards node %d", &fHeld,
                           &fPlanned, &iTo) == 3 &&
               fHeld > 0.0f) {
      ++uGlided;
    }
  }
  // The first turn is the second team's, whose first creature sits in the
  // mech.
  EXPECT_EQ(strChoice.rfind("AIProcessor: the chosen MechSlam shot from node ", 0), 0u) << strAll;
  EXPECT_EQ(strSlam, "BaseGadget: creature 4 (team 1) uses MechSlam") << strAll;
  float x = 0.0f, y = 0.0f;
  ASSERT_EQ(std::sscanf(strTurnEnd.c_str(), "VehicleMan: the Mech 12 ends the turn at (%f, %f)", &x, &y), 2) << strAll;
  // On the east piece's land (its top is at -100), not in the sea.
  EXPECT_GT(x, kEastShore) << strTurnEnd;
  EXPECT_GT(y, -140.0f) << strTurnEnd;
  EXPECT_EQ(uGlided, uTakeOffs) << "a planned glide was taken off on but never glided";
}

}  // namespace

// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) has its second team teleport in: the placer
// reads its helper data and gives each of that team's creatures a placement
// turn in turn order (a computer team's spot is chosen automatically),
// every creature ends up placed, the creature HUD is hidden through the
// placement turns, and the teleport placement finishes before the round's
// turns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kMarker = "BaseZarnPlacerLogic: ";
constexpr const char* kHudMarker = "ZarnHUDMan: the creature HUD is ";
constexpr const char* kLines = "firstmatch_teleport.txt";

// The second team's four creatures (the last four placement modes of the
// match file) teleport in; the level is baked again with that match.
bool g_bRebaked = false;
void TeleportTheSecondTeam(const std::filesystem::path& root) {
  g_bRebaked = shelltest::EditFirstMatchAndRebake(root, [](std::string& s) {
    std::vector<size_t> modes;
    for (size_t at = s.find("PlacementMode = eZarnPlacementMode"); at != std::string::npos;
         at = s.find("PlacementMode = eZarnPlacementMode", at + 1))
      modes.push_back(at);
    if (modes.size() < 4) return false;
    for (size_t i = modes.size() - 4; i < modes.size(); ++i) {
      const size_t value = s.find("Value = 0x00000001;", modes[i]);
      if (value == std::string::npos) return false;
      s.replace(value, 19, "Value = 0x00000002;");
    }
    return true;
  });
}

[[noreturn]] void RunWithTeleportingTeam() {
  std::string strLog;
  // What is looked at ends with the placement: the run ends once the last
  // placement turn is over, the HUD is back and the round's turns begin.
  shelltest::InstallExitOnceLogged({"BaseZarnPlacerLogic: teleport state 11 -> 0",
                                    "ZarnHUDMan: the creature HUD is shown", "TurnLogic: turn 1,"});
  const int iExit = shelltest::RunProgramOnDataCopy("firstmatch_teleport_data", "120", nullptr, strLog,
                                                    &TeleportTheSecondTeam);
  std::ofstream out(kLines);
  if (!g_bRebaked) out << "NOT-REBAKED\n";
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);) {
    if (strLine.find(kMarker) != std::string::npos) out << strLine.substr(strLine.find(kMarker)) << "\n";
    if (strLine.find(kHudMarker) != std::string::npos) out << strLine.substr(strLine.find(kHudMarker)) << "\n";
    if (strLine.find("TeleportInHelper.txt") != std::string::npos) out << "HELPER-DATA-MISSING\n";
  }
  out.close();
  std::fprintf(stderr, "TELEPORT-RUN-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellFirstMatchTeleportTest, TheSecondTeamTeleportsInOneCreatureATurnBeforeTheRoundPlays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithTeleportingTeam(), ::testing::ExitedWithCode(0), "TELEPORT-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kLines);
  std::vector<int> teleported, placed;
  bool bDone = false, bHelperMissing = false;
  // The creature HUD: hidden as the first placement turn starts, shown
  // again once the last is over; never shown while a creature teleports.
  std::vector<std::string> hud;
  bool bHudHidden = false;
  for (const std::string& strLine : lines) {
    if (strLine.rfind(kHudMarker, 0) == 0) {
      hud.push_back(strLine);
      bHudHidden = strLine == "ZarnHUDMan: the creature HUD is hidden";
      continue;
    }
    int iIndex = -1;
    unsigned uTeam = 0, uFrom = 0, uTo = 0;
    float x = 0.0f, y = 0.0f;
    if (std::sscanf(strLine.c_str(), "BaseZarnPlacerLogic: creature %d of team %u teleports in", &iIndex, &uTeam) == 2) {
      EXPECT_EQ(uTeam, 1u) << strLine;
      teleported.push_back(iIndex);
    } else if (std::sscanf(strLine.c_str(), "BaseZarnPlacerLogic: creature %d placed at (%f, %f)", &iIndex, &x, &y) ==
               3) {
      placed.push_back(iIndex);
    } else if (std::sscanf(strLine.c_str(), "BaseZarnPlacerLogic: teleport state %u -> %u", &uFrom, &uTo) == 2) {
      // A computer team's creature is never placed by the target cursor
      // (which goes from placing straight to the damage).
      if (uFrom == 4) {
        EXPECT_EQ(uTo, 5u) << strLine;
      }
      // Hidden in every state of a placement turn, shown outside them.
      EXPECT_EQ(bHudHidden, uTo != 0 && uTo != 1 && uTo != 11) << strLine;
      if (uFrom == 11 && uTo == 0) bDone = true;
    }
    if (strLine == "HELPER-DATA-MISSING") bHelperMissing = true;
    EXPECT_NE(strLine, "NOT-REBAKED");
  }
  EXPECT_FALSE(bHelperMissing);
  // The first team by the search at the round's start, then the second
  // team's four, one placement turn each.
  ASSERT_EQ(placed.size(), 8u);
  EXPECT_EQ(std::vector<int>(placed.begin(), placed.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<int>(placed.begin() + 4, placed.end()), teleported);
  std::sort(teleported.begin(), teleported.end());
  EXPECT_EQ(teleported, (std::vector<int>{4, 5, 6, 7}));
  EXPECT_TRUE(bDone);
  EXPECT_EQ(hud, (std::vector<std::string>{"ZarnHUDMan: the creature HUD is hidden",
                                           "ZarnHUDMan: the creature HUD is shown"}));
}

}  // namespace

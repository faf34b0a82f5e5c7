// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) gives the first team a shotgun and the
// second an air strike in place of their grenades: the computer teams plan
// those shots by firing the real gadget from the phantom's hand in their
// shot simulations (the gun's bullet, the strike's target and bombs), no
// such gadget hangs, and the match still plays to a winner.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kGadgetShotsMarker = "AIShotMan: ";
constexpr const char* kGadgetShotsRoundOver = "BaseRoundLogic: round over";
constexpr const char* kGadgetShotsLines = "firstmatch_gadget_shots.txt";

TEST(QtShellFirstMatchGadgetShotsTest,
     ComputerTeamsPlanGunsAndAirStrikesByFiringTheirGadgetsInTheSimulations) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(shelltest::RunProgramOnChangedFirstMatch(
                  "firstmatch_gadget_shots_data", "400",
                  [](std::string& s) {
                    shelltest::ReplaceTheTeamsEquipment(s, "Grenade", {"Shotgun", "AirStrike"});
                  },
                  {kGadgetShotsMarker, kGadgetShotsRoundOver}, kGadgetShotsLines, "GADGET-SHOTS-RUN"),
              ::testing::ExitedWithCode(0), "GADGET-SHOTS-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kGadgetShotsLines);
  // Candidates of each weapon fired in the simulations, none hanged.
  unsigned uShotgun = 0, uAirStrike = 0, uRounds = 0;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-REBAKED");
    if (strLine.rfind(kGadgetShotsRoundOver, 0) == 0) {
      ++uRounds;
      EXPECT_EQ(strLine.find("winning alliance -1"), std::string::npos) << strLine;
      continue;
    }
    char szEquip[64] = {0};
    unsigned uFired = 0, uHanged = 0;
    if (std::sscanf(strLine.c_str(),
                    "AIShotMan: %63s fired from the phantom's hand in the shot simulations for %u candidates (%u "
                    "hanged)",
                    szEquip, &uFired, &uHanged) != 3)
      continue;
    EXPECT_GT(uFired, 0u) << strLine;
    EXPECT_EQ(uHanged, 0u) << strLine;
    const std::string strEquip = szEquip;
    if (strEquip == "Shotgun") uShotgun += uFired;
    if (strEquip == "AirStrike") uAirStrike += uFired;
    // The teams carry no other gun, melee weapon or air raid.
    EXPECT_TRUE(strEquip == "Shotgun" || strEquip == "AirStrike") << strLine;
  }
  EXPECT_GT(uShotgun, 0u);
  EXPECT_GT(uAirStrike, 0u);
  EXPECT_EQ(uRounds, 1u);
}

}  // namespace

// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) gives the first team a shotgun and the
// second an air strike in place of their grenades: the computer teams plan
// those shots by firing the real gadget from the phantom's hand in their
// shot simulations (the gun's bullet, the strike's target and bombs), no
// such gadget hangs, and the match still plays to a winner.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kGadgetShotsMarker = "AIShotMan: ";
constexpr const char* kGadgetShotsRoundOver = "BaseRoundLogic: round over";
constexpr const char* kGadgetShotsLines = "firstmatch_gadget_shots.txt";

// Each team's grenade (the second entry of its equipment list) becomes the
// weapon given, in team order; the level is baked again with that match.
bool g_bGadgetShotsRebaked = false;
void ArmTheTeams(const std::filesystem::path& root) {
  const std::filesystem::path match = root / "Scripts" / "MatchSpecs" / "FirstMatch.txt";
  std::ifstream in(match);
  std::stringstream text;
  text << in.rdbuf();
  in.close();
  std::string s = text.str();
  const std::string strGrenade = "Value = \"Grenade\";";
  for (const char* pszWeapon : {"Shotgun", "AirStrike"}) {
    const size_t at = s.find(strGrenade);
    if (at == std::string::npos) return;
    s.replace(at, strGrenade.size(), std::string("Value = \"") + pszWeapon + "\";");
  }
  std::ofstream(match) << s;
  g_bGadgetShotsRebaked = shelltest::RebakeFirstWorld(root);
}

[[noreturn]] void RunWithArmedTeams() {
  std::string strLog;
  const int iExit =
      shelltest::RunProgramOnDataCopy("firstmatch_gadget_shots_data", "150", nullptr, strLog, &ArmTheTeams);
  std::ofstream out(kGadgetShotsLines);
  if (!g_bGadgetShotsRebaked) out << "NOT-REBAKED\n";
  std::istringstream lines(strLog);
  for (std::string strLine; std::getline(lines, strLine);) {
    if (strLine.find(kGadgetShotsMarker) != std::string::npos) out << strLine.substr(strLine.find(kGadgetShotsMarker)) << "\n";
    if (strLine.find(kGadgetShotsRoundOver) != std::string::npos) out << strLine.substr(strLine.find(kGadgetShotsRoundOver)) << "\n";
  }
  out.close();
  std::fprintf(stderr, "GADGET-SHOTS-RUN-%s\n", iExit == 0 ? "OK" : "FAILED");
  std::fflush(stderr);
  std::_Exit(iExit);
}

TEST(QtShellFirstMatchGadgetShotsTest, ComputerTeamsPlanGunsAndAirStrikesByFiringTheirGadgetsInTheSimulations) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunWithArmedTeams(), ::testing::ExitedWithCode(0), "GADGET-SHOTS-RUN-OK");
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

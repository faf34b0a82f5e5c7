// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) arms the first team with a baseball bat and
// a fire punch in place of its bazooka and grenades: its computer creatures
// plan blows at the enemies beside the places they can reach, keeping only
// the blows their weapon reaches at the aim it would swing with (the bat's
// strike turns with its swing, the punch's stays put) and never from where
// the creature cannot use its weapon (a bat off the ground), strike those
// in the shot simulations without a hang, and the match still plays to a
// winner. The teams start side by side along the island, each creature of
// the first team beside one of the second, so that blows are planned from
// the first turns on whatever course the match then takes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kMeleeMarker = "AIShotMan: ";
constexpr const char* kMeleeRoundOver = "BaseRoundLogic: round over";
constexpr const char* kMeleeLines = "firstmatch_melee_shots.txt";

// Each creature of the first team placed on the island 40 units west of
// one of the second's (a text not as expected is left as it is: the run
// then finds no blows and fails).
void StandTheTeamsSideBySide(std::string& s) {
  constexpr float kStandY = -50.0f;
  const char* const apszTeams[2] = {"[0] = MatchTeam\n", "[1] = MatchTeam\n"};
  for (int iTeam = 0; iTeam < 2; ++iTeam) {
    size_t uAt = s.find(apszTeams[iTeam]);
    for (const float x : {450.0f, 650.0f, 850.0f, 1050.0f})
      if (uAt != std::string::npos) uAt = shelltest::PlaceCreatureAt(s, uAt, x + 40.0f * iTeam, kStandY);
  }
}

TEST(QtShellFirstMatchMeleeShotsTest, ComputerTeamsPlanBlowsTheirWeaponReachesAtItsAimAndStrikeThem) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(shelltest::RunProgramOnChangedFirstMatch(
                  "firstmatch_melee_shots_data", "400",
                  [](std::string& s) {
                    // The first team fights with a bat and a fire punch alone.
                    shelltest::ReplaceTheTeamsEquipment(s, "Bazooka", {"BaseballBat"});
                    shelltest::ReplaceTheTeamsEquipment(s, "Grenade", {"FirePunch"});
                    StandTheTeamsSideBySide(s);
                  },
                  {kMeleeMarker, kMeleeRoundOver}, kMeleeLines, "MELEE-SHOTS-RUN"),
              ::testing::ExitedWithCode(0), "MELEE-SHOTS-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kMeleeLines);
  unsigned uInReach = 0, uOutOfReach = 0, uUnswung = 0, uFired = 0, uHanged = 0, uRounds = 0;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-REBAKED");
    if (strLine.rfind(kMeleeRoundOver, 0) == 0) {
      ++uRounds;
      EXPECT_EQ(strLine.find("winning alliance -1"), std::string::npos) << strLine;
      continue;
    }
    char szEquip[64] = {0};
    unsigned uIn = 0, uOut = 0, uUnusable = 0, uCount = 0, uHangs = 0;
    if (std::sscanf(strLine.c_str(),
                    "AIShotMan: %63s blows beside an enemy: %u within the weapon's reach at their aim, %u out of "
                    "it; %u refused where the creature cannot use it",
                    szEquip, &uIn, &uOut, &uUnusable) == 4) {
      const std::string strEquip = szEquip;
      EXPECT_TRUE(strEquip == "BaseballBat" || strEquip == "FirePunch") << strLine;
      EXPECT_GT(uIn + uOut + uUnusable, 0u) << strLine;
      // The fire punch is used in the air as well.
      if (strEquip == "FirePunch") {
        EXPECT_EQ(uUnusable, 0u) << strLine;
      }
      uInReach += uIn;
      uOutOfReach += uOut;
      uUnswung += uUnusable;
      continue;
    }
    if (std::sscanf(strLine.c_str(),
                    "AIShotMan: %63s fired from the phantom's hand in the shot simulations for %u candidates (%u "
                    "hanged)",
                    szEquip, &uCount, &uHangs) == 3) {
      const std::string strEquip = szEquip;
      if (strEquip != "BaseballBat" && strEquip != "FirePunch") continue;
      uFired += uCount;
      uHanged += uHangs;
    }
  }
  std::printf(
      "melee blows beside an enemy: %u in reach, %u out of reach, %u where the creature cannot use the weapon; %u "
      "fired, %u hanged\n",
      uInReach, uOutOfReach, uUnswung, uFired, uHanged);
  // Blows were planned where the weapon reaches, swings that would miss
  // were refused, and the kept ones were struck in the simulations; none
  // was offered where the creature cannot use its weapon (a bat off the
  // ground), so none hung.
  EXPECT_GT(uInReach, 0u);
  EXPECT_GT(uOutOfReach, 0u);
  EXPECT_EQ(uFired, uInReach);
  EXPECT_EQ(uHanged, 0u);
  EXPECT_EQ(uRounds, 1u);
}

}  // namespace

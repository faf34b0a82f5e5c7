// The program as `zarns` runs it, on the data folder's own first match: two
// computer teams fight to a winner, and the results show each team's
// tallies (the damage, kills and shots its turns added up) and the award it
// took.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

struct FirstMatchTeamTally {
  unsigned uTeam = 0;
  unsigned uDamage = 0;
  unsigned uKills = 0;
  unsigned uFriendlyKills = 0;
  unsigned uCrates = 0;
  unsigned uShots = 0;
  unsigned uTurnSeconds = 0;
  std::string strAward;
};

bool ParseFirstMatchTally(const std::string& strLine, FirstMatchTeamTally& out) {
  char acAward[64] = "";
  const int n =
      std::sscanf(strLine.c_str(),
                  "BaseRoundLogic: team %u tallies: damage %u, kills %u, friendly kills %u, crates %u, "
                  "shots %u, turn seconds %u; award %63s",
                  &out.uTeam, &out.uDamage, &out.uKills, &out.uFriendlyKills, &out.uCrates, &out.uShots,
                  &out.uTurnSeconds, acAward);
  out.strAward = acAward;
  return n == 8;
}

TEST(QtShellFirstMatchTalliesTest, TheFirstMatchEndsWithEachTeamsTalliesAndAnAward) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const char* const kRun = "firstmatch_tallies.txt";
  EXPECT_EXIT(
      shelltest::RunProgramKeepingLines("firstmatch_tallies_data", "120", "Match: ", kRun, "TALLIES-RUN"),
      ::testing::ExitedWithCode(0), "TALLIES-RUN-OK");
  std::vector<FirstMatchTeamTally> teams;
  int iWinner = -1;
  unsigned uDeaths = 0;
  bool bRewards = false;
  std::ifstream in(kRun);
  for (std::string strLine; std::getline(in, strLine);) {
    const size_t uAt = strLine.find("BaseRoundLogic: ");
    if (strLine.find(") is dead") != std::string::npos) ++uDeaths;
    // The rewards service read the game's catalogue at start-up, so the
    // level start reached the criteria.
    bRewards = bRewards || strLine.find("RewardsMan: 4 rewards read from scripts:/Scripts/Rewards.txt") !=
                               std::string::npos;
    if (uAt == std::string::npos) continue;
    const std::string strText = strLine.substr(uAt);
    std::sscanf(strText.c_str(), "BaseRoundLogic: round over (round ender %*d, winning alliance %d)",
                &iWinner);
    if (strText.find(" tallies: ") == std::string::npos) continue;
    FirstMatchTeamTally tally;
    ASSERT_TRUE(ParseFirstMatchTally(strText, tally)) << strText;
    teams.push_back(tally);
  }
  // The match has a winner (alliance n holds team n in the first match).
  ASSERT_TRUE(iWinner == 0 || iWinner == 1) << iWinner;
  ASSERT_GT(uDeaths, 0u);
  EXPECT_TRUE(bRewards);
  // Both teams, once each, in team order.
  ASSERT_EQ(teams.size(), 2u);
  EXPECT_EQ(teams[0].uTeam, 0u);
  EXPECT_EQ(teams[1].uTeam, 1u);
  unsigned uKills = 0;
  for (const FirstMatchTeamTally& t : teams) {
    // Every team fired over its turns, and its turns took time.
    EXPECT_GT(t.uShots, 0u) << "team " << t.uTeam;
    EXPECT_GT(t.uTurnSeconds, 0u) << "team " << t.uTeam;
    EXPECT_LE(t.uFriendlyKills, t.uKills) << "team " << t.uTeam;
    uKills += t.uKills;
    if (t.strAward != "none") {
      EXPECT_EQ(t.strAward.rfind("kTeam", 0), 0u) << t.strAward;
    }
  }
  // The deaths of the match went to the teams whose turns caused them (a
  // creature still falling as the next turn begins may die between turns).
  EXPECT_GT(uKills, 0u);
  EXPECT_LE(uKills, uDeaths);
  // The winner wiped out the other team: it dealt damage and killed, and
  // took an award; the team out of play cannot be the team of the match.
  const FirstMatchTeamTally& winner = teams[static_cast<size_t>(iWinner)];
  const FirstMatchTeamTally& loser = teams[static_cast<size_t>(1 - iWinner)];
  EXPECT_GT(winner.uDamage, 0u);
  EXPECT_GT(winner.uKills - winner.uFriendlyKills, 0u);
  EXPECT_NE(winner.strAward, "none");
  EXPECT_NE(loser.strAward, "kTeamOfTheMatch");
}

}  // namespace

// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) gives the first computer team bunker
// busters in place of its grenades, and whose computer players try the
// bunker buster before anything else: a computer creature calls one down on
// a target, and it goes off and hurts (near a creature it goes off before
// it reaches the land; where it meets the land first it bores in, which the
// log names).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kSpecialLines = "firstmatch_bunker_buster.txt";
const std::vector<std::string> kSpecialMarkers = {"BaseGadget: creature ", "BunkerBusterPayload: ",
                                                 "ExplosionMan: team "};

// The first team's grenade becomes a bunker buster; the computer players
// weigh it before any other equipment and test a dozen of its targets.
void PrepareBunkerBusterMatch(const std::filesystem::path& root) {
  bool bDone = shelltest::EditFirstMatchAndRebake(root, [](std::string& s) {
    shelltest::ReplaceTheTeamsEquipment(s, "Grenade", {"BunkerBuster"});
    return s.find("Value = \"BunkerBuster\";") != std::string::npos;
  });
  bDone = shelltest::MakeTheComputerTryFirst(root, "BunkerBuster") && bDone;
  if (!bDone) std::ofstream(root / "NOT-PREPARED");
}

TEST(QtShellFirstMatchSpecialPayloadsTest, AComputerCreatureCallsABunkerBusterDownAndItGoesOffAndHurts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first bunker buster's blast is what is looked at.
  EXPECT_EXIT(shelltest::RunPreparedProgramKeepingLines("firstmatch_bunker_buster_data", "400",
                                                        {"(BunkerBuster) landed and exploded"}, &PrepareBunkerBusterMatch,
                                                        kSpecialMarkers, kSpecialLines, "BUNKER-BUSTER-RUN"),
      ::testing::ExitedWithCode(0), "BUNKER-BUSTER-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kSpecialLines);
  std::string strSeen;
  for (const std::string& strLine : lines) strSeen += strLine + "\n";
  unsigned uUses = 0, uBlasts = 0;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-PREPARED");
    EXPECT_EQ(strLine.find("ERROR"), std::string::npos) << strLine;
    int iZarn = -1, iTeam = -1, iDamage = -1;
    char szEquip[64] = {0};
    float x = 0.0f, y = 0.0f, fAfter = 0.0f;
    if (std::sscanf(strLine.c_str(), "BaseGadget: creature %d (team %d) uses %63s", &iZarn, &iTeam, szEquip) == 3) {
      if (std::string(szEquip) == "BunkerBuster") {
        EXPECT_EQ(iTeam, 0) << strLine;
        ++uUses;
      }
    } else if (std::sscanf(strLine.c_str(),
                           "BunkerBusterPayload: team %d's BunkerBuster bores into the land at (%f, %f), to go off "
                           "after %f units",
                           &iTeam, &x, &y, &fAfter) == 4) {
      EXPECT_GT(fAfter, 0.0f) << strLine;
    } else if (std::sscanf(strLine.c_str(), "ExplosionMan: team %d's bomb drop payload (BunkerBuster) landed and exploded: %d damage",
                           &iTeam, &iDamage) == 2) {
      EXPECT_EQ(iTeam, 0) << strLine;
      EXPECT_GT(iDamage, 0) << strLine;
      ++uBlasts;
    }
  }
  EXPECT_GE(uUses, 1u) << strSeen;
  EXPECT_GE(uBlasts, 1u) << strSeen;
  EXPECT_LE(uBlasts, uUses) << strSeen;
}

}  // namespace

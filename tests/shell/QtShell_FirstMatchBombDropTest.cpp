// The program as `zarns` runs it, on a copy of the data whose first match
// (baked into the level again) gives the second team donkeys in place of
// its grenades and whose computer players try the donkey before anything
// else: a computer creature calls the donkey down on a target, the strike
// releases it as its data asks, and no strike's data lacks a key (before
// the donkey's data had its strike's keys its strike released nothing).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/ShellProgramRun.h"

namespace {

constexpr const char* kBombDropMarker = "BombDropGadget: ";
constexpr const char* kBombDropUse = "BaseGadget: creature ";
constexpr const char* kBombDropLines = "firstmatch_bomb_drop.txt";

// The second team's grenade becomes a donkey; the computer players test a
// dozen donkey candidates and weigh it before any other equipment.
void PrepareDonkeyMatch(const std::filesystem::path& root) {
  bool bDone = shelltest::EditFirstMatchAndRebake(root, [](std::string& s) {
    const std::string strGrenade = "Value = \"Grenade\";";
    const size_t uFirst = s.find(strGrenade);
    const size_t uSecond = uFirst == std::string::npos ? uFirst : s.find(strGrenade, uFirst + 1);
    if (uSecond == std::string::npos) return false;
    s.replace(uSecond, strGrenade.size(), "Value = \"Donkey\";");
    return true;
  });
  bDone = shelltest::MakeTheComputerTryFirst(root, "Donkey") && bDone;
  if (!bDone) std::ofstream(root / "NOT-PREPARED");
}

TEST(QtShellFirstMatchBombDropTest, AComputerCreatureCallsADonkeyDownAndItsStrikeReleasesIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The first strike of the donkey is what is looked at: the run ends as
  // it releases its bomb.
  EXPECT_EXIT(shelltest::RunPreparedProgramKeepingLines("firstmatch_bomb_drop_data", "400",
                                                        {"BombDropGadget: Donkey released "}, &PrepareDonkeyMatch,
                                                        {kBombDropMarker, kBombDropUse}, kBombDropLines, "BOMB-DROP-RUN"),
      ::testing::ExitedWithCode(0), "BOMB-DROP-RUN-OK");
  const std::vector<std::string> lines = shelltest::ReadLines(kBombDropLines);
  std::string strSeen;
  for (const std::string& strLine : lines) strSeen += strLine + "\n";
  unsigned uUses = 0, uStrikes = 0;
  for (const std::string& strLine : lines) {
    EXPECT_NE(strLine, "NOT-PREPARED");
    EXPECT_EQ(strLine.find("ERROR"), std::string::npos) << strLine;
    int iZarn = -1, iTeam = -1;
    char szEquip[64] = {0};
    unsigned uReleased = 0, uOf = 0, uInPlay = 0;
    if (std::sscanf(strLine.c_str(), "BaseGadget: creature %d (team %d) uses %63s", &iZarn, &iTeam, szEquip) == 3) {
      if (std::string(szEquip) == "Donkey") {
        EXPECT_EQ(iTeam, 1) << strLine;
        ++uUses;
      }
    } else if (std::sscanf(strLine.c_str(),
                           "BombDropGadget: %63s released %u of %u bombs, %u of them came into play", szEquip,
                           &uReleased, &uOf, &uInPlay) == 4) {
      if (std::string(szEquip) != "Donkey") continue;
      // The donkey's data asks for one, released once targeted. (Whether
      // it comes into play is the payload manager's: it refuses kinds
      // whose payload class is not built, and says so.)
      EXPECT_EQ(uReleased, 1u) << strLine;
      EXPECT_EQ(uOf, 1u) << strLine;
      EXPECT_LE(uInPlay, uReleased) << strLine;
      ++uStrikes;
    }
  }
  EXPECT_GE(uUses, 1u) << strSeen;
  // Each use of the strike released its bomb (the run may end inside a
  // strike).
  EXPECT_GE(uStrikes, 1u) << strSeen;
  EXPECT_LE(uStrikes, uUses) << strSeen;
  EXPECT_GE(uStrikes + 1, uUses) << strSeen;
}

}  // namespace

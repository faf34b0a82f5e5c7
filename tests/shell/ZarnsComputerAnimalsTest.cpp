// Walking animals thrown by a computer team, as `zarns` plays them,
// headless: the first match's opening team (a computer's, "Tapezarn") is
// armed only with the animal, and its computer players weigh it before
// anything else. The match is laid out so that a walk can reach an enemy:
// the thrower stands on the open ground east of the western block with its
// teammates behind that block, the nearest enemy a little further east, the
// other enemies far off; no crate (a vehicle among them) comes down. The
// shot simulations walk each candidate from where it is set down, in the
// creature's facing, until it goes off, and the computer creature throws
// the one it chose. Each run stops at the animal's end (or at the next
// turn, which fails the test).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"

// Named, so that nothing here meets the names of the program tests built
// in the same unity batch.
namespace computer_animals {

using shelltest::CountIn;
using shelltest::FirstOutOfOrder;
using zarnstest::RunResult;
using zarnstest::ScratchData;

// The opening team armed only with the weapon, the teams placed as above
// and the crates turned off. False when the text is not as expected.
bool ArmTheOpeningTeamAndLayOutTheMatch(std::string& s, const std::string& strWeapon) {
  const size_t uFirstTeam = s.find("[0] = MatchTeam\n");
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  if (uFirstTeam == std::string::npos || uSecondTeam == std::string::npos ||
      !shelltest::ArmTheTeamWith(s, uSecondTeam, s.find("Zarns = List", uSecondTeam), strWeapon))
    return false;
  size_t uAt = uSecondTeam;
  for (const float x : {420.0f, 230.0f, 250.0f, 270.0f})
    if (uAt != std::string::npos) uAt = shelltest::PlaceCreatureAt(s, uAt, x, -50.0f);
  uAt = s.find("[0] = MatchTeam\n");
  for (const float x : {600.0f, 1000.0f, 1100.0f, 1200.0f})
    if (uAt != std::string::npos) uAt = shelltest::PlaceCreatureAt(s, uAt, x, -50.0f);
  const size_t uRoundTime = s.find("        RoundTimeMins = uint8");
  if (uAt == std::string::npos || uRoundTime == std::string::npos) return false;
  s.insert(uRoundTime, shelltest::MatchLeaf("        ", "NumCratesPerTurn", "uint8", "0"));
  return true;
}

// The computer team's first turn with the weapon; the run stops once the
// log holds the text, or at the second turn.
RunResult RunTheComputersTurn(const ScratchData& data, const std::string& strWeapon, const std::string& strStop,
                              bool& bReady) {
  bReady = shelltest::EditFirstMatchAndRebake(data.Data(), [&](std::string& s) {
             return ArmTheOpeningTeamAndLayOutTheMatch(s, strWeapon);
           }) &&
           shelltest::ReplaceFirstInFile(data.Data() / "Scripts" / "AI" / "WeaponPriorityWeights.txt",
                                         strWeapon + "Weight = 0.0;", strWeapon + "Weight = -1.0;");
  if (!bReady) return RunResult();
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  return data.RunUntil({"/FIXEDSTEP"}, {}, 900.0, [&](const std::string& strOutput) {
    return strOutput.find(strStop) != std::string::npos || strOutput.find("TurnLogic: turn 2,") != std::string::npos;
  });
}

// An old lady has no trigger: in the simulations, as in play, her fuse
// ends her walk, so a candidate that walks her up to the enemy scores, and
// the computer creature throws her; she goes off at her fuse.
TEST(ZarnsComputerAnimalsTest, AComputerTeamGivenOnlyOldLadiesThrowsOneAndSheGoesOffAtHerFuse) {
  const std::string strExploded = "payload (OldLady) landed and exploded";
  ScratchData data("computer_old_ladies");
  bool bReady = false;
  const RunResult run = RunTheComputersTurn(data, "OldLady", strExploded, bReady);
  ASSERT_TRUE(bReady) << "the level could not be baked with the old ladies' match";
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  EXPECT_EQ(FirstOutOfOrder(strLog, {"TurnLogic: turn 1, team 1", "AIShotMan: chose OldLady from",
                                     "BaseGadget: creature 4 (team 1) uses OldLady", strExploded}),
            "")
      << strLog;
  EXPECT_EQ(CountIn(strLog, strExploded), 1u) << strLog;
}

}  // namespace computer_animals

// The walking animals as `zarns` plays them, headless: the first match's
// opening team is a person's (as in ZarnsKeyScriptedTurnsTest), armed only
// with the animal under test, and a key script plays its first turn through
// the default bindings (F4 takes the panel's section of the sheep, Right
// turns the creature towards the other team, Space fires). Each run stops
// once the log shows what it is for:
//  - the sheep is let go by a press of Space and set off by a second one;
//    the same run on four job threads and on one gives the same checksum at
//    every tick, and its recording plays back without a desync;
//  - the super sheep is let go, launched into flight by a second press,
//    steered round with Left and flies into the land.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/KeyScriptedTurn.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TickSumLines.h"
#include "tests/shell/ZarnsProcessSupport.h"

// Named, so that nothing here meets the names of the program tests built
// in the same unity batch.
namespace key_scripted_animals {

using shelltest::CountIn;
using shelltest::KeyScriptedPress;
using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr unsigned kKeyF4 = 0x3E, kKeyRight = 0xCD, kKeyLeft = 0xCB, kKeySpace = 0x39;

// The team's three entries of equipment (bazooka, grenade, skip) from the
// team's entry on all become the weapon. False when the text is not as
// expected.
bool ArmTheTeamWith(std::string& s, size_t uTeam, size_t uTeamEnd, const std::string& strWeapon) {
  for (const char* pszFrom : {"Bazooka", "Grenade", "SkipGo"}) {
    const std::string strEntry = std::string("Value = \"") + pszFrom + "\";";
    const size_t uAt = s.find(strEntry, uTeam);
    if (uAt == std::string::npos || uAt > uTeamEnd) return false;
    s.replace(uAt, strEntry.size(), "Value = \"" + strWeapon + "\";");
  }
  return true;
}

// The opening team (the second in the file, "Tapezarn"'s) becomes a
// person's armed only with the weapon.
std::function<bool(std::string&)> APersonsTeamArmedWith(const std::string& strWeapon) {
  return [strWeapon](std::string& s) {
    const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
    const size_t uAI = shelltest::TakeOutTheComputerCharacter(s, "Tapezarn");
    return uSecondTeam != std::string::npos && uAI != std::string::npos && uAI > uSecondTeam &&
           ArmTheTeamWith(s, uSecondTeam, uAI, strWeapon);
  };
}

struct AnimalRun {
  bool bReady = false;
  RunResult run;
};

// The person's first turn (it starts at about tick 880) played by the key
// script, one logic tick a frame so that every key reaches its tick; the
// run is asked to stop once the log holds the text, or at the second turn.
AnimalRun RunTheAnimalTurn(const ScratchData& data, const std::function<bool(std::string&)>& edit,
                           const std::string& strKeys, const std::string& strStop,
                           const std::vector<std::string>& extraArgs = {}, const std::vector<std::string>& env = {}) {
  AnimalRun result;
  if (!shelltest::EditFirstMatchAndRebake(data.Data(), edit)) return result;
  result.bReady = true;
  data.Write("keys.txt", "# tick key state\n" + strKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  std::vector<std::string> args = {"/KEYSCRIPT:" + (data.Data() / "keys.txt").string(), "/FIXEDSTEP"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  result.run = data.RunUntil(args, env, 900.0, [&](const std::string& strOutput) {
    return strOutput.find(strStop) != std::string::npos || strOutput.find("TurnLogic: turn 2,") != std::string::npos;
  });
  return result;
}

// Where each text is first found in the log, searching on from the one
// before it: the first text not found, or empty when all are in order.
std::string FirstOutOfOrder(const std::string& strLog, const std::vector<std::string>& texts) {
  size_t uFrom = 0;
  for (const std::string& strText : texts) {
    const size_t uAt = strLog.find(strText, uFrom);
    if (uAt == std::string::npos) return strText;
    uFrom = uAt + strText.size();
  }
  return std::string();
}

TEST(ZarnsKeyScriptedAnimalsTest, APersonsSheepGoesOffAtTheSecondPressAlikeOnOneAndFourJobThreadsAndInItsReplay) {
  const std::string strKeys = KeyScriptedPress(kKeyF4, 950, 956) + KeyScriptedPress(kKeyRight, 1000, 1003) +
                              KeyScriptedPress(kKeySpace, 1100, 1106) + KeyScriptedPress(kKeySpace, 1200, 1206);
  const std::string strExploded = "payload (Sheep) landed and exploded";
  ScratchData many("key_scripted_sheep_many");
  ScratchData one("key_scripted_sheep_one");
  const std::string strManySums = (many.Root() / "ticksums.txt").string();
  const std::string strOneSums = (one.Root() / "ticksums.txt").string();
  const std::string strReplays = (many.Root() / "replays").string();
  std::unique_ptr<AnimalRun> pOne;
  std::thread oneThread([&] {
    pOne = std::make_unique<AnimalRun>(RunTheAnimalTurn(one, APersonsTeamArmedWith("Sheep"), strKeys, strExploded,
                                                        {"/TICKSUMS:" + strOneSums}, {"ZARNS_JOB_THREADS=1"}));
  });
  const AnimalRun run = RunTheAnimalTurn(
      many, APersonsTeamArmedWith("Sheep"), strKeys, strExploded,
      {"/TICKSUMS:" + strManySums, "/REPLAYFOLDER:" + strReplays, "/REPLAYRECORD:sheep"}, {"ZARNS_JOB_THREADS=4"});
  oneThread.join();
  ASSERT_TRUE(run.bReady && pOne && pOne->bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  ASSERT_FALSE(pOne->run.bHung) << pOne->run.HowFar();
  const std::string& strLog = run.run.strOutput;
  // Let go at the first press, set off at the second, in the person's turn.
  EXPECT_EQ(FirstOutOfOrder(strLog, {"TurnLogic: turn 1, team 1", "Key script: key 62 down at tick 950",
                                     "BaseGadget: creature 4 (team 1) uses Sheep",
                                     "Key script: key 57 down at tick 1200", strExploded}),
            "")
      << strLog;
  EXPECT_EQ(CountIn(strLog, strExploded), 1u) << strLog;
  EXPECT_EQ(CountIn(pOne->run.strOutput, strExploded), 1u) << pOne->run.strOutput;
  // Every tick both runs played is the same.
  ASSERT_NO_FATAL_FAILURE(shelltest::ExpectTheSameSharedTicks(strManySums, strOneSums, 1100u));

  // The recording plays the turn again, the sheep's blast included, and
  // finds every snapshot and random state it compared as recorded.
  const RunResult play = many.RunUntil({"/REPLAYFOLDER:" + strReplays, "/REPLAYPLAYBACK:sheep", "/FIXEDSTEP"}, {},
                                       900.0, [&](const std::string& strOutput) {
                                         return strOutput.find(strExploded) != std::string::npos;
                                       });
  ASSERT_FALSE(play.bHung) << play.HowFar();
  EXPECT_EQ(FirstOutOfOrder(play.strOutput, {"playing the recording", "BaseGadget: creature 4 (team 1) uses Sheep",
                                             strExploded, "the playback compared "}),
            "")
      << play.strOutput;
  EXPECT_EQ(play.strOutput.find("Replay desync"), std::string::npos) << play.strOutput;
}

// Fired as the sheep is (a press lets it go), the super sheep takes off at
// the second press, straight up; Left held for 22 ticks turns it half round
// (a turn takes 45), and it flies down into the land, where it explodes.
TEST(ZarnsKeyScriptedAnimalsTest, APersonsSuperSheepIsLaunchedSteeredRoundWithLeftAndFliesIntoTheLand) {
  const std::string strKeys = KeyScriptedPress(kKeyF4, 950, 956) + KeyScriptedPress(kKeyRight, 1000, 1003) +
                              KeyScriptedPress(kKeySpace, 1100, 1106) + KeyScriptedPress(kKeySpace, 1140, 1146) +
                              KeyScriptedPress(kKeyLeft, 1160, 1182);
  const std::string strExploded = "payload (SuperSheep) landed and exploded";
  ScratchData data("key_scripted_super_sheep");
  const AnimalRun run = RunTheAnimalTurn(data, APersonsTeamArmedWith("SuperSheep"), strKeys, strExploded);
  ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  const std::string& strLog = run.run.strOutput;
  EXPECT_EQ(FirstOutOfOrder(strLog, {"BaseGadget: creature 4 (team 1) uses SuperSheep",
                                     "Key script: key 57 down at tick 1140", "Key script: key 203 up at tick 1182",
                                     strExploded}),
            "")
      << strLog;
  EXPECT_EQ(CountIn(strLog, strExploded), 1u) << strLog;
}

}  // namespace key_scripted_animals

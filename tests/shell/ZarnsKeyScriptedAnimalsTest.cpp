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
//    steered round with Left and flies into the land;
//  - the sheep on a rope fires its rope, takes hold, swings, lets go and
//    goes off where it lands, and the turn ends.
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
using shelltest::FirstOutOfOrder;
using shelltest::KeyScriptedPress;
using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr unsigned kKeyF4 = 0x3E, kKeyRight = 0xCD, kKeyLeft = 0xCB, kKeySpace = 0x39;

// The opening team (the second in the file, "Tapezarn"'s) becomes a
// person's armed only with the weapon.
std::function<bool(std::string&)> APersonsTeamArmedWith(const std::string& strWeapon) {
  return [strWeapon](std::string& s) {
    const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
    const size_t uAI = shelltest::TakeOutTheComputerCharacter(s, "Tapezarn");
    return uSecondTeam != std::string::npos && uAI != std::string::npos && uAI > uSecondTeam &&
           shelltest::ArmTheTeamWith(s, uSecondTeam, uAI, strWeapon);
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


// The person's creature stands on the open ground a little west of the
// eastern block (its other creatures stay where the match puts them), so
// that the sheep, let go by the first press and walking east, has the
// block's side within its rope's reach: the press at 1110 fires the rope,
// which takes hold of the block's side. Left then Right swing it, each
// change of direction once; the press at 1185 lets go, and the sheep, no
// longer held, goes off at its first contact (it has no fuse: nothing else
// would end it), which ends the turn.
TEST(ZarnsKeyScriptedAnimalsTest, APersonsSheepOnARopeFiresSwingsLetsGoAndGoesOffAtItsFirstContactEndingTheTurn) {
  constexpr unsigned kKeyF6 = 0x40;
  const std::string strKeys = KeyScriptedPress(kKeyF6, 950, 956) + KeyScriptedPress(kKeyRight, 1000, 1003) +
                              KeyScriptedPress(kKeySpace, 1100, 1106) + KeyScriptedPress(kKeySpace, 1110, 1113) +
                              KeyScriptedPress(kKeyLeft, 1125, 1150) + KeyScriptedPress(kKeyRight, 1150, 1175) +
                              KeyScriptedPress(kKeySpace, 1185, 1188);
  const std::string strExploded = "payload (SheepOnARope) landed and exploded";
  const std::string strRope = "SheepOnARopePayload: team 1's SheepOnARope ";
  const auto edit = [](std::string& s) {
    const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
    return APersonsTeamArmedWith("SheepOnARope")(s) &&
           shelltest::PlaceCreatureAt(s, uSecondTeam, 690.0f, -50.0f) != std::string::npos;
  };
  ScratchData data("key_scripted_sheep_on_a_rope");
  // Stopped at the next turn, which only the blast lets begin.
  const AnimalRun run = RunTheAnimalTurn(data, edit, strKeys, "TurnLogic: turn 2,");
  ASSERT_TRUE(run.bReady) << "the level could not be baked with a person's team";
  ASSERT_FALSE(run.run.bHung) << run.run.HowFar();
  const std::string& strLog = run.run.strOutput;
  EXPECT_EQ(FirstOutOfOrder(strLog, {"TurnLogic: turn 1, team 1", "BaseGadget: creature 4 (team 1) uses SheepOnARope",
                                     "Key script: key 57 down at tick 1110", strRope + "fires its rope to the right",
                                     strRope + "hangs on its rope", strRope + "swings left on its rope",
                                     strRope + "swings right on its rope", "Key script: key 57 down at tick 1185",
                                     strRope + "lets go of its rope", strExploded, "TurnLogic: turn 2,"}),
            "")
      << strLog;
  EXPECT_EQ(CountIn(strLog, strExploded), 1u) << strLog;
  // One swish for each change of direction, not one a tick.
  EXPECT_EQ(CountIn(strLog, strRope + "swings "), 2u) << strLog;
}

}  // namespace key_scripted_animals

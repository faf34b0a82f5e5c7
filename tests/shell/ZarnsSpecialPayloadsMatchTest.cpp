// The program as `zarns` runs it, headless, on the target practice level
// (the island with a level script that places two target markers, one on the
// hut's roof and one on the east shore, and waits for the roof's to go),
// both teams played by the computer. Each team's equipment is presents,
// bunker busters, phone batteries and donkeys, one of each, let out a turn
// apart (the opening team's present first, then its battery; the other
// team's bunker buster first), and the computer players weigh those four
// before anything else. This copy's presents are thrown with a fuse of two
// turns. The creatures stand by position: the other team's group by the
// first target (x 320), the opening team's first player east of that group
// and its second farther east, and one of its creatures, of 1 health, on
// the ground under the eave of the hut at the east end of the island, where
// a bomb from above meets the roof before it comes near the creature.
//
// In its first three turns the match shows a present counting down at a
// turn's end and going off at the next, a bunker buster boring into the
// hut's eave and going off by the creature under it, and a battery's chain
// of shocks whose blasts take the first target with them (the level script
// hears of it). The run on four job threads records the match;
// the run on one gives the same checksum on every tick they share, and the
// recording played back on one job thread compares its snapshots without a
// desync and deals the same chain.
#include <gtest/gtest.h>
#include <json/json.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/worldsystem/WS_Json.h"
#include "tests/shell/PlaybackFindings.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TickSumLines.h"
#include "tests/shell/ZarnsProcessSupport.h"

namespace special_payloads {

namespace fs = std::filesystem;
using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr const char* kWorld = "UIData/worlds/TargetPractice.wld";
constexpr const char* kChain = "DodgyPhoneBatteryPayload: team 1's DodgyPhoneBattery shocked a chain of ";

struct Equip {
  const char* pszName;
  unsigned uDelay;  // the team's turns it is held back
};

// The team's equipment list (from uTeam on) becomes one of each given,
// held back as given. False when the text is not as expected.
bool GiveTheTeam(std::string& s, size_t uTeam, const std::vector<Equip>& equip) {
  const std::string kList = "Equip = List\n";
  const size_t uList = s.find(kList, uTeam);
  const size_t uOpen = uList == std::string::npos ? uList : s.find("{\n", uList);
  const size_t uCharacter = uOpen == std::string::npos ? uOpen : s.find("AICharacter = XString", uOpen);
  if (uCharacter == std::string::npos) return false;
  const size_t uClose = s.rfind("}\n", uCharacter);
  const size_t uLine = s.rfind('\n', uList) + 1;
  const std::string i0 = s.substr(uLine, uList - uLine), i1 = i0 + "    ", i2 = i1 + "    ";
  std::string strBody = shelltest::MatchLeaf(i1, "Count", "Size", std::to_string(equip.size()));
  for (size_t i = 0; i < equip.size(); ++i)
    strBody += i1 + "[" + std::to_string(i) + "] = MatchTeamEquip\n" + i1 + "{\n" +
               shelltest::MatchLeaf(i2, "Name", "XString", std::string("\"") + equip[i].pszName + "\"") +
               shelltest::MatchLeaf(i2, "Ammo", "uint8", "1") +
               shelltest::MatchLeaf(i2, "Delay", "uint8", std::to_string(equip[i].uDelay)) + i1 + "}\n";
  s.replace(uOpen + 2, s.rfind('\n', uClose) + 1 - (uOpen + 2), strBody);
  return true;
}

// The copy plays the target practice level, both teams the computer's,
// armed and placed as above.
bool PrepareTheMatch(const ScratchData& data) {
  std::string strOptions = data.Read("Scripts/GameOptions.txt");
  const auto replace = shelltest::ReplaceFirst;
  if (!replace(strOptions, "AutoBakeWorld = false;", "AutoBakeWorld = true;") ||
      !replace(strOptions, "AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"TargetPractice\";"))
    return false;
  data.Write("Scripts/GameOptions.txt", strOptions);

  // The world file keeps its match set-up as text in a JSON string.
  const std::string strWorld = data.Read(kWorld);
  Json::Value world;
  if (!WS_Json::Parse(strWorld.data(), strWorld.size(), world) || !world["MatchSpec"].isString()) return false;
  std::string s = world["MatchSpec"].asString();
  const size_t uFirstTeam = s.find("[0] = MatchTeam\n");
  if (uFirstTeam == std::string::npos ||
      !GiveTheTeam(s, uFirstTeam,
                   {{"BunkerBuster", 0}, {"UnwantedPresent", 1}, {"DodgyPhoneBattery", 2}, {"Donkey", 3}}))
    return false;
  const size_t uSecondTeam = s.find("[1] = MatchTeam\n");
  if (uSecondTeam == std::string::npos ||
      !GiveTheTeam(s, uSecondTeam,
                   {{"UnwantedPresent", 0}, {"DodgyPhoneBattery", 1}, {"BunkerBuster", 2}, {"Donkey", 3}}))
    return false;
  // The first team's creatures, then the opening team's, in list order; the
  // last one on the ground (its middle 14 over it) under the hut's west
  // eave, between the wall (x 1110) and the roof's end (x 1102).
  size_t uAt = s.find("[0] = MatchTeam\n");
  for (const float x : {310.0f, 350.0f, 390.0f, 1000.0f})
    if (uAt != std::string::npos) uAt = shelltest::PlaceCreatureAt(s, uAt, x, -50.0f);
  uAt = uAt == std::string::npos ? uAt : s.find("[1] = MatchTeam\n", uAt);
  for (const float x : {480.0f, 700.0f, 1300.0f})
    if (uAt != std::string::npos) uAt = shelltest::PlaceCreatureAt(s, uAt, x, -50.0f);
  const size_t uUnderTheEave = uAt;
  if (uAt != std::string::npos) uAt = shelltest::PlaceCreatureAt(s, uAt, 1103.0f, -86.0f);
  if (uAt == std::string::npos || shelltest::SetTheCreaturesHealth(s, 1, uUnderTheEave, uAt) != 1)
    return false;
  world["MatchSpec"] = s;
  data.Write(kWorld, Json::StyledWriter().write(world));

  // The present's launcher offers one fuse: two turns.
  std::string strPresent = data.Read("Scripts/equip/UnwantedPresent.txt");
  if (!replace(strPresent, "    Ingredients = {",
               "    Gadget = { FuseTimeHelper = { t0 = 2.0; } }\n    Ingredients = {"))
    return false;
  data.Write("Scripts/equip/UnwantedPresent.txt", strPresent);
  const fs::path weights = data.Data() / "Scripts" / "AI" / "WeaponPriorityWeights.txt";
  for (const char* pszEquip : {"BunkerBuster", "UnwantedPresent", "DodgyPhoneBattery", "Donkey"})
    if (!shelltest::ReplaceFirstInFile(weights, std::string(pszEquip) + "Weight = 0.0;",
                                       std::string(pszEquip) + "Weight = -1.0;"))
      return false;
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:600\n");
  return true;
}

// The links and damage of the first chain the log names: false without one.
bool FirstChain(const std::string& strLog, unsigned& uLinks, int& iDamage) {
  const size_t uAt = strLog.find(kChain);
  return uAt != std::string::npos && std::sscanf(strLog.c_str() + uAt + std::string(kChain).size(),
                                                 "%u: %d damage", &uLinks, &iDamage) == 2;
}

}  // namespace special_payloads

TEST(ZarnsSpecialPayloadsMatchTest,
     ComputerTeamsPresentBoringBunkerBusterAndBatteryTakeATargetAlikeOnOneAndFourJobThreads) {
  using namespace special_payloads;
  ScratchData many("special_payloads_many");
  ScratchData one("special_payloads_one");
  ASSERT_TRUE(PrepareTheMatch(many))
      << "the game options, the level's world file or the data are not as expected";
  ASSERT_TRUE(PrepareTheMatch(one));
  const fs::path replays = many.Root() / "replays";
  fs::create_directories(replays);
  // Each run stops once the fourth turn starts, the present long gone off.
  const std::string strStop = "TurnLogic: turn 4, ";
  const std::string strManySums = (many.Root() / "ticksums.txt").string();
  const std::string strOneSums = (one.Root() / "ticksums.txt").string();
  // Each run is asked to stop (SIGTERM, the program's own way out) once it
  // has logged the fourth turn's start.
  auto stopAtTheFourthTurn = [&strStop](bool& bAsked) {
    return [&strStop, &bAsked](pid_t pid, const std::string& strOutput) {
      if (bAsked || strOutput.find(strStop) == std::string::npos) return;
      bAsked = true;
      ::kill(pid, SIGTERM);
    };
  };
  const ScratchData::Started startedMany =
      many.Start({"/NORENDER", "/TICKSUMS:" + strManySums, "/REPLAYFOLDER:" + replays.string(),
                  "/REPLAYRECORD:payloads"},
                 {"ZARNS_JOB_THREADS=4"});
  const ScratchData::Started startedOne =
      one.Start({"/NORENDER", "/TICKSUMS:" + strOneSums}, {"ZARNS_JOB_THREADS=1"});
  bool bManyAsked = false, bOneAsked = false;
  const RunResult runMany = many.Wait(startedMany, 900.0, stopAtTheFourthTurn(bManyAsked));
  const RunResult runOne = one.Wait(startedOne, 900.0, stopAtTheFourthTurn(bOneAsked));
  for (const RunResult* pRun : {&runMany, &runOne}) {
    ASSERT_FALSE(pRun->bHung) << pRun->HowFar();
    ASSERT_NE(pRun->strOutput.find(strStop), std::string::npos) << pRun->HowFar();
  }
  const std::string& strLog = runMany.strOutput;
  // In their order: the present thrown; the bunker buster boring into the
  // eave (the hut's roof, 68 over the ground: 32 in the land's own
  // coordinates, the bomb's middle a little below) and going off; the
  // present's count going down at the second turn's end; the battery thrown
  // and its chain, whose blasts take the first target (the id leaves the
  // event system and the level script's wait for it completes); and the
  // present going off at the third turn's end with the explosion of two
  // turns.
  const std::string strBore = "BunkerBusterPayload: team 0's BunkerBuster bores into the land at (";
  EXPECT_EQ(
      shelltest::FirstOutOfOrder(
          strLog, {"TurnLogic: turn 1, team 1", "BaseGadget: creature 4 (team 1) uses UnwantedPresent",
                   "TurnLogic: turn 2, team 0", "BaseGadget: creature 0 (team 0) uses BunkerBuster", strBore,
                   "ExplosionMan: team 0's bomb drop payload (BunkerBuster) landed and exploded",
                   "TimeBombPayload: team 1's UnwantedPresent counts down at turn 2's end: 1 turn(s) to go",
                   "TurnLogic: turn 3, team 1", "BaseGadget: creature 5 (team 1) uses DodgyPhoneBattery",
                   kChain, "TargetPayload: target GAME_TARGET 1 is destroyed and leaves the event system",
                   "[Targets] event 2 \"Is Valid Entity\" completed",
                   "TimeBombPayload: team 1's UnwantedPresent goes off after 2 turn(s)",
                   "ExplosionMan: team 1's launcher payload (UnwantedPresent) landed and exploded"}),
      "")
      << strLog;
  float fEntryX = 0.0f, fEntryY = 0.0f, fAfter = 0.0f;
  const size_t uBore = strLog.find(strBore);
  ASSERT_NE(uBore, std::string::npos) << strLog;
  ASSERT_EQ(std::sscanf(strLog.c_str() + uBore + strBore.size(), "%f, %f), to go off after %f units",
                        &fEntryX, &fEntryY, &fAfter),
            3);
  EXPECT_GE(fEntryX, 1102.0f);
  EXPECT_LT(fEntryX, 1110.0f);
  EXPECT_NEAR(fEntryY, 35.0f, 6.0f);
  EXPECT_EQ(fAfter, 250.0f);
  // Once each: one bore, one count down, one blast of the present, one
  // target gone.
  EXPECT_EQ(shelltest::CountIn(strLog, "BunkerBusterPayload: "), 1u);
  EXPECT_EQ(shelltest::CountIn(strLog, "TimeBombPayload: team 1's UnwantedPresent counts down"), 1u);
  EXPECT_EQ(shelltest::CountIn(strLog, "TimeBombPayload: team 1's UnwantedPresent goes off"), 1u);
  EXPECT_EQ(shelltest::CountIn(strLog, "TargetPayload: target GAME_TARGET 1 is destroyed"), 1u);
  EXPECT_EQ(strLog.find("ES_Avatars"), std::string::npos) << "a level-script function reported a fault";
  unsigned uLinks = 0, uOneLinks = 0;
  int iDamage = -1, iOneDamage = -1;
  ASSERT_TRUE(FirstChain(strLog, uLinks, iDamage)) << strLog;
  EXPECT_GE(uLinks, 1u);
  EXPECT_LE(uLinks, 5u);  // its data's ShockLimit
  EXPECT_GT(iDamage, 0);
  ASSERT_TRUE(FirstChain(runOne.strOutput, uOneLinks, iOneDamage)) << runOne.strOutput;
  EXPECT_EQ(uOneLinks, uLinks);
  EXPECT_EQ(iOneDamage, iDamage);

  // The same checksum on every tick both runs played.
  ASSERT_NO_FATAL_FAILURE(shelltest::ExpectTheSameSharedTicks(strManySums, strOneSums, 1500u));

  // The recording, played back on one job thread, up to its end (the
  // findings come when the playback service goes, at the latest).
  ASSERT_TRUE(fs::is_regular_file(replays / "payloads.pqxr")) << strLog;
  const RunResult play = one.RunUntil(
      {"/NORENDER", "/FIXEDSTEP", "/REPLAYFOLDER:" + replays.string(), "/REPLAYPLAYBACK:payloads"},
      {"ZARNS_JOB_THREADS=1"}, 900.0, [&](const std::string& strOutput) {
        return strOutput.find(shelltest::kPlaybackCompared) != std::string::npos ||
               strOutput.find("TurnLogic: turn 5, ") != std::string::npos;
      });
  ASSERT_FALSE(play.bHung) << play.HowFar();
  ASSERT_NO_FATAL_FAILURE(shelltest::ExpectPlaybackWithoutDesync(play.strOutput, 2u)) << play.HowFar();
  // The playback dealt the same chain and the present went off in it too.
  unsigned uPlayedLinks = 0;
  int iPlayedDamage = -1;
  ASSERT_TRUE(FirstChain(play.strOutput, uPlayedLinks, iPlayedDamage)) << play.HowFar();
  EXPECT_EQ(uPlayedLinks, uLinks);
  EXPECT_EQ(iPlayedDamage, iDamage);
  EXPECT_NE(play.strOutput.find("TimeBombPayload: team 1's UnwantedPresent goes off after 2 turn(s)"),
            std::string::npos)
      << play.HowFar();
}

// The program as `zarns` runs it, on the build's data folder and its own
// first match, from boot to exit: every boot bundle and the shader library
// load, the flow's questions answer through written callbacks (the
// match-entry question answers 1), two computer teams fight to a winner
// (never a draw by time-out) with shots that damage creatures (each team
// lands a launcher or toss payload that explodes and hurts them) and carve the
// land (each explosion's damage drawn by the damage pass, the land losing
// solid pixels only inside the rectangle that damage was read back from)
// and no refused launch, crates drop onto the land during the match,
// the results show each team's tallies (the damage, kills, crates and shots
// its turns added up) and the award it took, the front end leaves the match
// through the HUD's quit sequence and the scene that waits for the match to
// quit, and the platform's matron stops cleanly after that. The run read is
// the suite's shared play of the first match (FirstMatchRun.h), the one on
// four job threads, which also checked for leaks at its exit.
#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/FirstMatchRun.h"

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

// "ExplosionMan: team 1's launcher payload (Grenade) landed and exploded: 35
// damage to creatures": one line for each payload of a team that went off.
struct FirstMatchLandedPayload {
  int iTeam = -1;
  std::string strKind;  // the equipment's kind ("launcher", "toss" ...)
  std::string strEquipment;
  int iDamage = -1;
};

bool ParseLandedPayload(const std::string& strLine, FirstMatchLandedPayload& out) {
  const size_t uAt = strLine.find("ExplosionMan: team ");
  if (uAt == std::string::npos) return false;
  int iRead = 0;
  if (std::sscanf(strLine.c_str() + uAt, "ExplosionMan: team %d's %n", &out.iTeam, &iRead) != 1 || iRead == 0)
    return false;
  const size_t uKind = uAt + static_cast<size_t>(iRead);
  const size_t uOpen = strLine.find(" payload (", uKind);
  const size_t uClose = strLine.find(") landed and exploded: ", uOpen);
  if (uOpen == std::string::npos || uClose == std::string::npos) return false;
  out.strKind = strLine.substr(uKind, uOpen - uKind);
  out.strEquipment = strLine.substr(uOpen + 10, uClose - uOpen - 10);
  return std::sscanf(strLine.c_str() + uClose, ") landed and exploded: %d damage to creatures", &out.iDamage) == 1;
}

TEST(QtShellFirstMatchTalliesTest, TheFirstMatchEndsWithEachTeamsTalliesAndAnAward) {
  // The program itself, as a process: its whole output is the log.
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  ASSERT_EQ(run.iManyExit, 0) << run.strManyLog;
  std::vector<FirstMatchTeamTally> teams;
  int iWinner = -1;
  unsigned uDeaths = 0;
  unsigned auDeadPerTeam[2] = {0, 0};
  unsigned uCreatures = 0;
  bool bRewards = false;
  std::vector<std::string> log;
  std::istringstream in(run.strManyLog);
  for (std::string strLine; std::getline(in, strLine);)
    if (!strLine.empty()) log.push_back(strLine);
  auto IndexOf = [&log](const std::string& strText) {
    for (size_t i = 0; i < log.size(); ++i)
      if (log[i].find(strText) != std::string::npos) return static_cast<int>(i);
    return -1;
  };
  // Boot: the engine support's bundles and library, the game flow's boot
  // bundles, the platform's storage, the baked level; nothing fails to load.
  for (const char* pszLine :
       {"The name table WSBundles:/BundleStrings.qeb loaded: 25 callback names",
        "The bundle WSBundles:/WorldSystem.bdl loaded: 33 resources",
        "The bundle WSBundles:/In-Game.bdl loaded",
        "The shader program library WSBundles:/ShaderProgLibrary.qeb loaded: 32 programs",
        "The boot bundle bootBundles:/Startup.bdl loaded", "The boot bundle bootBundles:/Core.bdl loaded",
        "The boot bundle bootBundles:/Font.bdl loaded", "The boot bundle bootBundles:/SuperBundle.bdl loaded",
        "Platform: storage running", "baked level 'level:/FirstWorld.bkw' loaded (248400 land pixels)"})
    EXPECT_GE(IndexOf(pszLine), 0) << pszLine;
  EXPECT_LT(IndexOf("The boot bundle bootBundles:/Font.bdl loaded"),
            IndexOf("The boot bundle bootBundles:/SuperBundle.bdl loaded"));
  EXPECT_EQ(IndexOf("did not load"), -1) << log[static_cast<size_t>(std::max(IndexOf("did not load"), 0))];
  // The flow: booted (question 8), developer start (question 3 answers 2),
  // the match can be entered (question 42 answers 1); no callback the run
  // used is a stub answering 777777.
  EXPECT_GE(IndexOf("Flow question 3 (Start Mode) answered 2"), 0);
  const int iEnter = IndexOf("Flow question 42 (Can Enter Match) answered 1");
  EXPECT_GT(iEnter, IndexOf("Flow question 3 (Start Mode) answered 2"));
  EXPECT_EQ(IndexOf("answered 777777"), -1);
  EXPECT_EQ(IndexOf("has no written callback"), -1);
  for (const char* pszUsed :
       {"[UICallback_LegalScreen]", "[UICallback_LoadingScreen]", "[UICallback_MainGame]",
        "[UICallback_Question08]", "[UICallback_Question03]", "[UICallback_Question42]"})
    for (const std::string& strLine : log)
      EXPECT_TRUE(strLine.find("Not Implemented") == std::string::npos ||
                  strLine.find(pszUsed) == std::string::npos)
          << strLine;
  // Every launch flew: no kind was refused ("payload kind … is not built
  // yet" or "… has no pool"; start-up lines may name payload kinds too).
  for (const std::string& strLine : log)
    EXPECT_FALSE(strLine.find("payload kind ") != std::string::npos &&
                 (strLine.find(" is not built yet") != std::string::npos ||
                  strLine.find(" has no pool") != std::string::npos))
        << strLine;
  // Land: the explosions went through the damage pass, and the collision
  // pass's read-back took their pixels out of the land state.
  unsigned uLandAtStart = 0, uLandAtEnd = 0;
  for (const std::string& strLine : log) {
    const size_t uLoaded = strLine.find("baked level 'level:/FirstWorld.bkw' loaded (");
    if (uLoaded != std::string::npos)
      std::sscanf(strLine.c_str() + uLoaded, "baked level 'level:/FirstWorld.bkw' loaded (%u", &uLandAtStart);
    const size_t uEnded = strLine.find("the match ended with ");
    if (uEnded != std::string::npos)
      std::sscanf(strLine.c_str() + uEnded, "the match ended with %u", &uLandAtEnd);
  }
  EXPECT_EQ(uLandAtStart, 248400u);
  EXPECT_GT(uLandAtEnd, 0u);
  EXPECT_LT(uLandAtEnd, uLandAtStart);
  // Each change of the land came back from the collision pass inside the
  // rectangle its damage was drawn in, and only took solid pixels away;
  // together those rectangles lost exactly what the whole land lost (a
  // full count at the match's end), so nothing outside them changed.
  unsigned long long uLostInRectangles = 0;
  unsigned uRectangles = 0;
  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("WS_CollisionManager: the land state's rectangle of columns ");
    if (uAt == std::string::npos) continue;
    int iLeft = 0, iRight = 0, iBottom = 0, iTop = 0;
    unsigned long long uLost = 0, uGained = 0;
    ASSERT_EQ(std::sscanf(strLine.c_str() + uAt,
                          "WS_CollisionManager: the land state's rectangle of columns %d to %d, rows %d to %d lost "
                          "%llu solid pixels and gained %llu",
                          &iLeft, &iRight, &iBottom, &iTop, &uLost, &uGained),
              6)
        << strLine;
    EXPECT_LE(iLeft, iRight) << strLine;
    EXPECT_LE(iBottom, iTop) << strLine;
    EXPECT_GT(uLost, 0u) << strLine;
    EXPECT_EQ(uGained, 0u) << strLine;
    uLostInRectangles += uLost;
    ++uRectangles;
  }
  EXPECT_GE(uRectangles, 2u);
  EXPECT_EQ(uLostInRectangles, static_cast<unsigned long long>(uLandAtStart - uLandAtEnd));
  // The destruction manager's own account, read-back by read-back: the
  // damage handed over in a tick went through the damage pass (drawn on
  // the GPU, llvmpipe here) and the collision pass's GPU read-back took
  // solid pixels out of the land inside the rectangle that damage was
  // extracted from, and changed nothing outside it, in the rows compared
  // (a margin round the rectangle, the whole land at some read-backs).
  unsigned uDamageReadBacks = 0, uWholeLandChecks = 0, uEntriesHanded = 0;
  unsigned long long uLostInsideSum = 0;
  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("WS_DestructionManager: ");
    unsigned uEntries = 0, uDrawn = 0;
    char acSource[8] = "";
    int iLeft = 0, iRight = 0, iBottom = 0, iTop = 0, iFirstRow = 0, iLastRow = 0;
    unsigned long long uLost = 0, uGained = 0, uOutside = 0;
    if (uAt == std::string::npos || strLine.find(" damage entries went through the damage pass") == std::string::npos)
      continue;
    ASSERT_EQ(std::sscanf(strLine.c_str() + uAt,
                          "WS_DestructionManager: %u damage entries went through the damage pass, %u of them drawn "
                          "on the GPU; the collision pass's read-back (%7[^)]) lost %llu solid pixels inside their "
                          "rectangle of columns %d to %d, rows %d to %d, gained %llu there and changed %llu outside "
                          "it (rows %d to %d compared)",
                          &uEntries, &uDrawn, acSource, &uLost, &iLeft, &iRight, &iBottom, &iTop, &uGained,
                          &uOutside, &iFirstRow, &iLastRow),
              12)
        << strLine;
    EXPECT_GT(uEntries, 0u) << strLine;
    EXPECT_EQ(uDrawn, uEntries) << strLine;
    EXPECT_STREQ(acSource, "GPU") << strLine;
    EXPECT_EQ(uGained, 0u) << strLine;
    EXPECT_EQ(uOutside, 0u) << strLine;
    EXPECT_TRUE(0 <= iLeft && iLeft <= iRight && iRight < 8192 && 0 <= iBottom && iBottom <= iTop && iTop < 4096)
        << strLine;
    EXPECT_TRUE(iFirstRow <= iBottom && iTop <= iLastRow) << strLine;
    ++uDamageReadBacks;
    uEntriesHanded += uEntries;
    uWholeLandChecks += iFirstRow == 0 && iLastRow == 4095 ? 1u : 0u;
    uLostInsideSum += uLost;
  }
  EXPECT_GE(uDamageReadBacks, 2u);
  EXPECT_GE(uWholeLandChecks, 1u);
  EXPECT_EQ(uLostInsideSum, static_cast<unsigned long long>(uLandAtStart - uLandAtEnd));
  // And over the match: every damage entry recorded was handed to the
  // damage pass and drawn by it, once.
  const int iLandTook = IndexOf("WS_DestructionManager: the land took ");
  ASSERT_GE(iLandTook, 0);
  EXPECT_GT(iLandTook, IndexOf("the match ended with "));
  {
    const std::string& strLine = log[static_cast<size_t>(iLandTook)];
    unsigned uRecorded = 0, uHanded = 0, uDrawn = 0, uReadBacks = 0, uWhole = 0;
    unsigned long long uLost = 0, uGained = 0, uOutside = 0;
    ASSERT_EQ(std::sscanf(strLine.c_str() + strLine.find("WS_DestructionManager: the land took "),
                          "WS_DestructionManager: the land took %u damage entries recorded, %u handed to the damage "
                          "pass, %u drawn by it on the GPU; %u read-backs of damage (%u of them checked over the "
                          "whole land) lost %llu solid pixels inside their rectangles, gained %llu there and changed "
                          "%llu outside them",
                          &uRecorded, &uHanded, &uDrawn, &uReadBacks, &uWhole, &uLost, &uGained, &uOutside),
              8)
        << strLine;
    EXPECT_GT(uRecorded, 0u) << strLine;
    EXPECT_EQ(uHanded, uRecorded) << strLine;
    EXPECT_EQ(uDrawn, uRecorded) << strLine;
    EXPECT_EQ(uHanded, uEntriesHanded) << strLine;
    EXPECT_EQ(uReadBacks, uDamageReadBacks) << strLine;
    EXPECT_EQ(uWhole, uWholeLandChecks) << strLine;
    EXPECT_EQ(uLost, uLostInsideSum) << strLine;
    EXPECT_EQ(uGained, 0u) << strLine;
    EXPECT_EQ(uOutside, 0u) << strLine;
  }
  // The baked level's chunks load in their order: the match set-up first
  // (the loading scene reads it), then the world information, the terrain,
  // the runtime scene graph, the environment and the events.
  std::vector<unsigned> chunks;
  const int iLevelLoaded = IndexOf("baked level 'level:/FirstWorld.bkw' loaded (");
  for (int i = 0; i < iLevelLoaded; ++i) {
    const size_t uAt = log[static_cast<size_t>(i)].find("BakedFile: chunk ");
    unsigned uChunk = 0;
    if (uAt != std::string::npos &&
        log[static_cast<size_t>(i)].find("of 'level:/FirstWorld.bkw' read") != std::string::npos &&
        std::sscanf(log[static_cast<size_t>(i)].c_str() + uAt, "BakedFile: chunk %u", &uChunk) == 1)
      chunks.push_back(uChunk);
  }
  EXPECT_EQ(chunks, (std::vector<unsigned>{2, 3, 1, 4, 5, 6}));
  EXPECT_GE(IndexOf("BakedFile: chunk 2 (match set-up) of 'level:/FirstWorld.bkw' read"), 0);
  // The end: the match ends, then the platform's matron stops cleanly and
  // the program shuts down (the platform's last lines and the shell's
  // follow the matron's).
  const int iMatchDead = IndexOf("BaseMatchLogic: match dead");
  const int iMatron = IndexOf("matron stopped with result 'kResult_Success', now dead");
  EXPECT_GT(iMatchDead, iEnter);
  EXPECT_GT(iMatron, iMatchDead);
  // Between the two the front end leaves the match: the HUD's quit
  // sequence leads into the scene that waits for the match to quit, which
  // tears it down and is left for the front end before the exit.
  const int iLeave = IndexOf("GameFlow: the front end leaves the match through its quit scenes");
  const int iQuit = IndexOf(" *********** QUIT GAME - QUITTING ");
  const int iWaitEntered = IndexOf("UICB_Scene_WaitForGameToQuit: entered, the match is being left");
  const int iTornDown = IndexOf("UICB_Scene_WaitForGameToQuit: the match is torn down");
  const int iWaitLeft = IndexOf("UICB_Scene_WaitForGameToQuit: left, the front end goes on");
  EXPECT_GT(iLeave, iMatchDead);
  EXPECT_GT(iQuit, iLeave);
  EXPECT_GT(iWaitEntered, iQuit);
  EXPECT_GT(iTornDown, iWaitEntered);
  EXPECT_GT(iWaitLeft, iTornDown);
  EXPECT_GT(iMatron, iWaitLeft);
  EXPECT_EQ(IndexOf("did not leave the match"), -1);
  EXPECT_EQ(IndexOf("matron stopped with result"), iMatron);
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("Clean shutdown"), std::string::npos) << log.back();
  // The platform's closing lines: its recovery's first step (with the level
  // of the result that stopped it) before the matron's stop, then its third
  // step at the same level and the reboot of the stack, which reopens
  // nothing as the game is leaving; then only the shell's own last line.
  // Between those two only lines of the program's other stream may come
  // (Qt's notice of the platform, the log's restart stamp): the game's own
  // output ends with the reboot.
  const int iResult1 = IndexOf("   ****************  Platform::Pump_Result1 ************** ");
  ASSERT_GE(iResult1, 0);
  EXPECT_LT(iResult1, iMatron);
  ASSERT_GE(log.size(), static_cast<size_t>(iMatron) + 4);
  for (size_t u = static_cast<size_t>(iMatron) + 3; u + 1 < log.size(); ++u)
    EXPECT_TRUE(log[u] == "This plugin does not support grabbing the mouse" ||
                log[u].rfind("---------------- Start log @ ", 0) == 0)
        << log[u];
  int iLevel1 = -1, iLevel3 = -2;
  std::sscanf(log[static_cast<size_t>(iResult1)].c_str(), "   ****************  Platform::Pump_Result1 ************** %d",
              &iLevel1);
  std::sscanf(log[static_cast<size_t>(iMatron) + 1].c_str(),
              "   ****************  Platform::Pump_Result3 ************** %d", &iLevel3);
  EXPECT_EQ(iLevel3, iLevel1) << log[static_cast<size_t>(iMatron) + 1];
  EXPECT_EQ(log[static_cast<size_t>(iMatron) + 2], "   ****************  re boot Platform  **************");

  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("BaseRoundLogic: ");
    if (strLine.find(") is dead") != std::string::npos) {
      ++uDeaths;
      const size_t uTeamAt = strLine.find("(team ");
      unsigned uTeam = 0;
      if (uTeamAt != std::string::npos && std::sscanf(strLine.c_str() + uTeamAt, "(team %u", &uTeam) == 1 &&
          uTeam < 2)
        ++auDeadPerTeam[uTeam];
    }
    const size_t uSetUp = strLine.find("ZarnMan: ");
    if (uSetUp != std::string::npos)
      std::sscanf(strLine.c_str() + uSetUp, "ZarnMan: %u creature entities set up", &uCreatures);
    // The rewards service read the game's catalogue at start-up, so the
    // level start reached the criteria.
    bRewards = bRewards || strLine.find("RewardsMan: 5 rewards read from scripts:/Scripts/Rewards.txt") !=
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
  // The match has a winner (alliance n holds team n in the first match):
  // never a draw by time-out.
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
  // Every death of the match went to a team, once: the turn waits for the
  // creatures its shot set moving, so none dies uncounted between turns.
  EXPECT_GT(uKills, 0u);
  EXPECT_EQ(uKills, uDeaths);
  ASSERT_EQ(uCreatures % 2, 0u);
  ASSERT_GT(uCreatures, 0u);
  // The kills a team made of the other team, and the other's own, add up to
  // the other team's deaths; both teams' shots exploded and damaged.
  for (size_t t = 0; t < 2; ++t) {
    EXPECT_EQ((teams[t].uKills - teams[t].uFriendlyKills) + teams[1 - t].uFriendlyKills, auDeadPerTeam[1 - t])
        << "team " << t;
    EXPECT_GT(teams[t].uDamage, 0u) << "team " << t;
  }
  // Shots: each team fired a real weapon, a launcher or a toss, whose
  // payload landed, exploded and hurt creatures; every landed payload was
  // fired by one of the two teams.
  bool abRealShot[2] = {false, false};
  unsigned uLanded = 0;
  for (const std::string& strLine : log) {
    FirstMatchLandedPayload payload;
    if (!ParseLandedPayload(strLine, payload)) continue;
    ++uLanded;
    ASSERT_TRUE(payload.iTeam == 0 || payload.iTeam == 1) << strLine;
    EXPECT_GE(payload.iDamage, 0) << strLine;
    EXPECT_FALSE(payload.strEquipment.empty()) << strLine;
    if ((payload.strKind == "launcher" || payload.strKind == "toss") && payload.iDamage > 0)
      abRealShot[payload.iTeam] = true;
  }
  EXPECT_GT(uLanded, 0u);
  for (size_t t = 0; t < 2; ++t)
    EXPECT_TRUE(abRealShot[t]) << "team " << t << " landed no launcher or toss payload that damaged creatures";
  // Crates drop onto the land at the turns' starts: every drop names a kind
  // of the crate file and a place, falls inside the match, and the teams
  // collected no more crates than dropped.
  unsigned uDrops = 0, uVehicleDrops = 0;
  for (size_t i = 0; i < log.size(); ++i) {
    const size_t uAt = log[i].find("CrateMan: a ");
    if (uAt == std::string::npos) continue;
    char acKind[32] = "";
    float x = 0.0f, y = 0.0f;
    ASSERT_EQ(std::sscanf(log[i].c_str() + uAt, "CrateMan: a %31s drops at (%f, %f)", acKind, &x, &y), 3)
        << log[i];
    const std::string strKind = acKind;
    EXPECT_TRUE(strKind == "WeaponCrate" || strKind == "UtilityCrate" || strKind == "HealthCrate" ||
                strKind == "CogCrate" || strKind == "VehicleCrate")
        << log[i];
    // A vehicle crate names the vehicle it carries; the vehicle comes down
    // where its crate drops, lands and is in play at the next turn's end.
    EXPECT_EQ(strKind == "VehicleCrate", log[i].find(" carrying ") != std::string::npos) << log[i];
    if (strKind == "VehicleCrate") {
      const std::string strVehicle = log[i].substr(log[i].find(" carrying ") + 10);
      const std::string strMark = "VehicleMan: the " + strVehicle + " ";
      bool bSeen = false, bLanded = false;
      for (size_t j = i + 1; j < log.size(); ++j) {
        const size_t uEnd = log[j].find(strMark);
        float vx = 0.0f, vy = 0.0f;
        int iIndex = -1, iHealth = 0;
        if (uEnd == std::string::npos ||
            std::sscanf(log[j].c_str() + uEnd + strMark.size(), "%d ends the turn at (%f, %f) with health %d",
                        &iIndex, &vx, &vy, &iHealth) != 4 ||
            std::fabs(vx - x) > 150.0f)
          continue;
        // Below the sky it came from, near where its crate was aimed.
        if (!bSeen) {
          EXPECT_LT(std::fabs(vy - y), 150.0f) << log[j];
        }
        bSeen = true;
        bLanded = bLanded || log[j].find(", landed") != std::string::npos;
      }
      EXPECT_TRUE(bSeen) << "no turn's end finds the vehicle of " << log[i];
      EXPECT_TRUE(bLanded) << "the vehicle never lands: " << log[i];
      ++uVehicleDrops;
    }
    EXPECT_GT(static_cast<int>(i), iEnter);
    EXPECT_LT(static_cast<int>(i), iMatchDead);
    ++uDrops;
  }
  EXPECT_GT(uDrops, 0u);
  EXPECT_GT(uVehicleDrops, 0u);
  EXPECT_LE(teams[0].uCrates + teams[1].uCrates, uDrops);
  // The winner wiped out the other team (which may have helped by killing
  // its own: those are its friendly kills), and took an award; the team out
  // of play cannot be the team of the match.
  const FirstMatchTeamTally& winner = teams[static_cast<size_t>(iWinner)];
  const FirstMatchTeamTally& loser = teams[static_cast<size_t>(1 - iWinner)];
  EXPECT_EQ(auDeadPerTeam[1 - iWinner], uCreatures / 2);
  EXPECT_LT(auDeadPerTeam[iWinner], uCreatures / 2);
  EXPECT_NE(winner.strAward, "none");
  EXPECT_NE(loser.strAward, "kTeamOfTheMatch");
  // The creatures time their actions by the clips of the game's own
  // creature mesh: it holds every clip the poser and its groups name, and a
  // creature that dies of its wounds dies over its dying clip, not at once.
  const int iClips = IndexOf(" animation group entries from ");
  ASSERT_GE(iClips, 0);
  unsigned uMissing = 1, uNamed = 0;
  const size_t uGroupsAt = log[static_cast<size_t>(iClips)].find("; ");
  ASSERT_NE(uGroupsAt, std::string::npos) << log[static_cast<size_t>(iClips)];
  ASSERT_EQ(std::sscanf(log[static_cast<size_t>(iClips)].c_str() + uGroupsAt,
                        "; %u of the %u clips named are missing", &uMissing, &uNamed),
            2)
      << log[static_cast<size_t>(iClips)];
  EXPECT_EQ(uMissing, 0u);
  EXPECT_GT(uNamed, 0u);
  unsigned uDyingClips = 0;
  std::vector<int> dying;
  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("Zarn: creature ");
    float fSeconds = 0.0f;
    int iZarn = -1;
    if (uAt == std::string::npos ||
        std::sscanf(strLine.c_str() + uAt, "Zarn: creature %d dies over %f s", &iZarn, &fSeconds) != 2)
      continue;
    ++uDyingClips;
    dying.push_back(iZarn);
    EXPECT_GT(fSeconds, 0.0f) << strLine;
  }
  EXPECT_GT(uDyingClips, 0u);
  // Every round's payloads took camera activities that the flow waited on.
  unsigned uPayloadRounds = 0;
  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("PayloadMan: the round dropped ");
    unsigned uDrops = 0, uHeld = 0;
    if (uAt == std::string::npos ||
        std::sscanf(strLine.c_str() + uAt,
                    "PayloadMan: the round dropped %u payloads, %u of them with a camera activity the flow waited on",
                    &uDrops, &uHeld) != 2)
      continue;
    ++uPayloadRounds;
    EXPECT_GE(uDrops, uHeld) << strLine;
    if (uDrops > 0) {
      EXPECT_GT(uHeld, 0u) << strLine;
    }
  }
  EXPECT_GT(uPayloadRounds, 0u);
  // The built kinds' pooled payloads carry their meshes in every round.
  unsigned uMeshRounds = 0;
  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("PayloadMan: ");
    unsigned uMeshes = 0, uBuilt = 0, uNamed = 0;
    if (uAt == std::string::npos ||
        std::sscanf(strLine.c_str() + uAt,
                    "PayloadMan: %u of the %u pooled payloads of built kinds carry a mesh, %u of them of kinds that "
                    "name one",
                    &uMeshes, &uBuilt, &uNamed) != 3)
      continue;
    ++uMeshRounds;
    EXPECT_GT(uBuilt, 0u) << strLine;
    EXPECT_EQ(uMeshes, uBuilt) << strLine;
    EXPECT_LE(uNamed, uMeshes) << strLine;
  }
  EXPECT_GT(uMeshRounds, 0u);
  // A creature that died of its wounds leaves its team's gravestone (the
  // default group's: the match names no group of its own), swaying on the
  // "Go" clip of the game's gravestone mesh.
  unsigned uGravestones = 0;
  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("ZarnPoser: creature ");
    int iZarn = -1;
    char acResource[40] = "";
    if (uAt == std::string::npos ||
        std::sscanf(strLine.c_str() + uAt, "ZarnPoser: creature %d's gravestone '%39[^']' shows at", &iZarn,
                    acResource) != 2)
      continue;
    ++uGravestones;
    EXPECT_NE(std::find(dying.begin(), dying.end(), iZarn), dying.end()) << strLine;
    EXPECT_STREQ(acResource, "Gravestone") << strLine;
    EXPECT_NE(strLine.find(", swaying on its 'Go' clip"), std::string::npos) << strLine;
  }
  EXPECT_GT(uGravestones, 0u);
  // Particle effects come from the game's own catalogue, and the payloads
  // that flew trailed effects that followed them (by payload handle).
  EXPECT_GE(IndexOf("ParticleMan: 23 effects with 18 emitter files from particles:/ParticleList.txt"), 0);
  unsigned uEffectRounds = 0;
  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("EffectsMan: the round made ");
    unsigned uMade = 0, uFollowing = 0, uRefused = 0;
    if (uAt == std::string::npos ||
        std::sscanf(strLine.c_str() + uAt,
                    "EffectsMan: the round made %u particle effects, %u of them following payloads; %u refused",
                    &uMade, &uFollowing, &uRefused) != 3)
      continue;
    ++uEffectRounds;
    EXPECT_GT(uFollowing, 0u) << strLine;
    EXPECT_GE(uMade, uFollowing) << strLine;
  }
  EXPECT_GT(uEffectRounds, 0u);
  // Every explosion asks for its particle effect by the catalogue's hash of
  // its name, and the game's explosion effects are all in the catalogue.
  unsigned uBlastRounds = 0;
  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("ExplosionMan: the round started ");
    unsigned uStarted = 0, uQueued = 0, uFound = 0;
    if (uAt == std::string::npos ||
        std::sscanf(strLine.c_str() + uAt,
                    "ExplosionMan: the round started %u explosions, %u particle effects queued, %u of them found in "
                    "the catalogue",
                    &uStarted, &uQueued, &uFound) != 3 ||
        uStarted == 0)
      continue;
    ++uBlastRounds;
    EXPECT_GT(uQueued, 0u) << strLine;
    EXPECT_LE(uQueued, uStarted) << strLine;
    EXPECT_EQ(uFound, uQueued) << strLine;
  }
  EXPECT_GT(uBlastRounds, 0u);
  // The explosions that cut land heated the computer's influence map.
  unsigned uHeats = 0, uHeatRounds = 0;
  for (const std::string& strLine : log) {
    const size_t uAt = strLine.find("AIInfluenceMap: the round's explosions heated a square ");
    unsigned uCount = 0;
    if (uAt == std::string::npos ||
        std::sscanf(strLine.c_str() + uAt, "AIInfluenceMap: the round's explosions heated a square %u times",
                    &uCount) != 1)
      continue;
    ++uHeatRounds;
    uHeats += uCount;
  }
  EXPECT_GT(uHeatRounds, 0u);
  EXPECT_GT(uHeats, 0u);
}

// Each round states the world bounds its entities fall out of, after its
// baked level is loaded: a proper rectangle round the world's origin.
TEST(QtShellFirstMatchTalliesTest, EachRoundLogsItsWorldBoundsAfterItsLevelLoads) {
  const shelltest::FirstMatchRun run = shelltest::ReadFirstMatchRun();
  ASSERT_EQ(run.strError, "");
  std::istringstream in(run.strManyLog);
  bool bLevelLoaded = false;
  unsigned uBounds = 0;
  for (std::string strLine; std::getline(in, strLine);) {
    if (strLine.find("baked level 'level:/FirstWorld.bkw' loaded (") != std::string::npos) bLevelLoaded = true;
    const size_t uAt = strLine.find("LandscapeMan: the round's world bounds: ");
    if (uAt == std::string::npos) continue;
    EXPECT_TRUE(bLevelLoaded) << strLine;
    float fLeft = 0, fTop = 0, fRight = 0, fBottom = 0;
    ASSERT_EQ(std::sscanf(strLine.c_str() + uAt,
                          "LandscapeMan: the round's world bounds: left %f, top %f, right %f, bottom %f", &fLeft,
                          &fTop, &fRight, &fBottom),
              4)
        << strLine;
    EXPECT_LT(fLeft, 0.0f) << strLine;
    EXPECT_GT(fRight, 0.0f) << strLine;
    EXPECT_LT(fBottom, 0.0f) << strLine;
    EXPECT_GT(fTop, 0.0f) << strLine;
    ++uBounds;
  }
  EXPECT_EQ(uBounds, 1u);  // the first match plays one round
}

}  // namespace

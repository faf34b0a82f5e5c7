// A person at the keyboard and a person with a pad, played by one key
// script as `zarns` reads it (/KEYSCRIPT): the script's "ui" lines, timed by
// the front end's UI frames, press the keys that lead from the start screen
// through the main menu and the local lobby to the pad discovery screen;
// its pad lines plug in a virtual pad (an SDL2 virtual game controller, found
// by the joystick system as any pad is) and press its start button there.
// The screen's discovery makes the free user records candidates on pads of
// their own; the pad's start press and release joins the record of its pad
// (the source "GamePad2", the only one connected), which takes the platform's signed-in
// account and sits in the lobby's first seat with that record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/CursorArrow.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/TickSumLines.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbPointer.h"
#include "tests/support/XvfbServer.h"

namespace zarns_scripted_pad_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// Return at the start screen and at "Local Match"; four taps of Down reach
// the lobby's "Add Pad Player", whose Return opens the pad discovery
// screen. The pads are plugged in as the menu shows (the second with
// bTwoPads) and the first presses start there. Each scene's keys count
// from the frame it is shown: the menu comes after a threaded preload, at
// a later frame on a loaded machine.
std::string ToPadDiscovery(bool bTwoPads) {
  return std::string("# frame     device  what\n") + ZARNS_START_SCREEN_KEYS +
         "ui 70 wait Front End\n"
         "ui 0 pad 0 attach\n" +
         (bTwoPads ? "ui 10 pad 1 attach\n" : "") +
         "ui 100 28 down\nui 110 28 up\n"
         "ui 110 wait Local Lobby\n"
         "ui 100 208 down\nui 103 208 up\nui 200 208 down\nui 203 208 up\n"
         "ui 300 208 down\nui 303 208 up\nui 400 208 down\nui 403 208 up\n"
         "ui 500 28 down\nui 510 28 up\n"
         "ui 510 wait Pad Discovery\n"
         "ui 100 pad 0 button start down\n"
         "ui 110 pad 0 button start up\n";
}

// Back in the lobby after the first pad's visit, its focus kept on "Add Pad
// Player": Return opens pad discovery again, where the second pad's start
// joins; the lines after these count from the lobby shown once more.
constexpr const char* kSecondPadJoins =
    "ui 110 wait Local Lobby\n"
    "ui 100 28 down\nui 110 28 up\n"
    "ui 110 wait Pad Discovery\n"
    "ui 100 pad 1 button start down\n"
    "ui 110 pad 1 button start up\n"
    "ui 110 wait Local Lobby\n";

// The key script's line "Key script: <what> at tick <the frame the scene's
// wait was met at, from uFrom on, + iAfter> of the front end".
std::string FrontEndLine(const std::string& strOutput, const char* pszWhat, const char* pszScene, int iAfter,
                         size_t uFrom = 0) {
  return std::string("Key script: ") + pszWhat + " at tick " +
         std::to_string(shelltest::WaitMetAt(strOutput, pszScene, uFrom) + iAfter) + " of the front end";
}

// The normal start headless on fixed steps with the key script given, until
// the log shows the text given. The program has no quit time of its own (a
// wall-clock one, stretched only by the load before the run, would cut a
// run short that a busier machine slows later): the wait stops it, and its
// limit, which goes on while the log grows, ends a run that hangs.
RunResult RunHeadlessUntil(const char* pszScratch, const std::string& strKeys, double fSeconds,
                           const char* pszUntil) {
  ScratchData data(pszScratch);
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const int iSeconds = static_cast<int>(fSeconds * shelltest::LoadFactor());
  data.Write("Default.cfg",
             "/RUNMODE:GAME_ONLY /FIXEDSTEP /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  return data.RunUntil({}, {}, 3.0 * iSeconds, [pszUntil](const std::string& strOutput) {
    return strOutput.find(pszUntil) != std::string::npos;
  });
}

// The lobby's keys (shelltest::kPadTeamLobbyKeys) start the match; with
// the placement seed fixed the pad's team opens; the pad's A comes once
// its hot seat has run out.
const std::string kPadTeamMatchKeys =
    std::string(shelltest::kPadTeamLobbyKeys) + "1200        pad 0 button a down\n1210 pad 0 button a up\n";

// The same normal start, the lobby's landscape grown from the farm's seed
// and its placement seed fixed, until the log shows the text given after
// the match's tick given (stopped by the wait alone, as RunHeadlessUntil).
RunResult RunMatchUntil(const char* pszScratch, const std::string& strKeys, double fSeconds, const char* pszUntil,
                        uint32_t uAfterTick) {
  ScratchData data(pszScratch);
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  const int iSeconds = static_cast<int>(fSeconds * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /KEYSCRIPT:" +
                                (data.Data() / "keys.txt").string() + "\n");
  const std::string strTick = "at tick " + std::to_string(uAfterTick) + " of the match";
  return data.RunUntil({}, {}, 3.0 * iSeconds, [&](const std::string& strOutput) {
    const size_t uAfter = strOutput.find(strTick);
    return uAfter != std::string::npos && strOutput.find(pszUntil, uAfter) != std::string::npos;
  });
}

TEST(ZarnsScriptedPadTest, TheScriptsPadIsPluggedInAndItsStartJoinsAtPadDiscovery) {
  const RunResult run =
      RunHeadlessUntil("scripted_pad_headless", ToPadDiscovery(false), 120.0, "joins in slot");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const std::string& strOut = run.strOutput;
  shelltest::ExpectInOrder(
      strOut,
      {FrontEndLine(strOut, "pad 0 attach", "Front End", 0), "UICB_Scene_LocalLobby: entered with 1 players",
       "Flow scene 'Pad Discovery' entered", "UserMan: controller discovery: 1 pads connected",
       FrontEndLine(strOut, "pad 0 button start down", "Pad Discovery", 100),
       FrontEndLine(strOut, "pad 0 button start up", "Pad Discovery", 110),
       // The keyboard's person, who took the start screen, sits on pad 2's
       // record (peep 1) and in the lobby's first seat; the pad's person
       // gets the first free record and the next seat.
       "UserMan: discovery: peep 0 joined on pad 2", "joins in slot 1"});
  EXPECT_EQ(run.strOutput.find("is not made"), std::string::npos) << run.strOutput;
}

// Two people with pads: both pads are plugged in; the first pad's start
// joins at the first visit of the pad discovery screen, and the lobby's "Add
// Pad Player" (its focus kept) leads to the screen again, where the second
// pad's start joins. Each takes a record of its own on its own pad (the
// first pad is the source "GamePad2", the second "GamePad3") and a seat.
TEST(ZarnsScriptedPadTest, TwoPadsJoinAtTwoVisitsOfPadDiscoveryEachOnItsOwnPadAndSeat) {
  const std::string strKeys = ToPadDiscovery(true) + kSecondPadJoins;
  const RunResult run = RunHeadlessUntil("scripted_two_pads_headless", strKeys, 150.0, "joins in slot 2");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const std::string& strOut = run.strOutput;
  const size_t uFirst = shelltest::ExpectInOrder(
      strOut,
      {FrontEndLine(strOut, "pad 1 attach", "Front End", 10), "UICB_Scene_LocalLobby: entered with 1 players",
       "Flow scene 'Pad Discovery' entered", "UserMan: controller discovery: 2 pads connected",
       FrontEndLine(strOut, "pad 0 button start up", "Pad Discovery", 110),
       "UserMan: discovery: peep 0 joined on pad 2", "joins in slot 1"});
  shelltest::ExpectInOrder(
      strOut,
      {"Flow scene 'Pad Discovery' entered", "UserMan: controller discovery: 2 pads connected",
       FrontEndLine(strOut, "pad 1 button start up", "Pad Discovery", 110, uFirst),
       "UserMan: discovery: peep 2 joined on pad 3", "joins in slot 2"},
      uFirst);
  // Nobody else joined on the first pad: its person is seated.
  EXPECT_EQ(run.strOutput.find("joined on pad 2", uFirst), std::string::npos) << run.strOutput;
}


// Two people with pads join the keyboard's user (the lobby's first seat,
// seated by the lobby itself) and play the match: both join at pad
// discovery as above, the first pad's person in the second seat, the
// second pad's in the third, and back in the lobby (the focus kept on "Add
// Pad Player") two taps of Up reach the start button, whose Return starts
// the match. Each pad's person plays their own seat's team on their own
// pad: the first pad's team 1 on pad 2, the second's team 2 on pad 3. In
// the opening turn, team 1's, both sticks are pushed; only the first pad's
// reaches a creature, its team's, which walks. Two runs of the script play
// the same ticks: their sums agree at every tick both reached.
struct TwoPadRun {
  RunResult run;
  std::vector<shelltest::TickLine> sums;
};

TwoPadRun RunTwoPadMatch(const char* pszScratch) {
  const std::string strKeys = ToPadDiscovery(true) + kSecondPadJoins +
                              "ui 100      200 down\nui 103 200 up\nui 200 200 down\nui 203 200 up\n"
                              "ui 300      28 down\nui 310 28 up\n"
                              "1400        pad 1 axis leftx -1\n"
                              "1420        pad 0 axis leftx 1\n"
                              "1480        pad 0 axis leftx 0\n"
                              "1500        pad 1 axis leftx 0\n";
  TwoPadRun result;
  ScratchData data(pszScratch);
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  shelltest::SetUserSeed(data, shelltest::kFarmSeed);
  const fs::path sums = data.Root() / "ticksums.txt";
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /PLACEMENTSEED:961 /QUITAFTER:" +
                                shelltest::ScaledSeconds(300.0) + " /TICKSUMS:" + sums.string() +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  // The run ends once the script's last press has been played and the turn
  // it was pressed in is over (the creature's walk is logged once, so it
  // may have stopped before that press): every tick of the turn the sticks
  // played is compared. Played on, the match would go on until its time
  // limit with nobody pressing anything.
  result.run = data.RunUntil({}, {}, 900.0 * shelltest::LoadFactor(), [](const std::string& strOutput) {
    const size_t uAfter = strOutput.find("at tick 1500 of the match");
    return uAfter != std::string::npos &&
           (strOutput.find("ZarnPoser: creature", uAfter) != std::string::npos ||
            strOutput.find("TurnLogic: turn 2,", uAfter) != std::string::npos);
  });
  result.sums = shelltest::ReadTickLines(sums.string());
  return result;
}

// The GUI user of the log's line "team T is played by peep P (GUI user
// G, pad D)" for the team and pad given; -1 without that line.
int GuiUserOfTeamOnPad(const std::string& strLog, unsigned uTeam, int iPad) {
  const std::string strLine = "BaseMatchLogic: team " + std::to_string(uTeam) + " is played by peep ";
  const size_t uAt = strLog.find(strLine);
  if (uAt == std::string::npos) return -1;
  const std::string strText = strLog.substr(uAt, strLog.find('\n', uAt) - uAt);
  int iPeep = -1, iGuiUser = -1, iOnPad = -1;
  if (std::sscanf(strText.c_str() + strLine.size(), "%d (GUI user %d, pad %d)", &iPeep, &iGuiUser, &iOnPad) != 3)
    return -1;
  return iOnPad == iPad ? iGuiUser : -1;
}

TEST(ZarnsScriptedPadTest, TwoPadPeoplePlayTheirOwnTeamsEachOnItsOwnPadAndTwoRunsPlayTheSameTicks) {
  TwoPadRun second;
  std::thread other([&] { second = RunTwoPadMatch("scripted_two_pad_match_2"); });
  const TwoPadRun first = RunTwoPadMatch("scripted_two_pad_match");
  other.join();
  for (const TwoPadRun* pRun : {&first, static_cast<const TwoPadRun*>(&second)}) {
    const std::string& strLog = pRun->run.strOutput;
    ASSERT_FALSE(pRun->run.bHung) << pRun->run.HowFar();
    shelltest::ExpectInOrder(strLog, {"UserMan: discovery: peep 0 joined on pad 2", "joins in slot 1",
                                      "UserMan: discovery: peep 2 joined on pad 3", "joins in slot 2",
                                      "UICB_Scene_LocalLobby: the match starts with 3 players",
                                      "BaseMatchLogic: match starts", "TurnLogic: turn 1, team 1",
                                      "Key script: pad 1 axis leftx -1.000 at tick 1400 of the match",
                                      "ZarnPoser: creature 4 walks from tick 14"});
    const int iFirstPads = GuiUserOfTeamOnPad(strLog, 1, 2), iSecondPads = GuiUserOfTeamOnPad(strLog, 2, 3);
    EXPECT_NE(iFirstPads, -1) << strLog;
    EXPECT_NE(iSecondPads, -1) << strLog;
    EXPECT_NE(iFirstPads, iSecondPads) << strLog;
    // Every press that reached a creature is the first pad's person's, to
    // their own team, the one on turn.
    const std::string strReach = "Zarn: GUI user ";
    size_t uPresses = 0;
    for (size_t u = strLog.find(strReach); u != std::string::npos; u = strLog.find(strReach, u + 1)) {
      const std::string strLine = strLog.substr(u, strLog.find('\n', u) - u);
      EXPECT_EQ(std::atoi(strLine.c_str() + strReach.size()), iFirstPads) << strLine;
      EXPECT_NE(strLine.find(" of team 1"), std::string::npos) << strLine;
      ++uPresses;
    }
    EXPECT_GE(uPresses, 1u) << strLog;
    EXPECT_EQ(strLog.find("AddressSanitizer"), std::string::npos) << strLog;
  }
  const size_t uTicks = std::min(first.sums.size(), second.sums.size());
  EXPECT_GT(uTicks, 1400u);
  for (size_t i = 0; i < uTicks; ++i)
    ASSERT_EQ(first.sums[i].strText, second.sums[i].strText) << "round " << first.sums[i].uRound << ", tick "
                                                             << first.sums[i].uTick;
}

// The pad's person takes the start screen (the pad's start) and so plays
// the lobby's first seat; the keyboard is then nobody's. At pad discovery,
// reached by the pad's d-pad and A, the keyboard's Return, pressed and let
// go, joins the keyboard's person as a player of their own, on a free
// record (pad 2's, where the keyboard's person sits when they take the
// start screen, is the pad's person's here), in the next seat: not a guest
// of the pad's person, as the screen's button adds while a seated person
// holds the keyboard. Back in the lobby two taps of Up and Return start the match;
// in its opening turn, the second seat's team's, the keyboard's Left walks
// that person's creature and the pad's stick reaches none.
TEST(ZarnsScriptedPadTest,
     WhileThePadsPersonHoldsTheFirstSeatTheKeyboardsReturnJoinsItsPersonAtPadDiscovery) {
  const std::string strKeys = std::string("# frame     device  what\n") +
                              "ui 840 wait Splash\n"
                              "ui 0 pad 0 attach\n"
                              "ui 60 pad 0 button start down\nui 70 pad 0 button start up\n"
                              "ui 70 wait Front End\n"
                              "ui 100 pad 0 button a down\nui 110 pad 0 button a up\n"
                              "ui 110 wait Local Lobby\n"
                              "ui 100 pad 0 button dpdown down\nui 106 pad 0 button dpdown up\n"
                              "ui 200 pad 0 button dpdown down\nui 206 pad 0 button dpdown up\n"
                              "ui 300 pad 0 button dpdown down\nui 306 pad 0 button dpdown up\n"
                              "ui 400 pad 0 button dpdown down\nui 406 pad 0 button dpdown up\n"
                              "ui 500 pad 0 button a down\nui 510 pad 0 button a up\n"
                              "ui 510 wait Pad Discovery\n"
                              "ui 100 28 down\nui 110 28 up\n"
                              "ui 110 wait Local Lobby\n"
                              "ui 100 200 down\nui 103 200 up\nui 200 200 down\nui 203 200 up\n"
                              "ui 300 28 down\nui 310 28 up\n"
                              "1400 203 down\n1440 203 up\n"
                              "1450 pad 0 axis leftx 1\n1480 pad 0 axis leftx 0\n";
  const RunResult run = RunMatchUntil("scripted_pad_keyboard_joins", strKeys, 240.0,
                                      "Key script: pad 0 axis leftx 0.000 at tick 1480", 1450);
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strLog = run.strOutput;
  shelltest::ExpectInOrder(
      strLog,
      {FrontEndLine(strLog, "pad 0 button start up", "Splash", 70),
       "UserMan: discovery: peep 1 joined on pad 2", "UICB_Scene_SplashScreen: peep 1 pressed start",
       "UICB_Scene_LocalLobby: entered with 1 players", "Flow scene 'Pad Discovery' entered",
       FrontEndLine(strLog, "key 28 up", "Pad Discovery", 110),
       // The keyboard's person joins on a record of their own.
       "UserMan: discovery: peep 0 joined on pad ",
       "UICB_Scene_PadDiscovery: " + shelltest::PrimaryPlayerName() + " joins in slot 1",
       "Flow scene 'Local Lobby' entered again", "UICB_Scene_LocalLobby: the match starts with 2 players",
       "BaseMatchLogic: team 0 is played by peep 1 (GUI user 0, pad 2)",
       "BaseMatchLogic: team 1 is played by peep 0 (GUI user 1, pad ", "TurnLogic: turn 1, team 1",
       "Key script: key 203 down at tick 1400 of the match", "Zarn: GUI user 1's input (channel ",
       "ZarnPoser: creature 4 walks from tick 14",
       "Key script: pad 0 axis leftx 1.000 at tick 1450 of the match"});
  // No guest: the Return was the keyboard's person's own start.
  EXPECT_EQ(strLog.find("Guest 1 of"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("seated in slot 0"), std::string::npos) << strLog;
  // Every press that reached a creature is the keyboard's person's, to the
  // team on turn: the pad's stick in that turn reaches none.
  const std::string strReach = "Zarn: GUI user ";
  size_t uPresses = 0;
  for (size_t u = strLog.find(strReach); u != std::string::npos; u = strLog.find(strReach, u + 1)) {
    const std::string strLine = strLog.substr(u, strLog.find('\n', u) - u);
    EXPECT_EQ(std::atoi(strLine.c_str() + strReach.size()), 1) << strLine;
    EXPECT_NE(strLine.find(" of team 1"), std::string::npos) << strLine;
    ++uPresses;
  }
  EXPECT_GE(uPresses, 1u) << strLog;
}

// A pad unplugged in the middle of a match: the pad's person joins at pad
// discovery, the keyboard's is seated with "Add Player" and the match is
// started from the lobby's keys. In the pad's team's turn the pad is
// unplugged: its peep's pad sends "ControllerConnection" with "Connected"
// false under the peep's profile, and the peep is no longer connected; the
// match goes on. Plugged in again, the pad is the same pad to the game (its
// source "GamePad2" again): "Connected" true, and its person's stick walks
// that person's creature again.
TEST(ZarnsScriptedPadTest, APadUnpluggedMidMatchIsReportedAndPluggedBackItsPersonPlaysOn) {
  const std::string strKeys = std::string(kPadTeamMatchKeys) +
                              "1500 pad 0 detach\n"
                              "1700 pad 0 attach\n"
                              "1800 pad 0 axis leftx -1\n"
                              "1900 pad 0 axis leftx 0\n";
  const RunResult run = RunMatchUntil("scripted_pad_unplugged", strKeys, 240.0, "ZarnPoser: creature", 1800);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const std::string strSent = "UserMan: \"ControllerConnection\" of gamer ";
  // The gamer of a connection line: its code up to the colon.
  const auto gamerOf = [&](size_t uAt) {
    const size_t uCode = uAt + strSent.size();
    return run.strOutput.substr(uCode, run.strOutput.find(':', uCode) - uCode);
  };
  const size_t uAfterUnplug = shelltest::ExpectInOrder(
      run.strOutput, {"BaseMatchLogic: team 1 is played by peep 0 (GUI user 1, pad 2)", "TurnLogic: turn 1, team 1",
                      "Key script: pad 0 detach at tick 1500 of the match", strSent});
  ASSERT_NE(uAfterUnplug, std::string::npos);
  const size_t uUnplugged = uAfterUnplug - 1;
  const std::string strLine = run.strOutput.substr(uUnplugged, run.strOutput.find('\n', uUnplugged) - uUnplugged);
  EXPECT_NE(strLine.find(": connected false, reassigned false, arg -1"), std::string::npos) << strLine;
  // Sent to the platform, under the signed-in player's gamer (that of the
  // start-up's connection lines), the pad's person's profile.
  EXPECT_EQ(strLine.find("not sent"), std::string::npos) << strLine;
  const std::string strGamer = gamerOf(uUnplugged);
  EXPECT_EQ(gamerOf(run.strOutput.find(strSent)), strGamer) << strLine;
  EXPECT_EQ(run.strOutput.find(": connected false"), uUnplugged + strSent.size() + strGamer.size()) << run.strOutput;
  EXPECT_EQ(run.strOutput.find(": connected false", uUnplugged + strLine.size()), std::string::npos) << run.strOutput;
  // Plugged in again: connected, and the pad's stick reaches its person's
  // creature, which walks; the match went on meanwhile.
  shelltest::ExpectInOrder(run.strOutput,
                           {"Key script: pad 0 attach at tick 1700 of the match",
                            strSent + strGamer + ": connected true, reassigned false, arg -1\n",
                            "Key script: pad 0 axis leftx -1.000 at tick 1800 of the match",
                            "Zarn: GUI user 1's input (channel ", "ZarnPoser: creature 4 walks from tick 18"},
                           uUnplugged);
  EXPECT_EQ(run.strOutput.find("TurnLogic: turn 2"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Zarn: GUI user 0's input"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
}

// The camera in the pad's team's turn: its person's right stick pushed
// right, let go, pushed up and let go drives the camera right, then up,
// each move logged as the stick's from where it starts to where the camera
// is let go; its left trigger then zooms the view out.
TEST(ZarnsScriptedPadTest, InThePadsTurnItsRightStickMovesTheCameraAndItsLeftTriggerZoomsOut) {
  const std::string strKeys = std::string(kPadTeamMatchKeys) +
                              "1300 pad 0 axis rightx 1\n"
                              "1400 pad 0 axis rightx 0\n"
                              "1500 pad 0 axis righty 1\n"
                              "1560 pad 0 axis righty 0\n"
                              "1700 pad 0 axis lefttrigger 1\n"
                              "1720 pad 0 axis lefttrigger 0\n";
  const RunResult run = RunMatchUntil("scripted_pad_camera", strKeys, 240.0, "the zoom input asks", 1700);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const std::string strDrives = "the player drives the camera by stick from (", strGo = "the player lets the camera go at (";
  // The place of the camera line found from uFrom on: x, y, distance.
  const auto placeAfter = [&](const std::string& strText, size_t& rFrom) {
    float afPlace[3] = {0.0f, 0.0f, 0.0f};
    const size_t uAt = run.strOutput.find(strText, rFrom);
    if (uAt == std::string::npos) return std::vector<float>();
    rFrom = uAt + strText.size();
    if (std::sscanf(run.strOutput.c_str() + rFrom, "%f, %f, %f", &afPlace[0], &afPlace[1], &afPlace[2]) != 3)
      return std::vector<float>();
    return std::vector<float>(afPlace, afPlace + 3);
  };
  size_t uFrom = run.strOutput.find("Key script: pad 0 axis rightx 1.000 at tick 1300 of the match");
  ASSERT_NE(uFrom, std::string::npos) << run.strOutput;
  const std::vector<float> p0 = placeAfter(strDrives, uFrom), p1 = placeAfter(strGo, uFrom);
  const std::vector<float> p2 = placeAfter(strDrives, uFrom), p3 = placeAfter(strGo, uFrom);
  ASSERT_TRUE(p0.size() == 3 && p1.size() == 3 && p2.size() == 3 && p3.size() == 3) << run.strOutput;
  EXPECT_GT(p1[0] - p0[0], 200.0f) << run.strOutput;
  EXPECT_NEAR(p1[1], p0[1], 2.0f);
  EXPECT_GT(p3[1] - p2[1], 50.0f) << run.strOutput;
  EXPECT_NEAR(p3[0], p2[0], 2.0f);
  // The trigger: a farther view than the camera's.
  const std::string strZoom = "the zoom input asks for the distance ";
  const size_t uZoom = run.strOutput.find(strZoom, uFrom);
  ASSERT_NE(uZoom, std::string::npos) << run.strOutput;
  float fDistance = 0.0f, fX = 0.0f, fY = 0.0f, fNow = 0.0f;
  ASSERT_EQ(std::sscanf(run.strOutput.c_str() + uZoom + strZoom.size(), "%f from (%f, %f, %f)", &fDistance, &fX, &fY, &fNow), 4);
  EXPECT_GT(fDistance, fNow + 100.0f) << run.strOutput;
  // Neither moved a creature of the keyboard's person.
  EXPECT_EQ(run.strOutput.find("Zarn: GUI user 0's input"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("TurnLogic: turn 2"), std::string::npos) << run.strOutput;
}

// In a window on the test's own X server: the script's mouse move takes the
// window's own road and moves the X pointer from where the test put it, in
// the band above the home scene's panel, to the band below it, where the
// picture of frame 3100 shows the GUI's arrow and none where it was. Only
// the last frames before that picture are drawn (the others run undrawn).
constexpr unsigned kWidth = 800, kHeight = 600;
constexpr int kStartX = 200, kStartY = 30, kShotX = 600, kShotY = 550;

// The pad's team's hot seat, pictured headless at tick 1060: its "Get
// ready!" panel (a dark plate over the sky in the middle of the screen)
// still counts down when the pad is left alone, and a move of the pad's
// stick at tick 1010 has ended the hot seat early: the HUD has gone on to
// the turn and the plate is gone. The move only ends the hot seat: it
// reaches no creature.
TEST(ZarnsScriptedPadTest, InTheHotSeatAMoveOfThePadsStickEndsItEarly) {
  constexpr uint32_t kPictureTick = 1060;
  struct Run {
    std::unique_ptr<ScratchData> pData;
    RunResult run;
  };
  Run runs[2];
  const char* const kMoves[2] = {"", "1010 pad 0 axis leftx -1\n1016 pad 0 axis leftx 0\n"};
  std::thread threads[2];
  for (int i = 0; i < 2; ++i)
    threads[i] = std::thread([&, i] {
      runs[i].pData = std::make_unique<ScratchData>(i == 0 ? "scripted_pad_hot_seat_still" : "scripted_pad_hot_seat_moved");
      ScratchData& data = *runs[i].pData;
      shelltest::PrepareNormalStart(data, (std::string(shelltest::kPadTeamLobbyKeys) + kMoves[i]).c_str());
      shelltest::SetUserSeed(data, shelltest::kFarmSeed);
      const int iSeconds = static_cast<int>(300.0 * shelltest::LoadFactor());
      data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /PLACEMENTSEED:961 /QUITAFTER:" + std::to_string(iSeconds) +
                                    " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
      const std::string strLast = "as Tick" + std::string("00") + std::to_string(kPictureTick) + ".png";
      runs[i].run = data.RunUntil({"/SCREENSHOTTICKS:" + std::to_string(kPictureTick),
                                   "/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures)},
                                  {}, 3.0 * iSeconds,
                                  [&](const std::string& strOutput) { return strOutput.find(strLast) != std::string::npos; });
    });
  for (std::thread& t : threads) t.join();
  // The plate's dark pixels in the panel's box (pixels 250 to 550 across,
  // 210 to 290 down, of the 800 x 600 picture).
  size_t aDark[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i == 0 ? "still" : "moved");
    ASSERT_FALSE(runs[i].run.bHung) << runs[i].run.HowFar();
    const std::string& strLog = runs[i].run.strOutput;
    EXPECT_NE(strLog.find("BaseMatchLogic: team 1 is played by peep 0 (GUI user 1, pad 2)"), std::string::npos)
        << strLog;
    goldentest::Picture picture;
    ASSERT_TRUE(goldentest::ReadPicture(runs[i].pData->User() / "zarns" / "Screenshots" / "Tick001060.png", picture))
        << strLog;
    ASSERT_EQ(picture.uWidth, 800u);
    for (unsigned y = 210; y < 290; ++y)
      for (unsigned x = 250; x < 550; ++x) {
        const unsigned c = picture.RGB(x, y);
        aDark[i] += ((c >> 16) < 100 && ((c >> 8) & 0xFF) < 100 && (c & 0xFF) < 110) ? 1u : 0u;
      }
  }
  EXPECT_GT(aDark[0], 15000u) << "the hot seat's panel is not shown";
  EXPECT_LT(aDark[1], 300u) << "a move did not end the hot seat";
  // The HUD's hot seat (its states 10 and 11) gives way to the turn (2)
  // after the move, and not at all while the pad is left alone.
  const std::string strToTurn = "HUD state 11 -> 2";
  const std::string strPicture = "as Tick001060.png";
  const std::string& strMoved = runs[1].run.strOutput;
  shelltest::ExpectInOrder(strMoved, {"HUD state 10 -> 11", "Key script: pad 0 axis leftx -1.000 at tick 1010 of the match",
                                      strToTurn, strPicture});
  const std::string& strStill = runs[0].run.strOutput;
  EXPECT_LT(strStill.find("HUD state 10 -> 11"), strStill.find(strPicture)) << strStill;
  EXPECT_GT(strStill.find(strToTurn), strStill.find(strPicture)) << strStill;
  for (const std::string* pLog : {&strStill, &strMoved})
    EXPECT_EQ(pLog->find("reaches creature"), std::string::npos) << *pLog;
}

TEST(ZarnsScriptedPadTest, InAWindowTheScriptsMouseMoveMovesThePointerOverTheHomeScene) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::XvfbPointer pointer(server.GetDisplay());
  ASSERT_TRUE(pointer.IsOpen());
  ScratchData data("scripted_mouse_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, ZARNS_START_SCREEN_KEYS "ui 2160 mouse move 400 520\n");
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const fs::path shots = data.Root() / "user" / "zarns" / "Screenshots";
  bool bMoved = false, bSent = false;
  int iLeft = 0, iTop = 0;
  const RunResult run =
      data.Run({"/WIN", "/W:800", "/H:600", "/SCREENSHOTFRAMES:3100",
                "/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures)},
               {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
                "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
               600.0, [&](pid_t pid, const std::string& strOutput) {
                 if (!bMoved && strOutput.find("UICB_Scene_Home: entered") != std::string::npos &&
                     pointer.FindWindow(kWidth, kHeight, iLeft, iTop))
                   bMoved = pointer.MoveTo(iLeft + kStartX, iTop + kStartY);
                 if (!bSent && strOutput.find("as Frame003100.png") != std::string::npos) {
                   ::kill(pid, SIGTERM);
                   bSent = true;
                 }
               });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bMoved && bSent) << run.strOutput;
  const size_t uHome = run.strOutput.find("UICB_Scene_Home: entered");
  const size_t uMove = run.strOutput.find("Key script: mouse move 400 520 at tick 3000 of the front end");
  ASSERT_NE(uMove, std::string::npos) << run.strOutput;
  EXPECT_LT(uHome, uMove) << "the pointer was moved after the script's move";
  goldentest::Picture shot;
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame003100.png", shot));
  ASSERT_EQ(shot.uWidth, kWidth);
  const auto at = [&shot](int iX, int iY) {
    return goldentest::CountCursorArrow(shot, static_cast<unsigned>(iX - 2), static_cast<unsigned>(iY - 2));
  };
  const goldentest::CursorPixels moved = at(kShotX, kShotY), before = at(kStartX, kStartY);
  EXPECT_GT(moved.uOutline, 100u) << "no cursor outline where the script moved the pointer";
  EXPECT_GT(moved.uFill, 60u);
  EXPECT_GT(moved.uEdge, 40u);
  // The menu's background scene may show white and dark pixels there; only
  // the arrow puts its outline against its fill.
  EXPECT_LT(before.uEdge, 10u) << "a cursor is still where the pointer was";
}

}  // namespace
}  // namespace zarns_scripted_pad_test

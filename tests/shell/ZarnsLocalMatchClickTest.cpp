// The mouse on the front end's menus in a window on the test's own X server
// (no window manager): the key script's mouse lines take the window's own
// road (the X pointer moves, the buttons come as the window's Qt events).
// A menu's buttons are picked by the pointer only under the scene's active
// menu, the menu that scopes its navigation and picking; the main menu and
// the local lobby hold their buttons under their "MNU_Master". So a left
// click on "Local Match" opens the lobby; there a click on "Add Player"
// seats the keyboard's user, a click on "Add Pad Player" opens the pad
// discovery screen, where the start press of the script's virtual pad joins
// a second person (a peep on the pad's own record) in the next seat and
// leads back to the lobby, and a click on the start button starts the match
// of the two people's teams. In the first turn, the pad's team's, the pad's
// stick and the keyboard's Left are pressed: the presses that reach a
// creature (each logged with its GUI user, creature and team) are one GUI
// user's, not the keyboard's, to the team on turn. The lobby's picture,
// with both seated and the pointer over the start button, is the golden
// picture tests/shell/golden/LocalMatchClickLobby.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/XvfbPointer.h"
#include "tests/support/XvfbServer.h"

namespace zarns_local_match_click_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

// The window, and where the test puts the X pointer once the home scene is
// entered (the band above the home panel, over no button). The UI's
// 1920 x 1440 units cover the 800 x 600 pixels, 2.4 units a pixel, from the
// middle, y up.
constexpr unsigned kWidth = 800, kHeight = 600;
constexpr int kStartX = 200, kStartY = 30;

// Return at the start screen; the pad is plugged in before the menu. The
// script's moves, in pixels: onto "Local Match" (the UI's 0, 120: pixel
// 400, 250), a click; in the lobby onto "Add Player" (-420, 200: 225, 217),
// a click, down onto "Add Pad Player" (-420, -440: 225, 483), a click; at
// pad discovery the pad's start; back in the lobby up onto the start button
// (-420, -60: 225, 325), the picture, a click. The menu comes after a
// threaded preload, at about frame 1650 here.
constexpr const char* kKeys =
    "ui 900 28 down\nui 910 28 up\n"
    "ui 1000 pad 0 attach\n"
    "ui 3000 mouse move 200 220\n"
    "ui 3100 mouse button left down\nui 3110 mouse button left up\n"
    "ui 3600 mouse move -175 -33\n"
    "ui 3700 mouse button left down\nui 3710 mouse button left up\n"
    "ui 3800 mouse move 0 266\n"
    "ui 3900 mouse button left down\nui 3910 mouse button left up\n"
    "ui 4400 pad 0 button start down\nui 4410 pad 0 button start up\n"
    "ui 5000 mouse move 0 -158\n"
    "ui 5100 mouse button left down\nui 5110 mouse button left up\n"
    // In the first turn, the pad's team's: the pad's stick walks
    // left, the keyboard's Left is pressed, the pad's A jumps.
    "400 pad 0 axis leftx -1\n460 pad 0 axis leftx 0\n"
    "420 203 down\n440 203 up\n"
    "500 pad 0 button a down\n510 pad 0 button a up\n"
    "600 pad 0 axis lefty 0\n";

TEST(ZarnsLocalMatchClickTest, ClicksAndAPadSeatTwoPeopleAndStartTheirMatch) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::XvfbPointer pointer(server.GetDisplay());
  ASSERT_TRUE(pointer.IsOpen());
  ScratchData data("local_match_click_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kKeys);
  // The placement seed is fixed, so that every run plays one match: in it
  // the pad's team opens and no crate drops before the first turn (with the
  // clock's seed a crate could hold the turn's start past the presses).
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(900.0) +
                                " /PLACEMENTSEED:961 /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  const fs::path shots = data.Root() / "user" / "zarns" / "Screenshots";
  bool bMoved = false, bSent = false;
  int iLeft = 0, iTop = 0;
  const RunResult run =
      data.Run({"/WIN", "/W:800", "/H:600", "/SCREENSHOTFRAMES:5050",
                "/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures)},
               {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
                "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2"},
               600.0 * shelltest::LoadFactor(), [&](pid_t pid, const std::string& strOutput) {
                 if (!bMoved && strOutput.find("UICB_Scene_Home: entered") != std::string::npos &&
                     pointer.FindWindow(kWidth, kHeight, iLeft, iTop))
                   bMoved = pointer.MoveTo(iLeft + kStartX, iTop + kStartY);
                 if (!bSent && strOutput.find("at tick 600 of the match") != std::string::npos) {
                   ::kill(pid, SIGTERM);
                   bSent = true;
                 }
               });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bMoved) << run.strOutput;
  size_t uAt = 0;
  for (const char* pszStep :
       {"UICB_Scene_Home: entered",
        "Key script: mouse move 200 220 at tick 3000 of the front end",
        "Key script: mouse left up at tick 3110 of the front end",
        "UICB_Scene_LocalLobby: entered with 0 players",
        "Key script: mouse left up at tick 3710 of the front end",
        "Player1 seated in slot 0 with team \"The Invaders\"",
        "Key script: mouse left up at tick 3910 of the front end",
        "UserMan: controller discovery: 1 pads connected",
        "Key script: pad 0 button start up at tick 4410 of the front end",
        "UserMan: discovery: peep 2 joined on pad 2",
        "joins in slot 1",
        "Key script: mouse left up at tick 5110 of the front end",
        "UICB_Scene_LocalLobby: the match starts with 2 players",
        "UICB_Scene_LocalLobby: the match is the lobby's: teams \"The Invaders\" (4), \"Mud Larks\" (4)",
        "BaseMatchLogic: match starts",
        "TurnLogic: turn 1, team ",
        "Key script: pad 0 axis leftx -1.000 at tick 400",
        "Key script: key 203 down at tick 420 of the match",
        "Key script: pad 0 button a down at tick 500",
        "Key script: pad 0 button a up at tick 510 of the match",
        "Key script: pad 0 axis lefty 0.000 at tick 600 of the match"}) {
    const size_t uStep = run.strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << run.strOutput;
    uAt = uStep;
  }
  EXPECT_NE(run.strOutput.find("MatchParameters: the placement seed is fixed at 961"), std::string::npos)
      << run.strOutput;
  EXPECT_EQ(run.strOutput.find("a match needs players on two sides"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("CPU2 seated"), std::string::npos) << "a computer player was seated";
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
  // Every press that reached a creature in the first turn came from one GUI
  // user, to a creature of the team on turn: the other person's keys reach
  // none. The keyboard's peep (0) is the start screen's, mapped to its GUI
  // user first; the first turn is the pad's team's.
  const size_t uTurn = run.strOutput.find("TurnLogic: turn 1, team ");
  const int iTurnTeam = std::atoi(run.strOutput.c_str() + uTurn + std::strlen("TurnLogic: turn 1, team "));
  const std::string strNext = "TurnLogic: turn 2,";
  const size_t uEnd = std::min(run.strOutput.find(strNext, uTurn), run.strOutput.size());
  const std::string strReach = "Zarn: GUI user ";
  std::set<int> users;
  size_t uPresses = 0;
  for (size_t u = run.strOutput.find(strReach, uTurn); u < uEnd; u = run.strOutput.find(strReach, u + 1)) {
    const size_t uLineEnd = run.strOutput.find('\n', u);
    const std::string strLine = run.strOutput.substr(u, uLineEnd - u);
    SCOPED_TRACE(strLine);
    users.insert(std::atoi(strLine.c_str() + strReach.size()));
    const size_t uTeam = strLine.find(" of team ");
    ASSERT_NE(uTeam, std::string::npos);
    EXPECT_EQ(std::atoi(strLine.c_str() + uTeam + 9), iTurnTeam);
    ++uPresses;
  }
  EXPECT_GE(uPresses, 1u) << run.strOutput;
  EXPECT_EQ(users.size(), 1u) << "presses of more than one GUI user reached the creature on turn\n"
                              << run.strOutput;

  goldentest::Picture lobby;
  ASSERT_TRUE(goldentest::ReadPicture(shots / "Frame005050.png", lobby));
  ASSERT_EQ(lobby.uWidth, kWidth);
  ASSERT_EQ(lobby.uHeight, kHeight);
  goldentest::ExpectGoldenPicture(shots / "Frame005050.png", "LocalMatchClickLobby.png", "in_a_window", 8,
                                  0.01);
}

}  // namespace
}  // namespace zarns_local_match_click_test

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

#include <filesystem>
#include <string>

#include "tests/shell/CursorArrow.h"
#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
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
// screen. The pad is plugged in before and presses start there.
// The menu comes after a threaded preload, at about frame 1650 here; its
// keys come at 6000, so that a loaded machine's preload still ends before.
constexpr const char* kToPadDiscovery =
    "# frame     device  what\n"
    "ui 900      28 down\nui 910 28 up\n"
    "ui 6000     28 down\nui 6010 28 up\n"
    "ui 6300     208 down\nui 6303 208 up\nui 6400 208 down\nui 6403 208 up\n"
    "ui 6500     208 down\nui 6503 208 up\nui 6600 208 down\nui 6603 208 up\n"
    "ui 6700     28 down\nui 6710 28 up\n"
    "ui 2000     pad 0 attach\n"
    "ui 7000     pad 0 button start down\n"
    "ui 7010     pad 0 button start up\n";

// The normal start headless on fixed steps with the key script given, until
// the log shows the text given.
RunResult RunHeadlessUntil(const char* pszScratch, const std::string& strKeys, double fSeconds,
                           const char* pszUntil) {
  ScratchData data(pszScratch);
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const int iSeconds = static_cast<int>(fSeconds * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + std::to_string(iSeconds) +
                                " /KEYSCRIPT:" + (data.Data() / "keys.txt").string() + "\n");
  return data.RunUntil({}, {}, 3.0 * iSeconds, [pszUntil](const std::string& strOutput) {
    return strOutput.find(pszUntil) != std::string::npos;
  });
}

TEST(ZarnsScriptedPadTest, TheScriptsPadIsPluggedInAndItsStartJoinsAtPadDiscovery) {
  const RunResult run = RunHeadlessUntil("scripted_pad_headless", kToPadDiscovery, 120.0, "joins in slot");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  shelltest::ExpectInOrder(
      run.strOutput,
      {"Key script: pad 0 attach at tick 2000 of the front end", "UICB_Scene_LocalLobby: entered with 0 players",
       "Flow scene 'Pad Discovery' entered", "UserMan: controller discovery: 1 pads connected",
       "Key script: pad 0 button start down at tick 7000 of the front end",
       "Key script: pad 0 button start up at tick 7010 of the front end",
       // The keyboard's person, who took the start screen, sits on pad 2's
       // record (peep 1); the pad's person gets the first free record.
       "UserMan: discovery: peep 0 joined on pad 2", "joins in slot 0"});
  EXPECT_EQ(run.strOutput.find("is not made"), std::string::npos) << run.strOutput;
}

// Two people with pads: both pads are plugged in; the first pad's start
// joins at the first visit of the pad discovery screen, and the lobby's "Add
// Pad Player" (its focus kept) leads to the screen again, where the second
// pad's start joins. Each takes a record of its own on its own pad (the
// first pad is the source "GamePad2", the second "GamePad3") and a seat.
TEST(ZarnsScriptedPadTest, TwoPadsJoinAtTwoVisitsOfPadDiscoveryEachOnItsOwnPadAndSeat) {
  const std::string strKeys = std::string(kToPadDiscovery) +
                              "ui 2010     pad 1 attach\n"
                              "ui 7600     28 down\nui 7610 28 up\n"
                              "ui 8200     pad 1 button start down\n"
                              "ui 8210     pad 1 button start up\n";
  const RunResult run = RunHeadlessUntil("scripted_two_pads_headless", strKeys, 150.0, "joins in slot 1");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const size_t uFirst = shelltest::ExpectInOrder(
      run.strOutput,
      {"Key script: pad 1 attach at tick 2010 of the front end", "UICB_Scene_LocalLobby: entered with 0 players",
       "Flow scene 'Pad Discovery' entered", "UserMan: controller discovery: 2 pads connected",
       "Key script: pad 0 button start up at tick 7010 of the front end",
       "UserMan: discovery: peep 0 joined on pad 2", "joins in slot 0"});
  shelltest::ExpectInOrder(run.strOutput,
                           {"Flow scene 'Pad Discovery' entered", "UserMan: controller discovery: 2 pads connected",
                            "Key script: pad 1 button start up at tick 8210 of the front end",
                            "UserMan: discovery: peep 2 joined on pad 3", "joins in slot 1"},
                           uFirst);
  // Nobody else joined on the first pad: its person is seated.
  EXPECT_EQ(run.strOutput.find("joined on pad 2", uFirst), std::string::npos) << run.strOutput;
}


// In a window on the test's own X server: the script's mouse move takes the
// window's own road and moves the X pointer from where the test put it, in
// the band above the home scene's panel, to the band below it, where the
// picture of frame 3100 shows the GUI's arrow and none where it was. Only
// the last frames before that picture are drawn (the others run undrawn).
constexpr unsigned kWidth = 800, kHeight = 600;
constexpr int kStartX = 200, kStartY = 30, kShotX = 600, kShotY = 550;

TEST(ZarnsScriptedPadTest, InAWindowTheScriptsMouseMoveMovesThePointerOverTheHomeScene) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::XvfbPointer pointer(server.GetDisplay());
  ASSERT_TRUE(pointer.IsOpen());
  ScratchData data("scripted_mouse_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, "ui 900 28 down\nui 910 28 up\nui 3000 mouse move 400 520\n");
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

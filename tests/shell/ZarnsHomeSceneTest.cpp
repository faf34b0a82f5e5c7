// The normal start as `zarns` runs it ("?UIMode" "NORMAL", no "?AutoExec"):
// the legal screen, the start screen, which waits for start (Enter, given by
// a key script of the front end's ticks) and signs the player in, the
// auto-save warning while the scene files are read, and the main menu. In a
// window (the test's own X server) a frame after the menu's fade in is the
// golden picture tests/shell/golden/HomeScene.png (the run draws only the
// frames just before it, and runs the others without the view's paint);
// without a window the same
// start reaches the menu, and the run asked to stop there ends cleanly
// (Enter on the menu's "Local Match" is ZarnsLocalLobbyTest's).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/PlayerProfileSave.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr const char* kPressed = "UICB_Scene_SplashScreen: peep 1 pressed start";
constexpr const char* kHandedOver = "handed to the save manager";
// The player's settings reach the UI's cache before the start screen's exit
// fade leads on.
constexpr const char* kSettingsLoaded = "UICB_Scene_SplashScreen: settings of peep 1 loaded";
constexpr const char* kHomeEntered = "UICB_Scene_Home: entered";
// Enter, pressed well after the legal screen has left (the start screen
// waits for it as long as it takes) and let go.
constexpr const char* kStartKeys = "# tick key state\n" ZARNS_START_SCREEN_KEYS;

// The frames the view ran without a paint, as its lines tell them.
uint32_t CountUnpaintedFrames(const std::string& strOutput) {
  constexpr const char* kUnpainted = " frames that drew nothing ran without a paint";
  uint32_t uFrames = 0;
  for (size_t uAt = strOutput.find(kUnpainted); uAt != std::string::npos; uAt = strOutput.find(kUnpainted, uAt + 1)) {
    const size_t uStart = strOutput.find_last_not_of("0123456789", uAt - 1) + 1;
    uFrames += static_cast<uint32_t>(std::stoul(strOutput.substr(uStart, uAt - uStart)));
  }
  return uFrames;
}

// The start's road, in order, in the log.
void ExpectTheRoadToTheMenu(const std::string& strOutput) {
  size_t uAt = 0;
  for (const char* pszStep : {"Triggering OnLeave for scene: Legal", kPressed, kHandedOver, kSettingsLoaded,
                              "Triggering OnLeave for scene: Splash", "Starting threaded JSON preload.",
                              "Threaded JSON preload complete.", "Triggering OnLeave for scene: Auto Save Warning",
                              kHomeEntered}) {
    const size_t uStep = strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << strOutput;
    uAt = uStep;
  }
  EXPECT_EQ(strOutput.find("cannot be used"), std::string::npos) << strOutput;
  EXPECT_EQ(strOutput.find("Unable to create Node"), std::string::npos) << strOutput;
}

// The start to the main menu in a window, with the options given, and the
// picture of frame 1500 (after the menu's fade in) as the golden one of
// that name; the run's log to check further.
RunResult RunToTheMenuInAWindow(const test_support::XvfbServer& server, const char* pszName,
                                const std::string& strOptions, const char* pszGolden) {
  ScratchData data(pszName);
  shelltest::PrepareNormalStart(data, kStartKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY" + strOptions + " /QUITAFTER:900 /FRONTENDKEYS:" +
                                (data.Data() / "keys.txt").string() + "\n");
  const fs::path picture = data.Root() / "user" / "zarns" / "Screenshots" / "Frame001500.png";
  bool bSent = false;
  const RunResult run =
      zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "1500", "Frame001500.png", bSent);
  EXPECT_FALSE(run.bHung) << run.strOutput;
  EXPECT_TRUE(bSent) << run.strOutput;
  if (run.bHung || !bSent) return run;
  ExpectTheRoadToTheMenu(run.strOutput);
  goldentest::ExpectGoldenPicture(picture, pszGolden, "in_a_window", 3, 0.005);
  return run;
}

TEST(ZarnsHomeSceneTest, InAWindowTheNormalStartReachesTheMainMenuAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  const RunResult run = RunToTheMenuInAWindow(server, "home_scene", "", "HomeScene.png");
  if (run.bHung) return;
  EXPECT_LT(run.strOutput.find(kHomeEntered), run.strOutput.find("as Frame001500.png")) << run.strOutput;
  // Only the frames just before the picture were drawn, and it is the
  // picture of a window that draws every frame.
  EXPECT_NE(run.strOutput.find("Only the last 2 frames up to each picture of a frame are drawn"),
            std::string::npos)
      << run.strOutput;
  // The undrawn frames ran without the view's paint (an expose of the
  // window may still paint one of them).
  EXPECT_GE(CountUnpaintedFrames(run.strOutput), 1400u) << run.strOutput;
}

// The demo ("/UI_MODE:DEMO" sets "?DemoMode"): the same start reaches the
// main menu, whose backdrop is England's (the demo's theme, whatever the
// player last played; its music is the music test's) as the golden picture
// tests/shell/golden/HomeSceneDemo.png shows them: the church, the oak and
// the sheep of FE_HomeEngland_01 under the menu's entries.
TEST(ZarnsHomeSceneTest, InAWindowTheDemoStartReachesTheMainMenuWithEnglandsBackdrop) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  const RunResult run =
      RunToTheMenuInAWindow(server, "home_scene_demo", " /UI_MODE:DEMO", "HomeSceneDemo.png");
  if (run.bHung) return;
  shelltest::ExpectInOrder(run.strOutput,
                           {"UICB_Scene_Home: backdrop of theme \"england\": FE_HomeEngland_01.xDesc",
                            "UICB_Scene_Home: entered, theme \"england\""});
  // Nothing of the last played theme's (China's, a first start's) is shown.
  EXPECT_EQ(run.strOutput.find("backdrop of theme \"china\""), std::string::npos) << run.strOutput;
}

// The main menu's Leaderboards, opened by the keys (down to Credits, right
// to News, up to Leaderboards, Enter) in a window, against a loopback store
// service whose ranked board holds three players' scores: past the
// leaderboards' connection check, which the service passes, the page asks for
// the first level board (the ranked one) with the first view ("Everyone")
// and shows its rows, rank, name and score, under the two choosers, as the
// golden picture tests/shell/golden/LeaderboardsScene.png shows it. Then the
// keys pick the second level board (the training mission's, which holds the
// program's own time among two others) and the second view ("Around You"):
// that board is asked for around the program's own score and its three rows
// are shown (the program's own row bears the name of the account it runs
// under, so no picture is taken of it).
TEST(ZarnsHomeSceneTest, InAWindowTheMainMenusLeaderboardsShowTheBoardsRowsEveryoneAsTheGoldenPictureAndAroundYou) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  {
    // The program is the service's first user.
    std::ofstream boards(service.GetFolder() + "/leaderboards.txt");
    boards << "zarns leaderboards 1\nboard 1 1 Ranked\n"
              "entry 0x0000000000000A01 1200 0\nentry 0x0000000000000A02 1500 0\nentry 0x0000000000000A03 2100 0\n"
              "board 1 3 Training1\n"
              "entry 0x0000000000000A02 31000 0\nentry 0x0110000100000001 34500 0\nentry 0x0000000000000A03 40250 0\n"
              "name 0x0000000000000A01 Ada\nname 0x0000000000000A02 Brook\nname 0x0000000000000A03 Cole\n";
  }
  ScratchData data("leaderboards_scene");
  std::string strKeys = kStartKeys;
  const auto press = [&strKeys](uint32_t uTick, std::initializer_list<uint32_t> keys) {
    shelltest::AddKeyPresses(strKeys, uTick, keys);
  };
  constexpr uint32_t kDown = 0xD0, kUp = 0xC8, kLeft = 0xCB, kRight = 0xCD, kEnter = 0x1C;
  press(1520, {kDown, kDown, kDown, kRight, kUp, kEnter});  // to Leaderboards, Enter
  press(2000, {kRight, kEnter, kDown, kEnter});              // the second level board
  press(2200, {kLeft, kEnter, kDown, kEnter});               // the second view
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() +
                                "\n");
  const fs::path picture = data.Root() / "user" / "zarns" / "Screenshots" / "Frame001900.png";
  bool bSent = false;
  // The frames from just before the Enter on are drawn, at the window's
  // pace: the leaderboards' connection check before the boards shows no
  // earlier than half a second of the program's clock after it opened.
  constexpr uint32_t kDrawnThroughTheCheck = 400;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "1900,2500", "Frame002500.png", bSent,
                                                        false, {"ZARNS_STORE_SOCKET=" + service.GetSocket()},
                                                        kDrawnThroughTheCheck);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  ExpectTheRoadToTheMenu(run.strOutput);
  const std::string& strOut = run.strOutput;
  const auto at = [&strOut](const std::string& strLine) { return strOut.find("UICB_Scene_Leaderboards: " + strLine); };
  const size_t uAll = at("3 rows of board \"Ranked\" with \"All\" shown");
  const size_t uMine = at("board \"Training1\" asked for with \"MyScore\"\n");
  EXPECT_LT(at("board \"Ranked\" asked for with \"All\"\n"), uAll) << strOut;
  EXPECT_LT(uAll, strOut.find("as Frame001900.png")) << strOut;
  EXPECT_LT(strOut.find("as Frame001900.png"), uMine) << strOut;
  EXPECT_LT(uMine, at("3 rows of board \"Training1\" with \"MyScore\" shown")) << strOut;
  EXPECT_LT(at("3 rows of board \"Training1\" with \"MyScore\" shown"), strOut.find("as Frame002500.png")) << strOut;
  EXPECT_EQ(strOut.find("could not be read"), std::string::npos) << strOut;
  goldentest::ExpectGoldenPicture(picture, "LeaderboardsScene.png", "in_a_window", 3, 0.005);
  EXPECT_TRUE(service.Stop());
}

// The main menu's Leaderboards, headless: the flow marks the next
// connection check as the leaderboards' and shows it; against a loopback
// store service the check finds the platform online and the player allowed
// to read leaderboards, sends no names to check, and the boards open; with
// no store service the check fails and the menu comes back without the
// boards. The menu's keys come 100 frames after it is shown.
struct LeaderboardsRoad {
  bool bHung = false;
  std::string strOutput;
  std::string strHowFar;  // RunResult::HowFar
};
LeaderboardsRoad RunToTheLeaderboards(const char* pszScratch, const std::string& strSocket, bool bUntilBoards) {
  ScratchData data(pszScratch);
  std::string strKeys;
  constexpr uint32_t kDown = 0xD0, kUp = 0xC8, kRight = 0xCD, kEnter = 0x1C;
  shelltest::AddKeyPresses(strKeys, 4000, {kDown, kDown, kDown, kRight, kUp, kEnter});
  shelltest::PrepareNormalStart(data, shelltest::WaitingForEachScene(strKeys, {shelltest::kMainMenuKeys}).c_str());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  std::vector<std::string> env;
  if (!strSocket.empty()) env.push_back("ZARNS_STORE_SOCKET=" + strSocket);
  // The limit is a quiet machine's: the wait stretches it by the load.
  const RunResult run = data.RunUntil({}, env, 360.0, [bUntilBoards](const std::string& strOutput) {
    const size_t uCheck = strOutput.find("Flow scene 'Leaderboards Connection' entered");
    if (uCheck == std::string::npos) return false;
    return strOutput.find(bUntilBoards ? "Flow scene 'Leaderboards' entered" : "Flow scene 'Front End' entered again",
                          uCheck) != std::string::npos;
  });
  return {run.bHung, run.strOutput, run.HowFar()};
}

TEST(ZarnsHomeSceneTest, TheMainMenusLeaderboardsOpenAfterTheLeaderboardsConnectionCheckPasses) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const LeaderboardsRoad road = RunToTheLeaderboards("leaderboards_check", service.GetSocket(), true);
  ASSERT_FALSE(road.bHung) << road.strHowFar << "\n" << road.strOutput;
  shelltest::ExpectInOrder(road.strOutput, {"store: logged on to the store service at", kHomeEntered,
                                 "Flow question 35 (Leaderboards Check) answered 0",
                                 "Flow scene 'Leaderboards Connection' entered", "+++ UICB_SND_State_Available",
                                 "NetworkConnectionDialog: leaderboard access allowed, no names to check",
                                 "Triggering OnLeave for scene: Leaderboards Connection",
                                 "Flow scene 'Leaderboards' entered"});
  // The check was the leaderboards' alone: neither the online lobby's road
  // nor a name check.
  EXPECT_EQ(road.strOutput.find("Flow scene 'Network Connection' entered"), std::string::npos) << road.strOutput;
  EXPECT_EQ(road.strOutput.find("did not pass the name check"), std::string::npos) << road.strOutput;
  EXPECT_EQ(road.strOutput.find("Missing "), std::string::npos) << road.strOutput;
  EXPECT_TRUE(service.Stop());
}

TEST(ZarnsHomeSceneTest, WithoutAStoreTheLeaderboardsConnectionCheckFailsBackToTheMainMenu) {
  const LeaderboardsRoad road = RunToTheLeaderboards("leaderboards_check_offline", "", false);
  ASSERT_FALSE(road.bHung) << road.strHowFar << "\n" << road.strOutput;
  shelltest::ExpectInOrder(road.strOutput, {kHomeEntered, "Flow scene 'Leaderboards Connection' entered",
                                 "+++ UICB_SND_State_Available", "Flow scene 'Front End' entered again"});
  EXPECT_EQ(road.strOutput.find("Flow scene 'Leaderboards' entered"), std::string::npos) << road.strOutput;
  EXPECT_EQ(road.strOutput.find("leaderboard access allowed"), std::string::npos) << road.strOutput;
}

// The window of a picture: its width and height.
struct WindowSize {
  uint32_t uWidth = 800;
  uint32_t uHeight = 600;
};

// A page of the main menu in a window (of the size given), reached and left
// by the keys given after the start's, with the player's save given (the
// text of its file) or none: the flow scene of that name is entered before
// the picture of frame uPicture, which matches the golden picture, and the
// main menu is entered again after it and before the picture of frame uLast.
void ExpectAPageOfTheMenuInAWindow(const char* pszScratch, const std::string& strKeys, const char* pszScene,
                                   uint32_t uPicture, uint32_t uLast, const char* pszGolden,
                                   const char* pszSave = nullptr, WindowSize size = {},
                                   const std::function<void(const goldentest::Picture&)>& checkPicture = {}) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  ScratchData data(pszScratch);
  shelltest::PrepareNormalStart(data, (kStartKeys + strKeys).c_str());
  if (pszSave != nullptr) {
    std::string strImage;
    shelltest::WriteSaveText(data, pszSave, strImage);
    ASSERT_TRUE(shelltest::NamePlayerProfileUser(data.Data()));
  }
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() +
                                "\n");
  const auto frame = [](uint32_t uFrame) {
    char szName[32];
    std::snprintf(szName, sizeof szName, "Frame%06u.png", uFrame);
    return std::string(szName);
  };
  const fs::path picture = data.Root() / "user" / "zarns" / "Screenshots" / frame(uPicture);
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(
      data, server.GetDisplay(), (std::to_string(uPicture) + "," + std::to_string(uLast)).c_str(),
      frame(uLast).c_str(), bSent, false, {}, zarnstest::kDrawnBeforeFramePictures, size.uWidth, size.uHeight);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  ExpectTheRoadToTheMenu(run.strOutput);
  const std::string& strOut = run.strOutput;
  const size_t uPage = strOut.find(std::string("Flow scene '") + pszScene + "' entered");
  const size_t uPictured = strOut.find("as " + frame(uPicture));
  ASSERT_NE(uPage, std::string::npos) << strOut;
  EXPECT_LT(uPage, uPictured) << strOut;
  const size_t uAgain = strOut.find("Flow scene 'Front End' entered again", uPage);
  EXPECT_LT(uPictured, uAgain) << strOut;
  EXPECT_LT(uAgain, strOut.find("as " + frame(uLast))) << strOut;
  goldentest::ExpectGoldenPicture(picture, pszGolden, "in_a_window", 3, 0.005);
  if (checkPicture) {
    goldentest::Picture shot;
    ASSERT_TRUE(goldentest::ReadPicture(picture, shot)) << picture;
    checkPicture(shot);
  }
}

// The main menu's Missions, opened by the keys (left of Local Match, Enter)
// in a window: the mission table's training, campaign and challenge missions,
// a row each with its title and its gold, silver and bronze times, and the
// training row with the player's own time (none yet), as the golden picture
// tests/shell/golden/MissionsScene.png shows them. Back returns to the menu.
TEST(ZarnsHomeSceneTest, InAWindowTheMainMenusMissionsListTheMissionTableAsTheGoldenPictureShowsIt) {
  constexpr uint32_t kLeft = 0xCB, kEnter = 0x1C;
  std::string strKeys;
  shelltest::AddKeyPresses(strKeys, 1520, {kLeft, kEnter});
  shelltest::AddKeyPresses(strKeys, 1900, {kEnter});  // Back
  ExpectAPageOfTheMenuInAWindow("missions_scene", strKeys, "Missions", 1800, 2100, "MissionsScene.png");
}

// A page of the main menu's title row, opened by the keys (to the entry
// below it, the side key given, then up and Enter) in a 1280 x 720 window
// on the player's save of tests/shell/PlayerProfileSave.h; Back returns.
void ExpectATitleRowPageOnThePlayersSave(const char* pszScratch, uint32_t uSideKey, const char* pszScene,
                                         const char* pszGolden,
                                         const std::function<void(const goldentest::Picture&)>& checkPicture = {}) {
  constexpr uint32_t kUp = 0xC8, kEnter = 0x1C;
  std::string strKeys;
  shelltest::AddKeyPresses(strKeys, 1520, {uSideKey, kUp, kEnter});
  shelltest::AddKeyPresses(strKeys, 1900, {kEnter});  // Back
  ExpectAPageOfTheMenuInAWindow(pszScratch, strKeys, pszScene, 1800, 2100, pszGolden, shelltest::kPlayerProfileSave,
                                {1280, 720}, checkPicture);
}

// The main menu's Profile (above Missions, left of the title): the
// player's name (the store's, fixed by the test's settings), the career,
// the matches, the vehicles and the most crafted weapons of the player's
// own profile, as the golden picture tests/shell/golden/ProfileScene.png
// shows them.
TEST(ZarnsHomeSceneTest, InAWindowTheMainMenusProfileShowsThePlayersFiguresAsTheGoldenPictureShowsThem) {
  ExpectATitleRowPageOnThePlayersSave("profile_scene", 0xCB /* Left */, "Profile", "ProfileScene.png");
}

// The main menu's Rewards (above Online Match, right of the title): the
// nine categories and the rewards of each list, the save's unlocked top
// hat among the hats and the cross marked "Locked", each with its picture
// at the left of its row (the hat's red band, the cross's green mound;
// the row's plate is blue), as the golden picture
// tests/shell/golden/RewardsScene.png shows them.
TEST(ZarnsHomeSceneTest, InAWindowTheMainMenusRewardsListTheRewardsAsTheGoldenPictureShowsThem) {
  ExpectATitleRowPageOnThePlayersSave("rewards_scene", 0xCD /* Right */, "Rewards", "RewardsScene.png",
                                      [](const goldentest::Picture& shot) {
    ASSERT_EQ(shot.uWidth, 1280u);
    // The pixels of the picture's square (at 1280 x 720) that pass the test.
    const auto count = [&](unsigned x0, unsigned y0, const auto& test) {
      unsigned uHits = 0;
      for (unsigned y = y0; y < y0 + 30; ++y)
        for (unsigned x = x0; x < x0 + 30; ++x) {
          const unsigned c = shot.RGB(x, y);
          uHits += test(static_cast<int>(c >> 16), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)) ? 1 : 0;
        }
      return uHits;
    };
    const auto red = [](int r, int g, int b) { return r > 150 && g < 90 && b < 90; };
    const auto green = [](int r, int g, int b) { return g > r + 40 && g > b + 40; };
    EXPECT_GE(count(350, 155, red), 8u) << "no top hat's band at the left of the hat's row";
    EXPECT_GE(count(644, 155, green), 8u) << "no cross's mound at the left of the gravestone's row";
    // The fanfare's row shows no picture: its reward names none.
    EXPECT_EQ(count(350, 375, red) + count(350, 375, green), 0u);
  });
}

// The main menu's Workshop, opened by the keys (down to Options, left to
// Workshop, Enter) in a window: "Check for Updates" opens the update dialog
// below the page's buttons, checking (no store service answers here, so
// there is no workshop to ask and the check goes on while it stands; the
// check against a service is ZarnsWorkshopTest's), as the golden picture
// tests/shell/golden/WorkshopScene.png shows it; its Cancel closes the dialog
// and leaves for the main menu.
TEST(ZarnsHomeSceneTest, InAWindowTheMainMenusWorkshopChecksForUpdatesAsTheGoldenPictureShowsItAndCancelLeaves) {
  constexpr uint32_t kDown = 0xD0, kLeft = 0xCB, kEnter = 0x1C;
  std::string strKeys;
  shelltest::AddKeyPresses(strKeys, 1520, {kDown, kLeft, kEnter});
  shelltest::AddKeyPresses(strKeys, 1700, {kEnter});  // Check for Updates
  shelltest::AddKeyPresses(strKeys, 1900, {kEnter});  // Cancel
  ExpectAPageOfTheMenuInAWindow("workshop_scene", strKeys, "Workshop", 1850, 2100, "WorkshopScene.png");
}

// The run is asked to stop (SIGTERM, the program's own way out, through
// the same exit as its time limit's) once the menu is entered; it has no
// quit time of its own, and the wait's limit ends a run that never gets
// there.
TEST(ZarnsHomeSceneTest, WithoutAWindowTheNormalStartReachesTheMainMenuAndEndsCleanly) {
  ScratchData data("home_scene_headless");
  shelltest::PrepareNormalStart(data, kStartKeys);
  shelltest::WriteStoppedFrontEndKeysStart(data);
  // The limit is a quiet machine's: the wait stretches it by the load.
  const RunResult run = data.RunUntil({}, {}, 135.0, [](const std::string& strOutput) {
    return strOutput.find(kHomeEntered) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  ExpectTheRoadToTheMenu(run.strOutput);
  shelltest::ExpectInOrder(run.strOutput,
                           {kHomeEntered, "SIGTERM received: asking the game to exit", "QtShell_Main: Clean shutdown"});
  EXPECT_EQ(run.strOutput.find("The run's time limit is up"), std::string::npos) << run.strOutput;
}

// The main menu's music, heard through OpenAL Soft's loopback device
// ("/AUDIOLOOPBACK:<file>", stereo float at 48 kHz, frame n x 800 at tick n):
// the menu starts the theme's tune (China's, the theme of a first start;
// England's in the demo, whatever was last played) as it is entered, in a
// second when nothing else sounds, and the tune is still heard after its
// four seconds have gone round once.
TEST(ZarnsHomeSceneTest, TheMainMenuPlaysItsThemesMusicRoundAndRound) {
  const struct {
    const char* pszOptions;
    const char* pszTune;
    const char* pszOtherTune;  // a tune the run must not start
  } kRuns[] = {{"", "MenuChina", "MenuEngland"}, {" /UI_MODE:DEMO", "MenuEngland", "MenuChina"}};
  for (const auto& c : kRuns) {
    SCOPED_TRACE(c.pszTune);
    ScratchData data(std::string("home_scene_music_") + c.pszTune);
    // The run ends 800 frames after the menu is shown (at frame 1900 on a
    // quiet machine, whose menu comes at about frame 1100).
    shelltest::PrepareNormalStart(data,
                                  "# tick key state\n" ZARNS_START_SCREEN_KEYS "ui 70 wait Front End\nui 800 quit\n");
    const fs::path samples = data.Root() / "home_music.f32";
    data.Write("Default.cfg", std::string("/RUNMODE:GAME_ONLY /FIXEDSTEP") + c.pszOptions +
                                  " /AUDIOLOOPBACK:" + samples.string() +
                                  " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
    // The limit is a quiet machine's: the wait stretches it by the load.
    const RunResult run = data.Run({}, {"ALSOFT_DRIVERS=null"}, 135.0);
    ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
    EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
    ExpectTheRoadToTheMenu(run.strOutput);
    const std::string strStart =
        std::string("audio: Zarns/Frontend_Music/") + c.pszTune + " starts at frame ";
    const size_t uStart = run.strOutput.find(strStart);
    ASSERT_NE(uStart, std::string::npos) << run.strOutput;
    EXPECT_EQ(run.strOutput.find(std::string("Zarns/Frontend_Music/") + c.pszOtherTune + " starts"),
              std::string::npos)
        << run.strOutput;
    // (Started as the menu is entered, before the line that says so.)
    EXPECT_LT(run.strOutput.find("Triggering OnLeave for scene: Auto Save Warning"), uStart) << run.strOutput;
    const unsigned long long uFrame =
        std::strtoull(run.strOutput.c_str() + uStart + strStart.size(), nullptr, 10);
    std::ifstream in(samples, std::ios::binary | std::ios::ate);
    std::vector<float> pcm(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())) / sizeof(float));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * sizeof(float)));
    // The mean level of both sides over a second from the frame given.
    const auto Level = [&](unsigned long long uFrom) {
      double fSum = 0.0;
      for (unsigned long long u = uFrom * 2; u < (uFrom + 48000) * 2 && u < pcm.size(); ++u)
        fSum += std::fabs(pcm[u]);
      return fSum / 96000.0;
    };
    constexpr unsigned long long kSecond = 48000;
    ASSERT_GT(pcm.size(), (uFrame + 7 * kSecond) * 2) << "the run ended too soon after the music started";
    ASSERT_GE(uFrame, kSecond);
    EXPECT_EQ(Level(uFrame - kSecond), 0.0) << "something was heard before the menu's music";
    EXPECT_GT(Level(uFrame), 0.01);
    EXPECT_GT(Level(uFrame + 5 * kSecond), 0.01) << "the tune did not go round again";
    fs::remove(samples);
  }
}

}  // namespace

// The main menu's online match, as a person opens it, against a loopback
// store service of the test's own: the normal start reaches the menu, Right
// and Enter take "Online Match", whose connection check finds the platform
// online, the player allowed to play online and the saved names verified;
// the creation dialog then hosts a store lobby. Without a store the check
// fails and the menu comes back. In a window the check is pictured over the
// menu. A key script of the front end's ticks gives the keys.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Enter at the start screen; at the menu (after its threaded preload, at
// about tick 1650 here) Right reaches "Online Match" beside "Local Match"
// and Enter takes it.
constexpr const char* kOnlineKeys =
    "# tick key state\n"
    "900 28 down\n910 28 up\n"
    "4000 205 down\n4003 205 up\n"
    "4100 28 down\n4110 28 up\n";

// The steps of the road in the order they come.
void ExpectSteps(const std::string& strOutput, std::initializer_list<const char*> steps) {
  size_t uAt = 0;
  for (const char* pszStep : steps) {
    const size_t uStep = strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << strOutput;
    uAt = uStep;
  }
}

TEST(ZarnsOnlineLobbyTest, TheMainMenusOnlineMatchChecksTheConnectionAndHostsAStoreLobby) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("online_lobby_headless");
  shelltest::PrepareNormalStart(data, kOnlineKeys);
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + std::to_string(iSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.RunUntil({}, {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 3.0 * iSeconds,
                                      [](const std::string& strOutput) {
                                        return strOutput.find("entered; owner") != std::string::npos;
                                      });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ExpectSteps(run.strOutput, {"store: logged on to the store service at", "UICB_Scene_Home: entered",
                              "Flow scene 'Network Connection' entered", "+++ UICB_SND_State_Available",
                              "Triggering OnLeave for scene: Network Connection",
                              "Flow scene 'Create Network Game' entered", "store lobby ", " entered; owner"});
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Missing "), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("the name check answered"), std::string::npos) << run.strOutput;
  EXPECT_TRUE(service.Stop());
}

// Without a store service the check fails: its message stands a second and
// the flow goes back to the main menu.
TEST(ZarnsOnlineLobbyTest, WithoutAStoreTheConnectionCheckFailsBackToTheMainMenu) {
  ScratchData data("online_lobby_offline");
  shelltest::PrepareNormalStart(data, kOnlineKeys);
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /FIXEDSTEP /QUITAFTER:" + std::to_string(iSeconds) +
                                " /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  const RunResult run = data.RunUntil({}, {}, 3.0 * iSeconds, [](const std::string& strOutput) {
    const size_t uAt = strOutput.find("Flow scene 'Network Connection' entered");
    return uAt != std::string::npos && strOutput.find("Flow scene 'Front End' entered again", uAt) != std::string::npos;
  });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ExpectSteps(run.strOutput, {"UICB_Scene_Home: entered", "Flow scene 'Network Connection' entered",
                              "+++ UICB_SND_State_Available", "Flow scene 'Front End' entered again"});
  EXPECT_EQ(run.strOutput.find("Flow scene 'Online Lobby' entered"), std::string::npos) << run.strOutput;
}

// In a window: the connection check over the main menu, just after Enter
// took "Online Match", while the store is asked, as the golden picture
// tests/shell/golden/NetworkConnection.png shows it.
TEST(ZarnsOnlineLobbyTest, InAWindowTheConnectionCheckShowsOverTheMainMenuAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("online_check_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kOnlineKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "4130", "Frame004130.png", bSent,
                                                        false, {"ZARNS_STORE_SOCKET=" + service.GetSocket()});
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  ExpectSteps(run.strOutput, {"Flow scene 'Network Connection' entered", "as Frame004130.png"});
  EXPECT_EQ(run.strOutput.find("Missing "), std::string::npos) << run.strOutput;
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / "Frame004130.png",
                                  "NetworkConnection.png", "in_a_window", 3, 0.005);
  EXPECT_TRUE(service.Stop());
}

// In a window: the online lobby comes up with this device's player in the
// session, as the golden picture tests/shell/golden/OnlineLobby.png shows
// it. The boot and the main menu run undrawn, as fast as they go; the last
// kDrawnOnlineRoad frames up to the picture are drawn, at the window's
// pace, so that the connection check and the hosting, which wait on the
// store's answers and on the program's clock, have ended by the picture's
// frame (here they take well under a second, 60 drawn frames were enough).
// The hosting's deadline is the program's clock's too: undrawn frames that
// outrun the clock do not make it pass before the store could answer.
constexpr uint32_t kDrawnOnlineRoad = 500;
TEST(ZarnsOnlineLobbyTest, InAWindowTheOnlineLobbyComesUpAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("online_lobby_window", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(data, kOnlineKeys);
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
  bool bSent = false;
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), "5000", "Frame005000.png", bSent,
                                                        false, {"ZARNS_STORE_SOCKET=" + service.GetSocket()},
                                                        kDrawnOnlineRoad);
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  ExpectSteps(run.strOutput, {"Flow scene 'Create Network Game' entered", "hosting the public lobby",
                              "Flow scene 'Online Lobby' entered", "UICB_Scene_OnlineLobby: entered with 1 players",
                              "as Frame005000.png"});
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Missing Fade_Poly"), std::string::npos) << run.strOutput;
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / "Frame005000.png", "OnlineLobby.png",
                                  "in_a_window", 3, 0.005);
  EXPECT_TRUE(service.Stop());
}

}  // namespace

namespace zarns_online_lobby_two_players {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

std::string Seconds(double dSeconds) { return std::to_string(static_cast<int>(dSeconds + 0.5)); }

// The host, in a window at a person's pace (the hosting waits for the
// store's answers in game time): the normal start, the main menu's Online
// Match by keys on the program's clock, the connection check and the
// creation of the lobby; in the lobby Enter on the ready button, long
// after the guest came in and its options went round.
constexpr const char* kHostKeys =
    "clock program\n"
    "900 28 down\n910 28 up\n"
    "4000 205 down\n4003 205 up\n"
    "4100 28 down\n4110 28 up\n"
    "11800 shot TwoPlayersHost\n"
    "12000 28 down\n12010 28 up\n";

// The guest, in a window too: the normal start, the main menu's Quick Match by
// keys (Down to "Options", Right to "Quick Match" beside it, Enter); in
// the lobby the search found, Enter on the ready button.
constexpr const char* kGuestKeys =
    "clock program\n"
    "900 28 down\n910 28 up\n"
    "4000 208 down\n4003 208 up\n"
    "4040 205 down\n4043 205 up\n"
    "4100 28 down\n4110 28 up\n"
    "7800 shot TwoPlayersGuest\n"
    "8000 28 down\n8010 28 up\n";

TEST(ZarnsOnlineLobbyTwoPlayersTest, AGuestJoinsByTheQuickMatchBothReadyAndBothStartTheMatch) {
  // A display for each, so that each window is the active one of its
  // screen and takes its keys.
  test_support::XvfbServer hostServer;
  test_support::XvfbServer guestServer;
  if (!hostServer.IsRunning() || !guestServer.IsRunning())
    GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const std::string strStore = "ZARNS_STORE_SOCKET=" + service.GetSocket();
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  ScratchData hostData("two_lobby_host", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(hostData, kHostKeys);
  // Each in a window of its own, drawing every frame: the lobby's waits
  // count game time, which a headless run's frames outrun.
  const auto StartInAWindow = [&](const ScratchData& data, const test_support::XvfbServer& server) {
    return data.Start({"/WIN", "/W:800", "/H:600", "/RUNMODE:GAME_ONLY", "/QUITAFTER:" + Seconds(900 * dFactor),
                       "/KEYSCRIPT:" + (data.Data() / "keys.txt").string()},
                      {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.GetDisplay(), "WAYLAND_DISPLAY",
                       "XDG_DATA_HOME=" + (data.Root() / "user").string(), "LP_NUM_THREADS=2", strStore});
  };
  const ScratchData::Started host = StartInAWindow(hostData, hostServer);
  const fs::path hostLog = hostData.Root() / "output.txt";
  const bool bHosting = zarnstest::WaitForLogText(hostLog, "Flow scene 'Online Lobby' entered", 400.0 * dFactor);
  ScratchData guestData("two_lobby_guest", ScratchData::Copy::kHardLinks);
  shelltest::PrepareNormalStart(guestData, kGuestKeys);
  const ScratchData::Started guest = bHosting ? StartInAWindow(guestData, guestServer) : ScratchData::Started{};
  const fs::path guestLog = guestData.Root() / "output.txt";
  const bool bJoined = bHosting && zarnstest::WaitForLogText(guestLog, "Flow scene 'Online Lobby' entered", 400.0 * dFactor);
  const bool bHostStarted = bJoined && zarnstest::WaitForLogText(hostLog, "Flow scene 'Loading Random Landscape' entered", 400.0 * dFactor);
  const bool bGuestStarted = bJoined && zarnstest::WaitForLogText(guestLog, "Flow scene 'Loading Random Landscape' entered", 60.0 * dFactor);
  if (guest.pid > 0) ::kill(guest.pid, SIGTERM);
  ::kill(host.pid, SIGTERM);
  const RunResult guestRun = guest.pid > 0 ? guestData.Wait(guest, 120.0 * dFactor) : RunResult{};
  const RunResult hostRun = hostData.Wait(host, 120.0 * dFactor);
  ASSERT_TRUE(bHosting) << hostRun.strOutput;
  ASSERT_TRUE(bJoined) << guestRun.strOutput << "\n======== host\n" << hostRun.strOutput;
  EXPECT_TRUE(bHostStarted) << hostRun.strOutput;
  EXPECT_TRUE(bGuestStarted) << guestRun.strOutput;
  // The guest came in by the quick match and found the host in the lobby.
  ExpectSteps(guestRun.strOutput, {"Flow scene 'Quick Match Search' entered", "NetSetup: in the lobby with 2 players",
                                   "Flow question 14 (Quick Match Joined) answered 1", "Flow scene 'Online Lobby' entered",
                                   "UICB_Scene_OnlineLobby: entered with 2 players in the session"});
  // Each pressed ready once, and each device's start waited for the other's
  // mark: a device starts only once both stand confirmed.
  for (const RunResult* pRun : {&hostRun, &guestRun}) {
    const std::string& strLog = pRun->strOutput;
    const size_t uPress = strLog.find("asks to be ready");
    const size_t uStart = strLog.find("UICB_OnlineLobby: every player is ready: the match starts");
    ASSERT_NE(uPress, std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("asks to be", uPress + 1), std::string::npos) << strLog;
    ASSERT_NE(uStart, std::string::npos) << strLog;
    EXPECT_LT(uPress, uStart);
    EXPECT_LT(uStart, strLog.find("Flow scene 'Loading Random Landscape' entered")) << strLog;
    EXPECT_EQ(strLog.find("is unreadable here"), std::string::npos) << strLog;
  }
  EXPECT_TRUE(service.Stop());
}

}  // namespace
}  // namespace zarns_online_lobby_two_players

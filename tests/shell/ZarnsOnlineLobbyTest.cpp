// The main menu's online match, as a person opens it, against a loopback
// store service of the test's own: the normal start reaches the menu, Right
// and Enter take "Online Match", whose connection check finds the platform
// online, the player allowed to play online and the saved names verified;
// the creation dialog then hosts a store lobby. A creature name the store's
// text filter rejects gets a name of the name generator. Without a store the check
// fails and the menu comes back. In a window the check is pictured over the
// menu. A key script of the front end's ticks gives the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/XvfbServer.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// Enter at the start screen; at the menu (after its threaded preload, at
// about tick 1650 here) Right reaches "Online Match" beside "Local Match"
// and Enter takes it. At fixed frames, for the runs pictured at fixed
// frames.
constexpr const char* kOnlineKeys = "# tick key state\n" ZARNS_START_SCREEN_KEYS
                                    "4000 205 down\n4003 205 up\n"
                                    "4100 28 down\n4110 28 up\n";
// The same keys, the menu's 100 frames after it is shown.
#define ZARNS_ONLINE_MATCH_KEYS                \
  "# tick key state\n" ZARNS_START_SCREEN_KEYS \
  "ui 70 wait Front End\n"                     \
  "ui 100 205 down\nui 103 205 up\nui 200 28 down\nui 210 28 up\n"
constexpr const char* kOnlineMatchKeys = ZARNS_ONLINE_MATCH_KEYS;
// Then the lines added count from the frame the online lobby is shown (the
// store's answers come first, after a time of their own).
constexpr const char* kToTheOnlineLobbyKeys = ZARNS_ONLINE_MATCH_KEYS "ui 210 wait Online Lobby\n";

// "at tick N of the front end" of the line iAfter frames after the online
// lobby was shown.
std::string AtLobbyFrame(const std::string& strOutput, int iAfter) {
  return "at tick " + std::to_string(shelltest::WaitMetAt(strOutput, "Online Lobby") + iAfter) +
         " of the front end";
}

// The steps of the road in the order they come.
void ExpectSteps(const std::string& strOutput, std::initializer_list<const char*> steps) {
  size_t uAt = 0;
  for (const char* pszStep : steps) {
    const size_t uStep = strOutput.find(pszStep, uAt);
    ASSERT_NE(uStep, std::string::npos) << pszStep << "\n" << strOutput;
    uAt = uStep;
  }
}

// The online match taken from the menu against the service, headless,
// until the log shows the text. Neither run here has a quit time of its own
// (shelltest::WriteStoppedFrontEndKeysStart): the wait stops it.
RunResult RunOnlineMatch(ScratchData& data, const test_support::StoreServiceProcess& service,
                         const std::string& strUntil) {
  shelltest::PrepareNormalStart(data, kOnlineMatchKeys);
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  return data.RunUntil({}, {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 3.0 * iSeconds,
                       [&strUntil](const std::string& strOutput) { return strOutput.find(strUntil) != std::string::npos; });
}

TEST(ZarnsOnlineLobbyTest, TheMainMenusOnlineMatchChecksTheConnectionAndHostsAStoreLobby) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("online_lobby_headless");
  const RunResult run = RunOnlineMatch(data, service, "entered; owner");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ExpectSteps(run.strOutput, {"store: logged on to the store service at", "UICB_Scene_Home: entered",
                              "Flow scene 'Network Connection' entered", "+++ UICB_SND_State_Available",
                              "Triggering OnLeave for scene: Network Connection",
                              "Flow scene 'Create Network Game' entered", "store lobby ", " entered; owner"});
  EXPECT_EQ(run.strOutput.find("Failed to find"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("Missing "), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("the name check answered"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("did not pass the name check"), std::string::npos) << run.strOutput;
  EXPECT_TRUE(service.Stop());
}

// Without a store service the check fails: its message stands a second and
// the flow goes back to the main menu.
TEST(ZarnsOnlineLobbyTest, WithoutAStoreTheConnectionCheckFailsBackToTheMainMenu) {
  ScratchData data("online_lobby_offline");
  shelltest::PrepareNormalStart(data, kOnlineMatchKeys);
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  shelltest::WriteStoppedFrontEndKeysStart(data);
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

// The online lobby's "Landscape" (Up from the ready mark, then Return)
// leads to the landscape settings, as the local lobby's does, on the flow's
// item of its own whose Back leads to the online lobby again: Escape on
// the settings' first list leaves by Back. The session stays: the lobby is
// entered again and nothing leaves the session.
TEST(ZarnsOnlineLobbyTest, TheLobbysLandscapeLeadsToTheLandscapeSettingsWhoseBackLeadsToTheLobbyAgain) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("online_lobby_landscape");
  using shelltest::KeyPress;
  constexpr int kEscape = 1, kReturn = 28, kUp = 200, kRight = 205;
  // The keys count from the frame the lobby is shown.
  const std::string strKeys =
      kToTheOnlineLobbyKeys + shelltest::AsUiLines(KeyPress(100, kUp) + KeyPress(200, kReturn) +
                                                   KeyPress(500, kEscape) + KeyPress(800, kRight));
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  const RunResult run = data.RunUntil(
      {}, {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 3.0 * iSeconds, [](const std::string& strOutput) {
        return shelltest::WaitMetAt(strOutput, "Online Lobby") >= 0 &&
               strOutput.find("Key script: key 205 up " + AtLobbyFrame(strOutput, 805)) != std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.strOutput;
  const std::string& strLog = run.strOutput;
  ASSERT_LT(strLog.find("Flow scene 'Online Lobby' entered"),
            strLog.find("Key script: key 200 down " + AtLobbyFrame(strLog, 100)))
      << strLog;
  ExpectSteps(strLog, {"Flow scene 'Online Lobby' entered",
                       ("Key script: key 28 up " + AtLobbyFrame(strLog, 205)).c_str(),
                       "Flow scene 'Online Landscape Generator' entered",
                       ("Key script: key 1 down " + AtLobbyFrame(strLog, 500)).c_str(),
                       "Flow scene 'Online Lobby' entered again"});
  EXPECT_EQ(strLog.find("NetSetup: the online session is left"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("Flow scene 'Landscape Generator' entered"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("AddressSanitizer"), std::string::npos) << strLog;
  EXPECT_TRUE(service.Stop());
}

// A host alone in its online lobby is in a session: the seed "4242" it
// types in the lobby's landscape settings (nine Downs from the first theme
// reach the seed's field, Return grows it; Right and Return leave by Back)
// is written into the session's options and stays the lobby's landscape:
// nothing grows another when the lobby is entered again. (A match needs a
// second player: the two-player run types its seed this way and bakes it.)
TEST(ZarnsOnlineLobbyTest, ASeedTypedByAHostAloneIsTheSessionsLandscapeAndStaysIt) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("online_lobby_seed");
  using shelltest::KeyPress;
  constexpr int kReturn = 28, kUp = 200, kRight = 205, kDown = 208;
  // The keys count from the frame the lobby is shown.
  std::string strLines = KeyPress(100, kUp) + KeyPress(200, kReturn);
  for (int i = 0; i < 9; ++i) strLines += KeyPress(500 + 30 * i, kDown);
  int iTick = 900;
  strLines += shelltest::TypeIntoField(iTick, {5, 3, 5, 3}, 24);
  strLines += KeyPress(iTick + 20, kReturn);
  iTick += 450;
  strLines += KeyPress(iTick, kRight) + KeyPress(iTick + 50, kReturn);
  const int iLast = iTick + 605;
  strLines += KeyPress(iTick + 600, kDown);
  const std::string strKeys = kToTheOnlineLobbyKeys + shelltest::AsUiLines(strLines);
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  const auto last = [iLast](const std::string& strOutput) {
    return "Key script: key 208 up " + AtLobbyFrame(strOutput, iLast);
  };
  const RunResult run = data.RunUntil({}, {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 3.0 * iSeconds,
                                      [&last](const std::string& strOutput) {
                                        return shelltest::WaitMetAt(strOutput, "Online Lobby") >= 0 &&
                                               strOutput.find(last(strOutput)) != std::string::npos;
                                      });
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  const std::string& strLog = run.strOutput;
  const std::string strLast = last(strLog);
  ExpectSteps(strLog, {"Flow scene 'Online Lobby' entered", "Flow scene 'Online Landscape Generator' entered",
                       "Landscape settings: the session's landscape is now theme ",
                       "RandomLandscapeGenerator: generated seed '' (", "Flow scene 'Online Lobby' entered again",
                       strLast.c_str()});
  const size_t uOptions = strLog.find("Landscape settings: the session's landscape is now theme ");
  ASSERT_NE(uOptions, std::string::npos);
  EXPECT_NE(strLog.substr(uOptions, strLog.find('\n', uOptions) - uOptions).find(", world seed 4242, "),
            std::string::npos)
      << strLog;
  // The typed seed is the last landscape grown.
  const size_t uGrown = strLog.rfind("RandomLandscapeGenerator: generated seed");
  ASSERT_NE(uGrown, std::string::npos);
  EXPECT_GT(uGrown, uOptions);
  EXPECT_NE(strLog.substr(uGrown, strLog.find('\n', uGrown) - uGrown).find(", world seed 4242, "), std::string::npos)
      << strLog;
  EXPECT_EQ(strLog.find("NetSetup: the online session is left"), std::string::npos) << strLog;
  EXPECT_EQ(strLog.find("AddressSanitizer"), std::string::npos) << strLog;
  EXPECT_TRUE(service.Stop());
}
}  // namespace

namespace {

// The creature names of the name generator, as the data's text gives them.
std::vector<std::string> GeneratorNames(const ScratchData& data) {
  const std::string strText = data.Read("Gui/GuiSource.txt");
  const std::string strKey = "Gui.RandomZarnNames = ";
  const size_t uAt = strText.find(strKey);
  std::vector<std::string> names;
  if (uAt == std::string::npos) return names;
  std::istringstream list(strText.substr(uAt + strKey.size(), strText.find('\n', uAt) - uAt - strKey.size()));
  for (std::string strName; std::getline(list, strName, ',');) names.push_back(strName);
  return names;
}

}  // namespace

// The store's text filter rejects "Zix", the second creature of the save's
// first team, and nothing else: the connection check gives that creature a
// name of the name generator as its verified name, every other name
// passes, and the flow goes on to the lobby.
TEST(ZarnsOnlineLobbyTest, ACreatureNameTheStoresFilterRejectsGetsAGeneratedNameAndTheFlowGoesOn) {
  test_support::StoreServiceProcess service(test_support::StoreServiceProcess::DefaultProgram(),
                                            {"--reject-text", "Zix"});
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("online_name_check");
  const RunResult run = RunOnlineMatch(data, service, "Flow scene 'Online Lobby' entered");
  ASSERT_FALSE(run.bHung) << run.strOutput;
  EXPECT_NE(service.GetLog().find("the text filter holds 1 texts"), std::string::npos) << service.GetLog();
  const std::string strRejected =
      "NetworkConnectionDialog: creature 1 of team \"The Invaders\", \"Zix\", did not pass the name check: it shows as \"";
  ExpectSteps(run.strOutput, {"SaveGameMan: 2 saved teams of peep 1 loaded", "Flow scene 'Network Connection' entered",
                              strRejected.c_str(), "Flow scene 'Create Network Game' entered",
                              "Flow scene 'Online Lobby' entered"});
  const size_t uAt = run.strOutput.find(strRejected);
  ASSERT_NE(uAt, std::string::npos);
  const size_t uName = uAt + strRejected.size();
  const std::string strShown = run.strOutput.substr(uName, run.strOutput.find('"', uName) - uName);
  const std::vector<std::string> names = GeneratorNames(data);
  ASSERT_EQ(names.size(), 16u);
  EXPECT_NE(std::find(names.begin(), names.end(), strShown), names.end()) << strShown;
  // Only that name failed.
  EXPECT_EQ(run.strOutput.find("did not pass the name check", uName), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("the name check answered"), std::string::npos) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("AddressSanitizer"), std::string::npos) << run.strOutput;
  EXPECT_TRUE(service.Stop());
}

// The store lost while the lobby is up: the platform raises its
// connection-lost dialog over the lobby, and the person answers it by
// keys. Its OK reaches the platform, whose request for the main menu leaves
// the online session (the names the platform checked for it are dropped)
// and raises the flow's notice, whose OK leads to the main menu. Before, the
// dialog's buttons were plain plates nothing could focus or press: the
// dialog stood for good and the front end took no keys; its texts drew no
// glyph; the notice went back to the lobby of the session left; and the
// dialog's one button stood beside two empty plates. The dialog is pictured
// as tests/shell/golden/SystemDialogStoreLost.png shows it: its one button
// only.
// The keys and the picture count from the frame the dialog is shown: the
// lobby, and so the dialog, comes after the store's answers, which take
// their own time while the undrawn frames run as fast as they go. Only the
// dialog's box is compared: around it the front end's backdrop (its chimney
// smoke, the menu's world) runs on the frames since the start, which that
// time moves.
constexpr goldentest::Region kStoreLostDialogBox = {0, 75, 800, 450};
TEST(ZarnsOnlineLobbyTest, TheStoreLostInTheLobbyRaisesItsDialogWhoseOKByKeysLeavesTheSession) {
  test_support::StoreServiceProcess service(test_support::StoreServiceProcess::DefaultProgram(),
                                            {"--reject-text", "Zix"});
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("online_store_lost");
  // 600 frames after the dialog is shown its picture; Return 100 frames
  // later takes the dialog's OK, Return 500 frames after that the notice's;
  // Right 500 frames on, on the main menu, ends the run.
  const std::string strKeys =
      std::string(kToTheOnlineLobbyKeys) + "ui 0 wait System Dialog 1\nui 600 shot StoreLost\n" +
      shelltest::AsUiLines(shelltest::KeyPress(700, 28) + shelltest::KeyPress(1200, 28) +
                           shelltest::KeyPress(1700, 205));
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  shelltest::WriteStoppedFrontEndKeysStart(data);
  const auto atDialogFrame = [](const std::string& strOutput, int iAfter) {
    return "at tick " + std::to_string(shelltest::WaitMetAt(strOutput, "System Dialog 1") + iAfter) +
           " of the front end";
  };
  bool bStopped = false;
  const int iSeconds = static_cast<int>(120.0 * shelltest::LoadFactor());
  const RunResult run = data.RunUntil(
      {"/DRAWNBEFORESHOTS:" + std::to_string(zarnstest::kDrawnBeforeFramePictures)},
      {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 3.0 * iSeconds, [&](const std::string& strOutput) {
        if (!bStopped && strOutput.find("Flow scene 'Online Lobby' entered") != std::string::npos)
          bStopped = service.Stop();
        return shelltest::WaitMetAt(strOutput, "System Dialog 1") >= 0 &&
               strOutput.find("Key script: key 205 up " + atDialogFrame(strOutput, 1705)) !=
                   std::string::npos;
      });
  ASSERT_FALSE(run.bHung) << run.HowFar() << run.strOutput;
  ASSERT_TRUE(bStopped) << run.strOutput;
  const std::string& strLog = run.strOutput;
  const std::string strFirstOK = "Key script: key 28 down " + atDialogFrame(strLog, 700);
  const std::string strFirstOKUp = "Key script: key 28 up " + atDialogFrame(strLog, 705);
  const std::string strSecondOKUp = "Key script: key 28 up " + atDialogFrame(strLog, 1205);
  // The dialog was up, and pictured, before the keys came.
  ASSERT_LT(strLog.find("Flow scene 'System Dialog 1' entered"), strLog.find(strFirstOK)) << strLog;
  ExpectSteps(
      strLog,
      {"Flow scene 'Online Lobby' entered", "SystemSteam: the store's servers are lost",
       "SystemSteam: dialog \"GamerOnlineConnectionLost\" raised", "Flow scene 'System Dialog 1' entered",
       "Key script: shot StoreLost.bmp", "as StoreLost.bmp", strFirstOKUp.c_str(),
       "Triggering OnLeave for scene: System Dialog 1",
       // Every team and creature name was checked; all are dropped.
       "NetSetup: the online session is left; ", " saved team names the platform checked for it are dropped",
       "Flow scene 'Main Menu Requested Notice' entered",
       // The notice's OK leads to the main menu, not back to the lobby of
       // the session left.
       strSecondOKUp.c_str(), "Flow scene 'Front End' entered"});
  EXPECT_EQ(strLog.find("Flow scene 'Online Lobby' entered", strLog.find(strSecondOKUp)), std::string::npos)
      << strLog;
  EXPECT_EQ(strLog.find("AddressSanitizer"), std::string::npos) << strLog;
  // Before the keys, the dialog over the dimmed lobby: its title, its body
  // and the OK of its one button in the focus gold, no plate beside it.
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / "StoreLost.bmp",
                                  "SystemDialogStoreLost.png", "store_lost", 3, 0.005, kStoreLostDialogBox);
}

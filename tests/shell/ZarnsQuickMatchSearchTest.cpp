// The main menu's quick match as a person takes it with the keyboard, on a
// loopback store service of the test's own: while the store's online
// services are up the menu shows "Quick Match" beside "Local Match"; Right
// and Enter take it, the flow asks the quick-match request (question 39)
// and opens the search dialog (pictured against its golden), whose search
// finds the match a second program hosts ("/ONLINEHOST:2") and joins it,
// both devices in its confab, and the flow, a session running, takes the
// player on to the online lobby. Without a host the search keeps looking
// until Enter on the dialog's Cancel stops it, and the dialog goes back to
// the main menu; cancelled while the store still holds its join, it is back
// at the main menu at once, and the next quick match joins. In the lobby so
// joined a chat line goes both ways and the host's kick takes the player
// back to the main menu.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OnlineHostRun.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"

namespace zarns_quick_match_search_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;
namespace fs = std::filesystem;

constexpr const char* kInTheLobby = "Flow scene 'Online Lobby' entered";

std::string QuickMatchSeconds(double dSeconds) { return std::to_string(static_cast<int>(dSeconds + 0.5)); }

// The normal start on the program's clock: Enter at the start screen; the
// menu is up well before tick 4000 (after the threaded preload); Down
// reaches "Options", Right "Quick Match" beside it, Enter takes it. The dialog is pictured 60 ticks
// after it opened, before the search's 120 ticks of showing can end it.
// With iMenuFrom (kMenuKeysFrom), a run whose picture is not looked at
// waits for the menu instead (shelltest::WaitForTheStartScreen).
constexpr int kMenuKeysFrom = 4000;
std::string SearchKeys(const std::string& strAfter, int iMenuFrom = 0) {
  return shelltest::WaitForTheStartScreen(
      "clock program\n"
      "900 28 down\n910 28 up\n"
      "4000 208 down\n4003 208 up\n"
      "4040 205 down\n4043 205 up\n"
      "4100 28 down\n4110 28 up\n"
      "4170 shot Search\n" +
          strAfter,
      iMenuFrom);
}

// The searching program: the normal start driven by the keys, on fixed
// steps, stopped at the latest after the seconds given; pfnWatch sees its
// output (and its process id) as it goes. Only the 60 frames up to the key
// script's shot are drawn.
RunResult WatchSearch(ScratchData& data, const std::string& strKeys, const std::string& strSocket,
                      double dSeconds, const std::function<void(pid_t, const std::string&)>& pfnWatch) {
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  return data.Wait(
      data.Start({"/RUNMODE:GAME_ONLY", "/FIXEDSTEP", "/QUITAFTER:" + QuickMatchSeconds(dSeconds * dFactor),
                  "/KEYSCRIPT:" + (data.Data() / "keys.txt").string(), "/DRAWNBEFORESHOTS:60"},
                 {"ZARNS_STORE_SOCKET=" + strSocket, "LP_NUM_THREADS=2"}),
      2.0 * dSeconds * dFactor + 60.0, pfnWatch);
}

// The searching program asked to stop once the log shows the text that
// ends its road.
RunResult Search(ScratchData& data, const std::string& strKeys, const std::string& strSocket, double dSeconds,
                 const std::string& strEnd) {
  bool bAsked = false;
  return WatchSearch(data, strKeys, strSocket, dSeconds, [&](pid_t pid, const std::string& strOutput) {
    if (bAsked || strOutput.find(strEnd) == std::string::npos) return;
    bAsked = true;
    ::kill(pid, SIGTERM);
  });
}

// A second program that hosts the match on the service ("/ONLINEHOST:2",
// then the options given); bCreated once its match runs on its lobby: the
// host opens it only once its own start-up is over, and a searcher starts
// after that.
ScratchData::Started StartHost(const ScratchData& data, const test_support::StoreServiceProcess& service,
                               std::vector<std::string> options, bool& bCreated) {
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  options.insert(options.begin(), "/ONLINEHOST:2");
  options.push_back("/QUITAFTER:" + QuickMatchSeconds(900 * dFactor));
  const ScratchData::Started host = data.Start(options, {"ZARNS_STORE_SOCKET=" + service.GetSocket()});
  bCreated = zarnstest::WaitForOnlineHostsLobby(data, service, dFactor);
  return host;
}

TEST(ZarnsQuickMatchSearchTest, TheMainMenusQuickMatchFindsAndJoinsTheMatchASecondProgramHosts) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  ScratchData hostData("quick_match_host", ScratchData::Copy::kHardLinks);
  bool bCreated = false;
  const ScratchData::Started host = StartHost(hostData, service, {}, bCreated);
  ScratchData findData("quick_match_find", ScratchData::Copy::kHardLinks);
  const RunResult finder = bCreated ? Search(findData, SearchKeys(""), service.GetSocket(), 400, kInTheLobby) : RunResult{};
  ::kill(host.pid, SIGTERM);
  const RunResult hoster = hostData.Wait(host, 120.0 * dFactor);
  ASSERT_TRUE(bCreated) << service.GetLog() << hoster.strOutput;
  ASSERT_FALSE(finder.bHung) << finder.HowFar() << "\n" << finder.strOutput;
  // Asked to stop once in the lobby, it shuts down cleanly.
  EXPECT_NE(finder.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << finder.strOutput;

  const std::string strMissing = shelltest::FirstOutOfOrder(
      finder.strOutput, {"Flow scene 'Front End' entered", "Flow question 39 (Quick Match Request) answered 1",
                         "Flow scene 'Quick Match Search' entered", "NetSetup: in the lobby with 2 players", "SearchForQuickMatchPlayersDialog: the search ended with 0",
                         "Flow question 14 (Quick Match Joined) answered 1", kInTheLobby});
  EXPECT_EQ(strMissing, "") << finder.strOutput;
  // The dialog was still up for the picture, whether the search had found
  // the match by then or not: success is shown 120 ticks after the search
  // began at the earliest.
  EXPECT_NE(finder.strOutput.find("Key script: shot Search.bmp at tick 4170"), std::string::npos);
  EXPECT_LT(finder.strOutput.find("Key script: shot Search.bmp"), finder.strOutput.find(kInTheLobby));
  EXPECT_EQ(finder.strOutput.find("Flow scene 'Front End' entered again"), std::string::npos) << finder.strOutput;
  // The host's confab took the searcher in: a line naming both devices.
  EXPECT_TRUE(zarnstest::OnlineHostsConfabNamedTwoDevices(hoster.strOutput)) << hoster.strOutput;

  const fs::path shot = findData.User() / "zarns" / "Screenshots" / "Search.bmp";
  goldentest::ExpectGoldenPicture(shot, "QuickMatchSearch.png", "quick match search", 8, 0.005);
}

TEST(ZarnsQuickMatchSearchTest, WithoutAHostTheSearchKeepsLookingUntilCancelTakesItBackToTheMainMenu) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData findData("quick_match_cancel", ScratchData::Copy::kHardLinks);
  // Enter on the dialog's only button, long after the search has begun.
  const RunResult finder = Search(findData, SearchKeys("4600 28 down\n4610 28 up\n", kMenuKeysFrom),
                                  service.GetSocket(), 400, "Flow scene 'Front End' entered again");
  ASSERT_FALSE(finder.bHung) << finder.HowFar() << "\n" << finder.strOutput;
  // Asked to stop once back on the menu, it shuts down cleanly.
  EXPECT_NE(finder.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << finder.strOutput;
  const std::string strMissing = shelltest::FirstOutOfOrder(
      finder.strOutput,
      {"Flow scene 'Quick Match Search' entered",
       "Key script: key 28 down " + shelltest::AtMenuTick(finder.strOutput, 4600, kMenuKeysFrom),
       "SearchForQuickMatchPlayersDialog: the search is cancelled",
       "NetSetup: the lobby flow is idle (error -1)",
       "SearchForQuickMatchPlayersDialog: the search ended with -1",
       "Flow question 14 (Quick Match Joined) answered 0", "Flow scene 'Front End' entered again"});
  EXPECT_EQ(strMissing, "") << finder.strOutput;
  EXPECT_EQ(finder.strOutput.find("in the lobby with"), std::string::npos) << finder.strOutput;
}

// The quick match cancelled while the store still holds its join (a service
// that answers no join until the test releases it): the search finds the
// match a second program hosts and asks to join it; Enter on Cancel long
// after (the flow waits for the join's confab then). The closed confab
// hears its open was aborted, so the dialog is back at the main menu at
// once, not after the 60 s the unanswered open would wait; only then does
// the store answer the join, and its late entry into the host's lobby is
// left at once and taken for nothing. The next quick match joins the same
// host's lobby, both devices in its confab, and takes the player to the
// online lobby.
constexpr int kHeldJoinCancelTick = 5600;  // 1500 ticks after the search began
// Far inside the closed confab's 60 s (3600 ticks of a watched run, and
// many more of an undrawn headless one): the answer came at once.
constexpr long kBackAtTheMenuWithinTicks = 1200;
TEST(ZarnsQuickMatchSearchTest,
     ASearchCancelledWhileTheStoreHoldsItsJoinIsBackAtTheMenuAtOnceAndTheNextOneJoins) {
  test_support::StoreServiceProcess service(test_support::StoreServiceProcess::DefaultProgram(),
                                            {"--hold-joins"});
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  ScratchData hostData("held_join_host", ScratchData::Copy::kHardLinks);
  bool bCreated = false;
  const ScratchData::Started host = StartHost(hostData, service, {}, bCreated);

  // Cancel, then (once the main menu is back) Enter on "Quick Match" again,
  // which keeps the menu's focus.
  const std::string strKeys = SearchKeys(std::to_string(kHeldJoinCancelTick) + " 28 down\n" +
                                             std::to_string(kHeldJoinCancelTick + 10) + " 28 up\n",
                                         kMenuKeysFrom) +
                              std::to_string(kHeldJoinCancelTick + 11 - kMenuKeysFrom + 100) +
                              " wait Front End\n300 28 down\n310 28 up\n";
  ScratchData findData("held_join_find", ScratchData::Copy::kHardLinks);
  // The test's own view, as the run goes: whether the store held the join
  // when the program said it cancelled, and the release once the program
  // was back at the menu.
  bool bHeldAtTheCancel = false, bCancelSeen = false, bReleased = false, bAsked = false;
  const auto watch = [&](pid_t pid, const std::string& strOutput) {
    if (!bCancelSeen && strOutput.find("the search is cancelled") != std::string::npos) {
      bCancelSeen = true;
      bHeldAtTheCancel = service.GetLog().find(": held") != std::string::npos;
    }
    if (!bReleased && strOutput.find("Flow scene 'Front End' entered again") != std::string::npos)
      bReleased = service.ReleaseJoins();
    if (!bAsked && strOutput.find(kInTheLobby) != std::string::npos) {
      bAsked = true;
      ::kill(pid, SIGTERM);
    }
  };
  const RunResult finder =
      bCreated ? WatchSearch(findData, strKeys, service.GetSocket(), 400, watch) : RunResult{};
  ::kill(host.pid, SIGTERM);
  const RunResult hoster = hostData.Wait(host, 120.0 * dFactor);
  ASSERT_TRUE(bCreated) << service.GetLog() << hoster.strOutput;
  ASSERT_FALSE(finder.bHung) << finder.HowFar() << "\n" << finder.strOutput << service.GetLog();
  EXPECT_NE(finder.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << finder.strOutput;
  ASSERT_TRUE(bHeldAtTheCancel) << "the cancel came before the search asked to join\n" << service.GetLog();

  // The cancel found the flow waiting for the join's confab (state 3).
  const std::string strMissing = shelltest::FirstOutOfOrder(
      finder.strOutput,
      {"Flow scene 'Quick Match Search' entered",
       "Key script: key 28 down " +
           shelltest::AtMenuTick(finder.strOutput, kHeldJoinCancelTick, kMenuKeysFrom),
       "SearchForQuickMatchPlayersDialog: the search is cancelled",
       "NetSetup: the lobby flow fails in state 3 with error -1",
       "NetSetup: the lobby flow is idle (error -1)",
       "SearchForQuickMatchPlayersDialog: the search ended with -1",
       "Flow question 14 (Quick Match Joined) answered 0", "Flow scene 'Front End' entered again",
       "Flow question 39 (Quick Match Request) answered 1", "Flow scene 'Quick Match Search' entered",
       "NetSetup: in the lobby with 2 players", "SearchForQuickMatchPlayersDialog: the search ended with 0",
       "Flow question 14 (Quick Match Joined) answered 1", kInTheLobby});
  EXPECT_EQ(strMissing, "") << finder.strOutput;
  const long lCancel =
      shelltest::WaitMetAt(finder.strOutput, "Front End") + kHeldJoinCancelTick - kMenuKeysFrom + 100;
  const long lBack = shelltest::WaitMetAt(finder.strOutput, "Front End",
                                          finder.strOutput.find("Flow scene 'Front End' entered again"));
  ASSERT_NE(lBack, -1) << finder.strOutput;
  EXPECT_LT(lBack - lCancel, kBackAtTheMenuWithinTicks)
      << "back at the menu " << (lBack - lCancel) << " ticks after the cancel";

  // The store answered the held join after the program was back: it let
  // the device into the host's lobby, which the device left at once, and
  // the program took that entry for nothing (the one entry it tells of is
  // the next search's).
  const std::string strLog = service.GetLog();
  const size_t uHeld = strLog.find(": held");
  const std::string strLobby = strLog.substr(strLog.rfind("lobby 0x", uHeld) + 6, 18);
  EXPECT_EQ(shelltest::FirstOutOfOrder(
                strLog, {": held", "the held joins are answered (1)", " joined;", " left;", " joined;"}),
            "")
      << strLog;
  EXPECT_EQ(shelltest::CountIn(finder.strOutput, "store lobby " + strLobby + " entered"), 1u)
      << finder.strOutput;
  EXPECT_GT(finder.strOutput.find("store lobby " + strLobby + " entered"),
            finder.strOutput.find("Flow question 39 (Quick Match Request) answered 1",
                                  finder.strOutput.find("Flow scene 'Front End' entered again")))
      << finder.strOutput;
  EXPECT_TRUE(zarnstest::OnlineHostsConfabNamedTwoDevices(hoster.strOutput)) << hoster.strOutput;
}

// In the online lobby the quick match joined: the player moves right to the
// chat's entry, types "hi" and Return sends it. The host (a second program
// that answers the chat and kicks the first player it hears, "/ONLINECHAT
// /ONLINEKICK") hears the line as its lobby chat shows it, the player's name in
// the colour of the player's lobby colour, and answers; the answer comes
// back into this lobby's chat box (the host has seated the player with the
// team the player's device sent); then the host kicks the player, who
// leaves the session (reason 10) and is back at the main menu. The chat's
// keys wait for the lobby's scene and then for the session's lobby to hold
// both players: they come with the store's answers, before or after the
// scene is shown (a wait for the scene alone would let a loaded machine's
// ticks outrun them); the keys count from the frame the script saw both.
constexpr const char* kBothInTheLobby = "Key script: the lobby holds 2 players at tick ";
std::string ChatKeys() {
  // After the search's own lines (the last at 4170, counted as the start
  // screen's wait counts them).
  std::string s = std::to_string(4200 - shelltest::kStartScreenWaitFrame) + " wait Online Lobby\n0 lobby 2\n";
  int iTick = 60;
  s += shelltest::KeyPress(iTick, 205);  // Right: the chat's entry
  iTick += 40;
  s += shelltest::TypeIntoField(iTick, {35, 23}, 0);  // "hi"
  iTick += 20;
  s += shelltest::KeyPress(iTick, 28);
  // The run's bound, should the kick never come.
  s += "3000 quit\n";
  return s;
}

TEST(ZarnsOnlineLobbyChatAndKickTest, AChatLineGoesBothWaysAndTheHostsKickTakesThePlayerBackToTheMainMenu) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  ScratchData hostData("lobby_chat_host", ScratchData::Copy::kHardLinks);
  bool bCreated = false;
  const ScratchData::Started host = StartHost(hostData, service, {"/ONLINECHAT", "/ONLINEKICK"}, bCreated);
  ScratchData findData("lobby_chat_guest", ScratchData::Copy::kHardLinks);
  const RunResult guest = bCreated ? Search(findData, SearchKeys("") + ChatKeys(), service.GetSocket(), 400,
                                            "Flow scene 'Front End' entered again")
                                   : RunResult{};
  ::kill(host.pid, SIGTERM);
  const RunResult hoster = hostData.Wait(host, 120.0 * dFactor);
  ASSERT_TRUE(bCreated) << service.GetLog() << hoster.strOutput;
  ASSERT_FALSE(guest.bHung) << guest.HowFar() << "\n" << guest.strOutput;
  // The keys came once the lobby was shown and held both players, 60 ticks
  // after the script saw them.
  const size_t uLobby = guest.strOutput.find(kInTheLobby);
  ASSERT_NE(uLobby, std::string::npos) << guest.strOutput;
  const size_t uBoth = guest.strOutput.find(kBothInTheLobby, uLobby);
  ASSERT_NE(uBoth, std::string::npos) << "the lobby never held both players\n" << guest.strOutput;
  const long lBoth = std::stol(guest.strOutput.substr(uBoth + std::strlen(kBothInTheLobby), 12));
  ASSERT_NE(guest.strOutput.find("Key script: key 205 down at tick " + std::to_string(lBoth + 60) + " ", uBoth),
            std::string::npos)
      << guest.strOutput;
  const std::string strMissing = shelltest::FirstOutOfOrder(
      guest.strOutput, {kInTheLobby, "NetChat: a typed line of ", "NetChat: the chat box shows a line of player ",
                        ": \"You: hi\"", "NetChat: the chat box shows a line of player ", " in #FFFFFF: \"Heard you\"",
                        "UICB_OnlineLobby: kicked by the host: leaving the session (reason 10)",
                        "Flow scene 'Front End' entered again"});
  EXPECT_EQ(strMissing, "") << guest.strOutput;
  // The player's own line stood in the chat box in the colour the lobby
  // gave the player, and went to the host so: the name in that colour,
  // then the line.
  const size_t uOwn = guest.strOutput.find(": \"You: hi\"");
  ASSERT_NE(uOwn, std::string::npos) << guest.strOutput;
  const size_t uHash = guest.strOutput.rfind(" in #", uOwn);
  ASSERT_NE(uHash, std::string::npos);
  const std::string strColour = guest.strOutput.substr(uHash + 5, 6);
  EXPECT_NE(strColour, "FFFFFF") << "the player's line should be in the player's lobby colour";
  const std::string strShown = " in #" + strColour + ": \"root: hi\"";
  const size_t uShown = hoster.strOutput.find("NetChat: the chat box shows a line of player ");
  ASSERT_NE(uShown, std::string::npos) << hoster.strOutput;
  EXPECT_NE(hoster.strOutput.find(strShown, uShown), std::string::npos) << strColour << "\n" << hoster.strOutput;
  EXPECT_NE(hoster.strOutput.find(" says \"root: hi\""), std::string::npos) << hoster.strOutput;
  // The host kicked the player it heard, and the lobby has the host alone.
  const size_t uKick = hoster.strOutput.find(" is kicked out of lobby ", hoster.strOutput.find(" says \""));
  ASSERT_NE(uKick, std::string::npos) << hoster.strOutput;
  const size_t uMembers = hoster.strOutput.find(" members: ", uKick);
  ASSERT_NE(uMembers, std::string::npos) << hoster.strOutput;
  const std::string strMembers =
      hoster.strOutput.substr(uMembers + 10, hoster.strOutput.find('\n', uMembers) - uMembers - 10);
  EXPECT_EQ(strMembers.find(' '), std::string::npos) << strMembers;
  // The kick came from the session's master: nothing was refused.
  EXPECT_EQ(guest.strOutput.find("is refused"), std::string::npos) << guest.strOutput;
  // The host seated the player's player with the team the player's device
  // sent: the code the player's options went out for, the team they hold.
  const std::string strSending = "NetSetup: sending player ";
  const size_t uSending = guest.strOutput.find(strSending);
  ASSERT_NE(uSending, std::string::npos) << guest.strOutput;
  const unsigned long long uCode = std::stoull(guest.strOutput.substr(uSending + strSending.size(), 20));
  const std::string strTeamAt = "--- SetLobbyOptionTeam: playerIndex:";
  const size_t uTeamLine = guest.strOutput.rfind(strTeamAt, uSending);
  ASSERT_NE(uTeamLine, std::string::npos) << guest.strOutput;
  const size_t uTeamName = guest.strOutput.find("TeamName:", uTeamLine) + 9;
  const std::string strTeam = guest.strOutput.substr(uTeamName, guest.strOutput.find('\n', uTeamName) - uTeamName);
  ASSERT_FALSE(strTeam.empty()) << guest.strOutput;
  char szCode[24];
  std::snprintf(szCode, sizeof szCode, "0x%016llX", uCode);
  // The first the host hears of the player is the lobby's member list.
  const size_t uArrived = hoster.strOutput.find(szCode);
  ASSERT_NE(uArrived, std::string::npos) << szCode << "\n" << hoster.strOutput;
  EXPECT_NE(hoster.strOutput.find(std::string("NetSetup: player ") + szCode + " is seated with the team \"" + strTeam + "\"",
                                  uArrived),
            std::string::npos)
      << szCode << " " << strTeam << "\n" << hoster.strOutput;
}
}  // namespace
}  // namespace zarns_quick_match_search_test

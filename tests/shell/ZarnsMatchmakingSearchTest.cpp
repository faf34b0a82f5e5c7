// The main menu's matchmaking searches as a person takes them with the
// keyboard, on a loopback store service of the test's own: while the
// store's online services are up the menu's left column shows "Ranked
// Match", "Ranked 1v1", "Free For All" and "Match Search" below the
// workshop. Ranked Match
// asks the ranked request (question 40) and opens the matchmaking search,
// whose ranked search runs until Enter on its Cancel stops it; the search
// ends cancelled and the flow goes back to the main menu. Ranked 1v1 and
// Free For All open the search for one opponent and the free-for-all
// search the same way. Two programs taking Ranked 1v1 together find each
// other and go on into one match on one landscape; four programs taking
// Free For All do as well. Match Search's options choose the player count
// and skill of the unranked search (or its quick match).
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/shell/GoldenPicture.h"
#include "tests/shell/NormalStart.h"
#include "tests/shell/OnlineHostRun.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ProgramsProgress.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/StartScreenKeys.h"
#include "tests/shell/WebServiceRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/FakeWebService.h"
#include "tests/support/StoreServiceProcess.h"
#include "tests/support/StoreTicketCheck.h"
#include "tests/support/XvfbServer.h"

namespace zarns_matchmaking_search_test {
namespace {

using shelltest::LineAfter;
using shelltest::LinesOf;
using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr int kLeft = 203;
constexpr int kDown = 208;
constexpr int kReturn = 28;

std::string Seconds(double dSeconds) { return std::to_string(static_cast<int>(dSeconds + 0.5)); }

// The normal start on the program's clock: Enter at the start screen; 100
// ticks after the menu is shown (its threaded preload takes longer on a
// loaded machine), from "Local Match" Left reaches "Missions", Down
// "Workshop", then each Down one entry further down the column; Enter takes
// the entry. The lines added count from the tick the menu was shown:
// Enter at 700 presses the dialog's only button, its Cancel, long after the
// search began.
std::string EntryKeys(int iDowns) {
  std::string s = "clock program\n" ZARNS_START_SCREEN_PROGRAM_CLOCK_KEYS "70 wait Front End\n";
  int iTick = 100;
  s += shelltest::KeyPress(iTick, kLeft);
  for (int i = 0; i < iDowns; ++i) s += shelltest::KeyPress(iTick += 40, kDown);
  s += shelltest::KeyPress(iTick += 40, kReturn);
  return s;
}
// "at tick N of the program" of the line written at iAfter (from the menu
// being shown) in the run whose log is given.
std::string AtMenuTick(const std::string& strOutput, int iAfter) {
  return "at tick " + std::to_string(shelltest::WaitMetAt(strOutput, "Front End") + iAfter) +
         " of the program";
}
std::string Keys(int iDowns) { return EntryKeys(iDowns) + shelltest::KeyPress(700, kReturn); }

// What a running program has written so far.
std::string OutputSoFar(const ScratchData& data) {
  std::ifstream in(data.Root() / "output.txt", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The steps of programs meeting through the store on their way into one
// match, besides the flow's scenes and the search dialog's own lines: the
// wait goes on while any program reaches one.
std::vector<std::string> MeetingSteps(const char* pszDialog) {
  return {pszDialog,
          "store lobby ",
          // The lobby's confab and its rivals, logged as they change.
          "OnlineDevRun: confab ",
          "NetSetup: in the lobby with",
          "RandomLandscapeGenerator: generated seed",
          "NetSetup: the match is entered",
          "LoadingRandomLandscape:",
          "BaseMatchLogic: round 1 starts",
          "TurnLogic: turn "};
}
// The wait for programs that take dSeconds on a quiet machine at most:
// stalled once no program has reached a new step for two minutes (both
// stretched by the load factor), ended at three times its stretched
// seconds even while steps still come.
shelltest::ProgramsWait MeetingWait(const char* pszDialog, double dSeconds, const char* pszWanted,
                                    std::initializer_list<const char*> failures) {
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  shelltest::ProgramsWait wait;
  wait.steps = MeetingSteps(pszDialog);
  wait.strWanted = pszWanted;
  wait.failures.assign(failures.begin(), failures.end());
  wait.dQuietSeconds = 120.0 * dFactor;
  wait.dCeilingSeconds = dSeconds * std::min(shelltest::kMostLoadFactor, 3.0 * dFactor);
  return wait;
}
// The programs' own end: after the wait's ceiling.
std::string QuitAfter(const shelltest::ProgramsWait& wait) {
  return "/QUITAFTER:" + Seconds(wait.dCeilingSeconds + 60.0);
}
// Waits for the started programs and stops them (SIGTERM, the program's
// own way out), each given two minutes (stretched) more to end.
std::vector<RunResult> WaitAndStop(const std::vector<ScratchData*>& datas,
                                   const std::vector<ScratchData::Started>& runs,
                                   const shelltest::ProgramsWait& wait, shelltest::ProgramsWaitEnd& end) {
  end = shelltest::WaitForPrograms(
      datas.size(), [&datas](size_t i) { return OutputSoFar(*datas[i]); }, wait);
  for (const ScratchData::Started& run : runs) ::kill(run.pid, SIGTERM);
  std::vector<RunResult> results;
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  for (size_t i = 0; i < datas.size(); ++i)
    results.push_back(datas[i]->Wait(runs[i], end.dSeconds + 120.0 * dFactor));
  return results;
}
// Why the wait ended and how far each program got, for a failure message.
std::string HowFar(const shelltest::ProgramsWait& wait, const shelltest::ProgramsWaitEnd& end,
                   const std::vector<RunResult>& results) {
  std::vector<std::string> logs;
  for (const RunResult& result : results) logs.push_back(result.strOutput);
  return end.Why(wait) + " (load factor " + std::to_string(shelltest::LoadFactor()) + ")\n" +
         shelltest::HowFarEach(logs, wait.steps);
}

RunResult RunSearch(ScratchData& data, const std::string& strKeys, const std::string& strSocket,
                    const std::string& strEnd) {
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  constexpr double kSeconds = 400;
  return data.RunUntil(
      {"/RUNMODE:GAME_ONLY", "/FIXEDSTEP", "/QUITAFTER:" + Seconds(kSeconds * dFactor),
       "/KEYSCRIPT:" + (data.Data() / "keys.txt").string()},
      {"ZARNS_STORE_SOCKET=" + strSocket, "LP_NUM_THREADS=2"}, 2.0 * kSeconds * dFactor + 60.0,
      [strEnd](const std::string& strOutput) { return strOutput.find(strEnd) != std::string::npos; });
}

TEST(ZarnsMatchmakingSearchTest, TheMainMenusRankedMatchSearchesUntilCancelTakesItBackToTheMainMenu) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("matchmaking_cancel", ScratchData::Copy::kHardLinks);
  const RunResult run = RunSearch(data, Keys(2), service.GetSocket(), "Flow scene 'Front End' entered again");
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  EXPECT_NE(run.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << run.strOutput;
  const std::string strMissing = shelltest::FirstOutOfOrder(
      run.strOutput,
      {"Flow scene 'Front End' entered", "Flow question 40 (Ranked Match Request) answered 1",
       "Flow scene 'Matchmaking Search' entered", "Key script: key 28 down " + AtMenuTick(run.strOutput, 700),
       "MatchmakingSearch: the search failed with -1", "Flow scene 'Front End' entered again"});
  EXPECT_EQ(strMissing, "") << run.strOutput;
  // The cancel either stopped the running search or, the search not yet
  // running, left the session with reason 11.
  const bool bCancelled =
      run.strOutput.find("MatchmakingSearch: the search is cancelled") != std::string::npos;
  const bool bLeft = run.strOutput.find("MatchmakingSearch: cancelled: the session is left (reason 11)") !=
                     std::string::npos;
  EXPECT_TRUE(bCancelled || bLeft) << run.strOutput;
  EXPECT_EQ(run.strOutput.find("in the lobby with"), std::string::npos) << run.strOutput;
}

TEST(ZarnsMatchmakingSearchTest, TheMainMenusRankedOneOnOneSearchesUntilCancelTakesItBackToTheMainMenu) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("matchmaking_1v1_cancel", ScratchData::Copy::kHardLinks);
  const RunResult run = RunSearch(data, Keys(3), service.GetSocket(), "Flow scene 'Front End' entered again");
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  const std::string strMissing = shelltest::FirstOutOfOrder(
      run.strOutput,
      {"Flow scene 'Front End' entered", "Flow scene 'Ranked 1v1 Search' entered",
       "Key script: key 28 down " + AtMenuTick(run.strOutput, 700),
       "Search1v1PlayersDialog: the search failed with -1", "Flow scene 'Front End' entered again"});
  EXPECT_EQ(strMissing, "") << run.strOutput;
}

TEST(ZarnsMatchmakingSearchTest, TheMainMenusFreeForAllSearchesUntilCancelTakesItBackToTheMainMenu) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("matchmaking_free_for_all_cancel", ScratchData::Copy::kHardLinks);
  const RunResult run = RunSearch(data, Keys(4), service.GetSocket(), "Flow scene 'Front End' entered again");
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  const std::string strMissing = shelltest::FirstOutOfOrder(
      run.strOutput,
      {"Flow scene 'Front End' entered", "Flow scene 'Free For All Search' entered",
       "Key script: key 28 down " + AtMenuTick(run.strOutput, 700),
       "SearchFree4AllPlayersDialog: the search is cancelled",
       "SearchFree4AllPlayersDialog: the search failed with -1", "Flow scene 'Front End' entered again"});
  EXPECT_EQ(strMissing, "") << run.strOutput;
}

// The main menu's Match Search opens the search's options; the keys pick
// a player count and a skill there (or nothing), and Search starts the
// matchmaking search for them (mode 2), Quick Search the quick match's
// (mode 3: two players, the beginner scheme). Each search hosts a public
// lobby of the chosen size on the store and runs until Cancel leaves it
// and the flow goes back to the main menu.
TEST(ZarnsMatchmakingSearchTest, TheMatchSearchsOptionsChooseTheUnrankedSearchThatRunsUntilCancel) {
  constexpr int kRight = 205;
  constexpr int kUp = 200;
  struct Case {
    const char* pszName;
    std::vector<int> keys;  // on the options page, from its first tick box
    const char* pszStarts;
    const char* pszQuestion;  // asked on the way, or null
  };
  const Case cases[] = {
      // Tick 2 players; right to Beginner, down to Intermediate, tick it;
      // down past Pro to Quick Search, left to Search.
      {"two_intermediate", {kReturn, kRight, kDown, kReturn, kDown, kDown, kLeft, kReturn},
       "MatchmakingSearch: the search of mode 2 starts: 2PlayerSearch, IntermediateSearched", nullptr},
      // Tick 4 players, then 6: 4 is cleared. Right to Pro, up to Beginner,
      // tick it, then Pro: Beginner is cleared.
      {"six_pro",
       {kDown, kReturn, kDown, kReturn, kRight, kUp, kUp, kReturn, kDown, kDown, kReturn, kDown, kLeft, kReturn},
       "MatchmakingSearch: the search of mode 2 starts: 6PlayerSearch, ProSearched", nullptr},
      // Down twice to 6 players and down to Search, right to Quick Search.
      {"quick", {kDown, kDown, kDown, kRight, kReturn},
       "MatchmakingSearch: the search of mode 3 starts: 2PlayerSearch, BeginnerSearched",
       "Flow question 39 (Quick Search Request) answered 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    test_support::StoreServiceProcess service;
    ASSERT_TRUE(service.IsReady()) << service.GetLog();
    ScratchData data(std::string("match_search_") + c.pszName, ScratchData::Copy::kHardLinks);
    std::string strKeys = EntryKeys(5);
    int iTick = 700;
    for (int iKey : c.keys) strKeys += shelltest::KeyPress(iTick += 40, iKey);
    // Cancel, long after the lobby's hosting has ended: while it runs a
    // cancel is not taken (the hosting shows no cancel button); the ticks of
    // a headless run outrun the store's answers.
    constexpr int kCancelTick = 8100;
    strKeys += shelltest::KeyPress(kCancelTick, kReturn);
    const RunResult run = RunSearch(data, strKeys, service.GetSocket(), "Flow scene 'Front End' entered again");
    ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
    std::vector<std::string> steps = {"Flow scene 'Front End' entered", "Flow scene 'Match Search Options' entered"};
    if (c.pszQuestion) steps.push_back(c.pszQuestion);
    steps.push_back("Flow scene 'Matchmaking Search' entered");
    steps.push_back(c.pszStarts);
    steps.push_back("NetSetup: hosting the public lobby");
    steps.push_back("Key script: key 28 down " + AtMenuTick(run.strOutput, kCancelTick));
    steps.push_back("MatchmakingSearch: cancelled: the session is left (reason 11)");
    steps.push_back("Flow scene 'Front End' entered again");
    EXPECT_EQ(shelltest::FirstOutOfOrder(run.strOutput, steps), "") << run.strOutput;
    // Nobody else searched: the lobby it hosted held this device alone.
    EXPECT_NE(run.strOutput.find("NetSetup: in the lobby with 1 players"), std::string::npos) << run.strOutput;
    EXPECT_EQ(run.strOutput.find("NetSetup: in the lobby with 2 players"), std::string::npos) << run.strOutput;
  }
}

// In a window, on the window's own ticks: Enter at the start screen, Match
// Search on the main menu from tick 4000; iTick is then the tick from which
// the options page takes keys.
std::string WindowEntryKeys(int& iTick) {
  std::string strKeys = "# tick key state\n" ZARNS_START_SCREEN_KEYS;
  iTick = 4000;
  strKeys += shelltest::KeyPress(iTick, kLeft);
  for (int i = 0; i < 5; ++i) strKeys += shelltest::KeyPress(iTick += 20, kDown);
  strKeys += shelltest::KeyPress(iTick += 20, kReturn);
  iTick += 200;
  return strKeys;
}
void PrepareWindowStart(ScratchData& data, const std::string& strKeys) {
  shelltest::PrepareNormalStart(data, strKeys.c_str());
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:900 /FRONTENDKEYS:" + (data.Data() / "keys.txt").string() + "\n");
}

// In a window: the match search's options with 4 players and the pro
// skill ticked and the focus on Search, as the golden picture
// tests/shell/golden/SearchOptions.png shows it.
TEST(ZarnsMatchmakingSearchTest, InAWindowTheMatchSearchsOptionsShowTheTickedChoicesAsTheGoldenPictureShowsThem) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("match_search_window", ScratchData::Copy::kHardLinks);
  int iTick = 0;
  std::string strKeys = WindowEntryKeys(iTick);
  for (int iKey : {kDown, kReturn, 205, kDown, kReturn, kDown, kLeft})
    strKeys += shelltest::KeyPress(iTick += 20, iKey);
  PrepareWindowStart(data, strKeys);
  bool bSent = false;
  const std::string strFrame = std::to_string(iTick + 60);
  const RunResult run = zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), strFrame,
                                                        "Frame00" + strFrame + ".png", bSent, false,
                                                        {"ZARNS_STORE_SOCKET=" + service.GetSocket()});
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  EXPECT_NE(run.strOutput.find("Flow scene 'Match Search Options' entered"), std::string::npos) << run.strOutput;
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / ("Frame00" + strFrame + ".png"),
                                  "SearchOptions.png", "in_a_window", 3, 0.005);
  EXPECT_TRUE(service.Stop());
}

// Browse Games on the match search's options searches the public lobbies
// while a second program hosts one ("/ONLINEHOST:2"): the search finds it
// and the found games list it (its players 1 of 2, its host), Enter on its
// row joins it, and the flow goes on to the online lobby once the join's
// session runs; the host's confab names both devices.
constexpr const char* kFoundGamesEntered = "Flow scene 'Found Games' entered";
// From the options' first tick box: down past the player counts to Search,
// down to Browse Games, Enter.
std::string BrowseKeys() {
  std::string strKeys = EntryKeys(5);
  int iTick = 4600;
  for (int iKey : {kDown, kDown, kDown, kDown, kReturn}) strKeys += shelltest::KeyPress(iTick += 40, iKey);
  return strKeys;
}
ScratchData::Started StartHost(ScratchData& data, const test_support::StoreServiceProcess& service, double dFactor) {
  return data.Start({"/ONLINEHOST:2", "/QUITAFTER:" + Seconds(900 * dFactor)},
                    {"ZARNS_STORE_SOCKET=" + service.GetSocket()});
}

TEST(ZarnsMatchmakingSearchTest, BrowseGamesFindsTheLobbyASecondProgramHostsAndItsRowJoinsIt) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  ScratchData hostData("found_games_host", ScratchData::Copy::kHardLinks);
  const ScratchData::Started host = StartHost(hostData, service, dFactor);
  const bool bHosting = zarnstest::WaitForOnlineHostsLobby(hostData, service, dFactor);
  // Enter on the found game's row once the page is shown: the store's
  // answers come in their own time, whatever the program's tick.
  const std::string strJoinKeys = "4900 wait Found Games\n" + shelltest::KeyPress(60, kReturn);
  ScratchData findData("found_games_join", ScratchData::Copy::kHardLinks);
  const RunResult finder =
      bHosting ? RunSearch(findData, BrowseKeys() + strJoinKeys, service.GetSocket(),
                           "Flow scene 'Online Lobby' entered")
               : RunResult{};
  ::kill(host.pid, SIGTERM);
  const RunResult hoster = hostData.Wait(host, 120.0 * dFactor);
  ASSERT_TRUE(bHosting) << service.GetLog() << hoster.strOutput;
  ASSERT_FALSE(finder.bHung) << finder.HowFar() << "\n" << finder.strOutput;
  const std::string& out = finder.strOutput;
  EXPECT_EQ(shelltest::FirstOutOfOrder(
                out, {"Flow scene 'Match Search Options' entered", "NetSetup: the lobby search found 1 lobbies",
                      "NetSetup: the search for public games found 1",
                      "Flow question 43 (Public Games Search) answered 1", kFoundGamesEntered,
                      "Key script: the scene \"Found Games\" is shown at tick ", "Key script: key 28 down at tick ",
                      "List 'LST_Games' commits element 0", "NetSetup: in the lobby with 2 players",
                      "Flow question 43 (Public Games Search) answered 2", "Flow scene 'Online Lobby' entered"}),
            "")
      << out;
  EXPECT_EQ(out.find("Flow scene 'Front End' entered again"), std::string::npos) << out;
  // The host's confab took the finder in: a line naming both devices.
  EXPECT_TRUE(zarnstest::OnlineHostsConfabNamedTwoDevices(hoster.strOutput)) << hoster.strOutput;
}

// In a window: the found games with the one game a second program hosts,
// its row focused, as the golden picture tests/shell/golden/FoundGames.png
// shows it.
TEST(ZarnsMatchmakingSearchTest, InAWindowTheFoundGamesListTheHostedGameAsTheGoldenPictureShowsIt) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server could be started (/usr/bin/Xvfb)";
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const double dFactor = std::max(1.0, shelltest::LoadFactor());
  ScratchData hostData("found_games_window_host", ScratchData::Copy::kHardLinks);
  const ScratchData::Started host = StartHost(hostData, service, dFactor);
  const bool bHosting = zarnstest::WaitForOnlineHostsLobby(hostData, service, dFactor);
  ScratchData data("found_games_window", ScratchData::Copy::kHardLinks);
  int iTick = 0;
  std::string strKeys = WindowEntryKeys(iTick);
  for (int iKey : {kDown, kDown, kDown, kDown, kReturn}) strKeys += shelltest::KeyPress(iTick += 20, iKey);
  PrepareWindowStart(data, strKeys);
  bool bSent = false;
  // Well after the search: it ends at its first poll, a second or two.
  const std::string strFrame = std::to_string(iTick + 600);
  const RunResult run = bHosting ? zarnstest::RunInAWindowToFrames(data, server.GetDisplay(), strFrame,
                                                                   "Frame00" + strFrame + ".png", bSent, false,
                                                                   {"ZARNS_STORE_SOCKET=" + service.GetSocket()})
                                 : RunResult{};
  ::kill(host.pid, SIGTERM);
  const RunResult hoster = hostData.Wait(host, 120.0 * dFactor);
  ASSERT_TRUE(bHosting) << service.GetLog() << hoster.strOutput;
  ASSERT_FALSE(run.bHung) << run.strOutput;
  ASSERT_TRUE(bSent) << run.strOutput;
  EXPECT_LT(run.strOutput.find(kFoundGamesEntered), run.strOutput.find("as Frame00" + strFrame + ".png"))
      << run.strOutput;
  goldentest::ExpectGoldenPicture(data.Root() / "user" / "zarns" / "Screenshots" / ("Frame00" + strFrame + ".png"),
                                  "FoundGames.png", "in_a_window", 3, 0.005);
  EXPECT_TRUE(service.Stop());
}

// With nobody hosting, Browse Games searches, finds nothing and stays on
// the match search's options (Back then returns to the main menu).
TEST(ZarnsMatchmakingSearchTest, BrowseGamesWithNobodyHostingFindsNothingAndStaysOnTheOptions) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("found_games_none", ScratchData::Copy::kHardLinks);
  const RunResult run = RunSearch(data, BrowseKeys(), service.GetSocket(), "Flow question 43 (Public Games Search) answered");
  ASSERT_FALSE(run.bHung) << run.HowFar() << "\n" << run.strOutput;
  EXPECT_EQ(shelltest::FirstOutOfOrder(run.strOutput,
                                       {"Flow scene 'Match Search Options' entered",
                                        "NetSetup: the lobby search found 0 lobbies in 5 polls",
                                        "NetSetup: the search for public games found 0",
                                        "Flow question 43 (Public Games Search) answered 0"}),
            "")
      << run.strOutput;
  EXPECT_EQ(run.strOutput.find(kFoundGamesEntered), std::string::npos) << run.strOutput;
}

// Two programs on one store service each take "Ranked 1v1" at once. Each
// ranked search looks for a while (a drawn 5 to 13 s) and then announces a
// ranked lobby of its own: the one that announces first is found by the
// other, still searching, which joins it with its user's team (the master
// seats it so). Both dialogs then see two rivals in their confab: the
// lobby's owner is the session's master, draws the
// landscape and publishes its seed in option 54; each readies up; the
// master sends "EnterGame"; each builds the landscape from the seed, the
// same land on both, and the flow goes on to the random landscape loading.
// There each enters the lobby's match: the lobby's slots seat the teams
// alike on both (team 0 the master's player), the master ships the match's
// set-up, the member loads on it, and both play the match in lock-step:
// each team has its turn, and every tick both reached sums alike.
// The ranked match the two programs found is tracked by the maker's web
// service both log in to: the master creates the match record of its game
// as a ranked one-on-one, and the member, given the game's identifier
// through the session, reports itself connected to that record. Stopped by
// a signal in the middle of the match, each reports the match finished.
void ExpectTheMatchTrackedUntilBothEndIt(FakeWebService& web, const RunResult& a, const RunResult& b) {
  const std::string base = std::string(FakeWebService::kGamePath) + FakeWebService::kBasePath;
  std::string strRequests;
  for (const FakeWebService::Request& request : web.GetRequests())
    strRequests += request.method + " " + request.path + " " + request.body + "\n";
  for (const RunResult* pRun : {&a, &b})
    EXPECT_NE(pRun->strOutput.find("NetServer: logged in to the web service"), std::string::npos)
        << pRun->strOutput;
  // One record, made by the master, as a ranked one-on-one.
  const auto creates = web.Find("POST", base + "matches");
  ASSERT_EQ(creates.size(), 1u) << strRequests;
  EXPECT_NE(creates[0].body.find("\"one_vs_one\""), std::string::npos) << creates[0].body;
  EXPECT_NE(creates[0].body.find("\"ranked\""), std::string::npos) << creates[0].body;
  // The member's report names the game the master created (its
  // identifier, which came to the member through the session) in its path.
  const std::string strGame = FakeWebService::Member(creates[0].body, "identifier");
  ASSERT_FALSE(strGame.empty()) << creates[0].body;
  const std::string strRecord = base + "matches/" + strGame;
  bool bOnTheRecord = false;
  for (const FakeWebService::Request& put : web.Find("PUT", strRecord))
    bOnTheRecord = bOnTheRecord || put.body.find("CONNECTED") != std::string::npos;
  EXPECT_TRUE(bOnTheRecord) << strRequests;
  // Both stopped by a signal at once in the middle of the match: each
  // leaves it on its way out and reports it finished to the record before
  // it ends.
  int iFinished = 0;
  for (const FakeWebService::Request& put : web.Find("PUT", strRecord))
    if (FakeWebService::Member(put.body, "type") == "FINISHED") {
      ++iFinished;
      EXPECT_EQ(FakeWebService::Member(put.body, "identifier"), strGame) << put.body;
    }
  EXPECT_EQ(iFinished, 2) << strRequests;
  for (const RunResult* pRun : {&a, &b})
    EXPECT_EQ(shelltest::FirstOutOfOrder(pRun->strOutput, {"SIGTERM received: asking the game to exit",
                                                           "NetSetup: the match is left",
                                                           "NetDcDetect: the match is reported finished"}),
              "")
        << pRun->strOutput;
}

// Two programs taking Ranked 1v1 together find each other and play one
// match on one landscape, tick for tick alike, which the web service
// tracks until both are stopped in it.
TEST(ZarnsMatchmakingSearchTest,
     TwoProgramsSearchingForOneOpponentFindEachOtherPlayOneMatchAndTheWebServiceTracksIt) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  // The maker's web service both log in to, where this machine lets the
  // test listen on its port.
  FakeWebService web(shelltest::WebServiceAddress(), 80);
  const bool bWeb = web.GetPort() != 0;
  if (bWeb) {
    web.SetHostInUrls(true);
    web.SetTicketCheck([&service](const std::string& identifier, const std::string& ticket) {
      return test_support::StoreTicketBelongs(service.GetSocket(),
                                              std::strtoull(identifier.c_str(), nullptr, 10), ticket);
    });
  }
  constexpr const char* kEntered = "Flow scene 'Loading Random Landscape' entered";
  // Both start the third turn (each team has had one), or one of them
  // gives up on the search or on the match.
  constexpr const char* kThirdTurn = "TurnLogic: turn 3,";
  const shelltest::ProgramsWait wait =
      MeetingWait("Search1v1PlayersDialog:", 300, kThirdTurn,
                  {"Search1v1PlayersDialog: the search failed", "the match cannot be loaded",
                   "Failed to recieve the matchspec!"});
  ScratchData dataA("matchmaking_1v1_a", ScratchData::Copy::kHardLinks);
  ScratchData dataB("matchmaking_1v1_b", ScratchData::Copy::kHardLinks);
  ScratchData* datas[] = {&dataA, &dataB};
  std::vector<ScratchData::Started> runs;
  for (ScratchData* pData : datas) {
    shelltest::PrepareNormalStart(*pData, EntryKeys(3).c_str());
    if (bWeb) pData->Write("HttpConfig.txt", shelltest::WebHttpConfig(web));
    runs.push_back(pData->Start({"/RUNMODE:GAME_ONLY", "/FIXEDSTEP", QuitAfter(wait),
                                 "/KEYSCRIPT:" + (pData->Data() / "keys.txt").string(),
                                 "/TICKSUMS:" + (pData->Data() / "ticksums.txt").string()},
                                {"ZARNS_STORE_SOCKET=" + service.GetSocket(), "LP_NUM_THREADS=2"}));
  }
  shelltest::ProgramsWaitEnd end;
  const std::vector<RunResult> results = WaitAndStop({&dataA, &dataB}, runs, wait, end);
  const RunResult& a = results[0];
  const RunResult& b = results[1];
  ASSERT_TRUE(end.bAll) << HowFar(wait, end, results) << "\n---- the store service\n"
                        << service.GetLog() << "\n---- A\n"
                        << a.strOutput << "\n---- B\n"
                        << b.strOutput;
  // Stopped in the match, each leaves it and shuts down cleanly (the
  // program ends as the signal says).
  for (const RunResult* pRun : {&a, &b}) {
    EXPECT_EQ(pRun->iExitCode, 128 + SIGTERM) << pRun->strOutput;
    EXPECT_NE(pRun->strOutput.find("NetSetup: the match is left"), std::string::npos) << pRun->strOutput;
    EXPECT_NE(pRun->strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << pRun->strOutput;
  }
  const RunResult* pMaster = a.strOutput.find("this device is the master") != std::string::npos ? &a : &b;
  const RunResult* pMember = pMaster == &a ? &b : &a;
  EXPECT_EQ(shelltest::FirstOutOfOrder(pMaster->strOutput,
                                       {"Flow scene 'Ranked 1v1 Search' entered",
                                        "Search1v1PlayersDialog: the opponent is found; this device is the master",
                                        "all  ready", "Search1v1PlayersDialog: \"EnterGame\" is sent",
                                        "Search1v1PlayersDialog: the landscape is built: the match is entered", kEntered}),
            "")
      << pMaster->strOutput;
  EXPECT_EQ(shelltest::FirstOutOfOrder(pMember->strOutput,
                                       {"Flow scene 'Ranked 1v1 Search' entered",
                                        "Search1v1PlayersDialog: the opponent is found; this device is the member",
                                        "Client   SendReady",
                                        "Search1v1PlayersDialog: the landscape is built: the match is entered", kEntered}),
            "")
      << pMember->strOutput;
  // The member joined with its user's team, and the master seated the
  // member's player with it.
  const size_t uSent = pMember->strOutput.find("--- SetLobbyOptionTeam: playerIndex:");
  ASSERT_NE(uSent, std::string::npos) << pMember->strOutput;
  const size_t uName = pMember->strOutput.find("TeamName:", uSent) + 9;
  const std::string strTeam = pMember->strOutput.substr(uName, pMember->strOutput.find('\n', uName) - uName);
  EXPECT_FALSE(strTeam.empty());
  EXPECT_NE(pMaster->strOutput.find(" is seated with the team \"" + strTeam + "\""), std::string::npos)
      << strTeam << "\n" << pMaster->strOutput;
  // The member rebuilt the landscape from the seed text the master put in
  // option 54.
  const std::string strStored = "Matchmaking: the master's landscape seed \"";
  const size_t uStored = pMaster->strOutput.find(strStored);
  ASSERT_NE(uStored, std::string::npos) << pMaster->strOutput;
  const size_t uSeedAt = uStored + strStored.size();
  const std::string strSeed = pMaster->strOutput.substr(uSeedAt, pMaster->strOutput.find('"', uSeedAt) - uSeedAt);
  EXPECT_FALSE(strSeed.empty());
  for (const RunResult* pRun : {pMaster, pMember})
    EXPECT_NE(pRun->strOutput.find("Matchmaking: the landscape is rebuilt from the seed \"" + strSeed + "\""),
              std::string::npos)
        << pRun->strOutput;
  // Both built the one landscape the master's seed describes: the last one
  // each grew before the loading is the same seed, theme, size and pieces.
  std::string strLandscapes[2];
  for (int i = 0; i < 2; ++i) {
    const std::string& strLog = (i == 0 ? a : b).strOutput;
    const std::string strGrown = "RandomLandscapeGenerator: generated seed '";
    const size_t uAt = strLog.rfind(strGrown, strLog.find(kEntered));
    ASSERT_NE(uAt, std::string::npos) << strLog;
    strLandscapes[i] = strLog.substr(uAt, strLog.find('\n', uAt) - uAt);
  }
  EXPECT_EQ(strLandscapes[0], strLandscapes[1]);
  // Each entered the one match: the master ships its set-up, the member
  // loads on it.
  constexpr const char* kMatchEntered = "NetSetup: the match is entered with 2 player(s); this device is ";
  EXPECT_EQ(
      shelltest::FirstOutOfOrder(pMaster->strOutput, {kEntered, std::string(kMatchEntered) + "the master",
                                                      "BaseMatchLogic: round 1 starts", "TurnLogic: turn 1,",
                                                      "TurnLogic: turn 2,", kThirdTurn}),
      "")
      << pMaster->strOutput;
  EXPECT_EQ(shelltest::FirstOutOfOrder(
                pMember->strOutput,
                {kEntered, std::string(kMatchEntered) + "a member",
                 "LoadingRandomLandscape: the match set-up was received from the session",
                 "BaseMatchLogic: round 1 starts", "TurnLogic: turn 1,", "TurnLogic: turn 2,", kThirdTurn}),
            "")
      << pMember->strOutput;
  // The match is played on the landscape both grew: neither grows another.
  for (const RunResult* pRun : {pMaster, pMember})
    EXPECT_EQ(pRun->strOutput.find("LoadingRandomLandscape: re-generating the landscape"), std::string::npos)
        << pRun->strOutput;
  // Both seat the same player on each team, the master's on team 0.
  for (const char* pszTeam : {"0", "1"}) {
    const std::string strSeat = std::string("NetSetup: team ") + pszTeam + " is played by ";
    const std::string strMasterSeat = LineAfter(pMaster->strOutput, strSeat);
    const std::string strMemberSeat = LineAfter(pMember->strOutput, strSeat);
    ASSERT_GE(strMasterSeat.size(), 18u) << pMaster->strOutput;
    EXPECT_EQ(strMasterSeat.substr(0, 18), strMemberSeat.substr(0, 18));
    const bool bMasters = pszTeam[0] == '0';
    EXPECT_NE(strMasterSeat.find(bMasters ? "this device's" : "another device's"), std::string::npos)
        << strMasterSeat;
    EXPECT_NE(strMemberSeat.find(bMasters ? "another device's" : "this device's"), std::string::npos)
        << strMemberSeat;
  }
  // The turns start on the same state, and every tick both reached sums
  // alike.
  for (const char* pszTurn : {"TurnLogic: turn 1,", "TurnLogic: turn 2,", kThirdTurn})
    EXPECT_EQ(LineAfter(pMaster->strOutput, pszTurn), LineAfter(pMember->strOutput, pszTurn)) << pszTurn;
  // Each team had one of the first two turns.
  const std::string strFirstTeam = LineAfter(pMaster->strOutput, "TurnLogic: turn 1, team ").substr(0, 1);
  const std::string strSecondTeam = LineAfter(pMaster->strOutput, "TurnLogic: turn 2, team ").substr(0, 1);
  EXPECT_NE(strFirstTeam, strSecondTeam);
  const std::vector<std::string> sumsA = LinesOf(dataA.Read("ticksums.txt"));
  const std::vector<std::string> sumsB = LinesOf(dataB.Read("ticksums.txt"));
  const size_t uBoth = std::min(sumsA.size(), sumsB.size());
  EXPECT_GT(uBoth, 0u);
  for (size_t i = 0; i < uBoth; ++i)
    if (sumsA[i] != sumsB[i]) {
      ADD_FAILURE() << "the tick sums part at line " << i + 1 << ":\n" << sumsA[i] << "\n" << sumsB[i];
      break;
    }
  if (bWeb)
    ExpectTheMatchTrackedUntilBothEndIt(web, a, b);
  else
    std::cout << "port 80 of " << web.HostUrl("")
              << " cannot be listened on here: the match's tracking is not checked\n";
}

// Starts the programs, headless, on the store service with the same keys,
// runs them until each has written the wanted line or one has written a
// failure line or the wait ran out (see MeetingWait), then stops them and
// gathers their runs (and, for a failure message, how far each got, the
// service's log and every output). True when each got there.
struct ProgramRuns {
  std::vector<RunResult> results;
  std::string strAll;
  bool bAll = false;
};
ProgramRuns RunProgramsUntil(const test_support::StoreServiceProcess& service, const std::string& strName,
                             int iPrograms, const std::string& strKeys, const char* pszThreads,
                             const shelltest::ProgramsWait& wait) {
  std::vector<std::unique_ptr<ScratchData>> owned;
  std::vector<ScratchData*> datas;
  std::vector<ScratchData::Started> runs;
  for (int i = 0; i < iPrograms; ++i) {
    owned.push_back(
        std::make_unique<ScratchData>(strName + "_" + std::to_string(i), ScratchData::Copy::kHardLinks));
    datas.push_back(owned.back().get());
    shelltest::PrepareNormalStart(*datas.back(), strKeys.c_str());
    runs.push_back(datas.back()->Start(
        {"/RUNMODE:GAME_ONLY", "/FIXEDSTEP", QuitAfter(wait),
         "/KEYSCRIPT:" + (datas.back()->Data() / "keys.txt").string()},
        {"ZARNS_STORE_SOCKET=" + service.GetSocket(), std::string("LP_NUM_THREADS=") + pszThreads}));
  }
  shelltest::ProgramsWaitEnd end;
  ProgramRuns out;
  out.results = WaitAndStop(datas, runs, wait, end);
  out.bAll = end.bAll;
  out.strAll = HowFar(wait, end, out.results) + "\n---- the store service\n" + service.GetLog();
  for (int i = 0; i < iPrograms; ++i)
    out.strAll += "\n---- " + std::to_string(i) + "\n" + out.results[i].strOutput;
  return out;
}

// Four programs on one store service each take "Free For All" at once: the
// ranked four-player search of one of them hosts a lobby, the others,
// still searching, join it until it holds four. The master applies the pro
// scheme, draws the landscape and writes its options; the members ready,
// the master readies once every other player is ready, and each builds the
// one landscape and goes on into the match, all seated alike, and each
// starts the first and the second turn on the same state, the match's
// rules being the pro scheme's (no sudden death from the start).
TEST(ZarnsMatchmakingSearchTest, FourProgramsTakingTheFreeForAllMeetBuildOneLandscapeAndPlayOneMatch) {
  constexpr int kPrograms = 4;
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  constexpr const char* kEntered = "Flow scene 'Loading Random Landscape' entered";
  constexpr const char* kFirstTurn = "TurnLogic: turn 1,";
  constexpr const char* kShown = "Flow scene 'Main Game' entered";
  constexpr const char* kSecondTurn = "TurnLogic: turn 2,";
  const ProgramRuns runs = RunProgramsUntil(
      service, "free_for_all", kPrograms, EntryKeys(4), "1",
      MeetingWait("SearchFree4AllPlayersDialog:", 400, kSecondTurn,
                  {"SearchFree4AllPlayersDialog: the search failed", "the match cannot be loaded",
                   "Failed to recieve the matchspec!", "Flow scene 'Front End' entered again"}));
  const std::vector<RunResult>& results = runs.results;
  ASSERT_TRUE(runs.bAll) << runs.strAll;
  int iMasters = 0;
  for (const RunResult& run : results) {
    const bool bMaster = run.strOutput.find("every other player is ready: the master readies") != std::string::npos;
    iMasters += bMaster ? 1 : 0;
    const std::string strEntered =
        std::string("NetSetup: the match is entered with 4 player(s); this device is ") + (bMaster ? "the master" : "a member");
    std::vector<std::string> steps = {"Flow scene 'Free For All Search' entered", kEntered, strEntered};
    if (!bMaster) steps.push_back("LoadingRandomLandscape: the match set-up was received from the session");
    steps.push_back(kFirstTurn);
    steps.push_back(kShown);
    steps.push_back(kSecondTurn);
    EXPECT_EQ(shelltest::FirstOutOfOrder(run.strOutput, steps), "") << run.strOutput;
    EXPECT_GT(run.strOutput.find("TurnLogic: sudden death"), run.strOutput.find(kSecondTurn)) << run.strOutput;
  }
  EXPECT_EQ(iMasters, 1);
  // Each grew the landscape the master's options describe (a member that
  // grew it from the options' theme and seed values rather than from the
  // seed text shows no seed text), seated the same player on each team and
  // started the turn on the same state.
  const auto Grown = [&](const std::string& strLog) {
    const size_t uAt = strLog.rfind("RandomLandscapeGenerator: generated seed '", strLog.find(kEntered));
    const size_t uWorld = uAt == std::string::npos ? std::string::npos : strLog.find("' (theme ", uAt);
    return uWorld == std::string::npos ? std::string() : strLog.substr(uWorld, strLog.find('\n', uWorld) - uWorld);
  };
  EXPECT_FALSE(Grown(results[0].strOutput).empty()) << results[0].strOutput;
  for (int i = 1; i < kPrograms; ++i) {
    EXPECT_EQ(Grown(results[i].strOutput), Grown(results[0].strOutput)) << i;
    for (const char* pszTeam : {"0", "1", "2", "3"}) {
      const std::string strSeat = std::string("NetSetup: team ") + pszTeam + " is played by ";
      ASSERT_GE(LineAfter(results[0].strOutput, strSeat).size(), 18u) << results[0].strOutput;
      EXPECT_EQ(LineAfter(results[i].strOutput, strSeat).substr(0, 18),
                LineAfter(results[0].strOutput, strSeat).substr(0, 18))
          << i << " " << pszTeam;
    }
    for (const char* pszTurn : {kFirstTurn, kSecondTurn})
      EXPECT_EQ(LineAfter(results[i].strOutput, pszTurn), LineAfter(results[0].strOutput, pszTurn)) << i << " " << pszTurn;
  }
}

// Two programs on one store service take "Ranked Match" at once: the store
// lobby one announces and the other joins stands in for the matchmaking
// service, whose status reports its two members found and the matching
// complete. The lobby's owner leads: it draws the landscape, readies and
// sends "EnterGame"; the other readies; both build the one landscape and go
// on into the match, and both play its first turn into the second alike,
// each started by another team, on the ranked match's rules (no sudden
// death from the start).
TEST(ZarnsMatchmakingSearchTest, TwoProgramsTakingTheRankedMatchCompleteTheirMatchingAndPlayOneMatch) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  constexpr const char* kFirstTurn = "TurnLogic: turn 1,";
  constexpr const char* kSecondTurn = "TurnLogic: turn 2,";
  const ProgramRuns runs = RunProgramsUntil(
      service, "ranked_match", 2, EntryKeys(2), "2",
      MeetingWait("MatchmakingSearch:", 300, kSecondTurn,
                  {"MatchmakingSearch: the search failed", "the match cannot be loaded",
                   "Failed to recieve the matchspec!", "Flow scene 'Front End' entered again"}));
  const std::vector<RunResult>& results = runs.results;
  ASSERT_TRUE(runs.bAll) << runs.strAll;
  int iMasters = 0;
  for (const RunResult& run : results) {
    const bool bMaster = run.strOutput.find("this device is the master") != std::string::npos;
    iMasters += bMaster ? 1 : 0;
    std::vector<std::string> steps = {"Flow question 40 (Ranked Match Request) answered 1",
                                      "Flow scene 'Matchmaking Search' entered",
                                      std::string("MatchmakingSearch: the match is complete with 2 players; this device is the ") +
                                          (bMaster ? "master" : "member")};
    if (bMaster) steps.push_back("MatchmakingSearch: \"EnterGame\" is sent");
    for (const char* psz : {"MatchmakingSearch: the landscape is built: the match is entered",
                            "Flow scene 'Loading Random Landscape' entered", kFirstTurn, kSecondTurn})
      steps.push_back(psz);
    EXPECT_EQ(shelltest::FirstOutOfOrder(run.strOutput, steps), "") << run.strOutput;
    EXPECT_GT(run.strOutput.find("TurnLogic: sudden death"), run.strOutput.find(kSecondTurn)) << run.strOutput;
  }
  EXPECT_EQ(iMasters, 1) << runs.strAll;
  for (const char* pszTurn : {kFirstTurn, kSecondTurn}) {
    ASSERT_FALSE(LineAfter(results[0].strOutput, pszTurn).empty()) << results[0].strOutput;
    EXPECT_EQ(LineAfter(results[1].strOutput, pszTurn), LineAfter(results[0].strOutput, pszTurn)) << pszTurn;
  }
  const std::string strFirstTeam = LineAfter(results[0].strOutput, "TurnLogic: turn 1, team ").substr(0, 1);
  const std::string strSecondTeam = LineAfter(results[0].strOutput, "TurnLogic: turn 2, team ").substr(0, 1);
  EXPECT_NE(strFirstTeam, strSecondTeam) << results[0].strOutput;
}

}  // namespace

}  // namespace zarns_matchmaking_search_test

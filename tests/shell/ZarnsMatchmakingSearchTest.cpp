// The main menu's matchmaking searches as a person takes them with the
// keyboard, on a loopback store service of the test's own: while the
// store's online services are up the menu's left column shows "Ranked
// Match", "Ranked 1v1" and "Free For All" below the workshop. Ranked Match
// asks the ranked request (question 40) and opens the matchmaking search,
// whose ranked search runs until Enter on its Cancel stops it; the search
// ends cancelled and the flow goes back to the main menu. Ranked 1v1 and
// Free For All open the search for one opponent and the free-for-all
// search the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/shell/NormalStart.h"
#include "tests/shell/OptionsWalk.h"
#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"

namespace zarns_matchmaking_search_test {
namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

constexpr int kLeft = 203;
constexpr int kDown = 208;
constexpr int kReturn = 28;

std::string Seconds(double dSeconds) { return std::to_string(static_cast<int>(dSeconds + 0.5)); }

// The normal start on the program's clock: Enter at the start screen; the
// menu is up well before tick 4000. From "Local Match" Left reaches
// "Missions", Down "Workshop", then each Down one entry further down the
// column; Enter takes the entry. Enter again at tick 4600 presses the
// dialog's only button, its Cancel, long after the search began.
std::string Keys(int iDowns) {
  std::string s = "clock program\n900 28 down\n910 28 up\n";
  int iTick = 4000;
  s += shelltest::KeyPress(iTick, kLeft);
  for (int i = 0; i < iDowns; ++i) s += shelltest::KeyPress(iTick += 40, kDown);
  s += shelltest::KeyPress(iTick += 40, kReturn);
  s += shelltest::KeyPress(4600, kReturn);
  return s;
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
       "Flow scene 'Matchmaking Search' entered", "Key script: key 28 down at tick 4600",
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
       "Key script: key 28 down at tick 4600", "Search1v1PlayersDialog: the search failed with -1",
       "Flow scene 'Front End' entered again"});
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
       "Key script: key 28 down at tick 4600", "SearchFree4AllPlayersDialog: the search is cancelled",
       "SearchFree4AllPlayersDialog: the search failed with -1", "Flow scene 'Front End' entered again"});
  EXPECT_EQ(strMissing, "") << run.strOutput;
}

}  // namespace
}  // namespace zarns_matchmaking_search_test

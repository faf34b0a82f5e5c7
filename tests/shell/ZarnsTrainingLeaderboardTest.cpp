// A training mission played as `zarns` plays the developer's headless start,
// against a loopback store service of the test's own. The level is the
// target practice (its world's level script drops two targets), made the
// training mission "Training1" (match type 1), its script ending the
// mission, not failed, once both targets have landed: the level is
// completed well inside its medal times, which the start takes from the
// mission's record (before, they were taken as 0 and the round clock
// failed the level at once). The round's report writes the time, in
// milliseconds, to the mission's leaderboard and then to its monthly twin
// (whose name in the store carries its month), and the service keeps the
// same score for the program's store user on both. A program started while
// the service is down logs on when the service comes, and its time is
// uploaded all the same.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "tests/shell/ShellLoadFactor.h"
#include "tests/shell/OlderSaveFile.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/TrainingMissionData.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

// The scores of one user on the boards of the service's file, by board.
std::map<std::string, std::string> ScoresOf(const std::string& strFile, const std::string& strUser) {
  std::ifstream in(strFile);
  std::map<std::string, std::string> scores;
  std::string strBoard;
  const std::regex boardLine("board -?\\d+ -?\\d+ (.+)"), entryLine("entry (0x[0-9A-F]+) (-?\\d+) .*");
  for (std::string strLine; std::getline(in, strLine);) {
    std::smatch m;
    if (std::regex_match(strLine, m, boardLine)) strBoard = m[1].str();
    if (std::regex_match(strLine, m, entryLine) && std::stoull(m[1].str(), nullptr, 16) == std::stoull(strUser, nullptr, 16))
      scores[strBoard] = m[2].str();
  }
  return scores;
}

// How often the runs that start without the service look for it again (the
// data's store settings, "store_retry_ms"; two seconds unless set).
constexpr int kRetryMs = 100;

// Has the data's store look again for a missing service every kRetryMs;
// false when the store settings are not as expected.
bool LookForTheServiceOften(const ScratchData& data) {
  std::string strStore = data.Read("PlatformStore.txt");
  const size_t uAppId = strStore.find("app_id = 480;");
  if (uAppId == std::string::npos || strStore.find("store_retry_ms") != std::string::npos) return false;
  strStore.insert(uAppId, "store_retry_ms = " + std::to_string(kRetryMs) + ";\n  ");
  data.Write("PlatformStore.txt", strStore);
  return true;
}

// The service comes while the program runs offline: once the program's
// platform storage runs, the program is held, the service started and the
// program let go more than the store's retry period later, so that its store
// finds the service at its next look, before the match.
void StartTheServiceOnceTheStorageRuns(test_support::StoreServiceProcess& service, pid_t pid,
                                       const std::string& strOutput, bool& bServiceUp) {
  if (bServiceUp || strOutput.find("Platform: storage running") == std::string::npos) return;
  bServiceUp = true;
  ::kill(pid, SIGSTOP);
  EXPECT_TRUE(service.Restart()) << service.GetLog();
  std::this_thread::sleep_for(std::chrono::milliseconds(3 * kRetryMs));
  ::kill(pid, SIGCONT);
}

// Plays the training mission against the service's socket until its time
// reached the twin (asked to stop then), or the match went on too long.
// With bServiceLate the service is down when the program starts and comes
// while it runs (above): the late logon carries the time.
RunResult PlayTheTrainingMission(test_support::StoreServiceProcess& service, const std::string& strName, bool bServiceLate) {
  ScratchData data(strName);
  if (!shelltest::PlayTheTargetPracticeAsATrainingMission(data)) {
    ADD_FAILURE() << "the game options or the world are not as expected";
    return {};
  }
  data.Write("Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds(600.0) + "\n");
  if (bServiceLate) {
    EXPECT_TRUE(LookForTheServiceOften(data)) << data.Read("PlatformStore.txt");
    EXPECT_TRUE(service.Stop());
  }
  bool bServiceUp = !bServiceLate, bAsked = false;
  return data.Run({"/NORENDER", "/FIXEDSTEP"}, {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 900.0,
                  [&](pid_t pid, const std::string& strOutput) {
                    StartTheServiceOnceTheStorageRuns(service, pid, strOutput, bServiceUp);
                    const bool bDone =
                        service.GetLog().find("uploaded to leaderboard \"Training1Monthly") != std::string::npos ||
                        strOutput.find("TurnLogic: turn 3, ") != std::string::npos;
                    if (bDone && !bAsked) {
                      bAsked = true;
                      ::kill(pid, SIGTERM);
                    }
                  });
}

// The mission was completed and its time, in milliseconds, reached the
// board and then its twin; no board of another name. The service's boards
// hold the same score for the program's store user on both.
void ExpectTheTimeOnTheBoardAndItsTwin(test_support::StoreServiceProcess& service, const RunResult& run,
                                       const char* pszLogon) {
  ASSERT_FALSE(run.bHung) << run.HowFar();
  const std::string& strOutput = run.strOutput;
  size_t uAt = 0;
  for (const char* pszLine : {pszLogon, "Spawn Target: spawned under id GAME_TARGET 2", "End Mission: the round ends",
                              "BaseRoundLogic: round over"}) {
    const size_t uFound = strOutput.find(pszLine, uAt);
    ASSERT_NE(uFound, std::string::npos) << "not logged in its place: " << pszLine << "\n" << strOutput;
    uAt = uFound + 1;
  }
  EXPECT_EQ(strOutput.find("the mission failed"), std::string::npos) << strOutput;
  EXPECT_NE(strOutput.find("BaseRoundLogic: mission Training1 completed"), std::string::npos) << strOutput;
  ASSERT_TRUE(service.WaitForLog("uploaded to leaderboard \"Training1Monthly")) << service.GetLog() << strOutput;
  const std::string strLog = service.GetLog();
  const size_t uBoard = strLog.find("uploaded to leaderboard \"Training1\"");
  ASSERT_NE(uBoard, std::string::npos) << strLog;
  EXPECT_LT(uBoard, strLog.find("uploaded to leaderboard \"Training1Monthly")) << strLog;
  EXPECT_EQ(strLog.find("uploaded to leaderboard \"Mission"), std::string::npos) << strLog;
  // Read back from the service's boards: this user's entry on each.
  std::smatch user;
  ASSERT_TRUE(std::regex_search(strOutput, user, std::regex("logged on to the store service at \\S+ as (0x[0-9A-Fa-f]+)")))
      << strOutput;
  const std::map<std::string, std::string> scores = ScoresOf(service.GetFolder() + "/leaderboards.txt", user[1].str());
  ASSERT_EQ(scores.size(), 2u) << service.GetLog();
  const auto board = scores.find("Training1");
  ASSERT_NE(board, scores.end());
  const auto twin = scores.rbegin();
  EXPECT_TRUE(std::regex_match(twin->first, std::regex("Training1Monthly_Monthly_\\d+_\\d+"))) << twin->first;
  EXPECT_EQ(board->second, twin->second);
  const long lMilliseconds = std::stol(board->second);
  EXPECT_GT(lMilliseconds, 0);
  EXPECT_LT(lMilliseconds, 60000) << "inside the gold time";
}

TEST(ZarnsTrainingLeaderboardTest, AHeadlessTrainingMissionsTimeReachesItsLeaderboardAndItsMonthlyTwin) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const RunResult run = PlayTheTrainingMission(service, "training_leaderboard", false);
  ExpectTheTimeOnTheBoardAndItsTwin(service, run, "store: logged on to the store service at ");
  EXPECT_TRUE(service.Stop());
}

// Started with the service down, the program plays offline; the service is
// started during the run, the store logs on late as the offline user
// (before, a start without a service never looked for one again) and the
// mission's time reaches both boards.
TEST(ZarnsTrainingLeaderboardTest, AProgramStartedWithoutTheServiceLogsOnWhenItComesAndUploadsTheTime) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  const RunResult run = PlayTheTrainingMission(service, "training_leaderboard_late", true);
  ExpectTheTimeOnTheBoardAndItsTwin(service, run, "store: the store service answered after an offline start");
  EXPECT_EQ(run.strOutput.find("store: logged on to the store service"),
            run.strOutput.find("store: logged on to the store service", run.strOutput.find("Platform: storage running")))
      << "the store was offline at the start";
  // Asked to stop once the time was in, it shuts down cleanly (a run
  // stopped by a signal answers 128 + the signal). The results after the
  // mission pass in a moment on fixed steps, so the program may have ended
  // the match and left by itself before the signal reached it: then it
  // answers 0, having ended the match.
  if (run.strOutput.find("SIGTERM received: asking the game to exit") != std::string::npos) {
    EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  } else {
    EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
    EXPECT_NE(run.strOutput.find("BaseMatchLogic: match over after 1 round(s)"), std::string::npos) << run.strOutput;
  }
  EXPECT_NE(run.strOutput.find("QtShell_Main: Clean shutdown"), std::string::npos) << run.strOutput;
  // The offline user's id, taken by the new local account.
  EXPECT_NE(run.strOutput.find("as 0x0110000100000001 (the local account's user)"), std::string::npos) << run.strOutput;
  EXPECT_TRUE(service.Stop());
}

// The score cache of the save ("special.dat", one 100-byte record a board
// in the order of "LeaderboardIds"): a time of 4321 ms waiting for
// "Training1" (the third board: id 3, lower is better), the other records
// free.
std::string SpecialWithAWaitingTrainingTime() {
  std::string bytes(8 * 100, '\0');
  char* pRecord = bytes.data() + 2 * 100;
  pRecord[0] = 1;  // pending
  std::memcpy(pRecord + 3, "Training1", 9);
  std::memcpy(pRecord + 35, "MilliSeconds", 12);
  std::memcpy(pRecord + 51, "None", 4);
  const auto Put = [pRecord](size_t uAt, uint32_t uValue) {
    for (int i = 0; i < 4; ++i) pRecord[uAt + i] = static_cast<char>((uValue >> (8 * i)) & 0xFF);
  };
  Put(68, 3);
  Put(72, 4321);
  Put(96, 0xFFFFFFFFu);  // sort -1
  return bytes;
}

// A signed-in player's save holds a time the last run could not upload.
// This run starts while the service is down, loads the save (the cache with
// it) offline or, if the store is on by then, from the service's cloud (the
// same files are in both); once the store logs on late the cached time goes
// up to its board for the offline user.
TEST(ZarnsTrainingLeaderboardTest, ATimeCachedInTheSaveIsUploadedOnceAProgramStartedOfflineLogsOnLate) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("training_leaderboard_cached");
  ASSERT_TRUE(zarnstest::TurnAutoExecOff(data));
  ASSERT_TRUE(LookForTheServiceOften(data)) << data.Read("PlatformStore.txt");
  const std::string strSave = "MainFile = { VersionName = \"dystopia\"; MainData = { DefaultSibling = 0; } SlotList = { } }";
  std::string strImage;
  const std::filesystem::path local = shelltest::WriteSaveText(data, strSave, strImage);
  const std::filesystem::path cloud =
      shelltest::WriteSaveTextIn(std::filesystem::path(service.GetFolder()) / "cloud_home", strSave, strImage);
  const std::filesystem::path serviceCloud = std::filesystem::path(service.GetFolder()) / "users/76561197960265729/remote";
  std::filesystem::create_directories(serviceCloud.parent_path());
  std::filesystem::rename(cloud, serviceCloud);
  for (const std::filesystem::path& folder : {local, serviceCloud})
    std::ofstream(folder / "special.dat", std::ios::binary) << SpecialWithAWaitingTrainingTime();
  ASSERT_TRUE(service.Stop());

  bool bServiceUp = false, bAsked = false;
  const RunResult run = data.Run({}, {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 600.0,
                                 [&](pid_t pid, const std::string& strOutput) {
                                   StartTheServiceOnceTheStorageRuns(service, pid, strOutput, bServiceUp);
                                   if (!bAsked && service.GetLog().find("uploaded to leaderboard \"Training1\"") !=
                                                      std::string::npos) {
                                     bAsked = true;
                                     ::kill(pid, SIGTERM);
                                   }
                                 });
  ASSERT_FALSE(run.bHung) << run.HowFar() << service.GetLog();
  EXPECT_NE(run.strOutput.find("store: the store service answered after an offline start"), std::string::npos)
      << run.strOutput;
  EXPECT_NE(run.strOutput.find("SaveGameMan: gamer 76561197960265729 loaded, version dystopia"), std::string::npos)
      << run.strOutput;
  EXPECT_NE(service.GetLog().find("4321 uploaded to leaderboard \"Training1\""), std::string::npos) << service.GetLog();
  const std::map<std::string, std::string> scores =
      ScoresOf(service.GetFolder() + "/leaderboards.txt", "0x0110000100000001");
  ASSERT_EQ(scores.count("Training1"), 1u) << service.GetLog();
  EXPECT_EQ(scores.at("Training1"), "4321");
  EXPECT_EQ(run.iExitCode, 128 + SIGTERM) << run.strOutput;
  EXPECT_TRUE(service.Stop());
}

}  // namespace

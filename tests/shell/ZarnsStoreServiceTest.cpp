// The program against a loopback store service of the test's own: it logs
// on as a store user at start-up, registers its peer packets' port, and is
// gone from the service when it ends.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "sys/store/SysStoreClient.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using zarnstest::RunResult;
using zarnstest::ScratchData;

TEST(ZarnsStoreServiceTest, TheProgramLogsOnToTheServiceItFindsAndLeavesItAtTheEnd) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  ScratchData data("storeservice");
  data.Write("Scripts/GameOptions.txt", "GameOptions = { AutoExec = false; }\n");
  // The store comes up with the platform's stack, which a busy machine
  // starts late: the run goes until the logon is logged, then is asked to
  // stop (its time limit only a ceiling).
  const std::string kLoggedOn = "store: logged on to the store service at " + service.GetSocket();
  const RunResult run = data.RunUntil(
      {"/RUNMODE:GAME_ONLY", "/QUITAFTER:" + shelltest::ScaledSeconds(300.0)},
      {"ZARNS_STORE_SOCKET=" + service.GetSocket()}, 400.0 * shelltest::LoadFactor(),
      [&kLoggedOn](const std::string& strOutput) { return strOutput.find(kLoggedOn) != std::string::npos; });
  EXPECT_FALSE(run.bHung) << run.HowFar();
  EXPECT_TRUE(run.iExitCode == 0 || run.iExitCode == 128 + SIGTERM) << run.strOutput;
  EXPECT_NE(run.strOutput.find(kLoggedOn), std::string::npos) << run.strOutput;
  // The service logs what it was told in its own time: a busy machine may
  // hold it for a while.
  const int iServiceWaitMs = static_cast<int>(30000 * shelltest::LoadFactor());
  EXPECT_TRUE(service.WaitForLog("logged on as", iServiceWaitMs)) << service.GetLog();
  // Its store takes peer packets; no peer socket is opened, so it asks for
  // no link.
  EXPECT_TRUE(service.WaitForLog("takes peer packets on 127.0.0.1:", iServiceWaitMs)) << service.GetLog();
  EXPECT_EQ(service.GetLog().find("linked "), std::string::npos) << service.GetLog();
  EXPECT_TRUE(service.WaitForLog("disconnected", iServiceWaitMs)) << service.GetLog();
  EXPECT_TRUE(service.Stop());
}

// The local account is the user's data folder: two starts from one folder
// log on as one store user (the service gives the folder's account its id
// for good), so the second finds the save the first left in the cloud;
// a start from another folder is another user, with no save of its own.
// The folder's first start is the offline user (the program's store id
// offline) although the service served other clients before it, so its
// saves and scores are the ones that user has offline.
TEST(ZarnsStoreServiceTest, TwoStartsFromOneDataFolderAreOneStoreUserAndTheSecondLoadsTheFirstsCloudSave) {
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  // Every wait ends on what the program or the service has done; the
  // ceilings, stretched by the machine's load, only stop a hung run.
  const double dLoad = shelltest::LoadFactor();
  const int iServiceWaitMs = static_cast<int>(30000 * dLoad);
  {
    sys::StoreClient before;
    ASSERT_TRUE(before.Connect(service.GetSocket(), 0, "Before", iServiceWaitMs));
  }
  ASSERT_TRUE(service.WaitForLog("disconnected", iServiceWaitMs)) << service.GetLog();
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  const std::vector<std::string> args = {"/RUNMODE:GAME_ONLY", "/QUITAFTER:" + shelltest::ScaledSeconds(300.0)};
  const double dRunLimit = 400.0 * dLoad;
  ScratchData data("storeservice_account", ScratchData::Copy::kHardLinks);
  data.Write("Scripts/GameOptions.txt", "GameOptions = { AutoExec = false; }\n");
  const std::string kAccount = " (the local account's user)";
  // A start runs until its save manager has settled the gamer's save: the
  // first until the save it makes is written (or has failed), the others
  // until the load has an outcome, then it is asked to stop.
  const auto Saved = [](const std::string& strOutput) {
    return strOutput.find(": MainData is saved") != std::string::npos ||
           strOutput.find(" was not saved: ") != std::string::npos;
  };
  // Asked to stop, a run ends through the program's own shutdown.
  const auto Stopped = [](const RunResult& run) {
    return !run.bHung && (run.iExitCode == 0 || run.iExitCode == 128 + SIGTERM);
  };
  const auto Loaded = [](const std::string& strOutput) {
    return strOutput.find(" loaded, version ") != std::string::npos ||
           strOutput.find(" has no save yet") != std::string::npos ||
           strOutput.find(": MainData cannot be used (") != std::string::npos;
  };

  const RunResult first = data.RunUntil(args, env, dRunLimit, Saved);
  ASSERT_TRUE(Stopped(first)) << first.HowFar() << "\n" << first.strOutput;
  ASSERT_TRUE(Saved(first.strOutput)) << first.strOutput;
  const std::string kLoggedOn = "store: logged on to the store service at " + service.GetSocket() + " as 0x";
  const size_t uAt = first.strOutput.find(kLoggedOn);
  ASSERT_NE(uAt, std::string::npos) << first.strOutput;
  const uint64_t uUser = std::strtoull(first.strOutput.substr(uAt + kLoggedOn.size(), 16).c_str(), nullptr, 16);
  EXPECT_EQ(uUser, 0x0110000100000001ull) << "the offline user's id";
  EXPECT_EQ(first.strOutput.compare(uAt + kLoggedOn.size() + 16, kAccount.size(), kAccount), 0) << first.strOutput;
  const std::string strGamer = "SaveGameMan: gamer " + std::to_string(uUser);
  EXPECT_NE(first.strOutput.find(strGamer + " has no save yet"), std::string::npos) << first.strOutput;
  EXPECT_NE(first.strOutput.find(strGamer + ": MainData is saved"), std::string::npos) << first.strOutput;
  // The save's files, the last of them the version that makes them
  // readable, were all acknowledged before the program said it was saved.
  for (const char* pszFile : {"MainData.dat", "special.dat", "version.dat"})
    EXPECT_NE(service.GetLog().find("wrote the cloud file \"" + std::string(pszFile) + "\""), std::string::npos)
        << pszFile << "\n"
        << service.GetLog();
  EXPECT_TRUE(service.WaitForLog("(a new local account's user for good)", iServiceWaitMs)) << service.GetLog();
  // The program's own connection ended too (the client before it ended one).
  const auto Ended = [&service] {
    const std::string strLog = service.GetLog();
    size_t uCount = 0;
    for (size_t u = strLog.find("disconnected"); u != std::string::npos; u = strLog.find("disconnected", u + 1)) ++uCount;
    return uCount >= 2;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(iServiceWaitMs);
  while (!Ended() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(Ended()) << service.GetLog();

  const RunResult second = data.RunUntil(args, env, dRunLimit, Loaded);
  ASSERT_TRUE(Stopped(second)) << second.HowFar() << "\n" << second.strOutput;
  char szUser[32];
  std::snprintf(szUser, sizeof szUser, "%016llX", static_cast<unsigned long long>(uUser));
  EXPECT_NE(second.strOutput.find(kLoggedOn + szUser + kAccount), std::string::npos) << second.strOutput;
  EXPECT_NE(second.strOutput.find(strGamer + " loaded, version "), std::string::npos) << second.strOutput;
  EXPECT_EQ(second.strOutput.find(strGamer + " has no save yet"), std::string::npos) << second.strOutput;

  ScratchData other("storeservice_other_account", ScratchData::Copy::kHardLinks);
  other.Write("Scripts/GameOptions.txt", "GameOptions = { AutoExec = false; }\n");
  const RunResult another = other.RunUntil(args, env, dRunLimit, Loaded);
  ASSERT_TRUE(Stopped(another)) << another.HowFar() << "\n" << another.strOutput;
  EXPECT_NE(another.strOutput.find(kLoggedOn), std::string::npos) << another.strOutput;
  EXPECT_EQ(another.strOutput.find(kLoggedOn + szUser), std::string::npos) << another.strOutput;
  EXPECT_EQ(another.strOutput.find(strGamer), std::string::npos) << another.strOutput;
  EXPECT_NE(another.strOutput.find(" has no save yet"), std::string::npos) << another.strOutput;
  EXPECT_TRUE(service.Stop());
}

}  // namespace

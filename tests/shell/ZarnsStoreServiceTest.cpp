// The program against a loopback store service of the test's own: it logs
// on as a store user at start-up, registers its peer packets' port, and is
// gone from the service when it ends.
#include <gtest/gtest.h>

#include <chrono>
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
  const RunResult run =
      data.Run({"/RUNMODE:GAME_ONLY", "/QUITAFTER:0.5"}, {"ZARNS_STORE_SOCKET=" + service.GetSocket()});
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput;
  EXPECT_NE(run.strOutput.find("store: logged on to the store service at " + service.GetSocket()), std::string::npos)
      << run.strOutput;
  EXPECT_TRUE(service.WaitForLog("logged on as")) << service.GetLog();
  // Its store takes peer packets; no peer socket is opened, so it asks for
  // no link.
  EXPECT_TRUE(service.WaitForLog("takes peer packets on 127.0.0.1:")) << service.GetLog();
  EXPECT_EQ(service.GetLog().find("linked "), std::string::npos) << service.GetLog();
  EXPECT_TRUE(service.WaitForLog("disconnected")) << service.GetLog();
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
  {
    sys::StoreClient before;
    ASSERT_TRUE(before.Connect(service.GetSocket(), 0, "Before", 2000));
  }
  ASSERT_TRUE(service.WaitForLog("disconnected")) << service.GetLog();
  const std::vector<std::string> env = {"ZARNS_STORE_SOCKET=" + service.GetSocket()};
  const std::vector<std::string> args = {"/RUNMODE:GAME_ONLY", "/QUITAFTER:" + shelltest::ScaledSeconds(3.0)};
  ScratchData data("storeservice_account", ScratchData::Copy::kHardLinks);
  data.Write("Scripts/GameOptions.txt", "GameOptions = { AutoExec = false; }\n");
  const std::string kAccount = " (the local account's user)";

  const RunResult first = data.Run(args, env);
  ASSERT_EQ(first.iExitCode, 0) << first.strOutput;
  const std::string kLoggedOn = "store: logged on to the store service at " + service.GetSocket() + " as 0x";
  const size_t uAt = first.strOutput.find(kLoggedOn);
  ASSERT_NE(uAt, std::string::npos) << first.strOutput;
  const uint64_t uUser = std::strtoull(first.strOutput.substr(uAt + kLoggedOn.size(), 16).c_str(), nullptr, 16);
  EXPECT_EQ(uUser, 0x0110000100000001ull) << "the offline user's id";
  EXPECT_EQ(first.strOutput.compare(uAt + kLoggedOn.size() + 16, kAccount.size(), kAccount), 0) << first.strOutput;
  const std::string strGamer = "SaveGameMan: gamer " + std::to_string(uUser);
  EXPECT_NE(first.strOutput.find(strGamer + " has no save yet"), std::string::npos) << first.strOutput;
  ASSERT_TRUE(service.WaitForLog("wrote the cloud file \"MainData.dat\"")) << service.GetLog();
  EXPECT_TRUE(service.WaitForLog("(a new local account's user for good)")) << service.GetLog();
  // The program's own connection ended too (the client before it ended one).
  const auto Ended = [&service] {
    const std::string strLog = service.GetLog();
    size_t uCount = 0;
    for (size_t u = strLog.find("disconnected"); u != std::string::npos; u = strLog.find("disconnected", u + 1)) ++uCount;
    return uCount >= 2;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Ended() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(Ended()) << service.GetLog();

  const RunResult second = data.Run(args, env);
  ASSERT_EQ(second.iExitCode, 0) << second.strOutput;
  char szUser[32];
  std::snprintf(szUser, sizeof szUser, "%016llX", static_cast<unsigned long long>(uUser));
  EXPECT_NE(second.strOutput.find(kLoggedOn + szUser + kAccount), std::string::npos) << second.strOutput;
  EXPECT_NE(second.strOutput.find(strGamer + " loaded, version "), std::string::npos) << second.strOutput;
  EXPECT_EQ(second.strOutput.find(strGamer + " has no save yet"), std::string::npos) << second.strOutput;

  ScratchData other("storeservice_other_account", ScratchData::Copy::kHardLinks);
  other.Write("Scripts/GameOptions.txt", "GameOptions = { AutoExec = false; }\n");
  const RunResult another = other.Run(args, env);
  ASSERT_EQ(another.iExitCode, 0) << another.strOutput;
  EXPECT_NE(another.strOutput.find(kLoggedOn), std::string::npos) << another.strOutput;
  EXPECT_EQ(another.strOutput.find(kLoggedOn + szUser), std::string::npos) << another.strOutput;
  EXPECT_EQ(another.strOutput.find(strGamer), std::string::npos) << another.strOutput;
  EXPECT_NE(another.strOutput.find(" has no save yet"), std::string::npos) << another.strOutput;
  EXPECT_TRUE(service.Stop());
}

}  // namespace

// The program against a loopback store service of the test's own: it logs
// on as a store user at start-up, registers its peer packets' port, and is
// gone from the service when it ends.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace

/*
 * Checks how a development run reads its host slot count and when it takes over from the automatic
 * match. The parser is tried on a table of texts. The start is tried with and without a live store
 * service, in two UI modes, by comparing its result with the phase and the options it leaves
 * behind. Those options are global, so each pass sets them before it starts a run.
 */
#include "game/netplay/OnlineDevRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/app/GameOptions.h"
#include "qeb/xbase/XString.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

TEST(OnlineDevRun, HostSlotsAreAWholeNumberFromTwoToSix) {
  struct Row {
    const char* pszValue;
    bool bOk;
    int32_t iSlots;
  } const kRows[] = {{"1", false, 0}, {"2", true, 2}, {"6", true, 6}, {"0", false, 0},  {"7", false, 0},
                     {"", false, 0}, {"-2", false, 0}, {"+2", false, 0}, {"02", false, 0}, {"2x", false, 0},
                     {" 2", false, 0}, {"22", false, 0}};
  for (const Row& row : kRows) {
    int32_t iSlots = 0;
    EXPECT_EQ(OnlineDevRun::ParseHostSlots(row.pszValue, iSlots), row.bOk) << "\"" << row.pszValue << "\"";
    EXPECT_EQ(iSlots, row.iSlots) << "\"" << row.pszValue << "\"";
  }
  // Starting from 3 shows that a refused value leaves the output untouched; the table starts from
  // 0 and could not tell that from a reset.
  int32_t iSlots = 3;
  EXPECT_FALSE(OnlineDevRun::ParseHostSlots(nullptr, iSlots));
  EXPECT_EQ(iSlots, 3);
}

// The automatic match is held back only while a store service answers.
TEST(OnlineDevRun, StartHoldsTheAutomaticMatchBackOnlyWithAServiceAnswering) {
  {
    OnlineDevRun run;
    EXPECT_FALSE(run.Start());  // nothing asked
    EXPECT_EQ(run.GetPhase(), OnlineDevRun::Phase::kOff);
  }
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady()) << service.GetLog();
  for (const bool bAnswering : {false, true})
    for (const char* pszMode : {"DEVELOPER", "NORMAL"}) {
      SCOPED_TRACE(std::string(bAnswering ? "a service, " : "no service, ") + pszMode);
      // The suffix names a socket the service does not listen on, so the connection fails although
      // the service is running.
      const std::string strSocket = bAnswering ? service.GetSocket() : service.GetSocket() + ".none";
      const test_support::ScopedEnvironment storeSocket("ZARNS_STORE_SOCKET", strSocket);
      // Set again in each pass, because a start that succeeds turns it off.
      GameOptions::SetBool("AutoExec", true);
      GameOptions::SetText("UIMode", pszMode);
      OnlineDevRun run;
      // Gives the run something to do; without a request Start returns false, as in the block
      // above.
      run.SetFind();
      EXPECT_EQ(run.Start(), bAnswering);
      bool bAutoExec = false;
      ASSERT_GE(GameOptions::GetBool("?AutoExec", bAutoExec), 0);
      EXPECT_EQ(bAutoExec, !bAnswering);
      // The start mode stays; the developer's, which loads the automatic
      // match in the loading scene, waits there for the online match.
      XString strMode;
      ASSERT_GE(GameOptions::GetText("?UIMode", strMode), 0);
      EXPECT_STREQ(strMode.c_str(), pszMode);
      EXPECT_EQ(run.IsHoldingFrontEnd(), bAnswering && std::string(pszMode) == "DEVELOPER");
      EXPECT_EQ(run.GetPhase(), bAnswering ? OnlineDevRun::Phase::kWaitStore : OnlineDevRun::Phase::kOff);
      // Without a platform nothing more happens.
      run.Update();
      EXPECT_EQ(run.GetPhase(), bAnswering ? OnlineDevRun::Phase::kWaitStore : OnlineDevRun::Phase::kOff);
    }
  EXPECT_TRUE(service.Stop());
}

}  // namespace

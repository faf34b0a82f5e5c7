// Whole headless matches with the lock-step hooks of network play in the
// tick as the program installs them (the logic tick's platform pump ends
// with the network game's update) and the network services of the boot
// polled every tick: outside network play they change nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "MatchFlowTestSupport.h"
#include "game/app/InGameTime.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/Platform.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/support/NetBootServices.h"

namespace {

using namespace matchflow_test;

// The logic tick's platform pump, as the program installs it.
bool NetworkHooksMatchPump(float, float) {
  Platform::Pump(true);
  return false;
}

// The bake of the round's world takes this many polls.
uint32_t g_uNetworkHooksBakePolls = 0;
NetGame::BakeState NetworkHooksMatchBaker() {
  if (g_uNetworkHooksBakePolls == 0) return NetGame::kBake_Finished;
  --g_uNetworkHooksBakePolls;
  return NetGame::kBake_Running;
}

class NetworkHooksMatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetGame::ResetAll();
    InGameTime::Install();
  }
  void TearDown() override {
    TaskMan::SetPausedQuery(nullptr);
    NetGame::ResetAll();
  }
  // Runs a match of two computer teams in a fresh harness; frames gets the
  // tree's checksum at the end of every logical frame.
  MatchRun Run(uint32_t uBakePolls, std::map<uint32_t, uint32_t>* pFrames, uint32_t* pHeldTicks) {
    SpecOptions o;
    o.aiTeams = {true, true};
    BuildMatchSpec(o);
    FlowHarness harness;
    TaskMan::SetTickHook(TaskMan::kStep_PlatformPump, &NetworkHooksMatchPump);
    g_uNetworkHooksBakePolls = uBakePolls;
    NetGame::SetBakeQuery(&NetworkHooksMatchBaker);
    uint32_t uHeld = 0;
    const MatchRun run = RunMatch(harness, 60 * 60 * 4, false, [&](uint32_t) {
      if (CNetSync::IsHeld(CNetSync::kHold_Bake)) ++uHeld;
      if (pFrames != nullptr) (*pFrames)[harness.GetTaskMan()->GetLogicalFrame()] = harness.TreeChecksum();
    });
    TaskMan::SetTickHook(TaskMan::kStep_PlatformPump, nullptr);
    if (pHeldTicks != nullptr) *pHeldTicks = uHeld;
    return run;
  }
};

bool NetworkHooksFromNetPlay(const QebAssertRecord& record) {
  return record.strFile.find("netplay") != std::string::npos ||
         record.strExpression.find("NetGame") != std::string::npos;
}

TEST_F(NetworkHooksMatchTest, TwoComputerTeamsPlayToTheEndWithTheNetworkServicesIdle) {
  QebAssertCapture asserts;
  netplay_support::BootServices services;
  SpecOptions o;
  o.aiTeams = {true, true};
  BuildMatchSpec(o);
  FlowHarness harness;
  TaskMan::SetTickHook(TaskMan::kStep_PlatformPump, &NetworkHooksMatchPump);
  const uint32_t uPumps = Platform::GetLogicPumpCount();
  const MatchRun run = RunMatch(harness, 60 * 60 * 4, false, [&](uint32_t) {
    services.Poll(harness.GetTaskMan()->GetLogicalTime());
  });
  TaskMan::SetTickHook(TaskMan::kStep_PlatformPump, nullptr);
  ASSERT_TRUE(run.bDead) << run.uTicks;
  EXPECT_GE(run.iWinner, -1);
  EXPECT_GE(Platform::GetLogicPumpCount() - uPumps, run.uTicks);
  EXPECT_GE(services.pSetup->GetPollCount(), run.uTicks);
  EXPECT_EQ(services.pSetup->GetRoundResultsCount(), 1u);  // the round told the set-up its results are in
  EXPECT_FALSE(NetGame::HasConfab());
  EXPECT_EQ(CNetSync::GetClockScale(), 1.0f);
  EXPECT_FALSE(NetGame::IsAwaitingTurnSync());
  for (const QebAssertRecord& record : asserts.Records())
    EXPECT_FALSE(NetworkHooksFromNetPlay(record)) << record.strReport;
}

// However long the world's bake takes, the match sees only whole ticks with
// its clock held: every logical frame ends in the same state.
TEST_F(NetworkHooksMatchTest, TheBakeWaitChangesNoLogicalStateHoweverLongTheBakeTakes) {
  QebAssertCapture asserts;
  std::map<uint32_t, uint32_t> quick, slow;
  uint32_t uQuickHeld = 0, uSlowHeld = 0;
  const MatchRun first = Run(2, &quick, &uQuickHeld);
  const MatchRun second = Run(45, &slow, &uSlowHeld);
  ASSERT_TRUE(first.bDead);
  ASSERT_TRUE(second.bDead);
  EXPECT_EQ(uQuickHeld, 2u);
  EXPECT_EQ(uSlowHeld, 45u);
  EXPECT_EQ(second.uTicks, first.uTicks + 43);
  ASSERT_EQ(quick.size(), slow.size());
  for (const auto& [uFrame, uChecksum] : quick) {
    const auto it = slow.find(uFrame);
    ASSERT_NE(it, slow.end()) << uFrame;
    ASSERT_EQ(it->second, uChecksum) << "frame " << uFrame;
  }
}

}  // namespace

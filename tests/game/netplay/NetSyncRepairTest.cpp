// The state repair between the devices of one session: each device's run
// over its own confab and a state of bytes standing in for the match's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetSyncRepair.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "tests/game/netplay/ByteSnapshot.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"

namespace {

std::vector<std::string> g_NetSyncRepairLog;
void NetSyncRepairLogSink(int32_t, const char* pszCategory, const char* pszText) {
  g_NetSyncRepairLog.push_back(std::string(pszCategory) + ": " + pszText);
}
std::vector<int32_t> g_NetSyncRepairWaitModes;
std::vector<std::string> g_NetSyncRepairDesyncs;
void NetSyncRepairReportDesyncs(const char* pszLabel) { g_NetSyncRepairDesyncs.emplace_back(pszLabel); }
void NetSyncRepairSetWaitMode(int32_t iMode) { g_NetSyncRepairWaitModes.push_back(iMode); }

class NetSyncRepairTest : public ::testing::Test {
 protected:
  NetSyncRepairTest() : devices({1, 1}) {
    g_NetSyncRepairLog.clear();
    g_NetSyncRepairWaitModes.clear();
    g_NetSyncRepairDesyncs.clear();
    GameApp::SetLogSink(&NetSyncRepairLogSink);
    NetSyncRepair::Hooks hooks;
    hooks.pfnSetWaitMode = &NetSyncRepairSetWaitMode;
    hooks.pfnReportDesyncs = &NetSyncRepairReportDesyncs;
    for (uint32_t d = 0; d < 2; ++d) {
      snapshots[d].state.assign(2500, 0);
      for (size_t i = 0; i < 2500; ++i) snapshots[d].state[i] = static_cast<uint8_t>(i * 7);
      repairs.emplace_back(snapshots[d], hooks);
    }
  }
  ~NetSyncRepairTest() override { GameApp::SetLogSink(nullptr); }

  void StartBoth() {
    repairs[0].Start(devices.confabs[0], true);
    repairs[1].Start(devices.confabs[1], false);
  }
  // Ticks until both runs end (at most that many); answers the ticks.
  int RunBoth(int iMaxTicks = 200) {
    int iTick = 0;
    while (iTick < iMaxTicks && !(repairs[0].IsIdle() && repairs[1].IsIdle())) {
      for (uint32_t d = 0; d < 2; ++d) repairs[d].Update();
      for (lobby_support::ByteSnapshot& s : snapshots) s.EndOfTick();
      ++iTick;
    }
    return iTick;
  }

  lobby_support::Devices devices;
  lobby_support::ByteSnapshot snapshots[2];
  std::vector<NetSyncRepair> repairs;
};

TEST_F(NetSyncRepairTest, EqualStatesEndTheRunAfterOneExchangeWithoutABallot) {
  StartBoth();
  EXPECT_LT(RunBoth(), 10);
  for (uint32_t d = 0; d < 2; ++d) {
    EXPECT_TRUE(repairs[d].IsIdle()) << d;
    EXPECT_EQ(repairs[d].GetBallotsSent(), 0u) << d;
    EXPECT_EQ(repairs[d].GetMismatches(), 0u) << d;
    EXPECT_EQ(snapshots[d].uRestores, 0u) << d;
  }
  EXPECT_EQ(repairs[1].GetBribe(), 5u);  // the first run: the master 6, the others 5
  EXPECT_EQ(repairs[0].GetBribe(), 6u);
  EXPECT_EQ(g_NetSyncRepairWaitModes, (std::vector<int32_t>{CNetSync::kWait_TurnOver, CNetSync::kWait_TurnOver}));
}

TEST_F(NetSyncRepairTest, OnlyTheDifferingBlocksOfTheMasterGoAndTheSecondComparisonIsEqual) {
  snapshots[1].state[10] ^= 0xFF;    // block 0
  snapshots[1].state[2499] ^= 0xFF;  // block 2, the last of 452 bytes
  const std::vector<uint8_t> master = snapshots[0].state;
  // Blocks nobody may write: from the device that is not the master, and
  // one from the master that does not start on a block.
  QebPlatform::Docket forged = devices.confabs[1].CreateDocket("BuffData");
  QebPlatform::DataBuffer junk;
  junk.SetCount(1024);
  ASSERT_TRUE(forged.SetUint32("Offs", 1024) && forged.SetBuffer("Data", junk));
  ASSERT_TRUE(devices.confabs[1].Send(forged));
  QebPlatform::Docket misplaced = devices.confabs[0].CreateDocket("BuffData");
  ASSERT_TRUE(misplaced.SetUint32("Offs", 1000) && misplaced.SetBuffer("Data", junk));
  ASSERT_TRUE(devices.confabs[0].Send(misplaced));

  StartBoth();
  RunBoth();
  for (uint32_t d = 0; d < 2; ++d) {
    EXPECT_TRUE(repairs[d].IsIdle()) << d;
    EXPECT_EQ(snapshots[d].state, master) << d;
    EXPECT_EQ(repairs[d].GetMaster(), lobby_support::Devices::DeviceCode(0)) << d;
    EXPECT_EQ(repairs[d].GetDifferingBlocks(), (std::vector<uint32_t>{0, 2048})) << d;
    EXPECT_EQ(repairs[d].GetDesyncLabel(), "2_Blocks") << d;
    EXPECT_EQ(repairs[d].GetMismatches(), 1u) << d;  // the check after the restore matched
    EXPECT_EQ(repairs[d].GetBallotsSent(), 1u) << d;
  }
  // Each device reports its transfer once.
  EXPECT_EQ(g_NetSyncRepairDesyncs, (std::vector<std::string>{"2_Blocks", "2_Blocks"}));
  EXPECT_EQ(repairs[0].GetBlocksSent(), 2u);
  EXPECT_EQ(repairs[1].GetBlocksSent(), 0u);
  EXPECT_EQ(repairs[1].GetBlocksReceived(), 2u);
  size_t uDropped = 0;
  for (const std::string& line : g_NetSyncRepairLog) uDropped += line.find("\"BuffData\" block from device") != std::string::npos;
  EXPECT_EQ(uDropped, 4u);  // the two forged pages, on both devices
}

TEST_F(NetSyncRepairTest, ASecondMismatchEndsTheRunWithoutAnotherRepair) {
  snapshots[1].state[5] ^= 1;
  snapshots[1].bIgnoreRestore = true;
  StartBoth();
  RunBoth();
  EXPECT_TRUE(repairs[1].IsIdle());
  EXPECT_EQ(repairs[1].GetMismatches(), 2u);
  EXPECT_EQ(repairs[1].GetBallotsSent(), 1u);
  EXPECT_EQ(snapshots[1].uRestores, 1u);
  EXPECT_NE(snapshots[1].state, snapshots[0].state);
}

TEST_F(NetSyncRepairTest, ADeviceAloneEndsEachRunAtItsFirstCollect) {
  lobby_support::ByteSnapshot alone;
  alone.state.assign(100, 1);
  NetSyncRepair repair(alone, NetSyncRepair::Hooks());
  repair.Start(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
  for (int i = 0; i < 3 && !repair.IsIdle(); ++i) {
    repair.Update();
    alone.EndOfTick();
  }
  EXPECT_TRUE(repair.IsIdle());
  // A confab that stops running resets the run.
  repairs[0].Start(devices.confabs[0], true);
  devices.confabs[0].Close();
  repairs[0].Update();
  EXPECT_TRUE(repairs[0].IsIdle());
}

}  // namespace

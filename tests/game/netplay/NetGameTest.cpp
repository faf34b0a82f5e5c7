// The lock-step hooks outside network play, the bake wait and the time
// control, through the program's own entries (the platform pump's update,
// the task manager's tick).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/input/LogicalGuiInput.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/Platform.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"

namespace {

struct NetGameTestDamage {
  uint16_t uOrder, uX, uY, uRadius, uStrength;
  bool bOverride;
};
std::vector<NetGameTestDamage> g_NetGameTestDamage;
void NetGameTestQueueDamage(uint16_t uOrder, uint16_t uX, uint16_t uY, uint16_t uRadius, uint16_t uStrength,
                            bool bOverride) {
  g_NetGameTestDamage.push_back({uOrder, uX, uY, uRadius, uStrength, bOverride});
}

NetGame::BakeState g_eNetGameTestBake = NetGame::kBake_Finished;
NetGame::BakeState NetGameTestBakeQuery() { return g_eNetGameTestBake; }

int g_iNetGameTestPauses = 0;
void NetGameTestPause() { ++g_iNetGameTestPauses; }
void NetGameTestResume() { --g_iNetGameTestPauses; }
bool NetGameTestIsPaused() { return g_iNetGameTestPauses > 0; }

class NetGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NetGame::ResetAll();
    g_NetGameTestDamage.clear();
    g_eNetGameTestBake = NetGame::kBake_Finished;
    g_iNetGameTestPauses = 0;
    NetGame::SetLandDamageQueue(&NetGameTestQueueDamage);
    NetGame::SetBakeQuery(&NetGameTestBakeQuery);
    CNetSync::ClockHooks clock;
    clock.pfnPause = &NetGameTestPause;
    clock.pfnResume = &NetGameTestResume;
    clock.pfnIsPaused = &NetGameTestIsPaused;
    CNetSync::SetClockHooks(clock);
  }
  void TearDown() override {
    NetGame::ResetAll();
    NetGame::SetLandDamageQueue(nullptr);
    NetGame::SetBakeQuery(nullptr);
    CNetSync::SetClockHooks(CNetSync::ClockHooks());
  }
};

TEST_F(NetGameTest, WithoutAMatchObjectExplosionsQueueTheirLandDamageAtOnceWithOrderZero) {
  EXPECT_FALSE(NetGame::OnExplosion(-3.7f, 120.9f, 30.2f, 0.5f, true));
  EXPECT_FALSE(NetGame::OnExplosion(10.0f, 20.0f, 5.0f, 1.0f, false));
  EXPECT_FALSE(NetGame::OnExplosion(1.0f, 2.0f, 3.0f, -0.1f, false));
  ASSERT_EQ(g_NetGameTestDamage.size(), 3u);
  const NetGameTestDamage& first = g_NetGameTestDamage[0];
  EXPECT_EQ(first.uOrder, 0);
  EXPECT_EQ(first.uX, 0xFFFD);
  EXPECT_EQ(first.uY, 120);
  EXPECT_EQ(first.uRadius, 30);
  EXPECT_EQ(first.uStrength, 32767);
  EXPECT_TRUE(first.bOverride);
  EXPECT_EQ(g_NetGameTestDamage[1].uOrder, 0);  // the order counts sent packets only
  EXPECT_EQ(g_NetGameTestDamage[1].uStrength, 65535);
  EXPECT_EQ(g_NetGameTestDamage[2].uStrength, 65535);
  EXPECT_EQ(NetGame::GetExplosionOrder(), 0);
  // The other results are the receivers' own outside a turn.
  EXPECT_FALSE(NetGame::OnGirderPlaced(0.0f, nullptr));
  EXPECT_FALSE(NetGame::OnVEVEvivud(0.0f, nullptr));
  // Nothing to receive: the MatchSpec is nobody's to ship.
  EXPECT_EQ(NetGame::ReceiveMatchSpec(), 2);
  NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Pending), false);
  EXPECT_EQ(NetGame::ReceiveMatchSpec(), 2);  // not running yet
}

TEST_F(NetGameTest, LandDamageIsClampedToTheWireRangesBeforeItIsTruncated) {
  EXPECT_FALSE(NetGame::MakeLandDamageEvent(100000.0f, -100000.0f, 70000.0f, 2.0f, false));
  EXPECT_FALSE(NetGame::MakeLandDamageEvent(-40.9f, 12.2f, -3.0f, 0.25f, false));
  ASSERT_EQ(g_NetGameTestDamage.size(), 2u);
  EXPECT_EQ(static_cast<int16_t>(g_NetGameTestDamage[0].uX), 32767);
  EXPECT_EQ(static_cast<int16_t>(g_NetGameTestDamage[0].uY), -32768);
  EXPECT_EQ(g_NetGameTestDamage[0].uRadius, 65535);
  EXPECT_EQ(g_NetGameTestDamage[0].uStrength, 65535);
  EXPECT_EQ(static_cast<int16_t>(g_NetGameTestDamage[1].uX), -40);
  EXPECT_EQ(g_NetGameTestDamage[1].uY, 12);
  EXPECT_EQ(g_NetGameTestDamage[1].uRadius, 0);
  EXPECT_EQ(g_NetGameTestDamage[1].uStrength, 16383);
}

TEST_F(NetGameTest, TurnsOutsideNetworkPlayNeedNoSync) {
  NetGame::StartTurn(1);
  EXPECT_FALSE(NetGame::IsTurnStarted());
  NetGame::EndTurn(false);
  EXPECT_FALSE(NetGame::IsAwaitingTurnSync());
  EXPECT_FALSE(NetGame::GetTurnInputFlag());
  EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_Release);
  // Surrender: kept locally, given to nobody without a match object.
  NetGame::SendSurrender(2);
  int32_t iTeam = -1;
  EXPECT_FALSE(NetGame::TakeSurrender(&iTeam));
  EXPECT_FALSE(NetGame::TakeSurrender(&iTeam));
  EXPECT_EQ(iTeam, -1);
  int32_t iEquip = -1;
  EXPECT_FALSE(NetGame::TakeRemoteEquipSelection(&iEquip, 1));
}

TEST_F(NetGameTest, ANetworkTurnHoldsTheClockAndAwaitsItsSyncUntilNetworkPlayEnds) {
  NetGame::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running), true);
  EXPECT_EQ(NetGame::ReceiveMatchSpec(), 1);  // the master has it
  NetGame::StartTurn(0);
  EXPECT_TRUE(NetGame::IsTurnStarted());
  EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_Hold);
  EXPECT_EQ(CNetSync::GetClockScale(), 0.0f);
  EXPECT_EQ(g_iNetGameTestPauses, 1);
  // The first repair run starts and ends (no device to compare with).
  Platform::Pump(true);
  EXPECT_EQ(CNetSync::GetRunsStarted(), 1u);
  Platform::Pump(true);
  EXPECT_TRUE(CNetSync::IsIdle());
  NetGame::EndTurn(false);
  EXPECT_TRUE(NetGame::IsAwaitingTurnSync());
  EXPECT_FALSE(NetGame::IsTurnStarted());
  // The final signal ends network play: no sync, the clock runs again.
  NetGame::StartTurn(1);
  NetGame::EndTurn(true);
  EXPECT_FALSE(NetGame::IsAwaitingTurnSync());
  EXPECT_FALSE(NetGame::HasConfab());
  EXPECT_EQ(CNetSync::GetClockScale(), 1.0f);
  EXPECT_EQ(g_iNetGameTestPauses, 0);
}

TEST_F(NetGameTest, TheBakeWaitHoldsTheInGameClockUntilThePumpSeesTheBakerFinished) {
  QebAssertCapture asserts;
  g_eNetGameTestBake = NetGame::kBake_Running;
  NetGame::OnWaitingForBake();
  EXPECT_TRUE(NetGame::IsWaitingForBake());
  EXPECT_TRUE(CNetSync::IsHeld(CNetSync::kHold_Bake));
  EXPECT_EQ(CNetSync::GetClockScale(), 0.0f);
  EXPECT_EQ(g_iNetGameTestPauses, 1);
  EXPECT_TRUE(CNetSync::IsWaitIndicatorArmed());
  NetGame::OnWaitingForBake();
  EXPECT_TRUE(asserts.HasExpression("NetGame::OnWaitingForBake:: unexpectedly already waiting for bake!"));
  EXPECT_EQ(g_iNetGameTestPauses, 1);
  Platform::Pump(true);  // still baking
  EXPECT_TRUE(NetGame::IsWaitingForBake());
  g_eNetGameTestBake = NetGame::kBake_Finished;
  Platform::Pump(false);  // only the logic tick's pump polls
  EXPECT_TRUE(NetGame::IsWaitingForBake());
  Platform::Pump(true);
  EXPECT_FALSE(NetGame::IsWaitingForBake());
  EXPECT_FALSE(CNetSync::IsHeld(CNetSync::kHold_Bake));
  EXPECT_EQ(CNetSync::GetClockScale(), 1.0f);
  EXPECT_EQ(g_iNetGameTestPauses, 0);
  EXPECT_FALSE(CNetSync::IsWaitIndicatorArmed());
  // A finished baker holds nothing; a missing world is reported.
  NetGame::OnWaitingForBake();
  EXPECT_FALSE(NetGame::IsWaitingForBake());
  g_eNetGameTestBake = NetGame::kBake_NoWorld;
  NetGame::OnWaitingForBake();
  EXPECT_TRUE(asserts.HasExpression("pWorldSystem"));
  EXPECT_FALSE(NetGame::IsWaitingForBake());
}

TEST_F(NetGameTest, HoldsPauseTheMatchClockWhileAnyReasonIsHeld) {
  CNetSync::EnableWaitIndicator(true);
  CNetSync::SetHold(CNetSync::kHold_Network, true);
  CNetSync::SetHold(CNetSync::kHold_Bake, true);
  EXPECT_EQ(CNetSync::GetClockScale(), 0.0f);
  EXPECT_EQ(g_iNetGameTestPauses, 1);  // one pause for any number of reasons
  EXPECT_EQ(CNetSync::GetWaitIndicatorWaiters(), 1u);
  CNetSync::SetHold(CNetSync::kHold_Network, false);
  EXPECT_EQ(CNetSync::GetClockScale(), 0.0f);
  CNetSync::SetHold(CNetSync::kHold_Bake, false);
  EXPECT_EQ(CNetSync::GetClockScale(), 1.0f);
  EXPECT_EQ(g_iNetGameTestPauses, 0);
  EXPECT_EQ(CNetSync::GetWaitIndicatorWaiters(), 0u);
  // The indicator appears only after its delay, at once when immediate.
  CNetSync::BeginWaitIndicator(false);
  CNetSync::UpdateWaitIndicator();
  EXPECT_FALSE(CNetSync::IsWaitIndicatorShown());
  CNetSync::BeginWaitIndicator(true);
  CNetSync::UpdateWaitIndicator();
  EXPECT_TRUE(CNetSync::IsWaitIndicatorShown());
  CNetSync::EndWaitIndicator(false);
  EXPECT_TRUE(CNetSync::IsWaitIndicatorArmed());
  CNetSync::EndWaitIndicator(true);
  EXPECT_FALSE(CNetSync::IsWaitIndicatorArmed());
  CNetSync::EnableWaitIndicator(false);
}

TEST_F(NetGameTest, WaitModesHoldReleaseAndThrottleTheClock) {
  QebPtr<TaskMan> pTasks = new TaskMan;
  CNetSync::Init(QebPlatform::Confab::Open(QebPlatform::kResult_Running));
  CNetSync::SetWaitMode(CNetSync::kWait_Hold);
  EXPECT_TRUE(CNetSync::IsHeld(CNetSync::kHold_Network));
  CNetSync::SetWaitMode(CNetSync::kWait_Release);
  EXPECT_FALSE(CNetSync::IsHeld(CNetSync::kHold_Network));
  // A remote turn whose stream stays dry holds the clock; each new stall
  // backs off 0.1 s more, to 0.5 s.
  CNetSync::SetWaitMode(CNetSync::kWait_RemoteTurn);
  const float kExpected[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.5f};
  for (float fBackoff : kExpected) {
    CNetSync::StepTimeControl();
    EXPECT_TRUE(CNetSync::IsHeld(CNetSync::kHold_Network));
    EXPECT_FLOAT_EQ(CNetSync::GetBackoff(), fBackoff);
    CNetSync::StepTimeControl();  // still dry: the backoff stays
    EXPECT_FLOAT_EQ(CNetSync::GetBackoff(), fBackoff);
    CNetSync::SetHold(CNetSync::kHold_Network, false);
  }
  // The frame limit passes the current frame: the limit is accepted.
  EXPECT_TRUE(CNetSync::SetFrameLimit(3));
  // A new mode starts the limit and the backoff again.
  CNetSync::SetWaitMode(CNetSync::kWait_LocalTurn);
  EXPECT_EQ(CNetSync::GetFrameLimit(), 0);
  EXPECT_EQ(CNetSync::GetBackoff(), 0.0f);
  CNetSync::StepTimeControl();
  EXPECT_FALSE(CNetSync::IsHeld(CNetSync::kHold_Network));
  CNetSync::Shutdown();
}

// Events carry the frame the tick simulates: inside the tree phase the
// counter has already moved on, so the stamp is one less.
bool g_bNetGameTestStampsSeen = false;
int32_t g_aNetGameTestStamps[2] = {-1, -1};
bool NetGameTestBeforeTree(float, float) {
  g_aNetGameTestStamps[0] = NetGame::GetFrameStamp();
  return false;
}
bool NetGameTestInTree(float, float) {
  g_aNetGameTestStamps[1] = NetGame::GetFrameStamp();
  g_bNetGameTestStampsSeen = true;
  return false;
}

TEST_F(NetGameTest, EventFramesAreTheFrameTheTickSimulates) {
  EXPECT_EQ(NetGame::GetFrameStamp(), 0);  // no task manager
  QebPtr<TaskMan> pTasks = new TaskMan;
  const TaskMan::TickHook pfnOldBefore = TaskMan::GetTickHook(TaskMan::kStep_KeyboardLighting);
  const TaskMan::TickHook pfnOldIn = TaskMan::GetTickHook(TaskMan::kStep_ScriptFibres);
  TaskMan::SetTickHook(TaskMan::kStep_KeyboardLighting, &NetGameTestBeforeTree);
  TaskMan::SetTickHook(TaskMan::kStep_ScriptFibres, &NetGameTestInTree);
  for (int i = 0; i < 3; ++i) pTasks->LogicalUpdate(TaskMan::kLogicStep * static_cast<float>(i + 1));
  TaskMan::SetTickHook(TaskMan::kStep_KeyboardLighting, pfnOldBefore);
  TaskMan::SetTickHook(TaskMan::kStep_ScriptFibres, pfnOldIn);
  ASSERT_TRUE(g_bNetGameTestStampsSeen);
  EXPECT_EQ(pTasks->GetLogicalFrame(), 3u);
  EXPECT_EQ(g_aNetGameTestStamps[0], 2);  // before the counter moved
  EXPECT_EQ(g_aNetGameTestStamps[1], 2);  // after it moved, less one
  EXPECT_EQ(NetGame::GetFrameStamp(), 3);
}

TEST_F(NetGameTest, TheGuiLockAppliesAtOnceOutsideNetworkPlay) {
  LogicalGuiInput::EnableNode(LogicalGuiInput::kNode_Turn);
  NetGame::SetGuiLock(3, true, true);
  EXPECT_TRUE(NetGame::IsGuiLocked());
  EXPECT_TRUE(NetGame::IsLocalGuiLockBitSet(3));
  EXPECT_FALSE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
  NetGame::SetGuiLock(3, false, false);
  EXPECT_FALSE(NetGame::IsLocalGuiLocked());
  EXPECT_FALSE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));  // not applied yet
  NetGame::SendState();  // outside a turn the change is dropped unapplied
  NetGame::SetGuiLock(3, false, true);
  EXPECT_TRUE(LogicalGuiInput::IsNodeEnabled(LogicalGuiInput::kNode_Turn));
}

}  // namespace

namespace {

// A new match set-up of that many teams.
void NetGameTestMatchSpec(uint32_t uTeams) {
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::SetNumTeams(uTeams);
  MatchSpec::LockMatch();
}

std::vector<std::string>& NetGameTestLog() {
  static std::vector<std::string> s_Lines;
  return s_Lines;
}

// The traffic line at the session's end spreads the bytes over the ticks
// the match counted; when the frame count started again (a new match's task
// manager) or never moved, there are none, and no count wraps to billions.
TEST_F(NetGameTest, TheTrafficAtTheEndCountsOnlyTicksTheMatchCounted) {
  NetGameTestLog().clear();
  GameApp::SetLogSink([](int32_t, const char* pszCategory, const char* pszText) {
    if (std::string(pszCategory) == "NetGame") NetGameTestLog().push_back(pszText);
  });
  struct Row {
    uint32_t uAtStart, uAtEnd;  // the frames counted when the session starts, and by a new task manager at its end
    const char* pszExpected;
  };
  const Row kRows[] = {
      {3, 0, "the session's traffic over no ticks of a match"},
      {0, 0, "the session's traffic over no ticks of a match"},
      {1, 4, "the session's traffic over 3 ticks"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::to_string(row.uAtStart) + " then " + std::to_string(row.uAtEnd));
    NetGameTestLog().clear();
    lobby_support::Devices devices({1});
    {
      QebPtr<TaskMan> pTasks = new TaskMan;
      for (uint32_t i = 0; i < row.uAtStart; ++i) pTasks->LogicalUpdate(TaskMan::kLogicStep * static_cast<float>(i + 1));
      NetGame::Init(devices.confabs[0], true);
    }
    QebPtr<TaskMan> pTasks = new TaskMan;
    for (uint32_t i = 0; i < row.uAtEnd; ++i) pTasks->LogicalUpdate(TaskMan::kLogicStep * static_cast<float>(i + 1));
    NetGame::Shutdown();
    bool bFound = false;
    for (const std::string& strLine : NetGameTestLog()) {
      EXPECT_EQ(strLine.find("4294"), std::string::npos) << strLine;
      bFound = bFound || strLine.find(row.pszExpected) != std::string::npos;
    }
    EXPECT_TRUE(bFound);
  }
  GameApp::SetLogSink(nullptr);
}

// A session that starts late in the lobby's count (a long search on the real
// clock while the lobby's ticks run) has its bytes spread over the match's
// ticks, however far the lobby had counted.
TEST_F(NetGameTest, TheTrafficAtTheEndCountsTheMatchsTicksAfterALobbyThatCountedFurther) {
  NetGameTestLog().clear();
  GameApp::SetLogSink([](int32_t, const char* pszCategory, const char* pszText) {
    if (std::string(pszCategory) == "NetGame") NetGameTestLog().push_back(pszText);
  });
  lobby_support::Devices devices({1});
  {
    QebPtr<TaskMan> pLobbyTasks = new TaskMan;
    for (uint32_t i = 0; i < 50; ++i) pLobbyTasks->LogicalUpdate(TaskMan::kLogicStep * static_cast<float>(i + 1));
    NetGame::Init(devices.confabs[0], true);
    pLobbyTasks->LogicalUpdate(TaskMan::kLogicStep * 51.0f);
    NetGame::Update();  // one lobby tick after the start
  }
  QebPtr<TaskMan> pMatchTasks = new TaskMan;
  for (uint32_t i = 0; i < 7; ++i) {
    pMatchTasks->LogicalUpdate(TaskMan::kLogicStep * static_cast<float>(i + 1));
    NetGame::Update();
  }
  NetGame::Shutdown();
  bool bFound = false;
  for (const std::string& strLine : NetGameTestLog()) bFound = bFound || strLine.find("over 7 ticks") != std::string::npos;
  EXPECT_TRUE(bFound) << ::testing::PrintToString(NetGameTestLog());
  GameApp::SetLogSink(nullptr);
}

// The master's match set-up reaches the other device of the session.
TEST_F(NetGameTest, TheMasterShipsTheMatchSetUpAndOnlyTheMastersIsRead) {
  lobby_support::Devices devices({1, 1});
  // A set-up forged by the device that does not lead comes first.
  QebPlatform::Docket forged = devices.confabs[1].CreateDocket("MatchSpec");
  QebPlatform::DataBuffer junk;
  junk.SetCount(4);
  ASSERT_TRUE(forged.SetBuffer("Buffer", junk));
  ASSERT_TRUE(devices.confabs[1].Send(forged));
  NetGameTestMatchSpec(3);
  NetGame::Init(devices.confabs[0], true);
  NetGame::SendMatchSpec();
  EXPECT_EQ(NetGame::ReceiveMatchSpec(), 1);  // the master has it
  EXPECT_FALSE(devices.confabs[0].IsRoaming());
  NetGame::Shutdown();

  // The other device, with a set-up of its own.
  NetGameTestMatchSpec(2);
  NetGame::Init(devices.confabs[1], false);
  EXPECT_EQ(NetGame::ReceiveMatchSpec(), 1);
  EXPECT_EQ(MatchSpec::GetNumTeams(), 3u);
  EXPECT_TRUE(NetGame::IsMatchSpecReceived());
  uint32_t uSize = 0;
  EXPECT_NE(NetGame::GetMatchSpecBuffer(&uSize), nullptr);
  EXPECT_GT(uSize, 0u);
  EXPECT_TRUE(devices.confabs[1].IsRoaming());
  NetGame::Shutdown();
  // A forged one alone: refused, and the load still waits.
  ASSERT_TRUE(devices.confabs[1].Send(forged));
  NetGame::Init(devices.confabs[1], false);
  EXPECT_EQ(NetGame::ReceiveMatchSpec(), 0);
  EXPECT_FALSE(NetGame::IsMatchSpecReceived());
  NetGame::Shutdown();
  MatchSpec::Kill();
}

}  // namespace

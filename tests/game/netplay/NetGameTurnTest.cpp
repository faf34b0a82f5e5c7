// A lock-step turn handed from device to device: this process's network
// game on device 0 of a session, the other devices played by the test
// through their own confabs (their event packets written with an event
// stream of their own, their summaries answering the repair runs).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/input/InputBinder.h"
#include "game/input/InputMapGet.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/InputTarget.h"
#include "game/input/UserMan.h"
#include "game/netplay/CNetSync.h"
#include "game/netplay/NetEventPacket.h"
#include "game/netplay/NetEventStream.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/Platform.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"

namespace {

std::vector<std::string> g_NetTurnLog;
void NetTurnLogSink(int32_t, const char* pszCategory, const char* pszText) {
  g_NetTurnLog.push_back(std::string(pszCategory) + ": " + pszText);
}
bool NetTurnLogHas(const std::string& text) {
  for (const std::string& line : g_NetTurnLog)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

std::vector<std::string> g_NetTurnLeft;
void NetTurnPlayerLeft(const char* pszName) { g_NetTurnLeft.emplace_back(pszName); }

bool g_bNetTurnHotSeat = false;
int g_iNetTurnHotSeatEnds = 0;
bool NetTurnIsInHotSeat() { return g_bNetTurnHotSeat; }
void NetTurnEndHotSeat() { ++g_iNetTurnHotSeatEnds; }

// Channels: 0 and 1 are recorded (the turn's play), 2 is not (the camera).
constexpr uint32_t kFire = 0, kAim = 1, kCamera = 2;

class NetGameTurnTest : public ::testing::Test {
 protected:
  explicit NetGameTurnTest(uint32_t uDevices = 2) : devices(std::vector<uint32_t>(uDevices, 1)) {
    NetGame::ResetAll();
    g_NetTurnLog.clear();
    g_NetTurnLeft.clear();
    g_bNetTurnHotSeat = false;
    g_iNetTurnHotSeatEnds = 0;
    GameApp::SetLogSink(&NetTurnLogSink);
    NetGame::SetPlayerLeftNotice(&NetTurnPlayerLeft);
    NetGame::TurnStatsHooks stats;
    stats.pfnIsInHotSeatTime = &NetTurnIsInHotSeat;
    stats.pfnRequestEndOfHotSeat = &NetTurnEndHotSeat;
    NetGame::SetTurnStatsHooks(stats);
    InputSystem::ClearChannels();
    UserMan::Clear();
    UserMan::RegisterAction("Fire", true, true);
    UserMan::RegisterAction("Aim", true, true);
    UserMan::RegisterAction("Camera", false, false);
    // One peep per device's player, playing the team of the device's number.
    for (uint32_t d = 0; d < uDevices; ++d) {
      const PeepIndex uPeep = UserMan::AddPeep();
      UserMan::SetPeepTeam(uPeep, static_cast<int32_t>(d));
      UserMan::SetPeepRivalCode(uPeep, lobby_support::Devices::Code(d, 0));
      peeps.push_back(uPeep);
    }
    for (uint32_t d = 1; d < uDevices; ++d) {
      peers.emplace_back();
      peers.back().SetConfab(devices.confabs[d]);
    }
  }
  ~NetGameTurnTest() override {
    NetGame::ResetAll();
    NetGame::SetPlayerLeftNotice(nullptr);
    NetGame::SetTurnStatsHooks(NetGame::TurnStatsHooks());
    GameApp::SetLogSink(nullptr);
    UserMan::Clear();
    InputSystem::ClearChannels();
  }

  // The other devices answer this device's summaries with equal ones, so
  // every repair run ends after one exchange.
  void AnswerSummaries() {
    for (uint32_t d = 1; d < devices.confabs.size(); ++d) {
      const QebPlatform::Confab& confab = devices.confabs[d];
      for (QebPlatform::Docket page = confab.Receive("SyncTest"); page.IsValid(); page = confab.Receive("SyncTest")) {
        uint64_t uDevice = 0;
        uint32_t uHash = 0;
        page.GetUint64("DeviceCode", uDevice);
        page.GetUint32("StateHash", uHash);
        if (uDevice == confab.GetDeviceCode()) continue;
        QebPlatform::Docket answer = confab.CreateDocket("SyncTest");
        answer.SetUint64("DeviceCode", confab.GetDeviceCode());
        answer.SetUint32("StateHash", uHash);
        answer.SetUint32("Bribe", 5);
        confab.Send(answer);
      }
    }
  }
  // One logic tick in the task manager's order, the summaries answered.
  void Tick() {
    Platform::Pump(true);
    NetGame::ResetExplosionOrder();
    NetGame::Receive();
    NetGame::SendInputFrame();
    NetGame::SendState();
    DataSnapshot::ProcessToDos();
    AnswerSummaries();
  }
  // Ticks until the state is reached (at most 50); false when it is not.
  bool TickUntil(NetGame::State eState) {
    for (int i = 0; i < 50 && NetGame::GetState() != eState; ++i) Tick();
    return NetGame::GetState() == eState;
  }
  // A page of that form from device d, with no fields set.
  void SendFrom(uint32_t d, const char* pszForm) {
    QebPlatform::Docket page = devices.confabs[d].CreateDocket(pszForm);
    ASSERT_TRUE(page.IsValid()) << pszForm;
    if (std::string(pszForm) == "TurnOver") {
      page.SetFloat32("WallTime", 1.0f);
      page.SetUint32("Frame", 60);
    }
    ASSERT_TRUE(devices.confabs[d].Send(page));
  }
  // Takes the waiting pages of that form at device d: how many there were.
  uint32_t CountAt(uint32_t d, const char* pszForm) {
    uint32_t n = 0;
    while (devices.confabs[d].Receive(pszForm).IsValid()) ++n;
    return n;
  }
  // The match entered as the master, the turn of team iTeam started.
  void StartMatchTurn(int32_t iTeam) {
    NetGame::Init(devices.confabs[0], true);
    NetGame::StartTurn(iTeam);
  }
  const UserMan::Peep& PeepOf(uint32_t d) const { return *UserMan::GetPeep(peeps[d]); }
  uint32_t TargetsOf(uint32_t d) const {
    uint32_t n = 0;
    for (const QebPtr<InputTarget>& pTarget : PeepOf(d).m_Targets) n += pTarget ? 1u : 0u;
    return n;
  }

  lobby_support::Devices devices;
  std::vector<PeepIndex> peeps;
  std::vector<NetEventStream> peers;  // device 1 and on
};

// The turn of this device's player: its channel changes leave through the
// target on its peep, the end of the turn goes out as "TurnOver" and comes
// back, and the repair runs before the next turn.
TEST_F(NetGameTurnTest, ALocalTurnSendsItsPlayersInputAndHandsTheTurnOverAfterItsOwnTurnOverReturns) {
  StartMatchTurn(0);
  EXPECT_TRUE(NetGame::IsTurnRivalLocal());
  EXPECT_EQ(NetGame::GetState(), NetGame::kState_Idle);
  ASSERT_TRUE(TickUntil(NetGame::kState_LocalTurn));
  EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_LocalTurn);
  EXPECT_TRUE(NetTurnLogHas("rival Gamer is in play"));
  ASSERT_EQ(TargetsOf(0), 1u);
  EXPECT_EQ(TargetsOf(1), 0u);
  ASSERT_NE(InputSystem::FindSource("NetGame"), nullptr);

  // The player's changes through its peep's target: the recorded ones go.
  InputTarget* pTarget = nullptr;
  for (const QebPtr<InputTarget>& p : PeepOf(0).m_Targets)
    if (p) pTarget = p.Get();
  ASSERT_NE(pTarget, nullptr);
  CountAt(1, "EventData");
  CountAt(1, "EventSmall");
  pTarget->SetChannelValue(kFire, 1.0f);
  pTarget->SetChannelValue(kCamera, 0.5f);  // not recorded: kept, not sent
  Tick();
  QebPlatform::Docket input = devices.confabs[1].Receive("EventData");
  ASSERT_TRUE(input.IsValid());
  QebPlatform::DataBuffer bytes;
  ASSERT_TRUE(input.GetBuffer("Data", bytes));
  const QebPlatform::DataBuffer& data = bytes;
  ASSERT_EQ(data.GetCount(), 9u + 5u);  // header, sequence, length, one record
  EXPECT_EQ(data.begin()[8], 5u);
  EXPECT_EQ(data.begin()[9], kFire);
  EXPECT_EQ(NetGame::GetChannelValue(kCamera), 0.5f);
  // The device's own packets, back from the session, are dropped at its
  // next update.
  Platform::Pump(true);
  EXPECT_FALSE(devices.confabs[0].Receive("EventData").IsValid());

  // The turn ends: "TurnOver" with the logical frame, then the repair.
  NetGame::EndTurn(false);
  Tick();
  EXPECT_EQ(NetGame::GetState(), NetGame::kState_LocalTurnOver);
  QebPlatform::Docket over = devices.confabs[1].Receive("TurnOver");
  ASSERT_TRUE(over.IsValid());
  uint32_t uFrame = 99;
  EXPECT_TRUE(over.GetUint32("Frame", uFrame));
  EXPECT_EQ(uFrame, 0u);  // no task manager: frame 0
  Tick();
  EXPECT_EQ(TargetsOf(0), 0u);  // detached once its own "TurnOver" returned
  ASSERT_TRUE(TickUntil(NetGame::kState_AwaitTurn));
  EXPECT_FALSE(NetGame::IsAwaitingTurnSync());
  EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_Release);
  EXPECT_EQ(CNetSync::GetRunsStarted(), 2u);  // before the first turn and after it
}

// How a remote turn ends on this device, by what comes from the session.
TEST_F(NetGameTurnTest, ARemoteTurnEndsByTurnOverTurnDoneOrItsPlayerLeaving) {
  enum class End { kTurnOver, kTurnDone, kLeaves, kHeld };
  const struct {
    End eEnd;
    int32_t iWaitMode;
    const char* pszLog;
  } kCases[] = {
      {End::kTurnOver, CNetSync::kWait_TurnOver, nullptr},
      // A turn-over while the turn logic holds the clock keeps the hold.
      {End::kHeld, CNetSync::kWait_Hold, nullptr},
      {End::kTurnDone, CNetSync::kWait_Release, nullptr},
      {End::kLeaves, CNetSync::kWait_Release, "rival 'Gamer' has left the game"},
  };
  // The player leaving comes last: its device is gone for good.
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.eEnd));
    g_NetTurnLog.clear();
    StartMatchTurn(1);
    EXPECT_FALSE(NetGame::IsTurnRivalLocal());
    ASSERT_TRUE(TickUntil(NetGame::kState_RemoteTurn));
    EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_RemoteTurn);
    Tick();
    EXPECT_EQ(NetGame::GetState(), NetGame::kState_RemoteTurn);  // nothing came
    switch (c.eEnd) {
      case End::kHeld:
        CNetSync::SetWaitMode(CNetSync::kWait_Hold);
        [[fallthrough]];
      case End::kTurnOver:
        SendFrom(1, "TurnOver");
        break;
      case End::kTurnDone:
        SendFrom(1, "TurnDone");
        break;
      case End::kLeaves:
        devices.Leave(1);
        break;
    }
    Platform::Pump(true);
    EXPECT_EQ(NetGame::GetState(), NetGame::kState_RemoteTurnOver);
    EXPECT_EQ(CNetSync::GetWaitMode(), c.iWaitMode);
    if (c.pszLog != nullptr) {
      EXPECT_TRUE(NetTurnLogHas(c.pszLog));
    }
    // The turn is over on this device only when its own turn logic ends it.
    Platform::Pump(true);
    EXPECT_EQ(NetGame::GetState(), NetGame::kState_RemoteTurnOver);
    NetGame::EndTurn(false);
    Platform::Pump(true);
    EXPECT_EQ(NetGame::GetState(), NetGame::kState_TurnSync);
    NetGame::Shutdown();
  }
}

// The remote turn player's input: its peep reads the recorded channels from
// the "NetGame" source, which the received packets fill, and its own
// bindings come back when the turn is over.
TEST_F(NetGameTurnTest, TheRemotePlayersPeepReadsItsRecordedChannelsFromTheReceivedInputUntilTheTurnIsOver) {
  const InputBinder* pOwnBinder = UserMan::GetPeepBinder(peeps[1]);
  StartMatchTurn(1);
  ASSERT_TRUE(TickUntil(NetGame::kState_RemoteTurn));
  const InputBinder* pBinder = UserMan::GetPeepBinder(peeps[1]);
  ASSERT_NE(pBinder, nullptr);
  EXPECT_NE(pBinder, pOwnBinder);
  InputSource* pSource = InputSystem::FindSource("NetGame");
  ASSERT_NE(pSource, nullptr);
  for (const uint32_t c : {kFire, kAim}) {
    const auto* pGet = dynamic_cast<const InputMapGet*>(pBinder->GetChannelMapper(c));
    ASSERT_NE(pGet, nullptr) << c;
    EXPECT_EQ(pGet->GetSource(), pSource);
  }
  EXPECT_EQ(pBinder->GetChannelMapper(kCamera), nullptr);
  EXPECT_EQ(TargetsOf(0), 0u);

  // The turn player's device sends a frame of input (frame 0, this tick's).
  peers[0].OnLocalInput(kAim, -0.75f, true);
  peers[0].SendInputFrame(0);
  Tick();
  EXPECT_EQ(pSource->GetActionValue(kAim), -0.75f);
  EXPECT_EQ(pSource->GetActionValue(kFire), 0.0f);

  // A third party's packets cannot play the turn: only the turn player's
  // device's are kept (device 0 here stands for any other device).
  NetEventStream forger;
  forger.SetConfab(devices.confabs[0]);
  forger.OnLocalInput(kFire, 1.0f, true);
  forger.SendInputFrame(0);
  Tick();
  EXPECT_EQ(pSource->GetActionValue(kFire), 0.0f);
  EXPECT_TRUE(NetTurnLogHas("does not come from the turn player's device"));

  SendFrom(1, "TurnOver");
  Tick();
  NetGame::EndTurn(false);
  Tick();
  EXPECT_EQ(UserMan::GetPeepBinder(peeps[1]), pOwnBinder);
  ASSERT_TRUE(TickUntil(NetGame::kState_AwaitTurn));
}

struct NetTurnWorldCall {
  float fTime;
  std::vector<uint8_t> record;
};
std::vector<NetTurnWorldCall> g_NetTurnDestructions, g_NetTurnGirders;
void NetTurnAddDestruction(float fTime, const uint8_t* p) {
  g_NetTurnDestructions.push_back({fTime, std::vector<uint8_t>(p, p + NetEventPacket::kDestructionRecordSize)});
}
void NetTurnBakeGirder(float fTime, const uint8_t* p) {
  g_NetTurnGirders.push_back({fTime, std::vector<uint8_t>(p, p + NetEventPacket::kGirderRecordSize)});
}

// A turn's laser-strike cut and girder reach the world at the next tick's
// receive step on every device, as its land damage does: the turn player's
// device makes them during its tick and sends them, the others receive them
// at the start of the tick of the same frame. The cut keeps the time it was
// made at, the girder is baked at the logical time it reaches the world;
// both records byte for byte. Outside a turn the caller applies them.
TEST_F(NetGameTurnTest, ATurnsCutAndGirderReachTheWorldAtTheNextTicksReceiveOnTheSenderAndTheReceiverAlike) {
  NetGame::WorldHooks world;
  world.pfnAddDestruction = &NetTurnAddDestruction;
  world.pfnBakeGirder = &NetTurnBakeGirder;
  NetGame::SetWorldHooks(world);
  std::vector<uint8_t> destruction(NetEventPacket::kDestructionRecordSize), girder(NetEventPacket::kGirderPayloadSize);
  for (size_t i = 0; i < destruction.size(); ++i) destruction[i] = static_cast<uint8_t>(i * 13);
  for (size_t i = 0; i < girder.size(); ++i) girder[i] = static_cast<uint8_t>(200 - i);
  const std::vector<uint8_t> girderRecord(girder.begin() + 4, girder.end());
  for (const bool bLocal : {true, false}) {
    SCOPED_TRACE(bLocal ? "the turn player's device" : "another device");
    g_NetTurnDestructions.clear();
    g_NetTurnGirders.clear();
    StartMatchTurn(bLocal ? 0 : 1);
    ASSERT_TRUE(TickUntil(bLocal ? NetGame::kState_LocalTurn : NetGame::kState_RemoteTurn));
    if (bLocal) {
      // Made in the tick's walk: sent, and taken from the caller.
      CountAt(1, "EventData");  // the turn's start
      EXPECT_TRUE(NetGame::OnVEVEvivud(12.5f, destruction.data()));
      EXPECT_TRUE(NetGame::OnGirderPlaced(3.0f, girderRecord.data()));
      EXPECT_EQ(CountAt(1, "EventOMG"), 1u);
      EXPECT_EQ(CountAt(1, "EventData"), 1u);
    } else {
      // This device does not make the sender's cut or girder itself.
      EXPECT_TRUE(NetGame::OnVEVEvivud(1.0f, destruction.data()));
      EXPECT_TRUE(NetGame::OnGirderPlaced(1.0f, girderRecord.data()));
      peers[0].SendOMG(0, 12.5f, destruction.data());
      peers[0].SendData(NetEventPacket::kType_Girder, 0, girder.data(), static_cast<uint32_t>(girder.size()));
      Tick();  // received for this frame, held to the next tick
    }
    EXPECT_TRUE(g_NetTurnDestructions.empty());
    EXPECT_TRUE(g_NetTurnGirders.empty());
    Tick();
    ASSERT_EQ(g_NetTurnDestructions.size(), 1u);
    EXPECT_EQ(g_NetTurnDestructions[0].fTime, 12.5f);
    EXPECT_EQ(g_NetTurnDestructions[0].record, destruction);
    ASSERT_EQ(g_NetTurnGirders.size(), 1u);
    EXPECT_EQ(g_NetTurnGirders[0].fTime, 0.0f);  // no task manager: logical time 0
    EXPECT_EQ(g_NetTurnGirders[0].record, girderRecord);
    Tick();
    EXPECT_EQ(g_NetTurnDestructions.size(), 1u);
    EXPECT_EQ(g_NetTurnGirders.size(), 1u);
    NetGame::Shutdown();
  }
  g_NetTurnDestructions.clear();
  g_NetTurnGirders.clear();
  EXPECT_FALSE(NetGame::OnVEVEvivud(1.0f, destruction.data()));
  EXPECT_FALSE(NetGame::OnGirderPlaced(1.0f, girderRecord.data()));
  EXPECT_TRUE(g_NetTurnDestructions.empty());
  NetGame::SetWorldHooks(NetGame::WorldHooks());
}

struct NetTurnLandDamage {
  uint16_t uOrder, uX, uY, uRadius, uStrength;
  bool bOverride;
  bool operator==(const NetTurnLandDamage&) const = default;
};
std::vector<NetTurnLandDamage> g_NetTurnLand;
void NetTurnQueueLand(uint16_t uOrder, uint16_t uX, uint16_t uY, uint16_t uRadius, uint16_t uStrength, bool b) {
  g_NetTurnLand.push_back({uOrder, uX, uY, uRadius, uStrength, b});
}

// A turn's land damage reaches the land queue at the next tick's receive
// step on every device: the turn player's device makes it during its tick,
// the others receive it at the start of the tick of the same frame, so it
// waits a tick on both. Outside a turn it is queued at once.
TEST_F(NetGameTurnTest, ATurnsLandDamageIsQueuedAtTheNextTicksReceiveOnTheSenderAndTheReceiverAlike) {
  g_NetTurnLand.clear();
  NetGame::SetLandDamageQueue(&NetTurnQueueLand);
  const NetTurnLandDamage kFirst{0, 100, 65436, 30, 65535, true}, kSecond{1, 7, 8, 9, 0, false};
  for (const bool bLocal : {true, false}) {
    SCOPED_TRACE(bLocal ? "the turn player's device" : "another device");
    g_NetTurnLand.clear();
    StartMatchTurn(bLocal ? 0 : 1);
    ASSERT_TRUE(TickUntil(bLocal ? NetGame::kState_LocalTurn : NetGame::kState_RemoteTurn));
    if (bLocal) {
      // Made in the tick's walk: two explosions, orders 0 and 1, both sent.
      EXPECT_FALSE(NetGame::OnExplosion(100.9f, -100.2f, 30.5f, 1.5f, true));
      EXPECT_FALSE(NetGame::OnExplosion(7.0f, 8.0f, 9.0f, 0.0f, false));
      EXPECT_EQ(CountAt(1, "EventExplosion"), 2u);
    } else {
      // This device does not make the sender's damage itself.
      EXPECT_TRUE(NetGame::OnExplosion(100.0f, 100.0f, 30.0f, 1.0f, true));
      peers[0].SendExplosion(0, kFirst.uX, kFirst.uY, kFirst.uRadius, kFirst.uStrength, kFirst.bOverride);
      peers[0].SendExplosion(0, kSecond.uX, kSecond.uY, kSecond.uRadius, kSecond.uStrength, kSecond.bOverride);
      Tick();  // received for this frame, held to the next tick
    }
    EXPECT_TRUE(g_NetTurnLand.empty());
    Tick();
    EXPECT_EQ(g_NetTurnLand, (std::vector<NetTurnLandDamage>{kFirst, kSecond}));
    Tick();
    EXPECT_EQ(g_NetTurnLand.size(), 2u);
    NetGame::Shutdown();
  }
  // Outside network play it goes to the queue at once, with order 0.
  g_NetTurnLand.clear();
  EXPECT_FALSE(NetGame::OnExplosion(7.0f, 8.0f, 9.0f, 0.0f, false));
  EXPECT_EQ(g_NetTurnLand, (std::vector<NetTurnLandDamage>{{0, 7, 8, 9, 0, false}}));
  NetGame::SetLandDamageQueue(nullptr);
}

// Whether the match's clock is held in the tick the test runs (the task
// manager's pause, which a held tick does not advance its frame under).
bool g_bNetTurnClockHeld = false;
bool NetTurnClockHeld() { return g_bNetTurnClockHeld; }

// The changes the world was handed, in order ("cut" and "girder").
std::vector<std::string> g_NetTurnWorldOrder;
void NetTurnOrderCut(float, const uint8_t*) { g_NetTurnWorldOrder.emplace_back("cut"); }
void NetTurnOrderGirder(float, const uint8_t*) { g_NetTurnWorldOrder.emplace_back("girder"); }

class NetGameHeldTickTest : public NetGameTurnTest {
 protected:
  NetGameHeldTickTest() {
    TaskMan::SetPausedQuery(&NetTurnClockHeld);
    NetGame::SetLandDamageQueue(&NetTurnQueueLand);
    NetGame::WorldHooks world;
    world.pfnAddDestruction = &NetTurnOrderCut;
    world.pfnBakeGirder = &NetTurnOrderGirder;
    NetGame::SetWorldHooks(world);
    g_bNetTurnClockHeld = false;
    g_NetTurnLand.clear();
    g_NetTurnWorldOrder.clear();
  }
  ~NetGameHeldTickTest() override {
    TaskMan::SetPausedQuery(nullptr);
    NetGame::SetLandDamageQueue(nullptr);
    NetGame::SetWorldHooks(NetGame::WorldHooks());
    g_bNetTurnClockHeld = false;
  }
  void HeldTick() {
    g_bNetTurnClockHeld = true;
    Tick();
    g_bNetTurnClockHeld = false;
  }
};

// A remote turn's events of one frame reach this device in the tick that
// simulates the frame, however their packets came: a tick whose clock is
// held (the receiver stands at the frame, waiting for the stream) takes
// none of them, so land damage and a cut reach the world one simulated
// tick after the frame's, as on the turn player's device, and the input
// comes with the frame's own tick. Taken in a held tick, they reached the
// world a tick early (the devices' land parted for that tick, and the
// match with it, now and then, as the packets' timing had it).
TEST_F(NetGameHeldTickTest, ARemoteFramesEventsReachThisDeviceInTheTickThatSimulatesTheFrameHoweverTheyCame) {
  const NetTurnLandDamage kDamage{0, 100, 200, 30, 65535, false};
  std::vector<uint8_t> cut(NetEventPacket::kDestructionRecordSize, 7);
  const struct {
    const char* pszArrival;
    uint32_t uHeldBeforeInput;  // held ticks before the frame's input comes
    uint32_t uHeldBeforeRest;   // held ticks between the input and the damage and cut
    uint32_t uHeldAfter;        // held ticks once everything is here
  } kCases[] = {
      {"all before the frame's tick", 0, 0, 0},
      {"all while the clock is held", 2, 0, 2},
      {"the input before a hold, the rest during it", 0, 2, 1},
      {"the input during a hold, the rest after it", 1, 2, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszArrival);
    g_NetTurnLand.clear();
    g_NetTurnWorldOrder.clear();
    peers[0] = NetEventStream();
    peers[0].SetConfab(devices.confabs[1]);
    StartMatchTurn(1);
    ASSERT_TRUE(TickUntil(NetGame::kState_RemoteTurn));
    InputSource* pSource = InputSystem::FindSource("NetGame");
    ASSERT_NE(pSource, nullptr);
    // Frame 0 of the turn player's device: its input at the tick's input
    // step, then an explosion's damage and a laser strike's cut from its
    // walk.
    for (uint32_t i = 0; i < c.uHeldBeforeInput; ++i) HeldTick();
    peers[0].OnLocalInput(kAim, -0.5f, true);
    peers[0].SendInputFrame(0);
    for (uint32_t i = 0; i < c.uHeldBeforeRest; ++i) HeldTick();
    peers[0].SendExplosion(0, kDamage.uX, kDamage.uY, kDamage.uRadius, kDamage.uStrength, kDamage.bOverride);
    peers[0].SendOMG(0, 4.0f, cut.data());
    for (uint32_t i = 0; i < c.uHeldBeforeRest + c.uHeldAfter; ++i) HeldTick();
    // Nothing of the frame before its tick.
    EXPECT_EQ(pSource->GetActionValue(kAim), 0.0f);
    EXPECT_TRUE(g_NetTurnLand.empty());
    EXPECT_TRUE(g_NetTurnWorldOrder.empty());
    Tick();  // simulates the frame: its input is read, its changes held
    EXPECT_EQ(pSource->GetActionValue(kAim), -0.5f);
    EXPECT_TRUE(g_NetTurnLand.empty());
    EXPECT_TRUE(g_NetTurnWorldOrder.empty());
    HeldTick();  // a hold after the frame hands nothing on either
    EXPECT_TRUE(g_NetTurnLand.empty());
    EXPECT_TRUE(g_NetTurnWorldOrder.empty());
    Tick();
    EXPECT_EQ(g_NetTurnLand, std::vector<NetTurnLandDamage>{kDamage});
    EXPECT_EQ(g_NetTurnWorldOrder, std::vector<std::string>{"cut"});
    NetGame::Shutdown();
  }
}

// The turn player's device hands its own changes on at the next tick that
// simulates a frame too, not in a held one between.
TEST_F(NetGameHeldTickTest, TheTurnPlayersOwnChangesWaitOutAHeldTickAsTheReceivedOnesDo) {
  StartMatchTurn(0);
  ASSERT_TRUE(TickUntil(NetGame::kState_LocalTurn));
  std::vector<uint8_t> cut(NetEventPacket::kDestructionRecordSize, 9);
  EXPECT_FALSE(NetGame::OnExplosion(10.0f, 20.0f, 5.0f, 1.0f, false));
  EXPECT_TRUE(NetGame::OnVEVEvivud(2.0f, cut.data()));
  HeldTick();
  EXPECT_TRUE(g_NetTurnLand.empty());
  EXPECT_TRUE(g_NetTurnWorldOrder.empty());
  Tick();
  EXPECT_EQ(g_NetTurnLand.size(), 1u);
  EXPECT_EQ(g_NetTurnWorldOrder, std::vector<std::string>{"cut"});
  NetGame::Shutdown();
}

// A frame's cut and girder reach another device's world in the order the
// turn player's device made them, which is its own world's order: the
// receiver takes a frame's events by their sequence numbers, not by the
// kind of packet or the slot each found free (a girder's "EventData" is
// stored ahead of a cut's "EventOMG" that came with it).
TEST_F(NetGameHeldTickTest, AFramesCutAndGirderReachEveryWorldInTheOrderTheyWereMade) {
  std::vector<uint8_t> cut(NetEventPacket::kDestructionRecordSize, 3);
  std::vector<uint8_t> girder(NetEventPacket::kGirderPayloadSize, 5);
  for (const bool bCutFirst : {true, false}) {
    SCOPED_TRACE(bCutFirst ? "the cut first" : "the girder first");
    const std::vector<std::string> made =
        bCutFirst ? std::vector<std::string>{"cut", "girder"} : std::vector<std::string>{"girder", "cut"};
    for (const bool bLocal : {true, false}) {
      SCOPED_TRACE(bLocal ? "the turn player's device" : "another device");
      g_NetTurnWorldOrder.clear();
      peers[0] = NetEventStream();
      peers[0].SetConfab(devices.confabs[1]);
      StartMatchTurn(bLocal ? 0 : 1);
      ASSERT_TRUE(TickUntil(bLocal ? NetGame::kState_LocalTurn : NetGame::kState_RemoteTurn));
      for (const std::string& strKind : made) {
        if (bLocal && strKind == "cut") NetGame::OnVEVEvivud(1.0f, cut.data());
        if (bLocal && strKind == "girder") NetGame::OnGirderPlaced(1.0f, girder.data() + 4);
        if (!bLocal && strKind == "cut") peers[0].SendOMG(0, 1.0f, cut.data());
        if (!bLocal && strKind == "girder")
          peers[0].SendData(NetEventPacket::kType_Girder, 0, girder.data(), static_cast<uint32_t>(girder.size()));
      }
      if (!bLocal) Tick();  // the frame's tick takes them
      Tick();
      EXPECT_EQ(g_NetTurnWorldOrder, made);
      NetGame::Shutdown();
    }
  }
}

// Turn messages count only from the device that plays the turn.
class NetGameTurnThreeTest : public NetGameTurnTest {
 protected:
  NetGameTurnThreeTest() : NetGameTurnTest(3) {}
};

TEST_F(NetGameTurnThreeTest, ATurnOverOrTurnDoneFromAnotherDeviceIsDropped) {
  StartMatchTurn(1);
  ASSERT_TRUE(TickUntil(NetGame::kState_RemoteTurn));
  SendFrom(2, "TurnOver");
  SendFrom(2, "TurnDone");
  Tick();
  EXPECT_EQ(NetGame::GetState(), NetGame::kState_RemoteTurn);
  EXPECT_TRUE(NetTurnLogHas("a \"TurnOver\" from device"));
  EXPECT_TRUE(NetTurnLogHas("a \"TurnDone\" from device"));
  SendFrom(1, "TurnDone");
  Tick();
  EXPECT_EQ(NetGame::GetState(), NetGame::kState_RemoteTurnOver);
}

// Players who leave during a turn are named once each; the last local
// player left alone is no longer in a match of two or more.
TEST_F(NetGameTurnThreeTest, PlayersWhoLeaveDuringATurnAreNamedAndTheLastLocalPlayerIsNoLongerInAMatchOfTwo) {
  QebPlatform::GamerImpl* pGamer = devices.confabs[0].GetRivals()[0].GetGamer().GetImpl();
  ASSERT_NE(pGamer, nullptr);
  pGamer->InsertInvolved(QebPlatform::kInvolvedType_OnlineMatchWithTwoOrMoreActivePlayers);
  const uint32_t kTwoOrMore = 1u << QebPlatform::kInvolvedType_OnlineMatchWithTwoOrMoreActivePlayers;
  StartMatchTurn(0);
  devices.Leave(2);
  Tick();  // not in a turn yet: nobody is named
  EXPECT_TRUE(g_NetTurnLeft.empty());
  ASSERT_TRUE(TickUntil(NetGame::kState_LocalTurn));
  EXPECT_EQ(g_NetTurnLeft, std::vector<std::string>{"Gamer"});
  EXPECT_NE(pGamer->GetInvolvedMask() & kTwoOrMore, 0u);  // one other is left
  Tick();
  EXPECT_EQ(g_NetTurnLeft.size(), 1u);  // named once
  devices.Leave(1);
  Tick();
  EXPECT_EQ(g_NetTurnLeft.size(), 2u);
  EXPECT_EQ(pGamer->GetInvolvedMask() & kTwoOrMore, 0u);
}

// A player who has left stays its teams' player: the next turn of its team
// begins with it and ends at once on the clock's release, the team no
// longer counts as present (the round ends it), and the repair after the
// turn finishes with the devices that are left. A team played here always
// counts; before any match is entered every team does.
TEST_F(NetGameTurnThreeTest, ATeamWhosePlayerHasLeftBeginsItsTurnAndEndsItAtOnceWithoutHoldingTheClock) {
  for (int32_t t = 0; t < 3; ++t) EXPECT_TRUE(NetGame::IsTeamRivalPresent(t)) << t;
  StartMatchTurn(0);
  ASSERT_TRUE(TickUntil(NetGame::kState_LocalTurn));
  for (int32_t t = 0; t < 3; ++t) EXPECT_TRUE(NetGame::IsTeamRivalPresent(t)) << t;
  devices.Leave(1);
  Tick();
  EXPECT_TRUE(NetGame::IsTeamRivalPresent(0));
  EXPECT_FALSE(NetGame::IsTeamRivalPresent(1));
  EXPECT_TRUE(NetGame::IsTeamRivalPresent(2));
  NetGame::EndTurn(false);
  ASSERT_TRUE(TickUntil(NetGame::kState_AwaitTurn));
  EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_Release);

  g_NetTurnLog.clear();
  NetGame::StartTurn(1);
  EXPECT_FALSE(NetGame::IsTurnRivalLocal());
  ASSERT_TRUE(TickUntil(NetGame::kState_RemoteTurnOver));
  EXPECT_FALSE(NetTurnLogHas("its turn cannot begin"));
  EXPECT_TRUE(NetTurnLogHas("rival 'Gamer' has left the game"));
  EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_Release);
  NetGame::EndTurn(false);
  ASSERT_TRUE(TickUntil(NetGame::kState_AwaitTurn));
  EXPECT_EQ(CNetSync::GetWaitMode(), CNetSync::kWait_Release);

  // The match object itself fails: no other device's player counts.
  devices.Leave(2);
  devices.confabs[0].Close();
  devices.Run();
  Tick();
  EXPECT_TRUE(NetGame::IsTeamRivalPresent(0));
  EXPECT_FALSE(NetGame::IsTeamRivalPresent(1));
  EXPECT_FALSE(NetGame::IsTeamRivalPresent(2));
  // A team nobody plays never counts.
  EXPECT_FALSE(NetGame::IsTeamRivalPresent(5));
}

// A device that leaves while its player's turn runs ends the turn on the
// others; the match's stale messages are cleared when the next one starts.
TEST_F(NetGameTurnTest, LeavingDuringOwnTurnSendsTurnDoneAndAStartClearsStaleTurnMessages) {
  // Left over from an earlier match: reported, except "TurnDone".
  SendFrom(1, "TurnOver");
  SendFrom(1, "Ballot");
  SendFrom(1, "TurnDone");
  QebAssertCapture asserts;
  StartMatchTurn(0);
  EXPECT_EQ(asserts.Count(), 2u);
  EXPECT_TRUE(asserts.HasExpression("0"));
  EXPECT_EQ(CountAt(0, "TurnDone"), 0u);
  ASSERT_TRUE(TickUntil(NetGame::kState_LocalTurn));
  CountAt(1, "TurnDone");
  NetGame::Shutdown();
  EXPECT_EQ(CountAt(1, "TurnDone"), 1u);
  EXPECT_EQ(InputSystem::FindSource("NetGame"), nullptr);
  EXPECT_EQ(TargetsOf(0), 0u);
  // Not in turn: nothing to end.
  StartMatchTurn(1);
  NetGame::Shutdown();
  EXPECT_EQ(CountAt(1, "TurnDone"), 0u);
}

// The end of the hot-seat time: sent by the turn player's device, applied
// through the turn statistics on every device, only while in hot-seat time.
TEST_F(NetGameTurnTest, TheEndOfTheHotSeatTimeIsSentByTheTurnPlayersDeviceAndAppliedOnEveryDevice) {
  const struct {
    bool bNetwork;
    bool bLocalTurn;
    bool bHotSeat;
    bool bRequested;
    bool bSent;
  } kCases[] = {
      {false, false, true, true, false}, {false, false, false, false, false}, {true, true, true, true, true},
      {true, true, false, false, false}, {true, false, true, false, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.bNetwork << c.bLocalTurn << c.bHotSeat);
    NetGame::ResetAll();
    g_iNetTurnHotSeatEnds = 0;
    if (c.bNetwork) {
      StartMatchTurn(c.bLocalTurn ? 0 : 1);
      ASSERT_TRUE(TickUntil(c.bLocalTurn ? NetGame::kState_LocalTurn : NetGame::kState_RemoteTurn));
    }
    CountAt(1, "EventSmall");
    g_bNetTurnHotSeat = c.bHotSeat;
    NetGame::RequestEndOfHotSeat();
    EXPECT_EQ(NetGame::IsEndOfHotSeatRequested(), c.bRequested);
    NetGame::SendState();
    EXPECT_EQ(g_iNetTurnHotSeatEnds, c.bRequested ? 1 : 0);
    EXPECT_FALSE(NetGame::IsEndOfHotSeatRequested());
    EXPECT_EQ(CountAt(1, "EventSmall"), c.bSent ? 1u : 0u);
  }
  // A receiver applies the sender's type-9 event in the tick of its frame.
  NetGame::ResetAll();
  StartMatchTurn(1);
  ASSERT_TRUE(TickUntil(NetGame::kState_RemoteTurn));
  g_iNetTurnHotSeatEnds = 0;
  g_bNetTurnHotSeat = true;
  peers[0].SendSmall(NetEventPacket::kType_EndOfHotSeat, 0);
  Tick();
  EXPECT_EQ(g_iNetTurnHotSeatEnds, 1);
}

}  // namespace

// The lobby flow's state machine on the platform stack: joining, leaving,
// cancelling, the slot counts a host advertises, the searches' polls and the
// access checks. The flow's clock is the time each test passes to Update.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/GameState.h"
#include "game/app/GuiTextLib.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetDcDetect.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/VoiceChatState.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformDataFormImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "tests/game/input/InputTestSupport.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/game/netplay/RecordingPlatform.h"
#include "tests/game/netplay/StoreLobbySupport.h"
#include "tests/support/CipherClasses.h"
#include "tests/support/LobbyMatch.h"
#include "tests/support/PlatformPump.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SourceData.h"
#include "tests/support/StoreFriendProcess.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

class NetSetupFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pFiles = QebGetDefaultFileSystem();
    if (m_pFiles) m_pFiles->AddRef();
    m_pRoot = XMultiStorage::Create();
    m_pRoot->AddStorage(m_pFiles);
    m_pRoot->AddAlias("bootScripts", (test_support::SourceDataFolder() + "/").c_str(), m_pFiles);
    QebSetDefaultFileSystem(m_pRoot.Get());
    GameState::GetInstance()->Reset();
    GameState::GetInstance()->RequestState(kGameState_FrontEnd);
    GameState::GetInstance()->ApplyRequestedState();
    VoiceChatState::Reset();
    Boot();
    m_pNet = NetSetup::Create();
    ASSERT_NE(m_pNet, nullptr);
  }
  void TearDown() override {
    Platform::CloseConfab();
    Platform::StopFinder();
    NetSetup::Destroy();
    VoiceChatState::Reset();
    // A case that left the platform busy must not fail the next one's boot.
    EXPECT_TRUE(test_support::ShutDownPlatform())
        << "the platform is still at step " << Platform::GetPumpStep();
    Platform::SetConfab(QebPlatform::Confab());
    GameState::GetInstance()->Reset();
    QebSetDefaultFileSystem(m_pFiles);
    if (m_pFiles) m_pFiles->Release();
  }
  static void Boot() {
    ASSERT_TRUE(test_support::ShutDownPlatform())
        << "the platform is still at step " << Platform::GetPumpStep();
    Platform::Initialise();
    ASSERT_TRUE(PumpUntil([] { return Platform::GetPumpStep() == Platform::kStep_Watch; }))
        << "the boot is at step " << Platform::GetPumpStep();
    ASSERT_EQ(Platform::GetPortal().GetResult(), QebPlatform::kResult_Running);
  }
  static bool PumpUntil(const std::function<bool()>& condition) {
    return test_support::PumpPlatformUntil(condition);
  }
  // Updates at the time given, the platform pumped after each, until the
  // flow is idle; the states passed, in order. Each step of the flow's
  // clock waits for a whole pass of the platform's thread, so the clock
  // never outruns the work the flow waits for.
  std::vector<int32_t> RunToIdle(float& fNow, float fStep) {
    std::vector<int32_t> states{m_pNet->GetState()};
    for (int i = 0; i < 5000 && m_pNet->IsBusy(); ++i) {
      m_pNet->Update(fNow);
      if (m_pNet->GetState() != states.back()) states.push_back(m_pNet->GetState());
      Platform::Pump(false);
      EXPECT_TRUE(test_support::AwaitPlatformPass()) << "the platform's thread made no pass";
      fNow += fStep;
    }
    return states;
  }
  static bool Contains(const std::vector<int32_t>& states, const std::vector<int32_t>& wanted) {
    size_t i = 0;
    for (const int32_t s : states)
      if (i < wanted.size() && s == wanted[i]) ++i;
    return i == wanted.size();
  }
  // The stack started again, logged on to the service.
  static void BootOnStoreService(const test_support::StoreServiceProcess& service) {
    Platform::Shutdown();
    ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
    ASSERT_TRUE(service.IsReady());
    const test_support::ScopedEnvironment storeSocket("ZARNS_STORE_SOCKET", service.GetSocket());
    ASSERT_NO_FATAL_FAILURE(Boot());
    ASSERT_TRUE(sys::IsStoreOnline());
  }
  uint64_t Me() const { return Platform::GetPortal().GetGamers()[0].GetCode(); }
  // The stack started again on the service, and a friend on a device of
  // its own who hosts a lobby and has invited this device's gamer to it:
  // the friend, and its lobby in uLobby (0 when the boot or the invitation
  // failed, which is reported).
  std::unique_ptr<test_support::StoreFriendProcess> BootWithInvitingFriend(
      const test_support::StoreServiceProcess& service, uint64_t& uLobby) {
    uLobby = 0;
    test_support::RegisterCipherClasses();
    BootOnStoreService(service);
    if (::testing::Test::HasFatalFailure()) return nullptr;
    auto pal = std::make_unique<test_support::StoreFriendProcess>(service, Me());
    uLobby = pal->WaitForInvitation(60000);
    EXPECT_NE(uLobby, 0u) << pal->GetLog();
    return pal;
  }

  IXStorage* m_pFiles = nullptr;
  QebPtr<XMultiStorage> m_pRoot;
  NetSetup* m_pNet = nullptr;
};

const std::vector<int32_t> kLeaveStates = {26, 27, 28, 29, 0};

TEST_F(NetSetupFlowTest, AStartWhileBusyIsRefusedAndEveryStartClearsTheErrorAndTheCancel) {
  ASSERT_TRUE(m_pNet->JoinFoundMatch(3));  // nothing found: fails with -5
  EXPECT_FALSE(m_pNet->StartHostingLobby());
  EXPECT_FALSE(m_pNet->StartQuickMatch());
  EXPECT_FALSE(m_pNet->LeaveSession());
  EXPECT_FALSE(m_pNet->RequestState34());
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_JoinFound);
  float fNow = 1.0f;
  const std::vector<int32_t> states = RunToIdle(fNow, 0.1f);
  EXPECT_TRUE(Contains(states, {23, 26, 27, 28, 29, 0}));
  EXPECT_EQ(m_pNet->GetErrorCode(), NetSetup::kError_JoinFailed);
  m_pNet->RequestCancel();
  ASSERT_TRUE(m_pNet->LeaveSession());
  EXPECT_EQ(m_pNet->GetErrorCode(), 0);
  EXPECT_FALSE(m_pNet->IsCancelRequested());
  EXPECT_TRUE(m_pNet->GetKeepClosed());
}

TEST_F(NetSetupFlowTest, ACancelIsReadOnlyInItsStatesAndEndsTheFlowWithMinusOneThroughTheLeaveStates) {
  const std::vector<int32_t> kReading = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 18, 19, 20, 21, 33};
  for (const int32_t iState : kReading) {
    SCOPED_TRACE(iState);
    m_pNet->SetState(iState);
    m_pNet->RequestCancel();
    m_pNet->RunStateMachine(1.0f);
    EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_LeaveClose);
    EXPECT_EQ(m_pNet->GetErrorCode(), -1);
    EXPECT_TRUE(m_pNet->IsCancelRequested());  // kept until the next start
    m_pNet->SetState(0);
  }
  // Joining passes to state 24, which reads it.
  Platform::JoinMatch(test_support::LobbyMatch(0xF00Du));
  ASSERT_TRUE(m_pNet->AcceptMatchInvite(test_support::LobbyMatch(0xBEEFu)));
  m_pNet->RequestCancel();
  float fNow = 1.0f;
  EXPECT_TRUE(Contains(RunToIdle(fNow, 0.1f), {22, 24, 26, 27, 28, 29, 0}));
  EXPECT_EQ(m_pNet->GetErrorCode(), -1);
  EXPECT_FALSE(Platform::GetConfab().IsActive());
  // States that do not read it carry on.
  for (const int32_t iState : {13, 16, 25, 36}) {
    SCOPED_TRACE(iState);
    m_pNet->SetState(iState);
    m_pNet->RunStateMachine(1.0f);
    EXPECT_EQ(m_pNet->GetState(), iState);
  }
  m_pNet->SetState(0);
  m_pNet->RunStateMachine(1.0f);
  EXPECT_EQ(m_pNet->GetState(), 0);
}

// A friend's lobby on the store service, on a device of its own. The
// flow's updates are given their times; the platform is pumped between
// them, by the clock, until the other program has answered.
TEST_F(NetSetupFlowTest, AJoinedLobbyIsReportedOnlyAfterItsSettleTimeAndAPendingOneFailsAtThirtyFiveSeconds) {
  test_support::StoreServiceProcess service;
  uint64_t uLobby = 0;
  const auto pal = BootWithInvitingFriend(service, uLobby);
  ASSERT_NE(uLobby, 0u);
  // (The friend's lobby is joined as the invited player's: it is the
  // friend's invitation, not accepted.)
  m_pNet->SetFoundMatches({test_support::LobbyMatch(0xBEEFu), test_support::LobbyMatch(uLobby, Me())});
  ASSERT_TRUE(m_pNet->JoinFoundMatch(1));
  m_pNet->Update(10.0f);
  ASSERT_EQ(m_pNet->GetState(), NetSetup::kState_JoinWait);
  ASSERT_TRUE(Platform::GetConfab().IsActive());
  EXPECT_EQ(Platform::GetConfab().GetSessionCode(), uLobby);
  ASSERT_TRUE(store_lobby::TickFor(
      [] {
        return Platform::GetConfab().GetResult() == QebPlatform::kResult_Running &&
               store_lobby::FriendOf(Platform::GetConfab()) != 0;
      },
      60.0, false))
      << pal->GetLog();
  m_pNet->Update(11.0f);
  m_pNet->Update(13.0f);  // running, but not after the settle time
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_JoinWait);
  m_pNet->Update(13.1f);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_Idle);
  EXPECT_EQ(m_pNet->GetErrorCode(), 0);
  EXPECT_EQ(m_pNet->GetNumOccupiedSlots(), 1u + Platform::GetPortal().GetGamers().size());
  EXPECT_FALSE(m_pNet->GetKeepClosed());

  // A lobby whose match object stays pending (no device runs a confab in
  // it, so no master ever answers): -5 at the deadline.
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(service.GetSocket(), 0, "Other", 5000));
  const uint64_t uBare = store_lobby::BareLobby(other);
  ASSERT_NE(uBare, 0u);
  ASSERT_TRUE(m_pNet->AcceptMatchInvite(test_support::LobbyMatch(uBare, Me())));
  m_pNet->Update(20.0f);
  ASSERT_EQ(m_pNet->GetState(), NetSetup::kState_JoinWait);
  // The store let this device in; once its answer is handled, and sixty
  // platform ticks later, the match object still waits for a master.
  char szJoined[80];
  std::snprintf(szJoined, sizeof szJoined, "lobby 0x%016" PRIX64 " 0x%016" PRIX64 " joined", uBare,
                sys::GetStoreUserId());
  ASSERT_TRUE(
      store_lobby::TickFor([&] { return service.GetLog().find(szJoined) != std::string::npos; }, 30.0, false))
      << service.GetLog();
  ASSERT_TRUE(store_lobby::HoldForTicks(60, false));
  EXPECT_EQ(Platform::GetConfab().GetResult(), QebPlatform::kResult_Pending);
  m_pNet->Update(54.9f);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_JoinWait);
  EXPECT_TRUE(m_pNet->TakeJoinedFromInvite());
  m_pNet->Update(55.0f);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_LeaveClose);
  EXPECT_EQ(m_pNet->GetErrorCode(), NetSetup::kError_JoinFailed);
}

// An invitation accepted while the store still works on the join of an
// earlier lobby: the service is held still while the first confab sends its
// open, is closed, and the invited lobby's confab sends its own, so that
// both joins and the kill between them wait for its answers. The closed
// confab hears its open was aborted and ends at once; the store's late entry into
// the first lobby is left and takes nothing from the invited one, whose
// confab runs with the friend, and the flow is in its lobby, long before the
// closed confab's 60 s or the join's 35 s deadline.
TEST_F(NetSetupFlowTest, AnInvitationAcceptedWhileAnEarlierJoinIsOnItsWayOpensTheInvitedLobby) {
  test_support::StoreServiceProcess service;
  uint64_t uInvited = 0;
  const auto pal = BootWithInvitingFriend(service, uInvited);
  ASSERT_NE(uInvited, 0u);
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(service.GetSocket(), 0, "Other", 5000));
  const uint64_t uFirst = store_lobby::BareLobby(other);
  ASSERT_NE(uFirst, 0u);
  // Every page the main thread sent so far handled by the pump thread.
  const auto settlePages = [] {
    for (int i = 0; i < 8; ++i) {
      Platform::Pump(false);
      ASSERT_TRUE(test_support::AwaitPlatformPass()) << "the platform's thread made no pass";
    }
  };

  ASSERT_TRUE(service.Pause());
  Platform::JoinMatch(test_support::LobbyMatch(uFirst));
  const QebPlatform::Confab first = Platform::GetConfab();
  ASSERT_NO_FATAL_FAILURE(settlePages());
  ASSERT_TRUE(m_pNet->AcceptMatchInvite(test_support::LobbyMatch(uInvited, Me())));
  m_pNet->Update(10.0f);
  ASSERT_EQ(m_pNet->GetState(), NetSetup::kState_JoinWait);
  ASSERT_NO_FATAL_FAILURE(settlePages());
  // The closed confab heard its open aborted and ended, the store still held.
  EXPECT_FALSE(first.IsActive());
  ASSERT_TRUE(service.Resume());

  const QebPlatform::Confab invited = Platform::GetConfab();
  EXPECT_EQ(invited.GetSessionCode(), uInvited);
  ASSERT_TRUE(store_lobby::TickFor(
      [&] {
        return !first.IsActive() && invited.GetResult() == QebPlatform::kResult_Running &&
               store_lobby::FriendOf(invited) != 0;
      },
      60.0, false))
      << "the first confab is " << (first.IsActive() ? "still active" : "ended")
      << ", the invited one's result is " << invited.GetResult() << "\n"
      << service.GetLog();
  m_pNet->Update(13.1f);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_Idle);
  EXPECT_EQ(m_pNet->GetErrorCode(), 0);
  // The first join was on its way: the store let this device into the
  // first lobby after the kill, and it left again.
  char szFirst[80];
  std::snprintf(szFirst, sizeof szFirst, "lobby 0x%016" PRIX64 " 0x%016" PRIX64, uFirst,
                sys::GetStoreUserId());
  std::vector<sys::StoreEvent> events;
  EXPECT_TRUE(store_lobby::TickFor(
      [&] {
        other.Poll(events);
        const sys::StoreLobbyRecord* pLobby = other.FindLobby(uFirst);
        return pLobby != nullptr && pLobby->members == std::vector<uint64_t>{other.GetUserId()} &&
               service.GetLog().find(std::string(szFirst) + " left") != std::string::npos;
      },
      10.0, false))
      << service.GetLog();
  EXPECT_NE(service.GetLog().find(std::string(szFirst) + " joined"), std::string::npos);
}

// The service's update, one a tick, runs the flow on the program's clock:
// ticks that go far faster than real time (undrawn fixed steps) do not
// pass the hosting's 20 s deadline while the platform has not answered.
// 1,300 updates are 21.7 s of ticks, run here in well under 20 s. (The
// store lobby hosted in the end is the program tests' case.)
TEST_F(NetSetupFlowTest, TheServicesUpdatesTimeTheHostingDeadlineOnTheProgramsClockNotByTheirCount) {
  ASSERT_TRUE(m_pNet->StartHostingLobby());
  for (int i = 0; i < 1300; ++i) m_pNet->LogicalUpdate(1.0f / 60.0f);  // the platform never pumped
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_HostWait);
  EXPECT_EQ(m_pNet->GetErrorCode(), 0);
}

TEST_F(NetSetupFlowTest, AnIndexOutsideTheListAndAnEmptyInvitationFailWithMinusFiveWithoutJoining) {
  m_pNet->SetFoundMatches({test_support::LobbyMatch(0xF00Du)});
  struct Row {
    const char* pszCase;
    std::function<bool(NetSetup&)> start;
  } const kRows[] = {
      {"past the end", [](NetSetup& net) { return net.JoinFoundMatch(1); }},
      {"negative", [](NetSetup& net) { return net.JoinFoundMatch(-1); }},
      {"an empty invitation", [](NetSetup& net) { return net.AcceptMatchInvite(QebPlatform::Match()); }},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    ASSERT_TRUE(row.start(*m_pNet));
    float fNow = 1.0f;
    const std::vector<int32_t> states = RunToIdle(fNow, 0.1f);
    EXPECT_TRUE(Contains(states, kLeaveStates));
    EXPECT_FALSE(Contains(states, {24}));
    EXPECT_EQ(m_pNet->GetErrorCode(), NetSetup::kError_JoinFailed);
    EXPECT_FALSE(Platform::GetConfab().IsActive());
    EXPECT_FALSE(m_pNet->TakeJoinedFromInvite());
  }
}

TEST_F(NetSetupFlowTest, AQuickMatchWaitsForASecondRivalAndARankedOneForExactlyItsCount) {
  struct Row {
    int32_t iState;
    uint32_t uNeeded;  // rivals that end the wait
  } const kRows[] = {{4, 2}, {8, 4}, {12, 2}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.iState);
    // This device's lobby; each friend joins from a device of its own.
    lobby_support::Devices devices({1});
    devices.Play(0);
    QebPlatform::Confab confab = Platform::GetConfab();
    ASSERT_TRUE(confab.IsActive());
    const uint32_t uLocal = static_cast<uint32_t>(confab.GetRivals().size());
    m_pNet->SetState(row.iState);
    uint64_t uFriend = 0xF000u;
    for (uint32_t uRivals = uLocal; uRivals < 5; ++uRivals) {
      m_pNet->RunStateMachine(1.0f);
      const bool bDone = row.iState == 4 ? uRivals >= row.uNeeded : uRivals == row.uNeeded;
      EXPECT_EQ(m_pNet->GetState(), bDone ? 0 : row.iState) << uRivals << " rivals";
      if (bDone) break;
      devices.Join({{++uFriend, "Friend"}});
      ASSERT_TRUE(devices.AllKnow());
    }
    EXPECT_EQ(m_pNet->GetErrorCode(), 0);
    m_pNet->SetState(0);
  }
  // The match object gone while waiting for players: -1.
  Platform::SetConfab(QebPlatform::Confab());
  m_pNet->SetState(4);
  m_pNet->RunStateMachine(1.0f);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_LeaveClose);
  EXPECT_EQ(m_pNet->GetErrorCode(), -1);
}

// Device 0 leads this lobby without having hosted it (as a member made
// master when its host left): its roster's changes set the advert's counts
// but send nothing of themselves; only a dirty advert goes (the hosting
// device's own re-sends are the store case below).
TEST_F(NetSetupFlowTest, AHostAdvertisesThePlayerCountLessItsRivalsAndMarksTheAdvertWhenTheCountChanges) {
  m_pNet->RebuildOptionTables();
  m_pNet->SelectOption(2, 4);  // six players
  ASSERT_EQ(m_pNet->GetSelectedOptionValue(2), 6u);
  lobby_support::Devices devices({1});
  devices.Play(0);
  QebPlatform::Confab confab = Platform::GetConfab();
  ASSERT_TRUE(confab.IsMaster());
  ASSERT_FALSE(m_pNet->IsHostingLobby());
  uint64_t uFriend = 0xF000u;
  while (confab.GetRivals().size() < 3 && devices.AllKnow()) devices.Join({{++uFriend, "Friend"}});
  ASSERT_EQ(confab.GetRivals().size(), 3u);
  m_pNet->Update(1.0f);
  EXPECT_EQ(m_pNet->GetPubSlots(), 3);
  EXPECT_EQ(m_pNet->GetPriSlots(), 0);
  EXPECT_EQ(m_pNet->GetMatchData().Slots, 6u);
  // The advert was dirty: the idle state refreshes it (state 30) and ends
  // idle again.
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_Idle);
  m_pNet->Update(1.1f);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_AdvertUpdate);
  float fNow = 1.2f;
  EXPECT_TRUE(Contains(RunToIdle(fNow, 0.1f), {30, 31, 0}));
  EXPECT_FALSE(m_pNet->IsAdvertDirty());
  // A friend leaving changes the counts again and sends nothing.
  devices.Leave(1);
  m_pNet->Update(fNow);
  EXPECT_EQ(m_pNet->GetKnownRivalCount(), 2u);
  EXPECT_EQ(m_pNet->GetPubSlots(), 4);
  m_pNet->Update(fNow + 0.1f);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_Idle);
}

// A hosted lobby of three on a store service: each change of its roster
// sends its advert again (state 30), so the free public slots another user's
// search reads follow the players: 3 - 2 once a friend is in, 3 - 1 again
// once the friend has gone.
TEST_F(NetSetupFlowTest, AHostsStoreAdvertFollowsItsRosterAsASeatFillsAndEmpties) {
  test_support::RegisterCipherClasses();
  test_support::StoreServiceProcess service;
  ASSERT_NO_FATAL_FAILURE(BootOnStoreService(service));
  ASSERT_TRUE(m_pNet->StartHostingLobby(3));
  ASSERT_TRUE(store_lobby::TickFor([this] { return !m_pNet->IsBusy(); }, 60.0));
  ASSERT_EQ(m_pNet->GetErrorCode(), 0);
  QebPlatform::Confab confab = Platform::GetConfab();
  ASSERT_TRUE(confab.IsActive() && confab.IsMaster());
  EXPECT_TRUE(m_pNet->IsHostingLobby());
  const uint64_t uLobby = confab.GetSessionCode();
  ASSERT_NE(uLobby, 0u);
  sys::StoreClient other;
  ASSERT_TRUE(other.Connect(service.GetSocket(), 0, "Other", 5000));
  // The advert's free public slots as the other user's search reads them.
  const auto SearchShows = [&other, uLobby](const char* pszPubSlots) {
    std::vector<sys::StoreEvent> events;
    return store_lobby::TickFor(
        [&] {
          other.RequestLobbyList();
          for (int i = 0; i < 20; ++i) other.Poll(events);
          return other.GetLobbyData(uLobby, "_PubSlots") == pszPubSlots;
        },
        30.0);
  };
  std::vector<int32_t> states;
  const auto Watch = [this, &states] {
    if (states.empty() || states.back() != m_pNet->GetState()) states.push_back(m_pNet->GetState());
  };
  {
    test_support::StoreFriendProcess joiner(service, test_support::StoreFriendProcess::JoinLobby{uLobby});
    ASSERT_TRUE(store_lobby::TickFor(
        [&] {
          Watch();
          return store_lobby::FriendOf(confab) != 0 && m_pNet->GetKnownRivalCount() == 2u &&
                 !m_pNet->IsBusy();
        },
        60.0))
        << joiner.GetLog();
    EXPECT_TRUE(Contains(states, {NetSetup::kState_AdvertUpdate, NetSetup::kState_AdvertUpdateWait, 0}));
    EXPECT_EQ(m_pNet->GetPubSlots(), 1);
    EXPECT_TRUE(SearchShows("1")) << other.GetLobbyData(uLobby, "_PubSlots");
  }
  states.clear();
  ASSERT_TRUE(store_lobby::TickFor(
      [&] {
        Watch();
        return m_pNet->GetKnownRivalCount() == 1u && !m_pNet->IsBusy();
      },
      60.0));
  EXPECT_TRUE(Contains(states, {NetSetup::kState_AdvertUpdate, NetSetup::kState_AdvertUpdateWait, 0}));
  EXPECT_EQ(m_pNet->GetPubSlots(), 2);
  EXPECT_TRUE(SearchShows("2")) << other.GetLobbyData(uLobby, "_PubSlots");
  EXPECT_EQ(m_pNet->GetErrorCode(), 0);
}

// A member left master of a lobby it joined has no finder announcing it:
// a changed advert is dropped there, not sent to fail with -2 while the
// lobby goes on.
TEST_F(NetSetupFlowTest, AMemberMadeMasterWhenItsHostLeftDropsAChangedAdvertWithoutAnError) {
  test_support::RegisterCipherClasses();
  test_support::StoreServiceProcess service;
  ASSERT_NO_FATAL_FAILURE(BootOnStoreService(service));
  std::vector<int32_t> states;
  const auto Watch = [this, &states] {
    if (states.empty() || states.back() != m_pNet->GetState()) states.push_back(m_pNet->GetState());
  };
  {
    test_support::StoreFriendProcess pal(service, Me());
    const uint64_t uLobby = pal.WaitForInvitation(60000);
    ASSERT_NE(uLobby, 0u) << pal.GetLog();
    m_pNet->SetFoundMatches({test_support::LobbyMatch(uLobby, Me())});
    ASSERT_TRUE(m_pNet->JoinFoundMatch(0));
    ASSERT_TRUE(store_lobby::TickFor(
        [&] { return !m_pNet->IsBusy() && store_lobby::FriendOf(Platform::GetConfab()) != 0; }, 60.0))
        << pal.GetLog();
    ASSERT_EQ(m_pNet->GetErrorCode(), 0);
    EXPECT_FALSE(m_pNet->IsHostingLobby());
    EXPECT_FALSE(Platform::GetConfab().IsMaster());
  }
  ASSERT_TRUE(store_lobby::TickFor(
      [&] {
        Watch();
        const QebPlatform::Confab confab = Platform::GetConfab();
        return confab.IsActive() && confab.IsMaster() && store_lobby::FriendOf(confab) == 0;
      },
      60.0));
  // The new master's own change of the lobby (its scheme, say).
  m_pNet->MarkAdvertDirty();
  ASSERT_TRUE(store_lobby::HoldForTicks(120, true, Watch));
  EXPECT_TRUE(Platform::GetConfab().IsActive());
  EXPECT_FALSE(m_pNet->IsAdvertDirty());
  EXPECT_EQ(std::count(states.begin(), states.end(), NetSetup::kState_AdvertUpdate), 0);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_Idle);
  EXPECT_EQ(m_pNet->GetErrorCode(), 0);
}

TEST_F(NetSetupFlowTest, EmptyingTheLobbySlotsStartsTheRoundsWonAgain) {
  NUI_Cache* pCache = NUI_Cache::Create();
  ASSERT_NE(pCache, nullptr);
  pCache->SetRoundsWon(0, 2);
  pCache->SetRoundsWon(3, 1);
  // A new lobby: the rounds of the last one do not carry over.
  ASSERT_TRUE(m_pNet->StartLobbySearch());
  EXPECT_EQ(pCache->GetRoundsWon(0), 0);
  EXPECT_EQ(pCache->GetRoundsWon(3), 0);
  pCache->SetRoundsWon(1, 4);
  m_pNet->ClearLobbySlots();
  EXPECT_EQ(pCache->GetRoundsWon(1), 0);
  NUI_Cache::Destroy();
}

// (The store target's own refusal is the front end's tests' case.)
TEST_F(NetSetupFlowTest, WithoutAPlatformHostingFailsWithMinusTwoThroughTheLeaveStates) {
  Platform::Shutdown();
  ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
  ASSERT_TRUE(m_pNet->StartHostingLobby());
  float fNow = 1.0f;
  EXPECT_TRUE(Contains(RunToIdle(fNow, 0.05f), {19, 20, 26, 27, 28, 29, 0}));
  EXPECT_EQ(m_pNet->GetErrorCode(), NetSetup::kResult_NetworkError);
  EXPECT_FALSE(m_pNet->GetKeepClosed());
  EXPECT_FALSE(Platform::GetConfab().IsActive());
}

// A store service with no lobby: the search's finder runs without matches.
TEST_F(NetSetupFlowTest, ALobbySearchThatFindsNothingPollsFiveTimesTwoSecondsApartAndEndsIdleWithoutError) {
  Platform::Shutdown();
  ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
  test_support::StoreServiceProcess service;
  ASSERT_TRUE(service.IsReady());
  {
    const test_support::ScopedEnvironment storeSocket("ZARNS_STORE_SOCKET", service.GetSocket());
    Boot();
  }
  ASSERT_TRUE(PumpUntil([] { return sys::IsStoreOnline(); }));
  ASSERT_TRUE(m_pNet->StartLobbySearch());
  EXPECT_TRUE(m_pNet->GetKeepClosed());
  float fNow = 0.0f;
  m_pNet->Update(fNow);  // the search page
  ASSERT_EQ(m_pNet->GetState(), NetSetup::kState_LobbySearchPoll);
  ASSERT_TRUE(PumpUntil([] { return Platform::GetFinder().GetResult() == QebPlatform::kResult_Running; }));
  std::vector<float> pollTimes;
  uint32_t uAttempts = 0;
  for (int i = 0; i < 200 && m_pNet->GetState() == NetSetup::kState_LobbySearchPoll; ++i) {
    fNow += 0.25f;
    m_pNet->Update(fNow);
    if (m_pNet->GetSearchAttempts() != uAttempts) {
      uAttempts = m_pNet->GetSearchAttempts();
      pollTimes.push_back(fNow);
    }
    Platform::Pump(false);
    ASSERT_TRUE(test_support::AwaitPlatformPass());
  }
  EXPECT_EQ(pollTimes, (std::vector<float>{0.25f, 2.5f, 4.75f, 7.0f, 9.25f}));
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_LeaveClose);
  float fLeave = fNow;
  EXPECT_TRUE(Contains(RunToIdle(fLeave, 0.1f), kLeaveStates));
  EXPECT_EQ(m_pNet->GetErrorCode(), 0);
  EXPECT_TRUE(m_pNet->GetFoundMatches().empty());
  // The finder was stopped by the leave (no "OnlineKillReq" needed).
  EXPECT_NE(Platform::GetFinder().GetResult(), QebPlatform::kResult_Running);
  Platform::Shutdown();
  ASSERT_TRUE(PumpUntil([] { return Platform::IsPumpIdle(); }));
}

}  // namespace

namespace {

TEST_F(NetSetupFlowTest, MatchAttributesOpenSlotsByTheLargestCountAndAdvertiseTheSmallest) {
  struct Row {
    const char* pszCase;
    uint8_t n2, n4, n6;
    int32_t iPubSlots;
    uint32_t uInUse;
  } const kRows[] = {
      {"two", 1, 0, 0, 2, 2},
      {"four and six", 0, 1, 1, 4, 6},
      {"none keeps the slots", 0, 0, 0, 4, 2},
      {"two and six", 1, 0, 1, 2, 6},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    uint8_t choices[NetSetup::kQuickMatchRequestSize] = {row.n2, row.n4, row.n6, 1, 0, 1, 0, 0, 0, 1, 0, 1};
    m_pNet->SendMatchAttr(choices);
    EXPECT_EQ(m_pNet->GetPubSlots(), row.iPubSlots);
    EXPECT_EQ(m_pNet->GetPriSlots(), 0);
    const NetSetup::MatchStatus& st = m_pNet->GetLobbyState();
    for (uint32_t i = 0; i < NetSetup::kMaxLobbyPlayers; ++i)
      EXPECT_EQ(st.Players[i].SlotInUse, i < row.uInUse ? 1 : 0) << i;
    EXPECT_EQ(st.NumPlayers6, row.n6);
    EXPECT_EQ(st.SchemeClassic, 1);
    EXPECT_EQ(st.SchemePro, 1);
    EXPECT_EQ(st.SchemeBeginner, 0);
    EXPECT_EQ(st.ShowCancelButton, 1);
    EXPECT_EQ(st.Time, -1.0f);
  }
}

// A "MatchStatusAck" page as the platform answers, with entries named by
// their codes.
QebPlatform::Docket StatusAnswer(const std::vector<uint64_t>& codes) {
  QebPlatform::Matron& matron = Platform::GetMatronRef();
  QebPlatform::Docket answer = matron.CreateDocket("MatchStatusAck");
  answer.SetSint32("Version", 7);
  answer.SetBool("NumPlayers4", true);
  answer.SetFloat32("Time", 12.5f);
  answer.SetBool("MatchingError", true);
  std::vector<QebPlatform::Docket> list;
  for (const uint64_t uCode : codes) {
    QebPlatform::Docket entry = matron.CreateDocket("MatchStatusAckPlayer");
    entry.SetBool("SlotInUse", true);
    entry.SetBool("PlayerFound", uCode != 0);
    entry.SetString("PlayerName", ("P" + std::to_string(uCode)).c_str());
    entry.SetUint64("ConfabCode", uCode);
    list.push_back(entry);
  }
  answer.SetVector("MatchStatusAckPlayerList", list);
  return answer;
}

TEST_F(NetSetupFlowTest, AStatusAnswerListsTheLocalPlayerFirstAndAShortListFillsOnlyItsEntries) {
  NetSetup::MatchStatus status;
  status.ShowCancelButton = 1;
  NetSetup::ReadMatchStatusAnswer(StatusAnswer({11, 12, 13, 99, 15, 16}), 99, status);
  EXPECT_EQ(status.Players[0].ConfabCode, 99u);
  EXPECT_EQ(status.Players[0].PlayerName, XString("P99"));
  EXPECT_EQ(status.Players[3].ConfabCode, 11u);
  EXPECT_EQ(status.Players[1].ConfabCode, 12u);
  EXPECT_EQ(status.Version, 7u);
  EXPECT_EQ(status.NumPlayers4, 1);
  EXPECT_EQ(status.Time, 12.5f);
  EXPECT_EQ(status.MatchingError, 1);

  // Three entries (and an eighth-long list) read only what is there.
  NetSetup::MatchStatus shorter;
  shorter.Players[4].ConfabCode = 55;
  NetSetup::ReadMatchStatusAnswer(StatusAnswer({21, 22, 23}), 0, shorter);
  EXPECT_EQ(shorter.Players[2].ConfabCode, 23u);
  EXPECT_EQ(shorter.Players[3].ConfabCode, 0u);
  EXPECT_EQ(shorter.Players[4].ConfabCode, 55u);
  NetSetup::MatchStatus longer;
  NetSetup::ReadMatchStatusAnswer(StatusAnswer({1, 2, 3, 4, 5, 6, 7, 8}), 8, longer);
  EXPECT_EQ(longer.Players[5].ConfabCode, 6u);  // the eighth is past the block, not swapped in
  EXPECT_EQ(longer.Players[0].ConfabCode, 1u);
}

TEST_F(NetSetupFlowTest, TheGamerDetailsPageCarriesTheLeaderboardIdUnlessItIsTheNoneValue) {
  const QebPlatform::Docket none = NetSetup::CreateGamerDetailsPage(0x42, true, NetSetup::kNoLeaderboardId);
  const QebPlatform::Docket all = NetSetup::CreateGamerDetailsPage(0x42, true, 0xFFFFFFFFFFFFFFFFull);
  ASSERT_TRUE(none.IsValid());
  uint64_t uTarget = 0;
  ASSERT_TRUE(none.GetUint64("TargetGamerCode", uTarget));
  EXPECT_EQ(uTarget, 0x42u);
  bool bFor = false;
  ASSERT_TRUE(none.GetBool("ForLeaderBoard", bFor));
  EXPECT_TRUE(bFor);
  // Not written: the field keeps the form's empty value.
  uint64_t uId = 1;
  ASSERT_TRUE(none.GetUint64("GamerLeaderboardID", uId));
  EXPECT_EQ(uId, 0u);
  ASSERT_TRUE(all.GetUint64("GamerLeaderboardID", uId));
  EXPECT_EQ(uId, 0xFFFFFFFFFFFFFFFFull);
  const QebPlatform::Docket zero = NetSetup::CreateGamerDetailsPage(0x42, false, 0x0000000100000000ull);
  ASSERT_TRUE(zero.GetUint64("GamerLeaderboardID", uId));
  EXPECT_EQ(uId, 0x0000000100000000ull);
}

// Custom scheme names pass the platform's check one at a time, in order:
// the second goes only once the first was answered. A passed name shows as
// itself; while a local gamer may not show user content (ban 7) a passed
// name shows as "Gui.Custom" all the same, and option 3 shows it.
TEST_F(NetSetupFlowTest, QueuedSchemeNamesAreCheckedOneAtATimeAndABarredGamerSeesTheCustomName) {
  m_pRoot->AddAlias("scripts", test_support::SourceDataFolder().c_str(), nullptr);
  SchemeMan::Shutdown();
  QebPtr<ResourceGroupMan> pGroups;
  if (ResourceGroupMan::GetInstance() == nullptr) pGroups = new ResourceGroupMan();
  SchemeMan::Initialise();
  ASSERT_GE(SchemeMan::GetNumSchemes(), 1u);
  // Two schemes of the player's own (built-in ones always show their name).
  UserMan::Clear();
  const PeepIndex uPeep = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x5151), 0));
  ASSERT_LT(uPeep, UserMan::kMaxPeeps);
  UserMan::SetPrimaryPeep(uPeep);
  const std::string strFirst = "Rocket Rain", strSecond = "Slow Burn";
  std::vector<uint32_t> schemes;
  for (const std::string& strName : {strFirst, strSecond}) {
    QebPtr<QebScript::Datum> pTree = SchemeMan::CopyScheme(0).CloneData();
    ASSERT_TRUE(SUCCEEDED(QebScript::SetText(pTree.Get(), "Name", strName.c_str())));
    ASSERT_TRUE(SUCCEEDED(QebScript::SetNumber(pTree.Get(), "Default", 0u)));
    SchemeMan::AddUserScheme(static_cast<uint32_t>(uPeep), pTree.Get());
    const int32_t iScheme = SchemeMan::FindScheme(strName.c_str());
    ASSERT_GE(iScheme, 0) << strName;
    schemes.push_back(static_cast<uint32_t>(iScheme));
  }
  const std::string strCustom = GuiTextLib::GetText("Gui.Custom").c_str();
  m_pNet->RebuildOptionTables();
  for (uint32_t i : schemes) SchemeMan::SetSchemeDisplayName(i, strCustom.c_str());
  ASSERT_EQ(std::string(SchemeMan::GetSchemeDisplayName(schemes[0]).c_str()), strCustom);
  m_pNet->QueueSchemeName(strFirst.c_str());
  m_pNet->QueueSchemeName(strSecond.c_str());
  m_pNet->QueueSchemeName("");  // nothing to check
  EXPECT_EQ(m_pNet->GetQueuedSchemeNameCount(), 2u);
  // One answer at a time: the first name's check goes, the second waits.
  m_pNet->Update(0.0f);
  EXPECT_TRUE(m_pNet->IsSchemeNameCheckPending());
  ASSERT_TRUE(PumpUntil([this] {
    m_pNet->Update(0.0f);
    return m_pNet->GetQueuedSchemeNameCount() == 1;
  }));
  EXPECT_TRUE(m_pNet->IsSchemeNameCheckPending()) << "the second name goes once the first is answered";
  EXPECT_EQ(std::string(SchemeMan::GetSchemeDisplayName(schemes[0]).c_str()), strFirst)
      << "passed: its own name";
  EXPECT_EQ(std::string(SchemeMan::GetSchemeDisplayName(schemes[1]).c_str()), strCustom) << "not checked yet";
  // The second is answered while this device's gamer is barred from user
  // content: the custom name, here and in option 3.
  QebPlatform::Gamer gamer = Platform::GetPortal().GetGamers()[0];
  gamer.InsertBan(7);
  ASSERT_TRUE(PumpUntil([this] {
    m_pNet->Update(0.0f);
    return m_pNet->GetQueuedSchemeNameCount() == 0;
  }));
  gamer.RemoveBan(7);
  EXPECT_FALSE(m_pNet->IsSchemeNameCheckPending());
  EXPECT_EQ(std::string(SchemeMan::GetSchemeDisplayName(schemes[1]).c_str()), strCustom);
  EXPECT_EQ(std::string(m_pNet->GetSelectedOptionText(NetSetup::kOption_Scheme).c_str()), strCustom);
  SchemeMan::Shutdown();
  UserMan::Clear();
}

TEST(NetSetupAccessType, ATypeAboveTwoOrAMissingOneIsKeptAsThree) {
  QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
      new QebPlatform::DataFormImpl(QebPlatform::FieldKey("PortalOnlineMultiAccessAck"), "Test");
  form->AddField("Type", QebPlatform::kClassId_Uint32);
  struct Row {
    bool bSet;
    uint32_t uType;
    int32_t iKept;
  } const kRows[] = {{true, 0, 0}, {true, 2, 2}, {true, 7, 3}, {true, 0xFFFFFFFFu, 3}, {false, 0, 3}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.uType);
    QebPlatform::Docket answer(new QebPlatform::DataPageImpl(form.Get()));
    if (row.bSet) {
      ASSERT_TRUE(answer.SetUint32("Type", row.uType));
    }
    EXPECT_EQ(NetSetup::ReadPortalAccessType(row.bSet ? answer : QebPlatform::Docket()), row.iKept);
  }
}

// Offline, with the portal running, an empty lobby gets the primary player
// as local record 0, under its gamer's name, once: its arrival makes its
// tracking record and raises the lobby's change signals. A lobby that has a
// local player already, a primary user without a gamer and no primary user
// at all get nobody.
TEST_F(NetSetupFlowTest, AnEmptyOfflineLobbySeatsThePrimaryPlayerOnceUnderItsGamersName) {
  struct Row {
    const char* pszWhat;
    bool bPrimary;
    bool bGamer;
    const char* pszSeatedFirst;  // a local player added before the update
    uint32_t uSeated;
  } const kRows[] = {
      {"the primary player", true, true, nullptr, 1},
      {"a lobby with a player already", true, true, "Bo", 1},
      {"a primary user without a gamer", true, false, nullptr, 0},
      {"no primary user", false, true, nullptr, 0},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszWhat);
    NetSetup::Destroy();
    m_pNet = NetSetup::Create();
    UserMan::Clear();
    if (row.bPrimary) {
      const QebPlatform::Gamer gamer =
          row.bGamer ? QebPlatform::Gamer::CreateLocal(0x5151, XtsString("Ada")) : QebPlatform::Gamer();
      const PeepIndex uPeep = UserMan::AddPeepForSibling(Sibling(gamer, 0));
      ASSERT_LT(uPeep, UserMan::kMaxPeeps);
      UserMan::SetPrimaryPeep(uPeep);
    }
    if (row.pszSeatedFirst) {
      ASSERT_EQ(m_pNet->AddLocalPlayer(row.pszSeatedFirst), 0);
    }
    (void)m_pNet->AcknowledgeLobbyChanged();
    m_pNet->Update(1.0f);
    m_pNet->Update(1.1f);
    ASSERT_EQ(m_pNet->GetNumLobbyPlayers(), row.uSeated);
    if (row.uSeated == 0) continue;
    const NetSetup::LobbySlot& slot = m_pNet->GetLobbySlot(0);
    const NetSetup::LobbySlot& record = m_pNet->GetLocalPlayer(0);
    if (row.pszSeatedFirst) {
      EXPECT_EQ(std::string(slot.name.c_str()), row.pszSeatedFirst)
          << "nobody is added beside a local player";
      continue;
    }
    EXPECT_EQ(std::string(slot.name.c_str()), "Ada");
    EXPECT_TRUE(record.used && record.flag && !record.cpu && !record.local && !record.voice);
    EXPECT_EQ(record.localIndex, 0);
    EXPECT_TRUE(record.code > 0 && record.code <= 0x7FFF) << record.code;
    EXPECT_EQ(slot.code, record.code);
    EXPECT_GE(m_pNet->GetPlayerOptionTrackingIndex(record.code), 0) << "its arrival made its options";
    EXPECT_GE(m_pNet->GetLobbyPlayerOptionId(0), 0);
    EXPECT_TRUE(m_pNet->IsLobbyChangedRaised());
    // Seated once: later updates keep the one record and its code; a
    // computer added beside it takes record 1 and the name "CPU2".
    for (int i = 0; i < 5; ++i) m_pNet->Update(1.2f + 0.1f * static_cast<float>(i));
    EXPECT_EQ(m_pNet->GetNumLobbyPlayers(), 1u);
    EXPECT_EQ(m_pNet->GetLobbyPlayerCode(0), record.code);
    ASSERT_EQ(m_pNet->AddLocalCpuPlayer(), 1);
    m_pNet->Update(2.0f);
    EXPECT_EQ(m_pNet->GetNumLobbyPlayers(), 2u);
    EXPECT_EQ(std::string(m_pNet->GetLobbyPlayerName(1).c_str()), "CPU2");
    // An emptied lobby starts again with the primary player, a new arrival.
    m_pNet->ClearLobbyPlayerNames();
    m_pNet->ClearPlayerOptionTracking();
    m_pNet->Update(3.0f);
    ASSERT_EQ(m_pNet->GetNumLobbyPlayers(), 1u);
    EXPECT_EQ(std::string(m_pNet->GetLobbyPlayerName(0).c_str()), "Ada");
    EXPECT_GE(m_pNet->GetPlayerOptionTrackingIndex(m_pNet->GetLobbyPlayerCode(0)), 0);
  }
  UserMan::Clear();
}

TEST_F(NetSetupFlowTest, WithoutAPrimaryPlayerTheAccessChecksSendNothingAndEndRefusedAtOnce) {
  ASSERT_FALSE(UserMan::IsPeepActive(UserMan::GetPrimaryPeep()));
  struct Row {
    bool bOnline;
    int32_t iError;
  } const kRows[] = {{false, NetSetup::kResult_AccessRestricted}, {true, NetSetup::kResult_OnlineRefused}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.bOnline ? "online" : "multiplayer");
    ASSERT_TRUE(row.bOnline ? m_pNet->RequestState34() : m_pNet->RequestState32(false));
    m_pNet->Update(1.0f);
    EXPECT_FALSE(row.bOnline ? m_pNet->IsOnlineAccessPending() : m_pNet->IsMultiAccessPending());
    m_pNet->Update(1.1f);
    EXPECT_FALSE(m_pNet->IsBusy());
    EXPECT_EQ(m_pNet->GetErrorCode(), row.iError);
  }
  EXPECT_FALSE(m_pNet->RequestOnlineAccess());
}

}  // namespace

// The pages the flow sends, kept by a recording platform stack installed as
// the game's matron and portal (the booted platform's are put back after):
// the finder's requests and the confab's reach its target, the portal's
// pages are kept as the service wrote them and wait for the test's answer.
namespace {

class NetSetupPagesTest : public NetSetupFlowTest {
 protected:
  void SetUp() override {
    NetSetupFlowTest::SetUp();
    m_pStack = std::make_unique<recording_platform::Stack>();
  }
  void TearDown() override {
    m_pStack.reset();
    NetSetupFlowTest::TearDown();
  }
  // A flow update, then two passes of the stack (a new finder opens on the
  // first and sends its request on the second).
  void Step(float fNow) {
    m_pNet->Update(fNow);
    m_pStack->Update();
    m_pStack->Update();
  }
  static std::string Text(const char* pszKey) { return GuiTextLib::GetText(pszKey).c_str(); }
  // Steps 0.1 s apart until the flow is idle; the states passed, from the
  // current one.
  std::vector<int32_t> StepToIdle(float& fNow) {
    std::vector<int32_t> states{m_pNet->GetState()};
    for (int i = 0; i < 100 && m_pNet->IsBusy(); ++i) {
      Step(fNow += 0.1f);
      if (states.back() != m_pNet->GetState()) states.push_back(m_pNet->GetState());
    }
    return states;
  }
  // The confab's opening refused, and the confab ended.
  void RefuseConfab() {
    m_pStack->PostResult("ConfabOpenAck", QebPlatform::kResult_Failure);
    for (int i = 0; i < 10 && Platform::GetConfab().GetResult() == QebPlatform::kResult_Pending; ++i)
      m_pStack->Update();
  }

  // One expected field: its name, the type it must be read as and its value.
  struct Field {
    enum Kind { kInt, kUint, kUint64, kBool, kText, kAdvert } eKind;
    const char* pszName;
    int64_t iValue = 0;
    std::string strText = {};
  };
  static Field Int(const char* pszName, int64_t iValue) { return {Field::kInt, pszName, iValue}; }
  static Field Uint(const char* pszName, int64_t iValue) { return {Field::kUint, pszName, iValue}; }
  static Field U64(const char* pszName, uint64_t uValue) {
    return {Field::kUint64, pszName, static_cast<int64_t>(uValue)};
  }
  static Field Bool(const char* pszName, bool bValue) { return {Field::kBool, pszName, bValue ? 1 : 0}; }
  static Field Str(const char* pszName, std::string strText) {
    return {Field::kText, pszName, 0, std::move(strText)};
  }
  // The advert's "MatchData" page, whose Mode is the value.
  static Field Advert(const char* pszName, int64_t iMode) { return {Field::kAdvert, pszName, iMode}; }

  static void ExpectFields(const QebPlatform::Docket& page, const std::vector<Field>& fields) {
    ASSERT_TRUE(page.IsValid());
    for (const Field& field : fields) {
      SCOPED_TRACE(field.pszName);
      switch (field.eKind) {
        case Field::kInt: {
          int32_t i = -12345;
          ASSERT_TRUE(page.GetSint32(field.pszName, i));
          EXPECT_EQ(i, field.iValue);
          break;
        }
        case Field::kUint: {
          uint32_t u = 12345;
          ASSERT_TRUE(page.GetUint32(field.pszName, u));
          EXPECT_EQ(u, static_cast<uint32_t>(field.iValue));
          break;
        }
        case Field::kUint64: {
          uint64_t u = 12345;
          ASSERT_TRUE(page.GetUint64(field.pszName, u));
          EXPECT_EQ(u, static_cast<uint64_t>(field.iValue));
          break;
        }
        case Field::kBool: {
          bool b = field.iValue == 0;
          ASSERT_TRUE(page.GetBool(field.pszName, b));
          EXPECT_EQ(b, field.iValue != 0);
          break;
        }
        case Field::kText: {
          XtsString text;
          ASSERT_TRUE(page.GetString(field.pszName, text));
          EXPECT_EQ(std::string(text.GetText() ? text.GetText() : ""), field.strText);
          break;
        }
        case Field::kAdvert: {
          QebPlatform::Docket advert;
          ASSERT_TRUE(page.GetDocket(field.pszName, advert));
          ASSERT_TRUE(advert.IsValid());
          EXPECT_EQ(advert.GetImpl()->GetCode(), QebPlatform::FieldKey("MatchData"));
          uint32_t uMode = 0;
          ASSERT_TRUE(advert.GetUint32("Mode", uMode));
          EXPECT_EQ(uMode, static_cast<uint32_t>(field.iValue));
          break;
        }
      }
    }
  }

  std::unique_ptr<recording_platform::Stack> m_pStack;
};

// Each search and the hosting start their finder on their own page, with
// the fields in the order the platform's pages list them.
TEST_F(NetSetupPagesTest, TheSearchAndHostingPagesCarryTheirFieldsAndValues) {
  const std::string strUnranked = Text("XPlatform.SessionName.Unranked");
  const std::string strRanked = Text("XPlatform.SessionName.Ranked");
  const std::string strStatus = Text("XPlatform.InitialSessionStatus");
  const auto trueMatch = [&](int32_t iSlots, const char* pszMode, int32_t iGameType,
                             const std::string& strName) {
    return std::vector<Field>{Int("PubSlots", iSlots),
                              Int("PriSlots", 0),
                              Int("MinSlots", 1),
                              Int("MaxSlots", iSlots),
                              Bool("FindFriends", false),
                              Str("Mode", pszMode),
                              Bool("OnlyFirstLocal", true),
                              Int("GameType", iGameType),
                              Int("RoundType", 0),
                              Int("IsPrivate", 0),
                              Int("MaxWins", 0),
                              Str("SessionName", strName),
                              Str("SessionStatus", strStatus),
                              Advert("AppletData", iGameType),
                              Bool("AllowForeverSearching", false)};
  };
  struct Row {
    const char* pszCase;
    std::function<bool(NetSetup&)> start;
    const char* pszPage;
    std::vector<Field> fields;
  } const kRows[] = {
      {"quick match", [](NetSetup& net) { return net.StartQuickMatch(); }, "DiscoverTrueMatch",
       trueMatch(6, "Public", 3, strUnranked)},
      {"ranked four", [](NetSetup& net) { return net.StartRankedFourPlayerSearch(); }, "DiscoverTrueMatch",
       trueMatch(4, "Ranked", 2, strRanked)},
      {"ranked two", [](NetSetup& net) { return net.StartRankedTwoPlayerSearch(); }, "DiscoverTrueMatch",
       trueMatch(2, "Ranked", 1, strRanked)},
      {"lobby search",
       [](NetSetup& net) { return net.StartLobbySearch(); },
       "DiscoverQuickMatch",
       {Int("MinSlots", 1), Int("MaxSlots", 6), Bool("FindFriends", false), Str("Mode", "Public"),
        Bool("OnlyFirstLocal", true), Int("GameType", 3), Int("RoundType", 0), Int("IsPrivate", 0),
        Int("MaxWins", 0), Bool("AllowForeverSearching", false)}},
      {"hosting four",
       [](NetSetup& net) { return net.StartHostingLobby(4); },
       "AnnounceQuickMatch",
       {Int("PubSlots", 4), Int("PriSlots", 0), Str("Mode", "Public"), Advert("AppletData", 3),
        Bool("OnlyFirstLocal", true), Str("SessionName", strUnranked), Str("SessionStatus", strStatus),
        Int("GameType", 3), Int("RoundType", 0), Int("IsPrivate", 1), Int("MaxWins", 0)}},
  };
  float fNow = 1.0f;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    m_pNet->SetState(0);
    // The last row's finder goes (a new search waits while one is busy).
    Platform::StopFinder();
    for (int i = 0; i < 10 && Platform::GetFinder().GetResult() == QebPlatform::kResult_Pending; ++i)
      m_pStack->Update();
    const uint32_t uBefore = m_pStack->Count(row.pszPage);
    ASSERT_TRUE(row.start(*m_pNet));
    Step(fNow += 0.1f);
    ASSERT_EQ(m_pStack->Count(row.pszPage), uBefore + 1) << "one page, sent as the finder's request";
    EXPECT_FALSE(m_pStack->Of(row.pszPage).back().bThroughPortal);
    ExpectFields(m_pStack->Last(row.pszPage), row.fields);
    Step(fNow += 0.1f);  // the finder is busy: nothing more goes
    EXPECT_EQ(m_pStack->Count(row.pszPage), uBefore + 1);
  }
}

// The leave's shutdown request goes only when no finder stands (a finder is
// stopped instead), whether the leave states ask it or the caller does.
TEST_F(NetSetupPagesTest, OnlineKillReqGoesOnlyWhenNoFinderStands) {
  struct Row {
    const char* pszCase;
    bool bFinder;
    bool bThroughLeave;
  } const kRows[] = {
      // (No operation drops a finder once made: the rows without one come first.)
      {"no finder, the leave states", false, true},
      {"no finder, called", false, false},
      {"a finder, the leave states", true, true},
      {"a finder, called", true, false},
  };
  float fNow = 1.0f;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    if (!row.bFinder) {
      ASSERT_FALSE(Platform::GetFinder().IsValid());
    } else {
      ASSERT_TRUE(m_pNet->StartLobbySearch());
      Step(fNow += 0.1f);
      ASSERT_TRUE(Platform::GetFinder().IsValid());
      m_pNet->SetState(0);
    }
    const uint32_t uKills = m_pStack->Count("OnlineKillReq");
    if (row.bThroughLeave) {
      ASSERT_TRUE(m_pNet->LeaveSession());
      for (int i = 0; i < 20 && m_pNet->IsBusy(); ++i) Step(fNow += 0.1f);
      EXPECT_FALSE(m_pNet->IsBusy());
    } else {
      m_pNet->KillOnline();
      m_pStack->Update();
    }
    EXPECT_EQ(m_pStack->Count("OnlineKillReq"), uKills + (row.bFinder ? 0u : 1u));
    if (row.bFinder) {
      EXPECT_GE(m_pStack->Count("FinderKillReq"), 1u) << "the finder is stopped instead";
      EXPECT_NE(Platform::GetFinder().GetResult(), QebPlatform::kResult_Running);
    } else {
      EXPECT_TRUE(m_pStack->Of("OnlineKillReq").back().bThroughPortal);
    }
  }
}

// The advert's refresh goes only from the lobby's master with an active
// confab; it carries the advert and its slot counts, and replaces the
// confab's advert.
TEST_F(NetSetupPagesTest, UpdateQuickMatchIsSentOnlyByAMasterWithAnActiveConfab) {
  lobby_support::Devices devices({1, 1});
  ASSERT_TRUE(devices.AllKnow());
  ASSERT_TRUE(m_pNet->StartLobbySearch());  // a public lobby's advert: Mode 3
  m_pNet->SetState(0);
  m_pNet->RebuildOptionTables();
  struct Row {
    const char* pszCase;
    int32_t iDevice;  // -1: no confab
    bool bPrivate;
    bool bSent;
  } const kRows[] = {
      {"no confab", -1, false, false},
      {"a member", 1, false, false},
      {"the master", 0, false, true},
      {"the master of a private lobby", 0, true, true},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    if (row.iDevice < 0)
      Platform::SetConfab(QebPlatform::Confab());
    else
      devices.Play(static_cast<uint32_t>(row.iDevice));
    if (row.bPrivate) m_pNet->SetLobbyPrivate(true);
    m_pNet->Update(1.0f);  // the master's slot counts
    const uint32_t uBefore = m_pStack->Count("UpdateQuickMatch");
    m_pNet->SendUpdateQuickMatch(0);
    ASSERT_EQ(m_pStack->Count("UpdateQuickMatch"), uBefore + (row.bSent ? 1u : 0u));
    if (!row.bSent) continue;
    EXPECT_TRUE(m_pStack->Of("UpdateQuickMatch").back().bThroughPortal);
    ExpectFields(
        m_pStack->Last("UpdateQuickMatch"),
        {Uint("Gophid", 0), Int("PubSlots", m_pNet->GetPubSlots()), Int("PriSlots", 0), Str("Mode", "Public"),
         Advert("AppletData", 3), Int("IsPrivate", row.bPrivate ? 0 : 1), Int("MaxWins", 0)});
  }
}

// Entering a match tells the platform's umpire (Gophid 100) and hands the
// confab to the match; leaving tells it again (101) and ends the match's
// hold on the confab. Without an active confab nothing is entered.
TEST_F(NetSetupPagesTest, EnteringAndLeavingAMatchSendTheUmpirePages) {
  m_pNet->OnMatchEntered();
  EXPECT_FALSE(m_pNet->IsInMatch());
  EXPECT_EQ(m_pStack->Count("UmpireEnterPlay"), 0u);
  m_pNet->OnMatchLeft();
  EXPECT_EQ(m_pStack->Count("UmpireLeavePlay"), 0u);

  lobby_support::Devices devices({1});
  devices.Play(0);
  ASSERT_TRUE(Platform::GetConfab().IsActive());
  m_pNet->Update(1.0f);
  m_pNet->OnMatchEntered();
  EXPECT_TRUE(m_pNet->IsInMatch());
  ASSERT_EQ(m_pStack->Count("UmpireEnterPlay"), 1u);
  EXPECT_TRUE(m_pStack->Of("UmpireEnterPlay").back().bThroughPortal);
  ExpectFields(m_pStack->Last("UmpireEnterPlay"), {Uint("Gophid", 100)});
  EXPECT_TRUE(NetGame::HasConfab());
  EXPECT_EQ(m_pStack->Count("UmpireLeavePlay"), 0u);
  m_pNet->OnMatchLeft();
  EXPECT_FALSE(m_pNet->IsInMatch());
  ASSERT_EQ(m_pStack->Count("UmpireLeavePlay"), 1u);
  ExpectFields(m_pStack->Last("UmpireLeavePlay"), {Uint("Gophid", 101)});
  EXPECT_FALSE(NetGame::HasConfab());
  m_pNet->OnMatchLeft();  // left once
  EXPECT_EQ(m_pStack->Count("UmpireLeavePlay"), 1u);
  EXPECT_EQ(m_pStack->Count("UmpireEnterPlay"), 1u);
}

// Entering a match hands the confab to the network game with this device's
// part in it, and starts the match's tracking for the lobby's kind. The
// master ships the match's set-up, so it has it at once, and goes on to
// record the match; a member waits for the master's set-up, and for two
// seconds before it reads the master's ids.
TEST_F(NetSetupPagesTest, EnteringAMatchStartsTheNetworkGameAsThisDevicesPartAndTracksTheMatch) {
  lobby_support::Devices devices({1, 1});
  ASSERT_TRUE(devices.AllKnow());
  struct Row {
    const char* pszCase;
    uint32_t uDevice;
    bool bMaster;
    int32_t iMatchSpec;  // NetGame::ReceiveMatchSpec's answer
    int32_t iTracking;   // the tracking's state after its first update
  } const kRows[] = {
      {"the master", 0, true, 1, NetDcDetect::kState_Creating},
      {"a member", 1, false, 0, NetDcDetect::kState_Wait},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    devices.Play(row.uDevice);
    ASSERT_EQ(Platform::GetConfab().IsMaster(), row.bMaster);
    ASSERT_EQ(Platform::GetConfab().GetResult(), QebPlatform::kResult_Running);
    const QebPtr<NetDcDetect> pTracking = new NetDcDetect;
    ASSERT_EQ(NetDcDetect::GetInstance(), pTracking.Get());
    m_pNet->SetLobbyKind(NetSetup::kLobbyType_Public);
    m_pNet->Update(1.0f);
    pTracking->LogicalUpdate(0.0f);
    ASSERT_EQ(pTracking->GetState(), NetDcDetect::kState_Idle) << "nothing is tracked before the match";
    m_pNet->OnMatchEntered();
    ASSERT_TRUE(m_pNet->IsInMatch());
    EXPECT_TRUE(NetGame::IsConfabActive());
    EXPECT_EQ(NetGame::ReceiveMatchSpec(), row.iMatchSpec);
    EXPECT_EQ(pTracking->GetLobbyType(), static_cast<int32_t>(NetSetup::kLobbyType_Public));
    pTracking->LogicalUpdate(0.0f);
    EXPECT_EQ(pTracking->GetState(), row.iTracking);
    EXPECT_EQ(pTracking->GetResult(), NetDcDetect::kResult_None);
    m_pNet->OnMatchLeft();
    EXPECT_FALSE(NetGame::HasConfab());
  }
}

// Leaving a lobby, whether asked or because the flow failed, tells the
// platform again of each controller that is connected: its last event goes
// once more as the flow leaves its wait for the finder, and not before.
TEST_F(NetSetupPagesTest, TheLeaveStatesSendEachConnectedControllersLastEventAgain) {
  InputTestSupport::Registry input;
  struct GameHooks {
    GameHooks() {
      UserMan::PlatformHooks hooks;
      hooks.pfnGetMatron = &Platform::FindMatron;
      hooks.pfnSendToPortal = &Platform::SendToPortal;
      UserMan::SetPlatformHooks(hooks);
    }
    ~GameHooks() { UserMan::SetPlatformHooks(UserMan::PlatformHooks()); }
  } const hooks;
  const PeepIndex uPeep = UserMan::AddPadPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(0x31), 0));
  ASSERT_NE(uPeep, UserMan::kInvalidPeep);
  InputSource* pPad = InputTestSupport::PadOfPeep(uPeep);
  ASSERT_NE(pPad, nullptr);
  pPad->ReportConnected(true);
  pPad->RecordConnectionEvent(3);
  UserMan::Update(1.0f / 60.0f);
  ASSERT_EQ(m_pStack->Count("ControllerConnection"), 1u);
  QebPlatform::Docket first = m_pStack->Last("ControllerConnection");
  const std::string strEvent = InputTestSupport::ControllerConnectionText(first);
  ASSERT_EQ(strEvent, "49 connected reassigned 3");

  struct Row {
    const char* pszCase;
    std::function<bool(NetSetup&)> start;
    int32_t iError;
  } const kRows[] = {
      {"a leave", [](NetSetup& net) { return net.LeaveSession(); }, 0},
      {"a join with nothing to join", [](NetSetup& net) { return net.JoinFoundMatch(0); },
       NetSetup::kError_JoinFailed},
  };
  float fNow = 1.0f;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    const uint32_t uBefore = m_pStack->Count("ControllerConnection");
    ASSERT_TRUE(row.start(*m_pNet));
    std::vector<int32_t> states{m_pNet->GetState()};
    bool bLeftFinderWait = false;
    for (int i = 0; i < 100 && m_pNet->IsBusy(); ++i) {
      const int32_t iFrom = m_pNet->GetState();
      Step(fNow += 0.1f);
      bLeftFinderWait =
          bLeftFinderWait || (iFrom == NetSetup::kState_LeaveWaitFinder && m_pNet->GetState() != iFrom);
      EXPECT_EQ(m_pStack->Count("ControllerConnection"), uBefore + (bLeftFinderWait ? 1u : 0u))
          << "after a step in state " << iFrom;
      if (states.back() != m_pNet->GetState()) states.push_back(m_pNet->GetState());
    }
    EXPECT_TRUE(Contains(states, {26, 27, 28, 29, 0}));
    EXPECT_EQ(m_pNet->GetErrorCode(), row.iError);
    ASSERT_EQ(m_pStack->Count("ControllerConnection"), uBefore + 1u);
    QebPlatform::Docket again = m_pStack->Last("ControllerConnection");
    EXPECT_EQ(InputTestSupport::ControllerConnectionText(again), strEvent);
  }
}

// The hosting flow once its announcement ran and found the lobby: the
// confab it joins fails (-6), or the announcement's deadline passes first
// (-2); either way through the leave states.
TEST_F(NetSetupPagesTest, AHostWhoseConfabFailsAfterTheAnnouncementEndsWithMinusSix) {
  struct Row {
    const char* pszCase;
    float fConfirmAt;  // seconds after the lobby was found
    int32_t iError;
  } const kRows[] = {
      {"the confab fails", 1.0f, NetSetup::kError_ConfabFailed},
      {"the deadline passes", 20.0f, NetSetup::kResult_NetworkError},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    ASSERT_TRUE(m_pNet->StartHostingLobby());
    Step(1.0f);
    ASSERT_EQ(m_pNet->GetState(), NetSetup::kState_HostWait);
    m_pStack->PostResult("FinderOpenAck", QebPlatform::kResult_Running);
    ASSERT_EQ(Platform::GetFinder().GetResult(), QebPlatform::kResult_Running);
    QebPlatform::Docket match = m_pStack->NewPage("FinderInsertMatch");
    match.SetUint64("ConfabCode", 0x5150);
    m_pStack->Post(match);
    ASSERT_EQ(Platform::GetFinder().GetMatches().size(), 1u);
    Step(2.0f);
    ASSERT_EQ(m_pNet->GetState(), NetSetup::kState_HostConfirm);
    ASSERT_EQ(Platform::GetConfab().GetResult(), QebPlatform::kResult_Pending);
    ASSERT_GE(m_pStack->Count("ConfabOpenReq"), 1u);
    RefuseConfab();
    ASSERT_NE(Platform::GetConfab().GetResult(), QebPlatform::kResult_Pending);
    ASSERT_NE(Platform::GetConfab().GetResult(), QebPlatform::kResult_Running);
    float fNow = 2.0f + row.fConfirmAt;
    const std::vector<int32_t> states = StepToIdle(fNow);
    EXPECT_TRUE(Contains(states, {21, 26, 27, 28, 29, 0}));
    EXPECT_EQ(m_pNet->GetErrorCode(), row.iError);
  }
}

// A master's free public slots are the player count less the confab's
// rivals, except in a "Private" session, which keeps the counts it has.
TEST_F(NetSetupPagesTest, AMastersSlotCountsFollowItsRivalsExceptInAPrivateSession) {
  m_pNet->RebuildOptionTables();
  m_pNet->SelectOption(2, 4);  // six players
  ASSERT_EQ(m_pNet->GetSelectedOptionValue(2), 6u);
  lobby_support::Devices devices({1, 1, 1});
  ASSERT_TRUE(devices.AllKnow());
  devices.Play(0);
  ASSERT_TRUE(Platform::GetConfab().IsMaster());
  struct Row {
    const char* pszMode;
    int32_t iPubSlots;
  } const kRows[] = {{"Public", 3}, {"Ranked", 3}, {"Private", 2}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszMode);
    m_pNet->SetSessionMode(row.pszMode);
    // The quick-match choice of two players advertises two public slots.
    const uint8_t choices[NetSetup::kQuickMatchRequestSize] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    m_pNet->SendMatchAttr(choices);
    m_pStack->Update();
    ASSERT_EQ(m_pNet->GetPubSlots(), 2);
    m_pNet->Update(1.0f);
    EXPECT_EQ(m_pNet->GetPubSlots(), row.iPubSlots);
    EXPECT_EQ(m_pNet->GetPriSlots(), 0);
    EXPECT_EQ(m_pNet->GetMatchData().Slots, 6u);
  }
  EXPECT_EQ(m_pStack->Count("MatchAttr"), 3u);
}

// A search's confirm step once its finder found a match whose confab then
// fails: the quick match and the ranked two-player search report -2, or
// -15 once a session was lost (a lobby of several whose confab ended
// without roaming), the ranked four-player search -6 either way; each
// through the leave states.
TEST_F(NetSetupPagesTest, AConfirmStepWhoseConfabFailsEndsTheSearchWithItsError) {
  struct Row {
    const char* pszCase;
    std::function<bool(NetSetup&)> start;
    int32_t iConfirmState;
    bool bRoams;
    bool bSessionLost;  // from this row on
    int32_t iError;
  } const kRows[] = {
      {"quick match", [](NetSetup& net) { return net.StartQuickMatch(); }, 3, true, false,
       NetSetup::kResult_NetworkError},
      {"ranked four", [](NetSetup& net) { return net.StartRankedFourPlayerSearch(); }, 7, false, false,
       NetSetup::kError_ConfabFailed},
      {"ranked two", [](NetSetup& net) { return net.StartRankedTwoPlayerSearch(); }, 11, true, false,
       NetSetup::kResult_NetworkError},
      {"quick match, a session lost", [](NetSetup& net) { return net.StartQuickMatch(); }, 3, true, true,
       NetSetup::kError_SessionLost},
      {"ranked four, a session lost", [](NetSetup& net) { return net.StartRankedFourPlayerSearch(); }, 7,
       false, true, NetSetup::kError_ConfabFailed},
      {"ranked two, a session lost", [](NetSetup& net) { return net.StartRankedTwoPlayerSearch(); }, 11, true,
       true, NetSetup::kError_SessionLost},
  };
  float fNow = 1.0f;
  uint64_t uMatch = 0x700;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    if (row.bSessionLost && !m_pNet->IsSessionLost()) {
      lobby_support::Devices devices({1, 1});
      devices.Play(0);
      m_pNet->Update(fNow += 0.1f);
      ASSERT_TRUE(m_pNet->IsInSession());
      Platform::SetConfab(QebPlatform::Confab());
      m_pNet->Update(fNow += 0.1f);
      ASSERT_TRUE(m_pNet->IsSessionLost());
    }
    ASSERT_EQ(m_pNet->IsSessionLost(), row.bSessionLost);
    ASSERT_TRUE(row.start(*m_pNet));
    Step(fNow += 0.1f);
    m_pStack->PostResult("FinderOpenAck", QebPlatform::kResult_Running);
    QebPlatform::Docket match = m_pStack->NewPage("FinderInsertMatch");
    match.SetUint64("ConfabCode", ++uMatch);
    m_pStack->Post(match);
    Step(fNow += 0.1f);
    ASSERT_EQ(m_pNet->GetState(), row.iConfirmState);
    ASSERT_EQ(Platform::GetConfab().GetSessionCode(), uMatch);
    EXPECT_EQ(Platform::IsConfabRoaming(), row.bRoams);
    Step(fNow += 0.1f);  // the confab still opening: the step waits
    EXPECT_EQ(m_pNet->GetState(), row.iConfirmState);
    RefuseConfab();
    const std::vector<int32_t> states = StepToIdle(fNow);
    EXPECT_TRUE(Contains(states, {row.iConfirmState, 26, 27, 28, 29, 0}));
    EXPECT_EQ(m_pNet->GetErrorCode(), row.iError);
  }
}

// An announced lobby that no match answers within 20 s fails with -2.
TEST_F(NetSetupPagesTest, AnAnnouncementThatFindsNoSessionWithinTwentySecondsFailsWithMinusTwo) {
  ASSERT_TRUE(m_pNet->StartHostingLobby());
  Step(1.0f);
  ASSERT_EQ(m_pNet->GetState(), NetSetup::kState_HostWait);
  m_pStack->PostResult("FinderOpenAck", QebPlatform::kResult_Running);
  Step(20.9f);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_HostWait);
  EXPECT_EQ(m_pNet->GetErrorCode(), 0);
  Step(21.0f);
  EXPECT_EQ(m_pNet->GetState(), NetSetup::kState_LeaveClose);
  EXPECT_EQ(m_pNet->GetErrorCode(), NetSetup::kResult_NetworkError);
}

// The advert refresh's wait ends idle whatever happened, with -2 when the
// finder that announced the lobby no longer runs; it never leaves the lobby.
TEST_F(NetSetupPagesTest, TheAdvertRefreshEndsIdleWithMinusTwoWhenItsFinderNoLongerRuns) {
  lobby_support::Devices devices({1});
  devices.Play(0);
  ASSERT_TRUE(Platform::GetConfab().IsMaster());
  struct Row {
    const char* pszCase;
    bool bFinderRuns;
    int32_t iError;
  } const kRows[] = {{"no finder runs", false, NetSetup::kResult_NetworkError}, {"the finder runs", true, 0}};
  float fNow = 1.0f;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    if (row.bFinderRuns) {
      ASSERT_TRUE(m_pNet->StartHostingLobby());
      Step(fNow += 0.1f);
      m_pStack->PostResult("FinderOpenAck", QebPlatform::kResult_Running);
      ASSERT_EQ(Platform::GetFinder().GetResult(), QebPlatform::kResult_Running);
      m_pNet->SetState(0);
    }
    const uint32_t uBefore = m_pStack->Count("UpdateQuickMatch");
    ASSERT_TRUE(m_pNet->RequestState30());
    const std::vector<int32_t> states = StepToIdle(fNow);
    EXPECT_EQ(states, (std::vector<int32_t>{30, 31, 0}));
    EXPECT_EQ(m_pNet->GetErrorCode(), row.iError);
    EXPECT_EQ(m_pStack->Count("UpdateQuickMatch"), uBefore + 1);
    EXPECT_TRUE(Platform::GetConfab().IsActive());
  }
}

// Without a primary player no access page goes, and the checks end at
// once refused: -4 for multiplayer and leaderboards, -3 for online access.
TEST_F(NetSetupPagesTest, WithoutAPrimaryPlayerNoAccessPageGoesAndTheChecksEndRefused) {
  ASSERT_FALSE(UserMan::IsPeepActive(UserMan::GetPrimaryPeep()));
  struct Row {
    const char* pszCase;
    std::function<bool(NetSetup&)> start;
    int32_t iError;
  } const kRows[] = {
      {"multiplayer", [](NetSetup& net) { return net.RequestState32(false); },
       NetSetup::kResult_AccessRestricted},
      {"leaderboards", [](NetSetup& net) { return net.RequestState32(true); },
       NetSetup::kResult_AccessRestricted},
      {"online", [](NetSetup& net) { return net.RequestState34(); }, NetSetup::kResult_OnlineRefused},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    ASSERT_TRUE(row.start(*m_pNet));
    m_pNet->Update(1.0f);
    m_pNet->Update(1.1f);
    EXPECT_FALSE(m_pNet->IsBusy());
    EXPECT_EQ(m_pNet->GetErrorCode(), row.iError);
  }
  for (const char* pszPage :
       {"PortalOnlineAccessReq", "PortalOnlineMultiAccessReq", "PortalLeaderboardsAccessReq"})
    EXPECT_EQ(m_pStack->Count(pszPage), 0u) << pszPage;
}

}  // namespace

// The primary player's pages: each access check goes once while it is in
// flight, and its answer becomes the flow's error; the invitation and the
// gamer details carry the primary gamer's code.
namespace {

class NetSetupPrimaryPagesTest : public NetSetupPagesTest {
 protected:
  static constexpr uint64_t kPrimary = 0x5151;
  void SetUp() override {
    NetSetupPagesTest::SetUp();
    UserMan::Clear();
    const PeepIndex uPeep =
        UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(kPrimary, XtsString("Ada")), 0));
    ASSERT_LT(uPeep, UserMan::kMaxPeeps);
    UserMan::SetPrimaryPeep(uPeep);
  }
  void TearDown() override {
    UserMan::Clear();
    NetSetupPagesTest::TearDown();
  }
  // A "PortalOnlineMultiAccessAck" answer with that "Type".
  QebPlatform::Docket TypeAnswer(uint32_t uType) const {
    QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form =
        new QebPlatform::DataFormImpl(QebPlatform::FieldKey("PortalOnlineMultiAccessAck"), "Test");
    form->AddField("Type", QebPlatform::kClassId_Uint32);
    QebPlatform::Docket answer(new QebPlatform::DataPageImpl(form.Get()));
    answer.SetUint32("Type", uType);
    return answer;
  }
};

TEST_F(NetSetupPrimaryPagesTest, AnAccessCheckGoesOnceAndItsAnswerIsTheFlowsError) {
  struct Row {
    const char* pszCase;
    bool bOnline, bLeaderboards;
    QebPlatform::Result eAnswer;
    int32_t iTypeAnswered;  // -1: no answer object
    int32_t iError, iTypeKept;
  } const kRows[] = {
      {"multiplayer granted, type 1", false, false, QebPlatform::kResult_Success, 1, 0, 1},
      {"multiplayer granted, type 7", false, false, QebPlatform::kResult_Success, 7, 0, 3},
      {"multiplayer refused, no answer object", false, false, QebPlatform::kResult_Failure, -1,
       NetSetup::kResult_AccessRestricted, 3},
      {"leaderboards aborted, type 2", false, true, QebPlatform::kResult_Aborted, 2,
       NetSetup::kResult_OnlineRefused, 2},
      // Another result leaves the last check's outcome: aborted still.
      {"leaderboards, another result", false, true, QebPlatform::kResult_Running, -1,
       NetSetup::kResult_OnlineRefused, 2},
      {"online granted", true, false, QebPlatform::kResult_Success, -1, 0, 2},
      {"online refused", true, false, QebPlatform::kResult_Failure, -1, NetSetup::kResult_OnlineRefused, 2},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    const char* pszPage =
        row.bOnline ? "PortalOnlineAccessReq"
                    : (row.bLeaderboards ? "PortalLeaderboardsAccessReq" : "PortalOnlineMultiAccessReq");
    const uint32_t uBefore = m_pStack->Count(pszPage);
    ASSERT_TRUE(row.bOnline ? m_pNet->RequestState34() : m_pNet->RequestState32(row.bLeaderboards));
    m_pNet->Update(1.0f);
    ASSERT_EQ(m_pStack->Count(pszPage), uBefore + 1);
    ExpectFields(m_pStack->Last(pszPage), {U64("GamerCode", kPrimary)});
    // A second request while the first is in flight sends nothing.
    if (row.bOnline) {
      EXPECT_TRUE(m_pNet->RequestOnlineAccess());
    } else {
      m_pNet->RequestMultiplayerAccess();
    }
    for (int i = 0; i < 3; ++i) m_pNet->Update(1.1f);
    EXPECT_EQ(m_pStack->Count(pszPage), uBefore + 1);
    EXPECT_TRUE(m_pNet->IsBusy()) << "waiting for the answer";
    std::vector<QebPlatform::Docket> answers;
    if (row.iTypeAnswered >= 0) answers.push_back(TypeAnswer(static_cast<uint32_t>(row.iTypeAnswered)));
    ASSERT_TRUE(m_pStack->Answer(pszPage, row.eAnswer, answers));
    m_pNet->Update(1.2f);
    m_pNet->Update(1.3f);
    EXPECT_FALSE(m_pNet->IsBusy());
    EXPECT_EQ(m_pNet->GetErrorCode(), row.iError);
    EXPECT_EQ(m_pNet->GetPortalAccessType(), row.iTypeKept);
  }
}

// The ranked two-player wait reads the platform's match status: an answer
// that failed changes nothing; one that names the local player lists it
// first, and its "MatchingError" ends the wait with -2 (the finder still
// runs: only the status fails it).
TEST_F(NetSetupPrimaryPagesTest, TheMatchStatusAnswerFillsTheBlockAndItsMatchingErrorFailsTheRankedWait) {
  const auto StatusAnswer = [this](const std::vector<uint64_t>& codes) {
    QebPlatform::Docket answer = m_pStack->NewPage("MatchStatusAck");
    answer.SetBool("MatchingError", true);
    answer.SetBool("NumPlayers2", true);
    std::vector<QebPlatform::Docket> list;
    for (const uint64_t uCode : codes) {
      QebPlatform::Docket entry = m_pStack->NewPage("MatchStatusAckPlayer");
      entry.SetBool("SlotInUse", true);
      entry.SetUint64("ConfabCode", uCode);
      list.push_back(entry);
    }
    answer.SetVector("MatchStatusAckPlayerList", list);
    return answer;
  };
  ASSERT_TRUE(m_pNet->StartRankedTwoPlayerSearch());
  float fNow = 1.0f;
  Step(fNow);
  ASSERT_EQ(m_pNet->GetState(), 10);
  m_pStack->PostResult("FinderOpenAck", QebPlatform::kResult_Running);
  ASSERT_EQ(Platform::GetFinder().GetResult(), QebPlatform::kResult_Running);
  const auto WaitForRequest = [&](uint32_t uCount) {
    for (int i = 0; i < 10 && m_pStack->Count("MatchStatus") < uCount; ++i) Step(fNow += 0.1f);
    return m_pStack->Count("MatchStatus") == uCount;
  };
  ASSERT_TRUE(WaitForRequest(1));
  EXPECT_TRUE(m_pStack->Of("MatchStatus").back().bThroughPortal);
  ExpectFields(m_pStack->Last("MatchStatus"), {Uint("Gophid", 102), Bool("GameStarted", false)});
  // A failed answer: nothing changes, the wait goes on and asks again.
  ASSERT_TRUE(m_pStack->Answer("MatchStatus", QebPlatform::kResult_Failure, {StatusAnswer({kPrimary})}));
  for (int i = 0; i < 3; ++i) Step(fNow += 0.1f);
  EXPECT_EQ(m_pNet->GetState(), 10);
  EXPECT_EQ(m_pNet->GetLobbyState().MatchingError, 0);
  EXPECT_EQ(m_pNet->GetLobbyState().Players[0].ConfabCode, 0u);
  EXPECT_FALSE(m_pNet->AcknowledgeMatchStatusUpdated());
  ASSERT_TRUE(WaitForRequest(2));
  ASSERT_TRUE(m_pStack->Answer("MatchStatus", QebPlatform::kResult_Success,
                               {StatusAnswer({11, 12, 13, kPrimary, 15, 16})}));
  const std::vector<int32_t> states = StepToIdle(fNow);
  EXPECT_TRUE(Contains(states, {10, 26, 27, 28, 29, 0}));
  EXPECT_EQ(m_pNet->GetErrorCode(), NetSetup::kResult_NetworkError);
  const NetSetup::MatchStatus& status = m_pNet->GetLobbyState();
  EXPECT_EQ(status.MatchingError, 1);
  EXPECT_EQ(status.NumPlayers2, 1);
  EXPECT_EQ(status.Players[0].ConfabCode, kPrimary);
  EXPECT_EQ(status.Players[3].ConfabCode, 11u);
  EXPECT_EQ(status.Players[1].ConfabCode, 12u);
}

// The invitation and the gamer details go through the portal for the
// primary gamer; the details' leaderboard id is left out only for the
// "none" value, and the front end learns when their answer is in.
TEST_F(NetSetupPrimaryPagesTest, TheInvitationAndTheGamerDetailsCarryThePrimaryGamer) {
  m_pNet->SendInvites();
  ASSERT_EQ(m_pStack->Count("InvitesReq"), 1u);
  EXPECT_TRUE(m_pStack->Of("InvitesReq").back().bThroughPortal);
  ExpectFields(m_pStack->Last("InvitesReq"),
               {U64("GamerCode", kPrimary), Str("MsgTitleText", Text("XPlatform.InviteTitle")),
                Str("MsgBodyText", Text("XPlatform.InviteBody"))});
  struct Row {
    uint64_t uTarget;
    bool bForLeaderboard;
    uint64_t uId;
    uint64_t uIdSent;  // the form's empty value when not written
  } const kRows[] = {
      {0x42, true, NetSetup::kNoLeaderboardId, 0},
      {0x43, false, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull},
      {0x44, true, 0, 0},
      {0x45, true, 0x0000000100000000ull, 0x0000000100000000ull},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.uTarget);
    m_pNet->RequestGamerDetails(row.uTarget, row.bForLeaderboard, row.uId);
    ExpectFields(m_pStack->Last("GamerDetailsReq"),
                 {U64("RequesterGamerCode", kPrimary), U64("TargetGamerCode", row.uTarget),
                  Bool("ForLeaderBoard", row.bForLeaderboard), U64("GamerLeaderboardID", row.uIdSent)});
    EXPECT_FALSE(m_pNet->IsGamerDetailsDone());
    ASSERT_TRUE(m_pStack->Answer("GamerDetailsReq", QebPlatform::kResult_Success));
    EXPECT_TRUE(m_pNet->IsGamerDetailsDone());
  }
  EXPECT_EQ(m_pStack->Count("GamerDetailsReq"), 4u);
}

// The match status request tells the platform whether the ready-up has
// started the match (every player confirmed for 120 updates).
TEST_F(NetSetupPrimaryPagesTest, TheMatchStatusRequestCarriesWhetherTheReadyUpStartedTheMatch) {
  lobby_support::Devices devices({1, 1});
  ASSERT_TRUE(devices.AllKnow());
  for (int i = 0; i < 3; ++i) m_pNet->Update(1.0f);  // a request is due
  NetHelper& helper = m_pNet->GetReadyHelper();
  NetHelper other;
  helper.SetConfab(devices.confabs[0]);
  other.SetConfab(devices.confabs[1]);
  m_pNet->SendMatchStatus();
  ASSERT_EQ(m_pStack->Count("MatchStatus"), 1u);
  ExpectFields(m_pStack->Last("MatchStatus"), {Uint("Gophid", 102), Bool("GameStarted", false)});
  helper.SetReady(devices.confabs[0].FindRival(lobby_support::Devices::Code(0, 0)));
  other.SetReady(devices.confabs[1].FindRival(lobby_support::Devices::Code(1, 0)));
  for (int i = 0; i < 3; ++i) {
    helper.ProcessMessages();
    other.ProcessMessages();
    devices.Run();
  }
  ASSERT_TRUE(helper.AreAllReady());
  for (int i = 0; i <= 120; ++i) helper.Update();
  ASSERT_TRUE(helper.HasStarted());
  ASSERT_TRUE(m_pStack->Answer("MatchStatus", QebPlatform::kResult_Success));
  m_pNet->PollMatchStatus();
  for (int i = 0; i < 2; ++i) m_pNet->Update(1.0f);  // the next is due two updates after the answer
  m_pNet->SendMatchStatus();
  ASSERT_EQ(m_pStack->Count("MatchStatus"), 2u);
  ExpectFields(m_pStack->Last("MatchStatus"), {Uint("Gophid", 102), Bool("GameStarted", true)});
  helper.SetConfab(QebPlatform::Confab());
}

}  // namespace

// The matchmaking search scene over the lobby service: the search starts in
// the update after the first, once per update until the service takes it;
// the message text follows the slots in use and the matching; "MatchingComplete"
// alone does not leave the search; the session's master sets the match up,
// readies, sends "EnterGame" and, like every member, rebuilds the
// landscape from option 54's seed before the success event; an "EnterGame"
// that does not hold 1 is discarded; the cancel button, the results' events
// and a resume.
#include "MatchmakingDialogTestSupport.h"
#include "game/netplay/NetHelper.h"
#include "game/uicallbacks/UICB_Scene_XboxUnrankedSearchOptions.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "game/world/RLGRules.h"

namespace {

namespace Search = UICB_Scene_XboxUnrankedSearchOptions;

constexpr uint32_t kUser1 = 1u << 0;
constexpr uint32_t kUser2 = 1u << 1;
constexpr uint32_t kUser3 = 1u << 2;
constexpr uint32_t kUser5 = 1u << 4;
constexpr uint32_t kUser6 = 1u << 5;

class UICBMatchmakingSearchTest : public uicbtest::MatchmakingSceneTest<&UICBInterface_ALL_SCENE::UICallback_XboxUnrankedSearchOptions> {
 protected:
  static int State() { return gUICB_MatchmakingSearchOptions_DATA.m_iState; }
  static void SetState(int32_t iState) { gUICB_MatchmakingSearchOptions_DATA.m_iState = iState; }
  // This device hosts a session its friend's device joined; the scene
  // searches with the matchmaking status showing both players found.
  void SearchingWithFriend() {
    HostWithFriendsDevice();
    // The advert's update that the session's start asked for fails on the
    // loopback service (it has no finder); a search ends with its own
    // result: an operation begun and dropped clears it.
    ASSERT_TRUE(Net().StartLobbySearch());
    Net().SetState(NetSetup::kState_Idle);
    ASSERT_EQ(Net().GetLastResult(), 0);
    // (The search's start emptied the slots the roster had filled.)
    const std::vector<QebPlatform::Rival> rivals = Platform::GetConfab().GetRivals();
    for (uint32_t i = 0; i < rivals.size(); ++i) Net().SetSlot(i, rivals[i].GetCode(), false);
    Net().SetNumOccupiedSlots(static_cast<uint32_t>(rivals.size()));
    Net().RebuildOptionTables();  // as the search's start does
    Net().SetNetGameType(3);
    Update();  // the start
    SetState(Search::kState_Searching);
    SetStatusPlayers(2, 2);
  }
  // The lobby service, the generator and the scene run until the scene
  // reaches the state (at most n updates); whether it did. The friend's
  // device asks for its ready mark every second, as its own dialog does.
  // The reports of the team step finding no slot of this device (other
  // parts of the platform may report on their own threads meanwhile).
  int NoSlotReports() const {
    int n = 0;
    for (const QebAssertRecord& r : m_Asserts.Records())
      n += r.strExpression == "false" && r.strFile.find("UICB_MatchmakingSupport") != std::string::npos ? 1 : 0;
    return n;
  }
  std::string AllReports() const {
    std::string s;
    for (const QebAssertRecord& r : m_Asserts.Records()) s += r.strReport + "\n";
    return s;
  }
  bool RunUntilState(int32_t iState, int n) {
    for (int i = 0; i < n && State() != iState; ++i) {
      if (i % 60 == 0) FriendAsksReady(true);
      Net().LogicalUpdate(0.0f);
      m_pGenerator->LogicalUpdate(1.0f / 60.0f);
      Update();
    }
    return State() == iState;
  }
};

TEST_F(UICBMatchmakingSearchTest, TheSearchStartsAfterTheFirstUpdateOncePerUpdateUntilTheServiceTakesIt) {
  struct Row {
    const char* pszWhat;
    uint32_t uMode;
    bool bRankLoading;
    int32_t iFirstState;  // after the first update the service is free
    int32_t iOperation;
  } const kRows[] = {
      {"quick match", 3, false, Search::kState_Searching, NetSetup::kState_HostAnnounce},
      {"search for the request", 2, false, Search::kState_Searching, NetSetup::kState_HostAnnounce},
      {"ranked, no rank service", 1, false, Search::kState_Searching, NetSetup::kState_RankedTwoSearch},
      {"ranked, the rank loading", 1, true, Search::kState_WaitRank, NetSetup::kState_Idle},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszWhat);
    Send(VI2CB_MSG_EXIT);
    Net().SetState(NetSetup::kState_Idle);
    if (row.bRankLoading) {
      m_pRank = new NetRank;
      NetRank::SetState(NetRank::kState_NotLoaded);
    }
    ASSERT_EQ(Send(VI2CB_MSG_ENTER), 1);
    ClearShown();
    Net().SetNetGameType(row.uMode);
    // Busy with another operation: the first update only starts the
    // message; the search waits while the service refuses it.
    Net().SetState(NetSetup::kState_LobbySearchPoll);
    Update();
    EXPECT_EQ(State(), Search::kState_BeginSearch);
    EXPECT_EQ(ShownOf(m_pMessage), kUser1);
    if (!row.bRankLoading) {
      Update(2);
      EXPECT_EQ(State(), Search::kState_BeginSearch);
      EXPECT_EQ(Net().GetOperation(), NetSetup::kState_LobbySearchPoll);
    }
    Net().SetState(NetSetup::kState_Idle);
    Update();
    EXPECT_EQ(State(), row.iFirstState);
    EXPECT_EQ(Net().GetOperation(), row.iOperation);
    if (row.uMode != 1) {
      EXPECT_EQ(Net().GetLobbyKind(), 4u) << "the host's options travel in table 2";
    }
    if (row.bRankLoading) {
      EXPECT_TRUE(NetRank::IsLoading()) << "the rank is asked for";
      Update(3);
      EXPECT_EQ(State(), Search::kState_WaitRank);
      NetRank::SetState(NetRank::kState_NotLoaded);
      Update();
      EXPECT_EQ(State(), Search::kState_Searching);
      EXPECT_EQ(Net().GetOperation(), NetSetup::kState_RankedTwoSearch);
      m_pRank = nullptr;
    }
  }
}

TEST_F(UICBMatchmakingSearchTest, FewerSlotsInUseShowTheReductionOnlyWhileTheMatchingIsNotShown) {
  struct Row {
    const char* pszWhat;
    uint32_t uFrom, uTo;
    bool bMatchingShown;
    uint32_t uShown;
  } const kRows[] = {
      {"four to two", 4, 2, false, kUser2},
      {"four to zero", 4, 0, false, 0},
      {"four to two under the matching", 4, 2, true, 0},
      {"two to four", 2, 4, false, 0},
  };
  Net().SetNetGameType(3);
  Update(2);
  ASSERT_EQ(State(), Search::kState_Searching);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszWhat);
    Net().SetState(NetSetup::kState_HostWait);  // the search runs on
    SetStatusPlayers(row.uFrom, 0);
    Update();
    gUICB_MatchmakingSearchOptions_DATA.m_bMatchingShown = row.bMatchingShown;
    Net().EditLobbyState().MatchingComplete = row.bMatchingShown ? 1 : 0;
    ClearShown();
    SetStatusPlayers(row.uTo, 0);
    Update();
    EXPECT_EQ(ShownOf(m_pMessage), row.uShown);
    EXPECT_EQ(gUICB_MatchmakingSearchOptions_DATA.m_uLastSlotCount, row.uTo) << "the count follows";
    EXPECT_EQ(State(), Search::kState_Searching);
  }
  // The partial-match byte: two of four found, then all four.
  Net().EditLobbyState().MatchingComplete = 0;
  gUICB_MatchmakingSearchOptions_DATA.m_bMatchingShown = false;
  SetStatusPlayers(4, 2);
  Update();
  EXPECT_EQ(Cache()->GetActivatorValue(), 1);
  SetStatusPlayers(4, 4);
  Update();
  EXPECT_EQ(Cache()->GetActivatorValue(), 0);
}

TEST_F(UICBMatchmakingSearchTest, MatchingCompleteAloneDoesNotLeaveTheSearch) {
  SearchingWithFriend();
  Net().SetState(NetSetup::kState_HostWait);
  Net().EditLobbyState().MatchingComplete = 1;
  ClearShown();
  Update();
  EXPECT_EQ(ShownOf(m_pMessage), kUser3) << "the matching is shown";
  EXPECT_EQ(State(), Search::kState_Searching) << "the service is busy";
  Net().SetState(NetSetup::kState_Idle);
  SetStatusPlayers(3, 3);
  Update();
  EXPECT_EQ(State(), Search::kState_Searching) << "three found, two rivals";
  SetStatusPlayers(2, 2);
  Net().EditLobbyState().MatchingComplete = 0;
  ClearShown();
  Update();
  EXPECT_EQ(State(), Search::kState_Searching) << "not complete";
  // The matching fell apart (and a slot less is in use).
  EXPECT_EQ(ShownOf(m_pMessage), kUser1 | kUser2);
  Net().EditLobbyState().MatchingComplete = 1;
  Update();
  EXPECT_EQ(State(), Search::kState_MasterSetUp) << "complete, idle, every found player a rival; this device leads";
}

TEST_F(UICBMatchmakingSearchTest, TheMasterPublishesTheSeedReadiesSendsEnterGameAndRebuildsTheLandscapeBeforeSuccess) {
  SearchingWithFriend();
  Net().EditLobbyState().MatchingComplete = 1;
  Update();
  ASSERT_EQ(State(), Search::kState_MasterSetUp);
  Update();
  ASSERT_EQ(State(), Search::kState_MasterReadyUp);
  Net().SetCurrentOptionList(2);
  const XString seed = Net().GetOptionText(NetSetup::kOption_RankedLandscape, 0);
  ASSERT_FALSE(seed.IsEmpty());
  RLGRules decoded;
  ASSERT_TRUE(decoded.SetFromUserSeed(seed)) << seed.c_str();
  EXPECT_EQ(decoded.GetWorldSize(), 1) << "two teams at most: the small size; " << seed.c_str();
  EXPECT_TRUE(decoded.GetWorldBuildings());
  EXPECT_EQ(Net().GetMatchSchemeChanges(), 0u) << "no scheme bears the beginner's name here";
  // The friend readies; the countdown runs past 120 all-ready updates.
  ASSERT_TRUE(RunUntilState(Search::kState_WaitEnterGame, 900)) << State();
  EXPECT_TRUE(Net().IsReadyCountdownDone()) << "all ready, EnterGame sent";
  // The friend's device gets the master's start: four bytes holding 1.
  uint64_t uSender = 0;
  const QebPlatform::Docket page = m_FriendsConfab.Receive("EnterGame", uSender);
  QebPlatform::DataBuffer bytes;
  ASSERT_TRUE(page.IsValid() && page.GetBuffer("Buffer", bytes));
  ASSERT_EQ(bytes.GetCount(), 4u);
  const uint8_t* pBytes = static_cast<const QebPlatform::DataBuffer&>(bytes).begin();
  EXPECT_EQ(std::vector<uint8_t>(pBytes, pBytes + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
  // The master's own copy starts its rebuild from the seed text.
  Update();
  ASSERT_EQ(State(), Search::kState_Entering);
  EXPECT_EQ(m_pGenerator->GetRules().GetWorldSeed(), decoded.GetWorldSeed());
  EXPECT_EQ(m_pGenerator->GetRules().GetThemeName(), decoded.GetThemeName());
  ClearShown();
  Update();
  EXPECT_EQ(ShownOf(m_pMaster), 0u) << "the landscape is still being made";
  ASSERT_TRUE(FinishGeneration());
  Update();
  EXPECT_EQ(State(), Search::kState_Done);
  EXPECT_EQ(ShownOf(m_pMaster), kUser5);
  EXPECT_FALSE(gRFlowSystem.m_bInterruptible);
}

TEST_F(UICBMatchmakingSearchTest, AnEnterGameThatDoesNotHoldOneIsDiscardedAndTheMemberKeepsWaiting) {
  SearchingWithFriend();
  Net().EditLobbyState().MatchingComplete = 1;
  SetState(Search::kState_WaitEnterGame);
  const std::vector<std::vector<uint8_t>> kBad = {{2, 0, 0, 0}, {1, 0, 0, 0, 0}, {1}, {0, 0, 0, 1}};
  for (const std::vector<uint8_t>& bytes : kBad) {
    ASSERT_TRUE(NetHelper::SendBuffer("EnterGame", bytes.data(), static_cast<uint32_t>(bytes.size())));
    Update();
    EXPECT_EQ(State(), Search::kState_WaitEnterGame) << bytes.size();
  }
  // Without "MatchingComplete" the message waits.
  ASSERT_TRUE(NetSetup::SendEnterGame());
  Net().EditLobbyState().MatchingComplete = 0;
  Update(3);
  EXPECT_EQ(State(), Search::kState_WaitEnterGame);
  Net().EditLobbyState().MatchingComplete = 1;
  Update();
  EXPECT_EQ(State(), Search::kState_Entering);
}

TEST_F(UICBMatchmakingSearchTest, ALostSessionWhileWaitingForEnterGameLeavesAndStartsOver) {
  SearchingWithFriend();
  Net().EditLobbyState().MatchingComplete = 1;
  SetState(Search::kState_WaitEnterGame);
  Net().EditLobbyState().RestartMatchMaking = 1;
  Update();
  EXPECT_EQ(State(), Search::kState_Restart);
  EXPECT_EQ(Net().GetLastLeaveReason(), 43);
  Net().EditLobbyState().RestartMatchMaking = 0;
  for (int i = 0; i < 60 && Net().IsBusy(); ++i) Net().LogicalUpdate(0.0f);
  Update();
  EXPECT_EQ(State(), Search::kState_Start);
  EXPECT_EQ(gUICB_MatchmakingSearchOptions_DATA.m_pMasterMenu, m_pMaster) << "the elements are found again";
}

TEST_F(UICBMatchmakingSearchTest, TheCancelButtonLeavesAnIdleSessionAndCancelsABusySearchOnlyWhenTheServiceAllowsIt) {
  struct Row {
    const char* pszWhat;
    bool bBusy;
    uint8_t uShowCancel;
    bool bCancelled;
    int32_t iLeaveReason;
  } const kRows[] = {
      {"idle", false, 0, false, 11},
      {"busy, no cancel allowed", true, 0, false, 0},
      {"busy, cancel allowed", true, 1, true, 0},
  };
  Net().SetNetGameType(3);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszWhat);
    NetSetup::Destroy();
    NetSetup::Create();
    Net().SetNetGameType(3);
    Net().SetState(row.bBusy ? NetSetup::kState_HostWait : NetSetup::kState_Idle);
    Net().EditLobbyState().ShowCancelButton = row.uShowCancel;
    PressCancel();
    Update();
    EXPECT_EQ(Net().IsCancelRequested(), row.bCancelled);
    EXPECT_EQ(Net().GetLastLeaveReason(), row.iLeaveReason);
    EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  }
}

// A search that hosted its lobby and is idle: Cancel leaves the session,
// whose leave clears the service's result; the search then ends as
// cancelled and the master menu tells it (it does not wait on the left
// session). Without the cancel an idle search with no match goes on.
TEST_F(UICBMatchmakingSearchTest, ASessionLeftByCancelEndsTheSearchAsCancelled) {
  for (const bool bCancel : {false, true}) {
    SCOPED_TRACE(bCancel ? "cancelled" : "searching");
    NetSetup::Destroy();
    NetSetup::Create();
    Net().SetNetGameType(2);
    Update();
    SetState(Search::kState_Searching);
    Net().SetState(NetSetup::kState_Idle);
    ClearShown();
    if (bCancel) PressCancel();
    Update(3);
    EXPECT_EQ(Net().GetLastResult(), 0);
    EXPECT_EQ(State(), bCancel ? Search::kState_Done : Search::kState_Searching);
    EXPECT_EQ(ShownOf(m_pMaster), bCancel ? kUser1 : 0u);
  }
}

TEST_F(UICBMatchmakingSearchTest, EachResultPlaysItsMasterEventAndAResumeStartsOverKeepingTheElements) {
  struct Row {
    int32_t iResult;
    uint32_t uShown;
  } const kRows[] = {{-15, kUser6}, {-8, kUser2}, {-2, kUser3}, {-1, kUser1}, {-5, kUser5}, {-3, kUser5}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.iResult);
    ClearShown();
    Search::ShowSearchError(row.iResult);
    EXPECT_EQ(ShownOf(m_pMaster), row.uShown);
  }
  // A failed search plays its event once and rests.
  Net().SetNetGameType(3);
  Update(2);
  ASSERT_EQ(State(), Search::kState_Searching);
  EndOperation(NetSetup::kResult_NetworkError);
  ClearShown();
  Update(2);
  EXPECT_EQ(State(), Search::kState_Done);
  EXPECT_EQ(ShownOf(m_pMaster), kUser3);
  ClearShown();
  Update(5);
  EXPECT_EQ(ShownOf(m_pMaster), 0u);
  EXPECT_EQ(Send(VI2CB_MSG_RESUME), 1);
  EXPECT_EQ(State(), Search::kState_Start);
  EXPECT_EQ(gUICB_MatchmakingSearchOptions_DATA.m_pMasterMenu, m_pMaster);
  EXPECT_EQ(gUICB_MatchmakingSearchOptions_DATA.m_pCancelButton, m_pCancel);
  Update();
  EXPECT_EQ(ShownOf(m_pMessage) & kUser1, kUser1) << "the search starts again";
  // Without the lobby service an update does nothing and answers 0.
  NetSetup::Destroy();
  EXPECT_EQ(Send(VI2CB_MSG_UPDATE), 0);
  NetSetup::Create();
}

// The member's team step: the session's roster does not flag this device's
// slot, so the slot is the local rival's; its team option takes the team the
// primary user owns.
TEST_F(UICBMatchmakingSearchTest, AMembersTeamGoesIntoTheTeamOptionOfTheSlotItPlays) {
  SearchingWithFriend();
  m_Asserts.Clear();
  // The platform's sign-in made the primary user anew: a team of its own.
  UserTeam team(UserMan::GetPrimaryPeep());
  team.SetTeamName("Slugs");
  team.SetInUse(true);
  UserTeamMan::GetInstance()->AddTeam(team);
  Search::SetClientTeam();
  EXPECT_EQ(NoSlotReports(), 0) << AllReports();
  uint64_t uLocal = 0;
  for (const QebPlatform::Rival& rival : Platform::GetConfab().GetRivals())
    if (rival.IsLocal()) uLocal = rival.GetCode();
  const int32_t iRecord = Net().GetPlayerOptionTrackingIndex(uLocal);
  ASSERT_GE(iRecord, 0);
  const NetOptions* pTeamOption = Net().GetPlayerOptionTracking(static_cast<uint32_t>(iRecord)).options[0].get();
  ASSERT_NE(pTeamOption, nullptr);
  EXPECT_EQ(pTeamOption->GetText(0), XString("Slugs"));
  // Without a session nobody's slot is this device's: reported. The leave
  // closes the session over the lobby's passes; the step is taken once it
  // is closed, however many passes that took.
  Net().StartLeaveSession(11);
  ASSERT_TRUE(m_pLobby->mesh.RunUntil([] { return !NetSetup::IsSessionActive(); }, 10.0f));
  EXPECT_EQ(Net().GetNumOccupiedSlots(), 0u);
  Search::SetClientTeam();
  EXPECT_EQ(NoSlotReports(), 1) << AllReports();
}

}  // namespace

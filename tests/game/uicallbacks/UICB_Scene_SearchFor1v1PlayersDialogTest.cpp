// The ranked search for one opponent: a rank service still loading is
// waited for, none lets the search start at once; a restart asked by the
// matchmaking status wins over a search that has just ended; the cancel
// button's three cases; the master takes the "Pro" scheme, publishes the
// seed and, once all are ready, sends "EnterGame"; the results' events.
#include "MatchmakingDialogTestSupport.h"
#include "game/matchspec/SchemeMan.h"
#include "game/uicallbacks/UICB_Scene_SearchFor1v1PlayersDialog.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "game/world/RLGRules.h"

namespace {

namespace OneVsOne = UICB_Scene_SearchFor1v1PlayersDialog;

// Runs the ranked search callback inside the shared matchmaking fixture and follows it through the
// state number kept in the dialog's global record. The tests change the lobby service by hand,
// step the dialog with Update and read the state back. One of them also writes that state
// directly, to begin in the middle of the flow.
class UICBSearch1v1DialogTest : public uicbtest::MatchmakingSceneTest<&UICBInterface_ALL_SCENE::UICallback_Search1v1PlayersDialog> {
 protected:
  static int State() { return gUICB_Search1v1PlayersDialog_DATA.m_iState; }
};

TEST_F(UICBSearch1v1DialogTest, ARankServiceStillLoadingIsWaitedForAndWithoutOneTheSearchStartsAtOnce) {
  Update(2);
  EXPECT_EQ(State(), OneVsOne::kState_Searching);
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_RankedTwoSearch);
  EXPECT_EQ(Net().GetNetGameType(), 1u);
  const uint8_t* pRequest = Net().GetQuickMatchRequest();
  // The whole request is compared, so a stray byte fails as surely as a missing one: bytes 0 and 4
  // must be 1 and the rest 0.
  for (uint32_t i = 0; i < NetSetup::kQuickMatchRequestSize; ++i)
    EXPECT_EQ(pRequest[i], (i == 0 || i == 4) ? 1 : 0) << "byte " << i;
  EXPECT_TRUE(MessageShown(UICB_SceneSupport::kEvent_User1));

  // The first search still occupies the service. Idling it here is what lets the IsBusy check
  // below prove that no search began while the rank was loading.
  Send(VI2CB_MSG_EXIT);
  Net().SetState(NetSetup::kState_Idle);
  m_pRank = new NetRank;
  NetRank::SetState(NetRank::kState_NotLoaded);
  ASSERT_EQ(Send(VI2CB_MSG_ENTER), 1);
  Update(2);
  EXPECT_EQ(State(), OneVsOne::kState_WaitRank);
  EXPECT_TRUE(NetRank::IsLoading()) << "the rank is asked for";
  // Nothing here advances the rank's load, so further updates must leave the state alone until the
  // test sets it to ready.
  Update(5);
  EXPECT_EQ(State(), OneVsOne::kState_WaitRank);
  EXPECT_FALSE(Net().IsBusy());
  NetRank::SetState(NetRank::kState_Ready);
  Update();
  EXPECT_EQ(State(), OneVsOne::kState_Searching);
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_RankedTwoSearch);
}

TEST_F(UICBSearch1v1DialogTest, ARestartWinsOverASearchThatHasJustEndedAndStartsOverOnceIdle) {
  struct Row {
    const char* pszWhat;
    int32_t iResult;
  } const kRows[] = {{"failed", NetSetup::kResult_NetworkError}, {"ended well, no rivals yet", 0}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszWhat);
    Send(VI2CB_MSG_RESUME);
    Net().SetState(NetSetup::kState_Idle);
    Update(2);
    ASSERT_EQ(State(), OneVsOne::kState_Searching);
    // The result and the restart request are both in place before one Update, so that update has
    // to choose between them. Acting on the result first would end in a state other than
    // kState_Restart.
    EndOperation(row.iResult);
    Net().EditLobbyState().RestartMatchMaking = 1;
    Update();
    EXPECT_EQ(State(), OneVsOne::kState_Restart);
    // The request is withdrawn while the service is busy, so the dialog must stay in
    // kState_Restart by its own state and not because the flag is still up.
    Net().SetState(NetSetup::kState_HostWait);
    Net().EditLobbyState().RestartMatchMaking = 0;
    Update(2);
    EXPECT_EQ(State(), OneVsOne::kState_Restart) << "waits while the service is busy";
    Net().SetState(NetSetup::kState_Idle);
    Update();
    EXPECT_EQ(State(), OneVsOne::kState_Start);
    EXPECT_EQ(gUICB_Search1v1PlayersDialog_DATA.m_pNetworkMessage, m_pMessage) << "found again";
  }
}

TEST_F(UICBSearch1v1DialogTest, TheCancelButtonLeavesAnIdleSessionAndCancelsABusySearchOnlyWhenAllowed) {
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
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszWhat);
    // A new NetSetup for each row drops the last leave reason and cancel request. Otherwise the 11
    // left by the idle row would still be there when the next row expects 0.
    NetSetup::Destroy();
    NetSetup::Create();
    Net().SetState(row.bBusy ? NetSetup::kState_RankedTwoSearch : NetSetup::kState_Idle);
    Net().EditLobbyState().ShowCancelButton = row.uShowCancel;
    PressCancel();
    Update();
    EXPECT_EQ(Net().IsCancelRequested(), row.bCancelled);
    EXPECT_EQ(Net().GetLastLeaveReason(), row.iLeaveReason);
  }
}

TEST_F(UICBSearch1v1DialogTest, TheMasterTakesTheProSchemePublishesTheSeedAndSendsEnterGameOnceAllAreReady) {
  HostWithFriendsDevice();
  ASSERT_TRUE(Net().StartLobbySearch());  // clears the failed advert update's result
  Net().SetState(NetSetup::kState_Idle);
  Net().RebuildOptionTables();
  Net().SetNetGameType(1);  // the search's request sets the ranked type
  Update();
  // No real search is run. With the service idle, its result cleared and the friend's device in
  // the lobby, the next update treats the search as ended well.
  gUICB_Search1v1PlayersDialog_DATA.m_iState = OneVsOne::kState_Searching;
  Update();
  ASSERT_EQ(State(), OneVsOne::kState_Host) << "two rivals, this device leads";
  Update();
  ASSERT_EQ(State(), OneVsOne::kState_HostWaits);
  EXPECT_EQ(Net().GetMatchScheme().GetDisplayName(), SchemeMan::GetProScheme().GetDisplayName());
  // The seed is read from option table 2, so that table must be current first. The decoded rules
  // are kept to compare with the generator's seed further down.
  Net().SetCurrentOptionList(2);
  RLGRules decoded;
  EXPECT_TRUE(decoded.SetFromUserSeed(Net().GetOptionText(NetSetup::kOption_RankedLandscape, 0)));
  // The friend repeats its ready request every 60 updates, and the lobby service is stepped before
  // the dialog so that the dialog sees its newest state. The limit of 900 turns a stall into a
  // failed assertion instead of an endless loop.
  for (int i = 0; i < 900 && State() != OneVsOne::kState_WaitEnter; ++i) {
    if (i % 60 == 0) FriendAsksReady(true);
    Net().LogicalUpdate(0.0f);
    Update();
  }
  ASSERT_EQ(State(), OneVsOne::kState_WaitEnter);
  uint64_t uSender = 0;
  EXPECT_TRUE(m_FriendsConfab.Receive("EnterGame", uSender).IsValid()) << "the friend's device is told";
  Update();
  EXPECT_EQ(State(), OneVsOne::kState_Generating) << "the master's own copy";
  EXPECT_EQ(m_pGenerator->GetRules().GetWorldSeed(), decoded.GetWorldSeed());
  ASSERT_TRUE(FinishGeneration());
  Update();
  EXPECT_EQ(State(), OneVsOne::kState_Done);
  EXPECT_TRUE(MasterShown(UICB_SceneSupport::kEvent_User4));
}

TEST_F(UICBSearch1v1DialogTest, EachResultPlaysItsMasterEvent) {
  struct Row {
    int32_t iResult;
    int32_t iEvent;
  } const kRows[] = {{-15, UICB_SceneSupport::kEvent_User6}, {-8, UICB_SceneSupport::kEvent_User2},
                     {-2, UICB_SceneSupport::kEvent_User3},  {-1, UICB_SceneSupport::kEvent_User1},
                     {-5, UICB_SceneSupport::kEvent_User5},  {-12, UICB_SceneSupport::kEvent_User5}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.iResult);
    // Events shown for the previous row would stay in the mask and break the exact comparison.
    ClearShown();
    OneVsOne::ShowSearchError(row.iResult);
    // Event n is bit n - 9, so event 12 gives 1 << 3 = 8. Comparing the whole mask also proves
    // that no second event was played.
    EXPECT_EQ(ShownOf(m_pMaster), 1u << (row.iEvent - 9));
  }
}

}  // namespace

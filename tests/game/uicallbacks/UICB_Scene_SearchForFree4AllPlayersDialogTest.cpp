// The free-for-all search: a found match waits two seconds; the master
// puts a random landscape into the lobby's options (4, 7, 5, 6, 9, 8), makes
// the pro scheme the match's and
// readies itself only once every other player has stood ready for more
// than three seconds, counted again from each update in which one was not;
// a member builds the landscape those options describe, or the master's
// seed where the lobby's exchange (table 2) brought it; the results'
// events.
#include "MatchmakingDialogTestSupport.h"
#include "game/matchspec/MatchParametersScheme.h"
#include "game/matchspec/SchemeMan.h"
#include "game/uicallbacks/UICB_OnlineLobbySupport.h"
#include "game/uicallbacks/UICB_Scene_SearchForFree4AllPlayersDialog.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "game/world/RLGRules.h"

namespace {

namespace FreeForAll = UICB_Scene_SearchForFree4AllPlayersDialog;
namespace LobbyOptions = UICB_OnlineLobbySupport;

class UICBSearchFree4AllDialogTest : public uicbtest::MatchmakingSceneTest<&UICBInterface_ALL_SCENE::UICallback_SearchFree4AllPlayersDialog> {
 protected:
  static int State() { return gUICB_SearchFree4AllPlayersDialog_DATA.m_iState; }
  // One update of the lobby service and the dialog.
  void Step() {
    Net().LogicalUpdate(0.0f);
    Update();
  }
};

TEST_F(UICBSearchFree4AllDialogTest, AFoundMatchWaitsTwoSecondsAndAFailureShowsItsEvent) {
  Update(2);
  ASSERT_EQ(State(), FreeForAll::kState_Searching);
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_RankedFourSearch);
  EndOperation(0);
  Update();
  EXPECT_EQ(State(), FreeForAll::kState_Found);
  EXPECT_TRUE(MasterShown(UICB_SceneSupport::kEvent_User5));
  // The search began at the first update: two seconds later is update 121.
  Update(117);
  EXPECT_EQ(State(), FreeForAll::kState_Found);
  Update();
  EXPECT_EQ(State(), FreeForAll::kState_Client) << "no session: this device does not lead";

  struct Row {
    int32_t iResult;
    int32_t iEvent;
  } const kRows[] = {{-15, UICB_SceneSupport::kEvent_User1}, {-8, UICB_SceneSupport::kEvent_User2},
                     {-2, UICB_SceneSupport::kEvent_User3},  {-1, UICB_SceneSupport::kEvent_User1},
                     {-6, UICB_SceneSupport::kEvent_User1}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.iResult);
    ClearShown();
    FreeForAll::ShowSearchError(row.iResult);
    EXPECT_EQ(ShownOf(m_pMaster), 1u << (row.iEvent - 9));
  }
}

// Two devices that found no lobby at once each host one; the lobby service
// asks the one left alone to search again: the running search is cancelled
// (also one that has just ended) and starts over, elements found again, once
// the service is idle; the request is taken once.
TEST_F(UICBSearchFree4AllDialogTest, ARestartOfTheMatchmakingCancelsTheSearchAndStartsItAgainOnceTheServiceIsIdle) {
  for (const bool bJustEnded : {false, true}) {
    SCOPED_TRACE(bJustEnded ? "the search has just ended" : "the search runs");
    Send(VI2CB_MSG_EXIT);
    Net().SetState(NetSetup::kState_Idle);
    ASSERT_EQ(Send(VI2CB_MSG_ENTER), 1);
    Update(2);
    ASSERT_EQ(State(), FreeForAll::kState_Searching);
    ASSERT_EQ(Net().GetOperation(), NetSetup::kState_RankedFourSearch);
    if (bJustEnded) EndOperation(0);
    Net().EditLobbyState().RestartMatchMaking = 1;
    Update();
    EXPECT_EQ(State(), FreeForAll::kState_Restart);
    EXPECT_EQ(Net().GetLobbyState().RestartMatchMaking, 0) << "taken";
    EXPECT_TRUE(Net().IsCancelRequested());
    EXPECT_FALSE(MasterShown(UICB_SceneSupport::kEvent_User5)) << "no match was found";
    Net().SetState(NetSetup::kState_LeaveClose);
    Update(2);
    EXPECT_EQ(State(), FreeForAll::kState_Restart) << "waits while the service leaves";
    Net().SetState(NetSetup::kState_Idle);
    Update();
    EXPECT_EQ(State(), FreeForAll::kState_Start);
    EXPECT_EQ(gUICB_SearchFree4AllPlayersDialog_DATA.m_pMasterMenu, m_pMaster) << "found again";
    Update(2);
    EXPECT_EQ(State(), FreeForAll::kState_Searching);
    EXPECT_EQ(Net().GetOperation(), NetSetup::kState_RankedFourSearch) << "searching again";
    EXPECT_FALSE(Net().IsCancelRequested()) << "the new search is not cancelled";
  }
}

TEST_F(UICBSearchFree4AllDialogTest, TheMasterReadiesOnlyAfterTheOthersStoodReadyForMoreThanThreeSeconds) {
  HostWithFriendsDevice();
  Net().RebuildOptionTables();
  gUICB_SearchFree4AllPlayersDialog_DATA.m_iState = FreeForAll::kState_Host;
  Update();
  ASSERT_EQ(State(), FreeForAll::kState_HostWaits);
  // The landscape is in the options of table 0.
  Net().SetCurrentOptionList(0);
  const RLGRules& grown = m_pGenerator->GetRules();
  EXPECT_EQ(Net().GetSelectedOptionValue(LobbyOptions::kOption_WorldSeed), grown.GetWorldSeed());
  EXPECT_EQ(Net().GetSelectedOptionIndex(LobbyOptions::kOption_Theme) + 1, static_cast<int32_t>(grown.GetThemeIndex()));
  EXPECT_EQ(Net().GetSelectedOptionValue(LobbyOptions::kOption_Buildings), 1u);
  EXPECT_EQ(Net().GetSelectedOptionValue(LobbyOptions::kOption_Level), 1u);
  // The ranked match reads its rules from the match scheme: the pro one.
  const Scheme pro = SchemeMan::GetProScheme();
  ASSERT_GT(pro.GetTurnTime(), 0u) << "the built-in pro scheme is loaded";
  MatchRules rules;
  MatchParametersScheme::GatherRules(rules);
  EXPECT_EQ(rules.TurnTime, pro.GetTurnTime());
  EXPECT_EQ(rules.RoundTimer, pro.GetRoundTimer());
  EXPECT_EQ(rules.ZarnHealth, pro.GetZarnHealth());

  // The friend stays unready for a while: nothing.
  for (int i = 0; i < 300; ++i) Step();
  EXPECT_EQ(State(), FreeForAll::kState_HostWaits);
  // Ready for 100 updates, unready once, then ready: the three seconds
  // count from the last update in which it was not.
  const auto ReadyFor = [&](int n) {
    int iReady = 0;
    for (int i = 0; i < n && State() == FreeForAll::kState_HostWaits; ++i) {
      if (i % 30 == 0) FriendAsksReady(true);
      Step();
      if (Net().GetReadyHelper().AreOthersReady()) ++iReady;
    }
    return iReady;
  };
  EXPECT_GT(ReadyFor(100), 90);
  EXPECT_EQ(State(), FreeForAll::kState_HostWaits);
  FriendAsksReady(false);
  for (int i = 0; i < 3 && Net().GetReadyHelper().AreOthersReady(); ++i) Step();
  ASSERT_FALSE(Net().GetReadyHelper().AreOthersReady());
  const int iReady = ReadyFor(400);
  EXPECT_EQ(State(), FreeForAll::kState_Generating);
  EXPECT_GE(iReady, 180) << "more than three seconds of the others ready";
  EXPECT_LE(iReady, 185);
}

TEST_F(UICBSearchFree4AllDialogTest, AMemberBuildsTheLandscapeTheOptionsDescribe) {
  Net().RebuildOptionTables();
  Net().SetCurrentOptionList(0);
  RLGRules rules;
  rules.Randomise();
  rules.SetWorldSize(1);
  rules.SetWorldBuildings(false);
  LobbyOptions::WriteOptionsFromRules(Net(), rules);
  UICallback_SearchFree4AllPlayersDialog_Rival_Get_RandomLandscape();
  const RLGRules& grown = m_pGenerator->GetRules();
  EXPECT_EQ(grown.GetWorldSeed(), rules.GetWorldSeed());
  EXPECT_EQ(grown.GetThemeName(), rules.GetThemeName());
  EXPECT_EQ(grown.GetThemeTemplate(), rules.GetThemeTemplate());
  EXPECT_FALSE(grown.GetWorldBuildings());
  EXPECT_EQ(grown.GetWorldSize(), 1);
}

// A ranked four-player lobby exchanges option table 2, not the options of
// table 0: the master's seed goes into option 54 there, and a member whose
// own table 0 describes another landscape grows the master's.
TEST_F(UICBSearchFree4AllDialogTest, AMemberGrowsTheMastersSeedThatTheLobbysExchangeBrings) {
  Net().RebuildOptionTables();
  UICallback_SearchFree4AllPlayersDialog_Host_Set_RandomLandscape();
  ASSERT_TRUE(FinishGeneration());
  const RLGRules hosts = m_pGenerator->GetRules();
  Net().SetCurrentOptionList(2);
  const XString seed = Net().GetOptionText(NetSetup::kOption_RankedLandscape, 0);
  ASSERT_NE(seed, XString("0")) << "the master's seed is published";
  // The member: its own tables, with another landscape in table 0, and
  // the master's seed as the exchange delivers it.
  Net().RebuildOptionTables();
  RLGRules other;
  other.Randomise();
  other.SetWorldSeed(hosts.GetWorldSeed() + 1);
  LobbyOptions::WriteOptionsFromRules(Net(), other);
  Net().SetCurrentOptionList(2);
  Net().SetOptionValueText(NetSetup::kOption_RankedLandscape, 0, seed.c_str());
  Net().SetCurrentOptionList(0);
  UICallback_SearchFree4AllPlayersDialog_Rival_Get_RandomLandscape();
  ASSERT_TRUE(FinishGeneration());
  const RLGRules& grown = m_pGenerator->GetRules();
  EXPECT_EQ(grown.GetWorldSeed(), hosts.GetWorldSeed());
  EXPECT_EQ(grown.GetThemeName(), hosts.GetThemeName());
  EXPECT_EQ(grown.GetThemeTemplate(), hosts.GetThemeTemplate());
  EXPECT_EQ(grown.GetWorldSize(), hosts.GetWorldSize());
  EXPECT_EQ(Net().GetCurrentOptionList(), 0u) << "the member's table is left as it was";
}

}  // namespace

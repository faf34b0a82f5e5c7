// The local lobby on a standalone scene: entering sets the lobby up, the
// start needs players on two sides, a departed user leaves its slot, the
// listener is stilled under an open dialog, missing elements are skipped;
// and the seat fields' team choice and refusals.
#include "UICBSceneTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameOptions.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_LocalLobby.h"
#include "game/uicallbacks/nds_offline_lobby.h"

namespace {

using UICBInterface_ALL_SCENE::UICallback_LocalLobby;
namespace lobby = UICB_Scene_LocalLobby;
namespace seats = NDSInterface_offline_lobby;
using UICB_SceneSupport::kEvent_User1;
using UICB_SceneSupport::kEvent_User2;

// Only the name is set. Tests that need an owned team add the owner themselves, as AddTeams does.
UserTeam NamedTeam(const char* pszName) {
  UserTeam team;
  team.SetTeamName(pszName);
  return team;
}

// The lobby works on global state (NetSetup, UserTeamMan and its own data block), so each test
// builds that state in SetUp and takes it down in TearDown. The scene items are created under the
// lobby's own element names, and they must exist before Enter(), which looks them up and stores
// the pointers that later updates use.
class UICBLocalLobbyTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    // Drops element pointers and dialog entries an earlier entry may have left, since entering
    // appends to the dialog list and does not replace it.
    lobby::Reset();
    // With 1 the lobby counts as the current scene and handles input; tests switch to 0 to put it
    // under another scene, and TearDown puts back -1.
    lobby::SetCurrentOverride(1);
    NetSetup::Create();
    UserTeamMan::GetInstance()->Clear();
    m_pButton = Item(lobby::kEnterGameButton);
    m_pFade = Item(lobby::kFadePoly);
    // The two outcomes of a press on start are told apart by these events: a start runs User2 on
    // the fade, a refusal runs User1 on the master.
    Event(m_pFade, kEvent_User2);
    m_pMaster = Item(lobby::kMaster, nullptr, VI2UI_TYPE_MENU);
    Event(m_pMaster, kEvent_User1);
    m_pGroup = Item(lobby::kDirtyActionGroup, nullptr, VI2UI_TYPE_MENU);
    m_pGroup->GetNDSID().m_DirtyActionGroup = 6;
    Item(lobby::kThemeBacker, nullptr, VI2UI_TYPE_TEXTURE);
    m_pListener = Item("MNU_Listener", nullptr, VI2UI_TYPE_MENU);
    m_pScene->SetListenerMenu(m_pListener);
    // One menu per dialog name, all closed, because a single open dialog is enough to turn the
    // listener off.
    for (const char* pszDialog : lobby::kDialogNames) {
      cVI2_2DP* pDialog = Item(pszDialog, nullptr, VI2UI_TYPE_MENU);
      pDialog->SetActive(false);
    }
  }
  void TearDown() override {
    // The exit message goes out first, while NetSetup and the scene items still exist.
    UICallback_LocalLobby(Caller(), VI2CB_MSG_EXIT);
    lobby::SetCurrentOverride(-1);
    UserTeamMan::GetInstance()->Clear();
    NetSetup::Destroy();
    uicbtest::SceneTest::TearDown();
  }
  // A failed ASSERT here returns from this helper only, so the calling test carries on after it.
  void Enter() { ASSERT_EQ(UICallback_LocalLobby(Caller(), VI2CB_MSG_ENTER), 1); }
  void Update() { EXPECT_EQ(UICallback_LocalLobby(Caller(), VI2CB_MSG_UPDATE), 1); }
  // The start button pressed (the toolkit's last input code, the focus).
  void PressStart() {
    // A press is made of two parts, the focused item and the last input code. Both have to be in
    // place before the update that reads them.
    cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(m_pButton);
    UICB_SceneSupport::SetLastInputCode(lobby::kInputItemPressed);
    Update();
  }
  static NetSetup& Net() { return *NetSetup::GetInstance(); }
  // Seats n players and puts player i on side aSides[i].
  static void Seat(std::initializer_list<uint32_t> sides) {
    // The players' options belong to the current option list, so list 1, the one the lobby
    // switches to on entry, is chosen before any player is added.
    Net().SetCurrentOptionList(1);
    for (uint32_t uSide : sides) {
      const int32_t iSlot = Net().AddLocalCpuPlayer();
      ASSERT_GE(iSlot, 0);
      // The slot is turned into its option id, and the side is that option's selection. With {3,
      // 3, 1}, slots 0 and 1 select 3 and slot 2 selects 1.
      Net().SelectOption(static_cast<uint32_t>(Net().GetLobbyPlayerOptionId(static_cast<uint32_t>(iSlot))), uSide);
    }
  }
  // The event is used without a null check, so the item must have been given one of this type
  // through Event() beforehand.
  static bool Running(cVI2_2DP* pItem, int32_t iType) { return UICB_SceneSupport::GetEvent(pItem, iType)->IsActive(); }

  cVI2_2DP* m_pButton = nullptr;
  cVI2_2DP* m_pFade = nullptr;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pGroup = nullptr;
  cVI2_2DP* m_pListener = nullptr;
};

TEST_F(UICBLocalLobbyTest, EnteringSetsUpTableOneWithTheSchemeUnmodifiedAndFindsEveryElement) {
  Net().SetCurrentOptionList(1);
  Net().SetOption(1, lobby::kOptionSchemeModified, {{"false", 0}, {"true", 1}}, 1);
  // Table 0 is left current, so finding table 1 current after the entry proves that entering
  // switched it. The modified flag was likewise set to 1, so that reading 0 proves it was reset.
  Net().SetCurrentOptionList(0);
  Enter();
  EXPECT_EQ(Net().GetCurrentOptionList(), 1u);
  EXPECT_EQ(Net().GetSelectedOptionIndex(lobby::kOptionSchemeModified), 0);
  EXPECT_EQ(Net().GetOptionCount(NetSetup::kOption_Scheme), 1u);
  const UICB_LocalLobbyData& data = gUICB_LocalLobbyCallback_DATA;
  EXPECT_EQ(data.m_pEnterGameButton, m_pButton);
  EXPECT_EQ(data.m_pFadePoly, m_pFade);
  EXPECT_EQ(data.m_pMaster, m_pMaster);
  EXPECT_EQ(data.m_pListener, m_pListener);
  EXPECT_NE(data.m_pDirtyActionGroup, nullptr);
  EXPECT_NE(data.m_pRLGSkyBox, nullptr);
  EXPECT_EQ(data.m_DialogMenus.size(), 6u);
  // A missing element raises an assert, as the test with renamed elements shows, so a count of
  // zero means each lookup succeeded.
  EXPECT_EQ(m_Asserts.Count(), 0u);
}

TEST_F(UICBLocalLobbyTest, EnteringTwiceAppendsTheDialogsAgainAndTheResetEmptiesThem) {
  Enter();
  Enter();
  // Six dialogs from each entry give 12, because entering does not clear the list first. Code that
  // enters again and wants six must call Reset() in between.
  EXPECT_EQ(gUICB_LocalLobbyCallback_DATA.m_DialogMenus.size(), 12u);
  lobby::Reset();
  EXPECT_TRUE(gUICB_LocalLobbyCallback_DATA.m_DialogMenus.empty());
  EXPECT_EQ(gUICB_LocalLobbyCallback_DATA.m_pFadePoly, nullptr);
}

TEST_F(UICBLocalLobbyTest, TheStartNeedsPlayersOnTwoSides) {
  struct Case {
    const char* pszWhat;
    std::initializer_list<uint32_t> sides;
    bool bStarts;
  };
  // The number of players alone does not decide it: {2, 2} has two players but one side and is
  // refused, while in {3, 3, 1} one player on another side is enough.
  const Case kCases[] = {
      {"one player", {0}, false},
      {"two players on one side", {2, 2}, false},
      {"two players on two sides", {0, 1}, true},
      {"three players, one apart", {3, 3, 1}, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    // Empties the seats of the previous case; without this the sides would add up from case to
    // case and the later counts would be wrong.
    Net().ClearLobbyPlayerNames();
    // A start changes the kind to kLocalLobbyType, so it goes back to 0 before each case to keep
    // one start from vouching for the next.
    Net().SetLobbyKind(0);
    Seat(c.sides);
    Enter();
    // A start turns this off and a refusal leaves it on, so it has to be on before the press for
    // the check to mean anything.
    gRFlowSystem.m_bInterruptible = true;
    // Hidden first, so that an active fade after the press can only come from the start.
    m_pFade->SetActive(false);
    PressStart();
    EXPECT_EQ(Running(m_pFade, kEvent_User2), c.bStarts);
    EXPECT_EQ((m_pFade->GetFlags() & cVI2_2DP::kFlagActive) != 0, c.bStarts);
    EXPECT_EQ(Running(m_pMaster, kEvent_User1), !c.bStarts);
    EXPECT_EQ(Net().GetLobbyKind(), c.bStarts ? lobby::kLocalLobbyType : 0u);
    EXPECT_EQ(gRFlowSystem.m_bInterruptible, !c.bStarts);
    // The press is used up in both outcomes, so a refused press is not handled again in the next
    // update.
    EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
    // Both events are stopped, or one still running from this case would be read as the result of
    // the next.
    UICB_SceneSupport::GetEvent(m_pFade, kEvent_User2)->StopAndRewind();
    UICB_SceneSupport::GetEvent(m_pMaster, kEvent_User1)->StopAndRewind();
    lobby::Reset();
  }
}

TEST_F(UICBLocalLobbyTest, UnderAnotherSceneThePressIsLeftForTheSceneAbove) {
  Seat({0, 1});
  Enter();
  lobby::SetCurrentOverride(0);
  // Nothing has the focus, so the press that is still pending in the second update is not a press
  // on the start button, although two sides are seated.
  cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(nullptr);
  UICB_SceneSupport::SetLastInputCode(lobby::kInputItemPressed);
  Update();
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), lobby::kInputItemPressed);
  // The dirty flag set by the entry also waits: while another scene is current, neither the input
  // nor the queueing of the panels is handled.
  EXPECT_TRUE(gUICB_LocalLobbyCallback_DATA.m_bDirty);
  lobby::SetCurrentOverride(1);
  Update();
  EXPECT_FALSE(gUICB_LocalLobbyCallback_DATA.m_bDirty) << "queued in the first update the lobby is current";
}

TEST_F(UICBLocalLobbyTest, AUserGoneFromSlotTwoOfFourLeavesItAndTheSlotsCloseUp) {
  Seat({0, 1, 2, 3});
  Enter();
  const PeepIndex aPeeps[4] = {UserMan::AddPeep(), UserMan::AddPeep(), UserMan::AddPeep(), UserMan::AddPeep()};
  for (uint32_t i = 0; i < 4; ++i) Cache()->SetLobbyPeep(i, static_cast<int32_t>(aPeeps[i]));
  // Slot 2 gets a guest number so that the -1 expected later shows the record was really
  // overwritten when the slots closed up.
  Cache()->SetGuestNumber(2, 1);
  // Taken before the removal: the option id belongs to the player, not to the slot, so it should
  // be found at slot 2 once slot 3 has moved up.
  const int32_t iThirdSide = Net().GetLobbyPlayerOptionId(3);
  // Only the user is removed here. The lobby notices the loss in the next update and frees the
  // slot there.
  UserMan::RemovePeep(aPeeps[2]);
  Update();
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 3u);
  EXPECT_EQ(Net().GetLobbyPlayerOptionId(2), iThirdSide) << "the later player moved up one slot";
  EXPECT_EQ(Cache()->GetGuestNumber(2), -1);
  // The cached users move along with the players: slots 0 to 3 go from p0, p1, p2, p3 to p0, p1,
  // p3, -1.
  EXPECT_EQ(Cache()->GetLobbyPeep(2), static_cast<int32_t>(aPeeps[3]));
  EXPECT_EQ(Cache()->GetLobbyPeep(3), -1);
  EXPECT_FALSE(gUICB_LocalLobbyCallback_DATA.m_bDirty) << "the panels were queued in the same update";
  for (PeepIndex uPeep : {aPeeps[0], aPeeps[1], aPeeps[3]}) UserMan::RemovePeep(uPeep);
}

TEST_F(UICBLocalLobbyTest, TheListenerIsStillWhileADialogIsOpenAndTheResumeHidesALeftFade) {
  Enter();
  cVI2_2DMenu* pDialog = gUICB_LocalLobbyCallback_DATA.m_DialogMenus[1];
  pDialog->SetActive(true);
  Update();
  EXPECT_TRUE(lobby::IsDialogOpen());
  EXPECT_FALSE((m_pListener->GetFlags() & cVI2_2DP::kFlagActive) != 0);
  pDialog->SetActive(false);
  Update();
  EXPECT_TRUE((m_pListener->GetFlags() & cVI2_2DP::kFlagActive) != 0);
  // Stands for a fade left visible by an earlier start; the resume message has to hide it or it
  // would go on covering the lobby.
  m_pFade->SetActive(true);
  UICallback_LocalLobby(Caller(), VI2CB_MSG_RESUME);
  EXPECT_FALSE((m_pFade->GetFlags() & cVI2_2DP::kFlagActive) != 0);
}

// A flow scene's entry shows every item of its scene, the dialogs too:
// entering closes them, so that the listener is on from the first update.
TEST_F(UICBLocalLobbyTest, EnteringClosesTheDialogsTheScenesEntryShowedAndTheListenerIsOn) {
  for (const char* pszDialog : lobby::kDialogNames) m_pScene->FindItemByName(pszDialog)->SetActive(true);
  // The listener starts off, so seeing it on after the update proves that the update turned it on
  // and not that it was never touched.
  m_pListener->SetActive(false);
  Enter();
  EXPECT_FALSE(lobby::IsDialogOpen());
  Update();
  EXPECT_TRUE((m_pListener->GetFlags() & cVI2_2DP::kFlagActive) != 0);
  // A dialog opened after the entry still stills it.
  m_pScene->FindItemByName(lobby::kDialogNames[5])->SetActive(true);
  Update();
  EXPECT_FALSE((m_pListener->GetFlags() & cVI2_2DP::kFlagActive) != 0);
}

// A start fades by "ON USER 2" (the first link: the random landscape
// loading scene); a level forced by the landscape override fades by "ON
// USER 3" (the third link: the level's loading screen), and only that one
// of the two runs.
TEST_F(UICBLocalLobbyTest, AForcedLevelStartsByTheThirdLinksFadeAndAnyOtherByTheFirst) {
  // The fixture gives the fade User2 only, and Running() needs an event of each type it asks for.
  Event(m_pFade, UICB_SceneSupport::kEvent_User3);
  struct Case {
    const char* pszOverride;
    int32_t iRuns, iStill;
  };
  const Case kCases[] = {{"", kEvent_User2, UICB_SceneSupport::kEvent_User3},
                         {"FirstWorld", UICB_SceneSupport::kEvent_User3, kEvent_User2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszOverride);
    GameOptions::SetText("LoadLandscapeOverride", c.pszOverride);
    Net().ClearLobbyPlayerNames();
    Seat({0, 1});
    Enter();
    PressStart();
    EXPECT_TRUE(Running(m_pFade, c.iRuns));
    // Checking the other event as well catches a start that runs both fades, which would follow
    // two links.
    EXPECT_FALSE(Running(m_pFade, c.iStill));
    EXPECT_EQ(Net().GetLobbyKind(), lobby::kLocalLobbyType);
    UICB_SceneSupport::GetEvent(m_pFade, c.iRuns)->StopAndRewind();
    // The next pass enters again, so the pointers and the dialog list are emptied first.
    lobby::Reset();
  }
  // The override is kept in the game options, which the fixture's TearDown does not touch, so the
  // test sets it back itself.
  GameOptions::SetText("LoadLandscapeOverride", "");
}

TEST_F(UICBLocalLobbyTest, MissingElementsAreReportedAndTheirStepsSkipped) {
  // Renaming makes the lookup by name fail while the items stay in the scene, so the entry has to
  // cope with null pointers for these five.
  for (const char* pszName : {lobby::kEnterGameButton, lobby::kFadePoly, lobby::kDirtyActionGroup, lobby::kMaster,
                              lobby::kThemeBacker})
    m_pScene->FindItemByName(pszName)->SetName("gone");
  m_pScene->SetListenerMenu(nullptr);
  Seat({0, 1});
  Enter();
  // Five renamed elements and the missing listener make at least six reports.
  EXPECT_GE(m_Asserts.Count(), 6u);
  // One update under another scene and one as the current scene, so both paths run with the
  // missing elements.
  lobby::SetCurrentOverride(0);
  Update();
  lobby::SetCurrentOverride(1);
  // The focus is null and so is the stored start button. The two compare equal, and the unchanged
  // lobby kind shows that this is not taken for a press on start, even with two sides seated.
  cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(nullptr);
  UICB_SceneSupport::SetLastInputCode(lobby::kInputItemPressed);
  Update();
  EXPECT_EQ(Net().GetLobbyKind(), 0u);
  EXPECT_TRUE(gUICB_LocalLobbyCallback_DATA.m_bDirty) << "no dirty group to queue";
}

// The seat fields.
class OfflineSeatsTest : public UICBLocalLobbyTest {
 protected:
  // Calls a seat function as a user action would. The context id names the lobby user to act on;
  // the add calls need none and leave it at its default.
  static int Act(int (*pfn)(cNDS_Query*), XID context = XID()) {
    cNDS_Query query;
    query.m_Flags = cNDS_Query::NDSQUERY_USER_ACTION;
    query.m_ContextID = context;
    return pfn(&query);
  }
  static void AddTeams(std::initializer_list<const char*> names) {
    for (const char* pszName : names) {
      UserTeam team = NamedTeam(pszName);
      // The owner is whoever is the primary user at the time of the call, so a test that sets its
      // own primary user has to do so before adding teams.
      team.SetOwner(UserMan::GetPrimaryPeep());
      UserTeamMan::GetInstance()->AddTeam(team);
    }
  }
};

TEST_F(OfflineSeatsTest, TheTeamChoiceIsOnePassOverTheEarlierSlots) {
  struct Case {
    const char* pszWhat;
    std::initializer_list<const char*> teams;
    std::initializer_list<const char*> seated;
    const char* pszExpected;
  };
  // The choice starts at team 0 and moves on by one whenever an earlier slot uses the current
  // choice. A, B gives 0, 1, 2, so C. With B, A the first slot does not match 0 and the second
  // moves it to 1, so B is chosen although slot 0 has it. With two teams, 2 wraps to 0, so A.
  const Case kCases[] = {
      {"three teams, 0 and 1 in use", {"A", "B", "C"}, {"A", "B"}, "C"},
      {"three teams, 1 then 0 in use", {"A", "B", "C"}, {"B", "A"}, "B"},
      {"two teams, both in use: wraps", {"A", "B"}, {"A", "B"}, "A"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    UserTeamMan::GetInstance()->Clear();
    Net().ClearLobbyPlayerNames();
    AddTeams(c.teams);
    Net().SetCurrentOptionList(1);
    // These players are seated through NetSetup directly, which fixes the order of the teams that
    // the add then has to walk through.
    for (const char* pszTeam : c.seated) {
      const int32_t iSlot = Net().AddLocalCpuPlayer();
      const UserTeam team = NamedTeam(pszTeam);
      Net().SetLobbyOptionTeam(static_cast<uint32_t>(iSlot), 0, &team);
    }
    EXPECT_EQ(Act(&seats::NDSPRIMER_OfflineAddComputerPlayer), 1);
    ASSERT_EQ(Net().GetNumLobbyPlayers(), c.seated.size() + 1);
    // The new player lands in the slot after the seated ones, slot 2 when two are seated.
    EXPECT_EQ(Net().GetLobbyOptionTeam(static_cast<uint32_t>(c.seated.size()), 0).GetTeamName(), c.pszExpected);
  }
}

TEST_F(OfflineSeatsTest, ThreeSeatedPlayersListAsLobbyUsersInFourPlaces) {
  AddTeams({"A"});
  for (int i = 0; i < 3; ++i) Act(&seats::NDSPRIMER_OfflineAddComputerPlayer);
  cNDS_Store store;
  cNDS_Query query;
  EXPECT_EQ(seats::NDSPRIMER_OfflineLobbyUserList(&query), 0) << "no store";
  query.m_pStore = &store;
  EXPECT_EQ(seats::NDSPRIMER_OfflineLobbyUserList(&query), 3);
  ASSERT_NE(store.GetIDList(), nullptr);
  // The list is sized for four entries although three are filled, so the capacity must not be read
  // as the number of players.
  EXPECT_EQ(store.GetIDList()->GetCapacity(), 4);
  // The ids count from 1 while the slots count from 0: slot 0 is listed as 1 and slot 2 as 3.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(store.GetID(i), XID(seats::kContextOfflineLobbyUser, static_cast<uint16_t>(i + 1)));
  for (int i = 0; i < 3; ++i) UserMan::RemovePeep(static_cast<PeepIndex>(Cache()->GetLobbyPeep(static_cast<uint32_t>(i))));
}

TEST_F(OfflineSeatsTest, AFullLobbyOrOneWithoutSavedTeamsIsRefusedAndNothingChanges) {
  // A refusal also returns 1, so the result does not tell it from a success; the unchanged player
  // count and the assert do.
  EXPECT_EQ(Act(&seats::NDSPRIMER_OfflineAddPlayer), 1);
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 0u) << "no saved team";
  EXPECT_EQ(m_Asserts.Count(), 1u);
  AddTeams({"A"});
  // One saved team is enough for six players, as the team choice wraps back to it each time.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Act(&seats::NDSPRIMER_OfflineAddComputerPlayer), 1);
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 6u);
  const int32_t aBefore[6] = {Cache()->GetLobbyPeep(0), Cache()->GetLobbyPeep(1), Cache()->GetLobbyPeep(2),
                              Cache()->GetLobbyPeep(3), Cache()->GetLobbyPeep(4), Cache()->GetLobbyPeep(5)};
  EXPECT_EQ(Act(&seats::NDSPRIMER_OfflineAddComputerPlayer), 1);
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 6u);
  // One assert from the missing team and one from the full lobby; the six successful adds raised
  // none.
  EXPECT_EQ(m_Asserts.Count(), 2u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(Cache()->GetLobbyPeep(i), aBefore[i]);
  for (uint32_t i = 0; i < 6; ++i) UserMan::RemovePeep(static_cast<PeepIndex>(aBefore[i]));
}

TEST_F(OfflineSeatsTest, RemovingSlotOneOfFourMovesTheLaterPeepsUpWithTheirTeams) {
  AddTeams({"A"});
  for (int i = 0; i < 4; ++i) Act(&seats::NDSPRIMER_OfflineAddComputerPlayer);
  const int32_t aPeeps[4] = {Cache()->GetLobbyPeep(0), Cache()->GetLobbyPeep(1), Cache()->GetLobbyPeep(2),
                             Cache()->GetLobbyPeep(3)};
  // The context id is one above the slot, so 2 removes slot 1.
  EXPECT_EQ(Act(&seats::NDSPRIMER_OfflineRemovePlayer, XID(seats::kContextOfflineLobbyUser, 2)), 1);
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 3u);
  EXPECT_EQ(Cache()->GetLobbyPeep(1), aPeeps[2]);
  EXPECT_EQ(Cache()->GetLobbyPeep(2), aPeeps[3]);
  EXPECT_EQ(Cache()->GetLobbyPeep(3), -1);
  // A user's team number is its slot, so it has to change with the move: the user from slot 2 now
  // plays team 1 and the one from slot 3 team 2.
  EXPECT_EQ(UserMan::GetPeepTeam(static_cast<PeepIndex>(aPeeps[2])), 1);
  EXPECT_EQ(UserMan::GetPeepTeam(static_cast<PeepIndex>(aPeeps[3])), 2);
  // Pending removals are carried out here; the user of the removed seat is therefore left out of
  // the list below.
  UserMan::ProcessPeepRemovals();
  for (int32_t iPeep : {aPeeps[0], aPeeps[2], aPeeps[3]}) UserMan::RemovePeep(static_cast<PeepIndex>(iPeep));
}

// The signed-in primary user takes the first person's seat (the seat whose
// team it was given on entry) and every further person is its guest;
// leaving that seat frees it and keeps the user. The start screen has put
// the user in the first seat's record before anybody sits there: an empty
// seat's record does not make the user seated.
TEST_F(OfflineSeatsTest, TheFirstPersonSeatedIsThePrimaryUserAndTheNextAGuest) {
  // Starts from an empty user table, so that the signed-in user can be put at index 0 and made
  // primary.
  UserMan::Clear();
  UserMan::SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0x5EA7), 0));
  UserMan::SetPrimaryPeep(0);
  // The record names user 0 while the lobby still has no players. The seat must be judged by the
  // player count, or the first add would take the user for seated and bring in a guest.
  Cache()->SetLobbyPeep(0, 0);
  AddTeams({"A", "B"});
  EXPECT_EQ(Act(&seats::NDSPRIMER_OfflineAddPlayer), 1);
  EXPECT_EQ(Act(&seats::NDSPRIMER_OfflineAddPlayer), 1);
  ASSERT_EQ(Net().GetNumLobbyPlayers(), 2u);
  EXPECT_EQ(Cache()->GetLobbyPeep(0), 0);
  EXPECT_EQ(UserMan::GetPeepTeam(0), 0);
  EXPECT_EQ(UserMan::GetTeamSibling(0).GetGamerCode(), 0x5EA7u) << "team 0 plays under the user's account";
  const int32_t iGuest = Cache()->GetLobbyPeep(1);
  // Above 0 rules out both the primary user and the -1 of an empty record; it is an ASSERT because
  // the value is used as a user index from here on.
  ASSERT_GT(iGuest, 0);
  EXPECT_TRUE(UserMan::IsGuestPeep(static_cast<PeepIndex>(iGuest)));
  EXPECT_EQ(UserMan::GetPeepTeam(static_cast<PeepIndex>(iGuest)), 1);

  EXPECT_EQ(Act(&seats::NDSPRIMER_OfflineRemovePlayer, XID(seats::kContextOfflineLobbyUser, 1)), 1);
  // Run before the checks, so that a removal wrongly queued for the primary user would take effect
  // and be seen.
  UserMan::ProcessPeepRemovals();
  EXPECT_TRUE(UserMan::IsPeepActive(0));
  EXPECT_EQ(UserMan::GetPrimaryPeep(), 0u);
  // The user stays active and primary but has no team, which leaves it free to be seated again.
  EXPECT_EQ(UserMan::GetPeepTeam(0), -1);
  // The guest closes up from slot 1 to slot 0, and its team number goes from 1 to 0 with it.
  EXPECT_EQ(Cache()->GetLobbyPeep(0), iGuest);
  EXPECT_EQ(UserMan::GetPeepTeam(static_cast<PeepIndex>(iGuest)), 0);
  // The next person seated is the user again, in the seat after the guest.
  EXPECT_EQ(Act(&seats::NDSPRIMER_OfflineAddPlayer), 1);
  EXPECT_EQ(Cache()->GetLobbyPeep(1), 0);
  UserMan::RemovePeep(static_cast<PeepIndex>(iGuest));
  UserMan::Clear();
}

}  // namespace


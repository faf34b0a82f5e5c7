// The pad discovery screen: guests numbered per host and named after it,
// a full lobby or one without saved teams refused, the screen's elements
// looked up on entry and the discovery started and stopped.
#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_2DSystem.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/netplay/NetSetup.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/UICB_Scene_PadDiscovery.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"

namespace pad_discovery_test {

namespace pad = UICB_Scene_PadDiscovery;
using UICBInterface_ALL_SCENE::UICallback_PadDiscovery;

class UICBPadDiscoveryTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    pad::Reset();
    NetSetup::Create();
    UserTeamMan::GetInstance()->Clear();
    UserMan::SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0x1111, "AVeryLongHostName1234"), 0));
    m_iHostGui = UserMan::MapUserToGui(0);
    for (const char* pszName : {"A", "B", "C"}) {
      UserTeam team(0);
      team.SetTeamName(pszName);
      UserTeamMan::GetInstance()->AddTeam(team);
    }
    NetSetup::GetInstance()->SetCurrentOptionList(1);
  }
  void TearDown() override {
    for (uint32_t i = 0; i < NETSETUP_MAX_LOBBY_PLAYERS; ++i)
      if (const int32_t iPeep = Cache()->GetLobbyPeep(i); iPeep > 0) UserMan::RemovePeep(static_cast<PeepIndex>(iPeep));
    UserTeamMan::GetInstance()->Clear();
    NetSetup::Destroy();
    pad::Reset();
    uicbtest::SceneTest::TearDown();
  }
  static NetSetup& Net() { return *NetSetup::GetInstance(); }
  int32_t m_iHostGui = -1;
};

TEST_F(UICBPadDiscoveryTest, GuestsOfOneHostAreNumberedFromOneAndAFreedNumberIsUsedAgain) {
  ASSERT_TRUE(pad::AddGuest(m_iHostGui));
  ASSERT_TRUE(pad::AddGuest(m_iHostGui));
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 2u);
  EXPECT_EQ(Cache()->GetGuestNumber(0), 1);
  EXPECT_EQ(Cache()->GetGuestNumber(1), 2);
  EXPECT_EQ(Net().GetLobbyPlayerName(0), pad::GuestName(1, "AVeryLongHostName1234").c_str());
  // The second guest's team steps past the first one's.
  EXPECT_EQ(Net().GetLobbyOptionTeam(0, 0).GetTeamName(), "A");
  EXPECT_EQ(Net().GetLobbyOptionTeam(1, 0).GetTeamName(), "B");
  Cache()->SetGuestNumber(0, -1);
  EXPECT_EQ(pad::NextGuestNumber(), 1);
  EXPECT_EQ(m_Asserts.Count(), 0u);
}

// One account on two controllers (a computer's one account on its keyboard
// and on a pad): the pad that joined takes the new seat with its own peep,
// and the account's first peep keeps its seat.
TEST_F(UICBPadDiscoveryTest, AJoinedPadTakesTheSeatWithItsOwnPeepWhenItsAccountIsSeatedAlready) {
  const Sibling account = UserMan::GetPeepSibling(0);
  const int32_t iFirst = Net().AddLocalPlayer("AVeryLongHostName1234");
  ASSERT_EQ(iFirst, 0);
  Cache()->SetLobbyPeep(0, 0);
  UserMan::SetPeepTeam(0, 0);
  UserMan::SetPeep(3, true, account);
  ASSERT_EQ(UserMan::GetGuiUserForSibling(account), m_iHostGui) << "the account's first peep answers for it";
  gUICB_PadDiscovery_DATA.m_JoiningPeep = 3;
  ASSERT_TRUE(pad::AddLocalPlayer(account));
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 2u);
  EXPECT_EQ(Cache()->GetLobbyPeep(1), 3);
  EXPECT_EQ(UserMan::GetPeepTeam(3), 1);
  EXPECT_EQ(UserMan::GetTeamPeep(1), 3u);
  EXPECT_EQ(UserMan::GetPeepTeam(0), 0) << "the first controller's seat moved";
  EXPECT_EQ(UserMan::GetTeamPeep(0), 0u);
}

TEST_F(UICBPadDiscoveryTest, TheHostsNameIsCutToSixteenCharacters) {
  struct Case {
    const char* pszHost;
    const char* pszShown;
  };
  const Case kCases[] = {
      {"AVeryLongHostName1234", "Guest 2 of AVeryLongHostNam..."},
      {"ExactlySixteen16", "Guest 2 of ExactlySixteen16"},
      {"Bo", "Guest 2 of Bo"},
  };
  for (const Case& c : kCases) EXPECT_EQ(pad::GuestName(2, c.pszHost), c.pszShown) << c.pszHost;
}

TEST_F(UICBPadDiscoveryTest, AFullLobbyOrOneWithoutSavedTeamsIsRefusedAndNothingIsWritten) {
  for (int i = 0; i < 6; ++i) ASSERT_GE(Net().AddLocalCpuPlayer(), 0);
  const int32_t iBefore = Cache()->GetLobbyPeep(5);
  EXPECT_FALSE(pad::AddGuest(m_iHostGui));
  EXPECT_FALSE(pad::AddLocalPlayer(UserMan::GetPeepSibling(0)));
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 6u);
  EXPECT_EQ(Cache()->GetLobbyPeep(5), iBefore);
  EXPECT_TRUE(m_Asserts.HasExpression("The lobby is full"));
  Net().ClearLobbyPlayerNames();
  UserTeamMan::GetInstance()->Clear();
  m_Asserts.Clear();
  EXPECT_FALSE(pad::AddGuest(m_iHostGui));
  EXPECT_EQ(Net().GetNumLobbyPlayers(), 0u);
  EXPECT_TRUE(m_Asserts.HasExpression("No saved team"));
}

// A player whose account the save manager does not know yet is seated, and
// the account is added as the manager's pending gamer and its save loaded;
// an account it knows is seated without being added again. The team waits
// for the manager to be idle.
TEST_F(UICBPadDiscoveryTest, ANewAccountIsAddedToTheSavesAsPendingAndItsSaveLoaded) {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  ASSERT_NE(pSaves, nullptr);
  pSaves->Clear();
  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(0x2222, "PadTwo");
  UserMan::SetPeep(1, true, Sibling(gamer, 1));
  ASSERT_FALSE(pSaves->IsGamerRegistered(gamer));
  ASSERT_TRUE(pad::AddLocalPlayer(UserMan::GetPeepSibling(1)));
  EXPECT_TRUE(pSaves->IsGamerRegistered(gamer));
  EXPECT_FALSE(pSaves->IsIdle()) << "its save is loading";
  EXPECT_TRUE(gUICB_PadDiscovery_DATA.m_bTeamsPending);
  EXPECT_EQ(gUICB_PadDiscovery_DATA.m_iJoinedSlot, 0);
  // (This program has no default save data to start the entry from.)
  EXPECT_FALSE(m_Asserts.HasExpression("Gamer not registered")) << "registered before its load";
  // Known now: a second seat of the same account adds nothing.
  pSaves->Clear();
  pSaves->SetUpGamer(gamer);
  m_Asserts.Clear();
  ASSERT_TRUE(pad::AddLocalPlayer(UserMan::GetPeepSibling(1)));
  EXPECT_TRUE(pSaves->IsIdle()) << "a known account's save is not loaded again";
  EXPECT_FALSE(m_Asserts.HasExpression("m_TempSibling")) << "nor added as pending again";
  pSaves->Clear();
  UserMan::RemovePeep(1);
}

TEST_F(UICBPadDiscoveryTest, EnteringFindsTheElementsAndStartsDiscoveryWhichTheExitStops) {
  cVI2_2DP* pBack = Item(pad::kNavBack, nullptr, VI2UI_TYPE_MENU);
  cVI2_2DP* pPairing = Item(pad::kPairingPad, nullptr, VI2UI_TYPE_MENU);
  pPairing->SetActive(true);
  cVI2_2DSystem::GetInstance()->m_iPrimaryGUIUser = 0;
  EXPECT_EQ(UICallback_PadDiscovery(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_EQ(gUICB_PadDiscovery_DATA.m_pNavBack, pBack);
  EXPECT_FALSE((pPairing->GetFlags() & cVI2_2DP::kFlagActive) != 0);
  EXPECT_FALSE(gUICB_PadDiscovery_DATA.m_bDiscoveryStopped);
  EXPECT_EQ(cVI2_2DSystem::GetInstance()->m_iPrimaryGUIUser, -1);
  EXPECT_EQ(UICallback_PadDiscovery(Caller(), VI2CB_MSG_UPDATE), 1);
  EXPECT_EQ(UICallback_PadDiscovery(Caller(), VI2CB_MSG_EXIT), 1);
  EXPECT_TRUE(gUICB_PadDiscovery_DATA.m_bDiscoveryStopped);
  EXPECT_EQ(gUICB_PadDiscovery_DATA.m_pNavBack, nullptr);
  EXPECT_EQ(m_Asserts.Count(), 0u) << (m_Asserts.Count() ? m_Asserts.Records()[0].strExpression : "");
  // Missing elements are reported and skipped.
  pBack->SetName("gone");
  pPairing->SetName("gone");
  EXPECT_EQ(UICallback_PadDiscovery(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_EQ(m_Asserts.Count(), 2u);
  UICallback_PadDiscovery(Caller(), VI2CB_MSG_EXIT);
}

}  // namespace pad_discovery_test

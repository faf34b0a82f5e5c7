// The online lobby and the mid-match lobby on a standalone scene over a
// lobby this device hosts on the confab layer (the lobby mesh): the kick's
// leave, the match-start fade once per start, the listener stilled under
// any open dialog, the ready mark withdrawn under an exception dialog, the
// backers found only when they are textures, and the user level's preview
// (downloaded once per new id, a second handler for an item still loading,
// a failed download leaving the session).
#include <cstdint>
#include <functional>
#include <string>

#include "LobbyFieldsTestSupport.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/netplay/UGCDownloadHandler.h"
#include "game/netplay/UGCManager.h"
#include "game/uicallbacks/UICB_OnlineLobbySupport.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_OnlineLobby.h"
#include "game/uicallbacks/UICB_Scene_OnlineMidLobby.h"
#include "game/uicallbacks/UICallbacks_ALL_ACTIVATOR.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/RLGRules.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_System.h"
#include "tests/support/ThemeGroups.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "tests/game/netplay/LobbyDeviceSupport.h"
#include "tests/game/netplay/UGCTestSupport.h"

namespace online_lobby_scene_test {

namespace online = UICB_Scene_OnlineLobby;
namespace mid = UICB_Scene_OnlineMidLobby;
namespace support = UICB_OnlineLobbySupport;
using UICBInterface_ALL_SCENE::UICallback_OnlineLobby;
using UICBInterface_ALL_SCENE::UICallback_OnlineMidLobby;
using UICB_SceneSupport::kEvent_User2;
using UICB_SceneSupport::kEvent_User3;

class UICBOnlineLobbyTest : public uicbtest::LobbyFieldsTest {
 protected:
  void SetUp() override {
    uicbtest::LobbyFieldsTest::SetUp();
    online::Reset();
    mid::Reset();
    online::SetCurrentOverride(1);
    m_pHostBacker = Backer(support::kHostBackerIndex, VI2UI_TYPE_TEXTURE);
    m_pGuestBacker = Backer(support::kGuestBackerIndex, VI2UI_TYPE_TEXTURE);
    m_uNext = 60;
    m_pFade = Item(online::kFadePoly);
    Event(m_pFade, kEvent_User2);
    m_pMaster = Item(online::kMaster, nullptr, VI2UI_TYPE_MENU);
    Event(m_pMaster, kEvent_User3);
    Event(m_pMaster, support::kEvent_User17);
    m_pListener = Item(online::kListener, nullptr, VI2UI_TYPE_MENU);
    Event(m_pListener, support::kEvent_User17);
    m_pReady = Item(online::kReadyButton, m_pMaster, VI2UI_TYPE_BUTTON);
    Item(online::kLoadingPreviewer, nullptr, VI2UI_TYPE_MENU);
    Item(online::kPreviewTexture, nullptr, VI2UI_TYPE_TEXTURE);
    for (const char* pszDialog : online::kDialogNames) Item(pszDialog, nullptr, VI2UI_TYPE_MENU)->SetActive(false);
    UGCManager::GetInstance().SetStore(&m_Workshop);
  }
  void TearDown() override {
    UICallback_OnlineLobby(Caller(), VI2CB_MSG_EXIT);
    UICallback_OnlineMidLobby(Caller(), VI2CB_MSG_EXIT);
    online::SetCurrentOverride(-1);
    UGCManager::GetInstance().Reset();
    UGCManager::GetInstance().SetStore(nullptr);
    gRFlowSystem.m_bInterruptible = false;
    uicbtest::LobbyFieldsTest::TearDown();
  }
  cVI2_2DP* Backer(uint32_t uIndex, uint16_t uType) {
    cVI2_2DP* pItem = m_pScene->CreateItem(uType, XID(uType, static_cast<uint16_t>(uIndex)).ToU32(), 0u);
    EXPECT_NE(pItem, nullptr);
    if (pItem) pItem->SetName("TEX_ThemeBacker");
    return pItem;
  }
  void Enter() { ASSERT_EQ(UICallback_OnlineLobby(Caller(), VI2CB_MSG_ENTER), 1); }
  void Update() { EXPECT_EQ(UICallback_OnlineLobby(Caller(), VI2CB_MSG_UPDATE), 1); }
  // This device hosts, a friend joined; both are lobby players.
  void HostWithFriend() {
    StartOnlineSession();
    Net().LogicalUpdate(0.0f);
    ASSERT_GE(Net().AddLocalPlayer("Me"), 0);
    ASSERT_GE(Net().AddLocalPlayer("Friend"), 0);
  }
  // n updates of the lobby service and the scene, the fade's event looked
  // at after each: whether it came on, and then stays.
  bool UpdatesStartTheFade(uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
      Net().LogicalUpdate(0.0f);
      Update();
      if (Event(m_pFade, kEvent_User2)->IsActive()) return true;
    }
    return false;
  }
  // The host's option change as the lobby receives it.
  static void ChangeOption(int32_t iOption, uint64_t uValue) {
    Net().LogicalUpdate(0.0f);  // an acknowledged change is cleared
    Net().SetCurrentOptionList(0);
    Net().SetSelectedOptionValue(iOption, uValue);
    Net().MarkLobbyOptionsChanged();
  }
  static size_t Handlers() { return UGCManager::GetInstance().GetDownloadHandlers().size(); }

  cVI2_2DP* m_pHostBacker = nullptr;
  cVI2_2DP* m_pGuestBacker = nullptr;
  cVI2_2DP* m_pFade = nullptr;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pListener = nullptr;
  cVI2_2DP* m_pReady = nullptr;
  ugctest::MemoryWorkshop m_Workshop;
};

TEST_F(UICBOnlineLobbyTest, EnteringFindsTheElementsSetsThePrivateLobbyAndInterruptibleFlow) {
  gRFlowSystem.m_bInterruptible = false;
  Enter();
  const UICB_OnlineLobbyData& data = gUICB_OnlineLobby_DATA;
  EXPECT_EQ(data.m_pRLGSkyBoxHost, m_pHostBacker);
  EXPECT_EQ(data.m_pRLGSkyBoxGuest, m_pGuestBacker);
  EXPECT_EQ(data.m_pListener, m_pListener);
  EXPECT_EQ(data.m_DialogMenus.size(), 11u);
  EXPECT_TRUE(data.m_bEntered);
  EXPECT_EQ(Net().GetNetGameType(), online::kPrivateLobbyGameType);
  EXPECT_TRUE(gRFlowSystem.m_bInterruptible);
  EXPECT_FALSE(data.m_pUGCPreviewTexture->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_EQ(m_Asserts.Count(), 0u);
}

// A backer index that holds another kind of item is reported and left
// alone instead of being used as a texture.
TEST_F(UICBOnlineLobbyTest, ABackerIndexHoldingAnotherItemIsReportedAndSkipped) {
  m_pScene->RemoveItem(support::kHostBackerIndex);
  Backer(support::kHostBackerIndex, VI2UI_TYPE_MENU);
  Enter();
  EXPECT_EQ(gUICB_OnlineLobby_DATA.m_pRLGSkyBoxHost, nullptr);
  EXPECT_EQ(gUICB_OnlineLobby_DATA.m_pRLGSkyBoxGuest, m_pGuestBacker);
  EXPECT_EQ(m_Asserts.Count(), 1u);
  Update();  // the backdrop skips the missing backer
  ASSERT_EQ(UICallback_OnlineMidLobby(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_EQ(gUICB_OnlineMidLobby_DATA.m_pRLGSkyBoxHost, nullptr);
}

TEST_F(UICBOnlineLobbyTest, EachOpenDialogStillsTheListenerUntilAllAreClosed) {
  Enter();
  for (const char* pszDialog : online::kDialogNames) {
    cVI2_2DP* pDialog = m_pScene->FindItemByName(pszDialog);
    pDialog->SetActive(true);
    Update();
    EXPECT_FALSE(m_pListener->HasFlags(cVI2_2DP::kFlagActive)) << pszDialog;
    pDialog->SetActive(false);
    Update();
    EXPECT_TRUE(m_pListener->HasFlags(cVI2_2DP::kFlagActive)) << pszDialog;
  }
}

// A flow scene's entry shows every item of its scene, the dialogs too:
// entering closes them, so that the listener takes input from the first
// update on (and a kick's animation on it can play to its end).
TEST_F(UICBOnlineLobbyTest, EnteringClosesTheDialogsTheScenesEntryShowedAndTheListenerIsOn) {
  for (const char* pszDialog : online::kDialogNames) m_pScene->FindItemByName(pszDialog)->SetActive(true);
  Enter();
  EXPECT_FALSE(UICB_Scene_OnlineLobby::IsDialogOpen());
  Update();
  EXPECT_TRUE(m_pListener->HasFlags(cVI2_2DP::kFlagActive));
}

TEST_F(UICBOnlineLobbyTest, AKickLeavesWithReasonTenAndPlaysTheListenersKickedEvent) {
  HostWithFriend();
  Enter();
  ASSERT_TRUE(Net().KickPlayer(0));  // the host's own device kicks itself
  Net().LogicalUpdate(0.0f);
  ASSERT_TRUE(Net().IsKicked());
  const uint32_t uLeaves = Net().GetLeaveCount();
  Update();
  EXPECT_EQ(Net().GetLeaveCount(), uLeaves + 1);
  EXPECT_EQ(Net().GetLastLeaveReason(), 10);
  EXPECT_TRUE(Event(m_pListener, support::kEvent_User17)->IsActive());
  Update();
  EXPECT_EQ(Net().GetLeaveCount(), uLeaves + 1) << "one leave per kick";
}

// Both devices' marks come over the ready-up handshake; the start waits
// for both to stand confirmed more than 120 updates.
TEST_F(UICBOnlineLobbyTest, TheMatchStartFadeRunsOncePerStartAndAgainAfterTheCountdownFellBack) {
  HostWithFriendsDevice();
  Enter();
  Update();
  EXPECT_FALSE(Event(m_pFade, kEvent_User2)->IsActive()) << "nobody is ready";
  Net().ToggleLocalReady();
  EXPECT_FALSE(UpdatesStartTheFade(200)) << "the friend is not ready";
  // The friend's mark, as the UI data's ready activator reads it for the
  // friend's row.
  cVI2_2DP* pFriendsRow = Item("ROW_Friend");
  pFriendsRow->SetNDSGlobalContext(XID(13017, 2).ToU32());
  EXPECT_EQ(UICBInterface_ALL_ACTIVATOR::UICallback_IsRivalReady(XID(), pFriendsRow), 0);
  FriendAsksReady(true);
  Net().LogicalUpdate(0.0f);
  ASSERT_TRUE(Net().IsRivalReady(0));
  ASSERT_TRUE(Net().IsRivalReady(1));
  EXPECT_EQ(UICBInterface_ALL_ACTIVATOR::UICallback_IsRivalReady(XID(), pFriendsRow), 1);
  EXPECT_FALSE(UpdatesStartTheFade(NetHelper::kStartUpdates - 1)) << "the countdown runs";
  EXPECT_EQ(UICBInterface_ALL_ACTIVATOR::UICallback_ReadyCountdownDone(XID(), m_pFade), 0);
  EXPECT_TRUE(UpdatesStartTheFade(2));
  EXPECT_EQ(UICBInterface_ALL_ACTIVATOR::UICallback_ReadyCountdownDone(XID(), m_pFade), 1);
  EXPECT_FALSE(gRFlowSystem.m_bInterruptible);
  EXPECT_FALSE(Platform::GetConfab().IsRoaming());
  Event(m_pFade, kEvent_User2)->SetActive(false);
  EXPECT_FALSE(UpdatesStartTheFade(10)) << "once per start";
  FriendAsksReady(false);
  EXPECT_FALSE(UpdatesStartTheFade(2));
  EXPECT_FALSE(Net().IsRivalReady(1));
  FriendAsksReady(true);
  EXPECT_TRUE(UpdatesStartTheFade(NetHelper::kStartUpdates + 2)) << "a new start";
}

// The withdrawal the exception dialog and a changed landscape make: the
// button at once, the mark when the master has confirmed it.
TEST_F(UICBOnlineLobbyTest, WithdrawingTheReadyMarkResetsTheButton) {
  HostWithFriendsDevice();
  Net().ToggleLocalReady();
  Net().LogicalUpdate(0.0f);
  m_pReady->WriteFlag(support::kReadyShownFlag, true);
  ASSERT_TRUE(Net().IsRivalReady(Net().GetLocalLobbyPlayerIndex()));
  support::ClearLocalReady(m_pReady);
  EXPECT_EQ(m_pReady->GetFlags() & support::kReadyShownFlag, 0u);
  Net().LogicalUpdate(0.0f);
  EXPECT_FALSE(Net().IsRivalReady(Net().GetLocalLobbyPlayerIndex()));
  // Not ready: nothing is toggled back.
  support::ClearLocalReady(m_pReady);
  Net().LogicalUpdate(0.0f);
  EXPECT_FALSE(Net().IsRivalReady(Net().GetLocalLobbyPlayerIndex()));
}

// A new user level downloads its preview; the random landscape comes back
// at the next option change once the level is 0 again; the same level again
// is not downloaded anew.
// The lobby's update withdraws the local player's ready mark when the
// landscape the generator holds is no longer the one the options applied
// (and no growth of the applied rules is due); the same landscape keeps it.
TEST_F(UICBOnlineLobbyTest, ALandscapeOtherThanTheAppliedOneWithdrawsTheLocalReadyMarkOnce) {
  HostWithFriendsDevice();
  QebPtr<RandomLandscapeGenerator> pGenerator = new RandomLandscapeGenerator;
  Enter();
  Update();
  UICB_OnlineLobbyData& data = gUICB_OnlineLobby_DATA;
  data.m_bRulesChanged = false;
  data.m_AppliedRules = pGenerator->GetRules();
  const uint32_t uLocal = Net().GetLocalLobbyPlayerIndex();
  Net().ToggleLocalReady();
  Net().LogicalUpdate(0.0f);
  m_pReady->WriteFlag(support::kReadyShownFlag, true);
  ASSERT_TRUE(Net().IsRivalReady(uLocal));
  Update();
  Net().LogicalUpdate(0.0f);
  EXPECT_TRUE(Net().IsRivalReady(uLocal)) << "the landscape is the applied one";
  EXPECT_NE(m_pReady->GetFlags() & support::kReadyShownFlag, 0u);
  RLGRules other = pGenerator->GetRules();
  other.SetWorldSeed(other.GetWorldSeed() + 1);
  data.m_AppliedRules = other;
  Update();
  EXPECT_EQ(m_pReady->GetFlags() & support::kReadyShownFlag, 0u);
  EXPECT_TRUE(data.m_bRulesChanged) << "a growth of the applied rules is due";
  Net().LogicalUpdate(0.0f);
  EXPECT_FALSE(Net().IsRivalReady(uLocal));
  // Ready again while the growth is still due: not withdrawn a second time.
  Net().ToggleLocalReady();
  Net().LogicalUpdate(0.0f);
  Update();
  Net().LogicalUpdate(0.0f);
  EXPECT_TRUE(Net().IsRivalReady(uLocal));
  pGenerator->Cancel();
  pGenerator = nullptr;
  WS_System::DestroyInstance();
}

// An exception dialog of the flow (a lost connection, a sign-out) put up
// over the lobby withdraws the local player's ready mark at the lobby's
// next update, the button at once and the mark once the master confirmed
// it, and keeps it withdrawn while it stands; once it is closed a new mark
// stays. The mid-match lobby does the same between matches.
TEST_F(UICBOnlineLobbyTest, AnExceptionDialogOverEitherLobbyWithdrawsTheLocalReadyMark) {
  HostWithFriendsDevice();
  // The flow of its start alone: enough for the flow system to put up its
  // dialogs.
  const std::string strStart = "{\"m_id\": " + std::to_string(XID(FLOW_TYPE_START, 1).ToU32()) + "}";
  ASSERT_TRUE(gRFlowSystem.InitialiseFromText(
      "{\"system\": {\"version\": 1.0, \"loopMax\": 1}, \"list\": {\"0\": " + strStart + "}}", "system.flw"))
      << gRFlowSystem.GetError();
  struct FlowDown {
    ~FlowDown() { gRFlowSystem.Shutdown(); }
  } flowDown;
  cVI2_RFlowDialogRequest request;
  request.pszTitle = "FE.Network.Title";
  request.pszBody = "FE.Network.Lost";
  request.pszButton1 = "FE.OK";
  const uint32_t uLocal = Net().GetLocalLobbyPlayerIndex();
  const auto ready = [this, uLocal] {
    Net().ToggleLocalReady();
    Net().LogicalUpdate(0.0f);
    m_pReady->WriteFlag(support::kReadyShownFlag, true);
    return Net().IsRivalReady(uLocal);
  };
  const auto shown = [this] { return (m_pReady->GetFlags() & support::kReadyShownFlag) != 0; };
  const std::function<void()> updates[] = {
      [this] { Update(); },
      [this] { EXPECT_EQ(UICallback_OnlineMidLobby(Caller(), VI2CB_MSG_UPDATE), 1); },
  };
  Enter();
  ASSERT_EQ(UICallback_OnlineMidLobby(Caller(), VI2CB_MSG_ENTER), 1);
  for (size_t uLobby = 0; uLobby < 2; ++uLobby) {
    SCOPED_TRACE(uLobby == 0 ? "the online lobby" : "the mid-match lobby");
    const std::function<void()>& update = updates[uLobby];
    ASSERT_TRUE(ready());
    update();
    Net().LogicalUpdate(0.0f);
    EXPECT_TRUE(Net().IsRivalReady(uLocal)) << "no dialog: the mark stays";
    EXPECT_TRUE(shown());
    const XID dialog = gRFlowSystem.RequestDialog(request);
    ASSERT_TRUE(gRFlowSystem.IsExceptionDialogShown());
    update();
    EXPECT_FALSE(shown()) << "the button at once";
    Net().LogicalUpdate(0.0f);
    EXPECT_FALSE(Net().IsRivalReady(uLocal)) << "the mark once the master confirmed it";
    for (int i = 0; i < 3; ++i) {
      update();
      Net().LogicalUpdate(0.0f);
    }
    EXPECT_FALSE(Net().IsRivalReady(uLocal)) << "not toggled back while the dialog stands";
    ASSERT_TRUE(gRFlowSystem.CloseDialog(dialog));
    ASSERT_TRUE(ready());
    for (int i = 0; i < 3; ++i) {
      update();
      Net().LogicalUpdate(0.0f);
    }
    EXPECT_TRUE(Net().IsRivalReady(uLocal)) << "the dialog is gone: a new mark stays";
    EXPECT_TRUE(shown());
    // Not ready again for the other lobby's round.
    Net().ToggleLocalReady();
    Net().LogicalUpdate(0.0f);
    ASSERT_FALSE(Net().IsRivalReady(uLocal));
  }
}

TEST_F(UICBOnlineLobbyTest, AUserLevelIsDownloadedOnceAndOption55BackToZeroTakesTheRandomPath) {
  Enter();
  ChangeOption(support::kOption_UserLevel, 4242);
  Update();
  EXPECT_EQ(Handlers(), 1u);
  EXPECT_TRUE(gUICB_OnlineLobby_DATA.m_bDownloading);
  EXPECT_EQ(gUICB_OnlineLobby_DATA.m_uPreviewId, 4242u);
  EXPECT_TRUE(m_pScene->FindItemByName(online::kLoadingPreviewer)->HasFlags(cVI2_2DP::kFlagActive));
  ChangeOption(support::kOption_UserLevel, 0);
  ChangeOption(support::kOption_WorldSeed, 777);
  gUICB_OnlineLobby_DATA.m_bRulesChanged = false;
  Update();
  EXPECT_TRUE(gUICB_OnlineLobby_DATA.m_bRulesChanged);
  EXPECT_EQ(gUICB_OnlineLobby_DATA.m_AppliedRules.GetWorldSeed(), 777u);
  EXPECT_EQ(gUICB_OnlineLobby_DATA.m_uPreviewId, 4242u) << "the preview id stays";
  ChangeOption(support::kOption_UserLevel, 4242);
  Update();
  EXPECT_EQ(Handlers(), 1u) << "the same level is not downloaded again";
}

// A guest grows the landscape the lobby applied, even when its own
// "UserSeed" option names another: with the option winning, the grown rules
// never matched the applied ones, the option sync asked for another growth
// and withdrew the ready mark, over and over, and the match never started.
TEST_F(UICBOnlineLobbyTest, ADueGrowthTakesTheAppliedRulesWhateverTheUserSeedOption) {
  ASSERT_EQ(RandomLandscapeGenerator::GetInstance(), nullptr);
  // A theme for the option's seed to decode into.
  WSRM_System::GetInstance()->GetThemeManager().Clear();
  WSRM_System::GetInstance()->GetThemeManager().AddTheme("Jungle");
  theme_test::ThemeGroups themes;
  themes.Add("jungle", {{"RLGTemplates:jungle_a.json"}});
  QebPtr<RandomLandscapeGenerator> pGenerator = new RandomLandscapeGenerator;
  RandomLandscapeGenerator::SetUserSeedSource([](XString& out) {
    out = XString("12345");
    return true;
  });
  RLGRules applied;
  applied.SetWorldSeed(777);
  bool bRulesChanged = true;
  support::GenerateIfDue(bRulesChanged, applied);
  EXPECT_FALSE(bRulesChanged);
  EXPECT_EQ(pGenerator->GetRules().GetWorldSeed(), 777u);
  EXPECT_TRUE(support::SameLandscape(pGenerator->GetRules(), applied));
  pGenerator->StartRandom();
  EXPECT_EQ(pGenerator->GetRules().GetWorldSeed(), 12345u) << "the device's own starts still take the option";
  RandomLandscapeGenerator::SetUserSeedSource(nullptr);
  pGenerator->Cancel();
  pGenerator = nullptr;
  WS_System::DestroyInstance();  // the generator's world system, made by its checks
  WSRM_System::GetInstance()->GetThemeManager().Clear();
}

// Only an item in state 4 or 5 counts as found: one still loading gets a
// second handler (the mid-match lobby as the online lobby).
TEST_F(UICBOnlineLobbyTest, AnItemStillDownloadingStartsASecondHandler) {
  UGCManager::GetInstance().AddDownload(99);  // its details never arrive
  ASSERT_EQ(Handlers(), 1u);
  ASSERT_EQ(UICallback_OnlineMidLobby(Caller(), VI2CB_MSG_ENTER), 1);
  ChangeOption(support::kOption_UserLevel, 99);
  UICallback_OnlineMidLobby(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_EQ(Handlers(), 2u);
  EXPECT_TRUE(gUICB_OnlineMidLobby_DATA.m_bDownloading);
  EXPECT_TRUE(Net().HaveLobbyOptionsChanged(false)) << "a user level leaves the options unacknowledged";
}

TEST_F(UICBOnlineLobbyTest, AFailedPreviewDownloadLeavesWith1337AndGoesBackToTheFirstScheme) {
  HostWithFriend();
  m_Workshop.Items[555].iDetailsResult = 2;  // the store refuses its details
  Enter();
  ChangeOption(support::kOption_UserLevel, 555);
  Update();
  ASSERT_TRUE(gUICB_OnlineLobby_DATA.m_bDownloading);
  m_Workshop.Deliver();
  UGCManager::GetInstance().Update();
  ASSERT_EQ(UGCManager::GetInstance().GetDownloadHandlers()[0]->GetState(), UGCDownloadHandler::kState_Failed);
  SchemeMan::SelectScheme(1);
  SchemeMan::GetCurrentScheme().MarkModified();
  Update();
  EXPECT_FALSE(gUICB_OnlineLobby_DATA.m_bDownloading);
  EXPECT_EQ(Net().GetLastLeaveReason(), 1337);
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetName(), SchemeMan::CopyScheme(0).GetName());
  EXPECT_FALSE(SchemeMan::GetCurrentScheme().IsModified());
  EXPECT_TRUE(Event(m_pMaster, kEvent_User3)->IsActive());
}

// The mid-match lobby clears the input code on every update, also while it
// is not the flow's current scene; its first option sync runs unchanged.
TEST_F(UICBOnlineLobbyTest, TheMidMatchLobbyClearsTheInputCodeAlwaysAndSyncsOnEntry) {
  gUICB_OnlineMidLobby_DATA.m_AppliedRules.SetWorldSeed(1);
  Net().SetCurrentOptionList(0);
  Net().SetSelectedOptionValue(support::kOption_WorldSeed, 31337);
  Net().LogicalUpdate(0.0f);
  ASSERT_FALSE(Net().HaveLobbyOptionsChanged(false));
  ASSERT_EQ(UICallback_OnlineMidLobby(Caller(), VI2CB_MSG_ENTER), 1);
  UICB_SceneSupport::SetLastInputCode(11);
  UICallback_OnlineMidLobby(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  EXPECT_EQ(gUICB_OnlineMidLobby_DATA.m_AppliedRules.GetWorldSeed(), 31337u);
  EXPECT_TRUE(gUICB_OnlineMidLobby_DATA.m_bRulesChanged);
}

}  // namespace online_lobby_scene_test

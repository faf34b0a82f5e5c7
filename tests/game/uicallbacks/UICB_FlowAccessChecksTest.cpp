// The flow questions that ask the platform through the lobby service: the
// three access checks (multiplayer, leaderboards, online), hosting a public
// lobby and forgetting the found lobbies. The platform runs as the program
// runs it, offline (no store service: every check is refused and no lobby
// can be announced) or on a loopback store service of the test's own
// (access is granted and the lobby is announced). The network connection
// dialog runs the same checks, then the platform's name verification.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <memory>
#include <string>

#include "PlatformPumpSupport.h"
#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "game/app/GameState.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeam.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/UICB_Scene_NetworkConnectionDialog.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/UICallbacks_ALL_FLOW.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "sys/store/SysStore.h"
#include "tests/support/CipherClasses.h"
#include "tests/support/LobbyMatch.h"
#include "tests/support/ScopedBootScripts.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

namespace AccessFlow = UICBInterface_ALL_FLOW;
using AccessQuestion = int (*)(int*, cVI2_RFlowQuestion*);
constexpr int kAccessPending = 31299;  // VI2CB_PENDING

class UICBFlowAccessChecksTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    m_BootScripts.emplace();
    NetSetup::Destroy();
    ASSERT_NE(NetSetup::Create(), nullptr);
  }
  void TearDown() override {
    if (m_bPlatform) {
      Platform::StopFinder();
      Platform::Shutdown();
      GameState::GetInstance()->RequestState(kGameState_Exit);
      PumpUntil([] { return Platform::IsPumpIdle(); });
      Platform::SetConfab(QebPlatform::Confab());
    }
    if (m_uPlayer != UserMan::kInvalidPeep) {
      UserMan::SetPrimaryPeep(m_uOldPrimary);
      UserMan::RemovePeep(m_uPlayer);
    }
    m_pService.reset();
    m_StoreSocket.reset();
    sys::StoreShutdown();
    NetSetup::Destroy();
    m_BootScripts.reset();
    uicbtest::SceneTest::TearDown();
  }
  static bool PumpUntil(const std::function<bool()>& condition) { return uicbtest::PumpPlatformUntil(condition); }
  // The platform up to its watch, on the test's store service when bOnline;
  // the portal's gamer plays as the primary user.
  void StartPlatform(bool bOnline) {
    if (bOnline) {
      m_pService = std::make_unique<test_support::StoreServiceProcess>();
      ASSERT_TRUE(m_pService->IsReady());
      m_StoreSocket.emplace("ZARNS_STORE_SOCKET", m_pService->GetSocket());
    }
    ASSERT_TRUE(Platform::IsPumpIdle());
    Platform::Initialise();
    m_bPlatform = true;
    ASSERT_TRUE(PumpUntil([] { return Platform::GetPumpStep() == Platform::kStep_Watch; }));
    ASSERT_EQ(sys::IsStoreOnline(), bOnline);
    ASSERT_FALSE(Platform::GetPortal().GetGamers().empty());
    m_Gamer = Platform::GetPortal().GetGamers().front();
    m_uPlayer = UserMan::AddPeepForSibling(Sibling(m_Gamer, 0));
    ASSERT_NE(m_uPlayer, UserMan::kInvalidPeep);
    m_uOldPrimary = UserMan::GetPrimaryPeep();
    UserMan::SetPrimaryPeep(m_uPlayer);
  }
  static NetSetup& Net() { return *NetSetup::GetInstance(); }
  // Asks the question once a tick (pumping the platform and stepping the
  // lobby service between asks) until it answers; kAccessPending after 10 s.
  static int AskUntilAnswered(AccessQuestion pfnQuestion, uint32_t& uAsks) {
    cVI2_RFlowQuestion question;
    int iAnswer = kAccessPending;
    uAsks = 0;
    PumpUntil([&] {
      ++uAsks;
      iAnswer = pfnQuestion(nullptr, &question);
      if (iAnswer != kAccessPending) return true;
      Net().LogicalUpdate(0.0f);
      return false;
    });
    return iAnswer;
  }
  bool InOnlineMenus() const {
    return (m_Gamer.GetImpl()->GetInvolvedMask() & (1u << QebPlatform::kInvolvedType_OnlineMenus)) != 0;
  }

  std::optional<test_support::ScopedBootScripts> m_BootScripts;
  bool m_bPlatform = false;
  std::unique_ptr<test_support::StoreServiceProcess> m_pService;
  std::optional<test_support::ScopedEnvironment> m_StoreSocket;
  QebPlatform::Gamer m_Gamer;
  PeepIndex m_uPlayer = UserMan::kInvalidPeep;
  PeepIndex m_uOldPrimary = UserMan::kInvalidPeep;
};

struct AccessCheckRow {
  const char* pszName;
  AccessQuestion pfnQuestion;
  int32_t iRefusal;  // the lobby service's result when the platform refuses
};
const AccessCheckRow kAccessChecks[] = {
    {"multiplayer", &AccessFlow::UICallback_CheckOnlineMultiplayerAccess, NetSetup::kResult_AccessRestricted},
    {"leaderboards", &AccessFlow::UICallback_CheckLeaderboardAccess, NetSetup::kResult_AccessRestricted},
    {"online", &AccessFlow::UICallback_CheckOnlineAccess, NetSetup::kResult_OnlineRefused},
};

TEST_F(UICBFlowAccessChecksTest, WithoutAStoreEveryCheckIsRefusedWithItsOwnCodeAndAnswersZero) {
  StartPlatform(false);
  for (const AccessCheckRow& row : kAccessChecks) {
    SCOPED_TRACE(row.pszName);
    uint32_t uAsks = 0;
    EXPECT_EQ(AskUntilAnswered(row.pfnQuestion, uAsks), 0);
    EXPECT_GE(uAsks, 2u);  // started, then waited for
    EXPECT_EQ(Net().GetErrorCode(), row.iRefusal);
    EXPECT_FALSE(Net().IsBusy());
    // The question starts afresh when asked again.
    EXPECT_EQ(AskUntilAnswered(row.pfnQuestion, uAsks), 0);
    EXPECT_GE(uAsks, 2u);
  }
}

TEST_F(UICBFlowAccessChecksTest, OnAStoreServiceMultiplayerAndOnlineAccessAreGranted) {
  StartPlatform(true);
  uint32_t uAsks = 0;
  EXPECT_EQ(AskUntilAnswered(&AccessFlow::UICallback_CheckOnlineMultiplayerAccess, uAsks), 1);
  EXPECT_EQ(Net().GetErrorCode(), 0);
  EXPECT_EQ(AskUntilAnswered(&AccessFlow::UICallback_CheckOnlineAccess, uAsks), 1);
  EXPECT_EQ(Net().GetErrorCode(), 0);
  // The store's leaderboards are reached too.
  EXPECT_EQ(AskUntilAnswered(&AccessFlow::UICallback_CheckLeaderboardAccess, uAsks), 1);
  EXPECT_EQ(Net().GetErrorCode(), 0);
}

TEST_F(UICBFlowAccessChecksTest, AChecksStaysPendingWithoutStartingWhileTheServiceIsBusyAndACancelIsNoRefusal) {
  StartPlatform(false);
  cVI2_RFlowQuestion question;
  for (const AccessCheckRow& row : kAccessChecks) {
    SCOPED_TRACE(row.pszName);
    ASSERT_TRUE(Net().LeaveSession());  // another operation runs
    for (int i = 0; i < 3; ++i) EXPECT_EQ(row.pfnQuestion(nullptr, &question), kAccessPending);
    EXPECT_EQ(Net().GetOperation(), NetSetup::kState_LeaveClose);
    // The leave runs its four states; the check starts after it.
    for (int i = 0; i < 4; ++i) Net().LogicalUpdate(0.0f);
    EXPECT_FALSE(Net().IsBusy());
    EXPECT_EQ(row.pfnQuestion(nullptr, &question), kAccessPending);
    const int32_t iCheck = Net().GetOperation();
    EXPECT_TRUE(iCheck == NetSetup::kState_MultiAccess || iCheck == NetSetup::kState_OnlineAccess) << iCheck;
    Net().RequestCancel();
    // The multiplayer check reads the cancel in its waiting state; the
    // online check has none and ends refused.
    ASSERT_TRUE(PumpUntil([] {
      Net().LogicalUpdate(0.0f);
      return !Net().IsBusy();
    }));
    if (iCheck == NetSetup::kState_OnlineAccess) {
      EXPECT_NE(Net().GetErrorCode(), -1);  // the platform's answer ended it
      continue;
    }
    EXPECT_EQ(Net().GetErrorCode(), -1);
    EXPECT_EQ(row.pfnQuestion(nullptr, &question), 1);  // cancelled, not refused
  }
  // Without the lobby service, and for the probe, nothing is asked.
  for (const AccessCheckRow& row : kAccessChecks) EXPECT_EQ(row.pfnQuestion(nullptr, nullptr), 0);
  NetSetup::Destroy();
  for (const AccessCheckRow& row : kAccessChecks) EXPECT_EQ(row.pfnQuestion(nullptr, &question), 0);
}

// A check the flow left before its answer (the dialog that asked it went)
// is not answered later from whatever the service did since: asked again
// after another operation, or on a new lobby service, it is checked anew
// (offline: refused).
TEST_F(UICBFlowAccessChecksTest, ACheckLeftBeforeItsAnswerIsCheckedAnewAfterAnotherOperationOrOnANewService) {
  StartPlatform(false);
  cVI2_RFlowQuestion question;
  for (const AccessCheckRow& row : kAccessChecks) {
    SCOPED_TRACE(row.pszName);
    for (const bool bNewService : {false, true}) {
      SCOPED_TRACE(bNewService ? "a new lobby service" : "another operation");
      EXPECT_EQ(row.pfnQuestion(nullptr, &question), kAccessPending);  // started, then left
      ASSERT_TRUE(PumpUntil([] {
        Net().LogicalUpdate(0.0f);
        return !Net().IsBusy();
      }));
      if (bNewService) {
        NetSetup::Destroy();
        ASSERT_NE(NetSetup::Create(), nullptr);
      } else {
        ASSERT_TRUE(Net().LeaveSession());
        for (int i = 0; i < 4; ++i) Net().LogicalUpdate(0.0f);
        ASSERT_FALSE(Net().IsBusy());
        ASSERT_NE(Net().GetErrorCode(), row.iRefusal);
      }
      EXPECT_EQ(row.pfnQuestion(nullptr, &question), kAccessPending) << "answered from another operation's result";
      uint32_t uAsks = 0;
      EXPECT_EQ(AskUntilAnswered(row.pfnQuestion, uAsks), 0);
      EXPECT_EQ(Net().GetErrorCode(), row.iRefusal);
    }
  }
}

TEST_F(UICBFlowAccessChecksTest, WithoutAStoreThePublicLobbyCannotBeAnnouncedAndTheOperationEnds) {
  StartPlatform(false);
  cVI2_RFlowQuestion question;
  EXPECT_EQ(AccessFlow::UICallback_HostPublicLobby(nullptr, &question), 0);
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_HostAnnounce);
  EXPECT_EQ(Net().GetLobbyKind(), NetSetup::kLobbyType_Public);
  EXPECT_TRUE(InOnlineMenus());
  EXPECT_FALSE(Net().HostPublicLobby());  // one operation at a time
  ASSERT_TRUE(PumpUntil([] {
    Net().LogicalUpdate(0.0f);
    return !Net().IsBusy();
  }));
  EXPECT_EQ(Net().GetErrorCode(), NetSetup::kResult_NetworkError);
  EXPECT_FALSE(Platform::GetConfab().IsActive());
}

TEST_F(UICBFlowAccessChecksTest, OnAStoreServiceThePublicLobbyIsAnnouncedAndItsMatchObjectOpened) {
  test_support::RegisterCipherClasses();
  StartPlatform(true);
  cVI2_RFlowQuestion question;
  EXPECT_EQ(AccessFlow::UICallback_HostPublicLobby(nullptr, &question), 0);
  ASSERT_TRUE(PumpUntil([] {
    Net().LogicalUpdate(0.0f);
    return !Net().IsBusy();
  }));
  // The store lobby is announced and the target's confab opened on it:
  // this device hosts it, its master, its player the one rival.
  EXPECT_EQ(Net().GetErrorCode(), 0);
  const QebPlatform::Confab confab = Platform::GetConfab();
  ASSERT_NE(confab.GetImpl(), nullptr);
  EXPECT_EQ(confab.GetResult(), QebPlatform::kResult_Running);
  EXPECT_TRUE(confab.IsMaster());
  ASSERT_TRUE(PumpUntil([&confab] { return !confab.GetRivals().empty(); }));
  EXPECT_EQ(confab.GetRivals().front().GetCode(), m_Gamer.GetCode());
  EXPECT_TRUE(InOnlineMenus());
}

TEST_F(UICBFlowAccessChecksTest, WithoutAPortalHostingEndsAtItsFirstStepWithANetworkErrorAndACancelWithMinusOne) {
  // No portal at all: the request cannot even be sent.
  cVI2_RFlowQuestion question;
  ASSERT_FALSE(Platform::GetPortal().IsValid());
  EXPECT_EQ(AccessFlow::UICallback_HostPublicLobby(nullptr, &question), 0);
  // Announce, the failed finder, then the four leave states.
  for (int i = 0; i < 6; ++i) Net().LogicalUpdate(0.0f);
  EXPECT_FALSE(Net().IsBusy());
  EXPECT_EQ(Net().GetErrorCode(), NetSetup::kResult_NetworkError);
  // A cancel ends the operation with -1.
  EXPECT_TRUE(Net().HostPublicLobby());
  Net().RequestCancel();
  for (int i = 0; i < 5; ++i) Net().LogicalUpdate(0.0f);
  EXPECT_FALSE(Net().IsBusy());
  EXPECT_EQ(Net().GetErrorCode(), -1);
}

TEST_F(UICBFlowAccessChecksTest, ClearingTheLobbyCacheForgetsTheFoundLobbies) {
  cVI2_RFlowQuestion question;
  Net().SetFoundMatches(std::vector<QebPlatform::Match>(5, test_support::LobbyMatch(1)));
  EXPECT_EQ(AccessFlow::UICallback_ClearLobbyCache(nullptr, nullptr), 0);
  EXPECT_EQ(Net().GetFoundLobbyCount(), 5u);  // the probe changes nothing
  EXPECT_EQ(AccessFlow::UICallback_ClearLobbyCache(nullptr, &question), 0);
  EXPECT_EQ(Net().GetFoundLobbyCount(), 0u);
}

// The public games' search: it waits while the lobby service works on
// something else, then searches; the search's end answers whether it found
// any (here none: the store service holds no other lobby). The probe
// starts nothing.
TEST_F(UICBFlowAccessChecksTest, ThePublicGamesSearchWaitsForTheLobbyServiceThenSearchesAndAnswersWhatItFound) {
  test_support::RegisterCipherClasses();
  StartPlatform(true);
  cVI2_RFlowQuestion question;
  EXPECT_EQ(AccessFlow::UICallback_SearchPublicGames(nullptr, nullptr), 0);
  EXPECT_FALSE(Net().IsBusy());
  ASSERT_TRUE(Net().HostPublicLobby());
  EXPECT_EQ(AccessFlow::UICallback_SearchPublicGames(nullptr, &question), kAccessPending);
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_HostAnnounce);
  // The lobby service's clock runs half a second a step: the search's five
  // polls, two seconds apart, end in a few dozen steps.
  float fNow = 0.0f;
  bool bSearched = false;
  int iAnswer = kAccessPending;
  PumpUntil([&] {
    iAnswer = AccessFlow::UICallback_SearchPublicGames(nullptr, &question);
    bSearched = bSearched || Net().GetOperation() == NetSetup::kState_LobbySearchStart;
    if (iAnswer != kAccessPending) return true;
    Net().Update(fNow += 0.5f);
    return false;
  });
  EXPECT_EQ(iAnswer, 0);
  EXPECT_TRUE(bSearched);
  EXPECT_FALSE(Net().IsBusy());
  EXPECT_EQ(Net().GetNumFoundGames(), 0u);
  // Asked again, it searches afresh.
  EXPECT_EQ(AccessFlow::UICallback_SearchPublicGames(nullptr, &question), kAccessPending);
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_LobbySearchStart);
  // Left before its answer: the search ends, and another operation runs and
  // ends; asked then, it does not answer for the old search but searches
  // afresh.
  const auto RunToIdle = [&] {
    return PumpUntil([&] {
      Net().Update(fNow += 0.5f);
      return !Net().IsBusy();
    });
  };
  ASSERT_TRUE(RunToIdle());
  ASSERT_TRUE(Net().HostPublicLobby());
  ASSERT_TRUE(RunToIdle());
  EXPECT_EQ(AccessFlow::UICallback_SearchPublicGames(nullptr, &question), kAccessPending);
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_LobbySearchStart);
}

// The network connection dialog over the platform: its master menu's
// events 9 to 12 and its cancel button.
class UICBConnectionDialogTest : public UICBFlowAccessChecksTest {
 protected:
  void SetUp() override {
    UICBFlowAccessChecksTest::SetUp();
    UICB_Scene_NetworkConnectionDialog::ResetData();
    gUICB_bConnectionCheckForInvite = false;
    m_pMaster = Item("MNU_Master", nullptr, VI2UI_TYPE_MENU);
    m_pCancel = Item("BTN_Cancel", m_pMaster, VI2UI_TYPE_BUTTON);
    for (int32_t iEvent = 9; iEvent <= 12; ++iEvent) Event(m_pMaster, iEvent);
  }
  void TearDown() override {
    UICBInterface_ALL_SCENE::UICallback_NetworkConnectionDialog(Caller(), VI2CB_MSG_EXIT);
    UICBFlowAccessChecksTest::TearDown();
  }
  void Enter() { ASSERT_EQ(UICBInterface_ALL_SCENE::UICallback_NetworkConnectionDialog(Caller(), VI2CB_MSG_ENTER), 1); }
  void Update() { UICBInterface_ALL_SCENE::UICallback_NetworkConnectionDialog(Caller(), VI2CB_MSG_UPDATE); }
  // The first of events 9 to 12 started, 0 when none.
  int32_t Started() {
    for (int32_t iEvent = 9; iEvent <= 12; ++iEvent)
      if (Event(m_pMaster, iEvent)->IsActive()) return iEvent;
    return 0;
  }
  // Updates (the platform pumped and the lobby service stepped between
  // them) until an event starts; 0 after 10 s.
  int32_t RunUntilAnEventStarts() {
    int32_t iEvent = 0;
    PumpUntil([&] {
      Update();
      Net().LogicalUpdate(0.0f);
      iEvent = Started();
      return iEvent != 0;
    });
    return iEvent;
  }
  static UICB_SND_State State() { return gUICB_NetworkConnectionDialog_DATA.m_eState; }
  // The saved teams "Reds" and "Blues", in that order.
  static bool SaveRedsAndBlues() {
    UserTeamMan* pTeams = UserTeamMan::GetInstance();
    pTeams->Clear();
    for (const char* pszName : {"Reds", "Blues"}) {
      UserTeam team;
      team.SetTeamName(pszName);
      if (!pTeams->AddTeam(team)) return false;
    }
    return true;
  }

  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pCancel = nullptr;
};

TEST_F(UICBConnectionDialogTest, OfflineTheOnlineCheckIsRetriedForHalfASecondThenFails) {
  StartPlatform(false);
  Enter();
  const float fStart = QebGetTimeSeconds();
  EXPECT_EQ(RunUntilAnEventStarts(), UICB_Scene_NetworkConnectionDialog::kEvent_Failed);
  EXPECT_GE(QebGetTimeSeconds() - fStart, UICB_Scene_NetworkConnectionDialog::kRetrySeconds);
  EXPECT_EQ(gUICB_NetworkConnectionDialog_DATA.m_iLastResult, NetSetup::kResult_OnlineRefused);
  EXPECT_EQ(State(), UICB_SND_State_Finished);
  // Finished: the close is started on every update.
  Event(m_pMaster, UICB_Scene_NetworkConnectionDialog::kEvent_Close)->SetActive(false);
  Update();
  EXPECT_TRUE(Event(m_pMaster, UICB_Scene_NetworkConnectionDialog::kEvent_Close)->IsActive());
}

// A failed check shows its event by its last result: -4 (the access
// refused) event 11, -1 (cancelled) the close, 9, any other failure 10;
// then the dialog is finished.
TEST_F(UICBConnectionDialogTest, AFailureStartsTheEventOfItsResult) {
  StartPlatform(false);
  const struct {
    int32_t iResult;
    int32_t iEvent;
  } kCases[] = {
      {NetSetup::kResult_AccessRestricted, UICB_Scene_NetworkConnectionDialog::kEvent_Refused},
      {-1, UICB_Scene_NetworkConnectionDialog::kEvent_Close},
      {NetSetup::kResult_OnlineRefused, UICB_Scene_NetworkConnectionDialog::kEvent_Failed},
      {NetSetup::kResult_NetworkError, UICB_Scene_NetworkConnectionDialog::kEvent_Failed},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.iResult);
    UICB_Scene_NetworkConnectionDialog::ResetData();
    Enter();
    for (int32_t iEvent = 9; iEvent <= 12; ++iEvent) Event(m_pMaster, iEvent)->SetActive(false);
    gUICB_NetworkConnectionDialog_DATA.m_iLastResult = c.iResult;
    gUICB_NetworkConnectionDialog_DATA.m_eState = UICB_SND_State_Error;
    Update();
    EXPECT_EQ(Started(), c.iEvent);
    EXPECT_EQ(State(), UICB_SND_State_Finished);
    UICBInterface_ALL_SCENE::UICallback_NetworkConnectionDialog(Caller(), VI2CB_MSG_EXIT);
  }
}

// The check an accepted invitation asked for (question 41), failing
// offline: the invitation is declined and the check no longer serves it.
TEST_F(UICBConnectionDialogTest, AFailedInvitationCheckDeclinesTheInvitation) {
  StartPlatform(false);
  cVI2_RFlowQuestion question;
  ASSERT_EQ(AccessFlow::UICallback_FlagInviteConnectionCheck(nullptr, &question), 0);
  ASSERT_TRUE(gUICB_bConnectionCheckForInvite);
  Enter();
  EXPECT_EQ(RunUntilAnEventStarts(), UICB_Scene_NetworkConnectionDialog::kEvent_Failed);
  EXPECT_EQ(Platform::GetInviteState(), Platform::UIINVITE_PROCEEDFLAG_CANCEL);
  EXPECT_FALSE(gUICB_bConnectionCheckForInvite);
}

TEST_F(UICBConnectionDialogTest, OnAStoreTheNamesAreVerifiedAndSuccessShowsAfterHalfASecond) {
  StartPlatform(true);
  Enter();
  const float fStart = QebGetTimeSeconds();
  EXPECT_EQ(RunUntilAnEventStarts(), UICB_Scene_NetworkConnectionDialog::kEvent_Succeeded);
  EXPECT_GE(QebGetTimeSeconds() - fStart, UICB_Scene_NetworkConnectionDialog::kRetrySeconds);
  EXPECT_EQ(gUICB_NetworkConnectionDialog_DATA.m_iLastResult, 0);
  EXPECT_TRUE(gUICB_NetworkConnectionDialog_DATA.m_TextVerifyGopher.IsValid());  // the names were sent
  // A resume runs the whole check again.
  UICBInterface_ALL_SCENE::UICallback_NetworkConnectionDialog(Caller(), VI2CB_MSG_RESUME);
  EXPECT_EQ(State(), UICB_SND_State_Init);
}

TEST_F(UICBConnectionDialogTest, ForTheLeaderboardsNoNamesAreSentAndTheAccessSucceeds) {
  StartPlatform(true);
  gUICB_bConnectionCheckForLeaderboards = true;
  Enter();
  EXPECT_EQ(RunUntilAnEventStarts(), UICB_Scene_NetworkConnectionDialog::kEvent_Succeeded);
  EXPECT_EQ(gUICB_NetworkConnectionDialog_DATA.m_iLastResult, 0);
  EXPECT_FALSE(gUICB_bConnectionCheckForLeaderboards);
  EXPECT_FALSE(gUICB_NetworkConnectionDialog_DATA.m_TextVerifyGopher.IsValid());
}

TEST_F(UICBConnectionDialogTest, ACancelClickCancelsTheCheckAndStartsTheCloseInTheSameUpdate) {
  StartPlatform(false);
  Enter();
  Update();  // the start time
  Update();  // the online check starts
  ASSERT_TRUE(Net().IsBusy());
  cVI2_2DSystem::GetInstance()->m_pItemUnderPointer = m_pCancel;
  UICB_SceneSupport::SetLastInputCode(11);
  Update();
  EXPECT_TRUE(Net().IsCancelRequested());
  EXPECT_EQ(gUICB_NetworkConnectionDialog_DATA.m_iLastResult, -1);
  EXPECT_EQ(Started(), UICB_Scene_NetworkConnectionDialog::kEvent_Close);
  EXPECT_EQ(State(), UICB_SND_State_Finished);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  cVI2_2DSystem::GetInstance()->m_pItemUnderPointer = nullptr;
}


// A gamer barred from user-made content fails every name: the saved
// teams' and their Zarns' names get generated verified names (the entered
// ones stay), and the request held a team name and eight Zarn names per
// team before the schemes' names.
TEST_F(UICBConnectionDialogTest, ABarredGamerFailsEveryNameAndEachGetsAGeneratedVerifiedName) {
  StartPlatform(true);
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  ASSERT_TRUE(SaveRedsAndBlues());
  m_Gamer.InsertBan(QebPlatform::kBanType_NoUGC);
  Enter();
  EXPECT_EQ(RunUntilAnEventStarts(), UICB_Scene_NetworkConnectionDialog::kEvent_Succeeded);
  EXPECT_EQ(gUICB_NetworkConnectionDialog_DATA.m_uTeamCount, 2u);
  EXPECT_EQ(gUICB_NetworkConnectionDialog_DATA.m_TextVerifyList.size(), 2u * 9u + SchemeMan::GetNumSchemes());
  for (uint32_t t = 0; t < 2; ++t) {
    const UserTeam team = pTeams->GetTeamCopy(static_cast<int32_t>(t));
    EXPECT_NE(std::string(team.GetTeamName().c_str()), t == 0 ? "Reds" : "Blues");
    EXPECT_FALSE(team.GetTeamName().IsEmpty());
  }
  // Leaving the session gives the teams their own names back: the checked
  // names were the session's.
  ASSERT_TRUE(PumpUntil([] {
    Net().LogicalUpdate(0.0f);
    return !Net().IsBusy();
  }));
  ASSERT_TRUE(Net().LeaveSession());
  for (uint32_t t = 0; t < 2; ++t) {
    const UserTeam team = pTeams->GetTeamCopy(static_cast<int32_t>(t));
    EXPECT_EQ(std::string(team.GetTeamName().c_str()), t == 0 ? "Reds" : "Blues");
    for (uint32_t z = 0; z < 8; ++z) EXPECT_TRUE(team.GetVerifiedZarnName(z).IsEmpty()) << t << " " << z;
  }
  m_Gamer.RemoveBan(QebPlatform::kBanType_NoUGC);
  pTeams->Clear();
}

// The verification's answers pair with the names in the request's order:
// with two saved teams answer 9 is the second team's name. An answer whose
// count is not the names sent keeps every name.
TEST_F(UICBConnectionDialogTest, AnswerNineIsTheSecondTeamsNameAndAShortAnswerKeepsEveryName) {
  StartPlatform(true);
  UserTeamMan* pTeams = UserTeamMan::GetInstance();
  ASSERT_TRUE(SaveRedsAndBlues());
  Enter();
  ASSERT_EQ(RunUntilAnEventStarts(), UICB_Scene_NetworkConnectionDialog::kEvent_Succeeded);
  const uint32_t uSent = static_cast<uint32_t>(gUICB_NetworkConnectionDialog_DATA.m_TextVerifyList.size());
  ASSERT_EQ(uSent, 2u * 9u + SchemeMan::GetNumSchemes());
  const XString strScheme0 = SchemeMan::GetSchemeDisplayName(0);
  // An answer of n entries, entry iFail failing (-1: none fails).
  const auto Answer = [&](uint32_t n, int32_t iFail) {
    QebPlatform::DataVector answers;
    for (uint32_t i = 0; i < n; ++i) {
      QebPlatform::Docket entry = Platform::GetMatron().CreateDocket("PortalTextVerifyAck");
      ASSERT_TRUE(entry.SetBool("Pass", static_cast<int32_t>(i) != iFail));
      answers.Add(entry);
    }
    QebPlatform::ImplPtr<QebPlatform::GopherImpl> pGopher = new QebPlatform::GopherImpl(77);
    pGopher->Answer(QebPlatform::kResult_Success, answers);
    gUICB_NetworkConnectionDialog_DATA.m_TextVerifyGopher = QebPlatform::Gopher(pGopher.Get());
  };
  Answer(uSent - 1, -1);
  EXPECT_FALSE(UICB_Scene_NetworkConnectionDialog::ApplyTextVerify());
  Answer(uSent + 1, 0);
  EXPECT_FALSE(UICB_Scene_NetworkConnectionDialog::ApplyTextVerify());
  EXPECT_EQ(std::string(pTeams->GetTeamCopy(0).GetTeamName().c_str()), "Reds");
  Answer(uSent, 9);
  EXPECT_TRUE(UICB_Scene_NetworkConnectionDialog::ApplyTextVerify());
  EXPECT_EQ(std::string(pTeams->GetTeamCopy(0).GetTeamName().c_str()), "Reds");
  const UserTeam blues = pTeams->GetTeamCopy(1);
  EXPECT_NE(std::string(blues.GetTeamName().c_str()), "Blues");
  EXPECT_FALSE(blues.GetTeamName().IsEmpty());
  EXPECT_EQ(SchemeMan::GetSchemeDisplayName(0), strScheme0);
  EXPECT_EQ(SchemeMan::GetSchemeDisplayName(0), strScheme0);
  pTeams->Clear();
}

}  // namespace

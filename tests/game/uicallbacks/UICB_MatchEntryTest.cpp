// The hand-offs around a match: the legal screen starting the boot, the
// match-entry question, the HUD's quit sequence, the results scene's leave
// rule and the scene that waits for the match to end.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PlatformPumpSupport.h"
#include "UICBSceneTestSupport.h"
#include "HudSceneFile.h"
#include "VI2FlowSceneSupport.h"
#include "common/eventsystem/ES_System.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_LegalScreen.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "game/uicallbacks/UICB_Scene_RoundResults.h"
#include "game/uicallbacks/UICB_Scene_WaitForGameToQuit.h"
#include "game/uicallbacks/UICallbacks_ALL_EXCEPTION.h"
#include "game/uicallbacks/UICallbacks_ALL_FLOW.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DQeb.h"
#include "game/world/ThemeMan.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameFlow.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/audio/SoundResourceMan.h"
#include "game/equipment/InGameHelper.h"
#include "game/input/InputBinder.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/ReplayMan.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/match/BaseRoundStats.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/netplay/NetGame.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/ResourceGroupMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/support/MatchSpecSetup.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/app/FirstWorldTestSupport.h"
#include "tests/game/audio/MusicOutputStub.h"
#include "tests/game/input/InputTestSupport.h"
#include "tests/game/saves/SaveTestSupport.h"
#include "tests/support/ScopedBootScripts.h"
#include "tests/support/LobbyMatch.h"
#include "sys/store/SysStore.h"
#include "sys/store/SysStoreClient.h"
#include "tests/game/netplay/StoreLobbySupport.h"
#include "tests/support/CipherClasses.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/StoreFriendProcess.h"
#include "tests/support/StoreServiceProcess.h"

namespace {

using uicbtest::SceneTest;

// A question item for the match-entry question (it only needs to be there).
cVI2_RFlowQuestion* MatchEntryQuestion() {
  static cVI2_RFlowQuestion s_Question;
  return &s_Question;
}

// The question's answer and what it printed.
int MatchEntryAsk(std::string& strPrinted) {
  testing::internal::CaptureStdout();
  const int iAnswer = UICBInterface_ALL_FLOW::UICallback_CanEnterMatch(nullptr, MatchEntryQuestion());
  std::fflush(stdout);
  strPrinted = testing::internal::GetCapturedStdout();
  return iAnswer;
}

void MatchEntryLiveMatch(bool bNetwork, eMatchType eType = kMatchType_Normal) {
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::SetNumTeams(2);
  MatchSpec::SetIsNetworkGame(bNetwork);
  MatchSpec::SetType(eType);
  MatchSpec::LockMatch();
}

using UICBMatchEntryTest = SceneTest;

TEST_F(UICBMatchEntryTest, TheMatchEntryQuestionRefusesInItsOrderAndAnswersOneOnSuccess) {
  std::vector<uint8_t> world;
  // No world loaded, no live match, the loading error raised: each refusal
  // is said in turn as its cause goes.
  MatchSpec::Kill();
  gUICB_bLoadingScreenError = true;
  Platform::SetPendingRequest(true);
  gRFlowSystem.m_bReturnToMainMenuRequested = true;
  NetSetup* pNet = NetSetup::Create();
  const uint32_t uLeaves = pNet->GetLeaveCount();
  std::string strPrinted;
  EXPECT_EQ(MatchEntryAsk(strPrinted), 0);
  EXPECT_EQ(strPrinted, "Not entering game due to loading screen error!\n");
  EXPECT_FALSE(gUICB_bLoadingScreenError);
  // The refusal's course: home resumes, the platform request and the main
  // menu request go, and the session is left.
  EXPECT_FALSE(g_bMatchEntryAllowed);
  EXPECT_TRUE(gUICB_bHomeResume);
  EXPECT_FALSE(Platform::HasPendingRequest());
  EXPECT_FALSE(gRFlowSystem.m_bReturnToMainMenuRequested);
  EXPECT_EQ(pNet->GetLeaveCount(), uLeaves + 1);
  EXPECT_EQ(MatchEntryAsk(strPrinted), 0);
  EXPECT_EQ(strPrinted, "Not entering game due to matchspec!\n");
  WS_System::GetInstance()->Shutdown();
  MatchEntryLiveMatch(false);
  EXPECT_EQ(MatchEntryAsk(strPrinted), 0);
  EXPECT_EQ(strPrinted, "Not entering game due to Collision Manager not having Collision Data / Unsafe!\n");
  ASSERT_TRUE(apptest::LoadFirstWorld(world));
  MatchEntryLiveMatch(true);
  EXPECT_EQ(MatchEntryAsk(strPrinted), 0);
  EXPECT_EQ(strPrinted, "Not entering game due to network error!\n");
  // An offline match on land: entered, and home is not asked to resume.
  gUICB_bHomeResume = false;
  MatchEntryLiveMatch(false);
  EXPECT_EQ(MatchEntryAsk(strPrinted), 1);
  EXPECT_TRUE(strPrinted.empty());
  EXPECT_TRUE(g_bMatchEntryAllowed);
  EXPECT_FALSE(gUICB_bHomeResume);
  // The probe answers 0 and changes nothing.
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_CanEnterMatch(nullptr, nullptr), 0);
  EXPECT_TRUE(g_bMatchEntryAllowed);
  MatchSpec::Kill();
  WS_System::GetInstance()->Shutdown();
  NetSetup::Destroy();
}

// An unattended run (AutoExec) that is refused its match ends with the
// reason instead of waiting in the front end; one that is let in, and a
// refusal with somebody at the controls, do not end the program.
TEST_F(UICBMatchEntryTest, ARefusalEndsAnUnattendedRunWithItsReason) {
  GameApp app;
  std::string strPrinted;
  MatchSpec::Kill();
  GameOptions::SetBool("AutoExec", false);
  EXPECT_EQ(MatchEntryAsk(strPrinted), 0);
  EXPECT_EQ(strPrinted, "Not entering game due to matchspec!\n");
  EXPECT_TRUE(app.GetFatalErrorText().IsEmpty());
  GameOptions::SetBool("AutoExec", true);
  EXPECT_EQ(MatchEntryAsk(strPrinted), 0);
  EXPECT_STREQ(app.GetFatalErrorText().c_str(), "The match cannot be entered: matchspec");
  // The first reason stands.
  gUICB_bLoadingScreenError = true;
  EXPECT_EQ(MatchEntryAsk(strPrinted), 0);
  EXPECT_EQ(strPrinted, "Not entering game due to loading screen error!\n");
  EXPECT_STREQ(app.GetFatalErrorText().c_str(), "The match cannot be entered: matchspec");
  app.SetFatalErrorText(nullptr);
  std::vector<uint8_t> world;
  ASSERT_TRUE(apptest::LoadFirstWorld(world));
  MatchEntryLiveMatch(false);
  EXPECT_EQ(MatchEntryAsk(strPrinted), 1);
  EXPECT_TRUE(app.GetFatalErrorText().IsEmpty());
  GameOptions::SetBool("AutoExec", false);
  MatchSpec::Kill();
  WS_System::GetInstance()->Shutdown();
  NetSetup::Destroy();
}

// The lobby service's questions: a cancel reaches the running operation, the
// wait holds while one runs, the session question follows the match object.
TEST_F(UICBMatchEntryTest, TheLobbyServiceQuestionsCancelWaitForAndReportItsSessionAndOfflineMatches) {
  cVI2_RFlowQuestion* pQuestion = MatchEntryQuestion();
  NetSetup::Destroy();
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_WaitNetIdle(nullptr, pQuestion), 0);  // without the service
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_CancelNetOperation(nullptr, pQuestion), 0);
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_WaitNetIdle(nullptr, pQuestion), 0);
  ASSERT_TRUE(pNet->AcceptMatchInvite(test_support::LobbyMatch(0x1234)));
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_WaitNetIdle(nullptr, pQuestion), 31299);
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_CancelNetOperation(nullptr, pQuestion), 0);
  EXPECT_TRUE(pNet->IsCancelRequested());
  // The join starts, its wait reads the cancel, then the four leave states.
  for (int i = 0; i < 6; ++i) pNet->LogicalUpdate(1.0f / 60.0f);
  EXPECT_FALSE(pNet->IsBusy());
  EXPECT_EQ(pNet->GetErrorCode(), -1);
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_WaitNetIdle(nullptr, pQuestion), 0);
  // The session is active while its match object is pending or running,
  // even with this device its only member (a host alone in its lobby).
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_IsSessionActive(nullptr, pQuestion), 0);
  const struct {
    QebPlatform::Result eResult;
    int iActive;
  } kConfabs[] = {{QebPlatform::kResult_Pending, 1},
                  {QebPlatform::kResult_Running, 1},
                  {QebPlatform::kResult_Success, 0},
                  {QebPlatform::kResult_Failure, 0}};
  for (const auto& row : kConfabs) {
    Platform::SetConfab(QebPlatform::Confab::Open(row.eResult));
    EXPECT_EQ(Platform::GetConfab().GetRivals().size(), 0u);
    EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_IsSessionActive(nullptr, pQuestion), row.iActive)
        << static_cast<int>(row.eResult);
  }
  Platform::SetConfab(QebPlatform::Confab());
  // Without a session a normal match is offline; another type is asked again.
  MatchEntryLiveMatch(false);
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_IsOfflineMatch(nullptr, pQuestion), 1);
  MatchEntryLiveMatch(false, kMatchType_Campaign);
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_IsOfflineMatch(nullptr, pQuestion), 31299);
  MatchSpec::Kill();
  for (auto* pfn : {&UICBInterface_ALL_FLOW::UICallback_WaitNetIdle, &UICBInterface_ALL_FLOW::UICallback_IsSessionActive,
                    &UICBInterface_ALL_FLOW::UICallback_CancelNetOperation,
                    &UICBInterface_ALL_FLOW::UICallback_IsOfflineMatch})
    EXPECT_EQ(pfn(nullptr, nullptr), 0);  // the registry's probe
  NetSetup::Destroy();
}

// A local lobby plays round after round until a team has won the lobby's
// round target; any other lobby or match type ends after its match.
TEST_F(UICBMatchEntryTest, AnotherRoundIsPlayedUntilATeamReachesTheLobbysRoundTarget) {
  cVI2_RFlowQuestion* pQuestion = MatchEntryQuestion();
  NetSetup::Destroy();
  MatchEntryLiveMatch(false);
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_NoTeamReachedRoundTarget(nullptr, pQuestion), 0);  // no service
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  pNet->SetOption(0, 12, {{XString("3"), 3}}, 0);
  struct Row {
    const char* pszCase;
    uint32_t uLobby;
    eMatchType eType;
    int32_t aiWon[2];
    int iAnswer;
  } const kRows[] = {
      {"no team at 3", NetSetup::kLobbyType_Local, kMatchType_Normal, {2, 1}, 1},
      {"one team at 3", NetSetup::kLobbyType_Local, kMatchType_Normal, {1, 3}, 0},
      {"an online lobby", NetSetup::kLobbyType_Public, kMatchType_Normal, {0, 0}, 0},
      {"a campaign match", NetSetup::kLobbyType_Local, kMatchType_Campaign, {0, 0}, 0},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    MatchEntryLiveMatch(false, row.eType);
    pNet->SetLobbyKind(row.uLobby);
    for (uint32_t t = 0; t < 2; ++t) Cache()->SetRoundsWon(t, row.aiWon[t]);
    EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_NoTeamReachedRoundTarget(nullptr, pQuestion), row.iAnswer);
  }
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_NoTeamReachedRoundTarget(nullptr, nullptr), 0);
  MatchSpec::Kill();
  NetSetup::Destroy();
}

// Leaving a match: by the lobby, the online session is left or kept.
TEST_F(UICBMatchEntryTest, LeavingAMatchLeavesOrKeepsTheSessionByItsLobby) {
  cVI2_RFlowQuestion* pQuestion = MatchEntryQuestion();
  NetSetup::Destroy();
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  struct Row {
    const char* pszCase;
    uint32_t uLobby;
    eMatchType eType;
    bool bLeaves;
    int32_t iState;
  } const kRows[] = {
      {"ranked", NetSetup::kLobbyType_RankedTwoPlayer, kMatchType_Normal, true, 0},
      {"public without a session", NetSetup::kLobbyType_Public, kMatchType_Normal, true, 0},
      {"local", NetSetup::kLobbyType_Local, kMatchType_Normal, false, 2},
      {"none", NetSetup::kLobbyType_None, kMatchType_Normal, true, 0},
      {"a campaign match", NetSetup::kLobbyType_RankedTwoPlayer, kMatchType_Campaign, false, 0},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    MatchEntryLiveMatch(false, row.eType);
    pNet->SetLobbyKind(row.uLobby);
    gUICB_LeaveMatchState = 7;
    const uint32_t uLeaves = pNet->GetLeaveCount();
    EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_LeaveMatch(nullptr, pQuestion), 0);
    EXPECT_EQ(pNet->GetLeaveCount() - uLeaves, row.bLeaves ? 1u : 0u);
    EXPECT_EQ(gUICB_LeaveMatchState, row.iState);
  }
  gUICB_LeaveMatchState = 7;
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_LeaveMatch(nullptr, nullptr), 0);  // the probe changes nothing
  EXPECT_EQ(gUICB_LeaveMatchState, 7);
  gUICB_LeaveMatchState = 0;
  MatchSpec::Kill();
  NetSetup::Destroy();
}

// Leaving a match of a public lobby while its online session goes on (this
// device hosts the lobby on the store service, a friend's device is in it):
// a clean exit from the game leaves the session and uses the exit up;
// otherwise the lobby is advertised again and this player stays in the
// online menus, unless the lobby service's last operation failed, when the
// session is neither left nor advertised and the player leaves the menus.
class UICBLeaveOnlineMatchTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    m_BootScripts.emplace();
    test_support::RegisterCipherClasses();
    ASSERT_TRUE(m_Service.IsReady()) << m_Service.GetLog();
    ASSERT_TRUE(Platform::IsPumpIdle());
    {
      const test_support::ScopedEnvironment storeSocket("ZARNS_STORE_SOCKET", m_Service.GetSocket());
      Platform::Initialise();
      ASSERT_TRUE(PumpUntil([] { return Platform::GetPumpStep() == Platform::kStep_Watch; }));
    }
    ASSERT_FALSE(Platform::GetPortal().GetGamers().empty());
    ASSERT_TRUE(sys::IsStoreOnline());
  }
  void TearDown() override {
    Platform::Shutdown();
    GameState::GetInstance()->RequestState(kGameState_Exit);
    PumpUntil([] { return Platform::IsPumpIdle(); });
    EXPECT_TRUE(Platform::IsPumpIdle());
    Platform::SetConfab(QebPlatform::Confab());
    m_Friend.reset();
    m_BootScripts.reset();
    SceneTest::TearDown();
  }
  static bool PumpUntil(const std::function<bool()>& condition) { return uicbtest::PumpPlatformUntil(condition); }
  // A store lobby this device hosts, with a friend's device in it (the
  // platform pumped as before the lobby service's first update).
  void HostLobbyWithAFriend() {
    m_Friend.reset();
    const uint64_t uLobby = store_lobby::HostLobby(Platform::GetPortal().GetGamers(), false);
    ASSERT_NE(uLobby, 0u);
    m_Friend.emplace(m_Service, test_support::StoreFriendProcess::JoinLobby{uLobby});
    ASSERT_TRUE(store_lobby::TickFor([] { return store_lobby::FriendOf(Platform::GetConfab()) != 0; }, 60.0, false))
        << m_Friend->GetLog();
    ASSERT_TRUE(NetSetup::IsSessionActive());
    ASSERT_TRUE(Platform::GetConfab().IsMaster());
  }

  test_support::StoreServiceProcess m_Service;
  std::optional<test_support::StoreFriendProcess> m_Friend;
  std::optional<test_support::ScopedBootScripts> m_BootScripts;
};

TEST_F(UICBLeaveOnlineMatchTest, APublicLobbysSessionIsLeftOnACleanExitElseAdvertisedAgainUnlessItFailed) {
  cVI2_RFlowQuestion* pQuestion = MatchEntryQuestion();
  QebPlatform::Gamer gamer = Platform::GetPortal().GetGamers().front();
  const PeepIndex uPlayer = UserMan::AddPeepForSibling(Sibling(gamer, 0));
  ASSERT_NE(uPlayer, UserMan::kInvalidPeep);
  const PeepIndex uOldPrimary = UserMan::GetPrimaryPeep();
  UserMan::SetPrimaryPeep(uPlayer);
  const auto InOnlineMenus = [&gamer] {
    return (gamer.GetImpl()->GetInvolvedMask() & (1u << QebPlatform::kInvolvedType_OnlineMenus)) != 0;
  };
  NetSetup::Destroy();
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  struct Row {
    const char* pszCase;
    bool bCleanExit;
    bool bLastOperationFailed;
    bool bLeaves;
    int32_t iState;
    bool bAdvertised;
  } const kRows[] = {
      {"a clean exit", true, false, true, 0, false},
      {"the lobby goes on", false, false, false, 1, true},
      {"the last operation failed", false, true, false, 0, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    if (row.bLastOperationFailed) {
      // An invitation's join was cancelled: the service's error code stays
      // -1 until its next operation.
      ASSERT_TRUE(pNet->AcceptMatchInvite(test_support::LobbyMatch(0xF00Du)));
      pNet->RequestCancel();
      // (The leave states wait for the target's confab to close.)
      ASSERT_TRUE(store_lobby::TickFor([pNet] { return !pNet->IsBusy(); }, 30.0));
      ASSERT_EQ(pNet->GetErrorCode(), -1);
    }
    ASSERT_NO_FATAL_FAILURE(HostLobbyWithAFriend());
    pNet->SetLobbyKind(NetSetup::kLobbyType_Public);
    GameOptions::SetBool("NUI_CleanExitFromGame", row.bCleanExit);
    // The match stopped the advert: another store user finds no lobby.
    sys::StoreClient other;
    ASSERT_TRUE(other.Connect(m_Service.GetSocket(), 0, "Other", 5000));
    Platform::SetFinderCanAdvertise(false);
    ASSERT_TRUE(store_lobby::AdvertSeen(other, false));
    gamer.InsertInvolved(QebPlatform::kInvolvedType_OnlineMenus);
    MatchEntryLiveMatch(true);
    const uint32_t uLeaves = pNet->GetLeaveCount();
    gUICB_LeaveMatchState = 7;
    EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_LeaveMatch(nullptr, pQuestion), 0);
    EXPECT_EQ(pNet->GetLeaveCount() - uLeaves, row.bLeaves ? 1u : 0u);
    EXPECT_EQ(gUICB_LeaveMatchState, row.iState);
    // (A session left is gone once the target's confab closed.)
    EXPECT_TRUE(store_lobby::TickFor([&row] { return NetSetup::IsSessionActive() == !row.bLeaves; }, 30.0, false));
    // The clean exit is used up.
    bool bCleanExit = true;
    GameOptions::GetBool("NUI_CleanExitFromGame", bCleanExit);
    EXPECT_FALSE(bCleanExit);
    // The advert goes out through the platform to the store service
    // (without one, 200 pumps still find no lobby).
    if (row.bAdvertised) {
      EXPECT_TRUE(store_lobby::AdvertSeen(other, true));
    } else {
      for (int i = 0; i < 200; ++i) Platform::Pump(false);
      EXPECT_TRUE(store_lobby::AdvertSeen(other, false));
    }
    EXPECT_EQ(InOnlineMenus(), row.iState == 1);
    Platform::CloseConfab();
  }
  gUICB_LeaveMatchState = 0;
  MatchSpec::Kill();
  NetSetup::Destroy();
  UserMan::SetPrimaryPeep(uOldPrimary);
  UserMan::RemovePeep(uPlayer);
}

TEST_F(UICBMatchEntryTest, TheBootQuestionsWaitForTheBootAndReadTheStartMode) {
  cVI2_RFlowQuestion* pQuestion = MatchEntryQuestion();
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_WaitForBoot(nullptr, pQuestion), 31299);
  GameOptions::SetBool("GameBooted", true);
  EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_WaitForBoot(nullptr, pQuestion), 1);
  const struct {
    const char* pszMode;
    bool bDesigner;
    int iAnswer;
  } cases[] = {{nullptr, false, 0},       {"demo", false, 1},     {"Developer", false, 2},
               {"REPLAY_FILE", false, 6}, {"nonsense", false, 0}, {"demo", true, 2}};
  for (const auto& c : cases) {
    if (c.pszMode) GameOptions::SetText("UIMode", c.pszMode);
    GameOptions::SetBool("DesignerMode", c.bDesigner);
    EXPECT_EQ(UICBInterface_ALL_FLOW::UICallback_GetStartMode(nullptr, pQuestion), c.iAnswer)
        << (c.pszMode ? c.pszMode : "(none)");
  }
}

TEST_F(UICBMatchEntryTest, TheLegalScreenStartsTheWarmUpOnceAllowedThenItsFadeOnce) {
  static bool s_bRegistered = [] {
    QebClassManager::RegisterClass(&GameFlow::c_class);
    QebClassManager::Start();
    return true;
  }();
  (void)s_bRegistered;
  ASSERT_TRUE(WS_System::GetInstance()->Initialise(WS_System::WS_MODE_RUNTIME, "", false));
  cVI2_2DP* pFade = Item("Fade_Poly");
  cVI2_2DEvent* pFadeEvent = Event(pFade, 10);
  gUICB_bLobbyCreated = true;
  UICB_Scene_LegalScreen::Reset();
  cVI2_2DSystem::GetInstance()->m_iRefreshRequest = 0;
  EXPECT_EQ(UICBInterface_ALL_SCENE::UICallback_LegalScreen(Caller(), 1), 1);
  EXPECT_FALSE(gUICB_bLobbyCreated);
  // Without a game flow, and while the refresh request is not 1, nothing
  // starts.
  UICBInterface_ALL_SCENE::UICallback_LegalScreen(Caller(), 2);
  IXUnknown* pObject = QebCreateObject(GameFlow::GetClassId());
  ASSERT_NE(pObject, nullptr);
  QebPtr<GameFlow> pFlow;
  pFlow.Attach(static_cast<GameFlow*>(static_cast<IXSerializable*>(pObject)));
  UICBInterface_ALL_SCENE::UICallback_LegalScreen(Caller(), 2);
  WS_RandomGenerator& generator = WS_System::GetInstance()->GetRandomGenerator();
  EXPECT_FALSE(generator.IsInitialised());
  EXPECT_EQ(generator.GetState(), WS_RandomGenerator::WS_RG_UNINITIALISED);
  EXPECT_FALSE(pFlow->AreBootBundlesAllowed());
  EXPECT_FALSE(pFadeEvent->IsActive());
  cVI2_2DSystem::GetInstance()->m_iRefreshRequest = 1;
  cVI2_2DSystem::GetInstance()->GetNavigation().m_LastReleasedCode = 11;
  UICBInterface_ALL_SCENE::UICallback_LegalScreen(Caller(), 2);
  EXPECT_TRUE(generator.IsInitialised());
  EXPECT_TRUE(pFlow->AreBootBundlesAllowed());
  // The preload runs on the generator's worker; the fade waits for its end.
  generator.WaitForRun();
  EXPECT_EQ(generator.GetState(), WS_RandomGenerator::WS_RG_IDLE);
  UICBInterface_ALL_SCENE::UICallback_LegalScreen(Caller(), 2);
  EXPECT_TRUE(pFadeEvent->IsActive());
  EXPECT_EQ(cVI2_2DSystem::GetInstance()->GetNavigation().m_LastReleasedCode, 0);
  // Once only.
  pFadeEvent->SetTimes(50.0f, 49.0f);
  UICBInterface_ALL_SCENE::UICallback_LegalScreen(Caller(), 2);
  EXPECT_EQ(pFadeEvent->GetTime(), 50.0f);
  UICBInterface_ALL_SCENE::UICallback_LegalScreen(Caller(), 3);
  EXPECT_FALSE(gUICB_LegalScreen_DATA.m_bFadeStarted);
  pFlow = nullptr;
  WS_System::GetInstance()->Shutdown();
}

TEST_F(UICBMatchEntryTest, TheQuitSequenceWaitsForItsAnimationsThenEndsTheTurnAndMarksACleanExit) {
  cVI2_2DP* pFade = Item("Fade_Poly");
  cVI2_2DP* pMaster = Item("MNU_Master");
  cVI2_2DP* pQuit = Item("MNU_Quit", pMaster);
  Event(pFade, 13);
  Event(pFade, 14);
  cVI2_2DEvent* pQuitAnimation = Event(pQuit, 12);
  QebPtr<BaseTurnEnder> pTurnEnder(new BaseTurnEnder());
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
  // No quit request: the update leaves the turn alone.
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 2);
  EXPECT_FALSE(pQuitAnimation->IsActive());
  Cache()->m_bQuitRequested = true;
  testing::internal::CaptureStdout();
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 2);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 2);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " *********** QUIT GAME - QUITTING \n");
  // The quit animation runs: nothing is signalled yet.
  EXPECT_TRUE(pQuitAnimation->IsActive());
  EXPECT_FALSE(pTurnEnder->IsSignalled(BaseFlowEnder::kEnd_Final));
  EXPECT_TRUE(Cache()->m_bQuitRequested);
  pQuitAnimation->SetActive(false);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 2);
  EXPECT_TRUE(pTurnEnder->IsSignalled(BaseFlowEnder::kEnd_Final));
  bool bCame = false, bClean = false;
  GameOptions::GetBool("NUI_CameFromGame", bCame);
  GameOptions::GetBool("NUI_CleanExitFromGame", bClean);
  EXPECT_TRUE(bCame);
  EXPECT_TRUE(bClean);
  EXPECT_FALSE(Cache()->m_bQuitRequested);
  EXPECT_TRUE(Cache()->m_bLeaveMatch);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
}

TEST_F(UICBMatchEntryTest, AtTheRoundsEndTheHudShowsItsQuitPanelOnceTheRoundIsFinished) {
  cVI2_2DP* pFade = Item("Fade_Poly");
  cVI2_2DP* pMaster = Item("MNU_Master");
  cVI2_2DP* pQuit = Item("MNU_Quit");
  cVI2_2DEvent* pFadeIn = Event(pFade, 9);
  cVI2_2DEvent* pResults = Event(pQuit, 9);
  QebPtr<BaseRoundEnder> pRoundEnder(new BaseRoundEnder());
  // The HUD follows the turns only while there are turn statistics.
  QebPtr<BaseTurnStats> pTurn(new BaseTurnStats());
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 1);
  auto Update = [this] { UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 2); };
  // The round goes on: the HUD waits for the round to open.
  Update();
  EXPECT_EQ(gUICB_MainGame_DATA.m_iHudState, UICB_Scene_MainGame::kHudState_WaitForOpen);
  Update();
  EXPECT_EQ(gUICB_MainGame_DATA.m_iHudState, UICB_Scene_MainGame::kHudState_WaitForOpen);
  Cache()->m_bTurnStarted = true;
  // The round ender's end signal: round over, then the pause closes.
  pRoundEnder->Signal(BaseFlowEnder::kEnd_Ended);
  Cache()->Pause();
  Update();
  EXPECT_EQ(gUICB_MainGame_DATA.m_iHudState, UICB_Scene_MainGame::kHudState_RoundOver);
  Update();
  EXPECT_EQ(gUICB_MainGame_DATA.m_iHudState, UICB_Scene_MainGame::kHudState_RoundOverWaiting);
  EXPECT_FALSE(Cache()->m_bPaused);
  // Nothing is shown until the round logic says the round is finished,
  // and then only once the fade has played out.
  Update();
  EXPECT_FALSE(pResults->IsActive());
  EXPECT_TRUE(pMaster->IsActiveWithParents());
  Cache()->m_bRoundFinished = true;
  pFadeIn->SetActive(true);
  Update();
  EXPECT_FALSE(pMaster->IsActiveWithParents());
  EXPECT_FALSE(pResults->IsActive());
  pFadeIn->SetActive(false);
  Update();
  EXPECT_TRUE(pResults->IsActive());
  EXPECT_TRUE(gUICB_MainGame_DATA.m_bQuitPanelShown);
  // Shown once: a later update does not start it again.
  pResults->SetActive(false);
  Update();
  EXPECT_FALSE(pResults->IsActive());
  // A new round starts the HUD again.
  Cache()->m_bRoundFinished = false;
  Cache()->m_bNewRoundPending = true;
  QebPtr<BaseRoundEnder> pNextEnder;
  pRoundEnder = nullptr;
  pNextEnder = new BaseRoundEnder();
  Cache()->m_bTurnStarted = false;
  Update();
  EXPECT_EQ(gUICB_MainGame_DATA.m_iHudState, UICB_Scene_MainGame::kHudState_WaitForOpen);
  EXPECT_FALSE(gUICB_MainGame_DATA.m_bQuitPanelShown);
  EXPECT_FALSE(Cache()->m_bNewRoundPending);
  // The quit request wins over the round's end.
  pNextEnder->Signal(BaseFlowEnder::kEnd_Ended);
  Cache()->m_bQuitRequested = true;
  testing::internal::CaptureStdout();
  Update();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(gUICB_MainGame_DATA.m_iHudState, UICB_Scene_MainGame::kHudState_WaitForOpen);
  EXPECT_TRUE(gUICB_MainGame_DATA.m_bQuitStarted);
  UICBInterface_ALL_SCENE::UICallback_MainGame(Caller(), 3);
}

TEST_F(UICBMatchEntryTest, WaitingToQuitTearsTheMatchDownOnceThenResetsTheCacheAndRaisesTheFlags) {
  cVI2_2DP* pMaster = Item("MNU_Master");
  cVI2_2DEvent* pQuitEvent = Event(pMaster, 9);
  NetSetup* pNet = NetSetup::Create();
  QebPtr<ProfileMan> pProfiles(new ProfileMan());
  // The signed-in user's web profile, saved and uploaded by the tear-down.
  pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(70u, 70u));
  InGameHelper::SetPaused(true);
  Cache()->m_GoldTime = 42.0f;
  Cache()->m_bGameLogicActive = true;
  // The scene was entered for a mission's context: the master menu is given
  // it when the quit animation starts, not before.
  cVI2_RFlowScene flowScene;
  m_pScene->SetFlowNode(&flowScene);
  cVI2_RFlowScene* pFlowScene = UICB_SceneSupport::FlowSceneOf(Caller());
  ASSERT_EQ(pFlowScene, &flowScene);
  const XID mission(13001, 4);
  pFlowScene->m_CameFrom = mission;
  UICB_Scene_WaitForGameToQuit::Reset();
  // Entered twice (nested flow entries): the first exit keeps the cache.
  UICBInterface_ALL_SCENE::UICallback_WaitForGameToQuit(Caller(), 1);
  UICBInterface_ALL_SCENE::UICallback_WaitForGameToQuit(Caller(), 1);
  EXPECT_TRUE(gUICB_bWaitingForGameToQuit);
  EXPECT_EQ(pProfiles->GetSaveAndUploadCount(), 0u);
  UICBInterface_ALL_SCENE::UICallback_WaitForGameToQuit(Caller(), 2);
  EXPECT_FALSE(InGameHelper::IsPaused());
  EXPECT_EQ(pNet->GetMatchSessionEndCount(), 1u);
  EXPECT_TRUE(Cache()->m_bQuitRequested);
  EXPECT_EQ(pProfiles->GetSaveAndUploadCount(), 1u);
  // Nothing of the finish yet: the tear-down took this update.
  EXPECT_FALSE(pQuitEvent->IsActive());
  EXPECT_FALSE(gUICB_bHomeResume);
  EXPECT_EQ(pMaster->GetUserData(), XID());
  // No match flow remains: the match values reset and the flags go up.
  UICBInterface_ALL_SCENE::UICallback_WaitForGameToQuit(Caller(), 2);
  EXPECT_EQ(pNet->GetMatchSessionEndCount(), 1u);
  EXPECT_EQ(pProfiles->GetSaveAndUploadCount(), 1u);
  EXPECT_FALSE(Cache()->IsGameLogicActive());
  EXPECT_EQ(Cache()->m_GoldTime, 1.0f);
  EXPECT_EQ(Cache()->m_SilverTime, 10.0f);
  EXPECT_EQ(Cache()->m_BronzeTime, 3600.0f);
  EXPECT_TRUE(pQuitEvent->IsActive());
  EXPECT_EQ(pMaster->GetUserData(), mission);
  EXPECT_EQ(pFlowScene->GetContextID(), mission);
  EXPECT_TRUE(g_bOnlineResetDone);
  EXPECT_TRUE(g_bMatchEntryAllowed);
  EXPECT_TRUE(gUICB_bHomeResume);
  // The finish runs once: a later update does not start the quit animation
  // again (restarted on every update it would never reach its leave).
  pQuitEvent->SetActive(false);
  UICBInterface_ALL_SCENE::UICallback_WaitForGameToQuit(Caller(), 2);
  EXPECT_FALSE(pQuitEvent->IsActive());
  UICBInterface_ALL_SCENE::UICallback_WaitForGameToQuit(Caller(), 3);
  EXPECT_TRUE(gUICB_bWaitingForGameToQuit);
  EXPECT_EQ(gUICB_WaitForGameToQuit_DATA.m_iEntryCount, 1);
  UICBInterface_ALL_SCENE::UICallback_WaitForGameToQuit(Caller(), 3);
  EXPECT_FALSE(gUICB_bWaitingForGameToQuit);
  EXPECT_EQ(gUICB_WaitForGameToQuit_DATA.m_pMasterMenu, nullptr);
  m_pScene->SetFlowNode(nullptr);
  pProfiles = nullptr;
  NetSetup::Destroy();
}

// The results scene as the flow's top scene, with the game services.
class UICBRoundResultsTest : public vi2test::FlowSceneTest {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    GameOptions::Create();
    NUI_Cache::Create();
    UICB_SharedFlags::Reset();
    FlowSceneTest::SetUp();
    m_pQuit = Make(3, 0.0f, 0.0f);
    m_pQuit->SetName("MNU_Quit");
    for (int32_t iType : {9, 18}) m_pQuit->GetOrCreateEventSystem()->GetOrCreateEvent(iType);
  }
  void TearDown() override {
    // A scene entered and not left keeps its HUD overlay bit.
    NetGame::SetGuiLock(2, false, true);
    FlowSceneTest::TearDown();
    NUI_Cache::Destroy();
    GameOptions::Release();
    QebScript::Datum::ShutdownSystem();
  }
  // Enters the scene and updates it until its leave animation starts, with
  // a click on the given updates; the update that left, or -1.
  int UpdatesUntilLeft(int iMax, std::vector<int> clicks = {}) {
    UICB_Scene_RoundResults::Reset();
    gUICB_bResultsFlag = false;
    UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 1);
    for (int i = 1; i <= iMax; ++i) {
      for (int iClick : clicks)
        if (iClick == i) m_p2D->GetNavigation().m_LastReleasedCode = 11;
      UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 2);
      if (gUICB_RoundResults_DATA.m_bLeft) return i;
    }
    return -1;
  }
  cVI2_2DP* m_pQuit = nullptr;
};

TEST_F(UICBRoundResultsTest, TheSceneLeavesOnASecondClickOrAtItsTimeLimitInLogicTicks) {
  MatchSpec::Kill();
  // 120 s of logic ticks, counted from the first update.
  EXPECT_EQ(UpdatesUntilLeft(8000), 7200);
  EXPECT_TRUE(m_pQuit->GetEventSystem()->HandlerGet(9)->IsActive());
  EXPECT_TRUE(m_pQuit->GetEventSystem()->HandlerGet(18)->IsActive());
  bool bCame = false;
  GameOptions::GetBool("NUI_CameFromGame", bCame);
  EXPECT_TRUE(bCame);
  // The first click only acknowledges the quit prompt; the next one leaves.
  // The settled scene's interruptible flow stays so until it leaves.
  gRFlowSystem.m_bInterruptible = true;
  EXPECT_EQ(UpdatesUntilLeft(100, {2}), -1);
  EXPECT_TRUE(gRFlowSystem.m_bInterruptible);
  EXPECT_EQ(UpdatesUntilLeft(100, {2, 5}), 5);
  EXPECT_FALSE(gRFlowSystem.m_bInterruptible);
  // A network game leaves after 30 s.
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::SetIsNetworkGame(true);
  MatchSpec::LockMatch();
  EXPECT_EQ(UpdatesUntilLeft(8000), 1800);
  MatchSpec::Kill();
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
  EXPECT_FALSE(NUI_Cache::GetInstance()->m_bRoundResultsShown);
}

// Each showing of the results counts one more round of the lobby's versus
// sequence (the lobby's round field shows the count plus one); leaving the
// lobby starts the count again. Without the network setup nothing counts.
TEST_F(UICBRoundResultsTest, EachShowingCountsOneMoreRoundUntilTheLobbyIsCleared) {
  MatchSpec::Kill();
  NetSetup::Destroy();
  EXPECT_EQ(UpdatesUntilLeft(1), -1);
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  ASSERT_EQ(pNet->GetRoundCount(), 0);
  for (int32_t iRounds = 1; iRounds <= 3; ++iRounds) {
    UpdatesUntilLeft(1);
    EXPECT_EQ(pNet->GetRoundCount(), iRounds);
  }
  // Updates count nothing more.
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 2);
  EXPECT_EQ(pNet->GetRoundCount(), 3);
  pNet->Clear();
  EXPECT_EQ(pNet->GetRoundCount(), 0);
  UpdatesUntilLeft(1);
  EXPECT_EQ(pNet->GetRoundCount(), 1);
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
  NetSetup::Destroy();
}

// Entering the results gives the primary player their own bindings back
// (a binding dropped during the match returns) and marks their gamer as
// looking at results until the scene is left.
TEST_F(UICBRoundResultsTest, EnteringTheResultsRestoresThePrimaryPlayersBindings) {
  MatchSpec::Kill();
  InputTestSupport::Registry registry;
  const QebPlatform::Gamer gamer = QebPlatform::Gamer::CreateLocal(0x7171);
  // Only the results kind: adding the peep has already marked its gamer
  // active (kind 0).
  const auto involved = [&gamer]() {
    return gamer.GetImpl()->GetInvolvedMask() & (1u << QebPlatform::kInvolvedType_ResultsScreen);
  };
  const PeepIndex uPlayer = UserMan::AddPeepForSibling(Sibling(gamer, 0));
  ASSERT_NE(uPlayer, UserMan::kInvalidPeep);
  UserMan::SetPrimaryPeep(uPlayer);
  UserMan::SetPeepTeam(uPlayer, 0);
  auto channel = [uPlayer](const char* pszChannel) {
    float f = -99.0f;
    UserMan::GetPeepBinder(uPlayer)->GetChannelValueByName(pszChannel, &f);
    return f;
  };
  InputTestSupport::Registry::Press(registry.pKeyboard.Get(), "Up", 1.0f);
  ASSERT_EQ(channel("ZarnUp"), 1.0f);
  UserMan::RemoveBinding(uPlayer, "ZarnUp");
  ASSERT_NE(channel("ZarnUp"), 1.0f);
  UICB_Scene_RoundResults::Reset();
  ASSERT_EQ(involved(), 0u);
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 1);
  EXPECT_EQ(channel("ZarnUp"), 1.0f);
  EXPECT_EQ(involved(), 1u << QebPlatform::kInvolvedType_ResultsScreen);
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
  EXPECT_EQ(involved(), 0u);
  InputTestSupport::Registry::Press(registry.pKeyboard.Get(), "Up", 0.0f);
  UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
  UserMan::RemovePeep(uPlayer);
}

// Entering starts the results music at the primary user's saved levels in
// place of the level's music; leaving fades it, and the exit stops it.
TEST_F(UICBRoundResultsTest, TheResultsMusicPlaysAtThePlayersLevelsUntilTheSceneLeaves) {
  MatchSpec::Kill();
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  ASSERT_TRUE(pSound->CreateMusicTrack(0, "Zarns/Themes/Farm", "Zarns/Themes/Farm/Music", 0));
  pSound->PlayMusicTrack(0, 0);
  UserMan* pUsers = UserMan::GetInstance();
  pUsers->Clear();
  SaveGameMan::GetInstance()->Clear();
  constexpr uint64_t kGamer = 0x0110000100000077ull;
  ASSERT_TRUE(savetest::StartWithProgramTemplate());
  SaveGame::AddGamer(kGamer);
  pUsers->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(kGamer), 0));
  pUsers->SetPrimaryPeep(0);
  SaveGameHelper::SetMusicVolume(kGamer, 0.4f);
  {
    GameApp app;  // the level's music stops only in a running game
    EXPECT_EQ(UpdatesUntilLeft(100, {2, 5}), 5);
  }
  const musictest::InstanceLog* pLevel = output.Last("Zarns/Themes/Farm/Music");
  ASSERT_NE(pLevel, nullptr);
  EXPECT_EQ(pLevel->m_uStops, 1u);
  const musictest::InstanceLog* pResults = output.Last("Zarns/Frontend_Music/RoundResults");
  ASSERT_NE(pResults, nullptr);
  EXPECT_EQ(pResults->m_uPlays, 1u);
  EXPECT_EQ(pSound->GetCategoryVolume(SoundResourceMan::kCategory_Music), 0.4f);
  const SoundResourceMan::MusicTrack* pTrack = pSound->GetTrack(0, 1);
  ASSERT_NE(pTrack, nullptr);
  EXPECT_TRUE(pTrack->m_bFadingOut);  // leaving fades the music out
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
  EXPECT_EQ(pResults->m_uStops, 1u);
  pUsers->Clear();
  SaveGameMan::GetInstance()->Clear();
  SaveGame::SetTemplate(nullptr);
}

// The sounds by match kind: the crowd cheers when the player's side won,
// a computer team's win is the player's loss, and the winner's fanfare
// comes from its fanfare group; a draw has no fanfare. A row shows the
// figures its team's round finished with, as the interface cache kept them.
TEST_F(UICBRoundResultsTest, TheCrowdAndFanfareFollowTheWinnerAndTheRowsShowTheTeamsFigures) {
  using UICB_Scene_RoundResults::ChooseResultsAudio;
  QebPtr<ResourceGroupMan> pGroups = new ResourceGroupMan();
  const QebPtr<QebScript::Datum> pTree = savetest::ParseTree(
      "Groups = { Horn = { Type = \"FanFare\"; FanFare = { Name = \"Horn\"; SoundName = \"Zarns/Fanfares/Horn\"; } } }");
  QebScript::Datum* pHorn = pTree->FindChild("Horn");
  ASSERT_NE(pHorn, nullptr);
  ASSERT_EQ(RGFanfare::GetController()->AddGroup(ResourceGroup{0, pHorn}), S_OK);
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
  MatchSpec::SetTeamAICharacter(1, "Tapezarn");
  MatchSpec::SetTeamFanFareGID(1, "Horn");
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  struct Row {
    int32_t iWinner;
    bool bDrawn;
    const char* pszCrowd;
    const char* pszFanfare;
  };
  static constexpr Row kRows[] = {
      {1, false, "Zarns/RoundResults/SFX/CrowdLose", "Zarns/Fanfares/Horn"},  // a computer team won
      {0, false, "Zarns/RoundResults/SFX/CrowdWin", "Zarns/Fanfares/YouLose"},  // a person's team, no group
      {-1, true, "Zarns/RoundResults/SFX/CrowdDraw", ""},
      {-1, false, "", ""},  // nobody won and it was no draw
  };
  for (const Row& r : kRows) {
    const UICB_Scene_RoundResults::ResultsAudio audio = ChooseResultsAudio(r.iWinner, r.bDrawn);
    EXPECT_EQ(audio.strCrowd, r.pszCrowd) << r.iWinner << r.bDrawn;
    EXPECT_EQ(audio.strFanfare, r.pszFanfare) << r.iWinner << r.bDrawn;
  }
  // A team's row: its name, and the figures its round finished with as the
  // interface cache kept them; none kept (a match quit before its round was
  // over) shows "-", whatever statistics are about.
  MatchSpec::Kill();
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  MatchSpec::SetNumAlliances(2);
  for (uint32_t t = 0; t < 2; ++t) {
    MatchSpec::SetTeamZarnCount(t, 1);
    MatchSpec::SetNumAllianceTeams(t, 1);
    MatchSpec::SetAllianceTeam(t, 0, t);
  }
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  UICB_Scene_RoundResults::TeamRow row = UICB_Scene_RoundResults::TeamRowOf(1);
  const std::string strName = MatchSpec::GetTeamName(1).c_str();
  EXPECT_EQ(row.strName, strName.empty() ? std::string("-") : strName.substr(0, 16) + (strName.size() > 16 ? "..." : ""));
  EXPECT_EQ(row.strHealth + row.strKills + row.strDamage, "---");
  {
    QebPtr<BaseRoundStats> pStats = new BaseRoundStats;
    pStats->SetTeamHealth(1, 250);
    row = UICB_Scene_RoundResults::TeamRowOf(1);
    EXPECT_EQ(row.strHealth + row.strKills + row.strDamage, "---") << "a round that did not finish";
  }
  NUI_Cache::GetInstance()->KeepTeamResult(1, {.m_Health = 250, .m_Kills = 2, .m_DamageDealt = 75});
  row = UICB_Scene_RoundResults::TeamRowOf(1);
  EXPECT_EQ(row.strHealth, "250");
  EXPECT_EQ(row.strKills, "2");
  EXPECT_EQ(row.strDamage, "75");
  EXPECT_EQ(UICB_Scene_RoundResults::TeamRowOf(0).strHealth, "-") << "a team with nothing kept";
  NUI_Cache::GetInstance()->ClearTeamResults();
  EXPECT_EQ(UICB_Scene_RoundResults::TeamRowOf(1).strHealth, "-");
  // Once the round's statistics are gone (the match is over when its
  // results come up) the winner is the team whose side won the most rounds.
  struct Won {
    int32_t aiWon[2];
    int32_t iWinner;
  };
  for (const Won& w : {Won{{0, 1}, 1}, Won{{2, 1}, 0}, Won{{0, 0}, -1}, Won{{1, 1}, -1}}) {
    for (uint32_t t = 0; t < 2; ++t) NUI_Cache::GetInstance()->SetRoundsWon(t, w.aiWon[t]);
    EXPECT_EQ(UICB_Scene_RoundResults::WinningTeam(), w.iWinner) << w.aiWon[0] << "-" << w.aiWon[1];
  }
  NUI_Cache::GetInstance()->ClearRoundsWon();
  // A single-player match: the crowd follows the mission, the fanfare is the
  // default one for the player's team.
  MatchSpec::Kill();
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumTeams(2);
  for (uint32_t t = 0; t < 2; ++t) MatchSpec::SetTeamZarnCount(t, 1);
  MatchSpec::SetType(kMatchType_Campaign);
  MatchSpec::SetTeamIsPlayerTeam(0, true);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  EXPECT_EQ(ChooseResultsAudio(1, false).strCrowd, "Zarns/RoundResults/SFX/CrowdWin");
  EXPECT_EQ(ChooseResultsAudio(1, false).iWinner, 0);
  EXPECT_EQ(ChooseResultsAudio(1, false).strFanfare, "Zarns/Fanfares/YouLose");
  NUI_Cache::GetInstance()->SetMissionFailed(true);
  EXPECT_EQ(ChooseResultsAudio(1, false).strCrowd, "Zarns/RoundResults/SFX/CrowdLose");
  NUI_Cache::GetInstance()->SetMissionFailed(false);
  MatchSpec::Kill();
  pGroups = nullptr;
}

// The line under the winner: the signed-in player's level, the match's
// experience, the experience in all and what the next level needs; none
// without a web profile or without a match end that gave experience.
TEST_F(UICBRoundResultsTest, TheSignedInPlayersProgressIsShownUnderTheWinner) {
  using UICB_Scene_RoundResults::FormatProgress;
  struct Case {
    uint32_t uLevel;
    int32_t iGained, iNext;
    uint32_t uTotal;
    const char* pszText;
  };
  static constexpr Case kCases[] = {
      {2, 100, 300, 200, "Level 2 \xC2\xB7 +100 XP \xC2\xB7 200 XP, 100 to level 3"},
      {1, 0, 100, 0, "Level 1 \xC2\xB7 +0 XP \xC2\xB7 0 XP, 100 to level 2"},
      {3, 50, -1, 5000, "Level 3 \xC2\xB7 +50 XP \xC2\xB7 5000 XP"},  // past the last bracket
      {3, 50, 300, 300, "Level 3 \xC2\xB7 +50 XP \xC2\xB7 300 XP"},   // nothing left to the next
  };
  for (const Case& c : kCases) EXPECT_EQ(FormatProgress(c.uLevel, c.iGained, c.uTotal, c.iNext), c.pszText);

  QebAssertCapture asserts;  // the test options have no experience tables
  QebPtr<ProfileMan> pProfiles = new ProfileMan;
  const QebPtr<QebScript::Datum> pOptions = savetest::ParseTree(
      "Options = { XPRewards = { MultiplayerUnrankedWin = 100; CampaignMissionReplayed = 10; } "
      "XPLevelBrackets = { Level1 = { XPRequired = 100; } Level2 = { XPRequired = 200; } } }");
  pProfiles->ReadXPRewards(pOptions->FindChild("XPRewards"));
  pProfiles->ReadLevelBrackets(pOptions->FindChild("XPLevelBrackets"));
  EXPECT_EQ(UICB_Scene_RoundResults::ProgressText(100), "") << "no web profile";
  pProfiles->SetCurrentProfile(std::make_unique<PlayerProfile>(70, 7000));
  pProfiles->GetWebProfile()->AddXP(190);
  pProfiles->AwardCampaignReplayXP(false);
  EXPECT_EQ(UICB_Scene_RoundResults::ProgressText(-1), "") << "no match end gave experience";
  EXPECT_EQ(UICB_Scene_RoundResults::ProgressText(pProfiles->TakeMatchXP()),
            "Level 2 \xC2\xB7 +10 XP \xC2\xB7 200 XP, 100 to level 3");
}

// The shipped results scene: the title, the winner, the progress line, the
// headings and all six team rows stand one under the other on the plate,
// none overlapping the next.
TEST(UICBRoundResultsSceneTest, TheShippedLayoutStacksTheProgressLineAndSixRowsOnThePlate) {
  cVI2_2DScene scene;
  std::string strErrors;
  ASSERT_TRUE(uicbtest::LoadShippedScene(scene, "PQX_RoundResults.scn", strErrors)) << strErrors;
  const cVI2_2DP* pPlate = scene.FindItemByName("PLY_ResultsBack");
  ASSERT_NE(pPlate, nullptr);
  // Each item is placed by its centre (x, y) with its height h; a row's
  // height is its name's, placed by its row.
  const float* pfPlate = pPlate->GetRect();
  const float fPlateTop = pfPlate[1] + pfPlate[3] / 2.0f, fPlateBottom = pfPlate[1] - pfPlate[3] / 2.0f;
  std::vector<std::pair<std::string, std::string>> items = {{"TXT_ResultsTitle", ""},
                                                            {"TXT_Winner", ""},
                                                            {"TXT_Progress", ""},
                                                            {"TXT_Heading_Team", "MNU_TeamHeadings"}};
  for (int i = 1; i <= 6; ++i) {
    char szName[32], szRow[32];
    std::snprintf(szName, sizeof(szName), "TXT_TeamName_%02d", i);
    std::snprintf(szRow, sizeof(szRow), "MNU_Team_%02d", i);
    items.emplace_back(szName, szRow);
  }
  float fAbove = fPlateTop;
  for (const auto& [strItem, strParent] : items) {
    const cVI2_2DP* pItem = scene.FindItemByName(strItem.c_str());
    ASSERT_NE(pItem, nullptr) << strItem;
    float fY = pItem->GetRect()[1];
    if (!strParent.empty()) {
      const cVI2_2DP* pParent = scene.FindItemByName(strParent.c_str());
      ASSERT_NE(pParent, nullptr) << strParent;
      fY += pParent->GetRect()[1];
    }
    const float fTop = fY + pItem->GetRect()[3] / 2.0f, fBottom = fY - pItem->GetRect()[3] / 2.0f;
    EXPECT_LE(fTop, fAbove) << strItem << " overlaps the item above it";
    fAbove = fBottom;
  }
  EXPECT_GE(fAbove, fPlateBottom) << "the sixth row runs off the plate";
}

// The 3-D presentation round the results: the commander with the player's
// creature, their success after a multiplayer round won and their failure
// after a draw or a failed mission; the world's theme's sky and banner
// (the shipped themes name one of each); the parade of the round's seed.
// Each engine object gets its description's resource and the one
// animation, from its start: the sky, the commanders and the parade loop,
// the banner's "Start" rests at its end. A description the resource system
// lacks is reported and leaves its item alone.
TEST_F(UICBRoundResultsTest, ThePresentationPlaysTheCommandersSkyBannerAndParadeOfTheRound) {
  QebPtr<ResourceGroupMan> pGroups;
  std::map<std::string, uint32_t> ids = uicbtest::ShippedThemesAndSceneResources(
      pGroups, {"CommanderAndPlayerZarnSuccess.xDesc", "CommanderAndPlayerZarnFail.xDesc", "ResultsParade01.xDesc",
                "ResultsParade02.xDesc", "ResultsSky.xDesc", "ResultsBanner.xDesc"});
  ASSERT_EQ(ids.size(), 6u);
  WS_System::GetInstance()->GetWorldInfo().m_ThemeName = "Farm";
  cVI2_2DQeb* apItems[4];
  const char* const apszNames[4] = {"QEB_Sky", "QEB_Banner", "QEB_Parade_01", "QEB_Generals"};
  for (uint16_t i = 0; i < 4; ++i) {
    apItems[i] = static_cast<cVI2_2DQeb*>(
        m_pScene->CreateItem(VI2UI_TYPE_QEB, XID(VI2UI_TYPE_QEB, static_cast<uint16_t>(40 + i)).ToU32(), 0));
    ASSERT_NE(apItems[i], nullptr);
    apItems[i]->SetName(apszNames[i]);
  }
  auto Plays = [&](int i, const char* pszDescription, const char* pszAnimation, bool bLoop) {
    SCOPED_TRACE(apszNames[i]);
    EXPECT_EQ(apItems[i]->GetDataResourceID(), ids[pszDescription]);
    EXPECT_EQ(apItems[i]->GetAnimationQueue(), (std::vector<std::string>{pszAnimation}));
    EXPECT_EQ(apItems[i]->IsDataLooping(), bLoop);
    EXPECT_TRUE(apItems[i]->IsDataPending());
  };
  QebPtr<BaseRoundStats> pStats = new BaseRoundStats;
  QebPtr<BaseRoundEnder> pEnder = new BaseRoundEnder;
  pEnder->Signal(BaseFlowEnder::kEnd_Ended);
  const struct {
    bool bSinglePlayer, bDrawn, bMissionFailed;
    uint32_t uSeed;
    const char* pszCommanders;
    const char* pszParade;
  } kCases[] = {
      {false, false, false, 3, "CommanderAndPlayerZarnSuccess.xDesc", "ResultsParade01.xDesc"},
      {false, true, false, 4, "CommanderAndPlayerZarnFail.xDesc", "ResultsParade02.xDesc"},
      {true, false, true, 0, "CommanderAndPlayerZarnFail.xDesc", "ResultsParade01.xDesc"},
      {true, false, false, 1, "CommanderAndPlayerZarnSuccess.xDesc", "ResultsParade02.xDesc"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCommanders + std::to_string(c.uSeed));
    MatchSpec::Kill();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumTeams(2);
    MatchSpec::SetNumAlliances(2);
    for (uint32_t t = 0; t < 2; ++t) {
      MatchSpec::SetTeamZarnCount(t, 1);
      MatchSpec::SetNumAllianceTeams(t, 1);
      MatchSpec::SetAllianceTeam(t, 0, t);
    }
    if (c.bSinglePlayer) MatchSpec::SetType(kMatchType_Campaign);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    NUI_Cache::GetInstance()->SetMissionFailed(c.bMissionFailed);
    pStats->SetPlacementSeed(c.uSeed);
    pStats->SetWinningAlliance(c.bDrawn ? -1 : 0);
    for (cVI2_2DQeb* pItem : apItems) {
      pItem->ClearAnimationQueue();
      pItem->SetDataPending(false);
      pItem->SetDataResourceID(0);
    }
    UICB_Scene_RoundResults::Reset();
    UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 1);
    EXPECT_EQ(UICB_Scene_RoundResults::IsRoundFailed(), c.bDrawn || c.bMissionFailed);
    Plays(3, c.pszCommanders, "Go", true);
    Plays(2, c.pszParade, "Go", true);
    Plays(0, "ResultsSky.xDesc", "Go", true);
    Plays(1, "ResultsBanner.xDesc", "Start", false);
    UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
  }
  // Parade 3 has no resource here: reported, its item left as it was.
  QebAssertCapture asserts;
  apItems[2]->ClearAnimationQueue();
  apItems[2]->SetDataPending(false);
  pStats->SetPlacementSeed(2);
  UICB_Scene_RoundResults::Reset();
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 1);
  size_t uReports = 0;
  for (const QebAssertRecord& r : asserts.Records()) uReports += r.strExpression == "targetResource != NULL" ? 1 : 0;
  EXPECT_EQ(uReports, 1u);
  EXPECT_FALSE(apItems[2]->IsDataPending());
  EXPECT_TRUE(apItems[2]->GetAnimationQueue().empty());
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
  NUI_Cache::GetInstance()->SetMissionFailed(false);
  WS_System::GetInstance()->GetWorldInfo().m_ThemeName = "";
  cRM_System::GetInstance()->DestroyAllResources();
  MatchSpec::Kill();
}

// Each new reward is presented once before the scene leaves; the results
// hold the HUD overlay bit while shown, and a match that ended by itself
// in an unattended run leaves at once.
TEST_F(UICBRoundResultsTest, ANewRewardIsPresentedOnceAndAnUnattendedRunLeavesAtOnce) {
  MatchSpec::Kill();
  m_pQuit->GetOrCreateEventSystem()->GetOrCreateEvent(11);
  QebPtr<RewardsMan> pRewards = new RewardsMan;
  pRewards->LoadRewardsFrom(savetest::ParseTree(
                                "Root = { Rewards = { TopHat = { Type = \"Hat\"; GUIName = \"g\"; Unlocked = false; } } }")
                                .Get());
  const uint32_t uHat = pRewards->FindRewardId("TopHat");
  ASSERT_NE(uHat, RewardsMan::kInvalidId);
  pRewards->GrantReward(uHat, "test", false);
  ASSERT_EQ(pRewards->FindNewReward(), uHat);
  // The second click asks to leave; the reward is presented first, then
  // the scene leaves on the next update.
  EXPECT_EQ(UpdatesUntilLeft(100, {2, 5}), 6);
  EXPECT_EQ(gUICB_RoundResults_DATA.m_iLastReward, static_cast<int32_t>(uHat));
  EXPECT_TRUE(m_pQuit->GetEventSystem()->HandlerGet(11)->IsActive());
  EXPECT_TRUE(NetGame::IsLocalGuiLockBitSet(2));
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
  EXPECT_FALSE(NetGame::IsLocalGuiLockBitSet(2));
  pRewards = nullptr;
  // Nobody at the machine: no click needed.
  NUI_Cache::GetInstance()->m_bUnattendedQuit = true;
  EXPECT_EQ(UpdatesUntilLeft(100), 1);
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
  NUI_Cache::GetInstance()->m_bUnattendedQuit = false;
}

// A single-player match's failed run is given up from its results with its
// input (30): the quit menu's "ON USER 2" starts, both flow enders get the
// restart, the pause and the clock's pause reference go, the event
// system's pause lifts, a new round is on its way with no turn open and
// the round no longer over, the failure message is the training's, the HUD
// fades in again, and that update does not also leave on the time limit.
// A multiplayer match, or results already leaving, ignore the input.
TEST_F(UICBRoundResultsTest, AFailedTrainingRunIsGivenUpWithItsInputAndTheLevelStartsAgain) {
  m_pQuit->GetOrCreateEventSystem()->GetOrCreateEvent(10);
  QebPtr<BaseTurnEnder> pTurnEnder = new BaseTurnEnder;
  QebPtr<BaseRoundEnder> pRoundEnder = new BaseRoundEnder;
  ES_System* pEvents = ES_System::GetInstance();
  struct Case {
    const char* pszWhat;
    eMatchType eType;
    bool bLeaving;
    bool bGivenUp;
  };
  for (const Case& c : {Case{"a training run", kMatchType_Campaign, false, true},
                        Case{"a multiplayer match", kMatchType_Normal, false, false},
                        Case{"results already leaving", kMatchType_Campaign, true, false}}) {
    MatchEntryLiveMatch(false, c.eType);
    pTurnEnder->Signal(BaseFlowEnder::kEnd_None);
    pRoundEnder->Signal(BaseFlowEnder::kEnd_None);
    UICB_Scene_RoundResults::Reset();
    gUICB_bResultsFlag = false;
    g_bReplayHudFade = false;
    UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 1);
    UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 2);
    gUICB_RoundResults_DATA.m_bLeft = c.bLeaving;
    NUI_Cache* pCache = NUI_Cache::GetInstance();
    pCache->Pause();
    pCache->m_bRoundFinished = true;
    pCache->m_bTurnStarted = true;
    pCache->m_bNewRoundPending = false;
    pEvents->SetSuspended(true);
    WS_System::GetInstance()->SetPaused(true);
    InGameHelper::SetPaused(true);
    // The time limit has passed: a give-up's update does not leave for it.
    gUICB_RoundResults_DATA.m_uTicks = 7300;
    m_p2D->GetNavigation().m_LastReleasedCode = UICB_Scene_RoundResults::kInputGiveUp;
    testing::internal::CaptureStdout();
    UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 2);
    const std::string strLog = testing::internal::GetCapturedStdout();
    EXPECT_EQ(strLog.find("the training run is given up") != std::string::npos, c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(m_pQuit->GetEventSystem()->HandlerGet(10)->IsActive(), c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(pTurnEnder->IsSignalled(BaseFlowEnder::kEnd_Restart), c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(pRoundEnder->IsSignalled(BaseFlowEnder::kEnd_Restart), c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(pCache->m_bPaused, !c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(InGameHelper::IsPaused(), !c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(pEvents->IsSuspended(), !c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(WS_System::GetInstance()->IsPaused(), !c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(pCache->m_bNewRoundPending, c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(pCache->m_bTurnStarted, !c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(pCache->m_bRoundFinished, !c.bGivenUp) << c.pszWhat;
    EXPECT_EQ(g_bReplayHudFade, c.bGivenUp) << c.pszWhat;
    if (c.bGivenUp) {
      EXPECT_EQ(pCache->GetMissionEndMessage(), "FE.TrainingFailed.Title");
      EXPECT_FALSE(gUICB_RoundResults_DATA.m_bLeaveRequested);
    }
    while (InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
    pCache->Unpause();
    m_pQuit->GetEventSystem()->HandlerGet(10)->SetActive(false);
    UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
  }
  pEvents->SetSuspended(false);
  WS_System::GetInstance()->SetPaused(false);
  g_bReplayHudFade = false;
  MatchSpec::Kill();
}

// While the flow shows the destructive invite dialog (a shown item of that
// name), the results neither take a click nor leave at their time limit,
// as while an exception dialog stands; once it is gone they leave again.
TEST_F(UICBRoundResultsTest, TheSceneWaitsWhileTheDestructiveInviteDialogIsShown) {
  MatchSpec::Kill();
  cVI2_RFlowScene* pLive = gRFlowSystem.GetTopScene();
  ASSERT_NE(pLive, nullptr);
  pLive->SetName("Destructive Invite Dialog");
  EXPECT_EQ(UpdatesUntilLeft(7300, {2, 5}), -1);
  EXPECT_FALSE(gUICB_RoundResults_DATA.m_bLeaveRequested);
  pLive->SetName("A");
  EXPECT_EQ(UpdatesUntilLeft(100, {2, 5}), 5);
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 3);
}

TEST_F(UICBRoundResultsTest, TheSceneNeverLeavesWhileItIsNotOnTop) {
  UICB_Scene_RoundResults::Reset();
  UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 1);
  gUICB_RoundResults_DATA.m_pFlowScene = nullptr;
  for (int i = 0; i < 7300; ++i) UICBInterface_ALL_SCENE::UICallback_RoundResults(m_pScene->GetRoot(), 2);
  EXPECT_TRUE(gUICB_RoundResults_DATA.m_bLeaveRequested);
  EXPECT_FALSE(gUICB_RoundResults_DATA.m_bLeft);
}


// The portal's loss is raised once, only after it ran; the probe answers 0.
TEST_F(UICBLeaveOnlineMatchTest, ThePortalLossIsRaisedOnceAfterThePortalRan) {
  using UICBInterface_ALL_EXCEPTION::UICallback_PortalLost;
  cVI2_RFlowException exception;
  gUICB_bPortalWasRunning = false;
  ASSERT_EQ(Platform::GetPortal().GetResult(), QebPlatform::kResult_Running);
  EXPECT_EQ(UICallback_PortalLost(nullptr, nullptr), 0);
  EXPECT_FALSE(gUICB_bPortalWasRunning);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(UICallback_PortalLost(nullptr, &exception), 0);
  Platform::GetPortalRef().Stopped(QebPlatform::kResult_GamerLoggedOut);
  ASSERT_NE(Platform::GetPortal().GetResult(), QebPlatform::kResult_Running);
  EXPECT_EQ(UICallback_PortalLost(nullptr, &exception), 1);
  EXPECT_EQ(UICallback_PortalLost(nullptr, &exception), 0);
}

TEST_F(UICBMatchEntryTest, APortalThatNeverRanIsNeverLost) {
  cVI2_RFlowException exception;
  gUICB_bPortalWasRunning = false;
  ASSERT_NE(Platform::GetPortal().GetResult(), QebPlatform::kResult_Running);
  EXPECT_EQ(UICBInterface_ALL_EXCEPTION::UICallback_PortalLost(nullptr, &exception), 0);
}

// The platform's main-menu request is taken once nothing holds the front
// end: it cancels the lobby service's running operation, else leaves the
// session, and raises the exception once.
TEST_F(UICBMatchEntryTest, TheMainMenuRequestCancelsTheLobbyOperationOrLeavesTheSessionOnce) {
  using UICBInterface_ALL_EXCEPTION::UICallback_PlatformMainMenuRequest;
  cVI2_RFlowException exception;
  gRFlowSystem.m_bReturnToMainMenuRequested = false;
  EXPECT_EQ(UICallback_PlatformMainMenuRequest(nullptr, &exception), 0);
  gRFlowSystem.m_bReturnToMainMenuRequested = true;
  EXPECT_EQ(UICallback_PlatformMainMenuRequest(nullptr, nullptr), 0);  // the probe takes nothing
  EXPECT_TRUE(gRFlowSystem.m_bReturnToMainMenuRequested);
  NetSetup::Destroy();
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  ASSERT_TRUE(pNet->AcceptMatchInvite(test_support::LobbyMatch(0x1234)));
  ASSERT_TRUE(pNet->IsBusy());
  EXPECT_EQ(UICallback_PlatformMainMenuRequest(nullptr, &exception), 1);
  EXPECT_FALSE(gRFlowSystem.m_bReturnToMainMenuRequested);
  EXPECT_EQ(UICallback_PlatformMainMenuRequest(nullptr, &exception), 0);
  NetSetup::Destroy();
  gRFlowSystem.m_bReturnToMainMenuRequested = true;
  EXPECT_EQ(UICallback_PlatformMainMenuRequest(nullptr, &exception), 1);  // without the service
  EXPECT_FALSE(gRFlowSystem.m_bReturnToMainMenuRequested);
}

}  // namespace

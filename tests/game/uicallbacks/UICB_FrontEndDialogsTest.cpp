// The small front-end scenes on a standalone scene: the network error
// dialog's two seconds of the UI's logic clock, the auto-save warning's
// glyphs and single fade, the lobby creation dialog's states, the gamer
// details' single answer and the credits' leaving.
#include <chrono>
#include <thread>
#include <vector>

#include "LobbyFieldsTestSupport.h"
#include "UICBSceneTestSupport.h"
#include "VI2FlowSceneSupport.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/input/UserMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/uicallbacks/UICB_Scene_SplashScreen.h"
#include "tests/game/audio/MusicOutputStub.h"
#include "tests/game/input/InputTestSupport.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/UICB_Scene_AutoSaveWarningScreen.h"
#include "game/uicallbacks/UICB_Scene_CreateNetworkGameDialog.h"
#include "game/uicallbacks/UICB_Scene_CreditsScreen.h"
#include "game/uicallbacks/UICB_Scene_FrontendScreen.h"
#include "game/uicallbacks/UICB_Scene_GamerDetails.h"
#include "game/uicallbacks/UICB_Scene_Home.h"
#include "game/uicallbacks/UICB_Scene_NetworkError.h"
#include "game/uicallbacks/UICB_SharedFlags.h"

namespace {

using UICB_SceneSupport::kEvent_User1;
using UICB_SceneSupport::kEvent_User2;

class UICBNetworkErrorTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    cVI2_2DSystem::GetInstance()->GetClock().Start();
    m_pOK = Item("BTN_OK");
    m_pOther = Item("BTN_Other");
    Item("MNU_Master");
    Event(m_pOK, kEvent_User1);
    At(10.0);
    ASSERT_EQ(UICBInterface_ALL_SCENE::UICallback_NetworkError(Caller(), VI2CB_MSG_ENTER), 1);
    gRFlowSystem.m_bReturnToMainMenuRequested = false;
  }
  void TearDown() override {
    UICBInterface_ALL_SCENE::UICallback_NetworkError(Caller(), VI2CB_MSG_EXIT);
    gRFlowSystem.m_bReturnToMainMenuRequested = false;
    uicbtest::SceneTest::TearDown();
  }
  static void At(double dTime) { cVI2_2DSystem::GetInstance()->GetClock().Advance(dTime); }
  static void Press(cVI2_2DP* pFocused) {
    cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(pFocused);
    UICB_SceneSupport::SetLastInputCode(11);
  }
  void Update() {
    g_bOnlineResetDone = true;
    UICBInterface_ALL_SCENE::UICallback_NetworkError(Caller(), VI2CB_MSG_UPDATE);
    EXPECT_FALSE(g_bOnlineResetDone);  // every update clears it
  }
  cVI2_2DP* m_pOK = nullptr;
  cVI2_2DP* m_pOther = nullptr;
};

// A press within the two seconds is taken by the first update after them,
// with no second press.
TEST_F(UICBNetworkErrorTest, AnEarlyPressIsTakenOnceTheTwoSecondsHavePassed) {
  Press(m_pOK);
  for (double t : {10.5, 11.0, 12.0}) {  // 12.0 is not later than 10 + 2
    At(t);
    Update();
    EXPECT_FALSE(gRFlowSystem.m_bReturnToMainMenuRequested) << t;
    EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 11) << t;
  }
  At(12.02);
  Update();
  EXPECT_TRUE(gRFlowSystem.m_bReturnToMainMenuRequested);
  EXPECT_TRUE(UICB_SceneSupport::GetEvent(m_pOK, kEvent_User1)->IsActive());
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
}

TEST_F(UICBNetworkErrorTest, APressOnAnotherItemAfterTheTwoSecondsOnlyClearsTheCode) {
  At(12.5);
  Press(m_pOther);
  Update();
  EXPECT_FALSE(gRFlowSystem.m_bReturnToMainMenuRequested);
  EXPECT_FALSE(UICB_SceneSupport::GetEvent(m_pOK, kEvent_User1)->IsActive());
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
}

TEST(UICBAutoSaveWarningTest, OnlyTheCyrillicLanguageHasItsGlyphsPreloaded) {
  using UICB_Scene_AutoSaveWarningScreen::GlyphsToPreload;
  const std::vector<uint16_t> cyrillic = GlyphsToPreload(8);
  ASSERT_EQ(cyrillic.size(), 65u);
  EXPECT_EQ(cyrillic.front(), 0x0410);
  EXPECT_EQ(cyrillic.back(), 0x0450);
  for (int32_t iLanguage : {0, 1, 4, 7, 9, 10, -1}) EXPECT_TRUE(GlyphsToPreload(iLanguage).empty()) << iLanguage;
}

class UICBAutoSaveWarningSceneTest : public uicbtest::SceneTest {};

// The fade starts on the first update that sees the preload complete, and
// only then.
TEST_F(UICBAutoSaveWarningSceneTest, TheFadeStartsOnceThePreloadIsComplete) {
  cVI2_2DP* pFade = Item("Fade_Poly");
  cVI2_2DEvent* pFadeOut = Event(pFade, kEvent_User2);
  gRFlowSystem.Reset();
  ASSERT_FALSE(gRFlowSystem.IsPreloadComplete());
  UICBInterface_ALL_SCENE::UICallback_AutoSaveWarningScreen(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_FALSE(pFadeOut->IsActive());
  ASSERT_EQ(UICBInterface_ALL_SCENE::UICallback_AutoSaveWarningScreen(Caller(), VI2CB_MSG_ENTER), 1);
  for (int i = 0; i < 500 && !gRFlowSystem.IsPreloadComplete(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(gRFlowSystem.IsPreloadComplete());
  UICBInterface_ALL_SCENE::UICallback_AutoSaveWarningScreen(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_TRUE(pFadeOut->IsActive());
  EXPECT_TRUE(gUICB_AutoSaveWarning_DATA.m_bFadeStarted);
  pFadeOut->SetTimes(50.0f, 48.0f);
  for (int i = 0; i < 5; ++i) UICBInterface_ALL_SCENE::UICallback_AutoSaveWarningScreen(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_EQ(pFadeOut->GetTime(), 50.0f);
  gRFlowSystem.Reset();
}

// The lobby creation dialog with a lobby service that takes the request and
// answers with a result.
class UICBCreateNetworkGameTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    m_pMaster = Item("MNU_Master");
    m_pCancel = Item("BTN_Cancel");
    Event(m_pMaster, kEvent_User1);
    Event(m_pMaster, kEvent_User2);
    s_iResult = 0;
    s_uRequests = 0;
    UICB_Scene_CreateNetworkGameDialog::SetLobbyHooks({&Accept, &Result});
    ASSERT_EQ(UICBInterface_ALL_SCENE::UICallback_CreateNetworkGameDialog(Caller(), VI2CB_MSG_ENTER), 1);
  }
  void TearDown() override {
    UICBInterface_ALL_SCENE::UICallback_CreateNetworkGameDialog(Caller(), VI2CB_MSG_EXIT);
    UICB_Scene_CreateNetworkGameDialog::SetLobbyHooks({});
    NetSetup::Destroy();
    uicbtest::SceneTest::TearDown();
  }
  static bool Accept(NetSetup&) {
    ++s_uRequests;
    return true;
  }
  static int32_t Result(const NetSetup&) { return s_iResult; }
  void Update() { UICBInterface_ALL_SCENE::UICallback_CreateNetworkGameDialog(Caller(), VI2CB_MSG_UPDATE); }
  static int State() { return gUICB_CreateNetworkGameDialog_DATA.m_iState; }

  static inline int32_t s_iResult = 0;
  static inline uint32_t s_uRequests = 0;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pCancel = nullptr;
};

TEST_F(UICBCreateNetworkGameTest, WithoutTheLobbyServiceTheDialogStaysInItsFirstState) {
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(s_uRequests, 0u);
}

// Success starts "ON USER 1" and raises the flag once: the dialog then
// idles, and its options are not rolled again on the next updates.
TEST_F(UICBCreateNetworkGameTest, SuccessRunsItsStepsOnceAndFailureStartsTheOtherWayOut) {
  ASSERT_NE(NetSetup::Create(), nullptr);
  Update();
  EXPECT_EQ(State(), 1);
  Update();
  EXPECT_EQ(State(), 2);
  EXPECT_EQ(s_uRequests, 1u);
  Update();
  EXPECT_EQ(State(), 4);
  Update();
  EXPECT_EQ(State(), 6);
  EXPECT_TRUE(gUICB_bNetOperationSucceeded);
  cVI2_2DEvent* pDone = UICB_SceneSupport::GetEvent(m_pMaster, kEvent_User1);
  EXPECT_TRUE(pDone->IsActive());
  const uint32_t uChanges = NetSetup::GetInstance()->GetOptionChangeCount();
  pDone->SetTimes(20.0f, 18.0f);
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(pDone->GetTime(), 20.0f);
  EXPECT_EQ(NetSetup::GetInstance()->GetOptionChangeCount(), uChanges);

  UICBInterface_ALL_SCENE::UICallback_CreateNetworkGameDialog(Caller(), VI2CB_MSG_EXIT);
  ASSERT_EQ(UICBInterface_ALL_SCENE::UICallback_CreateNetworkGameDialog(Caller(), VI2CB_MSG_ENTER), 1);
  pDone->StopAndRewind();
  s_iResult = -2;
  for (int i = 0; i < 4; ++i) Update();
  EXPECT_EQ(State(), 6);
  EXPECT_FALSE(gUICB_bNetOperationSucceeded);
  EXPECT_TRUE(UICB_SceneSupport::GetEvent(m_pMaster, kEvent_User2)->IsActive());
  EXPECT_FALSE(pDone->IsActive());
}

// With the game's own lobby service and no platform to announce the lobby
// on: the host request is taken, fails at its first step, and the dialog
// takes its failure way out; a second request while one runs is refused.
TEST_F(UICBCreateNetworkGameTest, TheGamesLobbyServiceHostsAndItsFailureTakesTheFailureWayOut) {
  UICB_Scene_CreateNetworkGameDialog::SetLobbyHooks({});
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  gUICB_bNetOperationSucceeded = true;
  Update();
  Update();
  EXPECT_EQ(State(), 2);
  EXPECT_TRUE(pNet->IsBusy());
  EXPECT_EQ(pNet->GetOperation(), NetSetup::kState_HostAnnounce);
  EXPECT_FALSE(pNet->HostPublicLobby());
  Update();
  EXPECT_EQ(State(), 2);  // still hosting
  // Announce, the failed finder, then the four leave states.
  for (int i = 0; i < 6; ++i) pNet->LogicalUpdate(1.0f / 60.0f);
  ASSERT_FALSE(pNet->IsBusy());
  EXPECT_EQ(pNet->GetErrorCode(), NetSetup::kResult_NetworkError);
  Update();
  EXPECT_EQ(State(), 3);
  Update();
  EXPECT_EQ(State(), 6);
  EXPECT_FALSE(gUICB_bNetOperationSucceeded);
  EXPECT_TRUE(UICB_SceneSupport::GetEvent(m_pMaster, kEvent_User2)->IsActive());
  EXPECT_FALSE(UICB_SceneSupport::GetEvent(m_pMaster, kEvent_User1)->IsActive());
}

// A click released over the cancel button while no lobby operation runs
// only clears the pointer's code.
TEST_F(UICBCreateNetworkGameTest, ACancelClickWhileIdleOnlyClearsTheCode) {
  ASSERT_NE(NetSetup::Create(), nullptr);
  cVI2_2DSystem::GetInstance()->m_pItemUnderPointer = m_pCancel;
  UICB_SceneSupport::SetLastInputCode(11);
  Update();
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  EXPECT_EQ(State(), 1);
  EXPECT_FALSE(NetSetup::GetInstance()->IsCancelRequested());
  cVI2_2DSystem::GetInstance()->m_pItemUnderPointer = nullptr;
}

// A cancel click while a lobby operation runs, here before the host
// request was even accepted, cancels it and moves to state 5; the way out
// starts only once the lobby service is idle again.
TEST_F(UICBCreateNetworkGameTest, ACancelWhileBusyWaitsForTheServiceBeforeItsWayOut) {
  NetSetup* pNet = NetSetup::Create();
  ASSERT_NE(pNet, nullptr);
  Update();
  ASSERT_EQ(State(), 1);
  ASSERT_TRUE(pNet->LeaveSession());
  ASSERT_TRUE(pNet->IsBusy());
  cVI2_2DSystem::GetInstance()->m_pItemUnderPointer = m_pCancel;
  UICB_SceneSupport::SetLastInputCode(11);
  Update();
  cVI2_2DSystem::GetInstance()->m_pItemUnderPointer = nullptr;
  EXPECT_EQ(State(), 5);
  EXPECT_EQ(s_uRequests, 0u);
  EXPECT_TRUE(pNet->IsCancelRequested());
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  cVI2_2DEvent* pOut = UICB_SceneSupport::GetEvent(m_pMaster, kEvent_User1);
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_FALSE(pOut->IsActive());
  for (int i = 0; i < 4; ++i) pNet->LogicalUpdate(1.0f / 60.0f);  // the four leave states
  ASSERT_FALSE(pNet->IsBusy());
  Update();
  EXPECT_TRUE(pOut->IsActive());
  EXPECT_EQ(State(), 5);
}

// The backdrop drops the pointer's code on every update, and leaving it
// stops the menu's music.
class UICBFrontendScreenTest : public uicbtest::SceneTest {};

TEST_F(UICBFrontendScreenTest, EveryUpdateDropsThePointersCodeAndLeavingStopsTheMusic) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  ASSERT_TRUE(pSound->CreateMusicTrack(0, "Zarns/Frontend_Music", "Zarns/Frontend_Music/PQX", 0));
  pSound->PlayMusicTrack(0, 0);
  const musictest::InstanceLog* pMusic = output.Last("Zarns/Frontend_Music/PQX");
  ASSERT_NE(pMusic, nullptr);
  Item("Fade_Poly");
  using UICBInterface_ALL_SCENE::UICallback_FrontendScreen;
  ASSERT_EQ(UICallback_FrontendScreen(Caller(), VI2CB_MSG_ENTER), 1);
  for (int32_t iCode : {11, 12, 26}) {
    UICB_SceneSupport::SetLastInputCode(iCode);
    UICallback_FrontendScreen(Caller(), VI2CB_MSG_UPDATE);
    EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0) << iCode;
  }
  EXPECT_EQ(pMusic->m_uStops, 0u);
  {
    GameApp app;  // the music is stopped only in a running game
    UICallback_FrontendScreen(Caller(), VI2CB_MSG_EXIT);
  }
  EXPECT_EQ(pMusic->m_uStops, 1u);
  EXPECT_EQ(gUICB_FrontEndScreen_DATA.m_pScene, nullptr);
}

// A created lobby's table 0 takes the first scheme's options (a choice
// made there before is undone) and the landscape's level and bool options.
// (No theme is loaded here, so the roll itself is reported and left out.)
class UICBCreateNetworkGameOptionsTest : public uicbtest::LobbyFieldsTest {};

TEST_F(UICBCreateNetworkGameOptionsTest, ACreatedLobbyTakesTheFirstSchemeAndARolledLandscape) {
  constexpr uint32_t kTurnTime = 10;
  Net().SetCurrentOptionList(0);
  const int32_t iSchemeEntry = Net().GetSelectedOptionIndex(kTurnTime);
  ASSERT_GE(iSchemeEntry, 0);
  Net().SelectOption(kTurnTime, iSchemeEntry == 0 ? 1u : 0u);
  std::vector<uint32_t> counts;
  for (uint32_t uOption = 5; uOption <= 9; ++uOption) counts.push_back(Net().GetOptionCount(uOption));
  Net().SetCurrentOptionList(1);
  UICB_Scene_CreateNetworkGameDialog::ApplyNewLobbyOptions(Net());
  EXPECT_EQ(Net().GetCurrentOptionList(), 0u);
  EXPECT_EQ(Net().GetSelectedOptionIndex(kTurnTime), iSchemeEntry);
  EXPECT_EQ(Net().GetOptionText(3, 0), SchemeMan::CopyScheme(0).GetDisplayName());
  EXPECT_EQ(Net().GetSelectedOptionValue(8), 2u);  // the level option
  EXPECT_EQ(Net().GetSelectedOptionValue(9), 1u);  // the bool option
  // The landscape options keep their entries, as every guest's table has
  // them: a host's options with fewer could not be read there.
  for (uint32_t uOption = 5; uOption <= 9; ++uOption)
    EXPECT_EQ(Net().GetOptionCount(uOption), counts[uOption - 5]) << uOption;
}

class UICBGamerDetailsTest : public uicbtest::SceneTest {};

// The answer is in at once (the lobby service keeps no request pending):
// "ON USER 1" starts on the first update and is not restarted after.
TEST_F(UICBGamerDetailsTest, TheAnswersEventStartsOnce) {
  cVI2_2DP* pMaster = Item("MNU_Master");
  cVI2_2DEvent* pAnswer = Event(pMaster, kEvent_User1);
  ASSERT_EQ(UICBInterface_ALL_SCENE::UICallback_GamerDetails(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_EQ(UICBInterface_ALL_SCENE::UICallback_GamerDetails(Caller(), VI2CB_MSG_UPDATE), 0);
  EXPECT_TRUE(pAnswer->IsActive());
  pAnswer->SetTimes(10.0f, 8.0f);
  UICBInterface_ALL_SCENE::UICallback_GamerDetails(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_EQ(pAnswer->GetTime(), 10.0f);
  // Contexts the screen does not serve, and entries that are not there,
  // ask nothing.
  for (XID context : {XID(), XID(UICB_Scene_GamerDetails::kContext_LeaderboardEntry, 1),
                      XID(UICB_Scene_GamerDetails::kContext_User, 0), XID(13003, 1)})
    EXPECT_FALSE(UICB_Scene_GamerDetails::RequestDetails(context)) << context.ToU32();
}

// Each of the four contexts asks for its own player's details: a
// downloaded board's entry (for that board), a rival of the session by
// either of the two rival contexts, a lobby slot's player; an index past
// the list asks nothing.
class UICBGamerDetailsRequestTest : public uicbtest::LobbyFieldsTest {
 protected:
  void TearDown() override {
    if (NetLeaderboards* pBoards = NetLeaderboards::GetInstance()) pBoards->SetEntries({});
    uicbtest::LobbyFieldsTest::TearDown();
  }
};

TEST_F(UICBGamerDetailsRequestTest, EachContextAsksForItsOwnPlayer) {
  using namespace UICB_Scene_GamerDetails;
  StartOnlineSession();
  const std::vector<QebPlatform::Rival> rivals = Platform::GetConfab().GetRivals();
  ASSERT_GE(rivals.size(), 2u);
  NetLeaderboards::GetInstance()->SetEntries({{1, "Top", 900, 0xB0A7u, 7u}, {2, "Next", 800, 0xC0DEu, 7u}});
  Net().SetSlot(1, 0xF00Du, false);
  struct Row {
    uint16_t uType;
    uint16_t uIndex;
    uint64_t uCode;  // 0: nothing is asked
  };
  const Row kRows[] = {
      {kContext_LeaderboardEntry, 2, 0xC0DEu},
      {kContext_LeaderboardEntry, 3, 0},
      {kContext_User, 1, rivals[0].GetCode()},
      {kContext_User, 2, rivals[1].GetCode()},
      {kContext_User, static_cast<uint16_t>(rivals.size() + 1), 0},
      {kContext_Rival, 2, rivals[1].GetCode()},
      {kContext_GamerId, 2, Net().GetLobbyPlayerCode(1)},
      {kContext_GamerId, 0, 0},
  };
  for (const Row& row : kRows) {
    const uint32_t uBefore = Net().GetGamerDetailsRequestCount();
    EXPECT_EQ(RequestDetails(XID(row.uType, row.uIndex)), row.uCode != 0) << row.uType << " " << row.uIndex;
    EXPECT_EQ(Net().GetGamerDetailsRequestCount(), uBefore + (row.uCode != 0 ? 1u : 0u)) << row.uType;
    if (row.uCode != 0) {
      EXPECT_EQ(Net().GetLastGamerDetailsCode(), row.uCode) << row.uType << " " << row.uIndex;
    }
  }
}

class UICBCreditsTest : public uicbtest::SceneTest {};

TEST_F(UICBCreditsTest, TheRollRunsWithoutADialogAndLeavingFadesTheMenuIn) {
  Item("MNU_Master");
  cVI2_2DEvent* pRoll = Event(Item("MNU_Credits_01"), UICB_Scene_CreditsScreen::kEvent_Create);
  ASSERT_EQ(UICBInterface_ALL_SCENE::UICallback_CreditsScreen(Caller(), VI2CB_MSG_ENTER), 1);
  UICBInterface_ALL_SCENE::UICallback_CreditsScreen(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_TRUE(pRoll->IsActive());
  for (int iVisit = 0; iVisit < 2; ++iVisit) {
    gUICB_bHomeFadeRequested = false;
    UICBInterface_ALL_SCENE::UICallback_CreditsScreen(Caller(), VI2CB_MSG_EXIT);
    EXPECT_TRUE(gUICB_bHomeFadeRequested) << iVisit;
  }
}

// Each visit makes the credits' music anew and plays it once; leaving
// stops that visit's music.
TEST_F(UICBCreditsTest, EachVisitMakesItsOwnMusicAndLeavingStopsIt) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  Item("MNU_Master");
  Item("MNU_Credits_01");
  std::vector<const musictest::InstanceLog*> visits;
  for (int iVisit = 0; iVisit < 2; ++iVisit) {
    UICBInterface_ALL_SCENE::UICallback_CreditsScreen(Caller(), VI2CB_MSG_ENTER);
    const musictest::InstanceLog* pMusic = output.Last(UICB_Scene_CreditsScreen::kMusicEvent);
    ASSERT_NE(pMusic, nullptr) << iVisit;
    EXPECT_EQ(pMusic->m_uPlays, 1u) << iVisit;
    EXPECT_EQ(pMusic->m_uStops, 0u) << iVisit;
    UICBInterface_ALL_SCENE::UICallback_CreditsScreen(Caller(), VI2CB_MSG_EXIT);
    EXPECT_EQ(pMusic->m_uStops, 1u) << iVisit;
    visits.push_back(pMusic);
  }
  EXPECT_NE(visits[0], visits[1]);
}

// Scenes whose data lacks every element: each missing one is reported on
// entry, and the updates go on around them (the start screen's states still
// advance, its prompt and fade are skipped; the main menu's fade out watch
// reports its missing fade; a late press on the network error dialog with
// no OK button only clears the code) without touching a missing item.
class UICBMissingElementsTest : public uicbtest::SceneTest {};

TEST_F(UICBMissingElementsTest, EveryBootSceneGoesOnWithoutItsElements) {
  using namespace UICBInterface_ALL_SCENE;
  {
    // The start screen sets discovery up over the keyboard and the pads.
    InputTestSupport::Registry input;
    const std::vector<QebPtr<InputSource>> pads = InputTestSupport::ConnectTenPads(input);
    UICB_Scene_SplashScreen::Reset();
    UserMan::StopPadDiscovery();
    ASSERT_EQ(UICallback_SplashScreen(Caller(), VI2CB_MSG_ENTER), 1);
    for (const char* pszMissing : {"Missing MNU_Msster from SplashScreen Screen", "Missing Fade_Poly from SplashScreen Screen",
                                   "Missing MOV_Splash from SplashScreen Screen",
                                   "Missing TXT_ButtonPrompt from SplashScreen Screen"})
      EXPECT_TRUE(m_Asserts.HasExpression(pszMissing)) << pszMissing;
    UICallback_SplashScreen(Caller(), VI2CB_MSG_UPDATE);
    EXPECT_EQ(gUICB_SplashScreen_DATA.m_iState, UICB_Scene_SplashScreen::kState_WaitStart);
    gUICB_SplashScreen_DATA.m_iState = UICB_Scene_SplashScreen::kState_SignIn;  // no portal: failed
    UICallback_SplashScreen(Caller(), VI2CB_MSG_UPDATE);
    EXPECT_EQ(gUICB_SplashScreen_DATA.m_iState, UICB_Scene_SplashScreen::kState_SetUpDiscovery);
    gUICB_SplashScreen_DATA.m_iState = UICB_Scene_SplashScreen::kState_WaitLeave;
    UICallback_SplashScreen(Caller(), VI2CB_MSG_UPDATE);
    EXPECT_EQ(gUICB_SplashScreen_DATA.m_iState, UICB_Scene_SplashScreen::kState_Leaving);
    UICallback_SplashScreen(Caller(), VI2CB_MSG_EXIT);
    UserMan::StopPadDiscovery();
  }

  UICB_Scene_Home::SetCurrentOverride(1);
  ASSERT_EQ(UICallback_Home(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_TRUE(m_Asserts.HasExpression("Missing LT_ControlMapping from Home screen!"));
  gUICB_bOpenCustomisation = g_bRefreshControlsList = g_bFocusControlsMenu = gUICB_bHomeFadeRequested = true;
  gUICB_bNetOperationSucceeded = gUICB_Home_bResumePending = true;
  UICallback_Home(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_TRUE(m_Asserts.HasExpression("pFadePoly != NULL"));
  EXPECT_FALSE(gUICB_bOpenCustomisation);
  EXPECT_FALSE(gUICB_Home_bResumePending);
  GameOptions::SetBool("NUI_CameFromGame", true);
  UICallback_Home(Caller(), VI2CB_MSG_RENDER);
  UICallback_Home(Caller(), VI2CB_MSG_EXIT);
  UICB_Scene_Home::SetCurrentOverride(-1);

  cVI2_2DSystem::GetInstance()->GetClock().Start();
  ASSERT_EQ(UICallback_NetworkError(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_TRUE(m_Asserts.HasExpression("Missing BTN_OK from NetworkErrorDialog Screen"));
  cVI2_2DSystem::GetInstance()->GetClock().Advance(3.0);
  gRFlowSystem.m_bReturnToMainMenuRequested = false;
  UICB_SceneSupport::SetLastInputCode(11);
  UICallback_NetworkError(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  EXPECT_FALSE(gRFlowSystem.m_bReturnToMainMenuRequested);
  UICallback_NetworkError(Caller(), VI2CB_MSG_EXIT);

  ASSERT_EQ(UICallback_CreditsScreen(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_TRUE(m_Asserts.HasExpression("Missing MNU_Credits_01 from Credits Screen"));
  UICallback_CreditsScreen(Caller(), VI2CB_MSG_UPDATE);
  gUICB_bHomeFadeRequested = false;
  UICallback_CreditsScreen(Caller(), VI2CB_MSG_EXIT);
  EXPECT_TRUE(gUICB_bHomeFadeRequested);

  gRFlowSystem.Reset();
  ASSERT_EQ(UICallback_AutoSaveWarningScreen(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_TRUE(m_Asserts.HasExpression("Missing Fade_Poly from Auto Save Warning Screen"));
  for (int i = 0; i < 500 && !gRFlowSystem.IsPreloadComplete(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  UICallback_AutoSaveWarningScreen(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_TRUE(gUICB_AutoSaveWarning_DATA.m_bFadeStarted);
  gRFlowSystem.Reset();

  ASSERT_EQ(UICallback_GamerDetails(Caller(), VI2CB_MSG_ENTER), 1);
  UICallback_GamerDetails(Caller(), VI2CB_MSG_UPDATE);
  ASSERT_EQ(UICallback_CreateNetworkGameDialog(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_TRUE(m_Asserts.HasExpression("Missing BTN_Cancel from CreateNetworkGameDialog Screen"));
  UICallback_CreateNetworkGameDialog(Caller(), VI2CB_MSG_EXIT);
  ASSERT_EQ(UICallback_FrontendScreen(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_TRUE(m_Asserts.HasExpression("Missing Fade_Poly from frontend Screen"));
  UICallback_FrontendScreen(Caller(), VI2CB_MSG_EXIT);
}

// Under an exception dialog of the flow: the credits' roll stands still
// where it stood and goes on from there once the dialog has closed; the
// start screen's exit fade waits for the dialog.
class UICBUnderADialogTest : public vi2test::FlowSceneTest {
 protected:
  cVI2_2DP* Named(uint16_t uIndex, const char* pszName) {
    cVI2_2DP* pItem = Make(uIndex, 0.0f, 0.0f);
    pItem->SetName(pszName);
    return pItem;
  }
  static XID ShowDialog() {
    cVI2_RFlowDialogRequest request;
    request.pszTitle = "Title";
    request.pszBody = "Body";
    request.pszButton1 = "OK";
    const XID dialog = gRFlowSystem.RequestDialog(request);
    EXPECT_TRUE(gRFlowSystem.IsExceptionDialogShown());
    return dialog;
  }
  cVI2_2DP* Caller() const { return m_pScene->GetRoot(); }
};

TEST_F(UICBUnderADialogTest, TheCreditsRollStandsStillUnderADialog) {
  using UICBInterface_ALL_SCENE::UICallback_CreditsScreen;
  Named(10, "MNU_Master");
  cVI2_2DEvent* pRoll =
      Named(11, "MNU_Credits_01")->GetOrCreateEventSystem()->GetOrCreateEvent(UICB_Scene_CreditsScreen::kEvent_Create);
  UICallback_CreditsScreen(Caller(), VI2CB_MSG_ENTER);
  UICallback_CreditsScreen(Caller(), VI2CB_MSG_UPDATE);
  ASSERT_TRUE(pRoll->IsActive());
  pRoll->SetTimes(12.0f, 10.0f);
  const XID dialog = ShowDialog();
  for (int i = 0; i < 3; ++i) UICallback_CreditsScreen(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_FALSE(pRoll->IsActive());
  EXPECT_EQ(pRoll->GetTime(), 12.0f);
  ASSERT_TRUE(gRFlowSystem.CloseDialog(dialog));
  UICallback_CreditsScreen(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_TRUE(pRoll->IsActive());
  EXPECT_EQ(pRoll->GetTime(), 12.0f);
  UICallback_CreditsScreen(Caller(), VI2CB_MSG_EXIT);
}

TEST_F(UICBUnderADialogTest, TheStartScreensExitFadeWaitsForTheDialog) {
  using UICBInterface_ALL_SCENE::UICallback_SplashScreen;
  namespace splash = UICB_Scene_SplashScreen;
  splash::Reset();
  cVI2_2DEvent* pFadeOut =
      Named(12, splash::kFadePoly)->GetOrCreateEventSystem()->GetOrCreateEvent(UICB_SceneSupport::kEvent_User2);
  UICallback_SplashScreen(Caller(), VI2CB_MSG_ENTER);
  const XID dialog = ShowDialog();
  gUICB_SplashScreen_DATA.m_iState = splash::kState_WaitLeave;
  gRFlowSystem.m_bInterruptible = true;
  for (int i = 0; i < 3; ++i) UICallback_SplashScreen(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_EQ(gUICB_SplashScreen_DATA.m_iState, splash::kState_WaitLeave);
  EXPECT_TRUE(gRFlowSystem.m_bInterruptible);
  EXPECT_FALSE(pFadeOut->IsActive());
  ASSERT_TRUE(gRFlowSystem.CloseDialog(dialog));
  UICallback_SplashScreen(Caller(), VI2CB_MSG_UPDATE);
  EXPECT_EQ(gUICB_SplashScreen_DATA.m_iState, splash::kState_Leaving);
  EXPECT_FALSE(gRFlowSystem.m_bInterruptible);
  EXPECT_TRUE(pFadeOut->IsActive());
  UICallback_SplashScreen(Caller(), VI2CB_MSG_EXIT);
}

}  // namespace

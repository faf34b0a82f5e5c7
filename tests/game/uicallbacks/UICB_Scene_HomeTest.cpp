// The main menu on a standalone scene: the dispatcher's one fade in a
// visit, the update's fixed order with every request raised at once, the
// return from a match and the leaving.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "LobbyFieldsTestSupport.h"
#include "UICBSceneTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/FrontEndInputHooks.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/FeBackground.h"
#include "game/input/Sibling.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/PresenceHelper.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/UICB_Scene_Home.h"
#include "game/uicallbacks/nds_turn_logic.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformDataDictImpl.h"
#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"
#include "qeb/qebplatform/QebPlatformResult.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xwad/XWadSystem.h"
#include "tests/game/audio/MusicOutputStub.h"

namespace {

using UICBInterface_ALL_SCENE::UICallback_Home;
namespace home = UICB_Scene_Home;
using UICB_SceneSupport::kEvent_User1;
using UICB_SceneSupport::kEvent_User2;
using UICB_SceneSupport::kEvent_User3;

class UICBHomeTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    home::ResetData();
    FrontEndInputHooks::Reset();
    home::SetCurrentOverride(1);
    for (const char* pszName :
         {home::kMaster, home::kDirtyActionGroup5, home::kBackground, home::kCustomisationTab,
          home::kCoverBlack, home::kKickedDialog, home::kControllerRemapMenu})
      Item(pszName);
    m_pRemapList = static_cast<cVI2_2DList*>(Item(home::kControllerRemapList, nullptr, VI2UI_TYPE_LIST));
    m_pFade = Item(home::kFadePoly);
    Event(m_pFade, kEvent_User1);
    Event(m_pFade, kEvent_User2);
    m_pLobby = Item(home::kOpenOnlineLobby);
    for (int32_t iType : {kEvent_User1, kEvent_User2, kEvent_User3}) Event(m_pLobby, iType);
    ASSERT_EQ(UICallback_Home(Caller(), VI2CB_MSG_ENTER), 1);
  }
  void TearDown() override {
    SaveGameMan::GetInstance()->Clear();
    home::SetCurrentOverride(-1);
    UICallback_Home(Caller(), VI2CB_MSG_EXIT);
    NetLeaderboards::GetInstance()->Reset();
    FrontEndInputHooks::Reset();
    uicbtest::SceneTest::TearDown();
  }
  void Update() { UICallback_Home(Caller(), VI2CB_MSG_UPDATE); }
  // The save manager in the middle of a save (a gamer's save started and
  // never stepped), or idle again with no gamer; answers the save count
  // that the scene's own save adds to.
  static uint32_t SetSavesBusy(bool bBusy) {
    SaveGameMan* pSaves = SaveGameMan::GetInstance();
    if (bBusy) {
      pSaves->SetUpGamer(QebPlatform::Gamer::CreateLocal(4801));
      pSaves->SaveAll();
      EXPECT_FALSE(pSaves->IsIdle());
    } else {
      pSaves->Clear();
      EXPECT_TRUE(pSaves->IsIdle());
    }
    return pSaves->GetSaveCount();
  }
  static bool Running(cVI2_2DP* pItem, int32_t iType) { return UICB_SceneSupport::GetEvent(pItem, iType)->IsActive(); }
  static void StopAll(cVI2_2DP* pItem) {
    for (int32_t iType : {kEvent_User1, kEvent_User2, kEvent_User3})
      if (cVI2_2DEvent* p = UICB_SceneSupport::GetEvent(pItem, iType)) p->StopAndRewind();
  }
  static void RaiseEveryFlag() {
    gUICB_bHomeResume = g_bRefreshControlsList = g_bFocusControlsMenu = true;
    gUICB_bResetRandomGenerator = gUICB_bHomeFadeRequested = gUICB_bNetOperationSucceeded = true;
    gUICB_bUserSelectorRequested = gUICB_bSaveRequested = gUICB_bOpenCustomisation = true;
    gUICB_bResultsFlag = false;
  }

  cVI2_2DP* m_pFade = nullptr;
  cVI2_2DP* m_pLobby = nullptr;
  cVI2_2DList* m_pRemapList = nullptr;
};

TEST_F(UICBHomeTest, EnteringInstallsTheInputHooksAndFindsItsElements) {
  EXPECT_TRUE(FrontEndInputHooks::IsEnabled());
  EXPECT_EQ(gUICB_Home_DATA.m_pFadePoly, m_pFade);
  EXPECT_EQ(gUICB_Home_DATA.m_pOpenOnlineLobby, m_pLobby);
  EXPECT_NE(gUICB_Home_DATA.m_pControllerRemapList, nullptr);
  EXPECT_FALSE(gUICB_Home_DATA.m_pCoverBlack->GetFlags() & cVI2_2DP::kFlagActive);
  EXPECT_TRUE(gRFlowSystem.m_bInterruptible);
}

// A binding changed by the remap screen: the controls list begins its
// scroll state again where it stands (its rows read again at the next
// refresh; where the cursor goes is the list's own test), once; the window
// is not sent back to the top.
TEST_F(UICBHomeTest, TheRemapScreensRefreshResetsTheControlsListsScrollStateWhereItStands) {
  ASSERT_EQ(gUICB_Home_DATA.m_pControllerRemapList, m_pRemapList);
  Update();
  m_pRemapList->SetNDSDataIndex(3);
  m_pRemapList->ClearDirty(cVI2_2DP::kDirtyData);
  Update();
  EXPECT_EQ(m_pRemapList->GetDirtyFlags() & cVI2_2DP::kDirtyData, 0u);
  g_bRefreshControlsList = true;
  Update();
  EXPECT_FALSE(g_bRefreshControlsList);
  EXPECT_EQ(m_pRemapList->GetNDSDataIndex(), 3);
  EXPECT_NE(m_pRemapList->GetDirtyFlags() & cVI2_2DP::kDirtyData, 0u);
  m_pRemapList->ClearDirty(cVI2_2DP::kDirtyData);
  Update();
  EXPECT_EQ(m_pRemapList->GetDirtyFlags() & cVI2_2DP::kDirtyData, 0u);
}

// Each visit asks the leaderboard service for its list of boards, unless a
// request of the service is under way (which the list's would replace).
TEST_F(UICBHomeTest, EnteringAsksForTheListOfBoardsUnlessARequestIsUnderWay) {
  NetLeaderboards& boards = *NetLeaderboards::GetInstance();
  const auto visit = [&]() {
    UICallback_Home(Caller(), VI2CB_MSG_EXIT);
    ASSERT_EQ(UICallback_Home(Caller(), VI2CB_MSG_ENTER), 1);
  };
  boards.Reset();
  visit();
  EXPECT_EQ(boards.GetState(), NetLeaderboards::kState_Enumerating);
  // A read that waits for access to the boards is left alone.
  boards.Reset();
  bool bWaiting = false;
  boards.ReadLeaderboard("Ranked", "All", 1, false, bWaiting);
  ASSERT_EQ(boards.GetState(), NetLeaderboards::kState_Access);
  visit();
  EXPECT_EQ(boards.GetState(), NetLeaderboards::kState_Access);
  EXPECT_EQ(boards.GetRequestedBoard(), "Ranked");
}

// The first message after entry fades the menu in; the next ones do not
// restart it, and the leave message re-arms it.
TEST_F(UICBHomeTest, TheFadeInRunsOncePerVisitAndTheLeaveMessageRearmsIt) {
  Update();
  EXPECT_TRUE(gUICB_Home_bFadeArmed);
  EXPECT_TRUE(Running(m_pFade, kEvent_User1));
  UICB_SceneSupport::GetEvent(m_pFade, kEvent_User1)->SetTimes(30.0f, 28.0f);
  Update();
  EXPECT_EQ(UICB_SceneSupport::GetEvent(m_pFade, kEvent_User1)->GetTime(), 30.0f);
  UICallback_Home(Caller(), VI2CB_MSG_LEAVE);
  EXPECT_FALSE(gUICB_Home_bFadeArmed);
  EXPECT_EQ(UICB_SceneSupport::GetEvent(m_pFade, kEvent_User1)->GetTime(), 30.0f);
  Update();
  EXPECT_EQ(UICB_SceneSupport::GetEvent(m_pFade, kEvent_User1)->GetTime(), 0.0f);
}

// Every request at once: while the match is being left only the first
// three are served; then each in its turn, the save held back by the
// customisation request that the same update serves after it.
TEST_F(UICBHomeTest, EveryRequestAtOnceIsServedInItsOrder) {
  Update();  // the fade in of the visit
  StopAll(m_pFade);
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  ASSERT_NE(pSaves, nullptr);
  const uint32_t uSaves = SetSavesBusy(false);

  RaiseEveryFlag();
  gUICB_bWaitingForGameToQuit = true;
  gRFlowSystem.m_bInterruptible = false;
  Update();
  EXPECT_FALSE(gUICB_bHomeResume);
  EXPECT_TRUE(gRFlowSystem.m_bInterruptible);
  EXPECT_FALSE(g_bRefreshControlsList);
  EXPECT_FALSE(g_bFocusControlsMenu);
  // Nothing after the wait.
  EXPECT_TRUE(gUICB_bResetRandomGenerator);
  EXPECT_TRUE(gUICB_bHomeFadeRequested);
  EXPECT_TRUE(gUICB_bNetOperationSucceeded);
  EXPECT_TRUE(gUICB_bUserSelectorRequested);
  EXPECT_TRUE(gUICB_bSaveRequested);
  EXPECT_TRUE(gUICB_bOpenCustomisation);
  EXPECT_FALSE(gUICB_bResultsFlag);
  EXPECT_FALSE(Running(m_pFade, kEvent_User1));
  EXPECT_FALSE(Running(m_pLobby, kEvent_User1));
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves);

  gUICB_bWaitingForGameToQuit = false;
  UICB_SceneSupport::SetLastInputCode(11);
  WS_RandomGenerator::GetInstance()->SetRegenerateRequested(false);
  Update();
  EXPECT_FALSE(gUICB_bResetRandomGenerator);
  EXPECT_TRUE(WS_RandomGenerator::GetInstance()->IsRegenerateRequested());
  EXPECT_FALSE(gUICB_bHomeFadeRequested);
  EXPECT_TRUE(Running(m_pFade, kEvent_User1));
  EXPECT_FALSE(gUICB_bNetOperationSucceeded);
  EXPECT_TRUE(Running(m_pLobby, kEvent_User1));
  EXPECT_TRUE(gUICB_bResultsFlag);
  EXPECT_FALSE(gUICB_bUserSelectorRequested);
  EXPECT_FALSE(gUICB_bOpenCustomisation);
  EXPECT_TRUE(gUICB_bSaveRequested);  // the customisation request came first
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);

  Update();
  EXPECT_FALSE(gUICB_bSaveRequested);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 1);
}

// The platform's pending request (an invitation) is shown by the lobby
// menu's event 11 from its play position 2.0 once the menu's fade in is
// over; the fade out of the menu ends the flow's interruptible time.
TEST_F(UICBHomeTest, APendingPlatformRequestWaitsForTheFadeInAndTheFadeOutEndsTheInterruptibleTime) {
  Update();  // the fade in of the visit
  cVI2_2DEvent* pRequest = UICB_SceneSupport::GetEvent(m_pLobby, kEvent_User3);
  Platform::SetPendingRequest(true);
  Update();
  EXPECT_FALSE(pRequest->IsActive());
  EXPECT_TRUE(Platform::HasPendingRequest());
  StopAll(m_pFade);
  Update();
  EXPECT_TRUE(pRequest->IsActive());
  EXPECT_FALSE(Platform::HasPendingRequest());

  gRFlowSystem.m_bInterruptible = true;
  Update();
  EXPECT_TRUE(gRFlowSystem.m_bInterruptible);
  UICB_SceneSupport::StartEvent(m_pFade, kEvent_User2);
  Update();
  EXPECT_FALSE(gRFlowSystem.m_bInterruptible);
}

// A kick out of an online lobby is told by the master menu's event once the
// menu is on top (even while a match is being left), and only once.
TEST_F(UICBHomeTest, AKickIsToldOnceTheMenuIsOnTop) {
  cVI2_2DP* pMaster = gUICB_Home_DATA.m_pMaster;
  ASSERT_NE(pMaster, nullptr);
  cVI2_2DEvent* pKicked = Event(pMaster, home::kKickedEvent);
  NetSetup::Destroy();
  ASSERT_NE(NetSetup::Create(), nullptr);
  NetSetup::GetInstance()->NoteKicked();
  home::SetCurrentOverride(0);
  Update();
  EXPECT_FALSE(pKicked->IsActive());
  home::SetCurrentOverride(1);
  gUICB_bWaitingForGameToQuit = true;
  Update();
  EXPECT_TRUE(pKicked->IsActive());
  gUICB_bWaitingForGameToQuit = false;
  pKicked->StopAndRewind();
  Update();
  EXPECT_FALSE(pKicked->IsActive());
  EXPECT_FALSE(NetSetup::GetInstance()->TakeKickedNotice());
  NetSetup::Destroy();
}

// A request for the user selector while another one is unanswered waits
// for its answer; then the request is taken.
TEST_F(UICBHomeTest, ASelectorRequestWaitsForTheUnansweredOne) {
  QebPlatform::ImplPtr<QebPlatform::GopherImpl> pending = new QebPlatform::GopherImpl(41);
  home::SetUserSelectorRequest(QebPlatform::Gopher(pending.Get()));
  gUICB_bUserSelectorRequested = true;
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_TRUE(gUICB_bUserSelectorRequested);
  EXPECT_EQ(home::GetUserSelectorRequest().GetImpl(), pending.Get());
  pending->Answer(QebPlatform::kResult_Success, QebPlatform::DataVector());
  Update();
  EXPECT_FALSE(gUICB_bUserSelectorRequested);
  EXPECT_NE(home::GetUserSelectorRequest().GetImpl(), pending.Get());
  home::SetUserSelectorRequest(QebPlatform::Gopher());
}

// Saves and the customisation tab wait while the menu is not on top, and a
// save waits for the save manager.
TEST_F(UICBHomeTest, SavesAndTheTabWaitForTheMenuOnTopAndAnIdleSaveManager) {
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  gUICB_bSaveRequested = gUICB_bOpenCustomisation = gUICB_bHomeFadeRequested = true;
  home::SetCurrentOverride(0);
  UICB_SceneSupport::SetLastInputCode(11);
  Update();
  EXPECT_TRUE(gUICB_bSaveRequested);
  EXPECT_TRUE(gUICB_bOpenCustomisation);
  EXPECT_TRUE(gUICB_bHomeFadeRequested);
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 11);
  home::SetCurrentOverride(1);
  gUICB_bOpenCustomisation = false;
  SetSavesBusy(true);
  Update();
  EXPECT_TRUE(gUICB_bSaveRequested);
  const uint32_t uSaves = SetSavesBusy(false);
  Update();
  EXPECT_FALSE(gUICB_bSaveRequested);
  EXPECT_EQ(pSaves->GetSaveCount(), uSaves + 1);
}

// Back from a match the highlight of the leave state shows once the fades
// have ended, and the option is cleared.
TEST_F(UICBHomeTest, BackFromAMatchTheLeaveStatesHighlightFollowsTheFades) {
  const struct {
    int32_t iLeaveState;
    int32_t iHighlight;  // 0: none
  } kRows[] = {{1, kEvent_User1}, {2, kEvent_User2}, {0, 0}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.iLeaveState);
    StopAll(m_pFade);
    StopAll(m_pLobby);
    gUICB_LeaveMatchState = row.iLeaveState;
    GameOptions::SetBool("NUI_CameFromGame", true);
    UICallback_Home(Caller(), VI2CB_MSG_RENDER);
    EXPECT_TRUE(gUICB_Home_bResumePending);
    bool bCame = true;
    GameOptions::GetBool("?NUI_CameFromGame", bCame);
    EXPECT_FALSE(bCame);
    EXPECT_TRUE(Running(m_pFade, kEvent_User1));
    Update();  // still fading: the highlight waits
    EXPECT_TRUE(gUICB_Home_bResumePending);
    StopAll(m_pFade);
    Update();
    EXPECT_FALSE(gUICB_Home_bResumePending);
    EXPECT_EQ(gUICB_LeaveMatchState, 0);
    EXPECT_EQ(Running(m_pLobby, kEvent_User1), row.iHighlight == kEvent_User1);
    EXPECT_EQ(Running(m_pLobby, kEvent_User2), row.iHighlight == kEvent_User2);
  }
}

// The menu's backdrop is an engine object: the world's theme's
// "FrontendResource" (each shipped theme names its own) given to
// QEB_Background_01, which plays "Go" round and round from its start, on
// entering and again on the way back from a match, in the theme current
// then. A theme whose resource the UI lacks, or no theme at all, leaves the
// item as it was.
TEST_F(UICBHomeTest, TheBackdropPlaysTheThemesFrontEndResourceOnEnteringAndBackFromAMatch) {
  QebPtr<ResourceGroupMan> pGroups;
  // The beach's backdrop is left out of the UI's resources.
  std::map<std::string, uint32_t> ids =
      uicbtest::ShippedThemesAndSceneResources(pGroups, {"FE_HomeFarm_01.xDesc", "FE_HomeChina_01.xDesc"});
  ASSERT_EQ(ids.size(), 2u);
  cRM_System* pResources = cRM_System::GetInstance();
  UICallback_Home(Caller(), VI2CB_MSG_EXIT);
  ASSERT_TRUE(m_pScene->RemoveItemAnywhere(m_pScene->FindItemByName(home::kBackground)));
  auto* pBackdrop = static_cast<cVI2_2DQeb*>(Item(home::kBackground, nullptr, VI2UI_TYPE_QEB));
  ASSERT_NE(pBackdrop, nullptr);
  XString& rTheme = WS_System::GetInstance()->GetWorldInfo().m_ThemeName;
  const XString strWasTheme = rTheme;
  const auto Rest = [&]() {
    pBackdrop->ClearAnimationQueue();
    pBackdrop->SetDataPending(false);
    pBackdrop->SetDataLooping(false);
    pBackdrop->SetDataResourceID(0);
  };
  const auto Plays = [&](const char* pszResource) {
    SCOPED_TRACE(pszResource);
    EXPECT_EQ(pBackdrop->GetDataResourceID(), ids[pszResource]);
    EXPECT_EQ(pBackdrop->GetAnimationQueue(), (std::vector<std::string>{"Go"}));
    EXPECT_TRUE(pBackdrop->IsDataLooping());
    EXPECT_TRUE(pBackdrop->IsDataPending());
  };
  const auto BackFromAMatchIn = [&](const char* pszTheme) {
    Rest();
    rTheme = pszTheme;
    GameOptions::SetBool("NUI_CameFromGame", true);
    UICallback_Home(Caller(), VI2CB_MSG_RENDER);
  };
  rTheme = "China";
  ASSERT_EQ(UICallback_Home(Caller(), VI2CB_MSG_ENTER), 1);
  Plays("FE_HomeChina_01.xDesc");
  BackFromAMatchIn("Farm");
  Plays("FE_HomeFarm_01.xDesc");
  for (const char* pszTheme : {"Beach", "NoSuchTheme"}) {
    SCOPED_TRACE(pszTheme);
    BackFromAMatchIn(pszTheme);
    EXPECT_EQ(pBackdrop->GetDataResourceID(), 0u);
    EXPECT_TRUE(pBackdrop->GetAnimationQueue().empty());
    EXPECT_FALSE(pBackdrop->IsDataPending());
  }
  rTheme = strWasTheme;
  pResources->DestroyAllResources();
  pResources->Reset();
  ResourceGroupMan::GetInstance()->ClearResourceGroups(kResourceType_Theme);
  FeBackground::SetMeshes("", "");
  FeBackground::Update();
}

// Leaving stops the music of track 0 in every slot; another track plays on.
// The generated landscape reaches the match through the menu's drawn
// frames: the first hands the random generator's pending world to its
// resource manager and raises the WAD system's world flag, later frames
// leave a newly asked-for world waiting, and a world load hands it over,
// lowers the flag and so lets the next drawn frame hand over again.
TEST_F(UICBHomeTest, ADrawnFrameHandsThePendingWorldOverOnceUntilAWorldLoad) {
  WS_System* pWorld = WS_System::GetInstance();
  WS_RandomGenerator& g = pWorld->GetRandomGenerator();
  const auto settle = [&g] {
    for (int i = 0; i < 50 && !(g.GetState() == WS_RandomGenerator::WS_RG_IDLE); ++i) {
      g.WaitForRun();
      g.Update();
    }
    g.WaitForRun();
    ASSERT_EQ(g.GetState(), WS_RandomGenerator::WS_RG_IDLE);
  };
  g.Reset();
  g.SetTheme("china");  // the first theme starts the preload; the theme follows
  settle();
  g.Update();
  settle();
  ASSERT_STREQ(g.GetCurrentTheme().c_str(), "china");
  const WS_RandomResourceManager& resources = g.GetResourceManager();
  const uint32_t uBefore = resources.GetHandOverCount();
  const auto askForAWorld = [&] {
    g.RequestGeneration(&pWorld->GetLevelSceneGraph(), WS_RandomGenSettings{}, false);
    ASSERT_TRUE(g.HasPendingWorld());
    settle();
  };
  askForAWorld();

  // Without the WAD system nothing is handed over, and that is reported.
  if (WSRM_System::FindArchiveSystem() == nullptr) {
    QebAssertCapture asserts;
    UICallback_Home(Caller(), VI2CB_MSG_RENDER);
    EXPECT_TRUE(asserts.HasExpression("pWadSystem != NULL"));
    EXPECT_TRUE(g.HasPendingWorld());
    EXPECT_FALSE(UICB_SceneSupport::ClearPendingWorldForLoad());
    EXPECT_FALSE(g.HasPendingWorld());  // a load takes the world all the same
    EXPECT_EQ(resources.GetHandOverCount(), uBefore + 1);
    askForAWorld();
  }
  QebPtr<XWadSystem> pOwnWad;
  XWadSystem* pWad = WSRM_System::FindArchiveSystem();
  if (pWad == nullptr) {
    pOwnWad = new XWadSystem;
    ASSERT_EQ(Qebmo::GetInstance()->RegisterObject(CLSID_XWadSystem, static_cast<IXWadSystem*>(pOwnWad.Get())), S_OK);
    pWad = pOwnWad.Get();
  }
  ASSERT_EQ(WSRM_System::FindArchiveSystem(), pWad);
  pWad->SetWorldFlag(0);
  const uint32_t uFirst = resources.GetHandOverCount();

  UICallback_Home(Caller(), VI2CB_MSG_RENDER);
  EXPECT_FALSE(g.HasPendingWorld());
  EXPECT_EQ(resources.GetHandedOverWorld(), "china");
  EXPECT_EQ(resources.GetHandOverCount(), uFirst + 1);
  EXPECT_EQ(pWad->GetWorldFlag(), 1);

  askForAWorld();
  UICallback_Home(Caller(), VI2CB_MSG_RENDER);
  EXPECT_TRUE(g.HasPendingWorld());  // handed over already since the last load
  EXPECT_EQ(resources.GetHandOverCount(), uFirst + 1);

  EXPECT_TRUE(UICB_SceneSupport::ClearPendingWorldForLoad());
  EXPECT_FALSE(g.HasPendingWorld());
  EXPECT_EQ(resources.GetHandOverCount(), uFirst + 2);
  EXPECT_EQ(pWad->GetWorldFlag(), 0);
  UICallback_Home(Caller(), VI2CB_MSG_RENDER);
  EXPECT_EQ(pWad->GetWorldFlag(), 1);
  EXPECT_EQ(resources.GetHandOverCount(), uFirst + 2);  // nothing waited

  g.Reset();
  pWad->SetWorldFlag(0);
  if (pOwnWad) Qebmo::GetInstance()->UnregisterObject(CLSID_XWadSystem, static_cast<IXWadSystem*>(pOwnWad.Get()));
}

// The in-match field of the loaded world's theme's front-end model (the
// model the menu's backdrop plays), playing "Go" round and round;
// a theme whose model the UI lacks, an unknown theme and no theme leave the
// query as it was, and the context is never copied.
TEST_F(UICBHomeTest, TheThemeStartObjectIsTheWorldsThemesFrontEndModelPlayingGo) {
  QebPtr<ResourceGroupMan> pGroups;
  std::map<std::string, uint32_t> ids = uicbtest::ShippedThemesAndSceneResources(pGroups, {"FE_HomeFarm_01.xDesc"});
  ASSERT_EQ(ids.size(), 1u);
  ASSERT_NE(ThemeMan::GetTheme("Farm"), nullptr);
  ASSERT_EQ(UICB_SceneSupport::FindFrontEndResource("FE_HomeFarm_01.xDesc"), ids["FE_HomeFarm_01.xDesc"]);
  XString& rTheme = WS_System::GetInstance()->GetWorldInfo().m_ThemeName;
  const XString strWasTheme = rTheme;
  const struct {
    const char* pszTheme;
    uint32_t uObject;  // 0: the query left alone
  } kCases[] = {{"Farm", ids["FE_HomeFarm_01.xDesc"]}, {"Beach", 0}, {"NoSuchTheme", 0}, {"", 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszTheme);
    rTheme = c.pszTheme;
    cNDS_Query query;
    query.m_ContextID = XID(13007, 1);
    EXPECT_EQ(NDSInterface_turn_logic::NDSPRIMER_ThemeStartObject(&query), 1);
    EXPECT_EQ(static_cast<uint32_t>(query.m_TextureParam), c.uObject);
    EXPECT_STREQ(query.m_TextureName.c_str(), c.uObject != 0 ? "Go" : "");
    EXPECT_EQ(query.m_bTextureFlag, c.uObject != 0);
    EXPECT_FALSE(query.m_ResultID.IsValid());
  }
  rTheme = strWasTheme;
  cRM_System::GetInstance()->DestroyAllResources();
  cRM_System::GetInstance()->Reset();
  ResourceGroupMan::GetInstance()->ClearResourceGroups(kResourceType_Theme);
}

TEST_F(UICBHomeTest, LeavingStopsTrackZeroInEverySlot) {
  musictest::MusicOutput output;
  QebPtr<SoundResourceMan> pSound(new SoundResourceMan);
  const struct {
    uint32_t uSlot, uTrack;
    const char* pszEvent;
  } kTracks[] = {{0, 0, "Zarns/Test/Menu"}, {1, 0, "Zarns/Test/MenuAmbient"}, {1, 1, "Zarns/Test/Other"}};
  for (const auto& t : kTracks) {
    ASSERT_TRUE(pSound->CreateMusicTrack(t.uSlot, "Test", t.pszEvent, t.uTrack)) << t.pszEvent;
    pSound->PlayMusicTrack(t.uSlot, t.uTrack);
  }
  {
    GameApp app;  // the music is stopped only in a running game
    UICallback_Home(Caller(), VI2CB_MSG_EXIT);
  }
  for (const auto& t : kTracks) {
    const musictest::InstanceLog* pLog = output.Last(t.pszEvent);
    ASSERT_NE(pLog, nullptr) << t.pszEvent;
    EXPECT_EQ(pLog->m_uPlays, 1u) << t.pszEvent;
    EXPECT_EQ(pLog->m_uStops, t.uTrack == 0 ? 1u : 0u) << t.pszEvent;
  }
}

TEST_F(UICBHomeTest, LeavingClearsTheCacheAndTheVisitsState) {
  Update();
  gUICB_bNetOperationSucceeded = true;
  gUICB_Home_bResumePending = true;
  gUICB_LeaveMatchState = 2;
  gUICB_bResultsFlag = false;
  UICallback_Home(Caller(), VI2CB_MSG_EXIT);
  EXPECT_EQ(gUICB_Home_DATA.m_pScene, nullptr);
  EXPECT_EQ(gUICB_Home_DATA.m_pFadePoly, nullptr);
  EXPECT_FALSE(gUICB_bNetOperationSucceeded);
  EXPECT_FALSE(gUICB_Home_bResumePending);
  EXPECT_FALSE(gUICB_Home_bFadeArmed);
  EXPECT_EQ(gUICB_LeaveMatchState, 0);
  EXPECT_TRUE(gUICB_bResultsFlag);
}

TEST_F(UICBHomeTest, TheDemoModeTakesTheEnglandTheme) {
  GameOptions::SetBool("DemoMode", true);
  EXPECT_STREQ(home::GetMenuThemeName().c_str(), "england");
  GameOptions::SetBool("DemoMode", false);
  EXPECT_STRNE(home::GetMenuThemeName().c_str(), "england");
}

// The front end's 3-D background follows the theme: its scene by the
// theme's "FrontendTheme" (another number than 0 to 3 shows 0, as does a
// theme without one) on its "FrontendStage"; the same scene and stage again
// leave the loaded meshes alone, and no theme changes nothing.
QebPtr<QebScript::Datum> ThemeDatum(const std::string& strBody) {
  const std::string strText = "Theme =\n{\n" + strBody + "}\n";
  XLocalMemoryStream stream;
  stream.Write(strText.data(), static_cast<uint32_t>(strText.size()), nullptr);
  stream.Seek(0, XSTREAM_SEEK_SET, nullptr);
  return QebScript::Datum::Load("Theme.txt", &stream);
}

TEST(UICBHomeBackgroundTest, TheBackgroundShowsTheThemesSceneOnItsStage) {
  struct Case {
    const char* pszBody;
    const char* pszScene;
    const char* pszStage;
  };
  // Each case differs from the one before in its scene or its stage.
  const Case kCases[] = {
      {"FrontendTheme = 3; FrontendStage = \"FE_Background_01\";", "GreenPastures_unknown", "FE_Background_01"},
      {"FrontendTheme = 1; FrontendStage = \"FE_Background_01\";", "BG_FactoryExteriorTheme_02", "FE_Background_01"},
      {"FrontendTheme = 2;", "BG_WeaponsTestSiteTheme_03", ""},
      {"FrontendTheme = 4; FrontendStage = \"FE_Background_01\";", "BG_FactoryTheme_01", "FE_Background_01"},
      {"FrontendTheme = -1; FrontendStage = \"Stage\";", "BG_FactoryTheme_01", "Stage"},
      {"FrontendStage = \"FE_Background_01\";", "BG_FactoryTheme_01", "FE_Background_01"},
  };
  FeBackground::SetMeshes("", "");
  FeBackground::Update();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszBody);
    QebPtr<QebScript::Datum> pTheme = ThemeDatum(c.pszBody);
    ASSERT_TRUE(pTheme);
    EXPECT_TRUE(home::FollowThemeInBackground(pTheme.Get()));
    EXPECT_STREQ(FeBackground::GetThemeMesh(), c.pszScene);
    EXPECT_STREQ(FeBackground::GetBackgroundMesh(), c.pszStage);
    EXPECT_EQ(FeBackground::GetRequest(), FeBackground::kRequest_Release | FeBackground::kRequest_Load);
    FeBackground::Update();
    // Asked again with the same theme: nothing is made again.
    EXPECT_FALSE(home::FollowThemeInBackground(pTheme.Get()));
    EXPECT_EQ(FeBackground::GetRequest(), 0u);
  }
  EXPECT_FALSE(home::FollowThemeInBackground(nullptr));
  EXPECT_EQ(FeBackground::GetRequest(), 0u);
  FeBackground::SetMeshes("", "");
  FeBackground::Update();
}

// With the authored schemes and a saved team: entering gives the lobby's
// table 1 the first scheme's options back (a choice left from a previous
// visit is undone), seats the primary user's first team as lobby player
// 0's and copies it into the cache's edit team.
class UICBHomeLobbyTest : public uicbtest::LobbyFieldsTest {
 protected:
  void TearDown() override {
    UICallback_Home(Caller(), VI2CB_MSG_EXIT);
    home::SetCurrentOverride(-1);
    FrontEndInputHooks::Reset();
    uicbtest::LobbyFieldsTest::TearDown();
  }
};

TEST_F(UICBHomeLobbyTest, EnteringSetsTheLobbyUpFromTheFirstSchemeAndTheUsersFirstTeam) {
  constexpr uint32_t kTurnTime = 10;
  Net().SetCurrentOptionList(1);
  ASSERT_GE(Net().GetOptionCount(kTurnTime), 2u);
  const int32_t iSchemeEntry = Net().GetSelectedOptionIndex(kTurnTime);
  ASSERT_GE(iSchemeEntry, 0);
  Net().SelectOption(kTurnTime, iSchemeEntry == 0 ? 1u : 0u);
  ASSERT_NE(Net().GetSelectedOptionIndex(kTurnTime), iSchemeEntry);
  ASSERT_GE(Net().AddLocalPlayer("P1"), 0);
  SchemeMan::SelectScheme(1);
  Net().SetCurrentOptionList(0);
  UserTeamMan::GetInstance()->SetTeamInUse(UserMan::GetPrimaryPeep(), "A");

  home::SetCurrentOverride(1);
  ASSERT_EQ(UICallback_Home(Caller(), VI2CB_MSG_ENTER), 1);
  EXPECT_EQ(Net().GetCurrentOptionList(), 1u);
  EXPECT_EQ(Net().GetSelectedOptionIndex(kTurnTime), iSchemeEntry);
  EXPECT_EQ(Net().GetOptionText(3, 0), SchemeMan::CopyScheme(0).GetDisplayName());
  EXPECT_EQ(SchemeMan::GetCurrentScheme().GetDisplayName(), SchemeMan::CopyScheme(0).GetDisplayName());
  EXPECT_STREQ(Net().GetLobbyOptionTeam(0).GetTeamName().c_str(), "A");
  EXPECT_STREQ(Cache()->m_EditTeam.GetTeamName().c_str(), "A");
}

// The selector's answers: only a logged-out result with one page answer
// whose "GamerCode" is a non-zero code of another gamer than the current
// one switches the user; everything else keeps the current user.
class UICBHomeSelectorAnswerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    constexpr char kForms[] =
        "data_forms = { SelectorAnswer = { GamerCode = kClassId_Uint64; }\n"
        "  TextCode = { GamerCode = kClassId_String; } NoCode = { PadIndex = kClassId_Uint32; } }\n";
    QebPtr<QebScript::Datum> forms = QebScript::Datum::Parse("forms.txt", kForms, kForms + sizeof(kForms) - 1);
    ASSERT_TRUE(forms);
    m_Dict->ImportForms("Test", *forms);
  }
  void TearDown() override {
    m_Dict.Reset();
    QebScript::Datum::ShutdownSystem();
  }
  QebPlatform::Object Page(const char* pszForm, uint64_t uCode) const {
    QebPlatform::ImplPtr<QebPlatform::DataFormImpl> form = m_Dict->SearchForm(QebPlatform::FieldKey(pszForm));
    EXPECT_TRUE(form) << pszForm;
    QebPlatform::ImplPtr<QebPlatform::DataPageImpl> page = new QebPlatform::DataPageImpl(form.Get());
    if (std::string(pszForm) == "SelectorAnswer") page->Set("GamerCode", uCode);
    return QebPlatform::Object(page.Get());
  }
  static QebPlatform::Gopher Answered(QebPlatform::Result result, const std::vector<QebPlatform::Object>& answers) {
    QebPlatform::ImplPtr<QebPlatform::GopherImpl> impl = new QebPlatform::GopherImpl(9);
    QebPlatform::DataVector list;
    for (const QebPlatform::Object& answer : answers) list.Add(answer);
    impl->Answer(result, list);
    return QebPlatform::Gopher(impl.Get());
  }
  QebPlatform::ImplPtr<QebPlatform::DataDictImpl> m_Dict = new QebPlatform::DataDictImpl;
};

TEST_F(UICBHomeSelectorAnswerTest, OnlyOneWellFormedAnswerOfAnotherGamerSwitchesTheUser) {
  using QebPlatform::kResult_GamerLoggedOut;
  constexpr uint64_t kCurrent = 0x11, kChosen = 0x22;
  const QebPlatform::Object chosen = Page("SelectorAnswer", kChosen);
  const struct {
    const char* pszCase;
    QebPlatform::Gopher gopher;
    uint64_t uExpected;
  } kCases[] = {
      {"chosen", Answered(kResult_GamerLoggedOut, {chosen}), kChosen},
      {"nothing chosen", Answered(QebPlatform::kResult_Success, {chosen}), 0},
      {"failed", Answered(QebPlatform::kResult_Failure, {chosen}), 0},
      {"no answer", Answered(kResult_GamerLoggedOut, {}), 0},
      {"two answers", Answered(kResult_GamerLoggedOut, {chosen, chosen}), 0},
      {"empty answer", Answered(kResult_GamerLoggedOut, {QebPlatform::Object()}), 0},
      {"not a page",
       Answered(kResult_GamerLoggedOut, {QebPlatform::Object(new QebPlatform::LoginImpl(kChosen, "Login"))}), 0},
      {"no code", Answered(kResult_GamerLoggedOut, {Page("NoCode", 0)}), 0},
      {"code as text", Answered(kResult_GamerLoggedOut, {Page("TextCode", 0)}), 0},
      {"code 0", Answered(kResult_GamerLoggedOut, {Page("SelectorAnswer", 0)}), 0},
      {"the current user", Answered(kResult_GamerLoggedOut, {Page("SelectorAnswer", kCurrent)}), 0},
      {"unanswered", QebPlatform::Gopher(new QebPlatform::GopherImpl(10)), 0},
      {"no request", QebPlatform::Gopher(), 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.pszCase);
    QebAssertCapture asserts;
    EXPECT_EQ(home::ChosenGamerCode(c.gopher, kCurrent), c.uExpected);
  }
}

// Entering as a signed-in player: presence mode 1, the gamer involved in
// the optional online kind, and the player's last played theme (else
// "china") becomes the world's theme when it differs.
TEST_F(UICBHomeLobbyTest, EnteringAndResumingShowThePresenceAndEnteringTakesTheLastPlayedThemeOrChina) {
  constexpr uint64_t kGamer = 0x5EED;
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  const PeepIndex uPlayer = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(kGamer), 0));
  ASSERT_NE(uPlayer, UserMan::kInvalidPeep);
  UserMan::SetPrimaryPeep(uPlayer);
  WS_WorldInfo& info = WS_System::GetInstance()->GetWorldInfo();
  const XString strOldTheme = info.GetThemeName();
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  pSaves->Clear();
  ASSERT_NE(pSaves->GetGamerData(kGamer), nullptr);
  const struct {
    const char* pszSaved;  // null: none saved
    const char* pszTheme;
  } kRows[] = {{nullptr, "china"}, {"england", "england"}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.pszTheme);
    if (row.pszSaved) {
      ASSERT_EQ(SaveGameHelper::SetLastPlayedTheme(kGamer, row.pszSaved), S_OK);
    }
    info.SetThemeName("Nowhere", false);
    PresenceHelper::SetPresenceMode(0);
    home::SetCurrentOverride(1);
    ASSERT_EQ(UICallback_Home(Caller(), VI2CB_MSG_ENTER), 1);
    EXPECT_EQ(PresenceHelper::GetPresenceMode(), 1u);
    EXPECT_TRUE(UserMan::GetPeepSibling(uPlayer).GetGamer().GetImpl()->GetInvolvedMask() &
                (1u << QebPlatform::kInvolvedType_OnlineOptional));
    EXPECT_STREQ(info.GetThemeName().c_str(), row.pszTheme);
    // Coming back on top of the flow: the hooks, the presence and the
    // interruptible time again.
    FrontEndInputHooks::Reset();
    PresenceHelper::SetPresenceMode(0);
    gRFlowSystem.m_bInterruptible = false;
    ASSERT_EQ(UICallback_Home(Caller(), VI2CB_MSG_RESUME), 1);
    EXPECT_TRUE(FrontEndInputHooks::IsEnabled());
    EXPECT_EQ(PresenceHelper::GetPresenceMode(), 1u);
    EXPECT_TRUE(gRFlowSystem.m_bInterruptible);
    UICallback_Home(Caller(), VI2CB_MSG_EXIT);
  }
  info.SetThemeName(strOldTheme, false);
  pSaves->Clear();
  UserMan::SetPrimaryPeep(uPrimary);
  UserMan::RemovePeep(uPlayer);
}

// Back from a match that was not left through the lobby (leave state 0),
// the online session is left; with a leave state of 1 or 2 it is kept.
TEST_F(UICBHomeLobbyTest, BackFromAMatchLeftWithoutTheLobbyTheSessionIsLeft) {
  home::SetCurrentOverride(1);
  ASSERT_EQ(UICallback_Home(Caller(), VI2CB_MSG_ENTER), 1);
  for (const int32_t iLeaveState : {0, 1, 2}) {
    SCOPED_TRACE(iLeaveState);
    const uint32_t uLeaves = Net().GetLeaveCount();
    gUICB_LeaveMatchState = iLeaveState;
    GameOptions::SetBool("NUI_CameFromGame", true);
    UICallback_Home(Caller(), VI2CB_MSG_RENDER);
    EXPECT_EQ(Net().GetLeaveCount(), uLeaves + (iLeaveState == 0 ? 1u : 0u));
    // Only once: the option is cleared.
    UICallback_Home(Caller(), VI2CB_MSG_RENDER);
    EXPECT_EQ(Net().GetLeaveCount(), uLeaves + (iLeaveState == 0 ? 1u : 0u));
  }
}

// The first-time question of the pad layout: the menu's item leaves for it
// once a visit, once the menu is on top with its fade in over and no
// invitation waiting, and only for a signed-in player whose save has not
// answered it.
TEST_F(UICBHomeTest, TheLayoutQuestionIsAskedOnceAVisitOnTopOfAPlayerWhoseSaveHasNotAnsweredIt) {
  constexpr uint64_t kGamer = 0x1A70;
  const PeepIndex uOldPrimary = UserMan::GetPrimaryPeep();
  const PeepIndex uPlayer = UserMan::AddPeepForSibling(Sibling(QebPlatform::Gamer::CreateLocal(kGamer), 0));
  ASSERT_NE(uPlayer, UserMan::kInvalidPeep);
  UserMan::SetPrimaryPeep(uPlayer);
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  pSaves->Clear();
  cVI2_2DP* pQuestion = Item(home::kControlLayoutQuestion);
  cVI2_2DEvent* pLeave = Event(pQuestion, kEvent_User1);
  // A new visit finds the item; the fade in of the visit runs.
  const auto Visit = [&] {
    UICallback_Home(Caller(), VI2CB_MSG_EXIT);
    ASSERT_EQ(UICallback_Home(Caller(), VI2CB_MSG_ENTER), 1);
    Update();
    ASSERT_TRUE(Running(m_pFade, kEvent_User1));
  };
  const auto FadeOver = [&] {
    StopAll(m_pFade);
    Update();
  };

  // No save of the player's: nothing to keep the answer in, no question.
  Visit();
  FadeOver();
  EXPECT_FALSE(home::NeedsControlLayoutQuestion());
  EXPECT_FALSE(pLeave->IsActive());

  ASSERT_NE(pSaves->GetGamerData(kGamer), nullptr);
  EXPECT_TRUE(home::NeedsControlLayoutQuestion());
  // While the fade in runs, another scene is on top or the save manager is
  // at work, it waits.
  Visit();
  EXPECT_FALSE(pLeave->IsActive());
  home::SetCurrentOverride(0);
  FadeOver();
  EXPECT_FALSE(pLeave->IsActive());
  home::SetCurrentOverride(1);
  SetSavesBusy(true);
  Update();
  EXPECT_FALSE(pLeave->IsActive());
  SetSavesBusy(false);  // idle again, with no gamer
  ASSERT_NE(pSaves->GetGamerData(kGamer), nullptr);
  Update();
  EXPECT_TRUE(pLeave->IsActive());
  // Once a visit: the menu shown again in the same visit does not ask again.
  pLeave->StopAndRewind();
  Update();
  EXPECT_FALSE(pLeave->IsActive());

  // An invitation waiting takes the menu's update first.
  Visit();
  Platform::SetPendingRequest(true);
  FadeOver();
  EXPECT_TRUE(Running(m_pLobby, kEvent_User3));
  EXPECT_FALSE(pLeave->IsActive());
  Update();
  EXPECT_FALSE(pLeave->IsActive());
  StopAll(m_pLobby);
  Update();
  EXPECT_TRUE(pLeave->IsActive());

  // Answered (the question's choice marks the save): never asked again.
  SaveGameHelper::SetSeenControlLayoutDialog(kGamer);
  EXPECT_FALSE(home::NeedsControlLayoutQuestion());
  pLeave->StopAndRewind();
  Visit();
  FadeOver();
  EXPECT_FALSE(pLeave->IsActive());

  // No player signed in: no question.
  UserMan::SetPrimaryPeep(UserMan::kInvalidPeep);
  EXPECT_FALSE(home::NeedsControlLayoutQuestion());
  UserMan::SetPrimaryPeep(uOldPrimary);
  UserMan::RemovePeep(uPlayer);
}

}  // namespace

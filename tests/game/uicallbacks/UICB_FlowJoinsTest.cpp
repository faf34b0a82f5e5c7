// The flow's watch on the platform's joins (a join requested with or
// without an invitation, a failed join) and the flow questions that only
// hand flags between the front end's screens.
#include <gtest/gtest.h>

#include <string>

#include "VI2FlowSceneSupport.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameState.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/UICallbacks_ALL_EXCEPTION.h"
#include "game/uicallbacks/UICallbacks_ALL_FLOW.h"
#include "qeb/qebscript/Datum.h"

namespace {

constexpr int kPending = 31299;

class UICBFlowJoinsTest : public vi2test::FlowSceneTest {
 protected:
  void SetUp() override {
    vi2test::FlowSceneTest::SetUp();
    QebScript::Datum::InitSystem();
    NUI_Cache::Create();
    UICB_SharedFlags::Reset();
    ResetJoins();
    InGameHelper::ClearEndMatchRequest();
  }
  void TearDown() override {
    ResetJoins();
    InGameHelper::ClearEndMatchRequest();
    GameState::GetInstance()->Reset();
    NUI_Cache::Destroy();
    QebScript::Datum::ShutdownSystem();
    vi2test::FlowSceneTest::TearDown();
  }
  static void ResetJoins() {
    Platform::AcknowledgeJoin();
    Platform::ClearJoinError();
    gUICB_bJoinErrorLatched = gUICB_bJoinError16Latched = gUICB_bJoinError17Latched = false;
  }
  cVI2_RFlowScene* Top() const { return gRFlowSystem.GetTopScene(); }
  static void EnterMatchState() {
    GameState* pState = GameState::GetInstance();
    pState->RequestState(kGameState_InMatch);
    pState->ApplyRequestedState();
    ASSERT_TRUE(pState->IsCurrentState(kGameState_InMatch));
  }

  cVI2_RFlowException m_Exception;
  cVI2_RFlowQuestion m_Question;
};

// A join asked for without an invitation is acknowledged whatever the top
// scene; it is raised over every scene but the front end's, and over the
// match the match is asked to end (once per join).
TEST_F(UICBFlowJoinsTest, AJoinIsAcknowledgedAndRaisedOverEverySceneButTheFrontEnd) {
  using UICBInterface_ALL_EXCEPTION::UICallback_JoinRequested;
  const struct {
    const char* pszTop;
    int iAnswer;
    bool bLeaveMatch;
  } kRows[] = {
      {"Front End", 0, false},
      {"Main Game", 1, true},
      {"Home", 1, false},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.pszTop);
    Top()->SetName(row.pszTop);
    NUI_Cache::GetInstance()->m_bLeaveMatch = false;
    EXPECT_EQ(UICallback_JoinRequested(nullptr, &m_Exception), 0);  // nothing asked yet
    Platform::RequestJoin();
    EXPECT_EQ(UICallback_JoinRequested(nullptr, nullptr), 0);  // the probe takes nothing
    EXPECT_TRUE(Platform::IsJoinRequested());
    EXPECT_EQ(UICallback_JoinRequested(nullptr, &m_Exception), row.iAnswer);
    EXPECT_EQ(Platform::GetJoinState(), 3);
    EXPECT_EQ(NUI_Cache::GetInstance()->m_bLeaveMatch, row.bLeaveMatch);
    EXPECT_EQ(UICallback_JoinRequested(nullptr, &m_Exception), 0);  // one join, one answer
  }
}

TEST_F(UICBFlowJoinsTest, TheMatchIsAskedToEndOnceAndOnlyInAMatchWithoutASession) {
  using UICBInterface_ALL_EXCEPTION::UICallback_JoinRequested;
  Top()->SetName("Main Game");
  Platform::RequestJoin();
  EXPECT_EQ(UICallback_JoinRequested(nullptr, &m_Exception), 1);
  EXPECT_FALSE(InGameHelper::IsEndMatchRequested());  // the game is not in a match
  EnterMatchState();
  Platform::RequestJoin();
  EXPECT_EQ(UICallback_JoinRequested(nullptr, &m_Exception), 1);
  EXPECT_TRUE(InGameHelper::IsEndMatchRequested());
  InGameHelper::ClearEndMatchRequest();
  EXPECT_FALSE(Platform::RequestMatchExitForJoin());  // once per join
  EXPECT_FALSE(InGameHelper::IsEndMatchRequested());
  Platform::SetConfab(QebPlatform::Confab::Open(QebPlatform::kResult_Pending));
  ASSERT_TRUE(Platform::GetConfab().IsActive());
  Platform::RequestJoin();
  EXPECT_EQ(UICallback_JoinRequested(nullptr, &m_Exception), 1);
  EXPECT_FALSE(InGameHelper::IsEndMatchRequested());  // an online session's match is not ended for it
  Platform::SetConfab(QebPlatform::Confab());
}

// With an invitation being handled the join belongs to exception 8, which
// is raised over every scene but the front end's.
TEST_F(UICBFlowJoinsTest, AnInvitationsJoinIsTheOtherExceptions) {
  using UICBInterface_ALL_EXCEPTION::UICallback_InviteJoinRequested;
  using UICBInterface_ALL_EXCEPTION::UICallback_JoinRequested;
  Top()->SetName("Home");
  Platform::RequestJoin();
  ASSERT_FALSE(Platform::HasPendingInvite());
  EXPECT_EQ(UICallback_InviteJoinRequested(nullptr, &m_Exception), 0);
  EXPECT_TRUE(Platform::IsJoinRequested());  // left for exception 7
  EXPECT_EQ(UICallback_JoinRequested(nullptr, &m_Exception), 1);
}

// Each error code is taken by exactly one of the three exceptions, which
// resets it: one error raises one exception once, whatever order the flow
// asks them in.
TEST_F(UICBFlowJoinsTest, EachJoinErrorRaisesItsOwnExceptionOnce) {
  using namespace UICBInterface_ALL_EXCEPTION;
  const struct {
    int32_t iError;
    int iRaised;  // 9, 10, 11 or 0 for none
  } kRows[] = {{0, 0}, {-1, 0}, {-2, 9}, {-8, 9}, {5, 9}, {-16, 10}, {-17, 11}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.iError);
    for (const bool bReversed : {false, true}) {
      Platform::SetJoinError(row.iError);
      EXPECT_EQ(UICallback_JoinFailed(nullptr, nullptr), 0);
      EXPECT_EQ(UICallback_JoinFailed16(nullptr, nullptr), 0);
      EXPECT_EQ(UICallback_JoinFailed17(nullptr, nullptr), 0);
      EXPECT_EQ(Platform::GetJoinError(), row.iError);  // the probe leaves the code
      int aiAnswers[3] = {};
      for (int n = 0; n < 3; ++n) {
        const int i = bReversed ? 2 - n : n;
        aiAnswers[i] = i == 0   ? UICallback_JoinFailed(nullptr, &m_Exception)
                       : i == 1 ? UICallback_JoinFailed16(nullptr, &m_Exception)
                                : UICallback_JoinFailed17(nullptr, &m_Exception);
      }
      for (int i = 0; i < 3; ++i) EXPECT_EQ(aiAnswers[i], row.iRaised == 9 + i ? 1 : 0) << i;
      EXPECT_EQ(Platform::GetJoinError(), row.iRaised == 0 ? row.iError : 0);
      EXPECT_EQ(UICallback_JoinFailed(nullptr, &m_Exception) + UICallback_JoinFailed16(nullptr, &m_Exception) +
                    UICallback_JoinFailed17(nullptr, &m_Exception),
                0);
      Platform::ClearJoinError();
    }
  }
}

// The questions that hand a request to another screen raise their flag
// and answer 0; the probe raises nothing.
TEST_F(UICBFlowJoinsTest, TheFlagQuestionsRaiseTheirFlagAndAnswerZero) {
  using namespace UICBInterface_ALL_FLOW;
  const struct {
    int (*pfn)(int*, cVI2_RFlowQuestion*);
    bool* pFlag;
  } kRows[] = {
      {&UICallback_FlagLeaderboardConnectionCheck, &gUICB_bConnectionCheckForLeaderboards},
      {&UICallback_FlagInviteConnectionCheck, &gUICB_bConnectionCheckForInvite},
  };
  for (const auto& row : kRows) {
    *row.pFlag = false;
    EXPECT_EQ(row.pfn(nullptr, nullptr), 0);
    EXPECT_FALSE(*row.pFlag);
    EXPECT_EQ(row.pfn(nullptr, &m_Question), 0);
    EXPECT_TRUE(*row.pFlag);
  }
}

TEST_F(UICBFlowJoinsTest, TheOnlineResetIsWaitedForAndANetSuccessNoted) {
  using namespace UICBInterface_ALL_FLOW;
  EXPECT_EQ(UICallback_WaitOnlineReset(nullptr, &m_Question), kPending);
  g_bOnlineResetDone = true;
  EXPECT_EQ(UICallback_WaitOnlineReset(nullptr, &m_Question), 0);
  EXPECT_EQ(UICallback_WaitOnlineReset(nullptr, nullptr), 0);

  EXPECT_EQ(UICallback_NoteNetSuccess(nullptr, &m_Question), 0);
  EXPECT_FALSE(gUICB_bNetOperationSucceeded);  // no lobby service
  NetSetup::Destroy();
  ASSERT_NE(NetSetup::Create(), nullptr);
  EXPECT_EQ(UICallback_NoteNetSuccess(nullptr, nullptr), 0);
  EXPECT_FALSE(gUICB_bNetOperationSucceeded);
  EXPECT_EQ(UICallback_NoteNetSuccess(nullptr, &m_Question), 0);
  EXPECT_TRUE(gUICB_bNetOperationSucceeded);
  NetSetup::Destroy();
}

// Leaving the online screens asks the UI to refresh; leaving the online
// lobby forgets the 2-D system's current scene and the shared input and
// focus state.
TEST_F(UICBFlowJoinsTest, LeavingTheOnlineScreensRefreshesAndForgetsTheScene) {
  using namespace UICBInterface_ALL_FLOW;
  m_p2D->m_iRefreshRequest = 0;
  m_p2D->m_pCurrentScene = m_pScene;
  cVI2_Navigation& navigation = m_p2D->GetNavigation();
  cVI2_2DP* pItem = m_pScene->GetRoot();
  const auto Dirty = [&] {
    navigation.SetFocusedItem(pItem);
    navigation.SetRepeatCounter(7);
    navigation.m_LastReleasedCode = 12;
    navigation.m_LastUser = 2;
    m_p2D->m_pItemUnderPointer = pItem;
  };
  Dirty();
  EXPECT_EQ(UICallback_EndOnlineInvolvement(nullptr, nullptr), 0);
  EXPECT_EQ(UICallback_LeaveOnlineLobbyUI(nullptr, nullptr), 0);
  EXPECT_EQ(m_p2D->m_iRefreshRequest, 0);
  EXPECT_EQ(m_p2D->m_pCurrentScene, m_pScene);
  EXPECT_EQ(UICallback_EndOnlineInvolvement(nullptr, &m_Question), 0);
  EXPECT_EQ(m_p2D->m_iRefreshRequest, 1);
  EXPECT_EQ(navigation.GetFocusedItem(), pItem);  // the probes changed nothing
  EXPECT_EQ(UICallback_LeaveOnlineLobbyUI(nullptr, &m_Question), 0);
  EXPECT_EQ(m_p2D->m_pCurrentScene, nullptr);
  const auto ExpectClear = [&] {
    EXPECT_EQ(navigation.GetFocusedItem(), nullptr);
    EXPECT_EQ(navigation.GetRepeatCounter(), 0);
    EXPECT_EQ(navigation.m_LastReleasedCode, 0);
    EXPECT_EQ(navigation.m_LastUser, -1);
    EXPECT_EQ(m_p2D->m_pItemUnderPointer, nullptr);
  };
  ExpectClear();
  // The return to the title clears them too.
  Dirty();
  EXPECT_EQ(UICallback_ResetToTitle(nullptr, &m_Question), 0);
  ExpectClear();
}

// Only a loaded scene whose file is the HUD's is let go.
TEST_F(UICBFlowJoinsTest, ClosingTheHudLetsOnlyTheHudSceneGo) {
  using UICBInterface_ALL_FLOW::UICallback_CloseHudScene;
  cVI2_RFlowScene* pTop = Top();
  ASSERT_TRUE(pTop->IsLoaded());
  const std::string strFile = pTop->m_MenuFilename;
  EXPECT_EQ(UICallback_CloseHudScene(nullptr, &m_Question), 0);
  EXPECT_FALSE(pTop->m_bDeletable);
  pTop->m_MenuFilename = "menus/PQX_HUD.scn";
  EXPECT_EQ(UICallback_CloseHudScene(nullptr, nullptr), 0);
  EXPECT_FALSE(pTop->m_bDeletable);
  EXPECT_EQ(UICallback_CloseHudScene(nullptr, &m_Question), 0);
  EXPECT_TRUE(pTop->m_bDeletable);
  pTop->m_MenuFilename = strFile;
}

}  // namespace

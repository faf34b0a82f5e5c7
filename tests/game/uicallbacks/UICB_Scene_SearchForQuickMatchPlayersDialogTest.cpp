// The quick-match dialog over the lobby service: the search starts in the
// update after the first, with the "Intermediate" scheme in the lobby's
// options; success is shown no earlier than two seconds (120 updates) after
// the search began; each result plays its master event; a restart asked by
// the matchmaking status cancels the search, even one that has just ended,
// and starts over once the service is idle; the cancel button cancels only
// a running search; and a resume starts the search from its first state.
#include "LobbyFieldsTestSupport.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_Scene_SearchForQuickMatchPlayersDialog.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"

namespace {

namespace QuickMatch = UICB_Scene_SearchForQuickMatchPlayersDialog;
using UICB_SceneSupport::kEvent_User1;
using UICB_SceneSupport::kEvent_User2;
using UICB_SceneSupport::kEvent_User3;

class UICBQuickMatchDialogTest : public uicbtest::LobbyFieldsTest {
 protected:
  void SetUp() override {
    uicbtest::LobbyFieldsTest::SetUp();
    m_pMaster = Item("MNU_Master");
    m_pCancel = Item("BTN_Cancel", m_pMaster);
    for (int32_t iType : {kEvent_User1, kEvent_User2, kEvent_User3}) Event(m_pMaster, iType);
    Net().SetCurrentOptionList(0);
    ASSERT_EQ(Send(VI2CB_MSG_ENTER), 1);
  }
  void TearDown() override {
    Send(VI2CB_MSG_EXIT);
    cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(nullptr);
    uicbtest::LobbyFieldsTest::TearDown();
  }
  int Send(VI2_CB_MESSAGE message) { return UICBInterface_ALL_SCENE::UICallback_SearchQuickMatchPlayersDialog(Caller(), message); }
  void Update(int iCount = 1) {
    for (int i = 0; i < iCount; ++i) Send(VI2CB_MSG_UPDATE);
  }
  static int State() { return gUICB_SearchQuickMatchPlayersDialog_DATA.m_iState; }
  bool Shown(int32_t iType) const { return UICB_SceneSupport::GetEvent(m_pMaster, iType)->IsActive(); }
  // The running search ends, with a result.
  static void EndSearch(int32_t iResult) {
    ASSERT_TRUE(Net().IsBusy());
    Net().SetState(NetSetup::kState_Idle);
    ASSERT_EQ(Net().GetLastResult(), 0);
    if (iResult != 0) {
      // A search that fails ends through the leave states with its error:
      // a lobby search without a platform fails with -2; the other codes
      // are the dialog's own mapping, shown directly.
      ASSERT_EQ(iResult, NetSetup::kResult_NetworkError);
      ASSERT_TRUE(Net().StartLobbySearch());
      for (int i = 0; i < 8 && Net().IsBusy(); ++i) Net().LogicalUpdate(1.0f / 60.0f);
      ASSERT_FALSE(Net().IsBusy());
      ASSERT_EQ(Net().GetLastResult(), iResult);
    }
  }
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pCancel = nullptr;
};

TEST_F(UICBQuickMatchDialogTest, SuccessIsShownNoEarlierThanTwoSecondsAfterTheSearchBegan) {
  Update();  // the search's start time
  EXPECT_FALSE(Net().IsBusy());
  Update();  // the search
  EXPECT_EQ(State(), QuickMatch::kState_Searching);
  EXPECT_EQ(Net().GetOperation(), NetSetup::kState_QuickSearch);
  EXPECT_EQ(Net().GetSelectedOptionText(NetSetup::kOption_Scheme), SchemeMan::GetIntermediateScheme().GetDisplayName());
  EndSearch(0);
  Update();
  EXPECT_EQ(State(), QuickMatch::kState_Found);
  // The search began at the first update: success waits for update 121.
  Update(117);
  EXPECT_EQ(State(), QuickMatch::kState_Found);
  EXPECT_FALSE(Shown(kEvent_User1));
  EXPECT_FALSE(gUICB_bLobbyCreated);
  Update();
  EXPECT_EQ(State(), QuickMatch::kState_Done);
  EXPECT_TRUE(Shown(kEvent_User1));
  EXPECT_TRUE(gUICB_bLobbyCreated);
  // Nothing more happens until the flow leaves.
  Update(200);
  EXPECT_EQ(State(), QuickMatch::kState_Done);
  EXPECT_FALSE(Net().IsBusy());
}

TEST_F(UICBQuickMatchDialogTest, AFailedSearchPlaysItsResultsEventAtOnce) {
  Update(2);
  EndSearch(NetSetup::kResult_NetworkError);
  Update(2);
  EXPECT_EQ(State(), QuickMatch::kState_Done);
  EXPECT_TRUE(Shown(kEvent_User3));
  EXPECT_FALSE(Shown(kEvent_User1));
  EXPECT_FALSE(gUICB_bLobbyCreated);

  struct Row {
    int32_t iResult;
    int32_t iEvent;
  } const kRows[] = {{-8, kEvent_User2}, {-2, kEvent_User3}, {-1, kEvent_User1}, {-15, kEvent_User1}, {-5, kEvent_User1}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.iResult);
    for (int32_t iType : {kEvent_User1, kEvent_User2, kEvent_User3})
      UICB_SceneSupport::GetEvent(m_pMaster, iType)->SetActive(false);
    QuickMatch::ShowSearchError(row.iResult);
    for (int32_t iType : {kEvent_User1, kEvent_User2, kEvent_User3}) EXPECT_EQ(Shown(iType), iType == row.iEvent) << iType;
  }
}

TEST_F(UICBQuickMatchDialogTest, ARestartCancelsEvenASearchThatHasJustEndedAndStartsOverOnceIdle) {
  Update(2);
  ASSERT_TRUE(Net().IsBusy());
  Net().EditLobbyState().RestartMatchMaking = 1;
  Update();
  EXPECT_EQ(State(), QuickMatch::kState_Restart);
  EXPECT_TRUE(Net().IsCancelRequested());
  Update(3);  // still busy: waits
  EXPECT_EQ(State(), QuickMatch::kState_Restart);
  EndSearch(0);
  Net().EditLobbyState().RestartMatchMaking = 0;
  Update();
  EXPECT_EQ(State(), QuickMatch::kState_Start);
  EXPECT_EQ(gUICB_SearchQuickMatchPlayersDialog_DATA.m_pMasterMenu, m_pMaster);  // found again
  Update(2);
  EXPECT_TRUE(Net().IsBusy());  // the search is asked for again
  EXPECT_FALSE(Net().IsCancelRequested());

  // The search has just ended with success when the status asks for a
  // restart: the restart wins over the found state.
  EndSearch(0);
  Net().EditLobbyState().RestartMatchMaking = 1;
  Update();
  EXPECT_EQ(State(), QuickMatch::kState_Restart);
  EXPECT_FALSE(Shown(kEvent_User1));
}

TEST_F(UICBQuickMatchDialogTest, TheCancelButtonCancelsOnlyARunningSearchAndAResumeStartsAgain) {
  cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(m_pCancel);
  UICB_SceneSupport::SetLastInputCode(11);
  Update();  // idle: nothing to cancel
  EXPECT_FALSE(Net().IsCancelRequested());
  EXPECT_EQ(UICB_SceneSupport::GetLastInputCode(), 0);
  Update();
  ASSERT_TRUE(Net().IsBusy());
  cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(m_pMaster);
  UICB_SceneSupport::SetLastInputCode(11);
  Update();  // another item
  EXPECT_FALSE(Net().IsCancelRequested());
  cVI2_2DSystem::GetInstance()->GetNavigation().SetFocusedItem(m_pCancel);
  UICB_SceneSupport::SetLastInputCode(11);
  Update();
  EXPECT_TRUE(Net().IsCancelRequested());
  // The cancelled search ends with -1 through the service's own states.
  for (int i = 0; i < 8 && Net().IsBusy(); ++i) Net().LogicalUpdate(1.0f / 60.0f);
  ASSERT_EQ(Net().GetLastResult(), NetSetup::kError_Cancelled);
  Update(2);
  EXPECT_EQ(State(), QuickMatch::kState_Done);
  EXPECT_TRUE(Shown(kEvent_User1));

  EXPECT_EQ(Send(VI2CB_MSG_RESUME), 1);
  EXPECT_EQ(State(), QuickMatch::kState_Start);
  EXPECT_EQ(gUICB_SearchQuickMatchPlayersDialog_DATA.m_pCancelButton, m_pCancel);
}

}  // namespace

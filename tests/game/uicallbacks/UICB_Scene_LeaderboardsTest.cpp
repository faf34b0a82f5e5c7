// The leaderboards screen on a standalone scene over the leaderboard
// service of this build (every request refused, as no service is
// connected): no request without both choices or past the sixth filter;
// the default board without a level drop-down, a level's board with one,
// "Monthly" appended for a monthly filter; a refused request is asked again
// once the service is idle, unless it reports an error, which starts the
// listener's "ON BACK RELEASED" on every update until a choice changes;
// arrived scores refresh the entry list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UICBSceneTestSupport.h"
#include "common/ui/cVI2_2DEvent.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/uicallbacks/UICB_Scene_Leaderboards.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

namespace boards = UICB_Scene_Leaderboards;
using UICBInterface_ALL_SCENE::UICallback_Leaderboards;

class UICBLeaderboardsTest : public uicbtest::SceneTest {
 protected:
  void SetUp() override {
    uicbtest::SceneTest::SetUp();
    Service().Reset();
    Service().SetDefaultBoardName("Overall");
    m_pMaster = Item("MNU_Master", nullptr, VI2UI_TYPE_MENU);
    m_pListener = Item("MNU_Listener", m_pMaster, VI2UI_TYPE_MENU);
    m_pBack = Event(m_pListener, boards::kEvent_BackReleased);
    m_pFilter = Item("DD_Leaderboard", m_pMaster);
    m_pList = Item("LT_LeaderboardEntries", m_pMaster);
  }
  void TearDown() override {
    UICallback_Leaderboards(Caller(), VI2CB_MSG_EXIT);
    Service().Reset();
    uicbtest::SceneTest::TearDown();
  }
  static NetLeaderboards& Service() { return *NetLeaderboards::GetInstance(); }
  static int State() { return gUICB_LeaderboardsScreenCallback_DATA.m_iRequestState; }
  void Enter() { ASSERT_EQ(UICallback_Leaderboards(Caller(), VI2CB_MSG_ENTER), 1); }
  // The client's requests run first, as the network set-up's machine runs
  // them in the program (without a platform a read only asks for access,
  // which ends at once).
  void Update() {
    Service().Update();
    UICallback_Leaderboards(Caller(), VI2CB_MSG_UPDATE);
  }
  // A drop-down's choice of entry i (-1: none), as the data binding leaves
  // it: the chosen entry's id (a filter's type, which the choice ignores).
  static void Choose(cVI2_2DP* pDropdown, int32_t iIndex) {
    pDropdown->SetNDSGlobalContext(iIndex < 0 ? 0u : XID(13028, static_cast<uint16_t>(iIndex + 1)).ToU32());
  }

  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pListener = nullptr;
  cVI2_2DEvent* m_pBack = nullptr;
  cVI2_2DP* m_pFilter = nullptr;
  cVI2_2DP* m_pList = nullptr;
};

TEST_F(UICBLeaderboardsTest, WithoutALevelTheDefaultBoardIsAskedForAndARefusalIsAskedAgain) {
  Enter();
  const uint32_t uBefore = Service().GetRequestCount();
  Choose(m_pFilter, -1);
  for (int i = 0; i < 3; ++i) Update();
  EXPECT_EQ(State(), boards::kState_Request);
  EXPECT_EQ(Service().GetRequestCount(), uBefore);  // no choice, no request
  Choose(m_pFilter, 6);
  Update();
  EXPECT_EQ(Service().GetRequestCount(), uBefore);  // no seventh filter
  Choose(m_pFilter, 3);  // the month's "All"
  Update();
  EXPECT_EQ(State(), boards::kState_Refused);
  EXPECT_EQ(Service().GetRequestedBoard(), "OverallMonthly");
  EXPECT_EQ(Service().GetRequestedFilter(), "All");
  Update();
  EXPECT_EQ(State(), boards::kState_Request);  // idle, no error: again
  Update();
  EXPECT_EQ(Service().GetRequestCount(), uBefore + 2);
  Choose(m_pFilter, 1);
  Update();
  EXPECT_EQ(Service().GetRequestedBoard(), "Overall");
  EXPECT_EQ(Service().GetRequestedFilter(), "MyScore");
}

TEST_F(UICBLeaderboardsTest, ALevelDropdownNamesItsLevelsBoardAndAChangeAsksAtOnce) {
  cVI2_2DP* pLevel = Item("DD_Level", m_pMaster);
  Service().SetLevelBoards({"Mission1", "Mission2"});
  Enter();
  Choose(m_pFilter, 0);
  Choose(pLevel, 2);  // past the level boards: no board name
  const uint32_t uBefore = Service().GetRequestCount();
  Update();
  EXPECT_EQ(Service().GetRequestCount(), uBefore);
  Choose(pLevel, 1);
  Update();
  EXPECT_EQ(Service().GetRequestedBoard(), "Mission2");
  EXPECT_EQ(State(), boards::kState_Refused);
  // Scores shown: a change of the level asks for the new board at once.
  gUICB_LeaderboardsScreenCallback_DATA.m_iRequestState = boards::kState_Shown;
  Choose(pLevel, 0);
  Update();
  EXPECT_EQ(Service().GetRequestedBoard(), "Mission1");
  EXPECT_EQ(State(), boards::kState_Refused);
}

TEST_F(UICBLeaderboardsTest, AnErrorStartsTheListenersBackEventOnEveryUpdateUntilAChoiceChanges) {
  Enter();
  Choose(m_pFilter, 0);
  Update();
  ASSERT_EQ(State(), boards::kState_Refused);
  Service().SetStatus(-3, 0);
  Update();
  EXPECT_EQ(State(), boards::kState_Error);
  for (int i = 0; i < 3; ++i) {
    m_pBack->SetActive(false);
    Update();
    EXPECT_TRUE(m_pBack->IsActive()) << i;
  }
  Service().SetStatus(0, 0);
  Choose(m_pFilter, 2);
  Update();
  EXPECT_EQ(State(), boards::kState_Refused);
  EXPECT_EQ(Service().GetRequestedFilter(), "Friends");
}

TEST_F(UICBLeaderboardsTest, ArrivedScoresRefreshTheListAndALaterErrorIsShown) {
  Enter();
  Choose(m_pFilter, 0);
  Update();
  gUICB_LeaderboardsScreenCallback_DATA.m_iRequestState = boards::kState_Downloading;
  m_pList->ClearDirty(cVI2_2DP::kDirtyData);
  Update();
  EXPECT_TRUE(m_pList->GetDirtyFlags() & cVI2_2DP::kDirtyData);
  EXPECT_EQ(State(), boards::kState_Shown);
  Update();
  EXPECT_EQ(State(), boards::kState_Shown);
  Service().SetStatus(-7, 0);
  Update();
  EXPECT_EQ(State(), boards::kState_Error);
}

TEST_F(UICBLeaderboardsTest, MissingElementsAreReportedButAMissingLevelDropdownIsNot) {
  ASSERT_TRUE(m_pScene->RemoveItemAnywhere(m_pList));
  QebAssertCapture asserts;
  Enter();
  EXPECT_TRUE(asserts.HasExpression(
      "gUICB_LeaderboardsScreenCallback_DATA.m_pLeaderboardEntries && \"Missing LT_LeaderboardEntries from "
      "LeaderboardsScreenCallback Screen\""));
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(gUICB_LeaderboardsScreenCallback_DATA.m_pLevelDropdown, nullptr);
  EXPECT_EQ(gUICB_LeaderboardsScreenCallback_DATA.m_pFilterDropdown, m_pFilter);
  UICallback_Leaderboards(Caller(), VI2CB_MSG_EXIT);
  EXPECT_EQ(gUICB_LeaderboardsScreenCallback_DATA.m_pFilterDropdown, nullptr);
  EXPECT_EQ(State(), boards::kState_Request);
}

}  // namespace

// What the round and turn logic report to the statistics and tally managers
// while a round plays: the level start, each turn's start and end, the turn
// time used and the rankings.
#include <gtest/gtest.h>

#include "MatchFlowTestSupport.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseMatchEnder.h"
#include "game/match/BaseMatchLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/progression/StatsMan.h"
#include "game/progression/TallyMan.h"
#include "game/tasktree/TaskMan.h"

namespace {

using namespace matchflow_test;

class ProgressionReportsTest : public OpenRoundTest {
 protected:
  void SetUp() override {
    NUI_Cache::Destroy();
    NUI_Cache::Create()->m_CurrentMissionID = 0x00050012u;
    NUI_Cache::GetInstance()->SetMissionName("Test mission");
  }
  void TearDown() override {
    OpenRoundTest::TearDown();
    m_pTally = nullptr;
    NUI_Cache::Destroy();
  }
  int32_t State() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic())->GetMainState(); }

  FlowRecorder m_Recorder;
  QebPtr<TallyMan> m_pTally = new TallyMan;
};

TEST_F(ProgressionReportsTest, TheRoundAndItsTurnsAreCounted) {
  SpecOptions o;
  o.uTurnTimeSecs = 2;
  Start(o);
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  // The level started once, and the round made its statistics manager.
  EXPECT_EQ(m_pTally->GetLevelEventCount(LevelEventInfo::kLevelStarted), 1u);
  EXPECT_TRUE(m_pTally->IsIDGenerated());
  EXPECT_EQ(m_pTally->GetMissionId(), 0x0012u);  // the low 16 bits of the interface's mission
  StatsMan* pStats = StatsMan::GetInstance();
  ASSERT_NE(pStats, nullptr);
  EXPECT_EQ(pStats->GetTurnStarts(), 1u);
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kTurnStarted), 1u);
  EXPECT_EQ(m_pTally->GetLastTurnNumber(),
            static_cast<uint32_t>(BaseTurnStats::GetInstance()->GetTurnCount()));
  EXPECT_EQ(m_pTally->GetTurnEventCount(TurnEventInfo::kTurnEnded), 0u);
  EXPECT_EQ(pStats->GetRankingsCount(), 0u);

  // The turn time runs out: the turn ends having used all of it, the
  // rankings are worked out, and the next turn starts.
  ASSERT_TRUE(TickUntil([&] { return m_pTally->GetTurnEventCount(TurnEventInfo::kTurnEnded) == 1u; }));
  EXPECT_EQ(pStats->GetTurnStats().Get(TeamStats::kTurnSeconds), 2u);
  ASSERT_TRUE(TickUntil([&] { return m_pTally->GetTurnEventCount(TurnEventInfo::kTurnStarted) == 2u; }));
  EXPECT_GE(pStats->GetRankingsCount(), 1u);
  ASSERT_TRUE(TickUntil([&] { return State() == TurnLogic::kMainState_InTurn; }));
  EXPECT_EQ(pStats->GetTurnStarts(), 2u);
  EXPECT_EQ(m_pTally->GetLevelEventCount(LevelEventInfo::kLevelStarted), 1u);
  EXPECT_FALSE(m_Asserts.HasExpression("!m_bIDGenerated && \"Non matching being and end calls.\""));
}

// The match makes the tally manager its child when the match starts, unless
// one exists already (the front end's).
TEST(ProgressionMatchTest, TheMatchMakesATallyManagerOnlyWhenThereIsNone) {
  for (const bool bExisting : {false, true}) {
    SCOPED_TRACE(bExisting ? "a tally manager exists" : "no tally manager");
    QebAssertCapture asserts;
    SpecOptions o;
    o.bRoundIsBrief = true;
    BuildMatchSpec(o);
    FlowHarness harness;
    QebPtr<TallyMan> pExisting = bExisting ? new TallyMan : nullptr;
    QebPtr<BaseMatchEnder> pEnder = new BaseMatchEnder;
    QebPtr<BaseMatchLogic> pMatch = new BaseMatchLogic;
    harness.GetRoot()->AddChild(pEnder.Get());
    harness.GetRoot()->AddChild(pMatch.Get());
    pMatch->Init(pEnder.Get());
    harness.Tick(6);
    TallyMan* pTally = TallyMan::GetInstance();
    ASSERT_NE(pTally, nullptr);
    bool bChildOfMatch = false;
    for (TaskObject* p = pMatch->GetFirstChild(); p != nullptr; p = p->GetNextSibling())
      bChildOfMatch = bChildOfMatch || p == pTally;
    if (bExisting) {
      EXPECT_EQ(pTally, pExisting.Get());
      EXPECT_FALSE(bChildOfMatch);
    } else {
      EXPECT_TRUE(bChildOfMatch);
    }
    EXPECT_FALSE(asserts.HasExpression("c_pTheInstance == 0"));
    TaskMan::RemoveAllChildren(harness.GetRoot());
    pMatch = nullptr;
    pEnder = nullptr;
    pExisting = nullptr;
    EXPECT_EQ(TallyMan::GetInstance(), nullptr);
  }
}

}  // namespace

// The round logic's play and wind-up, its restart from the start snapshot,
// and the round ender's rules.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "MatchFlowTestSupport.h"
#include "game/app/BaseRoundEnder.h"
#include "game/app/BaseRoundLogic.h"
#include "game/app/BaseRoundStats.h"
#include "game/app/BaseTurnEnder.h"
#include "game/app/BaseTurnStats.h"
#include "game/app/TurnLogic.h"
#include "game/creatures/ZarnMan.h"
#include "game/input/UserMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace matchflow_test;

// Turn() casts without a check, so these tests rely on the round's turn logic really being a
// TurnLogic.
class BaseRoundLogicTest : public OpenRoundTest {
 protected:
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
};

// By the third turn the turn count has moved on, and creature 0 has 40 damage pending. The later
// checks can therefore tell a real restore from a round that never left its start.
TEST_F(BaseRoundLogicTest, RestartBringsTheRoundBackToItsStart) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  const uint32_t uTurnsAtStart = 1;
  ASSERT_TRUE(TickUntil([&] { return BaseTurnStats::GetInstance()->GetTurnCount() == 3; }));
  ZarnMan::GetInstance()->AddPendingDamage(0, 40);
  ASSERT_TRUE(m_pRound->GetRoundSnapshot().IsValid());
  ASSERT_GT(m_pRound->GetRoundSnapshot().GetSnapSize(), 26u);
  m_pEnder->Signal(BaseFlowEnder::kEnd_Restart);
  // The order matters: state 13 first, then the ender's signal cleared within a limit of 10, then
  // state 12 again. The restored values are checked between the last two, before new turns can
  // change them.
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 13; }, 200));
  ASSERT_TRUE(TickUntil([&] { return m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None); }, 10));
  // Everything logical is back at the start of play: the round ender too.
  EXPECT_LE(static_cast<uint32_t>(BaseTurnStats::GetInstance()->GetTurnCount()), uTurnsAtStart);
  EXPECT_EQ(ZarnMan::GetInstance()->GetZarn(0)->m_PendingDamage, 0);
  EXPECT_TRUE(m_pHarness->GetTaskMan()->IsLocked());
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; }, 20));
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
}

// Each case runs a whole round of its own through Start and TearDown. gtest calls TearDown again
// after the body, so the fixture has to bear a second call.
TEST_F(BaseRoundLogicTest, EveryWayOutOfPlayOpensTheGateAndUnlocksTheTree) {
  struct Case {
    const char* pszWhat;
    bool bTurnFinal;
  };
  for (const Case& c : {Case{"round ender 3", false}, Case{"turn ender 4", true}}) {
    Start(SpecOptions());
    ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; })) << c.pszWhat;
    EXPECT_TRUE(m_pHarness->GetTaskMan()->IsLocked());
    EXPECT_FALSE(TaskObject::IsCreationEnabled());
    if (c.bTurnFinal)
      BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
    else
      m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
    ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); })) << c.pszWhat;
    EXPECT_FALSE(m_pHarness->GetTaskMan()->IsLocked()) << c.pszWhat;
    EXPECT_TRUE(TaskObject::IsCreationEnabled()) << c.pszWhat;
    EXPECT_EQ(m_pRound->GetFirstChild(), nullptr) << c.pszWhat;  // the world is torn down
    // The round ender must finish on kEnd_Final by either route, although one case signals it with
    // kEnd_Ended and the other signals only the turn ender.
    EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Final)) << c.pszWhat;
    TearDown();
  }
}

// Teams 1 and 2 share alliance 1, so knocking out team 0 leaves one alliance with two teams still
// standing.
TEST_F(BaseRoundLogicTest, SoleSurvivorWinsOnceTheCurrentTurnHasEnded) {
  SpecOptions o;
  o.uTeams = 3;
  o.alliances = {0, 1, 1};
  o.aiTeams = {false, true, true};
  Start(o);
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  // Cleared first, so that the kEnd_Ended seen below can only come from the knock-out.
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_None);
  // The human team's creatures die: alliance 1 is the sole survivor.
  ZarnMan* pZarns = ZarnMan::GetInstance();
  TeamLogic::GetInstance()->KnockOutTeam(0, "test");
  EXPECT_TRUE(BaseTurnEnder::GetInstance()->IsSignalled(BaseFlowEnder::kEnd_Ended));
  // The knock-out ends the turn at once but must not end the round yet; the round ender changes
  // only during the ticks that follow.
  EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None));
  (void)pZarns;
  ASSERT_TRUE(TickUntil([&] { return !m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None); }));
  EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended));
  EXPECT_EQ(BaseRoundStats::GetInstance()->GetWinningAlliance(), 1);
}

// Here every team has its own alliance. With team 0 out, alliances 1 and 2 remain: ganged up they
// count as one survivor, reported as alliance 1; otherwise they are still opponents and play
// continues.
TEST_F(BaseRoundLogicTest, ComputerAlliancesGangUpAsOneSurvivor) {
  struct Case {
    bool bGangUp;
    int32_t iWinner;  // -2: the round goes on
  };
  for (const Case& c : {Case{true, 1}, Case{false, -2}}) {
    SpecOptions o;
    o.uTeams = 3;
    o.alliances = {0, 1, 2};
    o.aiTeams = {false, true, true};
    o.bGangUp = c.bGangUp;
    Start(o);
    ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
    TeamLogic::GetInstance()->KnockOutTeam(0, "test");
    // The result is not asserted because in the second case the wait has to run out with no
    // signal. The branches below check the outcome.
    TickUntil([&] { return !m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None); }, 600);
    if (c.iWinner == -2) {
      EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_None));
    } else {
      EXPECT_TRUE(m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended));
      EXPECT_EQ(BaseRoundStats::GetInstance()->GetWinningAlliance(), c.iWinner);
    }
    TearDown();
  }
}

TEST_F(BaseRoundLogicTest, AHumanAllianceWithOnlyDisabledCreaturesIsKnockedOut) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; }));
  // Both creatures of team 1 at 0 health but still in play (deaths not played).
  ZarnMan* pZarns = ZarnMan::GetInstance();
  pZarns->AddPendingDamage(2, 500);
  pZarns->AddPendingDamage(3, 500);
  // Applied by hand, so that the single tick after it already finds the team without health.
  pZarns->ApplyPendingDamage();
  m_pHarness->Tick();
  EXPECT_TRUE(TeamLogic::GetInstance()->IsTeamOut(1));
  EXPECT_EQ(TeamLogic::GetInstance()->GetLastKnockOutReason(), "NoAllyZarnsLeft");
  EXPECT_FALSE(TeamLogic::GetInstance()->IsTeamOut(0));
}

TEST_F(BaseRoundLogicTest, ADroppedLocalPlayerIsKnockedOut) {
  Start(SpecOptions());
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  // Kept in a local so that the checks after the tick still ask about the team that was dropped,
  // even if the turn has passed on.
  const uint32_t t = BaseTurnStats::GetInstance()->GetCurrentTeamIndex();
  UserMan::GetInstance()->SetPeep(UserMan::GetInstance()->GetTeamPeep(t), false, Sibling());
  m_pHarness->Tick();
  EXPECT_TRUE(TeamLogic::GetInstance()->IsTeamOut(t));
  EXPECT_EQ(TeamLogic::GetInstance()->GetLastKnockOutReason(), "LocalDropped");
}

}  // namespace

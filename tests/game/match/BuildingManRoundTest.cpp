// The buildings' manager in a round of the program's flow: the round makes
// it by class id, the turn logic turns its visibility updates on at a turn's
// start and off at its end, and in a match of type 0 the end of a turn
// hides every building.
#include <gtest/gtest.h>

#include "MatchFlowTestSupport.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/world/BuildingMan.h"

namespace {

using namespace matchflow_test;

class BuildingManRoundTest : public OpenRoundTest {
 protected:
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
};

TEST_F(BuildingManRoundTest, TheTurnLogicEnablesVisibilityForTheTurnAndItsEndHidesEveryBuilding) {
  SpecOptions o;
  o.uType = 0;
  Start(o);
  BuildingMan* pBuildings = BuildingMan::GetInstance();
  ASSERT_NE(pBuildings, nullptr);
  EXPECT_EQ(pBuildings->GetData().m_bBeforeFirstTurn, 1u);
  EXPECT_EQ(pBuildings->GetData().m_bEnabled, 0u);
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_InTurn; }));
  EXPECT_EQ(pBuildings->GetData().m_bBeforeFirstTurn, 0u);
  EXPECT_EQ(pBuildings->GetData().m_bEnabled, 1u);
  ASSERT_TRUE(TickUntil([&] { return Turn()->GetMainState() == TurnLogic::kMainState_EndingTurn; }));
  EXPECT_EQ(pBuildings->GetData().m_bEnabled, 0u);
  EXPECT_TRUE(pBuildings->IsResetPending());
  // Its block is part of the round's logical state.
  EXPECT_GE(pBuildings->GetDataSize(), BuildingMan::kOwnDataSize);
}

}  // namespace

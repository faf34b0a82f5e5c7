// The water in a round of the program's flow: at sudden death the turn's
// water-rise state raises it by the match's rate, and the next turn begins
// only once the water has arrived.
#include <gtest/gtest.h>

#include "MatchFlowTestSupport.h"
#include "game/app/GameOptions.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/world/BackgroundMan.h"

namespace {

using namespace matchflow_test;

class WaterRiseRoundTest : public OpenRoundTest {
 protected:
  void TearDown() override {
    OpenRoundTest::TearDown();
    GameOptions::Release();
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  bool TickUntilState(int32_t iState) {
    return TickUntil([&] { return Turn()->GetMainState() == iState; });
  }
};

TEST_F(WaterRiseRoundTest, SuddenDeathRaisesTheWaterAndTheNextTurnWaitsForIt) {
  GameOptions::Create();
  GameOptions::SetFloat("WaterRiseSpeed", 60.0f);
  GameOptions::SetFloat("WaterRiseAmount_Slow", 10.0f);
  GameOptions::SetFloat("WaterRiseAmount_Medium", 30.0f);
  GameOptions::SetFloat("WaterRiseAmount_Fast", 45.0f);
  SpecOptions o;
  o.uWaterRise = 2;
  Start(o);
  BackgroundMan* pBackground = BackgroundMan::GetInstance();
  ASSERT_NE(pBackground, nullptr);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  const float fStart = pStats->GetWaterLevel(false);
  // Before sudden death the water stays where it is between turns.
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_RaisingWater));
  EXPECT_FALSE(pBackground->IsWaterRising());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  EXPECT_FLOAT_EQ(pStats->GetWaterLevel(false), fStart);

  BaseRoundStats::GetInstance()->SetRoundTime(0.0f);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_SuddenDeath));
  ASSERT_TRUE(Turn()->IsFlag(TurnLogic::kFlag_SuddenDeath));
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_RaisingWater));
  EXPECT_TRUE(pBackground->IsWaterRising());
  EXPECT_FLOAT_EQ(pStats->GetTargetWaterLevel(), fStart + 30.0f);
  uint32_t uTicks = 0;
  while (Turn()->GetMainState() == TurnLogic::kMainState_RaisingWater && uTicks < 100) {
    m_pHarness->Tick();
    ++uTicks;
  }
  // Half a unit a tick: the turn moves on only after the thirty units.
  EXPECT_GE(uTicks, 30u);
  EXPECT_FALSE(pBackground->IsWaterRising());
  EXPECT_FLOAT_EQ(pStats->GetWaterLevel(false), fStart + 30.0f);
}

}  // namespace

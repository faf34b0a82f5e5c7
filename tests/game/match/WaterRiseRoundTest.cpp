// The water in a round of the program's flow: at sudden death the turn's
// water-rise state raises it by the match's rate, and the next turn begins
// only once the water has arrived.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MatchFlowTestSupport.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameOptions.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnStats.h"
#include "game/match/TurnLogic.h"
#include "game/world/BackgroundMan.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xspx/ParticleService.h"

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

// The sea the world draws stands where the round's water is: from the
// round's start (the bottom of the world's bounds), through every step of
// a rise, and again after a snapshot taken before the rise is put back.
// The particles die at the same height.
TEST_F(WaterRiseRoundTest,
       TheDrawnSeaAndTheParticlesFollowTheRoundsWaterFromItsStartThroughARiseAndARestore) {
  GameOptions::Create();
  GameOptions::SetFloat("WaterRiseSpeed", 60.0f);
  GameOptions::SetFloat("WaterRiseAmount_Slow", 10.0f);
  GameOptions::SetFloat("WaterRiseAmount_Medium", 30.0f);
  GameOptions::SetFloat("WaterRiseAmount_Fast", 45.0f);
  WS_System* pWorld = WS_System::GetInstance();
  ASSERT_NE(pWorld, nullptr);
  // What the world drew before this round (another level's sea).
  pWorld->SetWaterHeight(-1920.0f);
  QebPtr<ParticleService> pParticles = ParticleService::GetInstance();
  if (pParticles == nullptr) pParticles = new ParticleService;
  SpecOptions o;
  o.uWaterRise = 2;
  Start(o);
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  ASSERT_NE(pStats, nullptr);
  const float fStart = pStats->GetWaterLevel(false);
  EXPECT_FLOAT_EQ(fStart, pWorld->GetWorldInfoBounds()[3]);
  EXPECT_FLOAT_EQ(pWorld->GetWaterHeight(), fStart) << "the round's start";
  EXPECT_TRUE(pParticles->HasGroundLevel());
  EXPECT_FLOAT_EQ(pParticles->GetGroundLevel(), fStart) << "the round's start";

  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  const uint32_t uSize = pStats->GetDataSize();
  std::vector<uint8_t> before(uSize);
  ASSERT_EQ(pStats->SaveData(before.data()), uSize);

  BaseRoundStats::GetInstance()->SetRoundTime(0.0f);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_SuddenDeath));
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_RaisingWater));
  uint32_t uSteps = 0;
  while (Turn()->GetMainState() == TurnLogic::kMainState_RaisingWater && uSteps < 100) {
    m_pHarness->Tick();
    ++uSteps;
    ASSERT_FLOAT_EQ(pWorld->GetWaterHeight(), pStats->GetWaterLevel(false))
        << "tick " << uSteps << " of the rise";
  }
  EXPECT_GE(uSteps, 30u);
  EXPECT_FLOAT_EQ(pWorld->GetWaterHeight(), fStart + 30.0f);
  EXPECT_FLOAT_EQ(pParticles->GetGroundLevel(), fStart + 30.0f);

  ASSERT_EQ(pStats->RestoreData(before.data()), uSize);
  pStats->PostRestoreSnapshot();
  EXPECT_FLOAT_EQ(pStats->GetWaterLevel(false), fStart);
  EXPECT_FLOAT_EQ(pWorld->GetWaterHeight(), fStart) << "after the restore";
  EXPECT_FLOAT_EQ(pParticles->GetGroundLevel(), fStart) << "after the restore";
}

}  // namespace

// The round and turn flow with the match's sound manager: activated when the
// round is built, a speech that is still being spoken holds the end of the
// turn, and the rising water of sudden death fires its sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/audio/SoundMan.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/match/TurnLogic.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/match/MatchFlowHarness.h"
#include "tests/game/match/MatchFlowTestSupport.h"

namespace {

using namespace matchflow_test;

class SoundManFlowTest : public OpenRoundTest {
 protected:
  // The match start creates the sound manager suspended, before any round;
  // it sits under the root so that it takes the logic steps once active.
  void StartWithSoundMan(const SpecOptions& options) {
    m_pSoundMan = new SoundMan;
    m_pSoundMan->Suspend();
    Start(options);
    m_pHarness->GetRoot()->AddChild(m_pSoundMan.Get());
  }
  void TearDown() override {
    OpenRoundTest::TearDown();
    m_pSoundMan = nullptr;
  }
  TurnLogic* Turn() const { return static_cast<TurnLogic*>(m_pRound->GetTurnLogic()); }
  int32_t State() const { return Turn() != nullptr ? Turn()->GetMainState() : -1; }
  bool TickUntilState(int32_t iState, uint32_t uBudget = 3000) {
    return TickUntil([&] { return State() == iState; }, uBudget);
  }
  bool FiredEvent(const std::string& strEvent) {
    while (m_pSoundMan->GetFiredEventCount() != 0)
      if (m_pSoundMan->TakeFiredEvent().m_Event == strEvent) return true;
    return false;
  }

  QebPtr<SoundMan> m_pSoundMan;
};

TEST_F(SoundManFlowTest, TheRoundBuildActivatesTheSoundManagerOnce) {
  StartWithSoundMan(SpecOptions());
  EXPECT_TRUE(m_pSoundMan->IsActive());
  EXPECT_FALSE(m_Asserts.HasExpression("!pSoundMan->IsActive()"));
}

TEST_F(SoundManFlowTest, ASpeechBeingSpokenHoldsTheEndOfTheTurn) {
  StartWithSoundMan(SpecOptions());
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Ended);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_WaitReactions));
  // A five-second line starts as the turn waits for the reactions.
  m_pSoundMan->NoteSpeechPlayed(5.0f);
  m_pHarness->Tick(250);
  EXPECT_EQ(State(), TurnLogic::kMainState_WaitReactions);
  EXPECT_TRUE(m_pSoundMan->IsHoldingTurn());
  // Once it has been spoken the turn moves on.
  ASSERT_TRUE(TickUntil([&] { return State() != TurnLogic::kMainState_WaitReactions; }, 200));
  EXPECT_FALSE(m_pSoundMan->IsHoldingTurn());
}

TEST_F(SoundManFlowTest, TheRisingWaterOfSuddenDeathFiresItsSound) {
  SpecOptions o;
  o.uWaterRise = 2;
  StartWithSoundMan(o);
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_InTurn));
  BaseRoundStats::GetInstance()->SetRoundTime(0.0f);
  ASSERT_TRUE(TickUntil([&] { return Turn()->IsFlag(TurnLogic::kFlag_SuddenDeath); }));
  EXPECT_FALSE(FiredEvent("Zarns/Weapons/WaterRise"));  // not before the water rises
  ASSERT_TRUE(TickUntilState(TurnLogic::kMainState_RaisingWater));
  EXPECT_TRUE(FiredEvent("Zarns/Weapons/WaterRise"));
}

// The latches are logical state, refilled in the logic walk from the
// logical generator: two runs of a match with the sound manager in the tree
// agree on every tick, and differ from a run without it.
TEST(SoundManDeterminism, TwoRunsWithTheSoundManagerGiveTheSameChecksums) {
  QebAssertCapture asserts;
  const SpecOptions o;
  auto run = [&](bool bWithSoundMan, uint32_t uMaxTicks) {
    BuildMatchSpec(o);
    FlowHarness harness;
    QebPtr<SoundMan> pSoundMan;
    if (bWithSoundMan) {
      pSoundMan = new SoundMan;
      pSoundMan->Suspend();
      harness.GetRoot()->AddChild(pSoundMan.Get());
    }
    MatchRun result = RunMatch(harness, uMaxTicks, true);
    if (pSoundMan) {
      EXPECT_TRUE(pSoundMan->IsActive());
      EXPECT_TRUE(pSoundMan->GetLogicalBlock().m_aLatches[SoundMan::kMaxThreadedRands - 1].IsReady());
    }
    TaskMan::RemoveAllChildren(harness.GetRoot());
    return result;
  };
  const MatchRun first = run(true, 60 * 60 * 4);
  const MatchRun second = run(true, 60 * 60 * 4);
  ASSERT_TRUE(first.bDead);
  ASSERT_EQ(first.checksums.size(), second.checksums.size());
  for (size_t i = 0; i < first.checksums.size(); ++i)
    ASSERT_EQ(first.checksums[i], second.checksums[i]) << "tick " << i;
  // Without it the state differs: its first ten seconds already do.
  constexpr uint32_t kWithoutTicks = 600;
  const MatchRun without = run(false, kWithoutTicks);
  ASSERT_EQ(without.checksums.size(), kWithoutTicks);
  ASSERT_GT(first.checksums.size(), kWithoutTicks);
  EXPECT_FALSE(std::equal(without.checksums.begin(), without.checksums.end(), first.checksums.begin()));
}

}  // namespace

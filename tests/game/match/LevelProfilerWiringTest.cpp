// The level profiler as the game drives it: the task manager times its two
// sections every frame, the round logic starts, pauses and stops it, and
// none of it reaches the logical state.
#include <gtest/gtest.h>

#include "MatchFlowTestSupport.h"
#include "game/input/UserMan.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundLogic.h"
#include "game/match/BaseTurnEnder.h"
#include "game/profiler/LevelProfiler.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

using namespace matchflow_test;

TEST(LevelProfilerWiring, EveryFrameOfTheTaskManagerIsOneSample) {
  QebAssertCapture asserts;
  QebPtr<TaskMan> pTaskMan(new TaskMan);
  pTaskMan->OnTaskBirth();
  float fTime = 0.0f;
  auto frame = [&] {
    fTime += TaskMan::kLogicStep;
    pTaskMan->LogicalUpdate(fTime);
    pTaskMan->GraphicalUpdate(fTime);
  };
  frame();  // no profiler: nothing to time

  ScopedProfiler profiler;
  for (int i = 0; i < 3; ++i) frame();  // not started: no samples
  profiler->BeginLevel();
  for (int i = 0; i < 7; ++i) frame();
  profiler->SetPaused(true);
  for (int i = 0; i < 4; ++i) frame();  // paused frames are not counted
  profiler->SetPaused(false);
  for (int i = 0; i < 5; ++i) frame();
  profiler->EndLevel();
  EXPECT_EQ(profiler->GetFrames(), 12u);
  uint32_t uTotal = 0;
  for (int i = 0; i < LevelProfiler::kBuckets; ++i) uTotal += profiler->GetBucket(i);
  EXPECT_EQ(uTotal, 12u);
}

class LevelProfilerRoundTest : public OpenRoundTest {
 protected:
  void Start() { OpenRoundTest::Start(SpecOptions()); }
};

TEST_F(LevelProfilerRoundTest, SamplesOnlyWhileTheRoundIsPlayed) {
  ScopedProfiler profiler;
  Start();
  // Building and loading the round: started, but paused.
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() >= 2; }));
  EXPECT_FALSE(profiler->IsActive());
  ASSERT_TRUE(TickUntil([&] { return m_pRound->GetRoundState() == 12; }));
  EXPECT_TRUE(profiler->IsActive());
  float fTime = 1000.0f;
  for (int i = 0; i < 30; ++i) {
    m_pHarness->Tick();
    m_pHarness->GetTaskMan()->GraphicalUpdate(fTime += TaskMan::kLogicStep);
  }
  ASSERT_EQ(m_pRound->GetRoundState(), 12);
  // The round ends for good: the profiler stops and sums the round's frames.
  BaseTurnEnder::GetInstance()->Signal(BaseFlowEnder::kEnd_Final);
  ASSERT_TRUE(TickUntil([&] { return m_pRound->IsSignalled(BaseFlowLogic::kSignal_Dead); }));
  EXPECT_FALSE(profiler->IsActive());
  EXPECT_EQ(profiler->GetFrames(), 30u);
}

}  // namespace

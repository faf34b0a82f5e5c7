// The level profiler as the game drives it: the task manager times its two
// sections every frame, the round logic starts, pauses and stops it, and
// none of it reaches the logical state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// A profiler that neither reads nor writes the profile database.
class ScopedProfiler {
 public:
  ScopedProfiler() {
    LevelProfiler::Destroy();
    LevelProfiler::SetDatabaseFile("");
    m_pProfiler = LevelProfiler::Create();
  }
  ~ScopedProfiler() {
    LevelProfiler::Destroy();
    LevelProfiler::SetDatabaseFile(LevelProfiler::kDatabaseName);
  }
  LevelProfiler* operator->() const { return m_pProfiler; }

 private:
  LevelProfiler* m_pProfiler;
};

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

TEST(LevelProfilerWiring, ProfilingLeavesTheLogicalStateAlone) {
  QebAssertCapture asserts;
  SpecOptions o;
  o.uTeams = 3;
  o.alliances = {0, 1, 1};
  o.aiTeams = {false, true, true};
  o.uRoundTimeMins = 1;
  MatchRun runs[2];
  int32_t iActiveTicks = 0;
  for (int iRun = 0; iRun < 2; ++iRun) {
    std::unique_ptr<ScopedProfiler> pProfiler;
    if (iRun == 1) pProfiler = std::make_unique<ScopedProfiler>();
    BuildMatchSpec(o);
    FlowHarness harness;
    float fTime = 0.0f;
    runs[iRun] = RunMatch(harness, 60 * 60 * 4, true, [&](uint32_t) {
      harness.GetTaskMan()->GraphicalUpdate(fTime += TaskMan::kLogicStep);
      if (pProfiler && (*pProfiler)->IsActive()) ++iActiveTicks;
    });
  }
  ASSERT_TRUE(runs[0].bDead);
  EXPECT_GT(iActiveTicks, 0);
  EXPECT_EQ(runs[0].checksums, runs[1].checksums);
}

}  // namespace

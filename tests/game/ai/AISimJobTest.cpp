// Simulation jobs: the step bound per run, the cut of a test that never
// completes, and the same results on one worker of the job pool and on many.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/ai/AIPhantomZarn.h"
#include "game/ai/AISimJob.h"
#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XRandom.h"

namespace {

// A test that completes after a given number of steps (never when 0), each
// step drawing from its own stream and summing in float.
class AISimJobTestJob : public AISimJob {
 public:
  AISimJobTestJob(uint32_t uSteps, int32_t iMaxUpdates)
      : AISimJob(AISimMode::kShot), m_uSteps(uSteps), m_iMaxUpdates(iMaxUpdates) {}
  bool UpdateTest() override {
    ++m_uTaken;
    m_fSum += XRandom::ToUnitFloat(m_Random.Draw()) * 0.37f + m_fSum * 0.001f;
    return m_uSteps != 0 && m_uTaken >= m_uSteps;
  }
  int32_t GetMaxUpdates() override { return m_iMaxUpdates; }
  void Seed(uint32_t u) { m_Random.Seed(u); }
  float GetSum() const { return m_fSum; }

 private:
  uint32_t m_uSteps;
  int32_t m_iMaxUpdates;
  uint32_t m_uTaken = 0;
  float m_fSum = 0.0f;
  XRandom m_Random;
};

TEST(AISimJobTest, ATestThatNeverCompletesIsCutAfter50001StepsWithOneWarning) {
  AISimJobTestJob job(0, -1);
  job.PrepareTest(0);
  EXPECT_FALSE(job.IsDone());
  job.Start();  // no step bound: inline to the end
  EXPECT_TRUE(job.IsDone());
  EXPECT_EQ(job.GetUpdateCount(), 50001u);
  EXPECT_EQ(job.GetLimitWarnings(), 1u);
}

TEST(AISimJobTest, ABoundedRunStopsUndoneAndTheLimitHoldsOverAllRuns) {
  AISimJobTestJob job(0, 20000);
  job.PrepareTest(1);
  job.Start();
  EXPECT_FALSE(job.IsDone());
  EXPECT_EQ(job.GetUpdateCount(), 20000u);
  job.Start();
  job.Start();
  EXPECT_TRUE(job.IsDone());
  EXPECT_EQ(job.GetUpdateCount(), 50001u);
  // A test that completes is done at its last step; a reset job runs nothing.
  AISimJobTestJob quick(7, 5);
  quick.PrepareTest(0);
  quick.Start();
  quick.Start();
  EXPECT_TRUE(quick.IsDone());
  EXPECT_EQ(quick.GetUpdateCount(), 7u);
  quick.Reset();
  quick.Start();
  EXPECT_EQ(quick.GetUpdateCount(), 0u);
  EXPECT_EQ(quick.GetSimulationID(), -1);
}

// Six jobs of a threaded Shot mode on the job pool: one worker and four
// give the same results, pinned by a checksum.
TEST(AISimJobTest, JobsOnOneWorkerAndOnManyGiveTheSameResults) {
  QebAssertCapture asserts;
  for (const auto& c : {std::pair<const GUID*, QebClass*>{&CLSID_AISimulationState, &AISimulationState::c_class},
                        {&CLSID_PhysicsMan, &PhysicsMan::c_class},
                        {&CLSID_AIPhantomZarn, &AIPhantomZarn::c_class}})
    if (Qebmo::GetInstance()->FindClass(*c.first) == nullptr) Qebmo::GetInstance()->RegisterClass(c.second);
  GameOptions::Create();
  GameOptions::SetUint("AIMaxSimulations.Shot", 6);
  GameOptions::SetBool("AIThreadedSimEnabled.Traversal", false);
  GameOptions::SetBool("AIThreadedSimEnabled.Shot", true);
  QebPtr<AISimulationManager> pSims = new AISimulationManager;
  pSims->Initialize();
  pSims->SetSimMode(AISimMode::kShot);
  GameJobPool::InstallTickHook(true);
  uint32_t auSums[2] = {0, 0};
  const uint32_t kWorkers[2] = {1, 4};
  for (int r = 0; r < 2; ++r) {
    GameJobPool::SetWorkerCount(kWorkers[r]);
    std::vector<std::unique_ptr<AISimJobTestJob>> jobs;
    for (int32_t i = 0; i < 6; ++i) {
      jobs.push_back(std::make_unique<AISimJobTestJob>(300 + static_cast<uint32_t>(i) * 37, 100));
      jobs.back()->Seed(static_cast<uint32_t>(i) * 7919u);
      jobs.back()->PrepareTest(i);
    }
    for (int pass = 0; pass < 6; ++pass) {
      for (auto& j : jobs)
        if (!j->IsDone()) j->Start();
      if (pass == 0) {
        EXPECT_EQ(GameJobPool::GetQueuedCount(), 6u);  // on the pool, not inline
      }
      EXPECT_FALSE(pSims->IsInMainUpdate());
      GameJobPool::RunAll();
    }
    std::vector<float> sums;
    for (auto& j : jobs) {
      EXPECT_TRUE(j->IsDone());
      sums.push_back(j->GetSum());
    }
    auSums[r] = LogicalData::Checksum(sums.data(), static_cast<uint32_t>(sums.size() * sizeof(float)));
  }
  GameJobPool::InstallTickHook(false);
  GameJobPool::SetWorkerCount(1);
  pSims->EndSimMode(false);
  pSims->OnRemoved();
  GameOptions::Release();
  EXPECT_EQ(auSums[0], auSums[1]);
  EXPECT_EQ(auSums[0], 3241444032u) << auSums[0];
}

TEST(AISimJobTest, AJobDestroyedWhileQueuedLeavesThePoolAndOthersStillRun) {
  QebAssertCapture asserts;
  if (Qebmo::GetInstance()->FindClass(CLSID_AISimulationState) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&AISimulationState::c_class);
  if (Qebmo::GetInstance()->FindClass(CLSID_PhysicsMan) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&PhysicsMan::c_class);
  if (Qebmo::GetInstance()->FindClass(CLSID_AIPhantomZarn) == nullptr)
    Qebmo::GetInstance()->RegisterClass(&AIPhantomZarn::c_class);
  GameOptions::Create();
  GameOptions::SetUint("AIMaxSimulations.Shot", 2);
  GameOptions::SetBool("AIThreadedSimEnabled.Shot", true);
  QebPtr<AISimulationManager> pSims = new AISimulationManager;
  pSims->Initialize();
  pSims->SetSimMode(AISimMode::kShot);
  GameJobPool::InstallTickHook(true);
  auto pGone = std::make_unique<AISimJobTestJob>(10, 100);
  AISimJobTestJob kept(10, 100);
  pGone->PrepareTest(0);
  kept.PrepareTest(1);
  pGone->Start();
  kept.Start();
  ASSERT_EQ(GameJobPool::GetQueuedCount(), 2u);
  // The match is torn down mid-search: the job goes before the pool runs.
  pGone.reset();
  EXPECT_EQ(GameJobPool::GetQueuedCount(), 1u);
  EXPECT_EQ(GameJobPool::RunAll(), 1u);
  EXPECT_TRUE(kept.IsDone());
  GameJobPool::InstallTickHook(false);
  pSims->EndSimMode(false);
  pSims->OnRemoved();
  GameOptions::Release();
}

}  // namespace

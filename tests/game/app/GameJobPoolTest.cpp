#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "game/app/GameJobPool.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XJobRandomScope.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xbase/XTThreadPool.h"

namespace {

// Each job records the thread it ran on under its own index.
struct Recorder {
  std::mutex lock;
  std::vector<std::thread::id> threads;
  std::vector<int> runs;
  explicit Recorder(size_t uCount) : threads(uCount), runs(uCount, 0) {}
};

void RecordJob(void* pContext, uint32_t uIndex) {
  auto* pRecorder = static_cast<Recorder*>(pContext);
  std::lock_guard<std::mutex> guard(pRecorder->lock);
  pRecorder->threads[uIndex] = std::this_thread::get_id();
  ++pRecorder->runs[uIndex];
}

class GameJobPoolTest : public ::testing::Test {
 protected:
  void TearDown() override {
    GameJobPool::SetMinCostPerWorker(1);
    GameJobPool::SetWorkerCount(1);
  }
};

TEST_F(GameJobPoolTest, ThreadsFollowTheQueuedCostAndEveryJobRunsOnce) {
  GameJobPool::SetWorkerCount(4);
  GameJobPool::SetMinCostPerWorker(16);
  struct Case {
    uint32_t uLight;
    uint32_t uHeavy;
    uint32_t uThreads;
  };
  // Below one full share the caller runs everything; each further full
  // share wakes one more thread, up to the worker count; a heavy job is a
  // share by itself.
  const std::array<Case, 7> cases = {
      {{0, 0, 0}, {1, 0, 1}, {15, 0, 1}, {32, 0, 2}, {63, 0, 3}, {400, 0, 4}, {3, 2, 4}}};
  for (const Case& c : cases) {
    const uint32_t uCount = c.uLight + c.uHeavy;
    Recorder recorder(uCount);
    for (uint32_t i = 0; i < uCount; ++i)
      GameJobPool::Queue(&RecordJob, &recorder, i,
                         i < c.uHeavy ? GameJobPool::kHeavyJob : GameJobPool::kLightJob);
    EXPECT_EQ(GameJobPool::RunAll(), uCount);
    EXPECT_EQ(GameJobPool::GetLastRunThreads(), c.uThreads) << c.uLight << " light, " << c.uHeavy << " heavy";
    for (uint32_t i = 0; i < uCount; ++i) EXPECT_EQ(recorder.runs[i], 1) << "job " << i;
    // The first share is the caller's own; with one share, so is every job.
    for (uint32_t i = 0; i < (c.uThreads == 1 ? uCount : std::min(uCount, 1u)); ++i)
      EXPECT_EQ(recorder.threads[i], std::this_thread::get_id()) << "job " << i;
  }
  // The pool holds no worker that no share could use.
  EXPECT_EQ(XTThreadPool::GetInstance()->GetWorkerCount(), 3u);
}

TEST_F(GameJobPoolTest, ByDefaultEveryJobMayHaveAShareAndTheCallerTakesTheFirst) {
  GameJobPool::SetWorkerCount(4);
  Recorder recorder(3);
  for (uint32_t i = 0; i < 3; ++i) GameJobPool::Queue(&RecordJob, &recorder, i);
  GameJobPool::RunAll();
  EXPECT_EQ(GameJobPool::GetLastRunThreads(), 3u);
  EXPECT_EQ(recorder.threads[0], std::this_thread::get_id());
  // The other shares went to the pool's workers.
  EXPECT_NE(recorder.threads[1], std::this_thread::get_id());
  EXPECT_NE(recorder.threads[2], std::this_thread::get_id());
}

// The shares run side by side: each job waits until every share has
// begun (at most a few seconds), which only holds when no thread runs two
// shares in turn. (The pool's workers take several tasks at each hold of
// its lock; a share given as one task left the first worker awake with
// every share while the others found nothing.)
struct Gathering {
  std::mutex lock;
  std::condition_variable arrived;
  uint32_t uStarted = 0;
  uint32_t uExpected = 0;
  std::vector<int> allMet;
};

void WaitForEveryShare(void* pContext, uint32_t uIndex) {
  auto* p = static_cast<Gathering*>(pContext);
  std::unique_lock<std::mutex> guard(p->lock);
  ++p->uStarted;
  p->arrived.notify_all();
  const bool bMet = p->arrived.wait_for(guard, std::chrono::seconds(5),
                                        [p] { return p->uStarted == p->uExpected; });
  p->allMet[uIndex] = bMet ? 1 : 0;
}

TEST_F(GameJobPoolTest, EveryShareRunsOnAThreadOfItsOwnAtTheSameTime) {
  for (const uint32_t uWorkers : {3u, 4u, 8u}) {
    SCOPED_TRACE(uWorkers);
    GameJobPool::SetWorkerCount(uWorkers);
    Gathering gathering;
    gathering.uExpected = uWorkers;
    gathering.allMet.assign(uWorkers, -1);
    for (uint32_t i = 0; i < uWorkers; ++i) GameJobPool::Queue(&WaitForEveryShare, &gathering, i);
    EXPECT_EQ(GameJobPool::RunAll(), uWorkers);
    EXPECT_EQ(GameJobPool::GetLastRunThreads(), uWorkers);
    for (uint32_t i = 0; i < uWorkers; ++i) EXPECT_EQ(gathering.allMet[i], 1) << "job " << i;
  }
}

// A world job never runs beside a simulation job: every simulation job of a
// run has finished before the run's first world job starts, on one worker
// or many and whatever order they were queued in (a simulation reads the
// live world that the world's jobs move).
struct Waves {
  std::atomic<uint32_t> uSimulationsDone{0};
  std::vector<uint32_t> seenByWorldJob;
};

void SimulationJob(void* pContext, uint32_t) {
  // Long enough that a world job run beside it would start first.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  static_cast<Waves*>(pContext)->uSimulationsDone.fetch_add(1);
}

void WorldJob(void* pContext, uint32_t uIndex) {
  auto* p = static_cast<Waves*>(pContext);
  p->seenByWorldJob[uIndex] = p->uSimulationsDone.load();
}

TEST_F(GameJobPoolTest, EverySimulationJobFinishesBeforeAnyWorldJobStarts) {
  for (const uint32_t uWorkers : {1u, 4u}) {
    SCOPED_TRACE(uWorkers);
    GameJobPool::SetWorkerCount(uWorkers);
    Waves waves;
    waves.seenByWorldJob.assign(4, 99);
    // World jobs queued first, between and after three simulations.
    for (uint32_t i = 0; i < 4; ++i) {
      GameJobPool::Queue(&WorldJob, &waves, i);
      if (i < 3)
        GameJobPool::Queue(&SimulationJob, &waves, i, GameJobPool::kHeavyJob, GameJobPool::kWave_Simulations);
    }
    EXPECT_EQ(GameJobPool::RunAll(), 7u);
    EXPECT_EQ(waves.uSimulationsDone.load(), 3u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(waves.seenByWorldJob[i], 3u) << "world job " << i;
  }
}

// A job may queue more work while a run is under way (a creature's death
// found by its own step): that work waits for the next run, runs once
// there, and nothing of the first run is run again.
struct Chain {
  std::vector<uint32_t> order;
};

void ChainedJob(void* pContext, uint32_t uIndex) {
  auto* p = static_cast<Chain*>(pContext);
  p->order.push_back(uIndex);
  if (uIndex < 10) GameJobPool::Queue(&ChainedJob, p, uIndex + 10);
}

TEST_F(GameJobPoolTest, AJobQueuedByARunningJobWaitsForTheNextRun) {
  Chain chain;
  GameJobPool::Queue(&ChainedJob, &chain, 0);
  GameJobPool::Queue(&ChainedJob, &chain, 1, GameJobPool::kHeavyJob, GameJobPool::kWave_Simulations);
  EXPECT_EQ(GameJobPool::RunAll(), 2u);
  EXPECT_EQ(chain.order, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(GameJobPool::GetQueuedCount(), 2u);
  EXPECT_EQ(GameJobPool::RunAll(), 2u);
  EXPECT_EQ(chain.order, (std::vector<uint32_t>{1, 0, 11, 10}));
  EXPECT_EQ(GameJobPool::RunAll(), 0u);
  EXPECT_EQ(chain.order.size(), 4u);
}

// Jobs whose code draws from the logical generator (a fault, which the
// pool reports): each job's draws come from a stream of its own, seeded
// from its place in its wave, so that they are the same on one thread or
// many, differ from job to job, and leave the match's stream untouched.
struct JobDraws {
  std::array<std::array<uint32_t, 3>, 8> values{};
};

void DrawingJob(void* pContext, uint32_t uIndex) {
  auto* p = static_cast<JobDraws*>(pContext);
  for (uint32_t& u : p->values[uIndex]) u = QebLogicalRandom();
}

TEST_F(GameJobPoolTest, AJobsLogicalDrawsAreItsOwnOnOneThreadOrManyAndLeaveTheMatchsStream) {
  const TaskManager::LogicalUpdateScope logical;
  std::vector<JobDraws> runs;
  for (const uint32_t uWorkers : {1u, 4u, 8u}) {
    GameJobPool::SetWorkerCount(uWorkers);
    QebLogicalRandomSeed(31);
    const uint32_t uDrawingBefore = XJobRandomScope::GetDrawingJobCount();
    JobDraws draws;
    // Heavy jobs: with several workers, each has a share of its own.
    for (uint32_t i = 0; i < 8; ++i)
      GameJobPool::Queue(&DrawingJob, &draws, i, GameJobPool::kHeavyJob, GameJobPool::kWave_Simulations);
    GameJobPool::RunAll();
    EXPECT_EQ(GameJobPool::GetLastRunThreads(), uWorkers);
    EXPECT_EQ(XJobRandomScope::GetDrawingJobCount() - uDrawingBefore, 8u) << uWorkers;
    XRandom reference;
    reference.Seed(31);
    EXPECT_EQ(QebLogicalRandom(), reference.Draw()) << uWorkers << " worker(s)";
    runs.push_back(draws);
  }
  for (size_t r = 1; r < runs.size(); ++r)
    for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(runs[r].values[i], runs[0].values[i]) << "run " << r << ", job " << i;
  for (uint32_t i = 1; i < 8; ++i) EXPECT_NE(runs[0].values[i], runs[0].values[0]) << "job " << i;
  // Outside a job the thread draws from the match's stream again.
  EXPECT_EQ(XJobRandomScope::Current(), nullptr);
}

}  // namespace

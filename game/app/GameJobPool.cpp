#include "game/app/GameJobPool.h"

#include <atomic>
#include <memory>

#include "game/app/GameApp.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/XJobRandomScope.h"
#include "qeb/xbase/XTTask.h"
#include "qeb/xbase/XTThreadPool.h"
#include "qeb/xbase/XTThreadPoolLocal.h"
#include "sys/base/SysThread.h"

namespace {

struct Job {
  GameJobPool::JobFn pfn;
  void* pContext;
  uint32_t uIndex;
  uint32_t uCost;
  GameJobPool::Wave eWave;
};

std::vector<Job> g_Jobs;
// The jobs of the run under way, and those of its wave under way.
std::vector<Job> g_Running;
std::vector<Job> g_Wave;
uint32_t g_uWorkers = 1;
uint32_t g_uMinCostPerWorker = 1;
uint32_t g_uLastRunThreads = 0;
bool g_bInstalled = false;

// The seed of the run under way: a job's logical draws (a fault of its
// code, reported) come from a stream of its own, seeded from this and the
// job's place in its wave, the same on one thread or many.
uint32_t g_uRunSeed = 0;
const Job* g_pWaveBase = nullptr;
std::atomic<bool> g_bDrawReported{false};

void RunRange(const Job* pFirst, const Job* pEnd) {
  sys::SetFloatRoundToNearest();
  for (const Job* p = pFirst; p != pEnd; ++p) {
    const uint32_t uPlace = static_cast<uint32_t>(p - g_pWaveBase);
    const XJobRandomScope draws(g_uRunSeed ^ ((uPlace + 1u) * 0x9E3779B9u));
    p->pfn(p->pContext, p->uIndex);
  }
}

void ReportJobDraw() {
  if (g_bDrawReported.exchange(true)) return;
  GameApp::Log(30, "GameJobPool",
               "A job drew from the match's random stream: its draws came from a stream of its own (the jobs' logic "
               "must take pre-drawn numbers)");
}

// One worker's contiguous share of the queue.
class RangeTask : public XTTask {
 public:
  void Run() override { RunRange(m_pFirst, m_pEnd); }
  const Job* m_pFirst = nullptr;
  const Job* m_pEnd = nullptr;
};

std::vector<std::unique_ptr<RangeTask>> g_Tasks;
// Where each worker's share of a wave ends.
std::vector<const Job*> g_Ends;

// The engine's thread pool with one worker fewer than the run's threads
// (the calling thread takes a share of its own), made on first use and
// made again when that number changes.
XTThreadPool* PoolWith(uint32_t uWorkers) {
  XTThreadPool* pPool = XTThreadPool::GetInstance();
  if (pPool->isInitialised() && pPool->GetWorkerCount() != uWorkers) {
    XTThreadPool::Release();
    pPool = XTThreadPool::GetInstance();
  }
  if (!pPool->isInitialised()) {
    pPool->SetName("GameJobPool");
    pPool->Initialise(uWorkers, -1, 0);
  }
  return pPool;
}

bool TickHook(float, float) {
  GameJobPool::RunAll();
  return false;
}

}  // namespace

void GameJobPool::SetWorkerCount(uint32_t uWorkers) { g_uWorkers = uWorkers == 0 ? 1 : (uWorkers > 64 ? 64 : uWorkers); }
uint32_t GameJobPool::GetWorkerCount() { return g_uWorkers; }

void GameJobPool::Queue(JobFn pfnJob, void* pContext, uint32_t uIndex, uint32_t uCost, Wave eWave) {
  if (pfnJob != nullptr)
    g_Jobs.push_back({pfnJob, pContext, uIndex, uCost == 0 ? kLightJob : uCost, eWave < kWaveCount ? eWave : kWave_World});
}

void GameJobPool::SetMinCostPerWorker(uint32_t uCost) { g_uMinCostPerWorker = uCost == 0 ? 1 : uCost; }
uint32_t GameJobPool::GetMinCostPerWorker() { return g_uMinCostPerWorker; }
uint32_t GameJobPool::GetLastRunThreads() { return g_uLastRunThreads; }

uint32_t GameJobPool::GetQueuedCount() { return static_cast<uint32_t>(g_Jobs.size()); }

uint32_t GameJobPool::Cancel(const void* pContext) {
  const size_t uBefore = g_Jobs.size();
  std::erase_if(g_Jobs, [pContext](const Job& job) { return job.pContext == pContext; });
  return static_cast<uint32_t>(uBefore - g_Jobs.size());
}

namespace {

// One wave's jobs, split into shares across the workers; answers the
// threads used.
uint32_t RunWave(std::vector<Job>& jobs) {
  const uint32_t uCount = static_cast<uint32_t>(jobs.size());
  uint64_t uTotalCost = 0;
  for (const Job& job : jobs) uTotalCost += job.uCost;
  // One thread per full minimum cost, at most one per job and per worker.
  uint64_t uThreads = uTotalCost / g_uMinCostPerWorker;
  if (uThreads > uCount) uThreads = uCount;
  if (uThreads > g_uWorkers) uThreads = g_uWorkers;
  const uint32_t uShares = uThreads == 0 ? 1 : static_cast<uint32_t>(uThreads);
  if (uShares <= 1) {
    RunRange(jobs.data(), jobs.data() + uCount);
    return uCount == 0 ? 0 : 1;
  }
  // Contiguous shares of about equal cost: share w takes jobs until its
  // running total reaches (w + 1) / shares of the whole, at least one job,
  // and leaves at least one job for each share after it.
  std::vector<const Job*>& ends = g_Ends;
  ends.assign(uShares, jobs.data() + uCount);
  uint32_t i = 0;
  uint64_t uRunning = 0;
  for (uint32_t w = 0; w + 1 < uShares; ++w) {
    const uint64_t uTarget = uTotalCost * (w + 1) / uShares;
    const uint32_t uLast = uCount - (uShares - 1 - w);
    do {
      uRunning += jobs[i].uCost;
      ++i;
    } while (i < uLast && uRunning < uTarget);
    ends[w] = jobs.data() + i;
  }
  XTThreadPool* pPool = PoolWith(g_uWorkers - 1);
  // A worker takes several tasks at each hold of the pool's lock and runs
  // them in turn: were each share one task, the first worker awake would
  // take every share and run them one after another while the others find
  // nothing. Each share is cut into that many consecutive pieces instead,
  // so that one take is one share, and only one worker per share is woken
  // (one that finishes early takes the next share left).
  constexpr uint32_t kPieces = XT_THREADPOOL_TASKS_PER_TAKE;
  const size_t uTasks = static_cast<size_t>(uShares) * kPieces;
  while (g_Tasks.size() < uTasks) g_Tasks.push_back(std::make_unique<RangeTask>());
  for (uint32_t w = 1; w < uShares; ++w) {
    const Job* pFirst = ends[w - 1];
    const size_t uJobs = static_cast<size_t>(ends[w] - pFirst);
    for (uint32_t k = 0; k < kPieces; ++k) {
      RangeTask& task = *g_Tasks[w * kPieces + k];
      task.m_pFirst = pFirst + uJobs * k / kPieces;
      task.m_pEnd = pFirst + uJobs * (k + 1) / kPieces;
      // An empty piece (a share of fewer jobs) is queued all the same, so
      // that a take never reaches into the next share.
      pPool->AddTask(&task);
    }
  }
  pPool->Start(uShares - 1);
  // The calling thread takes the first share instead of waiting idle.
  RunRange(jobs.data(), ends[0]);
  pPool->Wait();
  return uShares;
}

}  // namespace

uint32_t GameJobPool::RunAll() {
  // The queue is taken whole (a job may queue more for the next run); the
  // buffers keep their room from run to run, so a tick allocates nothing.
  g_Running.clear();
  g_Running.swap(g_Jobs);
  g_uLastRunThreads = 0;
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  const uint32_t uFrame = pTaskMan != nullptr ? pTaskMan->GetLogicalFrame() : 0u;
  // Each wave in queue order, the next only once the last has finished.
  for (uint32_t w = 0; w < kWaveCount; ++w) {
    g_Wave.clear();
    for (const Job& job : g_Running)
      if (job.eWave == w) g_Wave.push_back(job);
    g_uRunSeed = uFrame * 2654435761u + w;
    g_pWaveBase = g_Wave.data();
    const uint32_t uThreads = RunWave(g_Wave);
    if (uThreads > g_uLastRunThreads) g_uLastRunThreads = uThreads;
  }
  const uint32_t uRun = static_cast<uint32_t>(g_Running.size());
  g_Running.clear();
  return uRun;
}

void GameJobPool::InstallTickHook(bool bInstall) {
  XJobRandomScope::SetReportHook(bInstall ? &ReportJobDraw : nullptr);
  TaskMan::SetTickHook(TaskMan::kStep_JobPool, bInstall ? &TickHook : nullptr);
  g_bInstalled = bInstall;
  if (!bInstall) RunAll();
}

bool GameJobPool::IsInstalled() { return g_bInstalled; }

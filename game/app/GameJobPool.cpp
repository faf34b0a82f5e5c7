#include "game/app/GameJobPool.h"

#include <memory>

#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/XTTask.h"
#include "qeb/xbase/XTThreadPool.h"
#include "sys/base/SysThread.h"

namespace {

struct Job {
  GameJobPool::JobFn pfn;
  void* pContext;
  uint32_t uIndex;
};

std::vector<Job> g_Jobs;
uint32_t g_uWorkers = 1;
bool g_bInstalled = false;

void RunRange(const Job* pFirst, const Job* pEnd) {
  sys::SetFloatRoundToNearest();
  for (const Job* p = pFirst; p != pEnd; ++p) p->pfn(p->pContext, p->uIndex);
}

// One worker's contiguous share of the queue.
class RangeTask : public XTTask {
 public:
  void Run() override { RunRange(m_pFirst, m_pEnd); }
  const Job* m_pFirst = nullptr;
  const Job* m_pEnd = nullptr;
};

std::vector<std::unique_ptr<RangeTask>> g_Tasks;

// The engine's thread pool with the configured number of workers, made on
// first use and made again when that number changes.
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

void GameJobPool::Queue(JobFn pfnJob, void* pContext, uint32_t uIndex) {
  if (pfnJob != nullptr) g_Jobs.push_back({pfnJob, pContext, uIndex});
}

uint32_t GameJobPool::GetQueuedCount() { return static_cast<uint32_t>(g_Jobs.size()); }

uint32_t GameJobPool::Cancel(const void* pContext) {
  const size_t uBefore = g_Jobs.size();
  std::erase_if(g_Jobs, [pContext](const Job& job) { return job.pContext == pContext; });
  return static_cast<uint32_t>(uBefore - g_Jobs.size());
}

uint32_t GameJobPool::RunAll() {
  std::vector<Job> jobs;
  jobs.swap(g_Jobs);
  const uint32_t uCount = static_cast<uint32_t>(jobs.size());
  const uint32_t uWorkers = g_uWorkers < uCount ? g_uWorkers : (uCount == 0 ? 1 : uCount);
  if (uWorkers <= 1) {
    RunRange(jobs.data(), jobs.data() + uCount);
    return uCount;
  }
  XTThreadPool* pPool = PoolWith(g_uWorkers);
  while (g_Tasks.size() < uWorkers) g_Tasks.push_back(std::make_unique<RangeTask>());
  for (uint32_t w = 0; w < uWorkers; ++w) {
    g_Tasks[w]->m_pFirst = jobs.data() + uCount * w / uWorkers;
    g_Tasks[w]->m_pEnd = jobs.data() + uCount * (w + 1) / uWorkers;
    pPool->AddTask(g_Tasks[w].get());
  }
  pPool->Start();
  pPool->Wait();
  return uCount;
}

void GameJobPool::InstallTickHook(bool bInstall) {
  TaskMan::SetTickHook(TaskMan::kStep_JobPool, bInstall ? &TickHook : nullptr);
  g_bInstalled = bInstall;
  if (!bInstall) RunAll();
}

bool GameJobPool::IsInstalled() { return g_bInstalled; }

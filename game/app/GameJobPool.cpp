#include "game/app/GameJobPool.h"

#include <thread>

#include "game/app/TaskMan.h"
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

uint32_t GameJobPool::RunAll() {
  std::vector<Job> jobs;
  jobs.swap(g_Jobs);
  const uint32_t uCount = static_cast<uint32_t>(jobs.size());
  const uint32_t uWorkers = g_uWorkers < uCount ? g_uWorkers : (uCount == 0 ? 1 : uCount);
  if (uWorkers <= 1) {
    RunRange(jobs.data(), jobs.data() + uCount);
    return uCount;
  }
  std::vector<std::thread> threads;
  threads.reserve(uWorkers);
  for (uint32_t w = 0; w < uWorkers; ++w) {
    const uint32_t uFirst = uCount * w / uWorkers;
    const uint32_t uEnd = uCount * (w + 1) / uWorkers;
    threads.emplace_back(RunRange, jobs.data() + uFirst, jobs.data() + uEnd);
  }
  for (std::thread& t : threads) t.join();
  return uCount;
}

void GameJobPool::InstallTickHook(bool bInstall) {
  TaskMan::SetTickHook(TaskMan::kStep_JobPool, bInstall ? &TickHook : nullptr);
  g_bInstalled = bInstall;
  if (!bInstall) RunAll();
}

bool GameJobPool::IsInstalled() { return g_bInstalled; }

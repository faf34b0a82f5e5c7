// The game's job pool: work queued during the tree walk of a logic tick and
// run on worker threads while TaskMan waits (its job-pool step).
//
// Each job must write only its own data, so that the result is the same
// whatever the number of workers; jobs run in queue order on each worker,
// the queue split into contiguous shares. Workers set rounding to nearest
// before they run jobs, as every thread that runs logic does.
#pragma once

#include <cstdint>
#include <vector>

class GameJobPool {
 public:
  using JobFn = void (*)(void* pContext, uint32_t uIndex);

  // Worker threads for the next runs (1 runs the jobs on the calling thread).
  static void SetWorkerCount(uint32_t uWorkers);
  static uint32_t GetWorkerCount();
  static void Queue(JobFn pfnJob, void* pContext, uint32_t uIndex);
  // Runs every queued job and empties the queue; returns the jobs run.
  static uint32_t RunAll();
  static uint32_t GetQueuedCount();
  // Drops the queued jobs of a context that is going away (its owner is
  // destroyed before the next run); answers how many were dropped.
  static uint32_t Cancel(const void* pContext);
  // Makes RunAll TaskMan's job-pool step (or removes it). While it is not
  // installed, callers run their jobs inline.
  static void InstallTickHook(bool bInstall = true);
  static bool IsInstalled();
};

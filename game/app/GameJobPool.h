// The game's job pool: work queued during the tree walk of a logic tick and
// run on worker threads while TaskMan waits (its job-pool step).
//
// Each job must write only its own data, so that the result is the same
// whatever the number of workers; jobs run in queue order on each worker,
// the queue split into contiguous shares of about equal cost. The calling
// thread runs the first share itself. Workers set rounding to nearest
// before they run jobs, as every thread that runs logic does.
//
// Waking a worker costs more than many small jobs: a share is given a
// worker only when it holds at least the minimum cost per worker (1 by
// default, so that every job may have a thread of its own; the program
// raises it). A heavy job (an AI simulation) always gets a share of its own.
//
// The jobs run in two waves: the AI's simulations first, then the live
// world's jobs (physics, meshes, deaths) once every simulation job has
// finished. A simulation reads the live world (its physics table holds the
// live entities, its blasts measure the live creatures and objects), so no
// world job may move them while a simulation runs: on one worker or many,
// every simulation sees the world as the tree walk left it.
#pragma once

#include <cstdint>
#include <vector>

class GameJobPool {
 public:
  using JobFn = void (*)(void* pContext, uint32_t uIndex);

  // Worker threads for the next runs (1 runs the jobs on the calling thread).
  static void SetWorkerCount(uint32_t uWorkers);
  static uint32_t GetWorkerCount();
  // The cost of one ordinary job (a physics or mesh step).
  static constexpr uint32_t kLightJob = 1;
  // A job that outweighs any batch of light jobs.
  static constexpr uint32_t kHeavyJob = 1u << 20;
  // Which wave a job runs in (see above).
  enum Wave : uint32_t { kWave_Simulations = 0, kWave_World = 1, kWaveCount = 2 };
  static void Queue(JobFn pfnJob, void* pContext, uint32_t uIndex, uint32_t uCost = kLightJob,
                    Wave eWave = kWave_World);
  // The least queued cost worth waking one more thread for (0 reads as 1).
  static void SetMinCostPerWorker(uint32_t uCost);
  static uint32_t GetMinCostPerWorker();
  // The threads the last RunAll used (its largest wave), the calling thread
  // included.
  static uint32_t GetLastRunThreads();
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

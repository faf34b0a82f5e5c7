#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "qeb/xbase/XTTask.h"
#include "qeb/xbase/XTThreadPoolLocal.h"
#include "sys/base/SysThread.h"

namespace {

class EmptyTask : public XTTask {
 public:
  void Run() override {}
};

// 1,000 empty tasks: from Start to the return of Wait.
void BM_PoolEmptyTasks(benchmark::State& state) {
  XTThreadPoolLocal pool;
  pool.Initialise(static_cast<uint32_t>(state.range(0)), -1, -1);
  std::vector<EmptyTask> tasks(1000);
  for (auto _ : state) {
    state.PauseTiming();
    for (EmptyTask& t : tasks) pool.AddTask(&t);
    state.ResumeTiming();
    pool.Start();
    pool.Wait();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_PoolEmptyTasks)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A chain of 100 tasks, each waiting for the one before.
void BM_PoolDependentChain(benchmark::State& state) {
  XTThreadPoolLocal pool;
  pool.Initialise(static_cast<uint32_t>(state.range(0)), -1, -1);
  std::vector<EmptyTask> tasks(100);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 1; i < tasks.size(); ++i) tasks[i].DependsOn(&tasks[i - 1]);
    for (EmptyTask& t : tasks) pool.AddTask(&t);
    state.ResumeTiming();
    pool.Start();
    pool.Wait();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PoolDependentChain)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The hand-over of a logic tick: one task given to a pool of one worker and
// waited for, again and again (the main thread sleeps while the worker runs
// it, the worker sleeps until the next); and a pool of six workers given
// six tasks, as the animation pool's per-frame batch wakes them all. The
// CPU time is the whole process's: the sleeps' and wake-ups' cost on both
// sides.
void BM_PoolHandOver(benchmark::State& state) {
  const uint32_t uWorkers = static_cast<uint32_t>(state.range(0));
  XTThreadPoolLocal pool;
  pool.Initialise(uWorkers, -1, -1);
  std::vector<EmptyTask> tasks(uWorkers);
  for (auto _ : state) {
    for (EmptyTask& t : tasks) pool.AddTask(&t);
    pool.Start();
    pool.Wait();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolHandOver)
    ->Arg(1)
    ->Arg(6)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

}  // namespace

// Target: 10 million XRandom draws <= 60 ms.
#include <benchmark/benchmark.h>

#include "qeb/xbase/XRandom.h"

namespace {

void BM_XRandom10MillionDraws(benchmark::State& state) {
  XRandom r;
  r.Seed(12345);
  for (auto _ : state) {
    // Unsigned, so the sum may wrap; handing it to DoNotOptimize keeps the compiler from dropping
    // the draws.
    uint32_t acc = 0;
    for (int i = 0; i < 10000000; ++i) acc += r.Draw();
    benchmark::DoNotOptimize(acc);
  }
}
BENCHMARK(BM_XRandom10MillionDraws)->Unit(benchmark::kMillisecond);

}  // namespace

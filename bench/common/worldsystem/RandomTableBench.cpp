// The world's random table: a fill from a seed (10,000 draws, done once at
// the start of every random generation; target 200 us) and a read.
#include <benchmark/benchmark.h>

#include "common/worldsystem/WS_RandomTable.h"

namespace {

void BM_RandomTableFill(benchmark::State& state) {
  WS_RandomTable* pTable = WS_RandomTable::GetInstance();
  uint32_t uSeed = 1;
  for (auto _ : state) {
    pTable->Fill(uSeed++);
    benchmark::DoNotOptimize(pTable->GetValue(9999));
  }
}
BENCHMARK(BM_RandomTableFill)->Unit(benchmark::kMicrosecond);

void BM_RandomTableNext(benchmark::State& state) {
  WS_RandomTable* pTable = WS_RandomTable::GetInstance();
  pTable->Fill(7);
  for (auto _ : state) benchmark::DoNotOptimize(pTable->Next());
}
BENCHMARK(BM_RandomTableNext);

}  // namespace

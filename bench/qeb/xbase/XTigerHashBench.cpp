// Tiger throughput, reported in bytes per second.
#include <benchmark/benchmark.h>

#include <vector>

#include "qeb/xbase/XTigerHash.h"

namespace {

// Hashes one patterned buffer per iteration with a new hasher each time, so construction and
// finalising are part of the figure and weigh most at the 64-byte size.
void BM_XTigerHash(benchmark::State& state) {
  std::vector<uint8_t> data(static_cast<size_t>(state.range(0)));
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 31);
  for (auto _ : state) {
    XTigerHash h;
    h.Update(data.data(), static_cast<uint32_t>(data.size()));
    benchmark::DoNotOptimize(h.Finalise());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_XTigerHash)->Arg(64)->Arg(4096)->Arg(1 << 20);

}  // namespace

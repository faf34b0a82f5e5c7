// CRC-32 throughput.
#include <benchmark/benchmark.h>

#include <vector>

#include "qeb/qebhelp/QebCrc32.h"

namespace {

// Measures CRC-32 speed in two ways: over separate buffers of 4 KiB and 1 MiB, and as a running
// value updated with 64 KiB blocks.
void BM_CrcOfBuffer(benchmark::State& state) {
  std::vector<uint8_t> data(size_t(state.range(0)));
  // The cast keeps the low byte: indexes 0, 1 and 2 give 7, 138 and 13 (269 - 256).
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 131 + 7);
  uint32_t crc = 0;
  for (auto _ : state) {
    CrcOfBuffer({data.data(), uint32_t(data.size())}, crc);
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_CrcOfBuffer)->Arg(4096)->Arg(1 << 20);

void BM_CrcUpdateRunning(benchmark::State& state) {
  std::vector<uint8_t> data(1 << 16, 0x5A);
  uint32_t crc = 0;
  for (auto _ : state) {
    // The result of one iteration is the starting value of the next.
    CrcUpdate(crc, data.data(), uint32_t(data.size()));
    benchmark::DoNotOptimize(crc);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
}
BENCHMARK(BM_CrcUpdateRunning);

}  // namespace

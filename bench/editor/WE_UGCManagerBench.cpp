// The workshop manager: packing a 50 MB baked world into an asset archive
// with its script (target: at least 30 MB/s, memory at most twice the
// file), and a frame's step with nothing waiting (target: at most 0.05 ms).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/support/BenchDataRoot.h"
#include "editor/WE_UGCManager.h"

namespace {

namespace fs = std::filesystem;

// The peak resident memory so far, in bytes.
double PeakBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void BM_CreateAssetOf50MBWorld(benchmark::State& state) {
  const fs::path root = fs::temp_directory_path() / ("bench_ugc_manager_" + std::to_string(::getpid()));
  fs::remove_all(root);
  setenv("XDG_DATA_HOME", root.c_str(), 1);
  {
    const benchsupport::DataRoot storage(root.string());
    WE_UGCManager manager;
    manager.Initialise();
    const fs::path workspace = WE_UGCManager::WorkspaceHostFolder();
    const size_t uSize = 50u << 20;
    {
      // Bytes that deflate as a baked world's do: runs and noise, written
      // a megabyte at a time (the peak memory is the packing's).
      std::ofstream file(workspace / "Landscape.bkw", std::ios::binary);
      std::string chunk(1u << 20, '\0');
      uint32_t uSeed = 7;
      for (size_t uAt = 0; uAt < uSize; uAt += chunk.size()) {
        for (size_t i = 0; i < chunk.size(); ++i) {
          uSeed = uSeed * 1664525u + 1013904223u;
          const size_t uByte = uAt + i;
          chunk[i] =
              (uByte / 4096) % 3 == 0 ? static_cast<char>(uSeed >> 24) : static_cast<char>(uByte / 4096);
        }
        file.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      }
    }
    const double dBefore = PeakBytes();
    for (auto _ : state) {
      if (!manager.CreateAsset("Level.uga", "Level", "A level", WE_UGCManager::kKind_Level,
                               {"ugc_workspace:/Landscape.bkw"}, "ugc_workspace:/"))
        state.SkipWithError(manager.GetLastError().c_str());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * uSize));
    state.counters["peak_growth_MB"] = (PeakBytes() - dBefore) / 1048576.0;
    state.counters["file_MB"] = static_cast<double>(uSize) / 1048576.0;
  }
  fs::remove_all(root);
}
BENCHMARK(BM_CreateAssetOf50MBWorld)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_UpdateWithNothingPending(benchmark::State& state) {
  WE_UGCManager manager;
  for (auto _ : state) manager.Update();
  benchmark::DoNotOptimize(manager.GetUpdateCount());
}
BENCHMARK(BM_UpdateWithNothingPending);

}  // namespace

// The game's platform layer on the data folder's offline store target:
// start-up from Initialise until the storage runs (target <= 100 ms) and
// one pump of an idle stack in its watch step (target <= 20 us).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/netplay/Platform.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"

namespace {

// bootScripts: leads to the data folder for the benchmark's life.
struct PlatformBenchFiles {
  PlatformBenchFiles() : pFiles(QebGetDefaultFileSystem()) {
    if (pFiles) pFiles->AddRef();
    pRoot = XMultiStorage::Create();
    pRoot->AddStorage(pFiles);
    pRoot->AddAlias("bootScripts", (test_support::SourceDataFolder() + "/").c_str(), pFiles);
    QebSetDefaultFileSystem(pRoot.Get());
  }
  ~PlatformBenchFiles() {
    QebSetDefaultFileSystem(pFiles);
    if (pFiles) pFiles->Release();
  }
  IXStorage* pFiles;
  QebPtr<XMultiStorage> pRoot;
};

bool PlatformBenchPumpUntilWatch() {
  for (int i = 0; i < 1000000; ++i) {
    if (Platform::GetPumpStep() == Platform::kStep_Watch) return true;
    Platform::Pump(false);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return false;
}

void PlatformBenchClose() {
  Platform::Shutdown();
  for (int i = 0; i < 100000 && !Platform::IsPumpIdle(); ++i) {
    Platform::Pump(false);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void BM_PlatformBootToStorage(benchmark::State& state) {
  const PlatformBenchFiles files;
  for (auto _ : state) {
    Platform::Initialise();
    if (!PlatformBenchPumpUntilWatch() || Platform::IsOffline()) state.SkipWithError("the stack did not come up");
    state.PauseTiming();
    PlatformBenchClose();
    state.ResumeTiming();
  }
}
// The boot waits on the platform's threads: wall time bounds its run.
BENCHMARK(BM_PlatformBootToStorage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlatformPumpIdleStack(benchmark::State& state) {
  const PlatformBenchFiles files;
  Platform::Initialise();
  if (!PlatformBenchPumpUntilWatch()) state.SkipWithError("the stack did not come up");
  for (auto _ : state) Platform::Pump(false);
  PlatformBenchClose();
}
BENCHMARK(BM_PlatformPumpIdleStack)->Unit(benchmark::kMicrosecond);

}  // namespace

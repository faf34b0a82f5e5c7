// The offline store stack: start-up from the matron's creation until the
// storage runs (target ≤ 100 ms), and one idle pump pass of the store
// target's online part (target ≤ 20 µs).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "qeb/qebplatform/QebPlatformBridgeImpl.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformOnlineSteam.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebplatform/QebPlatformStorageImpl.h"
#include "qeb/qebplatform/QebPlatformTargetImpl.h"
#include "qeb/qebscript/Datum.h"
#include "tests/qeb/qebplatform/QebPlatformStackFiles.h"

namespace {

using namespace QebPlatform;

// Updates the matron until the method's result leaves kResult_Pending.
template <class THandle>
bool StoreStackWait(Matron& matron, const THandle& method) {
  // The loop gives up after 1,000,000 passes. With at least 50 µs of sleep in each, a stack stuck
  // in kResult_Pending returns false after 50 seconds or more instead of hanging the benchmark.
  for (int i = 0; i < 1000000; ++i) {
    matron.Update();
    // Settled is not the same as up: a result other than kResult_Running counts as failure. The
    // test comes before the sleep, so a step that settles on its first update costs no sleep in
    // the timing.
    if (method.GetResult() != kResult_Pending) return method.GetResult() == kResult_Running;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  return false;
}

struct StoreStackFolder {
  StoreStackFolder() {
    // The process id in the name keeps benchmark processes running at the same time out of each
    // other's folder, which the destructor deletes whole.
    dir = std::filesystem::temp_directory_path() /
          ("qeb_store_stack_bench_" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(dir);
    QebPlatformTest::WriteStackFiles(dir, "");
  }
  ~StoreStackFolder() { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

void StoreStackClose(Matron& matron) {
  matron.Stop();
  // Stop does not finish the shutdown by itself: the matron needs updates until its result is
  // neither running nor pending. This loop has no pass limit.
  while (matron.GetResult() == kResult_Running || matron.GetResult() == kResult_Pending) {
    matron.Update();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

void BM_StoreStackStartUpToStorage(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  const StoreStackFolder folder;
  const std::string strApplet = (folder.dir / "AppletConfig.txt").string();
  for (auto _ : state) {
    // Each object is opened on the one declared before it, so the reverse order of destruction
    // takes the storage first and the matron last.
    Matron matron;
    matron.Create(strApplet.c_str());
    Bridge bridge;
    Portal portal;
    Storage storage;
    bool bUp = StoreStackWait(matron, matron);
    // Once a step fails, bUp stays false and the later steps neither open nor wait.
    if (bUp) bridge.Open(matron, "");
    bUp = bUp && StoreStackWait(matron, bridge);
    if (bUp) portal.Open(bridge, {});
    bUp = bUp && StoreStackWait(matron, portal);
    if (bUp) storage.Open(portal);
    bUp = bUp && StoreStackWait(matron, storage);
    // SkipWithError does not leave the loop body, so the matron is still closed below.
    if (!bUp) state.SkipWithError("the stack did not come up");
    state.PauseTiming();
    StoreStackClose(matron);
    state.ResumeTiming();
  }
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_StoreStackStartUpToStorage)->Unit(benchmark::kMillisecond);

void BM_OnlinePartIdlePumpPass(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  {
    // The inner scope destroys the matron, the settings and the online part before ShutdownSystem
    // runs.
    const StoreStackFolder folder;
    Matron matron;
    matron.Create((folder.dir / "AppletConfig.txt").string().c_str());
    Bridge bridge;
    if (StoreStackWait(matron, matron)) bridge.Open(matron, "");
    if (!StoreStackWait(matron, bridge)) state.SkipWithError("the bridge did not open");
    // The pump thread runs the same pass; here the part runs on its own so
    // that only the pass is measured.
    const ImplPtr<OnlineSteam> online = new OnlineSteam;
    const QebPtr<QebScript::Datum> settings = new QebScript::Datum;
    online->Setup(matron.GetImpl()->GetConfig(), matron.GetImpl()->GetDataDict(), settings.Get(),
                 matron.GetImpl()->GetSwitch());
    for (auto _ : state) online->Update();
    StoreStackClose(matron);
  }
  QebScript::Datum::ShutdownSystem();
}
BENCHMARK(BM_OnlinePartIdlePumpPass)->Unit(benchmark::kMicrosecond);

}  // namespace

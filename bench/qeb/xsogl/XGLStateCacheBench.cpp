// The state cache: redundant Enable, BindBuffer and BlendFunc calls (target
// under 5 ns each and no driver call), and a frame's flush of 10,000
// deferred deletions (target one driver call per kind).
#include <benchmark/benchmark.h>

#include <vector>

#include "XGLFakeDriver.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"

namespace {

// The recording driver with a context of display 1 current on it.
struct XGLBenchSetup {
  XGLBenchSetup() {
    d.InstallAndInitialise();
    context.Create(1, &host, nullptr);
    d.bRecord = false;
    d.ClearCalls();
  }
  ~XGLBenchSetup() {
    XGLWindows::GetInstance()->SetContext(nullptr);
    d.bRecord = true;
  }
  XGLFakeDriver& d = XGLFakeDriver::Get();
  XGLTestHost host;
  XGLContext context;
};

void BM_XGLRedundantStateChanges(benchmark::State& state) {
  XGLBenchSetup setup;
  XGLWindows* gl = XGLWindows::GetInstance();
  gl->Enable(XGL_DEPTH_TEST);
  gl->BindBuffer(XGL_ARRAY_BUFFER, 5);
  gl->BlendFunc(XGL_ONE, XGL_ONE);
  setup.d.ClearCalls();
  for (auto _ : state) {
    benchmark::DoNotOptimize(gl->Enable(XGL_DEPTH_TEST));
    benchmark::DoNotOptimize(gl->BindBuffer(XGL_ARRAY_BUFFER, 5));
    gl->BlendFunc(XGL_ONE, XGL_ONE);
  }
  state.SetItemsProcessed(state.iterations() * 3);
  state.counters["driver_calls"] = static_cast<double>(setup.d.uCallCount);
  state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * 3,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_XGLRedundantStateChanges)->Iterations(1000000 / 3 + 1);

void BM_XGLFlushTenThousandDeletions(benchmark::State& state) {
  XGLBenchSetup setup;
  XGLWindows* gl = XGLWindows::GetInstance();
  std::vector<uint32_t> names(5000);
  for (size_t i = 0; i < names.size(); ++i) names[i] = static_cast<uint32_t>(i + 1);
  uint64_t uFlushes = 0;
  for (auto _ : state) {
    gl->DeleteBuffers(static_cast<int32_t>(names.size()), names.data());
    gl->DeleteTextures(static_cast<int32_t>(names.size()), names.data());
    gl->FlushDeletedObjects();
    ++uFlushes;
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  // Past the first flush every flush deletes one frame's queue of each kind.
  state.counters["driver_calls_per_flush"] =
      uFlushes > 1 ? static_cast<double>(setup.d.uCallCount) / static_cast<double>(uFlushes - 1) : 0.0;
}
BENCHMARK(BM_XGLFlushTenThousandDeletions);

}  // namespace

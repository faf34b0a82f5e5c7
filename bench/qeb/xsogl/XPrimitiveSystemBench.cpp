// The primitive system's layer work on the recording driver: 19,999 glyph
// records (a full layer) sorted, merged and built into batches (target:
// under 2 ms, no allocation per record), beside a plain std::stable_sort of
// as many pointers in the same run (target: the layer within 4 times its
// time), and the same layer drawn through the recording driver.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "XGLFakeDriver.h"
#include "bench/support/BenchAllocationCount.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xsogl/XGLContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLPrimitiveSystem.h"

namespace {

constexpr int32_t kRecords = 19999;

// A page of text: glyphs of a few font pages, in the order text is laid
// out (textures alternate, orders by line).
void AddGlyphs(XPrimitiveSystem& system) {
  const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  const float afUV[4] = {0.0f, 0.0f, 0.0625f, 0.0625f};
  for (int32_t i = 0; i < kRecords; ++i)
    system.AddFontQuad(0, 1u + static_cast<uint32_t>(i % 3), afUV, static_cast<float>(i % 120) * 8.0f - 480.0f,
                       static_cast<float>(i / 120) * -12.0f + 270.0f, 8.0f, 12.0f, 0.0f, (i / 120) % 4, afColour,
                       0, nullptr);
}

void BM_PrimitiveLayerSortMergeBuild(benchmark::State& state) {
  XOpenGLPrimitiveSystem system;
  system.Initialise(2, kRecords, false);
  AddGlyphs(system);
  system.BuildBatches(0);  // the scratch arrays grow once
  uint64_t uAllocations = 0;
  for (auto _ : state) {
    state.PauseTiming();
    system.ResetLayers();
    AddGlyphs(system);
    const uint64_t uBefore = BenchAllocationCount();
    state.ResumeTiming();
    system.BuildBatches(0);
    uAllocations += BenchAllocationCount() - uBefore;
    benchmark::DoNotOptimize(system.GetScratchVertices().data());
  }
  state.counters["allocations_per_layer"] =
      static_cast<double>(uAllocations) / static_cast<double>(state.iterations());
  state.counters["batches"] = static_cast<double>(system.GetLayer(0)->m_BatchCount);
}
BENCHMARK(BM_PrimitiveLayerSortMergeBuild)->Unit(benchmark::kMicrosecond);

// The yardstick: a stable sort of as many pointers by one integer key.
void BM_StableSortOfAsManyPointers(benchmark::State& state) {
  std::vector<int32_t> keys(kRecords);
  for (int32_t i = 0; i < kRecords; ++i) keys[static_cast<size_t>(i)] = (i * 7919) % 97;
  std::vector<const int32_t*> pointers(kRecords);
  for (auto _ : state) {
    state.PauseTiming();
    for (int32_t i = 0; i < kRecords; ++i) pointers[static_cast<size_t>(i)] = &keys[static_cast<size_t>(i)];
    state.ResumeTiming();
    std::stable_sort(pointers.begin(), pointers.end(), [](const int32_t* a, const int32_t* b) { return *a < *b; });
    benchmark::DoNotOptimize(pointers.data());
  }
}
BENCHMARK(BM_StableSortOfAsManyPointers)->Unit(benchmark::kMicrosecond);

void BM_PrimitiveLayerDrawnOnTheRecordingDriver(benchmark::State& state) {
  XGLFakeDriver& d = XGLFakeDriver::Get();
  d.InstallAndInitialise();
  d.bRecord = false;
  XGLTestHost host;
  XGLContext context;
  context.Create(1, &host, nullptr);
  {
    XOpenGLPrimitiveSystem system;
    system.Initialise(2, kRecords, false);
    XMatrix4f vp;
    const int32_t aiViewport[4] = {0, 0, 1920, 1080};
    for (auto _ : state) {
      state.PauseTiming();
      AddGlyphs(system);
      state.ResumeTiming();
      system.DrawLayer(0, vp, aiViewport);
    }
  }
  XGLWindows::GetInstance()->SetContext(nullptr);
}
BENCHMARK(BM_PrimitiveLayerDrawnOnTheRecordingDriver)->Unit(benchmark::kMicrosecond);

}  // namespace

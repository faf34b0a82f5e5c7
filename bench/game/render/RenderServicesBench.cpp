// The render services that run every frame or on every missing file: the
// post-processor's effect step with five pending records, and the
// file-event handler's decision on a name.
#include <benchmark/benchmark.h>

#include <chrono>

#include "game/app/FileEventHandler.h"
#include "bench/game/render/ExplosionRecordsDatum.h"
#include "game/render/PostProcessor.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace {

void BM_UpdateEffectsWithFivePendingSlots(benchmark::State& state) {
  QebScript::Datum::InitSystem();
  const QebPtr<QebScript::Datum> pRoot = benchsupport::MakeFiveExplosionRecords();
  PostProcessor* p = PostProcessor::GetInstance();
  // Every step needs five freshly pending records, and reloading them costs
  // far more than the step: only the step itself is timed (pausing the
  // benchmark's own clock costs microseconds per iteration).
  for (auto _ : state) {
    p->Reset();
    p->LoadExplosionEffects(pRoot.Get());
    const auto start = std::chrono::steady_clock::now();
    p->UpdateEffects();
    const auto stop = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(p->GetEffectMode());
    state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  PostProcessor::DestroyInstance();
}
BENCHMARK(BM_UpdateEffectsWithFivePendingSlots)->UseManualTime();

void BM_IsCriticalFile(benchmark::State& state) {
  FileEventHandler handler(nullptr);
  const char* const kNames[] = {"root:/UserLandscapes/a.lvl", "ROOT:/ENG.TXT", "scripts:/Scripts/Worlds/A.xml",
                                "x.wad", "common:/ProfileDB"};
  size_t u = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(handler.IsCriticalFile(kNames[u]));
    u = (u + 1) % 5;
  }
}
BENCHMARK(BM_IsCriticalFile);

}  // namespace

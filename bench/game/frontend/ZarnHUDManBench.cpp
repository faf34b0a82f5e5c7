// The HUD's logic tick with every pool busy (48 rising damage numbers, 12
// crate pop-ups, the panels and markers), and the save and compare of its
// logical blocks (the manager's input and the 48 damage numbers).
#include <benchmark/benchmark.h>

#include <vector>

#include "game/frontend/ZarnHUDCrateContents.h"
#include "game/frontend/ZarnHUDDamage.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/input/LogicalGuiInput.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// Each benchmark builds its own HUD here and must call OnRemoved on it before its pointer goes out
// of scope.
QebPtr<ZarnHUDMan> ZarnHUDManBenchMakeHud() {
  LogicalGuiInput::Shutdown();
  QebPtr<ZarnHUDMan> pHud(new ZarnHUDMan);
  pHud->Initialize();
  return pHud;
}

void ZarnHUDManBenchLogicUpdateAllPoolsActive(benchmark::State& state) {
  QebPtr<ZarnHUDMan> pHud = ZarnHUDManBenchMakeHud();
  float fTime = 0.0f;
  for (auto _ : state) {
    // Keep every pool busy: restart whatever went idle.
    state.PauseTiming();
    for (int32_t i = 0; i < ZarnHUDMan::kNumDamageNumbers; ++i)
      if (pHud->GetDamageNumber(i)->IsIdle()) pHud->GetDamageNumber(i)->Start(0, 0, 0, 10, 0);
    for (int32_t i = 0; i < ZarnHUDMan::kNumCrateContents; ++i)
      if (!pHud->GetCrateContents(i)->IsActive()) pHud->GetCrateContents(i)->Start(0, 0, 0, 1, 0);
    state.ResumeTiming();
    // Time only moves forward, one logic step per pass, so running pop-ups age and finish during
    // the run; that is why the refill above sits inside the loop.
    fTime += TaskMan::kLogicStep;
    pHud->LogicUpdate(fTime);
    // The children are stepped by hand after the manager, and the suspend flag is read at that
    // point, so a child the manager has just suspended or woken is treated by its new state.
    ForEachTaskChild(pHud.Get(), [&](TaskObject* p) {
      if ((p->GetFlags() & TaskObject::kLogicSuspended) == 0) p->LogicUpdate(fTime);
    });
  }
  pHud->OnRemoved();
}
BENCHMARK(ZarnHUDManBenchLogicUpdateAllPoolsActive);

void ZarnHUDManBenchSaveAndCompareBlocks(benchmark::State& state) {
  QebPtr<ZarnHUDMan> pHud = ZarnHUDManBenchMakeHud();
  // The manager comes first, then the damage numbers by index. The size, save and compare loops
  // all walk this one list, which keeps each object at the same offset in both buffers.
  std::vector<TaskObject*> objects{pHud.Get()};
  for (int32_t i = 0; i < ZarnHUDMan::kNumDamageNumbers; ++i) objects.push_back(pHud->GetDamageNumber(i));
  uint32_t uSize = 0;
  for (TaskObject* p : objects) uSize += p->GetDataSize();
  std::vector<uint8_t> a(uSize), b(uSize);
  uint32_t uAt = 0;
  // The reference copy is saved once, outside the timing. Nothing updates the HUD afterwards, so
  // each pass saves and compares an unchanged state.
  for (TaskObject* p : objects) uAt += p->SaveData(b.data() + uAt);
  for (auto _ : state) {
    uAt = 0;
    for (TaskObject* p : objects) uAt += p->SaveData(a.data() + uAt);
    uint32_t uDifferences = 0;
    uAt = 0;
    for (TaskObject* p : objects) uAt += p->CompareData(a.data() + uAt, b.data() + uAt, &uDifferences, 0);
    benchmark::DoNotOptimize(uDifferences);
  }
  pHud->OnRemoved();
}
BENCHMARK(ZarnHUDManBenchSaveAndCompareBlocks);

}  // namespace

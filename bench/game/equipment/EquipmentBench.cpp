// The equipment table's accessors and name lookup, the tweak cache's
// look-up, one entity's shock damage and push, and loading the game's 126
// equipment files (the source tree's data folder).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/TweakCache.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "tests/support/SourceData.h"

namespace {

// Measures equipment lookups, blast arithmetic and a full load of the data. The benchmarks that
// load the table first mount the source tree's folder as the default file system, which happens
// once per process however many of them run. Each load is paired with an unload, so no benchmark
// leaves the table loaded for the next.
void MountEquipmentData() {
  static bool s_bMounted = false;
  if (s_bMounted) return;
  s_bMounted = true;
  const std::string folder = test_support::SourceDataFolder();
  IXStorage* pFiles = QebGetDefaultFileSystem();
  pFiles->AddRef();
  XMultiStorage* pRoot = XMultiStorage::Create();
  pRoot->AddRef();
  // The previous default file system becomes a storage of the new root and also serves the scripts
  // alias.
  pRoot->AddStorage(pFiles);
  pRoot->AddAlias("scripts", folder.c_str(), pFiles);
  QebSetDefaultFileSystem(pRoot);
  pRoot->Release();
}

void BM_EquipEnumAccessor(benchmark::State& state) {
  int32_t id = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EquipEnum::GetPayloadID(id));
    // Walks ids 0 to 125 and wraps, so the time is an average over 126 entries.
    id = id == 125 ? 0 : id + 1;
  }
}
BENCHMARK(BM_EquipEnumAccessor);

void BM_FindEquipID(benchmark::State& state) {
  const char* const kNames[] = {"Bazooka", "SuperFlatulenceSheep", "kx7sentrygun", "VozuzurUzadirBombWhite",
                                "Nope"};
  uint32_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(EquipEnum::FindEquipID(kNames[i]));
    // The modulus must match the number of names above, or the index leaves the array.
    i = (i + 1) % 5;
  }
}
BENCHMARK(BM_FindEquipID);

void BM_TweakCacheGetDatum(benchmark::State& state) {
  MountEquipmentData();
  EquipData::Load();
  uint32_t uHash = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(TweakCache::GetDatum(uHash));
    // Cycles through 1 to 200; zero is never looked up.
    uHash = uHash == 200 ? 1 : uHash + 1;
  }
  EquipData::Unload();
}
BENCHMARK(BM_TweakCacheGetDatum);

void BM_ShockDamageAndPush(benchmark::State& state) {
  ExplosionDesc desc(100.0f, 100.0f);
  desc.m_SimulationID = 1;
  desc.m_PushYOffset = 4.0f;
  desc.m_ShockRangeMin = 10.0f;
  desc.m_ShockRangeMax = 60.0f;
  desc.m_ShockDamageMin = 10.0f;
  desc.m_ShockDamageMax = 45.0f;
  desc.m_PushRangeMin = 10.0f;
  desc.m_PushRangeMax = 70.0f;
  desc.m_PushForceMin = 2.0f;
  desc.m_PushForceMax = 8.0f;
  // Runs once the range fields above are filled in.
  desc.CalculateRange();
  XVector2f pos{120.0f, 90.0f};
  for (auto _ : state) {
    const float fDistSq = (pos.x - 100.0f) * (pos.x - 100.0f) + (pos.y - 100.0f) * (pos.y - 100.0f);
    benchmark::DoNotOptimize(desc.GetShockDamageAt(fDistSq));
    benchmark::DoNotOptimize(desc.GetPushVector(pos, fDistSq));
    // With y fixed 10 units off the centre, x runs from 100 to 161 and wraps. The distance goes
    // from 10, the minimum shock range, to about 61.8, just past the maximum of 60 but still
    // inside the push range of 70.
    pos.x = pos.x > 160.0f ? 100.0f : pos.x + 1.0f;
  }
}
BENCHMARK(BM_ShockDamageAndPush);

void BM_LoadAllEquipmentFiles(benchmark::State& state) {
  MountEquipmentData();
  for (auto _ : state) {
    // Both calls are inside the timed loop, so the figure covers loading and unloading together.
    EquipData::Load();
    EquipData::Unload();
  }
}
BENCHMARK(BM_LoadAllEquipmentFiles)->Unit(benchmark::kMillisecond);

}  // namespace

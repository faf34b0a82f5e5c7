// The remembered UI settings' snapshot operations: save, compare and
// checksum of the 1880-byte block.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/frontend/UISettings.h"
#include "qeb/xbase/QebPtr.h"

namespace {

void UISettingsBenchSaveCompareChecksum(benchmark::State& state) {
  QebPtr<UISettings> pSettings(new UISettings);
  const uint32_t uSize = pSettings->GetDataSize();
  std::vector<uint8_t> a(uSize), b(uSize);
  pSettings->SaveData(b.data());
  for (auto _ : state) {
    pSettings->SaveData(a.data());
    uint32_t uDifferences = 0;
    benchmark::DoNotOptimize(pSettings->CompareData(a.data(), b.data(), &uDifferences, 0));
    benchmark::DoNotOptimize(pSettings->GetDataChecksum());
  }
}
BENCHMARK(UISettingsBenchSaveCompareChecksum);

}  // namespace

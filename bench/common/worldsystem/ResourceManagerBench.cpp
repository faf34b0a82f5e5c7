// Targets: BuildCollisionMask of an opaque 2048 x 2048 picture <= 10 ms;
// WS_StateGridBit::GetBit <= 2 ns; FindThemeByName among 1,000 themes
// <= 20 us; GetResourceByID <= 10 ns; FindResourceByName among 40,000
// textures <= 200 us.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_StateGridBit.h"

namespace {

void BM_BuildCollisionMaskOpaque2048(benchmark::State& state) {
  // Every byte is 255, alpha included, so no pixel is transparent. The buffer is filled once,
  // outside the timed loop.
  const std::vector<uint8_t> pixels(2048u * 2048u * 4u, 255);
  WSRM_Texture texture;
  for (auto _ : state) {
    texture.BuildCollisionMask(pixels.data(), 2048, 2048, 1, 4);
    benchmark::DoNotOptimize(texture.GetCollisionMasksCount());
  }
}
BENCHMARK(BM_BuildCollisionMaskOpaque2048)->Unit(benchmark::kMillisecond);

void BM_StateGridGetBit(benchmark::State& state) {
  WS_StateGridBit grid;
  grid.Initialise(1024, 512, 0);
  // Sets the bits where x is a multiple of 5 and y a multiple of 3, 205 x 171 = 35,055 of them, so
  // the reads below meet both values.
  for (uint32_t y = 0; y < 512; y += 3)
    for (uint32_t x = 0; x < 1024; x += 5) grid.SetBit(x, y, true);
  uint32_t x = 0, y = 0, uSum = 0;
  for (auto _ : state) {
    uSum += grid.GetBit(x, y) ? 1u : 0u;
    // The masks are the grid's width and height less one and wrap only because both are powers of
    // two: x = 1017 goes to 1054, then to 30. Resize the grid and the masks together.
    x = (x + 37) & 1023;
    y = (y + 11) & 511;
  }
  // Using the sum keeps the reads from being optimised away.
  benchmark::DoNotOptimize(uSum);
}
BENCHMARK(BM_StateGridGetBit);

// The last of 999 themes (every slot but the reserved index 0).
void BM_FindThemeByNameAmong1000(benchmark::State& state) {
  WSRM_ThemeManager themes;
  themes.Initialise();
  char szName[32];
  for (uint32_t i = 1; i < WSRM_ThemeManager::kMaxThemes; ++i) {
    std::snprintf(szName, sizeof(szName), "Theme%04u", i);
    themes.AddTheme(szName);
  }
  // The name is stored as "Theme0999" but sought with a small t, so a match needs a comparison
  // that ignores case.
  for (auto _ : state) benchmark::DoNotOptimize(themes.FindThemeByName("theme0999"));
}
BENCHMARK(BM_FindThemeByNameAmong1000)->Unit(benchmark::kMicrosecond);

// 40,000 textures in the texture table.
WSRM_System* FullTextureTable() {
  WSRM_System* pSystem = WSRM_System::GetInstance();
  // Both lookup benchmarks share the singleton's table and neither destroys it, so a full count
  // lets later calls skip the costly fill.
  if (pSystem->GetManager(RM_TYPE_TEXTURE).GetCount() == WSRM_System::kTextureCapacity) return pSystem;
  pSystem->InitialiseTables(2, "/base", false, false);
  char szPath[64];
  for (uint32_t i = 1; i <= WSRM_System::kTextureCapacity; ++i) {
    std::snprintf(szPath, sizeof(szPath), "textures/set%02u/tex%05u.png", i % 40, i);
    pSystem->CreateResource(XID(RM_TYPE_TEXTURE, static_cast<uint16_t>(i)).ToU32(), szPath);
  }
  return pSystem;
}

void BM_GetResourceByID(benchmark::State& state) {
  WSRM_System* pSystem = FullTextureTable();
  uint32_t uIndex = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pSystem->GetResourceByID(XID(RM_TYPE_TEXTURE, static_cast<uint16_t>(uIndex)).ToU32()));
    // The remainder is taken before the sum, so the step is 919: 1, 920, 1839.
    uIndex = uIndex < WSRM_System::kTextureCapacity ? uIndex + 7919 % 1000 : 1;
  }
}
BENCHMARK(BM_GetResourceByID);

// The last texture of the table: every slot is passed over by its hash.
void BM_FindResourceByNameAmong40000(benchmark::State& state) {
  WSRM_System* pSystem = FullTextureTable();
  // Index 40,000 gives 40000 % 40 = 0, hence "set00"; this path must follow the format used in the
  // fill.
  for (auto _ : state)
    benchmark::DoNotOptimize(pSystem->FindResourceByName("textures/set00/tex40000.png", RM_TYPE_TEXTURE));
}
BENCHMARK(BM_FindResourceByNameAmong40000)->Unit(benchmark::kMicrosecond);

}  // namespace

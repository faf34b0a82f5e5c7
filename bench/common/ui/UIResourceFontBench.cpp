// The UI resource registry's look-up by name, the font manager's master
// page rebuild and the boxed text layout, on DejaVu Sans (fonts-dejavu-core).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/common/ui/UIBenchFont.h"
#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/FM_FontTable.h"
#include "common/ui/cRM_Resource.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVUZ_Paths.h"

namespace {

// Made on the first call and shared by both font benchmarks, so glyphs and the box set by one are
// still there for the other. A null result is kept too, and each caller then skips.
FM_Font* BenchFont() {
  static FM_Font* s_pFont = uibench::BenchFont(12);
  return s_pFont;
}

void BM_MasterPageRebuild5000Glyphs(benchmark::State& state) {
  FM_Font* pFont = BenchFont();
  if (!pFont) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  // Asks for characters from 0x21 upwards until the table holds 5000 glyphs or the 16-bit codes
  // run out, so the glyphs counter reports the number really reached. A repeated run that finds
  // 5000 already there adds none.
  for (uint32_t c = 0x21; c < 0xFFFF && pFont->GetTable()->GetGlyphList().size() < 5000; ++c) pFont->GetGlyphFor(static_cast<uint16_t>(c));
  bool bTooSmall = false;
  for (auto _ : state) {
    const auto& page = FM_FontManager::GetInstance()->BuildMasterPageImage(2048.0f, bTooSmall);
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["glyphs"] = static_cast<double>(pFont->GetTable()->GetGlyphList().size());
  state.counters["too_small"] = bTooSmall ? 1 : 0;
}
BENCHMARK(BM_MasterPageRebuild5000Glyphs)->Unit(benchmark::kMillisecond);

void BM_BoxedLayout40Characters(benchmark::State& state) {
  FM_Font* pFont = BenchFont();
  if (!pFont) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  // Set once before the loop, so only the layout is timed.
  pFont->SetBox(0, 0, 120, 100);
  const std::u16string strText = u"The quick brown fox jumps over lazy dogs";
  for (auto _ : state) benchmark::DoNotOptimize(pFont->LayoutBoxedText(strText));
}
BENCHMARK(BM_BoxedLayout40Characters);

void BM_ResourceLookupAmong2000Textures(benchmark::State& state) {
  cRM_System* pSystem = cRM_System::GetInstance();
  pSystem->Initialise(nullptr, 2, false);
  for (int i = 1; i <= 2000; ++i) {
    cRM_Resource* p = pSystem->CreateResource(cRM_System::kTypeTexture, i);
    // The stored name carries the whole path, while the look-ups below pass the bare file name.
    p->SetFileName(("root:/UIData/textures/ui/texture_" + std::to_string(i) + ".png").c_str());
  }
  int i = 0;
  const std::string names[4] = {"texture_1.png", "texture_1000.png", "texture_2000.png", "missing.png"};
  // The mask cycles through the four names (0, 1, 2, 3, 0), so the time is a mean over the first,
  // middle, last and an absent texture.
  for (auto _ : state) benchmark::DoNotOptimize(pSystem->FindResource(names[i++ & 3].c_str(), 0));
  // The registry outlives this function, and a repeated run creates ids 1 to 2000 again.
  pSystem->DestroyAllResources();
}
BENCHMARK(BM_ResourceLookupAmong2000Textures)->Unit(benchmark::kMicrosecond);

}  // namespace

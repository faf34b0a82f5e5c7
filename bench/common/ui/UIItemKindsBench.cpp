// The front end's item kinds: the render of 200 text items of 40
// characters (the records only) on DejaVu Sans (fonts-dejavu-core), and the
// style guide's load of 1,000 styles.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/ui/UIBenchFont.h"
#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVI2_StyleGuide.h"
#include "tests/support/PrimitiveRecords.h"

namespace UIItemKindsBench {

// DejaVu Sans at 16 pixels as the default font; null when not installed.
FM_Font* BenchFont() {
  static FM_Font* s_pFont = [] {
    FM_Font* pFont = uibench::BenchFont(16);
    if (pFont) {
      FM_FontManager::GetInstance()->SetDefaultFont(pFont);
      FM_FontManager::GetInstance()->Update();
    }
    return pFont;
  }();
  return s_pFont;
}

void BM_Render200TextItemsOf40Characters(benchmark::State& state) {
  FM_Font* pFont = BenchFont();
  if (!pFont) {
    state.SkipWithError("DejaVu Sans is not installed");
    return;
  }
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  p2D->Initialise({}, {}, false, nullptr, nullptr);
  test_support::InstalledRenderManager rm;
  XPrimitiveSystem& primitives = rm.Primitives();
  cVI2_2DScene scene;
  scene.Initialise(0);
  for (uint16_t i = 2; i < 202; ++i) {
    auto* pText =
        static_cast<cVI2_2DTxt*>(scene.CreateItem(VI2UI_TYPE_TEXT, XID(VI2UI_TYPE_TEXT, i).ToU32(), 0));
    pText->SetFont(pFont);
    pText->m_wrappable = i % 2;
    pText->SetRect(static_cast<float>(i % 5) * 300.0f - 600.0f, static_cast<float>(i % 40) * 20.0f - 400.0f,
                   400.0f, 40.0f);
    pText->SetText("The quick brown fox jumps over lazy dogs", false);
    pText->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
  }
  scene.Update(0.0, 1.0f / 60.0f);
  for (auto _ : state) {
    // The layers hold one frame's records, as a frame empties them.
    primitives.ResetLayers();
    for (uint16_t i = 2; i < 202; ++i) scene.GetItem(i)->Render();
  }
  size_t uRecords = 0;
  for (int32_t i = 0; i < XPRIM_MAX_LAYERS; ++i) uRecords += rm.Records(i).size();
  state.counters["records"] = static_cast<double>(uRecords);
}
BENCHMARK(BM_Render200TextItemsOf40Characters)->Unit(benchmark::kMicrosecond);

void BM_StyleGuideLoad1000Styles(benchmark::State& state) {
  // 1,000 style blocks of three states each, 99 to a type: each type's
  // group holds 99 styles, so the blocks past its fill are read and refused
  // as a full group's are.
  std::string strGuide;
  const char* const kTypes[] = {"[button]", "[tabbutton]", "[list]", "[dropdown]", "[textentry]"};
  for (int i = 0; i < 1000; ++i) {
    if (i % 99 == 0) strGuide += std::string(kTypes[(i / 99) % 5]) + "\n";
    strGuide += "[style] \"Style" + std::to_string(i) + "\"\n";
    for (const char* pszState : {"NotFocused", "Focused", "Pressed"}) {
      strGuide += std::string("[state] \"") + pszState + "\"\n[texture] \"btn_" + std::to_string(i) +
                  ".png\"\n[fontcolour] 255 214 90 255\n[scale] 1.05\n[showtitle] TRUE\n[align] centre\n";
    }
  }
  cVI2_StyleGuide guide;
  for (auto _ : state) {
    guide.LoadFromText(strGuide.data(), static_cast<uint32_t>(strGuide.size()));
    benchmark::DoNotOptimize(guide.FindStyle(VI2UI_TYPE_BUTTON, "Style0"));
  }
  uint32_t uStyles = 0;
  for (uint16_t uType :
       {VI2UI_TYPE_BUTTON, VI2UI_TYPE_TABBUTTON, VI2UI_TYPE_LIST, VI2UI_TYPE_DROPDOWN, VI2UI_TYPE_TEXT_ENTRY})
    uStyles += guide.GetStyleCount(uType);
  state.counters["filed_styles"] = uStyles;
  state.counters["bytes"] = static_cast<double>(strGuide.size());
}
BENCHMARK(BM_StyleGuideLoad1000Styles)->Unit(benchmark::kMillisecond);

}  // namespace UIItemKindsBench

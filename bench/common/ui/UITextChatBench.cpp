// The text entry and the chat box: one typed chunk into a 50-byte field in
// the middle of its text (the caret moves over it with its scrolling), and
// a chat box's transform update over 200 messages of which one is new (it
// alone is measured, the bar follows to the end).
#include <benchmark/benchmark.h>

#include <string>

#include "UIBenchFont.h"
#include "common/ui/cVI2_2DChatBox.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_ChatStore.h"
#include "common/ui/cVI2_Navigation.h"

namespace {

cVI2_2DSystem* Start() {
  static cVI2_2DSystem* s_p2D = [] {
    cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
    p2D->Initialise({}, {}, false, nullptr, nullptr);
    return p2D;
  }();
  return s_p2D;
}

// The font both benchmarks measure with (made once; the master page gives
// it its line height).
FM_Font* Font() {
  static FM_Font* s_pFont = [] {
    FM_Font* pFont = uibench::BenchFont(20);
    if (pFont) FM_FontManager::GetInstance()->Update();
    return pFont;
  }();
  return s_pFont;
}

void BM_TypedChunkInto50CharacterEntry(benchmark::State& state) {
  Start();
  FM_Font* pFont = Font();
  if (!pFont) {
    state.SkipWithError("no DejaVu font");
    return;
  }
  cVI2_2DScene scene;
  scene.Initialise(0);
  auto* pEntry = static_cast<cVI2_2DTextEntry*>(
      scene.CreateItem(VI2UI_TYPE_TEXT_ENTRY, XID(VI2UI_TYPE_TEXT_ENTRY, 2).ToU32(), 0));
  pEntry->SetFont(pFont);
  pEntry->SetRect(0.0f, 0.0f, 300.0f, 30.0f);
  pEntry->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
  scene.Update(0.0, 1.0f / 60.0f);
  const std::string strText(48, 'n');
  for (auto _ : state) {
    state.PauseTiming();
    pEntry->SetTitleText(strText.c_str(), true);
    for (int i = 0; i < 24; ++i) pEntry->CaretLeft();
    state.ResumeTiming();
    pEntry->Insert("ab");
  }
  state.counters["length"] = static_cast<double>(pEntry->GetText().size());
  g_bTextEntryActive = false;
  scene.Clear();
}
BENCHMARK(BM_TypedChunkInto50CharacterEntry)->Unit(benchmark::kMicrosecond);

void BM_ChatBoxUpdate200MessagesOneNew(benchmark::State& state) {
  Start();
  FM_Font* pFont = Font();
  if (!pFont) {
    state.SkipWithError("no DejaVu font");
    return;
  }
  cVI2_ChatStore store;
  cVI2_ChatStore::SetCurrent(&store);
  for (int i = 0; i < 199; ++i)
    store.Add(("player " + std::to_string(i % 8) +
               ": a chat line of some words that wraps now and then, number " + std::to_string(i))
                  .c_str());
  cVI2_2DScene scene;
  scene.Initialise(0);
  auto* pBox = static_cast<cVI2_2DChatBox*>(
      scene.CreateItem(VI2UI_TYPE_CHAT_BOX, XID(VI2UI_TYPE_CHAT_BOX, 2).ToU32(), 0));
  auto* pBar = static_cast<cVI2_2DScrollBar*>(
      scene.CreateItem(VI2UI_TYPE_SCROLLBAR, XID(VI2UI_TYPE_SCROLLBAR, 3).ToU32(), 0));
  pBox->SetFont(pFont);
  pBox->SetRect(960.0f, 500.0f, 500.0f, 300.0f);
  pBox->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
  pBar->SetRect(1220.0f, 500.0f, 10.0f, 300.0f);
  pBar->SetControlledItem(pBox->GetID());
  pBox->SetScrollBarLink(pBar->GetID());
  scene.Update(0.0, 1.0f / 60.0f);
  for (auto _ : state) {
    store.Add("newest: one more line from a player");
    scene.Update(0.0, 1.0f / 60.0f);
    state.PauseTiming();
    store.GetMessages().pop_back();
    scene.Update(0.0, 1.0f / 60.0f);
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(pBox->GetNDSDataMaxElements());
  scene.Clear();
  cVI2_ChatStore::SetCurrent(nullptr);
}
BENCHMARK(BM_ChatBoxUpdate200MessagesOneNew)->Unit(benchmark::kMillisecond);

}  // namespace

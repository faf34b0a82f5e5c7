// The pick list and the list control on their own: a scrolling pick list
// of 1,000 entries in 8 rows glided from end to end, one pump (layout)
// event a tick (target: under 20 us a tick, and no allocation in a tick);
// a list control of 500 entries laid out at heads along it (target:
// Refresh under 50 us).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/support/BenchAllocationCount.h"
#include "game/frontend/FeListControl.h"
#include "game/frontend/FePickListPointer.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiMeshItem.h"
#include "game/gui/GuiSource.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

// A pick-list form of rows 0-8 in the GUI source's words: each row a
// button with its box mesh and title, and the two arrows.
std::string PickListBenchSource() {
  std::string s = "[language AllTextEng]\nBench.Entry = An entry\n\n[item Pump]\nfactory = BaseItemImpl\n";
  const auto header = [&](const char* pszFactory, const std::string& strName, float fW, float fH) {
    s += std::string("hash = ") + pszFactory + "\nu32 = 0\nhash = " + strName +
         "\nu32 = 7\nu8 = 255\nu8 = 255\nfloat = " + std::to_string(fW) + "\nfloat = " + std::to_string(fH) +
         "\nu32 = 0\n";
  };
  const auto button = [&](const std::string& strName) {
    header("FeButtonItemImpl", strName, 400, 40);
    s += "u32 = 2\n";
    header("MeshItemImpl", "BoxButton", 400, 40);
    s += "float = 1\nfloat = 1\nu32 = 13\nbytes = FE_Button_001\nu32 = 0\n";
    header("TextItemImpl", "Title", 380, 40);
    s += "u32 = 5\nbytes = Arial\nhash = Bench.Entry\nu8 = 24\n";
    for (int i = 0; i < 12; ++i) s += "u8 = 255\n";
    s += "hash = Centre\nu32 = 0\nu32 = 0\nu8 = 0\n";
  };
  constexpr int kRows = 8;
  s += "\n[item BenchPickList]\nfactory = FeBaseScreen\nflags = 0x8043\nusermask = 0xFF\ncursor = 0xFF\nsize "
       "= 560 "
       "576\n";
  s += "u32 = " + std::to_string(kRows + 3) + "\n";
  button("ArrowUp");
  for (int r = 0; r <= kRows; ++r) button("Button" + std::to_string(r));
  button("ArrowDown");
  s += "u32 = " + std::to_string(kRows + 3) + "\n";
  for (int i = 0; i < kRows + 3; ++i)
    s += "float = 0\nfloat = " + std::to_string(250 - 50 * i) + "\nfloat = 0\n";
  s += "u32 = 0\nu8 = 0\nu32 = 7\nbytes = Button0\n";
  for (int i = 0; i < 5; ++i) s += "u32 = 0\n";
  s += "u32 = 1\nu32 = 1\nfloat = 0\nfloat = 560\nfloat = 0\nfloat = 0\nfloat = 0\nfloat = 0\n";
  return s;
}

// The GUI core's layout pass for one item: its request is taken and it
// gets its event of type 0.
void PickListBenchLayout(const Gui::BaseItem& pump) {
  if (!Gui::RemoveRequest(Gui::kRequest_Layout, pump.Get())) return;
  pump->SetFlags(0, Gui::kBaseFlag_LayoutPending);
  Gui::BaseEventImpl layout(Gui::kEvent_LayoutStep);
  pump->HandleEvent(&layout);
}

void BM_PickListGlideEndToEnd(benchmark::State& state) {
  QebAssertCapture asserts;
  QebScript::Datum::InitSystem();
  Gui::Init(Gui::InitParams());
  Gui::TypeLibAdd(FeBaseScreen::g_TypeId, &FeBaseScreen::Factory);
  Gui::TypeLibAdd(FeButtonItemImpl::g_TypeId, &FeButtonItemImpl::Factory);
  Gui::TypeLibAdd(Gui::MeshItemImpl::g_TypeId, &Gui::MeshItemImpl::Factory);
  Gui::GuiSourceFiles files;
  std::string strWhy;
  if (!Gui::CompileGuiSource(PickListBenchSource(), files, strWhy) ||
      !Gui::DataLib::LoadImage(files.files.back().second.data(),
                               static_cast<uint32_t>(files.files.back().second.size()), "bench.gui")) {
    state.SkipWithError(("the bench's GUI data: " + strWhy).c_str());
    return;
  }
  constexpr int32_t kEntries = 1000, kRows = 8;
  uint64_t uAllocations = 0, uTicks = 0, uRowsScrolled = 0;
  {
    FePickListPointer list(Gui::Hash("BenchPickList"), kRows, 0);
    for (int32_t i = 0; i < kEntries; ++i) list.AddItem(Gui::Text("Bench.Entry"), Gui::Text(), i, true);
    list.Show();
    int32_t iStep = 1;
    for (auto _ : state) {
      // A new target once the glide has reached the last one; back and
      // forth between the ends.
      if (list.GetScroll() == static_cast<float>(list.GetTargetTop())) {
        const int32_t iNext = list.GetTargetTop() + iStep;
        if (iNext < 0 || iNext + kRows > kEntries) iStep = -iStep;
        list.SetTargetTop(list.GetTargetTop() + iStep);
        ++uRowsScrolled;
        list.GetPump()->RequestLayout();
      }
      const uint64_t uBefore = BenchAllocationCount();
      PickListBenchLayout(list.GetPump());
      uAllocations += BenchAllocationCount() - uBefore;
      ++uTicks;
      benchmark::DoNotOptimize(list.GetScroll());
    }
  }
  state.counters["allocations_per_tick"] = uTicks > 0 ? static_cast<double>(uAllocations) / uTicks : 0.0;
  state.counters["ticks_per_row"] = uRowsScrolled > 0 ? static_cast<double>(uTicks) / uRowsScrolled : 0.0;
  FeScreenManager::Shutdown();
  Gui::ReleaseAllRequests();
  Gui::Shutdown();
  Gui::DataLib::Shutdown();
  Gui::FoundationShutdown();
  FeTestSupport::ReleaseResourceManager();
}
BENCHMARK(BM_PickListGlideEndToEnd);

void PickListBenchEntry(uint32_t, uint32_t) {}

void BM_ListControlRefreshOf500(benchmark::State& state) {
  QebAssertCapture asserts;
  Gui::GuiSourceFiles files;
  const std::string strWhy = FeTestSupport::StartGameGui(files);
  if (!strWhy.empty()) {
    state.SkipWithError(strWhy.c_str());
    return;
  }
  {
    Gui::GridItem root = Gui::GetMainRoot();
    Gui::FormItem form(root.CreateChild(Gui::Hash("ScreenListControl")));
    FeListControl list(form, 4, Gui::Hash("ListUp"), Gui::Hash("ListDown"), Gui::Hash("ListAbove"),
                       Gui::Hash("ListBelow"));
    std::vector<Gui::Hash> names;
    for (int i = 0; i < 5; ++i) names.push_back(Gui::Hash(("ListButton" + std::to_string(i)).c_str()));
    list.SetButtons(names);
    std::vector<std::string> texts;
    for (int i = 0; i < 500; ++i) {
      char szText[32];
      std::snprintf(szText, sizeof(szText), "entry %d", i);
      list.AddEntry(Gui::Text(szText), &PickListBenchEntry, static_cast<uint32_t>(i), 0);
    }
    list.Lock();
    int32_t iHead = 0;
    for (auto _ : state) {
      list.JumpTo(iHead);
      list.Refresh();
      iHead = (iHead + 7) % 496;
      benchmark::DoNotOptimize(list.GetHead());
    }
    form.Kill();
  }
  FeTestSupport::StopGameGui();
}
BENCHMARK(BM_ListControlRefreshOf500);

}  // namespace

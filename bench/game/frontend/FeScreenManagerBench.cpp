// The front-end screen stack: each frame (the visible items' pumps and
// submits, then Update) while a screen-to-screen transition runs under
// seven stacked dialogs (target: under 50 us a frame), and the submit of a
// screen of two fragments (target: under 1 ms; here without a display).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeBaseScreenHandler.h"
#include "game/frontend/FeScreenManager.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFileWriter.h"
#include "game/gui/GuiTypeLib.h"
#include "game/gui/GuiFoundation.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

// A handler that makes its screen item itself (no GUI data).
class BenchScreenHandler : public FeBaseScreenHandler {
 public:
  explicit BenchScreenHandler(uint32_t uIndex)
      : FeBaseScreenHandler(Gui::Hash(("Bench" + std::to_string(uIndex)).c_str()), uIndex % 2 == 0 ? 2 : 3) {
    SetName(("Bench" + std::to_string(uIndex)).c_str());
  }
  Gui::Handle CreateScreen(const Gui::Handle& parent) override {
    m_menu = Gui::BaseItem(new FeBaseScreen(nullptr));
    m_menu.SetName(m_Identifier);
    m_menu.SetFlags(0, Gui::kBaseFlag_Visible);
    Gui::GridItem grid(parent);
    if (grid.IsValid()) grid.AddChild(m_menu);
    return m_menu;
  }
};

FeBaseScreenHandler* BenchFactory(uint32_t uIndex, Gui::Hash& Name) {
  Name = Gui::Hash(("Bench" + std::to_string(uIndex)).c_str());
  return new BenchScreenHandler(uIndex);
}

// A frame as the front end runs it (pumps, submits that move the covers,
// the stack's update).
void BenchFrame() { FeTestSupport::StackFrame(true); }

void BM_FeScreenManagerTransitionFrameUnderSevenDialogs(benchmark::State& state) {
  QebAssertCapture asserts;
  QebScript::Datum::InitSystem();
  Gui::Init(Gui::InitParams());
  FeScreenManager::SetHandlerFactory(&BenchFactory);
  FeScreenManager::Init();
  FeScreenManager::ChangeScreenImmediate(Gui::GetMainRoot(), Gui::Hash("Bench2"), 0);
  while (FeScreenManager::IsTransitioning()) BenchFrame();
  std::vector<Gui::BaseItem> dialogs;
  for (int32_t i = 0; i < 7; ++i) {
    dialogs.emplace_back(new FeBaseScreen(nullptr));
    Gui::GetMainRoot().AddChild(dialogs.back());
    FeScreenManager::ShowDialog(dialogs.back(), 0);
    while (FeScreenManager::IsTransitioning()) BenchFrame();
  }
  uint32_t uNext = 3;
  int64_t iFrames = 0;
  for (auto _ : state) {
    if (FeScreenManager::IsIdle()) {
      state.PauseTiming();
      FeScreenManager::ChangeScreen(Gui::GetMainRoot(), Gui::Hash(("Bench" + std::to_string(uNext)).c_str()), 0);
      uNext = uNext == 3 ? 4 : 3;
      state.ResumeTiming();
    }
    BenchFrame();
    ++iFrames;
  }
  state.counters["visible"] = FeScreenManager::GetVisibleCount();
  state.SetItemsProcessed(iFrames);
  while (FeScreenManager::IsTransitioning()) BenchFrame();
  dialogs.clear();
  FeScreenManager::Shutdown();
  FeScreenManager::SetHandlerFactory(nullptr);
  Gui::ReleaseAllRequests();
  Gui::Shutdown();
  Gui::FoundationShutdown();
}
BENCHMARK(BM_FeScreenManagerTransitionFrameUnderSevenDialogs);

// A 1024 x 576 screen of two fragments (edges 0, 512, 1024, the second
// turned by 20 degrees) with 24 plain children across it.
std::vector<uint8_t> BenchTwoFragmentScreen() {
  Gui::DescriptionWriter w(false);
  w.ItemHeader(FeBaseScreen::g_TypeId, Gui::Hash(""), Gui::Hash("BenchScreen"), Gui::kBaseFlag_Visible, 0xFF, 0xFF,
               1024, 576, Gui::Hash(""));
  constexpr uint32_t kChildren = 24;
  w.U32(kChildren);
  for (uint32_t i = 0; i < kChildren; ++i) {
    w.HashField(Gui::BaseItemImpl::g_TypeId);
    w.U32(0);
    w.HashField(Gui::Hash(("Child" + std::to_string(i)).c_str()));
    w.U32(Gui::kBaseFlag_Visible);
    w.U8(0xFF);
    w.U8(0xFF);
    w.Float(32);
    w.Float(32);
    w.U32(0);
  }
  w.U32(kChildren);
  for (uint32_t i = 0; i < kChildren; ++i) {
    w.Float(-480.0f + 40.0f * static_cast<float>(i));
    w.Float(0);
    w.Float(0);
  }
  w.U32(0);  // form records
  w.U8(0);
  w.U32(0);  // no default focus
  for (int32_t i = 0; i < 5; ++i) w.U32(0);
  w.U32(2);
  w.U32(2);
  for (float f : {0.0f, 512.0f, 1024.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 20.0f}) w.Float(f);
  return w.Bytes();
}

void BM_FeBaseScreenSubmitTwoFragments(benchmark::State& state) {
  QebAssertCapture asserts;
  QebScript::Datum::InitSystem();
  Gui::Init(Gui::InitParams());
  Gui::TypeLibAdd(Gui::BaseItemImpl::g_TypeId, &Gui::BaseItemImpl::Factory);
  const std::vector<uint8_t> bytes = BenchTwoFragmentScreen();
  Gui::Data reader;
  reader.OpenBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), false);
  reader.ReadU32();
  reader.ReadU32();
  Gui::TypedHandle<FeBaseScreen> screen{new FeBaseScreen(&reader)};
  screen->SetFlags(Gui::kBaseFlag_Visible, 0);
  for (auto _ : state) benchmark::DoNotOptimize(screen->Submit(0, Gui::Placement()));
  state.counters["children"] = screen->GetCount();
  state.counters["fragments"] = screen->GetNumFragments();
  screen.Release();
  Gui::ReleaseAllRequests();
  Gui::Shutdown();
  Gui::FoundationShutdown();
}
BENCHMARK(BM_FeBaseScreenSubmitTwoFragments);

}  // namespace

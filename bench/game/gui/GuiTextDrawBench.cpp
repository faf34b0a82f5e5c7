// The GUI's submit of a frame of text items: 200 labels (half fitting, a
// quarter scrolling, a quarter fading) of DejaVu Sans through text
// instances of a started resource manager, and the same frame followed by
// the core's graphical update with ten users' cursor passes, each building
// and submitting the program's "PointerCursor" item (its description
// compiled from the GUI source in data/, as the build does; no bundle is
// loaded here, so the item finds no sprite to hand to the renderer). The
// frames after the first change nothing: the counter "built" is the text
// instances made per frame, 0 when nothing asked for a rebuild; "cursors"
// is the users holding a cursor item (10 when every pass built one).
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/gui/GuiCore.h"
#include "game/gui/GuiData.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiScreen.h"
#include "game/gui/GuiSource.h"
#include "game/gui/GuiTextItem.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"
#include "tests/qeb/xrm/XrmTestKind.h"
#include "tests/support/SourceData.h"

namespace {

struct GuiTextDrawScene {
  GuiTextDrawScene() {
    xrmbundletest::StartClasses();
    scope.Start();
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Gui::FontDescriptor* pFont = Gui::FontDescriptor::Register(Gui::FontDescriptor::FromBytes("Font", std::move(bytes)));
    if (pFont == nullptr || pFont->GetTextDescriptor() == nullptr) return;
    Gui::FoundationInit();
    // The cursors' descriptions, as the build compiles them into the GUI
    // data file.
    std::ifstream source(test_support::SourceDataFolder() + "/" + Gui::kGuiSourcePath, std::ios::binary);
    const std::string strSource((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    std::string strWhy;
    if (!Gui::CompileGuiSource(strSource, files, strWhy)) return;
    for (const auto& file : files.files)
      if (file.first.find(".gui") != std::string::npos)
        Gui::DataLib::LoadImage(file.second.data(), static_cast<uint32_t>(file.second.size()), "gui");
    Gui::InitParams params;
    params.PointerXChannel = 120;
    params.PointerYChannel = 121;
    for (int32_t u = 0; u < Gui::kMaxUsers; ++u) params.CursorNames[u][0] = "PointerCursor";
    Gui::Init(params);
    // The test manager's layers: draw in the first.
    Gui::ScreenMode mode;
    mode.pszPass = "L0";
    Gui::PushMode(mode);
    for (int32_t i = 0; i < 200; ++i) {
      const bool bScroll = i % 4 == 1;
      Gui::TextItem item(new Gui::TextItemImpl(nullptr));
      item.SetFont(Gui::Text("Font"));
      item.SetFontSize(20.0f);
      item.SetSize(Gui::Point(bScroll ? 60.0f : 400.0f, 24.0f));
      item.SetText(Gui::Text(bScroll ? "A label far too long for its narrow item" : "Score 1234"));
      item.SetFlags(Gui::kBaseFlag_Visible, 0);
      if (i % 4 == 3) item.StartFade(Gui::Colour::FromArgb(0xFF000000u), 1000000);
      items.push_back(item);
    }
    for (int32_t u = 0; u < Gui::kMaxUsers; ++u) {
      Gui::EnableUser(u, true);
      Gui::SetCursorOverride(u, true, 0);
    }
    bReady = true;
  }
  ~GuiTextDrawScene() {
    items.clear();
    if (bReady) {
      Gui::PopMode();
      Gui::Shutdown();
      Gui::FoundationShutdown();
    }
  }
  void Frame() {
    int32_t iOrder = 0;
    for (Gui::TextItem& item : items) iOrder = item->Submit(iOrder, Gui::Placement());
  }

  // The users holding a cursor item after the last frame.
  static int32_t CursorsHeld() {
    int32_t iCount = 0;
    for (int32_t u = 0; u < Gui::kMaxUsers; ++u) iCount += Gui::GetCursorItem(u).IsValid() ? 1 : 0;
    return iCount;
  }

  xrmtest::GrmTestScope scope;
  Gui::GuiSourceFiles files;
  std::vector<Gui::TextItem> items;
  bool bReady = false;
};

void BM_Submit200TextItems(benchmark::State& state) {
  GuiTextDrawScene scene;
  if (!scene.bReady) {
    state.SkipWithError("no DejaVu Sans face or no text resource");
    return;
  }
  scene.Frame();
  const uint32_t uBefore = Gui::TextItemImpl::GetInstancesBuilt();
  for (auto _ : state) scene.Frame();
  state.counters["built"] = benchmark::Counter(static_cast<double>(Gui::TextItemImpl::GetInstancesBuilt() - uBefore),
                                               benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Submit200TextItems)->Unit(benchmark::kMicrosecond);

void BM_Submit200TextItemsAndTenCursors(benchmark::State& state) {
  GuiTextDrawScene scene;
  if (!scene.bReady) {
    state.SkipWithError("no DejaVu Sans face or no text resource");
    return;
  }
  scene.Frame();
  Gui::GraphicalUpdate();
  const uint32_t uBefore = Gui::TextItemImpl::GetInstancesBuilt();
  for (auto _ : state) {
    scene.Frame();
    Gui::GraphicalUpdate();
  }
  state.counters["built"] = benchmark::Counter(static_cast<double>(Gui::TextItemImpl::GetInstancesBuilt() - uBefore),
                                               benchmark::Counter::kAvgIterations);
  state.counters["cursors"] = static_cast<double>(GuiTextDrawScene::CursorsHeld());
}
BENCHMARK(BM_Submit200TextItemsAndTenCursors)->Unit(benchmark::kMicrosecond);

}  // namespace

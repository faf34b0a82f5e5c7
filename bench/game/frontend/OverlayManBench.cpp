// The overlay notices' logic tick with all three queues full (target: under
// 10 us a tick), on the game's own panel description; the clock advances
// 16 or 17 ms a tick, so the run passes through slides, stays and the
// taking of new notices.
#include <benchmark/benchmark.h>

#include <string>

#include "game/app/GameOptions.h"
#include "game/frontend/FeProgressBar.h"
#include "game/frontend/OverlayMan.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiTypeLib.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/frontend/FeTestSupport.h"

namespace {

uint32_t g_uNowMs = 0;
uint32_t BenchClock() { return g_uNowMs; }

void BM_OverlayManTickWithThreeFullQueues(benchmark::State& state) {
  QebAssertCapture asserts;
  QebScript::Datum::InitSystem();
  Gui::Init(Gui::InitParams());
  Gui::TypeLibAdd(FeProgressBarImpl::g_TypeId, &FeProgressBarImpl::Factory);
  Gui::GuiSourceFiles files;
  const std::string strWhy = FeTestSupport::LoadGameGuiSource(files);
  if (!strWhy.empty()) {
    state.SkipWithError(strWhy.c_str());
    return;
  }
  OverlayMan::SetClock(&BenchClock);
  GameOptions::SetBool("OverlaysEnabled", true);
  {
    QebPtr<OverlayMan> pOverlays = new OverlayMan;
    if (!pOverlays->GetPanel().IsValid()) {
      state.SkipWithError("the overlay panel could not be made");
      return;
    }
    OverlayMesh mesh;
    uint32_t uTick = 0;
    for (auto _ : state) {
      // Each queue is kept at 16 notices.
      for (uint32_t q = 0; q < OverlayMan::kNumQueues; ++q)
        while (pOverlays->GetQueueLength(q) < 16)
          pOverlays->AddNotification(q, "Widgets.Overlay.Title", "Widgets.Overlay.Message", mesh, 3.0f, 0.0f, 10.0f);
      g_uNowMs += (++uTick % 3) == 0 ? 17u : 16u;
      benchmark::DoNotOptimize(pOverlays->LogicalUpdate(1.0f / 60.0f));
    }
  }
  OverlayMan::SetClock(nullptr);
  Gui::ReleaseAllRequests();
  Gui::Shutdown();
  Gui::DataLib::Shutdown();
  Gui::FoundationShutdown();
}
BENCHMARK(BM_OverlayManTickWithThreeFullQueues);

}  // namespace

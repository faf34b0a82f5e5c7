// The anti-aliasing's two FXAA passes at 1280 x 720 on llvmpipe (EGL
// surfaceless): one frame of the program's scene script with FXAA on,
// against the same frame with it off, in the same run. Target: measured.
#include <benchmark/benchmark.h>

#include <string>

#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XGLWindows.h"
#include "tests/game/render/DriverSceneRig.h"

namespace {

drawrig::AntiAliasingRig* Rig(benchmark::State& state) {
  static drawrig::AntiAliasingRig* s_pRig = [] {
    auto* pRig = new drawrig::AntiAliasingRig;
    std::string strWhy;
    pRig->Start(1280, 720, strWhy);
    return pRig;
  }();
  if (!s_pRig->IsStarted()) state.SkipWithError("no OpenGL through EGL, or the anti-aliasing cannot be set up");
  return s_pRig;
}

void Frames(benchmark::State& state, int32_t iMode) {
  drawrig::AntiAliasingRig* pRig = Rig(state);
  if (!pRig->IsStarted()) return;
  pRig->GetAA()->SetMode(iMode);
  if (iMode == 1 && !pRig->GetScript()->FindPass("AAPass")->IsEnabled()) {
    state.SkipWithError("FXAA did not switch on");
    return;
  }
  pRig->Render();  // targets made before timing
  XGLWindows::GetInstance()->Finish();
  for (auto _ : state) {
    pRig->Render();
    XGLWindows::GetInstance()->Finish();
  }
}

void BM_FrameAAOff(benchmark::State& state) { Frames(state, 0); }
void BM_FrameFxaa(benchmark::State& state) { Frames(state, 1); }

// Two seconds of wall time each: llvmpipe draws on its own threads, and two
// seconds of this thread's processor time were a minute or more of frames.
BENCHMARK(BM_FrameAAOff)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_FrameFxaa)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace


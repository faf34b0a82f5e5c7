// The bake of a level in memory (60 textures over the three tiers): its
// thirteen frames, each timed, with the longest frame as a counter (the
// application keeps drawing, one division a frame). Where nothing is drawn
// every division is drawn on the CPU; in a run that draws (llvmpipe through
// EGL, the program's scene script) the three layer pictures are drawn on
// the GPU through the bake pass and read back. The CPU's bake is also timed
// in a run that draws (its layers' cells then get their textures, as the
// drawn bake's do): the same run's measure for the target. Targets: one
// frame of the drawn bake <= 400 ms; the whole drawn bake <= 1.5 x the
// CPU's in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WS_BakeTarget.h"
#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_SGNodeTexture.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/xsogl/XGLWindows.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"

namespace {

// Every texture's picture: 512 x 256, opaque but for a transparent margin.
bool BakeBenchPicture(const WSRM_Texture& /*texture*/, WS_BakeTarget::Picture& rPicture) {
  rPicture.uWidth = 512;
  rPicture.uHeight = 256;
  rPicture.pixels.assign(512u * 256u * 4u, 200);
  for (uint32_t y = 0; y < 256; ++y)
    for (uint32_t x = 0; x < 512; ++x)
      if (x < 16 || x >= 496 || y < 16) rPicture.pixels[(y * 512 + x) * 4 + 3] = 0;
  return true;
}

// A level of 60 textures over the three tiers, spread over the world.
void BakeBenchLevel() {
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  WSRM_System* pResources = WSRM_System::GetInstance();
  pResources->InitialiseTables(2, "/base", false, false);
  WS_BakeTarget::SetPictureReader(&BakeBenchPicture);
  const XID texture = pResources->CreateResource(XID(RM_TYPE_TEXTURE, 1).ToU32(), "land.png")->GetID();
  WS_SceneGraph& level = pWorld->GetLevelSceneGraph();
  for (int i = 0; i < 60; ++i) {
    auto* pNode =
        static_cast<WS_SGNodeTexture*>(level.CreateNode(WS_TYPE_NODE_TEXTURE, XID(), XID(), true, true));
    pNode->SetResID(texture);
    pNode->SetTier(1 + i % 3);
    pNode->SetPosition2D(static_cast<float>(-3800 + (i * 613) % 7600),
                         static_cast<float>(-1800 + (i * 211) % 3000));
    pNode->SetAngle(static_cast<float>((i * 37) % 360));
  }
  const uint32_t uFlags = 0;
  level.UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  for (int i = 0; i < 3; ++i) pWorld->GetBaker()->UpdateBakeTarget();
}

void BakeBenchTearDown() {
  WS_BakeTarget::SetPictureReader(nullptr);
  WS_System::DestroyInstance();
  WSRM_System::DestroyInstance();
}

// Bakes the level once a iteration, each frame timed (a drawn frame waits
// for the GPU to finish); the longest frame and the layers the GPU drew as
// counters.
void BakeBenchRun(benchmark::State& state, bool bDrawn) {
  WS_Baker& baker = *WS_System::GetInstance()->GetBaker();
  double fLongest = 0.0;
  for (auto _ : state) {
    baker.BeginBake(nullptr, nullptr, nullptr);
    while (baker.HasQueuedWork()) {
      const auto start = std::chrono::steady_clock::now();
      baker.RenderStep();
      if (bDrawn) XGLWindows::GetInstance()->Finish();
      fLongest = std::max(
          fLongest,
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
  }
  state.counters["longest_frame_ms"] = fLongest;
  state.counters["layers_on_gpu"] = baker.GetLayersDrawnOnGpu();
}

void BM_BakeLevelInMemory(benchmark::State& state) {
  BakeBenchLevel();
  BakeBenchRun(state, false);
  BakeBenchTearDown();
}
BENCHMARK(BM_BakeLevelInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

// The program's render manager on llvmpipe; false (the benchmark skipped)
// without OpenGL.
bool BakeBenchStartDrawing(wstest::ProgramRenderManager& rm, benchmark::State& state) {
  std::string strWhy;
  if (rm.Start(strWhy)) return true;
  state.SkipWithError(("no OpenGL through EGL: " + strWhy).c_str());
  return false;
}

void BM_BakeLevelDrawnThroughTheBakePass(benchmark::State& state) {
  wstest::ProgramRenderManager rm;
  if (!BakeBenchStartDrawing(rm, state)) return;
  WS_RenderData::SetDrawingEnabled(true);
  BakeBenchLevel();
  if (!WS_System::GetInstance()->GetBaker()->IsBakeTargetReady()) {
    state.SkipWithError("the bake target was not set up");
  } else {
    BakeBenchRun(state, true);
  }
  BakeBenchTearDown();
  WS_RenderData::SetDrawingEnabled(false);
  rm.Stop();
}
BENCHMARK(BM_BakeLevelDrawnThroughTheBakePass)->Unit(benchmark::kMillisecond)->Iterations(3);

// The set-up steps taken before the run draws: the baker has no GPU side and
// bakes on the CPU; the cells' textures are made as in the drawn bake.
void BM_BakeLevelOnTheCpuInADrawnRun(benchmark::State& state) {
  wstest::ProgramRenderManager rm;
  if (!BakeBenchStartDrawing(rm, state)) return;
  BakeBenchLevel();
  WS_RenderData::SetDrawingEnabled(true);
  BakeBenchRun(state, true);
  BakeBenchTearDown();
  WS_RenderData::SetDrawingEnabled(false);
  rm.Stop();
}
BENCHMARK(BM_BakeLevelOnTheCpuInADrawnRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

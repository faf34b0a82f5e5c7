// The land damage passes on llvmpipe (EGL surfaceless). Targets: the
// dirty-rectangle read-back after one blast <= 0.5 ms; the whole land-state
// extraction (1024 x 4096 bytes), the drawing of one blast's damage and
// collision passes, a damage queue of 100 blasts, the same passes on the
// CPU and the damage target's recovery after a lost render context are
// measured; the water's (and, where the match is drawn, the landscape's)
// update per tick <= 0.2 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "common/worldsystem/WS_Baker.h"
#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_DamagePass.h"
#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/common/worldsystem/WS_ResourceTestSupport.h"
#include "tests/common/worldsystem/WS_ProgramRenderManager.h"
#include "tests/support/EglTestContext.h"

namespace {

// The context, the render manager and the two managers with a slab of land, the
// clear sequence done.
struct LandStateBenchWorld {
  wstest::ProgramRenderManager rm;
  WS_CollisionManager collision;
  WS_DestructionManager dm;
  bool bReady = false;

  LandStateBenchWorld() {
    std::string strWhy;
    // The render manager with the program's scene script: the collision
    // pass is drawn through it.
    if (!rm.Start(strWhy)) return;
    dm.SetCollisionManager(&collision);
    collision.Initialise();
    dm.LoadThemeTextures();
    collision.FillGirder(0.0f, 0.0f, 3000.0f, 500.0f, 0.0f);
    for (int i = 0; i < 3; ++i) Tick();
    bReady = dm.GetDamagePass() != nullptr && collision.HasCollisionPass();
  }
  void Tick() {
    dm.m_bLogicTicked = 1;
    dm.Update();
    dm.RenderTick();
  }
  static void Finish() { XGLWindows::GetInstance()->Finish(); }
};

LandStateBenchWorld* BenchWorld(benchmark::State& state) {
  static LandStateBenchWorld* s_pWorld = new LandStateBenchWorld;
  if (!s_pWorld->bReady) state.SkipWithError("no OpenGL through EGL, or the passes cannot be set up");
  return s_pWorld;
}

void AddBlast(LandStateBenchWorld* w, uint32_t& i) {
  if (w->dm.GetBlastCount() + 1 >= WS_DestructionManager::kMaxBlasts) w->dm.Reset();
  w->dm.Add(0.0f, static_cast<float>(i % 5000) - 2500.5f, 100.5f, 0.0f, 25.0f, 1.0f, true);
  ++i;
}

// The read-back after one blast: the logic tick that writes the collision
// pass's rectangle into the land state (the GPU's bytes checked against the
// CPU pass's). The GPU read itself runs right after the draw, in
// BM_BlastDrawAndConvert.
void BM_BlastReadBack(benchmark::State& state) {
  LandStateBenchWorld* w = BenchWorld(state);
  if (!w->bReady) return;
  uint32_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AddBlast(w, i);
    w->Tick();  // handed over, drawn, converted and read
    LandStateBenchWorld::Finish();
    w->dm.m_bLogicTicked = 1;
    state.ResumeTiming();
    w->dm.Update();  // nothing new: only the write into the land state
    state.PauseTiming();
    w->dm.RenderTick();
    state.ResumeTiming();
  }
}
// A fixed count: each step's untimed drawing costs far more than its timed
// part, and the iterations the library picks for half a second of timed work
// ran for many seconds (minutes in BM_BlastCpuPasses).
BENCHMARK(BM_BlastReadBack)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The GPU's damage and collision passes for a damage queue of one blast,
// and of 100 (a volley handed over in one tick), and the read of the
// collision pass's rectangle.
void BM_BlastDrawAndConvert(benchmark::State& state) {
  LandStateBenchWorld* w = BenchWorld(state);
  if (!w->bReady) return;
  uint32_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    for (int64_t b = 0; b < state.range(0); ++b) AddBlast(w, i);
    w->dm.m_bLogicTicked = 1;
    w->dm.Update();
    LandStateBenchWorld::Finish();
    state.ResumeTiming();
    w->dm.RenderTick();
    LandStateBenchWorld::Finish();
  }
}
BENCHMARK(BM_BlastDrawAndConvert)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// A lost render context's recovery: the damage pass made again and the
// whole target written back from the CPU's copy (at the next render step).
void BM_DamageTargetRestore(benchmark::State& state) {
  LandStateBenchWorld* w = BenchWorld(state);
  if (!w->bReady) return;
  uint32_t i = 0;
  AddBlast(w, i);
  w->Tick();
  w->Tick();
  for (auto _ : state) {
    state.PauseTiming();
    // The context stays: the pass's objects are only forgotten, as after a
    // loss (each round leaks one target, which the benchmark accepts).
    w->dm.OnRenderContextLost();
    LandStateBenchWorld::Finish();
    state.ResumeTiming();
    w->dm.RenderTick();
    LandStateBenchWorld::Finish();
  }
}
BENCHMARK(BM_DamageTargetRestore)->Unit(benchmark::kMillisecond)->Iterations(5);

// The logic tick that hands one blast over: the walk, the CPU damage
// target and the CPU collision pass over the blast's rectangle (what a run
// without drawing costs per blast).
void BM_BlastCpuPasses(benchmark::State& state) {
  LandStateBenchWorld* w = BenchWorld(state);
  if (!w->bReady) return;
  uint32_t i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AddBlast(w, i);
    w->dm.m_bLogicTicked = 1;
    state.ResumeTiming();
    w->dm.Update();
    state.PauseTiming();
    w->dm.RenderTick();
    w->dm.m_bLogicTicked = 1;
    w->dm.Update();  // the write into the land state
    state.ResumeTiming();
  }
}
// A fixed count, as for BM_BlastReadBack: here the untimed drawing costs
// about 200 times the timed part.
BENCHMARK(BM_BlastCpuPasses)->Unit(benchmark::kMicrosecond)->Iterations(1000);

// The whole land state (1024 x 4096 bytes): the GPU pass drawn and read,
// checked against the CPU pass and written into the land state.
void BM_WholeLandStateExtraction(benchmark::State& state) {
  LandStateBenchWorld* w = BenchWorld(state);
  if (!w->bReady) return;
  for (auto _ : state) {
    state.PauseTiming();
    w->collision.SetExtractionViewport(0.0f, 4096.0f, 8192.0f, 4096.0f);
    w->collision.ConvertOnCpu(w->dm.GetDamageRaster());
    LandStateBenchWorld::Finish();
    state.ResumeTiming();
    w->collision.RenderPass(w->dm.GetDamagePass()->GetTargetTexture());
    w->collision.RequestExtraction();
    w->collision.ReadBackLandState();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WS_CollisionManager::kLandStateBytes);
}
BENCHMARK(BM_WholeLandStateExtraction)->Unit(benchmark::kMillisecond);

// The same on the CPU alone.
void BM_WholeLandStateCpuPass(benchmark::State& state) {
  LandStateBenchWorld* w = BenchWorld(state);
  if (!w->bReady) return;
  for (auto _ : state) {
    w->collision.SetExtractionViewport(0.0f, 4096.0f, 8192.0f, 4096.0f);
    w->collision.ConvertOnCpu(w->dm.GetDamageRaster());
    w->collision.RequestExtraction();
    w->collision.ReadBackLandState();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * WS_CollisionManager::kLandStateBytes);
}
BENCHMARK(BM_WholeLandStateCpuPass)->Unit(benchmark::kMillisecond);

// Target: the water's update per tick <= 0.2 ms (the wind and the four
// records' settings; the water passes themselves are the scene script's).
void BM_WaterUpdate(benchmark::State& state) {
  // The water's records are instances of the program's resources.
  wstest::WorldResourceScope resources;
  WS_WaterGeomManager water;
  if (!resources.IsReady() || !water.CreateWaterInstances()) {
    state.SkipWithError("the water's resources could not be made");
    return;
  }
  float fWind = 1.0f;
  for (auto _ : state) {
    fWind = WS_WaterGeomManager::SmoothWind(fWind, 0.3f, 1.0f / 60.0f, 0.5f, true);
    water.m_fWind = fWind;
    water.ApplyQuality();
    water.UpdateWaterSets();
    benchmark::DoNotOptimize(water.GetActiveRecord(0).m_pGeomSet);
  }
}
BENCHMARK(BM_WaterUpdate)->Unit(benchmark::kMicrosecond);

// Target: the water and landscape update per tick <= 0.2 ms where the match
// is drawn: the water with its shapes in the world's scene root (the
// quality's shapes kept in their layers) and the three landscape layers'
// water values.
void BM_DrawnWaterAndLandscapeUpdate(benchmark::State& state) {
  // The landscape layers and the water's records are instances of the
  // program's resources.
  wstest::WorldResourceScope resources;
  WS_RenderData::SetDrawingEnabled(true);
  WS_System* pWorld = WS_System::GetInstance();
  pWorld->Initialise(WS_System::WS_MODE_RUNTIME, "", false);
  for (uint32_t uLayer = 1; uLayer <= 3; ++uLayer) {
    WS_LayerGrid& grid = pWorld->GetBaker()->GetBakedLayer(uLayer)->GetGrid();
    grid.Initialise(8192, 4096);
    grid.GetCell(0, 0)->m_uPixelCount = 1;
    grid.GetGeometry().Create(&grid, static_cast<int32_t>(uLayer));
  }
  {
    WS_WaterGeomManager water;
    if (!resources.IsReady() || !water.CreateWaterInstances())
      state.SkipWithError("the water's resources could not be made");
    water.SetEnabled(true);
    for (auto _ : state) {
      water.ApplyQuality();
      water.UpdateWaterSets();
      pWorld->UpdateLayerGeometry();
      benchmark::DoNotOptimize(water.GetActiveRecord(0).m_pShape);
    }
  }
  WS_System::DestroyInstance();
  WS_RenderData::Get().Release();
  WS_RenderData::SetDrawingEnabled(false);
}
BENCHMARK(BM_DrawnWaterAndLandscapeUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

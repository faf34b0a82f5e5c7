// The movement planner: the proximity scan of a place with a hundred
// entities around it, the overhead cover of a full node table (15 probes
// for each of 160 nodes) under a ceiling, and a whole node search from a
// creature on the flat test landscape with four search simulations.
#include <benchmark/benchmark.h>

#include "game/ai/AINodeMan.h"
#include "game/world/PhysicsEntity.h"
#include "tests/game/ai/AIShotTestWorld.h"

namespace {

void BM_ScanProximityHundredEntities(benchmark::State& state) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  world.Place(0, 0.0f, 12.0f);
  world.Place(1, 600.0f, 12.0f);
  // Oil drums, dynamite, flames and crates in a ring around the place.
  const int32_t kTypes[] = {TaskType_OilDrum, TaskType_Dynamite, TaskType_Flames, TaskType_Crate};
  for (int32_t i = 0; i < 100; ++i)
    world.m_pPhysics->Add(kTypes[i % 4], 1, -150.0f + 3.0f * static_cast<float>(i), -12.0f);
  AIShotMan shots(false, 1);
  AINodeMan nodes;
  world.StartTurn(shots, nodes);
  uint32_t uFlags = 0;
  int32_t iZarn = -1;
  for (auto _ : state) {
    nodes.ScanProximity(0.0f, 12.0f, 40.0f, false, uFlags, iZarn, -1);
    benchmark::DoNotOptimize(uFlags);
  }
  state.counters["flags"] = static_cast<double>(uFlags);
}
BENCHMARK(BM_ScanProximityHundredEntities);

// Land below 0 and a ceiling from 60 up over x < 0.
bool LandAndCeiling(float x, float y) { return y < 0.0f || (x < 0.0f && y > 60.0f); }

void BM_OverheadCoverOfAFullNodeTable(benchmark::State& state) {
  ai_shot_test::ShotWorld world(1, 1, 1);
  LandscapeCollisionMask::LandState land;
  land.pfnIsSolid = &LandAndCeiling;
  land.pfnAnySolidIn = &ai_shot_test::NoLandIn;
  LandscapeCollisionMask::SetLandState(land);
  float fSum = 0.0f;
  for (auto _ : state) {
    for (uint32_t i = 0; i < AINodeMan::kMaxNodes; ++i)
      fSum += AINodeMan::GetOverheadCover(-800.0f + 10.0f * static_cast<float>(i), 12.0f, 24);
    benchmark::DoNotOptimize(fSum);
  }
}
BENCHMARK(BM_OverheadCoverOfAFullNodeTable)->Unit(benchmark::kMicrosecond);

void BM_FullNodeSearchOnTheTestLandscape(benchmark::State& state) {
  uint32_t uNodes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      ai_shot_test::ShotWorld world(1, 1, 1, false, 4);
      world.Place(0, 100.0f, 12.0f);
      world.Place(1, 700.0f, 12.0f);
      AIShotMan shots(false, 1);
      AINodeMan nodes;
      world.StartTurn(shots, nodes);
      world.m_pSims->EndMainUpdate();
      world.m_pSims->EndSimMode(false);
      world.m_pSims->SetSimMode(AISimMode::kTraversal);
      world.m_pSims->BeginMainUpdate();
      state.ResumeTiming();
      bool bDone = nodes.StartSearch(100.0f, 12.0f, -1, -1, 0.0f, 2.0f);
      for (uint32_t u = 0; u < 100000 && !bDone; ++u) bDone = nodes.UpdateSearch(-1.0f);
      uNodes = nodes.GetNumNodes();
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.counters["nodes"] = static_cast<double>(uNodes);
}
BENCHMARK(BM_FullNodeSearchOnTheTestLandscape)->Unit(benchmark::kMillisecond);

}  // namespace

// The movement planner: the proximity scan of a place with a hundred
// entities around it, and the overhead cover of a full node table (15
// probes for each of 160 nodes) under a ceiling. (A whole node search runs
// in a match: AITurnBench.)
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

}  // namespace

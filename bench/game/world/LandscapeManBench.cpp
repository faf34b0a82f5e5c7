// The landscape manager's searches on an island like the first match's
// (1200 wide, 200 deep, in a world 4096 wide): the default placement
// request, a creature-sized request with the creature placer's spacing,
// a random mine settled among others as the payload manager asks, and a ray
// over the unlimited length, through the program's land state.
#include <benchmark/benchmark.h>

#include <vector>

#include "common/worldsystem/WS_System.h"
#include "game/world/LandPhysicsEntity.h"
#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/gadgets/MatchLandSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

struct LandscapeBenchWorld {
  LandscapeBenchWorld() {
    gadgettest::StartMatchRun();
    pMasks = gadgettest::BuildMatchLand(
        [](WS_CollisionManager& collision) { collision.FillGirder(800.0f, -160.0f, 600.0f, 100.0f, 0.0f); });
    pPhysics = new PhysicsMan;
    pPhysics->Initialize();
    PhysicsMan::SetMainInstance(pPhysics.Get());
    pLand = new LandscapeMan;
    pLand->SetWorldBounds(-2048.0f, 2048.0f, 2048.0f, -512.0f);
  }
  ~LandscapeBenchWorld() {
    pLand = nullptr;
    PhysicsMan::SetMainInstance(nullptr);
    pPhysics->OnRemoved();
    pPhysics = nullptr;
    pMasks = nullptr;
    gadgettest::EndMatchRun();
  }
  QebAssertCapture asserts;  // (logical draws outside a tick)
  QebPtr<CollisionMasks> pMasks;
  QebPtr<PhysicsMan> pPhysics;
  QebPtr<LandscapeMan> pLand;
};

void BM_FindPlacementPositionDefault(benchmark::State& state) {
  LandscapeBenchWorld world;
  QebLogicalRandomSeed(77);
  int64_t iFound = 0;
  for (auto _ : state) {
    LandscapeMan::PlacementParams params;
    CollisionVec2 position;
    bool bClear = false;
    iFound += world.pLand->FindPlacementPosition(params, position, bClear, "Bench") ? 1 : 0;
    benchmark::DoNotOptimize(position);
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(iFound), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindPlacementPositionDefault);

void BM_FindPlacementPositionCreatureBox(benchmark::State& state) {
  LandscapeBenchWorld world;
  QebLogicalRandomSeed(78);
  for (auto _ : state) {
    LandscapeMan::PlacementParams params;
    params.width = 22.0f;
    params.height = 36.0f;
    params.taskType = LandscapeMan::kTaskType_Zarn;
    params.avoidMask = 0xA04;
    params.spacingRadius = 4096.0f / 9.0f * 0.5f;
    params.minSpacingRadius = 0.0f;
    params.attemptsPerRadius = 15;
    params.requireOpenSide = true;
    CollisionVec2 position;
    bool bClear = false;
    benchmark::DoNotOptimize(world.pLand->FindPlacementPosition(params, position, bClear, "Bench"));
  }
}
BENCHMARK(BM_FindPlacementPositionCreatureBox);

void BM_GetRayDistanceToLand10000(benchmark::State& state) {
  LandscapeBenchWorld world;
  for (auto _ : state)
    benchmark::DoNotOptimize(world.pLand->GetRayDistanceToLand({-2000.5f, 1500.5f}, {1.0f, 0.0f}, 10000.0f));
}
BENCHMARK(BM_GetRayDistanceToLand10000);

// The same ray walked sample by sample, every pixel tested, as the land
// state's walk did before it skipped open air: the figure to compare with.
void BM_RayOverEveryPixel10000(benchmark::State& state) {
  LandscapeBenchWorld world;
  const WS_CollisionManager& collision = WS_System::GetInstance()->GetCollisionManager();
  for (auto _ : state)
    benchmark::DoNotOptimize(WS_CollisionManager::WalkToFirstSolid(
        -2000.5f, 1500.5f, 7999.5f, 1500.5f,
        [&](int32_t x, int32_t y) { return collision.IsPixelSolid(x, y) != 0; }));
}
BENCHMARK(BM_RayOverEveryPixel10000);

// Rays that meet the island from far above: straight down and slanting,
// where the skipped runs end near land.
void BM_GetRayDistanceToLandOntoTheIsland(benchmark::State& state) {
  LandscapeBenchWorld world;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.pLand->GetRayDistanceToLand({700.5f, 1500.5f}, {0.0f, -1.0f}, 10000.0f));
    benchmark::DoNotOptimize(world.pLand->GetRayDistanceToLand({-500.5f, 900.5f}, {0.8f, -0.6f}, 10000.0f));
  }
}
BENCHMARK(BM_GetRayDistanceToLandOntoTheIsland);

// A random mine's request as the payload manager makes it: the mine itself
// searched for and settled on the island, whose ends two mines hold
// already, kept from creatures, static guns and what sets it off, with the
// spacing of three random mines in the world.
void BM_FindPlacementPositionRandomMine(benchmark::State& state) {
  LandscapeBenchWorld world;
  QebPtr<LandPhysicsEntity> pLandEntity = new LandPhysicsEntity;
  pLandEntity->Initialize();
  std::vector<QebPtr<physics_world_test::WorldTestEntity>> mines;
  for (const float x : {250.0f, 1350.0f, 800.0f}) {
    QebPtr<physics_world_test::WorldTestEntity> p = new physics_world_test::WorldTestEntity;
    p->Place(TaskType_Mine, CollisionMask_SmallBox, x, 50.0f, 0x00361406u);
    mines.push_back(p);
  }
  QebLogicalRandomSeed(79);
  int64_t iFound = 0;
  for (auto _ : state) {
    LandscapeMan::PlacementParams params;
    params.pEntity = mines.back().Get();
    params.avoidMask = 0x0130013Cu | 0x4u | 0x200000u;
    params.avoidRadius = 10.0f;
    params.spacingRadius = 4096.0f / 4.0f * 0.5f;
    CollisionVec2 position;
    bool bClear = false;
    iFound += world.pLand->FindPlacementPosition(params, position, bClear, "Payload Mine") ? 1 : 0;
    benchmark::DoNotOptimize(position);
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(iFound), benchmark::Counter::kAvgIterations);
  mines.clear();
  pLandEntity = nullptr;
}
BENCHMARK(BM_FindPlacementPositionRandomMine)->Unit(benchmark::kMillisecond);

}  // namespace

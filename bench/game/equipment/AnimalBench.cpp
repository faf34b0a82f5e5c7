// The walking animals' per-tick costs: 16 animals walking over a dense
// stepped landscape (one tick of the task tree), one sheep's 300 ticks of
// walking and jumping in an AI simulation (with its physics steps, and the
// heap allocations per tick), and 16 minions' punch checks among a full
// physics table of 3,200 entities.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/support/BenchAllocationCount.h"
#include "game/equipment/MinionPayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/SheepPayload.h"
#include "game/world/LandscapeCollisionMask.h"
#include "tests/game/equipment/PayloadTestWorld.h"

namespace {

// Land: steps of up to 4 units every 8 units, walled at x 100 and 1900.
float Ground(float x) {
  if (x < 100.0f || x > 1900.0f) return -1000.0f;
  const int32_t i = static_cast<int32_t>(std::floor(x / 8.0f));
  return 100.0f + static_cast<float>((i * 7) % 5);
}
bool IsSolid(float x, float y) { return -y >= Ground(x); }
bool AnySolidIn(const CollisionRect& r) {
  const float fLow = std::fmin(r.top, r.bottom);
  for (float x = std::floor(std::fmin(r.left, r.right)); x <= std::ceil(std::fmax(r.left, r.right)); x += 1.0f)
    if (-fLow >= Ground(x)) return true;
  return false;
}

class AnimalBenchWorld {
 public:
  AnimalBenchWorld() {
    m_pWorld = std::make_unique<payload_test_world::PayloadTestWorld>();
    m_pWorld->m_pPhysics->AddLandEntity();
    LandscapeCollisionMask::LandState land;
    land.pfnIsSolid = &IsSolid;
    land.pfnAnySolidIn = &AnySolidIn;
    LandscapeCollisionMask::SetLandState(land);
  }
  ~AnimalBenchWorld() {
    m_Made.clear();
    m_pWorld.reset();
    LandscapeCollisionMask::SetLandState({});
  }
  // A payload of the kind made by its class outside the pools, in play at x.
  AnimalPayload* Make(int32_t iKind, float x, int32_t iSimulation = -1) {
    QebPtr<BasePayload> p = PayloadMan::CreatePayloadOfKind(iKind);
    p->SetPayloadID(iKind);
    p->SetHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + 200u + static_cast<uint32_t>(m_Made.size()));
    m_pWorld->m_pMan->AddChild(p.Get());
    const float afPosVel[4] = {x, 60.0f, 1.0f, 0.0f};
    PayloadDrop drop(iKind, afPosVel, iSimulation);
    drop.m_SpawnTime = 0.0f;
    drop.m_FuseTime = 1000.0f;
    p->Drop(drop);
    auto* pAnimal = static_cast<AnimalPayload*>(p.Get());
    float y = 60.0f;
    while (y < 200.0f && pAnimal->QueryCollisionAt(x, y + 1.0f) == nullptr) y += 1.0f;
    pAnimal->SetLegacyPositionXY(x, y);
    pAnimal->SetVelocityXY(0.0f, 0.0f);
    AnimalPayload::Tunables t = pAnimal->GetTunables();
    t.m_WalkSpeed = 100;
    t.m_WalkHeight = 6;
    t.m_CliffHeight = 8;
    t.m_JumpClearAngle = 30;
    t.m_JumpClearSpeed = 60;
    t.m_JumpSteepDist = 4.0f;
    pAnimal->SetTunables(t);
    m_Made.push_back(p);
    return pAnimal;
  }
  std::unique_ptr<payload_test_world::PayloadTestWorld> m_pWorld;
  std::vector<QebPtr<BasePayload>> m_Made;
};

// Target: at most 0.2 ms a tick.
void BM_SixteenAnimalsWalkOneTick(benchmark::State& state) {
  AnimalBenchWorld world;
  std::vector<AnimalPayload*> animals;
  for (int32_t i = 0; i < 16; ++i)
    animals.push_back(world.Make(PayloadEnum::kPayload_Sheep, 200.0f + static_cast<float>(i) * 100.0f));
  for (auto _ : state) {
    for (AnimalPayload* p : animals) p->SaveLastMotion();
    world.m_pWorld->Tick();
    // Jumps have no physics step here to bring them down: they stand again.
    for (AnimalPayload* p : animals) p->SetVelocityXY(0.0f, 0.0f);
  }
}
BENCHMARK(BM_SixteenAnimalsWalkOneTick)->Unit(benchmark::kMicrosecond);

// Target: at most 0.5 ms for the 300 ticks, no heap allocation per tick.
void BM_SheepFlightAndWalkInASimulation(benchmark::State& state) {
  AnimalBenchWorld world;
  AnimalPayload* p = world.Make(PayloadEnum::kPayload_Sheep, 400.0f, 1);
  const CollisionVec2 start = p->GetLegacyPosition();
  uint64_t uAllocations = 0, uTicks = 0;
  for (auto _ : state) {
    p->SetLegacyPositionXY(start.x, start.y);
    p->SetVelocityXY(0.0f, -3.0f);  // a hop, then the walk
    const uint64_t uBefore = BenchAllocationCount();
    for (int32_t t = 0; t < 300; ++t) {
      p->SaveLastMotion();
      p->LogicUpdate(static_cast<float>(t) / 60.0f);
      p->RunPhysicsJob(true);
    }
    uAllocations += BenchAllocationCount() - uBefore;
    uTicks += 300;
  }
  state.counters["allocations_per_tick"] =
      benchmark::Counter(uTicks != 0 ? static_cast<double>(uAllocations) / static_cast<double>(uTicks) : 0.0);
}
BENCHMARK(BM_SheepFlightAndWalkInASimulation)->Unit(benchmark::kMicrosecond);

// Target: at most 0.3 ms a tick.
void BM_SixteenMinionsPunchChecksAmong3200(benchmark::State& state) {
  AnimalBenchWorld world;
  std::vector<MinionPayload*> minions;
  for (int32_t i = 0; i < 16; ++i)
    minions.push_back(static_cast<MinionPayload*>(
        world.Make(PayloadEnum::kPayload_SmallMinion, 200.0f + static_cast<float>(i) * 100.0f)));
  const int32_t kTypes[] = {TaskType_Zarn, TaskType_ZarnMoving, TaskType_Vehicle, TaskType_StaticGun,
                            TaskType_Giblet, TaskType_Mine};
  uint32_t i = 0;
  physics_world_test::PhysicsWorld& physics = *world.m_pWorld->m_pPhysics;
  while (physics.Man().GetNumEntities() < PhysicsMan::kMaxEntities) {
    const int32_t iType = kTypes[i % 6];
    physics_world_test::WorldTestEntity* q =
        physics.Add(iType, 2, 3000.0f + static_cast<float>(i % 300) * 10.0f, 30.0f, 0);
    if (physics.Man().GetTypeListCount(iType) < 120) {
      q->AddToPlay();
      q->SetCollisionActive(true);
    }
    ++i;
  }
  for (auto _ : state)
    for (MinionPayload* p : minions) benchmark::DoNotOptimize(p->PunchCheck());
}
BENCHMARK(BM_SixteenMinionsPunchChecksAmong3200)->Unit(benchmark::kMicrosecond);

}  // namespace


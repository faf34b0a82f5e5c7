// The explosion and payload managers' costs in a match-sized world: one
// explosion applied over a full physics table (3200 entities), a grenade's
// 300-tick flight under its physics step (no presentation; heap allocations
// per tick counted), and the save and restore of every pooled payload's
// snapshot block.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/MissilePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "tests/game/equipment/PayloadTestWorld.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {
std::atomic<uint64_t> g_uAllocations{0};
}  // namespace

// Every heap allocation of the program is counted (the flight's ticks must
// make none).
void* operator new(std::size_t uSize) {
  g_uAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(uSize == 0 ? 1 : uSize)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using payload_test_world::PayloadTestWorld;

// Fills the physics table to 3200 entities of the types an explosion meets
// in a match; 120 of each type are in play and colliding (the type lists
// hold 128), the rest registered only. Every eighth entity stands within
// the blast's reach of x = 500.
void FillPhysicsTable(PayloadTestWorld& world) {
  const int32_t kTypes[] = {TaskType_Zarn,       TaskType_ZarnMoving,  TaskType_ZarnJumping,
                            TaskType_ZarnRoping, TaskType_ZarnBatting, TaskType_Vehicle,
                            TaskType_StaticGun,  TaskType_Crate,       TaskType_Giblet};
  physics_world_test::PhysicsWorld& physics = *world.m_pPhysics;
  uint32_t i = 0;
  while (physics.Man().GetNumEntities() < PhysicsMan::kMaxEntities) {
    const int32_t iType = kTypes[i % 9];
    const float x =
        i % 8 == 0 ? 470.0f + static_cast<float>(i % 60) : 2000.0f + static_cast<float>(i % 200) * 10.0f;
    physics_world_test::WorldTestEntity* p = physics.Add(iType, 2, x, 30.0f, 0);
    if (physics.Man().GetTypeListCount(iType) < 120) {
      p->AddToPlay();
      p->SetCollisionActive(true);
    }
    ++i;
  }
}

void BM_ExplosionAppliedOver3200Entities(benchmark::State& state) {
  PayloadTestWorld world;
  FillPhysicsTable(world);
  ExplosionDesc desc;
  desc.Reset();
  desc.SetPosition(500.0f, 30.0f);
  desc.m_ShockRangeMin = 5.0f;
  desc.m_ShockRangeMax = 60.0f;
  desc.m_ShockDamageMin = 0.0f;
  desc.m_ShockDamageMax = 1.0f;
  // No push: every iteration finds the entities where the first did.
  desc.m_PushRangeMax = 0.0f;
  desc.m_PushForceMax = 0.0f;
  desc.CalculateRange();
  PhysicsMan& physics = world.m_pPhysics->Man();
  uint32_t uInRange = 0;
  for (uint32_t i = 0; i < PhysicsMan::kMaxEntities; ++i) {
    PhysicsEntity* p = physics.GetEntity(i);
    if (p != nullptr && p->IsInPlay(false, true) && desc.IsInRange(p->GetDistanceSqTo({500.0f, 30.0f})))
      ++uInRange;
  }
  const TaskManager::LogicalUpdateScope tick;
  world.ClearReports();
  // Each iteration is a new explosion, as the explosion manager hands out.
  for (auto _ : state) {
    desc.m_Handle = world.m_pExplosions->NewExplosionHandle();
    physics.ApplyExplosion(desc);
  }
  state.counters["entities"] = static_cast<double>(physics.GetNumEntities());
  state.counters["reports"] =
      static_cast<double>(world.m_Asserts.Records().size() + world.m_pPhysics->m_Asserts.Records().size());
  state.counters["in_reach"] = static_cast<double>(uInRange);
}
BENCHMARK(BM_ExplosionAppliedOver3200Entities)->Unit(benchmark::kMicrosecond);

void BM_GrenadeFlight300Ticks(benchmark::State& state) {
  PayloadTestWorld world;
  PhysicsMan& physics = world.m_pPhysics->Man();
  const TaskManager::LogicalUpdateScope tick;
  uint64_t uAllocations = 0, uTicks = 0, uTicksInPlay = 0;
  float t = 0.0f;
  for (auto _ : state) {
    state.PauseTiming();
    const float afPosVel[4] = {300.0f, 30.0f, 2.0f, -3.0f};
    PayloadDrop drop(PayloadEnum::kPayload_Grenade, afPosVel, -1);
    drop.m_SpawnTime = t;
    auto* p = static_cast<MissilePayload*>(world.m_pMan->SpawnPayloadAndGet(drop));
    if (p == nullptr) {
      state.SkipWithError("no grenade");
      break;
    }
    p->SetFuse(10.0f);  // longer than the flight
    const uint64_t uBefore = g_uAllocations.load(std::memory_order_relaxed);
    state.ResumeTiming();
    for (int i = 0; i < 300; ++i) {
      t += TaskMan::kLogicStep;
      if (p->IsInPlay(false, false)) {
        physics.LogicUpdateEntity(p);
        ++uTicksInPlay;
      }
      p->LogicUpdate(t);
    }
    state.PauseTiming();
    uAllocations += g_uAllocations.load(std::memory_order_relaxed) - uBefore;
    uTicks += 300;
    if (p->IsInPlay(false, false)) p->RemoveFromPlay();
    world.m_pExplosions->Initialize();
    state.ResumeTiming();
  }
  state.counters["allocs_per_tick"] =
      uTicks != 0 ? static_cast<double>(uAllocations) / static_cast<double>(uTicks) : 0.0;
  state.counters["in_play_share"] =
      uTicks != 0 ? static_cast<double>(uTicksInPlay) / static_cast<double>(uTicks) : 0.0;
}
BENCHMARK(BM_GrenadeFlight300Ticks)->Unit(benchmark::kMicrosecond);

void BM_SaveAndRestoreEveryPayloadBlock(benchmark::State& state) {
  PayloadTestWorld world;
  std::vector<BasePayload*> payloads;
  size_t uBytes = 0;
  for (int32_t iKind = 1; iKind < PayloadMan::kPayload_Max; ++iKind)
    for (uint32_t i = 0; i < world.m_pMan->GetPoolSize(iKind); ++i) {
      BasePayload* p =
          world.m_pMan->GetPayloadByHandle(static_cast<uint32_t>(iKind) * PayloadMan::kMaxPerPool + i);
      payloads.push_back(p);
      uBytes += p->GetDataSize();
    }
  std::vector<uint8_t> buffer(uBytes);
  for (auto _ : state) {
    uint8_t* pAt = buffer.data();
    for (BasePayload* p : payloads) pAt += p->SaveData(pAt);
    const uint8_t* pFrom = buffer.data();
    for (BasePayload* p : payloads) pFrom += p->RestoreData(pFrom);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["payloads"] = static_cast<double>(payloads.size());
  state.counters["bytes"] = static_cast<double>(uBytes);
}
BENCHMARK(BM_SaveAndRestoreEveryPayloadBlock)->Unit(benchmark::kMicrosecond);

}  // namespace

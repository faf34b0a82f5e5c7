// The payload kinds' per-tick costs among a full physics table (3200
// entities): a mine's trigger search with nobody in reach (the whole walk
// of its trigger types), and the logic updates of 64 poison clouds, alone
// and with every pooled flame (192) burning, none of them near anyone
// (the flames' burns and the clouds' poisoning each read one shared copy of
// the entity boxes, made anew every tick); a phone battery's chain of 20
// links, a bunker buster's proximity walk and land look-ahead, the
// turn-end hold query over every pooled payload, and eight sentry guns
// firing with their tracers for one tick.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "game/equipment/BunkerBusterPayload.h"
#include "game/equipment/DodgyPhoneBatteryPayload.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/FirePayload.h"
#include "game/equipment/HomingMissilePayload.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/equipment/PoisonPayload.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/equipment/TimeBombPayload.h"
#include "game/tasktree/BaseEntity.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/TaskManager.h"
#include "tests/game/equipment/PayloadTestWorld.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

// A match-sized world: the payload pools, then (after the spawns) test
// entities until the physics table is full; the trigger types' lists are
// filled far from the payloads.
class PayloadKindsBenchWorld {
 public:
  PayloadKindsBenchWorld() {
    // The equipment data, as a match has it (the flames' blasts).
    equiptest::MountScripts();
    EquipData::Load();
    m_pEngine = new TaskManager;
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    m_pRoot = new BaseEntity;
    m_pTaskMan->SetRoot(m_pRoot.Get());
    m_pPhysics = std::make_unique<physics_world_test::PhysicsWorld>();
    // Blasts take their handles from the explosion manager, as in a match.
    m_pExplosions = new ExplosionMan;
    m_pRoot->AddChild(m_pExplosions.Get());
    m_pMan = new PayloadMan;
    m_pRoot->AddChild(m_pMan.Get());
  }
  // Spawns are refused once the table is full: fill it after them.
  void Fill() {
    const int32_t kTypes[] = {TaskType_Zarn,       TaskType_ZarnMoving,  TaskType_ZarnJumping,
                              TaskType_ZarnRoping, TaskType_ZarnBatting, TaskType_Vehicle,
                              TaskType_StaticGun,  TaskType_Crate,       TaskType_Giblet};
    uint32_t i = 0;
    while (m_pPhysics->Man().GetNumEntities() < PhysicsMan::kMaxEntities) {
      const int32_t iType = kTypes[i % 9];
      physics_world_test::WorldTestEntity* p =
          m_pPhysics->Add(iType, 2, 2000.0f + static_cast<float>(i % 200) * 10.0f, 30.0f, 0);
      // Each type list holds 128 entries: the rest stay registered only.
      if (m_pPhysics->Man().GetTypeListCount(iType) < 120) {
        p->AddToPlay();
        p->SetCollisionActive(true);
      }
      ++i;
    }
  }
  ~PayloadKindsBenchWorld() {
    m_pTaskMan->RemoveRoot();
    m_pMan = nullptr;
    m_pExplosions = nullptr;
    m_pRoot = nullptr;
    m_pPhysics.reset();
    m_pTaskMan = nullptr;
    m_pEngine = nullptr;
    while (EquipData::GetLoadCount() > 0) EquipData::Unload();
  }
  BasePayload* Spawn(int32_t iKind, float x, float y) {
    const float afPosVel[4] = {x, y, 0.0f, 0.0f};
    PayloadDrop drop(iKind, afPosVel, -1);
    drop.m_SpawnTime = 0.0f;
    drop.m_PlacedObjectID = 1;
    return m_pMan->SpawnPayloadAndGet(drop);
  }

  QebPtr<TaskManager> m_pEngine;
  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<BaseEntity> m_pRoot;
  std::unique_ptr<physics_world_test::PhysicsWorld> m_pPhysics;
  QebPtr<ExplosionMan> m_pExplosions;
  QebPtr<PayloadMan> m_pMan;
};

void BM_MineTriggerSearchAmong3200(benchmark::State& state) {
  PayloadKindsBenchWorld world;
  auto* pMine = static_cast<MinePayload*>(world.Spawn(PayloadEnum::kPayload_Mine, 100.0f, 30.0f));
  pMine->SetTuning(30.0f, 40.0f, 0.0f);
  world.Fill();
  for (auto _ : state) benchmark::DoNotOptimize(pMine->FindTriggerEntity(pMine->GetArmRadius()));
}
BENCHMARK(BM_MineTriggerSearchAmong3200);

// Argument: the flames burning beside the clouds (0, or all 192 pooled).
void BM_64PoisonCloudsOneTickAmong3200(benchmark::State& state) {
  PayloadKindsBenchWorld world;
  std::vector<PoisonPayload*> clouds;
  for (int i = 0; i < 64; ++i) {
    auto* p = static_cast<PoisonPayload*>(world.m_pMan->FindFreePayload(PayloadEnum::kPayload_Poison));
    // A slow growth keeps every cloud alive through the run.
    p->SetTuning({1e-7f, 0.0f, 0.0f, 0.0f, 10, 40, 5});
    clouds.push_back(static_cast<PoisonPayload*>(
        world.Spawn(PayloadEnum::kPayload_Poison, 100.0f + 15.0f * static_cast<float>(i), 30.0f)));
  }
  // Flames of the three kinds, 64 each; in the air they never age, and with
  // nobody near each one scans every entity every tick.
  std::vector<FirePayload*> flames;
  const int32_t kFlameKinds[] = {PayloadEnum::kPayload_FlameThrower, PayloadEnum::kPayload_OilFire,
                                 PayloadEnum::kPayload_StaticFlameThrower};
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i) {
    auto* p = static_cast<FirePayload*>(
        world.Spawn(kFlameKinds[i % 3], 100.0f + 5.0f * static_cast<float>(i), 200.0f));
    if (p == nullptr) {
      state.SkipWithError("a flame could not be spawned");
      return;
    }
    flames.push_back(p);
  }
  world.Fill();
  world.m_pPhysics->m_Asserts.Clear();  // (the set-up's own reports)
  float t = 0.0f;
  // The clouds' drift draws logical random numbers: inside a logical update,
  // as in a match.
  const TaskManager::LogicalUpdateScope tick;
  const auto step = [&] {
    t += TaskMan::kLogicStep;
    // A match's tick makes the copies of the entity boxes anew (the logical
    // time moves on); here the time stands still, so the tick's change is
    // noted by hand.
    PhysicsMan::NoteTableChange();
    for (PoisonPayload* p : clouds) p->LogicUpdate(t);
    for (FirePayload* p : flames) p->LogicUpdate(t);
  };
  // Past the flames' harmless period: from here every flame scans.
  for (int i = 0; i < 180; ++i) step();
  for (FirePayload* p : flames)
    if (!p->IsInPlay(false, false) || p->GetFireBlock().m_DamageDelayTimer > 0.0f) {
      state.SkipWithError("a flame is out or not yet harmful");
      return;
    }
  // A tick that reports (and records the report) is not the tick a match
  // runs.
  if (world.m_pPhysics->m_Asserts.Count() != 0) {
    state.SkipWithError(world.m_pPhysics->m_Asserts.Records().front().strReport.c_str());
    return;
  }
  for (auto _ : state) step();
  state.counters["clouds"] = static_cast<double>(clouds.size());
  state.counters["flames"] = static_cast<double>(flames.size());
}
BENCHMARK(BM_64PoisonCloudsOneTickAmong3200)->Arg(0)->Arg(192)->Unit(benchmark::kMicrosecond);

// One homing step: a missile locked on to a far target, steering every
// update of its homing period (the data's 0.5 s delay is flown untimed).
void BM_HomingMissileStep(benchmark::State& state) {
  payload_test_world::PayloadTestWorld world;
  constexpr int kDelayTicks = 30;
  constexpr int kHomingTicks = 175;  // inside the data's 3 s period
  float t = 0.0f;
  for (auto _ : state) {
    state.PauseTiming();
    const float afPosVel[4] = {0.0f, -400.0f, 5.0f, 0.0f};
    PayloadDrop drop(PayloadEnum::kPayload_HomingMissile, afPosVel, -1);
    drop.m_Target[0] = 1500.0f;
    drop.m_Target[1] = 800.0f;
    auto* p = static_cast<HomingMissilePayload*>(world.SpawnDrop(drop));
    if (p == nullptr) {
      state.SkipWithError("no homing missile");
      break;
    }
    for (int i = 0; i < kDelayTicks; ++i) p->LogicUpdate(t += TaskMan::kLogicStep);
    state.ResumeTiming();
    for (int i = 0; i < kHomingTicks; ++i) p->LogicUpdate(t += TaskMan::kLogicStep);
    state.PauseTiming();
    if (p->GetHomingBlock().m_Locked == 0 || p->GetHomingBlock().m_Dud != 0) {
      state.SkipWithError("the missile was not homing through the timed steps");
      break;
    }
    p->RemoveFromPlay();
    world.Tick();
    state.ResumeTiming();
  }
  // Time per homing step.
  state.counters["per_step"] = benchmark::Counter(
      kHomingTicks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HomingMissileStep);

// A battery's target search: 20 links along a row of creatures 10 units
// apart, among a full table; timed per search (one a logic update).
void BM_BatteryTargetSearch20LinksAmong3200(benchmark::State& state) {
  PayloadKindsBenchWorld world;
  payload_test_world::PayloadTestWorld::SetTweak(32, "ShockLimit", "20");
  payload_test_world::PayloadTestWorld::SetTweak(32, "ShockRange", "15.0");
  auto* p = static_cast<DodgyPhoneBatteryPayload*>(
      world.Spawn(PayloadEnum::kPayload_DodgyPhoneBattery, 100.0f, 30.0f));
  if (p == nullptr) {
    state.SkipWithError("no battery");
    return;
  }
  p->SetPhysicsEnabled(false);
  for (int i = 1; i <= 24; ++i) {
    physics_world_test::WorldTestEntity* pZarn =
        world.m_pPhysics->Add(TaskType_Zarn, 2, 100.0f + 10.0f * static_cast<float>(i), 30.0f, 0);
    pZarn->AddToPlay();
    pZarn->SetCollisionActive(true);
  }
  world.Fill();
  std::vector<uint8_t> start(p->GetDataSize());
  p->SaveData(start.data());
  for (auto _ : state) {
    state.PauseTiming();
    p->RestoreData(start.data());
    state.ResumeTiming();
    for (int i = 0; i < 20; ++i) benchmark::DoNotOptimize(p->SearchStep());
    state.PauseTiming();
    if (p->GetBatteryBlock().m_Found != 20) {
      state.SkipWithError("the chain did not reach 20 links");
      break;
    }
    state.ResumeTiming();
  }
  state.counters["per_update"] =
      benchmark::Counter(20, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BatteryTargetSearch20LinksAmong3200)->Unit(benchmark::kMicrosecond);

// A boring bunker buster's tick checks: the proximity walk over its impact
// types and the look-ahead for land, among a full table with nobody near.
// Argument: 0 both (the tick's cost), 1 the walk alone, 2 the look-ahead alone.
void BM_BunkerBusterProximityAndLookAheadAmong3200(benchmark::State& state) {
  PayloadKindsBenchWorld world;
  auto* p = static_cast<BunkerBusterPayload*>(world.Spawn(PayloadEnum::kPayload_BunkerBuster, 100.0f, 30.0f));
  if (p == nullptr) {
    state.SkipWithError("no bunker buster");
    return;
  }
  p->SetVelocityXY(0.0f, 6.0f);
  world.Fill();
  uint32_t uQueries = 0;
  const int64_t iPart = state.range(0);
  for (auto _ : state) {
    if (iPart != 2) benchmark::DoNotOptimize(p->CheckProximity());
    if (iPart != 1) benchmark::DoNotOptimize(p->IsLandAhead(&uQueries));
  }
  if (!p->IsInPlay(false, false)) state.SkipWithError("the bomb went off");
  state.counters["queries"] = static_cast<double>(uQueries);
}
BENCHMARK(BM_BunkerBusterProximityAndLookAheadAmong3200)->Arg(0)->Arg(1)->Arg(2);

// The turn end's question to every pooled payload; argument: presents in
// play (each holds one turn end a turn, so after the first ask they answer
// no, and the whole pool list is walked).
void BM_TurnEndHoldQueryOverEveryPool(benchmark::State& state) {
  PayloadKindsBenchWorld world;
  for (int i = 0; i < static_cast<int>(state.range(0)); ++i)
    if (world.Spawn(PayloadEnum::kPayload_UnwantedPresent, 100.0f + 20.0f * static_cast<float>(i), 30.0f) ==
        nullptr) {
      state.SkipWithError("no present");
      return;
    }
  world.m_pMan->AnyPayloadHoldsTurnEnd();
  for (auto _ : state) benchmark::DoNotOptimize(world.m_pMan->AnyPayloadHoldsTurnEnd());
}
BENCHMARK(BM_TurnEndHoldQueryOverEveryPool)->Arg(0)->Arg(8);

// Eight sentry guns firing (a shot every tick, their rays against the
// land and the entities, the explosions queued) and their tracers' update:
// the guns' logic updates and graphical updates of one tick. Target: 0.5 ms.
void BM_EightFiringSentriesWithTracersOneTick(benchmark::State& state) {
  payload_test_world::PayloadTestWorld world;
  std::vector<SentryGunPayload*> guns;
  for (int i = 0; i < 8; ++i) {
    auto* p = static_cast<SentryGunPayload*>(
        world.Spawn(PayloadEnum::kPayload_SentryGun, 100.0f + 60.0f * static_cast<float>(i), 30.0f));
    if (p == nullptr) {
      state.SkipWithError("no sentry gun");
      return;
    }
    SentryGunPayload::Tuning t{400.0f, 120.0f, 0.0f, 2.0f, 30.0f, 180.0f, 1000000u, TaskMan::kLogicStep,
                               4.0f, 4u, 10.0f, 10.0f, 3u};
    p->SetTuning(t);
    p->OnTurnStart();
    p->SetState(0.0f, SentryGunPayload::kSentryState_Firing);
    guns.push_back(p);
  }
  float fTime = 0.0f;
  for (auto _ : state) {
    fTime += TaskMan::kLogicStep;
    for (SentryGunPayload* p : guns) p->LogicUpdate(fTime);
    for (SentryGunPayload* p : guns) p->GraphicalUpdate(fTime);
    state.PauseTiming();
    world.m_pExplosions->LogicUpdate(fTime);  // the queued blasts go
    for (SentryGunPayload* p : guns)
      if (p->GetSentryBlock().m_State != SentryGunPayload::kSentryState_Firing) {
        p->OnTurnStart();
        p->SetState(fTime, SentryGunPayload::kSentryState_Firing);
      }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_EightFiringSentriesWithTracersOneTick)->Unit(benchmark::kMicrosecond);

}  // namespace

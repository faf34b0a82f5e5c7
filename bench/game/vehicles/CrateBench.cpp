// The crate manager: one turn's crate drop decision (the chances, the
// filtered contents and the draw), a creature's per-tick pickup over the
// whole pool, and saving and checksumming the 100 pooled crates.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/teams/TeamLogic.h"
#include "game/vehicles/CrateMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

struct CrateBenchWorld {
  CrateBenchWorld() {
    equiptest::MountScripts();
    vehicletest::RegisterCrateClasses();
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetNumCratesPerTurn(1);
    MatchSpec::ResetSchemeEquip();
    for (int32_t e = 0; e < 35; ++e) MatchSpec::SetEquipCrateSpawn(e, true);
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    pStats = new BaseTurnStats;
    pTeams = new TeamLogic;
    pTeams->Initialize();
    pMan = new CrateMan;
    pMan->Initialize();
    // Ten crates on the landscape, away from the creature.
    for (int32_t i = 0; i < 10; ++i)
      pMan->PlaceCrate(1 + i % 4, {500.0f + 40.0f * static_cast<float>(i), 10.0f}, false, 0, 1, false, true, false,
                       false, false, -1.0f, -1, 0xFFFFFFFFu);
    pCreature = world.Add(TaskType_Zarn, CollisionMask_SmallBox, 0.0f, -10.0f);
  }
  ~CrateBenchWorld() {
    pMan = nullptr;
    pTeams = nullptr;
    pStats = nullptr;
    MatchSpec::Kill();
  }
  QebAssertCapture asserts;
  physics_world_test::PhysicsWorld world;
  QebPtr<BaseTurnStats> pStats;
  QebPtr<TeamLogic> pTeams;
  QebPtr<CrateMan> pMan;
  physics_world_test::WorldTestEntity* pCreature = nullptr;
};

CrateBenchWorld& CrateBenchShared() {
  static CrateBenchWorld* s_pWorld = new CrateBenchWorld;
  return *s_pWorld;
}

// Without land the search finds no place at once: what is measured is the
// decision itself, inside a logical update as in a match (outside one every
// logical draw is reported, and the reports would be most of the time).
void BM_CrateDropDecision(benchmark::State& state) {
  CrateBenchWorld& w = CrateBenchShared();
  const QebPtr<TaskManager> pEngine = TaskManager::c_pInstance != nullptr ? nullptr : new TaskManager;
  const TaskManager::LogicalUpdateScope tick;
  const uint32_t uReportsBefore = w.asserts.Count();
  QebLogicalRandomSeed(1);
  for (auto _ : state) benchmark::DoNotOptimize(w.pMan->DropRandomCrate());
  state.counters["reports"] = static_cast<double>(w.asserts.Count() - uReportsBefore);
}
BENCHMARK(BM_CrateDropDecision);

void BM_CollectCratesInReach(benchmark::State& state) {
  CrateBenchWorld& w = CrateBenchShared();
  for (auto _ : state) w.pMan->CollectCratesInReach(w.pCreature);
  if (w.pMan->CountLiveCrates() != 10) state.SkipWithError("a crate was collected");
}
BENCHMARK(BM_CollectCratesInReach);

void BM_SaveAndChecksum100Crates(benchmark::State& state) {
  CrateBenchWorld& w = CrateBenchShared();
  std::vector<BaseCrate*> crates;
  for (int32_t k = 1; k < CrateMan::kNumCrateTypes; ++k)
    for (int32_t s = 0; s < CrateMan::kPerKind; ++s) crates.push_back(w.pMan->GetCrate(k, s));
  std::vector<uint8_t> buffer(crates.front()->GetDataSize() * 2);
  for (auto _ : state) {
    uint32_t uSum = 0;
    for (BaseCrate* p : crates) {
      if (buffer.size() < p->GetDataSize()) buffer.resize(p->GetDataSize());
      p->SaveData(buffer.data());
      uSum ^= p->GetDataChecksum();
    }
    benchmark::DoNotOptimize(uSum);
  }
}
BENCHMARK(BM_SaveAndChecksum100Crates);

}  // namespace

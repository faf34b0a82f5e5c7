// The round's set-up of its landscape objects and one logic tick of a
// hundred resting crates.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/app/GameOptions.h"
#include "game/equipment/PayloadMan.h"
#include "game/vehicles/CrateMan.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/BaseCrate.h"
#include "game/world/CollisionMasks.h"
#include "game/world/LandscapeObjectMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xmath/XVector2.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// Every placement succeeds at a point that moves along (the search itself
// is the landscape's and is measured with it).
bool LandscapeObjectsBenchSearch(const LandscapeObjectMan::PlacementRequest&, CollisionVec2& out) {
  // The position is static and never reset, so successive calls return x 10, 20, 30 and so on,
  // across iterations too. No two requests get the same point.
  static float s_x = 0.0f;
  s_x += 10.0f;
  out = {s_x, 0.0f};
  return true;
}

// The match settings and the payload pool are made once. Each iteration then builds new vehicle
// and object managers, and only PlaceLandscapeObjects is meant to be timed.
void BM_PlaceLandscapeObjects(benchmark::State& state) {
  QebAssertCapture asserts;
  GameOptions::Create();
  GameOptions::SetUint("VehicleSpawnWeightings.Tank", 1);
  GameOptions::SetUint("VehicleSpawnWeightings.StaticMortar", 1);
  matchspec_test::OpenRepairedForEdit();
  MatchSpec::SetNumMines(16);
  MatchSpec::SetNumOilBarrels(16);
  MatchSpec::SetNumSentryGuns(8);
  for (uint32_t i = 0; i < 16; ++i) {
    // Mines and barrels alternate 15 apart along y 100: mine 1 is at x 30 and barrel 1 at x 45.
    MatchSpec::SetMine(i, XVector2f{i * 30.0f, 100.0f}, false, true);
    MatchSpec::SetOilBarrel(i, XVector2f{i * 30.0f + 15.0f, 100.0f}, true);
  }
  for (uint32_t i = 0; i < 8; ++i) MatchSpec::SetSentryGun(i, 0, XVector2f{i * 50.0f, 200.0f}, true);
  MatchSpec::SetRandomVehicleCount(3);
  MatchSpec::SetRandomStaticGunCount(2);
  MatchSpecDebug::EndHack();
  MatchSpec::LockMatch();
  // The search is static state that outlives this function, so it is set before the first
  // placement and taken out again after the loop.
  LandscapeObjectMan::SetPlacementSearch(&LandscapeObjectsBenchSearch);
  QebPtr<PayloadMan> pPayloads = new PayloadMan;
  pPayloads->Initialize();
  for (auto _ : state) {
    // Building and releasing the managers is paused out of the figure. Fresh ones are needed
    // because a second placement would otherwise start with the first one's objects.
    state.PauseTiming();
    QebPtr<VehicleMan> pVehicles = new VehicleMan;
    QebPtr<LandscapeObjectMan> pObjects = new LandscapeObjectMan;
    pObjects->Initialize();
    state.ResumeTiming();
    pObjects->PlaceLandscapeObjects();
    state.PauseTiming();
    pObjects = nullptr;
    pVehicles = nullptr;
    state.ResumeTiming();
  }
  pPayloads->OnRemoved();
  pPayloads = nullptr;
  LandscapeObjectMan::SetPlacementSearch(nullptr);
  MatchSpec::Kill();
  GameOptions::Release();
}
BENCHMARK(BM_PlaceLandscapeObjects)->Unit(benchmark::kMillisecond);

void BM_TickOf100RestingCrates(benchmark::State& state) {
  QebAssertCapture asserts;
  QebPtr<CollisionMasks> pMasks = new CollisionMasks;
  pMasks->BuildMasks(nullptr);
  QebPtr<PhysicsMan> pMan = new PhysicsMan;
  pMan->Initialize();
  PhysicsMan::SetMainInstance(pMan.Get());
  std::vector<QebPtr<BaseCrate>> crates;
  CrateDesc desc;
  for (int32_t i = 0; i < 100; ++i) {
    QebPtr<BaseCrate> p = new BaseCrate;
    p->Initialize();
    p->SetUpCrate(desc);
    // Twenty columns by five rows, 40 apart. Integer division picks the row before the scaling:
    // crate 47 is in column 7, row 2, at (280, 80).
    p->PlaceCrate({(i % 20) * 40.0f, (i / 20) * 40.0f}, nullptr, -1, false, true, false, false, false, -1.0f, -1,
                  0xFFFFFFFFu);
    crates.push_back(p);
  }
  float t = 0.0f;
  for (auto _ : state) {
    t += 1.0f / 60.0f;
    // Only the crates' own updates are timed; the physics manager's LogicUpdate is not called
    // here.
    for (QebPtr<BaseCrate>& p : crates) p->LogicUpdate(t);
  }
  // The crates are released while the physics manager is still running, ahead of its OnRemoved.
  crates.clear();
  pMan->OnRemoved();
}
BENCHMARK(BM_TickOf100RestingCrates)->Unit(benchmark::kMicrosecond);

}  // namespace

// The gadget kinds' costs (targets: a hit-scan ray over a 4096 x 2048 land
// mask and 200 entities 20 us, a punch's scan of 3200 entities 50 us, a
// launcher's update while powering up 2 us).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/equipment/EquipEnum.h"
#include "game/gadgets/DirectFireGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/ProjectileGadget.h"
#include "game/gadgets/PunchGadget.h"
#include "game/world/LandscapeCollisionMask.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "bench/game/gadgets/GadgetBenchSupport.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gadgets/GadgetClassList.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

// A 4096 x 2048 land mask (world x -2048..2047, y -1024..1023) solid below
// y = -200.
struct GadgetKindsBenchLand {
  // Turns a world point into a cell of the row-major mask by shifting x by 2048 and y by 1024. The
  // cast drops the fraction toward zero, so y = -200.9 reads row 824, which is empty, while y =
  // -201 reads row 823, which is solid. Points outside the mask count as empty.
  static bool IsSolid(float x, float y) {
    const int32_t ix = static_cast<int32_t>(x) + 2048, iy = static_cast<int32_t>(y) + 1024;
    if (ix < 0 || ix >= 4096 || iy < 0 || iy >= 2048) return false;
    return s_Bits[static_cast<size_t>(iy) * 4096u + static_cast<size_t>(ix)] != 0;
  }
  // Answers yes for every rectangle, so this test never rules out an area and the point test has
  // to decide.
  static bool AnySolid(const CollisionRect&) { return true; }
  // One byte per cell, 8388608 in all. It is static because the land state takes plain function
  // pointers, which carry no object. It must be filled before IsSolid is called, as the index is
  // checked against the mask's dimensions and not the vector's size.
  static inline std::vector<uint8_t> s_Bits;
};

struct GadgetKindsBenchSet {
  GadgetKindsBenchSet() {
    QebAssertCapture asserts;
    gadgettest::RegisterGadgetClasses();
    gadgettest::AddGadgetChannels();
    equiptest::MountScripts();
    GadgetKindsBenchLand::s_Bits.assign(4096u * 2048u, 0);
    // Fills rows 0 to 823, which are world y -1024 to -201; the rows above keep the zeros from
    // assign.
    for (size_t y = 0; y < 1024 - 200; ++y)
      for (size_t x = 0; x < 4096; ++x) GadgetKindsBenchLand::s_Bits[y * 4096u + x] = 1;
    LandscapeCollisionMask::LandState land;
    land.pfnIsSolid = &GadgetKindsBenchLand::IsSolid;
    land.pfnAnySolidIn = &GadgetKindsBenchLand::AnySolid;
    LandscapeCollisionMask::SetLandState(land);
    pMan = new GadgetMan;
    pMan->Initialize();
    // The main instance is given as a raw pointer, and pMan holds the reference that keeps the
    // manager alive.
    GadgetMan::SetMainInstance(pMan.Get());
    params = gadgetbench::CurrentCreatureParams(0x101);
  }
  QebPtr<GadgetMan> pMan;
  GadgetParams params;
};

GadgetKindsBenchSet& GadgetKindsBenchObjects() {
  // Made once and never deleted, so the land mask and the manager stay valid for every benchmark
  // in this file. Each one therefore deselects its gadget when it ends.
  static GadgetKindsBenchSet* s_pSet = new GadgetKindsBenchSet;
  return *s_pSet;
}

void BM_HitDistanceOverALandMaskAnd200Entities(benchmark::State& state) {
  GadgetKindsBenchSet& set = GadgetKindsBenchObjects();
  QebAssertCapture asserts;
  physics_world_test::PhysicsWorld world;
  // Entities above the ray's line, so that the ray meets the land.
  for (int32_t i = 0; i < 200; ++i)
    world.Add(TaskType_Crate, CollisionMask_SmallBox, static_cast<float>(i * 20 - 2000), -300.0f, 0xFFFFFFFFu);
  // The range must exceed the ray's path to the land, about 1425 units here, or the ray would stop
  // in the air.
  QebPtr<QebScript::Datum> pDatum = gadgetbench::GadgetDatum("DirectFireMaxRange = 5000.0; NumBullets = 1;");
  auto* pGun = static_cast<DirectFireGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_DirectFire));
  pGun->SetUp(EquipEnum::kEquip_Shotgun, pDatum.Get());
  pGun->Select(&set.params);
  // A long, shallow ray down into the land far away.
  const XVector2f start{-2000.0f, 0.0f};
  // The direction has unit length (0.9801 + 0.0199 = 1). From x = -2000 it falls 201 units over
  // about 1425, so it reaches solid cells near x = -589.
  const XVector2f dir{0.99f, -0.141067f};
  for (auto _ : state) {
    int32_t iKind = 0;
    XVector2f pos, vel;
    benchmark::DoNotOptimize(pGun->GetHitDistance(-1, -1, start, dir, iKind, pos, vel));
  }
  pGun->Deselect(&set.params);
}
BENCHMARK(BM_HitDistanceOverALandMaskAnd200Entities);

void BM_PunchScanOf3200Entities(benchmark::State& state) {
  GadgetKindsBenchSet& set = GadgetKindsBenchObjects();
  QebAssertCapture asserts;
  physics_world_test::PhysicsWorld world;
  // Starts from the number of entities the world already holds, so the pool ends exactly full. The
  // mines stand in rows of 400, 10 apart: i = 850 gives column 50 of row 2, at (1000, 20).
  for (uint32_t i = world.Man().GetNumEntities(); i < PhysicsMan::kMaxEntities; ++i)
    world.Add(TaskType_Mine, CollisionMask_SmallBox, static_cast<float>(i % 400) * 10.0f + 500.0f,
              static_cast<float>(i / 400) * 10.0f, 0xFFFFFFFFu);
  QebPtr<QebScript::Datum> pDatum = gadgetbench::GadgetDatum(
      "TargetOffset = { x = 30.0; y = 0.0; } TargetSize = { x = 20.0; y = 20.0; } NumOfPunches = 1000000;");
  auto* pPunch = static_cast<PunchGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_Punch));
  pPunch->SetUp(EquipEnum::kEquip_BaseballBat, pDatum.Get());
  pPunch->Select(&set.params);
  // The punches work on a copy, so what they write stays out of the params the other benchmarks
  // share.
  GadgetParams p = set.params;
  for (auto _ : state) {
    pPunch->Punch(p, false);
    benchmark::DoNotOptimize(pPunch->GetLastHitCount());
  }
  state.counters["entities"] = static_cast<double>(world.Man().GetNumEntities());
  pPunch->Deselect(&set.params);
}
BENCHMARK(BM_PunchScanOf3200Entities);

void BM_LauncherUpdateWhilePoweringUp(benchmark::State& state) {
  GadgetKindsBenchSet& set = GadgetKindsBenchObjects();
  QebAssertCapture asserts;
  // The huge power-up time keeps the launcher from reaching full power and firing during the loop.
  QebPtr<QebScript::Datum> pDatum = gadgetbench::GadgetDatum("PowerUpTime = 1000000000.0; NumBulletsPerShot = 1;");
  auto* pLauncher = static_cast<ProjectileGadget*>(set.pMan->GetGadget(GadgetMan::kGadget_Projectile));
  pLauncher->SetUp(EquipEnum::kEquip_Bazooka, pDatum.Get());
  pLauncher->Select(&set.params);
  GadgetParams p = set.params;
  pLauncher->UpdateGadget(p);  // ready: deploying
  // No release follows, so fire stays held through the whole timed loop.
  pLauncher->SetInputValue(BaseGadget::kInput_Fire, 1.0f);
  pLauncher->UpdateGadget(p);  // the press: powering up
  for (auto _ : state) {
    p.ResetOutput();
    pLauncher->UpdateGadget(p);
    benchmark::DoNotOptimize(p.m_OutPower);
  }
  // A launcher that has left the power-up would have been timed doing something else, so the run
  // is reported as an error, with the values that help to tell why.
  if (pLauncher->GetState() != AngledGadget::kPowerUp)
    state.SkipWithError(("the launcher left the power-up for state " + std::to_string(pLauncher->GetState()) +
                         " deploy " + std::to_string(pLauncher->CanDeploy(p)) + " input " +
                         std::to_string(pLauncher->GetInputState(0)) + " limit " +
                         std::to_string(pLauncher->GetDeploymentLimit()))
                            .c_str());
  pLauncher->Deselect(&set.params);
}
BENCHMARK(BM_LauncherUpdateWhilePoweringUp);

}  // namespace

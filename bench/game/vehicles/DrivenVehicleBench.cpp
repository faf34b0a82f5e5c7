// The driven vehicles: one logical tick of twelve driven vehicles (six
// tanks, six cars) with their parts and their parts' physics steps, driving
// along a slab of land; one mech's update with its part; one ground step of
// a walking part with its slope probes; and the helicopter's ray to the land
// below it.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/LandscapeMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/gadgets/MatchLandSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

constexpr float kTop = 500.0f;

// The pool on a slab 20 high from x -20000 to 20000 (its top at kTop), the
// land in the physics manager's lists, and every vehicle of the given kinds
// on it (twelve by default).
struct DrivenVehicleBenchWorld {
  explicit DrivenVehicleBenchWorld(std::vector<int32_t> kinds = {kVehicle_Tank, kVehicle_BrumballCar}) {
    equiptest::MountScripts();
    vehicletest::RegisterVehicleClasses();
    matchspec_test::OpenRepairedForEdit();
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    pMasks = gadgettest::BuildMatchLand([](WS_CollisionManager& collision) {
      collision.FillGirder(0.0f, kTop - 20.0f, 20000.0f, 20.0f, 0.0f);
    });
    pPhysics = new PhysicsMan;
    pPhysics->Initialize();
    PhysicsMan::SetMainInstance(pPhysics.Get());
    pLand = new physics_world_test::WorldTestEntity;
    pLand->Place(TaskType_Land, CollisionMask_Landscape, 0.0f, 0.0f, 0u);
    pLand->SetCollisionActive(true);
    pMan = new VehicleMan;
    pMan->Initialize();
    float x = -3000.0f;
    for (int32_t iKind : kinds)
      for (int32_t k = 0; k < VehicleMan::kVehiclesPerKind; ++k, x += 500.0f) {
        auto* p = static_cast<MobileVehicle*>(pMan->FindVehicleOfKind(iKind, false));
        p->SetUpVehicle({x, kTop + 10.0f}, BaseVehicle::kFacing_Right, 0, 0);
        p->SetSettling(false);
        inPlay.push_back(p);
      }
    // Down onto the land.
    for (int32_t i = 0; i < 120; ++i) Tick(static_cast<float>(i) / 60.0f, 0.0f);
  }
  ~DrivenVehicleBenchWorld() {
    pMan->OnRemoved();
    pMan = nullptr;
    pLand = nullptr;
    PhysicsMan::SetMainInstance(nullptr);
    pPhysics = nullptr;
    pMasks = nullptr;
    gadgettest::ClearMatchLand();
    MatchSpec::Kill();
  }
  // One tick: each vehicle driven along x (the permissions its weapon gives
  // in a turn), its update, and its physical parts' physics steps.
  void Tick(float fTime, float fDrive, size_t uCount = ~size_t{0}) {
    for (size_t u = 0; u < inPlay.size() && u < uCount; ++u) {
      MobileVehicle* p = inPlay[u];
      GadgetParams& gp = p->GetGadgetParams();
      gp.m_InputFlags.Set(MobileVehicle::kPermit_Move, true);
      gp.m_InputFlags.Set(MobileVehicle::kPermit_Turn, true);
      p->SetFlag(BaseVehicle::kFlag_WeaponActive, true);
      p->OnTurnStart();
      p->SetInputValue(MobileVehicle::kInput_Right, fDrive > 0.0f ? 1.0f : 0.0f);
      p->SetInputValue(MobileVehicle::kInput_Left, fDrive < 0.0f ? 1.0f : 0.0f);
      p->LogicUpdate(fTime);
      for (uint32_t k = 0; k < p->GetNumParts(); ++k) {
        VehiclePart* pPart = p->GetPart(k);
        if (!pPart->GetIsDummy()) pPhysics->LogicUpdateEntity(pPart);
      }
    }
  }
  QebAssertCapture asserts;
  QebPtr<CollisionMasks> pMasks;
  QebPtr<PhysicsMan> pPhysics;
  QebPtr<physics_world_test::WorldTestEntity> pLand;
  QebPtr<VehicleMan> pMan;
  std::vector<MobileVehicle*> inPlay;
};

void BM_TickOf12DrivenVehiclesWithTheirParts(benchmark::State& state) {
  DrivenVehicleBenchWorld world;
  float fTime = 2.0f;
  int32_t iTick = 0;
  for (auto _ : state) {
    fTime += 1.0f / 60.0f;
    // Two seconds each way, so that they stay on the slab.
    world.Tick(fTime, (iTick++ / 120) % 2 == 0 ? 1.0f : -1.0f);
  }
}
BENCHMARK(BM_TickOf12DrivenVehiclesWithTheirParts)->Unit(benchmark::kMicrosecond);

void BM_MechUpdateWithItsPart(benchmark::State& state) {
  DrivenVehicleBenchWorld world({kVehicle_Mech});
  float fTime = 2.0f;
  int32_t iTick = 0;
  for (auto _ : state) {
    fTime += 1.0f / 60.0f;
    // One mech walking two seconds each way: its update and its part's step.
    world.Tick(fTime, (iTick++ / 120) % 2 == 0 ? 1.0f : -1.0f, 1);
  }
}
BENCHMARK(BM_MechUpdateWithItsPart)->Unit(benchmark::kMicrosecond);

void BM_WalkingPartStepWithSlopeProbes(benchmark::State& state) {
  DrivenVehicleBenchWorld world;
  auto* pWalker = static_cast<WalkingVehiclePart*>(world.inPlay[0]->GetPrimaryPartConst());
  int32_t iStep = 0;
  for (auto _ : state) {
    // Back and forth at speed: every step moves and measures the slope.
    pWalker->SetWalkerState(WalkingVehiclePart::kWalkerState_Walking);
    pWalker->UpdateWalking(0.0f, (iStep++ / 200) % 2 == 0 ? 1.0f : -1.0f);
  }
}
BENCHMARK(BM_WalkingPartStepWithSlopeProbes)->Unit(benchmark::kMicrosecond);

void BM_HelicopterGroundRayOf1200Units(benchmark::State& state) {
  DrivenVehicleBenchWorld world;
  // The ray a helicopter casts below itself (twice the dust's far distance),
  // the worst case: it misses the land and walks its whole length.
  const CollisionVec2 from{0.0f, kTop + 1300.0f};
  for (auto _ : state) {
    CollisionVec2 end{from.x, from.y - 1200.0f};
    benchmark::DoNotOptimize(LandscapeMan::ClipRayToLand(from, end));
    benchmark::DoNotOptimize(end);
  }
}
BENCHMARK(BM_HelicopterGroundRayOf1200Units)->Unit(benchmark::kMicrosecond);

}  // namespace

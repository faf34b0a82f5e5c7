// The vehicle pool: saving and checksumming the 54 vehicles' blocks, one
// logical update of twelve vehicles in play, the search for the vehicle a
// creature can enter, and nine vehicles' animation, effect and sound
// updates of a tick on meshes with their clips.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "game/tasktree/TaskObject.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

// The pool as a round builds it, with six vehicles and six static guns in
// play along a line.
struct VehicleBenchWorld {
  VehicleBenchWorld() {
    equiptest::MountScripts();
    vehicletest::RegisterVehicleClasses();
    matchspec_test::OpenRepairedForEdit();
    MatchSpecDebug::EndHack();
    MatchSpec::LockMatch();
    pMasks = new CollisionMasks;
    pMasks->BuildMasks(nullptr);
    pPhysics = new PhysicsMan;
    pPhysics->Initialize();
    PhysicsMan::SetMainInstance(pPhysics.Get());
    pMan = new VehicleMan;
    pMan->Initialize();
    const int32_t kKinds[2] = {kVehicle_Tank, kVehicle_StaticMortar};
    float x = 0.0f;
    for (int32_t iKind : kKinds)
      for (int32_t k = 0; k < VehicleMan::kVehiclesPerKind; ++k, x += 100.0f) {
        BaseVehicle* p = pMan->FindVehicleOfKind(iKind, false);
        p->SetUpVehicle({x, 0.0f}, BaseVehicle::kFacing_Right, 0, 0);
        p->SetSettling(false);
        inPlay.push_back(p);
      }
  }
  ~VehicleBenchWorld() {
    pMan->OnRemoved();
    pMan = nullptr;
    PhysicsMan::SetMainInstance(nullptr);
    pPhysics = nullptr;
    pMasks = nullptr;
    MatchSpec::Kill();
  }
  QebAssertCapture asserts;
  QebPtr<CollisionMasks> pMasks;
  QebPtr<PhysicsMan> pPhysics;
  QebPtr<VehicleMan> pMan;
  std::vector<BaseVehicle*> inPlay;
};

void BM_SaveAndChecksumOfThe54VehicleBlocks(benchmark::State& state) {
  VehicleBenchWorld world;
  std::vector<uint8_t> buffer(world.pMan->GetVehicle(0)->GetDataSize() * 2);
  for (auto _ : state) {
    uint32_t uSum = 0;
    for (int32_t i = 0; i < VehicleMan::kMaxVehiclesCreated; ++i) {
      BaseVehicle* p = world.pMan->GetVehicle(i);
      buffer.resize(p->GetDataSize());
      p->SaveData(buffer.data());
      uSum += p->GetDataChecksum();
    }
    benchmark::DoNotOptimize(uSum);
  }
}
BENCHMARK(BM_SaveAndChecksumOfThe54VehicleBlocks)->Unit(benchmark::kMicrosecond);

void BM_UpdateOf12VehiclesInPlay(benchmark::State& state) {
  VehicleBenchWorld world;
  float fTime = 0.0f;
  for (auto _ : state) {
    fTime += 1.0f / 60.0f;
    for (BaseVehicle* p : world.inPlay) {
      p->LogicUpdate(fTime);
      ForEachTaskChild(p, [fTime](TaskObject* pPart) { pPart->LogicUpdate(fTime); });
    }
  }
}
BENCHMARK(BM_UpdateOf12VehiclesInPlay)->Unit(benchmark::kMicrosecond);

void BM_FindVehicleToEnter(benchmark::State& state) {
  VehicleBenchWorld world;
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 1200.0f ? 0.0f : x + 7.0f;
    benchmark::DoNotOptimize(world.pMan->FindVehicleToEnter({x, 0.0f}, 1));
  }
}
BENCHMARK(BM_FindVehicleToEnter)->Unit(benchmark::kMicrosecond);

// Nine vehicles' presentation of a tick: the channels advanced, the clips
// chosen (team colour, tint, empty, idle, aim, firing), the effect slots
// and the sounds. Target: 0.2 ms.
void BM_NineVehiclesAnimationEffectAndSoundUpdates(benchmark::State& state) {
  VehicleBenchWorld world;
  XAnimClipLibrary* pClips = static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>());
  for (const char* psz : {"Empty", "Idle", "Aim", "Fire", "Team1", "Team2", "Team3", "Team4", "Team5", "Team6",
                          "TintNone", "TintPoisoned", "Dubstep"})
    pClips->AddClip(XAnimClipInfo{psz, 1.0f}, nullptr);
  std::vector<BaseVehicle*> nine(world.inPlay.begin(), world.inPlay.begin() + 9);
  for (BaseVehicle* p : nine)
    if (BaseMesh* pMesh = p->GetCurrentMesh()) pMesh->SetClipLibrary(pClips);
  float fTime = 0.0f;
  for (auto _ : state) {
    fTime += 1.0f / 60.0f;
    for (BaseVehicle* p : nine) {
      p->AdvanceAnimChannels(1.0f / 60.0f);
      p->UpdateAnimations(fTime);
      p->UpdateEffects(fTime);
      p->UpdateSounds();
    }
  }
  for (BaseVehicle* p : nine)
    if (BaseMesh* pMesh = p->GetCurrentMesh()) pMesh->SetClipLibrary(nullptr);
  pClips->Release();
}
BENCHMARK(BM_NineVehiclesAnimationEffectAndSoundUpdates)->Unit(benchmark::kMicrosecond);

}  // namespace

// The physics manager's hot paths: the pixel test of two creature masks,
// one entity's collision query among 200, and an entity entering and
// leaving the lists.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/app/GameOptions.h"
#include "game/world/BitmapCollisionMask.h"
#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

class PhysicsBenchEntity : public PhysicsEntity {
 public:
  void Place(int32_t iType, int32_t iMask, float x, float y) {
    Initialize();
    SetUp();
    SetTaskTypeAndMask(iType, iMask);
    SetCollisionTypeMask(-1);
    SetLegacyPositionXY(x, y);
    SaveLastMotion();
    SetPhysicsEnabled(true);
    ValidateSetUp();
  }
  // A rigid piece (the floor) never takes a contact over: movers bounce.
  bool CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) override {
    return !m_bRigid && PhysicsEntity::CollideWithEntity(pMover, iDirection, bPush);
  }
  bool m_bRigid = false;
};

// A picture whose creature cut is a filled ellipse, like a creature.
BitmapImage1 PhysicsBenchPicture() {
  BitmapImage1 pic(1024, 64);
  for (int32_t y = 18; y < 54; ++y)
    for (int32_t x = 24; x < 46; ++x) {
      const float fx = (x - 35.0f) / 11.0f, fy = (y - 36.0f) / 18.0f;
      if (fx * fx + fy * fy <= 1.0f) pic.SetPixel(x, y, 1);
    }
  pic.FillRect(88, 8, 112, 32, 0xFF);
  pic.FillRect(700, 16, 960, 22, 0xFF);  // the wide box
  return pic;
}

void BM_Overlaps22x36Masks(benchmark::State& state) {
  const BitmapImage1 pic = PhysicsBenchPicture();
  const BitmapCollisionMask a(24, 18, 46, 54, 34, 38, pic);
  const BitmapCollisionMask b(24, 18, 46, 54, 34, 38, pic);
  float dx = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a.Overlaps(100.0f, 100.0f, b, 100.0f + dx, 117.0f, {}, {}));
    dx = dx >= 20.0f ? -20.0f : dx + 1.0f;
  }
}
BENCHMARK(BM_Overlaps22x36Masks);

struct PhysicsBenchWorld {
  QebAssertCapture asserts;
  QebPtr<CollisionMasks> pMasks;
  QebPtr<PhysicsMan> pMan;
  std::vector<QebPtr<PhysicsBenchEntity>> entities;

  explicit PhysicsBenchWorld(int32_t iCount) {
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    GameOptions::SetFloat("WorldFriction", 1.0f);
    GameOptions::SetFloat("ProjectileSpinSpeed", 1.0f);
    pMasks = new CollisionMasks;
    CollisionMasks::Picture picture;
    picture.iWidth = 1024;
    picture.iHeight = 64;
    const BitmapImage1 pic = PhysicsBenchPicture();
    for (int32_t r = 0; r < 64; ++r)
      for (int32_t x = 0; x < 1024; ++x) picture.pixels.push_back(pic.GetPixel(x, 63 - r));
    pMasks->BuildMasks(CollisionMasks::MakeOneBitPicture(picture));
    pMan = new PhysicsMan;
    pMan->Initialize();
    PhysicsMan::SetMainInstance(pMan.Get());
    const int32_t kTypes[] = {TaskType_Zarn, TaskType_Crate, TaskType_Mine, TaskType_Weapon, TaskType_Giblet};
    for (int32_t i = 0; i < iCount; ++i) {
      QebPtr<PhysicsBenchEntity> p = new PhysicsBenchEntity;
      p->Place(kTypes[i % 5], i % 2 == 0 ? CollisionMask_Zarn : CollisionMask_SmallBox, (i % 20) * 60.0f,
               (i / 20) * 60.0f);
      entities.push_back(p);
    }
  }
  ~PhysicsBenchWorld() {
    entities.clear();
    pMan->OnRemoved();
  }
};

void BM_CheckEntityCollisionAmong200(benchmark::State& state) {
  PhysicsBenchWorld world(200);
  PhysicsEntity* p = world.entities[42].Get();
  float dx = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.pMan->CheckEntityCollision(p, 120.0f + dx, 120.0f, false));
    dx = dx >= 30.0f ? 0.0f : dx + 1.0f;
  }
}
BENCHMARK(BM_CheckEntityCollisionAmong200);

// An entity that holds its id (the path of every entity once registered)
// asks again, enters the lists and leaves them.
void BM_RegisterAddRemove(benchmark::State& state) {
  PhysicsBenchWorld world(100);
  PhysicsBenchEntity* p = world.entities[7].Get();
  p->SetCollisionActive(false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(world.pMan->RegisterObj(p));
    world.pMan->AddToLists(p);
    world.pMan->RemoveFromLists(p);
  }
}
BENCHMARK(BM_RegisterAddRemove);

// One physics tick of 200 entities falling onto a floor, bouncing off each
// other and resting, inline on one core: each entity's update, then the
// manager's steps. Each run starts from a freshly scattered world and times
// its first 60 ticks (all 200 in the air and crowded) or 600 ticks (falling,
// piling up on the floor, resting; some fall through the pile and leave).
void BM_PhysicsStep200Entities(benchmark::State& state) {
  PhysicsBenchWorld world(200);
  for (size_t i = 0; i < world.entities.size(); ++i) {
    PhysicsBenchEntity* p = world.entities[i].Get();
    p->SetLegacyPositionXY(static_cast<float>(i % 20) * 30.0f, static_cast<float>(i / 20) * 30.0f);
    p->SetVelocityXY(static_cast<float>(i % 7) - 3.0f, static_cast<float>(i % 5) - 2.0f);
    p->SetMass(1.0f);
    p->SetAirFriction(0.99f);
    p->SetLandDrag(0.7f);
    p->SetBounceX(0.6f);
    p->SetBounceY(0.5f);
    p->SetGravityResponse(1.0f);
    p->Wake();
  }
  // A floor of twelve wide boxes under the field and far to each side
  // (without it every entity falls out of play within about 80 ticks and
  // the rest cost nothing).
  for (int32_t f = 0; f < 12; ++f) {
    QebPtr<PhysicsBenchEntity> p = new PhysicsBenchEntity;
    p->Place(TaskType_Crate, CollisionMask_WideBox, -1100.0f + static_cast<float>(f) * 250.0f, 420.0f);
    p->SetPhysicsSuspended(true);
    p->m_bRigid = true;
    world.entities.push_back(p);
  }
  world.pMan->SetThreadedCollision(false);
  for (auto _ : state) {
    for (auto& p : world.entities) p->LogicUpdate(0.0f);
    world.pMan->LogicUpdate(0.0f);
  }
  // How many are still in play, and how many rest, at the end.
  int32_t iInPlay = 0, iResting = 0;
  for (auto& p : world.entities) {
    iInPlay += p->IsInPlay(false, false) ? 1 : 0;
    iResting += p->GetPhysicsData().m_Landed == PhysicsEntity::kLanded ? 1 : 0;
  }
  state.counters["in_play"] = iInPlay;
  state.counters["resting"] = iResting;
}
BENCHMARK(BM_PhysicsStep200Entities)->Iterations(60)->Repetitions(5);
BENCHMARK(BM_PhysicsStep200Entities)->Iterations(600)->Repetitions(5);

// A sweep of 40 pixels along the free corridor between two rows of a field
// of 50 entities, testing against all of them at every pixel.
void BM_Sweep40PixelsAmong50(benchmark::State& state) {
  PhysicsBenchWorld world(51);
  PhysicsBenchEntity* p = world.entities[1].Get();  // a small box
  for (auto _ : state) {
    p->SetLegacyPositionXY(10.0f, 27.0f);
    p->SetVelocityXY(40.0f, 0.0f);
    int32_t iDirection = 0;
    float fTimeLeft = 1.0f;
    benchmark::DoNotOptimize(world.pMan->SweepEntity(p, iDirection, fTimeLeft));
  }
}
BENCHMARK(BM_Sweep40PixelsAmong50);

}  // namespace


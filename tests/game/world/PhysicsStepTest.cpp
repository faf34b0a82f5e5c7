// The physics step: the unit-step sweep, gravity, the sea, rest and the
// contact responses between entities.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "PhysicsWorldTestSupport.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/BaseTurnStats.h"

namespace {

using physics_world_test::PhysicsWorld;
using physics_world_test::WorldTestEntity;

constexpr uint32_t PhysicsStepTestBit(int32_t iType) { return 1u << static_cast<uint32_t>(iType); }

// A world whose options give gravity and spin, with a flat floor: a wide
// box (rows y - 1 and y) that never moves.
// A rigid obstacle like the land: it never takes a contact over, so a mover
// that hits it bounces.
class PhysicsStepTestFloor : public WorldTestEntity {
 public:
  bool CollideWithEntity(PhysicsEntity*, int32_t, bool) override { return false; }
};

class PhysicsStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    GameOptions::SetFloat("WorldFriction", 1.0f);
    GameOptions::SetFloat("ProjectileSpinSpeed", 1.0f);
    GameOptions::SetFloat("MaxRopeSpeed", 10.0f);
    m_pWorld = std::make_unique<PhysicsWorld>();
  }
  void TearDown() override { m_pWorld.reset(); }
  WorldTestEntity* AddFloor(float y) {
    QebPtr<WorldTestEntity> p = new PhysicsStepTestFloor;
    p->Place(TaskType_Crate, CollisionMask_WideBox, 0.0f, y, 0);
    p->SetPhysicsSuspended(true);
    m_pWorld->m_Entities.push_back(p);
    return p.Get();
  }
  // A projectile (small box, 14 × 10 around its point) blocked by crates.
  WorldTestEntity* AddProjectile(float x, float y, float vx, float vy) {
    WorldTestEntity* p = m_pWorld->Add(TaskType_Weapon, CollisionMask_SmallBox, x, y, PhysicsStepTestBit(TaskType_Crate));
    p->SetVelocityXY(vx, vy);
    p->SetMass(1.0f);
    p->SetAirFriction(1.0f);
    p->SetSeaDrag(0.5f);
    p->SetLandDrag(0.5f);
    p->SetBounceX(0.5f);
    p->SetBounceY(0.5f);
    return p;
  }
  std::unique_ptr<PhysicsWorld> m_pWorld;
};

TEST_F(PhysicsStepTest, AFallOntoAFloorStopsInTheLastFreeRowAndKeepsTheUnusedTime) {
  AddFloor(100.0f);  // the projectile's box first meets it from y = 93
  WorldTestEntity* p = AddProjectile(0.0f, 90.25f, 0.0f, 5.0f);
  int32_t iDirection = 0;
  float fTimeLeft = 1.0f;
  PhysicsEntity* pHit = m_pWorld->Man().SweepEntity(p, iDirection, fTimeLeft);
  ASSERT_NE(pHit, nullptr);
  EXPECT_EQ(pHit->getTaskType(), TaskType_Crate);
  EXPECT_EQ(iDirection, 3);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 92.0f + 1.0f - 0.001f);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, 0.0f);
  // 91 and 92 were free: 1.75 of the 5 units were covered.
  EXPECT_FLOAT_EQ(fTimeLeft, 1.0f - 1.75f / 5.0f);
  // Moving left into a wall: direction 4, placed on the wall side's pixel edge.
  WorldTestEntity* pWall = m_pWorld->Add(TaskType_Crate, CollisionMask_SmallBox, -40.0f, 0.0f);
  pWall->SetPhysicsSuspended(true);
  WorldTestEntity* pLeft = AddProjectile(-20.5f, 0.0f, -6.0f, 0.0f);
  fTimeLeft = 1.0f;
  EXPECT_EQ(m_pWorld->Man().SweepEntity(pLeft, iDirection, fTimeLeft), pWall);
  EXPECT_EQ(iDirection, 4);
  EXPECT_FLOAT_EQ(pLeft->GetLegacyPosition().x, -25.0f);
}

// Beyond 2^24 a float has no room for a one-unit step: the sweep must still
// end (it went round for ever), taking the entity to its path's end.
TEST_F(PhysicsStepTest, ASweepFarOutWhereStepsVanishStillEnds) {
  constexpr float kFar = 16777216.0f;  // 2^24
  struct Case {
    float x, y, vx, vy;
  };
  const Case kCases[] = {{kFar, 0.0f, 6.0f, 0.0f}, {-kFar, 0.0f, -6.0f, 1.0f}, {0.0f, kFar, 0.0f, 8.0f},
                         {3.0f, -kFar, 2.0f, -6.0f}};
  for (const Case& c : kCases) {
    WorldTestEntity* p = AddProjectile(c.x, c.y, c.vx, c.vy);
    int32_t iDirection = 0;
    float fTimeLeft = 1.0f;
    EXPECT_EQ(m_pWorld->Man().SweepEntity(p, iDirection, fTimeLeft), nullptr);
    EXPECT_EQ(fTimeLeft, 0.0f);
    EXPECT_EQ(p->GetLegacyPosition().x, c.x + c.vx) << c.x << ", " << c.y;
    EXPECT_EQ(p->GetLegacyPosition().y, c.y + c.vy) << c.x << ", " << c.y;
  }
}

TEST_F(PhysicsStepTest, AMoveInsideOnePixelTestsNothing) {
  WorldTestEntity* pBlock = m_pWorld->Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  pBlock->SetPhysicsSuspended(true);
  WorldTestEntity* p = AddProjectile(0.2f, 0.2f, 0.5f, 0.5f);  // inside the crate's box
  int32_t iDirection = 0;
  float fTimeLeft = 1.0f;
  EXPECT_EQ(m_pWorld->Man().SweepEntity(p, iDirection, fTimeLeft), nullptr);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, 0.7f);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 0.7f);
  EXPECT_EQ(fTimeLeft, 0.0f);
}

TEST_F(PhysicsStepTest, ACreaturePassesUpThroughAVehicleAndLandsOnItComingDown) {
  WorldTestEntity* pVehicle = m_pWorld->Add(TaskType_Vehicle, CollisionMask_SmallBox, 0.0f, 0.0f);
  pVehicle->SetPhysicsSuspended(true);
  // The creature's mask spans y - 20 .. y + 15: starting below the vehicle.
  WorldTestEntity* pZarn =
      m_pWorld->Add(TaskType_Zarn, CollisionMask_Zarn, 0.0f, 30.0f, PhysicsStepTestBit(TaskType_Vehicle));
  pZarn->SetVelocityXY(0.0f, -60.0f);
  int32_t iDirection = 0;
  float fTimeLeft = 1.0f;
  EXPECT_EQ(m_pWorld->Man().SweepEntity(pZarn, iDirection, fTimeLeft), nullptr);
  EXPECT_FLOAT_EQ(pZarn->GetLegacyPosition().y, -30.0f);
  pZarn->SetVelocityXY(0.0f, 40.0f);
  fTimeLeft = 1.0f;
  EXPECT_EQ(m_pWorld->Man().SweepEntity(pZarn, iDirection, fTimeLeft), pVehicle);
  EXPECT_EQ(iDirection, 3);
  // A projectile moving up is stopped by the same vehicle.
  WorldTestEntity* pShot = m_pWorld->Add(TaskType_Weapon, CollisionMask_SmallBox, 0.0f, 30.0f,
                                         PhysicsStepTestBit(TaskType_Vehicle));
  pShot->SetVelocityXY(0.0f, -60.0f);
  fTimeLeft = 1.0f;
  EXPECT_EQ(m_pWorld->Man().SweepEntity(pShot, iDirection, fTimeLeft), pVehicle);
  EXPECT_EQ(iDirection, 1);
}

TEST_F(PhysicsStepTest, GravityFrictionAndZeroGravity) {
  WorldTestEntity* pFree = AddProjectile(0.0f, -500.0f, 1.0f, 0.0f);
  pFree->SetGravityResponse(1.0f);
  pFree->SetAirFriction(0.5f);
  WorldTestEntity* pFloat = AddProjectile(200.0f, -500.0f, 0.3f, -0.7f);
  pFloat->SetGravityResponse(0.0f);
  pFloat->SetAirFriction(0.5f);
  m_pWorld->Man().LogicUpdateEntity(pFree);
  m_pWorld->Man().LogicUpdateEntity(pFloat);
  EXPECT_FLOAT_EQ(pFree->GetVelocity().x, 0.5f);
  EXPECT_FLOAT_EQ(pFree->GetVelocity().y, 0.125f);
  EXPECT_TRUE(pFree->IsGravityApplied());
  EXPECT_FLOAT_EQ(pFree->GetLegacyPosition().x, 0.5f);
  // No gravity: no wind, no friction either; the velocity stays exactly.
  EXPECT_EQ(pFloat->GetVelocity().x, 0.3f);
  EXPECT_EQ(pFloat->GetVelocity().y, -0.7f);
  EXPECT_FLOAT_EQ(pFloat->GetLegacyPosition().y, -500.7f);
}

TEST_F(PhysicsStepTest, AFallingProjectileBouncesAndComesToRestOnTheFloor) {
  AddFloor(100.0f);
  WorldTestEntity* p = AddProjectile(0.0f, 60.0f, 0.0f, 0.0f);
  p->SetGravityResponse(1.0f);
  bool bBounced = false;
  for (int t = 0; t < 200; ++t) {
    p->LogicUpdate(0.0f);
    m_pWorld->Man().LogicUpdateEntity(p);
    bBounced = bBounced || p->GetVelocity().y < 0.0f;
  }
  EXPECT_TRUE(bBounced);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 92.999f);
  EXPECT_EQ(p->GetVelocity().y, 0.0f);
  EXPECT_EQ(p->GetPhysicsData().m_Landed, PhysicsEntity::kLanded);
  EXPECT_FALSE(p->IsGravityApplied());
  // The world position follows the legacy one (y up).
  EXPECT_FLOAT_EQ(p->GetPosition().y, -92.999f);
}

TEST_F(PhysicsStepTest, ARestingEntitySkipsTicksByItsIdAndTheTickCounter) {
  AddFloor(100.0f);
  // Collision ids 1 .. 61 (the floor has 0), all within the floor's broad
  // phase (the sum of the two masks' sizes, 504 + 140, against the squared
  // distance).
  WorldTestEntity* p = nullptr;
  for (int i = 0; i < 61; ++i) p = AddProjectile(-15.0f + i * 0.5f, 92.999f, 0.0f, 0.0f);
  ASSERT_EQ(p->GetPhysicsData().m_CollisionID, 61);
  p->SetGravityResponse(1.0f);
  for (int i = 0; i < 100; ++i) m_pWorld->Man().LogicUpdate(0.0f);  // tick counter 100
  ASSERT_EQ(m_pWorld->Man().GetData().m_TickCounter, 100u);
  p->Wake();
  m_pWorld->Man().LogicUpdateEntity(p);
  EXPECT_EQ(p->GetPhysicsData().m_Landed, PhysicsEntity::kLanded);
  EXPECT_EQ(p->GetPhysicsData().m_RestCountdown, 1);  // (100 mod 2) + 1
  m_pWorld->Man().LogicUpdateEntity(p);              // skipped: countdown 0
  EXPECT_EQ(p->GetPhysicsData().m_RestCountdown, 0);
}

TEST_F(PhysicsStepTest, TheSeaSinksAndSkimsAndTakesTheEntityOverFromGravity) {
  BaseTurnStats* pStats = new BaseTurnStats;
  pStats->SetWaterLevel(0.0f, true);
  WorldTestEntity* pSink = AddProjectile(0.0f, 50.0f, 2.0f, 1.0f);
  pSink->SetGravityResponse(1.0f);
  m_pWorld->Man().LogicUpdateEntity(pSink);
  EXPECT_TRUE(pSink->IsInSea());
  EXPECT_TRUE(pSink->IsUnderwater());
  EXPECT_FLOAT_EQ(pSink->GetVelocity().x, 1.0f);
  EXPECT_FLOAT_EQ(pSink->GetVelocity().y, 0.5f + 0.3f);  // no gravity in the sea
  // A fast flat shot meeting the sea for the first time skims off its surface.
  WorldTestEntity* pSkim = AddProjectile(300.0f, 0.5f, 7.0f, 1.0f);
  pSkim->SetGravityResponse(1.0f);
  pSkim->SetSkimFactor(1.0f);
  m_pWorld->Man().LogicUpdateEntity(pSkim);
  EXPECT_FALSE(pSkim->IsInSea());
  EXPECT_FLOAT_EQ(pSkim->GetVelocity().x, 7.0f * 0.8f);
  EXPECT_FLOAT_EQ(pSkim->GetVelocity().y, -1.0f + 0.25f);  // reversed, then gravity as usual
  // An amphibious one ignores the sea.
  WorldTestEntity* pAmph = AddProjectile(600.0f, 50.0f, 0.0f, 0.0f);
  pAmph->SetAmphibious(true, 0.0f);
  m_pWorld->Man().LogicUpdateEntity(pAmph);
  EXPECT_FALSE(pAmph->IsInSea());
  pStats->Release();
}

TEST_F(PhysicsStepTest, MomentumPassesBetweenEqualMassesHalvedAboveTheThreshold) {
  struct Case {
    float fMoverVy, fOtherVy, fMoverAfter, fOtherAfter;
  };
  const Case kCases[] = {
      {2.0f, 0.0f, 1.0f, 1.0f},   // c = 2, halved
      {1.3f, 1.0f, 1.0f, 1.3f},   // c = 0.3, whole
      {0.3f, 0.0f, 0.0f, 0.0f},   // whole, then both slower than 0.4 stop
  };
  for (const Case& c : kCases) {
    WorldTestEntity* pMover = AddProjectile(0.0f, 0.0f, 0.0f, c.fMoverVy);
    WorldTestEntity* pOther = AddProjectile(100.0f, 0.0f, 0.0f, c.fOtherVy);
    EXPECT_TRUE(pOther->TransferMomentum(pMover, 3));
    EXPECT_FLOAT_EQ(pMover->GetVelocity().y, c.fMoverAfter) << c.fMoverVy;
    EXPECT_FLOAT_EQ(pOther->GetVelocity().y, c.fOtherAfter) << c.fMoverVy;
  }
}

TEST_F(PhysicsStepTest, ABounceReversesScalesAndStopsSlowBodies) {
  WorldTestEntity* p = AddProjectile(0.0f, 0.0f, 2.0f, 3.0f);
  p->Bounce(nullptr, 3);
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 1.0f);
  EXPECT_FLOAT_EQ(p->GetVelocity().y, -1.5f);
  p->Bounce(nullptr, 2);
  EXPECT_FLOAT_EQ(p->GetVelocity().x, -0.5f);
  EXPECT_FLOAT_EQ(p->GetVelocity().y, -0.75f);
  p->SetVelocityXY(0.39f, 0.39f);
  p->SetBounceX(1.0f);
  p->Bounce(nullptr, 2);  // |vx| + |vy| = 0.39 + 0.195
  EXPECT_NE(p->GetVelocity().x, 0.0f);
  p->SetVelocityXY(0.0f, 0.39f);
  p->SetBounceY(1.0f);
  p->SetLandDrag(0.5f);
  p->Bounce(nullptr, 3);
  EXPECT_EQ(p->GetVelocity().y, 0.0f);
}

TEST_F(PhysicsStepTest, PendingContactsResolveInOrderAndASeventhIsDropped) {
  WorldTestEntity* pMover = AddProjectile(0.0f, 0.0f, 0.0f, 8.0f);
  WorldTestEntity* apOthers[7];
  for (int i = 0; i < 7; ++i) apOthers[i] = AddProjectile(100.0f + i * 20.0f, 0.0f, 0.0f, 0.0f);
  for (WorldTestEntity* pOther : apOthers) pMover->AddPendingCollision(pOther, 3);
  EXPECT_EQ(pMover->GetPendingCollisionCount(), 6u);
  char szExpected[256];
  std::snprintf(szExpected, sizeof(szExpected),
                "WARNING: collision energy transfer %s -> %s DROPPED, because we reached frame collision limit of 6!\n",
                pMover->GetDebugDescription().c_str(), apOthers[6]->GetDebugDescription().c_str());
  EXPECT_TRUE(m_pWorld->m_Asserts.HasExpression(szExpected));
  pMover->ProcessPendingCollisions();
  // Each transfer halves what is left: 8 -> 4 -> 2 -> 1 -> 0.5; the fifth
  // leaves both at 0.25, below the stop speed; the sixth moves nothing.
  const float kOtherVy[] = {4.0f, 2.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f};
  for (int i = 0; i < 7; ++i) EXPECT_FLOAT_EQ(apOthers[i]->GetVelocity().y, kOtherVy[i]) << i;
  EXPECT_EQ(pMover->GetVelocity().y, 0.0f);
  EXPECT_EQ(pMover->GetPendingCollisionCount(), 0u);
}

TEST_F(PhysicsStepTest, AFallingCrateHitsAnotherAndPassesItsMomentumOnItsNextUpdate) {
  WorldTestEntity* pBelow = AddProjectile(0.0f, 20.0f, 0.0f, 0.0f);
  pBelow->SetCollisionTypeMask(static_cast<int32_t>(PhysicsStepTestBit(TaskType_Weapon)));
  WorldTestEntity* pMover = AddProjectile(0.0f, 0.0f, 0.0f, 15.0f);
  pMover->SetCollisionTypeMask(static_cast<int32_t>(PhysicsStepTestBit(TaskType_Weapon)));
  m_pWorld->Man().LogicUpdateEntity(pMover);
  EXPECT_EQ(pMover->GetPendingCollisionCount(), 1u);
  EXPECT_FLOAT_EQ(pMover->GetLegacyPosition().y, 9.999f);
  pMover->LogicUpdate(0.0f);
  // 15 + 0.25 of gravity, halved.
  EXPECT_FLOAT_EQ(pMover->GetVelocity().y, 7.625f);
  EXPECT_FLOAT_EQ(pBelow->GetVelocity().y, 7.625f);
}

TEST_F(PhysicsStepTest, ExplosionsRoundDamageHalfUpAndPushOnlyEntitiesThatTakePushes) {
  QebPtr<ExplosionMan> pExplosions = new ExplosionMan;
  struct Case {
    float fDamage;
    int32_t iApplied;
  };
  const Case kCases[] = {{2.5f, 3}, {2.49f, 2}, {0.49f, 0}};
  for (const Case& c : kCases) {
    WorldTestEntity* p = AddProjectile(0.0f, 0.0f, 0.0f, 0.0f);
    p->SetHealth(100);
    p->SetMass(2.0f);
    p->SetPushedByExplosions(true);
    WorldTestEntity* pFixed = AddProjectile(0.0f, 0.0f, 0.0f, 0.0f);
    pFixed->SetPushedByExplosions(false);
    ExplosionDesc desc(20.0f, 0.0f);
    desc.m_PushYOffset = 0.0f;
    desc.m_ShockRangeMin = 0.0f;
    desc.m_ShockRangeMax = 50.0f;
    desc.m_ShockDamageMax = c.fDamage;
    desc.m_ShockDamageMin = c.fDamage;
    desc.m_PushRangeMin = 0.0f;
    desc.m_PushRangeMax = 50.0f;
    desc.m_PushForceMin = 3.0f;
    desc.m_PushForceMax = 3.0f;
    desc.SetSimulationID(-1);
    desc.CalculateRange();
    EXPECT_TRUE(p->ApplyExplosion(desc));
    EXPECT_TRUE(pFixed->ApplyExplosion(desc));
    EXPECT_EQ(p->GetPendingDamage(0), c.iApplied) << c.fDamage;
    // Pushed away from the epicentre on its right: force 3 over mass 2.
    EXPECT_FLOAT_EQ(p->GetVelocity().x, -1.5f);
    EXPECT_FLOAT_EQ(p->GetVelocity().y, 0.0f);
    EXPECT_EQ(pFixed->GetVelocity().x, 0.0f);
  }
}

TEST_F(PhysicsStepTest, BacktrackFallEndsAtTheReleaseHeightOrAfterItsBound) {
  CollisionVec2 pos{0.0f, 100.0f};
  PhysicsMan::BacktrackFall(0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, pos);
  EXPECT_LE(pos.y, 0.0f);
  EXPECT_GT(pos.y, -30.0f);
  // No friction left: the fall never climbs; the bound ends it.
  CollisionVec2 stuck{0.0f, 100.0f};
  PhysicsMan::BacktrackFall(0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, stuck);
  EXPECT_EQ(stuck.y, 100.0f);
}

}  // namespace

namespace {

// A scripted world of 200 entities over ten floors and the sea (falling,
// bouncing, resting, sinking and skimming), run for 600 ticks the way the
// game ticks: each entity's logic update, then the manager's jobs. Answers
// the per-tick checksums of every entity's block.
std::vector<uint32_t> PhysicsStepTestRun(bool bThreaded, uint32_t uWorkers, int* pInSea = nullptr,
                                         int* pLanded = nullptr) {
  GameOptions::Create();
  GameOptions::SetFloat("WorldGravity", 0.25f);
  GameOptions::SetFloat("WorldFriction", 1.0f);
  GameOptions::SetFloat("ProjectileSpinSpeed", 1.0f);
  std::vector<uint32_t> sums;
  {
    PhysicsWorld world;
    QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
    pStats->SetWaterLevel(160.0f, true);
    for (int f = 0; f < 10; ++f) {
      QebPtr<WorldTestEntity> pFloor = new PhysicsStepTestFloor;
      pFloor->Place(TaskType_Crate, CollisionMask_WideBox, -180.0f + f * 40.0f, 100.0f + (f % 3) * 10.0f, 0);
      pFloor->SetPhysicsSuspended(true);
      world.m_Entities.push_back(pFloor);
    }
    const uint32_t uBlockers = PhysicsStepTestBit(TaskType_Crate) | PhysicsStepTestBit(TaskType_Weapon);
    for (int i = 0; i < 200; ++i) {
      const int32_t iType = i % 5 == 0 ? TaskType_Crate : TaskType_Weapon;
      WorldTestEntity* p = world.Add(iType, CollisionMask_SmallBox, -230.0f + (i % 46) * 10.0f,
                                     -20.0f - (i / 46) * 25.0f + (i % 7), uBlockers);
      p->SetMass(1.0f + (i % 3));
      p->SetAirFriction(0.99f);
      p->SetSeaDrag(0.6f);
      p->SetLandDrag(0.7f);
      p->SetBounceX(0.6f);
      p->SetBounceY(0.5f);
      p->SetGravityResponse(i % 11 == 0 ? 0.0f : 1.0f);
      p->SetRollingRadius(i % 2 == 0 ? 5.0f : 0.0f);
      p->SetSkimFactor(1.0f);
      p->SetVelocityXY(static_cast<float>((i % 9) - 4) * 1.75f, static_cast<float>(i % 4) - 1.0f);
    }
    GameJobPool::InstallTickHook(true);
    GameJobPool::SetWorkerCount(uWorkers);
    world.Man().SetThreadedCollision(bThreaded);
    for (int t = 0; t < 600; ++t) {
      for (auto& p : world.m_Entities) p->LogicUpdate(0.0f);
      world.Man().LogicUpdate(0.0f);
      GameJobPool::RunAll();
      uint32_t uSum = 0;
      for (auto& p : world.m_Entities) uSum = uSum * 31u + p->GetDataChecksum();
      sums.push_back(uSum);
    }
    for (auto& p : world.m_Entities) {
      if (pInSea != nullptr && p->IsInSea()) ++*pInSea;
      if (pLanded != nullptr && p->GetPhysicsData().m_Landed == PhysicsEntity::kLanded) ++*pLanded;
    }
    GameJobPool::SetWorkerCount(1);
    GameJobPool::InstallTickHook(false);
  }
  return sums;
}

TEST(PhysicsStepDeterminismTest, ThreadedStepsMatchTickByTickWithOneAndFourWorkersAndGoldenChecksums) {
  QebAssertCapture asserts;
  int iInSea = 0, iLanded = 0;
  const std::vector<uint32_t> one = PhysicsStepTestRun(true, 1, &iInSea, &iLanded);
  // The script reaches every kind of state.
  EXPECT_GT(iInSea, 20);
  EXPECT_GT(iLanded, 20);
  const std::vector<uint32_t> four = PhysicsStepTestRun(true, 4);
  ASSERT_EQ(one.size(), 600u);
  for (size_t t = 0; t < one.size(); ++t) ASSERT_EQ(one[t], four[t]) << "tick " << t;
  const std::vector<uint32_t> inl = PhysicsStepTestRun(false, 1);
  // Jobs read other entities at their previous positions, so the inline
  // order gives the same world as the threaded one.
  EXPECT_EQ(one.back(), 0x4a5803f1u);
  EXPECT_EQ(inl.back(), 0x4a5803f1u);
}

}  // namespace

// Electromagnets: the drop from equipment data, the force of each mode by
// distance, going quiet, what meets a magnet as a fixed obstacle, restored
// blocks; and the physics step's magnet pass on a magnetic entity.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/equipment/ElectromagnetPayload.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LandscapeMan.h"

namespace {

using payload_test_world::PayloadTestWorld;

class ElectromagnetPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTestWorld>(); }
  void TearDown() override { m_pWorld.reset(); }

  // A magnet dropped at a legacy point in the mode, with the test tuning.
  ElectromagnetPayload* DropMagnet(float x, float y, bool bAttract, bool bEverlasting = false,
                                   uint32_t uLifeSpan = 3) {
    auto* pFree = static_cast<ElectromagnetPayload*>(
        m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_Electromagnet));
    if (pFree == nullptr) return nullptr;
    ElectromagnetPayload::Tuning t = pFree->GetTuning();
    t.m_MinRange = 16.0f;
    t.m_MaxRange = 200.0f;
    t.m_ForceAtMaxRange = 0.02f;
    t.m_ForceAtMinRange = 0.5f;
    t.m_Tolerance = 24.0f;
    t.m_TurnLifeSpan = uLifeSpan;
    pFree->SetTuning(t);
    const float afPosVel[4] = {x, y, 0.0f, 0.0f};
    PayloadDrop drop(PayloadEnum::kPayload_Electromagnet, afPosVel, -1);
    drop.m_MagnetByte1 = bAttract ? 1 : 0;
    drop.m_MagnetByte2 = bEverlasting ? 1 : 0;
    return static_cast<ElectromagnetPayload*>(m_pWorld->SpawnDrop(drop));
  }
  // The magnet's world position as its force sees it.
  static CollisionVec2 WorldOf(const ElectromagnetPayload* p) {
    const auto& at = p->GetPrevPositionRef();
    return {at.x, -at.y};
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(ElectromagnetPayloadTest, ADroppedMagnetTakesItsEquipmentDataAndTheDropsMode) {
  const struct {
    int32_t iKind;
    int32_t iEquip;
    const char* pszName;
  } kKinds[] = {{PayloadEnum::kPayload_Electromagnet, 13, "Electromagnet"},
                {PayloadEnum::kPayload_IndustrialElectromagnet, 77, "IndustrialElectromagnet"}};
  for (const auto& k : kKinds) {
    const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(k.iKind, afPosVel, -1);
    drop.m_MagnetByte1 = 0;
    auto* p = static_cast<ElectromagnetPayload*>(m_pWorld->SpawnDrop(drop));
    ASSERT_NE(p, nullptr) << k.pszName;
    EXPECT_TRUE(p->GetClass()->IsKindOf(&ElectromagnetPayload::c_class));
    EXPECT_EQ(p->GetEquipID(), k.iEquip);
    EXPECT_EQ(p->GetName(), k.pszName);
    EXPECT_EQ(p->getTaskType(), TaskType_Electromagnet);
    EXPECT_TRUE(p->IsInPlay(false, false));
    EXPECT_TRUE(p->IsActive());
    EXPECT_FALSE(p->IsAttract());
    const ElectromagnetPayload::Tuning& t = p->GetTuning();
    EXPECT_GT(t.m_MaxHealth, 0u);
    EXPECT_EQ(p->GetHealth(), static_cast<int32_t>(t.m_MaxHealth));
    EXPECT_GT(t.m_MaxRange, t.m_MinRange);
    // The placement search keeps other magnets out of its range.
    EXPECT_EQ(p->GetPlacementAvoidRadius(), t.m_MaxRange);
    // Without turn statistics no turn has been played: it lasts its span.
    EXPECT_EQ(p->GetMagnetBlock().m_ExpiryTurn, t.m_TurnLifeSpan);
    EXPECT_EQ(p->GetMagnetBlock().m_DamageEffect, -1);
  }
  EXPECT_FALSE(m_pWorld->Reported("XSUCCEEDED"));
}

TEST_F(ElectromagnetPayloadTest, TheForceFallsWithTheSquareOfTheDistanceWithinItsRange) {
  ElectromagnetPayload* pAttract = DropMagnet(100.0f, 30.0f, true);
  ASSERT_NE(pAttract, nullptr);
  ElectromagnetPayload* pRepel = DropMagnet(500.0f, 30.0f, false);
  ASSERT_NE(pRepel, nullptr);
  // Points to the right of the magnet, outside the sideways band: the
  // force is along x only, towards the magnet (attract) or away (repel).
  const struct {
    bool bAttract;
    float fDistance;
    float fExpectedX;  // for a point on the magnet's right
  } kCases[] = {
      {true, 10.0f, 0.0f},                           // nearer than the least range: nothing
      {true, 16.0f, -0.5f},                          // the least range: the cap
      {true, 50.0f, -0.02f * 40000.0f / 2500.0f},    // 0.32
      {true, 100.0f, -0.08f},                        // four times the force at the full range
      {true, 199.0f, -0.02f * 40000.0f / 39601.0f},  // just inside
      {true, 200.0f, 0.0f},                          // the full range: nothing
      {true, 260.0f, 0.0f},                          // beyond
      {false, 10.0f, 0.0f},                          // inside the band: tested below
      {false, 30.0f, 0.5f},                          // repels at any distance, capped
      {false, 100.0f, 0.08f},                        // away from the magnet
      {false, 200.0f, 0.0f},                         // the full range: nothing
  };
  for (const auto& c : kCases) {
    if (!c.bAttract && c.fDistance < 24.0f) continue;
    const ElectromagnetPayload* p = c.bAttract ? pAttract : pRepel;
    const CollisionVec2 m = WorldOf(p);
    const CollisionVec2 f = p->GetPullAt({m.x + c.fDistance, m.y});
    EXPECT_NEAR(f.x, c.fExpectedX, 1e-6f) << c.bAttract << " at " << c.fDistance;
    EXPECT_EQ(f.y, 0.0f) << c.bAttract << " at " << c.fDistance;
  }
  // Straight below, the pull is along y (world y points up).
  const CollisionVec2 m = WorldOf(pAttract);
  const CollisionVec2 below = pAttract->GetPullAt({m.x, m.y - 100.0f});
  EXPECT_EQ(below.x, 0.0f);
  EXPECT_NEAR(below.y, 0.08f, 1e-6f);
  // The magnet's own point has no direction: no force, no report.
  const CollisionVec2 own = pAttract->GetPullAt(m);
  EXPECT_EQ(own.x, 0.0f);
  EXPECT_EQ(own.y, 0.0f);
  // Forces add up.
  CollisionVec2 sum{1.0f, 1.0f};
  pAttract->AddForce({m.x + 100.0f, m.y}, sum);
  EXPECT_NEAR(sum.x, 0.92f, 1e-6f);
  EXPECT_EQ(sum.y, 1.0f);
}

TEST_F(ElectromagnetPayloadTest, ARepellingMagnetPushesAsideWithinItsBand) {
  ElectromagnetPayload* p = DropMagnet(100.0f, 30.0f, false);
  ASSERT_NE(p, nullptr);
  const CollisionVec2 m = WorldOf(p);
  // A point 100 below and slightly right: pushed down (away) and further
  // right; slightly left: further left. The push fades to nothing at the
  // band's edge and is largest on the axis.
  const float s = 0.08f;  // the force at 100
  const struct {
    float dx;
    float fSideways;
  } kCases[] = {{0.0f, 24.0f * s}, {12.0f, 12.0f * s}, {-12.0f, -12.0f * s}, {24.0f, 0.0f}, {-30.0f, 0.0f}};
  for (const auto& c : kCases) {
    const CollisionVec2 point{m.x + c.dx, m.y - 100.0f};
    const float q = c.dx * c.dx + 100.0f * 100.0f;
    const float fMagnitude = 0.02f * 40000.0f / q;
    const float fRadial = fMagnitude * c.dx / std::sqrt(q);
    const CollisionVec2 f = p->GetPullAt(point);
    EXPECT_NEAR(f.x, fRadial + c.fSideways * (fMagnitude / s), 1e-4f) << c.dx;
    EXPECT_LT(f.y, 0.0f) << c.dx;
  }
}

TEST_F(ElectromagnetPayloadTest, AMagnetGoesQuietWhenItsTurnsAreOverUnlessEverlasting) {
  ElectromagnetPayload* pShort = DropMagnet(100.0f, 30.0f, true, false, 0);
  ElectromagnetPayload* pLong = DropMagnet(300.0f, 30.0f, true, false, 3);
  ElectromagnetPayload* pForEver = DropMagnet(500.0f, 30.0f, true, true, 0);
  ASSERT_TRUE(pShort != nullptr && pLong != nullptr && pForEver != nullptr);
  EXPECT_EQ(pForEver->GetMagnetBlock().m_ExpiryTurn, ElectromagnetPayload::kNeverExpires);
  for (ElectromagnetPayload* p : {pShort, pLong, pForEver}) p->OnTurnStart();
  EXPECT_FALSE(pShort->IsActive());
  EXPECT_TRUE(pLong->IsActive());
  EXPECT_TRUE(pForEver->IsActive());
  // Quiet: no force, but still in play and still to be destroyed.
  const CollisionVec2 m = WorldOf(pShort);
  const CollisionVec2 f = pShort->GetPullAt({m.x + 50.0f, m.y});
  EXPECT_EQ(f.x, 0.0f);
  EXPECT_TRUE(pShort->IsInPlay(false, false));
  pShort->TakeDamage(pShort->GetHealth(), 0, -1);
  for (int i = 0; i < 200 && pShort->IsInPlay(false, false); ++i) m_pWorld->Tick();
  EXPECT_FALSE(pShort->IsInPlay(false, false));
  // Taken from the pool again it is active once more.
  ElectromagnetPayload* pAgain = DropMagnet(100.0f, 30.0f, false, false, 0);
  ASSERT_NE(pAgain, nullptr);
  EXPECT_TRUE(pAgain->IsActive());
}

TEST_F(ElectromagnetPayloadTest, CreaturesAndMagnetMovedEntitiesMeetItAsAFixedObstacle) {
  ElectromagnetPayload* p = DropMagnet(100.0f, 30.0f, true);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->CollideWithEntity(nullptr, 3, false));
  for (int32_t iType : {TaskType_Zarn, TaskType_ZarnMoving, TaskType_ZarnInVehicle, TaskType_ZarnBatting}) {
    physics_world_test::WorldTestEntity* pMover = m_pWorld->AddEntity(iType, 40.0f, 30.0f);
    EXPECT_FALSE(p->CollideWithEntity(pMover, 2, false)) << iType;
  }
  // An entity the magnet has just pulled.
  physics_world_test::WorldTestEntity* pPulled = m_pWorld->AddEntity(TaskType_Weapon, 60.0f, 30.0f);
  pPulled->SetMagnetic(true);
  ASSERT_TRUE(m_pWorld->m_pPhysics->Man().ApplyElectromagnets(pPulled));
  ASSERT_TRUE(pPulled->IsMagnetAttracted());
  EXPECT_FALSE(p->CollideWithEntity(pPulled, 2, false));
  // A push override is reported and ignored.
  m_pWorld->ClearReports();
  p->CollideWithEntity(nullptr, 2, true);
  EXPECT_TRUE(m_pWorld->Reported("!bOverriddenPush"));
}

TEST_F(ElectromagnetPayloadTest, ARestoredBlockIsCheckedAndABadOneRefusedWhole) {
  ElectromagnetPayload* p = DropMagnet(100.0f, 30.0f, true);
  ASSERT_NE(p, nullptr);
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  const float kNaN = std::nanf("");
  const struct {
    size_t uAt;
    const void* pValue;
    size_t uSize;
  } kBad[] = {{offsetof(ElectromagnetPayload::MagnetBlock, m_Flags), "\x08", 1},
              {offsetof(ElectromagnetPayload::MagnetBlock, m_Attract), "\x02", 1},
              {offsetof(ElectromagnetPayload::MagnetBlock, m_DropVelocity), &kNaN, 4}};
  for (const auto& b : kBad) {
    std::vector<uint8_t> block = saved;
    std::memcpy(block.data() + b.uAt, b.pValue, b.uSize);
    m_pWorld->ClearReports();
    p->RestoreData(block.data());
    EXPECT_TRUE(m_pWorld->Reported("restored ElectromagnetPayload block refused")) << b.uAt;
    EXPECT_TRUE(p->IsAttract());
  }
  std::vector<uint8_t> good = saved;
  good[offsetof(ElectromagnetPayload::MagnetBlock, m_Attract)] = 0;
  p->RestoreData(good.data());
  EXPECT_FALSE(p->IsAttract());
}

// Flat land below world y = 100.
bool FlatLandBelow100(float, float y) { return y < 100.0f; }
bool FlatLandIn(const CollisionRect& r) { return r.bottom < 100.0f; }

TEST_F(ElectromagnetPayloadTest, ThePlacementSearchKeepsOutOfAPlacedMagnetsRange) {
  LandscapeCollisionMask::LandState land;
  land.pfnIsSolid = &FlatLandBelow100;
  land.pfnAnySolidIn = &FlatLandIn;
  LandscapeCollisionMask::SetLandState(land);
  QebPtr<LandscapeMan> pLand = new LandscapeMan;
  pLand->SetWorldBounds(-500.0f, 1000.0f, 500.0f, -500.0f);
  ElectromagnetPayload* pMagnet = DropMagnet(0.0f, -110.0f, true);
  ASSERT_NE(pMagnet, nullptr);
  const float fRange = pMagnet->GetTuning().m_MaxRange;
  // The manager answers the kind's range for its equipment.
  EXPECT_EQ(m_pWorld->m_pMan->GetPlacementAvoidRadius(EquipEnum::kEquip_Electromagnet), fRange);
  const CollisionVec2 at = pMagnet->GetPosition();
  QebLogicalRandomSeed(17);
  int iFound = 0;
  for (int i = 0; i < 20; ++i) {
    LandscapeMan::PlacementParams params;
    params.avoidElectromagnets = true;
    CollisionVec2 position;
    bool bClear = false;
    if (!pLand->FindPlacementPosition(params, position, bClear, "Test")) continue;
    ++iFound;
    const float dx = position.x - at.x, dy = position.y - at.y;
    EXPECT_GE(dx * dx + dy * dy, fRange * fRange) << position.x << "," << position.y;
  }
  EXPECT_GT(iFound, 10);
  pLand = nullptr;
  LandscapeCollisionMask::SetLandState({});
}

// --- the physics step's magnet pass ---

class MagnetPassTest : public ElectromagnetPayloadTest {
 protected:
  // A magnetic test entity in the air at a legacy point, without gravity.
  physics_world_test::WorldTestEntity* AddMagnetic(float x, float y, float fMass, float fFactor,
                                                   float fDecayTime) {
    physics_world_test::WorldTestEntity* p = m_pWorld->AddEntity(TaskType_Weapon, x, y);
    p->SetMagnetic(true);
    p->SetMass(fMass);
    p->SetMagnetFactor(fFactor);
    p->SetMagnetDecayTime(fDecayTime);
    p->SetGravityResponse(0.0f);
    return p;
  }
};

TEST_F(MagnetPassTest, TheMagnetsPullScaledByStrengthAndFactorMovesTheEntityAndWearsOff) {
  ElectromagnetPayload* pMagnet = DropMagnet(300.0f, 30.0f, true);
  ASSERT_NE(pMagnet, nullptr);
  const CollisionVec2 m = WorldOf(pMagnet);
  // 100 units left of the magnet: a pull of 0.08 to the right.
  physics_world_test::WorldTestEntity* p = AddMagnetic(m.x - 100.0f, -m.y, 2.0f, 1.5f, 2.0f);
  PhysicsMan& man = m_pWorld->m_pPhysics->Man();
  EXPECT_TRUE(man.ApplyElectromagnets(p));
  // The impulse 0.08 × 1 × 1.5 × 2 is divided by the mass again.
  EXPECT_NEAR(p->GetVelocity().x, 0.12f, 1e-6f);
  EXPECT_NEAR(p->GetVelocity().y, 0.0f, 1e-6f);
  EXPECT_TRUE(p->IsMagnetAttracted());
  EXPECT_NEAR(p->GetMagnetPush().x, 0.12f, 1e-6f);
  EXPECT_NEAR(p->GetMagnetStrength(), 1.0f - (1.0f / 60.0f) / 2.0f, 1e-6f);
  // Worn off: the magnet still acts, but moves nothing.
  physics_world_test::WorldTestEntity* pSpent = AddMagnetic(m.x - 100.0f, -m.y - 60.0f, 2.0f, 1.5f, 2.0f);
  pSpent->SetMagnetStrength(0.0f);
  EXPECT_TRUE(man.ApplyElectromagnets(pSpent));
  EXPECT_EQ(pSpent->GetVelocity().x, 0.0f);
  EXPECT_FALSE(pSpent->IsMagnetAttracted());
  EXPECT_EQ(pSpent->GetMagnetStrength(), 0.0f);
  EXPECT_EQ(pSpent->GetMagnetPush().x, 0.0f);
}

TEST_F(MagnetPassTest, NoMagnetInReachOrAQuietOneLeavesTheEntityAlone) {
  ElectromagnetPayload* pMagnet = DropMagnet(300.0f, 30.0f, true, false, 0);
  ASSERT_NE(pMagnet, nullptr);
  const CollisionVec2 m = WorldOf(pMagnet);
  PhysicsMan& man = m_pWorld->m_pPhysics->Man();
  // Beyond the magnet's range, then active but quiet.
  physics_world_test::WorldTestEntity* pFar = AddMagnetic(m.x - 250.0f, -m.y, 1.0f, 1.0f, 5.0f);
  EXPECT_FALSE(man.ApplyElectromagnets(pFar));
  EXPECT_EQ(pFar->GetMagnetStrength(), 1.0f);
  physics_world_test::WorldTestEntity* pNear = AddMagnetic(m.x - 50.0f, -m.y, 1.0f, 1.0f, 5.0f);
  pMagnet->OnTurnStart();
  EXPECT_FALSE(man.ApplyElectromagnets(pNear));
  EXPECT_EQ(pNear->GetVelocity().x, 0.0f);
  EXPECT_EQ(pNear->GetMagnetStrength(), 1.0f);
}

TEST_F(MagnetPassTest, TheStepPullsMagneticEntitiesOnlyAndKeepsAPulledOneAwake) {
  ElectromagnetPayload* pMagnet = DropMagnet(300.0f, 30.0f, true);
  ASSERT_NE(pMagnet, nullptr);
  const CollisionVec2 m = WorldOf(pMagnet);
  physics_world_test::WorldTestEntity* pMagnetic = AddMagnetic(m.x - 100.0f, -m.y - 40.0f, 1.0f, 1.0f, 5.0f);
  physics_world_test::WorldTestEntity* pPlain = AddMagnetic(m.x + 100.0f, -m.y - 40.0f, 1.0f, 1.0f, 5.0f);
  pPlain->SetMagnetic(false);
  PhysicsMan& man = m_pWorld->m_pPhysics->Man();
  const float x0 = pMagnetic->GetLegacyPosition().x;
  for (int i = 0; i < 10; ++i) {
    man.LogicUpdateEntity(pMagnetic);
    man.LogicUpdateEntity(pPlain);
  }
  EXPECT_GT(pMagnetic->GetVelocity().x, 0.0f);
  EXPECT_GT(pMagnetic->GetVelocity().y, 0.0f);  // down towards the magnet below it (legacy y down)
  EXPECT_GT(pMagnetic->GetLegacyPosition().x, x0);
  EXPECT_NE(pMagnetic->GetPhysicsData().m_Landed, PhysicsEntity::kLanded);
  EXPECT_EQ(pPlain->GetVelocity().x, 0.0f);
  EXPECT_EQ(pPlain->GetVelocity().y, 0.0f);
}

}  // namespace

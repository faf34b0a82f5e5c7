// The rope swing of the physics step: a pendulum keeps its length and swings
// through, a post in the way wraps the rope round it, a lost anchor drops
// the entity, a very short rope does not swing, reeling follows the chain,
// and two roped entities stepped on workers swing as they do inline.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "PhysicsWorldTestSupport.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/world/LandscapeCollisionMask.h"

namespace {

using physics_world_test::PhysicsWorld;
using physics_world_test::WorldTestEntity;

// The land: everything at or above a legacy row, and an optional post (a
// rectangle of legacy columns and rows).
struct PhysicsRopeStepLand {
  float fCeiling = 100.0f;
  bool bPost = false;
  float afPost[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
};
PhysicsRopeStepLand g_PhysicsRopeStepLand;

bool PhysicsRopeStepIsSolid(float fWorldX, float fWorldY) {
  const PhysicsRopeStepLand& l = g_PhysicsRopeStepLand;
  const float x = fWorldX, y = -fWorldY;
  if (y <= l.fCeiling) return true;
  return l.bPost && x >= l.afPost[0] && x <= l.afPost[2] && y >= l.afPost[1] && y <= l.afPost[3];
}

constexpr float kAnchorX = 500.0f;
constexpr float kAnchorY = 100.0f;

class PhysicsRopeStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_PhysicsRopeStepLand = PhysicsRopeStepLand();
    LandscapeCollisionMask::LandState state;
    state.pfnIsSolid = &PhysicsRopeStepIsSolid;
    LandscapeCollisionMask::SetLandState(state);
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    GameOptions::SetFloat("WorldFriction", 1.0f);
    GameOptions::SetFloat("MaxRopeSpeed", 10.0f);
    m_pWorld = std::make_unique<PhysicsWorld>();
  }
  void TearDown() override {
    m_pWorld.reset();
    LandscapeCollisionMask::SetLandState({});
  }
  // An entity hanging from the anchor at the rope angle (turns, 0.5 straight
  // down) and length.
  WorldTestEntity* AddHanging(float fAngle, float fLength, float fAnchorX = kAnchorX) {
    const float a = fAngle * 6.2831855f;
    WorldTestEntity* p = m_pWorld->Add(TaskType_Zarn, CollisionMask_SmallBox, fAnchorX + fLength * std::sin(a),
                                       kAnchorY - fLength * std::cos(a), 0);
    p->SetMass(1.0f);
    p->SetAirFriction(1.0f);
    EXPECT_TRUE(p->AttachToRope(fAnchorX, kAnchorY, fLength, fAngle));
    return p;
  }
  void Step(PhysicsEntity* p) { m_pWorld->Man().LogicUpdateEntity(p); }
  static float DistanceToAnchor(PhysicsEntity* p, float fAnchorX = kAnchorX) {
    const CollisionVec2 at = p->GetLegacyPosition();
    return std::hypot(at.x - fAnchorX, at.y - kAnchorY);
  }
  std::unique_ptr<PhysicsWorld> m_pWorld;
};

TEST_F(PhysicsRopeStepTest, APendulumKeepsItsLengthSwingsThroughTheBottomAndRisesOnTheOtherSide) {
  WorldTestEntity* p = AddHanging(0.375f, 64.0f);  // down and to the right, 45 degrees out
  float fMinX = 1.0e9f, fMaxYLeft = 0.0f;
  for (int i = 0; i < 120; ++i) {
    Step(p);
    ASSERT_TRUE(p->IsOnRope());
    EXPECT_NEAR(DistanceToAnchor(p), 64.0f, 0.05f) << "tick " << i;
    const CollisionVec2 at = p->GetLegacyPosition();
    fMinX = std::min(fMinX, at.x);
    if (at.x < kAnchorX) fMaxYLeft = std::max(fMaxYLeft, kAnchorY - at.y);
    // The world position follows the swing.
    EXPECT_FLOAT_EQ(p->GetPosition().x, at.x);
    EXPECT_FLOAT_EQ(p->GetPosition().y, -at.y);
  }
  // Through the bottom and up the far side, close to the height it started
  // from (no rope drag in this world; the swing's sub-steps lose a little).
  EXPECT_LT(fMinX, kAnchorX - 30.0f);
  const float fStartDrop = 64.0f * std::cos(0.25f * 3.1415927f);
  EXPECT_GT(-fMaxYLeft, -fStartDrop - 8.0f);
  // The roll angle points the entity along its rope.
  EXPECT_GE(p->GetAngle(), 0.0f);
  EXPECT_LT(p->GetAngle(), 1.0f);
}

TEST_F(PhysicsRopeStepTest, HangingStraightDownItStaysAndARopeOfOneUnitOrLessNeverSwings) {
  WorldTestEntity* pDown = AddHanging(0.5f, 48.0f);
  const CollisionVec2 at = pDown->GetLegacyPosition();
  for (int i = 0; i < 30; ++i) Step(pDown);
  EXPECT_NEAR(pDown->GetLegacyPosition().x, at.x, 1e-3f);
  EXPECT_NEAR(pDown->GetLegacyPosition().y, at.y, 1e-3f);

  WorldTestEntity* pShort = AddHanging(0.375f, 0.75f, 200.0f);
  pShort->SetVelocityXY(3.0f, 0.0f);
  const CollisionVec2 shortAt = pShort->GetLegacyPosition();
  Step(pShort);
  EXPECT_TRUE(pShort->IsOnRope());
  EXPECT_EQ(pShort->GetLegacyPosition().x, shortAt.x);
  EXPECT_EQ(pShort->GetLegacyPosition().y, shortAt.y);
  EXPECT_EQ(pShort->GetVelocity().x, 3.0f);  // gravity alone acted
  EXPECT_EQ(pShort->GetVelocity().y, 0.25f);
}

TEST_F(PhysicsRopeStepTest, APostInTheWayWrapsTheRopeAndTheFreePartSwingsAboutIt) {
  // A post right of the anchor, below the ceiling: a rope swinging up on
  // the right meets it part way along.
  g_PhysicsRopeStepLand.bPost = true;
  const float afPost[4] = {kAnchorX + 30.0f, kAnchorY, kAnchorX + 36.0f, kAnchorY + 40.0f};
  std::copy(afPost, afPost + 4, g_PhysicsRopeStepLand.afPost);
  WorldTestEntity* p = AddHanging(0.625f, 96.0f);  // down and to the left
  bool bWrapped = false;
  for (int i = 0; i < 200 && !bWrapped; ++i) {
    Step(p);
    ASSERT_TRUE(p->IsOnRope());
    const PhysicsEntity::RopePoint* pPoints = p->GetRopeDataConst();
    for (int32_t k = 0; k < p->GetRopeCount(); ++k) bWrapped |= pPoints[k].m_Bend != 0.0f;
  }
  ASSERT_TRUE(bWrapped);
  // The free part swings about the wrap point, so the entity comes nearer
  // the anchor than its rope is long; swinging back past the post unwraps
  // the rope, which hangs straight from the anchor again.
  const auto bent = [&] {
    bool b = false;
    for (int32_t k = 0; k < p->GetRopeCount(); ++k) b |= p->GetRopeDataConst()[k].m_Bend != 0.0f;
    return b;
  };
  float fNearest = 96.0f;
  int iTicks = 0;
  for (; iTicks < 120 && bent(); ++iTicks) {
    Step(p);
    fNearest = std::min(fNearest, DistanceToAnchor(p));
  }
  EXPECT_LT(fNearest, 96.0f - 0.5f);
  ASSERT_FALSE(bent());
  Step(p);
  EXPECT_NEAR(DistanceToAnchor(p), 96.0f, 0.05f);
}

TEST_F(PhysicsRopeStepTest, AnAnchorWithoutLandDropsTheEntityWhichThenFalls) {
  WorldTestEntity* p = AddHanging(0.375f, 64.0f);
  Step(p);
  ASSERT_TRUE(p->IsOnRope());
  g_PhysicsRopeStepLand.fCeiling = -1.0e9f;  // the land above is blown away
  const float fY = p->GetLegacyPosition().y;
  Step(p);
  EXPECT_FALSE(p->IsOnRope());
  for (int i = 0; i < 10; ++i) Step(p);
  EXPECT_GT(p->GetLegacyPosition().y, fY + 5.0f);
}

TEST_F(PhysicsRopeStepTest, ReelingMovesTheEntityAlongItsRopeAndZeroesTheAddedPoints) {
  WorldTestEntity* p = AddHanging(0.375f, 64.0f);
  const float a = 0.375f * 6.2831855f;
  ASSERT_TRUE(p->SetRopeLength(40.0f));
  EXPECT_EQ(p->GetRopeCount(), 3);
  EXPECT_NEAR(p->GetLegacyPosition().x, kAnchorX + 40.0f * std::sin(a), 1e-3f);
  EXPECT_NEAR(p->GetLegacyPosition().y, kAnchorY - 40.0f * std::cos(a), 1e-3f);
  p->GetRopeData()[5].m_Angle = 0.125f;  // left over beyond the rope's end
  ASSERT_TRUE(p->SetRopeLength(100.0f));
  EXPECT_EQ(p->GetRopeCount(), 7);
  EXPECT_EQ(p->GetRopeDataConst()[5].m_Angle, 0.0f);
  EXPECT_NEAR(DistanceToAnchor(p), 100.0f, 1e-3f);
}

TEST_F(PhysicsRopeStepTest, TwoRopedEntitiesSteppedOnWorkersSwingAsTheyDoInline) {
  m_pWorld.reset();  // each run makes its own world
  const auto run = [&](bool bThreaded, uint32_t uWorkers) {
    PhysicsWorld world;
    std::vector<WorldTestEntity*> ropers;
    for (int i = 0; i < 2; ++i) {
      const float fAnchorX = 300.0f + 400.0f * static_cast<float>(i);
      const float a = (0.3f + 0.1f * static_cast<float>(i)) * 6.2831855f;
      WorldTestEntity* p = world.Add(TaskType_Zarn, CollisionMask_SmallBox, fAnchorX + 64.0f * std::sin(a),
                                     kAnchorY - 64.0f * std::cos(a), 0);
      p->SetMass(1.0f);
      p->SetAirFriction(1.0f);
      EXPECT_TRUE(p->AttachToRope(fAnchorX, kAnchorY, 64.0f, 0.3f + 0.1f * static_cast<float>(i)));
      ropers.push_back(p);
    }
    GameJobPool::InstallTickHook(true);
    GameJobPool::SetWorkerCount(uWorkers);
    world.Man().SetThreadedCollision(bThreaded);
    std::vector<float> trace;
    for (int t = 0; t < 90; ++t) {
      world.Man().LogicUpdate(static_cast<float>(t) / 60.0f);
      GameJobPool::RunAll();
      for (WorldTestEntity* p : ropers) {
        trace.push_back(p->GetLegacyPosition().x);
        trace.push_back(p->GetLegacyPosition().y);
      }
    }
    GameJobPool::SetWorkerCount(1);
    GameJobPool::InstallTickHook(false);
    return trace;
  };
  const std::vector<float> inlineTrace = run(false, 1);
  EXPECT_EQ(run(true, 4), inlineTrace);
  // They did swing.
  EXPECT_NE(inlineTrace.front(), inlineTrace[inlineTrace.size() - 2]);
}

}  // namespace

namespace {

TEST_F(PhysicsRopeStepTest, AnExplosionHitsTheRopeWhenItReachesTheAnchorAPointOfTheChainOrTheEntity) {
  // Straight down: the chain's points every 16 units below the anchor
  // (500, 100), the entity at (500, 164).
  WorldTestEntity* p = AddHanging(0.5f, 64.0f);
  struct Case {
    float x, y, fRange;
    bool bHit;
  };
  const Case cases[] = {
      {500.0f, 90.0f, 11.0f, true},    // the anchor, Manhattan distance 10
      {500.0f, 90.0f, 10.0f, false},   // strictly below the range only
      {520.0f, 132.0f, 21.0f, true},   // the chain's third point, 20 to the side
      {520.0f, 132.0f, 20.0f, false},  // (its neighbours are 36 away)
      {490.0f, 175.0f, 22.0f, true},   // the entity, 10 + 11
      {500.0f, 175.0f, 0.0f, false},   // no range reaches nothing
      {600.0f, 132.0f, 50.0f, false},  // beside the rope, out of reach
  };
  for (const Case& c : cases) {
    ExplosionDesc desc(c.x, c.y);
    desc.m_Range = c.fRange;
    desc.m_RangeSet = true;
    EXPECT_EQ(p->RopeHitByExplosion(desc), c.bHit) << c.x << "," << c.y << " range " << c.fRange;
  }
  // A record whose range was never worked out reaches as far as its shock
  // or its push, whichever is further.
  ExplosionDesc unset(520.0f, 132.0f);
  unset.m_RangeSet = false;
  unset.m_ShockRangeMax = 5.0f;
  unset.m_PushRangeMax = 21.0f;
  EXPECT_TRUE(p->RopeHitByExplosion(unset));
  // Off the rope nothing is hit, not even at the entity.
  p->LeaveRope();
  ExplosionDesc atEntity(500.0f, 164.0f);
  atEntity.m_Range = 100.0f;
  atEntity.m_RangeSet = true;
  EXPECT_FALSE(p->RopeHitByExplosion(atEntity));
}

}  // namespace

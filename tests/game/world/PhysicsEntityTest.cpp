// Destructible and physics entities: pending damage, scheduled death,
// falling out of the world, friction, impulses, ground tests, the land
// entity, the legacy layer and the entity's logical block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "PhysicsWorldTestSupport.h"
#include "game/equipment/ExplosionHitHistory.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TickSums.h"
#include "game/world/LandPhysicsEntity.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/LegacyRagnavor.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/support/SummedBytes.h"

namespace {

using physics_world_test::PhysicsWorld;
using physics_world_test::WorldTestEntity;

class PhysicsEntityTestDelayed : public WorldTestEntity {
 public:
  float GetDeathDelay() override { return m_fDelay; }
  float m_fDelay = 0.0f;
};

TEST(PhysicsEntityTest, PendingDamageIsAppliedByTypeAndClampedToTheMaximum) {
  PhysicsWorld world;
  WorldTestEntity* p = world.Add(TaskType_Zarn, CollisionMask_SmallBox, 0.0f, 0.0f);
  struct Case {
    int32_t iHealth, iMax, iType0, iType1, iExpected;
  };
  const Case kCases[] = {
      {1000, 2000, 30, 0, 1000},  // unlimited health ignores ordinary damage
      {1000, 2000, 0, 30, 970},
      {1000, 500, 0, 30, 500},  // then clamped to a lower maximum
      {50, 100, 30, 30, 0},     // more than the health: 0
      {50, 100, 50, 0, 0},      // exactly the health: 0 by the subtraction
      {150, 100, 10, 0, 100},   // raised above the maximum: clamped
  };
  for (const Case& c : kCases) {
    p->SetHealth(c.iHealth);
    p->SetMaxHealth(c.iMax);
    if (c.iType0 > 0) p->AddPendingDamage(c.iType0, 0);
    if (c.iType1 > 0) p->AddPendingDamage(c.iType1, 1);
    p->ApplyPendingDamage();
    EXPECT_EQ(p->GetHealth(), c.iExpected) << c.iHealth << " " << c.iType0 << "+" << c.iType1;
    EXPECT_FALSE(p->HasPendingDamage());
  }
  p->AddPendingDamage(5, 2);
  EXPECT_TRUE(world.m_Asserts.HasExpression("DamageType != kMaxDamageTypes"));
  EXPECT_EQ(p->GetTotalPendingDamage(), 0);
}

TEST(PhysicsEntityTest, DeathIsScheduledInWholeTicksRoundedUpAndOnlyOnce) {
  PhysicsWorld world;
  for (const auto& [fDelay, uTicks] : std::vector<std::pair<float, uint32_t>>{{0.5f, 30}, {0.51f, 31}, {0.0f, 0}}) {
    QebPtr<PhysicsEntityTestDelayed> p = new PhysicsEntityTestDelayed;
    p->Place(TaskType_Mine, CollisionMask_SmallBox, 0.0f, 0.0f, 0);
    p->m_fDelay = fDelay;
    EXPECT_TRUE(p->ScheduleDeath());
    EXPECT_EQ(p->GetDeathTick(), uTicks) << fDelay;
    p->m_fDelay = 2.0f;
    EXPECT_FALSE(p->ScheduleDeath());
    EXPECT_EQ(p->GetDeathTick(), uTicks);
  }
}

TEST(PhysicsEntityTest, AnEntityFarBelowTheWorldTakesItsHealthAndLeavesPlayThatTick) {
  PhysicsWorld world;
  WorldTestEntity* p = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  WorldTestEntity* pAbove = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  p->SetHealth(80);
  p->SetMaxHealth(100);
  p->AddPendingDamage(5, 0);
  const float fBottom = DestructibleEntity::GetWorldBounds().bottom;
  p->SetPositionXY(0.0f, fBottom - 800.0f);
  pAbove->SetPositionXY(0.0f, fBottom - 799.0f);
  p->DestructibleEntity::LogicUpdate(0.0f);
  pAbove->DestructibleEntity::LogicUpdate(0.0f);
  EXPECT_EQ(p->GetPendingDamage(1), 75);  // what empties its health, with the 5 pending
  EXPECT_FALSE(p->IsInPlay(false, false));
  EXPECT_TRUE(pAbove->IsInPlay(false, false));
  // It keeps its collision for one more tick, then leaves the tree.
  EXPECT_TRUE(p->IsCollisionActive());
  p->LogicUpdate(0.0f);
  EXPECT_FALSE(p->IsCollisionActive());
  p->LogicUpdate(0.0f);
  EXPECT_FALSE(p->IsInPlay(true, false));
  EXPECT_NE(p->GetFlags() & TaskObject::kSuspended, 0);
}

TEST(PhysicsEntityTest, FrictionImpulsesAndGroundTestsFollowTheirRules) {
  PhysicsWorld world;
  WorldTestEntity* p = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f, 1u << TaskType_Crate);
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 11.0f);  // a crate just below it
  p->SetLandFriction(2.0f);  // 2.0 x 0.8, clamped to 1.0 (and reported: frictionless)
  EXPECT_EQ(p->GetLandDrag(), 1.0f);
  EXPECT_TRUE(world.m_Asserts.HasExpression(
      "(n < 1.0f || getTaskType() == TaskType_Giblet) && \"Are you sure you want a frictionless PhysicsEntity?\""));
  p->SetLandFriction(-1.0f);
  EXPECT_EQ(p->GetLandDrag(), 0.0f);
  EXPECT_TRUE(p->ApplyImpulse(2.0f, 0.0f, 0.0f));
  EXPECT_EQ(p->GetVelocity().x, 2.0f);
  p->SetPhysicsSuspended(true);
  EXPECT_FALSE(p->ApplyImpulse(2.0f, 0.0f, 0.0f));
  EXPECT_EQ(p->GetVelocity().x, 2.0f);
  p->SetPhysicsSuspended(false);
  EXPECT_TRUE(p->IsOnGround(false));
  p->LogicUpdate(0.0f);  // 1/60 s later
  EXPECT_TRUE(p->IsOnGround(false));
  EXPECT_EQ(p->GetGroundTestCount(), 1u);
  for (int i = 0; i < 31; ++i) p->LogicUpdate(0.0f);  // past 0.5 s
  p->IsOnGround(false);
  EXPECT_EQ(p->GetGroundTestCount(), 2u);
  EXPECT_EQ(p->GetDataMemberName(1430), "DestructibleEntity");
  EXPECT_EQ(p->GetDataMemberName(1468), p->TaskObject::GetDataMemberName(0));
  EXPECT_EQ(p->GetDataMemberName(0), "PhysicsEntity");
  EXPECT_EQ(p->GetDataSize(), 1428u + 40u + 1u);
}

// A move leaves the next ground question to a fresh test: an entity walking
// along the ground stands, one moved off its edge falls at once, and the
// answer is kept for the test interval as before. An explicit wake still
// says "not on ground" until the interval ends.
TEST(PhysicsEntityTest, AMoveLeavesTheNextGroundQuestionToAFreshTest) {
  PhysicsWorld world;
  WorldTestEntity* p = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f, 1u << TaskType_Crate);
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 11.0f);  // the ground: a crate just below
  ASSERT_TRUE(p->IsOnGround(true));
  p->SetLanded(PhysicsEntity::kLanded);
  const struct {
    const char* pszWhat;
    float x;
    bool bGround;
  } moves[] = {
      {"a step along the crate", 1.0f, true},
      {"another step", 2.0f, true},
      {"off the edge", 200.0f, false},
      {"back over the crate", 0.0f, true},
  };
  for (const auto& m : moves) {
    p->SetLanded(PhysicsEntity::kLanded);
    ASSERT_TRUE(p->MoveIfFreeXY(m.x, 0.0f)) << m.pszWhat;
    EXPECT_EQ(p->GetPhysicsData().m_Landed, PhysicsEntity::kNotLanded) << m.pszWhat;
    const uint32_t uTests = p->GetGroundTestCount();
    EXPECT_EQ(p->IsOnGround(false), m.bGround) << m.pszWhat;
    EXPECT_EQ(p->GetGroundTestCount(), uTests + 1) << m.pszWhat;
    // Within the interval the answer is the one just tested.
    p->LogicUpdate(0.0f);
    EXPECT_EQ(p->IsOnGround(false), m.bGround) << m.pszWhat;
    EXPECT_EQ(p->GetGroundTestCount(), uTests + 1) << m.pszWhat;
  }
  // A refused move changes nothing.
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 50.0f, 0.0f);
  const uint32_t uTests = p->GetGroundTestCount();
  EXPECT_FALSE(p->MoveIfFreeXY(50.0f, 0.0f));
  EXPECT_TRUE(p->IsOnGround(false));
  EXPECT_EQ(p->GetGroundTestCount(), uTests);
  // A wake forgets the ground for the interval.
  p->Wake();
  EXPECT_FALSE(p->IsOnGround(false));
  EXPECT_EQ(p->GetGroundTestCount(), uTests);
}

TEST(PhysicsEntityTest, ASeventhContactIsDroppedAndBadRestoredBlocksAreRefused) {
  PhysicsWorld world;
  WorldTestEntity* p = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  WorldTestEntity* q = world.Add(TaskType_Crate, CollisionMask_SmallBox, 100.0f, 0.0f);
  for (int32_t d = 1; d <= 4; ++d) p->AddPendingCollision(q, d);
  p->AddPendingCollision(q, 4);  // the same contact again: kept once
  p->AddPendingCollision(p, 1);
  p->AddPendingCollision(p, 2);
  EXPECT_EQ(p->GetPendingCollisionCount(), 6u);
  p->AddPendingCollision(p, 3);
  EXPECT_EQ(p->GetPendingCollisionCount(), 6u);
  std::vector<uint8_t> good(p->GetDataSize());
  p->SaveData(good.data());
  const uint32_t uChecksum = p->GetDataChecksum();
  const PhysicsEntity::Data& d = p->GetPhysicsData();
  struct Corruption {
    size_t uOffset;
    int32_t iValue;
  };
  const Corruption kBad[] = {
      {offsetof(PhysicsEntity::Data, m_IgnoreCount), 129},
      {offsetof(PhysicsEntity::Data, m_PendingCollisionCount), 7},
      {offsetof(PhysicsEntity::Data, rope_count), 129},
      {offsetof(PhysicsEntity::Data, m_TaskType), TaskType_Count},
      {offsetof(PhysicsEntity::Data, m_CollisionID), 3},
      {offsetof(PhysicsEntity::Data, m_MaskId), 33},
      // A group's hit record after a free one.
      {offsetof(PhysicsEntity::Data, m_HitHistory) + offsetof(ExplosionHitHistory, m_Records) +
           sizeof(ExplosionHitRecord),
       17},
  };
  for (const Corruption& c : kBad) {
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + c.uOffset, &c.iValue, 4);
    p->ClearIgnoreList();
    const uint32_t uBefore = p->GetDataChecksum();
    EXPECT_EQ(p->RestoreData(bad.data()), p->GetDataSize());
    EXPECT_EQ(p->GetDataChecksum(), uBefore) << c.uOffset;
  }
  p->RestoreData(good.data());
  EXPECT_EQ(p->GetDataChecksum(), uChecksum);
  EXPECT_EQ(d.m_PendingCollisionCount, 6u);
}

// What the per-tick checksums read of the block (TickSums::Summing) leaves
// out the ignore list past its count and the hit history's free records,
// and nothing a rule reads: each case changes one thing in a saved block,
// restores it, and compares the summed form with the unchanged block's.
// Streamed and saved, the summed forms agree; a snapshot keeps the whole
// block.
TEST(PhysicsEntityTest, TheSummedBlockLeavesOutOnlyEntriesNoRuleReads) {
  PhysicsWorld world;
  WorldTestEntity* p = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  WorldTestEntity* q = world.Add(TaskType_Crate, CollisionMask_SmallBox, 100.0f, 0.0f);
  WorldTestEntity* r = world.Add(TaskType_Crate, CollisionMask_SmallBox, 200.0f, 0.0f);
  p->AddToIgnoreList(q);
  p->AddToIgnoreList(r);
  ASSERT_EQ(p->GetIgnoreCount(), 2u);
  const uint32_t uSize = p->GetDataSize();
  std::vector<uint8_t> good(uSize);
  ASSERT_EQ(p->SaveData(good.data()), uSize);
  constexpr size_t kList = offsetof(PhysicsEntity::Data, m_IgnoreList);
  constexpr size_t kRecords =
      offsetof(PhysicsEntity::Data, m_HitHistory) + offsetof(ExplosionHitHistory, m_Records);
  const auto record = [](uint32_t i, size_t uField) {
    return kRecords + sizeof(ExplosionHitRecord) * i + uField;
  };
  // Record 0 taken by a group.
  const int32_t iGroup = 17;
  std::memcpy(good.data() + record(0, offsetof(ExplosionHitRecord, m_Group)), &iGroup, 4);
  const auto summedAfter = [&](const std::vector<uint8_t>& block) {
    EXPECT_EQ(p->RestoreData(block.data()), uSize);
    std::vector<uint8_t> whole(uSize);
    EXPECT_EQ(p->SaveData(whole.data()), uSize);
    EXPECT_EQ(whole, block);
    return test_support::SummedBytes(*p);
  };
  const std::vector<uint8_t> kGood = summedAfter(good);
  EXPECT_LT(kGood.size() + 1000u, good.size());
  struct Case {
    const char* pszWhat;
    size_t uOffset;
    int32_t iValue;
    bool bSame;
  };
  const int32_t iQ = q->GetCollisionID(0);
  const Case kCases[] = {
      {"list entry at the count", kList + 4 * 2, iQ, true},
      {"last list entry", kList + 4 * 127, iQ, true},
      {"last entry in the list", kList + 4 * 1, iQ, false},
      {"the list's count", offsetof(PhysicsEntity::Data, m_IgnoreCount), 1, false},
      {"free record's count", record(1, offsetof(ExplosionHitRecord, m_HitCount)), 3, true},
      {"last free record's damage", record(24, offsetof(ExplosionHitRecord, m_DamageDealt)), 0x41200000,
       true},
      {"record in use, its count", record(0, offsetof(ExplosionHitRecord, m_HitCount)), 3, false},
      {"a record taken", record(1, offsetof(ExplosionHitRecord, m_Group)), 18, false},
      {"shared record's count", record(25, offsetof(ExplosionHitRecord, m_HitCount)), 3, false},
      {"the hit history's turn", offsetof(PhysicsEntity::Data, m_HitHistory), 5, false},
      {"after the hit history", offsetof(PhysicsEntity::Data, m_LastExplosionKind), 4, false},
      {"before the list", offsetof(PhysicsEntity::Data, m_PendingTaskType), TaskType_Mine, false},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> changed = good;
    std::memcpy(changed.data() + c.uOffset, &c.iValue, 4);
    ASSERT_NE(changed, good) << c.pszWhat;
    EXPECT_EQ(summedAfter(changed) == kGood, c.bSame) << c.pszWhat;
  }
}

// Measuring the ground's slope gathers the entities near its six steps
// once; among scattered crates on stepped land the measure is the one that
// the same steps, each over the whole table, give.
TEST(PhysicsEntityTest, TheGroundSlopeMeasuredNearbyIsTheOneOfStepsOverTheWholeTable) {
  PhysicsWorld world;
  world.AddLandEntity();
  LandscapeCollisionMask::LandState state;  // stairs: land below world y = -(x mod 9)
  state.pfnIsSolid = [](float x, float y) {
    const int32_t iStep = static_cast<int32_t>(std::floor(x)) % 9;
    return y < -static_cast<float>(iStep < 0 ? iStep + 9 : iStep);
  };
  state.pfnAnySolidIn = [](const CollisionRect& r) { return r.bottom < 0.0f; };
  LandscapeCollisionMask::SetLandState(state);
  std::mt19937 random(20261219u);
  std::uniform_real_distribution<float> across(-80.0f, 80.0f), up(-30.0f, 10.0f);
  for (int32_t i = 0; i < 40; ++i) {
    // One draw a statement: a call's arguments are evaluated in an order of
    // the compiler's choosing.
    const float fUp = up(random);
    const float fAcross = across(random);
    world.Add(TaskType_Crate, i % 3 == 0 ? CollisionMask_WideBox : CollisionMask_SmallBox, fAcross, fUp);
  }
  WorldTestEntity* p =
      world.Add(TaskType_Weapon, CollisionMask_SmallBox, 0.0f, 0.0f, (1u << TaskType_Land) | (1u << TaskType_Crate));
  const float afHeights[] = {0.0f, 1.0f, 2.5f, 4.0f, 8.0f, 300.0f, -3.0f, std::nanf("")};
  int32_t iMeasured = 0;
  for (int32_t t = 0; t < 600; ++t) {
    const float x = across(random), y = up(random), h = afHeights[t % 8];
    CollisionVec2 got{-1.0f, -1.0f};
    const bool bGot = p->MeasureGroundSlope(x, y, h, got);
    float fSum = 0.0f;
    int32_t iCount = 0;
    for (const float fDir : {-1.0f, 1.0f}) {
      float px = x, py = y;
      for (int32_t k = 0; k < 3; ++k) {
        const float fBefore = py;
        if (p->StepAlongGround(px, py, fDir, h, h, false) != 1) break;
        fSum += (fBefore - py) * fDir;
        ++iCount;
      }
    }
    ASSERT_EQ(bGot, iCount > 0) << x << "," << y << " h " << h;
    ASSERT_EQ(got.x, iCount > 0 ? fSum : 0.0f) << x << "," << y << " h " << h;
    ASSERT_EQ(got.y, iCount > 0 ? static_cast<float>(iCount) : 1.0f) << x << "," << y << " h " << h;
    iMeasured += bGot ? 1 : 0;
  }
  EXPECT_GT(iMeasured, 50);  // both kinds of answer are met
  EXPECT_LT(iMeasured, 550);
  LandscapeCollisionMask::SetLandState({});
}

// An entity without a collision mask meets nothing on its steps, whatever
// its descent: it falls from its place, and its missing mask is reported
// once a step (not once a unit of the descent).
TEST(PhysicsEntityTest, AStepWithoutACollisionMaskFallsAndReportsTheMaskOnce) {
  PhysicsWorld world;
  world.AddLandEntity();
  LandscapeCollisionMask::LandState state;  // land everywhere below world y = 0
  state.pfnIsSolid = [](float, float y) { return y < 0.0f; };
  state.pfnAnySolidIn = [](const CollisionRect& r) { return r.bottom < 0.0f; };
  LandscapeCollisionMask::SetLandState(state);
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 2.0f, 3.0f);
  WorldTestEntity* p = world.Add(TaskType_Zarn, CollisionMask_None, 0.0f, 2.0f,
                                 (1u << TaskType_Land) | (1u << TaskType_Crate));
  const float afDescents[] = {0.0f, 1.0f, 8.0f, 256.0f, 1.0e6f, std::nanf("")};
  for (const float fDescent : afDescents) {
    world.m_Asserts.Clear();
    float x = 0.0f, y = 2.0f;
    EXPECT_EQ(p->StepAlongGround(x, y, 1.0f, 4.0f, fDescent, true), -1) << fDescent;
    EXPECT_EQ(x, 1.0f) << fDescent;
    EXPECT_EQ(y, 2.0f) << fDescent;
    EXPECT_EQ(p->GetLastGroundContact(), 0) << fDescent;
    EXPECT_EQ(world.m_Asserts.Count(), 1u) << fDescent;
    EXPECT_TRUE(world.m_Asserts.HasExpression("CollisionMask NULL")) << fDescent;
  }
  // The slope's steps each report once and measure nothing.
  world.m_Asserts.Clear();
  CollisionVec2 slope{-1.0f, -1.0f};
  EXPECT_FALSE(p->MeasureGroundSlope(0.0f, 2.0f, 4.0f, slope));
  EXPECT_EQ(slope.x, 0.0f);
  EXPECT_EQ(slope.y, 1.0f);
  EXPECT_EQ(world.m_Asserts.Count(), 2u);  // the first step either way falls
  LandscapeCollisionMask::SetLandState({});
}

TEST(PhysicsEntityTest, EntitiesArePushedOutOfOthersAndPlacedClearOfTheLand) {
  PhysicsWorld world;
  WorldTestEntity* pA = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f, 1u << TaskType_Crate);
  WorldTestEntity* pB = world.Add(TaskType_Crate, CollisionMask_SmallBox, 5.0f, 0.0f);
  EXPECT_TRUE(pA->PushOutOf(pB, 2));  // away to the left until the rectangles part
  EXPECT_EQ(pA->GetLegacyPosition().x, -10.0f);
  EXPECT_FALSE(pA->PushOutOf(pB, 2));
  QebPtr<LandPhysicsEntity> pLand = new LandPhysicsEntity;
  pLand->Initialize();
  ASSERT_EQ(world.Man().GetLandEntity(), pLand.Get());
  LandscapeCollisionMask::LandState state;  // land everywhere below world y = 0
  state.pfnIsSolid = [](float, float y) { return y < 0.0f; };
  state.pfnAnySolidIn = [](const CollisionRect& r) { return r.bottom < 0.0f; };
  LandscapeCollisionMask::SetLandState(state);
  pA->PlaceClearOfLandAt({0.0f, -20.0f}, 1u << TaskType_Crate);
  EXPECT_EQ(pA->GetLegacyPosition().y, -6.0f);  // the box's bottom edge on the surface
  EXPECT_EQ(pA->GetPosition().y, 6.0f);
  EXPECT_EQ(pA->GetCollisionTypeMask(), 1 << TaskType_Crate);
  // Land everywhere: the search gives up instead of climbing for ever.
  state.pfnAnySolidIn = [](const CollisionRect&) { return true; };
  LandscapeCollisionMask::SetLandState(state);
  pA->PlaceClearOfLandAt({0.0f, 0.0f}, 1u << TaskType_Crate);
  LandscapeCollisionMask::SetLandState({});
}

TEST(PhysicsEntityTest, TheLegacyRootBringsUpTheLandscapeAndAStillLandEntity) {
  PhysicsWorld world;
  for (QebClass* pClass : {static_cast<QebClass*>(&LegacyLandscape::c_class), static_cast<QebClass*>(&LandPhysicsEntity::c_class)})
    if (Qebmo::GetInstance()->FindClass(*pClass->GetClassId()) == nullptr) Qebmo::GetInstance()->RegisterClass(pClass);
  QebPtr<LegacyRagnavor> pRoot = new LegacyRagnavor;
  pRoot->Initialize();  // no task manager here: the landscape stays unparented
  ASSERT_NE(LegacyLandscape::PeekInstance(), nullptr);
  PhysicsEntity* pLand = world.Man().GetLandEntity();
  ASSERT_NE(pLand, nullptr);
  EXPECT_EQ(pLand->GetClass(), &LandPhysicsEntity::c_class);
  EXPECT_TRUE(pLand->IsPhysicsEnabled());
  EXPECT_FALSE(pLand->ApplyImpulse(5.0f, 5.0f, 0.0f));
  pLand->SetVelocityXY(3.0f, 3.0f);
  EXPECT_EQ(pLand->GetVelocity().x, 0.0f);
  EXPECT_EQ(pLand->GetLegacyPosition().y, 0.0f);
  EXPECT_EQ(world.Man().GetMainListCount(), 1u);
  EXPECT_EQ(LegacyLandscape::WorldToLegacy(3.0f, -4.0f).y, 4.0f);
  EXPECT_EQ(LegacyLandscape::LegacyToWorld(3.0f, 4.0f).y, -4.0f);
  LegacyAnimTimer timer;
  timer.Clear();
  timer.Start(7);
  timer.Advance(1.0f / 60.0f);
  EXPECT_FLOAT_EQ(timer.m_Phase, 1.0f / 12.0f);
  timer.Advance(0.0f);
  EXPECT_FLOAT_EQ(timer.m_Phase, 1.0f / 12.0f);
  EXPECT_EQ(pRoot->GetDataSize(), 20u + 1u);
  // The land entity is the root's child; the tree releases it with the root.
  TaskMan::RemoveAllChildren(pRoot.Get());
  pRoot = nullptr;  // the root held the landscape: it goes with it
  EXPECT_EQ(LegacyLandscape::PeekInstance(), nullptr);
}

}  // namespace

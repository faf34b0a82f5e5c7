// The camera activity a payload takes at its drop, how the kinds with their
// own camera handling let it go, and the "Pos3" peek.
#include <gtest/gtest.h>

#include <memory>

#include "PayloadTestWorld.h"
#include "game/equipment/BarrelPayload.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/tasktree/Trackable.h"
#include "game/world/LegacyLandscape.h"

namespace {

using payload_test_world::PayloadTestWorld;

class PayloadActivityTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTestWorld>(); }
  void TearDown() override { m_pWorld.reset(); }

  // The payload's activity is registered under its payload handle.
  static ActivityOwner OwnerOf(BasePayload* p) {
    return ActivityOwner::Of(kActivitySource_Payload, p->GetHandle());
  }
  bool Flagged(BasePayload* p) const { return m_pWorld->m_pActivities->GetFlagByOwner(OwnerOf(p)); }
  int32_t InterestOf(BasePayload* p) const { return m_pWorld->m_pActivities->GetInterestByOwner(OwnerOf(p)); }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(PayloadActivityTest, ADroppedGrenadeHoldsAFlaggedActivityOfItsKindsInterestUntilItExplodes) {
  BasePayload* p = m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  const int32_t iInterest = p->GetActivityInterest();
  // The equipment data names a real interest level, and one that follows.
  ASSERT_NE(iInterest, Interest::kInterest_Max);
  ASSERT_NE(iInterest, Interest::kInterest_None);
  EXPECT_TRUE(p->HasActivity());
  EXPECT_TRUE(Flagged(p));
  EXPECT_EQ(InterestOf(p), iInterest);
  EXPECT_TRUE(ActivityMan::IsAnyActivity());
  // The camera finds the payload through the logical owner.
  EXPECT_EQ(ActivityMan::ResolveOwner(OwnerOf(p)), static_cast<Trackable*>(p));
  TrackableQuery query;
  ASSERT_TRUE(ActivityMan::PeekOwner(OwnerOf(p), DestructibleEntity::FourCC("Pos2"), query));
  float x = 0.0f, y = 0.0f;
  query.GetVector2(x, y);
  EXPECT_EQ(x, p->GetPosition().x);
  EXPECT_EQ(y, p->GetPosition().y);

  // Dropped again while in play: one activity, not two.
  const float afPosVel[4] = {120.0f, 30.0f, 0.0f, 0.0f};
  PayloadDrop again = PayloadTestWorld::MakeDrop(PayloadEnum::kPayload_Grenade, afPosVel);
  again.m_SpawnTime = m_pWorld->m_pTaskMan->GetLogicalTime();
  p->Drop(again);
  EXPECT_EQ(m_pWorld->m_pActivities->GetCount(), 1);

  // The fuse runs out, the grenade explodes and leaves play: its activity
  // goes with it (the explosion keeps one of its own while it lasts).
  for (int i = 0; i < 60 * 6 && p->IsInPlay(false, false); ++i) m_pWorld->Tick();
  ASSERT_FALSE(p->IsInPlay(false, false));
  EXPECT_FALSE(p->HasActivity());
  EXPECT_FALSE(Flagged(p));
  m_pWorld->Tick(70);
  EXPECT_FALSE(ActivityMan::IsAnyActivity());
}

TEST_F(PayloadActivityTest, KindsThatStayInPlayLetTheirDropActivityGo) {
  // A barrel is registered but holds nothing.
  BasePayload* pBarrel = m_pWorld->Spawn(PayloadEnum::kPayload_OilBarrel, 100.0f, 30.0f);
  ASSERT_NE(pBarrel, nullptr);
  EXPECT_TRUE(pBarrel->HasActivity());
  EXPECT_FALSE(Flagged(pBarrel));

  // A mine laid at rest drops its activity at its first update; nothing
  // holds the flow afterwards.
  const float afPosVel[4] = {300.0f, 30.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_Mine, afPosVel, -1);
  drop.m_PlacedObjectID = 3;
  BasePayload* pMine = m_pWorld->SpawnDrop(drop);
  ASSERT_NE(pMine, nullptr);
  EXPECT_TRUE(Flagged(pMine));
  m_pWorld->Tick();
  ASSERT_TRUE(pMine->IsInPlay(false, false));
  EXPECT_FALSE(pMine->HasActivity());
  EXPECT_FALSE(ActivityMan::IsAnyActivity());
}

TEST_F(PayloadActivityTest, Pos3AnswersTheWorldPositionWithNoDepth) {
  BasePayload* p = m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 140.0f, 55.0f);
  ASSERT_NE(p, nullptr);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(140.0f, 55.0f);
  TrackableQuery query;
  ASSERT_TRUE(query.PeekObject(p, 0, DestructibleEntity::FourCC("Pos3")));
  float x = 0.0f, y = 0.0f, z = 1.0f;
  query.GetVector3(x, y, z);
  EXPECT_FLOAT_EQ(x, world.x);
  EXPECT_FLOAT_EQ(y, world.y);
  EXPECT_EQ(z, 0.0f);
}

}  // namespace

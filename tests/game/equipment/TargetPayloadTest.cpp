// Level targets: one point of health and the registry they leave when
// destroyed, the settle and fall-in drops, the sea factor, the collisions
// only flames answer, and restored blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "PayloadTestWorld.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/TargetPayload.h"
#include "game/world/PhysicsMan.h"

namespace {

using payload_test_world::PayloadTestWorld;

class TargetPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ES_System::DestroyInstance();
    m_pEvents = ES_System::GetInstance();
    m_pWorld = std::make_unique<PayloadTestWorld>();
  }
  void TearDown() override {
    m_pWorld.reset();
    ES_System::DestroyInstance();
  }
  // A level's target at a script point (y up) under the object id.
  TargetPayload* Place(float x, float y, int32_t iObjectID, bool bOnGround = false, bool bParachute = false) {
    PayloadMan::SpawnParams params(PayloadEnum::kPayload_Target, x, y, -1);
    params.m_ObjectID = iObjectID;
    params.m_PlaceOnGround = bOnGround ? 1 : 0;
    params.m_ParachuteIn = bParachute ? 1 : 0;
    return static_cast<TargetPayload*>(m_pWorld->m_pMan->PlaceLandscapePayloadAndGet(params, false, false, 1));
  }
  void* Registered(int32_t iObjectID) {
    return m_pEvents->GetEntityManager().GetEntity(XID(ES_Types::GAME_TARGET, static_cast<uint16_t>(iObjectID)));
  }

  ES_System* m_pEvents = nullptr;
  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(TargetPayloadTest, ATargetLiesWhereItIsPutUnderItsObjectId) {
  TargetPayload* p = Place(300.0f, -20.0f, 7);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->GetClass()->IsKindOf(&TargetPayload::c_class));
  EXPECT_EQ(p->GetEquipID(), 48);
  EXPECT_EQ(p->getTaskType(), TaskType_OilDrum);
  EXPECT_EQ(p->GetHealth(), 1);
  EXPECT_EQ(p->GetMaxHealth(), 1);
  EXPECT_EQ(p->GetState(), TargetPayload::kState_Idle);
  EXPECT_EQ(p->GetObjectID().ToU32(), (static_cast<uint32_t>(ES_Types::GAME_TARGET) << 16) | 7u);
  EXPECT_EQ(Registered(7), static_cast<void*>(p));
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, 300.0f);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 20.0f);
  EXPECT_EQ(static_cast<uint32_t>(p->GetCollisionTypeMask()), TargetPayload::kCollisionTypes);
  EXPECT_FALSE(m_pWorld->Reported("not built"));
}

// Any damage destroys it: the damage is applied on its next tick, the tick
// after drops its id from the registry (once) and schedules its death.
TEST_F(TargetPayloadTest, AnyDamageDestroysItAndTheRegistryHearsOfItOnce) {
  TargetPayload* p = Place(300.0f, -20.0f, 9);
  ASSERT_NE(p, nullptr);
  m_pWorld->Tick(2);
  EXPECT_EQ(Registered(9), static_cast<void*>(p));
  p->TakeDamage(1, 0, -1);
  m_pWorld->Tick();
  EXPECT_EQ(p->GetHealth(), 0);
  EXPECT_EQ(Registered(9), static_cast<void*>(p));
  m_pWorld->Tick();
  EXPECT_EQ(p->GetState(), TargetPayload::kState_Destroyed);
  EXPECT_TRUE(p->IsDeathScheduled() || !p->IsInPlay(false, false));
  EXPECT_EQ(Registered(9), nullptr);
  EXPECT_FALSE(p->GetObjectID().IsValid());
  // Another object placed under the same id later is left alone by the
  // dying target.
  int iMarker = 0;
  m_pEvents->GetEntityManager().RegisterEntity(XID(ES_Types::GAME_TARGET, 9), &iMarker);
  for (int i = 0; i < 120 && p->IsInPlay(false, false); ++i) m_pWorld->Tick();
  EXPECT_FALSE(p->IsInPlay(false, false));
  EXPECT_EQ(Registered(9), static_cast<void*>(&iMarker));
  m_pEvents->GetEntityManager().UnregisterEntity(XID(ES_Types::GAME_TARGET, 9));
}

// The settle drop stands the target on the first free spot straight below
// its point, one legacy unit at a time; a fall-in drop starts high above
// without bounce, falling; the plain drop keeps its point and bounces.
TEST_F(TargetPayloadTest, TheDropSettlesFallsInOrLeavesTheTargetAtItsPoint) {
  // Something solid of the land's type covers the first point.
  m_pWorld->AddEntity(TaskType_Land, 200.0f, 40.0f);
  TargetPayload* pSettled = Place(200.0f, -40.0f, 1, true, false);
  ASSERT_NE(pSettled, nullptr);
  const float fSettledY = pSettled->GetLegacyPosition().y;
  EXPECT_GT(fSettledY, 40.0f);
  EXPECT_FLOAT_EQ(fSettledY, std::floor(fSettledY));
  // One unit higher is still blocked: it is the first free spot.
  EXPECT_NE(PhysicsMan::GetMainInstance()->CheckEntityCollision(pSettled, 200.0f, fSettledY - 1.0f, false), nullptr);
  EXPECT_EQ(pSettled->GetState(), TargetPayload::kState_Idle);

  TargetPayload* pFalling = Place(500.0f, -40.0f, 2, false, true);
  ASSERT_NE(pFalling, nullptr);
  EXPECT_FLOAT_EQ(pFalling->GetLegacyPosition().y, -TargetPayload::kFallFromHeight);
  EXPECT_EQ(pFalling->GetState(), TargetPayload::kState_Falling);
  EXPECT_FLOAT_EQ(pFalling->GetPhysicsData().m_BounceX, 0.0f);
  EXPECT_FLOAT_EQ(pFalling->GetPhysicsData().m_BounceY, 0.0f);

  // Something under it: on the ground it has landed, and the tick after
  // it lies idle.
  m_pWorld->AddEntity(TaskType_Land, 500.0f, -TargetPayload::kFallFromHeight + 4.0f);
  ASSERT_NE(PhysicsMan::GetMainInstance()->CheckEntityCollision(pFalling, 500.0f, -TargetPayload::kFallFromHeight + 1.0f,
                                                                false),
            nullptr);
  // (The ground is tested twice a second.)
  for (int i = 0; i < 60 && pFalling->GetState() == TargetPayload::kState_Falling; ++i) m_pWorld->Tick();
  EXPECT_EQ(pFalling->GetState(), TargetPayload::kState_Landed);
  m_pWorld->Tick();
  EXPECT_EQ(pFalling->GetState(), TargetPayload::kState_Idle);

  TargetPayload* pPlain = Place(800.0f, -40.0f, 3);
  ASSERT_NE(pPlain, nullptr);
  EXPECT_FLOAT_EQ(pPlain->GetLegacyPosition().y, 40.0f);
  EXPECT_FLOAT_EQ(pPlain->GetPhysicsData().m_BounceX, 0.6f);
  EXPECT_FLOAT_EQ(pPlain->GetPhysicsData().m_BounceY, 0.6f);
}

// Solid all the way to the world's bottom: the search ends there and the
// target is left at the bottom, instead of searching for ever.
TEST_F(TargetPayloadTest, ASettleDropWithNoFreeSpotAboveTheWorldsBottomStopsThere) {
  DestructibleEntity::SetWorldBoundsQuery([](CollisionRect& r) {
    r = CollisionRect{-4096.0f, 2047.0f, 4095.0f, -70.0f};
    return true;
  });
  for (float y = 30.0f; y <= 110.0f; y += 2.0f) m_pWorld->AddEntity(TaskType_Land, 200.0f, y);
  TargetPayload* p = Place(200.0f, -40.0f, 1, true, false);
  DestructibleEntity::SetWorldBoundsQuery(nullptr);
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 70.0f);
  EXPECT_EQ(p->GetState(), TargetPayload::kState_Idle);
}

TEST_F(TargetPayloadTest, TheSeaFactorFollowsOnlyTheDropPointsSum) {
  struct Case {
    float x, y;
  };
  // (x + y) / 256 = 1.25 twice, then 0.5 and an exact 3.
  const Case kCases[] = {{300.0f, 20.0f}, {250.0f, 70.0f}, {100.0f, 28.0f}, {700.0f, 68.0f}};
  const float kExpected[] = {0.8125f, 0.8125f, 0.825f, 0.8f};
  int32_t iId = 20;
  for (size_t i = 0; i < std::size(kCases); ++i) {
    TargetPayload* p = Place(kCases[i].x, -kCases[i].y, iId++);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p->GetPhysicsData().m_SeaDrag, kExpected[i], 1e-6f) << i;
    EXPECT_GE(p->GetPhysicsData().m_SeaDrag, 0.8f);
    EXPECT_LT(p->GetPhysicsData().m_SeaDrag, 0.85f);
  }
}

TEST_F(TargetPayloadTest, OnlyFlamesGetACollisionResponse) {
  TargetPayload* p = Place(300.0f, -20.0f, 4);
  ASSERT_NE(p, nullptr);
  physics_world_test::WorldTestEntity* pCreature = m_pWorld->AddEntity(TaskType_Zarn, 280.0f, 20.0f);
  physics_world_test::WorldTestEntity* pFlame = m_pWorld->AddEntity(TaskType_Flames, 320.0f, 20.0f);
  EXPECT_FALSE(p->CollideWithEntity(pCreature, 1, false));
  EXPECT_EQ(p->CollideWithEntity(pFlame, 1, false), p->PhysicsEntity::CollideWithEntity(pFlame, 1, false));
  m_pWorld->ClearReports();
  p->CollideWithEntity(pCreature, 1, true);
  EXPECT_TRUE(m_pWorld->Reported("!bOverriddenPush"));
}

TEST_F(TargetPayloadTest, ARestoredBlockOutsideTheFourStatesIsRefusedAndAGoneTargetLeavesTheRegistry) {
  for (int32_t iState : {-1, 0, 3, 4}) {
    uint8_t block[4];
    std::memcpy(block, &iState, 4);
    EXPECT_EQ(TargetPayload::IsValidBlock(block), iState >= 0 && iState <= 3) << iState;
  }
  TargetPayload* p = Place(300.0f, -20.0f, 5);
  ASSERT_NE(p, nullptr);
  std::vector<uint8_t> saved(p->GetDataSize());
  p->SaveData(saved.data());
  int32_t iBad = 7;
  std::vector<uint8_t> bad = saved;
  std::memcpy(bad.data(), &iBad, 4);
  m_pWorld->ClearReports();
  p->RestoreData(bad.data());
  EXPECT_TRUE(m_pWorld->Reported("restored TargetPayload block refused"));
  EXPECT_EQ(p->GetState(), TargetPayload::kState_Idle);
  // Out of play after a restore: the id goes.
  EXPECT_EQ(Registered(5), static_cast<void*>(p));
  p->RemoveFromPlay();
  p->PostRestoreSnapshot();
  EXPECT_EQ(Registered(5), nullptr);
  EXPECT_FALSE(p->GetObjectID().IsValid());
}

}  // namespace

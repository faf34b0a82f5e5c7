// Where payloads enter play: the spawn-position search beside a creature
// that sets one down, and the level's own objects laid at the round start.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "PayloadTestWorld.h"
#include "common/eventsystem/ES_EntityManager.h"
#include "common/eventsystem/ES_System.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/world/PhysicsMan.h"

namespace {

using payload_test_world::PayloadTestWorld;
using Space = PayloadMan::SpawnSpace;

class PayloadPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pWorld = std::make_unique<PayloadTestWorld>();
    // The pool's first mine, dropped once and back in the pool, is the one
    // the search tries (with its collision types).
    BasePayload* p = m_pWorld->Spawn(PayloadEnum::kPayload_Mine, 500.0f, 30.0f);
    ASSERT_NE(p, nullptr);
    p->RemoveFromPlay();
    m_pWorld->Tick();
    ASSERT_EQ(m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_Mine), p);
    m_pMine = p;
  }
  void TearDown() override { m_pWorld.reset(); }
  bool IsFree(float x, float y) {
    return PhysicsMan::GetMainInstance()->CheckEntityCollision(m_pMine, x, y, false) == nullptr;
  }
  PayloadDrop Drop(float x, float y, float ox = 0.0f, float oy = 0.0f) {
    const float afPosVel[4] = {x, y, 0.0f, 0.0f};
    PayloadDrop drop(PayloadEnum::kPayload_Mine, afPosVel, -1);
    drop.m_LaunchOffset[0] = ox;
    drop.m_LaunchOffset[1] = oy;
    return drop;
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
  BasePayload* m_pMine = nullptr;
};

// A free drop spot is left as it is and answers false; a blocked one moves
// to the nearest free spot, up before down at each distance, and answers
// true only when that spot is lower (landscape y grows downwards); the
// launcher's side of the drop offset is tried after the drop spot; with no
// free spot the answer is false and the position stays. Callers that only
// want room ask HasSpawnRoom.
TEST_F(PayloadPlacementTest, TheSpawnPositionSearchMovesABlockedDropToTheNearestFreeSpot) {
  // Creatures just below (300), just above (400), and above, below and on
  // the spot (600, which leaves no free spot within reach there).
  const std::array<float, 2> kCreatures[] = {
      {300.0f, 33.0f}, {400.0f, 27.0f}, {600.0f, 27.0f}, {600.0f, 33.0f}, {600.0f, 30.0f}};
  for (const auto& at : kCreatures) m_pWorld->AddEntity(TaskType_Zarn, at[0], at[1]);
  for (float dy = -12.0f; dy <= 12.0f; dy += 1.0f) ASSERT_FALSE(IsFree(600.0f, 30.0f + dy)) << dy;
  struct Case {
    float x, ox;
    bool bAnswer;
    Space eSpace;
    float fToX;
    int iToY;  // the sign of the move in y
  };
  const Case kCases[] = {
      {200.0f, 0.0f, false, Space::kFreeAlready, 200.0f, 0},  // free: left as it is
      {300.0f, 0.0f, false, Space::kHigher, 300.0f, -1},      // blocked below: up
      {400.0f, 0.0f, true, Space::kLower, 400.0f, +1},        // blocked above: down, and true
      {600.0f, 100.0f, false, Space::kHigher, 500.0f, 0},  // buried: the launcher's side, its first try
      {600.0f, 0.0f, false, Space::kNone, 600.0f, 0},           // no way out: stays
  };
  for (const Case& c : kCases) {
    PayloadDrop drop = Drop(c.x, 30.0f, c.ox, 0.0f);
    Space eSpace = Space::kNone;
    EXPECT_EQ(m_pWorld->m_pMan->FindSpawnPosition(drop, &eSpace), c.bAnswer) << c.x;
    const float y = drop.m_Position[1];
    EXPECT_EQ(drop.m_Position[0], c.fToX) << c.x;
    EXPECT_EQ(y < 30.0f ? -1 : (y > 30.0f ? 1 : 0), c.iToY) << c.x;
    if (c.eSpace == Space::kNone) {
      EXPECT_EQ(eSpace, Space::kNone) << c.x;
      continue;
    }
    // Moved: to the nearest free spot in its direction.
    EXPECT_EQ(eSpace, c.eSpace) << c.x;
    EXPECT_TRUE(IsFree(drop.m_Position[0], y)) << c.x;
    if (c.iToY != 0) {
      EXPECT_FALSE(IsFree(drop.m_Position[0], y - static_cast<float>(c.iToY))) << c.x;
    }
    PayloadDrop again = Drop(c.x, 30.0f, c.ox, 0.0f);
    EXPECT_TRUE(m_pWorld->m_pMan->HasSpawnRoom(again)) << c.x;
  }
  // No room where nothing is free; none either for a shot simulation's
  // drop, whose physics this manager does not reach.
  PayloadDrop buried = Drop(600.0f, 30.0f);
  EXPECT_FALSE(m_pWorld->m_pMan->HasSpawnRoom(buried));
  PayloadDrop simulated = Drop(200.0f, 30.0f);
  simulated.m_SimulationID = 2;
  EXPECT_FALSE(m_pWorld->m_pMan->HasSpawnRoom(simulated));
}

// A pooled payload that was never dropped has no collision types of its
// own yet: the search tests it with those its drop gives it, so a creature
// on the spot blocks a mine, a barrel or a grenade; a gas cloud collides
// with land only, and the creature leaves its spot free.
TEST(PayloadPlacementFresh, ANeverDroppedPayloadIsTestedWithTheCollisionTypesItsDropGives) {
  PayloadTestWorld world;
  auto* pCreature = world.AddEntity(TaskType_Zarn, 400.0f, 27.0f);
  struct Case {
    int32_t iKind;
    bool bBlocked;
  };
  for (const Case& c : {Case{PayloadEnum::kPayload_Mine, true}, Case{PayloadEnum::kPayload_OilBarrel, true},
                        Case{PayloadEnum::kPayload_Grenade, true}, Case{PayloadEnum::kPayload_Poison, false}}) {
    BasePayload* pFresh = world.m_pMan->FindFreePayload(c.iKind);
    ASSERT_NE(pFresh, nullptr) << c.iKind;
    ASSERT_FALSE(pFresh->IsInPlay(true, false)) << c.iKind;
    EXPECT_EQ(pFresh->GetCollisionTypeMask(), 0) << c.iKind;
    const float afPosVel[4] = {400.0f, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(c.iKind, afPosVel, -1);
    Space eSpace = Space::kNone;
    world.m_pMan->FindSpawnPosition(drop, &eSpace);
    EXPECT_EQ(eSpace == Space::kFreeAlready, !c.bBlocked) << c.iKind;
    // A blocked drop moves down, clear of the creature above, or finds no
    // room within the payload's height (the barrel is taller).
    if (c.bBlocked) {
      EXPECT_TRUE(eSpace == Space::kLower || eSpace == Space::kNone) << c.iKind;
    }
    EXPECT_EQ(drop.m_Position[1] > 30.0f, eSpace == Space::kLower) << c.iKind;
    // The search leaves the pooled payload as it was.
    EXPECT_EQ(pFresh->GetCollisionTypeMask(), 0) << c.iKind;
  }
  // The creature that sets the payload down never blocks its own drop;
  // another creature there still does.
  const float afPosVel[4] = {400.0f, 30.0f, 0.0f, 0.0f};
  PayloadDrop own(PayloadEnum::kPayload_Dynamite, afPosVel, -1);
  own.m_Launcher = pCreature->GetCollisionID(0);
  Space eSpace = Space::kNone;
  world.m_pMan->FindSpawnPosition(own, &eSpace);
  EXPECT_EQ(eSpace, Space::kFreeAlready);
  world.AddEntity(TaskType_Zarn, 400.0f, 33.0f);
  PayloadDrop crowded(PayloadEnum::kPayload_Dynamite, afPosVel, -1);
  crowded.m_Launcher = pCreature->GetCollisionID(0);
  world.m_pMan->FindSpawnPosition(crowded, &eSpace);
  EXPECT_NE(eSpace, Space::kFreeAlready);
  // Nothing of the search stays on the payload.
  EXPECT_FALSE(world.m_pMan->FindFreePayload(PayloadEnum::kPayload_Dynamite)->IgnoresCollisionWith(pCreature));
}

// The level's mines and barrels lie still from the start: no flagged
// activity for the flow to wait on and no camera interest; level events
// find them by their object ids, mines and the rest under their own types.
TEST_F(PayloadPlacementTest, TheLevelsObjectsHoldNothingAndAreFoundByTheirObjectIds) {
  ES_System::DestroyInstance();
  ES_System* pEvents = ES_System::GetInstance();
  ASSERT_NE(pEvents, nullptr);
  struct Case {
    int32_t iKind;
    int32_t iObjectID;
    uint16_t uType;
  };
  for (const Case& c : {Case{PayloadEnum::kPayload_Mine, 11, ES_Types::GAME_MINE},
                        Case{PayloadEnum::kPayload_OilBarrel, 12, ES_Types::GAME_BARREL}}) {
    PayloadMan::SpawnParams params(c.iKind, 700.0f + 40.0f * static_cast<float>(c.iObjectID), -30.0f, -1);
    params.m_ObjectID = c.iObjectID;
    ASSERT_TRUE(m_pWorld->m_pMan->PlaceLandscapePayload(params, false, false, 1)) << c.iKind;
    BasePayload* pPlaced = m_pWorld->m_pMan->GetFirstOfKind(c.iKind);
    for (uint32_t i = 0; pPlaced != nullptr && !pPlaced->IsInPlay(false, false); ++i)
      pPlaced = m_pWorld->m_pMan->GetPayloadByHandle(static_cast<uint32_t>(c.iKind) * 256u + i + 1u);
    ASSERT_NE(pPlaced, nullptr) << c.iKind;
    EXPECT_FALSE(pPlaced->GetActivityFlag()) << c.iKind;
    const uint32_t uId = (static_cast<uint32_t>(c.uType) << 16) | static_cast<uint32_t>(c.iObjectID);
    EXPECT_EQ(pEvents->GetEntityManager().GetEntity(XID::FromU32(uId)), static_cast<void*>(pPlaced)) << c.iKind;
  }
  // The flow has nothing to wait for once they are laid.
  EXPECT_FALSE(m_pWorld->m_pActivities->AnyActivityFlagged());
  ES_System::DestroyInstance();
}

}  // namespace

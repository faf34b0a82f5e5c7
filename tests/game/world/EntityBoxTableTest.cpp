// The packed copy of entity boxes that scans of the whole physics table
// read: for any point and reach, the first entity in id order that it
// offers and that lies within reach is the one a walk of every entity
// finds; it is made anew when an entity of its types moves, changes type or
// mask, is restored, or the table changes, and not for other types.
#include "game/world/EntityBoxTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "game/world/CollisionMasks.h"
#include "game/world/PhysicsMan.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"

namespace {

using physics_world_test::PhysicsWorld;
using physics_world_test::WorldTestEntity;

constexpr uint32_t kSet = (1u << TaskType_Zarn) | (1u << TaskType_Crate) | (1u << TaskType_OilDrum);

// The first entity of the set, in id order, nearer than the reach: every
// entity asked.
PhysicsEntity* WalkAll(PhysicsMan& man, const CollisionVec2& at, float fRange) {
  for (uint32_t i = 0; i < man.GetNumEntities(); ++i) {
    PhysicsEntity* p = man.PeekEntity(i);
    if (p == nullptr || (kSet & (1u << p->getTaskType())) == 0) continue;
    if (p->GetDistanceSqTo(at) < fRange * fRange) return p;
  }
  return nullptr;
}

PhysicsEntity* Scan(PhysicsMan& man, const CollisionVec2& at, float fRange) {
  EntityBoxTable& table = man.GetBoxTable(kSet);
  table.Refresh(man, kSet);
  return table.FindFirst(at, fRange, [&](PhysicsEntity* p) {
    return (kSet & (1u << p->getTaskType())) != 0 && p->GetDistanceSqTo(at) < fRange * fRange;
  });
}

TEST(EntityBoxTableTest, TheFirstEntityWithinReachIsTheOneAWalkOfTheWholeTableFinds) {
  PhysicsWorld world;
  std::mt19937 random(20261216u);
  std::uniform_real_distribution<float> coord(-400.0f, 400.0f);
  const int32_t kTypes[] = {TaskType_Zarn, TaskType_Crate, TaskType_OilDrum, TaskType_Mine, TaskType_Giblet};
  const int32_t kMasks[] = {CollisionMask_SmallBox, CollisionMask_Zarn, CollisionMask_WideBox};
  for (int i = 0; i < 300; ++i) {
    // One draw a statement: a call's arguments are evaluated in an order of
    // the compiler's choosing.
    const float fY = coord(random);
    const float fX = coord(random);
    const int32_t iMask = kMasks[random() % 3];
    const int32_t iType = kTypes[random() % 5];
    world.Add(iType, iMask, fX, fY);
  }
  // Entities on one spot, on the same x, and exactly at the edge of reach.
  world.Add(TaskType_Zarn, CollisionMask_SmallBox, 10.0f, 10.0f);
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 10.0f, 10.0f);
  world.Add(TaskType_Zarn, CollisionMask_SmallBox, 10.0f, 300.0f);
  int iFound = 0;
  for (int i = 0; i < 2000; ++i) {
    const CollisionVec2 at{coord(random), coord(random)};
    const float fRange = std::uniform_real_distribution<float>(0.0f, 60.0f)(random);
    PhysicsEntity* pWalk = WalkAll(world.Man(), at, fRange);
    ASSERT_EQ(Scan(world.Man(), at, fRange), pWalk) << at.x << "," << at.y << " reach " << fRange;
    iFound += pWalk != nullptr;
  }
  EXPECT_GT(iFound, 200);  // the cases are not all empty ones
  // Reaches with no bound, and a point that is not a number.
  const float fInf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Scan(world.Man(), {0.0f, 0.0f}, fInf), WalkAll(world.Man(), {0.0f, 0.0f}, fInf));
  EXPECT_EQ(Scan(world.Man(), {std::nanf(""), 0.0f}, 30.0f), WalkAll(world.Man(), {std::nanf(""), 0.0f}, 30.0f));
  EXPECT_EQ(world.Man().GetBoxTable(kSet).GetBuildCount(), 1u);  // nothing changed: one copy served every scan
}

TEST(EntityBoxTableTest, TheCopyIsMadeAnewForChangesToItsTypesOnly) {
  PhysicsWorld world;
  WorldTestEntity* pZarn = world.Add(TaskType_Zarn, CollisionMask_SmallBox, 0.0f, 0.0f);
  WorldTestEntity* pMine = world.Add(TaskType_Mine, CollisionMask_SmallBox, 50.0f, 0.0f);
  EntityBoxTable& table = world.Man().GetBoxTable(kSet);
  const auto builds = [&] {
    table.Refresh(world.Man(), kSet);
    return table.GetBuildCount();
  };
  uint32_t u = builds();
  // Another type moves, or stands still: the copy holds.
  pMine->SetLegacyPositionXY(60.0f, 0.0f);
  pMine->SaveLastMotion();
  pZarn->SaveLastMotion();
  EXPECT_EQ(builds(), u);
  struct Change {
    const char* pszName;
    void (*pfn)(PhysicsWorld&, WorldTestEntity*, WorldTestEntity*);
  };
  const Change kChanges[] = {
      {"moved", [](PhysicsWorld&, WorldTestEntity* z, WorldTestEntity*) {
         z->SetLegacyPositionXY(5.0f, 0.0f);
         z->SaveLastMotion();
       }},
      {"mask", [](PhysicsWorld&, WorldTestEntity* z, WorldTestEntity*) {
         z->SetTaskTypeAndMask(TaskType_Zarn, CollisionMask_WideBox);
       }},
      {"retyped into the set", [](PhysicsWorld& w, WorldTestEntity*, WorldTestEntity* m) {
         w.Man().ChangeTaskType(m, TaskType_Crate);
       }},
      {"registered", [](PhysicsWorld& w, WorldTestEntity*, WorldTestEntity*) {
         w.Add(TaskType_Giblet, CollisionMask_SmallBox, 0.0f, 0.0f);
       }},
      {"forgotten", [](PhysicsWorld& w, WorldTestEntity*, WorldTestEntity* m) { w.Man().ForgetEntity(m); }},
      {"restored", [](PhysicsWorld&, WorldTestEntity* z, WorldTestEntity*) {
         std::vector<uint8_t> block(z->GetDataSize());
         z->SaveData(block.data());
         z->RestoreData(block.data());
       }},
  };
  for (const Change& c : kChanges) {
    c.pfn(world, pZarn, pMine);
    EXPECT_EQ(builds(), u + 1) << c.pszName;
    u = table.GetBuildCount();
  }
  EXPECT_EQ(table.GetRowCount(), 1u);  // the mine, retyped to a crate, was forgotten
}

}  // namespace

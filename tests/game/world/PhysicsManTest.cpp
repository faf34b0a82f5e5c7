// The physics manager: collision ids, the main and type lists, the range
// query, the jobs of a tick, the explosion hand-over and its logical block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "PhysicsWorldTestSupport.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/equipment/ExplosionMan.h"
#include "game/match/BaseTurnStats.h"

namespace {

using physics_world_test::PhysicsWorld;
using physics_world_test::WorldTestEntity;

TEST(PhysicsManTest, IdsStopAt3200AndAtTheLockAndAnEntityKeepsItsOwn) {
  PhysicsWorld world;
  WorldTestEntity* pPlaced = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  EXPECT_EQ(pPlaced->GetCollisionID(0), 0);
  QebPtr<WorldTestEntity> pLoose = new WorldTestEntity;  // never registered: id -1
  for (uint32_t i = 1; i < PhysicsMan::kMaxEntities; ++i) ASSERT_EQ(world.Man().RegisterObj(pLoose.Get()), i);
  EXPECT_EQ(world.Man().RegisterObj(pLoose.Get()), PhysicsMan::kInvalidObjIndex);
  EXPECT_TRUE(world.m_Asserts.HasExpression("0 && \"Reached MAXIMUM entities on PhysicsMan::RegisterObj\""));
  EXPECT_EQ(world.Man().RegisterObj(pPlaced), 0u);  // an entity with an id gets it back
  world.Man().LockEntities();
  EXPECT_EQ(world.Man().RegisterObj(pPlaced), PhysicsMan::kInvalidObjIndex);
  EXPECT_TRUE(world.m_Asserts.HasExpression("0 && \"Called PhysicsMan::RegisterObj after the lock!\""));
  // Entries that no entity holds any more answer null after a report.
  EXPECT_EQ(world.Man().GetEntity(5000), nullptr);
  EXPECT_TRUE(world.m_Asserts.HasExpression("uCollisionEntityID < m_NumEntities"));
  EXPECT_EQ(world.Man().GetEntity(7), pLoose.Get());
  // Registered by hand, not through the entity: its entries are emptied here.
  world.Man().ForgetEntity(pLoose.Get());
  EXPECT_EQ(world.Man().GetEntity(7), nullptr);
  EXPECT_TRUE(world.m_Asserts.HasExpression("obj != 0"));
}

TEST(PhysicsManTest, ATypeListOf128RefusesTheNextWhileTheMainListTakesIt) {
  PhysicsWorld world;
  for (int i = 0; i < 129; ++i) world.Add(TaskType_Giblet, CollisionMask_SmallBox, static_cast<float>(i * 100), 0.0f);
  EXPECT_EQ(world.Man().GetTypeListCount(TaskType_Giblet), 128u);
  EXPECT_EQ(world.Man().GetMainListCount(), 129u);
  EXPECT_TRUE(world.m_Asserts.HasExpression("0 && \"Failure to insert object into TypeList (full?)\""));
  EXPECT_FALSE(world.Man().CanInsert(TaskType_Giblet));
  EXPECT_TRUE(world.Man().CanInsert(TaskType_Crate));
  // Lists outside 0..24 answer nothing after a report.
  EXPECT_EQ(world.Man().GetTypeListCount(25), 0u);
  EXPECT_EQ(world.Man().GetTypeListEntity(-1, 0), nullptr);
  EXPECT_TRUE(world.m_Asserts.HasExpression("(0 <= nIndex) && (nIndex < size)"));
}

TEST(PhysicsManTest, RemovingFromTheMiddleReusesTheSlotAndFromTheEndShrinksTheTail) {
  PhysicsWorld world;
  std::vector<WorldTestEntity*> e;
  for (int i = 0; i < 5; ++i) e.push_back(world.Add(TaskType_Crate, CollisionMask_SmallBox, i * 100.0f, 0.0f));
  const PhysicsMan::MainList& main = world.Man().GetMainList();
  e[1]->SetCollisionActive(false);
  EXPECT_EQ(main.m_TailIndex, 5u);
  EXPECT_EQ(main.m_NextFreeIndex, 1u);
  e[3]->SetCollisionActive(false);
  EXPECT_EQ(main.m_NextFreeIndex, 1u);
  e[4]->SetCollisionActive(false);  // the last slot: the tail drops past slot 3 as well
  EXPECT_EQ(main.m_TailIndex, 3u);
  e[1]->SetCollisionActive(true);  // takes slot 1 again
  EXPECT_EQ(main.m_ColEntIDs[1], static_cast<uint32_t>(e[1]->GetCollisionID(0)));
  EXPECT_EQ(main.m_NextFreeIndex, 3u);
  // Removing what is not there changes nothing.
  world.Man().RemoveFromLists(e[4]);
  EXPECT_EQ(main.m_TailIndex, 3u);
}

// The per-tick checksums read each list only up to its tail: over a run of
// adds and removals, two states have the same summed bytes exactly when
// they have the same logical data, and the summed bytes are shorter.
TEST(PhysicsManTest, TheSummedListsStopAtTheirTailsAndStillTellEveryStateApart) {
  PhysicsWorld world;
  std::vector<WorldTestEntity*> e;
  for (int i = 0; i < 5; ++i) e.push_back(world.Add(TaskType_Crate, CollisionMask_SmallBox, i * 100.0f, 0.0f));
  PhysicsMan& man = world.Man();
  struct State {
    std::vector<uint8_t> full, summed;
  };
  const auto take = [&] {
    State s;
    s.full.resize(man.GetDataSize());
    s.summed.resize(man.GetDataSize());
    s.full.resize(man.SaveData(s.full.data()));
    s.summed.resize(man.SaveSummedData(s.summed.data()));
    return s;
  };
  std::vector<State> states = {take()};
  const std::vector<std::pair<int, bool>> steps = {{1, false}, {4, false}, {3, false}, {1, true},
                                                   {3, true},  {4, true},  {2, false}, {2, true}};
  for (const auto& [iEntity, bActive] : steps) {
    e[static_cast<size_t>(iEntity)]->SetCollisionActive(bActive);
    states.push_back(take());
  }
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_LT(states[i].summed.size(), states[i].full.size()) << i;
    for (size_t j = 0; j < states.size(); ++j)
      EXPECT_EQ(states[i].summed == states[j].summed, states[i].full == states[j].full) << i << " and " << j;
  }
}

TEST(PhysicsManTest, ARequestedTaskTypeMovesTheEntityBetweenTypeListsOnItsNextUpdate) {
  PhysicsWorld world;
  WorldTestEntity* p = world.Add(TaskType_Zarn, CollisionMask_SmallBox, 0.0f, 0.0f);
  world.Man().ChangeTaskType(p, TaskType_Zarn);  // the same type: nothing changes
  EXPECT_EQ(world.Man().GetTypeListCount(TaskType_Zarn), 1u);
  p->SetTaskType(TaskType_ZarnJumping);
  EXPECT_EQ(p->getTaskType(), TaskType_Zarn);
  p->LogicUpdate(0.0f);
  EXPECT_EQ(p->getTaskType(), TaskType_ZarnJumping);
  EXPECT_EQ(world.Man().GetTypeListCount(TaskType_Zarn), 0u);
  EXPECT_EQ(world.Man().GetTypeListEntity(TaskType_ZarnJumping, 0), p);
  EXPECT_EQ(world.Man().GetMainListCount(), 1u);  // the main list is not touched
  EXPECT_EQ(p->GetTrackableType(), TaskType_ZarnJumping);
  EXPECT_STREQ(p->GetTaskTypeName(), "ZarnJumping");
  EXPECT_STREQ(TaskTypeName(24), "UNKNOWN");
}

TEST(PhysicsManTest, TheRangeWalkAnswersEachEntityOnceThenEndsAtList25) {
  PhysicsWorld world;
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  world.Add(TaskType_Mine, CollisionMask_SmallBox, 500.0f, 0.0f);
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 900.0f, 0.0f);
  WorldTestEntity* pOut = world.Add(TaskType_Crate, CollisionMask_SmallBox, 50.0f, 0.0f);
  pOut->RemoveFromPlay();
  world.Add(TaskType_Weapon, CollisionMask_SmallBox, 0.0f, 0.0f);  // not in the mask
  const uint32_t uMask = (1u << TaskType_Crate) | (1u << TaskType_Mine);
  int32_t iList = 0;
  uint32_t uSlot = 0;
  std::vector<int32_t> ids;
  while (PhysicsEntity* p = world.Man().GetNextEntityInRange({0.0f, 0.0f}, -1.0f, uMask, &iList, &uSlot))
    ids.push_back(p->GetCollisionID(0));
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 0, 2}));  // lists in order, then slots
  EXPECT_EQ(iList, 25);
  EXPECT_EQ(world.Man().GetNextEntityInRange({0.0f, 0.0f}, -1.0f, uMask, &iList, &uSlot), nullptr);
  // Within 100 units (to the box's edge) only the first crate.
  EXPECT_EQ(world.Man().GetFirstEntityInRange({0.0f, 0.0f}, 100.0f, uMask, nullptr, nullptr)->GetCollisionID(0), 0);
  EXPECT_EQ(world.Man().GetNextEntityInRange({0.0f, 0.0f}, 1.0f, uMask, nullptr, &uSlot), nullptr);
  EXPECT_TRUE(world.m_Asserts.HasExpression("0 && \"Invalid call to GetNextEntityInRange (null pointer)\""));
}

TEST(PhysicsManTest, CollisionQueriesSkipTheEntityItselfIgnoredOnesAndOtherTypes) {
  PhysicsWorld world;
  WorldTestEntity* pA = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f, 1u << TaskType_Crate);
  WorldTestEntity* pB = world.Add(TaskType_Crate, CollisionMask_SmallBox, 200.0f, 0.0f, 1u << TaskType_Crate);
  EXPECT_EQ(world.Man().CheckEntityCollision(pA, 195.0f, 0.0f, false), pB);
  EXPECT_EQ(world.Man().CheckEntityCollision(pA, 100.0f, 0.0f, false), nullptr);
  EXPECT_EQ(world.Man().CheckEntityCollisionTypes(pA, 195.0f, 0.0f, 1u << TaskType_Mine, false), nullptr);
  // An entity that starts out overlapping is ignored until the cache moves.
  pA->SetLegacyPositionXY(199.0f, 0.0f);
  pA->RefreshCollisionCache();
  EXPECT_TRUE(pA->IsInIgnoreList(pB->GetCollisionID(0)));
  EXPECT_EQ(world.Man().CheckEntityCollision(pA, 199.0f, 0.0f, false), nullptr);
  EXPECT_EQ(world.Man().CheckEntityCollision(pA, 199.0f, 0.0f, true), pB);
  EXPECT_EQ(world.Man().GetEntityAtPoint({203.0f, 0.0f}, 1u << TaskType_Crate), pB);
  CollisionVec2 to{400.0f, 0.0f};
  EXPECT_EQ(world.Man().GetFirstEntityOnLine({100.0f, 0.0f}, to, 1u << TaskType_Crate), pB);
  EXPECT_EQ(to.x, 193.0f);  // the box's left edge, 7 from its centre
  CollisionVec2 same{5.0f, 5.0f};
  EXPECT_EQ(world.Man().GetFirstEntityOnLine({5.0f, 5.0f}, same, 1u), nullptr);
  EXPECT_TRUE(world.m_Asserts.HasExpression("x * x + y * y != 0.0f"));
  EXPECT_EQ(world.Man().FindEntityOverlappingMask(CollisionMask_SmallBox, 214.0f, 3.0f, 1u << TaskType_Crate), pB);
}

TEST(PhysicsManTest, WithoutThreadedCollisionJobsRunInlineInMainListOrder) {
  PhysicsWorld world;
  std::vector<PhysicsEntity*> log;
  std::vector<WorldTestEntity*> e;
  for (int i = 0; i < 4; ++i) e.push_back(world.Add(TaskType_Crate, CollisionMask_SmallBox, i * 100.0f, 0.0f));
  e[1]->SetCollisionActive(false);
  e[1]->SetCollisionActive(true);  // back into slot 1
  e[3]->Suspend();                 // not active: no job
  for (WorldTestEntity* p : e) p->m_pRunLog = &log;
  GameJobPool::InstallTickHook(true);
  world.Man().SetThreadedCollision(false);
  world.Man().LogicUpdate(0.0f);
  EXPECT_EQ(log, (std::vector<PhysicsEntity*>{e[0], e[1], e[2]}));
  EXPECT_EQ(GameJobPool::GetQueuedCount(), 0u);
  // Threaded: queued on the pool, run when the tick runs the pool.
  log.clear();
  world.Man().SetThreadedCollision(true);
  world.Man().LogicUpdate(0.0f);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(GameJobPool::GetQueuedCount(), 3u);
  GameJobPool::SetWorkerCount(2);
  EXPECT_EQ(GameJobPool::RunAll(), 3u);
  GameJobPool::SetWorkerCount(1);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(world.Man().GetData().m_TickCounter, 2u);
  GameJobPool::InstallTickHook(false);
  for (WorldTestEntity* p : e) p->m_pRunLog = nullptr;
}

// The checksum of every entity's block after a few threaded ticks of a
// crowded world, run with the given number of workers.
uint32_t PhysicsManTestThreadedChecksum(uint32_t uWorkers) {
  PhysicsWorld world;
  for (int i = 0; i < 40; ++i)
    world.Add(i % 3 == 0 ? TaskType_Zarn : TaskType_Crate, i % 2 == 0 ? CollisionMask_Zarn : CollisionMask_SmallBox,
              static_cast<float>(i % 8) * 9.0f, static_cast<float>(i / 8) * 7.0f, 0xFFFFFFFFu);
  GameJobPool::InstallTickHook(true);
  GameJobPool::SetWorkerCount(uWorkers);
  world.Man().SetThreadedCollision(true);
  uint32_t uSum = 0;
  for (int t = 0; t < 3; ++t) {
    for (auto& p : world.m_Entities) p->LogicUpdate(0.0f);
    world.Man().LogicUpdate(0.0f);
    GameJobPool::RunAll();
    for (auto& p : world.m_Entities) uSum = uSum * 31u + p->GetDataChecksum();
  }
  GameJobPool::SetWorkerCount(1);
  GameJobPool::InstallTickHook(false);
  return uSum;
}

TEST(PhysicsManTest, ThreadedStepsGiveTheSameStateWithOneWorkerAndWithFour) {
  EXPECT_EQ(PhysicsManTestThreadedChecksum(1), PhysicsManTestThreadedChecksum(4));
}

// A real explosion at (20, 0) that does 30 damage anywhere within 50 and
// pushes nothing.
ExplosionDesc PhysicsManTestBlast() {
  ExplosionDesc desc(20.0f, 0.0f);
  desc.m_ShockRangeMin = 0.0f;
  desc.m_ShockRangeMax = 50.0f;
  desc.m_PushRangeMax = 0.0f;
  desc.m_ShockDamageMax = 30.0f;
  desc.m_ShockDamageMin = 30.0f;
  desc.SetSimulationID(-1);
  desc.CalculateRange();
  return desc;
}

TEST(PhysicsManTest, ExplosionsFromTheExplosionManagerReachEntitiesInRange) {
  PhysicsWorld world;
  WorldTestEntity* pNear = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  WorldTestEntity* pFar = world.Add(TaskType_Crate, CollisionMask_SmallBox, 500.0f, 0.0f);
  pNear->SetHealth(100);
  pFar->SetHealth(100);
  PhysicsMan::InstallStartUpHooks(nullptr);
  QebPtr<ExplosionMan> pExplosions = new ExplosionMan;
  const ExplosionDesc desc = PhysicsManTestBlast();  // 13 units from the crate's edge
  ASSERT_TRUE(pExplosions->AddExplosion(desc));
  // Applied on the third update after it was added.
  pExplosions->LogicUpdate(0.0f);
  pExplosions->LogicUpdate(0.0f);
  EXPECT_EQ(pNear->GetPendingDamage(0), 0);
  pExplosions->LogicUpdate(0.0f);
  EXPECT_EQ(pNear->GetPendingDamage(0), 30);
  EXPECT_EQ(pFar->GetPendingDamage(0), 0);
  ExplosionMan::SetApplyHook(nullptr);
}

// What an explosion adds to creatures' pending damage is its answer (the
// log names each shot with it); crates and creatures out of range add none.
TEST(PhysicsManTest, AnExplosionAnswersTheDamageItAddedToCreatures) {
  PhysicsWorld world;
  WorldTestEntity* pCrate = world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  WorldTestEntity* pNear = world.Add(TaskType_Zarn, CollisionMask_SmallBox, 30.0f, 0.0f);
  WorldTestEntity* pMoving = world.Add(TaskType_ZarnMoving, CollisionMask_SmallBox, 10.0f, 0.0f);
  WorldTestEntity* pFar = world.Add(TaskType_Zarn, CollisionMask_SmallBox, 500.0f, 0.0f);
  for (WorldTestEntity* p : {pCrate, pNear, pMoving, pFar}) p->SetHealth(100);
  const ExplosionDesc desc = PhysicsManTestBlast();
  EXPECT_EQ(world.Man().ApplyExplosion(desc), 60);
  EXPECT_EQ(pCrate->GetPendingDamage(0), 30);
  EXPECT_EQ(pFar->GetPendingDamage(0), 0);
  // Pending damage from before is not counted again.
  EXPECT_EQ(world.Man().ApplyExplosion(desc), 60);
}

TEST(PhysicsManTest, ARestoredBlockIsCheckedAndABadOneRefusedWhole) {
  PhysicsWorld world;
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 0.0f, 0.0f);
  world.Add(TaskType_Mine, CollisionMask_SmallBox, 100.0f, 0.0f);
  PhysicsMan& man = world.Man();
  EXPECT_EQ(man.GetDataSize(), PhysicsMan::kOwnDataSize + 1u);
  EXPECT_EQ(man.GetDataMemberName(100), "PhysicsMan");
  std::vector<uint8_t> good(man.GetDataSize());
  man.SaveData(good.data());
  const uint32_t uChecksum = man.GetDataChecksum();
  man.LogicUpdate(0.0f);
  EXPECT_NE(man.GetDataChecksum(), uChecksum);
  struct Corruption {
    uint32_t uOffset;
    uint32_t uValue;
  };
  const Corruption kBad[] = {
      {4, 3201},           // main list tail beyond the list
      {8, 1},              // next free slot points at a taken slot
      {12 + 4 * 5, 0},     // an id beyond the tail
      {12, 77},            // an id never handed out
      {12812 + 520 * 9, 200},  // a type list's tail beyond 128
  };
  for (const Corruption& c : kBad) {
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + c.uOffset, &c.uValue, 4);
    const uint32_t uBefore = man.GetDataChecksum();
    EXPECT_EQ(man.RestoreData(bad.data()), PhysicsMan::kOwnDataSize + 1u);
    EXPECT_EQ(man.GetDataChecksum(), uBefore) << c.uOffset;
  }
  EXPECT_TRUE(world.m_Asserts.HasExpression("0 && \"restored PhysicsMan block refused\""));
  man.RestoreData(good.data());
  EXPECT_EQ(man.GetDataChecksum(), uChecksum);
}

// A sweep's broad phase keeps every entity that the full collision test
// could answer at any point the sweep tests, in list order: on crowded
// layouts the test over the gathered ids answers the same entity as the
// test over the whole lists at every point of the path's box (grown by the
// unit the sweep may stray), for the whole mask and for each list alone.
TEST(PhysicsManTest, ASweepsBroadPhaseAnswersWhatTheFullListsAnswerOnCrowdedLayouts) {
  struct Layout {
    const char* pszName;
    float fOriginX, fOriginY;
    int32_t iCount, iColumns;
    float fSpacing, fRowSpacing, fRowShift, fJitter;
    uint32_t uMoverMask;
    int32_t iKept;     // 1: the broad phase keeps fewer than half, 0: no bound, -1: it keeps all it can
    int32_t iOneMask;  // every entity's mask, or 0 for a mix
  };
  const uint32_t kAll = 0xFFFFFFFFu;
  const Layout kLayouts[] = {
      {"grid 12 apart", 0.0f, 0.0f, 120, 12, 12.0f, 12.0f, 0.0f, 3.0f, kAll, 1, 0},
      {"pile on a point", 40.0f, -30.0f, 40, 4, 1.0f, 1.0f, 0.0f, 0.5f, kAll, 0, 0},
      {"loose rows, crates and mines only", -300.0f, 200.0f, 90, 30, 19.0f, 19.0f, 0.0f, 7.0f,
       (1u << TaskType_Crate) | (1u << TaskType_Mine), 1, 0},
      // Creature masks meet diagonally just inside the reach of the broad
      // phase (15 across and 35 down is 38.1 of 39.8).
      {"creatures in staggered rows", 0.0f, 0.0f, 36, 6, 45.0f, 37.0f, 15.0f, 0.0f, kAll, 1,
       CollisionMask_Zarn},
      {"far out, still filtered", 500000.0f, -400000.0f, 60, 10, 10.0f, 10.0f, 0.0f, 2.0f, kAll, 1, 0},
      {"beyond the filtered range", 2.0e6f, 0.0f, 30, 10, 10.0f, 10.0f, 0.0f, 2.0f, kAll, -1, 0},
  };
  const int32_t kTypes[] = {TaskType_Zarn,   TaskType_Crate,  TaskType_Mine,
                            TaskType_Weapon, TaskType_Giblet, TaskType_Crate};
  const PhysicsEntity::Vec2 kVelocities[] = {{0.5f, 0.0f},   {7.0f, 0.0f},   {-7.0f, 3.0f},  {2.0f, -9.0f},
                                             {0.0f, -12.0f}, {15.0f, 15.0f}, {-0.3f, -0.4f}, {-25.0f, 6.5f}};
  auto pCandidates = std::make_unique<PhysicsMan::SweepCandidates>();
  for (const Layout& layout : kLayouts) {
    SCOPED_TRACE(layout.pszName);
    PhysicsWorld world;
    std::vector<WorldTestEntity*> e;
    for (int32_t i = 0; i < layout.iCount; ++i) {
      const int32_t iMask = layout.iOneMask != 0 ? layout.iOneMask
                            : i % 17 == 3        ? CollisionMask_WideBox
                            : i % 2 == 0         ? CollisionMask_SmallBox
                                                 : CollisionMask_Zarn;
      const int32_t iRow = i / layout.iColumns;
      const float x = layout.fOriginX + static_cast<float>(i % layout.iColumns) * layout.fSpacing +
                      static_cast<float>(iRow % 2) * layout.fRowShift +
                      static_cast<float>((i * 37) % 5) * layout.fJitter * 0.25f;
      const float y = layout.fOriginY + static_cast<float>(iRow) * layout.fRowSpacing -
                      static_cast<float>((i * 53) % 7) * layout.fJitter * 0.2f;
      e.push_back(world.Add(kTypes[i % 6], iMask, x, y, kAll));
      if (i % 7 == 6) e.back()->SetPhysicsEnabled(false);
      if (i % 11 == 10) e.back()->SetCollisionActive(false);
    }
    PhysicsMan& man = world.Man();
    int32_t iHits = 0, iMisses = 0;
    uint32_t uFewestKept = PhysicsMan::kMaxEntities;
    for (const int32_t iMover : {0, 5, layout.iCount / 2, layout.iCount - 2}) {
      WorldTestEntity* pMover = e[static_cast<size_t>(iMover)];
      pMover->SetCollisionTypeMask(static_cast<int32_t>(layout.uMoverMask));
      const CollisionVec2 start = pMover->GetLegacyPosition();
      for (const PhysicsEntity::Vec2& v : kVelocities) {
        const float x0 = start.x, y0 = start.y, x1 = x0 + v.x, y1 = y0 + v.y;
        pMover->SetVelocityXY(v.x, v.y);
        man.GatherSweepCandidates(pMover, std::fmin(x0, x1) - 2.0f, std::fmin(y0, y1) - 2.0f,
                                  std::fmax(x0, x1) + 2.0f, std::fmax(y0, y1) + 2.0f, layout.uMoverMask,
                                  *pCandidates);
        uFewestKept = std::min(uFewestKept, pCandidates->m_ListBegin[PhysicsMan::kNumTypeLists]);
        for (float x = std::fmin(x0, x1) - 1.0f; x <= std::fmax(x0, x1) + 1.0f; x += 0.75f)
          for (float y = std::fmin(y0, y1) - 1.0f; y <= std::fmax(y0, y1) + 1.0f; y += 0.75f) {
            PhysicsEntity* pFull = man.CheckEntityCollisionTypes(pMover, x, y, layout.uMoverMask, false);
            ASSERT_EQ(man.CheckSweepCandidates(pMover, x, y, layout.uMoverMask, *pCandidates), pFull)
                << "mover " << iMover << " at " << x << "," << y;
            ++(pFull != nullptr ? iHits : iMisses);
            for (const int32_t iType : kTypes) {
              const uint32_t uOne = layout.uMoverMask & (1u << iType);
              ASSERT_EQ(man.CheckSweepCandidates(pMover, x, y, uOne, *pCandidates),
                        man.CheckEntityCollisionTypes(pMover, x, y, uOne, false))
                  << "mover " << iMover << " list " << iType << " at " << x << "," << y;
            }
          }
      }
    }
    // The layouts meet entities and miss them; away from the crowd's middle
    // the broad phase keeps fewer than all (except beyond its range).
    EXPECT_GT(iHits, 0);
    EXPECT_GT(iMisses, 0);
    if (layout.iKept > 0) {
      EXPECT_LT(uFewestKept, static_cast<uint32_t>(layout.iCount) / 2);
    } else if (layout.iKept < 0) {
      EXPECT_GE(uFewestKept, static_cast<uint32_t>(layout.iCount) / 2);
    }
  }
}

// An amphibious entity meets the sea's surface as land through the land
// list: over a sweep's candidates it does so where the whole lists do, also
// when the land entity is not among them (here it takes no part in
// collisions, so the broad phase leaves it out).
TEST(PhysicsManTest, AnAmphibiousSweepMeetsTheSeaWhereTheFullListsDoWithoutALandCandidate) {
  GameOptions::Create();  // (the turn's state reads its wind options)
  PhysicsWorld world;
  world.AddLandEntity();
  world.m_pLandEntity->SetPhysicsEnabled(false);
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetWaterLevel(0.0f, true);
  const uint32_t uMask = (1u << TaskType_Land) | (1u << TaskType_Crate);
  WorldTestEntity* pMover = world.Add(TaskType_Zarn, CollisionMask_SmallBox, 0.0f, 0.0f, uMask);
  pMover->SetAmphibious(true, 0.0f);
  // (One crate on each side of the surface: the lists are walked in order.)
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 30.0f, 20.0f, 0);
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 30.0f, -20.0f, 0);
  PhysicsMan& man = world.Man();
  auto pCandidates = std::make_unique<PhysicsMan::SweepCandidates>();
  man.GatherSweepCandidates(pMover, -20.0f, -60.0f, 60.0f, 60.0f, uMask, *pCandidates);
  int32_t iLand = 0, iCrate = 0, iNothing = 0;
  for (float x = -10.0f; x <= 50.0f; x += 2.5f)
    for (float y = -50.0f; y <= 50.0f; y += 2.5f) {
      PhysicsEntity* pFull = man.CheckEntityCollisionTypes(pMover, x, y, uMask, false);
      ASSERT_EQ(man.CheckSweepCandidates(pMover, x, y, uMask, *pCandidates), pFull) << x << "," << y;
      ++(pFull == nullptr ? iNothing : pFull == world.m_pLandEntity.Get() ? iLand : iCrate);
    }
  EXPECT_GT(iLand, 0);
  EXPECT_GT(iCrate, 0);
  EXPECT_GT(iNothing, 0);
}

}  // namespace

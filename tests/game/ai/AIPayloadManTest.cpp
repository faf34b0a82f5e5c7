// The payload pools of the AI's shot simulations: which simulations have
// them, handles and simulation ids, the choice of a free or the oldest
// payload, drops routed from the live payload manager, the pump's rules
// (settled fused payloads, still fires, the 20 s cut, overhead passes) and
// emptying the pools between tests.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/ai/AIPayloadMan.h"
#include "game/ai/AIShotSimData.h"
#include "game/ai/AISimulationManager.h"
#include "game/app/GameOptions.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PayloadMan.h"
#include "game/tasktree/Property.h"
#include "tests/game/ai/AISimTestClasses.h"
#include "tests/game/equipment/PayloadTestWorld.h"

namespace {

using payload_test_world::PayloadTestWorld;

std::vector<std::pair<int32_t, ExplosionDesc>>& Simulated() {
  static std::vector<std::pair<int32_t, ExplosionDesc>> s;
  return s;
}
bool RecordSimulated(int32_t iSimID, const ExplosionDesc& desc) {
  Simulated().emplace_back(iSimID, desc);
  return true;
}

class AIPayloadManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pWorld = std::make_unique<PayloadTestWorld>();
    ai_sim_test::RegisterSimulationClasses();
    GameOptions::Create();
    ExplosionMan::SetSimulationHook(&RecordSimulated);
    Simulated().clear();
  }
  void TearDown() override {
    if (m_pSims) {
      if (m_pSims->GetSimMode() != AISimMode::kInvalid) m_pSims->EndSimMode(true);
      m_pSims->OnRemoved();
    }
    m_pSims = nullptr;
    ExplosionMan::SetSimulationHook(nullptr);
    GameOptions::Release();
    Property::SetSimulationUpdate(false);
    m_pWorld.reset();
  }
  // Limits per mode (Traversal, Shot, Legacy); the simulations' tables are
  // locked as the round opens, and the Shot mode is prepared.
  AISimulationManager* Make(uint32_t uTraversal, uint32_t uShot, uint32_t uLegacy) {
    GameOptions::SetUint("AIMaxSimulations.Traversal", uTraversal);
    GameOptions::SetUint("AIMaxSimulations.Shot", uShot);
    GameOptions::SetUint("AIMaxSimulations.Legacy", uLegacy);
    GameOptions::SetBool("AIThreadedSimEnabled.Traversal", false);
    GameOptions::SetBool("AIThreadedSimEnabled.Shot", false);
    m_pSims = new AISimulationManager;
    m_pSims->Initialize();
    m_pSims->LockSimPhysics();
    m_pSims->SetSimMode(AISimMode::kShot);
    return m_pSims.Get();
  }
  static PayloadDrop DropOf(int32_t iKind, int32_t iSimID, float fSpawnTime, float x = 200.0f,
                            float y = -300.0f, float vx = 0.0f, float vy = 0.0f) {
    const float afPosVel[4] = {x, y, vx, vy};
    PayloadDrop drop(iKind, afPosVel, iSimID);
    drop.m_SpawnTime = fSpawnTime;
    return drop;
  }
  static AIShotSimData SimData(float fElapsed) {
    AIShotSimData d;
    d.Reset();
    d.m_ElapsedTime = fElapsed;
    return d;
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
  QebPtr<AISimulationManager> m_pSims;
};

TEST_F(AIPayloadManTest, OnlyShotSimulationsHavePoolsWhosePayloadsAreHandledByKindAndIndex) {
  AISimulationManager* pSims = Make(0, 3, 1);
  EXPECT_EQ(pSims->GetSimPayloadMan(-1), nullptr);
  std::set<int32_t> ids;
  for (int32_t iSim = 0; iSim < 3; ++iSim) {
    AIPayloadMan* p = pSims->GetSimPayloadMan(iSim);
    ASSERT_NE(p, nullptr) << iSim;
    EXPECT_EQ(p->GetSimulationID(), iSim);
    EXPECT_EQ(p->GetPoolSize(PayloadEnum::kPayload_Bazooka), 1u);
    EXPECT_EQ(p->GetPoolSize(PayloadEnum::kPayload_ClusterFragment), 4u);
    EXPECT_EQ(p->GetPoolSize(PayloadEnum::kPayload_AirStrike), 15u);
    EXPECT_EQ(p->GetPoolSize(PayloadEnum::kPayload_HelicopterGun), 11u);
    // A kind the AI does not simulate; the sheep has its class now.
    EXPECT_EQ(p->GetPoolSize(PayloadEnum::kPayload_Mortar), 0u);
    EXPECT_EQ(p->GetPoolSize(PayloadEnum::kPayload_Sheep), 1u);
    BasePayload* pStrike = p->GetPooled(PayloadEnum::kPayload_AirStrike, 14);
    ASSERT_NE(pStrike, nullptr);
    EXPECT_EQ(pStrike->GetHandle(), 16u * 256u + 14u);
    EXPECT_EQ(pStrike->GetPayloadID(), PayloadEnum::kPayload_AirStrike);
    EXPECT_EQ(pStrike->GetSimulationID(), iSim);
    EXPECT_TRUE(AIPayloadMan::IsSimPayload(pStrike));
    EXPECT_FALSE(pStrike->IsInPlay(true, false));
    // Every pooled payload has a collision id of its own.
    for (const int32_t iKind : {PayloadEnum::kPayload_Bazooka, PayloadEnum::kPayload_AirStrike})
      for (uint32_t i = 0; i < p->GetPoolSize(iKind); ++i)
        EXPECT_TRUE(ids.insert(p->GetPooled(iKind, i)->GetCollisionID(0)).second);
  }
  EXPECT_EQ(ids.count(PhysicsEntity::kInvalidObjIndex), 0u);
  EXPECT_FALSE(m_pWorld->Reported("pSimPayload != NULL"));
  // A live payload is not a simulation's.
  BasePayload* pLive = m_pWorld->Spawn(PayloadEnum::kPayload_Bazooka, 100.0f, 30.0f);
  ASSERT_NE(pLive, nullptr);
  EXPECT_FALSE(AIPayloadMan::IsSimPayload(pLive));
}

// Every pooled kind that has a payload class fills its pool to the table's
// count; only a kind without one stays empty, and exactly those kinds are
// named in the start-up line.
TEST_F(AIPayloadManTest, EveryPooledKindWithAClassIsFilledAndTheStartUpLineNamesOnlyTheOthers) {
  AISimulationManager* pSims = Make(0, 1, 1);
  AIPayloadMan* p = pSims->GetSimPayloadMan(0);
  ASSERT_NE(p, nullptr);
  const std::string strLine = AIPayloadMan::LeastFormLine();
  uint32_t uClassless = 0;
  for (const AIPayloadMan::PoolSpec& spec : AIPayloadMan::kPoolSpecs) {
    const char* pszName = PayloadEnum::GetPayloadName(spec.m_Kind);
    SCOPED_TRACE(pszName);
    const bool bBuilt = PayloadMan::IsKindBuilt(spec.m_Kind);
    EXPECT_EQ(p->GetPoolSize(spec.m_Kind), bBuilt ? spec.m_Count : 0u);
    const bool bNamed = strLine.find(std::string(" ") + pszName + ",") != std::string::npos ||
                        strLine.find(std::string(" ") + pszName + ";") != std::string::npos;
    EXPECT_EQ(bNamed, !bBuilt);
    if (!bBuilt) ++uClassless;
  }
  // The magnet and the static mortar have their classes now.
  EXPECT_EQ(p->GetPoolSize(PayloadEnum::kPayload_Electromagnet), 1u);
  EXPECT_EQ(p->GetPoolSize(PayloadEnum::kPayload_StaticMortar), 1u);
  EXPECT_EQ(strLine.empty(), uClassless == 0u);
}

TEST_F(AIPayloadManTest, ASimulationAtOrAboveTheShotLimitHasNoPayloadManager) {
  AISimulationManager* pSims = Make(2, 1, 1);
  EXPECT_NE(pSims->GetSimPayloadMan(0), nullptr);
  m_pWorld->ClearReports();
  EXPECT_EQ(pSims->GetSimPayloadMan(1), nullptr);
  EXPECT_TRUE(m_pWorld->Reported("No payload manager for AI sim!"));
}

TEST_F(AIPayloadManTest, AFullPoolRecyclesItsOldestPayloadOnlyWhereReuseIsAllowed) {
  AISimulationManager* pSims = Make(0, 1, 1);
  AIPayloadMan* p = pSims->GetSimPayloadMan(0);
  ASSERT_NE(p, nullptr);
  // Air strikes: free payloads first, then the oldest in play (an earlier
  // one wins a tie).
  for (int32_t i = 0; i < 15; ++i)
    ASSERT_TRUE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_AirStrike, 0, i == 3 ? 0.5f : 1.0f))) << i;
  EXPECT_EQ(p->CountInPlay(), 15u);
  BasePayload* pChosen = nullptr;
  ASSERT_EQ(p->FindFreePayload(PayloadEnum::kPayload_AirStrike, pChosen), S_OK);
  EXPECT_EQ(pChosen, p->GetPooled(PayloadEnum::kPayload_AirStrike, 3));
  // Its removal done, the next drop takes it as a free one; then, all in
  // play at one time, the first of the pool is the oldest.
  BasePayload* pThird = p->GetPooled(PayloadEnum::kPayload_AirStrike, 3);
  pThird->RemoveFromPlay();
  for (int32_t i = 0; i < 2 && pThird->IsInPlay(true, false); ++i) pThird->PayloadLogicUpdate(0.0f);
  ASSERT_FALSE(pThird->IsInPlay(true, false));
  ASSERT_TRUE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_AirStrike, 0, 1.0f)));
  EXPECT_TRUE(pThird->IsInPlay(false, false));
  ASSERT_EQ(p->FindFreePayload(PayloadEnum::kPayload_AirStrike, pChosen), S_OK);
  EXPECT_EQ(pChosen, p->GetPooled(PayloadEnum::kPayload_AirStrike, 0));
  // Cluster fragments: four in play, a fifth is refused.
  for (int32_t i = 0; i < 4; ++i)
    ASSERT_TRUE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_ClusterFragment, 0, 1.0f))) << i;
  const uint32_t uInPlay = p->CountInPlay();
  EXPECT_FALSE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_ClusterFragment, 0, 2.0f)));
  EXPECT_EQ(p->FindFreePayload(PayloadEnum::kPayload_ClusterFragment, pChosen), E_FAIL);
  // Another simulation's drop, and a kind without payloads, put nothing in.
  EXPECT_FALSE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_Bazooka, 1, 2.0f)));
  EXPECT_FALSE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_Mortar, 0, 2.0f)));
  EXPECT_EQ(p->CountInPlay(), uInPlay);
}

TEST_F(AIPayloadManTest, TheLiveManagerHandsASimulationsDropToThatSimulationsPools) {
  AISimulationManager* pSims = Make(0, 2, 1);
  PayloadDrop drop = DropOf(PayloadEnum::kPayload_Grenade, 1, 0.0f);
  BasePayload* p = m_pWorld->m_pMan->SpawnPayloadAndGet(drop);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p, pSims->GetSimPayloadMan(1)->GetPooled(PayloadEnum::kPayload_Grenade, 0));
  EXPECT_EQ(p->GetSimulationID(), 1);
  EXPECT_TRUE(p->IsInPlay(false, false));
  EXPECT_EQ(pSims->GetSimState(1)->GetNumDynamicEntities(), 1u);
  EXPECT_EQ(pSims->GetSimPayloadMan(0)->CountInPlay(), 0u);
  // No live grenade entered play.
  for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(PayloadEnum::kPayload_Grenade); ++i)
    EXPECT_FALSE(m_pWorld->m_pMan->GetPayloadByHandle(2u * 256u + i)->IsInPlay(true, false));
}

// A simulation's drop looks for room with that simulation's free payload in
// the simulation's physics, which sees the creatures the live one does. A
// kind the simulation has no payloads of, or a simulation that does not
// exist, finds no room.
TEST_F(AIPayloadManTest, ASimulationsDropFindsRoomWithItsOwnPayloadInItsOwnPhysics) {
  using Space = PayloadMan::SpawnSpace;
  m_pWorld->AddEntity(TaskType_Zarn, 400.0f, 27.0f);
  Make(0, 2, 1);
  struct Case {
    int32_t iKind, iSimID;
    float x;
    Space eSpace;
  };
  const Case kCases[] = {
      {PayloadEnum::kPayload_Mine, 0, 200.0f, Space::kFreeAlready},
      {PayloadEnum::kPayload_Mine, 1, 400.0f, Space::kLower},
      {PayloadEnum::kPayload_Mine, -1, 400.0f, Space::kLower},
      {PayloadEnum::kPayload_Mortar, 0, 200.0f, Space::kNone},
      {PayloadEnum::kPayload_Mine, 5, 200.0f, Space::kNone},
  };
  const auto run = [&](const Case& c) {
    const float afPosVel[4] = {c.x, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(c.iKind, afPosVel, c.iSimID);
    Space eSpace = Space::kNone;
    m_pWorld->m_pMan->FindSpawnPosition(drop, &eSpace);
    EXPECT_EQ(eSpace, c.eSpace) << c.iKind << " in " << c.iSimID << " at " << c.x;
  };
  for (const Case& c : kCases) run(c);
  // Nothing entered play anywhere.
  EXPECT_EQ(m_pSims->GetSimPayloadMan(0)->CountInPlay(), 0u);
  EXPECT_FALSE(m_pWorld->m_pMan->GetFirstOfKind(PayloadEnum::kPayload_Mine)->IsInPlay(true, false));
}

TEST_F(AIPayloadManTest, APumpExplodesSettledFusedPayloadsAtOnceAndCutsAnythingAfterTwentySeconds) {
  AISimulationManager* pSims = Make(0, 1, 1);
  AIPayloadMan* p = pSims->GetSimPayloadMan(0);
  ASSERT_NE(p, nullptr);
  AIShotSimData d = SimData(0.5f);
  EXPECT_TRUE(p->PumpSimulation(d));  // nothing in play: over at once
  // A grenade at rest goes off in this pump, long before its fuse, and the
  // explosion belongs to the simulation.
  ASSERT_TRUE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_Grenade, 0, 0.0f)));
  BasePayload* pGrenade = p->GetPooled(PayloadEnum::kPayload_Grenade, 0);
  ASSERT_TRUE(pGrenade->IsSettled());
  p->PumpSimulation(d);
  EXPECT_FALSE(pGrenade->IsInPlay(false, false));
  ASSERT_FALSE(Simulated().empty());
  EXPECT_EQ(Simulated().front().first, 0);
  // A moving grenade does not.
  ASSERT_TRUE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_Grenade, 0, 0.0f)));
  pGrenade->SetVelocityXY(3.0f, 0.0f);
  Simulated().clear();
  EXPECT_FALSE(p->PumpSimulation(d));
  EXPECT_TRUE(Simulated().empty());
  EXPECT_TRUE(pGrenade->IsInPlay(false, false));
  // Past 20 s the moving grenade is removed, and the phase ends.
  pGrenade->SetVelocityXY(3.0f, 0.0f);
  AIShotSimData late = SimData(20.5f);
  p->PumpSimulation(late);
  EXPECT_FALSE(p->GetPooled(PayloadEnum::kPayload_Grenade, 0)->IsInPlay(false, false));
  AIShotSimData after = SimData(20.5f);
  EXPECT_TRUE(p->PumpSimulation(after));
}

TEST_F(AIPayloadManTest, AShellThatFallsBackBehindItsLauncherCountsOverheadPasses) {
  AISimulationManager* pSims = Make(0, 1, 1);
  AIPayloadMan* p = pSims->GetSimPayloadMan(0);
  ASSERT_NE(p, nullptr);
  PayloadDrop drop = DropOf(PayloadEnum::kPayload_Bazooka, 0, 0.0f, 200.0f, -300.0f, 5.0f, -5.0f);
  drop.m_Facing = 1;
  ASSERT_TRUE(p->DropSimPayload(drop));
  BasePayload* pShell = p->GetPooled(PayloadEnum::kPayload_Bazooka, 0);
  pShell->SetFacing(1);
  AIShotSimData d = SimData(0.1f);
  d.m_PayloadPos[0] = 200.0f;  // the launch point (world)
  d.m_PayloadPos[1] = 300.0f;
  // Ahead of the launch point: no pass.
  pShell->SetPositionXY(260.0f, 350.0f);
  p->PumpSimulation(d);
  EXPECT_EQ(d.m_OverheadPasses, 0u);
  EXPECT_NEAR(d.m_TravelDistance, 78.10250f, 1e-3f);
  // Back behind it: one.
  pShell->SetPositionXY(150.0f, 340.0f);
  p->PumpSimulation(d);
  EXPECT_EQ(d.m_OverheadPasses, 1u);
  // Over the launch point's vertical again, above it: two.
  pShell->SetPositionXY(230.0f, 330.0f);
  p->PumpSimulation(d);
  EXPECT_EQ(d.m_OverheadPasses, 2u);
  EXPECT_FLOAT_EQ(d.m_PayloadPos[0], 230.0f);
}

TEST_F(AIPayloadManTest, EmptyingThePoolsTakesEveryPayloadOutUnlessKeptAndAnExplosionAtAPointFliesNothing) {
  AISimulationManager* pSims = Make(0, 1, 1);
  AIPayloadMan* p = pSims->GetSimPayloadMan(0);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_Bazooka, 0, 0.0f, 200.0f, -300.0f, 4.0f, 0.0f)));
  ASSERT_TRUE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_AirStrike, 0, 0.0f)));
  p->ResetPayloads(true);
  EXPECT_EQ(p->CountInPlay(), 2u);
  p->ResetPayloads(false);
  EXPECT_EQ(p->CountInPlay(), 0u);
  // The bazooka's own explosion at a world point, stamped with the
  // simulation; its payload stays out of play.
  Simulated().clear();
  EXPECT_TRUE(p->ExplodeAt(EquipEnum::kEquip_Bazooka, CollisionVec2{400.0f, 250.0f}));
  ASSERT_EQ(Simulated().size(), 1u);
  EXPECT_EQ(Simulated()[0].first, 0);
  EXPECT_EQ(Simulated()[0].second.m_SimulationID, 0);
  EXPECT_FALSE(p->GetPooled(PayloadEnum::kPayload_Bazooka, 0)->IsInPlay(true, false));
  // Ending the mode empties them too.
  ASSERT_TRUE(p->DropSimPayload(DropOf(PayloadEnum::kPayload_Grenade, 0, 0.0f)));
  pSims->EndSimMode(false);
  EXPECT_EQ(p->CountInPlay(), 0u);
}

// The program's simulation hook sends an explosion to its own simulation's
// physics, and refuses one that names no running simulation (never the
// main world's).
TEST_F(AIPayloadManTest, TheProgramsSimulationHookAppliesOnlyToARunningSimulation) {
  ExplosionDesc desc;
  desc.Reset();
  EXPECT_FALSE(AISimulationManager::ApplyExplosionToSimulation(0, desc));  // no manager yet
  AISimulationManager* pSims = Make(0, 1, 1);
  ASSERT_NE(pSims->GetSimPhysicsMan(0), nullptr);
  desc.m_SimulationID = 0;
  EXPECT_TRUE(AISimulationManager::ApplyExplosionToSimulation(0, desc));
  for (const int32_t iSimID : {-1, 1, 40})
    EXPECT_FALSE(AISimulationManager::ApplyExplosionToSimulation(iSimID, desc)) << iSimID;
}

// A cluster bomb that goes off in a simulation scatters its fragments: the
// live payload manager hands their drops to that simulation's pools, and
// nothing enters the live match.
TEST_F(AIPayloadManTest, ABombsFragmentsStayInItsSimulation) {
  AISimulationManager* pSims = Make(0, 2, 1);
  AIPayloadMan* p = pSims->GetSimPayloadMan(1);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(
      p->DropSimPayload(DropOf(PayloadEnum::kPayload_ClusterBomb, 1, 0.0f, 200.0f, -300.0f, 2.0f, 0.0f)));
  BasePayload* pBomb = p->GetPooled(PayloadEnum::kPayload_ClusterBomb, 0);
  ASSERT_TRUE(pBomb->HasChainedPayloads());
  pBomb->Explode(pBomb->GetLegacyPosition());
  uint32_t uFragments = 0;
  for (uint32_t i = 0; i < p->GetPoolSize(PayloadEnum::kPayload_ClusterFragment); ++i)
    if (p->GetPooled(PayloadEnum::kPayload_ClusterFragment, i)->IsInPlay(false, false)) ++uFragments;
  EXPECT_GT(uFragments, 0u);
  EXPECT_EQ(pSims->GetSimPayloadMan(0)->CountInPlay(), 0u);
  // The fragments' drops exempt them from the shot's path: the pump follows
  // the bomb (gone now), not the first fragment.
  EXPECT_FALSE(pBomb->IsTrackingExempt());
  EXPECT_TRUE(p->GetPooled(PayloadEnum::kPayload_ClusterFragment, 0)->IsTrackingExempt());
  AIShotSimData d = SimData(0.1f);
  d.m_PayloadPos[0] = 123.0f;
  d.m_PayloadPos[1] = 456.0f;
  EXPECT_FALSE(p->PumpSimulation(d));
  EXPECT_EQ(d.m_TravelDistance, 0.0f);
  EXPECT_EQ(d.m_PayloadPos[0], 123.0f);
  EXPECT_EQ(d.m_PayloadPos[1], 456.0f);
  PayloadMan* pLive = m_pWorld->m_pMan.Get();
  for (uint32_t i = 0; i < pLive->GetPoolSize(PayloadEnum::kPayload_ClusterFragment); ++i)
    EXPECT_FALSE(pLive->GetPayloadByHandle(5u * 256u + i)->IsInPlay(true, false)) << i;
}

}  // namespace

// A simulation's gadget asks what its payloads permit through the live
// payload manager's status hook, which the AI installs with its simulation
// manager: the query reaches every payload in play in that simulation's
// pools and no other simulation's; an id without pools answers false and
// leaves the query as it was; the hook goes with the manager.
TEST_F(AIPayloadManTest, TheStatusQueryReachesThePayloadsInPlayOfItsOwnSimulationOnly) {
  PayloadInputQuery query;
  EXPECT_FALSE(PayloadMan::CollectSimulationStatus(0, query));  // no AI yet
  AISimulationManager* pSims = Make(0, 2, 1);
  AIPayloadMan* p1 = pSims->GetSimPayloadMan(1);
  ASSERT_NE(p1, nullptr);
  ASSERT_TRUE(p1->DropSimPayload(DropOf(PayloadEnum::kPayload_Grenade, 1, 0.0f)));
  ASSERT_TRUE(p1->DropSimPayload(DropOf(PayloadEnum::kPayload_Bazooka, 1, 0.0f, 260.0f)));
  ASSERT_TRUE(p1->DropSimPayload(DropOf(PayloadEnum::kPayload_ClusterFragment, 1, 0.0f, 320.0f)));
  struct Case {
    int32_t iSimID;
    bool bAnswered;
    uint32_t uAsked;
  };
  const Case kCases[] = {{1, true, 3}, {0, true, 0}, {-1, false, 0}, {2, false, 0}, {40, false, 0}};
  for (const Case& c : kCases) {
    PayloadInputQuery q;
    q.m_Time = 2.5f;
    EXPECT_EQ(PayloadMan::CollectSimulationStatus(c.iSimID, q), c.bAnswered) << c.iSimID;
    if (AIPayloadMan* p = pSims->GetSimPayloadMan(c.iSimID)) {
      EXPECT_EQ(p->CollectPayloadStatus(q), c.uAsked) << c.iSimID;
    }
    // None of these kinds holds its owner.
    for (uint8_t u : q.m_Allow) EXPECT_EQ(u, 1) << c.iSimID;
    EXPECT_FLOAT_EQ(q.m_Time, 2.5f);
  }
  // A payload that left play is no longer asked.
  p1->GetPooled(PayloadEnum::kPayload_Bazooka, 0)->RemoveFromPlay();
  EXPECT_EQ(p1->CollectPayloadStatus(query), 2u);
  p1->ResetPayloads(false);
  EXPECT_EQ(p1->CollectPayloadStatus(query), 0u);
  m_pSims->EndSimMode(true);
  m_pSims->OnRemoved();
  m_pSims = nullptr;
  EXPECT_FALSE(PayloadMan::CollectSimulationStatus(1, query));
}

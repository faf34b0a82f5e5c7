// The AI's simulations: how many there are per mode, the main update, the
// routing by simulation id, the reaction bits and the per-simulation limits.
#include <gtest/gtest.h>

#include "game/ai/AISimulationManager.h"
#include "game/ai/AISimulationState.h"
#include "game/ai/AIPhantomZarn.h"
#include "game/app/GameOptions.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/NullGadget.h"
#include "game/tasktree/Property.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/ai/AISimTestClasses.h"

namespace {

class AISimulationManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ai_sim_test::RegisterSimulationClasses();
    GameOptions::Create();
  }
  void TearDown() override {
    if (m_pSims) m_pSims->OnRemoved();
    m_pSims = nullptr;
    GameOptions::Release();
    Property::SetSimulationUpdate(false);
  }
  // Limits per mode (Traversal, Shot, Legacy) and the threaded switches
  // (Traversal, Shot).
  AISimulationManager* Make(uint32_t uTraversal, uint32_t uShot, uint32_t uLegacy, bool bThreadedShot = false) {
    GameOptions::SetUint("AIMaxSimulations.Traversal", uTraversal);
    GameOptions::SetUint("AIMaxSimulations.Shot", uShot);
    GameOptions::SetUint("AIMaxSimulations.Legacy", uLegacy);
    GameOptions::SetBool("AIThreadedSimEnabled.Traversal", false);
    GameOptions::SetBool("AIThreadedSimEnabled.Shot", bThreadedShot);
    if (m_pSims) m_pSims->OnRemoved();
    m_pSims = nullptr;
    m_pSims = new AISimulationManager;
    m_pSims->Initialize();
    return m_pSims.Get();
  }
  QebAssertCapture m_Asserts;
  QebPtr<AISimulationManager> m_pSims;
};

TEST_F(AISimulationManagerTest, TheLargestLimitSetsHowManySimulationsExist) {
  AISimulationManager* p = Make(0, 3, 1);
  EXPECT_EQ(p->GetMaxSimulations(), 3u);
  EXPECT_EQ(p->GetNumSimulations(AISimMode::kTraversal), 0u);
  EXPECT_EQ(p->GetNumSimulations(AISimMode::kShot), 3u);
  EXPECT_EQ(p->GetNumSimulations(), 3u);  // no mode: all of them
  for (int32_t i = 0; i < 3; ++i) {
    ASSERT_NE(p->GetSimState(i), nullptr) << i;
    EXPECT_EQ(p->GetSimState(i)->GetSimulationID(), i);
    EXPECT_NE(p->GetSimPhysicsMan(i), PhysicsMan::GetMainInstance());
  }
  EXPECT_EQ(p->GetSimState(3), nullptr);
  // Id -1 and ids past the last answer with the live objects.
  EXPECT_EQ(p->GetSimPhysicsMan(-1), PhysicsMan::GetMainInstance());
  EXPECT_EQ(p->GetSimPhysicsMan(3), PhysicsMan::GetMainInstance());
  EXPECT_EQ(p->GetSimPayloadMan(-1), nullptr);
  EXPECT_EQ(p->GetSimGadgetMan(-1), GadgetMan::GetInstance());
  EXPECT_STREQ(AISimulationManager::GetSimModeName(AISimMode::kShot), "Shot");
  EXPECT_STREQ(AISimulationManager::GetSimModeName(static_cast<AISimMode>(7)), "INVALID");
}

TEST_F(AISimulationManagerTest, ARunawayLimitIsCutAndAMissingThreadedKeyIsReported) {
  GameOptions::SetUint("AIMaxSimulations.Traversal", 100000);
  m_pSims = new AISimulationManager;
  EXPECT_EQ(m_pSims->GetMaxSimulations(), AISimulationManager::kMaxSimulationsCap);
  EXPECT_TRUE(m_Asserts.HasExpression("!\"Missing AIThreadedSimEnabled value in GameOptions!\""));
  EXPECT_FALSE(m_pSims->IsThreadedSimEnabled(AISimMode::kShot));
  EXPECT_FALSE(m_pSims->IsThreadedSimEnabled(AISimMode::kLegacy));
}

// A simulation's gadget refills its pre-drawn random numbers during the AI's
// main update only, in order, up to the first one still unused; a tick of it
// anywhere else leaves them as they are.
TEST_F(AISimulationManagerTest, ASimulationsGadgetRefillsItsRandomsOnlyInTheMainUpdate) {
  struct Probe : NullGadget {
    RandLatch* Rands() { return m_Ld.m_Rands; }
  };
  constexpr char kRanOut[] = "0 && \"BaseGadget::GetThreadedRand - ran out - kMaxThreadedRands too low?\"";
  constexpr uint32_t kSeed = 0x5EED1234u;
  AISimulationManager* p = Make(0, 3, 1);
  p->SetSimMode(AISimMode::kShot);
  QebPtr<Probe> pGadget = new Probe;
  pGadget->SetSimulationID(2);
  pGadget->RefillThreadedRands();
  for (int i = 0; i < BaseGadget::kMaxThreadedRands; ++i) pGadget->GetThreadedRand();
  m_Asserts.Clear();
  GadgetParams params;
  pGadget->UpdateGadget(params);  // the simulation's own step
  for (int i = 0; i < BaseGadget::kMaxThreadedRands; ++i) EXPECT_EQ(pGadget->Rands()[i].m_Ready, 0) << i;
  EXPECT_FLOAT_EQ(pGadget->GetThreadedRand(), 0.5f);
  EXPECT_TRUE(m_Asserts.HasExpression(kRanOut));

  // The values the logical generator gives from the seed, in order.
  QebLogicalRandomSeed(kSeed);
  float fExpected[BaseGadget::kMaxThreadedRands] = {};
  for (float& f : fExpected) f = QebLogicalRandomFloat();
  QebLogicalRandomSeed(kSeed);
  p->BeginMainUpdate();
  params = GadgetParams();
  pGadget->UpdateGadget(params);
  p->EndMainUpdate();
  for (int i = 0; i < BaseGadget::kMaxThreadedRands; ++i) {
    EXPECT_EQ(pGadget->Rands()[i].m_Ready, 1) << i;
    EXPECT_EQ(pGadget->Rands()[i].m_Value, fExpected[i]) << i;
  }

  // The first empty, the second unused, the third empty: only the first is
  // drawn again, the second keeps its value and the third stays empty.
  const float fKept = pGadget->Rands()[1].m_Value;
  pGadget->Rands()[0].m_Ready = 0;
  pGadget->Rands()[2].m_Ready = 0;
  QebLogicalRandomSeed(kSeed);
  p->BeginMainUpdate();
  params = GadgetParams();
  pGadget->UpdateGadget(params);
  p->EndMainUpdate();
  EXPECT_EQ(pGadget->Rands()[0].m_Ready, 1);
  EXPECT_EQ(pGadget->Rands()[0].m_Value, fExpected[0]);
  EXPECT_EQ(pGadget->Rands()[1].m_Ready, 1);
  EXPECT_EQ(pGadget->Rands()[1].m_Value, fKept);
  EXPECT_EQ(pGadget->Rands()[2].m_Ready, 0);
  m_Asserts.Clear();
  EXPECT_EQ(pGadget->GetThreadedRand(), fExpected[0]);
  EXPECT_EQ(pGadget->GetThreadedRand(), fKept);
  EXPECT_FLOAT_EQ(pGadget->GetThreadedRand(), 0.5f);
  EXPECT_TRUE(m_Asserts.HasExpression(kRanOut));
}

TEST_F(AISimulationManagerTest, OnlyTheMainUpdateOrAnUnthreadedModeOpensTheMainUpdate) {
  for (const bool bThreaded : {true, false}) {
    AISimulationManager* p = Make(0, 3, 1, bThreaded);
    p->BeginUpdate(2);  // no mode: nothing
    EXPECT_FALSE(p->IsInMainUpdate());
    p->SetSimMode(AISimMode::kShot);
    EXPECT_TRUE(p->IsUsingPhantoms());
    EXPECT_TRUE(p->IsSimulatingPayloads());
    p->BeginUpdate(2);
    EXPECT_EQ(p->IsInMainUpdate(), !bThreaded);
    EXPECT_TRUE(p->GetSimState(2)->IsSimulationRunning());
    EXPECT_FALSE(p->GetSimState(1)->IsSimulationRunning());
    p->EndUpdate(2);
    EXPECT_FALSE(p->IsInMainUpdate());
    p->BeginMainUpdate();
    EXPECT_TRUE(p->IsInMainUpdate());
    EXPECT_TRUE(AISimulationManager::IsInMainUpdateNow());
    p->EndMainUpdate();
    EXPECT_FALSE(p->IsInMainUpdate());
    p->SetSimMode(AISimMode::kInvalid);  // ignored
    EXPECT_EQ(p->GetSimMode(), AISimMode::kShot);
    p->EndSimMode(false);
    EXPECT_EQ(p->GetSimMode(), AISimMode::kInvalid);
    p->EndSimMode(false);  // no mode: nothing
    // In Legacy mode the current creature is the live one whatever the id.
    p->SetSimMode(AISimMode::kLegacy);
    EXPECT_FALSE(p->IsUsingPhantoms());
    EXPECT_EQ(p->GetCurrentZarn(0), nullptr);
    p->EndSimMode(true);
  }
}

TEST_F(AISimulationManagerTest, ReactionBitsAreCollectedOnceAndWrapAtThirtyTwo) {
  AISimulationManager* p = Make(0, 1, 1);
  p->RaiseReaction(33);
  p->RaiseReaction(4);
  p->RaiseReactions(0x100);
  EXPECT_EQ(p->TakeReactions(), 0x112u);
  EXPECT_EQ(p->TakeReactions(), 0u);
}

TEST_F(AISimulationManagerTest, ASimulationTakesFortyTwoEntitiesAndNoPhantomVehicleOfAnUnknownType) {
  AISimulationManager* p = Make(1, 1, 1);
  p->SetSimMode(AISimMode::kTraversal);
  std::vector<QebPtr<PhysicsEntity>> entities;
  for (int i = 0; i < 43; ++i) {
    entities.push_back(new PhysicsEntity);
    entities.back()->SetSimulationID(0);
  }
  for (int i = 0; i < 42; ++i) ASSERT_TRUE(p->AddEntity(entities[static_cast<size_t>(i)].Get(), 0)) << i;
  EXPECT_FALSE(p->AddEntity(entities[42].Get(), 0));
  EXPECT_EQ(p->GetSimState(0)->GetNumDynamicEntities(), 42u);
  p->ClearDynamicEntities(0);
  EXPECT_EQ(p->GetSimState(0)->GetNumDynamicEntities(), 0u);
  // No vehicle, or one of no placeable type, has no phantom.
  EXPECT_EQ(p->AddPhantomVehicle(nullptr, 0), -1);
  QebPtr<BaseVehicle> pUntyped = new BaseVehicle;
  EXPECT_EQ(p->AddPhantomVehicle(pUntyped.Get(), 0), -1);
  EXPECT_EQ(p->GetSimState(0)->GetPhantomVehicle(0), nullptr);
  EXPECT_EQ(p->GetPhantomZarn(0, 0), nullptr);  // no phantom in use yet
  p->EndSimMode(false);
}

// A phantom gathers the bits of the crates it collects, and as the turn's
// creature passes through crates it may collect instead of bumping them.
TEST(AIPhantomZarnTest, APhantomRecordsCollectedCratesAndPassesCollectableCratesOnlyAsTheCurrentCreature) {
  QebAssertCapture asserts;
  QebPtr<AIPhantomZarn> p = new AIPhantomZarn;
  for (const int32_t iCrate : {3, 5, 9}) p->RequestSpeech(iCrate);
  EXPECT_EQ(p->GetEvents(), 0x1u | 0x4000u);
  p->PostRestoreSnapshot();  // a fresh copy forgets them
  EXPECT_EQ(p->GetEvents(), 0u);
  QebPtr<PhysicsEntity> pCrate = new PhysicsEntity;
  pCrate->SetTaskTypeAndMask(TaskType_Crate, 0);
  QebPtr<PhysicsEntity> pOther = new PhysicsEntity;
  pOther->SetTaskTypeAndMask(TaskType_Missile, 0);
  p->SetCurrent(false);
  EXPECT_FALSE(p->IgnoresCollisionWith(pCrate.Get()));
  p->SetCurrent(true);
  EXPECT_TRUE(p->IgnoresCollisionWith(pCrate.Get()));  // nobody's crate
  EXPECT_FALSE(p->IgnoresCollisionWith(pOther.Get()));
  // A vehicle to pass changes nothing for what is not a vehicle.
  p->SetPassVehicleIndex(2);
  EXPECT_FALSE(p->IgnoresCollisionWith(pOther.Get()));
}

}  // namespace

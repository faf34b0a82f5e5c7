// Poison clouds: growth and the fallback rate, the radius and its wrapped
// span, drift, the land, poisoning creatures once, restored blocks, and
// the cloud's gas sound and debug circle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/audio/BaseSound.h"
#include "game/creatures/Zarn.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PoisonPayload.h"
#include "game/tasktree/Property.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "tests/support/PrimitiveRecords.h"

namespace {

using payload_test_world::PayloadTestWorld;

class PoisonPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    payload_test_world::RegisterSoundClass();
    m_pWorld = std::make_unique<PayloadTestWorld>();
  }
  void TearDown() override {
    m_Zarns.clear();
    m_pWorld.reset();
  }
  static PoisonPayload::Tuning Still(float fRate, uint32_t uMin, uint32_t uMax) {
    // No drift: drag 0 stops the cloud after its first update.
    return {fRate, 0.0f, 0.0f, 0.0f, uMin, uMax, 7};
  }
  PoisonPayload* SpawnCloud(const PoisonPayload::Tuning& t, float x = 100.0f, float y = 30.0f) {
    auto* p = static_cast<PoisonPayload*>(m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_Poison));
    if (p == nullptr) return nullptr;
    p->SetTuning(t);
    return static_cast<PoisonPayload*>(m_pWorld->Spawn(PayloadEnum::kPayload_Poison, x, y));
  }
  Zarn* MakeZarn(float x, float y) {
    QebPtr<Zarn> p = new Zarn;
    p->Initialize();
    const auto i = static_cast<int32_t>(m_Zarns.size());
    p->SetUp(i, 0, i, x, y);
    p->SetMaxHealth(100);
    p->SetHealth(100);
    p->SetLegacyPositionXY(x, y);
    p->SaveLastMotion();
    m_Zarns.push_back(p);
    return p.Get();
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
  std::vector<QebPtr<Zarn>> m_Zarns;
};

TEST_F(PoisonPayloadTest, AGrowthRateAtOrBelowZeroBecomesTheFallbackAndTheCloudDies) {
  for (const float fRate : {0.0f, -0.5f}) {
    PoisonPayload* p = SpawnCloud(Still(fRate, 10, 20));
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(m_pWorld->Reported("Dodgy zero or negative poison growth rate!"));
    EXPECT_FLOAT_EQ(p->GetPoisonBlock().m_GrowthRate, PoisonPayload::kFallbackGrowthRate);
    m_pWorld->Tick(66);
    EXPECT_TRUE(p->IsInPlay(false, false)) << fRate;
    m_pWorld->Tick();
    EXPECT_FALSE(p->IsInPlay(false, false)) << fRate;
    m_pWorld->Tick();
    m_pWorld->ClearReports();
  }
}

TEST_F(PoisonPayloadTest, TheRadiusGrowsFromMinimumToMaximumAndAnInvertedPairKeepsTheMinimum) {
  PoisonPayload* p = SpawnCloud(Still(0.1f, 10, 40));
  EXPECT_FLOAT_EQ(p->GetRadius(0.0f), 10.0f);
  EXPECT_FLOAT_EQ(p->GetRadius(0.5f), 25.0f);
  EXPECT_FLOAT_EQ(p->GetRadius(1.0f), 40.0f);
  EXPECT_FALSE(m_pWorld->Reported("PoisonMaxRadius >= PoisonMinRadius"));
  // The unsigned span of 20 - 30 would wrap to cover the whole map.
  PoisonPayload* q = SpawnCloud(Still(0.1f, 30, 20), 300.0f);
  EXPECT_TRUE(m_pWorld->Reported("PoisonMaxRadius >= PoisonMinRadius"));
  EXPECT_EQ(q->GetPoisonBlock().m_MaxRadius, 30u);
  EXPECT_FLOAT_EQ(q->GetRadius(0.9f), 30.0f);
}

TEST_F(PoisonPayloadTest, ACreatureIsPoisonedWhenTheGrowingCloudReachesItAndTwoCloudsPoisonItOnce) {
  Zarn* pNear = MakeZarn(100.0f, 30.0f);
  Zarn* pEdge = MakeZarn(135.0f, 30.0f);
  Zarn* pFar = MakeZarn(400.0f, 30.0f);
  PoisonPayload* p = SpawnCloud(Still(0.05f, 0, 60));
  m_pWorld->Tick();
  EXPECT_EQ(pNear->GetZarnData().m_Poison, 7);
  EXPECT_EQ(pEdge->GetZarnData().m_Poison, 0);
  int iTicks = 1;
  while (pEdge->GetZarnData().m_Poison == 0 && iTicks < 30) {
    m_pWorld->Tick();
    ++iTicks;
  }
  EXPECT_EQ(pEdge->GetZarnData().m_Poison, 7);
  // Reached once the radius covers its box, not before.
  const float fDistance = std::sqrt(pEdge->GetDistanceSqTo(p->GetLegacyPosition()));
  EXPECT_GE(p->GetRadius(p->GetPoisonBlock().m_Life), fDistance);
  EXPECT_LT(p->GetRadius(p->GetPoisonBlock().m_Life - p->GetPoisonBlock().m_GrowthRate), fDistance);
  // A second cloud with more poison adds nothing.
  PoisonPayload::Tuning strong = Still(0.05f, 0, 60);
  strong.m_PoisonPoints = 30;
  SpawnCloud(strong);
  m_pWorld->Tick(5);
  EXPECT_EQ(pNear->GetZarnData().m_Poison, 7);
  EXPECT_EQ(pFar->GetZarnData().m_Poison, 0);
}

// The clouds of a tick share one copy of the creatures' boxes: a creature
// that walks into the second cloud after the first one's scan of the same
// tick is poisoned by the second, and every creature in reach is, not only
// the first.
TEST_F(PoisonPayloadTest, EveryCreatureInReachIsPoisonedAsItStandsWhenTheCloudLooks) {
  Zarn* pFirst = MakeZarn(300.0f, 30.0f);
  Zarn* pSecond = MakeZarn(304.0f, 30.0f);
  Zarn* pWalker = MakeZarn(600.0f, 30.0f);
  PoisonPayload* pHere = SpawnCloud(Still(0.01f, 30, 30), 300.0f, 30.0f);
  PoisonPayload* pThere = SpawnCloud(Still(0.01f, 30, 30), 800.0f, 30.0f);
  ASSERT_NE(pThere, nullptr);
  const float t = TaskMan::kLogicStep;
  pHere->LogicUpdate(t);
  EXPECT_EQ(pFirst->GetZarnData().m_Poison, 7);
  EXPECT_EQ(pSecond->GetZarnData().m_Poison, 7);
  EXPECT_EQ(pWalker->GetZarnData().m_Poison, 0);
  pWalker->SetLegacyPositionXY(805.0f, 30.0f);
  pWalker->SaveLastMotion();
  pThere->LogicUpdate(t);
  EXPECT_EQ(pWalker->GetZarnData().m_Poison, 7);
}

TEST_F(PoisonPayloadTest, TheCloudDriftsByItsOwnVelocityAndStopsWithoutDrag) {
  PoisonPayload* p = SpawnCloud(Still(0.01f, 10, 20));
  p->SetVelocityXY(3.0f, -2.0f);
  m_pWorld->Tick();
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, 103.0f);
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().y, 28.0f);
  EXPECT_FLOAT_EQ(p->GetPosition().y, -28.0f);
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 0.0f);
  m_pWorld->Tick();
  EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, 103.0f);
  // With drag 1 and lift 0.5 it rises by the lift and wobbles by at most 0.25.
  PoisonPayload* q = SpawnCloud({0.01f, 0.0f, 1.0f, 0.5f, 10, 20, 7}, 300.0f, 100.0f);
  m_pWorld->Tick();
  EXPECT_NEAR(q->GetVelocity().y, -0.5f, 0.25f + 1e-6f);
  EXPECT_NEAR(q->GetVelocity().x, 0.0f, 0.25f + 1e-6f);
}

// An AI simulation runs on a job thread: a cloud it releases, and the
// spread of a cluster it splits, must draw from the payload's own numbers,
// never from the match's logical stream (reading it there races the match
// and makes the computer's choice depend on the number of job threads).
TEST_F(PoisonPayloadTest, InAnAISimulationGasAndClusterSpreadLeaveTheMatchStreamAlone) {
  const auto draws = [] { return TaskManager::GetInstance()->GetLogicalRandom().GetDrawCount(); };
  for (const bool bSimulation : {false, true}) {
    SCOPED_TRACE(bSimulation);
    Property::SetSimulationUpdate(bSimulation);
    const uint16_t uBefore = draws();
    // A drifting cloud with a random growth rate, for a few ticks.
    PoisonPayload* p = SpawnCloud({0.01f, 0.02f, 0.9f, 0.5f, 10, 20, 7}, 300.0f + (bSimulation ? 200.0f : 0.0f));
    ASSERT_NE(p, nullptr);
    m_pWorld->Tick(5);
    EXPECT_TRUE(p->IsInPlay(false, false));
    const uint16_t uAfterCloud = draws();
    Property::SetSimulationUpdate(false);
    if (bSimulation)
      EXPECT_EQ(uAfterCloud, uBefore);
    else
      EXPECT_GE(static_cast<uint16_t>(uAfterCloud - uBefore), 1u + 2u * 5u);  // growth, then drift each tick
    p->RemoveFromPlay();
    m_pWorld->Tick();
  }
  // A cluster with a random (not fixed) spread, split inside a simulation.
  BasePayload* pCluster = m_pWorld->m_pMan->GetFirstOfKind(PayloadEnum::kPayload_Poison);
  ASSERT_NE(pCluster, nullptr);
  pCluster->SetChainedSpread(5, false, 90.0f, 0.0f, 100.0f);
  const uint16_t uBefore = draws();
  Property::SetSimulationUpdate(true);
  for (int32_t i = 0; i < 5; ++i) {
    CollisionVec2 position{}, velocity{};
    pCluster->GetChainedPayloadLaunch(position, velocity, {100.0f, 30.0f}, i);
  }
  Property::SetSimulationUpdate(false);
  EXPECT_EQ(draws(), uBefore);
}

TEST_F(PoisonPayloadTest, ACloudDroppedInsideLandIsRemovedAtOnce) {
  physics_world_test::WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 200.0f, 30.0f);
  ASSERT_NE(pLand, nullptr);
  PoisonPayload* p = SpawnCloud(Still(0.01f, 10, 20), 200.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->IsInPlay(false, false));
  PoisonPayload* q = SpawnCloud(Still(0.01f, 10, 20), 500.0f, 30.0f);
  EXPECT_TRUE(q->IsInPlay(false, false));
}

// The gas sound named by the data starts where the cloud is dropped,
// follows it while it drifts and stops when the cloud dies; a cloud dropped
// inside land never sounds.
TEST_F(PoisonPayloadTest, TheGasSoundFollowsTheCloudAndStopsWhenItDies) {
  PoisonPayload* p = SpawnCloud({0.2f, 0.0f, 1.0f, 0.0f, 10, 20, 7}, 100.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  BaseSound* pGas = p->GetGasSound();
  ASSERT_NE(pGas, nullptr);
  EXPECT_STREQ(pGas->GetSoundID(), "Weapons/Poison/Gas");
  p->SetVelocityXY(4.0f, 0.0f);
  m_pWorld->Tick();  // the sound runs its queued operations in its own update
  EXPECT_TRUE(pGas->IsPlaying());
  m_pWorld->Tick();
  EXPECT_GT(p->GetPosition().x, 105.0f);
  EXPECT_FLOAT_EQ(pGas->GetData().m_Position.x, p->GetPosition().x);
  EXPECT_FLOAT_EQ(pGas->GetData().m_Position.y, p->GetPosition().y);
  m_pWorld->Tick(4);  // life 0.2 a tick: gone after the fifth
  EXPECT_FALSE(p->IsInPlay(false, false));
  m_pWorld->Tick(2);
  EXPECT_FALSE(pGas->IsPlaying());
  m_pWorld->AddEntity(TaskType_Land, 400.0f, 30.0f);
  PoisonPayload* pBuried = SpawnCloud(Still(0.01f, 10, 20), 400.0f, 30.0f);
  ASSERT_NE(pBuried, nullptr);
  ASSERT_FALSE(pBuried->IsInPlay(false, false));
  m_pWorld->Tick(2);
  EXPECT_FALSE(pBuried->GetGasSound()->IsPlaying());
  // Taken out of play from outside its own update, the cloud is suspended
  // before its sound's update: the sound stops all the same.
  PoisonPayload* pTaken = SpawnCloud(Still(0.01f, 10, 20), 100.0f, 30.0f);
  ASSERT_NE(pTaken, nullptr);
  m_pWorld->Tick();
  ASSERT_TRUE(pTaken->GetGasSound()->IsPlaying());
  pTaken->RemoveFromPlay();
  m_pWorld->Tick(2);
  EXPECT_FALSE(pTaken->IsInPlay(false, false));
  EXPECT_FALSE(pTaken->GetGasSound()->IsPlaying());
}

// With "DebugLinesOn" every frame of a live cloud draws a closed circle of
// its current radius in twelve green lines of width 2 on the debug layer;
// nothing without the flag, without that layer, or once the cloud is gone.
TEST(PoisonPayloadDebugLines, ALiveCloudDrawsItsRadiusAsTwelveLinesOnTheDebugLayer) {
  for (const bool bOn : {true, false}) {
    PayloadTestWorld world([bOn] { PayloadTestWorld::SetTweak(39, "DebugLinesOn", bOn ? "true" : "false"); });
    QebPtr<XOpenGLRenderManager> pRender = new XOpenGLRenderManager;
    XOpenGLRenderManager::c_pTheInstance = pRender.Get();
    auto* pScript = new SceneScript(64, 64);
    pScript->AddRef();
    auto* pDebug = new SceneLayer;  // the script owns its layers
    pDebug->SetName(PoisonPayload::kDebugLayer);
    pDebug->SetIndex(0);
    pScript->AddLayer(pDebug);
    pRender->SetSceneScript(pScript);
    const SceneLayer& debug = *pDebug;
    XPrimitiveSystem& prims = pRender->GetPrimitiveSystem();
    prims.CreateLayerStorage(debug.GetIndex(), -1);
    auto* p = static_cast<PoisonPayload*>(world.m_pMan->FindFreePayload(PayloadEnum::kPayload_Poison));
    ASSERT_NE(p, nullptr);
    p->SetTuning({0.25f, 0.0f, 0.0f, 0.0f, 10, 30, 7});
    ASSERT_EQ(world.Spawn(PayloadEnum::kPayload_Poison, 100.0f, 30.0f), p);
    EXPECT_EQ(p->AreDebugLinesOn(), bOn);
    world.Tick();  // life 0.25: radius 15
    p->GraphicalUpdate(0.0f);
    const auto lines = test_support::PrimitiveRecords(prims, &debug);
    if (!bOn) {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), PoisonPayload::kDebugCircleSegments);
      const CollisionVec2 at = p->GetPosition();
      const float r = 15.0f;
      EXPECT_NEAR(lines.front().afPointA[0], at.x, 1e-4f);
      EXPECT_NEAR(lines.front().afPointA[1], at.y - r, 1e-4f);
      EXPECT_NEAR(lines.back().afPointB[0], lines.front().afPointA[0], 1e-3f);
      EXPECT_NEAR(lines.back().afPointB[1], lines.front().afPointA[1], 1e-3f);
      for (size_t i = 0; i < lines.size(); ++i) {
        const XPrimitive& line = lines[i];
        EXPECT_EQ(line.uKind, 3u);
        EXPECT_FLOAT_EQ(line.fWidth, 2.0f);
        const float(&colour)[4] = line.aafCornerColours[0];
        EXPECT_FLOAT_EQ(colour[0], 0.3f);
        EXPECT_FLOAT_EQ(colour[1], 1.0f);
        EXPECT_FLOAT_EQ(colour[2], 0.0f);
        EXPECT_FLOAT_EQ(colour[3], 1.0f);
        const float dx = line.afPointB[0] - at.x, dy = line.afPointB[1] - at.y;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), r, 1e-3f) << i;
        if (i > 0) {
          EXPECT_FLOAT_EQ(line.afPointA[0], lines[i - 1].afPointB[0]) << i;
        }
      }
      // The first step turns clockwise on screen: +x first.
      EXPECT_GT(lines.front().afPointB[0], at.x);
    }
    prims.ResetLayers();
    // Gone: suspended, nothing drawn.
    world.Tick(4);
    ASSERT_FALSE(p->IsInPlay(true, false));
    p->GraphicalUpdate(0.0f);
    EXPECT_TRUE(test_support::PrimitiveRecords(prims, &debug).empty());
    pRender->SetSceneScript(nullptr);
    pScript->Release();
    XOpenGLRenderManager::c_pTheInstance = nullptr;
  }
}

TEST_F(PoisonPayloadTest, ARestoredBlockIsCheckedAndABadOneRefusedWhole) {
  PoisonPayload* p = SpawnCloud(Still(0.01f, 10, 20));
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  const uint32_t kHuge = 0xFFFFFFF0u, kSmall = 2u;
  const float kNaN = std::nanf(""), kNegative = -0.5f;
  const int32_t kBadAnim = -2;
  const struct {
    size_t uAt;
    const void* pValue;
  } kBad[] = {{offsetof(PoisonPayload::PoisonBlock, m_MaxRadius), &kHuge},
              {offsetof(PoisonPayload::PoisonBlock, m_MaxRadius), &kSmall},
              {offsetof(PoisonPayload::PoisonBlock, m_Life), &kNaN},
              {offsetof(PoisonPayload::PoisonBlock, m_GrowthRate), &kNegative},
              {offsetof(PoisonPayload::PoisonBlock, m_Drag), &kNaN},
              {offsetof(PoisonPayload::PoisonBlock, m_LifetimeAnimId), &kBadAnim}};
  for (const auto& b : kBad) {
    std::vector<uint8_t> block = saved;
    std::memcpy(block.data() + b.uAt, b.pValue, 4);
    m_pWorld->ClearReports();
    p->RestoreData(block.data());
    EXPECT_TRUE(m_pWorld->Reported("restored PoisonPayload block refused")) << b.uAt;
    EXPECT_EQ(p->GetPoisonBlock().m_MaxRadius, 20u);
  }
}

}  // namespace

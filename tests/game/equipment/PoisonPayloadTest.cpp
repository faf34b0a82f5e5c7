// Poison clouds: growth and the fallback rate, the radius and its wrapped
// span, drift, the land, poisoning creatures once, and restored blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/creatures/Zarn.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/PoisonPayload.h"

namespace {

using payload_test_world::PayloadTestWorld;

class PoisonPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTestWorld>(); }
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

TEST_F(PoisonPayloadTest, ACloudDroppedInsideLandIsRemovedAtOnce) {
  physics_world_test::WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 200.0f, 30.0f);
  ASSERT_NE(pLand, nullptr);
  PoisonPayload* p = SpawnCloud(Still(0.01f, 10, 20), 200.0f, 30.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->IsInPlay(false, false));
  PoisonPayload* q = SpawnCloud(Still(0.01f, 10, 20), 500.0f, 30.0f);
  EXPECT_TRUE(q->IsInPlay(false, false));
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

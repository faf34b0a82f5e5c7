// Oil barrels: one point of damage, the explosion delay and the key that
// skips it, barrels set off by barrels, the point of the blast, pushes and
// restored blocks; a mine's blast setting off the barrel beside it; the
// camera on a barrel about to explode.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/equipment/BarrelPayload.h"
#include "game/equipment/MinePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/render/CameraMan.h"

namespace {

using payload_test_world::PayloadTestWorld;

class BarrelPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTestWorld>(); }
  void TearDown() override { m_pWorld.reset(); }
  BarrelPayload* SpawnBarrel(float x, bool bIgnoreDelay) {
    auto* p = static_cast<BarrelPayload*>(m_pWorld->m_pMan->FindFreePayload(PayloadEnum::kPayload_OilBarrel));
    if (p == nullptr) return nullptr;
    p->SetTuning(0.5f, bIgnoreDelay);
    return static_cast<BarrelPayload*>(m_pWorld->Spawn(PayloadEnum::kPayload_OilBarrel, x, 30.0f));
  }
  // A blast of the kind centred on the barrel.
  static ExplosionDesc BlastOn(BarrelPayload* p, int32_t iCause) {
    ExplosionDesc desc = p->GetExplosion();
    const CollisionVec2 at = p->GetLegacyPosition();
    desc.SetPosition(at.x, at.y);
    desc.m_Cause = iCause;
    desc.CalculateRange();
    return desc;
  }
  // Ticks until the barrel leaves play (at most the limit); answers the count.
  int TicksUntilGone(BarrelPayload* p, int iLimit) {
    for (int i = 1; i <= iLimit; ++i) {
      m_pWorld->Tick();
      if (!p->IsInPlay(false, false)) return i;
    }
    return -1;
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(BarrelPayloadTest, ABarrelHasOnePointOfHealthAndItsEquipmentData) {
  BarrelPayload* p = static_cast<BarrelPayload*>(m_pWorld->Spawn(PayloadEnum::kPayload_OilBarrel, 100.0f, 30.0f));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->GetClass()->IsKindOf(&BarrelPayload::c_class));
  EXPECT_EQ(p->GetEquipID(), 46);
  EXPECT_EQ(p->GetName(), "OilDrum");
  EXPECT_EQ(p->getTaskType(), TaskType_OilDrum);
  EXPECT_EQ(p->GetHealth(), 1);
  EXPECT_FLOAT_EQ(p->GetBarrelBlock().m_ExplodeDelay, 0.5f);
  EXPECT_EQ(p->GetBarrelBlock().m_IgnoreExplosionDelay, 0);
  EXPECT_EQ(p->GetBarrelBlock().m_AboutToExplodeInterest, Interest::kInterest_High);
  EXPECT_EQ(p->GetChainedPayloadID(0), PayloadEnum::kPayload_OilFire);
  EXPECT_FALSE(m_pWorld->Reported("XSUCCEEDED"));
}

TEST_F(BarrelPayloadTest, AnyDamageDestroysItAndItExplodesTheDelayAfterTheDamageIsApplied) {
  BarrelPayload* p = SpawnBarrel(100.0f, false);
  m_pWorld->Tick(3);
  EXPECT_TRUE(p->IsInPlay(false, false));
  p->TakeDamage(1, 0, -1);
  EXPECT_EQ(p->GetHealth(), 1);  // pending until the barrel's next tick
  // Tick 1 applies the damage, tick 2 schedules the death 30 ticks on.
  EXPECT_EQ(TicksUntilGone(p, 100), 32);
  ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetEntry(0).m_Desc.m_Cause, PayloadEnum::kPayload_OilBarrel);
  // Its chained payloads (burning oil) are thrown.
  uint32_t uBurning = 0;
  for (uint32_t i = 0; i < m_pWorld->m_pMan->GetPoolSize(PayloadEnum::kPayload_OilFire); ++i) {
    BasePayload* pOil = m_pWorld->m_pMan->GetPayloadByHandle(PayloadEnum::kPayload_OilFire * PayloadMan::kMaxPerPool + i);
    if (pOil != nullptr && pOil->IsInPlay(false, false)) ++uBurning;
  }
  EXPECT_EQ(uBurning, 6u);
}

// A barrel that is going to go up takes its about-to-explode interest and
// the camera centres on it, at the tick its death is scheduled.
TEST_F(BarrelPayloadTest, TheCameraCentresOnABarrelAboutToExplode) {
  QebPtr<CameraMan> pCamera = new CameraMan;
  pCamera->ResetCamera();
  ASSERT_EQ(pCamera->GetTrackingMode(), CameraMan::kTrack_Border);
  BarrelPayload* p = SpawnBarrel(100.0f, false);
  ASSERT_NE(p, nullptr);
  m_pWorld->Tick();
  p->TakeDamage(1, 0, -1);
  while (!p->IsDeathScheduled() && p->IsInPlay(false, false)) {
    EXPECT_EQ(pCamera->GetTrackingMode(), CameraMan::kTrack_Border);
    m_pWorld->Tick();
  }
  ASSERT_TRUE(p->IsInPlay(false, false));
  EXPECT_EQ(pCamera->GetTrackingMode(), CameraMan::kTrack_Centre);
  EXPECT_EQ(p->DestructibleEntity::GetActivityInterest(), Interest::kInterest_High);
}

TEST_F(BarrelPayloadTest, IgnoringTheDelayExplodesAtOnceUnlessABarrelDidIt) {
  struct Case {
    bool bIgnore;
    int32_t iCause;
    bool bGoneAtOnce;
    int iTicksAfter;  // ticks until it explodes otherwise
  };
  const Case kCases[] = {
      {true, PayloadEnum::kPayload_Mine, true, 0},
      {true, PayloadEnum::kPayload_OilBarrel, false, 30},
      {false, PayloadEnum::kPayload_Mine, false, 32},
  };
  float fX = 100.0f;
  for (const Case& c : kCases) {
    // Each case far from the last one's burning oil, which sets barrels off.
    BarrelPayload* p = SpawnBarrel(fX, c.bIgnore);
    fX += 300.0f;
    ASSERT_NE(p, nullptr);
    const uint32_t uBefore = m_pWorld->m_pExplosions->GetCount();
    EXPECT_TRUE(p->ApplyExplosion(BlastOn(p, c.iCause))) << c.iCause;
    EXPECT_EQ(!p->IsInPlay(false, false), c.bGoneAtOnce) << c.bIgnore << " " << c.iCause;
    if (c.bGoneAtOnce) {
      EXPECT_EQ(m_pWorld->m_pExplosions->GetCount(), uBefore + 1);
    } else {
      EXPECT_EQ(TicksUntilGone(p, 100), c.iTicksAfter) << c.bIgnore << " " << c.iCause;
    }
    // Explosions never push a barrel.
    EXPECT_FLOAT_EQ(p->GetVelocity().x, 0.0f);
    EXPECT_FLOAT_EQ(p->GetVelocity().y, 0.0f);
    m_pWorld->Tick(2);
  }
}

TEST_F(BarrelPayloadTest, ABarrelExplodesWhereTheBlastReachedItAndIsNeverPushed) {
  BarrelPayload* p = SpawnBarrel(100.0f, false);
  EXPECT_TRUE(p->ApplyExplosion(BlastOn(p, PayloadEnum::kPayload_Mine)));
  p->SetLegacyPositionXY(160.0f, 30.0f);
  ASSERT_GT(TicksUntilGone(p, 100), 0);
  ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  EXPECT_FLOAT_EQ(m_pWorld->m_pExplosions->GetEntry(0).m_Desc.m_X, 100.0f);
  // Whatever runs into a barrel makes its own response.
  BarrelPayload* q = SpawnBarrel(300.0f, false);
  physics_world_test::WorldTestEntity* pZarn = m_pWorld->AddEntity(TaskType_Zarn, 290.0f, 30.0f);
  EXPECT_FALSE(q->CollideWithEntity(pZarn, 2, false));
  EXPECT_FALSE(q->IsPushedByExplosions());
}

TEST_F(BarrelPayloadTest, AMineBlastSetsOffTheBarrelBesideItThroughTheExplosionManager) {
  MatchSpec::SetMineFuseSecs(0);
  const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_Mine, afPosVel, -1);
  drop.m_PlacedObjectID = 1;
  MinePayload* pMine = static_cast<MinePayload*>(m_pWorld->SpawnDrop(drop));
  BarrelPayload* pBarrel = SpawnBarrel(130.0f, false);
  m_pWorld->AddEntity(TaskType_Zarn, 80.0f, 30.0f);
  m_pWorld->Tick(2);
  EXPECT_FALSE(pMine->IsInPlay(false, false));
  EXPECT_TRUE(pBarrel->IsInPlay(false, false));
  // The blast lands on the third update of the explosion manager, then the
  // barrel waits its delay.
  const int iTicks = TicksUntilGone(pBarrel, 200);
  EXPECT_GT(iTicks, 30);
  EXPECT_LT(iTicks, 40);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetEntry(m_pWorld->m_pExplosions->GetCount() - 1).m_Desc.m_Cause,
            PayloadEnum::kPayload_OilBarrel);
}

TEST_F(BarrelPayloadTest, ARestoredBlockIsCheckedAndABadOneRefusedWhole) {
  BarrelPayload* p = SpawnBarrel(100.0f, false);
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  const float kNegative = -1.0f;
  const float kNaN = std::nanf("");
  const int32_t kInterest = 12;
  const struct {
    size_t uAt;
    const void* pValue;
    size_t uSize;
  } kBad[] = {{offsetof(BarrelPayload::BarrelBlock, m_ExplodeDelay), &kNegative, 4},
              {offsetof(BarrelPayload::BarrelBlock, m_ExplodeDelay), &kNaN, 4},
              {offsetof(BarrelPayload::BarrelBlock, m_AboutToExplodeInterest), &kInterest, 4},
              {offsetof(BarrelPayload::BarrelBlock, m_IgnoreExplosionDelay), "\x02", 1}};
  for (const auto& b : kBad) {
    std::vector<uint8_t> block = saved;
    std::memcpy(block.data() + b.uAt, b.pValue, b.uSize);
    m_pWorld->ClearReports();
    p->RestoreData(block.data());
    EXPECT_TRUE(m_pWorld->Reported("restored BarrelPayload block refused")) << b.uAt;
    EXPECT_FLOAT_EQ(p->GetBarrelBlock().m_ExplodeDelay, 0.5f);
  }
  std::vector<uint8_t> good = saved;
  const float kDelay = 2.0f;
  std::memcpy(good.data(), &kDelay, 4);
  p->RestoreData(good.data());
  EXPECT_FLOAT_EQ(p->GetBarrelBlock().m_ExplodeDelay, 2.0f);
}

}  // namespace

// The vehicle guns' shells and the pass-through bullet: the tank shell's
// push out of its own tank, the bullet's hits on what it passes (nearest
// first, each once, never its launcher), its ricochet off the land, and its
// block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/equipment/BulletPayload.h"
#include "game/equipment/HelicopterGunPayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/TankGunPayload.h"

namespace {

using payload_test_world::PayloadTestWorld;
using physics_world_test::WorldTestEntity;

class VehicleShellTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTestWorld>(); }
  void TearDown() override { m_pWorld.reset(); }
  BasePayload* Fire(int32_t iKind, float x, float y, float vx, float vy, int32_t iLauncher) {
    const float afPosVel[4] = {x, y, vx, vy};
    PayloadDrop drop(iKind, afPosVel, -1);
    drop.m_Launcher = iLauncher;
    return m_pWorld->SpawnDrop(drop);
  }
  BulletPayload* Bullet(float x, float y, float vx, float vy, int32_t iLauncher = -1) {
    auto* p = static_cast<BulletPayload*>(Fire(PayloadEnum::kPayload_Bullet, x, y, vx, vy, iLauncher));
    EXPECT_NE(p, nullptr);
    EXPECT_TRUE(p == nullptr || p->GetClass()->IsKindOf(&BulletPayload::c_class));
    return p;
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(VehicleShellTest, TheKindsAreBuiltWithTheirEquipmentAndTheBulletKeeps272Bytes) {
  struct Case {
    int32_t iKind;
    int32_t iEquip;
  };
  const Case kCases[] = {{PayloadEnum::kPayload_TankGun, 114},
                         {PayloadEnum::kPayload_HelicopterGun, 115},
                         {PayloadEnum::kPayload_Bullet, 86}};
  for (const Case& c : kCases) {
    EXPECT_TRUE(PayloadMan::IsKindBuilt(c.iKind)) << c.iKind;
    BasePayload* p = Fire(c.iKind, 100.0f, 30.0f, 2.0f, 0.0f, -1);
    ASSERT_NE(p, nullptr) << c.iKind;
    EXPECT_EQ(p->GetEquipID(), c.iEquip);
    p->RemoveFromPlay();
  }
  QebPtr<BulletPayload> pBullet = new BulletPayload;
  QebPtr<MissilePayload> pMissile = new MissilePayload;
  EXPECT_EQ(pBullet->GetDataSize() - pMissile->GetDataSize(), 272u);
  // The shells go off on set B like the bazooka; the bullet never does.
  auto* pShell =
      static_cast<MissilePayload*>(Fire(PayloadEnum::kPayload_TankGun, 100.0f, 30.0f, 2.0f, 0.0f, -1));
  EXPECT_EQ(pShell->GetImpactSet(), MissilePayload::kSetB);
  EXPECT_EQ(pBullet->GetImpactSet(), 0u);
}

TEST_F(VehicleShellTest, ATankShellInsideItsTankIsPushedOutAlongItsFlightAndAHelicopterShellIsNot) {
  for (int32_t iKind : {PayloadEnum::kPayload_TankGun, PayloadEnum::kPayload_HelicopterGun}) {
    SCOPED_TRACE(iKind);
    const float x = iKind == PayloadEnum::kPayload_TankGun ? 100.0f : 300.0f;
    // The tank's body, and the shell fired from its middle.
    WorldTestEntity* pTank = m_pWorld->AddEntity(TaskType_Vehicle, x, 30.0f);
    pTank->SetTaskTypeAndMask(TaskType_Vehicle, CollisionMask_WideBox);
    pTank->SaveLastMotion();
    const float vx = 6.0f, vy = -8.0f;  // 10 units a tick
    auto* p = static_cast<MissilePayload*>(Fire(iKind, x, 30.0f, vx, vy, pTank->GetCollisionID(0)));
    ASSERT_NE(p, nullptr);
    p->SaveLastMotion();  // the tick starts here
    p->ClearIgnoreList();
    EXPECT_TRUE(p->Collide(pTank, 3));
    EXPECT_FALSE(p->IsExplodeRequested());
    const CollisionVec2 at = p->GetLegacyPosition();
    const float dx = at.x - x, dy = at.y - 30.0f;
    if (iKind == PayloadEnum::kPayload_HelicopterGun) {
      EXPECT_FLOAT_EQ(dx, 0.0f);
      EXPECT_FLOAT_EQ(dy, 0.0f);
      continue;
    }
    // Along the flight, not past one velocity length, and out of the tank
    // unless the length ran out first.
    EXPECT_GE(dx, 0.6f - 1e-4f) << "at least one unit along the flight";
    EXPECT_NEAR(dx * vy - dy * vx, 0.0f, 1e-3f);
    EXPECT_LE(std::sqrt(dx * dx + dy * dy), 10.0f + 1.0f);
    const float fMoved = std::sqrt(dx * dx + dy * dy);
    EXPECT_TRUE(p->QueryCollisionAt(at.x, at.y) != pTank || fMoved >= 10.0f);
    // Once it has moved this tick, it is left where the contact put it.
    p->SetLegacyPositionXY(at.x + 1.0f, at.y);
    p->Collide(pTank, 3);
    EXPECT_FLOAT_EQ(p->GetLegacyPosition().x, at.x + 1.0f);
  }
}

TEST_F(VehicleShellTest, ABulletHitsTheNearerOfTwoCreaturesAndTheFartherOnlyWhenItWasMetFirst) {
  struct Case {
    bool bNearRegisteredFirst;
    bool bFarHit;
  };
  const Case kCases[] = {{true, false}, {false, true}};
  float y = 100.0f;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.bNearRegisteredFirst);
    y += 100.0f;
    WorldTestEntity* pFirst = m_pWorld->AddEntity(TaskType_Zarn, c.bNearRegisteredFirst ? 150.0f : 250.0f, y);
    WorldTestEntity* pSecond =
        m_pWorld->AddEntity(TaskType_Zarn, c.bNearRegisteredFirst ? 250.0f : 150.0f, y);
    WorldTestEntity* pNear = c.bNearRegisteredFirst ? pFirst : pSecond;
    WorldTestEntity* pFar = c.bNearRegisteredFirst ? pSecond : pFirst;
    BulletPayload* p = Bullet(300.0f, y, 20.0f, 0.0f);
    ASSERT_NE(p, nullptr);
    p->SetPreviousPosition(100.0f, y);
    p->TestPassThrough();
    const BulletPayload::BulletBlock& b = p->GetBulletBlock();
    EXPECT_EQ(b.m_HitHistory[0], pNear->GetCollisionID(0));
    EXPECT_EQ(b.m_HitHistory[1], c.bFarHit ? pFar->GetCollisionID(0) : -1);
    EXPECT_GT(pNear->GetTotalPendingDamage(), 0);
    EXPECT_EQ(pFar->GetTotalPendingDamage() > 0, c.bFarHit);
    // The path now starts where the bullet is.
    EXPECT_FLOAT_EQ(b.m_PrevPosition[0], 300.0f);
    p->RemoveFromPlay();
  }
}

TEST_F(VehicleShellTest, ACreatureAmongTheLastFiveHitIsNotHitAgainUntilARicochetAndTheFirerNever) {
  WorldTestEntity* pShooter = m_pWorld->AddEntity(TaskType_Zarn, 120.0f, 60.0f);
  WorldTestEntity* pTarget = m_pWorld->AddEntity(TaskType_Zarn, 200.0f, 60.0f);
  WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 600.0f, 60.0f);
  BulletPayload* p = Bullet(260.0f, 60.0f, 20.0f, 0.0f, pShooter->GetCollisionID(0));
  ASSERT_NE(p, nullptr);
  p->SetPreviousPosition(100.0f, 60.0f);
  p->TestPassThrough();
  EXPECT_EQ(pShooter->GetTotalPendingDamage(), 0) << "the firer is never hit";
  const int32_t iOnce = pTarget->GetTotalPendingDamage();
  EXPECT_GT(iOnce, 0);
  // Over the same path again: still in the history, not hit again.
  p->SetPreviousPosition(100.0f, 60.0f);
  p->TestPassThrough();
  EXPECT_EQ(pTarget->GetTotalPendingDamage(), iOnce);
  // A ricochet leaves only the land in the history: it may hit again.
  p->Collide(pLand, 2);
  const BulletPayload::BulletBlock& b = p->GetBulletBlock();
  EXPECT_EQ(b.m_HitHistory[0], pLand->GetCollisionID(0));
  for (int32_t i = 1; i < BulletPayload::kHistorySize; ++i) EXPECT_EQ(b.m_HitHistory[i], -1);
  p->SetPreviousPosition(100.0f, 60.0f);
  p->SetLegacyPositionXY(260.0f, 60.0f);
  p->TestPassThrough();
  EXPECT_GT(pTarget->GetTotalPendingDamage(), iOnce);
}

TEST_F(VehicleShellTest, ARicochetMirrorsTheAxesOccupiedOnOneSideAndKeepsTheSpeed) {
  // Land pieces beside the bullet, just touching its mask on one side.
  struct Case {
    const char* pszWhat;
    bool bAbove, bBelow, bLeft, bRight;
    float fOutX, fOutY;  // of a (3, 4) flight, unit length 5
  };
  const Case kCases[] = {
      {"floor", false, true, false, false, 3.0f, -4.0f},
      {"nothing touched: unchanged", false, false, false, false, 3.0f, 4.0f},
      {"wall on the right", false, false, false, true, -3.0f, 4.0f},
      {"floor and ceiling: the vertical kept", true, true, false, true, -3.0f, 4.0f},
  };
  float x = 100.0f;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pszWhat);
    x += 200.0f;
    const float y = 200.0f;
    BulletPayload* p = Bullet(x, y, 3.0f, 4.0f);
    ASSERT_NE(p, nullptr);
    // Each piece is moved in from far away until the bullet's probe on that
    // side meets it while the bullet's own place stays clear.
    const struct {
      bool bWanted;
      float dx, dy;
    } kSides[4] = {
        {c.bAbove, 0.0f, -1.0f}, {c.bBelow, 0.0f, 1.0f}, {c.bLeft, -1.0f, 0.0f}, {c.bRight, 1.0f, 0.0f}};
    WorldTestEntity* pAny = nullptr;
    for (const auto& side : kSides) {
      if (!side.bWanted) continue;
      WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, x + side.dx * 100.0f, y + side.dy * 100.0f);
      for (float d = 100.0f; d > 0.0f; d -= 1.0f) {
        pLand->SetLegacyPositionXY(x + side.dx * d, y + side.dy * d);
        pLand->SaveLastMotion();
        if (p->QueryCollisionAt(x + side.dx, y + side.dy) == pLand) break;
      }
      ASSERT_EQ(p->QueryCollisionAt(x + side.dx, y + side.dy), pLand);
      pAny = pLand;
    }
    if (pAny == nullptr) pAny = m_pWorld->AddEntity(TaskType_Land, x + 500.0f, y + 500.0f);
    p->Collide(pAny, 3);
    const CollisionVec2 v = p->GetVelocity();
    EXPECT_NEAR(v.x, c.fOutX, 1e-4f);
    EXPECT_NEAR(v.y, c.fOutY, 1e-4f);
    EXPECT_FALSE(p->IsExplodeRequested());
    p->RemoveFromPlay();
  }
}

TEST_F(VehicleShellTest, ABadBulletBlockIsRefusedWhole) {
  BulletPayload* p = Bullet(100.0f, 30.0f, 4.0f, 0.0f);
  ASSERT_NE(p, nullptr);
  std::vector<uint8_t> good(p->GetDataSize());
  p->SaveData(good.data());
  const struct {
    uint32_t uOffset;
    int32_t iValue;
  } kCases[] = {{0, -7}, {offsetof(BulletPayload::BulletBlock, m_Launcher), 100000}};
  for (const auto& c : kCases) {
    std::vector<uint8_t> bad = good;
    std::memcpy(&bad[c.uOffset], &c.iValue, sizeof(c.iValue));
    p->RestoreData(bad.data());
    std::vector<uint8_t> after(p->GetDataSize());
    p->SaveData(after.data());
    EXPECT_EQ(after, good) << c.uOffset;
  }
  std::vector<uint8_t> bad = good;
  const float fNan = std::nanf("");
  std::memcpy(&bad[offsetof(BulletPayload::BulletBlock, m_LastVelocity)], &fNan, sizeof(fNan));
  p->RestoreData(bad.data());
  std::vector<uint8_t> after(p->GetDataSize());
  p->SaveData(after.data());
  EXPECT_EQ(after, good);
}

}  // namespace

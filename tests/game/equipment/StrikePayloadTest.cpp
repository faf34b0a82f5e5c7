// The payloads the strikes and the homing launcher fire: the air-strike
// bomb's settings, and the homing missile's delay, lock-on, steering and
// dud phases, its speed limit, its ignore distance and its restored block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/render/BaseMesh.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "game/equipment/AirStrikePayload.h"
#include "game/equipment/HomingMissilePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/PhysicsMan.h"

namespace {

using payload_test_world::PayloadTestWorld;

class StrikePayloadTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTestWorld>(); }
  void TearDown() override { m_pWorld.reset(); }
  // A homing missile at a legacy point, marked at a world target.
  HomingMissilePayload* FireHoming(float x, float y, float vx, float vy, float tx, float ty,
                                   int32_t iKind = PayloadEnum::kPayload_HomingMissile) {
    const float afPosVel[4] = {x, y, vx, vy};
    PayloadDrop drop(iKind, afPosVel, -1);
    drop.m_Target[0] = tx;
    drop.m_Target[1] = ty;
    return static_cast<HomingMissilePayload*>(m_pWorld->SpawnDrop(drop));
  }
  // The payload's own update only (no physics step): the steering is what
  // moves the velocity.
  void Update(BasePayload* p) { m_pWorld->Tick(); (void)p; }
  static float Speed(BasePayload* p) {
    const CollisionVec2 v = p->GetVelocity();
    return std::sqrt(v.x * v.x + v.y * v.y);
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

TEST_F(StrikePayloadTest, AnAirStrikeBombGoesOffOnContactTurnsAlongItsFlightAndTheDemonKindAnswersItsOwnEquipment) {
  const float afPosVel[4] = {0.0f, -500.0f, 0.0f, 4.0f};
  PayloadDrop drop(PayloadEnum::kPayload_AirStrike, afPosVel, -1);
  auto* p = static_cast<AirStrikePayload*>(m_pWorld->SpawnDrop(drop));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->GetClass()->IsKindOf(&AirStrikePayload::c_class));
  EXPECT_EQ(p->GetEquipID(), 20);
  EXPECT_EQ(p->GetImpactSet(), 0x321D3Eu);
  EXPECT_EQ(static_cast<uint32_t>(p->GetCollisionTypeMask()), 0x321D3Eu | 0x40000u);
  EXPECT_EQ(p->GetMissileBlock().m_RotationMode, 2);
  PayloadDrop demon(PayloadEnum::kPayload_DemonStrike, afPosVel, -1);
  BasePayload* pDemon = m_pWorld->SpawnDrop(demon);
  ASSERT_NE(pDemon, nullptr);
  EXPECT_TRUE(pDemon->GetClass()->IsKindOf(&DemonStrikePayload::c_class));
  EXPECT_EQ(pDemon->GetEquipID(), 62);
}

TEST_F(StrikePayloadTest, AHomingMissileFliesFreeForItsDelayThenSteersAtTheTargetWithinItsTopSpeedThenGoesDud) {
  // The data: delay 0.5 s, period 3 s, top speed 14, seek 1.5.
  HomingMissilePayload* p = FireHoming(0.0f, -400.0f, 5.0f, 0.0f, 0.0f, 800.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetEquipID(), 22);
  const auto& h = p->GetHomingBlock();
  // The world target is kept in landscape coordinates.
  EXPECT_FLOAT_EQ(h.m_Target[0], 0.0f);
  EXPECT_FLOAT_EQ(h.m_Target[1], -800.0f);
  EXPECT_NEAR(h.m_DelayTimer, 0.5f, 1e-6f);
  EXPECT_NEAR(h.m_HomingTimer, 3.5f, 1e-6f);
  int iLockTick = -1;
  for (int i = 1; i <= 60 && iLockTick < 0; ++i) {
    Update(p);
    if (h.m_Locked != 0) iLockTick = i;
    // Before the lock the missile's own flight is untouched.
    if (iLockTick < 0) {
      EXPECT_FLOAT_EQ(p->GetVelocity().x, 5.0f) << i;
    }
  }
  EXPECT_EQ(iLockTick, 30);
  EXPECT_EQ(p->GetMissileBlock().m_RotationMode, 2);
  // Steering: the seek force pulls it up (negative landscape y) towards the
  // target; the speed never passes the top speed.
  for (int i = 0; i < 120; ++i) {
    Update(p);
    EXPECT_LE(Speed(p), 14.0f + 1e-4f);
  }
  EXPECT_LT(p->GetVelocity().y, 0.0f);
  for (int i = 0; i < 120 && h.m_Dud == 0; ++i) Update(p);
  EXPECT_EQ(h.m_Dud, 1);
  EXPECT_EQ(p->GetMissileBlock().m_RotationMode, 1);
}

// The missile's looks: "Go" and "Red" fly it, "Blue" shows it homing, and
// "Red" comes back when it goes dud.
TEST_F(StrikePayloadTest, TheHomingMissilesClipsFollowItsFlightLockAndDud) {
  HomingMissilePayload* p = FireHoming(0.0f, -400.0f, 5.0f, 0.0f, 0.0f, 800.0f);
  ASSERT_NE(p, nullptr);
  BaseMesh* pMesh = p->GetPayloadMesh();
  ASSERT_NE(pMesh, nullptr);
  XAnimClipLibrary* pClips = static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>());
  for (const char* psz : {"Go", "Red", "Blue"}) pClips->AddClip(XAnimClipInfo{psz, 1.0f}, nullptr);
  pMesh->SetClipLibrary(pClips);
  // Dropped again, now that its mesh has clips.
  const float afPosVel[4] = {0.0f, -400.0f, 5.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_HomingMissile, afPosVel, -1);
  drop.m_Target[0] = 0.0f;
  drop.m_Target[1] = 800.0f;
  p->Drop(drop);
  const auto playing = [&](const char* psz) { return pMesh->IsAnimationPlaying(pMesh->FindDescriptorAnimation(psz)); };
  Update(p);
  EXPECT_TRUE(playing("Go"));
  EXPECT_TRUE(playing("Red"));
  EXPECT_FALSE(playing("Blue"));
  const auto& h = p->GetHomingBlock();
  for (int i = 0; i < 60 && h.m_Locked == 0; ++i) Update(p);
  ASSERT_EQ(h.m_Locked, 1);
  Update(p);
  EXPECT_TRUE(playing("Blue"));
  EXPECT_FALSE(playing("Red"));
  for (int i = 0; i < 300 && h.m_Dud == 0; ++i) Update(p);
  ASSERT_EQ(h.m_Dud, 1);
  Update(p);
  EXPECT_TRUE(playing("Red"));
  EXPECT_FALSE(playing("Blue"));
  pMesh->SetClipLibrary(nullptr);
  pClips->Release();
}

// A missile steered from the target's own point has no direction to take:
// it is reported and keeps its velocity.
TEST_F(StrikePayloadTest, AMissileOnItsTargetReportsAndKeepsItsVelocity) {
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>([] {
    PayloadTestWorld::SetTweak(22, "HomingDelay", "0.0");
    PayloadTestWorld::SetTweak(22, "HomingDistIgnore", "0.0");
  });
  HomingMissilePayload* p = FireHoming(0.0f, -400.0f, 5.0f, 0.0f, 0.0f, 400.0f);
  ASSERT_NE(p, nullptr);
  m_pWorld->ClearReports();
  Update(p);
  EXPECT_TRUE(m_pWorld->Reported("x * x + y * y != 0.0f"));
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 5.0f);
}

// Without a delay the missile locks on in its very first update and steers
// from it.
TEST_F(StrikePayloadTest, WithNoHomingDelayTheMissileLocksOnInItsFirstUpdate) {
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>([] { PayloadTestWorld::SetTweak(22, "HomingDelay", "0.0"); });
  HomingMissilePayload* p = FireHoming(0.0f, -400.0f, 5.0f, 0.0f, 0.0f, 800.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetHomingBlock().m_DelayTimer, 0.0f);
  EXPECT_EQ(p->GetHomingBlock().m_Locked, 0);
  Update(p);
  EXPECT_NE(p->GetHomingBlock().m_Locked, 0);
  EXPECT_LT(p->GetVelocity().y, 0.0f);  // steered up at the target in that same update
}

TEST_F(StrikePayloadTest, TheSeekForceIsFullAtTheTargetAQuarterFarAwayAndNoneInsideTheIgnoreDistance) {
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  const float w = world.right - world.left;
  struct Case {
    float fDist;
    float fGain;  // the steering gain per update, times the seek factor 1.5
  };
  // Near the target the gain approaches 1, far away it is a quarter.
  for (const Case& c : {Case{10.0f, (w - 10.0f) / w}, Case{0.9f * w, 0.25f}}) {
    SCOPED_TRACE(c.fDist);
    TearDown();
    SetUp();
    // Still, with the target straight along +x from the missile.
    HomingMissilePayload* p = FireHoming(-c.fDist * 0.5f, -100.0f, 0.0f, 0.0f, c.fDist * 0.5f, 100.0f);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 30; ++i) Update(p);
    ASSERT_EQ(p->GetHomingBlock().m_Locked, 1);
    EXPECT_NEAR(p->GetVelocity().x, c.fGain * 1.5f, 1e-3f);
    EXPECT_NEAR(p->GetVelocity().y, 0.0f, 1e-5f);
  }
  // Inside the ignore distance (1) no steering happens.
  TearDown();
  SetUp();
  HomingMissilePayload* p = FireHoming(0.0f, -100.0f, 0.0f, 0.0f, 0.5f, 100.0f);
  for (int i = 0; i < 31; ++i) Update(p);
  EXPECT_EQ(p->GetHomingBlock().m_Locked, 1);
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 0.0f);
}

TEST_F(StrikePayloadTest, ARestoredHomingBlockIsCheckedAndABadOneRefusedWhole) {
  HomingMissilePayload* p = FireHoming(0.0f, -400.0f, 5.0f, 0.0f, 0.0f, 800.0f, PayloadEnum::kPayload_HomingClustile);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetEquipID(), 65);
  std::vector<uint8_t> good(p->GetDataSize());
  p->SaveData(good.data());
  struct Bad {
    uint32_t uOffset;
    uint32_t uValue;
  };
  for (const Bad& b : {Bad{0, 2}, Bad{4, 0x7FC00000u}, Bad{20, 0xBF800000u}, Bad{24, 0x7F800000u}, Bad{28, 5},
                       Bad{HomingMissilePayload::kOwnDataSize, 0xFF}}) {
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + b.uOffset, &b.uValue, sizeof(b.uValue));
    Update(p);
    std::vector<uint8_t> before(good.size()), after(good.size());
    p->SaveData(before.data());
    EXPECT_EQ(p->RestoreData(bad.data()), good.size()) << b.uOffset;
    p->SaveData(after.data());
    EXPECT_EQ(before, after) << b.uOffset;
  }
  EXPECT_EQ(p->RestoreData(good.data()), good.size());
  std::vector<uint8_t> again(good.size());
  p->SaveData(again.data());
  EXPECT_EQ(again, good);
}

}  // namespace

// Missiles and the bazooka shell: the kind's settings and data, contacts
// with the launcher, the impact set, the sea and bounces, a flight under
// the physics step that ends in an explosion, the fuse, and restored blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/audio/BaseSound.h"
#include "game/equipment/BazookaPayload.h"
#include "game/equipment/GoldenBazookaPayload.h"
#include "game/equipment/GrenadePayload.h"
#include "game/equipment/SilverGrenadePayload.h"
#include "game/equipment/PayloadEnum.h"
#include "game/world/PhysicsMan.h"
#include "common/worldsystem/WS_System.h"

namespace {

using payload_test_world::PayloadTestWorld;

class MissilePayloadTest : public ::testing::Test {
 protected:
  void SetUp() override { m_pWorld = std::make_unique<PayloadTestWorld>(); }
  void TearDown() override { m_pWorld.reset(); }
  BazookaPayload* Fire(float x, float y, float vx, float vy, int32_t iLauncher = -1) {
    const float afPosVel[4] = {x, y, vx, vy};
    PayloadDrop drop(PayloadEnum::kPayload_Bazooka, afPosVel, -1);
    drop.m_Launcher = iLauncher;
    return static_cast<BazookaPayload*>(m_pWorld->SpawnDrop(drop));
  }
  // One tick with the physics step of the missile, as the physics manager
  // runs it in a match.
  void FlyTick(BazookaPayload* p) {
    if (p->IsInPlay(false, false)) m_pWorld->m_pPhysics->m_pMan->LogicUpdateEntity(p);
    m_pWorld->Tick();
  }

  // The payload's saved block equals the bytes.
  static bool SavesAs(BazookaPayload* p, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> now(p->GetDataSize());
    p->SaveData(now.data());
    return now == bytes;
  }

  // The world again, with the grenade's settings changed before the pools
  // read them.
  void RebuildWithGrenade(const std::vector<std::pair<const char*, const char*>>& settings) {
    m_pWorld.reset();
    m_pWorld = std::make_unique<PayloadTestWorld>([&] {
      for (const auto& [pszKey, pszValue] : settings) PayloadTestWorld::SetTweak(1, pszKey, pszValue);
    });
  }
  GrenadePayload* Throw(float vx, float vy) {
    return static_cast<GrenadePayload*>(m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f, vx, vy));
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
};

// The shell's motor loops from its launch where it flies, follows it and
// stops when it leaves play.
// The shell's motor loops from its launch, follows it while it flies and
// stops when the shell goes off.
TEST_F(MissilePayloadTest, TheShellsFlightSoundFollowsItAndStopsWhenItGoesOff) {
  payload_test_world::RegisterSoundClass();
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>();
  m_pWorld->AddEntity(TaskType_Zarn, 200.0f, 30.0f);
  BazookaPayload* p = Fire(100.0f, 30.0f, 4.0f, 0.0f);
  ASSERT_NE(p, nullptr);
  BaseSound* pSound = p->GetFlightSound();
  ASSERT_NE(pSound, nullptr);
  EXPECT_STREQ(pSound->GetSoundID(), "Zarns/Weapons/BazookaFlight");
  for (int i = 0; i < 4; ++i) FlyTick(p);
  ASSERT_TRUE(p->IsInPlay(false, false));
  EXPECT_TRUE(pSound->IsPlaying());
  EXPECT_GT(p->GetPosition().x, 110.0f);
  EXPECT_NEAR(pSound->GetData().m_Position.x, p->GetPosition().x, 5.0f);
  EXPECT_NEAR(pSound->GetData().m_Position.y, p->GetPosition().y, 5.0f);
  for (int i = 0; i < 60 && p->IsInPlay(false, false); ++i) FlyTick(p);
  ASSERT_FALSE(p->IsInPlay(false, false));
  m_pWorld->Tick(2);
  EXPECT_FALSE(pSound->IsPlaying());
}

// A shell taken out of play from outside its own update (a blast, the end
// of the round) is suspended before its sound runs the queued stop: the
// sound still ends, and the same pooled shell fired again sounds again.
TEST_F(MissilePayloadTest, AShellTakenOutOfPlayFromOutsideFallsSilentAndSoundsWhenFiredAgain) {
  payload_test_world::RegisterSoundClass();
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>();
  BazookaPayload* p = Fire(100.0f, 30.0f, 4.0f, 0.0f);
  ASSERT_NE(p, nullptr);
  BaseSound* pSound = p->GetFlightSound();
  ASSERT_NE(pSound, nullptr);
  for (int i = 0; i < 3; ++i) FlyTick(p);
  ASSERT_TRUE(pSound->IsPlaying());
  p->RemoveFromPlay();
  m_pWorld->Tick(2);
  ASSERT_FALSE(p->IsInPlay(false, false));
  EXPECT_FALSE(pSound->IsPlaying());
  for (const BaseSound::SoundOp& op : pSound->GetData().m_Ops) EXPECT_NE(op.m_Kind, BaseSound::kOp_Stop);
  ASSERT_EQ(Fire(100.0f, 30.0f, 4.0f, 0.0f), p);
  FlyTick(p);
  EXPECT_TRUE(pSound->IsPlaying());
  EXPECT_TRUE(pSound->GetData().m_bPlaying);
}

TEST_F(MissilePayloadTest, TheBazookaShellIsAMissileOfItsOwnKindWithItsEquipmentData) {
  BazookaPayload* p = Fire(100.0f, 30.0f, 3.0f, -4.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->GetClass()->IsKindOf(&BazookaPayload::c_class));
  EXPECT_TRUE(p->GetClass()->IsKindOf(&MissilePayload::c_class));
  EXPECT_EQ(p->GetEquipID(), 0);
  EXPECT_EQ(p->getTaskType(), TaskType_Missile);
  EXPECT_EQ(p->GetImpactSet(), 0x321D3Eu);
  // It collides with the sea without going off.
  EXPECT_EQ(static_cast<uint32_t>(p->GetCollisionTypeMask()), 0x321D3Eu | 0x40000u);
  EXPECT_EQ(p->GetMissileBlock().m_RotationMode, 2);
  // "FuseTimeSecs" -1: a rocket has no fuse.
  EXPECT_FLOAT_EQ(p->GetFuseTimeRemaining(), -1.0f);
  // The launch force (1) times the drop's velocity, and the rotation along it.
  EXPECT_FLOAT_EQ(p->GetVelocity().x, 3.0f);
  EXPECT_FLOAT_EQ(p->GetVelocity().y, -4.0f);
  EXPECT_NEAR(p->GetRotation(), std::atan2(-4.0f, -3.0f) / 6.2831853f, 1e-5f);
  // Its flight: the share of its speed it keeps each tick, full gravity.
  EXPECT_FLOAT_EQ(p->GetAirFriction(), 1.0f);
  EXPECT_FLOAT_EQ(p->GetGravityResponse(), 1.0f);
  EXPECT_FLOAT_EQ(p->GetMass(), 1.0f);
  EXPECT_FALSE(p->ApplyExplosion(p->GetExplosion()));
  EXPECT_FALSE(m_pWorld->Reported("XSUCCEEDED"));
  EXPECT_FALSE(m_pWorld->Reported("not built yet"));
}

TEST_F(MissilePayloadTest, ContactsSetItOffByTheImpactSetAndPassTheLauncherUntilArmed) {
  struct Case {
    int32_t iType;
    bool bLauncher;
    bool bArmed;
    bool bGoesOff;
  };
  const Case kCases[] = {
      {TaskType_Zarn, true, false, false},       // its own launcher, unarmed
      {TaskType_Zarn, true, true, true},         // armed: the launcher too
      {TaskType_Zarn, false, false, true},       // any other creature at once
      {TaskType_ZarnRoping, false, false, true}, // roping creatures are in set B
      {TaskType_Crate, false, false, true},
      {TaskType_Ocean, false, false, false},     // the sea only slows it down
      {TaskType_Giblet, false, false, false},
  };
  float x = 60.0f;
  for (const Case& c : kCases) {
    x += 60.0f;
    physics_world_test::WorldTestEntity* pOther = m_pWorld->AddEntity(c.iType, x + 30.0f, 30.0f);
    BazookaPayload* p = Fire(x, 30.0f, 2.0f, 0.0f, c.bLauncher ? pOther->GetCollisionID(0) : -1);
    ASSERT_NE(p, nullptr) << c.iType;
    if (c.bArmed) {
      // Past the arming distance (0 for the bazooka) and flying away.
      p->SetLegacyPositionXY(x + 5.0f, 30.0f);
      m_pWorld->Tick();
      ASSERT_TRUE(p->IsArmed());
    }
    EXPECT_TRUE(p->Collide(pOther, 2)) << c.iType;
    EXPECT_EQ(p->IsExplodeRequested(), c.bGoesOff) << c.iType << " " << c.bLauncher;
    if (c.bGoesOff) {
      // The direction of the hit is kept for the chained payloads.
      EXPECT_FLOAT_EQ(p->GetImpactDirection().x, 2.0f);
      const uint32_t uBefore = m_pWorld->m_pExplosions->GetCount();
      m_pWorld->Tick();
      EXPECT_FALSE(p->IsInPlay(false, false)) << c.iType;
      ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), uBefore + 1);
      EXPECT_EQ(m_pWorld->m_pExplosions->GetEntry(uBefore).m_Desc.m_Cause, PayloadEnum::kPayload_Bazooka);
    } else {
      p->RemoveFromPlay();
    }
    m_pWorld->Tick(2);
  }
}

TEST_F(MissilePayloadTest, BounceContactsNeverSetOffABazookaAndItsBounceCountStaysUnlimited) {
  BazookaPayload* p = Fire(100.0f, 30.0f, 0.0f, 2.0f);
  physics_world_test::WorldTestEntity* pDebris = m_pWorld->AddEntity(TaskType_Giblet, 100.0f, 40.0f);
  EXPECT_EQ(p->GetMissileBlock().m_UnlimitedBounces, 1);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(p->Collide(pDebris, 3));
    EXPECT_EQ(p->GetMissileBlock().m_Bounced, 1);
    m_pWorld->Tick();
    EXPECT_EQ(p->GetMissileBlock().m_Bounced, 0);
  }
  EXPECT_FALSE(p->IsExplodeRequested());
  // The first contact raises the impact sound, the air time keeps the next quiet.
  EXPECT_GT(p->GetMissileBlock().m_ImpactSoundTimer, 0.0f);
}

TEST_F(MissilePayloadTest, AShellFlyingUnderThePhysicsStepTurnsWithItsFlightAndExplodesOnACreature) {
  physics_world_test::WorldTestEntity* pZarn = m_pWorld->AddEntity(TaskType_Zarn, 200.0f, 30.0f);
  BazookaPayload* p = Fire(100.0f, 30.0f, 4.0f, 0.0f);
  ASSERT_NE(p, nullptr);
  int iTicks = 0;
  float fLastX = 100.0f;
  while (p->IsInPlay(false, false) && iTicks < 120) {
    FlyTick(p);
    ++iTicks;
    if (!p->IsInPlay(false, false)) break;
    // It moves right and keeps facing its velocity.
    EXPECT_GT(p->GetLegacyPosition().x, fLastX);
    fLastX = p->GetLegacyPosition().x;
    const CollisionVec2 v = p->GetVelocity();
    EXPECT_NEAR(p->GetRotation(), std::atan2(v.y, -v.x) / 6.2831853f, 1e-4f);
  }
  EXPECT_LT(iTicks, 60);
  EXPECT_FALSE(p->IsInPlay(false, false));
  ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  const ExplosionDesc& desc = m_pWorld->m_pExplosions->GetEntry(0).m_Desc;
  EXPECT_EQ(desc.m_Cause, PayloadEnum::kPayload_Bazooka);
  EXPECT_NEAR(desc.m_X, pZarn->GetLegacyPosition().x, 30.0f);
  // The creature in range takes the blast on the explosion's third update.
  m_pWorld->Tick(3);
  EXPECT_GT(pZarn->GetPhysicsData().m_LastExplosionKind, 0);
}

TEST_F(MissilePayloadTest, AFuseGoesOffInTheUpdateItReachesZeroAndNoFuseNeverDoes) {
  BazookaPayload* p = Fire(100.0f, 30.0f, 0.0f, 0.0f);
  p->SetFuse(0.5f);
  EXPECT_FLOAT_EQ(p->GetMissileBlock().m_FuseExpire, 0.5f);  // no expire delay
  int iTicks = 0;
  while (p->IsInPlay(false, false) && iTicks < 100) {
    m_pWorld->Tick();
    ++iTicks;
  }
  EXPECT_EQ(iTicks, 30);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  BazookaPayload* q = Fire(200.0f, 30.0f, 0.0f, 0.0f);
  q->SetFuse(-3.0f);
  EXPECT_FLOAT_EQ(q->GetMissileBlock().m_AbsoluteFuse, -1.0f);
  m_pWorld->Tick(120);
  EXPECT_TRUE(q->IsInPlay(false, false));
  q->ClearFuse();
  m_pWorld->Tick();
  EXPECT_FALSE(q->IsInPlay(false, false));
}

TEST_F(MissilePayloadTest, ARestoredBlockIsCheckedAndABadOneRefusedWhole) {
  BazookaPayload* p = Fire(100.0f, 30.0f, 3.0f, -4.0f);
  m_pWorld->Tick(2);
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  m_pWorld->Tick(5);
  // A good block brings the missile back as it was.
  ASSERT_EQ(p->RestoreData(saved.data()), saved.size());
  EXPECT_TRUE(SavesAs(p, saved));
  const float kNaN = std::nanf("");
  const uint8_t kBadFlags = 0x40;
  const uint8_t kTwo = 2;
  const struct {
    size_t uAt;
    const void* pValue;
    size_t uSize;
  } kBad[] = {
      {offsetof(MissilePayload::MissileBlock, m_Flags), &kBadFlags, 1},
      {offsetof(MissilePayload::MissileBlock, m_Fuse), &kNaN, 4},
      {offsetof(MissilePayload::MissileBlock, m_ImpactDirection), &kNaN, 4},
      {offsetof(MissilePayload::MissileBlock, m_Bounced), &kTwo, 1},
  };
  std::vector<uint8_t> now(p->GetDataSize());
  p->SaveData(now.data());
  for (const auto& b : kBad) {
    std::vector<uint8_t> bad = now;
    std::memcpy(bad.data() + b.uAt, b.pValue, b.uSize);
    m_pWorld->ClearReports();
    p->RestoreData(bad.data());
    EXPECT_TRUE(m_pWorld->Reported("restored MissilePayload block refused")) << b.uAt;
    EXPECT_TRUE(SavesAs(p, now)) << b.uAt;
  }
}

TEST_F(MissilePayloadTest, AThrownGrenadeBouncesOffEverythingAndGoesOffInTheUpdateItsFuseReachesZero) {
  auto* p = static_cast<GrenadePayload*>(m_pWorld->Spawn(PayloadEnum::kPayload_Grenade, 100.0f, 30.0f, 2.0f, -3.0f));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->GetClass()->IsKindOf(&GrenadePayload::c_class));
  EXPECT_EQ(p->GetEquipID(), 1);
  EXPECT_EQ(p->GetImpactSet(), 0u);
  EXPECT_EQ(static_cast<uint32_t>(p->GetCollisionTypeMask()), GrenadePayload::kBounceSet);
  // The 3 s its drop carries (its equipment's "FuseTimeSecs" 0 leaves the fuse
  // to the thrower's choice), shown on the HUD through the manager.
  EXPECT_FLOAT_EQ(p->GetFuseTimeRemaining(), 3.0f);
  // Contacts with creatures, land and the sea never set it off.
  for (const int32_t iType : {TaskType_Zarn, TaskType_Land, TaskType_Ocean, TaskType_OilDrum}) {
    physics_world_test::WorldTestEntity* pOther = m_pWorld->AddEntity(iType, 400.0f, 30.0f);
    EXPECT_TRUE(p->Collide(pOther, 2));
    EXPECT_FALSE(p->IsExplodeRequested()) << iType;
  }
  int iTicks = 0;
  float fLastFuse = 3.0f;
  while (p->IsInPlay(false, false) && iTicks < 400) {
    fLastFuse = p->GetFuseTimeRemaining();
    m_pWorld->Tick();
    ++iTicks;
  }
  // Three seconds of ticks (the float steps may leave a last sliver), and
  // it went off in the update that took the fuse to 0, not one later.
  EXPECT_GE(iTicks, 180);
  EXPECT_LE(iTicks, 181);
  EXPECT_GT(fLastFuse, 0.0f);
  EXPECT_LE(fLastFuse, TaskMan::kLogicStep + 1e-6f);
  ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetEntry(0).m_Desc.m_Cause, PayloadEnum::kPayload_Grenade);
  EXPECT_FALSE(m_pWorld->Reported("XSUCCEEDED"));
}

TEST_F(MissilePayloadTest, TheSilverAndGoldenKindsAnswerTheirOwnEquipment) {
  struct Case {
    int32_t iKind;
    const XEntityClass* pClass;
    int32_t iEquip;
    float fFuse;
  };
  const Case kCases[] = {
      {PayloadEnum::kPayload_SilverGrenade, &SilverGrenadePayload::c_class, 37, 3.0f},
      {PayloadEnum::kPayload_GoldenBazooka, &GoldenBazookaPayload::c_class, 36, -1.0f},
  };
  for (const Case& c : kCases) {
    BasePayload* p = m_pWorld->Spawn(c.iKind, 100.0f, 30.0f);
    ASSERT_NE(p, nullptr) << c.iKind;
    EXPECT_TRUE(p->GetClass()->IsKindOf(c.pClass)) << c.iKind;
    EXPECT_EQ(p->GetEquipID(), c.iEquip);
    EXPECT_FLOAT_EQ(p->GetFuseTimeRemaining(), c.fFuse);
  }
  EXPECT_FALSE(m_pWorld->Reported("XSUCCEEDED"));
}

}  // namespace

TEST_F(MissilePayloadTest, WithBounceCountTwoTheThirdContactFromAboveSetsAGrenadeOff) {
  RebuildWithGrenade({{"BounceCount", "2"}});
  GrenadePayload* p = Throw(2.0f, -3.0f);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetRemainingBounces(), 2u);
  EXPECT_EQ(p->GetMissileBlock().m_UnlimitedBounces, 0);
  physics_world_test::WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 400.0f, 30.0f);
  // A side contact is not in the contact set: no bounce is counted.
  EXPECT_TRUE(p->Collide(pLand, 2));
  EXPECT_EQ(p->GetMissileBlock().m_Bounced, 0);
  m_pWorld->Tick();
  EXPECT_EQ(p->GetRemainingBounces(), 2u);
  // Each of the first two contacts from above counts down at the next update.
  for (uint32_t uLeft : {1u, 0u}) {
    EXPECT_TRUE(p->Collide(pLand, 3));
    EXPECT_FALSE(p->IsExplodeRequested()) << uLeft;
    m_pWorld->Tick();
    EXPECT_EQ(p->GetRemainingBounces(), uLeft);
    EXPECT_TRUE(p->IsInPlay(false, false));
  }
  // The third sets it off, long before its fuse.
  EXPECT_TRUE(p->Collide(pLand, 3));
  EXPECT_TRUE(p->IsExplodeRequested());
  m_pWorld->Tick();
  EXPECT_FALSE(p->IsInPlay(false, false));
  ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetEntry(0).m_Desc.m_Cause, PayloadEnum::kPayload_Grenade);
}

TEST_F(MissilePayloadTest, AFuseExpireDelayHoldsTheExplosionWithTheFuseMarkedExpiredMeanwhile) {
  struct Case {
    const char* pszDelay;
    int iFuseTicks;     // the update in which the fuse reaches 0
    int iExplodeTicks;  // the update that sets it off
  };
  // Three seconds of fuse; the float steps may leave a last sliver (one
  // update more), so each end is looked for within one update.
  const Case kCases[] = {{"0.0", 180, 180}, {"1.0", 180, 240}};
  for (const Case& c : kCases) {
    RebuildWithGrenade({{"FuseExpireDelaySecs", c.pszDelay}});
    GrenadePayload* p = Throw(2.0f, -3.0f);
    ASSERT_NE(p, nullptr);
    int iTicks = 0, iExpiredAt = -1;
    while (p->IsInPlay(false, false) && iTicks < 400) {
      m_pWorld->Tick();
      ++iTicks;
      if (iExpiredAt < 0 && p->IsInPlay(false, false) && p->GetFuseTimeRemaining() == 0.0f) {
        iExpiredAt = iTicks;
        EXPECT_NE(p->GetMissileBlock().m_Flags & MissilePayload::kFlag_FuseExpired, 0) << c.pszDelay;
      }
      if (iExpiredAt > 0 && p->IsInPlay(false, false)) {
        EXPECT_NE(p->GetMissileBlock().m_Flags & MissilePayload::kFlag_FuseExpired, 0) << c.pszDelay << iTicks;
      }
    }
    EXPECT_GE(iTicks, c.iExplodeTicks) << c.pszDelay;
    EXPECT_LE(iTicks, c.iExplodeTicks + 1) << c.pszDelay;
    if (c.iExplodeTicks == c.iFuseTicks) {
      EXPECT_EQ(iExpiredAt, -1) << "went off in the update its fuse reached 0";
    } else {
      EXPECT_GE(iExpiredAt, c.iFuseTicks);
      EXPECT_LE(iExpiredAt, c.iFuseTicks + 1);
    }
    ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u) << c.pszDelay;
  }
}

TEST_F(MissilePayloadTest, AThrownGrenadeBouncesGoesOffByItsFuseDamagesOnTheThirdUpdateAndCutsTheLandOnce) {
  ExplosionMan::InstallStartUpHooks(nullptr);
  WS_DestructionManager& dm = WS_System::GetInstance()->GetDestructionManager();
  dm.LoadThemeTextures();
  const auto cuts = [&] {
    uint32_t n = 0;
    while (dm.GetBlast(n) != nullptr) ++n;
    return n;
  };
  const uint32_t uCutsBefore = cuts();
  GrenadePayload* p = Throw(0.0f, 0.0f);
  ASSERT_NE(p, nullptr);
  // A creature well inside the blast (60 units of shock range), and one beyond.
  physics_world_test::WorldTestEntity* pNear = m_pWorld->AddEntity(TaskType_Zarn, 120.0f, 30.0f);
  physics_world_test::WorldTestEntity* pFar = m_pWorld->AddEntity(TaskType_Zarn, 300.0f, 30.0f);
  physics_world_test::WorldTestEntity* pLand = m_pWorld->AddEntity(TaskType_Land, 100.0f, 35.0f);
  // It bounces off the land and keeps its fuse.
  EXPECT_TRUE(p->Collide(pLand, 3));
  EXPECT_FALSE(p->IsExplodeRequested());
  int iTicks = 0;
  while (p->IsInPlay(false, false) && iTicks < 400) {
    m_pWorld->Tick();
    ++iTicks;
  }
  EXPECT_GE(iTicks, 180);
  ASSERT_EQ(m_pWorld->m_pExplosions->GetCount(), 1u);
  // Nothing is damaged nor cut in the update of the explosion nor the next
  // one; the third applies it.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(pNear->GetTotalPendingDamage(), 0) << i;
    m_pWorld->Tick();
  }
  EXPECT_EQ(pNear->GetTotalPendingDamage(), 0);
  m_pWorld->Tick();
  EXPECT_GT(pNear->GetTotalPendingDamage(), 0);
  EXPECT_EQ(pFar->GetTotalPendingDamage(), 0);
  EXPECT_EQ(pNear->GetLastExplosionKind(), PayloadEnum::kPayload_Grenade);
  // One land event, one cut of the landscape, once.
  m_pWorld->Tick(70);
  EXPECT_EQ(cuts(), uCutsBefore + 1);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetCount(), 0u);
}

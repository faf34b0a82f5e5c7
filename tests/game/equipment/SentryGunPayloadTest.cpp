// The sentry gun's own block from outside (a save, a replay, a peer): a
// block with an unknown state, stray flag bits, a sweep direction other
// than 0 or 1, an angle that is not a number or a target index out of the
// round's range is refused whole, with a report. Then the gun's look: its
// clips' times, its sounds by event, its damage effect once per drop, its
// camera interest by state, the drones it takes as targets (led by their
// speed), its shots, its own impact sound, its debug view and the KX7's
// alternate launches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <cstddef>
#include <cstring>
#include <limits>
#include <vector>

#include "PayloadTestWorld.h"
#include "game/audio/BaseSound.h"
#include "game/equipment/DronePayload.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadEnum.h"
#include "game/equipment/SentryGunPayload.h"
#include "game/render/BaseMesh.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

namespace {

using payload_test_world::PayloadTestWorld;
using SentryGunBlock = SentryGunPayload::SentryBlock;

template <class T>
void Put(std::vector<uint8_t>& block, size_t uAt, T value) {
  std::memcpy(block.data() + uAt, &value, sizeof(value));
}

TEST(SentryGunPayloadTest, ARestoredBlockIsCheckedAndABadOneRefusedWhole) {
  PayloadTestWorld world;
  const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_SentryGun, afPosVel, -1);
  auto* p = static_cast<SentryGunPayload*>(world.SpawnDrop(drop));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->GetClass()->IsKindOf(&SentryGunPayload::c_class));
  EXPECT_EQ(p->GetSentryBlock().m_State, SentryGunPayload::kSentryState_Booting);
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  const SentryGunBlock before = p->GetSentryBlock();
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  struct Bad {
    const char* pszWhat;
    void (*pfnSpoil)(std::vector<uint8_t>&, float);
  };
  const Bad kBad[] = {
      {"state 7", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(SentryGunBlock, m_State), 7); }},
      {"state -1", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(SentryGunBlock, m_State), -1); }},
      {"flag bit 3", [](std::vector<uint8_t>& b, float) { b[offsetof(SentryGunBlock, m_Flags)] = 0x08; }},
      {"sweep direction 2", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(SentryGunBlock, m_SweepUp), 2); }},
      {"barrel angle NaN", [](std::vector<uint8_t>& b, float f) { Put<float>(b, offsetof(SentryGunBlock, m_BarrelAngle), f); }},
      {"target 48", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(SentryGunBlock, m_TargetZarn), 48); }},
      {"cursor -3", [](std::vector<uint8_t>& b, float) { Put<int32_t>(b, offsetof(SentryGunBlock, m_SweepCursor), -3); }},
  };
  for (const Bad& bad : kBad) {
    std::vector<uint8_t> block = saved;
    Put<int32_t>(block, offsetof(SentryGunBlock, m_Ammo), 3);  // a change that must not land
    bad.pfnSpoil(block, fNaN);
    world.ClearReports();
    p->RestoreData(block.data());
    EXPECT_TRUE(world.Reported("restored SentryGunPayload block refused")) << bad.pszWhat;
    EXPECT_EQ(std::memcmp(&before, &p->GetSentryBlock(), sizeof(before)), 0) << bad.pszWhat;
  }
  std::vector<uint8_t> good = saved;
  Put<int32_t>(good, offsetof(SentryGunBlock, m_Ammo), 3);
  p->RestoreData(good.data());
  EXPECT_EQ(p->GetSentryBlock().m_Ammo, 3);
}

TEST(SentryGunClipTimesTest, TheAimAndFootClipsFollowTheirAngles) {
  struct AimCase {
    float fDegrees, fPhase;
  };
  // A full turn spans two time units; angles wrap into 0..360.
  const AimCase kAim[] = {{0.0f, 0.0f}, {90.0f, 0.5f}, {180.0f, 1.0f}, {270.0f, 1.5f},
                          {-90.0f, 1.5f}, {360.0f, 0.0f}, {450.0f, 0.5f}};
  for (const AimCase& c : kAim) EXPECT_NEAR(SentryGunPayload::AimPhase(c.fDegrees), c.fPhase, 1e-5f) << c.fDegrees;
  struct FootCase {
    float fRadians, fTime;
  };
  // Level feet sit mid-clip; the clip runs from +50 degrees (0) to -50 (2)
  // and clamps beyond.
  const FootCase kFoot[] = {{0.0f, 1.0f},   {0.87266463f, 0.0f}, {-0.87266463f, 2.0f}, {1.5f, 0.0f},
                            {-1.5f, 2.0f},  {0.43633231f, 0.5f}};
  for (const FootCase& c : kFoot)
    EXPECT_NEAR(SentryGunPayload::FootAnimTime(c.fRadians), c.fTime, 1e-5f) << c.fRadians;
}

class SentryGunLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    payload_test_world::RegisterSoundClass();
    m_pWorld = std::make_unique<PayloadTestWorld>();
  }
  void TearDown() override {
    m_Drones.clear();
    m_pWorld.reset();
    if (m_pClips != nullptr) m_pClips->Release();
  }
  SentryGunPayload* Drop(int32_t iKind = PayloadEnum::kPayload_SentryGun, int32_t iFacing = 1, int32_t iTeam = -1) {
    const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(iKind, afPosVel, -1);
    drop.m_Facing = iFacing;
    drop.m_OwnerTeam = iTeam;
    return static_cast<SentryGunPayload*>(m_pWorld->SpawnDrop(drop));
  }
  // The gun's mesh takes a clip library of these names (one second each)
  // and the gun is dropped again, which looks its clips up.
  void GiveClips(SentryGunPayload* p, std::vector<const char*> names, int32_t iFacing = 1, int32_t iTeam = -1) {
    m_pClips = static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>());
    for (const char* psz : names) m_pClips->AddClip(XAnimClipInfo{psz, 1.0f}, nullptr);
    ASSERT_NE(p->GetPayloadMesh(), nullptr);
    p->GetPayloadMesh()->SetClipLibrary(m_pClips);
    const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
    PayloadDrop drop(p->GetPayloadID(), afPosVel, -1);
    drop.m_Facing = iFacing;
    drop.m_OwnerTeam = iTeam;
    p->Drop(drop);
  }
  // Two teams, each its own alliance.
  static void TwoTeamsEachItsOwnAlliance() {
    MatchSpec::SetNumTeams(2);
    MatchSpec::SetNumAlliances(2);
    for (uint32_t a = 0; a < 2; ++a) {
      MatchSpec::SetNumAllianceTeams(a, 1);
      MatchSpec::SetAllianceTeam(a, 0, a);
    }
  }
  static bool Playing(const SentryGunPayload* p, int32_t iSound) {
    const BaseSound* pSound = p->GetSound(iSound);
    return pSound != nullptr && pSound->IsPlaying();
  }
  DronePayload* Launch(float x, float y, int32_t iTeam) {
    QebPtr<DronePayload> p = new DronePayload;
    m_pWorld->m_pRoot->AddChild(p.Get());
    if (p->GetPhysicsMan() == nullptr) p->Initialize();
    const float afPosVel[4] = {x, y, 0.0f, 0.0f};
    PayloadDrop drop(0, afPosVel, -1);
    drop.m_OwnerTeam = iTeam;
    drop.m_SpawnTime = m_pWorld->m_pTaskMan->GetLogicalTime();
    p->Drop(drop);
    p->Resume();
    m_Drones.push_back(p);
    return p.Get();
  }

  std::unique_ptr<PayloadTestWorld> m_pWorld;
  XAnimClipLibrary* m_pClips = nullptr;
  std::vector<QebPtr<DronePayload>> m_Drones;
};

TEST_F(SentryGunLookTest, FacingStartsTheAimClipAtTimeZeroOrOneAndTheTeamPlaysItsColour) {
  const std::vector<const char*> kClips = {"Activate", "Idle", "Aim", "Firing", "Alert",
                                           "Team1", "Team2", "Team3", "Team4", "Team5", "Team6"};
  for (const int32_t iFacing : {1, 0}) {
    SentryGunPayload* p = Drop(PayloadEnum::kPayload_SentryGun, iFacing);
    ASSERT_NE(p, nullptr);
    GiveClips(p, kClips, iFacing, 1);
    const BaseMesh* pMesh = p->GetPayloadMesh();
    const int32_t iAim = p->GetAnimIDOf(SentryGunPayload::kAnim_Aim);
    ASSERT_NE(iAim, -1);
    EXPECT_FLOAT_EQ(pMesh->GetAnimationTime(iAim), iFacing == 1 ? 0.0f : 1.0f) << iFacing;
    EXPECT_FLOAT_EQ(p->GetSentryBlock().m_AimAnimPhase, iFacing == 1 ? 0.0f : 1.0f);
    // Team 1's colour index names its clip; it plays held.
    const uint32_t uColour = MatchSpec::GetTeamColourIndex(1);
    char szTeam[8];
    std::snprintf(szTeam, sizeof szTeam, "Team%u", uColour + 1);
    EXPECT_TRUE(pMesh->IsAnimationPlaying(pMesh->FindDescriptorAnimation(szTeam))) << szTeam;
    // Booting plays the activation clip as the state clip.
    EXPECT_EQ(p->GetSentryBlock().m_StateAnim, p->GetAnimIDOf(SentryGunPayload::kAnim_Activate));
    m_pClips->Release();
    m_pClips = nullptr;
    p->RemoveFromPlay();
  }
}

TEST_F(SentryGunLookTest, BootingEndsOnceTheActivationClipHasPlayedThenTheIdleClipLoops) {
  SentryGunPayload* p = Drop();
  ASSERT_NE(p, nullptr);
  GiveClips(p, {"Activate", "Idle", "Aim"});
  const BaseMesh* pMesh = p->GetPayloadMesh();
  const int32_t iActivate = p->GetAnimIDOf(SentryGunPayload::kAnim_Activate);
  ASSERT_TRUE(pMesh->IsAnimationPlaying(iActivate));
  // The data's boot time is 2 s; the clip (1 s) has played by then.
  int iScanTick = -1;
  for (int i = 1; i <= 300 && iScanTick < 0; ++i) {
    m_pWorld->Tick();
    if (p->GetSentryBlock().m_State == SentryGunPayload::kSentryState_Scanning) iScanTick = i;
  }
  EXPECT_NEAR(iScanTick, 120, 1);  // (the time in state is summed in floats)
  m_pWorld->Tick();
  const int32_t iIdle = p->GetAnimIDOf(SentryGunPayload::kAnim_Idle);
  EXPECT_EQ(p->GetSentryBlock().m_StateAnim, iIdle);
  EXPECT_TRUE(pMesh->IsAnimationPlaying(iIdle));
  EXPECT_TRUE(pMesh->IsAnimationLooping(iIdle));
  EXPECT_FALSE(pMesh->IsAnimationPlaying(iActivate));
}

TEST_F(SentryGunLookTest, AMeshWithoutTheTeamClipOrNotReadyIsReported) {
  SentryGunPayload* p = Drop();
  ASSERT_NE(p, nullptr);
  // No clips yet: a name asked of the mesh is reported and answers -1.
  m_pWorld->ClearReports();
  EXPECT_EQ(p->GetAnimID("Aim"), -1);
  EXPECT_TRUE(m_pWorld->Reported("BaseVehicle::GetAnimID called before mesh was ready!"));
  m_pWorld->ClearReports();
  GiveClips(p, {"Aim", "Idle"}, 1, 0);
  EXPECT_TRUE(m_pWorld->Reported("(uAnimID != BaseMesh::kInvalidAnim) && \"Invalid Anim Name\""));
  // The missing clips are skipped: no activation clip, the aim clip still set.
  EXPECT_EQ(p->GetAnimIDOf(SentryGunPayload::kAnim_Activate), -1);
  EXPECT_NE(p->GetAnimIDOf(SentryGunPayload::kAnim_Aim), -1);
}

TEST_F(SentryGunLookTest, SoundsPlayByEventAndLoopsStopWithTheirState) {
  SentryGunPayload* p = Drop();
  ASSERT_NE(p, nullptr);
  for (int32_t i = 0; i < SentryGunPayload::kNumSounds; ++i)
    EXPECT_NE(p->GetSound(i), nullptr) << SentryGunPayload::kSoundKeys[i];
  p->SetState(0.0f, SentryGunPayload::kSentryState_Firing);
  EXPECT_TRUE(Playing(p, SentryGunPayload::kSound_StartFiring));
  EXPECT_TRUE(Playing(p, SentryGunPayload::kSound_ServoLoop));
  EXPECT_FALSE(Playing(p, SentryGunPayload::kSound_StopFiring));
  p->SetState(0.0f, SentryGunPayload::kSentryState_LostTarget);
  EXPECT_TRUE(Playing(p, SentryGunPayload::kSound_StopFiring));
  EXPECT_TRUE(Playing(p, SentryGunPayload::kSound_ServoRelease));
  EXPECT_FALSE(Playing(p, SentryGunPayload::kSound_ServoLoop));
  // Tracking (a state that aims) keeps its loop playing; the barrel is on
  // its (absent) target at once, so the gun fires again.
  p->SetState(0.0f, SentryGunPayload::kSentryState_Locking);
  m_pWorld->Tick();
  EXPECT_TRUE(Playing(p, SentryGunPayload::kSound_TrackingLoop));
  EXPECT_EQ(p->GetSentryBlock().m_State, SentryGunPayload::kSentryState_Firing);
  EXPECT_TRUE(Playing(p, SentryGunPayload::kSound_ServoLoop));
  // Disabled stops every loop.
  p->SetState(0.0f, SentryGunPayload::kSentryState_Disabled);
  m_pWorld->Tick();
  for (const int32_t i : {SentryGunPayload::kSound_TrackingLoop, SentryGunPayload::kSound_ServoLoop,
                          SentryGunPayload::kSound_Fire, SentryGunPayload::kSound_StartFiring})
    EXPECT_FALSE(Playing(p, i)) << SentryGunPayload::kSoundKeys[i];
}

TEST_F(SentryGunLookTest, AGunWhoseDataNamesNoSoundsMakesNoSoundObjects) {
  m_pWorld.reset();
  m_pWorld = std::make_unique<PayloadTestWorld>([] {
    for (const char* psz : SentryGunPayload::kSoundKeys) PayloadTestWorld::SetTweak(9, psz, "");
  });
  SentryGunPayload* p = Drop();
  ASSERT_NE(p, nullptr);
  for (int32_t i = 0; i < SentryGunPayload::kNumSounds; ++i) EXPECT_EQ(p->GetSound(i), nullptr);
  // Every step that would play one skips it.
  p->SetState(0.0f, SentryGunPayload::kSentryState_Firing);
  p->SetState(0.0f, SentryGunPayload::kSentryState_LostTarget);
  m_pWorld->Tick(10);
  EXPECT_EQ(p->GetSentryBlock().m_State, SentryGunPayload::kSentryState_LostTarget);
}

TEST_F(SentryGunLookTest, TheDamageEffectStartsOncePerDropAtTheHealthFactor) {
  SentryGunPayload* p = Drop();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->GetMaxHealth(), 60);  // DamageHealthFactor 0.3: at 18 left or below
  struct Step {
    int32_t iDamage;
    bool bStarted;
  };
  const Step kSteps[] = {{20, false}, {21, false}, {1, true}, {5, true}};
  for (const Step& step : kSteps) {
    p->AddPendingDamage(step.iDamage, 0);
    EXPECT_EQ((p->GetSentryBlock().m_Flags & SentryGunPayload::kFlag_DamageEffect) != 0, step.bStarted)
        << step.iDamage;
  }
  const float afPosVel[4] = {100.0f, 30.0f, 0.0f, 0.0f};
  PayloadDrop drop(PayloadEnum::kPayload_SentryGun, afPosVel, -1);
  p->Drop(drop);
  EXPECT_EQ(p->GetSentryBlock().m_Flags & SentryGunPayload::kFlag_DamageEffect, 0);
}

TEST_F(SentryGunLookTest, TheCameraInterestFollowsTheState) {
  SentryGunPayload* p = Drop();
  ASSERT_NE(p, nullptr);
  struct Case {
    int32_t iState, iInterest;
  };
  // The gun lies still; firing and out of ammunition keep what they had.
  const Case kCases[] = {{SentryGunPayload::kSentryState_Scanning, 2},  {SentryGunPayload::kSentryState_Locking, 8},
                         {SentryGunPayload::kSentryState_LostTarget, 5}, {SentryGunPayload::kSentryState_OutOfAmmo, 5},
                         {SentryGunPayload::kSentryState_Disabled, 2}};
  for (const Case& c : kCases) {
    p->SetState(0.0f, c.iState);
    p->UpdateInterest();
    EXPECT_EQ(p->DestructibleEntity::GetActivityInterest(), c.iInterest) << c.iState;
  }
}

TEST_F(SentryGunLookTest, AMovingEnemyDroneInSightIsATargetAndAStillOneIsNot) {
  // The gun is team 0's, the drone team 1's.
  TwoTeamsEachItsOwnAlliance();
  SentryGunPayload* p = Drop(PayloadEnum::kPayload_SentryGun, 1, 0);
  ASSERT_NE(p, nullptr);
  DronePayload* pDrone = Launch(200.0f, 30.0f, 1);
  ASSERT_NE(p->GetPhysicsMan(), nullptr);
  ASSERT_EQ(p->GetPhysicsMan()->GetTypeListCount(TaskType_Drone), 1u);
  struct Case {
    const char* pszWhat;
    float vx;
    bool bMustMove, bTarget;
  };
  const Case kCases[] = {
      {"standing still, looked for", 0.0f, true, false},
      {"moving, looked for", 2.0f, true, true},
      {"standing still, already locked", 0.0f, false, true},
  };
  for (const Case& c : kCases) {
    pDrone->SetVelocityXY(c.vx, 0.0f);
    p->ClearTarget();
    EXPECT_EQ(p->CheckDroneTarget(0, c.bMustMove), c.bTarget) << c.pszWhat;
    EXPECT_EQ(p->GetSentryBlock().m_TargetDrone, c.bTarget ? 0 : -1) << c.pszWhat;
  }
  // The aim point: the drone's position with half its height added.
  const CollisionVec2 at = p->GetDroneAimPoint(0);
  EXPECT_FLOAT_EQ(at.x, pDrone->GetPosition().x);
  EXPECT_FLOAT_EQ(at.y, pDrone->GetPosition().y + pDrone->GetCollisionSize().y * 0.5f);
  // A drone of the gun's own alliance is never a target.
  pDrone->SetVelocityXY(2.0f, 0.0f);
  p->SetTeam(1);
  p->ClearTarget();
  EXPECT_FALSE(p->CheckDroneTarget(0, true));
  p->SetTeam(0);
  // An entry out of the list, and an entity of the list that is no drone.
  EXPECT_FALSE(p->CheckDroneTarget(1, false));
  m_pWorld->AddEntity(TaskType_Drone, 220.0f, 30.0f);
  EXPECT_FALSE(p->CheckDroneTarget(1, false));
}


// A locked drone is led by once its world velocity (a creature by twice
// its own).
TEST_F(SentryGunLookTest, TheGunLeadsALockedDroneByItsVelocity) {
  TwoTeamsEachItsOwnAlliance();
  SentryGunPayload* p = Drop(PayloadEnum::kPayload_SentryGun, 1, 0);
  ASSERT_NE(p, nullptr);
  DronePayload* pDrone = Launch(250.0f, 30.0f, 1);
  ASSERT_TRUE(p->CheckDroneTarget(0, false));
  p->SetState(0.0f, SentryGunPayload::kSentryState_Locking);
  pDrone->SetVelocityXY(0.0f, 40.0f);
  m_pWorld->Tick();
  ASSERT_EQ(p->GetSentryBlock().m_TargetDrone, 0);
  const CollisionVec2 aim = p->GetDroneAimPoint(0);
  const CollisionVec2 v = pDrone->GetWorldVelocity();
  ASSERT_NE(v.y, 0.0f);
  const CollisionVec2 m = p->GetMuzzle();
  const float fLed = std::atan2(aim.y + v.y - m.y, aim.x + v.x - m.x) * 57.29578f;
  const float fTwice = std::atan2(aim.y + 2.0f * v.y - m.y, aim.x + 2.0f * v.x - m.x) * 57.29578f;
  ASSERT_GT(std::fabs(fLed - fTwice), 1.0f);
  EXPECT_NEAR(p->GetSentryBlock().m_DesiredAngle, fLed, 0.01f);
}

// A shot into the empty sky leaves no explosion and plays no impact sound,
// only its tracer; a shot at a vehicle explodes there and plays the
// vehicle's impact sound at the gun.
TEST_F(SentryGunLookTest, AShotThatHitsNothingMakesNoExplosionAndNoImpactSound) {
  SentryGunPayload* p = Drop();
  ASSERT_NE(p, nullptr);
  p->OnTurnStart();
  const int32_t iAmmo = p->GetSentryBlock().m_Ammo;
  ASSERT_GT(iAmmo, 1);
  const uint32_t uBefore = m_pWorld->m_pExplosions->GetQueuedCount();
  p->FireBullet();
  EXPECT_EQ(p->GetSentryBlock().m_Ammo, iAmmo - 1);
  EXPECT_EQ(m_pWorld->m_pExplosions->GetQueuedCount(), uBefore);
  for (const int32_t i : {SentryGunPayload::kSound_ImpactLandscape, SentryGunPayload::kSound_ImpactVehicle,
                          SentryGunPayload::kSound_ImpactWater})
    EXPECT_FALSE(Playing(p, i)) << SentryGunPayload::kSoundKeys[i];
  EXPECT_TRUE(Playing(p, SentryGunPayload::kSound_Fire));
  EXPECT_EQ(p->GetTracers().GetQueuedCount(), 1);

  // The barrel points right, level with the muzzle: a vehicle there.
  const CollisionVec2 m = p->GetMuzzle();
  m_pWorld->AddEntity(TaskType_Vehicle, m.x + 100.0f, -m.y);
  p->SnapSweepRange();
  m_pWorld->Tick();
  p->FireBullet();
  EXPECT_EQ(m_pWorld->m_pExplosions->GetQueuedCount(), uBefore + 1);
  EXPECT_TRUE(Playing(p, SentryGunPayload::kSound_ImpactVehicle));
  EXPECT_FALSE(Playing(p, SentryGunPayload::kSound_ImpactLandscape));
}

// The gun's own impact: no sound at a speed of 0.1 or less; above it the
// "Velocity" parameter is the speed over 20, full from 20 on.
TEST_F(SentryGunLookTest, TheGunImpactSoundNeedsSomeSpeedAndIsFullFromTwenty) {
  SentryGunPayload* p = Drop();
  ASSERT_NE(p, nullptr);
  const BaseSound* pSound = p->GetSound(SentryGunPayload::kSound_GunImpact);
  ASSERT_NE(pSound, nullptr);
  for (const float fSpeed : {0.05f, 0.5f, 8.0f, 60.0f, 400.0f}) {
    m_pWorld->Tick();  // the last one's sound is done with
    if (pSound->IsPlaying()) const_cast<BaseSound*>(pSound)->Stop(1);
    p->SetVelocityXY(fSpeed, 0.0f);
    p->Collide(nullptr, 0);
    // Measured after the bounce.
    const CollisionVec2 v = p->GetVelocity();
    const float fAfter = std::sqrt(v.x * v.x + v.y * v.y);
    EXPECT_EQ(pSound->IsPlaying(), fAfter > 0.1f) << fSpeed;
    if (fAfter > 0.1f) {
      EXPECT_STREQ(pSound->GetData().m_ParameterName, "Velocity") << fSpeed;
      EXPECT_FLOAT_EQ(pSound->GetData().m_fParameterValue, std::min(fAfter / 20.0f, 1.0f)) << fSpeed;
    }
  }
}

// The debug view: the aim line and the two cone lines, or the aim line and
// a 32-segment circle for an all-round gun; the KX7 adds its launch circle.
TEST_F(SentryGunLookTest, TheDebugViewDrawsTheAimAndTheConeOrACircle) {
  struct Case {
    int32_t iKind;
    float fCone;
    int32_t iLines;
  };
  const Case kCases[] = {{PayloadEnum::kPayload_SentryGun, 120.0f, 3},
                         {PayloadEnum::kPayload_SentryGun, 360.0f, 1 + 32},
                         {PayloadEnum::kPayload_KX7SentryGun, 120.0f, 3 + 32},
                         {PayloadEnum::kPayload_KX7SentryGun, 400.0f, 1 + 32 + 32}};
  for (const Case& c : kCases) {
    SentryGunPayload* p = Drop(c.iKind);
    ASSERT_NE(p, nullptr);
    SentryGunPayload::Tuning t{400.0f, c.fCone, 0.0f, 2.0f, 30.0f, 180.0f, 8u, 0.2f, 0.0f, 4u, 10.0f, 10.0f, 3u};
    p->SetTuning(t);
    p->SetDebugView(true);
    p->DrawDebug();
    EXPECT_EQ(p->GetDebugLineCount(), c.iLines) << c.iKind << " " << c.fCone;
    EXPECT_FLOAT_EQ(p->GetSentryBlock().m_DebugLength, 400.0f);
    p->RemoveFromPlay();
    m_pWorld->Tick();
  }
}

// The slope probe's normal gives the feet their angle; a zero normal has no
// direction: it is reported and the feet keep the angle they had.
TEST_F(SentryGunLookTest, AZeroSlopeNormalKeepsTheFeetsAngle) {
  struct Case {
    CollisionVec2 normal;
    float fPrevious, fAngle;
    bool bReported;
  };
  const Case kCases[] = {{{0.0f, 3.0f}, 0.3f, 0.0f, false},
                         {{3.0f, 3.0f}, 0.0f, 0.78539819f, false},
                         {{-2.0f, 6.0f}, 0.0f, -0.32175055f, false},
                         {{0.0f, 0.0f}, 0.4f, 0.4f, true}};
  for (const Case& c : kCases) {
    m_pWorld->ClearReports();
    EXPECT_NEAR(SentryGunPayload::FootAngleOnSlope(c.normal, c.fPrevious), c.fAngle, 1e-6f) << c.normal.x;
    EXPECT_EQ(m_pWorld->Reported("x * x + y * y != 0.0f"), c.bReported) << c.normal.x;
  }
}

TEST_F(SentryGunLookTest, TheKX7LaunchesOnePeriodAfterFiringStartsThenEveryPeriod) {
  auto* p = static_cast<KX7SentryGunPayload*>(Drop(PayloadEnum::kPayload_KX7SentryGun));
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->GetClass()->IsKindOf(&KX7SentryGunPayload::c_class));
  EXPECT_EQ(p->GetEquipID(), 99);
  KX7SentryGunPayload::AlternateTuning t = p->GetAlternateTuning();
  EXPECT_EQ(t.m_Kind, PayloadEnum::kPayload_KX7Bazooka);  // its data's
  t.m_Period = 0.5f;
  p->SetAlternateTuning(t);
  p->OnTurnStart();
  p->SetState(0.0f, SentryGunPayload::kSentryState_Firing);
  EXPECT_FLOAT_EQ(p->GetKX7Block().m_AlternateTimer, 0.5f);
  std::vector<int> launchTicks;
  for (int i = 1; i <= 90 && p->GetSentryBlock().m_State == SentryGunPayload::kSentryState_Firing; ++i) {
    const uint32_t uBefore = p->GetAlternateLaunches();
    m_pWorld->Tick();
    if (p->GetAlternateLaunches() != uBefore) launchTicks.push_back(i);
  }
  ASSERT_GE(launchTicks.size(), 2u);
  EXPECT_EQ(launchTicks[0], 30);
  EXPECT_EQ(launchTicks[1], 60);
}

TEST_F(SentryGunLookTest, TheKX7LaunchPointMovesToTheOtherSideOfTheBarrelWhenAimingLeft) {
  for (const int32_t iFacing : {1, 0}) {
    auto* p = static_cast<KX7SentryGunPayload*>(Drop(PayloadEnum::kPayload_KX7SentryGun, iFacing));
    ASSERT_NE(p, nullptr);
    KX7SentryGunPayload::AlternateTuning t = p->GetAlternateTuning();
    t.m_DropOffsetY = 10.0f;
    t.m_AlternateOffset[0] = 14.0f;
    t.m_AlternateOffset[1] = 6.0f;
    p->SetAlternateTuning(t);
    const CollisionVec2 w = p->GetPosition();
    const CollisionVec2 at = p->GetAlternateLaunchPoint();
    // Along the barrel either way, and always on its upper side.
    EXPECT_NEAR(at.x, w.x + (iFacing == 1 ? 14.0f : -14.0f), 1e-3f) << iFacing;
    EXPECT_NEAR(at.y, w.y + 16.0f, 1e-3f) << iFacing;
    p->RemoveFromPlay();
  }
}

TEST_F(SentryGunLookTest, ARestoredKX7BlockWithATimerThatIsNotANumberIsRefused) {
  auto* p = static_cast<KX7SentryGunPayload*>(Drop(PayloadEnum::kPayload_KX7SentryGun));
  ASSERT_NE(p, nullptr);
  std::vector<uint8_t> saved(p->GetDataSize());
  ASSERT_EQ(p->SaveData(saved.data()), saved.size());
  Put<float>(saved, 0, std::numeric_limits<float>::infinity());
  m_pWorld->ClearReports();
  p->RestoreData(saved.data());
  EXPECT_TRUE(m_pWorld->Reported("restored KX7SentryGunPayload block refused"));
  Put<float>(saved, 0, 0.25f);
  p->RestoreData(saved.data());
  EXPECT_FLOAT_EQ(p->GetKX7Block().m_AlternateTimer, 0.25f);
}

TEST_F(SentryGunLookTest, TheMiniGunIsASentryOfItsOwnClass) {
  EXPECT_TRUE(SentryMiniGunPayload::c_class.IsKindOf(&SentryGunPayload::c_class));
  QebPtr<SentryMiniGunPayload> p = new SentryMiniGunPayload;
  EXPECT_EQ(p->GetEquipID(), 9);
  EXPECT_EQ(p->GetSentryBlock().m_State, SentryGunPayload::kSentryState_Booting);
}

}  // namespace

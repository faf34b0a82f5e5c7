// The hit-scan guns: the ray's distance to what it meets, the first bullet
// along the aim, a downward miss ending in the water, the vehicle push
// factor, and the timed gun's bullet times (an empty list fires nothing).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GadgetTestSupport.h"
#include "game/audio/BaseSound.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/DirectFireGadget.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/TimedDirectFireGadget.h"
#include "game/match/BaseTurnStats.h"
#include "game/render/BaseMesh.h"
#include "game/render/PostProcessor.h"
#include "game/world/DestructibleEntity.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "tests/game/effects/EffectsTestSupport.h"
#include "tests/game/world/PhysicsWorldTestSupport.h"
#include "tests/support/MatchSpecSetup.h"

namespace {

using namespace GadgetInputEvents;

class DirectFireGadgetTest : public gadgettest::GadgetManFixture {
 protected:
  void SetUp() override {
    // The guns' firing sounds, as the program registers the sound class.
    if (Qebmo::GetInstance()->FindClass(CLSID_BaseSound) == nullptr)
      Qebmo::GetInstance()->RegisterClass(&BaseSound::c_class);
    GadgetManFixture::SetUp();
  }
  void TearDown() override {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    GadgetManFixture::TearDown();
  }
  void Start(int32_t iKind, const std::string& strKeys, float fAimDegrees = 90.0f,
             const std::string& strEquipKeys = "") {
    if (m_pGadget != nullptr && m_pGadget->IsSelected()) m_pGadget->Deselect(&m_Params);
    m_pDatum = gadgettest::ParseEquip(std::string(kGunKeys) + strKeys, strEquipKeys);
    ASSERT_TRUE(m_pDatum);
    m_pGadget = static_cast<DirectFireGadget*>(m_pMan->GetGadget(iKind));
    ASSERT_TRUE(m_pGadget->GetClass()->IsKindOf(&DirectFireGadget::c_class));
    m_pGadget->SetUp(EquipEnum::kEquip_Shotgun, m_pDatum.Get());
    m_pGadget->Select(&m_Params);
    m_pMan->GetAimAngleHelper()->SetAimAngle(1, fAimDegrees);
  }
  void Tick() {
    m_Params.m_Time += 1.0f / 60.0f;
    m_Params.ResetOutput();
    m_pGadget->UpdateGadget(m_Params);
    gadgettest::Send(kClear, nullptr, 0.0f);
  }
  // Ready, the press, the three ticks of deployment: firing.
  void PressAndDeploy() {
    Tick();
    gadgettest::Send(kPositive, "ZarnFireWeapon");
    Tick();
    ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kDeploying);
    for (int i = 0; i < 3; ++i) Tick();
    ASSERT_EQ(m_pGadget->GetState(), AngledGadget::kFiring);
  }

  static constexpr const char* kGunKeys =
      "DirectFireMaxRange = 500.0; DropRadialOffset = { x = 0.0; y = 0.0; } DropOriginOffset = { x = 0.0; y = 0.0; } "
      "DelayBetweenBullets = 0.1; ManualFireOfBullets = false; VehiclePushScalar = 0.25; AlwaysPushUp = false; "
      "AllowMoveBetweenShots = false; ShockRangeMin = 10.0; PushRangeMin = 10.0; PushForceMax = 8.0; ";
  QebPtr<QebScript::Datum> m_pDatum;
  DirectFireGadget* m_pGadget = nullptr;
  GadgetParams m_Params = gadgettest::StandingParams();
};

TEST_F(DirectFireGadgetTest, TheHitDistanceIsTheRootLessAHalfAndMinusOneOnAMiss) {
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 200.0f, 0.0f, 0xFFFFFFFFu);
  Start(GadgetMan::kGadget_DirectFire, "NumBullets = 1; ScatterAngle = 0.0;");
  float r[4];
  CollisionRect box;
  ASSERT_TRUE(GadgetEntityScan::GetWorldRect(world.m_Entities[0].Get(), box));
  (void)r;
  int32_t iKind = 0;
  XVector2f pos, vel;
  const float fHit = m_pGadget->GetHitDistance(-1, -1, XVector2f{100.0f, 0.0f}, XVector2f{1.0f, 0.0f}, iKind, pos, vel);
  // The ray enters the box within one step of its left edge.
  const float fEdge = box.left - 100.0f;
  EXPECT_GE(fHit, fEdge - 0.5f - 1e-4f);
  EXPECT_LE(fHit, fEdge + 0.5f + 1e-4f);
  EXPECT_EQ(iKind, TaskType_Crate);
  EXPECT_FLOAT_EQ(pos.x, 200.0f);
  // From just outside the edge the distance is at least half the root.
  const float fNear =
      m_pGadget->GetHitDistance(-1, -1, XVector2f{box.left - 0.6f, 0.0f}, XVector2f{1.0f, 0.0f}, iKind, pos, vel);
  EXPECT_GE(fNear, 0.0f);
  EXPECT_LT(fNear, 1.0f);
  // Away from it: a miss, the kind left as it was and zero vectors.
  iKind = 77;
  EXPECT_FLOAT_EQ(
      m_pGadget->GetHitDistance(-1, -1, XVector2f{100.0f, 0.0f}, XVector2f{-1.0f, 0.0f}, iKind, pos, vel), -1.0f);
  EXPECT_EQ(iKind, 77);
  EXPECT_FLOAT_EQ(pos.x, 0.0f);
  EXPECT_FLOAT_EQ(vel.x, 0.0f);
}

// Every bullet brings the gun's explosion screen effects, a miss as well as
// a hit; a thinking computer player's bullets show nothing.
TEST_F(DirectFireGadgetTest, EachBulletLoadsTheGunsScreenEffectsOutsideSimulations) {
  PostProcessor::DestroyInstance();
  Start(GadgetMan::kGadget_DirectFire, "NumBullets = 2; ScatterAngle = 0.0;", 90.0f,
        gadgettest::kExplosionScreenEffect);
  PressAndDeploy();
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);  // nothing before the first bullet
  for (int i = 0; i < 3 && m_pGadget->GetShotsRemaining() == 2u; ++i) Tick();
  ASSERT_EQ(m_pGadget->GetShotsRemaining(), 1u);
  EXPECT_EQ(m_pGadget->GetDirectData().m_LastHitKind, 0);  // nothing in the way
  ASSERT_NE(PostProcessor::PeekInstance(), nullptr);
  EXPECT_TRUE(PostProcessor::PeekInstance()->GetSlot(0).GetPending());
  EXPECT_EQ(PostProcessor::PeekInstance()->GetSlot(0).m_Type, kPostEffect_Vivid);
  PostProcessor::DestroyInstance();
}

// With the turn clock at 0 an automatic burst stops after the bullet of
// that tick; in a timed level (match type 1, clocks counting up) it fires
// every bullet.
TEST_F(DirectFireGadgetTest, ARunOutTurnClockStopsTheBurstExceptInATimedLevel) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  const struct {
    int32_t m_iMatchType;
    uint32_t m_uFired;
  } kCases[] = {{0, 1u}, {1, 3u}};
  for (const auto& c : kCases) {
    matchspec_test::OpenRepairedForEdit();
    MatchSpec::SetType(static_cast<eMatchType>(c.m_iMatchType));
    MatchSpecDebug::EndHack();
    pStats->SetTurnTime(30.0f);
    Start(GadgetMan::kGadget_DirectFire, "NumBullets = 3; ScatterAngle = 0.0;");
    const uint32_t uBefore = m_pGadget->GetBulletsFired();
    PressAndDeploy();
    pStats->SetTurnTime(0.0f);
    for (int i = 0; i < 60 && m_pGadget->GetState() == AngledGadget::kFiring; ++i) Tick();
    EXPECT_EQ(m_pGadget->GetBulletsFired() - uBefore, c.m_uFired) << c.m_iMatchType;
    EXPECT_NE(m_pGadget->GetState(), AngledGadget::kFiring) << c.m_iMatchType;
  }
  MatchSpec::Kill();
}

TEST_F(DirectFireGadgetTest, TheFirstBulletFliesAlongTheAimAndTheScatterMovesOnlyLaterOnes) {
  m_Params.m_PosY = -50.0f;  // world y 50
  Start(GadgetMan::kGadget_DirectFire, "NumBullets = 3; ScatterAngle = 40.0;");
  PressAndDeploy();
  Tick();
  ASSERT_EQ(m_pGadget->GetBulletsFired(), 1u);
  EXPECT_FLOAT_EQ(m_pGadget->GetLastTracerEnd().y, 50.0f);  // level, as aimed
  EXPECT_FLOAT_EQ(m_pGadget->GetLastTracerEnd().x, 600.0f);
  XVector2f aim;
  const float fAfter = m_pMan->GetAimAngleHelper()->GetAimVector(1, &aim);
  EXPECT_NEAR(fAfter, 90.0f, 20.0f + 1e-3f);
  for (int i = 0; i < 30 && m_pGadget->GetBulletsFired() < 2; ++i) Tick();
  ASSERT_EQ(m_pGadget->GetBulletsFired(), 2u);
  // The second bullet follows the moved aim, from the muzzle it left (the
  // muzzle turns with the aim, so it is not where the first one left).
  // The direction is the aim helper's vector for that angle (its fast
  // sine and cosine are a few hundredths of a degree off the exact angle).
  const XVector2f end = m_pGadget->GetLastTracerEnd();
  const XVector2f muzzle{m_pGadget->GetDirectData().m_MuzzleX, m_pGadget->GetDirectData().m_MuzzleY};
  const float fLength = std::hypot(end.x - muzzle.x, end.y - muzzle.y);
  const float fAimLength = std::hypot(aim.x, aim.y);
  ASSERT_GT(fLength, 0.0f);
  EXPECT_NEAR((end.x - muzzle.x) / fLength, aim.x / fAimLength, 1e-4f);
  EXPECT_NEAR((end.y - muzzle.y) / fLength, aim.y / fAimLength, 1e-4f);
  const float fAngle = std::atan2(end.x - muzzle.x, end.y - muzzle.y) * 180.0f / 3.14159265f;
  EXPECT_NEAR(fAngle, fAfter, 0.1f);
}

TEST_F(DirectFireGadgetTest, ADownwardMissEndsInTheWaterAtWaterLevelWithoutAnExplosion) {
  QebPtr<BaseTurnStats> pStats = new BaseTurnStats;
  pStats->SetWaterLevel(-300.0f, false);  // world y -300
  pStats->SetTurnTime(30.0f);
  Start(GadgetMan::kGadget_DirectFire, "NumBullets = 1; ScatterAngle = 0.0;", 135.0f);
  PressAndDeploy();
  Tick();
  ASSERT_EQ(m_pGadget->GetBulletsFired(), 1u);
  EXPECT_EQ(m_pGadget->GetDirectData().m_LastHitKind, TaskType_Ocean);
  EXPECT_NEAR(m_pGadget->GetLastTracerEnd().y, -300.0f, 1e-3f);
  // About 45 degrees down from (100, -200): about 100 more units across,
  // exactly along the aim.
  XVector2f a;
  m_pMan->GetAimAngleHelper()->GetAimVector(1, &a);
  EXPECT_NEAR(m_pGadget->GetLastTracerEnd().x, 100.0f + (-100.0f / a.y) * a.x, 1e-2f);
  EXPECT_NEAR(m_pGadget->GetLastTracerEnd().x, 200.0f, 0.5f);
  EXPECT_EQ(m_pGadget->GetDirectData().m_ImpactWaterDue, 1);
  EXPECT_FLOAT_EQ(m_pGadget->GetLastPushForceMax(), 0.0f);
  m_pGadget->Deselect(&m_Params);
  pStats = nullptr;
}

TEST_F(DirectFireGadgetTest, AHitOnAVehicleScalesThePushAndOtherHitsDoNot) {
  struct Case {
    int32_t iType;
    float fPush;
  };
  const Case kCases[] = {{TaskType_Crate, 8.0f}, {TaskType_Vehicle, 2.0f}, {TaskType_StaticGun, 2.0f}};
  m_Params.m_PosY = 0.0f;
  for (const Case& c : kCases) {
    physics_world_test::PhysicsWorld world;
    world.Add(c.iType, CollisionMask_SmallBox, 200.0f, 0.0f, 0xFFFFFFFFu);
    Start(GadgetMan::kGadget_DirectFire, "NumBullets = 1; ScatterAngle = 0.0;");
    PressAndDeploy();
    Tick();
    ASSERT_EQ(m_pGadget->GetDirectData().m_LastHitKind, c.iType);
    EXPECT_FLOAT_EQ(m_pGadget->GetLastPushForceMax(), c.fPush) << c.iType;
    m_pGadget->Deselect(&m_Params);
  }
}

TEST_F(DirectFireGadgetTest, BulletTimesGiveTheDelaysFromEachBulletBefore) {
  struct Case {
    std::vector<float> times;
    std::vector<float> delays;
  };
  const Case kCases[] = {{{0.5f, 0.75f, 1.5f}, {0.5f, 0.25f, 0.75f}}, {{}, {}}, {{0.2f, 0.1f}, {0.2f, 0.0f}}};
  for (const Case& c : kCases) {
    const std::vector<float> d = TimedDirectFireGadget::DelaysFromTimes(c.times.data(), static_cast<uint32_t>(c.times.size()));
    ASSERT_EQ(d.size(), c.delays.size());
    for (size_t i = 0; i < d.size(); ++i) EXPECT_FLOAT_EQ(d[i], c.delays[i]) << i;
  }
  Start(GadgetMan::kGadget_TimedDirectFire, "BulletTimes = { t0 = 0.5; t1 = 0.75; t2 = 1.5; } ScatterAngle = 0.0;");
  auto* pTimed = static_cast<TimedDirectFireGadget*>(m_pGadget);
  ASSERT_EQ(pTimed->GetDelays().size(), 3u);
  EXPECT_EQ(pTimed->GetNumBullets(), 3u);
  EXPECT_FLOAT_EQ(pTimed->GetFirstBulletDelay(), 0.5f);
  EXPECT_FLOAT_EQ(pTimed->GetBulletDelay(), 0.25f);
  EXPECT_FLOAT_EQ(pTimed->GetBulletDelay(), 0.75f);
}

TEST_F(DirectFireGadgetTest, AnEmptyOrMissingBulletListDeploysWithoutBullets) {
  for (const char* pszKeys : {"BulletTimes = { }", "ScatterAngle = 0.0;"}) {
    Start(GadgetMan::kGadget_TimedDirectFire, pszKeys);
    auto* pTimed = static_cast<TimedDirectFireGadget*>(m_pGadget);
    EXPECT_EQ(pTimed->GetNumBullets(), 0u) << pszKeys;
    EXPECT_FLOAT_EQ(pTimed->GetFirstBulletDelay(), 0.0f);
    PressAndDeploy();
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(m_pGadget->GetBulletsFired(), 0u) << pszKeys;
    EXPECT_EQ(m_pGadget->GetDirectData().m_BulletsRemaining, 0u);
    EXPECT_NE(m_pGadget->GetState(), AngledGadget::kFiring);
    EXPECT_EQ(m_pGadget->GetDeploymentCount(), 1u);
  }
}

TEST_F(DirectFireGadgetTest, ABadGunBlockIsRefusedWhole) {
  Start(GadgetMan::kGadget_TimedDirectFire, "BulletTimes = { t0 = 0.5; }");
  const uint32_t kTimed = TimedDirectFireGadget::kOwnDataSize;
  gadgettest::ExpectRefusedWhole(*m_pGadget,
                                 {{4, 16},  // next beam
                                  {kTimed + offsetof(DirectFireGadget::DirectData, m_BulletsRemaining), 5},
                                  {kTimed + offsetof(DirectFireGadget::DirectData, m_LastHitKind), 99},
                                  {kTimed + offsetof(DirectFireGadget::DirectData, m_DeployCountdown), 4},
                                  {kTimed + DirectFireGadget::kOwnDataSize, 12}},  // angled state
                                 [&] {
                                   gadgettest::Send(kPositive, "ZarnFireWeapon");
                                   Tick();
                                 });
}

TEST_F(DirectFireGadgetTest, EachBulletQueuesATracerFromTheBarrelEndToWhereItStopped) {
  m_Params.m_PosY = -50.0f;
  Start(GadgetMan::kGadget_DirectFire,
        "NumBullets = 2; ScatterAngle = 0.0; HasTracer = true; "
        "TracerColour = { red = 1.0; green = 1.0; blue = 1.0; alpha = 1.0; } "
        "TracerColourVariation = { red = 0.0; green = 0.0; blue = 0.0; alpha = 0.0; } TracerThickness = 1.0; "
        "TracerThicknessVariation = 0.0; TracerSpeed = 50.0; TracerSpeedVariation = 0.0; TracerLength = 20.0; "
        "TracerLengthVariation = 0.0; BuckFire = false;");
  PressAndDeploy();
  for (int i = 0; i < 30 && m_pGadget->GetBulletsFired() < 2; ++i) {
    const uint32_t uBefore = m_pGadget->GetBulletsFired();
    Tick();
    if (m_pGadget->GetBulletsFired() == uBefore) continue;
    const BulletTracers& tracers = m_pGadget->GetTracers();
    ASSERT_EQ(tracers.GetQueuedCount(), static_cast<int32_t>(m_pGadget->GetBulletsFired()));
    const XVector2f* pShot = tracers.GetQueuedShot(tracers.GetQueuedCount() - 1);
    EXPECT_FLOAT_EQ(pShot[0].x, m_pGadget->GetBarrelEnd().x);
    EXPECT_FLOAT_EQ(pShot[0].y, m_pGadget->GetBarrelEnd().y);
    EXPECT_FLOAT_EQ(pShot[1].x, m_pGadget->GetLastTracerEnd().x);
    EXPECT_FLOAT_EQ(pShot[1].y, m_pGadget->GetLastTracerEnd().y);
  }
  EXPECT_EQ(m_pGadget->GetBulletsFired(), 2u);
  // Deselecting drops what is queued or live.
  m_pGadget->Deselect(&m_Params);
  EXPECT_EQ(m_pGadget->GetTracers().GetQueuedCount(), 0);
}

TEST_F(DirectFireGadgetTest, EachBulletStartsTheShellEffectAtTheBarrelEndTurnedWithTheAim) {
  effectstest::ScopedLibrary library;
  const effectstest::Catalogue catalogue = {{"Shells.txt", "File = shells.xml\n"}};
  effectstest::EffectsTree tree(catalogue);
  Start(GadgetMan::kGadget_DirectFire, "NumBullets = 2; ScatterAngle = 0.0; ShellEffect = \"Shells\";", 60.0f);
  PressAndDeploy();
  const float a = m_pMan->GetAimAngleHelper()->GetAimVector(1, nullptr);
  ASSERT_NE(a, 0.0f);
  Tick();
  ASSERT_EQ(m_pGadget->GetBulletsFired(), 1u);
  tree.Tick(false);  // the queued start runs
  const int32_t h = m_pGadget->GetDirectData().m_ShellEffect;
  ASSERT_GE(h, 0);
  const BaseParticleEffect::LogicalBlock& ld = tree.Effects().GetEffect(h)->GetLogicalBlock();
  EXPECT_FLOAT_EQ(ld.m_Rotation[2], -a * 3.14159265f / 180.0f);
  EXPECT_FLOAT_EQ(ld.m_Position[0], m_pGadget->GetBarrelEnd().x);
  EXPECT_FLOAT_EQ(ld.m_Position[1], -m_pGadget->GetBarrelEnd().y);
  m_pGadget->Deselect(&m_Params);
}

}  // namespace

// The laser sight: stretched from the barrel to what the aim meets, shown
// while the owner asks for it in states 1 to 7, recomputed only when the aim
// turns, and hidden with its flares when the gun is put away.
TEST_F(DirectFireGadgetTest, TheLaserSightReachesWhatTheAimMeetsWhileTheOwnerShowsIt) {
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 200.0f, 0.0f, 0xFFFFFFFFu);
  m_Params.m_PosY = 0.0f;
  Start(GadgetMan::kGadget_DirectFire,
        "NumBullets = 1; ScatterAngle = 0.0; LaserSightMesh = \"LaserSight\"; LaserFlareMesh = \"LaserFlare\"; "
        "LaserSightLength = 50.0; FireSound = \"Zarns/Weapons/ShotgunFire\";");
  ASSERT_TRUE(m_pGadget->HasLaserSight());
  BaseMesh* pLaser = m_pGadget->GetLaserMesh();
  BaseMesh* apFlares[2] = {m_pGadget->GetFlareMesh(0), m_pGadget->GetFlareMesh(1)};
  ASSERT_NE(pLaser, nullptr);
  ASSERT_NE(apFlares[0], nullptr);
  ASSERT_NE(apFlares[1], nullptr);
  EXPECT_STREQ(pLaser->GetLogicalData().m_Resource, "LaserSight");
  EXPECT_STREQ(pLaser->GetLogicalData().m_Layer, DirectFireGadget::kLaserLayer);
  EXPECT_STREQ(apFlares[1]->GetLogicalData().m_Resource, "LaserFlare");
  ASSERT_NE(m_pGadget->GetFireSound(), nullptr);
  EXPECT_STREQ(m_pGadget->GetFireSound()->GetSoundID(), "");
  // Without the owner's flag the sight stays dark and is not measured.
  Tick();
  EXPECT_FALSE(pLaser->IsVisible());
  EXPECT_FLOAT_EQ(m_pGadget->GetDirectData().m_LaserLength, 0.0f);
  m_Params.m_OwnerFlags.Set(DirectFireGadget::kOwner_ShowsLaser, true);
  Tick();
  int32_t iKind = 0;
  XVector2f pos, vel;
  const float fHit = m_pGadget->GetHitDistance(-1, -1, XVector2f{100.0f, 0.0f}, XVector2f{1.0f, 0.0f}, iKind, pos, vel);
  ASSERT_GT(fHit, 0.0f);
  const DirectFireGadget::DirectData& d = m_pGadget->GetDirectData();
  EXPECT_FLOAT_EQ(d.m_LaserLength, fHit);
  EXPECT_EQ(d.m_LastHitKind, TaskType_Crate);
  const BaseMeshLd& laser = pLaser->GetLogicalData();
  EXPECT_TRUE(pLaser->IsVisible());
  EXPECT_FLOAT_EQ(laser.m_Scale[0], -fHit / 50.0f);
  EXPECT_FLOAT_EQ(laser.m_Position[0], 100.0f);
  EXPECT_FLOAT_EQ(laser.m_Position[1], 0.0f);
  EXPECT_NEAR(laser.m_Rotation[2], -3.14159265f, 1e-5f);  // level, facing right
  // One flare at the barrel, one where the beam ends, both a quarter size.
  EXPECT_TRUE(apFlares[0]->IsVisible() && apFlares[1]->IsVisible());
  EXPECT_FLOAT_EQ(apFlares[0]->GetLogicalData().m_Position[0], 100.0f);
  EXPECT_NEAR(apFlares[1]->GetLogicalData().m_Position[0], 100.0f + fHit, 1e-3f);
  EXPECT_FLOAT_EQ(apFlares[1]->GetLogicalData().m_Scale[0], 0.25f);
  // The target moves away: an unchanged aim keeps the length it had.
  world.m_Entities[0]->SetLegacyPositionXY(260.0f, 0.0f);
  Tick();
  EXPECT_FLOAT_EQ(d.m_LaserLength, fHit);
  // Turned down and away from everything, it reaches across the world.
  m_pMan->GetAimAngleHelper()->SetAimAngle(1, 150.0f);
  Tick();
  const CollisionRect bounds = DestructibleEntity::GetWorldBounds();
  EXPECT_FLOAT_EQ(d.m_LaserLength, bounds.right - bounds.left);
  // The owner lets go of it: dark again, flares too.
  m_Params.m_OwnerFlags.Set(DirectFireGadget::kOwner_ShowsLaser, false);
  Tick();
  EXPECT_FALSE(pLaser->IsVisible() || apFlares[0]->IsVisible() || apFlares[1]->IsVisible());
  // Put away while shown: hidden and forgotten.
  m_Params.m_OwnerFlags.Set(DirectFireGadget::kOwner_ShowsLaser, true);
  Tick();
  ASSERT_TRUE(pLaser->IsVisible());
  m_pGadget->Deselect(&m_Params);
  EXPECT_FALSE(pLaser->IsVisible() || apFlares[0]->IsVisible() || apFlares[1]->IsVisible());
  EXPECT_FLOAT_EQ(d.m_LaserLength, 0.0f);
  EXPECT_FLOAT_EQ(d.m_LaserDirX, 0.0f);
  EXPECT_FLOAT_EQ(d.m_LaserDirY, 0.0f);
  // Selected again, the deployment plays the gun's own firing sound.
  m_pGadget->Select(&m_Params);
  PressAndDeploy();
  EXPECT_STREQ(m_pGadget->GetFireSound()->GetSoundID(), "Zarns/Weapons/ShotgunFire");
}

// The timed gun's beams: each bullet takes the next of sixteen meshes,
// stretched from the barrel to what the aim meets; a beam goes once its clip
// has run; the seventeenth bullet takes the first again.
TEST_F(DirectFireGadgetTest, EachTimedBulletShowsTheNextOfSixteenBeamsUntilItsClipHasRun) {
  physics_world_test::PhysicsWorld world;
  world.Add(TaskType_Crate, CollisionMask_SmallBox, 200.0f, 0.0f, 0xFFFFFFFFu);
  m_Params.m_PosY = 0.0f;
  std::string strTimes = "BulletTimes = {";
  for (int i = 0; i < 17; ++i) strTimes += " t" + std::to_string(i) + " = " + std::to_string(0.1f * float(i + 1)) + ";";
  Start(GadgetMan::kGadget_TimedDirectFire,
        strTimes + " } ScatterAngle = 0.0; BeamMesh = \"TimedBeam\"; BeamMeshLength = 20.0; PulseSize = 3.0;");
  auto* pTimed = static_cast<TimedDirectFireGadget*>(m_pGadget);
  // The beams' clip, as the mesh resource would hold it.
  QebPtr<XAnimClipLibrary> pClips = static_cast<XAnimClipLibrary*>(QebCreateTracked<XAnimClipLibrary>());
  pClips->SetAttributeCount(1);
  pClips->AddClip(XAnimClipInfo{TimedDirectFireGadget::kBeamAnim, 0.25f}, nullptr);
  for (uint32_t i = 0; i < TimedDirectFireGadget::kNumBeams; ++i) {
    ASSERT_NE(pTimed->GetBeamMesh(i), nullptr) << i;
    EXPECT_STREQ(pTimed->GetBeamMesh(i)->GetLogicalData().m_Resource, "TimedBeam");
    EXPECT_STREQ(pTimed->GetBeamMesh(i)->GetLogicalData().m_Layer, TimedDirectFireGadget::kBeamLayer);
    pTimed->GetBeamMesh(i)->SetClipLibrary(pClips.Get());
  }
  EXPECT_EQ(pTimed->GetBeamMesh(TimedDirectFireGadget::kNumBeams), nullptr);
  int32_t iKind = 0;
  XVector2f pos, vel;
  const float fHit = m_pGadget->GetHitDistance(-1, -1, XVector2f{100.0f, 0.0f}, XVector2f{1.0f, 0.0f}, iKind, pos, vel);
  PressAndDeploy();
  for (uint32_t uShot = 1; uShot <= 17; ++uShot) {
    for (int i = 0; i < 30 && m_pGadget->GetBulletsFired() < uShot; ++i) Tick();
    ASSERT_EQ(m_pGadget->GetBulletsFired(), uShot);
    BaseMesh* pBeam = pTimed->GetBeamMesh((uShot - 1) % TimedDirectFireGadget::kNumBeams);
    EXPECT_EQ(pTimed->GetTimedData().m_NextBeam, uShot % TimedDirectFireGadget::kNumBeams);
    ASSERT_TRUE(pBeam->IsVisible()) << uShot;
    const BaseMeshLd& beam = pBeam->GetLogicalData();
    EXPECT_FLOAT_EQ(beam.m_Scale[0], -fHit / 20.0f);
    EXPECT_FLOAT_EQ(beam.m_Scale[2], 0.01f);
    EXPECT_FLOAT_EQ(beam.m_Position[0], 100.0f);
    EXPECT_GE(beam.m_Rotation[0], 0.0f);
    EXPECT_LE(beam.m_Rotation[0], 3.14159266f);
    // Its clip runs out: the next tick hides it.
    for (int i = 0; i < 20; ++i) pBeam->UpdateChannels(true);
    Tick();
    EXPECT_FALSE(pBeam->IsVisible()) << uShot;
  }
  // Put away, every beam goes.
  pTimed->GetBeamMesh(3)->SetVisible(true);
  m_pGadget->Deselect(&m_Params);
  for (uint32_t i = 0; i < TimedDirectFireGadget::kNumBeams; ++i) EXPECT_FALSE(pTimed->GetBeamMesh(i)->IsVisible());
}

// A thinking player's guns show nothing: no laser, flares or beams.
TEST_F(DirectFireGadgetTest, InsideASimulationTheGunsHaveNoMeshes) {
  QebPtr<GadgetMan> pSimMan = new GadgetMan;
  pSimMan->SetSimulationID(3);
  pSimMan->Initialize();
  auto* pGun = static_cast<DirectFireGadget*>(pSimMan->GetGadget(GadgetMan::kGadget_DirectFire));
  auto* pTimed = static_cast<TimedDirectFireGadget*>(pSimMan->GetGadget(GadgetMan::kGadget_TimedDirectFire));
  ASSERT_NE(pGun, nullptr);
  ASSERT_NE(pTimed, nullptr);
  EXPECT_EQ(pGun->GetLaserMesh(), nullptr);
  EXPECT_EQ(pGun->GetFlareMesh(0), nullptr);
  EXPECT_EQ(pTimed->GetBeamMesh(0), nullptr);
  EXPECT_EQ(pGun->GetFireSound(), nullptr);
  pSimMan->OnRemoved();
}

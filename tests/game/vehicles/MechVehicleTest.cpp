// The mech: its blocks, the glide of its part, the refined collision
// direction, the slam state it reads, the footstep clock and the foot pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/matchspec/MatchSpec.h"
#include "game/vehicles/MechVehicle.h"
#include "game/vehicles/MechVehiclePart.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/PhysicsMan.h"
#include "tests/game/effects/EffectsTestSupport.h"
#include "tests/game/equipment/EquipTestSupport.h"
#include "tests/game/match/MatchFlowTestSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"

namespace {

using namespace matchflow_test;

class MechVehicleTest : public OpenRoundTest {
 protected:
  // One mech placed high above the (empty) world.
  void TearDown() override {
    OpenRoundTest::TearDown();
    GameOptions::Create();  // the options this test set go with it
  }
  void StartWithMech() {
    equiptest::MountScripts();
    GameOptions::Create();
    GameOptions::SetFloat("WorldGravity", 0.25f);
    Start(SpecOptions(), [&] {
      MatchSpec::SetNumVehicles(1);
      MatchSpec::SetVehicleID(0, kVehicle_Mech);
      MatchSpec::SetVehiclePosition(0, XVector2f{0.0f, 500.0f});
      MatchSpec::SetVehicleFacing(0, kFacing_Right);
      MatchSpec::SetVehicleHealth(0, 100);
      MatchSpec::SetVehicleMaxHealth(0, 0);
    });
    VehicleMan* pMan = VehicleMan::GetInstance();
    ASSERT_NE(pMan, nullptr);
    for (int32_t k = 0; k < VehicleMan::kVehiclesPerKind && m_pMech == nullptr; ++k) {
      BaseVehicle* p = pMan->GetVehicle((kVehicle_Mech - 1) * VehicleMan::kVehiclesPerKind + k);
      if (p->IsInPlay(false, false)) m_pMech = static_cast<MechVehicle*>(p);
    }
    ASSERT_NE(m_pMech, nullptr);
    ASSERT_TRUE(m_pMech->GetClass()->IsKindOf(&MechVehicle::c_class));
    m_pPart = m_pMech->GetMechPart();
    ASSERT_NE(m_pPart, nullptr);
  }
  // The part under physics in the air, falling at the given legacy speed.
  void InTheAir(float fVelY) {
    const CollisionVec2 at = m_pPart->GetLegacyPosition();
    m_pPart->MakeDynamic({at.x, -at.y});
    m_pPart->SetVelocityXY(0.0f, fVelY);
  }

  MechVehicle* m_pMech = nullptr;
  MechVehiclePart* m_pPart = nullptr;
};

TEST(MechVehicleBlocks, TheMechKeeps20BytesAndItsPart16BeforeTheWalkingParts44) {
  vehicletest::RegisterVehicleClasses();
  QebPtr<MechVehicle> pMech = new MechVehicle;
  QebPtr<MobileVehicle> pMobile = new MobileVehicle;
  EXPECT_EQ(pMech->GetDataSize() - pMobile->GetDataSize(), 20u);
  QebPtr<MechVehiclePart> pMechPart = new MechVehiclePart;
  QebPtr<WalkingVehiclePart> pWalking = new WalkingVehiclePart;
  QebPtr<VehiclePart> pPart = new VehiclePart;
  EXPECT_EQ(pMechPart->GetDataSize() - pWalking->GetDataSize(), 16u);
  EXPECT_EQ(pWalking->GetDataSize() - pPart->GetDataSize(), 44u);
  EXPECT_FALSE(pMechPart->IsDoubleJumpSingleUse());
  EXPECT_TRUE(pWalking->IsDoubleJumpSingleUse());
}

TEST_F(MechVehicleTest, UpHeldWhileFallingGlidesAtOnceAndReleasedTheGlideEndsOnTheNextTick) {
  StartWithMech();
  InTheAir(2.0f);
  const float fOwnFriction = m_pPart->GetAirFriction();
  m_pPart->Drive({0.0f, 1.0f});
  m_pPart->PartUpdate(0.0f);
  EXPECT_TRUE(m_pPart->IsGliding());
  EXPECT_TRUE(m_pMech->IsGliding());
  EXPECT_EQ(m_pPart->GetWalkerState(), WalkingVehiclePart::kWalkerState_DoubleJumping);
  // The mech data's "GlideDrag" and "GlideGravityFactor".
  EXPECT_FLOAT_EQ(m_pPart->GetAirFriction(), 0.95f);
  EXPECT_FLOAT_EQ(m_pPart->GetGravityResponse(), 0.2f);
  EXPECT_TRUE(m_pMech->GetFlag(BaseVehicle::kFlag_PartJumping));
  // Released: the part's own air friction is back.
  m_pPart->Drive({0.0f, 0.0f});
  m_pPart->PartUpdate(0.0f);
  EXPECT_FALSE(m_pPart->IsGliding());
  EXPECT_FLOAT_EQ(m_pPart->GetAirFriction(), fOwnFriction);
  // Rising never glides.
  m_pPart->SetVelocityXY(0.0f, -2.0f);
  m_pPart->Drive({0.0f, 1.0f});
  m_pPart->PartUpdate(0.0f);
  EXPECT_FALSE(m_pPart->IsGliding());
}

TEST_F(MechVehicleTest, AGlideWithFullRightInputPushesRightByHalfTheGravityTimesTheControl) {
  StartWithMech();
  InTheAir(1.0f);
  const float g = PhysicsMan::GetMainInstance()->GetData().WorldGravity;
  ASSERT_GT(g, 0.0f);
  m_pPart->Drive({1.0f, 1.0f});
  const float fBefore = m_pPart->GetVelocity().x;
  m_pPart->PartUpdate(0.0f);
  ASSERT_TRUE(m_pPart->IsGliding());
  // The push is a force on the part's mass (the mech data's "GlideControl").
  EXPECT_EQ(m_pPart->GetGlideControl(), 40.0f);
  EXPECT_NEAR((m_pPart->GetVelocity().x - fBefore) * m_pPart->GetMass(), g * 0.5f * 40.0f, 1e-3f);
}

TEST_F(MechVehicleTest, ASlamStopsTheGlideAndTheMechCountsAsFiring) {
  StartWithMech();
  InTheAir(1.0f);
  for (int32_t iState : {1, 2, 3}) {
    m_pMech->GetGadgetParams().m_OutIndex = iState;
    EXPECT_TRUE(m_pMech->IsSlamming()) << iState;
    EXPECT_TRUE(m_pMech->IsFiring()) << iState;
    m_pPart->Drive({0.0f, 1.0f});
    m_pPart->PartUpdate(0.0f);
    EXPECT_FALSE(m_pPart->IsGliding()) << iState;
  }
  for (int32_t iState : {-1, 0, 4, 5}) {
    m_pMech->GetGadgetParams().m_OutIndex = iState;
    EXPECT_FALSE(m_pMech->IsSlamming()) << iState;
  }
}

// The mech's double jump is never used up: in the air it may boost again
// and again, a glide between boosts included, and its jump needs only the
// jump permission (a walker's also needs to be on the ground).
TEST_F(MechVehicleTest, TheMechDoubleJumpsAgainAndAgainInTheAir) {
  StartWithMech();
  InTheAir(1.0f);
  m_pPart->EnableGravity(true);
  m_pPart->SetWalkerState(WalkingVehiclePart::kWalkerState_Jumping);
  m_pMech->SetFlag(BaseVehicle::kFlag_PartJumping, true);
  GadgetParams& gp = m_pMech->GetGadgetParams();
  gp.m_InputFlags.Set(MobileVehicle::kPermit_Jump, true);
  EXPECT_TRUE(m_pMech->CanJump()) << "in the air, jumping";
  gp.m_InputFlags.Set(MobileVehicle::kPermit_Jump, false);
  EXPECT_FALSE(m_pMech->CanJump()) << "without the permission";
  for (int32_t iBoost = 0; iBoost < 4; ++iBoost) {
    const float fBefore = m_pPart->GetVelocity().y;
    ASSERT_TRUE(m_pPart->StartJump(true, BaseVehicle::kFacing_Right)) << iBoost;
    EXPECT_EQ(m_pPart->GetWalkerState(), WalkingVehiclePart::kWalkerState_DoubleJumping) << iBoost;
    EXPECT_LT(m_pPart->GetVelocity().y, fBefore) << iBoost << ": pushed up (legacy y down)";
    m_pPart->PartUpdate(0.0f);
    EXPECT_EQ(m_pPart->GetWalkerData().m_DoubleJumpAvailable, 1) << iBoost;
    EXPECT_TRUE(m_pPart->StartJump(false, BaseVehicle::kFacing_None)) << iBoost;
    if (iBoost == 1) {
      // A glide between boosts: Up held while coming down.
      m_pPart->SetVelocityXY(0.0f, 1.0f);
      m_pPart->Drive({0.0f, 1.0f});
      m_pPart->PartUpdate(0.0f);
      EXPECT_TRUE(m_pPart->IsGliding());
      m_pPart->Drive({0.0f, 0.0f});
      m_pPart->StartJump(false, BaseVehicle::kFacing_None);
    }
  }
}

// The glide sounds its loop while it lasts (silenced, "-", as it ends) and
// its release as it ends; the
// slam sounds its pound's start (glided or from the ground) and its impact
// once each, again only after the slam is over.
// What the mech asked of its five sound objects since the last look: "Name"
// for a play, "-Name" for a stop (with its stop type when not a fade), in
// the order of the sounds; each sound then runs its queue.
std::string TakeMechSoundRequests(MechVehicle& mech) {
  std::string out;
  for (int32_t i = 0; i < MechVehicle::kNumMechSounds; ++i) {
    BaseSound* pSound = mech.GetMechSound(i);
    if (pSound == nullptr) continue;
    const std::string strID = pSound->GetSoundID();
    const std::string strName = strID.substr(strID.rfind('/') + 1);
    for (const BaseSound::SoundOp& op : pSound->GetData().m_Ops) {
      if (op.m_Kind == BaseSound::kOp_Play) out += strName + " ";
      if (op.m_Kind == BaseSound::kOp_Stop)
        out += "-" + strName + (op.m_Argument == XSoundInstance::kStopFadeOut ? "" : "!") + " ";
    }
    pSound->LogicUpdate(0.0f);
  }
  return out;
}

TEST_F(MechVehicleTest, EachOfTheMechsSoundsTheDataNamesIsASoundObjectOfTheVehicle) {
  StartWithMech();
  const char* const kIDs[MechVehicle::kNumMechSounds] = {
      "Zarns/Vehicles/MechGlide", "Zarns/Vehicles/MechGlideRelease", "Zarns/Vehicles/MechGlidePoundStart",
      "Zarns/Vehicles/MechGroundPoundStart", "Zarns/Vehicles/MechGroundPoundImpact"};
  std::vector<TaskObject*> children;
  ForEachTaskChild(m_pMech, [&](TaskObject* p) { children.push_back(p); });
  for (int32_t i = 0; i < MechVehicle::kNumMechSounds; ++i) {
    BaseSound* pSound = m_pMech->GetMechSound(i);
    ASSERT_NE(pSound, nullptr) << i;
    EXPECT_STREQ(pSound->GetSoundID(), kIDs[i]);
    EXPECT_EQ(std::count(children.begin(), children.end(), static_cast<TaskObject*>(pSound)), 1) << i;
    EXPECT_FALSE(pSound->IsPlaying()) << i;
  }
  EXPECT_EQ(m_pMech->GetMechSound(-1), nullptr);
  EXPECT_EQ(m_pMech->GetMechSound(MechVehicle::kNumMechSounds), nullptr);
}

TEST_F(MechVehicleTest, TheGlideAndTheSlamSoundOnceEachAtTheirTurns) {
  StartWithMech();
  TakeMechSoundRequests(*m_pMech);
  InTheAir(1.0f);
  GadgetParams& gp = m_pMech->GetGadgetParams();
  const struct {
    const char* pszWhat;
    bool bUpHeld;
    int32_t iSlamState;
    const char* pszSounds;
  } steps[] = {
      {"glide starts", true, -1, "MechGlide "},
      {"glide goes on", true, -1, ""},
      {"glide ends", false, -1, "-MechGlide MechGlideRelease "},
      {"slam from the ground", false, 1, "MechGroundPoundStart "},
      {"slam held", false, 1, ""},
      {"slam drops", false, 2, ""},
      {"slam hits", false, 3, "MechGroundPoundImpact "},
      {"slam completes", false, 4, ""},
      {"slam over", false, -1, ""},
      {"glide again", true, -1, "MechGlide "},
      {"glided slam", true, 1, "MechGlidePoundStart "},
  };
  for (const auto& c : steps) {
    m_pPart->SetVelocityXY(0.0f, 1.0f);
    m_pPart->Drive({0.0f, c.bUpHeld ? 1.0f : 0.0f});
    gp.m_OutIndex = c.iSlamState;
    if (c.iSlamState != 1 || !c.bUpHeld) m_pPart->PartUpdate(0.0f);
    m_pMech->UpdateSounds();
    EXPECT_EQ(TakeMechSoundRequests(*m_pMech), c.pszSounds) << c.pszWhat;
  }
  // Releasing the effects fades out each sound still playing, and only those.
  EXPECT_TRUE(m_pMech->GetMechSound(MechVehicle::kSound_Glide)->IsPlaying());
  m_pMech->GetMechSound(MechVehicle::kSound_GroundPoundStart)->Stop(XSoundInstance::kStopImmediate);
  TakeMechSoundRequests(*m_pMech);
  m_pMech->ReleaseEffects();
  EXPECT_EQ(TakeMechSoundRequests(*m_pMech),
            "-MechGlide -MechGlideRelease -MechGlidePoundStart -MechGroundPoundImpact ");
  for (int32_t i = 0; i < MechVehicle::kNumMechSounds; ++i) EXPECT_FALSE(m_pMech->GetMechSound(i)->IsPlaying()) << i;
  m_pMech->ReleaseEffects();
  EXPECT_EQ(TakeMechSoundRequests(*m_pMech), "");
}

TEST(MechVehicleFootsteps, AOneSecondClipAtSpeedOneStepsEveryHalfSecondAndStopsWhenTheWalkStops) {
  vehicletest::RegisterVehicleClasses();
  QebPtr<MechVehicle> pMech = new MechVehicle;
  std::vector<int> steps;
  for (int i = 0; i < 120; ++i)
    if (pMech->StepFootsteps(true, 1.0f, 1.0f)) steps.push_back(i);
  // The first tick steps at once (the clock starts at 0), then every 30 ticks
  // (a tick or so either way as the tick times add up).
  ASSERT_GE(steps.size(), 4u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_NEAR(steps[i] - steps[i - 1], 30, 1) << i;
  EXPECT_NEAR(pMech->GetMechData().m_FootstepPeriod, 0.5f, 1e-6f);
  pMech->StepFootsteps(false, 1.0f, 1.0f);
  EXPECT_EQ(pMech->GetMechData().m_StepParity, 0);
  EXPECT_FLOAT_EQ(pMech->GetMechData().m_FootstepTimer, 0.5f);
}

TEST(MechVehicleFootsteps, EachStepStartsAnEffectInAFreeSlotForTwoSecondsAndAFullSetOnlySounds) {
  vehicletest::RegisterVehicleClasses();
  effectstest::ScopedLibrary library;
  const effectstest::Catalogue catalogue = {{"StepLeft.txt", "File = stepl.xml\n"},
                                            {"StepRight.txt", "File = stepr.xml\n"}};
  effectstest::EffectsTree tree(catalogue);
  QebPtr<SoundMan> pSounds = new SoundMan;
  QebPtr<MechVehicle> pMech = new MechVehicle;
  const auto sounds = [&] {
    std::vector<std::string> out;
    for (FiredSoundEvent e = pSounds->TakeFiredEvent(); !e.m_Event.empty(); e = pSounds->TakeFiredEvent())
      out.push_back(e.m_Event);
    return out;
  };
  // Without a footstep sound name there are no footsteps at all.
  EXPECT_FALSE(pMech->UpdateFootsteps(true, 1.0f, 1.0f, 0.0f));
  EXPECT_EQ(pMech->GetFootstepSlot(0).m_Handle, -1);
  pMech->SetFootstepNames("StepLeft", "StepRight", "Foot", "Zarns/Vehicles/MechStep");

  // Walking a 1 s clip at speed 1: a step every half second, each effect
  // removed two seconds after it started.
  std::vector<float> stepTimes;
  float t = 0.0f;
  for (int i = 0; i < 240; ++i, t += 1.0f / 60.0f) {
    if (pMech->UpdateFootsteps(true, 1.0f, 1.0f, t)) stepTimes.push_back(t);
    pMech->UpdateMoveParticles(t);
  }
  ASSERT_GE(stepTimes.size(), 8u);
  EXPECT_EQ(sounds(), std::vector<std::string>(stepTimes.size(), "Zarns/Vehicles/MechStep"));
  int32_t iLive = 0;
  for (int32_t i = 0; i < MechVehicle::kNumFootstepSlots; ++i) {
    const MechVehicle::FootstepSlot& slot = pMech->GetFootstepSlot(i);
    if (slot.m_Handle == -1) {
      EXPECT_EQ(slot.m_Expiry, MechVehicle::kNoExpiry) << i;
      continue;
    }
    ++iLive;
    EXPECT_GT(slot.m_Expiry, t - 1.0f / 60.0f) << i;
    EXPECT_LE(slot.m_Expiry, t + 2.0f) << i;
  }
  // Steps in the last two seconds still show; older ones are gone.
  int32_t iRecent = 0;
  for (float s : stepTimes) iRecent += (s + 2.0f > t - 1.0f / 60.0f) ? 1 : 0;
  EXPECT_EQ(iLive, iRecent);
  EXPECT_LT(iLive, static_cast<int32_t>(stepTimes.size()));
  // Not facing left, the right foot's particle is used.
  EXPECT_STREQ(tree.Effects().GetEffect(pMech->GetFootstepSlot(0).m_Handle)->GetLogicalBlock().m_Name, "StepRight");

  // Every slot busy: a step makes its sound and no effect.
  while (pMech->SpawnFootstepEffect(t)) {
  }
  for (int32_t i = 0; i < MechVehicle::kNumFootstepSlots; ++i) ASSERT_NE(pMech->GetFootstepSlot(i).m_Handle, -1);
  const int32_t iCount = tree.Effects().GetLogicalBlock().m_ParticleEffectCount;
  bool bStepped = false;
  for (int i = 0; i < 40 && !bStepped; ++i, t += 1.0f / 60.0f) bStepped = pMech->UpdateFootsteps(true, 1.0f, 1.0f, t);
  ASSERT_TRUE(bStepped);
  EXPECT_EQ(sounds().size(), 1u);
  EXPECT_EQ(tree.Effects().GetLogicalBlock().m_ParticleEffectCount, iCount);
  // Two seconds on every slot is free again.
  pMech->UpdateMoveParticles(t + 2.0f);
  for (int32_t i = 0; i < MechVehicle::kNumFootstepSlots; ++i) EXPECT_EQ(pMech->GetFootstepSlot(i).m_Handle, -1);
  pMech->SetFacing(BaseVehicle::kFacing_Left);
  tree.Tick(false);  // discarded handles are released in the next update
  ASSERT_TRUE(pMech->SpawnFootstepEffect(t));
  EXPECT_STREQ(tree.Effects().GetEffect(pMech->GetFootstepSlot(0).m_Handle)->GetLogicalBlock().m_Name, "StepLeft");
}

TEST(MechVehicleFootsteps, TheFootPoseFollowsTheSlopeMirroredByTheFacing) {
  EXPECT_FLOAT_EQ(MechVehicle::FootAnglePoseTime(0.5f, BaseVehicle::kFacing_Left), 1.5f);
  EXPECT_FLOAT_EQ(MechVehicle::FootAnglePoseTime(0.5f, BaseVehicle::kFacing_Right), 0.5f);
  EXPECT_FLOAT_EQ(MechVehicle::FootAnglePoseTime(0.0f, BaseVehicle::kFacing_Right), 1.0f);
}

TEST(MechVehicleFootsteps, TheSlamSoundsPlayOnceEachAndClearOutsideTheSlam) {
  vehicletest::RegisterVehicleClasses();
  QebPtr<MechVehicle> pMech = new MechVehicle;
  EXPECT_EQ(pMech->StepSlamSounds(1), MechVehicle::kMechFlag_PoundStartPlayed);
  EXPECT_EQ(pMech->StepSlamSounds(1), 0);
  EXPECT_EQ(pMech->StepSlamSounds(2), 0);
  EXPECT_EQ(pMech->StepSlamSounds(3), MechVehicle::kMechFlag_PoundImpactPlayed);
  EXPECT_EQ(pMech->StepSlamSounds(5), 0);
  EXPECT_EQ(pMech->StepSlamSounds(-1), 0);
  EXPECT_EQ(pMech->StepSlamSounds(1), MechVehicle::kMechFlag_PoundStartPlayed);
}

TEST(MechVehicleBlocks, ABadMechBlockIsRefusedWhole) {
  vehicletest::RegisterVehicleClasses();
  QebPtr<MechVehicle> pMech = new MechVehicle;
  std::vector<uint8_t> good(pMech->GetDataSize());
  pMech->SaveData(good.data());
  struct Bad {
    uint32_t uOffset;
    uint32_t uValue;
  };
  for (const Bad& b : {Bad{0, 0x08u}, Bad{12, 2u}, Bad{16, 4u}, Bad{4, 0x7FC00000u}}) {
    std::vector<uint8_t> bad = good;
    std::memcpy(bad.data() + b.uOffset, &b.uValue, 4);
    EXPECT_EQ(pMech->RestoreData(bad.data()), good.size()) << b.uOffset;
    std::vector<uint8_t> after(good.size());
    pMech->SaveData(after.data());
    EXPECT_EQ(after, good) << b.uOffset;
  }
}

}  // namespace

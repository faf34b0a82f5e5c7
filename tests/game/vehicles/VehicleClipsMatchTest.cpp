// Vehicles whose mesh names clips (a mesh of the test's own: the shipped
// data names none), in the program's headless round driven by the logical
// input feed: the channels' clock, a tank's empty, enter, move, jump and
// firing clips, a static gun's aim pose and firing flash, and the
// helicopter's thrust pose and take-off clip.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/gadgets/AngledGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/GadgetParams.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/BaseMesh.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/HelicopterVehicle.h"
#include "game/vehicles/HoverVehiclePart.h"
#include "game/vehicles/StaticGun.h"
#include "game/vehicles/TankVehicle.h"
#include "game/vehicles/VehicleData.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/Spool.h"
#include "tests/game/vehicles/VehicleMatchSupport.h"
#include "tests/game/vehicles/VehicleTestSupport.h"
#include "tests/support/SummedBytes.h"

namespace {

using namespace GadgetInputEvents;

class VehicleClipsMatchTest : public vehicletest::VehicleMatchTest {
 protected:
  // The vehicle of the kind with the clip library on its shown mesh.
  BaseVehicle* StartWithClips(int32_t iKind, const vehicletest::TestClips& clips) {
    BaseVehicle* pVehicle = StartWithVehicle(iKind);
    if (pVehicle == nullptr) return nullptr;
    BaseMesh* pMesh = pVehicle->GetCurrentMesh();
    EXPECT_NE(pMesh, nullptr);
    if (pMesh == nullptr) return nullptr;
    pMesh->SetClipLibrary(clips.p);
    return pVehicle;
  }
  static int32_t Main(const BaseVehicle* p) { return p->GetChannelAnim(BaseVehicle::kChannel_Main); }
  // Takes the vehicle as the current creature.
  Zarn* GetIn(BaseVehicle* pVehicle) {
    Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
    WalkUpTo(pZarn, pVehicle);
    Tick(60);
    PressEnterExit();
    EXPECT_TRUE(TickUntil([&] { return pVehicle->GetOccupantIndex() == pZarn->GetZarnIndex(); }, 60));
    return pZarn;
  }
};

// The channels' clock, one step of 0.1 s on a clip of 1 s: a looping
// channel wraps by the excess both ways, another stops at the end it
// reached, and one reset on finish is let go there.
TEST_F(VehicleClipsMatchTest, AChannelWrapsWhenLoopingStopsAtItsEndsOtherwiseAndIsLetGoWhenResetOnFinish) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle");
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Second", 1.0f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  const int32_t iClip = pTank->GetAnimID("Second");
  ASSERT_GE(iClip, 0);
  struct Case {
    float fTime, fSpeed;
    bool bLoop, bReset;
    int32_t iAnimAfter;
    float fTimeAfter;
  };
  const Case kCases[] = {
      {0.95f, 1.0f, true, false, iClip, 0.05f},    // wraps past the end
      {0.05f, -1.0f, true, false, iClip, 0.95f},   // wraps below 0
      {0.95f, 1.0f, false, false, iClip, 1.0f},    // stays at its end
      {0.05f, -1.0f, false, false, iClip, 0.0f},   // stays at its start
      {0.95f, 1.0f, false, true, -1, 0.0f},        // let go at its end
      {0.5f, 0.0f, false, false, iClip, 0.5f},     // a pose stands still
  };
  for (const Case& c : kCases) {
    pTank->StopChannel(BaseVehicle::kChannel_Turn);
    pTank->PlayAnimOnChannel(BaseVehicle::kChannel_Turn, iClip, c.fTime, 1.0f, c.fSpeed, c.bLoop, c.bReset);
    ASSERT_EQ(pTank->GetChannelAnim(BaseVehicle::kChannel_Turn), iClip);
    EXPECT_FLOAT_EQ(pTank->GetChannel(BaseVehicle::kChannel_Turn).m_Duration, 1.0f);
    pTank->AdvanceAnimChannels(0.1f);
    const BaseVehicle::AnimChannel& after = pTank->GetChannel(BaseVehicle::kChannel_Turn);
    EXPECT_EQ(after.m_Anim, c.iAnimAfter) << c.fTime << " " << c.fSpeed << " " << c.bLoop << " " << c.bReset;
    EXPECT_NEAR(after.m_Time, c.fTimeAfter, 1e-5f) << c.fTime << " " << c.fSpeed << " " << c.bLoop;
  }
  // A request for the clip the channel plays keeps its time when asked to;
  // clip -1 is no request.
  pTank->PlayAnimOnChannel(BaseVehicle::kChannel_Turn, iClip, 0.3f, 1.0f, 0.0f, false);
  pTank->PlayAnimOnChannel(BaseVehicle::kChannel_Turn, iClip, -1.0f, 1.0f, 0.0f, false);
  EXPECT_FLOAT_EQ(pTank->GetChannel(BaseVehicle::kChannel_Turn).m_Time, 0.3f);
  pTank->PlayAnimOnChannel(BaseVehicle::kChannel_Turn, -1, 0.0f, 1.0f, 1.0f, false);
  EXPECT_EQ(pTank->GetChannelAnim(BaseVehicle::kChannel_Turn), iClip);
  // The channels are logical: a block with a channel out of range is
  // refused whole.
  BaseVehicle::Data bad = pTank->GetVehicleData();
  EXPECT_TRUE(BaseVehicle::IsValidData(bad));
  bad.m_Channels[3].m_Anim = -2;
  EXPECT_FALSE(BaseVehicle::IsValidData(bad));
  bad = pTank->GetVehicleData();
  bad.m_Channels[7].m_Time = std::nanf("");
  EXPECT_FALSE(BaseVehicle::IsValidData(bad));
  bad = pTank->GetVehicleData();
  bad.m_Channels[0].m_Looping = 2;
  EXPECT_FALSE(BaseVehicle::IsValidData(bad));
  // So are a mesh particle's handles: in the effects' range, counted right.
  bad = pTank->GetVehicleData();
  bad.m_MeshParticles[2][4].m_Handles[0] = 9999;
  bad.m_MeshParticles[2][4].m_Live = 1;
  EXPECT_FALSE(BaseVehicle::IsValidData(bad));
  bad = pTank->GetVehicleData();
  bad.m_MeshParticles[1][0].m_Live = 3;
  EXPECT_FALSE(BaseVehicle::IsValidData(bad));
}

// A tank idles on its empty clip; getting in plays the enter clip, which
// driving off cuts short; the move clips start, loop and end with the
// drive; a jump plays its start and rising clips and lands on the jump-end
// channel; firing shows the firing clip on its own channel.
TEST_F(VehicleClipsMatchTest, ATanksClipsFollowGettingInDrivingJumpingAndFiring) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank,
                                      {{"EmptyAnim", "Empty"},
                                       {"EnterAnim", "Enter"},
                                       {"MoveStartAnim", "MoveStart"},
                                       {"MoveRightAnim", "MoveRight"},
                                       {"MoveLeftAnim", "MoveLeft"},
                                       {"MoveEndAnim", "MoveEnd"},
                                       {"JumpStartAnim", "JumpStart"},
                                       {"JumpRightAnim", "JumpRise"},
                                       {"JumpLandAnim", "JumpLand"},
                                       {"FiringAnim", "Fire"}});
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Empty", 2.0f},
                                {"Enter", 1.0f},
                                {"MoveStart", 0.25f},
                                {"MoveRight", 1.0f},
                                {"MoveLeft", 1.0f},
                                {"MoveEnd", 0.25f},
                                {"JumpStart", 0.05f},
                                {"JumpRise", 0.5f},
                                {"JumpLand", 0.3f},
                                {"Fire", 0.5f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  const auto id = [&](const char* psz) { return pTank->GetAnimID(psz); };
  Tick(2);
  EXPECT_EQ(Main(pTank), id("Empty"));
  EXPECT_NE(pTank->GetChannel(BaseVehicle::kChannel_Main).m_Looping, 0);

  // In: the enter clip plays once; the drive waits for it, unless a drive
  // cuts it short to its last two steps.
  Zarn* pZarn = GetIn(pTank);
  EXPECT_TRUE(TickUntil([&] { return Main(pTank) == id("Enter"); }, 10));
  EXPECT_TRUE(pTank->IsTransitionAnimPlaying());
  const float x0 = pTank->GetPosition().x;
  Feed(kPositive, "ZarnRight", 1.0f);
  EXPECT_TRUE(TickUntil([&] { return !pTank->IsTransitionAnimPlaying(); }, 10)) << "cut short";
  EXPECT_TRUE(TickUntil([&] { return Main(pTank) == id("MoveStart"); }, 30));
  EXPECT_TRUE(TickUntil([&] { return Main(pTank) == id("MoveRight"); }, 60));
  EXPECT_NE(pTank->GetChannel(BaseVehicle::kChannel_Main).m_Looping, 0);
  Tick(60);
  EXPECT_EQ(Main(pTank), id("MoveRight")) << "the move clip loops while it drives";
  EXPECT_GT(pTank->GetPosition().x, x0 + 20.0f);
  Feed(kZero, "ZarnRight", 0.0f);
  EXPECT_TRUE(TickUntil([&] { return Main(pTank) == id("MoveEnd"); }, 30));
  EXPECT_TRUE(TickUntil([&] { return !pTank->IsAnimPlaying(BaseVehicle::kChannel_Main, id("MoveEnd")); }, 60));
  EXPECT_FALSE(pTank->IsBusyA()) << "the end clip has run: no move clip plays";

  // A jump: the start clip, the rising clip, and on landing the land clip
  // on the jump-end channel, let go when it has run.
  Feed(kPositive, "ZarnJumpPrimary", 1.0f);
  Tick();
  Feed(kZero, "ZarnJumpPrimary", 0.0f);
  EXPECT_TRUE(TickUntil([&] { return Main(pTank) == id("JumpStart"); }, 10));
  EXPECT_TRUE(TickUntil([&] { return Main(pTank) == id("JumpRise"); }, 30));
  EXPECT_TRUE(TickUntil([&] { return pTank->GetChannelAnim(BaseVehicle::kChannel_JumpEnd) == id("JumpLand"); }, 600));
  EXPECT_TRUE(TickUntil([&] { return pTank->GetChannelAnim(BaseVehicle::kChannel_JumpEnd) == -1; }, 60));

  // Fire held: the firing clip shows on its channel while the gun fires.
  EXPECT_TRUE(TickUntil([&] { return !pZarn->IsUnitJumping(); }, 120));
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  Tick(40);
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  EXPECT_TRUE(TickUntil(
      [&] {
        const BaseVehicle::AnimChannel& c = pTank->GetChannel(BaseVehicle::kChannel_Firing);
        return c.m_Anim == id("Fire") && c.m_Weight == 1.0f;
      },
      120));
  // The shot itself restarts the clip: the weapon tells its vehicle that it
  // fired, so the clip (long run out while the fire was held) starts over
  // in the tick of the launch.
  EXPECT_TRUE(TickUntil(
      [&] {
        const BaseVehicle::AnimChannel& c = pTank->GetChannel(BaseVehicle::kChannel_Firing);
        return c.m_Anim == id("Fire") && c.m_Time <= 1.5f / 60.0f;
      },
      120))
      << "the firing clip never restarted at the shot";
  EXPECT_FALSE(pTank->GetFlag(BaseVehicle::kFlag_FiredThisTick)) << "the flag lasts one update";
}

// A tank's effect slots follow its engine, drive, jump and landing (the
// shipped tank's dust and puffs, engine effects of the test's own): the
// engine idles at rest and works while it drives, the dust runs on the side
// it faces while a move clip plays, one effect at a time, and a jump's puff
// gives way to the landing's. The slots are logical: a block with a handle
// out of range or a count that does not match its handles is refused whole.
TEST_F(VehicleClipsMatchTest, ATanksEffectSlotsFollowItsEngineDriveJumpAndLanding) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank,
                                      {{"MoveRightAnim", "MoveRight"},
                                       {"Particles.EngineIdle.Particle", "Trail_Smoke"},
                                       {"Particles.EngineMoving.Particle", "Trail_Flame"}});
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"MoveRight", 1.0f}});
  // The entries leave most of their flags out; those keep their defaults
  // without a report each (a match loads dozens of vehicles).
  QebScript::Spool::HoldForwarding();
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  const std::string held = QebScript::Spool::ReleaseForwarding().c_str();
  ASSERT_NE(pTank, nullptr);
  for (const char* pszField : {"'Attached'", "'DestroyOnStop'", "'AttachUsingTransform'", "'Rotation'"})
    EXPECT_EQ(held.find(pszField), std::string::npos) << held;
  EXPECT_EQ(pTank->GetEffectRecord(BaseVehicle::kEffect_MoveRight).m_Particle, "PFX_Skid");
  EXPECT_FALSE(pTank->GetEffectRecord(BaseVehicle::kEffect_Land).m_DestroyOnStop);
  EXPECT_TRUE(pTank->GetEffectRecord(BaseVehicle::kEffect_EngineIdle).m_DestroyOnStop) << "the default";
  EffectsMan* pEffects = EffectsMan::GetInstance();
  ASSERT_NE(pEffects, nullptr);
  const auto live = [&](int32_t iSlot) { return pTank->GetEffectSlot(iSlot).m_Live; };
  // Every live handle of the slot names an effect of the slot's particle
  // that the manager has made.
  const auto running = [&](int32_t iSlot) {
    bool bAll = live(iSlot) > 0;
    for (int32_t h : pTank->GetEffectSlot(iSlot).m_Handles) {
      if (h == -1) continue;
      const BaseParticleEffect* p = pEffects->GetEffect(h);
      bAll = bAll && p != nullptr && p->IsFlagSet(BaseParticleEffect::kFlag_Initialised) &&
             pTank->GetEffectRecord(iSlot).m_Particle == p->GetLogicalBlock().m_Name;
    }
    return bAll;
  };
  Tick(2);
  EXPECT_EQ(live(BaseVehicle::kEffect_EngineIdle), 1);
  EXPECT_TRUE(running(BaseVehicle::kEffect_EngineIdle));
  EXPECT_EQ(live(BaseVehicle::kEffect_EngineMoving), 0);
  EXPECT_EQ(live(BaseVehicle::kEffect_Empty), 0) << "a slot without a particle starts nothing";

  GetIn(pTank);
  Feed(kPositive, "ZarnRight", 1.0f);
  ASSERT_TRUE(TickUntil([&] { return live(BaseVehicle::kEffect_EngineMoving) == 1; }, 60));
  EXPECT_EQ(live(BaseVehicle::kEffect_EngineIdle), 0);
  ASSERT_TRUE(TickUntil([&] { return live(BaseVehicle::kEffect_MoveRight) == 1; }, 60));
  EXPECT_TRUE(running(BaseVehicle::kEffect_MoveRight));
  Tick(30);
  EXPECT_EQ(live(BaseVehicle::kEffect_MoveRight), 1) << "one effect while it drives, not one a tick";
  EXPECT_EQ(live(BaseVehicle::kEffect_MoveLeft), 0);
  Feed(kZero, "ZarnRight", 0.0f);
  EXPECT_TRUE(TickUntil(
      [&] { return live(BaseVehicle::kEffect_MoveRight) == 0 && live(BaseVehicle::kEffect_EngineIdle) == 1; }, 60));
  EXPECT_EQ(live(BaseVehicle::kEffect_EngineMoving), 0);

  Feed(kPositive, "ZarnJumpPrimary", 1.0f);
  Tick();
  Feed(kZero, "ZarnJumpPrimary", 0.0f);
  ASSERT_TRUE(TickUntil([&] { return live(BaseVehicle::kEffect_Jump) == 1; }, 30));
  EXPECT_TRUE(running(BaseVehicle::kEffect_Jump));
  ASSERT_TRUE(TickUntil([&] { return live(BaseVehicle::kEffect_Land) == 1; }, 600));
  EXPECT_EQ(live(BaseVehicle::kEffect_Jump), 0) << "the jump's puff stops on landing";

  BaseVehicle::Data bad = pTank->GetVehicleData();
  EXPECT_TRUE(BaseVehicle::IsValidData(bad));
  bad.m_EffectSlots[BaseVehicle::kEffect_Land].m_Handles[3] = EffectsMan::kMaxEffects;
  EXPECT_FALSE(BaseVehicle::IsValidData(bad));
  bad = pTank->GetVehicleData();
  bad.m_EffectSlots[BaseVehicle::kEffect_Fire].m_Live = 1;  // no handle behind it
  EXPECT_FALSE(BaseVehicle::IsValidData(bad));
  bad = pTank->GetVehicleData();
  bad.m_EffectSlots[BaseVehicle::kEffect_Jump].m_Waiting = BaseVehicle::kMaxSlotEffects + 1;
  EXPECT_FALSE(BaseVehicle::IsValidData(bad));
}

// A slot takes at most ten effects waiting and live; a slot without a
// particle, a sinking vehicle and one out of play take none; stopping lets
// the live ones go and keeps the waiting ones.
TEST_F(VehicleClipsMatchTest, ASlotTakesAtMostTenEffectsAndStoppingKeepsTheWaitingOnes) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank);
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Empty", 1.0f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  for (int32_t i = 0; i < 11; ++i) pTank->TriggerEffect(BaseVehicle::kEffect_Land);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Waiting, BaseVehicle::kMaxSlotEffects);
  pTank->TriggerEffect(BaseVehicle::kEffect_Fire);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Fire).m_Waiting, 0) << "no particle named";
  pTank->UpdateEffects(0.0f);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Live, BaseVehicle::kMaxSlotEffects);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Waiting, 0);
  pTank->TriggerEffect(BaseVehicle::kEffect_Land);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Waiting, 0) << "ten live: full";
  pTank->StopEffect(BaseVehicle::kEffect_Land);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Live, 0);
  pTank->TriggerEffect(BaseVehicle::kEffect_Land);
  pTank->StopEffect(BaseVehicle::kEffect_Land);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Waiting, 1) << "waiting effects stay waiting";
  for (int32_t h : pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Handles) EXPECT_EQ(h, -1);
  pTank->Sink();
  pTank->TriggerEffect(BaseVehicle::kEffect_Jump);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Jump).m_Waiting, 0) << "sinking";
}

// An effect whose record is not marked attached is let go to run by
// itself: it is detached from the mesh and handed back to the manager (its
// handle returns once it has died away), and none of the vehicle's stops,
// nor its leaving play, stops it; an attached one is stopped.
TEST_F(VehicleClipsMatchTest, AnEffectNotMarkedAttachedRunsByItselfThroughTheVehiclesStopsAndDeath) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank);
  ASSERT_TRUE(named.IsNamed());
  auto* pKind = const_cast<QebScript::Datum*>(VehicleData::GetDatum(kVehicle_Tank));
  ASSERT_NE(pKind, nullptr);
  QebScript::Datum* pLand = pKind->Find("Particles.Land");
  ASSERT_NE(pLand, nullptr);
  ASSERT_NE(QebScript::InsertBool(pLand, "Attached", false), nullptr);
  vehicletest::TestClips clips({{"Empty", 1.0f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  ASSERT_FALSE(pTank->GetEffectRecord(BaseVehicle::kEffect_Land).m_Attached);
  ASSERT_TRUE(pTank->GetEffectRecord(BaseVehicle::kEffect_Jump).m_Attached);
  ASSERT_FALSE(pTank->GetEffectRecord(BaseVehicle::kEffect_Jump).m_Particle.empty());
  EffectsMan* pEffects = EffectsMan::GetInstance();
  ASSERT_NE(pEffects, nullptr);
  pTank->TriggerEffect(BaseVehicle::kEffect_Land);
  pTank->TriggerEffect(BaseVehicle::kEffect_Jump);
  pTank->UpdateEffects(0.0f);
  const int32_t hLand = pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Handles[0];
  const int32_t hJump = pTank->GetEffectSlot(BaseVehicle::kEffect_Jump).m_Handles[0];
  ASSERT_GE(hLand, 0);
  ASSERT_GE(hJump, 0);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Live, 1) << "still counted by its slot";
  const auto discarded = [&](int32_t h) {
    const EffectsMan::LogicalBlock& b = pEffects->GetLogicalBlock();
    for (int32_t i = 0; i < b.m_DiscardCount; ++i)
      if (b.m_DiscardHandles[i] == h) return true;
    return false;
  };
  EXPECT_TRUE(discarded(hLand));
  EXPECT_FALSE(discarded(hJump));
  const BaseParticleEffect* pLandFx = pEffects->GetEffect(hLand);
  ASSERT_NE(pLandFx, nullptr);
  EXPECT_NE(pLandFx->GetRequests() & BaseParticleEffect::kEffectRequest_Detach, 0u);
  const auto initialised = [&](int32_t h) {
    const BaseParticleEffect* p = pEffects->GetEffect(h);
    return p != nullptr && p->IsFlagSet(BaseParticleEffect::kFlag_Initialised);
  };
  // The vehicle's stop forgets the let-go effect and queues nothing for it.
  const size_t uQueued = pEffects->GetQueuedCount();
  pTank->StopEffect(BaseVehicle::kEffect_Land);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Live, 0);
  EXPECT_EQ(pEffects->GetQueuedCount(), uQueued);
  EXPECT_TRUE(initialised(hLand));
  // Another one, then every effect stops, as at the vehicle's death or its
  // leaving play: the attached effect is stopped, the let-go ones run on.
  pTank->TriggerEffect(BaseVehicle::kEffect_Land);
  pTank->UpdateEffects(0.0f);
  const int32_t hLand2 = pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Handles[0];
  ASSERT_GE(hLand2, 0);
  EXPECT_NE(hLand2, hLand) << "the first one's handle is still the manager's";
  const size_t uBefore = pEffects->GetQueuedCount();
  pTank->StopAllEffects();
  EXPECT_EQ(pEffects->GetQueuedCount(), uBefore + 1) << "the attached effect's stop alone";
  EXPECT_TRUE(discarded(hJump)) << "stopped and handed back (its record keeps it on stop)";
  EXPECT_TRUE(initialised(hLand));
  EXPECT_TRUE(initialised(hLand2));
  pLand->RemoveChild("Attached");
}

// The dubstep gun in a creature's hands sets a vehicle in play dancing:
// "Dubstep" loops on its own channel while the gun fires and stops with it.
TEST_F(VehicleClipsMatchTest, AVehicleInPlayDancesWhileTheDubstepGunFiresAndStopsWithIt) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank);
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Dubstep", 0.5f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  const int32_t iDance = pTank->GetAnimID("Dubstep");
  ASSERT_GE(iDance, 0);
  Tick(2);
  EXPECT_EQ(pTank->GetChannelAnim(BaseVehicle::kChannel_Dubstep), -1);
  Zarn* pShooter = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_TRUE(pShooter->RequestAndServeEquip(EquipEnum::kEquip_StaticDubstepGun));
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  ASSERT_EQ(pGadgets->GetCurrentGadgetType(), GadgetMan::kGadget_TimedDirectFire);
  auto* pGun = static_cast<AngledGadget*>(pGadgets->GetCurrentGadget());
  ASSERT_TRUE(TickUntil([&] { return pGun->GetState() == AngledGadget::kReady; }, 60));
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  ASSERT_TRUE(TickUntil([&] { return pTank->GetChannelAnim(BaseVehicle::kChannel_Dubstep) == iDance; }, 30));
  const BaseVehicle::AnimChannel& dance = pTank->GetChannel(BaseVehicle::kChannel_Dubstep);
  EXPECT_NE(dance.m_Looping, 0);
  EXPECT_EQ(dance.m_Weight, 1.0f);
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  ASSERT_TRUE(TickUntil([&] { return pGun->GetState() == AngledGadget::kDead; }, 300));
  EXPECT_EQ(pTank->GetChannelAnim(BaseVehicle::kChannel_Dubstep), -1);
}

// A manned vehicle's engine sound starts with its measure ("Angle" for the
// tank: 0 at rest, a half on flat land driving right), is moved and given
// the measure again every tick while it runs, and stops when the occupant
// gets out.
TEST_F(VehicleClipsMatchTest, TheEngineSoundTakesItsMeasureEveryTickWhileTheVehicleIsManned) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank, {{"EngineSound", "Engine"}});
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Empty", 1.0f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  // The headless round has no sound manager of its own: one takes the
  // fired events.
  QebPtr<SoundMan> pOwnSounds;
  if (SoundMan::GetInstance() == nullptr) pOwnSounds = new SoundMan;
  SoundMan* pSounds = SoundMan::GetInstance();
  ASSERT_NE(pSounds, nullptr);
  std::vector<FiredSoundEvent> engine;
  const auto take = [&] {
    for (FiredSoundEvent e = pSounds->TakeFiredEvent(); !e.m_Event.empty(); e = pSounds->TakeFiredEvent())
      if (e.m_Event == "Engine") engine.push_back(e);
  };
  const auto tick = [&](int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      Tick();
      take();
    }
  };
  tick(2);
  EXPECT_TRUE(engine.empty()) << "an empty vehicle's engine is silent";
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  WalkUpTo(pZarn, pTank);
  tick(60);
  Feed(kPositive, "ZarnEnterExitVehicle", 1.0f);
  tick(1);
  Feed(kZero, "ZarnEnterExitVehicle", 0.0f);
  for (int32_t i = 0; i < 60 && engine.empty(); ++i) tick(1);
  ASSERT_FALSE(engine.empty());
  EXPECT_FALSE(engine[0].m_bUpdate);
  EXPECT_FALSE(engine[0].m_bMute);
  EXPECT_EQ(engine[0].m_Parameter, "Angle");
  EXPECT_EQ(engine[0].m_fParameterValue, 0.0f) << "at rest";
  engine.clear();
  tick(10);
  ASSERT_EQ(engine.size(), 10u) << "one update a tick while it runs";
  for (const FiredSoundEvent& e : engine) {
    EXPECT_TRUE(e.m_bUpdate);
    EXPECT_EQ(e.m_Parameter, "Angle");
    EXPECT_EQ(e.m_fParameterValue, 0.0f);
  }
  engine.clear();
  Feed(kPositive, "ZarnRight", 1.0f);
  tick(60);
  Feed(kZero, "ZarnRight", 0.0f);
  ASSERT_FALSE(engine.empty());
  const FiredSoundEvent& driving = engine.back();
  EXPECT_TRUE(driving.m_bUpdate);
  EXPECT_NEAR(driving.m_fParameterValue, 0.5f, 0.05f) << "driving right on flat land";
  EXPECT_NEAR(driving.m_Position.x, pTank->GetPosition().x, 8.0f) << "the sound follows the vehicle";
  engine.clear();
  tick(30);
  Feed(kPositive, "ZarnEnterExitVehicle", 1.0f);
  tick(1);
  Feed(kZero, "ZarnEnterExitVehicle", 0.0f);
  for (int32_t i = 0; i < 120 && pTank->HasOccupantZarn(); ++i) tick(1);
  ASSERT_FALSE(pTank->HasOccupantZarn());
  tick(1);
  ASSERT_FALSE(engine.empty());
  EXPECT_TRUE(engine.back().m_bMute) << "stopped when the occupant left";
}

// A static gun poses its aim clip at the weapon's aim (aim 1 at the clip's
// start, 0 at its end), sits deeper while occupied, and flashes its firing
// clip on the aim channel while it fires.
TEST_F(VehicleClipsMatchTest, AStaticGunPosesItsAimClipAtTheAimAndFlashesItsFiringClip) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_StaticMachineGun,
                                      {{"AimAnim", "Aim"}, {"FiringAnim", "Fire"}});
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Aim", 2.0f}, {"Fire", 0.5f}});
  auto* pGun = static_cast<StaticGun*>(StartWithClips(kVehicle_StaticMachineGun, clips));
  ASSERT_NE(pGun, nullptr);
  const int32_t iAim = pGun->GetAnimID("Aim"), iFire = pGun->GetAnimID("Fire");
  const float fEmptyDepth = pGun->GetVehicleData().m_MeshDepth;
  Tick(2);
  EXPECT_EQ(pGun->GetChannelAnim(BaseVehicle::kChannel_Aiming), iAim);
  EXPECT_FLOAT_EQ(pGun->GetChannel(BaseVehicle::kChannel_Aiming).m_Weight, 0.0f) << "no aim pose while empty";
  GetIn(pGun);
  Tick(5);
  EXPECT_FLOAT_EQ(pGun->GetVehicleData().m_MeshDepth, StaticGun::kOccupiedMeshDepth);
  EXPECT_NE(fEmptyDepth, StaticGun::kOccupiedMeshDepth);
  // Each aim the weapon writes poses the clip, standing still: aim 1 at the
  // clip's start, 0 at its end.
  GadgetParams& gp = pGun->GetGadgetParams();
  for (const float v : {1.0f, 0.0f, 0.25f, 0.5f}) {
    gp.m_RequestFlags.Set(GadgetParams::kRequest_AimPosition, true);
    gp.m_OutAimPosition = v;
    pGun->UpdateAimAnim(0.0f);
    const BaseVehicle::AnimChannel& aim = pGun->GetChannel(BaseVehicle::kChannel_Aiming);
    EXPECT_EQ(aim.m_Anim, iAim) << v;
    EXPECT_NEAR(aim.m_Time, (1.0f - v) * 2.0f, 1e-5f) << v;
    EXPECT_FLOAT_EQ(aim.m_Speed, 0.0f);
    EXPECT_FLOAT_EQ(aim.m_Weight, 1.0f);
    EXPECT_FLOAT_EQ(pGun->GetAimTime(), aim.m_Time);
  }
  // Without an aim written the pose stays where it was.
  gp.m_RequestFlags.Set(GadgetParams::kRequest_AimPosition, false);
  gp.m_OutAimPosition = 0.9f;
  pGun->UpdateAimAnim(0.0f);
  EXPECT_NEAR(pGun->GetChannel(BaseVehicle::kChannel_Aiming).m_Time, 1.0f, 1e-5f);
  // Fire held: the aim channel shows the firing clip.
  Feed(kPositive, "ZarnFireWeapon", 1.0f);
  int32_t iFireTicks = 0;
  for (int32_t i = 0; i < 90; ++i) {
    Tick();
    iFireTicks += gp.m_StateFlags.Get(6) && pGun->GetChannelAnim(BaseVehicle::kChannel_Aiming) == iFire ? 1 : 0;
  }
  Feed(kZero, "ZarnFireWeapon", 0.0f);
  EXPECT_GT(iFireTicks, 0);
  Tick(30);
  // The flash by the weapon's bullet delay (0.1 s: on 0.05 s, off 0.05 s),
  // started afresh while the gun loop is not running; the aim pose keeps its
  // time under either clip.
  ASSERT_FLOAT_EQ(pGun->GetFlashOnTime(), 0.05f);
  ASSERT_FLOAT_EQ(pGun->GetFlashOffTime(), 0.05f);
  gp.m_StateFlags.Set(6, true);
  pGun->SetFlag(BaseVehicle::kFlag_GunLoop, false);
  const float t0 = 100.0f;
  const struct {
    float dt;
    bool bFire;
  } kFlash[] = {{0.0f, true},  {0.025f, true}, {0.06f, false}, {0.09f, false},
                {0.11f, true}, {0.14f, true},  {0.17f, false}};
  const float fPoseTime = pGun->GetChannel(BaseVehicle::kChannel_Aiming).m_Time;
  for (const auto& f : kFlash) {
    pGun->UpdateFiringAnim(t0 + f.dt);
    pGun->SetFlag(BaseVehicle::kFlag_GunLoop, true);  // as the sound update does
    EXPECT_EQ(pGun->GetChannelAnim(BaseVehicle::kChannel_Aiming), f.bFire ? iFire : iAim) << f.dt;
    EXPECT_FLOAT_EQ(pGun->GetChannel(BaseVehicle::kChannel_Aiming).m_Time, fPoseTime) << f.dt;
  }
  gp.m_StateFlags.Set(6, false);
  pGun->UpdateFiringAnim(t0 + 0.2f);
  EXPECT_EQ(pGun->GetChannelAnim(BaseVehicle::kChannel_Aiming), iAim) << "not firing";
}

// The helicopter poses its thrust clip by the horizontal thrust (level at
// the middle) and plays its take-off clip once on leaving the ground.
TEST_F(VehicleClipsMatchTest, AHelicopterPosesItsThrustClipAndPlaysItsTakeOffClipOnce) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Helicopter,
                                      {{"ThrustDirAnim", "Thrust"}, {"TakeOffAnim", "TakeOff"}, {"LandAnim", "Land"}});
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Thrust", 1.0f}, {"TakeOff", 0.5f}, {"Land", 0.5f}});
  auto* pHeli = static_cast<HelicopterVehicle*>(StartWithClips(kVehicle_Helicopter, clips));
  ASSERT_NE(pHeli, nullptr);
  const int32_t iThrust = pHeli->GetAnimID("Thrust"), iTakeOff = pHeli->GetAnimID("TakeOff");
  EXPECT_EQ(pHeli->GetChannelAnim(BaseVehicle::kChannel_ThrustDirection), -1) << "no pose while empty";
  GetIn(pHeli);
  Tick(30);
  const BaseVehicle::AnimChannel& pose = pHeli->GetChannel(BaseVehicle::kChannel_ThrustDirection);
  EXPECT_EQ(pose.m_Anim, iThrust);
  EXPECT_NEAR(pose.m_Time, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(pose.m_Speed, 0.0f);
  Feed(kPositive, "ZarnUp", 1.0f);
  EXPECT_TRUE(TickUntil([&] { return pHeli->GetChannelAnim(BaseVehicle::kChannel_TakeOffLand) == iTakeOff; }, 60));
  Feed(kPositive, "ZarnRight", 1.0f);
  Tick(60);
  EXPECT_GT(pHeli->GetDriveVelocity().x, 0.0f);
  EXPECT_LT(pHeli->GetChannel(BaseVehicle::kChannel_ThrustDirection).m_Time, 0.5f) << "thrust right poses early";
  EXPECT_NE(pHeli->GetHeliData().m_Flags & HelicopterVehicle::kHeli_TakeOffAnimDone, 0);
  Feed(kZero, "ZarnRight", 0.0f);
  Feed(kZero, "ZarnUp", 0.0f);
}

// The occupant's team colours the vehicle: "Team<colour index + 1>" held on
// its own channel while someone is in, and weight 0 once nobody is; the
// occupant's poison tints it, from time 1.0.
TEST_F(VehicleClipsMatchTest, TheOccupantsTeamColourAndTintPlayOnTheirChannelsAndGoWithTheOccupant) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank, {{"EmptyAnim", "Empty"}});
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Empty", 1.0f}, {"Team1", 1.0f}, {"Team2", 1.0f}, {"Team3", 1.0f},
                                {"Team4", 1.0f}, {"Team5", 1.0f}, {"Team6", 1.0f}, {"TintNone", 1.0f},
                                {"TintPoisoned", 1.0f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  EXPECT_EQ(pTank->GetChannelAnim(BaseVehicle::kChannel_TeamColour), -1);
  Zarn* pZarn = GetIn(pTank);
  ASSERT_NE(pZarn, nullptr);
  Tick(2);
  const uint32_t uColour = MatchSpec::GetTeamColourIndex(static_cast<uint32_t>(pZarn->GetTeamIndex()));
  const std::string strTeam = "Team" + std::to_string(uColour + 1);
  const BaseVehicle::AnimChannel& team = pTank->GetChannel(BaseVehicle::kChannel_TeamColour);
  EXPECT_EQ(team.m_Anim, pTank->GetAnimID(strTeam.c_str()));
  EXPECT_EQ(team.m_Speed, 0.0f);
  EXPECT_EQ(team.m_Weight, 1.0f);
  EXPECT_EQ(team.m_Time, 0.0f);
  EXPECT_EQ(pTank->GetTeamColour(), static_cast<int32_t>(uColour));
  // Unpoisoned: no tint, posed from time 1.0 (held there: the clip is 1 s).
  const BaseVehicle::AnimChannel& tint = pTank->GetChannel(BaseVehicle::kChannel_Tint);
  EXPECT_EQ(tint.m_Anim, pTank->GetAnimID("TintNone"));
  EXPECT_FLOAT_EQ(tint.m_Time, 1.0f);
  // The debug text names the playing channels; the tint's channel has no
  // name of its own.
  const std::string strDebug = pTank->GetDebugDescription();
  char szTeam[96], szTint[96];
  std::snprintf(szTeam, sizeof(szTeam), " kTeamColourChannel %d 0.00/1.00 w1.00", static_cast<int>(team.m_Anim));
  std::snprintf(szTint, sizeof(szTint), " unknown channel %d 1.00/1.00 w1.00", static_cast<int>(tint.m_Anim));
  EXPECT_NE(strDebug.find(szTeam), std::string::npos) << strDebug;
  EXPECT_NE(strDebug.find(szTint), std::string::npos) << strDebug;
  EXPECT_EQ(strDebug.find("kAimingChannel"), std::string::npos) << "an idle channel is left out: " << strDebug;
  pZarn->SetPoisoned(5);
  Tick(1);
  EXPECT_EQ(pTank->GetChannel(BaseVehicle::kChannel_Tint).m_Anim, pTank->GetAnimID("TintPoisoned"));
  // Out again: the colour's weight goes to 0.
  PressEnterExit();
  ASSERT_TRUE(TickUntil([&] { return !pTank->HasOccupantZarn(); }, 120));
  Tick(2);
  EXPECT_EQ(pTank->GetChannel(BaseVehicle::kChannel_TeamColour).m_Weight, 0.0f);
}

// The occupant's burn (its poser's burn tint, which a main-game fire starts)
// and its electrocution (body action 18) tint the vehicle: a burn keeps the
// tint's time running, the others start it at 1.0.
TEST_F(VehicleClipsMatchTest, TheOccupantsBurnAndElectrocutionTintTheVehicle) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank, {{"EmptyAnim", "Empty"}});
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Empty", 1.0f}, {"TintPoisoned", 4.0f}, {"TintElectrocuted", 4.0f},
                                {"TintElectrocutedToPoisoned", 4.0f}, {"TintBurnt", 4.0f},
                                {"TintBurntToPoisoned", 4.0f}, {"TintNone", 4.0f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  // A fire on the creature outside the vehicle marks it burnt; a fire of an
  // AI simulation does not.
  Zarn* pZarn = ZarnMan::GetInstance()->GetCurrentZarnEntity();
  ASSERT_NE(pZarn, nullptr);
  ASSERT_NE(pZarn->GetPoser(), nullptr);
  EXPECT_FALSE(pZarn->IsBurnt());
  ExplosionDesc simFire;
  simFire.m_SimulationID = 3;
  pZarn->ApplyFireExplosion(simFire);
  EXPECT_FALSE(pZarn->IsBurnt()) << "a simulation's fire";
  ExplosionDesc fire;
  fire.m_SimulationID = ExplosionDesc::kInvalidSimID;
  pZarn->ApplyFireExplosion(fire);
  EXPECT_TRUE(pZarn->IsBurnt());
  // The creature mesh's burn clip runs out; then in.
  ASSERT_TRUE(TickUntil([&] { return !pZarn->IsBurnt(); }, 600));
  ASSERT_EQ(GetIn(pTank), pZarn);
  Tick(2);
  const auto tint = [&] { return pTank->GetChannel(BaseVehicle::kChannel_Tint); };
  EXPECT_EQ(tint().m_Anim, pTank->GetAnimID("TintNone"));
  struct Case {
    bool bPoisoned, bBurnt, bElectrocuted;
    const char* pszTint;
    bool bKeepsTime;
  };
  const Case kCases[] = {
      {false, false, true, "TintElectrocuted", false},
      {false, true, false, "TintBurnt", true},
      {true, true, false, "TintBurntToPoisoned", true},
      {true, false, true, "TintElectrocutedToPoisoned", false},
      {true, false, false, "TintPoisoned", false},
  };
  ZarnPoser* pPoser = pZarn->GetPoser();
  for (const Case& c : kCases) {
    if (c.bPoisoned) pZarn->SetPoisoned(5);
    if (c.bBurnt) pPoser->StartTint(ZarnPoser::kBurnTint);
    pPoser->SetFlag(ZarnPoser::kFlag_BurnTint, c.bBurnt);
    pPoser->SetAction(c.bElectrocuted ? ZarnPoser::kElectrocuted : ZarnPoser::kIdle);
    pTank->UpdateTintAnim(0.0f);
    EXPECT_EQ(tint().m_Anim, pTank->GetAnimID(c.pszTint)) << c.pszTint;
    // A tint that starts at 1.0 goes back there on every update; a burn's
    // time runs on from where its clip began.
    const float fBefore = tint().m_Time;
    pTank->AdvanceAnimChannels(0.5f);
    pTank->UpdateTintAnim(0.0f);
    EXPECT_FLOAT_EQ(tint().m_Time, c.bKeepsTime ? fBefore + 0.5f : 1.0f) << c.pszTint;
  }
}

// The mesh's turn towards its target, tick by tick: a ground vehicle's step
// grows from nothing to the full step while it turns towards its back when
// facing right (towards its front when facing left) and is full the other
// way; any other vehicle always takes the full step. Either way the turn
// ends exactly on the target.
void CheckMeshTurns(BaseVehicle* pVehicle, bool bGround) {
  struct Case {
    int32_t iFacing;
    float fTarget;
    bool bEases;
  };
  const Case kCases[] = {
      {BaseVehicle::kFacing_Right, 0.8f, false},
      {BaseVehicle::kFacing_Right, -0.8f, bGround},
      {BaseVehicle::kFacing_Left, -0.8f, false},
      {BaseVehicle::kFacing_Left, 0.8f, bGround},
  };
  float fFull = 0.0f;
  for (const Case& c : kCases) {
    pVehicle->SetMeshYaw(0.0f);
    pVehicle->SetFacing(c.iFacing);
    pVehicle->SetTiltAngle(c.fTarget);
    EXPECT_EQ(pVehicle->GetMeshYaw(), 0.0f) << "the target alone moves";
    std::vector<float> steps;
    for (int32_t i = 0; i < 400 && pVehicle->GetMeshYaw() != c.fTarget; ++i) {
      const float fBefore = pVehicle->GetMeshYaw();
      pVehicle->RotateMeshTowardsYaw();
      steps.push_back(std::fabs(pVehicle->GetMeshYaw() - fBefore));
    }
    ASSERT_EQ(pVehicle->GetMeshYaw(), c.fTarget) << c.iFacing << " " << c.fTarget;
    ASSERT_GE(steps.size(), 3u);
    if (fFull == 0.0f) fFull = steps[0];
    ASSERT_GT(fFull, 0.0f);
    if (!c.bEases) {
      for (size_t i = 0; i + 1 < steps.size(); ++i)
        EXPECT_NEAR(steps[i], fFull, 1e-5f) << c.iFacing << " " << c.fTarget << " step " << i;
      continue;
    }
    // Evenly growing steps from the first, up to the full one.
    EXPECT_LT(steps[0], fFull * 0.5f) << c.iFacing << " " << c.fTarget;
    for (size_t i = 1; i + 1 < steps.size(); ++i) {
      const float fGrown = std::fmin(steps[0] * static_cast<float>(i + 1), fFull);
      EXPECT_NEAR(steps[i], fGrown, 1e-5f) << c.iFacing << " " << c.fTarget << " step " << i;
    }
  }
}

TEST_F(VehicleClipsMatchTest, ATanksMeshEasesIntoATurnOneWayAndTakesTheFullStepTheOther) {
  BaseVehicle* pTank = StartWithVehicle(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  CheckMeshTurns(pTank, true);
  // The weapon aims from the mesh's current yaw.
  pTank->SetMeshYaw(0.0f);
  pTank->SetTiltAngle(0.5f);
  pTank->RotateMeshTowardsYaw();
  EXPECT_GT(pTank->GetMeshYaw(), 0.0f);
  EXPECT_LT(pTank->GetMeshYaw(), 0.5f);
  // The turn's step is logical: a block from outside with a negative or
  // endless one is refused whole.
  for (const float fStep : {-0.01f, std::nanf(""), INFINITY}) {
    BaseVehicle::Data bad = pTank->GetVehicleData();
    EXPECT_TRUE(BaseVehicle::IsValidData(bad));
    bad.m_TurnStep = fStep;
    EXPECT_FALSE(BaseVehicle::IsValidData(bad)) << fStep;
  }
}

TEST_F(VehicleClipsMatchTest, AHelicoptersMeshAlwaysTurnsAtTheFullStep) {
  BaseVehicle* pHeli = StartWithVehicle(kVehicle_Helicopter);
  ASSERT_NE(pHeli, nullptr);
  CheckMeshTurns(pHeli, false);
}

TEST(VehicleTintTest, TheTintFollowsPoisonBurnsAndElectrocution) {
  struct Case {
    bool bPoisoned, bBurnt;
    int32_t iEffect;
    const char* pszTint;
  };
  const Case kCases[] = {
      {false, false, 0, "TintNone"},        {false, false, 18, "TintElectrocuted"},
      {true, false, 0, "TintPoisoned"},     {true, false, 18, "TintElectrocutedToPoisoned"},
      {false, true, 0, "TintBurnt"},        {false, true, 18, "TintBurnt"},
      {true, true, 0, "TintBurntToPoisoned"}, {true, true, 18, "TintBurntToPoisoned"},
  };
  for (const Case& c : kCases)
    EXPECT_STREQ(BaseVehicle::kTintNames[BaseVehicle::TintIndex(c.bPoisoned, c.bBurnt, c.iEffect)], c.pszTint)
        << c.bPoisoned << c.bBurnt << c.iEffect;
}

// Gives the tank kind's second damage level a "ParticleList" of smoke
// trails; answers that level's datum (to take the list off again), or null.
QebScript::Datum* VehicleClipsMatchTestSmokeList(int iEntries) {
  auto* pKind = const_cast<QebScript::Datum*>(VehicleData::GetDatum(kVehicle_Tank));
  QebScript::Datum* pMesh1 = pKind != nullptr ? pKind->Find("VehicleMeshes.Mesh1") : nullptr;
  QebScript::Datum* pList = pMesh1 != nullptr ? pMesh1->FindOrCreate("ParticleList") : nullptr;
  if (pList == nullptr) return nullptr;
  for (int i = 0; i < iEntries; ++i) {
    QebScript::Datum* pEntry = pList->FindOrCreate(("Entry" + std::to_string(i)).c_str());
    QebScript::InsertText(pEntry, "Particle", "Trail_Smoke");
  }
  return pMesh1;
}

// A damage level's particle list starts when its mesh is shown and stops
// when another is; a list of more than ten is cut to ten with one report.
TEST_F(VehicleClipsMatchTest, AMeshsParticleListStartsWithItAndStopsWhenAnotherMeshShows) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank);
  ASSERT_TRUE(named.IsNamed());
  QebScript::Datum* pMesh1 = VehicleClipsMatchTestSmokeList(11);
  ASSERT_NE(pMesh1, nullptr);
  vehicletest::TestClips clips({{"Empty", 1.0f}});
  m_Asserts.Clear();
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  EXPECT_TRUE(m_Asserts.HasExpression("ParticleList has more than ten entries: the first ten are kept"));
  ASSERT_EQ(pTank->GetMeshParticles(1).size(), 10u);
  pTank->SwitchMesh(1);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(pTank->GetMeshParticleState(1, i).m_Live, 1) << i;
  pTank->SwitchMesh(0);
  for (int32_t i = 0; i < 10; ++i) {
    EXPECT_EQ(pTank->GetMeshParticleState(1, i).m_Live, 0) << i;
    for (int32_t h : pTank->GetMeshParticleState(1, i).m_Handles) EXPECT_EQ(h, -1);
  }
  pMesh1->RemoveChild("ParticleList");
}

// What the per-tick checksums read of a damage level's particle states
// stops at its list's records: a state past them, or of a level without a
// list, is never used and is left out; one in the list counts.
TEST_F(VehicleClipsMatchTest, TheSumsReadALevelsParticleStatesUpToItsListsRecords) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank);
  ASSERT_TRUE(named.IsNamed());
  QebScript::Datum* pMesh1 = VehicleClipsMatchTestSmokeList(3);
  ASSERT_NE(pMesh1, nullptr);
  vehicletest::TestClips clips({{"Empty", 1.0f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  pMesh1->RemoveChild("ParticleList");
  ASSERT_NE(pTank, nullptr);
  ASSERT_EQ(pTank->GetMeshParticles(1).size(), 3u);
  ASSERT_TRUE(pTank->GetMeshParticles(2).empty());
  pTank->SwitchMesh(1);
  auto& d = const_cast<BaseVehicle::Data&>(pTank->GetVehicleData());
  const BaseVehicle::Data kGood = d;
  const std::vector<uint8_t> kSummed = test_support::SummedBytes(*pTank);
  const struct {
    int32_t iMesh, iRecord;
    bool bSame;
  } kCases[] = {{1, 0, false}, {1, 2, false}, {1, 3, true}, {1, 9, true}, {2, 0, true}, {4, 9, true}};
  for (const auto& c : kCases) {
    d.m_MeshParticles[c.iMesh][c.iRecord].m_Waiting += 1;
    EXPECT_EQ(test_support::SummedBytes(*pTank) == kSummed, c.bSame) << c.iMesh << " " << c.iRecord;
    d = kGood;
  }
}

// A phantom copy of an AI simulation, set up as the AI's simulations set
// theirs up, creates no mesh, no sound and no effect, whatever it asks.
TEST_F(VehicleClipsMatchTest, APhantomCopyOfAnAISimulationCreatesNoMeshSoundOrEffect) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank);
  ASSERT_TRUE(named.IsNamed());
  BaseVehicle* pTank = StartWithVehicle(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  // The live one has its look.
  ASSERT_NE(pTank->GetCurrentMesh(), nullptr);
  QebPtr<TankVehicle> pPhantom = new TankVehicle;
  pPhantom->SetSimulationID(1);
  pPhantom->SetVehicleID(kVehicle_Tank);
  pPhantom->SetVehicleIndex(kVehicle_Tank);
  m_pRound->AddChild(pPhantom.Get());
  pPhantom->SetUpVehicle({0.0f, 0.0f}, BaseVehicle::kFacing_Right, 0, 0);
  for (int32_t i = 0; i < BaseVehicle::kMeshCount; ++i) EXPECT_EQ(pPhantom->GetMesh(i), nullptr) << i;
  for (int32_t i = 0; i < BaseVehicle::kSoundSlotCount; ++i) EXPECT_EQ(pPhantom->GetSoundObject(i), nullptr) << i;
  pPhantom->TriggerEffect(BaseVehicle::kEffect_Land);
  pPhantom->UpdateEffects(0.0f);
  pPhantom->SwitchMesh(1);
  for (int32_t i = 0; i < BaseVehicle::kEffectSlotCount; ++i) {
    EXPECT_EQ(pPhantom->GetEffectSlot(i).m_Live, 0) << i;
    for (int32_t h : pPhantom->GetEffectSlot(i).m_Handles) EXPECT_EQ(h, -1) << i;
  }
  pPhantom->SetTeamColour(1);
  EXPECT_EQ(pPhantom->GetChannelAnim(BaseVehicle::kChannel_TeamColour), -1);
}

// A "Mesh" name longer than the record's 63 characters is refused with a
// report, never cut into another resource's name: that damage level shows
// no mesh.
TEST_F(VehicleClipsMatchTest, AMeshNameLongerThanSixtyThreeCharactersIsRefused) {
  const std::string strLong(70, 'M');
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank, {{"VehicleMeshes.Mesh1.Mesh", strLong.c_str()}});
  ASSERT_TRUE(named.IsNamed());
  m_Asserts.Clear();
  BaseVehicle* pTank = StartWithVehicle(kVehicle_Tank);
  ASSERT_NE(pTank, nullptr);
  EXPECT_TRUE(m_Asserts.HasExpression("Mesh name longer than 63 characters refused"));
  EXPECT_TRUE(pTank->GetMeshName(1).empty());
  EXPECT_EQ(pTank->GetMesh(1), nullptr);
  EXPECT_EQ(pTank->GetMeshName(0), "ClipTestVehicle");
}

// Switching to another damage level's mesh moves the attached slot effects
// to it: each live one is stopped and asked for again, and it starts on the
// new mesh in the next effects update.
TEST_F(VehicleClipsMatchTest, SwitchingTheMeshMovesTheAttachedSlotEffectsToIt) {
  vehicletest::NamedVehicleMesh named("ClipTestVehicle", kVehicle_Tank,
                                      {{"VehicleMeshes.Mesh1.Mesh", "ClipTestVehicle"}});
  ASSERT_TRUE(named.IsNamed());
  vehicletest::TestClips clips({{"Empty", 1.0f}});
  BaseVehicle* pTank = StartWithClips(kVehicle_Tank, clips);
  ASSERT_NE(pTank, nullptr);
  ASSERT_NE(pTank->GetMesh(1), nullptr);
  ASSERT_TRUE(pTank->GetEffectRecord(BaseVehicle::kEffect_Land).m_Attached);
  pTank->TriggerEffect(BaseVehicle::kEffect_Land);
  pTank->UpdateEffects(0.0f);
  ASSERT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Live, 1);
  pTank->SwitchMesh(1);
  EXPECT_EQ(pTank->GetCurrentMesh(), pTank->GetMesh(1));
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Live, 0);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Waiting, 1);
  pTank->GetMesh(1)->SetClipLibrary(clips.p);
  pTank->UpdateEffects(0.0f);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Live, 1);
  EXPECT_EQ(pTank->GetEffectSlot(BaseVehicle::kEffect_Land).m_Waiting, 0);
}

// Every named channel in order; the dance, the tint and anything outside the
// eleven have none.
TEST(VehicleChannelNameTest, EachChannelHasItsDebugNameAndTheRestAreUnknown) {
  const std::vector<std::pair<int32_t, std::string>> cases = {
      {BaseVehicle::kChannel_Main, "kMainChannel"},
      {BaseVehicle::kChannel_Aiming, "kAimingChannel"},
      {BaseVehicle::kChannel_Firing, "kFiringChannel"},
      {BaseVehicle::kChannel_TeamColour, "kTeamColourChannel"},
      {BaseVehicle::kChannel_JumpEnd, "kJumpEndChannel"},
      {BaseVehicle::kChannel_Turn, "kTurnChannel"},
      {BaseVehicle::kChannel_ThrustDirection, "kThrustDirectionChannel"},
      {BaseVehicle::kChannel_TakeOffLand, "kTakeOffLandChannel"},
      {BaseVehicle::kChannel_FootAngle, "kFootAngleChannel"},
      {BaseVehicle::kChannel_Dubstep, "unknown channel"},
      {BaseVehicle::kChannel_Tint, "unknown channel"},
      {BaseVehicle::kChannelCount, "unknown channel"},
      {-1, "unknown channel"}};
  for (const auto& [iChannel, strName] : cases) EXPECT_EQ(BaseVehicle::GetChannelName(iChannel), strName) << iChannel;
}

}  // namespace

/*
 * Flies a payload from launch to explosion or removal. Initialize reads and clamps the tuning;
 * Drop turns it and the launch data into velocity, fuse, bounces and collision mask. Collide
 * mostly records what happened, as impact flags, a bounce mark or an explosion request, and
 * LogicUpdate acts on those records in a fixed order, together with the fuse timers and the sea.
 * The state of the flight lives mainly in the block m_M, which can be checked and restored.
 * Simulated flights take the same path but skip sounds, particles, creature alarms and statistics.
 */
#include "game/equipment/MissilePayload.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnAnimGroups.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/ActivityMan.h"
#include "game/progression/StatsMan.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

inline constexpr GUID CLSID_MissilePayload = {
    0xACDE16FF, 0xB17C, 0x4D1E, {0xBE, 0xB9, 0x7E, 0xCD, 0x14, 0x01, 0x08, 0x10}};

static const QebClassInfo s_MissilePayloadInfo = {
    "MissilePayload", 0,      sizeof(MissilePayload), &CLSID_MissilePayload, &g_GameUnit, 0, 0, 0,
    nullptr,          nullptr};
XEntityClass MissilePayload::c_class(&s_MissilePayloadInfo, &BasePayload::c_class,
                                     &QebCreateTracked<MissilePayload>, kCategoryEntity, nullptr);

namespace MissilePayloadLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("MissilePayload", iLine, pszText); }
constexpr float kTwoPi = 6.28318530717958647692f;
// Creatures look round at a fuse with this many seconds or fewer left.
constexpr float kAlarmSecs = 3.0f;
constexpr int32_t kImpactEffectMode = 16;
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Turns of a legacy velocity (y down) for the rotation of the payload.
float TurnsOf(const CollisionVec2& v) { return XMath::Atan2(v.y, -v.x) / kTwoPi; }
float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
bool IsNumber(float f) { return std::isfinite(f); }
}  // namespace MissilePayloadLocal

MissilePayload::MissilePayload() {
  std::memset(static_cast<void*>(&m_M), 0, sizeof(m_M));
  // For the fuse timers -1 means not running, whereas 0 means run out, so zeroed memory would read
  // as a burnt fuse.
  m_M.m_Fuse = m_M.m_FuseExpire = m_M.m_AbsoluteFuse = m_M.m_InitialFuse = -1.0f;
  m_M.m_DrownActivityTimer = -1.0f;
  // PlayImpactSound divides by this, and IsValidBlock refuses a block where it is not above zero.
  m_M.m_ImpactNormaliser = 1.0f;
  m_M.m_MinImpactSpeed = 1.0f;
  // The memset has also wiped the explosion description; copying a freshly built one puts its
  // defaults back.
  const ExplosionDesc blank;
  std::memcpy(static_cast<void*>(&m_M.m_BounceExplosion), static_cast<const void*>(&blank), sizeof(blank));
}

MissilePayload::~MissilePayload() = default;

// Each missile kind has to override this. Initialize asks for the id first, so a kind that does
// not is reported and gets no tuning.
int32_t MissilePayload::GetEquipID() {
  MissilePayloadLocal::Report(__LINE__, "!\"GetEquipID not overridden by the missile kind\"");
  return kEquip_Nothing;
}

// Reads the kind's tuning once into members; Drop copies what a flight needs from them. A kind
// without an id or without data returns early and keeps its member defaults.
void MissilePayload::Initialize() {
  BasePayload::Initialize();
  if (GetEquipID() == kEquip_Nothing) return;
  LoadPayloadTweaks();
  if (GetTweakDatum() == nullptr) return;
  GetNumberParam("FuseTimeSecs", m_FuseTimeSecs);
  GetNumberParam("FuseExpireDelaySecs", m_FuseExpireDelaySecs);
  GetBoolParam("FuseExpireWhenResting", m_FuseExpireWhenResting);
  GetNumberParam("AbsoluteFuseTime", m_AbsoluteFuseTime);
  GetBoolParam("AlarmsZarns", m_AlarmsZarns);
  GetNumberParam("SplashImpact", m_SplashImpact);
  GetNumberParam("DrownActivityTimeout", m_DrownActivityTimeout);
  GetNumberParam("MinDetonateDist", m_MinDetonateDist);
  GetBoolParam("IgnoreResting", m_IgnoreResting);
  GetNumberParam("IsBeyondSeaBottomOffset", m_BeyondSeaBottomOffset);
  GetNumberParam("BounceLevel_X", m_BounceLevelX);
  GetNumberParam("BounceLevel_Y", m_BounceLevelY);
  GetUIntParam("BounceCount", m_BounceCount);
  GetNumberParam("BounceFriction", m_BounceFriction);
  GetNumberParam("Mass", m_Mass);
  GetNumberParam("LaunchForce", m_LaunchForce);
  GetNumberParam("AirFriction", m_AirFriction);
  GetNumberParam("WindResponse", m_WindResponse);
  GetNumberParam("GravityResponse", m_GravityResponse);
  GetTextParam("ImpactEffect", m_ImpactEffect);
  GetTextParam("SplashSound", m_SplashSound);
  GetNumberParam("ImpactAirTime", m_ImpactAirTimeTweak);
  GetBoolParam("PlaysPostEffectOnBounce", m_PlaysPostEffectOnBounce);
  GetTextParam("ImpactSoundLandscape", m_ImpactSoundLandscape);
  GetTextParam("ImpactSoundVehicle", m_ImpactSoundVehicle);
  GetNumberParam("ImpactNormalizer", m_ImpactNormalizer);
  GetBoolParam("EscapeFromOwnerPos", m_EscapeFromOwnerPos);
  XString strInterest;
  // An interest level is replaced when the data names one; otherwise the default stays.
  if (GetTextParam("PayloadInterest", strInterest)) m_PayloadInterest = Interest::FromShortName(strInterest);
  // Out-of-range values are reported and clamped, never used as they stand.
  using MissilePayloadLocal::Report;
  if (!(m_BounceFriction >= 0.0f && m_BounceFriction <= 1.0f)) {
    Report(__LINE__, "m_fBounceFriction >= 0.0f && m_fBounceFriction <= 1.0f");
    m_BounceFriction = MissilePayloadLocal::Clamp01(m_BounceFriction);
  }
  const auto atLeastZero = [](float& f, int iLine, const char* pszText) {
    // Written as a negated comparison so that a NaN fails it too and becomes 0.
    if (!(f >= 0.0f)) {
      Report(iLine, pszText);
      f = 0.0f;
    }
  };
  atLeastZero(m_BounceLevelX, __LINE__, "m_fBounceLevel_X >= 0.0f");
  atLeastZero(m_BounceLevelY, __LINE__, "m_fBounceLevel_Y >= 0.0f");
  if (!(m_AirFriction >= 0.0f && m_AirFriction <= 1.0f)) {
    Report(__LINE__, "m_fAirFriction >= 0.0f && m_fAirFriction <= 1.0f");
    m_AirFriction = MissilePayloadLocal::Clamp01(m_AirFriction);
  }
  atLeastZero(m_WindResponse, __LINE__, "m_fWindResponse >= 0.0f");
  atLeastZero(m_GravityResponse, __LINE__, "m_fGravityResponse >= 0.0f");
}

// Starts three timers from one time. With 5 seconds, a FuseExpireDelaySecs of 1 and an
// AbsoluteFuseTime of 10, they start at 5, 6 and 15. A negative time switches all three off.
void MissilePayload::SetFuse(float fSeconds) {
  if (fSeconds < 0.0f) {
    m_M.m_Fuse = m_M.m_FuseExpire = m_M.m_AbsoluteFuse = -1.0f;
    return;
  }
  m_M.m_Fuse = fSeconds;
  m_M.m_FuseExpire = fSeconds + m_FuseExpireDelaySecs;
  m_M.m_AbsoluteFuse = fSeconds + m_AbsoluteFuseTime;
}

// Does more than stop the timers: it also requests the explosion, which LogicUpdate carries out
// later in the same step when it calls this.
void MissilePayload::ClearFuse() {
  m_M.m_Fuse = m_M.m_FuseExpire = m_M.m_AbsoluteFuse = -1.0f;
  RequestExplode();
}

// Resets the state of the flight, so a payload can be dropped again without traces of its last
// one. The base must run first, as the settings below build on it and replace some of its own.
void MissilePayload::Drop(const PayloadDrop& drop) {
  BasePayload::Drop(drop);
  m_M.m_LaunchPosition[0] = drop.m_Position[0];
  m_M.m_LaunchPosition[1] = drop.m_Position[1];
  const bool bReal = !IsInSimulation();
  if (bReal) {
    m_M.m_ImpactAirTime = m_ImpactAirTimeTweak;
    m_M.m_PostEffectOnBounce = m_PlaysPostEffectOnBounce ? 1 : 0;
    // The normaliser is taken from the data only when both impact sounds are named, and falls back
    // to 1 to keep the later division valid.
    if (!m_ImpactSoundLandscape.IsEmpty() && !m_ImpactSoundVehicle.IsEmpty())
      m_M.m_ImpactNormaliser = m_ImpactNormalizer > 0.0f ? m_ImpactNormalizer : 1.0f;
    StatsMan* pStats = StatsMan::GetInstance();
    // A flight timer already running is left alone, so a second missile launched meanwhile does
    // not restart the count.
    if (pStats != nullptr && !pStats->IsTimerRunning(StatsMan::kTimer_Flight)) pStats->StartFlightTimer();
  }
  // Assigned, not merged: this also clears the armed, sea and impact flags of an earlier flight.
  m_M.m_Flags = m_IgnoreResting ? kFlag_IgnoreResting : 0;
  m_M.m_ImpactDirection[0] = m_M.m_ImpactDirection[1] = 0.0f;
  // A fuse time in the data wins over the one given at launch: 5 in the data and 3 at launch gives
  // 5, while 0 in the data gives 3.
  const float fFuse = m_FuseTimeSecs != 0.0f ? m_FuseTimeSecs : drop.m_FuseTime;
  m_M.m_InitialFuse = fFuse;
  SetFuse(fFuse);
  m_M.m_RemainingBounces = m_BounceCount;
  // In bounce mode 2 a count of 0 means no limit. Without this mark Collide would take it as no
  // bounces left and request an explosion at the first contact.
  m_M.m_UnlimitedBounces = (m_BounceMode == 2 && m_BounceCount == 0) ? 1 : 0;
  m_M.m_DrownActivityTimer = -1.0f;
  SetPhysicsEnabled(true);
  SetMass(m_Mass);
  const CollisionVec2 v = {m_LaunchForce * drop.m_Velocity[0], m_LaunchForce * drop.m_Velocity[1]};
  SetVelocityXY(v.x, v.y);
  m_M.m_LaunchVelocity[0] = v.x;
  m_M.m_LaunchVelocity[1] = v.y;
  // The rotation is in turns: a launch straight to the left gives 0, straight to the right half a
  // turn.
  SetRotation(MissilePayloadLocal::TurnsOf(v));
  SetBounceX(m_BounceLevelX);
  if (m_BounceMode == 2) {
    SetBounceY(m_BounceLevelY);
    // Land drag is the missile's own friction scaled by the world's; without a physics manager the
    // scale is 1.
    const float fWorldFriction = m_pPhysicsMan != nullptr ? m_pPhysicsMan->GetData().WorldFriction : 1.0f;
    SetLandDrag(m_BounceFriction * fWorldFriction);
  }
  SetAirFriction(m_AirFriction);
  SetWindResponse(m_WindResponse);
  SetGravityResponse(m_GravityResponse);
  SetClimbsSteps(false);
  if (!IsCollisionActive()) SetCollisionActive(true);
  SetLegacyPositionXY(drop.m_Position[0], drop.m_Position[1]);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(drop.m_Position[0], drop.m_Position[1]);
  SetPositionXY(world.x, world.y);
  // Has to follow the velocity and both positions, or it would save the motion from before the
  // drop.
  SaveLastMotion();
  SetCollisionTypeMask(static_cast<int32_t>(GetDropCollisionTypes()));
  if (m_PhysLd.m_Landed == kLanded)
    MissilePayloadLocal::Report(__LINE__, "m_Ld.m_Landed.Get() != LandedState::kLanded");
  // Overrides the landed state whatever it was; a value of kLanded at this point is reported
  // first.
  m_PhysLd.m_Landed = kNeverRests;
  m_M.m_Bounced = 0;
  m_M.m_ImpactSoundTimer = 0.0f;
  // Measures the arming distance from the launcher itself instead of the launch point, then deals
  // with a missile that starts inside something.
  if (m_EscapeFromOwnerPos && drop.m_Launcher != kInvalidObjIndex && m_pPhysicsMan != nullptr) {
    PhysicsEntity* pLauncher = m_pPhysicsMan->PeekEntity(static_cast<uint32_t>(drop.m_Launcher));
    if (pLauncher != nullptr) {
      const CollisionVec2 at = pLauncher->GetLegacyPosition();
      m_M.m_LaunchPosition[0] = at.x;
      m_M.m_LaunchPosition[1] = at.y;
    }
    // The search also finds entities of the collision-only set, but the test below lets just the
    // impact set detonate the missile. The launcher is exempt. This comes last because Explode
    // needs the finished setup.
    PhysicsEntity* pInside = m_pPhysicsMan->GetEntityAtPoint(world, m_CollisionOnlySet | m_M.m_ImpactSet);
    if (pInside != nullptr && pInside != this && !pInside->OwnsCollisionID(drop.m_Launcher) &&
        pInside->getTaskType() >= 0 && pInside->getTaskType() < 32 &&
        (m_M.m_ImpactSet & (1u << pInside->getTaskType())) != 0)
      Explode({drop.m_Position[0], drop.m_Position[1]});
  }
}

// Arms the missile once it is farther than MinDetonateDist from its launch position, or is heading
// back towards it, which shows as a negative dot product. With a distance of 50, an offset of (30,
// 40) is exactly 50 away and does not arm it yet. Once armed it stays so until the next Drop.
void MissilePayload::Arm(const CollisionVec2& legacy, const CollisionVec2& velocity) {
  if ((m_M.m_Flags & kFlag_Armed) != 0) return;
  const float dx = legacy.x - m_M.m_LaunchPosition[0];
  const float dy = legacy.y - m_M.m_LaunchPosition[1];
  if (dx * dx + dy * dy > m_MinDetonateDist * m_MinDetonateDist || dx * velocity.x + dy * velocity.y < 0.0f)
    m_M.m_Flags |= kFlag_Armed;
}

// The order matters: the bounce and arming first, then the fuse, removal below the world, impact
// effects, the explosion and last the sea. Steps that end play return at once, so nothing later
// works on a payload that is gone.
float MissilePayload::LogicUpdate(float fLogicalTime) {
  BasePayload::LogicUpdate(fLogicalTime);
  // The base update may have ended play.
  if (!IsInPlay(false, false)) return TaskMan::kLogicStep;
  const bool bReal = !IsInSimulation();
  DecrementTimer(m_M.m_ImpactSoundTimer);
  const CollisionVec2 legacy = GetLegacyPosition();
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  SetPositionXY(world.x, world.y);
  // Uses up the bounce mark left by Collide before the fuse and resting tests read the remaining
  // bounces.
  HandleBounce();
  const CollisionVec2 v = GetVelocity();
  Arm(legacy, v);
  switch (m_M.m_RotationMode) {
    case 0:
      SetRotation(0.0f);
      break;
    case 1:
      SetRotation(GetAngle());
      break;
    case 2:
      // A missile standing still has no direction, so it keeps its last rotation.
      if (v.x != 0.0f || v.y != 0.0f) SetRotation(MissilePayloadLocal::TurnsOf(v));
      break;
    default:
      break;
  }
  // The tests below compare with exactly 0 and -1, so they rely on DecrementTimer stopping at 0
  // and leaving -1 alone.
  DecrementTimer(m_M.m_Fuse);
  DecrementTimer(m_M.m_FuseExpire);
  DecrementTimer(m_M.m_AbsoluteFuse);
  DecrementTimer(m_M.m_DrownActivityTimer);
  const bool bMoving = IsMoving(kMovingThreshold);
  // In the sea the timers keep counting, but a burnt fuse does not set the missile off.
  if ((m_M.m_Flags & kFlag_InSea) == 0 && m_M.m_Fuse != -1.0f) {
    if (bReal && m_AlarmsZarns && m_M.m_Fuse > 0.0f && m_M.m_Fuse <= MissilePayloadLocal::kAlarmSecs) AlarmZarns(world);
    // Moving winds the fuse back to its full time: with a fuse of 3, a missile that lies still for
    // 2 seconds and is then pushed starts again at 3.
    if (m_FuseExpireWhenResting && bMoving) SetFuse(m_M.m_InitialFuse);
    // A burnt fuse first raises the flag, and the explosion waits for the expiry delay. With a
    // fuse of 5 and a delay of 1, a missile not held back by movement raises the flag at 5 seconds
    // and requests the explosion at 6.
    if (m_M.m_Fuse == 0.0f && !(m_FuseExpireWhenResting && bMoving && m_M.m_AbsoluteFuse != 0.0f)) {
      m_M.m_Flags |= kFlag_FuseExpired;
      if (m_M.m_FuseExpire == -1.0f || m_M.m_FuseExpire == 0.0f) ClearFuse();
    }
  }
  // A missile at rest with bounces left would not use them up, so it explodes now. Unlimited
  // bouncing keeps the count at 0 and is therefore not caught here.
  if (m_BounceMode == 2 && !bMoving && m_M.m_RemainingBounces > 0 && (m_ContactSet & (1u << 3)) != 0 &&
      (m_M.m_Flags & kFlag_IgnoreResting) == 0)
    RequestExplode();
  // Legacy y grows downwards, so subtracting the offset lets the missile sink that much deeper:
  // with an offset of 50, a y of 1050 is tested as 1000. As this comes before the explosion
  // request, a missile lost below the world goes without exploding.
  if (IsBelowWorld(legacy.y - m_BeyondSeaBottomOffset)) {
    RemoveFromPlay();
    return TaskMan::kLogicStep;
  }
  // Collide raises the impact flags and this step uses them up. They are cleared in a simulation
  // too, so its state runs on like a real one.
  if ((m_M.m_Flags & kFlag_VehicleImpact) != 0) {
    if (bReal) {
      PlayImpactSound(m_ImpactSoundVehicle);
      StartImpactEffect(world);
    }
    m_M.m_Flags &= static_cast<uint8_t>(~kFlag_VehicleImpact);
  }
  if ((m_M.m_Flags & kFlag_OtherImpact) != 0) {
    if (bReal) {
      PlayImpactSound(m_ImpactSoundLandscape);
      StartImpactEffect(world);
    }
    m_M.m_Flags &= static_cast<uint8_t>(~kFlag_OtherImpact);
  }
  // After the impact sounds and effects, so that the hit which caused the request could still show
  // them if it raised a flag.
  if (IsExplodeRequested()) {
    Explode(legacy);
    return TaskMan::kLogicStep;
  }
  UpdateSea(legacy);
  // The activity is given up some time after sinking; setting -1 makes this happen once for each
  // stay in the sea.
  if (m_M.m_DrownActivityTimer == 0.0f) {
    m_M.m_DrownActivityTimer = -1.0f;
    if (HasActivity()) {
      SetActivityFlag(false);
      SetActivityInterest(Interest::kInterest_None);
    }
  }
  return TaskMan::kLogicStep;
}

// Acts on the change between dry and sunk, by comparing the position test with the flag kept from
// earlier steps. Without the flag the splash would repeat and the drown timer restart in each step
// under water.
void MissilePayload::UpdateSea(const CollisionVec2&) {
  const bool bReal = !IsInSimulation();
  if (IsInSea() && (m_M.m_Flags & kFlag_InSea) == 0) {
    // From here on the missile collides with the ocean's types alone, until it comes out again.
    SetCollisionTypeMask(static_cast<int32_t>(kOceanOnly));
    m_M.m_Flags |= kFlag_InSea;
    m_M.m_DrownActivityTimer = m_DrownActivityTimeout;
    if (bReal) {
      StopTrail();
      PlaySplashSound();
      if (HasActivity()) SetActivityInterest(Interest::kInterest_VeryLow);
    }
  } else if (!IsInSea() && (m_M.m_Flags & kFlag_InSea) != 0) {
    SetCollisionTypeMask(static_cast<int32_t>(m_M.m_ImpactSet));
    m_M.m_Flags &= static_cast<uint8_t>(~kFlag_InSea);
    // Leaving the water cancels the pending release of the activity.
    m_M.m_DrownActivityTimer = -1.0f;
    if (bReal) {
      StartTrail();
      PlaySplashSound();
      if (HasActivity()) SetActivityInterest(m_PayloadInterest);
    }
  }
}

// Sorts a contact into a detonating hit, the end of the bounces or an ordinary knock. The
// explosion is just requested here and carried out by LogicUpdate.
bool MissilePayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  // Taken before anything can change the velocity, so the stored impact direction is that of the
  // approach.
  const CollisionVec2 before = GetVelocity();
  const int32_t iType = pOther != nullptr ? pOther->getTaskType() : TaskType_Invalid;
  if (iType == TaskType_Land) {
    const CollisionVec2 world = LegacyLandscape::LegacyToWorld(GetLegacyPosition().x, GetLegacyPosition().y);
    m_Ld.m_LastLandContact[0] = world.x;
    m_Ld.m_LastLandContact[1] = world.y;
  }
  const bool bInImpactSet = iType > 0 && iType < 32 && (m_M.m_ImpactSet & (1u << iType)) != 0;
  if (bInImpactSet) {
    // Until it is armed a missile passes its own launcher.
    if ((m_M.m_Flags & kFlag_Armed) == 0 && pOther->OwnsCollisionID(m_Ld.m_LauncherCollisionID)) return true;
    // A detonating hit returns before the base handling, so it neither counts as a bounce nor
    // raises an impact flag.
    RequestExplode();
    m_M.m_ImpactDirection[0] = before.x;
    m_M.m_ImpactDirection[1] = before.y;
    return true;
  }
  if (m_BounceMode == 2 && iDirection >= 1 && iDirection <= 4 && (m_ContactSet & (1u << iDirection)) != 0) {
    m_M.m_Bounced = 1;
    // With a count of 2, the first two contacts bounce, HandleBounce lowering the count to 1 and
    // then 0, and the third requests the explosion. Several contacts before the next update count
    // as one, since the mark is a plain flag.
    if (!m_M.m_UnlimitedBounces && m_M.m_RemainingBounces == 0) {
      RequestExplode();
      return true;
    }
  }
  if (iType == TaskType_Invalid) MissilePayloadLocal::Report(__LINE__, "type != TaskType_Invalid");
  // Spaces the impact sounds out. With an ImpactAirTime of 0.5, after a knock at 0 seconds one at
  // 0.3 stays silent and one at 0.6 is heard; with 0, no knock is held back.
  if (m_M.m_ImpactSoundTimer == 0.0f) {
    m_M.m_Flags |=
        (iType == TaskType_Vehicle || iType == TaskType_StaticGun) ? kFlag_VehicleImpact : kFlag_OtherImpact;
    m_M.m_ImpactSoundTimer = m_M.m_ImpactAirTime;
  }
  BasePayload::Collide(pOther, iDirection);
  // Read after the base handling, which may have moved the missile.
  const CollisionVec2 at = GetLegacyPosition();
  m_M.m_LastCollisionPosition[0] = at.x;
  m_M.m_LastCollisionPosition[1] = at.y;
  return true;
}

// Settles the bounce marked by Collide: counts it, then sets off the bounce explosion and any
// chained payloads if LoadBounceExplosion has run for this block.
void MissilePayload::HandleBounce() {
  if (!m_M.m_Bounced) return;
  m_M.m_Bounced = 0;
  // Stops at 0, so unlimited bouncing cannot wrap the count round.
  if (m_M.m_RemainingBounces > 0) --m_M.m_RemainingBounces;
  if (!m_M.m_BounceExplosionLoaded) return;
  if (m_M.m_PostEffectOnBounce && !IsInSimulation())
    if (PostProcessor* pPost = PostProcessor::PeekInstance()) pPost->LoadExplosionEffects(GetPostProcessDatum());
  const CollisionVec2 legacy = GetLegacyPosition();
  // The offset in the data points up and legacy y points down: a y of 100 with an offset of 20
  // explodes at 80.
  const CollisionVec2 point = {legacy.x + m_M.m_BounceExplosionOffset[0],
                               legacy.y - m_M.m_BounceExplosionOffset[1]};
  // Works on a copy, so the loaded description stays unchanged for the next bounce.
  ExplosionDesc desc(m_M.m_BounceExplosion);
  desc.SetSimulationID(GetSimulationID());
  desc.SetPosition(point.x, point.y);
  desc.CalculateRange();
  desc.m_DamageGroup = m_Ld.m_LauncherCollisionID;
  if (ExplosionMan* pExplosions = ExplosionMan::GetInstance(); pExplosions != nullptr)
    pExplosions->AddExplosion(desc);
  // The mode stays at 1 after this, so the final Explode spawns the chained payloads as well.
  if (!m_BounceChainedName.IsEmpty() && m_BounceChainedName != "kPayload_None") m_ExplodeMode = 1;
  if (m_ExplodeMode == 1)
    SpawnChainedPayloads(m_Ld.m_LastUpdateTime, point, GetSimulationID());
  else if (m_ExplodeMode != 0)
    MissilePayloadLocal::Report(__LINE__, "0");
}

// Overlays the stored bounce explosion with the "BounceExplosion" values of the data. The
// variables start from the present values, so a missing key can leave them as they are. Until this
// has run, a bounce causes no explosion.
void MissilePayload::LoadBounceExplosion() {
  float afOffset[2] = {m_M.m_BounceExplosionOffset[0], m_M.m_BounceExplosionOffset[1]};
  GetNumberParam("BounceExplosion.EpicentreOffsetX", afOffset[0]);
  GetNumberParam("BounceExplosion.EpicentreOffsetY", afOffset[1]);
  m_M.m_BounceExplosionOffset[0] = afOffset[0];
  m_M.m_BounceExplosionOffset[1] = afOffset[1];
  ExplosionDesc& e = m_M.m_BounceExplosion;
  // The stored push offset has the opposite sign to the data: 10 in the data is kept as -10. The
  // value is turned into the data's sign for reading and back when a value was found.
  float fPushY = -e.m_PushYOffset;
  if (GetNumberParam("BounceExplosion.PushYOffset", fPushY)) e.m_PushYOffset = -fPushY;
  const struct {
    const char* pszKey;
    float* pf;
  } kFloats[] = {
      {"BounceExplosion.LandGougeRadius", &e.m_LandGougeRadius},
      {"BounceExplosion.ShockRangeMin", &e.m_ShockRangeMin},
      {"BounceExplosion.ShockRangeMax", &e.m_ShockRangeMax},
      {"BounceExplosion.ShockDamageMin", &e.m_ShockDamageMin},
      {"BounceExplosion.ShockDamageMax", &e.m_ShockDamageMax},
      {"BounceExplosion.PushRangeMin", &e.m_PushRangeMin},
      {"BounceExplosion.PushRangeMax", &e.m_PushRangeMax},
      {"BounceExplosion.PushForceMin", &e.m_PushForceMin},
      {"BounceExplosion.PushForceMax", &e.m_PushForceMax},
      {"BounceExplosion.RepeatHitTimer", &e.m_RepeatHitTimer},
      {"BounceExplosion.MaxRepeatDamage", &e.m_MaxRepeatDamage},
  };
  for (const auto& f : kFloats) GetNumberParam(f.pszKey, *f.pf);
  GetBoolParam("BounceExplosion.LimitDamage", e.m_LimitDamage);
  GetBoolParam("BounceExplosion.DegradeDamage", e.m_DegradeDamage);
  GetUIntParam("BounceExplosion.Rumble_Small", e.m_RumbleSmall);
  GetUIntParam("BounceExplosion.Rumble_Large", e.m_RumbleLarge);
  GetNumberParam("BounceExplosion.RumbleDuration", e.m_RumbleDuration);
  GetNumberParam("BounceExplosion.RumbleDropoffStart", e.m_RumbleDropoffStart);
  GetNumberParam("BounceExplosion.RumbleDropoffEnd", e.m_RumbleDropoffEnd);
  XString strName;
  if (GetTextParam("BounceExplosionParticleName", strName)) e.SetParticleName(strName.c_str());
  if (GetTextParam("BounceExplosionSoundName", strName)) e.SetSoundName(strName.c_str());
  // Needs the payload id to be set already, so that damage from a bounce is put down to this
  // payload.
  e.m_Cause = m_Ld.m_PayloadID;
  GetTextParam("ChainedPayloadID", m_BounceChainedName);
  m_M.m_BounceExplosionLoaded = 1;
}

void MissilePayload::Explode(const CollisionVec2& point) {
  BasePayload::Explode(point);
  if (m_ExplodeMode == 1)
    SpawnChainedPayloads(m_Ld.m_LastUpdateTime, point, -1);
  else if (m_ExplodeMode != 0)
    MissilePayloadLocal::Report(__LINE__, "0");
  // The base explosion may already have ended play; this makes sure of it without doing it twice.
  if (IsInPlay(false, false)) RemoveFromPlay();
}

void MissilePayload::RemoveFromPlay() {
  // A simulated flight must not stop the timer of a real one.
  if (!IsInSimulation()) {
    StatsMan* pStats = StatsMan::GetInstance();
    if (pStats != nullptr) pStats->StopFlightTimer();
  }
  BasePayload::RemoveFromPlay();
}

// Called in each update of the fuse's last seconds, outside the sea, so the creatures are asked
// again as long as they stay in range.
void MissilePayload::AlarmZarns(const CollisionVec2& world) {
  // Creatures within reach of the blast to come look round at it.
  PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
  if (pPhysics == nullptr) return;
  const float fRange = GetExplosionRange();
  const uint32_t uMask = 1u << TaskType_Zarn;
  // The search keeps its place in these two variables; they must pass unchanged from one call to
  // the next.
  int32_t iList = 0;
  uint32_t uSlot = 0;
  for (PhysicsEntity* p = pPhysics->GetFirstEntityInRange(world, fRange, uMask, &iList, &uSlot); p != nullptr;
       p = pPhysics->GetNextEntityInRange(world, fRange, uMask, &iList, &uSlot))
    if (p->GetClass()->IsKindOf(&Zarn::c_class))
      if (ZarnPoser* pPoser = static_cast<Zarn*>(p)->GetPoser())
        pPoser->PlayGroupNext(ZarnAnimGroups::kPayloadLandedNearby);
}

void MissilePayload::StartImpactEffect(const CollisionVec2& world) {
  if (m_ImpactEffect.IsEmpty()) return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) return;
  const float afAt[2] = {world.x, world.y};
  pEffects->SpawnTransientParticle(m_ImpactEffect.c_str(), MissilePayloadLocal::kImpactEffectMode, afAt,
                                   MissilePayloadLocal::kWhite);
}

// Called from LogicUpdate, so it uses the speed at that time, not the speed at the moment of
// contact.
void MissilePayload::PlayImpactSound(const XString& strSound) {
  if (IsInSimulation() || strSound.IsEmpty() || SoundMan::GetInstance() == nullptr) return;
  const CollisionVec2 v = GetVelocity();
  const float fSpeed = std::sqrt(v.x * v.x + v.y * v.y);
  if (fSpeed <= m_M.m_MinImpactSpeed) return;
  const XVector2f at{GetPosition().x, GetPosition().y};
  // The loudness parameter runs from 0 to 1: with a normaliser of 200, a speed of 50 gives 0.25
  // and a speed of 300 is capped at 1.
  SoundMan::PlaySoundAtWithParameter(strSound.c_str(), at, "Velocity",
                                     MissilePayloadLocal::Clamp01(fSpeed / m_M.m_ImpactNormaliser));
}

void MissilePayload::PlaySplashSound() {
  if (IsInSimulation() || m_SplashSound.IsEmpty() || SoundMan::GetInstance() == nullptr) return;
  const CollisionVec2 v = GetVelocity();
  const float fSpeed = std::sqrt(v.x * v.x + v.y * v.y);
  // Not capped, unlike the impact sound: a speed of 300 with a SplashImpact of 200 gives 1.5. A
  // SplashImpact of 0 would divide by zero, so it gives 1.
  const float fSize = m_SplashImpact != 0.0f ? fSpeed / m_SplashImpact : 1.0f;
  const XVector2f at{GetPosition().x, GetPosition().y};
  SoundMan::PlaySoundAtWithParameter(m_SplashSound.c_str(), at, "size", fSize);
}

void MissilePayload::StartFlightSound(BaseSound* pSound, const XString& strSoundID) {
  if (IsInSimulation() || pSound == nullptr || strSoundID.IsEmpty()) return;
  pSound->SetSoundID(strSoundID.c_str());
  const CollisionVec2 at = GetLegacyPosition();
  // Sounds are placed with y up, so the legacy y changes sign.
  pSound->PlayAt(XVector2f{at.x, -at.y}, 0);
}

// Meant to be called repeatedly in flight. A sound that still plays after the stop under water
// goes on following the missile.
void MissilePayload::FollowWithFlightSound(BaseSound* pSound) {
  if (IsInSimulation() || pSound == nullptr) return;
  if (IsDrowning()) pSound->Stop(1);
  if (pSound->IsPlaying()) {
    const CollisionVec2 at = GetLegacyPosition();
    pSound->SetPosition(XVector2f{at.x, -at.y});
  }
}

void MissilePayload::StopFlightSound(BaseSound* pSound) {
  if (!IsInSimulation() && pSound != nullptr) pSound->Stop(1);
}

// Checks a block from outside before it is taken over, working on a copy because the source may
// not be aligned. Timers must lie from -1 to below 3600, the other listed numbers must be finite,
// and the flag bytes must be 0 or 1.
bool MissilePayload::IsValidBlock(const uint8_t* pBlock) {
  MissileBlock b;
  std::memcpy(static_cast<void*>(&b), pBlock, sizeof(b));
  using MissilePayloadLocal::IsNumber;
  const auto timer = [](float f) { return IsNumber(f) && f >= -1.0f && f < 3600.0f; };
  // Six flag bits are accepted; a higher bit marks the block as bad.
  if (b.m_Flags > 0x3F) return false;
  for (const float f : {b.m_Fuse, b.m_FuseExpire, b.m_AbsoluteFuse, b.m_DrownActivityTimer, b.m_InitialFuse})
    if (!timer(f)) return false;
  for (const float f :
       {b.m_ImpactDirection[0], b.m_ImpactDirection[1], b.m_ImpactNormaliser, b.m_MinImpactSpeed,
        b.m_ImpactAirTime, b.m_ImpactSoundTimer, b.m_LaunchPosition[0], b.m_LaunchPosition[1],
        b.m_LaunchVelocity[0], b.m_LaunchVelocity[1], b.m_LastCollisionPosition[0],
        b.m_LastCollisionPosition[1], b.m_BounceExplosionOffset[0], b.m_BounceExplosionOffset[1]})
    if (!IsNumber(f)) return false;
  if (!(b.m_ImpactNormaliser > 0.0f)) return false;
  for (const uint8_t u :
       {b.m_Bounced, b.m_UnlimitedBounces, b.m_BounceExplosionLoaded, b.m_PostEffectOnBounce})
    if (u > 1) return false;
  // The last character must be the terminator, or reading the sound name could run past its array.
  return b.m_BounceExplosion.m_SoundName[ExplosionDesc::kMaxNameLen] == '\0';
}

PAYLOAD_KIND_DATA_DEFINE(MissilePayload, m_M)

/*
 * A stationary gun is dropped, settles on land and then hunts targets through a small state
 * machine. LogicUpdate drives it: booting leads to scanning, scanning to locking, locking to
 * firing, and a lost target or an empty magazine leads back toward scanning, while the sea
 * disables it. The searching methods share m_Sentry: a cursor over creatures, the best angle so
 * far and a per-tick ray count. Initialize or SetTuning has to supply the numbers before Drop uses
 * them. Simulated guns run the same logic with sounds, clips and logs left out.
 * KX7SentryGunPayload adds a second launcher that works while the gun fires.
 */
#include "game/equipment/SentryGunPayload.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/creatures/Zarn.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/DronePayload.h"
#include "game/gadgets/GadgetDebugDraw.h"
#include "game/render/BaseMesh.h"
#include "game/render/PostProcessor.h"
#include "game/world/TeamColours.h"
#include "game/tasktree/Trackable.h"
#include "game/creatures/ZarnTracker.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/PayloadKindData.h"
#include "game/equipment/PayloadMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/LandscapeMan.h"
#include "game/world/LegacyLandscape.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

inline constexpr GUID CLSID_SentryGunPayload = {
    0x2C61D0A4, 0x7E35, 0x4F0B, {0x9A, 0x44, 0x1D, 0x8E, 0x63, 0x52, 0xB7, 0x0C}};
inline constexpr GUID CLSID_SentryGunLitePayload = {
    0x2C61D0A5, 0x7E35, 0x4F0B, {0x9A, 0x44, 0x1D, 0x8E, 0x63, 0x52, 0xB7, 0x0C}};

static const QebClassInfo s_SentryGunPayloadInfo = {"SentryGunPayload", 0, sizeof(SentryGunPayload),
                                                    &CLSID_SentryGunPayload, &g_GameUnit, 0, 0, 0, nullptr,
                                                    nullptr};
XEntityClass SentryGunPayload::c_class(&s_SentryGunPayloadInfo, &BasePayload::c_class,
                                       &QebCreateTracked<SentryGunPayload>, kCategoryEntity, nullptr);

static const QebClassInfo s_SentryGunLitePayloadInfo = {"SentryGunLitePayload", 0, sizeof(SentryGunLitePayload),
                                                        &CLSID_SentryGunLitePayload, &g_GameUnit, 0, 0, 0, nullptr,
                                                        nullptr};
XEntityClass SentryGunLitePayload::c_class(&s_SentryGunLitePayloadInfo, &SentryGunPayload::c_class,
                                           &QebCreateTracked<SentryGunLitePayload>, kCategoryEntity, nullptr);

inline constexpr GUID CLSID_SentryMiniGunPayload = {
    0x2C61D0A6, 0x7E35, 0x4F0B, {0x9A, 0x44, 0x1D, 0x8E, 0x63, 0x52, 0xB7, 0x0C}};
inline constexpr GUID CLSID_KX7SentryGunPayload = {
    0x2C61D0A7, 0x7E35, 0x4F0B, {0x9A, 0x44, 0x1D, 0x8E, 0x63, 0x52, 0xB7, 0x0C}};

static const QebClassInfo s_SentryMiniGunPayloadInfo = {"SentryMiniGunPayload", 0, sizeof(SentryMiniGunPayload),
                                                        &CLSID_SentryMiniGunPayload, &g_GameUnit, 0, 0, 0, nullptr,
                                                        nullptr};
XEntityClass SentryMiniGunPayload::c_class(&s_SentryMiniGunPayloadInfo, &SentryGunPayload::c_class,
                                           &QebCreateTracked<SentryMiniGunPayload>, kCategoryEntity, nullptr);

static const QebClassInfo s_KX7SentryGunPayloadInfo = {"KX7SentryGunPayload", 0, sizeof(KX7SentryGunPayload),
                                                       &CLSID_KX7SentryGunPayload, &g_GameUnit, 0, 0, 0, nullptr,
                                                       nullptr};
XEntityClass KX7SentryGunPayload::c_class(&s_KX7SentryGunPayloadInfo, &SentryGunPayload::c_class,
                                          &QebCreateTracked<KX7SentryGunPayload>, kCategoryEntity, nullptr);

// The order has to match the kSound_ numbers: Initialize fills m_apSounds[i] from entry i, and
// PlaySound uses the same index to name the sound in its log line.
const char* const SentryGunPayload::kSoundKeys[kNumSounds] = {
    "TrackingLoopSound", "StartFiringSound", "StopFiringSound",      "ServoLoopSound",
    "ServoReleaseSound", "GunImpactSound",   "FireSound",            "FireEmptySound",
    "ImpactSoundLandscape", "ImpactSoundVehicle", "ImpactSoundWater"};

namespace SentryGunPayloadLocal {

constexpr float kPi = 3.14159265358979323846f;
// Multiplying radians by this gives degrees, and dividing degrees by it gives radians: 90 /
// 57.2958 is about 1.5708.
constexpr float kDegrees = 180.0f / kPi;
constexpr int32_t kCollisionMaskId = 28;
// Effects of the gun: the game's effect layer.
constexpr int32_t kEffectLayer = 16;
// Exactly 2 to the power -16. It is the threshold handed to IsMoving, both for settling on land
// and for camera interest.
constexpr float kMovingEpsilon = 1.52587890625e-05f;
// Drones are the entities of this task type.
constexpr int32_t kDroneList = TaskType_Drone;
// The null entry stands for the foot clip, whose name is fixed in code and not read from equipment
// data. The loop in Initialize skips it.
const char* const kAnimKeys[SentryGunPayload::kNumAnims] = {"ActivateAnim", "IdleAnim", "AimAnim",
                                                            "FiringAnim",   "AlertAnim", nullptr};
void Report(int iLine, const char* pszText) { QebAssertFailed("SentryGunPayload", iLine, pszText); }
// Relies on the state numbers being contiguous from Booting to OutOfAmmo. A state added outside
// that span would be refused in a restored block.
bool IsKnownState(int32_t iState) {
  return iState >= SentryGunPayload::kSentryState_Booting && iState <= SentryGunPayload::kSentryState_OutOfAmmo;
}
float Length(const CollisionVec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// Whether land lies between two world points.
bool LandBetween(const CollisionVec2& from, const CollisionVec2& to) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  // A line of no length has nothing to cross, so it is answered before the ray is built. The end
  // point is copied because the clip can move it to the hit.
  if (dx * dx + dy * dy == 0.0f) return false;
  CollisionVec2 end = to;
  return LandscapeMan::ClipRayToLand(from, end);
}

}  // namespace SentryGunPayloadLocal

SentryGunPayload::SentryGunPayload() {
  SetTaskTypeAndMask(TaskType_SentryGun, SentryGunPayloadLocal::kCollisionMaskId);
  std::memset(static_cast<void*>(&m_Sentry), 0, sizeof(m_Sentry));
  // Zero would name a real clip, team, creature, drone or effect, so these fields need -1 for none
  // after the block is cleared.
  m_Sentry.m_StateAnim = -1;
  m_Sentry.m_Team = -1;
  m_Sentry.m_TargetZarn = -1;
  m_Sentry.m_TargetDrone = -1;
  m_Sentry.m_BestAngle = kNoAngle;
  m_Sentry.m_ShotTimer = -1.0f;
  m_Sentry.m_DamageEffect = -1;
  m_Sentry.m_ShellEffect = -1;
}

SentryGunPayload::~SentryGunPayload() = default;

void SentryGunPayload::Initialize() {
  BasePayload::Initialize();
  m_Sentry.m_Initialised = 1;
  LoadPayloadTweaks();
  const QebScript::Datum* pDatum = GetTweakDatum();
  // Without equipment data the members keep the values they already have, and no sounds, clip
  // names or tracer settings are loaded.
  if (pDatum == nullptr) return;
  GetUIntParam("MaxHealth", m_MaxHealth);
  GetNumberParam("ExplodeDelay", m_ExplodeDelay);
  GetNumberParam("Mass", m_Mass);
  GetNumberParam("BounceLevel", m_BounceLevel);
  GetNumberParam("BounceFriction", m_BounceFriction);
  GetNumberParam("LaunchForce", m_LaunchForce);
  GetNumberParam("AirFriction", m_AirFriction);
  GetNumberParam("WindResponse", m_WindResponse);
  GetNumberParam("ArmedRadius", m_ArmedRadius);
  GetNumberParam("ConeOfSightDegrees", m_ConeOfSight);
  GetNumberParam("BootTime", m_BootTime);
  GetNumberParam("LostTargetResetTime", m_LostTargetResetTime);
  GetNumberParam("ScanSpeed", m_ScanSpeed);
  GetNumberParam("TargetLockSpeed", m_TargetLockSpeed);
  GetUIntParam("Bullets.NumBullets", m_NumBullets);
  GetNumberParam("Bullets.DelayBetweenBullets", m_DelayBetweenBullets);
  GetNumberParam("Bullets.ScatterAngle", m_ScatterAngle);
  GetNumberParam("Bullets.VehiclePushScalar", m_VehiclePushScalar);
  GetUIntParam("MaxRayTracesPerFrame", m_MaxRays);
  GetNumberParam("DegreesOfFire", m_DegreesOfFire);
  GetNumberParam("BulletOffset.x", m_BulletOffset[0]);
  GetNumberParam("BulletOffset.y", m_BulletOffset[1]);
  GetUIntParam("NumEmptyShots", m_NumEmptyShots);
  const QebScript::Datum* pBullets = pDatum->FindChild("Bullets", nullptr);
  // A borrowed pointer into the equipment data, read again by FireBullet for each bullet that hits
  // something. When it is null the gun still fires, but its hits create no explosion.
  m_pBulletExplosion = pBullets != nullptr ? pBullets->FindChild("Explosion", nullptr) : nullptr;
  if (m_pBulletExplosion == nullptr) SentryGunPayloadLocal::Report(__LINE__, "Bullets.Explosion");
  m_Sentry.m_DebugLength = m_ArmedRadius;
  GetNumberParam("DamageHealthFactor", m_DamageHealthFactor);
  GetTextParam("DamageParticle", m_DamageParticle);
  GetTextParam("Bullets.ShellEffect", m_ShellEffectName);
  // The key is a question mark followed by the name, such as "?AimAnim". Results are not checked
  // here because LookUpAnims turns an empty name into -1, and users of the clips skip -1.
  for (int32_t i = 0; i < kNumAnims; ++i)
    if (SentryGunPayloadLocal::kAnimKeys[i] != nullptr) QebScript::ToString(pDatum, (std::string("?") + SentryGunPayloadLocal::kAnimKeys[i]).c_str(), m_AnimNames[i]);
  m_AnimNames[kAnim_FootAngle] = "FootAngle";
  // A missing or empty sound name makes no sound object: every step that
  // would use it skips it.
  if (!IsInSimulation()) {
    // Testing for null keeps a repeated Initialize from creating a second sound in the same slot.
    // OnRemoved clears the slots, so a later Initialize fills them again.
    for (int32_t i = 0; i < kNumSounds; ++i) {
      XString strName;
      if (m_apSounds[i] == nullptr && QebScript::ToString(pDatum, (std::string("?") + kSoundKeys[i]).c_str(), strName) >= 0 && !strName.IsEmpty())
        m_apSounds[i] = BaseSound::Create(strName.c_str(), this).Get();
    }
  }
  if (pBullets != nullptr) m_Tracers.LoadSettings(pBullets);
  bool bDebug = false;
  m_bDebug = SUCCEEDED(GameOptions::GetBool("LandscapeObjectDebug", bDebug)) && bDebug;
}

// Some values wait for their next use: the turn speed is copied from m_ScanSpeed or
// m_TargetLockSpeed when a state is entered, and the ammunition is loaded by Drop. Of the bullet
// offset just the height is replaced.
void SentryGunPayload::SetTuning(const Tuning& t) {
  m_ArmedRadius = t.m_ArmedRadius;
  m_ConeOfSight = t.m_ConeOfSight;
  m_BootTime = t.m_BootTime;
  m_LostTargetResetTime = t.m_LostTargetResetTime;
  m_ScanSpeed = t.m_ScanSpeed;
  m_TargetLockSpeed = t.m_TargetLockSpeed;
  m_NumBullets = t.m_NumBullets;
  m_DelayBetweenBullets = t.m_DelayBetweenBullets;
  m_ScatterAngle = t.m_ScatterAngle;
  m_MaxRays = t.m_MaxRays;
  m_DegreesOfFire = t.m_DegreesOfFire;
  m_BulletOffset[1] = t.m_BulletOffsetY;
  m_NumEmptyShots = t.m_NumEmptyShots;
  m_Sentry.m_DebugLength = m_ArmedRadius;
}

void SentryGunPayload::Drop(const PayloadDrop& drop) {
  BasePayload::Drop(drop);
  SetActivityFlag(false);
  SetFacing(0);
  m_Sentry.m_SweepUp = 0;
  // Must come before SetTeam and UpdateAimAnim. It resolves the mesh's clip library, without which
  // SetTeam shows no colour, and it fills the clip ids that the aim pose and the booting state
  // read.
  LookUpAnims();
  // A team number outside 0 to kNoTeam - 1 becomes -1, the value GetSentryAlliance treats as no
  // team.
  SetTeam(drop.m_OwnerTeam >= 0 && drop.m_OwnerTeam < kNoTeam ? drop.m_OwnerTeam : -1);
  // Angles are in degrees, counted from the right. Facing 0 looks left, so the barrel starts at
  // 180 with direction (-1, 0); other facings start at 0 with (1, 0). The desired angle starts
  // equal, so the barrel does not turn at first.
  m_Sentry.m_BarrelAngle = m_Sentry.m_DesiredAngle = drop.m_Facing == 0 ? 180.0f : 0.0f;
  m_Sentry.m_AimDir[0] = drop.m_Facing == 0 ? -1.0f : 1.0f;
  m_Sentry.m_AimDir[1] = 0.0f;
  m_Sentry.m_AimAnimPhase = AimPhase(m_Sentry.m_BarrelAngle);
  UpdateAimAnim();
  // Clearing the damage flag lets AddPendingDamage start its effect again in this new life. The
  // targeting flag is left as it was.
  m_Sentry.m_Flags &= static_cast<uint8_t>(~(kFlag_Spare | kFlag_DamageEffect));
  // Forgetting the last clip matters for a gun used again: if the activation clip were still
  // recorded here, SwitchAnim would take it as already running and would not restart it.
  m_Sentry.m_StateAnim = -1;
  m_Sentry.m_Ammo = static_cast<int32_t>(m_NumBullets);
  m_Sentry.m_DamageEffect = m_Sentry.m_ShellEffect = -1;
  m_Sentry.m_EmptyClicks = 0;
  m_Sentry.m_Settled = 0;
  m_Tracers.Reset();

  SetPhysicsEnabled(true);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(drop.m_Position[0], drop.m_Position[1]);
  // The drop position less the launch offset is the point on the launcher's side. It is given to
  // PlaceClearOfLand together with the wanted position.
  const CollisionVec2 previous = LegacyLandscape::LegacyToWorld(drop.m_Position[0] - drop.m_LaunchOffset[0],
                                                                drop.m_Position[1] - drop.m_LaunchOffset[1]);
  PlaceClearOfLand(world, kCollisionTypes, previous);
  SetRotation(0.0f);
  SetVelocityXY(drop.m_Velocity[0] * m_LaunchForce, drop.m_Velocity[1] * m_LaunchForce);
  SetCollisionTypeMask(static_cast<int32_t>(kCollisionTypes));
  SetSeaDrag(0.8f);
  SetBounceX(m_BounceLevel);
  SetBounceY(m_BounceLevel);
  SetLandDrag(m_BounceFriction);
  SetAirFriction(m_AirFriction);
  SetWindResponse(m_WindResponse);
  SetMass(m_Mass);
  SetClimbsSteps(false);
  SaveLastMotion();
  CheckStillLanded();
  if (!IsCollisionActive()) SetCollisionActive(true);
  SetMaxHealth(static_cast<int32_t>(m_MaxHealth));
  SetHealth(static_cast<int32_t>(m_MaxHealth));
  // Comes last because booting starts the activation clip, which needs the looked-up ids, and
  // clears the target fields. It also restarts the time in state that booting is measured by.
  SetState(drop.m_SpawnTime, kSentryState_Booting);
}

// Resets the search as a whole: the cursor returns to creature 0 and the best angle to kNoAngle,
// so candidates from an earlier search have no say in the next one.
void SentryGunPayload::ClearTarget() {
  m_Sentry.m_SweepCursor = 0;
  m_Sentry.m_TargetZarn = -1;
  m_Sentry.m_TargetDrone = -1;
  m_Sentry.m_BestAngle = kNoAngle;
}

// Replaces the desired angle with the nearer horizontal side and sweeps 30 degrees around it. An
// angle of 40 becomes 0 with limits -30 and 30, 200 becomes 180 with limits 150 and 210, and -120
// falls to the last case, -180, with limits -210 and -150.
void SentryGunPayload::SnapSweepRange() {
  float& d = m_Sentry.m_DesiredAngle;
  if ((d >= -90.0f && d <= 90.0f) || d > 270.0f)
    d = 0.0f;
  else if (d > 90.0f && d <= 270.0f)
    d = 180.0f;
  else
    d = -180.0f;
  m_Sentry.m_SweepLimits[0] = d - 30.0f;
  m_Sentry.m_SweepLimits[1] = d + 30.0f;
}

// Entering a state sets its turn speed and timers, then the shared ending silences what firing
// left running. Entering the current state again also restarts m_TimeInState, so callers call this
// on a change and not on each tick.
void SentryGunPayload::SetState(float /*fTime*/, int32_t iState) {
  SentryBlock& s = m_Sentry;
  // Logged before anything is changed, because the messages need the old state, and the locking
  // line needs the target that led here.
  if (!IsInSimulation() && iState != s.m_State) {
    if (s.m_State == kSentryState_Booting && iState == kSentryState_Scanning) {
      const CollisionVec2 w = GetPosition();
      MatchFlowLog("SentryGunPayload: gun %u of team %d scans from (%.0f, %.0f)", GetHandle(), s.m_Team,
                   static_cast<double>(w.x), static_cast<double>(w.y));
    } else if (iState == kSentryState_Locking)
      MatchFlowLog("SentryGunPayload: gun %u locks on creature %d", GetHandle(), s.m_TargetZarn);
    else if (s.m_State == kSentryState_Firing)
      MatchFlowLog("SentryGunPayload: gun %u stops firing, %d bullets left", GetHandle(), s.m_Ammo);
  }
  const int32_t iOld = s.m_State;
  switch (iState) {
    case kSentryState_Booting:
      ClearTarget();
      s.m_TurnSpeed = m_ScanSpeed;
      if (m_aiAnims[kAnim_Activate] != -1) {
        // The activation plays once; booting ends when it has.
        SwitchAnim(s.m_StateAnim, m_aiAnims[kAnim_Activate], 1.0f, false, -1.0f);
        s.m_StateAnim = m_aiAnims[kAnim_Activate];
      }
      break;
    case kSentryState_Scanning:
      ClearTarget();
      // The speed is copied into the block, so the barrel keeps turning at the rate of the state
      // it is in. LostTarget uses the faster or slower lock speed to bring the barrel back to the
      // side chosen by SnapSweepRange.
      s.m_TurnSpeed = m_ScanSpeed;
      s.m_SweepUp = 0;
      SnapSweepRange();
      break;
    case kSentryState_Locking:
      s.m_TurnSpeed = m_TargetLockSpeed;
      break;
    case kSentryState_LostTarget:
      ClearTarget();
      SnapSweepRange();
      s.m_TurnSpeed = m_TargetLockSpeed;
      break;
    case kSentryState_Firing:
      m_bBurstSaid = false;
      PlaySound(kSound_StartFiring);
      PlaySound(kSound_ServoLoop);
      // The first bullet waits one full delay after firing begins.
      s.m_ShotTimer = m_DelayBetweenBullets;
      s.m_TurnSpeed = m_TargetLockSpeed;
      s.m_State = iState;
      s.m_TimeInState = 0.0f;
      // Firing returns early because the shared ending stops the servo loop, which was started
      // just above. State and time are therefore set here as well.
      return;
    case kSentryState_Disabled:
      ClearTarget();
      StopAllSounds();
      s.m_TurnSpeed = 0.0f;
      break;
    case kSentryState_OutOfAmmo:
      // The target is kept, so the barrel goes on following it while the empty clicks are counted.
      s.m_EmptyClicks = 0;
      s.m_ShotTimer = m_DelayBetweenBullets;
      break;
    default:
      SentryGunPayloadLocal::Report(__LINE__, "Unrecognised sentry gun state");
      break;
  }
  ReleaseParticleEffect(s.m_ShellEffect);
  StopSound(kSound_Fire);
  StopSound(kSound_ServoLoop);
  // The stop and release sounds belong to the end of a burst, so they depend on the state being
  // left and not on the one being entered.
  if (iOld == kSentryState_Firing) {
    PlaySound(kSound_StopFiring);
    PlaySound(kSound_ServoRelease);
  }
  s.m_State = iState;
  s.m_TimeInState = 0.0f;
}

// Returns -1 when the gun has no team or no match specification exists. The target checks compare
// alliances for equality, so a gun at -1 passes over anything that also reports -1.
int32_t SentryGunPayload::GetSentryAlliance() const {
  if (m_Sentry.m_Team < 0 || !MatchSpec::IsAlive()) return -1;
  return MatchSpec::GetTeamAlliance(static_cast<uint32_t>(m_Sentry.m_Team));
}

// Only the vertical part of the bullet offset is used. The horizontal part serves EmitShell, so
// the muzzle does not move as the barrel turns.
CollisionVec2 SentryGunPayload::GetMuzzle() {
  const CollisionVec2 w = GetPosition();
  return {w.x, w.y + m_BulletOffset[1]};
}

CollisionVec2 SentryGunPayload::GetCreatureAimPoint(int32_t iZarn) const {
  const ZarnTracker* pTracker = ZarnTracker::GetInstance();
  if (pTracker == nullptr || iZarn < 0) return {0.0f, 0.0f};
  const CollisionVec2 p = pTracker->GetZarnPosition(static_cast<uint32_t>(iZarn));
  const CollisionVec2 m = pTracker->GetZarnMaskSize(static_cast<uint32_t>(iZarn));
  // Aims half the mask's height above the creature's position: a mask 30 high gives a point 15 up.
  // The (0, 0) returned above for a missing tracker is an ordinary point, so callers check the
  // index first.
  return {p.x, p.y + m.y * 0.5f};
}

// Distance and cone come first because they cost no ray. A true answer means the point is visible
// and also beats the best angle so far, which it then replaces, so the order of calls within one
// search affects later answers.
bool SentryGunPayload::CanTargetPoint(const CollisionVec2& point) {
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr) return false;
  const CollisionVec2 muzzle = GetMuzzle();
  const CollisionVec2 d{point.x - muzzle.x, point.y - muzzle.y};
  if (d.x * d.x + d.y * d.y >= m_ArmedRadius * m_ArmedRadius) return false;
  const float fDifference = std::fabs(XMath::Atan2(d.y, d.x) - XMath::Atan2(m_Sentry.m_AimDir[1], m_Sentry.m_AimDir[0])) *
                            SentryGunPayloadLocal::kDegrees;
  // The cone is split evenly: 90 degrees allows a difference of up to 45. A value of 360 or more
  // switches the test off.
  if (m_ConeOfSight < 360.0f && fDifference > m_ConeOfSight * 0.5f) return false;
  // Each visibility test is counted before it runs, so a candidate costs up to two rays. The limit
  // is looked at between candidates and may be passed by one: with a limit of 3, two candidates
  // can bring the count to 4.
  ++m_Sentry.m_RaysThisTick;
  if (SentryGunPayloadLocal::LandBetween(muzzle, point)) return false;
  ++m_Sentry.m_RaysThisTick;
  if (d.x * d.x + d.y * d.y != 0.0f) {
    CollisionVec2 end = point;
    if (pPhysics->GetFirstEntityOnLine(muzzle, end, kSightBlockers) != nullptr) return false;
  }
  // The comparison is strict, so on equal angles the earlier candidate stays. Writing it negated
  // also refuses a difference that is not a number.
  if (!(fDifference < m_Sentry.m_BestAngle)) return false;
  m_Sentry.m_BestAngle = fDifference;
  return true;
}

// The search passes bMustHaveMoved as true and the recheck passes false, so the gun picks
// creatures that have moved but holds on to one that then stands still. The target is stored once
// CanTargetPoint has accepted it as the best so far.
bool SentryGunPayload::CheckCreatureTarget(int32_t iZarn, bool bMustHaveMoved) {
  const ZarnTracker* pTracker = ZarnTracker::GetInstance();
  if (pTracker == nullptr || iZarn < 0 || static_cast<uint32_t>(iZarn) >= pTracker->GetNumZarns()) return false;
  const uint32_t u = static_cast<uint32_t>(iZarn);
  if (!pTracker->IsInPlay(u) || pTracker->GetHealth(u) <= 0) return false;
  if (bMustHaveMoved && !pTracker->HasMoved(u)) return false;
  if (pTracker->GetAlliance(u) == GetSentryAlliance()) return false;
  if (!CanTargetPoint(GetCreatureAimPoint(iZarn))) return false;
  m_Sentry.m_TargetZarn = iZarn;
  return true;
}

// iIndex is a position in the physics manager's list of drones, and m_TargetDrone stores that
// position, not a handle. The class test must come before the cast. As with creatures, movement is
// demanded in the search and waived in the recheck.
bool SentryGunPayload::CheckDroneTarget(int32_t iIndex, bool bMustMove) {
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr || iIndex < 0 ||
      static_cast<uint32_t>(iIndex) >= pPhysics->GetTypeListCount(SentryGunPayloadLocal::kDroneList))
    return false;
  PhysicsEntity* pEntity = pPhysics->GetTypeListEntity(SentryGunPayloadLocal::kDroneList, static_cast<uint32_t>(iIndex));
  if (pEntity == nullptr || !pEntity->GetClass()->IsKindOf(&DronePayload::c_class)) return false;
  DronePayload* pDrone = static_cast<DronePayload*>(pEntity);
  if (!pDrone->IsInPlay(false, false) || pDrone->GetHealth() <= 0) return false;
  if (bMustMove) {
    const CollisionVec2 v = pDrone->GetWorldVelocity();
    if (!(std::sqrt(v.x * v.x + v.y * v.y) > 1e-9f)) return false;
  }
  const int32_t iTeam = pDrone->GetOwnerTeam();
  // A drone without a valid owner team gets -1, the same answer a gun without a team gives, so
  // that pair is taken as friendly.
  const int32_t iAlliance = iTeam >= 0 && iTeam < kNoTeam && MatchSpec::IsAlive()
                                ? MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam))
                                : -1;
  if (iAlliance == GetSentryAlliance()) return false;
  if (!CanTargetPoint(GetDroneAimPoint(iIndex))) return false;
  m_Sentry.m_TargetDrone = iIndex;
  return true;
}

CollisionVec2 SentryGunPayload::GetDroneAimPoint(int32_t iIndex) {
  PhysicsMan* pPhysics = GetPhysicsMan();
  PhysicsEntity* pDrone =
      pPhysics != nullptr && iIndex >= 0
          ? pPhysics->GetTypeListEntity(SentryGunPayloadLocal::kDroneList, static_cast<uint32_t>(iIndex))
          : nullptr;
  if (pDrone == nullptr) return {0.0f, 0.0f};
  const CollisionVec2 p = pDrone->GetPosition();
  const CollisionVec2 size = pDrone->GetCollisionSize();
  return {p.x, p.y + size.y * 0.5f};
}

// Spreads the search over ticks. The cursor and the best candidate stay in m_Sentry between calls,
// so when the rays run out the next tick carries on with the following creature. Without
// ammunition it returns at once, which keeps an empty gun from locking again.
void SentryGunPayload::LookForTarget(float fTime) {
  SentryBlock& s = m_Sentry;
  if (s.m_Ammo <= 0) return;
  const ZarnTracker* pTracker = ZarnTracker::GetInstance();
  const int32_t iCount = pTracker != nullptr ? static_cast<int32_t>(pTracker->GetNumZarns()) : 0;
  while (s.m_RaysThisTick < static_cast<int32_t>(m_MaxRays) && s.m_SweepCursor < iCount) {
    CheckCreatureTarget(s.m_SweepCursor, true);
    ++s.m_SweepCursor;
  }
  bool bDrone = false;
  // Drones are considered while no creature has been accepted. The check stands left of the || so
  // it runs for each drone even after one matched, letting a later drone with a smaller angle take
  // over. This loop does not look at the ray limit.
  if (s.m_TargetZarn == -1) {
    PhysicsMan* pPhysics = GetPhysicsMan();
    const uint32_t uDrones = pPhysics != nullptr ? pPhysics->GetTypeListCount(24) : 0;
    for (uint32_t i = 0; i < uDrones; ++i) bDrone = CheckDroneTarget(static_cast<int32_t>(i), true) || bDrone;
  }
  // With creatures still to examine and no drone found, the decision waits for a later tick. A
  // drone found now ends the wait.
  if (s.m_SweepCursor < iCount && !bDrone) return;
  if (s.m_TargetZarn == -1 && s.m_TargetDrone == -1) {
    // A full pass without a target puts the cursor back to 0, so the next call starts a new pass.
    ClearTarget();
    return;
  }
  SetState(fTime, kSentryState_Locking);
}

bool SentryGunPayload::IsTargetStillValid() {
  // Needed before the recheck: CanTargetPoint accepts just an angle smaller than the best, and the
  // target's own earlier angle would otherwise make an unchanged target fail. With no target
  // recorded the answer is true.
  m_Sentry.m_BestAngle = kNoAngle;
  if (m_Sentry.m_TargetZarn != -1) return CheckCreatureTarget(m_Sentry.m_TargetZarn, false);
  if (m_Sentry.m_TargetDrone != -1) return CheckDroneTarget(m_Sentry.m_TargetDrone, false);
  return true;
}

// Moves angles from Atan2 into -90 up to 270, so that left-hand directions do not jump at 180: 170
// stays 170 and -170 becomes 190. The jump now lies straight down.
float SentryGunPayload::Wrap(float fDegrees) { return fDegrees < -90.0f ? fDegrees + 360.0f : fDegrees; }

float SentryGunPayload::LogicUpdate(float fLogicalTime) {
  BasePayload::LogicUpdate(fLogicalTime);
  if (!IsInPlay(false, false)) return TaskMan::kLogicStep;
  constexpr float step = TaskMan::kLogicStep;
  SentryBlock& s = m_Sentry;
  DecrementTimer(s.m_ShotTimer);
  const CollisionVec2 legacy = GetLegacyPosition();
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  SetPositionXY(world.x, world.y);
  // The count is per tick. Clearing it before the state switch gives this tick's target checks the
  // full limit.
  s.m_RaysThisTick = 0;
  s.m_TimeInState += step;
  const int32_t iMaxRays = static_cast<int32_t>(m_MaxRays);
  bool bAiming = false;
  // The camera watches a firing gun.
  if (!IsInSimulation()) {
    if (s.m_State == kSentryState_Firing) {
      // Asking first keeps a firing gun from adding an activity on each tick. DropActivity makes
      // the matching test itself.
      if (!HasActivity()) {
        AddActivity();
        SetActivityInterest(1);
        SetActivityFlag(true);
      }
    } else {
      DropActivity();
    }
  }

  switch (s.m_State) {
    case kSentryState_Booting: {
      const BaseMesh* pMesh = GetPayloadMesh();
      const bool bActivating = pMesh != nullptr && m_aiAnims[kAnim_Activate] != -1 &&
                               pMesh->IsAnimationPlaying(m_aiAnims[kAnim_Activate]);
      // Both the boot time and the activation clip must be over. A gun without a mesh or without
      // that clip, such as a simulated one, waits for the time alone.
      if (s.m_TimeInState >= m_BootTime && !bActivating) SetState(fLogicalTime, kSentryState_Scanning);
      break;
    }
    case kSentryState_Scanning: {
      bAiming = true;
      float& d = s.m_DesiredAngle;
      // The sweep is clamped at a limit before it turns back, so an overshoot does not add up.
      // SetState starts it downward: from 0 it goes to -30, then up to 30.
      d += s.m_SweepUp != 0 ? s.m_TurnSpeed * step : -s.m_TurnSpeed * step;
      if (d >= s.m_SweepLimits[1]) {
        d = s.m_SweepLimits[1];
        s.m_SweepUp ^= 1;
      } else if (d <= s.m_SweepLimits[0]) {
        d = s.m_SweepLimits[0];
        s.m_SweepUp ^= 1;
      }
      if ((s.m_Flags & kFlag_TargetingEnabled) != 0) LookForTarget(fLogicalTime);
      break;
    }
    case kSentryState_Locking:
      bAiming = true;
      // The permitted error is half of m_DegreesOfFire on either side: a value of 10 opens fire
      // within 5 degrees. When the barrel is already there, firing starts without another
      // visibility test in this tick.
      if (std::fabs(s.m_BarrelAngle - s.m_DesiredAngle) <= m_DegreesOfFire * 0.5f)
        SetState(fLogicalTime, kSentryState_Firing);
      else if (s.m_RaysThisTick < iMaxRays && !IsTargetStillValid())
        SetState(fLogicalTime, kSentryState_LostTarget);
      break;
    case kSentryState_LostTarget:
      if (s.m_TimeInState >= m_LostTargetResetTime)
        SetState(fLogicalTime, kSentryState_Scanning);
      else
        LookForTarget(fLogicalTime);
      break;
    case kSentryState_Firing:
      bAiming = true;
      // The ray count was cleared earlier in this tick, so this leaves the state idle just when
      // the limit itself is 0.
      if (s.m_RaysThisTick >= iMaxRays) break;
      // Ammunition is looked at before the target, so an empty gun goes to its clicking state even
      // if the target has vanished in the same tick. The bullet comes last, once the target has
      // passed the recheck.
      if (s.m_Ammo <= 0) {
        SetState(fLogicalTime, kSentryState_OutOfAmmo);
      } else if (!IsTargetStillValid()) {
        SetState(fLogicalTime, kSentryState_LostTarget);
      } else if (s.m_ShotTimer == 0.0f) {
        FireBullet();
        s.m_ShotTimer = m_DelayBetweenBullets;
      }
      break;
    case kSentryState_Disabled:
      break;
    case kSentryState_OutOfAmmo:
      // The exact comparison depends on DecrementTimer coming to rest at 0.
      if (s.m_ShotTimer == 0.0f) {
        PlaySound(kSound_FireEmpty);
        s.m_ShotTimer = m_DelayBetweenBullets;
        ++s.m_EmptyClicks;
        // With m_NumEmptyShots at 3 the gun clicks three times, one delay apart. A value of 0
        // still gives one click, because the count is raised before it is compared.
        if (s.m_EmptyClicks >= static_cast<int32_t>(m_NumEmptyShots)) SetState(fLogicalTime, kSentryState_LostTarget);
      }
      break;
    default:
      SentryGunPayloadLocal::Report(__LINE__, "Unrecognised sentry gun state");
      break;
  }

  // Turn toward the target, leading it by its speed.
  if (s.m_TargetZarn != -1 || s.m_TargetDrone != -1) {
    CollisionVec2 aim{0.0f, 0.0f};
    if (s.m_TargetZarn != -1) {
      aim = GetCreatureAimPoint(s.m_TargetZarn);
      if (const ZarnTracker* pTracker = ZarnTracker::GetInstance()) {
        const CollisionVec2 v = pTracker->GetZarnOrVehicleVelocity(static_cast<uint32_t>(s.m_TargetZarn));
        // Creatures are led by twice their velocity and drones by once theirs. A creature at x 500
        // with velocity 3 is aimed at as if it stood at 506.
        aim.x += 2.0f * v.x;
        aim.y += 2.0f * v.y;
      }
    } else {
      aim = GetDroneAimPoint(s.m_TargetDrone);
      PhysicsMan* pPhysics = GetPhysicsMan();
      if (PhysicsEntity* pDrone = pPhysics != nullptr ? pPhysics->GetTypeListEntity(
                                                            SentryGunPayloadLocal::kDroneList,
                                                            static_cast<uint32_t>(s.m_TargetDrone))
                                                      : nullptr) {
        const CollisionVec2 v = pDrone->GetWorldVelocity();
        aim.x += v.x;
        aim.y += v.y;
      }
    }
    const CollisionVec2 muzzle = GetMuzzle();
    const CollisionVec2 v{aim.x - muzzle.x, aim.y - muzzle.y};
    // A target exactly at the muzzle gives no direction, so the desired angle of the last tick is
    // kept.
    if (v.x * v.x + v.y * v.y == 0.0f)
      SentryGunPayloadLocal::Report(__LINE__, "x * x + y * y != 0.0f");
    else
      s.m_DesiredAngle = Wrap(XMath::Atan2(v.y, v.x) * SentryGunPayloadLocal::kDegrees);
  }
  const float fTurn = s.m_TurnSpeed * step;
  // Snapping when the rest is within one step stops the barrel from swinging around its goal. With
  // a step of 2, going from 10 to 11 lands on 11, and going to 15 reaches 12. The plain comparison
  // does not wrap, so a turn from 0 to 180 goes over the top through 90.
  if (std::fabs(s.m_BarrelAngle - s.m_DesiredAngle) <= fTurn)
    s.m_BarrelAngle = s.m_DesiredAngle;
  else
    s.m_BarrelAngle += s.m_DesiredAngle > s.m_BarrelAngle ? fTurn : -fTurn;
  const float a = s.m_BarrelAngle / SentryGunPayloadLocal::kDegrees;
  // The direction is rebuilt after the state switch, so target checks and bullets in that switch
  // use the direction from the previous tick.
  s.m_AimDir[0] = XMath::Cos(a);
  s.m_AimDir[1] = XMath::Sin(a);
  const float fLen = SentryGunPayloadLocal::Length({s.m_AimDir[0], s.m_AimDir[1]});
  if (fLen > 0.0f) {
    s.m_AimDir[0] /= fLen;
    s.m_AimDir[1] /= fLen;
  }
  if (bAiming)
    PlaySound(kSound_TrackingLoop);
  else
    StopSound(kSound_TrackingLoop);

  // Damage takes effect on the next tick, not at the end of the turn.
  if (!IsDeathScheduled()) {
    // Death takes two ticks: pending damage is applied in one, and a later tick that finds no
    // health left explodes the gun. The return matters, because nothing below should run for a gun
    // that has left play.
    if (GetHealth() > 0) {
      ApplyPendingDamage();
    } else {
      Explode(legacy);
      // Explode may already have taken the gun out of play, so this is asked before removing it.
      if (IsInPlay(false, false)) RemoveFromPlay();
      return TaskMan::kLogicStep;
    }
  }
  // The state test makes this run once. The switch above has no way out of Disabled, so the gun
  // stays inert in the sea with its collisions reduced to kOceanOnly.
  if (IsInSea() && s.m_State != kSentryState_Disabled) {
    SetState(fLogicalTime, kSentryState_Disabled);
    SetCollisionTypeMask(static_cast<int32_t>(kOceanOnly));
  }
  if (IsBelowWorld(legacy.y)) {
    if (IsInPlay(false, false)) RemoveFromPlay();
    return TaskMan::kLogicStep;
  }
  SetPositionXY(world.x, world.y);
  // The body is held upright. The slope shows in the feet alone, through SettleOnLand and then
  // ApplyFootAngle, which must follow in this order because the first sets the m_Settled mark that
  // the second uses up.
  SetRotation(0.0f);
  if (s.m_State == kSentryState_Booting || IsMoving(SentryGunPayloadLocal::kMovingEpsilon)) SettleOnLand();
  UpdateAnimations(fLogicalTime);
  ApplyFootAngle();
  UpdateInterest();
  return TaskMan::kLogicStep;
}

// Spends one bullet: traces it against land and entities, explodes at the nearer hit, then adds
// sound and tracer outside simulations. LogicUpdate calls it after the target check and sets the
// delay to the next shot itself.
void SentryGunPayload::FireBullet() {
  SentryBlock& s = m_Sentry;
  if (s.m_Ammo <= 0) {
    PlaySound(kSound_FireEmpty);
    return;
  }
  EmitShell();
  --s.m_Ammo;
  PlaySound(kSound_Fire);
  if (!m_bBurstSaid && !IsInSimulation()) {
    // Said with the match tick it is drawn at: a picture of the burst is
    // timed by it.
    m_bBurstSaid = true;
    const TaskMan* pTaskMan = TaskMan::GetInstance();
    MatchFlowLog("SentryGunPayload: gun %u opens fire at tick %u", GetHandle(),
                 pTaskMan != nullptr ? pTaskMan->GetStepsWithPauses() : 0u);
  }
  const CollisionVec2 dir{s.m_AimDir[0], s.m_AimDir[1]};
  // The scatter moves the barrel: it shows in the shots that follow.
  // (A simulation copy draws from the payloads' shared numbers: it must
  // never take from the match's stream.)
  const float r = DrawRandomFloat();
  // The offset is centred on zero: with m_ScatterAngle 4, a draw of 0.75 turns the barrel by 1
  // degree. LogicUpdate then turns it back toward the target.
  s.m_BarrelAngle += (r - 0.5f) * m_ScatterAngle;
  const CollisionVec2 start = GetMuzzle();
  // The bullet reaches twice the armed radius: with a radius of 300 it travels 600, so it can hit
  // things beyond the distance at which a target is accepted.
  CollisionVec2 landEnd{start.x + dir.x * 2.0f * m_ArmedRadius, start.y + dir.y * 2.0f * m_ArmedRadius};
  const bool bLand = (landEnd.x != start.x || landEnd.y != start.y) && LandscapeMan::ClipRayToLand(start, landEnd);
  CollisionVec2 entityEnd{start.x + dir.x * 2.0f * m_ArmedRadius, start.y + dir.y * 2.0f * m_ArmedRadius};
  PhysicsMan* pPhysics = GetPhysicsMan();
  PhysicsEntity* pHit = pPhysics != nullptr && (entityEnd.x != start.x || entityEnd.y != start.y)
                            ? pPhysics->GetFirstEntityOnLine(start, entityEnd, kBulletTargets)
                            : nullptr;
  CollisionVec2 hit{};
  bool bSomething = false;
  if (pHit != nullptr) {
    const float fLand = bLand ? SentryGunPayloadLocal::Length({landEnd.x - start.x, landEnd.y - start.y}) : 0.0f;
    const float fEntity = SentryGunPayloadLocal::Length({entityEnd.x - start.x, entityEnd.y - start.y});
    // Both traces shorten their own line, so the shorter one was hit first. At equal length the
    // land wins, and clearing pHit then makes the sound and push code below treat the shot as a
    // land hit.
    if (!bLand || fLand > fEntity) {
      hit = entityEnd;
      bSomething = true;
    } else {
      pHit = nullptr;
    }
  }
  if (!bSomething && bLand) {
    hit = landEnd;
    bSomething = true;
  }
  if (bSomething && m_pBulletExplosion != nullptr) {
    // The traces work in world coordinates while the explosion takes legacy ones.
    const CollisionVec2 at = LegacyLandscape::WorldToLegacy(hit.x, hit.y);
    ExplosionDesc desc;
    desc.ConstructFromDatum(m_pBulletExplosion, at.x, at.y);
    // Carrying the simulation id over ties the explosion to the same simulation as the gun, or to
    // the live game.
    desc.SetSimulationID(GetSimulationID());
    desc.m_PushYOffset = -desc.m_PushYOffset;
    desc.m_DirX = dir.x;
    desc.m_DirY = dir.y;
    desc.m_DamageGroup = GetCollisionID(0);
    // The push is scaled for a direct hit on a vehicle or static gun. Other things caught by the
    // same explosion have no influence on this choice.
    if (pHit != nullptr && (pHit->getTaskType() == TaskType_Vehicle || pHit->getTaskType() == TaskType_StaticGun)) {
      desc.m_PushForceMin *= m_VehiclePushScalar;
      desc.m_PushForceMax *= m_VehiclePushScalar;
    }
    desc.CalculateRange();
    if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->AddExplosion(desc);
  }
  if (!IsInSimulation()) {
    if (PostProcessor* pPost = PostProcessor::PeekInstance()) pPost->LoadExplosionEffects(GetPostProcessDatum());
    // A shot that hits nothing makes no impact sound.
    if (bSomething) PlaySound(ImpactSoundFor(pHit == nullptr, pHit));
    const CollisionVec2 tracerEnd = bSomething ? hit : CollisionVec2{start.x + dir.x * 2.0f * m_ArmedRadius,
                                                                    start.y + dir.y * 2.0f * m_ArmedRadius};
    // The tracer starts 40 units along the barrel from the muzzle and ends at the hit, or at full
    // reach when nothing was hit.
    m_Tracers.QueueShot(XVector2f{start.x + dir.x * 40.0f, start.y + dir.y * 40.0f},
                        XVector2f{tracerEnd.x, tracerEnd.y});
  }
  // The last bullet releases the shell effect and the firing sound at once, without waiting for
  // the later change to OutOfAmmo.
  if (s.m_Ammo == 0) {
    ReleaseParticleEffect(s.m_ShellEffect);
    StopSound(kSound_Fire);
  }
}

// Land wins over an entity, as in FireBullet, where a null pHit with a hit means land. Types
// without a sound of their own give -1.
int32_t SentryGunPayload::ImpactSoundFor(bool bLand, const PhysicsEntity* pHit) {
  if (bLand) return kSound_ImpactLandscape;
  if (pHit == nullptr) return -1;
  const int32_t iType = pHit->getTaskType();
  if (iType == TaskType_Ocean) return kSound_ImpactWater;
  if (iType == TaskType_Vehicle || iType == TaskType_StaticGun) return kSound_ImpactVehicle;
  return -1;
}

bool SentryGunPayload::CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) {
  if (bPush) {
    SentryGunPayloadLocal::Report(__LINE__, "!bOverriddenPush");
    bPush = false;
  }
  if (pMover == nullptr) return false;
  const int32_t iType = pMover->getTaskType();
  // Creatures pass the gun without a collision. The range test relies on the creature types being
  // numbered in sequence, with the batting one lying outside it and tested separately.
  if ((iType >= TaskType_Zarn && iType <= TaskType_ZarnInVehicle) || iType == TaskType_ZarnBatting) return false;
  return BasePayload::CollideWithEntity(pMover, iDirection, bPush);
}

// Asks whether the gun could reach a point, without touching the search state: it counts no rays,
// ignores the cone and leaves m_BestAngle alone. A gun without a team skips the alliance test.
bool SentryGunPayload::CanShootPoint(const CollisionVec2& point, int32_t iAlliance, int32_t iCollisionID) {
  if (m_Sentry.m_Team >= 0 && GetSentryAlliance() == iAlliance) return false;
  const CollisionVec2 muzzle = GetMuzzle();
  const float dx = point.x - muzzle.x, dy = point.y - muzzle.y;
  if (dx * dx + dy * dy >= m_ArmedRadius * m_ArmedRadius) return false;
  if (SentryGunPayloadLocal::LandBetween(muzzle, point)) return false;
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr || dx * dx + dy * dy == 0.0f) return true;
  CollisionVec2 end = point;
  PhysicsEntity* pHit = pPhysics->GetFirstEntityOnLine(muzzle, end, kSightBlockers);
  // The first thing met may be the very entity the caller asks about, so its collision id is
  // compared before the view is called blocked.
  return pHit == nullptr || pHit->GetCollisionID(0) == iCollisionID;
}

// Judges a possible gun position from its arguments and the main world, using no data of an
// existing gun. The range limit is kPlacementRange, not the armed radius of a particular gun.
bool SentryGunPayload::CanHitFrom(int32_t iZarn, const CollisionVec2& target, const CollisionVec2& sentry,
                                  int32_t iIgnoredZarn) {
  const float dx = target.x - sentry.x, dy = target.y - sentry.y;
  const float fLengthSq = dx * dx + dy * dy;
  if (fLengthSq >= kPlacementRange * kPlacementRange) return false;
  if (SentryGunPayloadLocal::LandBetween(sentry, target)) return false;
  PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
  if (pPhysics == nullptr || fLengthSq == 0.0f) return true;
  // The first object met walking the line a unit at a time, walking
  // through the ignored creature.
  const float fLength = std::sqrt(fLengthSq);
  const CollisionVec2 step{dx / fLength, dy / fLength};
  CollisionVec2 p = sentry;
  for (float f = 0.0f; f < fLength; f += 1.0f, p.x += step.x, p.y += step.y) {
    PhysicsEntity* pHit = pPhysics->GetEntityAtPoint(p, kPlacementBlockers);
    if (pHit == nullptr) continue;
    const int32_t iHit =
        pHit->GetClass()->IsKindOf(&Zarn::c_class) ? static_cast<Zarn*>(pHit)->GetZarnIndex() : -1;
    // The -1 test matters when there is no creature to ignore: iIgnoredZarn may then be -1 too,
    // and plain objects would otherwise be walked through.
    if (iHit != -1 && iHit == iIgnoredZarn) continue;
    return iHit != -1 && iHit == iZarn;
  }
  return true;
}

// Refuses a block that the update code could not work with: unknown flag bits or states, and
// numbers that are not finite. The bytes are copied first, so the source needs no alignment.
bool SentryGunPayload::IsValidBlock(const uint8_t* pBlock) {
  SentryBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  if ((b.m_Flags & ~(kFlag_TargetingEnabled | kFlag_Spare | kFlag_DamageEffect)) != 0) return false;
  if (!SentryGunPayloadLocal::IsKnownState(b.m_State) || b.m_Initialised > 1 || b.m_Settled > 1) return false;
  // The sweep turns round by flipping the lowest bit, which works as a direction for 0 and 1
  // alone.
  if (b.m_SweepUp != 0 && b.m_SweepUp != 1) return false;
  for (const float f : {b.m_TimeInState, b.m_BarrelAngle, b.m_DesiredAngle, b.m_AimDir[0], b.m_AimDir[1],
                        b.m_TurnSpeed, b.m_BestAngle, b.m_ShotTimer, b.m_SweepLimits[0], b.m_SweepLimits[1]})
    if (!std::isfinite(f)) return false;
  // The target must be a valid index, but the cursor may equal the maximum, since it stands one
  // past the last creature when a pass is complete.
  return b.m_TargetZarn >= -1 && b.m_TargetZarn < static_cast<int32_t>(ZarnTracker::kMaxZarnsPerRound) &&
         b.m_SweepCursor >= 0 && b.m_SweepCursor <= static_cast<int32_t>(ZarnTracker::kMaxZarnsPerRound);
}

// --- presentation ---

void SentryGunPayload::LookUpAnims() {
  // Ids are cleared before the early returns, so a simulated gun or one without a mesh holds -1
  // throughout and the animation methods do nothing for it.
  for (int32_t& iAnim : m_aiAnims) iAnim = -1;
  BaseMesh* pMesh = GetPayloadMesh();
  if (pMesh == nullptr || IsInSimulation()) return;
  if (pMesh->GetClipLibrary() == nullptr) pMesh->ResolveDescriptor();
  // A mesh whose resource is not loaded (a headless run) has no clips.
  if (pMesh->GetClipLibrary() == nullptr) return;
  for (int32_t i = 0; i < kNumAnims; ++i) m_aiAnims[i] = m_AnimNames[i].IsEmpty() ? -1 : GetAnimID(m_AnimNames[i].c_str());
}

int32_t SentryGunPayload::GetAnimID(const char* pszName) {
  const BaseMesh* pMesh = GetPayloadMesh();
  if (pMesh == nullptr || pMesh->GetClipLibrary() == nullptr) {
    if (pMesh != nullptr) SentryGunPayloadLocal::Report(__LINE__, "BaseVehicle::GetAnimID called before mesh was ready!");
    return -1;
  }
  return pMesh->FindDescriptorAnimation(pszName);
}

// Maps a full turn onto clip time 0 to 2. 180 degrees gives 1.0, and -90 is first raised to 270
// and gives 1.5, since Fmod keeps the sign of its input.
float SentryGunPayload::AimPhase(float fBarrelDegrees) {
  float a = XMath::Fmod(fBarrelDegrees, 360.0f);
  if (a < 0.0f) a += 360.0f;
  return a / 360.0f * 2.0f;
}

// Time runs against the angle: -kMaxFootAngle gives 2, and larger angles give less. Both clamps
// keep steep ground, such as the quarter turns from SettleOnLand, inside the clip.
float SentryGunPayload::FootAnimTime(float fFootAngle) {
  const float a = std::clamp(fFootAngle, -kMaxFootAngle, kMaxFootAngle);
  return 2.0f - std::clamp((a + kMaxFootAngle) / 1.7453293f * 2.0f, 0.0f, 2.0f);
}

float SentryGunPayload::FootAngleOnSlope(const CollisionVec2& normal, float fPrevious) {
  // The probe's normal: (rise, steps). A zero one has no direction; the
  // feet keep the angle they had.
  if (normal.x * normal.x + normal.y * normal.y == 0.0f) {
    SentryGunPayloadLocal::Report(__LINE__, "x * x + y * y != 0.0f");
    return fPrevious;
  }
  // With no steps counted there is nothing to divide by, so the earlier angle stays. Otherwise a
  // rise of 5 over 5 steps gives atan(1), about 0.785 radians.
  if (normal.y == 0.0f) return fPrevious;
  return XMath::Atan(normal.x / normal.y);
}

void SentryGunPayload::SetTeam(int32_t iTeam) {
  // Stored before the mesh is looked at, because alliance checks need the team in simulations and
  // without graphics too.
  m_Sentry.m_Team = iTeam;
  BaseMesh* pMesh = GetPayloadMesh();
  if (iTeam < 0 || iTeam >= 6 || pMesh == nullptr || pMesh->GetClipLibrary() == nullptr || IsInSimulation()) return;
  const uint32_t uColour = MatchSpec::IsAlive() ? MatchSpec::GetTeamColourIndex(static_cast<uint32_t>(iTeam)) : 0;
  if (uColour > 5) return;
  char szName[8];
  // Colour indices start at 0 and clip names at 1, so index 2 plays "Team3". The test above keeps
  // the number to one digit, which fits the buffer.
  std::snprintf(szName, sizeof szName, "Team%u", uColour + 1);
  const int32_t iAnim = GetAnimID(szName);
  if (iAnim == BaseMesh::kInvalidAnimID) {
    SentryGunPayloadLocal::Report(__LINE__, "(uAnimID != BaseMesh::kInvalidAnim) && \"Invalid Anim Name\"");
    return;
  }
  // Speed 0 holds the clip as a pose, which selects the colour without any motion.
  pMesh->PlayAnimation(iAnim, 0.0f, false, false, 0.0f, 2, 0);
  pMesh->RestartAnimation(iAnim);
}

// May be called each tick: the same clip just gets its speed set again and does not restart. An
// iNew of -1 stops the old clip and starts none, and a negative fTime leaves a running clip's time
// alone.
void SentryGunPayload::SwitchAnim(int32_t iOld, int32_t iNew, float fSpeed, bool bLoop, float fTime) {
  BaseMesh* pMesh = GetPayloadMesh();
  if (pMesh == nullptr || IsInSimulation()) return;
  if (iOld != iNew) {
    if (iOld != -1) pMesh->StopAnimation(iOld);
    if (iNew == -1) return;
    // (Mode 2: once, held at its end.)
    pMesh->PlayAnimation(iNew, fSpeed, bLoop, false, fTime < 0.0f ? 0.0f : fTime, 2, 0);
    pMesh->RestartAnimation(iNew);
    if (fTime > 0.0f) pMesh->SetAnimationTime(fTime, false, iNew);
  } else if (iNew != -1) {
    pMesh->SetAnimationSpeed(fSpeed, iNew);
    if (fTime >= 0.0f) pMesh->SetAnimationTime(fTime, false, iNew);
  }
}

void SentryGunPayload::UpdateAnimations(float /*fLogicalTime*/) {
  const BaseMesh* pMesh = GetPayloadMesh();
  if (pMesh == nullptr || pMesh->GetClipLibrary() == nullptr || IsInSimulation()) return;
  // The aim and alert clips wait until booting is over, leaving the activation clip to itself.
  if (m_Sentry.m_State != kSentryState_Booting) {
    UpdateAimAnim();
    UpdateAlertAnim();
  }
  UpdateStateAnim();
}

void SentryGunPayload::UpdateAimAnim() {
  // The phase is computed before the returns, so the block holds the same value with or without a
  // mesh.
  m_Sentry.m_AimAnimPhase = AimPhase(m_Sentry.m_BarrelAngle);
  BaseMesh* pMesh = GetPayloadMesh();
  const int32_t iAim = m_aiAnims[kAnim_Aim];
  if (pMesh == nullptr || iAim == -1 || IsInSimulation()) return;
  // The aim clip runs at speed 0 and is posed by its time. It is started again if something
  // stopped it, because setting a time needs a clip that plays.
  if (!pMesh->IsAnimationPlaying(iAim)) {
    pMesh->PlayAnimation(iAim, 0.0f, false, false, m_Sentry.m_AimAnimPhase, 2, 0);
    pMesh->RestartAnimation(iAim);
  }
  pMesh->SetAnimationTime(m_Sentry.m_AimAnimPhase, false, iAim);
}

void SentryGunPayload::UpdateAlertAnim() {
  BaseMesh* pMesh = GetPayloadMesh();
  const int32_t iAlert = m_aiAnims[kAnim_Alert];
  if (pMesh == nullptr || iAlert == -1 || IsInSimulation()) return;
  const bool bAlert =
      (m_Sentry.m_State == kSentryState_Locking || m_Sentry.m_State == kSentryState_Firing) && m_Sentry.m_Ammo > 0;
  if (bAlert) {
    // Starting it just when it is not playing lets the loop run on; an unconditional start would
    // throw it back to its first frame each tick.
    if (!pMesh->IsAnimationPlaying(iAlert)) {
      pMesh->PlayAnimation(iAlert, 1.0f, true, false, 0.0f, 0, 0);
      pMesh->RestartAnimation(iAlert);
    }
  } else if (pMesh->IsAnimationPlaying(iAlert)) {
    pMesh->StopAnimation(iAlert);
  }
}

void SentryGunPayload::UpdateStateAnim() {
  int32_t iNew = m_aiAnims[kAnim_Idle];
  if (m_Sentry.m_State == kSentryState_Booting)
    iNew = m_aiAnims[kAnim_Activate];
  else if (m_Sentry.m_State == kSentryState_Firing || m_Sentry.m_State == kSentryState_OutOfAmmo)
    iNew = m_aiAnims[kAnim_Firing];
  // The idle and firing clips loop; the activation plays once.
  SwitchAnim(m_Sentry.m_StateAnim, iNew, 1.0f, iNew != m_aiAnims[kAnim_Activate], -1.0f);
  // Remembered so that the next call can tell whether the clip changes and which one to stop.
  m_Sentry.m_StateAnim = iNew;
}

float SentryGunPayload::GraphicalUpdate(float fGraphicalTime) {
  const float fStep = BasePayload::GraphicalUpdate(fGraphicalTime);
  if (IsInSimulation()) return fStep;
  // Comes before the test for being in play, so tracers already fired are still updated after the
  // gun has gone.
  m_Tracers.Update();
  if (IsInPlay(false, false) && m_bDebug) DrawDebug();
  return fStep;
}

void SentryGunPayload::ApplyFootAngle() {
  // (The mesh's clips are logical state: the feet are posed in the tick
  // that measured them, never by drawing.)
  BaseMesh* pMesh = GetPayloadMesh();
  const int32_t iFoot = m_aiAnims[kAnim_FootAngle];
  if (m_Sentry.m_Settled != 0 && pMesh != nullptr && iFoot != -1 && !IsInSimulation()) {
    if (!pMesh->IsAnimationPlaying(iFoot)) {
      pMesh->PlayAnimation(iFoot, 0.0f, false, false, 0.0f, 2, 0);
      pMesh->RestartAnimation(iFoot);
    }
    pMesh->SetAnimationTime(FootAnimTime(m_Sentry.m_FootAngle), false, iFoot);
  }
  // Cleared whether or not a pose was set, so the feet are posed again just after a new
  // measurement.
  m_Sentry.m_Settled = 0;
}

void SentryGunPayload::SettleOnLand() {
  constexpr float kHalfPi = SentryGunPayloadLocal::kPi * 0.5f;
  SentryBlock& s = m_Sentry;
  // Marked before the early return, so without a landscape the feet are still posed, at the angle
  // they already had.
  s.m_Settled = 1;
  const LandscapeMan* pLand = LandscapeMan::GetInstance();
  if (pLand == nullptr) return;
  const CollisionVec2 legacy = GetLegacyPosition();
  CollisionVec2 w = LegacyLandscape::LegacyToWorld(legacy.x, legacy.y);
  const CollisionVec2 box = GetCollisionSize();
  float afBounds[4];
  pLand->GetWorldBounds(afBounds);
  const float fSurface = pLand->FindSurfaceY(w, 25.0f);
  // A surface equal to this bound is taken as no ground under the gun's middle. A second probe
  // half a box width to the right then decides: ground there gives a quarter turn one way, no
  // ground there the other way.
  if (fSurface == afBounds[3]) {
    const float fSide = pLand->FindSurfaceY({w.x + box.x * 0.5f, w.y}, 25.0f);
    s.m_FootAngle = fSide != afBounds[3] ? -kHalfPi : kHalfPi;
    return;
  }
  // Limits the probe's start to 5 above the surface, so a gun still in the air measures the ground
  // beneath it: with the surface at 100, a height of 112 becomes 105.
  if (w.y > fSurface + 5.0f) w.y = fSurface + 5.0f;
  const CollisionVec2 at = LegacyLandscape::WorldToLegacy(w.x, w.y);
  // Starts with one step and no rise, so if the measurement adds nothing the angle comes out as
  // atan(0 / 1) = 0, level ground.
  CollisionVec2 sumCount{0.0f, 1.0f};
  MeasureGroundSlope(at.x, at.y, box.y, sumCount);
  s.m_FootAngle = FootAngleOnSlope(sumCount, s.m_FootAngle);
}

bool SentryGunPayload::IsSoundPlaying(int32_t iSound) const {
  const BaseSound* pSound = GetSound(iSound);
  return pSound != nullptr && pSound->IsPlaying();
}

void SentryGunPayload::PlaySound(int32_t iSound) {
  BaseSound* pSound = GetSound(iSound);
  if (pSound == nullptr || IsInSimulation()) return;
  // The loops keep playing: started only when they are not.
  if ((iSound == kSound_TrackingLoop || iSound == kSound_ServoLoop) && pSound->IsPlaying()) return;
  const CollisionVec2 w = GetPosition();
  pSound->PlayAt(XVector2f{w.x, w.y}, 0);
  // Shots and the tracking loop are kept out of the log; the other sounds mark single events.
  if (iSound != kSound_Fire && iSound != kSound_TrackingLoop)
    MatchFlowLog("SentryGunPayload: gun %u plays %s", GetHandle(), kSoundKeys[iSound]);
}

void SentryGunPayload::StopSound(int32_t iSound) {
  BaseSound* pSound = GetSound(iSound);
  if (pSound != nullptr && !IsInSimulation() && pSound->IsPlaying()) pSound->Stop(1);
}

void SentryGunPayload::StopAllSounds() {
  for (int32_t i = 0; i < kNumSounds; ++i) StopSound(i);
}

bool SentryGunPayload::Collide(PhysicsEntity* pOther, int32_t iDirection) {
  const bool bResult = BasePayload::Collide(pOther, iDirection);
  BaseSound* pSound = GetSound(kSound_GunImpact);
  if (IsInSimulation() || pSound == nullptr) return bResult;
  // Read after the base class has handled the collision, so the sound follows the speed the gun is
  // left with.
  const CollisionVec2 v = GetVelocity();
  const float fSpeed = std::sqrt(v.x * v.x + v.y * v.y);
  if (fSpeed > kImpactMinSpeed) {
    // The parameter grows with speed and is capped at 1: half of kImpactFullSpeed gives 0.5.
    pSound->SetParameter("Velocity", std::min(fSpeed / kImpactFullSpeed, 1.0f));
    const CollisionVec2 w = GetPosition();
    pSound->PlayAt(XVector2f{w.x, w.y}, 0);
  }
  return bResult;
}

// With a null point or rotation the effect follows the gun; otherwise it is placed where the
// caller says. An existing handle is used again, so a burst creates one shell effect and restarts
// it per shot. Ownership of the handle stays with the caller's field, which ReleaseParticleEffect
// clears up.
void SentryGunPayload::StartEffect(const char* pszName, int32_t& rHandle, const float* pPoint, const float* pRotation) {
  if (pPoint == nullptr || pRotation == nullptr) {
    StartFollowingEffect(pszName, rHandle);
    return;
  }
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (IsInSimulation() || pEffects == nullptr) return;
  if (rHandle == -1 && pszName != nullptr && pszName[0] != '\0') {
    static const float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    rHandle = pEffects->CreateParticleEffect(pszName, SentryGunPayloadLocal::kEffectLayer, kWhite);
  }
  if (rHandle != -1) pEffects->StartParticleEffectRotated(rHandle, pPoint, pRotation, true);
}

void SentryGunPayload::ReleaseParticleEffect(int32_t& rHandle) { ReleaseEffectHandle(rHandle); }

void SentryGunPayload::EmitShell() {
  const SentryBlock& s = m_Sentry;
  const CollisionVec2 w = GetPosition();
  // The first offset runs along the barrel and the second straight up: offsets (20, 15) with the
  // barrel pointing right give a point 20 right and 15 up. The rotation below is 0 for a barrel
  // pointing straight up.
  const float afAt[2] = {w.x + s.m_AimDir[0] * m_BulletOffset[0], w.y + s.m_AimDir[1] * m_BulletOffset[0] + m_BulletOffset[1]};
  const float afRotation[3] = {0.0f, 0.0f, (s.m_BarrelAngle - 90.0f) / SentryGunPayloadLocal::kDegrees};
  StartEffect(m_ShellEffectName.c_str(), m_Sentry.m_ShellEffect, afAt, afRotation);
}

// Judges the health that would remain once the waiting damage is applied: 50 of 50 with 30 pending
// leaves 0.4, which starts the effect at a factor of 0.5. The flag limits this to once per drop,
// and the maximum is tested first because it is the divisor.
void SentryGunPayload::AddPendingDamage(int32_t iDamage, int32_t iType) {
  BasePayload::AddPendingDamage(iDamage, iType);
  if ((m_Sentry.m_Flags & kFlag_DamageEffect) != 0 || GetMaxHealth() <= 0) return;
  const int32_t iPending = GetTotalPendingDamage();
  if (iPending > 0 &&
      m_DamageHealthFactor >= static_cast<float>(GetHealth() - iPending) / static_cast<float>(GetMaxHealth())) {
    StartEffect(m_DamageParticle.c_str(), m_Sentry.m_DamageEffect, nullptr, nullptr);
    m_Sentry.m_Flags |= kFlag_DamageEffect;
  }
}

void SentryGunPayload::DropActivity() {
  // Makes the call harmless when nothing is held, which LogicUpdate relies on as it calls this on
  // each tick outside Firing.
  if (!HasActivity()) return;
  SetActivityFlag(false);
  SetActivityInterest(2);
  RemoveActivity();
}

void SentryGunPayload::UpdateInterest() {
  // (The interest held, not the kind's drop interest.)
  const int32_t iCurrent = DestructibleEntity::GetActivityInterest();
  int32_t iInterest = iCurrent;
  switch (m_Sentry.m_State) {
    case kSentryState_Booting:
    case kSentryState_Scanning:
      iInterest = IsMoving(SentryGunPayloadLocal::kMovingEpsilon) ? 8 : 2;
      break;
    case kSentryState_Locking:
      iInterest = 8;
      break;
    case kSentryState_LostTarget:
      iInterest = 5;
      break;
    case kSentryState_Disabled:
      iInterest = 2;
      break;
    // Firing and OutOfAmmo fall here and keep the interest already held, which LogicUpdate sets to
    // 1 when it adds the firing activity.
    default:
      break;
  }
  if (iInterest != iCurrent) SetActivityInterest(iInterest);
}

// Releases what a gun can hold when it leaves in mid-burst: both effects, the loops and the camera
// activity. The exits in LogicUpdate rely on this and return straight afterwards.
void SentryGunPayload::RemoveFromPlay() {
  BasePayload::RemoveFromPlay();
  ReleaseParticleEffect(m_Sentry.m_DamageEffect);
  ReleaseParticleEffect(m_Sentry.m_ShellEffect);
  StopAllSounds();
  DropActivity();
}

void SentryGunPayload::Suspend() {
  BasePayload::Suspend();
  DropActivity();
}

// The pointers are dropped without being deleted here. Sound methods test for null, so calls after
// this do nothing.
void SentryGunPayload::OnRemoved() {
  BasePayload::OnRemoved();
  for (BaseSound*& pSound : m_apSounds) pSound = nullptr;
}

void SentryGunPayload::GetDebugColour(float afOut[4]) const {
  // Packed as alpha, red, green and blue from the top byte down. The alpha byte is ignored and
  // replaced by 1, and 0xE0 becomes 224 / 255, about 0.88.
  uint32_t uArgb = 0xFFE0E0E0u;
  if (m_Sentry.m_Team >= 0 && m_Sentry.m_Team < 6 && MatchSpec::IsAlive())
    uArgb = ::GetTeamColour(MatchSpec::GetTeamColourIndex(static_cast<uint32_t>(m_Sentry.m_Team)));
  afOut[0] = static_cast<float>((uArgb >> 16) & 0xFF) / 255.0f;
  afOut[1] = static_cast<float>((uArgb >> 8) & 0xFF) / 255.0f;
  afOut[2] = static_cast<float>(uArgb & 0xFF) / 255.0f;
  afOut[3] = 1.0f;
}

void SentryGunPayload::DrawDebugLine(const float afFrom[3], const float afTo[3], float fWidth, const float afColour[4]) {
  GadgetDebugDraw::Line(GadgetDebugDraw::kDebugLayer, afFrom, afTo, fWidth, afColour);
  ++m_iDebugLines;
}

void SentryGunPayload::DrawDebug() {
  // The count covers one drawing. KX7SentryGunPayload adds its own lines after calling this
  // method, so the reset has to happen here first.
  m_iDebugLines = 0;
  float afColour[4];
  GetDebugColour(afColour);
  const CollisionVec2 m = GetMuzzle();
  const float afMuzzle[3] = {m.x, m.y, 0.0f};
  const float afAim[3] = {m.x + m_Sentry.m_AimDir[0] * m_ArmedRadius, m.y + m_Sentry.m_AimDir[1] * m_ArmedRadius, 0.0f};
  DrawDebugLine(afMuzzle, afAim, 2.0f, afColour);
  // A limited cone is drawn as its two edges, half the cone to either side of the barrel. Without
  // a limit the gun sees all round, so a circle of the armed radius takes their place.
  if (m_ConeOfSight < 360.0f) {
    for (const float fSide : {-0.5f, 0.5f}) {
      const float a = (m_Sentry.m_BarrelAngle + fSide * m_ConeOfSight) / SentryGunPayloadLocal::kDegrees;
      const float afEnd[3] = {m.x + XMath::Cos(a) * m_ArmedRadius, m.y + XMath::Sin(a) * m_ArmedRadius, 0.0f};
      DrawDebugLine(afMuzzle, afEnd, 1.0f, afColour);
    }
  } else {
    GadgetDebugDraw::Circle(GadgetDebugDraw::kDebugLayer, m.x, m.y, 0.0f, m_ArmedRadius, kDebugCircleSegments, 1.0f,
                            afColour);
    m_iDebugLines += kDebugCircleSegments;
  }
}

PAYLOAD_KIND_DATA_DEFINE(SentryGunPayload, m_Sentry)

// --- the KX7 ---

void KX7SentryGunPayload::Initialize() {
  // The base class loads the shared gun values first; the lines below add the second launcher's
  // own.
  SentryGunPayload::Initialize();
  const QebScript::Datum* pDatum = GetTweakDatum();
  if (pDatum == nullptr) return;
  XString strKind;
  if (GetTextParam("AlternatePayload", strKind)) m_Alt.m_Kind = PayloadEnum::FindPayloadID(strKind.c_str());
  // An unknown kind is reported and set to -1, which LogicUpdate reads as no second launcher, so
  // the gun still works with its bullets.
  if (m_Alt.m_Kind >= PayloadMan::kPayload_Max) {
    SentryGunPayloadLocal::Report(__LINE__, "AlternatePayload names no payload kind");
    m_Alt.m_Kind = -1;
  }
  GetNumberParam("AlternatePayloadRateOfFire", m_Alt.m_Period);
  GetNumberParam("AlternatePayloadPower", m_Alt.m_Power);
  GetNumberParam("Gadget.DropRadialOffset.y", m_Alt.m_DropOffsetY);
  GetNumberParam("Gadget.AlternateDropRadialOffset.x", m_Alt.m_AlternateOffset[0]);
  GetNumberParam("Gadget.AlternateDropRadialOffset.y", m_Alt.m_AlternateOffset[1]);
}

void KX7SentryGunPayload::SetState(float fTime, int32_t iState) {
  SentryGunPayload::SetState(fTime, iState);
  // Re-armed on entering Firing, so the first launch comes a full period later, whatever was left
  // on the timer from an earlier burst.
  if (iState == kSentryState_Firing) m_KX7.m_AlternateTimer = m_Alt.m_Period;
}

CollisionVec2 KX7SentryGunPayload::GetAlternateLaunchPoint() {
  const SentryBlock& s = GetSentryBlock();
  // The side flips with the facing so that the offset stays above the barrel: 0 + 90 and 180 - 90
  // both give 90, straight up. The x offset then moves the point along the barrel.
  const float fSide = s.m_AimDir[0] >= 0.0f ? 90.0f : -90.0f;
  const CollisionVec2 w = GetPosition();
  const CollisionVec2 origin{w.x, w.y + m_Alt.m_DropOffsetY};
  const float a = (s.m_BarrelAngle + fSide) / SentryGunPayloadLocal::kDegrees;
  return {origin.x + XMath::Cos(a) * m_Alt.m_AlternateOffset[1] + s.m_AimDir[0] * m_Alt.m_AlternateOffset[0],
          origin.y + XMath::Sin(a) * m_Alt.m_AlternateOffset[1] + s.m_AimDir[1] * m_Alt.m_AlternateOffset[0]};
}

float KX7SentryGunPayload::LogicUpdate(float fLogicalTime) {
  const float fStep = SentryGunPayload::LogicUpdate(fLogicalTime);
  // The base update may have removed the gun, and then nothing may be launched.
  if (!IsInPlay(false, false)) return fStep;
  DecrementTimer(m_KX7.m_AlternateTimer);
  if (GetSentryBlock().m_State != kSentryState_Firing || m_KX7.m_AlternateTimer != 0.0f) return fStep;
  // Re-armed before the kind is tested, so a gun without a second payload comes back here once per
  // period and not on each tick.
  m_KX7.m_AlternateTimer = m_Alt.m_Period;
  PayloadMan* pMan = PayloadMan::GetInstance();
  if (pMan == nullptr || m_Alt.m_Kind <= 0) return fStep;
  const CollisionVec2 at = GetAlternateLaunchPoint();
  const CollisionVec2 legacy = LegacyLandscape::WorldToLegacy(at.x, at.y);
  const SentryBlock& s = GetSentryBlock();
  // The y velocity is negated because legacy y grows downward while the aim direction uses world
  // y, which grows upward.
  const float afPosVel[4] = {legacy.x, legacy.y, s.m_AimDir[0] * m_Alt.m_Power, -s.m_AimDir[1] * m_Alt.m_Power};
  // The simulation id goes with the drop, so a simulated gun launches into its own simulation.
  // Owner and launcher are copied below, tying the new payload to the gun's owner and to the gun
  // itself.
  PayloadDrop drop(m_Alt.m_Kind, afPosVel, GetSimulationID());
  drop.m_Chained = 1;
  drop.m_OwnerZarn = GetOwnerZarnIndex();
  drop.m_OwnerTeam = GetOwnerTeam();
  drop.m_Launcher = GetCollisionID(0);
  drop.m_SpawnTime = fLogicalTime;
  pMan->SpawnPayload(drop);
  ++m_uLaunches;
  if (!IsInSimulation()) {
    const TaskMan* pTaskMan = TaskMan::GetInstance();
    MatchFlowLog("KX7SentryGunPayload: gun %u launches %s from (%.0f, %.0f) at tick %u", GetHandle(),
                 PayloadEnum::GetPayloadName(m_Alt.m_Kind), static_cast<double>(at.x), static_cast<double>(at.y),
                 pTaskMan != nullptr ? pTaskMan->GetStepsWithPauses() : 0u);
  }
  return fStep;
}

void KX7SentryGunPayload::DrawDebug() {
  // Must run first, since it resets the line count that is raised below.
  SentryGunPayload::DrawDebug();
  float afColour[4];
  GetDebugColour(afColour);
  const CollisionVec2 at = GetAlternateLaunchPoint();
  GadgetDebugDraw::Circle(GadgetDebugDraw::kDebugLayer, at.x, at.y, 0.0f, kDebugRadius, kDebugCircleSegments, 1.0f,
                          afColour);
  m_iDebugLines += kDebugCircleSegments;
}

bool KX7SentryGunPayload::IsValidBlock(const uint8_t* pBlock) {
  KX7Block b;
  std::memcpy(&b, pBlock, sizeof(b));
  // The timer is the one value tested here; the gun's own block has its check in SentryGunPayload.
  return std::isfinite(b.m_AlternateTimer);
}

PAYLOAD_KIND_DATA_DEFINE_ON(KX7SentryGunPayload, SentryGunPayload, m_KX7)

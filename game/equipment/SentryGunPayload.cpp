#include "game/equipment/SentryGunPayload.h"

#include <cmath>
#include <cstring>

#include "game/creatures/Zarn.h"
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

namespace SentryGunPayloadLocal {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegrees = 180.0f / kPi;
constexpr int32_t kCollisionMaskId = 28;
void Report(int iLine, const char* pszText) { QebAssertFailed("SentryGunPayload", iLine, pszText); }
bool IsKnownState(int32_t iState) {
  return iState >= SentryGunPayload::kSentryState_Booting && iState <= SentryGunPayload::kSentryState_OutOfAmmo;
}
float Length(const CollisionVec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// Whether land lies between two world points.
bool LandBetween(const CollisionVec2& from, const CollisionVec2& to) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  if (dx * dx + dy * dy == 0.0f) return false;
  CollisionVec2 end = to;
  return LandscapeMan::ClipRayToLand(from, end);
}

}  // namespace SentryGunPayloadLocal

SentryGunPayload::SentryGunPayload() {
  SetTaskTypeAndMask(TaskType_SentryGun, SentryGunPayloadLocal::kCollisionMaskId);
  std::memset(static_cast<void*>(&m_Sentry), 0, sizeof(m_Sentry));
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
  m_pBulletExplosion = pBullets != nullptr ? pBullets->FindChild("Explosion", nullptr) : nullptr;
  if (m_pBulletExplosion == nullptr) SentryGunPayloadLocal::Report(__LINE__, "Bullets.Explosion");
  m_Sentry.m_DebugLength = m_ArmedRadius;
}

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
  SetTeam(drop.m_OwnerTeam >= 0 && drop.m_OwnerTeam < kNoTeam ? drop.m_OwnerTeam : -1);
  m_Sentry.m_BarrelAngle = m_Sentry.m_DesiredAngle = drop.m_Facing == 0 ? 180.0f : 0.0f;
  m_Sentry.m_AimDir[0] = drop.m_Facing == 0 ? -1.0f : 1.0f;
  m_Sentry.m_AimDir[1] = 0.0f;
  m_Sentry.m_AimAnimPhase = drop.m_Facing == 0 ? 1.0f : 0.0f;
  m_Sentry.m_Flags &= static_cast<uint8_t>(~(kFlag_Spare | kFlag_DamageEffect));
  m_Sentry.m_StateAnim = -1;
  m_Sentry.m_Ammo = static_cast<int32_t>(m_NumBullets);
  m_Sentry.m_DamageEffect = m_Sentry.m_ShellEffect = -1;
  m_Sentry.m_EmptyClicks = 0;
  m_Sentry.m_Settled = 0;

  SetPhysicsEnabled(true);
  const CollisionVec2 world = LegacyLandscape::LegacyToWorld(drop.m_Position[0], drop.m_Position[1]);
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
  SetState(drop.m_SpawnTime, kSentryState_Booting);
}

void SentryGunPayload::ClearTarget() {
  m_Sentry.m_SweepCursor = 0;
  m_Sentry.m_TargetZarn = -1;
  m_Sentry.m_TargetDrone = -1;
  m_Sentry.m_BestAngle = kNoAngle;
}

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

void SentryGunPayload::SetState(float /*fTime*/, int32_t iState) {
  SentryBlock& s = m_Sentry;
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
  switch (iState) {
    case kSentryState_Booting:
      ClearTarget();
      s.m_TurnSpeed = m_ScanSpeed;
      break;
    case kSentryState_Scanning:
      ClearTarget();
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
      s.m_ShotTimer = m_DelayBetweenBullets;
      s.m_TurnSpeed = m_TargetLockSpeed;
      s.m_State = iState;
      s.m_TimeInState = 0.0f;
      return;
    case kSentryState_Disabled:
      ClearTarget();
      s.m_TurnSpeed = 0.0f;
      break;
    case kSentryState_OutOfAmmo:
      s.m_EmptyClicks = 0;
      s.m_ShotTimer = m_DelayBetweenBullets;
      break;
    default:
      SentryGunPayloadLocal::Report(__LINE__, "Unrecognised sentry gun state");
      break;
  }
  s.m_ShellEffect = -1;
  s.m_State = iState;
  s.m_TimeInState = 0.0f;
}

int32_t SentryGunPayload::GetSentryAlliance() const {
  if (m_Sentry.m_Team < 0 || !MatchSpec::IsAlive()) return -1;
  return MatchSpec::GetTeamAlliance(static_cast<uint32_t>(m_Sentry.m_Team));
}

CollisionVec2 SentryGunPayload::GetMuzzle() {
  const CollisionVec2 w = GetPosition();
  return {w.x, w.y + m_BulletOffset[1]};
}

CollisionVec2 SentryGunPayload::GetCreatureAimPoint(int32_t iZarn) const {
  const ZarnTracker* pTracker = ZarnTracker::GetInstance();
  if (pTracker == nullptr || iZarn < 0) return {0.0f, 0.0f};
  const CollisionVec2 p = pTracker->GetZarnPosition(static_cast<uint32_t>(iZarn));
  const CollisionVec2 m = pTracker->GetZarnMaskSize(static_cast<uint32_t>(iZarn));
  return {p.x, p.y + m.y * 0.5f};
}

bool SentryGunPayload::CanTargetPoint(const CollisionVec2& point) {
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr) return false;
  const CollisionVec2 muzzle = GetMuzzle();
  const CollisionVec2 d{point.x - muzzle.x, point.y - muzzle.y};
  if (d.x * d.x + d.y * d.y >= m_ArmedRadius * m_ArmedRadius) return false;
  const float fDifference = std::fabs(std::atan2(d.y, d.x) - std::atan2(m_Sentry.m_AimDir[1], m_Sentry.m_AimDir[0])) *
                            SentryGunPayloadLocal::kDegrees;
  if (m_ConeOfSight < 360.0f && fDifference > m_ConeOfSight * 0.5f) return false;
  ++m_Sentry.m_RaysThisTick;
  if (SentryGunPayloadLocal::LandBetween(muzzle, point)) return false;
  ++m_Sentry.m_RaysThisTick;
  if (d.x * d.x + d.y * d.y != 0.0f) {
    CollisionVec2 end = point;
    if (pPhysics->GetFirstEntityOnLine(muzzle, end, kSightBlockers) != nullptr) return false;
  }
  if (!(fDifference < m_Sentry.m_BestAngle)) return false;
  m_Sentry.m_BestAngle = fDifference;
  return true;
}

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

bool SentryGunPayload::CheckDroneTarget(int32_t /*iIndex*/, bool /*bMustMove*/) {
  // Drones are the only entities of type list 24 a gun aims at, and this
  // build has no drone kind: no entry of that list can be one.
  return false;
}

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
  if (s.m_TargetZarn == -1) {
    PhysicsMan* pPhysics = GetPhysicsMan();
    const uint32_t uDrones = pPhysics != nullptr ? pPhysics->GetTypeListCount(24) : 0;
    for (uint32_t i = 0; i < uDrones; ++i) bDrone = CheckDroneTarget(static_cast<int32_t>(i), true) || bDrone;
  }
  if (s.m_SweepCursor < iCount && !bDrone) return;
  if (s.m_TargetZarn == -1 && s.m_TargetDrone == -1) {
    ClearTarget();
    return;
  }
  SetState(fTime, kSentryState_Locking);
}

bool SentryGunPayload::IsTargetStillValid() {
  m_Sentry.m_BestAngle = kNoAngle;
  if (m_Sentry.m_TargetZarn != -1) return CheckCreatureTarget(m_Sentry.m_TargetZarn, false);
  if (m_Sentry.m_TargetDrone != -1) return CheckDroneTarget(m_Sentry.m_TargetDrone, false);
  return true;
}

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
  s.m_RaysThisTick = 0;
  s.m_TimeInState += step;
  const int32_t iMaxRays = static_cast<int32_t>(m_MaxRays);

  switch (s.m_State) {
    case kSentryState_Booting:
      // (No activation clip plays without a mesh.)
      if (s.m_TimeInState >= m_BootTime) SetState(fLogicalTime, kSentryState_Scanning);
      break;
    case kSentryState_Scanning: {
      float& d = s.m_DesiredAngle;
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
      if (s.m_RaysThisTick >= iMaxRays) break;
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
      if (s.m_ShotTimer == 0.0f) {
        s.m_ShotTimer = m_DelayBetweenBullets;
        ++s.m_EmptyClicks;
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
        aim.x += 2.0f * v.x;
        aim.y += 2.0f * v.y;
      }
    }
    const CollisionVec2 muzzle = GetMuzzle();
    const CollisionVec2 v{aim.x - muzzle.x, aim.y - muzzle.y};
    if (v.x * v.x + v.y * v.y == 0.0f)
      SentryGunPayloadLocal::Report(__LINE__, "x * x + y * y != 0.0f");
    else
      s.m_DesiredAngle = Wrap(std::atan2(v.y, v.x) * SentryGunPayloadLocal::kDegrees);
  }
  const float fTurn = s.m_TurnSpeed * step;
  if (std::fabs(s.m_BarrelAngle - s.m_DesiredAngle) <= fTurn)
    s.m_BarrelAngle = s.m_DesiredAngle;
  else
    s.m_BarrelAngle += s.m_DesiredAngle > s.m_BarrelAngle ? fTurn : -fTurn;
  const float a = s.m_BarrelAngle / SentryGunPayloadLocal::kDegrees;
  s.m_AimDir[0] = std::cos(a);
  s.m_AimDir[1] = std::sin(a);
  const float fLen = SentryGunPayloadLocal::Length({s.m_AimDir[0], s.m_AimDir[1]});
  if (fLen > 0.0f) {
    s.m_AimDir[0] /= fLen;
    s.m_AimDir[1] /= fLen;
  }

  // Damage takes effect on the next tick, not at the end of the turn.
  if (!IsDeathScheduled()) {
    if (GetHealth() > 0) {
      ApplyPendingDamage();
    } else {
      Explode(legacy);
      if (IsInPlay(false, false)) RemoveFromPlay();
      return TaskMan::kLogicStep;
    }
  }
  if (IsInSea() && s.m_State != kSentryState_Disabled) {
    SetState(fLogicalTime, kSentryState_Disabled);
    SetCollisionTypeMask(static_cast<int32_t>(kOceanOnly));
  }
  if (IsBelowWorld(legacy.y)) {
    if (IsInPlay(false, false)) RemoveFromPlay();
    return TaskMan::kLogicStep;
  }
  SetPositionXY(world.x, world.y);
  SetRotation(0.0f);
  // (Measuring the foot angle while it settles belongs to the gun's mesh.)
  return TaskMan::kLogicStep;
}

void SentryGunPayload::FireBullet() {
  SentryBlock& s = m_Sentry;
  if (s.m_Ammo <= 0) return;  // an empty click
  --s.m_Ammo;
  const CollisionVec2 dir{s.m_AimDir[0], s.m_AimDir[1]};
  // The scatter moves the barrel: it shows in the shots that follow.
  // (A simulation copy draws from the payloads' shared numbers: it must
  // never take from the match's stream.)
  const float r = DrawRandomFloat();
  s.m_BarrelAngle += (r - 0.5f) * m_ScatterAngle;
  const CollisionVec2 start = GetMuzzle();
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
    const CollisionVec2 at = LegacyLandscape::WorldToLegacy(hit.x, hit.y);
    ExplosionDesc desc;
    desc.ConstructFromDatum(m_pBulletExplosion, at.x, at.y);
    desc.SetSimulationID(GetSimulationID());
    desc.m_PushYOffset = -desc.m_PushYOffset;
    desc.m_DirX = dir.x;
    desc.m_DirY = dir.y;
    desc.m_DamageGroup = GetCollisionID(0);
    if (pHit != nullptr && (pHit->getTaskType() == TaskType_Vehicle || pHit->getTaskType() == TaskType_StaticGun)) {
      desc.m_PushForceMin *= m_VehiclePushScalar;
      desc.m_PushForceMax *= m_VehiclePushScalar;
    }
    desc.CalculateRange();
    if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->AddExplosion(desc);
  }
  if (s.m_Ammo == 0) s.m_ShellEffect = -1;
}

bool SentryGunPayload::CollideWithEntity(PhysicsEntity* pMover, int32_t iDirection, bool bPush) {
  if (bPush) {
    SentryGunPayloadLocal::Report(__LINE__, "!bOverriddenPush");
    bPush = false;
  }
  if (pMover == nullptr) return false;
  const int32_t iType = pMover->getTaskType();
  if ((iType >= TaskType_Zarn && iType <= TaskType_ZarnInVehicle) || iType == TaskType_ZarnBatting) return false;
  return BasePayload::CollideWithEntity(pMover, iDirection, bPush);
}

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
  return pHit == nullptr || pHit->GetCollisionID(0) == iCollisionID;
}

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
    if (iHit != -1 && iHit == iIgnoredZarn) continue;
    return iHit != -1 && iHit == iZarn;
  }
  return true;
}

bool SentryGunPayload::IsValidBlock(const uint8_t* pBlock) {
  SentryBlock b;
  std::memcpy(&b, pBlock, sizeof(b));
  if ((b.m_Flags & ~(kFlag_TargetingEnabled | kFlag_Spare | kFlag_DamageEffect)) != 0) return false;
  if (!SentryGunPayloadLocal::IsKnownState(b.m_State) || b.m_Initialised > 1 || b.m_Settled > 1) return false;
  if (b.m_SweepUp != 0 && b.m_SweepUp != 1) return false;
  for (const float f : {b.m_TimeInState, b.m_BarrelAngle, b.m_DesiredAngle, b.m_AimDir[0], b.m_AimDir[1],
                        b.m_TurnSpeed, b.m_BestAngle, b.m_ShotTimer, b.m_SweepLimits[0], b.m_SweepLimits[1]})
    if (!std::isfinite(f)) return false;
  return b.m_TargetZarn >= -1 && b.m_TargetZarn < static_cast<int32_t>(ZarnTracker::kMaxZarnsPerRound) &&
         b.m_SweepCursor >= 0 && b.m_SweepCursor <= static_cast<int32_t>(ZarnTracker::kMaxZarnsPerRound);
}

PAYLOAD_KIND_DATA_DEFINE(SentryGunPayload, m_Sentry)

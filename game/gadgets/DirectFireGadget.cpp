/*
 * Runs a gun whose bullets are traced at once along the aim, from the fire key to the explosion.
 * UpdateReady accepts the shot, UpdateDeploying counts down and loads the burst, UpdateFiring
 * decides when a bullet leaves, and AdvanceState makes the usual steps between the states.
 * FireBullet and the laser sight share one trace, GetHitDistance, which takes the nearer of the
 * entities and the land. The logical results live in m_DirLd, saved and checked ahead of the
 * base's block; impact sounds are only flagged there, and LogicUpdate plays them. Muzzle, barrel
 * and impact points are kept in world coordinates (y up), while the tracing works in legacy ones
 * (y negated).
 */
#include "game/gadgets/DirectFireGadget.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnMan.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/ExplosionDesc.h"
#include "game/equipment/ExplosionMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetDebugDraw.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/StrikeSupport.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/render/BaseMesh.h"
#include "game/tasktree/LogicalData.h"
#include "game/vehicles/VehicleMan.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeCollisionMask.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xmath/XTranscendental.h"

static const GUID CLSID_DirectFireGadget = {0xBDDB73AB, 0xC66D, 0x40D7, {0xAF, 0x14, 0x68, 0xCA, 0x02, 0xCF, 0xC0, 0x17}};
static const QebClassInfo s_DirectFireGadgetInfo = {"DirectFireGadget", 0, sizeof(DirectFireGadget),
                                                    &CLSID_DirectFireGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass DirectFireGadget::c_class(&s_DirectFireGadgetInfo, &AngledGadget::c_class,
                                       &QebCreateTracked<DirectFireGadget>, kCategoryEntity, nullptr);

namespace DirectFireGadgetLocal {
constexpr float kPi = 3.14159265358979323846f;
// Bounds the walk back to an entity's edge in GetEntityHitDistance. With a unit direction that is
// 201 units; in a deeper rectangle the walk stops while still inside.
constexpr int32_t kMaxWalkBack = 201;
// The landscape as one mask: its pixels come from the world system.
const LandscapeCollisionMask& Land() {
  static const LandscapeCollisionMask s_Land;
  return s_Land;
}
// The squared distance from a point to a rectangle (0 inside), legacy.
float BoxDistanceSq(float x, float y, float l, float t, float r, float b) {
  // At most one side counts on each axis: with l = 5 and r = 9, x = 3 gives 2, x = 12 gives 3 and
  // x = 7 gives 0.
  const float dx = x < l ? l - x : (x > r ? x - r : 0.0f);
  const float dy = y < t ? t - y : (y > b ? y - b : 0.0f);
  return dx * dx + dy * dy;
}
bool InRect(float x, float y, float l, float t, float r, float b) { return x >= l && x <= r && y >= t && y <= b; }
// An entity's rectangle in legacy coordinates (left, top, right, bottom
// with top < bottom); false without a mask.
bool LegacyRect(PhysicsEntity* e, float (&rOut)[4]) {
  CollisionRect w;
  if (!GadgetEntityScan::GetWorldRect(e, w)) return false;
  rOut[0] = w.left;
  // Negating turns a world top of 50 and bottom of 20 into -50 and -20, so top < bottom holds as
  // InRect and BoxDistanceSq need.
  rOut[1] = -w.top;
  rOut[2] = w.right;
  rOut[3] = -w.bottom;
  return true;
}
bool IsSkippedType(int32_t t) {
  // Entities of these types never stop a bullet in the entity test. Land is found pixel by pixel
  // in TraceHit instead, and the ocean is worked out in FireBullet once all else has been missed.
  return t == TaskType_Land || t == TaskType_ZarnInVehicle || t == TaskType_Gravestone || t == TaskType_Ocean ||
         t == TaskType_Giblet;
}
}  // namespace DirectFireGadgetLocal

DirectFireGadget::DirectFireGadget() {
  // Clears the padding too, since the block is handled as raw bytes for the checksum. The effect
  // handle then needs its own value, because -1 and not 0 means "no effect".
  std::memset(&m_DirLd, 0, sizeof(m_DirLd));
  m_DirLd.m_ShellEffect = -1;
}

void DirectFireGadget::Initialize() {
  AngledGadget::Initialize();
  m_DirLd.m_ShellEffect = -1;
  m_strLaserSightMesh.clear();
  m_strLaserFlareMesh.clear();
  m_DirLd.m_LastImpactX = m_DirLd.m_LastImpactY = 0.0f;
  m_DirLd.m_ImpactLandDue = m_DirLd.m_ImpactVehicleDue = m_DirLd.m_ImpactWaterDue = m_DirLd.m_ReleaseDue = 0;
  float fDepth = 0.0f;
  // A missing or non-finite option falls back to 0, so the meshes are never placed at an invalid
  // depth.
  m_fLaserDepth = SUCCEEDED(GameOptions::GetFloat("DirectFireGadgetLaserSightZOffset", fDepth)) && std::isfinite(fDepth)
                      ? fDepth
                      : 0.0f;
  // A simulation gets no sound and no meshes, so these pointers stay null there and their users
  // have to check them. The null tests below let Initialize run again without making a second set.
  if (IsInSimulation()) return;
  if (m_pFireSound == nullptr) m_pFireSound = BaseSound::Create("", this).Get();
  if (m_pLaserMesh == nullptr)
    m_pLaserMesh = StrikeSupport::CreateChildMesh(this, "DirectFireGadget laser", "FAILED to create laser sight mesh");
  for (BaseMesh*& pFlare : m_apFlareMesh)
    if (pFlare == nullptr)
      pFlare = StrikeSupport::CreateChildMesh(this, "DirectFireGadget flare", "FAILED to create laser flare mesh");
}

void DirectFireGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  AngledGadget::SetUp(iEquip, pEquipDatum);
  ReadTweakText("LaserSightMesh", m_strLaserSightMesh);
  ReadTweakText("LaserFlareMesh", m_strLaserFlareMesh);
  ReadTweakValue("LaserSightLength", m_fLaserSightLength);
  ReadTweakValue("DirectFireMaxRange", m_DirectFireMaxRange);
  ReadTweakVector("DropRadialOffset", m_DropRadialOffset);
  ReadTweakVector("DropOriginOffset", m_DropOriginOffset);
  ReadTweakBool("WeaponCausesDancing", m_bWeaponCausesDancing);
  ReadTweakValue("DelayBetweenBullets", m_fDelayBetweenBullets);
  ReadTweakValue("ScatterAngle", m_fScatterAngle);
  ReadTweakBool("ManualFireOfBullets", m_bManualFireOfBullets);
  ReadTweakValue("VehiclePushScalar", m_fVehiclePushScalar);
  ReadTweakText("FireSound", m_strFireSound);
  ReadTweakText("ExplosionParticleName", m_strExplosionParticle);
  ReadTweakText("ShellEffect", m_strShellEffect);
  ReadTweakBool("AlwaysPushUp", m_bAlwaysPushUp);
  ReadTweakBool("AllowMoveBetweenShots", m_bAllowMoveBetweenShots);
}

void DirectFireGadget::Select(GadgetParams* pParams) {
  AngledGadget::Select(pParams);
  ExplosionDesc desc;
  std::memcpy(static_cast<void*>(&desc), m_Ld.m_Explosion, sizeof(m_Ld.m_Explosion));
  // The smaller of the two inner ranges becomes the trace's hit radius: a shock range of 20 and a
  // push range of 35 give 20.
  m_DirLd.m_HitRadius = desc.m_ShockRangeMin < desc.m_PushRangeMin ? desc.m_ShockRangeMin : desc.m_PushRangeMin;
  if (m_pAimAngleHelper != nullptr) {
    m_pAimAngleHelper->SetDropRadialOffset(m_DropRadialOffset);
    m_pAimAngleHelper->SetDropOriginOffset(m_DropOriginOffset);
  }
  bool bTracer = false;
  ReadTweakBool("HasTracer", bTracer);
  // Kept as 0 or 1 in the logical data, because IsValidData refuses anything greater.
  m_DirLd.m_Tracer = bTracer ? 1 : 0;
  if (bTracer)
    m_Tracers.LoadSettings(GetGadgetDatum());
  else
    m_Tracers.Reset();
  if (IsInSimulation()) return;
  BaseMesh* const apMeshes[3] = {m_pLaserMesh, m_apFlareMesh[0], m_apFlareMesh[1]};
  if (m_strLaserSightMesh.empty()) {
    // No laser: only instances already made are made again.
    for (BaseMesh* pMesh : apMeshes)
      if (pMesh != nullptr && pMesh->HasMeshInstance()) pMesh->RecreateMeshInstance();
    return;
  }
  for (BaseMesh* pMesh : apMeshes) {
    if (pMesh == nullptr) continue;
    // The laser takes the sight's resource and both flares share the other one. An empty flare
    // name leaves the flares with the resource they had.
    const std::string& strName = pMesh == m_pLaserMesh ? m_strLaserSightMesh : m_strLaserFlareMesh;
    if (!strName.empty()) pMesh->SetResourceName(strName.c_str());
    pMesh->SetLayer(kLaserLayer);
  }
}

void DirectFireGadget::Deselect(GadgetParams* pParams) {
  // A gun cut short while shutting down has finished its work.
  if (GetState() == kShutdown) OnCompletion();
  AngledGadget::Deselect(pParams);
  m_Tracers.Reset();
  StopShellEffect();
  // A looping firing sound would run on without its gun.
  if (m_pFireSound != nullptr && m_pFireSound->IsPlaying()) m_pFireSound->Stop(1);
  ResetOwnerPose();
  HideLaserSight();
  // A unit aim never equals (0, 0), so clearing the stored direction makes UpdateLaserSight trace
  // afresh when the gun is next shown.
  m_DirLd.m_LaserDirX = m_DirLd.m_LaserDirY = 0.0f;
  m_DirLd.m_LaserLength = 0.0f;
  if (m_bWeaponCausesDancing) SetDancing(false);
}

float DirectFireGadget::GraphicalUpdate(float fTime) {
  const float fDelay = AngledGadget::GraphicalUpdate(fTime);
  if (!IsInSimulation()) m_Tracers.Update();
  if (IsSelected() && IsDebugDrawing()) {
    const DirectData& d = m_DirLd;
    GadgetDebugDraw::Circle(GadgetDebugDraw::kDebugLayer, d.m_MuzzleX, d.m_MuzzleY, 10.0f, 10.0f, 16, 1.0f,
                            GadgetDebugDraw::kGreen);
    GadgetDebugDraw::Circle(GadgetDebugDraw::kDebugLayer, d.m_BarrelX, d.m_BarrelY, 10.0f, 10.0f, 16, 1.0f,
                            GadgetDebugDraw::kRed);
  }
  return fDelay;
}

void DirectFireGadget::SetDancing(bool bOn) {
  // The managers below are the live game's and not picked by simulation ID, so a simulated shot
  // must not reach them.
  if (IsInSimulation()) return;
  if (ZarnMan* pZarns = ZarnMan::GetInstance()) pZarns->SetDubstepDanceAll(bOn, -1);
  if (VehicleMan* pVehicles = VehicleMan::GetInstance()) pVehicles->SetDubstepDanceAll(bOn);
}

float DirectFireGadget::GetAimDistance(const GadgetParams& rParams, const XVector2f& start, const XVector2f& dir) {
  XVector2f P{0.0f, 0.0f}, V{0.0f, 0.0f};
  // Starts from the stored kind because a trace that misses leaves rKind untouched; the last kind
  // then survives a miss.
  int32_t iKind = m_DirLd.m_LastHitKind;
  const float fDistance = GetHitDistance(rParams.m_CreatureIndex, rParams.m_VehicleIndex, start, dir, iKind, P, V);
  SetLastHitKind(iKind);
  if (fDistance >= 0.0f) return fDistance;
  // A miss reaches across the whole world.
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  return world.right - world.left;
}

void DirectFireGadget::HideLaserSight() {
  for (BaseMesh* pMesh : {m_pLaserMesh, m_apFlareMesh[0], m_apFlareMesh[1]})
    if (pMesh != nullptr) pMesh->SetVisible(false);
}

void DirectFireGadget::UpdateLaserSight(const GadgetParams& rParams) {
  // The sight follows the logical state only (the mesh's resource), never
  // whether the graphics made an instance, so every machine computes the
  // same length.
  if (IsInSimulation() || m_pLaserMesh == nullptr || m_strLaserSightMesh.empty() || m_pAimAngleHelper == nullptr)
    return;
  DirectData& d = m_DirLd;
  const int32_t iState = GetState();
  // The range test relies on the order of the state values: everything from kReady to kFiring
  // shows the sight.
  const bool bShow = rParams.m_OwnerFlags.Get(kOwner_ShowsLaser) && iState >= kReady && iState <= kFiring;
  XVector2f dir{0.0f, 1.0f};
  const float fAngle = m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, &dir);
  const XVector2f muzzle{d.m_MuzzleX, d.m_MuzzleY};
  const XVector2f barrel{d.m_BarrelX, d.m_BarrelY};
  // The trace walks every entity and the land, so it runs only when the aim has changed since the
  // last one.
  if (bShow && (dir.x != d.m_LaserDirX || dir.y != d.m_LaserDirY)) {
    const float fDistance = GetAimDistance(rParams, muzzle, dir);
    // The hit distance counts from the muzzle but the beam starts at the barrel, so the gap comes
    // off: a hit at 300 with a barrel 20 ahead leaves 280. A hit nearer than the barrel gives 0,
    // not a reversed beam.
    const float fLength = fDistance - std::hypot(barrel.x - muzzle.x, barrel.y - muzzle.y);
    d.m_LaserLength = fLength > 0.0f ? fLength : 0.0f;
    d.m_LaserDirX = dir.x;
    d.m_LaserDirY = dir.y;
  }
  // The mesh is stretched in multiples of its own length: a beam of 280 with a sight length of 140
  // gives a scale of -2. A length of 0 counts as 1 to avoid dividing by zero.
  const float fUnit = m_fLaserSightLength != 0.0f ? m_fLaserSightLength : 1.0f;
  m_pLaserMesh->SetScale(-d.m_LaserLength / fUnit, 1.0f, 1.0f);
  m_pLaserMesh->SetPosition(barrel.x, barrel.y, m_fLaserDepth);
  // The angle is in degrees and the rotation in radians. The quarter turn belongs with the
  // negative x scale above; changing one without the other turns the beam away from the aim.
  m_pLaserMesh->SetRotation(0.0f, 0.0f, -(fAngle + 90.0f) * DirectFireGadgetLocal::kPi / 180.0f);
  // One flare sits at the barrel and the other at the beam's far end.
  const XVector2f aFlareAt[2] = {barrel, {barrel.x + dir.x * d.m_LaserLength, barrel.y + dir.y * d.m_LaserLength}};
  for (int32_t i = 0; i < 2; ++i) {
    BaseMesh* pFlare = m_apFlareMesh[i];
    if (pFlare == nullptr) continue;
    pFlare->SetPosition(aFlareAt[i].x, aFlareAt[i].y, m_fLaserDepth);
    pFlare->SetScale(0.25f, 0.25f, 0.25f);
  }
  m_pLaserMesh->SetVisible(bShow);
  for (BaseMesh* pFlare : m_apFlareMesh) {
    if (pFlare == nullptr) continue;
    // The animation starts only as a flare goes from hidden to shown, so this test must come
    // before SetVisible. Otherwise it would restart on every update.
    if (bShow && !pFlare->IsVisible()) StrikeSupport::PlayMeshAnim(pFlare, kFlareAnim, false);
    pFlare->SetVisible(bShow);
  }
}

uint32_t DirectFireGadget::GetNumBullets() {
  // Read on each call, unlike the settings that SetUp keeps; UpdateDeploying turns it into the
  // burst's count.
  uint32_t u = 0;
  ReadTweakUInt("NumBullets", u);
  return u;
}

float DirectFireGadget::GetDirectFireMaxRange() const {
  // The negated comparison also catches a NaN. A bad range is reported but still returned.
  if (!(m_DirectFireMaxRange > 1.0e-9f)) Report(__LINE__, "m_DirectFireMaxRange > (1.0e-9f)");
  return m_DirectFireMaxRange;
}

void DirectFireGadget::SetMovement(GadgetParams& rParams, bool b) {
  // The three movement flags change together. UpdateFiring may clear them, and UpdateShutdown
  // gives them back.
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, b);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, b);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, b);
}

void DirectFireGadget::UpdatePoints(const GadgetParams& rParams) {
  DirectData& d = m_DirLd;
  d.m_MuzzleX = rParams.m_PosX;
  // The owner's position is legacy, so its y is negated: 400 becomes -400. The launch offset is
  // added after that, in world coordinates.
  d.m_MuzzleY = -rParams.m_PosY;
  if (m_pAimAngleHelper != nullptr) {
    const int32_t iFacing = rParams.m_Input.m_Facing;
    const float a = m_pAimAngleHelper->GetAimVector(iFacing, nullptr);
    const XVector2f o = m_pAimAngleHelper->GetLaunchOffset(iFacing, a, rParams.m_AimInput);
    d.m_MuzzleX += o.x;
    d.m_MuzzleY += o.y;
  }
  // The barrel end carries no offsets of its own in this build's data.
  d.m_BarrelX = d.m_MuzzleX;
  d.m_BarrelY = d.m_MuzzleY;
}

void DirectFireGadget::UpdateGadget(GadgetParams& rParams) {
  AngledGadget::UpdateGadget(rParams);
  // The points must be current before the sight is drawn, since UpdateLaserSight starts its beam
  // and its trace from them.
  UpdatePoints(rParams);
  UpdateLaserSight(rParams);
}

void DirectFireGadget::AdvanceState(GadgetParams* pParams) {
  DirectData& d = m_DirLd;
  switch (GetState()) {
    case kReady:
      SetState(pParams, kDeploying);
      break;
    case kDeploying:
      SetState(pParams, kFiring);
      break;
    case kFiring:
      // Damage taken this turn ends the burst even with bullets left. The release sound is only
      // flagged here, for LogicUpdate to play.
      if (IsDamageTakenThisTurn()) {
        if (!IsInSimulation()) d.m_ReleaseDue = 1;
        SetState(pParams, kShutdown);
      } else if (d.m_BulletsRemaining > 0) {
        // With bullets left the state stays kFiring and only the clock moves: a delay of 0.1 at
        // time 12.0 makes the next bullet due at 12.1. Without parameters the time counts as 0.
        d.m_NextBulletTime = GetBulletDelay() + (pParams != nullptr ? pParams->m_Time : 0.0f);
      } else {
        SetState(pParams, kShutdown);
      }
      break;
    case kReset:
      SetState(pParams, kReady);
      break;
    case kShutdown:
      // Uses the mode copied when the burst was loaded. A manual gun keeps its shell effect and
      // firing sound here; Deselect stops them later.
      if (!m_bActiveManual) {
        StopShellEffect();
        // An automatic burst's sound ends with the burst.
        if (d.m_BulletsAtStart > 1 && m_pFireSound != nullptr && m_pFireSound->IsPlaying()) m_pFireSound->Stop(1);
      }
      HideLaserSight();
      if (m_bWeaponCausesDancing) SetDancing(false);
      SetState(pParams, kDead);
      break;
    default:
      break;
  }
}

void DirectFireGadget::PlayFireSound(const GadgetParams& rParams) {
  if (IsInSimulation() || m_pFireSound == nullptr || m_strFireSound.empty()) return;
  m_pFireSound->SetSoundID(m_strFireSound.c_str());
  m_pFireSound->PlayAt(XVector2f{rParams.m_PosX, -rParams.m_PosY}, 0);
}

void DirectFireGadget::UpdateReady(GadgetParams& rParams) {
  AngledGadget::UpdateReady(rParams);
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->ProcessAimInput(rParams);
  if ((GetInputState(kInput_Fire) & 0xA0) == 0) return;
  // The press is used up even if CanDeploy then refuses, so it can't deploy the gun on a later
  // tick or fire a second bullet in UpdateFiring.
  m_Ld.m_Input.Consume(kInput_Fire);
  if (!CanDeploy(rParams)) return;
  OnDeployed();
  // Set before the state changes, because UpdateDeploying loads the burst only while counting down
  // from a positive value.
  m_DirLd.m_DeployCountdown = kDeploymentCountdown;
  AdvanceState(&rParams);
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
}

void DirectFireGadget::UpdateDeploying(GadgetParams& rParams) {
  DirectData& d = m_DirLd;
  // The burst is loaded on the single tick that takes the countdown from 1 to 0. At 0 the first
  // test fails, so a further call can't load it twice.
  if (d.m_DeployCountdown > 0 && --d.m_DeployCountdown == 0) {
    TallyDeployment();
    if (m_bWeaponCausesDancing) SetDancing(true);
    // The starting count stays fixed during the burst. It tells AdvanceState whether the burst had
    // more than one bullet, and it is the upper limit for the remaining count in IsValidData.
    d.m_BulletsRemaining = d.m_BulletsAtStart = GetNumBullets();
    // The burst works with copies of its settings, so another SetUp doesn't change the scatter,
    // push or firing mode of a burst under way.
    m_fActiveDelay = m_fDelayBetweenBullets;
    m_fActiveScatter = m_fScatterAngle;
    m_bActiveManual = m_bManualFireOfBullets;
    m_fActivePushScalar = m_fVehiclePushScalar;
    d.m_NextBulletTime = GetFirstBulletDelay() + rParams.m_Time;
    PlayFireSound(rParams);
    // A manual gun's first bullet leaves as the countdown ends, without another press: of 5
    // bullets, 4 remain when kFiring begins. An automatic gun waits for m_NextBulletTime instead.
    if (m_bActiveManual && d.m_BulletsRemaining > 0) {
      FireBullet(rParams);
      if (!IsInSimulation())
        if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) pTurn->SetTurnTimerRunning(true);
    }
    AdvanceState(&rParams);
  }
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->ProcessAimInput(rParams);
  AngledGadget::UpdateDeploying(rParams);
}

void DirectFireGadget::UpdateFiring(GadgetParams& rParams) {
  DirectData& d = m_DirLd;
  // Null in a simulation, which skips every turn clock step below.
  BaseTurnStats* pTurn = IsInSimulation() ? nullptr : BaseTurnStats::GetInstance();
  // A timed level's clocks count up: no turn time runs out there, and no
  // damage holds the owner.
  const bool bTimedLevel = MatchSpec::IsAlive() && MatchSpec::GetType() == 1;
  // After a hit that lifts its target, a manual gun waits two ticks, then
  // holds the owner while the damage shows.
  if (pTurn != nullptr && !bTimedLevel && d.m_PushUpApplied != 0 && m_bActiveManual) {
    // The wait goes 0, 1, 2 over two ticks, and the third tick is the first to look at the damage.
    // IsValidData allows no more than 2.
    if (d.m_PushUpWait < 2) {
      ++d.m_PushUpWait;
      return;
    }
    if (pTurn->IsDamagePending() || pTurn->IsZarnDamagePending()) {
      if (rParams.m_OwnerFlags.Get(16)) {
        GoToShutdown(&rParams);
      } else {
        // While damage is pending the turn clock stands still and the owner can't move. Both are
        // given back below once it has settled.
        pTurn->SetTurnTimerRunning(false);
        SetMovement(rParams, false);
      }
    } else {
      d.m_PushUpApplied = 0;
      d.m_PushUpWait = 0;
      pTurn->SetTurnTimerRunning(true);
      SetMovement(rParams, true);
    }
    // Every path of this hold leaves before the fire key is read, so no bullet goes out during it;
    // firing resumes on the next tick at the earliest.
    return;
  }
  AngledGadget::UpdateFiring(rParams);
  if (pTurn != nullptr && !bTimedLevel && pTurn->GetTurnTimeRemaining() <= 0.01f) GoToShutdown(&rParams);
  bool bFire = false;
  if (m_bActiveManual) {
    if ((GetInputState(kInput_Fire) & 0xA0) != 0) {
      // The press is spent before the motion check, so a refused shot is lost rather than kept for
      // later.
      m_Ld.m_Input.Consume(kInput_Fire);
      if (!CanDeployInMotion(rParams)) return;
      PlayFireSound(rParams);
      bFire = true;
    }
  } else if (IsDamageTakenThisTurn()) {
    if (!IsInSimulation()) d.m_ReleaseDue = 1;
    GoToShutdown(&rParams);
  } else if (m_bAllowCancellingFire && (GetInputState(kInput_Fire) & 0xA0) != 0) {
    // For an automatic gun, damage comes first, then a cancelling press, then the clock, so a
    // bullet that is due doesn't leave on the tick that ends the burst by either of the first two.
    GoToShutdown(&rParams);
  } else if (rParams.m_Time > d.m_NextBulletTime) {
    // One bullet at most leaves per call, and the next is timed from now, not from when this one
    // was due. With a delay of 0.1, a bullet due at 5.20 but fired at 5.25 puts the next at 5.35,
    // so lost time isn't made up.
    bFire = true;
  }
  if (bFire) {
    // A deployment without bullets (an empty bullet list) fires none.
    if (d.m_BulletsRemaining > 0) FireBullet(rParams);
    // The end of the turn may already have moved the gun to kShutdown above. Advancing from there
    // would go straight on to kDead and skip the shutdown update, so only the bullet clock is set.
    if (GetState() != kShutdown)
      AdvanceState(&rParams);
    else if (d.m_BulletsRemaining > 0)
      d.m_NextBulletTime = GetBulletDelay() + rParams.m_Time;
    if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  }
  SetMovement(rParams, m_bAllowMoveBetweenShots);
}

void DirectFireGadget::UpdateShutdown(GadgetParams& rParams) {
  AngledGadget::UpdateShutdown(rParams);
  // Undoes whatever UpdateFiring did to the movement flags, so the owner isn't left standing still
  // after the burst.
  SetMovement(rParams, true);
}

void DirectFireGadget::StopShellEffect() {
  if (IsInSimulation() || m_DirLd.m_ShellEffect == -1) return;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    pEffects->StopParticleEffect(m_DirLd.m_ShellEffect, true);
    pEffects->DestroyParticleEffect(m_DirLd.m_ShellEffect);
  }
  // Forgotten even when there is no effects manager, so an old handle is never stopped again and
  // the next flash makes a new effect.
  m_DirLd.m_ShellEffect = -1;
}

void DirectFireGadget::ShowMuzzleFlash(GadgetParams& rParams) {
  AngledGadget::ShowMuzzleFlash(rParams);
  if (IsInSimulation()) return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) return;
  DirectData& d = m_DirLd;
  // A manual gun gets a new effect for each shot, while an automatic one keeps and restarts a
  // single effect through the burst.
  if (d.m_ShellEffect != -1 && m_bActiveManual) StopShellEffect();
  if (d.m_ShellEffect == -1 && !m_strShellEffect.empty()) {
    const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    d.m_ShellEffect = pEffects->CreateParticleEffect(m_strShellEffect.c_str(), 3, afColour);
  }
  // The bullet being fired still counts here, because FireBullet calls this before lowering the
  // count. Moving that decrement up would lose the last bullet's flash.
  if (d.m_ShellEffect != -1 && d.m_BulletsRemaining > 0) {
    // Turned with the aim; the queued start carries the turn.
    const float a = m_pAimAngleHelper != nullptr ? m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, nullptr)
                                                 : 0.0f;
    const float afRotation[3] = {0.0f, 0.0f, -a * DirectFireGadgetLocal::kPi / 180.0f};
    const float afAt[2] = {d.m_BarrelX, -d.m_BarrelY};
    pEffects->StartParticleEffectRotated(d.m_ShellEffect, afAt, afRotation, true);
  }
}

void DirectFireGadget::FireBullet(GadgetParams& rParams) {
  DirectData& d = m_DirLd;
  // Every bullet, hit or miss, brings the gun's screen effects.
  LoadPostProcessEffects();
  ShowMuzzleFlash(rParams);
  StartOwnerFirePose();
  // Taken again after the pose has started, so the trace and the tracer begin at the present
  // muzzle.
  UpdatePoints(rParams);
  const XVector2f M{d.m_MuzzleX, d.m_MuzzleY};
  // M is the muzzle in world coordinates and L the same point in legacy ones; D below matches L in
  // the same way.
  const XVector2f L{M.x, -M.y};
  // Both callers check that a bullet is left, as nothing here stops the count from passing zero.
  --d.m_BulletsRemaining;
  ++m_uBulletsFired;
  XVector2f dir{0.0f, 1.0f};
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, &dir);
  const XVector2f D{dir.x, -dir.y};
  // The bullet flies along the aim; the scatter moves the aim only for the
  // bullets after it, and never in a simulation.
  if (!IsInSimulation() && m_pAimAngleHelper != nullptr)
    m_pAimAngleHelper->AddAimAngle(rParams.m_Input.m_Facing, (GetThreadedRand() - 0.5f) * m_fActiveScatter);
  // Cleared first because a miss doesn't write the kind, and the last bullet's would otherwise
  // remain.
  d.m_LastHitKind = 0;
  XVector2f P{0.0f, 0.0f}, V{0.0f, 0.0f};
  const float A = GetHitDistance(rParams.m_CreatureIndex, rParams.m_VehicleIndex, M, dir, d.m_LastHitKind, P, V);
  XVector2f endLegacy;
  // A negative distance is a miss. Legacy y grows downwards, so a positive D.y means the bullet
  // falls towards the water; the test also keeps the division below away from zero.
  if (A < 0.0f && D.y > 0.0f) {
    d.m_LastHitKind = TaskType_Ocean;
    const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
    const float h = pTurn != nullptr ? pTurn->GetWaterLevel(true) : 0.0f;
    // Follows the aim down to the water level h. From (100, 200) along (0.6, 0.8) with h = 600 the
    // factor is 400 / 0.8 = 500, so the splash is at (400, 600).
    endLegacy = {L.x + (h - L.y) / D.y * D.x, h};
    d.m_LastImpactX = endLegacy.x;
    d.m_LastImpactY = -endLegacy.y;
    if (!IsInSimulation()) {
      d.m_ImpactWaterDue = 1;
      if (EffectsMan* pEffects = EffectsMan::GetInstance(); pEffects != nullptr && !m_strExplosionParticle.empty()) {
        const float afAt[2] = {d.m_LastImpactX, d.m_LastImpactY};
        const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        pEffects->SpawnTransientParticle(m_strExplosionParticle.c_str(), 15, afAt, afColour);
      }
    }
  } else if (A < 0.0f) {
    // A level or rising miss only gives the tracer an end at full range. There is no explosion,
    // and the last impact point stays as it was.
    endLegacy = {L.x + m_DirectFireMaxRange * D.x, L.y + m_DirectFireMaxRange * D.y};
  } else {
    // V is the velocity of the entity hit, added once so that the explosion moves along with its
    // target. For land it is zero.
    endLegacy = {L.x + D.x * A + V.x, L.y + D.y * A + V.y};
    d.m_LastImpactX = endLegacy.x;
    d.m_LastImpactY = -endLegacy.y;
    ExplosionDesc desc = SetupExplosionDesc(d.m_LastImpactX, d.m_LastImpactY, true);
    desc.m_DirX = dir.x;
    desc.m_DirY = dir.y;
    desc.m_DamageGroup = rParams.m_OwnerCollisionID;
    const bool bVehicle = d.m_LastHitKind == TaskType_Vehicle || d.m_LastHitKind == TaskType_StaticGun;
    // Only vehicles and static guns have their push scaled; both ends of the force range change
    // together.
    if (bVehicle) {
      desc.m_PushForceMin *= m_fActivePushScalar;
      desc.m_PushForceMax *= m_fActivePushScalar;
    }
    if (m_bAlwaysPushUp) {
      // Applies when the target's position lies below the impact (a larger legacy y): an impact at
      // 300 and a target at 310 give an offset of 20. Land is left out because its P is just (0,
      // 0).
      if (d.m_LastHitKind != TaskType_Land && P.y > endLegacy.y) {
        const float fLift = 2.0f * std::fabs(endLegacy.y - P.y);
        if (fLift != 0.0f) desc.m_PushYOffset = fLift;
      }
      // Set for land hits as well. For a manual gun it starts the hold at the top of UpdateFiring.
      d.m_PushUpApplied = 1;
    }
    m_fLastPushForceMax = desc.m_PushForceMax;
    if (ExplosionMan* pExplosions = ExplosionMan::GetInstance()) pExplosions->AddExplosion(desc);
    if (!IsInSimulation()) {
      if (bVehicle)
        d.m_ImpactVehicleDue = 1;
      else
        d.m_ImpactLandDue = 1;
    }
  }
  m_LastTracerEnd = {endLegacy.x, -endLegacy.y};
  if (!IsInSimulation()) m_Tracers.QueueShot(XVector2f{d.m_BarrelX, d.m_BarrelY}, m_LastTracerEnd);
  // Sent after each bullet, not once at the end of the burst.
  if (m_pWatcher != nullptr) m_pWatcher->OnCompleted();
}

float DirectFireGadget::GetHitDistance(int32_t iZarn, int32_t iVehicle, const XVector2f& start, const XVector2f& dir,
                                       int32_t& rKind, XVector2f& rPos, XVector2f& rVel) {
  return TraceHit(GetSimulationID(), iZarn, iVehicle, start, dir, m_DirLd.m_HitRadius, m_DirectFireMaxRange, true, rKind,
                  rPos, rVel);
}

float DirectFireGadget::TraceHit(int32_t iSimID, int32_t iZarn, int32_t iVehicle, const XVector2f& start,
                                 const XVector2f& dir, float fHitRadius, float fMaxRange, bool bStartTests,
                                 int32_t& rKind, XVector2f& rPos, XVector2f& rVel) {
  const XVector2f S{start.x, -start.y};
  const XVector2f d{dir.x, -dir.y};
  // Cleared up front, so a miss returns zeros here. rKind is not cleared, and callers who care
  // must set it first.
  rPos = {0.0f, 0.0f};
  rVel = {0.0f, 0.0f};
  const float fEntity = GetEntityHitDistance(iSimID, iZarn, iVehicle, S, d, fHitRadius, bStartTests, rKind, rPos, rVel);
  // The land: one unit at a time along the ray, while within range.
  float fLand = -1.0f;
  const float fRangeSq = fMaxRange * fMaxRange;
  if (LandscapeCollisionMask::HasLandState()) {
    const CollisionRect world = DestructibleEntity::GetWorldBounds();
    XVector2f q = S;
    // The step limit ends the walk even if a zero direction never leaves the start or the range is
    // huge.
    for (int32_t i = 0; i < 1 << 20; ++i) {
      const float dx = q.x - S.x, dy = q.y - S.y;
      const float fDistSq = dx * dx + dy * dy;
      if (fDistSq > fRangeSq) break;
      // The mask is asked only about points inside the world. The bounds are in world coordinates,
      // hence the negated y, while the mask takes legacy ones.
      if (GadgetEntityScan::Contains(world, q.x, -q.y) &&
          DirectFireGadgetLocal::Land().IsSolidAt(static_cast<int32_t>(q.x), static_cast<int32_t>(q.y))) {
        fLand = XMath::Sqrt(fDistSq);
        break;
      }
      q.x += d.x;
      q.y += d.y;
    }
  }
  // Land wins only when strictly nearer: an entity at 120 and land at 80 give 80, but at equal
  // distances the entity is hit. With neither found, the -1 in fLand is returned as the miss.
  if (fEntity < 0.0f || (fLand >= 0.0f && fLand < fEntity)) {
    if (fLand >= 0.0f) {
      rKind = TaskType_Land;
      // Drops what the entity test filled in, or the velocity of an entity behind the land would
      // shift the impact.
      rPos = {0.0f, 0.0f};
      rVel = {0.0f, 0.0f};
    }
    return fLand;
  }
  return fEntity;
}

float DirectFireGadget::GetEntityHitDistance(int32_t iSimID, int32_t iZarn, int32_t iVehicle, const XVector2f& S,
                                             const XVector2f& d, float fRadius, bool bStartTests, int32_t& rKind,
                                             XVector2f& rPos, XVector2f& rVel) {
  using namespace DirectFireGadgetLocal;
  PhysicsMan* pPhysics = GadgetEntityScan::GetPhysicsMan(iSimID);
  if (pPhysics == nullptr) return -1.0f;
  float fBest = -1.0f;
  for (uint32_t i = 0; i < pPhysics->GetNumEntities(); ++i) {
    PhysicsEntity* e = pPhysics->PeekEntity(i);
    if (e == nullptr || IsSkippedType(e->getTaskType())) continue;
    if (GadgetEntityScan::IsOwnEntity(e, iZarn, iVehicle, false)) continue;
    const CollisionVec2 ep = e->GetLegacyPosition();
    const float ex = ep.x - S.x, ey = ep.y - S.y;
    const float t = XMath::Sqrt(ex * ex + ey * ey);
    // Q is the point on the ray as far from S as the entity's position is. With S at (0, 0) and
    // the entity at (30, 40), t is 50: a ray along (0.6, 0.8) puts Q on the entity, while one
    // along (1, 0) puts it at (50, 0), a miss if the rectangle spans x 25 to 35.
    XVector2f Q{S.x + d.x * t, S.y + d.y * t};
    float r[4];
    const bool bMask = LegacyRect(e, r);
    const auto boxDistSq = [&](const XVector2f& p) {
      if (!bMask) return (p.x - ep.x) * (p.x - ep.x) + (p.y - ep.y) * (p.y - ep.y);
      return BoxDistanceSq(p.x, p.y, r[0], r[1], r[2], r[3]);
    };
    // The radius is compared with the squared distance as it stands.
    if (!(boxDistSq(Q) < fRadius) || !bMask) continue;
    // Inside the rectangle the distance is 0, so for a point that passes this test, any positive
    // radius was enough above.
    if (!InRect(Q.x, Q.y, r[0], r[1], r[2], r[3])) continue;
    // With the start tests on, an entity whose rectangle holds the muzzle is passed over, so a gun
    // overlapping its neighbour fires past it.
    if (bStartTests && InRect(S.x, S.y, r[0], r[1], r[2], r[3])) continue;
    bool bInsidePart = false;
    // The same test for the entity's further collision parts, from index 1 on. Negative IDs are
    // refused before the cast, which would turn them into huge indices.
    for (int32_t k = 1; bStartTests && k < e->GetCollisionIDCount() && !bInsidePart; ++k) {
      const int32_t iID = e->GetCollisionID(k);
      PhysicsEntity* pPart = iID >= 0 ? pPhysics->PeekEntity(static_cast<uint32_t>(iID)) : nullptr;
      float pr[4];
      if (pPart != nullptr && LegacyRect(pPart, pr)) bInsidePart = InRect(S.x, S.y, pr[0], pr[1], pr[2], pr[3]);
    }
    if (bInsidePart) continue;
    // Walk back to the edge the ray enters by.
    for (int32_t k = 0; k < kMaxWalkBack && boxDistSq(Q) < fRadius && InRect(Q.x, Q.y, r[0], r[1], r[2], r[3]); ++k) {
      Q.x -= d.x;
      Q.y -= d.y;
    }
    // The walk ends one step outside, so this returns to the last point inside. With the edge at x
    // = 100, a ray along x and Q at 110.5, it stops at 99.5 and comes back to 100.5.
    Q.x += d.x;
    Q.y += d.y;
    const float qx = Q.x - S.x, qy = Q.y - S.y;
    const float s = qx * qx + qy * qy;
    // Squared distances are compared and the root is taken once at the end. On a tie the entity
    // met first is kept.
    if (fBest < 0.0f || s < fBest) {
      fBest = s;
      rKind = e->getTaskType();
      rPos = {ep.x, ep.y};
      const CollisionVec2 v = e->GetVelocity();
      rVel = {v.x, v.y};
    }
  }
  if (fBest < 0.0f) return -1.0f;
  const float fRoot = XMath::Sqrt(fBest);
  const float fLess = fRoot - 0.5f;
  // Pulls the hit back by half a unit, but never by more than half the distance: 100.5 becomes
  // 100, while 0.6 becomes 0.3 and not 0.1. The result thus never turns negative, which would read
  // as a miss.
  return fLess > fRoot * 0.5f ? fLess : fRoot * 0.5f;
}

float DirectFireGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = AngledGadget::LogicUpdate(fLogicalTime);
  DirectData& d = m_DirLd;
  const XVector2f at{d.m_LastImpactX, d.m_LastImpactY};
  const char* const apszKeys[3] = {"ImpactSoundLandscape", "ImpactSoundVehicle", "ImpactSoundWater"};
  // Matches apszKeys index by index, so the two lists must keep the same order. Several hits of
  // one kind between two updates share one flag and make one sound.
  uint8_t* const apDue[3] = {&d.m_ImpactLandDue, &d.m_ImpactVehicleDue, &d.m_ImpactWaterDue};
  for (int32_t i = 0; i < 3; ++i) {
    if (*apDue[i] == 0) continue;
    *apDue[i] = 0;
    std::string strSound;
    if (ReadTweakText(apszKeys[i], strSound) && !strSound.empty()) SoundMan::PlaySoundAt(strSound.c_str(), at);
  }
  if (d.m_ReleaseDue != 0) {
    // Cleared before the lookup, so a gun without a release sound doesn't try again on every
    // update.
    d.m_ReleaseDue = 0;
    std::string strSound;
    if (ReadTweakText("ReleaseSound", strSound) && !strSound.empty())
      SoundMan::PlaySoundAt(strSound.c_str(), XVector2f{d.m_MuzzleX, d.m_MuzzleY});
  }
  return fDelay;
}

// ---- logical data ----

bool DirectFireGadget::IsValidData(const DirectData& d) {
  // Each float is tested for NaN and infinity, since a restored one would spread through the aim,
  // trace and impact points.
  const float af[] = {d.m_NextBulletTime, d.m_LaserDirX, d.m_LaserDirY, d.m_LaserLength, d.m_MuzzleX, d.m_MuzzleY,
                      d.m_BarrelX, d.m_BarrelY, d.m_HitRadius, d.m_LastImpactX, d.m_LastImpactY};
  for (float f : af)
    if (!std::isfinite(f)) return false;
  // These are the ranges the code above keeps: no more bullets left than loaded, a known hit kind,
  // flags of 0 or 1, and counters within their limits. A wider counter or a new flag value must be
  // allowed here too, or saved data will be refused.
  return d.m_BulletsRemaining <= d.m_BulletsAtStart && d.m_LastHitKind >= 0 && d.m_LastHitKind < TaskType_Count &&
         d.m_ShellEffect >= -1 && d.m_Tracer <= 1 && d.m_ImpactLandDue <= 1 && d.m_ImpactVehicleDue <= 1 &&
         d.m_ImpactWaterDue <= 1 && d.m_ReleaseDue <= 1 && d.m_PushUpApplied <= 1 && d.m_PushUpWait <= 2 &&
         d.m_DeployCountdown >= 0 && d.m_DeployCountdown <= kDeploymentCountdown;
}

bool DirectFireGadget::IsValidChain(const uint8_t* pIn) {
  DirectData own;
  // Copied into a proper object first, because the incoming bytes need not be aligned for one. The
  // base's block follows directly after.
  std::memcpy(&own, pIn, kOwnDataSize);
  return IsValidData(own) && AngledGadget::IsValidChain(pIn + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(DirectFireGadget, AngledGadget, m_DirLd)

uint32_t DirectFireGadget::RestoreData(const uint8_t* pIn) {
  // The whole chain is checked before any of it is written, so bad data leaves the gadget
  // unchanged instead of half restored. The full size is still returned, which lets the caller
  // step past the block.
  if (!IsValidChain(pIn)) return GetDataSize();
  FlowData::Restore(this, "DirectFireGadget", &m_DirLd, pIn, kOwnDataSize);
  return kOwnDataSize + AngledGadget::RestoreData(pIn + kOwnDataSize);
}

std::string DirectFireGadget::GetDataMemberName(uint32_t uOffset) {
  // Offsets count from this class's block; the first byte after it becomes offset 0 of the base.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return AngledGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void DirectFireGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  AngledGadget::GetChecksumText(strBase);
  // This class's text comes first and the base's after it, in the order of the saved blocks.
  strOut = FlowData::ChecksumText(&m_DirLd, kOwnDataSize) + strBase;
}

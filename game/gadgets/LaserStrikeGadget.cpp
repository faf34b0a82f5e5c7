/*
 * Runs an aimed beam strike as a chain of states kept in the logical data: UpdateGadget dispatches
 * on the state and the per-state updates move it on through Advance. UpdateBeam turns the helper's
 * target into a point at the strike height, collects the entities in a cone below it and gives
 * each a shadow quad; with the damage flag up it hands over to ApplyBeamDamage, which hurts the
 * unshadowed ones and passes on the land cut. A simulation walks the same states without meshes,
 * sounds or drawing. World positions have y up, landscape rows y down, hence the sign flips.
 */
#include "game/gadgets/LaserStrikeGadget.h"
#include "game/gadgets/StrikeSupport.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/worldsystem/WS_DestructionManager.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnPoser.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/frontend/UISettings.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/render/BaseMesh.h"
#include "game/render/CameraMan.h"
#include "game/render/PostProcessor.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/CollisionMask.h"
#include "game/world/PhysicsEntity.h"
#include "game/world/PhysicsMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xs/XCamera.h"

inline constexpr GUID CLSID_LaserStrikeGadget = {
    0x472EE962, 0x2B12, 0x4315, {0xA7, 0x99, 0x79, 0xB9, 0x36, 0xF9, 0xC4, 0xCD}};

static const QebClassInfo s_LaserStrikeGadgetInfo = {"LaserStrikeGadget", 0, sizeof(LaserStrikeGadget),
                                                     &CLSID_LaserStrikeGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass LaserStrikeGadget::c_class(&s_LaserStrikeGadgetInfo, &BaseGadget::c_class,
                                        &QebCreateTracked<LaserStrikeGadget>, kCategoryEntity, nullptr);

namespace LaserStrikeGadgetLocal {
constexpr float kPi = 3.1415927f;
constexpr float kTick = 1.0f / 60.0f;
// The kinds the beam damages: creatures, mines, crates, sentry guns,
// magnets, oil drums, vehicles, static guns and kind 24.
constexpr uint32_t kDamageable = (1u << TaskType_Zarn) | (1u << TaskType_ZarnMoving) | (1u << TaskType_ZarnJumping) |
                                 (1u << TaskType_ZarnRoping) | (1u << TaskType_ZarnBatting) | (1u << TaskType_Mine) |
                                 (1u << TaskType_Crate) | (1u << TaskType_SentryGun) |
                                 (1u << TaskType_Electromagnet) | (1u << TaskType_OilDrum) |
                                 (1u << TaskType_Vehicle) | (1u << TaskType_StaticGun) | (1u << 24);
// The entity's world position and the half sizes of its box.
struct LaserBox {
  // Centre plus half width and half height, in world units with y up.
  float x, y, hw, hh;
};
// The entity's stored position has y down, so it is negated here, and callers can mix the result
// with the beam's top point directly. An entity without a collision mask gets zero half sizes: its
// corners then coincide with its centre and it is tested as a single point.
LaserBox BoxOf(PhysicsEntity* p) {
  const CollisionVec2 at = p->GetLegacyPosition();
  const CollisionMask* pMask = p->GetCollisionMask();
  const float w = pMask != nullptr ? static_cast<float>(pMask->GetWidth()) : 0.0f;
  const float h = pMask != nullptr ? static_cast<float>(pMask->GetHeight()) : 0.0f;
  return {at.x, -at.y, w * 0.5f, h * 0.5f};
}
}  // namespace LaserStrikeGadgetLocal

// Zero would read as a real collision id, so the hit ids are set to -1 after the block is cleared.
// The direction starts as (0, -1), straight down, so that it has unit length and a negative y
// before ComputeDirection first runs; FindTopPoint refuses any direction that does not point down.
LaserStrikeGadget::LaserStrikeGadget() {
  std::memset(&m_LaserLd, 0, sizeof(m_LaserLd));
  std::memset(&m_DamageSub, 0, sizeof(m_DamageSub));
  for (int32_t& id : m_LaserLd.m_HitIDs) id = -1;
  m_LaserLd.m_MoveHoldTime = 0.1f;
  m_LaserLd.m_DirY = -1.0f;
}

LaserStrikeGadget::~LaserStrikeGadget() {
  // The pass keeps no camera of a gadget that is gone.
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  // The camera is unbound before it is released, and only where the render manager still holds
  // this gadget's own camera: another gadget of this kind may have bound its camera to the same
  // pass and layer since.
  if (m_pOccluderCamera != nullptr && pRenderManager != nullptr) {
    for (const char* pszName : {kOccluderPass, kOccluderLayer})
      if (pRenderManager->FindLayerCamera(pszName) == static_cast<IXUnknown*>(m_pOccluderCamera))
        pRenderManager->SetLayerCamera(pszName, static_cast<IXUnknown*>(nullptr));
  }
  WS_ShaderProgram::ReleaseCamera(m_pOccluderCamera);
}

namespace LaserStrikeGadgetLocal {
// The program's scene script; null in a headless run.
SceneScript* OccluderScript() {
  // The script belongs to the render manager, so callers look it up each time and do not keep the
  // pointer.
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  return pRenderManager != nullptr ? pRenderManager->GetSceneScript() : nullptr;
}
}  // namespace LaserStrikeGadgetLocal

bool LaserStrikeGadget::IsOccluderPassEnabled() {
  const SceneScript* pScript = LaserStrikeGadgetLocal::OccluderScript();
  return pScript != nullptr && pScript->IsPassEnabled(kOccluderPass);
}

// The pass lives in the render manager's script and not in this gadget, so a simulated gadget must
// leave it alone or it would switch the pass under the live game. The state is read back after the
// change, and the log line is written only when the pass really flipped.
void LaserStrikeGadget::SetOccluderPass(bool bEnabled) {
  if (IsInSimulation()) return;
  SceneScript* pScript = LaserStrikeGadgetLocal::OccluderScript();
  if (pScript == nullptr) return;
  const bool bWas = pScript->IsPassEnabled(kOccluderPass);
  pScript->SetPassEnabled(kOccluderPass, bEnabled);
  if (bWas != bEnabled && pScript->IsPassEnabled(kOccluderPass) == bEnabled)
    MatchFlowLog("LaserStrikeGadget: the occluder pass %s is %s", kOccluderPass, bEnabled ? "on" : "off");
}

// The pass switch is not part of the restored logical data. It is derived again from whether the
// restored gadget is selected, or the pass could stay on with no strike, or off during one.
void LaserStrikeGadget::PostRestoreSnapshot() {
  BaseGadget::PostRestoreSnapshot();
  SetOccluderPass(IsSelected());
}

// The null checks let a second call keep the meshes and sounds made by the first. In a simulation
// none are made, so those pointers stay null there and the code that uses them is guarded either
// by IsInSimulation or by a null test. The sounds get their ids later, in SetUp.
void LaserStrikeGadget::Initialize() {
  BaseGadget::Initialize();
  if (!IsInSimulation()) {
    if (m_pSatelliteMesh == nullptr)
      m_pSatelliteMesh = StrikeSupport::CreateChildMesh(this, "LaserStrikeGadget satellite",
                                                        "FAILED to create laser satellite mesh");
    if (m_pBeamMesh == nullptr)
      m_pBeamMesh = StrikeSupport::CreateChildMesh(this, "LaserStrikeGadget beam", "FAILED to create laser beam mesh");
    if (m_pIdleSound == nullptr) m_pIdleSound = BaseSound::Create("", this).Get();
    if (m_pMoveSound == nullptr) m_pMoveSound = BaseSound::Create("", this).Get();
    if (m_pInSound == nullptr) m_pInSound = BaseSound::Create("", this).Get();
    // The occluder pass and layer the shadows are drawn on (a render
    // manager without a script, or a script without them, is reported).
    if (QebGetOpenGLRenderManager() != nullptr) {
      const SceneScript* pScript = LaserStrikeGadgetLocal::OccluderScript();
      if (pScript == nullptr)
        Report(__LINE__, "pScript != NULL");
      else if (pScript->FindPass(kOccluderPass) == nullptr)
        Report(__LINE__, "m_pScenePass != NULL");
      else if (pScript->FindLayer(kOccluderLayer) == nullptr)
        Report(__LINE__, "m_pSceneLayer != NULL");
    }
  }
  // The state starts at targeting even before a selection; Select sets it again for each use,
  // because Abort leaves it at done.
  m_LaserLd.m_State = kState_StartTargeting;
  m_LaserLd.m_MoveHoldTime = 0.1f;
  m_LaserLd.m_DamageNow = m_LaserLd.m_ListenerNotified = m_LaserLd.m_IdleStarted = 0;
  m_fTopX = m_fTopY = 0.0f;
}

// A mesh that was not created counts as ready, so a failed creation cannot hold up the suspend.
bool LaserStrikeGadget::IsReadyToSuspend() {
  if (IsInSimulation()) return true;
  return (m_pSatelliteMesh == nullptr || m_pSatelliteMesh->IsReadyToSuspend()) &&
         (m_pBeamMesh == nullptr || m_pBeamMesh->IsReadyToSuspend());
}

// Outside network games the meshes are hidden and reset before older data comes in, since nothing
// in that data describes them. IsAlive is asked first because the network question is only put to
// a living match spec.
void LaserStrikeGadget::PreRestoreSnapshot() {
  BaseGadget::PreRestoreSnapshot();
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame()) return;
  for (BaseMesh* pMesh : {m_pSatelliteMesh, m_pBeamMesh}) StrikeSupport::HideAndReset(pMesh);
}

// Reads the kind's tuning values; Select and the updates rely on them, so SetUp has to run first.
// The sounds also receive their ids here, which is why Initialize has to have created them by
// then.
void LaserStrikeGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  BaseGadget::SetUp(iEquip, pEquipDatum);
  LaserData& d = m_LaserLd;
  ReadTweakUInt("ObjectDamage", d.m_ObjectDamage);
  ReadTweakValue("FireAngle", d.m_FireAngle);
  ReadTweakValue("StrikeTop", m_fStrikeTop);
  // The height is kept negated, as a landscape row, in the logical data. UpdateBeam negates it
  // back: a strike top of 900 is stored as -900 and passed to FindTopPoint as 900.
  d.m_MinusTop = -m_fStrikeTop;
  ReadTweakValue("LaserWidth", d.m_LaserWidth);
  ReadTweakValue("LaserLength", d.m_LaserLength);
  ReadTweakText("InAnim", m_strInAnim);
  ReadTweakText("IdleAnim", m_strIdleAnim);
  ReadTweakText("ChargeAnim", m_strChargeAnim);
  ReadTweakText("FireAnim", m_strFireAnim);
  ReadTweakText("LeaveAnim", m_strLeaveAnim);
  ReadTweakText("InSound", m_strInSound);
  ReadTweakText("IdleSound", m_strIdleSound);
  ReadTweakText("MoveSound", m_strMoveSound);
  ReadTweakText("FireSound", m_strFireSound);
  ReadTweakText("LeaveSound", m_strLeaveSound);
  std::string strInterest;
  // The interest stays at none when the text is missing or the name is not recognised, for which
  // FromShortName answers kInterest_Max.
  m_iInterest = Interest::kInterest_None;
  if (ReadTweakText("Interest", strInterest)) {
    const int32_t i = Interest::FromShortName(strInterest.c_str());
    if (i != Interest::kInterest_Max) m_iInterest = i;
  }
  if (!IsInSimulation()) {
    if (m_pInSound != nullptr) m_pInSound->SetSoundID(m_strInSound.c_str());
    if (m_pIdleSound != nullptr) m_pIdleSound->SetSoundID(m_strIdleSound.c_str());
    if (m_pMoveSound != nullptr) m_pMoveSound->SetSoundID(m_strMoveSound.c_str());
    // A kind without these does not rumble.
    m_uRumbleSmall = m_uRumbleLarge = 0;
    m_fRumbleDropoffStart = m_fRumbleDropoffEnd = 0.0f;
    if (const QebScript::Datum* pDatum = GetGadgetDatum()) {
      QebScript::ToNumber(pDatum, "?Rumble_Small", m_uRumbleSmall);
      QebScript::ToNumber(pDatum, "?Rumble_Large", m_uRumbleLarge);
      QebScript::ToNumber(pDatum, "?RumbleDropoffStart", m_fRumbleDropoffStart);
      QebScript::ToNumber(pDatum, "?RumbleDropoffEnd", m_fRumbleDropoffEnd);
    }
    m_iRumbleHandle = -1;
  }
}

// The handle is -1 while no rumble runs, so repeated calls do nothing. It is cleared even when the
// pad manager is gone, as there is nothing left to stop then.
void LaserStrikeGadget::EndRumble() {
  if (m_iRumbleHandle == -1) return;
  if (PadInteractionMan* pPad = PadInteractionMan::GetInstance()) pPad->StopPersistentRumble(m_iRumbleHandle);
  m_iRumbleHandle = -1;
}

// Without a target helper, direction 2 is used, which BeamDirection turns into a vertical beam.
// The direction worked out is remembered in m_iDirectionFor, so UpdateBeam calls this again only
// when the helper's direction changes. Both meshes are turned by the same angle as the hit test
// uses.
void LaserStrikeGadget::ComputeDirection() {
  LaserData& d = m_LaserLd;
  const int32_t iDir = m_pTargetHelper != nullptr ? m_pTargetHelper->GetStrikeDirection() : 2;
  BeamDirection(d.m_FireAngle, iDir, m_fAngle, d.m_DirX, d.m_DirY);
  m_iDirectionFor = iDir;
  for (BaseMesh* pMesh : {m_pSatelliteMesh, m_pBeamMesh})
    if (pMesh != nullptr) pMesh->SetRotation(0.0f, 0.0f, m_fAngle);
}

// Direction 1 leans the beam towards +x, 0 towards -x, and other values leave it vertical. The
// result has unit length, which IsInBeam needs for its dot product. A fire angle of 30 with
// direction 1 gives an angle of 0.524 radians and the vector (0.5, -0.866); with direction 0 the x
// part becomes -0.5.
void LaserStrikeGadget::BeamDirection(float fFireAngleDegs, int32_t iStrikeDirection, float& fAngle, float& fDirX,
                                      float& fDirY) {
  const float a = fFireAngleDegs * LaserStrikeGadgetLocal::kPi / 180.0f;
  fAngle = iStrikeDirection == 1 ? a : (iStrikeDirection == 0 ? -a : 0.0f);
  fDirX = XMath::Sin(fAngle);
  fDirY = -XMath::Cos(fAngle);
}

// Walks from the target back up the beam to the strike height. From target (100, 0) with direction
// (0.5, -0.866) and a top of 500, the height needs 577.35 steps, rounded up to 578, so the top
// point is about (-189, 500.6). A target already at or above the top is its own top point. On a
// false answer the outputs still hold the target.
bool LaserStrikeGadget::FindTopPoint(float fTargetX, float fTargetY, float fDirX, float fDirY, float fTop,
                                     float& fOutX, float& fOutY) {
  fOutX = fTargetX;
  fOutY = fTargetY;
  // While the satellite arrives, the target is placed at the strike height itself, so this case is
  // the normal one at the start of a strike.
  if (fTargetY >= fTop) return true;
  // Each step back climbs -dirY: the first whole step count that reaches
  // the top height, found at once.
  if (!(fDirY < 0.0f)) return false;
  // Done in double so that the rounding up starts from a precise quotient. The negated comparison
  // below also refuses a step count that is not a number, which a plain greater-than test would
  // let through.
  const double fSteps = std::ceil((static_cast<double>(fTop) - fTargetY) / -static_cast<double>(fDirY));
  if (!(fSteps <= kMaxTopSteps)) return false;
  float k = static_cast<float>(fSteps);
  // The float step may land a hair below the top: one more step then.
  if (fTargetY - k * fDirY < fTop && k < kMaxTopSteps) k += 1.0f;
  fOutX = fTargetX - k * fDirX;
  fOutY = fTargetY - k * fDirY;
  return true;
}

void LaserStrikeGadget::PlayOnMeshes(const std::string& strAnim, bool bLoop) {
  for (BaseMesh* pMesh : {m_pSatelliteMesh, m_pBeamMesh}) StrikeSupport::PlayMeshAnim(pMesh, strAnim, bLoop);
}

// Starts a fresh use: state, direction, cone angle, animation lengths, effects and hit records are
// all set again, so nothing of an earlier strike carries over. It relies on SetUp having read the
// beam's width and length.
void LaserStrikeGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  LaserData& d = m_LaserLd;
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(false);
  Resume();
  d.m_State = kState_StartTargeting;
  d.m_DamageNow = 0;
  ComputeDirection();
  // Half the opening angle of the cone, measured at the beam's centre line. A width of 100 and a
  // length of 1000 give atan2(50, 1000), about 0.05 radians or 2.9 degrees.
  d.m_HalfAngle = std::atan2(d.m_LaserWidth * 0.5f, d.m_LaserLength);
  // These zeros are what a simulation keeps, so its charging and firing waits pass on the first
  // tick. A live strike without a satellite mesh keeps them too and does not wait on animations it
  // cannot play.
  d.m_ChargeLength = d.m_FireLength = d.m_LeaveLength = 0.0f;
  if (!IsInSimulation()) {
    ReadTweakText("SatelliteMeshName", m_strSatelliteMesh);
    ReadTweakText("BeamMeshName", m_strBeamMesh);
    if (m_pSatelliteMesh == nullptr) {
      Report(__LINE__, "m_pSatelliteMesh");
    } else {
      // The resource has to be named before the lengths are asked for, as they are looked up on
      // the mesh itself. They time the charging, firing and leaving states.
      m_pSatelliteMesh->SetResourceName(m_strSatelliteMesh.c_str());
      d.m_ChargeLength = m_pSatelliteMesh->GetDescriptorAnimationLength(m_strChargeAnim.c_str());
      d.m_FireLength = m_pSatelliteMesh->GetDescriptorAnimationLength(m_strFireAnim.c_str());
      d.m_LeaveLength = m_pSatelliteMesh->GetDescriptorAnimationLength(m_strLeaveAnim.c_str());
      m_pSatelliteMesh->SetVisible(true);
    }
    if (m_pBeamMesh == nullptr) {
      Report(__LINE__, "m_pBeamMesh");
    } else {
      m_pBeamMesh->SetResourceName(m_strBeamMesh.c_str());
      m_pBeamMesh->SetVisible(true);
      // One unit of scale stands for 100 units of beam, so a width of 250 gives a scale of 2.5
      // across.
      m_pBeamMesh->SetScale(d.m_LaserWidth * 0.01f, d.m_LaserLength * 0.01f, 1.0f);
    }
    PlayOnMeshes(m_strInAnim, false);
    const char* const apszLists[3] = {"Idle", "Charge", "Fire"};
    for (int32_t i = 0; i < 3; ++i) {
      for (PostEffectDesc& r : m_aScreen[i]) r.Reset();
      if (m_pPostProcessDatum != nullptr)
        PostProcessor::GetInstance()->LoadEffectRecords(m_pPostProcessDatum, apszLists[i], m_aScreen[i]);
    }
    // The repeat periods matter (and are asked for) only with effects to repeat.
    const auto any = [](const PostEffectDesc (&list)[kNumScreenEffects]) {
      for (const PostEffectDesc& r : list)
        if (r.m_Type != kPostEffect_None) return true;
      return false;
    };
    if (any(m_aScreen[0])) ReadTweakValue("IdlePulseSpeed", m_fIdlePulseSpeed);
    if (any(m_aScreen[2])) ReadTweakValue("FirePulseSpeed", m_fFirePulseSpeed);
    // Zero lets the first idle pulse start as soon as targeting reaches it, without waiting for a
    // time left over from the last use.
    m_fNextPulse = 0.0f;
    SetOccluderPass(true);
  }
  m_bShadowsSaid = false;
  for (int32_t& id : d.m_HitIDs) id = -1;
  std::memset(d.m_Shadows, 0, sizeof(d.m_Shadows));
  d.m_HitCount = 0;
  d.m_ListenerNotified = d.m_IdleStarted = 0;
}

// Undoes what Select showed or switched on, then lets Abort end the targeting, stop the sounds and
// rumble and set the state to done. Clearing the damage flag first means a strike put away cannot
// hurt anything on a later beam update.
void LaserStrikeGadget::Deselect(GadgetParams* pParams) {
  BaseGadget::Deselect(pParams);
  m_LaserLd.m_DamageNow = 0;
  if (!IsInSimulation()) {
    for (BaseMesh* pMesh : {m_pSatelliteMesh, m_pBeamMesh}) StrikeSupport::HideAndReset(pMesh);
    SetOccluderPass(false);
    m_uBeamShadows = 0;
    if (UISettings* pSettings = UISettings::GetInstance()) pSettings->ClearTargetPosition();
    StrikeSupport::SetTurnClock(true);
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetEquipInUse(false);
  }
  m_LaserLd.m_ChargeLength = m_LaserLd.m_FireLength = m_LaserLd.m_LeaveLength = m_LaserLd.m_ArrivalTime = 0.0f;
  Abort();
}

void LaserStrikeGadget::CancelHelpers() {
  BaseGadget::CancelHelpers();
  Abort();
}

// A strike still being aimed or charged ends with the turn. Once it is firing it is left to run
// on, so the damage and the cut still happen and the leaving state can complete.
void LaserStrikeGadget::OnTurnEnding() {
  if (m_LaserLd.m_State < kState_Firing) Abort();
}

// Ends the strike from whatever state it is in. The meshes and the occluder pass are left as they
// are; Deselect is the one that hides them. With the state at done, later ticks only reset the
// owner's pose and clear the equipment flag.
void LaserStrikeGadget::Abort() {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  ResetOwnerPose();
  if (!IsInSimulation()) {
    StrikeSupport::SetTurnClock(true);
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance(); pStats != nullptr && pStats->IsEquipInUse())
      pStats->SetEquipInUse(false);
    for (BaseSound* pSound : {m_pIdleSound, m_pMoveSound, m_pInSound})
      if (pSound != nullptr) pSound->Stop(1);
    EndRumble();
  }
  m_LaserLd.m_State = kState_Done;
}

// Moving on is a plain increment, so the numeric order of the states is the order of the strike: a
// state inserted in the enum becomes a step of it. Range tests such as the one in OnTurnEnding
// rest on the same order. At done the state stays put and the call is reported.
void LaserStrikeGadget::Advance() {
  if (m_LaserLd.m_State >= kState_StartTargeting && m_LaserLd.m_State < kState_Done)
    ++m_LaserLd.m_State;
  else
    Report(__LINE__, "Unknown LaserStrike State!");
}

void LaserStrikeGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
  // Stored before the dispatch because UpdateBeam and UpdateLeaving read the time from the logical
  // data and not from the parameters.
  m_LaserLd.m_CurrentTime = rParams.m_Time;
  // The state is copied before the handlers can change it, so the test after the switch concerns
  // the state the tick began in. The tick that goes from leaving to done still holds the owner,
  // while the one that starts the charge has already held it inside UpdateTargeting.
  const int32_t iState = m_LaserLd.m_State;
  switch (iState) {
    case kState_StartTargeting:
      UpdateStartTargeting(rParams);
      break;
    case kState_Targeting:
      UpdateTargeting(rParams);
      break;
    case kState_Charging:
      UpdateCharging(rParams);
      break;
    case kState_Firing:
      UpdateFiring(rParams);
      break;
    case kState_Leaving:
      UpdateLeaving(rParams);
      break;
    case kState_Done:
      ResetOwnerPose();
      if (!IsInSimulation())
        if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetEquipInUse(false);
      break;
    default:
      Report(__LINE__, "Unknown LaserStrike State!");
      return;
  }
  if (iState >= kState_Charging && iState <= kState_Leaving) {
    if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
    StrikeSupport::HoldOwner(rParams);
  }
}

void LaserStrikeGadget::PlaceMeshes() {
  for (BaseMesh* pMesh : {m_pSatelliteMesh, m_pBeamMesh})
    if (pMesh != nullptr) pMesh->SetPosition(m_fTopX, m_fTopY, 0.0f);
}

// Waits, tick after tick, until the target helper is set up, then launches the satellite above the
// owner. The aim starts at the owner's x at the strike height, and the strike direction is taken
// from the owner's facing.
void LaserStrikeGadget::UpdateStartTargeting(GadgetParams& rParams) {
  UpdateOwnerPose(rParams);
  if (m_pTargetHelper == nullptr || !m_pTargetHelper->IsSetUp()) return;
  if (!IsInSimulation()) {
    if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ZoomOut(0.5f);
  }
  m_bPlayIn = true;
  m_fSatelliteX = rParams.m_PosX;
  m_fSatelliteY = m_fStrikeTop;
  m_pTargetHelper->SetStrikeDirection(rParams.m_Input.m_Facing);
  // A simulation has no arrival to watch, so the satellite counts as there at once. A live strike
  // adds the length of the arrival animation: started at 20.0 with a two-second animation, it can
  // fire from 22.0.
  m_LaserLd.m_ArrivalTime = rParams.m_Time;
  if (!IsInSimulation()) {
    m_fTopX = rParams.m_PosX;
    m_fTopY = m_fStrikeTop;
    PlaceMeshes();
    if (m_pSatelliteMesh != nullptr)
      m_LaserLd.m_ArrivalTime = rParams.m_Time + m_pSatelliteMesh->GetDescriptorAnimationLength(m_strInAnim.c_str());
  }
  m_pTargetHelper->StartTargeting(&m_Callback, IsChainedSubGadget(), false);
  m_pTargetHelper->SetTargetPosition(rParams.m_PosX, m_fStrikeTop);
  Advance();
  StrikeSupport::HoldOwner(rParams);
}

// Every early return here leaves the state at targeting unless it aborts first. The beam is
// updated before the arrival test, so it follows the aim while the satellite is still coming in,
// but idle effects and firing wait for the arrival time.
void LaserStrikeGadget::UpdateTargeting(GadgetParams& rParams) {
  LaserData& d = m_LaserLd;
  if (m_pTargetHelper != nullptr && m_pTargetHelper->IsCancelled()) {
    Deselect(&rParams);
    return;
  }
  StrikeSupport::HoldOwner(rParams);
  if (!IsInSimulation()) {
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    // With a second or less of the turn left, a live strike not yet fired is given up, so a charge
    // cannot begin as the turn runs out.
    if (pStats != nullptr && pStats->GetTurnTime() <= 1.0f) {
      Abort();
      return;
    }
  }
  if (IsDamageTakenThisTurn()) {
    Abort();
    return;
  }
  if (!IsInSimulation() && m_pIdleSound != nullptr && d.m_ArrivalTime <= rParams.m_Time) {
    if (!m_pIdleSound->IsPlaying()) m_pIdleSound->Play(0);
    m_pIdleSound->SetPosition(XVector2f{m_fTopX, m_fTopY});
  }
  UpdateOwnerPose(rParams);
  const bool bFirePermitted = CanDeploy(rParams) && rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround);
  // Put a second into the past so that the arrival test below passes on the first tick in a
  // simulation.
  if (IsInSimulation()) d.m_ArrivalTime = rParams.m_Time - 1.0f;
  UpdateBeam();
  if (rParams.m_Time < d.m_ArrivalTime) {
    if (!IsInSimulation()) StrikeSupport::SetTurnClock(false);
    return;
  }
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(true);
  // The flag makes the watcher hear of the arrival once a use, although this point is reached on
  // each later targeting tick; Select clears it. The idle animation is started once in the same
  // way.
  if (d.m_ListenerNotified == 0) {
    d.m_ListenerNotified = 1;
    if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  }
  if (d.m_IdleStarted == 0) {
    d.m_IdleStarted = 1;
    if (!IsInSimulation()) PlayOnMeshes(m_strIdleAnim, true);
  }
  PulseScreenEffects(0, rParams.m_Time, m_fIdlePulseSpeed);
  // The order matters: the helper is not asked for a decision while firing is not permitted, so a
  // press made in the air or when deployment is refused does not fire. A true answer may also be a
  // cancel, which is told apart just below.
  if (!bFirePermitted || m_pTargetHelper == nullptr || !m_pTargetHelper->UpdateTargeting()) return;
  if (m_pTargetHelper->IsCancelled()) {
    Abort();
    return;
  }
  OnDeployed();
  TallyDeployment();
  StartOwnerFirePose();
  if (!IsInSimulation()) {
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetEquipInUse(true);
    if (m_pIdleSound != nullptr) m_pIdleSound->Stop(1);
    if (CameraMan* pCamera = CameraMan::GetInstance()) {
      pCamera->StartDefaultShake();
      pCamera->ZoomOut(0.5f);
    }
    EndRumble();
    if (PadInteractionMan* pPad = PadInteractionMan::GetInstance())
      m_iRumbleHandle = pPad->StartPersistentRumble(m_fTopX, m_fTopY, m_uRumbleSmall, m_uRumbleLarge,
                                                    m_fRumbleDropoffStart, m_fRumbleDropoffEnd, GetTeamIndex());
    // The fire sound belongs to the start of the charge and not to the firing state. Its position
    // is saved now because LogicUpdate plays it later, when the top point may have moved.
    m_bPlayFire = true;
    m_fSatelliteX = m_fTopX;
    m_fSatelliteY = m_fTopY;
    PlayOnMeshes(m_strChargeAnim, false);
    m_Ld.m_TrackX = m_pTargetHelper->GetTargetX();
    m_Ld.m_TrackY = m_pTargetHelper->GetTargetY();
    if (ActivityMan* pActivities = ActivityMan::GetInstance()) {
      if (m_Ld.m_ActivityHandle == -1) m_Ld.m_ActivityHandle = pActivities->AddActivity(GetActivityOwner());
      if (m_Ld.m_ActivityHandle != -1) pActivities->SetInterest(m_Ld.m_ActivityHandle, m_iInterest);
    }
  }
  d.m_FireTime = rParams.m_Time;
  Advance();
  PulseScreenEffects(1, rParams.m_Time, 0.0f);
  // Drops the idle schedule so the first firing pulse is not held back. If the last idle pulse at
  // 9.0 had booked the next for 14.0, a strike firing at 12.0 would otherwise show no firing
  // effect for two seconds.
  m_fNextPulse = 0.0f;
}

// With a positive period the effects start at most once per period: a call at 3.0 with a period of
// 0.5 starts them and later calls pass until 3.5. With a period of zero or less there is no
// schedule and each call starts them, which the single charge pulse uses.
void LaserStrikeGadget::PulseScreenEffects(int32_t iList, float fTime, float fPeriod) {
  if (IsInSimulation() || m_pPostProcessDatum == nullptr) return;
  if (fPeriod > 0.0f) {
    if (fTime < m_fNextPulse) return;
    m_fNextPulse = fTime + fPeriod;
  }
  for (PostEffectDesc& r : m_aScreen[iList]) r.Start();
  ++m_uScreenPulses;
}

// A charge of 1.5 seconds begun at 10.0 ends on the first tick later than 11.5; the fire time is
// then moved to that tick, so the fire animation is timed from its own start. In a simulation x is
// always one second past the fire time, so with a zero length the state lasts one tick.
void LaserStrikeGadget::UpdateCharging(GadgetParams& rParams) {
  LaserData& d = m_LaserLd;
  const float x = IsInSimulation() ? d.m_FireTime + 1.0f : rParams.m_Time;
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(false);
  if (!(x > d.m_FireTime + d.m_ChargeLength)) return;
  Advance();
  d.m_FireTime = x;
  if (!IsInSimulation()) PlayOnMeshes(m_strFireAnim, false);
}

void LaserStrikeGadget::UpdateFiring(GadgetParams& rParams) {
  LaserData& d = m_LaserLd;
  const float x = IsInSimulation() ? d.m_FireTime + 1.0f : rParams.m_Time;
  UpdateBeam();
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(false);
  PulseScreenEffects(2, rParams.m_Time, m_fFirePulseSpeed);
  // Nothing is damaged before the fire animation has ended.
  if (!(x > d.m_FireTime + d.m_FireLength)) return;
  // The flag has to go up before the second beam update, which then records the hits, applies the
  // damage and lowers the flag again. The call earlier in the tick only moved the beam and its
  // shadows. As the state advances at the end of this function, a strike does damage once.
  d.m_DamageNow = 1;
  UpdateBeam();
  // A simulation's phases pass a step each on a clock of their own (x runs
  // a second ahead of the simulation's time each phase); there is no
  // satellite to see leave, so it leaves with the simulation's next step
  // rather than two simulated seconds on.
  d.m_LeaveEnd = (IsInSimulation() ? rParams.m_Time : x) + d.m_LeaveLength;
  if (!IsInSimulation()) {
    if (m_pBeamMesh != nullptr) m_pBeamMesh->SetVisible(false);
    PlayOnMeshes(m_strLeaveAnim, false);
    if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->StopShake();
    EndRumble();
    m_bPlayLeave = true;
    m_fSatelliteX = m_fTopX;
    m_fSatelliteY = m_fTopY;
  }
  Advance();
}

// Waits for the leave animation, timed against the current time of the tick. The activity is
// removed, and its handle cleared, before the completion is announced and the state becomes done.
void LaserStrikeGadget::UpdateLeaving(GadgetParams& /*rParams*/) {
  LaserData& d = m_LaserLd;
  if (!IsInSimulation()) StrikeSupport::SetTurnClock(true);
  if (d.m_CurrentTime < d.m_LeaveEnd) return;
  if (!IsInSimulation() && m_Ld.m_ActivityHandle != -1) {
    if (ActivityMan* pActivities = ActivityMan::GetInstance()) pActivities->RemoveActivity(m_Ld.m_ActivityHandle);
    m_Ld.m_ActivityHandle = -1;
  }
  OnCompletion();
  Advance();
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
}

// Tests an angle and not a distance: a point is inside when the line from the top to it lies
// within the half angle of the beam's direction. The cone therefore has no far end here; the
// beam's length counts only through the half angle. The centre is tried first, then the four
// corners, and one point inside is enough.
bool LaserStrikeGadget::IsInBeam(float fTopX, float fTopY, float fDirX, float fDirY, float fHalfAngle,
                                 PhysicsEntity* pEntity) {
  const LaserStrikeGadgetLocal::LaserBox box = LaserStrikeGadgetLocal::BoxOf(pEntity);
  const auto inside = [&](float x, float y) {
    const float dx = x - fTopX, dy = y - fTopY;
    const float fLength = std::sqrt(dx * dx + dy * dy);
    if (fLength == 0.0f) {
      Report(__LINE__, "x * x + y * y != 0.0f");
      return true;
    }
    float fDot = (dx * fDirX + dy * fDirY) / fLength;
    // Rounding can push the cosine of a point on the axis a hair past 1, where the arc cosine is
    // not defined. Without the clamp such a point, in the very middle of the beam, could be
    // missed.
    fDot = fDot > 1.0f ? 1.0f : (fDot < -1.0f ? -1.0f : fDot);
    return XMath::Acos(fDot) < fHalfAngle;
  };
  if (inside(box.x, box.y)) return true;
  return inside(box.x - box.hw, box.y - box.hh) || inside(box.x + box.hw, box.y - box.hh) ||
         inside(box.x + box.hw, box.y + box.hh) || inside(box.x - box.hw, box.y + box.hh);
}

// The corners must run round the outline in order, either way round, as UpdateBeam lays them out.
// A point lying exactly on an edge line gives a zero cross product and does not vote, so the
// border counts as inside. A quad collapsed to a point gives no sign at all and contains nothing.
bool LaserStrikeGadget::IsInQuad(const ShadowQuad& quad, float x, float y) {
  // Convex: the point is on the same side of every edge.
  int32_t iSign = 0;
  for (int32_t i = 0; i < 4; ++i) {
    const float* a = quad.m_Corners[i];
    const float* b = quad.m_Corners[(i + 1) % 4];
    const float fCross = (b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0]);
    const int32_t s = fCross > 0.0f ? 1 : (fCross < 0.0f ? -1 : 0);
    if (s == 0) continue;
    if (iSign == 0) iSign = s;
    if (s != iSign) return false;
  }
  return iSign != 0;
}

// Recomputes the whole beam from the helper's target: top point, sound, meshes, cut description,
// entities and shadows. The counts are zeroed on each call, so the results describe this call
// alone. Hits are recorded only with the damage flag up; the shadow quads for drawing are made on
// each live call.
void LaserStrikeGadget::UpdateBeam() {
  LaserData& d = m_LaserLd;
  if (!IsInSimulation() && LaserStrikeGadgetLocal::OccluderScript() != nullptr && !IsOccluderPassEnabled())
    Report(__LINE__, "ERROR: Scene pass disabled whilst trying to render to it!");
  const float tx = m_pTargetHelper != nullptr ? m_pTargetHelper->GetTargetX() : 0.0f;
  const float ty = m_pTargetHelper != nullptr ? m_pTargetHelper->GetTargetY() : 0.0f;
  bool bMoved = false;
  // The last target is stored with y down, hence the negated comparison. The time of the last
  // change drives the movement sound below.
  if (tx != d.m_LastTargetX || -ty != d.m_LastTargetY) {
    d.m_LastTargetX = tx;
    d.m_LastTargetY = -ty;
    d.m_LastMoveTime = d.m_CurrentTime;
    bMoved = true;
  }
  if (m_pTargetHelper != nullptr && m_pTargetHelper->GetStrikeDirection() != m_iDirectionFor) ComputeDirection();
  if (!FindTopPoint(tx, ty, d.m_DirX, d.m_DirY, -d.m_MinusTop, m_fTopX, m_fTopY)) {
    m_fTopX = tx;
    m_fTopY = ty;
  }
  if (!IsInSimulation()) {
    if (m_pMoveSound != nullptr) {
      // The sound goes on for the hold time after the last movement, so aiming in small steps does
      // not make it stutter. With a hold of 0.1, a target last moved at 5.0 keeps it playing until
      // 5.1.
      if (bMoved || d.m_CurrentTime < d.m_LastMoveTime + d.m_MoveHoldTime) {
        if (!m_pMoveSound->IsPlaying()) m_pMoveSound->Play(0);
        m_pMoveSound->SetPosition(XVector2f{m_fTopX, m_fTopY});
      } else {
        m_pMoveSound->Stop(1);
      }
    }
    PlaceMeshes();
    if (m_pBeamMesh != nullptr && d.m_State < kState_Leaving) {
      m_pBeamMesh->SetScale(d.m_LaserWidth * 0.01f, d.m_LaserLength * 0.01f, 1.0f);
      m_pBeamMesh->SetVisible(true);
    }
  }
  // Describes the cut in world units from the same top point and angle as the hit test.
  // ApplyBeamDamage passes it on, so it has to be complete, occluders included, before the damage
  // step at the end.
  m_DamageSub.x = m_fTopX;
  m_DamageSub.y = m_fTopY;
  m_DamageSub.z = 0.0f;
  m_DamageSub.width = d.m_LaserWidth;
  m_DamageSub.height = d.m_LaserLength;
  m_DamageSub.angle = m_fAngle;
  m_DamageSub.count = 0;
  d.m_HitCount = 0;
  m_uBeamShadows = 0;
  PhysicsMan* pPhysics = PhysicsMan::GetMainInstance();
  const uint32_t uSlots = pPhysics != nullptr ? pPhysics->GetMainListCount() : 0u;
  // An entity listed twice is still one entity in the beam.
  PhysicsEntity* apSeen[kMaxHits * 2];
  uint32_t uSeen = 0;
  for (uint32_t i = 0; i < uSlots; ++i) {
    PhysicsEntity* p = pPhysics->GetMainListEntity(i);
    if (p == nullptr || std::find(apSeen, apSeen + uSeen, p) != apSeen + uSeen) continue;
    if (uSeen < kMaxHits * 2) apSeen[uSeen++] = p;
    const int32_t iType = p->getTaskType();
    // The type is checked against 0 to 31 first because shifting a 32-bit mask by more than that
    // is undefined in C++.
    if (iType < 0 || iType > 31 || ((LaserStrikeGadgetLocal::kDamageable >> iType) & 1u) == 0) continue;
    if (!p->IsInPlay(false, false) || !IsInBeam(m_fTopX, m_fTopY, d.m_DirX, d.m_DirY, d.m_HalfAngle, p)) continue;
    const LaserStrikeGadgetLocal::LaserBox box = LaserStrikeGadgetLocal::BoxOf(p);
    if (box.y > m_fTopY) Report(__LINE__, "An entity is above the strike origin, this should not be possile!");
    const float dx = box.x - m_fTopX, dy = box.y - m_fTopY;
    const float fLength = std::sqrt(dx * dx + dy * dy);
    // An entity exactly at the top point passes the cone test but has no direction from it, so it
    // is skipped before the division below.
    if (fLength == 0.0f) {
      Report(__LINE__, "x * x + y * y != 0.0f");
      continue;
    }
    const float ux = dx / fLength, uy = dy / fLength;
    // The signed angle of the entity's line from straight down, positive towards +x. For a line of
    // (0.5, -0.866) it is 0.524 radians; for (-0.5, -0.866) it is -0.524.
    float t = XMath::Acos(-uy > 1.0f ? 1.0f : (-uy < -1.0f ? -1.0f : -uy));
    if (ux < 0.0f) t = -t;
    const float r = t / (LaserStrikeGadgetLocal::kPi * 0.5f);
    const float h = 2.0f * (box.hh * 2.0f * (1.0f - r) + box.hw * 2.0f * r);
    ShadowQuad quad;
    const float px = -uy, py = ux;  // across the line
    const float fFarX = box.x + ux * d.m_LaserLength, fFarY = box.y + uy * d.m_LaserLength;
    // The quad starts at the entity's centre and runs one beam length further away from the top.
    // Its half width grows from h/4 to h: with h at 40 it is 20 units wide at the entity and 80 at
    // the far end. Corners 0 and 3 are the near edge and 1 and 2 the far one; IsInQuad and
    // AddShadowStrips both depend on that order.
    const float afCorners[4][2] = {{box.x + px * h * 0.25f, box.y + py * h * 0.25f},
                                   {fFarX + px * h, fFarY + py * h},
                                   {fFarX - px * h, fFarY - py * h},
                                   {box.x - px * h * 0.25f, box.y - py * h * 0.25f}};
    std::memcpy(quad.m_Corners, afCorners, sizeof(afCorners));
    // The id, the quad and the pointer share one index, which ApplyBeamDamage uses to pair an
    // entity with its own shadow.
    if (d.m_DamageNow != 0 && d.m_HitCount < kMaxHits) {
      d.m_HitIDs[d.m_HitCount] = p->GetCollisionID(0);
      d.m_Shadows[d.m_HitCount] = quad;
      m_apHits[d.m_HitCount] = p;
      ++d.m_HitCount;
    }
    if (!IsInSimulation()) {
      if (m_uBeamShadows < kMaxHits) m_aBeamShadows[m_uBeamShadows++] = quad;
      if (m_DamageSub.count >= WS_DMOmgDesc::kMaxOccluders) {
        Report(__LINE__, "m_damageSub.m_uOccludersCount < OMG_MAX_OCCLUDERS");
        break;
      }
      WS_DMOccluder& o = m_DamageSub.occluders[m_DamageSub.count++];
      // The side offsets cancel in the average, so the occluder's centre lies half a beam length
      // beyond the entity on its line from the top.
      o.x = (afCorners[0][0] + afCorners[1][0] + afCorners[2][0] + afCorners[3][0]) * 0.25f;
      o.y = (afCorners[0][1] + afCorners[1][1] + afCorners[2][1] + afCorners[3][1]) * 0.25f;
      o.z = 0.0f;
      o.width = h;
      o.height = d.m_LaserLength * 0.5f;
      o.angle = t;
    }
  }
  if (d.m_DamageNow != 0) {
    ApplyBeamDamage();
    // Cleared straight after use, so a later beam update only looks and does not strike again.
    d.m_DamageNow = 0;
  }
}

// Draws from the quads the last beam update left behind, so frames between two logic ticks show
// the same shadows.
float LaserStrikeGadget::GraphicalUpdate(float fTime) {
  const float fDelay = BaseGadget::GraphicalUpdate(fTime);
  if (!IsInSimulation()) RenderShadows();
  return fDelay;
}

// The done flag is set first, so a missing pass or layer is reported once and the set-up is not
// tried again on each frame.
void LaserStrikeGadget::SetUpShadowRendering() {
  m_bShadowSetUp = true;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  const SceneScript* pScript = pRenderManager != nullptr ? pRenderManager->GetSceneScript() : nullptr;
  if (pScript == nullptr || pScript->FindPass(kOccluderPass) == nullptr || pScript->FindLayer(kOccluderLayer) == nullptr) {
    Report(__LINE__, "ERRROR: Scene pass or scene layer not initialised!");
    return;
  }
  // Looking straight at the land the world system carves, orthographic: the
  // shadows land in the occluder canvas where its own occluders do.
  if (m_pOccluderCamera == nullptr)
    m_pOccluderCamera = WS_ShaderProgram::CreatePassCamera(2.0f * WS_DestructionManager::kWorldHalfWidth,
                                                           2.0f * WS_DestructionManager::kWorldHalfHeight);
  uint32_t uBound = 0;
  for (const char* pszName : {kOccluderPass, kOccluderLayer})
    uBound += SUCCEEDED(pRenderManager->SetLayerCamera(pszName, static_cast<IXUnknown*>(m_pOccluderCamera))) ? 1u : 0u;
  MatchFlowLog("LaserStrikeGadget: the occluder camera (orthographic, %.0f x %.0f) is bound to %s and %s: %s",
               2.0f * WS_DestructionManager::kWorldHalfWidth, 2.0f * WS_DestructionManager::kWorldHalfHeight,
               kOccluderPass, kOccluderLayer, m_pOccluderCamera != nullptr && uBound == 2 ? "yes" : "no");
  // The image needs a drawing context; without one the quads go flat.
  if (WS_ShaderProgram::IsDeviceReady()) {
    m_hShadowImage = WS_RenderData::FindTexture(kShadowImage);
    // A handle of zero is kept and drawn with, which gives flat quads in place of textured ones.
    if (m_hShadowImage == 0) Report(__LINE__, "XSUCCEEDED(res )");
  }
}

bool LaserStrikeGadget::AddShadowStrips(XPrimitiveSystem& rPrimitives, int32_t iLayer, const ShadowQuad& quad,
                                        uint32_t hTexture, const float afColour[4]) {
  // A shadow widens away from the strike: a trapezium, which a quad
  // record (a rectangle placed by an affine matrix) cannot be. It is drawn
  // as strips along its length, each a parallelogram as wide as the
  // strip's far end, so that the strips cover the whole shadow.
  const float(*c)[2] = quad.m_Corners;
  const float afNear[2] = {(c[0][0] + c[3][0]) * 0.5f, (c[0][1] + c[3][1]) * 0.5f};
  const float afFar[2] = {(c[1][0] + c[2][0]) * 0.5f, (c[1][1] + c[2][1]) * 0.5f};
  const float afHalfNear[2] = {(c[0][0] - c[3][0]) * 0.5f, (c[0][1] - c[3][1]) * 0.5f};
  const float afHalfFar[2] = {(c[1][0] - c[2][0]) * 0.5f, (c[1][1] - c[2][1]) * 0.5f};
  for (uint32_t k = 0; k < kShadowStrips; ++k) {
    const float t0 = static_cast<float>(k) / static_cast<float>(kShadowStrips);
    const float t1 = static_cast<float>(k + 1) / static_cast<float>(kShadowStrips);
    const float afUV[4] = {t0, 0.0f, t1, 1.0f};
    XPrimitive* p = rPrimitives.AddTexturedRectUV(iLayer, hTexture, afUV, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0, afColour,
                                                  XPrimitive::kFlagMatrix);
    if (p == nullptr) return false;
    float afA[2], afB[2], afD[2];
    for (int i = 0; i < 2; ++i) {
      const float fHalf = afHalfNear[i] + (afHalfFar[i] - afHalfNear[i]) * t1;
      const float fFrom = afNear[i] + (afFar[i] - afNear[i]) * t0;
      const float fTo = afNear[i] + (afFar[i] - afNear[i]) * t1;
      afA[i] = fFrom + fHalf;  // the strip's near corner on the first side
      afB[i] = fTo + fHalf;    // its far corner on that side
      afD[i] = fFrom - fHalf;  // its near corner on the other side
    }
    // The unit rectangle's top-left corner goes to A, its top-right to B
    // and its bottom-left to D.
    p->afMatrix[0] = afB[0] - afA[0];
    p->afMatrix[1] = afB[1] - afA[1];
    // The second axis is A minus D because the unit rectangle's y runs upwards: its bottom-left
    // corner is at (0, -1), and A - (A - D) gives D. The translation is A itself, the corner at
    // the origin.
    p->afMatrix[4] = afA[0] - afD[0];
    p->afMatrix[5] = afA[1] - afD[1];
    p->afMatrix[12] = afA[0];
    p->afMatrix[13] = afA[1];
  }
  return true;
}

// Draws only while the beam is aimed, charging or firing. Charging does not update the beam, so it
// shows the quads of the last targeting tick. The set-up happens on the first frame with a shadow
// to draw, and the answer is the number of quads drawn completely.
uint32_t LaserStrikeGadget::RenderShadows() {
  const int32_t iState = m_LaserLd.m_State;
  if (iState < kState_Targeting || iState > kState_Firing || m_uBeamShadows == 0) return 0;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (pRenderManager == nullptr) return 0;
  if (!m_bShadowSetUp) SetUpShadowRendering();
  const SceneScript* pScript = pRenderManager->GetSceneScript();
  const SceneLayer* pLayer = pScript != nullptr ? pScript->FindLayer(kOccluderLayer) : nullptr;
  if (pLayer == nullptr) return 0;
  static constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  uint32_t uDrawn = 0;
  for (uint32_t i = 0; i < m_uBeamShadows; ++i)
    uDrawn += AddShadowStrips(pRenderManager->GetPrimitiveSystem(), pLayer->GetIndex(), m_aBeamShadows[i],
                              m_hShadowImage, kWhite)
                  ? 1u
                  : 0u;
  if (uDrawn != 0 && !m_bShadowsSaid) {
    m_bShadowsSaid = true;
    MatchFlowLog("LaserStrikeGadget: the beam's shadows are drawn on %s: %u of %u quads, %s (state %d; said once a "
                 "strike)",
                 kOccluderLayer, uDrawn, m_uBeamShadows, m_hShadowImage != 0 ? "textured" : "flat",
                 static_cast<int>(iState));
  }
  return uDrawn;
}

// Works on the hits UpdateBeam has just gathered, and must run in the same call, since the entity
// pointers are valid only there. A simulation stops after the damage: it sets off no triggers and
// cuts no land.
void LaserStrikeGadget::ApplyBeamDamage() {
  LaserData& d = m_LaserLd;
  int32_t aiDamaged[kMaxHits];
  uint32_t uDamaged = 0;
  for (uint32_t i = 0; i < d.m_HitCount; ++i) {
    PhysicsEntity* p = m_apHits[i];
    if (p == nullptr) continue;
    const LaserStrikeGadgetLocal::LaserBox box = LaserStrikeGadgetLocal::BoxOf(p);
    const float afPoints[5][2] = {{box.x, box.y},
                                  {box.x - box.hw, box.y - box.hh},
                                  {box.x + box.hw, box.y - box.hh},
                                  {box.x + box.hw, box.y + box.hh},
                                  {box.x - box.hw, box.y + box.hh}};
    // Wholly in another hit entity's shadow: spared.
    bool bShadowed = false;
    for (uint32_t k = 0; k < d.m_HitCount && !bShadowed; ++k) {
      if (k == i) continue;
      bool bAll = true;
      // All five points must lie in one and the same shadow; being covered partly by two does not
      // count. Take a vertical shadow 20 wide at y 0 and 80 wide at y -1000. An entity at (0,
      // -500) with half sizes of 10 is covered and spared, while one with a half width of 30
      // sticks out and is hurt. A spared entity still casts its own shadow on others.
      for (const auto& pt : afPoints) bAll = bAll && IsInQuad(d.m_Shadows[k], pt[0], pt[1]);
      bShadowed = bAll;
    }
    if (bShadowed) continue;
    // Each collision id is hit once.
    bool bSeen = false;
    const int32_t iIDs = p->GetCollisionIDCount();
    // All of the entity's ids are compared with the first ids of those already hurt, so an entity
    // sharing an id with an earlier one is not hurt again.
    for (int32_t c = 0; c < iIDs && !bSeen; ++c)
      for (uint32_t k = 0; k < uDamaged && !bSeen; ++k) bSeen = aiDamaged[k] == p->GetCollisionID(c);
    if (bSeen) continue;
    // A creature shows its hit pose as the beam burns it.
    if (!IsInSimulation() && GadgetEntityScan::IsCreatureType(p->getTaskType()) &&
        p->GetClass()->IsKindOf(&Zarn::c_class))
      if (ZarnPoser* pPoser = static_cast<Zarn*>(p)->GetPoser()) pPoser->GadgetLoop();
    p->TakeDamage(static_cast<int32_t>(d.m_ObjectDamage), 0, GetSimulationID());
    if (uDamaged < kMaxHits) aiDamaged[uDamaged++] = p->GetCollisionID(0);
  }
  // The pointers are dropped at once, as the entities may be gone by the next strike; the ids and
  // quads stay in the logical data.
  for (PhysicsEntity*& p : m_apHits) p = nullptr;
  if (IsInSimulation()) return;
  WS_System* pWorld = WS_System::GetInstance();
  // The level's triggers see the beam as a cone of the explosion kind from
  // its top point (the apex in landscape rows, the axis as the beam runs),
  // on every device: each runs the beam.
  if (pWorld != nullptr)
    if (WS_RunTimeSceneGraph* pRuntime = pWorld->GetRunTimeSceneGraph())
      pRuntime->AddConeProbe(WS_ENTITY_EXPLOSION, m_fTopX, -m_fTopY, d.m_DirX, d.m_DirY, d.m_HalfAngle);
  // The cut: in network play the authority sends it on, and every device
  // cuts it at the next tick's receive step.
  const TaskMan* pTasks = TaskMan::GetInstance();
  const float fTime = pTasks != nullptr ? pTasks->GetLogicalTime() : d.m_CurrentTime;
  // A true answer means the cut goes through the network step, so adding it here as well would cut
  // the land twice. The counter below therefore counts only cuts applied directly.
  if (NetGame::OnVEVEvivud(fTime, &m_DamageSub)) return;
  if (pWorld != nullptr) {
    pWorld->GetDestructionManager().Add(fTime, m_DamageSub);
    ++m_uCutsApplied;
  }
}

// Plays the sounds the state updates asked for. The arrival sound uses the current top point, the
// other two the position saved when they were flagged.
float LaserStrikeGadget::LogicUpdate(float fLogicalTime) {
  BaseGadget::LogicUpdate(fLogicalTime);
  if (!IsInSimulation()) {
    if (m_bPlayIn && m_pInSound != nullptr) m_pInSound->PlayAt(XVector2f{m_fTopX, m_fTopY}, 0);
    if (m_bPlayFire && !m_strFireSound.empty())
      SoundMan::PlaySoundAt(m_strFireSound.c_str(), XVector2f{m_fSatelliteX, m_fSatelliteY});
    if (m_bPlayLeave && !m_strLeaveSound.empty())
      SoundMan::PlaySoundAt(m_strLeaveSound.c_str(), XVector2f{m_fSatelliteX, m_fSatelliteY});
  }
  // Cleared on each call, with or without a sound to play, so one request gives one sound.
  m_bPlayIn = m_bPlayFire = m_bPlayLeave = false;
  return LaserStrikeGadgetLocal::kTick;
}

// ---- logical data ----

bool LaserStrikeGadget::IsValidData(const LaserData& d) {
  // The hit count is bounded because it indexes the fixed arrays of ids and shadows, and the state
  // because the updates dispatch on it. The three flags may only be 0 or 1.
  if (d.m_State < 0 || d.m_State >= kNumStates || d.m_HitCount > kMaxHits) return false;
  if (d.m_DamageNow > 1 || d.m_ListenerNotified > 1 || d.m_IdleStarted > 1) return false;
  const float kFloats[] = {d.m_CurrentTime, d.m_FireTime,     d.m_LeaveEnd,    d.m_ArrivalTime, d.m_ChargeLength,
                           d.m_FireLength,  d.m_LeaveLength,  d.m_LastMoveTime, d.m_MoveHoldTime, d.m_FireAngle,
                           d.m_MinusTop,    d.m_LaserWidth,   d.m_LaserLength, d.m_HalfAngle,   d.m_LastTargetX,
                           d.m_LastTargetY, d.m_DirX,         d.m_DirY};
  // A time or length that is not a number makes every comparison false, so a strike restored with
  // one would, for example, never get past its charge.
  for (float f : kFloats)
    if (!std::isfinite(f)) return false;
  for (const ShadowQuad& q : d.m_Shadows)
    for (const auto& c : q.m_Corners)
      if (!std::isfinite(c[0]) || !std::isfinite(c[1])) return false;
  // -1 marks an unused slot, so it is allowed; lower ids are not.
  for (int32_t id : d.m_HitIDs)
    if (id < -1) return false;
  return true;
}

// The input holds this class's block with the base gadget's directly behind it. Both are copied
// out before they are read, so the bytes need no particular alignment and the live data stays
// untouched by the check.
bool LaserStrikeGadget::IsValidChain(const uint8_t* pIn) {
  auto pOwn = std::make_unique<LaserData>();
  std::memcpy(pOwn.get(), pIn, kOwnDataSize);
  BaseGadget::GadgetData base;
  std::memcpy(&base, pIn + kOwnDataSize, BaseGadget::kOwnDataSize);
  return IsValidData(*pOwn) && BaseGadget::IsValidData(base);
}

FLOW_DATA_DEFINE_CHAIN(LaserStrikeGadget, BaseGadget, m_LaserLd)

uint32_t LaserStrikeGadget::RestoreData(const uint8_t* pIn) {
  // Both blocks are checked before either is used: a bad one refuses both.
  if (!IsValidChain(pIn)) return GetDataSize();
  // The own block comes first and the base reads from just behind it; the sum is the number of
  // bytes used. A refused chain returns its full size above, so the caller's position in the data
  // comes out past both blocks either way.
  FlowData::Restore(this, "LaserStrikeGadget", &m_LaserLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseGadget::RestoreData(pIn + kOwnDataSize);
}

// The offset counts through the chained blocks. If the own block were 600 bytes long, offset 599
// would give this class's name and offset 610 would be passed to the base as 10.
std::string LaserStrikeGadget::GetDataMemberName(uint32_t uOffset) {
  if (uOffset < kOwnDataSize) return "LaserStrikeGadget";
  return BaseGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

// The own text goes before the base's, in the same order as the blocks in the data.
void LaserStrikeGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseGadget::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_LaserLd, kOwnDataSize) + strBase;
}

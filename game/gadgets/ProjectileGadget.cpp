/*
 * Runs a weapon that charges while fire is held and then launches one or more payloads in a timed
 * burst. The state handlers move it along through AdvanceState: ready, deploying, power-up,
 * firing, waiting for the payload, then back to ready or on to dead. SetUp reads the tweaks, and
 * Select clears the charge and the burst count. UpdatePowerUp fixes the power and the launch time,
 * which LaunchPayload and UpdateFiring then use. Simulated gadgets go through the charge but
 * launch nothing.
 */
#include "game/gadgets/ProjectileGadget.h"

#include <cmath>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/creatures/ZarnPoser.h"
#include "game/effects/EffectsMan.h"
#include "game/equipment/BasePayload.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/frontend/ZarnHUDPowerBar.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/gadgets/GadgetDebugDraw.h"
#include "game/gadgets/FuseTimeHelper.h"
#include "game/match/BaseFlowLogic.h"
#include "game/progression/StatsMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xmath/XTranscendental.h"

static const GUID CLSID_ProjectileGadget = {0x2BF3D359, 0x9B93, 0x4E93, {0xA8, 0xFE, 0x7E, 0x9B, 0xCD, 0xA0, 0x19, 0x50}};
static const QebClassInfo s_ProjectileGadgetInfo = {"ProjectileGadget", 0, sizeof(ProjectileGadget),
                                                    &CLSID_ProjectileGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass ProjectileGadget::c_class(&s_ProjectileGadgetInfo, &AngledGadget::c_class,
                                       &QebCreateTracked<ProjectileGadget>, kCategoryEntity, nullptr);

namespace ProjectileGadgetLocal {
constexpr float kPi = 3.14159265358979323846f;
ZarnHUDPowerBar* PowerBar() {
  // The HUD may be absent, so null is a normal result that callers must test for.
  ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  return pHud != nullptr ? pHud->GetPowerBar() : nullptr;
}
}  // namespace ProjectileGadgetLocal

ProjectileGadget::ProjectileGadget() {
  std::memset(&m_LaunchLd, 0, sizeof(m_LaunchLd));
  // No shell effect is marked by -1, so the zero left by the memset will not do; for the payload
  // handle 0 is the mark for none.
  m_LaunchLd.m_ShellEffect = -1;
  m_LaunchLd.m_LastPayload = 0;
}

void ProjectileGadget::Initialize() {
  AngledGadget::Initialize();
  m_LaunchLd.m_ShellEffect = -1;
  QebPtr<BaseSound> pSound = BaseSound::Create("", this);
  m_pPowerUpSound = pSound.Get();
  SetPowerUpSoundID("Zarns/Weapons/PowerUp");
}

void ProjectileGadget::SetPowerUpSoundID(const char* pszName) {
  if (m_pPowerUpSound != nullptr) m_pPowerUpSound->SetSoundID(pszName);
}

void ProjectileGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  AngledGadget::SetUp(iEquip, pEquipDatum);
  m_DropRadialOffset = {0.0f, 0.0f};
  m_DropOriginOffset = {0.0f, 0.0f};
  ReadTweakUInt("NumBulletsPerShot", m_uNumBulletsPerShot);
  ReadTweakValue("DelayBetweenBullets", m_fDelayBetweenBullets);
  ReadTweakValue("DelayBetweenBulletsAlt", m_fDelayBetweenBulletsAlt);
  ReadTweakVector("DropRadialOffset", m_DropRadialOffset);
  ReadTweakVector("DropOriginOffset", m_DropOriginOffset);
  ReadTweakValue("PowerUpTime", m_fPowerUpTime);
  ReadTweakValue("LaunchDelay", m_fLaunchDelay);
  ReadTweakBool("AllowMoveBetweenShots", m_bAllowMoveBetweenShots);
  ReadTweakValue("ChainedDropOffset", m_fChainedDropOffset);
  ReadTweakValue("ChainedInheritingVelocityX", m_fChainedInheritX);
  ReadTweakValue("ChainedInheritingVelocityY", m_fChainedInheritY);
  ReadTweakValue("MinShotPower", m_fMinShotPower);
  ReadTweakValue("MaxShotPower", m_fMaxShotPower);
  ReadTweakValue("AimAngleRandomVariation", m_fAimAngleRandomVariation);
  ReadTweakValue("RecoilAngleMin", m_fRecoilAngleMin);
  ReadTweakValue("RecoilAngleMax", m_fRecoilAngleMax);
  ReadTweakText("ShellEffect", m_strShellEffect);
  ReadTweakBool("WaitForPayloadToExpire", m_bWaitForPayloadToExpire);
  // The flag is a byte in the logical data, so it is read through a bool and stored as exactly 0
  // or 1, which IsValidData demands.
  bool bSetsFuseAnim = m_LaunchLd.m_SetsFuseAnim != 0;
  ReadTweakBool("SetsFuseAnim", bSetsFuseAnim);
  m_LaunchLd.m_SetsFuseAnim = bSetsFuseAnim ? 1 : 0;
  ReadTweakText("FuseAnimName", m_strFuseAnimName);
}

void ProjectileGadget::Select(GadgetParams* pParams) {
  AngledGadget::Select(pParams);
  LauncherData& d = m_LaunchLd;
  d.m_BulletsFired = 0;
  // A time of 0 has already passed, so the first shot of a burst waits for the launch time alone.
  d.m_NextBulletTime = 0.0f;
  d.m_PowerRate = 0.0f;
  d.m_fGadgetPower = 0.0f;
  d.m_PoweringUp = 0;
  if (!IsInSimulation())
    if (ZarnHUDPowerBar* pBar = ProjectileGadgetLocal::PowerBar()) pBar->SetPower(0.0f);
  if (m_pAimAngleHelper != nullptr) {
    m_pAimAngleHelper->SetDropRadialOffset(m_DropRadialOffset);
    m_pAimAngleHelper->SetDropOriginOffset(m_DropOriginOffset);
  }
  d.m_FuseAnimLead = kFuseAnimLead;
  d.m_FuseAnimRequested = 0;
  // A chained sub-gadget listens to the alternate fire input, leaving the main one to the gadget
  // it is chained to.
  d.m_FireInput = IsChainedSubGadget() ? kInput_AltFire : kInput_Fire;
}

void ProjectileGadget::Deselect(GadgetParams* pParams) {
  if (!IsInSimulation())
    if (ZarnHUDPowerBar* pBar = ProjectileGadgetLocal::PowerBar()) pBar->SetPower(0.0f);
  ResetOwnerPose();
  // The effect belongs to the effects manager, so without this call it could outlast the
  // selection.
  StopShellEffect();
  AngledGadget::Deselect(pParams);
}

void ProjectileGadget::PostRestoreSnapshot() {
  AngledGadget::PostRestoreSnapshot();
  // The HUD bar is not part of the restored data and may still show a charge from before the
  // restore. Hiding it is enough, because UpdatePowerUp shows it again if the restored state is
  // charging.
  if (ZarnHUDPowerBar* pBar = ProjectileGadgetLocal::PowerBar()) pBar->SetVisible(false);
}

void ProjectileGadget::StopShellEffect() {
  if (IsInSimulation() || m_LaunchLd.m_ShellEffect == -1) return;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    pEffects->StopParticleEffect(m_LaunchLd.m_ShellEffect, true);
    pEffects->DestroyParticleEffect(m_LaunchLd.m_ShellEffect);
  }
  // The handle is forgotten even without an effects manager, so a second call does nothing and
  // ShowMuzzleFlash can create a new effect.
  m_LaunchLd.m_ShellEffect = -1;
}

// UpdateFiring calls this after raising the count, so the alternate delay follows the first, third
// and fifth shot. With delays of 0.1 and 0.3 the shots fall at 0, 0.3, 0.4 and 0.7; an alternate
// delay of 0 gives a steady 0.1.
float ProjectileGadget::GetBulletDelay() const {
  if (m_fDelayBetweenBulletsAlt != 0.0f && (m_LaunchLd.m_BulletsFired % 2u) == 1u) return m_fDelayBetweenBulletsAlt;
  return m_fDelayBetweenBullets;
}

// Includes a delay after the last shot, since UpdateFiring waits that long before it finishes.
// Four shots with a launch delay of 0.5 and delays of 0.1 and 0.3 take 0.5 + 0.2 + 0.6 = 1.3.
// Without an alternate delay the normal one fills both places.
float ProjectileGadget::GetTotalFiringTime() const {
  const uint32_t n = m_uNumBulletsPerShot;
  const float a = m_fDelayBetweenBulletsAlt > 0.0f ? m_fDelayBetweenBulletsAlt : m_fDelayBetweenBullets;
  return m_fLaunchDelay + static_cast<float>(n % 2u + n / 2u) * m_fDelayBetweenBullets + static_cast<float>(n / 2u) * a;
}

// Takes one step per call, so a handler that called it twice in a tick would skip a state. The
// path branches after the wait for the payload: CanDeployAgain leads through reset back to ready,
// otherwise shutdown leads to dead, which this method does not leave.
void ProjectileGadget::AdvanceState(GadgetParams* pParams) {
  switch (GetState()) {
    case kReady:
      SetState(pParams, kDeploying);
      break;
    case kDeploying:
      SetState(pParams, kPowerUp);
      break;
    case kPowerUp:
      SetState(pParams, kFiring);
      break;
    case kFiring:
      SetState(pParams, kWaitForPayload);
      break;
    case kWaitForPayload:
      SetState(pParams, CanDeployAgain() ? kReset : kShutdown);
      break;
    case kReset:
      SetState(pParams, kReady);
      break;
    case kShutdown:
      StopShellEffect();
      SetState(pParams, kDead);
      break;
    default:
      break;
  }
}

void ProjectileGadget::UpdateGadget(GadgetParams& rParams) {
  using ProjectileGadgetLocal::kPi;
  AngledGadget::UpdateGadget(rParams);
  // The points the debug drawing marks, in world coordinates (the shell
  // offsets are added in world coordinates here), with last tick's offset.
  if (!IsInSimulation() && m_pAimAngleHelper != nullptr) {
    const int32_t iFacing = rParams.m_Input.m_Facing;
    XVector2f aim;
    // The aim angle comes back in degrees, while the radial and shell offsets are turned by
    // radians. The launch point takes the negated angle and the shell point the plain one, so the
    // two conversions must not be merged.
    const float a = m_pAimAngleHelper->GetAimVector(iFacing, &aim);
    const XVector2f at{rParams.m_PosX, -rParams.m_PosY};
    const XVector2f origin = m_pAimAngleHelper->GetRotatedDropOriginOffset(iFacing, rParams.m_AimInput);
    const XVector2f radial = m_pAimAngleHelper->GetRotatedDropRadialOffset(-(a + 90.0f) * kPi / 180.0f);
    m_DebugLaunchPoint = {at.x + origin.x + radial.x, at.y + origin.y + radial.y};
    const XVector2f shellAt = m_pAimAngleHelper->GetRotatedShellPositionOffset(iFacing, rParams.m_AimInput);
    const XVector2f shell = m_pAimAngleHelper->GetRotatedShellOffset((a + 90.0f) * kPi / 180.0f);
    m_DebugShellPoint = {at.x + shellAt.x + shell.x, at.y + shellAt.y + shell.y};
  }
  // The aim follows the owner's own rotation, which the params give in radians.
  if (m_pAimAngleHelper != nullptr)
    m_pAimAngleHelper->SetAngleOffset(-(rParams.m_AimInput * 180.0f / kPi));
  if (m_LaunchLd.m_SetsFuseAnim != 0 && !m_strFuseAnimName.empty()) {
    rParams.m_RequestFlags.Set(23, true);
    // A name that is too long is reported and then cut. The buffer is zeroed and at most
    // kMaxFuseAnimName - 1 characters are copied, so the last byte remains a terminator.
    if (m_strFuseAnimName.size() >= static_cast<size_t>(GadgetParams::kMaxFuseAnimName))
      Report(__LINE__, "QebStrlen(pName)<kMaxLen && \"Fuse anim name too long\"");
    std::memset(rParams.m_FuseAnimName, 0, sizeof(rParams.m_FuseAnimName));
    std::memcpy(rParams.m_FuseAnimName, m_strFuseAnimName.data(),
                std::min(m_strFuseAnimName.size(), static_cast<size_t>(GadgetParams::kMaxFuseAnimName - 1)));
    m_LaunchLd.m_FuseAnimRequested = 1;
    if (m_pFuseTimeHelper != nullptr) {
      rParams.m_RequestFlags.Set(24, true);
      // The lead is taken off the fuse: a fuse of 3 with a lead of 0.5 requests 2.5.
      rParams.m_FuseTime = m_pFuseTimeHelper->GetFuseTime() - m_LaunchLd.m_FuseAnimLead;
    }
  }
}

float ProjectileGadget::GraphicalUpdate(float fTime) {
  const float fDelay = AngledGadget::GraphicalUpdate(fTime);
  // Green marks the launch point and red the shell point, both as the last UpdateGadget outside a
  // simulation left them.
  if (IsSelected() && IsDebugDrawing()) {
    GadgetDebugDraw::Circle(GadgetDebugDraw::kDebugLayer, m_DebugLaunchPoint.x, m_DebugLaunchPoint.y, 10.0f, 10.0f, 16,
                            1.0f, GadgetDebugDraw::kGreen);
    GadgetDebugDraw::Circle(GadgetDebugDraw::kDebugLayer, m_DebugShellPoint.x, m_DebugShellPoint.y, 10.0f, 10.0f, 16,
                            1.0f, GadgetDebugDraw::kRed);
  }
  return fDelay;
}

void ProjectileGadget::UpdateReady(GadgetParams& rParams) {
  AngledGadget::UpdateReady(rParams);
  // Ready needs nothing from the player and is passed at once; the wait for fire happens in
  // UpdateDeploying.
  AdvanceState(&rParams);
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->RestartAimTimer();
}

void ProjectileGadget::UpdateDeploying(GadgetParams& rParams) {
  AngledGadget::UpdateDeploying(rParams);
  // Cleared on each waiting tick, so that no charge carries over from an earlier burst.
  m_LaunchLd.m_fGadgetPower = 0.0f;
  m_LaunchLd.m_PoweringUp = 0;
  if (CanDeploy(rParams)) {
    // The fuse can change until fire is pressed, because the update stops once the state has moved
    // on. A chained gadget does not update the fuse helper here.
    if (!IsChainedSubGadget() && m_pFuseTimeHelper != nullptr) m_pFuseTimeHelper->Update();
    // The press starts the charge, but the first power is added when UpdatePowerUp runs. If fire
    // has been let go by then, the power stays 0 and the shot leaves at MinShotPower, unless a
    // power is forced.
    if (IsFireHeld()) {
      rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
      rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
      rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, false);
      if (m_pPowerUpSound != nullptr) m_pPowerUpSound->Play(0);
      StartOwnerPose4();
      AdvanceState(&rParams);
      OnDeployed();
      if (IsChainedSubGadget()) TallyDeployment();
      return;
    }
  }
  // The aim clip blends in again once the creature stands holding the
  // weapon: while it walks, or while its poser draws, fires or turns.
  const ZarnPoser* pPoser = GetOwnerPoser();
  if (m_pAimAngleHelper != nullptr &&
      (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_Walking) || (pPoser != nullptr && !pPoser->IsHoldingPhase())))
    m_pAimAngleHelper->RestartAimTimer();
}

void ProjectileGadget::UpdatePowerUp(GadgetParams& rParams) {
  AngledGadget::UpdatePowerUp(rParams);
  // In the sea the charge stays as it is: no power is added and letting go does not launch.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) return;
  LauncherData& d = m_LaunchLd;
  float fReported = 0.0f;
  const bool bHeld = IsFireHeld();
  if (bHeld) {
    StartOwnerPose1();
    rParams.m_InputFlags.Set(GadgetParams::kInput_Aiming, true);
    rParams.m_RequestFlags.Set(21, true);
    rParams.m_OutState = kFiring;
    // Spreads full power over PowerUpTime: a time of 50 ticks adds 0.02 per tick. A time of 0
    // gives a rate of 1, so the first held tick reaches full power and fires.
    d.m_PowerRate = m_fPowerUpTime > 0.0f ? kTick / m_fPowerUpTime : 1.0f;
    d.m_fGadgetPower += d.m_PowerRate;
    if (!(d.m_fGadgetPower > 1.0e-9f)) Report(__LINE__, "m_Ld.m_fGadgetPower.Get()>(1.0e-9f)");
    d.m_PoweringUp = 1;
  }
  if (!bHeld || d.m_fGadgetPower >= 1.0f) {
    if (d.m_fGadgetPower >= 1.0f) {
      rParams.m_StateFlags.Set(13, true);
      // The sum can pass 1 on the last tick. Without the clamp the shot would exceed MaxShotPower
      // and IsValidData would refuse the data.
      d.m_fGadgetPower = 1.0f;
    }
    // UpdateFiring holds the first shot back until this time, so it has to be set before the state
    // moves on.
    SetLaunchTime(rParams.m_Time + m_fLaunchDelay);
    AdvanceState(&rParams);
    TallyDeployment();
    StartOwnerFirePose();
  }
  if (!IsInSimulation() && m_fPowerUpTime > 0.0f) {
    if (ZarnHUDPowerBar* pBar = ProjectileGadgetLocal::PowerBar()) {
      constexpr float kPi = ProjectileGadgetLocal::kPi;
      pBar->SetPosition(rParams.m_PosX, -rParams.m_PosY, 1.0f);
      // Turns the aim angle in degrees into a rotation in radians: 0 gives pi/2, 90 gives 0 and
      // 180 gives -pi/2.
      pBar->SetRotation(0.0f, 0.0f, (1.0f - rParams.m_OutAimAngle / 180.0f) * kPi - kPi / 2.0f);
      pBar->SetVisible(true);
      pBar->SetPower(d.m_fGadgetPower);
    }
  }
  // A weapon without a charge time reports 0 to the owner, although its own power jumps to 1 for
  // the launch.
  if (m_fPowerUpTime > 0.0f) fReported = d.m_fGadgetPower;
  rParams.m_RequestFlags.Set(15, true);
  rParams.m_OutPower = fReported;
  if (m_bAllowCancellingFire) {
    // The held press is used up: the launch follows on the next tick and a
    // later press can cancel the burst.
    m_Ld.m_Input.SetValue(d.m_FireInput, 0.0f);
    m_Ld.m_Input.Consume(d.m_FireInput);
  }
}

void ProjectileGadget::UpdateFiring(GadgetParams& rParams) {
  AngledGadget::UpdateFiring(rParams);
  LauncherData& d = m_LaunchLd;
  // A simulated gadget completes as soon as it gets here, before a payload is spawned or a random
  // number drawn.
  if (IsInSimulation()) {
    OnCompletion();
    return;
  }
  if (ZarnHUDPowerBar* pBar = ProjectileGadgetLocal::PowerBar()) {
    pBar->SetVisible(false);
    pBar->SetPower(0.0f);
  }
  UpdateOwnerPose(rParams);
  // Tested before the launch time, so a press during the launch delay stops the burst before its
  // first shot. It relies on UpdatePowerUp having used up the press that charged the weapon.
  if (m_bAllowCancellingFire && (GetInputState(d.m_FireInput) & 0xA0) != 0) {
    AdvanceState(&rParams);
    OnCompletion();
    return;
  }
  if (rParams.m_Time < GetLaunchTime()) return;
  rParams.m_InputFlags.Set(GadgetParams::kInput_Aiming, true);
  rParams.m_RequestFlags.Set(21, true);
  rParams.m_OutState = kFiring;
  if (!IsChainedSubGadget()) {
    // Movement is allowed until the first shot; from then on AllowMoveBetweenShots decides. A
    // chained gadget leaves these flags alone.
    const bool bMove = m_bAllowMoveBetweenShots || d.m_BulletsFired == 0;
    rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, bMove);
    rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, bMove);
    rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, bMove);
  }
  // This also holds back the end of the burst: three shots 0.1 apart leave at 0, 0.1 and 0.2, and
  // the burst finishes at 0.3.
  if (rParams.m_Time < d.m_NextBulletTime) return;
  OnDelayElapsed();
  // At most one shot leaves per tick, and the next is timed from now, so a delay shorter than a
  // tick still gives one shot a tick. Damage taken this turn drops the shots that are left.
  if (d.m_BulletsFired < m_uNumBulletsPerShot && !IsDamageTakenThisTurn()) {
    FireShot(rParams);
    ++d.m_BulletsFired;
    d.m_NextBulletTime = rParams.m_Time + GetBulletDelay();
    return;
  }
  FinishFiring(rParams);
  d.m_BulletsFired = 0;
  d.m_NextBulletTime = 0.0f;
  // The last payload's handle was kept at its launch.
  if (!m_bWaitForPayloadToExpire) OnCompletion();
}

void ProjectileGadget::UpdateWaitForPayload(GadgetParams& rParams) {
  if (!m_bWaitForPayloadToExpire) {
    AngledGadget::UpdateWaitForPayload(rParams);
    return;
  }
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  // The wait is for the last payload alone, as a later launch overwrites the handle. A handle of 0
  // or a missing payload manager ends the wait, which could otherwise never finish.
  if (pPayloads != nullptr && m_LaunchLd.m_LastPayload != 0 &&
      pPayloads->IsHandleInPlay(static_cast<uint32_t>(m_LaunchLd.m_LastPayload)))
    return;
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, true);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, true);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, true);
  OnCompletion();
}

void ProjectileGadget::FireShot(GadgetParams& rParams) {
  if (!IsInSimulation()) {
    if (m_pPowerUpSound != nullptr) m_pPowerUpSound->Stop(1);
    StartOwnerFirePose();
  }
  // The launch comes first because it adds the recoil, so the shell effect is placed by the kicked
  // aim. The caller raises the shot count afterwards, since ShowMuzzleFlash shows nothing once the
  // count has reached NumBulletsPerShot.
  LaunchPayload(rParams);
  ShowMuzzleFlash(rParams);
  if (!IsInSimulation())
    if (StatsMan* pStats = StatsMan::GetInstance()) pStats->AddShotFired(1);
}

void ProjectileGadget::LaunchPayload(GadgetParams& rParams) {
  const uint32_t uKind = GetPayloadID();
  if (uKind >= static_cast<uint32_t>(PayloadMan::kPayload_Max)) {
    Report(__LINE__, "!\"ProjectileGadget with no payload?!\"");
    return;
  }
  if (IsInSimulation()) return;
  constexpr float kPi = ProjectileGadgetLocal::kPi;
  const int32_t iFacing = rParams.m_Input.m_Facing;
  // These defaults serve a chained gadget, which drops its payload instead of aiming: 180 degrees,
  // and straight down in world coordinates, where y runs upwards.
  float a = 180.0f;
  XVector2f dir{0.0f, -1.0f};
  if (!IsChainedSubGadget() && m_pAimAngleHelper != nullptr) a = m_pAimAngleHelper->GetAimVector(iFacing, &dir);
  XVector2f offset{0.0f, 0.0f};
  XVector2f baseVel{0.0f, 0.0f};
  if (IsChainedSubGadget()) {
    offset = {0.0f, m_fChainedDropOffset};
    // Passes on part of the owner's speed. Falling at 4 with a factor of 0.5 gives -2 in world y;
    // a launch speed of 10 straight down makes it -12, which the drop record takes as 12, because
    // landscape y runs downwards.
    baseVel = {m_fChainedInheritX * rParams.m_VelX, -(m_fChainedInheritY * rParams.m_VelY)};
  } else if (m_pAimAngleHelper != nullptr) {
    offset = m_pAimAngleHelper->GetLaunchOffset(iFacing, a, rParams.m_AimInput);
  }
  const float afPos[2] = {rParams.m_PosX + offset.x, rParams.m_PosY - offset.y};
  float fPower = m_LaunchLd.m_fGadgetPower;
  // A negative forced power means that none is forced and the charge counts.
  if (rParams.m_ForcedPower >= 0.0f) fPower = rParams.m_ForcedPower;
  // Blends from the least to the greatest speed: 10 and 50 with a power of 0.25 give 20.
  const float fSpeed = (m_fMaxShotPower - m_fMinShotPower) * fPower + m_fMinShotPower;
  // Taking off 0.5 centres the spread on the aim: a variation of 10 degrees and a random value of
  // 0.75 turn the shot by 2.5 degrees. The rotation changes the direction but not the speed, and
  // it applies to chained drops too.
  const float fDev = (GetThreadedRand() - 0.5f) * m_fAimAngleRandomVariation * kPi / 180.0f;
  float s = 0.0f, c = 1.0f;
  XMath::SinCos(fDev, &s, &c);
  const XVector2f u{dir.x * c - dir.y * s, dir.x * s + dir.y * c};
  const XVector2f vel{baseVel.x + u.x * fSpeed, baseVel.y + u.y * fSpeed};
  const float afPosVel[4] = {afPos[0], afPos[1], vel.x, -vel.y};
  PayloadDrop drop(static_cast<int32_t>(uKind), afPosVel, GetSimulationID());
  drop.m_Launcher = rParams.m_OwnerCollisionID;
  drop.m_OwnerZarn = GetOwnerZarnIndex();
  drop.m_OwnerTeam = GetTeamIndex();
  drop.m_SpawnTime = rParams.m_Time;
  drop.m_Facing = iFacing;
  // Without a fuse helper the record keeps "no fuse" (-1): a fuse of 0 would
  // set the payload off in its first update.
  if (m_pFuseTimeHelper != nullptr) drop.m_FuseTime = m_pFuseTimeHelper->GetFuseTime();
  drop.m_Chained = IsChainedSubGadget() ? 1 : 0;
  const char* pszAnim = nullptr;
  float fFraction = 0.0f;
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->GetAimAnimation(pszAnim, fFraction);
  // Runs when the record is filled in and before the spawn, so changes made to the record can
  // still reach the payload. The last launch position and velocity below keep the values worked
  // out here.
  CustomisePayloadDrop(drop, rParams);
  UpdateOwnerPose(rParams);
  m_LastLaunchPos = {afPosVel[0], afPosVel[1]};
  m_LastLaunchVel = {afPosVel[2], afPosVel[3]};
  ++m_uPayloadsLaunched;
  if (PayloadMan* pPayloads = PayloadMan::GetInstance()) {
    BasePayload* pPayload = pPayloads->SpawnPayloadAndGet(drop);
    // A failed spawn stores 0, which UpdateWaitForPayload takes as nothing to wait for.
    m_LaunchLd.m_LastPayload = pPayload != nullptr ? static_cast<int32_t>(pPayload->GetHandle()) : 0;
  }
  if (m_pAimAngleHelper != nullptr) {
    // Added after the spawn, so this shot keeps its aim and the next one starts from the kicked
    // angle. Limits of 2 and 6 with a random value of 0.5 give a kick of 4.
    m_pAimAngleHelper->AddAimAngle(iFacing,
                                   GetThreadedRand() * (m_fRecoilAngleMax - m_fRecoilAngleMin) + m_fRecoilAngleMin);
    m_pAimAngleHelper->GetAimAnimation(pszAnim, fFraction);
  }
  rParams.m_RequestFlags.Set(GadgetParams::kRequest_AimPosition, true);
  // Read again after the recoil, so the requested aim pose includes the kick; without an aim
  // helper it is 0.
  rParams.m_OutAimPosition = fFraction;
}

void ProjectileGadget::ShowMuzzleFlash(GadgetParams& rParams) {
  AngledGadget::ShowMuzzleFlash(rParams);
  if (IsInSimulation()) return;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  if (pEffects == nullptr) return;
  LauncherData& d = m_LaunchLd;
  // The effect is created at the first shot that needs it and then restarted through the same
  // handle until StopShellEffect destroys it. If the handle is still -1 afterwards, the next shot
  // tries again.
  if (d.m_ShellEffect == -1 && !m_strShellEffect.empty()) {
    const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    d.m_ShellEffect = pEffects->CreateParticleEffect(m_strShellEffect.c_str(), 3, afColour);
  }
  if (d.m_ShellEffect == -1 || d.m_BulletsFired >= m_uNumBulletsPerShot || m_pAimAngleHelper == nullptr) return;
  constexpr float kPi = ProjectileGadgetLocal::kPi;
  const int32_t iFacing = rParams.m_Input.m_Facing;
  const float a = m_pAimAngleHelper->GetAimVector(iFacing, nullptr);
  const XVector2f sp = m_pAimAngleHelper->GetRotatedShellPositionOffset(iFacing, rParams.m_AimInput);
  const XVector2f so = m_pAimAngleHelper->GetRotatedShellOffset((a + 90.0f) * kPi / 180.0f);
  // The shell offsets add in landscape coordinates here.
  const float afWorld[2] = {rParams.m_PosX + sp.x + so.x, -(rParams.m_PosY + sp.y + so.y)};
  // The effect turns with the aim; the start carries the turn, since a
  // queued start sets the rotation it is given.
  const float afRotation[3] = {0.0f, 0.0f, -a * kPi / 180.0f};
  pEffects->StartParticleEffectRotated(d.m_ShellEffect, afWorld, afRotation, true);
}

// ---- logical data ----

bool ProjectileGadget::IsValidData(const LauncherData& d) {
  // Keeps the ranges that the other methods rely on: a power from 0 to 1 for the speed blend, a
  // fire input that is one of the two fire channels, and -1 as the lowest effect handle.
  return std::isfinite(d.m_PowerRate) && std::isfinite(d.m_NextBulletTime) && std::isfinite(d.m_fGadgetPower) &&
         d.m_fGadgetPower >= 0.0f && d.m_fGadgetPower <= 1.0f && d.m_PoweringUp <= 1 && d.m_SetsFuseAnim <= 1 &&
         (d.m_FireInput == 0 || d.m_FireInput == 1) && std::isfinite(d.m_FuseAnimLead) && d.m_ShellEffect >= -1 &&
         d.m_FuseAnimRequested <= 1 && d.m_BulletsFired <= 0xFFFFu;
}

bool ProjectileGadget::IsValidChain(const uint8_t* pIn) {
  LauncherData own;
  // Copied out instead of read in place, as the incoming bytes need not be aligned for the struct.
  // This class's block comes first and the base's follows directly.
  std::memcpy(&own, pIn, kOwnDataSize);
  return IsValidData(own) && AngledGadget::IsValidChain(pIn + kOwnDataSize);
}

FLOW_DATA_DEFINE_CHAIN(ProjectileGadget, AngledGadget, m_LaunchLd)

uint32_t ProjectileGadget::RestoreData(const uint8_t* pIn) {
  // The whole chain is checked before the first write, so bad data leaves the gadget as it was
  // instead of half restored. A size is still returned, so that the caller can step past the
  // block.
  if (!IsValidChain(pIn)) return GetDataSize();
  FlowData::Restore(this, "ProjectileGadget", &m_LaunchLd, pIn, kOwnDataSize);
  return kOwnDataSize + AngledGadget::RestoreData(pIn + kOwnDataSize);
}

std::string ProjectileGadget::GetDataMemberName(uint32_t uOffset) {
  // Offsets count through the chain: if this block had 40 bytes, offset 44 would be offset 4 of
  // the base. An offset inside this block yields the class name, not a member's.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return AngledGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void ProjectileGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  AngledGadget::GetChecksumText(strBase);
  // This class's text goes before the base's, in the same order as the data blocks; texts built in
  // another order would not compare equal.
  strOut = FlowData::ChecksumText(&m_LaunchLd, kOwnDataSize) + strBase;
}

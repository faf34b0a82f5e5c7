/*
 * Runs the helicopter's tick on top of MobileVehicle and its single hover part. LogicUpdate first
 * lets the fly-to steering write the direction inputs, then runs the base update, and from the
 * resulting thrust or landing state sets the tilt, the ground point and the dust. The clip methods
 * read the same part state and keep two done flags in m_HeliLd, so take-off and landing clips
 * alternate. m_HeliLd is registered, checked and restored as one raw block, ahead of the base
 * class's data.
 */
#include "game/vehicles/HelicopterVehicle.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/creatures/Zarn.h"
#include "game/effects/EffectsMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/HoverVehiclePart.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

// The class record stays with the other kinds' (VehicleKinds.cpp).

namespace HelicopterVehicleLocal {
void Report(int iLine, const char* pszText) { QebAssertFailed("HelicopterVehicle", iLine, pszText); }
constexpr float kPi = 3.14159265358979f;
float Clamp(float f, float lo, float hi) { return f < lo ? lo : (f > hi ? hi : f); }
}  // namespace HelicopterVehicleLocal

HelicopterVehicle::HelicopterVehicle() {
  // The whole block is cleared, padding included, because RegisterLogicalRanges hands it over as
  // raw bytes. The dust handle then needs its own value, since UpdateDust takes anything but -1
  // for a live effect.
  std::memset(&m_HeliLd, 0, sizeof(m_HeliLd));
  m_HeliLd.m_DustEffect = -1;
}

void HelicopterVehicle::CreateParts() {
  // Added ahead of the base call and only when there are no parts yet, so the hover part is part
  // 0, where GetHoverPart looks for it.
  if (GetNumParts() == 0) AddPart(CLSID_HoverVehiclePart, TaskType_Vehicle, kMask_Helicopter, 0.0f, 0.0f);
  MobileVehicle::CreateParts();
}

// Gives null when part 0 is missing or of another class, so callers test the result before using
// it.
HoverVehiclePart* HelicopterVehicle::GetHoverPart() {
  VehiclePart* p = GetPart(0);
  return p != nullptr && p->GetClass()->IsKindOf(&HoverVehiclePart::c_class)
             ? static_cast<HoverVehiclePart*>(p)
             : nullptr;
}

void HelicopterVehicle::Initialize() {
  MobileVehicle::Initialize();
  m_HeliLd.m_DustEffect = -1;
}

void HelicopterVehicle::SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth,
                                     int32_t iMaxHealth) {
  MarkLogicalDataWritten();
  MobileVehicle::SetUpVehicle(position, iFacing, iHealth, iMaxHealth);
  if (GetHoverPart() == nullptr) HelicopterVehicleLocal::Report(__LINE__, "m_pPrimaryPart != 0");
  float f = 0.0f;
  // A missing key leaves a maximum of 0. The code that divides by a maximum tests it against 1e-9
  // first, so such an axis counts as no thrust.
  m_fMaxThrust[0] = ReadFloat("FlyMaxThrust_X", f) ? f : 0.0f;
  f = 0.0f;
  m_fMaxThrust[1] = ReadFloat("FlyMaxThrust_Y", f) ? f : 0.0f;
  f = 0.0f;
  m_fBankMax = ReadFloat("BankMaxAngleDegs", f) ? f * HelicopterVehicleLocal::kPi / 180.0f : 0.0f;
  if (!IsSimulationCopy()) {
    static constexpr const char* kKeys[kHeliAnimCount] = {"?ThrustDirAnim",       "?TakeOffAnim",
                                                          "?LandAnim",            "?StartOccupiedAnim",
                                                          "?StopOccupiedAnim",    "?IdleOccupiedAnim"};
    for (int32_t i = 0; i < kHeliAnimCount; ++i) m_HeliAnimNames[i] = ReadOptionalText(kKeys[i]);
  }
  // The helicopter starts as if its landing clip had already run. Otherwise UpdateAnimations would
  // play that clip on a vehicle placed on the ground.
  m_HeliLd.m_Flags = static_cast<uint8_t>(m_HeliLd.m_Flags | kHeli_LandAnimDone);
  m_HeliLd.m_DustStrength = 0.0f;
  const CollisionVec2 at = GetPosition();
  m_HeliLd.m_GroundPoint[0] = at.x;
  m_HeliLd.m_GroundPoint[1] = at.y;
}

bool HelicopterVehicle::IsLanding() {
  const HoverVehiclePart* p = GetHoverPart();
  return p != nullptr && p->IsLanding();
}

bool HelicopterVehicle::IsResting() {
  const HoverVehiclePart* p = GetHoverPart();
  return p != nullptr && p->IsLanded();
}

// Each axis is taken as a share of its own maximum: speeds of 50 out of 100 and 30 out of 40 give
// 0.5 and 0.75, so the result is 0.75. The value is not clamped to 1.
float HelicopterVehicle::GetEngineSoundParamValue() {
  const CollisionVec2 v = GetDriveVelocity();
  const float fx = m_fMaxThrust[0] > 1e-9f ? std::fabs(v.x) / m_fMaxThrust[0] : 0.0f;
  const float fy = m_fMaxThrust[1] > 1e-9f ? std::fabs(v.y) / m_fMaxThrust[1] : 0.0f;
  return std::fmax(fx, fy);
}

bool HelicopterVehicle::ShouldPlayEngineSound() {
  return MobileVehicle::ShouldPlayEngineSound() && IsControlled() &&
         !IsAnimPlaying(kChannel_Main, GetHeliAnim(kHeliAnim_StopOccupied));
}

bool HelicopterVehicle::IsOccupiedAnimPlaying() const {
  return IsAnimPlaying(kChannel_Main, GetHeliAnim(kHeliAnim_StartOccupied)) ||
         IsAnimPlaying(kChannel_Main, GetHeliAnim(kHeliAnim_StopOccupied));
}

bool HelicopterVehicle::IsRotorRunning() {
  if (!IsMeshReady()) return HasOccupantZarn() && IsControlled();
  const int32_t iIdle = GetBaseAnim(kAnim_Idle);
  // The test for iIdle >= 0 keeps an absent idle clip from matching a main channel that has no
  // clip.
  return IsBusyA() || (iIdle >= 0 && GetMainAnim() == iIdle);
}

void HelicopterVehicle::PlaySound(int32_t iSlot) {
  if (IsInSimulation() || m_Sounds[iSlot].empty()) return;
  const CollisionVec2 at = GetPosition();
  SoundMan::PlaySoundAt(m_Sounds[iSlot].c_str(), XVector2f{at.x, at.y});
}

void HelicopterVehicle::OnTurnStart() {
  MarkLogicalDataWritten();
  const int32_t iIdle = GetBaseAnim(kAnim_Idle);
  const bool bIdle = iIdle >= 0 && GetMainAnim() == iIdle;
  const HoverVehiclePart* pPart = GetHoverPart();
  const bool bLanded = pPart != nullptr && pPart->IsLanded();
  if (!bIdle && HasOccupantZarn() && IsControlled()) {
    // The rotor spins up for its occupant's turn.
    if (bLanded)
      PlayAnimOnChannel(kChannel_Main, GetHeliAnim(kHeliAnim_StartOccupied), -1.0f, 1.0f, 1.0f, false);
    // The enter sound does not depend on bLanded: a helicopter that is still in the air gets the
    // sound without the spin-up clip.
    PlaySound(kSound_Enter);
  }
  MobileVehicle::OnTurnStart();
}

void HelicopterVehicle::UpdateAnimations(float fTime) {
  if (!IsSettling() && !IsSimulationCopy() && GetMeshIndex() != kDestroyedMesh) {
    // Leaving here skips the base update as well, while a settling vehicle, a simulation copy or a
    // wreck skips only this block.
    if (GetCurrentMesh() == nullptr) return;
    HeliData& d = m_HeliLd;
    const HoverVehiclePart* pPart = GetHoverPart();
    const int32_t iTakeOff = GetHeliAnim(kHeliAnim_TakeOff), iLand = GetHeliAnim(kHeliAnim_Land);
    const int32_t iOn7 = GetChannelAnim(kChannel_TakeOffLand);
    // Only a take-off or landing clip counts as current. A negative channel value is ruled out
    // first, since it could equal the index of a clip the mesh lacks.
    const int32_t iCur = iOn7 >= 0 && (iOn7 == iTakeOff || iOn7 == iLand) ? iOn7 : -1;
    int32_t iChosen = iCur;
    const bool bDown = pPart != nullptr && (pPart->IsLanding() || pPart->IsLanded());
    // Landing or resting the landing clip plays once; in the air the
    // take-off clip; each marks itself done when it has run.
    const int32_t iAnim = bDown ? iLand : iTakeOff;
    const uint8_t uDone = bDown ? kHeli_LandAnimDone : kHeli_TakeOffAnimDone;
    const uint8_t uOther = bDown ? kHeli_TakeOffAnimDone : kHeli_LandAnimDone;
    // Starting one clip clears the other's done flag, which arms that other clip again. On
    // lift-off the take-off clip is chosen and LandAnimDone is cleared; once the clip has stopped,
    // TakeOffAnimDone is set and nothing restarts it. The next landing finds LandAnimDone clear
    // and plays its clip in turn.
    if (iAnim >= 0 && (d.m_Flags & uDone) == 0) {
      if (iCur != iAnim) {
        iChosen = iAnim;
        d.m_Flags = static_cast<uint8_t>(d.m_Flags & ~uOther);
      } else if (!IsAnimPlaying(kChannel_TakeOffLand, iAnim)) {
        d.m_Flags |= uDone;
      }
    }
    if (iChosen != -1 && iChosen != iCur)
      PlayAnimOnChannel(kChannel_TakeOffLand, iChosen, -1.0f, 1.0f, 1.0f, false);
    // The thrust pose: full right thrust at the clip's start, full left at
    // its end.
    const int32_t iThrust = GetHeliAnim(kHeliAnim_ThrustDir);
    if (HasOccupantZarn() && m_fMaxThrust[0] > 1e-9f && iThrust >= 0) {
      const float c = HelicopterVehicleLocal::Clamp(GetDriveVelocity().x / m_fMaxThrust[0], -1.0f, 1.0f);
      // Maps thrust from 1..-1 onto clip position 0..1: no thrust gives 0.5, half right thrust (c
      // = 0.5) gives 0.25.
      PlayAnimOnChannel(kChannel_ThrustDirection, iThrust, 1.0f - (c + 1.0f) * 0.5f, 1.0f, 0.0f, false);
    } else {
      StopChannel(kChannel_ThrustDirection);
    }
  }
  MobileVehicle::UpdateAnimations(fTime);
}

void HelicopterVehicle::UpdateIdleAnim(float) {
  const bool bBusy = IsOccupiedAnimPlaying();
  const int32_t iCur = IsBusyA() ? -1 : GetMainAnim();
  int32_t iChosen = iCur;
  const int32_t iIdle = GetBaseAnim(kAnim_Idle), iStop = GetHeliAnim(kHeliAnim_StopOccupied);
  const HoverVehiclePart* pPart = GetHoverPart();
  const bool bLanded = pPart != nullptr && pPart->IsLanded();
  const bool bControlled = IsControlled();
  // Spin-down: the turn has passed and the helicopter rests.
  if (!bBusy && HasOccupantZarn() && !bControlled && bLanded && iIdle >= 0 && iCur == iIdle) {
    iChosen = iStop;
    if (iStop >= 0 && iStop != iCur) PlayAnimOnChannel(kChannel_Main, iStop, -1.0f, 1.0f, 1.0f, false);
    PlaySound(kSound_Exit);
  }
  // The spun-down pose stays until the rotor spins up again.
  if (bBusy || (iStop >= 0 && iChosen == iStop) || !IsIdleWithOccupant()) return;
  // An occupied helicopter that is not controlled keeps the rotor's idle clip while airborne and
  // changes to the occupied idle clip only once it has landed.
  int32_t iWanted = -1;
  if (bControlled)
    iWanted = iIdle;
  else if (bLanded)
    iWanted = GetHeliAnim(kHeliAnim_IdleOccupied);
  else if (HasOccupantZarn())
    iWanted = iIdle;
  if (iWanted >= 0 && iWanted != iCur) PlayAnimOnChannel(kChannel_Main, iWanted, -1.0f, 1.0f, 1.0f, true);
}

void HelicopterVehicle::StartFlyTo(const CollisionVec2& target) {
  // Inputs held from before are dropped so that they do not mix with the steering. The flag then
  // stays set until CancelFlyTo clears it; reaching the target does not end the fly-to.
  for (int32_t i : {kInput_Up, kInput_Down, kInput_Left, kInput_Right}) ClearInputValue(i);
  m_HeliLd.m_FlyToTarget[0] = target.x;
  m_HeliLd.m_FlyToTarget[1] = target.y;
  m_HeliLd.m_Flags |= kHeli_FlyTo;
}

void HelicopterVehicle::CancelFlyTo() {
  // LogicUpdate calls this on every tick for a human player's helicopter. Without this early
  // return it would wipe the player's own direction inputs each time.
  if ((m_HeliLd.m_Flags & kHeli_FlyTo) == 0) return;
  for (int32_t i : {kInput_Up, kInput_Down, kInput_Left, kInput_Right}) ClearInputValue(i);
  m_HeliLd.m_Flags = static_cast<uint8_t>(m_HeliLd.m_Flags & ~kHeli_FlyTo);
}

void HelicopterVehicle::UpdateFlyTo() {
  const CollisionVec2 pos = GetPosition();
  const float tx = m_HeliLd.m_FlyToTarget[0], ty = m_HeliLd.m_FlyToTarget[1];
  const float dx = std::fabs(tx - pos.x);
  // These come to 260 units across and 75 units up.
  const float fFar = 1.3f * kFlyToRangeW, fRise = 0.5f * kFlyToRangeH;
  SetInputValue(kInput_Left, 0.0f);
  SetInputValue(kInput_Right, 0.0f);
  // The horizontal dead band is 0: every tick steers.
  const float fTiltDeg = GetTiltAngle() * 180.0f / HelicopterVehicleLocal::kPi;
  // Steers at the target while the tilt is within 10 degrees, or at any tilt when the target is
  // more than 260 units away and state flag 6 is clear. Otherwise the opposite input levels the
  // vehicle: thrust to the left gives a positive tilt, so a tilt of 20 degrees presses Right.
  // These levelling branches are reached only beyond 10 degrees, whatever their own limit of 5
  // says.
  if ((dx > fFar && !GetGadgetParams().m_StateFlags.Get(6)) || std::fabs(fTiltDeg) <= kFlyToAngleRange) {
    SetInputValue(tx > pos.x ? kInput_Right : kInput_Left, 1.0f);
  } else if (fTiltDeg > 5.0f) {
    SetInputValue(kInput_Right, 1.0f);
  } else if (fTiltDeg < -5.0f) {
    SetInputValue(kInput_Left, 1.0f);
  }
  // Only a target more than 75 units higher presses Up: 80 does, 75 does not. Down is not set
  // here, so descent is left to the absence of Up.
  SetInputValue(kInput_Up, ty - pos.y > fRise ? 1.0f : 0.0f);
}

float HelicopterVehicle::DustTargetAt(float fDistance) {
  // Full strength up to 300 units, 0.5 at 450, and nothing from 600 on.
  const float f = HelicopterVehicleLocal::Clamp((fDistance - kDustNear) / (kDustFar - kDustNear), 0.0f, 1.0f);
  return 1.0f - f;
}

void HelicopterVehicle::UpdateDust(bool bRotorRunning) {
  HeliData& d = m_HeliLd;
  float fTarget = 0.0f;
  bool bWant = false;
  if (bRotorRunning) {
    const CollisionVec2 at = GetPosition();
    const float gx = d.m_GroundPoint[0] - at.x, gy = d.m_GroundPoint[1] - at.y;
    fTarget = DustTargetAt(std::sqrt(gx * gx + gy * gy));
    bWant = fTarget > 0.0f;
  }
  // Clears the target but not bWant, which is why the creation test below looks at both.
  if (IsSinking() || GetMeshIndex() == kDestroyedMesh) fTarget = 0.0f;
  EffectsMan* pEffects = EffectsMan::GetInstance();
  const float afGround[2] = {d.m_GroundPoint[0], d.m_GroundPoint[1]};
  if (bWant && fTarget != 0.0f && pEffects != nullptr && d.m_DustEffect == -1) {
    const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // A failed creation leaves -1 behind, so it is tried again on the next tick that still wants
    // dust.
    d.m_DustEffect = pEffects->CreateParticleEffect("PFX_LandHeli", 16, afColour);
    if (d.m_DustEffect != -1) pEffects->StartParticleEffectAt(d.m_DustEffect, afGround, true);
  }
  const float fStep = 2.0f * TaskMan::kLogicStep;
  // The last partial step lands exactly on the target. That keeps the strength within the 0..1
  // that IsValidData accepts, and lets the release below compare with 0 exactly.
  if (std::fabs(fTarget - d.m_DustStrength) <= fStep)
    d.m_DustStrength = fTarget;
  else
    d.m_DustStrength += fTarget > d.m_DustStrength ? fStep : -fStep;
  if (d.m_DustEffect != -1 && pEffects != nullptr) {
    pEffects->SetTargetAlphaOverride(d.m_DustEffect, d.m_DustStrength * 0.08f);
    pEffects->SetPosition2D(d.m_DustEffect, afGround);
  }
  // The effect is let go only after it has faded out fully. Strength has already been stepped by
  // now, so an effect made in this tick is above 0 and survives the test.
  if (d.m_DustStrength == 0.0f && d.m_DustEffect != -1) {
    if (pEffects != nullptr) {
      pEffects->ClearTargetAlphaOverride(d.m_DustEffect);
      pEffects->StopParticleEffect(d.m_DustEffect, true);
      pEffects->DiscardParticleEffect(d.m_DustEffect);
    }
    d.m_DustEffect = -1;
  }
}

float HelicopterVehicle::LogicUpdate(float fLogicalTime) {
  using HelicopterVehicleLocal::Clamp;
  HeliData& d = m_HeliLd;
  const bool bInPlay = IsInPlay(false, false);
  if (bInPlay) {
    if (IsControlled() && HasOccupantZarn()) {
      Zarn* pZarn = GetOccupant();
      const int32_t iTeam = pZarn != nullptr ? pZarn->GetTeamIndex() : -1;
      // Fly-to lasts only while the helicopter is controlled and occupied. An occupant on a human
      // team ends it; a missing occupant pointer or a team of -1 does not.
      if (iTeam != -1 && !MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam))) CancelFlyTo();
    } else {
      CancelFlyTo();
    }
    if ((d.m_Flags & kHeli_FlyTo) != 0) UpdateFlyTo();
  }
  const float fStep = MobileVehicle::LogicUpdate(fLogicalTime);
  HoverVehiclePart* pPart = GetHoverPart();
  // Asked again instead of reusing bInPlay, because the base update has run in between.
  if (IsInPlay(false, false) && pPart != nullptr) {
    float c = 0.0f;
    if (pPart->IsLanding() || pPart->IsLanded())
      c = pPart->GetPartData().m_SurfaceAngle;
    else if (m_fMaxThrust[0] > 1e-9f)
      c = Clamp(GetDriveVelocity().x / m_fMaxThrust[0], -1.0f, 1.0f);
    // Full right thrust with a 30 degree limit gives a tilt of -30 degrees. UpdateFlyTo relies on
    // this sign when it picks the levelling input.
    SetTiltAngle(-(m_fBankMax * c));
    if (!IsInSimulation()) {
      const float a = GetTiltAngle();
      const CollisionVec2 at = GetPosition();
      // The ray runs 1200 units along the vehicle's own downward direction, straight down at zero
      // tilt. An end that is not clipped lies beyond kDustFar and so asks for no dust.
      CollisionVec2 end{at.x + std::sin(a) * 2.0f * kDustFar, at.y - std::cos(a) * 2.0f * kDustFar};
      LandscapeMan::ClipRayToLand(at, end);
      d.m_GroundPoint[0] = end.x;
      d.m_GroundPoint[1] = end.y;
      UpdateDust(IsRotorRunning());
    }
  }
  if (GetMeshIndex() == kDestroyedMesh)
    for (uint32_t i = 0; i < GetNumParts(); ++i) GetPart(i)->SetGravityScale(kWreckGravity);
  return fStep;
}

void HelicopterVehicle::RegisterLogicalRanges() {
  MobileVehicle::RegisterLogicalRanges();
  Property::RegisterLogicalRange(&m_HeliLd, reinterpret_cast<const uint8_t*>(&m_HeliLd) + sizeof(m_HeliLd));
}

bool HelicopterVehicle::IsValidData(const HeliData& d) {
  // The range tests below would let an infinite or NaN coordinate through, so these four are
  // checked on their own. A NaN dust strength already fails its comparisons.
  for (float f : {d.m_GroundPoint[0], d.m_GroundPoint[1], d.m_FlyToTarget[0], d.m_FlyToTarget[1]})
    if (!std::isfinite(f)) return false;
  return (d.m_Flags & ~0x07u) == 0 && d.m_DustEffect >= -1 && d.m_DustStrength >= 0.0f &&
         d.m_DustStrength <= 1.0f;
}

FLOW_DATA_DEFINE_CHAIN(HelicopterVehicle, MobileVehicle, m_HeliLd)
FLOW_DATA_DEFINE_NAMES(HelicopterVehicle, MobileVehicle, m_HeliLd)

uint32_t HelicopterVehicle::RestoreData(const uint8_t* pIn) {
  HeliData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  // Both this block and the base chain are checked before anything is written, so a refusal leaves
  // the vehicle as it was instead of half restored.
  if (!IsValidData(own) || !MobileVehicle::IsValidChain(pIn + kOwnDataSize)) {
    HelicopterVehicleLocal::Report(__LINE__, "HelicopterVehicle: a restored block out of range was refused");
    // The full size is still reported, so a caller that advances by the result steps over the
    // refused data.
    return GetDataSize();
  }
  FlowData::Restore(this, "HelicopterVehicle", &m_HeliLd, pIn, kOwnDataSize);
  return kOwnDataSize + MobileVehicle::RestoreData(pIn + kOwnDataSize);
}

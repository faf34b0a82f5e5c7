// The poser's holding of the creature's equipment: the pose record of the
// equipment's "Poser" block and the gadget phases (draw, hold, hold-idle,
// aim, fire, loop...) timed on the creature's clip lengths.
#include <cmath>
#include <cstring>

#include "game/creatures/ZarnPoser.h"
#include "game/equipment/TweakCache.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

namespace ZarnPoserGadgetLocal {

// Indexed by gadget phase: StartGadgetPhase uses the phase number directly as the clip index, so
// the order of these keys must follow that of the phases.
const char* const kClipKeys[ZarnPoser::kNumGadgetClips] = {
    "?DrawAnim", "?HoldAnim", "?HoldIdleAnim", "?AimAnim",      "?PreFireAnim",
    "?FireAnim", "?PreLoopAnim", "?LoopAnim", "?LeftRightAnim", "?OverlayAnim"};

// When the key cannot be read, rOut keeps its value, so the defaults of a fresh PoseRecord stand.
void ReadText(const QebScript::Datum* pBlock, const char* pszKey, std::string& rOut) {
  XString str;
  if (QebScript::ToString(pBlock, pszKey, str) >= 0) rOut = str.c_str();
}

bool PlayerInputThisTick() {
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr && pStats->HasPlayerActed();
}

}  // namespace ZarnPoserGadgetLocal

void ZarnPoser::ReadPoseRecord(uint32_t uPose) {
  // Starting from a fresh record keeps values of the previous pose from surviving where the new
  // block lacks a key. Pose 0, or one without a block, leaves just the defaults.
  m_Record = PoseRecord();
  m_bRecordChanged = true;  // the next graphical update looks at the gadget mesh again
  const QebScript::Datum* pBlock = uPose != 0 ? TweakCache::GetDatum(uPose) : nullptr;
  if (pBlock == nullptr) return;
  using ZarnPoserGadgetLocal::ReadText;
  PoseRecord& r = m_Record;
  ReadText(pBlock, "ResourceMesh", r.m_Resource);
  ReadText(pBlock, "?AttachmentPoint", r.m_AttachPoint);
  for (uint32_t c = 0; c < kNumGadgetClips; ++c) ReadText(pBlock, ZarnPoserGadgetLocal::kClipKeys[c], r.m_Clips[c]);
  ReadText(pBlock, "FireAnimType", r.m_FireType);
  ReadText(pBlock, "?HatMesh", r.m_HatMesh);
  ReadText(pBlock, "?HatAttachmentPoint", r.m_HatAttachPoint);
  ReadText(pBlock, "GadgetMeshLayer", r.m_MeshLayer);
  QebScript::ToBool(pBlock, "AlwaysShowResourceMesh", r.m_bAlwaysShow);
  QebScript::ToBool(pBlock, "ShowResourceMeshDuringFire", r.m_bShowDuringFire);
  QebScript::ToBool(pBlock, "HoldWhileInvisible", r.m_bHoldWhileInvisible);
  QebScript::ToBool(pBlock, "StayInFiredAnim", r.m_bStayInFired);
  QebScript::ToNumber(pBlock, "DrawDelay", r.m_fDrawDelay);
  QebScript::ToNumber(pBlock, "RecoilTime", r.m_fRecoilTime);
  QebScript::ToNumber(pBlock, "ZarnZOffset", r.m_fZOffset);
  QebScript::ToNumber(pBlock, "HoldIdleWait", r.m_fHoldIdleWait);
  QebScript::ToNumber(pBlock, "RemoveOnCompletionDelay", r.m_fRemoveDelay);
}

// Carries out what SetGadgetPose requested. Without a changed pose or the force flag it returns at
// once, so it can be called repeatedly.
void ZarnPoser::RefreshGadgetPose() {
  Data& d = m_Ld;
  if (d.m_RequestedPose == d.m_ShownPose && !d.m_ForceRefresh) return;
  d.m_ForceRefresh = 0;
  // A new pose cancels a removal asked for the old one, which would otherwise clear the new
  // gadget.
  d.m_PendingRemoval = 0;
  d.m_ShownPose = d.m_RequestedPose;
  ReadPoseRecord(d.m_ShownPose);
  const PoseRecord& r = m_Record;
  d.m_DepthOffset = r.m_fZOffset;
  d.m_AlwaysShow = r.m_bAlwaysShow ? 1 : 0;
  d.m_ShowDuringFire = r.m_bShowDuringFire ? 1 : 0;
  d.m_DrawDelay = r.m_fDrawDelay;
  d.m_HoldIdleWait = r.m_fHoldIdleWait;
  d.m_AimRamp = d.m_HoldTimer = 0.0f;
  d.m_HasHoldIdle = r.m_Clips[kHoldIdle].empty() ? 0 : 1;
  // The old clip indices must be copied before the loop below overwrites them.
  std::memcpy(m_aiPrevGadgetClips, d.m_GadgetClips, sizeof(m_aiPrevGadgetClips));
  const bool bLib = m_pAnimClipLibrary != nullptr;
  for (uint32_t c = 0; c < kNumGadgetClips; ++c)
    d.m_GadgetClips[c] = (bLib && !r.m_Clips[c].empty()) ? FindClip(r.m_Clips[c].c_str()) : kInvalidAnimID;
  d.m_HoldWhileInvisible = r.m_bHoldWhileInvisible ? 1 : 0;
  d.m_StayInFired = r.m_bStayInFired ? 1 : 0;
  // A record without an aim clip can only fire once, whatever it says.
  if (r.m_Clips[kAim].empty() || r.m_FireType == "OneShot") {
    d.m_FireMode = 2;
  } else if (r.m_FireType == "Aimed" || r.m_FireType == "PoweredAimed") {
    d.m_FireMode = 4;
    d.m_AimTime = r.m_fRecoilTime;
    d.m_Powered = r.m_FireType == "PoweredAimed" ? 1 : 0;
  } else if (r.m_FireType == "Looping") {
    d.m_FireMode = 0;
  } else {
    QEB_ASSERT(!"INVALID FIREANIMTYPE!!!!");
  }
  d.m_OverlayClipFound = 0;
  d.m_OverlayClip = -1;
  d.m_OverlayClipTime = 0.0f;
  d.m_Held = 1;
  // Only a flag is set here; the next UpdateGadgetLogical starts the draw.
  if (d.m_Action == kIdle) d.m_DrawRestart = 1;
  m_bGadgetWeightsDirty = true;
  m_bGadgetChanged = true;
}

void ZarnPoser::ClearGadgetPose() {
  Data& d = m_Ld;
  // Requested and shown pose are zeroed together. If they differed, the next RefreshGadgetPose
  // would take that for a new request and set the gadget as held again.
  d.m_RequestedPose = d.m_ShownPose = 0;
  d.m_Held = 0;
  d.m_PendingRemoval = 0;
  m_Record = PoseRecord();
  m_bRecordChanged = true;
  m_bGadgetWeightsDirty = true;
}

void ZarnPoser::CarryOutPendingRemoval() {
  if (!m_Ld.m_PendingRemoval) return;
  m_Ld.m_GadgetPhase = kNoGadget;
  ClearGadgetPose();
}

// Reads the current phase, so m_GadgetPhase must be set before the call. A phase whose clip is
// missing lasts as long as the breathe clip, so it still runs for a time and then moves on.
// Waiting for the draw has no clip, only the delay as its length.
void ZarnPoser::StartGadgetPhase(float fWeight) {
  Data& d = m_Ld;
  Slot& s = d.m_GadgetSlot;
  const uint32_t p = d.m_GadgetPhase;
  if (p < kNumGadgetClips) {
    s.m_iClip = d.m_GadgetClips[p];
    s.m_fLength = s.m_iClip != kInvalidAnimID ? GetClipLength(s.m_iClip) : Len(kClip_Breathe);
  } else if (p == kAwaitDraw) {
    s.m_iClip = kInvalidAnimID;
    s.m_fLength = d.m_DrawDelay;
  } else {
    QEB_ASSERT(!"no clip for this gadget phase");
    return;
  }
  s.m_fTime = 0.0f;
  s.m_fWeight = fWeight;
  s.m_fSpeed = 1.0f;
}

// With the gadget in kHold the phase becomes kNoGadget at once. In kFire only m_Held drops: when
// the fire ends, UpdateGadgetLogical moves to kHold and, in the same call, sees that nothing is
// held and goes on to kNoGadget.
void ZarnPoser::PutAwayGadget() {
  Data& d = m_Ld;
  d.m_Held = 0;
  StopGadgetSounds();
  // A fire under way plays out; the next update then puts the gadget away.
  if (d.m_GadgetPhase != kPreFire && d.m_GadgetPhase != kFire && d.m_GadgetPhase != kPreLoop)
    d.m_GadgetPhase = kNoGadget;
}

void ZarnPoser::AwaitDraw() {
  m_Ld.m_GadgetPhase = kAwaitDraw;
  StartGadgetPhase(1.0f);
}

void ZarnPoser::GadgetDraw() {
  if (IsInSimulation() || m_Ld.m_GadgetPhase == kDraw) return;
  m_Ld.m_GadgetPhase = kDraw;
  StartGadgetPhase(1.0f);
}

void ZarnPoser::GadgetHold() {
  if (IsInSimulation()) return;
  m_Ld.m_GadgetPhase = kHold;
  StartGadgetPhase(1.0f);
}

void ZarnPoser::GadgetPreFire() {
  if (IsInSimulation() || m_Ld.m_GadgetPhase == kPreFire) return;
  m_Ld.m_GadgetPhase = kPreFire;
  StartGadgetPhase(1.0f);
  m_bGadgetWeightsDirty = true;
}

void ZarnPoser::GadgetFire() {
  if (IsInSimulation()) return;
  // A second fire during the first is ignored, unless the pose stays in its fired animation; then
  // the clip starts over.
  if (m_Ld.m_GadgetPhase == kFire && !m_Record.m_bStayInFired) return;
  SetAction(kIdle);
  m_Ld.m_GadgetPhase = kFire;
  StartGadgetPhase(1.0f);
}

void ZarnPoser::GadgetPreLoop() {
  if (IsInSimulation() || m_Ld.m_GadgetPhase == kPreLoop || m_Ld.m_GadgetPhase == kLoop) return;
  SetAction(kIdle);
  m_Ld.m_GadgetPhase = kPreLoop;
  StartGadgetPhase(1.0f);
}

void ZarnPoser::GadgetLoop() {
  if (IsInSimulation() || m_Ld.m_GadgetPhase == kLoop) return;
  SetAction(kIdle);
  // A pre-loop under way is not cut short, since the update enters kLoop by itself when that clip
  // ends.
  if (m_Ld.m_GadgetPhase == kPreLoop) return;
  m_Ld.m_GadgetPhase = kLoop;
  StartGadgetPhase(1.0f);
}

void ZarnPoser::GadgetLeftRight() {
  if (IsInSimulation() || m_Ld.m_GadgetPhase == kLeftRight) return;
  SetAction(kIdle);
  m_Ld.m_GadgetPhase = kLeftRight;
  StartGadgetPhase(1.0f);
}

// Nothing is removed yet. UpdateGadgetLogical clears the pose once the gadget is no longer held
// and its phase is kNoGadget.
void ZarnPoser::RemoveGadgetLater() {
  if (IsInSimulation()) return;
  m_Ld.m_PendingRemoval = 1;
  m_Ld.m_PendingRemovalTime = Now();
}

void ZarnPoser::SetGadgetPose(uint32_t uPose, bool bForce) {
  if (IsInSimulation()) return;
  m_Ld.m_RequestedPose = uPose;
  m_Ld.m_ForceRefresh = bForce ? 1 : 0;
}

void ZarnPoser::SetAimParameter(float x) {
  if (IsInSimulation()) return;
  // Stored inverted: 0.25 becomes 0.75.
  m_Ld.m_AimParam = 1.0f - x;
}

void ZarnPoser::SetMeshRotation(float x, float y, float z) {
  if (IsInSimulation()) return;
  m_Ld.m_MeshRot[0] = x;
  m_Ld.m_MeshRot[1] = y;
  m_Ld.m_MeshRot[2] = z;
}

void ZarnPoser::SetJetThrust(bool bOn) {
  if (IsInSimulation()) return;
  m_Ld.m_JetThrust = bOn ? 1 : 0;
}

void ZarnPoser::SetTorchAngle(bool bOn, float fDegrees) {
  if (IsInSimulation()) return;
  const float fSize = std::fabs(fDegrees);
  // Sizes from 45 to 135 degrees are kept, others snap to a right angle on the same side: 30 gives
  // 90, -150 gives -90, -60 stays. Zero gives -90, and the negated test sends NaN there too.
  if (!(fSize >= 45.0f && fSize <= 135.0f)) fDegrees = fDegrees > 0.0f ? 90.0f : -90.0f;
  m_Ld.m_TorchOn = bOn ? 1 : 0;
  m_Ld.m_TorchAngle = fDegrees;
}

void ZarnPoser::UpdateGadgetLogical(float dt) {
  Data& d = m_Ld;
  Slot& s = d.m_GadgetSlot;
  if (d.m_DrawRestart) {
    d.m_DrawRestart = 0;
    d.m_GadgetPhase = kDraw;
    StartGadgetPhase(1.0f);
  }
  // Phase changes are noted before the switch runs, so one made during this update is seen in the
  // next. This is how kLeftRight learns which phase came before it.
  if (static_cast<int32_t>(d.m_GadgetPhase) != d.m_LastPhase) {
    d.m_PrevPhase = d.m_LastPhase;
    d.m_LastPhase = static_cast<int32_t>(d.m_GadgetPhase);
  }
  d.m_OverlayTime = d.m_Overlay ? d.m_OverlayTime + dt : 0.0f;
  const bool bInput = ZarnPoserGadgetLocal::PlayerInputThisTick();
  auto toPhase = [this, &d](uint32_t p) {
    d.m_GadgetPhase = p;
    StartGadgetPhase(1.0f);
  };
  switch (d.m_GadgetPhase) {
    case kDraw:
      s.m_fTime += s.m_fSpeed * dt;
      if (s.m_fTime >= s.m_fLength) {
        d.m_AimRamp = d.m_HoldTimer = 0.0f;
        toPhase(kHold);
        PlayGadgetSound(1);
      }
      break;
    case kHold:
      s.m_fTime += s.m_fSpeed * dt;
      if (s.m_fTime >= s.m_fLength) s.m_fTime = 0.0f;
      d.m_AimRamp += dt;
      // Any player input restarts the wait. The hold-idle clip starts only if the pose names one
      // and the timer has passed m_HoldIdleWait.
      d.m_HoldTimer = bInput ? 0.0f : d.m_HoldTimer + dt;
      if (d.m_HasHoldIdle && d.m_HoldTimer > d.m_HoldIdleWait) {
        d.m_AimRamp = 0.0f;
        toPhase(kHoldIdle);
      }
      break;
    case kHoldIdle:
      s.m_fTime += s.m_fSpeed * dt;
      if (bInput || s.m_fTime >= s.m_fLength) {
        d.m_AimRamp = d.m_HoldTimer = 0.0f;
        toPhase(kHold);
      }
      break;
    case kPreFire:
      s.m_fTime += s.m_fSpeed * dt;
      if (s.m_fTime >= s.m_fLength) GadgetFire();
      break;
    case kFire:
      // Set anew on every update, so a change of m_PowerTime during the shot moves its end;
      // powered shots last at least 0.1 seconds.
      if (d.m_FireMode == 4) s.m_fLength = d.m_Powered ? std::max(d.m_PowerTime, 0.1f) : d.m_AimTime;
      // The update that reaches the length only advances the time; the next one leaves the phase.
      // With length 1.0 and dt 0.5, two updates reach 1.0 and the third ends the fire.
      if (s.m_fTime < s.m_fLength) {
        s.m_fTime += s.m_fSpeed * dt;
      } else if (!d.m_StayInFired) {
        d.m_AimRamp = d.m_HoldTimer = 0.0f;
        toPhase(kHold);
        // Must follow the change to kHold, because PutAwayGadget leaves the phase alone while it
        // is kFire.
        if (d.m_FireMode == 2) PutAwayGadget();
      }
      break;
    case kPreLoop:
      s.m_fTime += s.m_fSpeed * dt;
      if (s.m_fTime >= s.m_fLength) toPhase(kLoop);
      break;
    case kLoop:
      s.m_fTime += s.m_fSpeed * dt;
      // The remainder is kept so the loop runs on smoothly: with length 0.5, 0.58 becomes 0.08. If
      // one step spans more than a whole clip, the next line restarts it: 1.3 becomes 0.8, then 0.
      if (s.m_fTime >= s.m_fLength) s.m_fTime -= s.m_fLength;
      if (s.m_fTime >= s.m_fLength) s.m_fTime = 0.0f;
      break;
    case kLeftRight:
      s.m_fTime += s.m_fSpeed * dt;
      if (s.m_fTime >= s.m_fLength) {
        const int32_t iPrev = d.m_PrevPhase;
        StartGadgetPhase(1.0f);
        d.m_GadgetPhase = (iPrev >= 0 && iPrev <= static_cast<int32_t>(kNoGadget)) ? static_cast<uint32_t>(iPrev)
                                                                                     : kNoGadget;
      }
      break;
    case kAwaitDraw:
      s.m_fTime += s.m_fSpeed * dt;
      if (s.m_fTime >= d.m_DrawDelay) {
        d.m_WalkStop = 0;
        toPhase(kDraw);
      }
      break;
    default:
      break;
  }
  // Once the gadget is not held, pre-fire, fire and pre-loop may finish, while other phases end
  // here. A pending removal waits until the phase is kNoGadget, so the pose record lasts as long
  // as the shot that uses it.
  if (!d.m_Held) {
    const uint32_t p = d.m_GadgetPhase;
    if (p != kPreFire && p != kFire && p != kPreLoop && p != kNoGadget) {
      StopGadgetSounds();
      d.m_GadgetPhase = kNoGadget;
    }
    if (d.m_GadgetPhase == kNoGadget) CarryOutPendingRemoval();
  }
}

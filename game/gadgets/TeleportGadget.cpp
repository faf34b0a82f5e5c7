/*
 * Runs a gadget that moves its owner to a place picked with the target cursor. UpdateGadget drives
 * a state number: it starts the helper, lets UpdateTargeting pick the place, then hands the
 * waiting states to TimedStep, which acts when a delay runs out. Requests to the owner travel as
 * flags and values in GadgetParams, and the fit test is answered one tick later, so m_TeleLd keeps
 * the place last sent. That block also holds the pending sound flags that LogicUpdate plays and
 * clears. Positions in m_TeleLd have y up; the owner's have y down, hence the sign changes.
 */
#include "game/gadgets/TeleportGadget.h"

#include <cmath>
#include <cstring>

#include "common/worldsystem/WS_System.h"
#include "game/audio/SoundMan.h"
#include "game/effects/EffectsMan.h"
#include "game/frontend/UISettings.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/gadgets/GadgetKindData.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/DestructibleEntity.h"
#include "qeb/xmath/XVector2.h"

inline constexpr GUID CLSID_TeleportGadget = {
    0xBAE38ADC, 0x4629, 0x4974, {0xAB, 0x82, 0x09, 0xCD, 0xAF, 0x41, 0x41, 0x2C}};

static const QebClassInfo s_TeleportGadgetInfo = {
    "TeleportGadget", 0,      sizeof(TeleportGadget), &CLSID_TeleportGadget, &g_GameUnit, 0, 0, 0,
    nullptr,          nullptr};
XEntityClass TeleportGadget::c_class(&s_TeleportGadgetInfo, &BaseGadget::c_class,
                                     &QebCreateTracked<TeleportGadget>, kCategoryEntity, nullptr);

namespace TeleportGadgetLocal {
// Bit numbers in m_RequestFlags. A request bit goes with its own values: velocity with
// m_OutVelX/Y, position with m_OutPosX/Y, interest with m_OutState, and the fit test with
// m_OutVecX/Y.
constexpr int32_t kReqVelocity = 6, kReqPosition = 7, kReqPositionTest = 8, kReqPositionForce = 9,
                  kReqInterest = 21, kReqTest = 22;
constexpr int32_t kStateGravity = 7;
// Bits of m_OwnerFlags. Fits and OnRope are read here as the owner's answers, while LetGo is
// written here to ask it to leave the rope.
constexpr int32_t kOwnerFits = 10, kOwnerLetGo = 13, kOwnerOnRope = 14;
constexpr int32_t kInterestNone = 2, kInterestVeryHigh = 9;
const char* const kRejectSound = "Zarns/HUD/Crafting_Reject";
// Indexed by delay number. AdvanceState finds the same index as state minus kTeleport_BeforeOut,
// so the delay order must follow the order of the waiting states.
const char* const kDelayKeys[TeleportGadget::kNumDelays] = {"PreTeleportOutDelay", "FireAnimDelay",
                                                            "TeleportOutDelay",    "PreTeleportInDelay",
                                                            "TeleportInDelay",     "SuspendedZarnDuration"};
// Select reads the delays in this order.
constexpr int32_t kReadOrder[TeleportGadget::kNumDelays] = {
    TeleportGadget::kDelay_PreTeleportOut, TeleportGadget::kDelay_TeleportOut,
    TeleportGadget::kDelay_PreTeleportIn,  TeleportGadget::kDelay_TeleportIn,
    TeleportGadget::kDelay_FireAnim,       TeleportGadget::kDelay_Suspended};
// The owner is put at a place at once, without a free-space test.
void PutOwnerAt(GadgetParams& rParams, float fLegacyX, float fLegacyY) {
  rParams.m_RequestFlags.Set(kReqPosition, true);
  rParams.m_RequestFlags.Set(kReqPositionForce, true);
  // The test bit is cleared because UpdateTargeting uses a tested place, whereas this placement
  // must happen unconditionally. Callers pass y already negated.
  rParams.m_RequestFlags.Set(kReqPositionTest, false);
  rParams.m_OutPosX = fLegacyX;
  rParams.m_OutPosY = fLegacyY;
}
void EnableHudActivity(TeleportGadget* pGadget, bool bOn) {
  if (ZarnHUDMan* pHud = ZarnHUDMan::GetInstance(); pHud != nullptr && !pGadget->IsInSimulation())
    pHud->SetActivityEnabled(bOn);
}

void SetInterest(GadgetParams& rParams, int32_t iInterest) {
  rParams.m_RequestFlags.Set(kReqInterest, true);
  rParams.m_OutState = iInterest;
}
}  // namespace TeleportGadgetLocal

// Clears the block as raw bytes, padding included, since ChecksumText hands it on by address and
// size.
TeleportGadget::TeleportGadget() { std::memset(&m_TeleLd, 0, sizeof(m_TeleLd)); }

void TeleportGadget::Initialize() {
  BaseGadget::Initialize();
  TeleportData& d = m_TeleLd;
  d.m_Timer = 0.0f;
  d.m_State = kTeleport_Start;
  d.m_RejectSoundPending = d.m_InSoundPending = d.m_OutSoundPending = 0;
  d.m_OutX = d.m_OutY = d.m_LastTestX = d.m_LastTestY = 0.0f;
  for (int32_t i = kDelay_PreTeleportOut; i <= kDelay_TeleportIn; ++i) m_afDelays[i] = 1.0f;
}

void TeleportGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  m_TeleLd.m_State = kTeleport_Start;
  for (int32_t i : TeleportGadgetLocal::kReadOrder) {
    // Cleaning the value here also keeps m_Timer finite, which IsValidData demands. A delay of
    // -0.5 becomes 0, and an infinite one does too.
    ReadTweakValue(TeleportGadgetLocal::kDelayKeys[i], m_afDelays[i]);
    // A wait that is no number would never run out: it counts as none.
    if (!std::isfinite(m_afDelays[i]) || m_afDelays[i] < 0.0f) m_afDelays[i] = 0.0f;
  }
}

void TeleportGadget::Deselect(GadgetParams* pParams) {
  BaseGadget::Deselect(pParams);
  Abort();
  if (!IsInSimulation())
    if (UISettings* pSettings = UISettings::GetInstance()) pSettings->ClearTargetPosition();
}

void TeleportGadget::CancelHelpers() {
  BaseGadget::CancelHelpers();
  Abort();
}

// A sequence that has already reached Done is left alone, so a normal finish is not torn down a
// second time.
void TeleportGadget::OnTurnEnding() {
  if (m_TeleLd.m_State != kTeleport_Done) Abort();
}

// Ends the sequence from whatever state it is in. Each step checks that there is something to
// undo, so repeated calls are harmless, as when a cancel goes through Deselect. Turn statistics
// and the camera activity are touched outside simulations only.
void TeleportGadget::Abort() {
  if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
  ResetOwnerPose();
  if (!IsInSimulation()) {
    BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    if (pStats != nullptr && pStats->IsEquipInUse()) pStats->SetEquipInUse(false);
    if (HasActivity()) {
      SetActivityFlag(false);
      RemoveActivity();
    }
  }
  m_TeleLd.m_State = kTeleport_Done;
}

// Moves on by exactly one state and starts that state's wait. The deadline counts from the current
// time, not from the previous deadline, so a late tick pushes the later steps back as well.
// Entering BeforeOut at time 12.0 with a first delay of 0.5 sets the timer to 12.5.
void TeleportGadget::AdvanceState(float fOwnerTime) {
  TeleportData& d = m_TeleLd;
  if (d.m_State < kTeleport_Start || d.m_State >= kTeleport_Done) {
    Report(__LINE__, "Unknown Teleport State!");
    return;
  }
  ++d.m_State;
  if (d.m_State >= kTeleport_BeforeOut && d.m_State <= kTeleport_Suspended)
    d.m_Timer = fOwnerTime + m_afDelays[d.m_State - kTeleport_BeforeOut];
  else if (d.m_State == kTeleport_Done)
    d.m_Timer = 0.0f;
}

// The cavern bounds are checked against the given point, edges included, and a NaN coordinate
// fails there. The final flag does not depend on fX and fY: it is the owner's answer to the
// previous test, stored by UpdateTargeting before it calls the helper.
bool TeleportGadget::IsValidTarget(float fX, float fY) {
  const WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld != nullptr && const_cast<WS_System*>(pWorld)->GetWorldInfo().m_bIsCavern) {
    const CollisionRect r = DestructibleEntity::GetWorldBounds();
    if (!(fX >= r.left && fX <= r.right && fY >= r.bottom && fY <= r.top)) return false;
  }
  return m_TeleLd.m_bValidTarget != 0;
}

void TeleportGadget::HoldStill(GadgetParams& rParams) {
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, false);
}

// Switching gravity off is not enough to hold the owner, because it would keep the speed it had;
// the zero velocity request stops it.
void TeleportGadget::Float(GadgetParams& rParams) {
  rParams.m_StateFlags.Set(TeleportGadgetLocal::kStateGravity, false);
  rParams.m_RequestFlags.Set(TeleportGadgetLocal::kReqVelocity, true);
  rParams.m_OutVelX = rParams.m_OutVelY = 0.0f;
}

void TeleportGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  TeleportData& d = m_TeleLd;
  // An interrupted owner only ends the sequence: the helper, the camera and
  // the completion stay as they are.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) d.m_State = kTeleport_Done;
  if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
  switch (d.m_State) {
    case kTeleport_Start:
      UpdateOwnerPose(rParams);
      // Until the helper has been given its tweak data the state stays at Start, and this is tried
      // again on each update.
      if (m_pTargetHelper != nullptr && m_pTargetHelper->IsSetUp()) {
        m_pTargetHelper->StartTargeting(&m_Callback, IsChainedSubGadget(), false);
        AdvanceState(rParams.m_Time);
        HoldStill(rParams);
      }
      break;
    case kTeleport_Targeting:
      UpdateTargeting(rParams);
      break;
    case kTeleport_Done:
      ResetOwnerPose();
      break;
    default:
      if (d.m_State > kTeleport_Done || d.m_State < kTeleport_Start)
        Report(__LINE__, "Unknown Teleport State!");
      else
        TimedStep(rParams);
      break;
  }
}

// Order matters here: read the answer to the last test, send the next test, run the helper, and
// only then overwrite the last tested place.
void TeleportGadget::UpdateTargeting(GadgetParams& rParams) {
  using namespace TeleportGadgetLocal;
  TeleportData& d = m_TeleLd;
  TargetHelper* pHelper = m_pTargetHelper;
  if (pHelper == nullptr) return;
  if (pHelper->IsCancelled()) Deselect(&rParams);
  d.m_bValidTarget = rParams.m_OwnerFlags.Get(kOwnerFits) ? 1 : 0;
  const float px = pHelper->GetTargetX(), py = pHelper->GetTargetY();
  // The owner tests whether the creature fits there and answers next tick.
  rParams.m_RequestFlags.Set(kReqTest, true);
  rParams.m_OutVecX = px;
  rParams.m_OutVecY = -py;
  HoldStill(rParams);
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if ((pStats != nullptr && pStats->GetTurnTime() <= 1.0f) || IsDamageTakenThisTurn()) {
    Abort();
    return;
  }
  UpdateOwnerPose(rParams);
  // A gadget chained under another may deploy in mid-air; otherwise the owner must stand on the
  // ground.
  const bool bDeployable =
      CanDeploy(rParams) && (IsChainedSubGadget() || rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround));
  const bool bFinished = pHelper->UpdateTargeting();
  if (bFinished) {
    if (bDeployable && d.m_bValidTarget != 0) {
      if (rParams.m_OwnerFlags.Get(kOwnerOnRope)) {
        // Off the rope first; a later tick accepts.
        rParams.m_OwnerFlags.Set(kOwnerLetGo, true);
        return;
      }
      if (pHelper->IsCancelled()) {
        Abort();
      } else {
        OnDeployed();
        TallyDeployment();
        // Leaving Targeting freezes m_bValidTarget, since this method no longer runs in the later
        // states.
        AdvanceState(rParams.m_Time);
        Accept(rParams);
      }
    } else {
      // The select press has ended the helper's targeting, so it must be restarted for the player
      // to choose again.
      pHelper->RestartTargeting();
      d.m_RejectSoundPending = 1;
    }
  } else if (pHelper->IsInvalidSelection()) {
    d.m_RejectSoundPending = 1;
  }
  pHelper->UpdateHudCursor();
  HoldStill(rParams);
  // Must come after Accept, which needs the older pair. If (100, 50) was sent last tick and the
  // cursor is now at (120, 50), the answer just read belongs to (100, 50), and that becomes the
  // destination.
  d.m_LastTestX = px;
  d.m_LastTestY = py;
}

void TeleportGadget::Accept(GadgetParams& rParams) {
  TeleportData& d = m_TeleLd;
  if (IsInSimulation()) Report(__LINE__, "!IsInSimulation()");
  // The camera follows the teleport, and the turn waits for it.
  if (!HasActivity()) CreateActivity();
  SetActivityInterest(Interest::kInterest_Max);
  if (HasActivity()) SetActivityFlag(true);
  SetTrackPosition(rParams.m_PosX, -rParams.m_PosY);
  // The place whose test answer was just read: the one sent last tick.
  d.m_DestX = d.m_LastTestX;
  d.m_DestY = d.m_LastTestY;
}

// Takes world coordinates with y up. A missing or empty tweak text simply means no effect.
void TeleportGadget::SpawnEffect(const char* pszKey, float fX, float fY) {
  if (IsInSimulation()) return;
  std::string strEffect;
  if (!ReadTweakText(pszKey, strEffect) || strEffect.empty()) return;
  if (EffectsMan* pEffects = EffectsMan::GetInstance()) {
    const float afAt[2] = {fX, fY};
    const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    pEffects->SpawnTransientParticle(strEffect.c_str(), 4, afAt, afColour);
  }
}

// Performs at most one step per tick, even when delays are 0, so the owner gets a tick to act on
// each set of requests.
void TeleportGadget::TimedStep(GadgetParams& rParams) {
  using namespace TeleportGadgetLocal;
  TeleportData& d = m_TeleLd;
  if (m_pTargetHelper != nullptr) m_pTargetHelper->UpdateHudCursor();
  HoldStill(rParams);
  if (d.m_State >= kTeleport_BeforeIn) Float(rParams);
  // With a timer of 12.5, a tick at 12.4 waits and one at 12.5 goes on.
  if (rParams.m_Time < d.m_Timer) return;
  const int32_t iState = d.m_State;
  // The state is saved before advancing, so each case below names the wait that has just ended,
  // while the timer already belongs to the next one.
  AdvanceState(rParams.m_Time);
  switch (iState) {
    case kTeleport_BeforeOut:
      StartOwnerFirePose();
      break;
    case kTeleport_FireAnim:
      d.m_OutSoundPending = 1;
      // The departure place is kept because the sound is played later from LogicUpdate, when the
      // owner may already have been moved.
      d.m_OutX = rParams.m_PosX;
      d.m_OutY = -rParams.m_PosY;
      SpawnEffect("TeleportOutPFX", d.m_OutX, d.m_OutY);
      break;
    case kTeleport_Out:
      SetInterest(rParams, kInterestNone);
      // The HUD's activity indicator stays off while the owner is away.
      TeleportGadgetLocal::EnableHudActivity(this, false);
      PutOwnerAt(rParams, kParkedX, -d.m_DestY);
      // Float did not run this tick, as the state was still Out when it was checked, so gravity is
      // switched off here for the first parked tick.
      rParams.m_StateFlags.Set(kStateGravity, false);
      // The camera is pointed at the destination rather than at the parked owner.
      m_Ld.m_TrackX = d.m_DestX;
      m_Ld.m_TrackY = d.m_DestY;
      break;
    case kTeleport_BeforeIn:
      if (m_pTargetHelper != nullptr) m_pTargetHelper->EndTargeting();
      SpawnEffect("TeleportInPFX", d.m_DestX, d.m_DestY);
      d.m_InSoundPending = 1;
      break;
    case kTeleport_In:
      if (d.m_bValidTarget == 0) Report(__LINE__, "m_Ld.m_bValidTarget");
      // A destination of (100, 50) is requested as (100, -50) in the owner's coordinates.
      PutOwnerAt(rParams, d.m_DestX, -d.m_DestY);
      SetInterest(rParams, kInterestVeryHigh);
      break;
    case kTeleport_Suspended:
      TeleportGadgetLocal::EnableHudActivity(this, true);
      // Overrides the Float call made earlier in this same tick, so the owner falls normally
      // again.
      rParams.m_StateFlags.Set(kStateGravity, true);
      if (HasActivity()) {
        SetActivityFlag(false);
        RemoveActivity();
      }
      if (IsInSimulation()) Report(__LINE__, "!IsInSimulation()");
      OnCompletion();
      break;
    default:
      break;
  }
}

// Plays the sounds the state steps asked for, once per request. A flag is cleared even when the
// tweak names no sound, so it does not linger.
float TeleportGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = BaseGadget::LogicUpdate(fLogicalTime);
  if (IsInSimulation()) return fDelay;
  TeleportData& d = m_TeleLd;
  std::string strSound;
  if (d.m_RejectSoundPending != 0) {
    SoundMan::PlaySound(TeleportGadgetLocal::kRejectSound);
    d.m_RejectSoundPending = 0;
  }
  if (d.m_InSoundPending != 0) {
    if (ReadTweakText("TeleportInSound", strSound) && !strSound.empty())
      SoundMan::PlaySoundAt(strSound.c_str(), XVector2f{d.m_DestX, d.m_DestY});
    d.m_InSoundPending = 0;
  }
  if (d.m_OutSoundPending != 0) {
    if (ReadTweakText("TeleportOutSound", strSound) && !strSound.empty())
      SoundMan::PlaySoundAt(strSound.c_str(), XVector2f{d.m_OutX, d.m_OutY});
    d.m_OutSoundPending = 0;
  }
  return fDelay;
}

// Accepts a restored block only if its floats are finite, its state lies between Start and Done
// inclusive, and its flags are 0 or 1. An unknown state would otherwise reach the switch and the
// delay index.
bool TeleportGadget::IsValidData(const TeleportData& d) {
  const float afFloats[] = {d.m_DestX, d.m_DestY,     d.m_Timer,    d.m_OutX,
                            d.m_OutY,  d.m_LastTestX, d.m_LastTestY};
  for (float f : afFloats)
    if (!std::isfinite(f)) return false;
  return d.m_State >= kTeleport_Start && d.m_State <= kTeleport_Done && d.m_bValidTarget <= 1 &&
         d.m_RejectSoundPending <= 1 && d.m_InSoundPending <= 1 && d.m_OutSoundPending <= 1;
}

FLOW_DATA_DEFINE_CHAIN(TeleportGadget, BaseGadget, m_TeleLd)

uint32_t TeleportGadget::RestoreData(const uint8_t* pIn) {
  return GadgetKindData::Restore(this, "TeleportGadget", m_TeleLd, &TeleportGadget::IsValidData, pIn);
}

std::string TeleportGadget::GetDataMemberName(uint32_t uOffset) {
  return GadgetKindData::MemberName(this, "TeleportGadget", kOwnDataSize, uOffset);
}

void TeleportGadget::GetChecksumText(std::string& strOut) {
  strOut = GadgetKindData::ChecksumText(this, &m_TeleLd, kOwnDataSize);
}

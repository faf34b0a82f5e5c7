/*
 * Drives a canopy through four states: closed, open, closing and done. Select reads the tweaks and
 * starts at closed; UpdateGadget then runs the handler of the current state once a tick, and the
 * handlers answer through flags and output fields in GadgetParams. UpdateOpen turns the movement
 * inputs into a force, and closing takes one pass that gives friction and wind back and reports
 * completion. Sounds are left as pending flags with a position, which LogicUpdate plays later.
 * State, tweaks and flags share one plain data block, which is what gets restored and checksummed.
 */
#include "game/gadgets/ParachuteGadget.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/gadgets/GadgetChainBlock.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/GadgetKindData.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xmath/XVector2.h"

inline constexpr GUID CLSID_ParachuteGadget = {
    0x4BC2A6C9, 0xD207, 0x421A, {0xBD, 0x04, 0xDA, 0xC2, 0xE7, 0xBD, 0x7A, 0xC3}};

static const QebClassInfo s_ParachuteGadgetInfo = {
    "ParachuteGadget", 0,      sizeof(ParachuteGadget), &CLSID_ParachuteGadget, &g_GameUnit, 0, 0, 0,
    nullptr,           nullptr};
XEntityClass ParachuteGadget::c_class(&s_ParachuteGadgetInfo, &BaseGadget::c_class,
                                      &QebCreateTracked<ParachuteGadget>, kCategoryEntity, nullptr);

namespace ParachuteGadgetLocal {
// The kReq numbers index m_RequestFlags: kReqForce goes with m_OutForceX and m_OutForceY,
// kReqInterest with m_OutState. The constants below belong to other sets (state, owner and input
// flags), so a number means nothing without its set.
constexpr int32_t kReqAirFriction = 0, kReqWind = 2, kReqForce = 5, kReqInterest = 21, kReqOpen = 27;
constexpr int32_t kStateOpen = 8;
constexpr int32_t kOwnerRopeHeld = 2, kOwnerLetGo = 13, kOwnerOnRope = 14;
constexpr int32_t kInputNoWalk = 4;
constexpr int32_t kInterestHigh = 9;
}  // namespace ParachuteGadgetLocal

ParachuteGadget::ParachuteGadget() {
  // Zero is also kParachuteState_Closed, so the gadget counts as closed before the first Select.
  std::memset(&m_ChuteLd, 0, sizeof(m_ChuteLd));
  m_ChuteLd.m_Falls = 1;
}

void ParachuteGadget::Initialize() {
  BaseGadget::Initialize();
  m_ChuteLd.m_OpenSoundPending = m_ChuteLd.m_CloseSoundPending = 0;
  m_ChuteLd.m_SoundX = m_ChuteLd.m_SoundY = 0.0f;
}

void ParachuteGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  ParachuteData& d = m_ChuteLd;
  d.m_State = kParachuteState_Closed;
  d.m_SteerLeft = d.m_SteerRight = d.m_Lift = d.m_Sink = 0.0f;
  bool bFalls = true;
  ReadTweakBool("Falls", bFalls);
  d.m_Falls = bFalls ? 1 : 0;
  ReadTweakValue("ParachuteControl", d.m_Control);
  ReadTweakValue("ParachuteUpControl", d.m_UpControl);
  ReadTweakValue("ParachuteDownControl", d.m_DownControl);
  ReadTweakValue("ParachuteDrag", d.m_Drag);
  ReadTweakValue("ParachuteWindFactor", d.m_WindFactor);
  ReadTweakValue("AutoDeployFallSpeed", d.m_AutoDeployFallSpeed);
  // Cleared first so that a falling canopy never keeps the rise speed of an earlier selection.
  d.m_RiseSpeed = 0.0f;
  if (!bFalls) ReadTweakValue("RiseSpeed", d.m_RiseSpeed);
  d.m_OpenedChained = d.m_OpenSoundPending = d.m_CloseSoundPending = 0;
}

void ParachuteGadget::SetAirAndWind(GadgetParams& rParams, float fFriction, float fWind) {
  using namespace ParachuteGadgetLocal;
  // The output vector carries two unrelated scalars here, not a direction. Closing and deselecting
  // pass 1 and 0 to end the canopy's drag and wind.
  rParams.m_RequestFlags.Set(kReqAirFriction, true);
  rParams.m_OutVecX = fFriction;
  rParams.m_RequestFlags.Set(kReqWind, true);
  rParams.m_OutVecY = fWind;
}

void ParachuteGadget::AnnounceToggle() {
  if (IsInSimulation()) return;
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetParachuteToggled();
}

// With the canopy open, the closing work is done here instead of waiting for UpdateClosing, but
// without the toggle announcement or the close sound. A null pParams just skips the friction and
// wind request.
void ParachuteGadget::Deselect(GadgetParams* pParams) {
  if (pParams != nullptr) SetAirAndWind(*pParams, 1.0f, 0.0f);
  if (m_ChuteLd.m_State == kParachuteState_Open) {
    SetChainWindowOpen(false);
    OnCompletion();
    ResetOwnerPose();
    m_ChuteLd.m_State = kParachuteState_Done;
  }
  BaseGadget::Deselect(pParams);
}

bool ParachuteGadget::IsInUse() {
  switch (m_ChuteLd.m_State) {
    case kParachuteState_Open:
    // Closing still counts as in use: OnTurnEnding merely sets that state, and the pose and air
    // values are released in the next update.
    case kParachuteState_Closing:
      return true;
    case kParachuteState_Closed:
    case kParachuteState_Done:
      return BaseGadget::IsInUse();
    default:
      Report(__LINE__,
             "false && \"A state has been added since this code was written, please update this function\"");
      return false;
  }
}

void ParachuteGadget::UpdateGadget(GadgetParams& rParams) {
  using namespace ParachuteGadgetLocal;
  BaseGadget::UpdateGadget(rParams);
  // The sea closes the canopy whatever it was doing, again on every tick.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) m_ChuteLd.m_State = kParachuteState_Closing;
  rParams.m_RequestFlags.Set(kReqOpen, true);
  // Taken before the handler runs, so it shows the state at the start of the tick: on the tick
  // that opens the canopy it is still false.
  rParams.m_StateFlags.Set(kStateOpen, m_ChuteLd.m_State == kParachuteState_Open);
  switch (m_ChuteLd.m_State) {
    case kParachuteState_Closed:
      UpdateOwnerPose(rParams);
      UpdateClosed(rParams);
      break;
    case kParachuteState_Open:
      UpdateOwnerPose(rParams);
      UpdateOpen(rParams);
      break;
    case kParachuteState_Closing:
      UpdateClosing(rParams);
      break;
    default:
      break;
  }
}

void ParachuteGadget::UpdateClosed(GadgetParams& rParams) {
  using namespace ParachuteGadgetLocal;
  ParachuteData& d = m_ChuteLd;
  const bool bChained = IsChainedSubGadget();
  if (bChained) d.m_OpenedChained = 1;
  SetChainWindowOpen(false);
  const bool bOnGround = rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround);
  // A falling canopy cannot be opened by hand while its owner stands on the ground; a rising one
  // can.
  const bool bByHand = !(bOnGround && d.m_Falls != 0);
  // Positive m_VelY is downwards: with an AutoDeployFallSpeed of 10, a fall at 12 opens the canopy
  // without a press. A chained canopy also needs the kOwnerRopeHeld flag for this.
  const bool bAuto = !bOnGround && rParams.m_VelY > d.m_AutoDeployFallSpeed &&
                     (!bChained || rParams.m_OwnerFlags.Get(kOwnerRopeHeld));
  if (!GadgetChainBlock::IsPressed(GetInputState(ControlChannel())) && !bAuto) return;
  // Both fire inputs are used up even if the press cannot open the canopy. Left in place, the
  // press that opens it could be read by UpdateOpen on the next tick as the order to close.
  m_Ld.m_Input.Consume(kInput_Fire);
  m_Ld.m_Input.Consume(kInput_AltFire);
  if (!bByHand && !bAuto) return;
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
  if (bChained && rParams.m_OwnerFlags.Get(kOwnerOnRope)) rParams.m_OwnerFlags.Set(kOwnerLetGo, true);
  OnDeployed();
  TallyDeployment();
  // The watcher hears of the opening a second time, after the base's report.
  if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
  if (!IsInSimulation()) {
    d.m_OpenSoundPending = 1;
    d.m_SoundX = rParams.m_PosX;
    // World y runs upwards and landscape y downwards, hence the sign.
    d.m_SoundY = -rParams.m_PosY;
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) {
      pStats->SetWeaponSelectAllowed(true);
      pStats->SetTurnTimerRunning(true);
    }
  }
  StartOwnerLoopPose();
  d.m_State = kParachuteState_Open;
  AnnounceToggle();
}

void ParachuteGadget::UpdateOpen(GadgetParams& rParams) {
  using namespace ParachuteGadgetLocal;
  ParachuteData& d = m_ChuteLd;
  BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // An open canopy counts as activity, so the idle time stays at zero even if the player presses
  // nothing.
  if (pStats != nullptr) pStats->SetIdleTime(0.0f);
  // UpdateClosed marks a chained opening; the first open tick clears the mark and updates the pose
  // once more, after the call UpdateGadget has already made.
  if (d.m_OpenedChained != 0) {
    d.m_OpenedChained = 0;
    UpdateOwnerPose(rParams);
  }
  StartOwnerPose7();
  SetChainWindowOpen(true);
  const bool bBlocked = GadgetChainBlock::IsInputBlocked(*this, rParams);
  const int32_t iControl = ControlChannel();
  // A press is consumed even while input is blocked, so it cannot close the canopy once the block
  // lifts. Either way the tick ends here, without steering or force.
  if (GadgetChainBlock::IsPressed(GetInputState(iControl))) {
    m_Ld.m_Input.Consume(iControl);
    if (!bBlocked) d.m_State = kParachuteState_Closing;
    return;
  }
  // Ground contact closes a falling canopy but not a rising one, which may open on the ground and
  // would otherwise shut on its first open tick. Sea and damage close both kinds.
  const bool bLanded = (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround) && d.m_Falls != 0) ||
                       rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea) || IsDamageTakenThisTurn();
  if (bLanded) {
    d.m_State = kParachuteState_Closing;
    return;
  }
  // The turn clock closes the canopy at 0.01 or less. Simulated gadgets and a live match spec of
  // type 1 are exempt.
  if (!IsInSimulation() && (!MatchSpec::IsAlive() || static_cast<uint32_t>(MatchSpec::GetType()) != 1u) &&
      pStats != nullptr && pStats->GetTurnTimeRemaining() <= 0.01f) {
    d.m_State = kParachuteState_Closing;
    return;
  }
  d.m_SteerLeft = d.m_SteerRight = d.m_Lift = d.m_Sink = 0.0f;
  float afIn[4];
  for (int32_t i = 0; i < 4; ++i) {
    // The order is left, right, up, down. A NaN or infinity becomes 0, as it would otherwise
    // spread into the owner's force and make IsValidData refuse the data.
    const float f = IsInSimulation() ? GetInputValue(kInput_Left + i) : rParams.m_OwnerValues[i];
    afIn[i] = std::isfinite(f) ? f : 0.0f;
  }
  if (!bBlocked) {
    const bool bLeft = afIn[0] > kPressThreshold, bRight = afIn[1] > kPressThreshold;
    const bool bUp = afIn[2] > kPressThreshold, bDown = afIn[3] > kPressThreshold;
    // Opposite directions held together cancel. Left 0.8 with right 0.1 steers left at 0.8, since
    // 0.1 is under the threshold; left 0.8 with right 0.6 does not steer.
    if (bLeft && !bRight) d.m_SteerLeft = afIn[0];
    if (bRight && !bLeft) d.m_SteerRight = afIn[1];
    if (bUp && !bDown) d.m_Lift = afIn[2];
    if (bDown && !bUp) d.m_Sink = afIn[3];
  }
  d.m_Lift *= d.m_UpControl;
  d.m_Sink *= d.m_DownControl;
  const PhysicsMan* pPhysics = GetOwnerPhysicsMan();
  const float G = pPhysics != nullptr ? pPhysics->GetData().WorldGravity : 0.0f;
  rParams.m_RequestFlags.Set(kReqForce, true);
  // Full right with a control of 1 pushes with half of G. Without a physics manager G is 0, and so
  // is the force.
  rParams.m_OutForceX = 0.5f * G * d.m_Control * (d.m_SteerRight - d.m_SteerLeft);
  // Positive is downwards. A falling canopy adds sink less lift to the normal fall. A rising one
  // pulls up by itself: with G 10 and RiseSpeed 2 the force is -20, with lift 0.5 it is -30, and
  // with sink 1 it is 0.
  rParams.m_OutForceY =
      d.m_Falls != 0 ? (d.m_Sink - d.m_Lift) * G : -(1.0f - d.m_Sink + d.m_Lift) * G * d.m_RiseSpeed;
  SetAirAndWind(rParams, d.m_Drag, d.m_WindFactor);
  rParams.m_RequestFlags.Set(kReqInterest, true);
  rParams.m_OutState = kInterestHigh;
  rParams.m_InputFlags.Set(kInputNoWalk, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
}

void ParachuteGadget::UpdateClosing(GadgetParams& rParams) {
  ParachuteData& d = m_ChuteLd;
  SetChainWindowOpen(false);
  SetAirAndWind(rParams, 1.0f, 0.0f);
  OnCompletion();
  ResetOwnerPose();
  // Done has no handler in UpdateGadget, so the canopy cannot open again until Select sets it to
  // closed.
  d.m_State = kParachuteState_Done;
  AnnounceToggle();
  if (!IsInSimulation()) {
    d.m_CloseSoundPending = 1;
    d.m_SoundX = rParams.m_PosX;
    d.m_SoundY = -rParams.m_PosY;
  }
}

float ParachuteGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = BaseGadget::LogicUpdate(fLogicalTime);
  if (IsInSimulation()) return fDelay;
  ParachuteData& d = m_ChuteLd;
  const XVector2f at{d.m_SoundX, d.m_SoundY};
  std::string strSound;
  if (d.m_OpenSoundPending != 0) {
    if (ReadTweakText("OpenSound", strSound) && !strSound.empty())
      SoundMan::PlaySoundAt(strSound.c_str(), at);
    // Dropped even if the tweak names no sound, or the request would stay pending. Opening and
    // closing share one position, the last one written.
    d.m_OpenSoundPending = 0;
  }
  if (d.m_CloseSoundPending != 0) {
    if (ReadTweakText("CloseSound", strSound) && !strSound.empty())
      SoundMan::PlaySoundAt(strSound.c_str(), at);
    d.m_CloseSoundPending = 0;
  }
  return fDelay;
}

// The state must be one that UpdateGadget and IsInUse know, the floats must be finite and the byte
// flags 0 or 1.
bool ParachuteGadget::IsValidData(const ParachuteData& d) {
  const float afFloats[] = {d.m_SteerLeft, d.m_SteerRight, d.m_Lift,        d.m_Sink, d.m_AutoDeployFallSpeed,
                            d.m_Control,   d.m_UpControl,  d.m_DownControl, d.m_Drag, d.m_WindFactor,
                            d.m_RiseSpeed, d.m_SoundX,     d.m_SoundY};
  for (float f : afFloats)
    if (!std::isfinite(f)) return false;
  return d.m_State >= kParachuteState_Closed && d.m_State <= kParachuteState_Done && d.m_Falls <= 1 &&
         d.m_OpenedChained <= 1 && d.m_OpenSoundPending <= 1 && d.m_CloseSoundPending <= 1;
}

FLOW_DATA_DEFINE_CHAIN(ParachuteGadget, BaseGadget, m_ChuteLd)

uint32_t ParachuteGadget::RestoreData(const uint8_t* pIn) {
  return GadgetKindData::Restore(this, "ParachuteGadget", m_ChuteLd, &ParachuteGadget::IsValidData, pIn);
}

std::string ParachuteGadget::GetDataMemberName(uint32_t uOffset) {
  return GadgetKindData::MemberName(this, "ParachuteGadget", kOwnDataSize, uOffset);
}

void ParachuteGadget::GetChecksumText(std::string& strOut) {
  strOut = GadgetKindData::ChecksumText(this, &m_ChuteLd, kOwnDataSize);
}

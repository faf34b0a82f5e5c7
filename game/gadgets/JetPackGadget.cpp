/*
 * Turns thrust inputs into request bits and output values in GadgetParams through four states,
 * Ready, Flying, Stopping and Done, stepped once per UpdateGadget. Select resets the block and
 * reads the tweak values, so it has to come before the first update. Stop marks the state, and
 * UpdateStopping does the shutdown when the state switch next runs. The running state sits in
 * m_JetLd, and IsValidData holds its ranges. Two of the sounds pass from the update to LogicUpdate
 * as one-shot flags with a stored position. A simulation runs the same thrust and fuel logic
 * without playing sounds or driving timers.
 */
#include "game/gadgets/JetPackGadget.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/audio/BaseSound.h"
#include "game/audio/SoundMan.h"
#include "game/creatures/ZarnPoser.h"
#include "game/gadgets/GadgetChainBlock.h"
#include "game/gadgets/GadgetEntityScan.h"
#include "game/gadgets/GadgetKindData.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/progression/StatsMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/PhysicsMan.h"
#include "qeb/xmath/XTranscendental.h"
#include "qeb/xmath/XVector2.h"

inline constexpr GUID CLSID_JetPackGadget = {
    0x03CF6F22, 0x34CC, 0x41E1, {0x91, 0xD5, 0x2D, 0x71, 0xF1, 0x1D, 0xFD, 0x17}};

static const QebClassInfo s_JetPackGadgetInfo = {
    "JetPackGadget", 0, sizeof(JetPackGadget), &CLSID_JetPackGadget, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass JetPackGadget::c_class(&s_JetPackGadgetInfo, &BaseGadget::c_class,
                                    &QebCreateTracked<JetPackGadget>, kCategoryEntity, nullptr);

namespace JetPackGadgetLocal {
// Request and flag bits of the owner's record.
constexpr int32_t kReqFacing = 3, kReqForce = 5, kReqVelocity = 6, kReqPosition = 7, kReqPositionTest = 8,
                  kReqPositionForce = 9, kReqFuel = 17, kReqTopSpeed = 18, kReqBoosting = 19,
                  kReqStarted = 20, kReqInterest = 21, kReqGroundRetest = 25, kReqGroundRetestForced = 26;
// Each of these bits carries the value for one request bit above: 18 goes with 9, 19 with 10 and
// 20 with 11. The code writes both bits of a pair together.
constexpr int32_t kStateTopSpeed = 9, kStateBoosting = 10, kStateStarted = 11;
constexpr int32_t kInputNoWalk = 4;
constexpr int32_t kInterestMoving = 10, kInterestLow = 3;
// Fuel use and idle time advance by this fixed step per tick, not by measured time, so equal
// inputs burn equal fuel.
constexpr float kLogicStep = 1.0f / 60.0f;
float Clamp01(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }
float ClampAbs(float f, float m) { return f < -m ? -m : (f > m ? m : f); }
}  // namespace JetPackGadgetLocal

JetPackGadget::JetPackGadget() {
  // Clears the padding bytes too. The block is checksummed by its whole size, so stray padding
  // could make two equal gadgets differ.
  std::memset(&m_JetLd, 0, sizeof(m_JetLd));
  m_JetLd.m_ReleaseSoundDone = 1;
}

JetPackGadget::~JetPackGadget() = default;

void JetPackGadget::Initialize() {
  BaseGadget::Initialize();
  // A simulation gets no sound objects, which is why each later use of the two pointers tests for
  // null. The null test here keeps a second Initialize from creating them again.
  if (!IsInSimulation() && m_pTrailSound == nullptr) {
    m_pTrailSound = BaseSound::Create("", this).Get();
    m_pIdleSound = BaseSound::Create("", this).Get();
  }
  m_JetLd.m_IdleReleasePending = 0;
}

void JetPackGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  JetPackData& d = m_JetLd;
  d.m_ThrustLeft = d.m_ThrustRight = d.m_ThrustUp = 0;
  d.m_SideBurn = d.m_UpBurn = 0.0f;
  d.m_Started = 0;
  // A simulated gadget starts in flight and skips UpdateReady. Its m_Started therefore stays 0,
  // and UpdateStopping leaves the idle sound fields alone.
  d.m_State = IsInSimulation() ? kJetPackState_Flying : kJetPackState_Ready;
  // Without a live match specification the tank holds 100. The match value has to stay within 0 to
  // 256, the range IsValidData accepts.
  d.m_Fuel = MatchSpec::IsAlive() ? static_cast<float>(MatchSpec::GetJetPackFuel()) : 100.0f;
  d.m_TrailSoundOn = 0;
  d.m_ReleaseSoundDone = 1;
  d.m_Spare = d.m_TurnPending = 0;
  d.m_IdleTime = 0.0f;
  std::string strTrail, strIdle;
  ReadTweakText("TrailSound", strTrail);
  ReadTweakText("IdleSound", strIdle);
  if (m_pTrailSound != nullptr) m_pTrailSound->SetSoundID(strTrail.c_str());
  if (m_pIdleSound != nullptr) m_pIdleSound->SetSoundID(strIdle.c_str());
  ReadTweakText("ReleaseSound", m_strReleaseSound);
  ReadTweakText("IdleReleaseSound", m_strIdleReleaseSound);
  ReadTweakValue("MaxJetpackSpeed", m_fMaxSpeed);
  ReadTweakValue("FuelDecayRate", m_fFuelDecayRate);
  ReadTweakValue("GravityScale", m_fGravityScale);
  ReadTweakValue("InterestTimeOut", m_fInterestTimeOut);
  d.m_LiftCount = 0;
}

void JetPackGadget::Deselect(GadgetParams* pParams) {
  // Once deselected in flight, the gadget cannot count on another update to run UpdateStopping, so
  // completion and the trail stop are done here and the state goes straight to Done.
  if (m_JetLd.m_State == kJetPackState_Flying) {
    if (m_pTrailSound != nullptr) m_pTrailSound->Stop(1);
    OnCompletion();
    StopTrailEffect();
    m_JetLd.m_State = kJetPackState_Done;
  }
  if (m_pIdleSound != nullptr) m_pIdleSound->Stop(1);
  StopHoldSound();
  m_JetLd.m_LiftCount = 0;
  BaseGadget::Deselect(pParams);
}

// Leaves fuel, thrust fields and trail as they are, so the rest of the current tick can still use
// them. The statistics timer stops here already, at the decision and not at the later shutdown.
void JetPackGadget::Stop() {
  m_JetLd.m_State = kJetPackState_Stopping;
  if (!IsInSimulation())
    if (StatsMan* pStats = StatsMan::GetInstance()) pStats->StopJetPackTimer();
}

void JetPackGadget::OnTurnEnding() { Stop(); }

bool JetPackGadget::IsInUse() {
  // Stopping still counts as in use, because completion is not reported until UpdateStopping has
  // run. In Ready and Done the base class decides.
  switch (m_JetLd.m_State) {
    case kJetPackState_Flying:
    case kJetPackState_Stopping:
      return true;
    case kJetPackState_Ready:
    case kJetPackState_Done:
      return BaseGadget::IsInUse();
    default:
      Report(__LINE__,
             "false && \"A state has been added since this code was written, please update this function\"");
      return false;
  }
}

bool JetPackGadget::TryChainGadget(int32_t iEquip) {
  // Outside Flying the request fails before the base class sees it. UpdateReady and UpdateStopping
  // close the chain window to match, and UpdateFlying opens it.
  return m_JetLd.m_State == kJetPackState_Flying && BaseGadget::TryChainGadget(iEquip);
}

std::string JetPackGadget::GetStatusText() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  if (pStats == nullptr || !pStats->IsEquipInUse()) return std::string();
  char acText[64];
  std::snprintf(acText, sizeof(acText), " Fuel:%.1f", static_cast<double>(m_JetLd.m_Fuel));
  return acText;
}

void JetPackGadget::UpdateGadget(GadgetParams& rParams) {
  using namespace JetPackGadgetLocal;
  BaseGadget::UpdateGadget(rParams);
  // This comes before the switch, so contact with the sea runs UpdateStopping in the same tick. A
  // stop decided inside UpdateFlying waits for the next one.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) Stop();
  switch (m_JetLd.m_State) {
    case kJetPackState_Ready:
      UpdateOwnerPose(rParams);
      UpdateReady(rParams);
      break;
    case kJetPackState_Flying:
      UpdateOwnerPose(rParams);
      UpdateFlying(rParams);
      break;
    case kJetPackState_Stopping:
      UpdateStopping(rParams);
      ResetOwnerPose();
      break;
    default:
      break;
  }
  // Written after the switch, so both flags show the state in which the tick ended. When
  // UpdateFlying stops the pack, boosting is already false here, while m_Started keeps its value
  // until UpdateStopping clears it.
  rParams.m_RequestFlags.Set(kReqBoosting, true);
  rParams.m_StateFlags.Set(kStateBoosting, m_JetLd.m_State == kJetPackState_Flying);
  rParams.m_RequestFlags.Set(kReqStarted, true);
  rParams.m_StateFlags.Set(kStateStarted, m_JetLd.m_Started != 0);
}

void JetPackGadget::UpdateReady(GadgetParams& rParams) {
  SetChainWindowOpen(false);
  if (!IsInSimulation() && !GadgetChainBlock::IsPressed(GetInputState(kInput_Fire))) return;
  // Spends the press. Otherwise UpdateFlying could read the same press on the next tick as the
  // order to stop.
  m_Ld.m_Input.Consume(kInput_Fire);
  // A press while sliding is spent and lights nothing.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_Sliding)) return;
  JetPackData& d = m_JetLd;
  // Guards the work that belongs to one deployment: the tally, the idle sound and the release of
  // weapon choice and turn timer. Select and UpdateStopping clear the flag.
  if (d.m_Started == 0) {
    d.m_Started = 1;
    OnDeployed();
    TallyDeployment();
    if (!IsInSimulation()) {
      if (m_pIdleSound != nullptr) m_pIdleSound->PlayAt(XVector2f{rParams.m_PosX, -rParams.m_PosY}, 0);
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) {
        pStats->SetWeaponSelectAllowed(true);
        pStats->SetTurnTimerRunning(true);
      }
      StartOwnerLoopPose();
    }
  }
  // The switch in UpdateGadget has already chosen this branch, so thrust and fuel use begin on the
  // next tick.
  d.m_State = kJetPackState_Flying;
  if (!IsInSimulation())
    if (StatsMan* pStats = StatsMan::GetInstance()) pStats->StartJetPackTimer();
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->SetJetThrust(false);
}

void JetPackGadget::UpdateFlying(GadgetParams& rParams) {
  using namespace JetPackGadgetLocal;
  JetPackData& d = m_JetLd;
  SetChainWindowOpen(true);
  // While input is blocked, a fire press is still consumed but does not stop the pack, and the
  // three thrust inputs read as released.
  const bool bBlocked = GadgetChainBlock::IsInputBlocked(*this, rParams);
  if (GadgetChainBlock::IsPressed(GetInputState(kInput_Fire)) ||
      rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) {
    m_Ld.m_Input.Consume(kInput_Fire);
    if (!bBlocked) Stop();
  }
  // The turn clock puts the pack out when a hundredth of a second is left, except in a simulation
  // or in a live match of type 1.
  if (!IsInSimulation() && (!MatchSpec::IsAlive() || static_cast<uint32_t>(MatchSpec::GetType()) != 1u)) {
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    if (pStats != nullptr && pStats->GetTurnTimeRemaining() <= 0.01f) Stop();
  }
  float fLeft = 0.0f, fRight = 0.0f, fUp = 0.0f;
  if (!IsInSimulation()) {
    fLeft = rParams.m_OwnerValues[GadgetParams::kOwnerValue_Left];
    fRight = rParams.m_OwnerValues[GadgetParams::kOwnerValue_Right];
    fUp = rParams.m_OwnerValues[GadgetParams::kOwnerValue_Up];
  } else {
    fLeft = GetInputValue(kInput_Left);
    fRight = GetInputValue(kInput_Right);
    fUp = GetInputValue(kInput_Up);
  }
  // An infinite input would pass the threshold below and end up as an infinite force on the owner,
  // so anything not finite becomes 0.
  fLeft = std::isfinite(fLeft) ? fLeft : 0.0f;
  fRight = std::isfinite(fRight) ? fRight : 0.0f;
  fUp = std::isfinite(fUp) ? fUp : 0.0f;
  const bool bLeft = !bBlocked && fLeft > kPressThreshold;
  const bool bRight = !bBlocked && fRight > kPressThreshold;
  const bool bUp = !bBlocked && fUp > kPressThreshold;
  int32_t iDirection = 0;
  float fSide = 0.0f;
  // An input is both switch and strength. To the right, 0.2 stays under the threshold of 0.25 and
  // does nothing, while 0.6 lights the thruster and scales its force by 0.6. Opposite inputs
  // cancel, so at most one side thruster is on.
  if (bLeft && !bRight) {
    d.m_ThrustLeft = 1, d.m_ThrustRight = 0, iDirection = -1, fSide = fLeft;
  } else if (bRight && !bLeft) {
    d.m_ThrustRight = 1, d.m_ThrustLeft = 0, iDirection = 1, fSide = fRight;
  } else {
    d.m_ThrustLeft = d.m_ThrustRight = 0;
  }
  float fUpValue = 0.0f;
  if (bUp) {
    d.m_ThrustUp = 1, fUpValue = fUp;
  } else {
    d.m_ThrustUp = 0;
  }
  const bool bActed = d.m_ThrustLeft != 0 || d.m_ThrustRight != 0 || d.m_ThrustUp != 0;
  // Both sides held count as thrusting here, though they push nowhere.
  if (ZarnPoser* pPoser = GetOwnerPoser()) pPoser->SetJetThrust(bLeft || bRight || bUp);
  // Lift-off: sideways thrust on the ground lifts too, a pixel more each tick.
  const bool bOnGround = rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround);
  // The up input does not matter here: a side input of 0.3 on the ground still brings up thrust at
  // full strength, 1.0.
  if (bOnGround && (d.m_ThrustLeft != 0 || d.m_ThrustRight != 0)) {
    d.m_ThrustUp = 1;
    fUpValue = 1.0f;
  }
  if (bOnGround && d.m_ThrustUp != 0) {
    // The offset counts from the current position: one pixel on the first grounded tick, two on
    // the second, up to kMaxLift, so a creature that stays stuck asks for a higher spot each time.
    // Leaving the ground resets the count. The owner's y grows downwards, hence the minus below.
    if (d.m_LiftCount < kMaxLift) ++d.m_LiftCount;
    rParams.m_RequestFlags.Set(kReqPosition, true);
    rParams.m_RequestFlags.Set(kReqPositionTest, true);
    rParams.m_RequestFlags.Set(kReqPositionForce, false);
    rParams.m_OutPosX = rParams.m_PosX;
    rParams.m_OutPosY = rParams.m_PosY - static_cast<float>(d.m_LiftCount);
  } else {
    d.m_LiftCount = 0;
  }
  if (!IsInSimulation() && bActed)
    if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetPlayerActed(true);
  // The turn pose follows one tick after the direction changed.
  if (!IsOwnerInTurnPose()) StartOwnerLoopPose();
  // The flag is used before it can be set again below. With the two steps swapped, the pose would
  // start in the same tick as the change.
  if (d.m_TurnPending != 0) {
    StartOwnerTurnPose();
    d.m_TurnPending = 0;
  }
  // The record holds 1 for right and 0 for left, whereas iDirection uses 1 and -1, so the facing
  // is converted before the comparison.
  const int32_t iFacing = rParams.m_Input.m_Facing == 1 ? 1 : -1;
  if (iDirection != 0 && iDirection != iFacing) d.m_TurnPending = 1;
  if (d.m_ThrustRight != 0 && d.m_ThrustLeft == 0) {
    rParams.m_RequestFlags.Set(kReqFacing, true);
    rParams.m_OutFacing = 1;
  } else if (d.m_ThrustLeft != 0 && d.m_ThrustRight == 0) {
    rParams.m_RequestFlags.Set(kReqFacing, true);
    rParams.m_OutFacing = 0;
  }
  const PhysicsMan* pPhysics = GetOwnerPhysicsMan();
  // Thrust is measured in scaled gravity: full up thrust is -G, a side thruster half of G. With G
  // at 100 and a right input of 0.6, the side force is 0.5 * 100 * 0.6 = 30. Without a physics
  // manager G is 0 and the pack does not push.
  const float G = (pPhysics != nullptr ? pPhysics->GetData().WorldGravity : 0.0f) * m_fGravityScale;
  float fSideForce = 0.0f, fUpForce = 0.0f;
  if (d.m_ThrustLeft != d.m_ThrustRight) {
    fSideForce = d.m_ThrustLeft != 0 ? -0.5f * G : 0.5f * G;
    // The burn climbs 0.3, 0.6, 0.9, 1.0 over four ticks and is not lowered when the thruster goes
    // off; Select resets it. It feeds the fuel use in ConsumeFuel, not the force.
    d.m_SideBurn = Clamp01(d.m_SideBurn + kBurnStep);
  }
  if (d.m_ThrustUp != 0) {
    d.m_UpBurn = Clamp01(d.m_UpBurn + kBurnStep);
    fUpForce = -G;
  }
  rParams.m_RequestFlags.Set(kReqForce, true);
  rParams.m_OutForceX = fSideForce * fSide;
  rParams.m_OutForceY = fUpForce * fUpValue;
  rParams.m_InputFlags.Set(kInputNoWalk, false);
  // The speed limit, per axis.
  const float vx = rParams.m_VelX, vy = rParams.m_VelY;
  const float M = m_fMaxSpeed;
  const float fx = rParams.m_OutForceX, fy = rParams.m_OutForceY;
  rParams.m_RequestFlags.Set(kReqTopSpeed, true);
  // The faster axis decides whether the limit is reached. With a limit of 100, a velocity of (120,
  // 30) and force to the right, the request is (100, 30). Top speed is reported as well, because
  // the force follows the faster axis and does not work against the motion.
  if ((std::fabs(vx) > std::fabs(vy) ? std::fabs(vx) : std::fabs(vy)) >= M - 1e-9f) {
    const bool bAligned = vx * fx >= 0.0f && vy * fy >= 0.0f;
    bool bTop = true;
    if (fx != 0.0f)
      bTop = std::fabs(vx) >= std::fabs(vy);
    else if (fy != 0.0f)
      bTop = std::fabs(vy) >= std::fabs(vx);
    rParams.m_StateFlags.Set(kStateTopSpeed, bAligned && bTop);
    rParams.m_RequestFlags.Set(kReqVelocity, true);
    rParams.m_OutVelX = ClampAbs(vx, M);
    rParams.m_OutVelY = ClampAbs(vy, M);
  } else {
    // Below the limit the flag reports something else: falling with no thrust at all.
    rParams.m_StateFlags.Set(kStateTopSpeed, fx == 0.0f && fy == 0.0f && vy > 0.0f);
  }
  const float fFuelBefore = d.m_Fuel;
  ConsumeFuel(rParams, d.m_ThrustLeft + d.m_ThrustRight + d.m_ThrustUp);
  if (d.m_Fuel < fFuelBefore || d.m_ThrustLeft != 0 || d.m_ThrustRight != 0 || d.m_ThrustUp != 0)
    UpdateTrailEffect(rParams);
  else
    StopTrailEffect();
  const XVector2f at{rParams.m_PosX, -rParams.m_PosY};
  if (m_pTrailSound != nullptr && m_pTrailSound->IsPlaying()) m_pTrailSound->SetPosition(at);
  if (m_pIdleSound != nullptr && m_pIdleSound->IsPlaying()) m_pIdleSound->SetPosition(at);
  int32_t iInterest = kInterestMoving;
  // At rest on the ground the idle time grows. With a time-out of 2 seconds the interest drops
  // from 10 to 3 after about 120 ticks; movement or leaving the ground starts the count again.
  if (XMath::Sqrt(vx * vx + vy * vy) > 1e-9f || !bOnGround) {
    d.m_IdleTime = 0.0f;
  } else {
    d.m_IdleTime += kLogicStep;
    iInterest = m_fInterestTimeOut > d.m_IdleTime ? kInterestMoving : kInterestLow;
  }
  rParams.m_RequestFlags.Set(kReqInterest, true);
  rParams.m_OutState = iInterest;
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveA, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveB, false);
  rParams.m_InputFlags.Set(GadgetParams::kInput_MoveC, false);
  rParams.m_RequestFlags.Set(kReqGroundRetestForced, true);
  rParams.m_RequestFlags.Set(kReqGroundRetest, true);
}

void JetPackGadget::ConsumeFuel(GadgetParams& rParams, int32_t n) {
  using namespace JetPackGadgetLocal;
  JetPackData& d = m_JetLd;
  // With endless fuel the tank is left alone and the fuel request is withdrawn, with -1 as its
  // value.
  if (MatchSpec::IsAlive() && MatchSpec::GetJetPackInfiniteFuel()) {
    rParams.m_RequestFlags.Set(kReqFuel, false);
    rParams.m_OutFloat = -1.0f;
    return;
  }
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  // A retreat costs no fuel. An empty tank also leaves here, so it does not call Stop again.
  if ((pStats != nullptr && pStats->IsRetreating()) || std::fabs(d.m_Fuel) <= kEmptyFuel) return;
  // On the ground nothing burns. In the air the sum of both burns is multiplied by n, the 0 to 2
  // thrusters that are on. With both burns at 1, a rate of 6 and two thrusters, a tick costs 2 * 6
  // / 60 * 2 = 0.4. A side burn built up earlier still adds to the cost of up thrust alone.
  if (!rParams.m_OwnerFlags.Get(GadgetParams::kOwner_OnGround))
    d.m_Fuel -= (d.m_UpBurn + d.m_SideBurn) * m_fFuelDecayRate * kLogicStep * static_cast<float>(n);
  rParams.m_RequestFlags.Set(kReqFuel, true);
  rParams.m_OutFloat = d.m_Fuel;
  if (d.m_Fuel < kEmptyFuel) {
    Stop();
    // Setting exactly 0 removes a small negative remainder, which IsValidData would reject.
    d.m_Fuel = 0.0f;
    rParams.m_RequestFlags.Set(kReqFuel, false);
    rParams.m_OutFloat = -1.0f;
  }
}

void JetPackGadget::UpdateStopping(GadgetParams& rParams) {
  using namespace JetPackGadgetLocal;
  JetPackData& d = m_JetLd;
  SetChainWindowOpen(false);
  // A pack stopped before it was lit, for example by the sea while Ready, has no idle sound to
  // release and skips this.
  if (d.m_Started != 0) {
    if (!IsInSimulation()) {
      if (m_pIdleSound != nullptr) m_pIdleSound->Stop(1);
      d.m_IdleReleasePending = 1;
      d.m_SoundX = rParams.m_PosX;
      d.m_SoundY = -rParams.m_PosY;
    }
    d.m_Started = 0;
  }
  OnCompletion();
  StopTrailEffect();
  rParams.m_OutFloat = -1.0f;
  rParams.m_RequestFlags.Set(kReqStarted, true);
  rParams.m_StateFlags.Set(kStateStarted, false);
  d.m_State = kJetPackState_Done;
}

int32_t JetPackGadget::UpdateTrailEffect(const GadgetParams& rParams) {
  const int32_t iTrail = BaseGadget::UpdateTrailEffect(rParams);
  JetPackData& d = m_JetLd;
  // The byte follows the burn, not the sound: a run without sound keeps the
  // same block.
  if (d.m_TrailSoundOn != 0) return iTrail;
  // A new burn stores its position and clears the done flag, so the next LogicUpdate handles the
  // one-shot. Later ticks of the same burn return above until StopTrailEffect clears the byte.
  d.m_TrailSoundOn = 1;
  d.m_ReleaseSoundDone = 0;
  d.m_SoundX = rParams.m_PosX;
  d.m_SoundY = -rParams.m_PosY;
  if (m_pTrailSound != nullptr && !m_pTrailSound->IsPlaying())
    m_pTrailSound->PlayAt(XVector2f{d.m_SoundX, d.m_SoundY}, 0);
  return iTrail;
}

void JetPackGadget::StopTrailEffect(bool bImmediate) {
  BaseGadget::StopTrailEffect(bImmediate);
  // In a simulation the byte stays at 1 after the first burn, so UpdateTrailEffect does not arm
  // the one-shot again there.
  if (IsInSimulation() || m_JetLd.m_TrailSoundOn == 0) return;
  m_JetLd.m_TrailSoundOn = 0;
  if (m_pTrailSound != nullptr && m_pTrailSound->IsPlaying()) m_pTrailSound->Stop(1);
}

float JetPackGadget::LogicUpdate(float fLogicalTime) {
  const float fDelay = BaseGadget::LogicUpdate(fLogicalTime);
  JetPackData& d = m_JetLd;
  const XVector2f at{d.m_SoundX, d.m_SoundY};
  // Both flags are settled even when nothing is played, in a simulation or with an empty sound
  // name, so no request is left over to sound later.
  if (d.m_ReleaseSoundDone == 0) {
    if (!IsInSimulation() && !m_strReleaseSound.empty()) SoundMan::PlaySoundAt(m_strReleaseSound.c_str(), at);
    d.m_ReleaseSoundDone = 1;
  }
  if (d.m_IdleReleasePending != 0) {
    if (!IsInSimulation() && !m_strIdleReleaseSound.empty())
      SoundMan::PlaySoundAt(m_strIdleReleaseSound.c_str(), at);
    d.m_IdleReleasePending = 0;
  }
  return fDelay;
}

bool JetPackGadget::IsValidData(const JetPackData& d) {
  // The sound position has no range below, so being finite is its whole test. The other limits
  // mirror what the update code produces, such as burns from 0 to 1 and a lift count up to
  // kMaxLift.
  const float afFloats[] = {d.m_Fuel, d.m_SideBurn, d.m_UpBurn, d.m_SoundX, d.m_SoundY, d.m_IdleTime};
  for (float f : afFloats)
    if (!std::isfinite(f)) return false;
  const auto Bit = [](int32_t i) { return i == 0 || i == 1; };
  return d.m_State >= kJetPackState_Ready && d.m_State <= kJetPackState_Done && d.m_Started <= 1 &&
         d.m_TrailSoundOn <= 1 && d.m_ReleaseSoundDone <= 1 && Bit(d.m_ThrustLeft) && Bit(d.m_ThrustRight) &&
         Bit(d.m_ThrustUp) && d.m_SideBurn >= 0.0f && d.m_SideBurn <= 1.0f && d.m_UpBurn >= 0.0f &&
         d.m_UpBurn <= 1.0f && d.m_Spare <= 1 && d.m_TurnPending <= 1 && d.m_IdleReleasePending <= 1 &&
         d.m_LiftCount <= kMaxLift && d.m_Fuel >= 0.0f && d.m_Fuel <= 256.0f && d.m_IdleTime >= 0.0f;
}

FLOW_DATA_DEFINE_CHAIN(JetPackGadget, BaseGadget, m_JetLd)

uint32_t JetPackGadget::RestoreData(const uint8_t* pIn) {
  return GadgetKindData::Restore(this, "JetPackGadget", m_JetLd, &JetPackGadget::IsValidData, pIn);
}

std::string JetPackGadget::GetDataMemberName(uint32_t uOffset) {
  return GadgetKindData::MemberName(this, "JetPackGadget", kOwnDataSize, uOffset);
}

void JetPackGadget::GetChecksumText(std::string& strOut) {
  strOut = GadgetKindData::ChecksumText(this, &m_JetLd, kOwnDataSize);
}

/*
 * Runs a small state machine that turns one fire press into one payload drop. Select enters Reset,
 * which waits out what is left of the reset timer and leads to Ready; a press there starts
 * Launching, and once the launch timer is 0 the drop is made and the states run through Launched
 * and Finishing to Done. UpdateGadget calls the handler of the current state once per tick, and
 * AdvanceState holds the normal transitions. State, timers and the facing of the press are kept in
 * m_TossLd, which is restored and checksummed ahead of the BaseGadget block.
 */
#include "game/gadgets/TossGadget.h"

#include <cmath>
#include <cstring>

#include "game/audio/SoundMan.h"
#include "game/equipment/PayloadMan.h"
#include "game/gadgets/AimAngleHelper.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "qeb/qebscript/DatumAccess.h"

static const GUID CLSID_TossGadget = {0xC57F1EF7, 0xA941, 0x4686, {0xB2, 0x80, 0xF0, 0x19, 0xA9, 0x1A, 0x08, 0xAF}};
static const QebClassInfo s_TossGadgetInfo = {"TossGadget", 0, sizeof(TossGadget), &CLSID_TossGadget,
                                              &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TossGadget::c_class(&s_TossGadgetInfo, &BaseGadget::c_class, &QebCreateTracked<TossGadget>,
                                 kCategoryEntity, nullptr);

TossGadget::TossGadget() {
  // Clears the pad byte as well: the checksum text is made from all 24 bytes, so a leftover value
  // there would make equal gadgets differ.
  std::memset(&m_TossLd, 0, sizeof(m_TossLd));
  m_TossLd.m_DropDirection = 1;
}

void TossGadget::Initialize() {
  BaseGadget::Initialize();
  m_TossLd.m_State = kTossState_Ready;
  m_TossLd.m_Initialised = 1;
}

float TossGadget::LogicUpdate(float fLogicalTime) {
  BaseGadget::LogicUpdate(fLogicalTime);
  // Asks for the next update one tick later, whatever delay the base returned, because the timers
  // count in steps of kTick.
  return kTick;
}

void TossGadget::SetUp(int32_t iEquip, const QebScript::Datum* pEquipDatum) {
  BaseGadget::SetUp(iEquip, pEquipDatum);
  ReadTweakVector("DropRadialOffset", m_DropRadialOffset);
  ReadTweakValue("LaunchDelay", m_fLaunchDelay);
  ReadTweakValue("ResetDelay", m_fResetDelay);
  ReadTweakVector("JumpingDropVelocity", m_JumpingDropVelocity);
  ReadTweakVector("DropVelocity", m_DropVelocity);
  ReadTweakBool("SetDeployedInterest", m_bSetDeployedInterest);
  std::string strInterest;
  if (ReadTweakText("DeployedInterest", strInterest)) m_iDeployedInterest = Interest::FromShortName(strInterest.c_str());
}

void TossGadget::Select(GadgetParams* pParams) {
  BaseGadget::Select(pParams);
  // Stays 0 until UpdateReady has asked CanDeploy.
  m_TossLd.m_Deployable = 0;
  m_TossLd.m_Attract = 1;
  // The reset timer keeps what is left of the last reset delay.
  m_TossLd.m_State = kTossState_Reset;
  // A chained sub-gadget listens to the alternate fire input, so it does not answer the same press
  // as a gadget on the main one.
  m_TossLd.m_FireInput = IsChainedSubGadget() ? kInput_AltFire : kInput_Fire;
}

void TossGadget::Deselect(GadgetParams* pParams) {
  BaseGadget::Deselect(pParams);
  m_TossLd.m_State = kTossState_Ready;
}

void TossGadget::OnTurnEnding() {
  // Only a gadget still waiting for a press is ended here; a launch under way goes on to its drop.
  if (m_TossLd.m_State == kTossState_Ready) m_TossLd.m_State = kTossState_Done;
}

void TossGadget::UpdateGadget(GadgetParams& rParams) {
  BaseGadget::UpdateGadget(rParams);
  // Timers run before the state handlers, so a launch delay set by a press in this tick is first
  // shortened in the next one.
  UpdateTimers(rParams);
  // Checked ahead of the switch, so a launch still waiting for its delay makes no drop once the
  // owner is in the sea.
  if (rParams.m_OwnerFlags.Get(GadgetParams::kOwner_InSea)) m_TossLd.m_State = kTossState_Finishing;
  switch (m_TossLd.m_State) {
    case kTossState_Ready:
      UpdateReady(rParams);
      break;
    case kTossState_Launching:
      UpdateLaunching(rParams);
      break;
    case kTossState_Launched:
      UpdateLaunched(rParams);
      break;
    case kTossState_Reset:
      UpdateReset(rParams);
      break;
    case kTossState_Finishing:
      UpdateFinishing(rParams);
      break;
    case kTossState_Done:
      UpdateDone(rParams);
      break;
    default:
      Report(__LINE__, "0 && \"Unknown TossGadget State\"");
      break;
  }
}

// Done has no successor here: leaving it takes a Select, a Deselect or another direct change of
// the state.
void TossGadget::AdvanceState() {
  TossData& d = m_TossLd;
  switch (d.m_State) {
    case kTossState_Ready:
      StartLaunch();
      break;
    case kTossState_Launching:
      d.m_State = kTossState_Launched;
      break;
    case kTossState_Launched:
      if (CanDeployAgain()) {
        // The delay is loaded even though UpdateLaunched goes on to Finishing: it stays in the
        // timer and is waited out after the next Select.
        d.m_ResetTimer = m_fResetDelay;
        d.m_State = kTossState_Reset;
      } else {
        d.m_State = kTossState_Finishing;
      }
      break;
    case kTossState_Reset:
      d.m_State = kTossState_Ready;
      break;
    case kTossState_Finishing:
      d.m_State = kTossState_Done;
      break;
    default:
      Report(__LINE__, "!\"Unknown TossGadget State!\"");
      break;
  }
}

void TossGadget::StartLaunch() {
  // A simulation must not stop the clock of the real turn or mark its player as having acted.
  if (!IsInSimulation()) {
    if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) {
      pTurn->SetTurnTimerRunning(false);
      pTurn->SetPlayerActed(true);
    }
  }
  m_TossLd.m_State = kTossState_Launching;
}

void TossGadget::UpdateReady(GadgetParams& rParams) {
  TossData& d = m_TossLd;
  d.m_Deployable = CanDeploy(rParams) ? 1 : 0;
  UpdateOwnerPose(rParams);
  const int32_t iFire = static_cast<int32_t>(d.m_FireInput);
  if (d.m_Deployable == 0) {
    // A press made while the gadget may not be used is dropped.
    ConsumeInput(iFire);
    return;
  }
  if (!IsPressed(iFire)) return;
  ConsumeInput(iFire);
  if (!IsInSimulation())
    if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) pTurn->SetWeaponSelectAllowed(false);
  // The direction is fixed at the press. BuildDrop uses it for the velocity and for the payload's
  // facing, even when the launch comes some ticks later.
  d.m_DropDirection = rParams.m_Input.m_Facing;
  d.m_LaunchTimer = m_fLaunchDelay;
  StartOwnerFirePose();
  AdvanceState();
  StopHoldSound();
}

// The vector (3, 2) becomes (-3, 2) for facing 0, stays (3, 2) for facing 1 and becomes (0, 2) for
// any other facing.
XVector2f TossGadget::FaceVector(const XVector2f& v, int32_t iFacing) {
  if (iFacing == 0) return {-v.x, v.y};
  if (iFacing != 1) return {0.0f, v.y};
  return v;
}

PayloadDrop TossGadget::BuildDrop(GadgetParams& rParams, int32_t iKind, const XVector2f& worldVel,
                                  bool bLaunchVelocity) {
  TossData& d = m_TossLd;
  XVector2f aim{0.0f, 0.0f};
  if (m_pAimAngleHelper != nullptr) m_pAimAngleHelper->GetAimVector(rParams.m_Input.m_Facing, &aim);
  // The offset follows the facing of this tick, the velocity the direction of the press. If the
  // two differ it is reported, and the drop is still made.
  const XVector2f o = FaceVector(m_DropRadialOffset, rParams.m_Input.m_Facing);
  const XVector2f v = FaceVector(worldVel, d.m_DropDirection);
  // Landscape coordinates: y grows downwards.
  const float afPosVel[4] = {rParams.m_PosX + o.x, rParams.m_PosY - o.y, v.x, -v.y};
  PayloadDrop drop(iKind, afPosVel, GetSimulationID());
  drop.m_Launcher = rParams.m_OwnerCollisionID;
  drop.m_OwnerZarn = GetOwnerZarnIndex();
  drop.m_OwnerTeam = GetTeamIndex();
  drop.m_SpawnTime = rParams.m_Time;
  if (rParams.m_Input.m_Facing != d.m_DropDirection)
    Report(__LINE__, "pParams->m_Input.m_Facing == m_Ld.m_DropDirection");
  drop.m_Facing = d.m_DropDirection;
  drop.m_LaunchOffset[0] = o.x;
  drop.m_LaunchOffset[1] = o.y;
  drop.m_MagnetByte1 = d.m_Attract;
  drop.m_Chained = IsChainedSubGadget() ? 1 : 0;
  (void)bLaunchVelocity;  // the drop keeps only its landscape velocity
  return drop;
}

// The record of the last drop and the count are kept even when there is no payload manager to
// spawn it.
void TossGadget::DropPayload(const PayloadDrop& drop) {
  m_LastDropPos = {drop.m_Position[0], drop.m_Position[1]};
  m_LastDropVel = {drop.m_Velocity[0], drop.m_Velocity[1]};
  m_iLastDropKind = drop.m_Kind;
  ++m_uDropsMade;
  if (PayloadMan* pPayloads = PayloadMan::GetInstance()) pPayloads->SpawnPayload(drop);
}

void TossGadget::UpdateLaunching(GadgetParams& rParams) {
  TossData& d = m_TossLd;
  const uint32_t uKind = GetPayloadID();
  // The kind is held unsigned, so a negative id turns into a large number and this one test
  // refuses both ends.
  if (uKind > 81u) {
    Report(__LINE__, "ePayloadType < kPayload_Max");
    return;
  }
  // A chained sub-gadget leaves the owner's pose alone.
  if (!IsChainedSubGadget()) UpdateOwnerPose(rParams);
  // The exact comparison works because UpdateTimers sets a true 0 at the end of the countdown.
  if (d.m_LaunchTimer != 0.0f) return;
  // The velocity is chosen now, at the launch, not at the press.
  const bool bJumping = rParams.m_OwnerFlags.Get(GadgetParams::kOwner_Jumping);
  PayloadDrop drop = BuildDrop(rParams, static_cast<int32_t>(uKind), bJumping ? m_JumpingDropVelocity : m_DropVelocity,
                               true);
  PayloadMan* pPayloads = PayloadMan::GetInstance();
  // Room is asked for before anything is counted, so a refused launch uses up no deployment.
  if (pPayloads == nullptr || pPayloads->HasSpawnRoom(drop)) {
    if (m_pWatcher != nullptr) m_pWatcher->OnDeployed();
    rParams.m_RequestFlags.Set(21, true);
    rParams.m_OutState = Interest::kInterest_ZarnFiring;
    DropPayload(drop);
    OnDeployed();
    TallyDeployment();
    AdvanceState();
    return;
  }
  SoundMan::PlaySound("Zarns/HUD/Crafting_Reject");
  // The refusal gives back what the press took away: the choice of weapon and the running clock.
  if (BaseTurnStats* pTurn = BaseTurnStats::GetInstance()) {
    pTurn->SetWeaponSelectAllowed(true);
    pTurn->SetTurnTimerRunning(true);
  }
  if (!IsChainedSubGadget()) {
    if (d.m_Initialised != 0) EndOwnerPose();
    UpdateOwnerPose(rParams);
  }
  // Set directly, since AdvanceState would lead from Launching to Launched.
  d.m_State = kTossState_Ready;
}

void TossGadget::UpdateLaunched(GadgetParams& rParams) {
  ResetOwnerPose();
  UpdateReset(rParams);
  // UpdateReset may just have moved the state to Reset through AdvanceState. That choice is
  // overridden here, so each launch ends this use of the gadget, while the loaded reset timer
  // remains.
  m_TossLd.m_State = kTossState_Finishing;
}

void TossGadget::UpdateTimers(GadgetParams& /*rParams*/) {
  float& t = m_TossLd.m_LaunchTimer;
  // With a launch delay of 0.04 the timer goes to about 0.023, then 0.007, then 0, so the drop
  // comes in the third update after the press. It does not fall below 0, which IsValidData
  // demands.
  t = t > kTick ? t - kTick : 0.0f;
}

void TossGadget::UpdateReset(GadgetParams& /*rParams*/) {
  TossData& d = m_TossLd;
  if (d.m_ResetTimer > kTick) {
    d.m_ResetTimer -= kTick;
    return;
  }
  d.m_ResetTimer = 0.0f;
  // Uses up a press made during the wait, so that it does not fire in the first Ready tick.
  ConsumeInput(static_cast<int32_t>(d.m_FireInput));
  AdvanceState();
}

void TossGadget::UpdateFinishing(GadgetParams& /*rParams*/) { AdvanceState(); }

void TossGadget::UpdateDone(GadgetParams& rParams) {
  ResetOwnerPose();
  OnCompletion();
  if (m_bSetDeployedInterest) {
    rParams.m_RequestFlags.Set(21, true);
    // Goes out together with request flag 21, as in UpdateLaunching; 11 is sent if no interest
    // name was read.
    rParams.m_OutState = m_iDeployedInterest;
  }
}

// ---- logical data ----

bool TossGadget::IsValidData(const TossData& d) {
  // An infinite timer would not run out, so finite values are demanded besides the ranges.
  // Direction 2 is allowed: FaceVector treats it as no facing.
  return d.m_State >= kTossState_Ready && d.m_State < kTossState_Max && std::isfinite(d.m_ResetTimer) &&
         std::isfinite(d.m_LaunchTimer) && d.m_ResetTimer >= 0.0f && d.m_LaunchTimer >= 0.0f &&
         d.m_DropDirection >= 0 && d.m_DropDirection <= 2 && d.m_Deployable <= 1 && d.m_Attract <= 1 &&
         d.m_Initialised <= 1 && d.m_FireInput <= 1;
}

bool TossGadget::IsValidChain(const uint8_t* pIn) {
  TossData own;
  std::memcpy(&own, pIn, kOwnDataSize);
  BaseGadget::GadgetData base;
  // The base block starts right behind the 24 bytes of this class.
  std::memcpy(&base, pIn + kOwnDataSize, BaseGadget::kOwnDataSize);
  return IsValidData(own) && BaseGadget::IsValidData(base);
}

FLOW_DATA_DEFINE_CHAIN(TossGadget, BaseGadget, m_TossLd)

uint32_t TossGadget::RestoreData(const uint8_t* pIn) {
  // Both blocks are checked before either is written, so a bad record changes nothing; returning
  // the full size lets the caller step over it.
  if (!IsValidChain(pIn)) return GetDataSize();
  FlowData::Restore(this, "TossGadget", &m_TossLd, pIn, kOwnDataSize);
  return kOwnDataSize + BaseGadget::RestoreData(pIn + kOwnDataSize);
}

std::string TossGadget::GetDataMemberName(uint32_t uOffset) {
  // Offsets 0 to 23 are this class's; offset 24 is the base's 0.
  if (uOffset < kOwnDataSize) return FlowData::ClassName(this);
  return BaseGadget::GetDataMemberName(uOffset - kOwnDataSize);
}

void TossGadget::GetChecksumText(std::string& strOut) {
  std::string strBase;
  BaseGadget::GetChecksumText(strBase);
  strOut = FlowData::ChecksumText(&m_TossLd, kOwnDataSize) + strBase;
}

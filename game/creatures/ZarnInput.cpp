// The creature's input, equipment and gadget link: how the player's controls
// reach the current creature, how it asks for equipment and gets it, how it
// exchanges state with the gadget it holds every tick, and its turn moments.
#include <cmath>
#include <cstring>

#include "game/ai/AISimulationManager.h"
#include "game/audio/CommentaryMan.h"
#include "game/creatures/Zarn.h"
#include "game/creatures/ZarnMan.h"
#include "game/equipment/EquipEnum.h"
#include "game/gadgets/BaseGadget.h"
#include "game/gadgets/GadgetMan.h"
#include "game/gadgets/GadgetParams.h"
#include "game/match/ActivityMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/ReplayMan.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/BaseVehicle.h"
#include "game/vehicles/CrateMan.h"
#include "game/world/BuildingMan.h"
#include "game/world/LegacyWeapons.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

namespace ZarnInputLocal {

// The gadget manager a creature exchanges with: its AI simulation's for a
// phantom of one, the match's otherwise.
GadgetMan* OwnGadgetMan(Zarn& zarn) {
  // A phantom whose simulation is gone gets null instead of the match's manager, so its requests
  // cannot reach the real gadget.
  const int32_t iSimID = zarn.GetSimulationID();
  if (iSimID == -1) return GadgetMan::GetInstance();
  const AISimulationManager* pSims = AISimulationManager::GetInstance();
  return pSims != nullptr ? pSims->GetSimGadgetMan(iSimID) : nullptr;
}

// The slot order is the block's; names are looked up once per process.
const char* const kSlotNames[Zarn::kNumInputs] = {"ZarnLeft", "ZarnRight", "ZarnJumpPrimary", "ZarnJumpSecondary",
                                                  "ZarnUp",   "ZarnDown",  "ZarnFireWeapon",  "ZarnEnterExitVehicle"};
GadgetChannelMap g_ZarnChannels(kSlotNames, Zarn::kNumInputs);

// GadgetParams bits the creature reads or answers.
constexpr int32_t kCmdAirDrag = 0, kCmdWind = 2, kCmdFacing = 3, kCmdImpulse = 5, kCmdVelocity = 6,
                  kCmdPosition = 7, kCmdPositionTest = 8, kCmdPositionForce = 9, kCmdFireRelease = 13,
                  kCmdRopeAim = 14, kCmdPower = 15, kCmdValue = 16, kCmdInterest = 21, kCmdSpotTest = 22,
                  kCmdGroundWithFall = 25, kCmdGroundForced = 26;
// The kCmd, kFlag, kState and kStatus numbers index four separate words, so equal numbers are
// unrelated: bit 2 is wind among the requests, jump among the input flags and no fall damage among
// the state flags.
constexpr int32_t kFlagMove = 1, kFlagJump = 2, kFlagBounce = 7, kFlagRopePrawn = 20, kFlagHiddenTargets = 26;
constexpr int32_t kStateSwing = 0, kStateClearBlocked = 1, kStateNoFallDamage = 2, kStateRoping = 3,
                  kStateRebound = 4, kStateReequipped = 5, kStateGravity = 7, kStateGadgetMoving = 8;
// These bits travel the other way, from creature to gadget. FillGadgetParams rebuilds them at each
// exchange, apart from those in kKeptStatus.
constexpr int32_t kStatusOnGround = 0, kStatusSliding = 1, kStatusRopePrawn = 2, kStatusJumping = 3,
                  kStatusFalling = 4, kStatusMoveRefused = 5, kStatusWalking = 7, kStatusFirePermitted = 8,
                  kStatusInSea = 9, kStatusSpotFree = 10, kStatusPlaced = 11, kStatusAnimGroup = 12,
                  kStatusLetGo = Zarn::kGadgetStatusLetGo, kStatusOnRope = 14, kStatusMayAim = 15,
                  kStatusPendingDamage = 16;
// The answers that stay from one exchange to the next.
constexpr uint32_t kKeptStatus = (1u << kStatusRopePrawn) | (1u << kStatusMoveRefused) | (1u << kStatusSpotFree) |
                                 (1u << kStatusPlaced) | (1u << kStatusLetGo) | (1u << kStatusOnRope);
// The requests the creature carries out and clears; the others stay as the
// gadget raised them (the jet pack's boosting request, for instance).
constexpr uint32_t kCarriedOut = (1u << kCmdAirDrag) | (1u << kCmdWind) | (1u << kCmdFacing) | (1u << kCmdImpulse) |
                                 (1u << kCmdVelocity) | (1u << kCmdPosition) | (1u << kCmdPositionTest) |
                                 (1u << kCmdPositionForce) | (1u << kCmdFireRelease) | (1u << kCmdRopeAim) |
                                 (1u << kCmdPower) | (1u << kCmdValue) | (1u << kCmdInterest) | (1u << kCmdSpotTest) |
                                 (1u << kCmdGroundWithFall) | (1u << kCmdGroundForced);
// The low three bits of a slot's state hold its level and the high bits its changes. Masking with
// kLevelBits drops the changes: 0x84 becomes 0x04, still held but no longer newly pressed.
constexpr uint8_t kLevels = 0x05;  // negative or positive
constexpr uint8_t kBecame = 0xA0;  // became negative or positive
constexpr uint8_t kBecameZero = 0x40;
constexpr uint8_t kLevelBits = 0x07;
constexpr float kTwoPi = 6.28318530717958647692f;

void Report(int iLine, const char* pszText) { QebAssertFailed("Zarn", iLine, pszText); }
BaseTurnStats* Turn() { return BaseTurnStats::GetInstance(); }
// A control's value as far as movement takes it: finite and within [0, 1],
// so that hostile input cannot make a walk step of any size.
float Axis(float f) { return std::isfinite(f) ? std::fmin(1.0f, std::fmax(0.0f, f)) : 0.0f; }
bool IsBit(uint32_t u, int32_t i) { return ((u >> i) & 1u) != 0; }
void SetBit(uint32_t& u, int32_t i, bool b) { u = b ? (u | (1u << i)) : (u & ~(1u << i)); }

}  // namespace ZarnInputLocal

int32_t Zarn::GetTurnInterest(int32_t i) const {
  return (i >= 0 && i < 5) ? m_aTurnInterest[i] : Interest::kInterest_None;
}

// ---- the input link ----

void Zarn::RegisterInput() {
  // An older link under the same key and index is removed first. The creature passes itself as
  // handler data, which OnInputMessage casts back, so the link must not outlive it. A result of 0
  // means success.
  LogicalGuiInput::UnregisterLink(ZarnMan::kInputKey, GetZarnIndex());
  m_bInputRegistered = LogicalGuiInput::RegisterLink(ZarnMan::kInputKey, GetZarnIndex(), &Zarn::OnInputMessage, this) == 0;
}

void Zarn::LinkInput(bool bOn) {
  // A simulation copy takes no part in the GUI tree, so it is neither linked nor unlinked.
  if (IsSimulationCopy()) return;
  if (bOn) {
    if (!LogicalGuiInput::IsRegistered(ZarnMan::kInputKey, GetZarnIndex())) RegisterInput();
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Zarn, ZarnMan::kInputKey, GetZarnIndex());
    m_ZarnLd.m_EventFlags |= kEvent_InputLinked;
  } else {
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Zarn, ZarnMan::kInputKey, GetZarnIndex());
    m_ZarnLd.m_EventFlags = static_cast<uint8_t>(m_ZarnLd.m_EventFlags & ~kEvent_InputLinked);
    // No release reaches a creature that lost its link: a key still held
    // when its turn ended must not walk it through the next turns.
    m_ZarnLd.m_Input.Reset();
  }
}

// The current mark and the input link change together, so a creature that loses the turn also
// loses its controls. For a simulation copy just the mark changes.
void Zarn::SetIsCurrent(bool bOn) {
  SetCurrent(bOn);
  LinkInput(bOn);
}

// The callback finds its creature in the handler data and ignores a message without any. It
// returns false whether or not the creature took the event.
bool Zarn::OnInputMessage(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  if (pData != nullptr) static_cast<Zarn*>(pData)->HandleInputMessage(rEvent);
  return false;
}

void Zarn::HandleInputMessage(const LogicalGuiInput::Event& rEvent) {
  // The tree's own update and removal events are not input.
  if (rEvent.m_Kind >= GadgetInputEvents::kValue) ++m_uInputEvents;
  // A person's press (a channel leaving rest) names the GUI user it came
  // from and the creature and team it reached: at one machine only the
  // users of the team on turn reach its creature. It is the program's line,
  // not the match's: a replay's playback feeds the creature by its own
  // source.
  const int32_t iTeam = GetTeamIndex();
  // The team number is tested for being negative before the cast, which would otherwise turn -1
  // into a huge unsigned index for IsAITeam.
  if ((rEvent.m_Kind == GadgetInputEvents::kPositive || rEvent.m_Kind == GadgetInputEvents::kNegative) &&
      rEvent.m_User >= 0 && iTeam >= 0 && !MatchSpec::IsAITeam(static_cast<uint32_t>(iTeam)))
    QebPrintf("Zarn: GUI user %d's input (channel %d) reaches creature %u of team %d\n", rEvent.m_User,
              rEvent.m_Channel, static_cast<uint32_t>(GetZarnIndex()), iTeam);
  // Every event is passed on, including the kinds left out of the count above. The channel map
  // ties the event's channel to one of the creature's input slots.
  m_ZarnLd.m_Input.OnEvent(rEvent, ZarnInputLocal::g_ZarnChannels, "Zarn",
                           "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
}

void Zarn::SetInput(int32_t iSlot, float fValue) {
  if (iSlot < 0 || iSlot >= kNumInputs) {
    ZarnInputLocal::Report(__LINE__, "(0 <= Input) && (Input < size)");
    return;
  }
  m_ZarnLd.m_Input.SetValue(iSlot, fValue);
}

void Zarn::ClearInput(int32_t iSlot) {
  if (iSlot < 0 || iSlot >= kNumInputs) {
    ZarnInputLocal::Report(__LINE__, "(0 <= Input) && (Input < size)");
    return;
  }
  m_ZarnLd.m_Input.Apply(GadgetInputEvents::kZero, iSlot, 0.0f);
}

void Zarn::PressInput(int32_t iSlot) {
  // The turn test comes before the range test, so a creature that is not current ignores even a
  // bad slot without a report. SetInput and ClearInput have no such turn test.
  if (!IsCurrent()) return;
  if (iSlot < 0 || iSlot >= kNumInputs) {
    ZarnInputLocal::Report(__LINE__, "(0 <= Input) && (Input < size)");
    return;
  }
  m_ZarnLd.m_Input.Apply(GadgetInputEvents::kPositive, iSlot, 1.0f);
}

float Zarn::GetInput(int32_t iSlot) const {
  if (iSlot < 0 || iSlot >= kNumInputs) {
    ZarnInputLocal::Report(__LINE__, "(0 <= Input) && (Input < size)");
    return 0.0f;
  }
  const InputBlock& in = m_ZarnLd.m_Input;
  // The slot's mask bit decides whether its stored value counts. With the bit clear the result is
  // 0, whatever number is still in the array.
  return ((in.m_Mask >> iSlot) & 1u) != 0 ? in.m_Values[iSlot] : 0.0f;
}

void Zarn::ProcessInput() {
  using namespace ZarnInputLocal;
  // Works in a fixed order: gates, fire, vehicle, movement, jumps, and last the turn and the
  // activity interest, which depend on what moved before. The gadget flags it reads are those
  // ApplyGadgetRequests stored at the last exchange.
  Data& d = m_ZarnLd;
  InputBlock& in = d.m_Input;
  BaseTurnStats* pTurn = Turn();
  const bool bMatchType1 = MatchSpec::IsAlive() && MatchSpec::GetType() == 1;
  // With exactly no time left the input is ignored, except in match type 1. Without turn data this
  // gate and the next are passed.
  if (pTurn != nullptr && pTurn->GetTurnTimeRemaining() == 0.0f && !bMatchType1) return;
  if (pTurn != nullptr && pTurn->IsScriptHoldingTurn()) return;
  if (IsOutOfPlay() || !IsInPlay(false, false) || IsDrowning()) return;
  // Before the turn proper only movement counts.
  if (pTurn != nullptr && pTurn->IsInHotSeatTime()) {
    in.Consume(kInput_JumpPrimary);
    in.Consume(kInput_JumpSecondary);
    in.Consume(kInput_Fire);
    in.Consume(kInput_EnterExit);
  }
  const GadgetParams& gp = d.m_GadgetParams;
  // Read before the flag is rewritten further down. The end of the method needs the old value to
  // notice that movement has just stopped.
  const bool bHadMoved = (d.m_ZarnFlags & kZarn_Moved) != 0;
  // The fire slot's press and release drive the legacy weapon layer (the
  // gadgets read the fire channel themselves). Its edges are taken once.
  const uint8_t uFire = in.GetState(kInput_Fire);
  // If a press and a release fall into the same step, the press is served and the release is
  // dropped with the other change bits below.
  if ((uFire & kBecame) != 0)
    LegacyFirePress();
  else if ((uFire & kBecameZero) != 0)
    LegacyFireRelease();
  in.m_States[kInput_Fire] = static_cast<uint8_t>(in.m_States[kInput_Fire] & kLevelBits);
  bool bVehicleChanged = false;
  if ((in.GetState(kInput_EnterExit) & kBecame) != 0) {
    const int32_t iBefore = d.m_VehicleIndex;
    // One control serves both ways: entering is tried first, and leaving follows only if that
    // fails and the gadget permits movement.
    if (!EnterVehicle(false, -1) && gp.IsInputFlagSet(kFlagMove)) LeaveVehicle(ZarnState_Standing);
    // Comparing the index makes only a real change of vehicle count as movement, not a press that
    // achieved nothing.
    bVehicleChanged = d.m_VehicleIndex != iBefore;
    in.Consume(kInput_EnterExit);
  }
  bool bUp = false, bDown = false, bLeft = false, bRight = false;
  if (gp.IsInputFlagSet(kFlagMove)) {
    const int32_t s = GetStateOrPending();
    // In these states the move requests and walk speed are still set, but the facing stays as it
    // was.
    const bool bKeepsFacing = s == ZarnState_RopePrawning || s == ZarnState_PreJump || s == ZarnState_Jumping;
    const float fUp = GetInput(kInput_Up), fDown = GetInput(kInput_Down);
    const float fLeft = GetInput(kInput_Left), fRight = GetInput(kInput_Right);
    // The dead zones are stored in the order up, down, left, right. A value equal to its dead zone
    // does not count.
    bUp = fUp > m_Tun.afDeadZones[0];
    bDown = fDown > m_Tun.afDeadZones[1];
    bLeft = fLeft > m_Tun.afDeadZones[2];
    bRight = fRight > m_Tun.afDeadZones[3];
    if (bUp) SetMoveRequest(0, true);
    if (bDown) SetMoveRequest(1, true);
    if (bLeft) {
      SetMoveRequest(2, true);
      // Axis holds the factor between 0 and the full walk speed: an input of 3 gives full speed.
      // Infinity would pass the dead zone, but Axis turns it into 0.
      SetWalkSpeedFactor(m_Tun.fWalkSpeed * Axis(fLeft));
      if (!bKeepsFacing) d.m_Facing = -1;
    }
    // With left and right both held, both requests are set, but this later block decides the speed
    // and, where turning is allowed, the facing.
    if (bRight) {
      SetMoveRequest(3, true);
      SetWalkSpeedFactor(m_Tun.fWalkSpeed * Axis(fRight));
      if (!bKeepsFacing) d.m_Facing = 1;
    }
  }
  bool bMoved = bUp || bDown || bLeft || bRight || bVehicleChanged;
  if (!IsInVehicle() && !IsUsingStaticGun() && gp.IsInputFlagSet(kFlagJump)) {
    const TaskMan* pTasks = TaskMan::GetInstance();
    const float fNow = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
    // Jumps are taken on the slot's level rather than on its change, so the slot is consumed right
    // after the jump.
    if ((in.GetState(kInput_JumpPrimary) & kLevels) != 0) {
      JumpPrimary(fNow);
      in.Consume(kInput_JumpPrimary);
      bMoved = true;
    }
    if ((in.GetState(kInput_JumpSecondary) & kLevels) != 0) {
      JumpSecondary(fNow);
      in.Consume(kInput_JumpSecondary);
      bMoved = true;
    }
    const float fAfter = std::fmin(1.0f, std::fmax(-1.0f, Axis(GetInput(kInput_Right)) - Axis(GetInput(kInput_Left))));
    // The value is relative to the facing, positive meaning forward. Right 0.25 and left 1 give
    // -0.75, stored as 0.75 for a creature that faces left. It uses the facing just set above.
    d.m_AftertouchInput = d.m_Facing > 0 ? fAfter : -fAfter;
  }
  d.m_ZarnFlags = static_cast<uint8_t>(bMoved ? (d.m_ZarnFlags | kZarn_Moved) : (d.m_ZarnFlags & ~kZarn_Moved));
  // A creature that is not current has had its movement served by now, but must not touch the turn
  // or the activity interest.
  if (!IsCurrent()) return;
  const bool bSim = IsInSimulation();
  if (bMoved) {
    d.m_StillTicks = 0;
    // A phantom's movement must not tell the real turn that the player acted, nor end the hot seat
    // time.
    if (!bSim && pTurn != nullptr) {
      pTurn->SetPlayerActed(true);
      pTurn->SetEndOfHotSeatRequested(true);
    }
  }
  const int32_t iInterest = GetActivityInterest();
  // Up and down alone adjust the aim, so they must not count as walking for the interest.
  const bool bUpDownOnly = (bUp || bDown) && !bLeft && !bRight && !bVehicleChanged;
  // Aiming, riding and manning a gun do not switch to the moving interest. They only drop an
  // aiming interest, and only while there is a current gadget.
  if (bMoved && ((bUpDownOnly && iInterest == Interest::kInterest_ZarnAiming) || IsInVehicle() || IsUsingStaticGun())) {
    const GadgetMan* pGadgets = GadgetMan::GetInstance();
    if (iInterest == Interest::kInterest_ZarnAiming && pGadgets != nullptr && pGadgets->GetCurrentGadget() != nullptr)
      SetActivityInterest(Interest::kInterest_None);
  } else if (bMoved) {
    // The interest table holds the standing entry at 0, the moving one at 1 and the retreat one at
    // 2. A retreating creature of a computer team keeps the interest it has.
    if (!(IsRetreating() && IsOfComputerTeam())) SetActivityInterest(m_aTurnInterest[1]);
  }
  // Falls back to the standing interest in the step where movement stops, and also whenever an
  // idle creature still has the aiming interest.
  if ((bHadMoved && !bMoved) || (!bMoved && GetActivityInterest() == Interest::kInterest_ZarnAiming))
    SetActivityInterest(m_aTurnInterest[0]);
}

// ---- equipment ----

void Zarn::RequestCurrentEquip(int32_t iEquip, bool bFromPlayer) {
  // Only notes the request; ServeEquipRequest carries it out. There is room for one, so a later
  // request replaces an earlier one not yet served.
  Data& d = m_ZarnLd;
  const bool bSim = IsInSimulation();
  GadgetMan* pGadgets = GadgetMan::GetInstance();
  if (!bSim && pGadgets != nullptr && pGadgets->IsZarnSelectionActive()) {
    if (pGadgets->GetSelectedZarn() != GetZarnIndex()) {
      ZarnInputLocal::Report(__LINE__, "pSelectingZarn == nullptr || *pSelectingZarn == *this");
      ZarnInputLocal::Report(__LINE__, "!\"RequestCurrentEquip called on the wrong zarn during zarn select!\"");
      return;
    }
    // Confirming the selection is expected to make this creature current. If it does not, the
    // request is dropped before anything is stored.
    pGadgets->ApplyZarnSelection();
    if (!IsCurrent()) {
      ZarnInputLocal::Report(__LINE__, "IsCurrent()");
      return;
    }
  }
  d.m_RequestedEquip = iEquip;
  d.m_EquipRequestPending = 1;
  // The player's selection joins the turn's instant replay, which repeats it.
  if (!bSim && bFromPlayer)
    if (ReplayMan* pReplay = ReplayMan::GetInstance())
      if (const TaskMan* pTasks = TaskMan::GetInstance()) pReplay->RecordEquip(pTasks->GetLogicalTime(), iEquip);
  // Asking for nothing does not count as acting, so it leaves the interest and the moved flag
  // alone.
  if (!bSim && iEquip != kEquip_Nothing) {
    SetActivityInterest(m_aTurnInterest[1]);
    d.m_ZarnFlags |= kZarn_Moved;
  }
}

// The result tells whether the equipment was granted. After a refusal nothing stays pending, so
// the caller has to ask again.
bool Zarn::RequestAndServeEquip(int32_t iEquip) {
  RequestCurrentEquip(iEquip, false);
  return ServeEquipRequest();
}

bool Zarn::ServeEquipRequest() {
  Data& d = m_ZarnLd;
  if (d.m_EquipRequestPending == 0) return false;
  // Cleared before any check, so each request gets one attempt and a refused one is not retried on
  // later ticks.
  d.m_EquipRequestPending = 0;
  const bool bSim = IsInSimulation();
  if (IsInSea() || d.m_InSea != 0 || IsDrowning()) {
    if (bSim) ZarnInputLocal::Report(__LINE__, "!IsInSimulation()");
    return false;
  }
  const int32_t iEquip = d.m_RequestedEquip;
  GadgetMan* pGadgets = ZarnInputLocal::OwnGadgetMan(*this);
  if (pGadgets == nullptr || iEquip < 0 || iEquip >= EquipEnum::kEquip_Max) return false;
  // The selection and vehicle rules are applied to real creatures only; a phantom skips both.
  if (!bSim) {
    if (pGadgets->IsZarnSelectionActive() && pGadgets->GetSelectedZarn() != GetZarnIndex()) return false;
    if ((IsInVehicle() || IsUsingStaticGun()) && !CanUseEquipInVehicle(iEquip)) return false;
  }
  d.m_GadgetParams.m_Commands |= 0x0Eu;
  d.m_GadgetParams.m_Team = GetTeamIndex();
  d.m_GadgetParams.m_Unit = GetIndexInTeam();
  ::GadgetParams params;
  // The block is for this request alone. Its contents are not passed to ApplyGadgetRequests, but
  // filling it does update the creature's gadget status.
  FillGadgetParams(params);
  if (!pGadgets->RequestEquip(iEquip, &params)) return false;
  // Speech and the name message are for a real change. Asking again for the held equipment is
  // served silently, which is why this runs before m_CurrentEquip is overwritten.
  if (!bSim && EquipEnum::IsValidEquip(iEquip) && iEquip != d.m_CurrentEquip) {
    d.m_SpeechEvents |= 0x0004;
    if (!MatchSpec::GetIsNetworkGame() || NetGame::IsTurnRivalLocal())
      if (CommentaryMan* pCommentary = CommentaryMan::GetInstance())
        pCommentary->ShowPriorityMessage(EquipEnum::GetDisplayName(iEquip), 2.0f);
  }
  d.m_ZarnFlags |= kZarn_HookLegacyWeapon;
  d.m_CurrentEquip = iEquip;
  d.m_AimInput = 0.0f;
  d.m_InSea = IsInSea() ? 1 : 0;
  // The manager may accept a request without yet having the equipment current. Until the two
  // agree, the set-up equipment is recorded as nothing.
  d.m_SetUpEquip = pGadgets->GetCurrentEquip() == iEquip ? iEquip : kEquip_Nothing;
  return true;
}

// ---- the gadget exchange ----

void Zarn::FillGadgetParams(::GadgetParams& rParams) {
  using namespace ZarnInputLocal;
  // More than a read: besides filling the block it uses up the forced ground request, stores the
  // new status bits, and during a swing can change the aim, the state and the fall damage level.
  // An extra call therefore has effects.
  Data& d = m_ZarnLd;
  const TaskMan* pTasks = TaskMan::GetInstance();
  rParams.m_Time = pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
  rParams.m_CreatureIndex = GetZarnIndex();
  rParams.m_Input.m_CurrentUnitIndex = GetIndexInTeam();
  rParams.m_Input.m_CurrentTeamIndex = GetTeamIndex();
  rParams.m_Input.m_Facing = d.m_Facing > 0 ? 1 : 0;
  rParams.m_VehicleIndex = d.m_VehicleIndex;
  rParams.m_OwnerCollisionID = GetCollisionID(0);
  const CollisionVec2 pos = GetLegacyPosition();
  const CollisionVec2 vel = GetVelocity();
  rParams.m_PosX = pos.x;
  rParams.m_PosY = pos.y;
  rParams.m_VelX = vel.x;
  rParams.m_VelY = vel.y;
  // The creature keeps its rotation in turns; the gadgets take radians.
  rParams.m_AimInput = GetAngle() * kTwoPi;
  rParams.m_OwnerValue = d.m_AimState[1];
  // Stored with 1 added so that a zeroed field means no number: 0 is sent as -1.
  // ApplyGadgetRequests adds the 1 back.
  rParams.m_OutFloat = d.m_HUDNumberPlus1 - 1.0f;
  // A power value set for the gadget replaces its power-up.
  if (d.m_GadgetPowerPlus1 > 0.0f) rParams.m_ForcedPower = d.m_GadgetPowerPlus1 - 1.0f;
  rParams.m_OwnerValues[::GadgetParams::kOwnerValue_Left] = GetInput(kInput_Left);
  rParams.m_OwnerValues[::GadgetParams::kOwnerValue_Right] = GetInput(kInput_Right);
  rParams.m_OwnerValues[::GadgetParams::kOwnerValue_Up] = GetInput(kInput_Up);
  rParams.m_OwnerValues[::GadgetParams::kOwnerValue_Down] = GetInput(kInput_Down);

  // Starts from the lasting answers; the other bits are worked out afresh below.
  uint32_t st = d.m_GadgetStatus & kKeptStatus;
  bool bOnGround = false;
  // A forced query answers this request once, and both ground bits are cleared so that the next
  // exchange goes back to the ordinary query.
  if (IsBit(d.m_GadgetParams.m_Commands, kCmdGroundForced)) {
    bOnGround = IsOnGround(true);
    SetBit(d.m_GadgetParams.m_Commands, kCmdGroundForced, false);
    SetBit(d.m_GadgetParams.m_Commands, kCmdGroundWithFall, false);
  } else {
    bOnGround = IsOnGround(false);
  }
  // Three rules touch this bit and the last one wins: ground contact clears it here, the placement
  // phase sets it again, and a swing clears it after both.
  if (bOnGround) SetBit(st, kStatusLetGo, false);
  const int32_t s = GetStateOrPending();
  const uint32_t uAction = m_pPoser ? m_pPoser->GetAction() : 0u;
  SetBit(st, kStatusAnimGroup, m_pPoser && uAction >= 1 && uAction <= 10);
  SetBit(st, kStatusSliding, s == ZarnState_Sliding || s == ZarnState_Prawning);
  SetBit(st, kStatusWalking, s == ZarnState_Walking);
  SetBit(st, kStatusJumping, s == ZarnState_PreJump || s == ZarnState_Jumping);
  SetBit(st, kStatusFalling, s == ZarnState_Falling);
  SetBit(st, kStatusOnGround, bOnGround);
  SetBit(st, kStatusFirePermitted, true);
  SetBit(st, kStatusInSea, IsInSea() || d.m_InSea != 0 || IsDrowning());
  if (const BaseTurnStats* pTurn = Turn(); pTurn != nullptr && pTurn->IsInPlacement()) SetBit(st, kStatusLetGo, true);
  // A creature without a poser may aim; with one, actions 11 and 12 forbid it.
  SetBit(st, kStatusMayAim, !m_pPoser || (uAction != 11 && uAction != 12));
  SetBit(st, kStatusPendingDamage, HasPendingDamage());
  if (d.m_GadgetParams.IsStateFlagSet(kStateSwing)) {
    SetBit(st, kStatusLetGo, false);
    const float f = GetAngle() - 0.5f;
    // Subtracting the floor wraps the angle into one turn before it is clamped. An angle of 0.05
    // gives -0.45, then 0.55. An angle of 0.25 gives 0.75 and is held at 0.6.
    d.m_AimState[1] = std::fmin(0.6f, std::fmax(0.4f, f - std::floor(f)));
    // The status bits above were taken from the state before this change, so the gadget learns of
    // the new state at the next exchange.
    if (!bOnGround && !IsInSea() && d.m_InSea == 0 && s != ZarnState_RopePrawning) SetState(ZarnState_RopePrawning);
    if (!d.m_GadgetParams.IsStateFlagSet(kStateNoFallDamage)) d.m_FallDamageLevel = 0;
  }
  // The same word goes to the gadget and into the creature, where the next call picks out the bits
  // to keep.
  rParams.m_OwnerFlags.m_Bits = st;
  d.m_GadgetStatus = st;
}

bool Zarn::IsInForeignBuilding(float x, float y) {
  const uint32_t uKey = BuildingMan::QueryBuildingKey(x, y);
  // Key 0 means the point is in no building.
  if (uKey == 0) return false;
  const BuildingMan* pBuildings = BuildingMan::GetInstance();
  const int32_t iTeam = GetTeamIndex();
  // When the holder cannot be worked out, the building counts as foreign, so the spot test refuses
  // the point.
  if (pBuildings == nullptr || iTeam < 0 || !MatchSpec::IsAlive()) return true;
  return !pBuildings->IsBuildingOccupiedBy(MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iTeam)), uKey);
}

void Zarn::ApplyGadgetRequests(::GadgetParams& rParams) {
  using namespace ZarnInputLocal;
  // Carries out what the gadget wrote during its update. The order matters: flags are stored
  // first, then task type, position and physics settings follow, and the state changes come last
  // because the activity flag depends on the final state.
  Data& d = m_ZarnLd;
  const uint32_t cmd = rParams.m_RequestFlags.m_Bits;
  const uint32_t flags = rParams.m_InputFlags.m_Bits;
  const uint32_t state = rParams.m_StateFlags.m_Bits;
  // A reference, so the answers set below land in the creature. FillGadgetParams sends the kept
  // ones to the gadget at the next exchange.
  uint32_t& st = d.m_GadgetStatus;
  const bool bSim = IsInSimulation();
  // The creature keeps the flags in its logical block: its job step and its
  // input read them until the next exchange.
  d.m_GadgetParams.m_InputFlags = flags;
  d.m_GadgetParams.m_StateFlags = state;
  // The two ground requests survive from earlier exchanges until a forced query uses them up.
  // Other bits are replaced: with 26 stored and 3 and 18 arriving, 26 and 18 remain, since 3 is
  // carried out below.
  d.m_GadgetParams.m_Commands = (d.m_GadgetParams.m_Commands & ((1u << kCmdGroundForced) | (1u << kCmdGroundWithFall))) |
                                (cmd & ~kCarriedOut) | (cmd & ((1u << kCmdGroundForced) | (1u << kCmdGroundWithFall)));
  d.m_GadgetParams.m_Facing = rParams.m_Input.m_Facing;
  // The read-out the gadget writes for the HUD (-1: none).
  d.m_HUDNumberPlus1 = rParams.m_OutFloat + 1.0f;
  d.m_GadgetParams.m_Team = GetTeamIndex();
  d.m_GadgetParams.m_Unit = GetIndexInTeam();

  if (IsBit(flags, kFlagRopePrawn)) {
    if (GetStateOrPending() != ZarnState_RopePrawning) SetState(ZarnState_RopePrawning);
    SetBit(st, kStatusRopePrawn, true);
  } else {
    SetBit(st, kStatusRopePrawn, false);
  }
  const bool bBatting = IsBit(flags, ::GadgetParams::kIsBatting);
  const bool bKamikazing = IsBit(flags, ::GadgetParams::kIsKamikazing);
  if (bBatting && bKamikazing)
    Report(__LINE__,
           "!(rGadgetParams.GetFlag(kIsBatting) && rGadgetParams.GetFlag(kIsKamikazing)) && \"Bad state, cannot be "
           "batting and kamikazing at the same time!\"");
  // Kamikazing wins when both flags are set. It empties the collision mask, whereas batting swaps
  // in the second flag word.
  if (bKamikazing) {
    SetTaskType(TaskType_ZarnKamikazing);
    SetCollisionTypeMask(0);
  } else if (bBatting) {
    SetTaskType(TaskType_ZarnBatting);
    SetCollisionTypeMask(static_cast<int32_t>(d.m_PhysicsFlagWords[1]));
  } else if (d.m_Stop == 0 && !IsDrowning() && getTaskType() == TaskType_ZarnBatting) {
    SetTaskType(TaskType_Zarn);
    SetCollisionTypeMask(static_cast<int32_t>(d.m_PhysicsFlagWords[0]));
  }
  if (GetStateOrPending() == ZarnState_Powerup && !IsBit(state, kStateRoping)) SetState(ZarnState_Standing);
  // Any facing other than 1 turns the creature left.
  if (IsBit(cmd, kCmdFacing)) d.m_Facing = rParams.m_OutFacing == 1 ? 1 : -1;
  if (IsBit(cmd, kCmdVelocity)) SetVelocityXY(rParams.m_OutVelX, rParams.m_OutVelY);
  if (IsBit(cmd, kCmdPosition)) {
    const float x = rParams.m_OutPosX, y = rParams.m_OutPosY;
    // A position that is not finite is refused before either position is written, whichever kind
    // of move was asked for.
    if (!std::isfinite(x) || !std::isfinite(y)) {
      SetBit(st, kStatusMoveRefused, true);
      SetBit(st, kStatusPlaced, false);
    } else if (IsBit(cmd, kCmdPositionForce)) {
      // Put there at once, without a look for room (the teleport parks the
      // creature outside the world this way).
      SetLegacyPositionXY(x, y);
      // The legacy position has y pointing down and the physics one has it pointing up, so 120
      // becomes -120. Both must be written together or the creature would be in two places.
      PhysicsEntity::SetPositionXY(x, -y);
      Wake();
      SetBit(st, kStatusPlaced, true);
    } else if (IsBit(cmd, kCmdPositionTest)) {
      // Here the gadget gets a full answer, refused or placed. The forced and the plain move set
      // only the placed bit and leave the refused bit from earlier.
      const bool bFree = !IsBlockedAt(x, y);
      if (bFree) {
        SetLegacyPositionXY(x, y);
        PhysicsEntity::SetPositionXY(x, -y);
        Wake();
      }
      SetBit(st, kStatusMoveRefused, !bFree);
      SetBit(st, kStatusPlaced, bFree);
    } else {
      const bool bPlaced = MoveIfFreeXY(x, y);
      if (bPlaced) PhysicsEntity::SetPositionXY(x, -y);
      SetBit(st, kStatusPlaced, bPlaced);
    }
  }
  // Forces that are not finite are dropped. A zero force does not wake a resting creature.
  if (IsBit(cmd, kCmdImpulse) && std::isfinite(rParams.m_OutForceX) && std::isfinite(rParams.m_OutForceY)) {
    ApplyImpulse(rParams.m_OutForceX, rParams.m_OutForceY, 0.0f);
    if (rParams.m_OutForceX != 0.0f || rParams.m_OutForceY != 0.0f) Wake();
  }
  // These settings are written at every exchange, so they last only while the gadget keeps asking.
  // Without its request wind, bounce and gravity go to 0 and the air friction returns to the tuned
  // drag.
  SetWindResponse(IsBit(cmd, kCmdWind) ? rParams.m_OutVecY : 0.0f);
  SetAirFriction(IsBit(cmd, kCmdAirDrag) ? rParams.m_OutVecX : m_Tun.fAirDrag);
  SetBounceX(IsBit(flags, kFlagBounce) ? m_Tun.fBounceX : 0.0f);
  SetBounceY(IsBit(flags, kFlagBounce) ? m_Tun.fBounceY : 0.0f);
  SetGravityResponse(IsBit(state, kStateGravity) ? 1.0f : 0.0f);
  if (IsBit(state, kStateClearBlocked)) d.m_WalkingBlocked = 0;
  SetBit(st, kStatusOnRope, IsBit(state, kStateRoping));
  // Degrees become a fraction that runs backwards: 0 gives 1, 45 gives 0.75 and 180 gives 0.
  if (IsBit(cmd, kCmdRopeAim)) d.m_AimState[1] = 1.0f - rParams.m_OutAimAngle / 180.0f;
  if (IsBit(cmd, kCmdPower)) d.m_AimState[0] = rParams.m_OutPower;
  if (IsBit(cmd, kCmdValue)) d.m_AimInput = rParams.m_OutValue;
  if (IsBit(cmd, kCmdInterest) && !bSim && rParams.m_OutState >= 0 && rParams.m_OutState < Interest::kInterest_Max)
    SetActivityInterest(rParams.m_OutState);
  // A question only: the creature is not moved. The point uses the same two floats as the air
  // friction and wind amounts.
  if (IsBit(cmd, kCmdSpotTest)) {
    const float x = rParams.m_OutVecX, y = rParams.m_OutVecY;
    // The finite test stands first, so IsBlockedAt is not asked about a point that is not a
    // number.
    bool bFree = std::isfinite(x) && std::isfinite(y) && !IsBlockedAt(x, y);
    // Inside a building the creature's side does not hold, only a gadget
    // that may reach into hidden buildings (input flag 26) finds room.
    if (bFree && !IsBit(flags, kFlagHiddenTargets)) bFree = !IsInForeignBuilding(x, y);
    SetBit(st, kStatusSpotFree, bFree);
  }
  if (IsBit(state, kStateReequipped)) {
    d.m_ZarnFlags |= kZarn_HookLegacyWeapon;
    d.m_AimInput = 0.0f;
  }
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_GadgetControl) {
    const BaseTurnStats* pTurn = Turn();
    // When the gadget is still busy but its equipment is no longer in use, the creature walks
    // again and lets its weapon go. Otherwise it leaves gadget control by permission to move or by
    // touching ground, and stays in it if neither holds.
    if (pTurn != nullptr && pTurn->IsGadgetBusy() && !pTurn->IsEquipInUse()) {
      SetState(ZarnState_Walking);
      d.m_AimInput = 0.0f;
      DropLegacyWeapon();
    } else if (IsBit(flags, kFlagMove)) {
      SetState(ZarnState_Walking);
    } else if (IsOnGround(false)) {
      SetState(ZarnState_Standing);
    }
  }
  // Read again, because the block above may just have changed the state.
  const int32_t s2 = GetStateOrPending();
  if (IsBit(state, kStateRoping) && s2 != ZarnState_Roping && !IsInSea() && d.m_InSea == 0)
    SetState(ZarnState_Roping);
  d.m_ReboundBoost = IsBit(state, kStateRebound) ? 1 : 0;
  // Comes after the roping step, so a gadget that raises both flags ends with the creature
  // standing.
  if (IsBit(state, kStateGadgetMoving) && GetStateOrPending() != ZarnState_Standing) SetState(ZarnState_Standing);
  if (HasActivity()) {
  if (IsBit(cmd, kCmdFireRelease)) LegacyFireRelease();
    const int32_t s3 = GetStateOrPending();
    const bool bQuiet = s3 == ZarnState_Standing || s3 == ZarnState_Walking || s3 == ZarnState_Aiming ||
                        s3 == ZarnState_Dead || s3 == ZarnState_InVehicle || s3 == ZarnState_UsingStaticGun;
    // The creature counts as inactive only in one of the quiet states, with no jet pack boost and
    // no moving gadget.
    SetActivityFlag(!(bQuiet && !IsJetpackBoosting() && !IsGadgetMoving()));
  }
}

void Zarn::UpdateGadgetLink() {
  // In a vehicle or at a static gun no exchange takes place, so the stored gadget flags stay as
  // the last one left them.
  if (!IsCurrent() || IsInVehicle() || IsUsingStaticGun() || !IsInPlay(false, false)) return;
  ::GadgetParams params;
  FillGadgetParams(params);
  GadgetMan* pGadgets = ZarnInputLocal::OwnGadgetMan(*this);
  if (pGadgets != nullptr && pGadgets->IsGadgetActive()) pGadgets->UpdateGadget(params);
  // Runs even when no gadget was updated, so the physics settings that depend on the gadget are
  // still written.
  ApplyGadgetRequests(params);
}

// ---- crates and speech ----

bool Zarn::TouchCrate(PhysicsEntity* pEntity, bool bCollectNow, bool bDeferred) {
  Data& d = m_ZarnLd;
  if (!IsCurrent() || pEntity == nullptr || pEntity->getTaskType() != TaskType_Crate) return false;
  const int32_t s = GetStateOrPending();
  if (s == ZarnState_Blasted || s == ZarnState_Sliding || s == ZarnState_Prawning) return false;
  // The crate manager decides whether this creature may take the crate (a
  // crate kept for another alliance is not), and takes it only when asked
  // to collect now; a phantom never takes one for real.
  CrateMan* pCrates = CrateMan::GetInstance();
  // With bCollectNow false the crate manager is only asked whether the crate could be taken.
  if (pCrates == nullptr || !pCrates->TryCollectCrate(this, pEntity, bCollectNow)) return false;
  // A deferred touch stores the collision ID for ServeTouchedCrates. There are two places, and a
  // crate already held is not stored twice. The result is true even when both places are taken.
  if (bDeferred && !bCollectNow) {
    const int32_t iID = pEntity->GetCollisionID(0);
    bool bHeld = false;
    for (int32_t i = 0; i < d.m_TouchedCrateCount && i < 2; ++i) bHeld = bHeld || d.m_TouchedCrates[i] == iID;
    if (!bHeld && d.m_TouchedCrateCount < 2) d.m_TouchedCrates[d.m_TouchedCrateCount++] = iID;
  }
  return true;
}

void Zarn::ServeTouchedCrates() {
  Data& d = m_ZarnLd;
  // Collects the crates noted during deferred touches. Collecting now does not add to the list, so
  // the loop does not grow what it walks.
  if (d.m_TouchedCrateCount <= 0) return;
  PhysicsMan* pPhysics = GetPhysicsMan();
  if (pPhysics == nullptr) ZarnInputLocal::Report(__LINE__, "pPhysicsMan != nullptr");
  for (int32_t i = 0; i < d.m_TouchedCrateCount && i < 2; ++i) {
    if (d.m_TouchedCrates[i] == -1) ZarnInputLocal::Report(__LINE__, "kCrateColID != kInvalidObjIndex");
    // Only an ID was kept, so the crate is looked up again in case it has gone since the touch. A
    // miss or a refusal is reported, and the slot is emptied all the same.
    PhysicsEntity* pCrate = pPhysics != nullptr ? PhysicsEntity::GetEntityByID(pPhysics, d.m_TouchedCrates[i]) : nullptr;
    if (pCrate == nullptr || !TouchCrate(pCrate, true, false)) ZarnInputLocal::Report(__LINE__, "kPickedUp");
    d.m_TouchedCrates[i] = -1;
  }
  d.m_TouchedCrateCount = 0;
}

void Zarn::RequestSpeech(int32_t iCrateType) {
  // A phantom stays silent. There is one speech number, so a later request replaces an earlier
  // one.
  if (IsInSimulation()) return;
  m_ZarnLd.m_SpeechId = iCrateType;
  m_ZarnLd.m_SpeechRequests |= 0x01;
}

// ---- turn moments ----

void Zarn::StartTurn() {
  // Clears what the last turn left behind, then sets the standing interest. A phantom stops there,
  // since speech and the weapon choice belong to the real match.
  Data& d = m_ZarnLd;
  if (!IsCurrent()) ZarnInputLocal::Report(__LINE__, "IsCurrent()");
  if (d.m_bRopeInUse != 0) ZarnInputLocal::Report(__LINE__, "!m_Ld.m_bRopeInUse");
  d.m_ZarnFlags = static_cast<uint8_t>(d.m_ZarnFlags & ~kZarn_Moved);
  d.m_StillTicks = 0;
  d.m_AimInput = 0.0f;
  d.m_InSea = 0;
  SetActivityInterest(m_aTurnInterest[0]);
  if (IsInSimulation()) return;
  d.m_SpeechEvents |= 0x0008;
  // The creature starts its turn with the weapon it held at the end of its
  // last one while its team can still use it; otherwise the hot keys' first
  // weapon that may be selected for a new turn.
  if (LegacyWeapons* pWeapons = LegacyWeapons::PeekInstance()) pWeapons->SelectStartingWeapon(d.m_CurrentEquip, true);
}

void Zarn::EndTurn() {
  Data& d = m_ZarnLd;
  if (!IsCurrent()) ZarnInputLocal::Report(__LINE__, "IsCurrent()");
  const int32_t s = GetStateOrPending();
  // These states belong to a creature that is acting. They are ended here, before the weapon is
  // dropped.
  if (s == ZarnState_Powerup || s == ZarnState_PreFiring || s == ZarnState_PostFiring || s == ZarnState_RepeatFiring ||
      s == ZarnState_InitialFiringNinjaRope || s == ZarnState_GadgetControl || s == ZarnState_Aiming ||
      s == ZarnState_Walking) {
    SetState(ZarnState_Standing);
  }
  DropLegacyWeapon();
  // Read again after the state change and the dropped weapon. A state outside the list, such as
  // falling, is reported unless the match settings disable weapons at the end of the turn.
  const int32_t s2 = GetStateOrPending();
  const bool bSettled = s2 == ZarnState_Standing || s2 == ZarnState_RopePrawning || s2 == ZarnState_Drowning ||
                        s2 == ZarnState_Dead || s2 == ZarnState_Surrendered || s2 == ZarnState_InVehicle ||
                        s2 == ZarnState_UsingStaticGun;
  if (!bSettled && !(MatchSpec::IsAlive() && MatchSpec::GetDisableWeaponsEndTurn()))
    ZarnInputLocal::Report(__LINE__, "0 && \"what state is the zarn in?\"");
  d.m_IdlePoseBits = 0;
  d.m_ZarnFlags = static_cast<uint8_t>(d.m_ZarnFlags & ~kZarn_HookLegacyWeapon);
  ResetGadgetFlags();
  // ApplyGadgetRequests may have left the gravity response at 0, and UpdateGadgetLink skips a
  // creature that is not current, so the full response is restored here.
  SetGravityResponse(1.0f);
  SetActivityInterest(Interest::kInterest_None);
}

void Zarn::StartRetreat() {
  Data& d = m_ZarnLd;
  if (!IsCurrent()) ZarnInputLocal::Report(__LINE__, "IsCurrent()");
  // Set before the early returns, so a blasted creature or one out of time still counts as
  // retreating, though its interest is not changed.
  d.m_ZarnFlags |= kZarn_Retreating;
  if (IsBlasted()) return;
  const BaseTurnStats* pTurn = ZarnInputLocal::Turn();
  if (pTurn != nullptr && (pTurn->IsScriptHoldingTurn() || pTurn->GetTurnTimeRemaining() <= 0.0f)) return;
  // A computer team's creature retreats without any interest, and ProcessInput keeps it that way
  // while it moves.
  SetActivityInterest(IsOfComputerTeam() ? Interest::kInterest_None : m_aTurnInterest[2]);
}

void Zarn::DropTurnInterest() {
  const GadgetParams& gp = m_ZarnLd.m_GadgetParams;
  // The interest stays while something is still carrying the creature or it is retreating, as each
  // of those still needs attention. A script that holds the turn also keeps it.
  if (!IsCurrent() || IsRetreating() || IsBlasted() || IsJetpackBoosting() || IsGadgetMoving() ||
      gp.IsStateFlagSet(ZarnInputLocal::kStateRoping) || gp.IsInputFlagSet(ZarnInputLocal::kFlagRopePrawn))
    return;
  const BaseTurnStats* pTurn = ZarnInputLocal::Turn();
  if (pTurn != nullptr && pTurn->IsScriptHoldingTurn()) return;
  SetActivityInterest(Interest::kInterest_None);
}

void Zarn::SetReactionPose(bool bOn) {
  // Action 21 lies outside the ranges FillGadgetParams tests, so this pose neither raises the
  // animation group bit nor forbids aiming. Switching it off sets action 0, whatever was playing.
  if (m_pPoser && !IsInSimulation()) m_pPoser->SetAction(bOn ? 21u : 0u);
}

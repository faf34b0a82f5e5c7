/*
 * Turns input into driving, jumping, animation, sound and effects for a vehicle. Gui events, or an
 * AI move through DriveInDirection, fill one input block; LogicUpdate has UpdateDriving read it,
 * steer the parts and advance the jump state, and then clears the press edges. The resulting drive
 * velocity and jump state choose the clips in UpdateAnimations, which also writes the flags that
 * UpdateEffects reads. All of that shared state lives in m_MobileLd, which is registered as a
 * logical range and restored as raw bytes, while sound, rumble and tuning members stay outside it.
 */
#include "game/vehicles/MobileVehicle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/render/BaseMesh.h"
#include "game/render/CameraMan.h"
#include "game/vehicles/VehicleMan.h"
#include "game/creatures/Zarn.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/vehicles/AIMoveKind.h"
#include "game/vehicles/VehiclePart.h"
#include "game/world/CollisionMask.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_MobileVehicle = {
    0x6E1B2F3A, 0x58C4, 0x4D0E, {0xA1, 0x7B, 0x2C, 0x90, 0x4E, 0x11, 0xD5, 0x38}};

static const QebClassInfo s_MobileVehicleInfo = {
    "MobileVehicle", 0, sizeof(MobileVehicle), &CLSID_MobileVehicle, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass MobileVehicle::c_class(&s_MobileVehicleInfo, &BaseVehicle::c_class,
                                    &QebCreateTracked<MobileVehicle>, kCategoryEntity, nullptr);

namespace MobileVehicleLocal {

void Report(int iLine, const char* pszText) { QebAssertFailed("MobileVehicle", iLine, pszText); }

// Input n of the vehicle listens to the n-th channel name; the table is
// built once per process, on the first event.
const char* const kChannelNames[MobileVehicle::kNumInputs] = {
    "ZarnUp", "ZarnDown", "ZarnLeft", "ZarnRight", "ZarnJumpPrimary", "ZarnJumpSecondary"};
GadgetChannelMap g_VehicleChannels(kChannelNames, MobileVehicle::kNumInputs);

constexpr uint8_t kHeld = 0x05;     // held negative or positive
constexpr uint8_t kPressed = 0xA0;  // a press edge this tick
// One bit for each input: for six inputs (1 << 6) - 1 = 0x3F.
constexpr uint8_t kInputMask = (1u << MobileVehicle::kNumInputs) - 1u;

// A missing or non-finite option becomes 0. A NaN threshold would make every comparison against it
// false and leave the input dead.
float DeadZone(const char* pszPath) {
  float f = 0.0f;
  if (FAILED(GameOptions::GetFloat(pszPath, f)) || !std::isfinite(f)) f = 0.0f;
  return f;
}

bool IsFiniteAll(const float* p, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(p[i])) return false;
  return true;
}

}  // namespace MobileVehicleLocal

MobileVehicle::MobileVehicle() {
  std::memset(&m_MobileLd, 0, sizeof(m_MobileLd));
  m_MobileLd.m_Input.Clear();
  // GetInputValue returns 0 for an input whose mask bit is clear, so the mask must be filled in
  // after the block is cleared.
  m_MobileLd.m_Input.m_Mask = MobileVehicleLocal::kInputMask;
  m_MobileLd.m_DriveFacing = kFacing_None;
}

MobileVehicle::~MobileVehicle() {
  // The link holds a raw pointer to this object and must not outlive it. OnRemoved clears the
  // flag, so a vehicle already taken out does not unregister again here.
  if (m_bInputRegistered) LogicalGuiInput::UnregisterLink(kInputKey, GetVehicleIndex());
}

void MobileVehicle::Initialize() {
  BaseVehicle::Initialize();
  // Simulation copies take no link, so player input reaches only the real vehicle.
  if (!IsSimulationCopy()) {
    ReadFloat("VehiclePreJumpSecs", m_fPreJumpSecs);
    if (GetVehicleIndex() != kInvalidObjIndex) {
      // Any link left under the same key and index is dropped first, so the new one is bound to
      // this object. RegisterLink returns 0 on success.
      LogicalGuiInput::UnregisterLink(kInputKey, GetVehicleIndex());
      m_bInputRegistered =
          LogicalGuiInput::RegisterLink(kInputKey, GetVehicleIndex(), &MobileVehicle::OnInputMessage, this) == 0;
    }
  }
  m_bRumbleActive = false;
  // -1 stands for "no rumble running" throughout UpdateRumble.
  m_iRumbleHandle = -1;
  m_MobileLd.m_DoubleJumpEffectEnd = 0.0f;
  m_uRumbleSmall = m_uRumbleLarge = 0;
}

void MobileVehicle::OnRemoved() {
  if (m_bInputRegistered) LogicalGuiInput::UnregisterLink(kInputKey, GetVehicleIndex());
  m_bInputRegistered = false;
  BaseVehicle::OnRemoved();
}

// Static entry point for the gui: the pointer given to RegisterLink comes back as handler data and
// selects the vehicle that takes the event.
bool MobileVehicle::OnInputMessage(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  if (pData != nullptr) static_cast<MobileVehicle*>(pData)->HandleInputEvent(rEvent);
  return false;
}

void MobileVehicle::HandleInputEvent(const LogicalGuiInput::Event& rEvent) {
  InputBlock& in = m_MobileLd.m_Input;
  // A reset goes through ResetInput rather than the block's own handler, so the input mask is set
  // again as well.
  if (rEvent.m_Kind == GadgetInputEvents::kReset) {
    ResetInput();
    return;
  }
  // A channel past the table is dropped by the map before the table is read.
  in.OnEvent(rEvent, MobileVehicleLocal::g_VehicleChannels, "MobileVehicle",
             "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
  // Hostile values never reach the drive: a value that is not finite is
  // taken as a release of that input.
  for (int32_t i = 0; i < kNumInputs; ++i)
    if (!std::isfinite(in.m_Values[i])) in.m_Values[i] = 0.0f;
}

// Shared range check of the input accessors. The caller passes its own line, so the report points
// at the accessor that got the bad index.
bool MobileVehicle::CheckInput(int32_t iInput, int line) const {
  if (iInput >= 0 && iInput < kNumInputs) return true;
  MobileVehicleLocal::Report(line, "(0 <= Input) && (Input < (sizeof(m_Values) / sizeof(m_Values[0])))");
  return false;
}

float MobileVehicle::GetInputValue(int32_t iInput) const {
  if (!CheckInput(iInput, __LINE__)) return 0.0f;
  const InputBlock& in = m_MobileLd.m_Input;
  // A masked input reads as 0 whatever is stored: with mask 0x3E, input 0 gives (0x3E >> 0) & 1 =
  // 0.
  return ((in.m_Mask >> iInput) & 1u) != 0 ? in.m_Values[iInput] : 0.0f;
}

// Returns the state bits to be tested with kHeld and kPressed; an index out of range gives no bits
// at all.
uint8_t MobileVehicle::GetInputState(int32_t iInput) const {
  if (!CheckInput(iInput, __LINE__)) return 0;
  return m_MobileLd.m_Input.GetState(iInput);
}

void MobileVehicle::SetInputValue(int32_t iInput, float fValue) {
  if (!CheckInput(iInput, __LINE__)) return;
  // Follows the same rule as HandleInputEvent: a value that is not finite becomes a release.
  m_MobileLd.m_Input.SetValue(iInput, std::isfinite(fValue) ? fValue : 0.0f);
}

void MobileVehicle::ClearInputValue(int32_t iInput) {
  if (!CheckInput(iInput, __LINE__)) return;
  m_MobileLd.m_Input.Apply(GadgetInputEvents::kZero, iInput, 0.0f);
}

// UpdateDriving starts jumps on press edges, so an edge that was not cleared would count as a new
// press on the next tick.
void MobileVehicle::ClearInputEdges() { m_MobileLd.m_Input.Apply(GadgetInputEvents::kClear, 0, 0.0f); }

void MobileVehicle::ResetInput() {
  m_MobileLd.m_Input.Reset();
  // Without the mask all later reads through GetInputValue could return 0, so it is written again
  // after the reset.
  m_MobileLd.m_Input.m_Mask = MobileVehicleLocal::kInputMask;
}

// Turning input off only takes the link out of the vehicle node. The registration stays, so
// turning it on again normally just puts the link back in the node.
void MobileVehicle::LinkInput(bool bOn) {
  if (IsSimulationCopy()) return;
  if (bOn) {
    // Registers only when no link exists for this index, for example after OnRemoved has dropped
    // it.
    if (!LogicalGuiInput::IsRegistered(kInputKey, GetVehicleIndex()))
      m_bInputRegistered =
          LogicalGuiInput::RegisterLink(kInputKey, GetVehicleIndex(), &MobileVehicle::OnInputMessage, this) == 0;
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Vehicle, kInputKey, GetVehicleIndex());
  } else {
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Vehicle, kInputKey, GetVehicleIndex());
  }
}

void MobileVehicle::SetGadgetActive(bool bActive) {
  MarkLogicalDataWritten();
  BaseVehicle::SetGadgetActive(bActive);
  LinkInput(bActive);
  MobileData& d = m_MobileLd;
  if (bActive) {
    // A direction held when the creature got in carries over.
    if (Zarn* pZarn = HasOccupantZarn() ? GetOccupant() : nullptr; pZarn != nullptr) {
      // Only the values are written, past SetValue, so the state bits keep what they had. That is
      // enough for steering, because UpdateDriving reads left and right by value.
      d.m_Input.m_Values[kInput_Left] = pZarn->GetInput(0);
      d.m_Input.m_Values[kInput_Right] = pZarn->GetInput(1);
    }
    // This flag is the first gate in UpdateDriving; without it no move, turn or jump is permitted.
    d.m_Flags |= kMobile_InputEnabled;
  } else {
    d.m_Flags = static_cast<uint8_t>(d.m_Flags & ~kMobile_InputEnabled);
  }
}

// Loads the tuning from the datum and then puts the driving state back to rest. The reset and the
// dead zones lie outside the datum branch, so simulation copies get them too.
void MobileVehicle::SetUpVehicle(const CollisionVec2& position, int32_t iFacing, int32_t iHealth,
                                 int32_t iMaxHealth) {
  MarkLogicalDataWritten();
  using MobileVehicleLocal::DeadZone;
  BaseVehicle::SetUpVehicle(position, iFacing, iHealth, iMaxHealth);
  const QebScript::Datum* pDatum = GetDatum();
  if (!IsSimulationCopy() && pDatum != nullptr) {
    // Every key is optional: a kind without jumps or rumble has none.
    bool b = false;
    // Each scratch value is reset before its read and used only on success, so a missing key gives
    // false or 0 and not the previous key's value.
    m_bFaceDrivingDirection = SUCCEEDED(QebScript::ToBool(pDatum, "?FaceDrivingDirection", b)) && b;
    b = false;
    m_bCanJumpWhenFiring = SUCCEEDED(QebScript::ToBool(pDatum, "?CanJumpWhenFiring", b)) && b;
    b = false;
    m_bMatchAnimToSpeed = SUCCEEDED(QebScript::ToBool(pDatum, "?MatchAnimToSpeed", b)) && b;
    float f = 0.0f;
    m_fMoveAnimSpeedFactor = SUCCEEDED(QebScript::ToNumber(pDatum, "?MoveAnimSpeedFactor", f)) ? f : 0.0f;
    f = 0.0f;
    m_fDriveMaxSpeed = SUCCEEDED(QebScript::ToNumber(pDatum, "?DriveMaxSpeed", f)) ? f : 0.0f;
    f = 0.0f;
    m_fRumbleDropoffStart = SUCCEEDED(QebScript::ToNumber(pDatum, "?RumbleDropoffStart", f)) ? f : 0.0f;
    f = 0.0f;
    m_fRumbleDropoffEnd = SUCCEEDED(QebScript::ToNumber(pDatum, "?RumbleDropoffEnd", f)) ? f : 0.0f;
    int32_t i = 0;
    m_uRumbleSmall =
        SUCCEEDED(QebScript::ToNumber(pDatum, "?PersistentRumble_Small", i)) ? static_cast<uint8_t>(i) : 0;
    i = 0;
    m_uRumbleLarge =
        SUCCEEDED(QebScript::ToNumber(pDatum, "?PersistentRumble_Large", i)) ? static_cast<uint8_t>(i) : 0;
    f = 0.0f;
    // Unlike the other numbers, a missing key here keeps the delay that Initialize has read.
    if (SUCCEEDED(QebScript::ToNumber(pDatum, "?VehiclePreJumpSecs", f))) m_fPreJumpSecs = f;
    static constexpr const char* kMoveKeys[kMoveAnimCount] = {"?MoveLeftAnim", "?MoveRightAnim", "?MoveStartAnim",
                                                              "?MoveEndAnim", "?TurnAnim"};
    for (int32_t k = 0; k < kMoveAnimCount; ++k) m_MoveAnimNames[k] = ReadOptionalText(kMoveKeys[k]);
    static constexpr const char* kJumpKeys[kJumpAnimCount] = {"", "?JumpStartAnim", "?JumpRightAnim",
                                                              "?JumpLoopAnim", "?JumpLandAnim"};
    // Slot 0 is skipped because it has no clip of its own: SelectJumpAnim uses that index for the
    // clip already playing.
    for (int32_t k = kJump_Start; k < kJumpAnimCount; ++k) m_JumpAnimNames[k] = ReadOptionalText(kJumpKeys[k]);
    m_AfterTouchAnimName = ReadOptionalText("?AfterTouchAnim");
    m_EngineSound = ReadOptionalText("?EngineSound");
    m_LandMoveSound = ReadOptionalText("?LandMoveSound");
    m_JumpSound = ReadOptionalText("?JumpSound");
    m_DoubleJumpSound = ReadOptionalText("?DoubleJumpSound");
    f = 0.0f;
    // The key is looked up exactly as spelt here, so it has to change together with the data. A
    // duration of 0 lets the effect stop as soon as the double jump ends.
    m_fDoubleJumpParticleDuration =
        SUCCEEDED(QebScript::ToNumber(pDatum, "?DoubleJumpParticleDurtion", f)) && std::isfinite(f) ? f : 0.0f;
    static constexpr const char* kShakeKeys[6] = {
        "?LandingShake.ShakeDuration",   "?LandingShake.ShakeFadeOffDuration", "?LandingShake.ShakeMagnitudeX",
        "?LandingShake.ShakeMagnitudeY", "?LandingShake.ShakeFrequencyX",      "?LandingShake.ShakeFrequencyY"};
    // The order matters, since OnSettleImpact reads by index: 0 duration, 1 fade-off, 2 and 3
    // magnitude, 4 and 5 frequency.
    for (int32_t k = 0; k < 6; ++k) {
      f = 0.0f;
      m_afLandingShake[k] = SUCCEEDED(QebScript::ToNumber(pDatum, kShakeKeys[k], f)) && std::isfinite(f) ? f : 0.0f;
    }
  }
  MobileData& d = m_MobileLd;
  d.m_DriveVelocity[0] = d.m_DriveVelocity[1] = 0.0f;
  d.m_DriveFacing = kFacing_None;
  d.m_Flags = 0;
  d.m_JumpState = kJumpState_None;
  d.m_JumpKind = kJumpKind_None;
  d.m_JumpAnimState = 0;
  d.m_PreJumpTimer = 0.0f;
  d.m_TicksWithoutDoubleJump = 0;
  const CollisionVec2 at = GetPosition();
  // Starting from the present position keeps the placement itself from counting as movement in the
  // first LogicUpdate.
  d.m_LastReportedPos[0] = at.x;
  d.m_LastReportedPos[1] = at.y;
  m_afDeadZones[0] = DeadZone("ControlDeadZones.Left");
  m_afDeadZones[1] = DeadZone("ControlDeadZones.Right");
  m_afDeadZones[2] = DeadZone("ControlDeadZones.Up");
  // Slot 3 is not a direction: it is the level at which Up counts as a double jump request.
  m_afDeadZones[3] = DeadZone("ControlDeadZones.DoubleJump");
}

void MobileVehicle::OnTurnStart() {
  MarkLogicalDataWritten();
  BaseVehicle::OnTurnStart();
  m_bRumbleActive = true;
  // SetUpVehicle clears all flags, so the turn start has to enable the input again.
  m_MobileLd.m_Flags |= kMobile_InputEnabled;
}

void MobileVehicle::OnTurnEnd() {
  MarkLogicalDataWritten();
  BaseVehicle::OnTurnEnd();
  // Only the rumble is switched off here; the input flag stays set, and UpdateDriving stops the
  // driving by its own checks.
  m_bRumbleActive = false;
}

// Dummy parts are passed over, so they cannot keep the vehicle in its airborne branch.
bool MobileVehicle::HasAnyPartJumping() {
  for (uint32_t i = 0; i < GetNumParts(); ++i) {
    VehiclePart* p = GetPart(i);
    if (!p->GetIsDummy() && p->IsJumping()) return true;
  }
  return false;
}

// Needs the current gadget's permission and a vehicle whose parts are flagged neither as jumping
// nor as falling.
bool MobileVehicle::CanJump() {
  return GetGadgetParams().m_InputFlags.Get(kPermit_Jump) && !GetFlag(kFlag_PartJumping) &&
         !GetFlag(kFlag_PartFalling);
}

bool MobileVehicle::IsDriving() {
  const float x = m_MobileLd.m_DriveVelocity[0], y = m_MobileLd.m_DriveVelocity[1];
  // The limit is on the squared length, so a speed below about 0.00003 counts as standing still.
  return x * x + y * y > 1e-9f;
}

// Without bForce the base's answer is taken. With it, a settled vehicle counts as landed, and
// otherwise a real primary part must find ground now.
bool MobileVehicle::IsLandedNow(bool bForce) {
  if (!bForce) return IsLanded();
  if (IsSettled()) return true;
  VehiclePart* pPrimary = GetPrimaryPartConst();
  return pPrimary != nullptr && !pPrimary->GetIsDummy() && pPrimary->IsOnGround(true);
}

bool MobileVehicle::IsAtRest(bool bForce) { return IsLandedNow(bForce) && !IsDriving() && !IsJumpUnderway(); }

bool MobileVehicle::IsStanding(bool bForce) { return !IsFlying() && IsLandedNow(bForce); }

bool MobileVehicle::IsFlying() {
  VehiclePart* pPrimary = GetPrimaryPartConst();
  return pPrimary != nullptr && pPrimary->IsFlying();
}

// A vehicle without a primary part reports zero velocity rather than failing.
CollisionVec2 MobileVehicle::GetPrimaryPartVelocity() {
  VehiclePart* pPrimary = GetPrimaryPartConst();
  return pPrimary != nullptr ? pPrimary->GetWorldVelocity() : CollisionVec2{};
}

bool MobileVehicle::IsPrimaryPartAtFullSpeed() {
  VehiclePart* pPrimary = GetPrimaryPartConst();
  if (pPrimary == nullptr) {
    MobileVehicleLocal::Report(__LINE__, "pPrimaryPart && \"Vehcile with no primary part!\"");
    return false;
  }
  return pPrimary->IsAtFullSpeed();
}

void MobileVehicle::ResumeJumpLoop() {
  m_MobileLd.m_JumpState = kJumpState_Jumping;
  // Enters the clip sequence of SelectJumpAnim in the middle: step 3 if there is a loop clip,
  // otherwise step 2.
  m_MobileLd.m_JumpAnimState = GetJumpAnim(kJump_Loop) >= 0 ? 3 : 2;
}

void MobileVehicle::Sink() {
  BaseVehicle::Sink();
  m_MobileLd.m_DriveVelocity[0] = m_MobileLd.m_DriveVelocity[1] = 0.0f;
  // The main channel is stopped only while it plays a move clip, so other clips there run on.
  if (IsBusyA()) StopChannel(kChannel_Main);
}

// The base update comes first, then driving, then the clearing of edges. The edges are cleared
// even when the vehicle is out of play, so an old press cannot fire later.
float MobileVehicle::LogicUpdate(float fLogicalTime) {
  const float fStep = BaseVehicle::LogicUpdate(fLogicalTime);
  MobileData& d = m_MobileLd;
  if (IsInPlay(false, false)) {
    // The timer goes down before UpdateDriving, so the jump state sees the time left as of this
    // tick.
    PhysicsEntity::DecrementTimer(d.m_PreJumpTimer);
    UpdateDriving(fLogicalTime);
  }
  // The input routed this tick has been used: its press and release edges
  // are over (the input feed sends no clearing event of its own).
  ClearInputEdges();
  const CollisionVec2 at = GetPosition();
  // A simulated run must not shake the pad or set off triggers in the level.
  if (!IsInSimulation()) {
    UpdateRumble();
    // A vehicle that moved tells the level's triggers where it now is.
    const float dx = at.x - d.m_LastReportedPos[0], dy = at.y - d.m_LastReportedPos[1];
    // The limit is squared: a step of 0.3 gives 0.09 and posts nothing, while 0.4 gives 0.16 and
    // does. The position is stored every tick below, so this measures movement per tick and not in
    // total.
    if (dx * dx + dy * dy > 0.1f) PostTriggerProbe(at);
  }
  d.m_LastReportedPos[0] = at.x;
  d.m_LastReportedPos[1] = at.y;
  return fStep;
}

// The vehicle's box, the size of its primary part's collision mask, goes to
// the runtime scene graph for the world's next logical update.
void MobileVehicle::PostTriggerProbe(const CollisionVec2& at) {
  const WS_System* pWorld = WS_System::PeekInstance();
  WS_RunTimeSceneGraph* pRuntime = pWorld != nullptr ? pWorld->GetRunTimeSceneGraph() : nullptr;
  if (pRuntime == nullptr) return;
  // Part 0 supplies the mask. Without one the probe has zero width and height but is still posted
  // at the position.
  const VehiclePart* pPrimary = GetPart(0);
  const CollisionMask* pMask = pPrimary != nullptr ? pPrimary->GetCollisionMask() : nullptr;
  const float fWidth = pMask != nullptr ? static_cast<float>(pMask->GetWidth()) : 0.0f;
  const float fHeight = pMask != nullptr ? static_cast<float>(pMask->GetHeight()) : 0.0f;
  pRuntime->AddRectProbe(WS_ENTITY_VEHICLE, at.x, at.y, fWidth, fHeight);
}

// Reads the input block once and works in numbered stages: permissions, jump requests, drive
// vector, facing, parts. Jump state and kind are kept in locals during the part loop and written
// back at the end, so a change made for one part is seen by the next in the same tick.
void MobileVehicle::UpdateDriving(float fTime) {
  using MobileVehicleLocal::kHeld;
  using MobileVehicleLocal::kPressed;
  (void)fTime;
  MobileData& d = m_MobileLd;
  InputBlock& in = d.m_Input;
  // 1. Whether the occupant's input counts this tick.
  bool bPermitted = (d.m_Flags & kMobile_InputEnabled) != 0 && !IsSinking() && !HasPendingDamage() &&
                    GetFlag(kFlag_WeaponActive) && !GetFlag(kFlag_Frozen);
  if (bPermitted) {
    // In match type 1 the clock is ignored. Elsewhere driving needs turn time left, and the
    // negated test also refuses a NaN; with no turn stats nothing is refused.
    const bool bMatchType1 = MatchSpec::IsAlive() && MatchSpec::GetType() == 1;
    const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
    if (!bMatchType1 && pStats != nullptr && !(pStats->GetTurnTimeRemaining() > 1e-9f)) bPermitted = false;
  }
  const GadgetParams& gp = GetGadgetParams();
  const bool bCanMove = bPermitted && gp.m_InputFlags.Get(kPermit_Move);
  const bool bCanJump = bPermitted && CanJump();
  const bool bCanTurn = bPermitted && gp.m_InputFlags.Get(kPermit_Turn);
  const bool bPartJumping = HasAnyPartJumping();
  // 2. A settled vehicle has finished its jump.
  if (IsSettled() && !bPartJumping && d.m_JumpState != kJumpState_PreJump) d.m_JumpState = kJumpState_None;
  // 3. Jump presses.
  const bool bJumpPrimary = bCanJump && (in.GetState(kInput_JumpPrimary) & kPressed) != 0;
  const bool bJumpSecondary = bCanJump && (in.GetState(kInput_JumpSecondary) & kPressed) != 0;
  // 4. The double jump request.
  bool bDoubleJump = false;
  const int32_t iDoubleInput = GetDoubleJumpInput();
  if (iDoubleInput == kInput_Up) {
    // Up works as long as it is held or pushed past its threshold, so the request repeats every
    // tick. The jump button's version needs a new press each time.
    bDoubleJump =
        bCanJump && ((in.GetState(kInput_Up) & kHeld) != 0 || GetInputValue(kInput_Up) >= m_afDeadZones[3]);
  } else if (iDoubleInput == kInput_JumpPrimary) {
    bDoubleJump = bJumpPrimary;
  }
  // Counts ticks since the last request. It stops at the largest value, because wrapping round to
  // 0 would look like a fresh request.
  if (bDoubleJump)
    d.m_TicksWithoutDoubleJump = 0;
  else if (d.m_TicksWithoutDoubleJump != 0xFFFFFFFFu)
    ++d.m_TicksWithoutDoubleJump;
  // 5, 6. The direction keys.
  const int32_t iFacing = d.m_DriveFacing == kFacing_None ? GetFacingDir() : d.m_DriveFacing;
  // Without the turn permission only the key for the side already faced works, so the vehicle can
  // advance but not reverse. The drive facing is used if there is one, otherwise the vehicle's
  // own.
  const bool bLeft =
      bCanMove && (bCanTurn || iFacing == kFacing_Left) && GetInputValue(kInput_Left) > m_afDeadZones[0];
  const bool bRight =
      bCanMove && (bCanTurn || iFacing == kFacing_Right) && GetInputValue(kInput_Right) > m_afDeadZones[1];
  const bool bUp = bCanMove && GetInputValue(kInput_Up) > m_afDeadZones[2];
  const bool bDown = bCanMove && (in.GetState(kInput_Down) & kHeld) != 0;
  // 7. The drive vector.
  CollisionVec2 drive{0.0f, 0.0f};
  if (bPartJumping) {
    // In the air x is analogue, so right 0.75 with left 0.25 gives 0.5, and up wins over down.
    if (gp.m_InputFlags.Get(kPermit_AirControl)) {
      drive.x = GetInputValue(kInput_Right) - GetInputValue(kInput_Left);
      drive.y = bUp ? 1.0f : (bDown ? -1.0f : 0.0f);
    }
  } else if (!bJumpPrimary && !bJumpSecondary) {
    // On the ground the axes are all or nothing, and opposite keys cancel out. A tick with a jump
    // press gets no drive at all.
    if (bLeft != bRight) drive.x = bLeft ? -1.0f : 1.0f;
    if (bUp != bDown) drive.y = bUp ? 1.0f : -1.0f;
  }
  // 8, 9. Driving off cuts the enter clip short; while it or the exit clip
  // plays the vehicle stays.
  const int32_t iEnter = GetBaseAnim(kAnim_Enter), iExit = GetBaseAnim(kAnim_Exit);
  if (IsAnimPlaying(kChannel_Main, iEnter) && (drive.x != 0.0f || drive.y != 0.0f)) {
    AnimChannel c = GetChannel(kChannel_Main);
    // Moves the clip to its last two logic steps: if a step were 0.02 s, a 1.0 s clip would go to
    // 0.96 s. A clip already past that point is not set back.
    const float fCut = c.m_Duration - 2.0f * TaskMan::kLogicStep;
    if (c.m_Time < fCut) {
      c.m_Time = fCut;
      PlayAnim(kChannel_Main, c);
    }
  }
  // Checked again after the cut, so the vehicle begins to move only once the clip has really
  // ended.
  if (IsAnimPlaying(kChannel_Main, iEnter) || IsAnimPlaying(kChannel_Main, iExit)) drive = {0.0f, 0.0f};
  // 10. The drive facing.
  d.m_DriveFacing = drive.x > 1e-9f ? kFacing_Right : (drive.x < -1e-9f ? kFacing_Left : kFacing_None);
  if (m_bFaceDrivingDirection && d.m_DriveFacing != kFacing_None) SetFacing(d.m_DriveFacing);
  // 11. The parts.
  int32_t iNewState = d.m_JumpState;
  int32_t iNewKind = d.m_JumpKind;
  CollisionVec2 best{0.0f, 0.0f};
  // Starting at -1 lets even a part at rest be picked, since 0 > -1. Of equally fast parts the
  // first one wins.
  float fBestSq = -1.0f;
  for (uint32_t i = 0; i < GetNumParts(); ++i) {
    VehiclePart* p = GetPart(i);
    if (p->GetIsDummy()) continue;
    if (p->IsJumping()) {
      if (bDoubleJump) {
        iNewKind = kJumpKind_Double;
        if (GetFacingDir() == kFacing_None)
          MobileVehicleLocal::Report(__LINE__, "GetFacingDir() != kFacing_None");
        // The jump needs a side to go to, which is why a missing facing is reported first.
        p->StartJump(true, GetFacingDir());
      } else {
        iNewKind = kJumpKind_None;
        // A short gap in the requests is tolerated: after a request the counter runs 1 to 5
        // without effect, and the sixth tick without one ends the double jump.
        if (d.m_TicksWithoutDoubleJump > 5) p->StartJump(false, kFacing_None);
      }
      if (!bJumpSecondary) p->RequestJump(false);
    } else {
      // A grounded part goes from none to pre-jump to jumping. Pre-jump holds it still for
      // m_fPreJumpSecs, and the launch below happens in the same tick in which the delay runs out.
      switch (iNewState) {
        case kJumpState_None:
          if (bJumpPrimary || bJumpSecondary) {
            d.m_PreJumpTimer = m_fPreJumpSecs;
            iNewState = kJumpState_PreJump;
            d.m_JumpAnimState = 0;
            // If both buttons are pressed in the same tick, the primary one decides and the jump
            // goes forward.
            iNewKind = bJumpPrimary ? kJumpKind_Forward : kJumpKind_Up;
          }
          break;
        case kJumpState_PreJump:
          // The drive is zeroed for the rest of the loop too, so parts handled after this one also
          // stay put.
          drive = {0.0f, 0.0f};
          p->SetVelocityXY(0.0f, 0.0f);
          if (d.m_PreJumpTimer > 0.0f) {
            // Another primary press during the delay turns the forward jump into an upward one.
            if (bJumpPrimary) iNewKind = kJumpKind_Up;
          } else {
            iNewState = kJumpState_Jumping;
          }
          // Tested after the timer, so firing cancels even a jump whose delay has just run out.
          if (!m_bCanJumpWhenFiring && IsFiring()) {
            iNewState = kJumpState_None;
            iNewKind = kJumpKind_None;
          }
          break;
        case kJumpState_Jumping:
          if (IsSettled()) iNewState = kJumpState_None;
          break;
        default:
          break;
      }
      // Launches by kind and then sets the kind to none. The state can stay at jumping for many
      // ticks, and this is what keeps the launch from repeating.
      if (iNewState == kJumpState_Jumping) {
        if (iNewKind == kJumpKind_Up) {
          if (p->RequestJump(true)) SetFlag(kFlag_JustJumped, true);
          // A kind without its own double jump sound uses the ordinary jump sound.
          PlayJumpSound(m_DoubleJumpSound.empty() ? m_JumpSound : m_DoubleJumpSound);
          p->StartJump(false, kFacing_None);
          iNewKind = kJumpKind_None;
        } else if (iNewKind == kJumpKind_Forward) {
          if (GetFacingDir() == kFacing_None)
            MobileVehicleLocal::Report(__LINE__, "GetFacingDir() != kFacing_None");
          p->StartJump(true, GetFacingDir());
          PlayJumpSound(m_JumpSound);
          p->RequestJump(false);
          iNewKind = kJumpKind_None;
        }
      }
    }
    // Called after the jump state has been handled, so a pre-jump tick passes on the zeroed
    // vector.
    p->Drive(drive);
    const CollisionVec2 v = p->GetMoveVelocity();
    const float fSq = v.x * v.x + v.y * v.y;
    if (fSq > fBestSq) {
      fBestSq = fSq;
      best = v;
    }
  }
  // 12.
  d.m_JumpKind = iNewKind;
  d.m_JumpState = iNewState;
  // The fastest part's velocity stands for the whole vehicle; clips, sounds and engine effects are
  // chosen from it.
  d.m_DriveVelocity[0] = best.x;
  d.m_DriveVelocity[1] = best.y;
}

// Steers for the AI by setting the same inputs a player would, so the permissions in UpdateDriving
// apply to both.
void MobileVehicle::DriveInDirection(float fTime, int32_t iMoveKind) {
  CollisionVec2 direction{1.0f, 1.0f};
  AIMoveKind::GetMoveKindDirection(iMoveKind, GetPosition(), direction);
  const struct {
    float f;
    int32_t iPositive, iNegative;
  } kAxes[2] = {{direction.x, kInput_Right, kInput_Left}, {direction.y, kInput_Up, kInput_Down}};
  for (const auto& a : kAxes) {
    // Each axis sets one key and releases its opposite. A direction of (-1, 0) holds Left, clears
    // Right and clears both Up and Down.
    if (a.f > 1e-9f) {
      SetInputValue(a.iPositive, 1.0f);
      ClearInputValue(a.iNegative);
    } else if (a.f < -1e-9f) {
      SetInputValue(a.iNegative, 1.0f);
      ClearInputValue(a.iPositive);
    } else {
      ClearInputValue(a.iPositive);
      ClearInputValue(a.iNegative);
    }
  }
  UpdateDriving(fTime);
  if (VehiclePart* pPrimary = GetPrimaryPartConst(); pPrimary != nullptr) pPrimary->StartMoving();
}

void MobileVehicle::PlaceAt(const CollisionVec2& position, const CollisionVec2& velocity, int32_t iMoveKind,
                            int32_t iFacing) {
  MarkLogicalDataWritten();
  ResetInput();
  // One pass with empty input lets the parts drop the old drive before the new placement is
  // applied.
  UpdateDriving(0.0f);
  // The move's own facing when the vehicle faces its drive and the move has
  // one; else the given one; else its occupant's.
  int32_t iChosen = iFacing;
  if (iMoveKind != AIMoveKind::kNone && m_bFaceDrivingDirection &&
      AIMoveKind::GetMoveKindFacing(iMoveKind) != kFacing_None)
    iChosen = AIMoveKind::GetMoveKindFacing(iMoveKind);
  if (iChosen == kFacing_None) {
    Zarn* pZarn = HasOccupantZarn() ? GetOccupant() : nullptr;
    // The sign of the occupant's facing picks the side, and 0 counts as right.
    if (pZarn != nullptr) iChosen = pZarn->GetFacing() < 0 ? kFacing_Left : kFacing_Right;
  }
  if (iChosen != kFacing_None) SetFacing(iChosen);
  const bool bJumpGroup = AIMoveKind::IsJumpMoveKind(iMoveKind);
  const bool bPushGroup = iMoveKind == 12 || iMoveKind == 13 || AIMoveKind::IsPushMoveKind(iMoveKind);
  CollisionVec2 drive{0.0f, 0.0f};
  // Only these moves carry a drive vector; the others pass zero to the parts and end with zero
  // drive velocity.
  if (bPushGroup) {
    m_MobileLd.m_DriveFacing = iChosen;
    drive = {1.0f, 1.0f};
    AIMoveKind::GetMoveKindDirection(iMoveKind, position, drive);
  }
  CollisionVec2 best{0.0f, 0.0f};
  float fBestSq = -1.0f;
  for (uint32_t i = 0; i < GetNumParts(); ++i) {
    VehiclePart* p = GetPart(i);
    if (p->GetIsDummy()) continue;
    if (bJumpGroup) {
      // A jump move only sets the parts falling. Their velocity is not set in this loop, and the
      // stored drive velocity below is left as it is.
      p->StartFalling();
      continue;
    }
    p->Drive(drive);
    p->StartMoving();
    // The y is flipped between the two conventions: a velocity of (3, 4) reaches the part as (3,
    // -4).
    p->SetVelocityXY(velocity.x, -velocity.y);
    const CollisionVec2 v = p->GetMoveVelocity();
    if (v.x * v.x + v.y * v.y > fBestSq) {
      fBestSq = v.x * v.x + v.y * v.y;
      best = v;
    }
  }
  if (!bJumpGroup) {
    m_MobileLd.m_DriveVelocity[0] = bPushGroup ? best.x : 0.0f;
    m_MobileLd.m_DriveVelocity[1] = bPushGroup ? best.y : 0.0f;
  }
  // The base gets the chosen facing rather than the one passed in, so both levels agree on the
  // side.
  BaseVehicle::PlaceAt(position, velocity, iMoveKind, iChosen);
}

// True while a left, right, start or end move clip is on the main channel. The turn clip is not
// tested because it plays on a channel of its own.
bool MobileVehicle::IsBusyA() {
  for (int32_t i : {kMove_Left, kMove_Right, kMove_Start, kMove_End})
    if (IsAnimPlaying(kChannel_Main, GetMoveAnim(i))) return true;
  return false;
}

// Looks only for the first two jump clips; the loop and landing clips do not count.
bool MobileVehicle::IsBusyB() {
  return IsAnimPlaying(kChannel_Main, GetJumpAnim(kJump_Right)) ||
         IsAnimPlaying(kChannel_Main, GetJumpAnim(kJump_Start));
}

void MobileVehicle::UpdateAnimations(float fTime) {
  // Sinking, settling and wrecked vehicles, and simulation copies, choose no new clips, but the
  // base still updates the ones it has.
  if (!IsSettling() && !IsSimulationCopy() && GetMeshIndex() != kDestroyedMesh && !IsSinking()) {
    UpdateJumpAnims(fTime);
    UpdateMoveAnims(fTime);
  }
  BaseVehicle::UpdateAnimations(fTime);
}

// Steps through the jump clips: 0 idle, 1 start, 2 right, 3 loop, 4 land. The step is also the
// index into aiTable, and a call moves on by one transition at most. For example, a jump begun at
// step 0 goes to 1 and returns the start clip, which the caller then plays.
void MobileVehicle::SelectJumpAnim(bool bInJump, int32_t iCurrent, int32_t& iAnim, bool& bLoop) {
  MobileData& d = m_MobileLd;
  const int32_t aiTable[6] = {iCurrent, GetJumpAnim(kJump_Start), GetJumpAnim(kJump_Right), GetJumpAnim(kJump_Loop),
                              GetJumpAnim(kJump_Land), -1};
  iAnim = iCurrent;
  bLoop = false;
  bool bAny = false;
  for (int32_t a : aiTable) bAny = bAny || a != -1;
  // With no clip to choose from the step is left alone, and the caller gets -1.
  if (!bAny) return;
  switch (d.m_JumpAnimState) {
    case 0:
      if (bInJump) d.m_JumpAnimState = 1;
      break;
    // Moves on when the start clip is missing or over, or when the jump proper has begun before
    // the clip could finish.
    case 1:
      if (aiTable[kJump_Start] < 0 || !IsAnimPlaying(kChannel_Main, aiTable[kJump_Start]) ||
          d.m_JumpState == kJumpState_Jumping)
        d.m_JumpAnimState = 2;
      break;
    // Without a loop clip the sequence stays here until the jump ends.
    case 2:
      if (!bInJump)
        d.m_JumpAnimState = 4;
      else if (!IsAnimPlaying(kChannel_Main, aiTable[kJump_Right]) && aiTable[kJump_Loop] >= 0)
        d.m_JumpAnimState = 3;
      break;
    case 3:
      if (!bInJump)
        d.m_JumpAnimState = 4;
      else
        bLoop = true;
      break;
    default:
      // The landing clip has its own channel, and the sequence returns to idle once it is over or
      // if there is none.
      if (aiTable[kJump_Land] < 0 || !IsAnimPlaying(kChannel_JumpEnd, aiTable[kJump_Land])) d.m_JumpAnimState = 0;
      break;
  }
  // Step 0 maps to iCurrent, so a jump clip still running is kept.
  iAnim = aiTable[d.m_JumpAnimState >= 0 && d.m_JumpAnimState <= 4 ? d.m_JumpAnimState : 0];
}

void MobileVehicle::UpdateJumpAnims(float) {
  MobileData& d = m_MobileLd;
  // An empty vehicle plays no jump sequence, even while its jump state is set.
  const bool bInJump = d.m_JumpState != kJumpState_None && HasOccupantZarn();
  int32_t iCurrent = -1;
  // A clip on the landing channel takes precedence over one on the main channel.
  if (IsAnimPlaying(kChannel_JumpEnd, GetChannelAnim(kChannel_JumpEnd)))
    iCurrent = GetChannelAnim(kChannel_JumpEnd);
  else if (IsBusyB())
    iCurrent = GetChannelAnim(kChannel_Main);
  int32_t iAnim = -1;
  bool bLoop = false;
  VehiclePart* pPrimary = GetPrimaryPartConst();
  const int32_t iAfterTouch = FindAnim(m_AfterTouchAnimName);
  // This clip replaces the sequence while the primary part reports a drive value. SelectJumpAnim
  // is not called meanwhile, so its step waits where it was.
  if (iAfterTouch >= 0 && pPrimary != nullptr && pPrimary->GetDriveValue() != 0.0f) {
    iAnim = iAfterTouch;
    bLoop = true;
  } else {
    SelectJumpAnim(bInJump, iCurrent, iAnim, bLoop);
  }
  if (iAnim >= 0 && GetCurrentMesh() != nullptr) {
    const bool bLand = iAnim == GetJumpAnim(kJump_Land);
    float fTime = -1.0f;
    // The jump is over but one of its clips still runs, so the clip's full length is passed as its
    // time instead of the default -1.
    if (IsBusyB() && !GetFlag(kFlag_PartJumping) && d.m_JumpState != kJumpState_PreJump) fTime = GetAnimLength(iAnim);
    PlayAnimOnChannel(bLand ? kChannel_JumpEnd : kChannel_Main, iAnim, fTime, 1.0f, 1.0f, bLoop, bLand);
    OnJumpAnimStarted();
  }
  const bool bJumping = GetFlag(kFlag_PartJumping);
  const bool bWas = (d.m_Flags & kMobile_Jumping) != 0;
  // The change bit is set only on the update in which the jumping state flips: a take-off sets
  // both bits, and the next update leaves just the jumping one. UpdateEffects relies on this to
  // act once per take-off and landing.
  d.m_Flags = static_cast<uint8_t>(
      (d.m_Flags & ~(kMobile_JumpingChanged | kMobile_Jumping | kMobile_DoubleJumping)) |
      (bJumping != bWas ? kMobile_JumpingChanged : 0) | (bJumping ? kMobile_Jumping : 0));
  for (uint32_t i = 0; i < GetNumParts(); ++i)
    if (GetPart(i)->IsDoubleJumping()) d.m_Flags |= kMobile_DoubleJumping;
}

void MobileVehicle::UpdateMoveAnims(float) {
  MobileData& d = m_MobileLd;
  // While jumping or in a transition the main channel belongs to other clips, so the move clips
  // stay out of it.
  if (GetFlag(kFlag_PartJumping) || IsTransitionAnimPlaying()) return;
  const int32_t iJumpStart = GetJumpAnim(kJump_Start);
  if (iJumpStart >= 0 && GetMainAnim() == iJumpStart) return;
  const float fSpeed = IsSinking() || GetFlag(kFlag_PartFalling) ? 0.0f : d.m_DriveVelocity[0];
  const bool bMoving = std::fabs(fSpeed) > 1e-9f;
  const bool bPlaying = IsBusyA();
  const int32_t iCurrent = bPlaying ? GetMainAnim() : -1;
  int32_t aiMove[kMoveAnimCount];
  for (int32_t i = 0; i < kMoveAnimCount; ++i) aiMove[i] = GetMoveAnim(i);
  // The clips are relative to the facing, not to the world: facing left at speed -3 is forward and
  // takes the right clip, while facing left at +3 is backward and takes the left one.
  const bool bForward = (fSpeed > 0.0f && GetFacingDir() == kFacing_Right) ||
                        (fSpeed <= 0.0f && GetFacingDir() == kFacing_Left);
  const int32_t iByDirection = bForward ? aiMove[kMove_Right] : aiMove[kMove_Left];
  int32_t iAnim = -1;
  float fRate = 1.0f;
  if (bMoving) {
    // The start clip plays first and is allowed to finish. When it has stopped but is still the
    // main clip, the directional one follows; without a start clip the directional one comes at
    // once.
    if (bPlaying && (iCurrent == aiMove[kMove_Left] || iCurrent == aiMove[kMove_Right]))
      iAnim = iByDirection;
    else if (bPlaying)
      iAnim = iCurrent;
    else if (aiMove[kMove_Start] >= 0)
      iAnim = GetMainAnim() == aiMove[kMove_Start] ? iByDirection : aiMove[kMove_Start];
    else
      iAnim = iByDirection;
    // The playback rate follows the speed: a factor of 0.5 at speed 4 gives 2.
    if (m_bMatchAnimToSpeed) fRate = m_fMoveAnimSpeedFactor * std::fabs(fSpeed);
  } else if (IsAnimPlaying(kChannel_JumpEnd, GetJumpAnim(kJump_Land))) {
    // The landing clip takes over, so the move clip is stopped instead of playing its end clip.
    if (bPlaying) StopChannel(kChannel_Main);
    d.m_Flags = static_cast<uint8_t>(d.m_Flags & ~kMobile_Moving);
    return;
  } else if (aiMove[kMove_End] >= 0) {
    // The end clip follows a left, right or start clip and then runs out. In other cases iAnim
    // stays at -1 and the channel is stopped below.
    if (iCurrent == aiMove[kMove_Left] || iCurrent == aiMove[kMove_Right] || iCurrent == aiMove[kMove_Start])
      iAnim = aiMove[kMove_End];
    else if (iCurrent == aiMove[kMove_End])
      iAnim = iCurrent;
  }
  d.m_Flags = static_cast<uint8_t>(bMoving ? (d.m_Flags | kMobile_Moving) : (d.m_Flags & ~kMobile_Moving));
  if (iAnim < 0) {
    if (bPlaying) StopChannel(kChannel_Main);
    return;
  }
  const bool bLeftRight = iAnim == aiMove[kMove_Left] || iAnim == aiMove[kMove_Right];
  // Only the left and right clips loop; start and end play once so that the sequence can move on.
  PlayAnimOnChannel(kChannel_Main, iAnim, -1.0f, 1.0f, fRate, bLeftRight);
  if (aiMove[kMove_Turn] >= 0 && bLeftRight && GetFlag(kFlag_FacingChanged))
    PlayAnimOnChannel(kChannel_Turn, aiMove[kMove_Turn], 0.0f, 1.0f, 1.0f, false);
}

bool MobileVehicle::ShouldPlayEngineSound() {
  const VehicleMan* pVehicles = VehicleMan::GetInstance();
  // With no vehicle manager the sound is allowed; only an existing one can hold it back.
  return HasOccupantZarn() && !IsSinking() && (pVehicles == nullptr || !pVehicles->AreEffectsReleased());
}

void MobileVehicle::PlayJumpSound(const std::string& strSound) {
  // A simulated run may start many jumps, and none of them must be heard.
  if (strSound.empty() || IsInSimulation()) return;
  const CollisionVec2 at = GetPosition();
  SoundMan::PlaySoundAt(strSound.c_str(), XVector2f{at.x, at.y});
}

void MobileVehicle::UpdateSounds() {
  const CollisionVec2 at = GetPosition();
  const XVector2f where{at.x, at.y};
  // The engine runs while the vehicle is manned; its parameter follows the
  // kind's measure of it.
  if (!m_EngineSound.empty()) {
    if (ShouldPlayEngineSound()) {
      const char* pszParam = GetEngineSoundParamName();
      // The flag splits starting from following, so the sound is started once and not anew every
      // tick.
      if (!m_bEngineSoundOn) {
        if (pszParam != nullptr)
          SoundMan::PlaySoundAtWithParameter(m_EngineSound.c_str(), where, pszParam, GetEngineSoundParamValue());
        else
          SoundMan::PlaySoundAt(m_EngineSound.c_str(), where);
        m_bEngineSoundOn = true;
      } else {
        // Running: it follows the vehicle, its measure set every tick.
        SoundMan::UpdateSoundEvent(m_EngineSound.c_str(), where, pszParam,
                                   pszParam != nullptr ? GetEngineSoundParamValue() : 0.0f);
      }
    } else if (m_bEngineSoundOn) {
      // Muted only on the change from on to off, and the cleared flag lets it start again later.
      SoundMan::MuteSoundEvent(m_EngineSound.c_str());
      m_bEngineSoundOn = false;
    }
  }
  // The land-move sound runs while the vehicle rolls, at its share of the
  // top speed.
  if (!m_LandMoveSound.empty() && m_fDriveMaxSpeed > 1e-9f) {
    const float x = IsSinking() ? 0.0f : m_MobileLd.m_DriveVelocity[0];
    // At speed -3 with a top speed of 12 the share is 0.25. The check on the top speed above keeps
    // this from dividing by zero, and the share is passed when the sound starts.
    const float t = std::clamp(std::fabs(x) / m_fDriveMaxSpeed, 0.0f, 1.0f);
    if (t > 1e-9f) {
      if (!m_bLandMoveSoundOn) SoundMan::PlaySoundAtWithParameter(m_LandMoveSound.c_str(), where, "param00", t);
      m_bLandMoveSoundOn = true;
    } else if (m_bLandMoveSoundOn) {
      SoundMan::MuteSoundEvent(m_LandMoveSound.c_str());
      m_bLandMoveSoundOn = false;
    }
  }
  BaseVehicle::UpdateSounds();
}

void MobileVehicle::UpdateMoveParticles(float) {
  // The wheels' spray follows the move clips, on the side the vehicle
  // faces.
  if (!IsBusyA()) {
    StopEffect(kEffect_MoveLeft);
    StopEffect(kEffect_MoveRight);
    return;
  }
  // With no facing neither branch applies, and the effects stay as they were.
  if (GetFacingDir() == kFacing_Left) {
    StartEffectOnce(kEffect_MoveLeft);
    StopEffect(kEffect_MoveRight);
  } else if (GetFacingDir() == kFacing_Right) {
    StartEffectOnce(kEffect_MoveRight);
    StopEffect(kEffect_MoveLeft);
  }
}

void MobileVehicle::UpdateEffects(float fTime) {
  BaseVehicle::UpdateEffects(fTime);
  const BaseMesh* pMesh = GetCurrentMesh();
  // Without a visible mesh nothing below runs, so no effect is started or stopped until it shows
  // again.
  if (pMesh == nullptr || !pMesh->IsVisible()) return;
  // The engine idles or works with the drive; a wreck's is out.
  if (GetMeshIndex() == kDestroyedMesh) {
    StopEffect(kEffect_EngineIdle);
    StopEffect(kEffect_EngineMoving);
  } else if (m_MobileLd.m_DriveVelocity[0] != 0.0f || m_MobileLd.m_DriveVelocity[1] != 0.0f) {
    StartEffectOnce(kEffect_EngineMoving);
    StopEffect(kEffect_EngineIdle);
  } else {
    StartEffectOnce(kEffect_EngineIdle);
    StopEffect(kEffect_EngineMoving);
  }
  UpdateMoveParticles(fTime);
  const uint8_t uFlags = m_MobileLd.m_Flags;
  if ((uFlags & kMobile_JumpingChanged) != 0) {
    if ((uFlags & kMobile_Jumping) != 0) {
      StartEffectOnce(kEffect_Jump);
      StopEffect(kEffect_Land);
    } else {
      StopEffect(kEffect_Jump);
      // Starts the landing effect and the camera shake, once per landing because of the change
      // bit.
      OnSettleImpact();
    }
  }
  // The double jump's effect lives at least its kind's minimum.
  if ((uFlags & kMobile_DoubleJumping) != 0) {
    if (!IsEffectActive(kEffect_DoubleJump)) {
      TriggerEffect(kEffect_DoubleJump);
      // Stores the earliest end: begun at time 10 with a minimum of 0.5, the effect lasts until
      // 10.5 even if the double jump ends at 10.2.
      m_MobileLd.m_DoubleJumpEffectEnd = m_fDoubleJumpParticleDuration + fTime;
    }
  } else if (IsEffectActive(kEffect_DoubleJump) && fTime >= m_MobileLd.m_DoubleJumpEffectEnd) {
    StopEffect(kEffect_DoubleJump);
  }
}

void MobileVehicle::OnSettleImpact() {
  if (IsInSimulation()) return;
  StartEffectOnce(kEffect_Land);
  const float* f = m_afLandingShake;
  // A shake needs a duration above 0 and some magnitude on at least one axis; the landing effect
  // has started either way.
  if (!(f[0] > 0.0f) || (f[2] == 0.0f && f[3] == 0.0f)) return;
  if (CameraMan* pCamera = CameraMan::GetInstance(); pCamera != nullptr)
    pCamera->StartShake(f[2], f[3], f[4], f[5], f[0], f[1]);
}

// Keeps one persistent rumble alive while the vehicle is controlled, manned and in its turn, and
// moves it along with the vehicle. The handle shows whether one is running, so start and stop each
// happen once.
void MobileVehicle::UpdateRumble() {
  PadInteractionMan* pPad = PadInteractionMan::GetInstance();
  const bool bOurTurn = IsControlled() && HasOccupantZarn();
  const bool bWant = bOurTurn && m_bRumbleActive;
  if (pPad == nullptr) {
    m_iRumbleHandle = -1;
    return;
  }
  const CollisionVec2 at = GetPosition();
  if (bWant && m_iRumbleHandle == -1)
    m_iRumbleHandle = pPad->StartPersistentRumble(at.x, at.y, m_uRumbleSmall, m_uRumbleLarge, m_fRumbleDropoffStart,
                                                  m_fRumbleDropoffEnd, GetTeamIndex());
  if (!bWant && m_iRumbleHandle != -1) {
    pPad->StopPersistentRumble(m_iRumbleHandle);
    m_iRumbleHandle = -1;
  }
  // If the pad manager no longer accepts the handle, the wish is dropped. The next call then stops
  // and clears the handle, and no new rumble begins until OnTurnStart.
  if (m_iRumbleHandle != -1 && !pPad->UpdatePersistentRumble(m_iRumbleHandle, at.x, at.y))
    m_bRumbleActive = false;
}

void MobileVehicle::RegisterLogicalRanges() {
  BaseVehicle::RegisterLogicalRanges();
  // The range covers the whole block up to one past its last byte, so fields added to the struct
  // are included.
  Property::RegisterLogicalRange(&m_MobileLd,
                                 reinterpret_cast<const uint8_t*>(&m_MobileLd) + sizeof(m_MobileLd));
}

bool MobileVehicle::IsValidData(const MobileData& d) {
  const InputBlock& in = d.m_Input;
  const bool bInputOk = MobileVehicleLocal::IsFiniteAll(in.m_Values, kNumInputs) &&
                        MobileVehicleLocal::IsFiniteAll(in.m_RestValues, kNumInputs);
  const float afOther[] = {d.m_DriveVelocity[0],   d.m_DriveVelocity[1], d.m_LastReportedPos[0],
                           d.m_LastReportedPos[1], d.m_PreJumpTimer,     d.m_DoubleJumpEffectEnd};
  // Only the five low flag bits may be set, so 0x20 is refused. The jump step must be 0 to 4
  // because it indexes the clip table.
  return bInputOk && MobileVehicleLocal::IsFiniteAll(afOther, 6) && d.m_DriveFacing >= kFacing_Left &&
         d.m_DriveFacing <= kFacing_None && (d.m_Flags & ~0x1Fu) == 0 && d.m_JumpState >= kJumpState_None &&
         d.m_JumpState <= kJumpState_Jumping && d.m_JumpKind >= kJumpKind_None &&
         d.m_JumpKind <= kJumpKind_Double && d.m_JumpAnimState >= 0 && d.m_JumpAnimState <= 4;
}

// Checks this class's block and the base's block directly after it, without changing the object.
// The bytes are copied into locals first, so pIn need not be aligned, but it must hold both
// blocks.
bool MobileVehicle::IsValidChain(const uint8_t* pIn) {
  MobileData own;
  std::memcpy(static_cast<void*>(&own), pIn, kOwnDataSize);
  BaseVehicle::Data base;
  std::memcpy(static_cast<void*>(&base), pIn + kOwnDataSize, BaseVehicle::kOwnDataSize);
  return IsValidData(own) && BaseVehicle::IsValidData(base);
}

FLOW_DATA_DEFINE_CHAIN(MobileVehicle, BaseVehicle, m_MobileLd)
FLOW_DATA_DEFINE_NAMES(MobileVehicle, BaseVehicle, m_MobileLd)

uint32_t MobileVehicle::RestoreData(const uint8_t* pIn) {
  // A bad block is refused whole, the base's with it.
  if (!IsValidChain(pIn)) {
    MobileVehicleLocal::Report(__LINE__, "MobileVehicle: a restored block out of range was refused");
    // The full size is returned although nothing was restored, so the caller's read position stays
    // in step.
    return GetDataSize();
  }
  FlowData::Restore(this, "MobileVehicle", &m_MobileLd, pIn, kOwnDataSize);
  // The base reads from just behind this block, and the sum tells the caller how many bytes were
  // used.
  return kOwnDataSize + BaseVehicle::RestoreData(pIn + kOwnDataSize);
}

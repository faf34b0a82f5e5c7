/*
 * Lets a player, or code acting for one, move a cursor over the world and choose a valid point.
 * SetUp gives the start point and tweak, StartTargeting the callback that judges points, and
 * UpdateTargeting then runs once per tick until the state is ended. Input arrives through
 * OnGuiInput or SetInputValue in m_Values and m_States, moves the cursor, and the cursor becomes
 * the target. The state lives in the logical block m_Ld; the HUD cursor, the camera activity and
 * the input link are touched only outside simulations.
 */
#include "game/gadgets/TargetHelper.h"

#include <cmath>
#include <cstring>

#include "game/app/GameOptions.h"
#include "game/frontend/TargetCursor.h"
#include "game/frontend/UISettings.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/input/PropertyInput.h"
#include "game/match/ActivityMan.h"
#include "game/gadgets/GadgetHelperData.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/LogicalData.h"
#include "game/world/DestructibleEntity.h"
#include "game/world/LandscapeMan.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"

inline constexpr GUID CLSID_TargetHelper = {0x0E33FA97, 0xD1EB, 0x4F63, {0xBF, 0x0B, 0x45, 0xF7, 0x86, 0x6D, 0x0D, 0x9D}};

static const QebClassInfo s_TargetHelperInfo = {"TargetHelper", 0, sizeof(TargetHelper), &CLSID_TargetHelper,
                                                &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XEntityClass TargetHelper::c_class(&s_TargetHelperInfo, &BaseEntity::c_class, &QebCreateTracked<TargetHelper>,
                                   kCategoryEntity, nullptr);

namespace TargetHelperLocal {
// The order matters: OnGuiInput uses the position the map finds here directly as the index into
// m_Values and m_States.
const char* const kInputNames[TargetHelper::kNumInputs] = {
    "TargetSelect", "TargetDirection", "TargetCancel", "TargetLeftRight", "TargetUpDown",      "TargetUp",  "TargetDown",
    "TargetLeft",   "TargetRight",     "TargetWorldX", "TargetWorldY",    "ZarnAltFireWeapon", "MouseMoved"};
GadgetChannelMap g_ChannelMap(kInputNames, TargetHelper::kNumInputs);
const char* const kLinkName = "TargetHelper";
// World units per tick with the stick fully pushed and the acceleration at 1.
constexpr float kDefaultPadSpeed = 6.0f;
constexpr float kAccelerationStep = 0.05f;  // full speed after 20 ticks
// The activity manager keeps 256 records.
constexpr int32_t kMaxActivities = 256;
void Report(int32_t iLine, const char* pszExpr) { QebAssertFailed("TargetHelper", iLine, pszExpr); }
// Null when there is no HUD, so callers test the result before they draw.
TargetCursor* Cursor() {
  const ZarnHUDMan* pHud = ZarnHUDMan::GetInstance();
  return pHud != nullptr ? pHud->GetTargetCursor() : nullptr;
}
bool IsAITurn() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr && MatchSpec::IsAlive() && MatchSpec::IsAITeam(pStats->GetCurrentTeamIndex());
}
// Seconds the camera keeps to a cursor that does not move.
constexpr float kIdleCameraDelay = 7.0f;

void SetPlayerActed() {
  if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetPlayerActed(true);
}
}  // namespace TargetHelperLocal

TargetHelper::TargetHelper() {
  // The block's reserved parts are zero; what Initialize sets keeps the
  // fill of a new object until then.
  TargetData& d = m_Ld;
  for (int32_t i = 0; i < kNumInputs; ++i) d.m_Values[i] = d.m_RestValues[i] = 0.0f;
  std::memset(d.m_States, 0, sizeof(d.m_States));
  // One bit per input, all set: everything is accepted until SetAccepted masks it.
  d.m_Filter[0] = d.m_Filter[1] = 0xFF;
  d.m_Pad0 = 0;
  d.m_Reserved0 = 0;
  d.m_ClampAdjustX = d.m_ClampAdjustY = 0.0f;
  d.m_TargetValid = 0;
  std::memset(d.m_Reserved1, 0, sizeof(d.m_Reserved1));
  std::memset(d.m_Reserved2, 0, sizeof(d.m_Reserved2));
  std::memset(d.m_Reserved3, 0, sizeof(d.m_Reserved3));
  d.m_Cancelled = d.m_Aborted = 0;
  d.m_ReservedFlags[0] = 0;
  d.m_ReservedFlags[1] = 1;
  d.m_Pad1[0] = d.m_Pad1[1] = 0;
  d.m_LastMouseX = d.m_LastMouseY = 0.0f;
  // -1 stands for no activity; 0 is a real handle.
  d.m_ActivityHandle = -1;
}

TargetHelper::~TargetHelper() {
  // The table holds raw pointers, so this helper's entries must go before it does, or
  // FindByActivityHelperId would hand out a dead object.
  for (TargetHelper*& p : c_apByActivityHelper)
    if (p == this) p = nullptr;
  RemoveActivity();
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterLink(TargetHelperLocal::kLinkName, m_Ld.m_GuiKey);
}

TargetHelper* TargetHelper::FindByActivityHelperId(uint32_t uHelper) {
  // An id beyond the table gives null, just like an empty slot.
  return uHelper < kMaxActivityHelpers ? c_apByActivityHelper[uHelper] : nullptr;
}

void TargetHelper::SetSimulationID(int32_t iSimID) {
  // The id is meant to be set once; a second call is reported but still replaces the first.
  if (m_SimulationID != -1) TargetHelperLocal::Report(__LINE__, "m_SimulationID == Simulation::kInvalidSimID");
  m_SimulationID = iSimID;
}

void TargetHelper::Initialize() {
  const auto watch = WatchLogical(m_Ld);
  BaseEntity::Initialize();
  TargetData& d = m_Ld;
  d.m_StartX = d.m_StartY = d.m_TargetX = d.m_TargetY = d.m_CursorX = d.m_CursorY = 0.0f;
  d.m_State = kState_FirstFrame;
  d.m_ReservedFloat = 1.0f;
  // Overwriting a live handle would leave its record in the activity manager with nobody to remove
  // it, so it is reported and given back first.
  if (d.m_ActivityHandle != -1) {
    TargetHelperLocal::Report(__LINE__, "TargetHelper::Initialize - still had old activity handle!");
    RemoveActivity();
  }
  d.m_ActivityHandle = -1;
  // 2 means not yet changed by the player. ShowDirection draws it like 1, and the first press of
  // the direction input turns it into 0.
  d.m_StrikeDirection = 2;
  d.m_RequiresDirection = d.m_DirectionLocked = d.m_AltFire = d.m_Chosen = d.m_MouseSeen = 0;
  m_bInvalidSelection = false;
  d.m_Acceleration = 0.0f;
  d.m_DeadzoneWidth = 0.2f;
  d.m_DeadzoneHeight = 0.2f;
  d.m_TrackingSpeed = 600.0f;
  // Each helper outside a simulation joins the input tree under a link
  // number of its own (the gadget manager's, made first, has 0).
  if (!IsInSimulation() && !m_bLinkRegistered) {
    d.m_GuiKey = LogicalGuiInput::NewLinkKey(TargetHelperLocal::kLinkName);
    // A result of 0 counts as registered. Only then do the destructor and OnRemoved unregister the
    // link.
    m_bLinkRegistered = LogicalGuiInput::RegisterLink(TargetHelperLocal::kLinkName,
                                                            static_cast<int32_t>(d.m_GuiKey),
                                                            &TargetHelper::OnTargetGuiInput, this) == 0;
    if (m_uActivityHelper < kMaxActivityHelpers) c_apByActivityHelper[m_uActivityHelper] = this;
  } else if (IsInSimulation()) {
    d.m_GuiKey = 0;
  }
}

void TargetHelper::OnRemoved() {
  for (TargetHelper*& p : c_apByActivityHelper)
    if (p == this) p = nullptr;
  RemoveActivity();
  // Clearing the flag afterwards keeps the destructor from unregistering the same link again.
  if (m_bLinkRegistered) LogicalGuiInput::UnregisterLink(TargetHelperLocal::kLinkName, m_Ld.m_GuiKey);
  m_bLinkRegistered = false;
  BaseEntity::OnRemoved();
}

void TargetHelper::SetUp(const QebScript::Datum* pTweak, float fX, float fY) {
  const auto watch = WatchLogical(m_Ld);
  // Only the pointer is kept, and StartTargeting reads through it, so the datum must still exist
  // then.
  m_pTweak = pTweak;
  m_Ld.m_StartX = m_Ld.m_TargetX = m_Ld.m_CursorX = fX;
  m_Ld.m_StartY = m_Ld.m_TargetY = m_Ld.m_CursorY = fY;
  m_Ld.m_ClampAdjustX = m_Ld.m_ClampAdjustY = 0.0f;
  m_Ld.m_Chosen = 0;
  m_Ld.m_MouseSeen = 0;
}

void TargetHelper::SetTracking(float fDeadzoneWidth, float fDeadzoneHeight, float fTrackingSpeed) {
  const auto watch = WatchLogical(m_Ld);
  m_Ld.m_DeadzoneWidth = fDeadzoneWidth;
  m_Ld.m_DeadzoneHeight = fDeadzoneHeight;
  m_Ld.m_TrackingSpeed = fTrackingSpeed;
}

void TargetHelper::SetAccepted(int32_t i, bool b) {
  const auto watch = WatchLogical(m_Ld);
  // Input 11, for example, is bit 3 of byte 1, mask 0x08.
  const uint8_t uBit = static_cast<uint8_t>(1u << (i & 7));
  m_Ld.m_Filter[i >> 3] = static_cast<uint8_t>(b ? (m_Ld.m_Filter[i >> 3] | uBit) : (m_Ld.m_Filter[i >> 3] & ~uBit));
}

void TargetHelper::ResetInput() {
  const auto watch = WatchLogical(m_Ld);
  for (int32_t i = 0; i < kNumInputs; ++i) {
    // Values return to their rest values, not to zero. The filter is opened as well, so a caller
    // that wants an input masked has to mask it after this call.
    m_Ld.m_Values[i] = m_Ld.m_RestValues[i];
    m_Ld.m_States[i] = 0;
  }
  m_Ld.m_Filter[0] = m_Ld.m_Filter[1] = 0xFF;
}

void TargetHelper::Consume(int32_t i) {
  const auto watch = WatchLogical(m_Ld);
  // Wipes value and state, so a press already acted on is not seen again on the next tick.
  m_Ld.m_Values[i] = 0.0f;
  m_Ld.m_States[i] = 0;
  SetAccepted(i, true);
}

void TargetHelper::TakeActivity() {
  const auto watch = WatchLogical(m_Ld);
  if (IsInSimulation()) return;
  ActivityMan* pActivities = ActivityMan::GetInstance();
  if (pActivities == nullptr) return;
  // The activity is filed under this helper's id, the same number that FindByActivityHelperId
  // looks up.
  m_Ld.m_ActivityHandle = pActivities->AddActivity(ActivityOwner::Of(kActivitySource_Helper, m_uActivityHelper));
  if (m_Ld.m_ActivityHandle == -1) return;
  pActivities->SetInterest(m_Ld.m_ActivityHandle, Interest::kInterest_VeryHigh);
  // The activity's value is the camera's delay before it may look away.
  pActivities->SetActivityValue(m_Ld.m_ActivityHandle, TargetHelperLocal::kIdleCameraDelay);
}

void TargetHelper::RemoveActivity() {
  const auto watch = WatchLogical(m_Ld);
  // Handles outside 0 to 255 are never passed to the manager, and the handle is -1 afterwards, so
  // a second call does nothing. OnRemoved and the destructor can therefore both call this.
  if (m_Ld.m_ActivityHandle >= 0 && m_Ld.m_ActivityHandle < TargetHelperLocal::kMaxActivities) {
    if (ActivityMan* pActivities = ActivityMan::GetInstance()) pActivities->RemoveActivity(m_Ld.m_ActivityHandle);
  }
  m_Ld.m_ActivityHandle = -1;
}

// Starts a round of targeting from the point SetUp gave. The callback is kept as a raw pointer and
// asked on each targeting tick, so it must live until the round is over.
void TargetHelper::StartTargeting(TargetHelperCallback* pCallback, bool bSelectWithAltFire,
                                  bool bLockStrikeDirection) {
  const auto watch = WatchLogical(m_Ld);
  TargetData& d = m_Ld;
  d.m_Cancelled = d.m_Aborted = 0;
  d.m_AltFire = bSelectWithAltFire ? 1 : 0;
  // Has to come before the SetAccepted calls, since it opens the whole filter.
  ResetInput();
  SetAccepted(kInput_Select, !bSelectWithAltFire);
  SetAccepted(kInput_AltSelect, bSelectWithAltFire);
  SetAccepted(kInput_Direction, true);
  if (d.m_ActivityHandle != -1) {
    TargetHelperLocal::Report(__LINE__, "TargetHelper::StartTargeting - still had old activity handle!");
    RemoveActivity();
  }
  TakeActivity();
  // Optional: absent means no direction; a value that is no flag is reported.
  bool bRequires = false;
  // The name is looked up first so that a missing entry is not taken for a bad one; only an entry
  // that does not convert is reported, and it counts as false.
  if (m_pTweak != nullptr && m_pTweak->Find("TargetHelper.RequiresStrikeDirection") != nullptr &&
      FAILED(QebScript::ToBool(m_pTweak, "TargetHelper.RequiresStrikeDirection", bRequires))) {
    TargetHelperLocal::Report(__LINE__, "XSUCCEEDED(Result)");
    bRequires = false;
  }
  d.m_RequiresDirection = bRequires ? 1 : 0;
  // The lock has a meaning only where a direction is needed, so without one it stays 0.
  d.m_DirectionLocked = bRequires && bLockStrikeDirection ? 1 : 0;
  m_pCallback = pCallback;
  d.m_State = kState_FirstFrame;
  d.m_Acceleration = 0.0f;
  d.m_ReservedFlags[0] = 0;
  std::memset(d.m_Reserved1, 0, sizeof(d.m_Reserved1));
  // Relies on the direction inputs being numbered in one run from kInput_LeftRight to
  // kInput_Right.
  for (int32_t i = kInput_LeftRight; i <= kInput_Right; ++i) SetAccepted(i, true);
  d.m_Chosen = 0;
  if (!IsInSimulation())
    LogicalGuiInput::AddToNodeOnce(LogicalGuiInput::kNode_Gadget, TargetHelperLocal::kLinkName, d.m_GuiKey);
  Resume();
}

// Returns true only when the state was already ended on entry. The tick in which the player
// chooses or cancels still returns false, and the next call reports the end.
bool TargetHelper::UpdateTargeting() {
  if (m_Ld.m_State == kState_FirstFrame)
    BeginTargetingFrame();
  else if (m_Ld.m_State == kState_Targeting)
    TargetingFrame();
  else
    return true;
  return false;
}

void TargetHelper::ShowValidity(bool bValid) {
  if (IsInSimulation()) return;
  if (TargetCursor* pCursor = TargetHelperLocal::Cursor()) {
    pCursor->SetVisible(true);
    pCursor->SetTeamTint(bValid);
    pCursor->SetMode(0);
    pCursor->SetTargetLocked(false);
  }
}

void TargetHelper::ShowDirection() {
  if (IsInSimulation()) return;
  if (TargetCursor* pCursor = TargetHelperLocal::Cursor()) {
    pCursor->SetVisible(true);
    pCursor->SetTeamTint(true);
    pCursor->SetMode(2);
    // The cursor knows two directions, so 1 and the initial 2 both show as 1.
    pCursor->SetDirection(m_Ld.m_StrikeDirection != 0 ? 1 : 0);
  }
}

void TargetHelper::BeginTargetingFrame() {
  const auto watch = WatchLogical(m_Ld);
  TargetData& d = m_Ld;
  if (!IsInSimulation()) {
    if (UISettings* pSettings = UISettings::GetInstance()) pSettings->ClearTargetPosition();
  }
  // Cursor and target start the round at the same point, which drops any difference left from
  // before.
  d.m_CursorX = d.m_TargetX;
  d.m_CursorY = d.m_TargetY;
  d.m_ReservedFloat = 1.0f;
  // Without a callback no point is valid, so nothing can be chosen.
  d.m_TargetValid = m_pCallback != nullptr && m_pCallback->IsValidTarget(d.m_TargetX, d.m_TargetY) ? 1 : 0;
  ShowValidity(d.m_TargetValid != 0);
  // Must follow ShowValidity, which sets mode 0; the direction display needs mode 2 to be the last
  // one set.
  if (d.m_RequiresDirection != 0) ShowDirection();
  UpdateHudCursor();
  // Throws away input that came in before the first frame, so the press that opened the targeting
  // does not also choose a target.
  ResetInput();
  d.m_State = kState_Targeting;
}

void TargetHelper::TargetingFrame() {
  const auto watch = WatchLogical(m_Ld);
  TargetData& d = m_Ld;
  // The validity that decides this tick is the one of the place the
  // previous tick left.
  const bool bValid = m_pCallback != nullptr && m_pCallback->IsValidTarget(d.m_TargetX, d.m_TargetY);
  // The cursor is redrawn for validity only when the answer changes.
  if (bValid != (d.m_TargetValid != 0)) {
    d.m_TargetValid = bValid ? 1 : 0;
    ShowValidity(bValid);
  }
  ProcessTargetInput();
  d.m_TargetX = d.m_CursorX;
  d.m_TargetY = d.m_CursorY;
  // Runs after the move and before the HUD update, so the cursor is drawn at the limited position.
  ClampToBounds();
  UpdateHudCursor();
  if (d.m_RequiresDirection != 0) ShowDirection();
}

void TargetHelper::ProcessTargetInput() {
  const auto watch = WatchLogical(m_Ld);
  TargetData& d = m_Ld;
  m_bInvalidSelection = false;
  // The option replaces the default only where it is set (a missing
  // option or option file leaves the value as it is).
  float fPadSpeed = TargetHelperLocal::kDefaultPadSpeed;
  // A read that fails, or gives NaN or infinity, falls back to 6; otherwise a bad option would end
  // up in the cursor position.
  if (FAILED(GameOptions::GetFloat("TargetHelper_PadSpeed", fPadSpeed)) || !std::isfinite(fPadSpeed))
    fPadSpeed = TargetHelperLocal::kDefaultPadSpeed;
  float x = d.m_CursorX, y = d.m_CursorY;
  bool bMoved = false;

  // kInput_WorldX and kInput_WorldY are read as distances, not places, and only while the mouse
  // reports movement.
  if (Accepted(kInput_MouseMoved) && d.m_Values[kInput_MouseMoved] != 0.0f) {
    const float dx = Value(kInput_WorldX);
    const float dy = Value(kInput_WorldY);
    // The first movement after SetUp only wakes the mouse.
    if (d.m_MouseSeen != 0) {
      x += dx;
      // Mouse y grows downwards and world y upwards: a dy of 3 lowers the cursor by 3.
      y -= dy;
      bMoved = true;
    } else {
      // Recorded but not applied, so the cursor does not jump from the point SetUp gave.
      d.m_MouseSeen = 1;
    }
    d.m_LastMouseX = dx;
    d.m_LastMouseY = dy;
  }

  const auto Held = [this](int32_t i) { return (StateOf(i) & 0x05) != 0; };
  const float fAxisX = Value(kInput_LeftRight);
  const float fAxisY = Value(kInput_UpDown);
  // Stick and buttons are merged, so either can push the cursor in a direction.
  const bool bLeft = fAxisX < 0.0f || Held(kInput_Left);
  const bool bRight = fAxisX > 0.0f || Held(kInput_Right);
  const bool bUp = fAxisY > 0.0f || Held(kInput_Up);
  const bool bDown = fAxisY < 0.0f || Held(kInput_Down);
  // Holding any direction builds up speed, letting go of all of them resets it. At the default
  // speed a full push moves 0.3 units in the first tick, 3 in the tenth, and 6 from the twentieth
  // on.
  d.m_Acceleration = (bLeft || bRight || bUp || bDown) ? d.m_Acceleration + TargetHelperLocal::kAccelerationStep : 0.0f;
  d.m_Acceleration = d.m_Acceleration < 0.0f ? 0.0f : (d.m_Acceleration > 1.0f ? 1.0f : d.m_Acceleration);
  // Gives a length without a sign; the branch that calls it decides the direction. A half-pushed
  // stick (0.5) at full acceleration gives 0.5 * 6 * 1 = 3 units, and values beyond 1 count as 1.
  const auto Step = [&](float m) {
    const float fAbs = std::fabs(m);
    return (fAbs < 1.0f ? fAbs : 1.0f) * fPadSpeed * d.m_Acceleration;
  };
  // A deflected stick overrides the buttons. With left and right buttons both held the sum is 0:
  // the left branch runs with a step of 0, yet the tick still counts as movement.
  const float fMx = std::fabs(fAxisX) > 0.0f ? fAxisX : (bRight ? 1.0f : 0.0f) - (bLeft ? 1.0f : 0.0f);
  if (bLeft) {
    x -= Step(fMx);
    bMoved = true;
  } else if (bRight) {
    x += Step(fMx);
    bMoved = true;
  }
  const float fMy = std::fabs(fAxisY) > 0.0f ? fAxisY : (bUp ? 1.0f : 0.0f) - (bDown ? 1.0f : 0.0f);
  if (bUp) {
    y += Step(fMy);
    bMoved = true;
  } else if (bDown) {
    y -= Step(fMy);
    bMoved = true;
  }
  // A computer-controlled team never moves the cursor by input.
  if (!TargetHelperLocal::IsAITurn()) {
    if (bMoved) {
      if (!IsInSimulation()) TargetHelperLocal::SetPlayerActed();
      d.m_CursorX = x;
      d.m_CursorY = y;
    }
    // The camera stays on a moving cursor; a resting one lets it wander
    // after the idle delay.
    if (d.m_ActivityHandle != -1 && !IsInSimulation())
      if (ActivityMan* pActivities = ActivityMan::GetInstance())
        pActivities->SetActivityValue(d.m_ActivityHandle, bMoved ? 0.0f : TargetHelperLocal::kIdleCameraDelay);
  }

  const int32_t iSelect = d.m_AltFire != 0 ? kInput_AltSelect : kInput_Select;
  // 0xA0 are the bits for a press in this very tick, so a button that is merely held does not
  // choose again.
  const bool bPressed = (StateOf(iSelect) & 0xA0) != 0;
  // TargetingFrame set this flag just before, for the target as it was before this tick's
  // movement.
  const bool bValid = d.m_TargetValid != 0;
  if (bPressed && !IsInSimulation()) TargetHelperLocal::SetPlayerActed();
  if (bPressed && !bValid) {
    // Holds for this tick only: the next call of this method clears it at the top.
    m_bInvalidSelection = true;
    if (TargetCursor* pCursor = !IsInSimulation() ? TargetHelperLocal::Cursor() : nullptr) pCursor->PulseAnimation();
  }
  if (bPressed && bValid) {
    if (!IsInSimulation()) {
      // Passes on the target and not the cursor, because the target is the point whose validity
      // was checked.
      if (UISettings* pSettings = UISettings::GetInstance()) pSettings->SetTargetPosition({d.m_TargetX, d.m_TargetY});
      if (TargetCursor* pCursor = TargetHelperLocal::Cursor()) {
        pCursor->SetVisible(true);
        pCursor->SetTeamTint(true);
        pCursor->SetTargetLocked(true);
        pCursor->SetMode(0);
      }
    }
    // The change of state gives back the activity and centres the camera.
    SetState(kState_Ended);
    // Tells a choice from a cancel, as both leave the state ended.
    d.m_Chosen = 1;
    // A chosen target holds the equipment for the rest of the turn.
    if (!IsInSimulation())
      if (BaseTurnStats* pStats = BaseTurnStats::GetInstance()) pStats->SetWeaponSelectAllowed(false);
  } else if ((StateOf(kInput_Direction) & 0xA0) != 0 && d.m_RequiresDirection != 0 && d.m_DirectionLocked == 0) {
    // Starting from 2 the presses give 0, 1, 0 and so on; 2 never comes back by input.
    d.m_StrikeDirection = d.m_StrikeDirection != 0 ? 0 : 1;
    if (!IsInSimulation()) {
      if (TargetCursor* pCursor = TargetHelperLocal::Cursor())
        pCursor->SetDirection(static_cast<uint32_t>(d.m_StrikeDirection));
    }
    // Used up at once, so that one press turns the direction once.
    Consume(kInput_Direction);
  } else if ((StateOf(kInput_Cancel) & 0xA0) != 0) {
    d.m_Cancelled = 1;
    EndTargeting();
  }
  // A refused press does not repeat.
  if (bPressed && !bValid) Consume(iSelect);
}

void TargetHelper::SetState(int32_t iState) {
  const auto watch = WatchLogical(m_Ld);
  // The cleanup belongs to the step into the ended state; setting ended a second time changes
  // nothing and does not move the camera again.
  if (iState == kState_Ended && m_Ld.m_State != kState_Ended) {
    if (m_Ld.m_ActivityHandle != -1) {
      // Activities are taken only outside simulations, so a handle here in one is unexpected; it
      // is reported and then removed.
      if (IsInSimulation()) TargetHelperLocal::Report(__LINE__, "!IsInSimulation()");
      RemoveActivity();
    }
    if (!IsInSimulation()) {
      if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->CentreOnTarget();
    }
  }
  m_Ld.m_State = iState;
}

void TargetHelper::EndTargeting() {
  HideCursor();
  SetState(kState_Ended);
  if (!IsInSimulation())
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, TargetHelperLocal::kLinkName,
                                          m_Ld.m_GuiKey);
}

bool TargetHelper::RestartTargeting() {
  const auto watch = WatchLogical(m_Ld);
  // Only an ended round can be restarted. The target, callback and direction settings stay, so the
  // cursor continues where it was and the first frame checks that point afresh.
  if (m_Ld.m_State != kState_Ended) return false;
  m_Ld.m_Cancelled = m_Ld.m_Aborted = m_Ld.m_Chosen = 0;
  if (m_Ld.m_ActivityHandle == -1) TakeActivity();
  m_Ld.m_State = kState_FirstFrame;
  return true;
}

// Resets the input, hides the cursor and takes the link out of the gadget node, but leaves the
// state, m_Chosen and the target alone, so the result can still be read.
void TargetHelper::OnCompletion() {
  ResetInput();
  HideCursor();
  if (!IsInSimulation())
    LogicalGuiInput::RemoveFromNode(LogicalGuiInput::kNode_Gadget, TargetHelperLocal::kLinkName,
                                          m_Ld.m_GuiKey);
}

void TargetHelper::HideCursor() {
  if (IsInSimulation()) return;
  if (TargetCursor* pCursor = TargetHelperLocal::Cursor()) pCursor->SetVisible(false);
}

void TargetHelper::UpdateHudCursor() {
  if (IsInSimulation()) return;
  if (TargetCursor* pCursor = TargetHelperLocal::Cursor()) pCursor->SetPosition(m_Ld.m_TargetX, m_Ld.m_TargetY, 0.0f);
}

void TargetHelper::SetInputValue(int32_t iInput, float fValue) {
  const auto watch = WatchLogical(m_Ld);
  if (iInput < 0 || iInput >= kNumInputs) return;
  m_Ld.m_Values[iInput] = fValue;
  // Gives code the same path as a gui event: 0.5 is applied as positive, -1 as negative and 0 as
  // zero. A number that is no input is ignored.
  GadgetInputEvents::ApplyState(m_Ld.m_States[iInput],
                                fValue > 1.0e-9f    ? GadgetInputEvents::kPositive
                                : fValue < -1.0e-9f ? GadgetInputEvents::kNegative
                                                    : GadgetInputEvents::kZero);
}

void TargetHelper::ClearInput(int32_t iInput) {
  const auto watch = WatchLogical(m_Ld);
  if (iInput < 0 || iInput >= kNumInputs) return;
  m_Ld.m_Values[iInput] = 0.0f;
  // Unlike Consume, this applies a zero event to the state instead of wiping it, and it leaves the
  // filter alone.
  GadgetInputEvents::ApplyState(m_Ld.m_States[iInput], GadgetInputEvents::kZero);
}

void TargetHelper::SetTargetPosition(float fX, float fY) {
  const auto watch = WatchLogical(m_Ld);
  // Both points must be set: TargetingFrame copies the cursor over the target, so a new target
  // alone would be lost on the next tick.
  m_Ld.m_TargetX = m_Ld.m_CursorX = fX;
  m_Ld.m_TargetY = m_Ld.m_CursorY = fY;
}

void TargetHelper::Peek(uint32_t uFourCC, TrackableQuery& query, uint32_t /*uArgument*/) {
  const auto watch = WatchLogical(m_Ld);
  // Answers the position tag only, and leaves a query that is already complete untouched.
  if ((query.m_Flags & TrackableQuery::kComplete) != 0 || uFourCC != TrackableTag("Pos2")) return;
  query.SetVector2(m_Ld.m_TargetX, m_Ld.m_TargetY);
}

void TargetHelper::Poke(uint32_t uFourCC, TrackableQuery& query, uint32_t /*uArgument*/) {
  if (uFourCC != TrackableTag("Pos2") || query.m_Type == TrackableQuery::kt_Unset) return;
  // Keeps NaN and infinity out of the block, which IsValidData would later refuse. The bounds are
  // not applied here; the next targeting tick does that.
  if (!std::isfinite(query.m_Value[0]) || !std::isfinite(query.m_Value[1])) return;
  SetTargetPosition(query.m_Value[0], query.m_Value[1]);
}

void TargetHelper::ClampToBounds() {
  const auto watch = WatchLogical(m_Ld);
  // Sideways the camera's landscape bounds hold the cursor (the world
  // rectangle before a camera has set up its world, as in a bare
  // simulation); up and down the world rectangle does. Under open sky the
  // cursor may rise a fifth above the world's top; a cavern's roof is the
  // limit.
  const CollisionRect world = DestructibleEntity::GetWorldBounds();
  // Only the x parts of these two arrays are used below; the vertical limits come from the world
  // rectangle.
  float afMin[2] = {world.left, world.bottom}, afMax[2] = {world.right, world.top};
  if (const CameraMan* pCamera = CameraMan::GetInstance()) pCamera->GetLandscapeBounds(afMin, afMax);
  const LandscapeMan* pLand = LandscapeMan::GetInstance();
  const bool bCavern = pLand != nullptr && pLand->IsCavern();
  // With a world top of 1000 the limit is 1200 under open sky and 1000 in a cavern. A clamp
  // adjustment of 50 then widens it to 1250 or 1050, and lowers the bottom by 50.
  const float fTopLimit = bCavern ? world.top : world.top + world.top * 0.2f;
  const float fBottom = world.bottom - m_Ld.m_ClampAdjustY;
  const float fTop = fTopLimit + m_Ld.m_ClampAdjustY;
  const auto Clamp = [&](float& x, float& y) {
    // A point on or past a limit is put one unit inside it: with a bottom of 0, y = -5 and y = 0
    // both become 1, while 0.5 stays.
    if (x <= afMin[0]) x = afMin[0] + 1.0f;
    if (x >= afMax[0]) x = afMax[0] - 1.0f;
    if (y <= fBottom) y = fBottom + 1.0f;
    if (y >= fTop) y = fTop - 1.0f;
  };
  // The cursor is limited as well as the target, or it would run on beyond the edge and overwrite
  // the target with that place on the next tick.
  Clamp(m_Ld.m_TargetX, m_Ld.m_TargetY);
  Clamp(m_Ld.m_CursorX, m_Ld.m_CursorY);
}

void TargetHelper::OnGuiInput(const LogicalGuiInput::Event& rEvent) {
  const auto watch = WatchLogical(m_Ld);
  using namespace GadgetInputEvents;
  if (rEvent.m_Kind == kClear) {
    // Keeps the low three bits, among them the held bits 0x05, and drops the rest, so a press is
    // no longer new while a held button stays held.
    for (uint8_t& s : m_Ld.m_States) s &= 0x07;
    return;
  }
  if (rEvent.m_Kind == kReset) {
    ResetInput();
    return;
  }
  // Kinds outside the range from kValue to kLeftNegative carry no input and are dropped.
  if (rEvent.m_Kind < kValue || rEvent.m_Kind > kLeftNegative) return;
  // Events are written whatever the filter says; it masks reading only.
  const uint8_t uInput = TargetHelperLocal::g_ChannelMap.Find(rEvent.m_Channel, "TargetHelper",
                                                              "Channel < LOGICAL_GUI_INPUT_LIMIT && \"Invalid Channel\"");
  // The link may deliver channels this helper does not use. The second test protects the two
  // arrays.
  if (uInput == GadgetChannelMap::kUnmapped || uInput >= kNumInputs) return;
  m_Ld.m_Values[uInput] = rEvent.m_Value;
  ApplyState(m_Ld.m_States[uInput], rEvent.m_Kind);
}

bool TargetHelper::OnTargetGuiInput(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pGuiEvent) {
  const LogicalGuiInput::Event rEvent(pGuiEvent);
  // The pointer is the one Initialize registered with the link, a TargetHelper.
  void* pData = LogicalGuiInput::GetHandlerData(pItem);
  static_cast<TargetHelper*>(pData)->OnGuiInput(rEvent);
  return false;
}

// Checks a block before it is used: state, direction and handle in range, flags 0 or 1, floats
// finite. One bad member refuses the whole block.
bool TargetHelper::IsValidData(const TargetData& d) {
  if (d.m_State < kState_FirstFrame || d.m_State > kState_Ended) return false;
  if (d.m_StrikeDirection < 0 || d.m_StrikeDirection > 2) return false;
  // -1 for none, or 0 to 255, the range RemoveActivity hands to the manager.
  if (d.m_ActivityHandle < -1 || d.m_ActivityHandle >= TargetHelperLocal::kMaxActivities) return false;
  const uint8_t kBools[] = {d.m_TargetValid, d.m_MouseSeen, d.m_RequiresDirection, d.m_DirectionLocked,
                            d.m_Cancelled,   d.m_Aborted,   d.m_AltFire,           d.m_Chosen};
  for (uint8_t b : kBools)
    if (b > 1) return false;
  for (int32_t i = 0; i < kNumInputs; ++i)
    if (!std::isfinite(d.m_Values[i]) || !std::isfinite(d.m_RestValues[i])) return false;
  const float kFloats[] = {d.m_StartX,        d.m_StartY,         d.m_TargetX,       d.m_TargetY,
                           d.m_CursorX,       d.m_CursorY,        d.m_ReservedFloat, d.m_ClampAdjustX,
                           d.m_ClampAdjustY,  d.m_DeadzoneWidth,  d.m_DeadzoneHeight, d.m_TrackingSpeed,
                           d.m_Acceleration,  d.m_LastMouseX,     d.m_LastMouseY};
  for (float f : kFloats)
    if (!std::isfinite(f)) return false;
  return true;
}

GADGET_HELPER_DATA_DEFINE(TargetHelper, BaseEntity, TargetData)

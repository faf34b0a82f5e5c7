/*
 * Turns the channel values fed for each user into UI input. FeedChannel stores a value, finds the
 * action bound to that channel and hands it over: analogue actions set the pointer or the wheel,
 * while digital ones run a small state machine whose result goes to the navigation dispatcher, the
 * scene's events or the button fields. Update later reads the pointer and button fields those
 * actions left in the system, and derives position, press and release edges, and dragging from
 * them. Initialise comes first, then the bindings, then feeding and Update. m_InputSource, shared
 * by the actions, marks one input as held back or replayed.
 */
#include "common/ui/cVI2_InputSystem.h"

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_InputSystemDetail {

// What each action does: its navigation code (0: none) and the input
// events of its press and release (0: none).
struct ActionRow {
  // Non-zero sends the action to the navigation dispatcher first; its events then go out only if
  // the dispatcher answers false.
  int32_t iCode;
  // Sent on the step into the pressed state; a held action sends neither event, action 6 excepted.
  int32_t iPressEvent;
  int32_t iReleaseEvent;
};
// Indexed by action type, so the order of the rows matters. Action 1, for example, dispatches code
// 1 and, when that is not consumed, sends event 31 on press and 32 on release.
constexpr ActionRow kActions[VI2_INPUT_ACTION_MAX] = {
    {0, 0, 0},    {1, 31, 32},  {2, 33, 34},  {3, 35, 36},  {4, 37, 38},  {11, 29, 30},
    {0, 71, 71},  {0, 67, 68},  {0, 69, 70},  {0, 0, 0},    {0, 0, 0},    {22, 39, 40},
    {12, 41, 42}, {23, 43, 44}, {24, 45, 46}, {25, 47, 48}, {26, 81, 82}, {27, 49, 50},
    {9, 51, 52},  {10, 53, 54}, {7, 55, 56},  {8, 57, 58},  {0, 0, 0},    {29, 59, 60},
    {30, 61, 62}, {14, 74, 75}, {15, 72, 73}, {0, 0, 0},    {31, 76, 77}, {32, 79, 80},
};
// Sends its press event in every state it passes through, held and released included.
constexpr int32_t kActionHold = 6;
constexpr int32_t kActionPrimary = 7;
constexpr int32_t kActionSecondary = 8;
constexpr int32_t kActionPointerX = 9;
constexpr int32_t kActionPointerY = 10;
constexpr int32_t kActionWheel = 22;

// 0 is the channel of an action that was never bound, so it must not match a look-up.
bool IsChannel(uint32_t uChannel) { return uChannel != 0 && uChannel != ~0u; }
bool IsBindableAction(int32_t iAction) {
  return iAction > VI2_INPUT_ACTION_NONE && iAction < VI2_INPUT_ACTION_MAX;
}

// The 2-D scene the flow system is currently driving, or null.
cVI2_2DScene* CurrentScene() { return cVI2_FocusSystem::CurrentScene(); }

}  // namespace cVI2_InputSystemDetail

// ---------------------------------------------------------------- action

void cVI2_InputAction::Setup(cVI2_InputSystem* pParent, cVI2_InputUser* pUser, int32_t iType) {
  // Keeps raw pointers to the system and the user, so both must stay at their address afterwards.
  // Binding, state and disabled flag are not touched.
  m_pParentSystem = pParent;
  m_pUser = pUser;
  m_Type = iType;
}

void cVI2_InputAction::Process(float fValue) {
  // A disabled action keeps its state and value frozen; once enabled it carries on from there with
  // the next value fed.
  if (m_bDisabled) return;
  m_Value = fValue;
  if (m_bDigital)
    UpdateDigital(fValue != 0.0f);
  else
    ProcessAnalogue(fValue);
}

void cVI2_InputAction::ProcessAnalogue(float fValue) {
  using namespace cVI2_InputSystemDetail;
  QEB_ASSERT(m_pParentSystem != nullptr && "m_pParentSystem != NULL");
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  // With the cursor disabled, pointer and wheel values are dropped and the last pointer position
  // stays.
  if (!m_pParentSystem || !p2D || !p2D->GetCursor().IsEnabled()) return;
  cVI2_InputSystem& input = *m_pParentSystem;
  if (m_Type == kActionPointerX) {
    // Only a changed value enables the system, whose m_bEnabled gates Update; a resting pointer
    // fed the same value leaves the flag alone.
    if (input.m_PointerX != fValue) input.SetEnabled(true);
    input.m_PointerX = fValue;
  } else if (m_Type == kActionPointerY) {
    // The channel counts from the bottom.
    const float fY = 1.0f - fValue;
    if (input.m_PointerY != fY) input.SetEnabled(true);
    input.m_PointerY = fY;
  } else if (m_Type == kActionWheel) {
    // A resting wheel only drops its flag. It must return here, or every idle feed would go on to
    // clear the held navigation input.
    if (fValue == 0.0f) {
      input.m_Flags &= ~cVI2_InputSystem::kFlagWheel;
      return;
    }
    input.m_Flags |= cVI2_InputSystem::kFlagWheel;
    cVI2_Navigation& nav = p2D->GetNavigation();
    cVI2_2DP* pFocused = nav.GetFocusedItem();
    // With navigation input enabled, the wheel either resets the repeat counter (nothing focused)
    // or goes to a clickable focused item, and both cases return early. ClearHeld is reached when
    // input is off or the focused item is not clickable.
    if (nav.m_bInputEnabled) {
      nav.m_LastReleasedCode = cVI2_Navigation::kCodeWheel;
      nav.m_LastUser = m_pUser ? m_pUser->m_UserIndex : -1;
      if (!pFocused) {
        nav.SetRepeatCounter(nav.GetRepeatDelay());
        return;
      }
      if (pFocused->GetFlags() & cVI2_2DP::kFlagClickable) {
        pFocused->OnWheel(fValue);
        return;
      }
    }
    nav.ClearHeld();
  }
}

void cVI2_InputAction::SendEvent(int32_t iEvent) const {
  if (iEvent <= 0) return;
  // An input held back for the modified lock reaches no item's timeline
  // (a back press would leave the page before the changes are settled);
  // its replay does.
  if (m_pParentSystem && m_pParentSystem->m_InputSource == cVI2_InputSystem::kSourceCommit) return;
  cVI2_2DScene* pScene = cVI2_InputSystemDetail::CurrentScene();
  if (!pScene) return;
  // Events name user 0 when the action has no user, whereas navigation is told -1.
  const uint16_t uUser = static_cast<uint16_t>(m_pUser ? m_pUser->m_UserIndex : 0);
  pScene->SendEvent(cVI2_2DScene::kKeepEventTime, iEvent, 0, XID(VI2UI_TYPE_USER, uUser).ToU32(),
                    XID(VI2UI_TYPE_MESS_FOCUS, 0).ToU32());
}

// Works through a flag: m_InputSource set to commit silences SendEvent later in the same
// UpdateDigital call, while the navigation dispatch and the button fields still run.
void cVI2_InputAction::InterceptForCommit() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  cVI2_2DScene* pScene = cVI2_InputSystemDetail::CurrentScene();
  // Without a lock target there is nothing to protect, and a scene that blocks input starts no
  // commit.
  if (!p2D || !pScene || !pScene->HasLockTarget() || pScene->IsInputBlocked()) return;
  cVI2_2DP* pFocused = p2D->GetNavigation().GetFocusedItem();
  const bool bLeaving = pScene->LeavesLockedGroup(pFocused);
  bool bIntercept = false;
  switch (m_Type) {
    // These wait for the release, so their press still goes through normally.
    case 5:
    case 20:
    case 21:
      bIntercept = m_State == kReleased && bLeaving;
      break;
    // No state test here: press, hold and release are each intercepted when the focused item
    // leaves the locked group.
    case 6:
    case 7:
    case 8:
      bIntercept = bLeaving;
      break;
    // The press alone is enough; whether the focused item leaves the locked group is not asked.
    case 11:
    case 25:
    case 26:
      bIntercept = m_State == kPressed;
      break;
    case 12:
      // Not while it works the list of the focused drop-down.
      bIntercept = m_State == kPressed &&
                   !(pFocused && pFocused->GetType() == VI2UI_TYPE_DROPDOWN && pScene->GetOpenDropDown() == pFocused);
      break;
    default:
      break;
  }
  if (!bIntercept) return;
  // Hands over the user, the lock target, the focused item's ID (an empty XID if none) and the
  // action type of the input held back.
  pScene->BeginCommit(m_pUser ? m_pUser->m_UserIndex : 0, pScene->GetLockTarget(),
                      pFocused ? pFocused->GetID() : XID(), m_Type, false);
  m_pParentSystem->m_InputSource = cVI2_InputSystem::kSourceCommit;
}

void cVI2_InputAction::UpdateDigital(bool bPressed) {
  using namespace cVI2_InputSystemDetail;
  QEB_ASSERT(m_pParentSystem != nullptr && "m_pParentSystem != NULL");
  if (!m_pParentSystem) return;
  // A replay must pass even then, because a replayed release arrives at an idle action.
  cVI2_InputSystem& input = *m_pParentSystem;
  // An idle action that stays released does nothing: most of the channels
  // fed every tick, answered before the look-up of the current scene.
  if (m_State == kIdle && !bPressed && input.m_InputSource != cVI2_InputSystem::kSourceReplay) return;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  // Returns before the state changes, so without a current scene an action stays where it was.
  if (!p2D || !CurrentScene()) return;
  // A replay skips the state machine and sets the edge directly, so one call is enough to act as a
  // press or a release.
  if (input.m_InputSource == cVI2_InputSystem::kSourceReplay) {
    m_State = bPressed ? kPressed : kReleased;
  } else {
    // Fed 1, 1, 1, 0, 0, an idle action goes pressed, held, held, released, idle. Held does not
    // return, so the dispatcher hears of it on each feed. Leaving released takes a feed of its own
    // whatever the value: a 1 fed right after the release only returns to idle, and the next 1 is
    // the press.
    switch (m_State) {
      case kIdle:
        if (!bPressed) return;
        m_State = kPressed;
        break;
      case kPressed:
        m_State = bPressed ? kHeld : kReleased;
        break;
      case kHeld:
        if (!bPressed) m_State = kReleased;
        break;
      default:
        m_State = kIdle;
        input.m_InputSource = cVI2_InputSystem::kSourceNormal;
        return;
    }
  }
  // Must come after the new state is known, which it tests, and before anything is sent, which it
  // may silence.
  InterceptForCommit();
  // The time of the latest input is logical time, the same in every run.
  const double dNow = p2D->GetClock().GetLastTickTime();
  p2D->GetClock().SetLastInputTime(dNow == cVI2_UIClock::kNoTick ? 0.0f : static_cast<float>(dNow));

  // A type out of range falls back to row 0, which has no code and no events.
  const ActionRow& row = kActions[m_Type >= 0 && m_Type < VI2_INPUT_ACTION_MAX ? m_Type : 0];
  const int32_t iStateEvent =
      m_State == kPressed ? row.iPressEvent : (m_State == kReleased ? row.iReleaseEvent : 0);
  if (row.iCode != 0) {
    const int32_t iUser = m_pUser ? m_pUser->m_UserIndex : -1;
    // Held counts as down here. Its event is 0, which SendEvent ignores, so a long hold sends no
    // further events.
    if (!p2D->GetNavigation().DispatchNavigation(row.iCode, m_State != kReleased, m_Value, iUser))
      SendEvent(iStateEvent);
  } else if (m_Type == kActionHold) {
    SendEvent(row.iPressEvent);
  } else if (m_Type == kActionPrimary) {
    if (m_State == kPressed) {
      // Only recorded here; Update compares it with m_PrevButton to find the edge and tells the
      // flow system.
      input.m_Button = 1;
      input.m_Flags |= cVI2_InputSystem::kFlagPrimaryHeld;
    } else if (m_State == kHeld) {
      // Set from the second non-zero feed on, and cleared by Update when it handles the release.
      input.m_ButtonHeld = 1;
    } else {
      input.m_Flags &= ~cVI2_InputSystem::kFlagPrimaryHeld;
      input.m_Button = 0;
      // Written directly because the primary action has no navigation code and so never passes
      // through DispatchNavigation.
      p2D->GetNavigation().m_LastReleasedCode = cVI2_Navigation::kCodeAccept;
    }
    SendEvent(iStateEvent);
  } else if (m_Type == kActionSecondary) {
    if (m_State == kPressed) input.m_Flags |= cVI2_InputSystem::kFlagSecondaryHeld;
    if (m_State == kReleased) input.m_Flags &= ~cVI2_InputSystem::kFlagSecondaryHeld;
    SendEvent(iStateEvent);
  }
  // Commit and replay last for one input; left set, they would silence or force the next action.
  input.m_InputSource = cVI2_InputSystem::kSourceNormal;
}

// ---------------------------------------------------------------- user

void cVI2_InputUser::Reset(int16_t iIndex) {
  // Lets the next Initialise run again. The actions are left alone, so their bindings and states
  // carry over.
  m_bInitialised = false;
  m_UserIndex = iIndex;
  m_ID = 0;
  for (float& f : m_ChannelValues) f = 0.0f;
}

void cVI2_InputUser::Initialise(cVI2_InputSystem* pParent, int16_t iIndex) {
  // A second call changes nothing, not even the parent or the index, until Reset clears the flag.
  if (m_bInitialised) return;
  for (float& f : m_ChannelValues) f = 0.0f;
  m_pParentSystem = pParent;
  m_UserIndex = iIndex;
  for (int32_t i = 0; i < VI2_INPUT_ACTION_MAX; ++i) m_Actions[i].Setup(pParent, this, i);
  m_bInitialised = true;
}

bool cVI2_InputUser::Bind(int32_t iAction, uint32_t uChannel, bool bDigital) {
  using namespace cVI2_InputSystemDetail;
  QEB_ASSERT(m_pParentSystem != nullptr && "pParentSystem != NULL");
  const bool bAction = IsBindableAction(iAction);
  const bool bChannel = IsChannel(uChannel);
  QEB_ASSERT(bAction && "inputAction != VI2_INPUT_ACTION_NONE && inputAction != VI2_INPUT_ACTION_MAX");
  QEB_ASSERT(bChannel && "channelIndex != 0 && channelIndex != ~0u");
  if (!bAction || !bChannel) return false;
  // An action has one channel, so a new binding replaces the old one. The index must be rebuilt
  // afterwards, or look-ups would still follow the old channel.
  m_Actions[iAction].m_Channel = uChannel;
  m_Actions[iAction].m_bDigital = bDigital;
  IndexChannels();
  return true;
}

void cVI2_InputUser::IndexChannels() {
  static_assert(VI2_INPUT_ACTION_MAX <= 127, "action indices fit the channel index");
  // Clearing everything first removes the entries of channels no longer bound. With actions 5 and
  // 12 both on channel 40, 12 is written first and 5 then overwrites it, the same answer the
  // linear search gives.
  for (int8_t& iAction : m_ActionOfChannel) iAction = -1;
  // From the last action down, so that the first bound to a channel stays.
  for (int32_t i = VI2_INPUT_ACTION_MAX - 1; i >= 0; --i) {
    const uint32_t uChannel = m_Actions[i].m_Channel;
    if (cVI2_InputSystemDetail::IsChannel(uChannel) && uChannel < kIndexedChannels)
      m_ActionOfChannel[uChannel] = static_cast<int8_t>(i);
  }
}

void cVI2_InputUser::SetChannelValue(uint32_t uChannel, float fValue) {
  // Only the stored value is limited: channel 200 is not kept, yet its action is still found and
  // processed.
  if (uChannel < kChannels) m_ChannelValues[uChannel] = fValue;
}

float cVI2_InputUser::GetChannelValue(uint32_t uChannel) const {
  return uChannel < kChannels ? m_ChannelValues[uChannel] : 0.0f;
}

cVI2_InputAction* cVI2_InputUser::FindActionByChannel(uint32_t uChannel) {
  if (!cVI2_InputSystemDetail::IsChannel(uChannel)) return nullptr;
  if (uChannel < kIndexedChannels) {
    const int8_t iAction = m_ActionOfChannel[uChannel];
    return iAction < 0 ? nullptr : &m_Actions[iAction];
  }
  // Channels of 256 and more are outside the index and are searched in order of type.
  for (cVI2_InputAction& action : m_Actions)
    if (action.m_Channel == uChannel) return &action;
  return nullptr;
}

// ---------------------------------------------------------------- system

void cVI2_InputSystem::Reset() {
  // Users must lose their initialised flag here, or their Initialise would return early when the
  // system is initialised again.
  for (int16_t i = 0; i < kMaxUsers; ++i) m_Users[i].Reset(i);
  m_bInitialised = false;
  m_bEnabled = true;
  m_PointerX = m_PointerY = 0.0f;
  m_Position[0] = m_Position[1] = 0.0f;
  m_PrevPosition[0] = m_PrevPosition[1] = 0.0f;
  m_Delta[0] = m_Delta[1] = 0.0f;
  m_Flags = 0;
  m_Button = m_ButtonHeld = m_PrevButton = 0;
  // -1 accepts input from every user.
  m_ActiveUser = -1;
  m_InputSource = kSourceNormal;
}

bool cVI2_InputSystem::Initialise() {
  if (m_bInitialised) return true;
  Reset();
  for (int16_t i = 0; i < kMaxUsers; ++i) m_Users[i].Initialise(this, i);
  m_bInitialised = true;
  return true;
}

bool cVI2_InputSystem::BindAction(uint32_t uUser, int32_t iAction, uint32_t uChannel, bool bDigital) {
  QEB_ASSERT(m_bInitialised && "isInitialised() == true");
  QEB_ASSERT(uUser < VI2_kMaxUsers && "userIndex < VI2_kMaxUsers");
  if (uUser >= VI2_kMaxUsers) return false;
  return m_Users[uUser].Bind(iAction, uChannel, bDigital);
}

bool cVI2_InputSystem::BindActionAllUsers(int32_t iAction, uint32_t uChannel, bool bDigital) {
  QEB_ASSERT(m_bInitialised && "isInitialised() == true");
  bool bAll = true;
  // Bind stands before the && so that it runs for each user even after one has failed.
  for (cVI2_InputUser& user : m_Users) bAll = user.Bind(iAction, uChannel, bDigital) && bAll;
  return bAll;
}

void cVI2_InputSystem::FeedChannel(uint32_t uUser, uint32_t uChannel, float fValue) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D || !p2D->IsInitialised()) return;
  if (uUser >= VI2_kMaxUsers) return;
  if (m_ActiveUser != -1 && static_cast<uint32_t>(m_ActiveUser) != uUser) return;
  cVI2_InputUser& user = m_Users[uUser];
  // The value is kept even when no action is bound to the channel or the action is disabled.
  user.SetChannelValue(uChannel, fValue);
  if (cVI2_InputAction* pAction = user.FindActionByChannel(uChannel)) pAction->Process(fValue);
}

bool cVI2_InputSystem::Update() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!m_bInitialised || !m_bEnabled || !p2D) return true;
  // The pointer is normalised: with a UI width of 1280, an m_PointerX of 0.25 gives 320.
  m_Position[0] = p2D->GetUIWidth() * m_PointerX;
  m_Position[1] = m_PointerY * p2D->GetUIHeight();
  // Previous minus current, so a move from 100 to 130 gives -30. It must be taken before
  // m_PrevPosition is overwritten below.
  m_Delta[0] = m_PrevPosition[0] - m_Position[0];
  m_Delta[1] = m_PrevPosition[1] - m_Position[1];
  // Equal values mean no edge since the last update; the drag tracker is then only told whether
  // the button is held.
  if (m_Button == m_PrevButton) {
    gRFlowSystem.SetDragHold(m_ButtonHeld == 1);
  } else if (m_Button != 0) {
    // Press and release are reported at the current position, before this tick's move.
    gRFlowSystem.PointerPress(m_Position[0], m_Position[1]);
    m_PrevButton = m_Button;
  } else {
    gRFlowSystem.PointerRelease(m_Position[0], m_Position[1]);
    m_ButtonHeld = 0;
    m_PrevButton = m_Button;
  }
  if (m_Position[0] != m_PrevPosition[0] || m_Position[1] != m_PrevPosition[1]) {
    m_Flags |= kFlagPointerMoved;
    gRFlowSystem.PointerMove(m_Position[0], m_Position[1]);
  } else {
    m_Flags &= ~kFlagPointerMoved;
  }
  m_PrevPosition[0] = m_Position[0];
  m_PrevPosition[1] = m_Position[1];
  // Read after the pointer calls above, so a focus change they make is already seen.
  cVI2_2DP* pFocused = p2D->GetNavigation().GetFocusedItem();
  if (gRFlowSystem.IsDragging() && pFocused) {
    const float* pfDrag = gRFlowSystem.GetDragVector();
    // An item that answers false refuses the drag, which is then cancelled.
    if (!pFocused->OnDragUpdate(pfDrag[0], pfDrag[1])) gRFlowSystem.PointerCancel();
  } else if (gRFlowSystem.GetDragSpeed() != 0.0f && pFocused) {
    const float* pfDirection = gRFlowSystem.GetDragDirection();
    pFocused->OnScrollVector(pfDirection[0], pfDirection[1], gRFlowSystem.GetDragSpeed());
  }
  return true;
}

void cVI2_InputSystem::DisableAction(int32_t iAction) {
  if (iAction < 0 || iAction >= VI2_INPUT_ACTION_MAX) return;
  // Applies to all users and leaves bindings and states in place. Action 0 is accepted here,
  // though Bind refuses it.
  for (cVI2_InputUser& user : m_Users) user.GetAction(iAction).m_bDisabled = true;
}

void cVI2_InputSystem::EnableAction(int32_t iAction) {
  if (iAction < 0 || iAction >= VI2_INPUT_ACTION_MAX) return;
  for (cVI2_InputUser& user : m_Users) user.GetAction(iAction).m_bDisabled = false;
}

void cVI2_InputSystem::EnableAllActions() {
  for (cVI2_InputUser& user : m_Users)
    for (int32_t i = 0; i < VI2_INPUT_ACTION_MAX; ++i) user.GetAction(i).m_bDisabled = false;
}

void cVI2_InputSystem::ClearActionStates() {
  for (cVI2_InputUser& user : m_Users)
    for (int32_t i = 0; i < VI2_INPUT_ACTION_MAX; ++i) {
      // From idle, the next non-zero value fed starts again at pressed. Bindings, disabled flags
      // and the system's button fields are not touched.
      user.GetAction(i).m_State = cVI2_InputAction::kIdle;
      user.GetAction(i).m_Value = 0.0f;
    }
}

const cVI2_InputSystem::ChannelBinding* cVI2_InputSystem::GetChannelBindings(uint32_t& ruCount) {
  // Only actions 9, 10 and 22 are analogue, the three that ProcessAnalogue handles. Actions 6, 27
  // and 28 have no channel here. The table is static, so the returned pointer stays valid.
  static const ChannelBinding kBindings[] = {
      {1, "NavigateLeft", true},
      {2, "NavigateRight", true},
      {3, "NavigateUp", true},
      {4, "NavigateDown", true},
      {5, "NewUI_ButtonAccept", true},
      {7, "NewUI_MouseL", true},
      {8, "NewUI_MouseR", true},
      {9, "PointerPosNormalisedX", false},
      {10, "PointerPosNormalisedY", false},
      {11, "NewUI_Pause", true},
      {12, "NewUI_Back", true},
      {13, "NewUI_Context1", true},
      {14, "NewUI_Context2", true},
      {15, "NewUI_WeaponPanel", true},
      {16, "NewUI_WeaponPanelTab", true},
      {17, "NewUI_Chat", true},
      {18, "NewUI_PageUp", true},
      {19, "NewUI_PageDown", true},
      {20, "NewUI_Home", true},
      {21, "NewUI_End", true},
      {22, "NewUI_MouseWheel", false},
      {23, "NewUI_Use", true},
      {24, "NewUI_Restart", true},
      {25, "NavigateTabLeft", true},
      {26, "NavigateTabRight", true},
      {29, "NewUI_ToggleChat", true},
  };
  ruCount = static_cast<uint32_t>(sizeof(kBindings) / sizeof(kBindings[0]));
  return kBindings;
}

int32_t cVI2_InputSystem::BindChannels(int32_t (*pfnFindChannel)(const char* pszName)) {
  // The users need their parent system before binding, so nothing is bound until Initialise has
  // run.
  if (!pfnFindChannel || !m_bInitialised) return 0;
  uint32_t uCount = 0;
  const ChannelBinding* pBindings = GetChannelBindings(uCount);
  int32_t iBound = 0;
  for (uint32_t i = 0; i < uCount; ++i) {
    const int32_t iChannel = pfnFindChannel(pBindings[i].pszChannel);
    // 0 is skipped along with negative answers, since Bind refuses channel 0.
    if (iChannel <= 0) continue;
    // Counts table rows, not users: a row bound to all ten users adds one.
    if (BindActionAllUsers(pBindings[i].iAction, static_cast<uint32_t>(iChannel), pBindings[i].bDigital))
      ++iBound;
  }
  return iBound;
}

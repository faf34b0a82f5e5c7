/*
 * Carries out screen and dialog changes as transitions spread over several updates. A request
 * takes the input locks, notes what goes out and what comes in, pushes its steps on a stack and
 * sets the update function. Each update then waits for the running popup, cover or background
 * animation, or runs a single step; when no steps are left, the outgoing screen is destroyed and
 * the locks are released. All state is file-wide, so one transition runs at a time, and most
 * requests made meanwhile are queued and started from the same update call. The handler factory
 * has to be set before the list of screens is initialised.
 */
#include "game/frontend/FeScreenManager.h"

#include <deque>
#include <functional>
#include <vector>

#include "game/frontend/FeBackground.h"
#include "game/frontend/FeBaseScreen.h"
#include "game/frontend/FeBaseScreenHandler.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiEvent.h"
#include "game/netplay/Platform.h"
#include "game/render/FadeMan.h"

namespace FeScreenManager {

namespace {

// One slot per screen kind. The handler lives from Init to Shutdown, which deletes it, while
// m_Screen is empty whenever the screen is not open.
struct ScreenEntry {
  Gui::Hash Name = Gui::Hash::FromValue(0);
  Gui::Handle m_Screen;
  FeBaseScreenHandler* m_Handler = nullptr;
  bool bRememberedVisible = false;
};

using StepFn = void (*)(float fArg);
// The function is called with fArg only; a step that needs pszName reads it from the top of the
// stack.
struct Step {
  StepFn pfn;
  float fArg;
  const char* pszName;  // the background animation of a play step
};

ScreenEntry g_ScreenList[kNumScreens];
// Ordered from back to front: entry 0 is the current screen if there is one, dialogs follow in the
// order they were shown, and the last counted entry is on top.
Gui::Handle g_VisibleItemList[kMaxVisibleScreens];
int32_t g_VisibleItemCount = 0;
uint32_t g_CurrentScreen = kNone;
uint32_t g_IncomingScreen = kNone;
uint32_t g_OutgoingScreen = kNone;
// An index into g_VisibleItemList, not into g_ScreenList like the three above.
uint32_t g_OutgoingDialog = kNone;
// Null means idle. This pointer is the busy test for every request.
void (*m_Update)() = nullptr;
// Used as a stack: the last step pushed runs first, so the pushes below read in reverse order.
std::vector<Step> g_Steps;
uint32_t g_TransitionFlags = 0;
// The user sent along with the user events; set when a transition starts and kNone again once it
// has finished.
uint32_t GuiUser = kNone;
Gui::BaseItem g_TransitionScreen;
uint32_t g_TransitionScreenId = 2;
// Chooses the second name of a pair, so that successive flips alternate between "Flip1" and
// "Flip2".
bool g_FlipToggle = false;
std::vector<Gui::Hash> g_TopItems;
HandlerFactory g_pfnFactory = nullptr;
const char* g_pszLastAnimation = "";
int32_t g_HeldLocks = 0;
// Changes asked for while a transition ran; each starts, in order, once the
// running one has finished.
std::deque<std::function<void()>> g_Queued;

// [outgoing group][incoming group]: 0 "On", 1 "Off", 2 "Flip", 3 none.
constexpr uint8_t kTransitionTable[9][9] = {
    {3, 3, 0, 0, 0, 0, 0, 0, 0}, {3, 3, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 3, 2, 2, 2, 2, 2, 0},
    {1, 1, 2, 3, 2, 2, 2, 2, 0}, {1, 1, 2, 2, 3, 2, 2, 2, 0}, {1, 1, 2, 2, 2, 3, 2, 2, 0},
    {1, 1, 2, 2, 2, 2, 3, 2, 0}, {1, 1, 2, 2, 2, 2, 2, 3, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0},
};
// Indexed by the table value, then by g_FlipToggle. The null pair means no animation: the screens
// are swapped directly.
const char* const kAnimationNames[4][2] = {{"On", "On"}, {"Off", "Off"}, {"Flip1", "Flip2"}, {nullptr, nullptr}};

// An empty handle passes the assertion, and callers test the result for null before using it.
FeBaseScreen* AsScreen(const Gui::Handle& item) {
  Gui::ObjectImpl* p = item.GetObject();
  QEB_ASSERT((p == 0) || p->IsKindOf(FeBaseScreen::g_TypeId));
  return Gui::KindOf<FeBaseScreen>(p);
}

Gui::BaseItemImpl* AsItem(const Gui::Handle& item) { return Gui::KindOf<Gui::BaseItemImpl>(item.GetObject()); }

// SetFlags takes the bits to set first and the bits to clear second, so one of the two is 0 each
// time.
void SetVisible(const Gui::Handle& item, bool bVisible) {
  if (Gui::BaseItemImpl* p = AsItem(item))
    p->SetFlags(bVisible ? Gui::kBaseFlag_Visible : 0u, bVisible ? 0u : Gui::kBaseFlag_Visible);
}

void SendUserEvent(const Gui::Handle& item, int32_t iType) {
  Gui::BaseItemImpl* p = AsItem(item);
  if (p == nullptr) return;
  Gui::UserEventImpl event(iType, nullptr, static_cast<int32_t>(GuiUser));
  p->HandleEvent(&event);
}

void SendBaseEvent(const Gui::Handle& item, int32_t iType) {
  Gui::BaseItemImpl* p = AsItem(item);
  if (p == nullptr) return;
  Gui::BaseEventImpl event(iType);
  p->HandleEvent(&event);
}

bool IsScreen(uint32_t uIndex) { return uIndex < kNumScreens; }
// kNone is out of range and gives an empty handle, so callers can pass the outgoing or incoming
// index without testing it first.
Gui::Handle ScreenOf(uint32_t uIndex) { return IsScreen(uIndex) ? g_ScreenList[uIndex].m_Screen : Gui::Handle(); }

// Anything without a usable group counts as group 0, which keeps both indexes inside the 9 by 9
// transition table.
int32_t GroupOf(uint32_t uIndex) {
  if (!IsScreen(uIndex) || g_ScreenList[uIndex].m_Handler == nullptr) return 0;
  const int32_t iGroup = g_ScreenList[uIndex].m_Handler->GetGroup();
  return iGroup >= 0 && iGroup <= 8 ? iGroup : 0;
}

void TakeLocks() {
  Platform::LockUi();
  Gui::LockAllInput(true);
  g_HeldLocks = 2;
}

// Undoes TakeLocks in reverse order. The count makes a second call harmless, so Shutdown can call
// this whether or not a transition was running.
void ReleaseLocks() {
  if (g_HeldLocks == 0) return;
  Gui::LockAllInput(false);
  Platform::UnlockUi();
  g_HeldLocks = 0;
}

void SetGuiUser(uint32_t uUser) {
  GuiUser = uUser;
  QEB_ASSERT(GuiUser != ~0u);
}

void PushStep(StepFn pfn, float fArg = 0.0f, const char* pszName = nullptr) { g_Steps.push_back({pfn, fArg, pszName}); }

void UpdateTransition();

void Start() {
  m_Update = &UpdateTransition;
}

// Makes the screen and reports it, first to the handler and then to the screen itself. Showing it
// is left to the caller or to a later step.
void CreateScreen(uint32_t uIndex, const Gui::Handle& parent) {
  ScreenEntry& entry = g_ScreenList[uIndex];
  QEB_ASSERT(entry.m_Handler);
  if (entry.m_Handler == nullptr) return;
  entry.m_Screen = entry.m_Handler->CreateScreen(parent);
  entry.m_Handler->OnScreenOpened();
  SendUserEvent(entry.m_Screen, kEvent_ScreenCreated);
}

// The handler is told while the screen is still held, and it outlives the screen, so the same
// entry can be opened again later.
void DestroyScreen(uint32_t uIndex) {
  ScreenEntry& entry = g_ScreenList[uIndex];
  if (entry.m_Handler != nullptr) {
    entry.m_Handler->OnScreenClosed();
    entry.m_Handler->LogTimeOnScreen();
  }
  entry.m_Screen.Release();
  entry.bRememberedVisible = false;
}

void SendTransitionStartEvents() {
  SendUserEvent(ScreenOf(g_OutgoingScreen), kEvent_TransitionOut);
  SendUserEvent(ScreenOf(g_IncomingScreen), kEvent_TransitionIn);
}

uint32_t TransitionScreenIdFor(uint32_t uIncoming) {
  // Tested ahead of the switch, where kNone would end in the assertion of the default case.
  if (uIncoming == kNone) return 2;
  switch (uIncoming) {
    case 0: case 7: case 8: case 9: case 10: case 11: case 18:
      return 2;
    case 1: case 2: case 3: case 4: case 5: case 6: case 12: case 13: case 14: case 15: case 16: case 17: case 19:
      return 0;
    default:
      QebAssertFailed(__FILE__, __LINE__, "false && \"Unhandled screen enum\"");
      return 2;
  }
}

// -- Steps ----------------------------------------------------------------------------------

Gui::Handle TopItem() { return g_VisibleItemCount > 0 ? g_VisibleItemList[g_VisibleItemCount - 1] : Gui::Handle(); }
// Depth 0 is the top item and 1 the one beneath it: with three visible items, depth 1 is entry 1.
// Too great a depth gives an empty handle.
Gui::Handle BelowTop(int32_t iDepth) {
  const int32_t i = g_VisibleItemCount - 1 - iDepth;
  return i >= 0 ? g_VisibleItemList[i] : Gui::Handle();
}

// Sets both wait flags, so the next step or the end of the transition is held back until the popup
// and any cover beneath it are done.
void ShowTopDialogStep(float) {
  const Gui::Handle top = TopItem();
  SetVisible(top, true);
  if (FeBaseScreen* pScreen = AsScreen(top)) pScreen->StartPopup(false);
  g_TransitionFlags |= kWait_Popup | kWait_Cover;
}

// Takes nothing off the list; RemoveDialogStep does that once both waits are over.
void HideTopDialogStep(float) {
  if (FeBaseScreen* pScreen = AsScreen(TopItem())) pScreen->StartPopup(true);
  g_TransitionFlags |= kWait_Popup | kWait_Cover;
}

// Sets a target but no wait flag. The popup step that runs after it sets kWait_Cover, and that is
// when the cover is waited for.
void SetBelowCoverStep(float fLevel) {
  QEB_ASSERT(g_VisibleItemCount >= 2);
  if (FeBaseScreen* pScreen = AsScreen(BelowTop(1))) pScreen->SetCoverTarget(fLevel);
}

// Moves the cover up one level, so only the item right under the top is covered. With a screen,
// dialog A and a new dialog B, the screen goes to 0 and A to 0.5.
void CoverLowerDialogsOnShowStep(float) {
  if (g_VisibleItemCount <= 2) return;
  if (FeBaseScreen* pScreen = AsScreen(BelowTop(2))) pScreen->SetCover(0.0f);
  if (FeBaseScreen* pScreen = AsScreen(BelowTop(1))) pScreen->SetCover(0.5f);
}

// The reverse of the step for showing: when B leaves a screen with dialogs A and B, A goes to 0
// and the screen gets the 0.5 back.
void CoverLowerDialogsOnRemoveStep(float) {
  QEB_ASSERT(g_VisibleItemCount >= 3);
  if (FeBaseScreen* pScreen = AsScreen(BelowTop(1))) pScreen->SetCover(0.0f);
  if (FeBaseScreen* pScreen = AsScreen(BelowTop(2))) pScreen->SetCover(0.5f);
}

void RemoveDialogStep(float) {
  const int32_t i = static_cast<int32_t>(g_OutgoingDialog);
  // kNone needs its own test: as a signed number it is -1, which would pass the comparison with
  // the count.
  if (g_OutgoingDialog == kNone || i >= g_VisibleItemCount) return;
  const Gui::Handle dialog = g_VisibleItemList[i];
  SendBaseEvent(dialog, kEvent_DialogRemoved);
  SetVisible(dialog, false);
  // Closes the gap so the list stays dense. With four entries and i = 1, entries 2 and 3 move down
  // and slot 3, now a duplicate, is released.
  for (int32_t k = i; k + 1 < g_VisibleItemCount; ++k) g_VisibleItemList[k] = g_VisibleItemList[k + 1];
  g_VisibleItemList[g_VisibleItemCount - 1].Release();
  --g_VisibleItemCount;
}

void HideBaseItemStep(float) {
  if (g_VisibleItemCount > 0) SetVisible(g_VisibleItemList[0], false);
}

void HideOutgoingStep(float) {
  const Gui::Handle outgoing = ScreenOf(g_OutgoingScreen);
  if (!outgoing.IsEmpty()) {
    SendUserEvent(outgoing, kEvent_Hidden);
    SetVisible(outgoing, false);
  }
  QEB_ASSERT(!g_TransitionScreen.IsValid());
  if (g_TransitionScreenId == 0) {
    Gui::GridItem root = Gui::GetMainRoot();
    // This item stands in while neither screen is visible; ShowIncomingStep takes it away again.
    g_TransitionScreen = root.CreateChild(Gui::Hash("ScreenMain"));
  } else if (g_TransitionScreenId != 1 && g_TransitionScreenId != 2) {
    QebAssertFailed(__FILE__, __LINE__, "false && \"Invalid transition screen ID\"");
  }
}

void PlayBackgroundStep(float) {
  // The running step is still on top of the stack, which is how it finds its own animation name.
  const Step& step = g_Steps.back();
  FeBackground::PlayAnimation(step.pszName);
  g_TransitionFlags |= kWait_Background;
}

void ShowIncomingStep(float) {
  if (g_TransitionScreen.IsValid()) {
    // The handler is cleared before the item is killed and taken from the root, so it gets no more
    // events while it goes.
    g_TransitionScreen.SetHandler(nullptr);
    g_TransitionScreen.RequestKill();
    Gui::GridItem root = Gui::GetMainRoot();
    root.RemoveChild(g_TransitionScreen);
    g_TransitionScreen.Release();
  }
  if (g_IncomingScreen != kNone) {
    QEB_ASSERT(g_ScreenList[g_IncomingScreen].m_Screen.IsKindOf(Gui::BaseItemImpl::g_TypeId));
    SendUserEvent(ScreenOf(g_IncomingScreen), kEvent_Shown);
    SetVisible(ScreenOf(g_IncomingScreen), true);
  }
  // When a screen is closed the incoming index is kNone, so from here on there is no current
  // screen.
  g_CurrentScreen = g_IncomingScreen;
}

// Hides one screen and shows the other within a single update, so no update passes between them
// without a screen.
void SwapScreensStep(float) {
  QEB_ASSERT(!g_TransitionScreen.IsValid());
  const Gui::Handle outgoing = ScreenOf(g_OutgoingScreen);
  if (!outgoing.IsEmpty()) {
    SendUserEvent(outgoing, kEvent_Hidden);
    SetVisible(outgoing, false);
  }
  const Gui::Handle incoming = ScreenOf(g_IncomingScreen);
  if (!incoming.IsEmpty()) {
    SendUserEvent(incoming, kEvent_Shown);
    SetVisible(incoming, true);
  }
  g_CurrentScreen = g_IncomingScreen;
}

// Expects g_OutgoingScreen and g_IncomingScreen to be set already; the events, the animation and
// the transition screen all follow from them.
void BeginTransition() {
  SendTransitionStartEvents();
  const int32_t iOut = GroupOf(g_OutgoingScreen);
  const int32_t iIn = GroupOf(g_IncomingScreen);
  g_TransitionScreenId = TransitionScreenIdFor(g_IncomingScreen);
  // Opening a group 2 screen from nothing reads row 0, column 2, which is 0 for "On"; going from
  // group 2 to group 3 reads 2, a flip.
  const uint8_t v = kTransitionTable[iOut][iIn];
  // An "On" starts the alternation over, so the next flip is "Flip1" again.
  if (v == 0) g_FlipToggle = false;
  const char* pszName = kAnimationNames[v][g_FlipToggle ? 1 : 0];
  // Changed only after the name has been picked, so it takes effect at the next flip.
  if (v == 2) g_FlipToggle = !g_FlipToggle;
  g_pszLastAnimation = pszName != nullptr ? pszName : "";
  g_TransitionFlags = 0;
  g_Steps.clear();
  if (pszName == nullptr) {
    PushStep(&SwapScreensStep);
  } else {
    // Run from the back, this hides the outgoing screen, plays the background, waits for it and
    // then shows the incoming screen.
    PushStep(&ShowIncomingStep);
    PushStep(&PlayBackgroundStep, 0.0f, pszName);
    PushStep(&HideOutgoingStep);
  }
  Start();
}

void FinishTransition() {
  // The outgoing screen is destroyed only here, because the steps before still send it events and
  // hide it.
  if (g_OutgoingScreen != kNone) DestroyScreen(g_OutgoingScreen);
  if (g_IncomingScreen != kNone) {
    // The new screen takes over entry 0 in place, so dialogs above it keep their positions.
    g_VisibleItemList[0] = g_ScreenList[g_IncomingScreen].m_Screen;
    if (g_VisibleItemCount == 0) g_VisibleItemCount = 1;
  }
  g_OutgoingScreen = kNone;
  g_OutgoingDialog = kNone;
  ReleaseLocks();
  m_Update = nullptr;
  if (g_IncomingScreen != kNone) SendUserEvent(ScreenOf(g_IncomingScreen), kEvent_TransitionDone);
  Gui::GridItem root = Gui::GetMainRoot();
  // Keeps the registered items last among the root's children, even after a transition has added
  // new ones.
  for (Gui::Hash name : g_TopItems) root.MoveChildToEnd(name);
  // Cleared after the event above, which still needs the user and the incoming index.
  GuiUser = kNone;
  g_IncomingScreen = kNone;
}

// One call clears as many waits as are over and then runs at most one step. A wait that is not
// over returns at once and is tested again at the next update.
void UpdateTransition() {
  if (g_TransitionFlags & kWait_Unused8) {
    QebAssertFailed(__FILE__, __LINE__, "false && \"Nothing should be setting this flag\"");
    g_TransitionFlags &= ~kWait_Unused8;
  }
  if (g_TransitionFlags & kWait_Cover) {
    // With nothing beneath the top item there is no cover to wait for, and the flag is simply
    // cleared.
    FeBaseScreen* pBelow = g_VisibleItemCount >= 2 ? AsScreen(BelowTop(1)) : nullptr;
    if (pBelow != nullptr && !pBelow->IsCoverDone()) return;
    g_TransitionFlags &= ~kWait_Cover;
  }
  if (g_TransitionFlags & kWait_Popup) {
    FeBaseScreen* pTop = AsScreen(TopItem());
    if (pTop != nullptr && !pTop->IsPopupDone()) return;
    g_TransitionFlags &= ~kWait_Popup;
  }
  if (g_TransitionFlags & kWait_Unused4) {
    QebAssertFailed(__FILE__, __LINE__, "false && \"Nothing should be setting this flag\"");
    g_TransitionFlags &= ~kWait_Unused4;
  }
  if (g_TransitionFlags & kWait_Background) {
    if (FeBackground::IsAnimating()) return;
    g_TransitionFlags &= ~kWait_Background;
  }
  if (!g_Steps.empty()) {
    const Step step = g_Steps.back();
    step.pfn(step.fArg);
    // Popped only after the call, since PlayBackgroundStep looks itself up on the stack. For the
    // same reason a step must not push or clear steps.
    g_Steps.pop_back();
    // Finishing is left to a later call, so that waits set by the last step are honoured first.
    return;
  }
  FinishTransition();
}

// A change asked for while a transition runs waits for its end.
bool QueueIfBusy(std::function<void()> change) {
  if (m_Update == nullptr) return false;
  g_Queued.push_back(std::move(change));
  return true;
}

void StartQueued() {
  // A queued change may return without starting anything, for example when its screen is already
  // the current one; the loop then goes on to the next.
  while (m_Update == nullptr && !g_Queued.empty()) {
    std::function<void()> change = std::move(g_Queued.front());
    // Removed before it is called, so the queue is in order if the change adds to it.
    g_Queued.pop_front();
    change();
  }
}

}  // namespace

void SetHandlerFactory(HandlerFactory pfnFactory) { g_pfnFactory = pfnFactory; }

void Init() {
  for (uint32_t i = 0; i < kNumScreens; ++i) {
    ScreenEntry& entry = g_ScreenList[i];
    // The factory also receives the entry's Name, the key by which ChangeScreenTo finds the
    // screen.
    entry.m_Handler = g_pfnFactory != nullptr ? g_pfnFactory(i, entry.Name) : nullptr;
    QEB_ASSERT(g_ScreenList[i].m_Handler != 0);
  }
  g_VisibleItemCount = 0;
  g_CurrentScreen = g_IncomingScreen = g_OutgoingScreen = kNone;
}

// May be called in the middle of a transition: steps and queued changes are dropped without being
// run, and locks still held are given back.
void Shutdown() {
  for (Gui::Handle& item : g_VisibleItemList) item.Release();
  g_VisibleItemCount = 0;
  for (ScreenEntry& entry : g_ScreenList) {
    if (entry.m_Handler != nullptr) {
      entry.m_Handler->OnScreenClosed();
      delete entry.m_Handler;
      entry.m_Handler = nullptr;
    }
    // Killed through the handle first, as the release on the next line empties it.
    if (Gui::BaseItemImpl* p = AsItem(entry.m_Screen)) p->Kill();
    entry.m_Screen.Release();
    entry.bRememberedVisible = false;
    entry.Name = Gui::Hash::FromValue(0);
  }
  g_TransitionScreen.Release();
  g_Steps.clear();
  g_Queued.clear();
  g_TransitionFlags = 0;
  m_Update = nullptr;
  ReleaseLocks();
  g_CurrentScreen = g_IncomingScreen = g_OutgoingScreen = g_OutgoingDialog = kNone;
  GuiUser = kNone;
  g_FlipToggle = false;
  g_TopItems.clear();
}

bool IsIdle() { return m_Update == nullptr; }
bool IsTransitioning() { return m_Update != nullptr; }

// Each visible screen a step further back than the one above it, the top
// one in the GUI's plane: the cover under a dialog and the dialog's items
// lie in front of everything below.
void StackScreens() {
  // With three visible items the step is multiplied by -2, -1 and 0 from entry 0 upwards.
  for (int32_t i = 0; i < g_VisibleItemCount; ++i)
    if (FeBaseScreen* pScreen = AsScreen(g_VisibleItemList[i]))
      pScreen->SetStackDepth(-kStackStep * static_cast<float>(g_VisibleItemCount - 1 - i));
}

// The order matters: a queued change can start in the same update that finished the previous one,
// and stacking comes last so that it sees the items just added or removed. The first step of such
// a change runs at the next update.
void Update(void*) {
  if (m_Update != nullptr) m_Update();
  StartQueued();
  StackScreens();
}

FeBaseScreenHandler* ChangeScreen(const Gui::Handle& parent, Gui::Hash Name, uint32_t uUser) {
  return ChangeScreenTo(parent, Name, uUser, false);
}

FeBaseScreenHandler* ChangeScreenImmediate(const Gui::Handle& parent, Gui::Hash Name, uint32_t uUser) {
  return ChangeScreenTo(parent, Name, uUser, true);
}

FeBaseScreenHandler* ChangeScreenTo(const Gui::Handle& parent, Gui::Hash Name, uint32_t uUser, bool bImmediate) {
  if (m_Update != nullptr) {
    // Starting here would run two transitions under one set of locks: the
    // change waits for the running one instead.
    QebAssertFailed(__FILE__, __LINE__,
                    "(m_Update == 0) && \"starting a new transition before the last one is complete is problematic\"");
    // The search is only for the return value: the caller gets the handler at once, although its
    // screen may not be open until the queued change runs.
    uint32_t uFound = kNone;
    for (uint32_t i = 0; i < kNumScreens && uFound == kNone; ++i)
      if (g_ScreenList[i].Name == Name) uFound = i;
    // Copied because the caller's reference may be gone by the time the queue is worked off.
    Gui::Handle parentCopy = parent;
    QueueIfBusy([parentCopy, Name, uUser, bImmediate] { ChangeScreenTo(parentCopy, Name, uUser, bImmediate); });
    return uFound != kNone ? g_ScreenList[uFound].m_Handler : nullptr;
  }
  const Gui::Handle current = ScreenOf(g_CurrentScreen);
  // Nothing to do when the screen is already current. Null is returned, just as it is for a name
  // that no entry has.
  if (Gui::BaseItemImpl* p = AsItem(current); p != nullptr && p->GetName() == Name) return nullptr;
  TakeLocks();
  // Set before CreateScreen, whose event carries this user.
  SetGuiUser(uUser);
  QEB_ASSERT(g_IncomingScreen == ~0u);
  QEB_ASSERT(g_OutgoingScreen == ~0u);
  FeBaseScreenHandler* pHandler = nullptr;
  for (uint32_t i = 0; i < kNumScreens; ++i) {
    if (g_ScreenList[i].Name != Name) continue;
    // A screen that is already open is reused, so its handler is not told a second time that it
    // opened.
    if (g_ScreenList[i].m_Screen.IsEmpty()) CreateScreen(i, parent);
    g_IncomingScreen = i;
    pHandler = g_ScreenList[i].m_Handler;
    break;
  }
  g_OutgoingScreen = g_CurrentScreen;
  // The immediate form sends no transition start events and plays no background animation; the
  // swap itself still waits for the next update.
  if (bImmediate) {
    g_TransitionFlags = 0;
    g_Steps.clear();
    PushStep(&SwapScreensStep);
    g_pszLastAnimation = "";
    Start();
  } else {
    BeginTransition();
  }
  return pHandler;
}

void CloseCurrentScreen(uint32_t uUser) {
  if (m_Update != nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "m_Update == 0");
    QueueIfBusy([uUser] { CloseCurrentScreen(uUser); });
    return;
  }
  QEB_ASSERT(g_CurrentScreen != ~0u);
  QEB_ASSERT(g_VisibleItemCount > 0 && g_VisibleItemList[0].GetObject() != nullptr);
  const Gui::Handle current = ScreenOf(g_CurrentScreen);
  // Entry 0 must be the current screen. Leaving before the locks are taken means there is nothing
  // to undo.
  if (current.IsEmpty() || g_VisibleItemCount == 0 || !(current == g_VisibleItemList[0])) return;
  TakeLocks();
  SetGuiUser(uUser);
  g_OutgoingScreen = g_CurrentScreen;
  // No incoming screen counts as group 0, which gives "Off" for outgoing groups 2 to 7.
  g_IncomingScreen = kNone;
  BeginTransition();
}

// Unlike CloseCurrentScreen, a call during a transition is dropped and not queued. The screen is
// hidden by a step and destroyed at the end like any outgoing screen.
void HideCurrentScreen(uint32_t uUser) {
  if (m_Update != nullptr || ScreenOf(g_CurrentScreen).IsEmpty()) return;
  TakeLocks();
  SetGuiUser(uUser);
  g_OutgoingScreen = g_CurrentScreen;
  SendTransitionStartEvents();
  g_TransitionScreenId = 2;
  const uint8_t v = kTransitionTable[GroupOf(g_OutgoingScreen)][0];
  const char* pszName = kAnimationNames[v][g_FlipToggle ? 1 : 0];
  g_pszLastAnimation = pszName != nullptr ? pszName : "";
  g_TransitionFlags = 0;
  g_Steps.clear();
  // Pushed first and so run last: the base item disappears before the background animation plays.
  if (pszName != nullptr) PushStep(&PlayBackgroundStep, 0.0f, pszName);
  PushStep(&HideBaseItemStep);
  Start();
}

void ShowDialog(const Gui::Handle& dialog, uint32_t uUser) {
  // Tested before the busy check, so a request made while the list is full is dropped and not
  // queued.
  if (!(g_VisibleItemCount < kMaxVisibleScreens)) {
    QebAssertFailed(__FILE__, __LINE__,
                    "(g_VisibleItemCount < kMaxVisibleScreens) && \"Attempting to display too many dialogs at once. "
                    "What's up with that?\"");
    return;
  }
  if (m_Update != nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "m_Update == 0");
    Gui::Handle copy = dialog;
    QueueIfBusy([copy, uUser] { ShowDialog(copy, uUser); });
    return;
  }
  TakeLocks();
  SetGuiUser(uUser);
  // Hidden until ShowTopDialogStep shows it, though it joins the list at once because the steps
  // find it as the top item.
  SetVisible(dialog, false);
  g_VisibleItemList[g_VisibleItemCount++] = dialog;
  g_TransitionFlags = 0;
  g_Steps.clear();
  const bool bCurrent = !ScreenOf(g_CurrentScreen).IsEmpty();
  // Three cases: a lone dialog has nothing to cover, the first dialog over a screen eases the
  // screen's cover to 0.5, and further dialogs move the existing cover up. The cover step is
  // pushed last so that it runs before the popup.
  if (!bCurrent && g_VisibleItemCount == 1) {
    PushStep(&ShowTopDialogStep);
  } else if (g_VisibleItemCount == 2 && bCurrent) {
    PushStep(&ShowTopDialogStep);
    PushStep(&SetBelowCoverStep, 0.5f);
  } else {
    PushStep(&ShowTopDialogStep);
    PushStep(&CoverLowerDialogsOnShowStep);
  }
  Start();
}

void RemoveDialog(const Gui::Handle& dialog, uint32_t uUser) {
  // A dialog shown over no screen sits in entry 0.
  const int32_t iFirst = ScreenOf(g_CurrentScreen).IsEmpty() ? 0 : 1;
  if (!(g_VisibleItemCount >= iFirst + 1))
    QebAssertFailed(__FILE__, __LINE__,
                    "(g_VisibleItemCount >= 2) && \"Attempting to remove dialog when there aren't enough items\"");
  if (m_Update != nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "m_Update == 0");
    Gui::Handle copy = dialog;
    QueueIfBusy([copy, uUser] { RemoveDialog(copy, uUser); });
    return;
  }
  QEB_ASSERT(g_OutgoingDialog == ~0u);
  int32_t iFound = -1;
  for (int32_t i = iFirst; i < g_VisibleItemCount && iFound < 0; ++i)
    if (g_VisibleItemList[i] == dialog) iFound = i;
  // Decided before any lock is taken, so an unknown dialog leaves the state untouched.
  if (iFound < 0) {
    QebAssertFailed(__FILE__, __LINE__, "false && \"dialog to remove not found in the visible item list\"");
    return;
  }
  TakeLocks();
  SetGuiUser(uUser);
  g_OutgoingDialog = static_cast<uint32_t>(iFound);
  g_TransitionFlags = 0;
  g_Steps.clear();
  const bool bTop = iFound == g_VisibleItemCount - 1;
  // Run from the back: first the cover below is changed, then the popup is played, and after the
  // waits the dialog leaves the list.
  PushStep(&RemoveDialogStep);
  PushStep(&HideTopDialogStep);
  if (bTop && g_VisibleItemCount == 2)
    PushStep(&SetBelowCoverStep, 0.0f);
  else if (bTop && g_VisibleItemCount > 2)
    PushStep(&CoverLowerDialogsOnRemoveStep);
  Start();
}

void ReplaceDialog(const Gui::Handle&, const Gui::Handle&) {
  QebAssertFailed(__FILE__, __LINE__, "false && \"not implemented - not sure it is necessary\"");
}

void ResetGui() {
  if (m_Update != nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "(m_Update == 0) && \"Please don't reset Gui while screens are transitioning\"");
    return;
  }
  // An open title screen means there is nothing to reset.
  if (!g_ScreenList[kScreen_Title].m_Screen.IsEmpty()) return;
  // Entry 0 is left out here and gets no reset event; it is released further down.
  for (int32_t i = 1; i < g_VisibleItemCount; ++i) {
    QEB_ASSERT(g_VisibleItemList[i].GetObject() != nullptr);
    SendBaseEvent(g_VisibleItemList[i], kEvent_GuiReset);
    g_VisibleItemList[i].Release();
  }
  for (ScreenEntry& entry : g_ScreenList) {
    if (entry.m_Handler != nullptr) {
      entry.m_Handler->OnScreenClosed();
      entry.m_Handler->LogTimeOnScreen();
    }
    entry.m_Screen.Release();
    entry.bRememberedVisible = false;
  }
  g_VisibleItemList[0].Release();
  // The list has to be empty before CreateTitleScreen, which asserts it.
  g_VisibleItemCount = 0;
  g_CurrentScreen = kNone;
  CreateTitleScreen();
  if (FadeMan* pFade = FadeMan::GetInstance()) {
    // Only the fourth component changes, from 1 to 0, while the other three stay at zero.
    const float afFrom[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float afTo[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    pFade->StartFade(afFrom, afTo, kResetFadeSeconds, FadeMan::kFadeLayer);
  }
}

// Puts the title screen up directly, without a transition, locks or background animation.
void CreateTitleScreen() {
  QEB_ASSERT(g_VisibleItemCount == 0);
  QEB_ASSERT(!g_ScreenList[kScreen_Title].m_Screen.IsKindOf(Gui::BaseItemImpl::g_TypeId));
  // An entry without a handler has no screen to show: nothing is made.
  if (g_ScreenList[kScreen_Title].m_Handler == nullptr) {
    QEB_ASSERT(g_ScreenList[kScreen_Title].m_Handler);
    return;
  }
  CreateScreen(kScreen_Title, Gui::GetMainRoot());
  const Gui::Handle title = g_ScreenList[kScreen_Title].m_Screen;
  if (title.IsEmpty()) return;
  SetVisible(title, true);
  g_CurrentScreen = kScreen_Title;
  g_VisibleItemList[0] = title;
  g_VisibleItemCount = 1;
}

// Remembers which direct children of the parent were visible and hides them, for RestoreScreens to
// bring back. Marks from an earlier call are cleared first.
void HideScreens(const Gui::Handle& parent) {
  for (ScreenEntry& entry : g_ScreenList) {
    entry.bRememberedVisible = false;
    Gui::BaseItemImpl* p = AsItem(entry.m_Screen);
    if (p != nullptr && p->GetParent() == parent.GetObject() && p->AreAnyFlags(Gui::kBaseFlag_Visible)) {
      entry.bRememberedVisible = true;
      p->SetFlags(0, Gui::kBaseFlag_Visible);
    }
  }
  g_CurrentScreen = kNone;
  FeBackground::Stop();
}

void RestoreScreens(const Gui::Handle& parent) {
  for (uint32_t i = 0; i < kNumScreens; ++i) {
    ScreenEntry& entry = g_ScreenList[i];
    Gui::BaseItemImpl* p = AsItem(entry.m_Screen);
    if (p == nullptr || p->GetParent() != parent.GetObject() || !entry.bRememberedVisible) continue;
    p->SetFlags(Gui::kBaseFlag_Visible, 0);
    // Just one remembered screen is expected, as each one restored becomes the current screen and
    // takes entry 0.
    QEB_ASSERT(g_CurrentScreen == ~0u);
    g_CurrentScreen = i;
    entry.bRememberedVisible = false;
    g_VisibleItemList[0] = entry.m_Screen;
    g_VisibleItemCount = 1;
  }
  FeBackground::Start(nullptr);
}

void StartBackground() { FeBackground::Start(nullptr); }
void StopBackground() { FeBackground::Stop(); }

Gui::Hash GetCurrentScreenName() {
  Gui::BaseItemImpl* p = AsItem(ScreenOf(g_CurrentScreen));
  return p != nullptr ? p->GetName() : Gui::Hash("Invalid");
}

// Duplicates are kept. RemoveTopItem erases only the first match, so a name added twice has to be
// removed twice.
void AddTopItem(Gui::Hash Name) { g_TopItems.push_back(Name); }

void RemoveTopItem(Gui::Hash Name) {
  for (auto it = g_TopItems.begin(); it != g_TopItems.end(); ++it)
    if (*it == Name) {
      g_TopItems.erase(it);
      return;
    }
}

int32_t GetVisibleCount() { return g_VisibleItemCount; }
Gui::Handle GetVisibleItem(int32_t iIndex) {
  return iIndex >= 0 && iIndex < g_VisibleItemCount ? g_VisibleItemList[iIndex] : Gui::Handle();
}
uint32_t GetCurrentScreen() { return g_CurrentScreen; }
uint32_t GetTransitionFlags() { return g_TransitionFlags; }
uint32_t GetPendingStepCount() { return static_cast<uint32_t>(g_Steps.size()); }
uint32_t GetQueuedChangeCount() { return static_cast<uint32_t>(g_Queued.size()); }
Gui::Handle GetScreen(uint32_t uIndex) { return ScreenOf(uIndex); }
FeBaseScreenHandler* GetHandler(uint32_t uIndex) { return IsScreen(uIndex) ? g_ScreenList[uIndex].m_Handler : nullptr; }
const char* GetLastAnimation() { return g_pszLastAnimation; }
uint32_t GetTransitionScreenId() { return g_TransitionScreenId; }
int32_t GetHeldLocks() { return g_HeldLocks; }

}  // namespace FeScreenManager

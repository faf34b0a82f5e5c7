/*
 * Runs the GUI's users and root items. Channel values go into the current half of a double bank;
 * Pump turns them into digital states, moves hover and focus, sends the focused item its input
 * events, and flips the banks so that the next pump can compare. Layout and kill requests are
 * served at the end of the pump, graphical ones in GraphicalUpdate before it draws the tree and
 * cursors. Init must come first, and a handler must not pump again. SaveUser and LoadUser carry a
 * user's state through a stream.
 */
#include "game/gui/GuiCore.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFoundation.h"
#include "game/gui/GuiNavigation.h"
#include "game/gui/GuiScreen.h"
#include "game/gui/GuiWebcamItem.h"
#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"

namespace Gui {

namespace {

// One user's input and focus state. m_Disable, m_InputLocks and m_PointerLocks are counts, and a
// count above zero blocks. The bank index names the half of m_Value or m_State being filled; the
// other half holds the previous pump's data. A nonzero m_Mask entry makes the channel read
// released until its value returns near zero. m_CursorShown is the slot last tried, or -1.
struct CoreUser {
  int32_t m_Disable;
  int32_t m_InputLocks;
  int32_t m_PointerLocks;
  bool m_PointerEnabled;
  uint8_t m_ValueBank;
  float m_Value[2][kCoreInput_Limit];
  uint8_t m_StateBank;
  int32_t m_State[2][kCoreInput_Limit];
  uint8_t m_Mask[kCoreInput_Limit];
  BaseItem m_Hover;
  BaseItem m_Focus;
  TextItem m_Prompt;
  Point m_PointerPos;
  BaseItem m_Cursor;
  Point m_CursorHotSpot;
  int32_t m_CursorShown;
  bool m_CursorOverride;
  int32_t m_CursorOverrideIndex;
};

bool g_Inited = false;
bool g_Pump = false;
InitParams g_Params;
CoreUser g_Users[kMaxUsers];
uint8_t g_AnalogChannels[kCoreInput_Limit];
uint8_t g_HoldChannels[kCoreInput_Limit];
int32_t g_PrimaryUser = -1;
bool (*g_pfnIsNetworkGame)() = nullptr;

GridItem g_Root;
GridItem g_MainRoot;
TestItem g_TestRoot;
GridItem g_OverlaysRoot;
BaseItem g_WebcamRoot;
TextItem g_LegendRoot;
TextItem g_UserNameRoot;
std::vector<BaseItemImpl*> g_ReleaseList;

bool CoreUserIndexOk(int32_t iUser) {
  QEB_ASSERT((0 <= iUser) && (iUser < kMaxUsers));
  return iUser >= 0 && iUser < kMaxUsers;
}

bool CoreChannelOk(int32_t iChannel) {
  QEB_ASSERT((0 <= iChannel) && (iChannel < kCoreInput_Limit));
  return iChannel >= 0 && iChannel < kCoreInput_Limit;
}

bool CoreHasPointer() { return g_Params.PointerXChannel >= 0 && g_Params.PointerYChannel >= 0; }

// True only in a network game with the option set; SetFocus then refuses to clear a focus, and
// CoreFocusPass keeps it for a blocked user.
bool CoreNeverLoseFocus() {
  return g_Params.bNetworkNeverLoseFocus && g_pfnIsNetworkGame != nullptr && g_pfnIsNetworkGame();
}

void CoreDropCursor(CoreUser& user) {
  if (user.m_Cursor.Get()) user.m_Cursor->ReleaseResources();
  user.m_Cursor.Release();
}

void CoreResetUser(CoreUser& user) {
  // A user starts disabled, and the single input lock is the one that belongs to that disable: the
  // first EnableUser(true) takes m_Disable from 1 to 0 and with it m_InputLocks from 1 to 0.
  user.m_Disable = 1;
  user.m_InputLocks = 1;
  user.m_PointerLocks = 0;
  user.m_PointerEnabled = true;
  user.m_ValueBank = 0;
  user.m_StateBank = 0;
  std::memset(user.m_Value, 0, sizeof(user.m_Value));
  std::memset(user.m_State, 0, sizeof(user.m_State));
  std::memset(user.m_Mask, 0, sizeof(user.m_Mask));
  user.m_Hover.Release();
  user.m_Focus.Release();
  user.m_Prompt.Release();
  user.m_PointerPos = Point();
  CoreDropCursor(user);
  user.m_CursorShown = -1;  // nothing built yet: slot 0 is built on first use
  user.m_CursorOverride = false;
  user.m_CursorOverrideIndex = 0;
}

bool CoreSend(const BaseItem& target, BaseEventImpl& event) {
  // The target may lose its last other holder while it handles the event.
  BaseItem keep(target);
  return keep.Get() != nullptr && keep.Get()->HandleEvent(&event);
}

void CoreSendInput(int32_t iUser, int32_t iType, int32_t iChannel, int32_t iState, float fValue) {
  BaseItem focus(g_Users[iUser].m_Focus);
  InputEventImpl event(iType, focus.Get(), iUser, iChannel, iState, fValue);
  CoreSend(focus, event);
}

void CoreSendUser(int32_t iUser, int32_t iType, const BaseItem& item) {
  UserEventImpl event(iType, item.Get(), iUser);
  CoreSend(item, event);
}

void CoreSendPositional(int32_t iUser, int32_t iType, const BaseItem& item) {
  PositionalEventImpl event(iType, item.Get(), iUser, g_Users[iUser].m_PointerPos);
  CoreSend(item, event);
}

void CoreClearPrompt(CoreUser& user) {
  // The text item stays in the tree after the handle lets go, so its text is emptied first or the
  // old prompt would stay on show.
  if (user.m_Prompt.Get()) user.m_Prompt->SetText(Text(""));
  user.m_Prompt.Release();
}

// Releases every channel the focus may still see as held and masks it until
// its value comes back near zero.
void CoreLockRelease(int32_t iUser) {
  CoreUser& user = g_Users[iUser];
  const int32_t s = user.m_StateBank;
  const int32_t v = user.m_ValueBank;
  for (int32_t c = kCoreInput_Limit - 1; c >= 0; --c) {
    // Analog and hold channels are neither released nor masked here, so they go on unmasked for
    // the next focus.
    const bool bSpecial = g_AnalogChannels[c] || g_HoldChannels[c];
    if (!user.m_Focus.IsEmpty() &&
        (user.m_State[s][c] != 0 || user.m_State[1 - s][c] != 0 || std::fabs(user.m_Value[v][c]) > 1e-9f ||
         std::fabs(user.m_Value[1 - v][c]) > 1e-9f) &&
        !bSpecial)
      CoreSendInput(iUser, kEvent_InputRelease, c, 0, 0.0f);
    user.m_Mask[c] = bSpecial ? 0 : 1;
    // A hold channel keeps its states when only the focus changes, so a button held down is not
    // seen as pressed anew. Under an input lock, whose count is already raised by now, its states
    // are cleared too.
    if (!(g_HoldChannels[c] && user.m_InputLocks <= 0)) {
      user.m_State[0][c] = 0;
      user.m_State[1][c] = 0;
    }
  }
}

void CoreLockInputCount(int32_t iUser, bool bLock) {
  CoreUser& user = g_Users[iUser];
  if (bLock) {
    // Only the step from 0 to 1 releases the channels; deeper locks just count. Unlocking leaves
    // the masks alone, so an ordinary button held since the lock stays masked until its value
    // drops near zero.
    if (++user.m_InputLocks == 1) CoreLockRelease(iUser);
  } else {
    QEB_ASSERT(g_Users[iUser].m_InputLocks >= 1);
    if (user.m_InputLocks > 0) --user.m_InputLocks;
  }
}

// Finds the item at or below pItem that should take the user's focus, depth first, or null. A
// hidden, disabled or disallowed item shuts off its whole branch, and a list with no match below
// it can still be returned itself when focusable.
BaseItemImpl* CoreFindFocusable(int32_t iUser, BaseItemImpl* pItem) {
  if (pItem == nullptr || !pItem->IsUserAllowed(static_cast<uint32_t>(iUser)) ||
      !pItem->AreAllFlags(kBaseFlag_Visible | kBaseFlag_Enabled))
    return nullptr;
  if (pItem->AreAllFlags(kBaseFlag_FocusChildren) && pItem->IsKindOf(ListItemImpl::g_TypeId)) {
    ListItemImpl* pList = static_cast<ListItemImpl*>(pItem);
    const int32_t iCount = pList->GetCount();
    if (iCount > 0) {
      int32_t iStart = pList->GetFocus(iUser);
      if (iStart == -1 || pList->AreAllFlags(kBaseFlag_FocusFromLast)) iStart = iCount - 1;
      for (int32_t n = 0; n < iCount; ++n) {
        // Goes from iStart to the end, then back from iStart - 1 to 0. With 5 children and iStart
        // 2 the order is 2, 3, 4, 1, 0; with iStart 4 it is 4, 3, 2, 1, 0.
        const int32_t i = n < iCount - iStart ? iStart + n : iStart - 1 - (n - (iCount - iStart));
        BaseItemImpl* pChild = pList->GetChild(i);
        if (pChild->IsKindOf(ListItemImpl::g_TypeId)) {
          if (BaseItemImpl* pFound = CoreFindFocusable(iUser, pChild)) return pFound;
        } else if (pChild->IsUserAllowed(static_cast<uint32_t>(iUser)) &&
                   pChild->AreAllFlags(kBaseFlag_Visible | kBaseFlag_Enabled | kBaseFlag_Focusable)) {
          return pChild;
        }
      }
    }
  }
  return pItem->AreAllFlags(kBaseFlag_Focusable) ? pItem : nullptr;
}

BaseItemImpl* CoreParentItem(const BaseItemImpl* pItem) {
  TreeItemImpl* pParent = pItem->GetParent();
  return pParent && pParent->IsKindOf(BaseItemImpl::g_TypeId) ? static_cast<BaseItemImpl*>(pParent) : nullptr;
}

// The digital state of each channel from its value, with a switch's
// hysteresis; a masked channel reads released.
void CoreStepStates(CoreUser& user, int32_t s, const float* pfValue) {
  for (int32_t c = kCoreInput_Limit - 1; c >= 0; --c) {
    if (user.m_Mask[c]) {
      user.m_State[s][c] = 0;
      continue;
    }
    const float v = pfValue[c];
    // The previous half's state picks the thresholds: pressing needs 0.9, holding only more than
    // 0.1. Values 0.5, 0.95, 0.5, 0.05 on successive pumps give the states 0, 1, 1, 0, so a value
    // that trembles around one threshold does not repeat the press.
    switch (user.m_State[1 - s][c]) {
      case 0:
        user.m_State[s][c] = v <= -0.9f ? -1 : (v >= 0.9f ? 1 : 0);
        break;
      case 1:
        user.m_State[s][c] = v <= -0.9f ? -1 : (v > 0.1f ? 1 : 0);
        break;
      case -1:
        user.m_State[s][c] = v >= 0.9f ? 1 : (v < -0.1f ? -1 : 0);
        break;
      default:
        break;
    }
  }
}

void CoreInputPass(int32_t iUser) {
  CoreUser& user = g_Users[iUser];
  const int32_t s = user.m_StateBank;
  const float* pfValue = user.m_Value[user.m_ValueBank];
  // Every channel of a locked user (most users, most steps) reads released.
  if (user.m_InputLocks > 0) {
    std::fill(std::begin(user.m_State[s]), std::end(user.m_State[s]), 0);
  } else {
    CoreStepStates(user, s, pfValue);
  }
  if (!CoreHasPointer()) return;
  const Rect screen = GetScreenRect();
  // Pointer channels carry a fraction of the screen: 0 is the left or top edge and 0.5 the middle.
  // fmax returns the other operand for a NaN, so a NaN value ends up on the left or top edge. The
  // right and bottom limits stop one unit short, which keeps the point inside the rectangle.
  float x = screen.left + (screen.right - screen.left) * pfValue[g_Params.PointerXChannel];
  float y = screen.top + (screen.bottom - screen.top) * pfValue[g_Params.PointerYChannel];
  x = std::fmin(std::fmax(x, screen.left), screen.right - 1.0f);
  y = std::fmin(std::fmax(y, screen.top), screen.bottom - 1.0f);
  // An empty safe area (nobody has set one yet) does not pin the pointer.
  const Rect safe = GetSafeRect();
  if (safe.right > safe.left && safe.bottom > safe.top) {
    x = std::fmin(std::fmax(x, safe.left), safe.right - 1.0f);
    y = std::fmin(std::fmax(y, safe.top), safe.bottom - 1.0f);
  }
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  user.m_PointerPos = Point(x, y);
}

void CorePointerPass(int32_t iUser) {
  if (!CoreHasPointer()) return;
  CoreUser& user = g_Users[iUser];
  const bool bBlocked = user.m_InputLocks > 0 || user.m_Disable > 0 || user.m_PointerLocks > 0;
  // A blocked user is treated as pointing at nothing, which takes the same path as a pointer that
  // has left its item.
  BaseItem hit(bBlocked ? nullptr : HitTest(user.m_PointerPos));
  if (hit.Get() == user.m_Hover.Get()) {
    if (hit.IsEmpty()) return;
    const int32_t v = user.m_ValueBank;
    const Point gui = GetGuiSize();
    const float dx =
        (user.m_Value[v][g_Params.PointerXChannel] - user.m_Value[1 - v][g_Params.PointerXChannel]) * gui.x;
    const float dy =
        (user.m_Value[v][g_Params.PointerYChannel] - user.m_Value[1 - v][g_Params.PointerYChannel]) * gui.y;
    // Squared distance since the last pump: 4 means 2 GUI units. A move by (1, 1) gives 2 and
    // sends nothing, one by (2, 1) gives 5 and is sent.
    if (dx * dx + dy * dy >= 4.0f) CoreSendPositional(iUser, kEvent_HoverMove, hit);
    return;
  }
  PositionalEventImpl offer(kEvent_PointerOverNew, hit.Get(), iUser, user.m_PointerPos);
  // The focus item may refuse the change by handling the offer. The hover then stays as it was, so
  // the offer is made again on the next pump while the pointer remains there.
  if (!user.m_Focus.IsEmpty() && CoreSend(user.m_Focus, offer)) return;
  SetHover(iUser, hit);
  if (!hit.IsEmpty()) {
    PositionalEventImpl enter(kEvent_PointerEnter, hit.Get(), iUser, user.m_PointerPos);
    if (!CoreSend(hit, enter)) SetFocus(iUser, hit);
  } else {
    // Over nothing the focus is cleared; the focus pass that follows picks one again from the tree
    // if the user is not blocked.
    SetFocus(iUser, BaseItem());
  }
}

void CoreFocusPass(int32_t iUser) {
  CoreUser& user = g_Users[iUser];
  if (user.m_Disable <= 0 && user.m_InputLocks <= 0) {
    // Repeated on each pump: SetFocus returns early for the same item, while a focus that was
    // hidden or disabled, or a list whose focus index moved, can yield another item here.
    SetFocus(iUser, BaseItem(CoreFindFocusable(iUser, g_Root.Get())));
    return;
  }
  if (user.m_Focus.IsEmpty() || CoreNeverLoseFocus() || user.m_Focus.AreAllFlags(kBaseFlag_KeepFocus)) return;
  // The releases go out while the old item still has the focus; once m_Focus is emptied they would
  // reach nobody.
  CoreLockRelease(iUser);
  BaseItem old(user.m_Focus);
  user.m_Focus.Release();
  CoreSendUser(iUser, kEvent_FocusLost, old);
  CoreClearPrompt(user);
}

void CorePromptPass(int32_t iUser) {
  CoreUser& user = g_Users[iUser];
  if (user.m_Prompt.IsEmpty()) return;
  const bool bShow = user.m_Disable <= 0 && user.m_Focus.Get() && user.m_Focus.Get()->HasPrompt();
  user.m_Prompt->SetText(bShow ? user.m_Focus.GetPrompt() : Text(""));
}

// No channel of the user moved or changed its state since the last pump,
// and none is masked: the dispatch has nothing to send (most users, most
// steps), and it is skipped rather than walked channel by channel.
bool CoreNothingToDispatch(const CoreUser& user) {
  static const uint8_t kNoMask[kCoreInput_Limit] = {};
  const int32_t s = user.m_StateBank;
  const int32_t vb = user.m_ValueBank;
  return std::memcmp(user.m_Value[vb], user.m_Value[1 - vb], sizeof(user.m_Value[0])) == 0 &&
         std::memcmp(user.m_State[s], user.m_State[1 - s], sizeof(user.m_State[0])) == 0 &&
         std::memcmp(user.m_Mask, kNoMask, sizeof(kNoMask)) == 0;
}

// Compares the current half with the previous one and sends the focus the difference as value,
// press, release and click events. The order of the tests counts: analog channels never press, and
// a masked channel sends nothing, not even on the pump that unmasks it.
void CoreDispatchPass(int32_t iUser) {
  CoreUser& user = g_Users[iUser];
  if (CoreNothingToDispatch(user)) return;
  const int32_t s = user.m_StateBank;
  const int32_t vb = user.m_ValueBank;
  for (int32_t c = 0; c < kCoreInput_Limit; ++c) {
    const float v = user.m_Value[vb][c];
    const float fDelta = v - user.m_Value[1 - vb][c];
    // 1e-8 is the square of 0.0001, the smallest step reported as a value change.
    const bool bMoved = fDelta * fDelta >= 1e-8f;
    const int32_t cur = user.m_State[s][c];
    if (g_AnalogChannels[c]) {
      if (!user.m_Focus.IsEmpty() && bMoved) CoreSendInput(iUser, kEvent_InputValue, c, cur, v);
      continue;
    }
    if (user.m_Mask[c]) {
      if (v > -0.1f && v < 0.1f) user.m_Mask[c] = 0;
      continue;
    }
    const int32_t prev = user.m_State[1 - s][c];
    if (cur == prev) {
      if (!user.m_Focus.IsEmpty() && bMoved) CoreSendInput(iUser, kEvent_InputValue, c, cur, v);
      continue;
    }
    if (cur != 0) {
      if ((g_Params.ClickChannelMask >> (c % 32)) & 1u) {
        // A press over an item that is not focused first tries to move the focus there, so that
        // the press below reaches the item under the pointer. The old focus is offered the press
        // and keeps it by handling the offer.
        BaseItem hover(user.m_Hover);
        if (!hover.IsEmpty() && hover != user.m_Focus) {
          if (user.m_Focus.IsEmpty()) {
            SetFocus(iUser, hover);
          } else {
            InputEventImpl offer(kEvent_PressElsewhere, user.m_Focus.Get(), iUser, c, cur, v);
            if (!CoreSend(user.m_Focus, offer)) {
              SetFocus(iUser, hover);
              user.m_Mask[c] = 0;
            }
          }
        }
      }
      CoreSendInput(iUser, cur > 0 ? kEvent_InputPressPositive : kEvent_InputPressNegative, c, cur, v);
    } else {
      CoreSendInput(iUser, kEvent_InputRelease, c, cur, v);
      // A release handler that locks the input thereby suppresses the click. The click's sign
      // comes from prev, as cur is 0 by now.
      if (user.m_InputLocks <= 0)
        CoreSendInput(iUser, prev > 0 ? kEvent_InputClickPositive : kEvent_InputClickNegative, c, cur, v);
    }
  }
}

void CoreFlipBanks(int32_t iUser) {
  CoreUser& user = g_Users[iUser];
  user.m_ValueBank ^= 1;
  user.m_StateBank ^= 1;
  // The half about to be filled starts at zero, so a channel other than the pointer's that nobody
  // sets before the next pump reads as 0.
  std::memset(user.m_Value[user.m_ValueBank], 0, sizeof(user.m_Value[0]));
  // The pointer stays where it was last read: a user whose binder gives no
  // pointer (a person's between their team's turns) keeps their cursor in
  // place instead of having it jump to the screen's corner, and a pointer
  // that comes back moves on from there.
  if (CoreHasPointer()) {
    const uint8_t uOld = user.m_ValueBank ^ 1;
    for (const int32_t c : {g_Params.PointerXChannel, g_Params.PointerYChannel})
      user.m_Value[user.m_ValueBank][c] = user.m_Value[uOld][c];
  }
}

// Hit areas are logical state: rebuilt from the tree at this tick-aligned
// point, never from the drawn frame, and dropped before any item can go.
void CoreRebuildHitAreas() {
  ClearHitAreas();
  if (g_Root.Get() && ScreenInited()) g_Root->Render(Placement());
}

// Delivers one event 0 to each item that asked for a layout step; the flag
// is cleared first so that a handler's new request waits for the next pass.
void CoreLayoutPass() {
  std::vector<BaseItemImpl*> items;
  TakeRequests(kRequest_Layout, items);
  for (BaseItemImpl* pItem : items) {
    pItem->SetFlags(0, kBaseFlag_LayoutPending);
    BaseEventImpl event(kEvent_LayoutStep);
    pItem->HandleEvent(&event);
    pItem->Release();
  }
}

// A killed item leaves its list and loses the request's reference.
void CoreKillPass() {
  std::vector<BaseItemImpl*> items;
  TakeRequests(kRequest_Kill, items);
  for (BaseItemImpl* pItem : items) {
    pItem->SetFlags(0, kBaseFlag_KillPending);
    pItem->ReleaseResources();
    if (BaseItemImpl* pParent = CoreParentItem(pItem)) {
      if (pParent->IsKindOf(ListItemImpl::g_TypeId)) {
        ListItemImpl* pList = static_cast<ListItemImpl*>(pParent);
        pList->RemoveChild(pList->FindChildIndex(pItem));
      }
    }
    // The request's reference keeps the item alive while it is taken out of its parent, so it goes
    // last.
    pItem->Release();
  }
}

// Each pass covers all pumped users before the next begins. States must exist before the pointer
// pass, hover and focus must be settled before prompts and dispatch, and the flip must follow the
// dispatch, which compares both halves. Layout and kills come after the input handlers, so
// requests those make are served in the same pump. A pump of one user serves these lists in full
// as well.
void CorePumpUsers(int32_t iFirst, int32_t iLast) {
  CoreRebuildHitAreas();
  for (int32_t u = iFirst; u <= iLast; ++u) CoreInputPass(u);
  for (int32_t u = iFirst; u <= iLast; ++u) CorePointerPass(u);
  for (int32_t u = iFirst; u <= iLast; ++u) CoreFocusPass(u);
  for (int32_t u = iFirst; u <= iLast; ++u) CorePromptPass(u);
  for (int32_t u = iFirst; u <= iLast; ++u) CoreDispatchPass(u);
  for (int32_t u = iFirst; u <= iLast; ++u) CoreFlipBanks(u);
  CoreLayoutPass();
  CoreKillPass();
  // Nothing may keep a pointer to an item past the pump.
  ClearHitAreas();
}

// Builds a root item and hangs it under g_Root. The first call makes g_Root itself, which the
// pointer test below keeps from becoming its own child, so it has to be built before the others.
template <class ItemType, class HandleType>
void CoreBuildRoot(HandleType& handle, const char* pszName, uint32_t uSet, uint32_t uClear, bool bSized) {
  ItemType* pItem = new ItemType(nullptr);
  handle = HandleType(pItem);
  pItem->SetName(Hash(pszName));
  pItem->SetUserMask(0x7FF);
  pItem->SetFlags(uSet, uClear & ~uSet);
  if (bSized) pItem->SetSize(g_Params.GuiSize);
  if (g_Root.Get() && g_Root.Get() != static_cast<BaseItemImpl*>(pItem)) g_Root->AddChild(pItem);
}

}  // namespace

void Init(const InitParams& params) {
  QEB_ASSERT(!g_Inited);
  if (g_Inited) return;
  FoundationInit();
  g_Inited = true;
  g_Params = params;
  SetCoreNavigationChannels(params.NavigateChannels, params.SelectChannel, params.CancelChannel);
  for (CoreUser& user : g_Users) CoreResetUser(user);
  // Cleared here, so analog and hold channels have to be set after Init.
  std::memset(g_AnalogChannels, 0, sizeof(g_AnalogChannels));
  std::memset(g_HoldChannels, 0, sizeof(g_HoldChannels));
  // 0xCB includes Visible, Enabled, FocusChildren and FocusFromLast, so the focus walk starts at
  // the root's last child.
  CoreBuildRoot<GridItemImpl>(g_Root, "GuiRoot", 0xCB, 0, true);
  CoreBuildRoot<GridItemImpl>(g_MainRoot, "GuiMain", 0xCB, 0, true);
  CoreBuildRoot<TestItemImpl>(g_TestRoot, "GuiTest", 0x60E, 0x41, true);
  // Clearing 0x06 removes Enabled and Focusable: the overlays root is visible, but the focus walk
  // passes it by until someone enables it.
  CoreBuildRoot<GridItemImpl>(g_OverlaysRoot, "GuiOverlays", 0x49, 0x06, true);
  CoreBuildRoot<WebcamItemImpl>(g_WebcamRoot, "GuiWebcam", 0x408, 0x40, true);
  CoreBuildRoot<TextItemImpl>(g_LegendRoot, "GuiLegend", 0x408, 0x41, false);
  CoreBuildRoot<TextItemImpl>(g_UserNameRoot, "GuiUserName", 0x408, 0x41, false);
  GuiScreenInit(params.ScreenSize, params.GuiSize);
}

bool IsInited() { return g_Inited; }

void ReleaseDrawnResources() {
  if (!g_Inited) return;
  for (CoreUser& user : g_Users)
    if (user.m_Cursor.Get()) user.m_Cursor->ReleaseResources();
  if (g_Root.Get()) g_Root->ReleaseResources();
  for (BaseItemImpl* pItem : g_ReleaseList) pItem->ReleaseResources();
}

void Shutdown() {
  if (!g_Inited) return;
  // Cleared first, so that a handler reached from here cannot pump and a second call returns at
  // once.
  g_Inited = false;
  // The screen goes first: the hit areas and modes go with it, the core's
  // users and items after.
  if (ScreenInited()) GuiScreenShutdown();
  for (int32_t u = kMaxUsers - 1; u >= 0; --u) {
    CoreUser& user = g_Users[u];
    // Disabling an enabled user locks the input, which sends the pending releases to the focus
    // while it is still held. A user already disabled goes from 1 to 2 and needs none of that.
    if (++user.m_Disable == 1) CoreLockInputCount(u, true);
    user.m_Hover.Release();
    user.m_Focus.Release();
    user.m_Prompt.Release();
    CoreDropCursor(user);
    user.m_CursorShown = -1;
  }
  g_MainRoot.Release();
  g_TestRoot.Release();
  g_OverlaysRoot.Release();
  g_WebcamRoot.Release();
  g_LegendRoot.Release();
  g_UserNameRoot.Release();
  g_Root.Release();
  for (size_t i = g_ReleaseList.size(); i-- > 0;) {
    g_ReleaseList[i]->SetFlags(0, kBaseFlag_KillPending);
    g_ReleaseList[i]->ReleaseResources();
    g_ReleaseList[i]->Release();
  }
  g_ReleaseList.clear();
  ReleaseAllRequests();
  g_PrimaryUser = -1;
}

void SetNetworkGameQuery(bool (*pfnIsNetworkGame)()) { g_pfnIsNetworkGame = pfnIsNetworkGame; }

void Pump() {
  if (!g_Inited) return;
  QEB_ASSERT(!g_Pump && "The gui is not re-entrant");
  if (g_Pump) return;
  g_Pump = true;
  CorePumpUsers(0, kMaxUsers - 1);
  g_Pump = false;
}

void Pump(int32_t iUser) {
  if (!g_Inited || !CoreUserIndexOk(iUser)) return;
  QEB_ASSERT(!g_Pump && "The gui is not re-entrant");
  if (g_Pump) return;
  g_Pump = true;
  CorePumpUsers(iUser, iUser);
  g_Pump = false;
}

namespace {

// The cursor slot a user's pointer shows now: the hover item's, or the
// override's; -1 for none.
int32_t CoreCursorSlot(const CoreUser& user) {
  const bool bPointerFree = user.m_Disable <= 0 && user.m_PointerLocks <= 0 && user.m_PointerEnabled;
  int32_t iSlot = -1;
  if (bPointerFree && user.m_Hover.Get()) {
    iSlot = user.m_Hover->GetCursorIndex();
    if (iSlot < 0 || iSlot >= kMaxCursors) iSlot = -1;
  }
  // The override replaces the hover item's cursor and needs no hover, but it does not show a
  // pointer that is disabled or locked.
  if (user.m_CursorOverride && bPointerFree) iSlot = user.m_CursorOverrideIndex;
  return iSlot;
}

// The cursor item of a description: factory and handler ids, the item's
// data, then its hot spot (two floats). None for a missing description or
// an unknown factory.
void CoreBuildCursor(CoreUser& user, const char* pszName) {
  Data reader;
  if (!reader.Open(Hash(pszName))) return;
  const ItemFactory pfnFactory = TypeLibImplFind(reader.ReadHash());
  if (pfnFactory == nullptr) return;
  const Hash HandlerId = reader.ReadHash();
  // The factory has to leave the reader right behind the item's own data, as the hot spot is read
  // from there.
  BaseItemImpl* pItem = pfnFactory(&reader);
  if (pItem == nullptr) return;
  pItem->SetHandler(HandlerId.IsEmpty() ? nullptr : HookLibImplFind(HandlerId));
  user.m_Cursor = BaseItem(pItem);
  user.m_CursorHotSpot.x = reader.ReadFloat();
  user.m_CursorHotSpot.y = reader.ReadFloat();
}

void CoreCursorPass(int32_t iUser) {
  if (!CoreHasPointer()) return;
  CoreUser& user = g_Users[iUser];
  // Cursors draw over everything and register no hit areas.
  // Their pass's overlay camera shows the GUI area in GUI units.
  ScreenMode mode;
  mode.pszPass = kCursorPass;
  const bool bPushed = PushMode(mode);
  LockScreen(true);
  const int32_t iSlot = CoreCursorSlot(user);
  if (iSlot != user.m_CursorShown) {
    CoreDropCursor(user);
    // Noted even if nothing gets built, so that a missing description is not looked up again every
    // frame.
    user.m_CursorShown = iSlot;
    const char* pszName = iSlot >= 0 ? g_Params.CursorNames[iUser][iSlot] : nullptr;
    if (pszName != nullptr) CoreBuildCursor(user, pszName);
  }
  if (user.m_Cursor.Get()) {
    Placement placement;
    // Puts the hot spot under the pointer: pointer (100, 50) and hot spot (4, 2) place the cursor
    // at (96, 48).
    placement.tx = user.m_PointerPos.x - user.m_CursorHotSpot.x;
    placement.ty = user.m_PointerPos.y - user.m_CursorHotSpot.y;
    user.m_Cursor->Submit(0, placement);
  }
  LockScreen(false);
  if (bPushed) PopMode();
}

}  // namespace

BaseItem GetCursorItem(int32_t iUser) { return CoreUserIndexOk(iUser) ? g_Users[iUser].m_Cursor : BaseItem(); }

int32_t GetCursorShown(int32_t iUser) { return CoreUserIndexOk(iUser) ? g_Users[iUser].m_CursorShown : -1; }

Point GetCursorHotSpot(int32_t iUser) { return CoreUserIndexOk(iUser) ? g_Users[iUser].m_CursorHotSpot : Point(); }

void GraphicalUpdate() {
  if (!ScreenInited()) return;
  std::vector<BaseItemImpl*> items;
  TakeRequests(kRequest_GraphicalPump, items);
  for (BaseItemImpl* pItem : items) {
    QEB_ASSERT(pItem->AreAnyFlags(kBaseFlag_GraphicalPumpPending));
    pItem->SetFlags(0, kBaseFlag_GraphicalPumpPending);
    // Nobody else holds it: it is released this frame instead.
    if (pItem->GetRefs() == 1) {
      // The request's reference passes to the release list, hence no Release here.
      g_ReleaseList.push_back(pItem);
      continue;
    }
    BaseEventImpl event(kEvent_GraphicalPump);
    pItem->HandleEvent(&event);
    pItem->Release();
  }
  std::vector<BaseItemImpl*> released;
  released.swap(g_ReleaseList);
  for (BaseItemImpl* pItem : released) {
    ItemEventImpl event(kEvent_ItemReleased, pItem);
    pItem->HandleEvent(&event);
    // Requests still held by the lists, such as ones the handler has just made, would keep the
    // item alive past the Release below.
    if (RemoveRequest(kRequest_Layout, pItem)) pItem->SetFlags(0, kBaseFlag_LayoutPending);
    if (RemoveRequest(kRequest_GraphicalPump, pItem)) pItem->SetFlags(0, kBaseFlag_GraphicalPumpPending);
    pItem->SetFlags(0, kBaseFlag_KillPending);
    pItem->Release();
  }
  // The tree draws every frame (the test menu, the prompts, the leaf
  // items' instances), then each user's pointer cursor over it.
  if (g_Root.Get()) g_Root->Submit(0, Placement());
  for (int32_t u = 0; u < kMaxUsers; ++u) CoreCursorPass(u);
}

// Sends no release events: held channels just vanish from both halves, and focus, hover and locks
// stay. During a pump this would pull the banks from under the running passes.
void ResetAllUsersInput() {
  QEB_ASSERT(!g_Pump && "Gui::ResetAllUsersInput called DURING Gui::Pump!");
  for (CoreUser& user : g_Users) {
    user.m_ValueBank = 0;
    user.m_StateBank = 0;
    std::memset(user.m_Value, 0, sizeof(user.m_Value));
    std::memset(user.m_State, 0, sizeof(user.m_State));
    std::memset(user.m_Mask, 0, sizeof(user.m_Mask));
  }
}

bool GetUserInputState(int32_t iUser, UserInputState& out) {
  if (iUser < 0 || iUser >= kMaxUsers) return false;
  const CoreUser& user = g_Users[iUser];
  out.m_ValueBank = user.m_ValueBank;
  out.m_StateBank = user.m_StateBank;
  std::memcpy(out.m_Value, user.m_Value, sizeof(out.m_Value));
  std::memcpy(out.m_State, user.m_State, sizeof(out.m_State));
  std::memcpy(out.m_Mask, user.m_Mask, sizeof(out.m_Mask));
  return true;
}

// Writes the half that the next pump reads. CoreFlipBanks zeroes it after each pump, pointer
// channels aside, so a held button has to be set again before every pump; the last write wins.
void SetInputValue(int32_t iUser, int32_t iChannel, float fValue) {
  if (!CoreUserIndexOk(iUser) || !CoreChannelOk(iChannel)) return;
  g_Users[iUser].m_Value[g_Users[iUser].m_ValueBank][iChannel] = fValue;
}

void SetAnalogChannel(int32_t iChannel) {
  if (CoreChannelOk(iChannel)) g_AnalogChannels[iChannel] = 1;
}

bool IsAnalogChannel(int32_t iChannel) {
  return iChannel >= 0 && iChannel < kCoreInput_Limit && g_AnalogChannels[iChannel] != 0;
}

void SetHoldChannel(int32_t iChannel) {
  if (CoreChannelOk(iChannel)) g_HoldChannels[iChannel] = 1;
}

bool IsHoldChannel(int32_t iChannel) {
  return iChannel >= 0 && iChannel < kCoreInput_Limit && g_HoldChannels[iChannel] != 0;
}

// Disables nest and share one input lock. Two disables of an enabled user give m_Disable 2 and one
// lock; the first enable leaves 1 and the lock, the second gives 0 and takes the lock off.
void EnableUser(int32_t iUser, bool bEnable) {
  if (!CoreUserIndexOk(iUser)) return;
  CoreUser& user = g_Users[iUser];
  if (bEnable) {
    QEB_ASSERT(g_Users[iUser].m_Disable >= 1);
    if (user.m_Disable <= 0) return;
    if (--user.m_Disable == 0) CoreLockInputCount(iUser, false);
  } else if (++user.m_Disable == 1) {
    CoreLockInputCount(iUser, true);
  }
}

void LockInput(int32_t iUser, bool bLock) {
  if (CoreUserIndexOk(iUser)) CoreLockInputCount(iUser, bLock);
}

void LockAllInput(bool bLock) {
  for (int32_t u = kMaxUsers - 1; u >= 0; --u) CoreLockInputCount(u, bLock);
}

// Here true unlocks, the reverse of LockInput's flag. The count may fall below zero: from -1 one
// lock gives 0, and the pointer is still free, as only a count above 0 blocks it.
void LockPointer(int32_t iUser, bool bUnlock) {
  if (CoreUserIndexOk(iUser)) g_Users[iUser].m_PointerLocks += bUnlock ? -1 : 1;
}

void SetPointerEnabled(int32_t iUser, bool bEnabled) {
  if (CoreUserIndexOk(iUser)) g_Users[iUser].m_PointerEnabled = bEnabled;
}

void SetCursorOverride(int32_t iUser, bool bOverride, uint32_t uCursorIndex) {
  QEB_ASSERT(iUser >= 0 && iUser < kMaxUsers);
  QEB_ASSERT(uCursorIndex < kMaxCursors);
  if (iUser < 0 || iUser >= kMaxUsers || uCursorIndex >= static_cast<uint32_t>(kMaxCursors)) return;
  g_Users[iUser].m_CursorOverride = bOverride;
  g_Users[iUser].m_CursorOverrideIndex = static_cast<int32_t>(uCursorIndex);
}

bool IsUserEnabled(int32_t iUser) { return CoreUserIndexOk(iUser) && g_Users[iUser].m_Disable <= 0; }
bool IsInputLocked(int32_t iUser) { return !CoreUserIndexOk(iUser) || g_Users[iUser].m_InputLocks > 0; }

int32_t GetInputState(int32_t iUser, int32_t iChannel) {
  if (!CoreUserIndexOk(iUser) || !CoreChannelOk(iChannel)) return 0;
  // After a pump the banks have flipped: the state just computed is the
  // previous half.
  return g_Users[iUser].m_State[1 - g_Users[iUser].m_StateBank][iChannel];
}

const Point* GetPointerPosition(int32_t iUser) {
  return CoreUserIndexOk(iUser) ? &g_Users[iUser].m_PointerPos : nullptr;
}

BaseItem GetFocus(int32_t iUser) { return CoreUserIndexOk(iUser) ? g_Users[iUser].m_Focus : BaseItem(); }
BaseItem GetHover(int32_t iUser) { return CoreUserIndexOk(iUser) ? g_Users[iUser].m_Hover : BaseItem(); }
TextItem GetPrompt(int32_t iUser) { return CoreUserIndexOk(iUser) ? g_Users[iUser].m_Prompt : TextItem(); }

void SetHover(int32_t iUser, const BaseItem& item) {
  if (!CoreUserIndexOk(iUser) || !CoreHasPointer()) return;
  CoreUser& user = g_Users[iUser];
  if (item.Get() == user.m_Hover.Get()) return;
  BaseItem old(user.m_Hover);
  // The hover is empty while the old item handles HoverEnd, and already the new item when
  // HoverBegin arrives.
  user.m_Hover.Release();
  if (!old.IsEmpty()) CoreSendPositional(iUser, kEvent_HoverEnd, old);
  user.m_Hover = item;
  if (!item.IsEmpty()) CoreSendPositional(iUser, kEvent_HoverBegin, item);
}

// Moves the user's focus, or clears it for an empty item. The refusals come first and change
// nothing: a network game that may not lose its focus, a focused item with KeepFocus, or a target
// that is unusable itself or below an unusable ancestor.
void SetFocus(int32_t iUser, const BaseItem& item) {
  if (!CoreUserIndexOk(iUser)) return;
  CoreUser& user = g_Users[iUser];
  if (CoreNeverLoseFocus() && !user.m_Focus.IsEmpty() && item.IsEmpty()) return;
  if (user.m_Focus.AreAllFlags(kBaseFlag_KeepFocus)) return;
  BaseItemImpl* pItem = item.Get();
  const uint32_t uUser = static_cast<uint32_t>(iUser);
  if (pItem != nullptr) {
    if (!pItem->AreAllFlags(kBaseFlag_Visible | kBaseFlag_Enabled | kBaseFlag_Focusable) ||
        !pItem->IsUserAllowed(uUser))
      return;
    for (BaseItemImpl* p = CoreParentItem(pItem); p != nullptr; p = CoreParentItem(p))
      if (!p->AreAllFlags(kBaseFlag_Visible | kBaseFlag_Enabled) || !p->IsUserAllowed(uUser)) return;
  }
  if (pItem == user.m_Focus.Get()) return;
  // Must run before the old focus goes: that item gets the releases for its held ordinary
  // channels, and the masks keep a button still held from pressing the new item.
  CoreLockRelease(iUser);
  if (!user.m_Focus.IsEmpty()) {
    BaseItem old(user.m_Focus);
    user.m_Focus.Release();
    CoreSendUser(iUser, kEvent_FocusLost, old);
  }
  CoreClearPrompt(user);
  if (pItem == nullptr) return;
  user.m_Focus = item;
  CoreSendUser(iUser, kEvent_FocusGained, item);
  const Hash PromptName(g_Params.pszPromptName ? g_Params.pszPromptName : "");
  BaseItemImpl* pChild = pItem;
  // Walks up from the item and stores its position in each list above, so that CoreFindFocusable
  // finds the way back. For child 3 of an inner list that is itself child 1 of an outer one, the
  // inner list gets 3 and the outer 1. The nearest list with a text child of the prompt's name
  // supplies m_Prompt.
  for (BaseItemImpl* pParent = CoreParentItem(pItem); pParent != nullptr; pParent = CoreParentItem(pParent)) {
    if (pParent->IsKindOf(ListItemImpl::g_TypeId)) {
      ListItemImpl* pList = static_cast<ListItemImpl*>(pParent);
      const int32_t iIndex = pList->FindChildIndex(pChild);
      if (iIndex >= 0 && pList->GetFocus(iUser) != iIndex) pList->SetFocus(iUser, iIndex);
      if (user.m_Prompt.IsEmpty()) {
        BaseItemImpl* pPrompt = pList->FindChild(PromptName);
        if (pPrompt != nullptr && pPrompt->IsKindOf(TextItemImpl::g_TypeId))
          user.m_Prompt = TextItem(pPrompt);
      }
    }
    pChild = pParent;
  }
}

namespace {

HRESULT CoreWrite(StreamWriter& writer, const void* pValue, uint32_t uSize) {
  return writer.WriteScalar(pValue, uSize);
}

// Writes the names leaf first, with a byte 1 between them, and stops after the root's name. An
// item directly under GuiMain takes 4 + 1 + 4 + 1 + 4 = 14 bytes. An item that is not below the
// root ends with a byte 0, which CoreReadPath refuses.
HRESULT CoreWritePath(StreamWriter& writer, const BaseItemImpl* pItem) {
  for (int32_t iDepth = 0; pItem != nullptr; ++iDepth) {
    const uint32_t uName = pItem->GetName().Value();
    HRESULT hr = CoreWrite(writer, &uName, 4);
    if (FAILED(hr) || pItem == g_Root.Get()) return hr;
    const BaseItemImpl* pParent = CoreParentItem(pItem);
    const uint8_t uPresent = pParent != nullptr ? 1 : 0;
    hr = CoreWrite(writer, &uPresent, 1);
    if (FAILED(hr)) return hr;
    pItem = pParent;
  }
  return S_OK;
}

HRESULT CoreWriteItem(StreamWriter& writer, const BaseItem& item) {
  const uint8_t uPresent = item.IsEmpty() ? 0 : 1;
  const HRESULT hr = CoreWrite(writer, &uPresent, 1);
  if (FAILED(hr) || item.IsEmpty()) return hr;
  return CoreWritePath(writer, item.Get());
}

// Reads a path written leaf first and resolves it from the root down.
HRESULT CoreReadPath(StreamReader& reader, BaseItemImpl*& pOut) {
  pOut = nullptr;
  uint32_t auNames[kMaxPathDepth];
  int32_t iDepth = 0;
  for (;;) {
    if (iDepth == kMaxPathDepth) return E_FAIL;
    uint32_t uName = 0;
    HRESULT hr = reader.ReadScalar(&uName, 4);
    if (FAILED(hr)) return hr;
    auNames[iDepth++] = uName;
    if (g_Root.Get() && uName == g_Root->GetName().Value()) break;
    uint8_t uPresent = 0;
    hr = reader.ReadScalar(&uPresent, 1);
    if (FAILED(hr)) return hr;
    // A path that does not reach the root cannot be resolved.
    if (uPresent != 1) return E_FAIL;
  }
  BaseItemImpl* pItem = g_Root.Get();
  // auNames[iDepth - 1] is the root, so the descent starts one before it: with 3 names it looks up
  // index 1, then 0. A path of the root alone skips the loop. Siblings with the same name cannot
  // be told apart.
  for (int32_t i = iDepth - 2; i >= 0; --i) {
    if (pItem == nullptr || !pItem->IsKindOf(ListItemImpl::g_TypeId)) return E_FAIL;
    pItem = static_cast<ListItemImpl*>(pItem)->FindChild(Hash::FromValue(auNames[i]));
  }
  if (pItem == nullptr) return E_FAIL;
  pOut = pItem;
  return S_OK;
}

// Changes item only on success: a present byte of 0 empties it, 1 is followed by a path, and other
// values are refused.
HRESULT CoreReadItem(StreamReader& reader, BaseItem& item) {
  uint8_t uPresent = 0;
  HRESULT hr = reader.ReadScalar(&uPresent, 1);
  if (FAILED(hr)) return hr;
  if (uPresent > 1) return E_FAIL;
  if (uPresent == 0) {
    item.Release();
    return S_OK;
  }
  BaseItemImpl* pItem = nullptr;
  hr = CoreReadPath(reader, pItem);
  if (FAILED(hr)) return hr;
  item = BaseItem(pItem);
  return S_OK;
}

}  // namespace

// The fixed part of a user (counts, pointer flag, the channel table) goes
// through the stream as one block, in the stream's byte order.
constexpr uint32_t kCoreFixedBytes = 13u + 17u * kCoreInput_Limit;

namespace {

// Copies by bytes, which serves int32_t and float alike and allows the unaligned positions behind
// the one-byte fields.
void CorePut32(uint8_t*& p, const void* pValue, bool bSwap) {
  uint32_t u;
  std::memcpy(&u, pValue, 4);
  if (bSwap) u = __builtin_bswap32(u);
  std::memcpy(p, &u, 4);
  p += 4;
}

void CoreGet32(const uint8_t*& p, void* pValue, bool bSwap) {
  uint32_t u;
  std::memcpy(&u, p, 4);
  if (bSwap) u = __builtin_bswap32(u);
  std::memcpy(pValue, &u, 4);
  p += 4;
}

}  // namespace

HRESULT SaveUser(uint32_t uUser, StreamWriter& writer) {
  if (!CoreUserIndexOk(static_cast<int32_t>(uUser))) return E_FAIL;
  const CoreUser& user = g_Users[uUser];
  const bool bSwap = writer.IsSwapping();
  // Three counts and the pointer flag make 3 * 4 + 1 = 13 bytes; a channel adds two values, two
  // states and a mask, 4 * 4 + 1 = 17. LoadUser reads the same order.
  uint8_t aBytes[kCoreFixedBytes];
  uint8_t* p = aBytes;
  CorePut32(p, &user.m_Disable, bSwap);
  CorePut32(p, &user.m_InputLocks, bSwap);
  CorePut32(p, &user.m_PointerLocks, bSwap);
  *p++ = user.m_PointerEnabled ? 1 : 0;
  for (int32_t c = 0; c < kCoreInput_Limit; ++c) {
    CorePut32(p, &user.m_Value[0][c], bSwap);
    CorePut32(p, &user.m_State[0][c], bSwap);
    CorePut32(p, &user.m_Value[1][c], bSwap);
    CorePut32(p, &user.m_State[1][c], bSwap);
    *p++ = user.m_Mask[c];
  }
  HRESULT hr = writer.WriteBytes(aBytes, kCoreFixedBytes);
  if (SUCCEEDED(hr)) hr = CoreWriteItem(writer, user.m_Hover);
  if (SUCCEEDED(hr)) hr = CoreWriteItem(writer, user.m_Focus);
  return hr;
}

HRESULT LoadUser(uint32_t uUser, StreamReader& reader) {
  if (!CoreUserIndexOk(static_cast<int32_t>(uUser))) return E_FAIL;
  // Everything is read and checked into a copy first: a refused load (a
  // replay's or a peer's bad data) leaves the user as it was.
  struct {
    int32_t iDisable, iInputLocks, iPointerLocks;
    uint8_t uPointerEnabled;
    float afValue[2][kCoreInput_Limit];
    int32_t aiState[2][kCoreInput_Limit];
    uint8_t auMask[kCoreInput_Limit];
  } in;
  uint8_t aBytes[kCoreFixedBytes];
  HRESULT hr = reader.ReadBytes(aBytes, kCoreFixedBytes);
  if (FAILED(hr)) return hr;
  const bool bSwap = reader.IsSwapping();
  const uint8_t* p = aBytes;
  CoreGet32(p, &in.iDisable, bSwap);
  CoreGet32(p, &in.iInputLocks, bSwap);
  CoreGet32(p, &in.iPointerLocks, bSwap);
  in.uPointerEnabled = *p++;
  // Of the counts only m_PointerLocks may be negative, since LockPointer can take it below zero.
  if (in.iDisable < 0 || in.iDisable > kMaxUserCount || in.iInputLocks < 0 ||
      in.iInputLocks > kMaxUserCount || in.iPointerLocks < -kMaxUserCount ||
      in.iPointerLocks > kMaxUserCount || in.uPointerEnabled > 1)
    return E_FAIL;
  for (int32_t c = 0; c < kCoreInput_Limit; ++c) {
    CoreGet32(p, &in.afValue[0][c], bSwap);
    CoreGet32(p, &in.aiState[0][c], bSwap);
    CoreGet32(p, &in.afValue[1][c], bSwap);
    CoreGet32(p, &in.aiState[1][c], bSwap);
    in.auMask[c] = *p++;
    for (int32_t h = 0; h < 2; ++h)
      if (in.aiState[h][c] < -1 || in.aiState[h][c] > 1 || !std::isfinite(in.afValue[h][c])) return E_FAIL;
    if (in.auMask[c] > 1) return E_FAIL;
  }
  // Resolved into local handles, as a path can still fail here after the fixed block has passed.
  BaseItem hover, focus;
  hr = CoreReadItem(reader, hover);
  if (SUCCEEDED(hr)) hr = CoreReadItem(reader, focus);
  if (FAILED(hr)) return hr;
  CoreUser& user = g_Users[uUser];
  user.m_Disable = in.iDisable;
  user.m_InputLocks = in.iInputLocks;
  user.m_PointerLocks = in.iPointerLocks;
  user.m_PointerEnabled = in.uPointerEnabled != 0;
  std::memcpy(user.m_Value, in.afValue, sizeof(user.m_Value));
  std::memcpy(user.m_State, in.aiState, sizeof(user.m_State));
  std::memcpy(user.m_Mask, in.auMask, sizeof(user.m_Mask));
  // Stored directly rather than through SetHover and SetFocus, so no hover or focus event goes
  // out.
  user.m_Hover = hover;
  user.m_Focus = focus;
  return S_OK;
}

void SetPrimaryUser(int32_t iUser) { g_PrimaryUser = iUser; }
int32_t GetPrimaryUser() { return g_PrimaryUser; }

BaseItem GetRoot() { return BaseItem(g_Root.Get()); }
GridItem GetMainRoot() { return g_MainRoot; }
GridItem GetOverlaysRoot() { return g_OverlaysRoot; }
TestItem GetTestRoot() { return g_TestRoot; }
BaseItem GetWebcamRoot() { return g_WebcamRoot; }
TextItem GetLegendRoot() { return g_LegendRoot; }
TextItem GetUserNameRoot() { return g_UserNameRoot; }

}  // namespace Gui

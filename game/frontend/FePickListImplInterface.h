// FePickListImplInterface: what game code asks of a pick list, a modal
// front-end dialog that offers a column (or a grid) of labelled entries to
// one GUI user, reports the entry pressed (or that the user backed out) to
// its observers and then closes. FePickListImpl scrolls a window of entries
// over a fixed number of rows; FePickListImplNoScroll shows pages of
// entries on a grid of buttons. Game code holds them through FePickList.
//
// Observer events: 0 backed out (the id has all 64 bits set), 1 chosen with
// the row button or a left button, 2 with a right button, 3 with a middle
// button of a grid.
//
// Labels are keys of the GUI text library; their texts are shown as they
// stand and never used as format strings.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiColour.h"
#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiHash.h"
#include "game/gui/GuiText.h"

namespace Gui {
class BaseEventImpl;
class TextItemImpl;
}  // namespace Gui

// (id low half, id high half, event, context); the result is ignored.
using FePickListObserver = void (*)(uint32_t uIdLow, uint32_t uIdHigh, int32_t iEvent, void* pContext);

struct FePickListObserverRecord {
  FePickListObserver m_Callback = nullptr;
  void* m_Context = nullptr;
};

class FePickListImplInterface {
 public:
  enum ObserverEvent : int32_t {
    kEvent_Back = 0,
    kEvent_Chosen = 1,
    kEvent_ChosenRight = 2,
    kEvent_ChosenMiddle = 3,
  };
  static constexpr uint64_t kBackId = ~uint64_t(0);
  // The names the lists look for in their forms.
  static constexpr Gui::Hash g_ArrowUpKey = Gui::Hash("ArrowUp");
  static constexpr Gui::Hash g_ArrowDownKey = Gui::Hash("ArrowDown");
  static constexpr Gui::Hash g_TitleKey = Gui::Hash("Title");
  static constexpr Gui::Hash g_PumpKey = Gui::Hash("Pump");

  virtual ~FePickListImplInterface() = default;
  virtual void AddColouredItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint64_t Id,
                               const Gui::Colour& Colour) = 0;
  virtual void AddItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint64_t Id, bool bEnabled) = 0;
  virtual void AddHeading(const Gui::Text& Label) = 0;
  virtual void AddObserver(FePickListObserver Observer, void* Context) = 0;
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual void FocusItem(uint32_t uIdLow, uint32_t uIdHigh) = 0;

  // The list's result has been reported (or its dialog has gone): the
  // owner may let it go.
  virtual bool IsClosed() const = 0;

  // The localised text of a key (a key without a text shows as itself).
  static Gui::Text Localised(const Gui::Text& key);
  // The "Title" text child of a button (null when it has none).
  static Gui::TextItemImpl* FindTitle(const Gui::BaseItem& item);
  // Visible, enabled and focusable.
  static bool IsUsable(const Gui::BaseItem& item) {
    return item.AreAllFlags(Gui::kBaseFlag_Visible | Gui::kBaseFlag_Enabled | Gui::kBaseFlag_Focusable);
  }
  static uint64_t MakeId(uint32_t uLow, uint32_t uHigh) { return (uint64_t(uHigh) << 32) | uLow; }

 protected:
  // Appends unless the list is locked or the pair is there already (both
  // reported); file and line name the caller's class for the report.
  static void AddObserverRecord(bool bLocked, std::vector<FePickListObserverRecord>& observers,
                                FePickListObserver Observer, void* Context, const char* pszFile,
                                int32_t iLine);
  // False (reported) once the list is locked: the entries are fixed.
  static bool IsUnlocked(bool bLocked);
  // The dialog form of the description under the GUI's main root, for the
  // user alone, on the screen manager's dialog stack at once; both arrows
  // get the handler and the list as user data, and their "Title" hides.
  static Gui::FormItem OpenDialog(Gui::Hash FormId, uint32_t uUser, void* pList, Gui::EventHandler pfnArrows);
  // The lock of Show: false (reported) when it was locked already; an
  // empty table is reported and goes on. Then the "Pump" item is made.
  static bool LockForShow(bool& bLocked, bool bEmpty, Gui::BaseItem& pump, Gui::EventHandler pfnPump,
                          void* pList);
  // The destructors' part: a dialog never answered leaves the stack, the
  // pump item and the form are killed.
  static void CloseDialog(Gui::FormItem& form, Gui::BaseItem& pump, bool bAnswered, uint32_t uUser);
  // The four directions of a press of a navigation channel (type 14), or
  // kDirection_None for any other event; iUser is the event's user.
  enum Direction : int32_t {
    kDirection_None = -1,
    kDirection_Up,
    kDirection_Down,
    kDirection_Left,
    kDirection_Right
  };
  static Direction NavigationOf(Gui::BaseEventImpl* pEvent, int32_t& iUser);
  // The row buttons' handler of a list (the item's user data): up and down
  // move the focus, left and right through the list's own operations.
  template <class List>
  static bool RouteNavigation(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent, void (List::*pfnLeft)(int32_t),
                              void (List::*pfnRight)(int32_t)) {
    auto* pList = pItem != nullptr ? static_cast<List*>(pItem->GetUserData()) : nullptr;
    int32_t iUser = 0;
    const Direction eDirection = NavigationOf(pEvent, iUser);
    if (pList == nullptr || eDirection == kDirection_None) return false;
    if (eDirection == kDirection_Up) pList->MoveFocusUp(iUser);
    if (eDirection == kDirection_Down) pList->MoveFocusDown(iUser);
    if (eDirection == kDirection_Left) (pList->*pfnLeft)(iUser);
    if (eDirection == kDirection_Right) (pList->*pfnRight)(iUser);
    return true;
  }
  // Sends the end of a dialog: every observer is told, the list counts as
  // answered and the dialog leaves the stack.
  static void Answer(const std::vector<FePickListObserverRecord>& observers, uint64_t Id, int32_t iEvent,
                     bool& bClosed, const Gui::FormItem& form, uint32_t uUser);
  // A form event's item's name (empty for none).
  static Gui::Hash ItemNameOf(Gui::BaseEventImpl* pEvent);
  static void TellObservers(const std::vector<FePickListObserverRecord>& observers, uint64_t Id,
                            int32_t iEvent);
};

/*
 * Keeps a user's focus and the scroll position of a list in step. m_TargetTop is the entry at the
 * top of the window, and RowOfEntry and EntryOfFocusRow convert between entries and rows from it,
 * so it must be set before either is used. Form events enter at FormHandler; arrow presses and
 * scroll channels shift the window and end in AfterScroll, and whatever is not consumed goes on to
 * HandleFormEvent.
 */
#include "game/frontend/FePickListPointer.h"

#include "game/gui/GuiEvent.h"
#include "game/gui/GuiNavigation.h"
#include "qeb/xbase/QebAssert.h"

FePickListPointer::FePickListPointer(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser)
    : FePickListImpl(FormId, uNumRows, uUser) {
  m_Form.SetHandler(&FormHandler);
}

void FePickListPointer::FocusFirst() {
  const int32_t iCount = static_cast<int32_t>(m_Data.size());
  const int32_t N = static_cast<int32_t>(m_NumRows);
  int32_t u = 0;
  while (u < iCount && !m_Data[u].m_Selectable) ++u;
  // Scrolls just far enough to bring the entry onto the last row: with 5 rows, entry 7 gives top
  // 3.
  if (u >= m_TargetTop + N) m_TargetTop = u - N + 1;
  Refresh();
  m_FocusRow = RowOfEntry(u);
  FocusRow(static_cast<int32_t>(m_User), m_FocusRow);
}

void FePickListPointer::FocusLast() {
  const int32_t N = static_cast<int32_t>(m_NumRows);
  int32_t u = static_cast<int32_t>(m_Data.size()) - 1;
  while (u > 0 && !m_Data[u].m_Selectable) --u;
  // Puts the entry on the last row, or shows the list from its start if it fits: with 5 rows,
  // entry 11 gives top 7 and entry 3 gives top 0.
  m_TargetTop = u < N ? 0 : u - N + 1;
  Refresh();
  m_FocusRow = RowOfEntry(u);
  FocusRow(static_cast<int32_t>(m_User), m_FocusRow);
}

void FePickListPointer::FocusItem(uint32_t uIdLow, uint32_t uIdHigh) {
  const uint64_t Id = MakeId(uIdLow, uIdHigh);
  const int32_t iCount = static_cast<int32_t>(m_Data.size());
  const int32_t N = static_cast<int32_t>(m_NumRows);
  int32_t i = 0;
  while (i < iCount && !(m_Data[i].m_Selectable && m_Data[i].m_Id == Id)) ++i;
  // An unknown id leaves focus and window alone. Of several selectable entries with the same id,
  // the first is taken.
  if (i >= iCount) return;
  // A heading right above the entry is kept in view with it. The top is then held inside the list:
  // with 12 entries, 5 rows, entry 9 and a heading at 8, top 8 would run past the end and becomes
  // 7.
  int32_t iTop = i > 0 && !m_Data[i - 1].m_Selectable ? i - 1 : i;
  if (iCount <= N)
    iTop = 0;
  else if (iTop + N > iCount)
    iTop = iCount - N;
  m_TargetTop = iTop;
  m_FocusRow = RowOfEntry(i);
  AnimationStep();
  FocusRow(static_cast<int32_t>(m_User), m_FocusRow);
}

void FePickListPointer::MoveFocusUp(int32_t iUser) {
  // The lowest row to try is the up arrow if it can take the focus, otherwise the first row in
  // use. If the search finds nothing, m_FocusRow stays and the same row is focused again.
  const int32_t iLow = IsUsable(ArrowUp()) ? -1 : static_cast<int32_t>(m_FirstRow);
  int32_t r = m_FocusRow - 1;
  while (r > iLow && !IsSelectableEntry(EntryOfFocusRow(r))) --r;
  if (r == -1 && iLow == -1)
    m_FocusRow = kScrollUpRow;
  else if (r >= iLow && IsSelectableEntry(EntryOfFocusRow(r)))
    m_FocusRow = r;
  FocusRow(iUser, m_FocusRow);
}

void FePickListPointer::MoveFocusDown(int32_t iUser) {
  const int32_t N = static_cast<int32_t>(m_NumRows);
  const int32_t iCount = static_cast<int32_t>(m_Data.size());
  int32_t iHigh = IsUsable(ArrowDown()) ? N : N - 1;
  // A short list ends before the last row. With 8 rows, 3 entries and m_FirstRow 2, the entries
  // sit on rows 2 to 4, so the search stops at 4.
  if (iCount < N) iHigh = iCount + static_cast<int32_t>(m_FirstRow) - 1;
  int32_t r = m_FocusRow + 1;
  while (r < iHigh && !IsSelectableEntry(EntryOfFocusRow(r))) ++r;
  if (r == N && iHigh == N)
    m_FocusRow = N;
  else if (r <= iHigh && IsSelectableEntry(EntryOfFocusRow(r)))
    m_FocusRow = r;
  FocusRow(iUser, m_FocusRow);
}

void FePickListPointer::AfterScroll() {
  Refresh();
  // Reaching an end of the list can disable the very arrow that holds the focus, so the focus
  // moves to the nearest end's selectable entry. Otherwise m_FocusRow stays and the entries move
  // beneath it.
  if (m_FocusRow == kScrollUpRow && !IsUsable(ArrowUp()))
    FocusFirst();
  else if (m_FocusRow == m_ScrollDownRow && !IsUsable(ArrowDown()))
    FocusLast();
  if (!m_Closed) m_Pump.RequestLayout();
}

bool FePickListPointer::HandlePointerEvent(Gui::BaseEventImpl* pEvent) {
  if (pEvent == nullptr) return false;
  const int32_t N = static_cast<int32_t>(m_NumRows);
  const int32_t iCount = static_cast<int32_t>(m_Data.size());
  const auto scrollUp = [&]() {
    if (m_TargetTop <= 0) return false;
    --m_TargetTop;
    AfterScroll();
    return true;
  };
  const auto scrollDown = [&]() {
    // The last window ends with the last entry: 12 entries on 5 rows stop at top 7. False lets the
    // event go on to HandleFormEvent.
    if (m_TargetTop + N >= iCount) return false;
    ++m_TargetTop;
    AfterScroll();
    return true;
  };
  switch (pEvent->GetType()) {
    case Gui::kEvent_ButtonPressed: {
      const Gui::Hash Name = ItemNameOf(pEvent);
      if (Name == g_ArrowUpKey) {
        // A mismatch is reported, but the scroll still goes ahead.
        if (m_FocusRow != kScrollUpRow) QEB_ASSERT(m_FocusRow == kScrollUpRow);
        if (scrollUp()) return true;
      } else if (Name == g_ArrowDownKey) {
        if (m_FocusRow != m_ScrollDownRow)
          QebAssertFailed(__FILE__, __LINE__, "m_FocusRow == kScrollDownRow");
        if (scrollDown()) return true;
      }
      break;
    }
    case Gui::kEvent_InputPressPositive: {
      auto* pInput = Gui::KindOf<Gui::InputEventImpl>(pEvent);
      const int32_t iChannel = pInput != nullptr ? pInput->GetChannel() : -1;
      if (iChannel < 0) break;
      if (iChannel == Gui::GetNavigateScrollUpChannel() && scrollUp()) return true;
      if (iChannel == Gui::GetNavigateScrollDownChannel() && scrollDown()) return true;
      break;
    }
    case Gui::kEvent_FocusGained: {
      auto* pItemEvent = Gui::KindOf<Gui::ItemEventImpl>(pEvent);
      // The row is taken from the item itself, so m_FocusRow also follows focus changes that did
      // not start in the Move functions.
      m_FocusRow = RowOfItem(pItemEvent != nullptr ? pItemEvent->GetItem() : nullptr);
      if (m_FocusRow == kInvalidRow) QEB_ASSERT(m_FocusRow != kInvalidRow);
      break;
    }
    default:
      break;
  }
  return HandleFormEvent(pEvent);
}

bool FePickListPointer::FormHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  // The form's user data is the list as the base made it.
  auto* pBase = pItem != nullptr ? static_cast<FePickListImpl*>(pItem->GetUserData()) : nullptr;
  // The void pointer first returns to the type it was stored as and is then cast down. The second
  // cast holds because this class's constructor installs the handler on its own form.
  auto* pList = static_cast<FePickListPointer*>(pBase);
  return pList != nullptr && pList->HandlePointerEvent(pEvent);
}

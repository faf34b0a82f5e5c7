/*
 * Keeps one focus number for a paged list in step with the focus of the GUI form. Form events come
 * in through a static handler that finds the list object; from there they turn the page, record
 * where the focus has landed, or go on to the base class. The direction methods only work out a
 * new number, and a shared tail then applies it to the form and asks for layout. Turning a page
 * puts the number back to 1 but moves the real focus only when the arrow for that direction can no
 * longer be used.
 */
#include "game/frontend/FePickListPointerNoScroll.h"

#include "game/frontend/FePickListImpl.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiNavigation.h"
#include "qeb/xbase/QebAssert.h"

FePickListPointerNoScroll::FePickListPointerNoScroll(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser)
    : FePickListImplNoScroll(FormId, uNumRows, uUser) {
  m_Form.SetHandler(&FormHandler);
}

// Gives up quietly on an invalid form, an unusable item, a user number out of range or an item
// that is not found in the form. m_FocusButton keeps its value in those cases.
void FePickListPointerNoScroll::FocusOn(const Gui::BaseItem& item) {
  if (!m_Form.IsValid() || !IsUsable(item) || m_User >= Gui::kMaxUsers) return;
  const int32_t iIndex = m_Form->FindChildIndex(item.Get());
  if (iIndex >= 0) m_Form->SetFocus(static_cast<int32_t>(m_User), iIndex);
}

// The number is one-based and m_Buttons is zero-based, so number 3 focuses record 2. With no
// buttons at all, number 1 already means the down arrow.
void FePickListPointerNoScroll::ApplyFocus() {
  const uint32_t B = ButtonCount();
  if (m_FocusButton == 0)
    FocusOn(ArrowUp());
  else if (m_FocusButton <= B)
    FocusOn(m_Buttons[m_FocusButton - 1].m_Item);
  else
    FocusOn(ArrowDown());
}

void FePickListPointerNoScroll::FocusFirst() {
  m_FocusButton = 1;
  SetPage(0);
  Refresh();
  ApplyFocus();
}

// A linear search by id; an unknown id leaves both the page and the focus as they were.
void FePickListPointerNoScroll::FocusItem(uint32_t uIdLow, uint32_t uIdHigh) {
  const uint64_t Id = MakeId(uIdLow, uIdHigh);
  const uint32_t E = EntryCount();
  uint32_t i = 0;
  while (i < E && m_Data[i].m_Id != Id) ++i;
  if (i >= E) return;
  // The page has to be set first, because the next line reads the new m_uStartIndex. If the page
  // then starts at entry 5, entry 7 becomes button 7 - 5 + 1 = 3.
  SetPage(i);
  m_FocusButton = i - m_uStartIndex + 1;
  Refresh();
  ApplyFocus();
}

void FePickListPointerNoScroll::MoveFocusUp(int32_t) {
  const uint32_t B = ButtonCount();
  const uint32_t L = m_NumLeft, M = m_NumMiddle;
  if (m_FocusButton > B) {
    if (IsUsable(ArrowUp())) m_FocusButton = 0;
  } else if (m_FocusButton > 0) {
    // The lowest number in the focused column, which stops the move at the column's top. With L =
    // 3 and M = 3, button 5 has 4 as its first and may step to 4, but 4 does not step on to 3.
    const uint32_t uFirst = m_FocusButton <= L ? 1 : (m_FocusButton <= L + M ? L + 1 : L + M + 1);
    if (m_FocusButton > uFirst) --m_FocusButton;
  }
  AfterMove();
}

void FePickListPointerNoScroll::MoveFocusDown(int32_t) {
  const uint32_t B = ButtonCount();
  const uint32_t L = m_NumLeft, M = m_NumMiddle;
  if (m_FocusButton == 0) {
    if (IsUsable(ArrowDown())) m_FocusButton = B + 1;
  } else if (m_FocusButton <= B) {
    // The mirror of the limit in MoveFocusUp: with L = 3 and M = 3, button 3 is the last of its
    // column and stays put.
    const uint32_t uLast = m_FocusButton <= L ? L : (m_FocusButton <= L + M ? L + M : B);
    if (m_FocusButton < uLast) ++m_FocusButton;
  }
  AfterMove();
}

void FePickListPointerNoScroll::MoveFocusLeft(int32_t) {
  const uint32_t B = ButtonCount();
  const uint32_t L = m_NumLeft, M = m_NumMiddle, R = m_NumRight;
  if (m_FocusButton == 0) {
    m_FocusButton = R > 0 ? L + M : (M > 0 ? L : 1);
  } else if (m_FocusButton > B) {
    m_FocusButton = B;
  } else if (m_FocusButton > L + M) {
    // Crossing goes by row, not by position: the first left button with the same m_Row takes the
    // focus, and without a match it stays.
    const uint32_t uRow = m_Buttons[m_FocusButton - 1].m_Row;
    for (uint32_t j = 0; j < L; ++j) {
      if (m_Buttons[j].m_Row != uRow) continue;
      m_FocusButton = j + 1;
      break;
    }
  }
  AfterMove();
}

void FePickListPointerNoScroll::MoveFocusRight(int32_t) {
  const uint32_t B = ButtonCount();
  const uint32_t L = m_NumLeft, M = m_NumMiddle, R = m_NumRight;
  // A copy of the starting position, since toArrows writes m_FocusButton.
  const uint32_t k = m_FocusButton;
  // The first and last buttons of the middle and right columns lead to the
  // arrows (a column of one to the up arrow).
  const auto toArrows = [&](uint32_t uPosition, uint32_t uCount) {
    if (uPosition == 1) {
      if (IsUsable(ArrowUp())) m_FocusButton = 0;
    } else if (uPosition == uCount) {
      if (IsUsable(ArrowDown())) m_FocusButton = B + 1;
    }
  };
  if (k >= 1 && k <= L) {
    const uint32_t uRow = m_Buttons[k - 1].m_Row;
    for (uint32_t j = L + M; j < B; ++j) {
      if (m_Buttons[j].m_Row != uRow) continue;
      m_FocusButton = j + 1;
      break;
    }
  } else if (k > L && k <= L + M) {
    // The position counts from 1 within the column: with L = 3 and M = 3, button 6 gives 3, the
    // last, and leads to the down arrow. Buttons in between stay where they are.
    toArrows(k - L, M);
  } else if (k > L + M && k <= B) {
    toArrows(k - L - M, R);
  }
  AfterMove();
}

bool FePickListPointerNoScroll::PageDown() {
  // The next page starts right after the last entry shown: a last index of 4 among 8 entries gives
  // 5.
  const uint32_t uNewIndex = m_uLastIndex + 1;
  if (uNewIndex >= EntryCount()) {
    QEB_ASSERT(uNewIndex < m_Data.size() && "Button should have been disabled.");
    return false;
  }
  m_FocusButton = 1;
  SetPage(uNewIndex);
  Refresh();
  if (!m_Closed) m_Pump.RequestLayout();
  // An arrow that is still usable keeps the real focus, so it can be pressed again; otherwise the
  // focus drops to button 1.
  if (!IsUsable(ArrowDown())) ApplyFocus();
  return true;
}

bool FePickListPointerNoScroll::PageUp() {
  const uint32_t B = ButtonCount();
  // Both tests protect the unsigned subtraction below: a start of 3 with 5 buttons would wrap
  // round, and with no buttons the page would not move.
  if (m_uStartIndex < B || B == 0) {
    QEB_ASSERT(m_uStartIndex >= m_Buttons.size() && "Button should have been disabled.");
    return false;
  }
  m_FocusButton = 1;
  SetPage(m_uStartIndex - B);
  Refresh();
  if (!m_Closed) m_Pump.RequestLayout();
  if (!IsUsable(ArrowUp())) ApplyFocus();
  return true;
}

bool FePickListPointerNoScroll::HandlePointerEvent(Gui::BaseEventImpl* pEvent) {
  if (pEvent == nullptr) return false;
  const uint32_t B = ButtonCount();
  switch (pEvent->GetType()) {
    case Gui::kEvent_ButtonPressed: {
      const Gui::Hash Name = ItemNameOf(pEvent);
      // The paging result is returned even when it is false, so an arrow press never reaches
      // HandleFormEvent.
      if (Name == g_ArrowUpKey) return PageUp();
      if (Name == g_ArrowDownKey) return PageDown();
      break;
    }
    case Gui::kEvent_InputPressPositive: {
      auto* pInput = Gui::KindOf<Gui::InputEventImpl>(pEvent);
      const int32_t iChannel = pInput != nullptr ? pInput->GetChannel() : -1;
      if (iChannel < 0) break;
      // Checks the same limit as PageUp beforehand, so a scroll at the first page goes on to
      // HandleFormEvent instead of tripping the assertion there.
      if (iChannel == Gui::GetNavigateScrollUpChannel() && B > 0 && m_uStartIndex >= B) return PageUp();
      if (iChannel == Gui::GetNavigateScrollDownChannel() && m_uLastIndex + 1 < EntryCount())
        return PageDown();
      break;
    }
    // The GUI has already moved the focus, so only the number is brought up to date and nothing is
    // applied again.
    case Gui::kEvent_FocusGained: {
      const Gui::Hash Name = ItemNameOf(pEvent);
      if (Name == g_ArrowUpKey) {
        m_FocusButton = 0;
        return true;
      }
      if (Name == g_ArrowDownKey) {
        m_FocusButton = B + 1;
        return true;
      }
      for (uint32_t j = 0; j < B; ++j) {
        if (m_Buttons[j].m_Item.GetName() != Name) continue;
        m_FocusButton = j + 1;
        return true;
      }
      break;
    }
    default:
      break;
  }
  return HandleFormEvent(pEvent);
}

bool FePickListPointerNoScroll::FormHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent) {
  // The user data is read back as the base class pointer and only then cast down, so it has to be
  // stored as that base type.
  auto* pBase = pItem != nullptr ? static_cast<FePickListImplNoScroll*>(pItem->GetUserData()) : nullptr;
  auto* pList = static_cast<FePickListPointerNoScroll*>(pBase);
  return pList != nullptr && pList->HandlePointerEvent(pEvent);
}

// FePickListPointer: the scrolling pick list with its user's focus. It
// follows the row that holds the focus (m_FocusRow: -1 the up arrow, N the
// down arrow, -2 nowhere), moves it over the selectable entries (headings
// are passed over) and turns arrow presses and the scroll channels into a
// new window top; every other form event goes on to the list's own rules.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/FePickListImpl.h"

class FePickListPointer : public FePickListImpl {
 public:
  static constexpr int32_t kScrollUpRow = -1;
  static constexpr int32_t kInvalidRow = -2;

  FePickListPointer(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser);

  void FocusItem(uint32_t uIdLow, uint32_t uIdHigh) override;
  void FocusFirst() override;
  void MoveFocusUp(int32_t iUser) override;
  void MoveFocusDown(int32_t iUser) override;
  void FocusLast();
  void AfterScroll();

  int32_t GetFocusRow() const { return m_FocusRow; }
  int32_t ScrollDownRow() const { return m_ScrollDownRow; }
  bool HandlePointerEvent(Gui::BaseEventImpl* pEvent);
  static bool FormHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

 private:
  int32_t RowOfEntry(int32_t iEntry) const { return iEntry - m_TargetTop + static_cast<int32_t>(m_FirstRow); }
  int32_t EntryOfFocusRow(int32_t iRow) const {
    return m_TargetTop - static_cast<int32_t>(m_FirstRow) + iRow;
  }

  // Neutral until Show gives it its first value.
  int32_t m_FocusRow = kInvalidRow;
};

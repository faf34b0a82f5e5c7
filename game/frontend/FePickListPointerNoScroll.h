// FePickListPointerNoScroll: the paged pick list with its user's focus.
// m_FocusButton: 0 "ArrowUp", k in 1..B the k-th button record, above B
// "ArrowDown". The four directions move within a column and across rows,
// the arrows and the scroll channels page; every other form event goes on
// to the list's own rules. The focus always goes to the list's own user.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "game/frontend/FePickListImplNoScroll.h"

class FePickListPointerNoScroll : public FePickListImplNoScroll {
 public:
  FePickListPointerNoScroll(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser);

  void FocusItem(uint32_t uIdLow, uint32_t uIdHigh) override;
  void FocusFirst() override;
  void MoveFocusUp(int32_t iUser) override;
  void MoveFocusDown(int32_t iUser) override;
  void MoveFocusLeft(int32_t iUser) override;
  void MoveFocusRight(int32_t iUser) override;
  void ApplyFocus();
  bool PageUp();
  bool PageDown();

  uint32_t GetFocusButton() const { return m_FocusButton; }
  void SetFocusButton(uint32_t uButton) { m_FocusButton = uButton; }
  bool HandlePointerEvent(Gui::BaseEventImpl* pEvent);
  static bool FormHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

 private:
  void FocusOn(const Gui::BaseItem& item);
  void AfterMove() {
    ApplyFocus();
    m_Pump.RequestLayout();
  }

  uint32_t m_FocusButton = 1;
};

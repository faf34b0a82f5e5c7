// FeBaseButtonImpl: the base of the front-end buttons. A grid item that
// keeps, per GUI user (bit u for users 0-7; users 8 and 9 have no bit),
// who focuses it, who hovers over it and who holds "Select" on it, and
// derives one highlight mask from them: the focus mask, or in pointer
// mode the users who both focus and hover. Navigation input becomes user
// events 20-23 on the button itself; a click of "Select" by a highlighting
// user presses it: user event 31 to itself, then four layout steps
// (events 0) of press animation. Derived buttons react through the
// notification operations, which do nothing here.
//
// The front-end pointer mode (hover decides the highlight) is one flag for
// the whole front end, shared with the text edit item (Gui::IsPointerMode).
//
// Main thread only (GUI pump).
#pragma once

#include <cstdint>

#include "game/gui/GuiListItem.h"

class FeBaseButtonImpl : public Gui::GridItemImpl {
  GUI_DECLARE_TYPE(FeBaseButtonImpl, Gui::GridItemImpl)

 public:
  static constexpr int32_t kPressSteps = 4;
  // The look bits of the buttons (item flags).
  static constexpr uint32_t kLook_Pressed = 0x00400000u;

  // Null: no description.
  explicit FeBaseButtonImpl(Gui::Data* pReader);
  ~FeBaseButtonImpl() override;

  bool HandleEvent(Gui::BaseEventImpl* pEvent) override;
  void Prepare() override {}
  int32_t Submit(int32_t iOrder, const Gui::Placement& placement) override;

  // Deferred destruction; a dying button ignores presses.
  virtual void Kill();
  virtual void Refresh() { UpdateHighlight(); }
  virtual void UpdateHighlight();
  // Nothing while dying; otherwise user event 31 to itself and the press
  // animation.
  virtual void Press(int32_t iUser);
  virtual void PressRight(int32_t /*iUser*/) {}
  // One step of the press animation (a layout event).
  virtual void TickPress();
  virtual void OnFocusGained(int32_t /*iUser*/) {}
  virtual void OnFocusLost(int32_t /*iUser*/) {}
  virtual void OnHighlight(int32_t /*iUser*/) {}
  virtual void OnUnhighlight(int32_t /*iUser*/) {}
  virtual void OnPressDown() {}
  virtual void OnPressUp() {}

  bool IsHighlighted() const { return m_HighlightMask != 0; }
  bool IsDying() const { return m_bDying; }
  int32_t GetPressCounter() const { return m_PressCounter; }
  uint8_t GetFocusMask() const { return m_FocusMask; }
  uint8_t GetHighlightMask() const { return m_HighlightMask; }
  uint8_t GetHoverMask() const { return m_HoverMask; }
  uint8_t GetPressedMask() const { return m_PressedMask; }

  // Stores the front-end pointer mode and gives every GUI user's pointer
  // the same allowance.
  static void SetPointerMode(bool bOn);
  static bool IsPointerMode();
  // The lowest user whose bit is set; with none, the GUI user of the
  // primary local peep.
  static int32_t FirstUser(uint8_t Flag);
  // The bit of a GUI user: 0 for users 8 and 9 (and anything else out of
  // 0-7).
  static uint8_t UserBit(int32_t iUser) {
    return iUser >= 0 && iUser < 8 ? static_cast<uint8_t>(1u << iUser) : static_cast<uint8_t>(0);
  }
  static void SetBit(uint8_t& mask, uint8_t bit) { mask = static_cast<uint8_t>(mask | bit); }
  static void ClearBit(uint8_t& mask, uint8_t bit) { mask = static_cast<uint8_t>(mask & ~bit); }
  static bool TestBit(uint8_t mask, uint8_t bit) { return (mask & bit) != 0; }

 protected:
  // The base handling after the button's own: the event bubbles up.
  bool PassOn(Gui::BaseEventImpl* pEvent) { return Gui::TreeItemImpl::HandleEvent(pEvent); }
  void ClearPressedMask() { m_PressedMask = 0; }

 private:
  int32_t m_PressCounter = 0;
  bool m_bDying = false;
  uint8_t m_FocusMask = 0;
  uint8_t m_HighlightMask = 0;
  uint8_t m_HoverMask = 0;
  uint8_t m_PressedMask = 0;
};

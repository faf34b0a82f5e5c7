// cVI2_Navigation: the UI's navigation input, one per process (a member of
// the 2-D system). It holds the focused item that navigation and input
// events go to, and turns a navigation code from an input action (pressed
// or released, with an analogue value and the user that sent it) into a
// call of the focused item's input hook or, when the item declines, into a
// focus move of its scene. It applies the analogue dead zone, the
// auto-repeat of held directions and the rule that one held navigation
// button blocks the others.
//
// Main thread only: the logic step, and the focus system's rebuild at the
// start of a scene render (the 2-D system's render-busy flag keeps the two
// apart).
#pragma once

#include <cstdint>

class cVI2_2DP;

class cVI2_Navigation {
 public:
  static constexpr int32_t kCodes = 33;  // codes 0 to 32
  static constexpr int32_t kRepeatDelay = 10;
  // Codes with a meaning of their own outside the hooks.
  static constexpr int32_t kCodeAccept = 11;
  static constexpr int32_t kCodeWheel = 28;
  static constexpr float kDeadZone = 0.55f;

  // Navigation code (1 to 32), pressed, analogue value (0 for buttons) and
  // user index. True when the input was consumed, so that no input event
  // is sent for it.
  bool DispatchNavigation(int32_t iCode, bool bPressed, float fValue, int32_t iUser);
  // Clears the blocked table, the focused item and the repeat counter, and
  // sets the repeat delay back to 10.
  void ResetNavigation();
  // As ResetNavigation, keeping the focused item.
  void ResetKeepingFocus();
  // Clears the repeating code, the repeat counter and the blocked table
  // (what disabled input and an unclickable focused item do).
  void ClearHeld();

  cVI2_2DP* GetFocusedItem() const { return m_pFocusedItem; }
  void SetFocusedItem(cVI2_2DP* pItem) { m_pFocusedItem = pItem; }
  // Forgets the item when it is the focused item (an item leaving its scene).
  void Forget(const cVI2_2DP* pItem) {
    if (m_pFocusedItem == pItem) m_pFocusedItem = nullptr;
  }
  bool IsBlocked(int32_t iCode) const { return iCode >= 0 && iCode < kCodes && m_Blocked[iCode] != 0; }
  int32_t GetRepeatingCode() const { return m_RepeatingCode; }
  int32_t GetRepeatCounter() const { return m_RepeatCounter; }
  void SetRepeatCounter(int32_t i) { m_RepeatCounter = i; }
  int32_t GetRepeatDelay() const { return m_RepeatDelay; }

  // The latest release: its code (11 after a primary pointer-button
  // release, 28 after a wheel movement) and user. Scene callbacks read and
  // clear them to learn which input triggered them.
  int32_t m_LastReleasedCode = 0;
  int32_t m_LastUser = -1;
  // Cleared by the "GlobalClickable" command and by scene callbacks: while
  // clear, every navigation input is swallowed.
  bool m_bInputEnabled = true;

 private:
  static bool IsBlockable(int32_t iCode);
  bool Dispatch(int32_t iCode, bool bPressed, float fValue);
  void AfterAccept();

  cVI2_2DP* m_pFocusedItem = nullptr;
  int32_t m_Blocked[kCodes] = {};
  int32_t m_RepeatingCode = 0;
  int32_t m_RepeatCounter = 0;
  int32_t m_RepeatDelay = kRepeatDelay;
};

// True while a text entry item is in editing mode (an in-game chat line
// sets it too); the text-like navigation codes are then swallowed.
extern bool g_bTextEntryActive;

// FeListControl: a scrolling list on a front-end form. A fixed set of
// button items on the form (m_NumButtons full slots and one more that
// scrolls in) shows a window onto a longer list of entries, each a text
// and a callback; pressing a shown button calls its entry's callback. The
// window scrolls one entry at a time (the arrows, the scroll channels):
// the buttons glide between their slots while the first shrinks away and
// the extra one grows in at the bottom, on the layout events of a hidden
// "Pump" item. The arrows show only when there is something to scroll to,
// and the form's vertical links are re-pointed past hidden arrows.
//
// Not a GUI item: the screen that owns it passes its events to
// HandleEvent. Entry texts are shown as they stand, never used as format
// strings.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiText.h"

namespace Gui {
class BaseEventImpl;
}

class FeListControl {
 public:
  using Callback = void (*)(uint32_t uArgument1, uint32_t uArgument2);
  struct Slot {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
  };
  struct DataEntry {
    Gui::Text m_Text;
    Callback m_Callback = nullptr;
    uint32_t m_Argument1 = 0;
    uint32_t m_Argument2 = 0;
  };
  static constexpr float kSnap = 0.01f;
  static constexpr float kFollow = 0.3f;
  static constexpr float kRamp = 0.2f;

  FeListControl(int32_t iNumButtons, Gui::Hash UpArrow, Gui::Hash DownArrow, Gui::Hash ItemAbove,
                Gui::Hash ItemBelow);
  FeListControl(const Gui::FormItem& form, int32_t iNumButtons, Gui::Hash UpArrow, Gui::Hash DownArrow,
                Gui::Hash ItemAbove, Gui::Hash ItemBelow);
  virtual ~FeListControl();
  FeListControl(const FeListControl&) = delete;
  FeListControl& operator=(const FeListControl&) = delete;

  void Initialise(const Gui::FormItem& form);
  void Initialise();
  void Shutdown();
  // m_NumButtons + 1 names, top to bottom.
  void SetButtons(const std::vector<Gui::Hash>& names);
  void Clear();
  void AddEntry(const Gui::Text& text, Callback pfnCallback, uint32_t uArgument1, uint32_t uArgument2);
  void Lock();
  bool ScrollUp();
  bool ScrollDown();
  void JumpTo(int32_t iIndex);
  int32_t GetTargetHead() const { return m_TargetHead; }
  int32_t GetHead() const { return static_cast<int32_t>(m_Head); }
  float GetHeadPosition() const { return m_Head; }
  float GetVelocity() const { return m_Velocity; }
  int32_t GetEntryCount() const { return static_cast<int32_t>(m_DataList.size()); }
  int32_t GetVisibleCount() const;
  bool IsInitialised() const { return m_Initialised; }
  bool IsLocked() const { return m_Locked; }
  void SetPage(int32_t iPage, int32_t iPageCount) {
    m_Page = iPage;
    m_PageCount = iPageCount;
  }
  int32_t IndexOfButton(Gui::Hash Name) const;
  int32_t GetButtonArgument(uint32_t uButton) const;
  void ActivateButton(int32_t iButton);
  bool FocusFirstButton(int32_t iUser);
  bool FocusLastButton(int32_t iUser);
  void FocusButton(int32_t iButton, int32_t iUser);
  bool IsLastVisibleButton(int32_t iButton) const;
  bool HandleEvent(Gui::BaseEventImpl* pEvent);
  // One tick of the glide.
  void AnimationTick();

  // The layout of the buttons and arrows for the head.
  virtual void Refresh();

  const Gui::FormItem& GetForm() const { return m_Form; }
  const Gui::BaseItem& GetPump() const { return m_Pump; }
  const std::vector<Slot>& GetSlots() const { return m_Slots; }
  Gui::BaseItem GetButton(int32_t iButton) const;

 private:
  void UpdateUpArrow(bool bEnabled);
  void UpdateDownArrow(bool bEnabled);
  bool FocusShownButton(int32_t iUser, bool bFromLast);
  void MoveFocusOff(Gui::Hash From, Gui::Hash To);
  void Link(Gui::Hash A, Gui::Hash B);
  static bool PumpHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

  bool m_Initialised = false;
  int32_t m_NumButtons = 0;
  Gui::Hash m_UpArrow;
  Gui::Hash m_DownArrow;
  Gui::Hash m_ItemAbove;
  Gui::Hash m_ItemBelow;
  int32_t m_Page = 1;
  int32_t m_PageCount = 1;
  Gui::FormItem m_Form;
  Gui::BaseItem m_Pump;
  std::vector<Gui::Hash> m_ButtonList;
  std::vector<Slot> m_Slots;
  std::vector<DataEntry> m_DataList;
  int32_t m_TargetHead = 0;
  float m_Head = 0.0f;
  float m_Velocity = 0.0f;
  bool m_Locked = false;
};

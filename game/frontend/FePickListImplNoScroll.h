// FePickListImplNoScroll: the paged pick list. Every button of its form -
// "ButtonLeft%d", then "Button%d", then "ButtonRight%d", each by row
// 0..N - is one record of a page; a page fills consecutive entries into
// the left column top to bottom, then the middle one, then the right one.
// The arrows page; there is no animation (the "Pump" item only re-lays
// the page out).
//
// Observer events: 1 a left button, 3 a middle button, 2 a right button,
// 0 back. A heading is a pressable entry of id 0.
//
// The focus handling is left to FePickListPointerNoScroll. The list never
// deletes itself: its owner (FePickList) does, once it is closed.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/frontend/FePickListImplInterface.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiFormItem.h"

namespace Gui {
class BaseEventImpl;
}

class FePickListImplNoScroll : public FePickListImplInterface {
 public:
  enum ButtonKind : int32_t { kKind_Left = 1, kKind_Right = 2, kKind_Middle = 3 };
  struct Entry {
    Gui::Text m_Label;
    Gui::Colour m_Colour;
    uint64_t m_Id = 0;
    int32_t m_Button = -1;
    bool m_Enabled = true;
    bool m_UseColour = false;
  };
  struct ButtonRecord {
    Gui::BaseItem m_Item;
    int32_t m_Kind = 0;
    uint32_t m_Row = 0;
    int32_t m_Entry = -1;
  };
  static constexpr Gui::Colour kSecondColour = Gui::Colour::FromArgb(0xFF999190u);

  FePickListImplNoScroll(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser);
  ~FePickListImplNoScroll() override;

  void AddColouredItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint64_t Id,
                       const Gui::Colour& Colour) override;
  void AddItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint64_t Id, bool bEnabled) override;
  void AddHeading(const Gui::Text& Label) override;
  void AddObserver(FePickListObserver Observer, void* Context) override;
  void Show() override;
  void Close() override;
  bool IsClosed() const override { return m_Closed; }

  virtual void Refresh();
  virtual void FocusFirst() = 0;
  virtual void MoveFocusUp(int32_t iUser) = 0;
  virtual void MoveFocusDown(int32_t iUser) = 0;
  virtual void MoveFocusLeft(int32_t iUser) = 0;
  virtual void MoveFocusRight(int32_t iUser) = 0;

  // The page that holds the entry (an index past the end: the last entry).
  void SetPage(uint32_t uIndex);
  bool HandleFormEvent(Gui::BaseEventImpl* pEvent);
  void Notify(int32_t iEntry, int32_t iKind);

  const Gui::FormItem& GetForm() const { return m_Form; }
  const Gui::BaseItem& GetPump() const { return m_Pump; }
  const std::vector<Entry>& GetEntries() const { return m_Data; }
  const std::vector<ButtonRecord>& GetButtons() const { return m_Buttons; }
  uint32_t GetStartIndex() const { return m_uStartIndex; }
  uint32_t GetLastIndex() const { return m_uLastIndex; }
  uint32_t GetLeftCount() const { return m_NumLeft; }
  uint32_t GetMiddleCount() const { return m_NumMiddle; }
  uint32_t GetRightCount() const { return m_NumRight; }
  bool IsLocked() const { return m_Lock; }
  Gui::BaseItem ArrowUp() const;
  Gui::BaseItem ArrowDown() const;

  static bool RowButtonHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  static bool PumpHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

 protected:
  void AddEntry(Entry entry);
  uint32_t EntryCount() const { return static_cast<uint32_t>(m_Data.size()); }
  uint32_t ButtonCount() const { return static_cast<uint32_t>(m_Buttons.size()); }

  Gui::FormItem m_Form;
  std::vector<Entry> m_Data;
  std::vector<ButtonRecord> m_Buttons;
  std::vector<FePickListObserverRecord> m_Observers;
  uint32_t m_NumRows = 0;
  uint32_t m_User = 0;
  uint32_t m_NumLeft = 0;
  uint32_t m_NumMiddle = 0;
  uint32_t m_NumRight = 0;
  uint32_t m_uStartIndex = 0;
  uint32_t m_uLastIndex = 0;
  bool m_Closed = false;
  bool m_Lock = false;
  Gui::Colour m_TitleColour;
  Gui::BaseItem m_Pump;
};

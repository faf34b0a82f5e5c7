// FePickListImpl: the scrolling pick list. A dialog form with rows 0..N
// ("Button%d" full-width, "ButtonLeft%d" and "ButtonRight%d" half-width
// buttons, row N only for the entry scrolling in from below) and the
// arrows "ArrowUp" and "ArrowDown" shows a window of N consecutive entries.
// Row r shows entry floor(m_Scroll) - m_FirstRow + r; with fewer entries
// than rows the entries are centred (m_FirstRow empty rows above them).
// The window glides towards m_TargetTop on the layout events of a hidden
// "Pump" item, one step per logic tick.
//
// The focus handling is left to FePickListPointer. The list never deletes
// itself: its owner (FePickList) does, once it is closed.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "game/frontend/FePickListImplInterface.h"
#include "game/gui/GuiBaseItem.h"
#include "game/gui/GuiFormItem.h"
#include "game/gui/GuiPoint.h"

namespace Gui {
class BaseEventImpl;
class TreeItemImpl;
}  // namespace Gui

class FePickListImpl : public FePickListImplInterface {
 public:
  struct Entry {
    Gui::Text m_Label;
    Gui::Text m_RightLabel;
    Gui::Colour m_Colour;
    uint64_t m_Id = 0;
    bool m_Selectable = true;
    bool m_Enabled = true;
    bool m_UseColour = false;
  };
  struct RowPlace {
    Gui::Point m_Position;
    Gui::Point m_Size;
  };
  enum RowKind : int32_t { kKind_Button, kKind_Left, kKind_Right, kKind_Count };

  static constexpr Gui::Colour kHeadingColour = Gui::Colour::FromArgb(0xFF808080u);
  static constexpr Gui::Colour kCreateSchemeColour = Gui::Colour::FromArgb(0xFFD900BEu);
  static constexpr Gui::Colour kCreateSchemeGlyphColour = Gui::Colour::FromArgb(0xFF060606u);
  static constexpr Gui::Colour kSecondColour = Gui::Colour::FromArgb(0xFF999190u);
  static constexpr float kHeadingTitleSize = 35.0f;
  // The animation's constants.
  static constexpr float kSnap = 0.01f;
  static constexpr float kFollow = 0.3f;
  static constexpr float kRamp = 0.2f;

  // Creates the form FormId under the GUI's main root and puts it on the
  // screen manager's dialog stack for the user at once.
  FePickListImpl(Gui::Hash FormId, uint32_t uNumRows, uint32_t uUser);
  ~FePickListImpl() override;

  void AddColouredItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint64_t Id,
                       const Gui::Colour& Colour) override;
  void AddItem(const Gui::Text& Label, const Gui::Text& RightLabel, uint64_t Id, bool bEnabled) override;
  void AddHeading(const Gui::Text& Label) override;
  void AddObserver(FePickListObserver Observer, void* Context) override;
  void Show() override;
  void Close() override;
  bool IsClosed() const override { return m_Closed; }

  // Lays the rows out for m_Scroll.
  virtual void Refresh();
  virtual void FocusFirst() = 0;
  virtual void MoveFocusUp(int32_t iUser) = 0;
  virtual void MoveFocusDown(int32_t iUser) = 0;

  // The user's focus on a row's first usable button; -1 is "ArrowUp", N is
  // "ArrowDown". False when nothing usable is there.
  bool FocusRow(int32_t iUser, int32_t iRow);
  // -1 "ArrowUp", N "ArrowDown", a row, or -2 for an item of no row.
  int32_t RowOfItem(const Gui::TreeItemImpl* pItem);
  bool HandleFormEvent(Gui::BaseEventImpl* pEvent);
  void Notify(int32_t iRow, int32_t iEvent);
  // One tick of the scroll animation.
  void AnimationStep();
  void NavigateLeft(int32_t iUser) { NavigateAcross(iUser, kKind_Right, kKind_Left); }
  void NavigateRight(int32_t iUser) { NavigateAcross(iUser, kKind_Left, kKind_Right); }

  const Gui::FormItem& GetForm() const { return m_Form; }
  const Gui::BaseItem& GetPump() const { return m_Pump; }
  uint32_t GetNumRows() const { return m_NumRows; }
  uint32_t GetFirstRow() const { return m_FirstRow; }
  int32_t GetTargetTop() const { return m_TargetTop; }
  void SetTargetTop(int32_t iTop) { m_TargetTop = iTop; }
  float GetScroll() const { return m_Scroll; }
  float GetScrollSpeed() const { return m_ScrollSpeed; }
  bool IsLocked() const { return m_Lock; }
  const std::vector<Entry>& GetEntries() const { return m_Data; }
  uint32_t GetEntryCount() const { return static_cast<uint32_t>(m_Data.size()); }
  Gui::Colour GetTitleColour() const { return m_TitleColour; }
  // A row's item of a kind (empty when the form has none).
  Gui::BaseItem RowItem(uint32_t uRow, RowKind eKind) const;
  Gui::BaseItem ArrowUp() const;
  Gui::BaseItem ArrowDown() const;

  static bool RowButtonHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);
  static bool PumpHandler(Gui::BaseItemImpl* pItem, Gui::BaseEventImpl* pEvent);

 protected:
  // The entry a row shows (may lie outside the table).
  int32_t EntryOfRow(int32_t iRow) const {
    return static_cast<int32_t>(m_Scroll) - static_cast<int32_t>(m_FirstRow) + iRow;
  }
  bool IsSelectableEntry(int32_t iEntry) const {
    return iEntry >= 0 && iEntry < static_cast<int32_t>(m_Data.size()) && m_Data[iEntry].m_Selectable;
  }
  void FocusChild(int32_t iUser, const Gui::BaseItem& item);
  void AddEntry(Entry entry);

  Gui::FormItem m_Form;
  uint32_t m_NumRows = 0;
  int32_t m_ScrollDownRow = 0;
  uint32_t m_User = 0;
  uint32_t m_FirstRow = 0;
  bool m_Lock = false;
  int32_t m_TargetTop = 0;
  float m_Scroll = 0.0f;
  float m_ScrollSpeed = 0.0f;
  std::vector<Entry> m_Data;
  std::vector<FePickListObserverRecord> m_Observers;
  bool m_Closed = false;
  uint8_t m_TitleSize = 0;
  Gui::Colour m_TitleColour;
  Gui::BaseItem m_Pump;
  std::vector<RowPlace> m_Places[kKind_Count];

 private:
  // From a focused item of one kind to the usable item of the other kind
  // in its row.
  void NavigateAcross(int32_t iUser, RowKind eFrom, RowKind eTo);
  void PlaceRowItem(const Gui::BaseItem& item, RowKind eKind, uint32_t uRow, float fFraction);
  void HideItem(const Gui::BaseItem& item);
  // The names of every row's three items, made once.
  std::vector<Gui::Hash> m_RowNames[kKind_Count];
  Gui::Text m_CreateSchemeText;
  Gui::Text m_EntryMesh;
  Gui::Text m_HeadingMesh;
};

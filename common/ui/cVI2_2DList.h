// cVI2_2DList: the scrolling list of the front end. It shows the elements of
// its value store in a fixed pool of rows cloned from a row template (a menu
// item), one per visible row plus one, and scrolls by moving its data window
// (m_NDSDataIndex, the first element shown) and a pixel offset: rows that
// leave one end of the window move to the other end and fetch their element
// again. A focus highlight follows the cursor row while the list has focus
// and a selection highlight the row of the store's current element; three
// colour sets tint the rows by state. Up, down, the pointer and the wheel
// move the cursor; accept commits the element under it through the data
// binding, optionally vetoed by a lock callback.
//
// The rows and highlights are items of the owner scene; the list keeps
// plain pointers to them. Main thread only (the 2-D system's update and
// render).
#pragma once

#include <cstdint>
#include <vector>

#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_PCListFrame.h"

class cVI2_2DMenu;

class cVI2_2DList : public cVI2_PCListFrame {
 public:
  // The largest row pool a template may give.
  static constexpr int32_t kMaxRows = 999;
  // The event each clone plays to its end when it is made.
  static constexpr int32_t kEventCreate = 2;

  cVI2_2DList();
  ~cVI2_2DList() override;

  XIDBase* Clone() const override;
  uint16_t GetType() const override { return VI2UI_TYPE_LIST; }
  void Reset() override;
  void Render() override;
  bool OnFocus() override;
  bool OnFocusLost() override;
  bool CanTakeFocus() const override;
  void OnPointerMoved(float fX, float fY) override;
  bool OnScrollAction7(bool bPressed, float fValue) override;
  bool OnScrollAction8(bool bPressed, float fValue) override;
  bool OnScrollAction9(bool bPressed, float fValue) override;
  bool OnScrollAction10(bool bPressed, float fValue) override;
  bool OnUp(bool bPressed, float fValue) override;
  bool OnDown(bool bPressed, float fValue) override;
  bool OnAccept(bool bPressed, int32_t iUser) override;
  bool OnPointerAccept(float fX, float fY, bool bPressed) override;
  bool OnListAccept(bool bPressed) override;
  bool OnWheel(float fAmount) override;
  bool OnScrollVector(float, float, float) override { return false; }
  bool OnDragUpdate(float, float) override { return false; }
  bool SaveJSON(Json::Value& value) override;
  bool LoadJSON(const Json::Value& value) override;
  cNDS_Store* GetDataList() override { return &m_Store; }
  int32_t GetDataTable() const override { return m_CursorRow; }
  void SetNDSDataIndex(int32_t i) override;
  bool RefreshData() override;
  bool HasNoValue() const override { return false; }
  bool IsActivated() const override { return m_bActivated != 0; }
  void AfterRefresh() override { m_bActivated = 0; }
  void SetActivated(bool b) override { m_bActivated = b ? 1 : 0; }
  bool SendValueTo(XID targetID) override;
  void ReplaceID(XID oldID, XID newID, bool bKeepTree) override;
  bool StepUp(bool bPressed, int32_t n) override;
  bool StepDown(bool bPressed, int32_t n) override;
  void SetCursorRow(int32_t iRow) override;
  void SetScrollOffset(float fOffset) override;

  // --- the list's own operations
  // The item the rows hang under; its height sets the row count.
  virtual cVI2_2DP* GetRowContainer() { return this; }
  // At the first or last element an up or down move is left to the focus
  // system.
  virtual bool PassesFocusAtEnds() const { return true; }
  virtual bool CommitSelection(bool bSetHinge);
  virtual uint32_t* GetLocalFieldID() { return &m_NDSLocalFieldID; }
  // The row, focus and selection templates are left out of data refresh.
  virtual void MarkTemplates();
  virtual void BuildRows(float fYOffset);
  virtual void DestroyRows();
  virtual void RemoveRows();
  virtual void PlaceFocusHighlight();
  virtual void ApplyStateColours();
  // Editing mode: the rows go and the outline is drawn; false in the game.
  virtual bool DrawEditorOutline();

  cVI2_2DMenu* GetRowTemplate();
  void SelectRow(int32_t iRow);
  // A row whose template is bound to a field of its own is pressed as a
  // button is: Enter, or a click's release on it, primes that field as the
  // player's action with the row as the item (its element as the row's user
  // data) in place of the list's commit. A list whose rows have no field
  // keeps its commit on Enter and its cursor move on a click. False when the
  // row has no field or shows no element.
  bool PressRow(int32_t iRow);
  // The field of the row at that place of the pool; none for a row
  // without one, or past the elements.
  XID RowFieldOf(int32_t iRow) const;
  void PlaceSelectionHighlight();
  void ScrollRows(int32_t iCount);
  // Each row carries the id of the element it shows as its user data and
  // its context (none past the last element), and the element's place as
  // its data index, so that the fields of the items inside a row (data
  // parent the row, offset 0) know whose row it is; a row whose element
  // changed is marked data-changed, so that the items that read it ask
  // again.
  void TagRows();
  // The position the next refresh of changed data restores.
  void StorePendingPosition();
  // The scroll state begun again where the list stands: the first shown
  // element stays, the cursor and the current element go to it, the data
  // are read again at the next refresh and the scroll bar takes the list's
  // shown and total counts.
  void ResetScrollState();
  // A move up or down from an item inside one of the rows (a drop-down of
  // a row, say): the same item of the row above or below; from the first
  // shown row while elements lie above, or the last shown row while
  // elements lie below, the window moves by one element and the item of
  // the row now shown there. Null when the item is in none of the rows or
  // no element lies that way (the move is then the focus system's).
  cVI2_2DP* StepRowItem(const cVI2_2DP* pItem, bool bDown);
  // The list whose row holds the item, or null.
  static cVI2_2DList* FindListOfRowItem(const cVI2_2DP* pItem);
  // The row at that place of the pool while it shows an element, or null.
  cVI2_2DP* RowAt(int32_t iRow) const;

  bool AreRowsBuilt() const { return m_bRowsBuilt != 0; }
  const std::vector<cVI2_2DP*>& GetRows() const { return m_Rows; }
  cVI2_2DP* GetFocusHighlight() const { return m_pFocusHighlight; }
  cVI2_2DP* GetSelectionHighlight() const { return m_pSelectHighlight; }
  float GetHeaderOffset() const { return m_HeaderOffset; }
  // The store's current element (its cursor 0), -1 without a typed store.
  int32_t GetCurrentElement() const;
  // The value of the store's current element.
  XID GetCurrentValue() const;

  uint32_t m_TemplateID = 0;
  uint32_t m_FocusTemplateID = 0;
  uint32_t m_SelectTemplateID = 0;
  uint32_t m_NDSLocalFieldID = 0;
  float m_DefaultStateColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_SelectedStateColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_FocusedStateColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

 protected:
  bool IsDropDown() const { return GetType() == VI2UI_TYPE_DROPDOWN; }
  // The item part, the three template ids, the twelve colours and the
  // commit field (what a clone of a list starts from).
  void CopyListFrom(const cVI2_2DList& other);
  void RecordDirtyAction();
  // SetNDSDataIndex(0), SetFrameValue(0), SetCursorRow(0), data-dirty.
  void ResetToTop();
  void SyncScrollBar();
  // Whether a fill's current entry (the store's current index) is shown
  // (cNDS_Store::TakesCurrentOnFill against the previous fill's).
  bool TakesFilledCurrent(bool bOpening) const { return m_Store.TakesCurrentOnFill(bOpening, m_FilledCurrent); }
  // Shows element e as the selected element under the cursor: the window
  // iFirst stays when it shows e, else it starts at e (no further than the
  // last whole window). Commits nothing.
  void OpenOnElement(int32_t e, int32_t iFirst);
  void PlayHighlight() const;
  void PlayClicked() const;
  // A clone of the template with ids of its own and their references
  // remapped, registered in the scene; null (reported) when the clone or
  // any of its items got no id.
  cVI2_2DP* CloneTemplate(const cVI2_2DP* pTemplate, const char* pszReport);
  // The clone's items renamed after the template's: every reference in the
  // clone's subtree to an item of the template's subtree names the clone's.
  static void RemapSubtree(const cVI2_2DP* pSource, cVI2_2DP* pClone);
  // Fills the style's sounds into empty sound names.
  void FillStyleSounds();
  // Places an item on a row at (0, 0) with the row's world transform.
  static void AttachToRow(cVI2_2DP* pItem, cVI2_2DP* pRow);
  void DrawOutline();
  void BuildHighlight(uint32_t uTemplateID, bool bSelection);

  uint8_t m_bRowsBuilt = 0;
  uint8_t m_bActivated = 0;
  cVI2_2DMenu* m_pRowTemplate = nullptr;
  std::vector<cVI2_2DP*> m_Rows;
  cNDS_Store m_Store;
  cVI2_2DP* m_pFocusHighlight = nullptr;
  cVI2_2DP* m_pSelectHighlight = nullptr;
  float m_HeaderOffset = 0.0f;
  uint8_t m_bPending = 0;
  int32_t m_PendingFirst = 0;
  int32_t m_PendingFrame = 0;
  int32_t m_PendingRow = 0;
  // The entry the data last asked the list to select (the store's current
  // index at the last fill; -1 for none).
  int32_t m_FilledCurrent = -1;
};

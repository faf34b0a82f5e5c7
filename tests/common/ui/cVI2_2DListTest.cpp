// The list: its pool of rows, the layout and scrolling of its data window,
// the state colours, the cursor's moves, the commit and the data refresh.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VI2ListTestSupport.h"
#include "common/ui/cVI2_2DDropDown.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_PCSelector.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace cVI2_2DListTestCases {

using vi2listtest::Element;
using vi2listtest::g_Commits;
using vi2listtest::ListStage;

class CVI22DListTest : public ListStage {
 protected:
  static int32_t ActiveRows(const cVI2_2DList* pList) {
    int32_t n = 0;
    for (const cVI2_2DP* pRow : pList->GetRows()) n += (pRow && pRow->IsActiveWithParents()) ? 1 : 0;
    return n;
  }
  // The red of a row's tint: the tests give the three colours distinct reds.
  static float Red(const cVI2_2DP* pRow) { return const_cast<cVI2_2DP*>(pRow)->GetColours().GetCorner(0).r; }
  static void TintByState(cVI2_2DList* pList) {
    pList->m_DefaultStateColour[0] = 0.1f;
    pList->m_SelectedStateColour[0] = 0.2f;
    pList->m_FocusedStateColour[0] = 0.3f;
  }
};

TEST_F(CVI22DListTest, ThePoolIsTheVisibleRowsPlusOneEachRowBoundToItsPlaceInTheWindow) {
  struct Case {
    float fListHeight;
    float fRowHeight;
    size_t uRows;
    int32_t iRowHeight;
  };
  const Case cases[] = {
      {100.0f, 30.0f, 4, 30},    // 3 whole rows and a part
      {90.0f, 30.0f, 4, 30},     // whole rows: still one spare
      {100.0f, 30.5f, 4, 30},    // the row height is whole pixels, the layout the template's
      {100.0f, 1.5f, 0, 0},      // too low a template builds nothing
      {5000.0f, 2.0f, 999, 2},   // the pool never passes 999 rows
  };
  uint16_t uIndex = 9000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fListHeight);
    cVI2_2DList* pList = MakeList(c.fListHeight, c.fRowHeight, uIndex);
    uIndex = static_cast<uint16_t>(uIndex + 2);
    ASSERT_NE(pList, nullptr);
    Refill(pList, 10);
    EXPECT_EQ(pList->GetNDSDataMaxElements(), 10);
    ASSERT_EQ(pList->GetRows().size(), c.uRows);
    EXPECT_EQ(pList->AreRowsBuilt(), c.uRows > 0);
    if (c.uRows == 0) continue;
    EXPECT_EQ(pList->GetRowHeight(), c.iRowHeight);
    EXPECT_EQ(pList->GetRowCount(), static_cast<int32_t>(c.uRows));
    EXPECT_FALSE(m_pTemplate->IsActiveWithParents());
    for (size_t i = 0; i < c.uRows; ++i) {
      const cVI2_2DP* pRow = pList->GetRows()[i];
      ASSERT_NE(pRow, nullptr);
      EXPECT_EQ(pRow->GetParent(), pList);
      EXPECT_EQ(m_pScene->GetItem(pRow->GetID().GetIndex()), pRow);
      EXPECT_NE(pRow->GetID().GetIndex(), m_pTemplate->GetID().GetIndex());
      EXPECT_EQ(const_cast<cVI2_2DP*>(pRow)->GetNDSID().m_DataParentID, pList->GetID());
      EXPECT_EQ(const_cast<cVI2_2DP*>(pRow)->GetNDSID().m_OffsetIndex, static_cast<int32_t>(i));
      EXPECT_TRUE(pRow->GetFlags() & cVI2_2DP::kFlagGenerated);
    }
    // Rows stack downwards from the top, a template height apart.
    if (c.uRows > 1) {
      EXPECT_FLOAT_EQ(pList->GetRows()[0]->GetY() - pList->GetRows()[1]->GetY(), c.fRowHeight);
    }
  }
}

TEST_F(CVI22DListTest, ARowsItemsReferToTheirOwnRowNotToTheTemplate) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  // The template's label sends to the template's icon.
  cVI2_2DP* pLabel = Make(40, 0.0f, 0.0f, 10.0f, 10.0f, m_pTemplate->GetID().ToU32());
  cVI2_2DP* pIcon = Make(41, 0.0f, 0.0f, 10.0f, 10.0f, m_pTemplate->GetID().ToU32());
  pLabel->GetNDSID().m_SendToID = pIcon->GetID();
  Refill(pList, 5);
  ASSERT_EQ(pList->GetRows().size(), 4u);
  for (cVI2_2DP* pRow : pList->GetRows()) {
    cVI2_2DP* pRowLabel = pRow->GetFirstChild();
    ASSERT_NE(pRowLabel, nullptr);
    cVI2_2DP* pRowIcon = pRowLabel->GetNext();
    ASSERT_NE(pRowIcon, nullptr);
    EXPECT_EQ(pRowLabel->GetNDSID().m_SendToID, pRowIcon->GetID());
    EXPECT_EQ(m_pScene->GetItem(pRowIcon->GetID().GetIndex()), pRowIcon);
  }
  EXPECT_EQ(pLabel->GetNDSID().m_SendToID, pIcon->GetID());
}

TEST_F(CVI22DListTest, AnEmptyStoreShowsNoRowAndNoHighlightAndTakesFocusOnlyWhenAlwaysFocusable) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  cVI2_2DP* pFocus = Make(30, 0.0f, 0.0f, 200.0f, 30.0f);
  cVI2_2DP* pSelect = Make(31, 0.0f, 0.0f, 200.0f, 30.0f);
  pList->m_FocusTemplateID = pFocus->GetID().ToU32();
  pList->m_SelectTemplateID = pSelect->GetID().ToU32();
  Refill(pList, 3);
  ASSERT_NE(pList->GetFocusHighlight(), nullptr);
  ASSERT_NE(pList->GetSelectionHighlight(), nullptr);
  pList->SetFocused(true);
  pList->Render();
  EXPECT_EQ(ActiveRows(pList), 3);
  EXPECT_TRUE(pList->GetFocusHighlight()->IsActiveWithParents());
  EXPECT_TRUE(pList->GetSelectionHighlight()->IsActiveWithParents());

  Refill(pList, 0);
  pList->Render();
  EXPECT_EQ(ActiveRows(pList), 0);
  EXPECT_FALSE(pList->GetFocusHighlight()->GetFlags() & cVI2_2DP::kFlagActive);
  EXPECT_FALSE(pList->GetSelectionHighlight()->GetFlags() & cVI2_2DP::kFlagActive);
  EXPECT_TRUE(pList->CanTakeFocus());  // always focusable after a reset
  pList->SetAlwaysFocusable(false);
  EXPECT_FALSE(pList->CanTakeFocus());
  Refill(pList, 2);
  EXPECT_TRUE(pList->CanTakeFocus());
}

TEST_F(CVI22DListTest, TheCursorStaysInTheWholeRowsAndTheWindowMovesByWholeRows) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  Refill(pList, 10);
  // Down through the list and back: the cursor never leaves rows 0..2 and
  // the window's element is the store's current one.
  for (int32_t i = 1; i < 10; ++i) {
    EXPECT_TRUE(pList->OnDown(true, 0.0f)) << i;
    EXPECT_GE(pList->GetCursorRow(), 0);
    EXPECT_LE(pList->GetCursorRow(), 2);
    EXPECT_EQ(pList->GetNDSDataIndex() + pList->GetCursorRow(), i);
    EXPECT_EQ(pList->GetCurrentElement(), i);
    EXPECT_EQ(pList->GetCurrentValue(), Element(i));
  }
  EXPECT_EQ(pList->GetNDSDataIndex(), 7);
  // The last element: the move is the focus system's.
  EXPECT_FALSE(pList->OnDown(true, 0.0f));
  EXPECT_EQ(pList->GetCurrentElement(), 9);
  for (int32_t i = 8; i > 0; --i) EXPECT_TRUE(pList->OnUp(true, 0.0f)) << i;
  EXPECT_EQ(pList->GetCurrentElement(), 1);
  // The first element reached from row 0 of the window top.
  EXPECT_FALSE(pList->OnUp(true, 0.0f));
  EXPECT_EQ(pList->GetNDSDataIndex(), 0);
  EXPECT_EQ(pList->GetCursorRow(), 0);
  // Releases do nothing and are taken.
  EXPECT_TRUE(pList->OnDown(false, 0.0f));
  EXPECT_EQ(pList->GetCurrentElement(), 0);

  // A scroll offset follows the window in whole rows, the remainder shifts.
  pList->SetScrollOffset(95.0f);
  EXPECT_EQ(pList->GetNDSDataIndex(), 3);
  EXPECT_FLOAT_EQ(pList->GetScrollOffset(), 95.0f);
  // A part-scrolled window lets the cursor reach the last pool row.
  pList->SetCursorRow(9);
  EXPECT_EQ(pList->GetCursorRow(), 3);
  pList->SetScrollOffset(90.0f);
  pList->SetCursorRow(9);
  EXPECT_EQ(pList->GetCursorRow(), 2);
}

TEST_F(CVI22DListTest, TheCurrentElementsRowIsSelectedEvenUnderTheCursorAndAHoveredRowIsFocused) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  TintByState(pList);
  Refill(pList, 6);
  pList->OnDown(true, 0.0f);  // element 1, cursor row 1
  pList->Render();
  const auto& rows = pList->GetRows();
  EXPECT_FLOAT_EQ(Red(rows[0]), 0.1f);
  EXPECT_FLOAT_EQ(Red(rows[1]), 0.2f);  // current and cursor
  EXPECT_FLOAT_EQ(Red(rows[2]), 0.1f);
  // A hover moves only the cursor row.
  pList->SetCursorRow(2);
  pList->Render();
  EXPECT_FLOAT_EQ(Red(rows[1]), 0.2f);
  EXPECT_FLOAT_EQ(Red(rows[2]), 0.3f);
  EXPECT_EQ(pList->GetCurrentElement(), 1);
  // Rows past the last element are switched off.
  Refill(pList, 2);
  pList->Render();
  EXPECT_EQ(ActiveRows(pList), 2);
}

TEST_F(CVI22DListTest, APointerOverARowPutsTheCursorThereAndOnlyAReleaseSelectsIt) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  TintByState(pList);
  Refill(pList, 8);
  Place();
  // The list's top in pointer coordinates (y down).
  const float fTop = m_p2D->GetUIHeight() * 0.5f - pList->GetFinalPos()[1] - 50.0f;
  struct Case {
    float fY;
    int32_t iRow;
  };
  // Row 1's middle, the last whole row, the part-shown row (held to row 2
  // while the window is not part-scrolled), and above or below the list
  // (no change).
  const Case cases[] = {{fTop + 45.0f, 1}, {fTop + 75.0f, 2}, {fTop + 100.0f, 2}, {fTop - 5.0f, 2},
                        {fTop + 200.0f, 2}, {fTop + 1.0f, 0}};
  for (const Case& c : cases) {
    pList->OnPointerMoved(0.0f, c.fY);
    EXPECT_EQ(pList->GetCursorRow(), c.iRow) << c.fY - fTop;
  }
  pList->OnPointerMoved(0.0f, fTop + 75.0f);
  EXPECT_EQ(pList->GetCurrentElement(), 0);
  pList->Render();
  EXPECT_FLOAT_EQ(Red(pList->GetRows()[2]), 0.3f);  // hovered
  EXPECT_FLOAT_EQ(Red(pList->GetRows()[0]), 0.2f);  // still the current element
  EXPECT_TRUE(pList->OnPointerAccept(0.0f, fTop + 75.0f, false));
  EXPECT_EQ(pList->GetCurrentElement(), 2);

  // With the pointer's button held (a drag) the cursor stays where it is;
  // let go, the hover moves it again.
  cVI2_InputSystem& input = m_p2D->GetInputSystem();
  constexpr int32_t kPrimaryAction = 7;
  constexpr uint32_t kPrimaryChannel = 47;
  ASSERT_TRUE(input.BindActionAllUsers(kPrimaryAction, kPrimaryChannel, true));
  input.FeedChannel(0, kPrimaryChannel, 1.0f);
  ASSERT_TRUE(input.GetFlags() & cVI2_InputSystem::kFlagPrimaryHeld);
  pList->OnPointerMoved(0.0f, fTop + 45.0f);
  EXPECT_EQ(pList->GetCursorRow(), 2);
  input.FeedChannel(0, kPrimaryChannel, 0.0f);
  input.FeedChannel(0, kPrimaryChannel, 0.0f);
  ASSERT_FALSE(input.GetFlags() & cVI2_InputSystem::kFlagPrimaryHeld);
  pList->OnPointerMoved(0.0f, fTop + 45.0f);
  EXPECT_EQ(pList->GetCursorRow(), 1);
}

TEST_F(CVI22DListTest, ScrollingByThePoolRefetchesEveryRowAndByOneMovesOnlyTheTopRowToTheBottom) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  Refill(pList, 20);
  const std::vector<cVI2_2DP*> before = pList->GetRows();
  ASSERT_EQ(before.size(), 4u);
  auto clean = [&]() {
    for (cVI2_2DP* pRow : pList->GetRows()) pRow->ClearDirty(0xFFu);
  };
  auto dirty = [](const cVI2_2DP* pRow, uint32_t uBit) { return (pRow->GetDirtyFlags() & uBit) != 0; };

  clean();
  pList->ScrollRows(1);
  EXPECT_EQ(pList->GetNDSDataIndex(), 1);
  const auto& after = pList->GetRows();
  EXPECT_EQ(after[0], before[1]);
  EXPECT_EQ(after[2], before[3]);
  EXPECT_EQ(after[3], before[0]);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(after[i]->GetNDSID().m_OffsetIndex, static_cast<int32_t>(i));
    EXPECT_TRUE(dirty(after[i], cVI2_2DP::kDirtyData));
    // Only the row that moved shows another element.
    EXPECT_EQ(dirty(after[i], cVI2_2DP::kDirtyAppearance), i == 3) << i;
  }

  clean();
  pList->ScrollRows(-1);
  EXPECT_EQ(pList->GetRows(), before);
  EXPECT_TRUE(dirty(pList->GetRows()[0], cVI2_2DP::kDirtyAppearance));
  EXPECT_FALSE(dirty(pList->GetRows()[1], cVI2_2DP::kDirtyAppearance));

  clean();
  pList->ScrollRows(4);
  EXPECT_EQ(pList->GetNDSDataIndex(), 4);
  EXPECT_EQ(pList->GetRows(), before);
  for (const cVI2_2DP* pRow : pList->GetRows()) EXPECT_TRUE(dirty(pRow, cVI2_2DP::kDirtyAppearance | cVI2_2DP::kDirtyData));

  // The window stops where the last element fills the last whole row, and
  // never goes above the top.
  pList->ScrollRows(100);
  EXPECT_EQ(pList->GetNDSDataIndex(), 17);
  pList->ScrollRows(-100);
  EXPECT_EQ(pList->GetNDSDataIndex(), 0);
}

// Each row carries the element it shows as its user data, which the fields
// of the items inside a row read to know whose row it is; a row past the
// last element carries none, and a scroll or a refresh that changes the
// window tags the rows again.
TEST_F(CVI22DListTest, EachRowCarriesTheElementItShowsAsItsUserData) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  Refill(pList, 6);
  auto expectTags = [&](int32_t iFirst, int32_t iCount) {
    const auto& rows = pList->GetRows();
    ASSERT_EQ(rows.size(), 4u);
    for (int32_t i = 0; i < 4; ++i)
      EXPECT_EQ(rows[static_cast<size_t>(i)]->GetUserData(), iFirst + i < iCount ? Element(iFirst + i) : XID())
          << "row " << i << " from element " << iFirst;
  };
  expectTags(0, 6);
  // Downs past the window's last whole row move the window: the rows show
  // its elements.
  for (int32_t i = 0; i < 5; ++i) pList->OnDown(true, 0.0f);
  ASSERT_EQ(pList->GetNDSDataIndex(), 3);
  expectTags(3, 6);
  for (int32_t i = 0; i < 5; ++i) pList->OnUp(true, 0.0f);
  ASSERT_EQ(pList->GetNDSDataIndex(), 0);
  expectTags(0, 6);
  pList->ScrollRows(1);
  expectTags(1, 6);
  pList->ScrollRows(-1);
  expectTags(0, 6);
  pList->ScrollRows(4);  // the whole pool
  expectTags(pList->GetNDSDataIndex(), 6);
  Refill(pList, 2);
  expectTags(pList->GetNDSDataIndex(), 2);
  EXPECT_EQ(pList->GetRows()[3]->GetUserData(), XID()) << "past the last element";
}

// An item inside the row template whose data parent is the template (offset
// 0) reads, in each row, that row's element as its context.
TEST_F(CVI22DListTest, AnItemInsideARowReadsTheRowsElementAsItsContext) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  cVI2_2DP* pText = m_pScene->CreateItem(VI2UI_TYPE_TEXT, XID(VI2UI_TYPE_TEXT, 9100).ToU32(), m_pTemplate->GetID().ToU32());
  ASSERT_NE(pText, nullptr);
  cNDS_ID& binding = pText->GetNDSID();
  binding.m_FieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField);
  binding.m_DataParentID = m_pTemplate->GetID();
  binding.m_OffsetIndex = 0;
  Refill(pList, 3);
  const auto& rows = pList->GetRows();
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    cVI2_2DP* pChild = rows[i]->GetFirstChild();
    ASSERT_NE(pChild, nullptr) << i;
    ASSERT_NE(pChild, pText) << "the row's own copy";
    EXPECT_EQ(pChild->GetNDSID().m_DataParentID, rows[i]->GetID()) << "the copy reads its own row";
    EXPECT_TRUE(rows[i]->m_bDataChanged) << "a row whose element changed";
    g_Commits.clear();
    pChild->MarkDirty(cVI2_2DP::kDirtyData);
    pChild->RefreshData();
    ASSERT_EQ(g_Commits.size(), 1u) << i;
    EXPECT_EQ(g_Commits[0].context, Element(static_cast<int32_t>(i))) << i;
  }
}

// A mark inside a row (a menu bound to its row's element, as "New" beside a
// category) with an activator that must answer true: each shown row's copy
// asks with its own row's element and shows where the answer is yes, and
// follows the answer when the rows are refetched. Asked with no element, the
// mark would be hidden in every row.
namespace {
XID g_MarkedElement;  // the one element the mark's activator answers yes for
std::vector<XID> g_MarkAsked;
int MarkActivator(const XID& context, cVI2_2DP*) {
  g_MarkAsked.push_back(context);
  return context.IsValid() && context == g_MarkedElement ? 1 : 0;
}
}  // namespace

TEST_F(CVI22DListTest, AMarkInARowIsShownByItsActivatorAskedWithTheRowsElement) {
  cVI2_CBSystem& db = m_p2D->GetCallbackSystem();
  const std::string strDB =
      "{\"ACTIVATOR\": {\"count\": 2, \"CB_[1]\": {\"m_ID:Index\": 1, \"m_GlobalID:Index\": 11, "
      "\"m_Type\": 5, \"m_Name\": \"Marked\"}}}";
  ASSERT_TRUE(db.LoadFromText(strDB.data(), static_cast<uint32_t>(strDB.size()), "callbacks.jsn"));
  ASSERT_TRUE(db.GetRegistry().RegisterCallback(&MarkActivator,
                                                static_cast<int32_t>(XID(VI2CB_RUNTIMECALLBACK, 11).ToU32()),
                                                static_cast<int32_t>(XID(VI2CB_ACTIVATOR, 1).ToU32())));
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  auto* pMark = static_cast<cVI2_2DMenu*>(
      m_pScene->CreateItem(VI2UI_TYPE_MENU, XID(VI2UI_TYPE_MENU, 9200).ToU32(), m_pTemplate->GetID().ToU32()));
  ASSERT_NE(pMark, nullptr);
  Json::Value block;
  Json::Reader().parse("{\"general\": {\"m_id\": " + std::to_string(pMark->GetID().ToU32()) +
                           "}, \"mnu\": {\"m_ActivatorID\": " +
                           std::to_string(XID(VI2CB_ACTIVATOR, 1).ToU32()) + ", \"m_ActivatorState\": true}}",
                       block);
  ASSERT_TRUE(pMark->LoadJSON(block));
  pMark->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
  cNDS_ID& binding = pMark->GetNDSID();
  binding.m_FieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField);
  binding.m_DataParentID = m_pTemplate->GetID();
  binding.m_OffsetIndex = 0;

  const auto MarkOf = [](const cVI2_2DP* pRow) { return pRow->GetFirstChild(); };
  struct Case {
    int32_t iMarked;  // the element the activator says yes for
    int32_t iTop;     // the first element shown
  } const kCases[] = {{1, 0}, {0, 0}, {4, 2}, {-1, 0}};
  Refill(pList, 6);
  const auto& rows = pList->GetRows();
  ASSERT_EQ(rows.size(), 4u);
  for (const Case& c : kCases) {
    g_MarkedElement = c.iMarked >= 0 ? Element(c.iMarked) : XID();
    pList->SetNDSDataIndex(c.iTop);
    pList->Render();
    g_MarkAsked.clear();
    m_pScene->Update(0.0, 1.0f);
    for (size_t i = 0; i < rows.size(); ++i) {
      const cVI2_2DP* pRowMark = MarkOf(rows[i]);
      ASSERT_NE(pRowMark, nullptr);
      ASSERT_NE(pRowMark, pMark) << "the row's own copy";
      const int32_t iElement = c.iTop + static_cast<int32_t>(i);
      EXPECT_EQ(pRowMark->HasFlags(cVI2_2DP::kFlagActive), iElement == c.iMarked)
          << "marked " << c.iMarked << ", row " << i;
    }
    EXPECT_NE(std::find(g_MarkAsked.begin(), g_MarkAsked.end(), Element(c.iTop)), g_MarkAsked.end())
        << "the top row's mark asks with the top row's element";
  }
}

// Items that take the focus inside the rows (two cells, the second inside a
// menu of the row): Up and Down from one go to the same cell of the next
// row that way; from the first or last shown row the window moves by one
// element and the cell of the row now at that place is the one; past the
// first or last element, or for an item in no row, there is no step (the
// focus system's own move then applies).
TEST_F(CVI22DListTest, AnItemOfARowStepsToTheSameItemOfTheNextRowAndScrollsPastTheShownRows) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  Make(40, -50.0f, 0.0f, 40.0f, 20.0f, m_pTemplate->GetID().ToU32());
  cVI2_2DP* pBox = m_pScene->CreateItem(VI2UI_TYPE_MENU, XID(VI2UI_TYPE_MENU, 41).ToU32(), m_pTemplate->GetID().ToU32());
  ASSERT_NE(pBox, nullptr);
  cVI2_2DP* pTemplateCell = Make(42, 0.0f, 0.0f, 40.0f, 20.0f, pBox->GetID().ToU32());
  Refill(pList, 10);
  pList->Render();
  ASSERT_EQ(pList->GetRows().size(), 4u);
  EXPECT_EQ(cVI2_2DList::FindListOfRowItem(pTemplateCell), nullptr) << "the template's own cell is in no row";
  EXPECT_EQ(pList->StepRowItem(pTemplateCell, true), nullptr);
  // The second cell of a row: its menu's first child.
  auto cell = [&](size_t uRow) { return pList->GetRows()[uRow]->GetFirstChild()->GetNext()->GetFirstChild(); };
  ASSERT_NE(cell(0), nullptr);
  EXPECT_EQ(cVI2_2DList::FindListOfRowItem(cell(0)), pList);

  EXPECT_EQ(pList->StepRowItem(cell(0), true), cell(1));
  EXPECT_EQ(pList->StepRowItem(cell(2), false), cell(1));
  EXPECT_EQ(pList->GetNDSDataIndex(), 0);
  EXPECT_EQ(pList->StepRowItem(cell(0), false), nullptr) << "nothing above the first element";

  // The fourth row is the last shown: Down scrolls, and the cell is the
  // fourth row's again, which now shows the fifth element.
  cVI2_2DP* pNext = pList->StepRowItem(cell(3), true);
  EXPECT_EQ(pList->GetNDSDataIndex(), 1);
  EXPECT_EQ(pNext, cell(3));
  EXPECT_EQ(pList->GetRows()[3]->GetUserData(), Element(4));
  for (int32_t i = 0; i < 5; ++i) ASSERT_NE(pList->StepRowItem(cell(3), true), nullptr) << i;
  EXPECT_EQ(pList->GetNDSDataIndex(), 6);
  EXPECT_EQ(pList->GetRows()[3]->GetUserData(), Element(9));
  EXPECT_EQ(pList->StepRowItem(cell(3), true), nullptr) << "nothing below the last element";
  EXPECT_EQ(pList->GetNDSDataIndex(), 6);

  // Up from the first row scrolls back one element at a time.
  cVI2_2DP* pAbove = pList->StepRowItem(cell(0), false);
  EXPECT_EQ(pAbove, cell(0));
  EXPECT_EQ(pList->GetNDSDataIndex(), 5);
  EXPECT_EQ(pList->GetRows()[0]->GetUserData(), Element(5));

  // Fewer elements than rows: the last element's row is the last shown.
  Refill(pList, 3);
  pList->Render();
  ASSERT_EQ(pList->GetNDSDataIndex(), 0);
  EXPECT_EQ(pList->StepRowItem(cell(1), true), cell(2));
  EXPECT_EQ(pList->StepRowItem(cell(2), true), nullptr);
  EXPECT_EQ(pList->GetNDSDataIndex(), 0);
}

TEST_F(CVI22DListTest, AcceptCommitsTheElementUnderTheCursorThroughTheCommitField) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  cVI2_2DP* pTarget = Make(30, 0.0f, 0.0f);
  pList->GetNDSID().m_SendToOnAcceptID = pTarget->GetID();
  Refill(pList, 6);
  pList->OnDown(true, 0.0f);
  pList->OnDown(true, 0.0f);

  // Without a commit field the row is selected and nothing is written.
  EXPECT_FALSE(pList->OnAccept(true, 0));
  EXPECT_TRUE(pList->OnAccept(false, 0));
  EXPECT_TRUE(g_Commits.empty());
  EXPECT_EQ(pList->GetCurrentElement(), 2);

  pList->m_NDSLocalFieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField).ToU32();
  pTarget->SetNDSGlobalContext(0);
  EXPECT_FALSE(pList->OnAccept(false, 0));  // no exit to take
  ASSERT_EQ(g_Commits.size(), 1u);
  EXPECT_EQ(g_Commits[0].context, Element(2));
  EXPECT_EQ(g_Commits[0].iIndex, 2);
  EXPECT_TRUE(g_Commits[0].uFlags & cNDS_Query::NDSQUERY_USER_ACTION);
  EXPECT_EQ(XID::FromU32(pList->GetNDSGlobalContext()), Element(2));
  EXPECT_EQ(XID::FromU32(pTarget->GetNDSGlobalContext()), Element(2));
}

// Rows bound to a field of their own are pressed, as buttons are: Enter on
// the row under the cursor, or a click's release on a row, primes the
// row's field as the player's action with that row as the item (its element
// its user data), and the list's own commit is not made. A click's press
// does nothing yet; a row past the last element is not pressed.
TEST_F(CVI22DListTest, ARowWithAFieldOfItsOwnIsPressedByEnterOrAClickInPlaceOfTheListsCommit) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  pList->m_NDSLocalFieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField).ToU32();
  m_pTemplate->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField);
  Refill(pList, 2);
  Place();
  const std::vector<cVI2_2DP*>& rows = pList->GetRows();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_TRUE(pList->RowFieldOf(0).IsValid());
  EXPECT_FALSE(pList->RowFieldOf(2).IsValid());  // no element there

  g_Commits.clear();
  pList->OnDown(true, 0.0f);
  EXPECT_FALSE(pList->OnAccept(true, 0));
  EXPECT_TRUE(g_Commits.empty());
  EXPECT_TRUE(pList->OnAccept(false, 0));
  ASSERT_EQ(g_Commits.size(), 1u);
  EXPECT_EQ(g_Commits[0].pItem, rows[1]);
  EXPECT_EQ(g_Commits[0].context, Element(1));
  EXPECT_TRUE(g_Commits[0].uFlags & cNDS_Query::NDSQUERY_USER_ACTION);
  EXPECT_EQ(pList->GetCurrentElement(), 1);

  // The pointer over row 0: its press waits, its release presses the row.
  const float fTop = m_p2D->GetUIHeight() * 0.5f - pList->GetFinalPos()[1] - 50.0f;
  g_Commits.clear();
  pList->OnPointerMoved(0.0f, fTop + 15.0f);
  ASSERT_EQ(pList->GetCursorRow(), 0);
  pList->OnPointerAccept(0.0f, fTop + 15.0f, true);
  EXPECT_TRUE(g_Commits.empty());
  pList->OnPointerAccept(0.0f, fTop + 15.0f, false);
  ASSERT_EQ(g_Commits.size(), 1u);
  EXPECT_EQ(g_Commits[0].pItem, rows[0]);
  EXPECT_EQ(g_Commits[0].context, Element(0));
  EXPECT_EQ(pList->GetCurrentElement(), 0);

  // Without the rows' field the list commits through its own field again,
  // and a click only selects.
  m_pTemplate->GetNDSID().m_FieldID = XID();
  for (cVI2_2DP* pRow : rows) pRow->GetNDSID().m_FieldID = XID();
  g_Commits.clear();
  pList->OnPointerMoved(0.0f, fTop + 45.0f);
  pList->OnPointerAccept(0.0f, fTop + 45.0f, false);
  EXPECT_TRUE(g_Commits.empty());
  EXPECT_EQ(pList->GetCurrentElement(), 1);
  pList->OnAccept(false, 0);
  ASSERT_EQ(g_Commits.size(), 1u);
  EXPECT_EQ(g_Commits[0].pItem, pList);
}

int g_iLockAnswer = 0;
XID g_LockValue;
int Lock(const XID& value, cVI2_2DP*) {
  g_LockValue = value;
  return g_iLockAnswer;
}

TEST_F(CVI22DListTest, ALockCallbackThatDisagreesKeepsTheValueButSendsNothingAndTakesNoExit) {
  cVI2_CBSystem& db = m_p2D->GetCallbackSystem();
  const std::string strDB =
      "{\"MONITOR\": {\"count\": 2, \"CB_[1]\": {\"m_ID:Index\": 1, \"m_GlobalID:Index\": 22, \"m_Type\": 4, "
      "\"m_Name\": \"Lock\"}}}";
  ASSERT_TRUE(db.LoadFromText(strDB.data(), static_cast<uint32_t>(strDB.size()), "callbacks.jsn"));
  ASSERT_TRUE(db.GetRegistry().RegisterCallback(&Lock, static_cast<int32_t>(XID(VI2CB_RUNTIMECALLBACK, 22).ToU32()),
                                                static_cast<int32_t>(XID(VI2CB_MONITOR, 1).ToU32())));
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  cVI2_2DP* pTarget = Make(30, 0.0f, 0.0f);
  pList->GetNDSID().m_SendToOnAcceptID = pTarget->GetID();
  pList->m_NDSLocalFieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField).ToU32();
  pList->SetLockedCallbackID(XID(VI2CB_MONITOR, 1).ToU32());
  pList->SetLocked(true);
  Refill(pList, 4);
  pList->OnDown(true, 0.0f);

  struct Case {
    int iAnswer;
    bool bResult;
    bool bSent;
  };
  for (const Case& c : {Case{0, true, false}, Case{1, false, true}}) {
    SCOPED_TRACE(c.iAnswer);
    g_iLockAnswer = c.iAnswer;
    pTarget->SetNDSGlobalContext(0);
    EXPECT_EQ(pList->CommitSelection(true), c.bResult);
    EXPECT_EQ(g_LockValue, Element(1));
    EXPECT_EQ(XID::FromU32(pList->GetNDSGlobalContext()), Element(1));
    EXPECT_EQ(XID::FromU32(pTarget->GetNDSGlobalContext()) == Element(1), c.bSent);
  }
  // A lock id that names no callback is reported and locks nothing.
  QebAssertCapture reports;
  pList->SetLockedCallbackID(XID(VI2CB_MONITOR, 7).ToU32());
  EXPECT_FALSE(pList->CommitSelection(false));
  EXPECT_TRUE(reports.HasExpression("pCallback"));
}

TEST_F(CVI22DListTest, APendingPositionIsRestoredOnlyWhenTheRefreshedStoreStillHoldsIt) {
  struct Case {
    int32_t iElements;
    int32_t iFirst;
    int32_t iRow;
  };
  const Case cases[] = {{13, 10, 2}, {12, 0, 0}, {30, 10, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iElements);
    cVI2_2DList* pList = MakeList(100.0f, 30.0f, static_cast<uint16_t>(9000 + 2 * (&c - cases)));
    Refill(pList, 20);
    for (int i = 0; i < 12; ++i) pList->OnDown(true, 0.0f);
    ASSERT_EQ(pList->GetNDSDataIndex(), 10);
    ASSERT_EQ(pList->GetCursorRow(), 2);
    pList->StorePendingPosition();
    Refill(pList, c.iElements);
    EXPECT_EQ(pList->GetNDSDataIndex(), c.iFirst);
    EXPECT_EQ(pList->GetCursorRow(), c.iRow);
    EXPECT_EQ(pList->GetCurrentElement(), c.iFirst + c.iRow);
  }
}

TEST_F(CVI22DListTest, ARefreshThatDoesNotShrinkKeepsThePositionAndOneThatShrinksReturnsToTheTop) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  Refill(pList, 10);
  for (int i = 0; i < 5; ++i) pList->OnDown(true, 0.0f);
  pList->SetFrameValue(7);
  const int32_t iFirst = pList->GetNDSDataIndex();
  const int32_t iRow = pList->GetCursorRow();
  ASSERT_GT(iFirst, 0);
  Refill(pList, 10);
  EXPECT_EQ(pList->GetNDSDataIndex(), iFirst);
  EXPECT_EQ(pList->GetCursorRow(), iRow);
  EXPECT_EQ(pList->GetFrameValue(), 7);
  Refill(pList, 11);
  EXPECT_EQ(pList->GetNDSDataIndex(), iFirst);
  Refill(pList, 9);
  EXPECT_EQ(pList->GetNDSDataIndex(), 0);
  EXPECT_EQ(pList->GetCursorRow(), 0);
  EXPECT_EQ(pList->GetFrameValue(), 0);
  EXPECT_EQ(pList->GetCurrentElement(), 0);
}

// A reset of the scroll state keeps the window where it is and brings the
// cursor and the current element to its first shown element; the rows are
// read again at the next refresh, which keeps that place. An empty list
// has nothing to select.
TEST_F(CVI22DListTest, AScrollStateResetKeepsTheWindowAndPutsTheCurrentEntryOnItsFirstShownElement) {
  const struct {
    int32_t iElements;
    int32_t iDowns;
    int32_t iFirst;  // the first shown element before and after
  } kCases[] = {{20, 12, 10}, {20, 1, 0}, {5, 0, 0}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.iDowns);
    cVI2_2DList* pList = MakeList(100.0f, 30.0f, static_cast<uint16_t>(9100 + 2 * (&c - kCases)));
    Refill(pList, c.iElements);
    for (int i = 0; i < c.iDowns; ++i) pList->OnDown(true, 0.0f);
    pList->SetFrameValue(4);
    ASSERT_EQ(pList->GetNDSDataIndex(), c.iFirst);
    ASSERT_EQ(pList->GetCurrentElement(), c.iDowns);
    pList->ClearDirty(cVI2_2DP::kDirtyData);
    pList->ResetScrollState();
    EXPECT_EQ(pList->GetNDSDataIndex(), c.iFirst);
    EXPECT_EQ(pList->GetCursorRow(), 0);
    EXPECT_EQ(pList->GetFrameValue(), 0);
    EXPECT_EQ(pList->GetCurrentElement(), c.iFirst);
    EXPECT_NE(pList->GetDirtyFlags() & cVI2_2DP::kDirtyData, 0u);
    pList->RefreshData();
    EXPECT_EQ(pList->GetNDSDataIndex(), c.iFirst);
    EXPECT_EQ(pList->GetCurrentElement(), c.iFirst);
  }
  cVI2_2DList* pEmpty = MakeList(100.0f, 30.0f, 9120);
  Refill(pEmpty, 0);
  pEmpty->ResetScrollState();
  EXPECT_EQ(pEmpty->GetCursorRow(), 0);
  EXPECT_LT(pEmpty->GetCurrentElement(), 1);
}

// The entry the data names as current (a saved setting, the chosen theme)
// is the one the list opens on: selected, under the cursor and in the
// window, which moves only when the entry lies beyond the first whole
// window (and no further than the last). Opening is a display: no commit is
// written. An index outside the store is ignored and the list opens at the
// top.
TEST_F(CVI22DListTest, AListOpensOnTheEntryItsDataNamesAsCurrentWithoutCommittingIt) {
  struct Case {
    int32_t iElements;
    int32_t iCurrent;
    int32_t iFirst;
    int32_t iRow;
  };
  const Case cases[] = {{3, 2, 0, 2}, {10, 1, 0, 1}, {10, 5, 5, 0}, {10, 9, 7, 2}, {10, 0, 0, 0},
                        {10, 10, 0, 0}, {10, -5, 0, 0}, {10, -1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.iElements << " elements, current " << c.iCurrent);
    const auto uIndex = static_cast<uint16_t>(9000 + 4 * (&c - cases));
    cVI2_2DList* pList = MakeList(100.0f, 30.0f, uIndex);
    pList->m_NDSLocalFieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField).ToU32();
    auto* pBar = static_cast<cVI2_2DScrollBar*>(m_pScene->CreateItem(
        VI2UI_TYPE_SCROLLBAR, XID(VI2UI_TYPE_SCROLLBAR, static_cast<uint16_t>(uIndex + 2)).ToU32(), 0));
    ASSERT_NE(pBar, nullptr);
    pBar->SetRect(0.0f, 0.0f, 20.0f, 200.0f);
    pBar->SetControlledItem(pList->GetID());
    vi2listtest::g_iCurrent = c.iCurrent;
    Refill(pList, c.iElements);
    const int32_t iShown = c.iFirst + c.iRow;
    EXPECT_EQ(pList->GetNDSDataIndex(), c.iFirst);
    EXPECT_EQ(pList->GetCursorRow(), c.iRow);
    EXPECT_EQ(pList->GetCurrentElement(), iShown);
    EXPECT_EQ(XID::FromU32(pList->GetNDSGlobalContext()), Element(iShown));
    EXPECT_FLOAT_EQ(pList->GetScrollOffset(), 30.0f * static_cast<float>(c.iFirst));
    ASSERT_GT(pList->GetRows().size(), static_cast<size_t>(c.iRow));
    EXPECT_EQ(pList->GetRows()[static_cast<size_t>(c.iRow)]->GetUserData(), Element(iShown));
    // The slider follows the window; the window stays where it was put.
    EXPECT_EQ(pBar->GetSliderOffset() > 0.0f, c.iFirst > 0);
    pBar->SyncSliderFromList();
    EXPECT_EQ(pList->GetNDSDataIndex(), c.iFirst);
    // The selected row is tinted as selected, the highlight sits on it.
    TintByState(pList);
    pList->Render();
    EXPECT_FLOAT_EQ(Red(pList->GetRows()[static_cast<size_t>(c.iRow)]), 0.2f);
    EXPECT_TRUE(g_Commits.empty());
  }
}

// A refill that names the same current entry leaves the player's cursor
// where the keys put it (a list refilled every update must not pull the
// cursor back); one that names another entry shows that one, keeping the
// window when the entry is in it. None of this writes a commit.
TEST_F(CVI22DListTest, ARefillNamingTheSameCurrentEntryKeepsTheCursorAndAnotherEntryIsShown) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  pList->m_NDSLocalFieldID = XID(cNDS_System::kFieldType, vi2listtest::kCommitField).ToU32();
  vi2listtest::g_iCurrent = 1;
  Refill(pList, 10);
  ASSERT_EQ(pList->GetCurrentElement(), 1);
  pList->OnDown(true, 0.0f);
  pList->OnDown(true, 0.0f);
  ASSERT_EQ(pList->GetCurrentElement(), 3);
  const int32_t iFirst = pList->GetNDSDataIndex();
  Refill(pList, 10);
  EXPECT_EQ(pList->GetCurrentElement(), 3);
  EXPECT_EQ(pList->GetNDSDataIndex(), iFirst);

  vi2listtest::g_iCurrent = iFirst + 1;  // in the window
  Refill(pList, 10);
  EXPECT_EQ(pList->GetCurrentElement(), iFirst + 1);
  EXPECT_EQ(pList->GetNDSDataIndex(), iFirst);
  EXPECT_EQ(pList->GetCursorRow(), 1);
  vi2listtest::g_iCurrent = 8;  // past it: the last whole window
  Refill(pList, 10);
  EXPECT_EQ(pList->GetCurrentElement(), 8);
  EXPECT_EQ(pList->GetNDSDataIndex(), 7);
  EXPECT_EQ(pList->GetCursorRow(), 1);
  EXPECT_TRUE(g_Commits.empty());
  // A pending position stored by a callback still wins over the data's entry.
  pList->OnUp(true, 0.0f);
  pList->StorePendingPosition();
  const int32_t iPending = pList->GetCurrentElement();
  vi2listtest::g_iCurrent = 2;
  Refill(pList, 10);
  EXPECT_EQ(pList->GetCurrentElement(), iPending);
}

// A plain refill with the same elements leaves the rows as they are; one
// that another item of the list's dirty-action group asked for says the data
// behind the elements changed (another team's eight creature slots have the
// same ids), so every row reads its data again.
TEST_F(CVI22DListTest, ARefillAskedByItsDirtyActionGroupHasEveryRowReadAgainThoughItsElementsStayTheSame) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  pList->GetNDSID().m_DirtyActionGroup = 3;
  Refill(pList, 3);
  const auto& rows = pList->GetRows();
  ASSERT_EQ(rows.size(), 4u);
  const auto ClearChanged = [&rows]() {
    for (cVI2_2DP* pRow : rows) pRow->m_bDataChanged = 0;
  };
  const auto Changed = [&rows]() {
    int32_t n = 0;
    for (const cVI2_2DP* pRow : rows) n += pRow->m_bDataChanged ? 1 : 0;
    return n;
  };
  ClearChanged();
  Refill(pList, 3);
  EXPECT_EQ(Changed(), 0) << "the same elements, nothing asked";
  // The list's own action in the group is no change from outside.
  m_pScene->SetDirtyAction(3, pList);
  Refill(pList, 3);
  EXPECT_EQ(Changed(), 0);
  cVI2_2DP* pWriter = m_pScene->CreateItem(VI2UI_TYPE_TEXT, XID(VI2UI_TYPE_TEXT, 9200).ToU32(), 0);
  ASSERT_NE(pWriter, nullptr);
  m_pScene->SetDirtyAction(3, pWriter);
  Refill(pList, 3);
  EXPECT_EQ(Changed(), 4) << "every row of the pool reads again";
}

TEST_F(CVI22DListTest, RowsThatGetNoIdAreRefusedRatherThanGivenTheTemplatesPlace) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  cVI2_2DP* pFocus = Make(30, 0.0f, 0.0f, 200.0f, 30.0f);
  cVI2_2DP* pSelect = Make(31, 0.0f, 0.0f, 200.0f, 30.0f);
  pList->m_FocusTemplateID = pFocus->GetID().ToU32();
  pList->m_SelectTemplateID = pSelect->GetID().ToU32();
  // Every id of the scene taken.
  while (m_pScene->GetIDAllocator().AllocateUniqueID() > 0) {
  }
  QebAssertCapture reports;
  vi2listtest::g_iElements = 5;
  pList->MarkDirty(cVI2_2DP::kDirtyData);
  pList->RefreshData();
  EXPECT_TRUE(reports.HasExpression("pCloned != NULL"));
  for (const cVI2_2DP* pRow : pList->GetRows()) EXPECT_EQ(pRow, nullptr);
  EXPECT_EQ(m_pScene->GetItem(m_pTemplate->GetID().GetIndex()), m_pTemplate);
  EXPECT_EQ(m_pTemplate->GetParent(), m_pScene->GetRoot());
  // Neither highlight could be cloned: the build went on without them and
  // the templates keep their own places.
  EXPECT_TRUE(reports.HasExpression("m_pFocusTemplate != NULL"));
  EXPECT_TRUE(reports.HasExpression("m_pSelectedTemplate != NULL"));
  EXPECT_EQ(pList->GetFocusHighlight(), nullptr);
  EXPECT_EQ(pList->GetSelectionHighlight(), nullptr);
  EXPECT_EQ(m_pScene->GetItem(pFocus->GetID().GetIndex()), pFocus);
  EXPECT_EQ(m_pScene->GetItem(pSelect->GetID().GetIndex()), pSelect);
  // Drawing and moving a list without rows is harmless.
  pList->SetFocused(true);
  pList->Render();
  pList->OnDown(true, 0.0f);
  pList->ScrollRows(2);
  EXPECT_EQ(pList->GetCurrentElement(), 1);
}

TEST_F(CVI22DListTest, TheListBlockRoundTripsAndAFailedFrameBlockReadsNothing) {
  cVI2_2DList* pList = MakeList(100.0f, 30.0f);
  pList->m_FocusTemplateID = 0x1B5A0003u;
  pList->m_SelectTemplateID = 0x1B5A0004u;
  pList->m_NDSLocalFieldID = 0x2EEA0005u;
  TintByState(pList);
  pList->m_FocusedStateColour[3] = 0.5f;
  Json::Value saved;
  ASSERT_TRUE(pList->SaveJSON(saved));
  EXPECT_EQ(saved["List"].size(), 16u);
  cVI2_2DList loaded;
  ASSERT_TRUE(loaded.LoadJSON(saved));
  EXPECT_EQ(loaded.m_TemplateID, pList->m_TemplateID);
  EXPECT_EQ(loaded.m_FocusTemplateID, 0x1B5A0003u);
  EXPECT_EQ(loaded.m_SelectTemplateID, 0x1B5A0004u);
  EXPECT_EQ(loaded.m_NDSLocalFieldID, 0x2EEA0005u);
  EXPECT_FLOAT_EQ(loaded.m_SelectedStateColour[0], 0.2f);
  EXPECT_FLOAT_EQ(loaded.m_FocusedStateColour[3], 0.5f);
  EXPECT_FLOAT_EQ(loaded.m_DefaultStateColour[1], 1.0f);

  std::unique_ptr<XIDBase> pClone(pList->Clone());
  auto* pCopy = static_cast<cVI2_2DList*>(pClone.get());
  EXPECT_EQ(pCopy->m_TemplateID, pList->m_TemplateID);
  EXPECT_FLOAT_EQ(pCopy->m_FocusedStateColour[0], 0.3f);
  EXPECT_FALSE(pCopy->AreRowsBuilt());
  m_pScene->GetIDAllocator().FreeUniqueID(pCopy->GetID().GetIndex());
}

}  // namespace cVI2_2DListTestCases

namespace cVI2_2DListFileTestCases {

// A scene file with a list, its scroll bar, a drop-down and a selector.
constexpr const char* kScene = R"({"scene": {"m_filename": "kinds.scn", "loopMax": 7, "list": {
  "2": {"general": {"m_id": 458883074, "m_ParentID": 0, "m_Name": "ROW",
        "m_Rect": {"x": 0, "y": 0, "w": 200, "h": 30}}},
  "3": {"general": {"m_id": 459800579, "m_ParentID": 0, "m_Name": "LST",
        "m_Rect": {"x": 0, "y": 0, "w": 200, "h": 100}},
        "PCListFrame": {"m_LockedCallbackID": 0, "m_bLockedState": true},
        "List": {"m_TemplateID": 458883074, "m_FocusTemplateID": 0, "m_SelectTemplateID": 0,
                 "m_NDSLocalFieldID": 0}},
  "4": {"general": {"m_id": 459866116, "m_ParentID": 0, "m_Name": "SCR",
        "m_Rect": {"x": 0, "y": 0, "w": 12, "h": 200}},
        "ScrollBar": {"m_ControlledItemID": 459800579}},
  "5": {"general": {"m_id": 459931653, "m_ParentID": 0, "m_Name": "DRP",
        "m_Rect": {"x": 0, "y": 0, "w": 200, "h": 150}},
        "List": {"m_TemplateID": 458883074},
        "DropDown": {"m_CurrentTemplateID": 458883074, "m_bCanPreview": true}},
  "6": {"general": {"m_id": 459407366, "m_ParentID": 0, "m_Name": "SEL",
        "m_Rect": {"x": 0, "y": 0, "w": 200, "h": 40}},
        "selbox": {"m_bDataWrap": true, "m_Justifcation": 2}}}}})";

TEST(CVI22DListFileTest, TheSceneFileMakesEachKindAndLeavesTheRowTemplateOutOfRefresh) {
  vuztest::OutputCapture output;
  QebAssertCapture reports;  // no font manager for the selector
  cVI2_2DSystem::DestroyInstance();
  cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance();
  {
    cVI2_2DScene scene;
    ASSERT_TRUE(p2D->LoadSceneFromText(kScene, static_cast<uint32_t>(std::strlen(kScene)), "kinds.scn", &scene));
    struct Want {
      const char* pszName;
      uint16_t uType;
    };
    for (const Want& w : {Want{"LST", VI2UI_TYPE_LIST}, Want{"SCR", VI2UI_TYPE_SCROLLBAR},
                          Want{"DRP", VI2UI_TYPE_DROPDOWN}, Want{"SEL", VI2UI_TYPE_PC_SELECTOR}}) {
      const cVI2_2DP* pItem = scene.FindItemByName(w.pszName);
      ASSERT_NE(pItem, nullptr) << w.pszName;
      EXPECT_EQ(pItem->GetType(), w.uType) << w.pszName;
    }
    EXPECT_EQ(static_cast<cVI2_2DScrollBar*>(scene.FindItemByName("SCR"))->GetControlledItemID(),
              XID(VI2UI_TYPE_LIST, 3));
    EXPECT_TRUE(static_cast<cVI2_2DDropDown*>(scene.FindItemByName("DRP"))->m_bCanPreview);
    EXPECT_TRUE(static_cast<cVI2_PCSelector*>(scene.FindItemByName("SEL"))->m_bDataWrap);
    EXPECT_TRUE(scene.FindItemByName("ROW")->IsDataRefreshBlocked());
    for (const std::string& strLine : vuztest::OutputCapture::Lines())
      EXPECT_EQ(strLine.find("Unable to create"), std::string::npos) << strLine;
    scene.Clear();
  }
  cVI2_2DSystem::DestroyInstance();
}

}  // namespace cVI2_2DListFileTestCases

/*
 * Checks how a row store and the id list inside it behave at their edges: no list yet, a full
 * list, rows past the count, and marker numbers out of range. A store has no list until
 * CreateIDStore, and the list has no rows until Allocate; after that Add fills rows in order and
 * SetAt overwrites one. Range errors come back as null ids or false, and some are also written to
 * the UI output. The tests read those reports through an OutputCapture, which must be alive while
 * the failing call runs.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/ui/cNDS_ID_Store.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVUZ_Filter.h"
#include "tests/common/ui/VUZTestSupport.h"

namespace cNDS_StoreTestCases {

// Matches part of a line, so the numbers a report may carry don't matter. It sees everything
// captured since the last Clear.
bool ReportedFilterError(const char* pszWhat) {
  for (const std::string& strLine : vuztest::OutputCapture::Lines())
    if (strLine.find(pszWhat) != std::string::npos) return true;
  return false;
}

TEST(CNDSStoreTest, ReadsRowsWithinCountAndTheSpareRow) {
  vuztest::OutputCapture capture;
  cNDS_Store store;
  EXPECT_EQ(store.GetID(0), XID());
  EXPECT_EQ(store.GetIDList(), nullptr);
  ASSERT_TRUE(store.CreateIDStore());
  cVUZ_Filter* pList = store.GetIDList();
  ASSERT_NE(pList, nullptr);
  ASSERT_TRUE(pList->Allocate(3));
  EXPECT_TRUE(pList->Add(XID(13002, 1)));
  EXPECT_TRUE(pList->Add(XID(13002, 2)));
  EXPECT_EQ(store.GetCount(), 2);
  EXPECT_EQ(store.GetID(1), XID(13002, 2));
  // Drops earlier lines so that the check for no report below covers just the next three reads.
  vuztest::OutputCapture::Clear();
  EXPECT_EQ(store.GetID(2), XID());  // the spare row, within the capacity
  // With a count of 2, rows 3 and -1 give null silently. The same read of row 3 is reported
  // further down, once the count has reached 3.
  EXPECT_EQ(store.GetID(3), XID());
  EXPECT_EQ(store.GetID(-1), XID());
  EXPECT_FALSE(ReportedFilterError("Filter Index Error"));
  EXPECT_TRUE(store.IsValidIndex(1));
  EXPECT_FALSE(store.IsValidIndex(2));

  // A second CreateIDStore keeps the rows.
  ASSERT_TRUE(store.CreateIDStore());
  EXPECT_EQ(store.GetCount(), 2);
  // Full lists refuse more rows.
  EXPECT_TRUE(pList->Add(XID(13002, 3)));
  // The capacity of 3 is used up. The spare row is not handed out to Add.
  EXPECT_FALSE(pList->Add(XID(13002, 4)));
  EXPECT_EQ(store.GetCount(), 3);
  // Row 3 = count = capacity lies beyond the rows: reported, null.
  EXPECT_EQ(store.GetID(3), XID());
  EXPECT_TRUE(ReportedFilterError("Filter Index Error - Getting"));

  store.Clear();
  EXPECT_EQ(store.GetCount(), 0);
  EXPECT_EQ(store.GetType(), cNDS_Base_Store::kTypeID);
}

TEST(CNDSStoreTest, SetAtRecountsAndSwapMovesRowsWithinCount) {
  vuztest::OutputCapture capture;
  cNDS_Store store;
  EXPECT_FALSE(store.Swap(0, 1));
  store.CreateIDStore();
  EXPECT_FALSE(store.Swap(0, 1));  // empty
  cVUZ_Filter* pList = store.GetIDList();
  ASSERT_TRUE(pList->Allocate(2));
  pList->Add(XID(13002, 1));
  pList->Add(XID(13002, 2));
  EXPECT_TRUE(store.Swap(0, 1));
  EXPECT_EQ(store.GetID(0), XID(13002, 2));
  EXPECT_EQ(store.GetID(1), XID(13002, 1));
  EXPECT_EQ(store.GetCount(), 2);
  // Row 2 equals the count, so it is refused although row 0 is valid.
  EXPECT_FALSE(store.Swap(0, 2));

  // Row 1 still holds an id after row 0 is emptied, and the count drops from 2 to 1: it counts
  // valid ids, not the position of the last one.
  pList->SetAt(0, XID());
  EXPECT_EQ(store.GetCount(), 1);
  // Row 5 is past the capacity of 2, so the write is reported and dropped.
  pList->SetAt(5, XID(13002, 9));
  EXPECT_TRUE(ReportedFilterError("Filter Index Error - Setting"));
  EXPECT_EQ(store.GetCount(), 1);
  // A failed allocation doesn't keep the old rows: the capacity falls from 2 to 0.
  EXPECT_FALSE(pList->Allocate(0));
  EXPECT_EQ(pList->GetCapacity(), 0);
}

// A list refilled every update at its old size takes its rows again: they
// come back empty (the spare row too), whatever the last fill left; a
// borrowed list's rows are the lender's and are never written.
TEST(CNDSStoreTest, AllocatingAgainGivesEmptyRowsAtTheNewCapacityAndLeavesABorrowedListsRows) {
  vuztest::OutputCapture capture;
  cVUZ_Filter list;
  const struct {
    int32_t iRows;
    int32_t iFill;  // rows added before the next allocation
  } kCases[] = {{3, 3}, {3, 1}, {5, 5}, {2, 0}, {2, 2}};
  // The sizes cover reuse after a full list (3 to 3), growth (3 to 5), shrinking (5 to 2) and
  // reuse of an untouched list (2 to 2).
  for (const auto& c : kCases) {
    ASSERT_TRUE(list.Allocate(c.iRows)) << c.iRows;
    EXPECT_EQ(list.GetCapacity(), c.iRows);
    EXPECT_EQ(list.GetCount(), 0) << c.iRows;
    // GetCount alone could read 0 while old ids still sit in the rows, so the rows are counted as
    // well.
    EXPECT_EQ(list.CountValid(), 0) << "every row empty, after a fill of " << c.iRows;
    for (int32_t i = 0; i < c.iFill; ++i) EXPECT_TRUE(list.Add(XID(13002, static_cast<uint16_t>(i + 1))));
    if (c.iFill == c.iRows) {
      EXPECT_FALSE(list.Add(XID(13002, 99))) << "a full list refuses more rows";
    }
  }
  // Two rows are lent; the third, null element stands for the spare row behind them.
  XID lent[3] = {XID(13002, 7), XID(13002, 8), XID()};
  list.Borrow(lent, 2);
  EXPECT_EQ(list.GetCount(), 2);
  // The size equals that of the borrowed list, the case where reusing the current rows would wipe
  // the lender's array.
  ASSERT_TRUE(list.Allocate(2));
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(lent[0], XID(13002, 7)) << "the lender's rows stay as they were";
  EXPECT_EQ(lent[1], XID(13002, 8));
  list.Add(XID(13002, 1));
  EXPECT_EQ(lent[0], XID(13002, 7)) << "the list has rows of its own";
  EXPECT_FALSE(list.Allocate(-1));
  EXPECT_EQ(list.GetCapacity(), 0);
}

TEST(CNDSStoreTest, MarkersOutsideTenAreIgnoredAndReadAsZero) {
  cNDS_Store store;
  store.CreateIDStore();
  cVUZ_Filter* pList = store.GetIDList();
  ASSERT_TRUE(pList->Allocate(4));
  for (uint16_t i = 1; i <= 4; ++i) pList->Add(XID(13002, i));
  EXPECT_EQ(store.GetSelection(0), -1);
  // An unset marker is -1, which selects no row and so gives the null id.
  EXPECT_EQ(store.GetIDAtSelection(0), XID());  // unset
  store.SetSelection(0, 2);
  EXPECT_EQ(store.GetIDAtSelection(0), XID(13002, 3));
  // Markers run from 0 to 9, so the 3 is dropped and marker 10 still reads 0.
  store.SetSelection(10, 3);
  EXPECT_EQ(store.GetSelection(10), 0);
  // Marker 10 reads as row 0.
  EXPECT_EQ(store.GetIDAtSelection(10), XID(13002, 1));
  store.SetDataMarker(9, 1);
  EXPECT_EQ(store.GetDataMarker(9), 1);
  store.SetDataMarker(-1, 1);
  EXPECT_EQ(store.GetDataMarker(-1), 0);
  store.ClearDataMarker(9);
  // A cleared marker inside the range reads -1, while one outside it reads 0, so -1 can't be used
  // to detect a bad marker number.
  EXPECT_EQ(store.GetDataMarker(9), -1);
  store.ClearSelection(0);
  EXPECT_EQ(store.GetSelection(0), -1);
  // Clear resets the markers too.
  store.SetSelection(1, 1);
  store.Clear();
  EXPECT_EQ(store.GetSelection(1), -1);
  store.Release();
  EXPECT_EQ(store.GetStore(), nullptr);
  // Unlike Clear, Release leaves even a marker inside the range reading 0.
  EXPECT_EQ(store.GetSelection(1), 0);
}

}  // namespace cNDS_StoreTestCases

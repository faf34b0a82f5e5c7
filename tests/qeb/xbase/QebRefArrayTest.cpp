/*
 * Exercises QebRefArray with counted items, reading their counts to see that the array takes one
 * reference per filled slot and gives it back once. The cases go through growth, resizing,
 * insertion, erasing, copying and bad ranges. Items are declared before the arrays, so the arrays
 * are destroyed first and release items that still exist.
 */
#include "qeb/xbase/QebRefArray.h"

#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebObject.h"

namespace {

constexpr GUID IID_IItem = {0x66666666, 1, 1, {1}};

// The tests place items on the stack and read their counts after these fall to zero, so the last
// Release must not delete them.
class XItem : public QebObject<IXUnknown, QEB::OnHeapNoDestroy> {
 public:
  QEB_BEGIN_INTERFACE_MAP(XItem)
  QEB_INTERFACE_ENTRY(IID_IItem, IXUnknown)
  QEB_END_INTERFACE_MAP()
};

}  // namespace

TEST(QebRefArrayTest, GrowthDoublesItsStep) {
  XItem items[5];
  QebRefArray<IXUnknown> array;
  EXPECT_EQ(array.GetCapacity(), 0u);
  EXPECT_EQ(array.GetGrowCount(), 4u);
  array.PushBack(&items[0]);
  EXPECT_EQ(array.GetCapacity(), 4u);
  EXPECT_EQ(array.GetGrowCount(), 8u);
  // The fifth element does not fit into 4 slots: the capacity becomes the grow count, 8 (not 4 +
  // 8), and the grow count doubles to 16.
  for (int i = 1; i < 5; ++i) array.PushBack(&items[i]);
  EXPECT_EQ(array.GetCount(), 5u);
  EXPECT_EQ(array.GetCapacity(), 8u);
  EXPECT_EQ(array.GetGrowCount(), 16u);
  for (XItem& item : items) EXPECT_EQ(item.GetRefCount(), 1u);

  // Reserving no more than the capacity changes nothing, grow count included.
  array.Reserve(8);
  EXPECT_EQ(array.GetCapacity(), 8u);
  EXPECT_EQ(array.GetGrowCount(), 16u);

  // Capacities 4, 8, 16, 32... on one-by-one appends.
  QebRefArray<IXUnknown> big;
  std::vector<uint32_t> capacities;
  // One item fills all 40 slots, each with its own reference. Only changes of capacity are
  // recorded; the 33rd append takes it from 32 to 64.
  for (int i = 0; i < 40; ++i) {
    big.PushBack(&items[0]);
    if (capacities.empty() || capacities.back() != big.GetCapacity()) capacities.push_back(big.GetCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<uint32_t>{4, 8, 16, 32, 64}));
  big.Clear();
  array.Clear();
  for (XItem& item : items) EXPECT_EQ(item.GetRefCount(), 0u);
}

TEST(QebRefArrayTest, ResizeAndClearReleaseEveryElementOnce) {
  XItem items[3];
  QebRefArray<IXUnknown> array;
  for (XItem& item : items) array.PushBack(&item);
  array.Resize(0);
  EXPECT_EQ(array.GetCount(), 0u);
  EXPECT_EQ(array.GetCapacity(), 4u);  // the block stays
  for (XItem& item : items) EXPECT_EQ(item.GetRefCount(), 0u);
  array.PushBack(&items[0]);
  // Unlike Resize(0), Clear also gives up the block and sets the grow count back to 4.
  array.Clear();
  EXPECT_EQ(array.GetCapacity(), 0u);
  EXPECT_EQ(array.GetGrowCount(), 4u);
  EXPECT_EQ(items[0].GetRefCount(), 0u);

  // Growing by Resize gives exactly n null slots.
  array.Resize(6);
  EXPECT_EQ(array.GetCapacity(), 6u);
  EXPECT_EQ(array[5], nullptr);
}

TEST(QebRefArrayTest, InsertAndEraseKeepCountsRight) {
  XItem a, b, c, inserted;
  QebRefArray<IXUnknown> array;
  array.PushBack(&a);
  array.PushBack(&b);
  array.PushBack(&c);
  array.Insert(0, &inserted);
  ASSERT_EQ(array.GetCount(), 4u);
  EXPECT_EQ(array[0], &inserted);
  EXPECT_EQ(array[1], &a);
  EXPECT_EQ(array[3], &c);
  EXPECT_EQ(a.GetRefCount(), 1u);
  EXPECT_EQ(c.GetRefCount(), 1u);
  EXPECT_EQ(inserted.GetRefCount(), 1u);

  // The end is exclusive: slots 1 and 2 go, and c moves from slot 3 to slot 1.
  array.Erase(1, 3);  // a and b
  EXPECT_EQ(array.GetCount(), 2u);
  EXPECT_EQ(array[1], &c);
  EXPECT_EQ(a.GetRefCount(), 0u);
  EXPECT_EQ(b.GetRefCount(), 0u);
  // Slots behind the count are nulled, so no reference stays behind in the unused part of the
  // block.
  EXPECT_EQ(array.GetData()[2].Get(), nullptr);

  array.Erase(0, array.GetCount());
  EXPECT_EQ(array.GetCount(), 0u);
  EXPECT_EQ(c.GetRefCount(), 0u);
  EXPECT_EQ(inserted.GetRefCount(), 0u);
  for (uint32_t i = 0; i < array.GetCapacity(); ++i) EXPECT_EQ(array.GetData()[i].Get(), nullptr);
}

TEST(QebRefArrayTest, CopiesShareElementsWithReferences) {
  XItem a, b;
  QebRefArray<IXUnknown> array;
  array.PushBack(&a);
  array.PushBack(&b);
  {
    QebRefArray<IXUnknown> copy(array);
    EXPECT_EQ(a.GetRefCount(), 2u);
    QebRefArray<IXUnknown> assigned;
    assigned.PushBack(&b);
    assigned = array;
    // Held by array, copy and assigned. The reference assigned had on b beforehand was given back,
    // or this would be 4.
    EXPECT_EQ(b.GetRefCount(), 3u);
    EXPECT_EQ(assigned[0], &a);
  }
  EXPECT_EQ(a.GetRefCount(), 1u);
  EXPECT_EQ(b.GetRefCount(), 1u);
}

TEST(QebRefArrayTest, BadRangesAreReportedAndRefused) {
  XItem a, b;
  QebRefArray<IXUnknown> array;
  array.PushBack(&a);
  array.PushBack(&b);
  QebAssertCapture capture;
  array.Erase(1, 0);
  EXPECT_TRUE(capture.HasExpression("(pEnd - pStart)<0xffffffff"));
  EXPECT_EQ(array.GetCount(), 2u);
  // An end past the count is reported but cut to the count, so slot 1 (b) is still erased.
  array.Erase(1, 9);
  EXPECT_TRUE(capture.HasExpression("(pEndCtr - pEnd)<0xffffffff"));
  EXPECT_EQ(array.GetCount(), 1u);
  EXPECT_EQ(b.GetRefCount(), 0u);
  array.Resize(0x10000);
  EXPECT_TRUE(capture.HasExpression("nEltCount <= kMaxArrayElementCount"));
  EXPECT_EQ(array.GetCount(), 0xFFFFu);

  // A full array refuses one more element instead of writing past its block.
  capture.Clear();
  EXPECT_FALSE(array.PushBack(&b));
  EXPECT_EQ(array.GetCount(), 0xFFFFu);
  EXPECT_EQ(b.GetRefCount(), 0u);
  EXPECT_GE(capture.Count(), 1u);
}

// The received events' list: slots, purging, the sequence advance and
// the events due in a frame.
#include <gtest/gtest.h>

#include <vector>

#include "game/netplay/NetEventList.h"

namespace {

// The types of the events due in that frame, in the order they come out.
std::vector<int32_t> TakeAll(NetEventList& list, int32_t iFrame) {
  std::vector<int32_t> types;
  uint8_t data[NetEventList::kMaxTaken];
  int32_t iType = 0;
  uint32_t uLength = 0;
  while (list.TakeDue(iFrame, iType, data, uLength)) types.push_back(iType);
  return types;
}

TEST(NetEventListTest, ASequenceGapStopsTheAdvanceUntilItIsFilled) {
  NetEventList list;
  const uint8_t byte = 1;
  ASSERT_TRUE(list.Add(0, 100, 0, nullptr, 0));
  ASSERT_TRUE(list.Add(4, 101, 1, &byte, 1));
  ASSERT_TRUE(list.Add(0, 105, 3, nullptr, 0));  // 2 is late
  uint32_t uSequence = 0;
  int32_t iLast = 0;
  EXPECT_EQ(list.Advance(uSequence, iLast), 2u);
  EXPECT_EQ(uSequence, 2u);
  EXPECT_EQ(iLast, 101);
  EXPECT_EQ(list.Advance(uSequence, iLast), 0u);
  EXPECT_EQ(iLast, 101);
  ASSERT_TRUE(list.Add(0, 103, 2, nullptr, 0));
  EXPECT_EQ(list.Advance(uSequence, iLast), 2u);
  EXPECT_EQ(iLast, 105);
  EXPECT_EQ(uSequence, 4u);
}

TEST(NetEventListTest, AtMostTenSequenceNumbersAdvanceATick) {
  NetEventList list;
  for (uint32_t s = 0; s < 25; ++s) ASSERT_TRUE(list.Add(0, static_cast<int32_t>(s), 24 - s, nullptr, 0));
  uint32_t uSequence = 0;
  int32_t iLast = -1;
  EXPECT_EQ(list.Advance(uSequence, iLast), 10u);
  EXPECT_EQ(iLast, 15);  // sequence 9 is frame 15
  EXPECT_EQ(list.Advance(uSequence, iLast), 10u);
  EXPECT_EQ(list.Advance(uSequence, iLast), 5u);
  EXPECT_EQ(iLast, 0);
  EXPECT_EQ(uSequence, 25u);
}

// Due events come out in the order of their sequence numbers, the order
// the sender made them in, whichever slots they found free.
TEST(NetEventListTest, PassedFramesArePurgedAndDueEventsComeOutInSequenceOrder) {
  NetEventList list;
  ASSERT_TRUE(list.Add(1, 50, 0, nullptr, 0));  // slot 0
  ASSERT_TRUE(list.Add(2, 60, 1, nullptr, 0));  // slot 1
  ASSERT_TRUE(list.Add(3, 49, 2, nullptr, 0));  // slot 2
  list.Purge(50);
  EXPECT_EQ(list.GetActiveCount(), 2u);
  ASSERT_TRUE(list.Add(4, 50, 3, nullptr, 0));  // the freed slot 2
  ASSERT_TRUE(list.Add(5, 50, 4, nullptr, 0));  // slot 3
  EXPECT_EQ(TakeAll(list, 50), (std::vector<int32_t>{1, 4, 5}));
  EXPECT_EQ(TakeAll(list, 50), std::vector<int32_t>());
  // Slot 0 is free again and the next event takes it, ahead of slot 1's
  // older one, which still comes out first.
  ASSERT_TRUE(list.Add(6, 60, 5, nullptr, 0));
  ASSERT_TRUE(list.Add(7, 60, 6, nullptr, 0));
  EXPECT_EQ(TakeAll(list, 60), (std::vector<int32_t>{2, 6, 7}));
  EXPECT_EQ(list.GetActiveCount(), 0u);
  // Stored out of order (a later packet first), taken in order; one
  // number held twice comes out at its lowest slot first.
  ASSERT_TRUE(list.Add(8, 70, 9, nullptr, 0));
  ASSERT_TRUE(list.Add(9, 70, 7, nullptr, 0));
  ASSERT_TRUE(list.Add(10, 70, 8, nullptr, 0));
  ASSERT_TRUE(list.Add(11, 70, 7, nullptr, 0));
  EXPECT_EQ(TakeAll(list, 70), (std::vector<int32_t>{9, 11, 10, 8}));
}

TEST(NetEventListTest, AFullListTakesNoMore) {
  NetEventList list;
  for (uint32_t i = 0; i < NetEventList::kCapacity; ++i) ASSERT_TRUE(list.Add(0, 1, i, nullptr, 0));
  EXPECT_FALSE(list.Add(0, 1, NetEventList::kCapacity, nullptr, 0));
  list.Purge(2);
  EXPECT_EQ(list.GetActiveCount(), 0u);
  EXPECT_TRUE(list.Add(0, 1, 0, nullptr, 0));
}

}  // namespace

/*
 * Exercises the QebRefmem functions, which work on owners: plain pointers that are null or point
 * at the bytes of a counted block. Owners may share a block until one of them is resized, which
 * gives that owner a copy of its own. A block has a tail size, the bytes in use, and a stop size,
 * its capacity. The owners are raw pointers, so each test has to release them itself.
 */
#include "qeb/xbase/QebRefmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(QebRefmemTest, SetSizeOnASharedBlockCopies) {
  void* pOwnerA;
  QebRefmemInit(&pOwnerA);
  EXPECT_EQ(pOwnerA, nullptr);
  void* pData = nullptr;
  QebRefmemSetSize(&pOwnerA, &pData, 4, 4);
  ASSERT_NE(pData, nullptr);
  EXPECT_EQ(std::memcmp(pData, "\0\0\0\0", 4), 0);  // new bytes are zeroed
  std::memcpy(pData, "abcd", 4);

  void* pOwnerB = nullptr;
  QebRefmemAttach(&pOwnerB, pOwnerA);
  EXPECT_EQ(QebRefmemGetCount(&pOwnerA), 2u);

  void* pNew = nullptr;
  // The 4 old bytes are copied and the 2 new ones zeroed. B leaves the shared block, so A's count
  // falls from 2 to 1.
  QebRefmemSetSize(&pOwnerB, &pNew, 6, 8);
  EXPECT_NE(pNew, pOwnerA);
  EXPECT_EQ(std::memcmp(pNew, "abcd\0\0", 6), 0);
  EXPECT_EQ(QebRefmemGetTailSize(&pOwnerB), 6u);
  EXPECT_EQ(QebRefmemGetStopSize(&pOwnerB), 8u);
  EXPECT_EQ(std::memcmp(pOwnerA, "abcd", 4), 0);  // the other owner still sees the old bytes
  EXPECT_EQ(QebRefmemGetCount(&pOwnerA), 1u);

  QebRefmemRelease(&pOwnerA);
  QebRefmemRelease(&pOwnerB);
  EXPECT_EQ(pOwnerA, nullptr);
  EXPECT_EQ(QebRefmemGetTailSize(&pOwnerA), 0u);
}

TEST(QebRefmemTest, SetSizeOnAnUnsharedBlock) {
  void* pOwner = nullptr;
  QebRefmemSetSize(&pOwner, nullptr, 4, 8);
  void* pBlock = pOwner;
  std::memcpy(pOwner, "wxyz", 4);
  QebRefmemSetSize(&pOwner, nullptr, 8, 8);  // grows within the capacity
  EXPECT_EQ(pOwner, pBlock);
  EXPECT_EQ(std::memcmp(pOwner, "wxyz\0\0\0\0", 8), 0);
  std::memcpy(pOwner, "12345678", 8);
  QebRefmemSetSize(&pOwner, nullptr, 4, 8);  // only moves the tail
  EXPECT_EQ(pOwner, pBlock);
  EXPECT_EQ(QebRefmemGetTailSize(&pOwner), 4u);
  // The shrink left 5678 in the block behind the tail; without the zeroing, 56 would come back
  // here.
  QebRefmemSetSize(&pOwner, nullptr, 6, 8);  // the bytes beyond the old tail are zeroed again
  EXPECT_EQ(std::memcmp(pOwner, "1234\0\0", 6), 0);
  QebRefmemSetSize(&pOwner, nullptr, 6, 64);
  EXPECT_EQ(QebRefmemGetStopSize(&pOwner), 64u);
  EXPECT_EQ(std::memcmp(pOwner, "1234\0\0", 6), 0);

  QebAssertCapture capture;
  // A capacity of 4 cannot hold 10 bytes: the call is reported and the capacity raised to 10.
  QebRefmemSetSize(&pOwner, nullptr, 10, 4);
  EXPECT_TRUE(capture.HasExpression("uStopSize >= uTailSize"));
  EXPECT_EQ(QebRefmemGetStopSize(&pOwner), 10u);  // never smaller than the tail
  QebRefmemRelease(&pOwner);
}

TEST(QebRefmemTest, AssignSharesAndReleases) {
  void* pA = nullptr;
  void* pB = nullptr;
  QebRefmemSetSize(&pA, nullptr, 1, 1);
  QebRefmemSetSize(&pB, nullptr, 2, 2);
  QebRefmemAssign(&pA, pB);  // A's block goes, both share B's
  EXPECT_EQ(pA, pB);
  EXPECT_EQ(QebRefmemGetCount(&pB), 2u);
  QebRefmemAssign(&pA, pA);
  EXPECT_EQ(QebRefmemGetCount(&pB), 2u);
  QebRefmemAssign(&pA, nullptr);
  EXPECT_EQ(pA, nullptr);
  EXPECT_EQ(QebRefmemGetCount(&pB), 1u);
  QebRefmemRelease(&pB);
  char block[32] = {};
  // The data starts 16 bytes after the start of the block; null stays null instead of becoming an
  // offset from it.
  EXPECT_EQ(QebRefmemGetData(block), block + 16);
  EXPECT_EQ(QebRefmemGetData(nullptr), nullptr);
}

TEST(QebRefmemTest, CrosswiseAssignmentsOnManyThreads) {
  void* pShared[2] = {nullptr, nullptr};
  QebRefmemSetSize(&pShared[0], nullptr, 4, 4);
  QebRefmemSetSize(&pShared[1], nullptr, 4, 4);
  std::vector<std::thread> threads;
  // The threads switch between the two blocks while pShared keeps one reference on each, so
  // neither block is freed during the run. A lost or doubled count update would leave a final
  // count other than 1.
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pShared, t] {
      void* pOwner = nullptr;
      QebRefmemAttach(&pOwner, pShared[t & 1]);
      for (int i = 0; i < 20000; ++i) QebRefmemAssign(&pOwner, pShared[(i + t) & 1]);
      QebRefmemRelease(&pOwner);
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(QebRefmemGetCount(&pShared[0]), 1u);
  EXPECT_EQ(QebRefmemGetCount(&pShared[1]), 1u);
  QebRefmemRelease(&pShared[0]);
  QebRefmemRelease(&pShared[1]);
}

}  // namespace

#include "qeb/xbase/XMemoryPool.h"

#include <gtest/gtest.h>

#include <cstring>

#include "qeb/xbase/QebAssertCapture.h"

namespace {

TEST(XMemoryPool, BlocksAreSharedUntilTheyRunShort) {
  XMemoryPool pool(1024);
  QebAssertCapture capture;
  auto* a = static_cast<char*>(pool.Allocate(1000));
  auto* b = static_cast<char*>(pool.Allocate(23));
  EXPECT_EQ(b, a + 1000) << "both from the first block";
  EXPECT_EQ(pool.GetBlockCount(), 1u);
  // One byte left: not more than 1, so a new block.
  auto* c = static_cast<char*>(pool.Allocate(1));
  EXPECT_EQ(pool.GetBlockCount(), 2u);
  EXPECT_NE(c, b + 23);
  EXPECT_EQ(capture.Count(), 0u);
  std::memset(a, 1, 1000);
  std::memset(b, 2, 23);
  std::memset(c, 3, 1);
  EXPECT_EQ(a[999], 1);
  EXPECT_EQ(b[0], 2);
}

TEST(XMemoryPool, LargeRequestGetsItsOwnBlockAndIsReported) {
  XMemoryPool pool(1024);
  pool.Allocate(10);
  QebAssertCapture capture;
  auto* big = static_cast<char*>(pool.Allocate(4096));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(pool.GetBlockCount(), 2u);
  EXPECT_TRUE(capture.HasExpression("(size_t)(pBlock->pEnd - pBlock->pFirstFree) > nBytes"));
  std::memset(big, 7, 4096);  // the whole block belongs to the request
  // That block is exactly full; the next small request uses the first one.
  auto* small = static_cast<char*>(pool.Allocate(8));
  EXPECT_EQ(pool.GetBlockCount(), 2u);
  EXPECT_TRUE(small < big || small >= big + 4096);
}

TEST(XMemoryPool, ResetReusesTheNewestBlockFirst) {
  XMemoryPool pool(64);
  void* first = pool.Allocate(60);
  void* second = pool.Allocate(60);  // a new block at the head
  EXPECT_NE(first, second);
  pool.Reset();
  EXPECT_EQ(pool.GetBlockCount(), 2u) << "blocks are kept";
  EXPECT_EQ(pool.Allocate(10), second) << "the most recently created block starts the list";
  EXPECT_EQ(pool.Allocate(60), first);
}

}  // namespace

#include "qeb/xapp/MessagePool.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "qeb/xapp/Message.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

uint32_t Offset(const MessagePool& pool, const void* p) {
  return static_cast<uint32_t>(static_cast<const uint8_t*>(p) - pool.GetBufferBase());
}

}  // namespace

TEST(MessagePoolTest, BlocksAreRoundedToFourBytesPlusTheLengthWord) {
  MessagePool pool;
  pool.Init(1024);
  EXPECT_EQ(pool.GetCapacity(), 1024u);
  EXPECT_EQ(pool.GetFence(), 1024u);
  EXPECT_EQ(pool.GetPosition(), 0u);

  void* p12 = pool.Alloc(12);
  EXPECT_EQ(Offset(pool, p12), 4u);  // just behind the length word
  EXPECT_EQ(MessagePool::BlockSize(p12), 16u);
  EXPECT_EQ(pool.GetPosition(), 16u);

  void* p13 = pool.Alloc(13);
  EXPECT_EQ(MessagePool::BlockSize(p13), 20u);
  EXPECT_EQ(pool.GetPosition(), 36u);

  // Every message is 8-byte aligned for 64-bit records; the block after an
  // odd-sized one starts behind a 4-byte gap.
  void* p8 = pool.Alloc(8);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p12) % 8, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p13) % 8, 0u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p8) % 8, 0u);
  EXPECT_EQ(MessagePool::BlockSize(p8), 12u);
  EXPECT_EQ(pool.GetPosition(), 52u);
}

TEST(MessagePoolTest, ContainsCoversTheRingAndOnePastItsEnd) {
  MessagePool pool;
  pool.Init(256);
  const uint8_t* base = pool.GetBufferBase();
  EXPECT_TRUE(pool.Contains(base));
  EXPECT_TRUE(pool.Contains(base + 256));
  EXPECT_FALSE(pool.Contains(base + 257));
  EXPECT_FALSE(pool.Contains(base - 1));
  int iOnStack = 0;
  EXPECT_FALSE(pool.Contains(&iOnStack));
}

TEST(MessagePoolTest, WrapsOncePerFrameAndNeverOverwritesThisFramesMessages) {
  MessagePool pool;
  pool.Init(64);
  pool.ResetFrame();  // fence 0
  QebAssertCapture capture;
  void* a = pool.Alloc(28);  // 32 bytes at 0
  void* b = pool.Alloc(28);  // 32 bytes at 32: the ring is full
  EXPECT_EQ(Offset(pool, a), 4u);
  EXPECT_EQ(Offset(pool, b), 36u);
  pool.ResetFrame();  // fence 64: a and b now belong to the previous frame

  void* c = pool.Alloc(12);  // wraps over a
  EXPECT_EQ(Offset(pool, c), 4u);
  EXPECT_EQ(capture.Count(), 0u);
  void* d = pool.Alloc(28);  // fits at 16..48, below the fence
  EXPECT_EQ(Offset(pool, d), 20u);
  // The next block would run past the fence into this frame's own blocks:
  // reported, and served from elsewhere.
  void* e = pool.Alloc(28);
  EXPECT_TRUE(capture.HasExpression("m_uFence <= m_uBufferPosition"));
  EXPECT_EQ(pool.GetOverflowCount(), 1u);
  EXPECT_TRUE(pool.Contains(e));
  EXPECT_EQ(MessagePool::BlockSize(e), 32u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(e) % 8, 0u);
  EXPECT_EQ(MessagePool::BlockSize(c), 16u);  // untouched
  EXPECT_EQ(MessagePool::BlockSize(d), 32u);
}

TEST(MessagePoolTest, RequestsLargerThanTheRingAreReportedButUsable) {
  MessagePool pool;
  pool.Init(64);
  QebAssertCapture capture;
  void* p = pool.Alloc(64);
  EXPECT_TRUE(capture.HasExpression("uByteCount < m_uBufferCapacity"));
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(pool.Contains(p));
  static_cast<uint8_t*>(p)[63] = 1;  // the whole block is writable
}

TEST(MessagePoolTest, MessagesComeFromTheRegisteredPool) {
  MessagePool pool;
  pool.Init(4096);
  ASSERT_EQ(MessagePool::GetInstance(), &pool);
  Message* pMsg = new TaskBirthMessage(0x80000005u);
  EXPECT_TRUE(pool.Contains(pMsg));
  EXPECT_EQ(pMsg->GetId(), kMsgTaskBirth);
  EXPECT_FALSE(pMsg->IsConsumed());
  EXPECT_EQ(MessagePool::BlockSize(pMsg), ((sizeof(TaskBirthMessage) + 3) & ~size_t(3)) + 4);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(pMsg) % alignof(TaskBirthMessage), 0u);
}

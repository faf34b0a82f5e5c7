/*
 * Checks the memory streams: one that grows, one limited to a single allocation, one over a
 * caller's fixed buffer and one living on the stack. Growth is watched through GetBuffer, which
 * exposes the block and its capacity, while Stat gives the size of the data. Capacity moves in
 * steps of 16384 bytes whatever the block beneath does. The tests also fix how positions behave at
 * and beyond the end, and what a stream reports when it cannot take all the data.
 */
#include "qeb/stream/XMemoryStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// Takes over the reference that comes with a newly created stream; adding one instead would leak
// the stream.
QebPtr<IXMemoryMappedStream> Adopt(IXMemoryMappedStream* p) {
  QebPtr<IXMemoryMappedStream> ptr;
  ptr.Attach(p);
  return ptr;
}

// Moves by nothing and returns the reported previous position, which is also the current one.
uint32_t Position(IXStream* s) {
  uint32_t pos = 0;
  s->Seek(0, XSTREAM_SEEK_CUR, &pos);
  return pos;
}

uint32_t Capacity(IXMemoryMappedStream* s) {
  XStreamBuffer b;
  s->GetBuffer(&b);
  return b.uCapacity;
}

TEST(XMemoryStreamTest, GrowsInStepsOf16384) {
  const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  auto s = Adopt(QebCreateMemoryStream(ten, 10));
  ASSERT_TRUE(s);
  XStreamStats stats;
  ASSERT_EQ(s->Stat(&stats), S_OK);
  EXPECT_EQ(stats.uSize, 10u);
  EXPECT_EQ(stats.pszName, nullptr);
  EXPECT_EQ(stats.uKind, 2u);
  EXPECT_EQ(Capacity(s), 16384u);
  // The initial data does not move the position, so the test has to seek to the end before adding
  // to it.
  EXPECT_EQ(Position(s), 0u);

  ASSERT_EQ(s->Seek(0, XSTREAM_SEEK_END, nullptr), S_OK);
  // 10 + 16374 is exactly 16384: a write that just fills the block does not enlarge it, and the
  // next byte does.
  std::vector<uint8_t> fill(16374, 0xAB);
  uint32_t written = 0;
  ASSERT_EQ(s->Write(fill.data(), uint32_t(fill.size()), &written), S_OK);
  EXPECT_EQ(written, 16374u);
  EXPECT_EQ(Capacity(s), 16384u);
  ASSERT_EQ(s->Write("x", 1, &written), S_OK);
  EXPECT_EQ(Capacity(s), 32768u);

  // The contents survived the growth.
  XStreamBuffer b;
  // Fetched again after the growth, because an older pointer may refer to a block that has moved.
  s->GetBuffer(&b);
  EXPECT_EQ(std::memcmp(b.pData, ten, 10), 0);
  EXPECT_EQ(b.pData[16384], 'x');

  // Without data the given length of 5 is ignored, and nothing is allocated.
  auto empty = Adopt(QebCreateMemoryStream(nullptr, 5));
  empty->Stat(&stats);
  EXPECT_EQ(stats.uSize, 0u);
  EXPECT_EQ(Capacity(empty), 0u);
  ASSERT_EQ(empty->SetSize(16384), S_OK);
  EXPECT_EQ(Capacity(empty), 32768u);  // strictly above the size asked for
}

// Written a kilobyte at a time up to 2 MiB, the stream's capacity still
// steps by 16384 bytes (128 steps), but its block is reserved ahead and
// moves only a few times: an allocator that moves every block it grows
// (the address sanitizer's) copied the whole stream at each step. Every
// byte written is still there, and the bytes past the data read as zero.
TEST(XMemoryStreamTest, WrittenInSmallPiecesTheBlockMovesOnlyAFewTimes) {
  auto s = Adopt(QebCreateMemoryStream(nullptr, 0));
  ASSERT_TRUE(s);
  std::vector<uint8_t> piece(1024);
  std::vector<const uint8_t*> blocks;
  uint32_t uLastCapacity = 0, uSteps = 0;
  for (uint32_t i = 0; i < 2048; ++i) {
    // The contents depend on the piece number as well as the offset, so the check further down can
    // rebuild them instead of keeping a copy.
    for (uint32_t k = 0; k < piece.size(); ++k) piece[k] = static_cast<uint8_t>(i * 7u + k);
    uint32_t written = 0;
    ASSERT_EQ(s->Write(piece.data(), uint32_t(piece.size()), &written), S_OK);
    ASSERT_EQ(written, piece.size());
    XStreamBuffer b;
    s->GetBuffer(&b);
    // A new entry is made only when the block's address differs from the last one seen, so the
    // list length is the number of moves plus one.
    if (blocks.empty() || blocks.back() != b.pData) blocks.push_back(b.pData);
    if (b.uCapacity != uLastCapacity) ++uSteps;
    EXPECT_EQ(b.uCapacity % 16384u, 0u);
    uLastCapacity = b.uCapacity;
  }
  // Filled to 2 MiB exactly, the capacity is 2 MiB: 16384, 32768, ...
  EXPECT_EQ(uSteps, 128u);
  EXPECT_EQ(uLastCapacity, 2u * 1024u * 1024u);
  // A hundred bytes more take one step more.
  const std::vector<uint8_t> tail(100, 0x5A);
  ASSERT_EQ(s->Write(tail.data(), uint32_t(tail.size()), nullptr), S_OK);
  XStreamBuffer b;
  s->GetBuffer(&b);
  if (blocks.back() != b.pData) blocks.push_back(b.pData);
  // An upper bound rather than an exact count, since the allocator decides whether a block moves.
  EXPECT_LE(blocks.size(), 16u);
  ASSERT_EQ(b.uCapacity, 2u * 1024u * 1024u + 16384u);
  bool bSame = true;
  for (uint32_t i = 0; i < 2048 && bSame; ++i)
    for (uint32_t k = 0; k < 1024; ++k)
      if (b.pData[i * 1024u + k] != static_cast<uint8_t>(i * 7u + k)) {
        bSame = false;
        break;
      }
  EXPECT_TRUE(bSame);
  EXPECT_EQ(std::memcmp(b.pData + 2u * 1024u * 1024u, tail.data(), tail.size()), 0);
  bool bZero = true;
  // 100 bytes of the last step are used; the other 16284 have to be zero.
  for (uint32_t u = 2u * 1024u * 1024u + 100u; u < b.uCapacity; ++u) bZero = bZero && b.pData[u] == 0;
  EXPECT_TRUE(bZero);
}

TEST(XMemoryStreamTest, SeekRulesAndCodes) {
  const char text[] = "0123456789";
  auto s = Adopt(QebCreateMemoryStream(text, 10));
  uint32_t before = 99;
  // The end itself, offset 10, is a valid position; 11 is the first that is refused.
  EXPECT_EQ(s->Seek(10, XSTREAM_SEEK_SET, &before), S_OK);
  EXPECT_EQ(before, 0u);
  EXPECT_EQ(s->Seek(3, XSTREAM_SEEK_SET, nullptr), S_OK);
  EXPECT_EQ(s->Seek(11, XSTREAM_SEEK_SET, &before), XSTREAM_E_SEEKFAILED);
  // The previous position is reported even when the seek fails, and the stream stays where it was.
  EXPECT_EQ(before, 3u);
  EXPECT_EQ(Position(s), 3u);
  EXPECT_EQ(s->Seek(-4, XSTREAM_SEEK_SET, nullptr), XSTREAM_E_SEEKFAILED);
  EXPECT_EQ(s->Seek(1, 3, nullptr), XSTREAM_E_BADORIGIN);
  EXPECT_EQ(Position(s), 3u);
  EXPECT_EQ(s->Seek(-4, XSTREAM_SEEK_END, nullptr), S_OK);
  EXPECT_EQ(Position(s), 6u);
  EXPECT_EQ(s->Seek(2, XSTREAM_SEEK_CUR, nullptr), S_OK);
  EXPECT_EQ(Position(s), 8u);
  EXPECT_EQ(s->Seek(1, XSTREAM_SEEK_END, nullptr), XSTREAM_E_SEEKFAILED);

  char buf[8];
  uint32_t got = 77;
  EXPECT_EQ(s->Read(buf, 8, &got), S_OK);
  // From position 8 only "89" is left of the ten bytes.
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(std::memcmp(buf, "89", 2), 0);
  EXPECT_EQ(s->Read(buf, 8, &got), S_OK);  // at the end
  EXPECT_EQ(got, 0u);
}

TEST(XMemoryStreamTest, ShrinkingBelowThePositionDeliversNothingStale) {
  const char text[] = "abcdefgh";
  auto s = Adopt(QebCreateMemoryStream(text, 8));
  s->Seek(6, XSTREAM_SEEK_SET, nullptr);
  // The position stays at 6 although only two bytes remain, so the read below starts past the end.
  ASSERT_EQ(s->SetSize(2), S_OK);
  char buf[8] = {};
  uint32_t got = 9;
  EXPECT_EQ(s->Read(buf, 8, &got), S_OK);
  EXPECT_EQ(got, 0u);
  // Writing at the old position grows the stream again: the gap reads zero.
  EXPECT_EQ(s->Write("Z", 1, nullptr), S_OK);
  s->Seek(0, XSTREAM_SEEK_SET, nullptr);
  ASSERT_EQ(s->Read(buf, 8, &got), S_OK);
  // One byte written at 6 makes the size 7. The four bytes between have to be zero and not the old
  // "cdef".
  ASSERT_EQ(got, 7u);
  EXPECT_EQ(std::memcmp(buf, "ab\0\0\0\0Z", 7), 0);
}

TEST(XMemoryStreamTest, SingleAllocationGrowingTwiceKeepsItsData) {
  // The flag selects a stream meant to allocate its buffer once.
  auto s = Adopt(QebCreateMemoryStream(true));
  std::vector<uint8_t> a(100, 1);
  ASSERT_EQ(s->Write(a.data(), 100, nullptr), S_OK);
  QebAssertCapture capture;
  std::vector<uint8_t> b(20000, 2);
  ASSERT_EQ(s->Write(b.data(), 20000, nullptr), S_OK);
  // The second write needs room for 20100 bytes while a buffer already exists. That is reported,
  // yet the growth goes through and both runs of bytes are intact.
  EXPECT_TRUE(capture.HasExpression("m_pBuffer == 0"));
  XStreamBuffer buf;
  s->GetBuffer(&buf);
  EXPECT_EQ(buf.pData[0], 1);
  EXPECT_EQ(buf.pData[99], 1);
  EXPECT_EQ(buf.pData[100], 2);
  EXPECT_EQ(buf.pData[20099], 2);
}

TEST(XMemoryStreamTest, StaticStreamNeverWritesPastItsBuffer) {
  // The stream is told of only 10 of the 16 bytes; the last six are guards that show a write past
  // its end.
  uint8_t backing[16];
  std::memset(backing, 0xEE, sizeof(backing));
  auto s = Adopt(QebCreateStaticStream(backing, 10));
  XStreamStats stats;
  s->Stat(&stats);
  EXPECT_EQ(stats.uSize, 10u);
  EXPECT_EQ(s->Seek(4, XSTREAM_SEEK_END, nullptr), S_OK);  // counts back from the end
  EXPECT_EQ(Position(s), 6u);
  // Since the offset is subtracted here, -4 would mean 14, past the end. The growing stream adds
  // it instead, so there -4 is the valid form.
  EXPECT_EQ(s->Seek(-4, XSTREAM_SEEK_END, nullptr), XSTREAM_E_SEEKFAILED);

  QebAssertCapture capture;
  uint32_t written = 0;
  // From position 6 only four bytes fit. They are stored and counted although the call as a whole
  // fails, so the caller has to look at the count.
  EXPECT_EQ(s->Write("ABCDEFGH", 8, &written), E_FAIL);
  EXPECT_EQ(written, 4u);
  EXPECT_TRUE(capture.HasExpression("false && \"Cannot resize static streams\""));
  EXPECT_EQ(std::memcmp(backing + 6, "ABCD", 4), 0);
  for (int i = 10; i < 16; ++i) EXPECT_EQ(backing[i], 0xEE) << i;
  EXPECT_EQ(s->Write("Q", 1, &written), E_FAIL);
  EXPECT_EQ(written, 0u);

  // Resizing answers success but changes nothing.
  EXPECT_EQ(s->SetSize(100), S_OK);
  s->Stat(&stats);
  EXPECT_EQ(stats.uSize, 10u);

  s->Seek(0, XSTREAM_SEEK_SET, nullptr);
  EXPECT_EQ(s->Write("xy", 2, &written), S_OK);
  EXPECT_EQ(backing[0], 'x');
  XStreamBuffer b;
  s->GetBuffer(&b);
  // The stream works directly in the caller's memory, which therefore has to outlive it.
  EXPECT_EQ(b.pData, backing);
  EXPECT_EQ(b.uCapacity, 10u);
}

TEST(XMemoryStreamTest, InPlaceStreamAndInterfaces) {
  // Lives on the stack, so letting go of the last interface pointer must not free it.
  XLocalMemoryStream local;
  ASSERT_EQ(local.Write("hello", 5, nullptr), S_OK);
  EXPECT_EQ(local.GetDataSize(), 5u);
  EXPECT_FALSE(local.QueryFlag());

  QebPtr<IXStream> asStream;
  ASSERT_EQ(local.QueryInterface(IID_IXStream, asStream.GetVoidAddressOf()), S_OK);
  QebPtr<IXSequentialStream> asSeq;
  ASSERT_EQ(local.QueryInterface(IID_IXSequentialStream, asSeq.GetVoidAddressOf()), S_OK);
  QebPtr<IXExtendedStream> notFile;
  // A memory stream does not offer the extended interface that file streams have.
  EXPECT_EQ(local.QueryInterface(IID_IXExtendedStream, notFile.GetVoidAddressOf()), E_NOINTERFACE);
  asStream = nullptr;
  asSeq = nullptr;
  EXPECT_EQ(local.GetRefCount(), 0u);  // the memory is the owner's; nothing was freed
  EXPECT_EQ(local.GetDataSize(), 5u);
}

}  // namespace

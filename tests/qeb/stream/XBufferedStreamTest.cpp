/*
 * Checks that a block-buffering reader delivers the same bytes as the stream beneath it while
 * troubling that stream as little as possible, and that a fake stream keeps position and size
 * without contents. The fixture puts the buffered stream over a counting memory stream of 100000
 * patterned bytes, and the counters show which calls got through. With the default block size the
 * data falls into two blocks, 0 to 65535 and 65536 to 99999, and the expected counts follow from
 * that split. Counters run on within a test, so they are compared as totals.
 */
#include "qeb/stream/XBufferedStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "qeb/stream/XFakeStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"

namespace {

// A memory stream that counts the reads and seeks it is asked for.
class CountingStream : public XMemoryStream {
 public:
  HRESULT Read(void* pBuffer, uint32_t n, uint32_t* pnRead) override {
    ++m_nReads;
    return XMemoryStream::Read(pBuffer, n, pnRead);
  }
  HRESULT Seek(int32_t nOffset, uint32_t uOrigin, uint32_t* pnPrevious) override {
    // A zero move from the current position only asks where the stream stands, so it is not
    // counted as a seek.
    if (!(uOrigin == XSTREAM_SEEK_CUR && nOffset == 0)) ++m_nSeeks;
    return XMemoryStream::Seek(nOffset, uOrigin, pnPrevious);
  }
  int m_nReads = 0;
  int m_nSeeks = 0;
};

class XBufferedStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Data.resize(100000);
    // The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0, but byte 256
    // is 1.
    for (size_t i = 0; i < m_Data.size(); ++i) m_Data[i] = uint8_t(i * 7 + i / 256);
    m_Inner = new CountingStream();
    // The fixture's own reference keeps the counters readable until TearDown gives it back.
    m_Inner->AddRef();
    m_Inner->Write(m_Data.data(), uint32_t(m_Data.size()), nullptr);
    // The write left the position at the end. This rewind is itself counted, so the seek counter
    // is cleared afterwards.
    m_Inner->Seek(0, XSTREAM_SEEK_SET, nullptr);
    m_Inner->m_nSeeks = 0;
    m_Buffered = XBufferedStream::Create();
    m_Buffered->SetStream(m_Inner);
  }
  void TearDown() override {
    m_Buffered = nullptr;
    m_Inner->Release();
  }
  std::vector<uint8_t> m_Data;
  CountingStream* m_Inner = nullptr;
  QebPtr<XBufferedStream> m_Buffered;
};

TEST_F(XBufferedStreamTest, ByteReadsCostOneInnerReadPerBlock) {
  for (size_t i = 0; i < m_Data.size(); ++i) {
    uint8_t b = 0;
    uint32_t got = 0;
    ASSERT_EQ(m_Buffered->Read(&b, 1, &got), S_OK);
    ASSERT_EQ(got, 1u);
    ASSERT_EQ(b, m_Data[i]) << i;
  }
  // The first read brings 65536 bytes and the second the remaining 34464.
  EXPECT_EQ(m_Inner->m_nReads, 2);
  EXPECT_EQ(m_Inner->m_nSeeks, 0);  // the inner stream already stood at each block

  uint8_t b = 0;
  uint32_t got = 9;
  EXPECT_EQ(m_Buffered->Read(&b, 1, &got), S_OK);  // at the end
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(m_Inner->m_nReads, 2);
}

TEST_F(XBufferedStreamTest, ReadsAcrossABlockBoundaryAndBackInside) {
  // Six bytes before the block boundary, so the 12 bytes come half from each block.
  ASSERT_EQ(m_Buffered->Seek(65530, XSTREAM_SEEK_SET, nullptr), S_OK);
  std::vector<uint8_t> buf(12);
  uint32_t got = 0;
  ASSERT_EQ(m_Buffered->Read(buf.data(), 12, &got), S_OK);
  EXPECT_EQ(got, 12u);
  EXPECT_TRUE(std::equal(buf.begin(), buf.end(), m_Data.begin() + 65530));
  EXPECT_EQ(m_Inner->m_nReads, 2);

  // Back inside the buffered block: no inner read.
  ASSERT_EQ(m_Buffered->Seek(-6, XSTREAM_SEEK_CUR, nullptr), S_OK);
  ASSERT_EQ(m_Buffered->Read(buf.data(), 6, &got), S_OK);
  EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 6, m_Data.begin() + 65536));
  EXPECT_EQ(m_Inner->m_nReads, 2);

  // Back to the first block: the inner stream is sought there.
  ASSERT_EQ(m_Buffered->Seek(10, XSTREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(m_Buffered->Read(buf.data(), 4, &got), S_OK);
  EXPECT_EQ(m_Inner->m_nReads, 3);
  // The two blocks were first fetched in order, which needed no seek; only the way back does.
  EXPECT_EQ(m_Inner->m_nSeeks, 1);
  EXPECT_EQ(buf[0], m_Data[10]);

  uint32_t before = 0;
  ASSERT_EQ(m_Buffered->Seek(-100, XSTREAM_SEEK_END, &before), S_OK);
  // The position reported is the buffered stream's own, 10 + 4, not the place where the inner
  // stream stands after its block read.
  EXPECT_EQ(before, 14u);
  ASSERT_EQ(m_Buffered->Read(buf.data(), 12, &got), S_OK);
  EXPECT_EQ(buf[0], m_Data[99900]);
  QebAssertCapture capture;
  EXPECT_EQ(m_Buffered->Seek(0, 5, nullptr), E_INVALIDARG);
  EXPECT_TRUE(capture.HasExpression("Internal error"));
}

TEST_F(XBufferedStreamTest, BeyondTheEndReadsNothing) {
  // The seek is accepted even though it is past the end; the end only shows when reading.
  ASSERT_EQ(m_Buffered->Seek(200000, XSTREAM_SEEK_SET, nullptr), S_OK);
  uint8_t buf[4];
  uint32_t got = 5;
  m_Buffered->Read(buf, 4, &got);  // the inner stream cannot be sought there
  EXPECT_EQ(got, 0u);
  m_Buffered->Seek(99998, XSTREAM_SEEK_SET, nullptr);
  EXPECT_EQ(m_Buffered->Read(buf, 4, &got), S_OK);
  // Only bytes 99998 and 99999 are left, and a short read still counts as success.
  EXPECT_EQ(got, 2u);
}

TEST_F(XBufferedStreamTest, WritesGoToTheInnerStreamAndDropTheBlock) {
  uint8_t b = 0;
  ASSERT_EQ(m_Buffered->Read(&b, 1, nullptr), S_OK);
  const int reads = m_Inner->m_nReads;
  // Filling the block moved the inner stream on. A write lands where the inner stream stands, so
  // it has to be put back to byte 0 first.
  m_Inner->Seek(0, XSTREAM_SEEK_SET, nullptr);
  ASSERT_EQ(m_Buffered->Write("Z", 1, nullptr), S_OK);
  ASSERT_EQ(m_Buffered->Seek(0, XSTREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(m_Buffered->Read(&b, 1, nullptr), S_OK);
  EXPECT_EQ(b, 'Z');
  // The extra read proves that the block was dropped; a kept block would have returned the old
  // byte.
  EXPECT_EQ(m_Inner->m_nReads, reads + 1);

  XStreamStats st;
  ASSERT_EQ(m_Buffered->Stat(&st), S_OK);
  EXPECT_EQ(st.uSize, 100000u);
}

TEST_F(XBufferedStreamTest, BlockSizeOnlyBeforeTheFirstRead) {
  QebPtr<XBufferedStream> s(XBufferedStream::Create());
  s->SetBlockSize(4096);
  EXPECT_EQ(s->GetBlockSize(), 4096u);
  s->SetBlockSize(1000);  // not a power of two
  EXPECT_EQ(s->GetBlockSize(), 4096u);
  s->SetStream(m_Inner);
  uint8_t b;
  ASSERT_EQ(s->Read(&b, 1, nullptr), S_OK);
  QebAssertCapture capture;
  // The first read allocated the buffer, so the size is now fixed: the call asserts and 4096
  // stays.
  s->SetBlockSize(8192);
  EXPECT_TRUE(capture.HasExpression("m_pBuffer == 0"));
  EXPECT_EQ(s->GetBlockSize(), 4096u);
  s->SetStream(m_Inner);
  EXPECT_TRUE(capture.HasExpression("m_pOutput == 0"));

  QebPtr<XBufferedStream> empty(XBufferedStream::Create());
  EXPECT_EQ(empty->Read(&b, 1, nullptr), E_FAIL);
}

TEST(XFakeStreamTest, TracksPositionAndSizeOnly) {
  QebPtr<XFakeStream> f(XFakeStream::Create());
  ASSERT_TRUE(f);
  uint32_t n = 0;
  ASSERT_EQ(f->Write("0123456789", 10, &n), S_OK);
  EXPECT_EQ(n, 10u);
  ASSERT_EQ(f->Seek(4, XSTREAM_SEEK_SET, nullptr), S_OK);
  ASSERT_EQ(f->Write("ab", 2, nullptr), S_OK);
  // Writing two bytes at 4 ends at 6, inside the ten already counted, so the size does not grow.
  EXPECT_EQ(f->GetSize(), 10u);
  EXPECT_EQ(f->GetPosition(), 6u);
  XStreamStats st;
  ASSERT_EQ(f->Stat(&st), S_OK);
  EXPECT_EQ(st.uSize, 10u);
  EXPECT_STREQ(st.pszName, "fake");
  EXPECT_EQ(f->Seek(-2, XSTREAM_SEEK_END, nullptr), S_OK);
  EXPECT_EQ(f->GetPosition(), 8u);
  EXPECT_EQ(f->Seek(0, 3, nullptr), XSTREAM_E_BADORIGIN);
  uint8_t b;
  n = 5;
  EXPECT_EQ(f->Read(&b, 1, &n), E_NOTIMPL);
  // The count is cleared even though reading is not implemented.
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(f->SetSize(3), S_OK);
  EXPECT_EQ(f->GetSize(), 3u);
}

}  // namespace

/*
 * Checks that scalars written by StreamWriter come back through StreamReader in either byte order.
 * Attaching a writer puts a two-byte mark at the front, and attaching a reader consumes it and
 * decides from it whether to swap, so a reader must be attached while the stream stands at the
 * mark. The remaining tests cover unknown marks, short streams, refused sizes and files opened by
 * path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qeb/stream/StreamReader.h"
#include "qeb/stream/StreamWriter.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebPtr.h"
#include "tests/qeb/stream/StreamTestSupport.h"

namespace {

// Takes the contents from the start of the buffer, wherever the stream's position is, so the mark
// is included.
std::vector<uint8_t> Bytes(IXMemoryMappedStream* s) {
  XStreamBuffer b;
  XStreamStats st;
  s->GetBuffer(&b);
  s->Stat(&st);
  return std::vector<uint8_t>(b.pData, b.pData + st.uSize);
}

QebPtr<IXMemoryMappedStream> Memory(const std::vector<uint8_t>& bytes) {
  QebPtr<IXMemoryMappedStream> s;
  // Attach takes over the reference that the creation call returns, without adding another.
  s.Attach(QebCreateMemoryStream(bytes.data(), uint32_t(bytes.size())));
  return s;
}

TEST(StreamWriterReaderTest, MarkAndByteOrder) {
  for (bool swap : {false, true}) {
    QebPtr<IXMemoryMappedStream> out;
    out.Attach(QebCreateMemoryStream(false));
    StreamWriter w;
    ASSERT_EQ(w.Attach(out, swap), S_OK);
    const uint16_t u16 = 0x1234;
    const uint8_t u24[3] = {0xB0, 0xB1, 0xB2};
    const uint64_t u64 = 0x0102030405060708ull;
    ASSERT_EQ(w.WriteScalar(&u16, 2), S_OK);
    ASSERT_EQ(w.WriteScalar(u24, 3), S_OK);
    ASSERT_EQ(w.WriteScalar(&u64, 8), S_OK);
    ASSERT_EQ(w.WriteBytes("ab", 2), S_OK);
    // Swapping reverses a scalar as a whole, the 3-byte one too: B0 B1 B2 becomes B2 B1 B0.
    // WriteBytes leaves "ab" in order in both cases.
    const std::vector<uint8_t> expect =
        swap ? std::vector<uint8_t>{0x00, 0xFF, 0x12, 0x34, 0xB2, 0xB1, 0xB0, 1, 2, 3, 4, 5, 6, 7, 8, 'a', 'b'}
             : std::vector<uint8_t>{0xFF, 0x00, 0x34, 0x12, 0xB0, 0xB1, 0xB2, 8, 7, 6, 5, 4, 3, 2, 1, 'a', 'b'};
    EXPECT_EQ(Bytes(out), expect) << swap;

    // The writer left the position at the end, and the reader needs the mark first.
    out->Seek(0, XSTREAM_SEEK_SET, nullptr);
    StreamReader r;
    ASSERT_EQ(r.Attach(out), S_OK);
    EXPECT_EQ(r.IsSwapping(), swap);
    uint16_t v16 = 0;
    uint8_t v24[3] = {};
    uint64_t v64 = 0;
    ASSERT_EQ(r.ReadScalar(&v16, 2), S_OK);
    ASSERT_EQ(r.ReadScalar(v24, 3), S_OK);
    ASSERT_EQ(r.ReadScalar(&v64, 8), S_OK);
    EXPECT_EQ(v16, 0x1234);
    EXPECT_EQ(std::memcmp(v24, u24, 3), 0);
    EXPECT_EQ(v64, u64);
  }
}

TEST(StreamWriterReaderTest, UnknownMarkReadsWithoutSwapping) {
  // 12 34 is neither FF 00 nor 00 FF. It is still consumed as the mark, so the value is read from
  // 78 56.
  QebPtr<IXMemoryMappedStream> in = Memory({0x12, 0x34, 0x78, 0x56});
  StreamReader r;
  ASSERT_EQ(r.Attach(in), S_OK);
  EXPECT_FALSE(r.IsSwapping());
  uint16_t v = 0;
  ASSERT_EQ(r.ReadScalar(&v, 2), S_OK);
  EXPECT_EQ(v, 0x5678);
}

TEST(StreamWriterReaderTest, ShortReadsFail) {
  // After the swapping mark only two bytes remain for a 4-byte value.
  QebPtr<IXMemoryMappedStream> in = Memory({0x00, 0xFF, 0xAA, 0xBB});
  StreamReader r;
  ASSERT_EQ(r.Attach(in), S_OK);
  uint32_t v = 0x11223344;
  EXPECT_EQ(r.ReadScalar(&v, 4), E_FAIL);
  EXPECT_EQ(v, 0x11223344u);  // untouched when swapping

  // One byte is too short for the mark itself, so attaching already fails.
  QebPtr<IXMemoryMappedStream> one = Memory({0xFF});
  StreamReader r2;
  EXPECT_EQ(r2.Attach(one), E_FAIL);

  StreamReader detached;
  EXPECT_EQ(detached.ReadBytes(&v, 1), E_FAIL);
}

TEST(StreamWriterReaderTest, BadSizesAreRefused) {
  QebPtr<IXMemoryMappedStream> out;
  out.Attach(QebCreateMemoryStream(false));
  StreamWriter w;
  ASSERT_EQ(w.Attach(out, true), S_OK);
  uint8_t big[16] = {};
  QebAssertCapture capture;
  EXPECT_TRUE(FAILED(w.WriteScalar(big, 5)));
  EXPECT_TRUE(FAILED(w.WriteScalar(big, 16)));
  EXPECT_TRUE(capture.HasExpression("(Size == 1) || (Size == 2) || (Size == 3) || (Size == 4) || (Size == 8)"));
  // Only the mark is there: a refused size writes nothing.
  EXPECT_EQ(Bytes(out).size(), 2u);

  StreamReader r;
  out->Seek(0, XSTREAM_SEEK_SET, nullptr);
  ASSERT_EQ(r.Attach(out), S_OK);
  EXPECT_TRUE(FAILED(r.ReadScalar(big, 9)));
}

TEST(StreamWriterReaderTest, ShortWriteIsNotSuccess) {
  // The mark takes two of the three bytes, which leaves one for the 4-byte value.
  uint8_t backing[3];
  QebPtr<IXMemoryMappedStream> out;
  out.Attach(QebCreateStaticStream(backing, 3));
  StreamWriter w;
  ASSERT_EQ(w.Attach(out, false), S_OK);
  QebAssertCapture capture;
  const uint32_t v = 7;
  EXPECT_EQ(w.WriteScalar(&v, 4), E_FAIL);
}

TEST(StreamWriterReaderTest, OpenThroughTheRootStorage) {
  streamtest::TempDir dir("qeb_writer_reader");
  // The inner block ends the writer's life before the file is read back.
  const std::string path = dir.Path("scalars.bin");
  {
    StreamWriter w;
    ASSERT_EQ(w.Open(path.c_str(), true), S_OK);
    const uint32_t v = 0xA1B2C3D4u;
    ASSERT_EQ(w.WriteScalar(&v, 4), S_OK);
  }
  // The length is given because the first byte is NUL and would end the literal.
  EXPECT_EQ(dir.Read("scalars.bin"), std::string("\x00\xFF\xA1\xB2\xC3\xD4", 6));
  StreamReader r;
  ASSERT_EQ(r.Open(path.c_str()), S_OK);
  EXPECT_TRUE(r.IsSwapping());
  uint32_t v = 0;
  ASSERT_EQ(r.ReadScalar(&v, 4), S_OK);
  EXPECT_EQ(v, 0xA1B2C3D4u);
  // The mark and the value were all six bytes, so even one more byte fails.
  EXPECT_EQ(r.ReadScalar(&v, 1), E_FAIL);
  EXPECT_EQ(r.Open(dir.Path("missing.bin").c_str()), XSTREAM_E_OPENFAILED);
}

}  // namespace

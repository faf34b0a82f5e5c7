/*
 * Builds baked files in memory and checks their byte layout, then damages or shortens the bytes to
 * see which chunks stay reachable. The first helper to write a file gives every chunk a value
 * derived from its id, so a value read back tells which chunk's data it came from. Most of the
 * tests start from those 80 bytes: a 56-byte header with version, count and id/offset pairs, then
 * six 4-byte chunks. The last test reads the same bytes through an archive and the default file
 * system, which it swaps for its own and must put back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/worldsystem/WS_BakedStream.h"
#include "game/app/BakedFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xrm/XZipManager.h"
#include "tests/qeb/xrm/ZipTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// Copies the stream's memory, so the result stays valid after the caller releases the stream.
std::vector<uint8_t> BakedFileTestBytes(IXMemoryMappedStream* pStream) {
  XStreamBuffer buffer;
  pStream->GetBuffer(&buffer);
  XStreamStats stats;
  pStream->Stat(&stats);
  return std::vector<uint8_t>(buffer.pData, buffer.pData + stats.uSize);
}

// Puts four bytes together low byte first, so 38 00 00 00 gives 56. Nothing checks the range: uAt
// + 3 must lie inside the vector.
uint32_t BakedFileTestU32(const std::vector<uint8_t>& bytes, size_t uAt) {
  return static_cast<uint32_t>(bytes[uAt]) | (static_cast<uint32_t>(bytes[uAt + 1]) << 8) |
         (static_cast<uint32_t>(bytes[uAt + 2]) << 16) | (static_cast<uint32_t>(bytes[uAt + 3]) << 24);
}

// Chunks written in the game's order 1, 2, 3, 5, 4, 6, each one u32 of its
// id times 100.
std::vector<uint8_t> BakedFileTestWrite() {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  BakedFile file;
  EXPECT_TRUE(file.OpenStream(pStream, BakedFile::kMode_Write));
  for (uint32_t uID : {1u, 2u, 3u, 5u, 4u, 6u}) {
    IXStream* pChunk = file.GetChunkForWriting(uID);
    EXPECT_NE(pChunk, nullptr);
    if (pChunk) WS_BakedStream::WriteU32(pChunk, uID * 100);
  }
  // The bytes are taken only after Close, because the header's offsets are final only once the
  // file has finished writing.
  EXPECT_TRUE(file.Close());
  std::vector<uint8_t> bytes = BakedFileTestBytes(pStream);
  pStream->Release();
  return bytes;
}

// The inverse of BakedFileTestU32: overwrites four bytes in place, low byte first, and never grows
// the vector.
void BakedFileTestPut(std::vector<uint8_t>& bytes, size_t uAt, uint32_t uValue) {
  for (uint32_t i = 0; i < 4; ++i) bytes[uAt + i] = static_cast<uint8_t>(uValue >> (8 * i));
}

// The chunks a reader of the bytes can reach, with the value each starts with.
std::vector<uint32_t> BakedFileTestReadable(const std::vector<uint8_t>& bytes) {
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  std::vector<uint32_t> values;
  {
    BakedFile file;
    QebAssertCapture asserts;
    EXPECT_TRUE(file.OpenStream(pIn, BakedFile::kMode_Read));
    // The ids run past both ends of 1 to 6, so a wrongly accepted 0, 7 or 8 would show up as an
    // extra value. A refused chunk leaves no gap in the list.
    for (uint32_t uID = 0; uID <= 8; ++uID) {
      IXStream* pChunk = file.GetChunkForReading(uID);
      uint32_t uValue = 0;
      if (pChunk && WS_BakedStream::ReadU32(pChunk, &uValue)) values.push_back(uValue);
    }
  }
  pIn->Release();
  return values;
}

TEST(BakedFileTest, TheHeaderListsSixChunksWrittenFromByte56) {
  const std::vector<uint8_t> bytes = BakedFileTestWrite();
  // Fatal on purpose, since the reads below index the vector unchecked.
  ASSERT_EQ(bytes.size(), 56u + 6u * 4u);
  EXPECT_EQ(BakedFileTestU32(bytes, 0), 3u);
  // The stored count is one more than the number of entries: 7 for six chunks.
  EXPECT_EQ(BakedFileTestU32(bytes, 4), 7u);
  // Offsets rise in the writing order 1 < 2 < 3 < 5 < 4 < 6.
  const uint32_t aOffsets[6] = {56, 60, 64, 72, 68, 76};
  for (uint32_t i = 0; i < 6; ++i) {
    // Entry i takes eight bytes from 8 + 8 * i, the id first and the offset after it. For i = 3
    // the id 4 is at byte 32 and its offset, 72, at byte 36, because chunk 5 was written before
    // chunk 4.
    EXPECT_EQ(BakedFileTestU32(bytes, 8 + 8 * i), i + 1);
    EXPECT_EQ(BakedFileTestU32(bytes, 12 + 8 * i), aOffsets[i]) << i + 1;
  }
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(bytes.data(), static_cast<uint32_t>(bytes.size()));
  BakedFile file;
  ASSERT_TRUE(file.OpenStream(pIn, BakedFile::kMode_Read));
  // This order matches neither the ids nor the layout, so each request has to go to the recorded
  // offset instead of reading on from the last chunk.
  for (uint32_t uID : {6u, 2u, 4u, 1u, 3u, 5u}) {
    IXStream* pChunk = file.GetChunkForReading(uID);
    ASSERT_NE(pChunk, nullptr);
    uint32_t uValue = 0;
    ASSERT_TRUE(WS_BakedStream::ReadU32(pChunk, &uValue));
    EXPECT_EQ(uValue, uID * 100);
  }
  // Chunk 7 has no entry: its offset is 0, which no chunk can have.
  EXPECT_EQ(file.GetChunkOffset(7), 0u);
  EXPECT_EQ(file.GetChunkForReading(7), nullptr);
  {
    QebAssertCapture asserts;
    EXPECT_EQ(file.GetChunkForWriting(1), nullptr);
    EXPECT_TRUE(asserts.HasExpression("__isWriting()"));
  }
  file.Close();
  pIn->Release();
}

TEST(BakedFileTest, AChunkNeverWrittenIsRecordedAtZeroAndCannotBeRead) {
  IXMemoryMappedStream* pStream = QebCreateMemoryStream(false);
  {
    BakedFile file;
    ASSERT_TRUE(file.OpenStream(pStream, BakedFile::kMode_Write));
    // The first chunk written starts right after the header at 56 whatever its id, which makes the
    // file 56 + 4 = 60 bytes long.
    WS_BakedStream::WriteU32(file.GetChunkForWriting(3), 300);
    QebAssertCapture asserts;
    EXPECT_EQ(file.GetChunkForReading(3), nullptr);
    EXPECT_TRUE(asserts.HasExpression("__isReading()"));
    EXPECT_EQ(file.GetChunkForWriting(7), nullptr);
  }  // the destructor rewrites the header
  const std::vector<uint8_t> bytes = BakedFileTestBytes(pStream);
  pStream->Release();
  ASSERT_EQ(bytes.size(), 60u);
  // Byte 12 is the offset of entry 1, never written; entry 3's is two entries on, at 12 + 2 * 8 =
  // 28.
  EXPECT_EQ(BakedFileTestU32(bytes, 12), 0u);
  EXPECT_EQ(BakedFileTestU32(bytes, 28), 56u);
  EXPECT_EQ(BakedFileTestReadable(bytes), (std::vector<uint32_t>{300}));
}

TEST(BakedFileTest, DamagedHeadersKeepWhatCanBeReadAndRefuseChunksOutsideTheFile) {
  const std::vector<uint8_t> good = BakedFileTestWrite();
  // One damaged file: the u32 at uAt is replaced by uValue, and readable lists the values still
  // reached, in id order.
  struct Case {
    const char* pszName;
    size_t uAt;
    uint32_t uValue;
    std::vector<uint32_t> readable;
  };
  // Byte 4 is the count, 12 the offset of entry 1 and 16 the id of entry 2. In the last case entry
  // 2 files its offset 60 under chunk 1, replacing 56, so chunk 1 now reads 200 and chunk 2 has no
  // entry.
  const Case cases[] = {
      // Another version is reported, and its table still read.
      {"version 2", 0, 2, {100, 200, 300, 400, 500, 600}},
      {"count 0: no table", 4, 0, {}},
      {"count 1: no table", 4, 1, {}},
      {"count 3: two entries", 4, 3, {100, 200}},
      // A huge count reads what the bytes hold and stops.
      {"count 0xFFFFFFFF", 4, 0xFFFFFFFFu, {100, 200, 300, 400, 500, 600}},
      {"chunk 1 at offset 0", 12, 0, {200, 300, 400, 500, 600}},
      {"chunk 1 inside the header", 12, 8, {200, 300, 400, 500, 600}},
      {"chunk 1 at the end", 12, 80, {200, 300, 400, 500, 600}},
      {"chunk 1 past the end", 12, 0x7FFFFFF0u, {200, 300, 400, 500, 600}},
      // A later entry for the same id wins.
      {"entry 2 names chunk 1", 16, 1, {200, 300, 400, 500, 600}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    BakedFileTestPut(bytes, c.uAt, c.uValue);
    EXPECT_EQ(BakedFileTestReadable(bytes), c.readable) << c.pszName;
  }
}

TEST(BakedFileTest, ShortFilesAndUnknownModesAreRefused) {
  const std::vector<uint8_t> good = BakedFileTestWrite();
  // Neither size holds the four bytes of the version, so opening itself fails.
  for (size_t uSize : {0u, 3u}) {
    IXMemoryMappedStream* pIn = QebCreateMemoryStream(good.data(), static_cast<uint32_t>(uSize));
    BakedFile file;
    QebAssertCapture asserts;
    EXPECT_FALSE(file.OpenStream(pIn, BakedFile::kMode_Read)) << uSize;
    EXPECT_EQ(file.GetChunkForReading(1), nullptr) << uSize;
    pIn->Release();
  }
  // A version without a count: the count taken is 7, and no entry can be
  // read.
  {
    IXMemoryMappedStream* pIn = QebCreateMemoryStream(good.data(), 7);
    BakedFile file;
    EXPECT_TRUE(file.OpenStream(pIn, BakedFile::kMode_Read));
    EXPECT_EQ(file.GetChunkOffset(1), 0u);
    EXPECT_EQ(file.GetChunkForReading(1), nullptr);
    pIn->Release();
  }
  // The table cut inside an entry keeps the entries before it; the cut
  // entry's offset cannot be read and is 0.
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(good.data(), 30);
  {
    BakedFile file;
    QebAssertCapture asserts;
    EXPECT_TRUE(file.OpenStream(pIn, BakedFile::kMode_Read));
    EXPECT_EQ(file.GetChunkOffset(2), 60u);
    EXPECT_EQ(file.GetChunkOffset(3), 0u);
    EXPECT_EQ(file.GetChunkOffset(4), 0u);
    // Chunk 1 starts at 56, beyond these 30 bytes.
    EXPECT_EQ(file.GetChunkForReading(1), nullptr);
  }
  pIn->Release();
  IXMemoryMappedStream* pOut = QebCreateMemoryStream(false);
  BakedFile file;
  QebAssertCapture asserts;
  EXPECT_FALSE(file.OpenStream(pOut, 2));
  EXPECT_TRUE(asserts.HasExpression("0 && \"Not implemented\""));
  EXPECT_FALSE(file.IsOpen());
  pOut->Release();
}

}  // namespace

// A baked level in the data archive: the archive's entry reads only
// forward, yet the chunks are read in any order.
TEST(BakedFileTest, ALevelInAnArchiveIsReadInAnyChunkOrder) {
  const std::vector<uint8_t> bytes = BakedFileTestWrite();
  const std::string zip =
      ziptest::ZipBuilder().Add("commondata/Missions/Packed.bkw", std::string(bytes.begin(), bytes.end())).Build();
  QebPtr<IXMemoryMappedStream> pZipBytes;
  pZipBytes.Attach(QebCreateMemoryStream(zip.data(), static_cast<uint32_t>(zip.size())));
  QebPtr<IXStorage> pArchive;
  ASSERT_EQ(XZipManager::GetInstance()->OpenArchive(pZipBytes.Get(), pArchive.GetAddressOf()), S_OK);
  QebPtr<XMultiStorage> pSearch{XMultiStorage::Create()};
  ASSERT_EQ(pSearch->AddArchiveAlias("common", "./commondata", "/nowhere/", pArchive), S_OK);
  // The aliases chain: level:/Packed.bkw becomes common:/Missions/Packed.bkw, which is the
  // archive's entry commondata/Missions/Packed.bkw.
  ASSERT_EQ(pSearch->AddAlias("level", "common:/Missions", nullptr), S_OK);
  IXStorage* pOld = QebGetDefaultFileSystem();
  // Holds the old file system through the swap, in case the default slot had the last reference;
  // the Release at the end balances it.
  if (pOld) pOld->AddRef();
  QebSetDefaultFileSystem(pSearch.Get());
  std::vector<uint32_t> values;
  {
    BakedFile file;
    // A plain if rather than ASSERT_TRUE: a fatal check would leave the function before the old
    // file system is put back.
    if (file.Open("level:/Packed.bkw", BakedFile::kMode_Read)) {
      for (uint32_t uID : {6u, 1u, 4u, 2u, 5u, 3u}) {
        IXStream* pChunk = file.GetChunkForReading(uID);
        uint32_t uValue = 0;
        if (pChunk && WS_BakedStream::ReadU32(pChunk, &uValue)) values.push_back(uValue);
      }
    }
  }
  QebSetDefaultFileSystem(pOld);
  if (pOld) pOld->Release();
  // The values follow the order of the requests, so a chunk that could not be read would shorten
  // the list.
  EXPECT_EQ(values, (std::vector<uint32_t>{600, 100, 400, 200, 500, 300}));
}

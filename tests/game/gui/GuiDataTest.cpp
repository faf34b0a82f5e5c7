/*
 * Checks the GUI data library and its block reader on file images built in memory, from the exact
 * byte layout to damaged input. File turns pairs of id and bytes into an image, Load hands it to
 * the library, and a reader then opens one block by id or covers plain bytes. The library is
 * static state shared between the tests, so the fixture shuts it down after each one.
 */
#include "game/gui/GuiData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/gui/GuiFileBytes.h"
#include "game/gui/GuiFileWriter.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

class GuiDataTest : public ::testing::Test {
 protected:
  void TearDown() override { Gui::DataLib::Shutdown(); }

  static std::vector<uint8_t> File(const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& blocks, bool bSwap) {
    std::vector<uint8_t> bytes;
    std::string strWhy;
    // A failed write is reported with its reason but does not stop the test; the caller still gets
    // whatever bytes were produced.
    EXPECT_TRUE(Gui::WriteDataFile(blocks, 0x5A, bSwap, bytes, strWhy)) << strWhy;
    return bytes;
  }
  static bool Load(const std::vector<uint8_t>& bytes) {
    return Gui::DataLib::LoadImage(bytes.data(), static_cast<uint32_t>(bytes.size()), "test");
  }
};

TEST_F(GuiDataTest, TheFileLayoutIsFlagMarkerSizeAndImage) {
  // Offsets count from the start of the image, after the nine bytes of flag, marker and size. The
  // count and table offset take 8 bytes and the single entry 8 more, so the block starts at 16;
  // its size field and 3 data bytes bring N to 23.
  const std::vector<uint8_t> bytes = File({{7, {1, 2, 3}}}, false);
  // flag, marker 1, N, {C=1, table 8, (7, 16), {S=3, 1 2 3}}
  const std::vector<uint8_t> expected = {0x5A, 1, 0, 0, 0, 23, 0, 0, 0, 1, 0, 0, 0, 8, 0, 0, 0,
                                         7,    0, 0, 0, 16, 0, 0, 0, 3, 0, 0, 0, 1, 2, 3};
  EXPECT_EQ(bytes, expected);
  ASSERT_TRUE(Load(bytes));
  EXPECT_EQ(Gui::DataLib::GetFlagByte(), 0x5A);
  EXPECT_FALSE(Gui::DataLib::IsSwapped());
}

TEST_F(GuiDataTest, ASwappedFileReadsItsFieldsReversed) {
  // The block's field is stored as 00 00 00 05.
  const std::vector<uint8_t> bytes = File({{42, {0, 0, 0, 5, 'a', 'b', 'c'}}}, true);
  // The marker 1 is stored as 00 00 00 01, so reading it unswapped gives 0x01000000.
  EXPECT_EQ(Gui::ReadFileU32(bytes.data() + 1, false), 0x01000000u);
  ASSERT_TRUE(Load(bytes));
  EXPECT_TRUE(Gui::DataLib::IsSwapped());
  Gui::Data reader;
  ASSERT_TRUE(reader.Open(Gui::Hash::FromValue(42)));
  // GetSize is what is left to read: 7 at first, 3 after the number, 0 after the raw bytes. Raw
  // reads keep the stored byte order even in a swapped file.
  EXPECT_EQ(reader.GetSize(), 7u);
  EXPECT_EQ(reader.ReadU32(), 5u);
  char abc[3];
  reader.ReadRaw(abc, 3);
  EXPECT_EQ(std::string(abc, 3), "abc");
  EXPECT_EQ(reader.GetSize(), 0u);
}

TEST_F(GuiDataTest, FindAnswersOnlyForTableIds) {
  EXPECT_EQ(Gui::DataLib::Find(Gui::Hash::FromValue(10)), nullptr);  // empty library
  // The last id has its top bit set, so a signed comparison would sort it below 10. The misses
  // probe below the first id (0 and 5), between two ids (15) and above the last.
  ASSERT_TRUE(Load(File({{10, {1}}, {20, {2}}, {0xFFFFFFF0u, {3}}}, false)));
  EXPECT_EQ(Gui::DataLib::GetCount(), 3u);
  EXPECT_EQ(Gui::DataLib::Find(Gui::Hash::FromValue(0)), nullptr);
  EXPECT_EQ(Gui::DataLib::Find(Gui::Hash::FromValue(15)), nullptr);
  EXPECT_EQ(Gui::DataLib::Find(Gui::Hash::FromValue(5)), nullptr);
  EXPECT_EQ(Gui::DataLib::Find(Gui::Hash::FromValue(0xFFFFFFFFu)), nullptr);
  const uint8_t* pFirst = Gui::DataLib::Find(Gui::Hash::FromValue(10));
  const uint8_t* pLast = Gui::DataLib::Find(Gui::Hash::FromValue(0xFFFFFFF0u));
  ASSERT_NE(pFirst, nullptr);
  ASSERT_NE(pLast, nullptr);
  // Find points at the block's four-byte size field, so the data starts at index 4.
  EXPECT_EQ(pFirst[4], 1);
  EXPECT_EQ(pLast[4], 3);
  Gui::DataLib::Shutdown();
  EXPECT_EQ(Gui::DataLib::Find(Gui::Hash::FromValue(10)), nullptr);
}

TEST_F(GuiDataTest, ReadingPastABlockIsReportedAndStaysInside) {
  ASSERT_TRUE(Load(File({{1, {1, 2}}, {2, {9, 9, 9, 9}}}, false)));
  Gui::Data reader;
  ASSERT_TRUE(reader.Open(Gui::Hash::FromValue(1)));
  QebAssertCapture capture;
  uint8_t out[6];
  // The fill is neither 0 nor the neighbour's 9, so the zeroes expected in the last four bytes
  // must have been written by ReadRaw.
  std::memset(out, 0xEE, sizeof(out));
  reader.ReadRaw(out, 6);
  EXPECT_TRUE(capture.HasExpression("m_Size >= Size"));
  // The next block's bytes are never read.
  const uint8_t expected[6] = {1, 2, 0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out, expected, 6), 0);
  EXPECT_EQ(reader.GetSize(), 0u);
}

TEST_F(GuiDataTest, NestedReadersCoverTheirSubBlock) {
  Gui::DescriptionWriter writer(false);
  writer.U32(4);
  writer.U32(0xAABBCCDDu);
  writer.U8(7);
  Gui::Data parent;
  parent.OpenBytes(writer.Bytes().data(), static_cast<uint32_t>(writer.Bytes().size()), false);
  // Building a reader on a parent takes the size field and that many bytes out of the parent: of 9
  // bytes, 4 + 4 go and 1 stays.
  Gui::Data nested(&parent);
  EXPECT_EQ(nested.GetSize(), 4u);
  EXPECT_EQ(nested.ReadU32(), 0xAABBCCDDu);
  EXPECT_EQ(parent.GetSize(), 1u);
  EXPECT_EQ(parent.ReadU8(), 7);
  QebAssertCapture capture;
  // The parent is used up, so there is no size field to read; the new reader reports that and is
  // empty.
  Gui::Data tooShort(&parent);
  EXPECT_TRUE(capture.HasExpression("Data->m_Size >= sizeof(m_Size)"));
  EXPECT_EQ(tooShort.GetSize(), 0u);
}

TEST_F(GuiDataTest, ABadFileIsRefusedAndTheLibraryStaysEmpty) {
  // The image is 37 bytes: 8 of header, two 8-byte entries, then blocks of 8 and 5. The huge count
  // is chosen so that 0x20000000 entries of 8 bytes come to 0 in 32 bits, and the truncated file
  // ends one byte short of the first nine.
  const std::vector<uint8_t> good = File({{10, {1, 2, 3, 4}}, {20, {5}}}, false);
  struct Case {
    const char* pszWhat;
    uint32_t uOffset;  // where a 32-bit value is written; ~0u: truncate
    uint32_t uValue;
  };
  // File: flag 0, marker 1, N 5, count 9, table 13, entries 17.., blocks 33..
  const Case cases[] = {
      {"image size past the end", 5, 1000},   {"count past the table", 9, 3},
      {"huge count", 9, 0x20000000},          {"table offset past the image", 13, 900},
      {"table offset in the header", 13, 0},  {"block offset past the image", 21, 5000},
      {"block size past the image", 33, 90},  {"ids out of order", 17, 0xFFFFFFFFu},
      {"truncated", ~0u, 8},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bad = good;
    if (c.uOffset == ~0u)
      bad.resize(c.uValue);
    else
      Gui::WriteFileU32(bad.data() + c.uOffset, c.uValue, false);
    // Loading the good file first means the library is full when the bad one arrives, so a refused
    // load must also drop what was there before.
    ASSERT_TRUE(Load(good));
    EXPECT_FALSE(Load(bad)) << c.pszWhat;
    EXPECT_FALSE(Gui::DataLib::IsLoaded()) << c.pszWhat;
    EXPECT_EQ(Gui::DataLib::Find(Gui::Hash::FromValue(10)), nullptr) << c.pszWhat;
  }
}

}  // namespace

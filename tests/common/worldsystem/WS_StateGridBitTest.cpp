/*
 * Checks a grid of on/off cells packed four to a 32-bit word: its addressing, its bounds checks
 * and its stream form. A grid takes its size from Initialise or from a stream header, and cells
 * are then read and written by x and y. The tests look at the raw words as well as at GetBit, so a
 * change to the packing shows up even if reads and writes still agree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/worldsystem/WS_StateGridBit.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// A stream holding the bytes, read from the start.
void Fill(XLocalMemoryStream& stream, const void* pData, uint32_t uSize) {
  stream.Write(pData, uSize, nullptr);
  // Writing leaves the position after the last byte, so without the rewind SerialiseIn would start
  // at the end of the data.
  stream.Seek(0, XSTREAM_SEEK_SET, nullptr);
}

TEST(WSStateGridBitTest, FourCellsShareAWordAndTheFillSetsEveryCell) {
  WS_StateGridBit grid;
  grid.Initialise(6, 2, 0);
  EXPECT_EQ(grid.GetWidth(), 6u);
  EXPECT_EQ(grid.GetHeight(), 2u);
  EXPECT_EQ(grid.GetWordsPerRow(), 3u);  // 6 / 4 + 6 mod 4
  EXPECT_EQ(grid.GetRows(), 2u);
  EXPECT_EQ(grid.GetTotalSize(), 24u);
  // Starts at a value no cell can give, so the 1 below must come from the call.
  uint32_t uBit = 9;
  const uint32_t* pWord = grid.GetWordAddress(5, 1, uBit);
  // Row 1 starts at word 1 * 3, and x = 5 adds 5 / 4 = 1, giving word 4; the bit is 5 mod 4 = 1,
  // hence the value 2 after SetBit.
  EXPECT_EQ(pWord, grid.GetWords() + 4);
  EXPECT_EQ(uBit, 1u);
  grid.SetBit(5, 1, true);
  EXPECT_EQ(grid.GetWords()[4], 2u);
  grid.SetBit(2, 0, true);
  EXPECT_TRUE(grid.GetBit(2, 0));
  EXPECT_FALSE(grid.GetBit(3, 0));
  grid.SetBit(2, 0, false);
  EXPECT_FALSE(grid.GetBit(2, 0));

  grid.Initialise(8, 1, 0xFF);
  EXPECT_EQ(grid.GetTotalSize(), 8u);
  for (uint32_t x = 0; x < 8; ++x) EXPECT_TRUE(grid.GetBit(x, 0)) << x;
  EXPECT_EQ(grid.GetWords()[0] & 0xFu, 0xFu);
  // A new size gives a fresh array with every cell as the new fill says.
  grid.Initialise(40, 30, 0);
  for (uint32_t y = 0; y < 30; ++y)
    for (uint32_t x = 0; x < 40; ++x) ASSERT_FALSE(grid.GetBit(x, y));
}

TEST(WSStateGridBitTest, OutOfRangeCellsAreReportedAndIgnored) {
  WS_StateGridBit grid;
  grid.Initialise(6, 2, 0);
  QebAssertCapture asserts;
  EXPECT_FALSE(grid.GetBit(6, 0));
  EXPECT_TRUE(asserts.HasExpression("x < m_uBitWidth"));
  grid.SetBit(0, 2, true);
  EXPECT_TRUE(asserts.HasExpression("y < m_uBitHeight"));
  // The total counts words, not bytes, so this covers the whole array.
  for (uint32_t i = 0; i < grid.GetTotalSize(); ++i) EXPECT_EQ(grid.GetWords()[i], 0u);
  WS_StateGridBit empty;
  EXPECT_FALSE(empty.GetBit(0, 0));
}

TEST(WSStateGridBitTest, TheStreamFormCarriesTheCellsAndABadHeaderLeavesTheGrid) {
  WS_StateGridBit grid;
  grid.Initialise(6, 2, 0);
  grid.SetBit(5, 1, true);
  grid.SetBit(0, 0, true);
  XLocalMemoryStream stream;
  ASSERT_TRUE(grid.SerialiseOut(&stream));
  // Five 32-bit header fields, then 24 words of 4 bytes.
  EXPECT_EQ(stream.GetDataSize(), 20u + 96u);
  std::vector<uint8_t> bytes(stream.GetData(), stream.GetData() + stream.GetDataSize());
  const uint32_t auHeader[5] = {6, 2, 3, 2, 24};
  EXPECT_EQ(std::memcmp(bytes.data(), auHeader, sizeof(auHeader)), 0);  // little-endian host

  WS_StateGridBit copy;
  XLocalMemoryStream in;
  Fill(in, bytes.data(), static_cast<uint32_t>(bytes.size()));
  ASSERT_TRUE(copy.SerialiseIn(&in));
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(copy.GetBit(x, y), grid.GetBit(x, y)) << x << "," << y;

  // Forms that describe no grid are refused before anything is allocated.
  struct Case {
    // In stream order: width, height, words per row, rows, total words.
    uint32_t auField[5];
    uint32_t uWords;  // words that follow
    const char* pszWhy;
  } const kCases[] = {
      {{6, 2, 3, 2, 25}, 25, "total is not 4 x words x rows"},
      {{6, 2, 2, 2, 16}, 16, "words per row do not follow the width"},
      {{6, 3, 3, 2, 24}, 24, "rows do not follow the height"},
      {{6, 2, 3, 2, 24}, 10, "the words are not all there"},
      {{0xFFFFFFF0u, 0x10000u, 0x7FFFFFFCu, 0x10000u, 0}, 0, "sizes that overflow 32 bits"},
      {{0, 0xD1000000u, 0, 0xD1000000u, 0}, 0, "billions of rows without a column"},
  };
  for (const Case& c : kCases) {
    std::vector<uint8_t> form(20 + c.uWords * 4, 0);
    std::memcpy(form.data(), c.auField, 20);
    XLocalMemoryStream bad;
    Fill(bad, form.data(), static_cast<uint32_t>(form.size()));
    EXPECT_FALSE(copy.SerialiseIn(&bad)) << c.pszWhy;
    EXPECT_EQ(copy.GetWidth(), 6u) << c.pszWhy;
    // The forms carry only zero cells, so a load that got through would clear this bit.
    EXPECT_TRUE(copy.GetBit(5, 1)) << c.pszWhy;
  }
  XLocalMemoryStream shortHeader;
  // 12 bytes end the stream after three of the five header fields.
  Fill(shortHeader, bytes.data(), 12);
  EXPECT_FALSE(copy.SerialiseIn(&shortHeader));
}

}  // namespace

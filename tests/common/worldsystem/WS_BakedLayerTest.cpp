/*
 * Paints pictures in memory, has a layer turn them into its block of bytes, and checks the words
 * and pixels at fixed offsets or reads the block back into a second layer. The land-state grid
 * takes part in both directions: writing folds its bits into the stored alpha, and reading puts
 * them back into the grid. Tests that read back therefore clear or reseed the grid in between, so
 * that a value found afterwards can be told from one that was there before. The last test leaves
 * the bytes aside and checks the grid's rounding and limits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/worldsystem/WS_BakedLayer.h"
#include "common/worldsystem/WS_BakingStates.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/worldsystem/WS_BakedTestSupport.h"

namespace {

using bakedtest::GetU32;
using bakedtest::PutU32;

// The size is that of the whole baked area, so the layer's grid has 4 x 2 cells of 2048 pixels.
// Layer 2 is the middle one, whose pixels also decide where land is.
WS_BakeDivision BakedLayerTestDivision(uint32_t uLayer) {
  WS_BakeDivision division;
  division.uWidth = 8192;
  division.uHeight = 4096;
  division.uBakedLayer = uLayer;
  division.uKind = 2;
  return division;
}

// The layer block that the layer writes for the picture.
std::vector<uint8_t> BakedLayerTestWrite(uint32_t uLayer, const uint8_t* pPicture, const WS_BakingStates& states) {
  // A null picture is allowed and gives a layer with no stored blocks.
  WS_BakedLayer layer;
  layer.SetDivision(BakedLayerTestDivision(uLayer));
  bakedtest::Stream stream;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function returns the bytes.
  EXPECT_TRUE(layer.SerialiseOutBaked(stream.p, pPicture, states));
  return stream.Bytes();
}

// Grid part: 6 header words then 8 entries; data header after that.
constexpr size_t kBakedLayerTestEntries = 24;
// 24 header bytes, 8 entries of 8 bytes and 3 data header words put the data size at byte 100; the
// first block follows at 104.
constexpr size_t kBakedLayerTestDataSize = 24 + 64 + 12;
constexpr size_t kBakedLayerTestBlocks = kBakedLayerTestDataSize + 4;

TEST(WSBakedLayerTest, AnEmptyLayerWritesEmptyCellsAndNoDataAndReadsBack) {
  WS_BakingStates states;
  const std::vector<uint8_t> bytes = BakedLayerTestWrite(2, nullptr, states);
  ASSERT_EQ(bytes.size(), kBakedLayerTestBlocks);
  // From the second word on: cell side, pixel width, pixel height, cells across (8192 / 2048 = 4)
  // and cells up (4096 / 2048 = 2).
  const uint32_t aHeader[6] = {1, 2048, 8192, 4096, 4, 2};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(GetU32(bytes, 4 * i), aHeader[i]);
  // An entry is a block index, then a count of pixels. All bits set in the index means that the
  // cell has no block.
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(GetU32(bytes, kBakedLayerTestEntries + 8 * i), 0xFFFFFFFFu);
    EXPECT_EQ(GetU32(bytes, kBakedLayerTestEntries + 8 * i + 4), 0u);
  }
  // The data header ends with the bytes per pixel and the block resolution; the refusal test below
  // alters these two words.
  EXPECT_EQ(GetU32(bytes, kBakedLayerTestDataSize - 12), 1u);
  EXPECT_EQ(GetU32(bytes, kBakedLayerTestDataSize - 8), 4u);
  EXPECT_EQ(GetU32(bytes, kBakedLayerTestDataSize - 4), 2048u);
  EXPECT_EQ(GetU32(bytes, kBakedLayerTestDataSize), 0u);
  WS_BakedLayer layer;
  layer.SetDivision(BakedLayerTestDivision(2));
  bakedtest::Stream in(bytes);
  EXPECT_TRUE(layer.SerialiseInBaked(in.p, &states));
  EXPECT_EQ(layer.GetDataSize(), 0u);
  EXPECT_EQ(layer.GetGrid().GetNumCells(), 8u);
}

TEST(WSBakedLayerTest, ContentInTheTopRightCellIsBlockZeroWrittenLastInTheCellTable) {
  WS_BakingStates states;
  bakedtest::Picture picture;
  picture.Fill(4000, 2000, 4010, 2010, 255);  // cell (3, 1)
  picture.Fill(4020, 2000, 4021, 2001, 40);   // alpha level 0 on a point without state: stored, not counted
  const std::vector<uint8_t> bytes = BakedLayerTestWrite(1, picture.pixels.data(), states);
  // Cells without content take no room: one block follows the header, not eight.
  ASSERT_EQ(bytes.size(), kBakedLayerTestBlocks + WS_BakedLayer::kBlockBytes);
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(GetU32(bytes, kBakedLayerTestEntries + 8 * i), 0xFFFFFFFFu) << i;
  EXPECT_EQ(GetU32(bytes, kBakedLayerTestEntries + 56), 0u);
  // The 10 x 10 opaque square alone; the faint pixel beside it is not in the count.
  EXPECT_EQ(GetU32(bytes, kBakedLayerTestEntries + 60), 100u);
  EXPECT_EQ(GetU32(bytes, kBakedLayerTestDataSize), WS_BakedLayer::kBlockBytes);
  // Pixel (4000, 2000) is cell pixel (1952, 2000); the alpha-40 one keeps its colour and alpha 0.
  const size_t uPixel = kBakedLayerTestBlocks + (2000u * 2048u + 1952u) * 4u;
  EXPECT_EQ(bytes[uPixel], 200);
  EXPECT_EQ(bytes[uPixel + 3], 7);
  const size_t uFaint = kBakedLayerTestBlocks + (2000u * 2048u + 1972u) * 4u;
  EXPECT_EQ(bytes[uFaint], 200);
  EXPECT_EQ(bytes[uFaint + 3], 0);
}

TEST(WSBakedLayerTest, StoredAlphaIsTheLevelOrTheLandStateBits) {
  EXPECT_EQ(WS_BakedLayer::AlphaLevel(255), 7);
  EXPECT_EQ(WS_BakedLayer::AlphaLevel(250), 7);
  EXPECT_EQ(WS_BakedLayer::AlphaLevel(128), 1);
  EXPECT_EQ(WS_BakedLayer::AlphaLevel(40), 0);
  EXPECT_EQ(WS_BakedLayer::AlphaLevel(0), 0);
  // A faint pixel on land is stored with the land-state bits and counted.
  WS_BakingStates states;
  // World points are shifted by half the area to index the grid: 10 becomes 4106 and 2058, which
  // falls in cell (2, 1).
  states.SetCell(10 + 4096, 10 + 2048, true, true, 3);
  bakedtest::Picture picture;
  picture.Fill(10, 10, 11, 11, 40);
  WS_BakedLayer layer;
  layer.SetDivision(BakedLayerTestDivision(2));
  ASSERT_TRUE(layer.BuildFromPicture(picture.pixels.data(), states));
  EXPECT_EQ(layer.GetDataSize(), WS_BakedLayer::kBlockBytes);
  EXPECT_EQ(layer.GetGrid().GetCell(2, 1)->m_uPixelCount, 1u);
  EXPECT_EQ(layer.GetGrid().GetCell(2, 1)->m_iDataIndex, 0);
}

// The land bit is replaced for each pixel of a stored cell, set or cleared, while cells without a
// block leave the grid as it was.
TEST(WSBakedLayerTest, ReadingTheMiddleLayerSetsLandBitsOnlyInsideStoredCells) {
  WS_BakingStates states;
  states.SetCell(100 + 4096, 100 + 2048, true, true, 0);
  bakedtest::Picture picture;
  picture.Fill(90, 90, 110, 110, 255);
  const std::vector<uint8_t> bytes = BakedLayerTestWrite(2, picture.pixels.data(), states);
  // Before reading: land at a point in the stored cell that the picture
  // stores without land, and at a point in a cell with nothing stored.
  states.Clear();
  states.SetCell(95 + 4096, 95 + 2048, true, false, 2);
  states.SetCell(-3000 + 4096, -1000 + 2048, true, false, 0);
  WS_BakedLayer layer;
  layer.SetDivision(BakedLayerTestDivision(2));
  bakedtest::Stream in(bytes);
  ASSERT_TRUE(layer.SerialiseInBaked(in.p, &states));
  // Field 2 answers 0x80 for SetCell's first flag, land, and field 1 answers 0x40 for its second;
  // field 0 is the building id.
  EXPECT_EQ(states.GetField(100 + 4096, 100 + 2048, 2), 0x80u);
  EXPECT_EQ(states.GetField(100 + 4096, 100 + 2048, 1), 0x40u);
  EXPECT_EQ(states.GetField(95 + 4096, 95 + 2048, 2), 0u);
  EXPECT_EQ(states.GetField(95 + 4096, 95 + 2048, 0), 2u);  // the middle layer keeps building bits
  EXPECT_EQ(states.GetField(-3000 + 4096, -1000 + 2048, 2), 0x80u);
}

// Every layer's stored pixels carry their points' building ids: a building
// with no background part under it (only middle or foreground pictures)
// keeps its id when its world is read back; a pixel without one leaves the
// point's id alone.
TEST(WSBakedLayerTest, ReadingAnyLayerRestoresTheBuildingIdsItsPixelsCarry) {
  for (uint32_t uLayer = 1; uLayer <= 3; ++uLayer) {
    WS_BakingStates states;
    states.SetCell(-5 + 4096, -5 + 2048, false, false, 5);
    bakedtest::Picture picture;
    picture.Fill(-10, -10, 0, 0, 255);
    const std::vector<uint8_t> bytes = BakedLayerTestWrite(uLayer, picture.pixels.data(), states);
    states.Clear();
    states.SetCell(-5 + 4096, -5 + 2048, true, false, 0);
    // This point is painted too, but was written without an id, so its 3 must outlast the read.
    states.SetCell(-8 + 4096, -8 + 2048, false, false, 3);
    WS_BakedLayer layer;
    layer.SetDivision(BakedLayerTestDivision(uLayer));
    bakedtest::Stream in(bytes);
    ASSERT_TRUE(layer.SerialiseInBaked(in.p, &states)) << uLayer;
    EXPECT_EQ(states.GetField(-5 + 4096, -5 + 2048, 0), 5u) << uLayer;
    EXPECT_EQ(states.GetField(-8 + 4096, -8 + 2048, 0), 3u) << uLayer;
    // Only the middle layer's pixels say where the land is.
    EXPECT_EQ(states.GetField(-5 + 4096, -5 + 2048, 2), uLayer == 2 ? 0u : 0x80u) << uLayer;
  }
}

// Every block that cannot be placed is refused before the land state or
// the grid changes.
TEST(WSBakedLayerTest, BlocksThatDoNotFitAreRefusedBeforeAnythingIsWritten) {
  WS_BakingStates states;
  bakedtest::Picture picture;
  picture.Fill(0, 0, 4, 4, 255);
  const std::vector<uint8_t> good = BakedLayerTestWrite(2, picture.pixels.data(), states);
  struct Case {
    const char* pszName;
    size_t uAt;  // word to change (or the size to cut to when uValue is ~0)
    uint32_t uValue;
    WS_BakeDivision division;
  };
  // The division grows along with the grid's width word, so the two agree and the world's limit
  // has to refuse the block.
  WS_BakeDivision wide = BakedLayerTestDivision(2);
  wide.uWidth = 16384;
  // uAt counts bytes, not words: 8 is the grid's pixel width and 16 its cells across.
  const Case cases[] = {
      {"grid wider than the division", 8, 16384, BakedLayerTestDivision(2)},
      {"grid of other cells", 16, 5, BakedLayerTestDivision(2)},
      {"division beyond the world", 8, 16384, wide},
      {"three bytes per pixel", kBakedLayerTestDataSize - 8, 3, BakedLayerTestDivision(2)},
      {"resolution not 2048", kBakedLayerTestDataSize - 4, 1024, BakedLayerTestDivision(2)},
      {"data beyond the bytes present", kBakedLayerTestDataSize, 2 * WS_BakedLayer::kBlockBytes,
       BakedLayerTestDivision(2)},
      {"more blocks than cells", kBakedLayerTestDataSize, 9 * WS_BakedLayer::kBlockBytes, BakedLayerTestDivision(2)},
      {"cut short", good.size() - 1, ~0u, BakedLayerTestDivision(2)},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.uValue == ~0u) {
      bytes.resize(c.uAt);
    } else {
      // Low byte first, as the block stores its words: 16384 (0x4000) becomes 00 40 00 00.
      for (uint32_t i = 0; i < 4; ++i) bytes[c.uAt + i] = static_cast<uint8_t>(c.uValue >> (8 * i));
    }
    // The grid is shared by all cases, so each starts again from one building id and no land.
    states.Clear();
    states.SetCell(1 + 4096, 1 + 2048, false, false, 1);
    WS_BakedLayer layer;
    layer.SetDivision(c.division);
    bakedtest::Stream in(bytes);
    QebAssertCapture asserts;
    EXPECT_FALSE(layer.SerialiseInBaked(in.p, &states)) << c.pszName;
    EXPECT_EQ(states.GetField(1 + 4096, 1 + 2048, 0), 1u) << c.pszName;
    EXPECT_EQ(states.GetField(1 + 4096, 1 + 2048, 2), 0u) << c.pszName;
  }
}

TEST(WSBakedLayerTest, ABlockThatNoCellClaimsIsSkipped) {
  WS_BakingStates states;
  bakedtest::Picture picture;
  picture.Fill(0, 0, 4, 4, 255);
  states.SetCell(4096, 2048, true, false, 0);
  std::vector<uint8_t> bytes = BakedLayerTestWrite(2, picture.pixels.data(), states);
  // Cell (2, 1) holds block 0: make it claim block 5 instead.
  const size_t uEntry = kBakedLayerTestEntries + 8 * (2 * 2 + 1);
  ASSERT_EQ(GetU32(bytes, uEntry), 0u);
  // Entries run up each column in turn, so cell (2, 1) is entry 2 * 2 + 1 = 5. Changing the low
  // byte is enough, as the word was just checked to be 0.
  bytes[uEntry] = 5;
  states.Clear();
  WS_BakedLayer layer;
  layer.SetDivision(BakedLayerTestDivision(2));
  bakedtest::Stream in(bytes);
  QebAssertCapture asserts;
  // An unclaimed block raises an assert but does not fail the read. Its land bit at world (0, 0)
  // must not reach the cleared grid.
  EXPECT_TRUE(layer.SerialiseInBaked(in.p, &states));
  EXPECT_TRUE(asserts.HasExpression("pCell != NULL"));
  EXPECT_EQ(states.GetField(4096, 2048, 2), 0u);
}

TEST(WSBakedLayerTest, AGridRoundsUpToWholeCells) {
  WS_LayerGrid grid;
  // 5000 / 2048 is a little over 2 and 3000 / 2048 a little over 1, hence 3 x 2 cells.
  ASSERT_TRUE(grid.Initialise(5000, 3000));
  EXPECT_EQ(grid.GetCellWidth(), 3u);
  EXPECT_EQ(grid.GetCellHeight(), 2u);
  EXPECT_EQ(grid.GetPixelWidth(), 6144u);
  EXPECT_EQ(grid.GetPixelHeight(), 4096u);
  uint32_t uX = 0;
  uint32_t uY = 0;
  // Cell numbers here run along the rows, unlike the entries in the written table: 4 in a grid 3
  // wide is column 1, row 1.
  grid.GetCellOrigin(4, &uX, &uY);
  EXPECT_EQ(uX, 2048u);
  EXPECT_EQ(uY, 2048u);
  QebAssertCapture asserts;
  // One pixel beyond the widest grid. The failed call also drops the earlier set-up, so the grid
  // no longer counts as initialised.
  EXPECT_FALSE(grid.Initialise(8193, 10));
  EXPECT_TRUE(asserts.HasExpression("pixelWidth <= WS_MAX_PIXEL_WIDTH"));
  EXPECT_FALSE(grid.isInitialised());
}

}  // namespace

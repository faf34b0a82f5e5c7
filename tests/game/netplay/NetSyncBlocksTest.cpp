// A snapshot's summary and blocks as the state repair compares them.
#include <gtest/gtest.h>

#include <vector>

#include "game/netplay/NetSyncBlocks.h"
#include "qeb/qebhelp/QebCrc32.h"

namespace {

// The running CRC bit by bit: reflected 0xEDB88320, from 0, not inverted.
uint32_t BitwiseCrc(const std::vector<uint8_t>& bytes) {
  // Worked out separately from the tested code, so that the expected values do not depend on it.
  uint32_t uCrc = 0;
  for (const uint8_t b : bytes) {
    // In the reflected form a byte enters at the low end and the register shifts right, once for
    // each of its eight bits.
    uCrc ^= b;
    for (int i = 0; i < 8; ++i) uCrc = (uCrc >> 1) ^ ((uCrc & 1) ? 0xEDB88320u : 0);
  }
  return uCrc;
}

TEST(NetSyncBlocksTest, TheSummaryCoversSizeHashAndDataBytesTwoToTwentyFive) {
  std::vector<uint8_t> data(40);
  // The factor 13 gives all 40 bytes different values, so a range shifted by one byte would change
  // the hash.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 + 1);
  // The size 40 (0x28) and the state hash 0x12345678, each as four bytes with the lowest first.
  // Data bytes 2 to 25 follow, 32 bytes in all.
  std::vector<uint8_t> covered = {0x28, 0, 0, 0, 0x78, 0x56, 0x34, 0x12};
  covered.insert(covered.end(), data.begin() + 2, data.begin() + 26);
  const uint32_t uHash = NetSyncBlocks::StateHash(40, 0x12345678, data.data(), 40);
  EXPECT_EQ(uHash, BitwiseCrc(covered));
  // Bytes outside 2..25 do not count; one inside does.
  data[0] ^= 0xFF;
  data[30] ^= 0xFF;
  EXPECT_EQ(NetSyncBlocks::StateHash(40, 0x12345678, data.data(), 40), uHash);
  data[25] ^= 1;
  EXPECT_NE(NetSyncBlocks::StateHash(40, 0x12345678, data.data(), 40), uHash);
  // A snapshot shorter than 26 bytes gives what it has.
  std::vector<uint8_t> shortCovered = {5, 0, 0, 0, 9, 0, 0, 0, data[2], data[3], data[4]};
  EXPECT_EQ(NetSyncBlocks::StateHash(5, 9, data.data(), 5), BitwiseCrc(shortCovered));
}

TEST(NetSyncBlocksTest, ASnapshotSplitsIntoBlocksOf1024AndOnlyDifferingOnesAreListed) {
  std::vector<uint8_t> data(2500, 7);
  // A started block counts as a whole one: 2500 is two blocks of 1024 and one of 452.
  EXPECT_EQ(NetSyncBlocks::BlockCount(2500), 3u);
  EXPECT_EQ(NetSyncBlocks::BlockCount(2048), 2u);
  EXPECT_EQ(NetSyncBlocks::BlockCount(0), 0u);
  const std::vector<uint32_t> mine = NetSyncBlocks::BlockHashes(data.data(), 2500);
  ASSERT_EQ(mine.size(), 3u);
  EXPECT_EQ(mine[2], BitwiseCrc(std::vector<uint8_t>(452, 7)));  // the last block is 452 bytes
  // Equal contents hash equally; a block's position is not part of its hash.
  EXPECT_EQ(mine[0], mine[1]);

  std::vector<uint8_t> other = data;
  // Byte 2499 lies in block 2 and byte 10 in block 0, so block 1 stays equal.
  other[2499] = 8;
  other[10] = 0;
  const std::vector<uint32_t> theirs = NetSyncBlocks::BlockHashes(other.data(), 2500);
  std::vector<uint8_t> bytes(12);
  // Hashes travel as four bytes each, lowest first, so three blocks make 12 bytes.
  for (uint32_t k = 0; k < 3; ++k)
    for (int i = 0; i < 4; ++i) bytes[4 * k + i] = static_cast<uint8_t>(theirs[k] >> (8 * i));
  std::vector<uint32_t> offsets;
  ASSERT_TRUE(NetSyncBlocks::AddDifferingBlocks(mine, bytes.data(), 12, offsets));
  ASSERT_TRUE(NetSyncBlocks::AddDifferingBlocks(mine, bytes.data(), 12, offsets));  // a third device, the same
  // The list holds byte offsets, not block numbers: block 2 is 2048. The second call added no
  // duplicates.
  EXPECT_EQ(offsets, (std::vector<uint32_t>{0, 2048}));
  // A short or long "Hash" is skipped.
  EXPECT_FALSE(NetSyncBlocks::AddDifferingBlocks(mine, bytes.data(), 8, offsets));
  EXPECT_FALSE(NetSyncBlocks::IsHashOfSize(8, 2500));
  EXPECT_FALSE(NetSyncBlocks::IsHashOfSize(16, 2500));
  EXPECT_TRUE(NetSyncBlocks::IsHashOfSize(12, 2500));
  // The refused call left the list as it was.
  EXPECT_EQ(offsets.size(), 2u);
}

TEST(NetSyncBlocksTest, WhatAnotherDeviceSendsMustFitTheTransfer) {
  struct Case {
    uint32_t uOffset, uLength, uSize;
    bool bInside;
  };
  // A block must start on a multiple of 1024, be at most 1024 long and end within the data: 2048 +
  // 452 just reaches 2500, 453 is one too many. 0xFFFFFC00 + 1024 wraps to 0 in 32 bits, so
  // comparing the sum alone would let it through.
  const Case cases[] = {
      {0, 1024, 2500, true},         {2048, 452, 2500, true},   {2048, 453, 2500, false},
      {1000, 24, 2500, false},       {3072, 0, 2500, false},    {0, 1025, 4096, false},
      {0xFFFFFC00u, 1024, 2500, false}, {1024, 1024, 2048, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NetSyncBlocks::IsBlockInside(c.uOffset, c.uLength, c.uSize), c.bInside) << c.uOffset << " " << c.uLength;
  // The limit of 64 MiB is itself allowed.
  EXPECT_TRUE(NetSyncBlocks::IsDataSizeAllowed(64u << 20));
  EXPECT_FALSE(NetSyncBlocks::IsDataSizeAllowed((64u << 20) + 1));
}

TEST(NetSyncBlocksTest, TheDesyncLabelGroupsLargeCounts) {
  // Up to 10 the count is exact. From 11 to 300 it is rounded up to the next ten, so 11 and 20
  // share a label and 21 goes to 30. Above 300 there is one label for all.
  const std::pair<uint32_t, const char*> cases[] = {
      {1, "1_Blocks"},          {10, "10_Blocks"},        {11, "20_BlockGroup"},     {20, "20_BlockGroup"},
      {21, "30_BlockGroup"},    {300, "300_BlockGroup"},  {301, "300+_BlockGroup"},  {100000, "300+_BlockGroup"},
  };
  for (const auto& c : cases) EXPECT_EQ(NetSyncBlocks::DesyncLabel(c.first), c.second) << c.first;
}

}  // namespace

/*
 * Checks the table-driven CRC-32 against fixed values and a slow bitwise loop. The update
 * functions work on the raw register and invert nothing, while CrcOfBuffer starts from all ones
 * and inverts the result, so a test comparing the two adds both steps itself.
 */
#include "qeb/qebhelp/QebCrc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "qeb/xbase/QebDefs.h"

namespace {

// Bit-by-bit reference of the reflected CRC-32, for comparison with the
// table-driven code.
uint32_t ReferenceUpdate(uint32_t crc, const uint8_t* p, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // Each pass shifts out the low bit and folds in the polynomial if that bit was 1. From 0x80,
    // seven shifts give 1 and the eighth gives 0xEDB88320, the value of table entry 128.
    for (int b = 0; b < 8; ++b) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

TEST(QebCrc32Test, StandardCheckValue) {
  const char* text = "123456789";
  uint32_t out = 0;
  EXPECT_EQ(CrcOfBuffer({text, 9}, out), S_OK);
  EXPECT_EQ(out, 0xCBF43926u);

  uint32_t running = 0xFFFFFFFFu;
  EXPECT_EQ(~CrcUpdate(running, text, 9), 0xCBF43926u);
  EXPECT_EQ(~running, 0xCBF43926u);  // the running value is updated in place
}

TEST(QebCrc32Test, EmptyAndNullInput) {
  uint32_t v = 0;
  EXPECT_EQ(CrcUpdate(v, "", 0), 0u);
  v = 0x12345678u;
  EXPECT_EQ(CrcUpdate(v, nullptr, 0), 0x12345678u);

  // Starts at 77 so that a failing call that wrote to its output would show.
  uint32_t out = 77;
  EXPECT_EQ(CrcOfBuffer({nullptr, 4}, out), E_FAIL);
  EXPECT_EQ(CrcOfBuffer({"abc", 0}, out), E_FAIL);
  EXPECT_EQ(out, 77u);
}

TEST(QebCrc32Test, TableMatchesReflectedPolynomial) {
  EXPECT_EQ(CrcTableEntry(0), 0u);
  EXPECT_EQ(CrcTableEntry(1), 0x77073096u);
  EXPECT_EQ(CrcTableEntry(128), 0xEDB88320u);
  for (uint32_t i = 0; i < 256; ++i) {
    uint8_t b = uint8_t(i);
    EXPECT_EQ(CrcTableEntry(i), ReferenceUpdate(0, &b, 1)) << i;
  }
}

TEST(QebCrc32Test, EveryLengthAndAlignmentMatchesBitwiseReference) {
  std::vector<uint8_t> data(20000);
  uint32_t x = 1;
  for (auto& b : data) {
    // Unsigned wraparound keeps this sequence repeatable; the byte is taken from bits 16 to 23
    // because the lowest bits of such a generator repeat quickly.
    x = x * 1103515245u + 12345u;
    b = uint8_t(x >> 16);
  }
  // Lengths around the 8-byte slices and the 8192-byte blocks, at odd offsets.
  const size_t lengths[] = {1, 7, 8, 9, 15, 16, 17, 63, 8191, 8192, 8193, 16384 + 5};
  for (size_t offset : {0u, 1u, 3u}) {
    for (size_t n : lengths) {
      const uint8_t* p = data.data() + offset;
      uint32_t expect = ~ReferenceUpdate(0xFFFFFFFFu, p, n);
      uint32_t out = 0;
      ASSERT_EQ(CrcOfBuffer({p, uint32_t(n)}, out), S_OK);
      EXPECT_EQ(out, expect) << "offset " << offset << " length " << n;
      // A start value other than all ones shows that the register is used as given.
      EXPECT_EQ(CrcUpdateUnchecked(0x1234u, p, uint32_t(n)), ReferenceUpdate(0x1234u, p, n));
    }
  }
}

TEST(QebCrc32Test, RunningUpdateChains) {
  const char* text = "The quick brown fox jumps over the lazy dog";
  size_t n = std::strlen(text);
  uint32_t whole = 0;
  CrcUpdate(whole, text, uint32_t(n));
  uint32_t parts = 0;
  CrcUpdate(parts, text, 10);
  // The 43 bytes are split 10 and 33; the register alone carries the state across.
  CrcUpdate(parts, text + 10, uint32_t(n - 10));
  EXPECT_EQ(whole, parts);
}

TEST(QebCrc32Test, ReverseBits) {
  EXPECT_EQ(ReverseBits(1, 8), 0x80u);
  EXPECT_EQ(ReverseBits(0x1, 32), 0x80000000u);
  EXPECT_EQ(ReverseBits(0xF0, 8), 0x0Fu);
  EXPECT_EQ(ReverseBits(0x3, 4), 0xCu);
  // A width of zero or less yields 0.
  EXPECT_EQ(ReverseBits(0xFFFF, 0), 0u);
  EXPECT_EQ(ReverseBits(0xFFFF, -3), 0u);
  EXPECT_EQ(ReverseBits(0x5, 3), 0x5u);
}

TEST(QebCrc32Test, ObjectMarksTablesReady) {
  QebCrc32 another;
  EXPECT_TRUE(QebCrc32::c_bInitialised);
}

}  // namespace

/*
 * Drives the process-wide entropy pool through its public calls and checks its inner state by
 * snapshots. Samples go in one bit at a time until a byte is complete, and draws then mix the pool
 * with a system source that the tests can replace. The pool is shared by all tests here, so the
 * fixture resets it before and after each one, and the exact bit, index and byte counts below rely
 * on that clean start.
 */
#include "qeb/stream/QebEntropy.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "qeb/xbase/StandardWrappers.h"
#include "tests/qeb/stream/StreamTestSupport.h"

namespace {

bool ZeroSource(void* p, uint32_t n) {
  std::memset(p, 0, n);
  return true;
}
bool BrokenSource(void*, uint32_t) { return false; }

class QebEntropyTest : public ::testing::Test {
 protected:
  void SetUp() override { QebResetEntropyPoolForTesting(); }
  // The replaced source outlives the test object, so it is taken out here; otherwise the next test
  // would draw from ZeroSource or BrokenSource.
  void TearDown() override {
    QebSetEntropySystemSourceForTesting(nullptr);
    QebResetEntropyPoolForTesting();
  }
  // Copies the pool without drawing from it. The index is that of the next byte to change, and
  // bits counts those already gathered for it (0 to 7).
  static std::vector<uint8_t> Pool(uint32_t* index = nullptr, uint32_t* bits = nullptr) {
    std::vector<uint8_t> p(kEntropyPoolSize);
    QebGetEntropyPoolForTesting(p.data(), index, bits);
    return p;
  }
};

// 0x00 and 0x03 have two equal low bits and add nothing. The first bit gathered ends up as the
// highest one: 1, 0 and six times 1 give 0xBF.
TEST_F(QebEntropyTest, OnlyBytesWithDifferentLowBitsContribute) {
  const uint8_t samples[] = {0x01, 0x02, 0x00, 0x03};
  QebAddEntropy(samples, 4);
  uint32_t bits = 0;
  Pool(nullptr, &bits);
  EXPECT_EQ(bits, 2u);  // 0x01 gives 1, 0x02 gives 0

  // Six more contributing samples complete the byte 1 0 1 1 1 1 1 1.
  const uint8_t more[] = {0x01, 0x01, 0x01, 0x01, 0x01, 0x01};
  QebAddEntropy(more, 6);
  uint32_t index = 0;
  std::vector<uint8_t> pool = Pool(&index, &bits);
  EXPECT_EQ(bits, 0u);
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(pool[0], 0xBF);
  EXPECT_EQ(QebGetEntropyByteCount(), 1u);
}

TEST_F(QebEntropyTest, EightSamplesChangeOneByteAndTheIndexWraps) {
  const uint8_t eight[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  QebAddEntropy(eight, 8);
  std::vector<uint8_t> pool = Pool();
  EXPECT_EQ(pool[0], 0xFF);
  EXPECT_EQ(pool[1], 0x00);
  QebAddEntropy(eight, 8);
  pool = Pool();
  EXPECT_EQ(pool[1], 0xFF);
  // Bytes 0 and 1 are done, so starting at 2 fills the rest exactly once and brings the index back
  // to 0.
  for (uint32_t i = 2; i < kEntropyPoolSize; ++i) QebAddEntropy(eight, 8);
  uint32_t index = 99;
  pool = Pool(&index);
  EXPECT_EQ(index, 0u);
  EXPECT_EQ(QebGetEntropyByteCount(), kEntropyPoolSize);

  // A whole byte is combined by exclusive or, not stored: 0xFF ^ 0x0F = 0xF0.
  QebAddEntropyByte(0x0F);
  pool = Pool(&index);
  EXPECT_EQ(pool[0], 0xF0);
  EXPECT_EQ(index, 1u);
  QebAddEntropySample(0x02);
  uint32_t bits = 0;
  Pool(nullptr, &bits);
  EXPECT_EQ(bits, 1u);
}

TEST_F(QebEntropyTest, DrawMixesPerBlockOfAtMost4096Bytes) {
  QebSetEntropySystemSourceForTesting(&ZeroSource);  // leaves the pool's own bytes visible
  const uint8_t eight[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  for (int i = 0; i < 100; ++i) QebAddEntropy(eight, 8);
  std::vector<uint8_t> out(5000);
  ASSERT_EQ(QebGetEntropyBytes(out.data(), 5000), S_OK);
  const std::vector<uint8_t> pool = Pool();
  // The second block of 904 bytes came from the start of the pool as it
  // stands after the second mixing; the first 4096 from the first mixing.
  EXPECT_EQ(std::memcmp(out.data() + 4096, pool.data(), 904), 0);
  EXPECT_NE(std::memcmp(out.data(), pool.data(), 904), 0);
  EXPECT_LT(QebGetEntropyByteCount(), 100u);  // 100 held, 5000 drawn; only the stirs since

  // The mixing leaves no long run of zeros behind.
  int zeros = 0;
  // Evenly spread bytes would give about 5000 / 256, or 20 zeros, so 100 leaves ample room.
  for (uint8_t b : out) zeros += b == 0;
  EXPECT_LT(zeros, 100);
}

TEST_F(QebEntropyTest, KeysComeFromTheSystemSource) {
  uint8_t a[32], b[32];
  ASSERT_EQ(QebGetEntropyBytes(a, 32), S_OK);
  ASSERT_EQ(QebGetEntropyBytes(b, 32), S_OK);
  EXPECT_NE(std::memcmp(a, b, 32), 0);

  QebSetEntropySystemSourceForTesting(&BrokenSource);
  uint8_t c[16];
  // The pattern shows that a failed draw clears the buffer rather than leaving it as it was.
  std::memset(c, 0xAA, sizeof(c));
  EXPECT_EQ(QebGetEntropyBytes(c, 16), E_FAIL);
  for (uint8_t v : c) EXPECT_EQ(v, 0);
}

// Opening and closing files through the engine's C-library wrappers stirs
// timing samples into the pool.
TEST_F(QebEntropyTest, FileOpensStirThePool) {
  QebRegisterEntropyPool();
  streamtest::TempDir dir("QebEntropyTest_FileOpens");
  const std::string strPath = dir.Write("seed.bin", "seed");
  uint32_t bitsBefore = 0, indexBefore = 0;
  const std::vector<uint8_t> before = Pool(&indexBefore, &bitsBefore);
  for (int i = 0; i < 100; ++i) {
    FILE* pFile = QebFopen(strPath.c_str(), "rb");
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(QebFclose(pFile), 0);
  }
  uint32_t bits = 0, index = 0;
  const std::vector<uint8_t> after = Pool(&index, &bits);
  // Timing decides which samples count, so a change in any one of the three is enough.
  EXPECT_TRUE(after != before || bits != bitsBefore || index != indexBefore);
}

TEST_F(QebEntropyTest, ThreadsMayStirAndDrawTogether) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      uint8_t buf[64];
      for (int i = 0; i < 20; ++i) {
        // The last two samples, 1 and 2, each contribute a bit, so every call changes the pool
        // while other threads draw.
        const uint8_t s[4] = {uint8_t(i), uint8_t(t), 1, 2};
        QebAddEntropy(s, 4);
        if (i % 5 == 0) {
          EXPECT_EQ(QebGetEntropyBytes(buf, sizeof(buf)), S_OK);
        }
      }
    });
  for (auto& th : threads) th.join();
}

}  // namespace

#include "qeb/xapp/TaskRandom.h"

#include <gtest/gtest.h>

#include "qeb/xbase/XString.h"

TEST(TaskRandomTest, TheCompressionIsMd5s) {
  // MD5 of the empty message: one compression of the padding block.
  uint32_t aState[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
  uint32_t aBlock[16] = {0x00000080u};
  TaskRandom::Md5Compress(aState, aBlock);
  EXPECT_EQ(aState[0], 0xd98c1dd4u);  // d41d8cd9...
  EXPECT_EQ(aState[1], 0x04b2008fu);
  EXPECT_EQ(aState[2], 0x980980e9u);
  EXPECT_EQ(aState[3], 0x7e42f8ecu);
}

TEST(TaskRandomTest, SeedingAndTheDrawCycle) {
  TaskRandom r;
  r.Seed(0);
  EXPECT_EQ(r.GetBank(), 3);
  EXPECT_EQ(r.GetRepeat(), 64);
  EXPECT_EQ(r.GetDraws(), 0);

  // The seed words before the scramble, scrambled by hand.
  uint32_t aWords[4] = {2531011u, 505908858u, 0xD2F65B55u, 159719620u};
  uint32_t aBlock[16];
  for (int k = 0; k < 16; ++k) aBlock[k] = aWords[k & 3];
  TaskRandom::Md5Compress(aWords, aBlock);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.GetWord(i), aWords[i]);

  // s2, s1, s0, then a step and s3 of the stepped state.
  EXPECT_EQ(r.Draw(), aWords[2]);
  EXPECT_EQ(r.GetBank(), 2);
  EXPECT_EQ(r.GetRepeat(), 63);
  EXPECT_EQ(r.Draw(), aWords[1]);
  EXPECT_EQ(r.Draw(), aWords[0]);
  const uint32_t s0 = aWords[0], s1 = aWords[1], s2 = aWords[2];
  const uint32_t stepped3 = s0 ^ ((s2 >> 3) + (s1 << 3));
  EXPECT_EQ(r.Draw(), stepped3);

  // The 65th draw re-mixes first.
  TaskRandom a, b;
  a.Seed(12345);
  b.Seed(12345);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(a.Draw(), b.Draw());
  EXPECT_EQ(a.GetRepeat(), 0);
  a.Draw();
  EXPECT_EQ(a.GetRepeat(), 64);
  EXPECT_EQ(a.GetDraws(), 65);

  // A copied state continues the same sequence.
  TaskRandom copy = a;
  for (int i = 0; i < 300; ++i) EXPECT_EQ(copy.Draw(), a.Draw());
}

TEST(TaskRandomTest, FloatsAndIndices) {
  EXPECT_EQ(TaskRandom::ToFloat(0), 0.0f);
  EXPECT_EQ(TaskRandom::ToFloat(1), 0.0f);  // the low bit is dropped
  EXPECT_LT(TaskRandom::ToFloat(0xFFFFFFFFu), 1.0f);
  EXPECT_EQ(TaskRandom::ToIndex(0xFFFFFFFFu, 10), 9u);
  EXPECT_EQ(TaskRandom::ToIndex(0xFFFFFFFFu, 0), 0u);

  TaskRandom r;
  r.Seed(3);
  XString strDump;
  r.Dump(strDump);
  EXPECT_EQ(strDump.Find("Bank      : 3\n"), 0);
  EXPECT_GE(strDump.Find("Rept      : 64\n"), 0);
  EXPECT_GE(strDump.Find("Data      : 0x"), 0);
}

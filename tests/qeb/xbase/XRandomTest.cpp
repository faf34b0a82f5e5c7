/*
 * Checks XRandom from its mixing core up to the values it hands out. The compression function is
 * proven on published digests first, then used directly to predict the state after Seed(0). The
 * draw tests read the four state words through GetWord and work out what Draw must return as the
 * bank and repeat counters run down to the next Scramble. The remaining tests pin exact sequences,
 * the number conversions and the text of Dump.
 */
#include "qeb/xbase/XRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/XString.h"

namespace {

// A test-only MD5 over the compression function, for the published vectors.
std::string Md5(const std::string& msg) {
  std::vector<uint8_t> b(msg.begin(), msg.end());
  // Taken before the padding goes in, because MD5's length trailer counts only the bits of the
  // message.
  const uint64_t bits = static_cast<uint64_t>(msg.size()) * 8;
  b.push_back(0x80);
  while (b.size() % 64 != 56) b.push_back(0);
  // The length goes low byte first and fills bytes 56 to 63 of the last block, which the zero
  // padding left free.
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  uint32_t st[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  for (size_t o = 0; o < b.size(); o += 64) {
    uint32_t x[16];
    for (int k = 0; k < 16; ++k)
      x[k] = uint32_t(b[o + 4 * k]) | (uint32_t(b[o + 4 * k + 1]) << 8) | (uint32_t(b[o + 4 * k + 2]) << 16) |
             (uint32_t(b[o + 4 * k + 3]) << 24);
    XRandom::Md5Compress(st, x);
  }
  std::string hex;
  static const char kHex[] = "0123456789abcdef";
  for (uint32_t w : st)
    for (int i = 0; i < 4; ++i) {
      // Each word prints low byte first, so 0x67452301 would read 01234567.
      const uint8_t v = static_cast<uint8_t>(w >> (8 * i));
      hex += kHex[v >> 4];
      hex += kHex[v & 15];
    }
  return hex;
}

TEST(XRandom, CompressionIsMd5) {
  EXPECT_EQ(Md5(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(Md5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  EXPECT_EQ(Md5("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
  // The one input that needs two blocks: 80 characters, the 0x80 byte and zeros make 120, and the
  // length brings it to 128. It shows that st carries over between compressions.
  EXPECT_EQ(Md5("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
            "57edf4a22be3c955ac49da2e2107b67a");
}

// The state words after Seed(0): the words the seed formulas give for 0,
// scrambled by MD5 compression with the words as chaining input and message.
TEST(XRandom, SeedZeroScramblesThePartsWords) {
  uint32_t st[4] = {2531011u, 505908858u, 0xD2F65B55u, 159719620u};
  uint32_t block[16];
  for (int k = 0; k < 16; ++k) block[k] = st[k & 3];
  XRandom::Md5Compress(st, block);

  XRandom r;
  r.Seed(0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(r.GetWord(i), st[i]) << i;
  EXPECT_EQ(r.GetBank(), 3);
  EXPECT_EQ(r.GetRepeat(), 64);
  EXPECT_EQ(r.GetDrawCount(), 0);
}

TEST(XRandom, DrawOrderStepAndRescramble) {
  XRandom r;
  r.Seed(12345);
  const uint32_t w0 = r.GetWord(0), w1 = r.GetWord(1), w2 = r.GetWord(2), w3 = r.GetWord(3);
  // The bank drops before the word is read: it starts at 3, so the first draws give words 2, 1 and
  // 0.
  EXPECT_EQ(r.Draw(), w2);
  EXPECT_EQ(r.GetBank(), 2);
  EXPECT_EQ(r.GetRepeat(), 63);
  EXPECT_EQ(r.Draw(), w1);
  EXPECT_EQ(r.Draw(), w0);
  // The fourth draw steps and gives s3 of the stepped state.
  const uint32_t s3 = w0 ^ ((w2 >> 3) + (w1 << 3));
  EXPECT_EQ(r.Draw(), s3);
  EXPECT_EQ(r.GetBank(), 3);
  // Each new word i is old word i+1 xor ((old i+3 >> 3) + (old i+2 << 3)), indexes modulo 4. All
  // four need the old words, so a plain in-place update would spoil later ones.
  EXPECT_EQ(r.GetWord(0), w1 ^ ((w3 >> 3) + (w2 << 3)));
  EXPECT_EQ(r.GetWord(1), w2 ^ ((w0 >> 3) + (w3 << 3)));
  EXPECT_EQ(r.GetWord(2), w3 ^ ((w1 >> 3) + (w0 << 3)));

  for (int i = 5; i <= 64; ++i) r.Draw();
  EXPECT_EQ(r.GetRepeat(), 0);
  // The 65th draw re-mixes fully before giving its value.
  XRandom expect = r;
  expect.Scramble();
  EXPECT_EQ(r.Draw(), expect.GetWord(2));
  EXPECT_EQ(r.GetRepeat(), 64);
  EXPECT_EQ(r.GetBank(), 2);
  EXPECT_EQ(r.GetDrawCount(), 65);
}

TEST(XRandom, SameSeedSameSequenceAndCopiesRestore) {
  XRandom a, b;
  a.Seed(777);
  b.Seed(777);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(a.Draw(), b.Draw());
  const XRandom saved = a;
  std::vector<uint32_t> first;
  for (int i = 0; i < 200; ++i) first.push_back(a.Draw());
  a = saved;
  for (int i = 0; i < 200; ++i) ASSERT_EQ(a.Draw(), first[i]);
  XRandom c;
  c.Seed(778);
  EXPECT_NE(c.Draw(), b.Draw());
}

// The sequence is part of the game's determinism: these values must never
// change.
TEST(XRandom, PinnedSequence) {
  XRandom r;
  r.Seed(0);
  const uint32_t expect[8] = {0x6CA9C4A9u, 0x59C0EACEu, 0x81E5A26Eu, 0x5A792D6Bu,
                             0xA6B94A4Bu, 0x9B894CF4u, 0x25295E56u, 0xD408CEBFu};
  for (uint32_t e : expect) EXPECT_EQ(r.Draw(), e);
  r.Seed(0xDEADBEEF);
  uint32_t folded = 0;
  // Multiplying by 31 makes the fold depend on order, so one constant covers all 100000 draws.
  for (int i = 0; i < 100000; ++i) folded = folded * 31u + r.Draw();
  EXPECT_EQ(folded, 0xE1050073u);
  // The draw counter has 16 bits and wraps: 100000 - 65536 = 34464.
  EXPECT_EQ(r.GetDrawCount(), static_cast<uint16_t>(100000 & 0xFFFF));
}

TEST(XRandom, UnitFloatAndDump) {
  EXPECT_EQ(XRandom::ToUnitFloat(0), 0.0f);
  EXPECT_EQ(XRandom::ToUnitFloat(1), 0.0f);
  EXPECT_LT(XRandom::ToUnitFloat(0xFFFFFFFFu), 1.0f);
  // The value is scaled, not reduced by remainder, which would give 5 here. A count of 0 gives
  // index 0.
  EXPECT_EQ(XRandom::ToIndex(0xFFFFFFFFu, 10), 9u);
  EXPECT_EQ(XRandom::ToIndex(0xFFFFFFFFu, 0), 0u);
  EXPECT_EQ(XRandom::ToIndex(0, 10), 0u);
  EXPECT_EQ(XRandom::ToUnitFloat(0xFF000002u), 2.0f / 16777215.0f);
  XRandom r;
  r.Seed(0);
  XString text;
  r.Dump(text);
  char expect[160];
  std::snprintf(expect, sizeof(expect), "Bank      : 3\nRept      : 64\nData      : 0x%.8X 0x%.8X 0x%.8X 0x%.8X\n",
                r.GetWord(0), r.GetWord(1), r.GetWord(2), r.GetWord(3));
  EXPECT_STREQ(text.c_str(), expect);
}

}  // namespace

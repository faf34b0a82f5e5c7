#include "qeb/xbase/XTigerHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qeb/xbase/XString.h"

namespace {

std::string Hex(const uint8_t* p, size_t n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += kHex[p[i] >> 4];
    s += kHex[p[i] & 15];
  }
  return s;
}

std::string StateHex(const uint64_t st[3]) {
  uint8_t b[24];
  for (int w = 0; w < 3; ++w)
    for (int i = 0; i < 8; ++i) b[w * 8 + i] = static_cast<uint8_t>(st[w] >> (8 * i));
  return Hex(b, 24);
}

// Pads msg and runs the compression over every block. With bEngine false the
// length field is the message length in bits (the published finalisation);
// with bEngine true it is the padded byte count in bits, as the engine
// writes it.
std::string DigestWithCompression(const std::string& msg, bool bEngine) {
  std::vector<uint8_t> b(msg.begin(), msg.end());
  const uint64_t msgBits = static_cast<uint64_t>(msg.size()) * 8;
  b.push_back(0x01);
  if (b.size() % 64 > 56)
    while (b.size() % 64 != 0) b.push_back(0);
  while (b.size() % 64 != 56) b.push_back(0);
  const uint64_t len = bEngine ? static_cast<uint64_t>(b.size()) * 8 : msgBits;
  for (int i = 0; i < 8; ++i) b.push_back(static_cast<uint8_t>(len >> (8 * i)));
  uint64_t st[3] = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0xF096A5B4C3B2E187ull};
  for (size_t o = 0; o < b.size(); o += 64) XTigerHash::CompressBlock(b.data() + o, st);
  return StateHex(st);
}

std::string EngineDigest(const std::string& msg) {
  XTigerHash h;
  h.Update(msg.data(), static_cast<uint32_t>(msg.size()));
  return Hex(h.Finalise(), 24);
}

TEST(XTigerHash, CompressionReproducesPublishedVectors) {
  const struct {
    std::string msg;
    const char* digest;
  } cases[] = {
      {"", "3293AC630C13F0245F92BBB1766E16167A4E58492DDE73F3"},
      {"abc", "2AAB1484E8C158F2BFB8C5FF41B57A525129131C957B5F93"},
      {"Tiger", "DD00230799F5009FEC6DEBC838BB6A27DF2B9D6F110C7937"},
      {"The quick brown fox jumps over the lazy dog", "6D12A41E72E644F017B6F0E2F7B44C6285F06DD5D2C5B075"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "0F7BF9A19B9C58F2B7610DF7E84F0AC3A71C631E7B53F78E"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "8DCEA680A17583EE502BA38A3C368651890FFBCCDC49A8CC"},
      {std::string(1000000, 'a'), "6DB0E2729CBEAD93D715C6A7D36302E9B3CEE0D2BC314B41"},
  };
  for (const auto& c : cases) EXPECT_EQ(DigestWithCompression(c.msg, false), c.digest) << c.msg.size();
}

TEST(XTigerHash, EngineFinalisationWritesThePaddedCount) {
  // Around every boundary of the padding.
  for (size_t n : {0, 1, 54, 55, 56, 57, 63, 64, 65, 119, 120, 121, 200}) {
    std::string msg;
    for (size_t i = 0; i < n; ++i) msg += static_cast<char>('a' + i % 26);
    EXPECT_EQ(EngineDigest(msg), DigestWithCompression(msg, true)) << n;
  }
  // Empty and 55-byte inputs both carry 448 in the length field, where the
  // published finalisation writes 0 and 440: their digests differ from the
  // published ones.
  const std::string m55(55, 'x');
  EXPECT_NE(EngineDigest(m55), DigestWithCompression(m55, false));
  EXPECT_NE(EngineDigest(""), DigestWithCompression("", false));
}

// When the 0x01 marker fills a block (inputs of 63 bytes modulo 64), that
// block is compressed; it is not overwritten by the padding.
TEST(XTigerHash, MarkerFillingTheBlockKeepsTheMessage) {
  EXPECT_NE(EngineDigest(std::string(63, 'a')), EngineDigest(std::string(63, 'b')));
  EXPECT_NE(EngineDigest(std::string(127, 'a')), EngineDigest(std::string(64, 'a') + std::string(63, 'b')));
}

TEST(XTigerHash, PinnedEngineDigests) {
  // Digests must equal those of every other copy of the engine.
  EXPECT_EQ(EngineDigest(""), DigestWithCompression("", true));
  EXPECT_EQ(EngineDigest("abc"), DigestWithCompression("abc", true));
  EXPECT_EQ(EngineDigest(""), "81E746640611E891088CAFD36E9910A48E7E7813C154616D");
  EXPECT_EQ(EngineDigest("abc"), "F5CD607D5702CEFC27FA981039878611CA366D6CEB66D208");
}

TEST(XTigerHash, PiecewiseUpdateAndReset) {
  std::string msg;
  for (int i = 0; i < 300; ++i) msg += static_cast<char>(i * 7);
  XTigerHash h;
  for (size_t pos = 0; pos < msg.size();) {
    const size_t n = std::min<size_t>(1 + pos % 29, msg.size() - pos);
    h.Update(msg.data() + pos, static_cast<uint32_t>(n));
    pos += n;
  }
  EXPECT_EQ(Hex(h.Finalise(), 24), EngineDigest(msg));
  h.Reset();
  h.Update("abc", 3);
  EXPECT_EQ(Hex(h.Finalise(), 24), EngineDigest("abc"));
}

TEST(XTigerHash, TextIs48UpperCaseDigits) {
  XTigerHash h;
  h.Update("Tiger", 5);
  const uint8_t* d = h.Finalise();
  XString text;
  h.ToString(text);
  ASSERT_EQ(text.GetLength(), 48u);
  EXPECT_EQ(std::string(text.c_str()), Hex(d, 24));
  for (uint32_t i = 0; i < 48; ++i) {
    const char c = text.c_str()[i];
    EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
  }
}

}  // namespace

/*
 * Produces a repeatable stream of 32-bit values from four state words. Seed spreads one number
 * over the words and ends in Scramble, which runs the MD5 compression over them; Step is the
 * cheaper mix between scrambles. Draw, inline in the header, counts m_nRepeat and m_nBank down and
 * calls Scramble or Step when one drops below zero. A change to a constant, a shift or the order
 * of steps changes every later value.
 */
#include "qeb/xbase/XRandom.h"

#include "qeb/xbase/XString.h"
#include "sys/base/SysClock.h"

namespace {

// floor(|sin(i + 1)| * 2^32), i = 0 ... 63
constexpr uint32_t kSineTable[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

// n must lie between 1 and 31, because a shift by 32 is undefined for a 32-bit value; the steps
// below use 4 to 23.
inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// Bit by bit, b selects: a 1 takes the bit of c, a 0 that of d. G selects between b and c in the
// same way, with d as the selector.
inline uint32_t F(uint32_t b, uint32_t c, uint32_t d) { return (b & c) | (~b & d); }
inline uint32_t G(uint32_t b, uint32_t c, uint32_t d) { return (d & b) | (~d & c); }
inline uint32_t H(uint32_t b, uint32_t c, uint32_t d) { return b ^ c ^ d; }
inline uint32_t I(uint32_t b, uint32_t c, uint32_t d) { return c ^ (b | ~d); }

// One step: a = b + rotl(a + f(b, c, d) + X[k] + T[i], s).
#define XRANDOM_MD5_STEP(f, a, b, c, d, k, s, i) a = b + Rotl(a + f(b, c, d) + block[k] + kSineTable[i], s)

}  // namespace

void XRandom::Md5Compress(uint32_t state[4], const uint32_t block[16]) noexcept {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 16; i += 4) {
    // The register names rotate from step to step instead of the values being moved. Each step
    // reads what the one before it wrote, so the four lines cannot be reordered.
    XRANDOM_MD5_STEP(F, a, b, c, d, i, 7, i);
    XRANDOM_MD5_STEP(F, d, a, b, c, i + 1, 12, i + 1);
    XRANDOM_MD5_STEP(F, c, d, a, b, i + 2, 17, i + 2);
    XRANDOM_MD5_STEP(F, b, c, d, a, i + 3, 22, i + 3);
  }
  for (int i = 16; i < 32; i += 4) {
    // The block is read in a new order: for i = 16 the four indices are 81, 86, 91 and 96, which
    // the mask turns into 1, 6, 11 and 0.
    XRANDOM_MD5_STEP(G, a, b, c, d, (5 * i + 1) & 15, 5, i);
    XRANDOM_MD5_STEP(G, d, a, b, c, (5 * i + 6) & 15, 9, i + 1);
    XRANDOM_MD5_STEP(G, c, d, a, b, (5 * i + 11) & 15, 14, i + 2);
    XRANDOM_MD5_STEP(G, b, c, d, a, (5 * i + 16) & 15, 20, i + 3);
  }
  for (int i = 32; i < 48; i += 4) {
    XRANDOM_MD5_STEP(H, a, b, c, d, (3 * i + 5) & 15, 4, i);
    XRANDOM_MD5_STEP(H, d, a, b, c, (3 * i + 8) & 15, 11, i + 1);
    XRANDOM_MD5_STEP(H, c, d, a, b, (3 * i + 11) & 15, 16, i + 2);
    XRANDOM_MD5_STEP(H, b, c, d, a, (3 * i + 14) & 15, 23, i + 3);
  }
  for (int i = 48; i < 64; i += 4) {
    XRANDOM_MD5_STEP(I, a, b, c, d, (7 * i) & 15, 6, i);
    XRANDOM_MD5_STEP(I, d, a, b, c, (7 * i + 7) & 15, 10, i + 1);
    XRANDOM_MD5_STEP(I, c, d, a, b, (7 * i + 14) & 15, 15, i + 2);
    XRANDOM_MD5_STEP(I, b, c, d, a, (7 * i + 21) & 15, 21, i + 3);
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

#undef XRANDOM_MD5_STEP

void XRandom::Seed(uint32_t uSeed) noexcept {
  m_uDraws = 0;
  m_nBank = 0;
  m_nRepeat = 0;
  m_uReserved = 0;
  // Seed 0 leaves just the added constants here, so the words are not all zero when Scramble
  // starts.
  m_auWords[0] = uSeed * 214013u + 2531011u;
  m_auWords[1] = 505908858u - uSeed * 1443076087u;
  m_auWords[2] = uSeed * 1170746341u - 755606699u;
  m_auWords[3] = 159719620u - uSeed * 570470319u;
  Scramble();
}

void XRandom::SeedFromClock() noexcept { Seed(static_cast<uint32_t>(sys::ClockTicks())); }

void XRandom::Scramble() noexcept {
  uint32_t block[16];
  // The four words are repeated four times to fill the block, so they serve both as the message
  // and as the chaining input.
  for (int k = 0; k < 16; ++k) block[k] = m_auWords[k & 3];
  Md5Compress(m_auWords, block);
  // Draw decrements before it reads, so the draws after a scramble give words 2, 1 and 0; the
  // fourth runs Step and gives word 3.
  m_nBank = 3;
  m_nRepeat = 64;
}

void XRandom::Step() noexcept {
  // The old words are copied out first, since each new word mixes three or more of them and an
  // update in place would feed new values into the later lines.
  const uint32_t s0 = m_auWords[0], s1 = m_auWords[1], s2 = m_auWords[2], s3 = m_auWords[3];
  m_auWords[0] = s1 ^ ((s3 >> 3) + (s2 << 3));
  m_auWords[1] = s2 ^ ((s0 >> 3) + (s3 << 3));
  m_auWords[2] = s3 ^ ((s1 >> 3) + (s0 << 3));
  m_auWords[3] = s0 ^ ((s2 >> 3) + (s1 << 3));
  m_nBank = 3;
}

void XRandom::Dump(XString& out) const {
  out.Format("Bank      : %d\nRept      : %d\nData      : 0x%.8X 0x%.8X 0x%.8X 0x%.8X\n", m_nBank, m_nRepeat,
             m_auWords[0], m_auWords[1], m_auWords[2], m_auWords[3]);
}

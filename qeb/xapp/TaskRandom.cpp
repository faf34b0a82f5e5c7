/*
 * Produces a repeatable stream of 32-bit values from four state words that are overwritten in
 * place. Seed fills the words and mixes them through Scramble; Draw then hands out one word per
 * call and runs Step or Scramble when a counter runs out. ToFloat and ToIndex keep no state and
 * only convert a value already drawn.
 */
#include "qeb/xapp/TaskRandom.h"

#include "qeb/xbase/XString.h"

namespace {

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
// The row is the round and the column i & 3, so step 17 rotates by 9. Rotl needs counts from 1 to
// 31, as a count of 0 would shift right by 32, which is undefined.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

}  // namespace

void TaskRandom::Seed(uint32_t uSeed) {
  m_uDraws = 0;
  m_iBank = 0;
  m_iRepeat = 0;
  m_aWords[0] = uSeed * 214013u + 2531011u;
  m_aWords[1] = 505908858u - uSeed * 1443076087u;
  m_aWords[2] = uSeed * 1170746341u - 755606699u;
  m_aWords[3] = 159719620u - uSeed * 570470319u;
  Scramble();
}

void TaskRandom::Md5Compress(uint32_t aState[4], const uint32_t aBlock[16]) {
  uint32_t a = aState[0], b = aState[1], c = aState[2], d = aState[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    const int round = i / 16;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        // The odd multiplier makes a round read all 16 words once, in a new order: i = 16, 17, 18
        // takes words 1, 6, 11.
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    const uint32_t uTemp = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + kSine[i] + aBlock[g], kShift[round][i & 3]);
    a = uTemp;
  }
  aState[0] += a;
  aState[1] += b;
  aState[2] += c;
  aState[3] += d;
}

void TaskRandom::Scramble() {
  // The words are both the chaining input and the message: X[k] = s[k mod 4].
  uint32_t aBlock[16];
  for (int k = 0; k < 16; ++k) aBlock[k] = m_aWords[k & 3];
  Md5Compress(m_aWords, aBlock);
  m_iBank = 3;
  m_iRepeat = 64;
}

void TaskRandom::Step() {
  // The old values are saved first because each new word mixes three of them.
  const uint32_t s0 = m_aWords[0], s1 = m_aWords[1], s2 = m_aWords[2], s3 = m_aWords[3];
  m_aWords[0] = s1 ^ ((s3 >> 3) + (s2 << 3));
  m_aWords[1] = s2 ^ ((s0 >> 3) + (s3 << 3));
  m_aWords[2] = s3 ^ ((s1 >> 3) + (s0 << 3));
  m_aWords[3] = s0 ^ ((s2 >> 3) + (s1 << 3));
  m_iBank = 3;
}

uint32_t TaskRandom::Draw() {
  ++m_uDraws;
  // Scramble has to come first: it sets m_iBank to 3, which the next line lowers to 2, so Step
  // does not run in the same draw and word 3 is passed over. After Seed the draws read words 2, 1,
  // 0, then Step runs and they read 3, 2, 1, 0.
  if (--m_iRepeat < 0) Scramble();
  if (--m_iBank < 0) Step();
  return m_aWords[m_iBank];
}

void TaskRandom::Dump(XString& strOut) const {
  strOut.AppendFormat("Bank      : %d\n", static_cast<int>(m_iBank));
  strOut.AppendFormat("Rept      : %d\n", static_cast<int>(m_iRepeat));
  strOut.AppendFormat("Data      : 0x%.8X 0x%.8X 0x%.8X 0x%.8X\n", m_aWords[0], m_aWords[1], m_aWords[2],
                      m_aWords[3]);
}

float TaskRandom::ToFloat(uint32_t uValue) {
  // The largest masked value, 16777214, still divides to just below 1, so ToIndex with n = 10
  // gives at most 9.
  return static_cast<float>(uValue & 0xFFFFFEu) / 16777215.0f;
}

uint32_t TaskRandom::ToIndex(uint32_t uValue, uint32_t n) {
  return static_cast<uint32_t>(static_cast<float>(n) * ToFloat(uValue));
}

/*
 * Computes SHA-256 digests and, on top of them, HMAC-SHA-256. A state runs through init, any
 * number of updates and final; updates gather bytes into 64-byte blocks, and each full block is
 * compressed into the eight hash words. The byte count in the state also gives the fill level of
 * the partial block, so the two cannot drift apart. The HMAC part keeps both padded key blocks
 * beside one hash state, which serves the inner and then the outer hash.
 */
#include "qeb/xnet/QebSha256.h"

#include <cstring>

namespace QebSha256Detail {

constexpr uint32_t kK[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Holds for n from 1 to 31; a shift by 32 would be undefined. The callers pass constants from 2 to
// 25.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// Mixes one 64-byte block into the hash words. The block is read byte by byte, so p needs no
// alignment.
void Compress(uint32_t h[8], const uint8_t* p) {
  uint32_t w[64];
  // Words are read high byte first whatever the machine's byte order: 61 62 63 80 becomes
  // 0x61626380.
  for (int i = 0; i < 16; ++i)
    w[i] = (uint32_t{p[4 * i]} << 24) | (uint32_t{p[4 * i + 1]} << 16) | (uint32_t{p[4 * i + 2]} << 8) |
           uint32_t{p[4 * i + 3]};
#pragma GCC unroll 48
  // Each new word depends on earlier ones, as near as w[i - 2], so the loop must run upwards.
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
  // Eight rounds per step with the roles of the working words rotated in
  // the text instead of moved in registers.
#define QEB_SHA256_ROUND(a, b, c, d, e, f, g, h, i)                                                   \
  do {                                                                                               \
    const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + (g ^ (e & (f ^ g))) + kK[i] + w[i]; \
    const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) | (c & (a | b)));           \
    d += t1;                                                                                         \
    h = t1 + t2;                                                                                     \
  } while (0)
  // Each line shifts the argument names by one place, and after eight lines every variable is back
  // in its starting role. That is why the step is 8 and why the sums below can add a to h[0], b to
  // h[1] and so on.
  for (int i = 0; i < 64; i += 8) {
    QEB_SHA256_ROUND(a, b, c, d, e, f, g, hh, i);
    QEB_SHA256_ROUND(hh, a, b, c, d, e, f, g, i + 1);
    QEB_SHA256_ROUND(g, hh, a, b, c, d, e, f, i + 2);
    QEB_SHA256_ROUND(f, g, hh, a, b, c, d, e, i + 3);
    QEB_SHA256_ROUND(e, f, g, hh, a, b, c, d, i + 4);
    QEB_SHA256_ROUND(d, e, f, g, hh, a, b, c, i + 5);
    QEB_SHA256_ROUND(c, d, e, f, g, hh, a, b, i + 6);
    QEB_SHA256_ROUND(b, c, d, e, f, g, hh, a, i + 7);
  }
#undef QEB_SHA256_ROUND
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
  h[5] += f;
  h[6] += g;
  h[7] += hh;
}

}  // namespace QebSha256Detail

void QebSha256Init(QebSha256State* pState) {
  static constexpr uint32_t kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                           0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(pState->uHash, kInitial, sizeof(kInitial));
  pState->uCountLow = 0;
  pState->uCountHigh = 0;
  std::memset(pState->block, 0, sizeof(pState->block));
}

void QebSha256Update(QebSha256State* pState, const void* pBytes, size_t uLength) {
  const auto* p = static_cast<const uint8_t*>(pBytes);
  while (uLength > 0) {
    // The low count alone is enough here, since 2^32 is a multiple of 64 and a wrap leaves the
    // remainder intact.
    const uint32_t uFill = pState->uCountLow % kQebSha256BlockSize;
    // With an empty partial block, whole blocks are compressed straight from the caller's memory
    // without a copy.
    if (uFill == 0 && uLength >= kQebSha256BlockSize) {
      QebSha256Detail::Compress(pState->uHash, p);
      const uint32_t uOld = pState->uCountLow;
      pState->uCountLow += kQebSha256BlockSize;
      // A sum smaller than the old value means the low word wrapped, as in 0xFFFFFFC0 + 64 = 0;
      // the carry goes to the high word.
      if (pState->uCountLow < uOld) ++pState->uCountHigh;
      p += kQebSha256BlockSize;
      uLength -= kQebSha256BlockSize;
      continue;
    }
    size_t uTake = kQebSha256BlockSize - uFill;
    if (uTake > uLength) uTake = uLength;
    std::memcpy(pState->block + uFill, p, uTake);
    const uint32_t uOld = pState->uCountLow;
    pState->uCountLow += static_cast<uint32_t>(uTake);
    if (pState->uCountLow < uOld) ++pState->uCountHigh;
    p += uTake;
    uLength -= uTake;
    if (pState->uCountLow % kQebSha256BlockSize == 0) QebSha256Detail::Compress(pState->uHash, pState->block);
  }
}

// Pads the message, appends its length and writes the hash words high byte first. The state is
// left used up: it needs QebSha256Init before another message.
void QebSha256Final(QebSha256State* pState, uint8_t digest[kQebSha256DigestSize]) {
  // Taken before the padding, because the updates below advance the count as well.
  const uint64_t uBits = ((uint64_t{pState->uCountHigh} << 32) | pState->uCountLow) * 8u;
  static constexpr uint8_t kPad[kQebSha256BlockSize] = {0x80};
  const uint32_t uFill = pState->uCountLow % kQebSha256BlockSize;
  // Fills up to byte 56 of a block, leaving 8 for the length. A fill of 3 takes 53 bytes; a fill
  // of 60 takes 60 and runs into a second block. The result lies between 1 and 64, so the 0x80
  // byte is always added and kPad is long enough.
  const size_t uPad = uFill < 56 ? 56 - uFill : 120 - uFill;
  QebSha256Update(pState, kPad, uPad);
  uint8_t length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<uint8_t>(uBits >> (56 - 8 * i));
  // These 8 bytes complete the block, so this update also runs the last compression.
  QebSha256Update(pState, length, sizeof(length));
  for (int i = 0; i < 8; ++i) {
    digest[4 * i] = static_cast<uint8_t>(pState->uHash[i] >> 24);
    digest[4 * i + 1] = static_cast<uint8_t>(pState->uHash[i] >> 16);
    digest[4 * i + 2] = static_cast<uint8_t>(pState->uHash[i] >> 8);
    digest[4 * i + 3] = static_cast<uint8_t>(pState->uHash[i]);
  }
}

void QebSha256(const void* pBytes, size_t uLength, uint8_t digest[kQebSha256DigestSize]) {
  QebSha256State state;
  QebSha256Init(&state);
  QebSha256Update(&state, pBytes, uLength);
  QebSha256Final(&state, digest);
}

void QebHmacSha256Init(QebHmacSha256State* pState, const void* pKey, size_t uKeyLength) {
  uint8_t key[kQebSha256BlockSize] = {};
  // A key over 64 bytes is replaced by its 32-byte digest; a shorter one is used as it is. Zero
  // bytes fill the rest in both cases.
  if (uKeyLength > kQebSha256BlockSize)
    QebSha256(pKey, uKeyLength, key);
  else if (uKeyLength > 0)
    std::memcpy(key, pKey, uKeyLength);
  for (size_t i = 0; i < kQebSha256BlockSize; ++i) {
    pState->innerPad[i] = key[i] ^ 0x36;
    pState->outerPad[i] = key[i] ^ 0x5C;
  }
  QebHmacSha256Reinit(pState);
}

// Starts a new message under the same key from the stored pad, so the key itself is not needed
// again.
void QebHmacSha256Reinit(QebHmacSha256State* pState) {
  QebSha256Init(&pState->sha);
  QebSha256Update(&pState->sha, pState->innerPad, kQebSha256BlockSize);
}

void QebHmacSha256Update(QebHmacSha256State* pState, const void* pBytes, size_t uLength) {
  QebSha256Update(&pState->sha, pBytes, uLength);
}

void QebHmacSha256Final(QebHmacSha256State* pState, uint8_t mac[kQebSha256DigestSize]) {
  uint8_t inner[kQebSha256DigestSize];
  // The inner digest must be out before the same hash state is restarted for the outer hash.
  QebSha256Final(&pState->sha, inner);
  QebSha256Init(&pState->sha);
  QebSha256Update(&pState->sha, pState->outerPad, kQebSha256BlockSize);
  QebSha256Update(&pState->sha, inner, sizeof(inner));
  QebSha256Final(&pState->sha, mac);
  // Leaves the state ready for the next message under this key.
  QebHmacSha256Reinit(pState);
}

void QebHmacSha256(const void* pKey, size_t uKeyLength, const void* pMessage, size_t uMessageLength,
                   uint8_t mac[kQebSha256DigestSize]) {
  QebHmacSha256State state;
  QebHmacSha256Init(&state, pKey, uKeyLength);
  QebHmacSha256Update(&state, pMessage, uMessageLength);
  QebHmacSha256Final(&state, mac);
}

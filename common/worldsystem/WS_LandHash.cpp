#include "common/worldsystem/WS_LandHash.h"

#include <cstring>

namespace {

// The prime to the power n, modulo 2^64.
uint64_t PrimePower(uint64_t n) {
  uint64_t uResult = 1, uBase = WS_LandHash::kPrime;
  for (; n != 0; n >>= 1) {
    if (n & 1) uResult *= uBase;
    uBase *= uBase;
  }
  return uResult;
}

// Whether the 64 bytes at p are all zero.
bool IsZeroBlock(const uint8_t* p) {
  uint64_t uAny = 0;
  for (size_t i = 0; i < 64; i += 8) {
    uint64_t u;
    std::memcpy(&u, p + i, sizeof u);
    uAny |= u;
  }
  return uAny == 0;
}

}  // namespace

uint64_t WS_LandHash::AddByBytes(uint64_t uHash, const uint8_t* p, size_t uBytes) {
  for (size_t i = 0; i < uBytes; ++i) uHash = (uHash ^ p[i]) * kPrime;
  return uHash;
}

// Whole zero blocks of 64 bytes are counted and taken together when the run
// ends; the bytes of any other block are stepped as FNV-1a steps them.
uint64_t WS_LandHash::Add(uint64_t uHash, const uint8_t* p, size_t uBytes) {
  uint64_t uZeros = 0;
  size_t i = 0;
  for (; i + 64 <= uBytes; i += 64) {
    if (IsZeroBlock(p + i)) {
      uZeros += 64;
      continue;
    }
    if (uZeros != 0) uHash *= PrimePower(uZeros);
    uZeros = 0;
    uHash = AddByBytes(uHash, p + i, 64);
  }
  if (uZeros != 0) uHash *= PrimePower(uZeros);
  return AddByBytes(uHash, p + i, uBytes - i);
}

// The 64-bit FNV-1a hash the world logs of its land grids (the packed land
// state at each turn's start, the bake's digest). A land grid is mostly
// empty sky: a run of zero bytes only multiplies the hash by the prime once
// a byte, so a run is taken at once as a power of the prime, and only the
// other bytes are stepped one by one. The value is FNV-1a's to the bit.
#pragma once

#include <cstddef>
#include <cstdint>

class WS_LandHash {
 public:
  static constexpr uint64_t kStart = 14695981039346656037ull;
  static constexpr uint64_t kPrime = 1099511628211ull;

  // The hash after the bytes at p, continuing from uHash.
  static uint64_t Add(uint64_t uHash, const uint8_t* p, size_t uBytes);
  // The same, one byte at a time (what Add must equal).
  static uint64_t AddByBytes(uint64_t uHash, const uint8_t* p, size_t uBytes);
};

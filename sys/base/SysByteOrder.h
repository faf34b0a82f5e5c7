// Explicit byte order for files and wire records. Formats are always read
// and written field by field through these helpers, never by overlaying a
// struct on bytes.
#pragma once

#include <cstdint>
#include <cstring>

namespace sys {

// Reading byte by byte gives the same value on any host byte order and needs no alignment. The
// caller must guarantee that enough bytes are there: no helper here checks the pointer or takes a
// length.
inline uint16_t LoadLE16(const void* p) noexcept {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t LoadLE32(const void* p) noexcept {
  const auto* b = static_cast<const uint8_t*>(p);
  // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
  // not fit a signed int. Bytes 78 56 34 12 give 0x12345678.
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline uint64_t LoadLE64(const void* p) noexcept {
  const auto* b = static_cast<const uint8_t*>(p);
  return uint64_t(LoadLE32(b)) | (uint64_t(LoadLE32(b + 4)) << 32);
}
inline uint16_t LoadBE16(const void* p) noexcept {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}
inline uint32_t LoadBE32(const void* p) noexcept {
  const auto* b = static_cast<const uint8_t*>(p);
  return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}
inline uint64_t LoadBE64(const void* p) noexcept {
  const auto* b = static_cast<const uint8_t*>(p);
  // The first four bytes form the high half here; in LoadLE64 they form the low one.
  return (uint64_t(LoadBE32(b)) << 32) | uint64_t(LoadBE32(b + 4));
}

inline void StoreLE16(void* p, uint16_t v) noexcept {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
inline void StoreLE32(void* p, uint32_t v) noexcept {
  auto* b = static_cast<uint8_t*>(p);
  // The cast keeps only the low eight bits of the shifted value, so 0x12345678 is stored as 78 56
  // 34 12.
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}
inline void StoreLE64(void* p, uint64_t v) noexcept {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
}
inline void StoreBE16(void* p, uint16_t v) noexcept {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v >> 8);
  b[1] = uint8_t(v);
}
inline void StoreBE32(void* p, uint32_t v) noexcept {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (24 - 8 * i));
}
inline void StoreBE64(void* p, uint64_t v) noexcept {
  auto* b = static_cast<uint8_t*>(p);
  // The shift runs from 56 down to 0, which puts the most significant byte first.
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (56 - 8 * i));
}

// IEEE-754 floats by their bit patterns.
inline uint32_t FloatBits(float f) noexcept { uint32_t u; std::memcpy(&u, &f, 4); return u; }
// Copying the bytes keeps the bit pattern and avoids the undefined behaviour of a pointer cast:
// 0x3F800000 becomes 1.0f.
inline float BitsFloat(uint32_t u) noexcept { float f; std::memcpy(&f, &u, 4); return f; }
inline uint64_t DoubleBits(double d) noexcept { uint64_t u; std::memcpy(&u, &d, 8); return u; }
inline double BitsDouble(uint64_t u) noexcept { double d; std::memcpy(&d, &u, 8); return d; }

}  // namespace sys

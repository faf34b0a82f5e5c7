// The Tiger hash: a 192-bit digest of a byte sequence.
//
// The compression function is the published one. The finalisation writes
// the counter as it stands after padding (not the message length) into the
// length field; digests are compared with those of every other copy of the
// engine, so this finalisation is part of the format. When the 0x01 marker
// fills a block, that block is compressed before the padding block.
//
// The digest is rendered as 48 upper-case hexadecimal digits. Hashing
// allocates nothing; the S-boxes are made once, on first use.
#pragma once

#include <cstdint>

class XString;

class XTigerHash {
 public:
  XTigerHash() noexcept;
  void Reset() noexcept;
  // Appends bytes, compressing each block as it fills. Null data adds nothing.
  void Update(const void* pData, uint32_t nLength) noexcept;
  // Pads and compresses; returns the 24-byte digest (a, b, c as
  // little-endian words).
  const uint8_t* Finalise() noexcept;
  // The 24 digest bytes in memory order as 48 upper-case hex digits.
  void ToString(XString& out) const;
  // Compresses the 64-byte block into the state.
  void Compress() noexcept;

  // The published compression function on its own: one 64-byte block (eight
  // little-endian 64-bit words) into a chaining state (a, b, c).
  static void CompressBlock(const uint8_t* pBlock, uint64_t* pState) noexcept;

 private:
  uint8_t m_Block[64];
  uint32_t m_nCount;
  uint64_t m_A;
  uint64_t m_B;
  uint64_t m_C;
  uint8_t m_Digest[24];
};

// CRC-32 of ISO-HDLC: the checksum of zlib, PNG and Ethernet (reflected
// polynomial 0xEDB88320, least significant bit first).
//
// The running form (CrcUpdate) applies no initial or final inversion, so the
// game can chain it over its logical state for synchronisation checks; the
// whole-buffer form (CrcOfBuffer) gives the standard checksum.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

// A byte range for the whole-buffer form.
struct QebCrcBuffer {
  const void* pData;
  uint32_t nLength;
};

// The CRC object. Its construction marks the shared tables as ready; the
// engine makes one at start-up, before any checksum is taken.
class QebCrc32 {
 public:
  QebCrc32() noexcept;

  static bool c_bInitialised;

 private:
  // Kept for layout compatibility with callers that embed the object.
  [[maybe_unused]] uint32_t m_uReserved0;
  [[maybe_unused]] uint32_t m_uReserved1;
};

// value = (value >> 8) ^ table[(value ^ b) & 0xFF] for every byte; no
// inversion. Asserts that the tables are ready.
uint32_t CrcUpdate(uint32_t& uValue, const void* pData, uint32_t nLength) noexcept;
// The same loop without the readiness check.
uint32_t CrcUpdateUnchecked(uint32_t uValue, const void* pData, uint32_t nLength) noexcept;
// The standard CRC-32 of the buffer (start 0xFFFFFFFF, final complement).
// E_FAIL for a null pointer or an empty buffer.
HRESULT CrcOfBuffer(const QebCrcBuffer& buffer, uint32_t& uOut) noexcept;
// The low nCount bits of uValue in reverse order; nCount <= 0 gives 0.
uint32_t ReverseBits(uint32_t uValue, int8_t nCount) noexcept;

// Entry i of the byte table (0..255).
uint32_t CrcTableEntry(uint32_t i) noexcept;

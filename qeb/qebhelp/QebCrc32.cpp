/*
 * Computes CRC-32 with eight lookup tables built at compile time. The public checksum functions
 * share one inner loop, Update, and differ in the framing: the running forms carry the caller's
 * value through as it is, while CrcOfBuffer adds the start value and the final complement. The
 * readiness flag set by the constructor feeds an assert; the tables themselves do not depend on
 * it.
 */
#include "qeb/qebhelp/QebCrc32.h"

#include <array>

#include "qeb/xbase/QebAssert.h"

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

constexpr uint32_t ReverseBitsConst(uint32_t v, int count) {
  uint32_t r = 0;
  for (int i = 0; i < count; ++i) {
    r = (r << 1) | (v & 1u);
    v >>= 1;
  }
  return r;
}

// Entry i: the most-significant-bit-first CRC of byte i with its bits
// reversed, then the 32-bit result reversed. This equals the usual
// reflected table.
constexpr uint32_t MakeEntry(uint32_t i) {
  // Entry 128 shows the steps: reversed it is 0x01, placed at 0x01000000. Seven shifts bring the
  // bit to the top, the eighth replaces it with 0x04C11DB7, and reversing that gives 0xEDB88320.
  uint32_t c = ReverseBitsConst(i, 8) << 24;
  for (int bit = 0; bit < 8; ++bit) c = (c & 0x80000000u) ? (c << 1) ^ kPolynomial : (c << 1);
  return ReverseBitsConst(c, 32);
}

// Eight tables for slicing by eight bytes; table 0 is the byte table.
using Tables = std::array<std::array<uint32_t, 256>, 8>;

constexpr Tables MakeTables() {
  Tables t{};
  for (uint32_t i = 0; i < 256; ++i) t[0][i] = MakeEntry(i);
  // Entry t[k][i] is the effect of byte i followed by k zero bytes. Table 0 is indexed by
  // arbitrary bytes here, so it has to be complete before this loop starts.
  for (uint32_t i = 0; i < 256; ++i)
    for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr Tables kTables = MakeTables();
static_assert(kTables[0][1] == 0x77073096u && kTables[0][128] == 0xEDB88320u, "reflected CRC-32 table");

uint32_t Update(uint32_t crc, const uint8_t* p, uint32_t n) noexcept {
  // Eight bytes per round while they last, then byte by byte.
  while (n >= 8) {
    // Assembling the words byte by byte keeps the result independent of alignment and of the
    // host's byte order.
    uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    uint32_t hi = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
    // The first byte has seven more after it in the round and so uses table 7; the last has none
    // and uses table 0.
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][hi & 0xFF] ^ kTables[2][(hi >> 8) & 0xFF] ^
          kTables[1][(hi >> 16) & 0xFF] ^ kTables[0][hi >> 24];
    p += 8;
    n -= 8;
  }
  while (n--) crc = (crc >> 8) ^ kTables[0][(crc ^ *p++) & 0xFF];
  return crc;
}

// The engine's CRC object, made before any use.
QebCrc32 s_TheCrc;

}  // namespace

bool QebCrc32::c_bInitialised = false;

QebCrc32::QebCrc32() noexcept : m_uReserved0(0), m_uReserved1(0) { c_bInitialised = true; }

uint32_t CrcUpdate(uint32_t& uValue, const void* pData, uint32_t nLength) noexcept {
  QEB_ASSERT(QebCrc32::c_bInitialised == true);
  if (nLength == 0) return uValue;
  if (!pData) return uValue;
  // The state is carried in uValue, so two calls over consecutive pieces give the same value as
  // one call over the whole.
  uValue = Update(uValue, static_cast<const uint8_t*>(pData), nLength);
  return uValue;
}

uint32_t CrcUpdateUnchecked(uint32_t uValue, const void* pData, uint32_t nLength) noexcept {
  if (nLength == 0 || !pData) return uValue;
  return Update(uValue, static_cast<const uint8_t*>(pData), nLength);
}

HRESULT CrcOfBuffer(const QebCrcBuffer& buffer, uint32_t& uOut) noexcept {
  // On failure uOut keeps its old value.
  if (!buffer.pData || buffer.nLength == 0) return E_FAIL;
  uint32_t crc = 0xFFFFFFFFu;
  const auto* p = static_cast<const uint8_t*>(buffer.pData);
  uint32_t left = buffer.nLength;
  while (left) {
    uint32_t block = left < 8192 ? left : 8192;
    crc = Update(crc, p, block);
    p += block;
    left -= block;
  }
  uOut = ~crc;
  return S_OK;
}

uint32_t ReverseBits(uint32_t uValue, int8_t nCount) noexcept {
  if (nCount <= 0) return 0;
  // For example, the low three bits of 6 (110) come back as 3 (011).
  return ReverseBitsConst(uValue, nCount);
}

uint32_t CrcTableEntry(uint32_t i) noexcept { return kTables[0][i & 0xFF]; }

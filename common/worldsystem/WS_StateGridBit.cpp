/*
 * Keeps a grid of one-bit cells in a flat array of 32-bit words and moves it to and from a stream.
 * Initialise or a successful SerialiseIn sets the sizes and the array together, and the cell
 * accessors rely on the two agreeing. SetBit goes through GetWordAddress, while GetBit turns to it
 * only for a cell it cannot read directly.
 */
#include "common/worldsystem/WS_StateGridBit.h"

#include <cstring>
#include <new>

#include "common/worldsystem/WS_BakedStream.h"
#include "qeb/xbase/QebAssert.h"

// A grid of 10 x 3 cells gets 10 / 4 + 10 % 4 = 4 words per row and 3 rows, so the total is 4 * 4
// * 3 = 48 words. A total beyond 32 bits is asserted and becomes 0, which leaves no array.
void WS_StateGridBit::Initialise(uint32_t uWidth, uint32_t uHeight, int32_t iFill) {
  m_uBitWidth = uWidth;
  m_uBitHeight = uHeight;
  m_uWidth = WordsPerRow(uWidth);
  m_uHeight = uHeight;
  const uint64_t uTotal = 4ull * m_uWidth * m_uHeight;
  QEB_ASSERT(uTotal <= 0xFFFFFFFFull && "m_uTotalSize");
  const uint32_t uNewTotal = uTotal <= 0xFFFFFFFFull ? static_cast<uint32_t>(uTotal) : 0u;
  // An array of the right length is kept and reused, which is why its old contents have to be
  // cleared below.
  if (!m_pBits || uNewTotal != m_uTotalSize) m_pBits.reset(uNewTotal ? new uint32_t[uNewTotal] : nullptr);
  m_uTotalSize = uNewTotal;
  if (!m_pBits) return;
  // The cell words (the first quarter of the array) take the fill; the rest
  // starts clear so that a grid's stream form never carries stale memory.
  std::memset(m_pBits.get(), 0, static_cast<size_t>(m_uTotalSize) * 4);
  // The word total serves as a byte count here, which is what limits the fill to the first
  // quarter: 48 bytes are the 12 cell words of a 10 x 3 grid. Only the low byte of the fill
  // counts, so 0xFF sets every cell and 0 clears them.
  std::memset(m_pBits.get(), iFill & 0xFF, m_uTotalSize);
}

// With 4 words per row, cell (6, 2) is bit 2 of word 6 / 4 + 2 * 4 = 9.
uint32_t* WS_StateGridBit::GetWordAddress(uint32_t x, uint32_t y, uint32_t& ruBitIndex) const {
  const uint32_t charCoordX = x / 4;
  const uint32_t charCoordY = y;
  const uint64_t index = static_cast<uint64_t>(charCoordX) + static_cast<uint64_t>(y) * m_uWidth;
  const uint32_t bitIndex = x % 4;
  ruBitIndex = bitIndex;
  const bool bX = x < m_uBitWidth;
  const bool bY = y < m_uBitHeight;
  QEB_ASSERT(bX && "x < m_uBitWidth");
  QEB_ASSERT(bY && "y < m_uBitHeight");
  QEB_ASSERT(charCoordX < m_uWidth && "charCoordX < m_uWidth");
  QEB_ASSERT(charCoordY < m_uHeight && "charCoordY < m_uHeight");
  QEB_ASSERT(index < m_uTotalSize && "index < m_uTotalSize");
  QEB_ASSERT(x >= charCoordX && "x >= charCoordX");
  QEB_ASSERT(bitIndex < 8 && "bitIndex < 8");
  // The range is tested again because the assertions only report; a grid without an array also
  // ends here.
  if (!bX || !bY || index >= m_uTotalSize || !m_pBits) return nullptr;
  return m_pBits.get() + index;
}

bool WS_StateGridBit::GetBit(uint32_t x, uint32_t y) const {
  // Inside the grid the word is found directly; outside, the address
  // look-up reports what is wrong.
  if (x < m_uBitWidth && y < m_uBitHeight && m_pBits)
    return ((m_pBits[(x >> 2) + static_cast<size_t>(y) * m_uWidth] >> (x & 3u)) & 1u) != 0;
  uint32_t uBit = 0;
  const uint32_t* pWord = GetWordAddress(x, y, uBit);
  return pWord && ((*pWord >> uBit) & 1u) != 0;
}

void WS_StateGridBit::SetBit(uint32_t x, uint32_t y, bool bValue) {
  uint32_t uBit = 0;
  uint32_t* pWord = GetWordAddress(x, y, uBit);
  if (!pWord) return;
  if (bValue)
    *pWord |= 1u << uBit;
  else
    *pWord &= ~(1u << uBit);
}

bool WS_StateGridBit::SerialiseOut(IXStream* pStream) const {
  if (!pStream) return false;
  for (const uint32_t uValue : {m_uBitWidth, m_uBitHeight, m_uWidth, m_uHeight, m_uTotalSize})
    if (!WS_BakedStream::WriteU32(pStream, uValue)) return false;
  // With a total of 0 the loop never touches the array, which is then null.
  for (uint32_t i = 0; i < m_uTotalSize; ++i)
    if (!WS_BakedStream::WriteU32(pStream, m_pBits[i])) return false;
  return true;
}

bool WS_StateGridBit::SerialiseIn(IXStream* pStream) {
  if (!pStream) return false;
  uint32_t auField[5] = {};
  for (uint32_t& rField : auField)
    if (!WS_BakedStream::ReadU32(pStream, &rField)) return false;
  // The order is the one SerialiseOut writes.
  const auto [uBitWidth, uBitHeight, uWidth, uHeight, uTotal] = auField;
  const uint64_t uExpected = 4ull * uWidth * uHeight;
  // A grid without cells in one direction has none in the other.
  if ((uBitWidth == 0) != (uBitHeight == 0)) return false;
  // The total is bounded by the cap and by the bytes left in the stream, so a damaged header
  // cannot cause a huge allocation.
  if (uWidth != WordsPerRow(uBitWidth) || uHeight != uBitHeight || uTotal != uExpected || uTotal > kMaxStreamWords ||
      WS_BakedStream::Remaining(pStream) < static_cast<uint64_t>(uTotal) * 4)
    return false;
  // The words go into a local array and the members change only after the last one is read, so a
  // stream that breaks off midway leaves the old cells in place.
  std::unique_ptr<uint32_t[]> pBits(uTotal ? new (std::nothrow) uint32_t[uTotal] : nullptr);
  if (uTotal && !pBits) return false;
  for (uint32_t i = 0; i < uTotal; ++i)
    if (!WS_BakedStream::ReadU32(pStream, &pBits[i])) return false;
  m_uBitWidth = uBitWidth;
  m_uBitHeight = uBitHeight;
  m_uWidth = uWidth;
  m_uHeight = uHeight;
  m_uTotalSize = uTotal;
  m_pBits = std::move(pBits);
  return true;
}

/*
 * Copies, compares and digests raw byte blocks, holding no state between calls. The caller must
 * supply buffers of at least uSize bytes, since no call checks a length.
 */
#include "game/tasktree/LogicalData.h"

#include <cstring>

#include "qeb/xbase/XTigerHash.h"

namespace LogicalData {

uint32_t Checksum(const void* pData, uint32_t uSize) {
  XTigerHash hash;
  hash.Update(pData, uSize);
  const uint8_t* pDigest = hash.Finalise();
  // Built from single bytes so the result is the same on any host: digest bytes 01 02 03 04 give
  // 0x04030201.
  return static_cast<uint32_t>(pDigest[0]) | (static_cast<uint32_t>(pDigest[1]) << 8) |
         (static_cast<uint32_t>(pDigest[2]) << 16) | (static_cast<uint32_t>(pDigest[3]) << 24);
}

uint32_t SaveBlock(const char*, uint8_t* pDest, const void* pBlock, uint32_t uSize) {
  std::memcpy(pDest, pBlock, uSize);
  return uSize;
}

uint32_t RestoreBlock(void* pBlock, const uint8_t* pBufferStart, const uint8_t* pPosition, uint32_t uSize) {
  std::memcpy(pBlock, pPosition, uSize);
  // With pPosition 8 bytes past pBufferStart and uSize 12 the answer is 20, the end offset, not
  // the 12 bytes copied.
  return static_cast<uint32_t>(pPosition - pBufferStart) + uSize;
}

uint32_t CompareBlock(const char*, const uint8_t* pThis, const uint8_t* pOther, uint32_t uSize, bool bReport,
                      uint32_t* pDifferences, uint32_t) {
  if (bReport && pDifferences != nullptr) {
    // Equal words are skipped whole; only a word that differs is counted
    // byte by byte.
    uint32_t i = 0;
    // A 20-byte block takes two 8-byte words here and its last 4 bytes in the loop below.
    for (; i + 8 <= uSize; i += 8) {
      uint64_t uA = 0;
      uint64_t uB = 0;
      std::memcpy(&uA, pThis + i, 8);
      std::memcpy(&uB, pOther + i, 8);
      if (uA == uB) continue;
      for (uint32_t k = i; k < i + 8; ++k)
        if (pThis[k] != pOther[k]) ++*pDifferences;
    }
    for (; i < uSize; ++i)
      if (pThis[i] != pOther[i]) ++*pDifferences;
  }
  return uSize;
}

const uint8_t* CheckBlockDesync(const char*, const void*, const uint8_t* pIncoming, uint32_t, bool,
                                uint32_t* pRunCounter) {
  if (pRunCounter != nullptr) *pRunCounter = 0;
  return pIncoming;
}

}  // namespace LogicalData

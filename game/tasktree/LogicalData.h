// The helpers every class's logical-data operations use.
//
// A class keeps its deterministic state in one fixed block of plain bytes.
// Its SaveData copies the block (then its base's data behind it), its
// RestoreData copies it back, its CompareData compares it, and its checksum is
// the first 32-bit word of the Tiger digest of its block.
#pragma once

#include <cstdint>

namespace LogicalData {

// First 32-bit word, little-endian, of the Tiger digest of the bytes.
uint32_t Checksum(const void* pData, uint32_t uSize);
// Copies the block to the destination; answers the size.
uint32_t SaveBlock(const char* pszClass, uint8_t* pDest, const void* pBlock, uint32_t uSize);
// Copies size bytes at the position into the block; answers the bytes from
// the buffer start to the end of the copied bytes.
uint32_t RestoreBlock(void* pBlock, const uint8_t* pBufferStart, const uint8_t* pPosition, uint32_t uSize);
// Compares the block in two snapshots. When the report flag is set, the
// number of differing bytes is added to the counter. Answers the size.
uint32_t CompareBlock(const char* pszClass, const uint8_t* pThis, const uint8_t* pOther, uint32_t uSize,
                      bool bReport, uint32_t* pDifferences, uint32_t uFrame);
// Sets the run counter to 0 and answers the incoming position. (No
// synchronisation audit is attached in this build, so runs are not reported.)
const uint8_t* CheckBlockDesync(const char* pszClass, const void* pBlock, const uint8_t* pIncoming, uint32_t uSize,
                                bool bReport, uint32_t* pRunCounter);

}  // namespace LogicalData

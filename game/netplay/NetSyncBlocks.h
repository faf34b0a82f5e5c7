// The state repair's view of a snapshot: its summary, its 1,024-byte blocks
// and their checksums, and the checks on what another device sends of it.
//
// Every checksum is the engine's running CRC-32 (reflected polynomial
// 0xEDB88320, started at 0, no final inversion). A snapshot's summary
// (StateHash) covers its size and data hash (4 bytes each, little-endian)
// and its data bytes 2 to 25; a block's covers its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class NetSyncBlocks {
 public:
  static constexpr uint32_t kBlockSize = 1024;
  // No device's snapshot is larger: a "DataSize" above it is refused.
  static constexpr uint32_t kMaxDataSize = 64u * 1024u * 1024u;

  static uint32_t StateHash(uint32_t uSize, uint32_t uDataHash, const uint8_t* pData, uint32_t uDataSize);
  static uint32_t BlockCount(uint32_t uSize) { return (uSize + kBlockSize - 1) / kBlockSize; }
  // One CRC per block of the data (the last block shorter).
  static std::vector<uint32_t> BlockHashes(const uint8_t* pData, uint32_t uSize);
  // A "Hash" buffer of uBytes bytes holds one CRC per block of a snapshot
  // of uSize bytes; a shorter or longer one is skipped.
  static bool IsHashOfSize(uint32_t uBytes, uint32_t uSize) {
    return static_cast<uint64_t>(uBytes) == static_cast<uint64_t>(BlockCount(uSize)) * 4u;
  }
  // Adds to the list the offset of every block whose CRC in pOther (uBytes
  // bytes of little-endian CRCs) differs from pFirst's, unless it is there
  // already; answers false (nothing added) when pOther's size does not fit
  // the block count.
  static bool AddDifferingBlocks(const std::vector<uint32_t>& first, const uint8_t* pOther, uint32_t uBytes,
                                 std::vector<uint32_t>& offsets);
  // A "BuffData" block fits a transfer of uSize bytes: it starts at a
  // multiple of 1,024 and ends within the size.
  static bool IsBlockInside(uint32_t uOffset, uint32_t uLength, uint32_t uSize);
  static bool IsDataSizeAllowed(uint32_t uSize) { return uSize <= kMaxDataSize; }
  // The label of the "Desyncs" event for n differing blocks: "%d_Blocks"
  // up to 10, "%d_BlockGroup" rounded up to tens up to 300, then
  // "300+_BlockGroup".
  static std::string DesyncLabel(uint32_t uBlocks);
};

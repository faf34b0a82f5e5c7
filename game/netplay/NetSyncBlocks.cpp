/*
 * Checksums a snapshot as a whole and in 1,024-byte blocks, and checks what other devices send
 * about those blocks. BlockHashes and AddDifferingBlocks share one rule, that block k starts at k
 * * 1,024, so a place in a received hash list gives an offset. IsBlockInside holds incoming blocks
 * to the same grid.
 */
#include "game/netplay/NetSyncBlocks.h"

#include <algorithm>
#include <cstdio>

#include "qeb/qebhelp/QebCrc32.h"

uint32_t NetSyncBlocks::StateHash(uint32_t uSize, uint32_t uDataHash, const uint8_t* pData, uint32_t uDataSize) {
  uint8_t head[8];
  // Low byte first by shifts, so that the checksum does not depend on the device's byte order.
  for (int i = 0; i < 4; ++i) {
    head[i] = static_cast<uint8_t>(uSize >> (8 * i));
    head[4 + i] = static_cast<uint8_t>(uDataHash >> (8 * i));
  }
  uint32_t uCrc = CrcUpdateUnchecked(0, head, sizeof(head));
  // Bytes 2 to 25, as many of them as the data has.
  if (pData != nullptr && uDataSize > 2) uCrc = CrcUpdateUnchecked(uCrc, pData + 2, std::min<uint32_t>(uDataSize, 26) - 2);
  return uCrc;
}

std::vector<uint32_t> NetSyncBlocks::BlockHashes(const uint8_t* pData, uint32_t uSize) {
  std::vector<uint32_t> hashes(BlockCount(uSize));
  for (uint32_t k = 0; k < hashes.size(); ++k) {
    const uint32_t uOffset = k * kBlockSize;
    // The last block takes what is left: 2,500 bytes give blocks of 1,024, 1,024 and 452.
    hashes[k] = CrcUpdateUnchecked(0, pData + uOffset, std::min(kBlockSize, uSize - uOffset));
  }
  return hashes;
}

bool NetSyncBlocks::AddDifferingBlocks(const std::vector<uint32_t>& first, const uint8_t* pOther, uint32_t uBytes,
                                       std::vector<uint32_t>& offsets) {
  if (pOther == nullptr || static_cast<uint64_t>(uBytes) != static_cast<uint64_t>(first.size()) * 4u) return false;
  for (uint32_t k = 0; k < first.size(); ++k) {
    const uint8_t* p = pOther + 4 * k;
    const uint32_t uCrc = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                          (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    if (uCrc == first[k]) continue;
    const uint32_t uOffset = k * kBlockSize;
    if (std::find(offsets.begin(), offsets.end(), uOffset) == offsets.end()) offsets.push_back(uOffset);
  }
  return true;
}

bool NetSyncBlocks::IsBlockInside(uint32_t uOffset, uint32_t uLength, uint32_t uSize) {
  // The sum is made in 64 bits: an offset near the top of 32 bits would otherwise wrap round and
  // pass.
  return uOffset % kBlockSize == 0 && uLength <= kBlockSize &&
         static_cast<uint64_t>(uOffset) + uLength <= static_cast<uint64_t>(uSize);
}

std::string NetSyncBlocks::DesyncLabel(uint32_t uBlocks) {
  char szLabel[32];
  // 10 gives "10_Blocks", 11 gives (11 + 9) / 10 * 10 = "20_BlockGroup", and 300 stays 300.
  if (uBlocks <= 10)
    std::snprintf(szLabel, sizeof(szLabel), "%u_Blocks", uBlocks);
  else if (uBlocks <= 300)
    std::snprintf(szLabel, sizeof(szLabel), "%u_BlockGroup", (uBlocks + 9) / 10 * 10);
  else
    return "300+_BlockGroup";
  return szLabel;
}

// The lobby's byte-buffer messages come from other players: every item kind
// is read from arbitrary bytes, in an order the bytes themselves choose, and
// no read may pass the end or hang.
#include <cstddef>
#include <cstdint>

#include "game/netplay/NetHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  const uint8_t* pPos = pData + 1;
  const uint8_t* const pEnd = pData + uSize;
  uint8_t uPlan = pData[0];
  // At most one item per byte: the loop ends with the data.
  while (pPos != nullptr && pPos < pEnd) {
    const uint8_t uKind = uPlan % 6;
    uPlan = static_cast<uint8_t>(uPlan * 5 + 1);
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    uint8_t u8 = 0;
    bool b = false;
    char szText[32];
    uint8_t block[64];
    uint32_t uBlockSize = 0;
    const uint8_t* pNext = nullptr;
    switch (uKind) {
      case 0:
        pNext = NetHelper::ReadUint32(pPos, pEnd, u32);
        break;
      case 1:
        pNext = NetHelper::ReadUint64(pPos, pEnd, u64);
        break;
      case 2:
        pNext = NetHelper::ReadByte(pPos, pEnd, u8);
        break;
      case 3:
        pNext = NetHelper::ReadBool(pPos, pEnd, b);
        break;
      case 4:
        pNext = NetHelper::ReadString(pPos, pEnd, szText, sizeof(szText));
        break;
      default:
        pNext = NetHelper::ReadBlock(pPos, pEnd, block, sizeof(block), uBlockSize);
        break;
    }
    if (pNext != nullptr && (pNext <= pPos || pNext > pEnd)) __builtin_trap();
    pPos = pNext;
  }
  return 0;
}

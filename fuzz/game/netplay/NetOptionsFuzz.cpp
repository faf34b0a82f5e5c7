// A lobby option record comes from another player: it is checked against
// an option of as many values as the first byte says (1 to 128), and the
// option, whether the record was taken or refused, must still write a
// record of its own.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/netplay/NetOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize == 0) return 0;
  NetOptions option(48);
  const uint32_t uValues = 1u + pData[0] % NetOptions::kMaxValues;
  const uint8_t block[3] = {255, 0, 1};
  for (uint32_t i = 0; i < uValues; ++i) option.AddValue(i, "value", block, 3, i == 0, (i & 1) != 0);
  const uint8_t* const pEnd = pData + uSize;
  const uint8_t* pNext = option.Deserialise(pData + 1, pEnd);
  if (pNext != nullptr && (pNext <= pData + 1 || pNext > pEnd)) __builtin_trap();
  std::vector<uint8_t> out(2 * NetOptions::kMaxDataSize + 4096);
  // Every block is within kMaxDataSize, so a record of up to 128 of them may
  // not fit in this buffer, but writing must stop at its end.
  (void)option.Serialise(out.data(), out.data() + out.size());
  return 0;
}

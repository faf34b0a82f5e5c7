// Reads arbitrary bytes as a bit grid's stream form: a refused form leaves
// the grid as it was, an accepted one answers every cell and writes back
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/worldsystem/WS_StateGridBit.h"
#include "qeb/stream/XMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  WS_StateGridBit grid;
  grid.Initialise(5, 3, 0);
  grid.SetBit(4, 2, true);
  XLocalMemoryStream in;
  in.Write(pData, static_cast<uint32_t>(uSize), nullptr);
  in.Seek(0, XSTREAM_SEEK_SET, nullptr);
  if (!grid.SerialiseIn(&in)) {
    if (grid.GetWidth() != 5 || !grid.GetBit(4, 2)) std::abort();
    return 0;
  }
  for (uint32_t y = 0; y < grid.GetHeight(); ++y)
    for (uint32_t x = 0; x < grid.GetWidth(); ++x) (void)grid.GetBit(x, y);
  XLocalMemoryStream out;
  if (!grid.SerialiseOut(&out)) std::abort();
  const uint32_t uBytes = WS_StateGridBit::kHeaderSize + grid.GetTotalSize() * 4;
  if (out.GetDataSize() != uBytes || uBytes > uSize || std::memcmp(out.GetData(), pData, uBytes) != 0) std::abort();
  return 0;
}

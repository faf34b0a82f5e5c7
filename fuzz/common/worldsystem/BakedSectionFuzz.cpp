// Reads arbitrary bytes as a baked world's terrain section (layer records,
// cell tables, pixel blocks and building ids): the read loads or refuses
// the section, never reading or writing beyond the bytes and the grids.
#include <cstddef>
#include <cstdint>

#include "common/worldsystem/WS_Baker.h"
#include "qeb/stream/XMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 64u << 20) return 0;
  // The baker's 32 MiB grid is made once, as the world system makes it.
  static WS_Baker* s_pBaker = new WS_Baker;
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  (void)s_pBaker->SerialiseInBakedWorld(pIn);
  (void)s_pBaker->QueryState(0, 0, 2);
  pIn->Release();
  return 0;
}

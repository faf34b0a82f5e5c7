// Reads arbitrary bytes as a baked world's world-information section: the
// read succeeds or refuses the blob, and the record writes itself again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/worldsystem/WS_WorldInfo.h"
#include "qeb/stream/XMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  IXMemoryMappedStream* pOut = QebCreateMemoryStream(false);
  {
    WS_WorldInfo info;
    (void)info.SerialiseInBinary(pIn);
    if (!info.SerialiseOutBinary(pOut)) std::abort();
  }
  pIn->Release();
  pOut->Release();
  return 0;
}

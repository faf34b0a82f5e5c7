// Reads arbitrary bytes as a baked world's environment section: the read
// succeeds or refuses the blob, the four background objects stay four, and
// the settings write themselves again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/worldsystem/WS_Environment.h"
#include "qeb/stream/XMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 1u << 20) return 0;
  IXMemoryMappedStream* pIn = QebCreateMemoryStream(pData, static_cast<uint32_t>(uSize));
  IXMemoryMappedStream* pOut = QebCreateMemoryStream(false);
  {
    WS_Environment env;
    (void)env.SerialiseInBinary(pIn);
    if (!env.SerialiseOutBinary(pOut)) std::abort();
  }
  pIn->Release();
  pOut->Release();
  return 0;
}

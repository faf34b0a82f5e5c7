// Bytes as a movie file: probed from memory, then twenty packets read and
// decoded. The decoder either refuses the bytes with a reason or hands over
// frames of a size it accepts, each exactly width × height × 4 bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sys/movie/SysMovieDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SysMovieDecoder decoder;
  std::string strError;
  if (!decoder.OpenMemory(data, size, &strError)) {
    if (strError.empty() || decoder.IsOpen()) std::abort();
    return 0;
  }
  decoder.SetSinks(
      [](const uint8_t* p, uint32_t uBytes, int32_t w, int32_t h, double) {
        if (p == nullptr || w < 1 || h < 1 || w > SysMovieDecoder::kMaxSide || h > SysMovieDecoder::kMaxSide ||
            uint64_t{uBytes} != uint64_t(w) * uint64_t(h) * 4u)
          std::abort();
      },
      [](const int16_t* p, uint32_t u) {
        if (p == nullptr && u != 0) std::abort();
      });
  for (int i = 0; i < 20 && decoder.Step(); ++i) {
  }
  return 0;
}

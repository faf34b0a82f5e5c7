// Bytes as a camera's frame with the sizes its driver gave: the first eight
// bytes give the frame's width and height, the row padding and the feed's
// size, the rest are the frame. A frame shorter than its rows is never read;
// one that fits converts to opaque BGRA of the feed's size, read within its
// own bytes only (the sanitizers see any read past them).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sys/camera/SysCamera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const int32_t iSrcWidth = 1 + (data[0] | (data[1] & 0x01) << 8);   // 1..512
  const int32_t iSrcHeight = 1 + (data[2] | (data[3] & 0x01) << 8);  // 1..512
  const size_t uStride = size_t(iSrcWidth) * 2u + (data[4] & 0x0F);
  const int32_t iDstWidth = 1 + data[5] % 200;
  const int32_t iDstHeight = 1 + data[6] % 160;
  const bool bShortStride = (data[7] & 0x80) != 0;  // a driver's stride below its width
  const uint8_t* pFrame = data + 8;
  const size_t uFrame = size - 8;
  const size_t uUsedStride = bShortStride ? size_t(iSrcWidth) : uStride;
  if (uFrame < uUsedStride * size_t(iSrcHeight)) return 0;
  // The frame in a buffer of exactly its bytes.
  std::vector<uint8_t> frame(pFrame, pFrame + uUsedStride * size_t(iSrcHeight));
  std::vector<uint8_t> out(size_t(iDstWidth) * size_t(iDstHeight) * 4u, 0);
  SysCamera::ConvertYuyv(frame.data(), iSrcWidth, iSrcHeight, uUsedStride, out.data(), iDstWidth, iDstHeight);
  for (size_t i = 3; i < out.size(); i += 4) {
    // A refused stride leaves the picture as it was; a taken one is opaque.
    if (out[i] != (bShortStride ? 0 : 0xFF)) std::abort();
  }
  return 0;
}

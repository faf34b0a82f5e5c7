// Image files written and read by the engine's tools: one mip level of an
// XImage as an uncompressed Windows bitmap (the screenshot format), an
// XImage to and from PNG, and the depth-format test of the render context.
//
// The engine keeps image rows bottom-up (row 0 is the bottom of the
// picture). A bitmap with a positive height stores its rows bottom-up too,
// so rows go out in stored order; PNG rows run top-down, so every PNG
// conversion flips them.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebDefs.h"

class IXSequentialStream;
class XImage;

// Writes level uLevel of the image as a bitmap with a 40-byte information
// header: 24 bits for R8G8B8 and A8R8G8B8 (alpha dropped), 16 bits (5-5-5,
// blue lowest) for the three 16-bit formats, 8 bits through a grey palette
// for A8 and, with bAlphaOnly, for the alpha of A8R8G8B8. E_FAIL with
// nothing written for any other format, a level the image does not
// describe, or a level whose rows lie outside the image's data.
HRESULT WriteBmp(XImage* pImage, IXSequentialStream* pOut, bool bAlphaOnly, uint32_t uLevel);

// True for the five depth formats (D16, D24, D32, FD32, D24S8).
bool IsDepthFormat(uint32_t uFormat);

// Level 0 of an R8G8B8 or A8R8G8B8 image as a PNG file in a block from the
// C allocator (the caller frees it with free). *ppBuffer must be null on
// entry (E_FAIL, untouched otherwise).
HRESULT WritePNGToMemory(XImage* pImage, uint8_t** ppBuffer, uint32_t* puByteCount);
// The same file written to the stream in one Write.
HRESULT WritePNGToStream(XImage* pImage, IXSequentialStream* pOut);
// Replaces the image's size, format (always A8R8G8B8) and pixels with the
// PNG's, as a single level (Offsets [0], Strides [4 x width]). E_FAIL with
// the image untouched for a file that does not decode, an empty picture, or
// one too large for an image (sides above 65535 or more than
// kPngMaxDecodedBytes of pixels).
HRESULT ReadPNGFromMemory(XImage* pImage, const uint8_t* pData, uint32_t uByteCount);

// The largest decoded picture ReadPNGFromMemory accepts, in bytes.
inline constexpr uint64_t kPngMaxDecodedBytes = 256ull << 20;

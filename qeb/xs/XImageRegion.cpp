/*
 * Compares the rectangle's pixels, byte for byte, with its first pixel and stops at the first one
 * that differs.
 */
#include "qeb/xs/XImageRegion.h"

#include <cstring>

#include "qeb/xs/XImage.h"

bool XImageRegion::IsOneColour(const XImage* pImage, uint32_t uX, uint32_t uY, uint32_t uWidth, uint32_t uHeight) {
  if (pImage == nullptr || !pImage->HasValidLevel0() || uWidth == 0 || uHeight == 0) return false;
  // Subtracting keeps the test from wrapping as uX + uWidth could: with a width of 8, uX 6 and
  // uWidth 4, 4 exceeds 2 and the rectangle is refused.
  if (uX > pImage->m_Width || uWidth > pImage->m_Width - uX || uY > pImage->m_Height ||
      uHeight > pImage->m_Height - uY)
    return false;
  const uint32_t uBytes = pImage->GetFormat() == XImage::kImageFormat_A8R8G8B8 ? 4u
                          : pImage->GetFormat() == XImage::kImageFormat_R8G8B8 ? 3u
                                                                               : 0u;
  if (uBytes == 0) return false;
  const uint8_t* pBase = pImage->GetData() + pImage->GetOffset(0);
  const uint32_t uStride = pImage->GetStride(0);
  // The factors are widened to size_t before multiplying, so the offset is not cut to 32 bits.
  const uint8_t* pFirst = pBase + static_cast<size_t>(uY) * uStride + static_cast<size_t>(uX) * uBytes;
  for (uint32_t y = uY; y < uY + uHeight; ++y)
    for (uint32_t x = uX; x < uX + uWidth; ++x)
      if (std::memcmp(pBase + static_cast<size_t>(y) * uStride + static_cast<size_t>(x) * uBytes, pFirst, uBytes) != 0)
        return false;
  return true;
}

// A rectangle of an image's level 0: whether every pixel in it is the same
// (a picture of one colour shows nothing of its own).
#pragma once

#include <cstdint>

class XImage;

class XImageRegion {
 public:
  // In the image's own rows (row 0 the bottom). False for a format other
  // than R8G8B8 and A8R8G8B8, an empty rectangle or one reaching outside
  // the image, and an image without a valid level 0.
  static bool IsOneColour(const XImage* pImage, uint32_t uX, uint32_t uY, uint32_t uWidth, uint32_t uHeight);
};

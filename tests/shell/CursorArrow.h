// The pointer's cursor in a picture of the program: the GUI's
// "PointerCursor" arrow (a black outline round a white fill, its tip at the
// hot spot), counted in the 32 x 32 pixels below and right of a point.
#pragma once

#include <cstddef>

#include "tests/shell/GoldenPicture.h"

namespace goldentest {

struct CursorPixels {
  size_t uOutline = 0, uFill = 0;
};

// The outline's and the fill's pixels of an arrow whose tip is at the point.
inline CursorPixels CountCursorArrow(const Picture& picture, unsigned uTipX, unsigned uTipY) {
  CursorPixels pixels;
  for (unsigned y = uTipY; y < picture.uHeight && y < uTipY + 32; ++y)
    for (unsigned x = uTipX; x < picture.uWidth && x < uTipX + 32; ++x) {
      const unsigned c = picture.RGB(x, y);
      const unsigned r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      pixels.uOutline += (r <= 0x30 && g <= 0x30 && b <= 0x30) ? 1u : 0u;
      pixels.uFill += (r >= 0xF0 && g >= 0xF0 && b >= 0xF0) ? 1u : 0u;
    }
  return pixels;
}

}  // namespace goldentest

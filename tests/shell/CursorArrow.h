// The pointer's cursor in a picture of the program: the GUI's
// "PointerCursor" arrow (a black outline round a white fill, its tip at the
// hot spot), counted in the 32 x 32 pixels below and right of a point.
#pragma once

#include <cstddef>

#include "tests/shell/GoldenPicture.h"

namespace goldentest {

struct CursorPixels {
  size_t uOutline = 0, uFill = 0;
  // Outline pixels beside a fill pixel: the arrow's edge. A white cloud or
  // a dark rod of the scene behind has many of one kind and none of these.
  size_t uEdge = 0;
};

// The outline's and the fill's pixels of an arrow whose tip is at the point.
inline bool IsCursorOutline(unsigned c) { return (c >> 16) <= 0x30 && ((c >> 8) & 0xFF) <= 0x30 && (c & 0xFF) <= 0x30; }
inline bool IsCursorFill(unsigned c) { return (c >> 16) >= 0xF0 && ((c >> 8) & 0xFF) >= 0xF0 && (c & 0xFF) >= 0xF0; }

inline CursorPixels CountCursorArrow(const Picture& picture, unsigned uTipX, unsigned uTipY) {
  CursorPixels pixels;
  for (unsigned y = uTipY; y < picture.uHeight && y < uTipY + 32; ++y)
    for (unsigned x = uTipX; x < picture.uWidth && x < uTipX + 32; ++x) {
      const unsigned c = picture.RGB(x, y);
      const bool bOutline = IsCursorOutline(c);
      pixels.uOutline += bOutline ? 1u : 0u;
      pixels.uFill += IsCursorFill(c) ? 1u : 0u;
      if (!bOutline) continue;
      bool bBesideFill = false;
      for (unsigned ny = y > 0 ? y - 1 : 0; ny <= y + 1 && ny < picture.uHeight && !bBesideFill; ++ny)
        for (unsigned nx = x > 0 ? x - 1 : 0; nx <= x + 1 && nx < picture.uWidth && !bBesideFill; ++nx)
          bBesideFill = IsCursorFill(picture.RGB(nx, ny));
      pixels.uEdge += bBesideFill ? 1u : 0u;
    }
  return pixels;
}

}  // namespace goldentest

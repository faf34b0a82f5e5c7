// What the damage pass draws, as whole numbers.
//
// Each queued damage entry becomes a shape whose corners are rounded to
// quarter pixels of the 8192 x 4096 damage target (one pixel per land-state
// pixel): a circle (blasts) or a convex polygon of up to eight corners
// (girders, laser-strike stamps and their occluders, clipped to the land
// first). A pixel is covered when its centre passes the shape's integer
// test. The damage programs run the same test on the same numbers, and the
// world system's CPU damage target uses these shapes too, so GPU and CPU
// agree bit for bit on any driver.
#pragma once

#include <cstdint>

#include "qeb/xs/XDamageGeomEntries.h"

struct XDamageShape {
  static constexpr int32_t kColumns = 8192;
  static constexpr int32_t kRows = 4096;
  // Coordinates are in quarter pixels from the land's bottom-left.
  static constexpr int32_t kSubPixels = 4;
  static constexpr int32_t kMaxCorners = 8;
  // Blasts wider than this radius (pixels) are drawn at it.
  static constexpr int32_t kMaxRadius = 4095;

  // The damage programs' "mode".
  enum Mode : int32_t { kModeNone = 0, kModeBlast = 1, kModeOccluder = 2, kModeStamp = 3, kModeGirder = 5 };

  int32_t mode = kModeNone;
  // Pixels that may be covered: columns [c0, c1), rows [r0, r1), inside
  // the land; empty when c0 >= c1 or r0 >= r1.
  int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  // Circle: centre and squared radius, in quarter pixels.
  int32_t cx = 0, cy = 0, radius2 = 0;
  // Polygon: corners turning anticlockwise.
  int32_t count = 0;
  int32_t x[kMaxCorners] = {};
  int32_t y[kMaxCorners] = {};

  bool IsEmpty() const { return c0 >= c1 || r0 >= r1; }
  // Whether the centre of pixel (column c, row r) is inside.
  bool Covers(int32_t c, int32_t r) const;

  // A blast takes its entry's size as its diameter.
  static XDamageShape MakeBlast(const XDamageBlastEntry& blast);
  static XDamageShape MakeGirder(const XDamageGirderEntry& girder);
  static XDamageShape MakeOccluder(const XDamageOccluder& occluder);
  // The stamp's apex lies at the strike's position, its base at the
  // strike's height below.
  static XDamageShape MakeStamp(const XDamageOmgEntry& strike);
};

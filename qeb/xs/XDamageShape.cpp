/*
 * Damage entries in world units become integer shapes on the land's pixel grid, and Covers then
 * tells whether a pixel's centre lies inside one. World positions are shifted by (4096, 2048) and
 * scaled to subpixels. Blasts become circles; girders, occluders and stamps are turned, clipped to
 * the land and stored as convex polygons with a fixed winding. Each shape carries a box of columns
 * and rows, and input that is not finite or leaves no area gives an empty shape. After the
 * rounding all tests are in integers.
 */
#include "qeb/xs/XDamageShape.h"

#include <algorithm>
#include <cmath>

#include "qeb/xmath/XTranscendental.h"

namespace XDamageShapeImpl {

using Shape = XDamageShape;
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kQ = XDamageShape::kSubPixels;

// Rounds towards minus infinity, where plain division rounds towards zero: FloorDiv(-1, 4) is -1
// and FloorDiv(-5, 4) is -2. b must be positive.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Whole degrees as the damage geometry keeps them; angles beyond an int
// draw unturned.
int32_t WholeDegrees(float f) {
  // The fraction is cut off towards zero, so 45.9 gives 45 and -45.9 gives -45. The bound keeps
  // the cast within int32_t.
  return std::isfinite(f) && std::fabs(f) < 2147483520.0f ? static_cast<int32_t>(f) : 0;
}

// Takes subpixel limits and stores a half-open range, c1 and r1 being one past the last pixel.
// With four subpixels, 5..9 gives columns 1 and 2. An empty box resets the whole shape, so callers
// fill in the other fields first.
void SetBox(Shape& s, int32_t iMinX, int32_t iMinY, int32_t iMaxX, int32_t iMaxY) {
  s.c0 = std::max(FloorDiv(iMinX, kQ), 0);
  s.r0 = std::max(FloorDiv(iMinY, kQ), 0);
  s.c1 = std::min(FloorDiv(iMaxX, kQ) + 1, XDamageShape::kColumns);
  s.r1 = std::min(FloorDiv(iMaxY, kQ) + 1, XDamageShape::kRows);
  if (s.IsEmpty()) s = Shape{};
}

struct Point {
  double x, y;
};

// Keeps the part of the polygon on the inner side of x = fEdge (or
// y = fEdge), inner meaning above it when bAbove.
int ClipEdge(const Point* pIn, int iCount, Point* pOut, bool bX, double fEdge, bool bAbove) {
  // pIn and pOut must be different arrays. A convex polygon gains at most one corner per edge, so
  // a quad can grow to 8 over four clips. Corners on the edge count as inside, and no corners in
  // gives none out.
  int iOut = 0;
  for (int i = 0; i < iCount; ++i) {
    const Point& a = pIn[i];
    const Point& b = pIn[(i + 1) % iCount];
    const double fA = (bX ? a.x : a.y) - fEdge, fB = (bX ? b.x : b.y) - fEdge;
    const bool bInA = bAbove ? fA >= 0.0 : fA <= 0.0;
    const bool bInB = bAbove ? fB >= 0.0 : fB <= 0.0;
    if (bInA) pOut[iOut++] = a;
    if (bInA != bInB) {
      // On the edge exactly: far corners lose the interpolation's precision.
      const double t = fA / (fA - fB);
      // One end is strictly outside and the other is not, so fA - fB cannot be zero.
      Point p{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      (bX ? p.x : p.y) = fEdge;
      pOut[iOut++] = p;
    }
  }
  return iOut;
}

// The polygon (corners in world units) clipped to one pixel beyond the
// land and rounded to quarter pixels.
Shape MakePolygon(int32_t iMode, const Point* pCorners, int iCount) {
  for (int i = 0; i < iCount; ++i)
    if (!std::isfinite(pCorners[i].x) || !std::isfinite(pCorners[i].y)) return Shape{};
  Point aA[XDamageShape::kMaxCorners], aB[XDamageShape::kMaxCorners];
  for (int i = 0; i < iCount; ++i) aA[i] = Point{pCorners[i].x + 4096.0, pCorners[i].y + 2048.0};
  iCount = ClipEdge(aA, iCount, aB, true, -1.0, true);
  iCount = ClipEdge(aB, iCount, aA, true, XDamageShape::kColumns + 1.0, false);
  iCount = ClipEdge(aA, iCount, aB, false, -1.0, true);
  iCount = ClipEdge(aB, iCount, aA, false, XDamageShape::kRows + 1.0, false);
  Shape s;
  // Within one pixel of the land whatever the rounding, so that the
  // programs' edge tests stay inside 32 bits.
  constexpr double kMaxX = (XDamageShape::kColumns + 1.0) * kQ, kMaxY = (XDamageShape::kRows + 1.0) * kQ;
  for (int i = 0; i < iCount; ++i) {
    const int32_t x = static_cast<int32_t>(std::llround(std::clamp(aA[i].x * kQ, -1.0 * kQ, kMaxX)));
    const int32_t y = static_cast<int32_t>(std::llround(std::clamp(aA[i].y * kQ, -1.0 * kQ, kMaxY)));
    // Rounding can merge neighbouring corners; repeats are dropped so that count holds real
    // corners for the test below.
    if (s.count > 0 && s.x[s.count - 1] == x && s.y[s.count - 1] == y) continue;
    s.x[s.count] = x;
    s.y[s.count] = y;
    ++s.count;
  }
  while (s.count > 1 && s.x[s.count - 1] == s.x[0] && s.y[s.count - 1] == s.y[0]) --s.count;
  // Twice the signed area: a square with sides of 4 gives 32 or -32, depending on its direction.
  int64_t iArea = 0;
  for (int i = 0; i < s.count; ++i) {
    const int j = (i + 1) % s.count;
    iArea += static_cast<int64_t>(s.x[i]) * s.y[j] - static_cast<int64_t>(s.x[j]) * s.y[i];
  }
  if (s.count < 3 || iArea == 0) return Shape{};
  // Covers expects the inside on the non-negative side of each edge, so a polygon running the
  // other way is reversed.
  if (iArea < 0) {
    std::reverse(s.x, s.x + s.count);
    std::reverse(s.y, s.y + s.count);
  }
  s.mode = iMode;
  const auto [pMinX, pMaxX] = std::minmax_element(s.x, s.x + s.count);
  const auto [pMinY, pMaxY] = std::minmax_element(s.y, s.y + s.count);
  SetBox(s, *pMinX, *pMinY, *pMaxX, *pMaxY);
  return s;
}

// Local corners turned by whole degrees and moved to (fX, fY).
void Place(const Point* pLocal, int iCount, float fX, float fY, float fAngle, Point* pOut) {
  const double a = static_cast<double>(WholeDegrees(fAngle)) * (kPi / 180.0);
  const double c = XMath::Cos(a), s = XMath::Sin(a);
  for (int i = 0; i < iCount; ++i)
    pOut[i] = Point{fX + pLocal[i].x * c - pLocal[i].y * s, fY + pLocal[i].y * c + pLocal[i].x * s};
}

// fHalfW and fHalfH reach to either side of the centre, so fHalfW = 10 makes a side of 20. A
// negative extent only mirrors the corners, and MakePolygon puts the winding right.
Shape MakeQuad(int32_t iMode, float fX, float fY, float fHalfW, float fHalfH, float fAngle) {
  const Point aLocal[4] = {{-fHalfW, -fHalfH}, {fHalfW, -fHalfH}, {fHalfW, fHalfH}, {-fHalfW, fHalfH}};
  Point aCorners[4];
  Place(aLocal, 4, fX, fY, fAngle, aCorners);
  return MakePolygon(iMode, aCorners, 4);
}

}  // namespace XDamageShapeImpl

bool XDamageShape::Covers(int32_t c, int32_t r) const {
  if (c < c0 || c >= c1 || r < r0 || r >= r1) return false;
  // The centre of column 2 is 10 when a pixel has four subpixels.
  const int64_t px = static_cast<int64_t>(c) * kSubPixels + kSubPixels / 2;
  const int64_t py = static_cast<int64_t>(r) * kSubPixels + kSubPixels / 2;
  if (mode == kModeBlast) {
    const int64_t dx = px - cx, dy = py - cy;
    // Points exactly on the rim count as covered, as do points on a polygon's edge below.
    return dx * dx + dy * dy <= radius2;
  }
  for (int32_t i = 0; i < count; ++i) {
    const int32_t j = i + 1 < count ? i + 1 : 0;
    const int64_t e =
        static_cast<int64_t>(x[j] - x[i]) * (py - y[i]) - static_cast<int64_t>(y[j] - y[i]) * (px - x[i]);
    if (e < 0) return false;
  }
  return count >= 3;
}

XDamageShape XDamageShape::MakeBlast(const XDamageBlastEntry& b) {
  using namespace XDamageShapeImpl;
  // The entry's size is the blast's diameter.
  const float fRadius = std::fabs(b.size) * 0.5f;
  if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(fRadius)) return Shape{};
  // Keeps the scaled centre within int32_t. A centre off the land is allowed, since SetBox cuts
  // the box down to the land.
  if (std::fabs(b.x) > 1.0e6f || std::fabs(b.y) > 1.0e6f) return Shape{};
  Shape s;
  s.mode = kModeBlast;
  s.cx = static_cast<int32_t>(std::llround((static_cast<double>(b.x) + 4096.0) * kQ));
  s.cy = static_cast<int32_t>(std::llround((static_cast<double>(b.y) + 2048.0) * kQ));
  const int32_t R = static_cast<int32_t>(
      std::llround(std::min(static_cast<double>(fRadius), static_cast<double>(kMaxRadius)) * kQ));
  // This is an int32_t product, so kMaxRadius * kSubPixels must not exceed 46340.
  s.radius2 = R * R;
  SetBox(s, s.cx - R, s.cy - R, s.cx + R, s.cy + R);
  return s;
}

XDamageShape XDamageShape::MakeGirder(const XDamageGirderEntry& g) {
  return XDamageShapeImpl::MakeQuad(kModeGirder, g.x, g.y, g.width, g.height, g.angle);
}

XDamageShape XDamageShape::MakeOccluder(const XDamageOccluder& o) {
  return XDamageShapeImpl::MakeQuad(kModeOccluder, o.x, o.y, o.width, o.height, o.angle);
}

// The apex is the local origin, so the stamp turns about it. Width 10 and height 20 at (0, 100)
// give base corners (-5, 80) and (5, 80); at 90 degrees the first moves to (20, 95).
XDamageShape XDamageShape::MakeStamp(const XDamageOmgEntry& o) {
  using namespace XDamageShapeImpl;
  // Apex at the strike's position, base at its height below.
  const Point aLocal[3] = {{0.0, 0.0},
                           {-0.5 * o.width, -static_cast<double>(o.height)},
                           {0.5 * o.width, -static_cast<double>(o.height)}};
  Point aCorners[3];
  Place(aLocal, 3, o.x, o.y, o.angle, aCorners);
  return MakePolygon(kModeStamp, aCorners, 3);
}

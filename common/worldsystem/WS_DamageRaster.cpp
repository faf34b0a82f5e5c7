#include "common/worldsystem/WS_DamageRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qeb/xmath/XTranscendental.h"
#include "qeb/xs/XSpriteSet.h"

namespace WS_DamageRasterImpl {

using Shape = WS_DamageRaster::Shape;
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kQ = WS_DamageRaster::kSubPixels;

int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Whole degrees as the damage geometry keeps them; angles beyond an int
// draw unturned.
int32_t WholeDegrees(float f) {
  return std::isfinite(f) && std::fabs(f) < 2147483520.0f ? static_cast<int32_t>(f) : 0;
}

void SetBox(Shape& s, int32_t iMinX, int32_t iMinY, int32_t iMaxX, int32_t iMaxY) {
  s.c0 = std::max(FloorDiv(iMinX, kQ), 0);
  s.r0 = std::max(FloorDiv(iMinY, kQ), 0);
  s.c1 = std::min(FloorDiv(iMaxX, kQ) + 1, WS_DamageRaster::kColumns);
  s.r1 = std::min(FloorDiv(iMaxY, kQ) + 1, WS_DamageRaster::kRows);
  if (s.IsEmpty()) s = Shape{};
}

struct Point {
  double x, y;
};

// Keeps the part of the polygon on the inner side of x = fEdge (or
// y = fEdge), inner meaning above it when bAbove.
int ClipEdge(const Point* pIn, int iCount, Point* pOut, bool bX, double fEdge, bool bAbove) {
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
  Point aA[WS_DamageRaster::kMaxCorners], aB[WS_DamageRaster::kMaxCorners];
  for (int i = 0; i < iCount; ++i) aA[i] = Point{pCorners[i].x + 4096.0, pCorners[i].y + 2048.0};
  iCount = ClipEdge(aA, iCount, aB, true, -1.0, true);
  iCount = ClipEdge(aB, iCount, aA, true, WS_DamageRaster::kColumns + 1.0, false);
  iCount = ClipEdge(aA, iCount, aB, false, -1.0, true);
  iCount = ClipEdge(aB, iCount, aA, false, WS_DamageRaster::kRows + 1.0, false);
  Shape s;
  // Within one pixel of the land whatever the rounding, so that the
  // programs' edge tests stay inside 32 bits.
  constexpr double kMaxX = (WS_DamageRaster::kColumns + 1.0) * kQ,
                   kMaxY = (WS_DamageRaster::kRows + 1.0) * kQ;
  for (int i = 0; i < iCount; ++i) {
    const int32_t x = static_cast<int32_t>(std::llround(std::clamp(aA[i].x * kQ, -1.0 * kQ, kMaxX)));
    const int32_t y = static_cast<int32_t>(std::llround(std::clamp(aA[i].y * kQ, -1.0 * kQ, kMaxY)));
    if (s.count > 0 && s.x[s.count - 1] == x && s.y[s.count - 1] == y) continue;
    s.x[s.count] = x;
    s.y[s.count] = y;
    ++s.count;
  }
  while (s.count > 1 && s.x[s.count - 1] == s.x[0] && s.y[s.count - 1] == s.y[0]) --s.count;
  int64_t iArea = 0;
  for (int i = 0; i < s.count; ++i) {
    const int j = (i + 1) % s.count;
    iArea += static_cast<int64_t>(s.x[i]) * s.y[j] - static_cast<int64_t>(s.x[j]) * s.y[i];
  }
  if (s.count < 3 || iArea == 0) return Shape{};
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

Shape MakeQuad(int32_t iMode, float fX, float fY, float fHalfW, float fHalfH, float fAngle) {
  const Point aLocal[4] = {{-fHalfW, -fHalfH}, {fHalfW, -fHalfH}, {fHalfW, fHalfH}, {-fHalfW, fHalfH}};
  Point aCorners[4];
  Place(aLocal, 4, fX, fY, fAngle, aCorners);
  return MakePolygon(iMode, aCorners, 4);
}

}  // namespace WS_DamageRasterImpl

bool WS_DamageRaster::Shape::Covers(int32_t c, int32_t r) const {
  if (c < c0 || c >= c1 || r < r0 || r >= r1) return false;
  const int64_t px = static_cast<int64_t>(c) * kSubPixels + kSubPixels / 2;
  const int64_t py = static_cast<int64_t>(r) * kSubPixels + kSubPixels / 2;
  if (mode == kModeBlast) {
    const int64_t dx = px - cx, dy = py - cy;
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

WS_DamageRaster::Shape WS_DamageRaster::MakeBlast(const XDamageBlastEntry& b) {
  using namespace WS_DamageRasterImpl;
  // The entry's size is the blast's diameter.
  const float fRadius = std::fabs(b.size) * 0.5f;
  if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(fRadius)) return Shape{};
  if (std::fabs(b.x) > 1.0e6f || std::fabs(b.y) > 1.0e6f) return Shape{};
  Shape s;
  s.mode = kModeBlast;
  s.cx = static_cast<int32_t>(std::llround((static_cast<double>(b.x) + 4096.0) * kQ));
  s.cy = static_cast<int32_t>(std::llround((static_cast<double>(b.y) + 2048.0) * kQ));
  const int32_t R = static_cast<int32_t>(
      std::llround(std::min(static_cast<double>(fRadius), static_cast<double>(kMaxRadius)) * kQ));
  s.radius2 = R * R;
  SetBox(s, s.cx - R, s.cy - R, s.cx + R, s.cy + R);
  return s;
}

WS_DamageRaster::Shape WS_DamageRaster::MakeGirder(const XDamageGirderEntry& g) {
  return WS_DamageRasterImpl::MakeQuad(kModeGirder, g.x, g.y, g.width, g.height, g.angle);
}

WS_DamageRaster::Shape WS_DamageRaster::MakeOccluder(const XDamageOccluder& o) {
  return WS_DamageRasterImpl::MakeQuad(kModeOccluder, o.x, o.y, o.width, o.height, o.angle);
}

WS_DamageRaster::Shape WS_DamageRaster::MakeStamp(const XDamageOmgEntry& o) {
  using namespace WS_DamageRasterImpl;
  // Apex at the strike's position, base at its height below.
  const Point aLocal[3] = {{0.0, 0.0},
                           {-0.5 * o.width, -static_cast<double>(o.height)},
                           {0.5 * o.width, -static_cast<double>(o.height)}};
  Point aCorners[3];
  Place(aLocal, 3, o.x, o.y, o.angle, aCorners);
  return MakePolygon(kModeStamp, aCorners, 3);
}

void WS_DamageRaster::MakePlanes() {
  if (m_pCarved) return;
  m_pCarved.reset(new uint8_t[kPlaneBytes]);
  m_pAdded.reset(new uint8_t[kPlaneBytes]);
  std::memset(m_pCarved.get(), 0, kPlaneBytes);
  std::memset(m_pAdded.get(), 0, kPlaneBytes);
}

void WS_DamageRaster::Clear() {
  if (!m_pCarved) return;
  std::memset(m_pCarved.get(), 0, kPlaneBytes);
  std::memset(m_pAdded.get(), 0, kPlaneBytes);
}

void WS_DamageRaster::Paint(const Shape& s, bool bAdd, const uint8_t* pKeep) {
  if (s.IsEmpty()) return;
  MakePlanes();
  const int32_t iWidth = s.c1 - s.c0;
  for (int32_t r = s.r0; r < s.r1; ++r)
    for (int32_t c = s.c0; c < s.c1; ++c) {
      if (!s.Covers(c, r)) continue;
      if (pKeep != nullptr && pKeep[static_cast<size_t>(r - s.r0) * static_cast<size_t>(iWidth) + (c - s.c0)])
        continue;
      const size_t i = static_cast<size_t>(c) / 8 + static_cast<size_t>(r) * kRowBytes;
      const uint8_t uBit = static_cast<uint8_t>(1u << (c % 8));
      // Blasts and stamps raise the carved mark and take a girder's away;
      // girders do the opposite.
      if (bAdd) {
        m_pAdded[i] |= uBit;
        m_pCarved[i] &= static_cast<uint8_t>(~uBit);
      } else {
        m_pCarved[i] |= uBit;
        m_pAdded[i] &= static_cast<uint8_t>(~uBit);
      }
    }
}

void WS_DamageRaster::PaintBlast(const Shape& s) {
  if (s.IsEmpty()) return;
  MakePlanes();
  for (int32_t r = s.r0; r < s.r1; ++r) {
    const int64_t dy = static_cast<int64_t>(r) * kSubPixels + kSubPixels / 2 - s.cy;
    const int64_t iRest = static_cast<int64_t>(s.radius2) - dy * dy;
    if (iRest < 0) continue;
    // The column centres px = 4 c + 2 with (px - cx)^2 <= rest: an
    // estimate, then set right by the exact test.
    const auto inside = [&](int64_t c) {
      const int64_t dx = c * kSubPixels + kSubPixels / 2 - s.cx;
      return dx * dx <= iRest;
    };
    const double fHalf = std::sqrt(static_cast<double>(iRest));
    int64_t cLo = static_cast<int64_t>(std::ceil((s.cx - fHalf - kSubPixels / 2.0) / kSubPixels));
    int64_t cHi = static_cast<int64_t>(std::floor((s.cx + fHalf - kSubPixels / 2.0) / kSubPixels));
    while (inside(cLo - 1)) --cLo;
    while (cLo <= cHi && !inside(cLo)) ++cLo;
    while (inside(cHi + 1)) ++cHi;
    while (cHi >= cLo && !inside(cHi)) --cHi;
    cLo = std::max<int64_t>(cLo, s.c0);
    cHi = std::min<int64_t>(cHi, s.c1 - 1);
    if (cLo > cHi) continue;
    uint8_t* pCarved = m_pCarved.get() + static_cast<size_t>(r) * kRowBytes;
    uint8_t* pAdded = m_pAdded.get() + static_cast<size_t>(r) * kRowBytes;
    const size_t uFirst = static_cast<size_t>(cLo) / 8, uLast = static_cast<size_t>(cHi) / 8;
    const auto mark = [&](size_t i, uint32_t uBits) {
      pCarved[i] = static_cast<uint8_t>(pCarved[i] | uBits);
      pAdded[i] = static_cast<uint8_t>(pAdded[i] & ~uBits);
    };
    const uint32_t uLowMask = 0xFFu << (cLo % 8), uHighMask = 0xFFu >> (7 - cHi % 8);
    if (uFirst == uLast) {
      mark(uFirst, uLowMask & uHighMask & 0xFFu);
      continue;
    }
    mark(uFirst, uLowMask & 0xFFu);
    if (uLast > uFirst + 1) {
      std::memset(pCarved + uFirst + 1, 0xFF, uLast - uFirst - 1);
      std::memset(pAdded + uFirst + 1, 0, uLast - uFirst - 1);
    }
    mark(uLast, uHighMask);
  }
}

void WS_DamageRaster::ApplyBlast(const XDamageBlastEntry& blast) { PaintBlast(MakeBlast(blast)); }

void WS_DamageRaster::ApplyGirder(const XDamageGirderEntry& girder) {
  Paint(MakeGirder(girder), true, nullptr);
}

void WS_DamageRaster::ApplyStrike(const XDamageOmgEntry& strike) {
  const Shape stamp = MakeStamp(strike);
  if (stamp.IsEmpty()) return;
  // The occluders keep the beam off the pixels they cover.
  const int32_t iWidth = stamp.c1 - stamp.c0;
  std::vector<uint8_t> keep(static_cast<size_t>(iWidth) * static_cast<size_t>(stamp.r1 - stamp.r0), 0);
  const uint32_t uPieces = std::min(strike.count, XDamageOmgEntry::kMaxOccluders);
  for (uint32_t u = 0; u < uPieces; ++u) {
    const Shape o = MakeOccluder(strike.occluders[u]);
    const int32_t c0 = std::max(o.c0, stamp.c0), c1 = std::min(o.c1, stamp.c1);
    const int32_t r0 = std::max(o.r0, stamp.r0), r1 = std::min(o.r1, stamp.r1);
    for (int32_t r = r0; r < r1; ++r)
      for (int32_t c = c0; c < c1; ++c)
        if (o.Covers(c, r))
          keep[static_cast<size_t>(r - stamp.r0) * static_cast<size_t>(iWidth) + (c - stamp.c0)] = 1;
  }
  Paint(stamp, false, keep.data());
}

void WS_DamageRaster::Apply(const XDamageGeomSet& geometry) {
  if (!geometry.HasQueues()) return;
  const XDamageSubmission* pOrder = geometry.GetSubmissionQueue();
  const uint32_t uEntries = std::min(geometry.m_SubmissionQueueCount, XDamageGeomSet::kMaxSubmissions);
  for (uint32_t u = 0; u < uEntries; ++u) {
    const XDamageSubmission& e = pOrder[u];
    if (e.kind == eDamageBlast && e.index < geometry.m_SubmissionQueueCountBLAST)
      ApplyBlast(geometry.GetBlastQueue()[e.index]);
    else if (e.kind == eDamageGirder && e.index < geometry.m_SubmissionQueueCountGIRDER)
      ApplyGirder(geometry.GetGirderQueue()[e.index]);
    else if (e.kind == eDamageOmg && e.index < geometry.m_SubmissionQueueCountOMG)
      ApplyStrike(geometry.GetOmgQueue()[e.index]);
  }
}

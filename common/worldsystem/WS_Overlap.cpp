#include "common/worldsystem/WS_Overlap.h"

#include <cmath>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XTranscendental.h"

namespace WS_Overlap {

namespace {
struct OrientedRect {
  float cx, cy, hx, hy;
  float ux, uy;  // the unit axis of the width
  float vx, vy;  // the unit axis of the height
};

OrientedRect Orient(const Rect4& r, float fAngle) {
  float s = 0.0f, c = 1.0f;
  XMath::SinCos(fAngle, &s, &c);
  return {r.f[0], r.f[1], std::fabs((r.f[2] - r.f[0]) / 2.0f), std::fabs((r.f[1] - r.f[3]) / 2.0f), c, s,
          -s,     c};
}

// The half length of the rectangle's shadow on an axis.
float Radius(const OrientedRect& r, float ax, float ay) {
  return r.hx * std::fabs(r.ux * ax + r.uy * ay) + r.hy * std::fabs(r.vx * ax + r.vy * ay);
}
}  // namespace

bool RotatedRectsOverlap(const Rect4& a, const Rect4& b, float fAngleA, float fAngleB) {
  // Separating axes: the two axes of each rectangle.
  const OrientedRect A = Orient(a, fAngleA);
  const OrientedRect B = Orient(b, fAngleB);
  const float dx = B.cx - A.cx;
  const float dy = B.cy - A.cy;
  const float axes[4][2] = {{A.ux, A.uy}, {A.vx, A.vy}, {B.ux, B.uy}, {B.vx, B.vy}};
  for (const auto& axis : axes) {
    const float fDistance = std::fabs(dx * axis[0] + dy * axis[1]);
    if (fDistance > Radius(A, axis[0], axis[1]) + Radius(B, axis[0], axis[1])) return false;
  }
  return true;
}

namespace {
// One set's rectangles with their shadows' half lengths on the four axes
// of the test (the set's own two, then the other set's two), and their
// reach on the world axes.
struct Shadowed {
  float cx, cy, reach;
  float r[4];
};

std::vector<Shadowed> ShadowsOf(std::span<const Rect4> rects, float fAngle, const float (&axes)[4][2]) {
  std::vector<Shadowed> out;
  out.reserve(rects.size());
  for (const Rect4& rect : rects) {
    const OrientedRect o = Orient(rect, fAngle);
    Shadowed s{o.cx, o.cy, o.hx + o.hy, {}};
    for (int i = 0; i < 4; ++i) s.r[i] = Radius(o, axes[i][0], axes[i][1]);
    out.push_back(s);
  }
  return out;
}
}  // namespace

bool AnyPairOverlaps(std::span<const Rect4> a, float fAngleA, std::span<const Rect4> b, float fAngleB) {
  if (a.empty() || b.empty()) return false;
  // The axes are the same for every pair: those of A's turn, then B's.
  const OrientedRect turnA = Orient(a[0], fAngleA);
  const OrientedRect turnB = Orient(b[0], fAngleB);
  const float axes[4][2] = {{turnA.ux, turnA.uy}, {turnA.vx, turnA.vy}, {turnB.ux, turnB.uy}, {turnB.vx, turnB.vy}};
  const std::vector<Shadowed> sa = ShadowsOf(a, fAngleA, axes);
  const std::vector<Shadowed> sb = ShadowsOf(b, fAngleB, axes);
  for (const Shadowed& A : sa) {
    for (const Shadowed& B : sb) {
      const float dx = B.cx - A.cx;
      const float dy = B.cy - A.cy;
      // A turned rectangle reaches at most hx + hy from its centre on a
      // world axis: pairs farther apart cannot meet.
      if (std::fabs(dx) > A.reach + B.reach || std::fabs(dy) > A.reach + B.reach) continue;
      bool bSeparated = false;
      for (int i = 0; i < 4 && !bSeparated; ++i)
        bSeparated = std::fabs(dx * axes[i][0] + dy * axes[i][1]) > A.r[i] + B.r[i];
      if (!bSeparated) return true;
    }
  }
  return false;
}

bool ConeContainsRect(float fProbeX, float fProbeY, float fDirX, float fDirY, float fMaxAngle,
                      const Rect4& rect) {
  const float rx = rect.f[0], ry = rect.f[1], e1 = rect.f[2], e2 = rect.f[3];
  const float points[5][2] = {
      {rx, ry}, {rx - e1, ry - e2}, {rx + e1, ry - e2}, {rx - e1, ry + e2}, {rx + e1, ry + e2}};
  // The angle between v and the unit direction d is at most fMaxAngle exactly
  // when v.d >= cos(fMaxAngle) |v| (both angles fall on [0, pi]); compared
  // squared, with the signs kept apart, it needs neither a root nor an arc
  // cosine per point. A negative or unreadable angle takes nothing, one of
  // pi or more everything.
  const bool bAll = fMaxAngle >= 3.1415927f;
  if (!bAll && !(fMaxAngle >= 0.0f)) return false;
  // A probe is tested against many areas in a row with the same angle: its
  // cosine is kept from the last call.
  thread_local float s_fLastAngle = 0.0f, s_fLastCos = 1.0f;
  if (!bAll && fMaxAngle != s_fLastAngle) {
    s_fLastAngle = fMaxAngle;
    s_fLastCos = XMath::Cos(fMaxAngle);
  }
  const float fMinCos = bAll ? -1.0f : s_fLastCos;
  const float fMinCosSq = fMinCos * fMinCos;
  for (const auto& p : points) {
    const float x = p[0] - fProbeX;
    const float y = fProbeY - p[1];
    QEB_ASSERT(x * x + y * y != 0.0f);
    const float fLengthSq = x * x + y * y;
    if (fLengthSq == 0.0f) continue;
    const float fDot = x * fDirX + y * fDirY;
    const bool bInside = fMinCos >= 0.0f ? fDot >= 0.0f && fDot * fDot >= fMinCosSq * fLengthSq
                                         : fDot >= 0.0f || fDot * fDot <= fMinCosSq * fLengthSq;
    if (bInside) return true;
  }
  return false;
}

}  // namespace WS_Overlap

#include "common/worldsystem/WS_Overlap.h"

#include <cmath>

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

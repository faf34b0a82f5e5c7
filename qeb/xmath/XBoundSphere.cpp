/*
 * Builds bounding spheres from boxes, point sets and pairs of spheres, and moves them through
 * matrices. A negative Radius marks an empty sphere, so the box and union paths test for it before
 * doing any geometry. Point sets take two passes: the first picks a starting diameter, the second
 * grows the sphere over points still outside.
 */
#include "qeb/xmath/XBoundSphere.h"

#include <cmath>

#include "qeb/xmath/XBoundBox.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XMatrix4f.h"

namespace {

constexpr float kFloatMax = 3.4028235e38f;

// Radius of s under a matrix whose rotation part has rows r1, r2, r3.
float TransformedRadius(float fRadius, const XVector3f& r1, const XVector3f& r2, const XVector3f& r3) {
  float g = r1.LengthSquared();
  const float g2 = r2.LengthSquared();
  const float g3 = r3.LengthSquared();
  if (g2 > g) g = g2;
  if (g3 > g) g = g3;
  // g is a squared length, so the root is taken only when real scaling is present. A uniform scale
  // of 2 gives g = 4 and doubles the radius; 1.004 gives about 1.008 and leaves it unchanged.
  if (std::fabs(g - 1.0f) > 0.01f) return fRadius * std::sqrt(g);
  return fRadius;
}

}  // namespace

void XBoundSphere::Set(const XVector3f& centre, float fRadius) noexcept {
  x = centre.x;
  y = centre.y;
  z = centre.z;
  Radius = fRadius;
}

void XBoundSphere::SetFromBox(const XBoundBox& b) noexcept {
  if (b.IsEmpty()) {
    Radius = -1.0f;
    return;
  }
  const XVector3f lo = b.GetMin(), hi = b.GetMax();
  Set((lo + hi) * 0.5f, (hi - lo).Length() * 0.5f);
}

void XBoundSphere::SetUnion(const XBoundSphere& a, const XBoundSphere& b) noexcept {
  if (a.IsEmpty()) {
    *this = b;
    return;
  }
  if (b.IsEmpty()) {
    *this = a;
    return;
  }
  const XVector3f ca = a.GetCentre(), cb = b.GetCentre();
  const float dr = b.Radius - a.Radius;
  const float d2 = (cb - ca).LengthSquared();
  // The radii differ by at least the centre distance, so one sphere already holds the other and
  // the larger is the answer.
  if (dr * dr >= d2) {
    *this = dr >= 0.0f ? b : a;
    return;
  }
  const float d = std::sqrt(d2);
  // The new diameter spans both far ends. Radii 1 at x = 0 and 2 at x = 4 give radius 3.5 and
  // centre 2.5, covering -1 to 6.
  const float fRadius = (d + a.Radius + b.Radius) * 0.5f;
  XVector3f centre = ca;
  if (d > 1e-6f) centre = ca + (cb - ca) * ((d + dr) / (2.0f * d));
  Set(centre, fRadius);
}

void XBoundSphere::SetFromPoints(const XVector3f* pPoints, uint32_t uCount) noexcept {
  if (uCount == 0 || pPoints == nullptr) {
    *this = c_Empty;
    return;
  }
  // The points with the smallest and largest x, y and z (the first wins a tie).
  XVector3f minX{kFloatMax, kFloatMax, kFloatMax}, minY = minX, minZ = minX;
  XVector3f maxX{-kFloatMax, -kFloatMax, -kFloatMax}, maxY = maxX, maxZ = maxX;
  for (uint32_t i = 0; i < uCount; ++i) {
    const XVector3f& p = pPoints[i];
    if (p.x < minX.x) minX = p;
    if (p.x > maxX.x) maxX = p;
    if (p.y < minY.y) minY = p;
    if (p.y > maxY.y) maxY = p;
    if (p.z < minZ.z) minZ = p;
    if (p.z > maxZ.z) maxZ = p;
  }
  const float dx = (maxX - minX).LengthSquared();
  const float dy = (maxY - minY).LengthSquared();
  const float dz = (maxZ - minZ).LengthSquared();
  XVector3f a = minX, b = maxX;
  // The widest of the three pairs becomes the starting diameter; x is kept unless another axis is
  // strictly wider.
  if (dz > dx && dz > dy) {
    a = minZ;
    b = maxZ;
  } else if (dy > dx) {
    a = minY;
    b = maxY;
  }
  XVector3f centre = (a + b) * 0.5f;
  float fRadius = (b - a).Length() * 0.5f;
  float fRadiusSq = fRadius * fRadius;
  for (uint32_t i = 0; i < uCount; ++i) {
    const XVector3f& p = pPoints[i];
    const float d2 = (p - centre).LengthSquared();
    if (d2 > fRadiusSq) {
      const float d = std::sqrt(d2);
      const float r = (fRadius + d) * 0.5f;
      // The centre moves towards p just far enough to keep the opposite side fixed. From centre 0
      // and radius 1, a point at x = 3 gives d = 3, r = 2 and centre 1, covering -1 to 3. d cannot
      // be 0 here, since d2 exceeds a square.
      centre = (centre * r + p * (d - r)) / d;
      fRadius = r;
      fRadiusSq = r * r;
    }
  }
  Set(centre, fRadius);
}

void XBoundSphere::SetTransformed(const XMatrix43f& m, const XBoundSphere& s) noexcept {
  const float fRadius = TransformedRadius(s.Radius, {m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23},
                                          {m.m31, m.m32, m.m33});
  Set(m.TransformPoint(s.GetCentre()), fRadius);
}

void XBoundSphere::SetTransformed(const XMatrix4f& m, const XBoundSphere& s) noexcept {
  const float fRadius = TransformedRadius(s.Radius, {m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23},
                                          {m.m31, m.m32, m.m33});
  Set(m.TransformPoint(s.GetCentre()), fRadius);
}

// Planes (a, b, c, d) stored as XVector4f: a point p lies on the plane when
// a*p.x + b*p.y + c*p.z + d = 0, and (a, b, c) is its normal.
#pragma once

#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

namespace XMath {

// Normal n = (p2 - p1) x (p2 - p3), normalised, or (1, 0, 0) when its squared
// length is below 1e-6; d = -(n . p3).
void PlaneFromPoints(XVector4f& plane, const XVector3f& p1, const XVector3f& p2, const XVector3f& p3) noexcept;

// Plane through point p with the given normal, normalised as PlaneFromPoints
// does: (1, 0, 0) for a vanishing normal.
void PlaneFromNormalAndPoint(XVector4f& plane, const XVector3f& normal, const XVector3f& p) noexcept;

// All four components multiplied by InvSqrt(a*a + b*b + c*c).
void NormalisePlane(XVector4f& plane) noexcept;

// a*p.x + b*p.y + c*p.z + d: the signed distance for a unit normal.
inline float PlaneDistance(const XVector4f& plane, const XVector3f& p) noexcept {
  return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

}  // namespace XMath

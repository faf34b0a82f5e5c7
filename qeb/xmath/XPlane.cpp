/*
 * Builds planes from a normal and a point, or from three points by way of a cross product, and
 * rescales existing ones.
 */
#include "qeb/xmath/XPlane.h"

#include <cmath>

#include "qeb/xmath/XMath.h"

namespace XMath {

void PlaneFromNormalAndPoint(XVector4f& plane, const XVector3f& normal, const XVector3f& p) noexcept {
  XVector3f n = normal;
  const float fLenSq = n.LengthSquared();
  if (fLenSq < 1e-6f)
    n.Set(1.0f, 0.0f, 0.0f);
  else
    n = n / std::sqrt(fLenSq);
  // The minus sign makes the distance zero at p: normal (0, 0, 1) through z = 5 gives w = -5.
  plane.Set(n.x, n.y, n.z, -n.Dot(p));
}

void PlaneFromPoints(XVector4f& plane, const XVector3f& p1, const XVector3f& p2, const XVector3f& p3) noexcept {
  PlaneFromNormalAndPoint(plane, (p2 - p1).Cross(p2 - p3), p3);
}

void NormalisePlane(XVector4f& plane) noexcept {
  const float f = InvSqrt(plane.x * plane.x + plane.y * plane.y + plane.z * plane.z);
  plane.x *= f;
  plane.y *= f;
  plane.z *= f;
  plane.w *= f;
}

}  // namespace XMath

/*
 * Turns a view volume into six inward-facing planes and tests points and boxes against them. The
 * planes are derived from the extents on each call and not stored, so changed fields take effect
 * at once, and a caller testing many objects pays for the derivation each time.
 */
#include "qeb/xmath/XFrustum.h"

#include <cmath>

#include "qeb/xmath/XBoundBox.h"
#include "qeb/xmath/XPlane.h"

void XFrustum::Set(float fLeft, float fRight, float fTop, float fBottom, float fFront, float fBack,
                   uint32_t uParallel) noexcept {
  Left = fLeft;
  Right = fRight;
  Top = fTop;
  Bottom = fBottom;
  Front = fFront;
  Back = fBack;
  Parallel = uParallel;
}

bool XFrustum::IsSymmetric() const noexcept {
  return std::fabs(Left + Right) <= 0.01f && std::fabs(Top + Bottom) <= 0.01f;
}

void XFrustum::GetPlanes(XVector4f& left, XVector4f& right, XVector4f& top, XVector4f& bottom, XVector4f& nearPlane,
                         XVector4f& farPlane) const noexcept {
  float farLeft = Left, farRight = Right, farTop = Top, farBottom = Bottom;
  if (!IsParallel()) {
    // Front must not be 0 for a perspective volume. With Front 1 and Back 1000, a near edge at -1
    // becomes a far edge at -1000.
    const float f = Back / Front;
    farLeft *= f;
    farRight *= f;
    farTop *= f;
    farBottom *= f;
  }
  const float depth = Back - Front;
  using XMath::PlaneFromNormalAndPoint;
  // With the default volume, depth is 999 and Left - farLeft is also 999, so the normal points
  // along (1, 0, 1), into the volume. In a parallel volume the z part is 0. The height factor
  // changes only the length while Top is above Bottom.
  PlaneFromNormalAndPoint(left, XVector3f{depth, 0.0f, Left - farLeft} * (Top - Bottom),
                          XVector3f{Left, Bottom, Front});
  PlaneFromNormalAndPoint(right, XVector3f{-depth, 0.0f, farRight - Right} * (farTop - farBottom),
                          XVector3f{farRight, farBottom, Back});
  PlaneFromNormalAndPoint(top, XVector3f{0.0f, -depth, farTop - Top} * (farRight - farLeft),
                          XVector3f{Right, Top, Front});
  PlaneFromNormalAndPoint(bottom, XVector3f{0.0f, depth, -(farBottom - Bottom)} * (farRight - farLeft),
                          XVector3f{farLeft, farBottom, Back});
  PlaneFromNormalAndPoint(nearPlane, XVector3f{0.0f, 0.0f, (Top - Bottom) * (Right - Left)},
                          XVector3f{Right, Bottom, Front});
  PlaneFromNormalAndPoint(farPlane, XVector3f{0.0f, 0.0f, -(farTop - farBottom) * (farRight - farLeft)},
                          XVector3f{farLeft, farTop, Back});
}

void XFrustum::GetPlanes(XVector4f planes[6]) const noexcept {
  GetPlanes(planes[0], planes[1], planes[2], planes[3], planes[4], planes[5]);
}

bool XFrustum::IsPointInside(const XVector3f& p) const noexcept {
  XVector4f planes[6];
  GetPlanes(planes);
  for (const XVector4f& plane : planes)
    if (XMath::PlaneDistance(plane, p) < 0.0f) return false;
  return true;
}

XFrustum::Side XFrustum::ClassifyBox(const XBoundBox& box) const noexcept {
  if (box.IsEmpty()) return Side::Outside;
  XVector4f planes[6];
  GetPlanes(planes);
  bool bAllInside = true;
  for (const XVector4f& plane : planes) {
    // The box corners nearest to and farthest from the plane's inside.
    const XVector3f vFar{plane.x >= 0.0f ? box.max_x : box.min_x, plane.y >= 0.0f ? box.max_y : box.min_y,
                         plane.z >= 0.0f ? box.max_z : box.min_z};
    const XVector3f vNear{plane.x >= 0.0f ? box.min_x : box.max_x, plane.y >= 0.0f ? box.min_y : box.max_y,
                          plane.z >= 0.0f ? box.min_z : box.max_z};
    // If even the corner furthest along the normal is behind the plane, the whole box is.
    if (XMath::PlaneDistance(plane, vFar) < 0.0f) return Side::Outside;
    // No early return here: a later plane may still show that the box is wholly outside.
    if (XMath::PlaneDistance(plane, vNear) < 0.0f) bAllInside = false;
  }
  return bAllInside ? Side::Inside : Side::Intersecting;
}

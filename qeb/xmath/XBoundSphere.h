// Bounding sphere: centre (x, y, z) and Radius. A sphere is empty when its
// Radius is negative; the empty constant is (0, 0, 0, -1).
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector3.h"

struct XBoundBox;
struct XMatrix43f;
struct XMatrix4f;

struct XBoundSphere {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float Radius = -1.0f;

  static const XBoundSphere c_Empty;

  bool IsEmpty() const noexcept { return Radius < 0.0f; }
  // Radius -1; the centre is kept.
  void SetEmpty() noexcept { Radius = -1.0f; }
  XVector3f GetCentre() const noexcept { return {x, y, z}; }
  void Set(const XVector3f& centre, float fRadius) noexcept;

  // Radius -1 (centre kept) for an empty box; else the sphere through the
  // box's corners.
  void SetFromBox(const XBoundBox& b) noexcept;
  // The smallest sphere holding both (either may be empty); may be called
  // with this sphere as an operand.
  void SetUnion(const XBoundSphere& a, const XBoundSphere& b) noexcept;
  // A sphere holding every point (close to the smallest). With no points the
  // sphere is empty.
  void SetFromPoints(const XVector3f* pPoints, uint32_t uCount) noexcept;
  // Centre mapped by m; the Radius scaled by the largest row length of m's
  // rotation part unless that is within 0.01 of 1 (squared).
  void SetTransformed(const XMatrix43f& m, const XBoundSphere& s) noexcept;
  void SetTransformed(const XMatrix4f& m, const XBoundSphere& s) noexcept;

  bool operator==(const XBoundSphere&) const = default;
};
static_assert(sizeof(XBoundSphere) == 16);

inline constexpr XBoundSphere XBoundSphere::c_Empty{};

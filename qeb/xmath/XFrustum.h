// View volume looking along +z from the origin. Left, Right, Top and Bottom
// are the x and y extents of the near rectangle at distance Front; Back is
// the far distance. A parallel (orthographic) volume has a far rectangle
// equal to the near one; otherwise the far rectangle is the near one scaled
// by Back / Front. Parallel is a Boolean kept in a whole 32-bit word (object
// streams carry only its first byte).
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

struct XBoundBox;

struct XFrustum {
  float Left = -1.0f;
  float Right = 1.0f;
  float Top = 1.0f;
  float Bottom = -1.0f;
  float Front = 1.0f;
  float Back = 1000.0f;
  uint32_t Parallel = 0;

  enum class Side : int32_t { Outside = 0, Intersecting = 1, Inside = 2 };

  void Set(float fLeft, float fRight, float fTop, float fBottom, float fFront, float fBack,
           uint32_t uParallel) noexcept;
  bool IsParallel() const noexcept { return Parallel != 0; }
  // |Left + Right| <= 0.01 and |Top + Bottom| <= 0.01
  bool IsSymmetric() const noexcept;
  // The six planes with unit normals pointing into the volume (for
  // Left < Right, Bottom < Top and 0 < Front < Back).
  void GetPlanes(XVector4f& left, XVector4f& right, XVector4f& top, XVector4f& bottom, XVector4f& nearPlane,
                 XVector4f& farPlane) const noexcept;
  // planes[0..5]: left, right, top, bottom, near, far.
  void GetPlanes(XVector4f planes[6]) const noexcept;

  // Inside when no plane value is negative.
  bool IsPointInside(const XVector3f& p) const noexcept;
  // Outside when all eight corners lie behind one plane; Inside when all
  // lie in front of every plane; else Intersecting. An empty box is outside.
  Side ClassifyBox(const XBoundBox& box) const noexcept;

  bool operator==(const XFrustum&) const = default;
};
static_assert(sizeof(XFrustum) == 28);

// Axis-aligned bounding box. A box is empty when min_x > max_x; the empty
// constant has every minimum at the largest float and every maximum at its
// negation, so that any point stretches it.
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

struct XBoundSphere;
struct XMatrix43f;

struct XBoundBox {
  float min_x = 3.4028235e38f;
  float min_y = 3.4028235e38f;
  float min_z = 3.4028235e38f;
  float max_x = -3.4028235e38f;
  float max_y = -3.4028235e38f;
  float max_z = -3.4028235e38f;

  static const XBoundBox c_Empty;

  bool IsEmpty() const noexcept { return min_x > max_x; }
  void SetEmpty() noexcept;
  void Set(const XVector3f& vMin, const XVector3f& vMax) noexcept;
  XVector3f GetMin() const noexcept { return {min_x, min_y, min_z}; }
  XVector3f GetMax() const noexcept { return {max_x, max_y, max_z}; }
  XVector3f GetCentre() const noexcept;
  // Stretches the box to hold p.
  void Extend(const XVector3f& p) noexcept;
  bool Contains(const XVector3f& p) const noexcept;

  // Empty when s is empty; else the box around the sphere.
  void SetFromSphere(const XBoundSphere& s) noexcept;
  // The box of b's minimum and maximum corners mapped by m (exact for scale
  // and translation, not for rotation). b must not be empty.
  void SetTransformed(const XMatrix43f& m, const XBoundBox& b) noexcept;

  // Builders: the smallest box holding a set of points, read in order. The
  // float forms start from the empty box (a count of 0 leaves it empty).
  // The 16-bit forms start from the first point; with a count of 0 they give
  // the empty box. "Shifted" forms multiply each coordinate by 2^-(shift mod
  // 32); "Short" forms multiply it by the matching component of scale and by
  // 2^-15; "Transformed" forms map each point by m (p * R + t).
  void SetFromPoints(const XVector3f* pPoints, uint32_t uCount) noexcept;
  void SetFromVertices(const XVector4f* pVertices, uint32_t uCount) noexcept;
  void SetFromStridedPoints(const void* pData, uint32_t uCount, uint32_t uStride) noexcept;
  void SetFromTransformedPoints(const XVector3f* pPoints, uint32_t uCount, const XMatrix43f& m) noexcept;
  void SetFromTransformedVertices(const XVector4f* pVertices, uint32_t uCount, const XMatrix43f& m) noexcept;
  void SetFromShiftedShortPoints(const XVector3s* pPoints, uint32_t uCount, uint32_t uShift) noexcept;
  void SetFromShortPoints(const XVector3s* pPoints, uint32_t uCount, const XVector3f& scale) noexcept;
  void SetFromTransformedShiftedShortPoints(const XVector3s* pPoints, uint32_t uCount, uint32_t uShift,
                                            const XMatrix43f& m) noexcept;
  void SetFromTransformedShortPoints(const XVector3s* pPoints, uint32_t uCount, const XVector3f& scale,
                                     const XMatrix43f& m) noexcept;
  void SetFromShiftedShortVertices(const XVector4s* pVertices, uint32_t uCount, uint32_t uShift) noexcept;
  void SetFromShortVertices(const XVector4s* pVertices, uint32_t uCount, const XVector3f& scale) noexcept;
  void SetFromTransformedShiftedShortVertices(const XVector4s* pVertices, uint32_t uCount, uint32_t uShift,
                                              const XMatrix43f& m) noexcept;
  void SetFromTransformedShortVertices(const XVector4s* pVertices, uint32_t uCount, const XVector3f& scale,
                                       const XMatrix43f& m) noexcept;

  bool operator==(const XBoundBox&) const = default;
};
static_assert(sizeof(XBoundBox) == 24);

inline constexpr XBoundBox XBoundBox::c_Empty{};

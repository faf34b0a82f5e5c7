/*
 * Computes axis-aligned boxes around points, vertices, spheres and other boxes. The point-set
 * builders differ in how a point is fetched and scaled, and pass that to one of three shared
 * helpers. Float input starts from the inverted empty box and grows through Extend. Plain 16-bit
 * input is compared as integers and scaled at the end, while transformed 16-bit input is mapped
 * point by point, because a rotation can change which point is extreme.
 */
#include "qeb/xmath/XBoundBox.h"

#include <cmath>
#include <cstring>

#include "qeb/xmath/XBoundSphere.h"
#include "qeb/xmath/XMatrix43f.h"

namespace {

constexpr float kShortScale = 1.0f / 32768.0f;  // 2^-15

// The mask keeps the shift within 0..31: a shift of 8 gives 1/256, and 33 acts like 1 and gives
// 0.5.
inline float ShiftFactor(uint32_t uShift) { return std::ldexp(1.0f, -static_cast<int>(uShift & 31u)); }

// Float builders: start from the empty box and stretch it point by point.
template <typename GetPoint>
void BuildFloat(XBoundBox& box, uint32_t uCount, GetPoint get) {
  box.SetEmpty();
  for (uint32_t i = 0; i < uCount; ++i) box.Extend(get(i));
}

// 16-bit builders without a transform: integer extremes first, then the two
// corners are converted (a negative scale thus swaps an axis's minimum and
// maximum).
template <typename Vec>
void BuildShort(XBoundBox& box, const Vec* p, uint32_t uCount, float sx, float sy, float sz) {
  if (uCount == 0 || p == nullptr) {
    box.SetEmpty();
    return;
  }
  int16_t lo[3] = {p[0].x, p[0].y, p[0].z};
  int16_t hi[3] = {p[0].x, p[0].y, p[0].z};
  for (uint32_t i = 1; i < uCount; ++i) {
    const int16_t v[3] = {p[i].x, p[i].y, p[i].z};
    for (int k = 0; k < 3; ++k) {
      if (v[k] < lo[k]) lo[k] = v[k];
      if (v[k] > hi[k]) hi[k] = v[k];
    }
  }
  // Scaling happens once per corner instead of once per point. With a factor of 1/256, raw x
  // extremes of 256 and 512 give 1.0 and 2.0.
  box.min_x = static_cast<float>(lo[0]) * sx;
  box.min_y = static_cast<float>(lo[1]) * sy;
  box.min_z = static_cast<float>(lo[2]) * sz;
  box.max_x = static_cast<float>(hi[0]) * sx;
  box.max_y = static_cast<float>(hi[1]) * sy;
  box.max_z = static_cast<float>(hi[2]) * sz;
}

// 16-bit builders with a transform: every point converted and mapped, float
// extremes taken, starting from the first point.
template <typename Vec>
void BuildShortTransformed(XBoundBox& box, const Vec* p, uint32_t uCount, float sx, float sy, float sz,
                           const XMatrix43f& m) {
  if (uCount == 0 || p == nullptr) {
    box.SetEmpty();
    return;
  }
  // The scale is applied before the matrix, so the translation in m is in scaled units, not raw
  // 16-bit ones.
  auto get = [&](uint32_t i) {
    return m.TransformPoint(XVector3f{static_cast<float>(p[i].x) * sx, static_cast<float>(p[i].y) * sy,
                                      static_cast<float>(p[i].z) * sz});
  };
  const XVector3f first = get(0);
  box.Set(first, first);
  for (uint32_t i = 1; i < uCount; ++i) box.Extend(get(i));
}

}  // namespace

void XBoundBox::SetEmpty() noexcept { *this = c_Empty; }

void XBoundBox::Set(const XVector3f& vMin, const XVector3f& vMax) noexcept {
  min_x = vMin.x;
  min_y = vMin.y;
  min_z = vMin.z;
  max_x = vMax.x;
  max_y = vMax.y;
  max_z = vMax.z;
}

XVector3f XBoundBox::GetCentre() const noexcept {
  return {(min_x + max_x) * 0.5f, (min_y + max_y) * 0.5f, (min_z + max_z) * 0.5f};
}

// The minimum and maximum tests are independent rather than else-if, because the first point put
// into an empty box must set both. A NaN coordinate fails both comparisons and leaves its axis as
// it was.
void XBoundBox::Extend(const XVector3f& p) noexcept {
  if (p.x < min_x) min_x = p.x;
  if (p.y < min_y) min_y = p.y;
  if (p.z < min_z) min_z = p.z;
  if (p.x > max_x) max_x = p.x;
  if (p.y > max_y) max_y = p.y;
  if (p.z > max_z) max_z = p.z;
}

// Faces count as inside. No point passes for an empty box, as x cannot be both at least min_x and
// at most max_x.
bool XBoundBox::Contains(const XVector3f& p) const noexcept {
  return p.x >= min_x && p.x <= max_x && p.y >= min_y && p.y <= max_y && p.z >= min_z && p.z <= max_z;
}

void XBoundBox::SetFromSphere(const XBoundSphere& s) noexcept {
  // A radius of -1 at the origin would otherwise give minimum 1 and maximum -1, and a later Extend
  // with x = 5 would leave the minimum at 1 instead of 5.
  if (s.IsEmpty()) {
    SetEmpty();
    return;
  }
  min_x = s.x - s.Radius;
  min_y = s.y - s.Radius;
  min_z = s.z - s.Radius;
  max_x = s.x + s.Radius;
  max_y = s.y + s.Radius;
  max_z = s.z + s.Radius;
}

void XBoundBox::SetTransformed(const XMatrix43f& m, const XBoundBox& b) noexcept {
  const XVector3f a = m.TransformPoint(b.GetMin());
  const XVector3f c = m.TransformPoint(b.GetMax());
  // A negative scale swaps the corners, so the extremes are sorted again: x from 1 to 3 scaled by
  // -1 maps to -1 and -3, and is stored as -3 to -1. Both corners are copied before Set, so b may
  // be this box.
  const XVector3f lo{std::fmin(a.x, c.x), std::fmin(a.y, c.y), std::fmin(a.z, c.z)};
  const XVector3f hi{std::fmax(a.x, c.x), std::fmax(a.y, c.y), std::fmax(a.z, c.z)};
  Set(lo, hi);
}

void XBoundBox::SetFromPoints(const XVector3f* pPoints, uint32_t uCount) noexcept {
  BuildFloat(*this, uCount, [&](uint32_t i) { return pPoints[i]; });
}

void XBoundBox::SetFromVertices(const XVector4f* pVertices, uint32_t uCount) noexcept {
  BuildFloat(*this, uCount, [&](uint32_t i) { return XVector3f{pVertices[i].x, pVertices[i].y, pVertices[i].z}; });
}

void XBoundBox::SetFromStridedPoints(const void* pData, uint32_t uCount, uint32_t uStride) noexcept {
  const auto* pBytes = static_cast<const unsigned char*>(pData);
  BuildFloat(*this, uCount, [&](uint32_t i) {
    // memcpy allows positions at any alignment. The index is widened before the multiplication so
    // that the offset is computed in size_t; with a stride of 32, point 2 is read from the 12
    // bytes at offset 64.
    float f[3];
    std::memcpy(f, pBytes + static_cast<size_t>(i) * uStride, sizeof(f));
    return XVector3f{f[0], f[1], f[2]};
  });
}

void XBoundBox::SetFromTransformedPoints(const XVector3f* pPoints, uint32_t uCount, const XMatrix43f& m) noexcept {
  BuildFloat(*this, uCount, [&](uint32_t i) { return m.TransformPoint(pPoints[i]); });
}

void XBoundBox::SetFromTransformedVertices(const XVector4f* pVertices, uint32_t uCount,
                                           const XMatrix43f& m) noexcept {
  BuildFloat(*this, uCount, [&](uint32_t i) {
    return m.TransformPoint(XVector3f{pVertices[i].x, pVertices[i].y, pVertices[i].z});
  });
}

void XBoundBox::SetFromShiftedShortPoints(const XVector3s* pPoints, uint32_t uCount, uint32_t uShift) noexcept {
  const float f = ShiftFactor(uShift);
  BuildShort(*this, pPoints, uCount, f, f, f);
}

void XBoundBox::SetFromShortPoints(const XVector3s* pPoints, uint32_t uCount, const XVector3f& scale) noexcept {
  // A raw 16384 becomes 0.5 through kShortScale, so a scale component of 10 places it at 5.0.
  BuildShort(*this, pPoints, uCount, scale.x * kShortScale, scale.y * kShortScale, scale.z * kShortScale);
}

void XBoundBox::SetFromTransformedShiftedShortPoints(const XVector3s* pPoints, uint32_t uCount, uint32_t uShift,
                                                     const XMatrix43f& m) noexcept {
  const float f = ShiftFactor(uShift);
  BuildShortTransformed(*this, pPoints, uCount, f, f, f, m);
}

void XBoundBox::SetFromTransformedShortPoints(const XVector3s* pPoints, uint32_t uCount, const XVector3f& scale,
                                              const XMatrix43f& m) noexcept {
  BuildShortTransformed(*this, pPoints, uCount, scale.x * kShortScale, scale.y * kShortScale,
                        scale.z * kShortScale, m);
}

void XBoundBox::SetFromShiftedShortVertices(const XVector4s* pVertices, uint32_t uCount, uint32_t uShift) noexcept {
  const float f = ShiftFactor(uShift);
  BuildShort(*this, pVertices, uCount, f, f, f);
}

void XBoundBox::SetFromShortVertices(const XVector4s* pVertices, uint32_t uCount, const XVector3f& scale) noexcept {
  // The helper reads x, y and z only, so the w of a vertex has no effect on the box.
  BuildShort(*this, pVertices, uCount, scale.x * kShortScale, scale.y * kShortScale, scale.z * kShortScale);
}

void XBoundBox::SetFromTransformedShiftedShortVertices(const XVector4s* pVertices, uint32_t uCount,
                                                       uint32_t uShift, const XMatrix43f& m) noexcept {
  const float f = ShiftFactor(uShift);
  BuildShortTransformed(*this, pVertices, uCount, f, f, f, m);
}

void XBoundBox::SetFromTransformedShortVertices(const XVector4s* pVertices, uint32_t uCount,
                                                const XVector3f& scale, const XMatrix43f& m) noexcept {
  BuildShortTransformed(*this, pVertices, uCount, scale.x * kShortScale, scale.y * kShortScale,
                        scale.z * kShortScale, m);
}

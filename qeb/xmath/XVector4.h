// Four-component vectors: float, signed 16-bit and signed 8-bit. A plane
// (a, b, c, d) is stored as an XVector4f: a point p lies on it when
// a*p.x + b*p.y + c*p.z + d = 0.
#pragma once

#include <cmath>
#include <cstdint>

class XTextStream;

struct XVector4f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  void Set(float fX, float fY, float fZ, float fW) noexcept {
    x = fX;
    y = fY;
    z = fZ;
    w = fW;
  }
  // With a plane here and a point as (p, 1), gives the plane equation's left side: (0, 1, 0, -2)
  // and (3, 5, 1, 1) give 3, the signed distance because the normal has unit length.
  float Dot(const XVector4f& v) const noexcept { return x * v.x + y * v.y + z * v.z + w * v.w; }
  // Includes w, so for a plane it is not the normal's length: (0, 3, 4, 12) has length 13, its
  // normal 5.
  float LengthSquared() const noexcept { return x * x + y * y + z * z + w * w; }
  float Length() const noexcept { return std::sqrt(LengthSquared()); }
  // All four components must lie within the tolerance, w as well, so a plane's offset is held to
  // the same bound as its normal.
  bool IsEqual(const XVector4f& v, float fTolerance) const noexcept {
    return std::fabs(x - v.x) <= fTolerance && std::fabs(y - v.y) <= fTolerance &&
           std::fabs(z - v.z) <= fTolerance && std::fabs(w - v.w) <= fTolerance;
  }

  XVector4f operator+(const XVector4f& v) const noexcept { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
  XVector4f operator-(const XVector4f& v) const noexcept { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
  // For a plane this turns the normal round and keeps the same points, since d changes sign too.
  XVector4f operator-() const noexcept { return {-x, -y, -z, -w}; }
  XVector4f operator*(float f) const noexcept { return {x * f, y * f, z * f, w * f}; }
  XVector4f& operator+=(const XVector4f& v) noexcept { x += v.x; y += v.y; z += v.z; w += v.w; return *this; }
  XVector4f& operator*=(float f) noexcept { x *= f; y *= f; z *= f; w *= f; return *this; }
  bool operator==(const XVector4f&) const = default;
};
inline XVector4f operator*(float f, const XVector4f& v) noexcept { return v * f; }

struct XVector4s {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;
  int16_t w = 0;

  // Componentwise signed maximum / minimum into this.
  void SetMax(const XVector4s& v) noexcept {
    // Each component is decided on its own, so the result can mix both vectors. Start from a real
    // value, not the default zero, when all inputs may be negative.
    if (v.x > x) x = v.x;
    if (v.y > y) y = v.y;
    if (v.z > z) z = v.z;
    if (v.w > w) w = v.w;
  }
  void SetMin(const XVector4s& v) noexcept {
    if (v.x < x) x = v.x;
    if (v.y < y) y = v.y;
    if (v.z < z) z = v.z;
    if (v.w < w) w = v.w;
  }
  bool operator==(const XVector4s&) const = default;
};

struct XVector4b {
  int8_t x = 0;
  int8_t y = 0;
  int8_t z = 0;
  int8_t w = 0;
  bool operator==(const XVector4b&) const = default;
};

// Ties the three layouts to 16, 8 and 4 bytes, with no padding.
static_assert(sizeof(XVector4f) == 16 && sizeof(XVector4s) == 8 && sizeof(XVector4b) == 4);

// "(%f,%f,%f,%f)"
XTextStream& operator<<(XTextStream& stream, const XVector4f& v);

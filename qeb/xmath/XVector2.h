// Two-component vectors: float, signed 16-bit and signed 8-bit.
#pragma once

#include <cmath>
#include <cstdint>

#include "qeb/xbase/QebAssert.h"

class XTextStream;

struct XVector2f {
  float x = 0.0f;
  float y = 0.0f;

  void Set(float fX, float fY) noexcept {
    x = fX;
    y = fY;
  }
  float Dot(const XVector2f& v) const noexcept { return x * v.x + y * v.y; }
  float LengthSquared() const noexcept { return x * x + y * y; }
  float Length() const noexcept { return std::sqrt(x * x + y * y); }
  // A zero vector is reported and left as it is.
  void Normalise() noexcept {
    // Tests the squared length, so it also fires for a nonzero vector whose squares underflow to
    // zero, such as (1e-23, 0).
    QEB_ASSERT(x * x + y * y != 0.0f);
    const float fLen = std::sqrt(x * x + y * y);
    // Keeps the division from producing NaN where execution continues past the assert.
    if (fLen == 0.0f) return;
    x /= fLen;
    y /= fLen;
  }
  // Compares each component on its own, bounds included, not the distance: (0, 0) and (1, 1) are
  // equal at tolerance 1 although they lie 1.41 apart. A NaN component makes it false.
  bool IsEqual(const XVector2f& v, float fTolerance) const noexcept {
    return std::fabs(x - v.x) <= fTolerance && std::fabs(y - v.y) <= fTolerance;
  }

  XVector2f operator+(const XVector2f& v) const noexcept { return {x + v.x, y + v.y}; }
  XVector2f operator-(const XVector2f& v) const noexcept { return {x - v.x, y - v.y}; }
  XVector2f operator-() const noexcept { return {-x, -y}; }
  XVector2f operator*(float f) const noexcept { return {x * f, y * f}; }
  XVector2f operator/(float f) const noexcept { return {x / f, y / f}; }
  XVector2f& operator+=(const XVector2f& v) noexcept { x += v.x; y += v.y; return *this; }
  XVector2f& operator-=(const XVector2f& v) noexcept { x -= v.x; y -= v.y; return *this; }
  XVector2f& operator*=(float f) noexcept { x *= f; y *= f; return *this; }
  // Exact comparison: 0 equals -0, and a vector holding NaN differs from itself. Use IsEqual for
  // computed values.
  bool operator==(const XVector2f&) const = default;
};
inline XVector2f operator*(float f, const XVector2f& v) noexcept { return v * f; }

struct XVector2s {
  int16_t x = 0;
  int16_t y = 0;
  bool operator==(const XVector2s&) const = default;
};

struct XVector2b {
  int8_t x = 0;
  int8_t y = 0;
  bool operator==(const XVector2b&) const = default;
};

// Pins the layouts free of padding, so a new member or a virtual method stops the build here.
static_assert(sizeof(XVector2f) == 8 && sizeof(XVector2s) == 4 && sizeof(XVector2b) == 2);

// "(%f,%f)"
XTextStream& operator<<(XTextStream& stream, const XVector2f& v);

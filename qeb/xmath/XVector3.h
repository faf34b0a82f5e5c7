// Three-component vectors: float, signed 16-bit and signed 8-bit.
#pragma once

#include <cmath>
#include <cstdint>

class XTextStream;

struct XVector3f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  void Set(float fX, float fY, float fZ) noexcept {
    x = fX;
    y = fY;
    z = fZ;
  }
  float Dot(const XVector3f& v) const noexcept { return x * v.x + y * v.y + z * v.z; }
  // Order matters: (1, 0, 0) x (0, 1, 0) is (0, 0, 1), and swapping the operands negates it.
  // Parallel vectors give zero.
  XVector3f Cross(const XVector3f& v) const noexcept {
    return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
  }
  float LengthSquared() const noexcept { return x * x + y * y + z * z; }
  float Length() const noexcept { return std::sqrt(x * x + y * y + z * z); }
  // Divides by the length; a zero vector becomes NaN, as with any division
  // by zero. Use SafeNormalise where the vector may vanish.
  void Normalise() noexcept {
    // One division and three multiplications; the last bit can differ from SafeNormalise, which
    // divides each component.
    const float fInv = 1.0f / std::sqrt(x * x + y * y + z * z);
    x *= fInv;
    y *= fInv;
    z *= fInv;
  }
  // A vector shorter than 1e-3 (squared length below 1e-6) becomes (1, 0, 0).
  void SafeNormalise() noexcept {
    const float fLenSq = x * x + y * y + z * z;
    // Compares squared lengths, which saves the root for short vectors: (0, 0.0005, 0) has 2.5e-7
    // and becomes (1, 0, 0), while (0, 0.002, 0) has 4e-6 and becomes (0, 1, 0). A NaN fails the
    // test and stays NaN.
    if (std::fabs(fLenSq) < 1e-6f) {
      Set(1.0f, 0.0f, 0.0f);
      return;
    }
    const float fLen = std::sqrt(fLenSq);
    x /= fLen;
    y /= fLen;
    z /= fLen;
  }
  // The tolerance holds for each axis separately, bounds included, so it describes a box around v
  // and not a sphere.
  bool IsEqual(const XVector3f& v, float fTolerance) const noexcept {
    return std::fabs(x - v.x) <= fTolerance && std::fabs(y - v.y) <= fTolerance && std::fabs(z - v.z) <= fTolerance;
  }

  XVector3f operator+(const XVector3f& v) const noexcept { return {x + v.x, y + v.y, z + v.z}; }
  XVector3f operator-(const XVector3f& v) const noexcept { return {x - v.x, y - v.y, z - v.z}; }
  XVector3f operator-() const noexcept { return {-x, -y, -z}; }
  XVector3f operator*(float f) const noexcept { return {x * f, y * f, z * f}; }
  XVector3f operator/(float f) const noexcept { return {x / f, y / f, z / f}; }
  XVector3f& operator+=(const XVector3f& v) noexcept { x += v.x; y += v.y; z += v.z; return *this; }
  XVector3f& operator-=(const XVector3f& v) noexcept { x -= v.x; y -= v.y; z -= v.z; return *this; }
  XVector3f& operator*=(float f) noexcept { x *= f; y *= f; z *= f; return *this; }
  bool operator==(const XVector3f&) const = default;
};
inline XVector3f operator*(float f, const XVector3f& v) noexcept { return v * f; }

struct XVector3s {
  int16_t x = 0;
  int16_t y = 0;
  int16_t z = 0;

  // Componentwise signed maximum / minimum into this.
  void SetMax(const XVector3s& v) noexcept {
    // (1, 5, -3) with (2, 4, -1) becomes (2, 5, -1). A default vector starts at zero, so to find
    // the maximum of negative values begin with the first one.
    if (v.x > x) x = v.x;
    if (v.y > y) y = v.y;
    if (v.z > z) z = v.z;
  }
  // The same care applies to the starting value: from a default vector, positive components never
  // take effect.
  void SetMin(const XVector3s& v) noexcept {
    if (v.x < x) x = v.x;
    if (v.y < y) y = v.y;
    if (v.z < z) z = v.z;
  }
  bool operator==(const XVector3s&) const = default;
};

struct XVector3b {
  int8_t x = 0;
  int8_t y = 0;
  int8_t z = 0;
  bool operator==(const XVector3b&) const = default;
};

// Three tightly packed components each; the odd sizes 6 and 3 mean that arrays have no filler
// between elements.
static_assert(sizeof(XVector3f) == 12 && sizeof(XVector3s) == 6 && sizeof(XVector3b) == 3);

// "(%f,%f,%f)" and "(%d,%d,%d)"
XTextStream& operator<<(XTextStream& stream, const XVector3f& v);
XTextStream& operator<<(XTextStream& stream, const XVector3s& v);

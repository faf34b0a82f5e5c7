// 3x3 float matrix, stored row by row (m11 first, m12 second). Points are
// row vectors multiplied on the left: p' = p * M; a product a * b applies a
// first, then b. Rotations take their sine and cosine from XMath::FastSinCos.
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector3.h"

struct XMatrix43f;

struct XMatrix3f {
  float m11 = 1.0f, m12 = 0.0f, m13 = 0.0f;
  float m21 = 0.0f, m22 = 1.0f, m23 = 0.0f;
  float m31 = 0.0f, m32 = 0.0f, m33 = 1.0f;

  static const XMatrix3f c_Identity;

  void Set(float f11, float f12, float f13, float f21, float f22, float f23, float f31, float f32,
           float f33) noexcept;
  void SetIdentity() noexcept;
  void SetScale(float x, float y, float z) noexcept;
  void SetScale(const XVector3f& v) noexcept { SetScale(v.x, v.y, v.z); }
  // Rotation by angle about the axis (x, y, z), which must be unit length:
  // it is not normalised here.
  void SetRotation(float x, float y, float z, float angle) noexcept;
  void SetRotation(const XVector3f& axis, float angle) noexcept { SetRotation(axis.x, axis.y, axis.z, angle); }
  void SetTranspose(const XMatrix3f& m) noexcept;
  // The transpose of the rotation and scale part of m.
  void SetTranspose(const XMatrix43f& m) noexcept;
  // this = a * b. Either operand may be this matrix.
  void SetProduct(const XMatrix3f& a, const XMatrix3f& b) noexcept;
  // Adjugate over the determinant; the reciprocal is taken without a check,
  // so a singular matrix gives infinities. Always S_OK.
  int32_t SetInverse(const XMatrix3f& m) noexcept;
  float GetDeterminant() const noexcept;
  bool IsEqual(const XMatrix3f& m, float fTolerance) const noexcept;
  // Every row of unit length and every pair of rows orthogonal, within 1e-9.
  bool IsOrthonormal() const noexcept;
  // Axis and angle that reproduce this rotation through SetRotation.
  void GetAxisAngle(XVector3f& axis, float& angle) const noexcept;

  void PostRotateX(float angle) noexcept;  // this * Rx
  void PostRotateY(float angle) noexcept;
  void PostRotateZ(float angle) noexcept;
  void PreRotateX(float angle) noexcept;   // Rx * this
  void PreRotateY(float angle) noexcept;
  void PreRotateZ(float angle) noexcept;
  // this * Rz(angles.z) * Rx(angles.x) * Ry(angles.y)
  void PostRotate(const XVector3f& angles) noexcept;
  void PostScale(float x, float y, float z) noexcept;  // columns scaled (this * S)
  void PreScale(float x, float y, float z) noexcept;   // rows scaled (S * this)

  XVector3f GetRow(int iRow) const noexcept;
  void SetRow(int iRow, const XVector3f& v) noexcept;

  bool operator==(const XMatrix3f&) const = default;
};
static_assert(sizeof(XMatrix3f) == 36);

inline constexpr XMatrix3f XMatrix3f::c_Identity{};

// p * M
XVector3f operator*(const XVector3f& p, const XMatrix3f& m) noexcept;
// a * b
XMatrix3f operator*(const XMatrix3f& a, const XMatrix3f& b) noexcept;

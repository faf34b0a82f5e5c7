// 4x4 float matrix, stored row by row. Points are row vectors multiplied on
// the left (p' = p * M); the translation of an affine matrix is its fourth
// row (m41, m42, m43) with m44 = 1 and a fourth column of (0, 0, 0, 1).
// "Post" operations multiply on the right (this = this * X), "Pre" ones on
// the left (this = X * this). Rotations take their sine and cosine from the
// engine's deterministic XMath::SinCos.
#pragma once

#include <cstdint>

#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

struct XMatrix43f;

struct XMatrix4f {
  float m11 = 1.0f, m12 = 0.0f, m13 = 0.0f, m14 = 0.0f;
  float m21 = 0.0f, m22 = 1.0f, m23 = 0.0f, m24 = 0.0f;
  float m31 = 0.0f, m32 = 0.0f, m33 = 1.0f, m34 = 0.0f;
  float m41 = 0.0f, m42 = 0.0f, m43 = 0.0f, m44 = 1.0f;

  static const XMatrix4f c_Identity;

  void SetIdentity() noexcept;
  // Identity with the fourth row (x, y, z, 1).
  void SetTranslation(float x, float y, float z) noexcept;
  // Diagonal (x, y, z, 1).
  void SetScale(float x, float y, float z) noexcept;
  // Rotation about a unit axis (not normalised here) in the upper 3x3.
  void SetRotation(float x, float y, float z, float angle) noexcept;
  void SetRotation(const XVector3f& axis, float angle) noexcept { SetRotation(axis.x, axis.y, axis.z, angle); }
  void SetTranspose(const XMatrix4f& m) noexcept;
  // this = a * b; either operand may be this matrix.
  void SetProduct(const XMatrix4f& a, const XMatrix4f& b) noexcept;
  // this = A * b, A being a with the fourth column (0, 0, 0, 1).
  void SetProduct(const XMatrix43f& a, const XMatrix4f& b) noexcept;
  // The adjugate (transposed matrix of cofactors).
  void SetAdjoint(const XMatrix4f& m) noexcept;
  // By cofactor expansion along the first row.
  float GetDeterminant() const noexcept;
  // E_FAIL when |determinant| < 1e-9 (this then holds the undivided
  // adjugate); else S_OK. m may be this matrix.
  int32_t SetInverse(const XMatrix4f& m) noexcept;
  // Inverse of an affine matrix. E_INVALIDARG, writing nothing, when the
  // fourth column differs from (0, 0, 0, 1) by more than 0.001 anywhere.
  int32_t SetAffineInverse(const XMatrix4f& m) noexcept;
  // Lengths of rows 1, 2 and 3 (their first three elements).
  void GetScale(XVector3f& out) const noexcept;
  bool IsEqual(const XMatrix4f& m, float fTolerance) const noexcept;

  void PostTranslate(float x, float y, float z) noexcept;
  void PreTranslate(float x, float y, float z) noexcept;
  void PostScale(float x, float y, float z) noexcept;
  void PreScale(float x, float y, float z) noexcept;
  void PostRotateX(float angle) noexcept;
  void PostRotateY(float angle) noexcept;
  void PostRotateZ(float angle) noexcept;
  void PreRotateX(float angle) noexcept;
  void PreRotateY(float angle) noexcept;
  void PreRotateZ(float angle) noexcept;

  XVector3f GetTranslation() const noexcept { return {m41, m42, m43}; }
  // (p, 1) * M, without the division by w.
  XVector3f TransformPoint(const XVector3f& p) const noexcept;
  // (v, 0) * M
  XVector3f TransformVector(const XVector3f& v) const noexcept;

  bool operator==(const XMatrix4f&) const = default;
};
static_assert(sizeof(XMatrix4f) == 64);

inline constexpr XMatrix4f XMatrix4f::c_Identity{};

XMatrix4f operator*(const XMatrix4f& a, const XMatrix4f& b) noexcept;
XVector4f operator*(const XVector4f& v, const XMatrix4f& m) noexcept;

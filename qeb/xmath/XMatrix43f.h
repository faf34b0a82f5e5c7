// 4x3 float matrix: an affine transform whose rows 1 to 3 are the rotation
// and scale part R and whose fourth row is the translation t, so that
// p' = p * R + t. It is an XMatrix4f with the fourth column (0, 0, 0, 1)
// left out. Rotations take their sine and cosine from XMath::FastSinCos.
#pragma once

#include <cstdint>

#include "qeb/xmath/XMatrix3f.h"
#include "qeb/xmath/XVector3.h"

struct XMatrix4f;
class XTextStream;

struct XMatrix43f {
  float m11 = 1.0f, m12 = 0.0f, m13 = 0.0f;
  float m21 = 0.0f, m22 = 1.0f, m23 = 0.0f;
  float m31 = 0.0f, m32 = 0.0f, m33 = 1.0f;
  float m41 = 0.0f, m42 = 0.0f, m43 = 0.0f;

  static const XMatrix43f c_Identity;

  void SetIdentity() noexcept;
  // The first three elements of each of the four rows of m.
  void Set(const XMatrix4f& m) noexcept;
  void Set(const XMatrix3f& r, const XVector3f& t) noexcept;
  void SetTranslation(float x, float y, float z) noexcept;
  void SetScale(float x, float y, float z) noexcept;
  // Rotation about a unit axis (not normalised here); translation 0.
  void SetRotation(float x, float y, float z, float angle) noexcept;
  void SetRotation(const XVector3f& axis, float angle) noexcept { SetRotation(axis.x, axis.y, axis.z, angle); }
  // R = a.R * b.R, t = a.t * b.R + b.t. Either operand may be this matrix.
  void SetProduct(const XMatrix43f& a, const XMatrix43f& b) noexcept;
  // R = inverse of m.R (no singularity check), t = -(m.t * R). S_OK.
  int32_t SetInverse(const XMatrix43f& m) noexcept;
  // Inverse of a rigid transform: R = transpose of m.R, t = -(m.t * R).
  // m.R is not checked for being orthonormal.
  void SetInverseOrthonormal(const XMatrix43f& m) noexcept;
  void InvertOrthonormal() noexcept;
  bool IsEqual(const XMatrix43f& m, float fTolerance) const noexcept;
  bool IsIdentity(float fTolerance) const noexcept;
  void Translate(float x, float y, float z) noexcept;     // t += (x, y, z)  (this * T)
  void PreTranslate(float x, float y, float z) noexcept;  // T * this
  void PostScale(float x, float y, float z) noexcept;     // this * S (translation scaled)
  void PreScale(float x, float y, float z) noexcept;      // S * this (translation unchanged)

  // The twelve elements in row order, each as " " and the stream's float
  // output; with bHtml an HTML table of the four rows instead.
  void WriteText(XTextStream& stream, bool bHtml) const;

  XMatrix3f GetRotation() const noexcept;
  XVector3f GetTranslation() const noexcept { return {m41, m42, m43}; }
  // p * R + t
  XVector3f TransformPoint(const XVector3f& p) const noexcept;
  // p * R
  XVector3f TransformVector(const XVector3f& v) const noexcept;

  bool operator==(const XMatrix43f&) const = default;
};
static_assert(sizeof(XMatrix43f) == 48);

inline constexpr XMatrix43f XMatrix43f::c_Identity{};

// p * R + t
inline XVector3f operator*(const XVector3f& p, const XMatrix43f& m) noexcept { return m.TransformPoint(p); }

// WriteText(stream, stream.IsHtml()).
XTextStream& operator<<(XTextStream& stream, const XMatrix43f& m);

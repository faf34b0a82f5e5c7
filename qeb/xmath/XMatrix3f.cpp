/*
 * Builds, combines and takes apart 3x3 matrices for row vectors. Products and single-axis
 * rotations load the elements into local Rows, work there and store the result at the end, while
 * the other setters go through Set or write the members directly. SetRotation and GetAxisAngle are
 * a pair: the second undoes the element formulas of the first, so their signs must change
 * together.
 */
#include "qeb/xmath/XMatrix3f.h"

#include <cmath>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XMatrixRows.h"
#include "qeb/xmath/XTranscendental.h"

using XMathDetail::Load;
using XMathDetail::MixColumns;
using XMathDetail::MixRows;
using XMathDetail::Rows;
using XMathDetail::Store;

void XMatrix3f::Set(float f11, float f12, float f13, float f21, float f22, float f23, float f31, float f32,
                    float f33) noexcept {
  m11 = f11; m12 = f12; m13 = f13;
  m21 = f21; m22 = f22; m23 = f23;
  m31 = f31; m32 = f32; m33 = f33;
}

void XMatrix3f::SetIdentity() noexcept { *this = c_Identity; }

void XMatrix3f::SetScale(float x, float y, float z) noexcept { Set(x, 0.0f, 0.0f, 0.0f, y, 0.0f, 0.0f, 0.0f, z); }

// With k = 1 - c, each off-diagonal pair shares a symmetric part and differs in the sign of its
// sine term. A quarter turn about (0, 0, 1) has c = 0, s = 1, k = 1 and gives rows (0, 1, 0), (-1,
// 0, 0), (0, 0, 1), up to rounding: x turns towards y.
void XMatrix3f::SetRotation(float x, float y, float z, float angle) noexcept {
  float s, c;
  XMath::FastSinCos(angle, &s, &c);
  const float k = 1.0f - c;
  Set(k * x * x + c, k * x * y + s * z, k * x * z - s * y,
      k * x * y - s * z, k * y * y + c, k * y * z + s * x,
      k * x * z + s * y, k * y * z - s * x, k * z * z + c);
}

void XMatrix3f::SetTranspose(const XMatrix3f& m) noexcept {
  const XMatrix3f t = m;
  Set(t.m11, t.m21, t.m31, t.m12, t.m22, t.m32, t.m13, t.m23, t.m33);
}

void XMatrix3f::SetTranspose(const XMatrix43f& m) noexcept {
  Set(m.m11, m.m21, m.m31, m.m12, m.m22, m.m32, m.m13, m.m23, m.m33);
}

void XMatrix3f::SetProduct(const XMatrix3f& a, const XMatrix3f& b) noexcept {
  const Rows<3, 3> A = Load<3, 3>(a);
  const Rows<3, 3> B = Load<3, 3>(b);
  Rows<3, 3> R;
  // R is separate from both operands, so no element is overwritten while it is still needed.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) R.m[i][j] = A.m[i][0] * B.m[0][j] + A.m[i][1] * B.m[1][j] + A.m[i][2] * B.m[2][j];
  Store(*this, R);
}

float XMatrix3f::GetDeterminant() const noexcept {
  return XMath::Determinant3(m11, m12, m13, m21, m22, m23, m31, m32, m33);
}

int32_t XMatrix3f::SetInverse(const XMatrix3f& m) noexcept {
  const XMatrix3f a = m;
  // For diag(2, 4, 5) the determinant is 40 and r is 0.025, so m11 becomes 20 * 0.025 = 0.5.
  const float r = 1.0f / a.GetDeterminant();
  Set((a.m22 * a.m33 - a.m23 * a.m32) * r, (a.m13 * a.m32 - a.m12 * a.m33) * r, (a.m12 * a.m23 - a.m13 * a.m22) * r,
      (a.m23 * a.m31 - a.m21 * a.m33) * r, (a.m11 * a.m33 - a.m13 * a.m31) * r, (a.m13 * a.m21 - a.m11 * a.m23) * r,
      (a.m21 * a.m32 - a.m22 * a.m31) * r, (a.m12 * a.m31 - a.m11 * a.m32) * r, (a.m11 * a.m22 - a.m12 * a.m21) * r);
  return S_OK;
}

// A difference equal to the tolerance still counts as equal.
bool XMatrix3f::IsEqual(const XMatrix3f& m, float fTolerance) const noexcept {
  const Rows<3, 3> A = Load<3, 3>(*this);
  const Rows<3, 3> B = Load<3, 3>(m);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(A.m[i][j] - B.m[i][j]) > fTolerance) return false;
  return true;
}

// Handedness isn't tested: the mirror diag(1, 1, -1) passes too.
bool XMatrix3f::IsOrthonormal() const noexcept {
  const XVector3f r1 = GetRow(0), r2 = GetRow(1), r3 = GetRow(2);
  if (std::fabs(r1.LengthSquared() - 1.0f) >= 1e-9f) return false;
  if (std::fabs(r2.LengthSquared() - 1.0f) >= 1e-9f) return false;
  if (std::fabs(r3.LengthSquared() - 1.0f) >= 1e-9f) return false;
  if (std::fabs(r1.Dot(r2)) >= 1e-9f) return false;
  if (std::fabs(r1.Dot(r3)) >= 1e-9f) return false;
  if (std::fabs(r2.Dot(r3)) >= 1e-9f) return false;
  return true;
}

void XMatrix3f::GetAxisAngle(XVector3f& axis, float& angle) const noexcept {
  // The diagonal of a rotation sums to 1 + 2c. Rounding can push c outside -1 to 1, so the ends
  // are handled before Acos; the angle lies between 0 and pi.
  const float c = (m11 + m22 + m33 - 1.0f) * 0.5f;
  if (c <= -1.0f)
    angle = XMath::kPi;
  else if (c >= 1.0f)
    angle = 0.0f;
  else
    angle = XMath::Acos(c);

  // In SetRotation's terms these differences are 2s times the axis. As s isn't negative in this
  // range, the direction comes out right and only the length needs removing.
  axis.Set(m23 - m32, m31 - m13, m12 - m21);
  const float fLen = axis.Length();
  if (fLen > 1e-6f) {
    axis = axis / fLen;
    return;
  }
  // The sine vanishes near both 0 and pi, and the limit 1.0 separates the two. Without a turn any
  // axis will do, so x is chosen.
  if (angle <= 1.0f) {
    axis.Set(1.0f, 0.0f, 0.0f);
    return;
  }
  // Near a half turn the matrix is symmetric: read the axis from the
  // diagonal and find the signs that make it an eigenvector. Rounding may
  // take a diagonal element just below -1; that counts as -1.
  const float x = std::sqrt(std::fmax(0.0f, (m11 + 1.0f) * 0.5f));
  const float y = std::sqrt(std::fmax(0.0f, (m22 + 1.0f) * 0.5f));
  const float z = std::sqrt(std::fmax(0.0f, (m33 + 1.0f) * 0.5f));
  // At a half turn an axis and its opposite give the same rotation, so x can stay non-negative and
  // four sign patterns remain: three here, and the fourth as the final fallback. Axis (0.6, 0,
  // -0.8) fails the first two and matches the third.
  const XVector3f candidates[3] = {{x, y, z}, {x, -y, z}, {x, -y, -z}};
  const XVector3f r1 = GetRow(0), r2 = GetRow(1), r3 = GetRow(2);
  for (const XVector3f& a : candidates) {
    const XVector3f d{r1.Dot(a) - a.x, r2.Dot(a) - a.y, r3.Dot(a) - a.z};
    if (d.LengthSquared() < 1e-6f) {
      axis = a;
      return;
    }
  }
  axis.Set(x, y, -z);
}


// Rx = (1,0,0),(0,c,s),(0,-s,c) mixes axes 1 and 2 (y, z); Ry = (c,0,-s),
// (0,1,0),(s,0,c) mixes axes 2 and 0 (z, x); Rz = (c,s,0),(-s,c,0),(0,0,1)
// mixes axes 0 and 1 (x, y).
void XMatrix3f::PostRotateX(float angle) noexcept {
  float s, c;
  XMath::FastSinCos(angle, &s, &c);
  Rows<3, 3> M = Load<3, 3>(*this);
  MixColumns(M, 1, 2, s, c);
  Store(*this, M);
}
void XMatrix3f::PostRotateY(float angle) noexcept {
  float s, c;
  XMath::FastSinCos(angle, &s, &c);
  Rows<3, 3> M = Load<3, 3>(*this);
  // The pair is (2, 0) because Ry holds +s at row 2, column 0; swapping it would reverse the turn.
  MixColumns(M, 2, 0, s, c);
  Store(*this, M);
}
void XMatrix3f::PostRotateZ(float angle) noexcept {
  float s, c;
  XMath::FastSinCos(angle, &s, &c);
  Rows<3, 3> M = Load<3, 3>(*this);
  MixColumns(M, 0, 1, s, c);
  Store(*this, M);
}
void XMatrix3f::PreRotateX(float angle) noexcept {
  float s, c;
  XMath::FastSinCos(angle, &s, &c);
  Rows<3, 3> M = Load<3, 3>(*this);
  // Multiplying from the left combines rows, hence MixRows with the same axis pairs.
  MixRows(M, 1, 2, s, c);
  Store(*this, M);
}
void XMatrix3f::PreRotateY(float angle) noexcept {
  float s, c;
  XMath::FastSinCos(angle, &s, &c);
  Rows<3, 3> M = Load<3, 3>(*this);
  MixRows(M, 2, 0, s, c);
  Store(*this, M);
}
void XMatrix3f::PreRotateZ(float angle) noexcept {
  float s, c;
  XMath::FastSinCos(angle, &s, &c);
  Rows<3, 3> M = Load<3, 3>(*this);
  MixRows(M, 0, 1, s, c);
  Store(*this, M);
}

// Rotations don't commute, so the order z, x, y is part of the result.
void XMatrix3f::PostRotate(const XVector3f& angles) noexcept {
  PostRotateZ(angles.z);
  PostRotateX(angles.x);
  PostRotateY(angles.y);
}

void XMatrix3f::PostScale(float x, float y, float z) noexcept {
  m11 *= x; m12 *= y; m13 *= z;
  m21 *= x; m22 *= y; m23 *= z;
  m31 *= x; m32 *= y; m33 *= z;
}

void XMatrix3f::PreScale(float x, float y, float z) noexcept {
  m11 *= x; m12 *= x; m13 *= x;
  m21 *= y; m22 *= y; m23 *= y;
  m31 *= z; m32 *= z; m33 *= z;
}

// Rows count from 0, and any index other than 0 or 1, even a negative one, selects the third row.
// SetRow follows the same rule.
XVector3f XMatrix3f::GetRow(int iRow) const noexcept {
  switch (iRow) {
    case 0: return {m11, m12, m13};
    case 1: return {m21, m22, m23};
    default: return {m31, m32, m33};
  }
}

void XMatrix3f::SetRow(int iRow, const XVector3f& v) noexcept {
  switch (iRow) {
    case 0: m11 = v.x; m12 = v.y; m13 = v.z; break;
    case 1: m21 = v.x; m22 = v.y; m23 = v.z; break;
    default: m31 = v.x; m32 = v.y; m33 = v.z; break;
  }
}

XVector3f operator*(const XVector3f& p, const XMatrix3f& m) noexcept {
  return {p.x * m.m11 + p.y * m.m21 + p.z * m.m31, p.x * m.m12 + p.y * m.m22 + p.z * m.m32,
          p.x * m.m13 + p.y * m.m23 + p.z * m.m33};
}

XMatrix3f operator*(const XMatrix3f& a, const XMatrix3f& b) noexcept {
  XMatrix3f r;
  r.SetProduct(a, b);
  return r;
}

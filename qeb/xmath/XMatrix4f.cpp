/*
 * Implements the general 4x4 matrix: construction, products, inverses, and scaling, moving or
 * rotating an existing matrix. Work that needs indexed access copies the elements into a plain
 * array with Load, computes there and writes back with Store, while products use four-float vector
 * rows. The full inverse is built from cofactors through Minor, Cofactor and Adjugate; the affine
 * one inverts only the 3x3 part and derives the translation from it.
 */
#include "qeb/xmath/XMatrix4f.h"

#include <cmath>
#include <cstring>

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

namespace {

using M4 = Rows<4, 4>;

// Determinant of the 3x3 minor of A without row r and column c.
float Minor(const M4& A, int r, int c) {
  // ri and ci list the three kept indices in ascending order, for example {0, 2, 3} when r is 1.
  // Cofactor's sign rule depends on that order.
  int ri[3], ci[3];
  for (int i = 0, k = 0; i < 4; ++i)
    if (i != r) ri[k++] = i;
  for (int j = 0, k = 0; j < 4; ++j)
    if (j != c) ci[k++] = j;
  return XMath::Determinant3(A.m[ri[0]][ci[0]], A.m[ri[0]][ci[1]], A.m[ri[0]][ci[2]],
                             A.m[ri[1]][ci[0]], A.m[ri[1]][ci[1]], A.m[ri[1]][ci[2]],
                             A.m[ri[2]][ci[0]], A.m[ri[2]][ci[1]], A.m[ri[2]][ci[2]]);
}

float Cofactor(const M4& A, int r, int c) {
  const float d = Minor(A, r, c);
  // Signs alternate like a checkerboard: (0, 0) keeps its sign, (0, 1) is negated, (1, 1) keeps it
  // again.
  return ((r + c) & 1) ? -d : d;
}

float Determinant(const M4& A) {
  return A.m[0][0] * Cofactor(A, 0, 0) + A.m[0][1] * Cofactor(A, 0, 1) + A.m[0][2] * Cofactor(A, 0, 2) +
         A.m[0][3] * Cofactor(A, 0, 3);
}

M4 Adjugate(const M4& A) {
  M4 R;
  // The cofactor of (i, j) goes to [j][i]. This transposition makes A times the result equal the
  // determinant times the identity, which is why SetInverse only has to divide.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) R.m[j][i] = Cofactor(A, i, j);
  return R;
}

}  // namespace

void XMatrix4f::SetIdentity() noexcept { *this = c_Identity; }

void XMatrix4f::SetTranslation(float x, float y, float z) noexcept {
  *this = c_Identity;
  m41 = x;
  m42 = y;
  m43 = z;
}

void XMatrix4f::SetScale(float x, float y, float z) noexcept {
  *this = c_Identity;
  m11 = x;
  m22 = y;
  m33 = z;
}

void XMatrix4f::SetRotation(float x, float y, float z, float angle) noexcept {
  float s, c;
  XMath::SinCos(angle, &s, &c);
  // The axis must have unit length for this to be a rotation. For the z axis, m33 becomes k + c =
  // 1 and the first row becomes (c, s, 0), so (1, 0, 0) turns towards +y.
  const float k = 1.0f - c;
  m11 = k * x * x + c;     m12 = k * x * y + s * z; m13 = k * x * z - s * y; m14 = 0.0f;
  m21 = k * x * y - s * z; m22 = k * y * y + c;     m23 = k * y * z + s * x; m24 = 0.0f;
  m31 = k * x * z + s * y; m32 = k * y * z - s * x; m33 = k * z * z + c;     m34 = 0.0f;
  m41 = 0.0f;              m42 = 0.0f;              m43 = 0.0f;              m44 = 1.0f;
}

void XMatrix4f::SetTranspose(const XMatrix4f& m) noexcept {
  // Reading from a copy lets m be this matrix; otherwise elements would be overwritten before
  // their mirror positions had been read.
  const M4 A = Load<4, 4>(m);
  M4 R;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) R.m[i][j] = A.m[j][i];
  Store(*this, R);
}

namespace {

// Compiler vector extension: four floats on which + and * work element by element, with a scalar
// operand spread over all four.
typedef float Row4 __attribute__((vector_size(16)));

// Row i (0 to 3) of a matrix, read from its bytes.
inline Row4 LoadRow(const XMatrix4f& m, int i) {
  Row4 r;
  // A matrix has only float alignment while Row4 may need 16 bytes, so the row is copied rather
  // than accessed through a cast pointer. Rows are 16 bytes apart.
  std::memcpy(&r, reinterpret_cast<const unsigned char*>(&m) + 16 * i, sizeof(r));
  return r;
}

inline void StoreRow(XMatrix4f& m, int i, Row4 r) {
  std::memcpy(reinterpret_cast<unsigned char*>(&m) + 16 * i, &r, sizeof(r));
}

// Row (x, y, z, w) of the left operand times the right operand's rows.
inline Row4 RowTimes(float x, float y, float z, float w, Row4 b1, Row4 b2, Row4 b3, Row4 b4) {
  // The brackets fix the order of the additions. Float addition is not associative, so regrouping
  // the terms could change the last bits of the result.
  return ((x * b1 + y * b2) + z * b3) + w * b4;
}

}  // namespace

void XMatrix4f::SetProduct(const XMatrix4f& a, const XMatrix4f& b) noexcept {
  // Row i of the product is a_i1 * b_row1 + a_i2 * b_row2 + a_i3 * b_row3 +
  // a_i4 * b_row4, summed left to right: four-wide rows give exactly the
  // results of the element-by-element formula. Everything is read before
  // anything is written, so either operand may be this matrix.
  const Row4 b1 = LoadRow(b, 0), b2 = LoadRow(b, 1), b3 = LoadRow(b, 2), b4 = LoadRow(b, 3);
  const Row4 r1 = RowTimes(a.m11, a.m12, a.m13, a.m14, b1, b2, b3, b4);
  const Row4 r2 = RowTimes(a.m21, a.m22, a.m23, a.m24, b1, b2, b3, b4);
  const Row4 r3 = RowTimes(a.m31, a.m32, a.m33, a.m34, b1, b2, b3, b4);
  const Row4 r4 = RowTimes(a.m41, a.m42, a.m43, a.m44, b1, b2, b3, b4);
  StoreRow(*this, 0, r1);
  StoreRow(*this, 1, r2);
  StoreRow(*this, 2, r3);
  StoreRow(*this, 3, r4);
}

void XMatrix4f::SetProduct(const XMatrix43f& a, const XMatrix4f& b) noexcept {
  // Widening into a local leaves b untouched until the general product has read it, so b may be
  // this matrix.
  XMatrix4f A;
  A.m11 = a.m11; A.m12 = a.m12; A.m13 = a.m13; A.m14 = 0.0f;
  A.m21 = a.m21; A.m22 = a.m22; A.m23 = a.m23; A.m24 = 0.0f;
  A.m31 = a.m31; A.m32 = a.m32; A.m33 = a.m33; A.m34 = 0.0f;
  A.m41 = a.m41; A.m42 = a.m42; A.m43 = a.m43; A.m44 = 1.0f;
  SetProduct(A, b);
}

void XMatrix4f::SetAdjoint(const XMatrix4f& m) noexcept { Store(*this, Adjugate(Load<4, 4>(m))); }

float XMatrix4f::GetDeterminant() const noexcept { return Determinant(Load<4, 4>(*this)); }

int32_t XMatrix4f::SetInverse(const XMatrix4f& m) noexcept {
  const M4 A = Load<4, 4>(m);
  M4 R = Adjugate(A);
  const float det = Determinant(A);
  // The limit is absolute, so overall scale counts: a matrix scaling three axes by 0.0005 has a
  // determinant of about 1.25e-10 and takes this branch.
  if (std::fabs(det) < 1e-9f) {
    Store(*this, R);
    return E_FAIL;
  }
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) R.m[i][j] /= det;
  Store(*this, R);
  return S_OK;
}

int32_t XMatrix4f::SetAffineInverse(const XMatrix4f& m) noexcept {
  if (std::fabs(m.m44 - 1.0f) > 0.001f || std::fabs(m.m14) > 0.001f || std::fabs(m.m24) > 0.001f ||
      std::fabs(m.m34) > 0.001f)
    return E_INVALIDARG;
  XMatrix3f r;
  r.Set(m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
  r.SetInverse(r);
  // Computed before the first write to this matrix, so m may be the same object.
  const XVector3f t = -(XVector3f{m.m41, m.m42, m.m43} * r);
  // The fourth column is written exactly, which drops whatever small deviation in m passed the
  // tolerance test.
  m11 = r.m11; m12 = r.m12; m13 = r.m13; m14 = 0.0f;
  m21 = r.m21; m22 = r.m22; m23 = r.m23; m24 = 0.0f;
  m31 = r.m31; m32 = r.m32; m33 = r.m33; m34 = 0.0f;
  m41 = t.x;   m42 = t.y;   m43 = t.z;   m44 = 1.0f;
  return S_OK;
}

void XMatrix4f::GetScale(XVector3f& out) const noexcept {
  // Row lengths match the scale factors when scaling was applied before rotation. They carry no
  // sign, so a factor of -2 is reported as 2.
  out.Set(std::sqrt(m11 * m11 + m12 * m12 + m13 * m13), std::sqrt(m21 * m21 + m22 * m22 + m23 * m23),
          std::sqrt(m31 * m31 + m32 * m32 + m33 * m33));
}

bool XMatrix4f::IsEqual(const XMatrix4f& m, float fTolerance) const noexcept {
  const M4 A = Load<4, 4>(*this);
  const M4 B = Load<4, 4>(m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      if (std::fabs(A.m[i][j] - B.m[i][j]) > fTolerance) return false;
  return true;
}

void XMatrix4f::PostTranslate(float x, float y, float z) noexcept {
  M4 A = Load<4, 4>(*this);
  for (int i = 0; i < 4; ++i) {
    // Each row gains its own fourth element times the offset. In an affine matrix that is 0 for
    // rows 1 to 3 and 1 for row 4, so only the translation moves; a projection changes in the
    // other rows too.
    const float w = A.m[i][3];
    A.m[i][0] += w * x;
    A.m[i][1] += w * y;
    A.m[i][2] += w * z;
  }
  Store(*this, A);
}

// For an affine matrix the offset is carried through the upper 3x3 before it reaches the
// translation, so it follows the matrix's own axes.
void XMatrix4f::PreTranslate(float x, float y, float z) noexcept {
  m41 += x * m11 + y * m21 + z * m31;
  m42 += x * m12 + y * m22 + z * m32;
  m43 += x * m13 + y * m23 + z * m33;
}

void XMatrix4f::PostScale(float x, float y, float z) noexcept {
  m11 *= x; m12 *= y; m13 *= z;
  m21 *= x; m22 *= y; m23 *= z;
  m31 *= x; m32 *= y; m33 *= z;
  m41 *= x; m42 *= y; m43 *= z;
}

void XMatrix4f::PreScale(float x, float y, float z) noexcept {
  m11 *= x; m12 *= x; m13 *= x;
  m21 *= y; m22 *= y; m23 *= y;
  m31 *= z; m32 *= z; m33 *= z;
}

// See XMatrix3f for which axes each elementary rotation mixes.
void XMatrix4f::PostRotateX(float angle) noexcept {
  float s, c;
  XMath::SinCos(angle, &s, &c);
  M4 A = Load<4, 4>(*this);
  // Indices count from 0, so this mixes the y and z columns in all four rows; the translation
  // turns as well.
  MixColumns(A, 1, 2, s, c);
  Store(*this, A);
}
void XMatrix4f::PostRotateY(float angle) noexcept {
  float s, c;
  XMath::SinCos(angle, &s, &c);
  M4 A = Load<4, 4>(*this);
  // The order 2, 0 matters: swapping the two indices would flip the sign of s and turn the other
  // way.
  MixColumns(A, 2, 0, s, c);
  Store(*this, A);
}
void XMatrix4f::PostRotateZ(float angle) noexcept {
  float s, c;
  XMath::SinCos(angle, &s, &c);
  M4 A = Load<4, 4>(*this);
  MixColumns(A, 0, 1, s, c);
  Store(*this, A);
}
void XMatrix4f::PreRotateX(float angle) noexcept {
  float s, c;
  XMath::SinCos(angle, &s, &c);
  M4 A = Load<4, 4>(*this);
  // Mixing rows instead of columns applies the rotation before the existing transform. Row 4 is
  // not involved, so the translation stays where it was.
  MixRows(A, 1, 2, s, c);
  Store(*this, A);
}
void XMatrix4f::PreRotateY(float angle) noexcept {
  float s, c;
  XMath::SinCos(angle, &s, &c);
  M4 A = Load<4, 4>(*this);
  // As in PostRotateY, the pair is 2, 0 to keep the direction of rotation.
  MixRows(A, 2, 0, s, c);
  Store(*this, A);
}
void XMatrix4f::PreRotateZ(float angle) noexcept {
  float s, c;
  XMath::SinCos(angle, &s, &c);
  M4 A = Load<4, 4>(*this);
  MixRows(A, 0, 1, s, c);
  Store(*this, A);
}

XVector3f XMatrix4f::TransformPoint(const XVector3f& p) const noexcept {
  return {p.x * m11 + p.y * m21 + p.z * m31 + m41, p.x * m12 + p.y * m22 + p.z * m32 + m42,
          p.x * m13 + p.y * m23 + p.z * m33 + m43};
}

XVector3f XMatrix4f::TransformVector(const XVector3f& v) const noexcept {
  return {v.x * m11 + v.y * m21 + v.z * m31, v.x * m12 + v.y * m22 + v.z * m32, v.x * m13 + v.y * m23 + v.z * m33};
}

XMatrix4f operator*(const XMatrix4f& a, const XMatrix4f& b) noexcept {
  XMatrix4f r;
  r.SetProduct(a, b);
  return r;
}

XVector4f operator*(const XVector4f& v, const XMatrix4f& m) noexcept {
  // Here w is honoured and returned: w = 1 adds the fourth row, w = 0 leaves it out, and no
  // division follows.
  return {v.x * m.m11 + v.y * m.m21 + v.z * m.m31 + v.w * m.m41, v.x * m.m12 + v.y * m.m22 + v.z * m.m32 + v.w * m.m42,
          v.x * m.m13 + v.y * m.m23 + v.z * m.m33 + v.w * m.m43, v.x * m.m14 + v.y * m.m24 + v.z * m.m34 + v.w * m.m44};
}

/*
 * Builds, combines, inverts, compares and prints affine transforms held as three rows of rotation
 * and scale plus a translation row. The product and the inverses hand the 3x3 part to XMatrix3f,
 * derive the matching translation from its result and write both back through Set. The in-place
 * operations, such as Translate and PreScale, change the elements directly. Comparison and text
 * output go through a plain 4 by 3 array copy.
 */
#include "qeb/xmath/XMatrix43f.h"

#include <cmath>

#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XTextStream.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XMatrixRows.h"

using XMathDetail::Load;
using XMathDetail::Rows;

void XMatrix43f::SetIdentity() noexcept { *this = c_Identity; }

void XMatrix43f::Set(const XMatrix4f& m) noexcept {
  m11 = m.m11; m12 = m.m12; m13 = m.m13;
  m21 = m.m21; m22 = m.m22; m23 = m.m23;
  m31 = m.m31; m32 = m.m32; m33 = m.m33;
  m41 = m.m41; m42 = m.m42; m43 = m.m43;
}

void XMatrix43f::Set(const XMatrix3f& r, const XVector3f& t) noexcept {
  m11 = r.m11; m12 = r.m12; m13 = r.m13;
  m21 = r.m21; m22 = r.m22; m23 = r.m23;
  m31 = r.m31; m32 = r.m32; m33 = r.m33;
  m41 = t.x; m42 = t.y; m43 = t.z;
}

void XMatrix43f::SetTranslation(float x, float y, float z) noexcept {
  *this = c_Identity;
  m41 = x;
  m42 = y;
  m43 = z;
}

void XMatrix43f::SetScale(float x, float y, float z) noexcept {
  XMatrix3f r;
  r.SetScale(x, y, z);
  Set(r, XVector3f{});
}

void XMatrix43f::SetRotation(float x, float y, float z, float angle) noexcept {
  XMatrix3f r;
  r.SetRotation(x, y, z, angle);
  Set(r, XVector3f{});
}

XMatrix3f XMatrix43f::GetRotation() const noexcept {
  XMatrix3f r;
  r.Set(m11, m12, m13, m21, m22, m23, m31, m32, m33);
  return r;
}

// Row 4 takes no part, so a direction is rotated and scaled but never moved, unlike in
// TransformPoint.
XVector3f XMatrix43f::TransformVector(const XVector3f& v) const noexcept {
  return {v.x * m11 + v.y * m21 + v.z * m31, v.x * m12 + v.y * m22 + v.z * m32, v.x * m13 + v.y * m23 + v.z * m33};
}

XVector3f XMatrix43f::TransformPoint(const XVector3f& p) const noexcept {
  return {p.x * m11 + p.y * m21 + p.z * m31 + m41, p.x * m12 + p.y * m22 + p.z * m32 + m42,
          p.x * m13 + p.y * m23 + p.z * m33 + m43};
}

void XMatrix43f::SetProduct(const XMatrix43f& a, const XMatrix43f& b) noexcept {
  const XMatrix3f bR = b.GetRotation();
  XMatrix3f r;
  r.SetProduct(a.GetRotation(), bR);
  // a applies first, so its translation passes through b's rotation and scale before b's own is
  // added: with a moving by (1, 0, 0) and b scaling by 2 and moving by (0, 5, 0), t is (2, 5, 0).
  const XVector3f t = a.GetTranslation() * bR + b.GetTranslation();
  Set(r, t);
}

int32_t XMatrix43f::SetInverse(const XMatrix43f& m) noexcept {
  XMatrix3f r;
  r.SetInverse(m.GetRotation());
  // Solving p' = p * R + t for p gives p' * inverse(R) - t * inverse(R), hence the negated product
  // with the new r.
  const XVector3f t = -(m.GetTranslation() * r);
  Set(r, t);
  return S_OK;
}

void XMatrix43f::SetInverseOrthonormal(const XMatrix43f& m) noexcept {
  XMatrix3f r;
  // The transpose equals the inverse only for orthonormal rows: a scale of 2 would stay 2 here
  // instead of becoming 0.5.
  r.SetTranspose(m);
  const XVector3f t = -(m.GetTranslation() * r);
  Set(r, t);
}

// Passing this matrix as the source works because its rotation and translation are read into
// locals before Set writes.
void XMatrix43f::InvertOrthonormal() noexcept { SetInverseOrthonormal(*this); }

bool XMatrix43f::IsEqual(const XMatrix43f& m, float fTolerance) const noexcept {
  const Rows<4, 3> A = Load<4, 3>(*this);
  const Rows<4, 3> B = Load<4, 3>(m);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j)
      if (std::fabs(A.m[i][j] - B.m[i][j]) > fTolerance) return false;
  return true;
}

bool XMatrix43f::IsIdentity(float fTolerance) const noexcept { return IsEqual(c_Identity, fTolerance); }

void XMatrix43f::Translate(float x, float y, float z) noexcept {
  m41 += x;
  m42 += y;
  m43 += z;
}

// The offset is given in the space before the transform, so it runs through R first: if R scales
// by 2, x = 1 adds 2 to m41, where Translate adds 1.
void XMatrix43f::PreTranslate(float x, float y, float z) noexcept {
  m41 += x * m11 + y * m21 + z * m31;
  m42 += x * m12 + y * m22 + z * m32;
  m43 += x * m13 + y * m23 + z * m33;
}

void XMatrix43f::PostScale(float x, float y, float z) noexcept {
  m11 *= x; m12 *= y; m13 *= z;
  m21 *= x; m22 *= y; m23 *= z;
  m31 *= x; m32 *= y; m33 *= z;
  m41 *= x; m42 *= y; m43 *= z;
}

// Scales rows where PostScale scales columns; the scale acts before the transform, so row 4 stays.
void XMatrix43f::PreScale(float x, float y, float z) noexcept {
  m11 *= x; m12 *= x; m13 *= x;
  m21 *= y; m22 *= y; m23 *= y;
  m31 *= z; m32 *= z; m33 *= z;
}

void XMatrix43f::WriteText(XTextStream& stream, bool bHtml) const {
  const Rows<4, 3> M = Load<4, 3>(*this);
  if (!bHtml) {
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 3; ++j) stream << " " << M.m[i][j];
    return;
  }
  stream << "<TABLE CLASS='instancelist' CELLPADDING=3 CELLSPACING=1>\n";
  for (int c = 0; c < 4; ++c) stream << "<COLGROUP align=right>";
  for (int i = 0; i < 4; ++i) {
    stream << "<TR class=instancelist_" << ((i % 2 == 0) ? "a" : "b") << ">";
    for (int j = 0; j < 3; ++j) stream << "<TD>" << M.m[i][j] << "</TD>";
    stream << "</TR>";
  }
  stream << "</TABLE>\n";
}

XTextStream& operator<<(XTextStream& stream, const XMatrix43f& m) {
  m.WriteText(stream, stream.IsHtml());
  return stream;
}

/*
 * Converts rotations between quaternion, axis and angle, Euler angles and matrices, and
 * interpolates between them. Both matrix outputs share RotationRows, so they agree element for
 * element. Log and Exp move between a unit quaternion and its axis times half the angle;
 * GetSquadTangents uses them to find inner control points, which Squad then blends through three
 * Slerp calls.
 */
#include "qeb/xmath/XQuat.h"

#include <cmath>

#include "qeb/xmath/XMatrix3f.h"
#include "qeb/xmath/XMatrix4f.h"
#include "qeb/xmath/XTranscendental.h"

void XQuat::SetFromAxisAngle(float fX, float fY, float fZ, float angle) noexcept {
  float s, c;
  XMath::SinCos(angle * 0.5f, &s, &c);
  // Dividing by the axis length lets the caller pass an unnormalised axis: (0, 0, 2) with s = 1
  // gives f = 0.5 and z = 1.
  const float f = s / std::sqrt(fX * fX + fY * fY + fZ * fZ);
  x = fX * f;
  y = fY * f;
  z = fZ * f;
  w = c;
}

void XQuat::GetAxisAngle(XVector3f& axis, float& angle) const noexcept {
  const float fLenSq = x * x + y * y + z * z;
  if (fLenSq > 0.0f) {
    // w beyond [-1, 1] by rounding counts as the end of the range.
    const float fW = w > 1.0f ? 1.0f : (w < -1.0f ? -1.0f : w);
    // w is the cosine of half the angle, hence the factor 2; the result lies between 0 and a full
    // turn.
    angle = 2.0f * XMath::Acos(fW);
    const float fInv = 1.0f / std::sqrt(fLenSq);
    axis.Set(x * fInv, y * fInv, z * fInv);
  } else {
    angle = 0.0f;
    axis.Set(1.0f, 0.0f, 0.0f);
  }
}

void XQuat::SetFromEuler(float a, float b, float c) noexcept {
  XQuat qz, qy, qx;
  qz.SetFromAxisAngle(0.0f, 0.0f, 1.0f, a);
  qy.SetFromAxisAngle(0.0f, 1.0f, 0.0f, b);
  qx.SetFromAxisAngle(1.0f, 0.0f, 0.0f, c);
  *this = qz * qy * qx;
}

void XQuat::SetFromMatrix(const XMatrix4f& m) noexcept {
  const float trace = m.m11 + m.m22 + m.m33;
  if (trace > 0.0f) {
    // For a rotation matrix, trace + 1 equals 4 * w * w, so r is 2w. A positive trace keeps r
    // above 1, and the division below stays well conditioned.
    const float r = std::sqrt(trace + 1.0f);
    w = r * 0.5f;
    const float h = 0.5f / r;
    x = (m.m23 - m.m32) * h;
    y = (m.m31 - m.m13) * h;
    z = (m.m12 - m.m21) * h;
    return;
  }
  const float a[3][3] = {{m.m11, m.m12, m.m13}, {m.m21, m.m22, m.m23}, {m.m31, m.m32, m.m33}};
  // Picks the largest diagonal element, so that r is not close to zero. A half turn about y has
  // the diagonal (-1, 1, -1): i is 1, r is 2 and y becomes 1.
  int i = a[1][1] > a[0][0] ? 1 : 0;
  if (a[2][2] > a[i][i]) i = 2;
  // Keeps i, j and k in cyclic order, on which the sign of w depends.
  static constexpr int kNext[3] = {1, 2, 0};
  const int j = kNext[i];
  const int k = kNext[j];
  const float r = std::sqrt(a[i][i] - (a[j][j] + a[k][k]) + 1.0f);
  float q[3];
  q[i] = r * 0.5f;
  const float h = 0.5f / r;
  q[j] = (a[j][i] + a[i][j]) * h;
  q[k] = (a[k][i] + a[i][k]) * h;
  w = (a[j][k] - a[k][j]) * h;
  x = q[0];
  y = q[1];
  z = q[2];
}

namespace {

// Rows of the rotation matrix of q (a zero quaternion gives the identity).
void RotationRows(const XQuat& q, float r[3][3]) {
  const float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  // Dividing by the squared length gives a pure rotation even if q is not of unit length.
  const float s = n > 0.0f ? 2.0f / n : 0.0f;
  r[0][0] = 1.0f - s * (q.y * q.y + q.z * q.z);
  r[0][1] = s * (q.x * q.y + q.w * q.z);
  r[0][2] = s * (q.x * q.z - q.w * q.y);
  r[1][0] = s * (q.x * q.y - q.w * q.z);
  r[1][1] = 1.0f - s * (q.x * q.x + q.z * q.z);
  r[1][2] = s * (q.y * q.z + q.w * q.x);
  r[2][0] = s * (q.x * q.z + q.w * q.y);
  r[2][1] = s * (q.y * q.z - q.w * q.x);
  r[2][2] = 1.0f - s * (q.x * q.x + q.y * q.y);
}

}  // namespace

void XQuat::ToMatrix3f(XMatrix3f& out) const noexcept {
  float r[3][3];
  RotationRows(*this, r);
  out.Set(r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2]);
}

void XQuat::ToMatrix4f(XMatrix4f& out) const noexcept {
  out.m41 = 0.0f;
  out.m42 = 0.0f;
  out.m43 = 0.0f;
  out.m44 = 1.0f;
  ToRotationRows(out);
}

void XQuat::ToRotationRows(XMatrix4f& out) const noexcept {
  float r[3][3];
  RotationRows(*this, r);
  out.m11 = r[0][0]; out.m12 = r[0][1]; out.m13 = r[0][2]; out.m14 = 0.0f;
  out.m21 = r[1][0]; out.m22 = r[1][1]; out.m23 = r[1][2]; out.m24 = 0.0f;
  out.m31 = r[2][0]; out.m32 = r[2][1]; out.m33 = r[2][2]; out.m34 = 0.0f;
}

XQuat XQuat::Log(const XQuat& q) noexcept {
  XQuat r{q.x, q.y, q.z, 0.0f};
  // At |w| of 1 or more there is no usable angle from Acos, and the vector part is returned as it
  // came.
  if (std::fabs(q.w) < 1.0f) {
    const float theta = XMath::Acos(q.w);
    const float s = XMath::Sin(theta);
    if (std::fabs(s) >= 0.001f) {
      const float f = theta / s;
      r.x = q.x * f;
      r.y = q.y * f;
      r.z = q.z * f;
    }
  }
  return r;
}

XQuat XQuat::Exp(const XQuat& q) noexcept {
  const float theta = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
  float s, c;
  XMath::SinCos(theta, &s, &c);
  XQuat r{q.x, q.y, q.z, c};
  // For a zero vector this skips 0 / 0; for small angles s / theta is nearly 1, so the copied
  // values stand.
  if (std::fabs(s) >= 0.001f) {
    const float f = s / theta;
    r.x = q.x * f;
    r.y = q.y * f;
    r.z = q.z * f;
  }
  return r;
}

XQuat& XQuat::Slerp(XQuat& out, float t, const XQuat& q0, const XQuat& q1) noexcept {
  float c = q0.Dot(q1);
  // Rounding can push c slightly past 1; fabs keeps the square root real.
  const float s = std::sqrt(std::fabs(1.0f - c * c));
  XQuat p1 = q1;
  // q1 and -q1 are the same rotation, so negating a copy selects the shorter arc.
  if (c < 0.0f) {
    p1 = -q1;
    c = -c;
  }
  if (std::fabs(s) < 0.001f) {
    out = q0;
    return out;
  }
  const float theta = XMath::Atan2(s, c);
  // Built completely before out is written, so out may be q0 or q1. At t = 0.5 and theta of 90
  // degrees, both weights come to about 0.707 after the division by s.
  const XQuat r = q0 * XMath::Sin((1.0f - t) * theta) + p1 * XMath::Sin(t * theta);
  out = XQuat{r.x / s, r.y / s, r.z / s, r.w / s};
  return out;
}

XQuat& XQuat::Squad(XQuat& out, float t, const XQuat& q0, const XQuat& a, const XQuat& b,
                    const XQuat& q1) noexcept {
  XQuat u, v;
  Slerp(u, t, q0, q1);
  Slerp(v, t, a, b);
  // The blend weight is 0 at both ends and peaks at 0.5 for t = 0.5, so a and b bend the path
  // without moving its end points.
  return Slerp(out, 2.0f * t * (1.0f - t), u, v);
}

void XQuat::GetSquadTangents(const XQuat& q0, const XQuat& q1, const XQuat& q2, XQuat& a, XQuat& b) noexcept {
  const XQuat l1 = Log(q0.Conjugate() * q1);
  const XQuat l2 = Log(q1.Conjugate() * q2);
  // l1 and l2 describe the steps into and out of q1. If they are equal, v is zero and a and b both
  // equal q1.
  const XQuat v{(l1.x - l2.x) * 0.25f, (l1.y - l2.y) * 0.25f, (l1.z - l2.z) * 0.25f, 0.0f};
  const XQuat vn{-v.x, -v.y, -v.z, 0.0f};
  // Copies first: a or b may alias q1.
  const XQuat k = q1;
  a = k * Exp(v);
  b = k * Exp(vn);
}

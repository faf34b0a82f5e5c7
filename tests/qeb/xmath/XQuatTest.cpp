/*
 * Checks quaternion products, conversions to and from matrices, and interpolation against
 * hand-worked numbers or a second way of building the same rotation. AxisQuat supplies the inputs
 * for much of this, and Near or NearUpToSign judges results that carry rounding. Components are
 * stored x, y, z, w, with the scalar last. Each test builds its own values, so they can run in any
 * order.
 */
#include "qeb/xmath/XQuat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "qeb/xmath/XMatrix3f.h"
#include "qeb/xmath/XMatrix4f.h"

namespace {

constexpr float kQuatPi = 3.14159265f;

bool Near(const XQuat& a, const XQuat& b, float tol) {
  return std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol &&
         std::fabs(a.w - b.w) <= tol;
}
// q and -q describe the same rotation, and a matrix does not record which one it came from, so a
// quaternion read back from a matrix may have either sign.
bool NearUpToSign(const XQuat& a, const XQuat& b, float tol) { return Near(a, b, tol) || Near(a, -b, tol); }

XQuat AxisQuat(float x, float y, float z, float angle) {
  XQuat q;
  q.SetFromAxisAngle(x, y, z, angle);
  return q;
}

TEST(XQuat, HamiltonProduct) {
  const XQuat i{1, 0, 0, 0}, j{0, 1, 0, 0}, k{0, 0, 1, 0};
  EXPECT_EQ(i * j, k);
  EXPECT_EQ(j * k, i);
  EXPECT_EQ(k * i, j);
  EXPECT_EQ(j * i, -k);
  EXPECT_EQ(i * i, (XQuat{0, 0, 0, -1}));
  const XQuat p{1, 2, 3, 4}, q{-2, 0.5f, 1, 3};
  const XQuat r = p * q;
  // 3 - 8 + 2 - 1.5 = -4.5. Swapped operands would flip the cross part (2 - 1.5) and give -5.5.
  // The inputs are small binary fractions, so exact comparison holds.
  EXPECT_EQ(r.x, 1 * 3 + 4 * -2 + 2 * 1 - 3 * 0.5f);
  EXPECT_EQ(r.w, 4 * 3 - 1 * -2 - 2 * 0.5f - 3 * 1);
  EXPECT_EQ(p.Conjugate(), (XQuat{-1, -2, -3, 4}));
  EXPECT_EQ(p.Dot(q), -2 + 1 + 3 + 12.0f);
  EXPECT_EQ(2.0f * p, (XQuat{2, 4, 6, 8}));
  EXPECT_EQ(p + q - q, p);
}

TEST(XQuat, MatrixOfProductAppliesRightOperandFirst) {
  const XQuat q1 = AxisQuat(0, 0, 1, 0.7f), q2 = AxisQuat(1, 0, 0, -1.2f);
  XMatrix4f m1, m2, m12;
  q1.ToMatrix4f(m1);
  q2.ToMatrix4f(m2);
  (q1 * q2).ToMatrix4f(m12);
  // Translation sits in the fourth row, so vectors are rows and matrices apply left to right: m2 *
  // m1 turns by q2 first, just as q1 * q2 does.
  EXPECT_TRUE(m12.IsEqual(m2 * m1, 1e-6f));
}

TEST(XQuat, SameRotationAsAxisMatrix) {
  const XVector3f axis{0.48f, -0.6f, 0.64f};
  XQuat q;
  q.SetFromAxisAngle(axis.x * 3, axis.y * 3, axis.z * 3, 1.3f);  // the axis need not be unit length
  XMatrix4f fromQuat, fromAxis;
  q.ToMatrix4f(fromQuat);
  fromAxis.SetRotation(axis, 1.3f);
  EXPECT_TRUE(fromQuat.IsEqual(fromAxis, 1e-6f));
  EXPECT_EQ(fromQuat.m44, 1.0f);
  EXPECT_EQ(fromQuat.m41, 0.0f);
  XMatrix3f m3;
  q.ToMatrix3f(m3);
  // m23 changes under transposition here, so this one element also catches a 3x3 result with rows
  // and columns swapped.
  EXPECT_EQ(m3.m23, fromQuat.m23);
}

TEST(XQuat, AxisAngleRoundTrips) {
  XQuat q;
  q.SetFromAxisAngle(0, 3, 4, 2.0f);
  XVector3f axis;
  float angle;
  q.GetAxisAngle(axis, angle);
  EXPECT_NEAR(angle, 2.0f, 1e-6f);
  EXPECT_TRUE(axis.IsEqual({0, 0.6f, 0.8f}, 1e-6f));
  // The identity has a zero vector part and so no direction. The x axis with angle 0 is expected,
  // exactly, not a division by zero.
  XQuat none{0, 0, 0, 1};
  none.GetAxisAngle(axis, angle);
  EXPECT_EQ(angle, 0.0f);
  EXPECT_TRUE(axis.IsEqual({1, 0, 0}, 0.0f));
}

TEST(XQuat, EulerOrder) {
  XQuat e;
  // The first argument turns about z, the second about y and the third about x.
  e.SetFromEuler(0.8f, 0, 0);
  EXPECT_TRUE(Near(e, AxisQuat(0, 0, 1, 0.8f), 1e-7f));
  e.SetFromEuler(0.3f, -0.4f, 1.1f);
  const XQuat expect = AxisQuat(0, 0, 1, 0.3f) * AxisQuat(0, 1, 0, -0.4f) * AxisQuat(1, 0, 0, 1.1f);
  EXPECT_TRUE(Near(e, expect, 1e-7f));
  // The x rotation applies first.
  XMatrix4f m;
  e.ToMatrix4f(m);
  XMatrix4f rx, ry, rz;
  rx.SetRotation(1, 0, 0, 1.1f);
  ry.SetRotation(0, 1, 0, -0.4f);
  rz.SetRotation(0, 0, 1, 0.3f);
  // The matrix product runs in the reverse order of the quaternion product above.
  EXPECT_TRUE(m.IsEqual(rx * ry * rz, 1e-6f));
}

TEST(XQuat, MatrixRoundTripThroughEveryBranch) {
  // The trace of the rotation part is 4w² - 1, with w = cos(angle / 2). At 0.9 it is about 2.24;
  // at 3.0, w is about 0.07 and the trace about -0.98, where dividing by w would magnify rounding.
  const XQuat cases[] = {
      AxisQuat(0.48f, -0.6f, 0.64f, 0.9f),  // positive trace
      AxisQuat(1, 0.1f, 0.05f, 3.0f),       // x dominant
      AxisQuat(0.1f, 1, -0.05f, 3.0f),      // y dominant
      AxisQuat(0.05f, -0.1f, 1, 3.0f),      // z dominant
      AxisQuat(0, 0, 1, kQuatPi),               // exact half turn
  };
  for (const XQuat& q : cases) {
    XMatrix4f m;
    q.ToMatrix4f(m);
    XQuat back;
    back.SetFromMatrix(m);
    EXPECT_TRUE(NearUpToSign(back, q, 1e-5f)) << q.x << " " << q.y << " " << q.z << " " << q.w;
  }
}

TEST(XQuat, ZeroQuaternionGivesIdentity) {
  XMatrix4f m;
  // The translation is put in first to show that ToMatrix4f overwrites the fourth row too, unlike
  // ToRotationRows.
  m.SetTranslation(5, 5, 5);
  XQuat{0, 0, 0, 0}.ToMatrix4f(m);
  EXPECT_TRUE(m.IsEqual(XMatrix4f::c_Identity, 0.0f));
}

TEST(XQuat, RotationRowsKeepFourthRow) {
  XMatrix4f m;
  m.SetTranslation(7, 8, 9);
  // A value other than 1, so that a fourth row reset to identity would show.
  m.m44 = 2.0f;
  AxisQuat(0, 1, 0, 0.5f).ToRotationRows(m);
  EXPECT_EQ(m.m41, 7.0f);
  EXPECT_EQ(m.m44, 2.0f);
  EXPECT_EQ(m.m14, 0.0f);
  EXPECT_NEAR(m.m11, std::cos(0.5f), 1e-6f);
}

TEST(XQuat, SlerpEnds) {
  // The dot product is cos(0.1) * cos(0.7), about 0.76, so the first two calls need no sign flip.
  const XQuat q0 = AxisQuat(0, 0, 1, 0.2f), q1 = AxisQuat(0, 1, 0, 1.4f);
  XQuat out;
  EXPECT_TRUE(Near(XQuat::Slerp(out, 0.0f, q0, q1), q0, 1e-6f));
  EXPECT_TRUE(Near(XQuat::Slerp(out, 1.0f, q0, q1), q1, 1e-6f));
  // Negative dot product: the end is -q1 (the shorter arc).
  EXPECT_TRUE(Near(XQuat::Slerp(out, 1.0f, q0, -q1), q1, 1e-6f));
  // Antiparallel inputs give q0.
  EXPECT_EQ(XQuat::Slerp(out, 0.5f, q0, -q0), q0);
  // Halfway about one axis is half the angle.
  XQuat mid;
  XQuat::Slerp(mid, 0.5f, AxisQuat(0, 0, 1, 0.2f), AxisQuat(0, 0, 1, 1.0f));
  EXPECT_TRUE(Near(mid, AxisQuat(0, 0, 1, 0.6f), 1e-6f));
}

TEST(XQuat, LogExpAndSquad) {
  const XQuat q = AxisQuat(0.6f, 0, 0.8f, 1.2f);
  const XQuat l = XQuat::Log(q);
  EXPECT_EQ(l.w, 0.0f);
  // The logarithm is the unit axis times half the angle: 1.2 / 2 = 0.6.
  EXPECT_NEAR(std::sqrt(l.x * l.x + l.y * l.y + l.z * l.z), 0.6f, 1e-6f);
  EXPECT_TRUE(Near(XQuat::Exp(l), q, 1e-6f));
  EXPECT_EQ(XQuat::Log(XQuat{0, 0, 0, 1}), (XQuat{0, 0, 0, 0}));

  // Seen from q1 the neighbours lie at half-angles -0.25 and +0.25 about z, so their logarithms
  // cancel and leave no bend in the tangents.
  const XQuat q0 = AxisQuat(0, 0, 1, 0.0f), q1 = AxisQuat(0, 0, 1, 0.5f), q2 = AxisQuat(0, 0, 1, 1.0f);
  XQuat a, b;
  XQuat::GetSquadTangents(q0, q1, q2, a, b);
  // Equal steps about one axis: the tangents are the key itself.
  EXPECT_TRUE(Near(a, q1, 1e-6f));
  EXPECT_TRUE(Near(b, q1, 1e-6f));
  XQuat out;
  EXPECT_TRUE(Near(XQuat::Squad(out, 0.0f, q0, a, b, q2), q0, 1e-6f));
  EXPECT_TRUE(Near(XQuat::Squad(out, 1.0f, q0, a, b, q2), q2, 1e-6f));
}

}  // namespace

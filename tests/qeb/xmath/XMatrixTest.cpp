// XMatrix3f, XMatrix43f and XMatrix4f: conventions, products, inverses and
// the Pre/Post operations against explicit products.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xmath/XMatrix3f.h"
#include "qeb/xmath/XMatrix43f.h"
#include "qeb/xmath/XMatrix4f.h"

namespace {

constexpr float kPi = 3.14159265f;

// A general matrix: the fourth column is not 0, 0, 0, 1, so shortcuts for affine input show up as
// wrong results. k makes several different samples from one pattern.
XMatrix4f Sample4(float k) {
  return XMatrix4f{1.0f + k, 2.0f, -1.0f, 0.5f, 0.25f, 3.0f - k, 1.5f, -2.0f,
                   -1.0f, 0.75f, 2.0f * k, 1.0f, 4.0f, -3.0f, 0.5f, 2.0f};
}

// The axis has unit length (0.36 + 0.64 = 1), so the upper 3x3 part is orthonormal. Rotation comes
// first in the product, which leaves the fourth row as exactly 3, -2, 5; the other order would
// rotate the translation too.
XMatrix4f RigidTransform() {
  XMatrix4f r;
  r.SetRotation(XVector3f{0.6f, 0.0f, 0.8f}, 0.7f);
  XMatrix4f t;
  t.SetTranslation(3.0f, -2.0f, 5.0f);
  return r * t;
}

// Holds the same transform as RigidTransform, so 4x3 and 4x4 results can be compared.
XMatrix43f Rigid43() {
  XMatrix43f m;
  m.Set(RigidTransform());
  return m;
}

// Reference product without any shortcut.
XMatrix4f Product(const XMatrix4f& a, const XMatrix4f& b) {
  // The copies assume sixteen floats in row order, m11, m12 and so on, with element (i, j) at i *
  // 4 + j.
  float A[16], B[16], R[16];
  std::memcpy(A, &a, sizeof(A));
  std::memcpy(B, &b, sizeof(B));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // Sums in double and rounds once, so the result can differ in the last bits from a float
      // product; comparisons with it need a tolerance.
      double s = 0;
      for (int k = 0; k < 4; ++k) s += double(A[i * 4 + k]) * double(B[k * 4 + j]);
      R[i * 4 + j] = static_cast<float>(s);
    }
  XMatrix4f r;
  std::memcpy(&r, R, sizeof(R));
  return r;
}

// Written for row vectors: row i is where axis i goes. At a quarter turn row two becomes (0, 0,
// 1), so y turns to z.
XMatrix4f RotX(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return XMatrix4f{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
}
// The signs are the other way round from RotX and RotZ: a positive turn takes z towards x, so a
// quarter turn makes row three (1, 0, 0).
XMatrix4f RotY(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return XMatrix4f{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
}
XMatrix4f RotZ(float a) {
  const float c = std::cos(a), s = std::sin(a);
  return XMatrix4f{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

XMatrix3f Upper3(const XMatrix4f& m) {
  XMatrix3f r;
  r.Set(m.m11, m.m12, m.m13, m.m21, m.m22, m.m23, m.m31, m.m32, m.m33);
  return r;
}

// --- conventions --------------------------------------------------------------

TEST(XMatrix4f, RowVectorsTranslationInFourthRow) {
  XMatrix4f t;
  t.SetTranslation(1.0f, 2.0f, 3.0f);
  EXPECT_EQ(t.m41, 1.0f);
  EXPECT_EQ(t.m42, 2.0f);
  EXPECT_EQ(t.m43, 3.0f);
  EXPECT_EQ(t.m44, 1.0f);
  EXPECT_EQ(t.m14, 0.0f);
  EXPECT_TRUE(t.TransformPoint({1, 1, 1}).IsEqual({2, 3, 4}, 0.0f));
  // A vector is a direction: the translation does not reach it, while a point is treated as having
  // w = 1.
  EXPECT_TRUE(t.TransformVector({1, 1, 1}).IsEqual({1, 1, 1}, 0.0f));
  const XVector4f p = XVector4f{1, 1, 1, 1} * t;
  EXPECT_TRUE(p.IsEqual({2, 3, 4, 1}, 0.0f));
}

TEST(XMatrix4f, PositiveZRotationTurnsXTowardsY) {
  XMatrix4f r;
  r.SetRotation(0.0f, 0.0f, 1.0f, kPi / 2);
  EXPECT_TRUE(r.TransformVector({1, 0, 0}).IsEqual({0, 1, 0}, 1e-6f));
  EXPECT_TRUE(r.TransformVector({0, 1, 0}).IsEqual({-1, 0, 0}, 1e-6f));
  EXPECT_TRUE(r.IsEqual(RotZ(kPi / 2), 1e-6f));
  XMatrix4f rx, ry;
  rx.SetRotation(1.0f, 0.0f, 0.0f, 0.3f);
  ry.SetRotation(0.0f, 1.0f, 0.0f, 0.3f);
  EXPECT_TRUE(rx.IsEqual(RotX(0.3f), 1e-6f));
  EXPECT_TRUE(ry.IsEqual(RotY(0.3f), 1e-6f));
}

TEST(XMatrix4f, ProductAppliesLeftOperandFirst) {
  XMatrix4f rot, tr;
  rot.SetRotation(0.0f, 0.0f, 1.0f, kPi / 2);
  tr.SetTranslation(10.0f, 0.0f, 0.0f);
  // Rotate, then translate: (1,0,0) -> (0,1,0) -> (10,1,0).
  EXPECT_TRUE((rot * tr).TransformPoint({1, 0, 0}).IsEqual({10, 1, 0}, 1e-5f));
  // Translate, then rotate: (1,0,0) -> (11,0,0) -> (0,11,0).
  EXPECT_TRUE((tr * rot).TransformPoint({1, 0, 0}).IsEqual({0, 11, 0}, 1e-5f));
}

TEST(XMatrix4f, ProductMatchesReferenceAndAllowsAliasing) {
  const XMatrix4f a = Sample4(0.5f), b = Sample4(-1.25f);
  XMatrix4f r;
  r.SetProduct(a, b);
  EXPECT_TRUE(r.IsEqual(Product(a, b), 1e-5f));
  // The target is also an operand here and below. Writing elements while still reading them would
  // spoil later sums, so the zero tolerance asks for the very result of the separate target.
  XMatrix4f self = a;
  self.SetProduct(self, b);
  EXPECT_TRUE(self.IsEqual(r, 0.0f));
  self = b;
  self.SetProduct(a, self);
  EXPECT_TRUE(self.IsEqual(r, 0.0f));

  XMatrix43f a43;
  a43.Set(RigidTransform());
  XMatrix4f r43;
  r43.SetProduct(a43, b);
  EXPECT_TRUE(r43.IsEqual(Product(RigidTransform(), b), 1e-5f));
}

// The product's elements are exactly the left-to-right float sums
// a_i1 b_1j + a_i2 b_2j + a_i3 b_3j + a_i4 b_4j, whatever instructions do it.
TEST(XMatrix4f, ProductIsBitExact) {
  const XMatrix4f a = Sample4(0.3f), b = Sample4(-0.7f);
  float A[16], B[16], R[16];
  std::memcpy(A, &a, sizeof(A));
  std::memcpy(B, &b, sizeof(B));
  const XMatrix4f r = a * b;
  std::memcpy(R, &r, sizeof(R));
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // Float addition is not associative, so the grouping of this expression is part of the
      // check.
      const float e = A[i * 4] * B[j] + A[i * 4 + 1] * B[4 + j] + A[i * 4 + 2] * B[8 + j] + A[i * 4 + 3] * B[12 + j];
      EXPECT_EQ(R[i * 4 + j], e) << i << "," << j;
    }
}

TEST(XMatrix4f, TransposeAndScale) {
  const XMatrix4f a = Sample4(1.0f);
  XMatrix4f t;
  t.SetTranspose(a);
  EXPECT_EQ(t.m12, a.m21);
  EXPECT_EQ(t.m41, a.m14);
  EXPECT_EQ(t.m34, a.m43);
  XMatrix4f s;
  s.SetScale(2.0f, 3.0f, 4.0f);
  EXPECT_TRUE(s.IsEqual(XMatrix4f{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}, 0.0f));
  XMatrix4f m = RigidTransform();
  // PreScale multiplies the rows, which have unit length in a rigid transform, so the scale read
  // back is the factors themselves.
  m.PreScale(2.0f, 3.0f, 4.0f);
  XVector3f scale;
  m.GetScale(scale);
  EXPECT_TRUE(scale.IsEqual({2, 3, 4}, 1e-5f));
}

// --- determinant, adjugate and inverses ---------------------------------------

TEST(XMatrix4f, AdjointTimesMatrixIsDeterminantTimesIdentity) {
  const XMatrix4f a = Sample4(0.5f);
  XMatrix4f adj;
  adj.SetAdjoint(a);
  const float det = a.GetDeterminant();
  XMatrix4f expect;
  expect.SetScale(det, det, det);
  // SetScale leaves m44 at 1, but det times the identity needs det there as well.
  expect.m44 = det;
  EXPECT_TRUE((adj * a).IsEqual(expect, 1e-3f));
  EXPECT_NEAR(XMatrix4f{}.GetDeterminant(), 1.0f, 0.0f);
  XMatrix4f s;
  s.SetScale(2.0f, 3.0f, 4.0f);
  EXPECT_EQ(s.GetDeterminant(), 24.0f);
}

TEST(XMatrix4f, InverseOfGeneralMatrix) {
  const XMatrix4f a = Sample4(0.5f);
  XMatrix4f inv;
  ASSERT_EQ(inv.SetInverse(a), S_OK);
  EXPECT_TRUE((a * inv).IsEqual(XMatrix4f::c_Identity, 1e-5f));
  EXPECT_TRUE((inv * a).IsEqual(XMatrix4f::c_Identity, 1e-5f));
  XMatrix4f self = a;
  ASSERT_EQ(self.SetInverse(self), S_OK);
  EXPECT_TRUE(self.IsEqual(inv, 0.0f));
}

TEST(XMatrix4f, InverseOfSingularMatrixFails) {
  XMatrix4f singular = Sample4(0.5f);
  // Row three becomes twice row one. Doubling a float is exact, so the rows are truly dependent
  // and the determinant is 0 in exact arithmetic.
  singular.m31 = singular.m11 * 2.0f;
  singular.m32 = singular.m12 * 2.0f;
  singular.m33 = singular.m13 * 2.0f;
  singular.m34 = singular.m14 * 2.0f;
  XMatrix4f out;
  EXPECT_EQ(out.SetInverse(singular), E_FAIL);
  XMatrix4f adj;
  adj.SetAdjoint(singular);
  EXPECT_TRUE(out.IsEqual(adj, 0.0f)) << "the undivided adjugate is left behind";
  XMatrix4f zero;
  zero.SetScale(0.0f, 0.0f, 0.0f);
  EXPECT_EQ(out.SetInverse(zero), E_FAIL);
}

TEST(XMatrix4f, AffineInverse) {
  const XMatrix4f m = RigidTransform();
  XMatrix4f inv;
  ASSERT_EQ(inv.SetAffineInverse(m), S_OK);
  EXPECT_TRUE((m * inv).IsEqual(XMatrix4f::c_Identity, 1e-5f));
  EXPECT_EQ(inv.m14, 0.0f);
  EXPECT_EQ(inv.m44, 1.0f);
  XMatrix4f general;
  ASSERT_EQ(general.SetInverse(m), S_OK);
  EXPECT_TRUE(inv.IsEqual(general, 1e-5f));
}

TEST(XMatrix4f, AffineInverseRefusesProjectiveColumn) {
  XMatrix4f m = RigidTransform();
  m.m34 = 0.002f;
  // Filled with recognisable values, so that a write before the refusal shows up in the
  // comparison.
  XMatrix4f out = Sample4(3.0f);
  const XMatrix4f before = out;
  EXPECT_EQ(out.SetAffineInverse(m), E_INVALIDARG);
  EXPECT_TRUE(out == before) << "nothing written";
  m.m34 = 0.0009f;
  EXPECT_EQ(out.SetAffineInverse(m), S_OK) << "within 0.001 counts as affine";
  // Puts the column right again, so that only m44, off by 0.01, causes the refusal.
  m.m34 = 0.0f;
  m.m44 = 1.01f;
  EXPECT_EQ(out.SetAffineInverse(m), E_INVALIDARG);
}

// --- Pre and Post operations ---------------------------------------------------

TEST(XMatrix4f, PostAndPreOperationsEqualExplicitProducts) {
  const XMatrix4f a = Sample4(0.5f);
  struct Case {
    const char* name;
    void (XMatrix4f::*op)(float);
    XMatrix4f (*rot)(float);
    bool post;
  };
  const Case cases[] = {
      {"PostRotateX", &XMatrix4f::PostRotateX, RotX, true}, {"PostRotateY", &XMatrix4f::PostRotateY, RotY, true},
      {"PostRotateZ", &XMatrix4f::PostRotateZ, RotZ, true}, {"PreRotateX", &XMatrix4f::PreRotateX, RotX, false},
      {"PreRotateY", &XMatrix4f::PreRotateY, RotY, false},  {"PreRotateZ", &XMatrix4f::PreRotateZ, RotZ, false},
  };
  for (const Case& c : cases) {
    XMatrix4f m = a;
    (m.*c.op)(0.4f);
    // With row vectors the right factor acts last, so Post puts the rotation on the right and Pre
    // on the left.
    const XMatrix4f expect = c.post ? Product(a, c.rot(0.4f)) : Product(c.rot(0.4f), a);
    EXPECT_TRUE(m.IsEqual(expect, 1e-5f)) << c.name;
  }

  XMatrix4f T, S;
  T.SetTranslation(1.5f, -2.0f, 0.5f);
  S.SetScale(2.0f, 3.0f, 0.5f);
  XMatrix4f m = a;
  m.PostTranslate(1.5f, -2.0f, 0.5f);
  EXPECT_TRUE(m.IsEqual(Product(a, T), 1e-5f)) << "PostTranslate";
  m = a;
  m.PostScale(2.0f, 3.0f, 0.5f);
  EXPECT_TRUE(m.IsEqual(Product(a, S), 1e-5f)) << "PostScale";

  // The Pre forms of translation and scale are defined for affine matrices.
  const XMatrix4f affine = RigidTransform();
  m = affine;
  m.PreTranslate(1.5f, -2.0f, 0.5f);
  EXPECT_TRUE(m.IsEqual(Product(T, affine), 1e-5f)) << "PreTranslate";
  m = affine;
  m.PreScale(2.0f, 3.0f, 0.5f);
  EXPECT_TRUE(m.IsEqual(Product(S, affine), 1e-5f)) << "PreScale";
}

TEST(XMatrix4f, IsEqualUsesTolerancePerElement) {
  XMatrix4f a, b;
  b.m43 = 0.05f;
  // A difference equal to the tolerance still counts as equal here, unlike in XMath::IsNearlyZero,
  // where the bound is excluded.
  EXPECT_TRUE(a.IsEqual(b, 0.05f));
  EXPECT_FALSE(a.IsEqual(b, 0.049f));
}

// --- XMatrix3f -----------------------------------------------------------------

TEST(XMatrix3f, RotationUsesFastSinCosAndAxisFormula) {
  XMatrix3f r;
  r.SetRotation(0.0f, 0.0f, 1.0f, kPi / 2);
  EXPECT_TRUE((XVector3f{1, 0, 0} * r).IsEqual({0, 1, 0}, 1e-4f));
  // Same as the 4x4 rotation up to the fast sine's error.
  XMatrix4f r4;
  // Unit length: 0.2304 + 0.36 + 0.4096 = 1, which the axis formula needs.
  const XVector3f axis{0.48f, 0.6f, 0.64f};
  r4.SetRotation(axis, 1.1f);
  r.SetRotation(axis, 1.1f);
  EXPECT_TRUE(r.IsEqual(Upper3(r4), 1e-3f));
  // Exactly the FastSinCos values in the formula.
  float s, c;
  XMath::FastSinCos(1.1f, &s, &c);
  EXPECT_EQ(r.m11, (1.0f - c) * axis.x * axis.x + c);
  EXPECT_EQ(r.m12, (1.0f - c) * axis.x * axis.y + s * axis.z);
}

TEST(XMatrix3f, InverseProductTransposeAndDeterminant) {
  XMatrix3f a;
  a.Set(2, 1, 0, 0, 1, 3, 1, 0, 1);
  EXPECT_EQ(a.GetDeterminant(), 5.0f);
  XMatrix3f inv;
  EXPECT_EQ(inv.SetInverse(a), S_OK);
  EXPECT_TRUE((a * inv).IsEqual(XMatrix3f::c_Identity, 1e-6f));
  XMatrix3f t;
  t.SetTranspose(a);
  EXPECT_EQ(t.m12, a.m21);
  EXPECT_EQ(t.m31, a.m13);
  XMatrix3f singular;
  // Row two is twice row one, so the determinant is 0 and the division leaves m11 without a finite
  // value. A caller that may have a singular matrix has to test the determinant itself.
  singular.Set(1, 2, 3, 2, 4, 6, 0, 0, 1);
  EXPECT_EQ(inv.SetInverse(singular), S_OK) << "no check: always S_OK";
  EXPECT_FALSE(std::isfinite(inv.m11));
}

TEST(XMatrix3f, PrePostOperations) {
  XMatrix3f a;
  a.Set(2, 1, 0.5f, -1, 1, 3, 1, 0.25f, 1);
  // Elements up to about 3 in size, FastSinCos error up to about 5e-4.
  const XMatrix4f A4{a.m11, a.m12, a.m13, 0, a.m21, a.m22, a.m23, 0, a.m31, a.m32, a.m33, 0, 0, 0, 0, 1};
  XMatrix3f m = a;
  m.PostRotateY(0.7f);
  EXPECT_TRUE(m.IsEqual(Upper3(Product(A4, RotY(0.7f))), 3e-3f));
  m = a;
  m.PreRotateX(0.7f);
  EXPECT_TRUE(m.IsEqual(Upper3(Product(RotX(0.7f), A4)), 3e-3f));
  m = a;
  m.PreRotateZ(-0.7f);
  EXPECT_TRUE(m.IsEqual(Upper3(Product(RotZ(-0.7f), A4)), 3e-3f));
  m = a;
  m.PostRotate({0.1f, 0.2f, 0.3f});
  // The three angles apply in the order z, x, y, whatever their order in the argument.
  EXPECT_TRUE(m.IsEqual(Upper3(Product(Product(Product(A4, RotZ(0.3f)), RotX(0.1f)), RotY(0.2f))), 3e-3f));
  m = a;
  m.PostScale(2, 3, 4);
  // Scaling on the right multiplies columns: m12 is in column two and takes 3, m31 in column one
  // and takes 2.
  EXPECT_EQ(m.m12, a.m12 * 3);
  EXPECT_EQ(m.m31, a.m31 * 2);
  m = a;
  m.PreScale(2, 3, 4);
  // Scaling on the left multiplies rows: m12 takes row one's 2, m31 row three's 4.
  EXPECT_EQ(m.m12, a.m12 * 2);
  EXPECT_EQ(m.m31, a.m31 * 4);
}

TEST(XMatrix3f, IsOrthonormal) {
  EXPECT_TRUE(XMatrix3f::c_Identity.IsOrthonormal());
  XMatrix3f p;
  p.Set(0, 1, 0, 0, 0, 1, 1, 0, 0);
  EXPECT_TRUE(p.IsOrthonormal());
  // Row one becomes (0.001, 1, 0), whose dot product with row three (1, 0, 0) is 0.001, too much
  // to pass.
  p.m11 = 1e-3f;
  EXPECT_FALSE(p.IsOrthonormal());
  XMatrix3f s;
  s.SetScale(1, 2, 1);
  EXPECT_FALSE(s.IsOrthonormal());
}

TEST(XMatrix3f, AxisAngleEdgeCases) {
  XVector3f axis;
  float angle = -1;
  XMatrix3f::c_Identity.GetAxisAngle(axis, angle);
  // A zero turn has no axis of its own; x is the agreed answer.
  EXPECT_EQ(angle, 0.0f);
  EXPECT_TRUE(axis.IsEqual({1, 0, 0}, 0.0f));

  XMatrix3f half;
  // At a half turn the matrix is symmetric, so the differences across the diagonal that give the
  // axis at other angles are 0. The diagonal has to supply it: m22 = 2 * y * y - 1 = 1 gives y =
  // 1.
  half.Set(-1, 0, 0, 0, 1, 0, 0, 0, -1);  // a half turn about y
  half.GetAxisAngle(axis, angle);
  EXPECT_NEAR(angle, kPi, 1e-6f);
  EXPECT_TRUE(axis.IsEqual({0, 1, 0}, 1e-6f));

  // A half turn about (1, -1, 0) / sqrt(2), built exactly.
  XMatrix3f diag;
  // The off-diagonal -1 equals 2 * x * y, so x and y must have opposite signs. The negated axis
  // describes the same half turn; the checks expect the one with positive x.
  diag.Set(0, -1, 0, -1, 0, 0, 0, 0, -1);
  diag.GetAxisAngle(axis, angle);
  EXPECT_NEAR(angle, kPi, 1e-6f);
  EXPECT_GT(axis.x, 0.0f);
  EXPECT_LT(axis.y, 0.0f);
  EXPECT_NEAR(axis.x, 0.70710678f, 1e-6f);
  EXPECT_NEAR(axis.z, 0.0f, 1e-6f);
}

TEST(XMatrix3f, AxisAngleRoundTrips) {
  const XVector3f axes[] = {{1, 0, 0}, {0, 0.6f, 0.8f}, {0.48f, -0.6f, 0.64f}, {-0.36f, 0.48f, 0.8f}};
  for (const XVector3f& a : axes) {
    // The angles stay below pi: a larger turn about an axis is the same as a smaller one about the
    // reversed axis, and would not come back as given.
    for (float angle : {0.2f, 1.0f, 2.5f, 3.1f}) {
      XMatrix4f exact;
      exact.SetRotation(a, angle);
      XVector3f axis;
      float got;
      Upper3(exact).GetAxisAngle(axis, got);
      EXPECT_NEAR(got, angle, 1e-4f);
      EXPECT_TRUE(axis.IsEqual(a, 1e-4f)) << angle;
      // Rebuilt through the fast rotation, the matrix is close to the original.
      XMatrix3f back;
      back.SetRotation(axis, got);
      EXPECT_TRUE(back.IsEqual(Upper3(exact), 1e-3f)) << angle;
    }
  }
}

// --- XMatrix43f ---------------------------------------------------------------

TEST(XMatrix43f, ProductMatchesFourByFour) {
  const XMatrix43f a = Rigid43();
  XMatrix43f b;
  b.SetRotation(XVector3f{0, 1, 0}, 0.5f);
  b.PostScale(2, 2, 2);
  b.Translate(1, 2, 3);
  XMatrix43f r;
  r.SetProduct(a, b);
  XMatrix4f b4;
  b4.SetProduct(b, XMatrix4f::c_Identity);
  XMatrix4f expect;
  expect.SetProduct(a, b4);
  XMatrix43f expect43;
  expect43.Set(expect);
  EXPECT_TRUE(r.IsEqual(expect43, 1e-5f));
  const XVector3f p{1, -2, 0.5f};
  EXPECT_TRUE((p * r).IsEqual((p * a) * b, 1e-5f));
}

TEST(XMatrix43f, OrthonormalInverseEqualsGeneralInverse) {
  const XMatrix43f m = Rigid43();
  XMatrix43f ortho, general;
  // The shortcut and the general inverse can agree because m is rigid, its rotation rows being
  // orthonormal.
  ortho.SetInverseOrthonormal(m);
  EXPECT_EQ(general.SetInverse(m), S_OK);
  EXPECT_TRUE(ortho.IsEqual(general, 1e-5f));
  XMatrix43f back;
  back.SetProduct(m, ortho);
  EXPECT_TRUE(back.IsIdentity(1e-5f));
  XMatrix43f inPlace = m;
  inPlace.InvertOrthonormal();
  EXPECT_TRUE(inPlace.IsEqual(ortho, 0.0f));
}

TEST(XMatrix43f, BuildersAndOperations) {
  XMatrix43f t;
  t.SetTranslation(1, 2, 3);
  EXPECT_TRUE((XVector3f{1, 1, 1} * t).IsEqual({2, 3, 4}, 0.0f));
  XMatrix43f s;
  s.SetScale(2, 3, 4);
  EXPECT_TRUE((XVector3f{1, 1, 1} * s).IsEqual({2, 3, 4}, 0.0f));
  EXPECT_TRUE(XMatrix43f::c_Identity.IsIdentity(0.0f));
  EXPECT_FALSE(t.IsIdentity(0.5f));

  // PreTranslate is T * this: translation moved along the rows of R.
  XMatrix43f m;
  m.SetScale(2, 2, 2);
  m.PreTranslate(1, 0, 0);
  EXPECT_TRUE((XVector3f{0, 0, 0} * m).IsEqual({2, 0, 0}, 0.0f));
  // PostScale scales the translation, PreScale does not.
  m.SetTranslation(1, 1, 1);
  m.PostScale(2, 3, 4);
  EXPECT_TRUE(m.GetTranslation().IsEqual({2, 3, 4}, 0.0f));
  m.SetTranslation(1, 1, 1);
  m.PreScale(2, 3, 4);
  EXPECT_TRUE(m.GetTranslation().IsEqual({1, 1, 1}, 0.0f));
  // SetTranslation builds the whole matrix anew, so the earlier scale of 2 and the PostScale are
  // gone and only the last factor 3 is left; otherwise this would be 2 * 3 * 3 = 18.
  EXPECT_EQ(m.m22, 3.0f);

  XMatrix3f r;
  r.SetRotation(XVector3f{0, 0, 1}, 0.5f);
  m.Set(r, {4, 5, 6});
  EXPECT_TRUE(m.GetRotation().IsEqual(r, 0.0f));
  EXPECT_EQ(m.m43, 6.0f);
  XMatrix43f viaRotation;
  viaRotation.SetRotation(0, 0, 1, 0.5f);
  // Equal at zero tolerance, so both SetRotation forms must use the same sine and cosine.
  EXPECT_TRUE(viaRotation.GetRotation().IsEqual(r, 0.0f));
}

}  // namespace

/*
 * Checks the memory layout, normalising and per-component arithmetic of the small vector, colour,
 * normal and coordinate types. Expected values are worked by hand, and a capture object records
 * the assertion raised by normalising a zero vector.
 */
#include <gtest/gtest.h>

#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xmath/XNormal.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xmath/XVector3.h"
#include "qeb/xmath/XVector4.h"

namespace {

TEST(XVector, LayoutsHaveNoGaps) {
  // The last member's offset reveals padding before it: two 4-byte floats precede z, so 8.
  EXPECT_EQ(offsetof(XVector3f, z), 8u);
  EXPECT_EQ(offsetof(XVector4s, w), 6u);
  EXPECT_EQ(offsetof(XVector3b, z), 2u);
  EXPECT_EQ(offsetof(XColor4ub, a), 3u);
  EXPECT_EQ(offsetof(XNormal4s, w), 6u);
  EXPECT_EQ(offsetof(XCoord4b, w), 3u);
}

TEST(XVector2f, NormaliseReportsZeroVector) {
  XVector2f v{3, 4};
  v.Normalise();
  EXPECT_FLOAT_EQ(v.x, 0.6f);
  EXPECT_FLOAT_EQ(v.y, 0.8f);
  // The capture must exist before the failing call to record it.
  QebAssertCapture capture;
  XVector2f zero{0, 0};
  zero.Normalise();
  // ASSERT stops here on a wrong count, since the next line reads record 0.
  ASSERT_EQ(capture.Count(), 1u);
  EXPECT_EQ(capture.Records()[0].strExpression, "x * x + y * y != 0.0f");
  EXPECT_EQ(zero.x, 0.0f);
}

TEST(XVector3f, SafeNormalise) {
  XVector3f v{0, 3, 4};
  v.SafeNormalise();
  EXPECT_TRUE(v.IsEqual({0, 0.6f, 0.8f}, 1e-7f));
  XVector3f tiny{1e-4f, 0, 0};  // squared length 1e-8
  tiny.SafeNormalise();
  EXPECT_EQ(tiny, (XVector3f{1, 0, 0}));
  XVector3f small{2e-3f, 0, 0};  // squared length 4e-6: normalised
  small.SafeNormalise();
  EXPECT_TRUE(small.IsEqual({1, 0, 0}, 1e-6f));
  // A negative input proves the direction is kept; a fixed x axis would also satisfy the positive
  // case.
  XVector3f neg{-2e-3f, 0, 0};
  neg.SafeNormalise();
  EXPECT_TRUE(neg.IsEqual({-1, 0, 0}, 1e-6f));
}

TEST(XVector3f, Arithmetic) {
  const XVector3f a{1, 2, 3}, b{4, 5, 6};
  EXPECT_EQ(a.Dot(b), 32.0f);
  // 2*6 - 3*5 = -3, 3*4 - 1*6 = 6, 1*5 - 2*4 = -3.
  EXPECT_EQ(a.Cross(b), (XVector3f{-3, 6, -3}));
  EXPECT_EQ(a + b, (XVector3f{5, 7, 9}));
  EXPECT_EQ(b - a, (XVector3f{3, 3, 3}));
  EXPECT_EQ(2.0f * a, (XVector3f{2, 4, 6}));
  EXPECT_TRUE(a.IsEqual({1.1f, 2, 3}, 0.11f));
  EXPECT_FALSE(a.IsEqual({1.1f, 2, 3}, 0.09f));
}

TEST(XVectorShort, SetMaxAndSetMinPerComponent) {
  XVector4s v{1, -5, 7, 0};
  v.SetMax({2, -6, 7, -1});
  EXPECT_EQ(v, (XVector4s{2, -5, 7, 0}));
  v.SetMin({0, -5, 8, -3});
  EXPECT_EQ(v, (XVector4s{0, -5, 7, -3}));
  // The 16-bit extremes expose comparison by a narrowed subtraction: 32767 - (-1) does not fit.
  XVector3s s{-32768, 32767, 0};
  s.SetMax({0, 0, 1});
  EXPECT_EQ(s, (XVector3s{0, 32767, 1}));
  s.SetMin({-1, -1, -1});
  EXPECT_EQ(s, (XVector3s{-1, -1, -1}));
}

}  // namespace

/*
 * Checks the fast sine and cosine, the inverse square root, the scalar helpers and the polynomial
 * approximations against fixed values and against more exact functions. FastSinCos gets the
 * closest look: an angle becomes a 16-bit phase, the phase picks a quarter turn and a sign, and a
 * plain scalar copy of those steps must agree bit for bit. The other routines are held to exact
 * values or to error bounds, each over the range given beside it.
 */
#include "qeb/xmath/XMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "qeb/xmath/XTranscendental.h"

namespace {

// Comparing bit patterns tells +0 from -0 and lets equal NaNs match, neither of which float ==
// does; memcpy reads the pattern without breaking the aliasing rules.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

TEST(XMathFastSinCos, FixedPoints) {
  float s = 9.0f, c = 9.0f;
  XMath::FastSinCos(0.0f, &s, &c);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(c, 1.0f);

  // The phase is 49152, a quarter turn past 32768, so the remaining angle is 0 and the cosine
  // comes out as -S(0), which is -0.
  XMath::FastSinCos(XMath::kHalfPi, &s, &c);
  EXPECT_EQ(s, 1.0f);
  EXPECT_EQ(c, 0.0f);
  EXPECT_TRUE(std::signbit(c)) << "cosine of a quarter turn is -0";

  XMath::FastSinCos(XMath::kPi, &s, &c);
  EXPECT_LT(std::fabs(s), 1e-4f);
  EXPECT_NEAR(c, -1.0f, 1e-4f);

  XMath::FastSinCos(-XMath::kHalfPi, &s, &c);
  EXPECT_NEAR(s, -1.0f, 1e-4f);
  EXPECT_NEAR(c, 0.0f, 1e-4f);
}

TEST(XMathFastSinCos, PhaseOfZeroIsHalfTurn) {
  EXPECT_EQ(XMath::AngleToPhase(0.0f), 32768u);
  EXPECT_EQ(XMath::AngleToPhase(-XMath::kPi), 0u);
}

TEST(XMathFastSinCos, FullTurnGivesSamePhaseAndResult) {
  for (float a : {0.0f, 0.5f, 1.0f, -2.0f, 2.5f, -3.0f}) {
    SCOPED_TRACE(a);
    EXPECT_EQ(XMath::AngleToPhase(a), XMath::AngleToPhase(a + XMath::kTwoPi));
    float s1, c1, s2, c2;
    XMath::FastSinCos(a, &s1, &c1);
    XMath::FastSinCos(a + XMath::kTwoPi, &s2, &c2);
    EXPECT_EQ(Bits(s1), Bits(s2));
    EXPECT_EQ(Bits(c1), Bits(c2));
  }
}

TEST(XMathFastSinCos, CloseToTrueSineAndCosine) {
  // Runs from -10 to 10 radians, a little over three turns, so the phase wraps at both ends.
  for (int i = -2000; i <= 2000; ++i) {
    const float a = static_cast<float>(i) * 0.005f;
    float s, c;
    XMath::FastSinCos(a, &s, &c);
    // Polynomial error plus the 16-bit phase step.
    ASSERT_NEAR(s, XMath::Sin(a), 1.5e-3f) << a;
    ASSERT_NEAR(c, XMath::Cos(a), 1.5e-3f) << a;
  }
}

TEST(XMathFastSinCos, HugeAnglesAreDefined) {
  float s = 5.0f, c = 5.0f;
  XMath::FastSinCos(1e30f, &s, &c);  // beyond every integer range: phase 0
  EXPECT_LE(std::fabs(s), 1.0f);
  XMath::FastSinCos(std::nanf(""), &s, &c);
  EXPECT_LE(std::fabs(c), 1.0f);
}

// The routine as written out step by step, in plain scalar code: the fast
// form must give the same bits for every phase and for angles of every size.
struct ReferenceSinCos {
  uint32_t uPhase;
  float fSin, fCos;
};
ReferenceSinCos ReferenceFastSinCos(float angle) {
  // Angle 0 scales to 32768 and a full turn adds 65536, which the mask below takes away again.
  const float v = (angle + 3.1415927f) * 10430.378f;
  uint32_t p = 0;
  // Converting a float outside the int64_t range is undefined, so such values keep phase 0; NaN
  // fails both comparisons and ends there too. Negative values wrap through the mask: v = -16384
  // gives 49152.
  if (v > -9.2e18f && v < 9.2e18f) p = static_cast<uint32_t>(static_cast<int64_t>(v)) & 0xFFFFu;
  const int32_t d = static_cast<int32_t>(p) - 32768;
  const int32_t a = d < 0 ? -d : d;
  const float K = 9.58738e-5f;
  auto S = [](float t) {
    const float t2 = t * t;
    return t * (1.0f - 0.16605f * t2 + 0.00761f * t2 * t2);
  };
  auto C = [](float t) {
    const float t2 = t * t;
    return 1.0f - 0.4967f * t2 + 0.03705f * t2 * t2;
  };
  float s, c;
  if (a < 16384) {
    const float t = static_cast<float>(a) * K;
    s = S(t);
    c = C(t);
  } else {
    // Past a quarter turn the angle is measured from there, using sin(pi/2 + t) = cos t and
    // cos(pi/2 + t) = -sin t, so the polynomials never see more than about 1.571. Phase 0 has a =
    // 32768 and t = 16384 * K.
    const float t = static_cast<float>(a - 16384) * K;
    s = C(t);
    c = -S(t);
  }
  // Sine is odd and cosine even, so only the sine takes the sign of d.
  if (d < 0) s = -s;
  return {p, s, c};
}

TEST(XMathFastSinCos, SameBitsAsTheStepByStepForm) {
  std::vector<float> angles;
  // Three angles per phase step over two turns: every phase, and both sides
  // of each step boundary.
  const double kStep = 2.0 * 3.14159265358979 / 65536.0 / 3.0;
  for (int i = -3 * 65536 - 5; i <= 3 * 65536 + 5; ++i) angles.push_back(static_cast<float>(i * kStep));
  // Angles of every size, both signs, up to and beyond the 32- and 64-bit
  // ranges of the scaled value, and values that are not numbers.
  for (float f = 1e-6f; f < 1e30f; f *= 1.37f) {
    angles.push_back(f);
    angles.push_back(-f);
  }
  // 205887.4 scales to about 2^31, the edge of a signed 32-bit value; 8.8e14 scales to about
  // 9.18e18, just under the 9.2e18 limit, and 8.9e14 to about 9.28e18, just over it.
  for (float f : {0.0f, -0.0f, 205887.4f, -205887.4f, 2.0e5f, 2.1e5f, 8.8e14f, -8.8e14f, 8.9e14f, 1e38f,
                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                  std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::max(),
                  std::numeric_limits<float>::denorm_min()})
    angles.push_back(f);

  size_t uMismatches = 0;
  for (float a : angles) {
    const ReferenceSinCos ref = ReferenceFastSinCos(a);
    float s = 7.0f, c = 7.0f;
    XMath::FastSinCos(a, &s, &c);
    if (XMath::AngleToPhase(a) != ref.uPhase || Bits(s) != Bits(ref.fSin) || Bits(c) != Bits(ref.fCos)) {
      // Reports the first five mismatches in full and only counts the rest, so a broad failure
      // stays readable.
      if (++uMismatches <= 5)
        ADD_FAILURE() << "angle " << a << ": phase " << XMath::AngleToPhase(a) << " vs " << ref.uPhase << ", sin "
                      << s << " vs " << ref.fSin << ", cos " << c << " vs " << ref.fCos;
    }
  }
  EXPECT_EQ(uMismatches, 0u) << "of " << angles.size() << " angles";
}

TEST(XMathInvSqrt, SeedTableFollowsItsRecipe) {
  EXPECT_TRUE(XMath::VerifyInvSqrtTable());
  EXPECT_EQ(XMath::GetInvSqrtTable()[64], 255);
  EXPECT_EQ(XMath::ComputeInvSqrtSeed(64), 255);
}

TEST(XMathInvSqrt, WithinTolerance) {
  EXPECT_NEAR(XMath::InvSqrt(1.0f), 1.0f, 1e-6f);
  // The tolerances follow the size of the result, so all three lines allow the same relative error
  // of 1e-6.
  EXPECT_NEAR(XMath::InvSqrt(4.0f), 0.5f, 0.5e-6f);
  EXPECT_NEAR(XMath::InvSqrt(0.25f), 2.0f, 2e-6f);
  // Relative error over many binades and every seed entry.
  for (float x = 1e-6f; x < 1e6f; x *= 1.0137f) {
    const double expect = 1.0 / std::sqrt(static_cast<double>(x));
    ASSERT_NEAR(XMath::InvSqrt(x) / expect, 1.0, 1e-6) << x;
  }
}

TEST(XMathScalars, DeterminantsAndTolerances) {
  EXPECT_EQ(XMath::Determinant2(1, 2, 3, 4), -2.0f);
  EXPECT_EQ(XMath::Determinant3(2, 0, 0, 0, 3, 0, 0, 0, 4), 24.0f);
  EXPECT_EQ(XMath::Determinant3(1, 2, 3, 4, 5, 6, 7, 8, 9), 0.0f);
  EXPECT_EQ(XMath::Determinant3(0, 1, 0, 1, 0, 0, 0, 0, 1), -1.0f);
  EXPECT_TRUE(XMath::IsNearlyEqual(1.0f, 1.05f, 0.1f));
  EXPECT_FALSE(XMath::IsNearlyEqual(1.0f, 1.1f, 0.1f));  // strict
  EXPECT_TRUE(XMath::IsNearlyZero(-0.01f, 0.02f));
  // Here the magnitude equals the tolerance exactly and is still refused.
  EXPECT_FALSE(XMath::IsNearlyZero(-0.02f, 0.02f));
}

TEST(XMathPolynomials, ApproximateTheirFunctions) {
  struct Case {
    const char* name;
    float (*fast)(float);
    double (*exact)(double);
    float lo, hi, tol;
  };
  const Case cases[] = {
      {"FastSin", XMath::FastSin, XMath::Sin, -1.5f, 1.5f, 1e-5f},
      {"FastCos", XMath::FastCos, XMath::Cos, -1.5f, 1.5f, 1e-5f},
      {"FastTan", XMath::FastTan, XMath::Tan, -0.3f, 0.3f, 2e-3f},
      {"FastTanPrecise", XMath::FastTanPrecise, XMath::Tan, -0.7f, 0.7f, 1e-5f},
      {"FastAcos", XMath::FastAcos, XMath::Acos, 0.0f, 1.0f, 1e-4f},
      {"FastAsin", XMath::FastAsin, XMath::Asin, 0.0f, 1.0f, 1e-4f},
      {"FastAtan", XMath::FastAtan, XMath::Atan, -1.0f, 1.0f, 1e-4f},
      {"FastAtanPrecise", XMath::FastAtanPrecise, XMath::Atan, -1.0f, 1.0f, 1e-5f},
      {"FastAtanRational", XMath::FastAtanRational, XMath::Atan, -1.0f, 1.0f, 5e-3f},
  };
  for (const Case& c : cases) {
    for (int i = 0; i <= 200; ++i) {
      const float x = c.lo + (c.hi - c.lo) * static_cast<float>(i) / 200.0f;
      ASSERT_NEAR(c.fast(x), c.exact(x), c.tol) << c.name << " at " << x;
    }
  }
}

TEST(XMathPolynomials, PhaseFormsMatchTheirDefinition) {
  // PhaseCos / PhaseSin evaluate C(t) and S(t) on the low 16 bits.
  EXPECT_EQ(XMath::PhaseCos(0), 1.0f);
  EXPECT_EQ(XMath::PhaseSin(0), 0.0f);
  EXPECT_NEAR(XMath::PhaseSin(8192), XMath::Sin(8192 * 9.58738e-5), 1e-3);
  EXPECT_NEAR(XMath::PhaseCos(8192), XMath::Cos(8192 * 9.58738e-5), 1e-3);
  // The high bits only matter through the sign.
  EXPECT_EQ(XMath::PhaseCos(0x10000 + 100), XMath::PhaseCos(100));
  // -0x10000 + 100 has low bits 100 but is negative, so the sine of 100 comes back negated.
  EXPECT_EQ(XMath::PhaseSin(-0x10000 + 100), -XMath::PhaseSin(100));
  EXPECT_EQ(XMath::PhaseSinNegated(100), -XMath::PhaseSin(100));
}

}  // namespace

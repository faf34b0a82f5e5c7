/*
 * Compares the XMath functions with the C library over repeatable sample sweeps, then checks
 * special values and exact bit patterns. Sample makes the inputs, UlpDistance measures how many
 * doubles apart two results lie, and Bits serves where not even the last bit may differ. The
 * closeness limits allow small differences from the library, while the pinned values allow none.
 */
#include "qeb/xmath/XTranscendental.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

int64_t UlpDistance(double a, double b) {
  // Catches +0 against -0, whose bit patterns differ although the values are equal.
  if (a == b) return 0;
  int64_t x, y;
  std::memcpy(&x, &a, 8);
  std::memcpy(&y, &b, 8);
  // Negative doubles sort backwards when read as integers. This maps -0.0 to 0 and the smallest
  // negative double to -1, so the count runs evenly through zero.
  if (x < 0) x = INT64_MIN - x;
  if (y < 0) y = INT64_MIN - y;
  return x > y ? x - y : y - x;
}

// Unlike ==, comparing bits tells +0 from -0.
uint64_t Bits(double d) {
  uint64_t u;
  std::memcpy(&u, &d, 8);
  return u;
}

// A fixed pseudo-random sweep (no generator state shared with anything).
double Sample(uint32_t i, double lo, double hi) {
  // Unsigned arithmetic wraps the same way everywhere. Index 0 hashes to 0 and so yields lo
  // itself, while hi is not reached because h / 2^32 stays below 1.
  uint32_t h = i * 2654435761u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  return lo + (hi - lo) * (static_cast<double>(h) / 4294967296.0);
}

TEST(XTranscendental, CloseToTheCLibrary) {
  struct Case {
    const char* name;
    // The pointer type picks the double overload from the overloaded names in the table.
    double (*ours)(double);
    double (*ref)(double);
    double lo, hi;
    int64_t maxUlp;
  };
  // The ranges avoid trouble spots: Tan stops short of its poles at ±pi/2, and Exp stays below the
  // overflow near 709. Log has a second row because an even sweep up to 1e300 practically never
  // lands near 1.
  const Case cases[] = {
      {"Sin", XMath::Sin, std::sin, -20.0, 20.0, 1},
      {"Sin far", XMath::Sin, std::sin, -1e6, 1e6, 1},
      {"Cos", XMath::Cos, std::cos, -20.0, 20.0, 1},
      {"Tan", XMath::Tan, std::tan, -1.5, 1.5, 2},
      {"Asin", XMath::Asin, std::asin, -1.0, 1.0, 2},
      {"Acos", XMath::Acos, std::acos, -1.0, 1.0, 2},
      {"Atan", XMath::Atan, std::atan, -50.0, 50.0, 2},
      {"Exp", XMath::Exp, std::exp, -700.0, 700.0, 1},
      {"Log", XMath::Log, std::log, 1e-300, 1e300, 1},
      {"Log near 1", XMath::Log, std::log, 0.5, 2.0, 1},
  };
  for (const Case& c : cases) {
    int64_t worst = 0;
    for (uint32_t i = 0; i < 20000; ++i) {
      const double x = Sample(i, c.lo, c.hi);
      const int64_t d = UlpDistance(c.ours(x), c.ref(x));
      if (d > worst) worst = d;
    }
    // Checking the worst distance once gives one message per function instead of up to 20000.
    EXPECT_LE(worst, c.maxUlp) << c.name;
  }
}

TEST(XTranscendental, Atan2QuadrantsAndZeros) {
  const double pi = 3.14159265358979323846;
  EXPECT_DOUBLE_EQ(XMath::Atan2(1.0, 1.0), pi / 4);
  EXPECT_DOUBLE_EQ(XMath::Atan2(1.0, -1.0), 3 * pi / 4);
  EXPECT_DOUBLE_EQ(XMath::Atan2(-1.0, -1.0), -3 * pi / 4);
  EXPECT_DOUBLE_EQ(XMath::Atan2(-1.0, 1.0), -pi / 4);
  // On the negative x axis the sign of a zero y picks the side of the cut: +0 gives pi, -0 gives
  // -pi.
  EXPECT_EQ(XMath::Atan2(0.0, -1.0), pi);
  EXPECT_EQ(XMath::Atan2(-0.0, -1.0), -pi);
  EXPECT_EQ(XMath::Atan2(0.0, 0.0), 0.0);
  EXPECT_EQ(XMath::Atan2(0.0, -0.0), pi);
  // EXPECT_EQ treats -0 and +0 as equal, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(XMath::Atan2(-0.0, 1.0)));
  EXPECT_EQ(XMath::Atan2(5.0, 0.0), pi / 2);
  EXPECT_EQ(XMath::Atan2(-5.0, 0.0), -pi / 2);
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_DOUBLE_EQ(XMath::Atan2(inf, inf), pi / 4);
  EXPECT_DOUBLE_EQ(XMath::Atan2(inf, -inf), 3 * pi / 4);
  EXPECT_EQ(XMath::Atan2(1.0, -inf), pi);
  EXPECT_TRUE(std::isnan(XMath::Atan2(std::nan(""), 1.0)));
  for (uint32_t i = 0; i < 20000; ++i) {
    // The index offset gives x a different sequence; with the same index x would equal y and only
    // the diagonal would be tested.
    const double y = Sample(i, -4, 4), x = Sample(i + 77777, -4, 4);
    ASSERT_LE(UlpDistance(XMath::Atan2(y, x), std::atan2(y, x)), 2) << y << " " << x;
  }
}

TEST(XTranscendental, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(XMath::Sin(inf)));
  EXPECT_TRUE(std::isnan(XMath::Cos(-inf)));
  EXPECT_TRUE(std::isnan(XMath::Acos(1.5)));
  EXPECT_TRUE(std::isnan(XMath::Asin(-1.0000001)));
  EXPECT_EQ(XMath::Acos(1.0), 0.0);
  EXPECT_EQ(XMath::Acos(-1.0), 3.14159265358979323846);
  EXPECT_EQ(XMath::Exp(0.0), 1.0);
  EXPECT_EQ(XMath::Exp(1000.0), inf);
  EXPECT_EQ(XMath::Exp(-1000.0), 0.0);
  EXPECT_EQ(XMath::Log(1.0), 0.0);
  EXPECT_EQ(XMath::Log(0.0), -inf);
  EXPECT_TRUE(std::isnan(XMath::Log(-1.0)));
  EXPECT_EQ(XMath::Sin(-0.0), -0.0);
  EXPECT_TRUE(std::signbit(XMath::Sin(-0.0)));
}

TEST(XTranscendental, PowFollowsTheCRules) {
  EXPECT_EQ(XMath::Pow(2.0, 10.0), 1024.0);
  EXPECT_EQ(XMath::Pow(-2.0, 3.0), -8.0);
  EXPECT_EQ(XMath::Pow(-2.0, 2.0), 4.0);
  EXPECT_TRUE(std::isnan(XMath::Pow(-2.0, 0.5)));
  EXPECT_EQ(XMath::Pow(0.0, -1.0), std::numeric_limits<double>::infinity());
  // A negative zero keeps its sign under an odd integer exponent, hence minus infinity.
  EXPECT_EQ(XMath::Pow(-0.0, -1.0), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(XMath::Pow(7.0, 0.0), 1.0);
  // These must be exact, although the rounding in Exp(y * Log(x)) alone could miss by a few last
  // bits.
  EXPECT_EQ(XMath::Pow(9.0, 0.5), 3.0);
  EXPECT_EQ(XMath::Pow(2.0, -3.0), 0.125);
  EXPECT_EQ(XMath::Pow(10.0, 15.0), 1e15);
  for (uint32_t i = 0; i < 5000; ++i) {
    const double x = Sample(i, 0.01, 100.0), y = Sample(i + 1234, -8.0, 8.0);
    // Results span about 1e-16 to 1e16, so the ratio is tested instead of the difference.
    ASSERT_NEAR(XMath::Pow(x, y) / std::pow(x, y), 1.0, 1e-13) << x << " " << y;
  }
}

TEST(XTranscendental, FmodIsExact) {
  for (uint32_t i = 0; i < 20000; ++i) {
    const double x = Sample(i, -1e12, 1e12), y = Sample(i + 555, 1e-3, 50.0);
    // The remainder of two doubles is itself representable, so no rounding excuse exists, even
    // with quotients near 1e15.
    ASSERT_EQ(Bits(XMath::Fmod(x, y)), Bits(std::fmod(x, y))) << x << " " << y;
  }
  EXPECT_EQ(XMath::Fmod(5.5, 2.0), 1.5);
  // The sign follows the dividend: -5.5 = -2 * 2.0 - 1.5.
  EXPECT_EQ(XMath::Fmod(-5.5, 2.0), -1.5);
  EXPECT_EQ(XMath::Fmod(1.0, std::numeric_limits<double>::infinity()), 1.0);
  EXPECT_TRUE(std::isnan(XMath::Fmod(1.0, 0.0)));
  EXPECT_TRUE(std::isnan(XMath::Fmod(std::numeric_limits<double>::infinity(), 1.0)));
  EXPECT_EQ(XMath::Fmod(2.5f, 1.0f), 0.5f);
}

TEST(XTranscendental, FloatFormsRoundTheDoubleResult) {
  for (uint32_t i = 0; i < 5000; ++i) {
    const float x = static_cast<float>(Sample(i, -10.0, 10.0));
    ASSERT_EQ(XMath::Sin(x), static_cast<float>(XMath::Sin(static_cast<double>(x))));
    float s, c;
    // SinCos must match the separate calls exactly, so callers can switch between them without
    // changing results.
    XMath::SinCos(x, &s, &c);
    ASSERT_EQ(s, XMath::Sin(x));
    ASSERT_EQ(c, XMath::Cos(x));
  }
}

// The exact bits of a few results. These values feed game logic on every
// machine; a change here changes replays and network play.
TEST(XTranscendental, PinnedResults) {
  EXPECT_EQ(Bits(XMath::Sin(1.0)), 0x3FEAED548F090CEEull);
  EXPECT_EQ(Bits(XMath::Cos(1.0)), 0x3FE14A280FB5068Cull);
  EXPECT_EQ(Bits(XMath::Atan2(1.0, 2.0)), 0x3FDDAC670561BB4Full);
  EXPECT_EQ(Bits(XMath::Exp(1.0)), 0x4005BF0A8B14576Aull);
  EXPECT_EQ(Bits(XMath::Acos(0.3)), 0x3FF441F5ECBEEF58ull);
  EXPECT_EQ(Bits(XMath::Log(10.0)), 0x40026BB1BBB55516ull);
  EXPECT_EQ(Bits(XMath::Sin(12345.678)), 0xBFE687D5890974A5ull);
  // Ties Pow to Exp and Log for ordinary arguments, so a change in either shows up here too.
  EXPECT_EQ(Bits(XMath::Pow(1.1, 2.5)), Bits(XMath::Exp(2.5 * XMath::Log(1.1))));
}

}  // namespace

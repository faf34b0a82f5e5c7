#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/worldsystem/WS_Overlap.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// A rectangle record from its centre and size.
WS_Overlap::Rect4 Box(float cx, float cy, float w, float h) { return {{cx, cy, cx + w, cy - h}}; }

TEST(WSOverlapTest, TurnedRectanglesOverlapExactly) {
  const float kQuarter = 0.78539816f;  // 45 degrees
  struct Case {
    WS_Overlap::Rect4 a, b;
    float fA, fB;
    bool bOverlap;
  } const kCases[] = {
      {Box(0, 0, 2, 2), Box(1.5f, 0, 2, 2), 0, 0, true},
      {Box(0, 0, 2, 2), Box(2.0f, 0, 2, 2), 0, 0, true},  // touching edges count
      {Box(0, 0, 2, 2), Box(2.5f, 0, 2, 2), 0, 0, false},
      // A square turned by 45 degrees reaches 1.414 from its centre along x.
      {Box(0, 0, 2, 2), Box(2.3f, 0, 2, 2), kQuarter, 0, true},
      // Corner to corner on the diagonal: the axis-aligned boxes overlap
      // but the turned one does not reach.
      {Box(0, 0, 2, 2), Box(1.9f, 1.9f, 2, 2), kQuarter, 0, false},
      {Box(0, 0, 10, 1), Box(0, 3, 1, 1), 1.5707964f, 0, true},  // a bar turned upright
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(WS_RotatedRectsOverlap(c.a, c.b, c.fA, c.fB), c.bOverlap) << c.b.f[0] << "," << c.b.f[1];
    EXPECT_EQ(WS_RotatedRectsOverlap(c.b, c.a, c.fB, c.fA), c.bOverlap);
  }
}

TEST(WSOverlapTest, ASetTestAnswersAsThePairTestsDo) {
  // The pair table above, one pair to a set.
  const float kQuarter = 0.78539816f;
  EXPECT_TRUE(WS_Overlap::AnyPairOverlaps(std::vector{Box(0, 0, 2, 2)}, kQuarter, std::vector{Box(2.3f, 0, 2, 2)}, 0));
  EXPECT_FALSE(
      WS_Overlap::AnyPairOverlaps(std::vector{Box(0, 0, 2, 2)}, kQuarter, std::vector{Box(1.9f, 1.9f, 2, 2)}, 0));
  EXPECT_FALSE(WS_Overlap::AnyPairOverlaps({}, 0, std::vector{Box(0, 0, 2, 2)}, 0));
  // Sets of rectangles spread over a small field at many turns, thin ones
  // and touching ones among them: the set answer is the OR of the pairs'.
  uint32_t uState = 12345u;
  const auto next = [&uState](float fScale) {
    uState = uState * 1664525u + 1013904223u;
    return static_cast<float>(uState >> 8) / 16777216.0f * fScale;
  };
  uint32_t uMet = 0;
  for (int iCase = 0; iCase < 400; ++iCase) {
    std::vector<WS_Overlap::Rect4> a, b;
    for (int i = 0; i < 3; ++i) a.push_back(Box(next(40.0f), next(40.0f), next(6.0f), iCase % 7 == 0 ? 0.0f : next(6.0f)));
    for (int i = 0; i < 2; ++i) b.push_back(Box(next(40.0f), next(40.0f), next(6.0f), next(6.0f)));
    if (iCase % 5 == 0) b.push_back(Box(a[0].f[0] + (a[0].f[2] - a[0].f[0]), a[0].f[1], 2, 2));
    const float fA = next(6.2831853f), fB = iCase % 3 == 0 ? fA : next(6.2831853f);
    bool bAny = false;
    for (const auto& x : a)
      for (const auto& y : b) bAny = bAny || WS_RotatedRectsOverlap(x, y, fA, fB);
    uMet += bAny;
    EXPECT_EQ(WS_Overlap::AnyPairOverlaps(a, fA, b, fB), bAny) << iCase;
  }
  // Both answers occur often enough to mean something.
  EXPECT_GT(uMet, 40u);
  EXPECT_LT(uMet, 360u);
}

TEST(WSOverlapTest, AConeHoldsARectangleWhenOneOfItsFivePointsIsInside) {
  // Looking along +x; a rectangle record is (x, y, e1, e2) with half extents.
  EXPECT_TRUE(WS_ConeContainsRect(0, 0, 1, 0, 0.1f, {{10, 0, 1, 1}}));
  EXPECT_FALSE(WS_ConeContainsRect(0, 0, -1, 0, 0.1f, {{10, 0, 1, 1}}));
  // Above the probe in world y is below it in the cone's frame (y negated).
  EXPECT_TRUE(WS_ConeContainsRect(0, 0, 0, -1, 0.2f, {{0, 10, 1, 1}}));
  EXPECT_FALSE(WS_ConeContainsRect(0, 0, 0, 1, 0.2f, {{0, 10, 1, 1}}));
  // Only a corner inside the cone is enough.
  EXPECT_TRUE(WS_ConeContainsRect(0, 0, 1, 0, 0.05f, {{10, 5, 1, 5}}));
  // The edge of the cone: a point 30 degrees off is in a cone of 31 and out
  // of one of 29; half-angles of pi or more take every direction, negative
  // or unreadable ones none.
  const float fDeg = 3.1415927f / 180.0f;
  const float c30 = 0.8660254f, s30 = 0.5f;
  EXPECT_TRUE(WS_ConeContainsRect(0, 0, 1, 0, 31.0f * fDeg, {{100 * c30, -100 * s30, 0, 0}}));
  EXPECT_FALSE(WS_ConeContainsRect(0, 0, 1, 0, 29.0f * fDeg, {{100 * c30, -100 * s30, 0, 0}}));
  EXPECT_TRUE(WS_ConeContainsRect(0, 0, 1, 0, 3.1415927f, {{-10, 0, 1, 1}}));
  EXPECT_TRUE(WS_ConeContainsRect(0, 0, 1, 0, 7.0f, {{-10, 0, 1, 1}}));
  EXPECT_FALSE(WS_ConeContainsRect(0, 0, 1, 0, -0.1f, {{10, 0, 1, 1}}));
  EXPECT_FALSE(WS_ConeContainsRect(0, 0, 1, 0, std::nanf(""), {{10, 0, 1, 1}}));
  QebAssertCapture asserts;
  EXPECT_FALSE(WS_ConeContainsRect(5, 5, 1, 0, 0.0f, {{5, 5, 0, 0}}));
  EXPECT_TRUE(asserts.HasExpression("x * x + y * y != 0.0f"));
}

TEST(WSOverlapTest, TierNames) {
  const char* const kNames[] = {"NONE", "Background", "Landscape", "Foreground", "Unknown"};
  for (int32_t i = 0; i < 5; ++i) EXPECT_STREQ(WS_SGNodeBase::GetTierName(i), kNames[i]);
  EXPECT_STREQ(WS_SGNodeBase::GetTierName(-1), "Unknown");
}

}  // namespace

// The whole-number shapes that the damage pass's programs and the CPU
// damage target share: which pixels each kind of entry covers, and shapes
// reaching past the land cut to it in numbers that cannot overflow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "qeb/xs/XDamageShape.h"

namespace {

using Shape = XDamageShape;

uint32_t CountCovered(const Shape& s) {
  uint32_t u = 0;
  for (int32_t r = s.r0; r < s.r1; ++r)
    for (int32_t c = s.c0; c < s.c1; ++c) u += s.Covers(c, r);
  return u;
}

// World position of land-state pixel (c, r)'s centre.
float X(int32_t c) { return static_cast<float>(c) - 4096.0f + 0.5f; }
float Y(int32_t r) { return static_cast<float>(r) - 2048.0f + 0.5f; }

TEST(XDamageShapeTest, EachKindCoversThePixelsWhoseCentresItHolds) {
  const float kNaN = std::nanf("");
  struct Case {
    std::string strName;
    Shape shape;
    uint32_t uCovered;
  };
  // Blasts take the diameter as their size.
  const Case cases[] = {
      {"a half-pixel blast on a centre", XDamageShape::MakeBlast({X(100), Y(50), 0, 1.0f, 0, 0}), 1},
      // Points (i, j) with i * i + j * j <= 100.
      {"a 10-pixel blast on a centre", XDamageShape::MakeBlast({X(100), Y(50), 0, 20.0f, 0, 0}), 317},
      {"a blast past the world's right", XDamageShape::MakeBlast({4096.0f + 30.0f, 0, 0, 50.0f, 0, 0}), 0},
      {"a blast off the number line", XDamageShape::MakeBlast({kNaN, 0, 0, 50.0f, 0, 0}), 0},
      {"a quarter of a blast in the bottom-left corner",
       XDamageShape::MakeBlast({-4096.0f, -2048.0f, 0, 20.0f, 0, 0}), 79},
      // Half extents 10 x 2 around a pixel corner: 20 columns, 4 rows.
      {"an upright girder", XDamageShape::MakeGirder({10.0f, 2.0f, X(100) - 0.5f, Y(50) - 0.5f, 0, 0}), 80},
      {"the girder turned upright",
       XDamageShape::MakeGirder({10.0f, 2.0f, X(100) - 0.5f, Y(50) - 0.5f, 0, 90.0f}), 80},
      {"a flat girder", XDamageShape::MakeGirder({10.0f, 0.0f, X(100), Y(50), 0, 0}), 0},
      {"an occluder", XDamageShape::MakeOccluder({X(100) - 0.5f, Y(50) - 0.5f, 0, 3.0f, 3.0f, 0}), 36},
      {"a stamp without width",
       XDamageShape::MakeStamp(XDamageOmgEntry{X(100), Y(50), 0, 0.0f, 40.0f, 0, 0, {}}), 0},
      // Apex on a pixel corner, base 16 wide 8 below: rows of 2, 4, ... 16.
      {"a stamp",
       XDamageShape::MakeStamp(XDamageOmgEntry{X(100) - 0.5f, Y(50) - 0.5f, 0, 16.0f, 8.0f, 0, 0, {}}), 72},
  };
  for (const Case& c : cases) EXPECT_EQ(CountCovered(c.shape), c.uCovered) << c.strName;
  // The turned girder holds the same pixels as one with swapped extents.
  const Shape turned = XDamageShape::MakeGirder({10.0f, 2.0f, X(100) - 0.5f, Y(50) - 0.5f, 0, 90.0f});
  const Shape swapped = XDamageShape::MakeGirder({2.0f, 10.0f, X(100) - 0.5f, Y(50) - 0.5f, 0, 0});
  for (int32_t r = 30; r < 70; ++r)
    for (int32_t c = 80; c < 120; ++c) EXPECT_EQ(turned.Covers(c, r), swapped.Covers(c, r)) << c << "," << r;
}

TEST(XDamageShapeTest, ShapesReachingPastTheWorldAreCutToItInWholeNumbersThatCannotOverflow) {
  // A girder far longer than the world, turned: its corners are clipped to
  // one pixel beyond the land, so every edge test stays inside 32 bits.
  const Shape s = XDamageShape::MakeGirder({100000.0f, 3.0f, 0.0f, 0.0f, 0, 1.0f});
  ASSERT_FALSE(s.IsEmpty());
  EXPECT_LE(s.count, XDamageShape::kMaxCorners);
  for (int32_t i = 0; i < s.count; ++i) {
    EXPECT_GE(s.x[i], -XDamageShape::kSubPixels);
    EXPECT_LE(s.x[i], (XDamageShape::kColumns + 1) * XDamageShape::kSubPixels);
    EXPECT_GE(s.y[i], -XDamageShape::kSubPixels);
    EXPECT_LE(s.y[i], (XDamageShape::kRows + 1) * XDamageShape::kSubPixels);
  }
  EXPECT_EQ(s.c0, 0);
  EXPECT_EQ(s.c1, XDamageShape::kColumns);
  EXPECT_TRUE(s.Covers(0, 1976));  // the beam at the world's left edge, 72 rows below the middle
  EXPECT_TRUE(s.Covers(4096, 2048));
  // Corners far beyond any float's precision at the land's scale are cut
  // onto the clip edges exactly.
  for (const XDamageGirderEntry& g :
       {XDamageGirderEntry{-7944441.0f, 1.0e-17f, 0.0f, 1.0e30f, 1.0e30f, 536873472.0f},
        XDamageGirderEntry{1.0e30f, 1.0e30f, 3.0f, -5.0f, 0.0f, 33.0f}}) {
    const Shape far = XDamageShape::MakeGirder(g);
    for (int32_t i = 0; i < far.count; ++i) {
      EXPECT_GE(far.x[i], -XDamageShape::kSubPixels);
      EXPECT_LE(far.x[i], (XDamageShape::kColumns + 1) * XDamageShape::kSubPixels);
      EXPECT_GE(far.y[i], -XDamageShape::kSubPixels);
      EXPECT_LE(far.y[i], (XDamageShape::kRows + 1) * XDamageShape::kSubPixels);
    }
  }
  // A blast wider than the world is drawn at the widest radius.
  const Shape huge = XDamageShape::MakeBlast({0.0f, 0.0f, 0, 1.0e7f, 0, 0});
  EXPECT_EQ(huge.radius2, (XDamageShape::kMaxRadius * 4) * (XDamageShape::kMaxRadius * 4));
  EXPECT_TRUE(huge.Covers(2, 2048));
  EXPECT_FALSE(huge.Covers(0, 0));
}

}  // namespace

// The whole-number shapes that the damage pass and the CPU damage target
// share: which pixels each kind of entry covers, and the order in which
// carving and girders overwrite each other.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "common/worldsystem/WS_DamageRaster.h"

namespace {

using Shape = WS_DamageRaster::Shape;

uint32_t CountCovered(const Shape& s) {
  uint32_t u = 0;
  for (int32_t r = s.r0; r < s.r1; ++r)
    for (int32_t c = s.c0; c < s.c1; ++c) u += s.Covers(c, r);
  return u;
}

// World position of land-state pixel (c, r)'s centre.
float X(int32_t c) { return static_cast<float>(c) - 4096.0f + 0.5f; }
float Y(int32_t r) { return static_cast<float>(r) - 2048.0f + 0.5f; }

TEST(WSDamageRasterTest, EachKindCoversThePixelsWhoseCentresItHolds) {
  const float kNaN = std::nanf("");
  struct Case {
    std::string strName;
    Shape shape;
    uint32_t uCovered;
  };
  // Blasts take the diameter as their size.
  const Case cases[] = {
      {"a half-pixel blast on a centre", WS_DamageRaster::MakeBlast({X(100), Y(50), 0, 1.0f, 0, 0}), 1},
      // Points (i, j) with i * i + j * j <= 100.
      {"a 10-pixel blast on a centre", WS_DamageRaster::MakeBlast({X(100), Y(50), 0, 20.0f, 0, 0}), 317},
      {"a blast past the world's right", WS_DamageRaster::MakeBlast({4096.0f + 30.0f, 0, 0, 50.0f, 0, 0}), 0},
      {"a blast off the number line", WS_DamageRaster::MakeBlast({kNaN, 0, 0, 50.0f, 0, 0}), 0},
      {"a quarter of a blast in the bottom-left corner",
       WS_DamageRaster::MakeBlast({-4096.0f, -2048.0f, 0, 20.0f, 0, 0}), 79},
      // Half extents 10 x 2 around a pixel corner: 20 columns, 4 rows.
      {"an upright girder", WS_DamageRaster::MakeGirder({10.0f, 2.0f, X(100) - 0.5f, Y(50) - 0.5f, 0, 0}),
       80},
      {"the girder turned upright",
       WS_DamageRaster::MakeGirder({10.0f, 2.0f, X(100) - 0.5f, Y(50) - 0.5f, 0, 90.0f}), 80},
      {"a flat girder", WS_DamageRaster::MakeGirder({10.0f, 0.0f, X(100), Y(50), 0, 0}), 0},
      {"an occluder", WS_DamageRaster::MakeOccluder({X(100) - 0.5f, Y(50) - 0.5f, 0, 3.0f, 3.0f, 0}), 36},
      {"a stamp without width",
       WS_DamageRaster::MakeStamp(XDamageOmgEntry{X(100), Y(50), 0, 0.0f, 40.0f, 0, 0, {}}), 0},
      // Apex on a pixel corner, base 16 wide 8 below: rows of 2, 4, ... 16.
      {"a stamp",
       WS_DamageRaster::MakeStamp(XDamageOmgEntry{X(100) - 0.5f, Y(50) - 0.5f, 0, 16.0f, 8.0f, 0, 0, {}}),
       72},
  };
  for (const Case& c : cases) EXPECT_EQ(CountCovered(c.shape), c.uCovered) << c.strName;
  // The turned girder holds the same pixels as one with swapped extents.
  const Shape turned = WS_DamageRaster::MakeGirder({10.0f, 2.0f, X(100) - 0.5f, Y(50) - 0.5f, 0, 90.0f});
  const Shape swapped = WS_DamageRaster::MakeGirder({2.0f, 10.0f, X(100) - 0.5f, Y(50) - 0.5f, 0, 0});
  for (int32_t r = 30; r < 70; ++r)
    for (int32_t c = 80; c < 120; ++c) EXPECT_EQ(turned.Covers(c, r), swapped.Covers(c, r)) << c << "," << r;
}

TEST(WSDamageRasterTest, ShapesReachingPastTheWorldAreCutToItInWholeNumbersThatCannotOverflow) {
  // A girder far longer than the world, turned: its corners are clipped to
  // one pixel beyond the land, so every edge test stays inside 32 bits.
  const Shape s = WS_DamageRaster::MakeGirder({100000.0f, 3.0f, 0.0f, 0.0f, 0, 1.0f});
  ASSERT_FALSE(s.IsEmpty());
  EXPECT_LE(s.count, WS_DamageRaster::kMaxCorners);
  for (int32_t i = 0; i < s.count; ++i) {
    EXPECT_GE(s.x[i], -WS_DamageRaster::kSubPixels);
    EXPECT_LE(s.x[i], (WS_DamageRaster::kColumns + 1) * WS_DamageRaster::kSubPixels);
    EXPECT_GE(s.y[i], -WS_DamageRaster::kSubPixels);
    EXPECT_LE(s.y[i], (WS_DamageRaster::kRows + 1) * WS_DamageRaster::kSubPixels);
  }
  EXPECT_EQ(s.c0, 0);
  EXPECT_EQ(s.c1, WS_DamageRaster::kColumns);
  EXPECT_TRUE(s.Covers(0, 1976));  // the beam at the world's left edge, 72 rows below the middle
  EXPECT_TRUE(s.Covers(4096, 2048));
  // Corners far beyond any float's precision at the land's scale are cut
  // onto the clip edges exactly.
  for (const XDamageGirderEntry& g :
       {XDamageGirderEntry{-7944441.0f, 1.0e-17f, 0.0f, 1.0e30f, 1.0e30f, 536873472.0f},
        XDamageGirderEntry{1.0e30f, 1.0e30f, 3.0f, -5.0f, 0.0f, 33.0f}}) {
    const Shape far = WS_DamageRaster::MakeGirder(g);
    for (int32_t i = 0; i < far.count; ++i) {
      EXPECT_GE(far.x[i], -WS_DamageRaster::kSubPixels);
      EXPECT_LE(far.x[i], (WS_DamageRaster::kColumns + 1) * WS_DamageRaster::kSubPixels);
      EXPECT_GE(far.y[i], -WS_DamageRaster::kSubPixels);
      EXPECT_LE(far.y[i], (WS_DamageRaster::kRows + 1) * WS_DamageRaster::kSubPixels);
    }
  }
  // A blast wider than the world is drawn at the widest radius.
  const Shape huge = WS_DamageRaster::MakeBlast({0.0f, 0.0f, 0, 1.0e7f, 0, 0});
  EXPECT_EQ(huge.radius2, (WS_DamageRaster::kMaxRadius * 4) * (WS_DamageRaster::kMaxRadius * 4));
  EXPECT_TRUE(huge.Covers(2, 2048));
  EXPECT_FALSE(huge.Covers(0, 0));
}

// A blast carves exactly the pixels its circle covers, row runs cut at the
// world's edges and byte boundaries alike, and takes girders' land away
// there: odd centres and radii, rims through pixel centres, tiny circles.
TEST(WSDamageRasterTest, ABlastCarvesExactlyThePixelsItsCircleCovers) {
  std::mt19937 random(20261216u);
  std::uniform_real_distribution<float> fx(-4200.0f, 4200.0f), fy(-2150.0f, 2150.0f), fr(0.0f, 40.0f);
  WS_DamageRaster raster;
  for (int32_t t = 0; t < 60; ++t) {
    XDamageBlastEntry b{fx(random), fy(random), 0.0f, 2.0f * fr(random), 0.0f, 0.0f};
    if (t % 5 == 0) b.x = std::floor(b.x) + 0.5f;  // rims through pixel centres
    if (t % 7 == 0) b.size = static_cast<float>(t % 4) * 0.5f;
    if (t % 11 == 0) b.x = (t % 2 ? -4096.0f : 4095.0f) + static_cast<float>(t % 9) - 4.0f;
    const Shape s = WS_DamageRaster::MakeBlast(b);
    raster.Clear();
    // A girder's land under the blast first: the blast takes it away.
    raster.ApplyGirder({50.0f, 50.0f, b.x, b.y, 0.0f, 0.0f});
    raster.ApplyBlast(b);
    const int32_t c0 = std::max(s.c0 - 3, 0), c1 = std::min(s.c1 + 3, WS_DamageRaster::kColumns);
    const int32_t r0 = std::max(s.r0 - 3, 0), r1 = std::min(s.r1 + 3, WS_DamageRaster::kRows);
    for (int32_t r = r0; r < r1; ++r)
      for (int32_t c = c0; c < c1; ++c) {
        const bool bCovered = s.Covers(c, r);
        ASSERT_EQ(raster.IsCarved(c, r), bCovered) << t << ": " << c << "," << r;
        if (bCovered) {
          ASSERT_FALSE(raster.IsAdded(c, r)) << t << ": " << c << "," << r;
        }
      }
  }
}

TEST(WSDamageRasterTest, TheLaterEntryWinsAndOccludersSpareTheLand) {
  WS_DamageRaster raster;
  EXPECT_FALSE(raster.IsCarved(100, 50));
  raster.ApplyBlast({X(100), Y(50), 0, 20.0f, 0, 0});
  raster.ApplyGirder({30.0f, 1.0f, X(100), Y(50), 0, 0});
  EXPECT_TRUE(raster.IsAdded(100, 50));  // the girder over the blast
  EXPECT_FALSE(raster.IsCarved(100, 50));
  EXPECT_TRUE(raster.IsCarved(100, 55));  // the blast beside the girder
  raster.ApplyBlast({X(120), Y(50), 0, 4.0f, 0, 0});
  EXPECT_TRUE(raster.IsCarved(120, 50));  // a later blast cuts the girder
  EXPECT_FALSE(raster.IsAdded(120, 50));

  XDamageOmgEntry strike{X(300), Y(300), 0, 40.0f, 100.0f, 0, 1, {}};
  strike.occluders[0] = XDamageOccluder{X(300), Y(260), 0, 50.0f, 5.0f, 0};
  raster.ApplyStrike(strike);
  EXPECT_TRUE(raster.IsCarved(300, 280));
  EXPECT_FALSE(raster.IsCarved(300, 260));  // under the occluder
  EXPECT_TRUE(raster.IsCarved(300, 220));
  raster.Clear();
  EXPECT_FALSE(raster.IsCarved(300, 280));
  EXPECT_FALSE(raster.IsAdded(100, 50));
}

}  // namespace

// The CPU damage target: it carves and adds exactly the pixels the damage
// shapes cover, and the later entry overwrites the earlier.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "common/worldsystem/WS_DamageRaster.h"

namespace {

using Shape = XDamageShape;

// World position of land-state pixel (c, r)'s centre.
float X(int32_t c) { return static_cast<float>(c) - 4096.0f + 0.5f; }
float Y(int32_t r) { return static_cast<float>(r) - 2048.0f + 0.5f; }

// The plane a shape was painted into (added for a girder, carved
// otherwise) holds exactly the pixels the shape covers, in its box and a
// margin around it; a carved pixel holds no girder's land.
::testing::AssertionResult PaintedExactly(const WS_DamageRaster& raster, const Shape& s, bool bAdded) {
  const int32_t c0 = std::max(s.c0 - 3, 0), c1 = std::min(s.c1 + 3, WS_DamageRaster::kColumns);
  const int32_t r0 = std::max(s.r0 - 3, 0), r1 = std::min(s.r1 + 3, WS_DamageRaster::kRows);
  for (int32_t r = r0; r < r1; ++r)
    for (int32_t c = c0; c < c1; ++c) {
      const bool bCovered = s.Covers(c, r);
      const bool bPainted = bAdded ? raster.IsAdded(c, r) : raster.IsCarved(c, r);
      if (bPainted != bCovered || (bCovered && !bAdded && raster.IsAdded(c, r)))
        return ::testing::AssertionFailure() << "pixel " << c << "," << r << (bCovered ? " covered" : " not covered");
    }
  return ::testing::AssertionSuccess();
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
    const Shape s = XDamageShape::MakeBlast(b);
    raster.Clear();
    // A girder's land under the blast first: the blast takes it away.
    raster.ApplyGirder({50.0f, 50.0f, b.x, b.y, 0.0f, 0.0f});
    raster.ApplyBlast(b);
    ASSERT_TRUE(PaintedExactly(raster, s, false)) << t;
  }
}

// Girders and strikes are painted a row run at a time: exactly the pixels
// their shapes cover, whatever their turn, thinness or size (a run found
// from the edges must lose no pixel at either end), the world's edges
// included.
TEST(WSDamageRasterTest, GirdersAndStrikesCoverExactlyTheirShapesPixels) {
  std::mt19937 random(20261219u);
  std::uniform_real_distribution<float> fx(-4200.0f, 4200.0f), fy(-2150.0f, 2150.0f), fAngle(0.0f, 360.0f);
  std::uniform_real_distribution<float> fLong(0.0f, 300.0f), fThin(0.0f, 6.0f);
  WS_DamageRaster raster;
  for (int32_t t = 0; t < 80; ++t) {
    const float fTurn = t % 4 == 0 ? static_cast<float>(45 * (t % 8)) : fAngle(random);
    const bool bGirder = t % 2 == 0;
    XDamageShape s;
    raster.Clear();
    if (bGirder) {
      const XDamageGirderEntry g{fLong(random), t % 3 == 0 ? fThin(random) : fLong(random) * 0.2f,
                                 fx(random),    fy(random),
                                 0.0f,          fTurn};
      s = XDamageShape::MakeGirder(g);
      raster.ApplyGirder(g);
    } else {
      XDamageOmgEntry strike{
          fx(random),           fy(random), 0.0f, t % 3 == 0 ? fThin(random) : fLong(random),
          4.0f * fLong(random), fTurn,      0,    {}};
      s = XDamageShape::MakeStamp(strike);
      raster.ApplyStrike(strike);
    }
    ASSERT_TRUE(PaintedExactly(raster, s, bGirder)) << t;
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

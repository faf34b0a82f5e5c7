#include <gtest/gtest.h>

#include <vector>

#include "common/worldsystem/WSRM_Resource.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {

// An RGBA picture, rows from the top, with alpha 255 inside the given cell
// rectangle (cells of 20 pixels) and 0 elsewhere.
std::vector<uint8_t> Picture(uint32_t uWidth, uint32_t uHeight, uint32_t uCellLeft, uint32_t uCellTop,
                             uint32_t uCellRight, uint32_t uCellBottom) {
  std::vector<uint8_t> pixels(static_cast<size_t>(uWidth) * uHeight * 4, 0);
  for (uint32_t y = uCellTop * 20; y < uCellBottom * 20 && y < uHeight; ++y)
    for (uint32_t x = uCellLeft * 20; x < uCellRight * 20 && x < uWidth; ++x)
      pixels[(static_cast<size_t>(y) * uWidth + x) * 4 + 3] = 255;
  return pixels;
}

TEST(WSRMTextureTest, AnOpaquePictureGrowsRectanglesOutFromTheMiddle) {
  WSRM_Texture texture;
  const std::vector<uint8_t> pixels = Picture(160, 160, 0, 0, 8, 8);
  QebAssertCapture asserts;
  texture.BuildCollisionMask(pixels.data(), 160, 160, 1, 4);
  EXPECT_EQ(asserts.Count(), 0u);
  const auto& rects = texture.GetCollisionMasks();
  ASSERT_FALSE(rects.empty());
  // The first seed is the middle cell (4, 4): its run reaches column 1 on
  // the left and the edge on the right, and rows 3 and 2 below it.
  EXPECT_FLOAT_EQ(rects[0].fLeft, 20.0f);
  EXPECT_FLOAT_EQ(rects[0].fRight, 160.0f);
  EXPECT_FLOAT_EQ(rects[0].fTop, -80.0f);
  EXPECT_FLOAT_EQ(rects[0].fBottom, -140.0f);
  EXPECT_LE(rects.size(), 200u);
  for (const WSRM_CollisionRect& r : rects) {
    EXPECT_GE(r.fLeft, 0.0f);
    EXPECT_LE(r.fRight, 160.0f);
    EXPECT_LT(r.fLeft, r.fRight);
    EXPECT_LE(r.fTop, 0.0f);
    EXPECT_LT(r.fBottom, r.fTop);
  }
}

TEST(WSRMTextureTest, PicturesWithoutUsableLandGiveNoRectangles) {
  struct Case {
    uint32_t uWidth, uHeight, uBytesPerChannel;
    bool bFilled;
    bool bReported;
    const char* pszWhy;
  } const kCases[] = {
      {160, 160, 1, false, true, "clear everywhere: nothing to grow, reported"},
      {140, 400, 1, true, false, "under 8 cells wide"},
      {400, 159, 1, true, false, "under 8 cells high"},
      {160, 160, 2, true, true, "two bytes per channel are not handled"},
      {19, 400, 1, true, true, "no whole cell across"},
  };
  for (const Case& c : kCases) {
    WSRM_Texture texture;
    const std::vector<uint8_t> pixels =
        c.bFilled ? Picture(c.uWidth, c.uHeight, 0, 0, 100, 100) : Picture(c.uWidth, c.uHeight, 0, 0, 0, 0);
    QebAssertCapture asserts;
    texture.BuildCollisionMask(pixels.data(), c.uWidth, c.uHeight, c.uBytesPerChannel, 4);
    EXPECT_TRUE(texture.GetCollisionMasks().empty()) << c.pszWhy;
    EXPECT_EQ(asserts.Count() != 0, c.bReported) << c.pszWhy;
  }
}

TEST(WSRMTextureTest, OnlyAlphaCountsAndPixelsOfThreeBytesStayInsideTheBuffer) {
  // A 200 x 200 picture of three bytes per pixel: "alpha" is the next
  // pixel's red byte, and the last pixel's would lie past the picture: the
  // picture's own size is the limit (the sanitizer checks it).
  std::vector<uint8_t> pixels(200 * 200 * 3, 0);
  for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 255;  // red everywhere
  WSRM_Texture texture;
  texture.BuildCollisionMask(pixels.data(), 200, 200, 1, 3);
  EXPECT_FALSE(texture.GetCollisionMasks().empty());
  // Colour without alpha is not land.
  std::vector<uint8_t> rgba = Picture(200, 200, 0, 0, 0, 0);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
  QebAssertCapture asserts;
  texture.BuildCollisionMask(rgba.data(), 200, 200, 1, 4);
  EXPECT_TRUE(texture.GetCollisionMasks().empty());
}

}  // namespace

// A rectangle of an image is of one colour when every pixel in it matches,
// in the image's own rows (the bottom first, as a PNG read leaves them);
// an empty rectangle, one reaching past the image and an image without
// pixels are not.
#include "qeb/xs/XImageRegion.h"

#include <gtest/gtest.h>
#include <lodepng.h>

#include <vector>

#include "qeb/xs/XImage.h"
#include "qeb/xs/XImageFiles.h"
#include "qeb/xs/XImageRef.h"

namespace {

TEST(XImageRegionTest, ARectangleIsOfOneColourWhenNoPixelInItDiffers) {
  // 6 x 4, one fill, but the PNG's pixel (4, 0) (its top row) a shade bluer.
  constexpr unsigned kWidth = 6, kHeight = 4;
  std::vector<uint8_t> rgba(kWidth * kHeight * 4);
  for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = 30, rgba[i + 1] = 60, rgba[i + 2] = 90, rgba[i + 3] = 255;
  rgba[4 * 4 + 2] += 1;
  std::vector<uint8_t> png;
  ASSERT_EQ(lodepng::encode(png, rgba, kWidth, kHeight), 0u);
  XImageRef pImage(XImage::Create());
  ASSERT_EQ(ReadPNGFromMemory(pImage.get(), png.data(), static_cast<uint32_t>(png.size())), 0);
  struct Case {
    const char* pszWhat;
    uint32_t x, y, w, h;
    bool bOne;
  };
  // The PNG's top row is the image's row 3.
  const Case cases[] = {
      {"the whole picture", 0, 0, 6, 4, false},
      {"the three rows below the odd pixel", 0, 0, 6, 3, true},
      {"the columns left of it", 0, 0, 4, 4, true},
      {"the odd pixel alone", 4, 3, 1, 1, true},
      {"it and its left neighbour", 3, 3, 2, 1, false},
      {"the last column", 5, 0, 1, 4, true},
      {"one column too wide", 5, 0, 2, 4, false},
      {"one row too tall", 0, 1, 4, 4, false},
      {"starting past the edge", 7, 0, 1, 1, false},
      {"a width that wraps", 2, 0, 0xFFFFFFFFu, 1, false},
      {"no width", 0, 0, 0, 4, false},
      {"no height", 0, 0, 4, 0, false},
  };
  for (const Case& k : cases)
    EXPECT_EQ(XImageRegion::IsOneColour(pImage.get(), k.x, k.y, k.w, k.h), k.bOne) << k.pszWhat;
  XImageRef pEmpty(XImage::Create());
  EXPECT_FALSE(XImageRegion::IsOneColour(pEmpty.get(), 0, 0, 1, 1));
  EXPECT_FALSE(XImageRegion::IsOneColour(nullptr, 0, 0, 1, 1));
}

}  // namespace

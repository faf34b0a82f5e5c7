#include <gtest/gtest.h>

#include "qeb/xs/XImage.h"

namespace {

TEST(XImageTest, LevelSizesFollowTheFormatsRules) {
  struct Case {
    int32_t iFormat;
    uint32_t uWidth, uHeight;
    uint32_t uStride;
    uint64_t uSize;
  } const kCases[] = {
      {XImage::kImageFormat_DXT1, 5, 3, 16, 16},
      {XImage::kImageFormat_DXT5, 1, 1, 16, 16},
      {XImage::kImageFormat_DXT3, 8, 8, 32, 64},
      {XImage::kImageFormat_R8G8B8, 5, 3, 15, 45},
      {XImage::kImageFormat_A8R8G8B8, 3, 2, 12, 24},
      {8, 5, 2, 2, 4},      // four bits: 20 / 8
      {12, 5, 5, 32, 256},  // tiles 4 x 4 of 32 bits: 8 x 8
      {17, 5, 5, 8, 64},    // tiles 8 x 4 of 8 bits: 8 x 8
      {26, 4, 4, 0, 0},     // a format without bits
  };
  for (const Case& c : kCases) {
    uint32_t uStride = 99;
    uint64_t uSize = 99;
    XImage::GetLevelSize(c.uWidth, c.uHeight, XImage::BitsPerPixel(c.iFormat), c.iFormat, uStride, uSize);
    EXPECT_EQ(uStride, c.uStride) << c.iFormat << " " << c.uWidth << "x" << c.uHeight;
    EXPECT_EQ(uSize, c.uSize) << c.iFormat << " " << c.uWidth << "x" << c.uHeight;
  }
  EXPECT_EQ(XImage::BitsPerPixel(41), 0u);
  EXPECT_EQ(XImage::BitsPerPixel(-1), 0u);
}

TEST(XImageTest, LevelsFollowEachOtherAndHalveDownToOnePixel) {
  XImage image;
  image.m_iFormat = XImage::kImageFormat_A8R8G8B8;
  image.m_uWidth = 4;
  image.m_uHeight = 1;
  image.m_uMipLevels = 3;
  ASSERT_TRUE(image.AllocateLevels(true));
  ASSERT_EQ(image.m_Offsets.size(), 3u);
  EXPECT_EQ(image.m_Offsets[0], 0u);
  EXPECT_EQ(image.m_Offsets[1], 16u);  // 4 x 1
  EXPECT_EQ(image.m_Offsets[2], 24u);  // 2 x 1
  EXPECT_EQ(image.m_Strides[2], 4u);   // 1 x 1
  EXPECT_EQ(image.m_Data.size(), 28u);

  image.m_uNumSlices = 6;  // a cube: six chains
  ASSERT_TRUE(image.AllocateLevels(true));
  EXPECT_EQ(image.m_Data.size(), 6u * 28u);
  image.m_uWidth = 60000;
  image.m_uHeight = 60000;
  EXPECT_FALSE(image.AllocateLevels(true, 1u << 20));  // beyond the cap: nothing allocated
  EXPECT_EQ(image.m_Data.size(), 6u * 28u);
}

}  // namespace

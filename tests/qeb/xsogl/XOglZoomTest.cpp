#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qeb/xsogl/XOglZoom.h"

namespace {

std::vector<uint8_t> ZoomTestRun(const std::vector<uint8_t>& src, int32_t iSrcW, int32_t iSrcH, int32_t iDstW,
                                 int32_t iDstH, int32_t iFilter) {
  std::vector<uint8_t> in = src;
  std::vector<uint8_t> out(static_cast<size_t>(iDstW * iDstH), 0xAB);
  ZoomImage s{iSrcW, iSrcH, in.data(), iSrcW, 1};
  ZoomImage d{iDstW, iDstH, out.data(), iDstW, 1};
  Zoom(&d, &s, iFilter);
  return out;
}

TEST(XOglZoomTest, BoxOfAConstantPlaneKeepsTheConstant) {
  EXPECT_EQ(ZoomTestRun(std::vector<uint8_t>(16, 200), 4, 4, 2, 2, kZoomBox), std::vector<uint8_t>(4, 200));
  // One sample grows by mirrored, clamped indices into the only sample.
  EXPECT_EQ(ZoomTestRun({90}, 1, 1, 3, 3, kZoomTriangle), std::vector<uint8_t>(9, 90));
}

TEST(XOglZoomTest, FilterValues) {
  EXPECT_EQ(ZoomFilterValue(kZoomLanczos3, 0.0), 1.0);
  EXPECT_EQ(ZoomFilterValue(kZoomLanczos3, 3.0), 0.0);
  EXPECT_EQ(ZoomFilterValue(kZoomBox, 0.5), 1.0);
  EXPECT_EQ(ZoomFilterValue(kZoomBox, -0.5), 0.0);
  EXPECT_DOUBLE_EQ(ZoomFilterValue(kZoomBell, 1.0), 0.125);
  EXPECT_DOUBLE_EQ(ZoomFilterValue(kZoomBSpline, 0.0), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(ZoomFilterValue(kZoomMitchell, 0.0), 16.0 / 18.0);
  EXPECT_DOUBLE_EQ(ZoomFilterValue(kZoomHermite, 0.5), 0.5);
}

TEST(XOglZoomTest, AnUnknownFilterSaysSoAndActsAsHermite) {
  const std::vector<uint8_t> src = {0, 50, 100, 150, 200, 250, 30, 60, 90};
  const std::vector<uint8_t> hermite = ZoomTestRun(src, 3, 3, 5, 4, kZoomHermite);
  testing::internal::CaptureStderr();
  const std::vector<uint8_t> seven = ZoomTestRun(src, 3, 3, 5, 4, 7);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " Assert failed: x\n");
  EXPECT_EQ(seven, hermite);
}

TEST(XOglZoomTest, InterleavedChannelsAreResampledInPlace) {
  // Two channels, stepping by 2: each keeps its own constant.
  std::vector<uint8_t> in(2 * 8 * 8);
  for (size_t i = 0; i < in.size(); ++i) in[i] = i % 2 ? 40 : 220;
  std::vector<uint8_t> out(2 * 4 * 4, 0);
  for (int c = 0; c < 2; ++c) {
    ZoomImage s{8, 8, in.data() + c, 16, 2};
    ZoomImage d{4, 4, out.data() + c, 8, 2};
    Zoom(&d, &s, kZoomBox);
  }
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i % 2 ? 40 : 220) << i;
}

}  // namespace

/*
 * Checks the resampler byte for byte, mostly against a slow reference kept in this file.
 * ZoomTestRun calls Zoom on tightly packed planes of one channel, while ZoomTestReference computes
 * the same result from the weights of ZoomTestWeights, first along rows and then along columns.
 * The comparison is exact, so the reference's order of summing and its clamping between the passes
 * are part of what is tested. ZoomAllowWideLanes outlasts a test, so the tests that change it turn
 * it on again at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xsogl/XOglZoom.h"

namespace {

std::vector<uint8_t> ZoomTestRun(const std::vector<uint8_t>& src, int32_t iSrcW, int32_t iSrcH, int32_t iDstW,
                                 int32_t iDstH, int32_t iFilter) {
  // A copy, because ZoomImage is given a writable pointer and src is const.
  std::vector<uint8_t> in = src;
  // Filled with 0xAB so that a sample Zoom fails to write is likely to show up in the comparison.
  std::vector<uint8_t> out(static_cast<size_t>(iDstW * iDstH), 0xAB);
  // In order: width, height, first sample, bytes from row to row, bytes from sample to sample.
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
  // At 0 the sinc formula would divide zero by zero, so the filter needs a case of its own there.
  EXPECT_EQ(ZoomFilterValue(kZoomLanczos3, 0.0), 1.0);
  EXPECT_EQ(ZoomFilterValue(kZoomLanczos3, 3.0), 0.0);
  EXPECT_EQ(ZoomFilterValue(kZoomBox, 0.5), 1.0);
  // The box takes in one edge and leaves out the other, so a sample on the border counts once.
  // Halving with the centre at 2, sample 1 lies at 0.5 and counts while sample 3 lies at -0.5 and
  // does not; samples 1 and 2 weigh 1/2 each and sum to 1.
  EXPECT_EQ(ZoomFilterValue(kZoomBox, -0.5), 0.0);
  EXPECT_DOUBLE_EQ(ZoomFilterValue(kZoomBell, 1.0), 0.125);
  EXPECT_DOUBLE_EQ(ZoomFilterValue(kZoomBSpline, 0.0), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(ZoomFilterValue(kZoomMitchell, 0.0), 16.0 / 18.0);
  EXPECT_DOUBLE_EQ(ZoomFilterValue(kZoomHermite, 0.5), 0.5);
}

TEST(XOglZoomTest, AnUnknownFilterSaysSoAndActsAsHermite) {
  const std::vector<uint8_t> src = {0, 50, 100, 150, 200, 250, 30, 60, 90};
  // Run before the capture starts, so the captured text can come only from the unknown filter.
  const std::vector<uint8_t> hermite = ZoomTestRun(src, 3, 3, 5, 4, kZoomHermite);
  testing::internal::CaptureStderr();
  const std::vector<uint8_t> seven = ZoomTestRun(src, 3, 3, 5, 4, 7);
  // The whole captured text is one line: the message appears once for a call, not once for each
  // axis or sample.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " Assert failed: x\n");
  EXPECT_EQ(seven, hermite);
}

TEST(XOglZoomTest, InterleavedChannelsAreResampledInPlace) {
  // Two channels, stepping by 2: each keeps its own constant.
  std::vector<uint8_t> in(2 * 8 * 8);
  // Even bytes hold 220 and odd ones 40, so a sample taken from the wrong channel would shift the
  // result.
  for (size_t i = 0; i < in.size(); ++i) in[i] = i % 2 ? 40 : 220;
  std::vector<uint8_t> out(2 * 4 * 4, 0);
  for (int c = 0; c < 2; ++c) {
    // Channel c starts c bytes in; a row of 8 pixels spans 16 bytes and samples lie 2 apart.
    ZoomImage s{8, 8, in.data() + c, 16, 2};
    ZoomImage d{4, 4, out.data() + c, 8, 2};
    Zoom(&d, &s, kZoomBox);
  }
  for (size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], i % 2 ? 40 : 220) << i;
}

// The resampler as plainly written: for each destination sample, the sum
// from 0 of its contributors in order (mirrored at the edges, clamped into
// range), then clamped to a byte; the horizontal pass first.
std::vector<double> ZoomTestWeights(int32_t iDst, int32_t iSrc, int32_t iFilter,
                                    std::vector<int32_t>& rPixels, std::vector<size_t>& rStarts) {
  const double scale = static_cast<double>(iDst) / iSrc;
  // When shrinking, the filter is stretched to cover all the source samples that fall into one
  // destination sample. From 64 to 32 the scale is 0.5, so a support of 3 becomes 6, and
  // destination 10, centred on 20, draws on samples 14 to 26.
  const double width = scale < 1.0 ? ZoomFilterSupport(iFilter) / scale : ZoomFilterSupport(iFilter);
  const double fscale = scale < 1.0 ? 1.0 / scale : 1.0;
  std::vector<double> weights;
  for (int32_t i = 0; i < iDst; ++i) {
    // The contributors of sample i run from rStarts[i] up to but not including rStarts[i + 1]; the
    // extra entry pushed after the loop closes the last range.
    rStarts.push_back(weights.size());
    const double centre = i / scale;
    for (int32_t j = static_cast<int32_t>(std::ceil(centre - width));
         j <= static_cast<int32_t>(std::floor(centre + width)); ++j) {
      // The two edges mirror differently. With 5 samples, -1 becomes 1, so the first is not
      // repeated, but 5 becomes 4, so the last is. The clamp catches reflections that overshoot a
      // short source: with 3 samples, -4 becomes 4 and then 2.
      const int32_t n = std::clamp(j < 0 ? -j : (j >= iSrc ? 2 * iSrc - j - 1 : j), 0, iSrc - 1);
      rPixels.push_back(n);
      // Weights are not normalised afterwards, and a sample reached twice keeps two entries;
      // merging them could change the rounding of the sum.
      weights.push_back(ZoomFilterValue(iFilter, (centre - j) / fscale) / fscale);
    }
  }
  rStarts.push_back(weights.size());
  return weights;
}

// The fraction is cut off, not rounded: 199.9 gives 199. Filters with negative lobes can leave the
// byte range on either side, which the two limits catch.
uint8_t ZoomTestClamp(double v) { return v < 0.0 ? 0 : (v > 255.0 ? 255 : static_cast<uint8_t>(v)); }

std::vector<uint8_t> ZoomTestReference(const std::vector<uint8_t>& src, int32_t iSrcW, int32_t iSrcH,
                                       int32_t iDstW, int32_t iDstH, int32_t iFilter) {
  std::vector<int32_t> px, py;
  std::vector<size_t> sx, sy;
  const std::vector<double> wx = ZoomTestWeights(iDstW, iSrcW, iFilter, px, sx);
  const std::vector<double> wy = ZoomTestWeights(iDstH, iSrcH, iFilter, py, sy);
  // The plane between the passes is destination width by source height and holds bytes. Keeping
  // the unclamped sums here would give other results after the second pass.
  std::vector<uint8_t> tmp(static_cast<size_t>(iDstW * iSrcH));
  for (int32_t y = 0; y < iSrcH; ++y)
    for (int32_t x = 0; x < iDstW; ++x) {
      double sum = 0.0;
      for (size_t c = sx[x]; c < sx[x + 1]; ++c) sum += src[static_cast<size_t>(y * iSrcW + px[c])] * wx[c];
      tmp[static_cast<size_t>(y * iDstW + x)] = ZoomTestClamp(sum);
    }
  std::vector<uint8_t> out(static_cast<size_t>(iDstW * iDstH));
  for (int32_t y = 0; y < iDstH; ++y)
    for (int32_t x = 0; x < iDstW; ++x) {
      double sum = 0.0;
      for (size_t c = sy[y]; c < sy[y + 1]; ++c) sum += tmp[static_cast<size_t>(py[c] * iDstW + x)] * wy[c];
      out[static_cast<size_t>(y * iDstW + x)] = ZoomTestClamp(sum);
    }
  return out;
}

TEST(XOglZoomTest, EverySampleIsItsContributorsSummedInOrder) {
  // Sizes that leave partial bands and partial blocks of columns, shrinking
  // and growing, with every filter: the results are exactly the plain sums.
  struct Case {
    int32_t iSrcW, iSrcH, iDstW, iDstH, iFilter;
  };
  // For the last case the plane between the passes has 4097 * 4100 = 16,797,700 samples, about 134
  // MB if each were a double.
  const Case cases[] = {{37, 29, 17, 11, kZoomLanczos3},
                        {64, 64, 32, 32, kZoomLanczos3},
                        {5, 3, 19, 23, kZoomLanczos3},
                        {33, 7, 9, 13, kZoomMitchell},
                        {13, 31, 40, 6, kZoomBSpline},
                        {21, 18, 11, 35, kZoomBell},
                        {9, 9, 3, 3, kZoomTriangle},
                        {26, 15, 13, 5, kZoomBox},
                        {17, 12, 31, 25, kZoomHermite},
                        {1, 1, 7, 9, kZoomLanczos3},
                        {50, 2, 1, 1, kZoomLanczos3},
                        // A temporary plane too large to hold as doubles.
                        {4100, 4100, 4097, 4099, kZoomBox}};
  // Both builds of the passes, whatever the processor runs by default.
  for (const bool bWide : {true, false}) {
    ZoomAllowWideLanes(bWide);
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.iSrcW << "x" << c.iSrcH << " to " << c.iDstW << "x" << c.iDstH
                                      << " filter " << c.iFilter << (bWide ? " wide" : " plain"));
      std::vector<uint8_t> src(static_cast<size_t>(c.iSrcW * c.iSrcH));
      uint32_t uSeed = 12345;
      // A fixed seed makes each run repeatable. The multiplication wraps at 32 bits, and the shift
      // takes high bits because the low bits of such a generator repeat after short periods.
      for (uint8_t& b : src) b = static_cast<uint8_t>((uSeed = uSeed * 1103515245u + 12345u) >> 23);
      EXPECT_EQ(ZoomTestRun(src, c.iSrcW, c.iSrcH, c.iDstW, c.iDstH, c.iFilter),
                ZoomTestReference(src, c.iSrcW, c.iSrcH, c.iDstW, c.iDstH, c.iFilter));
    }
  }
  ZoomAllowWideLanes(true);
}

TEST(XOglZoomTest, ADestinationSharingTheSourceGetsWhatASeparateOneWould) {
  // Growing into the source's own bytes, where each destination row covers
  // source rows still to be read: every source row is read before the first
  // destination row is written.
  const int32_t w = 20, h = 18, dw = 40, dh = 36;
  std::vector<uint8_t> src(static_cast<size_t>(w * h));
  uint32_t uSeed = 777;
  for (uint8_t& b : src) b = static_cast<uint8_t>((uSeed = uSeed * 1103515245u + 12345u) >> 23);
  const std::vector<uint8_t> apart = ZoomTestRun(src, w, h, dw, dh, kZoomLanczos3);
  // Sized for the destination, 40 * 36 = 1440 bytes, with the 360 source bytes at its front.
  // Destination row 0 alone overwrites source rows 0 and 1.
  std::vector<uint8_t> shared(static_cast<size_t>(dw * dh));
  std::copy(src.begin(), src.end(), shared.begin());
  ZoomImage s{w, h, shared.data(), w, 1};
  ZoomImage d{dw, dh, shared.data(), dw, 1};
  Zoom(&d, &s, kZoomLanczos3);
  EXPECT_EQ(shared, apart);
}

TEST(XOglZoomTest, InterleavedChannelsAtOnceGiveEachChannelsOwnResult) {
  // Pixels of four channels (the back-end's textures), with gaps between
  // pixels and padded rows, shrinking and growing; three channels take the
  // channel-by-channel way. Bytes between channels stay as they were.
  struct Case {
    int32_t iSrcW, iSrcH, iDstW, iDstH, iFilter, iChannels, iStep, iPad;
  };
  const Case cases[] = {{64, 64, 32, 32, kZoomLanczos3, 4, 4, 0}, {37, 29, 17, 11, kZoomLanczos3, 4, 4, 3},
                        {5, 3, 19, 23, kZoomLanczos3, 4, 4, 0},   {33, 7, 9, 13, kZoomMitchell, 4, 5, 2},
                        {1, 1, 7, 9, kZoomBox, 4, 4, 0},          {50, 2, 1, 1, kZoomHermite, 4, 6, 1},
                        {26, 15, 13, 5, kZoomLanczos3, 3, 3, 1}};
  for (const Case& c : cases)
    for (const bool bWide : {true, false}) {
      ZoomAllowWideLanes(bWide);
      SCOPED_TRACE(testing::Message() << c.iSrcW << "x" << c.iSrcH << " to " << c.iDstW << "x" << c.iDstH
                                      << " filter " << c.iFilter << " channels " << c.iChannels << " step "
                                      << c.iStep << (bWide ? " wide" : " plain"));
      // Bytes from row to row, padding included: 37 pixels of 4 bytes with 3 of padding make 151.
      const int32_t iSrcSpan = c.iSrcW * c.iStep + c.iPad, iDstSpan = c.iDstW * c.iStep + c.iPad;
      std::vector<uint8_t> src(static_cast<size_t>(iSrcSpan * c.iSrcH));
      uint32_t uSeed = 4242;
      for (uint8_t& b : src) b = static_cast<uint8_t>((uSeed = uSeed * 1103515245u + 12345u) >> 23);
      std::vector<uint8_t> together(static_cast<size_t>(iDstSpan * c.iDstH), 0xAB);
      // Copied before either call, so both buffers start from the same fill and the final
      // comparison also covers gaps and padding.
      std::vector<uint8_t> apart = together;
      ZoomImage s{c.iSrcW, c.iSrcH, src.data(), iSrcSpan, c.iStep};
      ZoomImage d{c.iDstW, c.iDstH, together.data(), iDstSpan, c.iStep};
      ZoomChannels(&d, &s, c.iFilter, c.iChannels);
      for (int32_t k = 0; k < c.iChannels; ++k) {
        // Channel k is the same image begun k bytes later, with row span and step unchanged.
        ZoomImage sk{c.iSrcW, c.iSrcH, src.data() + k, iSrcSpan, c.iStep};
        ZoomImage dk{c.iDstW, c.iDstH, apart.data() + k, iDstSpan, c.iStep};
        Zoom(&dk, &sk, c.iFilter);
      }
      EXPECT_EQ(together, apart);
    }
  ZoomAllowWideLanes(true);
}

}  // namespace

#include "qeb/xsogl/XOglZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// pi as the single-precision value the filters were tuned with.
constexpr double kZoomPi = 3.1415927410125732;

double ZoomSinc(double x) {
  x *= kZoomPi;
  return x != 0.0 ? std::sin(x) / x : 1.0;
}

struct ZoomContrib {
  int32_t pixel;
  double weight;
};

int32_t ZoomValidFilter(int32_t filter) {
  if (filter >= kZoomBox && filter <= kZoomMitchell) return filter;
  std::fprintf(stderr, " Assert failed: x\n");
  return kZoomHermite;
}

// One contributor list per destination sample along an axis.
std::vector<std::vector<ZoomContrib>> ZoomContributors(int32_t iDst, int32_t iSrc, int32_t filter) {
  const double scale = static_cast<double>(iDst) / static_cast<double>(iSrc);
  const double support = ZoomFilterSupport(filter);
  std::vector<std::vector<ZoomContrib>> lists(static_cast<size_t>(iDst));
  const double width = scale < 1.0 ? support / scale : support;
  const double fscale = scale < 1.0 ? 1.0 / scale : 1.0;
  for (int32_t i = 0; i < iDst; ++i) {
    std::vector<ZoomContrib>& rList = lists[static_cast<size_t>(i)];
    rList.reserve(static_cast<size_t>(2.0 * width + 1.0));
    const double centre = static_cast<double>(i) / scale;
    const int32_t left = static_cast<int32_t>(std::ceil(centre - width));
    const int32_t right = static_cast<int32_t>(std::floor(centre + width));
    for (int32_t j = left; j <= right; ++j) {
      const double weight = ZoomFilterValue(filter, (centre - j) / fscale) / fscale;
      int32_t n = j;
      if (j < 0) n = -j;
      else if (j >= iSrc) n = 2 * iSrc - j - 1;
      if (n < 0) n = 0;
      if (n >= iSrc) n = iSrc - 1;
      rList.push_back({n, weight});
    }
  }
  return lists;
}

uint8_t ZoomClamp(double v) {
  if (v < 0.0) return 0;
  if (v > 255.0) return 255;
  return static_cast<uint8_t>(v);
}

}  // namespace

double ZoomFilterSupport(int32_t filter) {
  switch (filter) {
    case kZoomBox: return 0.5;
    case kZoomTriangle: return 1.0;
    case kZoomBell: return 1.5;
    case kZoomBSpline: return 2.0;
    case kZoomLanczos3: return 3.0;
    case kZoomMitchell: return 2.0;
    default: return 1.0;
  }
}

double ZoomFilterValue(int32_t filter, double t) {
  const double a = std::fabs(t);
  switch (filter) {
    case kZoomBox:
      return (t > -0.5 && t <= 0.5) ? 1.0 : 0.0;
    case kZoomTriangle:
      return a < 1.0 ? 1.0 - a : 0.0;
    case kZoomBell:
      if (a < 0.5) return 0.75 - t * t;
      if (a < 1.5) return 0.5 * (a - 1.5) * (a - 1.5);
      return 0.0;
    case kZoomBSpline:
      if (a < 1.0) return 0.5 * a * a * a - t * t + 2.0 / 3.0;
      if (a < 2.0) return (2.0 - a) * (2.0 - a) * (2.0 - a) / 6.0;
      return 0.0;
    case kZoomLanczos3:
      return a < 3.0 ? ZoomSinc(t) * ZoomSinc(t / 3.0) : 0.0;
    case kZoomMitchell:
      if (a < 1.0) return (7.0 * a * a * a - 12.0 * t * t + 16.0 / 3.0) / 6.0;
      if (a < 2.0) return (-7.0 / 3.0 * a * a * a + 12.0 * t * t - 20.0 * a + 32.0 / 3.0) / 6.0;
      return 0.0;
    default:  // Hermite
      return a < 1.0 ? (2.0 * a - 3.0) * t * t + 1.0 : 0.0;
  }
}

ZoomImage* ZoomNewImage(int32_t xsize, int32_t ysize) {
  if (xsize <= 0 || ysize <= 0) return nullptr;
  auto* pImage = static_cast<ZoomImage*>(std::malloc(sizeof(ZoomImage)));
  if (!pImage) return nullptr;
  pImage->data = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(xsize), static_cast<size_t>(ysize)));
  if (!pImage->data) {
    std::free(pImage);
    return nullptr;
  }
  pImage->xsize = xsize;
  pImage->ysize = ysize;
  pImage->span = xsize;
  pImage->step = 1;
  return pImage;
}

void ZoomFreeImage(ZoomImage* pImage) {
  if (!pImage) return;
  std::free(pImage->data);
  std::free(pImage);
}

// Both passes sum each output sample's contributions in list order, as one
// running double from 0; several samples are summed side by side (rows of
// a band in the first pass, a whole row in the second) so that the sums do
// not wait on each other, which leaves every result as it was.
void Zoom(ZoomImage* dst, const ZoomImage* src, int32_t filter) {
  if (!dst || !src || dst->xsize <= 0 || dst->ysize <= 0 || src->xsize <= 0 || src->ysize <= 0) return;
  filter = ZoomValidFilter(filter);
  ZoomImage* pTmp = ZoomNewImage(dst->xsize, src->ysize);
  if (!pTmp) return;

  // Horizontal pass: bands of source rows, sample-major, into the temporary plane.
  constexpr int32_t kBand = 4;
  std::vector<double> band(static_cast<size_t>(src->xsize) * kBand);
  auto lists = ZoomContributors(dst->xsize, src->xsize, filter);
  for (int32_t k0 = 0; k0 < pTmp->ysize; k0 += kBand) {
    const int32_t rows = pTmp->ysize - k0 < kBand ? pTmp->ysize - k0 : kBand;
    for (int32_t r = 0; r < rows; ++r) {
      const uint8_t* pRow = src->data + static_cast<int64_t>(k0 + r) * src->span;
      for (int32_t x = 0; x < src->xsize; ++x)
        band[static_cast<size_t>(x) * kBand + static_cast<size_t>(r)] = pRow[static_cast<int64_t>(x) * src->step];
    }
    for (int32_t i = 0; i < pTmp->xsize; ++i) {
      double sum[kBand] = {};
      for (const ZoomContrib& c : lists[static_cast<size_t>(i)]) {
        const double* pIn = &band[static_cast<size_t>(c.pixel) * kBand];
        for (int32_t r = 0; r < kBand; ++r) sum[r] += pIn[r] * c.weight;
      }
      for (int32_t r = 0; r < rows; ++r) pTmp->data[static_cast<int64_t>(k0 + r) * pTmp->span + i] = ZoomClamp(sum[r]);
    }
  }

  // Vertical pass: each destination row from whole temporary rows.
  lists = ZoomContributors(dst->ysize, pTmp->ysize, filter);
  std::vector<double> sums(static_cast<size_t>(dst->xsize));
  for (int32_t i = 0; i < dst->ysize; ++i) {
    std::fill(sums.begin(), sums.end(), 0.0);
    for (const ZoomContrib& c : lists[static_cast<size_t>(i)]) {
      const uint8_t* pRow = pTmp->data + static_cast<int64_t>(c.pixel) * pTmp->span;
      for (int32_t k = 0; k < dst->xsize; ++k) sums[static_cast<size_t>(k)] += pRow[k] * c.weight;
    }
    uint8_t* pOut = dst->data + static_cast<int64_t>(i) * dst->span;
    for (int32_t k = 0; k < dst->xsize; ++k) pOut[static_cast<int64_t>(k) * dst->step] = ZoomClamp(sums[static_cast<size_t>(k)]);
  }
  ZoomFreeImage(pTmp);
}

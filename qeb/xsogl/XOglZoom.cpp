#include "qeb/xsogl/XOglZoom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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

// Two sums side by side: each lane is multiplied and added on its own, as
// a lone double would be.
using ZoomPair = double __attribute__((vector_size(16)));

ZoomPair ZoomLoadPair(const double* p) {
  ZoomPair v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

// Into 0..255, then truncated; without branches, which sums that overshoot
// at edges would mispredict.
uint8_t ZoomClamp(double v) { return static_cast<uint8_t>(std::min(std::max(v, 0.0), 255.0)); }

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

namespace {

// Two sums from the temporary plane, of bytes or of doubles.
ZoomPair ZoomPairAt(const double* p) { return ZoomLoadPair(p); }
ZoomPair ZoomPairAt(const uint8_t* p) { return ZoomPair{static_cast<double>(p[0]), static_cast<double>(p[1])}; }

// Eight sums side by side, each of one sample's contributors in list order:
// sample j of a contributor lies at its pixel times uStride, plus j. Each
// sum is handed to rStore with its j.
template <class T, class Store>
void ZoomSumEight(const std::vector<ZoomContrib>& rList, const T* pBase, size_t uStride, const Store& rStore) {
  ZoomPair s0 = {}, s1 = {}, s2 = {}, s3 = {};
  for (const ZoomContrib& c : rList) {
    const T* pIn = pBase + static_cast<size_t>(c.pixel) * uStride;
    const ZoomPair w = {c.weight, c.weight};
    s0 += ZoomPairAt(pIn) * w;
    s1 += ZoomPairAt(pIn + 2) * w;
    s2 += ZoomPairAt(pIn + 4) * w;
    s3 += ZoomPairAt(pIn + 6) * w;
  }
  const ZoomPair pairs[4] = {s0, s1, s2, s3};
  for (int32_t j = 0; j < 8; ++j) rStore(j, pairs[j / 2][j % 2]);
}

// Both passes sum each output sample's contributions in list order, as one
// running double from 0; several samples are summed side by side (eight
// rows of a band in the first pass, eight columns of a row in the second)
// so that the sums do not wait on each other, which leaves every result as
// it was. The temporary plane holds the first pass's bytes, as doubles
// when it is not large, so that the second pass reads them without
// converting each one again.
template <class T>
void ZoomPasses(ZoomImage* dst, const ZoomImage* src, int32_t filter, std::vector<T>& tmp) {
  constexpr int32_t kBand = 8;
  const size_t uTmpW = static_cast<size_t>(dst->xsize);

  // Horizontal pass: bands of source rows, sample-major, into the temporary plane.
  std::vector<double> band(static_cast<size_t>(src->xsize) * kBand);
  auto lists = ZoomContributors(dst->xsize, src->xsize, filter);
  for (int32_t k0 = 0; k0 < src->ysize; k0 += kBand) {
    const int32_t rows = src->ysize - k0 < kBand ? src->ysize - k0 : kBand;
    // Sample by sample, so that the band is written in order.
    const uint8_t* pRows = src->data + static_cast<int64_t>(k0) * src->span;
    double* pBand = band.data();
    for (int64_t x = 0; x < src->xsize; ++x, pBand += kBand)
      for (int32_t r = 0; r < rows; ++r) pBand[r] = pRows[r * static_cast<int64_t>(src->span) + x * src->step];
    for (size_t i = 0; i < uTmpW; ++i) {
      ZoomSumEight(lists[i], band.data(), kBand, [&](int32_t r, double v) {
        if (r < rows) tmp[static_cast<size_t>(k0 + r) * uTmpW + i] = ZoomClamp(v);
      });
    }
  }

  // Vertical pass: each destination row from whole temporary rows, eight
  // columns at a time and then the columns left over.
  lists = ZoomContributors(dst->ysize, src->ysize, filter);
  const size_t uWhole = uTmpW - uTmpW % kBand;
  for (int32_t i = 0; i < dst->ysize; ++i) {
    const std::vector<ZoomContrib>& rList = lists[static_cast<size_t>(i)];
    uint8_t* pOut = dst->data + static_cast<int64_t>(i) * dst->span;
    for (size_t k0 = 0; k0 < uWhole; k0 += kBand) {
      ZoomSumEight(rList, tmp.data() + k0, uTmpW,
                   [&](int32_t k, double v) { pOut[(static_cast<int64_t>(k0) + k) * dst->step] = ZoomClamp(v); });
    }
    for (size_t k = uWhole; k < uTmpW; ++k) {
      double sum = 0.0;
      for (const ZoomContrib& c : rList) sum += tmp[static_cast<size_t>(c.pixel) * uTmpW + k] * c.weight;
      pOut[static_cast<int64_t>(k) * dst->step] = ZoomClamp(sum);
    }
  }
}

// Temporary planes of up to this many samples are held as doubles (128 MB).
constexpr size_t kZoomMostDoubles = size_t{16} << 20;

}  // namespace

void Zoom(ZoomImage* dst, const ZoomImage* src, int32_t filter) {
  if (!dst || !src || dst->xsize <= 0 || dst->ysize <= 0 || src->xsize <= 0 || src->ysize <= 0) return;
  filter = ZoomValidFilter(filter);
  const size_t uSamples = static_cast<size_t>(dst->xsize) * static_cast<size_t>(src->ysize);
  // A plane that cannot be had leaves the destination as it was.
  try {
    if (uSamples <= kZoomMostDoubles) {
      std::vector<double> tmp(uSamples);
      ZoomPasses(dst, src, filter, tmp);
    } else {
      std::vector<uint8_t> tmp(uSamples);
      ZoomPasses(dst, src, filter, tmp);
    }
  } catch (const std::bad_alloc&) {
  }
}

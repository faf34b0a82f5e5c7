#include "qeb/xsogl/XOglZoom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
      if (j < 0)
        n = -j;
      else if (j >= iSrc)
        n = 2 * iSrc - j - 1;
      if (n < 0) n = 0;
      if (n >= iSrc) n = iSrc - 1;
      rList.push_back({n, weight});
    }
  }
  return lists;
}

// Four sums side by side: each lane is multiplied and added on its own, as
// a lone double would be.
using ZoomQuad = double __attribute__((vector_size(32)));
using ZoomQuadInt = int32_t __attribute__((vector_size(16)));
constexpr int32_t kZoomLanes = 4;
constexpr int32_t kZoomQuads = 4;
// Samples summed side by side: rows of a band, columns of a row.
constexpr int32_t kZoomBand = kZoomLanes * kZoomQuads;

// Each byte as a double, so that reading a sample converts nothing.
struct ZoomByteTable {
  double v[256];
  constexpr ZoomByteTable() : v{} {
    for (int32_t i = 0; i < 256; ++i) v[i] = i;
  }
};
constexpr ZoomByteTable kZoomBytes;

// Into 0..255, then truncated.
uint8_t ZoomClamp(double v) { return static_cast<uint8_t>(std::min(std::max(v, 0.0), 255.0)); }

}  // namespace

double ZoomFilterSupport(int32_t filter) {
  switch (filter) {
    case kZoomBox:
      return 0.5;
    case kZoomTriangle:
      return 1.0;
    case kZoomBell:
      return 1.5;
    case kZoomBSpline:
      return 2.0;
    case kZoomLanczos3:
      return 3.0;
    case kZoomMitchell:
      return 2.0;
    default:
      return 1.0;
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

// Four samples side by side, as one vector where the processor has four
// lanes and as two pairs where it has two (a four-lane vector on a two-lane
// build lives in memory, not in registers). Each lane is multiplied and
// added on its own, as a lone double would be.
using ZoomPair = double __attribute__((vector_size(16)));
using ZoomPairInt = int32_t __attribute__((vector_size(8)));
struct ZoomPairs {
  ZoomPair lo, hi;
};

[[gnu::always_inline]] inline void ZoomSplat(ZoomQuad& rQuad, double v) { rQuad = ZoomQuad{v, v, v, v}; }
[[gnu::always_inline]] inline void ZoomSplat(ZoomPairs& rQuad, double v) {
  rQuad.lo = ZoomPair{v, v};
  rQuad.hi = rQuad.lo;
}

// Four samples of the temporary plane, of bytes or of doubles.
template <class Q>
[[gnu::always_inline]] inline void ZoomLoadQuad(Q& rQuad, const double* p) {
  static_assert(sizeof(Q) == 4 * sizeof(double));
  std::memcpy(&rQuad, p, sizeof(rQuad));
}
template <class Q>
[[gnu::always_inline]] inline void ZoomLoadQuad(Q& rQuad, const uint8_t* p) {
  const double v[4] = {kZoomBytes.v[p[0]], kZoomBytes.v[p[1]], kZoomBytes.v[p[2]], kZoomBytes.v[p[3]]};
  ZoomLoadQuad(rQuad, v);
}

[[gnu::always_inline]] inline void ZoomMulAdd(ZoomQuad& rSum, const ZoomQuad& v, const ZoomQuad& w) {
  rSum += v * w;
}
[[gnu::always_inline]] inline void ZoomMulAdd(ZoomPairs& rSum, const ZoomPairs& v, const ZoomPairs& w) {
  rSum.lo += v.lo * w.lo;
  rSum.hi += v.hi * w.hi;
}

// Four sums into 0..255, truncated, as ZoomClamp does.
[[gnu::always_inline]] inline void ZoomClampQuad(const ZoomQuad& rSums, int32_t* pOut) {
  const ZoomQuad zero = {};
  const ZoomQuad top = {255.0, 255.0, 255.0, 255.0};
  ZoomQuad v = rSums < zero ? zero : rSums;
  v = top < v ? top : v;
  const ZoomQuadInt n = __builtin_convertvector(v, ZoomQuadInt);
  std::memcpy(pOut, &n, sizeof(n));
}
[[gnu::always_inline]] inline void ZoomClampQuad(const ZoomPairs& rSums, int32_t* pOut) {
  const ZoomPair zero = {};
  const ZoomPair top = {255.0, 255.0};
  for (const ZoomPair& rPair : {rSums.lo, rSums.hi}) {
    ZoomPair v = rPair < zero ? zero : rPair;
    v = top < v ? top : v;
    const ZoomPairInt n = __builtin_convertvector(v, ZoomPairInt);
    std::memcpy(pOut, &n, sizeof(n));
    pOut += 2;
  }
}

// Four quads of sums side by side, each sum of one sample's contributors
// in list order: quad q of a contributor lies at its pixel times uStride,
// plus q times uQuadStep.
template <class Q, class T>
[[gnu::always_inline]] inline void ZoomSumQuads(const std::vector<ZoomContrib>& rList, const T* pBase,
                                                size_t uStride, size_t uQuadStep, Q (&rSums)[kZoomQuads]) {
  // Named sums, not an array, so that they stay in registers.
  Q s0 = {}, s1 = {}, s2 = {}, s3 = {};
  for (const ZoomContrib& c : rList) {
    const T* pIn = pBase + static_cast<size_t>(c.pixel) * uStride;
    Q w, v0, v1, v2, v3;
    ZoomSplat(w, c.weight);
    ZoomLoadQuad(v0, pIn);
    ZoomLoadQuad(v1, pIn + uQuadStep);
    ZoomLoadQuad(v2, pIn + 2 * uQuadStep);
    ZoomLoadQuad(v3, pIn + 3 * uQuadStep);
    ZoomMulAdd(s0, v0, w);
    ZoomMulAdd(s1, v1, w);
    ZoomMulAdd(s2, v2, w);
    ZoomMulAdd(s3, v3, w);
  }
  rSums[0] = s0;
  rSums[1] = s1;
  rSums[2] = s2;
  rSums[3] = s3;
}

// Sixteen sums side by side, sample j of a contributor at its pixel times
// uStride, plus j; each goes into 0..255 and is truncated, as ZoomClamp does.
template <class Q, class T>
[[gnu::always_inline]] inline void ZoomSumBand(const std::vector<ZoomContrib>& rList, const T* pBase,
                                               size_t uStride, int32_t (&rOut)[kZoomBand]) {
  Q sums[kZoomQuads];
  ZoomSumQuads(rList, pBase, uStride, kZoomLanes, sums);
  for (int32_t q = 0; q < kZoomQuads; ++q) ZoomClampQuad(sums[q], rOut + q * kZoomLanes);
}

// Temporary rows are a cache line longer than their samples: rows a
// multiple of 4 KB apart would all fall in the same few cache sets, and the
// passes touch sixteen or thirteen of them at a time.
template <class T>
size_t ZoomTmpSpan(int32_t xsize) {
  return static_cast<size_t>(xsize) + 64 / sizeof(T);
}

// Both passes sum each output sample's contributions in list order, as one
// running double from 0; several samples are summed side by side (sixteen
// rows of a band in the first pass, sixteen columns of a row in the second)
// so that the sums do not wait on each other, which leaves every result as
// it was. The temporary plane holds the first pass's bytes, as doubles
// when it is not large, so that the second pass reads them without
// converting each one again.
//
// With four channels (the bytes of a pixel, one after another), the first
// pass sums a pixel's four channels side by side, in four rows at a time;
// the temporary plane then holds each pixel's channels together, and the
// second pass makes them as it makes columns.
template <int32_t Channels, class T, class Q>
[[gnu::always_inline]] inline void ZoomPasses(ZoomImage* dst, const ZoomImage* src, int32_t filter) {
  static_assert(Channels == 1 || Channels == kZoomLanes);
  const size_t uTmpW = static_cast<size_t>(dst->xsize) * Channels;
  const size_t uTmpSpan = ZoomTmpSpan<T>(dst->xsize * Channels);
  int32_t sums[kZoomBand];

  // Horizontal pass, into the temporary plane. Rows past the last one of a
  // short band are left as they were.
  constexpr int32_t kRows = Channels == 1 ? kZoomBand : kZoomQuads;
  const size_t uBandRow = static_cast<size_t>(src->xsize) * Channels;
  std::vector<double> band(uBandRow * kRows);
  const auto across = ZoomContributors(dst->xsize, src->xsize, filter);
  int32_t iDone = 0;  // temporary rows made so far

  // The second pass makes each destination row as soon as the rows it
  // reads are made, so that they are read while still in the cache, and the
  // temporary plane need only hold the rows that some destination row still
  // reads: a ring of them, row y at y modulo its length. A destination that
  // shares bytes with the source waits for the whole first pass.
  const auto down = ZoomContributors(dst->ysize, src->ysize, filter);
  const uint8_t* pSrcEnd = src->data + static_cast<int64_t>(src->ysize - 1) * src->span +
                           static_cast<int64_t>(src->xsize - 1) * src->step + Channels;
  const uint8_t* pDstEnd = dst->data + static_cast<int64_t>(dst->ysize - 1) * dst->span +
                           static_cast<int64_t>(dst->xsize - 1) * dst->step + Channels;
  const bool bApart = pDstEnd <= src->data || pSrcEnd <= dst->data;
  auto needs = [&](const std::vector<ZoomContrib>& rList) __attribute__((always_inline)) {
    int32_t iNeed = 0;
    for (const ZoomContrib& c : rList) iNeed = std::max(iNeed, c.pixel + 1);
    return bApart ? iNeed : src->ysize;
  };
  int32_t iRing = 1;
  for (int32_t iMade = 0; const std::vector<ZoomContrib>& rList : down) {
    for (const int32_t iNeed = needs(rList); iMade < iNeed;) iMade += std::min(kRows, src->ysize - iMade);
    for (const ZoomContrib& c : rList) iRing = std::max(iRing, iMade - c.pixel);
  }
  iRing = std::min(iRing, src->ysize);
  // Not zeroed: every row is made before it is read.
  std::unique_ptr<T[]> pPlane(new T[static_cast<size_t>(iRing) * uTmpSpan]);
  T* tmp = pPlane.get();
  auto rowAt = [&](int32_t y) __attribute__((always_inline)) {
    return tmp + static_cast<size_t>(y % iRing) * uTmpSpan;
  };
  // Inlined into each build of the passes, as its caller is.
  auto makeBand = [&]() __attribute__((always_inline)) {
    const int32_t k0 = iDone;
    const int32_t rows = src->ysize - k0 < kRows ? src->ysize - k0 : kRows;
    if constexpr (Channels == 1) {
      // Sample-major: row by row across a stretch of samples whose part of
      // the band stays in the first-level cache.
      constexpr int64_t kStretch = 64;
      for (int64_t x0 = 0; x0 < src->xsize; x0 += kStretch) {
        const int64_t x1 = std::min<int64_t>(x0 + kStretch, src->xsize);
        for (int32_t r = 0; r < rows; ++r) {
          const uint8_t* pIn = src->data + static_cast<int64_t>(k0 + r) * src->span;
          double* pBand = band.data() + r;
          for (int64_t x = x0; x < x1; ++x) pBand[x * kZoomBand] = kZoomBytes.v[pIn[x * src->step]];
        }
      }
      for (size_t i = 0; i < uTmpW; ++i) {
        ZoomSumBand<Q>(across[i], band.data(), kZoomBand, sums);
        for (int32_t r = 0; r < rows; ++r) rowAt(k0 + r)[i] = static_cast<T>(sums[r]);
      }
    } else {
      // A row of pixels after each other, each pixel's channels together.
      for (int32_t r = 0; r < rows; ++r) {
        const uint8_t* pIn = src->data + static_cast<int64_t>(k0 + r) * src->span;
        double* pRow = band.data() + static_cast<size_t>(r) * uBandRow;
        for (int64_t x = 0; x < src->xsize; ++x) {
          const uint8_t* p = pIn + x * src->step;
          for (int32_t c = 0; c < kZoomLanes; ++c) pRow[x * kZoomLanes + c] = kZoomBytes.v[p[c]];
        }
      }
      const double* pRows = band.data();
      for (size_t i = 0; i < static_cast<size_t>(dst->xsize); ++i) {
        // A quad per row: the pixel's channels.
        Q quads[kZoomQuads];
        ZoomSumQuads(across[i], pRows, kZoomLanes, uBandRow, quads);
        for (int32_t r = 0; r < rows; ++r) {
          ZoomClampQuad(quads[r], sums);
          T* pOut = rowAt(k0 + r) + i * kZoomLanes;
          for (int32_t c = 0; c < kZoomLanes; ++c) pOut[c] = static_cast<T>(sums[c]);
        }
      }
    }
    iDone += rows;
  };

  // Vertical pass: each destination row from whole temporary rows, sixteen
  // columns at a time and then the columns left over.
  const size_t uWhole = uTmpW - uTmpW % kZoomBand;
  // Where column k of a temporary row goes in a destination row.
  auto place = [&](size_t k) __attribute__((always_inline)) {
    return static_cast<int64_t>(k / Channels) * dst->step + static_cast<int64_t>(k % Channels);
  };
  std::vector<ZoomContrib> rList;
  for (int32_t i = 0; i < dst->ysize; ++i) {
    const std::vector<ZoomContrib>& rDown = down[static_cast<size_t>(i)];
    const int32_t iNeed = needs(rDown);
    while (iDone < iNeed) makeBand();
    // The contributors as rows of the ring.
    rList.clear();
    for (const ZoomContrib& c : rDown) rList.push_back({c.pixel % iRing, c.weight});
    uint8_t* pOut = dst->data + static_cast<int64_t>(i) * dst->span;
    for (size_t k0 = 0; k0 < uWhole; k0 += kZoomBand) {
      ZoomSumBand<Q>(rList, tmp + k0, uTmpSpan, sums);
      for (int32_t k = 0; k < kZoomBand; ++k) pOut[place(k0 + k)] = static_cast<uint8_t>(sums[k]);
    }
    for (size_t k = uWhole; k < uTmpW; ++k) {
      double sum = 0.0;
      for (const ZoomContrib& c : rList) sum += tmp[static_cast<size_t>(c.pixel) * uTmpSpan + k] * c.weight;
      pOut[place(k)] = ZoomClamp(sum);
    }
  }
}

// The passes built for two instruction sets, the wider one chosen when the
// processor has it: it runs four lanes per instruction instead of two, the
// same multiplies and adds in the same order (no fused ones).
template <int32_t Channels, class T>
[[gnu::target("avx2")]] void ZoomPassesWide(ZoomImage* dst, const ZoomImage* src, int32_t filter) {
  ZoomPasses<Channels, T, ZoomQuad>(dst, src, filter);
}
template <int32_t Channels, class T>
void ZoomPassesPlain(ZoomImage* dst, const ZoomImage* src, int32_t filter) {
  ZoomPasses<Channels, T, ZoomPairs>(dst, src, filter);
}

std::atomic<bool> g_bZoomWideAllowed{true};

template <int32_t Channels, class T>
void ZoomRun(ZoomImage* dst, const ZoomImage* src, int32_t filter) {
  static const bool bWide = __builtin_cpu_supports("avx2");
  if (bWide && g_bZoomWideAllowed.load(std::memory_order_relaxed))
    ZoomPassesWide<Channels, T>(dst, src, filter);
  else
    ZoomPassesPlain<Channels, T>(dst, src, filter);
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
    if (uSamples <= kZoomMostDoubles)
      ZoomRun<1, double>(dst, src, filter);
    else
      ZoomRun<1, uint8_t>(dst, src, filter);
  } catch (const std::bad_alloc&) {
  }
}

void ZoomChannels(ZoomImage* dst, const ZoomImage* src, int32_t filter, int32_t channels) {
  if (!dst || !src || dst->xsize <= 0 || dst->ysize <= 0 || src->xsize <= 0 || src->ysize <= 0) return;
  const size_t uSamples = static_cast<size_t>(dst->xsize) * kZoomLanes * static_cast<size_t>(src->ysize);
  if (channels == kZoomLanes && src->step >= kZoomLanes && dst->step >= kZoomLanes &&
      uSamples <= kZoomMostDoubles) {
    filter = ZoomValidFilter(filter);
    try {
      ZoomRun<kZoomLanes, double>(dst, src, filter);
    } catch (const std::bad_alloc&) {
    }
    return;
  }
  for (int32_t c = 0; c < channels; ++c) {
    ZoomImage s = *src;
    ZoomImage d = *dst;
    s.data += c;
    d.data += c;
    Zoom(&d, &s, filter);
  }
}

void ZoomAllowWideLanes(bool bAllowed) { g_bZoomWideAllowed.store(bAllowed, std::memory_order_relaxed); }

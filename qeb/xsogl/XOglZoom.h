// The back-end's filtered resampler for 8-bit sample planes: used when a
// resized image is not an exact halving of its source. Separable, the
// horizontal pass first; weights are not normalised and sums are clamped.
#pragma once

#include <cstdint>

// A plane of 8-bit samples. Interleaved pictures are described by pointing
// data at one channel and stepping by the pixel size.
struct ZoomImage {
  int32_t xsize = 0;
  int32_t ysize = 0;
  uint8_t* data = nullptr;
  int32_t span = 0;  // bytes from one row to the next
  int32_t step = 1;  // bytes from one sample to the next in a row
};

enum ZoomFilter : int32_t {
  kZoomBox = 0,
  kZoomTriangle = 1,
  kZoomBell = 2,
  kZoomBSpline = 3,
  kZoomHermite = 4,
  kZoomLanczos3 = 5,
  kZoomMitchell = 6,
};

// Resamples src into dst (sizes from the records). An unknown filter prints
// " Assert failed: x\n" to standard error and uses Hermite.
void Zoom(ZoomImage* dst, const ZoomImage* src, int32_t filter);

// Resamples channels interleaved planes at once: src and dst describe the
// first, the others follow it byte by byte. The results are Zoom's on each
// plane; an unknown filter is reported once when the channels are four.
void ZoomChannels(ZoomImage* dst, const ZoomImage* src, int32_t filter, int32_t channels);

// False runs the resampler's two-lane build even where the processor has
// the four-lane one (the results are the same); true by default.
void ZoomAllowWideLanes(bool bAllowed);

// The filters themselves (t in source samples) and their supports.
double ZoomFilterValue(int32_t filter, double t);
double ZoomFilterSupport(int32_t filter);

// A zero-filled plane with span xsize and step 1, or null; freed with ZoomFreeImage.
ZoomImage* ZoomNewImage(int32_t xsize, int32_t ysize);
void ZoomFreeImage(ZoomImage* pImage);

// Turns arbitrary damage entries (as snapshots and hostile replays bring
// them: any float, non-finite ones included) into the damage pass's
// whole-number shapes. Every shape must stay inside what the programs'
// 32-bit integer arithmetic holds: its box inside the land, at most eight
// corners within a pixel of the land, every edge test and squared distance
// over its box below 2^31.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "qeb/xs/XDamageShape.h"

namespace {

constexpr int64_t kIntMax = 2147483647;

void Check(const XDamageShape& s) {
  if (s.IsEmpty()) return;
  if (s.c0 < 0 || s.r0 < 0 || s.c1 > XDamageShape::kColumns || s.r1 > XDamageShape::kRows) std::abort();
  const int64_t q = XDamageShape::kSubPixels;
  // The corners of the box's pixel centres, in quarter pixels.
  const int64_t aPX[2] = {s.c0 * q + q / 2, (s.c1 - 1) * q + q / 2};
  const int64_t aPY[2] = {s.r0 * q + q / 2, (s.r1 - 1) * q + q / 2};
  if (s.mode == XDamageShape::kModeBlast) {
    for (int64_t px : aPX)
      for (int64_t py : aPY) {
        const int64_t dx = px - s.cx, dy = py - s.cy;
        if (dx * dx + dy * dy > kIntMax) std::abort();
      }
  } else {
    if (s.count < 3 || s.count > XDamageShape::kMaxCorners) std::abort();
    for (int32_t i = 0; i < s.count; ++i) {
      if (s.x[i] < -q || s.x[i] > (XDamageShape::kColumns + 1) * q || s.y[i] < -q ||
          s.y[i] > (XDamageShape::kRows + 1) * q)
        std::abort();
      const int32_t j = i + 1 < s.count ? i + 1 : 0;
      const int64_t ex = s.x[j] - s.x[i], ey = s.y[j] - s.y[i];
      for (int64_t px : aPX)
        for (int64_t py : aPY) {
          const int64_t a = ex * (py - s.y[i]), b = ey * (px - s.x[i]);
          if (a > kIntMax || a < -kIntMax || b > kIntMax || b < -kIntMax || a - b > kIntMax ||
              a - b < -kIntMax)
            std::abort();
        }
    }
  }
  (void)s.Covers(s.c0, s.r0);
  (void)s.Covers(s.c1 - 1, s.r1 - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  if (uSize > 4096) return 0;
  for (size_t i = 0; i + 24 <= uSize; i += 24) {
    float f[6];
    std::memcpy(f, pData + i, sizeof(f));
    Check(XDamageShape::MakeBlast(XDamageBlastEntry{f[0], f[1], f[2], f[3], f[4], f[5]}));
    Check(XDamageShape::MakeGirder(XDamageGirderEntry{f[0], f[1], f[2], f[3], f[4], f[5]}));
    Check(XDamageShape::MakeOccluder(XDamageOccluder{f[0], f[1], f[2], f[3], f[4], f[5]}));
    XDamageOmgEntry strike{};
    strike.x = f[0];
    strike.y = f[1];
    strike.width = f[3];
    strike.height = f[4];
    strike.angle = f[5];
    Check(XDamageShape::MakeStamp(strike));
  }
  return 0;
}

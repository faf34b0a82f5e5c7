// Mask pictures and corners are data: any picture and any corners must give
// a mask inside the picture (clamped and reported when they do not fit) that
// tests against other masks without reading outside its copies.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/world/BitmapCollisionMask.h"
#include "qeb/xbase/QebAssertCapture.h"

namespace {
int32_t CollisionMaskFuzzRead(const uint8_t*& p, size_t& uLeft) {
  int16_t v = 0;
  if (uLeft >= 2) {
    std::memcpy(&v, p, 2);
    p += 2;
    uLeft -= 2;
  }
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  QebAssertCapture capture;  // clamped cuts are reported, not fatal
  const uint8_t* p = pData;
  size_t uLeft = uSize;
  const int32_t w = 1 + (CollisionMaskFuzzRead(p, uLeft) & 127);
  const int32_t h = 1 + (CollisionMaskFuzzRead(p, uLeft) & 127);
  int32_t c[6];
  for (int32_t& v : c) v = CollisionMaskFuzzRead(p, uLeft);
  BitmapImage1 picture(w, h);
  for (int32_t y = 0; y < h && uLeft > 0; ++y)
    for (int32_t x = 0; x < w && uLeft > 0; x += 8, ++p, --uLeft)
      for (int32_t b = 0; b < 8; ++b) picture.SetPixel(x + b, y, (*p >> b) & 1u);
  const BitmapCollisionMask mask(c[0], c[1], c[2], c[3], c[4], c[5], picture);
  const BoxCollisionMask box(c[1], c[0], c[3], c[2], c[5], c[4], picture);
  if (mask.GetWidth() < 1 || mask.GetHeight() < 1 || mask.GetWidth() > w || mask.GetHeight() > h) std::abort();
  if (mask.GetCentreX() < 0 || mask.GetCentreX() > mask.GetWidth()) std::abort();
  for (int32_t dy = -3; dy <= 3; ++dy)
    for (int32_t dx = -40; dx <= 40; dx += 3) {
      mask.Overlaps(0.0f, 0.0f, box, static_cast<float>(dx), static_cast<float>(dy), {}, {});
      box.Overlaps(0.0f, 0.0f, mask, static_cast<float>(dx), static_cast<float>(dy), {}, {});
      mask.Overlaps(0.0f, 0.0f, mask, static_cast<float>(dx), static_cast<float>(dy), {}, {});
    }
  return 0;
}

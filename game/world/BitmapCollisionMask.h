// A pixel mask cut from a one-bit picture, kept as 32 copies shifted 0..31
// pixels to the right so that two masks compare 32 pixels per machine word
// at any relative offset. BoxCollisionMask is the same cut tested as its
// rectangle against the land and against other boxes.
#pragma once

#include <memory>
#include <vector>

#include "game/world/BitmapImage.h"
#include "game/world/CollisionMask.h"

class BitmapCollisionMask : public CollisionMask {
 public:
  static constexpr int32_t kCopies = 32;

  // Cuts [x0, x1) x [y0, y1) of the source with the focus at source pixel
  // (xf, yf). Corners outside the source, reversed or empty are reported and
  // clamped into it (at least 1 x 1), the focus into the cut.
  BitmapCollisionMask(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xf, int32_t yf,
                      const BitmapImage& source);
  ~BitmapCollisionMask() override;

  int32_t GetWidth() const override { return m_Width; }
  int32_t GetHeight() const override { return m_Height; }
  bool TestOverlap(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2, int32_t y2,
                   const CollisionVec2& velA, const CollisionVec2& velB) const override;
  bool TestRawMask(int32_t dx, int32_t dy, const uint8_t* pBytes, int32_t iWidth, int32_t iHeight, int32_t iFocusX,
                   int32_t iFocusY) const override;
  const uint8_t* GetRawData() const override { return m_Raw.data(); }
  bool IsSolidAt(int32_t x, int32_t y) const override;

  const BitmapImage1& GetCopy(int32_t k) const { return *m_Copies[static_cast<size_t>(k)]; }
  // Whether the cut was clamped to the source.
  bool WasClamped() const { return m_bClamped; }

  // Word test: whether the overlay O placed at (xo, yo) on B (xo a multiple
  // of 32) has a set pixel on a set pixel of B.
  static bool WordTest(const BitmapImage& b, int32_t xo, int32_t yo, const BitmapImage& o);

 protected:
  BitmapCollisionMask(int32_t iType, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xf, int32_t yf,
                      const BitmapImage& source);
  // The two masks' integer rectangles overlap (inclusive), or this mask's
  // world rectangle holds land.
  bool BoundsPretest(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2, int32_t y2) const;
  // Pixel test against another bitmap or box mask.
  bool PixelTest(int32_t x1, int32_t y1, const BitmapCollisionMask& other, int32_t x2, int32_t y2) const;

 private:
  void Build(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xf, int32_t yf, const BitmapImage& source);

  [[maybe_unused]] uint8_t m_OwnsCopies = 1;
  uint8_t m_KeepCopies = 0;
  int32_t m_Width = 1;
  int32_t m_Height = 1;
  int32_t m_RawWidth = 1;
  int32_t m_RawHeight = 1;
  std::unique_ptr<BitmapImage1> m_Copies[kCopies];
  std::vector<uint8_t> m_Raw;
  bool m_bClamped = false;
};

class BoxCollisionMask : public BitmapCollisionMask {
 public:
  BoxCollisionMask(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xf, int32_t yf, const BitmapImage& source)
      : BitmapCollisionMask(kType_Box, x0, y0, x1, y1, xf, yf, source) {}
  bool TestOverlap(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2, int32_t y2,
                   const CollisionVec2& velA, const CollisionVec2& velB) const override;
};

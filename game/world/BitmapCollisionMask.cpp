/*
 * Cuts a rectangle out of a one-bit picture and answers whether the cut overlaps another mask, the
 * land or a raw byte mask. Build runs once from either constructor and stores the same pixels in
 * two forms: m_Raw for single lookups and m_Copies for word compares. An overlap test goes from
 * the cheap rectangle check in BoundsPretest to PixelTest, which turns two positions into a
 * relative offset, picks the copy shifted by its low bits and lets WordTest AND the rows. A
 * position says where the focus pixel stands, not a corner.
 */
#include "game/world/BitmapCollisionMask.h"

#include <algorithm>
#include <utility>

#include "game/world/LandscapeCollisionMask.h"
#include "qeb/xbase/QebAssert.h"

namespace BitmapCollisionMaskLocal {

struct IntRect {
  int32_t x0, x1, y0, y1;  // inclusive
};

// A mask's integer rectangle at (x, y): x around the shifted focus, y in
// world terms.
IntRect RectAt(const CollisionMask& m, int32_t x, int32_t y) {
  // The casts cut the fraction toward zero. A 9-wide cut with its focus at column 4 has the offset
  // 4 - 4.5 = -0.5, which becomes 0; with hw = 4 the rectangle at x = 100 runs from 96 to 104.
  const int32_t cx = x - static_cast<int32_t>(m.GetOffsetToCentre().x);
  // y is negated here but not in PixelTest. That does no harm to the comparison in BoundsPretest,
  // because both rectangles are built this way.
  const int32_t wy = static_cast<int32_t>(m.GetOffsetToCentre().y) - y;
  const int32_t hw = m.GetWidth() / 2;
  const int32_t hh = m.GetHeight() / 2;
  return {cx - hw, cx + hw, wy - hh, wy + hh};
}

}  // namespace BitmapCollisionMaskLocal

BitmapCollisionMask::BitmapCollisionMask(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xf, int32_t yf,
                                         const BitmapImage& source)
    : CollisionMask(kType_Bitmap) {
  Build(x0, y0, x1, y1, xf, yf, source);
}

BitmapCollisionMask::BitmapCollisionMask(int32_t iType, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xf,
                                         int32_t yf, const BitmapImage& source)
    : CollisionMask(iType) {
  Build(x0, y0, x1, y1, xf, yf, source);
}

BitmapCollisionMask::~BitmapCollisionMask() {
  // A mask told to keep its copies hands them on instead of freeing them.
  if (m_KeepCopies)
    for (auto& p : m_Copies) (void)p.release();
}

void BitmapCollisionMask::Build(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t xf, int32_t yf,
                                const BitmapImage& source) {
  // The picture must have at least one column and one row: std::clamp below needs a lower bound
  // that does not exceed the upper one.
  const int32_t srcW = source.GetWidth();
  const int32_t srcH = source.GetHeight();
  // The reports and m_bClamped look at the arguments as passed, so a reversed pair counts as
  // clamped even when the swap alone puts it inside.
  const int32_t ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1, axf = xf, ayf = yf;
  // A cut that does not lie inside the picture would read outside it: it is
  // clamped into the picture (at least one pixel) and reported.
  if (x1 < x0) std::swap(x0, x1);
  if (y1 < y0) std::swap(y0, y1);
  x0 = std::clamp(x0, 0, srcW - 1);
  y0 = std::clamp(y0, 0, srcH - 1);
  // x0 and y0 must be settled before this, as the far edges are kept at least one past them. In a
  // 64-wide picture x0 = 70 and x1 = 60 are swapped to 60 and 70, then become 60 and 64, a cut
  // four columns wide.
  x1 = std::clamp(x1, x0 + 1, srcW);
  y1 = std::clamp(y1, y0 + 1, srcH);
  // The far edge is allowed for the focus, so m_CentreX can equal m_Width, one past the last
  // column.
  xf = std::clamp(xf, x0, x1);
  yf = std::clamp(yf, y0, y1);
  m_bClamped = x0 != ax0 || y0 != ay0 || x1 != ax1 || y1 != ay1 || xf != axf || yf != ayf;
  if (ax1 < axf) QebAssertFailed("BitmapCollisionMask", __LINE__, "_x1 >= _xf");
  if (axf < ax0) QebAssertFailed("BitmapCollisionMask", __LINE__, "_xf >= _x0");
  if (ay1 < ayf) QebAssertFailed("BitmapCollisionMask", __LINE__, "_y1 >= _yf");
  if (ayf < ay0) QebAssertFailed("BitmapCollisionMask", __LINE__, "_yf >= _y0");
  if (ax1 > srcW) QebAssertFailed("BitmapCollisionMask", __LINE__, "_x1 <= srcW");
  if (ax0 < 0) QebAssertFailed("BitmapCollisionMask", __LINE__, "_x0 >= 0");
  if (ay1 > srcH) QebAssertFailed("BitmapCollisionMask", __LINE__, "_y1 <= srcH");
  if (ay0 < 0) QebAssertFailed("BitmapCollisionMask", __LINE__, "_y0 >= 0");
  if (m_bClamped) QebAssertFailed("BitmapCollisionMask", __LINE__, "0 && \"mask cut clamped to the picture\"");

  m_Width = m_RawWidth = x1 - x0;
  m_Height = m_RawHeight = y1 - y0;
  m_CentreX = xf - x0;
  m_CentreY = yf - y0;
  m_offsetToCentre.x = static_cast<float>(m_CentreX) - static_cast<float>(m_Width) * 0.5f;
  m_offsetToCentre.y = static_cast<float>(m_CentreY) - static_cast<float>(m_Height) * 0.5f;
  m_fRadiusSq = static_cast<float>(m_Width) * static_cast<float>(m_Height);
  m_Raw.assign(static_cast<size_t>(m_Width) * static_cast<size_t>(m_Height), 0);
  for (int32_t j = 0; j < m_Height; ++j)
    for (int32_t i = 0; i < m_Width; ++i)
      if (source.GetPixel(x0 + i, y0 + j) != 0) m_Raw[static_cast<size_t>(j) * static_cast<size_t>(m_Width) + static_cast<size_t>(i)] = 1;
  for (int32_t k = 0; k < kCopies; ++k) {
    // Copy k is k columns wider, so shifting the cut right pushes no pixel off the end. Column 30
    // of the cut lies in word 0 of copy 0, but at column 35, in word 1, of copy 5.
    m_Copies[k] = std::make_unique<BitmapImage1>(m_Width + k, m_Height);
    for (int32_t j = 0; j < m_Height; ++j)
      for (int32_t i = 0; i < m_Width; ++i)
        if (m_Raw[static_cast<size_t>(j) * static_cast<size_t>(m_Width) + static_cast<size_t>(i)] != 0)
          m_Copies[k]->SetPixel(k + i, j, 1);
  }
}

bool BitmapCollisionMask::WordTest(const BitmapImage& b, int32_t xo, int32_t yo, const BitmapImage& o) {
  if (b.GetBits() != 1) QebAssertFailed("BitmapCollisionMask", __LINE__, "dbits==1");
  if (o.GetBits() != 1) QebAssertFailed("BitmapCollisionMask", __LINE__, "sbits==1");
  if (b.GetBits() != 1 || o.GetBits() != 1) return false;
  const int32_t yBegin = std::max(0, yo);
  const int32_t yEnd = std::min(b.GetHeight(), yo + o.GetHeight());
  // The range is widened to whole words. With b 40 wide and o 50 wide at xo = 32, xBegin is 32 and
  // xEnd goes from 40 to 64, which pairs word 1 of b with word 0 of o. Past column 40 b has only
  // row padding, zero in a picture that owns its pixels, so the AND finds nothing extra there.
  const int32_t xBegin = std::max(0, xo) & ~31;
  const int32_t xEnd = (std::min(b.GetWidth(), xo + o.GetWidth()) + 31) & ~31;
  if (yBegin >= yEnd || xBegin >= xEnd) return false;
  for (int32_t y = yBegin; y < yEnd; ++y)
    for (int32_t x = xBegin; x < xEnd; x += 32)
      if ((b.GetWord(y, x / 32) & o.GetWord(y - yo, (x - xo) / 32)) != 0) return true;
  return false;
}

bool BitmapCollisionMask::BoundsPretest(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2,
                                        int32_t y2) const {
  using BitmapCollisionMaskLocal::RectAt;
  if (other.GetType() == kType_Bitmap || other.GetType() == kType_Box) {
    // Both ends are inclusive, so two rectangles that share a single column or row already pass.
    const auto a = RectAt(*this, x1, y1);
    const auto b = RectAt(other, x2, y2);
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
  }
  if (other.GetType() == kType_Landscape)
    return LandscapeCollisionMask::AnySolidIn(
        GetMaskWorldBounds(*this, static_cast<float>(x1), static_cast<float>(y1)));
  QebAssertFailed("BitmapCollisionMask", __LINE__, "0&&\"unsupported mask combo\"");
  return false;
}

bool BitmapCollisionMask::PixelTest(int32_t x1, int32_t y1, const BitmapCollisionMask& other, int32_t x2,
                                    int32_t y2) const {
  // u and v are the column and row of the other picture on which this mask's top left pixel falls.
  const int32_t u = (other.m_CentreX - m_CentreX) - (x2 - x1);
  const int32_t v = (other.m_CentreY - m_CentreY) - (y2 - y1);
  // The offset is split into a word-aligned part and a shift of 0..31. u = 37 gives 32 and copy 5;
  // u = -3 gives -32 and copy 29, since -32 + 29 = -3.
  return WordTest(*other.m_Copies[0], u & ~31, v, *m_Copies[u & 31]);
}

bool BitmapCollisionMask::TestOverlap(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2, int32_t y2,
                                      const CollisionVec2& velA, const CollisionVec2& velB) const {
  if (m_Type == kType_Bitmap) {
    if (!BoundsPretest(x1, y1, other, x2, y2)) return false;
  } else if (m_Type != kType_Box) {
    QebAssertFailed("BitmapCollisionMask", __LINE__, "0&&\"unsupported mask type\"");
  }
  // The cast relies on these two type codes being carried by BitmapCollisionMask objects only.
  if (other.GetType() == kType_Bitmap || other.GetType() == kType_Box)
    return PixelTest(x1, y1, static_cast<const BitmapCollisionMask&>(other), x2, y2);
  // The pretest only found land somewhere in the rectangle; the base class, which also gets the
  // velocities, gives the final answer.
  if (other.GetType() == kType_Landscape) return CollisionMask::TestOverlap(x1, y1, other, x2, y2, velA, velB);
  QebAssertFailed("BitmapCollisionMask", __LINE__, "0&&\"unsupported mask combo\"");
  return false;
}

bool BitmapCollisionMask::TestRawMask(int32_t dx, int32_t dy, const uint8_t* pBytes, int32_t iWidth, int32_t iHeight,
                                      int32_t iFocusX, int32_t iFocusY) const {
  // dx and dy lead from this mask's focus to the focus of the byte mask. With m_CentreX = 8, dx =
  // 3 and iFocusX = 2, byte column 0 falls on column 9 here.
  if (pBytes == nullptr) return false;
  for (int32_t j = 0; j < iHeight; ++j)
    for (int32_t i = 0; i < iWidth; ++i)
      if (pBytes[static_cast<size_t>(j) * static_cast<size_t>(iWidth) + static_cast<size_t>(i)] != 0 &&
          IsSolidAt(m_CentreX + dx - iFocusX + i, m_CentreY + dy - iFocusY + j))
        return true;
  return false;
}

bool BitmapCollisionMask::IsSolidAt(int32_t x, int32_t y) const {
  // TestRawMask relies on this answer for bytes that fall outside the cut.
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) return false;
  return m_Raw[static_cast<size_t>(y) * static_cast<size_t>(m_Width) + static_cast<size_t>(x)] != 0;
}

bool BoxCollisionMask::TestOverlap(int32_t x1, int32_t y1, const CollisionMask& other, int32_t x2, int32_t y2,
                                   const CollisionVec2&, const CollisionVec2&) const {
  // For land and other boxes the rectangle check is the whole answer; only against a bitmap mask
  // do the pixels of both count.
  if (!BoundsPretest(x1, y1, other, x2, y2)) return false;
  if (other.GetType() == kType_Landscape || other.GetType() == kType_Box) return true;
  if (other.GetType() == kType_Bitmap)
    return PixelTest(x1, y1, static_cast<const BitmapCollisionMask&>(other), x2, y2);
  return false;
}

/*
 * Stores pixels in rows of m_BytesPerLine bytes and offers clipped fills, block copies and word
 * reads on them. The base class holds the memory, the clip and the general loops, which reach
 * single pixels through the virtual GetPixel and SetPixel; BitmapImage1 supplies those for one bit
 * per pixel. FillRect and Blit cut their area to the clip first and pixel access checks it again,
 * while GetWord ignores it. Access goes through m_pData, whether it points into m_Owned or at a
 * caller's buffer.
 */
#include "game/world/BitmapImage.h"

#include <algorithm>
#include <cstring>

#include "qeb/xbase/QebAssert.h"

namespace BitmapImageLocal {

bool SizeOk(int32_t iWidth, int32_t iHeight) {
  return iWidth > 0 && iHeight > 0 && iWidth <= BitmapImage::kMaxEdge && iHeight <= BitmapImage::kMaxEdge;
}

// The source pixel that blit mode 1 reads for destination offset (p, q).
void Orient(uint32_t uCode, int32_t p, int32_t q, int32_t w, int32_t h, int32_t& sx, int32_t& sy) {
  // Codes 4 to 7 and 12 to 15 swap the axes: the destination row picks the source column, so the
  // source block is h wide and w tall. Code 3 with w = 8 and h = 4 reads (sx + 7, sy + 3) for
  // offset (0, 0), a half turn. Codes not listed read straight through.
  switch (uCode) {
    case 2: case 9: sy += h - 1 - q; sx += p; break;
    case 3: case 8: sx += w - 1 - p; sy += h - 1 - q; break;
    case 4: case 15: sx += h - 1 - q; sy += p; break;
    case 5: case 14: sx += h - 1 - q; sy += w - 1 - p; break;
    case 6: case 13: sx += q; sy += p; break;
    case 7: case 12: sx += q; sy += w - 1 - p; break;
    case 1: case 10: sx += w - 1 - p; sy += q; break;
    default: sx += p; sy += q; break;
  }
}

}  // namespace BitmapImageLocal

BitmapImage::BitmapImage(int32_t iWidth, int32_t iHeight, int32_t iBits)
    : m_Borrowed(0), m_pData(nullptr), m_Bits(iBits), m_BytesPerLine(0), m_Width(iWidth), m_Height(iHeight) {
  if (iWidth <= 0) QebAssertFailed("BitmapImage", __LINE__, "width>0");
  if (iHeight <= 0) QebAssertFailed("BitmapImage", __LINE__, "height>0");
  if (iBits != 1 && iBits != 8 && iBits != 32) {
    QebAssertFailed("BitmapImage", __LINE__, "bits==1||bits==8||bits==32");
    m_Bits = 1;
  }
  // Size and depth must be put right before the next lines, which derive the row length, the
  // allocation and the clip from them.
  if (!BitmapImageLocal::SizeOk(iWidth, iHeight)) m_Width = m_Height = 1;
  m_BytesPerLine = BytesPerLine(m_Width, m_Bits);
  const size_t uBytes = static_cast<size_t>(m_BytesPerLine) * static_cast<size_t>(m_Height);
  m_Owned.reset(new uint8_t[uBytes]);
  std::memset(m_Owned.get(), 0, uBytes);
  m_pData = m_Owned.get();
  SetClip(0, 0, m_Width, m_Height);
}

// The caller's buffer must hold iHeight rows of iBytesPerLine bytes and outlive this picture and
// its copies. Unlike in the owning constructor, an unsupported depth is reported but kept, and the
// size is taken as given.
BitmapImage::BitmapImage(int32_t iWidth, int32_t iHeight, int32_t iBits, uint8_t* pData, int32_t iBytesPerLine)
    : m_Borrowed(1), m_pData(pData), m_Bits(iBits), m_BytesPerLine(iBytesPerLine), m_Width(iWidth), m_Height(iHeight) {
  if (iBits != 1 && iBits != 8 && iBits != 32) QebAssertFailed("BitmapImage", __LINE__, "bits==1||bits==8||bits==32");
  SetClip(0, 0, m_Width, m_Height);
}

BitmapImage::BitmapImage(const BitmapImage& other)
    : m_Borrowed(other.m_Borrowed),
      m_pData(other.m_pData),
      m_Bits(other.m_Bits),
      m_BytesPerLine(other.m_BytesPerLine),
      m_Width(other.m_Width),
      m_Height(other.m_Height),
      m_ClipX0(other.m_ClipX0),
      m_ClipY0(other.m_ClipY0),
      m_ClipX1(other.m_ClipX1),
      m_ClipY1(other.m_ClipY1) {
  // Until here m_pData still points at the other picture's pixels. An owning copy must move to its
  // own block, or it would be left with a dangling pointer once the other picture is destroyed.
  if (!m_Borrowed) {
    const size_t uBytes = static_cast<size_t>(m_BytesPerLine) * static_cast<size_t>(m_Height);
    m_Owned.reset(new uint8_t[uBytes]);
    std::memcpy(m_Owned.get(), other.m_pData, uBytes);
    m_pData = m_Owned.get();
  }
}

BitmapImage::~BitmapImage() = default;

// The clip is cut to the picture, which is what keeps InClip from passing a coordinate outside the
// rows. Corners that end up reversed give an empty clip, where no pixel passes.
void BitmapImage::SetClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  m_ClipX0 = std::max(0, x0);
  m_ClipY0 = std::max(0, y0);
  m_ClipX1 = std::min(m_Width, x1);
  m_ClipY1 = std::min(m_Height, y1);
}

uint32_t BitmapImage::GetWord(int32_t y, int32_t w) const {
  // Putting the word together byte by byte gives the same value on any byte order and needs no
  // alignment. Pixel x ends up in bit x % 32, so pixel 37 is bit 5 of word 1.
  const uint8_t* p = m_pData + static_cast<size_t>(y) * static_cast<size_t>(m_BytesPerLine) + static_cast<size_t>(w) * 4u;
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

uint32_t BitmapImage::GetPixel(int32_t, int32_t) const {
  QebAssertFailed("BitmapImage", __LINE__, "0 && \"GetPixel not implemented for this depth\"");
  return 0;
}

void BitmapImage::SetPixel(int32_t, int32_t, uint32_t) {
  QebAssertFailed("BitmapImage", __LINE__, "0 && \"SetPixel not implemented for this depth\"");
}

void BitmapImage::FillRectUnclipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t uValue) {
  QebAssertFailed("BitmapImage", __LINE__, "0 && \"FillRectUnclipped not implemented for this depth\"");
  // After the report the fill still goes on through the virtual HLine and SetPixel.
  for (int32_t y = y0; y < y1; ++y) HLine(x0, x1, y, uValue);
}

void BitmapImage::HLine(int32_t x0, int32_t x1, int32_t y, uint32_t uValue) {
  // x1 is exclusive, so a line from 3 to 6 sets pixels 3, 4 and 5.
  for (int32_t x = x0; x < x1; ++x) SetPixel(x, y, uValue);
}

void BitmapImage::FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t uValue) {
  // Clipping has to happen here, as an override of FillRectUnclipped may write whole bytes without
  // looking at the clip.
  x0 = std::max(x0, m_ClipX0);
  y0 = std::max(y0, m_ClipY0);
  x1 = std::min(x1, m_ClipX1);
  y1 = std::min(y1, m_ClipY1);
  if (x0 >= x1 || y0 >= y1) return;
  FillRectUnclipped(x0, y0, x1, y1, uValue);
}

int32_t BitmapImage::Blit(int32_t x, int32_t y, int32_t w, int32_t h, const BitmapImage& source, int32_t sx, int32_t sy,
                          uint32_t uOp) {
  if (w < 0 || h < 0) {
    QebAssertFailed("BitmapImage", __LINE__, "w>=0&&h>=0");
    return 0;
  }
  // The low half selects the mode and the high half the orientation: 0x00030001 is mode 1 with
  // code 3.
  const uint32_t uMode = uOp & 0xFFFFu;
  const uint32_t uCode = uOp >> 16;
  if (uMode > 5) {
    QebAssertFailed("BitmapImage", __LINE__, "0 && \"unknown blit mode\"");
    // An unknown mode gives the same answer as a hit in mode 5.
    return 1;
  }
  const int32_t cx0 = std::max(x, m_ClipX0), cy0 = std::max(y, m_ClipY0);
  const int32_t cx1 = std::min(x + w, m_ClipX1), cy1 = std::min(y + h, m_ClipY1);
  if (w == 0 || h == 0 || cx0 >= cx1 || cy0 >= cy1) return 0;
  for (int32_t dy = cy0; dy < cy1; ++dy) {
    for (int32_t dx = cx0; dx < cx1; ++dx) {
      // Offsets count from the unclipped corner, so the source stays in step when the left or top
      // is cut off: with x = -5 the first drawn column, 0, reads source column sx + 5. When source
      // and destination are the same picture, pixels written earlier in the loop are read back.
      int32_t px = sx, py = sy;
      if (uMode == 1 && uCode != 0) {
        BitmapImageLocal::Orient(uCode, dx - x, dy - y, w, h, px, py);
      } else {
        px += dx - x;
        py += dy - y;
      }
      const uint32_t s = source.GetPixel(px, py);
      const uint32_t d = GetPixel(dx, dy);
      switch (uMode) {
        case 0: SetPixel(dx, dy, s); break;
        case 1: if (s != 0) SetPixel(dx, dy, s); break;
        case 2: if (s != 0 && d != 0) SetPixel(dx, dy, s); break;
        case 3: if (s != 0 && d == 0) SetPixel(dx, dy, s); break;
        case 4: if (s != 0) SetPixel(dx, dy, 0); break;
        default: if (s != 0 && d != 0) return 1; break;
      }
    }
  }
  return 0;
}

uint32_t BitmapImage1::GetPixel(int32_t x, int32_t y) const {
  if (!InClip(x, y)) return 0;
  // Pixel 13 is bit 5 of byte 1. The InClip test above also rules out negative x, for which / and
  // % would not give a usable byte and bit.
  return (m_pData[static_cast<size_t>(y) * static_cast<size_t>(m_BytesPerLine) + static_cast<size_t>(x / 8)] >> (x % 8)) & 1u;
}

void BitmapImage1::SetPixel(int32_t x, int32_t y, uint32_t uValue) {
  if (!InClip(x, y)) return;
  uint8_t& b = m_pData[static_cast<size_t>(y) * static_cast<size_t>(m_BytesPerLine) + static_cast<size_t>(x / 8)];
  const uint8_t bit = static_cast<uint8_t>(1u << (x % 8));
  // Any nonzero value sets the bit; the other seven pixels of the byte keep theirs.
  b = uValue != 0 ? static_cast<uint8_t>(b | bit) : static_cast<uint8_t>(b & ~bit);
}

void BitmapImage1::FillRectUnclipped(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t uValue) {
  if (x0 % 8 == 0 && x1 % 8 == 0) {
    for (int32_t y = y0; y < y1; ++y)
      std::memset(m_pData + static_cast<size_t>(y) * static_cast<size_t>(m_BytesPerLine) + static_cast<size_t>(x0 / 8),
                  static_cast<int>(uValue & 0xFFu), static_cast<size_t>((x1 - x0) / 8));
    return;
  }
  // An edge off a byte boundary shares its byte with pixels outside the rectangle, so these rows
  // go pixel by pixel.
  for (int32_t y = y0; y < y1; ++y) HLine(x0, x1, y, uValue);
}

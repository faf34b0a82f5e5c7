#include "qeb/xs/ImageFormatConverter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XImage.h"

namespace {

// One level handed to a converter: both sides' bytes from the level's first
// byte to the end of their data, so that a converter can check that what it
// reads and writes lies inside.
struct IfcLevel {
  const uint8_t* pSrc;
  uint64_t uSrcBytes;
  uint32_t uSrcPitch;
  int32_t eSrc;
  uint32_t uWidth;
  uint32_t uHeight;
  uint8_t* pDst;
  uint64_t uDstBytes;
  uint32_t uDstPitch;
  int32_t eDst;
};

using IfcConverter = HRESULT (*)(const IfcLevel& l, uint64_t* pWritten);

struct IfcRgba {
  uint8_t r, g, b, a;
};

uint32_t IfcPixelBytes(int32_t eFormat) {
  switch (eFormat) {
    case XImage::kImageFormat_R8G8B8:
      return 3;
    case XImage::kImageFormat_A8R8G8B8:
      return 4;
    case XImage::kImageFormat_A1R5G5B5:
    case XImage::kImageFormat_R5G6B5:
      return 2;
    default:
      return 1;
  }
}

// The source covers rows of uRowBytes, uSrcPitch apart, uHeight of them.
bool IfcSourceCovers(const IfcLevel& l, uint64_t uRowBytes) {
  if (l.uWidth == 0 || l.uHeight == 0) return true;
  if (l.uSrcPitch < uRowBytes) return false;
  return uint64_t{l.uSrcPitch} * (l.uHeight - 1) + uRowBytes <= l.uSrcBytes;
}

IfcRgba IfcExpand(const uint8_t* p, int32_t eFormat) {
  switch (eFormat) {
    case XImage::kImageFormat_R8G8B8:
      return {p[0], p[1], p[2], 255};
    case XImage::kImageFormat_A8R8G8B8:
      return {p[0], p[1], p[2], p[3]};
    case XImage::kImageFormat_A1R5G5B5: {
      const uint32_t v = p[0] | (p[1] << 8);
      return {static_cast<uint8_t>((v & 0x1F) << 3), static_cast<uint8_t>(((v >> 5) & 0x1F) << 3),
              static_cast<uint8_t>(((v >> 10) & 0x1F) << 3), static_cast<uint8_t>((v & 0x8000) ? 255 : 0)};
    }
    default:
      return {0, 0, 0, 255};
  }
}

void IfcPack(uint8_t* p, int32_t eFormat, const IfcRgba& c) {
  switch (eFormat) {
    case XImage::kImageFormat_R8G8B8:
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      return;
    case XImage::kImageFormat_A8R8G8B8:
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
      p[3] = c.a;
      return;
    case XImage::kImageFormat_A1R5G5B5: {
      const uint32_t v = (c.r >> 3) | ((c.g >> 3) << 5) | ((c.b >> 3) << 10) | ((c.a >> 7) << 15);
      p[0] = static_cast<uint8_t>(v);
      p[1] = static_cast<uint8_t>(v >> 8);
      return;
    }
    default:
      return;
  }
}

HRESULT IfcPerPixel(const IfcLevel& l, uint64_t* pWritten) {
  const uint32_t uIn = IfcPixelBytes(l.eSrc);
  const uint32_t uOut = IfcPixelBytes(l.eDst);
  const uint64_t uNeed = uint64_t{l.uDstPitch} * l.uHeight;
  if (!IfcSourceCovers(l, uint64_t{l.uWidth} * uIn) || l.uDstPitch < uint64_t{l.uWidth} * uOut || uNeed > l.uDstBytes)
    return E_FAIL;
  for (uint32_t y = 0; y < l.uHeight; ++y) {
    const uint8_t* pIn = l.pSrc + uint64_t{y} * l.uSrcPitch;
    uint8_t* pOutRow = l.pDst + uint64_t{y} * l.uDstPitch;
    for (uint32_t x = 0; x < l.uWidth; ++x) IfcPack(pOutRow + uint64_t{x} * uOut, l.eDst, IfcExpand(pIn + uint64_t{x} * uIn, l.eSrc));
  }
  *pWritten = uNeed;
  return S_OK;
}

void IfcStoreBig16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

// Writes one texel of a 4 x 4 tile (column c, row r) in the target layout.
void IfcTileTexel(uint8_t* pTile, uint32_t c, uint32_t r, const IfcLevel& l, const uint8_t* pIn) {
  const uint32_t uAt = 8 * r + 2 * c;
  if (l.eDst == XImage::kImageFormat_NgcRGBA8) {
    const IfcRgba t = IfcExpand(pIn, l.eSrc);
    pTile[uAt] = t.a;
    pTile[uAt + 1] = t.r;
    pTile[32 + uAt] = t.g;
    pTile[32 + uAt + 1] = t.b;
    return;
  }
  if (l.eDst == XImage::kImageFormat_NgcR5G6B5) {
    if (l.eSrc == XImage::kImageFormat_R5G6B5) {
      const uint32_t v = pIn[0] | (pIn[1] << 8);
      IfcStoreBig16(pTile + uAt, ((v & 0x1F) << 11) | (((v >> 5) & 0x3F) << 5) | (v >> 11));
      return;
    }
    const IfcRgba t = IfcExpand(pIn, l.eSrc);
    IfcStoreBig16(pTile + uAt, ((t.r >> 3) << 11) | ((t.g >> 2) << 5) | (t.b >> 3));
    return;
  }
  // RGB5A3: opaque texels keep 5-bit colour, the others 3-bit alpha.
  const IfcRgba t = IfcExpand(pIn, l.eSrc);
  if (t.a >= 0xE0)
    IfcStoreBig16(pTile + uAt, 0x8000u | ((t.r >> 3) << 10) | ((t.g >> 3) << 5) | (t.b >> 3));
  else
    IfcStoreBig16(pTile + uAt, ((t.a >> 5) << 12) | ((t.r >> 4) << 8) | ((t.g >> 4) << 4) | (t.b >> 4));
}

HRESULT IfcTiles4x4(const IfcLevel& l, uint64_t* pWritten) {
  const uint32_t uIn = IfcPixelBytes(l.eSrc);
  const uint32_t uTile = l.eDst == XImage::kImageFormat_NgcRGBA8 ? 64u : 32u;
  const uint64_t uTilesX = (uint64_t{l.uWidth} + 3) / 4;
  const uint64_t uTilesY = (uint64_t{l.uHeight} + 3) / 4;
  if (!IfcSourceCovers(l, uint64_t{l.uWidth} * uIn) || uTilesX * uTilesY * uTile > l.uDstBytes) return E_FAIL;
  uint8_t* pTile = l.pDst;
  for (uint32_t ty = 0; ty < uTilesY; ++ty)
    for (uint32_t tx = 0; tx < uTilesX; ++tx, pTile += uTile)
      for (uint32_t r = 0; r < 4 && ty * 4 + r < l.uHeight; ++r)
        for (uint32_t c = 0; c < 4 && tx * 4 + c < l.uWidth; ++c)
          IfcTileTexel(pTile, c, r, l, l.pSrc + uint64_t{ty * 4 + r} * l.uSrcPitch + uint64_t{tx * 4 + c} * uIn);
  *pWritten = uTilesX * uTilesY * uTile;
  return S_OK;
}

// Copies texels of uBytes each from a row-major field into tiles of uTileW x
// uTileH texels (32 bytes a tile), texels outside the field left alone.
uint64_t IfcTileCopy(const uint8_t* pField, uint64_t uFieldPitch, uint32_t w, uint32_t h, uint32_t uBytes,
                     uint32_t uTileW, uint32_t uTileH, uint8_t* pDst) {
  const uint32_t uTilesX = (w + uTileW - 1) / uTileW;
  const uint32_t uTilesY = (h + uTileH - 1) / uTileH;
  uint8_t* pTile = pDst;
  for (uint32_t ty = 0; ty < uTilesY; ++ty)
    for (uint32_t tx = 0; tx < uTilesX; ++tx, pTile += 32)
      for (uint32_t r = 0; r < uTileH && ty * uTileH + r < h; ++r)
        for (uint32_t c = 0; c < uTileW && tx * uTileW + c < w; ++c)
          std::memcpy(pTile + (r * uTileW + c) * uBytes,
                      pField + uint64_t{ty * uTileH + r} * uFieldPitch + uint64_t{tx * uTileW + c} * uBytes, uBytes);
  return uint64_t{uTilesX} * uTilesY * 32;
}

// Indices as a height field: each texel holds the quarter of its height
// step to the right and downwards, offset by 128. The field wraps at the
// right and the bottom edges alike.
HRESULT IfcP8ToIndirect(const IfcLevel& l, uint64_t* pWritten) {
  const uint32_t w = l.uWidth;
  const uint32_t h = l.uHeight;
  const uint64_t uNeed = ((uint64_t{w} + 3) / 4) * ((uint64_t{h} + 3) / 4) * 32;
  if (!IfcSourceCovers(l, w) || uNeed > l.uDstBytes) return E_FAIL;
  std::vector<uint8_t> field(uint64_t{w} * h * 2);
  auto height = [&](uint32_t x, uint32_t y) { return static_cast<int32_t>(l.pSrc[uint64_t{y} * l.uSrcPitch + x]); };
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const int32_t here = height(x, y);
      const int32_t dx = (here - height((x + 1) % w, y)) >> 2;
      const int32_t dy = (here - height(x, (y + 1) % h)) >> 2;
      uint8_t* p = &field[(uint64_t{y} * w + x) * 2];
      p[0] = static_cast<uint8_t>(dx + 128);
      p[1] = static_cast<uint8_t>(dy + 128);
    }
  *pWritten = IfcTileCopy(field.data(), uint64_t{w} * 2, w, h, 2, 4, 4, l.pDst);
  return S_OK;
}

// -- Palette indices in console tiles (entries 15, 16, 18, 19 and 20) ------------------------
// P8 rows hold a byte a texel, P4 rows two texels a byte with the first in
// the high half. Every target tile is 32 bytes: CI8 8 x 4 texels of a byte,
// CI12A4 4 x 4 texels of a big-endian word (alpha in bits 15-12, written
// opaque as 0xF since the colour's alpha stays in the palette, the index in
// bits 11-0), CI4 8 x 8 texels of four bits, the first of a pair in the
// high half as in P4 rows.

uint32_t IfcIndexAt(const IfcLevel& l, uint32_t x, uint32_t y) {
  if (l.eSrc == XImage::kImageFormat_P8) return l.pSrc[uint64_t{y} * l.uSrcPitch + x];
  const uint8_t b = l.pSrc[uint64_t{y} * l.uSrcPitch + x / 2];
  return (x & 1u) ? (b & 0x0Fu) : (b >> 4);
}

void IfcStoreIndex(uint8_t* pTile, uint32_t c, uint32_t r, int32_t eDst, uint32_t v) {
  switch (eDst) {
    case XImage::kImageFormat_NgcCI8:
      pTile[r * 8 + c] = static_cast<uint8_t>(v);
      return;
    case XImage::kImageFormat_NgcCI12A4:
      IfcStoreBig16(pTile + r * 8 + c * 2, 0xF000u | (v & 0x0FFFu));
      return;
    default: {
      uint8_t& b = pTile[r * 4 + c / 2];
      b = static_cast<uint8_t>((c & 1u) ? ((b & 0xF0u) | (v & 0x0Fu)) : ((b & 0x0Fu) | ((v & 0x0Fu) << 4)));
      return;
    }
  }
}

HRESULT IfcIndexTiles(const IfcLevel& l, uint64_t* pWritten) {
  const uint32_t uTileW = l.eDst == XImage::kImageFormat_NgcCI12A4 ? 4u : 8u;
  const uint32_t uTileH = l.eDst == XImage::kImageFormat_NgcCI4 ? 8u : 4u;
  const uint64_t uTilesX = (uint64_t{l.uWidth} + uTileW - 1) / uTileW;
  const uint64_t uTilesY = (uint64_t{l.uHeight} + uTileH - 1) / uTileH;
  const uint64_t uRowBytes = l.eSrc == XImage::kImageFormat_P4 ? (uint64_t{l.uWidth} + 1) / 2 : l.uWidth;
  const uint64_t uNeed = uTilesX * uTilesY * 32;
  if (!IfcSourceCovers(l, uRowBytes) || uNeed > l.uDstBytes) return E_FAIL;
  uint8_t* pTile = l.pDst;
  for (uint32_t ty = 0; ty < uTilesY; ++ty)
    for (uint32_t tx = 0; tx < uTilesX; ++tx, pTile += 32)
      for (uint32_t r = 0; r < uTileH && ty * uTileH + r < l.uHeight; ++r)
        for (uint32_t c = 0; c < uTileW && tx * uTileW + c < l.uWidth; ++c)
          IfcStoreIndex(pTile, c, r, l.eDst, IfcIndexAt(l, tx * uTileW + c, ty * uTileH + r));
  *pWritten = uNeed;
  return S_OK;
}

// -- DXT1 blocks into CMPR tiles (entry 14) ---------------------------------------------------
// A CMPR tile is 8 x 8 texels of 32 bytes: the four 4 x 4 blocks it covers,
// left to right and then the next row of two, each block as DXT1 holds it
// with its two colours stored high byte first and each row's four 2-bit
// selectors in the opposite order (the first texel in the top two bits).
// Blocks of a partial tile outside the level are not written.

uint8_t IfcReverseSelectors(uint8_t b) {
  return static_cast<uint8_t>(((b & 0x03u) << 6) | ((b & 0x0Cu) << 2) | ((b & 0x30u) >> 2) | ((b & 0xC0u) >> 6));
}

HRESULT IfcDxt1ToCmpr(const IfcLevel& l, uint64_t* pWritten) {
  const uint64_t uBlocksX = (uint64_t{l.uWidth} + 3) / 4;
  const uint64_t uBlocksY = (uint64_t{l.uHeight} + 3) / 4;
  const uint64_t uTilesX = (uBlocksX + 1) / 2;
  const uint64_t uTilesY = (uBlocksY + 1) / 2;
  const uint64_t uNeed = uTilesX * uTilesY * 32;
  // The source: uBlocksY rows of blocks, each uBlocksX x 8 bytes.
  const IfcLevel blockRows{l.pSrc, l.uSrcBytes, l.uSrcPitch, l.eSrc, l.uWidth, static_cast<uint32_t>(uBlocksY),
                           l.pDst, l.uDstBytes, l.uDstPitch, l.eDst};
  if (!IfcSourceCovers(blockRows, uBlocksX * 8) || uNeed > l.uDstBytes) return E_FAIL;
  uint8_t* pTile = l.pDst;
  for (uint64_t ty = 0; ty < uTilesY; ++ty)
    for (uint64_t tx = 0; tx < uTilesX; ++tx, pTile += 32)
      for (uint32_t uSub = 0; uSub < 4; ++uSub) {
        const uint64_t bx = tx * 2 + (uSub & 1u);
        const uint64_t by = ty * 2 + (uSub >> 1);
        if (bx >= uBlocksX || by >= uBlocksY) continue;
        const uint8_t* pIn = l.pSrc + by * l.uSrcPitch + bx * 8;
        uint8_t* pOut = pTile + uSub * 8;
        pOut[0] = pIn[1];
        pOut[1] = pIn[0];
        pOut[2] = pIn[3];
        pOut[3] = pIn[2];
        for (uint32_t r = 0; r < 4; ++r) pOut[4 + r] = IfcReverseSelectors(pIn[4 + r]);
      }
  *pWritten = uNeed;
  return S_OK;
}

// -- The console video memory's arrangement of 32-bit and 8-bit texels ------------------------
// Pages are 8 KB (2048 words): 64 x 32 texels of 32 bits or 128 x 64 of 8
// bits, each of 32 blocks of 64 words in the block order below.

constexpr uint8_t kIfcBlockOrder[32] = {0, 1, 4,  5,  16, 17, 20, 21, 2,  3,  6,  7,  18, 19, 22, 23,
                                        8, 9, 12, 13, 24, 25, 28, 29, 10, 11, 14, 15, 26, 27, 30, 31};
constexpr uint8_t kIfcColumnWord32[16] = {0, 1, 4, 5, 8, 9, 12, 13, 2, 3, 6, 7, 10, 11, 14, 15};
constexpr uint8_t kIfcColumnWord8[2][64] = {
    {0, 1,  4,  5,  8,  9,  12, 13, 0,  1,  4,  5,  8,  9, 12, 13, 2,  3,  6,  7,  10, 11,
     14, 15, 2, 3,  6,  7,  10, 11, 14, 15, 8,  9,  12, 13, 0,  1,  4,  5,  8,  9,  12, 13,
     0, 1,  4,  5,  10, 11, 14, 15, 2,  3,  6,  7,  10, 11, 14, 15, 2,  3,  6,  7},
    {8,  9,  12, 13, 0,  1,  4,  5,  8,  9,  12, 13, 0,  1,  4,  5,  10, 11, 14, 15, 2,  3,
     6,  7,  10, 11, 14, 15, 2,  3,  6,  7,  0,  1,  4,  5,  8,  9,  12, 13, 0,  1,  4,  5,
     8,  9,  12, 13, 2,  3,  6,  7,  10, 11, 14, 15, 2,  3,  6,  7,  10, 11, 14, 15}};
constexpr uint8_t kIfcColumnByte8[64] = {0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0, 0,
                                         0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3,
                                         3, 3, 3, 3, 1, 1, 1, 1, 1, 1, 1, 1, 3, 3, 3, 3, 3, 3, 3, 3};

// The word of a 32-bit texel (buffer width in 64-texel units).
uint64_t IfcWord32(uint32_t x, uint32_t y, uint32_t uBufferWidth) {
  const uint64_t uPage = x / 64 + uint64_t{y / 32} * uBufferWidth;
  const uint32_t px = x % 64, py = y % 32;
  const uint32_t uBlock = kIfcBlockOrder[px / 8 + (py / 8) * 8];
  const uint32_t bx = px % 8, by = py % 8;
  return uPage * 2048 + uBlock * 64 + (by / 2) * 16 + kIfcColumnWord32[bx + (by % 2) * 8];
}

// The byte of an 8-bit texel: pages are two buffer-width units wide.
uint64_t IfcByte8(uint32_t x, uint32_t y, uint32_t uBufferWidth) {
  const uint32_t uPagesAcross = std::max(1u, uBufferWidth / 2);
  const uint64_t uPage = x / 128 + uint64_t{y / 64} * uPagesAcross;
  const uint32_t px = x % 128, py = y % 64;
  const uint32_t uBlock = kIfcBlockOrder[px / 16 + (py / 16) * 8];
  const uint32_t bx = px % 16, by = py % 16;
  const uint32_t uColumn = by / 4;
  const uint32_t uAt = bx + (by % 4) * 16;
  const uint64_t uWord = uPage * 2048 + uBlock * 64 + uColumn * 16 + kIfcColumnWord8[uColumn & 1u][uAt];
  return uWord * 4 + kIfcColumnByte8[uAt];
}

HRESULT IfcP8ToP2P8(const IfcLevel& l, uint64_t* pWritten) {
  const uint32_t w = l.uWidth;
  const uint32_t h = l.uHeight;
  const uint64_t uNeed = uint64_t{w / 2} * (h / 2) * 4;
  if (!IfcSourceCovers(l, w) || uNeed > l.uDstBytes) return E_FAIL;
  const uint32_t uWidth8 = (w + 63) >> 6;
  const uint32_t uWidth32 = ((w / 2) + 63) >> 6;
  // Enough words for every page either arrangement reaches.
  const uint64_t uPages8 = ((uint64_t{w} + 127) / 128) * ((uint64_t{h} + 63) / 64);
  const uint64_t uPages32 = (uint64_t{uWidth32}) * ((uint64_t{h / 2} + 31) / 32);
  const uint64_t uWords = std::max({uint64_t{w} * h, uint64_t{8192}, uPages8 * 2048, uPages32 * 2048});
  std::vector<uint32_t> memory(uWords, 0);
  auto* pBytes = reinterpret_cast<uint8_t*>(memory.data());
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint64_t uAt = IfcByte8(x, y, uWidth8);
      if (uAt < uWords * 4) pBytes[uAt] = l.pSrc[uint64_t{y} * l.uSrcPitch + x];
    }
  uint8_t* pOut = l.pDst;
  for (uint32_t y = 0; y < h / 2; ++y)
    for (uint32_t x = 0; x < w / 2; ++x, pOut += 4) {
      const uint64_t uWord = IfcWord32(x, y, uWidth32);
      const uint32_t v = uWord < uWords ? memory[uWord] : 0;
      std::memcpy(pOut, &v, 4);
    }
  *pWritten = uNeed;
  return S_OK;
}

struct IfcEntry {
  int32_t eSrc;
  int32_t eDst;
  IfcConverter pfnConvert;
};

using F = XImage::ImageFormat;
constexpr IfcEntry kIfcTable[] = {
    {F::kImageFormat_A8R8G8B8, F::kImageFormat_R8G8B8, &IfcPerPixel},
    {F::kImageFormat_R8G8B8, F::kImageFormat_A8R8G8B8, &IfcPerPixel},
    {F::kImageFormat_A8R8G8B8, F::kImageFormat_A1R5G5B5, &IfcPerPixel},
    {F::kImageFormat_A1R5G5B5, F::kImageFormat_A8R8G8B8, &IfcPerPixel},
    {F::kImageFormat_R8G8B8, F::kImageFormat_A1R5G5B5, &IfcPerPixel},
    {F::kImageFormat_A1R5G5B5, F::kImageFormat_R8G8B8, &IfcPerPixel},
    {F::kImageFormat_R8G8B8, F::kImageFormat_NgcRGBA8, &IfcTiles4x4},
    {F::kImageFormat_A8R8G8B8, F::kImageFormat_NgcRGBA8, &IfcTiles4x4},
    {F::kImageFormat_A8R8G8B8, F::kImageFormat_NgcRGB5A3, &IfcTiles4x4},
    {F::kImageFormat_A1R5G5B5, F::kImageFormat_NgcRGB5A3, &IfcTiles4x4},
    {F::kImageFormat_R5G6B5, F::kImageFormat_NgcR5G6B5, &IfcTiles4x4},
    {F::kImageFormat_A8R8G8B8, F::kImageFormat_NgcR5G6B5, &IfcTiles4x4},
    {F::kImageFormat_R8G8B8, F::kImageFormat_NgcR5G6B5, &IfcTiles4x4},
    {F::kImageFormat_DXT1, F::kImageFormat_NgcCMPR, &IfcDxt1ToCmpr},
    {F::kImageFormat_P8, F::kImageFormat_NgcCI12A4, &IfcIndexTiles},
    {F::kImageFormat_P8, F::kImageFormat_NgcCI8, &IfcIndexTiles},
    {F::kImageFormat_P8, F::kImageFormat_NgcIndirect, &IfcP8ToIndirect},
    {F::kImageFormat_P4, F::kImageFormat_NgcCI12A4, &IfcIndexTiles},
    {F::kImageFormat_P4, F::kImageFormat_NgcCI8, &IfcIndexTiles},
    {F::kImageFormat_P4, F::kImageFormat_NgcCI4, &IfcIndexTiles},
    {F::kImageFormat_P8, F::kImageFormat_P2P8, &IfcP8ToP2P8},
};

const IfcEntry* IfcFind(int32_t eSrc, int32_t eDst) {
  for (const IfcEntry& e : kIfcTable)
    if (e.eSrc == eSrc && e.eDst == eDst) return &e;
  return nullptr;
}

// The level loop from the source into the prepared destination.
HRESULT IfcConvertLevels(const XImage* pSrc, XImage* pDst, const IfcEntry& entry) {
  const uint32_t uLevels = pSrc->m_MipLevels;
  if (uLevels == 0) return E_NOTIMPL;
  if (pSrc->GetStrideCount() < uLevels || pSrc->GetOffsetCount() < uLevels || pDst->GetStrideCount() < uLevels)
    return E_FAIL;
  const uint8_t* pIn = pSrc->GetData();
  uint8_t* pOut = pDst->GetWritableData();
  const uint64_t uInBytes = pSrc->GetDataSize();
  const uint64_t uOutBytes = pDst->GetDataSize();
  if ((pIn == nullptr && uInBytes != 0) || (pOut == nullptr && uOutBytes != 0)) return E_FAIL;
  uint32_t w = pSrc->m_Width;
  uint32_t h = pSrc->m_Height;
  uint64_t uWritePos = 0;
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < uLevels; ++i) {
    const uint64_t uOffset = pSrc->GetOffset(i);
    if (uOffset > uInBytes || uWritePos > uOutBytes) return E_FAIL;
    const IfcLevel level{pIn + uOffset, uInBytes - uOffset, pSrc->GetStride(i), pSrc->m_Format, w, h,
                         pOut + uWritePos, uOutBytes - uWritePos, pDst->GetStride(i), pDst->m_Format};
    uint64_t uWritten = 0;
    hr = entry.pfnConvert(level, &uWritten);
    if (hr < 0) return hr;
    uWritePos += uWritten;
    if (w > 1) w /= 2;
    if (h > 1) h /= 2;
  }
  return hr;
}

// Sizes the destination for the target with the source's size and levels.
bool IfcPrepare(XImage* pDst, const XImage* pSrc, int32_t eTarget) {
  pDst->m_Width = pSrc->m_Width;
  pDst->m_Height = pSrc->m_Height;
  pDst->m_Format = eTarget;
  pDst->m_MipLevels = pSrc->m_MipLevels;
  if (!pDst->AllocateLevels(true)) return false;
  return pDst->GetDataSize() == 0 || pDst->GetWritableData() != nullptr;
}

}  // namespace

HRESULT ImageFormatConverter::Convert(XImage* pSrc, int32_t eTarget, XImage* pDst) {
  QEB_ASSERT(pSrc != 0);
  if (pSrc == nullptr) return E_POINTER;
  if (eTarget < 0 || eTarget >= XImage::kImageFormat_Count) return E_INVALIDARG;
  XImage* pDest = pDst != nullptr ? pDst : pSrc;
  if (eTarget == pSrc->m_Format) {
    if (pDest != pSrc) pDest->CopyFrom(pSrc);
    return S_OK;
  }
  const IfcEntry* pEntry = IfcFind(pSrc->m_Format, eTarget);
  // A source whose data cannot hold its own levels fails before anything
  // is allocated for the target: its sizes may ask for far more than it has.
  if (pEntry != nullptr && pSrc->m_MipLevels != 0 && pSrc->GetChainBytes() > pSrc->GetDataSize()) return E_FAIL;
  if (pDest != pSrc) {
    if (!IfcPrepare(pDest, pSrc, eTarget)) return E_OUTOFMEMORY;
    return pEntry != nullptr ? IfcConvertLevels(pSrc, pDest, *pEntry) : E_NOTIMPL;
  }
  // In place: the levels are written into a clone, which replaces the
  // source's fields only when the conversion went through; without a pair
  // there is nothing to write and the source stays as it is.
  if (pEntry == nullptr) return E_NOTIMPL;
  XContainer* pClone = pSrc->Clone();
  if (pClone == nullptr || !pClone->GetClass()->IsKindOf(&XImage::c_class)) return E_FAIL;
  pClone->AddRef();
  auto* pWork = static_cast<XImage*>(pClone);
  HRESULT hr = IfcPrepare(pWork, pSrc, eTarget) ? IfcConvertLevels(pSrc, pWork, *pEntry) : E_OUTOFMEMORY;
  if (hr >= 0 || (hr == E_NOTIMPL && pSrc->m_MipLevels == 0)) pSrc->CopyFrom(pWork);
  pClone->Release();
  return hr;
}

/*
 * Turns engine images into bitmap and PNG files, and PNG files back into engine images. The engine
 * keeps rows bottom-up with red first; the bitmap code therefore swaps colour order but not row
 * order, while both PNG directions flip the rows and keep the colour order. The two PNG writers
 * share one path: level 0 is unpacked to a top-down RGBA buffer, lodepng encodes that, and only
 * the finished bytes go to a memory block or a stream. Reading runs the other way and replaces the
 * image's pixels, stride and offset with a single level. Nothing is shared between calls; all
 * working state is local.
 */
#include "qeb/xs/XImageFiles.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "qeb/stream/IXStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XImage.h"

namespace {

// Bytes go out lowest first, as bitmap headers need, whatever the byte order of the machine.
void XImageFilesPutU16(std::vector<uint8_t>& rOut, uint32_t uValue) {
  rOut.push_back(static_cast<uint8_t>(uValue));
  rOut.push_back(static_cast<uint8_t>(uValue >> 8));
}

void XImageFilesPutU32(std::vector<uint8_t>& rOut, uint32_t uValue) {
  for (int i = 0; i < 4; ++i) rOut.push_back(static_cast<uint8_t>(uValue >> (8 * i)));
}

// An engine 16-bit pixel (red in the low bits) as the bitmap's 5-5-5 word
// (blue in the low bits). R5G6B5 gives up green's lowest bit.
uint16_t XImageFilesBmp555(int32_t iFormat, uint16_t uPixel) {
  // Example: pure green in R5G6B5 is 0x07E0; shifting by 6 rather than 5 gives g = 31, and the
  // result is 31 << 5 = 0x03E0. The top bit of the result stays 0, so the alpha bit of A1R5G5B5 is
  // dropped.
  uint32_t r = 0, g = 0, b = 0;
  if (iFormat == XImage::kImageFormat_R5G6B5) {
    r = uPixel & 31u;
    g = (uPixel >> 6) & 31u;
    b = (uPixel >> 11) & 31u;
  } else {
    r = uPixel & 31u;
    g = (uPixel >> 5) & 31u;
    b = (uPixel >> 10) & 31u;
  }
  return static_cast<uint16_t>(b | (g << 5) | (r << 10));
}

// The bytes a PNG's pixel stream inflates to: each row of each pass (the
// seven Adam7 passes when interlaced) with its filter byte.
uint64_t XImageFilesPngStreamSize(uint32_t w, uint32_t h, uint32_t uBitsPerPixel, bool bInterlaced) {
  // Rows are rounded up to whole bytes, plus one for the filter: 9 pixels at 1 bit take 1 + 2 = 3
  // bytes. An empty pass counts as 0, because it has no rows and so no filter bytes either.
  const auto rows = [uBitsPerPixel](uint64_t uWidth, uint64_t uHeight) -> uint64_t {
    return uWidth == 0 || uHeight == 0 ? 0 : uHeight * (1 + (uWidth * uBitsPerPixel + 7) / 8);
  };
  if (!bInterlaced) return rows(w, h);
  static const uint32_t kStartX[7] = {0, 4, 0, 2, 0, 1, 0}, kStartY[7] = {0, 0, 4, 0, 2, 0, 1};
  static const uint32_t kStepX[7] = {8, 8, 4, 4, 2, 2, 1}, kStepY[7] = {8, 8, 8, 4, 4, 2, 2};
  uint64_t uSize = 0;
  // Each side of a pass is (size - start) / step rounded up. Adding the step before subtracting
  // the start keeps the unsigned sum from wrapping. A 1 x 1 picture gives 1 x 1 for the first pass
  // and a zero width for the second, (1 + 8 - 4 - 1) / 8 = 0.
  for (int i = 0; i < 7; ++i)
    uSize += rows((uint64_t{w} + kStepX[i] - kStartX[i] - 1) / kStepX[i],
                  (uint64_t{h} + kStepY[i] - kStartY[i] - 1) / kStepY[i]);
  return uSize;
}

// Level 0's rows of an R8G8B8 or A8R8G8B8 image as a top-down RGBA buffer.
// False when the image has no level 0 inside its data.
bool XImageFilesToTopDownRgba(const XImage& rImage, std::vector<uint8_t>& rRgba) {
  // Any format other than R8G8B8 is read as four bytes per pixel, so the caller must have checked
  // the format first.
  const uint32_t uBytesPerPixel = rImage.m_Format == XImage::kImageFormat_R8G8B8 ? 3u : 4u;
  const uint32_t w = rImage.m_Width;
  const uint32_t h = rImage.m_Height;
  if (w == 0 || h == 0) return false;
  const uint64_t uRowBytes = uint64_t{w} * uBytesPerPixel;
  // Rows lie the image's own stride apart; an image without level
  // descriptions is taken as rows padded to four bytes (what the frame
  // read-back produces).
  const uint64_t uPitch = rImage.GetStrideCount() > 0 ? rImage.GetStride(0) : (uRowBytes + 3) / 4 * 4;
  const uint64_t uOffset = rImage.GetOffsetCount() > 0 ? rImage.GetOffset(0) : 0;
  // The last row needs only its pixels, not its padding: 3 x 2 pixels of R8G8B8 at a pitch of 12
  // need 12 + 9 = 21 bytes. The sum is done in 64 bits so that large sizes cannot wrap past the
  // test.
  if (uPitch < uRowBytes || uOffset + uPitch * (h - 1) + uRowBytes > rImage.GetDataSize()) return false;
  const uint8_t* pLevel = rImage.GetData() + uOffset;
  rRgba.resize(uint64_t{w} * h * 4);
  uint8_t* pOut = rRgba.data();
  for (uint32_t i = 0; i < h; ++i) {
    // Output row 0 comes from the last stored row, which turns the bottom-up image top-down.
    const uint8_t* pRow = pLevel + uPitch * (h - 1 - i);
    for (uint32_t x = 0; x < w; ++x, pOut += 4, pRow += uBytesPerPixel) {
      pOut[0] = pRow[0];
      pOut[1] = pRow[1];
      pOut[2] = pRow[2];
      // R8G8B8 has no alpha, so its pixels become fully opaque.
      pOut[3] = uBytesPerPixel == 4 ? pRow[3] : 255;
    }
  }
  return true;
}

// Accepts a null image and answers false, so the public writers need not test for it. lodepng
// appends to its output vector, so rPng must arrive empty.
bool XImageFilesEncodePng(XImage* pImage, std::vector<uint8_t>& rPng) {
  if (!pImage ||
      (pImage->m_Format != XImage::kImageFormat_R8G8B8 && pImage->m_Format != XImage::kImageFormat_A8R8G8B8)) {
    return false;
  }
  std::vector<uint8_t> rgba;
  if (!XImageFilesToTopDownRgba(*pImage, rgba)) return false;
  // A default state describes the raw input as 8-bit RGBA, which is the layout of the buffer built
  // above.
  lodepng::State state;
  return lodepng::encode(rPng, rgba, pImage->m_Width, pImage->m_Height, state) == 0;
}

}  // namespace

// Relies on the depth formats being contiguous in the enum, from D16 (32) to D24S8 (36); a depth
// format added elsewhere would need its own test. A negative format cast to unsigned lands above
// the count and is refused too.
bool IsDepthFormat(uint32_t uFormat) {
  if (uFormat >= static_cast<uint32_t>(XImage::kImageFormat_Count)) {
    QEB_ASSERT(false && "New image format added");
    return false;
  }
  return uFormat >= static_cast<uint32_t>(XImage::kImageFormat_D16) &&
         uFormat <= static_cast<uint32_t>(XImage::kImageFormat_D24S8);
}

// Writes one mip level as an uncompressed bitmap. bAlphaOnly matters only for A8R8G8B8, whose
// alpha then becomes an 8-bit grey picture; otherwise that alpha is left out.
HRESULT WriteBmp(XImage* pImage, IXSequentialStream* pOut, bool bAlphaOnly, uint32_t uLevel) {
  if (!pImage || !pOut) return E_FAIL;
  const int32_t iFormat = pImage->m_Format;
  uint32_t uBits = 0;
  switch (iFormat) {
    case XImage::kImageFormat_R8G8B8: uBits = 24; break;
    case XImage::kImageFormat_A8R8G8B8: uBits = bAlphaOnly ? 8 : 24; break;
    case XImage::kImageFormat_X1R5G5B5:
    case XImage::kImageFormat_A1R5G5B5:
    case XImage::kImageFormat_R5G6B5: uBits = 16; break;
    case XImage::kImageFormat_A8: uBits = 8; break;
    default: return E_FAIL;
  }
  uint32_t w = pImage->m_Width;
  uint32_t h = pImage->m_Height;
  // Sides halve separately and stop at 1: level 2 of an 8 x 2 image is 2 x 1. The loop ends early
  // at 1 x 1, so a huge uLevel costs no time.
  for (uint32_t i = 0; i < uLevel && (w > 1 || h > 1); ++i) {
    if (w > 1) w /= 2;
    if (h > 1) h /= 2;
  }
  const uint32_t uStoredBytesPerPixel = XImage::BitsPerPixel(iFormat) / 8;
  const uint64_t uRowIn = uint64_t{w} * uStoredBytesPerPixel;
  const uint64_t uPitch = pImage->GetStride(uLevel);
  const uint64_t uOffset = pImage->GetOffset(uLevel);
  // A level the image does not describe, or rows beyond its data, would be
  // read from outside the pixels: refuse before writing anything.
  if (uLevel >= pImage->GetStrideCount() || uLevel >= pImage->GetOffsetCount() || w == 0 || h == 0 ||
      uPitch < uRowIn || uOffset + uPitch * (h - 1) + uRowIn > pImage->GetDataSize()) {
    QEB_ASSERT(false && "WriteBmp: the level lies outside the image's data");
    return E_FAIL;
  }

  // Bitmap rows are padded to four bytes: 5 pixels at 24 bits are 15 bytes, stored as 16.
  const uint32_t uRowOut = (w * uBits / 8 + 3) / 4 * 4;
  const uint32_t uImageSize = uRowOut * h;
  // An 8-bit bitmap needs a colour table: 256 entries of four bytes.
  const uint32_t uPaletteSize = uBits == 8 ? 1024 : 0;
  std::vector<uint8_t> header;
  header.reserve(54 + uPaletteSize);
  header.push_back('B');
  header.push_back('M');
  // The 54 bytes are the 14-byte file header and the 40-byte info header. A 2 x 2 picture at 24
  // bits has rows of 8 bytes, so the file size is 54 + 16 = 70.
  XImageFilesPutU32(header, 54 + uPaletteSize + uImageSize);
  XImageFilesPutU32(header, 0);
  XImageFilesPutU32(header, 54 + uPaletteSize);
  XImageFilesPutU32(header, 40);
  XImageFilesPutU32(header, w);
  // A positive height means bottom-up rows, which lets the loop below write them in stored order.
  XImageFilesPutU32(header, h);
  XImageFilesPutU16(header, 1);
  XImageFilesPutU16(header, uBits);
  // Compression 0 makes readers take 16-bit pixels as 5-5-5, which is why R5G6B5 is converted.
  XImageFilesPutU32(header, 0);
  XImageFilesPutU32(header, uImageSize);
  XImageFilesPutU32(header, 2834);
  XImageFilesPutU32(header, 2834);
  XImageFilesPutU32(header, uBits == 8 ? 256 : 0);
  XImageFilesPutU32(header, uBits == 8 ? 256 : 0);
  if (uBits == 8) {
    // A grey ramp, so each 8-bit value shows as its own brightness.
    for (uint32_t i = 0; i < 256; ++i) {
      const uint8_t uGrey = static_cast<uint8_t>(i);
      header.insert(header.end(), {uGrey, uGrey, uGrey, 0});
    }
  }
  pOut->Write(header.data(), static_cast<uint32_t>(header.size()), nullptr);

  // Zeroed once and reused: each row overwrites the same bytes, so the padding at the end stays 0.
  std::vector<uint8_t> row(uRowOut, 0);
  const uint8_t* pIn = pImage->GetData() + uOffset;
  for (uint32_t y = 0; y < h; ++y, pIn += uPitch) {
    uint8_t* pDst = row.data();
    switch (iFormat) {
      case XImage::kImageFormat_R8G8B8:
        for (uint32_t x = 0; x < w; ++x, pDst += 3) {
          // Bitmaps store blue first, the engine red first.
          pDst[0] = pIn[3 * x + 2];
          pDst[1] = pIn[3 * x + 1];
          pDst[2] = pIn[3 * x + 0];
        }
        break;
      case XImage::kImageFormat_A8R8G8B8:
        if (bAlphaOnly) {
          for (uint32_t x = 0; x < w; ++x) pDst[x] = pIn[4 * x + 3];
        } else {
          for (uint32_t x = 0; x < w; ++x, pDst += 3) {
            pDst[0] = pIn[4 * x + 2];
            pDst[1] = pIn[4 * x + 1];
            pDst[2] = pIn[4 * x + 0];
          }
        }
        break;
      case XImage::kImageFormat_A8:
        std::memcpy(pDst, pIn, w);
        break;
      default:  // the 16-bit formats
        for (uint32_t x = 0; x < w; ++x) {
          // Built from two bytes, low one first, so neither alignment nor the machine's byte order
          // matters.
          const uint16_t uPixel = static_cast<uint16_t>(pIn[2 * x] | (pIn[2 * x + 1] << 8));
          const uint16_t uOut = XImageFilesBmp555(iFormat, uPixel);
          pDst[2 * x] = static_cast<uint8_t>(uOut);
          pDst[2 * x + 1] = static_cast<uint8_t>(uOut >> 8);
        }
        break;
    }
    pOut->Write(row.data(), uRowOut, nullptr);
  }
  return 0;
}

// *ppBuffer must be null on entry. On success the caller owns the block and must release it with
// free; on failure neither output is touched.
HRESULT WritePNGToMemory(XImage* pImage, uint8_t** ppBuffer, uint32_t* puByteCount) {
  if (!ppBuffer || *ppBuffer != nullptr || !puByteCount) return E_FAIL;
  std::vector<uint8_t> png;
  if (!XImageFilesEncodePng(pImage, png) || png.size() > 0xFFFFFFFFu) return E_FAIL;
  auto* pBlock = static_cast<uint8_t*>(std::malloc(png.size()));
  if (!pBlock) return E_FAIL;
  std::memcpy(pBlock, png.data(), png.size());
  *ppBuffer = pBlock;
  *puByteCount = static_cast<uint32_t>(png.size());
  return 0;
}

HRESULT WritePNGToStream(XImage* pImage, IXSequentialStream* pOut) {
  if (!pOut) return E_FAIL;
  std::vector<uint8_t> png;
  // The byte count is passed on as 32 bits, so a larger file is refused rather than cut short.
  if (!XImageFilesEncodePng(pImage, png) || png.size() > 0xFFFFFFFFu) return E_FAIL;
  pOut->Write(png.data(), static_cast<uint32_t>(png.size()), nullptr);
  return 0;
}

HRESULT ReadPNGFromMemory(XImage* pImage, const uint8_t* pData, uint32_t uByteCount) {
  if (!pImage || !pData || uByteCount == 0) return E_FAIL;
  // The header is read first so that a file naming an enormous picture is
  // refused before anything is decoded.
  unsigned uWidth = 0, uHeight = 0;
  lodepng::State state;
  // The width and height limits come from the image's 16-bit size fields. The byte limit counts
  // four bytes per pixel, the size of the decoded output, whatever the file's own colour type.
  if (lodepng_inspect(&uWidth, &uHeight, &state, pData, uByteCount) != 0 || uWidth == 0 || uHeight == 0 ||
      uWidth > 0xFFFFu || uHeight > 0xFFFFu || uint64_t{uWidth} * uHeight * 4 > kPngMaxDecodedBytes) {
    return E_FAIL;
  }
  // The compressed pixel stream may inflate to no more than the header's
  // picture needs: a small file cannot make the decoder allocate more.
  lodepng::State decodeState;
  // lodepng converts every colour type to this layout, so a grey or palettised file also arrives
  // as RGBA.
  decodeState.info_raw.colortype = LCT_RGBA;
  decodeState.info_raw.bitdepth = 8;
  decodeState.decoder.read_text_chunks = 0;
  decodeState.decoder.zlibsettings.max_output_size =
      static_cast<size_t>(XImageFilesPngStreamSize(uWidth, uHeight, lodepng_get_bpp(&state.info_png.color),
                                                   state.info_png.interlace_method != 0));
  std::vector<uint8_t> pngOut;
  unsigned w = 0, h = 0;
  const unsigned uError = lodepng::decode(pngOut, w, h, decodeState, pData, uByteCount);
  if (uError != 0 || pngOut.empty()) {
    QEB_ASSERT(pngOut.size() > 0);
    return E_FAIL;
  }
  if (w == 0 || h == 0 || w != uWidth || h != uHeight) return E_FAIL;
  // Four with the RGBA output requested above, so the image becomes A8R8G8B8.
  const uint64_t uBytesPerPixel = pngOut.size() / (uint64_t{w} * h);
  int32_t iFormat = 0;
  if (uBytesPerPixel == 3) {
    iFormat = XImage::kImageFormat_R8G8B8;
  } else if (uBytesPerPixel == 4) {
    iFormat = XImage::kImageFormat_A8R8G8B8;
  } else {
    QEB_ASSERT(false && "No other format supported");
    return E_FAIL;
  }
  const uint32_t uRow = static_cast<uint32_t>(w * uBytesPerPixel);
  if (pngOut.size() != uint64_t{uRow} * h) {
    QEB_ASSERT(pngOut.size() == uint64_t{uRow} * h && "pngCorrectOut.size() == pngOut.size()");
    return E_FAIL;
  }
  uint8_t* pPixels = XMFImpl::Resize(&pImage->m_Data, static_cast<uint32_t>(pngOut.size()), 1, XMFImpl::kDiscard);
  uint8_t* pStrides = XMFImpl::Resize(&pImage->m_Strides, 1, 4, XMFImpl::kDiscard);
  uint8_t* pOffsets = XMFImpl::Resize(&pImage->m_Offsets, 1, 4, XMFImpl::kDiscard);
  if (!pPixels || !pStrides || !pOffsets) return E_FAIL;
  pImage->m_Width = static_cast<uint16_t>(w);
  pImage->m_Height = static_cast<uint16_t>(h);
  pImage->m_Format = iFormat;
  // Flips back to bottom-up: stored row 0 is the picture's last row. Rows are packed without
  // padding, so uRow is also the stride recorded below.
  for (uint32_t i = 0; i < h; ++i) std::memcpy(pPixels + uint64_t{i} * uRow, &pngOut[uint64_t{h - 1 - i} * uRow], uRow);
  const uint32_t uOffset = 0;
  std::memcpy(pStrides, &uRow, 4);
  std::memcpy(pOffsets, &uOffset, 4);
  return 0;
}

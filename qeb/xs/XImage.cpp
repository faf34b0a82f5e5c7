/*
 * Describes, allocates and edits images laid out as one byte array plus two tables, a stride and a
 * byte offset per mip level. GetLevelSize turns a format and size into a row length and level
 * size, and AllocateLevels repeats it down the chain to fill the tables and size m_Data.
 * ApplyColourKey and Rescale change the format or size fields first and then call AllocateLevels,
 * so that the tables follow the fields. They and AnalyseAlpha touch level 0 after HasValidLevel0
 * has accepted it, while DownsampleLevel works on buffers its caller supplies and uses no image
 * state.
 */
#include "qeb/xs/XImage.h"

#include <algorithm>
#include <cstring>

#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XDisplayTypes.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XSClassFamily.h"
#include "qeb/xsogl/XOglZoom.h"

namespace {

// How a level's bytes follow from its size: plain rows, 4 x 4 blocks of 8 or 16 bytes, or rows and
// columns padded up to whole tiles of the stated width and height.
enum class XImageLevelRule { kPlain, kBlocks8, kBlocks16, kTiles4x4, kTiles8x4, kTiles8x8 };

// Rows are indexed by format value, so their order must follow the format enum. The tenth row, 4
// bits with kBlocks8, lines up with the tenth name in s_XImageFormatType, kImageFormat_DXT1.
struct XImageFormatRow {
  uint32_t uBits;  // 0: the format has no size
  XImageLevelRule eRule;
};

using XImageRule = XImageLevelRule;
// The 4-bit console formats (the CI4 and I4 indices and the CMPR blocks)
// lie in 8 x 8 tiles of 32 bytes.
constexpr XImageFormatRow kXImageFormats[XImage::kImageFormat_Count] = {
    {24, XImageRule::kPlain},    {32, XImageRule::kPlain},    {32, XImageRule::kPlain},
    {16, XImageRule::kPlain},    {16, XImageRule::kPlain},    {16, XImageRule::kPlain},
    {8, XImageRule::kPlain},     {8, XImageRule::kPlain},     {4, XImageRule::kPlain},
    {4, XImageRule::kBlocks8},   {8, XImageRule::kBlocks16},  {8, XImageRule::kBlocks16},
    {32, XImageRule::kTiles4x4}, {16, XImageRule::kTiles4x4}, {16, XImageRule::kTiles4x4},
    {16, XImageRule::kTiles4x4}, {8, XImageRule::kTiles8x4},  {8, XImageRule::kTiles8x4},
    {4, XImageRule::kTiles8x8},  {16, XImageRule::kTiles4x4}, {8, XImageRule::kTiles8x4},
    {4, XImageRule::kTiles8x8},  {4, XImageRule::kTiles8x8},  {16, XImageRule::kTiles4x4},
    {8, XImageRule::kPlain},     {4, XImageRule::kPlain},     {0, XImageRule::kPlain},
    {0, XImageRule::kPlain},     {0, XImageRule::kPlain},     {0, XImageRule::kPlain},
    {0, XImageRule::kPlain},     {0, XImageRule::kPlain},     {0, XImageRule::kPlain},
    {24, XImageRule::kPlain},    {0, XImageRule::kPlain},     {0, XImageRule::kPlain},
    {32, XImageRule::kPlain},    {0, XImageRule::kPlain},     {0, XImageRule::kPlain},
    {8, XImageRule::kPlain},     {16, XImageRule::kPlain},
};

// Bits per pixel without the report (0 for none).
uint32_t XImageFormatBits(int32_t iFormat) {
  // The format is a signed field that can come from a file, so both ends are checked before it
  // indexes the table.
  if (iFormat < 0 || iFormat >= XImage::kImageFormat_Count) return 0;
  return kXImageFormats[iFormat].uBits;
}

// The multiple must not be zero. Rounding 13 up to 8 gives (13 + 7) / 8 * 8 = 16, and 16 stays 16.
uint64_t XImageRoundUp(uint64_t uValue, uint64_t uMultiple) { return (uValue + uMultiple - 1) / uMultiple * uMultiple; }

uint32_t XImageArrayCount(const QebArray* pArray) { return pArray ? pArray->GetElementCount() : 0; }

uint32_t XImageArrayU32(const QebArray* pArray, uint32_t uIndex) {
  // A null array counts as empty, so this one test covers both a missing table and a level past
  // its end; both read as 0.
  if (uIndex >= XImageArrayCount(pArray)) return 0;
  uint32_t uValue = 0;
  // The elements are reached as bytes, and memcpy reads the value without relying on alignment or
  // aliasing.
  std::memcpy(&uValue, pArray->GetElements() + uIndex * 4u, 4);
  return uValue;
}

// Incremented before use, so the first image gets 1. Being 16 bits wide, it wraps to 0 after
// 65535, and serials then repeat.
uint16_t s_uXImageSerialCounter = 0;

XS_ENUM_TYPE(s_XImageFormatType, "ImageFormat", "kImageFormat_R8G8B8", "kImageFormat_A8R8G8B8",
             "kImageFormat_X8R8G8B8", "kImageFormat_X1R5G5B5", "kImageFormat_A1R5G5B5", "kImageFormat_R5G6B5",
             "kImageFormat_A8", "kImageFormat_P8", "kImageFormat_P4", "kImageFormat_DXT1", "kImageFormat_DXT3",
             "kImageFormat_DXT5", "kImageFormat_NgcRGBA8", "kImageFormat_NgcRGB5A3", "kImageFormat_NgcR5G6B5",
             "kImageFormat_NgcIA8", "kImageFormat_NgcIA4", "kImageFormat_NgcI8", "kImageFormat_NgcI4",
             "kImageFormat_NgcCI12A4", "kImageFormat_NgcCI8", "kImageFormat_NgcCI4", "kImageFormat_NgcCMPR",
             "kImageFormat_NgcIndirect", "kImageFormat_P2P8", "kImageFormat_P2P4", "kImageFormat_Linear",
             "kImageFormat_F16RGB", "kImageFormat_F16RGBA", "kImageFormat_F32RGB", "kImageFormat_F32RGBA",
             "kImageFormat_F16RG", "kImageFormat_D16", "kImageFormat_D24", "kImageFormat_D32", "kImageFormat_FD32",
             "kImageFormat_D24S8", "kImageFormat_A8R8G8B8_SCE", "kImageFormat_X8R8G8B8_LE", "kImageFormat_R8",
             "kImageFormat_RG8", "kImageFormat_Count")
XS_ENUM_TYPE(s_XImageCompressionType, "CompressionOp", "kCompressionOpNone", "kCompressionOpUseBest",
             "kCompressionOpForceDXT1", "kCompressionOpForceDXT3", "kCompressionOpForceDXT5")

// The 2 x 2 box average of 16-bit pixels with 5-bit (or 6-bit) channels.
uint16_t XImageBox16(const uint16_t px[4], bool bRgb565) {
  // Channels are averaged separately, since adding whole pixels would carry from one channel into
  // the next. The division truncates: 31, 31, 31 and 30 sum to 123 and give 30.
  uint32_t uOut = 0;
  const uint32_t uShift[3] = {bRgb565 ? 11u : 10u, 5u, 0u};
  const uint32_t uMask[3] = {0x1Fu, bRgb565 ? 0x3Fu : 0x1Fu, 0x1Fu};
  for (int c = 0; c < 3; ++c) {
    uint32_t uSum = 0;
    for (int i = 0; i < 4; ++i) uSum += (px[i] >> uShift[c]) & uMask[c];
    uOut |= (uSum / 4) << uShift[c];
  }
  if (!bRgb565) {
    int iAlpha = 0;
    for (int i = 0; i < 4; ++i) iAlpha += (px[i] >> 15) & 1;
    // One alpha bit cannot hold an average, so it is set when at least three of the four pixels
    // have it; two of four give a clear bit.
    if (iAlpha >= 3) uOut |= 0x8000u;
  }
  return static_cast<uint16_t>(uOut);
}

// Both helpers fix the low byte first, whatever the host's byte order, and work at odd addresses.
uint16_t XImageLoad16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
void XImageStore16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Resamples uChannels interleaved channels, the first at pOld and pNew.
void XImageZoomChannels(const uint8_t* pOld, uint32_t uOldW, uint32_t uOldH, uint32_t uOldStride, uint8_t* pNew,
                        uint32_t uNewW, uint32_t uNewH, uint32_t uNewStride, uint32_t uStep, uint32_t uChannels,
                        int32_t iFilter) {
  // ZoomImage takes a writable pointer for source and target alike, hence the cast. One step
  // serves both, so the old and new pixels must have the same size.
  ZoomImage src{static_cast<int32_t>(uOldW), static_cast<int32_t>(uOldH), const_cast<uint8_t*>(pOld),
                static_cast<int32_t>(uOldStride), static_cast<int32_t>(uStep)};
  ZoomImage dst{static_cast<int32_t>(uNewW), static_cast<int32_t>(uNewH), pNew, static_cast<int32_t>(uNewStride),
                static_cast<int32_t>(uStep)};
  ZoomChannels(&dst, &src, iFilter, static_cast<int32_t>(uChannels));
}

}  // namespace

// The highest version here, 8, is also the one given to XS_DEFINE_CONTAINER. Depth and NumSlices
// default to 1 rather than 0 because AllocateLevels multiplies the chain size by both, and a zero
// would give an image without data.
XS_FIELDS(XImage, XS_PRIM(XImage, m_Name, "Name", String), XS_PRIM(XImage, m_Width, "Width", Uint16),
          XS_PRIM(XImage, m_Height, "Height", Uint16),
          XSFromVersion(XSWithDefault(XS_PRIM(XImage, m_Depth, "Depth", Uint16), 1), 8),
          XSFromVersion(XSWithDefault(XS_PRIM(XImage, m_NumSlices, "NumSlices", Uint16), 1), 8),
          XSWithDefault(XS_PRIM(XImage, m_MipLevels, "MipLevels", Uint16), 1),
          XS_PRIM(XImage, m_Flags, "Flags", Uint16),
          XSFromVersion(XS_PRIM(XImage, m_HintFlagsBitField, "HintFlagsBitField", Uint32), 7),
          XS_PRIM_ARRAY(XImage, m_Strides, "Strides", Uint32, 0x09),
          XS_PRIM_ARRAY(XImage, m_Offsets, "Offsets", Uint32, 0x09),
          XS_ENUM(XImage, m_Format, "Format", s_XImageFormatType, XImage::kImageFormat_R8G8B8),
          XSFromVersion(XS_ENUM(XImage, m_Compression, "Compression", s_XImageCompressionType,
                                kCompressionOpUseBest),
                        5),
          XSFromVersion(XS_BOOL(XImage, m_Modifiable, "Modifiable"), 6),
          XS_PRIM_ARRAY(XImage, m_Data, "Data", Uint8, 0x49), XS_REF(XImage, m_pPalette, "Palette", "XPalette"))
XS_DEFINE_CONTAINER(XImage, XContainer, kCategoryContainer, 8)

XImage::XImage() : m_uSerial(++s_uXImageSerialCounter) {}

XImage::~XImage() = default;

XImage* XImage::Create() {
  IXUnknown* p = c_class.CreateInstance();
  if (p == nullptr) return nullptr;
  // This reference belongs to the caller, who gives it back with Release or through XImageRelease.
  p->AddRef();
  return static_cast<XImage*>(XContainerFromUnknown(p));
}

void XImageRelease::operator()(XImage* pImage) const {
  if (pImage) pImage->Release();
}

// The result is never 0. An unknown or unsized format is reported and treated as 24 bits, and
// GetChainBytes uses the same fallback silently so that both agree on sizes.
uint32_t XImage::BitsPerPixel(int32_t iFormat) {
  const uint32_t uBits = XImageFormatBits(iFormat);
  if (uBits != 0) return uBits;
  QEB_ASSERT(!"Unknown ImageFormat!");
  return 24;
}

// The stride is the bytes in one pixel row, or in one row of blocks for the block formats, which
// take their block size from the rule and ignore uBits. A 10 x 6 DXT1 level has 3 x 2 blocks:
// stride 24, size 48. With 8 x 4 tiles at 8 bits the same level is padded to 16 x 8: stride 16,
// size 128.
void XImage::GetLevelSize(uint32_t uWidth, uint32_t uHeight, uint32_t uBits, int32_t iFormat, uint32_t& uStride,
                          uint64_t& uSize) {
  const XImageLevelRule eRule = (iFormat >= 0 && iFormat < kImageFormat_Count) ? kXImageFormats[iFormat].eRule
                                                                                : XImageLevelRule::kPlain;
  const uint64_t w = uWidth;
  const uint64_t h = uHeight;
  uint64_t uRow = 0;
  switch (eRule) {
    case XImageLevelRule::kPlain:
      // Division comes last, so a 4-bit row of 5 pixels takes 20 / 8 = 2 whole bytes. Work is in
      // 64 bits because the largest levels exceed 32.
      uRow = w * uBits / 8;
      uSize = uRow * h;
      break;
    case XImageLevelRule::kBlocks8:
      uRow = ((w + 3) / 4) * 8;
      uSize = ((h + 3) / 4) * uRow;
      break;
    case XImageLevelRule::kBlocks16:
      uRow = ((w + 3) / 4) * 16;
      uSize = ((h + 3) / 4) * uRow;
      break;
    case XImageLevelRule::kTiles4x4:
      uRow = XImageRoundUp(w, 4) * uBits / 8;
      uSize = uRow * XImageRoundUp(h, 4);
      break;
    case XImageLevelRule::kTiles8x4:
      uRow = XImageRoundUp(w, 8) * uBits / 8;
      uSize = uRow * XImageRoundUp(h, 4);
      break;
    case XImageLevelRule::kTiles8x8:
      uRow = XImageRoundUp(w, 8) * uBits / 8;
      uSize = uRow * XImageRoundUp(h, 8);
      break;
  }
  uStride = static_cast<uint32_t>(uRow);
}

// Sums the levels of one copy, without Depth or NumSlices. For 4 x 4 at 32 bits with three levels
// that is 64 + 16 + 4 = 84 bytes.
uint64_t XImage::GetChainBytes() const {
  const uint32_t uBits = XImageFormatBits(m_Format) ? XImageFormatBits(m_Format) : 24;
  uint32_t w = m_Width;
  uint32_t h = m_Height;
  uint64_t uTotal = 0;
  for (uint32_t i = 0; i < m_MipLevels; ++i) {
    uint32_t uStride = 0;
    uint64_t uSize = 0;
    GetLevelSize(w, h, uBits, m_Format, uStride, uSize);
    uTotal += uSize;
    // A side stops at 1 while the other goes on halving: 8 x 2, 4 x 1, 2 x 1, 1 x 1. Further
    // levels repeat the 1 x 1 size.
    if (w > 1) w /= 2;
    if (h > 1) h /= 2;
  }
  return uTotal;
}

// Rebuilds both tables from the current format, size and level count, and with bAllocateData the
// pixel array too. Pixel contents are not converted or preserved for the caller. With false it
// restores the tables alone, which is how the failure paths below use it.
bool XImage::AllocateLevels(bool bAllocateData, uint64_t uMaxBytes) {
  const uint32_t uBits = BitsPerPixel(m_Format);
  // Offsets are 32-bit: a chain must fit, and with the copies the data too.
  const uint64_t uChain = GetChainBytes();
  // This product may wrap when the chain is over 32 bits, but the next test refuses that chain
  // anyway; below that, two 16-bit factors cannot overflow 64 bits. The refusal comes before the
  // tables are touched.
  const uint64_t uBytes = uChain * m_Depth * m_NumSlices;
  if (uChain > 0xFFFFFFFFull || (bAllocateData && (uBytes > uMaxBytes || uBytes > 0xFFFFFFFFull))) return false;
  uint8_t* pStrides = XMFImpl::Resize(&m_Strides, m_MipLevels, 4, XMFImpl::kDiscard);
  uint8_t* pOffsets = XMFImpl::Resize(&m_Offsets, m_MipLevels, 4, XMFImpl::kDiscard);
  // With zero levels the tables are empty, and a null pointer from Resize is then no failure.
  if (m_MipLevels != 0 && (!pStrides || !pOffsets)) return false;
  uint32_t w = m_Width;
  uint32_t h = m_Height;
  uint64_t uTotal = 0;
  for (uint32_t i = 0; i < m_MipLevels; ++i) {
    uint32_t uStride = 0;
    uint64_t uSize = 0;
    GetLevelSize(w, h, uBits, m_Format, uStride, uSize);
    // An offset is the sum of the levels before it, so the 4 x 4 example gives 0, 64 and 80.
    const uint32_t uOffset = static_cast<uint32_t>(uTotal);
    std::memcpy(pStrides + i * 4u, &uStride, 4);
    std::memcpy(pOffsets + i * 4u, &uOffset, 4);
    uTotal += uSize;
    if (w > 1) w /= 2;
    if (h > 1) h /= 2;
  }
  if (!bAllocateData) return true;
  // An array of the right size held by nobody else is reused with its old bytes in place; the
  // counter is raised because its contents are about to change. A shared array must not be reused,
  // as its other holders still read it.
  if (m_Data && m_Data->GetRefCount() == 1 && m_Data->GetElementCount() == uBytes) {
    m_Data->IncrementChangeCounter();
    return true;
  }
  return XMFImpl::Resize(&m_Data, static_cast<uint32_t>(uBytes), 1, XMFImpl::kDiscard) != nullptr || uBytes == 0;
}

uint8_t* XImage::GetData() { return m_Data ? m_Data->GetElements() : nullptr; }
const uint8_t* XImage::GetData() const { return m_Data ? m_Data->GetElements() : nullptr; }
uint32_t XImage::GetDataSize() const { return XImageArrayCount(m_Data); }
uint32_t XImage::GetStrideCount() const { return XImageArrayCount(m_Strides); }
uint32_t XImage::GetStride(uint32_t uLevel) const { return XImageArrayU32(m_Strides, uLevel); }
uint32_t XImage::GetOffsetCount() const { return XImageArrayCount(m_Offsets); }
uint32_t XImage::GetOffset(uint32_t uLevel) const { return XImageArrayU32(m_Offsets, uLevel); }

// Resize gets the address of m_Data and may put another array there, so pointers taken earlier
// from GetData must be fetched again. An empty image yields null.
uint8_t* XImage::GetWritableData() {
  const uint32_t uCount = GetDataSize();
  if (uCount == 0) return nullptr;
  return XMFImpl::Resize(&m_Data, uCount, 1, 0);
}

bool XImage::HasValidLevel0() const {
  const uint32_t uBits = XImageFormatBits(m_Format);
  if (uBits == 0 || GetStrideCount() == 0 || GetOffsetCount() == 0 || m_Width == 0 || m_Height == 0) return false;
  uint32_t uStride = 0;
  uint64_t uSize = 0;
  GetLevelSize(m_Width, m_Height, uBits, m_Format, uStride, uSize);
  // The stored stride must equal the computed one and the whole level must lie inside the data;
  // the pixel loops index without further checks and rely on this. The sum is 64-bit so that a
  // large offset cannot wrap past the test.
  return GetStride(0) == uStride && uint64_t{GetOffset(0)} + uSize <= GetDataSize() && uSize > 0;
}

void XImage::SetPalette(XPalette* pPalette) {
  // The new palette is referenced first, so setting the current one again cannot destroy it.
  if (pPalette) pPalette->AddRef();
  if (m_pPalette) m_pPalette->Release();
  m_pPalette = pPalette;
}

// Sorts the image into opaque, tested (alpha is 0 or 255, with some 0) or blended. A8R8G8B8 rows
// and palette indices are examined; A8, DXT3 and DXT5 count as blended without a look at their
// pixels, and the remaining formats as opaque.
void XImage::AnalyseAlpha() {
  if (!HasValidLevel0()) {
    SetAlphaKind(kAlphaOpaque);
    return;
  }
  const uint8_t* pLevel = GetData() + GetOffset(0);
  const uint32_t uStride = GetStride(0);
  switch (m_Format) {
    case kImageFormat_A8R8G8B8:
      SetAlphaKind(ClassifyAlphaRows(pLevel, m_Width, m_Height, uStride));
      return;
    case kImageFormat_A8:
    case kImageFormat_DXT3:
    case kImageFormat_DXT5:
      SetAlphaKind(kAlphaBlended);
      return;
    case kImageFormat_P8:
    case kImageFormat_P2P8:
    case kImageFormat_P4:
    case kImageFormat_P2P4: {
      XPalette* pPalette = m_pPalette;
      QEB_ASSERT(pPalette != 0);
      if (!pPalette || pPalette->m_Format != kPaletteFormat_R8G8B8A8) {
        SetAlphaKind(kAlphaOpaque);
        return;
      }
      const bool bNibbles = m_Format == kImageFormat_P4 || m_Format == kImageFormat_P2P4;
      const uint32_t uPaletteEntryCount = bNibbles ? 16u : 256u;
      const uint32_t uCount = XImageArrayCount(pPalette->m_Data);
      QEB_ASSERT(uCount == uPaletteEntryCount * 4);
      // An entry has four bytes, so 16 entries need 64 and 256 need 1024. The exact size
      // guarantees that whatever index a pixel holds stays inside the palette below.
      if (uCount != uPaletteEntryCount * 4) {
        SetAlphaKind(kAlphaOpaque);
        return;
      }
      const uint8_t* pEntries = pPalette->m_Data->GetElements();
      bool bZero = false;
      // From the last pixel back to the first; 4-bit images hold two
      // indices per byte, the first pixel in the high half.
      for (uint32_t y = m_Height; y-- > 0;) {
        const uint8_t* pRow = pLevel + uint64_t{y} * uStride;
        for (uint32_t x = m_Width; x-- > 0;) {
          uint32_t uIndex = 0;
          if (bNibbles) {
            // A 4-bit row of odd width has no byte for its last pixel: at width 5 the stride is 2,
            // and pixel 4 would lie in byte 2, already outside the row.
            if (x / 2 >= uStride) continue;
            uIndex = (x & 1u) ? (pRow[x / 2] & 0x0Fu) : (pRow[x / 2] >> 4);
          } else {
            uIndex = pRow[x];
          }
          const uint8_t a = pEntries[uIndex * 4u + 3u];
          // One partial alpha settles the answer and ends the scan. A zero is just remembered,
          // because a pixel examined later may still be partial.
          if (a != 0 && a != 255) {
            SetAlphaKind(kAlphaBlended);
            return;
          }
          bZero |= a == 0;
        }
      }
      SetAlphaKind(bZero ? kAlphaTested : kAlphaOpaque);
      return;
    }
    default:
      SetAlphaKind(kAlphaOpaque);
      return;
  }
}

// Turns an R8G8B8 image that contains the key colour into A8R8G8B8 with those pixels cleared.
// Images with more or fewer than one mip level are left alone, since only level 0 is converted.
void XImage::ApplyColourKey(const float key[3]) {
  if (m_MipLevels != 1) return;
  switch (m_Format) {
    case kImageFormat_A8R8G8B8:
    case kImageFormat_A1R5G5B5:
    case kImageFormat_A8:
    case kImageFormat_P8:
    case kImageFormat_P4:
    case kImageFormat_RG8:
      return;
    case kImageFormat_X1R5G5B5:
    case kImageFormat_R5G6B5:
      QEB_ASSERT(!"Not currently supported");
      return;
    case kImageFormat_R8G8B8:
    case kImageFormat_X8R8G8B8:
      break;
    default:
      QEB_ASSERT(!"Unknown image format");
      return;
  }
  if (!HasValidLevel0()) return;
  uint8_t keyBytes[3];
  for (int i = 0; i < 3; ++i) keyBytes[i] = static_cast<uint8_t>(static_cast<int32_t>(key[i]) * 255);
  const uint32_t uPixel = m_Format == kImageFormat_R8G8B8 ? 3u : 4u;
  const uint32_t uOldStride = GetStride(0);
  bool bFound = false;
  // This first pass only searches, so an image without the key colour keeps its smaller 24-bit
  // form and its data array.
  for (uint32_t y = 0; y < m_Height && !bFound; ++y) {
    const uint8_t* pRow = GetData() + GetOffset(0) + uint64_t{y} * uOldStride;
    for (uint32_t x = 0; x < m_Width; ++x) {
      if (std::memcmp(pRow + x * uPixel, keyBytes, 3) == 0) {
        bFound = true;
        break;
      }
    }
  }
  if (!bFound) return;
  if (m_Format == kImageFormat_X8R8G8B8) {
    m_Format = kImageFormat_A8R8G8B8;
    QEB_ASSERT(!"Not currently supported");
    return;
  }
  // The old pixels stay reachable through this reference while the new
  // array is written.
  QebArray* pOld = m_Data;
  pOld->AddRef();
  const uint8_t* pOldLevel = pOld->GetElements() + GetOffset(0);
  m_Format = kImageFormat_A8R8G8B8;
  if (!AllocateLevels(true) || !GetWritableData()) {
    // AllocateLevels may already have written 32-bit strides, so the format goes back first and
    // the tables are then rebuilt from it.
    m_Format = kImageFormat_R8G8B8;
    pOld->Release();
    AllocateLevels(false);
    return;
  }
  uint8_t* pNew = GetWritableData() + GetOffset(0);
  const uint32_t uNewStride = GetStride(0);
  for (uint32_t y = 0; y < m_Height; ++y) {
    const uint8_t* pIn = pOldLevel + uint64_t{y} * uOldStride;
    uint8_t* pOut = pNew + uint64_t{y} * uNewStride;
    for (uint32_t x = 0; x < m_Width; ++x) {
      if (std::memcmp(pIn + x * 3u, keyBytes, 3) == 0) {
        // Colour is cleared along with alpha, so the key colour does not survive in hidden pixels.
        // Pixel 2 is read from bytes 6 to 8 and written to bytes 8 to 11.
        std::memset(pOut + x * 4u, 0, 4);
      } else {
        std::memcpy(pOut + x * 4u, pIn + x * 3u, 3);
        pOut[x * 4u + 3u] = 255;
      }
    }
  }
  // The loop wrote no alpha other than 0 and 255, and the search proved there is at least one 0,
  // so no new analysis is needed.
  SetAlphaKind(kAlphaTested);
  pOld->Release();
}

// Resamples level 0 to the new size in the same format and leaves a single level. Nothing is
// returned; on a refused size or failed allocation the old size and level count stand. Sizes are
// limited to 16 bits because the fields are.
void XImage::Rescale(uint32_t uNewWidth, uint32_t uNewHeight) {
  if (!HasValidLevel0() || uNewWidth == 0 || uNewHeight == 0 || uNewWidth > 0xFFFFu || uNewHeight > 0xFFFFu) return;
  QebArray* pOld = m_Data;
  // Besides keeping the old pixels alive, the extra reference stops AllocateLevels from reusing
  // the array in place. When the byte count does not change, reuse would let the memset below wipe
  // the source.
  pOld->AddRef();
  const uint8_t* pOldLevel = pOld->GetElements() + GetOffset(0);
  const uint32_t uOldStride = GetStride(0);
  const uint32_t uOldW = m_Width;
  const uint32_t uOldH = m_Height;
  const uint16_t uOldMips = m_MipLevels;
  // The alpha kind must be found before the size fields change, because the scan reads the old
  // pixels through the current width, height and tables.
  AnalyseAlpha();
  const bool bTested = GetAlphaKind() == kAlphaTested;

  m_Width = static_cast<uint16_t>(uNewWidth);
  m_Height = static_cast<uint16_t>(uNewHeight);
  m_MipLevels = 1;
  uint8_t* pNew = nullptr;
  if (AllocateLevels(true)) pNew = GetWritableData();
  if (!pNew) {
    // Fields first, tables second: AllocateLevels(false) computes the strides and offsets from the
    // restored size and level count.
    m_Width = static_cast<uint16_t>(uOldW);
    m_Height = static_cast<uint16_t>(uOldH);
    m_MipLevels = uOldMips;
    AllocateLevels(false);
    pOld->Release();
    return;
  }
  // Sizes that are not resampled keep zeroed pixels.
  std::memset(pNew, 0, GetDataSize());
  const uint32_t uNewStride = GetStride(0);
  // True for an exact halving. Comparing strides also checks the width: at 16 bits, 8 to 4 pixels
  // is 16 against 8 bytes and passes, while 9 to 4 is 18 against 8 and fails.
  const bool bHalfRows = uOldH == 2 * uNewHeight && uOldStride == 2 * uNewStride;
  // Resampling blends 0 and 255 into values between them; snapping these at 128 keeps a tested
  // image tested.
  auto threshold = [&](uint32_t uStep, uint32_t uChannel) {
    for (uint32_t y = 0; y < uNewHeight; ++y)
      for (uint32_t x = 0; x < uNewWidth; ++x) {
        uint8_t& a = pNew[uint64_t{y} * uNewStride + x * uStep + uChannel];
        a = a >= 128 ? 255 : 0;
      }
  };
  switch (m_Format) {
    case kImageFormat_R8G8B8:
      XImageZoomChannels(pOldLevel, uOldW, uOldH, uOldStride, pNew, uNewWidth, uNewHeight, uNewStride, 3, 3,
                         kZoomLanczos3);
      break;
    case kImageFormat_A8R8G8B8:
    case kImageFormat_X8R8G8B8:
      XImageZoomChannels(pOldLevel, uOldW, uOldH, uOldStride, pNew, uNewWidth, uNewHeight, uNewStride, 4, 4,
                         kZoomLanczos3);
      if (bTested) threshold(4, 3);
      break;
    case kImageFormat_X1R5G5B5:
    case kImageFormat_A1R5G5B5:
    case kImageFormat_R5G6B5:
      if (!bHalfRows) break;
      for (uint32_t y = 0; y < uNewHeight; ++y)
        for (uint32_t x = 0; x < uNewWidth; ++x) {
          // Two source pixels of two bytes make the step of 4 per target pixel. Target (1, 1)
          // averages source columns 2 and 3 of rows 2 and 3.
          const uint8_t* p0 = pOldLevel + uint64_t{2 * y} * uOldStride + x * 4u;
          const uint16_t px[4] = {XImageLoad16(p0), XImageLoad16(p0 + 2), XImageLoad16(p0 + uOldStride),
                                  XImageLoad16(p0 + uOldStride + 2)};
          XImageStore16(pNew + uint64_t{y} * uNewStride + x * 2u, XImageBox16(px, m_Format == kImageFormat_R5G6B5));
        }
      break;
    case kImageFormat_A8:
      if (uOldH == 2 * uNewHeight && uOldW == 2 * uNewWidth) {
        for (uint32_t y = 0; y < uNewHeight; ++y)
          for (uint32_t x = 0; x < uNewWidth; ++x) {
            const uint8_t* p0 = pOldLevel + uint64_t{2 * y} * uOldStride + 2 * x;
            const uint32_t uSum = p0[0] + p0[1] + p0[uOldStride] + p0[uOldStride + 1];
            // A sum of 512 is an average of 128. Two opaque texels of four sum to 510 and become
            // 0; three sum to 765 and become 255.
            pNew[uint64_t{y} * uNewStride + x] =
                static_cast<uint8_t>(bTested ? (uSum >= 512 ? 255 : 0) : uSum / 4);
          }
      } else {
        XImageZoomChannels(pOldLevel, uOldW, uOldH, uOldStride, pNew, uNewWidth, uNewHeight, uNewStride, 1, 1,
                           kZoomHermite);
        if (bTested) threshold(1, 0);
      }
      break;
    case kImageFormat_P8:
      if (!bHalfRows) {
        QEB_ASSERT(!"QebScaleImageP8 not implemented for this size texture and this size target");
        break;
      }
      for (uint32_t y = 0; y < uNewHeight; ++y)
        for (uint32_t x = 0; x < uNewWidth; ++x)
          pNew[uint64_t{y} * uNewStride + x] = pOldLevel[uint64_t{2 * y} * uOldStride + 2 * x];
      break;
    default:
      break;
  }
  pOld->Release();
}

// Writes one smaller level by averaging 2 x 2 boxes of the level above it. The first argument is
// ignored. For a format not listed in the switch the target is left untouched, so the caller must
// not expect pixels for 4-bit or block formats.
void XImage::DownsampleLevel(uint32_t, const uint8_t* pSrc, uint32_t uSrcPitch, uint32_t uSrcWidth, uint32_t uSrcHeight,
                             uint8_t* pDst, uint32_t uDstPitch, uint32_t uDstWidth, uint32_t uDstHeight,
                             int32_t eFormat, uint32_t uClass) {
  if (pSrc == nullptr || pDst == nullptr || uSrcWidth == 0 || uSrcHeight == 0) return;
  uint32_t uChannels = 0;  // bytes averaged per texel
  int32_t iAlpha = -1;     // the alpha byte, when the format has one
  bool bPick = false;      // indices: the box's first texel
  bool b16 = false;
  switch (eFormat) {
    case kImageFormat_R8G8B8:
      uChannels = 3;
      break;
    case kImageFormat_A8R8G8B8:
      uChannels = 4;
      iAlpha = 3;
      break;
    case kImageFormat_X8R8G8B8:
    case kImageFormat_X8R8G8B8_LE:
      uChannels = 4;
      break;
    case kImageFormat_A8:
      uChannels = 1;
      iAlpha = 0;
      break;
    case kImageFormat_R8:
      uChannels = 1;
      break;
    case kImageFormat_RG8:
      uChannels = 2;
      break;
    case kImageFormat_X1R5G5B5:
    case kImageFormat_A1R5G5B5:
    case kImageFormat_R5G6B5:
      b16 = true;
      break;
    case kImageFormat_P8:
    case kImageFormat_P2P8:
      uChannels = 1;
      bPick = true;
      break;
    default:
      return;
  }
  for (uint32_t y = 0; y < uDstHeight; ++y) {
    // Clamping repeats the last row or column when the source has no second one: a source one row
    // high uses row 0 twice. With an odd width of 5 and a target of 2, columns 0 to 3 are used and
    // column 4 is dropped.
    const uint32_t y0 = std::min(2 * y, uSrcHeight - 1);
    const uint32_t y1 = std::min(2 * y + 1, uSrcHeight - 1);
    uint8_t* pOut = pDst + uint64_t{y} * uDstPitch;
    const uint8_t* pRow0 = pSrc + uint64_t{y0} * uSrcPitch;
    const uint8_t* pRow1 = pSrc + uint64_t{y1} * uSrcPitch;
    for (uint32_t x = 0; x < uDstWidth; ++x) {
      const uint32_t x0 = std::min(2 * x, uSrcWidth - 1);
      const uint32_t x1 = std::min(2 * x + 1, uSrcWidth - 1);
      if (b16) {
        // Packed pixels cannot be averaged byte by byte, as the green channel spans both bytes, so
        // they are unpacked in XImageBox16.
        const uint16_t px[4] = {XImageLoad16(pRow0 + x0 * 2u), XImageLoad16(pRow0 + x1 * 2u),
                                XImageLoad16(pRow1 + x0 * 2u), XImageLoad16(pRow1 + x1 * 2u)};
        XImageStore16(pOut + x * 2u, XImageBox16(px, eFormat == kImageFormat_R5G6B5));
        continue;
      }
      for (uint32_t c = 0; c < uChannels; ++c) {
        const uint8_t* p00 = pRow0 + uint64_t{x0} * uChannels + c;
        if (bPick) {
          pOut[uint64_t{x} * uChannels + c] = *p00;
          continue;
        }
        const uint32_t uSum = *p00 + pRow0[uint64_t{x1} * uChannels + c] + pRow1[uint64_t{x0} * uChannels + c] +
                              pRow1[uint64_t{x1} * uChannels + c];
        // Adding 2 rounds to nearest: 1, 2, 2 and 2 sum to 7 and give 2, where plain division
        // would give 1.
        uint8_t v = static_cast<uint8_t>((uSum + 2) / 4);
        // Just the alpha byte of a tested image is snapped back to 0 or 255. Two opaque texels of
        // four give (510 + 2) / 4 = 128, which counts as opaque.
        if (static_cast<int32_t>(c) == iAlpha && uClass == kAlphaTested) v = v >= 128 ? 255 : 0;
        pOut[uint64_t{x} * uChannels + c] = v;
      }
    }
  }
}

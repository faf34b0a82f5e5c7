// The engine's image: the pixels of a texture in one pixel format, with all
// its mip levels, slices and depth layers one after the other in one byte
// array, the per-level row strides and offsets, an optional palette, and
// flags that say how its alpha must be drawn. A container: it streams
// itself in object files.
#pragma once

#include <cstdint>

#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xs/XImageRef.h"

class QebArray;
class XPalette;

enum CompressionOp : int32_t {
  kCompressionOpNone = 0,
  kCompressionOpUseBest = 1,
  kCompressionOpForceDXT1 = 2,
  kCompressionOpForceDXT3 = 3,
  kCompressionOpForceDXT5 = 4,
};

class XImage : public XContainer {
  XCTR_DECLARE_CONTAINER(XImage)
 public:
  enum ImageFormat : int32_t {
    kImageFormat_R8G8B8 = 0,
    kImageFormat_A8R8G8B8 = 1,
    kImageFormat_X8R8G8B8 = 2,
    kImageFormat_X1R5G5B5 = 3,
    kImageFormat_A1R5G5B5 = 4,
    kImageFormat_R5G6B5 = 5,
    kImageFormat_A8 = 6,
    kImageFormat_P8 = 7,
    kImageFormat_P4 = 8,
    kImageFormat_DXT1 = 9,
    kImageFormat_DXT3 = 10,
    kImageFormat_DXT5 = 11,
    kImageFormat_NgcRGBA8 = 12,
    kImageFormat_NgcRGB5A3 = 13,
    kImageFormat_NgcR5G6B5 = 14,
    kImageFormat_NgcIA8 = 15,
    kImageFormat_NgcIA4 = 16,
    kImageFormat_NgcI8 = 17,
    kImageFormat_NgcI4 = 18,
    kImageFormat_NgcCI12A4 = 19,
    kImageFormat_NgcCI8 = 20,
    kImageFormat_NgcCI4 = 21,
    kImageFormat_NgcCMPR = 22,
    kImageFormat_NgcIndirect = 23,
    kImageFormat_P2P8 = 24,
    kImageFormat_P2P4 = 25,
    kImageFormat_Linear = 26,
    kImageFormat_F16RGB = 27,
    kImageFormat_F16RGBA = 28,
    kImageFormat_F32RGB = 29,
    kImageFormat_F32RGBA = 30,
    kImageFormat_F16RG = 31,
    kImageFormat_D16 = 32,
    kImageFormat_D24 = 33,
    kImageFormat_D32 = 34,
    kImageFormat_FD32 = 35,
    kImageFormat_D24S8 = 36,
    kImageFormat_A8R8G8B8_SCE = 37,
    kImageFormat_X8R8G8B8_LE = 38,
    kImageFormat_R8 = 39,
    kImageFormat_RG8 = 40,
    kImageFormat_Count = 41,
  };
  // Alpha kinds (bits 1 and 2 of Flags).
  enum AlphaKind : uint32_t { kAlphaOpaque = 0, kAlphaBlended = 1, kAlphaTested = 2 };

  XImage();
  ~XImage() override;

  // A new image holding one reference (the "XS" classes must be started).
  static XImage* Create();

  // Bits per pixel of a format. Formats without a size report
  // "Unknown ImageFormat!" and give 24.
  static uint32_t BitsPerPixel(int32_t iFormat);
  // A level's row stride and byte size by the format's level rule.
  static void GetLevelSize(uint32_t uWidth, uint32_t uHeight, uint32_t uBits, int32_t iFormat,
                           uint32_t& uStride, uint64_t& uSize);

  // Fills Strides and Offsets for MipLevels levels and, when asked, sizes
  // Data for Depth x NumSlices chains. False (data untouched) when the data
  // would exceed the cap or cannot be allocated.
  bool AllocateLevels(bool bAllocateData, uint64_t uMaxBytes = 1ull << 31);
  // Bytes of one mip chain by the current fields.
  uint64_t GetChainBytes() const;

  void AnalyseAlpha();
  // Sets the transparency class in Flags from the pixels: the alpha scan of
  // AnalyseAlpha serves both names.
  void UpdateTransparency() { AnalyseAlpha(); }
  // Key components 0..1; a 24-bit image with a key pixel becomes 32-bit with
  // keyed pixels transparent.
  void ApplyColourKey(const float key[3]);
  // Resamples level 0 to a single-level image of the new size.
  void Rescale(uint32_t uNewWidth, uint32_t uNewHeight);
  // Fills a destination level from the level above it (level uLevel - 1)
  // with a 2 x 2 box over the source texels that exist (a side of 1 stays
  // 1). Alpha-tested images (class 2) keep alphas of 0 and 255 only;
  // palettised formats take the first texel of each box; DXT, depth and
  // formats without a size are left untouched. The caller sizes both
  // levels: rows of the format's bytes, the pitches given.
  static void DownsampleLevel(uint32_t uLevel, const uint8_t* pSrc, uint32_t uSrcPitch, uint32_t uSrcWidth,
                              uint32_t uSrcHeight, uint8_t* pDst, uint32_t uDstPitch, uint32_t uDstWidth,
                              uint32_t uDstHeight, int32_t eFormat, uint32_t uClass);

  int32_t GetFormat() const { return m_Format; }
  uint32_t GetAlphaKind() const { return (m_Flags >> 1) & 3u; }
  void SetAlphaKind(uint32_t uKind) {
    m_Flags = static_cast<uint16_t>((m_Flags & ~6u) | ((uKind & 3u) << 1));
  }

  // The arrays' contents (sizes in elements).
  uint8_t* GetData();
  const uint8_t* GetData() const;
  uint32_t GetDataSize() const;
  uint32_t GetStrideCount() const;
  uint32_t GetStride(uint32_t uLevel) const;
  uint32_t GetOffsetCount() const;
  uint32_t GetOffset(uint32_t uLevel) const;
  // Makes Data private to this image before writing (null when empty).
  uint8_t* GetWritableData();
  // Level 0's stride and offset agree with the format and size, and its
  // bytes lie inside Data.
  bool HasValidLevel0() const;

  void SetPalette(XPalette* pPalette);

  XString m_Name;
  uint16_t m_Width = 0;
  uint16_t m_Height = 0;
  uint16_t m_Depth = 1;
  uint16_t m_NumSlices = 1;
  uint16_t m_MipLevels = 1;
  uint16_t m_Flags = 0;
  uint32_t m_HintFlagsBitField = 0;
  QebArray* m_Strides = nullptr;
  QebArray* m_Offsets = nullptr;
  int32_t m_Format = kImageFormat_R8G8B8;
  int32_t m_Compression = kCompressionOpUseBest;
  uint8_t m_Modifiable = 0;
  QebArray* m_Data = nullptr;
  XPalette* m_pPalette = nullptr;

  // Not fields: the image's serial number and the back-end's two words
  // (the OpenGL texture made from the image, 0 for none).
  uint16_t m_uSerial = 0;
  uint32_t m_uTextureName = 0;
  uint16_t m_uApiFlags = 0;
};

// The engine's image: the pixels of a texture in one pixel format, with all
// its mip levels one after the other in one byte array, and the OpenGL
// texture name made from it.
//
// This build keeps the image as a plain value (it is not yet an engine
// container object that streams itself); the format table and the level
// layout are the engine's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class XImage {
 public:
  enum Format : int32_t {
    kImageFormat_R8G8B8 = 0,
    kImageFormat_A8R8G8B8 = 1,
    kImageFormat_DXT1 = 9,
    kImageFormat_DXT3 = 10,
    kImageFormat_DXT5 = 11,
    kImageFormat_Count = 41,
  };

  // Bits per pixel of a format; 0 for formats with none ("none" and "not
  // defined" in the table, and values of 41 or more).
  static uint32_t BitsPerPixel(int32_t iFormat);
  // A level's row stride and byte size by the format's level rule.
  static void GetLevelSize(uint32_t uWidth, uint32_t uHeight, uint32_t uBits, int32_t iFormat,
                           uint32_t& uStride, uint64_t& uSize);

  // Fills the strides and offsets of every level and, when asked, sizes the
  // data for Depth x NumSlices chains. False when the data would exceed
  // the cap (nothing allocated then).
  bool AllocateLevels(bool bAllocateData, uint64_t uMaxBytes = 1ull << 31);
  uint64_t GetTotalBytes() const { return m_uTotal * m_uDepth * m_uNumSlices; }

  std::string m_Name;
  uint16_t m_uWidth = 0;
  uint16_t m_uHeight = 0;
  uint16_t m_uDepth = 1;
  uint16_t m_uNumSlices = 1;
  uint16_t m_uMipLevels = 1;
  int32_t m_iFormat = kImageFormat_R8G8B8;
  std::vector<uint32_t> m_Strides;
  std::vector<uint64_t> m_Offsets;
  std::vector<uint8_t> m_Data;
  uint32_t m_uTextureName = 0;  // the OpenGL texture made from the image, 0 for none

 private:
  uint64_t m_uTotal = 0;  // bytes of one mip chain
};

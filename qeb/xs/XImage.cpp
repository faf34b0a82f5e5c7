#include "qeb/xs/XImage.h"

namespace {

enum class LevelRule { kPlain, kBlocks8, kBlocks16, kTiles4x4, kTiles8x4, kTiles8x8 };

struct FormatRow {
  uint32_t uBits;
  LevelRule eRule;
};

constexpr FormatRow kFormats[XImage::kImageFormat_Count] = {
    {24, LevelRule::kPlain},    {32, LevelRule::kPlain},    {32, LevelRule::kPlain},
    {16, LevelRule::kPlain},    {16, LevelRule::kPlain},    {16, LevelRule::kPlain},
    {8, LevelRule::kPlain},     {8, LevelRule::kPlain},     {4, LevelRule::kPlain},
    {4, LevelRule::kBlocks8},   {8, LevelRule::kBlocks16},  {8, LevelRule::kBlocks16},
    {32, LevelRule::kTiles4x4}, {16, LevelRule::kTiles4x4}, {16, LevelRule::kTiles4x4},
    {16, LevelRule::kTiles4x4}, {8, LevelRule::kTiles8x4},  {8, LevelRule::kTiles8x4},
    {0, LevelRule::kTiles8x8},  {16, LevelRule::kTiles4x4}, {8, LevelRule::kTiles8x4},
    {0, LevelRule::kTiles8x8},  {0, LevelRule::kPlain},     {16, LevelRule::kTiles4x4},
    {8, LevelRule::kPlain},     {4, LevelRule::kPlain},     {0, LevelRule::kPlain},
    {0, LevelRule::kPlain},     {0, LevelRule::kPlain},     {0, LevelRule::kPlain},
    {0, LevelRule::kPlain},     {0, LevelRule::kPlain},     {0, LevelRule::kPlain},
    {24, LevelRule::kPlain},    {0, LevelRule::kPlain},     {0, LevelRule::kPlain},
    {32, LevelRule::kPlain},    {0, LevelRule::kPlain},     {0, LevelRule::kPlain},
    {8, LevelRule::kPlain},     {16, LevelRule::kPlain},
};

uint64_t RoundUp(uint64_t uValue, uint64_t uMultiple) {
  return (uValue + uMultiple - 1) / uMultiple * uMultiple;
}

}  // namespace

uint32_t XImage::BitsPerPixel(int32_t iFormat) {
  if (iFormat < 0 || iFormat >= kImageFormat_Count) return 0;
  return kFormats[iFormat].uBits;
}

void XImage::GetLevelSize(uint32_t uWidth, uint32_t uHeight, uint32_t uBits, int32_t iFormat,
                          uint32_t& uStride, uint64_t& uSize) {
  const LevelRule eRule =
      (iFormat >= 0 && iFormat < kImageFormat_Count) ? kFormats[iFormat].eRule : LevelRule::kPlain;
  const uint64_t w = uWidth;
  const uint64_t h = uHeight;
  uint64_t uRow = 0;
  switch (eRule) {
    case LevelRule::kPlain:
      uRow = w * uBits / 8;
      uSize = uRow * h;
      break;
    case LevelRule::kBlocks8:
      uRow = ((w + 3) / 4) * 8;
      uSize = ((h + 3) / 4) * uRow;
      break;
    case LevelRule::kBlocks16:
      uRow = ((w + 3) / 4) * 16;
      uSize = ((h + 3) / 4) * uRow;
      break;
    case LevelRule::kTiles4x4:
      uRow = RoundUp(w, 4) * uBits / 8;
      uSize = uRow * RoundUp(h, 4);
      break;
    case LevelRule::kTiles8x4:
      uRow = RoundUp(w, 8) * uBits / 8;
      uSize = uRow * RoundUp(h, 4);
      break;
    case LevelRule::kTiles8x8:
      uRow = RoundUp(w, 8) * uBits / 8;
      uSize = uRow * RoundUp(h, 8);
      break;
  }
  uStride = static_cast<uint32_t>(uRow);
}

bool XImage::AllocateLevels(bool bAllocateData, uint64_t uMaxBytes) {
  const uint32_t uBits = BitsPerPixel(m_iFormat);
  uint32_t w = m_uWidth;
  uint32_t h = m_uHeight;
  m_Strides.assign(m_uMipLevels, 0);
  m_Offsets.assign(m_uMipLevels, 0);
  uint64_t uTotal = 0;
  for (uint32_t i = 0; i < m_uMipLevels; ++i) {
    uint32_t uStride = 0;
    uint64_t uSize = 0;
    GetLevelSize(w, h, uBits, m_iFormat, uStride, uSize);
    m_Strides[i] = uStride;
    m_Offsets[i] = uTotal;
    uTotal += uSize;
    if (w > 1) w /= 2;
    if (h > 1) h /= 2;
  }
  m_uTotal = uTotal;
  if (!bAllocateData) return true;
  const uint64_t uBytes = GetTotalBytes();
  if (uBytes > uMaxBytes) return false;
  m_Data.assign(static_cast<size_t>(uBytes), 0);
  return true;
}

#include "qeb/xs/XTgaLoader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "qeb/stream/IXStream.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XTgaLoaderInfo = {
    "XTgaLoader", 0, sizeof(XTgaLoader), &CLSID_XTgaLoader, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
QebClass XTgaLoader::c_class(&s_XTgaLoaderInfo, &XTgaLoader::c_class, &QebCreateTracked<XTgaLoader>,
                             kCategoryObject, nullptr);

namespace {

constexpr uint32_t kHeaderSize = 18;

enum : uint8_t {
  kTypeTrueColour = 2,
  kTypeGrey = 3,
  kTypeRleTrueColour = 10,
  kTypeRleGrey = 11,
};

uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One file pixel (B, G, R [, A] or grey [, alpha]) as R, G, B [, A].
void ConvertPixel(const uint8_t* pIn, uint32_t uInBytes, bool bGrey, uint8_t* pOut) {
  if (bGrey) {
    pOut[0] = pOut[1] = pOut[2] = pIn[0];
    if (uInBytes == 2) pOut[3] = pIn[1];
    return;
  }
  pOut[0] = pIn[2];
  pOut[1] = pIn[1];
  pOut[2] = pIn[0];
  if (uInBytes == 4) pOut[3] = pIn[3];
}

}  // namespace

HRESULT XTgaLoader::Decode(const uint8_t* pData, uint32_t uSize, XImage& rImage) {
  if (!pData || uSize < kHeaderSize) return E_INVALIDARG;
  const uint8_t uIdLength = pData[0];
  const uint8_t uMapType = pData[1];
  const uint8_t uType = pData[2];
  const uint16_t uMapLength = ReadLe16(pData + 5);
  const uint8_t uMapEntryBits = pData[7];
  const uint32_t uWidth = ReadLe16(pData + 12);
  const uint32_t uHeight = ReadLe16(pData + 14);
  const uint32_t uDepth = pData[16];
  const uint8_t uDescriptor = pData[17];

  const bool bGrey = uType == kTypeGrey || uType == kTypeRleGrey;
  const bool bRle = uType == kTypeRleTrueColour || uType == kTypeRleGrey;
  if (!bGrey && uType != kTypeTrueColour && uType != kTypeRleTrueColour) return E_FAIL;
  if (uMapType > 1) return E_FAIL;
  if (bGrey ? (uDepth != 8 && uDepth != 16) : (uDepth != 24 && uDepth != 32)) return E_FAIL;
  if (uWidth == 0 || uHeight == 0 || uWidth > kMaxEdge || uHeight > kMaxEdge) return E_FAIL;

  // The image id and a colour map (allowed, unused by these types) come
  // before the pixels.
  uint64_t uPos = uint64_t{kHeaderSize} + uIdLength;
  if (uMapType == 1) uPos += uint64_t{uMapLength} * ((uMapEntryBits + 7u) / 8u);
  if (uPos > uSize) return E_FAIL;

  const uint32_t uInBytes = uDepth / 8;
  const bool bAlpha = uInBytes == 4 || (bGrey && uInBytes == 2);
  const uint32_t uOutBytes = bAlpha ? 4 : 3;
  const uint64_t uPixels = uint64_t{uWidth} * uHeight;
  const uint64_t uRemaining = uSize - uPos;
  // The pixels must be there: all of them uncompressed, and at least one
  // packet per 128 pixels run-length encoded.
  if (!bRle && uRemaining < uPixels * uInBytes) return E_FAIL;
  if (bRle && uRemaining < (uPixels + 127) / 128 * (1 + uInBytes)) return E_FAIL;

  // Pixels in file order first.
  std::vector<uint8_t> filePixels(static_cast<size_t>(uPixels * uInBytes));
  if (!bRle) {
    std::memcpy(filePixels.data(), pData + uPos, filePixels.size());
  } else {
    uint64_t uDone = 0;
    while (uDone < uPixels) {
      if (uPos >= uSize) return E_FAIL;
      const uint8_t uPacket = pData[uPos++];
      const uint64_t uCount = std::min<uint64_t>((uPacket & 0x7Fu) + 1u, uPixels - uDone);
      uint8_t* pOut = filePixels.data() + uDone * uInBytes;
      if (uPacket & 0x80u) {
        if (uSize - uPos < uInBytes) return E_FAIL;
        for (uint64_t i = 0; i < uCount; ++i) std::memcpy(pOut + i * uInBytes, pData + uPos, uInBytes);
        uPos += uInBytes;
      } else {
        // A raw packet that runs past the last pixel is still read whole.
        const uint64_t uPacketBytes = uint64_t{(uPacket & 0x7Fu) + 1u} * uInBytes;
        if (uSize - uPos < uPacketBytes) return E_FAIL;
        std::memcpy(pOut, pData + uPos, static_cast<size_t>(uCount * uInBytes));
        uPos += uPacketBytes;
      }
      uDone += uCount;
    }
  }

  XImage image;
  image.m_iFormat = bAlpha ? XImage::kImageFormat_A8R8G8B8 : XImage::kImageFormat_R8G8B8;
  image.m_uWidth = static_cast<uint16_t>(uWidth);
  image.m_uHeight = static_cast<uint16_t>(uHeight);
  image.m_uMipLevels = 1;
  if (!image.AllocateLevels(true)) return E_OUTOFMEMORY;

  // Rows from the bottom unless the top-origin bit is set; columns from the
  // right when the right-origin bit is set.
  const bool bTopFirst = (uDescriptor & 0x20u) != 0;
  const bool bRightFirst = (uDescriptor & 0x10u) != 0;
  for (uint32_t y = 0; y < uHeight; ++y) {
    const uint32_t uSrcRow = bTopFirst ? y : uHeight - 1 - y;
    const uint8_t* pRow = filePixels.data() + uint64_t{uSrcRow} * uWidth * uInBytes;
    uint8_t* pOutRow = image.m_Data.data() + uint64_t{y} * uWidth * uOutBytes;
    for (uint32_t x = 0; x < uWidth; ++x) {
      const uint32_t uSrcCol = bRightFirst ? uWidth - 1 - x : x;
      ConvertPixel(pRow + uint64_t{uSrcCol} * uInBytes, uInBytes, bGrey, pOutRow + uint64_t{x} * uOutBytes);
    }
  }
  const std::string strName = rImage.m_Name;
  rImage = std::move(image);
  rImage.m_Name = strName;
  return 0;
}

HRESULT XTgaLoader::LoadFromMemory(const uint8_t* pData, uint32_t uSize, XImage* pImage) {
  if (!pImage) return E_INVALIDARG;
  return Decode(pData, uSize, *pImage);
}

HRESULT XTgaLoader::Load(IXStream* pStream, XImage* pImage) {
  if (!pStream || !pImage) return E_INVALIDARG;
  XStreamStats stats;
  uint32_t uPos = 0;
  if (FAILED(pStream->Stat(&stats)) || FAILED(pStream->Seek(0, XSTREAM_SEEK_CUR, &uPos)) ||
      uPos > stats.uSize)
    return E_FAIL;
  const uint32_t uBytes = stats.uSize - uPos;
  if (uBytes > kMaxFileSize) return E_FAIL;
  std::vector<uint8_t> data(uBytes);
  uint32_t uRead = 0;
  if (uBytes != 0 && (FAILED(pStream->Read(data.data(), uBytes, &uRead)) || uRead != uBytes)) return E_FAIL;
  return Decode(data.data(), uBytes, *pImage);
}

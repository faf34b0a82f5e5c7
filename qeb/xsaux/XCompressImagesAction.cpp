#include "qeb/xsaux/XCompressImagesAction.h"

#include <nvtt/nvtt.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsaux/XSAuxHold.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XCompressImagesActionInfo = {"XCompressImagesAction",
                                                         0,
                                                         sizeof(XCompressImagesAction),
                                                         &CLSID_XCompressImagesAction,
                                                         &g_XSAuxUnit,
                                                         0,
                                                         0,
                                                         0,
                                                         nullptr,
                                                         nullptr};
XActionClass XCompressImagesAction::c_class(&s_XCompressImagesActionInfo, &XAction::c_class,
                                            &XActionCreate<XCompressImagesAction>, kCategoryAction,
                                            &XActionClass::RegisterActionClass);

namespace {

// Receives the encoder's output into a buffer of fixed capacity. What comes
// before the first image (the file header) is dropped; a chunk that would
// pass the capacity is refused and remembered.
class IFC_OutputHandler : public nvtt::OutputHandler {
 public:
  IFC_OutputHandler(uint8_t* pBuffer, int32_t iCapacity)
      : m_pBuffer(pBuffer), m_pWrite(pBuffer), m_iCapacity(iCapacity) {
    if (pBuffer != nullptr && iCapacity > 0) std::memset(pBuffer, 0, static_cast<size_t>(iCapacity));
  }
  ~IFC_OutputHandler() override = default;

  void beginImage(int, int, int, int, int, int) override { m_bStarted = 1; }
  bool writeData(const void* pData, int iSize) override {
    if (!m_bStarted) return true;
    if (iSize < 0 || iSize > m_iCapacity - m_iWritten) {
      m_bOverflow = true;
      return true;
    }
    if (iSize > 0) std::memcpy(m_pWrite, pData, static_cast<size_t>(iSize));
    m_pWrite += iSize;
    m_iWritten += iSize;
    return true;
  }

  int32_t GetWritten() const { return m_iWritten; }
  bool Overflowed() const { return m_bOverflow; }

 private:
  uint8_t* m_pBuffer;
  uint8_t* m_pWrite;
  int32_t m_iCapacity;
  int32_t m_iWritten = 0;
  uint8_t m_bStarted = 0;
  bool m_bOverflow = false;
};

// One level handed to the encoder: blue, green, red, alpha per pixel.
struct CompressLevel {
  std::vector<uint8_t> pixels;
  uint32_t uWidth = 0;
  uint32_t uHeight = 0;
};

uint32_t CompressBinaryDigits(uint32_t u) {
  uint32_t n = 0;
  for (; u != 0; u >>= 1) ++n;
  return n;
}

// The encoder format and the result format of a true-colour source; false
// for every other format.
bool CompressTargetOf(int32_t iFormat, nvtt::Format& rEncoder, int32_t& rResult) {
  switch (iFormat) {
    case XImage::kImageFormat_R8G8B8:
      rEncoder = nvtt::Format_DXT1;
      rResult = XImage::kImageFormat_DXT1;
      return true;
    case XImage::kImageFormat_A8R8G8B8:
    case XImage::kImageFormat_X8R8G8B8:
      rEncoder = nvtt::Format_DXT5;
      rResult = XImage::kImageFormat_DXT5;
      return true;
    default:
      return false;
  }
}

bool CompressIsDxt(int32_t iFormat) {
  return iFormat == XImage::kImageFormat_DXT1 || iFormat == XImage::kImageFormat_DXT3 ||
         iFormat == XImage::kImageFormat_DXT5;
}

// Level 0 of the image as 32-bit pixels, rows packed. The rows are read
// with the image's own stride. False for a level 0 the data does not hold.
bool CompressLevelOf(const XImage* pImage, CompressLevel& rLevel) {
  rLevel.uWidth = pImage->m_Width;
  rLevel.uHeight = pImage->m_Height;
  // The sides are checked against the data before the buffer is sized.
  if (!pImage->HasValidLevel0()) {
    QEB_ASSERT(0 && "pSrcBuffPtr == (pSrcBuffer + uSrcSize)");
    return false;
  }
  const size_t uPixels = size_t{rLevel.uWidth} * rLevel.uHeight;
  rLevel.pixels.assign(uPixels * 4, 0xFF);
  const int32_t iFormat = pImage->GetFormat();
  const uint32_t uBytes = iFormat == XImage::kImageFormat_R8G8B8 ? 3u : 4u;
  const bool bKnown = iFormat == XImage::kImageFormat_R8G8B8 || iFormat == XImage::kImageFormat_A8R8G8B8 ||
                      iFormat == XImage::kImageFormat_X8R8G8B8;
  if (!bKnown) {
    // Every pixel stays 0xFFFFFFFF.
    QEB_ASSERT(0 && "unhandled image type in XCompressImageActionImpl");
    return true;
  }
  const uint8_t* pLevel = pImage->GetData() + pImage->GetOffset(0);
  const uint32_t uStride = pImage->GetStride(0);
  uint8_t* pOut = rLevel.pixels.data();
  for (uint32_t y = 0; y < rLevel.uHeight; ++y) {
    const uint8_t* pIn = pLevel + size_t{y} * uStride;
    for (uint32_t x = 0; x < rLevel.uWidth; ++x, pIn += uBytes, pOut += 4) {
      pOut[0] = pIn[2];
      pOut[1] = pIn[1];
      pOut[2] = pIn[0];
      pOut[3] = iFormat == XImage::kImageFormat_A8R8G8B8 ? pIn[3] : 255;
    }
  }
  return true;
}

nvtt::Quality CompressQualityOf(uint32_t uQuality) {
  switch (uQuality) {
    case 2:
      return nvtt::Quality_Normal;
    case 3:
      return nvtt::Quality_Production;
    case 4:
      return nvtt::Quality_Highest;
    default:
      return nvtt::Quality_Fastest;
  }
}

// Runs the encoder over the levels. With pNew, its data is sized to the
// encoding and holds it: false when the levels are refused, or the encoding
// is short, overflows or is smaller than the levels pNew describes. Without,
// the encoding is dropped.
bool CompressRun(const std::vector<CompressLevel>& levels, bool bMips, nvtt::Format eFormat,
                 uint32_t uQuality, XImage* pNew) {
  nvtt::CompressionOptions compression;
  nvtt::InputOptions input;
  nvtt::OutputOptions output;
  nvtt::Compressor compressor;
  input.setTextureLayout(nvtt::TextureType_2D, static_cast<int>(levels[0].uWidth),
                         static_cast<int>(levels[0].uHeight), 1);
  input.setMipmapGeneration(bMips, -1);
  bool bOk = true;
  for (size_t i = 0; i < levels.size() && bOk; ++i)
    bOk = input.setMipmapData(levels[i].pixels.data(), static_cast<int>(levels[i].uWidth),
                              static_cast<int>(levels[i].uHeight), 1, 0, static_cast<int>(i));
  compression.setQuality(CompressQualityOf(uQuality));
  compression.setFormat(eFormat);
  compressor.enableCudaAcceleration(false);
  const int iSize = bOk ? compressor.estimateSize(input, compression) : 0;
  if (iSize <= 0) return false;
  if (pNew == nullptr) {
    IFC_OutputHandler handler(nullptr, 0);
    output.setOutputHandler(&handler);
    return compressor.process(input, compression, output);
  }
  if (static_cast<uint64_t>(iSize) < pNew->GetChainBytes()) return false;
  uint8_t* pData = XMFImpl::Resize(&pNew->m_Data, static_cast<uint32_t>(iSize), 1, XMFImpl::kDiscard);
  if (pData == nullptr) return false;
  IFC_OutputHandler handler(pData, iSize);
  output.setOutputHandler(&handler);
  return compressor.process(input, compression, output) && !handler.Overflowed() &&
         handler.GetWritten() == iSize;
}

// The encoder's colour fit (every quality above the fastest) reads stack it
// has not written; what it finds there is what its own earlier work left,
// except on the first call of each of the library's routines in the
// process, when the loader's lazy binding has written over it. So the same
// image came out with other colour indices depending on whether it was the
// first of its kind the process encoded. Every format, quality and level
// path is run once on a small picture before the first real encoding, so
// that every encoding sees the bound routines and depends on its image alone.
void CompressBindEncoder() {
  static const bool s_bBound = [] {
    // An 8 x 8 picture: a block of one colour, one of two (a dark column
    // beside light stone), one of a ramp and one of a ramp in alpha.
    CompressLevel level;
    level.uWidth = level.uHeight = 8;
    level.pixels.resize(8 * 8 * 4);
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) {
        uint8_t* p = &level.pixels[(y * 8 + x) * 4];
        const uint8_t uRamp = static_cast<uint8_t>((x % 4 + 4 * (y % 4)) * 16);
        const bool bDark = x % 4 == 0;
        const uint32_t uBlock = (y / 4) * 2 + x / 4;
        p[0] = uBlock == 0 ? 90 : uBlock == 1 ? (bDark ? 105 : 140) : uRamp;
        p[1] = uBlock == 0 ? 90 : uBlock == 1 ? (bDark ? 115 : 170) : static_cast<uint8_t>(255 - uRamp);
        p[2] = uBlock == 0 ? 90 : uBlock == 1 ? (bDark ? 120 : 190) : 128;
        p[3] = uBlock == 3 ? uRamp : 255;
      }
    for (const nvtt::Format eFormat : {nvtt::Format_DXT1, nvtt::Format_DXT5})
      for (uint32_t uQuality = 1; uQuality <= 4; ++uQuality)
        for (const bool bMips : {false, true}) CompressRun({level}, bMips, eFormat, uQuality, nullptr);
    return true;
  }();
  (void)s_bBound;
}

// Encodes the levels into a new image copied from the template, of the
// result format with uMipLevels levels. The new image (one reference), or
// null when the encoding fails, is short, overflows or does not fill the
// levels the image describes.
XImage* CompressEncode(const XImage* pTemplate, const std::vector<CompressLevel>& levels, bool bMips,
                       nvtt::Format eFormat, int32_t iResult, uint32_t uMipLevels, uint32_t uQuality) {
  if (levels.empty()) return nullptr;
  XImage* pNew = XImage::Create();
  if (pNew == nullptr) return nullptr;
  pNew->CopyFrom(pTemplate);
  pNew->m_Format = iResult;
  pNew->m_MipLevels = static_cast<uint16_t>(uMipLevels);
  if (!pNew->AllocateLevels(false)) {
    pNew->Release();
    return nullptr;
  }
  CompressBindEncoder();
  const bool bOk = CompressRun(levels, bMips, eFormat, uQuality, pNew);
  if (!bOk) {
    pNew->Release();
    return nullptr;
  }
  return pNew;
}

// The image's lookup through the resource manager (one reference), or null.
XImage* CompressLookup(const std::string& strName, HRESULT* pHr) {
  XResourceManager* pManager = XResourceManager::GetInstance();
  XImage* pImage = nullptr;
  const HRESULT hr = pManager != nullptr ? pManager->GetImage(strName.c_str(), &pImage) : E_FAIL;
  if (pHr) *pHr = hr;
  if (FAILED(hr) && pImage != nullptr) {
    pImage->Release();
    pImage = nullptr;
  }
  return pImage;
}

XCompressImagesAction* CompressOf(XActionBase* a) {
  return static_cast<XCompressImagesAction*>(XAction::FromBase(a));
}

HRESULT CompressImageMethod(XActionBase* a, XContainer* p) {
  return CompressOf(a)->CompressVisitedImage(static_cast<XImage*>(p));
}

HRESULT CompressTextureMapMethod(XActionBase* a, XContainer* p) {
  XCompressImagesAction* pAction = CompressOf(a);
  auto* pMap = static_cast<XTextureMap*>(p);
  pAction->SetMipMapsWanted(pMap->m_MipFilter != kFilterModeNever);
  if (pMap->m_Texture != nullptr) QebActionVisit(a, pMap->m_Texture);
  pAction->SetMipMapsWanted(true);
  return S_OK;
}

const XActionMethodBinding kXCompressImagesActionMethods[] = {
    {&CLSID_XImage, &CompressImageMethod, 1, 0},
    {&CLSID_XOglTextureMap, &CompressTextureMapMethod, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XCompressImagesActionMethodsNode = {nullptr,
                                                            XActionClass::kMethodTable,
                                                            nullptr,
                                                            &CLSID_XCompressImagesAction,
                                                            "XCompressImagesAction_Methods",
                                                            nullptr,
                                                            kXCompressImagesActionMethods,
                                                            0};

}  // namespace

void XSAux_RegisterCompressImagesMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XCompressImagesActionMethodsNode);
}

XCompressImagesAction::~XCompressImagesAction() {
  XSAuxHold(m_pGraphFilter, static_cast<IXUnknown*>(nullptr));
  XSAuxHold(m_pCompressedImage, static_cast<XImage*>(nullptr));
}

HRESULT XCompressImagesAction::SetGraphFilter(IXUnknown* pFilter) {
  XSAuxHold(m_pGraphFilter, pFilter);
  return S_OK;
}

bool XCompressImagesAction::SplitLevelFileName(const std::string& strFile, std::string& strStem,
                                               std::string& strExtension) {
  const size_t uFirst = strFile.find("_1.");
  const size_t uDot = strFile.rfind('.');
  if (uFirst == std::string::npos || uDot == std::string::npos) return false;
  strStem = strFile.substr(0, uFirst);
  strExtension = strFile.substr(uDot);
  return true;
}

std::string XCompressImagesAction::ImageFileKey(const std::string& strName) {
  std::string s = strName;
  std::replace(s.begin(), s.end(), '\\', '/');
  const size_t uSlash = s.rfind('/');
  if (uSlash != std::string::npos) s.erase(0, uSlash + 1);
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

HRESULT XCompressImagesAction::CompressImage(XImage* pImage) {
  if (pImage == nullptr) return E_POINTER;
  if ((pImage->m_HintFlagsBitField & kHintNoCompression) != 0 || pImage->m_Compression == kCompressionOpNone)
    return S_OK;
  if (pImage->m_Width < 4 || pImage->m_Height < 4) return 1;
  if (CompressIsDxt(pImage->GetFormat())) return S_OK;
  nvtt::Format eFormat = nvtt::Format_DXT1;
  int32_t iResult = 0;
  if (!CompressTargetOf(pImage->GetFormat(), eFormat, iResult)) return 1;
  std::vector<CompressLevel> levels(1);
  if (!CompressLevelOf(pImage, levels[0])) return E_FAIL;
  // The encoder writes level 0 only without mip levels: so does the image.
  const bool bMips = MipMapsOn();
  const uint32_t uLevels = bMips ? CompressBinaryDigits(std::max(pImage->m_Width, pImage->m_Height)) : 1u;
  XImage* pNew = CompressEncode(pImage, levels, bMips, eFormat, iResult, uLevels, m_uQuality);
  if (pNew == nullptr) return E_FAIL;
  XSAuxHold(m_pCompressedImage, pNew);
  pNew->Release();
  pImage->CopyFrom(m_pCompressedImage);
  return S_OK;
}

HRESULT XCompressImagesAction::CompressImageFromFiles(XImage* pImage, const char* pszFile) {
  if (pImage == nullptr || pszFile == nullptr) return E_POINTER;
  HRESULT hr = S_OK;
  XImage* pFirst = CompressLookup(pszFile, &hr);
  if (FAILED(hr)) return hr;
  if (pFirst == nullptr) return S_OK;
  HRESULT hrResult = S_OK;
  nvtt::Format eFormat = nvtt::Format_DXT1;
  int32_t iResult = 0;
  std::string strStem;
  std::string strExtension;
  if ((pImage->m_HintFlagsBitField & kHintNoCompression) != 0 ||
      pFirst->m_Compression == kCompressionOpNone || CompressIsDxt(pFirst->GetFormat())) {
    hrResult = S_OK;
  } else if (pFirst->m_Width < 4 || pFirst->m_Height < 4 ||
             !CompressTargetOf(pFirst->GetFormat(), eFormat, iResult)) {
    hrResult = 1;
  } else if (!SplitLevelFileName(pszFile, strStem, strExtension)) {
    hrResult = E_FAIL;
  } else {
    // Every level comes from its own file, of the size its level has; one
    // level without mip levels.
    const bool bMips = MipMapsOn();
    const uint32_t uLevels = bMips ? CompressBinaryDigits(std::max(pFirst->m_Width, pFirst->m_Height)) : 1u;
    std::vector<CompressLevel> levels(uLevels);
    for (uint32_t i = 0; i < uLevels && hrResult == S_OK; ++i) {
      const std::string strLevel = strStem + "_" + std::to_string(i + 1) + strExtension;
      XImage* pLevel = CompressLookup(strLevel, nullptr);
      const uint32_t uWantW = std::max<uint32_t>(1, pFirst->m_Width >> i);
      const uint32_t uWantH = std::max<uint32_t>(1, pFirst->m_Height >> i);
      if (pLevel == nullptr || pLevel->m_Width != uWantW || pLevel->m_Height != uWantH ||
          !CompressLevelOf(pLevel, levels[i]))
        hrResult = E_FAIL;
      if (pLevel != nullptr) pLevel->Release();
    }
    XImage* pNew = hrResult == S_OK
                       ? CompressEncode(pFirst, levels, bMips, eFormat, iResult, uLevels, m_uQuality)
                       : nullptr;
    if (pNew != nullptr) {
      XSAuxHold(m_pCompressedImage, pNew);
      pNew->Release();
      pImage->CopyFrom(m_pCompressedImage);
    } else if (hrResult == S_OK) {
      hrResult = E_FAIL;
    }
  }
  pFirst->Release();
  if (XResourceManager* pManager = XResourceManager::GetInstance()) pManager->Purge(false);
  return hrResult;
}

HRESULT XCompressImagesAction::CompressVisitedImage(XImage* pImage) {
  if (m_strSourceFile.GetLength() == 0 || !MipMapsOn()) {
    CompressImage(pImage);
    return S_OK;
  }
  const std::string strName = ImageFileKey(pImage->m_Name.c_str());
  if (strName.empty()) return CompressImage(pImage);
  std::string strStem;
  std::string strExtension;
  if (!SplitLevelFileName(m_strSourceFile.c_str(), strStem, strExtension)) return E_FAIL;
  if (ImageFileKey(strStem + strExtension) != strName) return CompressImage(pImage);
  if (CompressImageFromFiles(pImage, m_strSourceFile.c_str()) == S_OK) return S_OK;
  QebDebugPrintf(0, "Substitute Compression Problem [%s] --> Trying Normal Pipeline\n",
                 pImage->m_Name.c_str());
  return CompressImage(pImage);
}

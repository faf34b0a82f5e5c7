// XCompressImagesAction replaces the true-colour images of a graph by
// block-compressed ones: 24-bit images become DXT1, 32-bit images DXT5,
// with a full mip chain unless mip levels are off (for the whole action, or
// under a texture map that never mip-maps). The blocks and the mip filter
// are NVIDIA Texture Tools'. An image may instead be built from separately
// authored level files numbered 1, 2, 3 ... ("<stem>_1.<ext>" names the
// first), looked up through the resource manager.
//
// An image is changed only when its whole encoding succeeded: a failed,
// short or overflowing encoding, or a level file that is missing or of the
// wrong size, answers E_FAIL and leaves the image as it was.
#pragma once

#include <cstdint>
#include <string>

#include "qeb/xbase/XString.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"

class XImage;

inline constexpr GUID CLSID_XCompressImagesAction = {
    0x5E17E6CA, 0x3859, 0x4123, {0xB2, 0x04, 0x62, 0xD4, 0x5E, 0x3B, 0x7B, 0x34}};

class XCompressImagesAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  // Bit 3 of an image's hint flags: leave it uncompressed.
  static constexpr uint32_t kHintNoCompression = 0x8;

  ~XCompressImagesAction() override;

  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }
  HRESULT SetUserValue(uint32_t uValue) {
    m_uUserValue = uValue;
    return S_OK;
  }
  // The image the last compression built (it now shares its data with the
  // image it replaced).
  XImage* GetCompressedImage() const { return m_pCompressedImage; }
  HRESULT SetGenerateMipMaps(bool bGenerate) {
    m_bGenerateMipMaps = bGenerate ? 1 : 0;
    return S_OK;
  }
  // 1 (fastest) to 4 (highest); any other value is the fastest.
  HRESULT SetQuality(uint32_t uQuality) {
    m_uQuality = uQuality;
    return S_OK;
  }
  HRESULT SetSourceFile(const char* pszFile) {
    m_strSourceFile = pszFile ? pszFile : "";
    return S_OK;
  }
  const char* GetSourceFile() const { return m_strSourceFile.c_str(); }
  HRESULT SetMipMapsWanted(bool bWanted) {
    m_bMipMapsWanted = bWanted ? 1 : 0;
    return S_OK;
  }
  bool MipMapsOn() const { return m_bGenerateMipMaps != 0 && m_bMipMapsWanted != 0; }

  // Compresses one image in place: 0 when compressed or left alone on
  // purpose (hint bit, kCompressionOpNone, already DXT), 1 when it cannot be
  // (a side below 4, another format), E_FAIL when the encoding fails.
  HRESULT CompressImage(XImage* pImage);
  // Replaces the image by the compressed levels read from the numbered
  // files whose first is pszFile.
  HRESULT CompressImageFromFiles(XImage* pImage, const char* pszFile);
  // What the image method does with an image of the graph.
  HRESULT CompressVisitedImage(XImage* pImage);

  // "<stem>_1.<ext>": the text before the first "_1." and the text from the
  // last "." on; false when either is missing.
  static bool SplitLevelFileName(const std::string& strFile, std::string& strStem, std::string& strExtension);
  // The name's last path part ("\" counts as "/"), lower-cased by ASCII.
  static std::string ImageFileKey(const std::string& strName);

 private:
  IXUnknown* m_pGraphFilter = nullptr;  // counted
  uint32_t m_uUserValue = 0;
  uint8_t m_bGenerateMipMaps = 1;
  uint8_t m_bMipMapsWanted = 1;
  uint32_t m_uQuality = 1;
  XImage* m_pCompressedImage = nullptr;  // counted
  XString m_strSourceFile;
};

void XSAux_RegisterCompressImagesMethods();

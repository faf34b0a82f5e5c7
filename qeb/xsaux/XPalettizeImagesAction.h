// XPalettizeImagesAction turns the true-colour images of a scene graph
// (R8G8B8, A8R8G8B8, X8R8G8B8) into 8-bit palettised images in place: each
// image gets a palette of up to the colour count built by median cut, and
// every pixel the index of its nearest palette colour.
#pragma once

#include <cstdint>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xsaux/QebPaletteGenerator.h"

class XImage;

inline constexpr GUID CLSID_XPalettizeImagesAction = {
    0x7F122528, 0xFB03, 0x4000, {0x8B, 0xED, 0x73, 0xE0, 0x89, 0x39, 0x68, 0x67}};

class XPalettizeImagesAction : public XAction {
 public:
  static XActionClass c_class;
  QebClass* GetClass() override { return &c_class; }

  ~XPalettizeImagesAction() override;

  // Kept for the caller; the methods do not consult it.
  HRESULT SetGraphFilter(IXUnknown* pFilter);
  IXUnknown* GetGraphFilter() const { return m_pGraphFilter; }
  XImage* GetPalettizedImage() const { return m_pPalettizedImage.Get(); }
  // With 5 the second layer of a multi-texture shader is not visited.
  HRESULT SetTarget(uint32_t uTarget) {
    m_uTarget = uTarget;
    return S_OK;
  }
  uint32_t GetTarget() const { return m_uTarget; }
  uint32_t SetColourCount(uint32_t uCount) {
    m_uColourCount = uCount;
    return uCount;
  }
  uint32_t GetColourCount() const { return m_uColourCount; }
  // Leaves alpha-tested 32-bit images below 256 x 256 as they are.
  HRESULT SetKeepSmallTestedImages(bool bKeep) {
    m_bKeepSmallTestedImages = bKeep ? 1 : 0;
    return S_OK;
  }
  bool GetKeepSmallTestedImages() const { return m_bKeepSmallTestedImages != 0; }
  // Images converted since the action was made.
  uint32_t GetConvertedCount() const { return m_uConverted; }

  // Converts one image (the image method).
  void Palettise(XImage* pImage);

  IXUnknown* m_pGraphFilter = nullptr;  // counted
  QebPtr<XImage> m_pPalettizedImage;
  QebPaletteGenerator m_PaletteGenerator;
  uint32_t m_uColourCount = 256;
  uint8_t m_bKeepSmallTestedImages = 0;
  uint32_t m_uTarget = 2;
  uint32_t m_uConverted = 0;
};

void XSAux_RegisterPalettizeImagesMethods();

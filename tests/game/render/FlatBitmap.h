// A bitmap resource for drawn tests: a picture of the size whose every
// byte (each channel of each texel) is the value, on a sprite sheet of its
// own, loaded; null when it does not load.
#pragma once

#include <cstdint>

#include "qeb/xrm/XBitmapDescriptor.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPsTexture.h"
#include "tests/qeb/xrm/XrmBundleTestSupport.h"

namespace rendertest {

inline QebPtr<XBitmapDescriptor> MakeFlatBitmap(const char* pszName, uint16_t uWidth, uint16_t uHeight,
                                                uint8_t uByte) {
  QebPtr<XBitmapDescriptor> pBitmap = new XBitmapDescriptor();
  pBitmap->SetResourceId(pszName);
  XPsTexFont* pSheet = xrmbundletest::NewSheetShader();
  pBitmap->SetSpriteShader(pSheet);
  pSheet->Release();
  if (pBitmap->Load() != 0) return QebPtr<XBitmapDescriptor>();
  XImage* pImage = XImage::Create();
  pImage->m_Width = uWidth;
  pImage->m_Height = uHeight;
  pImage->m_Format = XImage::kImageFormat_A8R8G8B8;
  pImage->AllocateLevels(true);
  uint8_t* pPixels = pImage->GetWritableData();
  for (uint32_t k = 0; pPixels != nullptr && k < pImage->GetDataSize(); ++k) pPixels[k] = uByte;
  pBitmap->GetImage()->m_Texture = pImage;  // the map takes the reference
  return pBitmap;
}

}  // namespace rendertest

// Images whose Width, Height, MipLevels, Strides, Offsets and data size
// disagree, put through the load-time preparation: the format converter to
// every target in its table (into another image and in place), the
// customise action with the console targets' steps, and the mip action.
// None of it may read or write outside the image's arrays.
//
// Input: format (1 byte), width and height (2 bytes each, little-endian),
// mip levels (1), a palette entry count (1; 0: no palette), two action
// options (1), a stride and an offset added to level 0's (1 each, signed),
// then the pixel data as given.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/qeb/xs/SceneObjectFuzzSupport.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/ImageFormatConverter.h"
#include "qeb/xs/XCalculateMipMapsAction.h"
#include "qeb/xs/XCustomizeTexturesAction.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPalette.h"

namespace {

template <class T>
T* ImagePrepNew() {
  IXUnknown* p = T::c_class.CreateInstance();
  p->AddRef();
  return static_cast<T*>(static_cast<IXAction*>(p));
}

XImage* ImagePrepImage(const uint8_t* p, size_t uSize) {
  XImage* pImage = XImage::Create();
  pImage->m_Format = p[0] % XImage::kImageFormat_Count;
  pImage->m_Width = static_cast<uint16_t>(p[1] | (p[2] << 8));
  pImage->m_Height = static_cast<uint16_t>(p[3] | (p[4] << 8));
  pImage->m_MipLevels = p[5] % 20;
  if (p[6] != 0) {
    auto* pPalette = static_cast<XPalette*>(XContainerFromUnknown(XPalette::c_class.CreateInstance()));
    pPalette->m_Format = kPaletteFormat_R8G8B8A8;
    uint8_t* pEntries = XMFImpl::Resize(&pPalette->m_Data, p[6] * 4u, 1, XMFImpl::kDiscard);
    for (uint32_t i = 0; i < p[6] * 4u; ++i) pEntries[i] = static_cast<uint8_t>(i * 37);
    pImage->SetPalette(pPalette);
  }
  // Strides and offsets as the format's levels would have them, then bent.
  pImage->AllocateLevels(false);
  if (pImage->GetStrideCount() != 0) {
    uint32_t uStride = pImage->GetStride(0) + static_cast<int8_t>(p[8]);
    uint32_t uOffset = pImage->GetOffset(0) + static_cast<int8_t>(p[9]);
    std::memcpy(pImage->m_Strides->GetElements(), &uStride, 4);
    std::memcpy(pImage->m_Offsets->GetElements(), &uOffset, 4);
  }
  const uint32_t uBytes = static_cast<uint32_t>(uSize - 10);
  if (uint8_t* pData = XMFImpl::Resize(&pImage->m_Data, uBytes, 1, XMFImpl::kDiscard)) std::memcpy(pData, p + 10, uBytes);
  return pImage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize) {
  SceneFuzzStartQuietly();
  if (uSize < 10 || uSize > (1u << 20)) return 0;
  const uint8_t uOptions = pData[7];
  for (int32_t eTarget = 0; eTarget < XImage::kImageFormat_Count; ++eTarget) {
    XImage* pSource = ImagePrepImage(pData, uSize);
    XImage* pOther = XImage::Create();
    ImageFormatConverter::Convert(pSource, eTarget, pOther);
    ImageFormatConverter::Convert(pSource, eTarget);
    pOther->Release();
    pSource->Release();
  }
  XImage* pImage = ImagePrepImage(pData, uSize);
  XCustomizeTexturesAction* pCustomise = ImagePrepNew<XCustomizeTexturesAction>();
  pCustomise->SetMaxWidth(256);
  pCustomise->SetMaxHeight(256);
  pCustomise->SetRounding(uOptions % 5);
  pCustomise->SetResizeFlags((uOptions >> 3) & 3u);
  pCustomise->SetTarget((uOptions & 0x20) != 0 ? 9 : 3);
  pCustomise->SetSwizzle(true);
  pCustomise->SetConvertFormats((uOptions & 0x40) != 0);
  const int32_t supported[] = {XImage::kImageFormat_NgcRGBA8, XImage::kImageFormat_NgcCI8, XImage::kImageFormat_P2P8};
  pCustomise->SetSupportedFormats(supported, 3);
  pCustomise->SetColourKeyEnabled((uOptions & 0x80) != 0);
  pCustomise->Apply(pImage);
  XCalculateMipMapsAction* pMips = ImagePrepNew<XCalculateMipMapsAction>();
  pMips->SetRecalculate(true);
  pMips->Apply(pImage);
  static_cast<IXAction*>(pMips)->Release();
  static_cast<IXAction*>(pCustomise)->Release();
  pImage->Release();
  // The mip chain of an image that was never customised.
  XImage* pRaw = ImagePrepImage(pData, uSize);
  XCalculateMipMapsAction* pRawMips = ImagePrepNew<XCalculateMipMapsAction>();
  pRawMips->Apply(pRaw);
  static_cast<IXAction*>(pRawMips)->Release();
  pRaw->Release();
  return 0;
}

/*
 * Decodes a TGA picture from a stream or from memory and copies it into an engine image. The read
 * methods end in ConvertImage, which picks the image format, builds a palette for indexed
 * pictures, allocates the pixel data and copies the rows. ConvertImage owns the decoded picture
 * from the call on and frees it on success and on failure alike. The target image is altered only
 * after the picture has passed its checks and the palette exists.
 */
#include "qeb/xs/XTgaLoader.h"

#include <cstring>

#include "qeb/stream/IXStream.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsogl/XOglTgaReader.h"

static const QebClassInfo s_XTgaLoaderInfo = {
    "XTgaLoader", 0, sizeof(XTgaLoader), &CLSID_XTgaLoader, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
// GetReaderClass hands out this object; it keeps the address of the info record above, which is
// static and so outlives its users.
QebClass XTgaLoader::c_class(&s_XTgaLoaderInfo, &XTgaLoader::c_class, &QebCreateTracked<XTgaLoader>,
                             kCategoryObject, nullptr);

HRESULT XTgaLoader::ReadImage(IXStream* pStream, XImage* pImage) {
  if (!pStream || !pImage) return E_INVALIDARG;
  TgaImage* pImg = ReadTga(pStream, "TGA image", 0);
  QEB_ASSERT(pImg != 0);
  // Without a picture there is nothing to convert: the image stays as it was.
  if (!pImg) return E_FAIL;
  // No FreeTga here: the picture now belongs to ConvertImage, and freeing it again would be a
  // double free.
  return ConvertImage(pImg, pImage);
}

HRESULT XTgaLoader::ReadImageAndRelease(IXStream** ppStream, XImage* pImage) {
  if (!ppStream) return E_INVALIDARG;
  const HRESULT hr = ReadImage(*ppStream, pImage);
  // The reference goes whether or not the read succeeded. A null stream is refused by ReadImage
  // with E_INVALIDARG and has nothing to release.
  if (*ppStream) (*ppStream)->Release();
  *ppStream = nullptr;
  return hr;
}

HRESULT XTgaLoader::ReadImageFromMemory(const uint8_t* pData, uint32_t uSize, XImage* pImage) {
  if (!pData || !pImage) return E_INVALIDARG;
  IXStream* pStream = QebCreateStaticStream(const_cast<uint8_t*>(pData), uSize);
  if (!pStream) return E_OUTOFMEMORY;
  // Passes on the reference obtained from the creation, so the stream is released on this path
  // without further code.
  return ReadImageAndRelease(&pStream, pImage);
}

HRESULT XTgaLoader::ConvertImage(TgaImage* pImg, XImage* pImage) {
  if (!pImg || !pImage) {
    FreeTga(pImg);
    return E_INVALIDARG;
  }
  int32_t iFormat = 0;
  uint32_t uBytes = 0;
  switch (pImg->format) {
    case kTgaGlBgr:
      iFormat = XImage::kImageFormat_R8G8B8;
      uBytes = 3;
      break;
    case kTgaGlBgra:
      iFormat = XImage::kImageFormat_A8R8G8B8;
      uBytes = 4;
      break;
    case kTgaGlColorIndex:
      QEB_ASSERT(pImg->cmapFormat == 0x1907);
      iFormat = XImage::kImageFormat_P8;
      uBytes = 1;
      // The palette holds 256 entries: a larger colour map would be written
      // past its end.
      if (pImg->cmapEntries > 256 || !pImg->cmap || (pImg->cmapEntrySize != 24 && pImg->cmapEntrySize != 32)) {
        QEB_ASSERT(!"Image palette / Qeb palette size mismatch: imminent memory trousering");
        FreeTga(pImg);
        return E_FAIL;
      }
      break;
    case kTgaGlLuminance:
      iFormat = XImage::kImageFormat_A8;
      uBytes = 1;
      break;
    default:
      FreeTga(pImg);
      return E_FAIL;
  }
  // Width and height are stored in 16 bits, and a larger value would be cut: 65536 would become 0.
  if (pImg->width <= 0 || pImg->height <= 0 || pImg->width > 0xFFFF || pImg->height > 0xFFFF || !pImg->pixels) {
    FreeTga(pImg);
    return E_FAIL;
  }

  XPalette* pPalette = nullptr;
  if (iFormat == XImage::kImageFormat_P8) {
    IXUnknown* pObject = XPalette::c_class.CreateInstance();
    // This function holds its own reference to the palette until SetPalette has run, or until a
    // failure path releases it.
    if (pObject) pObject->AddRef();
    pPalette = pObject ? static_cast<XPalette*>(XContainerFromUnknown(pObject)) : nullptr;
    uint8_t* pEntries = pPalette ? XMFImpl::Resize(&pPalette->m_Data, 256u * 4u, 1, XMFImpl::kDiscard) : nullptr;
    if (!pEntries) {
      if (pPalette) pPalette->Release();
      FreeTga(pImg);
      return E_OUTOFMEMORY;
    }
    pPalette->m_Format = kPaletteFormat_R8G8B8A8;
    pPalette->m_IndexSize = 8;
    // A shorter colour map leaves the rest at zero: with 16 entries, bytes 0 to 63 are filled and
    // the other 960 stay 0, so a pixel index past the map still finds a defined colour.
    std::memset(pEntries, 0, 256u * 4u);
    const uint32_t uEntryBytes = static_cast<uint32_t>(pImg->cmapEntrySize) / 8;
    for (int32_t i = 0; i < pImg->cmapEntries; ++i) {
      const uint8_t* pIn = pImg->cmap + i * uEntryBytes;
      uint8_t* pOut = pEntries + i * 4;
      // The reader hands the entries over as R, G, B(, A) already.
      pOut[0] = pIn[0];
      pOut[1] = pIn[1];
      pOut[2] = pIn[2];
      // Three-byte entries have no alpha and become opaque.
      pOut[3] = uEntryBytes == 4 ? pIn[3] : 255;
    }
  }

  // Keep the old form to put back if the new data cannot be allocated.
  const uint16_t uOldW = pImage->m_Width, uOldH = pImage->m_Height, uOldMips = pImage->m_MipLevels;
  const int32_t iOldFormat = pImage->m_Format;
  // AllocateLevels takes no sizes and works from these members, so they must be set before the
  // call.
  pImage->m_Format = iFormat;
  pImage->m_Width = static_cast<uint16_t>(pImg->width);
  pImage->m_Height = static_cast<uint16_t>(pImg->height);
  pImage->m_MipLevels = 1;
  uint8_t* pData = pImage->AllocateLevels(true) ? pImage->GetWritableData() : nullptr;
  if (!pData) {
    pImage->m_Format = iOldFormat;
    pImage->m_Width = uOldW;
    pImage->m_Height = uOldH;
    pImage->m_MipLevels = uOldMips;
    pImage->AllocateLevels(false);
    if (pPalette) pPalette->Release();
    FreeTga(pImg);
    return E_OUTOFMEMORY;
  }
  // Set only once the data exists, because the failure path above does not restore it.
  pImage->m_Flags = 2;
  const uint32_t uStride = pImage->GetStride(0);
  const uint32_t uWidth = static_cast<uint32_t>(pImg->width);
  for (uint32_t y = 0; y < static_cast<uint32_t>(pImg->height); ++y) {
    // Source rows are packed without padding, while the image has its own stride. The 64-bit
    // product matters for large pictures: 65535 x 65535 x 4 does not fit in 32 bits.
    const uint8_t* pIn = pImg->pixels + uint64_t{y} * uWidth * uBytes;
    uint8_t* pOut = pData + pImage->GetOffset(0) + uint64_t{y} * uStride;
    // Palette indices and grey values are single bytes with no channel order, so a row is copied
    // whole.
    if (uBytes == 1) {
      std::memcpy(pOut, pIn, uWidth);
      continue;
    }
    for (uint32_t x = 0; x < uWidth; ++x) {
      // The first and third bytes change places: 10, 20, 30 becomes 30, 20, 10. Alpha, where
      // present, stays fourth.
      pOut[x * uBytes + 0] = pIn[x * uBytes + 2];
      pOut[x * uBytes + 1] = pIn[x * uBytes + 1];
      pOut[x * uBytes + 2] = pIn[x * uBytes + 0];
      if (uBytes == 4) pOut[x * 4 + 3] = pIn[x * 4 + 3];
    }
  }
  // For pictures without a palette this passes null, so the image does not keep one from an
  // earlier indexed picture.
  pImage->SetPalette(pPalette);
  if (pPalette) pPalette->Release();
  FreeTga(pImg);
  return 0;
}

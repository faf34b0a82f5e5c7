/*
 * Converts true-colour images to 8-bit palettised ones in place. The visit reaches Palettise once
 * for an image met directly and through the multi-texture method for each layer, and Palettise
 * builds a palette, maps each pixel to its nearest entry in a second image, then copies that image
 * back over the source. The source is only read until that last copy, so an early return leaves it
 * as it was. The palette generator, the colour count and the converted counter are shared by all
 * images of one action. The method table must be registered before the action can find these
 * methods.
 */
#include "qeb/xsaux/XPalettizeImagesAction.h"

#include <cstring>
#include <unordered_map>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XShader.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XPalettizeImagesActionInfo = {"XPalettizeImagesAction",
                                                          0,
                                                          sizeof(XPalettizeImagesAction),
                                                          &CLSID_XPalettizeImagesAction,
                                                          &g_XSAuxUnit,
                                                          0,
                                                          0,
                                                          0,
                                                          nullptr,
                                                          nullptr};
XActionClass XPalettizeImagesAction::c_class(&s_XPalettizeImagesActionInfo, &XAction::c_class,
                                             &XActionCreate<XPalettizeImagesAction>, kCategoryAction,
                                             &XActionClass::RegisterActionClass);

// Passing null gives back the one reference the action holds on the filter.
XPalettizeImagesAction::~XPalettizeImagesAction() { SetGraphFilter(nullptr); }

// The new filter is referenced before the old one is released, so setting the filter already held
// cannot destroy it in between. Null is accepted and clears the filter.
HRESULT XPalettizeImagesAction::SetGraphFilter(IXUnknown* pFilter) {
  if (pFilter != nullptr) pFilter->AddRef();
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
  m_pGraphFilter = pFilter;
  return S_OK;
}

// Does nothing for formats other than the three true-colour ones, which includes images that are
// already palettised, so a shared image met twice is converted once.
void XPalettizeImagesAction::Palettise(XImage* pImage) {
  uint32_t uBits = 0;
  switch (pImage->m_Format) {
    case XImage::kImageFormat_R8G8B8:
      uBits = 24;
      break;
    case XImage::kImageFormat_A8R8G8B8:
    case XImage::kImageFormat_X8R8G8B8:
      // Both sides must be below 256 for the image to be left alone: 255 x 255 stays, while 256 x
      // 16 is converted.
      if (m_bKeepSmallTestedImages != 0 && pImage->GetAlphaKind() == XImage::kAlphaTested && pImage->m_Width < 256 &&
          pImage->m_Height < 256)
        return;
      uBits = 32;
      break;
    default:
      return;
  }
  // The product is formed in 64 bits, since the byte count times 8 can pass 32 bits. 12288 bytes
  // at 24 bits and 16384 bytes at 32 bits both give 4096 pixels.
  const uint32_t uPixels = static_cast<uint32_t>(static_cast<uint64_t>(pImage->GetDataSize()) * 8 / uBits);
  const uint8_t* pSource = pImage->GetData();
  IXUnknown* pPaletteObject = XPalette::c_class.CreateInstance();
  IXUnknown* pImageObject = XImage::c_class.CreateInstance();
  if (pPaletteObject == nullptr || pImageObject == nullptr) return;
  QebPtr<XPalette> pPalette = static_cast<XPalette*>(XContainerFromUnknown(pPaletteObject));
  QebPtr<XImage> pNew = static_cast<XImage*>(XContainerFromUnknown(pImageObject));
  pPalette->m_Format = kPaletteFormat_R8G8B8A8;
  pPalette->m_IndexSize = 8;
  // The palette has room for 256 entries of 4 bytes whatever the colour count is. Clearing it
  // first gives entries the generator does not fill a defined value.
  uint8_t* pEntries = XMFImpl::Resize(&pPalette->m_Data, 1024, 1, XMFImpl::kDiscard);
  if (pEntries == nullptr) return;
  std::memset(pEntries, 0, 1024);
  // The pixels' bytes are red, green, blue (alpha): the generator keeps
  // that order, so the palette's entries are in its format's order, and the
  // queries name the channels the way its nearest-colour search crosses
  // them.
  m_PaletteGenerator.Generate(pSource, static_cast<uint8_t>(uBits), uPixels, m_uColourCount, pEntries, true, false);
  // A colour count the generator refuses leaves an earlier image's palette
  // behind: that one is not this image's to use.
  if (m_PaletteGenerator.GetPalette() != pEntries) return;
  // From here GetPalettizedImage answers this image; the returns above leave the result of an
  // earlier conversion in place.
  m_pPalettizedImage = pNew;
  // The copy brings over the source's fields first, and the palette, format and storage are then
  // replaced. The order matters, because a later CopyFrom would undo them.
  pNew->CopyFrom(pImage);
  pNew->SetPalette(pPalette.Get());
  pNew->m_Format = XImage::kImageFormat_P8;
  pNew->AllocateLevels(false);
  uint8_t* pIndex = XMFImpl::Resize(&pNew->m_Data, uPixels, 1, XMFImpl::kDiscard);
  if (pIndex == nullptr && uPixels != 0) return;
  const uint32_t uStep = uBits / 8;
  // Remembers the answer for each distinct colour, so the nearest-colour search runs once per
  // colour and not once per pixel.
  std::unordered_map<uint32_t, uint8_t> nearest;
  for (uint32_t i = 0; i < uPixels; ++i) {
    const uint8_t* p = pSource + static_cast<size_t>(i) * uStep;
    // A 24-bit pixel has no alpha byte and counts as opaque.
    const uint8_t a = uStep == 4 ? p[3] : 255;
    // Packs the four channels into one key: the bytes 10, 20, 30 with alpha 255 give 0xFF1E140A.
    // Two pixels share a key exactly when all four channels agree.
    const uint32_t uKey = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(a) << 24);
    auto it = nearest.find(uKey);
    if (it == nearest.end()) it = nearest.emplace(uKey, m_PaletteGenerator.FindNearest(p[2], p[1], p[0], a)).first;
    pIndex[i] = it->second;
  }
  // pSource points into pImage's data, so this copy has to wait until the last pixel has been
  // read.
  pImage->CopyFrom(pNew.Get());
  pImage->UpdateTransparency();
  ++m_uConverted;
}

namespace {

XPalettizeImagesAction* XPalettizeOf(XActionBase* a) {
  return static_cast<XPalettizeImagesAction*>(XAction::FromBase(a));
}

HRESULT XPalettizeImage(XActionBase* a, XContainer* p) {
  XPalettizeOf(a)->Palettise(static_cast<XImage*>(p));
  return S_OK;
}

// Visits the layers in order, skipping an empty one, and stops at the first negative code, which
// it hands on.
HRESULT XPalettizeMultiTex(XActionBase* a, XContainer* p) {
  auto* pShader = static_cast<XMultiTexShader*>(p);
  if (pShader->m_Layer1 != nullptr) {
    const HRESULT hr = QebActionVisit(a, pShader->m_Layer1);
    if (hr < 0) return hr;
  }
  if (XPalettizeOf(a)->m_uTarget == 5) return S_OK;
  if (pShader->m_Layer2 != nullptr) {
    const HRESULT hr = QebActionVisit(a, pShader->m_Layer2);
    if (hr < 0) return hr;
  }
  return S_OK;
}

const XActionMethodBinding kXPalettizeImagesActionMethods[] = {
    {&CLSID_XImage, &XPalettizeImage, 1, 0},
    {&CLSID_XMultiTexShader, &XPalettizeMultiTex, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XPalettizeImagesActionMethodsNode = {nullptr,
                                                             XActionClass::kMethodTable,
                                                             nullptr,
                                                             &CLSID_XPalettizeImagesAction,
                                                             "XPalettizeImagesAction_Methods",
                                                             nullptr,
                                                             kXPalettizeImagesActionMethods,
                                                             0};

}  // namespace

// Only the first call registers the node; later calls return at once.
void XSAux_RegisterPalettizeImagesMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XPalettizeImagesActionMethodsNode);
}

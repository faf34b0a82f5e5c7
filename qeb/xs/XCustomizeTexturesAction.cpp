/*
 * Setters and public fields hold the settings, and no texture changes until a walk of this action
 * reaches one and the method table at the end picks a handler. An image goes through colour key,
 * resize, format conversion and then the steps for target 3 or 9, each working on what the one
 * before left. A stage gets its filters and anisotropy rewritten; a texture map does the same,
 * sends the walk on to its image and last runs the held mip-map action. Start has to come before
 * the walk if that action is to be created here, and the method table must be registered first.
 */
#include "qeb/xs/XCustomizeTexturesAction.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/ImageFormatConverter.h"
#include "qeb/xs/XCalculateMipMapsAction.h"
#include "qeb/xs/XPalette.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XTextureStage.h"

static const QebClassInfo s_XCustomizeTexturesActionInfo = {"XCustomizeTexturesAction",
                                                            0,
                                                            sizeof(XCustomizeTexturesAction),
                                                            &CLSID_XCustomizeTexturesAction,
                                                            &g_XSUnit,
                                                            0,
                                                            0,
                                                            0,
                                                            nullptr,
                                                            nullptr};
XActionClass XCustomizeTexturesAction::c_class(&s_XCustomizeTexturesActionInfo, &XAction::c_class,
                                               &XActionCreate<XCustomizeTexturesAction>, kCategoryAction,
                                               &XActionClass::RegisterActionClass);

namespace {

using F = XImage::ImageFormat;
constexpr int32_t kImageFormat_Count = XImage::kImageFormat_Count;

// Image Flags bits of the target steps.
constexpr uint16_t kXCustomTarget3Done = 0x08;
// Set once level 0 is stored in blocks; a second block copy would scramble the texels further.
constexpr uint16_t kXCustomSwizzled = 0x10;
// Kept apart from the swizzle bit so that ApplyTarget9 can skip either half alone: an image
// already swizzled can still have its palette reordered.
constexpr uint16_t kXCustomPaletteReordered = 0x40;

// For each source format, the replacements in the order they are preferred.
struct XCustomFallback {
  int32_t eSource;
  std::vector<int32_t> replacements;
};

// Built on the first call and shared afterwards. The order within a row matters, since
// SetSupportedFormats takes the first supported entry. An empty row, as for DXT3, leaves the
// format mapped to itself or to nothing.
const std::vector<XCustomFallback>& XCustomFallbacks() {
  static const std::vector<XCustomFallback> kTable = {
      {F::kImageFormat_R8G8B8,
       {F::kImageFormat_NgcRGBA8, F::kImageFormat_X8R8G8B8, F::kImageFormat_A8R8G8B8, F::kImageFormat_R5G6B5,
        F::kImageFormat_NgcR5G6B5, F::kImageFormat_A1R5G5B5, F::kImageFormat_NgcCI12A4, F::kImageFormat_NgcCI8,
        F::kImageFormat_NgcCI4, F::kImageFormat_P8, F::kImageFormat_P4}},
      {F::kImageFormat_A8R8G8B8,
       {F::kImageFormat_NgcRGBA8, F::kImageFormat_NgcRGB5A3, F::kImageFormat_A1R5G5B5, F::kImageFormat_NgcCI12A4,
        F::kImageFormat_NgcCI8, F::kImageFormat_NgcCI4, F::kImageFormat_P8, F::kImageFormat_P4}},
      {F::kImageFormat_X8R8G8B8,
       {F::kImageFormat_R8G8B8, F::kImageFormat_A8R8G8B8, F::kImageFormat_NgcRGBA8, F::kImageFormat_NgcR5G6B5,
        F::kImageFormat_R5G6B5, F::kImageFormat_NgcRGB5A3, F::kImageFormat_A1R5G5B5, F::kImageFormat_NgcCI12A4,
        F::kImageFormat_NgcCI8, F::kImageFormat_NgcCI4, F::kImageFormat_P8, F::kImageFormat_P4}},
      {F::kImageFormat_X1R5G5B5,
       {F::kImageFormat_NgcR5G6B5, F::kImageFormat_R5G6B5, F::kImageFormat_NgcRGB5A3, F::kImageFormat_A1R5G5B5,
        F::kImageFormat_NgcRGBA8, F::kImageFormat_X8R8G8B8, F::kImageFormat_NgcCI12A4, F::kImageFormat_NgcCI8,
        F::kImageFormat_NgcCI4, F::kImageFormat_P8, F::kImageFormat_P4}},
      {F::kImageFormat_A1R5G5B5,
       {F::kImageFormat_NgcRGB5A3, F::kImageFormat_NgcRGBA8, F::kImageFormat_A8R8G8B8, F::kImageFormat_NgcCI12A4,
        F::kImageFormat_NgcCI8, F::kImageFormat_NgcCI4, F::kImageFormat_P8, F::kImageFormat_P4}},
      {F::kImageFormat_R5G6B5,
       {F::kImageFormat_NgcR5G6B5, F::kImageFormat_NgcRGBA8, F::kImageFormat_NgcRGB5A3, F::kImageFormat_A1R5G5B5,
        F::kImageFormat_X8R8G8B8, F::kImageFormat_NgcCI12A4, F::kImageFormat_NgcCI8, F::kImageFormat_NgcCI4,
        F::kImageFormat_P8, F::kImageFormat_P4}},
      {F::kImageFormat_A8, {F::kImageFormat_P2P8}},
      {F::kImageFormat_P8,
       {F::kImageFormat_P2P8, F::kImageFormat_NgcIndirect, F::kImageFormat_NgcCI8, F::kImageFormat_NgcCI12A4,
        F::kImageFormat_NgcCI4, F::kImageFormat_P4, F::kImageFormat_NgcRGBA8, F::kImageFormat_A8R8G8B8,
        F::kImageFormat_NgcR5G6B5, F::kImageFormat_NgcRGB5A3, F::kImageFormat_A1R5G5B5}},
      {F::kImageFormat_P4,
       {F::kImageFormat_NgcCI8, F::kImageFormat_NgcCI12A4, F::kImageFormat_NgcCI4, F::kImageFormat_P8,
        F::kImageFormat_NgcRGBA8, F::kImageFormat_A8R8G8B8, F::kImageFormat_NgcR5G6B5, F::kImageFormat_NgcRGB5A3,
        F::kImageFormat_A1R5G5B5}},
      {F::kImageFormat_DXT1, {F::kImageFormat_NgcCMPR}},
      {F::kImageFormat_DXT3, {}},
      {F::kImageFormat_DXT5, {}},
  };
  return kTable;
}

bool XCustomIsDxt(int32_t eFormat) {
  return eFormat == F::kImageFormat_DXT1 || eFormat == F::kImageFormat_DXT3 || eFormat == F::kImageFormat_DXT5;
}

// Gives the largest power of two not above v, for v of at least 1: with v = 100, p doubles up to
// 64 and stops because 64 > 50. Comparing against v / 2 keeps p from wrapping when v is near the
// top of the range.
uint32_t XCustomPowerBelow(uint32_t v) {
  uint32_t p = 1;
  while (p <= v / 2) p *= 2;
  return p;
}

// The two extreme modes rely on the clamp in TargetSize: 0 yields 0 and ends at the minimum size,
// 4 yields the largest uint32_t and ends at the maximum.
uint32_t XCustomRound(uint32_t v, uint32_t uRounding) {
  // XCustomPowerBelow answers 1 for 0, so zero is settled here and stays 0 in every mode.
  if (v == 0) return 0;
  switch (uRounding) {
    case 0:
      return 0;
    case 1:
      return XCustomPowerBelow(v);
    // Nearest power, with ties going down: 96 is 32 above 64, which is not more than half of 64,
    // so it gives 64, while 97 gives 128. At p = 2^31 no higher power fits in 32 bits and p is
    // kept.
    case 2: {
      const uint32_t p = XCustomPowerBelow(v);
      return (v - p > p / 2 && p <= 0x7FFFFFFFu) ? 2 * p : p;
    }
    // Next power up unless v already is one: 64 stays 64 and 65 gives 128. Above 2^31 the answer
    // drops to 2^31, because doubling would wrap to 0.
    case 3: {
      const uint32_t p = XCustomPowerBelow(v);
      return (p == v || p > 0x7FFFFFFFu) ? p : 2 * p;
    }
    default:
      return 0xFFFFFFFFu;
  }
}

// Scales 0..255 to 0..128, rounding down: 255 gives 128, 128 gives 64 and 1 gives 0. A second pass
// would halve the value again, which is why the caller needs the done flag.
uint8_t XCustomHalfAlpha(uint8_t a) { return static_cast<uint8_t>(uint32_t{a} * 128u / 255u); }

}  // namespace

// Every map starts as the identity, so switching on conversion or filter remapping without setting
// a mapping asks for no change.
XCustomizeTexturesAction::XCustomizeTexturesAction() {
  for (int32_t i = 0; i < XImage::kImageFormat_Count; ++i) m_FormatMap[i] = i;
  for (int32_t i = 0; i < 5; ++i) {
    m_PaletteFormatMap[i] = i;
    m_MinFilterMap[i] = i;
    m_MagFilterMap[i] = i;
    m_MipFilterMap[i] = i;
  }
}

// Passing null drops the reference taken by Start or SetMipMapAction.
XCustomizeTexturesAction::~XCustomizeTexturesAction() { SetMipMapAction(nullptr); }

// An action that is already held is kept. If creation fails the pointer stays null and the result
// is still S_OK; XCustomTextureMap then skips the mip-map step.
HRESULT XCustomizeTexturesAction::Start(XContainer*) {
  if (m_pMipMapAction == nullptr && m_uMipMapMode != 0) {
    if (IXUnknown* p = QebCreateObject(CLSID_XCalculateMipMapsAction)) {
      // This reference belongs to m_pMipMapAction and is released when the action is replaced or
      // this object is destroyed.
      p->AddRef();
      m_pMipMapAction = static_cast<XCalculateMipMapsAction*>(static_cast<IXAction*>(p));
    }
  }
  return S_OK;
}

HRESULT XCustomizeTexturesAction::SetFormatMapping(int32_t eFrom, int32_t eTo) {
  QEB_ASSERT(eFrom < kImageFormat_Count);
  // The assertion looks at the upper bound only; this test also stops negative indices from
  // reaching the array. eTo is stored unchecked.
  if (eFrom < 0 || eFrom >= XImage::kImageFormat_Count) return E_INVALIDARG;
  m_FormatMap[eFrom] = eTo;
  return S_OK;
}

int32_t XCustomizeTexturesAction::GetFormatMapping(int32_t eFrom) const {
  QEB_ASSERT(eFrom < kImageFormat_Count);
  // The count doubles as the "no format" answer, the same value SetSupportedFormats stores when it
  // finds no replacement.
  if (eFrom < 0 || eFrom >= XImage::kImageFormat_Count) return XImage::kImageFormat_Count;
  return m_FormatMap[eFrom];
}

// The table row decides the preference, not the order of pFormats. With R5G6B5 and A1R5G5B5
// supported, R8G8B8 becomes R5G6B5, which its row lists first, and A8 becomes kImageFormat_Count.
// Formats without a row keep the mapping they had.
HRESULT XCustomizeTexturesAction::SetSupportedFormats(const int32_t* pFormats, uint32_t uCount) {
  // A null list counts as empty whatever uCount says, so each source in the table then maps to
  // kImageFormat_Count.
  const auto supported = [&](int32_t e) { return pFormats != nullptr && std::find(pFormats, pFormats + uCount, e) != pFormats + uCount; };
  for (const XCustomFallback& row : XCustomFallbacks()) {
    int32_t eTo = XImage::kImageFormat_Count;
    if (supported(row.eSource)) {
      eTo = row.eSource;
    } else {
      for (int32_t e : row.replacements)
        if (supported(e)) {
          eTo = e;
          break;
        }
    }
    m_FormatMap[row.eSource] = eTo;
  }
  return S_OK;
}

HRESULT XCustomizeTexturesAction::SetPaletteFormatMapping(int32_t eFrom, int32_t eTo) {
  QEB_ASSERT(eFrom < kPaletteFormat_Count);
  if (eFrom < 0 || eFrom >= 5) return E_INVALIDARG;
  m_PaletteFormatMap[eFrom] = eTo;
  return S_OK;
}

int32_t XCustomizeTexturesAction::GetPaletteFormatMapping(int32_t eFrom) const {
  QEB_ASSERT(eFrom < kPaletteFormat_Count);
  // Out of range answers 5, one past the last index, whereas GetFilter hands the index back.
  return (eFrom >= 0 && eFrom < 5) ? m_PaletteFormatMap[eFrom] : 5;
}

HRESULT XCustomizeTexturesAction::SetRounding(uint32_t uRounding) {
  QEB_ASSERT(uRounding <= 4);
  if (uRounding > 4) return E_INVALIDARG;
  m_uRounding = uRounding;
  return S_OK;
}

HRESULT XCustomizeTexturesAction::SetMipMapAction(XCalculateMipMapsAction* pAction) {
  // The new reference is taken before the old one is released, so setting the action already held
  // cannot destroy it in between.
  if (pAction != nullptr) static_cast<IXAction*>(pAction)->AddRef();
  if (m_pMipMapAction != nullptr) static_cast<IXAction*>(m_pMipMapAction)->Release();
  m_pMipMapAction = pAction;
  return S_OK;
}

HRESULT XCustomizeTexturesAction::SetColourKey(const float key[4]) {
  // Null keeps the present key and still returns S_OK.
  if (key != nullptr) std::memcpy(m_ColourKey, key, sizeof(m_ColourKey));
  return S_OK;
}

HRESULT XCustomizeTexturesAction::SetMaxAnisotropy(float fMaxAnisotropy) {
  QEB_ASSERT(fMaxAnisotropy >= 1.0f);
  m_fMaxAnisotropy = fMaxAnisotropy;
  return S_OK;
}

HRESULT XCustomizeTexturesAction::SetFilter(int32_t (&map)[5], int32_t eFrom, int32_t eTo) {
  QEB_ASSERT(eFrom >= 0 && eFrom < kFilterMode_Count);
  if (eFrom < 0 || eFrom >= 5) return E_INVALIDARG;
  map[eFrom] = eTo;
  return S_OK;
}

int32_t XCustomizeTexturesAction::GetFilter(const int32_t (&map)[5], int32_t eFrom) {
  QEB_ASSERT(eFrom >= 0 && eFrom < kFilterMode_Count);
  // An unknown mode comes back unchanged, so CustomizeStage leaves such a filter as it found it.
  return (eFrom >= 0 && eFrom < 5) ? map[eFrom] : eFrom;
}

// With rounding mode 2, 100 x 60 becomes 128 x 64, and the square bit would make that 128 x 128.
// Without bit 2 the rounding mode has no effect.
void XCustomizeTexturesAction::TargetSize(uint32_t& w, uint32_t& h) const {
  if (m_uResizeFlags & 2u) {
    w = XCustomRound(w, m_uRounding);
    h = XCustomRound(h, m_uRounding);
  }
  if (m_uResizeFlags & 1u) w = h = std::max(w, h);
  // The limits come last and can undo the steps above: a maximum width of 100 turns 128 into 100.
  // The minimum is applied after the maximum, so it wins if the two cross.
  w = std::max(std::min(w, m_uMaxWidth), m_uMinWidth);
  h = std::max(std::min(h, m_uMaxHeight), m_uMinHeight);
}

// The done flag is tested by CustomizeImage, not here. Each early return leaves it unset, so a
// later walk tries the image again.
void XCustomizeTexturesAction::ApplyTarget3(XImage* pImage) const {
  if (pImage->m_Format == F::kImageFormat_A8R8G8B8) {
    if (!pImage->HasValidLevel0()) return;
    uint8_t* pLevel = pImage->GetWritableData() + pImage->GetOffset(0);
    for (uint32_t y = 0; y < pImage->m_Height; ++y)
      for (uint32_t x = 0; x < pImage->m_Width; ++x) {
        // Alpha is the last of a texel's four bytes. Rows are found through the stride, which need
        // not equal Width * 4.
        uint8_t& a = pLevel[uint64_t{y} * pImage->GetStride(0) + x * 4u + 3u];
        a = XCustomHalfAlpha(a);
      }
  } else if (pImage->m_Format == F::kImageFormat_P8 || pImage->m_Format == F::kImageFormat_P4) {
    XPalette* pPalette = pImage->m_pPalette;
    const uint32_t uEntries = pPalette != nullptr ? std::min(pPalette->m_Data->GetElementCount() / 4, 256u) : 0;
    if (uEntries == 0) return;
    uint8_t* pBytes = XMFImpl::Resize(&pPalette->m_Data, pPalette->m_Data->GetElementCount(), 1, 0);
    if (pBytes == nullptr) return;
    // Entries are read from a copy because the reorder writes ahead of itself: entry 8 lands in
    // slot 16 before entry 16 has been read.
    const std::vector<uint8_t> old(pBytes, pBytes + uEntries * 4);
    for (uint32_t i = 0; i < uEntries; ++i) {
      // Bits 3 and 4 of the index change places; an entry whose partner
      // lies beyond a short palette stays where it is.
      uint32_t j = (i & ~0x18u) | ((i & 0x08u) << 1) | ((i & 0x10u) >> 1);
      // Exchanging two bits is its own inverse, so no two entries share a slot. With 20 entries,
      // 8..11 trade places with 16..19, while 12..15 would land on 20..23 and stay. A 16-entry
      // palette keeps its order.
      if (j >= uEntries) j = i;
      const uint8_t* s = &old[i * 4];
      uint8_t* d = pBytes + j * 4;
      d[0] = s[2];
      d[1] = s[1];
      d[2] = s[0];
      d[3] = XCustomHalfAlpha(s[3]);
    }
    pPalette->SetChanged();
  } else {
    return;
  }
  pImage->m_Flags = static_cast<uint16_t>(pImage->m_Flags | kXCustomTarget3Done);
}

void XCustomizeTexturesAction::ApplyTarget9(XImage* pImage) const {
  if (pImage->m_Format == F::kImageFormat_P8 && (pImage->m_Flags & kXCustomPaletteReordered) == 0) {
    XPalette* pPalette = pImage->m_pPalette;
    QEB_ASSERT(pPalette && pPalette->m_Format == kPaletteFormat_R8G8B8A8);
    if (pPalette != nullptr && pPalette->m_Format == kPaletteFormat_R8G8B8A8) {
      const uint32_t uBytes = pPalette->m_Data->GetElementCount();
      if (uint8_t* p = XMFImpl::Resize(&pPalette->m_Data, uBytes, 1, 0))
        for (uint32_t i = 0; i + 4 <= uBytes; i += 4) std::swap(p[i], p[i + 2]);
      pPalette->SetChanged();
      pImage->m_Flags = static_cast<uint16_t>(pImage->m_Flags | kXCustomPaletteReordered);
    }
  }
  if (pImage->m_Flags & kXCustomSwizzled) return;
  // Level 0 as rows of Width bytes: each whole band of 8 rows is cut into
  // blocks of 16 bytes stored one after another, 128 bytes a block; the
  // bytes of a partial block follow the band's blocks row by row.
  const uint64_t uRow = pImage->m_Width;
  const uint64_t uStart = pImage->GetOffsetCount() != 0 ? pImage->GetOffset(0) : 0;
  // A level with fewer than Width * Height bytes in the buffer is left alone and unmarked. The sum
  // is formed in 64 bits so that it cannot wrap.
  if (uRow == 0 || uStart + uRow * pImage->m_Height > pImage->GetDataSize()) return;
  uint8_t* pLevel = pImage->GetWritableData() + uStart;
  const uint64_t uBlocks = uRow / 16;
  // Blocks are gathered here because writing them in place would overwrite rows not yet copied.
  // Width 40 makes a band of 320 bytes: two blocks of 128, then eight pieces of 8.
  std::vector<uint8_t> band(uRow * 8);
  // Rows below the last whole band stay linear: height 20 rearranges rows 0..15 and leaves 16..19.
  for (uint32_t y0 = 0; y0 + 8 <= pImage->m_Height; y0 += 8) {
    uint8_t* pBand = pLevel + y0 * uRow;
    uint8_t* pOut = band.data();
    for (uint64_t b = 0; b < uBlocks; ++b)
      for (uint32_t r = 0; r < 8; ++r, pOut += 16) std::memcpy(pOut, pBand + r * uRow + b * 16, 16);
    for (uint32_t r = 0; r < 8; ++r, pOut += uRow - uBlocks * 16)
      std::memcpy(pOut, pBand + r * uRow + uBlocks * 16, uRow - uBlocks * 16);
    std::memcpy(pBand, band.data(), band.size());
  }
  pImage->m_Flags = static_cast<uint16_t>(pImage->m_Flags | kXCustomSwizzled);
}

void XCustomizeTexturesAction::CustomizeImage(XImage* pImage) {
  if (XCustomIsDxt(pImage->m_Format)) return;
  // The key is applied first, before Rescale and Convert can alter the texels it is compared with.
  // The fourth component is stored but not passed on.
  if (m_bColourKey) {
    const float key[3] = {m_ColourKey[0] / 255.0f, m_ColourKey[1] / 255.0f, m_ColourKey[2] / 255.0f};
    pImage->ApplyColourKey(key);
  }
  if (m_bResize) {
    QEB_ASSERT(m_uRounding <= 4);
    // m_uRounding is a public field, so a mode that SetRounding refuses can still arrive; the
    // resize is then skipped.
    if (m_uRounding <= 4) {
      uint32_t w = pImage->m_Width;
      uint32_t h = pImage->m_Height;
      TargetSize(w, h);
      if (w != pImage->m_Width || h != pImage->m_Height) pImage->Rescale(w, h);
    }
  }
  // The format is used as an index into m_FormatMap, hence the range test.
  if (m_bConvertFormats && pImage->m_Format >= 0 && pImage->m_Format < XImage::kImageFormat_Count)
    ImageFormatConverter::Convert(pImage, m_FormatMap[pImage->m_Format]);
  // The target steps follow conversion because they choose by the format the image has now: one
  // just converted to P8 gets its palette reordered in the same visit.
  if (m_uTarget == 3 && (pImage->m_Flags & kXCustomTarget3Done) == 0) ApplyTarget3(pImage);
  if (m_uTarget == 9 && m_bSwizzle) ApplyTarget9(pImage);
}

void XCustomizeTexturesAction::CustomizeStage(XTextureStage* pStage) {
  if (m_bRemapFilters) {
    pStage->m_MagFilter = GetFilter(m_MagFilterMap, pStage->m_MagFilter);
    pStage->m_MinFilter = GetFilter(m_MinFilterMap, pStage->m_MinFilter);
    pStage->m_MipFilter = GetFilter(m_MipFilterMap, pStage->m_MipFilter);
  }
  if (m_bOverrideAnisotropy) pStage->m_MaxAnisotropy = m_fMaxAnisotropy;
  // The stage is marked when either option is on, even if the values came out the same.
  if (m_bRemapFilters || m_bOverrideAnisotropy) pStage->SetChanged();
}

namespace {

// The downcast holds because these handlers are registered under this action's class id alone.
XCustomizeTexturesAction* XCustomOf(XActionBase* a) {
  return static_cast<XCustomizeTexturesAction*>(XAction::FromBase(a));
}

HRESULT XCustomImage(XActionBase* a, XContainer* p) {
  XCustomOf(a)->CustomizeImage(static_cast<XImage*>(p));
  return S_OK;
}

HRESULT XCustomStage(XActionBase* a, XContainer* p) {
  XCustomOf(a)->CustomizeStage(static_cast<XTextureStage*>(p));
  return S_OK;
}

// Order matters: the image is visited before the mip-map action runs, so levels are not computed
// from texels that are about to change.
HRESULT XCustomTextureMap(XActionBase* a, XContainer* p) {
  XCustomizeTexturesAction* c = XCustomOf(a);
  auto* pMap = static_cast<XTextureMap*>(p);
  c->CustomizeStage(pMap);
  if (pMap->m_Texture != nullptr) QebActionVisit(a, pMap->m_Texture);
  // The filter has been remapped by now, so mapping a mode to kFilterModeNever also turns off the
  // mip-map step for that map.
  if (c->m_bMipMapTextureMaps && pMap->m_MipFilter != kFilterModeNever && c->m_pMipMapAction != nullptr)
    static_cast<IXAction*>(c->m_pMipMapAction)->Apply(pMap);
  return S_OK;
}

// The null row ends the table, so new bindings go above it.
const XActionMethodBinding kXCustomizeTexturesActionMethods[] = {
    {&CLSID_XTextureStage, &XCustomStage, 1, 0},
    {&CLSID_XTextureMap, &XCustomTextureMap, 1, 0},
    {&CLSID_XImage, &XCustomImage, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XCustomizeTexturesActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XCustomizeTexturesAction,
    "XCustomizeTexturesAction_Methods", nullptr, kXCustomizeTexturesActionMethods, 0};

}  // namespace

void XS_RegisterCustomizeTexturesMethods() {
  // Later calls return at once, so the node enters the registry a single time.
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XCustomizeTexturesActionMethodsNode);
}

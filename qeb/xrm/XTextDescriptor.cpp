/*
 * Reads, writes and prepares a text resource, and measures strings against its font. CopyFrom
 * takes the shape and font out of the held group, and BuildUnicodeMap then turns the font's
 * character maps into the sorted map that LookupGlyph searches. Measuring and fitting share one
 * path: a walker yields codes, LookupGlyph makes each a glyph, and the glyph's high byte picks a
 * font page and its low byte an image there. The render-state switches put attributes on the
 * font's pages and record the choice in the flags. Instances come from the pool shared by the
 * whole kind.
 */
#include "qeb/xrm/XTextDescriptor.h"

#include <algorithm>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xmath/XVector2.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xrm/XTextInstance.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"

static const QebClassInfo s_XTextDescriptorInfo = {"XTextDescriptor",
                                                   0,
                                                   sizeof(XTextDescriptor),
                                                   &CLSID_XTextDescriptor,
                                                   &g_XrmUnit,
                                                   0,
                                                   0,
                                                   0,
                                                   nullptr,
                                                   nullptr};
// The descriptor records stand alone (each is its own base), as the base
// descriptor's does.
QebClass XTextDescriptor::c_class(&s_XTextDescriptorInfo, &XTextDescriptor::c_class,
                                  &QebCreateTracked<XTextDescriptor>, kCategoryObject, nullptr);

namespace XTextDescriptorImpl {
// Map entries reserved ahead of the read: more arrive only as they are read.
constexpr uint32_t kReserveLimit = 4096;

// Checked cast for the held objects, which are kept as plain serialisable pointers because a
// stream may deliver any class. Null or an object of another class gives null. No reference is
// added, so the result lives only as long as the slot that holds it.
template <class T>
T* As(IXSerializable* p) {
  return p && p->GetClass()->IsKindOf(&T::c_class) ? static_cast<T*>(XContainerFromUnknown(p)) : nullptr;
}
}  // namespace XTextDescriptorImpl

// The shared render states are static and used by every descriptor, so each constructor's Acquire
// must be matched by exactly one Release in the destructor.
XTextDescriptor::XTextDescriptor() { c_States.Acquire(); }

XTextDescriptor::~XTextDescriptor() {
  Hold(m_pGroup, nullptr);
  Hold(m_pShape, nullptr);
  Hold(m_pMultiTexFont, nullptr);
  c_States.Release();
}

// The one way a held slot changes. The new object gains its reference before the old one loses its
// own, so setting a slot to the object it already holds cannot destroy that object in between.
// Null empties the slot.
void XTextDescriptor::Hold(IXSerializable*& rSlot, IXSerializable* pObject) {
  if (pObject) pObject->AddRef();
  if (rSlot) rSlot->Release();
  rSlot = pObject;
}

XPsShape* XTextDescriptor::GetShape() const { return XTextDescriptorImpl::As<XPsShape>(m_pShape); }

XPsMultiTexFont* XTextDescriptor::GetFont() const {
  return XTextDescriptorImpl::As<XPsMultiTexFont>(m_pMultiTexFont);
}

// Red lands in the top byte and alpha in the lowest: {255, 128, 0, 255} packs to 0xFF8000FF. The
// casts come before the shifts so that a red of 128 or more does not shift into the sign bit of an
// int.
uint32_t XTextDescriptor::PackColour(const uint8_t aColour[4]) {
  return (static_cast<uint32_t>(aColour[0]) << 24) | (static_cast<uint32_t>(aColour[1]) << 16) |
         (static_cast<uint32_t>(aColour[2]) << 8) | aColour[3];
}

// The inverse of PackColour: the shifts run 24, 16, 8, 0, and the cast keeps the low byte of each
// result, so 0xFF8000FF gives back {255, 128, 0, 255}.
void XTextDescriptor::UnpackColour(uint32_t uPacked, uint8_t aColour[4]) {
  for (int i = 0; i < 4; ++i) aColour[i] = static_cast<uint8_t>(uPacked >> (24 - 8 * i));
}

// The order of the fields is the format: SerialiseIn reads the same names in the same sequence, so
// a field added or moved here must change there too. The first failure stops all further writing
// and is returned.
HRESULT XTextDescriptor::SerialiseOut(IXObjectOutputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseOut(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->WriteUint32(m_uTextDescVersion, "TextDescVersion", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pGroup, "TextGroup");
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pShape, "TextShape");
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pMultiTexFont, "TextFont");
  // The count goes out well ahead of the entries it counts, which follow only after the colours.
  if (SUCCEEDED(hr)) hr = pStream->WriteUint32(static_cast<uint32_t>(m_UnicodeMap.size()), "NumChars", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt8(-1, "SceneIndex", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_Flags, "Flags", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteFloat32(m_ShadowX, "ShadowX", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteFloat32(m_ShadowY, "ShadowY", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteBools(&m_CloneShaders, 1, "CloneShaders");
  if (SUCCEEDED(hr)) hr = pStream->WriteUint32(PackColour(m_ForegroundColour), "ForegroundColour", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint32(PackColour(m_BackgroundColour), "BackgroundColour", false);
  for (size_t i = 0; SUCCEEDED(hr) && i < m_UnicodeMap.size(); ++i) {
    hr = pStream->WriteUint16(m_UnicodeMap[i].Index, "Index", false);
    if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_UnicodeMap[i].MappedVal, "MappedVal", false);
    if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_UnicodeMap[i].Unicode, "Unicode", false);
  }
  // Success codes other than 0 are flattened to 0, so callers see either a failure or plain 0.
  return FAILED(hr) ? hr : 0;
}

// Scalar fields and held objects are stored as they are read, so a failure part way leaves those
// already read in place. The colours and the map go through locals and replace the old values only
// once their reads have succeeded.
HRESULT XTextDescriptor::SerialiseIn(IXObjectInputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseIn(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->ReadUint32(&m_uTextDescVersion, "TextDescVersion");
  // Another version is reported but does not stop the read; the fields are taken in the same
  // layout either way.
  QEB_ASSERT(FAILED(hr) || m_uTextDescVersion == kTextDescriptorVersion);
  for (auto [ppSlot, pszName] : {std::pair{&m_pGroup, "TextGroup"}, std::pair{&m_pShape, "TextShape"},
                                 std::pair{&m_pMultiTexFont, "TextFont"}}) {
    if (FAILED(hr)) break;
    IXSerializable* pObject = nullptr;
    hr = pStream->ReadObject(&pObject, pszName, 0);
    // Hold takes a reference of its own, so the one that came with the read is dropped right
    // after. The class is not checked here: a wrong one is kept, and shows as null from GetShape
    // or GetFont.
    Hold(*ppSlot, pObject);
    if (pObject) pObject->Release();
  }
  uint32_t uNumChars = 0;
  int8_t iSceneIndex = -1;
  uint32_t uForeground = 0;
  uint32_t uBackground = 0;
  if (SUCCEEDED(hr)) hr = pStream->ReadUint32(&uNumChars, "NumChars");
  // A count of 65536 still passes, one for each 16-bit code; 65537 is refused.
  if (SUCCEEDED(hr) && uNumChars > kMaxChars) {
    QEB_ASSERT(uNumChars <= kMaxChars && "NumChars out of range");
    return E_FAIL;
  }
  // Read only to step over the field; the value is not kept, and SerialiseOut writes -1 again.
  if (SUCCEEDED(hr)) hr = pStream->ReadInt8(&iSceneIndex, "SceneIndex");
  if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&m_Flags, "Flags");
  if (SUCCEEDED(hr)) hr = pStream->ReadFloat32(&m_ShadowX, "ShadowX");
  if (SUCCEEDED(hr)) hr = pStream->ReadFloat32(&m_ShadowY, "ShadowY");
  if (SUCCEEDED(hr)) hr = pStream->ReadBools(&m_CloneShaders, 1, "CloneShaders");
  if (SUCCEEDED(hr)) hr = pStream->ReadUint32(&uForeground, "ForegroundColour");
  if (SUCCEEDED(hr)) hr = pStream->ReadUint32(&uBackground, "BackgroundColour");
  if (FAILED(hr)) return hr;
  UnpackColour(uForeground, m_ForegroundColour);
  UnpackColour(uBackground, m_BackgroundColour);
  std::vector<UnicodeMapEntry> map;
  map.reserve(std::min(uNumChars, XTextDescriptorImpl::kReserveLimit));
  for (uint32_t i = 0; i < uNumChars; ++i) {
    UnicodeMapEntry entry;
    hr = pStream->ReadUint16(&entry.Index, "Index");
    if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&entry.MappedVal, "MappedVal");
    if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&entry.Unicode, "Unicode");
    if (FAILED(hr)) return hr;
    map.push_back(entry);
  }
  m_UnicodeMap = std::move(map);
  return 0;
}

// Only the flags come from pOther. The shape and font are looked up in this descriptor's own
// group, which must therefore be set before the call.
HRESULT XTextDescriptor::CopyFrom(XBaseResourceDescriptor* pOther) {
  QEB_ASSERT(pOther && pOther->GetType() == kRDT_Text);
  if (!pOther || pOther->GetType() != kRDT_Text) return E_FAIL;
  SetLoaded(true);
  m_Flags = static_cast<XTextDescriptor*>(pOther)->m_Flags;
  // The template shape is the group's only child; anything else is reported
  // and leaves the shape and font as they were.
  XContainer* pChildContainer = OnlyChildOf(m_pGroup);
  if (!pChildContainer) return E_FAIL;
  auto* pChildObject = static_cast<IXSerializable*>(pChildContainer);
  XPsShape* pShape = XTextDescriptorImpl::As<XPsShape>(pChildObject);
  IXSerializable* pShader = nullptr;
  if (pShape && pShape->m_pShader) pShader = static_cast<IXSerializable*>(pShape->m_pShader);
  if (!pShape || !XTextDescriptorImpl::As<XPsMultiTexFont>(pShader)) {
    QEB_ASSERT(pShape && XTextDescriptorImpl::As<XPsMultiTexFont>(pShader));
    return E_FAIL;
  }
  // Both objects have been checked by now, so shape and font change together and the font is
  // always the shader of the held shape. Each slot takes its own reference beside the group's.
  Hold(m_pShape, pChildObject);
  Hold(m_pMultiTexFont, pShader);
  return 0;
}

HRESULT XTextDescriptor::Load() { return LoadOnce(); }

HRESULT XTextDescriptor::PostLoad() { return PostLoadWhenLoaded(); }

// Afterwards the typed getters answer null, so kerning is 0 and Advance reports and gives 0.
// LookupGlyph goes on working, since the map is not touched.
HRESULT XTextDescriptor::ReleaseData() {
  const bool m_bLoaded = IsLoaded();  // the report names the state
  QEB_ASSERT(m_bLoaded);
  SetLoaded(false);
  Hold(m_pShape, nullptr);
  Hold(m_pMultiTexFont, nullptr);
  Hold(m_pGroup, nullptr);
  return 0;
}

// The single instantiation that the header's extern template declaration refers to; without it the
// pool's members would be undefined at link time.
template class XResourceKindPool<XTextInstance, kRDT_Text>;

HRESULT XTextDescriptor::SetMaxInstances(uint32_t uCount) {
  if (uCount == GetPool().GetMaxInstances()) return 0;
  return GetPool().SetMaxInstances(uCount);
}

HRESULT XTextDescriptor::CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) {
  // These locals carry the names that the assertion text shows. An exhausted pool is reported
  // here, but the outcome is still decided by CreatePooledInstance.
  const uint32_t c_uAvailableInstances = GetPool().GetNumFreeInstances();
  const uint32_t c_uInstanceListSize = GetPool().GetMaxInstances();
  QEB_ASSERT((c_uAvailableInstances > 0) && (c_uAvailableInstances <= c_uInstanceListSize));
  return CreatePooledInstance(GetPool(), rpInstance, pszLayerNames, bRealtime);
}

HRESULT XTextDescriptor::DestroyInstance(XResourceInstance* pInstance) {
  return DestroyPooledInstance(GetPool(), pInstance);
}

int32_t XTextDescriptor::GetFirstInstancePosition() const { return FirstPooledPosition(GetPool()); }

XResourceInstance* XTextDescriptor::GetNextInstance(int32_t& rPos) const {
  return NextPooledInstance(GetPool(), rPos);
}

// -- Glyphs and measuring ------------------------------------------------------------------

namespace XTextDescriptorImpl {
// Null for a missing font, a page number past the list or an entry of another class, so callers
// need just one test before reading the page's arrays.
XPsMultiTexFontPage* Page(XPsMultiTexFont* pFont, uint32_t uPage) {
  if (!pFont || uPage >= XSListCount(pFont->m_FontPages)) return nullptr;
  XContainer* p = XSListEntry(pFont->m_FontPages, uPage);
  return p && p->GetClass()->IsKindOf(&XPsMultiTexFontPage::c_class) ? static_cast<XPsMultiTexFontPage*>(p)
                                                                     : nullptr;
}

// Walks UTF-8 text up to pEnd (or its zero), one code at a time.
struct Utf8Walk {
  const char* p;
  const char* pEnd;
  uint32_t uLastBytes = 0;
  bool operator()(uint32_t& rCode) {
    if (!p || (pEnd && p >= pEnd) || *p == '\0') return false;
    rCode = QebUtf8Decode(p, &uLastBytes);
    // A decode that consumes nothing ends the text; otherwise the pointer would stand still and
    // the caller's loop would never finish.
    if (uLastBytes == 0) return false;
    p += uLastBytes;
    return true;
  }
};

// Hands out one 16-bit unit at a time without joining surrogate pairs, so such a pair gives two
// codes, each looked up by itself. The step counts as 1, which makes FitRun's answer a number of
// units, not bytes.
struct WideWalk {
  const char16_t* p;
  const char16_t* pEnd;
  uint32_t uLastBytes = 0;
  bool operator()(uint32_t& rCode) {
    if (!p || (pEnd && p >= pEnd) || *p == 0) return false;
    rCode = *p++;
    uLastBytes = 1;
    return true;
  }
};
}  // namespace XTextDescriptorImpl

// A binary search, so the map must be sorted by Unicode. BuildUnicodeMap leaves it so; SerialiseIn
// keeps the stream's order, and anyone editing through GetUnicodeMap must keep it sorted. Of
// entries with the same code the first is found.
uint16_t XTextDescriptor::LookupGlyph(uint32_t uCode) const {
  QEB_ASSERT(!m_UnicodeMap.empty() && "m_pUnicodeMap != 0");
  auto find = [this](uint32_t uKey) -> const UnicodeMapEntry* {
    const auto it = std::lower_bound(m_UnicodeMap.begin(), m_UnicodeMap.end(), uKey,
                                     [](const UnicodeMapEntry& e, uint32_t k) { return e.Unicode < k; });
    return it != m_UnicodeMap.end() && it->Unicode == uKey ? &*it : nullptr;
  };
  if (const UnicodeMapEntry* p = find(uCode)) return p->MappedVal;
  if (const UnicodeMapEntry* p = find('?')) return p->MappedVal;
  return 0;
}

float XTextDescriptor::GetKerning(uint16_t uFirst, uint16_t uSecond) const {
  XPsMultiTexFont* pFont = GetFont();
  if (!pFont) return 0.0f;
  // The kerning array is flat triples of first glyph, second glyph and amount; a leftover of one
  // or two values is ignored. The amount is a signed number of 1/256 units: 0xFF80 is -128, which
  // gives -0.5. The first matching pair wins.
  const uint32_t uCount = XArrayCount<uint16_t>(pFont->m_Kerning) / 3;
  const uint16_t* pKerning = XArrayData<uint16_t>(pFont->m_Kerning);
  for (uint32_t i = 0; i < uCount; ++i)
    if (pKerning[3 * i] == uFirst && pKerning[3 * i + 1] == uSecond)
      return static_cast<float>(static_cast<int16_t>(pKerning[3 * i + 2])) / 256.0f;
  return 0.0f;
}

// Glyph 0x0203 is image 3 of page 2.
float XTextDescriptor::Advance(uint16_t uGlyph) const {
  XPsMultiTexFontPage* pPage = XTextDescriptorImpl::Page(GetFont(), uGlyph >> 8);
  if (!pPage) {
    QebAssertFailed(__FILE__, __LINE__, "Invalid page index");
    return 0.0f;
  }
  const uint32_t uImage = uGlyph & 0xFFu;
  if (uImage >= XArrayCount<float>(pPage->m_Advances)) {
    QebAssertFailed(__FILE__, __LINE__, "Invalid character index");
    return 0.0f;
  }
  return XArrayData<float>(pPage->m_Advances)[uImage];
}

// Each step adds the kerning with the previous glyph, then the glyph's own advance. With advances
// 10 and 12 and a kerning of -0.5 between the two, the width is 21.5, plus any kerning of glyph 0
// with the first. Empty text gives 0.
template <class TNext>
float XTextDescriptor::MeasureRun(TNext next) const {
  float fWidth = 0.0f;
  uint16_t uPrevious = 0;
  uint16_t uGlyph = 0;
  while (next(uGlyph)) {
    fWidth += GetKerning(uPrevious, uGlyph);
    fWidth += Advance(uGlyph);
    uPrevious = uGlyph;
  }
  return fWidth;
}

// Glyph 0 is an ordinary glyph and does not end the run, so pLast must be a real end, one past the
// last glyph.
float XTextDescriptor::MeasureGlyphs(const uint16_t* pFirst, const uint16_t* pLast) const {
  const uint16_t* p = pFirst;
  return MeasureRun([&](uint16_t& rGlyph) {
    if (!p || p >= pLast) return false;
    rGlyph = *p++;
    return true;
  });
}

float XTextDescriptor::MeasureUtf8(const char* pText, const char* pEnd) const {
  XTextDescriptorImpl::Utf8Walk walk{pText, pEnd};
  return MeasureRun([&](uint16_t& rGlyph) {
    uint32_t uCode = 0;
    if (!walk(uCode)) return false;
    rGlyph = LookupGlyph(uCode);
    return true;
  });
}

float XTextDescriptor::MeasureWide(const char16_t* pText, const char16_t* pEnd) const {
  XTextDescriptorImpl::WideWalk walk{pText, pEnd};
  return MeasureRun([&](uint16_t& rGlyph) {
    uint32_t uCode = 0;
    if (!walk(uCode)) return false;
    rGlyph = LookupGlyph(uCode);
    return true;
  });
}

// Sums scaled glyph widths until the next character would pass the limit. With glyph 0 being 64
// high and a drawing height of 32, a glyph 40 wide adds 20: a limit of 50 fits two, as the third
// reaches 60. A width equal to the limit still fits. What is counted is the walker's uLastBytes,
// so the walker decides the unit of the answer.
template <class TWalk>
uint32_t XTextDescriptor::FitRun(TWalk walk, float fMaxWidth, float fHeight, bool bSkipPrivate) const {
  XPsMultiTexFont* pFont = GetFont();
  const uint32_t uNumCharacterPages = pFont ? XSListCount(pFont->m_FontPages) : 0;
  XPsMultiTexFontPage* pFirstPage = XTextDescriptorImpl::Page(pFont, 0);
  const XVector2f* pFirstSizes = pFirstPage ? XArrayData<XVector2f>(pFirstPage->m_GlyphSizes) : nullptr;
  // A font without glyph 0's height fits at the height as given.
  const float fReference = pFirstSizes && pFirstSizes[0].y > 0.0f ? pFirstSizes[0].y : 1.0f;
  float fWidth = 0.0f;
  uint32_t uCount = 0;
  uint32_t uCode = 0;
  while (walk(uCode)) {
    const uint16_t uGlyph = LookupGlyph(uCode);
    const uint32_t uFontPage = uGlyph >> 8;
    QEB_ASSERT(uFontPage < uNumCharacterPages);
    XPsMultiTexFontPage* pPage = XTextDescriptorImpl::Page(pFont, uFontPage);
    const uint32_t uImage = uGlyph & 0xFFu;
    const bool bKnown = pPage && uImage < XArrayCount<XVector2f>(pPage->m_GlyphSizes);
    // A glyph the page lacks, or a skipped one, adds no width but is still counted below.
    if (bKnown && !(bSkipPrivate && uGlyph >= 0xF000))
      fWidth += XArrayData<XVector2f>(pPage->m_GlyphSizes)[uImage].x * fHeight / fReference;
    if (fMaxWidth < fWidth) return uCount;
    uCount += walk.uLastBytes;
  }
  return uCount;
}

uint32_t XTextDescriptor::FitUtf8(const char* pText, float fMaxWidth, float fHeight) const {
  // The base walker has already moved on by the true byte length, so overwriting uLastBytes with 1
  // changes only what FitRun adds up: characters instead of bytes.
  struct Characters : XTextDescriptorImpl::Utf8Walk {
    bool operator()(uint32_t& rCode) {
      const bool b = Utf8Walk::operator()(rCode);
      uLastBytes = 1;
      return b;
    }
  } walk{{pText, nullptr}};
  return FitRun(walk, fMaxWidth, fHeight, false);
}

uint32_t XTextDescriptor::FitUtf8Bytes(const char* pText, float fMaxWidth, float fHeight) const {
  return FitRun(XTextDescriptorImpl::Utf8Walk{pText, nullptr}, fMaxWidth, fHeight, false);
}

uint32_t XTextDescriptor::FitWide(const char16_t* pText, float fMaxWidth, float fHeight) const {
  return FitRun(XTextDescriptorImpl::WideWalk{pText, nullptr}, fMaxWidth, fHeight, true);
}

// -- Render states and the map --------------------------------------------------------------

namespace XTextDescriptorImpl {
// Without the required object the call is reported and the flag stays as it was. Otherwise the
// flag is recorded even if there is no font or attribute to apply, so with a shape but no
// multi-page font SetZWrite and SetDepthTest change just the flag and succeed.
HRESULT SwitchOnPages(XPsMultiTexFont* pFont, bool bHave, const char* pszWhat, XAttribute* pAttribute,
                      uint16_t& rFlags, uint16_t uBit, bool bOn) {
  if (!bHave) {
    QebAssertFailed(__FILE__, __LINE__, pszWhat);
    return E_FAIL;
  }
  if (pFont && pAttribute) pFont->SetAttributeOnPages(pAttribute);
  rFlags = static_cast<uint16_t>(bOn ? (rFlags | uBit) : (rFlags & ~uBit));
  return 0;
}
}  // namespace XTextDescriptorImpl

HRESULT XTextDescriptor::SetZWrite(bool bEnable) {
  return XTextDescriptorImpl::SwitchOnPages(GetFont(), m_pShape != nullptr, "m_pShape != 0", c_States.GetZWrite(bEnable),
                                            m_Flags, kFlagZWrite, bEnable);
}

HRESULT XTextDescriptor::SetDepthTest(bool bLessEqual) {
  return XTextDescriptorImpl::SwitchOnPages(GetFont(), m_pShape != nullptr, "m_pShape != 0",
                                            c_States.GetDepthTest(bLessEqual), m_Flags, kFlagDepthLessEqual,
                                            bLessEqual);
}

HRESULT XTextDescriptor::SetAdditiveBlend(bool bAdditive) {
  return XTextDescriptorImpl::SwitchOnPages(GetFont(), GetFont() != nullptr, "m_pMultiTexFont != 0",
                                            c_States.GetBlend(bAdditive), m_Flags, kFlagAdditive, bAdditive);
}

// Makes a fresh attribute on each call because the offsets are free values, unlike the on/off
// states that come from the shared set. Nothing is recorded in the flags.
HRESULT XTextDescriptor::SetPolygonOffset(float fZOffset, float fZSlopeScale) {
  XPsMultiTexFont* pFont = GetFont();
  if (!pFont) return E_FAIL;
  XPolygonOffset* pOffset = XSNewContainer<XPolygonOffset>();
  if (!pOffset) return E_OUTOFMEMORY;
  pOffset->m_ZOffset = fZOffset;
  pOffset->m_ZSlopeScale = fZSlopeScale;
  pFont->SetAttributeOnPages(pOffset);
  // Gives up the creation reference once the pages have been handed the offset.
  pOffset->Release();
  return 0;
}

HRESULT XTextDescriptor::BuildUnicodeMap() {
  const bool m_bLoaded = IsLoaded();  // the report names the state
  QEB_ASSERT(m_bLoaded);
  XPsMultiTexFont* pFont = GetFont();
  QEB_ASSERT(pFont && "m_pMultiTexFont");
  // Cleared before the font is tested, so a failed rebuild leaves an empty map and not the entries
  // of an earlier font.
  m_UnicodeMap.clear();
  if (!pFont) return E_FAIL;
  const uint32_t uCharacters = XArrayCount<uint16_t>(pFont->m_CharacterMap);
  const uint16_t* pCharacterMap = XArrayData<uint16_t>(pFont->m_CharacterMap);
  const uint32_t uPageCount = XSListCount(pFont->m_FontPages);
  std::vector<UnicodeMapEntry> map;
  map.reserve(uCharacters ? uCharacters - 1 : 0);
  // Entry 0 of the font's character map is left out, which is also why the reserve is one less
  // than the count.
  for (uint32_t i = 1; i < uCharacters; ++i) {
    const uint16_t uMapped = pCharacterMap[i];
    const uint32_t uPage = uMapped >> 8;
    const uint32_t uImage = uMapped & 0xFFu;
    QEB_ASSERT(uPage < uPageCount);
    XPsMultiTexFontPage* pPage = XTextDescriptorImpl::Page(pFont, uPage);
    const uint32_t uNumImages = pPage ? XArrayCount<uint16_t>(pPage->m_CharacterMap) : 0;
    QEB_ASSERT(uImage < uNumImages);
    // A character whose glyph the font lacks is left out rather than read
    // past its page's map.
    if (uImage >= uNumImages) continue;
    // The code comes from the page's map, not from i. If the font's map holds 0x0103 at 5 and page
    // 1's map holds 0x41 at 3, the entry is Unicode 0x41, MappedVal 0x0103, Index 5.
    map.push_back(UnicodeMapEntry{XArrayData<uint16_t>(pPage->m_CharacterMap)[uImage], uMapped,
                                  static_cast<uint16_t>(i)});
  }
  // Gives LookupGlyph the order it searches by. Being stable, the sort keeps entries of the same
  // code in index order, so the one with the lowest index is the one found.
  std::stable_sort(map.begin(), map.end(),
                   [](const UnicodeMapEntry& a, const UnicodeMapEntry& b) { return a.Unicode < b.Unicode; });
  m_UnicodeMap = std::move(map);
  return 0;
}

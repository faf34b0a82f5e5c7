/*
 * Lays out a line of text as sprites, one per glyph, and keeps their colours, gradient, scrolling
 * and shader values. Initialise clones the shape of a text descriptor, takes hold of its font and
 * swaps in a sprite set of its own, so it must succeed before text can be set. Text then becomes
 * glyph numbers in m_Glyphs, and RebuildGlyphs turns these into sprite frames, positions and
 * sizes. With a shadow on, the sprite arrays hold n shadow sprites followed by n text sprites, a
 * split the layout, colour and scroll code all depend on. The unshifted layout is also kept in
 * m_GlyphPositions and m_GlyphSizes, from which UpdateScroll works out each scroll step afresh.
 */
#include "qeb/xrm/XTextInstance.h"
#include "qeb/xs/XShader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xmath/XCoord.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XSpriteArrays.h"
#include "qeb/xrm/XTextDescriptor.h"
#include "qeb/xs/XAttribute.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsProg.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XPsShape.h"
#include "qeb/xs/XPsTexture.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSpriteSet.h"
#include "qeb/xs/XUniform.h"

namespace XTextInstanceImpl {
// Checked downcast: a null pointer or an object of an unrelated class gives null, so callers need
// just one test.
template <class T>
T* As(XContainer* p) {
  return p && p->GetClass()->IsKindOf(&T::c_class) ? static_cast<T*>(p) : nullptr;
}

// Nulling the pointer makes a second call harmless, which ReleaseParts relies on because several
// paths reach it.
template <class T>
void ReleaseAndNull(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Puts an object into a reference member, taking a reference of its own.
template <class TSlot>
void Hold(TSlot*& rSlot, XContainer* pObject) {
  // The new object gains its reference before the old one is released, so storing the object
  // already in the slot can't destroy it halfway.
  if (pObject) pObject->AddRef();
  if (rSlot) rSlot->Release();
  rSlot = static_cast<TSlot*>(pObject);
}

// Null for a missing font, a page number past the end of the list, or an entry of another class.
XPsMultiTexFontPage* Page(XPsMultiTexFont* pFont, uint32_t uPage) {
  return pFont && uPage < XSListCount(pFont->m_FontPages) ? As<XPsMultiTexFontPage>(XSListEntry(pFont->m_FontPages, uPage))
                                                          : nullptr;
}

// An index past the end gives a zero value, which is how glyphs without metrics end up with no
// size and no advance.
template <class T>
T Element(QebArray* pArray, uint32_t uIndex) {
  return uIndex < XArrayCount<T>(pArray) ? XArrayData<T>(pArray)[uIndex] : T{};
}

// The metrics of one glyph on its page (zero for a page or image the font
// lacks).
struct GlyphMetrics {
  XVector2f bearing;
  XVector2f size;
  float fAdvance = 0.0f;
  bool bIgnoreRecolouring = false;
};

// A glyph number packs two indices: the high byte is the font page, the low byte the image on that
// page. Glyph 0x0141, for example, is image 0x41 on page 1.
GlyphMetrics Metrics(XPsMultiTexFont* pFont, uint16_t uGlyph) {
  GlyphMetrics metrics;
  XPsMultiTexFontPage* pPage = Page(pFont, uGlyph >> 8);
  if (!pPage) return metrics;
  const uint32_t uImage = uGlyph & 0xFFu;
  metrics.bearing = Element<XVector2f>(pPage->m_Bearings, uImage);
  metrics.size = Element<XVector2f>(pPage->m_GlyphSizes, uImage);
  metrics.fAdvance = Element<float>(pPage->m_Advances, uImage);
  metrics.bIgnoreRecolouring = pPage->m_IgnoreRecoloring != 0;
  return metrics;
}

// The number of characters of UTF-8 text: its bytes that are not
// continuation bytes.
uint32_t CountCharacters(const char* p, const char* pEnd) {
  uint32_t n = 0;
  // Stops at pEnd or at a zero byte, whichever comes first. The bytes 61 C3 A9 count as two
  // characters, since A9 has the top bits 10 of a continuation byte.
  for (; p < pEnd && *p; ++p)
    if ((static_cast<uint8_t>(*p) & 0xC0u) != 0x80u) ++n;
  return n;
}
}  // namespace XTextInstanceImpl

XTextInstance::XTextInstance() { ++c_uConstructed; }

XTextInstance::~XTextInstance() {
  QEB_ASSERT(m_uRefs == 0);
  ReleaseParts();
  --c_uConstructed;
}

// Shared by the destructor, FreeToPool and Initialise, including the failure path of the latter.
// The pointers are null afterwards, so these may follow one another.
void XTextInstance::ReleaseParts() {
  XTextInstanceImpl::ReleaseAndNull(m_pShape);
  XTextInstanceImpl::ReleaseAndNull(m_pFont);
  XTextInstanceImpl::ReleaseAndNull(m_pMultiPageSpriteSet);
}

// Null when there is no descriptor or it is of another kind. RebuildGlyphs and AppendText fail in
// that case, and the width measures give 0.
XTextDescriptor* XTextInstance::TextDescriptor() const {
  return m_pDescriptor && m_pDescriptor->GetClass()->IsKindOf(&XTextDescriptor::c_class)
             ? static_cast<XTextDescriptor*>(m_pDescriptor)
             : nullptr;
}

HRESULT XTextInstance::Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames, bool bRealtime) {
  using namespace XTextInstanceImpl;
  XGraphBasedInstance::Initialise(pDescriptor, pszLayerNames, bRealtime);
  QEB_ASSERT(pDescriptor != 0);
  if (!pDescriptor) return E_FAIL;
  QEB_ASSERT(pDescriptor->GetType() == kRDT_Text);
  QEB_ASSERT(pDescriptor->IsLoaded());
  if (!pDescriptor->GetClass()->IsKindOf(&XTextDescriptor::c_class)) return E_FAIL;
  auto* pDesc = static_cast<XTextDescriptor*>(pDescriptor);
  SetDescriptor(pDesc);
  // An instance may be initialised again after use, so the glyphs and parts of its last use go
  // first.
  m_Glyphs.clear();
  ReleaseParts();
  const XString strName = XString("Instance-T-") + pDesc->GetId();
  if (!BuildRootGroup(strName.c_str(), false)) return E_FAIL;

  m_pMultiPageSpriteSet = XSNewContainer<XMultiPageSpriteSet>();
  if (!m_pMultiPageSpriteSet) return E_FAIL;
  if (pDesc->m_Flags & XTextDescriptor::kFlagRenderHints) m_pMultiPageSpriteSet->m_RenderHints = 1;

  XPsShape* pTemplate = pDesc->GetShape();
  XContainer* pCopy = pTemplate ? pTemplate->Clone() : nullptr;
  // This reference becomes the one m_pShape owns if the clone proves to be a shape.
  if (pCopy) pCopy->AddRef();
  m_pShape = As<XPsShape>(pCopy);
  XPsMultiTexFont* pFont = m_pShape ? As<XPsMultiTexFont>(m_pShape->m_pShader) : nullptr;
  if (!m_pShape || !pFont) {
    QEB_ASSERT(pFont && "the text shape's shader is a multi-page font");
    // A clone that isn't a shape has no other owner, so it is released here. If it is a shape,
    // ReleaseParts drops it through m_pShape, and releasing it here too would be once too often.
    if (pCopy && !m_pShape) pCopy->Release();
    ReleaseParts();
    return E_FAIL;
  }
  Hold(m_pFont, pFont);
  m_bHasTwoColourUniforms = false;
  // Only descriptors that ask for cloned shaders get private pages and uniforms. SetTwoColours
  // refuses to work on the others.
  if (pDesc->m_CloneShaders) {
    XPsMultiTexFont* pOwn = CopyFont();
    if (pOwn) {
      // Every page gets its own copy; the first page's uniforms are copied
      // once and shared by all the page copies.
      std::vector<XUniformInstance*> uniforms;
      const uint32_t uPages = XSListCount(pOwn->m_FontPages);
      for (uint32_t uPage = 0; uPage < uPages; ++uPage) {
        XPsMultiTexFontPage* pPage = Page(pOwn, uPage);
        XContainer* pPageCopy = pPage ? pPage->Clone() : nullptr;
        if (!pPageCopy) continue;
        pPageCopy->AddRef();
        auto* pNewPage = static_cast<XPsMultiTexFontPage*>(pPageCopy);
        if (uPage == 0) {
          for (uint32_t u = 0; u < XSListCount(pPage->m_Uniforms); ++u) {
            XUniformInstance* pUniform = As<XUniformInstance>(XSListEntry(pPage->m_Uniforms, u));
            QEB_ASSERT(pUniform != 0);
            XContainer* pUniformCopy = pUniform ? pUniform->Clone() : nullptr;
            auto* pNewUniform = static_cast<XUniformInstance*>(pUniformCopy);
            if (pNewUniform) {
              pNewUniform->AddRef();
              // The uniform's contents are cloned as well as the uniform itself, because
              // SetTwoColours writes into that contents object.
              if (pUniform->m_Contents) {
                XContainer* pContents = pUniform->m_Contents->Clone();
                if (pContents) pContents->AddRef();
                if (pNewUniform->m_Contents) pNewUniform->m_Contents->Release();
                pNewUniform->m_Contents = static_cast<XUniform*>(pContents);
              }
            }
            // A uniform that couldn't be cloned is stored as null, so that the position in this
            // list still matches the index in the page's uniform list.
            uniforms.push_back(pNewUniform);
          }
        }
        // Bounded by both lists, as a later page may have fewer uniforms than the first. Null
        // entries leave the uniform the page copy already has.
        for (uint32_t u = 0; u < uniforms.size() && u < XSListCount(pNewPage->m_Uniforms); ++u)
          if (uniforms[u])
            XMFImpl::SetInterface(pNewPage, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                                  static_cast<IXSerializable*>(static_cast<XContainer*>(uniforms[u])), u);
        pNewPage->SetChanged();
        pOwn->SetAt(pNewPage, uPage);
        pNewPage->Release();
      }
      // Drops the references taken while copying, leaving the uniforms to the pages that use them.
      for (XUniformInstance* p : uniforms)
        if (p) p->Release();
      m_bHasTwoColourUniforms = true;
    }
  }
  // The shape now draws this instance's sprite set in place of the geometry it was cloned with, so
  // layout changes reach the screen through m_pMultiPageSpriteSet.
  Hold(m_pShape->m_pGeometry, m_pMultiPageSpriteSet);
  XMFImpl::AppendInterface(m_pRootGroup, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(m_pShape)));
  AttachRecordedLayers();
  SetVisibleBit(true);
  m_pOwner = nullptr;
  m_bTransformInSync = 1;
  m_uLayoutFlags = 0;
  // The shadow state starts from the descriptor, and SetShadow can change it later. It decides how
  // many sprites the next RebuildGlyphs makes.
  m_uStateBits = (pDesc->m_Flags & XTextDescriptor::kFlagShadow) ? kStateShadow : 0;
  m_bInitialised = true;
  ++c_uInitialised;
  return 0;
}

// Replaces the font in both places that refer to it, the shape's shader slot and m_pFont, which
// must stay the same object: layout reads one while drawing uses the other. Needs a valid
// m_pShape. On a failed clone the old font stays in place and the result is null.
XPsMultiTexFont* XTextInstance::CopyFont() {
  XContainer* pCopy = m_pFont ? m_pFont->Clone() : nullptr;
  if (!pCopy) return nullptr;
  pCopy->AddRef();
  XTextInstanceImpl::Hold(m_pShape->m_pShader, pCopy);
  XTextInstanceImpl::Hold(m_pFont, pCopy);
  // The two slots now hold a reference each, so the temporary one taken above is given back.
  pCopy->Release();
  return m_pFont;
}

uint8_t XTextInstance::GetSectionId() const {
  QEB_ASSERT(m_pDescriptor != 0);
  return m_pDescriptor ? m_pDescriptor->GetSectionId() : 0;
}

HRESULT XTextInstance::OnFinalRelease() {
  // The result is saved first because the object is not touched again once it has been handed to
  // the manager.
  const HRESULT hr = XGraphBasedInstance::OnFinalRelease();
  XGraphicalResourceManager::FreeReleasedInstance(this);
  return hr;
}

HRESULT XTextInstance::FreeToPool() {
  ReturnToDescriptor();
  // The flag keeps the count right if this runs for an instance that never finished Initialise, or
  // runs twice.
  if (m_bInitialised) --c_uInitialised;
  m_bInitialised = false;
  ReleaseParts();
  m_Text = "";
  // Swapping with an empty vector gives the memory back, whereas clear() would keep the capacity
  // while the instance sits unused.
  std::vector<uint16_t>().swap(m_Glyphs);
  std::vector<XVector2f>().swap(m_GlyphPositions);
  std::vector<XVector2f>().swap(m_GlyphSizes);
  return 0;
}

HRESULT XTextInstance::SetPosition(const XVector3f& v, bool bForce) {
  // The first position skips the distance test, so that even one close to the initial m_Position
  // is applied.
  if (m_bFirstPosition) {
    m_bFirstPosition = false;
  } else {
    if (bForce) return XGraphBasedInstance::SetPosition(v, bForce);
    // A move under half a unit on all three axes is dropped and m_Position stays as it was. The
    // next move is measured from that same old position: two steps of 0.3 along x add up to 0.6,
    // so the second one goes through.
    if (std::fabs(v.x - m_Position.x) < 0.5f && std::fabs(v.y - m_Position.y) < 0.5f &&
        std::fabs(v.z - m_Position.z) < 0.5f)
      return 0;
  }
  MarkGeometryChanged();
  return XGraphBasedInstance::SetPosition(v, bForce);
}

void XTextInstance::MarkGeometryChanged() {
  if (m_pMultiPageSpriteSet) m_pMultiPageSpriteSet->SetChanged();
}

uint32_t XTextInstance::SpriteCount() const {
  const uint32_t n = static_cast<uint32_t>(m_Glyphs.size());
  // Five glyphs need five sprites, or ten with a shadow.
  return HasShadow() ? 2 * n : n;
}

// -- Text ---------------------------------------------------------------------------------

HRESULT XTextInstance::SetText(const char* pszText, bool bForce) {
  QEB_ASSERT(pszText != 0 && "pText != 0");
  if (!pszText) return E_INVALIDARG;
  // The same text again costs nothing unless forced. A forced call repeats the glyph lookup and
  // the layout.
  if (!bForce && m_Text == pszText) return 0;
  m_Text = pszText;
  XTextDescriptor* pDesc = TextDescriptor();
  const char* pEnd = pszText + std::strlen(pszText);
  // Counted before decoding so that m_Glyphs gets its final size at once. The loop below starts a
  // character at the same bytes as the count does, which keeps the two in step.
  const uint32_t uGlyphCount = XTextInstanceImpl::CountCharacters(pszText, pEnd);
  m_Glyphs.assign(uGlyphCount, 0);
  // One glyph per lead byte: a broken sequence still gives one character.
  uint32_t uCharIndex = 0;
  for (const char* p = pszText; p < pEnd && uCharIndex < uGlyphCount;) {
    // The loop moves on byte by byte and passes over continuation bytes here, so it needs no
    // sequence length from the decoder.
    if ((static_cast<uint8_t>(*p) & 0xC0u) == 0x80u) {
      ++p;
      continue;
    }
    const char16_t uCode = QebUtf8Decode(p, nullptr);
    m_Glyphs[uCharIndex++] = pDesc ? pDesc->LookupGlyph(uCode) : 0;
    ++p;
  }
  QEB_ASSERT(uCharIndex == uGlyphCount);
  return RebuildGlyphs();
}

// Makes one glyph for each 16-bit unit up to the terminating zero, so a surrogate pair yields two.
HRESULT XTextInstance::SetTextWide(const char16_t* pText) {
  QEB_ASSERT(pText != 0 && "pText != 0");
  if (!pText) return E_INVALIDARG;
  XTextDescriptor* pDesc = TextDescriptor();
  m_Glyphs.clear();
  for (const char16_t* p = pText; *p; ++p) m_Glyphs.push_back(pDesc ? pDesc->LookupGlyph(*p) : 0);
  return RebuildGlyphs();
}

// Adds a run behind the glyphs already present, with its own scale and colour, and leaves rPen
// after the last advance so the next run can carry on from there. A null pEnd means the text runs
// to its terminating zero. Unlike RebuildGlyphs it applies no alignment and no shadow.
HRESULT XTextInstance::AppendText(const char* pBegin, const char* pEnd, XCoord3f& rPen, const XVector2f& scale,
                                  const XColor4ub& colour, uint32_t* puAdded) {
  XTextDescriptor* pDesc = TextDescriptor();
  if (!pDesc || !m_pMultiPageSpriteSet || !pBegin) return E_FAIL;
  const size_t uFirst = m_Glyphs.size();
  for (const char* p = pBegin; (!pEnd || p < pEnd) && *p;) {
    uint32_t uBytes = 0;
    const char16_t uCode = QebUtf8Decode(p, &uBytes);
    // A decoder that consumes nothing would keep the loop on the same byte forever.
    if (uBytes == 0) break;
    m_Glyphs.push_back(pDesc->LookupGlyph(uCode));
    p += uBytes;
  }
  const uint32_t uTotal = static_cast<uint32_t>(m_Glyphs.size());
  if (puAdded) *puAdded = static_cast<uint32_t>(uTotal - uFirst);
  XMultiPageSpriteSet* pSet = m_pMultiPageSpriteSet;
  // The arrays grow to the new total but the loop below fills only the entries from uFirst on, so
  // the earlier runs depend on the resize keeping their entries.
  const XArrayView<uint16_t> frames = XArrayResize<uint16_t>(pSet->m_FrameNumber, uTotal);
  const XArrayView<XCoord3f> positions = XArrayResize<XCoord3f>(pSet->m_Position, uTotal);
  const XArrayView<XVector2f> sizes = XArrayResize<XVector2f>(pSet->m_Size, uTotal);
  const XArrayView<XColor4ub> colours = XArrayResize<XColor4ub>(pSet->m_Color, uTotal);
  if (uTotal && (!frames.pData || !positions.pData || !sizes.pData || !colours.pData)) return E_OUTOFMEMORY;
  const XVector2f designScale = m_pFont ? m_pFont->m_DesignScale : XVector2f{};
  // Starts at 0 for each run, so the first glyph is not kerned against the last glyph of the run
  // before it.
  uint16_t uPrevious = 0;
  for (uint32_t k = static_cast<uint32_t>(uFirst); k < uTotal; ++k) {
    const uint16_t uGlyph = m_Glyphs[k];
    const XTextInstanceImpl::GlyphMetrics metrics = XTextInstanceImpl::Metrics(m_pFont, uGlyph);
    rPen.x += pDesc->GetKerning(uPrevious, uGlyph) * scale.x;
    frames[k] = uGlyph;
    positions[k] = XCoord3f{rPen.x + metrics.bearing.x * scale.x, rPen.y + metrics.bearing.y * scale.y, rPen.z};
    sizes[k] = XVector2f{designScale.x * metrics.size.x * scale.x, metrics.size.y * designScale.y * scale.y};
    colours[k] = colour;
    rPen.x += metrics.fAdvance * scale.x;
    uPrevious = uGlyph;
  }
  MarkGeometryChanged();
  pSet->m_bSpriteChanged = 1;
  return 0;
}

// The common layout step after a change of text, alignment or shadow. It places glyphs along a pen
// that starts at 0, then shifts the whole line once its length is known. Positions are unscaled;
// m_Scale comes in only where widths and scrolling are worked out.
HRESULT XTextInstance::RebuildGlyphs() {
  XMultiPageSpriteSet* pSet = m_pMultiPageSpriteSet;
  XTextDescriptor* pDesc = TextDescriptor();
  if (!pSet || !pDesc) return E_FAIL;
  const uint32_t n = static_cast<uint32_t>(m_Glyphs.size());
  const bool bShadow = HasShadow();
  const uint32_t m = SpriteCount();
  // 1. The arrays.
  XArrayResize<uint8_t>(pSet->m_Enable, 0);
  const XArrayView<uint16_t> frames = XArrayResize<uint16_t>(pSet->m_FrameNumber, m);
  const XArrayView<XCoord3f> positions = XArrayResize<XCoord3f>(pSet->m_Position, m);
  const XArrayView<XVector2f> sizes = XArrayResize<XVector2f>(pSet->m_Size, m);
  // Resized before the early return for empty text, so that no rectangles of the previous text
  // remain.
  m_GlyphPositions.assign(n, XVector2f{});
  m_GlyphSizes.assign(n, XVector2f{});
  if (m == 0) return 0;
  if (!frames.pData || !positions.pData || !sizes.pData) return E_OUTOFMEMORY;
  // 2. Colours.
  const XColor4ub foreground{pDesc->m_ForegroundColour[0], pDesc->m_ForegroundColour[1],
                             pDesc->m_ForegroundColour[2], pDesc->m_ForegroundColour[3]};
  const XColor4ub background{pDesc->m_BackgroundColour[0], pDesc->m_BackgroundColour[1],
                             pDesc->m_BackgroundColour[2], pDesc->m_BackgroundColour[3]};
  // With a shadow, every rebuild refills the colours from the descriptor. Colours set through
  // SetColour or SetShadowColour must therefore be set again after a new text or layout.
  if (bShadow) {
    const XArrayView<XColor4ub> colours = XArrayResize<XColor4ub>(pSet->m_Color, m);
    for (uint32_t i = 0; i < colours.uCount; ++i) colours[i] = i < n ? background : foreground;
  } else {
    const uint32_t uColours = XArrayCount<XColor4ub>(pSet->m_Color);
    // One colour covers the whole text and m colours give each glyph its own. Another count is
    // left over from a text of different size, such as 10 colours from five shadowed glyphs that
    // now have no shadow, and is replaced by the single foreground colour.
    if (uColours != 0 && uColours != 1 && uColours != m) SetColour(foreground);
  }
  // 3.
  MarkGeometryChanged();
  // 4. The baseline.
  const float fAscent = m_pFont ? m_pFont->m_Ascent : 0.0f;
  const float fDescent = m_pFont ? m_pFont->m_Descent : 0.0f;
  // With ascent 0.7 and descent -0.2 the centred baseline is -0.25. Top alignment gives -0.2,
  // which puts the ascent at 0.5, and bottom alignment gives -0.3, which puts the descent at -0.5.
  float fBaseline = -(fAscent + fDescent) / 2.0f;
  switch (m_uLayoutFlags & 3u) {
    case kVertical_Top: fBaseline = 0.5f - fAscent; break;
    case kVertical_Bottom: fBaseline = -0.5f - fDescent; break;
    default: break;
  }
  // 5. The pen.
  const XVector2f designScale = m_pFont ? m_pFont->m_DesignScale : XVector2f{};
  float fPen = 0.0f;
  uint16_t uPreviousImage = 0;
  for (uint32_t index = 0; index < n; ++index) {
    const uint16_t uGlyph = m_Glyphs[index];
    const uint16_t uImage = static_cast<uint16_t>(uGlyph & 0xFFu);
    const XTextInstanceImpl::GlyphMetrics metrics = XTextInstanceImpl::Metrics(m_pFont, uGlyph);
    fPen += pDesc->GetKerning(uImage, uPreviousImage);
    // Text sprites go behind the n shadow sprites. With n = 5, glyph 2 has its shadow at 2 and its
    // text at 7.
    const uint32_t k = bShadow ? n + index : index;
    frames[k] = uGlyph;
    const XCoord3f position{fPen + metrics.bearing.x, metrics.bearing.y + fBaseline, 0.0f};
    const XVector2f size{metrics.size.x * designScale.x, metrics.size.y * designScale.y};
    positions[k] = position;
    sizes[k] = size;
    if (bShadow) {
      frames[index] = uGlyph;
      sizes[index] = size;
      // Glyphs on a page that ignores recolouring get no offset, so their shadow sprite lies
      // exactly on the text sprite.
      positions[index] = metrics.bIgnoreRecolouring
                             ? position
                             : XCoord3f{position.x + pDesc->m_ShadowX, position.y + pDesc->m_ShadowY, 0.0f};
    }
    // The text position is recorded, not the shadow's, because GetGlyphRect and UpdateScroll work
    // from it.
    m_GlyphPositions[index] = XVector2f{position.x, position.y};
    m_GlyphSizes[index] = size;
    fPen += metrics.fAdvance;
    uPreviousImage = uImage;
  }
  // 6. Horizontal alignment.
  float fShift = 0.0f;
  // The pen now holds the full line length. A length of 6 shifts centred text by -3 and
  // right-aligned text by -6, while left-aligned text stays put.
  switch (m_uLayoutFlags & 0xCu) {
    case 0: fShift = -fPen / 2.0f; break;
    case kHorizontal_Right: fShift = -fPen; break;
    default: break;
  }
  if (fShift != 0.0f) {
    for (uint32_t k = 0; k < m; ++k) positions[k].x += fShift;
    // The recorded positions must get the same shift as the sprites, or scrolling would start from
    // a different place than the static text.
    for (XVector2f& p : m_GlyphPositions) p.x += fShift;
  }
  // 7.
  pSet->m_FirstGradientCharacter = bShadow ? n : 0;
  pSet->m_bSpriteChanged = 1;
  return 0;
}

HRESULT XTextInstance::SetLayoutFlags(uint32_t uFlags) {
  if (uFlags == m_uLayoutFlags) return 0;
  m_uLayoutFlags = uFlags;
  return RebuildGlyphs();
}

HRESULT XTextInstance::SetShadow(bool bOn) {
  if (bOn == HasShadow()) return 0;
  // The bit has to change before the rebuild, which reads it to choose the sprite count and the
  // array split.
  m_uStateBits = static_cast<uint8_t>(bOn ? (m_uStateBits | kStateShadow) : (m_uStateBits & ~kStateShadow));
  return RebuildGlyphs();
}

// -- Colours ------------------------------------------------------------------------------

HRESULT XTextInstance::SetColour(const XColor4ub& colour) {
  QEB_ASSERT(m_pMultiPageSpriteSet != 0);
  XMultiPageSpriteSet* pSet = m_pMultiPageSpriteSet;
  if (!pSet) return E_FAIL;
  const uint32_t n = static_cast<uint32_t>(m_Glyphs.size());
  if (HasShadow()) {
    const XArrayView<XColor4ub> colours = XArrayOwn<XColor4ub>(pSet->m_Color);
    bool bChanged = false;
    // Only the second half, n to 2n - 1, is text; the shadow colours before it stay as they are.
    // The second bound covers a colour array shorter than the layout expects.
    for (uint32_t k = n; k < 2 * n && k < colours.uCount; ++k)
      if (!(colours[k] == colour)) {
        colours[k] = colour;
        bChanged = true;
      }
    if (bChanged) MarkGeometryChanged();
    return 0;
  }
  // The count is tested first, so entry 0 is read only when it exists. An array with one colour
  // per glyph never counts as the same and is reduced to a single entry.
  const bool bSame = XArrayCount<XColor4ub>(pSet->m_Color) == 1 && XArrayData<XColor4ub>(pSet->m_Color)[0] == colour;
  if (bSame) return 0;
  const XArrayView<XColor4ub> colours = XArrayResize<XColor4ub>(pSet->m_Color, 1);
  if (!colours.pData) return E_OUTOFMEMORY;
  colours[0] = colour;
  MarkGeometryChanged();
  return 0;
}

HRESULT XTextInstance::SetShadowColour(const XColor4ub& colour) {
  QEB_ASSERT(m_pMultiPageSpriteSet != 0);
  // Without a shadow the first n entries belong to the text itself, so the call is refused.
  if (!m_pMultiPageSpriteSet || !HasShadow()) return E_FAIL;
  const uint32_t n = static_cast<uint32_t>(m_Glyphs.size());
  const XArrayView<XColor4ub> colours = XArrayOwn<XColor4ub>(m_pMultiPageSpriteSet->m_Color);
  bool bChanged = false;
  for (uint32_t k = 0; k < n && k < colours.uCount; ++k)
    if (!(colours[k] == colour)) {
      colours[k] = colour;
      bChanged = true;
    }
  if (bChanged) MarkGeometryChanged();
  return 0;
}

XColor4ub* XTextInstance::GetShadowColours(uint32_t* puCount) {
  QEB_ASSERT(m_pMultiPageSpriteSet != 0);
  const uint32_t n = static_cast<uint32_t>(m_Glyphs.size());
  // The count is set even when the result is null, so callers must test the pointer before using
  // the count.
  if (puCount) *puCount = n;
  if (!m_pMultiPageSpriteSet || !HasShadow()) return nullptr;
  const XArrayView<XColor4ub> colours = XArrayOwn<XColor4ub>(m_pMultiPageSpriteSet->m_Color);
  return colours.uCount >= 2 * n ? colours.pData : nullptr;
}

XColor4ub* XTextInstance::GetTextColours(uint32_t* puCount) {
  QEB_ASSERT(m_pMultiPageSpriteSet != 0);
  const uint32_t n = static_cast<uint32_t>(m_Glyphs.size());
  if (puCount) *puCount = n;
  if (!m_pMultiPageSpriteSet) return nullptr;
  if (HasShadow()) {
    const XArrayView<XColor4ub> colours = XArrayOwn<XColor4ub>(m_pMultiPageSpriteSet->m_Color);
    // The text colours start n entries in, past the shadow's.
    return colours.uCount >= 2 * n && colours.pData ? colours.pData + n : nullptr;
  }
  // Without a shadow the array is resized to one entry per glyph, replacing the single shared
  // colour. Writing through the returned pointer marks nothing as changed by itself.
  return XArrayResize<XColor4ub>(m_pMultiPageSpriteSet->m_Color, n).pData;
}

// A null pointer switches that end of the gradient off and leaves its stored colour alone.
// Geometry is marked only for values that really differ, so repeating a call is cheap.
HRESULT XTextInstance::SetGradient(const XColor4ub* pTop, const XColor4ub* pBottom) {
  XMultiPageSpriteSet* pSet = m_pMultiPageSpriteSet;
  if (!pSet) return E_FAIL;
  pSet->SetGradientSettings(pTop && pBottom ? kGradientBoth
                            : pTop         ? kGradientTop
                            : pBottom      ? kGradientBottom
                                           : kGradientNone);
  if (pTop && !(*pTop == pSet->m_TopColor)) {
    pSet->SetTopColor(*pTop);
    MarkGeometryChanged();
  }
  if (pBottom && !(*pBottom == pSet->m_BottomColor)) {
    pSet->SetBottomColor(*pBottom);
    MarkGeometryChanged();
  }
  const uint32_t n = static_cast<uint32_t>(m_Glyphs.size());
  // The gradient begins at the first text sprite: n when shadow sprites come first, otherwise 0.
  if (HasShadow() && pSet->m_FirstGradientCharacter != n) {
    pSet->SetFirstGradientCharacter(n);
    MarkGeometryChanged();
  } else if (!HasShadow() && pSet->m_FirstGradientCharacter != 0) {
    pSet->SetFirstGradientCharacter(0);
    MarkGeometryChanged();
  }
  return 0;
}

HRESULT XTextInstance::SetTwoColours(const XColor4ub& colour0, const XColor4ub& colour1) {
  QEB_ASSERT(m_bHasTwoColourUniforms);
  if (!m_bHasTwoColourUniforms || !m_pFont) return E_FAIL;
  for (uint32_t uPage = 0; uPage < XSListCount(m_pFont->m_FontPages); ++uPage) {
    XPsMultiTexFontPage* pPage = XTextInstanceImpl::Page(m_pFont, uPage);
    if (!pPage) continue;
    for (auto [pszName, colour] : {std::pair{"colour0", colour0}, std::pair{"colour1", colour1}}) {
      auto* pUniform = XTextInstanceImpl::As<XUniformVector4f>(QebFindShaderUniform(pPage, pszName));
      // Pages lacking a uniform of this name, or having one of another type, are passed over.
      // Pages sharing one uniform just get the same value written again.
      if (!pUniform) continue;
      // Bytes become fractions of one: 255 gives 1.0 and 51 gives 0.2.
      pUniform->m_Value = XVector4f{colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f, colour.a / 255.0f};
      pUniform->m_DataModified = 1;
      pUniform->SetChanged();
    }
  }
  return 0;
}

// Builds each program's name from the given base and a suffix for its stage, so "Glow" becomes
// "Glow.Frag" for a fragment program and "Glow.Vert" for both kinds of vertex program.
HRESULT XTextInstance::SetProgramNames(const char* pszName) {
  QEB_ASSERT(pszName != 0);
  if (!pszName || !m_pFont) return E_FAIL;
  for (uint32_t uPage = 0; uPage < XSListCount(m_pFont->m_FontPages); ++uPage) {
    XPsMultiTexFontPage* pPage = XTextInstanceImpl::Page(m_pFont, uPage);
    XPsShaderPrototype* pPrototype = pPage ? pPage->m_Prototype : nullptr;
    if (!pPrototype) continue;
    for (uint32_t i = 0; i < XSListCount(pPrototype->m_Programs); ++i) {
      auto* pReference = XTextInstanceImpl::As<XPsProgReference>(XSListEntry(pPrototype->m_Programs, i));
      if (!pReference) continue;
      const char* pszSuffix = nullptr;
      switch (pReference->m_Type) {
        case kPsProgType_Frag: pszSuffix = ".Frag"; break;
        case kPsProgType_Vert:
        case kPsProgType_SkinnedVert: pszSuffix = ".Vert"; break;
        case kPsProgType_Geo: pszSuffix = ".Geo"; break;
        case kPsProgType_Export: pszSuffix = ".Export"; break;
        default: break;
      }
      // A program of any other type keeps both its name and its loaded program.
      if (!pszSuffix) continue;
      // The name is data: it is joined as text, never used as a format.
      pReference->m_Name = (std::string(pszName) + pszSuffix).c_str();
      // The program held so far belongs to the old name, so it is let go along with it.
      XTextInstanceImpl::ReleaseAndNull(pReference->m_Prog);
      pReference->SetChanged();
    }
  }
  return 0;
}

// -- Measures -----------------------------------------------------------------------------

float XTextInstance::GetUnscaledWidth() const {
  const XTextDescriptor* pDesc = TextDescriptor();
  if (m_Glyphs.empty() || !pDesc) return 0.0f;
  return pDesc->MeasureGlyphs(m_Glyphs.data(), m_Glyphs.data() + m_Glyphs.size());
}

float XTextInstance::GetWidth() const { return GetUnscaledWidth() * m_Scale.x; }

float XTextInstance::GetRangeWidth(uint32_t uFirst, uint32_t uCount) const {
  const XTextDescriptor* pDesc = TextDescriptor();
  if (uFirst >= m_Glyphs.size() || uCount == 0 || !pDesc) return 0.0f;
  // Added in size_t so that, where that is 64 bits wide, a huge count is cut to the end of the
  // text. In 32 bits, index 2 plus 0xFFFFFFFF would wrap round to 1.
  const uint32_t uLast = static_cast<uint32_t>(std::min<size_t>(m_Glyphs.size(), size_t{uFirst} + uCount));
  return pDesc->MeasureGlyphs(m_Glyphs.data() + uFirst, m_Glyphs.data() + uLast) * m_Scale.x;
}

HRESULT XTextInstance::GetGlyphRect(uint32_t uIndex, XVector2f& rPosition, XVector2f& rSize) const {
  // The rectangle is the unscaled one from the last RebuildGlyphs, so it does not follow
  // scrolling. The position is the glyph's centre and the size its half extents, as the edge sums
  // in UpdateScroll show.
  if (uIndex >= m_GlyphPositions.size()) return E_FAIL;
  rPosition = m_GlyphPositions[uIndex];
  rSize = m_GlyphSizes[uIndex];
  return 0;
}

uint32_t XTextInstance::GetCharIndexAt(float x) const {
  const XMultiPageSpriteSet* pSet = m_pMultiPageSpriteSet;
  const uint32_t uSizes = pSet ? XArrayCount<XVector2f>(pSet->m_Size) : 0;
  if (uSizes == 0) return 0;
  const XCoord3f* pPositions = XArrayData<XCoord3f>(pSet->m_Position);
  const XVector2f* pSizes = XArrayData<XVector2f>(pSet->m_Size);
  const uint32_t uCount = static_cast<uint32_t>(m_Glyphs.size());
  const uint32_t uPositions = XArrayCount<XCoord3f>(pSet->m_Position);
  // Positions are unscaled, so x is brought to the same units; a zero scale leaves it as it is.
  const float fScaled = m_Scale.x != 0.0f ? x / m_Scale.x : x;
  for (uint32_t i = 0; i < uCount && i < uPositions; ++i)
    if (fScaled < pPositions[i].x - pPositions[0].x + 2.0f * pSizes[0].x) return i;
  return uCount;
}

float XTextInstance::GetHeight() const {
  XPsMultiTexFontPage* pPage = XTextInstanceImpl::Page(m_pFont, 0);
  const uint32_t uNumPages = m_pFont ? XSListCount(m_pFont->m_FontPages) : 0;
  const uint32_t uCharCount = pPage ? XArrayCount<XVector2f>(pPage->m_GlyphSizes) : 0;
  QEB_ASSERT(uNumPages > 0);
  QEB_ASSERT(uCharCount > 0);
  // Layout aligns a line against a box from -0.5 to 0.5, one unit high, so the scale alone is the
  // height. The font is consulted for the assertions only.
  return m_Scale.y;
}

// Moves text wider than fWidth by one step and returns the offset to pass in next time. A result
// of -1 means nothing was scrolled, either because the text fits or because there is no usable
// layout; it must not be passed back, as offsets start at 0.
float XTextInstance::UpdateScroll(float fOffset, float fWidth) {
  QEB_ASSERT(fOffset >= 0.0f);
  XMultiPageSpriteSet* pSet = m_pMultiPageSpriteSet;
  const uint32_t n = static_cast<uint32_t>(m_Glyphs.size());
  // The recorded layout needs one entry per glyph. AppendText adds glyphs without recording any,
  // so such text does not scroll.
  if (n == 0 || !pSet || m_GlyphPositions.size() != n) return -1.0f;
  const float fScale = m_Scale.x != 0.0f ? m_Scale.x : 1.0f;
  const float w = fWidth / fScale;
  // The distance between the first and last centres plus their half widths gives the text's length
  // from edge to edge.
  const float c = m_GlyphPositions[n - 1].x - m_GlyphPositions[0].x + m_GlyphSizes[0].x + m_GlyphSizes[n - 1].x;
  if (w >= c) return -1.0f;
  const uint32_t m = SpriteCount();
  const XArrayView<uint8_t> enables = XArrayResize<uint8_t>(pSet->m_Enable, m);
  const XArrayView<XCoord3f> positions = XArrayResize<XCoord3f>(pSet->m_Position, m);
  const XArrayView<XVector2f> sizes = XArrayResize<XVector2f>(pSet->m_Size, m);
  if (!enables.pData || !positions.pData || !sizes.pData) return -1.0f;
  float fLeft = -w / 2.0f;
  float fRight = w / 2.0f;
  float fBias = 0.0f;
  switch (m_uLayoutFlags & 0xCu) {
    case 0: break;
    case kHorizontal_Left:
      fLeft = 0.0f;
      fRight = w;
      fBias = -w / 4.0f;
      break;
    default:
      fLeft = -w;
      fRight = 0.0f;
      fBias = w / 4.0f;
      break;
  }
  // The distance at which the text repeats: its own length plus a gap of twice the scale.
  const float u = 2.0f * m_Scale.x + c;
  float fShift = 0.0f;
  constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
  if (c < 4.0f * m_Scale.x + w) {
    // Text only slightly too long swings to and fro. With scale 1, w = 10 and c = 12, u is 14 and
    // the shift is 2 * cos(fOffset) plus the bias, so it runs between 2 and -2. The offset is an
    // angle, kept below one full turn.
    fShift = ((u - w) - (1.0f - std::cos(fOffset)) * (u - w)) * 0.5f + fBias;
    fOffset += 0.02f;
    if (fOffset >= kTwoPi) fOffset -= kTwoPi;
  } else {
    fShift = (u - w) * 0.5f + fBias;
    // Longer text holds still until the offset passes 5, then runs left. With u = 22 the offset
    // wraps from 27 back to 5, which moves the shift by exactly 22. That equals the distance by
    // which glyphs are wrapped below, so no jump shows.
    if (fOffset > 5.0f) fShift -= fOffset - 5.0f;
    fOffset += 0.05f;
    if (fOffset >= u + 5.0f) fOffset -= u;
  }
  XTextDescriptor* pDesc = TextDescriptor();
  for (uint32_t k = 0; k < n; ++k) {
    float x = m_GlyphPositions[k].x + fShift;
    const float h = m_GlyphSizes[k].x;
    float fLeftEdge = x - h;
    float fRightEdge = x + h;
    // A glyph wholly past one edge is moved by one repeat distance, to come in again from the
    // other side.
    if (fRightEdge < fLeft) {
      x += u;
      fLeftEdge += u;
      fRightEdge += u;
    } else if (fLeftEdge > fRight) {
      x -= u;
      fLeftEdge -= u;
      fRightEdge -= u;
    }
    positions[k] = XCoord3f{x, m_GlyphPositions[k].y, 0.0f};
    sizes[k] = XVector2f{h, m_GlyphSizes[k].y};
    // Still outside after wrapping means the glyph is in the gap or waiting to enter, so its
    // sprite is turned off.
    if (fRightEdge < fLeft || fLeftEdge > fRight) {
      enables[k] = 0;
    } else {
      enables[k] = 1;
      if (fLeftEdge < fLeft) {
        // The sprite is narrowed to the part inside the window and recentred. In a window from -5
        // to 5, a glyph at 5 with half width 1 spans 4 to 6; it becomes half width 0.5 at 4.5.
        sizes[k].x = (fRightEdge - fLeft) / 2.0f;
        positions[k].x = fLeft + sizes[k].x;
      } else if (fRightEdge > fRight) {
        sizes[k].x = (fRight - fLeftEdge) / 2.0f;
        positions[k].x = fRight - sizes[k].x;
      }
    }
    if (HasShadow()) {
      // The finished text sprite is copied to the second half before the first half is offset to
      // become the shadow. Done the other way round, the text would take on the shadow's offset
      // too.
      sizes[n + k] = sizes[k];
      positions[n + k] = positions[k];
      enables[n + k] = enables[k];
      positions[k] = XCoord3f{positions[k].x + (pDesc ? pDesc->m_ShadowX : 0.0f),
                              positions[k].y + (pDesc ? pDesc->m_ShadowY : 0.0f), 0.0f};
    }
  }
  MarkGeometryChanged();
  pSet->m_bSpriteChanged = 1;
  return fOffset;
}

// -- Render states ------------------------------------------------------------------------

HRESULT XTextInstance::SetDepthTestOnCopy(bool bLessEqual) {
  // Each call puts a fresh clone of the font into the shape and sets the attribute on that, so the
  // font object used until then is not the one changed. A font pointer fetched before the call is
  // no longer the one the shape draws with.
  XPsMultiTexFont* pFont = m_pShape ? CopyFont() : nullptr;
  if (!pFont) return E_FAIL;
  if (XAttribute* p = XTextDescriptor::GetSharedStates().GetDepthTest(bLessEqual)) pFont->SetAttributeOnPages(p);
  return 0;
}

HRESULT XTextInstance::SetZWriteOnCopy(bool bEnable) {
  XPsMultiTexFont* pFont = m_pShape ? CopyFont() : nullptr;
  if (!pFont) return E_FAIL;
  if (XAttribute* p = XTextDescriptor::GetSharedStates().GetZWrite(bEnable)) pFont->SetAttributeOnPages(p);
  return 0;
}

void XTextInstance::SetShapeFlagBits(uint32_t uValue) {
  if (!m_pShape) return;
  // The low two bits of uValue go to bits 1 and 2 and the other flags are kept: a value of 2 sets
  // 0x4, and 3 sets 0x6.
  m_pShape->m_Flags = (m_pShape->m_Flags & ~0x6u) | ((uValue & 3u) << 1);
  // The cull gives a platform shape its shader's transparency class.
  if (m_pShape->m_pShader && m_pShape->m_pShader->GetClass()->IsKindOf(&XShader::c_class)) {
    auto* pShader = static_cast<XShader*>(m_pShape->m_pShader);
    pShader->m_Flags = (pShader->m_Flags & ~0x6u) | ((uValue & 3u) << 1);
  }
}

// Groups are separated by semicolons and names by commas, and each name is paired with its index
// in the table. With the table a, b, c, the text "a,c;b" gives one group of a with 0 and c with 2,
// and a second of b with 1.
XTextInstance::NameGroups XTextInstance::ParseNameGroups(const char* pszText, const std::vector<std::string>& table) {
  NameGroups groups;
  if (!pszText) return groups;
  auto split = [](const std::string& s, char c) {
    std::vector<std::string> parts;
    size_t uStart = 0;
    // Runs one step past the last character so that the final part, which has no separator behind
    // it, is stored as well.
    for (size_t i = 0; i <= s.size(); ++i)
      if (i == s.size() || s[i] == c) {
        parts.push_back(s.substr(uStart, i - uStart));
        uStart = i + 1;
      }
    // One empty part at the end is dropped, so "a;b;" gives two groups and an empty string none.
    // Empty parts in the middle stay: "a;;b" gives three groups, the second without names.
    if (!parts.empty() && parts.back().empty()) parts.pop_back();
    return parts;
  };
  for (const std::string& strGroup : split(pszText, ';')) {
    std::vector<std::pair<std::string, int32_t>> group;
    for (const std::string& strName : split(strGroup, ',')) {
      int32_t iIndex = -1;
      for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == strName) {
          // The first match wins if the table holds a name twice.
          iIndex = static_cast<int32_t>(i);
          break;
        }
      QEB_ASSERT(iIndex >= 0 && "false");
      // An unknown name trips the assertion above; where assertions don't stop the program, it is
      // kept with index -1, so callers must check the index before using it.
      group.emplace_back(strName, iIndex);
    }
    groups.push_back(std::move(group));
  }
  return groups;
}

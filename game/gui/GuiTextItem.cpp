/*
 * Builds, colours and submits the engine text instance behind a label. Setters store values and
 * either mark the item for rebuilding or push colours straight to the instance; Prepare replaces a
 * marked or absent instance, works out its alignment offset and fit scale, then applies the stored
 * colours and any running fade. Submit draws with those results and starts scrolling, which later
 * layout steps carry on. Scrolling and fading keep themselves going by requesting another layout
 * each time, so dropping a request would stall them.
 */
#include "game/gui/GuiTextItem.h"

#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"
#include "game/gui/GuiFontDescriptor.h"
#include "game/gui/GuiInstance.h"
#include "game/gui/GuiKeyboardReader.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xmath/XColor.h"
#include "qeb/xrm/XTextInstance.h"

namespace Gui {

namespace {

// Counts rebuilds as well as first builds, and is not lowered when an instance is released.
uint32_t g_uTextInstancesBuilt = 0;

XColor4ub TextItemColour(const Colour& c) { return XColor4ub{c.r, c.g, c.b, c.a}; }

// Works in float so that a channel can fall as well as rise, and the cast drops the fraction: 200
// to 100 at t = 0.25 gives 175, and 0 to 255 at 0.5 gives 127. ApplyFade keeps t within 0 to 1,
// which keeps the result in byte range.
uint8_t TextItemBlend(uint8_t uFrom, uint8_t uTo, float t) {
  return static_cast<uint8_t>(static_cast<float>(uFrom) + (static_cast<float>(uTo) - static_cast<float>(uFrom)) * t);
}

Colour TextItemBlend(const Colour& from, const Colour& to, float t) {
  return Colour{TextItemBlend(from.r, to.r, t), TextItemBlend(from.g, to.g, t), TextItemBlend(from.b, to.b, t),
                TextItemBlend(from.a, to.a, t)};
}

}  // namespace

// Reads must stay in the order of the description, since each one moves the reader on. With a null
// reader, or a font name that is refused, the remaining members keep their defaults.
TextItemImpl::TextItemImpl(Data* pReader) : BaseItemImpl(pReader) {
  if (pReader == nullptr) return;
  // A length the block cannot hold is refused before anything is copied.
  if (!m_Font.ReadSizedFromDescription(*pReader)) return;
  m_Text.ReadFromDescription(*pReader);
  m_FontSize = static_cast<float>(pReader->ReadU8());
  // File bytes A R G B reach the text instance as R G B A.
  for (Colour& colour : m_Colours) colour = Colour::Read(*pReader);
  const Hash Align = pReader->ReadHash();
  m_Alignment = AlignmentOf(Align);
}

TextItemImpl::~TextItemImpl() { m_ResText = nullptr; }

BaseItemImpl* TextItemImpl::Factory(Data* pReader) { return new TextItemImpl(pReader); }

uint32_t TextItemImpl::GetInstancesBuilt() { return g_uTextInstancesBuilt; }

XTextInstance* TextItemImpl::GetTextInstance() const { return static_cast<XTextInstance*>(m_ResText.Get()); }

void TextItemImpl::SetText(const Text& text) {
  if (m_Text == text) return;
  m_Text = text;
  // The first argument of SetFlags holds the bits to set, the second those to clear.
  SetFlags(kBaseFlag_Rebuild, 0);
}

void TextItemImpl::SetFontSize(float fSize) {
  if (m_FontSize == fSize) return;
  m_FontSize = fSize;
  SetFlags(kBaseFlag_Rebuild, 0);
}

void TextItemImpl::SetAlignment(Alignment eAlignment) {
  if (m_Alignment == eAlignment) return;
  m_Alignment = eAlignment;
  SetFlags(kBaseFlag_Rebuild, 0);
}

void TextItemImpl::ApplyShownColours(const Colour& top, const Colour& bottom) {
  m_ShownColour = top;
  XTextInstance* pText = GetTextInstance();
  if (!pText) return;
  if (AreAnyFlags(kTextFlag_TwoColours)) {
    const XColor4ub aTop = TextItemColour(top);
    const XColor4ub aBottom = TextItemColour(bottom);
    pText->SetGradient(&aTop, &aBottom);
  } else {
    // The gradient is removed first, so that a label going back from two colours shows the single
    // one.
    pText->SetGradient(nullptr, nullptr);
    pText->SetColour(TextItemColour(top));
  }
}

void TextItemImpl::SetColour(const Colour& colour) {
  m_Colours[0] = colour;
  SetFlags(0, kTextFlag_TwoColours);
  ApplyShownColours(m_Colours[0], m_Colours[1]);
}

void TextItemImpl::SetColours(const Colour& top, const Colour& bottom) {
  m_Colours[0] = top;
  m_Colours[1] = bottom;
  SetFlags(kTextFlag_TwoColours, 0);
  ApplyShownColours(m_Colours[0], m_Colours[1]);
}

void TextItemImpl::SetGlyphColour(const Colour& colour) {
  m_Colours[2] = colour;
  XTextInstance* pText = GetTextInstance();
  // Without per-glyph colouring the glyphs keep the text's colour.
  if (!pText || !AreAnyFlags(kTextFlag_GlyphColours)) return;
  uint32_t uCount = 0;
  XColor4ub* pColours = pText->GetTextColours(&uCount);
  for (uint32_t i = 0; pColours && i < uCount; ++i) pColours[i] = TextItemColour(colour);
}

void TextItemImpl::StartFade(const Colour& from, uint32_t uDuration) {
  m_FadeStart = from;
  // ApplyFade measures from this time. Without a text instance it cancels the fade at once.
  m_FadeStartTime = GetMilliseconds();
  m_FadeDuration = uDuration;
  ApplyFade();
}

void TextItemImpl::ApplyFade() {
  if (!m_ResText || m_FadeDuration == 0) {
    m_FadeStartTime = 0;
    m_FadeDuration = 0;
    return;
  }
  const uint64_t uElapsed = GetMilliseconds() - m_FadeStartTime;
  // An elapsed time equal to the duration still blends, with t = 1, which gives the end colours;
  // the fade is cleared on the next pass. With 100 of 400 ms gone, t is 0.25.
  if (uElapsed > m_FadeDuration) {
    m_FadeStartTime = 0;
    m_FadeDuration = 0;
    ApplyShownColours(m_Colours[0], m_Colours[1]);
    return;
  }
  RequestLayout();
  const float t = static_cast<float>(uElapsed) / static_cast<float>(m_FadeDuration);
  ApplyShownColours(TextItemBlend(m_FadeStart, m_Colours[0], t), TextItemBlend(m_FadeStart, m_Colours[1], t));
}

void TextItemImpl::Prepare() {
  if (AreAnyFlags(kBaseFlag_Rebuild)) {
    SetFlags(0, kBaseFlag_Rebuild);
    m_ResText = nullptr;
  }
  if (!m_ResText) {
    const char* pszFont = m_Font.c_str() != nullptr ? m_Font.c_str() : "";
    // A UI face of that name gives the text resource on first use.
    if (FontDescriptor* pFont = FontDescriptor::Find(pszFont)) pFont->GetTextDescriptor();
    XResourceInstance* pCreated = CreateModeInstance(pszFont, kRDT_Text, true);
    // The rebuild flag is already cleared here, but the empty pointer makes the next Prepare try
    // again.
    if (pCreated == nullptr) {
      QEB_ASSERT(m_ResText);
      return;
    }
    ++g_uTextInstancesBuilt;
    m_ResText = pCreated;
    // The smart pointer now holds its own reference, so the one from creation is given back.
    // Releasing before the assignment could destroy the instance.
    pCreated->Release();
    XTextInstance* pText = GetTextInstance();
    m_AlignmentOffset = Placement();
    uint32_t uCode = XTextInstance::kHorizontal_Centre;
    if (m_Alignment == kAlign_Left) {
      uCode = XTextInstance::kHorizontal_Left;
      // Offsets run from the item's centre: in an item 200 wide, left-aligned text is anchored at
      // -100 and right-aligned text at +100.
      m_AlignmentOffset.tx = -m_Size.x * 0.5f;
    } else if (m_Alignment == kAlign_Right) {
      uCode = XTextInstance::kHorizontal_Right;
      m_AlignmentOffset.tx = m_Size.x * 0.5f;
    }
    pText->SetLayoutFlags(uCode);
    pText->SetText(m_Text.c_str() != nullptr ? m_Text.c_str() : "", true);
    pText->SetVisible(true);
    const float fDrawn = pText->GetWidth() * m_FontSize * kDrawnWidthFactor;
    const float fRatio = m_Size.x > 0.0f ? fDrawn / m_Size.x : 0.0f;
    // A measured width of 10 at size 15 draws 157.5 wide; in an item 126 wide the ratio is 1.25,
    // so the scale is 0.8. An item without width gives ratio 0 and keeps scale 1.
    m_FitScale = (fRatio > 1.0f && fRatio < kMaxFitRatio) ? 1.0f / fRatio : 1.0f;
    // Makes the next Submit ask the new instance whether it scrolls.
    m_ScrollPosition = -1.0f;
  }
  ApplyShownColours(m_Colours[0], m_Colours[1]);
  SetGlyphColour(m_Colours[2]);
  if (XTextInstance* pText = GetTextInstance(); pText->HasTwoColourUniforms())
    pText->SetTwoColours(TextItemColour(m_Colours[0]), TextItemColour(m_Colours[1]));
  // Runs last, so that a running fade overrides the full colours applied above.
  ApplyFade();
}

int32_t TextItemImpl::Submit(int32_t iOrder, const Placement& placement) {
  if (!PrepareToSubmit()) return iOrder;
  XTextInstance* pText = GetTextInstance();
  if (!pText) return iOrder;
  const float fScale = m_FitScale * m_FontSize;
  SubmitModeInstance(pText, placement * m_AlignmentOffset, Point(fScale, fScale));
  // The item's width in the text's own units: 126 over a scale of 12 is 10.5. Zero scale would
  // divide by zero.
  m_VisibleRatio = fScale != 0.0f ? m_Size.x / fScale : 0.0f;
  if (m_ScrollPosition == -1.0f) {
    m_ScrollPosition = pText->UpdateScroll(0.0f, m_VisibleRatio);
  }
  if (m_ScrollPosition != -1.0f) RequestLayout();
  return iOrder + 1;
}

bool TextItemImpl::HandleEvent(BaseEventImpl* pEvent) {
  // Layout steps are consumed here and do not reach the base class.
  if (pEvent->GetType() != kEvent_LayoutStep) return BaseItemImpl::HandleEvent(pEvent);
  if (XTextInstance* pText = GetTextInstance(); pText && GetParent() != nullptr && m_ScrollPosition != -1.0f) {
    m_ScrollPosition = pText->UpdateScroll(m_ScrollPosition, m_VisibleRatio);
    RequestLayout();
  }
  ApplyFade();
  return true;
}

// Text, colours and settings stay, so the next Prepare can build the instance again.
void TextItemImpl::ReleaseResources() { m_ResText = nullptr; }

}  // namespace Gui

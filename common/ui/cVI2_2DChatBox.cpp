/*
 * Shows the messages of the current chat store as one tall column behind a scrolling window.
 * UpdateTransform must run first: it measures messages, keeps each height in the message itself,
 * and gives the scroll bar the total in lines. Render then walks the same messages, places each by
 * the sum of the heights before it plus the scroll offset, and draws those that touch the box.
 * Scroll and wheel input is handed to the bar, whose position comes back through the scroll
 * offset.
 */
#include "common/ui/cVI2_2DChatBox.h"

#include <json/json.h>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_ChatStore.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_2DChatBoxDetail {
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// For measuring only; the visible text is drawn with the item's world matrix.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace cVI2_2DChatBoxDetail

using namespace cVI2_2DChatBoxDetail;

cVI2_2DChatBox::cVI2_2DChatBox() { cVI2_2DChatBox::Reset(); }

cVI2_2DChatBox::~cVI2_2DChatBox() { ResetChat(); }

void cVI2_2DChatBox::ResetChat() {
  m_shadow = false;
  m_bSetGet = false;
  m_bVerticalAlignment = false;
  // Starts set, so the first update with a font and a store measures every message, even one that
  // already carries a height.
  m_bRelayoutPending = true;
  // Keeps Render from drawing until an update has laid the text out.
  m_bLaidOut = false;
  m_pFont = nullptr;
  m_Align = 0;
  m_shadow_colour_r = m_shadow_colour_g = m_shadow_colour_b = 0.0f;
  m_shadow_colour_a = 1.0f;
  m_shadow_offsetx = m_shadow_offsety = 3.0f;
  m_nLineSpace = 0;
  m_iMessageCount = 0;
  m_uDrawnFirst = m_uDrawnCount = 0;
}

void cVI2_2DChatBox::Reset() {
  ResetChat();
  cVI2_PCListFrame::Reset();
  // The box's own default size goes in after the base reset, which would otherwise have the last
  // word; a size that already matches is not set again.
  if (m_Rect[2] != kDefaultWidth) SetWidth(kDefaultWidth);
  if (m_Rect[3] != kDefaultHeight) SetHeight(kDefaultHeight);
}

// The font is shared, not duplicated. The drawn range is not copied, since Render works it out
// afresh on each call.
XIDBase* cVI2_2DChatBox::Clone() const {
  auto* pItem = new cVI2_2DChatBox();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  pItem->CopyFrameFrom(*this);
  pItem->m_shadow = m_shadow;
  pItem->m_bSetGet = m_bSetGet;
  pItem->m_bVerticalAlignment = m_bVerticalAlignment;
  pItem->m_bRelayoutPending = m_bRelayoutPending;
  pItem->m_bLaidOut = m_bLaidOut;
  pItem->m_pFont = m_pFont;
  pItem->m_Align = m_Align;
  pItem->m_shadow_colour_r = m_shadow_colour_r;
  pItem->m_shadow_colour_g = m_shadow_colour_g;
  pItem->m_shadow_colour_b = m_shadow_colour_b;
  pItem->m_shadow_colour_a = m_shadow_colour_a;
  pItem->m_shadow_offsetx = m_shadow_offsetx;
  pItem->m_shadow_offsety = m_shadow_offsety;
  pItem->m_nLineSpace = m_nLineSpace;
  pItem->m_iMessageCount = m_iMessageCount;
  return pItem;
}

// The cast is unchecked, so the attached bar must really be a cVI2_2DScrollBar. Without a bar the
// result is null, which the callers test for.
cVI2_2DScrollBar* cVI2_2DChatBox::GetBar() const { return static_cast<cVI2_2DScrollBar*>(GetScrollBar()); }

void cVI2_2DChatBox::LayoutFont() {
  if (!m_pFont) return;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(pSystem != nullptr && "pSystem != NULL");
  if (!pSystem) return;
  const float fW = m_Rect[2];
  const float fH = m_Rect[3];
  // The rectangle's position is taken as its centre and moved to an origin in the middle of the
  // screen. Example: with a UI width of 1280, a centre x of 640 and a width of 200, the left edge
  // is 540 - 640 + 0.375 = -99.625 and the right edge 100.375.
  const float fX = (m_Rect[0] - fW / 2.0f) - pSystem->GetUIWidth() / 2.0f + 0.375f;
  const float fY = pSystem->GetUIHeight() / 2.0f - (m_Rect[1] - fH / 2.0f) + 0.375f;
  m_pFont->ResetPlacement();
  m_pFont->SetBox(fX, fY, fX + fW, fY + fH);
  m_pFont->SetAlignment(m_Align);
  m_pFont->SetVerticalCentring(m_bVerticalAlignment ? 1 : 0);
}

void cVI2_2DChatBox::UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                                     const cVI2_ColourSet& parentColours, float fValue1, float fValue2,
                                     bool bRecurse) {
  cVI2_PCListFrame::UpdateTransform(uParentDirty, bParentActive, parentWorld, parentColours, fValue1, fValue2,
                                    bRecurse);
  WriteFlag(kFlagItem25, true);
  if (!m_pFont) return;
  LayoutFont();
  FM_Font& font = *m_pFont;
  cVI2_ChatStore* pStore = cVI2_ChatStore::GetCurrent();
  const float fLineHeight = font.GetLineHeight();
  if (pStore) {
    const uint32_t uFont = font.GetXID().ToU32();
    float fTotal = 0.0f;
    for (cVI2_ChatMessage& message : pStore->GetMessages()) {
      // A height holds only for the font it was measured in. After a font change it goes back to
      // -1, the mark for "not measured", and the next test measures it again.
      if (message.m_uFontID != uFont) {
        message.m_uFontID = uFont;
        message.m_fHeight = -1.0f;
      }
      if (message.m_fHeight == -1.0f || m_bRelayoutPending) {
        // Measured without drawing; the layout leaves the centring off.
        font.SetVerticalCentring(m_bVerticalAlignment ? 1 : 0);
        font.DrawBoxedText(0, m_Layer, kIdentity, message.m_Text, kWhite, m_nLineSpace, true, false);
        message.m_fHeight = font.GetTextHeight();
      }
      fTotal += message.m_fHeight;
    }
    // Both values are cut to whole numbers. Example: a line height of 18.6 and a total of 100 give
    // rows of 18 and 5 lines; a box 200 high then gets 200 / 18 = 11 rows, plus one for the part
    // left over. A row height of 0 must not reach the division, so it gives 0 rows.
    const int32_t iRowHeight = static_cast<int32_t>(fLineHeight);
    const int32_t iLines = fLineHeight > 0.0f ? static_cast<int32_t>(fTotal / fLineHeight) : 0;
    SetNDSDataMaxElements(iLines);
    SetRowLayout(iRowHeight > 0 ? static_cast<int32_t>(m_Rect[3] / static_cast<float>(iRowHeight)) + 1 : 0,
                 iRowHeight);
    cVI2_2DScrollBar* pBar = GetBar();
    const int32_t iCount = static_cast<int32_t>(pStore->GetCount());
    // Follows new messages only if the slider stood at the end of its free travel; a reader who
    // has scrolled back keeps the position.
    if (iCount != m_iMessageCount && pBar) {
      const float fFree =
          static_cast<float>(static_cast<int32_t>(pBar->GetRect()[3] - pBar->GetSliderLength()));
      if (pBar->GetSliderOffset() == fFree) {
        // The newest message stays in view.
        pBar->ApplySlider();
        pBar->OnScrollAction8(false, 0.0f);
      }
      m_iMessageCount = iCount;
    }
    // The request is dropped only here, after the loop above has measured every message and once
    // there is a bar to bring up to date.
    if (m_bRelayoutPending && pBar) {
      m_bRelayoutPending = false;
      pBar->OnScrollAction8(false, 0.0f);
    }
  }
  m_bLaidOut = true;
}

void cVI2_2DChatBox::Render() {
  // Cleared before the early return, so a frame that draws nothing reports an empty range.
  m_uDrawnFirst = m_uDrawnCount = 0;
  if (!IsActiveWithParents() || !m_bLaidOut || !m_pFont) return;
  LayoutFont();
  const float s = GetScrollOffset();
  cVI2_ChatStore* pStore = cVI2_ChatStore::GetCurrent();
  if (pStore) {
    FM_Font& font = *m_pFont;
    float afMatrix[16];
    GetWorldMatrixArray(afMatrix);
    // Read once up front, because the loop overwrites this matrix entry for each message.
    const float T = afMatrix[13];
    const float fBoxHeight = m_Rect[3];
    const int32_t iLayer = static_cast<int32_t>(GetRenderLayer());
    float r = 0.0f;
    uint32_t uIndex = 0;
    for (cVI2_ChatMessage& message : pStore->GetMessages()) {
      const float h = message.m_fHeight;
      // y is the message's top edge; r falls by each height, so later messages sit lower, and a
      // larger scroll offset moves the column up.
      const float y = r + s + T;
      r -= h;
      // Keeps a message whose bottom is not above the box's top and whose top is not below its
      // bottom. Example: T = 100, a box of 200, an offset of 30 and heights of 20 and 40. The
      // first spans 130 to 110 and is skipped; the second spans 110 to 70 and is drawn, though it
      // starts above the box.
      if (y - h <= T && y >= T - fBoxHeight) {
        afMatrix[13] = y;
        if (m_Flags & kFlagUVRect) font.SetRectOption(m_UVRect);
        font.SetVerticalCentring(m_bVerticalAlignment ? 1 : 0);
        font.DrawBoxedText(iLayer, m_Layer, afMatrix, message.m_Text, kWhite, m_nLineSpace, true,
                           message.m_Markers, true);
        if (m_uDrawnCount == 0) m_uDrawnFirst = uIndex;
        ++m_uDrawnCount;
      }
      // Counts skipped messages too, so the first drawn index is a position in the store.
      ++uIndex;
    }
  }
  ClearDirty(kDirtyAppearance);
}

bool cVI2_2DChatBox::OnScrollAction7(bool bPressed, float fValue) {
  cVI2_2DScrollBar* pBar = GetBar();
  return pBar && pBar->OnScrollAction7(bPressed, fValue);
}

bool cVI2_2DChatBox::OnScrollAction8(bool bPressed, float fValue) {
  cVI2_2DScrollBar* pBar = GetBar();
  return pBar && pBar->OnScrollAction8(bPressed, fValue);
}

// Pages on the release, but answers true for the press as well, and even without a bar.
bool cVI2_2DChatBox::OnScrollAction9(bool bPressed, float) {
  if (!bPressed)
    if (cVI2_2DScrollBar* pBar = GetBar()) pBar->PageUp();
  return true;
}

bool cVI2_2DChatBox::OnScrollAction10(bool bPressed, float) {
  if (!bPressed)
    if (cVI2_2DScrollBar* pBar = GetBar()) pBar->PageDown();
  return true;
}

bool cVI2_2DChatBox::OnWheel(float fAmount) {
  cVI2_2DScrollBar* pBar = GetBar();
  return pBar && pBar->OnWheel(fAmount);
}

bool cVI2_2DChatBox::SaveJSON(Json::Value& value) {
  if (!cVI2_PCListFrame::SaveJSON(value)) return false;
  Json::Value& block = value["chat_box"];
  QEB_ASSERT(GetFont() != nullptr && "GetFont() != NULL");
  // Without a font an id of 0 is written, so the file still has the key.
  block["m_FontID"] = m_pFont ? m_pFont->GetXID().ToU32() : 0u;
  block["m_shadow"] = m_shadow;
  block["m_bSetGet"] = m_bSetGet;
  block["m_Align"] = m_Align;
  block["m_shadow_colour_a"] = m_shadow_colour_a;
  block["m_shadow_colour_r"] = m_shadow_colour_r;
  block["m_shadow_colour_g"] = m_shadow_colour_g;
  block["m_shadow_colour_b"] = m_shadow_colour_b;
  block["m_shadow_offsetx"] = m_shadow_offsetx;
  block["m_shadow_offsety"] = m_shadow_offsety;
  block["m_bVerticalAlignment"] = m_bVerticalAlignment;
  block["m_nLineSpace"] = m_nLineSpace;
  return true;
}

bool cVI2_2DChatBox::LoadJSON(const Json::Value& value) {
  using namespace cVI2_JsonRead;
  if (!cVI2_PCListFrame::LoadJSON(value)) return false;
  const Json::Value& block = Member(value, "chat_box");
  FM_FontManager* pFonts = FM_FontManager::PeekInstance();
  const XID fontID = XID::FromU32(UInt(Member(block, "m_FontID")));
  m_pFont = pFonts && fontID.IsValid() ? pFonts->GetFont(fontID) : nullptr;
  // An id that is invalid or finds no font falls back on the default font, so the text can still
  // be shown.
  if (!m_pFont && pFonts) m_pFont = pFonts->GetDefaultFont();
  QEB_ASSERT(m_pFont != nullptr && "m_pFont != NULL");
  m_bSetGet = Bool(Member(block, "m_bSetGet"));
  m_Align = Int(Member(block, "m_Align"));
  m_shadow_colour_a = Float(Member(block, "m_shadow_colour_a"));
  m_shadow_colour_r = Float(Member(block, "m_shadow_colour_r"));
  m_shadow_colour_g = Float(Member(block, "m_shadow_colour_g"));
  m_shadow_colour_b = Float(Member(block, "m_shadow_colour_b"));
  m_shadow_offsetx = Float(Member(block, "m_shadow_offsetx"));
  m_shadow_offsety = Float(Member(block, "m_shadow_offsety"));
  // A file without this key keeps the current setting.
  const Json::Value& vertical = Member(block, "m_bVerticalAlignment");
  if (!vertical.isNull()) m_bVerticalAlignment = Bool(vertical);
  m_nLineSpace = Int(Member(block, "m_nLineSpace"));
  return true;
}

/*
 * Holds a string and draws it with a borrowed font inside a box worked out from the item's
 * rectangle. SetText stores the string; SetTitleToken stores a token and clears
 * kFlagTokenResolved, which asks the next Render that gets that far to look the token up and pass
 * the result back through SetText. Without a font, Render draws nothing, so SetFont or LoadJSON
 * has to supply one after a reset. The fields are listed by hand in reset, copy, save and load,
 * and a new one belongs in all four.
 */
#include "common/ui/cVI2_2DTxt.h"

#include <json/json.h>

#include <string>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_2DTxtDetail {

// The backslash-n pairs of a text as line feeds.
std::string WithLineFeeds(const char* pszText) {
  std::string s(pszText ? pszText : "");
  // Searches for the two characters backslash and n, and resumes just after the line feed it put
  // in. The four characters a, backslash, n, b match at 1 and become three, and the search goes on
  // from 2.
  for (size_t i = s.find("\\n"); i != std::string::npos; i = s.find("\\n", i + 1)) s.replace(i, 2, "\n");
  return s;
}

}  // namespace cVI2_2DTxtDetail

cVI2_2DTxt::cVI2_2DTxt() { cVI2_2DTxt::Reset(); }

cVI2_2DTxt::~cVI2_2DTxt() { ResetTxt(); }

void cVI2_2DTxt::ResetTxt() {
  m_wrappable = 0;
  m_shadow = 0;
  m_bSetGet = 0;
  m_bVerticalAlignment = 0;
  m_string = static_cast<const char*>(nullptr);
  m_LocaliseToken = static_cast<const char*>(nullptr);
  // The font is not owned, so it is let go and not deleted.
  m_pFont = nullptr;
  m_Align = 0;
  m_shadow_colour_r = m_shadow_colour_g = m_shadow_colour_b = 0.0f;
  m_shadow_colour_a = 1.0f;
  m_shadow_offsetx = m_shadow_offsety = 3.0f;
  m_nLineSpace = 0;
}

void cVI2_2DTxt::Reset() {
  ResetTxt();
  cVI2_2DP::Reset();
  // The size is set after the base reset, and the setters are called only when the base left some
  // other size.
  if (m_Rect[2] != kDefaultWidth) SetWidth(kDefaultWidth);
  if (m_Rect[3] != kDefaultHeight) SetHeight(kDefaultHeight);
}

void cVI2_2DTxt::CopyTxtFrom(const cVI2_2DTxt& other) {
  m_wrappable = other.m_wrappable;
  m_shadow = other.m_shadow;
  m_bSetGet = other.m_bSetGet;
  m_bVerticalAlignment = other.m_bVerticalAlignment;
  m_string = other.m_string;
  m_LocaliseToken = other.m_LocaliseToken;
  // Both items now point to the same font.
  m_pFont = other.m_pFont;
  m_Align = other.m_Align;
  m_shadow_colour_r = other.m_shadow_colour_r;
  m_shadow_colour_g = other.m_shadow_colour_g;
  m_shadow_colour_b = other.m_shadow_colour_b;
  m_shadow_colour_a = other.m_shadow_colour_a;
  m_shadow_offsetx = other.m_shadow_offsetx;
  m_shadow_offsety = other.m_shadow_offsety;
  m_nLineSpace = other.m_nLineSpace;
}

cVI2_2DTxt& cVI2_2DTxt::operator=(const cVI2_2DTxt& other) {
  cVI2_2DP::operator=(other);
  if (&other != this) CopyTxtFrom(other);
  return *this;
}

XIDBase* cVI2_2DTxt::Clone() const {
  auto* pItem = new cVI2_2DTxt();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  pItem->CopyTxtFrom(*this);
  return pItem;
}

// Hands out the string's own characters and not a copy, so a later change of text may leave the
// pointer stale.
uint8_t* cVI2_2DTxt::GetByteValue() {
  return m_string.IsEmpty() ? nullptr : reinterpret_cast<uint8_t*>(const_cast<char*>(m_string.GetString()));
}

void cVI2_2DTxt::SetTitleToken(const char* pszToken) {
  m_LocaliseToken = pszToken;
  // The old text stays in m_string until Render does the lookup.
  WriteFlag(kFlagTokenResolved, false);
}

void cVI2_2DTxt::SetText(const char* pszText, bool bUtf8) {
  // The incoming text is compared as given, before conversion. A wrappable item holds the
  // converted form, so a text with backslash-n pairs counts as different on each call and is
  // converted again.
  if (!(m_string == pszText)) {
    if (m_wrappable)
      m_string = cVI2_2DTxtDetail::WithLineFeeds(pszText).c_str();
    else
      m_string = pszText;
    MarkDirty(kDirtyAppearance);
  }
  // Outside the test above, because the same bytes may arrive with the other encoding.
  WriteFlag(kFlagItem25, bUtf8);
}

void cVI2_2DTxt::Render() {
  // This test comes before the token lookup, so an item needs some text already for its token to
  // be looked up here.
  if (m_string.IsEmpty() || !IsActiveWithParents()) return;
  m_FinalColours.MarkStale();
  // One corner's colour serves for the whole text.
  const cVI2_Colour& c = m_FinalColours.GetCorner(0);
  const float afColour[4] = {c.r, c.g, c.b, c.a};
  const int32_t iLayer = static_cast<int32_t>(GetRenderLayer());
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(pSystem != nullptr && "pSystem != NULL");
  QEB_ASSERT(GetFont() != nullptr && "GetFont() != NULL");
  // Without the 2-D system or a font there is nothing to draw with.
  if (!pSystem || !m_pFont) return;
  const float fW = m_Rect[2];
  const float fH = m_Rect[3];
  // For a 200 by 30 item at (0, 0) in a 1280 by 720 UI, fLeft = -100 - 640 + 0.375 = -739.625 and
  // fTop = 360 + 15 + 0.375 = 375.375. The box passed to the font then ends at -539.625 and
  // 405.375.
  const float fLeft = (m_Rect[0] - fW / 2.0f) - pSystem->GetUIWidth() / 2.0f + 0.375f;
  const float fTop = pSystem->GetUIHeight() / 2.0f - (m_Rect[1] - fH / 2.0f) + 0.375f;
  if (!(m_Flags & kFlagTokenResolved)) {
    if (m_LocaliseToken.IsNotEmpty()) {
      cVUZ_String strText;
      bool bLocalised = false;
      LocaliseText(m_LocaliseToken.c_str(), m_string.c_str(), strText, bLocalised);
      // Going through SetText gives the looked-up text the same line-feed conversion and UTF-8 bit
      // as any other text.
      SetText(strText.c_str(), bLocalised);
    }
    // Set even when there is no token, so later renders skip this block until SetTitleToken clears
    // the flag.
    WriteFlag(kFlagTokenResolved, true);
  }
  // Tested again because the lookup may have put an empty text in place.
  if (m_string.IsEmpty()) return;
  FM_Font& font = *m_pFont;
  // Clears what an earlier user of the same font may have left; the settings that follow must come
  // after it.
  font.ResetPlacement();
  if (m_Flags & kFlagUVRect) font.SetRectOption(m_UVRect);
  font.SetAlignment(m_Align);
  font.SetVerticalCentring(m_bVerticalAlignment ? 1 : 0);
  font.SetBox(fLeft, fTop, fLeft + fW, fTop + fH);
  float afMatrix[16];
  GetWorldMatrixArray(afMatrix);
  if (m_wrappable)
    font.DrawBoxedText(iLayer, m_Layer, afMatrix, m_string.c_str(), afColour, m_nLineSpace, IsUtf8(), true);
  else
    font.DrawText(iLayer, m_Layer, afMatrix, m_string.c_str(), afColour, IsUtf8());
  // The returns above leave the appearance mark set, so it goes only once the text has been drawn.
  ClearDirty(kDirtyAppearance);
}

bool cVI2_2DTxt::SaveJSON(Json::Value& value) {
  if (!cVI2_2DP::SaveJSON(value)) return false;
  Json::Value& block = value["txt"];
  // The font is saved by its id, with 0 for none.
  block["m_FontID"] = m_pFont ? m_pFont->GetXID().ToU32() : 0u;
  block["m_wrappable"] = m_wrappable != 0;
  block["m_shadow"] = m_shadow != 0;
  block["m_bSetGet"] = m_bSetGet != 0;
  // An empty text writes no key, and LoadJSON leaves m_string as it was when the key is absent.
  if (m_string.IsNotEmpty()) block["m_string"] = m_string.c_str();
  block["m_Align"] = m_Align;
  block["m_shadow_colour_a"] = m_shadow_colour_a;
  block["m_shadow_colour_r"] = m_shadow_colour_r;
  block["m_shadow_colour_g"] = m_shadow_colour_g;
  block["m_shadow_colour_b"] = m_shadow_colour_b;
  block["m_shadow_offsetx"] = m_shadow_offsetx;
  block["m_shadow_offsety"] = m_shadow_offsety;
  block["m_bVerticalAlignment"] = m_bVerticalAlignment != 0;
  block["m_nLineSpace"] = m_nLineSpace;
  if (m_LocaliseToken.IsNotEmpty()) block["m_LocaliseToken"] = m_LocaliseToken.c_str();
  return true;
}

bool cVI2_2DTxt::LoadJSON(const Json::Value& value) {
  using cVI2_JsonRead::Member;
  if (!cVI2_2DP::LoadJSON(value)) return false;
  const Json::Value& block = Member(value, "txt");
  FM_FontManager* pFonts = FM_FontManager::PeekInstance();
  const XID fontID = XID::FromU32(cVI2_JsonRead::UInt(Member(block, "m_FontID")));
  m_pFont = pFonts ? pFonts->GetFont(fontID) : nullptr;
  // An id the manager does not know falls back to the default font. With no font manager the
  // pointer stays null and Render draws nothing.
  if (!m_pFont && pFonts) m_pFont = pFonts->GetDefaultFont();
  QEB_ASSERT(m_pFont != nullptr && "m_pFont != NULL");
  m_wrappable = cVI2_JsonRead::Bool(Member(block, "m_wrappable")) ? 1 : 0;
  m_shadow = cVI2_JsonRead::Bool(Member(block, "m_shadow")) ? 1 : 0;
  m_bSetGet = cVI2_JsonRead::Bool(Member(block, "m_bSetGet")) ? 1 : 0;
  const Json::Value& text = Member(block, "m_string");
  // Stored directly and not through SetText, so backslash-n pairs are not converted here.
  if (text.isString()) m_string = text.asCString();
  m_Align = cVI2_JsonRead::Int(Member(block, "m_Align"));
  m_shadow_colour_a = cVI2_JsonRead::Float(Member(block, "m_shadow_colour_a"));
  m_shadow_colour_r = cVI2_JsonRead::Float(Member(block, "m_shadow_colour_r"));
  m_shadow_colour_g = cVI2_JsonRead::Float(Member(block, "m_shadow_colour_g"));
  m_shadow_colour_b = cVI2_JsonRead::Float(Member(block, "m_shadow_colour_b"));
  m_shadow_offsetx = cVI2_JsonRead::Float(Member(block, "m_shadow_offsetx"));
  m_shadow_offsety = cVI2_JsonRead::Float(Member(block, "m_shadow_offsety"));
  const Json::Value& vertical = Member(block, "m_bVerticalAlignment");
  // A block without this key keeps the present setting.
  if (!vertical.isNull()) m_bVerticalAlignment = cVI2_JsonRead::Bool(vertical) ? 1 : 0;
  m_nLineSpace = cVI2_JsonRead::Int(Member(block, "m_nLineSpace"));
  const Json::Value& token = Member(block, "m_LocaliseToken");
  if (token.isString()) m_LocaliseToken = token.asCString();
  return true;
}

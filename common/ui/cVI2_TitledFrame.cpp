/*
 * Keeps the title, font, style pictures and activation mark that titled items share. A title's
 * width depends on its font, so SetTitle resolves the font before measuring and SetFont sets the
 * title again. PrepareTitle brings both up to date and swaps in the localised text of a token
 * once. ResolveStyleStates connects the item to the style guide by its type and style name and
 * keeps trying until the pictures are found. TellObservers passes an accepted choice on to the
 * scene and the data.
 */
#include "common/ui/cVI2_TitledFrame.h"

#include <json/json.h>

#include <cmath>
#include <string>

#include "common/ui/FM_Font.h"
#include "common/ui/FM_FontManager.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_Style.h"
#include "common/ui/cVI2_StyleGuide.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace cVI2_TitledFrameDetail {
// In the order of m_afTextColour. Saving and loading both index this table, so a changed order
// would mix up the colours of data already stored.
constexpr const char* kColourKeys[4] = {"m_TextColourR", "m_TextColourG", "m_TextColourB", "m_TextColourA"};
}  // namespace cVI2_TitledFrameDetail

cVI2_TitledFrame::~cVI2_TitledFrame() = default;

// The font pointer is copied along with its id; neither frame owns the font.
void cVI2_TitledFrame::CopyTitledFrom(const cVI2_TitledFrame& other) {
  CopyFrameFrom(other);
  m_bActivated = other.m_bActivated;
  m_Title = other.m_Title;
  m_LocaliseTitleToken = other.m_LocaliseTitleToken;
  m_FontID = other.m_FontID;
  m_pFont = other.m_pFont;
  m_TitleWidth = other.m_TitleWidth;
  for (int i = 0; i < 4; ++i) m_afTextColour[i] = other.m_afTextColour[i];
  m_iDataValue = other.m_iDataValue;
}

void cVI2_TitledFrame::ResetTitled(const char* pszTitle, const float (&afColour)[4]) {
  // The width and font id are cleared before SetTitle: an empty title leaves the width alone, and
  // the zero id makes ResolveFont choose the default font.
  m_TitleWidth = 0.0f;
  m_FontID = 0;
  SetTitle(pszTitle, false);
  m_iDataValue = 1;
  for (int i = 0; i < 4; ++i) m_afTextColour[i] = afColour[i];
  m_bActivated = 0;
  m_LocaliseTitleToken = static_cast<const char*>(nullptr);
}

void cVI2_TitledFrame::SetTitleToken(const char* pszToken) {
  m_LocaliseTitleToken = pszToken;
  // Makes the next PrepareTitle that has a font localise the new token.
  WriteFlag(kFlagTokenResolved, false);
}

void cVI2_TitledFrame::SetTitle(const char* pszText, bool bUtf8) {
  std::string strTitle(pszText ? pszText : "");
  // Two characters, a backslash and an n, become one line break, so the search goes on at i + 1,
  // just behind it.
  if (BreaksTitleLines())
    for (size_t i = strTitle.find("\\n"); i != std::string::npos; i = strTitle.find("\\n", i + 1))
      strTitle.replace(i, 2, "\n");
  m_Title = strTitle.c_str();
  // An empty title keeps the old width and UTF-8 bit.
  if (m_Title.IsEmpty()) return;
  if (FM_Font* pFont = ResolveFont())
    m_TitleWidth = static_cast<float>(pFont->GetTextWidth(m_Title.c_str(), false));
  WriteFlag(kFlagItem25, bUtf8);
}

void cVI2_TitledFrame::SetFont(uint32_t uFontID) {
  m_FontID = uFontID;
  ResolveFont();
  const cVUZ_String title(m_Title);
  // Setting the title again measures it with the new font; passing the current UTF-8 bit keeps
  // that bit unchanged.
  SetTitle(title.c_str(), IsTitleUtf8());
}

FM_Font* cVI2_TitledFrame::ResolveFont() {
  FM_FontManager* pFonts = FM_FontManager::PeekInstance();
  const XID id = XID::FromU32(m_FontID);
  if (id.GetType() != 0 && id.GetIndex() != 0) {
    // A failed lookup leaves m_FontID as it is, so a later call can still find the font once the
    // manager is ready.
    m_pFont = pFonts && pFonts->IsInitialised() ? pFonts->GetFont(id) : nullptr;
  } else {
    m_pFont = pFonts ? pFonts->GetDefaultFont() : nullptr;
    if (m_pFont) m_FontID = m_pFont->GetXID().ToU32();
  }
  return m_pFont;
}

bool cVI2_TitledFrame::PrepareTitle() {
  // Leaving before the flag is set puts off the localising until there is a font to measure the
  // text with.
  if (!ResolveFont()) return false;
  if (!(m_Flags & kFlagTokenResolved)) {
    if (m_LocaliseTitleToken.IsNotEmpty()) {
      cVUZ_String strText;
      bool bLocalised = false;
      LocaliseText(m_LocaliseTitleToken.c_str(), m_Title.c_str(), strText, bLocalised);
      SetTitle(strText.c_str(), bLocalised);
    }
    // Set even without a token, so the check runs once until SetTitleToken clears the flag.
    WriteFlag(kFlagTokenResolved, true);
  }
  return m_Title.IsNotEmpty();
}

XPrimitive* cVI2_TitledFrame::AddTexturedQuad(const cRM_Texture& texture, int32_t iOrder) const {
  XPrimitive* pSub = AddQuadRecord();
  if (!pSub) return nullptr;
  FillQuad(*pSub, -1.0f);
  // Without a UV rectangle of its own the item shows the texture's own rectangle; otherwise the
  // coordinates from FillQuad stay.
  if (!(m_Flags & kFlagUVRect))
    for (int i = 0; i < 4; ++i) pSub->afTexCoords[i] = texture.GetTexRect()[i];
  pSub->m_TexID[0] = texture.GetTextureName();
  pSub->iOrder = iOrder;
  return pSub;
}

uint32_t cVI2_TitledFrame::LoadedFontID(uint32_t uStored) {
  FM_FontManager* pFonts = FM_FontManager::PeekInstance();
  FM_Font* pDefault = pFonts ? pFonts->GetDefaultFont() : nullptr;
  // The index is the low 16 bits. 0x000103E7 has index 999 and gives the default font's id;
  // 0x000103E8 has index 1000 and is kept. Without a default font the stored id comes back
  // unchanged.
  if ((uStored & 0xFFFFu) < kFirstOwnFontIndex && pDefault) return pDefault->GetXID().ToU32();
  return uStored;
}

void cVI2_TitledFrame::SaveTitleJSON(Json::Value& block) const {
  if (m_Title.IsNotEmpty()) block["m_Title"] = m_Title.c_str();
  if (m_LocaliseTitleToken.IsNotEmpty()) block["m_LocaliseTitleToken"] = m_LocaliseTitleToken.c_str();
  block["m_FontID"] = m_FontID;
  block["m_TitleWidth"] = m_TitleWidth;
  for (int i = 0; i < 4; ++i) block[cVI2_TitledFrameDetail::kColourKeys[i]] = m_afTextColour[i];
}

void cVI2_TitledFrame::LoadTitleJSON(const Json::Value& block) {
  using cVI2_JsonRead::Member;
  // Comes before the width is read, because SetFont measures whatever title the item holds and
  // would overwrite the loaded width.
  SetFont(LoadedFontID(cVI2_JsonRead::UInt(Member(block, "m_FontID"))));
  ResolveFont();
  const Json::Value& title = Member(block, "m_Title");
  // Assigned directly, without SetTitle, since the width comes from the block. A missing title or
  // token leaves the present one in place.
  if (title.isString()) m_Title = title.asCString();
  const Json::Value& token = Member(block, "m_LocaliseTitleToken");
  if (token.isString()) m_LocaliseTitleToken = token.asCString();
  m_TitleWidth = cVI2_JsonRead::Float(Member(block, "m_TitleWidth"));
  for (int i = 0; i < 4; ++i)
    m_afTextColour[i] = cVI2_JsonRead::Float(Member(block, cVI2_TitledFrameDetail::kColourKeys[i]));
}

bool cVI2_TitledFrame::ResolveStyleStates(const char* const* apszNames, int iCount, cVI2_StyleState** apStates,
                                          cRM_Texture** apTextures) {
  // The arrays are not written on this path, so the caller must keep the pointers from the call
  // that succeeded.
  if (!(m_DirtyFlags & kDirtyItem7)) return true;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D || m_Style.IsEmpty()) return false;
  cVI2_Style* pStyle = p2D->GetStyleGuide().FindStyle(GetType(), m_Style.c_str());
  if (!pStyle) return false;
  cRM_System* pResources = cRM_System::GetInstance();
  bool bResult = true;
  // The loop goes on past a missing picture, so the others are still prepared in the same call.
  // iCount must be at least 1, as the first texture gives the item its size.
  for (int i = 0; i < iCount; ++i) {
    cVI2_StyleState* pState = pStyle->FindState(apszNames[i]);
    QEB_ASSERT(pState != nullptr && "pState != NULL");
    apStates[i] = pState;
    cRM_Resource* pFound = pState && pResources ? pResources->FindResource(pState->m_Texture, 0) : nullptr;
    // The type is checked first because static_cast does not verify that the resource is a
    // texture.
    apTextures[i] = pFound && pFound->GetID().GetType() == cRM_System::kTypeTexture
                        ? static_cast<cRM_Texture*>(pFound)
                        : nullptr;
    if (apTextures[i]) apTextures[i]->GetAsset();
    if (!apTextures[i]) bResult = false;
  }
  // A sound the item already names wins over the style's. This happens even when a picture is
  // still missing.
  if (m_SoundName_Clicked.IsEmpty()) m_SoundName_Clicked = pStyle->GetSelectSound();
  if (m_SoundName_Highlight.IsEmpty()) m_SoundName_Highlight = pStyle->GetHighlightSound();
  if (!bResult) {
    QEB_ASSERT(bResult == true && "bResult == true");
    return false;
  }
  SetWidth(static_cast<float>(apTextures[0]->GetWidth()));
  SetHeight(static_cast<float>(apTextures[0]->GetHeight()));
  ClearDirty(kDirtyItem7);
  return true;
}

void cVI2_TitledFrame::EaseScale(float& rfCurrent, float fTarget, float fSnap) {
  if (rfCurrent != fTarget) {
    cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
    const float fStep = p2D ? static_cast<float>(p2D->GetClock().GetRenderFrames()) : 1.0f;
    // Each frame covers 0.4 of the gap: from 1.0 towards 1.5 one frame gives 1.2 and the next
    // 1.32. The gap only shrinks by a share, so the snap is what ends the approach.
    rfCurrent += fStep * 0.4f * (fTarget - rfCurrent);
    if (std::fabs(rfCurrent - fTarget) < fSnap) rfCurrent = fTarget;
  }
  SetScale(rfCurrent, rfCurrent, m_Scale.z);
}

void cVI2_TitledFrame::PlayNamedSound(const cVUZ_String& name) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (p2D && name.IsNotEmpty()) p2D->PlaySound(name.c_str());
}

void cVI2_TitledFrame::TellObservers() {
  // A group of -1 means the item belongs to no dirty action group.
  if (m_NDSID.m_DirtyActionGroup != -1 && m_pOwnerScene)
    m_pOwnerScene->SetDirtyAction(m_NDSID.m_DirtyActionGroup, this);
  MarkDirty(kDirtyData);
  // Marked before RefreshData so that the refresh finds the item activated; AfterRefresh takes the
  // mark away.
  m_bActivated = 1;
  RefreshData();
  m_bDataChanged = 1;
}

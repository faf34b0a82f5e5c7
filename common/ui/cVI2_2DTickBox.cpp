/*
 * Turns focus and accept events into a picture. OnAccept flips m_iDataValue and marks the item
 * dirty; Render reads that value and the focus state to choose the textures, then has DrawTitle
 * place and draw the title. The textures are looked up by name from Render, not from the
 * constructor, and are borrowed from the resource system. JSON carries the title and its position
 * in a "tickbox" block beside what the base class stores.
 */
#include "common/ui/cVI2_2DTickBox.h"

#include <json/json.h>

#include "common/ui/FM_Font.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace cVI2_2DTickBoxDetail {
constexpr float kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The prepared texture of that name, or null.
cRM_Texture* FindTexture(const char* pszName) {
  cRM_System* pResources = cRM_System::GetInstance();
  cRM_Resource* pFound = pResources ? pResources->FindResource(pszName, 0) : nullptr;
  // A resource of another type under the same name counts as not found, which is what makes the
  // static_cast below valid.
  if (!pFound || pFound->GetID().GetType() != cRM_System::kTypeTexture) return nullptr;
  pFound->GetAsset();
  return static_cast<cRM_Texture*>(pFound);
}
}  // namespace cVI2_2DTickBoxDetail

cVI2_2DTickBox::cVI2_2DTickBox() { cVI2_2DTickBox::Reset(); }

// The texture pointers are simply dropped, since the box does not own them.
cVI2_2DTickBox::~cVI2_2DTickBox() { ResetTickBox(); }

void cVI2_2DTickBox::ResetTickBox() {
  ResetTitled("Tick Box", cVI2_2DTickBoxDetail::kWhite);
  m_TitlePos = kTitleRight;
}

void cVI2_2DTickBox::Reset() {
  ResetTickBox();
  cVI2_PCListFrame::Reset();
  // Set after the base reset, so that nothing it does to the flags can undo them.
  WriteFlag(kFlagClickable | kFlagFocusable, true);
  SetAlwaysFocusable(true);
}

XIDBase* cVI2_2DTickBox::Clone() const {
  auto* pItem = new cVI2_2DTickBox();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  pItem->CopyTitledFrom(*this);
  pItem->m_TitlePos = m_TitlePos;
  // The clone shares the texture pointers. If they are already set, its FindTextures skips both
  // the lookup and the sizing.
  pItem->m_pFocusTexture = m_pFocusTexture;
  pItem->m_pNormalTexture = m_pNormalTexture;
  pItem->m_pTickTexture = m_pTickTexture;
  return pItem;
}

bool cVI2_2DTickBox::OnFocus() {
  cVI2_TitledFrame::OnFocus();
  // Focus decides which box picture Render picks, so a change of focus needs a redraw.
  MarkDirty(kDirtyAppearance);
  return true;
}

bool cVI2_2DTickBox::OnFocusLost() {
  cVI2_TitledFrame::OnFocusLost();
  MarkDirty(kDirtyAppearance);
  return true;
}

bool cVI2_2DTickBox::OnAccept(bool bPressed, int32_t) {
  if (bPressed) {
    PlayNamedSound(m_SoundName_Clicked);
    return true;
  }
  // Any value other than 0 goes to 0: 0 becomes 1, 1 becomes 0 and 5 becomes 0. Render shows the
  // tick for exactly 1.
  m_iDataValue = m_iDataValue == 0 ? 1 : 0;
  if (m_NDSID.m_DirtyActionGroup != -1 && m_pOwnerScene)
    m_pOwnerScene->SetDirtyAction(m_NDSID.m_DirtyActionGroup, this);
  MarkDirty(kDirtyData);
  m_bActivated = 1;
  // The toggle is the player's: the field hears it as a user action (a
  // field that keeps its value elsewhere writes it there, and its answer
  // is what the box then shows).
  RefreshDataAsUserAction();
  MarkDirty(kDirtyAppearance);
  m_bDataChanged = 1;
  return true;
}

void cVI2_2DTickBox::FindTextures() {
  using cVI2_2DTickBoxDetail::FindTexture;
  // A texture that is not found stays null and is looked up again at the next Render. The focus
  // picture also gives the box its size, whichever picture is then drawn.
  if (!m_pFocusTexture) {
    m_pFocusTexture = FindTexture(kFocusTextureName);
    QEB_ASSERT(m_pFocusTexture != nullptr && "m_pFocusTexture != NULL");
    if (m_pFocusTexture) {
      SetWidth(static_cast<float>(m_pFocusTexture->GetWidth()));
      SetHeight(static_cast<float>(m_pFocusTexture->GetHeight()));
    }
  }
  if (!m_pNormalTexture) {
    m_pNormalTexture = FindTexture(kNormalTextureName);
    QEB_ASSERT(m_pNormalTexture != nullptr && "m_pNormalTexture != NULL");
  }
  if (!m_pTickTexture) {
    m_pTickTexture = FindTexture(kTickTextureName);
    QEB_ASSERT(m_pTickTexture != nullptr && "m_pTickTexture != NULL");
  }
}

void cVI2_2DTickBox::Render() {
  FindTextures();
  cRM_Texture* pBox = IsFocused() ? m_pFocusTexture : m_pNormalTexture;
  // Leaving here, or when no quad is given, keeps the appearance mark set, because ClearDirty is
  // reached only after drawing.
  if (!pBox) return;
  XPrimitive* pSub = AddTexturedQuad(*pBox, m_Layer);
  if (!pSub) return;
  if (pBox->IsNearestFilter()) pSub->uFlags |= 0x10000u;
  FillSaturation(*pSub);
  // The tick goes one layer from the box quad, and its absence does not stop the box from being
  // drawn.
  if (m_iDataValue == 1 && m_pTickTexture) AddTexturedQuad(*m_pTickTexture, m_Layer + 1);
  DrawTitle(static_cast<int32_t>(GetRenderLayer()));
  ClearDirty(kDirtyAppearance);
}

// Moves only the translation of the world matrix, by half the box plus the gap. For a 40 by 40 box
// at (100, 200), a title on the right starts at x = 100 + 20 + 10 = 130 and one above at y = 230.
// With a 24-pixel font, one below lands at y = 200 - (20 + 10 + 24) = 146.
void cVI2_2DTickBox::PlaceTitle(float (&afMatrix)[16], int32_t& riAlign) const {
  GetWorldMatrixArray(afMatrix);
  const float fX = afMatrix[12];
  const float fY = afMatrix[13];
  const float fHalfW = m_Rect[2] / 2.0f;
  const float fHalfH = m_Rect[3] / 2.0f;
  switch (m_TitlePos) {
    case kTitleRight:
      riAlign = 0;
      afMatrix[12] = fX + fHalfW + kTitleGap;
      afMatrix[13] = fY - 5.0f;
      break;
    case kTitleAbove:
      riAlign = 1;
      afMatrix[13] = fY + fHalfH + kTitleGap;
      break;
    case kTitleBelow: {
      riAlign = 1;
      const float fPixels = m_pFont ? static_cast<float>(m_pFont->GetPixelSize()) : 0.0f;
      afMatrix[13] = fY - (fHalfH + kTitleGap + fPixels);
      break;
    }
    // Takes kTitleLeft and also any number outside the enum, which LoadJSON can store because it
    // checks no range.
    default:
      riAlign = 2;
      afMatrix[12] = fX - (fHalfW + kTitleGap);
      afMatrix[13] = fY - 5.0f;
      break;
  }
}

void cVI2_2DTickBox::DrawTitle(int32_t iLayer) {
  if (!PrepareTitle()) return;
  float afMatrix[16];
  int32_t iAlign = 0;
  PlaceTitle(afMatrix, iAlign);
  FM_Font& font = *m_pFont;
  // Clears the placement first, since the font object may carry settings from another item's
  // drawing.
  font.ResetPlacement();
  font.SetAlignment(iAlign);
  if (m_Flags & kFlagUVRect) font.SetRectOption(m_UVRect);
  font.DrawText(iLayer, m_Layer, afMatrix, m_Title.c_str(), m_afTextColour, IsTitleUtf8());
}

bool cVI2_2DTickBox::SaveJSON(Json::Value& value) {
  if (!cVI2_PCListFrame::SaveJSON(value)) return false;
  Json::Value& block = value["tickbox"];
  SaveTitleJSON(block);
  block["m_TitlePos"] = m_TitlePos;
  return true;
}

bool cVI2_2DTickBox::LoadJSON(const Json::Value& value) {
  if (!cVI2_PCListFrame::LoadJSON(value)) return false;
  const Json::Value& block = cVI2_JsonRead::Member(value, "tickbox");
  LoadTitleJSON(block);
  m_TitlePos = cVI2_JsonRead::Int(cVI2_JsonRead::Member(block, "m_TitlePos"));
  return true;
}

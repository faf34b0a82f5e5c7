/*
 * Runs a tab that shows one page of its scene and hides the pages of the other tabs in its group.
 * Focus and accept input move the tab between four states, selected or not and focused or not, and
 * the state picks the style record, texture, scale and title colour that Render uses. Releasing an
 * accept leads through Select to ShowOwnPage, which deselects the rest of the group before it
 * activates the page, and then the observers are told. The page is kept as a packed ID and looked
 * up in the owner scene at each use, so a tab without a scene has no page to show.
 */
#include "common/ui/cVI2_2DTabButton.h"

#include <json/json.h>

#include <map>

#include "common/ui/FM_Font.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_StyleState.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace cVI2_2DTabButtonDetail {
constexpr float kTabTitleWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// These two read one half of the state each, so that a change of focus can keep the selection and
// a change of selection can keep the focus.
bool IsSelectedState(int32_t i) { return i == cVI2_2DTabButton::kSelected || i == cVI2_2DTabButton::kFocusedSelected; }
bool IsFocusedState(int32_t i) {
  return i == cVI2_2DTabButton::kFocusedNotSelected || i == cVI2_2DTabButton::kFocusedSelected;
}
}  // namespace cVI2_2DTabButtonDetail

using namespace cVI2_2DTabButtonDetail;

cVI2_2DTabButton::cVI2_2DTabButton() { cVI2_2DTabButton::Reset(); }

cVI2_2DTabButton::~cVI2_2DTabButton() { ResetTab(); }

void cVI2_2DTabButton::ResetTab() {
  ResetTitled("Button", kTabTitleWhite);
  m_iState = kNotSelected;
  m_TabButtonGroup = 0;
  m_TabMenuID = 0;
  m_bFirstTab = false;
  // The pointers are dropped, not freed: clones share the same records and textures.
  for (int i = 0; i < 4; ++i) {
    m_apStates[i] = nullptr;
    m_apTextures[i] = nullptr;
  }
  m_fTargetScale = 1.0f;
  m_fCurrentScale = 1.0f;
  m_bUsesShoulderButtons = false;
  m_bLoseFocusWhenClicked = false;
}

void cVI2_2DTabButton::Reset() {
  ResetTab();
  cVI2_PCListFrame::Reset();
  // Written last, so that the base class's Reset cannot undo these flags.
  WriteFlag(kFlagClickable | kFlagFocusable | kFlagAlwaysFocusable, true);
}

XIDBase* cVI2_2DTabButton::Clone() const {
  auto* pItem = new cVI2_2DTabButton();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  pItem->CopyFrameFrom(*this);
  pItem->CopyTitledFrom(*this);
  // The tab's own fields are copied one by one, so a new field has to be added here too. The clone
  // keeps the same page ID until ReplaceID gives it another.
  pItem->m_bUsesShoulderButtons = m_bUsesShoulderButtons;
  pItem->m_bLoseFocusWhenClicked = m_bLoseFocusWhenClicked;
  pItem->m_TabButtonGroup = m_TabButtonGroup;
  pItem->m_TabMenuID = m_TabMenuID;
  pItem->m_bFirstTab = m_bFirstTab;
  pItem->m_iState = m_iState;
  for (int i = 0; i < 4; ++i) {
    pItem->m_apStates[i] = m_apStates[i];
    pItem->m_apTextures[i] = m_apTextures[i];
  }
  pItem->m_fTargetScale = m_fTargetScale;
  pItem->m_fCurrentScale = m_fCurrentScale;
  return pItem;
}

void cVI2_2DTabButton::SetState(int32_t iState) {
  m_iState = iState;
  // Only the target changes here; Render moves the drawn scale towards it. Without a record for
  // the state the previous target stays.
  if (const cVI2_StyleState* pState = GetStateRecord(iState)) m_fTargetScale = pState->m_Scale;
}

cVI2_2DP* cVI2_2DTabButton::GetTabPage() const {
  const XID id = XID::FromU32(m_TabMenuID);
  // The lookup uses only the index part of the ID. An invalid ID or a missing scene gives null,
  // which the callers take as "no page".
  return id.IsValid() && m_pOwnerScene ? m_pOwnerScene->GetItem(id.GetIndex()) : nullptr;
}

void cVI2_2DTabButton::RefreshTab() {
  MarkDirty(kDirtyData);
  RefreshData();
}

// ---------------------------------------------------------------- focus and accept

bool cVI2_2DTabButton::OnFocus() {
  cVI2_TitledFrame::OnFocus();
  SetState(IsSelectedState(m_iState) ? kFocusedSelected : kFocusedNotSelected);
  MarkDirty(kDirtyAppearance);
  PlayNamedSound(m_SoundName_Highlight);
  return true;
}

bool cVI2_2DTabButton::OnFocusLost() {
  cVI2_TitledFrame::OnFocusLost();
  // Losing the focus changes the look only: a selected tab stays selected and its page stays
  // shown.
  SetState(IsSelectedState(m_iState) ? kSelected : kNotSelected);
  MarkDirty(kDirtyAppearance);
  return true;
}

bool cVI2_2DTabButton::OnAccept(bool bPressed, int32_t) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  const uint32_t uSource = p2D ? p2D->GetInputSystem().GetInputSource() : cVI2_InputSystem::kSourceNormal;
  // The input source splits an accept in two. A normal one changes the look and selects, a commit
  // changes only the look, a replay only selects, and any other source does neither.
  const bool bVisual = uSource == cVI2_InputSystem::kSourceNormal || uSource == cVI2_InputSystem::kSourceCommit;
  const bool bActivation =
      uSource == cVI2_InputSystem::kSourceNormal || uSource == cVI2_InputSystem::kSourceReplay;
  // A press only plays the click sound, and not on a tab already focused and selected. The
  // selection waits for the release.
  if (bPressed) {
    if (bVisual && m_iState != kFocusedSelected) PlayNamedSound(m_SoundName_Clicked);
    return true;
  }
  // Set before Select, which keeps the focused half of the state. From kFocusedNotSelected the tab
  // goes to kFocusedSelected, and on to kSelected if it gives up the focus when clicked.
  if (bVisual) SetState(kFocusedSelected);
  if (bActivation) {
    Select();
    TellObservers();
  }
  if (bVisual) MarkDirty(kDirtyAppearance);
  return true;
}

void cVI2_2DTabButton::SelectFirstTabs(cVI2_2DScene& scene) {
  // The first marked tab of each group in table order: the lowest index.
  std::map<uint32_t, cVI2_2DTabButton*> firsts;
  const uint32_t uEnd = scene.GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i) {
    cVI2_2DP* pItem = scene.GetItem(i);
    if (!pItem || pItem->GetType() != VI2UI_TYPE_TABBUTTON) continue;
    auto* pTab = static_cast<cVI2_2DTabButton*>(pItem);
    // emplace keeps the entry that is already there: with marked tabs of one group at indices 3
    // and 7, the one at 3 is selected.
    if (pTab->m_bFirstTab) firsts.emplace(pTab->m_TabButtonGroup, pTab);
  }
  // Selected as the release of a press selects, with neither the pressed
  // look nor any move of the focus.
  for (const auto& [uGroup, pTab] : firsts) {
    pTab->ShowOwnPage();
    pTab->TellObservers();
  }
}

bool cVI2_2DTabButton::OnPointerAccept(float, float, bool bPressed) { return OnAccept(bPressed, 0); }

void cVI2_2DTabButton::Select() {
  ShowOwnPage();
  if (m_bLoseFocusWhenClicked) {
    // Runs after ShowOwnPage has marked the tab selected, so the state ends as kSelected and not
    // kNotSelected.
    OnFocusLost();
    if (m_pOwnerScene) m_pOwnerScene->GetFocusSystem().FocusItem(nullptr);
  }
}

void cVI2_2DTabButton::ShowOwnPage() {
  if (m_pOwnerScene) {
    const uint32_t uEnd = m_pOwnerScene->GetTableLength();
    for (uint32_t i = 0; i < uEnd; ++i) {
      cVI2_2DP* pItem = m_pOwnerScene->GetItem(i);
      if (!pItem || pItem == this || pItem->GetType() != VI2UI_TYPE_TABBUTTON) continue;
      auto* pTab = static_cast<cVI2_2DTabButton*>(pItem);
      // Deselect hides the other tab's page. This has to come before the own page is activated: if
      // two tabs share a page, it is hidden and then shown again, and so ends up visible.
      if (pTab->m_TabButtonGroup == m_TabButtonGroup) pTab->Deselect();
    }
  }
  cVI2_2DP* pPage = GetTabPage();
  // A tab switch is the player's choice of page: one line each.
  VUZ_Debug("Tab '%s' of group %u selected, page '%s' shown", GetName(), m_TabButtonGroup,
            pPage ? pPage->GetName() : "(none)");
  if (pPage) {
    pPage->SetActive(true);
    cVI2_2DEventSys* pEvents = pPage->GetEventSystem();
    if (cVI2_2DEvent* pEvent = pEvents ? pEvents->HandlerGet(kEventActivate) : nullptr) {
      // The times are zeroed before the start, and the event is started on every selection, even
      // when the page was already active.
      pEvent->SetTimes(0.0f, 0.0f);
      pEvents->StartEvent(0.0f, kEventActivate);
    }
  }
  SetState(IsFocusedState(m_iState) ? kFocusedSelected : kSelected);
}

void cVI2_2DTabButton::Deselect() {
  if (cVI2_2DP* pPage = GetTabPage()) pPage->SetActive(false);
  SetState(IsFocusedState(m_iState) ? kFocusedNotSelected : kNotSelected);
}

// ---------------------------------------------------------------- drawing

void cVI2_2DTabButton::Render() {
  // The state record is checked here because m_apStates is dereferenced further down without a
  // test of its own.
  if (!ResolveStyle() || !GetStateRecord(m_iState)) return;
  // Moves on with each call that gets this far, even if the state has no texture and nothing is
  // drawn.
  EaseScale(m_fCurrentScale, m_fTargetScale, kScaleSnap);
  cRM_Texture* pTexture = m_apTextures[m_iState];
  if (!pTexture) return;
  XPrimitive* pSub = AddTexturedQuad(*pTexture, m_Layer);
  if (!pSub) return;
  if (pTexture->IsNearestFilter()) pSub->uFlags |= 0x10000u;
  FillSaturation(*pSub);
  if (m_apStates[m_iState]->m_bShowTitle) DrawTitle(static_cast<int32_t>(GetRenderLayer()));
  // Reached only once the quad has been added; the early returns leave the appearance marked
  // dirty.
  ClearDirty(kDirtyAppearance);
}

void cVI2_2DTabButton::DrawTitle(int32_t iLayer) {
  if (!PrepareTitle()) return;
  float afColour[4] = {m_afTextColour[0], m_afTextColour[1], m_afTextColour[2], m_afTextColour[3]};
  if (const cVI2_StyleState* pState = GetStateRecord(m_iState)) {
    // The style colour holds alpha first, in bytes: {255, 128, 0, 0} becomes red 0.5, green 0,
    // blue 0, alpha 1.
    afColour[0] = pState->m_FontColour[1] / 255.0f;
    afColour[1] = pState->m_FontColour[2] / 255.0f;
    afColour[2] = pState->m_FontColour[3] / 255.0f;
    afColour[3] = pState->m_FontColour[0] / 255.0f;
  }
  FM_Font& font = *m_pFont;
  m_TitleWidth = static_cast<float>(font.GetTextWidth(m_Title.c_str(), IsTitleUtf8()));
  float afMatrix[16];
  // The shift is made on a local copy, so the item itself does not move. With a line height of 40
  // it is 5 - 20 = -15.
  GetWorldMatrixArray(afMatrix);
  // Half a line down, five units up: the title on the tab's middle.
  afMatrix[13] += 5.0f - font.GetLineHeight() * 0.5f;
  // Cleared before the box, centring and rectangle are set, so that placement from an earlier text
  // does not carry over.
  font.ResetPlacement();
  font.SetBox(0.0f, 0.0f, 0.0f, 0.0f);
  font.SetVerticalCentring(1);
  if (m_Flags & kFlagUVRect) font.SetRectOption(m_UVRect);
  font.DrawText(iLayer, m_Layer, afMatrix, m_Title.c_str(), afColour, IsTitleUtf8());
}

void cVI2_2DTabButton::SetTitleText(const char* pszText, bool bUtf8) { SetDataTitle(pszText, bUtf8); }

void cVI2_2DTabButton::ReplaceID(XID oldID, XID newID, bool bKeepTree) {
  cVI2_PCListFrame::ReplaceID(oldID, newID, bKeepTree);
  // Keeps the link to the page when that page gets a new ID. The whole packed ID is compared, not
  // just the index.
  if (m_TabMenuID == oldID.ToU32()) m_TabMenuID = newID.ToU32();
}

// ---------------------------------------------------------------- file

bool cVI2_2DTabButton::SaveJSON(Json::Value& value) {
  if (!cVI2_PCListFrame::SaveJSON(value)) return false;
  // The state and the scales are not saved. Which tab starts out selected comes from m_bFirstTab,
  // through SelectFirstTabs.
  Json::Value& block = value["TabButton"];
  SaveTitleJSON(block);
  block["m_TabButtonGroup"] = m_TabButtonGroup;
  block["m_TabMenuID"] = m_TabMenuID;
  block["m_bFirstTab"] = m_bFirstTab;
  block["m_bUsesShoulderButtons"] = m_bUsesShoulderButtons;
  block["m_bLoseFocusWhenClicked"] = m_bLoseFocusWhenClicked;
  return true;
}

bool cVI2_2DTabButton::LoadJSON(const Json::Value& value) {
  if (!cVI2_PCListFrame::LoadJSON(value)) return false;
  using namespace cVI2_JsonRead;
  // The keys have to match those of SaveJSON. Loading sets the fields but neither selects the tab
  // nor shows its page.
  const Json::Value& block = Member(value, "TabButton");
  LoadTitleJSON(block);
  m_TabButtonGroup = UInt(Member(block, "m_TabButtonGroup"));
  m_TabMenuID = UInt(Member(block, "m_TabMenuID"));
  m_bFirstTab = Bool(Member(block, "m_bFirstTab"));
  m_bUsesShoulderButtons = Bool(Member(block, "m_bUsesShoulderButtons"));
  m_bLoseFocusWhenClicked = Bool(Member(block, "m_bLoseFocusWhenClicked"));
  MarkDirty(kDirtyItem7);
  return true;
}

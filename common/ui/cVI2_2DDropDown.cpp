/*
 * Runs a list that folds away under a header showing the chosen element. In the game,
 * UpdateTransform builds a header frame and a list frame once, with clones of the header
 * templates; opening builds the rows and Close removes them. The store index under the cursor is
 * m_NDSDataIndex, the first element shown, plus m_CursorRow. While open, moving the cursor sends
 * that element to the target item as a preview, and CommitCursorRow makes it the header's value.
 * RefreshData fills the header from the store's current entry and restores the scroll position.
 */
#include "common/ui/cVI2_2DDropDown.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/ui/cNDS_ID.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XPrimitiveSystem.h"

namespace cVI2_2DDropDownDetail {
constexpr uint32_t kQueryPreview = 1u << 1;

// Null counts as not live, so callers can pass a highlight that was not made.
bool Live(const cVI2_2DP* p) { return p && p->IsActiveWithParents(); }
}  // namespace cVI2_2DDropDownDetail

using namespace cVI2_2DDropDownDetail;

cVI2_2DDropDown::cVI2_2DDropDown() { cVI2_2DDropDown::Reset(); }

// Reset takes the rows and frames out of the owner scene, so a scene that is still set must
// outlive this item.
cVI2_2DDropDown::~cVI2_2DDropDown() { cVI2_2DDropDown::Reset(); }

// Copies settings, not built items: nothing here copies the frames or the header clone, and the
// new item builds its own from the template ids.
XIDBase* cVI2_2DDropDown::Clone() const {
  auto* pItem = new cVI2_2DDropDown();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyListFrom(*this);
  for (int i = 0; i < 4; ++i) pItem->m_ScrollBar.m_SliderColour[i] = m_ScrollBar.m_SliderColour[i];
  pItem->m_CurrentTemplateID = m_CurrentTemplateID;
  pItem->m_CurrentFocusTemplateID = m_CurrentFocusTemplateID;
  pItem->m_bCanPreview = m_bCanPreview;
  return pItem;
}

void cVI2_2DDropDown::Reset() {
  // Rows go before the frames because they hang under the list frame.
  RemoveRows();
  RemoveFrames();
  m_bOpen = 0;
  m_bFramesBuilt = 0;
  m_bCanPreview = false;
  m_CurrentTemplateID = 0;
  m_CurrentFocusTemplateID = 0;
  m_pCurrentTemplate = nullptr;
  m_ArrowFade = 1.0f;
  m_ArrowFadeTarget = 0.0f;
  m_pResArrow = nullptr;
  m_PreviewRow = 0;
  m_PreviewFirst = 0;
  m_bUpShown = m_bDownShown = 0;
  cVI2_2DList::Reset();
}

// ---------------------------------------------------------------- helpers

bool cVI2_2DDropDown::InGame() const { return !IsEditorMode(); }

// Reads the cached template and does no lookup, so the height is 0 until GetCurrentTemplate has
// found it.
float cVI2_2DDropDown::HeaderHeight() const {
  return m_pCurrentTemplate ? m_pCurrentTemplate->GetRect()[3] : 0.0f;
}

void cVI2_2DDropDown::SetOwnerScene(cVI2_2DScene* pScene) {
  cVI2_2DList::SetOwnerScene(pScene);
  // The scroll bar is a member of its own and has to be told of the scene as well.
  m_ScrollBar.SetOwnerScene(pScene);
}

cVI2_2DMenu* cVI2_2DDropDown::GetCurrentTemplate() {
  // The cached pointer is reused while its id still matches. After a new id is loaded or replaced
  // the item is looked up again, and one that is not a menu gives null.
  if (m_pCurrentTemplate && m_pCurrentTemplate->GetID().ToU32() == m_CurrentTemplateID) return m_pCurrentTemplate;
  m_pCurrentTemplate = nullptr;
  if (!m_pOwnerScene || !XID::FromU32(m_CurrentTemplateID).IsValid()) return nullptr;
  cVI2_2DP* pItem = m_pOwnerScene->GetItem(XID::FromU32(m_CurrentTemplateID).GetIndex());
  if (pItem && pItem->IsMenu()) m_pCurrentTemplate = static_cast<cVI2_2DMenu*>(pItem);
  return m_pCurrentTemplate;
}

cRM_Texture* cVI2_2DDropDown::GetArrowTexture() {
  if (!m_pResArrow)
    m_pResArrow = static_cast<cRM_Texture*>(
        cRM_System::GetInstance()->FindResource(kArrowTexture, cRM_System::kTypeTexture));
  QEB_ASSERT(m_pResArrow && "m_pResArrow != NULL");
  return m_pResArrow;
}

// Makes an item show a value: the id goes into its context and its binding, and the data flags
// make it refresh. With bSentTo it is also recorded as sent from outside, as the preview target
// needs; the header clone is given its value without that.
void cVI2_2DDropDown::GiveValue(cVI2_2DP* pItem, XID value, bool bSentTo) {
  if (!pItem) return;
  pItem->SetNDSGlobalContext(value.ToU32());
  pItem->GetNDSID().m_ID = value;
  if (bSentTo) pItem->GetNDSID().m_SentToID = value;
  pItem->m_bDataChanged = 1;
  pItem->MarkDirty(kDirtyData);
}

// Keeps the header's highlight and the list's highlight exclusive: true lights the list, false the
// header. Either may be missing.
void cVI2_2DDropDown::SwapHighlights(bool bListFocus) {
  if (m_pCurrentFocus) m_pCurrentFocus->SetActive(!bListFocus);
  if (m_pFocusHighlight) m_pFocusHighlight->SetActive(bListFocus);
}

// ---------------------------------------------------------------- frames

cVI2_2DMenu* cVI2_2DDropDown::MakeFrame(const char* pszName, const char* pszReport) {
  // Needs an owner scene; BuildFrames checks for one before calling.
  auto* pFrame = new cVI2_2DMenu();
  QEB_ASSERT(pFrame && pszReport);
  pFrame->SetOwnerScene(m_pOwnerScene);
  const int32_t iIndex = m_pOwnerScene->GetIDAllocator().AllocateUniqueID();
  // An index that is not positive, is out of range or is already taken is refused. The frame is
  // not attached to anything yet, so it can simply be deleted, and callers have to cope with null.
  if (iIndex <= 0 || iIndex >= static_cast<int32_t>(cVI2_2DScene::kMaxItems) || m_pOwnerScene->GetItem(iIndex)) {
    QebAssertFailed(__FILE__, __LINE__, pszReport);
    delete pFrame;
    return nullptr;
  }
  pFrame->SetID(XID(VI2UI_TYPE_MENU, static_cast<uint16_t>(iIndex)));
  char szName[64];
  // The index keeps the names of several drop-downs apart, as in DD_FrameList[37].
  std::snprintf(szName, sizeof(szName), "%s[%d]", pszName, iIndex);
  pFrame->SetName(szName);
  pFrame->SetActiveForList(true);
  pFrame->SetGeneratedElement(true);
  pFrame->m_bIgnoreDirtyFocusSystem = true;
  pFrame->WriteFlag(kFlagScissorable, true);
  AddChild(pFrame);
  m_pOwnerScene->AddSubtree(pFrame);
  return pFrame;
}

void cVI2_2DDropDown::BuildFrames() {
  // Called on each in-game update, this does its work once. Until both the row template and the
  // header template can be found it returns and is tried again on the next update.
  if (m_bFramesBuilt || !m_pOwnerScene) return;
  cVI2_2DMenu* pRowTemplate = GetRowTemplate();
  cVI2_2DMenu* pCurrent = GetCurrentTemplate();
  if (!pRowTemplate || !pCurrent) return;
  cVI2_2DScene* pScene = m_pOwnerScene;
  SetRowLayout(GetRowCount(), static_cast<int32_t>(pRowTemplate->GetRect()[3]));
  pCurrent->SetActive(false);
  const float fHeader = pCurrent->GetRect()[3];
  // Positions are centres with y up. In a drop-down 200 high with a header of 30 the header's
  // centre is at 100 - 15 = 85, so it covers 70 to 100.
  const float fHeaderY = m_Rect[3] * 0.5f - fHeader * 0.5f;

  m_pFrameCurrent = MakeFrame("DD_FrameCurrent", "m_pFrameCurrent != NULL");
  if (m_pFrameCurrent) {
    m_pFrameCurrent->SetWidth(m_Rect[2]);
    m_pFrameCurrent->SetHeight(fHeader);
    m_pFrameCurrent->SetPosition(0.0f, fHeaderY);
  }

  if (m_pFrameCurrent) m_pCurrentClone = CloneTemplate(pCurrent, "pCloned != NULL");
  if (m_pCurrentClone) {
    static_cast<cVI2_2DMenu*>(m_pCurrentClone)->SetActiveForList(true);
    m_pCurrentClone->SetSecondID(pCurrent->GetID());
    m_pCurrentClone->Reparent(m_pFrameCurrent);
    m_pCurrentClone->SetPosition(0.0f, 0.0f);
    m_pCurrentClone->SetGeneratedElement(true);
    m_pCurrentClone->MarkDirty(kDirtyData);
    m_pCurrentClone->m_bDataChanged = 1;
    // The clone has no data parent; its value comes through GiveValue.
    m_pCurrentClone->GetNDSID().m_DataParentID = XID();
    static_cast<cVI2_2DMenu*>(m_pCurrentClone)->m_bIgnoreDirtyFocusSystem = true;
    RemapSubtree(pCurrent, m_pCurrentClone);
    m_pCurrentClone->SnapEvent(kEventCreate);
    pScene->AddSubtree(m_pCurrentClone);
  }

  // Without a focus template the header has no highlight of its own.
  cVI2_2DP* pFocusTemplate = XID::FromU32(m_CurrentFocusTemplateID).IsValid()
                                 ? pScene->GetItem(XID::FromU32(m_CurrentFocusTemplateID).GetIndex())
                                 : nullptr;
  if (pFocusTemplate && m_pFrameCurrent) {
    m_pCurrentFocus = CloneTemplate(pFocusTemplate, "m_pCurrentFocus != NULL");
    if (m_pCurrentFocus) {
      m_pCurrentFocus->SetSecondID(pFocusTemplate->GetID());
      m_pCurrentFocus->Reparent(m_pFrameCurrent);
      m_pCurrentFocus->SetPosition(0.0f, 0.0f);
      m_pCurrentFocus->SetGeneratedElement(true);
      m_pCurrentFocus->MarkDirty(kDirtyData);
      if (m_pCurrentFocus->IsMenu()) static_cast<cVI2_2DMenu*>(m_pCurrentFocus)->m_bIgnoreDirtyFocusSystem = true;
      m_pCurrentFocus->SnapEvent(kEventCreate);
      RemapSubtree(pFocusTemplate, m_pCurrentFocus);
      pScene->AddSubtree(m_pCurrentFocus);
      // Starts switched off; OnFocus lights it through SwapHighlights.
      m_pCurrentFocus->SetActive(false);
    }
    pFocusTemplate->SetActive(false);
  }

  m_pFrameList = MakeFrame("DD_FrameList", "m_pFrameList != NULL");
  if (m_pFrameList) {
    if (m_pFrameList->GetRect()[2] != m_Rect[2]) m_pFrameList->SetWidth(m_Rect[2]);
    if (m_pFrameList->GetRect()[3] != m_Rect[3] - fHeader) m_pFrameList->SetHeight(m_Rect[3] - fHeader);
    // The list takes what the header leaves: with heights 200 and 30 the frame is 170 high,
    // centred at -15, and covers -100 to 70.
    m_pFrameList->SetPosition(0.0f, -fHeader * 0.5f);
  }

  m_ScrollBar.SetOwnerScene(pScene);
  m_ScrollBar.SetControlledItem(m_ID);
  m_ScrollBar.SetRect(m_ScrollBar.GetX(), m_ScrollBar.GetY(), m_Rect[2], m_Rect[3]);
  // The templates are only patterns for the clones and must not show up themselves.
  for (uint32_t uID : {m_FocusTemplateID, m_SelectTemplateID, m_TemplateID})
    if (cVI2_2DP* p = XID::FromU32(uID).IsValid() ? pScene->GetItem(XID::FromU32(uID).GetIndex()) : nullptr)
      p->SetActive(false);
  // Set whatever MakeFrame returned, so the build does not run again until DestroyFrames or Reset
  // clears it.
  m_bFramesBuilt = 1;
}

void cVI2_2DDropDown::RemoveFrames() {
  if (!m_pOwnerScene) return;
  // The clones first: they hang under the header frame.
  for (cVI2_2DP* p : {static_cast<cVI2_2DP*>(m_pFrameList), m_pCurrentClone, m_pCurrentFocus,
                      static_cast<cVI2_2DP*>(m_pFrameCurrent)})
    if (p) m_pOwnerScene->RemoveItemAnywhere(p);
  // Cleared because other methods test these pointers to learn whether the frames exist: BuildRows
  // tests the list frame, OnAccept the header clone.
  m_pFrameList = nullptr;
  m_pCurrentClone = nullptr;
  m_pCurrentFocus = nullptr;
  m_pFrameCurrent = nullptr;
}

void cVI2_2DDropDown::DestroyFrames() {
  if (!m_bFramesBuilt) return;
  RemoveFrames();
  m_bFramesBuilt = 0;
}

void cVI2_2DDropDown::BuildRows(float) {
  // GetCurrentTemplate in this test also fills the cached pointer that HeaderHeight reads below.
  // Without a list frame there is nothing to hang rows on.
  if (m_bRowsBuilt || !m_pOwnerScene || !GetCurrentTemplate() || !m_pFrameList) return;
  // Set before the rows are built, as UpdateTransform subtracts it to start them below the header.
  m_HeaderOffset = HeaderHeight();
  cVI2_2DList::BuildRows(0.0f);
}

void cVI2_2DDropDown::DestroyRows() {
  if (!m_bRowsBuilt || !m_pOwnerScene) return;
  cVI2_2DList::DestroyRows();
  // The row templates are switched off again once the base has taken the rows down.
  for (uint32_t uID : {m_FocusTemplateID, m_SelectTemplateID, m_TemplateID})
    if (cVI2_2DP* p = XID::FromU32(uID).IsValid() ? m_pOwnerScene->GetItem(XID::FromU32(uID).GetIndex()) : nullptr)
      p->SetActive(false);
}

void cVI2_2DDropDown::MarkTemplates() {
  if (!m_pOwnerScene) return;
  // The base marks the list's own templates; the two header templates are added here, so that only
  // their clones refresh data.
  cVI2_2DList::MarkTemplates();
  for (uint32_t uID : {m_CurrentTemplateID, m_CurrentFocusTemplateID})
    if (cVI2_2DP* p = XID::FromU32(uID).IsValid() ? m_pOwnerScene->GetItem(XID::FromU32(uID).GetIndex()) : nullptr)
      p->SetDataRefreshBlocked(true);
}

// Folds the list away without committing. The header clone still holds the last committed value,
// and that value goes back to the target, undoing any preview. A caller that wants the cursor's
// row calls CommitCursorRow afterwards.
void cVI2_2DDropDown::Close() {
  DestroyRows();
  if (m_pFocusHighlight) m_pFocusHighlight->SetActive(false);
  m_bOpen = 0;
  ApplyStateColours();
  if (!m_pOwnerScene || !m_pCurrentClone || !m_NDSID.m_SendToID.IsValid()) return;
  cVI2_2DP* pTarget = m_pOwnerScene->GetItem(m_NDSID.m_SendToID.GetIndex());
  if (!pTarget) return;
  // Store index of the cursor: with element 12 on top and the cursor on row 3 it is 15.
  if (m_Store.GetStore()) m_Store.SetSelection(0, m_NDSDataIndex + m_CursorRow);
  // The preview target returns to the committed element.
  GiveValue(pTarget, XID::FromU32(m_pCurrentClone->GetNDSGlobalContext()), true);
}

// ---------------------------------------------------------------- layout and drawing

void cVI2_2DDropDown::GetWorldRect(float (&afOut)[4]) const {
  cVI2_2DList::GetWorldRect(afOut);
  // In the editor, while open or before the header exists, the full rectangle stands.
  if (!InGame() || m_bOpen || !m_pCurrentClone) return;
  // Closed, the item is its header, which stands at the top of its rect:
  // the rect's top is the header's, so that the pointer finds the header
  // where it is drawn.
  afOut[1] = m_WorldMatrix.m42 + m_Rect[3] * 0.5f;
  // With the centre at y 50, a height of 200 and a header of 30, the top is 150 and the closed
  // item reaches down to 120.
  afOut[3] = HeaderHeight();
}

void cVI2_2DDropDown::UpdateTransform(uint32_t uParentDirty, bool bParentActive, const XMatrix4f& parentWorld,
                                      const cVI2_ColourSet& parentColours, float fValue1, float fValue2,
                                      bool bRecurse) {
  if (InGame()) BuildFrames();
  if (m_bOpen) {
    PlaceFocusHighlight();
    ApplyStateColours();
  }
  const float fH = static_cast<float>(m_RowHeight);
  if (fH > 0.0f) {
    // Rows are placed inside the list frame, which itself sits half a header lower. With a height
    // of 200 and header and rows of 30, the first row gets y 70, lands at 55 in the item and so
    // touches the header's lower edge at 70. The remainder of the scroll offset shifts all rows by
    // part of a row: an offset of 50 moves them by 20.
    float fY = static_cast<float>(std::fmod(static_cast<double>(m_ScrollOffset), static_cast<double>(fH))) +
               m_Rect[3] * 0.5f - m_HeaderOffset;
    // One row fewer than m_RowCount is shown, and no more than there are elements: a count of 6
    // shows 5 rows of 20 elements, but 3 of 3.
    const int32_t iShown = std::max(std::min(m_RowCount - 1, m_NDSDataMaxElements), 0);
    for (size_t i = 0; i < m_Rows.size(); ++i, fY -= fH) {
      auto* pRow = static_cast<cVI2_2DMenu*>(m_Rows[i]);
      if (!pRow) continue;
      const bool bShow = static_cast<int32_t>(i) < iShown;
      // Switched only on a change, so rows already in the right state are left alone.
      if (bShow != Live(pRow)) pRow->SetActiveForList(bShow);
      pRow->SetPosition(0.0f, fY);
    }
  }
  // The base comes last, so the row positions and colours set above count in this same update.
  cVI2_2DList::UpdateTransform(uParentDirty, bParentActive, parentWorld, parentColours, fValue1, fValue2, bRecurse);
}

// Tints the header and rows by focus. The header wins: while its highlight is live no row gets the
// focused colour, even if the list's highlight is live too. Without a list highlight the rows keep
// their colours and the header gets the default one.
void cVI2_2DDropDown::ApplyStateColours() {
  auto tint = [](cVI2_2DP* p, const float (&af)[4]) { p->SetColour(af[0], af[1], af[2], af[3]); };
  const bool bHeaderFocus = Live(m_pCurrentFocus);
  if (m_pFocusHighlight) {
    const bool bListFocus = Live(m_pFocusHighlight) && !bHeaderFocus;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
      cVI2_2DP* pRow = m_Rows[i];
      if (!pRow) continue;
      tint(pRow, bListFocus && static_cast<int32_t>(i) == m_CursorRow ? m_FocusedStateColour : m_DefaultStateColour);
      pRow->MarkDirty(kDirtyTransform | kDirtyAppearance);
    }
    if (m_pCurrentTemplate && m_pCurrentClone)
      tint(m_pCurrentClone, bHeaderFocus ? m_FocusedStateColour : m_DefaultStateColour);
    return;
  }
  if (m_pCurrentTemplate && m_pCurrentClone) tint(m_pCurrentClone, m_DefaultStateColour);
}

// Returns true in the editor, which ends Render there. The built items are removed for editing;
// the next in-game update builds the frames again.
bool cVI2_2DDropDown::DrawEditorOutline() {
  if (InGame()) return false;
  // The rows hang under the list frame: they go first.
  DestroyRows();
  DestroyFrames();
  DrawOutline();
  return true;
}

void cVI2_2DDropDown::DrawArrow(cRM_Texture* pTexture, float fX, float fY, bool bFlip,
                                const float (&afColour)[4]) {
  XPrimitive* pSub = cVI2_2DSystem::AddPrimitive(m_pOwnerScene ? m_pOwnerScene->GetRenderLayer() + 1 : 1);
  if (!pSub) {
    QEB_ASSERT(pSub && "pSub");
    return;
  }
  const float s = static_cast<float>(pTexture->GetWidth());
  pSub->uKind = XPrimitive::kQuad;
  GetWorldMatrixArray(pSub->afMatrix);
  pSub->fWidth = s;
  pSub->fHeight = s;
  // The arguments give the arrow's centre, while the quad wants its top-left corner with y up.
  pSub->fX = fX - s * 0.5f;
  pSub->fY = fY + s * 0.5f;
  for (auto& afCorner : pSub->aafCornerColours)
    for (int i = 0; i < 4; ++i) afCorner[i] = afColour[i];
  pSub->uFlags = XPrimitive::kFlagMatrix;
  pSub->m_TexID[0] = pTexture->GetTextureName();
  pSub->afTexCoords[0] = 0.0f;
  // Swapping the two vertical texture coordinates turns the picture over, so one texture serves
  // both arrows.
  pSub->afTexCoords[1] = bFlip ? 1.0f : 0.0f;
  pSub->afTexCoords[2] = 1.0f;
  pSub->afTexCoords[3] = bFlip ? 0.0f : 1.0f;
  pSub->iOrder = std::max(m_Layer + 3, 20);
}

void cVI2_2DDropDown::Render() {
  m_bUpShown = m_bDownShown = 0;
  if (DrawEditorOutline()) return;
  FillStyleSounds();
  if (!m_bOpen || m_NDSDataMaxElements <= 0) return;
  cRM_Texture* pArrow = GetArrowTexture();
  if (!pArrow) return;
  const float s = static_cast<float>(pArrow->GetWidth());
  const float fHalf = s * 0.5f;
  // The highest first element that still fills the list: 20 elements with a row count of 6 give
  // 15, showing elements 15 to 19. A negative result means the list cannot scroll, and no arrow is
  // drawn.
  const int32_t iLastFirst = m_NDSDataMaxElements - m_RowCount + 1;
  if (iLastFirst < 0) return;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  const float fStep = p2D ? static_cast<float>(p2D->GetClock().GetRenderFrames()) : 1.0f;
  // Each frame covers 40 percent of the way left to the target: 1, 0.6, 0.36 and so on. Within
  // 0.01 it lands on the target and turns round, so the arrows pulse for as long as the list is
  // open.
  m_ArrowFade += fStep * 0.4f * (m_ArrowFadeTarget - m_ArrowFade);
  if (std::fabs(m_ArrowFade - m_ArrowFadeTarget) < 0.01f) {
    m_ArrowFade = m_ArrowFadeTarget;
    m_ArrowFadeTarget = m_ArrowFadeTarget == 0.0f ? 1.0f : 0.0f;
  }
  const float afColour[4] = {1.0f, 1.0f, 1.0f, 1.0f - m_ArrowFade};
  // In the item's own space: the right edge, under the header and at the
  // bottom.
  const float fRight = m_Rect[2] * 0.5f - fHalf;
  if (m_NDSDataIndex < iLastFirst) {
    DrawArrow(pArrow, fRight, -m_Rect[3] * 0.5f + fHalf, true, afColour);
    m_bDownShown = 1;
  }
  if (m_NDSDataIndex > 0) {
    DrawArrow(pArrow, fRight, m_Rect[3] * 0.5f - fHalf - static_cast<float>(m_RowHeight), false, afColour);
    m_bUpShown = 1;
  }
  ClearDirty(kDirtyAppearance);
}

// ---------------------------------------------------------------- focus and input

bool cVI2_2DDropDown::OnFocus() {
  const bool bResult = cVI2_2DP::OnFocus();
  // Focus lights the list when it is open and the header when it is closed.
  SwapHighlights(m_bOpen != 0);
  PlayHighlight();
  MarkDirty(kDirtyAppearance);
  return bResult;
}

bool cVI2_2DDropDown::OnFocusLost() {
  // Has to be off before ApplyStateColours runs, which reads this highlight and would otherwise
  // keep the header in the focused colour.
  if (m_pCurrentFocus) m_pCurrentFocus->SetActive(false);
  const bool bResult = cVI2_2DP::OnFocusLost();
  MarkDirty(kDirtyAppearance);
  ApplyStateColours();
  return bResult;
}

bool cVI2_2DDropDown::OnLeft(bool, float) {
  // Leaving sideways closes without a commit, so the header keeps its value.
  if (m_bOpen) Close();
  return false;
}

bool cVI2_2DDropDown::OnRight(bool, float) {
  if (m_bOpen) Close();
  return false;
}

bool cVI2_2DDropDown::OnUp(bool bPressed, float) {
  if (!m_bOpen) return false;
  // Only the press moves the cursor; the release is answered with true, but changes nothing.
  if (!bPressed) return true;
  return StepUp(true, 1);
}

bool cVI2_2DDropDown::OnDown(bool bPressed, float) {
  if (!m_bOpen) return false;
  if (!bPressed) return true;
  return StepDown(true, 1);
}

// Cancels on the release. By the time the focus is set again m_bOpen is 0, so an OnFocus that
// follows lights the header and not the list.
bool cVI2_2DDropDown::OnInputAction12(bool bPressed) {
  if (!m_bOpen || bPressed) return false;
  OnFocusLost();
  Close();
  if (m_pOwnerScene) m_pOwnerScene->SetFocusItem(this);
  return true;
}

void cVI2_2DDropDown::CommitCursorRow() {
  // Remembered so that a later RefreshData puts the list back at this row and scroll position.
  m_PreviewRow = m_CursorRow;
  m_PreviewFirst = m_NDSDataIndex;
  cVI2_2DList::OnAccept(false, 0);
  // The selection is moved before GetCurrentValue is read. The value then goes to this item's own
  // binding and to the header clone, so both agree.
  if (m_Store.GetStore()) m_Store.SetSelection(0, m_NDSDataIndex + m_CursorRow);
  const XID value = GetCurrentValue();
  m_NDSGlobalContext = value.ToU32();
  m_NDSID.m_ID = value;
  GiveValue(m_pCurrentClone, value, false);
  if (m_pCurrentClone) m_pCurrentClone->Invalidate(true, true);
}

bool cVI2_2DDropDown::OnAccept(bool bPressed, int32_t) {
  if (!XDisplayManager::GetInstance()->GetCurrent() || !m_pCurrentClone) return false;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  const uint32_t uSource = p2D ? p2D->GetInputSystem().GetInputSource() : 0u;
  // Source 0 does both halves, source 1 plays the click on a press, and source 2 opens or closes
  // on a release.
  const bool bVisual = uSource == 0 || uSource == 1;
  const bool bActivate = uSource == 0 || uSource == 2;
  if (bPressed) {
    if (bVisual) PlayClicked();
    return false;
  }
  if (!bActivate) return false;
  m_bOpen = m_bOpen ? 0 : 1;
  if (m_bOpen) {
    BuildRows(0.0f);
    SwapHighlights(true);
    return false;
  }
  // Close runs first, while the header still holds the old value, and hands that back to the
  // target; then the cursor's row becomes the new value.
  Close();
  SwapHighlights(false);
  CommitCursorRow();
  return false;
}

bool cVI2_2DDropDown::OnPointerAccept(float, float fY, bool bPressed) {
  if (!m_pCurrentClone || bPressed) return false;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D) return false;
  // The pointer comes in UI units from the top (the UI's height, not the
  // display's pixels).
  const float fCentreTop = p2D->GetUIHeight() * 0.5f - m_FinalPos[1];
  const float fHeader = HeaderHeight();
  m_bOpen = m_bOpen ? 0 : 1;
  if (m_bOpen) {
    const float fTop = fCentreTop - m_Rect[3] * 0.5f;
    // A closed drop-down opens from its header alone, so elsewhere the toggle is taken back.
    if (fY < fTop || fY > fTop + fHeader) {
      m_bOpen = 0;
      return false;
    }
    if (GetRowTemplate()) {
      PlayClicked();
      BuildRows(0.0f);
    }
    return false;
  }
  const float fListH = m_pFrameList ? m_pFrameList->GetRect()[3] : 0.0f;
  const float fListTop = fCentreTop - m_Rect[3] * 0.5f + fHeader;
  Close();
  // Released on a row: that row is committed; elsewhere the drop-down only
  // closes.
  if (fListTop < fY && fY < fListTop + fListH) {
    // The row is not worked out from fY: m_CursorRow is committed as it stands.
    CommitCursorRow();
    PlayClicked();
  }
  return false;
}

void cVI2_2DDropDown::OnPointerMoved(float fX, float fY) {
  // The base goes first, because m_CursorRow is read afterwards to see whether the pointer reached
  // another row. The highlight sound is played on such a change and not on every movement.
  cVI2_2DList::OnPointerMoved(fX, fY);
  if (!m_pCurrentClone) return;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D) return;
  const float fHeaderTop = p2D->GetUIHeight() * 0.5f - m_FinalPos[1] - m_Rect[3] * 0.5f;
  const bool bOnHeader = !(fY < fHeaderTop || fY > fHeaderTop + HeaderHeight() || !IsFocused());
  if (m_pCurrentFocus) m_pCurrentFocus->SetActive(bOnHeader);
  if (m_bOpen && m_pFocusHighlight) m_pFocusHighlight->SetActive(!bOnHeader);
  const int32_t iBefore = m_PreviewRow;
  m_PreviewRow = m_CursorRow;
  if (m_PreviewRow != iBefore) PlayHighlight();
  if (m_bOpen) PreviewStep();
  ApplyStateColours();
}

bool cVI2_2DDropDown::OnWheel(float fAmount) {
  // Limited before the cast, since converting a float too large for an int is undefined. The
  // fraction is dropped, so an amount of 0.5 moves nothing and 3.7 moves three elements.
  const int32_t iStep = static_cast<int32_t>(std::fabs(std::max(std::min(fAmount, 1.0e6f), -1.0e6f)));
  if (fAmount > 0.0f)
    SetNDSDataIndex(std::max(std::min(m_NDSDataIndex - iStep, m_NDSDataMaxElements), 0));
  else if (fAmount < 0.0f)
    SetNDSDataIndex(std::max(std::min(m_NDSDataIndex + iStep, m_NDSDataMaxElements - m_RowCount + 1), 0));
  if (fAmount != 0.0f) m_bDataChanged = 1;
  // The cursor stays on its row while the elements pass beneath it, so another element is now
  // previewed.
  m_PreviewFirst = m_NDSDataIndex;
  PreviewStep();
  return false;
}

// ---------------------------------------------------------------- moving while open

bool cVI2_2DDropDown::StepUp(bool, int32_t n) {
  int32_t iNew = m_CursorRow - n;
  // At the top row the list scrolls instead: row 0 with first element 4 becomes row 0 with first
  // element 3, and at element 0 nothing moves further.
  if (iNew < 0) {
    iNew = 0;
    m_NDSDataIndex = std::max(m_NDSDataIndex - n, 0);
  }
  AfterStep(iNew);
  return true;
}

bool cVI2_2DDropDown::StepDown(bool, int32_t n) {
  int32_t iNew = m_CursorRow + n;
  const int32_t iRemaining = m_NDSDataMaxElements - m_NDSDataIndex;
  // The last visible row, as one row fewer than m_RowCount is shown: 4 for a count of 6.
  const int32_t iLast = std::max(m_RowCount - 2, 0);
  const bool bAtEdge = iNew >= iLast;
  // Past the last element the step is dropped. With 20 elements, 15 on top and the cursor on row
  // 4, the new row 5 exceeds 4 and nothing changes.
  if (iNew > std::abs(iRemaining - 1)) return true;
  iNew = std::min(iNew, iRemaining);
  if (bAtEdge) {
    // At the lower edge the surplus becomes scrolling. With 3 on top and the cursor moving from
    // row 4 to 5, the shift is 1: element 4 comes to the top and the cursor stays on row 4.
    int32_t iShift = iNew - iLast;
    if (m_NDSDataIndex + iShift > m_NDSDataMaxElements - iLast)
      iShift = std::max(m_NDSDataMaxElements - iLast - m_NDSDataIndex, 0);
    m_NDSDataIndex += iShift;
    iNew = iLast;
  }
  AfterStep(iNew);
  return true;
}

// Both steps end here, after m_NDSDataIndex has its new value, since the slider, the remembered
// position and the preview are all taken from it.
void cVI2_2DDropDown::AfterStep(int32_t iRow) {
  m_bDataChanged = 1;
  SetCursorRow(iRow);
  m_ScrollBar.SyncSliderFromList();
  m_PreviewRow = m_CursorRow;
  m_PreviewFirst = m_NDSDataIndex;
  PreviewStep();
  PlayHighlight();
}

// Shows the element under the cursor in the target item. The header and this item's own value are
// left alone, which is what lets Close undo it.
void cVI2_2DDropDown::PreviewStep() {
  if (!m_bOpen || !m_pOwnerScene || !m_NDSID.m_SendToID.IsValid()) return;
  cVI2_2DP* pTarget = m_pOwnerScene->GetItem(m_NDSID.m_SendToID.GetIndex());
  if (!pTarget) return;
  if (m_Store.GetStore()) m_Store.SetSelection(0, m_NDSDataIndex + m_CursorRow);
  const XID value = GetCurrentValue();
  GiveValue(pTarget, value, true);
  if (m_bCanPreview) Preview(value);
}

void cVI2_2DDropDown::Preview(XID value) {
  if (!XID::FromU32(m_NDSLocalFieldID).IsValid()) return;
  cNDS_ID binding;
  binding.m_FieldID = XID::FromU32(m_NDSLocalFieldID);
  binding.m_ID = value;
  // The callback is told of a stand-in item, made for the call alone.
  cVI2_2DPoly stand;
  cNDS_Query query;
  query.m_pItem = &stand;
  query.m_ContextID = value;
  query.m_ResultID = value;
  // The preview bit is set and the user-action bit cleared, so the callback can tell a preview
  // from a real choice.
  query.m_Flags = (query.m_Flags | kQueryPreview) & ~cNDS_Query::NDSQUERY_USER_ACTION;
  binding.CallCallback(&query);
}

// ---------------------------------------------------------------- data

bool cVI2_2DDropDown::RefreshData() {
  QEB_ASSERT(m_pOwnerScene && "pOwnerScene != NULL");
  // Taken before the refresh, to see later whether the store was empty or has shrunk.
  const int32_t iCount0 = m_Store.GetCount();
  bool bReset = false;
  if (m_pOwnerScene) {
    if ((m_NDSID.m_DirtyActionGroup != -1 &&
         m_pOwnerScene->IsDirtyActionSetByOther(m_NDSID.m_DirtyActionGroup, this)) ||
        (m_NDSID.m_MonitorID.IsValid() && m_NDSID.CheckMonitor(this)))
      MarkDirty(kDirtyData);
    const cVI2_2DP* pParent = m_NDSID.GetDataParent(m_pOwnerScene);
    if (pParent && pParent->m_bDataChanged) {
      MarkDirty(kDirtyData);
      // A changed data parent means another list, so the old scroll position no longer applies.
      SetNDSDataIndex(0);
      bReset = true;
    }
  }
  if (!cVI2_2DP::RefreshData() || !m_bDataRefreshed) return true;
  // The data's current entry is the header's element; when the drop-down
  // opens on new data, or the data names another entry, the rows open on it
  // too. A display of the game's value: nothing is committed.
  const int32_t iCurrent = m_Store.GetCurrentIndex();
  // Asked before m_FilledCurrent takes the new index below.
  const bool bTake = TakesFilledCurrent(bReset || iCount0 == 0);
  // For now the first element is the current entry, so that the selection and the header are
  // filled from it; the scroll position is put back at the end.
  if (iCurrent >= 0 && iCurrent < m_Store.GetCount()) m_NDSDataIndex = iCurrent;
  if (bTake) {
    m_PreviewFirst = iCurrent;
    m_PreviewRow = 0;
  }
  m_FilledCurrent = iCurrent;
  SetCursorRow(m_PreviewRow);
  if (m_Store.GetStore()) {
    m_Store.SetSelection(0, m_NDSDataIndex);
    m_Store.ClearSelection(1);
    m_Store.ClearSelection(2);
  }
  if (!m_pCurrentClone) BuildFrames();
  if (m_pCurrentClone) {
    // The filled list's current entry is the drop-down's choice until one
    // is committed, as a commit leaves it.
    const XID value = GetCurrentValue();
    m_NDSGlobalContext = value.ToU32();
    m_NDSID.m_ID = value;
    GiveValue(m_pCurrentClone, value, false);
    m_pCurrentClone->Invalidate(true, true);
    SendValueTo(m_NDSID.m_SendToID);
  }
  // With entry 7 current and a remembered first element of 3, the list goes back to 3. If the
  // store shrank, say from 12 to 8, it starts at 0.
  SetNDSDataIndex(m_Store.GetCount() < iCount0 ? 0 : m_PreviewFirst);
  MarkDirty(kDirtyAppearance);
  ClearDirty(kDirtyData);
  return true;
}

void cVI2_2DDropDown::ReplaceID(XID oldID, XID newID, bool bKeepTree) {
  cVI2_2DList::ReplaceID(oldID, newID, bKeepTree);
  // The cached header template needs no change here: GetCurrentTemplate compares ids and looks it
  // up again.
  for (uint32_t* pID : {&m_CurrentTemplateID, &m_CurrentFocusTemplateID})
    if (*pID == oldID.ToU32()) *pID = newID.ToU32();
}

// ---------------------------------------------------------------- file

bool cVI2_2DDropDown::SaveJSON(Json::Value& value) {
  if (!cVI2_2DList::SaveJSON(value)) return false;
  // The fields have a block of their own, next to what the base list wrote.
  Json::Value& block = value["DropDown"];
  block["m_CurrentTemplateID"] = m_CurrentTemplateID;
  block["m_CurrentFocusTemplateID"] = m_CurrentFocusTemplateID;
  block["m_bCanPreview"] = m_bCanPreview;
  return true;
}

bool cVI2_2DDropDown::LoadJSON(const Json::Value& value) {
  if (!cVI2_2DList::LoadJSON(value)) return false;
  using namespace cVI2_JsonRead;
  const Json::Value& block = Member(value, "DropDown");
  m_CurrentTemplateID = UInt(Member(block, "m_CurrentTemplateID"));
  m_CurrentFocusTemplateID = UInt(Member(block, "m_CurrentFocusTemplateID"));
  m_bCanPreview = Bool(Member(block, "m_bCanPreview"));
  // Without a scene yet the templates cannot be looked up; BuildFrames switches them off later.
  if (m_pOwnerScene)
    for (uint32_t uID : {m_FocusTemplateID, m_SelectTemplateID, m_TemplateID})
      if (cVI2_2DP* p = XID::FromU32(uID).IsValid() ? m_pOwnerScene->GetItem(XID::FromU32(uID).GetIndex()) : nullptr)
        p->SetActive(false);
  return true;
}

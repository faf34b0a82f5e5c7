/*
 * Shows a long list of data elements through a small pool of cloned rows. RefreshData fetches the
 * elements into m_Store, settles the position and has BuildRows and TagRows make the rows and give
 * each its element; Render then places them. The position is shared state: m_NDSDataIndex is the
 * element at the top, m_CursorRow the row under the cursor, and their sum the element chosen.
 * Keys, pointer and scroll bar change these, SelectRow passes the chosen element on, and OnAccept
 * presses the row or commits the element.
 */
#include "common/ui/cVI2_2DList.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/ui/cNDS_Base_Store.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_InputSystem.h"
#include "common/ui/cVI2_JsonRead.h"
#include "common/ui/cVI2_Style.h"
#include "common/ui/cVI2_StyleGuide.h"
#include "common/ui/cVUZ_Report.h"
#include "qeb/xbase/QebAssert.h"

namespace cVI2_2DListDetail {

bool IsSet(XID id) { return id.IsValid(); }
bool IsSet(uint32_t u) { return XID::FromU32(u).IsValid(); }

// The pre-order walk of a subtree: the item, then each child's subtree.
void Collect(cVI2_2DP* pItem, std::vector<cVI2_2DP*>& rOut) {
  // The parent goes first and the children in order, so place i in a template's list and place i
  // in its clone's list are the same spot of the tree. RemapSubtree pairs them by that.
  rOut.push_back(pItem);
  for (cVI2_2DP* p = pItem->GetFirstChild(); p; p = p->GetNext()) Collect(p, rOut);
}

void CollectConst(const cVI2_2DP* pItem, std::vector<const cVI2_2DP*>& rOut) {
  rOut.push_back(pItem);
  for (const cVI2_2DP* p = pItem->GetFirstChild(); p; p = p->GetNext()) CollectConst(p, rOut);
}

// A clone no scene table holds: its menus forgotten by the scene, its ids
// given back, the items deleted.
void Discard(cVI2_2DP* pClone, cVI2_2DScene* pScene) {
  std::vector<cVI2_2DP*> items;
  Collect(pClone, items);
  for (cVI2_2DP* p : items) {
    if (pScene && p->IsMenu()) {
      auto* pMenu = static_cast<cVI2_2DMenu*>(p);
      pScene->UnregisterActivatorMenu(pMenu);
      pMenu->SetActivatorRegistered(false);
    }
    const uint16_t uIndex = p->GetID().GetIndex();
    // An id is given back only when its slot in the scene table is empty; a filled slot means that
    // the number belongs to an item already in the scene.
    if (pScene && uIndex != 0 && uIndex < cVI2_2DScene::kMaxItems && !pScene->GetItem(uIndex))
      pScene->GetIDAllocator().FreeUniqueID(uIndex);
  }
  delete pClone;
}

void ReadColour(const Json::Value& block, const char* pszName, float (&afOut)[4]) {
  static const char* const kSuffix[4] = {"_r", "_g", "_b", "_a"};
  for (int i = 0; i < 4; ++i) {
    const std::string strKey = std::string(pszName) + kSuffix[i];
    afOut[i] = cVI2_JsonRead::Float(cVI2_JsonRead::Member(block, strKey.c_str()));
  }
}

void WriteColour(Json::Value& block, const char* pszName, const float (&af)[4]) {
  static const char* const kSuffix[4] = {"_r", "_g", "_b", "_a"};
  for (int i = 0; i < 4; ++i) block[std::string(pszName) + kSuffix[i]] = af[i];
}

void TintRow(cVI2_2DP* pItem, const float (&af)[4]) { pItem->SetColour(af[0], af[1], af[2], af[3]); }

bool HoldsFocusable(const cVI2_2DP* pItem) {
  for (const cVI2_2DP* p = pItem->GetFirstChild(); p; p = p->GetNext())
    if ((p->GetFlags() & cVI2_2DP::kFlagFocusable) || HoldsFocusable(p)) return true;
  return false;
}

}  // namespace cVI2_2DListDetail

using namespace cVI2_2DListDetail;

cVI2_2DList::cVI2_2DList() { cVI2_2DList::Reset(); }

cVI2_2DList::~cVI2_2DList() {
  cVI2_2DList::Reset();
  m_Store.Release();
}

XIDBase* cVI2_2DList::Clone() const {
  auto* pList = new cVI2_2DList();
  QEB_ASSERT(pList && "clone");
  pList->CopyListFrom(*this);
  return pList;
}

// Beyond the base's copy this takes over settings only, no rows, highlights or store, so the clone
// has to build its own from its own data.
void cVI2_2DList::CopyListFrom(const cVI2_2DList& other) {
  CopyFrom(other);
  m_TemplateID = other.m_TemplateID;
  m_SelectTemplateID = other.m_SelectTemplateID;
  m_FocusTemplateID = other.m_FocusTemplateID;
  for (int i = 0; i < 4; ++i) {
    m_DefaultStateColour[i] = other.m_DefaultStateColour[i];
    m_SelectedStateColour[i] = other.m_SelectedStateColour[i];
    m_FocusedStateColour[i] = other.m_FocusedStateColour[i];
  }
  m_NDSLocalFieldID = other.m_NDSLocalFieldID;
}

void cVI2_2DList::Reset() {
  RemoveRows();
  m_pRowTemplate = nullptr;
  m_TemplateID = 0;
  m_Store.Release();
  for (int i = 0; i < 4; ++i) {
    m_DefaultStateColour[i] = 1.0f;
    m_SelectedStateColour[i] = 1.0f;
    m_FocusedStateColour[i] = 1.0f;
  }
  m_HeaderOffset = 0.0f;
  m_bActivated = 0;
  m_NDSLocalFieldID = 0;
  m_bPending = 0;
  m_PendingFirst = 0;
  m_PendingFrame = 0;
  m_PendingRow = 0;
  m_FilledCurrent = -1;
  cVI2_PCListFrame::Reset();
  m_Flags |= kFlagClickable | kFlagFocusable | kFlagAlwaysFocusable;
}

// ---------------------------------------------------------------- helpers

int32_t cVI2_2DList::GetCurrentElement() const {
  return m_Store.GetStore() ? m_Store.GetSelection(0) : -1;
}

XID cVI2_2DList::GetCurrentValue() const { return m_Store.GetIDAtSelection(0); }

void cVI2_2DList::RecordDirtyAction() {
  // Names this list as the one that acted in its group. RefreshData of another list in the group
  // sees that the action is not its own and goes back to the top. A group of -1 means none.
  if (m_NDSID.m_DirtyActionGroup != -1 && m_pOwnerScene) m_pOwnerScene->SetDirtyAction(m_NDSID.m_DirtyActionGroup, this);
}

// RefreshData calls this before it notes the position to restore, so that a reset list does not
// return to its old place.
void cVI2_2DList::ResetToTop() {
  SetNDSDataIndex(0);
  SetFrameValue(0);
  SetCursorRow(0);
  MarkDirty(kDirtyData);
}

void cVI2_2DList::OpenOnElement(int32_t e, int32_t iFirst) {
  // The row count is known once the rows are built.
  BuildRows(0.0f);
  const int32_t iVisible = std::max(m_RowCount - 1, 1);
  const int32_t iLastFirst = std::max(m_Store.GetCount() - iVisible, 0);
  int32_t iShown = iFirst;
  // The wanted window is kept if e is inside it. With a pool of 7, 20 elements, iFirst 0 and e 17,
  // 6 rows are visible and the last window starts at 14: 17 lies outside 0 to 5, so the window
  // starts at 14 and the cursor goes to row 3.
  if (iShown < 0 || iShown > iLastFirst || e < iShown || e >= iShown + iVisible) iShown = std::min(e, iLastFirst);
  SetFrameValue(0);
  // Goes before SetNDSDataIndex, which selects the first element plus the cursor row.
  SetCursorRow(e - iShown);
  SetNDSDataIndex(iShown);
  SelectRow(m_CursorRow);
  m_ScrollOffset = static_cast<float>(iShown * m_RowHeight);
  const XID value = GetCurrentValue();
  VUZ_Debug("List '%s' opens on element %d (%u, %u), its data's current entry", GetName(), GetCurrentElement(),
            static_cast<unsigned>(value.GetType()), static_cast<unsigned>(value.GetIndex()));
}

void cVI2_2DList::SyncScrollBar() {
  if (auto* pBar = dynamic_cast<cVI2_2DScrollBar*>(GetScrollBar())) pBar->SyncSliderFromList();
}

void cVI2_2DList::PlayHighlight() const {
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) p2D->PlaySound(m_SoundName_Highlight.c_str());
}

void cVI2_2DList::PlayClicked() const {
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) p2D->PlaySound(m_SoundName_Clicked.c_str());
}

cVI2_2DMenu* cVI2_2DList::GetRowTemplate() {
  // The cached pointer counts only while its id is still m_TemplateID, so a changed id leads to a
  // new lookup. Items that are not menus are refused because BuildRows casts the clones to
  // cVI2_2DMenu.
  if (m_pRowTemplate && m_pRowTemplate->GetID().ToU32() == m_TemplateID) return m_pRowTemplate;
  m_pRowTemplate = nullptr;
  if (!m_pOwnerScene || !IsSet(m_TemplateID)) return nullptr;
  cVI2_2DP* pItem = m_pOwnerScene->GetItem(XID::FromU32(m_TemplateID).GetIndex());
  if (pItem && pItem->IsMenu()) m_pRowTemplate = static_cast<cVI2_2DMenu*>(pItem);
  return m_pRowTemplate;
}

// Makes references inside the clone point at the clone's own items: each item of the clone is told
// to exchange each source id for the id of its counterpart. That is n times n calls, 100 for a
// template of 10 items.
void cVI2_2DList::RemapSubtree(const cVI2_2DP* pSource, cVI2_2DP* pClone) {
  std::vector<const cVI2_2DP*> sources;
  std::vector<cVI2_2DP*> clones;
  CollectConst(pSource, sources);
  Collect(pClone, clones);
  const size_t n = std::min(sources.size(), clones.size());
  for (size_t v = 0; v < n; ++v)
    for (size_t u = 0; u < n; ++u) clones[u]->ReplaceID(sources[v]->GetID(), clones[v]->GetID(), true);
}

// The clone is not yet in the scene table; the caller adds it with AddSubtree. Callers have to
// cope with null, which stands for a failed clone as well as for one with unusable ids.
cVI2_2DP* cVI2_2DList::CloneTemplate(const cVI2_2DP* pTemplate, const char* pszReport) {
  cVI2_2DP* pClone = dynamic_cast<cVI2_2DP*>(pTemplate->Clone());
  bool bWhole = pClone != nullptr;
  if (pClone) {
    // A clone whose items the scene's id allocator could not number is
    // refused whole: it would take its source's place in the table.
    std::vector<cVI2_2DP*> items;
    Collect(pClone, items);
    for (cVI2_2DP* p : items) {
      const uint16_t uIndex = p->GetID().GetIndex();
      if (uIndex == 0 || uIndex >= cVI2_2DScene::kMaxItems || (m_pOwnerScene && m_pOwnerScene->GetItem(uIndex)))
        bWhole = false;
    }
    if (!bWhole) Discard(pClone, m_pOwnerScene);
  }
  if (!bWhole) {
    QebAssertFailed(__FILE__, __LINE__, pszReport);
    return nullptr;
  }
  return pClone;
}

void cVI2_2DList::AttachToRow(cVI2_2DP* pItem, cVI2_2DP* pRow) {
  pItem->Reparent(pRow);
  pItem->SetPosition(0.0f, 0.0f);
  pItem->MarkDirty(kDirtyPosition);
  cVI2_ColourSet colours;
  colours.CopyFrom(pRow->GetFinalColours());
  pItem->UpdateTransform(0, pRow->IsActiveWithParents(), pRow->GetWorldMatrix(), colours, 0.0f, 0.0f, false);
}

// ---------------------------------------------------------------- rows

void cVI2_2DList::BuildHighlight(uint32_t uTemplateID, bool bSelection) {
  cVI2_2DScene* pScene = m_pOwnerScene;
  cVI2_2DP* pTemplate = IsSet(uTemplateID) ? pScene->GetItem(XID::FromU32(uTemplateID).GetIndex()) : nullptr;
  if (!pTemplate) return;
  cVI2_2DP* pClone =
      CloneTemplate(pTemplate, bSelection ? "m_pSelectedTemplate != NULL" : "m_pFocusTemplate != NULL");
  if (!pClone) return;
  // References to the focus template inside the selection highlight are led to the focus
  // highlight's clone. This works only if the focus highlight is built first, as BuildRows does.
  if (bSelection && m_pFocusHighlight) {
    pClone->ReplaceID(m_pFocusHighlight->GetSecondID(), m_pFocusHighlight->GetID(), false);
  } else {
    pClone->ReplaceID(pTemplate->GetID(), pClone->GetID(), false);
  }
  pClone->SetSecondID(pTemplate->GetID());
  pClone->Reparent(this);
  pClone->SetGeneratedElement(true);
  if (!bSelection && IsDropDown()) pClone->SetOverlayRecursive(true);
  if (pClone->IsMenu()) static_cast<cVI2_2DMenu*>(pClone)->m_bIgnoreDirtyFocusSystem = true;
  pClone->SnapEvent(kEventCreate);
  pScene->AddSubtree(pClone);
  pTemplate->SetActive(false);
  RemapSubtree(pTemplate, pClone);
  (bSelection ? m_pSelectHighlight : m_pFocusHighlight) = pClone;
}

void cVI2_2DList::BuildRows(float fYOffset) {
  if (m_bRowsBuilt || !m_pOwnerScene) return;
  cVI2_2DMenu* pTemplate = GetRowTemplate();
  if (!pTemplate) return;
  cVI2_2DScene* pScene = m_pOwnerScene;
  cVI2_2DP* pContainer = GetRowContainer();
  if (!pContainer) return;
  RemoveRows();
  const float fTemplateH = pTemplate->GetRect()[3];
  // The negated test also refuses a height that is not a number, and a height near 0 would make
  // the row count below explode.
  if (!(fTemplateH >= 2.0f)) return;
  const float fContainerH = pContainer->GetRect()[3];
  // One row more than fits whole, to fill the gap while the list is scrolled by part of a row: 400
  // / 60 gives 6, so 7 rows are made.
  int32_t iRows = static_cast<int32_t>(fContainerH / fTemplateH) + 1;
  if (static_cast<uint32_t>(iRows) > static_cast<uint32_t>(kMaxRows)) iRows = kMaxRows;
  SetRowLayout(iRows, static_cast<int32_t>(fTemplateH));
  // Positions are measured from the container's centre with y upwards. For heights of 400 and 60
  // the rows start at 200 - 30 = 170 and go down to 110, 50 and so on.
  float fY = fContainerH * 0.5f - fTemplateH * 0.5f + fYOffset;
  for (int32_t i = 0; i < iRows; ++i, fY -= fTemplateH) {
    cVI2_2DP* pRow = CloneTemplate(pTemplate, "pCloned != NULL");
    // A row that could not be made is left out; the pool keeps its place.
    if (!pRow) {
      m_Rows.push_back(nullptr);
      continue;
    }
    pRow->SetSecondID(pTemplate->GetID());
    static_cast<cVI2_2DMenu*>(pRow)->SetActiveForList(true);
    pRow->Reparent(pContainer);
    cNDS_ID& binding = pRow->GetNDSID();
    // The list is the row's data parent and i its offset from the list's first element, so a row
    // keeps its binding while the window moves.
    binding.m_DataParentID = m_ID;
    binding.m_OffsetIndex = i;
    pRow->SetPosition(0.0f, fY);
    pRow->SetGeneratedElement(true);
    pRow->MarkDirty(kDirtyData);
    pRow->m_bDataChanged = 1;
    static_cast<cVI2_2DMenu*>(pRow)->m_bIgnoreDirtyFocusSystem = true;
    if (IsDropDown()) pRow->SetOverlayRecursive(true);
    m_Rows.push_back(pRow);
    RemapSubtree(pTemplate, pRow);
    pRow->SnapEvent(kEventCreate);
    pScene->AddSubtree(pRow);
  }
  pTemplate->SetActiveForList(false);
  BuildHighlight(m_FocusTemplateID, false);
  BuildHighlight(m_SelectTemplateID, true);
  m_bRowsBuilt = 1;
  TagRows();
}

void cVI2_2DList::TagRows() {
  for (size_t i = 0; i < m_Rows.size(); ++i) {
    cVI2_2DP* pRow = m_Rows[i];
    if (!pRow) continue;
    const int32_t iElement = m_NDSDataIndex + static_cast<int32_t>(i);
    // Pool rows past the last element get an empty id. With first element 4, 7 rows and 9
    // elements, rows 5 and 6 would be elements 9 and 10, so RowAt answers null for them.
    const XID element = m_Store.IsValidIndex(iElement) ? m_Store.GetID(iElement) : XID();
    if (pRow->GetUserData() == element && pRow->GetNDSGlobalContext() == element.ToU32() &&
        pRow->GetNDSDataIndex() == iElement)
      continue;
    // The row's context and data index are its element's too: an item
    // inside the row whose data parent is the row reads the element at its
    // offset from the row's.
    pRow->SetUserData(element);
    pRow->SetNDSGlobalContext(element.ToU32());
    pRow->SetNDSDataIndex(iElement);
    pRow->m_bDataChanged = 1;
  }
}

// Works even when m_bRowsBuilt is not set and leaves the highlights alone, unlike DestroyRows;
// BuildRows uses it to clear the pool.
void cVI2_2DList::RemoveRows() {
  if (!m_pOwnerScene) return;
  for (cVI2_2DP* pRow : m_Rows)
    if (pRow) m_pOwnerScene->RemoveItemAnywhere(pRow);
  m_Rows.clear();
  m_bRowsBuilt = 0;
}

void cVI2_2DList::DestroyRows() {
  if (!m_bRowsBuilt || !m_pOwnerScene) return;
  // AttachToRow may have hung the highlights under rows, so they are taken out while the rows
  // still exist.
  for (cVI2_2DP** ppItem : {&m_pFocusHighlight, &m_pSelectHighlight}) {
    if (*ppItem) m_pOwnerScene->RemoveItemAnywhere(*ppItem);
    *ppItem = nullptr;
  }
  for (cVI2_2DP* pRow : m_Rows) {
    QEB_ASSERT(pRow && "pItem != NULL");
    if (pRow) m_pOwnerScene->RemoveItemAnywhere(pRow);
  }
  m_Rows.clear();
  m_bRowsBuilt = 0;
}

void cVI2_2DList::MarkTemplates() {
  if (!m_pOwnerScene) return;
  for (uint32_t uID : {m_TemplateID, m_FocusTemplateID, m_SelectTemplateID}) {
    if (!IsSet(uID)) continue;
    if (cVI2_2DP* pItem = m_pOwnerScene->GetItem(XID::FromU32(uID).GetIndex())) pItem->SetDataRefreshBlocked(true);
  }
}

// Moves the window by iCount elements and reuses the rows that stay in view by rotating the pool.
// With 20 elements and a pool of 7 the window starts at 14 at most, which leaves the spare row
// empty at the end.
void cVI2_2DList::ScrollRows(int32_t iCount) {
  const int32_t iPool = static_cast<int32_t>(m_Rows.size());
  int32_t iTarget = std::max(m_NDSDataIndex + iCount, 0);
  // Fewer elements than the pool: the window stays at the top rather than
  // going above it.
  // A pool of one row (a list lower than its template) would otherwise let
  // the window start past the last element.
  iTarget = std::max(std::min({iTarget, m_NDSDataMaxElements - iPool + 1, m_NDSDataMaxElements - 1}), 0);
  if (iTarget == m_NDSDataIndex || iCount == 0) return;
  m_NDSDataIndex = iTarget;
  auto refetch = [](cVI2_2DP* pRow) {
    if (pRow) pRow->MarkDirty(kDirtyAppearance | kDirtyData);
  };
  // A jump as large as the pool leaves no row in view to reuse, so all are read again in place.
  if (std::abs(iCount) >= iPool) {
    for (cVI2_2DP* pRow : m_Rows) refetch(pRow);
    TagRows();
    return;
  }
  if (iCount > 0) {
    // Scrolling down by 2 in a pool of 7 brings rows 2 to 6 to places 0 to 4; the old rows 0 and 1
    // land at 5 and 6 and read new elements.
    std::rotate(m_Rows.begin(), m_Rows.begin() + iCount, m_Rows.end());
    for (int32_t i = iPool - iCount; i < iPool; ++i) refetch(m_Rows[i]);
  } else {
    const int32_t k = iPool + iCount;
    std::rotate(m_Rows.begin(), m_Rows.begin() + k, m_Rows.end());
    for (int32_t i = 0; i < -iCount; ++i) refetch(m_Rows[i]);
  }
  for (int32_t i = 0; i < iPool; ++i) {
    if (!m_Rows[i]) continue;
    // The offset is the place in the pool, so it has to be written anew after the rotation, or a
    // row would read the element of its old place.
    m_Rows[i]->GetNDSID().m_OffsetIndex = i;
    m_Rows[i]->MarkDirty(kDirtyData);
  }
  TagRows();
}

void cVI2_2DList::SetScrollOffset(float fOffset) {
  if (m_RowHeight == 0) return;
  // An offset past what a 32-bit row number holds (or not a number) is
  // brought within it.
  constexpr float kLimit = 1.0e9f;
  if (!(fOffset > -kLimit)) fOffset = fOffset < 0.0f ? -kLimit : 0.0f;
  if (fOffset > kLimit) fOffset = kLimit;
  // The whole rows move the window and the rest stays in m_ScrollOffset: 130 with rows of 60 puts
  // element 2 at the top, and Render shifts the rows by the remaining 10.
  const int32_t n = static_cast<int32_t>(fOffset) / m_RowHeight;
  if (n != m_NDSDataIndex) ScrollRows(n - m_NDSDataIndex);
  m_ScrollOffset = fOffset;
}

void cVI2_2DList::ResetScrollState() {
  SetFrameValue(0);
  SetCursorRow(0);
  const int32_t iCount = m_Store.GetCount();
  if (m_Store.GetStore() && iCount >= 1)
    m_Store.SetSelection(0, std::min(std::max(m_NDSDataIndex, 0), iCount - 1));
  m_bDataChanged = 1;
  MarkDirty(kDirtyData);
  SyncScrollBar();
}

// The next refresh that brings data uses this once, ahead of the data's current entry and of the
// position before the refresh.
void cVI2_2DList::StorePendingPosition() {
  m_PendingFirst = m_NDSDataIndex;
  m_bPending = 1;
  m_PendingFrame = GetFrameValue();
  m_PendingRow = GetCursorRow();
}

namespace cVI2_2DListDetail {

// The row of the list that holds the item (the item's ancestor hanging
// under the row container and in the row pool) and the child positions
// that lead from that row down to the item.
cVI2_2DP* RowOfItem(const std::vector<cVI2_2DP*>& rows, const cVI2_2DP* pContainer, const cVI2_2DP* pItem,
                    std::vector<int32_t>& rPath) {
  rPath.clear();
  for (const cVI2_2DP* p = pItem; p && p->GetParent(); p = p->GetParent()) {
    // The walk goes upwards, so the path is collected from the item to the row and turned round
    // here. An item that is itself a row gets an empty path.
    if (p->GetParent() == pContainer) {
      auto it = std::find(rows.begin(), rows.end(), p);
      if (it == rows.end()) return nullptr;
      std::reverse(rPath.begin(), rPath.end());
      return *it;
    }
    int32_t iAt = 0;
    for (const cVI2_2DP* c = p->GetParent()->GetFirstChild(); c && c != p; c = c->GetNext()) ++iAt;
    rPath.push_back(iAt);
  }
  return nullptr;
}

// A path of 1, 0 leads to the row's second child and then to its first child. A row whose tree
// lacks that place gives null.
cVI2_2DP* FollowPath(cVI2_2DP* pRow, const std::vector<int32_t>& path) {
  cVI2_2DP* p = pRow;
  for (const int32_t iAt : path) {
    cVI2_2DP* c = p ? p->GetFirstChild() : nullptr;
    for (int32_t i = 0; c && i < iAt; ++i) c = c->GetNext();
    p = c;
  }
  return p;
}

}  // namespace cVI2_2DListDetail

cVI2_2DList* cVI2_2DList::FindListOfRowItem(const cVI2_2DP* pItem) {
  for (const cVI2_2DP* p = pItem ? pItem->GetParent() : nullptr; p; p = p->GetParent()) {
    auto* pList = dynamic_cast<cVI2_2DList*>(const_cast<cVI2_2DP*>(p));
    // A drop-down is passed over and the search goes on outwards, so an item inside a drop-down in
    // a list's row finds the outer list.
    if (!pList || pList->GetType() == VI2UI_TYPE_DROPDOWN) continue;
    std::vector<int32_t> path;
    if (RowOfItem(pList->m_Rows, pList->GetRowContainer(), pItem, path)) return pList;
  }
  return nullptr;
}

// Finds the item at the same place in the next or previous row, scrolling by one row if that lies
// outside the window. Null means that there is no further element, the window could not move, or
// the item is in no row.
cVI2_2DP* cVI2_2DList::StepRowItem(const cVI2_2DP* pItem, bool bDown) {
  std::vector<int32_t> path;
  cVI2_2DP* pRow = RowOfItem(m_Rows, GetRowContainer(), pItem, path);
  if (!pRow || m_RowHeight <= 0) return nullptr;
  const int32_t iRow = static_cast<int32_t>(std::find(m_Rows.begin(), m_Rows.end(), pRow) - m_Rows.begin());
  const int32_t iShown = std::max(std::min(m_RowCount, m_NDSDataMaxElements - m_NDSDataIndex), 0);
  const int32_t iTarget = iRow + (bDown ? 1 : -1);
  if (iTarget >= 0 && iTarget < iShown) return FollowPath(m_Rows[static_cast<size_t>(iTarget)], path);
  const int32_t iFirst = m_NDSDataIndex;
  if (bDown ? iFirst + iShown >= m_NDSDataMaxElements : iFirst <= 0) return nullptr;
  SetScrollOffset(static_cast<float>((iFirst + (bDown ? 1 : -1)) * m_RowHeight));
  if (m_NDSDataIndex == iFirst) return nullptr;
  SyncScrollBar();
  MarkDirty(kDirtyAppearance);
  // The row number stays the same: after the scroll the pool has turned, and place iRow shows the
  // neighbouring element.
  return FollowPath(m_Rows[static_cast<size_t>(iRow)], path);
}

// ---------------------------------------------------------------- drawing

void cVI2_2DList::FillStyleSounds() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!p2D || m_ID.GetType() == 0 || m_Style.IsEmpty()) return;
  const cVI2_Style* pStyle = p2D->GetStyleGuide().FindStyle(GetType(), m_Style.c_str());
  if (!pStyle) return;
  if (m_SoundName_Clicked.IsEmpty()) m_SoundName_Clicked = pStyle->GetSelectSound();
  if (m_SoundName_Highlight.IsEmpty()) m_SoundName_Highlight = pStyle->GetHighlightSound();
}

void cVI2_2DList::PlaceFocusHighlight() {
  if (!m_pFocusHighlight) return;
  cVI2_2DP* pRow = nullptr;
  if (IsFocused() && m_Store.GetCount() >= 1 && m_CursorRow >= 0 && m_CursorRow < static_cast<int32_t>(m_Rows.size()))
    pRow = m_Rows[static_cast<size_t>(m_CursorRow)];
  if (!pRow) {
    m_pFocusHighlight->SetActive(false);
    return;
  }
  if (!IsDropDown()) m_pFocusHighlight->SetActive(true);
  AttachToRow(m_pFocusHighlight, pRow);
}

void cVI2_2DList::PlaceSelectionHighlight() {
  if (!m_pSelectHighlight) return;
  // Row of the selected element within the window: element 3 with the window at 5 gives -2, so the
  // highlight is hidden.
  const int32_t iRow = GetCurrentElement() - m_NDSDataIndex;
  if (m_Store.GetCount() <= 0 || iRow < 0 || iRow >= m_RowCount || iRow >= static_cast<int32_t>(m_Rows.size())) {
    m_pSelectHighlight->SetActive(false);
    return;
  }
  cVI2_2DP* pRow = m_Rows[static_cast<size_t>(iRow)];
  if (!pRow) return;
  m_pSelectHighlight->SetActive(true);
  AttachToRow(m_pSelectHighlight, pRow);
}

void cVI2_2DList::ApplyStateColours() {
  const int32_t iSelected = m_Store.GetStore() ? GetCurrentElement() - m_NDSDataIndex : -m_NDSDataIndex;
  for (size_t i = 0; i < m_Rows.size(); ++i) {
    cVI2_2DP* pRow = m_Rows[i];
    if (!pRow) continue;
    const int32_t iRow = static_cast<int32_t>(i);
    // Selected wins over cursor. They can be different rows after OnPointerMoved, which moves the
    // cursor without selecting.
    if (iRow == iSelected)
      TintRow(pRow, m_SelectedStateColour);
    else if (iRow == m_CursorRow)
      TintRow(pRow, m_FocusedStateColour);
    else
      TintRow(pRow, m_DefaultStateColour);
  }
}

void cVI2_2DList::DrawOutline() {
  const float afColour[4] = {0.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
  AddEditorOutline(afColour);
}

bool cVI2_2DList::DrawEditorOutline() {
  if (!IsEditorMode()) return false;
  DestroyRows();
  DrawOutline();
  return true;
}

void cVI2_2DList::Render() {
  if (DrawEditorOutline()) return;
  FillStyleSounds();
  PlaceFocusHighlight();
  PlaceSelectionHighlight();
  ApplyStateColours();
  const float fH = static_cast<float>(m_RowHeight);
  if (fH < 1e-9f) return;
  const float fY0 = m_Rect[3] * 0.5f - fH * 0.5f;
  const double dPartial = std::fmod(static_cast<double>(m_ScrollOffset), static_cast<double>(fH));
  // Rows beyond the last element are switched off: with 20 elements and the window at 16 only 4 of
  // the pool show.
  int32_t iShown = std::max(std::min(m_RowCount, m_NDSDataMaxElements - m_NDSDataIndex), 0);
  iShown = std::min(iShown, m_Store.GetCount());
  // y grows upwards, so adding the scrolled part of a row lifts the whole pool by it and the top
  // row slides out.
  float fY = static_cast<float>(dPartial) + fY0;
  bool bFocusablesChanged = false;
  for (size_t i = 0; i < m_Rows.size(); ++i, fY -= fH) {
    cVI2_2DP* pRow = m_Rows[i];
    if (!pRow) continue;
    const bool bShow = static_cast<int32_t>(i) < iShown;
    // Rows whose items take the focus (drop-downs in a row, say) join the
    // scene's navigation when they come on and leave it when they go.
    if (bShow != ((pRow->GetFlags() & kFlagActive) != 0) && HoldsFocusable(pRow)) bFocusablesChanged = true;
    static_cast<cVI2_2DMenu*>(pRow)->SetActiveForList(bShow);
    pRow->SetPosition(0.0f, fY);
  }
  if (bFocusablesChanged && m_pOwnerScene) m_pOwnerScene->GetFocusSystem().RequestRebuild();
  ClearDirty(kDirtyAppearance);
}

// ---------------------------------------------------------------- focus and input

bool cVI2_2DList::OnFocus() {
  const bool bResult = cVI2_2DP::OnFocus();
  PlayHighlight();
  MarkDirty(kDirtyAppearance);
  return bResult;
}

bool cVI2_2DList::OnFocusLost() {
  const bool bResult = cVI2_2DP::OnFocusLost();
  MarkDirty(kDirtyAppearance);
  return bResult;
}

bool cVI2_2DList::CanTakeFocus() const {
  if (!(m_Flags & kFlagFocusable)) return false;
  if (IsAlwaysFocusable()) return true;
  return IsActiveWithParents() && m_Store.GetCount() >= 1;
}

bool cVI2_2DList::OnScrollAction7(bool bPressed, float fValue) {
  cVI2_2DP* pBar = GetScrollBar();
  return pBar ? pBar->OnScrollAction7(bPressed, fValue) : false;
}

bool cVI2_2DList::OnScrollAction8(bool bPressed, float fValue) {
  cVI2_2DP* pBar = GetScrollBar();
  return pBar ? pBar->OnScrollAction8(bPressed, fValue) : false;
}

bool cVI2_2DList::OnScrollAction9(bool bPressed, float fValue) {
  if (!bPressed)
    if (cVI2_2DP* pBar = GetScrollBar()) pBar->OnScrollAction9(false, fValue);
  return true;
}

bool cVI2_2DList::OnScrollAction10(bool bPressed, float fValue) {
  if (!bPressed)
    if (cVI2_2DP* pBar = GetScrollBar()) pBar->OnScrollAction10(false, fValue);
  return true;
}

bool cVI2_2DList::OnWheel(float fAmount) {
  cVI2_2DP* pBar = GetScrollBar();
  return pBar ? pBar->OnWheel(fAmount) : false;
}

bool cVI2_2DList::OnUp(bool bPressed, float) {
  // The release is answered true without a step, so a press and its release move one row.
  if (!bPressed) return true;
  RecordDirtyAction();
  return StepUp(bPressed, 1);
}

bool cVI2_2DList::OnDown(bool bPressed, float) {
  if (!bPressed) return true;
  RecordDirtyAction();
  return StepDown(bPressed, 1);
}

bool cVI2_2DList::OnListAccept(bool bPressed) {
  SelectRow(m_CursorRow);
  OnAccept(bPressed, 0);
  return true;
}

// ---------------------------------------------------------------- cursor

void cVI2_2DList::SetCursorRow(int32_t iRow) {
  if (m_NDSDataMaxElements <= 0) return;
  const int32_t iPartial = m_RowHeight > 0 ? static_cast<int32_t>(m_ScrollOffset) % m_RowHeight : 0;
  int32_t iLimit = std::max(m_RowCount - 2, 0);
  // The part-shown last row, never past the pool (a pool of one row has
  // no other).
  if (iPartial > 0) iLimit = std::min(iLimit + 1, std::max(m_RowCount - 1, 0));
  m_CursorRow = std::max(std::min(iRow, iLimit), 0);
}

bool cVI2_2DList::StepUp(bool, int32_t n) {
  int32_t iNew = m_CursorRow - n;
  bool bConsumed = true;
  // Above the top row the window moves instead of the cursor: from first element 5 and row 0 a
  // step of 1 gives first element 4 with the cursor still at row 0.
  if (iNew < 0) {
    SendValueTo(m_NDSID.m_SendToID);
    iNew = 0;
    SetNDSDataIndex(m_NDSDataIndex - n);
    if (m_NDSDataIndex <= 0) {
      SetNDSDataIndex(0);
      bConsumed = !PassesFocusAtEnds();
    }
  }
  SetCursorRow(iNew);
  m_bDataChanged = 1;
  SendValueTo(m_NDSID.m_SendToID);
  SelectRow(m_CursorRow);
  SyncScrollBar();
  PlayHighlight();
  return bConsumed;
}

bool cVI2_2DList::StepDown(bool, int32_t n) {
  int32_t iNew = m_CursorRow + n;
  const int32_t iRemaining = m_NDSDataMaxElements - m_NDSDataIndex;
  // The last whole row of the window (row 0 for a pool of one row).
  const int32_t iLast = std::max(m_RowCount - 2, 0);
  const bool bAtEdge = iNew >= iLast;
  // A step past the last element moves nothing at all. With 20 elements, the window at 14 and the
  // cursor at row 5, 6 elements remain and the new row 6 is above 5.
  if (iNew > std::abs(iRemaining - 1)) return !PassesFocusAtEnds();
  iNew = std::min(iNew, iRemaining);
  if (bAtEdge) {
    // The part of the step beyond the last whole row moves the window. In a pool of 7, from first
    // element 3 and row 5, a step of 1 gives row 6, a shift of 1, first element 4 and the cursor
    // back at row 5: element 9.
    int32_t iShift = iNew - iLast;
    if (m_NDSDataIndex + iShift > m_NDSDataMaxElements - iLast)
      iShift = std::max(m_NDSDataMaxElements - iLast - m_NDSDataIndex, 0);
    SetNDSDataIndex(m_NDSDataIndex + iShift);
    iNew = iLast;
  }
  m_bDataChanged = 1;
  SetCursorRow(iNew);
  SendValueTo(m_NDSID.m_SendToID);
  SelectRow(m_CursorRow);
  SyncScrollBar();
  PlayHighlight();
  return true;
}

// Makes the row's element the store's selection, the list's context and the system's last
// selection, and sends it on. The key steps call it too, so the m_SendToOnAcceptID target follows
// the cursor and does not wait for an accept.
void cVI2_2DList::SelectRow(int32_t iRow) {
  SetCursorRow(iRow);
  const int32_t iElement = std::max(std::min(m_NDSDataIndex + iRow, m_NDSDataMaxElements - 1), 0);
  if (m_Store.GetStore()) m_Store.SetSelection(0, iElement);
  const XID value = GetCurrentValue();
  if (g_pNDSSystem) g_pNDSSystem->m_LastListSelection = value;
  m_NDSGlobalContext = value.ToU32();
  m_bDataChanged = 1;
  SendValueTo(m_NDSID.m_SendToOnAcceptID);
}

void cVI2_2DList::SetNDSDataIndex(int32_t n) {
  // An unchanged index still goes on while the context is 0, so a list without a context gets its
  // selection even at index 0.
  if (n == m_NDSDataIndex && m_NDSGlobalContext != 0) return;
  m_NDSDataIndex = n;
  int32_t e = n + m_CursorRow;
  // The cursor row may lie past the last element: index 8 and row 5 with 10 elements select
  // element 9.
  if (e >= m_NDSDataMaxElements) e = m_NDSDataMaxElements - 1;
  if (m_Store.GetCount() >= 1) m_Store.SetSelection(0, e);
  m_NDSGlobalContext = m_Store.GetID(e).ToU32();
  if (g_pNDSSystem) g_pNDSSystem->m_LastListSelection = XID::FromU32(m_NDSGlobalContext);
  RecordDirtyAction();
  m_bDataChanged = 1;
  // A window moved by the keys shows its new elements, as a scroll does.
  if (m_bRowsBuilt) TagRows();
}

// ---------------------------------------------------------------- accept and pointer

bool cVI2_2DList::OnAccept(bool bPressed, int32_t) {
  if (bPressed) {
    PlayClicked();
    return false;
  }
  SelectRow(m_CursorRow);
  RecordDirtyAction();
  m_bDataChanged = 1;
  // A row with a field of its own is pressed and the list's commit is then left out.
  const bool bResult = PressRow(m_CursorRow) || CommitSelection(true);
  MarkDirty(kDirtyAppearance);
  return bResult;
}

bool cVI2_2DList::OnPointerAccept(float, float, bool bPressed) {
  const int32_t iBefore = GetCurrentElement();
  // A pressable row is pressed by the click's release, as a button is.
  if (!bPressed && RowFieldOf(m_CursorRow).IsValid()) return OnAccept(false, 0);
  SelectRow(m_CursorRow);
  // A plain click selects without committing. Press and release both come here; the release finds
  // the element already selected and stays silent.
  if (GetCurrentElement() != iBefore) PlayClicked();
  return true;
}

cVI2_2DP* cVI2_2DList::RowAt(int32_t iRow) const {
  if (iRow < 0 || static_cast<size_t>(iRow) >= m_Rows.size()) return nullptr;
  cVI2_2DP* pRow = m_Rows[static_cast<size_t>(iRow)];
  return pRow && pRow->GetUserData().IsValid() ? pRow : nullptr;
}

XID cVI2_2DList::RowFieldOf(int32_t iRow) const {
  cVI2_2DP* pRow = RowAt(iRow);
  return pRow ? pRow->GetNDSID().m_FieldID : XID();
}

bool cVI2_2DList::PressRow(int32_t iRow) {
  if (!RowFieldOf(iRow).IsValid()) return false;
  cVI2_2DP* pRow = RowAt(iRow);
  // A copy, so the row's own binding stays as it is. The element goes in directly and the data
  // parent is cleared, since nothing has to be looked up through the list.
  cNDS_ID binding = pRow->GetNDSID();
  binding.m_ID = pRow->GetUserData();
  binding.m_DataParentID = XID();
  cNDS_Query query;
  query.m_pItem = pRow;
  query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
  const int iAnswer = binding.Prime(&query, false);
  VUZ_Debug("List '%s' presses row %d (%u, %u) of field %u, answered %d", GetName(), iRow,
            static_cast<unsigned>(pRow->GetUserData().GetType()),
            static_cast<unsigned>(pRow->GetUserData().GetIndex()),
            static_cast<unsigned>(binding.m_FieldID.GetIndex()), iAnswer);
  // The row's press is the choice: the list's exit, if it has one, follows.
  if (IsSet(m_NDSID.m_ExitID) || m_NDSID.GetNavBack()) NavigateFromData();
  return true;
}

void cVI2_2DList::OnPointerMoved(float, float fY) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  QEB_ASSERT(p2D && "pSystem != NULL");
  if (!p2D) return;
  if (p2D->GetInputSystem().GetFlags() & cVI2_InputSystem::kFlagPrimaryHeld) return;
  if (m_RowHeight == 0) return;
  // The pointer comes in UI units from the top (the UI's height, not the
  // display's pixels).
  const float fCentre = m_FinalPos[1] - m_HeaderOffset;
  // Turns the list's centre-based position into a distance from the top of the UI. With a UI
  // height of 1080, a centre at 100, a list height of 400 and 10 scrolled: 540 - 100 - 200 - 10 =
  // 230.
  const float fTop = p2D->GetUIHeight() * 0.5f - fCentre - m_Rect[3] * 0.5f -
                     static_cast<float>(static_cast<int32_t>(m_ScrollOffset) % m_RowHeight);
  if (fY < fTop || fY > fTop + m_Rect[3] + static_cast<float>(m_RowHeight)) return;
  int32_t iRow = (static_cast<int32_t>(fY) - static_cast<int32_t>(fTop)) / m_RowHeight;
  iRow = std::max(std::min(iRow, std::max(std::min(m_RowCount - 1, m_NDSDataMaxElements - 1), 0)), 0);
  const int32_t iBefore = m_CursorRow;
  // Only the cursor moves; the selection waits for a click or an accept.
  SetCursorRow(iRow);
  if (iRow != iBefore) PlayHighlight();
}

// ---------------------------------------------------------------- data

bool cVI2_2DList::SendValueTo(XID targetID) { return SendIDTo(targetID, GetCurrentValue()); }

bool cVI2_2DList::CommitSelection(bool bSetHinge) {
  if (!IsSet(m_NDSLocalFieldID)) return true;
  const int32_t iElement = m_NDSDataIndex + m_CursorRow;
  // Worked on in a copy. The element itself is given and the data parent and get-hinge are
  // removed, so that the write does not depend on where the list gets its own data.
  cNDS_ID binding = m_NDSID;
  binding.m_FieldID = XID::FromU32(m_NDSLocalFieldID);
  binding.m_Index = static_cast<uint32_t>(m_NDSDataIndex);
  binding.m_OffsetIndex = m_CursorRow;
  binding.m_DataParentID = XID();
  binding.m_HingeGet = -1;
  binding.m_ID = m_Store.GetID(iElement);
  cNDS_Query query;
  query.m_pItem = this;
  query.m_Flags |= cNDS_Query::NDSQUERY_USER_ACTION;
  const int iAnswer = binding.Prime(&query, false);
  // Read back after Prime, so what goes on to the context, the lock callback and the hinge is what
  // Prime left in the binding.
  const XID value = binding.m_ID;
  m_NDSGlobalContext = value.ToU32();
  // A commit is the player's choice reaching the game: one line each.
  VUZ_Debug("%s '%s' commits element %d (%u, %u) to field %u, answered %d", IsDropDown() ? "Drop-down" : "List",
            GetName(), iElement, static_cast<unsigned>(value.GetType()), static_cast<unsigned>(value.GetIndex()),
            static_cast<unsigned>(XID::FromU32(m_NDSLocalFieldID).GetIndex()), iAnswer);

  bool bLocked = false;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (IsSet(m_LockedCallbackID) && p2D) {
    cVI2_CBSystem& db = p2D->GetCallbackSystem();
    const cVI2_CBRecord* pRecord = db.Find(XID::FromU32(m_LockedCallbackID));
    QEB_ASSERT(pRecord && "pCallback");
    const cVI2_CBFunction pfn = pRecord ? db.GetFunction(*pRecord) : nullptr;
    if (pfn) {
      const int32_t r = reinterpret_cast<cVI2_CBActivatorFn>(pfn)(value, this);
      // The callback's answer is compared with m_bLockedState. If they differ, the sends and the
      // exit are held back, but the field has been primed already and the hinge is still set.
      if ((r != 0) != m_bLockedState) bLocked = true;
    }
  }
  if (!bLocked) SendValueTo(m_NDSID.m_SendToOnAcceptID);
  if (bSetHinge && m_NDSID.m_HingeSet != -1 && m_NDSID.m_HingeSet <= 99 && g_pNDSSystem)
    g_pNDSSystem->SetHinge(static_cast<uint32_t>(m_NDSID.m_HingeSet), value);
  if ((IsSet(m_NDSID.m_ExitID) || m_NDSID.GetNavBack()) && !bLocked) return NavigateFromData();
  return bLocked;
}

bool cVI2_2DList::RefreshData() {
  if (m_bDataRefreshBlocked) return true;
  QEB_ASSERT(m_pOwnerScene && "pOwnerScene != NULL");
  const int32_t iCount0 = m_Store.GetCount();
  bool bReset = false;
  // Three things send the list back to the top: another item acting in its group, a change seen by
  // its monitor, or changed data in its parent.
  if (m_NDSID.m_DirtyActionGroup != -1 && m_pOwnerScene &&
      m_pOwnerScene->IsDirtyActionSetByOther(m_NDSID.m_DirtyActionGroup, this))
    bReset = true;
  if (!bReset && IsSet(m_NDSID.m_MonitorID) && m_NDSID.CheckMonitor(this)) bReset = true;
  if (!bReset && m_pOwnerScene) {
    const cVI2_2DP* pParent = m_NDSID.GetDataParent(m_pOwnerScene);
    if (pParent && pParent->m_bDataChanged) bReset = true;
  }
  if (bReset) ResetToTop();
  int32_t iFirst = m_NDSDataIndex;
  int32_t iRow = m_CursorRow;
  const int32_t iFrame = GetFrameValue();
  if (!cVI2_2DP::RefreshData() || !m_bDataRefreshed) return true;
  if (m_NDSDataIndex != 0) iFirst = m_NDSDataIndex;
  auto top = [this]() {
    SetFrameValue(0);
    SetCursorRow(0);
    SetNDSDataIndex(0);
  };
  top();
  if (m_Store.GetStore()) {
    const int32_t iMark = m_Store.GetDataMarker(0);
    // A marker left in the store replaces the old cursor row; it is cleared below, so it counts
    // once.
    if (iMark >= 0) iRow = iMark;
    m_Store.SetSelection(0, 0);
    m_Store.ClearDataMarker(0);
    m_Store.ClearSelection(1);
    m_Store.ClearSelection(2);
  } else {
    iRow = 0;
  }
  if (m_bDataChanged) SetNDSDataIndex(m_NDSDataIndex);
  const int32_t iCount = m_Store.GetCount();
  // SelectRow comes last, when window and cursor both stand, since the selection is their sum.
  auto restore = [this](int32_t iF, int32_t iR, int32_t iFirstElement) {
    SetFrameValue(iF);
    SetCursorRow(iR);
    SetNDSDataIndex(iFirstElement);
    SelectRow(m_CursorRow);
  };
  const bool bTakeCurrent = TakesFilledCurrent(bReset || iCount0 == 0);
  m_FilledCurrent = m_Store.GetCurrentIndex();
  if (m_bPending) {
    m_bPending = 0;
    // First element 10 and row 3 need at least 14 elements; with fewer the stored place is
    // dropped.
    if (m_PendingFirst + m_PendingRow < iCount) {
      restore(m_PendingFrame, m_PendingRow, m_PendingFirst);
      m_PendingFirst = m_PendingFrame = m_PendingRow = 0;
    } else {
      top();
    }
  } else if (bTakeCurrent) {
    // The data's current entry is shown and selected: a display of the
    // game's value, not the player's choice, so nothing is committed.
    OpenOnElement(m_FilledCurrent, bReset || iCount0 == 0 ? 0 : iFirst);
  } else if (iCount >= iCount0) {
    // Only as long as the data did not shrink; from 12 elements to 9 the list goes back to the
    // top.
    restore(iFrame, iRow, iFirst);
  } else {
    top();
  }
  BuildRows(0.0f);
  // Needed even if the window did not move: the same places may hold other elements after the
  // fetch.
  TagRows();
  // A reset says the data behind the elements changed: rows whose element
  // ids stayed the same (a team's eight creature slots) read theirs again.
  if (bReset)
    for (cVI2_2DP* pRow : m_Rows)
      if (pRow) pRow->m_bDataChanged = 1;
  SendValueTo(m_NDSID.m_SendToOnAcceptID);
  if (m_bDirtyOnFocus) SendValueTo(m_NDSID.m_SendToID);
  MarkDirty(kDirtyAppearance);
  ClearDirty(kDirtyData);
  // Cleared at the end because SelectRow and SetNDSDataIndex set it on the way.
  m_bDataChanged = 0;
  SyncScrollBar();
  return true;
}

// Keeps the template ids in step when items are renumbered. The cached row template needs no
// change, as GetRowTemplate compares ids itself.
void cVI2_2DList::ReplaceID(XID oldID, XID newID, bool bKeepTree) {
  cVI2_PCListFrame::ReplaceID(oldID, newID, bKeepTree);
  const uint32_t uOld = oldID.ToU32();
  for (uint32_t* pID : {&m_TemplateID, &m_FocusTemplateID, &m_SelectTemplateID})
    if (*pID == uOld) *pID = newID.ToU32();
}

// ---------------------------------------------------------------- file

bool cVI2_2DList::SaveJSON(Json::Value& value) {
  if (!cVI2_PCListFrame::SaveJSON(value)) return false;
  Json::Value& block = value["List"];
  block["m_TemplateID"] = m_TemplateID;
  block["m_FocusTemplateID"] = m_FocusTemplateID;
  block["m_SelectTemplateID"] = m_SelectTemplateID;
  block["m_NDSLocalFieldID"] = m_NDSLocalFieldID;
  WriteColour(block, "m_DefaultStateColour", m_DefaultStateColour);
  WriteColour(block, "m_SelectedStateColour", m_SelectedStateColour);
  WriteColour(block, "m_FocusedStateColour", m_FocusedStateColour);
  return true;
}

bool cVI2_2DList::LoadJSON(const Json::Value& value) {
  if (!cVI2_PCListFrame::LoadJSON(value)) return false;
  using namespace cVI2_JsonRead;
  const Json::Value& block = Member(value, "List");
  m_TemplateID = UInt(Member(block, "m_TemplateID"));
  m_FocusTemplateID = UInt(Member(block, "m_FocusTemplateID"));
  m_SelectTemplateID = UInt(Member(block, "m_SelectTemplateID"));
  m_NDSLocalFieldID = UInt(Member(block, "m_NDSLocalFieldID"));
  ReadColour(block, "m_DefaultStateColour", m_DefaultStateColour);
  ReadColour(block, "m_SelectedStateColour", m_SelectedStateColour);
  ReadColour(block, "m_FocusedStateColour", m_FocusedStateColour);
  m_pRowTemplate = nullptr;
  return true;
}

/*
 * Holds the items of one UI scene in a fixed table indexed by item ID, beside a table of name
 * hashes, and runs their updating, drawing, pointer input and events. Initialise must come first,
 * as it makes the root node that items without a parent of their own hang from. Update runs
 * activators, events, data refresh, transforms and clipping in that order, and Render then draws
 * from the layer lists, so an item has to be both in the table and in a layer list. The focus
 * system decides which items the pointer can reach. Pointers kept beside the table, such as the
 * listener menu or the open drop-down, are cleared as their item is removed.
 */
#include "common/ui/cVI2_2DScene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_2DButton.h"
#include "common/ui/cVI2_2DChatBox.h"
#include "common/ui/cVI2_2DDropDown.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DList.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_2DMovie.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVI2_2DScalar.h"
#include "common/ui/cVI2_2DScrollBar.h"
#include "common/ui/cVI2_2DScrollZone.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTabButton.h"
#include "common/ui/cVI2_2DTex.h"
#include "common/ui/cVI2_2DTextEntry.h"
#include "common/ui/cVI2_2DTickBox.h"
#include "common/ui/cVI2_2DTxt.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_PCSelector.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVUZ_Paths.h"
#include "qeb/xbase/QebAssert.h"

// Both arrays are value-initialised, so the entries start as null pointers and zero hashes; the
// null tests in the methods below rely on this.
cVI2_2DScene::cVI2_2DScene()
    : m_pItems(new cVI2_2DP*[kMaxItems]()), m_pNameHashes(new uint32_t[kMaxItems]()) {}

// A 32-bit FNV-1a hash. A null name gives the same hash as an empty one. Different names may share
// a hash, so a match only marks a candidate and FindItemByName still compares the text.
uint32_t cVI2_2DScene::NameHash(const char* pszName) {
  uint32_t uHash = 2166136261u;
  if (pszName)
    for (const char* p = pszName; *p; ++p) uHash = (uHash ^ static_cast<uint8_t>(*p)) * 16777619u;
  return uHash;
}

// FindItemByName skips entries whose stored hash differs, so an item whose name changed without
// this call would not be found under its new name.
void cVI2_2DScene::OnItemRenamed(const cVI2_2DP* pItem) {
  const uint32_t uIndex = pItem->GetID().GetIndex();
  if (uIndex < kMaxItems && m_pItems[uIndex] == pItem) {
    m_pNameHashes[uIndex] = NameHash(pItem->m_Name.GetString());
    return;
  }
  // An item whose id no longer names its entry (or that is not in the table).
  for (uint32_t i = 0; i < m_uTableEnd && i < kMaxItems; ++i)
    if (m_pItems[i] == pItem) m_pNameHashes[i] = NameHash(pItem->m_Name.GetString());
}

cVI2_2DScene::~cVI2_2DScene() { Clear(); }

// Does not touch the item's table entry: callers empty it first, or, as in CreateItem, the item
// never got one.
void cVI2_2DScene::DeleteItem(cVI2_2DP* pItem) {
  // The item's teardown must not reach back into this scene's table, so
  // the scene forgets it as a menu here.
  if (pItem->IsMenu()) {
    auto* pMenu = static_cast<cVI2_2DMenu*>(pItem);
    UnregisterActivatorMenu(pMenu);
    pMenu->SetActivatorRegistered(false);
  }
  if (m_pListenerMenu == pItem) m_pListenerMenu = nullptr;
  if (m_pLegendMenu == pItem) m_pLegendMenu = nullptr;
  if (m_pPrevLegendMenu == pItem) m_pPrevLegendMenu = nullptr;
  pItem->m_pOwnerScene = nullptr;
  delete pItem;
}

void cVI2_2DScene::Clear() {
  m_FocusSystem.Reset();
  // The tree is taken down through the root first; the loop below then picks up what is still in
  // the table.
  if (m_pRootNode) m_pRootNode->RemoveAllChildren();
  for (DirtyActionGroup& group : m_DirtyActionGroups) group = DirtyActionGroup{};
  // Items that hung outside the tree are deleted with the table.
  for (uint32_t i = 0; i < kMaxItems; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    // The root is skipped because the members below still need it; it is deleted near the end.
    if (!pItem || pItem == m_pRootNode) continue;
    m_pItems[i] = nullptr;
    if (pItem->m_pParent) pItem->m_pParent->RemoveChild(pItem);
    pItem->m_pParent = nullptr;
    // Children have table entries of their own and this loop reaches them there, so the link is
    // cut to keep the item's teardown from reaching them as well.
    pItem->m_pFirstChild = nullptr;
    DeleteItem(pItem);
  }
  for (cVI2_2DP*& pHead : m_pLayerHeads) pHead = nullptr;
  m_IDs.Free();
  // The root's entry was skipped by the loop above and is emptied here, before the root itself is
  // deleted.
  for (uint32_t i = 0; i < kMaxItems; ++i) m_pItems[i] = nullptr;
  m_uTableEnd = 0;
  m_Flags &= ~(kFlagInitialised | 0x4u);
  m_Commit = PendingCommit{};
  m_Flags |= kFlagNeedsUpdate | kFlagDataRefresh;
  m_pListenerMenu = nullptr;
  m_UserValue = 0;
  m_SceneTime = 0.0f;
  m_bUpdated = false;
  m_pFlowNode = nullptr;
  m_StartTime = 0.0;
  m_pOpenDropDown = nullptr;
  m_pOpenTextEntry = nullptr;
  m_pLegendMenu = nullptr;
  m_pPrevLegendMenu = nullptr;
  // The lowest starting point, so that a legend of priority 0 is accepted by ReportLegend.
  m_LegendPriority = -1;
  if (m_pRootNode) {
    cVI2_2DP* pRoot = m_pRootNode;
    m_pRootNode = nullptr;
    DeleteItem(pRoot);
  }
  m_Bookmarks.clear();
  for (std::vector<cVI2_2DMenu*>& list : m_ActivatorMenus) list.clear();
}

// Starts with Clear, so a scene already in use can be initialised again; its former items are
// deleted.
bool cVI2_2DScene::Initialise(uint32_t uRenderLayer) {
  Clear();
  m_IDs.Initialise(kMaxItems, false);
  m_FocusSystem.SetScene(this);
  m_pRootNode = new cVI2_2DP(cVI2_2DP::RootTag{});
  QEB_ASSERT(m_pRootNode != NULL);
  m_pRootNode->SetOwnerScene(this);
  const int32_t iIndex = m_IDs.AllocateUniqueID();
  m_pRootNode->SetID(XID(VI2UI_TYPE_SCENE_ROOT, static_cast<uint16_t>(iIndex)));
  m_pRootNode->SetName("SceneRoot");
  // An index of 0 or less is not entered in the table; RemapIndex likewise keeps 0 apart as the
  // index that names no item.
  if (iIndex > 0 && iIndex < static_cast<int32_t>(kMaxItems)) {
    m_pItems[iIndex] = m_pRootNode;
    if (static_cast<uint32_t>(iIndex) >= m_uTableEnd) m_uTableEnd = static_cast<uint32_t>(iIndex) + 1;
    // The name was set before the root had a table entry, so its hash is stored here directly.
    m_pNameHashes[iIndex] = NameHash("SceneRoot");
  }
  m_Flags |= kFlagInitialised | kFlagDataRefresh;
  m_RenderLayer = uRenderLayer;
  return true;
}

// Makes an item of the given type, enters it under the index in the low 16 bits of uID, and hangs
// it under its parent. The result is null for an unknown type, an invalid ID or an index already
// taken. The scene keeps ownership of the item it returns.
cVI2_2DP* cVI2_2DScene::CreateItem(uint16_t uType, uint32_t uID, uint32_t uParentID) {
  cVI2_2DP* pItem = nullptr;
  switch (uType) {
    case VI2UI_TYPE_POLY:
      pItem = new cVI2_2DPoly();
      break;
    case VI2UI_TYPE_TEXTURE:
      pItem = new cVI2_2DTex();
      break;
    case VI2UI_TYPE_MENU:
      pItem = new cVI2_2DMenu();
      break;
    case VI2UI_TYPE_TEXT:
      pItem = new cVI2_2DTxt();
      break;
    case VI2UI_TYPE_SCALAR:
      pItem = new cVI2_2DScalar();
      break;
    case VI2UI_TYPE_BUTTON:
      pItem = new cVI2_2DButton();
      break;
    case VI2UI_TYPE_TICKBOX:
      pItem = new cVI2_2DTickBox();
      break;
    case VI2UI_TYPE_LIST:
      pItem = new cVI2_2DList();
      break;
    case VI2UI_TYPE_DROPDOWN:
      pItem = new cVI2_2DDropDown();
      break;
    case VI2UI_TYPE_SCROLLBAR:
      pItem = new cVI2_2DScrollBar();
      break;
    case VI2UI_TYPE_TABBUTTON:
      pItem = new cVI2_2DTabButton();
      break;
    case VI2UI_TYPE_SCROLLZONE:
      pItem = new cVI2_2DScrollZone();
      break;
    case VI2UI_TYPE_TEXT_ENTRY:
      pItem = new cVI2_2DTextEntry();
      break;
    case VI2UI_TYPE_CHAT_BOX:
      pItem = new cVI2_2DChatBox();
      break;
    case VI2UI_TYPE_PC_SELECTOR:
      pItem = new cVI2_PCSelector();
      break;
    case VI2UI_TYPE_VIDEO:
      pItem = new cVI2_2DMovie();
      break;
    case VI2UI_TYPE_QEB:
      pItem = new cVI2_2DQeb();
      break;
    default:
      // The other item classes are not part of this build.
      return nullptr;
  }
  const XID id(uType, static_cast<uint16_t>(uID & 0xFFFFu));
  if (!AddItem(pItem, id.ToU32(), true)) {
    // AddItem took no ownership when it refused the item, so it is deleted here.
    DeleteItem(pItem);
    return nullptr;
  }
  cVI2_2DP* pParent = GetItem(uParentID & 0xFFFFu);
  // An unknown parent, or an item that names itself, falls back to the root. Parents therefore
  // have to be created before their children, or the children end up directly under the root.
  if (!pParent || pParent == pItem) pParent = m_pRootNode;
  if (pParent) pParent->AddChild(pItem);
  // Render walks the layer lists and not the tree, so an item left out of them would be updated
  // but not drawn.
  pItem->LinkLayerHead();
  return pItem;
}

// Enters an item under its own index (bKeepID) or under a newly allocated one, in which case only
// the type half of uID is used. On false nothing has been stored in the table and the caller still
// owns the item.
bool cVI2_2DScene::AddItem(cVI2_2DP* pItem, uint32_t uID, bool bKeepID) {
  if (!pItem) return false;
  XID id = XID::FromU32(uID);
  if (bKeepID) {
    QEB_ASSERT(id.IsValid());
    // An index from a file is bounded by the table: 9999 or more is refused.
    if (!id.IsValid() || id.GetIndex() >= kMaxItems || m_pItems[id.GetIndex()]) return false;
    // The allocator is told of an index it did not hand out itself, so that it does not give the
    // same one to a later item.
    m_IDs.ReserveUniqueID(id.GetIndex());
  } else {
    const int32_t iIndex = m_IDs.AllocateUniqueID();
    if (iIndex <= 0 || iIndex >= static_cast<int32_t>(kMaxItems) || m_pItems[iIndex]) return false;
    id.SetIndex(static_cast<uint16_t>(iIndex));
  }
  m_pItems[id.GetIndex()] = pItem;
  // The end is one past the highest index used: entering index 41 in a shorter table makes it 42.
  if (id.GetIndex() >= m_uTableEnd) m_uTableEnd = id.GetIndex() + 1u;
  m_pNameHashes[id.GetIndex()] = NameHash(pItem->m_Name.GetString());
  pItem->SetID(id);
  pItem->SetOwnerScene(this);
  return true;
}

// Enters an item and, by recursion, its descendants, each under the ID it already carries. The
// parent and sibling links are taken as they stand; only the table and the layer lists are filled.
void cVI2_2DScene::AddSubtree(cVI2_2DP* pItem) {
  if (!pItem) return;
  AddItem(pItem, pItem->GetID().ToU32(), true);
  pItem->LinkLayerHead();
  for (cVI2_2DP* p = pItem->GetFirstChild(); p; p = p->GetNext()) AddSubtree(p);
}

// Detaches an item, clears what points at it, removes its children and deletes it. The root is
// refused, as Clear alone deletes it.
bool cVI2_2DScene::RemoveItem(uint32_t uIndex) {
  cVI2_2DP* pItem = GetItem(uIndex);
  if (!pItem || pItem == m_pRootNode || pItem->IsRoot()) return false;
  if (pItem->m_pParent) pItem->m_pParent->RemoveChild(pItem);
  pItem->m_pParent = nullptr;
  pItem->UnlinkLayer();
  m_IDs.FreeUniqueID(uIndex);
  // Emptied before the children are removed, so that a nested removal finds no item here and
  // cannot delete this one a second time.
  m_pItems[uIndex] = nullptr;
  m_FocusSystem.RemoveItem(pItem);
  if (m_pOpenDropDown == pItem) m_pOpenDropDown = nullptr;
  if (m_pOpenTextEntry == pItem) m_pOpenTextEntry = nullptr;
  // The children go through this scene one by one as the item resets.
  pItem->RemoveAllChildren();
  DeleteItem(pItem);
  return true;
}

// Searches by pointer, for an item whose ID may not name its entry; false if this scene does not
// hold it.
bool cVI2_2DScene::RemoveItemAnywhere(cVI2_2DP* pItem) {
  for (uint32_t i = 0; i < kMaxItems; ++i)
    if (m_pItems[i] == pItem) return RemoveItem(i);
  return false;
}

// An index past the table gives null, so callers can pass one taken from a stored ID without
// checking its range.
cVI2_2DP* cVI2_2DScene::GetItem(uint32_t uIndex) const {
  return uIndex < kMaxItems ? m_pItems[uIndex] : nullptr;
}

// Renumbers the items in four steps that depend on their order: the map is built, the table
// entries move, the references held by items and by the pending commit are translated, and only
// then does the allocator take over the new numbers. It returns false, with no entry moved, if the
// map cannot be built.
bool cVI2_2DScene::RemapItemIDs() {
  if (!m_pItems || !m_IDs.BuildRemap()) return false;
  const uint32_t uHighest = m_IDs.FindHighest();
  if (m_IDs.GetRemapCount() == 0) return true;  // no items, nothing moves
  // A non-zero value marks a renumbering in progress; RemapIndex and TakeForResolve change their
  // answers by it.
  m_uRemapHighest = uHighest;
  m_Resolved.assign(kMaxItems, 0);
  // New numbers never exceed old ones, so an upward walk moves every item
  // into an entry already emptied.
  for (uint32_t i = 1; i <= uHighest && i < kMaxItems; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    if (!pItem) continue;
    const uint32_t uNew = RemapIndex(i);
    // If the map sends 2, 5 and 9 to 1, 2 and 3, then 2 has already moved to 1 when 5 needs its
    // place. An occupied entry is never overwritten.
    if (uNew == 0 || uNew == i || m_pItems[uNew]) continue;
    m_pItems[uNew] = pItem;
    m_pNameHashes[uNew] = m_pNameHashes[i];
    m_pItems[i] = nullptr;
    m_pNameHashes[i] = 0;
  }
  cVI2_2DSystem* pSystem = cVI2_2DSystem::GetInstance();
  cVI2_2DScene* pWasCurrent = pSystem->m_pCurrentScene;
  // This scene is the current one while its items resolve, so that a lookup through the system
  // finds this table; the former scene is put back afterwards.
  pSystem->m_pCurrentScene = this;
  if (m_pRootNode) m_pRootNode->ResolveIDs();
  pSystem->m_pCurrentScene = pWasCurrent;
  if (m_Commit.uLockTarget != 0) {
    XID lockID = XID::FromU32(m_Commit.uLockTarget);
    // Only the index half is translated; the type in the ID stays.
    lockID.SetIndex(static_cast<uint16_t>(RemapIndex(lockID.GetIndex())));
    m_Commit.uLockTarget = lockID.ToU32();
  }
  m_uRemapHighest = 0;
  m_Resolved.clear();
  m_IDs.ApplyRemap();
  // Called for its side effect: moving items down leaves empty entries at the top, and this lowers
  // the table's end past them.
  GetTableLength();
  m_FocusSystem.RequestRebuild();
  return true;
}

// Tells whether an item reached during renumbering still has to be resolved: true the first time,
// false after that. Without it, an item reached by two paths could be translated twice, for
// example from 5 to 3 and then from 3 to 2. Outside a renumbering the answer is true.
bool cVI2_2DScene::TakeForResolve(const cVI2_2DP* pItem) {
  if (m_uRemapHighest == 0 || !pItem) return true;
  // Items are in their new entries before any resolves: the entry that
  // holds the item names it whether or not its id was renumbered yet.
  for (uint32_t uIndex :
       {static_cast<uint32_t>(pItem->GetID().GetIndex()), RemapIndex(pItem->GetID().GetIndex())}) {
    if (uIndex == 0 || uIndex >= kMaxItems || m_pItems[uIndex] != pItem) continue;
    if (m_Resolved[uIndex]) return false;
    m_Resolved[uIndex] = 1;
    return true;
  }
  return true;
}

// Outside a renumbering an index comes back unchanged. During one, an index above the highest in
// use gives 0, so a reference to no item stays a reference to no item.
uint32_t cVI2_2DScene::RemapIndex(uint32_t uIndex) const {
  if (m_uRemapHighest == 0 || uIndex == 0) return uIndex;
  if (uIndex > m_uRemapHighest) return 0;
  return m_IDs.Remap(uIndex);
}

// Although const, this lowers the stored end past empty entries. With items at 1 and 4 the end is
// 5; once 4 is removed, the next call makes it 2. The table is not shortened at removal, so loops
// should take their bound from here.
uint32_t cVI2_2DScene::GetTableLength() const {
  while (m_uTableEnd > 0 && !m_pItems[m_uTableEnd - 1]) --m_uTableEnd;
  return m_uTableEnd;
}

// The root has a table entry and is counted too.
uint32_t cVI2_2DScene::CountItems() const {
  uint32_t uCount = 0;
  for (uint32_t i = 0; i < kMaxItems; ++i)
    if (m_pItems[i]) ++uCount;
  return uCount;
}

// Returns the first need that is not met, worded as the end of a longer sentence, or an empty
// string when all are met. A need can ask for an item, for an event on it, and for an exit or back
// command in that event.
std::string cVI2_2DScene::DescribeUnmetNeed(std::span<const cVI2_SceneNeed> needs) const {
  for (const cVI2_SceneNeed& need : needs) {
    const std::string strItem = std::string("\"") + need.pszItem + "\"";
    const cVI2_2DP* pItem = FindItemByName(need.pszItem);
    if (!pItem) return "it holds no item named " + strItem + ", which its scene's callback waits on";
    // Without an event type the need is met by the item alone.
    if (need.iEvent <= 0) continue;
    const cVI2_2DEventSys* pEvents = pItem->GetEventSystem();
    const cVI2_2DEvent* pEvent = pEvents ? pEvents->HandlerGet(need.iEvent) : nullptr;
    const std::string strEvent =
        std::string("\"") + cVI2_2DEvent::TypeName(static_cast<uint32_t>(need.iEvent)) + "\"";
    if (!pEvent)
      return "its item " + strItem + " has no " + strEvent + " event, which its scene's callback waits on";
    const auto& commands = pEvent->GetCommands();
    // Null commands are passed over; one exit or back command is enough.
    if (std::none_of(commands.begin(), commands.end(), [](const cVI2_2DAni* pCommand) {
          return pCommand && (pCommand->GetAniType() == VI2UI_TYPE_ANI_EXIT ||
                              pCommand->GetAniType() == VI2UI_TYPE_ANI_NAV_BACK);
        }))
      return "the " + strEvent + " event of its item " + strItem +
             " holds no exit, so the scene is never left";
  }
  return std::string();
}

// With duplicate names the item at the lowest index is returned. A null or empty name finds
// nothing.
cVI2_2DP* cVI2_2DScene::FindItemByName(const char* pszName) const {
  if (!pszName || !pszName[0]) return nullptr;
  // A copy: the caller's buffer may change while the table is walked.
  const std::string strName(pszName);
  const uint32_t uHash = NameHash(strName.c_str());
  // The walk ends at the allocator's highest index.
  uint32_t uEnd = m_IDs.GetHighest() + 1;
  if (uEnd > kMaxItems) uEnd = kMaxItems;
  for (uint32_t i = 0; i < uEnd; ++i) {
    // RemoveItem leaves the old hash in place, so a matching hash may belong to an emptied entry
    // and the pointer has to be tested as well.
    if (m_pNameHashes[i] != uHash || !m_pItems[i]) continue;
    const char* pszItem = m_pItems[i]->m_Name.GetString();
    if (pszItem && std::strcmp(pszItem, strName.c_str()) == 0) return m_pItems[i];
  }
  return nullptr;
}

// Files a menu by its activator's record: list 1 holds menus with global activators, list 0 the
// others. It returns false when the activator ID is invalid or has no record, and true for a menu
// already listed, which is not added again.
bool cVI2_2DScene::RegisterActivatorMenu(cVI2_2DMenu* pMenu) {
  if (!pMenu) return false;
  const XID activatorID = XID::FromU32(pMenu->m_ActivatorID);
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  const cVI2_CBRecord* pRecord =
      (activatorID.IsValid() && p2D) ? p2D->GetCallbackSystem().Find(activatorID) : nullptr;
  if (!pRecord) return false;
  std::vector<cVI2_2DMenu*>& list = m_ActivatorMenus[pRecord->m_bIsGlobalActivator ? 1 : 0];
  if (std::find(list.begin(), list.end(), pMenu) == list.end()) list.push_back(pMenu);
  return true;
}

// Searches by pointer and needs no callback record, so a menu can be taken out even when its
// activator can no longer be looked up.
void cVI2_2DScene::UnregisterActivatorMenu(const cVI2_2DMenu* pMenu) {
  for (int32_t i = 1; i >= 0; --i) {
    std::vector<cVI2_2DMenu*>& list = m_ActivatorMenus[i];
    const auto it = std::find(list.begin(), list.end(), pMenu);
    if (it != list.end()) {
      list.erase(it);
      return;
    }
  }
}

namespace cVI2_2DSceneDetail {
// By index: an activator may change the lists it is walked from.
void EvaluateList(const std::vector<cVI2_2DMenu*>& list) {
  // The size is read again on each turn, so a menu added during the walk is evaluated as well.
  for (size_t i = 0; i < list.size(); ++i) list[i]->EvaluateActivator();
}
}  // namespace cVI2_2DSceneDetail

// Goes through the table and not the lists, so menus that were never registered are evaluated too.
void cVI2_2DScene::EvaluateAllActivators() {
  const uint32_t uEnd = GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i)
    if (m_pItems[i] && m_pItems[i]->IsMenu()) static_cast<cVI2_2DMenu*>(m_pItems[i])->EvaluateActivator();
}

// Advances the scene by one step. The order matters: activators and events may change what is
// active, data refresh may change what items show, and transforms have to be done before the clip
// pass reads world rectangles.
void cVI2_2DScene::Update(double dTime, float fStep) {
  if (HasFocusRequest()) {
    cVI2_2DP* pRequested = GetItem(XID::FromU32(m_uFocusRequest).GetIndex());
    // The whole ID is compared, type included, since another item may have taken the index. A
    // request that no longer fits is dropped; one whose item is inactive, or whose scene is not
    // current, is kept for a later update.
    if (pRequested == nullptr || pRequested->GetID().ToU32() != m_uFocusRequest) {
      m_uFocusRequest = 0;
    } else if (pRequested->IsActiveWithParents() && m_FocusSystem.IsSceneCurrent()) {
      // A menu becomes the focus group, its first item focused.
      if (pRequested->IsMenu()) {
        m_FocusSystem.Rebuild(pRequested, false);
        m_FocusSystem.FocusFirst();
      } else {
        m_FocusSystem.FocusItem(pRequested);
      }
      m_uFocusRequest = 0;
    }
  }
  // Menus with global activators are evaluated even when this scene is not the current one.
  cVI2_2DSceneDetail::EvaluateList(m_ActivatorMenus[1]);
  const bool bCurrent = m_FocusSystem.IsSceneCurrent();
  if (bCurrent) cVI2_2DSceneDetail::EvaluateList(m_ActivatorMenus[0]);
  m_SceneTime = static_cast<float>(dTime - m_StartTime);
  m_bUpdated = true;
  const uint32_t uEnd = GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    if (!pItem || !pItem->m_pEventSystem) continue;
    // An inactive item with a pending change still gets its step; otherwise the change would wait
    // until the item became active.
    if (pItem->IsActiveWithParents() || (pItem->m_DirtyFlags & cVI2_2DP::kDirtyPending))
      pItem->m_pEventSystem->UpdateEvents(fStep);
  }
  if (bCurrent) RefreshDataItems();
  cVI2_ColourSet white;
  white.FillWhite();
  for (uint32_t i = 0; i < uEnd; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    if (!pItem) continue;
    // The active menu with the greatest focus order scopes the navigation.
    if (pItem->IsMenu()) m_FocusSystem.OfferDefault(pItem);
    if (m_ForceDirty) {
      pItem->MarkDirty(0xFu);
    }
    // Only items without a parent are started here; an item with a parent is left to its parent's
    // pass.
    if (!pItem->m_pParent &&
        (pItem->IsActiveWithParents() || (pItem->m_DirtyFlags & cVI2_2DP::kDirtyPending)))
      pItem->UpdateTransform(0, true, XMatrix4f::c_Identity, white, m_SceneTime, 0.0f, true);
  }
  if (m_pRootNode) {
    // Just a starting value: it is passed as not clipped, so no item is cut to it.
    const float afRect[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    ClipPass(m_pRootNode, afRect, false);
  }
  for (DirtyActionGroup& group : m_DirtyActionGroups) group = DirtyActionGroup{};
  m_ForceDirty = 0;
  // Taken at the end of the update, so HasHighlightChanged compares the focus with what this
  // update left.
  m_pPreviousHighlight = m_FocusSystem.GetFocused();
  // A changed hinge is seen by the items of exactly one update.
  if (g_pNDSSystem) g_pNDSSystem->ClearHingeFlags();
}

namespace cVI2_2DSceneDetail {
// Calls fn on each item before its children, siblings in order. The links are read after fn
// returns, so fn must not unlink or delete the item it is given.
template <typename Fn>
void PreOrder(cVI2_2DP* pFirst, const Fn& fn) {
  for (cVI2_2DP* p = pFirst; p; p = p->GetNext()) {
    fn(p);
    if (p->GetFirstChild()) PreOrder(p->GetFirstChild(), fn);
  }
}
}  // namespace cVI2_2DSceneDetail

// Collects the items with data to refresh in two groups, data parents before the rest, and
// refreshes them in that order. If a text reads a row of a list, the list comes first even when
// the text precedes it in the tree. The visited marks keep an item that belongs to both groups
// from being refreshed twice.
void cVI2_2DScene::RefreshDataItems() {
  if (!m_pRootNode) return;
  const bool bAll = (m_Flags & kFlagDataRefresh) != 0;
  m_DataOrder.clear();
  // The marks of the last refresh are taken back one by one: a refresh
  // marks a few items of the whole table.
  if (m_DataVisited.size() != kMaxItems) m_DataVisited.assign(kMaxItems, 0);
  for (const uint32_t uAt : m_DataVisitedAt) m_DataVisited[uAt] = 0;
  m_DataVisitedAt.clear();
  auto visited = [&](const cVI2_2DP* p) -> bool {
    // The remainder keeps any index within the marks; visit() has to use the same one.
    return m_DataVisited[p->GetID().GetIndex() % kMaxItems] != 0;
  };
  auto visit = [&](const cVI2_2DP* p) {
    const uint32_t uAt = p->GetID().GetIndex() % kMaxItems;
    m_DataVisited[uAt] = 1;
    m_DataVisitedAt.push_back(uAt);
  };
  // Data parents first, so that their rows are known to the items that
  // read them, then the other items with something to refresh, each in the
  // tree's order: one walk finds both (nothing it reads changes while it
  // runs), the second list kept apart until every parent is known.
  m_DataItems.clear();
  cVI2_2DSceneDetail::PreOrder(m_pRootNode->GetFirstChild(), [&](cVI2_2DP* p) {
    if (p->m_NDSID.HasSomethingToRefresh() && !p->IsDataRefreshBlocked()) m_DataItems.push_back(p);
    const XID parentID = p->m_NDSID.m_DataParentID;
    if (!parentID.IsValid()) return;
    cVI2_2DP* pParent = GetItem(parentID.GetIndex());
    if (!pParent || pParent == m_pRootNode || visited(pParent)) return;
    visit(pParent);
    m_DataOrder.push_back(pParent);
  });
  for (cVI2_2DP* p : m_DataItems) {
    if (visited(p)) continue;
    visit(p);
    m_DataOrder.push_back(p);
  }
  for (cVI2_2DP* p : m_DataOrder) {
    // Asked again because data parents were collected without this test, and an earlier refresh
    // may have changed the answer.
    if (p->IsDataRefreshBlocked()) continue;
    if (bAll) p->m_DirtyFlags |= cVI2_2DP::kDirtyData;
    p->RefreshData();
  }
  // A full refresh is done once, then later updates go back to refreshing by each item's own
  // state.
  m_Flags &= ~kFlagDataRefresh;
  // A change is seen by the items of one update.
  for (cVI2_2DP* p : m_DataOrder) p->m_bDataChanged = 0;
}

// Walks siblings and their children, works out the rectangle each item is clipped to, and records
// in kFlagUVRect whether it is clipped. The rectangle goes down the tree together with that
// answer.
void cVI2_2DScene::ClipPass(cVI2_2DP* pFirst, const float (&afRect)[4], bool bParentClipped) {
  for (cVI2_2DP* pItem = pFirst; pItem; pItem = pItem->m_pNext) {
    float afOwn[4] = {afRect[0], afRect[1], afRect[2], afRect[3]};
    const bool bScissor = (pItem->m_Flags & cVI2_2DP::kFlagScissorable) != 0;
    const bool bInherit = (pItem->m_Flags & cVI2_2DP::kFlagInheritScissor) != 0;
    bool bClipped = false;
    if (bScissor || bParentClipped) {
      // An item under a clipped parent that neither scissors nor inherits is not clipped, and its
      // children then start as unclipped too.
      bClipped = bScissor || bInherit;
      if (bScissor) {
        float afWorld[4];
        pItem->GetWorldRect(afWorld);
        // (left, top, right, bottom), y up.
        afOwn[0] = afWorld[0];
        afOwn[1] = afWorld[1];
        afOwn[2] = afWorld[0] + afWorld[2];
        afOwn[3] = afWorld[1] - afWorld[3];
        if (bParentClipped && bInherit) {
          // The overlap of both rectangles. A parent of (0, 10, 10, 0) and an own one of (5, 15,
          // 20, 5) give (5, 10, 10, 5). With y up, the lower top and the higher bottom are the
          // inner edges.
          afOwn[0] = std::fmax(afOwn[0], afRect[0]);
          afOwn[1] = std::fmin(afOwn[1], afRect[1]);
          afOwn[2] = std::fmin(afOwn[2], afRect[2]);
          afOwn[3] = std::fmax(afOwn[3], afRect[3]);
        }
      }
    }
    pItem->WriteFlag(cVI2_2DP::kFlagUVRect, bClipped);
    if (pItem->m_pFirstChild) ClipPass(pItem->m_pFirstChild, afOwn, bClipped);
    // When the walk starts at the root, only its children are followed, not any siblings.
    if (pItem == m_pRootNode) break;
  }
}

namespace cVI2_2DSceneDetail {
// The area an axis-aligned quad of the item is drawn on (FillQuad centres
// it on the world matrix's origin); false for a turned one, or one whose
// size changes as it is drawn.
bool DrawnArea(const cVI2_2DP& item, const XMatrix4f& m, const float (&afRect)[4], bool bIgnoreAspect,
               cVI2_2DScene::Area& area) {
  if (bIgnoreAspect || m.m12 != 0.0f || m.m21 != 0.0f) return false;
  // A scale of 2 on a width of 100 gives a half width of 100, so with the origin at 50 the area
  // runs from -50 to 150. The absolute value keeps the left edge on the left for a mirrored item.
  const float fHalfW = std::fabs(m.m11) * afRect[2] / 2.0f;
  const float fHalfH = std::fabs(m.m22) * afRect[3] / 2.0f;
  area = {m.m41 - fHalfW, m.m42 - fHalfH, m.m41 + fHalfW, m.m42 + fHalfH};
  // The area is filled in even for an inactive item, so callers must go by the result.
  return item.IsActiveWithParents();
}
}  // namespace cVI2_2DSceneDetail

// True only if a single hidden area holds the whole item; two that cover it together do not count.
// Other item types, turned items and inactive ones are reported as not covered, and so are drawn.
bool cVI2_2DScene::IsUnderHiddenArea(const cVI2_2DP& item, std::span<const Area> hidden) const {
  const uint16_t uType = item.GetType();
  Area area;
  if (hidden.empty() || (uType != VI2UI_TYPE_POLY && uType != VI2UI_TYPE_QEB) ||
      !cVI2_2DSceneDetail::DrawnArea(item, item.GetWorldMatrix(), item.m_Rect, item.m_bIgnoreAspectRatio, area))
    return false;
  for (const Area& cover : hidden)
    if (cover.Holds(area)) return true;
  return false;
}

// Draws the layers from the lowest up, each in its list's order. Per-frame records are reset even
// when bDrawItems is false, so a scene that is not shown still takes part.
void cVI2_2DScene::Render(bool bDrawItems, std::span<const Area> hidden) {
  m_FocusSystem.Validate();
  for (DirtyActionGroup& group : m_DirtyActionGroups) group = DirtyActionGroup{};
  // Lets menus report their legends afresh; the last legend stays until one of them does.
  m_LegendPriority = -1;
  m_pPrevLegendMenu = m_pLegendMenu;
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  const bool bRunning = pSystem && pSystem->GetClock().IsRunning();
  // While the clock is stopped, a second pass draws the outlines of selected items over all the
  // layers.
  const int iPasses = !bDrawItems ? 0 : bRunning ? 1 : 2;
  for (int iPass = 0; iPass < iPasses; ++iPass) {
    for (int32_t iLayer = 0; iLayer < kLayers; ++iLayer) {
      for (cVI2_2DP* pItem = m_pLayerHeads[iLayer]; pItem; pItem = pItem->m_pLayerNext) {
        // Invisible items are skipped only while the clock runs; when it is stopped they are drawn
        // too.
        if (!pItem->IsActiveWithParents() || (bRunning && pItem->IsInvisible())) {
          pItem->m_DirtyFlags &= ~cVI2_2DP::kDirtyAppearance;
          continue;
        }
        if (iPass == 0 && IsUnderHiddenArea(*pItem, hidden))
          pItem->ReleaseCapture();
        else if (iPass == 0)
          pItem->Render();
        else if (pItem->IsSelected())
          pItem->RenderOutline();
      }
    }
  }
  m_Flags &= ~kFlagNeedsUpdate;
}

// Adds the areas that this scene fills completely, in the form Render takes as hidden. Before the
// first update there are no world matrices or final colours to go by, so nothing is added.
void cVI2_2DScene::CollectOpaqueAreas(std::vector<Area>& areas) const {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  if (!m_bUpdated || !pSystem) return;
  const bool bRunning = pSystem->GetClock().IsRunning();
  const uint32_t uEnd = GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i) {
    const cVI2_2DP* pItem = m_pItems[i];
    // A picture may let what lies under it through.
    if (!pItem || pItem == m_pRootNode || pItem->GetType() != VI2UI_TYPE_POLY || (bRunning && pItem->IsInvisible()) ||
        (pItem->m_Flags & cVI2_2DP::kFlagUVRect))
      continue;
    bool bOpaque = true;
    // One see-through corner is enough to let something below show, so all corners need an alpha
    // of 1 or more.
    for (int iCorner = 0; iCorner < cVI2_ColourSet::kCorners; ++iCorner)
      bOpaque = bOpaque && pItem->m_FinalColours.GetCorner(iCorner).a >= 1.0f;
    Area area;
    if (bOpaque && cVI2_2DSceneDetail::DrawnArea(*pItem, pItem->GetWorldMatrix(), pItem->m_Rect,
                                                 pItem->m_bIgnoreAspectRatio, area))
      areas.push_back(area);
  }
}

void cVI2_2DScene::SetFocusItem(cVI2_2DP* pItem) {
  if (pItem != m_FocusSystem.GetFocused()) m_FocusSystem.FocusItem(pItem);
}

bool cVI2_2DScene::HasHighlightChanged() const { return m_FocusSystem.GetFocused() != m_pPreviousHighlight; }

// Another scene may use the same index for a different item, so the table entry has to be the very
// same pointer.
bool cVI2_2DScene::ContainsFocusedItem() const {
  const cVI2_2DP* pTop = m_FocusSystem.GetFocused();
  return pTop && GetItem(pTop->GetID().GetIndex()) == pTop;
}

// A later call for the same group replaces the item of an earlier one. A group outside the range
// is ignored.
void cVI2_2DScene::SetDirtyAction(int32_t iGroup, cVI2_2DP* pItem) {
  if (iGroup < 0 || iGroup >= kDirtyActionGroups) return;
  m_DirtyActionGroups[iGroup].pItem = pItem;
  m_DirtyActionGroups[iGroup].iFlag = 1;
}

// An item does not see its own action here, so it can set one and still pass its own check.
bool cVI2_2DScene::IsDirtyActionSetByOther(int32_t iGroup, const cVI2_2DP* pItem) const {
  if (iGroup < 0 || iGroup >= kDirtyActionGroups) return false;
  const DirtyActionGroup& group = m_DirtyActionGroups[iGroup];
  return group.iFlag != 0 && group.pItem && group.pItem != pItem;
}

// Returns the clickable item under a pointer position, or null. Among overlapping items the one
// whose centre is nearest wins, and on a tie the one with the lower index; layers play no part.
cVI2_2DP* cVI2_2DScene::PickItem(float fX, float fY, float fOffsetX, float fOffsetY, float fScale) const {
  cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
  if (!pSystem || fScale == 0.0f) return nullptr;
  const bool bRunning = pSystem->GetClock().IsRunning();
  // Turns pointer coordinates (origin top left, y down) into UI ones (origin in the centre, y up).
  // On a 1280 by 720 UI with no offset and a scale of 1, (740, 260) becomes (100, 100).
  const float ux = (fX - pSystem->GetUIWidth() / 2.0f - fOffsetX) / fScale;
  const float uy = (fOffsetY + pSystem->GetUIHeight() / 2.0f - fY) / fScale;
  const cVI2_2DP* pDefault = m_FocusSystem.GetDefaultItem();
  // An open drop-down comes before everything else, even items whose centres are nearer or a scope
  // it lies outside of.
  if (m_pOpenDropDown && m_pOpenDropDown->ContainsUIPoint(ux, uy)) return m_pOpenDropDown;
  cVI2_2DP* pBest = nullptr;
  float fBest = 0.0f;
  const uint32_t uEnd = GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    if (!pItem || pItem == m_pRootNode || (bRunning && pItem->IsInvisible())) continue;
    if (!pItem->HasFlags(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive | cVI2_2DP::kFlagClickable))
      continue;
    // While a menu scopes the navigation, items outside it cannot be picked.
    if (pDefault && pDefault != m_pRootNode && !pItem->IsDescendantOf(pDefault)) continue;
    if (!pItem->ContainsUIPoint(ux, uy)) continue;
    float afRect[4];
    pItem->GetWorldRect(afRect);
    const float cx = afRect[0] + afRect[2] / 2.0f - ux;
    const float cy = afRect[1] - afRect[3] / 2.0f - uy;
    const float fDist = std::sqrt(cx * cx + cy * cy);
    if (!pBest || fDist < fBest) {
      pBest = pItem;
      fBest = fDist;
    }
  }
  return pBest;
}

void cVI2_2DScene::OnPointer(int32_t iKind, float fX, float fY, float fOffsetX, float fOffsetY,
                             float fScale) {
  // Read once, before any focus change below: on a move, the item that had the focus is the one
  // told of it, even if the pick has just moved the focus on.
  cVI2_2DP* pFocused = m_FocusSystem.GetFocused();
  if (pFocused && !pFocused->IsFocused()) pFocused = nullptr;
  // A press or release that would leave the locked group waits for the
  // commit instead.
  if ((iKind == kPointerPress || iKind == kPointerRelease) && HasLockTarget() &&
      GetItem(XID::FromU32(m_Commit.uLockTarget).GetIndex()) && LeavesLockedGroup(pFocused)) {
    BeginCommit(-1, m_Commit.uLockTarget, pFocused->GetID(), -1, false, fX, fY);
    return;
  }
  switch (iKind) {
    case kPointerPress:
      // Pressing elsewhere forgets the open drop-down or text entry.
      if (m_pOpenDropDown && m_pOpenDropDown != pFocused) {
        m_pOpenDropDown = nullptr;
      } else if (m_pOpenTextEntry && m_pOpenTextEntry != pFocused) {
        if (m_pOpenTextEntry->GetType() == VI2UI_TYPE_TEXT_ENTRY)
          static_cast<cVI2_2DTextEntry*>(m_pOpenTextEntry)->EndEditFromScene();
        m_pOpenTextEntry = nullptr;
      }
      if (!pFocused) return;
      // Remembered so that PickItem can prefer it and a later press elsewhere can close it.
      if (pFocused->GetType() == VI2UI_TYPE_DROPDOWN) m_pOpenDropDown = pFocused;
      if (pFocused->GetType() == VI2UI_TYPE_TEXT_ENTRY) m_pOpenTextEntry = pFocused;
      if (pFocused->HitTest(fX, fY) && !pFocused->OnPointerAccept(fX, fY, true))
        pFocused->OnPointerPressed(fX, fY);
      break;
    case kPointerMove:
      // During a drag the focus stays put, so the dragged item keeps hearing the moves.
      if (!gRFlowSystem.IsDragDown()) SetFocusItem(PickItem(fX, fY, fOffsetX, fOffsetY, fScale));
      if (pFocused) pFocused->OnPointerMoved(fX, fY);
      break;
    case kPointerRelease:
      if (!pFocused) return;
      // A scroll bar hears the release wherever the pointer is, since a drag may end off the bar.
      if ((pFocused->HitTest(fX, fY) || pFocused->GetType() == VI2UI_TYPE_SCROLLBAR) &&
          !pFocused->OnPointerAccept(fX, fY, false))
        pFocused->OnPointerReleased(fX, fY);
      break;
    default:
      break;
  }
}

// Starts an event by scope: 1 goes to every active item without a parent, 2 to 5 start from the
// target item, 6 reaches no item but the listener, and other values start it on one item. The
// result counts the items the event was handed to; the listener is not included.
int32_t cVI2_2DScene::SendEvent(int32_t iStartTime, int32_t iType, int32_t iScope, uint32_t,
                                uint32_t uTarget) {
  const XID target = XID::FromU32(uTarget);
  auto start = [&](cVI2_2DP* pItem, bool bSetTime) {
    if (!pItem || !pItem->m_pEventSystem) return false;
    cVI2_2DEvent* pEvent = pItem->m_pEventSystem->HandlerGet(iType);
    if (!pEvent || iType <= 0) return false;
    if (bSetTime) {
      // A running event is not restarted, and the item does not count as reached.
      if (pEvent->IsActive()) return false;
      if (iStartTime != -1 && iStartTime != kKeepEventTime)
        pEvent->SetTimes(static_cast<float>(iStartTime), static_cast<float>(iStartTime));
    }
    pEvent->SetActive(true);
    return true;
  };
  if (m_pListenerMenu && m_pListenerMenu->IsActiveWithParents() && m_pListenerMenu->m_pEventSystem) {
    if (cVI2_2DEvent* pEvent = m_pListenerMenu->m_pEventSystem->HandlerGet(iType)) {
      // The listener hears every event: one step of its own at once.
      pEvent->SetActive(true);
      pEvent->SetTimes(0.0f, 0.0f);
      pEvent->Update(1.0f);
      pEvent->SetActive(false);
    }
  }
  const uint32_t uEnd = GetTableLength();
  const float fStartTime = static_cast<float>(iStartTime);
  if (iScope == 1) {
    int32_t iStarted = 0;
    for (uint32_t i = 0; i < uEnd; ++i) {
      cVI2_2DP* pItem = m_pItems[i];
      if (!pItem || pItem->m_pParent || !pItem->IsActiveWithParents()) continue;
      pItem->StartEventScoped(fStartTime, iType, 1, target);
      // Counts items the event was passed to, whether or not they have a handler for it.
      ++iStarted;
    }
    return iStarted;
  }
  if (iScope >= 2 && iScope <= 5) {
    cVI2_2DP* pItem = target.GetIndex() != 0 ? GetItem(target.GetIndex()) : nullptr;
    if (!pItem) return 0;
    pItem->StartEventScoped(fStartTime, iType, iScope, target);
    return 1;
  }
  if (iScope == 6) return 0;
  // This target type stands for whichever item has the focus, so the index in the ID is not used.
  cVI2_2DP* pTarget =
      target.GetType() == VI2UI_TYPE_MESS_FOCUS ? m_FocusSystem.GetFocused() : GetItem(target.GetIndex());
  return start(pTarget, true) ? 1 : 0;
}

namespace cVI2_2DSceneDetail {
// Widens the range by the item and its descendants. The caller starts iMin at the top layer and
// iMax at 0, so that the first item sets both.
void LayerRange(const cVI2_2DP* pItem, int32_t& iMin, int32_t& iMax) {
  if (pItem->GetLayer() < iMin) iMin = pItem->GetLayer();
  if (pItem->GetLayer() > iMax) iMax = pItem->GetLayer();
  for (const cVI2_2DP* p = pItem->GetFirstChild(); p; p = p->GetNext()) LayerRange(p, iMin, iMax);
}

// Moves an item and its descendants by the same number of layers, so their order among each other
// stays.
void MoveSubtree(cVI2_2DP* pItem, int32_t iDelta, cVUZ_InfoLog& log) {
  const int32_t iOld = pItem->GetLayer();
  int32_t iNew = iOld + iDelta;
  if (iNew < 0) iNew = 0;
  if (iNew > cVI2_2DP::kMaxLayer) iNew = cVI2_2DP::kMaxLayer;
  log.InfoF("Moving [%s] from layer [%d] to layer [%d]", pItem->GetName(), static_cast<int>(iOld),
            static_cast<int>(iNew));
  if (iNew != iOld) pItem->SetLayer(iNew, false);
  for (cVI2_2DP* p = pItem->GetFirstChild(); p; p = p->GetNext()) MoveSubtree(p, iDelta, log);
}
}  // namespace cVI2_2DSceneDetail

// Moves a whole subtree one layer, or none of it. With items on layers 0 and 3, moving down is
// refused; if it were not, the 0 would stay while the 3 became 2 and the spacing would be lost.
void cVI2_2DScene::MoveLayer(cVI2_2DP* pItem, bool bUp) {
  if (!pItem) return;
  int32_t iMin = cVI2_2DP::kMaxLayer;
  int32_t iMax = 0;
  cVI2_2DSceneDetail::LayerRange(pItem, iMin, iMax);
  cVUZ_InfoLog& log = cVUZ_Paths::GetInstance()->GetInfoLog();
  if (bUp && iMax >= cVI2_2DP::kMaxLayer) {
    log.InfoF("Failed to move because a child of [%s] is on the maximum layer", pItem->GetName());
    return;
  }
  if (!bUp && iMin <= 0) {
    log.InfoF("Failed to move because a child of [%s] is on the minimum layer", pItem->GetName());
    return;
  }
  cVI2_2DSceneDetail::MoveSubtree(pItem, bUp ? 1 : -1, log);
}

// Active and inactive items are treated alike; items without an event system are skipped.
void cVI2_2DScene::FireEventOnAll(int32_t iType) {
  const uint32_t uEnd = GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    if (!pItem || !pItem->m_pEventSystem) continue;
    pItem->m_pEventSystem->SnapEvent(iType);
  }
}

void cVI2_2DScene::StopAllEvents() {
  const uint32_t uEnd = GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i)
    if (m_pItems[i] && m_pItems[i]->m_pEventSystem) m_pItems[i]->m_pEventSystem->StopAll();
}

void cVI2_2DScene::ReleaseAllCaptures() {
  const uint32_t uEnd = GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i)
    if (m_pItems[i]) m_pItems[i]->ReleaseCapture();
}

// Keeps one bookmark per key: a known key gets the new comment and keeps its place in the list.
void cVI2_2DScene::SetBookmark(int32_t iKey, const char* pszComment) {
  for (Bookmark& b : m_Bookmarks) {
    if (b.iKey == iKey) {
      b.comment = pszComment;
      return;
    }
  }
  Bookmark b;
  b.iKey = iKey;
  b.comment = pszComment;
  m_Bookmarks.push_back(b);
}

void cVI2_2DScene::RemoveBookmark(int32_t iKey) {
  for (size_t i = 0; i < m_Bookmarks.size(); ++i) {
    if (m_Bookmarks[i].iKey == iKey) {
      m_Bookmarks.erase(m_Bookmarks.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

const cVI2_2DScene::Bookmark* cVI2_2DScene::FindBookmark(int32_t iKey) const {
  for (const Bookmark& b : m_Bookmarks)
    if (b.iKey == iKey) return &b;
  return nullptr;
}

// Removes a bookmark only if both key and comment match; a null comment stands for an empty one.
void cVI2_2DScene::RemoveBookmark(int32_t iKey, const char* pszComment) {
  for (size_t i = 0; i < m_Bookmarks.size(); ++i) {
    if (m_Bookmarks[i].iKey == iKey && m_Bookmarks[i].comment == (pszComment ? pszComment : "")) {
      m_Bookmarks.erase(m_Bookmarks.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

void cVI2_2DScene::LogBookmarks() const {
  cVUZ_InfoLog& log = cVUZ_Paths::GetInstance()->GetInfoLog();
  log.Print("------------------------------------------------------------\n");
  log.Print("#-- BOOKMARKS\n");
  log.Print("------------------------------------------------------------\n");
  for (const Bookmark& b : m_Bookmarks) {
    char szLine[1200];
    // The size limit cuts a comment that is too long for the line instead of writing past the
    // buffer.
    std::snprintf(szLine, sizeof(szLine), "[BOOKMARK] %d \"%s\"\n", static_cast<int>(b.iKey),
                  b.comment.c_str());
    log.Print(szLine);
  }
  log.Print("\n");
}

// Finds an event type from free text by looking for known phrases in a lower-case copy, so "My On
// Focus handler" gives 7. The first match in the table wins. Text without a known phrase, or a
// null pointer, gives 0.
int32_t cVI2_2DScene::EventTypeFromName(const char* pszName) {
  if (!pszName) return 0;
  std::string s = pszName;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  struct NameType {
    const char* pszText;
    int32_t iType;
  };
  // In this order: "on focus loss" before "on focus".
  static const NameType kNames[] = {{"on create", 2},       {"on destroy", 3},       {"on prime", 4},
                                    {"on re-entry", 5},     {"on focus loss", 8},    {"on focus", 7},
                                    {"accept pressed", 29}, {"accept released", 30}, {"on data commit", 63},
                                    {"on activate", 6}};
  for (const NameType& n : kNames)
    if (s.find(n.pszText) != std::string::npos) return n.iType;
  if (s.find("on user") != std::string::npos) {
    // From 20 down, so that "on user 12" is never taken for "on user 1".
    for (int32_t n = 20; n >= 1; --n) {
      char szUser[32];
      std::snprintf(szUser, sizeof(szUser), "on user %d", static_cast<int>(n));
      // User events follow type 8: "on user 1" gives 9 and "on user 20" gives 28.
      if (s.find(szUser) != std::string::npos) return 8 + n;
    }
  }
  return 0;
}

cVI2_2DEvent* cVI2_2DScene::AttachEventByName(cVI2_2DP* pItem, const char* pszName,
                                              const char* pszEditorName) {
  const int32_t iType = EventTypeFromName(pszName);
  // Checked before the event system is made, so an unknown name leaves the item unchanged.
  if (!pItem || iType == 0) return nullptr;
  cVI2_2DEventSys* pSystem = pItem->GetOrCreateEventSystem();
  QEB_ASSERT(pSystem && "sys");
  if (!pSystem) return nullptr;
  cVI2_2DEvent* pEvent = pSystem->GetOrCreateEvent(iType);
  QEB_ASSERT(pEvent && "event");
  if (pEvent) pEvent->SetEditorName(pszEditorName);
  return pEvent;
}

// Makes every item active and moves all its events to fTime. The parent flag is written directly,
// so the result does not depend on the order in which parents and children are visited.
void cVI2_2DScene::ActivateAll(float fTime) {
  const uint32_t uEnd = GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    if (!pItem) continue;
    pItem->SetActive(true);
    pItem->WriteFlag(cVI2_2DP::kFlagParentActive, true);
    if (!pItem->m_pEventSystem) continue;
    for (int32_t iType = 1; iType <= cVI2_2DEventSys::kMaxType; ++iType) {
      if (cVI2_2DEvent* pEvent = pItem->m_pEventSystem->HandlerGet(iType)) pEvent->SetTimes(fTime, fTime);
    }
  }
}

void cVI2_2DScene::ResetAllItems() {
  const uint32_t uEnd = GetTableLength();
  for (uint32_t i = 0; i < uEnd; ++i) {
    cVI2_2DP* pItem = m_pItems[i];
    if (!pItem) continue;
    pItem->SetActive(true);
    if (pItem->m_pEventSystem) pItem->m_pEventSystem->StopAll();
  }
  // A second loop, so that every item is active and its events stopped before any OnLoaded runs
  // and looks at its neighbours.
  for (uint32_t i = 0; i < uEnd; ++i)
    if (m_pItems[i]) m_pItems[i]->OnLoaded();
}

// Applies a time to one event type on an item, the siblings after it and all their descendants. A
// value above 0 sets the time, -1 sets it and stops the event, and 0 or another negative value
// changes nothing.
void cVI2_2DScene::SetEventTimeInTree(float fValue, int32_t iType, cVI2_2DP* pFirst) {
  for (cVI2_2DP* pItem = pFirst; pItem; pItem = pItem->m_pNext) {
    if (pItem->m_pEventSystem) {
      if (cVI2_2DEvent* pEvent = pItem->m_pEventSystem->HandlerGet(iType)) {
        if (fValue > 0.0f) {
          pEvent->SetTimes(fValue, fValue);
        } else if (fValue == -1.0f) {
          pEvent->SetTimes(fValue, fValue);
          pEvent->SetActive(false);
        }
      }
    }
    if (pItem->m_pFirstChild) SetEventTimeInTree(fValue, iType, pItem->m_pFirstChild);
  }
}

// Changes only the scene each item points back to; the items stay in this table.
void cVI2_2DScene::SetOwnerSceneAll(cVI2_2DScene* pScene) {
  for (uint32_t i = 0; i < kMaxItems; ++i)
    if (m_pItems[i]) m_pItems[i]->SetOwnerScene(pScene);
}

// The text belongs to the menu, so the pointer must not be kept beyond a change to the menu or its
// removal.
const char* cVI2_2DScene::GetHelpText() const {
  if (m_pLegendMenu == nullptr || !m_pLegendMenu->IsMenu()) return "";
  return static_cast<const cVI2_2DMenu*>(m_pLegendMenu)->m_legendText.c_str();
}

// A legend of equal priority replaces the earlier one: after reports of 2, 1 and 2, the third
// holds. Render lowers the bar again for the next round.
void cVI2_2DScene::ReportLegend(int32_t iPriority, cVI2_2DP* pMenu) {
  if (iPriority < m_LegendPriority) return;
  m_pLegendMenu = pMenu;
  m_LegendPriority = iPriority;
}

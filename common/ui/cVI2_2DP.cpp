/*
 * Builds, resets, copies and links the base item. Both constructors and the destructor go through
 * Reset, which puts the fields it covers back to their defaults and gives up the children.
 * CopyFrom takes a new id first, then the values, the events and finally the children, whose Clone
 * leads back into CopyFrom for each level of the subtree. Siblings form a doubly linked list
 * headed by the parent's m_pFirstChild; a draw layer is a second such list, headed in the owner
 * scene. The linking methods overwrite an item's old links, so an item must be unlinked before it
 * is put elsewhere.
 */
#include "common/ui/cVI2_2DP.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "qeb/xbase/QebAssert.h"

// No override is reached from here: a virtual call during construction runs this class's Reset, so
// a derived item must set its own fields. The owner scene is still null, which makes the scene
// calls in Reset drop out.
cVI2_2DP::cVI2_2DP() {
  m_Colours.MarkStale();
  m_FinalColours.MarkStale();
  m_Flags &= ~(kFlagFocused | kFlagRoot);
  Reset();
}

cVI2_2DP::cVI2_2DP(RootTag) {
  m_Colours.MarkStale();
  m_FinalColours.MarkStale();
  // Reset never touches the root bit, so it may be set before the call and stays set through later
  // resets.
  m_Flags |= kFlagRoot;
  m_Flags &= ~kFlagFocused;
  Reset();
}

cVI2_2DP::~cVI2_2DP() {
  // Reset asks the scene to delete the children, which the scene's own
  // teardown has already done; an item alone has none.
  Reset();
}

void cVI2_2DP::SetName(const char* pszName) {
  if (!pszName || !pszName[0])
    m_Name.Empty();
  else
    m_Name = pszName;
  // Told after the change, so that the scene finds the new name on the item.
  if (m_pOwnerScene) m_pOwnerScene->OnItemRenamed(this);
}

void cVI2_2DP::SetSelected(bool bSelected) { WriteFlag(kFlagSelected, bSelected); }

bool cVI2_2DP::IsDescendantOf(const cVI2_2DP* pItem) const {
  if (!pItem) return false;
  // Starts at the parent, so an item is not its own descendant.
  for (const cVI2_2DP* p = m_pParent; p; p = p->m_pParent)
    if (p == pItem) return true;
  return false;
}

bool cVI2_2DP::IsChildOf(const XIDBase& other) const {
  // An object that is no item casts to null, which answers false.
  return IsDescendantOf(dynamic_cast<const cVI2_2DP*>(&other));
}

cVI2_2DP& cVI2_2DP::operator=(const cVI2_2DP& other) {
  // Copying an item onto itself would append clones to the very child list being walked, which
  // would never end.
  if (this != &other) CopyFrom(other);
  return *this;
}

void cVI2_2DP::MarkDirty(uint32_t uBits) {
  m_DirtyFlags |= uBits;
  if (m_pOwnerScene) m_pOwnerScene->MarkNeedsUpdate();
}

void cVI2_2DP::Reset() {
  // The focus system and the navigation hold this item by pointer, so both drop it before anything
  // else is taken down.
  if (m_pOwnerScene && m_bFocusRegistered == 1) m_pOwnerScene->GetFocusSystem().RemoveItem(this);
  m_bFocusRegistered = 0;
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) p2D->GetNavigation().Forget(this);
  RemoveAllChildren();
  m_Flags &= ~kFlagSelected;
  m_pParent = nullptr;
  SetName(nullptr);
  m_Rect[0] = 0.0f;
  m_Rect[1] = 0.0f;
  m_Rect[2] = 1.0f;
  m_Rect[3] = 1.0f;
  m_LocalMatrix.SetIdentity();
  m_WorldMatrix.SetIdentity();
  m_Colours.FillWhite();
  m_VertexCount = 6;
  m_Scale = XVector3f{1.0f, 1.0f, 1.0f};
  m_Angle = 0.0f;
  m_AnimSpeed = 1.0f;
  m_ResID = 0;
  m_Layer = 10;
  m_bDirtyOnFocus = 0;
  // 0xF covers the clickable, focusable, always-focusable and focused bits.
  m_Flags &= ~(0xFu | kFlagClicked | kFlagOriginCentre | kFlagInvisible | kFlagAnimatable | kFlagAnimTouchStart);
  m_Flags |= kFlagActive | kFlagParentActive | kFlagEditable | kFlagInheritPos | kFlagInheritScale |
             kFlagInheritRotation | kFlagInheritColour | kFlagInheritScissor | kFlagBlendable | kFlagNormalBlend;
  m_Flags &= ~(kFlagScissorable | kFlagUVRect | kFlagGenerated | kFlagOverlay | kFlagItem25 | kFlagTokenResolved);
  m_SideLockX = 0;
  m_SideLockY = 0;
  m_FinalColours.SetAll(cVI2_Colour{1.0f, 1.0f, 1.0f, 1.0f});
  m_AnimDir = 1.0f;
  m_AnimLerp = 0.0f;
  m_Style.Empty();
  m_UVRect[0] = 0.0f;
  m_UVRect[1] = 0.0f;
  m_UVRect[2] = 1.0f;
  m_UVRect[3] = 1.0f;
  m_bDataChanged = 0;
  for (uint32_t& uLink : m_FocusLinkID) uLink = 0;
  m_SoundName_Clicked.Empty();
  for (uint8_t& bBlocked : m_bFocusLinkBlocked) bBlocked = 0;
  m_bValuePending = 0;
  m_bDataRefreshBlocked = 0;
  m_bFocusCasting = 0;
  m_ModifiedLockGroup = 0;
  m_bAnchorX = 0;
  m_bAnchorY = 0;
  m_bIgnoreAspectRatio = 0;
  // A plain assignment drops bits outside the first six; MarkDirty further down adds the pending
  // bit, giving 0x7F, and tells the scene.
  m_DirtyFlags = 0x3F;
  m_bNDSMustPrime = 0;
  m_bNDSDataIndexChangeRequest = 0;
  m_bNDSSetGetRequest = 0;
  if (m_pCapture) ReleaseCapture();
  // The event table belongs to the item alone, which is why CopyFrom copies events into a second
  // table instead of sharing the pointer.
  if (m_pEventSystem) {
    delete m_pEventSystem;
    m_pEventSystem = nullptr;
  }
  MarkDirty(0x3Fu | kDirtyPending);
  m_bSpare = 0;
  m_NDSGlobalContext = 0;
  m_UserData = XID();
  m_NDSID.Reset();
  m_NDSDataIndex = 0;
  m_NDSDataMaxElements = 0;
  m_bPrimed = 0;
  m_bSaturate = 0;
  m_SaturateValue1 = 0.0f;
  m_SaturateValue2 = 0.0f;
  for (int i = 0; i < 4; ++i) {
    m_SaturateColour1[i] = 0.0f;
    m_SaturateColour2[i] = 0.0f;
  }
  // -1 means no order: FindFocusCandidate prefers any higher order, and FindParentMenu can pass
  // over a direct parent that has it.
  m_FocusOrder = -1;
  m_FocusGroup = -1;
  m_ID.Clear();
  m_SecondID.Clear();
  m_DefaultEvent = 0;
}

void cVI2_2DP::ReleaseCapture() {
  // The capture regions of engine-object items come with the primitive
  // system; until then a node is only forgotten.
  m_pCapture = nullptr;
}

void cVI2_2DP::ReleaseGpuObjects() {
  if (!m_Texture) return;
  // GPU names are handed back by the back-end that made them; the UI's
  // null sink makes none, so only the name is dropped.
  m_Texture = 0;
  ReleaseVertexBuffer();
}

void cVI2_2DP::ReleaseVertexBuffer() { m_VertexBuffer = 0; }

void cVI2_2DP::RefreshGeometry() {
  // Without a vertex buffer there is nothing to rebuild and the appearance bit is simply cleared;
  // otherwise the bit is left to BuildVertexBuffer.
  if (UsesVertexBuffer())
    BuildVertexBuffer();
  else
    ClearAppearanceDirty();
}

namespace cVI2_2DPDetail {
// Every occurrence of pszWhat removed.
void RemoveAll(std::string& s, const char* pszWhat) {
  // The text must not be empty: an empty one is found at every search and the loop would not end.
  // Searching again from the start also catches an occurrence formed by joining the two sides of a
  // removed one.
  const size_t uLen = std::strlen(pszWhat);
  for (size_t uPos = s.find(pszWhat); uPos != std::string::npos; uPos = s.find(pszWhat)) s.erase(uPos, uLen);
}
}  // namespace cVI2_2DPDetail

// With the suffix "_B", "Panel[12] - Copy" loses " - Copy", then "[12]", and becomes "Panel_B".
// The children get the same suffix on their own names.
void cVI2_2DP::RenameWithSuffix(const char* pszSuffix) {
  std::string s = m_Name.c_str();
  cVI2_2DPDetail::RemoveAll(s, " - Copy");
  // Bracketed parts from left to right; an open bracket without a closing
  // one after it stays with the rest of the name.
  for (size_t uOpen = s.find('['); uOpen != std::string::npos; uOpen = s.find('[', uOpen)) {
    const size_t uClose = s.find(']', uOpen);
    if (uClose == std::string::npos) break;
    // uOpen is not advanced, because the rest of the name has moved down to it: in "A[1][2]" the
    // second bracket is then found at position 1 as well.
    s.erase(uOpen, uClose - uOpen + 1);
  }
  if (pszSuffix) s += pszSuffix;
  SetName(s.c_str());
  for (cVI2_2DP* pChild = m_pFirstChild; pChild; pChild = pChild->m_pNext) pChild->RenameWithSuffix(pszSuffix);
}

void cVI2_2DP::CopyFrom(const cVI2_2DP& f) {
  QEB_ASSERT(f.m_pOwnerScene && "f.m_pOwnerScene");
  m_pOwnerScene = f.m_pOwnerScene;
  // 0xFFFF marks the case without an owner scene, where the source's index is kept. With a scene,
  // an allocated 57 gives index 57, while zero, a negative number or one from kMaxItems upwards
  // gives 0.
  uint32_t uIndex = 0xFFFFu;
  if (m_pOwnerScene) {
    // A scene whose allocator has no id left gives the copy none (index 0):
    // the source's index would make two items claim one table entry.
    const int32_t iNew = m_pOwnerScene->GetIDAllocator().AllocateUniqueID();
    uIndex = (iNew > 0 && iNew < static_cast<int32_t>(cVI2_2DScene::kMaxItems)) ? static_cast<uint32_t>(iNew) : 0u;
  }
  if (uIndex == 0xFFFFu) uIndex = f.m_ID.GetIndex();
  m_ID = XID(f.m_ID.GetType(), static_cast<uint16_t>(uIndex));
  m_SecondID = f.m_SecondID;
  m_DirtyFlags |= 0x3F;
  // Focused, selected, root, UV-rectangle, generated, bit 25 and token-resolved are left out, as
  // they describe the state of one object. The copy keeps its own values of these, except that
  // selected and generated are cleared just below.
  constexpr uint32_t kCopied = 0x1u | 0x2u | 0x4u | 0x10u | 0x20u | 0x40u | 0x80u | 0x100u | 0x400u | 0x1000u |
                               0x8000u | 0x10000u | 0x20000u | 0x40000u | 0x80000u | 0x100000u | 0x200000u |
                               0x400000u | 0x800000u | 0x1000000u;
  m_Flags = (m_Flags & ~kCopied) | (f.m_Flags & kCopied);
  m_Flags &= ~(kFlagSelected | kFlagGenerated);
  m_Layer = f.m_Layer;
  m_NDSID = f.m_NDSID;
  m_FocusGroup = f.m_FocusGroup;
  m_FocusOrder = f.m_FocusOrder;
  m_bDirtyOnFocus = f.m_bDirtyOnFocus;
  m_bNDSMustPrime = f.m_bNDSMustPrime;
  m_SideLockX = f.m_SideLockX;
  m_SideLockY = f.m_SideLockY;
  m_Style = f.m_Style;
  for (int i = 0; i < 4; ++i) {
    m_FocusLinkID[i] = f.m_FocusLinkID[i];
    m_bFocusLinkBlocked[i] = f.m_bFocusLinkBlocked[i];
  }
  m_bFocusCasting = f.m_bFocusCasting;
  m_ModifiedLockGroup = f.m_ModifiedLockGroup;
  m_SoundName_Clicked = f.m_SoundName_Clicked;
  m_bAnchorX = f.m_bAnchorX;
  m_bAnchorY = f.m_bAnchorY;
  m_bIgnoreAspectRatio = f.m_bIgnoreAspectRatio;
  m_bDataRefreshBlocked = 0;
  m_bPrimed = 0;

  // "Panel[12] - Copy" and "Panel" both become "Panel[<new index>] - Copy".
  std::string strName = f.m_Name.c_str();
  const size_t uBracket = strName.find('[');
  cVI2_2DPDetail::RemoveAll(strName, "- Copy");
  if (uBracket != std::string::npos && uBracket < strName.size()) strName.erase(uBracket);
  char szName[1024];
  // Names longer than the buffer are cut by snprintf, which still ends the text with a zero.
  std::snprintf(szName, sizeof(szName), "%s[%d] - Copy", strName.c_str(), static_cast<int>(m_ID.GetIndex()));
  // A fresh copy (no parent yet) is in no scene's table: the scene hashes
  // its name when it adds it, and need not search its table for it now.
  if (m_pParent)
    SetName(szName);
  else
    m_Name = szName;

  for (int i = 0; i < 4; ++i) m_Rect[i] = f.m_Rect[i];
  m_LocalMatrix = f.m_LocalMatrix;
  m_WorldMatrix = f.m_WorldMatrix;
  m_FinalPos[0] = f.m_FinalPos[0];
  m_FinalPos[1] = f.m_FinalPos[1];
  m_Scale = f.m_Scale;
  m_Angle = f.m_Angle;
  m_ResID = f.m_ResID;
  m_Colours.CopyFrom(f.m_Colours);
  m_FinalColours.CopyFrom(f.m_FinalColours);
  m_AnimLerp = f.m_AnimLerp;
  m_AnimDir = f.m_AnimDir;
  m_AnimSpeed = f.m_AnimSpeed;
  m_VertexCount = f.m_VertexCount;
  m_bSaturate = f.m_bSaturate;
  m_SaturateValue1 = f.m_SaturateValue1;
  m_SaturateValue2 = f.m_SaturateValue2;
  for (int i = 0; i < 4; ++i) {
    m_SaturateColour1[i] = f.m_SaturateColour1[i];
    m_SaturateColour2[i] = f.m_SaturateColour2[i];
  }
  // GPU names and the capture stay with the source; the copy starts with none, so that two items
  // never hold the same ones.
  m_VertexBuffer = 0;
  m_Texture = 0;
  m_pCapture = nullptr;

  if (f.m_pEventSystem) {
    cVI2_2DEventSys* pEvents = GetOrCreateEventSystem();
    if (pEvents && pEvents != f.m_pEventSystem) {
      pEvents->Clear();
      pEvents->CopyEvents(*f.m_pEventSystem);
    }
  }
  // m_ID was set above, so AddChild hands the clones the copy's new id as their m_ParentID. A kind
  // that keeps the base Clone returns null and is left out of the copy; deleting null does
  // nothing.
  for (const cVI2_2DP* pChild = f.m_pFirstChild; pChild; pChild = pChild->m_pNext) {
    XIDBase* pClone = pChild->Clone();
    cVI2_2DP* pItem = dynamic_cast<cVI2_2DP*>(pClone);
    if (pItem)
      AddChild(pItem);
    else
      delete pClone;
  }
}

cVI2_2DEventSys* cVI2_2DP::GetOrCreateEventSystem() {
  if (!m_pEventSystem) {
    m_pEventSystem = new cVI2_2DEventSys(this);
    QEB_ASSERT(m_pEventSystem && "m_pEventSystem");
  }
  return m_pEventSystem;
}

// ---------------------------------------------------------------- tree

void cVI2_2DP::AddChild(cVI2_2DP* pChild) {
  if (!pChild || pChild == this) return;
  // Old sibling links are dropped without mending the former neighbours, so the child must already
  // be out of any other list. Appending walks to the end, which keeps children in the order they
  // were added.
  pChild->m_pNext = nullptr;
  pChild->m_pPrev = nullptr;
  if (!m_pFirstChild) {
    m_pFirstChild = pChild;
  } else {
    cVI2_2DP* pLast = m_pFirstChild;
    while (pLast->m_pNext) pLast = pLast->m_pNext;
    pLast->m_pNext = pChild;
    pChild->m_pPrev = pLast;
  }
  pChild->m_pParent = this;
  pChild->m_ParentID = m_ID.ToU32();
}

// Puts the child in front without a walk; children pushed one after another end up in reverse
// order.
void cVI2_2DP::PushChild(cVI2_2DP* pChild) {
  if (!pChild || pChild == this) return;
  pChild->m_pPrev = nullptr;
  pChild->m_pNext = m_pFirstChild;
  if (m_pFirstChild) m_pFirstChild->m_pPrev = pChild;
  m_pFirstChild = pChild;
  pChild->m_pParent = this;
  pChild->m_ParentID = m_ID.ToU32();
}

void cVI2_2DP::RemoveChild(cVI2_2DP* pChild) {
  if (!pChild) return;
  // Once the head has moved on, the head test in Unlink no longer matches, so it is not moved
  // twice. The child keeps its m_pParent and m_ParentID.
  if (m_pFirstChild == pChild) m_pFirstChild = pChild->m_pNext;
  pChild->Unlink();
}

void cVI2_2DP::Unlink() {
  // Neighbours and the parent's head are joined up first, since they need the links that are
  // cleared at the end.
  if (m_pPrev) m_pPrev->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = m_pPrev;
  if (m_pParent && m_pParent->m_pFirstChild == this) m_pParent->m_pFirstChild = m_pNext;
  m_pNext = nullptr;
  m_pPrev = nullptr;
}

void cVI2_2DP::InsertAfter(cVI2_2DP* pItem) {
  if (!pItem || pItem == this) return;
  pItem->m_pPrev = this;
  pItem->m_pNext = m_pNext;
  if (m_pNext) m_pNext->m_pPrev = pItem;
  m_pNext = pItem;
  pItem->m_pParent = m_pParent;
}

void cVI2_2DP::InsertBefore(cVI2_2DP* pItem) {
  if (!pItem || pItem == this) return;
  pItem->m_pNext = this;
  pItem->m_pPrev = m_pPrev;
  // Without a previous sibling this item may be the parent's first child, and the head must then
  // move to the new item or it would not be reached from the parent.
  if (m_pPrev)
    m_pPrev->m_pNext = pItem;
  else if (m_pParent && m_pParent->m_pFirstChild == this)
    m_pParent->m_pFirstChild = pItem;
  m_pPrev = pItem;
  pItem->m_pParent = m_pParent;
}

void cVI2_2DP::RemoveAllChildren() {
  // Each child is fully detached before it is deleted, so its own teardown finds no way back into
  // this list.
  while (cVI2_2DP* pChild = m_pFirstChild) {
    m_pFirstChild = pChild->m_pNext;
    pChild->m_pNext = nullptr;
    pChild->m_pPrev = nullptr;
    pChild->m_pParent = nullptr;
    // The table entry must be this very child: its index may be 0 or out of date, and removing by
    // index alone could delete another item.
    if (m_pOwnerScene && pChild->m_pOwnerScene == m_pOwnerScene &&
        m_pOwnerScene->GetItem(pChild->m_ID.GetIndex()) == pChild) {
      m_pOwnerScene->RemoveItem(pChild->m_ID.GetIndex());
    } else if (m_pOwnerScene && pChild->m_pOwnerScene == m_pOwnerScene && m_pOwnerScene->RemoveItemAnywhere(pChild)) {
      // An item whose id was changed after it entered the table.
    } else {
      // A child no scene's table holds (a fresh copy's clones) belongs to
      // its parent alone.
      delete pChild;
    }
  }
}

int32_t cVI2_2DP::CountNodes() const {
  // Counts the item itself, so one with two childless children gives 3.
  int32_t iCount = 1;
  for (const cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext) iCount += p->CountNodes();
  return iCount;
}

cVI2_2DP* cVI2_2DP::FindFocused() {
  if (IsFocused()) return this;
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext)
    if (cVI2_2DP* pFound = p->FindFocused()) return pFound;
  return nullptr;
}

cVI2_2DP* cVI2_2DP::FindParentMenu(bool bRequireFocusOrder) const {
  bool bFirst = true;
  for (cVI2_2DP* p = m_pParent; p; p = p->m_pParent, bFirst = false) {
    if (p->GetType() != VI2UI_TYPE_MENU) continue;
    // Only the direct parent can be refused for having no focus order; a menu further up is taken
    // whatever its order.
    if (bFirst && bRequireFocusOrder && p->m_FocusOrder == -1) continue;
    return p;
  }
  return nullptr;
}

cVI2_2DP* cVI2_2DP::FindFocusCandidate(cVI2_2DP* pFirst, cVI2_2DP* pBest) {
  for (cVI2_2DP* p = pFirst; p; p = p->m_pNext) {
    // An inactive item hides its whole subtree from the search.
    if (!p->IsActiveWithParents()) continue;
    if (p->m_FocusOrder == 999) return p;
    // The strict comparison keeps the first item on a tie: of orders 3, 7 and 7 the first 7 wins.
    if ((p->m_Flags & kFlagFocusable) && (!pBest || p->m_FocusOrder > pBest->m_FocusOrder)) pBest = p;
    if (p->m_pFirstChild) {
      // The best so far goes down into the subtree, so what comes back is never worse and can
      // replace it directly.
      cVI2_2DP* pFound = FindFocusCandidate(p->m_pFirstChild, pBest);
      if (pFound && pFound->m_FocusOrder == 999) return pFound;
      pBest = pFound;
    }
  }
  return pBest;
}

void cVI2_2DP::SetGeneratedElement(bool bOn) {
  WriteFlag(kFlagGenerated, bOn);
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext) p->SetGeneratedElement(bOn);
}

void cVI2_2DP::SetDataRefreshBlocked(bool bOn) {
  m_bDataRefreshBlocked = bOn ? 1 : 0;
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext) p->SetDataRefreshBlocked(bOn);
}

void cVI2_2DP::SetOverlayRecursive(bool bOn) {
  WriteFlag(kFlagOverlay, bOn);
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext) p->SetOverlayRecursive(bOn);
}

// ---------------------------------------------------------------- layers

void cVI2_2DP::UnlinkLayer() {
  // The head is looked up by m_Layer, so this must run before the layer number changes.
  if (m_pOwnerScene && m_pOwnerScene->GetLayerHead(m_Layer) == this) m_pOwnerScene->SetLayerHead(m_Layer, m_pLayerNext);
  if (m_pLayerPrev) m_pLayerPrev->m_pLayerNext = m_pLayerNext;
  if (m_pLayerNext) m_pLayerNext->m_pLayerPrev = m_pLayerPrev;
  m_pLayerPrev = nullptr;
  m_pLayerNext = nullptr;
}

void cVI2_2DP::LinkLayerHead() {
  if (!m_pOwnerScene) return;
  cVI2_2DP* pHead = m_pOwnerScene->GetLayerHead(m_Layer);
  // Linking the head in front of itself would make the list a loop.
  if (pHead == this) return;
  m_pLayerPrev = nullptr;
  m_pLayerNext = pHead;
  if (pHead) pHead->m_pLayerPrev = this;
  m_pOwnerScene->SetLayerHead(m_Layer, this);
}

void cVI2_2DP::SetLayer(int32_t iLayer, bool bForce) {
  // A layer from outside is clamped so that the scene's 21 lists stay the
  // only place an item can be.
  if (iLayer < 0) iLayer = 0;
  if (iLayer > kMaxLayer) iLayer = kMaxLayer;
  if (iLayer == m_Layer && !bForce) return;
  UnlinkLayer();
  m_Layer = iLayer;
  LinkLayerHead();
}

// Each item goes to the head in turn, parent first: a parent P with children A and B on one layer
// ends up as B, A, P.
void cVI2_2DP::RelinkLayers() {
  UnlinkLayer();
  LinkLayerHead();
  for (cVI2_2DP* p = m_pFirstChild; p; p = p->m_pNext) p->RelinkLayers();
}

uint32_t cVI2_2DP::GetRenderLayer() const {
  const uint32_t uBase = m_pOwnerScene ? m_pOwnerScene->GetRenderLayer() : 0;
  // An overlay item draws one layer above its scene: with a scene layer of 4 it gets 5.
  return uBase + ((m_Flags & kFlagOverlay) ? 1u : 0u);
}

// The clone has no parent and CopyFrom only reserves its id, so the caller must hand it to a scene
// or a parent, or delete it.
XIDBase* cVI2_2DPoly::Clone() const {
  cVI2_2DPoly* pItem = new cVI2_2DPoly();
  QEB_ASSERT(pItem && "clone");
  pItem->CopyFrom(*this);
  return pItem;
}

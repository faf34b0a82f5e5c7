/*
 * Builds a form's navigation table from its description and turns navigation events into focus
 * moves. HandleEvent looks up the record of the item the event came from and hands its link to
 * MoveFocus, which finds the target below this form, sets the focus index of the lists between the
 * two and switches which direct child is visible. A direction without a link goes to the base
 * handler as a new event sent by the form, so an outer form can look it up under this form's name.
 */
#include "game/gui/GuiFormItem.h"

#include "game/gui/GuiData.h"
#include "game/gui/GuiEvent.h"

namespace Gui {

namespace {

// The first descendant of the list named Target, depth first in child
// order; null when none.
BaseItemImpl* FormFindDescendant(const ListItemImpl* pList, Hash Target) {
  // A child is tested before its own subtree, and the list itself is never tested.
  for (int32_t i = 0; i < pList->GetCount(); ++i) {
    BaseItemImpl* pChild = pList->GetChild(i);
    if (pChild == nullptr) continue;
    if (pChild->GetName() == Target) return pChild;
    if (pChild->IsKindOf(ListItemImpl::g_TypeId))
      if (BaseItemImpl* pFound = FormFindDescendant(static_cast<ListItemImpl*>(pChild), Target))
        return pFound;
  }
  return nullptr;
}

}  // namespace

FormItemImpl::FormItemImpl(Data* pReader) : GridItemImpl(pReader) {
  if (pReader != nullptr) {
    // Each record is 24 bytes: a count the block cannot hold reads nothing.
    const uint32_t uCount = pReader->ReadU32();
    // Dividing the size avoids the overflow that uCount * 24 could have: a 100-byte block admits
    // at most 4 records, and a count of 5 leaves the table empty.
    if (uCount <= pReader->GetSize() / 24u) {
      m_Records.resize(uCount);
      for (NavRecord& record : m_Records) {
        record.Item = pReader->ReadHash();
        for (Hash& link : record.Links) link = pReader->ReadHash();
      }
    }
  }
  if (AreAnyFlags(kFormFlag_AllChildrenVisible)) return;
  // Starts at 1, so the first child keeps the visibility it was loaded with.
  for (int32_t i = 1; i < m_Count; ++i) m_ppChildren[i]->SetFlags(0, kBaseFlag_Visible);
}

BaseItemImpl* FormItemImpl::Factory(Data* pReader) { return new FormItemImpl(pReader); }

FormItemImpl::NavRecord* FormItemImpl::Find(Hash Item) {
  for (NavRecord& record : m_Records)
    if (record.Item == Item) return &record;
  return nullptr;
}

const FormItemImpl::NavRecord* FormItemImpl::Find(Hash Item) const {
  return const_cast<FormItemImpl*>(this)->Find(Item);
}

Hash FormItemImpl::GetNav(Hash Item, Link eLink) const {
  const NavRecord* pRecord = eLink >= 0 && eLink < kLink_Count ? Find(Item) : nullptr;
  return pRecord ? pRecord->Links[eLink] : Hash();
}

void FormItemImpl::SetNav(Hash Item, Link eLink, Hash Target) {
  if (eLink < 0 || eLink >= kLink_Count) return;
  NavRecord* pRecord = Find(Item);
  if (pRecord == nullptr) {
    if (Target.IsEmpty()) return;
    if (m_Records.size() == m_Records.capacity()) m_Records.reserve(m_Records.size() + 16);
    m_Records.push_back(NavRecord{Item, {}});
    // Taken after the push, which may have moved the records.
    pRecord = &m_Records.back();
  }
  pRecord->Links[eLink] = Target;
  for (const Hash& link : pRecord->Links)
    if (!link.IsEmpty()) return;
  // No link left: the last record takes its place.
  *pRecord = m_Records.back();
  // Record order is not kept. If the emptied record is itself last, it is copied onto itself and
  // dropped.
  m_Records.pop_back();
}

bool FormItemImpl::MoveFocus(BaseItemImpl* pFrom, Hash Target, int32_t iUser) {
  if (Target.IsEmpty()) return false;
  BaseItemImpl* pTarget = FormFindDescendant(this, Target);
  if (pTarget == nullptr) return false;
  if (pTarget->IsKindOf(FormItemImpl::g_TypeId)) {
    // Asked before any focus changes, so a form that refuses leaves the focus as it was.
    UserEventImpl enter(kEvent_FormEnter, pFrom, iUser);
    if (!pTarget->HandleEvent(&enter)) return false;
  }
  // Each list on the way up focuses the child on the path.
  BaseItemImpl* pChild = pTarget;
  for (TreeItemImpl* pParent = pTarget->GetParent(); pParent; pParent = pParent->GetParent()) {
    if (pParent->IsKindOf(ListItemImpl::g_TypeId)) {
      auto* pList = static_cast<ListItemImpl*>(pParent);
      pList->SetFocus(iUser, pList->FindChildIndex(pChild));
    }
    // Stops before pChild advances, so pChild is now this form's direct child holding the target,
    // the one left visible below.
    if (pParent == this) break;
    if (!pParent->IsKindOf(BaseItemImpl::g_TypeId)) return false;
    pChild = static_cast<BaseItemImpl*>(pParent);
  }
  if (!AreAnyFlags(kFormFlag_AllChildrenVisible)) {
    for (int32_t i = 0; i < m_Count; ++i)
      m_ppChildren[i]->SetFlags(m_ppChildren[i] == pChild ? kBaseFlag_Visible : 0u,
                                m_ppChildren[i] == pChild ? 0u : kBaseFlag_Visible);
  }
  return true;
}

bool FormItemImpl::HandleEvent(BaseEventImpl* pEvent) {
  const int32_t iType = pEvent->GetType();
  if (iType < kEvent_NavigateUp || iType > kEvent_FormLink5) return GridItemImpl::HandleEvent(pEvent);
  auto* pUserEvent = KindCast<UserEventImpl>(pEvent);
  if (pUserEvent == nullptr) return BaseItemImpl::HandleEvent(pEvent);
  TreeItemImpl* pFromTree = pUserEvent->GetItem();
  const NavRecord* pRecord = pFromTree ? Find(pFromTree->GetName()) : nullptr;
  if (pRecord == nullptr) return BaseItemImpl::HandleEvent(pEvent);
  BaseItemImpl* pFrom = KindCast<BaseItemImpl>(pFromTree);
  const int32_t iUser = pUserEvent->GetUser();
  if (iType == kEvent_FormLink5) {
    // The result is ignored: once a record exists the event counts as handled, even with an empty
    // link.
    MoveFocus(pFrom, pRecord->Links[kLink_Fifth], iUser);
    return true;
  }
  // Link order follows event order: event 22 gives 22 - 20 = 2, kLink_Left.
  const Hash Target = pRecord->Links[iType - kEvent_NavigateUp];
  if (!Target.IsEmpty()) {
    MoveFocus(pFrom, Target, iUser);
    return true;
  }
  // No link this way: the form's parent gets the navigation, from the form.
  UserEventImpl onward(iType, this, iUser);
  return BaseItemImpl::HandleEvent(&onward);
}

}  // namespace Gui

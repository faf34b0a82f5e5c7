// The item's operations on its own events and on the events of the items
// around it in the tree.
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"

namespace cVI2_2DPEventsDetail {
// Items whose GetEventSystem gives null are passed over, so the scoped walks can call this on
// every item they reach.
void StartOwn(cVI2_2DP* pItem, float fTime, int32_t iType) {
  if (cVI2_2DEventSys* pEvents = pItem->GetEventSystem()) pEvents->StartEvent(fTime, iType);
}

// Every item below pItem, depth first, in sibling order.
template <typename Fn>
void ForEachDescendant(cVI2_2DP* pItem, Fn&& fn) {
  // The next sibling is read only after fn and the recursion return, so fn must not unlink or
  // delete the child it is given. pItem itself is not visited.
  for (cVI2_2DP* pChild = pItem->GetFirstChild(); pChild; pChild = pChild->GetNext()) {
    fn(pChild);
    ForEachDescendant(pChild, fn);
  }
}
}  // namespace cVI2_2DPEventsDetail

// iScope picks the targets: 1 is the item with its whole subtree, 2 the direct children, 3 the
// subtree without the item, 4 the parent, 5 every ancestor up to the root, 6 nobody. With any
// other value, id decides. Types outside 1..kMaxType are dropped before a target is touched.
void cVI2_2DP::StartEventScoped(float fTime, int32_t iType, int32_t iScope, XID id) {
  using namespace cVI2_2DPEventsDetail;
  if (iType <= 0 || iType > cVI2_2DEventSys::kMaxType) return;
  // Translated before the lambda copies fTime, so all targets get the same value.
  if (fTime == -1.0f) fTime = cVI2_2DEventSys::kKeepTime;
  auto start = [fTime, iType](cVI2_2DP* pItem) { StartOwn(pItem, fTime, iType); };
  switch (iScope) {
    case 1:
      start(this);
      ForEachDescendant(this, start);
      break;
    case 2:
      for (cVI2_2DP* pChild = m_pFirstChild; pChild; pChild = pChild->m_pNext) start(pChild);
      break;
    case 3:
      ForEachDescendant(this, start);
      break;
    case 4:
      if (m_pParent) start(m_pParent);
      break;
    case 5:
      for (cVI2_2DP* p = m_pParent; p; p = p->m_pParent) start(p);
      break;
    case 6:
      break;
    default:
      // Only the index part of the two ids is compared. This is the one scope that uses id.
      if (id.GetIndex() == m_ID.GetIndex()) start(this);
      break;
  }
}

void cVI2_2DP::SnapEvent(int32_t iType) {
  if (iType <= 0 || iType > cVI2_2DEventSys::kMaxType) return;
  if (m_pEventSystem) m_pEventSystem->SnapEvent(iType);
}

// The item itself is snapped without an activity test, but an inactive child cuts off its whole
// branch.
void cVI2_2DP::SnapEventInSubtree(int32_t iType) {
  SnapEvent(iType);
  for (cVI2_2DP* pChild = m_pFirstChild; pChild; pChild = pChild->m_pNext)
    if (pChild->IsActiveWithParents()) pChild->SnapEventInSubtree(iType);
}

void cVI2_2DP::RunEventOnSubtree(int32_t iType) {
  SnapEvent(iType);
  for (cVI2_2DP* pChild = m_pFirstChild; pChild; pChild = pChild->m_pNext) {
    if (!pChild->IsActiveWithParents()) continue;
    pChild->SnapEvent(iType);
    pChild->RunEventOnSubtree(iType);
  }
}

// Unlike the snap walks, this one also reaches inactive items. The item it is called on keeps its
// own event running.
void cVI2_2DP::StopEventInDescendants(int32_t iType) {
  cVI2_2DPEventsDetail::ForEachDescendant(this, [iType](cVI2_2DP* pItem) {
    if (cVI2_2DEventSys* pEvents = pItem->GetEventSystem())
      if (cVI2_2DEvent* pEvent = pEvents->HandlerGet(iType)) pEvent->StopAndRewind();
  });
}

void cVI2_2DP::StopAllEvents() {
  if (m_pEventSystem) m_pEventSystem->StopAll();
}

bool cVI2_2DP::IsEventActive(int32_t iType) const {
  const cVI2_2DEvent* pEvent = m_pEventSystem ? m_pEventSystem->HandlerGet(iType) : nullptr;
  return pEvent && pEvent->IsActive();
}

float cVI2_2DP::GetEventViewedPos(int32_t iType) const {
  // Type 0 stands for the item's default event; SetEventViewedPos makes the same substitution, so
  // both address the same event.
  if (iType == 0) iType = m_DefaultEvent;
  return m_pEventSystem ? m_pEventSystem->GetViewedPos(iType) : 0.0f;
}

void cVI2_2DP::SetEventViewedPos(float fValue, int32_t iType) {
  if (iType == 0) iType = m_DefaultEvent;
  if (m_pEventSystem) m_pEventSystem->SetViewedPos(fValue, iType);
}

void cVI2_2DP::ResetEventCommands() {
  if (m_pEventSystem) m_pEventSystem->ResetCommands();
}

void cVI2_2DP::NotifyEventCommands(int32_t iValue) {
  if (m_pEventSystem) m_pEventSystem->NotifyCommands(iValue);
}

void cVI2_2DP::LogEventReferences(XID id) const {
  if (m_pEventSystem) m_pEventSystem->LogCommandReferences(id);
}

/*
 * Prunes a graph from the bottom up: each visited node leaves its verdict in m_bKeep, and its
 * parent reads that verdict straight after the visit. PruneChildren does the work for interior
 * nodes and groups, removing the rejected children and then writing the parent's own verdict. A
 * group with a core goes through the core's method, with m_pPruneGroup carrying the group across
 * that visit. The node the action is applied to is not removed itself; its verdict remains in
 * m_bKeep.
 */
#include "qeb/xsaux/XPruneAction.h"

#include <vector>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XPruneActionInfo = {
    "XPruneAction", 0, sizeof(XPruneAction), &CLSID_XPruneAction, &g_XSAuxUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XPruneAction::c_class(&s_XPruneActionInfo, &XAction::c_class, &XActionCreate<XPruneAction>,
                                   kCategoryAction, &XActionClass::RegisterActionClass);

XPruneAction::~XPruneAction() { SetGraphFilter(nullptr); }

// Takes the new reference before dropping the old one, so setting the same filter again is
// harmless.
HRESULT XPruneAction::SetGraphFilter(IXUnknown* pFilter) {
  if (pFilter != nullptr) pFilter->AddRef();
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
  m_pGraphFilter = pFilter;
  return S_OK;
}

HRESULT XPruneAction::PruneChildren(XContainer* pNode) {
  constexpr uint32_t kChildren = QEB_FIELD_OFFSET(XInteriorNode, m_Children);
  // Removal waits until every child has been visited. The loop's indices therefore stay valid, and
  // a failing visit returns before this node's list is changed, though deeper nodes may already be
  // pruned.
  std::vector<uint32_t> dropped;
  for (uint32_t i = 0; i < XSListCount(static_cast<XInteriorNode*>(pNode)->m_Children); ++i) {
    XContainer* pChild = XSListEntry(static_cast<XInteriorNode*>(pNode)->m_Children, i);
    // An empty entry is not dropped, so it still counts as a child in the verdict below.
    if (pChild == nullptr) continue;
    const HRESULT hr = QebActionVisit(this, pChild);
    if (hr < 0) return hr;
    if (m_bKeep == 0) dropped.push_back(i);
  }
  uint32_t uRemoved = 0;
  // The indices ascend and each removal moves the rest down by one, so the number already removed
  // is subtracted. With 1 and 3 dropped, the calls remove index 1 and then index 2.
  for (uint32_t i : dropped) XMFImpl::RemoveInterfaces(pNode, kChildren, i - uRemoved++, 1);
  // Must come last, because the visits above overwrote m_bKeep with the children's verdicts.
  m_bKeep = XSListCount(static_cast<XInteriorNode*>(pNode)->m_Children) != 0 || (pNode->GetInternalFlags() & 0x08) != 0;
  return S_OK;
}

namespace {

XPruneAction* XPruneOf(XActionBase* a) { return static_cast<XPruneAction*>(XAction::FromBase(a)); }

HRESULT XPruneInteriorNode(XActionBase* a, XContainer* p) { return XPruneOf(a)->PruneChildren(p); }

HRESULT XPruneContainer(XActionBase* a, XContainer*) {
  XPruneOf(a)->m_bKeep = 1;
  return S_OK;
}

// Without a core a group is pruned like an interior node. Otherwise the core's method prunes the
// group's children and sets the verdict.
HRESULT XPruneGroup(XActionBase* a, XContainer* p) {
  XPruneAction* r = XPruneOf(a);
  auto* pGroup = static_cast<XGroup*>(p);
  if (pGroup->m_pCore == nullptr) return r->PruneChildren(p);
  r->m_pPruneGroup = pGroup;
  return QebActionVisit(a, pGroup->m_pCore);
}

HRESULT XPruneCore(XActionBase* a, XContainer* p) {
  XPruneAction* r = XPruneOf(a);
  XContainer* pGroup = r->m_pPruneGroup;
  // Cleared before the children are visited, so a nested group can use the member and no later
  // core takes this group for its own.
  r->m_pPruneGroup = nullptr;
  HRESULT hr = S_OK;
  r->m_bKeep = 1;  // a core reached without its group is left alone
  if (pGroup != nullptr) hr = r->PruneChildren(pGroup);
  // The flag on the core keeps the group even when all its children are gone.
  if ((p->GetInternalFlags() & 0x08) != 0) r->m_bKeep = 1;
  return hr;
}

HRESULT XPruneShape(XActionBase* a, XContainer* p) {
  XPruneOf(a)->m_bKeep = static_cast<XShape*>(p)->m_pGeometry != nullptr ? 1 : 0;
  return S_OK;
}

const XActionMethodBinding kXPruneActionMethods[] = {
    {&CLSID_XInteriorNode, &XPruneInteriorNode, 1, 0},
    {&kXSContainerClassId, &XPruneContainer, 1, 0},
    {&CLSID_XGroup, &XPruneGroup, 1, 0},
    {&CLSID_XShape, &XPruneShape, 1, 0},
    {&CLSID_XCore, &XPruneCore, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XPruneActionMethodsNode = {nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XPruneAction,
                                                   "XPruneAction_Methods", nullptr, kXPruneActionMethods, 0};

}  // namespace

void XSAux_RegisterPruneMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XPruneActionMethodsNode);
}

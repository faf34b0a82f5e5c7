/*
 * Collects bundle nodes while an action walks a scene graph. Start empties the one shared list,
 * then XCollectBundleNode runs for each bundle node the walk reaches and appends those that match
 * the action's bundle and SKU indices. GetCollectedNodes hands the result out afterwards, so it
 * has to be called before another collect action starts.
 */
#include "qeb/xrm/XCollectBundleNodesAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xrm/XBundleNode.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XSActionMethods.h"

static const QebClassInfo s_XCollectBundleNodesActionInfo = {"XCollectBundleNodesAction",
                                                             0,
                                                             sizeof(XCollectBundleNodesAction),
                                                             &CLSID_XCollectBundleNodesAction,
                                                             &g_XrmUnit,
                                                             0,
                                                             0,
                                                             0,
                                                             nullptr,
                                                             nullptr};
XActionClass XCollectBundleNodesAction::c_class(&s_XCollectBundleNodesActionInfo, &XAction::c_class,
                                                &XActionCreate<XCollectBundleNodesAction>, kCategoryAction,
                                                &XActionClass::RegisterActionClass);

// Built on the first call, so it does not depend on the order in which static objects are set up.
// The reference is to the list itself: a change made through it is seen by every collect action.
std::vector<XBundleNode*>& XCollectBundleNodesAction::CollectedNodes() {
  static std::vector<XBundleNode*> s_Nodes;
  return s_Nodes;
}

HRESULT XCollectBundleNodesAction::Start(XContainer*) {
  CollectedNodes().clear();
  return S_OK;
}

HRESULT XCollectBundleNodesAction::GetCollectedNodes(std::vector<XBundleNode*>* pNodes) const {
  if (pNodes == nullptr) return E_POINTER;
  *pNodes = CollectedNodes();
  return S_OK;
}

namespace {

HRESULT XCollectBundleNode(XActionBase* a, XContainer* p) {
  auto* pCollectAction = static_cast<XCollectBundleNodesAction*>(XAction::FromBase(a));
  auto* pNode = static_cast<XBundleNode*>(p);
  QEB_ASSERT(pCollectAction->m_uSkuIndex != -1);
  const QebArray* pActive = pNode->m_ActiveFlag;
  const int32_t iSku = pCollectAction->m_uSkuIndex;
  // The range tests come before the element read. With two ActiveFlag entries, SKU 1 is looked up,
  // while SKU 2 fails 2 < 2 and the node is left out.
  if (iSku >= 0 && pNode->m_BundleIndex == pCollectAction->m_iBundleIndex && pActive != nullptr &&
      static_cast<uint32_t>(iSku) < pActive->GetElementCount() && pActive->GetElements()[iSku] != 0)
    XCollectBundleNodesAction::CollectedNodes().push_back(pNode);
  // Reached for rejected nodes too, so an inactive node does not hide active ones below it.
  return QebActionVisitChildren(a, p);
}

const XActionMethodBinding kXCollectBundleNodesActionMethods[] = {
    {&CLSID_XBundleNode, &XCollectBundleNode, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XCollectBundleNodesActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XCollectBundleNodesAction,
    "XCollectBundleNodesAction_Methods", nullptr, kXCollectBundleNodesActionMethods, 0};

}  // namespace

// Later calls return early, so the one static registry node is handed over only once.
void Xrm_RegisterCollectBundleNodesMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XCollectBundleNodesActionMethodsNode);
}

/*
 * Counts nodes and triangles while a graph is walked, through methods bound to node and geometry
 * classes in a table. Start zeroes four counters, the bound methods add to them through XCountOf,
 * and the getters in the header sum or return them afterwards. XSAux_RegisterCountMethods hands
 * the table to the registry, so it belongs before the first walk.
 */
#include "qeb/xsaux/XCountAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xsaux/XSAuxUnit.h"

static const QebClassInfo s_XCountActionInfo = {
    "XCountAction", 0, sizeof(XCountAction), &CLSID_XCountAction, &g_XSAuxUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XCountAction::c_class(&s_XCountActionInfo, &XAction::c_class, &XActionCreate<XCountAction>,
                                   kCategoryAction, &XActionClass::RegisterActionClass);

// An action object can be applied more than once; without this reset a second walk would add to
// the first one's sums.
HRESULT XCountAction::Start(XContainer*) {
  m_uGroupCount = 0;
  m_uCoreCount = 0;
  m_uLeafCount = 0;
  m_uTriangleCount = 0;
  return S_OK;
}

namespace {

// The cast is unchecked. It holds because the methods that use it are registered under
// CLSID_XCountAction.
XCountAction* XCountOf(XActionBase* a) { return static_cast<XCountAction*>(XAction::FromBase(a)); }

HRESULT XCountInteriorNode(XActionBase* a, XContainer* p) {
  ++XCountOf(a)->m_uGroupCount;
  return QebActionInteriorNodeMethod(a, p);
}

// Shares m_uGroupCount with XCountInteriorNode but continues through a different helper, so
// merging the two would change how the walk descends.
HRESULT XCountGroup(XActionBase* a, XContainer* p) {
  ++XCountOf(a)->m_uGroupCount;
  return QebActionVisitLinkedThenChildren(a, p);
}

HRESULT XCountCore(XActionBase* a, XContainer* p) {
  ++XCountOf(a)->m_uCoreCount;
  return QebActionContinueChildren(a, p);
}

HRESULT XCountLeaf(XActionBase* a, XContainer*) {
  ++XCountOf(a)->m_uLeafCount;
  return S_OK;
}

// Adds nothing to the node counters itself. The shape's triangles come in through the visit to its
// geometry.
HRESULT XCountShape(XActionBase* a, XContainer* p) {
  auto* pShape = static_cast<XShape*>(p);
  if (pShape->m_pShader != nullptr) QebActionVisit(a, pShape->m_pShader);
  return QebActionVisit(a, pShape->m_pGeometry);
}

// Here m_PrimitiveCount is a number of triangles; XCountStrips takes the same field as a number of
// strips.
HRESULT XCountTriangles(XActionBase* a, XContainer* p) {
  XCountOf(a)->m_uTriangleCount += static_cast<XGeoSet*>(p)->m_PrimitiveCount;
  return S_OK;
}

// Strip lengths of 2 or less give no triangle. Only the lengths the array
// holds are read, whatever PrimitiveCount claims.
HRESULT XCountStrips(XActionBase* a, XContainer* p) {
  // The two strip classes are cast separately to reach their lengths, so the class has to be
  // settled first.
  const QebArray* pLengths = XSIsKindOfName(p, "XIndexedTriangleStripSet")
                                 ? static_cast<XIndexedTriangleStripSet*>(p)->m_StripLength
                                 : static_cast<XTriangleStripSet*>(p)->m_StripLength;
  const uint32_t uStored = pLengths != nullptr ? pLengths->GetElementCount() : 0;
  const uint32_t uPrimitives = static_cast<XGeoSet*>(p)->m_PrimitiveCount;
  const uint32_t uCount = uPrimitives < uStored ? uPrimitives : uStored;
  const auto* pLength = pLengths != nullptr ? reinterpret_cast<const uint16_t*>(pLengths->GetElements()) : nullptr;
  // Lengths 5, 2 and 4 add 3, 0 and 2 triangles. The test also stops a length of 1 from wrapping,
  // as 1 - 2u is 4294967295.
  for (uint32_t i = 0; i < uCount; ++i)
    if (pLength[i] > 2) XCountOf(a)->m_uTriangleCount += pLength[i] - 2u;
  return S_OK;
}

const XActionMethodBinding kXCountActionMethods[] = {
    {&CLSID_XInteriorNode, &XCountInteriorNode, 1, 0},
    {&CLSID_XGroup, &XCountGroup, 1, 0},
    {&CLSID_XCore, &XCountCore, 1, 0},
    {&CLSID_XNode, &XCountLeaf, 1, 0},
    {&CLSID_XShape, &XCountShape, 1, 0},
    {&CLSID_XTriangleSet, &XCountTriangles, 1, 0},
    {&CLSID_XIndexedTriangleSet, &XCountTriangles, 1, 0},
    {&CLSID_XTriangleStripSet, &XCountStrips, 1, 0},
    {&CLSID_XIndexedTriangleStripSet, &XCountStrips, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XCountActionMethodsNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                   &CLSID_XCountAction, "XCountAction_Methods", nullptr,
                                                   kXCountActionMethods, 0};

}  // namespace

void XSAux_RegisterCountMethods() {
  static bool s_bRegistered = false;
  // Later calls return here, so the node is handed to the registry once.
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XCountActionMethodsNode);
}

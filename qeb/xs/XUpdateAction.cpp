/*
 * Supplies the handlers and registration of two graph actions. The first binds a handler that
 * returns at once, so its walk ends at a container or core. The second carries an accumulated
 * matrix down the graph: matrix nodes extend it for their children, shapes use it to record a
 * transformed bounding centre in the action, and a detail switch reads that record once its
 * children are done. Start must therefore run before any handler, since the handlers dereference
 * the current matrix unchecked. XS_RegisterUpdateMethods hands both binding tables to the
 * component registry.
 */
#include "qeb/xs/XUpdateAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xs/XBoundAction.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XSelector.h"

static const QebClassInfo s_XUpdateActionInfo = {
    "XUpdateAction", 0, sizeof(XUpdateAction), &CLSID_XUpdateAction, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XUpdateAction::c_class(&s_XUpdateActionInfo, &XAction::c_class, &XActionCreate<XUpdateAction>,
                                    kCategoryAction, &XActionClass::RegisterActionClass);

static const QebClassInfo s_XUpdateDetailCentersActionInfo = {"XUpdateDetailCentersAction",
                                                              0,
                                                              sizeof(XUpdateDetailCentersAction),
                                                              &CLSID_XUpdateDetailCentersAction,
                                                              &g_XSUnit,
                                                              0,
                                                              0,
                                                              0,
                                                              nullptr,
                                                              nullptr};
XActionClass XUpdateDetailCentersAction::c_class(&s_XUpdateDetailCentersActionInfo, &XAction::c_class,
                                                 &XActionCreate<XUpdateDetailCentersAction>, kCategoryAction,
                                                 &XActionClass::RegisterActionClass);

// The bounding action runs over the whole graph first because the shape handler reads m_Bounds; a
// centre taken earlier could come from stale bounds. If that action can't be created, the walk
// goes on with the bounds the shapes already hold.
HRESULT XUpdateDetailCentersAction::Start(XContainer* pRoot) {
  IXUnknown* p = XBoundAction::c_class.CreateInstance();
  if (p != nullptr) {
    // This reference keeps the temporary action alive through Apply, and the Release below gives
    // it back.
    p->AddRef();
    static_cast<IXAction*>(p)->Apply(pRoot);
    p->Release();
  }
  m_pCurrentMatrix = &XMatrix4f::c_Identity;
  return S_OK;
}

HRESULT XUpdateDetailCentersAction::Finish(XContainer*) {
  // The matrix is only borrowed, so the pointer is dropped when the application ends.
  m_pCurrentMatrix = nullptr;
  return S_OK;
}

namespace {

HRESULT XUpdateActionNothing(XActionBase*, XContainer*) { return S_OK; }


XUpdateDetailCentersAction* XUpdateDetailCentersOf(XActionBase* a) {
  return static_cast<XUpdateDetailCentersAction*>(XAction::FromBase(a));
}

// The product lives on this call's stack, so the saved pointer must be put back before returning,
// or later siblings would read a dead matrix.
HRESULT XUpdateDetailCentersMatrix(XActionBase* a, XContainer* p) {
  XUpdateDetailCentersAction* u = XUpdateDetailCentersOf(a);
  XMatrix4f local;
  local.SetProduct(static_cast<XMatrix*>(p)->m_Matrix, *u->m_pCurrentMatrix);
  const XMatrix4f* pSaved = u->m_pCurrentMatrix;
  u->m_pCurrentMatrix = &local;
  QebActionContinueChildren(a, p);
  u->m_pCurrentMatrix = pSaved;
  return S_OK;
}

// Points are row vectors, with the translation in m41 to m43. Under a pure translation of 10 along
// x, a centre at x = 2 is recorded as 12. Each shape overwrites the record, so the last one
// visited counts.
HRESULT XUpdateDetailCentersShape(XActionBase* a, XContainer* p) {
  XUpdateDetailCentersAction* u = XUpdateDetailCentersOf(a);
  const XBoundSphere& s = static_cast<XShape*>(p)->m_Bounds;
  const XMatrix4f& m = *u->m_pCurrentMatrix;
  u->m_LastShapeCentre.x = m.m11 * s.x + m.m21 * s.y + m.m31 * s.z + m.m41;
  u->m_LastShapeCentre.y = m.m12 * s.x + m.m22 * s.y + m.m32 * s.z + m.m42;
  u->m_LastShapeCentre.z = m.m13 * s.x + m.m23 * s.y + m.m33 * s.z + m.m43;
  return S_OK;
}

HRESULT XUpdateDetailCentersSwitch(XActionBase* a, XContainer* p) {
  XUpdateDetailCentersAction* u = XUpdateDetailCentersOf(a);
  QebActionContinueChildren(a, p);
  // Read after the children return, which works because each matrix node restores the pointer.
  // Only the translation is taken off: a recorded x of 12 under m41 = 10 gives a centre of 2,
  // while rotation and scale stay in the offset.
  const XMatrix4f& m = *u->m_pCurrentMatrix;
  auto* pSwitch = static_cast<XDetailSwitch*>(p);
  pSwitch->m_Center.x = u->m_LastShapeCentre.x - m.m41;
  pSwitch->m_Center.y = u->m_LastShapeCentre.y - m.m42;
  pSwitch->m_Center.z = u->m_LastShapeCentre.z - m.m43;
  return S_OK;
}

const XActionMethodBinding kXUpdateActionMethods[] = {
    {&kXSContainerClassId, &XUpdateActionNothing, 1, 0},
    {&CLSID_XCore, &XUpdateActionNothing, 1, 0},
    {nullptr, nullptr, 0, 0},
};

const XActionMethodBinding kXUpdateDetailCentersActionMethods[] = {
    {&CLSID_XMatrix, &XUpdateDetailCentersMatrix, 1, 0},
    {&CLSID_XShape, &XUpdateDetailCentersShape, 1, 0},
    {&CLSID_XDetailSwitch, &XUpdateDetailCentersSwitch, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XUpdateActionMethodsNodes[] = {
    {nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XUpdateAction, "XUpdateAction_Methods", nullptr,
     kXUpdateActionMethods, 0},
    {nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XUpdateDetailCentersAction,
     "XUpdateDetailCentersAction_Methods", nullptr, kXUpdateDetailCentersActionMethods, 0},
};

}  // namespace

void XS_RegisterUpdateMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  // The nodes are linked before the single Register call, so that the second table goes in with
  // the first.
  g_XUpdateActionMethodsNodes[0].pNext = &g_XUpdateActionMethodsNodes[1];
  ComponentRegistry::Register(&g_XUpdateActionMethodsNodes[0]);
}

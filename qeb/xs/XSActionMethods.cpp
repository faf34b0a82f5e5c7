/*
 * Supplies the default way an action walks a scene graph: methods bound to node classes in a
 * table, which XS_RegisterActionMethods hands to the component registry. The methods descend
 * through QebActionVisit, which limits the depth and has the action dispatch on the next object. A
 * group with a core leaves itself in m_pLinkedParent and visits the core, whose method decides
 * whether the group's children follow. Fields of the platform classes are found by name through
 * their field records. The remaining functions rebuild changed transform matrices and list, read
 * or replace the references an object holds.
 */
#include "qeb/xs/XSActionMethods.h"

#include <cstring>
#include <iterator>

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XContainerClass.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xmath/XMath.h"
#include "qeb/xs/XData.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XRenderCanvas.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSelector.h"
#include "qeb/xs/XShader.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xs/XVertexDataSet.h"

// ---------------------------------------------------------------------------
// Field access by name: the platform classes are reached through their
// field records, so these methods serve them whichever unit defines them.
// ---------------------------------------------------------------------------

namespace {
// The caller states whether it expects a list or a single value, and a field of the other shape
// counts as not found. Without this check the bytes at the offset would be read as the wrong kind
// of pointer.
const XFieldDescriptor* XSActionMethodsFindField(XContainer* pObject, const char* pszField, bool bList) {
  if (pObject == nullptr) return nullptr;
  XContainerClass* pClass = pObject->GetContainerClass();
  const XFieldDescriptor* pField = pClass != nullptr ? pClass->FindField(pszField) : nullptr;
  if (pField == nullptr || pField->IsMField() != bList) return nullptr;
  return pField;
}
}  // namespace

// Returns a borrowed pointer. Null can mean an empty field, an unknown name, a list field or a
// field that is not a container reference; callers cannot tell these apart.
XContainer* XSGetRefField(XContainer* pObject, const char* pszField) {
  const XFieldDescriptor* pField = XSActionMethodsFindField(pObject, pszField, false);
  if (pField == nullptr || pField->GetType() != &XCtr::ContainerTypeInfo::c_Instance) return nullptr;
  XContainer* pRef = nullptr;
  // The offset comes from the field record, so the pointer is copied out as bytes instead of
  // through a typed member.
  std::memcpy(&pRef, reinterpret_cast<const uint8_t*>(pObject) + pField->GetOffset(), sizeof(pRef));
  return pRef;
}

// The list counterpart of XSGetRefField. The element type must be a container reference, so lists
// of plain values, such as the visibility flags further down, give null here.
QebArray* XSGetListField(XContainer* pObject, const char* pszField) {
  const XFieldDescriptor* pField = XSActionMethodsFindField(pObject, pszField, true);
  if (pField == nullptr || pField->GetType() != &XCtr::ContainerTypeInfo::c_Instance) return nullptr;
  QebArray* pList = nullptr;
  std::memcpy(&pList, reinterpret_cast<const uint8_t*>(pObject) + pField->GetOffset(), sizeof(pList));
  return pList;
}

uint32_t XSListCount(QebArray* pList) { return pList != nullptr ? pList->GetElementCount() : 0; }

// Null stands for a missing list, an index past the end and an empty entry alike. The entry is
// borrowed. The cast means that this may be used only on lists of interface pointers.
XContainer* XSListEntry(QebArray* pList, uint32_t uIndex) {
  if (pList == nullptr || uIndex >= pList->GetElementCount()) return nullptr;
  IXUnknown* p = static_cast<QebInterfaceArray*>(pList)->GetItems()[uIndex];
  return p != nullptr ? XContainerFromUnknown(p) : nullptr;
}

bool XSIsKindOfName(const XContainer* pObject, const char* pszClass) {
  if (pObject == nullptr) return false;
  // Walks from the object's own class up through its bases, comparing names exactly, with case.
  // The const_cast is there to call GetClass on a const object.
  for (const QebClass* p = const_cast<XContainer*>(pObject)->GetClass(); p != nullptr;
       p = p->GetBaseClass()) {
    if (p->GetName() != nullptr && std::strcmp(p->GetName(), pszClass) == 0) return true;
    // The root class has been compared by now, so the walk ends here.
    if (p->IsRootClass()) break;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Traversal functions
// ---------------------------------------------------------------------------

HRESULT QebActionVisit(XActionBase* pAction, XContainer* pObject) {
  // A null object counts as success, which lets callers pass optional references without testing
  // them.
  if (pObject == nullptr) return S_OK;
  // Limits recursion depth: a graph that leads back to itself ends in E_FAIL at the limit. The
  // counter belongs to the action and must be lowered again on every path that raised it.
  if (pAction->m_uVisitDepth >= kQebActionMaxDepth) return E_FAIL;
  ++pAction->m_uVisitDepth;
  const HRESULT hr = pAction->Dispatch(pObject);
  --pAction->m_uVisitDepth;
  return hr;
}

// With bStop the first failure ends the walk and is returned. Without it every entry is visited
// and the last failure is returned, so codes S_OK, E_FAIL, S_OK give E_FAIL. Success codes other
// than S_OK are not passed on.
HRESULT QebActionVisitList(XActionBase* pAction, QebArray* pList, bool bStop) {
  HRESULT hrLast = S_OK;
  // The count is taken once. Entries appended during the walk are not visited, and if the list
  // shrinks, the missing ones read as null and pass as success.
  const uint32_t uCount = XSListCount(pList);
  for (uint32_t i = 0; i < uCount; ++i) {
    const HRESULT hr = QebActionVisit(pAction, XSListEntry(pList, i));
    if (hr < 0) {
      if (bStop) return hr;
      hrLast = hr;
    }
  }
  return hrLast;
}

HRESULT QebActionVisitChildren(XActionBase* pAction, XContainer* pCtr) {
  QEB_ASSERT(pCtr != 0);
  if (pCtr == nullptr) return E_POINTER;
  // The cast is unchecked, so the object must be an XInteriorNode or derived from it. The first
  // failing child ends the walk.
  return QebActionVisitList(pAction, static_cast<XInteriorNode*>(pCtr)->m_Children, true);
}

HRESULT QebActionInteriorNodeMethod(XActionBase* pAction, XContainer* pNode) {
  return QebActionVisitChildren(pAction, pNode);
}

// A group without a core visits its children directly. With a core the children are not visited
// here: the core's method reaches them through m_pLinkedParent, so a core whose method does
// nothing hides them.
HRESULT QebActionVisitLinkedThenChildren(XActionBase* pAction, XContainer* pCtr) {
  auto* pGroup = static_cast<XGroup*>(pCtr);
  if (pGroup->m_pCore == nullptr) return QebActionVisitChildren(pAction, pGroup);
  // Must be set before the visit, since the core's method reads it. Nested groups overwrite it, so
  // such a method has to read it before visiting anything else.
  pAction->m_pLinkedParent = pGroup;
  return QebActionVisit(pAction, pGroup->m_pCore);
}

HRESULT QebActionContinueChildren(XActionBase* pAction, XContainer*) {
  // A core visited without any group before it has no children to go on to, which is not an error.
  if (pAction->m_pLinkedParent == nullptr) return S_OK;
  return QebActionVisitChildren(pAction, pAction->m_pLinkedParent);
}

HRESULT QebActionVisitParentChildren(XActionBase* pAction, XContainer*) {
  // Differs from QebActionContinueChildren in asserting that a group has been set.
  QEB_ASSERT(pAction->m_pLinkedParent != 0);
  if (pAction->m_pLinkedParent == nullptr) return S_OK;
  return QebActionVisitChildren(pAction, pAction->m_pLinkedParent);
}

// Runs the method for another class on the same node, by way of the action itself. The node must
// really be of that class, because the methods cast without checking. The extra call counts toward
// the depth limit like a visit.
HRESULT QebActionCallClassMethod(XActionBase* pAction, XContainer* pNode, const QebClass* pClass) {
  QEB_ASSERT(pClass != 0);
  if (pClass == nullptr) return E_POINTER;
  if (pAction->m_uVisitDepth >= kQebActionMaxDepth) return E_FAIL;
  ++pAction->m_uVisitDepth;
  const HRESULT hr = pAction->DispatchAs(pClass->GetDispatchIndex(), pNode);
  --pAction->m_uVisitDepth;
  return hr;
}

// Takes the method from XAction's own table instead of asking the action, so a derived action can
// fall back on the default behaviour from within its own binding.
HRESULT QebActionStandardMethod(XActionBase* pAction, XContainer* pNode, const QebClass* pClass) {
  QEB_ASSERT(pClass != 0);
  if (pClass == nullptr || pNode == nullptr) return E_POINTER;
  if (pAction->m_uVisitDepth >= kQebActionMaxDepth) return E_FAIL;
  const uint32_t uIndex = pClass->GetDispatchIndex();
  // A class whose index lies beyond the table has no default method, and that counts as success.
  if (uIndex >= XAction::c_class.GetDispatchTableSize()) return S_OK;
  ++pAction->m_uVisitDepth;
  const HRESULT hr = XAction::c_class.GetMethod(uIndex)(pAction, pNode);
  --pAction->m_uVisitDepth;
  return hr;
}

// Bound to classes that the default walk cannot handle, so that a visit fails visibly instead of
// passing over them.
HRESULT QebActionNotImplemented(XActionBase*, XContainer*) {
  QEB_ASSERT(false && "This action has not been implemented!");
  return E_FAIL;
}

// ---------------------------------------------------------------------------
// Transform refresh
// ---------------------------------------------------------------------------

namespace {

// The three axis matrices share one sign convention, the one for row vectors. For a quarter turn s
// is 1 and c is 0, so the second row becomes 0, 0, 1 and the y axis turns onto z.
XMatrix3f XSActionMethodsRx(float a) {
  float s = 0.0f, c = 1.0f;
  XMath::FastSinCos(a, &s, &c);
  XMatrix3f m;
  m.Set(1.0f, 0.0f, 0.0f, 0.0f, c, s, 0.0f, -s, c);
  return m;
}
// Here the negative sine stands in the first row: a quarter turn takes z onto x, which keeps the
// cycle x to y to z to x.
XMatrix3f XSActionMethodsRy(float a) {
  float s = 0.0f, c = 1.0f;
  XMath::FastSinCos(a, &s, &c);
  XMatrix3f m;
  m.Set(c, 0.0f, -s, 0.0f, 1.0f, 0.0f, s, 0.0f, c);
  return m;
}
// A quarter turn gives the first row 0, 1, 0, so x turns onto y.
XMatrix3f XSActionMethodsRz(float a) {
  float s = 0.0f, c = 1.0f;
  XMath::FastSinCos(a, &s, &c);
  XMatrix3f m;
  m.Set(c, s, 0.0f, -s, c, 0.0f, 0.0f, 0.0f, 1.0f);
  return m;
}

// The rotation of three angles in one of the six orders (the first-named
// axis applied first); false for an order outside 0-5.
bool XSActionMethodsRotation(const XVector3f& r, int32_t eOrder, XMatrix3f* pOut) {
  const XMatrix3f x = XSActionMethodsRx(r.x), y = XSActionMethodsRy(r.y), z = XSActionMethodsRz(r.z);
  // The left factor acts first, so the order of each product reads like the name of its constant.
  // On an unknown order pOut is left unwritten.
  switch (eOrder) {
    case kRotateOrderXYZ:
      *pOut = x * y * z;
      return true;
    case kRotateOrderYZX:
      *pOut = y * z * x;
      return true;
    case kRotateOrderZXY:
      *pOut = z * x * y;
      return true;
    case kRotateOrderXZY:
      *pOut = x * z * y;
      return true;
    case kRotateOrderYXZ:
      *pOut = y * x * z;
      return true;
    case kRotateOrderZYX:
      *pOut = z * y * x;
      return true;
    default:
      return false;
  }
}

XMatrix43f XSActionMethodsT(float x, float y, float z) {
  XMatrix43f m;
  m.SetTranslation(x, y, z);
  return m;
}
// Widens a rotation or scale to a matrix with zero translation, so that it can stand in the pivot
// chain beside the translations.
XMatrix43f XSActionMethodsM(const XMatrix3f& r) {
  XMatrix43f m;
  m.Set(r, XVector3f{0.0f, 0.0f, 0.0f});
  return m;
}
// The product is built in a fresh matrix, so a caller may assign the result back to one of its
// operands.
XMatrix43f XSActionMethodsMul(const XMatrix43f& a, const XMatrix43f& b) {
  XMatrix43f m;
  m.SetProduct(a, b);
  return m;
}

}  // namespace

// Returns 0 when the matrix was rebuilt and 1 when there was nothing to do, either because the
// placement is null or because it has not changed.
int32_t QebTextureMatrixRefresh(XTexturePlacement2D* pPlacement) {
  if (pPlacement == nullptr || !pPlacement->IsChanged()) return 1;
  XMatrix4f m = XTexturePlacementMatrix(pPlacement->m_Offset, pPlacement->m_RepeatUV, pPlacement->m_RotateUV);
  // The scale's third factor is 0: the third row goes.
  m.m31 = m.m32 = m.m33 = m.m34 = 0.0f;
  pPlacement->m_Matrix = m;
  // Cleared after the new matrix is stored, so the next call returns 1 until the placement changes
  // again.
  pPlacement->ClearChanged();
  return 0;
}

void QebTransformRefresh(XMatrix* pMatrix) {
  if (pMatrix == nullptr || !pMatrix->IsChanged()) return;
  // A matrix that is not an XTransform has no parts to build from; it keeps both its value and its
  // changed mark.
  if (!pMatrix->GetClass()->IsKindOf(&XTransform::c_class)) return;
  auto* p = static_cast<XTransform*>(pMatrix);
  // Cleared before the rotation is built, so a transform with an unknown order is not tried again
  // until something marks it changed.
  p->ClearChanged();
  XMatrix3f r;
  if (!XSActionMethodsRotation(p->m_Rotate, p->m_RotateOrder, &r)) return;  // unknown order: matrix kept
  const XVector3f& s = p->m_Scale;
  const XVector3f& t = p->m_Translate;
  const QebClass* pClass = p->GetClass();
  if (pClass->IsKindOf(&XFullPivotTransform::c_class) || pClass->IsKindOf(&XPivotTransform::c_class)) {
    auto* pp = static_cast<XPivotTransform*>(p);
    const XCoord3f& sp = pp->m_ScalePivot;
    const XCoord3f& rp = pp->m_RotatePivot;
    XMatrix3f sm;
    sm.SetScale(s);
    // The factors act from left to right. Scaling is done about the scale pivot: with pivot x = 1
    // and scale 2, a point at x = 3 goes to 2, then 4, then 5, while the pivot itself stays at 1.
    XMatrix43f m = XSActionMethodsT(-sp.x, -sp.y, -sp.z);
    m = XSActionMethodsMul(m, XSActionMethodsM(sm));
    m = XSActionMethodsMul(m, XSActionMethodsT(sp.x, sp.y, sp.z));
    XCoord3f spt, rpt;
    // Only the full pivot class has these two offsets, so the cast to it must stay behind this
    // test.
    if (pClass->IsKindOf(&XFullPivotTransform::c_class)) {
      spt = static_cast<XFullPivotTransform*>(p)->m_ScalePivotTrans;
      rpt = static_cast<XFullPivotTransform*>(p)->m_RotatePivotTrans;
    }
    m = XSActionMethodsMul(m, XSActionMethodsT(spt.x, spt.y, spt.z));
    // The rotation gets the same treatment about its own pivot: move the pivot to the origin,
    // turn, move back. The rotate-pivot offset and then the transform's translation come last.
    m = XSActionMethodsMul(m, XSActionMethodsT(-rp.x, -rp.y, -rp.z));
    m = XSActionMethodsMul(m, XSActionMethodsM(r));
    m = XSActionMethodsMul(m, XSActionMethodsT(rp.x, rp.y, rp.z));
    m = XSActionMethodsMul(m, XSActionMethodsT(rpt.x, rpt.y, rpt.z));
    m = XSActionMethodsMul(m, XSActionMethodsT(t.x, t.y, t.z));
    p->m_Matrix = m;
    // The chain already holds scale, rotation and translation, so the plain path below must not
    // run as well.
    return;
  }
  if (pClass->IsKindOf(&XJointTransform::c_class)) {
    auto* pj = static_cast<XJointTransform*>(p);
    XMatrix3f a, j;
    // Both extra rotations use the XYZ order whatever m_RotateOrder says. That order is a known
    // one, so the results need no test.
    XSActionMethodsRotation(pj->m_RotateAxis, kRotateOrderXYZ, &a);
    XSActionMethodsRotation(pj->m_JointOrientation, kRotateOrderXYZ, &j);
    // The rotate axis acts first, then the animated rotation, then the joint orientation. Changing
    // the order of the factors changes the pose.
    r = a * r * j;
  }
  // Reached by plain and joint transforms. The scale is worked into the rotation before the
  // translation is set beside it, so the translation is not scaled.
  r.PreScale(s.x, s.y, s.z);
  p->m_Matrix.Set(r, t);
}

// Builds the same matrix as the plain path of QebTransformRefresh, from loose values and without
// pivots or joint rotations. Returns false for a null pOut or an unknown order, and then writes
// nothing.
bool QebComposeTransform(const XVector3f& rotation, int32_t eOrder, const XVector3f& scale,
                         const XVector3f& translation, XMatrix43f* pOut) {
  XMatrix3f r;
  if (pOut == nullptr || !XSActionMethodsRotation(rotation, eOrder, &r)) return false;
  r.PreScale(scale.x, scale.y, scale.z);
  pOut->Set(r, translation);
  return true;
}

// ---------------------------------------------------------------------------
// Standard methods
// ---------------------------------------------------------------------------

namespace {

// An absent field reads as null and a null visit succeeds, so a wrong field name passes silently.
// Check names against the field records when editing the callers.
HRESULT XSActionVisitRef(XActionBase* a, XContainer* p, const char* pszField) {
  return QebActionVisit(a, XSGetRefField(p, pszField));
}

HRESULT XSActionSceneFunc(XActionBase* a, XContainer* p) {
  using Fn = HRESULT (*)(XActionBase*, XContainer*);
  auto* pFunc = static_cast<XSceneFunc*>(p);
  // The stored function receives the XSceneFunc itself and can reach m_pParams through it. It must
  // have exactly the signature of Fn, since the pointer is untyped. Its result is dropped, so it
  // cannot stop the walk.
  if (pFunc->m_pFunction != nullptr) reinterpret_cast<Fn>(pFunc->m_pFunction)(a, p);
  return S_OK;
}

HRESULT XSActionCore(XActionBase* a, XContainer* p) { return QebActionContinueChildren(a, p); }
// The default walk goes through all the group's children, whatever the switch has selected.
HRESULT XSActionSwitch(XActionBase* a, XContainer* p) { return QebActionVisitParentChildren(a, p); }

HRESULT XSActionDetail(XActionBase* a, XContainer*) {
  // Copied before the loop, because groups nested among the children replace m_pLinkedParent while
  // they are visited.
  XContainer* pGroup = a->m_pLinkedParent;
  if (pGroup == nullptr) return S_OK;
  QebArray* pChildren = static_cast<XInteriorNode*>(pGroup)->m_Children;
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i) {
    hr = QebActionVisit(a, XSListEntry(pChildren, i));
    if (hr < 0) return hr;
  }
  // The code of the last child, so a success code other than S_OK gets through, unlike in
  // QebActionVisitList.
  return hr;
}

HRESULT XSActionTraversalMask(XActionBase* a, XContainer* p) {
  // One shared bit is enough to go on: flags 0x6 with mask 0x4 visit the children, flags 0x3 with
  // mask 0x4 do not. A mask of 0 always blocks them.
  if ((a->GetFlags() & static_cast<XTraversalMask*>(p)->m_Mask) == 0) return S_OK;
  return QebActionContinueChildren(a, p);
}

HRESULT XSActionShape(XActionBase* a, XContainer* p) {
  auto* pShape = static_cast<XShape*>(p);
  // The shader comes first, so an action has seen its state before the geometry. A failing shader
  // does not keep the geometry from being visited.
  if (pShape->m_pShader != nullptr) QebActionVisit(a, pShape->m_pShader);
  return pShape->m_pGeometry != nullptr ? QebActionVisit(a, pShape->m_pGeometry) : S_OK;
}

// The skeleton goes before the children, and its failure keeps them from being visited.
HRESULT XSActionSkin(XActionBase* a, XContainer* p) {
  const HRESULT hr = XSActionVisitRef(a, p, "Skeleton");
  if (hr < 0) return hr;
  return QebActionCallClassMethod(a, p, &XInteriorNode::c_class);
}

HRESULT XSActionSimpleShader(XActionBase* a, XContainer* p) {
  auto* pShader = static_cast<XSimpleShader*>(p);
  const HRESULT hr = QebActionVisitList(a, pShader->m_Attributes, true);
  if (hr < 0) return hr;
  if (XSListCount(pShader->m_TextureStages) == 0) return hr;
  // Only the first texture stage is part of the default walk.
  return QebActionVisit(a, XSListEntry(pShader->m_TextureStages, 0));
}

HRESULT XSActionMultiShader(XActionBase* a, XContainer* p) {
  QebArray* pShaders = static_cast<XMultiShader*>(p)->m_Shaders;
  // Only the first shader is visited; an empty list is a success.
  return XSListCount(pShaders) != 0 ? QebActionVisit(a, XSListEntry(pShaders, 0)) : S_OK;
}

// Attributes, base texture and reflection texture are visited in that order, and a failure skips
// the rest.
HRESULT XSActionEnvironmentMapShader(XActionBase* a, XContainer* p) {
  HRESULT hr = QebActionVisitList(a, XSGetListField(p, "Attributes"), true);
  if (hr < 0) return hr;
  hr = XSActionVisitRef(a, p, "BaseTexture");
  if (hr < 0) return hr;
  return XSActionVisitRef(a, p, "ReflectionTexture");
}

HRESULT XSActionMultiTexShader(XActionBase* a, XContainer* p) {
  auto* pShader = static_cast<XMultiTexShader*>(p);
  HRESULT hr = QebActionVisitList(a, pShader->m_Attributes, true);
  if (hr < 0) return hr;
  hr = QebActionVisit(a, pShader->m_Layer1);
  if (hr < 0) return hr;
  return QebActionVisit(a, pShader->m_Layer2);
}

// All three lists are visited in full, unlike the single stage of XSActionSimpleShader, and the
// first failure ends the walk.
HRESULT XSActionSlShaderInstance(XActionBase* a, XContainer* p) {
  auto* pShader = static_cast<XSlShaderInstance*>(p);
  HRESULT hr = QebActionVisitList(a, pShader->m_Attributes, true);
  if (hr < 0) return hr;
  hr = QebActionVisitList(a, pShader->m_ShaderAttributes, true);
  if (hr < 0) return hr;
  return QebActionVisitList(a, pShader->m_TextureStages, true);
}

HRESULT XSActionNamedAttribute(XActionBase* a, XContainer* p) {
  return QebActionVisit(a, static_cast<XNamedAttribute*>(p)->m_pData);
}

HRESULT XSActionShaderLibraryFolder(XActionBase* a, XContainer* p) {
  return QebActionVisitList(a, XSGetListField(p, "Nodes"), true);
}

// A library shader refers to its instance through its one reference field.
HRESULT XSActionShaderLibraryShader(XActionBase* a, XContainer* p) {
  XContainer* pShader = XSGetRefField(p, "Shader");
  // The same method serves two library shader classes, so the second field name is tried when the
  // first gives nothing.
  if (pShader == nullptr) pShader = XSGetRefField(p, "ShaderInstance");
  if (pShader != nullptr) {
    // Held during the visit, so the shader survives even if the action clears the field that
    // refers to it.
    pShader->AddRef();
    QebActionVisit(a, pShader);
    pShader->Release();
  }
  return S_OK;
}

HRESULT XSActionNothing(XActionBase*, XContainer*) { return S_OK; }

HRESULT XSActionMultiTexFont(XActionBase* a, XContainer* p) {
  const HRESULT hr = QebActionVisitList(a, XSGetListField(p, "Attributes"), true);
  if (hr < 0) return hr;
  return QebActionVisitList(a, XSGetListField(p, "FontPages"), true);
}

HRESULT XSActionTextureRef(XActionBase* a, XContainer* p) { return XSActionVisitRef(a, p, "Texture"); }

// The five vertex sets are independent: empty ones are passed over, and a failure in one neither
// stops the others nor reaches the caller.
HRESULT XSActionGeoSet(XActionBase* a, XContainer* p) {
  auto* pSet = static_cast<XGeoSet*>(p);
  QebActionVisit(a, pSet->m_pCoordSet);
  QebActionVisit(a, pSet->m_pColorSet);
  QebActionVisit(a, pSet->m_pNormalSet);
  QebActionVisit(a, pSet->m_pTexCoordSet);
  QebActionVisit(a, pSet->m_pWeightSet);
  return S_OK;
}

HRESULT XSActionIndexedGeoSet(XActionBase* a, XContainer* p) {
  auto* pSet = static_cast<XIndexedGeoSet*>(p);
  // Without an index set the vertex sets are not visited either. A failing index set stops the
  // walk too, although failures among the vertex sets are ignored.
  if (pSet->m_pIndexSet == nullptr) return S_OK;
  const HRESULT hr = QebActionVisit(a, pSet->m_pIndexSet);
  if (hr < 0) return hr;
  return XSActionGeoSet(a, p);
}

// Index set first, then all the vertex data, with every result dropped.
HRESULT XSActionSlGeoSet(XActionBase* a, XContainer* p) {
  auto* pSet = static_cast<XSlGeoSet*>(p);
  QebActionVisit(a, pSet->m_pIndexSet);
  QebActionVisitList(a, pSet->m_VertexData, false);
  return S_OK;
}

// For lists whose entries do not depend on each other: each is visited, and the caller sees
// success whatever they return.
HRESULT XSActionListIgnoringCodes(XActionBase* a, XContainer* p, const char* pszField) {
  QebActionVisitList(a, XSGetListField(p, pszField), false);
  return S_OK;
}
HRESULT XSActionMultiTextureStage(XActionBase* a, XContainer* p) {
  return XSActionListIgnoringCodes(a, p, "TextureStages");
}
HRESULT XSActionTextureStage(XActionBase* a, XContainer* p) { return XSActionVisitRef(a, p, "TextureGen"); }
HRESULT XSActionMultiTexCoordSet(XActionBase* a, XContainer* p) {
  return XSActionListIgnoringCodes(a, p, "TexCoordSets");
}
HRESULT XSActionDisplayList(XActionBase* a, XContainer* p) {
  // A plain pointer list (not counted): its elements are read as they are,
  // every entry visited and failures passed over.
  QebArray* pList = static_cast<XDisplayList*>(p)->m_Children;
  const uint32_t uCount = pList ? pList->GetElementCount() : 0;
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < uCount; ++i) {
    // The raw elements are taken as IXUnknown pointers and turned into containers one at a time,
    // because XSListEntry expects a QebInterfaceArray.
    IXUnknown* pEntry = reinterpret_cast<IXUnknown* const*>(pList->GetElements())[i];
    if (pEntry == nullptr) continue;
    const HRESULT hrEntry = QebActionVisit(a, XContainerFromUnknown(pEntry));
    // Keeps the last failure, as QebActionVisitList does without bStop.
    if (hrEntry < 0) hr = hrEntry;
  }
  return hr;
}
HRESULT XSActionExternalReference(XActionBase* a, XContainer* p) {
  // A reference that has not been resolved holds null and is passed over; nothing is loaded here.
  return QebActionVisit(a, static_cast<XExternalReference*>(p)->m_pResolvedTarget);
}
HRESULT XSActionBinGroup(XActionBase* a, XContainer* p) {
  // Goes back through the action, so an action with its own XGroup method applies it to bin nodes
  // as well.
  return QebActionCallClassMethod(a, p, &XGroup::c_class);
}

HRESULT XSActionPlatformSelector(XActionBase* a, XContainer* p) {
  // The platform value is a set of bits, so a node marked for several platforms is visited as long
  // as the PC bit is among them.
  if ((static_cast<XPlatformSelector*>(p)->m_Platform & XPlatformSelector::kPlatformPC) == 0) return S_OK;
  return QebActionCallClassMethod(a, p, &XInteriorNode::c_class);
}

HRESULT XSActionContainerSelector(XActionBase* a, XContainer* p) {
  auto* pSel = static_cast<XContainerSelector*>(p);
  const uint32_t nChoice = pSel->m_CurrentChoice;
  const uint32_t nCount = XSListCount(pSel->m_Choices);
  QEB_ASSERT(nChoice < nCount);
  // Repeats the asserted condition, so that an index out of range shows nothing where the assert
  // does not halt. With three choices, 0 to 2 are valid.
  if (nChoice >= nCount) return S_OK;
  XContainer* pChoice = XSListEntry(pSel->m_Choices, nChoice);
  if (pChoice == nullptr) return S_OK;  // an empty choice shows nothing
  return QebActionVisit(a, pChoice);
}

// Differs from XSActionShape when there is no geometry: the shader's code is then the result. With
// geometry, the geometry's code replaces it.
HRESULT XSActionPsShape(XActionBase* a, XContainer* p) {
  auto* pShape = static_cast<XShape*>(p);
  HRESULT hr = S_OK;
  if (pShape->m_pShader != nullptr) hr = QebActionVisit(a, pShape->m_pShader);
  if (pShape->m_pGeometry != nullptr) hr = QebActionVisit(a, pShape->m_pGeometry);
  return hr;
}

HRESULT XSActionPsMultiShape(XActionBase* a, XContainer* p) {
  QebArray* pBatches = XSGetListField(p, "Batches");
  HRESULT hr = S_OK;
  // All batches are visited, and the result is the code of the last one, or S_OK for an empty
  // list.
  for (uint32_t i = 0; i < XSListCount(pBatches); ++i) hr = QebActionVisit(a, XSListEntry(pBatches, i));
  return hr;
}

HRESULT XSActionUniformProxy(XActionBase* a, XContainer* p) {
  QebActionVisit(a, static_cast<XUniformProxy*>(p)->m_Uniform);
  return S_OK;
}
HRESULT XSActionUniformInstance(XActionBase* a, XContainer* p) {
  QebActionVisit(a, static_cast<XUniformInstance*>(p)->m_Contents);
  return S_OK;
}

// Vertex data goes before the index set, the reverse of XSActionSlGeoSet.
HRESULT XSActionPsGeoSet(XActionBase* a, XContainer* p) {
  QebActionVisitList(a, XSGetListField(p, "VertexData"), false);
  QebActionVisit(a, XSGetRefField(p, "IndexSet"));
  return S_OK;
}

HRESULT XSActionPsGeoBatch(XActionBase* a, XContainer* p) {
  // The results of the uniforms are dropped; the geometry's code alone decides the outcome.
  QebActionVisitList(a, XSGetListField(p, "Uniforms"), false);
  return XSActionVisitRef(a, p, "Geometry");
}

// The visibility flags are one byte per geometry set; entries past a short
// flag array are not visited.
HRESULT XSActionPsMultiGeoSet(XActionBase* a, XContainer* p) {
  QebArray* pSets = XSGetListField(p, "Geosets");
  // Looked up directly, because XSGetListField accepts lists of container references only and
  // these are bytes.
  const XFieldDescriptor* pVisField = XSActionMethodsFindField(p, "Visibilities", true);
  QebArray* pVis = nullptr;
  if (pVisField != nullptr)
    std::memcpy(&pVis, reinterpret_cast<const uint8_t*>(p) + pVisField->GetOffset(), sizeof(pVis));
  const uint32_t count = XSListCount(pSets);
  const uint32_t visCount = pVis != nullptr ? pVis->GetElementCount() : 0;
  QEB_ASSERT((visCount == count) &&
             "Visibility array is not the same size as the geoset array in a MultiGeoSet");
  HRESULT hr = S_OK;
  for (uint32_t i = 0; i < count && i < visCount; ++i) {
    // Just the value 1 means visible. With three sets and the flags 1, 0 the first set is visited,
    // the second is hidden and the third has no flag.
    if (pVis->GetElements()[i] != 1) continue;
    hr = QebActionVisit(a, XSListEntry(pSets, i));
  }
  return hr;
}

HRESULT XSActionPsShaderPrototype(XActionBase* a, XContainer* p) {
  return XSActionListIgnoringCodes(a, p, "Programs");
}

HRESULT XSActionPsShaderInstance(XActionBase* a, XContainer* p) {
  XContainer* pPrototype = XSGetRefField(p, "Prototype");
  if (pPrototype != nullptr) {
    // Keeps the prototype alive during its visit, even if the action replaces the instance's
    // reference to it.
    pPrototype->AddRef();
    QebActionVisit(a, pPrototype);
    pPrototype->Release();
  }
  QebActionVisitList(a, XSGetListField(p, "Textures"), false);
  QebActionVisitList(a, XSGetListField(p, "Uniforms"), false);
  // The one step whose failure is reported; the prototype, textures and uniforms before it are
  // visited whatever they return.
  return QebActionVisitList(a, XSGetListField(p, "ShaderAttributes"), true);
}

HRESULT XSActionPsTextureReference(XActionBase* a, XContainer* p) {
  return XSActionVisitRef(a, p, "TextureMap");
}

// Transforms are sticky: a derived action that binds XCore or XMatrix still
// sees fresh matrices.
HRESULT XSActionTransform(XActionBase* a, XContainer* p) {
  // The refresh must come before the dispatch, so that the XMatrix method reads the new m_Matrix.
  // It costs little for an unchanged transform, which returns at once.
  QebTransformRefresh(static_cast<XMatrix*>(p));
  return QebActionCallClassMethod(a, p, &XMatrix::c_class);
}

// Pairs a class id with the method that serves it. Many methods cast the node without a check, so
// a row must name a class that fits its method. The row of nulls closes the table, and new rows
// belong above it.
const XActionMethodBinding kXActionMethods[] = {
    {&CLSID_XSceneFunc, &XSActionSceneFunc, 1, 0},
    {&CLSID_XInteriorNode, &QebActionInteriorNodeMethod, 1, 0},
    {&CLSID_XGroup, &QebActionVisitLinkedThenChildren, 1, 0},
    {&CLSID_XCore, &XSActionCore, 1, 0},
    {&CLSID_XSwitch, &XSActionSwitch, 1, 0},
    {&CLSID_XDetail, &XSActionDetail, 1, 0},
    {&CLSID_XTraversalMask, &XSActionTraversalMask, 1, 0},
    {&CLSID_XShape, &XSActionShape, 1, 0},
    {&CLSID_XSkin, &XSActionSkin, 1, 0},
    {&CLSID_XSimpleShader, &XSActionSimpleShader, 1, 0},
    {&CLSID_XMultiShader, &XSActionMultiShader, 1, 0},
    {&CLSID_XEnvironmentMapShader, &XSActionEnvironmentMapShader, 1, 0},
    {&CLSID_XMultiTexShader, &XSActionMultiTexShader, 1, 0},
    {&CLSID_XSlShaderInstance, &XSActionSlShaderInstance, 1, 0},
    {&CLSID_XNamedAttribute, &XSActionNamedAttribute, 1, 0},
    {&CLSID_XShaderLibraryFolder, &XSActionShaderLibraryFolder, 1, 0},
    {&CLSID_XShaderLibraryShader, &XSActionShaderLibraryShader, 1, 0},
    {&CLSID_XPsShaderLibraryShader, &XSActionShaderLibraryShader, 1, 0},
    {&CLSID_XShaderLibraryRedirect, &XSActionNothing, 1, 0},
    {&CLSID_XPsShaderLibraryRedirect, &XSActionNothing, 1, 0},
    {&CLSID_XMultiTexFont, &XSActionMultiTexFont, 1, 0},
    {&CLSID_XMultiTexFontPage, &XSActionTextureRef, 1, 0},
    {&CLSID_XTextureMap, &XSActionTextureRef, 1, 0},
    {&CLSID_XGeoSet, &XSActionGeoSet, 1, 0},
    {&CLSID_XIndexedGeoSet, &XSActionIndexedGeoSet, 1, 0},
    {&CLSID_XSlGeoSet, &XSActionSlGeoSet, 1, 0},
    {&CLSID_XFullScreenQuad, &QebActionNotImplemented, 1, 0},
    {&CLSID_XMultiTextureStage, &XSActionMultiTextureStage, 1, 0},
    {&CLSID_XTextureStage, &XSActionTextureStage, 1, 0},
    {&CLSID_XMultiTexCoordSet, &XSActionMultiTexCoordSet, 1, 0},
    {&CLSID_XDisplayList, &XSActionDisplayList, 1, 0},
    {&CLSID_XExternalReference, &XSActionExternalReference, 1, 0},
    {&CLSID_XBinSelector, &XSActionBinGroup, 1, 0},
    {&CLSID_XBinModifier, &XSActionBinGroup, 1, 0},
    {&CLSID_XPlatformSelector, &XSActionPlatformSelector, 1, 0},
    {&CLSID_XContainerSelector, &XSActionContainerSelector, 1, 0},
    {&CLSID_XPsShape, &XSActionPsShape, 1, 0},
    {&CLSID_XPsMultiShape, &XSActionPsMultiShape, 1, 0},
    {&CLSID_XUniformProxy, &XSActionUniformProxy, 1, 0},
    {&CLSID_XUniformInstance, &XSActionUniformInstance, 1, 0},
    {&CLSID_XPsGeoSet, &XSActionPsGeoSet, 1, 0},
    {&CLSID_XPsGeoBatch, &XSActionPsGeoBatch, 1, 0},
    {&CLSID_XPsMultiGeoSet, &XSActionPsMultiGeoSet, 1, 0},
    {&CLSID_XPsShaderPrototype, &XSActionPsShaderPrototype, 1, 0},
    {&CLSID_XPsShaderInstance, &XSActionPsShaderInstance, 1, 0},
    {&CLSID_XPsTextureReference, &XSActionPsTextureReference, 1, 0},
    {&CLSID_XDRLightSet, &XSActionNothing, 1, 0},
    {&CLSID_XDRBloodSet, &XSActionNothing, 1, 0},
    {&CLSID_XDRLightOverdrawSet, &XSActionNothing, 1, 0},
    {&CLSID_XLandscapeGeomSet, &XSActionNothing, 1, 0},
    {&CLSID_XDamageGeomSet, &XSActionNothing, 1, 0},
    {&CLSID_XWaterGeomSet, &XSActionNothing, 1, 0},
    {&CLSID_XGirderGeomSet, &XSActionNothing, 1, 0},
    {&CLSID_XTransform, &XSActionTransform, 2, 0},
    {&CLSID_XPivotTransform, &XSActionTransform, 2, 0},
    {&CLSID_XFullPivotTransform, &XSActionTransform, 2, 0},
    {&CLSID_XJointTransform, &XSActionTransform, 2, 0},
    {&CLSID_XViewPlaneAlignTransform, &XSActionTransform, 2, 0},
    {nullptr, nullptr, 0, 0},
};

// Names XAction as the class the table belongs to. The registry is given the address of this node,
// so it has to live as long as the program.
ComponentRegistryNode g_XActionMethodsNode = {
    nullptr, XActionClass::kMethodTable, nullptr, &CLSID_XAction, "XAction_Methods", nullptr, kXActionMethods,
    0};

}  // namespace

void XS_RegisterActionMethods() {
  static bool s_bRegistered = false;
  // Makes repeated calls harmless: the node is handed to the registry once.
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XActionMethodsNode);
}

// ---------------------------------------------------------------------------
// Reference slots
// ---------------------------------------------------------------------------

void XSCollectRefSlots(XContainer* pObject, std::vector<XSRefSlot>& slots) {
  // Emptied first, so a null object or one without a container class leaves no slots from an
  // earlier call.
  slots.clear();
  XContainerClass* pClass = pObject != nullptr ? pObject->GetContainerClass() : nullptr;
  if (pClass == nullptr) return;
  // Runs from the last field to the first: a size of 3 gives 2, 1, 0, and a size of 0 gives
  // nothing.
  for (uint32_t i = pClass->GetFieldListSize(); i-- > 0;) {
    const XFieldDescriptor* pField = pClass->GetFieldDescriptor(i);
    if (pField == nullptr || (pField->GetFlags() & kFieldObsolete) != 0) continue;
    if (pField->GetType() != &XCtr::ContainerTypeInfo::c_Instance) continue;
    if (!pField->IsMField()) {
      // Empty references are left out, so a slot names something that was set at the time. Slots
      // hold no reference and no pointer, only a field and an index.
      if (XSGetRefSlot(pObject, XSRefSlot{pField, 0}) != nullptr) slots.push_back(XSRefSlot{pField, 0});
      continue;
    }
    // List elements are recorded by position, so inserting or removing entries afterwards makes
    // the collected slots point at other elements.
    QebArray* pList = nullptr;
    std::memcpy(&pList, reinterpret_cast<const uint8_t*>(pObject) + pField->GetOffset(), sizeof(pList));
    for (uint32_t k = 0; k < XSListCount(pList); ++k)
      if (XSListEntry(pList, k) != nullptr) slots.push_back(XSRefSlot{pField, k});
  }
}

// The object must not be null, and the slot must come from a field of its class, as nothing here
// checks either. The result is borrowed; an element past the end of its list gives null.
XContainer* XSGetRefSlot(XContainer* pObject, const XSRefSlot& slot) {
  const uint8_t* pAddress = reinterpret_cast<const uint8_t*>(pObject) + slot.pField->GetOffset();
  if (slot.pField->IsMField()) {
    QebArray* pList = nullptr;
    std::memcpy(&pList, pAddress, sizeof(pList));
    return XSListEntry(pList, slot.uElement);
  }
  XContainer* pRef = nullptr;
  std::memcpy(&pRef, pAddress, sizeof(pRef));
  return pRef;
}

void XSSetRefSlot(XContainer* pObject, const XSRefSlot& slot, XContainer* pValue) {
  if (slot.pField->IsMField()) {
    // List entries are replaced through the field helper, which is given the object, the field's
    // offset and the element index.
    XMFImpl::SetInterface(pObject, slot.pField->GetOffset(),
                          pValue != nullptr ? static_cast<IXSerializable*>(pValue) : nullptr, slot.uElement);
    return;
  }
  uint8_t* pAddress = reinterpret_cast<uint8_t*>(pObject) + slot.pField->GetOffset();
  XContainer* pOld = nullptr;
  std::memcpy(&pOld, pAddress, sizeof(pOld));
  // The new value is counted before the old one is released. If both are the same object, or the
  // old one holds the last reference to the new, releasing first could destroy it.
  if (pValue != nullptr) pValue->AddRef();
  std::memcpy(pAddress, &pValue, sizeof(pValue));
  // Released last, when the field already holds the new value, so a destructor that runs here does
  // not find the old pointer in it.
  if (pOld != nullptr) pOld->Release();
}

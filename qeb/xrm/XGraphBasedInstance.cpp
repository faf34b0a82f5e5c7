/*
 * Ties a resource instance to the scene graph through a root group whose core is a transform.
 * BuildRootGroup has to succeed before the group can be hung in the layers of the scene script or
 * searched for nodes. Position, rotation and scale go straight to the transform while the instance
 * stands alone; with an owner or children they are composed into a matrix, which is applied and
 * handed down, and each child is made to recompose in turn. A child attached to a named node
 * follows a proxy hung there, whose transform is read from a small gathered scene. Children,
 * scenes, proxies and attach points lie in four parallel lists that share one index.
 * OnFinalRelease takes the group out of its recorded layers before letting go of it.
 */
#include "qeb/xrm/XGraphBasedInstance.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XGatherSceneAction.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XScene.h"
#include "qeb/xs/XSearchAction.h"
#include "qeb/xs/XSelector.h"

namespace XGraphBasedInstanceImpl {

// XMFImpl::AppendInterface and RemoveInterfaces take the child array by this byte offset within
// the node.
uint32_t ChildrenOffset() { return QEB_FIELD_OFFSET(XInteriorNode, m_Children); }

// Child arrays hold IXUnknown pointers made by this conversion. The pointer comparisons in the
// ordering methods rely on the same path through IXSerializable, since another base could give a
// different address for the same object.
IXUnknown* AsUnknown(XContainer* p) { return static_cast<IXSerializable*>(p); }

// Null for a null node as well as for a node without an array, so ChildCount gives 0 in both
// cases.
QebInterfaceArray* Children(XInteriorNode* pNode) {
  return pNode ? static_cast<QebInterfaceArray*>(pNode->m_Children) : nullptr;
}

uint32_t ChildCount(XInteriorNode* pNode) {
  QebInterfaceArray* p = Children(pNode);
  return p ? p->GetElementCount() : 0u;
}

// 0 with the position of the object among the node's children, or E_FAIL.
HRESULT IndexOfChild(XInteriorNode* pNode, XContainer* pChild, uint32_t* puIndex) {
  QebInterfaceArray* p = Children(pNode);
  if (!p || !pChild) return E_FAIL;
  return p->IndexOf(AsUnknown(pChild), puIndex);
}

// Takes out one entry and closes the gap. An object that is not a child leaves the array untouched
// and returns the failure of the search.
HRESULT RemoveChild(XInteriorNode* pNode, XContainer* pChild) {
  uint32_t uIndex = 0;
  const HRESULT hr = IndexOfChild(pNode, pChild, &uIndex);
  if (hr < 0) return hr;
  XMFImpl::RemoveInterfaces(pNode, ChildrenOffset(), uIndex, 1);
  return 0;
}

// Moves the child at uFrom to uTo; the children between shift by one.
void MoveChild(XInteriorNode* pNode, uint32_t uFrom, uint32_t uTo) {
  const uint32_t uCount = ChildCount(pNode);
  if (uFrom >= uCount || uTo >= uCount || uFrom == uTo) return;
  // The size stays the same; the call is made for the pointer to the elements it returns.
  uint8_t* pBytes = XMFImpl::Resize(&pNode->m_Children, uCount, sizeof(IXUnknown*), 0);
  if (!pBytes) return;
  auto* pp = reinterpret_cast<IXUnknown**>(pBytes);
  // The rotation permutes the pointers in place, so no reference count changes. With A B C D,
  // moving 0 to 2 gives B C A D, and moving 3 to 1 gives A D B C.
  if (uFrom < uTo)
    std::rotate(pp + uFrom, pp + uFrom + 1, pp + uTo + 1);
  else
    std::rotate(pp + uTo, pp + uFrom, pp + uFrom + 1);
}

// Copies the three rotation and scale rows; the translation in m41 to m43 is left as it was.
void SetRows(XMatrix43f& m, const XMatrix43f& rRows) {
  m.m11 = rRows.m11, m.m12 = rRows.m12, m.m13 = rRows.m13;
  m.m21 = rRows.m21, m.m22 = rRows.m22, m.m23 = rRows.m23;
  m.m31 = rRows.m31, m.m32 = rRows.m32, m.m33 = rRows.m33;
}

// Scales the row to length 1 and keeps its direction: (0, 3, 4) has length 5 and becomes (0, 0.6,
// 0.8). A zero row is left alone, which avoids dividing by zero.
void NormaliseRow(float& x, float& y, float& z) {
  const float fLength = std::sqrt(x * x + y * y + z * z);
  if (fLength > 0.0f) x /= fLength, y /= fLength, z /= fLength;
}

// The pointer is cleared before the release, so code that runs during the release already finds it
// null.
template <class T>
void ReleaseAndClear(T*& p) {
  if (p) {
    XContainer* pOld = p;
    p = nullptr;
    pOld->Release();
  }
}

// Splits the text at "," (no trimming) and calls the function per piece
// until it answers false.
template <class F>
void ForEachName(const char* pszNames, F&& f) {
  const char* p = pszNames;
  while (true) {
    const char* pEnd = std::strchr(p, ',');
    const size_t uLength = pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p);
    const XString strName(p, static_cast<uint32_t>(uLength));
    // The text "a,,b" gives "a", an empty piece and "b", and a trailing comma gives a last empty
    // piece. The piece lives for this one call, so the function must not keep the pointer.
    if (!f(strName.c_str()) || !pEnd) return;
    p = pEnd + 1;
  }
}

}  // namespace XGraphBasedInstanceImpl

using namespace XGraphBasedInstanceImpl;

// The count of living instances decides when the shared gather action can go.
XGraphBasedInstance::XGraphBasedInstance() { ++c_uConstructed; }

XGraphBasedInstance::~XGraphBasedInstance() {
  ReleaseAndClear(m_pRootGroup);
  for (uint32_t i = 0; i < m_AttachScenes.size(); ++i) ReleaseAttachEntry(i);
  --c_uConstructed;
  // The last instance gives back the gather action that HangProxy created; a later instance makes
  // a new one on demand.
  if (c_uConstructed == 0 && c_pGather) {
    XGatherSceneAction* p = c_pGather;
    c_pGather = nullptr;
    static_cast<IXAction*>(p)->Release();
  }
}

HRESULT XGraphBasedInstance::Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                                        bool bRealtime) {
  XResourceInstance::Initialise(pDescriptor, pszLayerNames, bRealtime);
  // In sync means that the node follows m_Position, m_Rotation and m_Scale, which lets
  // SetTransformValue skip a value that is already set. SetMatrix ends this state.
  m_bTransformInSync = 1;
  return 0;
}

// -- Scene script layers --------------------------------------------------------------------------

SceneLayer* XGraphBasedInstance::FindLayer(const char* pszName) {
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  const SceneScript* pScript = pGrm ? pGrm->GetSceneScript() : nullptr;
  return (pScript && pszName) ? pScript->FindLayer(pszName) : nullptr;
}

SceneLayer* XGraphBasedInstance::GetLayerAt(int32_t iIndex) {
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  const SceneScript* pScript = pGrm ? pGrm->GetSceneScript() : nullptr;
  // The sign is tested before the cast, because a negative index such as the end mark -1 would
  // turn into a huge unsigned number.
  if (!pScript || iIndex < 0 || static_cast<uint32_t>(iIndex) >= pScript->GetNumLayers()) return nullptr;
  return pScript->GetLayer(static_cast<uint32_t>(iIndex));
}

// Hangs the group in the layer without recording the index, so AttachRecordedLayers can call this
// while it walks m_Layers and the list does not grow.
HRESULT XGraphBasedInstance::AttachToLayerIndex(uint32_t uIndex) {
  SceneLayer* pLayer = GetLayerAt(static_cast<int32_t>(uIndex));
  if (!pLayer || !pLayer->GetGroup() || !m_pRootGroup) {
    QebAssertFailed(__FILE__, __LINE__, "uIndex < GetNumLayers()");
    return E_FAIL;
  }
  XMFImpl::AppendInterface(pLayer->GetGroup(), ChildrenOffset(), AsUnknown(m_pRootGroup));
  return 0;
}

// Hangs the present root group in the layers noted by AttachToLayer. The list is filled from the
// front and -1 ends it.
void XGraphBasedInstance::AttachRecordedLayers() {
  for (uint32_t i = 0; i < kSceneRefsMax && m_Layers[i] != -1; ++i)
    AttachToLayerIndex(static_cast<uint32_t>(m_Layers[i]));
}

HRESULT XGraphBasedInstance::AttachToLayer(const char* pszLayerName) {
  SceneLayer* pLayer = FindLayer(pszLayerName);
  if (!pLayer || !pLayer->GetGroup() || !m_pRootGroup) return E_FAIL;
  XMFImpl::AppendInterface(pLayer->GetGroup(), ChildrenOffset(), AsUnknown(m_pRootGroup));
  // The layer's index goes into the first free place, where AttachRecordedLayers and
  // OnFinalRelease look for it.
  uint32_t i = 0;
  while (i < kSceneRefsMax && m_Layers[i] != -1) ++i;
  if (i < kSceneRefsMax) {
    m_Layers[i] = pLayer->GetIndex();
  } else {
    QebAssertFailed(__FILE__, __LINE__, "i < kSceneRefsMax");
  }
  return 0;
}

HRESULT XGraphBasedInstance::DetachFromLayer(const char* pszLayerName) {
  SceneLayer* pLayer = FindLayer(pszLayerName);
  if (!pLayer) return E_FAIL;
  return RemoveChild(pLayer->GetGroup(), m_pRootGroup);
}

// Takes one layer name, not a list. The order is a position from 0 to the child count less one, so
// an empty layer fails for every order and the item access below has an array to read.
HRESULT XGraphBasedInstance::SetOrderInLayer(const char* pszLayerName, uint32_t uOrder) {
  if (pszLayerName && std::strchr(pszLayerName, ',') != nullptr)
    QebAssertFailed(__FILE__, __LINE__, "QebStrchr(layerName, ',') == NULL");
  SceneLayer* pLayer = FindLayer(pszLayerName);
  if (!pLayer) return E_FAIL;
  XGroup* pGroup = pLayer->GetGroup();
  const uint32_t uCount = ChildCount(pGroup);
  if (uOrder >= uCount) {
    QebAssertFailed(__FILE__, __LINE__, "uOrder < uCount");
    return E_FAIL;
  }
  // Already in place: this counts as success and saves the search.
  if (Children(pGroup)->GetItems()[uOrder] == AsUnknown(m_pRootGroup)) return 0;
  uint32_t uIndex = 0;
  const HRESULT hr = IndexOfChild(pGroup, m_pRootGroup, &uIndex);
  if (hr < 0) return hr;
  MoveChild(pGroup, uIndex, uOrder);
  return 0;
}

// Each name is tried even after a failure, and the result is that of the last one.
HRESULT XGraphBasedInstance::SetOrderInLayers(const char* pszLayerNames, uint32_t uOrder) {
  if (!pszLayerNames) return E_FAIL;
  HRESULT hr = E_FAIL;
  ForEachName(pszLayerNames, [&](const char* pszName) {
    hr = SetOrderInLayer(pszName, uOrder);
    return true;
  });
  return hr;
}

// The front is the end of the child list. The walk stops at the first layer that is unknown, empty
// or lacks the group, and moves made before that stay. Success needs at least one real move: if
// the group is already last in each layer, the answer is E_FAIL.
HRESULT XGraphBasedInstance::BringToFrontInLayers(const char* pszLayerNames) {
  if (!pszLayerNames) return E_FAIL;
  HRESULT hrFail = 0;
  bool bMoved = false;
  ForEachName(pszLayerNames, [&](const char* pszName) {
    SceneLayer* pLayer = FindLayer(pszName);
    if (!pLayer) {
      hrFail = E_FAIL;
      return false;
    }
    XGroup* pGroup = pLayer->GetGroup();
    const uint32_t uCount = ChildCount(pGroup);
    // Also keeps uCount - 1 below from wrapping round.
    if (uCount == 0) {
      hrFail = E_FAIL;
      return false;
    }
    if (Children(pGroup)->GetItems()[uCount - 1] == AsUnknown(m_pRootGroup)) return true;
    uint32_t uIndex = 0;
    const HRESULT hr = IndexOfChild(pGroup, m_pRootGroup, &uIndex);
    if (hr < 0) {
      hrFail = hr;
      return false;
    }
    MoveChild(pGroup, uIndex, uCount - 1);
    bMoved = true;
    return true;
  });
  if (hrFail < 0) return hrFail;
  return bMoved ? 0 : E_FAIL;
}

// -- Root group and transform -------------------------------------------------------------------

bool XGraphBasedInstance::BuildRootGroup(const char* pszName, bool bViewAligned) {
  ReleaseAndClear(m_pRootGroup);
  XGroup* pGroup = XSNewContainer<XGroup>();
  XTransform* pTransform =
      bViewAligned ? XSNewContainer<XViewPlaneAlignTransform>() : XSNewContainer<XTransform>();
  if (!pGroup || !pTransform) {
    ReleaseAndClear(pGroup);
    ReleaseAndClear(pTransform);
    return false;
  }
  pGroup->m_Name = pszName;
  m_Scale = XVector3f{1.0f, 1.0f, 1.0f};
  m_Position = XVector3f{};
  m_Rotation = XVector3f{};
  pTransform->SetTranslate(m_Position);
  pTransform->SetRotate(m_Rotation);
  pTransform->SetScale(m_Scale);
  pGroup->m_pCore = pTransform;  // the group keeps the creation reference
  m_pRootGroup = pGroup;
  return true;
}

// Null when there is no group, no core, or a core of another class. The Apply methods then do
// nothing and still return 0.
XTransform* XGraphBasedInstance::GetRootTransform() const {
  if (!m_pRootGroup || !m_pRootGroup->m_pCore) return nullptr;
  XCore* pCore = m_pRootGroup->m_pCore;
  return pCore->GetClass()->IsKindOf(&XTransform::c_class) ? static_cast<XTransform*>(pCore) : nullptr;
}

HRESULT XGraphBasedInstance::ApplyPosition(const XVector3f& v) {
  if (XTransform* p = GetRootTransform()) p->SetTranslate(v);
  return 0;
}

HRESULT XGraphBasedInstance::ApplyRotation(const XVector3f& v) {
  if (XTransform* p = GetRootTransform()) p->SetRotate(v);
  return 0;
}

HRESULT XGraphBasedInstance::ApplyScale(const XVector3f& v) {
  if (XTransform* p = GetRootTransform()) p->SetScale(v);
  return 0;
}

HRESULT XGraphBasedInstance::ApplyMatrix(const XMatrix43f& m) {
  if (XTransform* p = GetRootTransform()) {
    p->SetMatrix(m);
    p->ClearChanged();  // used as given, never rebuilt from the components
  }
  return 0;
}

HRESULT XGraphBasedInstance::GetNodeMatrix(XMatrix43f& rOut) {
  XTransform* p = GetRootTransform();
  if (!p) return E_FAIL;
  // A component set earlier may not have reached m_Matrix yet, so the transform is refreshed
  // before the matrix is copied.
  QebTransformRefresh(p);
  rOut = p->m_Matrix;
  return 0;
}

HRESULT XGraphBasedInstance::OnVisibilityChanged(bool bVisible) {
  // The flag says hidden, hence the negation.
  if (m_pRootGroup) m_pRootGroup->SetObjectFlag(XGroup::kObjectFlagHidden, !bVisible);
  return 0;
}

// Builds the matrix from the stored components and not from the node, so a matrix given to
// SetMatrix does not show here. The transform, if there is one, supplies the rotation order.
XMatrix43f XGraphBasedInstance::ComposeLocal() const {
  const XTransform* p = GetRootTransform();
  XMatrix43f m = BuildLocalMatrix(m_Rotation, m_Scale, m_Position);
  if (p) QebComposeTransform(m_Rotation, p->m_RotateOrder, m_Scale, m_Position, &m);
  return m;
}

// The matrix for children without an attach node. A part that is not inherited is replaced by its
// neutral value in this instance's own share; the owner's matrix is applied in full regardless.
// With translation alone inherited, position (5, 0, 0) and scale 2 give a move by 5 at scale 1,
// then the owner's matrix.
XMatrix43f XGraphBasedInstance::ComposeChildMatrix(const XMatrix43f& world) const {
  if (m_uInheritFlags == kInheritAll) return world;
  const XVector3f zero{};
  const XVector3f one{1.0f, 1.0f, 1.0f};
  const XTransform* p = GetRootTransform();
  const XVector3f& r = (m_uInheritFlags & kInheritRotation) ? m_Rotation : zero;
  const XVector3f& s = (m_uInheritFlags & kInheritScale) ? m_Scale : one;
  const XVector3f& t = (m_uInheritFlags & kInheritTranslation) ? m_Position : zero;
  XMatrix43f m = BuildLocalMatrix(r, s, t);
  if (p) QebComposeTransform(r, p->m_RotateOrder, s, t, &m);
  if (m_pOwner) m.SetProduct(m, m_ParentMatrix);
  return m;
}

// The matrix for a child on an attach node: the transform the gathered scene holds for its proxy,
// or identity if none is found. It is copied because the inherit flags then strip parts from it.
XMatrix43f XGraphBasedInstance::ProxyMatrix(uint32_t uChildIndex) const {
  XMatrix43f m = XMatrix43f::c_Identity;
  XScene* pScene = m_AttachScenes[uChildIndex];
  const XMatrix43f* pFound = nullptr;
  if (pScene &&
      pScene->GetProxyTransform(m_AttachProxies[uChildIndex], static_cast<XContainer*>(m_pRootGroup),
                                &pFound) >= 0 &&
      pFound)
    m = *pFound;
  if (!(m_uInheritFlags & kInheritTranslation)) m.m41 = m.m42 = m.m43 = 0.0f;
  // Rotation and scale share these rows, so dropping the rotation drops the scale as well.
  if (!(m_uInheritFlags & kInheritRotation)) SetRows(m, XMatrix43f::c_Identity);
  // Unit rows lose their scale but keep direction and sign: (-2, 0, 0) becomes (-1, 0, 0).
  if (!(m_uInheritFlags & kInheritScale)) {
    NormaliseRow(m.m11, m.m12, m.m13);
    NormaliseRow(m.m21, m.m22, m.m23);
    NormaliseRow(m.m31, m.m32, m.m33);
  }
  return m;
}

HRESULT XGraphBasedInstance::UpdateTransform() {
  const XMatrix43f local = ComposeLocal();
  XMatrix43f world = local;
  // Translation sits in the fourth row, so the local matrix is the left operand and the owner's
  // the right one.
  if (m_pOwner) world.SetProduct(local, m_ParentMatrix);
  // The root node gets its matrix before ProxyMatrix asks for the proxies that hang below it.
  const HRESULT hr = ApplyMatrix(world);
  const XMatrix43f child = ComposeChildMatrix(world);
  for (uint32_t i = 0; i < m_children.size(); ++i) {
    XResourceInstance* pChild = m_children[i];
    pChild->SetParentMatrix(m_AttachPoints[i] ? ProxyMatrix(i) : child);
    // The value is unchanged, so it has to be forced. Otherwise a child in sync would skip the
    // call and not pick up its new parent matrix. A child of this class with an owner runs
    // UpdateTransform itself, which carries the change down the tree.
    pChild->SetScale(pChild->GetScale(), true);
  }
  return hr;
}

// Refreshes one child after it is attached or after SetMatrix. Unlike UpdateTransform it leaves
// this instance's own node alone.
HRESULT XGraphBasedInstance::UpdateChildTransform(uint32_t uChildIndex) {
  if (uChildIndex >= m_children.size()) {
    QebAssertFailed(__FILE__, __LINE__, "uChildIndex < m_children.size()");
    return E_FAIL;
  }
  XMatrix43f m;
  if (m_AttachPoints[uChildIndex]) {
    m = ProxyMatrix(uChildIndex);
  } else {
    XMatrix43f own;
    // Without an owner the node's actual matrix is used, so one given to SetMatrix reaches the
    // children. With an owner the node normally holds the combined matrix, so the local one is
    // composed anew and the owner's is applied further down.
    if (m_pOwner)
      own = ComposeLocal();
    else
      GetNodeMatrix(own);
    m = own;
    if (m_uInheritFlags != kInheritAll) {
      const XVector3f zero{};
      const XVector3f one{1.0f, 1.0f, 1.0f};
      const XTransform* p = GetRootTransform();
      XMatrix43f rows = XMatrix43f::c_Identity;
      QebComposeTransform((m_uInheritFlags & kInheritRotation) ? m_Rotation : zero,
                          p ? p->m_RotateOrder : int32_t{kRotateOrderXYZ},
                          (m_uInheritFlags & kInheritScale) ? m_Scale : one, zero, &rows);
      // The rows are rebuilt from the stored components, while the translation stays that of the
      // matrix above. After a SetMatrix that moves by (1, 2, 3), with translation alone inherited,
      // the child gets identity rows and (1, 2, 3).
      SetRows(m, rows);
      if (!(m_uInheritFlags & kInheritTranslation)) m.m41 = m.m42 = m.m43 = 0.0f;
    }
    // An owned instance's own matrix is local: the parent's placement goes
    // on top, whatever the flags.
    if (m_pOwner) m.SetProduct(m, m_ParentMatrix);
  }
  XResourceInstance* pChild = m_children[uChildIndex];
  pChild->SetParentMatrix(m);
  // Forced for the same reason as in UpdateTransform: the position is unchanged, but the parent
  // matrix is new.
  pChild->SetPosition(pChild->GetPosition(), true);
  return 0;
}

// Common path of the three component setters. An equal value is skipped only while the node is in
// sync and the call is not forced. An instance with neither owner nor children passes the one
// component on; otherwise the whole matrix must be composed, because the owner or the children
// depend on it.
HRESULT XGraphBasedInstance::SetTransformValue(XVector3f& rField, const XVector3f& v, bool bForce,
                                               HRESULT (XGraphBasedInstance::*pfnApply)(const XVector3f&)) {
  if (m_bTransformInSync && !bForce && rField.x == v.x && rField.y == v.y && rField.z == v.z) return 0;
  rField = v;
  if (!m_pOwner && m_children.empty()) return (this->*pfnApply)(rField);
  return UpdateTransform();
}

HRESULT XGraphBasedInstance::SetPosition(const XVector3f& v, bool bForce) {
  return SetTransformValue(m_Position, v, bForce, &XGraphBasedInstance::ApplyPosition);
}

HRESULT XGraphBasedInstance::SetRotation(const XVector3f& v, bool bForce) {
  return SetTransformValue(m_Rotation, v, bForce, &XGraphBasedInstance::ApplyRotation);
}

HRESULT XGraphBasedInstance::SetScale(const XVector3f& v, bool bForce) {
  return SetTransformValue(m_Scale, v, bForce, &XGraphBasedInstance::ApplyScale);
}

// The matrix is applied as given, without the owner's matrix, and the stored components no longer
// describe the node. The children are refreshed one by one, since UpdateTransform would compose
// from the components and overwrite the matrix.
HRESULT XGraphBasedInstance::SetMatrix(const XMatrix43f& m) {
  m_bTransformInSync = 0;
  const HRESULT hr = ApplyMatrix(m);
  for (uint32_t i = 0; i < m_children.size(); ++i) UpdateChildTransform(i);
  return hr;
}

// -- Nodes and children ----------------------------------------------------------------------------

XNode* XGraphBasedInstance::FindNode(const char* pszName) {
  if (!pszName || !m_pRootGroup) return nullptr;
  XContainer* pResult = XSearchAction::FindNamed(m_pRootGroup, pszName);
  if (!pResult) return nullptr;
  if (!pResult->GetClass()->IsKindOf(&XNode::c_class)) {
    QebAssertFailed(__FILE__, __LINE__, "pObj->GetClass()->IsKindOf(&T::c_class)");
    return nullptr;
  }
  return static_cast<XNode*>(pResult);
}

XSceneCamera* XGraphBasedInstance::FindCamera(const char* pszName) {
  XNode* pNode = FindNode(pszName);
  if (!pNode) return nullptr;
  if (!pNode->GetClass()->IsKindOf(&XSceneCamera::c_class)) {
    QebAssertFailed(__FILE__, __LINE__, "pObj->GetClass()->IsKindOf(&T::c_class)");
    return nullptr;
  }
  return static_cast<XSceneCamera*>(pNode);
}

// Null both for an index out of range and for a child attached without a node name.
XInteriorNode* XGraphBasedInstance::GetAttachPoint(uint32_t uChildIndex) const {
  return uChildIndex < m_AttachPoints.size() ? m_AttachPoints[uChildIndex] : nullptr;
}

// Hangs a new proxy under the node and gathers the graph from the root group into a new scene,
// from which ProxyMatrix later reads. On success the caller receives one reference to each; on
// failure both outputs are null.
HRESULT XGraphBasedInstance::HangProxy(XInteriorNode* pPoint, XScene** ppScene, XProxy** ppProxy) {
  *ppScene = nullptr;
  *ppProxy = nullptr;
  if (!c_pGather) {
    IXUnknown* p = XGatherSceneAction::c_class.CreateInstance();
    if (!p) return E_FAIL;
    p->AddRef();
    c_pGather = static_cast<XGatherSceneAction*>(static_cast<IXAction*>(p));
  }
  IXUnknown* pSceneUnknown = XScene::c_class.CreateInstance();
  XProxy* pProxy = XSNewContainer<XProxy>();
  if (!pSceneUnknown || !pProxy) {
    ReleaseAndClear(pProxy);
    return E_FAIL;
  }
  // The scene from CreateInstance needs its reference added here, whereas XSNewContainer hands out
  // the proxy with one.
  pSceneUnknown->AddRef();
  // The proxy must be in the graph before the gather runs, or the scene would not contain it.
  XMFImpl::AppendInterface(pPoint, ChildrenOffset(), AsUnknown(pProxy));
  c_pGather->SetScene(static_cast<XScene*>(static_cast<IXScene*>(pSceneUnknown)));
  c_pGather->Apply(m_pRootGroup);
  // The action is shared by the instances, so it must not stay tied to this scene.
  c_pGather->SetScene(nullptr);
  *ppScene = static_cast<XScene*>(static_cast<IXScene*>(pSceneUnknown));
  *ppProxy = pProxy;
  return 0;
}

// Takes the proxy out of the graph; the reference held in the attach lists is given back by
// ReleaseAttachEntry.
HRESULT XGraphBasedInstance::UnhangProxy(XInteriorNode* pPoint, XProxy* pProxy) {
  return RemoveChild(pPoint, pProxy);
}

// A null or empty node name attaches the child to the instance as a whole, and its scene, proxy
// and point entries are null. A failed node search or hang returns before the lists change. The
// child must not be attached already.
HRESULT XGraphBasedInstance::AttachChild(XResourceInstance* pChild, const char* pszNodeName) {
  if (!pChild) return E_INVALIDARG;
  QEB_ASSERT(pChild->GetAttached() == false);
  XScene* pScene = nullptr;
  XProxy* pProxy = nullptr;
  XInteriorNode* pPoint = nullptr;
  if (pszNodeName && *pszNodeName) {
    XNode* pNode = FindNode(pszNodeName);
    if (!pNode) return E_FAIL;
    if (!pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) {
      QebAssertFailed(__FILE__, __LINE__, "pObj->GetClass()->IsKindOf(&XInteriorNode::c_class)");
      return E_FAIL;
    }
    pPoint = static_cast<XInteriorNode*>(pNode);
    if (HangProxy(pPoint, &pScene, &pProxy) < 0) return E_FAIL;
    // Taken after the proxy is hung, so a failed hang leaves no reference to give back.
    pPoint->AddRef();
  }
  m_AttachScenes.push_back(pScene);
  m_AttachProxies.push_back(pProxy);
  m_AttachPoints.push_back(pPoint);
  m_children.push_back(pChild);
  // The owner is set before the update, because a child of this class multiplies in its parent
  // matrix only when it has an owner.
  pChild->SetOwner(this);
  return UpdateChildTransform(static_cast<uint32_t>(m_children.size() - 1)) < 0 ? E_FAIL : 0;
}

// Gives back the references of one entry but leaves its place in the lists, so indices stay valid
// during a loop. The fields are nulled, so a second call on the entry does nothing.
void XGraphBasedInstance::ReleaseAttachEntry(uint32_t uIndex) {
  if (m_AttachScenes[uIndex]) static_cast<IXScene*>(m_AttachScenes[uIndex])->Release();
  m_AttachScenes[uIndex] = nullptr;
  ReleaseAndClear(m_AttachProxies[uIndex]);
  ReleaseAndClear(m_AttachPoints[uIndex]);
}

HRESULT XGraphBasedInstance::DetachChild(XResourceInstance* pChild) {
  auto it = std::find(m_children.begin(), m_children.end(), pChild);
  if (it == m_children.end()) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  const uint32_t uIndex = static_cast<uint32_t>(it - m_children.begin());
  // Must come before ReleaseAttachEntry, which clears the point and proxy needed here.
  if (m_AttachPoints[uIndex]) {
    const bool bRemoved = UnhangProxy(m_AttachPoints[uIndex], m_AttachProxies[uIndex]) >= 0;
    QEB_ASSERT(bRemoved);
  }
  ReleaseAttachEntry(uIndex);
  // The four lists are cut at the same index; missing one would pair later children with the wrong
  // proxies.
  m_AttachScenes.erase(m_AttachScenes.begin() + uIndex);
  m_AttachProxies.erase(m_AttachProxies.begin() + uIndex);
  m_AttachPoints.erase(m_AttachPoints.begin() + uIndex);
  m_children.erase(it);
  pChild->SetOwner(nullptr);
  // With children present the node was driven by a composed matrix. Once the instance stands alone
  // again, the setters pass single components to the transform, so it is given all three afresh.
  if (!m_pOwner && m_children.empty()) {
    ApplyPosition(m_Position);
    ApplyRotation(m_Rotation);
    ApplyScale(m_Scale);
  }
  return 0;
}

// -- Final release ---------------------------------------------------------------------------------

HRESULT XGraphBasedInstance::OnFinalRelease() {
  HRESULT hrAnswer = XResourceInstance::OnFinalRelease();
  for (uint32_t i = 0; i < kSceneRefsMax && m_Layers[i] != -1; ++i) {
    SceneLayer* pLayer = GetLayerAt(m_Layers[i]);
    const HRESULT hr = pLayer ? RemoveChild(pLayer->GetGroup(), m_pRootGroup) : E_FAIL;
    if (hr < 0) hrAnswer = hr;
  }
  ReleaseAndClear(m_pRootGroup);
  for (uint32_t i = 0; i < m_AttachScenes.size(); ++i) ReleaseAttachEntry(i);
  // Swapping with an empty vector also frees the storage. The destructor then finds no entries
  // left to release.
  std::vector<XScene*>().swap(m_AttachScenes);
  std::vector<XProxy*>().swap(m_AttachProxies);
  std::vector<XInteriorNode*>().swap(m_AttachPoints);
  return hrAnswer;
}

/*
 * Simplifies a graph by visiting each object with the function bound to its class in the method
 * table near the end. A function answers through fields of the action: a replacement object, a
 * flag that a node dissolved, a flag that a group's core can go. ProcessChildren reads the answer
 * after each child and then writes its own, so changes travel from the leaves to the root.
 * Transforms travel down in the current matrix, and the contents of dissolved nodes wait on the
 * move stack until their target is popped. Start must come before a walk, as it creates the cloner
 * and resets the walk's state.
 */
#include "qeb/xs/XFlattenAction.h"

#include "qeb/xbase/ComponentRegistry.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xs/XCloneAction.h"
#include "qeb/xs/XGeometry.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xs/XVertexDataSet.h"

static const QebClassInfo s_XFlattenActionInfo = {
    "XFlattenAction", 0, sizeof(XFlattenAction), &CLSID_XFlattenAction, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XFlattenAction::c_class(&s_XFlattenActionInfo, &XAction::c_class, &XActionCreate<XFlattenAction>,
                                     kCategoryAction, &XActionClass::RegisterActionClass);

namespace {

// The new object is counted before the old one is released, so storing the object already held
// cannot destroy it on the way. Passing null empties the slot.
template <class T, class V>
void XFlattenHold(T*& rSlot, V* p) {
  if (p != nullptr) p->AddRef();
  T* pOld = rSlot;
  rSlot = p;
  if (pOld != nullptr) pOld->Release();
}

XFlattenAction* XFlattenOf(XActionBase* a) { return static_cast<XFlattenAction*>(XAction::FromBase(a)); }

IXUnknown* XFlattenUnknown(XContainer* p) { return static_cast<IXSerializable*>(p); }

constexpr uint32_t kXFlattenChildren = QEB_FIELD_OFFSET(XInteriorNode, m_Children);

}  // namespace

// ---------------------------------------------------------------------------
// The action
// ---------------------------------------------------------------------------

XFlattenAction::~XFlattenAction() {
  // The vectors hold plain pointers, so each counted object is released by hand before clear().
  // Targets are not counted and are left alone.
  for (MoveEntry& entry : m_MoveStack)
    for (XContainer* p : entry.objects) p->Release();
  m_MoveStack.clear();
  XFlattenHold(m_pReplacement, static_cast<XContainer*>(nullptr));
  XFlattenHold(m_pCloner, static_cast<XCloneAction*>(nullptr));
  XFlattenHold(m_pGraphFilter, static_cast<IXUnknown*>(nullptr));
}

HRESULT XFlattenAction::Apply(XContainer* pRoot) {
  const uint32_t uBoth = kFlatten_Hierarchy | kFlatten_BakeTransforms;
  // With flags 3 the passes run with 2 and then 3. The order matters: a group that still has a
  // core is kept as a target, while one whose core the first pass dropped counts as a plain
  // interior node and can dissolve in the second.
  if ((m_uFlattenFlags & uBoth) == uBoth) {
    m_uFlattenFlags &= ~kFlatten_Hierarchy;
    const HRESULT hr = XAction::Apply(pRoot);
    // Put back before the result is checked, so a failed pass leaves the flags as the caller set
    // them.
    m_uFlattenFlags |= kFlatten_Hierarchy;
    if (hr < 0) return hr;
  }
  return XAction::Apply(pRoot);
}

HRESULT XFlattenAction::Start(XContainer*) {
  SetMatrix(&XMatrix43f::c_Identity);
  // Read and cleared by the first ProcessChildren of the walk, which takes its node for the root.
  m_bAtRoot = 1;
  m_bRemoveChild = 0;
  m_bDropCore = 0;
  SetReplacement(nullptr);
  for (MoveEntry& entry : m_MoveStack)
    for (XContainer* p : entry.objects) p->Release();
  m_MoveStack.clear();
  XCloneAction* pCloner = nullptr;
  if (IXUnknown* pObject = XCloneAction::c_class.CreateInstance())
    pCloner = static_cast<XCloneAction*>(static_cast<IXAction*>(pObject));
  if (pCloner != nullptr) pCloner->SetCloneMode(0);
  XFlattenHold(m_pCloner, pCloner);
  return S_OK;
}

// A replacement left over for the root is dropped, since nothing above could take it. The cloner
// stays until the next Start or the destructor.
HRESULT XFlattenAction::Finish(XContainer*) {
  for (MoveEntry& entry : m_MoveStack)
    for (XContainer* p : entry.objects) p->Release();
  m_MoveStack.clear();
  SetReplacement(nullptr);
  return S_OK;
}

HRESULT XFlattenAction::SetGraphFilter(IXUnknown* pFilter) {
  XFlattenHold(m_pGraphFilter, pFilter);
  return S_OK;
}

void XFlattenAction::SetReplacement(XContainer* p) { XFlattenHold(m_pReplacement, p); }

// The reference moves to the caller without a change of count, so a non-null result needs one
// Release.
XContainer* XFlattenAction::TakeReplacement() {
  XContainer* p = m_pReplacement;
  m_pReplacement = nullptr;
  return p;
}

// The address is kept, not the matrix, so the matrix must outlive its use here. Normals need the
// inverse transpose of the 3x3 part to stay perpendicular to their surface: a scale of 2 along x
// becomes 0.5 along x, with y and z unchanged.
void XFlattenAction::SetMatrix(const XMatrix43f* pMatrix) {
  m_pMatrix = pMatrix;
  XMatrix3f rotation = pMatrix->GetRotation();
  XMatrix3f inverse;
  inverse.SetInverse(rotation);
  m_NormalMatrix.SetTranspose(inverse);
}

// Needs the bake flag as well as a matrix outside the tolerance. Otherwise the position and
// direction functions report nothing and their sets stay shared.
bool XFlattenAction::MustBake() const {
  return (m_uFlattenFlags & kFlatten_BakeTransforms) != 0 && !m_pMatrix->IsIdentity(1e-9f);
}

// Callers write into the result, so a cloner that hands back the object itself counts as a
// failure, like a missing cloner or a failed Apply.
XContainer* XFlattenAction::CopyOf(XContainer* pObject) {
  XContainer* pCopy = nullptr;
  if (m_pCloner != nullptr && pObject != nullptr && m_pCloner->Apply(pObject) >= 0) pCopy = m_pCloner->GetResult();
  if (pCopy == pObject) pCopy = nullptr;  // shared, not copied
  QEB_ASSERT(pCopy != 0);
  if (pCopy != nullptr) pCopy->AddRef();
  return pCopy;
}

void XFlattenAction::PushTarget(XContainer* pTarget) { m_MoveStack.push_back(MoveEntry{{}, pTarget}); }

void XFlattenAction::PopTarget(XContainer* pInto) {
  QEB_ASSERT(m_MoveStack.size());
  if (m_MoveStack.empty()) return;
  MoveEntry entry = std::move(m_MoveStack.back());
  m_MoveStack.pop_back();
  if (pInto == nullptr) pInto = entry.pTarget;
  // Objects go to the end of the list in the order the walk found them. The stack's reference is
  // dropped after the append, so the object lives through the hand-over.
  for (XContainer* p : entry.objects) {
    XMFImpl::AppendInterface(pInto, kXFlattenChildren, XFlattenUnknown(p));
    p->Release();
  }
}

// Reads pNode's list throughout, while replacements go to pInto: the node itself at the root,
// otherwise a copy made on demand. Indices agree in both lists during the loop because removals
// wait until after it. A failing child ends the walk at once; replacements already placed in the
// root stay.
HRESULT XFlattenAction::ProcessChildren(XInteriorNode* pNode, bool bDissolve) {
  const bool bInPlace = m_bAtRoot != 0;
  // Cleared before the loop, because the calls for nodes below run inside it and must not take
  // their node for the root. The root cannot dissolve, having no parent to take its contents.
  m_bAtRoot = 0;
  if (bInPlace) bDissolve = false;
  XInteriorNode* pInto = pNode;
  XContainer* pCopy = nullptr;  // counted
  bool bCopyFailed = false;
  std::vector<uint32_t> removals;
  // Children appended while the list is walked (a target collecting what
  // a cycle below it moved) are not walked again.
  const uint32_t uCount = XSListCount(pNode->m_Children);
  for (uint32_t k = 0; k < uCount; ++k) {
    XContainer* pChild = XSListEntry(pNode->m_Children, k);
    if (pChild == nullptr) continue;
    // Replacing the entry in place may drop the list's reference, and pChild is still needed until
    // the end of this turn.
    pChild->AddRef();
    // An object with nothing to report leaves these fields untouched, so without the reset a
    // sibling's answer would be read again.
    m_bRemoveChild = 0;
    SetReplacement(nullptr);
    const HRESULT hr = QebActionVisit(this, pChild);
    if (hr < 0) {
      pChild->Release();
      SetReplacement(nullptr);
      if (pCopy != nullptr) pCopy->Release();
      return hr;
    }
    XContainer* pReplacement = TakeReplacement();
    if (pReplacement != nullptr) {
      if (bDissolve) {
        QEB_ASSERT(m_MoveStack.size());
        if (!m_MoveStack.empty()) {
          pReplacement->AddRef();
          m_MoveStack.back().objects.push_back(pReplacement);
        }
      } else {
        // The copy waits for the first replacement, so a node without one is not copied. A failed
        // copy is not tried again for later children.
        if (!bInPlace && pCopy == nullptr && !bCopyFailed) {
          // Without a copy to hold it the replacement cannot be placed:
          // this node stays as it was and the walk goes on.
          pCopy = CopyOf(pNode);
          if (pCopy != nullptr) pInto = static_cast<XInteriorNode*>(pCopy);
          bCopyFailed = pCopy == nullptr;
        }
        if (bInPlace || pCopy != nullptr)
          XMFImpl::SetInterface(pInto, kXFlattenChildren, XFlattenUnknown(pReplacement), k);
      }
      pReplacement->Release();
    } else if (bDissolve) {
      // A child that dissolved has already put its contents on the stack; adding it too would
      // bring them in twice.
      if (m_bRemoveChild == 0) {
        QEB_ASSERT(m_MoveStack.size());
        if (!m_MoveStack.empty()) {
          pChild->AddRef();
          m_MoveStack.back().objects.push_back(pChild);
        }
      }
    } else if (m_bRemoveChild != 0) {
      removals.push_back(k);
    }
    pChild->Release();
  }
  if (!bDissolve) {
    uint32_t uRemoved = 0;
    for (const uint32_t k : removals) {
      // Each removal moves later entries down by one. For A, B, C, D with removals 1 and 3, B goes
      // at index 1 and D at 3 - 1 = 2.
      if (k - uRemoved < XSListCount(pInto->m_Children)) XMFImpl::RemoveInterfaces(pInto, kXFlattenChildren, k - uRemoved, 1);
      ++uRemoved;
    }
  }
  // The answer is written after the loop, since the calls for nodes below use the same fields.
  // SetReplacement takes its own reference, so the local one is released.
  SetReplacement(pCopy);
  if (pCopy != nullptr) pCopy->Release();
  m_bRemoveChild = bDissolve ? 1 : 0;
  m_bCopyFailed = bCopyFailed ? 1 : 0;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Methods
// ---------------------------------------------------------------------------

namespace {

HRESULT XFlattenNothing(XActionBase*, XContainer*) { return S_OK; }

// A node met with an empty stack becomes the target; one met later dissolves into the top entry.
// Take a root holding A, N and D, where N holds the leaves B and C: B and C wait on the stack, N
// is removed at index 1, and the root ends as A, D, B, C.
HRESULT XFlattenInteriorNode(XActionBase* a, XContainer* p) {
  XFlattenAction* f = XFlattenOf(a);
  auto* pNode = static_cast<XInteriorNode*>(p);
  if ((f->m_uFlattenFlags & XFlattenAction::kFlatten_Hierarchy) == 0) return f->ProcessChildren(pNode, false);
  if (!f->m_MoveStack.empty()) return f->ProcessChildren(pNode, true);
  f->PushTarget(pNode);
  const HRESULT hr = f->ProcessChildren(pNode, false);
  // The contents go where the node now is: into its copy when it was copied.
  f->PopTarget(f->m_pReplacement);
  return hr;
}

// The core's function walks the group's children, finding the group through m_pLinkedParent. The
// group is pushed first, so contents dissolved below it stay under its transform.
HRESULT XFlattenGroup(XActionBase* a, XContainer* p) {
  XFlattenAction* f = XFlattenOf(a);
  auto* pGroup = static_cast<XGroup*>(p);
  if (pGroup->m_pCore == nullptr) return XFlattenInteriorNode(a, p);
  a->m_pLinkedParent = pGroup;
  f->m_bDropCore = 0;
  f->m_bCopyFailed = 0;
  f->PushTarget(pGroup);
  XCore* pCore = pGroup->m_pCore;
  pCore->AddRef();
  const HRESULT hr = QebActionVisit(a, pCore);
  pCore->Release();
  f->PopTarget(f->m_pReplacement);
  // A group whose children could not be baked into a copy keeps its
  // transform: the geometry below it is still in the group's space.
  if (f->m_bCopyFailed != 0) f->m_bDropCore = 0;
  f->m_bCopyFailed = 0;
  if (f->m_bDropCore != 0) {
    // The replacement is a copy of this group, so the cast holds, and clearing the copy's core
    // leaves the original its transform.
    XGroup* pOwner = f->m_pReplacement != nullptr ? static_cast<XGroup*>(f->m_pReplacement) : pGroup;
    XCore* pOld = pOwner->m_pCore;
    pOwner->m_pCore = nullptr;
    if (pOld != nullptr) pOld->Release();
    f->m_bDropCore = 0;
  }
  return hr;
}

// A core other than a transform: the group's children, kept.
HRESULT XFlattenCore(XActionBase* a, XContainer*) {
  XContainer* pGroup = a->m_pLinkedParent;
  if (pGroup == nullptr) return S_OK;
  // The matrix is not changed, so transforms from above go on applying below this core.
  return XFlattenOf(a)->ProcessChildren(static_cast<XInteriorNode*>(pGroup), false);
}

HRESULT XFlattenTransformCore(XActionBase* a, XContainer* p) {
  XFlattenAction* f = XFlattenOf(a);
  // Read before the walk, since groups further down overwrite m_pLinkedParent.
  XContainer* pGroup = a->m_pLinkedParent;
  if (pGroup == nullptr) return S_OK;
  auto* pMatrix = static_cast<XMatrix*>(p);
  const bool bKeep = (pMatrix->GetObjectFlags() & 0x08) != 0 || (pGroup->GetObjectFlags() & 0x08) != 0;
  const XMatrix43f* pSaved = f->GetMatrix();
  // Below a kept core the matrix starts again at the identity, so data there is baked up to this
  // core and not through it.
  XMatrix43f below = XMatrix43f::c_Identity;
  if (!bKeep) below.SetProduct(pMatrix->m_Matrix, *pSaved);
  f->SetMatrix(&below);
  const HRESULT hr = f->ProcessChildren(static_cast<XInteriorNode*>(pGroup), false);
  // The action holds the address of a local matrix, so the old one goes back before any return,
  // errors included. This also recomputes the normal matrix.
  f->SetMatrix(pSaved);
  if (hr < 0) return hr;
  // Set after the children succeeded, for XFlattenGroup to act on. A pass without the bake flag
  // leaves transforms in place.
  if (!bKeep && (f->m_uFlattenFlags & XFlattenAction::kFlatten_BakeTransforms) != 0) f->m_bDropCore = 1;
  return S_OK;
}

// A selector is kept whatever the flags and is a target itself, so what dissolves below it stays
// under it instead of moving to an outer target.
HRESULT XFlattenSelector(XActionBase* a, XContainer* p) {
  XFlattenAction* f = XFlattenOf(a);
  f->PushTarget(p);
  const HRESULT hr = f->ProcessChildren(static_cast<XInteriorNode*>(p), false);
  f->PopTarget(f->m_pReplacement);
  return hr;
}

// Dispatches the object and takes what it reports (counted, or null).
XContainer* XFlattenVisitForReplacement(XActionBase* a, XContainer* pObject) {
  XFlattenAction* f = XFlattenOf(a);
  f->SetReplacement(nullptr);
  f->m_bRemoveChild = 0;
  if (pObject == nullptr) return nullptr;
  pObject->AddRef();
  // The result is not passed on: an E_FAIL from XFlattenCannotBake reaches the caller as a null
  // replacement.
  QebActionVisit(a, pObject);
  pObject->Release();
  // Cleared so that the list holding the shape or geometry set does not take this as an order to
  // remove it.
  f->m_bRemoveChild = 0;
  return f->TakeReplacement();
}

template <class T>
void XFlattenStore(T*& rSlot, XContainer* p) {
  XFlattenHold(rSlot, static_cast<T*>(p));
}

HRESULT XFlattenShape(XActionBase* a, XContainer* p) {
  XFlattenAction* f = XFlattenOf(a);
  auto* pShape = static_cast<XShape*>(p);
  // Each result is taken out of the action before the next visit clears the field, and carries a
  // reference released at the end.
  XContainer* pShader = XFlattenVisitForReplacement(a, pShape->m_pShader);
  XContainer* pGeometry = XFlattenVisitForReplacement(a, pShape->m_pGeometry);
  if (pGeometry != nullptr && !pGeometry->GetClass()->IsKindOf(&XGeometry::c_class)) {
    pGeometry->Release();
    pGeometry = nullptr;
  }
  if (pShader != nullptr || pGeometry != nullptr) {
    // New parts go into a copy, which becomes the shape's own answer to its parent; the original
    // keeps its old parts.
    if (XContainer* pCopy = f->CopyOf(p)) {
      auto* pShapeCopy = static_cast<XShape*>(pCopy);
      if (pShader != nullptr) XFlattenStore(pShapeCopy->m_pShader, pShader);
      if (pGeometry != nullptr) XFlattenStore(pShapeCopy->m_pGeometry, pGeometry);
      f->SetReplacement(pCopy);
      pCopy->Release();
    }
  }
  if (pShader != nullptr) pShader->Release();
  if (pGeometry != nullptr) pGeometry->Release();
  return S_OK;
}

// The replacement only when it is of the slot's kind.
XContainer* XFlattenOfKind(XContainer* p, const QebClass* pKind) {
  if (p != nullptr && !p->GetClass()->IsKindOf(pKind)) {
    p->Release();
    return nullptr;
  }
  return p;
}

HRESULT XFlattenGeoSet(XActionBase* a, XContainer* p) {
  XFlattenAction* f = XFlattenOf(a);
  auto* pSet = static_cast<XGeoSet*>(p);
  XContainer* pCoords = XFlattenOfKind(XFlattenVisitForReplacement(a, pSet->m_pCoordSet), &XCoordSet::c_class);
  XContainer* pNormals = XFlattenOfKind(XFlattenVisitForReplacement(a, pSet->m_pNormalSet), &XNormalSet::c_class);
  // When both are null nothing was baked below, and the set stays shared without a copy.
  if (pCoords != nullptr || pNormals != nullptr) {
    if (XContainer* pCopy = f->CopyOf(p)) {
      auto* pSetCopy = static_cast<XGeoSet*>(pCopy);
      if (pCoords != nullptr) XFlattenStore(pSetCopy->m_pCoordSet, pCoords);
      if (pNormals != nullptr) XFlattenStore(pSetCopy->m_pNormalSet, pNormals);
      f->SetReplacement(pCopy);
      pCopy->Release();
    }
  }
  if (pCoords != nullptr) pCoords->Release();
  if (pNormals != nullptr) pNormals->Release();
  return S_OK;
}

// The kinds of stream a shader geometry set may have baked, in the order of
// the method table.
const QebClass* XFlattenStreamKind(XContainer* p, uint32_t* puKind) {
  // The index doubles as the slot in XFlattenSlGeoSet: 0 positions, 1 normals, 2 binormals, 3
  // tangents. Null or another class gives null and leaves *puKind alone.
  const QebClass* const kKinds[] = {&XCoord3fSet::c_class, &XNormal3fSet::c_class, &XBinormal3fSet::c_class,
                                    &XTangent3fSet::c_class};
  for (uint32_t i = 0; i < 4; ++i)
    if (p != nullptr && p->GetClass()->IsKindOf(kKinds[i])) {
      *puKind = i;
      return kKinds[i];
    }
  return nullptr;
}

HRESULT XFlattenSlGeoSet(XActionBase* a, XContainer* p) {
  XFlattenAction* f = XFlattenOf(a);
  auto* pSet = static_cast<XSlGeoSet*>(p);
  XContainer* apKept[4] = {nullptr, nullptr, nullptr, nullptr};  // counted
  const uint32_t uCount = XSListCount(pSet->m_VertexData);
  for (uint32_t i = 0; i < uCount; ++i) {
    XContainer* pStream = XSListEntry(pSet->m_VertexData, i);
    uint32_t uKind = 0;
    const QebClass* pKind = XFlattenStreamKind(pStream, &uKind);
    if (pKind == nullptr) continue;
    XContainer* pReplacement = XFlattenOfKind(XFlattenVisitForReplacement(a, pStream), pKind);
    if (apKept[uKind] != nullptr) apKept[uKind]->Release();
    apKept[uKind] = pReplacement;
  }
  if (apKept[0] != nullptr || apKept[1] != nullptr) {
    IXUnknown* pObject = XSlGeoSet::c_class.CreateInstance();
    if (pObject != nullptr) {
      auto* pNew = static_cast<XSlGeoSet*>(XContainerFromUnknown(pObject));
      pNew->AddRef();
      // The index set can be shared because baking keeps the number and order of the vertices.
      XFlattenHold(pNew->m_pIndexSet, pSet->m_pIndexSet);
      pNew->m_PrimitiveCount = pSet->m_PrimitiveCount;
      for (uint32_t i = 0; i < uCount; ++i) {
        XContainer* pStream = XSListEntry(pSet->m_VertexData, i);
        uint32_t uKind = 0;
        if (XFlattenStreamKind(pStream, &uKind) != nullptr && apKept[uKind] != nullptr) pStream = apKept[uKind];
        // A null entry is appended as null, so each stream keeps its place in the list.
        XMFImpl::AppendInterfaceOrNull(pNew, QEB_FIELD_OFFSET(XSlGeoSet, m_VertexData),
                                       pStream != nullptr ? XFlattenUnknown(pStream) : nullptr);
      }
      f->SetReplacement(pNew);
      pNew->Release();
    }
  }
  for (XContainer* pKept : apKept)
    if (pKept != nullptr) pKept->Release();
  return S_OK;
}

HRESULT XFlattenPositions(XActionBase* a, XContainer* p) {
  XFlattenAction* f = XFlattenOf(a);
  if (!f->MustBake()) return S_OK;
  auto* pSource = static_cast<XCoord3fSet*>(p);
  // Results go into a new set, and the source stays as it is. With a translation of (5, 0, 0) the
  // point (1, 2, 3) is stored as (6, 2, 3).
  XCoord3fSet* pNew = XSNewContainer<XCoord3fSet>();
  if (pNew == nullptr) return S_OK;
  const uint32_t n = XSListCount(pSource->m_Coord);
  auto* pTo = reinterpret_cast<XVector3f*>(XMFImpl::Resize(&pNew->m_Coord, n, sizeof(XVector3f), XMFImpl::kDiscard));
  // A null from Resize is a failure unless the list is empty; an empty list still gets an empty
  // replacement.
  if (pTo != nullptr || n == 0) {
    const auto* pFrom = reinterpret_cast<const XVector3f*>(pSource->m_Coord->GetElements());
    const XMatrix43f& m = *f->GetMatrix();
    for (uint32_t i = 0; i < n; ++i) pTo[i] = m.TransformPoint(pFrom[i]);
    f->SetReplacement(pNew);
  }
  pNew->Release();
  return S_OK;
}

// Serves the three direction sets, which all keep their vectors in m_Normal. The 3x3 matrix
// carries no translation. Null means failure, while an absent or empty source gives an empty set.
template <class T>
XContainer* XFlattenNewDirections(const QebArray* pFrom, const XMatrix3f& m) {
  T* pNew = XSNewContainer<T>();
  if (pNew == nullptr) return nullptr;
  const uint32_t n = pFrom != nullptr ? pFrom->GetElementCount() : 0;
  auto* pTo = reinterpret_cast<XVector3f*>(XMFImpl::Resize(&pNew->m_Normal, n, sizeof(XVector3f), XMFImpl::kDiscard));
  if (pTo == nullptr && n != 0) {
    pNew->Release();
    return nullptr;
  }
  const auto* pVectors = n != 0 ? reinterpret_cast<const XVector3f*>(pFrom->GetElements()) : nullptr;
  for (uint32_t i = 0; i < n; ++i) pTo[i] = pVectors[i] * m;
  return pNew;
}

HRESULT XFlattenDirections(XActionBase* a, XContainer* p) {
  XFlattenAction* f = XFlattenOf(a);
  if (!f->MustBake()) return S_OK;
  XContainer* pNew = nullptr;
  // The new set must have the source's kind, because the geometry set functions discard a
  // replacement that does not fit the slot.
  const QebClass* pClass = p->GetClass();
  if (pClass->IsKindOf(&XNormal3fSet::c_class))
    pNew = XFlattenNewDirections<XNormal3fSet>(static_cast<XNormal3fSet*>(p)->m_Normal, f->m_NormalMatrix);
  else if (pClass->IsKindOf(&XBinormal3fSet::c_class))
    pNew = XFlattenNewDirections<XBinormal3fSet>(static_cast<XBinormal3fSet*>(p)->m_Normal, f->m_NormalMatrix);
  else if (pClass->IsKindOf(&XTangent3fSet::c_class))
    pNew = XFlattenNewDirections<XTangent3fSet>(static_cast<XTangent3fSet*>(p)->m_Normal, f->m_NormalMatrix);
  if (pNew != nullptr) {
    f->SetReplacement(pNew);
    pNew->Release();
  }
  return S_OK;
}

// Other coordinate and normal forms cannot be baked.
HRESULT XFlattenCannotBake(XActionBase*, XContainer*) {
  QEB_ASSERT(false);
  return E_FAIL;
}

// XMatrix has a row apart from XCore because its function changes the current matrix. The null row
// closes the list.
const XActionMethodBinding kXFlattenActionMethods[] = {
    {&CLSID_XNode, &XFlattenNothing, 1, 0},
    {&CLSID_XInteriorNode, &XFlattenInteriorNode, 1, 0},
    {&CLSID_XGroup, &XFlattenGroup, 1, 0},
    {&CLSID_XCore, &XFlattenCore, 1, 0},
    {&CLSID_XLightScope, &XFlattenCore, 1, 0},
    {&CLSID_XMatrix, &XFlattenTransformCore, 1, 0},
    {&CLSID_XBinSelector, &XFlattenSelector, 1, 0},
    {&CLSID_XBinModifier, &XFlattenSelector, 1, 0},
    {&CLSID_XPlatformSelector, &XFlattenSelector, 1, 0},
    {&CLSID_XShape, &XFlattenShape, 1, 0},
    {&CLSID_XGeoSet, &XFlattenGeoSet, 1, 0},
    {&CLSID_XSlGeoSet, &XFlattenSlGeoSet, 1, 0},
    {&CLSID_XCoord3fSet, &XFlattenPositions, 1, 0},
    {&CLSID_XNormal3fSet, &XFlattenDirections, 1, 0},
    {&CLSID_XBinormal3fSet, &XFlattenDirections, 1, 0},
    {&CLSID_XTangent3fSet, &XFlattenDirections, 1, 0},
    {&CLSID_XCoordSet, &XFlattenCannotBake, 1, 0},
    {&CLSID_XNormalSet, &XFlattenCannotBake, 1, 0},
    {nullptr, nullptr, 0, 0},
};

ComponentRegistryNode g_XFlattenActionMethodsNode = {nullptr, XActionClass::kMethodTable, nullptr,
                                                     &CLSID_XFlattenAction, "XFlattenAction_Methods", nullptr,
                                                     kXFlattenActionMethods, 0};

}  // namespace

void XS_RegisterFlattenMethods() {
  static bool s_bRegistered = false;
  if (s_bRegistered) return;
  s_bRegistered = true;
  ComponentRegistry::Register(&g_XFlattenActionMethodsNode);
}

/*
 * Searches a mesh's node graph depth first for a name, multiplying matrices on the way down, and
 * then carries points through the result and a placement. Translation sits in m41 to m43 and the
 * local matrix is the left factor, so each product names the inner transform first. The methods
 * share no state. A rest matrix does not depend on the placement, so one found by
 * FindRestTransform can serve WorldPosition for many placements.
 */
#include "game/render/MeshLocator.h"

#include <cstring>

#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"

namespace MeshLocatorLocal {

// Deeper than any mesh we author; a graph that goes on (a cycle in a bad
// file) is cut off rather than followed.
constexpr uint32_t kMaxDepth = 64;

// The group's own transform: a composed transform from its parts (pivots
// left out), any other matrix core as it stands, none as identity.
XMatrix43f CoreMatrix(const XGroup* pGroup) {
  XMatrix43f m;
  XCore* pCore = pGroup->m_pCore;
  if (pCore == nullptr || !pCore->GetClass()->IsKindOf(&XMatrix::c_class)) return m;
  // When the parts cannot be composed, control falls through to the stored matrix; the class test
  // above makes that cast valid.
  if (pCore->GetClass()->IsKindOf(&XTransform::c_class)) {
    const auto* pMove = static_cast<const XTransform*>(pCore);
    if (QebComposeTransform(pMove->m_Rotate, pMove->m_RotateOrder, pMove->m_Scale, pMove->m_Translate, &m))
      return m;
  }
  return static_cast<const XMatrix*>(pCore)->m_Matrix;
}

}  // namespace MeshLocatorLocal

XMatrix43f MeshLocator::NodeMatrix(XNode* pNode) {
  if (pNode == nullptr || !pNode->GetClass()->IsKindOf(&XGroup::c_class)) return XMatrix43f::c_Identity;
  return MeshLocatorLocal::CoreMatrix(static_cast<const XGroup*>(pNode));
}

XMeshDescriptor* MeshLocator::FindMesh(const char* pszResource) {
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  if (pGrm == nullptr || pszResource == nullptr || *pszResource == '\0') return nullptr;
  XBaseResourceDescriptor* pDescriptor = pGrm->FindDescriptor(pszResource);
  if (pDescriptor == nullptr || !pDescriptor->GetClass()->IsKindOf(&XMeshDescriptor::c_class)) return nullptr;
  return static_cast<XMeshDescriptor*>(pDescriptor);
}

// A node is tested before its children, so the first match in list order wins when names repeat,
// and the root itself can match. With plain translations, a root at x = 1 and a child at x = 2
// give the child m41 = 3.
bool MeshLocator::Walk(XNode* pNode, const char* pszName, const XMatrix43f& mAbove, XMatrix43f& rOut,
                       uint32_t uDepth) {
  if (pNode == nullptr || uDepth > MeshLocatorLocal::kMaxDepth) return false;
  XMatrix43f mHere;
  mHere.SetProduct(NodeMatrix(pNode), mAbove);
  if (std::strcmp(pNode->m_Name.c_str(), pszName) == 0) {
    rOut = mHere;
    return true;
  }
  if (!pNode->GetClass()->IsKindOf(&XInteriorNode::c_class)) return false;
  QebArray* pChildren = static_cast<XInteriorNode*>(pNode)->m_Children;
  for (uint32_t i = 0; i < XSListCount(pChildren); ++i) {
    XContainer* pChild = XSListEntry(pChildren, i);
    // Entries that are not nodes are skipped. Each child receives mHere, so siblings do not add to
    // one another's transform.
    if (pChild != nullptr && pChild->GetClass()->IsKindOf(&XNode::c_class) &&
        Walk(static_cast<XNode*>(pChild), pszName, mHere, rOut, uDepth + 1))
      return true;
  }
  return false;
}

// An empty name is refused because it would match the first unnamed node.
bool MeshLocator::FindRestTransform(const XMeshDescriptor* pMesh, const char* pszNode, XMatrix43f& rOut) {
  if (pMesh == nullptr || pszNode == nullptr || *pszNode == '\0') return false;
  return Walk(pMesh->GetGraphRootNode(), pszNode, XMatrix43f::c_Identity, rOut, 0);
}

bool MeshLocator::FindRestTransform(const char* pszResource, const char* pszNode, XMatrix43f& rOut) {
  return FindRestTransform(FindMesh(pszResource), pszNode, rOut);
}

XMatrix43f MeshLocator::PlacementMatrix(const Placement& placement) {
  XMatrix43f m;
  // If composing fails, the placement keeps its scale and position and loses only the rotation.
  if (!QebComposeTransform(placement.vRotation, kRotateOrderXYZ, placement.vScale, placement.vPosition, &m)) {
    m.SetScale(placement.vScale.x, placement.vScale.y, placement.vScale.z);
    m.m41 = placement.vPosition.x;
    m.m42 = placement.vPosition.y;
    m.m43 = placement.vPosition.z;
  }
  return m;
}

// Rest transform first, then placement: a node at x = 1, scaled by 2 and placed at x = 5, lands at
// 7.
XVector3f MeshLocator::WorldPosition(const Placement& placement, const XMatrix43f& mRest, const XVector3f& vLocal) {
  XMatrix43f m;
  m.SetProduct(mRest, PlacementMatrix(placement));
  return m.TransformPoint(vLocal);
}

// Gives the node's origin, as no local point is passed. The inputs are copied before afOut is
// written, so afOut may be one of the input arrays.
void MeshLocator::WorldPosition(const float afPosition[3], const float afRotation[3], const float afScale[3],
                                const XMatrix43f& mRest, float afOut[3]) {
  Placement place;
  place.vPosition = XVector3f{afPosition[0], afPosition[1], afPosition[2]};
  place.vRotation = XVector3f{afRotation[0], afRotation[1], afRotation[2]};
  place.vScale = XVector3f{afScale[0], afScale[1], afScale[2]};
  const XVector3f v = WorldPosition(place, mRest);
  afOut[0] = v.x;
  afOut[1] = v.y;
  afOut[2] = v.z;
}

// A mesh of locator groups for tests of what hangs at locators: each group
// lies at its offset below the root or below a group named before it, and
// the mesh carries the named clips, one second each.
#pragma once

#include <cstring>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

struct LocatorTestNode {
  const char* pszName;
  XVector3f v;
  const char* pszParent = nullptr;  // the root when null
};

// A mesh of that graph (its root group, taken over) and clip library (none
// when null).
inline QebPtr<XMeshDescriptor> MeshOfGraph(const char* pszName, XGroup* pRoot, XAnimClipLibrary* pClips = nullptr) {
  QebPtr<XGraphSet> pSet = new XGraphSet();
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pRoot)), pszName);
  pRoot->Release();
  if (pClips != nullptr) pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips), pszName);
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId(pszName);
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);
  return pMesh;
}

inline QebPtr<XMeshDescriptor> LocatorTestMesh(const char* pszName, const std::vector<LocatorTestNode>& nodes,
                                               const std::vector<const char*>& clips = {}) {
  XGroup* pRoot = XSNewContainer<XGroup>();
  pRoot->m_Name = pszName;
  std::vector<std::pair<const char*, XGroup*>> made;
  for (const LocatorTestNode& n : nodes) {
    XInteriorNode* pParent = pRoot;
    for (const auto& [pszMade, pGroup] : made)
      if (n.pszParent != nullptr && std::strcmp(pszMade, n.pszParent) == 0) pParent = pGroup;
    XGroup* pGroup = XSNewContainer<XGroup>();
    pGroup->m_Name = n.pszName;
    XTransform* pMove = XSNewContainer<XTransform>();
    pMove->SetTranslate(n.v);
    pGroup->m_pCore = pMove;
    XMFImpl::AppendInterface(pParent, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pGroup)));
    pGroup->Release();
    made.emplace_back(n.pszName, pGroup);
  }
  QebPtr<XAnimClipLibrary> pClips;
  if (!clips.empty()) {
    pClips = new XAnimClipLibrary();
    pClips->SetAttributeCount(1);
    for (const char* pszClip : clips) pClips->AddClip(XAnimClipInfo{pszClip, 1.0f}, nullptr);
    pClips->Optimise();
  }
  return MeshOfGraph(pszName, pRoot, pClips.Get());
}

// The engine-object item's test mesh: "Mesh.Zarn", a body with a node
// "Arm" and the clips "Walk" (1.5 s, moves the arm), "Wave" (0.5 s, moves
// the arm) and "Jump" (0.5 s, still: it holds the arm at one height, keyed
// with flat tangents).
#pragma once

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

namespace vi2qebtest {

inline QebPtr<XMeshDescriptor> MakeClipMesh() {
  XGroup* pBody = XSNewContainer<XGroup>();
  pBody->m_Name = "Body";
  XGroup* pArm = XSNewContainer<XGroup>();
  pArm->m_Name = "Arm";
  pArm->m_pCore = XSNewContainer<XTransform>();  // the group keeps the creation reference
  XMFImpl::AppendInterface(pBody, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pArm)));
  pArm->Release();
  QebPtr<XGraphSet> pSet = new XGraphSet();
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pBody)), "Zarn");
  pBody->Release();
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetAttributeCount(1);
  *pClips->GetAttribute(0) =
      XAnimAttribute{"Arm", static_cast<uint8_t>(XTransform::c_class.FindField("Translate")->GetIndex()), 1, 0x01};
  XAnimChannelArray* pChannels = nullptr;
  pClips->AddClip(XAnimClipInfo{"Walk", 1.5f}, &pChannels);
  (*pChannels)[0].uFlags = XAnimChannelRecord::kMustContribute;
  (*pChannels)[0].keys = {XAnimKey{0.0f, 3.0f, 1.0f, 4.0f, 1.0f, 4.0f}, XAnimKey{1.5f, 9.0f, 1.0f, 4.0f, 1.0f, 4.0f}};
  pClips->AddClip(XAnimClipInfo{"Jump", 0.5f}, &pChannels);
  (*pChannels)[0].uFlags = XAnimChannelRecord::kMustContribute;
  (*pChannels)[0].keys = {XAnimKey{0.0f, 2.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                          XAnimKey{0.5f, 2.0f, 1.0f, 0.0f, 1.0f, 0.0f}};
  pClips->AddClip(XAnimClipInfo{"Wave", 0.5f}, &pChannels);
  (*pChannels)[0].uFlags = XAnimChannelRecord::kMustContribute;
  (*pChannels)[0].keys = {XAnimKey{0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f},
                          XAnimKey{0.5f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f}};
  pClips->Optimise();
  pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Clips");
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId("Mesh.Zarn");
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);
  return pMesh;
}

}  // namespace vi2qebtest

// A mesh ready for paper-clip baking, for the tools' benchmarks and fuzz
// targets: a body of pieces (each moved by its own transform), skeletal
// clips of the given lengths (no curves) and a flip-book library whose
// nodes the paper conversion would have set up, with the names given.
#pragma once

#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XSAnimContainers.h"

namespace test_support {

struct PaperMesh {
  QebPtr<XMeshDescriptor> pMesh;
  XPaperClipLibrary* pLibrary = nullptr;  // the mesh's graph set holds it
};

inline PaperMesh MakePaperMesh(const std::vector<std::string>& pieces, const std::vector<float>& clipLengths,
                               const std::vector<std::string>& nodes, int32_t iAxis) {
  XGroup* pBody = XSNewContainer<XGroup>();
  pBody->m_Name = "Body";
  for (size_t i = 0; i < pieces.size(); ++i) {
    XGroup* pPiece = XSNewContainer<XGroup>();
    pPiece->m_Name = pieces[i].c_str();
    auto* pMove = XSNewContainer<XTransform>();
    pMove->SetTranslate(XVector3f{static_cast<float>(i), 1.0f, static_cast<float>(i % 7)});
    pPiece->m_pCore = pMove;  // the group keeps the creation reference
    XMFImpl::AppendInterface(pBody, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pPiece)));
    pPiece->Release();
  }
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetClipCount(static_cast<uint32_t>(clipLengths.size()));
  for (uint32_t c = 0; c < clipLengths.size(); ++c) {
    pClips->GetClipInfo(c)->name = ("Clip" + std::to_string(c)).c_str();
    pClips->GetClipInfo(c)->fLength = clipLengths[c];
  }
  pClips->Optimise();
  auto* pLibrary = XSNewContainer<XPaperClipLibrary>();
  pLibrary->m_Status = kPaperLib_NodesComplete;
  pLibrary->m_Axis = iAxis;
  pLibrary->m_NumNodes = static_cast<uint32_t>(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) {
    auto* pNode = XSNewContainer<XPaperNode>();
    pNode->m_Name = nodes[i].c_str();
    pNode->m_TextureFrameID = static_cast<uint8_t>(i * 37u);
    XMFImpl::AppendInterface(pLibrary, QEB_FIELD_OFFSET(XPaperClipLibrary, m_PaperNodes),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pNode)));
    pNode->Release();
  }
  QebPtr<XGraphSet> pSet = new XGraphSet();
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pBody)), "Body");
  pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Clips");
  pSet->AddGraph(&GUID_MeshPaperClipLibrary, static_cast<IXSerializable*>(static_cast<XContainer*>(pLibrary)),
                 "PaperClipLibrary");
  pBody->Release();
  pLibrary->Release();
  PaperMesh made;
  made.pMesh = new XMeshDescriptor();
  made.pMesh->SetResourceId("Paper.Mesh");
  made.pMesh->SetGraphSet(pSet);
  made.pMesh->CopyFrom(made.pMesh);
  made.pLibrary = pLibrary;
  return made;
}

}  // namespace test_support

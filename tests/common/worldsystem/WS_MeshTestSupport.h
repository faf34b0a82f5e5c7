// Meshes for the world's mesh tests: a mesh resource made as a bundle
// would hold it, with the shape its creation callback gives it.
#pragma once

#include <gtest/gtest.h>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

namespace wstest {

// A mesh of that name: a root group (given a shape by the callback when one
// is given), a "Go" clip and, with a fog shader, one shape whose
// "UI_Trans_Emis_PQX" shader holds the two fog uniforms.
inline QebPtr<XMeshDescriptor> WaterTestMesh(const char* pszName, XResourceCallback pfnShape, bool bFogShader) {
  QebPtr<XGraphSet> pSet = new XGraphSet();
  XGroup* pRoot = XSNewContainer<XGroup>();
  pRoot->m_Name = pszName;
  if (bFogShader) {
    auto* pShader = XSNewContainer<XPsShaderInstance>();
    pShader->m_Name = "UI_Trans_Emis_PQX";
    for (const char* pszUniform : {"FogcolorColor", "FogparamsColor"}) {
      auto* pUniform = XSNewContainer<XUniformVector4f>();
      pUniform->m_Name = pszUniform;
      auto* pBound = XSNewContainer<XUniformInstance>();
      pBound->m_Contents = pUniform;  // the instance keeps the creation reference
      XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                               static_cast<IXSerializable*>(static_cast<XContainer*>(pBound)));
      pBound->Release();
    }
    XShape* pShape = XSNewContainer<XShape>();
    pShape->m_pShader = pShader;  // the shape keeps the creation reference
    XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
    pShape->Release();
  }
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pRoot)), pszName);
  pRoot->Release();
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetAttributeCount(1);
  pClips->AddClip(XAnimClipInfo{"Go", 10.0f}, nullptr);
  pClips->Optimise();
  pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Clips");
  if (pfnShape) {
    EXPECT_EQ(pfnShape(static_cast<IXGraphSet*>(pSet.Get())), 0);
  }
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId(pszName);
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);
  return pMesh;
}

}  // namespace wstest

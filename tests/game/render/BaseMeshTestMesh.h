// A mesh with clips for the BaseMesh tests: a root group holding "Lid", a
// group placed by a transform, and clips "Base" (1 s, holds Lid's x at 2:
// the idle clip), "Jump" (0.5 s, still) and "Walk" (1.5 s, raises Lid's y
// from 0 to 3); a fourth, still clip of 2 s when pszStillClip names one.
// A shaded mesh also holds the shape "Skin" drawn by the platform shader
// "SkinShader" with the float uniforms "Team" and "Glow" and the colour
// uniform "Tint".
#pragma once

#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XMeshDescriptor.h"
#include "qeb/xrm/XMeshInstance.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XMatrix.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XPsShaderInstance.h"
#include "qeb/xs/XUniform.h"
#include "qeb/xsanim/XAnimClipLibrary.h"

inline void BaseMeshTestAddSkin(XGroup* pBody) {
  XShape* pShape = XSNewContainer<XShape>();
  pShape->m_Name = "Skin";
  auto* pShader = XSNewContainer<XPsShaderInstance>();
  pShader->m_Name = "SkinShader";
  auto uniform = [&](XUniform* pUniform, const char* pszUniform) {
    pUniform->m_Name = pszUniform;
    auto* pInstance = XSNewContainer<XUniformInstance>();
    pInstance->m_Contents = pUniform;  // the instance keeps the creation reference
    XMFImpl::AppendInterface(pShader, QEB_FIELD_OFFSET(XPsShaderInstance, m_Uniforms),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pInstance)));
    pInstance->Release();
  };
  uniform(XSNewContainer<XUniformFloat>(), "Team");
  uniform(XSNewContainer<XUniformFloat>(), "Glow");
  uniform(XSNewContainer<XUniformVector4f>(), "Tint");
  pShape->m_pShader = pShader;  // the shape keeps the creation reference
  XMFImpl::AppendInterface(pBody, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pShape)));
  pShape->Release();
}

inline QebPtr<XMeshDescriptor> BaseMeshTestClipMesh(const char* pszName, const char* pszStillClip = nullptr,
                                                   bool bShaded = false) {
  QebPtr<XGraphSet> pSet = new XGraphSet();
  XGroup* pBody = XSNewContainer<XGroup>();
  XGroup* pLid = XSNewContainer<XGroup>();
  pLid->m_Name = "Lid";
  pLid->m_pCore = XSNewContainer<XTransform>();  // the group keeps the creation reference
  XMFImpl::AppendInterface(pBody, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(static_cast<XContainer*>(pLid)));
  pLid->Release();
  if (bShaded) BaseMeshTestAddSkin(pBody);
  pSet->AddGraph(&GUID_MeshRootNode, static_cast<IXSerializable*>(static_cast<XContainer*>(pBody)), pszName);
  pBody->Release();
  const auto uTranslate = static_cast<uint8_t>(XTransform::c_class.FindField("Translate")->GetIndex());
  QebPtr<XAnimClipLibrary> pClips = new XAnimClipLibrary();
  pClips->SetAttributeCount(2);
  *pClips->GetAttribute(0) = XAnimAttribute{"Lid", uTranslate, 0, 0x01};
  *pClips->GetAttribute(1) = XAnimAttribute{"Lid", uTranslate, 1, 0x01};
  XAnimChannelArray* pChannels = nullptr;
  pClips->AddClip(XAnimClipInfo{"Walk", 1.5f}, &pChannels);
  (*pChannels)[1].uFlags = XAnimChannelRecord::kMustContribute;
  (*pChannels)[1].keys = {XAnimKey{0.0f, 0.0f, 1.0f, 2.0f, 1.0f, 2.0f},
                          XAnimKey{1.5f, 3.0f, 1.0f, 2.0f, 1.0f, 2.0f}};
  pClips->AddClip(XAnimClipInfo{"Jump", 0.5f}, nullptr);
  pClips->AddClip(XAnimClipInfo{"Base", 1.0f}, &pChannels);
  (*pChannels)[0].uFlags = XAnimChannelRecord::kMustContribute;
  (*pChannels)[0].keys = {XAnimKey{0.0f, 2.0f, 1.0f, 0.0f, 1.0f, 0.0f}};
  if (pszStillClip != nullptr) pClips->AddClip(XAnimClipInfo{pszStillClip, 2.0f}, nullptr);
  pClips->Optimise();
  pSet->AddGraph(&GUID_MeshClipLibrary, static_cast<IXAnimClipLibrary*>(pClips.Get()), "Clips");
  QebPtr<XMeshDescriptor> pMesh = new XMeshDescriptor();
  pMesh->SetResourceId(pszName);
  pMesh->SetGraphSet(pSet);
  pMesh->CopyFrom(pMesh);
  return pMesh;
}

// The translation of the instance's own "Lid".
inline const XVector3f& BaseMeshTestLidOf(XMeshInstance* pInstance) {
  XInteriorNode* pCopy = pInstance->GetAnimatedNode();
  IXUnknown* pLid = static_cast<QebInterfaceArray*>(pCopy->m_Children)->GetItems()[0];
  return static_cast<XTransform*>(static_cast<XGroup*>(XContainerFromUnknown(pLid))->m_pCore)->m_Translate;
}

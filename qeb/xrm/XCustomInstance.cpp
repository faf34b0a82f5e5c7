#include "qeb/xrm/XCustomInstance.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xrm/XCustomDescriptor.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCloneAction.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xs/XShader.h"

namespace {

uint32_t XCustomInstanceChildrenOffset() { return QEB_FIELD_OFFSET(XInteriorNode, m_Children); }

uint32_t XCustomInstanceChildCount(const XInteriorNode* pNode) {
  return pNode && pNode->m_Children ? pNode->m_Children->GetElementCount() : 0u;
}

// A copy of the whole graph below the node, shaders shared; one reference
// for the caller, or null when it cannot be made.
XNode* XCustomInstanceCopy(XNode* pSource) {
  IXUnknown* pUnknown = XCloneAction::c_class.CreateInstance();
  if (!pUnknown) return nullptr;
  pUnknown->AddRef();
  auto* pClone = static_cast<XCloneAction*>(static_cast<IXAction*>(pUnknown));
  pClone->SetCloneMode(2);
  pClone->AddShareClass(&XShader::c_class);
  XNode* pCopy = nullptr;
  if (pClone->Apply(pSource) >= 0) {
    XContainer* pResult = pClone->GetResult();
    if (pResult && pResult->GetClass()->IsKindOf(&XNode::c_class)) {
      pCopy = static_cast<XNode*>(pResult);
      pCopy->AddRef();
    }
  }
  pUnknown->Release();
  return pCopy;
}

}  // namespace

XCustomInstance::XCustomInstance() { ++c_uConstructed; }

XCustomInstance::~XCustomInstance() {
  QEB_ASSERT(m_uRefs == 0);
  --c_uConstructed;
}

HRESULT XCustomInstance::Initialise(XBaseResourceDescriptor* pDescriptor, const char* pszLayerNames,
                                    bool bRealtime) {
  // 1.
  XGraphBasedInstance::Initialise(pDescriptor, pszLayerNames, bRealtime);
  QEB_ASSERT(pDescriptor != 0);
  if (!pDescriptor) return E_FAIL;
  QEB_ASSERT(pDescriptor->GetType() == kRDT_Custom);
  QEB_ASSERT(pDescriptor->IsLoaded());
  if (!pDescriptor->GetClass()->IsKindOf(&XCustomDescriptor::c_class)) return E_FAIL;
  auto* pCustom = static_cast<XCustomDescriptor*>(pDescriptor);
  SetDescriptor(pCustom);

  // 2. The descriptor's object, or a copy of it for this instance alone.
  XNode* pObject = pCustom->GetCustomObject();
  m_bOwnsCopy = 0;
  if (pObject) {
    if (pCustom->m_uFlags & XCustomDescriptor::kFlagCopyPerInstance) {
      pObject = XCustomInstanceCopy(pObject);
      // A graph that cannot be copied is not shared in its place: the
      // instance then shows nothing.
      QEB_ASSERT(pObject != 0);
      m_bOwnsCopy = pObject ? 1 : 0;
    } else {
      pObject->AddRef();
    }
  }

  // 3.
  const XString strName = XString("Instance-C-") + pCustom->GetId();
  if (!BuildRootGroup(strName.c_str(), false)) {
    if (pObject) pObject->Release();
    return E_FAIL;
  }
  // 4.
  if (pObject) {
    XMFImpl::AppendInterface(m_pRootGroup, XCustomInstanceChildrenOffset(),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pObject)));
    pObject->Release();
  }
  // 5.
  AttachRecordedLayers();
  // 6.
  SetVisibleBit(true);
  m_pOwner = nullptr;
  m_bTransformInSync = 1;
  ++c_uInitialised;
  return 0;
}

HRESULT XCustomInstance::Update(float) { return 0; }

uint8_t XCustomInstance::GetSectionId() const { return m_pDescriptor ? m_pDescriptor->GetSectionId() : 0; }

XNode* XCustomInstance::GetCustomNode() const {
  const uint32_t uNumChildren = XCustomInstanceChildCount(m_pRootGroup);
  if (uNumChildren == 0) return nullptr;
  QEB_ASSERT(uNumChildren == 1);
  XContainer* pChild = XSListEntry(m_pRootGroup->m_Children, 0);
  return pChild && pChild->GetClass()->IsKindOf(&XNode::c_class) ? static_cast<XNode*>(pChild) : nullptr;
}

HRESULT XCustomInstance::SetCustomNode(XNode* pNode) {
  if (!m_pRootGroup) return E_FAIL;
  if (pNode) pNode->AddRef();  // the node may be a child already
  const uint32_t uCount = XCustomInstanceChildCount(m_pRootGroup);
  if (uCount) XMFImpl::RemoveInterfaces(m_pRootGroup, XCustomInstanceChildrenOffset(), 0, uCount);
  if (pNode) {
    XMFImpl::AppendInterface(m_pRootGroup, XCustomInstanceChildrenOffset(),
                             static_cast<IXSerializable*>(static_cast<XContainer*>(pNode)));
    pNode->Release();
  }
  return 0;
}

XCustomInstance* XCustomInstance::FromCallbackTarget(IXUnknown* pTarget) {
  if (!pTarget) return nullptr;
  // Every other object (a descriptor, a graph set) answers for its
  // identity; a resource instance answers for no interface at all.
  void* pOther = nullptr;
  if (SUCCEEDED(pTarget->QueryInterface(IID_IXUnknown, &pOther))) {
    if (pOther) static_cast<IXUnknown*>(pOther)->Release();
    return nullptr;
  }
  auto* pInstance = static_cast<XResourceInstance*>(static_cast<IXResourceInstance*>(pTarget));
  return pInstance->GetResourceType() == kRDT_Custom ? static_cast<XCustomInstance*>(pInstance) : nullptr;
}

HRESULT XCustomInstance::OnFinalRelease() {
  const HRESULT hr = XGraphBasedInstance::OnFinalRelease();
  XGraphicalResourceManager::FreeReleasedInstance(this);
  return hr;
}

HRESULT XCustomInstance::FreeToPool() {
  // The descriptor is let go here rather than at the next Initialise: an
  // idle pooled instance must not keep an unloaded descriptor (and its
  // custom object) alive.
  ReturnToDescriptor();
  m_bOwnsCopy = 0;
  --c_uInitialised;
  return 0;
}

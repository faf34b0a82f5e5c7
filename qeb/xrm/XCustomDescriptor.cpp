/*
 * Saves, loads and resolves the descriptor of a custom resource and passes instance work on to the
 * shared pool. SerialiseIn or CopyFrom fills the fields, Load turns table indices into callbacks
 * and a custom value, and PostLoad then runs the init callback. The instance callback is handed to
 * the pooled creation, and the release callback runs from OnInstanceReleased. ReleaseData drops
 * the custom object and the loaded state but keeps the resolved callbacks.
 */
#include "qeb/xrm/XCustomDescriptor.h"

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xrm/XCustomInstance.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XNode.h"

static const QebClassInfo s_XCustomDescriptorInfo = {"XCustomDescriptor",
                                                     0,
                                                     sizeof(XCustomDescriptor),
                                                     &CLSID_XCustomDescriptor,
                                                     &g_XrmUnit,
                                                     0,
                                                     0,
                                                     0,
                                                     nullptr,
                                                     nullptr};
// The descriptor records stand alone (each is its own base), as the base
// descriptor's does.
QebClass XCustomDescriptor::c_class(&s_XCustomDescriptorInfo, &XCustomDescriptor::c_class,
                                    &QebCreateTracked<XCustomDescriptor>, kCategoryObject, nullptr);

// Setting null gives back the reference held on the custom object, if there is one.
XCustomDescriptor::~XCustomDescriptor() { SetCustomObject(nullptr); }

HRESULT XCustomDescriptor::SerialiseOut(IXObjectOutputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseOut(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->WriteUint32(m_uCustomVersion, "CustomDescVersion", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_uFlags, "Flags", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt8(-1, "SceneIndex", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt32(m_iInitCallbackIndex, "InitCallbackIndex", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt32(m_iInstanceCallbackIndex, "InitInstCallbackIndex", false);
  // Only a version-2 stream holds the release index; an older version
  // written again must read back with the same fields.
  if (SUCCEEDED(hr) && m_uCustomVersion >= 2)
    hr = pStream->WriteInt32(m_iReleaseCallbackIndex, "DeleteInstCallbackIndex", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt32(m_iCustomDataIndex, "CustomDataIndex", false);
  // Any success code is flattened to 0; a failure is passed on as it came, and the writes after it
  // were skipped.
  return FAILED(hr) ? hr : 0;
}

HRESULT XCustomDescriptor::SerialiseIn(IXObjectInputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseIn(pStream);
  if (FAILED(hr)) return hr;
  // Read only to step over the field; the value is not kept.
  int8_t iSceneIndex = -1;
  // Read into the member, not a local, so that writing the descriptor again uses the layout it was
  // read with.
  hr = pStream->ReadUint32(&m_uCustomVersion, "CustomDescVersion");
  QEB_ASSERT(FAILED(hr) || m_uCustomVersion == kCurrentVersion);  // reported, still read
  if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&m_uFlags, "Flags");
  if (SUCCEEDED(hr)) hr = pStream->ReadInt8(&iSceneIndex, "SceneIndex");
  if (SUCCEEDED(hr)) hr = pStream->ReadInt32(&m_iInitCallbackIndex, "InitCallbackIndex");
  if (SUCCEEDED(hr)) hr = pStream->ReadInt32(&m_iInstanceCallbackIndex, "InitInstCallbackIndex");
  // A version 1 stream goes straight from InitInstCallbackIndex to CustomDataIndex. The release
  // index then keeps its earlier value, which is -1 on a new descriptor, and Load looks up no
  // release callback.
  if (SUCCEEDED(hr) && m_uCustomVersion >= 2)
    hr = pStream->ReadInt32(&m_iReleaseCallbackIndex, "DeleteInstCallbackIndex");
  if (SUCCEEDED(hr)) hr = pStream->ReadInt32(&m_iCustomDataIndex, "CustomDataIndex");
  return FAILED(hr) ? hr : 0;
}

HRESULT XCustomDescriptor::CopyFrom(XBaseResourceDescriptor* pOther) {
  QEB_ASSERT(pOther && pOther->GetType() == kRDT_Custom);
  if (!pOther || pOther->GetType() != kRDT_Custom) return E_FAIL;
  auto* pCustom = static_cast<XCustomDescriptor*>(pOther);
  // Copied before Load on purpose: an index of this descriptor that is not -1 is looked up there
  // and can replace the copied value, while -1 leaves the copy in place. The indices, flags and
  // custom object of the other descriptor are not taken over.
  m_pfnInit = pCustom->m_pfnInit;
  m_pfnInstance = pCustom->m_pfnInstance;
  m_pfnRelease = pCustom->m_pfnRelease;
  m_uCustomData = pCustom->m_uCustomData;
  return Load();
}

// Expects a descriptor that is not loaded. Without a manager nothing is looked up, yet the
// descriptor still counts as loaded, with the callbacks it already had.
HRESULT XCustomDescriptor::Load() {
  QEB_ASSERT(!IsLoaded());
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  if (pGrm) {
    // An index the tables do not hold is reported by the manager and leaves
    // the callback unset.
    if (m_iInitCallbackIndex != -1) pGrm->GetCallback(static_cast<uint32_t>(m_iInitCallbackIndex), &m_pfnInit);
    if (m_iInstanceCallbackIndex != -1)
      pGrm->GetCallback(static_cast<uint32_t>(m_iInstanceCallbackIndex), &m_pfnInstance);
    if (m_iReleaseCallbackIndex != -1)
      pGrm->GetCallback(static_cast<uint32_t>(m_iReleaseCallbackIndex), &m_pfnRelease);
    if (m_iCustomDataIndex != -1) pGrm->GetCustomData(static_cast<uint32_t>(m_iCustomDataIndex), &m_uCustomData);
  }
  SetLoaded(true);
  return 0;
}

HRESULT XCustomDescriptor::PostLoad() {
  if (!IsLoaded()) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  // Runs only after Load, since m_pfnInit may come from the tables. The callback's own result does
  // not change the answer, which is 0.
  if (m_pfnInit) m_pfnInit(static_cast<IXBaseResourceDescriptor*>(this));
  return 0;
}

HRESULT XCustomDescriptor::ReleaseData() {
  QEB_ASSERT(IsLoaded());
  // Only this descriptor's reference goes; a node that an instance still shows lives on through
  // the instance's root group.
  SetCustomObject(nullptr);
  SetLoaded(false);
  return 0;
}

// The header declares this instantiation extern, so the pool's code for custom instances is
// generated here, once for the program.
template class XResourceKindPool<XCustomInstance, kRDT_Custom>;

uint32_t XCustomDescriptor::DumpInstances() { return DumpPooledInstances(GetPool(), "XCustomDescriptor"); }

HRESULT XCustomDescriptor::CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) {
  return CreatePooledInstance(GetPool(), rpInstance, pszLayerNames, bRealtime, m_pfnInstance);
}

HRESULT XCustomDescriptor::DestroyInstance(XResourceInstance* pInstance) {
  return DestroyPooledInstance(GetPool(), pInstance);
}

int32_t XCustomDescriptor::GetFirstInstancePosition() const { return FirstPooledPosition(GetPool()); }

XResourceInstance* XCustomDescriptor::GetNextInstance(int32_t& rPos) const { return NextPooledInstance(GetPool(), rPos); }

// Without a release callback, or for a null instance, there is nothing to do and the answer is
// still 0.
HRESULT XCustomDescriptor::OnInstanceReleased(XResourceInstance* pInstance) {
  if (m_pfnRelease && pInstance) {
    QEB_ASSERT(pInstance->GetResourceType() == kRDT_Custom);
    m_pfnRelease(pInstance);
  }
  return 0;
}

void XCustomDescriptor::SetCustomObject(XNode* pNode) {
  // The new reference is taken before the old one is dropped. If the same node is set again and
  // this is its only reference, the count goes 1, 2, 1; the other order would reach 0 and destroy
  // the node.
  if (pNode) pNode->AddRef();
  if (m_pCustomObject) m_pCustomObject->Release();
  m_pCustomObject = pNode;
}

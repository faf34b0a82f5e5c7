/*
 * Supplies the shared behaviour that resource descriptors build on: reading and writing the common
 * header fields, creating and destroying instances out of a pool, walking a pool for the instances
 * of one descriptor, and small load helpers. The pooled helpers take the pool as an argument and
 * keep two tallies in step, the descriptor's own instance count and the graphical manager's count
 * per section. Several plain methods only assert and return E_NOTIMPL, so a descriptor that needs
 * them has to bring its own. Transparency preparation runs either at once or as a post-load
 * callback of the stream.
 */
#include "qeb/xrm/XBaseResourceDescriptor.h"

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XResourcePool.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/XAction.h"

static const QebClassInfo s_XBaseResourceDescriptorInfo = {"XBaseResourceDescriptor",
                                                           0,
                                                           sizeof(XBaseResourceDescriptor),
                                                           &CLSID_XBaseResourceDescriptor,
                                                           &g_XrmUnit,
                                                           0,
                                                           0,
                                                           0,
                                                           nullptr,
                                                           nullptr};
QebClass XBaseResourceDescriptor::c_class(&s_XBaseResourceDescriptorInfo, &XBaseResourceDescriptor::c_class,
                                          &QebCreateTracked<XBaseResourceDescriptor>, kCategoryObject, nullptr);

// The field order is the stream format and has to match SerialiseIn. The version goes first
// because it decides whether CreationTime follows: version 1 ends after SectionId, version 2 and
// up add the 64-bit time.
HRESULT XBaseResourceDescriptor::SerialiseOut(IXObjectOutputStream* pStream) {
  if (!pStream) return E_POINTER;
  HRESULT hr = pStream->WriteUint32(m_uVersion, "BaseDescVersion", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteString(m_strResourceId, "ResourceId", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteUint8(m_uSectionId, "SectionId", false);
  if (SUCCEEDED(hr) && m_uVersion >= 2) hr = pStream->WriteUint64(m_uCreationTime, "CreationTime", false);
  // Folds every success code into 0, so callers see either a failure or plain 0.
  return FAILED(hr) ? hr : 0;
}

// The version just read, not the one the object had before, decides whether CreationTime is
// expected. With a version below 2 m_uCreationTime keeps its earlier value. A failure part way
// leaves the fields read so far changed.
HRESULT XBaseResourceDescriptor::SerialiseIn(IXObjectInputStream* pStream) {
  if (!pStream) return E_POINTER;
  HRESULT hr = pStream->ReadUint32(&m_uVersion, "BaseDescVersion");
  if (SUCCEEDED(hr)) hr = pStream->ReadString(&m_strResourceId, "ResourceId");
  if (SUCCEEDED(hr)) hr = pStream->ReadUint8(&m_uSectionId, "SectionId");
  if (SUCCEEDED(hr) && m_uVersion >= 2) hr = pStream->ReadUint64(&m_uCreationTime, "CreationTime");
  return FAILED(hr) ? hr : 0;
}

HRESULT XBaseResourceDescriptor::CopyFrom(XBaseResourceDescriptor*) {
  QEB_ASSERT(false);
  return E_NOTIMPL;
}

HRESULT XBaseResourceDescriptor::Load() {
  QEB_ASSERT(false);
  return E_NOTIMPL;
}

HRESULT XBaseResourceDescriptor::ReleaseData() {
  QEB_ASSERT(false);
  return E_NOTIMPL;
}

// Only counts; the arguments are ignored and the reference is left as it was. The count is kept to
// 15 bits, so 32767 + 1 becomes 0.
HRESULT XBaseResourceDescriptor::CreateInstance(XResourceInstance*&, const char*, bool) {
  m_uInstanceCount = static_cast<uint16_t>((m_uInstanceCount + 1) & 0x7FFF);
  return 0;
}

HRESULT XBaseResourceDescriptor::DestroyInstance(XResourceInstance*) {
  m_uInstanceCount = static_cast<uint16_t>((m_uInstanceCount - 1) & 0x7FFF);
  return 0;
}

// Sets the position to -1, the end mark of the pooled walk, so that a loop over positions stops.
XResourceInstance* XBaseResourceDescriptor::GetNextInstance(int32_t& rPos) const {
  QEB_ASSERT(false);
  rPos = -1;
  return nullptr;
}

// On success or failed initialisation rpInstance holds one reference to the new instance; if the
// pool gives none, rpInstance keeps its old value. A failure from Initialise is returned only
// after the counting, and the callback is then skipped. Otherwise the callback's result is the
// method's result.
HRESULT XBaseResourceDescriptor::CreatePooledInstance(IXResourcePool& rPool, XResourceInstance*& rpInstance,
                                                      const char* pszLayerNames, bool bRealtime,
                                                      HRESULT (*pfnInstanceCallback)(IXUnknown*)) {
  XResourceInstance* pNew = rPool.TakeInstance();
  if (!pNew) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  // The new instance is taken and referenced before the old one is let go, so replacing an
  // instance needs a free pool entry while the old one is still held.
  pNew->AddRef();
  if (rpInstance) rpInstance->Release();
  rpInstance = pNew;
  const HRESULT hr = pNew->Initialise(this, pszLayerNames, bRealtime);
  // Counted whether or not the initialisation succeeded: the instance goes
  // back through DestroyInstance in either case, so the counts stay balanced.
  XGraphicalResourceManager::AddSectionInstance(GetSectionId(), +1);
  // The qualified name runs the base version, which just counts; an override that calls this
  // method is not entered again.
  XBaseResourceDescriptor::CreateInstance(rpInstance, pszLayerNames, bRealtime);
  if (FAILED(hr) || !pfnInstanceCallback) return hr;
  QEB_ASSERT(pNew->GetResourceType() == GetType() &&
             "RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType()");
  return pfnInstanceCallback(pNew);
}

// The instance goes back to the pool last, because its section id is still read from it for the
// section tally.
HRESULT XBaseResourceDescriptor::DestroyPooledInstance(IXResourcePool& rPool, XResourceInstance* pInstance) {
  XBaseResourceDescriptor::DestroyInstance(pInstance);
  XGraphicalResourceManager::AddSectionInstance(pInstance->GetSectionId(), -1);
  rPool.GiveBack(pInstance);
  return 0;
}

// Gives the start position for NextPooledInstance, or -1 if no used entry belongs to this
// descriptor.
int32_t XBaseResourceDescriptor::FirstPooledPosition(const IXResourcePool& rPool) const {
  for (uint32_t i = 0; i < rPool.GetMaxInstances(); ++i) {
    const XResourceInstance* p = rPool.GetInstance(i);
    if (p->IsUsed() && p->GetDescriptor() == this) return static_cast<int32_t>(i);
  }
  return -1;
}

// Returns the instance at rPos and moves rPos on to the next match. With entries 2 and 5 belonging
// to this descriptor, a call with 2 returns entry 2 and sets 5, the next returns entry 5 and sets
// -1, and a further call returns null. The stored position must still be a used entry of this
// descriptor at the next call, as the asserts check.
XResourceInstance* XBaseResourceDescriptor::NextPooledInstance(const IXResourcePool& rPool, int32_t& rPos) const {
  if (rPos < 0) return nullptr;
  XResourceInstance* pInstance = rPool.GetInstance(static_cast<uint32_t>(rPos));
  QEB_ASSERT(pInstance != nullptr);  // pos < c_uInstanceListSize
  if (!pInstance) {
    rPos = -1;
    return nullptr;
  }
  QEB_ASSERT(pInstance->IsUsed());
  QEB_ASSERT(this == pInstance->GetDescriptor());
  int32_t iNext = -1;
  for (uint32_t i = static_cast<uint32_t>(rPos) + 1; i < rPool.GetMaxInstances(); ++i) {
    const XResourceInstance* p = rPool.GetInstance(i);
    if (p->IsUsed() && p->GetDescriptor() == this) {
      iNext = static_cast<int32_t>(i);
      break;
    }
  }
  rPos = iNext;
  return pInstance;
}

// Marks the descriptor loaded without loading anything itself. A second call fails for as long as
// the flag stays set.
HRESULT XBaseResourceDescriptor::LoadOnce() {
  if (IsLoaded()) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  SetLoaded(true);
  return 0;
}

// Prints used entries only, but returns the pool's capacity: with 3 of 64 entries in use it prints
// 3 lines and returns 64.
uint32_t XBaseResourceDescriptor::DumpPooledInstances(const IXResourcePool& rPool, const char* pszKind) {
  for (uint32_t i = 0; i < rPool.GetMaxInstances(); ++i) {
    const XResourceInstance* p = rPool.GetInstance(i);
    if (!p->IsUsed()) continue;
    const XBaseResourceDescriptor* pDescriptor = p->GetDescriptor();
    QebDebugPrintf(0, "%s --> ID[%d][%s][%s]\n", pszKind, static_cast<int>(i), p->GetTypeName(),
                   pDescriptor ? pDescriptor->GetId() : "");
  }
  return rPool.GetMaxInstances();
}

HRESULT XBaseResourceDescriptor::PostLoadWhenLoaded() {
  if (!IsLoaded()) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  return 0;
}

// Null, an object that is not an interior node and a node without children all count as 0
// children. Anything but exactly 1 asserts and returns null.
XContainer* XBaseResourceDescriptor::OnlyChildOf(IXSerializable* pGroup) {
  XInteriorNode* pNode = pGroup && pGroup->GetClass()->IsKindOf(&XInteriorNode::c_class)
                             ? static_cast<XInteriorNode*>(XContainerFromUnknown(pGroup))
                             : nullptr;
  const uint32_t uNumChildren = pNode ? pNode->m_Children->GetElementCount() : 0u;
  QEB_ASSERT(uNumChildren == 1);
  if (uNumChildren != 1) return nullptr;
  IXUnknown* pChild = reinterpret_cast<IXUnknown* const*>(pNode->m_Children->GetElements())[0];
  return pChild ? XContainerFromUnknown(pChild) : nullptr;
}

namespace {

void XBaseResourceDescriptorPrepareNow(IXSerializable* pLoaded) {
  // Only a container is a graph to walk: a stream may put any object in
  // the field (another descriptor, say).
  if (pLoaded == nullptr || !pLoaded->GetClass()->IsKindOf(&XContainer::c_class)) return;
  XContainer* pRoot = XContainerFromUnknown(pLoaded);
  // The update action is applied before the init action. One that cannot be created is skipped and
  // the other still runs.
  for (const GUID* pClassId : {&CLSID_XUpdateTransparencyAction, &CLSID_XInitTransparencyAction}) {
    IXUnknown* pUnknown = QebCreateObject(*pClassId);
    if (pUnknown == nullptr) continue;
    pUnknown->AddRef();
    static_cast<IXAction*>(pUnknown)->Apply(pRoot);
    pUnknown->Release();
  }
}

// The stream holds every object it read until its callbacks have run.
void XBaseResourceDescriptorPrepareRead(void* pUser, IXObjectInputStream*) {
  XBaseResourceDescriptorPrepareNow(static_cast<IXSerializable*>(pUser));
}

}  // namespace

// Defers the work when the stream accepts the callback; with no stream, or a negative answer from
// it, the graph is prepared at once.
void XBaseResourceDescriptor::PrepareTransparency(IXObjectInputStream* pStream, IXSerializable* pLoaded) {
  if (pLoaded == nullptr) return;
  if (pStream != nullptr && pStream->AddPostLoadCallback(pLoaded, &XBaseResourceDescriptorPrepareRead, 0) >= 0) return;
  XBaseResourceDescriptorPrepareNow(pLoaded);
}

namespace XBaseResourceDescriptorImpl {
// Paired by index with the callers' apFields, so entry 3 must point at the frame width. Both the
// writer and the reader use this order.
const char* const kFrameLayoutNames[6] = {"Flags", "FramesAcross", "FramesUp", "FrameWidth", "FrameHeight", "NumFrames"};
}  // namespace XBaseResourceDescriptorImpl

HRESULT XBaseResourceDescriptor::WriteFrameLayout(IXObjectOutputStream* pStream, const uint16_t* const apFields[6]) {
  HRESULT hr = 0;
  for (int i = 0; i < 6 && SUCCEEDED(hr); ++i)
    hr = pStream->WriteUint16(*apFields[i], XBaseResourceDescriptorImpl::kFrameLayoutNames[i], false);
  return hr;
}

// Stops at the first failure; later fields then keep their old values.
HRESULT XBaseResourceDescriptor::ReadFrameLayout(IXObjectInputStream* pStream, uint16_t* const apFields[6]) {
  HRESULT hr = 0;
  for (int i = 0; i < 6 && SUCCEEDED(hr); ++i)
    hr = pStream->ReadUint16(apFields[i], XBaseResourceDescriptorImpl::kFrameLayoutNames[i]);
  return hr;
}

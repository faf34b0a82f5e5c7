/*
 * Stores, loads and releases a mesh's graph set and answers animation queries from it. SerialiseIn
 * or SetGraphSet supplies the graph set; Load then turns stored callback indices into functions,
 * and PostLoad runs the init callback and looks the paper-clip library up again. Root node,
 * animation infos and paper-clip library are counted references held beside the graph set, so
 * whatever replaces the graph set must refresh them as well. The animation queries prefer the
 * paper-clip library and fall back to the skeletal clip library. Instance creation, destruction
 * and the move to a replaced mesh run under m_Lock.
 */
#include "qeb/xrm/XMeshDescriptor.h"

#include "qeb/xrm/XMeshInstance.h"

#include <cstring>

#include "qeb/stream/IXObjectStream.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XGraphSet.h"
#include "qeb/xs/XNode.h"
#include "qeb/xsanim/XAnimClipLibrary.h"
#include "qeb/xsanim/XSAnimContainers.h"

static const QebClassInfo s_XMeshDescriptorInfo = {"XMeshDescriptor",
                                                   0,
                                                   sizeof(XMeshDescriptor),
                                                   &CLSID_XMeshDescriptor,
                                                   &g_XrmUnit,
                                                   0,
                                                   0,
                                                   0,
                                                   nullptr,
                                                   nullptr};
// The descriptor records stand alone (each is its own base), as the base
// descriptor's does.
QebClass XMeshDescriptor::c_class(&s_XMeshDescriptorInfo, &XMeshDescriptor::c_class,
                                  &QebCreateTracked<XMeshDescriptor>, kCategoryObject, nullptr);

namespace XMeshDescriptorImpl {
// Replaces a counted reference in a member slot; passing null just releases the slot. The caller's
// own reference is untouched.
template <class T>
void Hold(T*& rSlot, T* p) {
  // AddRef comes before Release so that storing the object already in the slot cannot drop its
  // count to zero in between.
  if (p) p->AddRef();
  if (rSlot) rSlot->Release();
  rSlot = p;
}

// The object as a container of class T (no reference added), or null.
template <class T>
T* AsContainer(IXUnknown* pObject) {
  // The result is borrowed: it stays valid only while somebody else holds the object, because the
  // reference from QueryInterface is given back before returning.
  if (!pObject) return nullptr;
  IXSerializable* pSerial = nullptr;
  if (FAILED(pObject->QueryInterface(IID_IXSerializable, reinterpret_cast<void**>(&pSerial))) || !pSerial)
    return nullptr;
  // The class check has to come before the cast, since static_cast would accept a container of any
  // class.
  T* pOut = pSerial->GetClass()->IsKindOf(&T::c_class) ? static_cast<T*>(XContainerFromUnknown(pSerial)) : nullptr;
  pSerial->Release();
  return pOut;
}

// Reads an object reference and keeps it when it is a T; another class is
// reported and dropped.
template <class T>
HRESULT ReadAs(IXObjectInputStream* pStream, const char* pszName, T*& rSlot) {
  IXSerializable* pObject = nullptr;
  const HRESULT hr = pStream->ReadObject(&pObject, pszName, 0);
  T* pTyped = AsContainer<T>(pObject);
  QEB_ASSERT(!pObject || pTyped);
  // The slot takes its reference before the one from ReadObject is released, otherwise a freshly
  // read object could die here. A null or wrongly typed object empties the slot, so an earlier
  // value never survives a read.
  Hold(rSlot, pTyped);
  if (pObject) pObject->Release();
  return hr;
}

// Borrowed pointer to the clip at a position, or null when there is no array, the index is past
// its end, or the element is not an XPaperClip. Callers have to test for null even when the index
// is below PaperClipCount.
XPaperClip* PaperClipAt(const XPaperClipLibrary* pLibrary, uint32_t i) {
  const QebArray* pClips = pLibrary->m_PaperClips;
  if (!pClips || i >= pClips->GetElementCount()) return nullptr;
  return AsContainer<XPaperClip>(reinterpret_cast<IXUnknown* const*>(pClips->GetElements())[i]);
}

// Counts array elements, including those for which PaperClipAt answers null, so positions stay the
// same as in the array.
uint32_t PaperClipCount(const XPaperClipLibrary* pLibrary) {
  return pLibrary->m_PaperClips ? pLibrary->m_PaperClips->GetElementCount() : 0u;
}
}  // namespace XMeshDescriptorImpl

XMeshDescriptor::XMeshDescriptor() {
  m_Lock.Initialise();
  ++c_uDescriptors;
}

XMeshDescriptor::~XMeshDescriptor() {
  using XMeshDescriptorImpl::Hold;
  Hold(m_pGraphSet, static_cast<IXGraphSet*>(nullptr));
  Hold(m_pGraphRootNode, static_cast<XNode*>(nullptr));
  Hold(m_pAnimInfo, static_cast<XAnimInfo*>(nullptr));
  Hold(m_pExpandedAnimInfo, static_cast<XExpandedAnimInfo*>(nullptr));
  Hold(m_pPaperClipLibrary, static_cast<XPaperClipLibrary*>(nullptr));
  m_Lock.Shutdown();
  --c_uDescriptors;
}

// Adds a reference of its own, so the caller still releases the one it holds. Root node, animation
// infos and paper-clip library are not refreshed here; CopyFrom does that from the new set.
void XMeshDescriptor::SetGraphSet(IXGraphSet* pGraphSet) { XMeshDescriptorImpl::Hold(m_pGraphSet, pGraphSet); }

template <class T>
T* XMeshDescriptor::GraphObject(const GUID& type) const {
  // The typed pointer returned is borrowed from the graph set. Callers that keep it pass it to
  // Hold, which lets it outlive a change of graph set.
  if (!m_pGraphSet) return nullptr;
  IXUnknown* pObject = nullptr;
  if (FAILED(m_pGraphSet->GetGraphOfType(&type, 0, &pObject)) || !pObject) return nullptr;
  T* pTyped = XMeshDescriptorImpl::AsContainer<T>(pObject);
  pObject->Release();  // the graph set keeps its own reference
  return pTyped;
}

XAnimClipLibrary* XMeshDescriptor::FindGraphObject() const {
  // A missing graph set is reported here, so the animation queries test m_pGraphSet first and
  // treat a mesh without one as having no clips.
  QEB_ASSERT(m_pGraphSet);
  if (!m_pGraphSet) return nullptr;
  IXUnknown* pObject = nullptr;
  if (FAILED(m_pGraphSet->GetGraphOfType(&GUID_MeshClipLibrary, 0, &pObject)) || !pObject) return nullptr;
  IXAnimClipLibrary* pLibrary = nullptr;
  // The clip library is recognised by its interface, not by the container class check that
  // GraphObject uses.
  const HRESULT hr = pObject->QueryInterface(IID_IXAnimClipLibrary, reinterpret_cast<void**>(&pLibrary));
  pObject->Release();
  if (FAILED(hr) || !pLibrary) return nullptr;
  pLibrary->Release();  // the graph set keeps its own reference
  return static_cast<XAnimClipLibrary*>(pLibrary);
}

void XMeshDescriptor::ResolvePaperClipLibrary() {
  // When the graph set has no such library the slot is emptied, which switches the animation
  // queries back to the skeletal clips.
  XMeshDescriptorImpl::Hold(m_pPaperClipLibrary, GraphObject<XPaperClipLibrary>(GUID_MeshPaperClipLibrary));
}

void XMeshDescriptor::ResolveAnimInfo() {
  using XMeshDescriptorImpl::Hold;
  // The expanded form wins, and the older one is dropped so the two cannot disagree. When neither
  // is in the graph set, both slots keep what they had.
  if (XExpandedAnimInfo* pExpanded = GraphObject<XExpandedAnimInfo>(GUID_MeshExpandedAnimInfo)) {
    Hold(m_pExpandedAnimInfo, pExpanded);
    Hold(m_pAnimInfo, static_cast<XAnimInfo*>(nullptr));
  } else if (XAnimInfo* pInfo = GraphObject<XAnimInfo>(GUID_MeshAnimInfo)) {
    Hold(m_pAnimInfo, pInfo);
  }
}

HRESULT XMeshDescriptor::SerialiseOut(IXObjectOutputStream* pStream) {
  HRESULT hr = XBaseResourceDescriptor::SerialiseOut(pStream);
  if (FAILED(hr)) return hr;
  QEB_ASSERT(m_pGraphSet);
  // Complete flip-book clips stand in for the skeletal ones: the mesh is
  // saved without them.
  if (m_pGraphSet && FindGraphObject() && m_pPaperClipLibrary && m_pPaperClipLibrary->m_Status == kPaperLib_Complete) {
    // This changes the live mesh, not just the saved copy: the clip library leaves the graph set,
    // and the root node and animation info become null. It has to happen before the writes below,
    // which store whatever the members hold at that point. The expanded animation info is kept.
    m_pGraphSet->RemoveGraphOfType(&GUID_MeshClipLibrary, 0);
    XMeshDescriptorImpl::Hold(m_pGraphRootNode, static_cast<XNode*>(nullptr));
    XMeshDescriptorImpl::Hold(m_pAnimInfo, static_cast<XAnimInfo*>(nullptr));
  }
  // The order and types of these writes must match the reads in SerialiseIn. The first failure
  // skips the remaining writes and is the result.
  hr = pStream->WriteUint32(m_uMeshDescVersion, "MeshDescVersion", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pGraphSet, "GraphSet");
  if (SUCCEEDED(hr)) hr = pStream->WriteUint16(m_Flags, "Flags", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt8(-1, "SceneIndex", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt32(m_iInitCallbackIndex, "InitCallbackNameIndex", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteInt32(m_iInstanceCallbackIndex, "InitInstCallbackIndex", false);
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pAnimInfo, "AnimInfo");
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pExpandedAnimInfo, "ExpandedAnimInfo");
  if (SUCCEEDED(hr)) hr = pStream->WriteObject(m_pGraphRootNode, "GraphRootNode");
  return FAILED(hr) ? hr : 0;
}

HRESULT XMeshDescriptor::SerialiseIn(IXObjectInputStream* pStream) {
  using namespace XMeshDescriptorImpl;
  HRESULT hr = XBaseResourceDescriptor::SerialiseIn(pStream);
  if (FAILED(hr)) return hr;
  hr = pStream->ReadUint32(&m_uMeshDescVersion, "MeshDescVersion");
  if (SUCCEEDED(hr)) {
    QEB_ASSERT(m_uMeshDescVersion == kMeshDescriptorVersion);
  }
  if (SUCCEEDED(hr)) {
    IXSerializable* pObject = nullptr;
    hr = pStream->ReadObject(&pObject, "GraphSet", 0);
    IXGraphSet* pSet = nullptr;
    if (pObject && FAILED(pObject->QueryInterface(IID_IXGraphSet, reinterpret_cast<void**>(&pSet)))) pSet = nullptr;
    QEB_ASSERT(!pObject || pSet);
    // Two temporary references exist here, one from ReadObject and one from QueryInterface.
    // SetGraphSet adds the lasting one, then both temporaries are released. A null or unsuitable
    // object leaves the mesh without a graph set.
    SetGraphSet(pSet);
    if (pSet) pSet->Release();
    if (pObject) pObject->Release();
  }
  // Read only to keep the stream in step; the value is discarded.
  int8_t iSceneIndex = -1;
  if (SUCCEEDED(hr)) hr = pStream->ReadUint16(&m_Flags, "Flags");
  if (SUCCEEDED(hr)) hr = pStream->ReadInt8(&iSceneIndex, "SceneIndex");
  if (SUCCEEDED(hr)) hr = pStream->ReadInt32(&m_iInitCallbackIndex, "InitCallbackNameIndex");
  if (SUCCEEDED(hr)) hr = pStream->ReadInt32(&m_iInstanceCallbackIndex, "InitInstCallbackIndex");
  if (SUCCEEDED(hr)) hr = ReadAs(pStream, "AnimInfo", m_pAnimInfo);
  if (SUCCEEDED(hr)) hr = ReadAs(pStream, "ExpandedAnimInfo", m_pExpandedAnimInfo);
  if (SUCCEEDED(hr)) hr = ReadAs(pStream, "GraphRootNode", m_pGraphRootNode);
  if (FAILED(hr)) return hr;
  // The paper-clip library has no field of its own in the stream, so it is looked up in the graph
  // set just read.
  ResolvePaperClipLibrary();
  return 0;
}

HRESULT XMeshDescriptor::CopyFrom(XBaseResourceDescriptor* pOther) {
  QEB_ASSERT(pOther && pOther->GetType() == kRDT_Mesh);
  // The type test guards the static_cast below; another kind of descriptor would be misread as a
  // mesh.
  if (!pOther || pOther->GetType() != kRDT_Mesh) return E_FAIL;
  auto* pMesh = static_cast<XMeshDescriptor*>(pOther);
  m_pfnInit = pMesh->m_pfnInit;
  m_pfnInstance = pMesh->m_pfnInstance;
  SetLoaded(true);
  // Only the callbacks come from the other mesh. These lookups use this mesh's own graph set, so
  // SetGraphSet must have been called before; without a graph set the root lookup gives null and
  // the copy answers E_FAIL.
  ResolveAnimInfo();
  ResolvePaperClipLibrary();
  XNode* pRoot = GraphObject<XNode>(GUID_MeshRootNode);
  if (!pRoot) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  XMeshDescriptorImpl::Hold(m_pGraphRootNode, pRoot);
  return 0;
}

HRESULT XMeshDescriptor::Load() {
  const HRESULT hr = LoadOnce();
  if (FAILED(hr)) return hr;
  // Without a manager the callbacks stay as they are and the load still succeeds.
  if (XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance) {
    // An index the table does not hold is reported there and leaves the
    // callback null.
    if (m_iInitCallbackIndex != -1) pGrm->GetCallback(static_cast<uint32_t>(m_iInitCallbackIndex), &m_pfnInit);
    // Only -1 means no callback; index 0 is looked up. Cast to unsigned, -1 would become
    // 4294967295, so it is filtered out first.
    if (m_iInstanceCallbackIndex != -1)
      pGrm->GetCallback(static_cast<uint32_t>(m_iInstanceCallbackIndex), &m_pfnInstance);
  }
  return 0;
}

HRESULT XMeshDescriptor::PostLoad() {
  HRESULT hr = PostLoadWhenLoaded();
  if (FAILED(hr)) return hr;
  if (m_pfnInit) {
    const HRESULT hrInit = m_pfnInit(m_pGraphSet);
    // Positive success codes become 0: a callback answering 1 gives 0, while a negative result is
    // passed on.
    hr = hrInit < 0 ? hrInit : 0;
  }
  // The callback was handed the graph set and may have changed it, so the library is looked up
  // again, even after a failed callback.
  ResolvePaperClipLibrary();
  return hr;
}

HRESULT XMeshDescriptor::ReleaseData() {
  using XMeshDescriptorImpl::Hold;
  // The callbacks and their stored indices are kept; only the loaded flag and the graph objects
  // go.
  SetLoaded(false);
  Hold(m_pGraphSet, static_cast<IXGraphSet*>(nullptr));
  Hold(m_pGraphRootNode, static_cast<XNode*>(nullptr));
  Hold(m_pAnimInfo, static_cast<XAnimInfo*>(nullptr));
  Hold(m_pExpandedAnimInfo, static_cast<XExpandedAnimInfo*>(nullptr));
  Hold(m_pPaperClipLibrary, static_cast<XPaperClipLibrary*>(nullptr));
  return 0;
}

// Matches the extern template declaration in the header. The pool's code is generated here, where
// XMeshInstance is a complete type.
template class XResourceKindPool<XMeshInstance, kRDT_Mesh>;

uint32_t XMeshDescriptor::DumpInstances() { return DumpPooledInstances(GetPool(), "XMeshDescriptor"); }

namespace XMeshDescriptorImpl {
XMeshDescriptor::MutexAcquire s_pfnAcquire = nullptr;
XMeshDescriptor::MutexRelease s_pfnRelease = nullptr;
}  // namespace XMeshDescriptorImpl

void XMeshDescriptor::SetGlobalMutexForTest(MutexAcquire pfnAcquire, MutexRelease pfnRelease) {
  XMeshDescriptorImpl::s_pfnAcquire = pfnAcquire;
  XMeshDescriptorImpl::s_pfnRelease = pfnRelease;
}

HRESULT XMeshDescriptor::OnFileChanged(XMeshDescriptor* pNew, uint32_t* puMoved) {
  using namespace XMeshDescriptorImpl;
  // Cleared before the argument check, so a rejected call also reports 0 moved.
  if (puMoved) *puMoved = 0;
  if (!pNew || pNew == this) return E_INVALIDARG;
  // Both functions are picked once, so every acquire in the loop is paired with the same release
  // even if the test hook changes meanwhile.
  const MutexAcquire pfnAcquire = s_pfnAcquire ? s_pfnAcquire : &QebAcquireGlobalMutex;
  const MutexRelease pfnRelease = s_pfnRelease ? s_pfnRelease : &QebReleaseGlobalMutex;
  // CreateInstance and DestroyInstance take the same lock, so this mesh cannot add or remove
  // instances during the walk. The global mutex is taken inside it; code that needs both should
  // keep that order.
  XTCriticalSectionLock lock(m_Lock);
  uint32_t uMoved = 0;
  for (int32_t iPos = GetFirstInstancePosition(); iPos >= 0;) {
    // GetNextInstance moves iPos on, which is why the continue statements below still make
    // progress. A negative position ends the loop.
    XResourceInstance* pInstance = GetNextInstance(iPos);
    if (!pInstance || pInstance->GetResourceType() != kRDT_Mesh) continue;
    // The mutex is taken and released per instance, so each one has its own timeout: with three
    // instances and the mutex held elsewhere, the loop can wait 3 x 2000 = 6000 ms with m_Lock
    // held.
    if (FAILED(pfnAcquire(2000))) {
      QebDebugPrintf(0, "file changed callback made BUT fail to get mutex ! %s\n", pNew->GetId());
      continue;
    }
    // Only successful moves are counted, but the mutex is released either way.
    if (SUCCEEDED(static_cast<XMeshInstance*>(pInstance)->TakeGraphFrom(pNew))) ++uMoved;
    pfnRelease();
  }
  // Taken once, after the instances: a reload with no instance live is not
  // lost.
  Hold(m_pGraphSet, pNew->m_pGraphSet);
  // Both descriptors now hold references to the same objects, so pNew can be released afterwards.
  // Flags, callbacks and callback indices remain this mesh's own.
  Hold(m_pGraphRootNode, pNew->m_pGraphRootNode);
  Hold(m_pAnimInfo, pNew->m_pAnimInfo);
  Hold(m_pExpandedAnimInfo, pNew->m_pExpandedAnimInfo);
  Hold(m_pPaperClipLibrary, pNew->m_pPaperClipLibrary);
  // The result is 0 even when instances were skipped. With five instances and one timeout the
  // caller gets 0 and a count of 4.
  if (puMoved) *puMoved = uMoved;
  return 0;
}

HRESULT XMeshDescriptor::CreateInstance(XResourceInstance*& rpInstance, const char* pszLayerNames, bool bRealtime) {
  // The instance callback is handed to the pooled creation, so it runs with m_Lock held.
  XTCriticalSectionLock lock(m_Lock);
  return CreatePooledInstance(GetPool(), rpInstance, pszLayerNames, bRealtime, m_pfnInstance);
}

HRESULT XMeshDescriptor::DestroyInstance(XResourceInstance* pInstance) {
  XTCriticalSectionLock lock(m_Lock);
  return DestroyPooledInstance(GetPool(), pInstance);
}

// Neither position function takes m_Lock; OnFileChanged holds it around its walk.
int32_t XMeshDescriptor::GetFirstInstancePosition() const { return FirstPooledPosition(GetPool()); }

XResourceInstance* XMeshDescriptor::GetNextInstance(int32_t& rPos) const { return NextPooledInstance(GetPool(), rPos); }

XExpandedAnimInfo* XMeshDescriptor::GetExpandedAnimInfo(bool bHasAnimatedPlacement) {
  if (!m_pExpandedAnimInfo) {
    IXUnknown* p = XExpandedAnimInfo::c_class.CreateInstance();
    if (!p) return nullptr;
    auto* pNew = static_cast<XExpandedAnimInfo*>(XContainerFromUnknown(p));
    XMeshDescriptorImpl::Hold(m_pExpandedAnimInfo, pNew);
    // The older info's two settings are copied into flag bits before it is released. From then on
    // GetAnimatedAlpha and GetAnimatedColor read the expanded info, so a bit not carried over
    // would be lost.
    if (m_pAnimInfo) {
      uint32_t uFlags = 0;
      if (m_pAnimInfo->m_HasAnimatedAlpha) uFlags |= kAIHasAnimatedAlpha;
      if (m_pAnimInfo->m_HasAnimatedColor) uFlags |= kAIHasAnimatedColor;
      m_pExpandedAnimInfo->m_Flags = uFlags;
      XMeshDescriptorImpl::Hold(m_pAnimInfo, static_cast<XAnimInfo*>(nullptr));
    }
  }
  // Applied on every call, also to an info that already existed: passing false clears a placement
  // bit set earlier and leaves the other bits alone.
  if (bHasAnimatedPlacement)
    m_pExpandedAnimInfo->m_Flags |= kAIHasAnimatedPlacement;
  else
    m_pExpandedAnimInfo->m_Flags &= ~static_cast<uint32_t>(kAIHasAnimatedPlacement);
  return m_pExpandedAnimInfo;
}

bool XMeshDescriptor::GetAnimatedAlpha() const {
  // Once an expanded info exists it decides alone; the older info is not consulted even if it says
  // otherwise.
  if (m_pExpandedAnimInfo) return (m_pExpandedAnimInfo->m_Flags & kAIHasAnimatedAlpha) != 0;
  return m_pAnimInfo && m_pAnimInfo->m_HasAnimatedAlpha;
}

bool XMeshDescriptor::GetAnimatedColor() const {
  if (m_pExpandedAnimInfo) return (m_pExpandedAnimInfo->m_Flags & kAIHasAnimatedColor) != 0;
  return m_pAnimInfo && m_pAnimInfo->m_HasAnimatedColor;
}

bool XMeshDescriptor::GetAnimatedPlacement() const {
  // Placement is read from the expanded form only, so a mesh with just the older info answers
  // false.
  return m_pExpandedAnimInfo && (m_pExpandedAnimInfo->m_Flags & kAIHasAnimatedPlacement) != 0;
}

HRESULT XMeshDescriptor::FindAnimation(const char* pszName, uint32_t* puIndex) const {
  using namespace XMeshDescriptorImpl;
  if (!pszName || !puIndex) return E_FAIL;
  // A paper-clip library hides the skeletal clips completely: a name missing from it fails without
  // a look at the clip library. The index returned therefore belongs to whichever library is in
  // use, the same choice GetAnimationCount and the index queries make.
  if (m_pPaperClipLibrary) {
    for (uint32_t i = 0; i < PaperClipCount(m_pPaperClipLibrary); ++i) {
      const XPaperClip* pClip = PaperClipAt(m_pPaperClipLibrary, i);
      // Null entries are skipped but still counted, so the index is the clip's array position.
      // Names are compared with case, and the first of several equal names wins.
      if (pClip && std::strcmp(pClip->m_Name.c_str(), pszName) == 0) {
        *puIndex = i;
        return 0;
      }
    }
    *puIndex = 0;
    return E_FAIL;
  }
  XAnimClipLibrary* pLibrary = m_pGraphSet ? FindGraphObject() : nullptr;
  if (!pLibrary) return E_FAIL;
  for (uint32_t i = 0; i < pLibrary->GetLibraryInfo()->m_nClipCount; ++i) {
    const XAnimClipInfo* pInfo = pLibrary->GetClipInfo(i);
    if (pInfo && std::strcmp(pInfo->name.c_str(), pszName) == 0) {
      *puIndex = i;
      return 0;
    }
  }
  *puIndex = 0;
  return E_FAIL;
}

uint32_t XMeshDescriptor::GetAnimationCount() const {
  if (m_pPaperClipLibrary) return XMeshDescriptorImpl::PaperClipCount(m_pPaperClipLibrary);
  XAnimClipLibrary* pLibrary = m_pGraphSet ? FindGraphObject() : nullptr;
  return pLibrary ? pLibrary->GetLibraryInfo()->m_nClipCount : 0u;
}

HRESULT XMeshDescriptor::GetAnimationLength(uint32_t uIndex, float* pfLength) const {
  if (!pfLength) return E_FAIL;
  if (uIndex >= GetAnimationCount()) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  if (m_pPaperClipLibrary) {
    // Length is frame count times the library's frame time: 12 frames of 0.1 give 1.2. An entry
    // that is not a paper clip gives 0 and still succeeds.
    const XPaperClip* pClip = XMeshDescriptorImpl::PaperClipAt(m_pPaperClipLibrary, uIndex);
    *pfLength = pClip ? static_cast<float>(pClip->m_NumFrames) * m_pPaperClipLibrary->m_FrameTimeLength : 0.0f;
    return 0;
  }
  // FindGraphObject needs no null test here: without a library GetAnimationCount answers 0, so
  // even index 0 was rejected above.
  const XAnimClipInfo* pInfo = FindGraphObject()->GetClipInfo(uIndex);
  *pfLength = pInfo ? pInfo->fLength : 0.0f;
  return 0;
}

HRESULT XMeshDescriptor::GetAnimationLength(const char* pszName, float* pfLength) const {
  uint32_t uIndex = 0;
  // An unknown name fails quietly and leaves *pfLength unwritten, whereas an index out of range is
  // reported by the other overload.
  if (FAILED(FindAnimation(pszName, &uIndex))) return E_FAIL;
  return GetAnimationLength(uIndex, pfLength);
}

HRESULT XMeshDescriptor::GetAnimationName(uint32_t uIndex, XString* pName) const {
  if (!pName) return E_FAIL;
  if (uIndex >= GetAnimationCount()) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  if (m_pPaperClipLibrary) {
    // A clip that cannot be resolved yields an empty name with result 0, so callers should not
    // take success as proof of a usable name.
    const XPaperClip* pClip = XMeshDescriptorImpl::PaperClipAt(m_pPaperClipLibrary, uIndex);
    *pName = pClip ? pClip->m_Name : XString();
    return 0;
  }
  const XAnimClipInfo* pInfo = FindGraphObject()->GetClipInfo(uIndex);
  *pName = pInfo ? pInfo->name : XString();
  return 0;
}

int32_t XMeshDescriptor::FindPaperClip(const char* pszName) const {
  // An empty name is an ordinary "no clip" and is not reported; a non-empty name that is not
  // found, or a mesh without a paper-clip library, reaches the assert below.
  if (!pszName || !*pszName) return -1;
  if (m_pPaperClipLibrary) {
    for (uint32_t i = 0; i < XMeshDescriptorImpl::PaperClipCount(m_pPaperClipLibrary); ++i) {
      const XPaperClip* pClip = XMeshDescriptorImpl::PaperClipAt(m_pPaperClipLibrary, i);
      if (pClip && std::strcmp(pClip->m_Name.c_str(), pszName) == 0) return static_cast<int32_t>(i);
    }
  }
  QEB_ASSERT(0);
  return -1;
}

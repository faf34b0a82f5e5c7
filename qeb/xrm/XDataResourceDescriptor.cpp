/*
 * Holds one named value per object, with its section and update hooks, and runs the hooks when the
 * value changes. The base class creates a details container by class id and keeps name, flags and
 * value there; subclasses reach it through DetailsAs, which checks its class. SetValue compares,
 * stores and then calls FireHooks, whereas the container setters store silently and leave
 * notification to an XDataChangeScope. String-table resources share one comparison action, created
 * with the first and released with the last. A descriptor starts with a count of 0 and deletes
 * itself when Release brings it back there.
 */
#include "qeb/xrm/XDataResourceDescriptor.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xctr/QebArray.h"
#include "qeb/xctr/XAction.h"
#include "qeb/xrm/UpdateHookInfo.h"
#include "qeb/xs/XCompareGraphsAction.h"
#include "qeb/xs/XSClassIds.h"
#include "qeb/xs/XStringTable.h"

namespace {

// Indexed by eDataResourceType, so the order must follow that enum; "Undefined" sits at kDRT_None,
// index 8.
const char* const kTypeNames[] = {"Int32",     "Uint32",      "Float32", "Vector",   "String",
                                  "Container", "StringTable", "Color",   "Undefined"};

// The new object comes back without a reference taken here, so the caller must add one or pass it
// to an owner that does. Null when creation fails or the class is not derived from XContainer.
XContainer* CreateContainer(const GUID& clsid) {
  IXUnknown* pObject = QebCreateObject(clsid);
  if (pObject == nullptr) return nullptr;
  auto* pTyped = static_cast<IXTypedObject*>(pObject);
  QebClass* pClass = pTyped->GetClass();
  if (pClass == nullptr || !pClass->IsKindOf(&XContainer::c_class)) {
    // Not a container: the new object goes again.
    pObject->AddRef();
    pObject->Release();
    return nullptr;
  }
  return XContainerFromUnknown(pObject);
}

bool ValuesEqual(int32_t a, int32_t b) { return a == b; }
bool ValuesEqual(uint32_t a, uint32_t b) { return a == b; }
// Plain float comparison: -0.0 equals 0.0 and is not stored over it, while a NaN differs even from
// itself, so setting one always stores and runs the hooks.
bool ValuesEqual(float a, float b) { return a == b; }
bool ValuesEqual(const XVector3f& a, const XVector3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool ValuesEqual(const XString& a, const XString& b) { return std::strcmp(a.c_str(), b.c_str()) == 0; }
bool ValuesEqual(const XColor4ub& a, const XColor4ub& b) { return a == b; }

// The comparison action of the string-table resources and how many of them
// live.
XCompareGraphsAction* s_pCompareAction = nullptr;
// Decides the action's lifetime: the step from 0 to 1 creates it, the step back to 0 releases it.
uint32_t s_uStringTableResources = 0;

}  // namespace

// Any kind from 8 up takes the last entry, so 12 gives "Undefined" and the index stays inside the
// table.
const char* XDataResourceTypeName(uint32_t uKind) { return kTypeNames[uKind < kDRT_None ? uKind : kDRT_None]; }

void XDataResourceReportWrongKind() {
  QebAssertFailed(__FILE__, __LINE__,
                  "RequiredInterface::GetStaticResourceType() == pOriginalInstance->GetResourceType()");
}

// ---------------------------------------------------------------------------
// The shared part
// ---------------------------------------------------------------------------

XDataResourceDescriptor::XDataResourceDescriptor(const GUID& detailsClass) {
  XContainer* pDetails = CreateContainer(detailsClass);
  if (pDetails != nullptr && pDetails->GetClass()->IsKindOf(&XResourceDetails::c_class)) {
    pDetails->AddRef();
    m_pResource = static_cast<XResourceDetails*>(pDetails);
  } else if (pDetails != nullptr) {
    // The pair of calls disposes of a container of another class. m_pResource then stays null, a
    // state the accessors below allow for.
    pDetails->AddRef();
    pDetails->Release();
  }
}

// Hooks are linked, not owned, so each must be removed before the last reference goes.
XDataResourceDescriptor::~XDataResourceDescriptor() {
  QEB_ASSERT(m_pHookList == 0);
  QEB_ASSERT(m_uRefCount == 0);
  if (m_pResource != nullptr) m_pResource->Release();
  m_pResource = nullptr;
  m_uSection = 255;
}

HRESULT XDataResourceDescriptor::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut != nullptr) *ppOut = nullptr;
  return E_FAIL;
}

uint32_t XDataResourceDescriptor::AddRef() {
  QEB_ASSERT(m_uRefCount != 0xffffffff);
  return ++m_uRefCount;
}

uint32_t XDataResourceDescriptor::Release() {
  // Kept in a local because FinalRelease deletes this object, and the member cannot be read after
  // that.
  const uint32_t uCount = --m_uRefCount;
  if (uCount == 0) FinalRelease();
  return uCount;
}

HRESULT XDataResourceDescriptor::FinalRelease() {
  delete this;
  return S_OK;
}

const char* XDataResourceDescriptor::GetName() const {
  QEB_ASSERT(m_pResource);
  return m_pResource != nullptr ? m_pResource->m_Name.c_str() : "";
}

uint32_t XDataResourceDescriptor::GetFlags() const {
  QEB_ASSERT(m_pResource);
  return m_pResource != nullptr ? m_pResource->m_Flags : 0u;
}

HRESULT XDataResourceDescriptor::SetName(const char* pszName) {
  QEB_ASSERT(m_pResource);
  // A null name is stored as an empty one. Without details nothing is stored, yet the answer is
  // still S_OK.
  if (m_pResource != nullptr) m_pResource->m_Name = pszName != nullptr ? pszName : "";
  return S_OK;
}

HRESULT XDataResourceDescriptor::SetSection(uint8_t uSection) {
  m_uSection = uSection;
  return S_OK;
}

HRESULT XDataResourceDescriptor::SetFlags(uint32_t uFlags) {
  QEB_ASSERT(m_pResource);
  if (m_pResource != nullptr) m_pResource->m_Flags = uFlags;
  return S_OK;
}

// The hook must not be in a list already, because its next link is reset here. The caller keeps
// ownership and must keep the hook alive until it is removed.
HRESULT XDataResourceDescriptor::AddHook(UpdateHookInfo* pHook) {
  if (pHook == nullptr) return E_POINTER;
  pHook->m_pNext = nullptr;
  UpdateHookInfo** ppLink = &m_pHookList;
  while (*ppLink != nullptr) ppLink = &(*ppLink)->m_pNext;
  *ppLink = pHook;
  return S_OK;
}

HRESULT XDataResourceDescriptor::RemoveHook(UpdateHookInfo* pHook) {
  // ppLink is the pointer that leads to the hook, either the list head or the previous hook's
  // m_pNext, so unlinking the first one needs no special case.
  for (UpdateHookInfo** ppLink = &m_pHookList; *ppLink != nullptr; ppLink = &(*ppLink)->m_pNext) {
    if (*ppLink != pHook) continue;
    *ppLink = pHook->m_pNext;
    pHook->m_pNext = nullptr;
    return S_OK;
  }
  QEB_ASSERT(false);
  return E_FAIL;
}

HRESULT XDataResourceDescriptor::FireHooks() {
  HRESULT hrLast = S_OK;
  for (UpdateHookInfo* p = m_pHookList; p != nullptr;) {
    // The callback may release its own hook: take the next link first.
    UpdateHookInfo* pNext = p->m_pNext;
    if (p->IsEnabled() && p->m_pfnCallback != nullptr) {
      const HRESULT hr = p->m_pfnCallback(this, p->m_uUserValue);
      // A failure does not stop the remaining hooks, and the last negative result wins: results 0,
      // -5 and 1 answer -5. Positive results are dropped.
      if (hr < 0) hrLast = hr;
    }
    p = pNext;
  }
  return hrLast;
}

// Null when there are no details or they are of another class, so callers test the result before
// using it.
template <class T>
T* XDataResourceDescriptor::DetailsAs() const {
  QEB_ASSERT(m_pResource);
  if (m_pResource == nullptr) return nullptr;
  T* pObj = XDetailsCast<T>(m_pResource);
  if (pObj == nullptr) QebAssertFailed(__FILE__, __LINE__, "pObj->GetClass()->IsKindOf(&T::c_class)");
  return pObj;
}

// ---------------------------------------------------------------------------
// Single values
// ---------------------------------------------------------------------------

template <class Details, class Value, uint32_t Kind>
XValueResource<Details, Value, Kind>::XValueResource() : XDataResourceDescriptor(*Details::c_class.GetClassId()) {}

template <class Details, class Value, uint32_t Kind>
Value XValueResource<Details, Value, Kind>::GetValue() const {
  const Details* p = this->template DetailsAs<Details>();
  // Without usable details the answer is a value-initialized Value, such as 0 for an integer.
  return p != nullptr ? p->m_Value : Value{};
}

template <class Details, class Value, uint32_t Kind>
HRESULT XValueResource<Details, Value, Kind>::SetValue(const Value& value) {
  Details* p = this->template DetailsAs<Details>();
  if (p == nullptr) return E_FAIL;
  // Compared before storing, so that hooks hear of real changes only. With 5 stored, setting 5
  // answers 1; setting 6 stores it first, so a hook that reads the value already sees 6.
  if (ValuesEqual(p->m_Value, value)) return 1;
  p->m_Value = value;
  return FireHooks();
}

// The member templates are defined in this file alone, so each kind used elsewhere needs its
// instantiation here; a missing one shows up as a link error.
template class XValueResource<XIntResourceDetails, int32_t, kDRT_Int>;
template class XValueResource<XUintResourceDetails, uint32_t, kDRT_Uint>;
template class XValueResource<XFloatResourceDetails, float, kDRT_Float>;
template class XValueResource<XVectorResourceDetails, XVector3f, kDRT_Vector>;
template class XValueResource<XStringResourceDetails, XString, kDRT_String>;
template class XValueResource<XColorResourceDetails, XColor4ub, kDRT_Color>;

// ---------------------------------------------------------------------------
// Containers
// ---------------------------------------------------------------------------

XContainerResource::XContainerResource() : XDataResourceDescriptor(CLSID_XContainerResourceDetails) {}

XContainer* XContainerResource::GetValue() const {
  const XContainerResourceDetails* p = DetailsAs<XContainerResourceDetails>();
  return p != nullptr ? p->m_Value : nullptr;
}

// Caller and resource share one object afterwards, so edits through the caller's pointer show up
// here without any notice.
HRESULT XContainerResource::SetValueShared(XContainer* pValue) {
  XContainerResourceDetails* p = DetailsAs<XContainerResourceDetails>();
  if (p == nullptr) return E_FAIL;
  p->SetValue(pValue);
  return S_OK;
}

HRESULT XContainerResource::ClearValue() { return SetValueShared(nullptr); }

HRESULT XContainerResource::SetValueClass(const GUID& clsid) {
  XContainerResourceDetails* p = DetailsAs<XContainerResourceDetails>();
  if (p == nullptr) return E_FAIL;
  // Made only once the details are known to exist, so the new object has a place to go. A failed
  // creation leaves the old value standing.
  XContainer* pNew = CreateContainer(clsid);
  if (pNew == nullptr) return E_FAIL;
  p->SetValue(pNew);
  return S_OK;
}

XContainer* XContainerResource::BeginChange(XDataChangeScope& rScope) {
  // May first run the hooks of the resource the scope held before. This resource's hooks follow
  // when the scope moves on or ends, after the caller's edits.
  rScope.Begin(this);
  return GetValue();
}

// ---------------------------------------------------------------------------
// String tables
// ---------------------------------------------------------------------------

XStringTableResource::XStringTableResource() : XDataResourceDescriptor(CLSID_XContainerResourceDetails) {
  // If creation fails, SetValue stores without comparing, and no new attempt is made until the
  // count has been back at 0.
  if (s_uStringTableResources++ == 0 && s_pCompareAction == nullptr) {
    if (IXUnknown* pObject = QebCreateObject(CLSID_XCompareGraphsAction)) {
      pObject->AddRef();
      s_pCompareAction = static_cast<XCompareGraphsAction*>(static_cast<IXAction*>(pObject));
      // Referenced objects compare equal only when they are the same ones.
      s_pCompareAction->SetCompareMode(1);
    }
  }
}

XStringTableResource::~XStringTableResource() {
  // The zero test comes before the decrement so that the count cannot wrap.
  if (s_uStringTableResources != 0 && --s_uStringTableResources == 0 && s_pCompareAction != nullptr) {
    static_cast<IXAction*>(s_pCompareAction)->Release();
    s_pCompareAction = nullptr;
  }
}

XCompareGraphsAction* XStringTableResource::GetSharedCompareAction() { return s_pCompareAction; }

XStringTable* XStringTableResource::GetValue() const {
  const XContainerResourceDetails* p = DetailsAs<XContainerResourceDetails>();
  if (p == nullptr || p->m_Value == nullptr) return nullptr;
  // The details can hold any container, so the class is checked before the cast.
  if (!p->m_Value->GetClass()->IsKindOf(&XStringTable::c_class)) {
    QebAssertFailed(__FILE__, __LINE__, "pObj->GetClass()->IsKindOf(&T::c_class)");
    return nullptr;
  }
  return static_cast<XStringTable*>(p->m_Value);
}

HRESULT XStringTableResource::SetValue(XStringTable* pTable) {
  XContainerResourceDetails* p = DetailsAs<XContainerResourceDetails>();
  if (p == nullptr) return E_FAIL;
  XContainer* pStored = p->m_Value;
  // Also catches null over null, which answers 1.
  if (pStored == pTable) return 1;
  if (pStored != nullptr && pTable == nullptr) {
    p->SetValue(nullptr);
    return FireHooks();
  }
  if (pStored != nullptr && s_pCompareAction != nullptr) {
    s_pCompareAction->SetOtherRoot(pTable);
    const HRESULT hrCompare = static_cast<IXAction*>(s_pCompareAction)->Apply(pStored);
    // The action is shared, so the caller's table is taken out again and does not stay set between
    // calls.
    s_pCompareAction->SetOtherRoot(nullptr);
    if (hrCompare == 0) return 1;
  }
  // pTable cannot be null here, as both null cases returned above. Storing a copy keeps later
  // edits of the caller's table out of the resource, and a failed copy leaves the old value in
  // place.
  XContainer* pCopy = pTable->Clone();
  if (pCopy == nullptr) return E_FAIL;
  p->SetValue(pCopy);
  return FireHooks();
}

HRESULT XStringTableResource::GetString(uint32_t uStringIndex, const uint16_t** ppText, uint32_t* puLength) const {
  const XContainerResourceDetails* pDetails = DetailsAs<XContainerResourceDetails>();
  XContainer* pCtr = pDetails != nullptr ? pDetails->m_Value : nullptr;
  QEB_ASSERT(pCtr != 0);
  if (pCtr == nullptr) return E_FAIL;
  const XStringTable* pTable = GetValue();
  if (pTable == nullptr) return E_FAIL;
  const QebArray* pOffsetArray = pTable->m_StringOffset;
  const QebArray* pLengthArray = pTable->m_StringLength;
  const QebArray* pDataArray = pTable->m_StringData;
  const uint32_t uOffsetCount = pOffsetArray != nullptr ? pOffsetArray->GetElementCount() : 0u;
  const uint32_t uLengthCount = pLengthArray != nullptr ? pLengthArray->GetElementCount() : 0u;
  const uint32_t uDataCount = pDataArray != nullptr ? pDataArray->GetElementCount() : 0u;
  QEB_ASSERT(uLengthCount == uOffsetCount);
  if (uLengthCount != uOffsetCount || uStringIndex >= uOffsetCount) return E_FAIL;
  uint32_t uOffset = 0;
  uint16_t uLength = 0;
  // Copied as bytes, so the element storage needs no particular alignment. Index 3 reads its
  // offset at byte 12 and its length at byte 6.
  std::memcpy(&uOffset, pOffsetArray->GetElements() + 4u * uStringIndex, 4);
  std::memcpy(&uLength, pLengthArray->GetElements() + 2u * uStringIndex, 2);
  // Checked before any address is formed, in 64 bits so that no sum wraps.
  if (!(uint64_t{uOffset} + uLength < uDataCount)) {
    // The comparison is strict, so at least one unit must follow the string: with 12 units of data
    // and offset 6, length 5 passes (11 < 12) and length 6 is refused.
    QebAssertFailed(__FILE__, __LINE__, "pOffsets[ uStringIndex ] + pLengths[ uStringIndex ] < uDataCount");
    return E_FAIL;
  }
  // Offsets count 16-bit units, hence the cast before the addition. The pointer leads into the
  // stored table and is good only as long as that table stays unchanged.
  if (ppText != nullptr) *ppText = reinterpret_cast<const uint16_t*>(pDataArray->GetElements()) + uOffset;
  if (puLength != nullptr) *puLength = uLength;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Change scopes
// ---------------------------------------------------------------------------

void XDataChangeScope::Begin(XDataResourceDescriptor* pResource) {
  // Begin on A, A and B and then End runs A's hooks once and B's once. The scope adds no
  // reference, so the current resource must live until the next Begin or End.
  if (pResource == m_pCurrent) return;
  if (m_pCurrent != nullptr) m_pCurrent->FireHooks();
  m_pCurrent = pResource;
}

HRESULT XDataChangeScope::End() {
  XDataResourceDescriptor* pCurrent = m_pCurrent;
  // Cleared before the hooks run, so the destructor's End does nothing after an explicit one.
  m_pCurrent = nullptr;
  return pCurrent != nullptr ? pCurrent->FireHooks() : S_OK;
}

/*
 * Keeps named, typed values in a fixed-size hash table and saves and loads them as banks. Setters
 * and getters go through Lookup, which yields either the slot holding a name or the slot where it
 * may be placed. Update hooks come from a fixed pool and find their resource by slot index, so
 * whatever moves or drops a resource must also correct its hooks. Loading reads the whole bank
 * object first and then feeds its entries to the same setters clients use, while problems met on
 * the way raise a shared error level. Shutdown empties the table and allows Initialise to succeed
 * again.
 */
#include "qeb/xrm/XDataResourceManager.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "qeb/stream/XBinaryObjectIn.h"
#include "qeb/stream/XBinaryObjectOut.h"
#include "qeb/stream/XBufferedStream.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XXmlObjectIn.h"
#include "qeb/stream/XXmlObjectOut.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xctr/XContainer.h"
#include "qeb/xrm/XDataBank.h"
#include "qeb/xrm/XResourceDetails.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XStringTable.h"

static const QebClassInfo s_XDataResourceManagerInfo = {"XDataResourceManager",
                                                        0,
                                                        sizeof(XDataResourceManager),
                                                        &CLSID_XDataResourceManager,
                                                        &g_XrmUnit,
                                                        0,
                                                        0,
                                                        0,
                                                        nullptr,
                                                        nullptr};
QebSingletonClass XDataResourceManager::c_class(&s_XDataResourceManagerInfo, &XDataResourceManager::c_class,
                                                &QebSingleton<XDataResourceManager>::CreateSingleton,
                                                kCategorySingleton, nullptr);

namespace {

constexpr const char kEntrySeparator[] = "\n------------------------------------\n";
// AddError looks for exactly this text at the end of the error log to tell whether the log was
// already cut off, so nothing may be appended after it.
constexpr const char kTruncated[] = "\n\nTRUNCATED...\n";

// A missing setting gives uDefault as it is, without clamping. A setting that exists is forced
// into uMin..uMax: with uMin 1, both 0 and -5 become 1. The signed comparison comes first because
// a negative value cast to unsigned would look huge and end up as uMax.
uint32_t ReadSize(const char* pszKey, uint32_t uDefault, uint32_t uMin, uint32_t uMax) {
  int iValue = 0;
  if (FAILED(QebConfigGetInt(pszKey, &iValue))) return uDefault;
  if (iValue < static_cast<int>(uMin)) return uMin;
  if (static_cast<uint32_t>(iValue) > uMax) return uMax;
  return static_cast<uint32_t>(iValue);
}

// The stored flags of a new resource of the kind.
uint32_t StoredFlags(uint32_t uKind, uint32_t uFlags) {
  // Update, KeepSection and MoveSection steer one setter call rather than describe the resource.
  // Containers keep the flags exactly as given, strings drop all three, and the other kinds drop
  // only Update.
  if (uKind == kDRT_Container) return uFlags;
  if (uKind == kDRT_String) return uFlags & ~uint32_t{kDRF_Update | kDRF_KeepSection | kDRF_MoveSection};
  return uFlags & ~uint32_t{kDRF_Update};
}

// Frees an object nobody holds (count 0).
void ConsumeUnowned(XContainer* pObject) {
  // The AddRef and Release pair takes the count from 0 to 1 and back to 0, so the object goes
  // through its normal final release. An object with a count above 0 belongs to somebody else and
  // is left alone.
  if (pObject == nullptr || pObject->GetRefCount() != 0) return;
  pObject->AddRef();
  pObject->Release();
}

bool NamesEqual(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

}  // namespace

// ---------------------------------------------------------------------------
// Hooks, resolvers and ids
// ---------------------------------------------------------------------------

HRESULT UpdateHookInfo::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut != nullptr) *ppOut = nullptr;
  return E_FAIL;
}

// The count fills only the kRefCountMask bits of the word. The remaining bits are carried over
// unchanged, so the word must never be incremented as a whole.
uint32_t UpdateHookInfo::AddRef() {
  QEB_ASSERT(GetRefCount() != 0x7fffffff);
  const uint32_t uCount = (GetRefCount() + 1) & kRefCountMask;
  m_uRefWord = (m_uRefWord & ~kRefCountMask) | uCount;
  return uCount;
}

uint32_t UpdateHookInfo::Release() {
  const uint32_t uCount = (GetRefCount() - 1) & kRefCountMask;
  m_uRefWord = (m_uRefWord & ~kRefCountMask) | uCount;
  if (uCount == 0) FinalRelease();
  return uCount;
}

// Hooks are elements of the manager's m_Hooks vector, so the last release must not delete them. It
// returns the element to the free list through ReleaseHook, or does nothing once the destructor
// has cut the link to the manager.
HRESULT UpdateHookInfo::FinalRelease() { return m_pManager != nullptr ? m_pManager->ReleaseHook(this) : S_OK; }

// Puts a pool element back to its unused state. m_pManager is left alone because the element stays
// in the same pool. ReleaseHook must unlink the hook before calling this, since both m_pNext and
// the resource index are lost here.
void UpdateHookInfo::Reset() {
  m_uFlags |= kFlagEnabled;
  m_pfnCallback = nullptr;
  m_uResourceIndex = kNoResource;
  m_pNext = nullptr;
  m_uUserValue = 0;
}

ErrorHookClassResolver::ErrorHookClassResolver(XDataResourceManager* pManager) : m_pManager(pManager) {
  m_pResolver = Qebmo::GetInstance();
  if (m_pResolver != nullptr) m_pResolver->AddRef();
}

ErrorHookClassResolver::~ErrorHookClassResolver() {
  if (m_pResolver != nullptr) m_pResolver->Release();
}

HRESULT ErrorHookClassResolver::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut != nullptr) *ppOut = nullptr;
  return E_NOTIMPL;
}

uint32_t ErrorHookClassResolver::AddRef() { return ++m_uRefCount; }

uint32_t ErrorHookClassResolver::Release() {
  const uint32_t uCount = --m_uRefCount;
  if (uCount == 0) delete this;
  return uCount;
}

// Passes the request to the Qebmo instance and records level 3 when no class comes back. The null
// is still returned, so the reader decides whether it can go on.
QebClass* ErrorHookClassResolver::ResolveClass(const GUID& clsid) {
  QebClass* pClass = m_pResolver != nullptr ? m_pResolver->ResolveClass(clsid) : nullptr;
  if (pClass == nullptr) m_pManager->AddError(3, "");
  return pClass;
}

QebClass* ErrorHookClassResolver::ResolveClassByName(const char* pszName) {
  QebClass* pClass = m_pResolver != nullptr ? m_pResolver->ResolveClassByName(pszName) : nullptr;
  if (pClass == nullptr) m_pManager->AddError(3, "");
  return pClass;
}

// A field in the stream that the object did not take raises level 5. The name "id" is exempt; a
// null name counts as an error.
void ErrorHookFieldResolver::OnUnreadField(IXSerializable*, const char* pszName, const char*) {
  if (pszName != nullptr && std::strcmp(pszName, "id") == 0) return;
  m_pManager->AddError(5, "");
}

// The opposite case to OnUnreadField: the object expected a field that the stream lacks. Three
// bookkeeping names may be absent without notice, and anything else, a null name included, raises
// level 4.
void ErrorHookFieldResolver::OnMissingField(IXSerializable*, const char* pszName) {
  if (pszName != nullptr) {
    for (const char* pszInternal : {"InternalFlags", "UserFlags", "DxFieldCount"})
      if (std::strcmp(pszName, pszInternal) == 0) return;
  }
  m_pManager->AddError(4, "");
}

// A named resource gets its own name as id, and objects after it get that name plus a counter. For
// instance, a resource "Menu" gets "Menu" and two nameless objects after it get "Menu-0" and
// "Menu-1". A second resource named "Menu" resets the counter, finds "Menu", "Menu-0" and "Menu-1"
// taken, and gets "Menu-2". m_Given is searched linearly, so the cost grows with the square of the
// number of ids.
HRESULT XrmObjectIdGenerator::GenerateId(XString& strId, IXSerializable* pObject) {
  auto* pTyped = static_cast<IXTypedObject*>(pObject);
  QebClass* pClass = pTyped != nullptr ? pTyped->GetClass() : nullptr;
  auto IsGiven = [this](const XString& s) {
    return std::any_of(m_Given.begin(), m_Given.end(), [&](const XString& g) { return NamesEqual(g.c_str(), s.c_str()); });
  };
  if (pClass != nullptr && pClass->IsKindOf(&XResourceDetails::c_class) && !static_cast<XResourceDetails*>(
                                                                               XContainerFromUnknown(pObject))
                                                                               ->m_Name.IsEmpty()) {
    const XString& strName = static_cast<XResourceDetails*>(XContainerFromUnknown(pObject))->m_Name;
    // The prefix changes even when the name itself is already given, so that the objects that
    // follow are still numbered under the resource they come after.
    m_strPrefix = strName;
    m_uCounter = 0;
    if (!IsGiven(strName)) {
      strId = strName;
      m_Given.push_back(strId);
      return S_OK;
    }
  }
  // An id that another object already has would make the archive
  // unreadable: the counter moves on past it.
  do {
    strId = (std::string(m_strPrefix.c_str()) + "-" + std::to_string(m_uCounter++)).c_str();
  } while (IsGiven(strId));
  m_Given.push_back(strId);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------

XDataResourceManager::XDataResourceManager() {
  // At least one slot is required because Lookup takes the hash modulo m_uMaxInstances. Hooks may
  // be configured down to 0, in which case AddUpdateHook always fails.
  m_uMaxInstances = ReadSize("DRM.MaxInstances", kDefaultMaxInstances, 1, kMaxTableSize);
  m_uMaxHooks = ReadSize("DRM.MaxHooks", kDefaultMaxHooks, 0, 0x7FFFFFFF);
  m_uFreeSlots = m_uMaxInstances;
  m_pDataInstances.assign(m_uMaxInstances, nullptr);
  for (uint32_t i = 0; i < m_uMaxInstances; ++i) m_DeletedMarks.Append(false);
  ClearCache();
  // The hook vector gets its final size here. Clients hold pointers to its elements and
  // ReleaseHook derives the index from the address, so it must not be resized later.
  m_Hooks.resize(m_uMaxHooks);
  m_FreeHooks.reserve(m_uMaxHooks);
  for (uint32_t i = 0; i < m_uMaxHooks; ++i) {
    m_Hooks[i].m_pManager = this;
    // The free list is used as a stack: AddUpdateHook takes from the back, so the highest index is
    // handed out first and a hook just released is the next to be reused.
    m_FreeHooks.push_back(i);
  }
  m_pClassResolver = new ErrorHookClassResolver(this);
  m_pClassResolver->AddRef();
  m_pFieldResolver = new ErrorHookFieldResolver(this);
}

XDataResourceManager::~XDataResourceManager() {
  // Runs while the hook pool and resolvers still exist, because emptying the table unlinks hooks
  // that live in m_Hooks.
  Shutdown();
  if (m_pClassResolver != nullptr) m_pClassResolver->Release();
  m_pClassResolver = nullptr;
  delete m_pFieldResolver;
  m_pFieldResolver = nullptr;
  // Hooks still held by clients no longer reach a manager.
  for (UpdateHookInfo& rHook : m_Hooks) rHook.m_pManager = nullptr;
}

// Succeeds once; a second call fails until Shutdown has cleared the flag.
HRESULT XDataResourceManager::Initialise() {
  if (m_bInitialised) return E_FAIL;
  m_bInitialised = true;
  return S_OK;
}

// There is no periodic work: the result only tells an initialised manager (E_NOTIMPL) from one
// that is not (E_FAIL).
HRESULT XDataResourceManager::Update() { return m_bInitialised ? E_NOTIMPL : E_FAIL; }

// Drops the table's reference to every resource; one that a client still holds lives on outside
// the table. It can be called repeatedly, and the destructor calls it whether or not Initialise
// ever ran.
HRESULT XDataResourceManager::Shutdown() {
  for (uint32_t i = 0; i < m_uMaxInstances; ++i) {
    XDataResourceDescriptor* pResource = m_pDataInstances[i];
    if (pResource == nullptr) continue;
    // The slot is cleared before the release, so that code run by the release cannot find the
    // dying resource through the table. Hooks are detached first, because a client may release its
    // hook long after the resource is gone.
    m_pDataInstances[i] = nullptr;
    DetachHooks(pResource);
    pResource->Release();
  }
  m_uFreeSlots = m_uMaxInstances;
  ClearCache();
  m_bInitialised = false;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Look-up
// ---------------------------------------------------------------------------

uint32_t XDataResourceManager::HashName(const char* pszName) {
  // Shift-and-fold hash, four bits per character. "AB" gives 65 * 16 + 66 = 1106. Once bits reach
  // the top four positions, they are folded into bits 4 to 7 and cleared, so the result stays
  // below 2^28. Characters are sign-extended, which makes bytes from 0x80 up count as negative on
  // every platform, whatever the signedness of char.
  uint32_t h = 0;
  for (const char* p = pszName; *p != '\0'; ++p) {
    h = (h << 4) + static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(*p)));
    const uint32_t g = h & 0xF0000000u;
    if (g != 0) h = h ^ (g >> 24) ^ g;
  }
  return h;
}

// Picks the cache entry from the address of the name, not its text, by adding up the address
// bytes: 0x1234 gives 0x34 + 0x12 = 70, then modulo kCacheSize. The text is never read, which
// makes it much cheaper than hashing.
uint32_t XDataResourceManager::CacheEntryOf(const char* pszName) {
  uintptr_t uAddress = reinterpret_cast<uintptr_t>(pszName);
  uint32_t uSum = 0;
  for (size_t i = 0; i < sizeof(uAddress); ++i) {
    uSum += static_cast<uint32_t>(uAddress & 0xFF);
    uAddress >>= 8;
  }
  return uSum % kCacheSize;
}

void XDataResourceManager::ClearCache() {
  for (CacheEntry& rEntry : m_Cache) rEntry = {nullptr, kNoIndex};
}

// Returns true with the slot of the name. On false, *puIndex is the first empty slot on the name's
// probe path that carries no deleted mark, ready for CanPlace and Place, or kNoIndex when the name
// is null or no such slot exists. Any change to the table makes that index stale, so place the
// resource straight away.
bool XDataResourceManager::Lookup(NameRef ppName, uint32_t* puIndex) {
  const char* const* pPtr = ppName;
  QEB_ASSERT(pPtr != 0);
  *puIndex = kNoIndex;
  if (ppName == nullptr || *ppName == nullptr) return false;
  const char* pszName = *ppName;
  CacheEntry& rEntry = m_Cache[CacheEntryOf(pszName)];
  // A matching address alone proves nothing, since a caller may have reused the buffer for another
  // name. The stored name is therefore compared as well, and on a mismatch the full search runs. A
  // cleared entry holds a null address and cannot match, because null names were turned away
  // above.
  if (rEntry.pszName == pszName) {
    const uint32_t uResourceIndex = rEntry.uIndex;
    QEB_ASSERT(m_uMaxInstances > uResourceIndex);
    if (uResourceIndex < m_uMaxInstances) {
      XDataResourceDescriptor* pResource = m_pDataInstances[uResourceIndex];
      if (pResource != nullptr && NamesEqual(pResource->GetName(), pszName)) {
        *puIndex = uResourceIndex;
        return true;
      }
    }
  }
  // Linear probing with wrap-around: in a table of 8 slots with a start of 6, the order is 6, 7,
  // 0, 1 and so on, each slot visited at most once.
  const uint32_t uStart = HashName(pszName) % m_uMaxInstances;
  for (uint32_t uProbe = 0; uProbe < m_uMaxInstances; ++uProbe) {
    uint32_t uIndex = uStart + uProbe;
    if (uIndex >= m_uMaxInstances) uIndex -= m_uMaxInstances;
    XDataResourceDescriptor* pResource = m_pDataInstances[uIndex];
    if (pResource != nullptr) {
      if (NamesEqual(pResource->GetName(), pszName)) {
        // The cache keeps the index in 16 bits, so kMaxTableSize has to stay within that range.
        rEntry = {pszName, static_cast<uint16_t>(uIndex)};
        *puIndex = uIndex;
        return true;
      }
      continue;
    }
    // A marked slot once held a resource, and names placed further along the path may have stepped
    // over it. Stopping here would make them unreachable, so the search goes on and does not offer
    // the slot for placing either.
    if (m_DeletedMarks.Get(uIndex)) continue;
    *puIndex = uIndex;
    return false;
  }
  return false;
}

// Returns a borrowed pointer, or null when the name is unknown. A caller that hands it out as an
// owned reference must add one, as GetResource does.
XDataResourceDescriptor* XDataResourceManager::Find(NameRef ppName) {
  uint32_t uIndex = 0;
  return Lookup(ppName, &uIndex) ? m_pDataInstances[uIndex] : nullptr;
}

// Checks a slot index that came from a failed Lookup. Both the "no slot" value 0xffff and an
// occupied slot assert and are refused. Callers test for a null name first, so that a null name
// fails without an assertion.
bool XDataResourceManager::CanPlace(uint32_t uIndex) const {
  const uint32_t resIndex = uIndex;
  QEB_ASSERT(resIndex != 0xffff);
  if (resIndex == 0xffff) return false;
  QEB_ASSERT(resIndex < m_uMaxInstances);
  if (resIndex >= m_uMaxInstances) return false;
  QEB_ASSERT(m_pDataInstances[ resIndex ] == 0);
  return m_pDataInstances[resIndex] == nullptr;
}

void XDataResourceManager::Place(uint32_t uIndex, XDataResourceDescriptor* pResource, const char* pszName,
                                 uint8_t uSection, uint32_t uStoredFlags) {
  // This is the table's own reference. RemoveResource and RenameResource take a count of exactly 1
  // to mean that nobody but the table holds the resource.
  pResource->AddRef();
  m_pDataInstances[uIndex] = pResource;
  pResource->SetName(pszName);
  pResource->SetSection(uSection);
  pResource->SetFlags(uStoredFlags);
  --m_uFreeSlots;
}

// Only clears the slot: releasing the resource, or having moved it elsewhere, is the caller's
// task. The mark keeps probe paths through this slot intact. The whole cache goes because several
// name addresses may point to the same slot.
void XDataResourceManager::EmptySlot(uint32_t uIndex) {
  m_pDataInstances[uIndex] = nullptr;
  m_DeletedMarks.Set(uIndex);
  ClearCache();
}

void XDataResourceManager::DetachHooks(XDataResourceDescriptor* pResource) {
  // Takes the list head until none is left, so it depends on RemoveHook unlinking the hook it is
  // given. The hooks themselves stay with their holders; kNoResource tells ReleaseHook later that
  // there is nothing left to unlink.
  while (UpdateHookInfo* pHook = pResource->GetHookList()) {
    pResource->RemoveHook(pHook);
    pHook->m_uResourceIndex = UpdateHookInfo::kNoResource;
  }
}

// ---------------------------------------------------------------------------
// Setters
// ---------------------------------------------------------------------------

HRESULT XDataResourceManager::CheckUpdate(XDataResourceDescriptor* pResource, uint32_t uKind, uint8_t uSection,
                                          uint32_t uFlags) {
  // Setting an existing name is refused unless the caller asks for an update and the kind is the
  // same. The kind check is also what makes the static_cast in SetValueResource valid.
  if ((uFlags & kDRF_Update) == 0 || pResource->GetResourceType() != uKind) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  // KeepSection wins when both section flags are set. With neither flag, the given section must
  // equal the resource's own: updating a section 2 resource with section 3 fails and leaves the
  // value untouched.
  if ((uFlags & kDRF_KeepSection) != 0) return S_OK;
  if ((uFlags & kDRF_MoveSection) != 0) {
    pResource->SetSection(uSection);
    return S_OK;
  }
  if (pResource->GetSection() != uSection) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  return S_OK;
}

// Shared path of all setters except the container one. A known name is updated in place after
// CheckUpdate and keeps its stored flags; an unknown one gets a new resource in the slot Lookup
// offered. kDRF_Update is not required for a new name, so one call with that flag serves both
// cases.
template <class R, class V>
HRESULT XDataResourceManager::SetValueResource(NameRef ppName, const V& value, uint8_t uSection, uint32_t uFlags) {
  uint32_t uIndex = 0;
  if (Lookup(ppName, &uIndex)) {
    XDataResourceDescriptor* pResource = m_pDataInstances[uIndex];
    const HRESULT hr = CheckUpdate(pResource, R::GetStaticResourceType(), uSection, uFlags);
    if (FAILED(hr)) return hr;
    return static_cast<R*>(pResource)->SetValue(value);
  }
  if (ppName == nullptr || *ppName == nullptr || !CanPlace(uIndex)) return E_FAIL;
  R* pNew = new R();
  Place(uIndex, pNew, *ppName, uSection, StoredFlags(R::GetStaticResourceType(), uFlags));
  pNew->SetValue(value);
  return S_OK;
}

HRESULT XDataResourceManager::SetColorResource(NameRef ppName, const XColor4ub& value, uint8_t uSection,
                                               uint32_t uFlags) {
  return SetValueResource<XColorResource>(ppName, value, uSection, uFlags);
}

HRESULT XDataResourceManager::SetStringTableResource(NameRef ppName, XStringTable* pValue, uint8_t uSection,
                                                     uint32_t uFlags) {
  return SetValueResource<XStringTableResource>(ppName, pValue, uSection, uFlags);
}

// A null text is stored as an empty string.
HRESULT XDataResourceManager::SetStringResource(NameRef ppName, const char* pszValue, uint8_t uSection,
                                                uint32_t uFlags) {
  return SetValueResource<XStringResource>(ppName, XString(pszValue != nullptr ? pszValue : ""), uSection, uFlags);
}

HRESULT XDataResourceManager::SetVectorResource(NameRef ppName, float x, float y, float z, uint8_t uSection,
                                                uint32_t uFlags) {
  return SetValueResource<XVectorResource>(ppName, XVector3f{x, y, z}, uSection, uFlags);
}

HRESULT XDataResourceManager::SetFloatResource(NameRef ppName, float fValue, uint8_t uSection, uint32_t uFlags) {
  return SetValueResource<XFloatResource>(ppName, fValue, uSection, uFlags);
}

HRESULT XDataResourceManager::SetUintResource(NameRef ppName, uint32_t uValue, uint8_t uSection, uint32_t uFlags) {
  return SetValueResource<XUintResource>(ppName, uValue, uSection, uFlags);
}

HRESULT XDataResourceManager::SetIntResource(NameRef ppName, int32_t iValue, uint8_t uSection, uint32_t uFlags) {
  return SetValueResource<XIntResource>(ppName, iValue, uSection, uFlags);
}

// Takes charge of a pValue that nobody holds (count 0): whatever the outcome, it is either stored
// or freed, so the caller must not touch it afterwards without a reference of its own. A value
// with holders only gets read or shared.
HRESULT XDataResourceManager::SetContainerResource(NameRef ppName, XContainer* pValue, uint8_t uSection,
                                                   uint32_t uFlags) {
  uint32_t uIndex = 0;
  if (!Lookup(ppName, &uIndex)) {
    if (ppName == nullptr || *ppName == nullptr || !CanPlace(uIndex)) {
      ConsumeUnowned(pValue);
      return E_FAIL;
    }
    auto* pNew = new XContainerResource();
    Place(uIndex, pNew, *ppName, uSection, StoredFlags(kDRT_Container, uFlags));
    if (pValue != nullptr) {
      // A new resource stores a clone, whether or not kDRF_Share is given; sharing the caller's
      // object applies to updates.
      pNew->SetValueShared(pValue->Clone());
      ConsumeUnowned(pValue);
    }
    return S_OK;
  }
  XDataResourceDescriptor* pResource = m_pDataInstances[uIndex];
  if (pResource->GetResourceType() != kDRT_Container) {
    QEB_ASSERT(false);
    ConsumeUnowned(pValue);
    return E_FAIL;
  }
  auto* pCtrResource = static_cast<XContainerResource*>(pResource);
  bool bSectionOk = true;
  // Same section rule as in CheckUpdate, but a mismatch fails without an assertion. The checks are
  // repeated here because each refusal must also consume pValue.
  if ((uFlags & kDRF_KeepSection) == 0) {
    if ((uFlags & kDRF_MoveSection) != 0)
      pResource->SetSection(uSection);
    else
      bSectionOk = pResource->GetSection() == uSection;
  }
  if (!bSectionOk || (uFlags & kDRF_Update) == 0) {
    ConsumeUnowned(pValue);
    return E_FAIL;
  }
  if (pValue == nullptr) return pCtrResource->ClearValue();
  XContainer* pStored = pCtrResource->GetValue();
  // Sharing makes the resource refer to the caller's object itself, so later changes to that
  // object show through the resource. The class may not change: a stored object is replaced only
  // by one of exactly the same class, and a derived class is refused too.
  if ((uFlags & kDRF_Share) != 0) {
    if (pStored == nullptr || pStored->GetClass() == pValue->GetClass()) return pCtrResource->SetValueShared(pValue);
    QEB_ASSERT(false);
    ConsumeUnowned(pValue);
    return E_FAIL;
  }
  if (pStored != nullptr && pStored->GetClass() != pValue->GetClass()) {
    QEB_ASSERT(false);
    ConsumeUnowned(pValue);
    return E_FAIL;
  }
  if (pStored == nullptr) {
    // A new object of the given class that takes the given fields, so that
    // the value set is the value stored.
    pCtrResource->SetValueShared(pValue->Clone());
    ConsumeUnowned(pValue);
    return pCtrResource->FireHooks();
  }
  HRESULT hr = S_OK;
  {
    // The stored object stays in use and takes over the fields, as opposed to being swapped for
    // another. The write must go to the object BeginChange returns, and End closes the change and
    // supplies the result. pValue is consumed only after the copy has read it.
    XDataChangeScope scope;
    XContainer* pTarget = pCtrResource->BeginChange(scope);
    pTarget->CopyFrom(pValue);
    hr = scope.End();
  }
  ConsumeUnowned(pValue);
  return hr;
}

// ---------------------------------------------------------------------------
// Batch adders
// ---------------------------------------------------------------------------

template <class Row, class F>
HRESULT XDataResourceManager::AddRows(const Row* pRows, uint32_t uCount, F set) {
  // Runs the setter over the rows and continues past a refused row. The result is that of the last
  // failure, not the first, and success codes above 0 are not kept. A null array is accepted only
  // together with a count of 0.
  HRESULT hrLast = S_OK;
  if (pRows == nullptr) return uCount == 0 ? S_OK : E_POINTER;
  for (uint32_t i = 0; i < uCount; ++i) {
    const Row& rRow = pRows[i];
    // A full table takes no further row: the rest would only fail one by
    // one.
    uint32_t uIndex = 0;
    // With no free slots, rows that update known names still go through. Given a known A, a new B
    // and a known C, A is set, B ends the batch and C is never tried.
    if (m_uFreeSlots == 0 && !Lookup(&rRow.pszName, &uIndex)) {
      QEB_ASSERT(m_uFreeSlots != 0);
      return E_FAIL;
    }
    // Only the low byte of the row's section counts, so 0x102 becomes section 2.
    const HRESULT hr = set(rRow, static_cast<uint8_t>(rRow.uSection & 0xFF), rRow.uFlags);
    if (hr < 0) hrLast = hr;
  }
  return hrLast;
}

HRESULT XDataResourceManager::AddColorResources(const XDrmColorRow* pRows, uint32_t uCount) {
  return AddRows(pRows, uCount, [this](const XDrmColorRow& r, uint8_t s, uint32_t f) {
    return SetColorResource(&r.pszName, XColor4ub{r.aColour[0], r.aColour[1], r.aColour[2], r.aColour[3]}, s, f);
  });
}

HRESULT XDataResourceManager::AddStringTableResources(const XDrmStringTableRow* pRows, uint32_t uCount) {
  return AddRows(pRows, uCount, [this](const XDrmStringTableRow& r, uint8_t s, uint32_t f) {
    // Rows carry no table, so this registers the name with a null value.
    return SetStringTableResource(&r.pszName, nullptr, s, f);
  });
}

HRESULT XDataResourceManager::AddContainerResources(const XDrmContainerRow* pRows, uint32_t uCount) {
  return AddRows(pRows, uCount, [this](const XDrmContainerRow& r, uint8_t s, uint32_t f) {
    XContainer* pCtr = nullptr;
    // A row without a class id sets a null container. Otherwise a fresh object is made from the id
    // and checked before it is treated as a container.
    if (r.pClassId != nullptr) {
      IXUnknown* pObject = QebCreateObject(*r.pClassId);
      QebClass* pClass = pObject != nullptr ? static_cast<IXTypedObject*>(pObject)->GetClass() : nullptr;
      const bool bContainer = pClass != nullptr && pClass->IsKindOf(&XContainer::c_class);
      if (!bContainer) {
        QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__,
                        "pCtr->GetClass()->IsKindOf( (&XContainer::c_class) )");
        if (pObject != nullptr) {
          // The new object has no holder yet, so this pair of calls frees it. A good object needs
          // no such step, because SetContainerResource stores or consumes it.
          pObject->AddRef();
          pObject->Release();
        }
        return E_FAIL;
      }
      pCtr = XContainerFromUnknown(pObject);
    }
    return SetContainerResource(&r.pszName, pCtr, s, f);
  });
}

HRESULT XDataResourceManager::AddStringResources(const XDrmStringRow* pRows, uint32_t uCount) {
  return AddRows(pRows, uCount, [this](const XDrmStringRow& r, uint8_t s, uint32_t f) {
    return SetStringResource(&r.pszName, r.pszText, s, f);
  });
}

HRESULT XDataResourceManager::AddVectorResources(const XDrmVectorRow* pRows, uint32_t uCount) {
  return AddRows(pRows, uCount, [this](const XDrmVectorRow& r, uint8_t s, uint32_t f) {
    return SetVectorResource(&r.pszName, r.x, r.y, r.z, s, f);
  });
}

HRESULT XDataResourceManager::AddFloatResources(const XDrmFloatRow* pRows, uint32_t uCount) {
  return AddRows(pRows, uCount, [this](const XDrmFloatRow& r, uint8_t s, uint32_t f) {
    return SetFloatResource(&r.pszName, r.value, s, f);
  });
}

HRESULT XDataResourceManager::AddUintResources(const XDrmUintRow* pRows, uint32_t uCount) {
  return AddRows(pRows, uCount, [this](const XDrmUintRow& r, uint8_t s, uint32_t f) {
    return SetUintResource(&r.pszName, r.value, s, f);
  });
}

HRESULT XDataResourceManager::AddIntResources(const XDrmIntRow* pRows, uint32_t uCount) {
  return AddRows(pRows, uCount, [this](const XDrmIntRow& r, uint8_t s, uint32_t f) {
    return SetIntResource(&r.pszName, r.value, s, f);
  });
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

HRESULT XDataResourceManager::RemoveResource(NameRef ppName) {
  uint32_t uIndex = 0;
  if (!Lookup(ppName, &uIndex)) return E_FAIL;
  XDataResourceDescriptor* pResource = m_pDataInstances[uIndex];
  // Anything other than the table's single reference means a client still holds the resource, and
  // the removal is refused. Hooks do not block it; they are detached below.
  if (pResource->GetRefCount() != 1) return E_FAIL;
  EmptySlot(uIndex);
  DetachHooks(pResource);
  pResource->Release();
  return S_OK;
}

HRESULT XDataResourceManager::RenameResource(NameRef ppName, NameRef ppNewName) {
  uint32_t uIndex = 0;
  if (!Lookup(ppName, &uIndex)) return E_FAIL;
  XDataResourceDescriptor* pResource = m_pDataInstances[uIndex];
  if (pResource->GetRefCount() != 1) return E_FAIL;
  uint32_t uNewIndex = 0;
  // The new name must be unused. The old entry is still in its slot during this search, so the
  // slot found can never be the old one, and renaming a resource to its current name fails.
  if (Lookup(ppNewName, &uNewIndex)) return E_FAIL;
  if (ppNewName == nullptr || *ppNewName == nullptr || !CanPlace(uNewIndex)) return E_FAIL;
  // The table's reference moves with the pointer, so neither AddRef nor Release is called. Hooks
  // are pointed at the new slot because ReleaseHook reaches the resource through that index.
  m_pDataInstances[uNewIndex] = pResource;
  pResource->SetName(*ppNewName);
  for (UpdateHookInfo* pHook = pResource->GetHookList(); pHook != nullptr; pHook = pHook->m_pNext)
    pHook->m_uResourceIndex = uNewIndex;
  // Comes last: it marks the old slot as deleted and clears the cache, which may still lead the
  // old name here.
  EmptySlot(uIndex);
  return S_OK;
}

// Reads the name and value of the resources and throws them away, so the check lies in the
// accessors and casts themselves. A kind without a case below turns the result into E_FAIL, but
// the scan continues to the end.
HRESULT XDataResourceManager::ValidateResources() {
  HRESULT hrResult = S_OK;
  for (XDataResourceDescriptor* pResource : m_pDataInstances) {
    if (pResource == nullptr) continue;
    (void)pResource->GetName();
    switch (pResource->GetResourceType()) {
      case kDRT_Int: (void)XDataResourceCast<XIntResource>(pResource)->GetValue(); break;
      case kDRT_Uint: (void)XDataResourceCast<XUintResource>(pResource)->GetValue(); break;
      case kDRT_Float: (void)XDataResourceCast<XFloatResource>(pResource)->GetValue(); break;
      case kDRT_Vector: (void)XDataResourceCast<XVectorResource>(pResource)->GetValue(); break;
      case kDRT_String: (void)XDataResourceCast<XStringResource>(pResource)->GetValue(); break;
      case kDRT_Container: (void)XDataResourceCast<XContainerResource>(pResource)->GetValue(); break;
      default: hrResult = E_FAIL; break;
    }
  }
  return hrResult;
}

// Start with a cursor of 0 and call until it returns false. With only slot 1 in use, the first
// call returns it and leaves the cursor at 2, and the next returns false. The end leaves *ppOut
// untouched, so the last reference still has to be released by the caller. Passing a null ppOut
// just steps through the resources.
bool XDataResourceManager::GetNextResource(uint32_t& ruCursor, XDataResourceDescriptor** ppOut) {
  while (ruCursor < m_uMaxInstances && m_pDataInstances[ruCursor] == nullptr) ++ruCursor;
  if (ruCursor >= m_uMaxInstances) return false;
  XDataResourceDescriptor* pResource = m_pDataInstances[ruCursor++];
  if (ppOut != nullptr) {
    // The new reference is taken before the old one is dropped, so it is fine if *ppOut already
    // refers to this resource. *ppOut must be null or an owned reference on entry.
    pResource->AddRef();
    if (*ppOut != nullptr) (*ppOut)->Release();
    *ppOut = pResource;
  }
  return true;
}

// On success *ppOut owns a reference, which also blocks RemoveResource and RenameResource until it
// is released. On a miss the previous reference is still dropped and *ppOut becomes null.
HRESULT XDataResourceManager::GetResource(NameRef ppName, XDataResourceDescriptor** ppOut) {
  QEB_ASSERT(m_bInitialised);
  if (ppOut == nullptr) return E_POINTER;
  XDataResourceDescriptor* pResource = Find(ppName);
  if (pResource != nullptr) pResource->AddRef();
  if (*ppOut != nullptr) (*ppOut)->Release();
  *ppOut = pResource;
  return pResource != nullptr ? S_OK : E_FAIL;
}

HRESULT XDataResourceManager::AddUpdateHook(NameRef ppName, XDataResourceHookFunc pfnCallback, uintptr_t uUserValue,
                                            UpdateHookInfo** ppOut) {
  uint32_t uIndex = 0;
  if (!Lookup(ppName, &uIndex)) return E_FAIL;
  // An empty pool fails here even if releasing the hook in *ppOut would have freed an element, and
  // *ppOut keeps its old hook.
  if (m_FreeHooks.empty() || ppOut == nullptr) return E_FAIL;
  const uint32_t uHook = m_FreeHooks.back();
  m_FreeHooks.pop_back();
  UpdateHookInfo* pHook = &m_Hooks[uHook];
  pHook->AddRef();
  // Dropping the caller's former hook may run ReleaseHook and push onto the free list. The new
  // element was already popped and counted, so the two cannot be mixed up.
  if (*ppOut != nullptr) (*ppOut)->Release();
  *ppOut = pHook;
  pHook->m_pfnCallback = pfnCallback;
  pHook->m_uUserValue = uUserValue;
  pHook->m_uResourceIndex = uIndex;
  pHook->m_pNext = nullptr;
  return m_pDataInstances[uIndex]->AddHook(pHook);
}

// Reached through FinalRelease when the last reference to a hook goes. The element returns to the
// pool even when unlinking reports a failure; that failure is only passed on as the result.
HRESULT XDataResourceManager::ReleaseHook(UpdateHookInfo* pHook) {
  const uint32_t uHookIndex = static_cast<uint32_t>(pHook - m_Hooks.data());
  QEB_ASSERT(uHookIndex < m_uMaxHooks);
  if (uHookIndex >= m_uMaxHooks) return E_FAIL;
  HRESULT hr = S_OK;
  // A hook whose resource went (removed or shut down) is only given back.
  if (pHook->m_uResourceIndex < m_uMaxInstances) {
    XDataResourceDescriptor* pResource = m_pDataInstances[pHook->m_uResourceIndex];
    hr = pResource != nullptr ? pResource->RemoveHook(pHook) : E_FAIL;
  }
  pHook->Reset();
  m_FreeHooks.push_back(uHookIndex);
  return hr;
}

// ---------------------------------------------------------------------------
// Getters
// ---------------------------------------------------------------------------

namespace {
// Returns null both for a missing resource and for one of another kind, so the getters report the
// two cases alike. GetResourceTypeByName can tell them apart.
template <class R>
R* FoundAs(XDataResourceDescriptor* pResource) {
  return pResource != nullptr && pResource->GetResourceType() == R::GetStaticResourceType()
             ? static_cast<R*>(pResource)
             : nullptr;
}
// A single value of the kind copied out; E_FAIL for another kind or none.
template <class R, class V>
HRESULT CopyValueOut(XDataResourceDescriptor* pResource, V* pOut) {
  auto* p = FoundAs<R>(pResource);
  // On failure *pOut keeps its former content, so a caller can preset a default.
  if (p == nullptr || pOut == nullptr) return E_FAIL;
  *pOut = p->GetValue();
  return S_OK;
}
}  // namespace

HRESULT XDataResourceManager::GetColor(NameRef ppName, XColor4ub* pOut) {
  return CopyValueOut<XColorResource>(Find(ppName), pOut);
}

HRESULT XDataResourceManager::GetStringTable(NameRef ppName, XStringTable** ppOut) {
  auto* p = FoundAs<XStringTableResource>(Find(ppName));
  // The pointer goes out without an added reference, and whatever *ppOut held is overwritten
  // rather than released, unlike in GetResource. GetContainer behaves the same way.
  if (p == nullptr || ppOut == nullptr) return E_FAIL;
  *ppOut = p->GetValue();
  return S_OK;
}

HRESULT XDataResourceManager::GetContainer(NameRef ppName, XContainer** ppOut) {
  auto* p = FoundAs<XContainerResource>(Find(ppName));
  if (p == nullptr || ppOut == nullptr) return E_FAIL;
  *ppOut = p->GetValue();
  return S_OK;
}

HRESULT XDataResourceManager::GetString(NameRef ppName, const char** ppOut) {
  auto* p = FoundAs<XStringResource>(Find(ppName));
  if (p == nullptr || ppOut == nullptr) return E_FAIL;
  const auto* pDetails = static_cast<const XStringResourceDetails*>(p->GetDetails());
  *ppOut = pDetails != nullptr ? pDetails->m_Value.c_str() : "";
  return S_OK;
}

HRESULT XDataResourceManager::GetVector(NameRef ppName, XVector3f* pOut) {
  return CopyValueOut<XVectorResource>(Find(ppName), pOut);
}

HRESULT XDataResourceManager::GetFloat(NameRef ppName, float* pOut) {
  return CopyValueOut<XFloatResource>(Find(ppName), pOut);
}

HRESULT XDataResourceManager::GetUint(NameRef ppName, uint32_t* pOut) {
  return CopyValueOut<XUintResource>(Find(ppName), pOut);
}

HRESULT XDataResourceManager::GetInt(NameRef ppName, int32_t* pOut) {
  return CopyValueOut<XIntResource>(Find(ppName), pOut);
}

HRESULT XDataResourceManager::GetResourceTypeByName(NameRef ppName, uint32_t* puKind) {
  XDataResourceDescriptor* pResource = Find(ppName);
  // A missing resource reports kDRT_None along with E_FAIL, so the out value is set either way.
  if (puKind != nullptr) *puKind = pResource != nullptr ? pResource->GetResourceType() : kDRT_None;
  return pResource != nullptr ? S_OK : E_FAIL;
}

// Empties contents but removes nothing: the names stay in the table with their sections, flags and
// hooks. Strings become empty and containers lose their value, while the other known kinds keep
// what they have.
HRESULT XDataResourceManager::ClearSection(uint8_t uSection) {
  HRESULT hrResult = S_OK;
  for (XDataResourceDescriptor* pResource : m_pDataInstances) {
    if (pResource == nullptr || pResource->GetSection() != uSection) continue;
    const uint32_t uKind = pResource->GetResourceType();
    // Relies on kDRT_Color being the highest valid kind; a kind added after it would be refused
    // here. The scan continues past such an entry.
    if (uKind > kDRT_Color) {
      QEB_ASSERT(false);
      hrResult = E_FAIL;
    } else if (uKind == kDRT_String) {
      static_cast<XStringResource*>(pResource)->SetValue(XString());
    } else if (uKind == kDRT_Container) {
      static_cast<XContainerResource*>(pResource)->ClearValue();
    }
  }
  return hrResult;
}

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

void XDataResourceManager::AddError(int32_t iLevel, const char* pszText) {
  // The level only rises until ResetErrors. The loaders use 1 for a bank that cannot be read, 2
  // for a path or file that cannot be opened, 3 for an unknown class, 4 for a missing field or
  // unfit entry and 5 for an unread field.
  if (iLevel > m_iErrorLevel) m_iErrorLevel = iLevel;
  const char* pszEntry = pszText != nullptr ? pszText : "";
  // The limit is tested before appending, so the text may pass it by one entry; the next call then
  // adds the truncation mark. While the text is empty, an empty entry adds nothing, not even a
  // separator, and the level is its only trace.
  if (m_strErrorText.GetLength() <= kErrorTextLimit) {
    std::string strText(m_strErrorText.c_str());
    if (!strText.empty()) strText += kEntrySeparator;
    strText += pszEntry;
    m_strErrorText = strText.c_str();
    return;
  }
  const std::string strText(m_strErrorText.c_str());
  // The terminating zero is left out, which gives 15 characters to compare. Finding them at the
  // end means the mark is already there, so further errors change only the level.
  const size_t uTail = sizeof(kTruncated) - 1;
  if (strText.size() >= uTail && strText.compare(strText.size() - uTail, uTail, kTruncated) == 0) return;
  m_strErrorText = (strText + kTruncated).c_str();
}

void XDataResourceManager::ResetErrors() {
  m_strErrorText = "";
  m_iErrorLevel = 0;
}

// ---------------------------------------------------------------------------
// Banks
// ---------------------------------------------------------------------------

XDataBank* XDataResourceManager::CollectBank(bool (*pfnChoose)(const XDataResourceDescriptor*, uint32_t),
                                             uint32_t uArgument, bool bSorted) {
  // Builds a bank from the resources that pfnChoose accepts and returns it with one reference,
  // which the caller must release; null means that the bank object could not be created. Resources
  // without details are left out.
  IXUnknown* pObject = QebCreateObject(CLSID_XDataBank);
  if (pObject == nullptr) return nullptr;
  auto* pBank = static_cast<XDataBank*>(XContainerFromUnknown(pObject));
  pBank->AddRef();
  std::vector<XDataResourceDescriptor*> chosen;
  for (XDataResourceDescriptor* pResource : m_pDataInstances)
    if (pResource != nullptr && pfnChoose(pResource, uArgument)) chosen.push_back(pResource);
  if (bSorted) {
    // Sorting by name makes the order in a saved bank independent of slot positions, which vary
    // with the table size and the order of adding. Unsorted banks follow the slots.
    std::stable_sort(chosen.begin(), chosen.end(), [](const XDataResourceDescriptor* a, const XDataResourceDescriptor* b) {
      return std::strcmp(a->GetName(), b->GetName()) < 0;
    });
  }
  for (XDataResourceDescriptor* pResource : chosen)
    if (pResource->GetDetails() != nullptr) pBank->AddDetails(pResource->GetDetails());
  return pBank;
}

namespace {
bool InSection(const XDataResourceDescriptor* p, uint32_t uSection) { return p->GetSection() == uSection; }
// One common bit is enough: flags 6 match mask 4, and a mask of 0 matches nothing.
bool SharesFlag(const XDataResourceDescriptor* p, uint32_t uMask) { return (p->GetFlags() & uMask) != 0; }
}  // namespace

HRESULT XDataResourceManager::WriteChosen(IXObjectOutputStream* pWriter,
                                          bool (*pfnChoose)(const XDataResourceDescriptor*, uint32_t),
                                          uint32_t uArgument) {
  // Writes to a stream the caller has set up and leaves it open. Success codes above 0 are
  // flattened to S_OK.
  if (pWriter == nullptr) return E_POINTER;
  XDataBank* pBank = CollectBank(pfnChoose, uArgument, false);
  if (pBank == nullptr) return E_FAIL;
  const HRESULT hr = pWriter->WriteObject(static_cast<IXSerializable*>(pBank), nullptr);
  pBank->Release();
  return hr < 0 ? hr : S_OK;
}

HRESULT XDataResourceManager::WriteSection(IXObjectOutputStream* pWriter, uint8_t uSection) {
  return WriteChosen(pWriter, &InSection, uSection);
}

HRESULT XDataResourceManager::WriteFlagged(IXObjectOutputStream* pWriter, uint32_t uMask) {
  return WriteChosen(pWriter, &SharesFlag, uMask);
}

// Saves the resources of one section, sorted by name. Binary wins if both stream flags are given.
HRESULT XDataResourceManager::SaveBank(const char* pszPath, uint8_t uSection, uint32_t uFlags) {
  // The writer is chosen before the file is opened, so that a call without
  // either stream flag leaves an existing bank as it was.
  const bool bBinary = (uFlags & kDRF_Binary) != 0;
  if (!bBinary && (uFlags & kDRF_Xml) == 0) {
    QEB_ASSERT(false);
    return E_FAIL;
  }
  if (pszPath == nullptr) return E_INVALIDARG;
  XFile file;
  HRESULT hr = file.Open(pszPath, kOpen_Write);
  if (hr < 0) return hr;
  // Declared before the writer, which keeps a pointer to it, so that it is destroyed after the
  // writer. Only the XML form uses these ids.
  XrmObjectIdGenerator ids;
  QebPtr<IXObjectOutputStream> pWriter;
  if (bBinary) {
    pWriter = XBinaryObjectOut::Create();
  } else if (XXmlObjectOut* pXml = XXmlObjectOut::Create()) {
    pXml->SetIdGenerator(&ids);
    pWriter = pXml;
  }
  XDataBank* pBank = pWriter ? CollectBank(&InSection, uSection, true) : nullptr;
  if (pBank == nullptr) {
    file.Close();
    return E_FAIL;
  }
  pBank->m_Section = uSection;
  pWriter->SetStream(file.GetStream());
  hr = pWriter->WriteObject(static_cast<IXSerializable*>(pBank), kDataBankObjectName);
  // The writer lets go of the stream before the file that owns it is closed.
  pWriter->SetStream(nullptr);
  pBank->Release();
  const HRESULT hrClose = file.Close();
  // A write error takes precedence, but a failed close is reported as well, since the data may not
  // have reached the file completely.
  if (hr < 0) return hr;
  return hrClose < 0 ? hrClose : S_OK;
}

// On success the caller owns the reference in *ppRoot, which ApplyReadObject consumes. On failure
// a partly read object is released, *ppRoot is null and level 1 is recorded. ppRoot itself must
// not be null.
HRESULT XDataResourceManager::ReadFromStream(IXStream* pStream, bool bXml, IXSerializable** ppRoot) {
  *ppRoot = nullptr;
  QebPtr<IXObjectInputStream> pReader;
  if (bXml)
    pReader = XXmlObjectIn::Create();
  else
    pReader = XBinaryObjectIn::Create();
  if (!pReader) {
    AddError(1, "");
    return E_FAIL;
  }
  // The two resolvers turn unknown classes and unmatched fields into error levels during the read.
  // They and the stream are taken off again below, before the reader is let go.
  pReader->SetTypeResolver(m_pClassResolver);
  pReader->SetObjectHook(m_pFieldResolver);
  pReader->SetStream(pStream);
  const HRESULT hr = pReader->ReadObject(ppRoot, kDataBankObjectName, 0);
  pReader->SetStream(nullptr);
  pReader->SetTypeResolver(nullptr);
  pReader->SetObjectHook(nullptr);
  if (hr < 0) {
    if (*ppRoot != nullptr) (*ppRoot)->Release();
    *ppRoot = nullptr;
    AddError(1, "");
  }
  return hr;
}

// The table is touched only after the whole object has been read and the file closed, so a file
// that fails to read leaves the resources as they were. After S_OK the error level is still worth
// checking, because unmatched fields and skipped entries show up only there.
HRESULT XDataResourceManager::LoadBank(const char* pszPath, uint8_t uSection, uint32_t uFlags) {
  ResetErrors();
  if (pszPath == nullptr) {
    AddError(2, "");
    return E_INVALIDARG;
  }
  XFile file;
  HRESULT hr = file.Open(pszPath, kOpen_Read);
  if (hr < 0) {
    AddError(2, "");
    return hr;
  }
  const bool bBinary = (uFlags & kDRF_Binary) != 0;
  if (!bBinary && (uFlags & kDRF_Xml) == 0) {
    file.Close();
    AddError(1, "");
    QEB_ASSERT(false);
    return E_FAIL;
  }
  QebPtr<XBufferedStream> pBuffer = XBufferedStream::Create();
  if (!pBuffer) {
    file.Close();
    AddError(1, "");
    return E_FAIL;
  }
  pBuffer->SetStream(file.GetStream());
  IXSerializable* pRoot = nullptr;
  hr = ReadFromStream(pBuffer, !bBinary, &pRoot);
  // Taken down from the outside in: the buffer drops the file's stream, then goes itself, and the
  // file is closed last.
  pBuffer->SetStream(nullptr);
  pBuffer = nullptr;
  file.Close();
  if (hr < 0) return hr;
  return ApplyReadObject(pRoot, uSection, uFlags);
}

// Memory banks are read as binary whatever stream flags are passed. A null pointer is treated as
// an empty block regardless of uLength.
HRESULT XDataResourceManager::LoadBankFromMemory(const void* pBytes, uint32_t uLength, uint8_t uSection,
                                                 uint32_t uFlags) {
  ResetErrors();
  QebPtr<IXMemoryMappedStream> pStream;
  pStream.Attach(QebCreateMemoryStream(pBytes, pBytes != nullptr ? uLength : 0));
  if (!pStream) {
    AddError(1, "");
    return E_FAIL;
  }
  IXSerializable* pRoot = nullptr;
  const HRESULT hr = ReadFromStream(pStream, false, &pRoot);
  if (hr < 0) return hr;
  return ApplyReadObject(pRoot, uSection, uFlags);
}

// Uses the caller's reader as it is set up, without installing the manager's resolvers. Known
// resources are updated in the section they are in, and new ones go to section 0.
HRESULT XDataResourceManager::ReadBank(IXObjectInputStream* pReader) {
  if (pReader == nullptr) return E_POINTER;
  IXSerializable* pRoot = nullptr;
  const HRESULT hr = pReader->ReadObject(&pRoot, kDataBankObjectName, 0);
  ResetErrors();
  if (hr < 0) {
    if (pRoot != nullptr) pRoot->Release();
    AddError(1, "");
    return hr;
  }
  return ApplyReadObject(pRoot, 0, kDRF_Update | kDRF_KeepSection);
}

// Consumes the caller's reference to pRoot on every path. The class is checked before the cast,
// because a stream can hold a valid object that is not a bank.
HRESULT XDataResourceManager::ApplyReadObject(IXSerializable* pRoot, uint8_t uSection, uint32_t uFlags) {
  QebClass* pClass = pRoot != nullptr ? pRoot->GetClass() : nullptr;
  if (pClass == nullptr || !pClass->IsKindOf(&XDataBank::c_class)) {
    if (pRoot != nullptr) pRoot->Release();
    AddError(1, "");
    return E_FAIL;
  }
  auto* pBank = static_cast<XDataBank*>(XContainerFromUnknown(pRoot));
  const HRESULT hr = AddBank(pBank, uSection, uFlags);
  pRoot->Release();
  return hr;
}

HRESULT XDataResourceManager::AddBank(XDataBank* pBank, uint8_t uSection, uint32_t uFlags) {
  // Only the low eight flag bits of the caller are added to an entry's own flags: 0x1203
  // contributes 0x03.
  const uint32_t uExtra = uFlags & 0xFF;
  for (uint32_t a = 0; a < XDataBank::kArrayCount; ++a) {
    const auto eArray = static_cast<XDataBank::Array>(a);
    for (uint32_t i = 0; i < pBank->GetCount(eArray); ++i) {
      XContainer* pEntry = pBank->GetEntry(eArray, i);
      // An entry of another kind, or one without a name, is no resource.
      if (!XDataBank::Fits(eArray, pEntry) || static_cast<XResourceDetails*>(pEntry)->m_Name.IsEmpty()) {
        AddError(4, "");
        continue;
      }
      auto* pDetails = static_cast<XResourceDetails*>(pEntry);
      // This name lives inside the bank, and its address may be reused once the bank is freed.
      // Lookup copes with that by comparing the text on a cache hit.
      const char* pszName = pDetails->m_Name.c_str();
      const uint32_t uEntryFlags = pDetails->m_Flags | uExtra;
      switch (eArray) {
        case XDataBank::kContainer:
          // With the share flag, updating an existing container makes it refer to the bank's
          // object directly. The string table case below clears the flag, so an existing object
          // takes a copy of the fields instead.
          SetContainerResource(&pszName, static_cast<XContainerResourceDetails*>(pDetails)->m_Value, uSection,
                               uEntryFlags | kDRF_Share);
          break;
        case XDataBank::kStringTable:
          SetContainerResource(&pszName, static_cast<XContainerResourceDetails*>(pDetails)->m_Value, uSection,
                               uEntryFlags & ~uint32_t{kDRF_Share});
          break;
        case XDataBank::kFloat:
          SetFloatResource(&pszName, static_cast<XFloatResourceDetails*>(pDetails)->m_Value, uSection, uEntryFlags);
          break;
        case XDataBank::kInt:
          SetIntResource(&pszName, static_cast<XIntResourceDetails*>(pDetails)->m_Value, uSection, uEntryFlags);
          break;
        case XDataBank::kString:
          SetStringResource(&pszName, static_cast<XStringResourceDetails*>(pDetails)->m_Value.c_str(), uSection,
                            uEntryFlags);
          break;
        case XDataBank::kUint:
          SetUintResource(&pszName, static_cast<XUintResourceDetails*>(pDetails)->m_Value, uSection, uEntryFlags);
          break;
        case XDataBank::kVector: {
          const XVector3f& v = static_cast<XVectorResourceDetails*>(pDetails)->m_Value;
          SetVectorResource(&pszName, v.x, v.y, v.z, uSection, uEntryFlags);
          break;
        }
        case XDataBank::kColor:
          SetColorResource(&pszName, static_cast<XColorResourceDetails*>(pDetails)->m_Value, uSection, uEntryFlags);
          break;
        default: break;
      }
    }
  }
  // The setters' results are not gathered, so S_OK means that the bank was gone through, not that
  // each entry was accepted. For example, an entry for a known name fails in its setter if neither
  // its own flags nor uExtra contain kDRF_Update.
  return S_OK;
}

/*
 * Implements the class record: its definition, first-use initialisation, kind tests and the
 * tracking of live objects. CreateInstance initialises the class when needed and calls the stored
 * creation function, which for tracked classes enters the new object in a doubly linked list and a
 * count; UntrackInstance takes it out of both. Tracking changes list and count under one hold of
 * the record's spin lock, and the helpers ending in Locked expect the caller to hold it.
 */
#include "qeb/xbase/QebClass.h"

#include <mutex>
#include <thread>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XAutoInit.h"

#define QEB_REPORT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

namespace {

const QebClassInfo s_QebClassInfo = {
    "QebClass", 0, static_cast<uint16_t>(sizeof(QebClass)), &CLSID_QebClass, &g_XBaseUnit, 0, 0, 0, nullptr, nullptr};

}  // namespace

// The record names itself as base, which marks a root class, and has no creation function, so
// CreateInstance on it reports and returns null.
QebClass QebClass::c_class(&s_QebClassInfo, &QebClass::c_class, nullptr, kCategoryClass, nullptr);

QebClass::QebClass(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate,
                   uint32_t uCategory, QebClassInitFunc pfnInitClass)
    : XBase::TypeInfo(DeferredTypeId{}) {
  Define(pClassInfo, pBaseClass, pfnCreate, uCategory, pfnInitClass);
}

QebClass::~QebClass() { QebClassManager::UnregisterClass(this); }

void QebClass::Define(const QebClassInfo* pClassInfo, QebClass* pBaseClass, QebCreateFunc pfnCreate,
                      uint32_t uCategory, QebClassInitFunc pfnInitClass) {
  m_uDispatch &= ~0x3FFu;
  // The list-membership bits 0x10, 0x20 and 0x40 stay, so a record redefined while on a
  // class-manager list still shows which list holds it.
  m_uFlags = static_cast<uint8_t>(m_uFlags & ~(kFlagInitialised | kFlagRegistered));
  m_pClassInfo = pClassInfo;
  m_pBaseClass = pBaseClass;
  m_pfnCreateInstance = pfnCreate;
  m_pfnInitClass = pfnInitClass;
  const uint32_t uWord = m_uCategoryAndCount.load(std::memory_order_relaxed);
  // Only the low four bits change: word 0x32 (count 3, category 2) redefined with category 7
  // becomes 0x37.
  m_uCategoryAndCount.store((uWord & ~0xFu) | (uCategory & 0xFu), std::memory_order_relaxed);
  m_pfnPublisher = nullptr;
  m_pFirstInstance = nullptr;
}

HRESULT QebClass::QueryInterface(const GUID& iid, void** ppOut) {
  if (ppOut == nullptr) return E_POINTER;
  if (QebIsEqualGUID(iid, IID_IXCallbackPublisher) || QebIsEqualGUID(iid, IID_IXPublisher) ||
      QebIsEqualGUID(iid, IID_IXUnknown)) {
    // The conversion to the base selects the address of the publisher part; storing this directly
    // in a void pointer would give the address of the whole record.
    IXCallbackPublisher* pPublisher = this;
    *ppOut = pPublisher;
    return S_OK;
  }
  *ppOut = nullptr;
  return E_NOINTERFACE;
}

IXUnknown* QebClass::CreateInstance() {
  if (m_pfnCreateInstance == nullptr) {
    QEB_REPORT("m_pfnCreateInstance");
    return nullptr;
  }
  if (!IsInitialised()) {
    // The first objects of a class may be made on several threads at once;
    // its initialisation (the manager's lists, the record's flags) must run
    // once, on one of them. Recursive: an initialiser may make objects.
    static std::recursive_mutex s_InitialiseLock;
    const std::lock_guard<std::recursive_mutex> lock(s_InitialiseLock);
    // Checked again under the lock, because a thread that waited here may find the class already
    // initialised by the one before it.
    if (!IsInitialised()) QebClassManager::InitialiseClass(this);
  }
  // Read at call time, since a single-instance class swaps this pointer: its first creation
  // installs GetSingleton and calls CreateInstance again.
  return m_pfnCreateInstance();
}

void QebClass::ReservedOperation(void*, void*) {}

HRESULT QebClass::Publish(const char*, IXSequentialStream*) { return E_FAIL; }

HRESULT QebClass::SetPublisherCallback(QebPublisherCallback pfnCallback) {
  m_pfnPublisher = pfnCallback;
  return S_OK;
}

bool QebClass::IsKindOf(const QebClass* pOther) const {
  const QebClass* pClass = this;
  while (pClass != nullptr) {
    if (pClass == pOther) return true;
    const QebClass* pBase = pClass->m_pBaseClass;
    // A root class is its own base, so without this test a search for an unrelated class would
    // never end.
    if (pBase == pClass) return false;
    pClass = pBase;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Live instances
// ---------------------------------------------------------------------------

void QebClass::LockInstances() const {
  while (m_InstanceLock.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
}

void QebClass::UnlockInstances() const { m_InstanceLock.clear(std::memory_order_release); }

void QebClass::LinkInstanceLocked(QebObjectBase* pObject) {
  pObject->m_pNextInstance = m_pFirstInstance;
  pObject->m_pPrevInstance = nullptr;
  if (m_pFirstInstance != nullptr) m_pFirstInstance->m_pPrevInstance = pObject;
  m_pFirstInstance = pObject;
  pObject->m_pTrackingClass = this;
}

void QebClass::UnlinkInstanceLocked(QebObjectBase* pObject) {
  QebObjectBase* pNext = pObject->m_pNextInstance;
  QebObjectBase* pPrev = pObject->m_pPrevInstance;
  if (pPrev != nullptr) {
    pPrev->m_pNextInstance = pNext;
  } else if (m_pFirstInstance == pObject) {
    m_pFirstInstance = pNext;
  }
  if (pNext != nullptr) pNext->m_pPrevInstance = pPrev;
  pObject->m_pNextInstance = nullptr;
  pObject->m_pPrevInstance = nullptr;
  pObject->m_pTrackingClass = nullptr;
}

uint32_t QebClass::AddToInstanceCountLocked(uint32_t uDelta) {
  const uint32_t uOld = m_uCategoryAndCount.load(std::memory_order_relaxed);
  // Adding 0xFFFF subtracts 1 modulo 65536: word 0x3A holds count 3 and category 10; 3 + 0xFFFF
  // masked to 16 bits is 2, giving 0x2A. A count of 0 would wrap to 65535.
  const uint32_t uCount = (((uOld >> 4) + uDelta) & 0xFFFFu) << 4;
  m_uCategoryAndCount.store((uOld & ~0xFFFF0u) | uCount, std::memory_order_relaxed);
  return uOld;
}

void QebClass::LinkInstance(QebObjectBase* pObject) {
  if (pObject == nullptr) return;
  LockInstances();
  LinkInstanceLocked(pObject);
  UnlockInstances();
}

void QebClass::UnlinkInstance(QebObjectBase* pObject) {
  if (pObject == nullptr) return;
  LockInstances();
  UnlinkInstanceLocked(pObject);
  UnlockInstances();
}

uint32_t QebClass::IncrementInstanceCount() {
  LockInstances();
  const uint32_t uOld = AddToInstanceCountLocked(1);
  UnlockInstances();
  return uOld;
}

uint32_t QebClass::DecrementInstanceCount() {
  LockInstances();
  const uint32_t uOld = AddToInstanceCountLocked(0xFFFFu);
  UnlockInstances();
  return uOld;
}

void QebClass::TrackInstance(QebObjectBase* pObject) {
  if (pObject == nullptr) return;
  LockInstances();
  LinkInstanceLocked(pObject);
  AddToInstanceCountLocked(1);
  UnlockInstances();
}

void QebClass::UntrackInstance(QebObjectBase* pObject) {
  if (pObject == nullptr) return;
  LockInstances();
  // Unlinking clears m_pTrackingClass, so a second call, or a call for an object tracked by
  // another class, changes neither list nor count.
  if (pObject->m_pTrackingClass == this) {
    UnlinkInstanceLocked(pObject);
    AddToInstanceCountLocked(0xFFFFu);
  }
  UnlockInstances();
}

IXUnknown* QebClass::GetFirstInstance() const {
  LockInstances();
  IXUnknown* pObject = m_pFirstInstance != nullptr ? m_pFirstInstance->GetOwner() : nullptr;
  UnlockInstances();
  return pObject;
}

IXUnknown* QebClass::GetNextInstance(IXUnknown* pObject) const {
  if (pObject == nullptr) return nullptr;
  IXUnknown* pNext = nullptr;
  LockInstances();
  // Callers hold owners, not list nodes, so each step searches from the head; an object no longer
  // in the list gives null.
  for (QebObjectBase* pIt = m_pFirstInstance; pIt != nullptr; pIt = pIt->m_pNextInstance) {
    if (pIt->GetOwner() == pObject) {
      pNext = pIt->m_pNextInstance != nullptr ? pIt->m_pNextInstance->GetOwner() : nullptr;
      break;
    }
  }
  UnlockInstances();
  return pNext;
}

// ---------------------------------------------------------------------------
// Single instances
// ---------------------------------------------------------------------------

void QebSingletonPublish(QebClass* pClass, IXUnknown* pInstance) {
  const GUID* pId = pClass != nullptr ? pClass->GetClassId() : nullptr;
  // Needs both a class id and an instance; otherwise nothing is registered.
  if (pId != nullptr && pInstance != nullptr) Qebmo::GetInstance()->RegisterObject(*pId, pInstance);
}

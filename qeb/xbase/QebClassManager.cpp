#include "qeb/xbase/QebClassManager.h"

#include <vector>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClass.h"
#include "qeb/xbase/QebExitList.h"
#include "qeb/xbase/QebInitialise.h"
#include "qeb/xbase/QebRefArray.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XLog.h"

#define QEB_REPORT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

namespace {

// The three lists are chained through the records' own link; a record is on
// at most one of them, which its flag bits tell.
constinit QebClass* c_pFirstClass = nullptr;        // pending
constinit QebClass* s_pFirstRegistered = nullptr;   // registered, not yet initialised
constinit QebClass* s_pFirstInitialised = nullptr;  // initialised (or whose initialiser failed)
constinit Qebmo* s_pQebmo = nullptr;                // one reference from Start to Shutdown

// Set while a class's initialisation runs, so that an initialiser creating
// an object of its own class does not start the initialisation again.
constexpr uint8_t kFlagInitialising = 0x80;

// Made on first use and destroyed on the program's exit list only if made.
QebRefArray<IQebClassObserver>& Observers() {
  static constinit QebLocalStatic<QebRefArray<IQebClassObserver>> s_Observers;
  return s_Observers.Get();
}

void PushFront(QebClass*& pHead, QebClass* pClass) {
  pClass->m_pNext = pHead;
  pHead = pClass;
}

bool Unlink(QebClass*& pHead, QebClass* pClass) {
  QebClass* pPrev = nullptr;
  for (QebClass* pIt = pHead; pIt != nullptr; pIt = pIt->GetNextClass()) {
    if (pIt == pClass) {
      if (pPrev != nullptr)
        pPrev->m_pNext = pIt->m_pNext;
      else
        pHead = pIt->GetNextClass();
      pClass->m_pNext = nullptr;
      return true;
    }
    pPrev = pIt;
  }
  return false;
}

}  // namespace

// The manager reaches the records' private flags through these helpers.
struct QebClassManagerAccess {
  static uint8_t& Flags(QebClass* pClass) { return pClass->m_uFlags; }
  static constexpr uint8_t kPending = QebClass::kFlagOnPendingList;
  static constexpr uint8_t kRegistered = QebClass::kFlagOnRegisteredList;
  static constexpr uint8_t kInitialised = QebClass::kFlagOnInitialisedList;
};

namespace {

using Access = QebClassManagerAccess;

bool Has(QebClass* pClass, uint8_t uFlag) { return (Access::Flags(pClass) & uFlag) != 0; }
void Set(QebClass* pClass, uint8_t uFlag) { Access::Flags(pClass) = static_cast<uint8_t>(Access::Flags(pClass) | uFlag); }
void Clear(QebClass* pClass, uint8_t uFlag) {
  Access::Flags(pClass) = static_cast<uint8_t>(Access::Flags(pClass) & ~uFlag);
}

// Step 3 of the initialisation: off the registered list, onto the
// initialised list (once). A class still pending stays where it is; the
// class manager's start files it as initialised.
void MoveToInitialisedList(QebClass* pClass) {
  if (Has(pClass, Access::kRegistered)) {
    Unlink(s_pFirstRegistered, pClass);
    Clear(pClass, Access::kRegistered);
  }
  if (!Has(pClass, Access::kInitialised) && !Has(pClass, Access::kPending)) {
    PushFront(s_pFirstInitialised, pClass);
    Set(pClass, Access::kInitialised);
  }
}

// Steps 4 to 8 of the initialisation.
HRESULT RunInitialiser(QebClass* pClass) {
  QebDebugPrintf(0, "Initialising class %s (sizeof = %d), category = %d\n", pClass->GetName(),
                 static_cast<int>(pClass->GetInstanceSize()), static_cast<int>(pClass->GetCategory()));
  if (QebClassInitFunc pfnInit = pClass->GetInitFunction()) {
    Set(pClass, kFlagInitialising);
    const HRESULT hr = pfnInit(pClass);
    Clear(pClass, kFlagInitialising);
    if (FAILED(hr)) return hr;
  }
  Set(pClass, QebClass::kFlagInitialised);
  QebClassManager::NotifyObservers(QebClassManager::kEventClassInitialised, pClass);
  return S_OK;
}

}  // namespace

void QebClassManager::RegisterClass(QebClass* pClass) {
  if (!((pClass != nullptr) && QebIsValidAddress(pClass, sizeof(QebClass), false))) {
    QEB_REPORT("((pClass) != 0) && QebIsValidAddress((pClass), sizeof(QebClass), false)");
    return;
  }
  // The record takes its type id now, unless it was asked for one earlier, so
  // the ids of the records follow the order in which the units register
  // them, whatever order the linker ran their static initialisers in.
  pClass->AssignTypeInfoId();
  // A record is on one list at a time; a second registration changes nothing.
  if (Has(pClass, Access::kPending | Access::kRegistered)) return;
  if (Has(pClass, Access::kInitialised)) {
    // Initialised on first use before anybody registered it: it still has to
    // reach the root object manager, so it goes through the next start.
    Unlink(s_pFirstInitialised, pClass);
    Clear(pClass, Access::kInitialised);
  }
  PushFront(c_pFirstClass, pClass);
  Set(pClass, Access::kPending);
}

HRESULT QebClassManager::Start() {
  if (c_pFirstClass == nullptr) return S_OK;
  if (s_pQebmo == nullptr) {
    s_pQebmo = Qebmo::GetInstance();
    s_pQebmo->AddRef();
  }
  QebClass* pHead = c_pFirstClass;
  std::vector<QebClass*> chain;
  for (QebClass* pIt = pHead; pIt != nullptr; pIt = pIt->GetNextClass()) {
    chain.push_back(pIt);
    if (pIt->GetClassId() != nullptr) {
      s_pQebmo->RegisterClass(pIt);
      Set(pIt, QebClass::kFlagRegistered);
    }
  }
  if (c_pFirstClass != pHead) {
    // Classes registered during the walk stay pending for the next start.
    QEB_REPORT("c_pFirstClass == 0");
    QebClass* pIt = c_pFirstClass;
    while (pIt != nullptr && pIt->GetNextClass() != pHead) pIt = pIt->GetNextClass();
    if (pIt != nullptr) pIt->m_pNext = nullptr;
  } else {
    c_pFirstClass = nullptr;
  }
  // The chain goes in front of the registered list in its own order.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    QebClass* pClass = *it;
    Clear(pClass, Access::kPending);
    if (pClass->IsInitialised()) {
      PushFront(s_pFirstInitialised, pClass);
      Set(pClass, Access::kInitialised);
    } else {
      PushFront(s_pFirstRegistered, pClass);
      Set(pClass, Access::kRegistered);
    }
  }
  return S_OK;
}

HRESULT QebClassManager::InitialiseClass(QebClass* pClass) {
  if (pClass == nullptr) return E_POINTER;
  if (pClass->IsInitialised() || Has(pClass, kFlagInitialising)) return S_OK;
  QebClass* pBase = pClass->GetBaseClass();
  if (pBase != nullptr && pBase != pClass) {
    const HRESULT hr = InitialiseClass(pBase);
    if (FAILED(hr)) return hr;
  }
  MoveToInitialisedList(pClass);
  return RunInitialiser(pClass);
}

void QebClassManager::InitialiseAllClasses() {
  while (s_pFirstRegistered != nullptr) {
    QebClass* pHead = s_pFirstRegistered;
    QebClass* pBase = pHead->GetBaseClass();
    bool bBaseReady = true;
    if (pBase != nullptr && pBase != pHead) bBaseReady = SUCCEEDED(InitialiseClass(pBase));
    // The head always leaves the registered list, so the walk ends.
    MoveToInitialisedList(pHead);
    if (!bBaseReady || pHead->IsInitialised() || Has(pHead, kFlagInitialising)) continue;
    RunInitialiser(pHead);
  }
}

void QebClassManager::NotifyObservers(uint32_t uEvent, QebClass* pClass) {
  // A copy, so that observers may come and go while they are told.
  const QebRefArray<IQebClassObserver> observers(Observers());
  for (uint32_t i = 0; i < observers.GetCount(); ++i) {
    IQebClassObserver* pObserver = observers[i];
    if (pObserver == nullptr) continue;
    if (uEvent == kEventClassInitialised)
      pObserver->OnClassInitialised(pClass);
    else
      pObserver->OnClassEvent(pClass);
  }
  GetClassSignal().Emit(pClass);
}

void QebClassManager::AddObserver(IQebClassObserver* pObserver) {
  if (pObserver != nullptr) Observers().PushBack(pObserver);
}

void QebClassManager::RemoveObserver(IQebClassObserver* pObserver) {
  QebRefArray<IQebClassObserver>& observers = Observers();
  for (int32_t i = observers.Find(pObserver); i >= 0; i = observers.Find(pObserver))
    observers.Erase(static_cast<uint32_t>(i), static_cast<uint32_t>(i) + 1);
}

uint32_t QebClassManager::GetObserverCount() { return Observers().GetCount(); }

void QebClassManager::ClearObservers() { Observers().Clear(); }

QebClass* QebClassManager::FindClassByName(const char* pszName, bool bInitialisedOnly) {
  if (pszName == nullptr) return nullptr;
  for (QebClass* pIt = s_pFirstInitialised; pIt != nullptr; pIt = pIt->GetNextClass())
    if (pIt->GetName() != nullptr && QebStrcmp(pIt->GetName(), pszName) == 0) return pIt;
  if (!bInitialisedOnly)
    for (QebClass* pIt = s_pFirstRegistered; pIt != nullptr; pIt = pIt->GetNextClass())
      if (pIt->GetName() != nullptr && QebStrcmp(pIt->GetName(), pszName) == 0) return pIt;
  return nullptr;
}

void QebClassManager::UnregisterClass(QebClass* pClass) {
  if (pClass == nullptr) return;
  if (QebIsInitialised() && pClass->GetClassId() != nullptr && Qebmo::PeekInstance() != nullptr)
    Qebmo::PeekInstance()->UnregisterClass(pClass);
  Clear(pClass, QebClass::kFlagRegistered);
  if (Has(pClass, Access::kInitialised)) {
    Unlink(s_pFirstInitialised, pClass);
    Clear(pClass, Access::kInitialised);
  } else if (Has(pClass, Access::kRegistered)) {
    Unlink(s_pFirstRegistered, pClass);
    Clear(pClass, Access::kRegistered);
  } else if (Has(pClass, Access::kPending)) {
    // A pending record that goes away (at exit) must not stay linked.
    Unlink(c_pFirstClass, pClass);
    Clear(pClass, Access::kPending);
  }
  pClass->m_pNext = nullptr;
}

QebClass* QebClassManager::GetFirstInitialisedClass() { return s_pFirstInitialised; }
QebClass* QebClassManager::GetFirstRegisteredClass() { return s_pFirstRegistered; }
QebClass* QebClassManager::GetFirstPendingClass() { return c_pFirstClass; }

sigslot::signal1<QebClass*>& QebClassManager::GetClassSignal() {
  static constinit QebLocalStatic<sigslot::signal1<QebClass*>> s_Signal;
  return s_Signal.Get();
}

HRESULT QebClassManager::Shutdown() {
  while (s_pFirstInitialised != nullptr) UnregisterClass(s_pFirstInitialised);
  while (s_pFirstRegistered != nullptr) UnregisterClass(s_pFirstRegistered);
  GetClassSignal().DisconnectAll();
  if (s_pQebmo != nullptr) {
    Qebmo* pQebmo = s_pQebmo;
    s_pQebmo = nullptr;
    pQebmo->Release();
  }
  return S_OK;
}

/*
 * Keeps displays in a table indexed by unique id and moves one current pointer between them.
 * Register takes an id and fills the slot for both Create and CreateLogical; the first then shares
 * the master's context, the second links to a real display. Drawing nests: BeginDisplay, then
 * BeginLogicalDisplay for a logical display whose real display is current, then the two ends in
 * reverse order. Id 0 stands for no display, so the table has one slot more than it can hold
 * displays. DestroyEntry deletes a display after clearing the manager's pointers to it.
 */
#include "qeb/xs/XDisplayManager.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayTypes.h"

XDisplayManager::~XDisplayManager() { DestroyAll(); }

XDisplayManager* XDisplayManager::GetInstance() {
  if (c_pTheInstance) return c_pTheInstance;
  c_pTheInstance = new XDisplayManager;
  // The pointer is already set here, so Shutdown can delete the half-made manager and null it
  // before null is returned.
  if (c_pTheInstance->Initialise(kDefaultDisplays) != 0) {
    X_InternalError("XDisplayManager --> Cannot Initialise the Display Manager");
    Shutdown();
    return nullptr;
  }
  return c_pTheInstance;
}

void XDisplayManager::Shutdown() {
  if (!c_pTheInstance) return;
  c_pTheInstance->DestroyAll();
  delete c_pTheInstance;
  c_pTheInstance = nullptr;
}

HRESULT XDisplayManager::Initialise(uint32_t uCount) {
  // One slot goes to id 0, so 999 displays need 1000 slots, which is just kMaxIds, and 1000
  // displays are refused.
  if (uCount == 0 || uCount + 1 > kMaxIds) {
    X_InternalError("XDisplayManager --> Cannot Create the UID System");
    return 3;
  }
  // Displays are deleted while the old table and ids still exist, because DestroyAll walks both.
  DestroyAll();
  m_Ids.Free();
  m_pList.reset();
  m_uCapacity = 0;
  m_bInitialised = false;
  if (!m_Ids.Initialise(uCount + 1, false)) {
    X_InternalError("XDisplayManager --> Cannot Create the UID System");
    return 1;
  }
  m_uCapacity = uCount + 1;
  m_pList = std::make_unique<XDisplayBase*[]>(m_uCapacity);
  for (uint32_t i = 0; i < m_uCapacity; ++i) m_pList[i] = nullptr;
  m_bInitialised = true;
  return 0;
}

uint32_t XDisplayManager::GetDisplayCount() { return m_pList ? m_Ids.CountUsed() : 0u; }

uint32_t XDisplayManager::Register(XDisplayBase* pDisplay, const char* pszName) {
  if (!m_pList || m_Ids.CountUsed() >= m_uCapacity - 1) {
    X_InternalError("XDisplayManager --> Display Cannot Initialise --> ID List is Full");
    return 0;
  }
  const int32_t iId = m_Ids.AllocateUniqueID();
  if (iId <= 0 || static_cast<uint32_t>(iId) >= m_uCapacity) {
    // An id past the table's end goes back to the allocator, else it would stay used with no slot
    // behind it.
    if (iId > 0) m_Ids.FreeUniqueID(static_cast<uint32_t>(iId));
    X_InternalError("XDisplayManager --> Display Cannot Initialise --> Cannot get a Unique ID");
    return 0;
  }
  const auto uId = static_cast<uint32_t>(iId);
  pDisplay->SetIdentity(uId, pszName);
  m_pList[uId] = pDisplay;
  return uId;
}

uint32_t XDisplayManager::Create(XDisplayBase* pDisplay, const char* pszName, void* pArgument1, void* pArgument2) {
  if (!pDisplay) return 0;
  const uint32_t uId = Register(pDisplay, pszName);
  if (uId == 0) return 0;
  // The display is already in the table under its id while its Initialise runs, so a failure has
  // to take back both the slot and the id.
  if (pDisplay->Initialise(uId, pArgument1, pArgument2) != 0) {
    X_InternalError("XDisplayManager::Create --> Problem Initialise Display [%s]", pszName ? pszName : "");
    // The caller, told 0, keeps the display: the table must not keep it
    // too, or both would destroy it.
    m_pList[uId] = nullptr;
    m_Ids.FreeUniqueID(uId);
    pDisplay->SetIdentity(0, pszName);
    return 0;
  }
  // Display 1 is the master whose context later displays share, so it has nothing to share with
  // itself.
  if (uId == 1) return uId;
  XDisplayBase* pMaster = Get(1);
  if (!pMaster) return uId;
  if (XDisplayContext* pContext = pDisplay->GetContext()) {
    XDisplayContext* pMasterContext = pMaster->GetContext();
    QEB_ASSERT(pMaster->GetContext() != NULL);
    if (pMasterContext) pContext->ShareWith(pMasterContext->GetHandle());
  }
  return uId;
}

uint32_t XDisplayManager::CreateLogical(XDisplayLogical* pLogicalDisplay, const char* pszName,
                                        const char* pszSharedFromDisplayName) {
  QEB_ASSERT(pszName != NULL);
  QEB_ASSERT(pszSharedFromDisplayName != NULL);
  QEB_ASSERT(pLogicalDisplay != NULL);
  if (!pLogicalDisplay) return 0;
  const uint32_t uId = Register(pLogicalDisplay, pszName);
  if (uId == 0) return 0;
  XDisplayBase* pSharedDisplay = FindByName(pszSharedFromDisplayName);
  QEB_ASSERT(pSharedDisplay != NULL);
  pLogicalDisplay->SetRealDisplay(pSharedDisplay);
  return uId;
}

XDisplayBase* XDisplayManager::PeekEntry(uint32_t uId) const {
  return (m_pList && uId < m_uCapacity) ? m_pList[uId] : nullptr;
}

XDisplayBase* XDisplayManager::Get(uint32_t uId) {
  // The bound is the highest id in use, not the capacity; a freed id below it passes this test,
  // meets the assert and returns null.
  if (uId == 0 || !m_pList || uId > m_Ids.FindHighest()) {
    X_InternalError("XDisplayManager::Get --> Cannot GET display using ID [%d]", static_cast<int>(uId));
    return nullptr;
  }
  XDisplayBase* pDisplay = m_pList[uId];
  QEB_ASSERT(pDisplay);
  return pDisplay;
}

XDisplayBase* XDisplayManager::FindByName(const char* pszName) {
  if (!m_pList) return nullptr;
  if (!pszName || !*pszName) return m_pList[1];
  const uint32_t uHighest = m_Ids.FindHighest();
  for (uint32_t i = 0; i <= uHighest && i < m_uCapacity; ++i)
    if (m_pList[i] && std::strcmp(m_pList[i]->GetName(), pszName) == 0) return m_pList[i];
  return nullptr;
}

int32_t XDisplayManager::BeginDisplay(uint32_t uId) {
  // A repeated begin of the current display answers 0 without a second context Begin. Nothing
  // counts the nesting, so the first EndDisplay closes it.
  if (m_pCurrent) return m_pCurrent->GetId() == uId ? 0 : kBeginBusy;
  if (uId == 0) return kBeginInvalid;
  XDisplayBase* pDisplay = Get(uId);
  if (!pDisplay) return kBeginInvalid;
  m_pCurrent = pDisplay;
  if (XDisplayContext* pContext = pDisplay->GetContext()) pContext->Begin();
  return 0;
}

HRESULT XDisplayManager::EndDisplay() {
  if (!m_pCurrent) return 0;
  HRESULT hr = 0;
  if (XDisplayContext* pContext = m_pCurrent->GetContext()) hr = pContext->End();
  m_pCurrent = nullptr;
  return hr;
}

bool XDisplayManager::BeginLogicalDisplay(uint32_t uId) {
  XDisplayBase* pDisplay = Get(uId);
  if (!pDisplay || !pDisplay->IsLogical()) return false;
  XDisplayBase* pRealDisplay = static_cast<XDisplayLogical*>(pDisplay)->GetRealDisplay();
  QEB_ASSERT(pRealDisplay != NULL);
  // Succeeds only while the real display is current; the logical one then takes over the current
  // pointer without a context Begin, as it draws in the one already open.
  if (!pRealDisplay || pRealDisplay != m_pCurrent) return false;
  m_pCurrent = pDisplay;
  return true;
}

void XDisplayManager::EndLogicalDisplay() {
  if (!m_pCurrent) return;
  if (!m_pCurrent->IsLogical()) {
    QebAssertFailed(__FILE__, __LINE__, "pLogicalDisplay != NULL");
    return;
  }
  // Current goes back to the real display, which stays open until EndDisplay ends its context.
  XDisplayBase* pReal = static_cast<XDisplayLogical*>(m_pCurrent)->GetRealDisplay();
  QEB_ASSERT(pReal != NULL);
  if (pReal) m_pCurrent = pReal;
}

HRESULT XDisplayManager::UpdateLogicalDisplays(float fTime) {
  if (!m_pList) return 0;
  for (uint32_t i = 1; i < m_uCapacity; ++i)
    if (m_pList[i] && m_pList[i]->IsLogical()) static_cast<XDisplayLogical*>(m_pList[i])->Update(fTime);
  return 0;
}

void XDisplayManager::DestroyEntry(uint32_t uId) {
  XDisplayBase* pDisplay = m_pList[uId];
  // The slot, the id and the links are cleared before the delete, so the table has no dangling
  // entry while the destructor runs.
  m_pList[uId] = nullptr;
  m_Ids.FreeUniqueID(uId);
  if (m_pCurrent == pDisplay) m_pCurrent = nullptr;
  // A logical display drawing into this one loses its real display.
  for (uint32_t i = 1; i < m_uCapacity; ++i)
    if (m_pList[i] && m_pList[i]->IsLogical() && static_cast<XDisplayLogical*>(m_pList[i])->GetRealDisplay() == pDisplay)
      static_cast<XDisplayLogical*>(m_pList[i])->SetRealDisplay(nullptr);
  delete pDisplay;
}

bool XDisplayManager::Destroy(uint32_t uId) {
  if (!m_pList || uId == 0 || uId >= m_uCapacity || !m_pList[uId]) return false;
  DestroyEntry(uId);
  return true;
}

void XDisplayManager::DestroyAll() {
  if (m_pList) {
    // Read once before the loops, since the highest id in use can drop as entries are freed.
    const uint32_t uHighest = m_Ids.FindHighest();
    // Displays that use another context's objects go before the ones whose
    // objects they use.
    for (uint32_t i = 0; i <= uHighest && i < m_uCapacity; ++i) {
      XDisplayContext* pContext = m_pList[i] ? m_pList[i]->GetContext() : nullptr;
      if (pContext && pContext->SharesAnother()) DestroyEntry(i);
    }
    for (uint32_t i = 0; i <= uHighest && i < m_uCapacity; ++i)
      if (m_pList[i]) DestroyEntry(i);
    m_Ids.Reset();
  }
  m_pCurrent = nullptr;
}

#include "qeb/xbase/XAutoInit.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

#define QEB_REPORT(text) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, text)

namespace {

// The engine's unit list: constant-initialised, so units may register from
// any unit's static initialisers.
constinit XAutoInitList s_UnitList;

// The program's units in their start order. Units of equal priority start in
// this order whatever order the linker gave their static initialisers; a
// unit not named here follows the named ones, in registration order.
constexpr const char* kProgramUnitOrder[] = {"Game",   "XBase",  "XApp",     "XS",         "XSAnim", "XSAux",
                                             "Xrm",    "XMath",  "XSOgl",    "XRender",    "XCtr",   "XNet",
                                             "XXml",   "XUtil",  "QebInput", "QebHelp",    "XCrypt", "XSPx",
                                             "XSound", "XMovie", "XZip",     "XAnalytics", "XWad"};
constexpr uint32_t kProgramUnitCount = sizeof(kProgramUnitOrder) / sizeof(kProgramUnitOrder[0]);

}  // namespace

uint32_t XAutoInit::GetProgramUnitRank(const char* pszName) {
  if (pszName == nullptr) return kProgramUnitCount;
  for (uint32_t i = 0; i < kProgramUnitCount; ++i)
    if (QebStrcmp(kProgramUnitOrder[i], pszName) == 0) return i;
  return kProgramUnitCount;
}

XAutoInitList& XAutoInit::GetUnitList() { return s_UnitList; }

// ---------------------------------------------------------------------------
// Units
// ---------------------------------------------------------------------------

void XAutoInitList::RegisterUnit(XAutoInitUnit* pUnit) {
  if (pUnit == nullptr) {
    QEB_REPORT("pUnit");
    return;
  }
  bool bPresent = false;
  for (XAutoInitUnit* pIt = m_pFirstUnit; pIt != nullptr; pIt = pIt->m_pNext) {
    if (pIt == pUnit) {
      QEB_REPORT("pIt != pUnit");
      bPresent = true;
    }
    if (pIt == pIt->m_pNext) {
      QEB_REPORT("pIt != pIt->m_pNext");
      pIt->m_pNext = nullptr;  // cut the loop rather than walk it forever
    }
  }
  // Inserting a unit that is already listed would tie the list into a loop.
  if (bPresent) return;

  pUnit->m_uReserved = 0;
  pUnit->m_pNext = nullptr;
  pUnit->m_uRegisteredFlag = 0;
  // After the last unit whose priority is greater than its own, or equal to
  // it and not later in the program's unit order.
  const uint32_t uRank = XAutoInit::GetProgramUnitRank(pUnit->m_pszName);
  XAutoInitUnit** ppLink = &m_pFirstUnit;
  while (*ppLink != nullptr) {
    const XAutoInitUnit* pIt = *ppLink;
    const bool bBefore =
        pIt->m_nPriority > pUnit->m_nPriority ||
        (pIt->m_nPriority == pUnit->m_nPriority && XAutoInit::GetProgramUnitRank(pIt->m_pszName) <= uRank);
    if (!bBefore) break;
    ppLink = &(*ppLink)->m_pNext;
  }
  pUnit->m_pNext = *ppLink;
  *ppLink = pUnit;
}

XAutoInitUnit* XAutoInitList::FindUnit(const char* pszName) const {
  if (pszName == nullptr) return nullptr;
  for (XAutoInitUnit* pIt = m_pFirstUnit; pIt != nullptr; pIt = pIt->m_pNext)
    if (pIt->m_pszName != nullptr && QebStrcmp(pIt->m_pszName, pszName) == 0) return pIt;
  return nullptr;
}

HRESULT XAutoInitList::InitialiseUnits() {
  for (XAutoInitUnit* pUnit = m_pFirstUnit; pUnit != nullptr; pUnit = pUnit->m_pNext) {
    if (pUnit->m_bInitialised) continue;
    if (pUnit->m_pHook != nullptr) pUnit->m_pHook->OnInit(pUnit);
    for (XAutoInitModule* pModule = pUnit->m_pFirstModule; pModule != nullptr; pModule = pModule->m_pNext) {
      if (pModule->m_pfnInit == nullptr) continue;
      const HRESULT hr = pModule->m_pfnInit();
      if (FAILED(hr)) return hr;
    }
    pUnit->m_bInitialised = true;
  }
  return S_OK;
}

HRESULT XAutoInitList::ShutdownUnits(XAutoInitUnit* pUnit) {
  // Iteratively, last unit first: the same order as stopping the rest of the
  // list before each unit, without a recursion as deep as the list is long.
  XAutoInitUnit* pStart = pUnit != nullptr ? pUnit : m_pFirstUnit;
  if (pStart == nullptr) return S_OK;
  uint32_t uCount = 0;
  for (XAutoInitUnit* pIt = pStart; pIt != nullptr; pIt = pIt->m_pNext) ++uCount;
  HRESULT hrStart = S_OK;
  for (uint32_t uDepth = uCount; uDepth-- > 0;) {
    XAutoInitUnit* pIt = pStart;
    for (uint32_t i = 0; i < uDepth; ++i) pIt = pIt->m_pNext;

    // Modules in reverse list order; only the first module's result counts.
    uint32_t uModules = 0;
    for (XAutoInitModule* pModule = pIt->m_pFirstModule; pModule != nullptr; pModule = pModule->m_pNext)
      ++uModules;
    HRESULT hrUnit = S_OK;
    for (uint32_t uIndex = uModules; uIndex-- > 0;) {
      XAutoInitModule* pModule = pIt->m_pFirstModule;
      for (uint32_t i = 0; i < uIndex; ++i) pModule = pModule->m_pNext;
      if (pModule->m_pfnShutdown == nullptr) continue;
      const HRESULT hr = pModule->m_pfnShutdown();
      if (uIndex == 0 && FAILED(hr)) hrUnit = hr;
    }
    if (pIt->m_pHook != nullptr) pIt->m_pHook->OnShutdown(pIt);
    pIt->m_bInitialised = false;
    if (pIt == pStart) hrStart = hrUnit;
  }
  return hrStart;
}

// ---------------------------------------------------------------------------
// Modules
// ---------------------------------------------------------------------------

void XAutoInit::AddModule(XAutoInitModule* pModule) {
  if (pModule == nullptr) {
    QEB_REPORT("pModule");
    return;
  }
  if (pModule->m_pUnit == nullptr) {
    QEB_REPORT("pModule->m_pUnit");
    return;
  }
  XAutoInitModule** ppLink = &pModule->m_pUnit->m_pFirstModule;
  while (*ppLink != nullptr && (*ppLink)->m_nPriority >= pModule->m_nPriority) ppLink = &(*ppLink)->m_pNext;
  pModule->m_pNext = *ppLink;
  *ppLink = pModule;
}

void XAutoInit::RemoveModule(XAutoInitModule* pModule) {
  if (pModule == nullptr) {
    QEB_REPORT("pModule");
    return;
  }
  if (pModule->m_pUnit == nullptr) return;
  for (XAutoInitModule** ppLink = &pModule->m_pUnit->m_pFirstModule; *ppLink != nullptr;
       ppLink = &(*ppLink)->m_pNext) {
    if (*ppLink == pModule) {
      *ppLink = pModule->m_pNext;
      pModule->m_pNext = nullptr;
      return;
    }
  }
}

XAutoInitModule::XAutoInitModule(const char* pszName, int32_t nPriority, XAutoInitFunc pfnInit,
                                 XAutoInitFunc pfnShutdown, XAutoInitUnit* pUnit)
    : m_pszName(pszName),
      m_pfnInit(pfnInit),
      m_pfnShutdown(pfnShutdown),
      m_nPriority(nPriority),
      m_pUnit(pUnit) {
  XAutoInit::AddModule(this);
}

XAutoInitModule::~XAutoInitModule() { XAutoInit::RemoveModule(this); }

XAutoInitUnitRegistrar::XAutoInitUnitRegistrar(XAutoInitUnit* pUnit) { XAutoInit::RegisterUnit(pUnit); }

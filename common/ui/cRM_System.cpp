#include "common/ui/cRM_System.h"

#include <algorithm>

#include "common/ui/cVUZ_Report.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XFile.h"
#include "qeb/xbase/QebAssert.h"

cRM_System* cRM_System::GetInstance() {
  static cRM_System s_System;
  return &s_System;
}

bool cRM_System::Initialise(cVUZ_Paths* pPaths, int32_t, int32_t) {
  m_pPaths = pPaths;
  m_bInitialised = true;
  return true;
}

bool cRM_System::DefaultThirdHook(cRM_Resource*) { return true; }

bool cRM_System::SetResourceHooks(uint32_t uType, PrepareHook pfnPrepare, DestroyHook pfnDestroy,
                                  ThirdHook pfnThird, int32_t iValue) {
  if (uType < kFirstType) return false;
  QEB_ASSERT(pfnPrepare && pfnDestroy);
  if (!pfnPrepare || !pfnDestroy) return false;
  Hooks hooks{uType, pfnPrepare, pfnDestroy, pfnThird ? pfnThird : &DefaultThirdHook, iValue};
  for (Hooks& rHooks : m_Hooks) {
    if (rHooks.uType == uType) {
      rHooks = hooks;
      return true;
    }
  }
  m_Hooks.push_back(hooks);
  return true;
}

const cRM_System::Hooks* cRM_System::FindHooks(uint32_t uType) const {
  for (const Hooks& rHooks : m_Hooks)
    if (rHooks.uType == uType) return &rHooks;
  return nullptr;
}

bool cRM_System::LoadResourceList(const char* pszPath) {
  if (!pszPath || !*pszPath) return false;
  XFile file;
  if (FAILED(file.Open(pszPath, kOpen_Read))) {
    VUZ_Warning("Cannot open the UI resource list %s", pszPath);
    return false;
  }
  file.Close();
  VUZ_Warning("The UI resource list %s cannot be read by this build", pszPath);
  return false;
}

cRM_Resource* cRM_System::AddResource(uint32_t uType, const std::string& strFileName) {
  m_Resources.push_back(std::make_unique<cRM_Resource>(uType, strFileName));
  return m_Resources.back().get();
}

bool cRM_System::LoadAllOfType(uint32_t uType) {
  const Hooks* pHooks = FindHooks(uType);
  bool bResult = true;
  for (auto& pResource : m_Resources) {
    if (pResource->GetType() != uType || pResource->IsPrepared()) continue;
    if (!pHooks || !pHooks->pfnPrepare(pResource.get())) {
      bResult = false;
      continue;
    }
    pResource->SetPrepared(true);
  }
  return bResult;
}

uint32_t cRM_System::CountOfType(uint32_t uType) const {
  return static_cast<uint32_t>(std::count_if(m_Resources.begin(), m_Resources.end(),
                                             [uType](const auto& p) { return p->GetType() == uType; }));
}

void cRM_System::Shutdown() {
  for (auto& pResource : m_Resources) {
    const Hooks* pHooks = FindHooks(pResource->GetType());
    if (pHooks && pResource->IsPrepared()) pHooks->pfnDestroy(pResource.get());
  }
  m_Resources.clear();
  m_Hooks.clear();
  m_bInitialised = false;
}

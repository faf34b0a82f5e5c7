#include "game/saves/ResourceGroupMan.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"
#include "qeb/xbase/XString.h"

ResourceGroupMan* ResourceGroupMan::GetInstance() {
  static ResourceGroupMan s_Instance;
  return &s_Instance;
}

void ResourceGroupMan::Initialise() { m_bInitialised = true; }

void ResourceGroupMan::Shutdown() {
  for (Controller& c : m_Controllers) c.groups.clear();
  m_Lists.clear();
  m_RegisteredLists.clear();
  m_bInitialised = false;
}

HRESULT ResourceGroupMan::RegisterListFile(const char* pszFolder, const char* pszFile, uint32_t uType) {
  if (uType >= kResourceType_Max || !pszFolder || !pszFile) return E_INVALIDARG;
  XString path;
  path.Format("%s%s", pszFolder, pszFile);
  for (const XString& done : m_RegisteredLists)
    if (std::strcmp(done.c_str(), path.c_str()) == 0) return S_OK;
  QebPtr<QebScript::Datum> pList = QebScript::Datum::Load(path.c_str());
  if (!pList) return E_FAIL;
  Controller& c = m_Controllers[uType];
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i) {
    QebScript::Datum* pEntry = pList->GetChild(i);
    c.groups.push_back(Group{pEntry->GetNameHash(), QebPtr<QebScript::Datum>(pEntry)});
  }
  m_Lists.push_back(pList);
  m_RegisteredLists.push_back(path);
  return S_OK;
}

const ResourceGroupMan::Controller* ResourceGroupMan::GetController(uint32_t uType) const {
  return uType < kResourceType_Max ? &m_Controllers[uType] : nullptr;
}

uint32_t ResourceGroupMan::GetResourceGroupCount(uint32_t uType) const {
  const Controller* pController = GetController(uType);
  QEB_ASSERT(pController != NULL);
  return pController ? pController->GetCount() : 0;
}

QebScript::Datum* ResourceGroupMan::GetResourceGroupDatum(uint32_t uType, uint32_t uResourceGroupIndex) const {
  const Controller* pController = GetController(uType);
  QEB_ASSERT(pController != NULL);
  if (!pController) return nullptr;
  QEB_ASSERT(pController->GetCount() > uResourceGroupIndex);
  if (pController->GetCount() <= uResourceGroupIndex) return nullptr;
  return pController->groups[uResourceGroupIndex].pDatum.Get();
}

uint32_t ResourceGroupMan::GetResourceGroupNameHash(uint32_t uType, uint32_t uResourceGroupIndex) const {
  const Controller* pController = GetController(uType);
  QEB_ASSERT(pController != NULL);
  if (!pController) return 0;
  QEB_ASSERT(pController->GetCount() > uResourceGroupIndex);
  if (pController->GetCount() <= uResourceGroupIndex) return 0;
  return pController->groups[uResourceGroupIndex].uNameHash;
}

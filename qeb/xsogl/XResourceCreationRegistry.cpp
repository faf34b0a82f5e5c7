/*
 * Keeps one process-wide list of named callbacks and runs them on request. Register turns down
 * bad, taken and unlisted names before it appends, and Create goes through Find. SetNameTable
 * affects later registrations, since entries already held are not checked again.
 */
#include "qeb/xsogl/XResourceCreationRegistry.h"

#include <algorithm>

XResourceCreationRegistry& XResourceCreationRegistry::GetInstance() {
  static XResourceCreationRegistry s_Registry;
  return s_Registry;
}

HRESULT XResourceCreationRegistry::Register(Kind eKind, const char* pszName, Callback pfnCallback) {
  if (!pszName || !*pszName || !pfnCallback) return E_INVALIDARG;
  // A second entry of the same name could not be reached, as Find answers with the first match.
  if (Find(pszName)) return E_FAIL;
  if (m_bHasNameTable && std::find(m_NameTable.begin(), m_NameTable.end(), pszName) == m_NameTable.end())
    return E_FAIL;
  m_Entries.push_back(Entry{eKind, pszName, pfnCallback});
  return 0;
}

XResourceCreationRegistry::Callback XResourceCreationRegistry::Find(const char* pszName) const {
  if (!pszName) return nullptr;
  for (const Entry& entry : m_Entries)
    if (entry.strName == pszName) return entry.pfnCallback;
  return nullptr;
}

HRESULT XResourceCreationRegistry::Create(const char* pszName, IXUnknown* pTarget) const {
  const Callback pfn = Find(pszName);
  // The target is passed on unchecked, so a null one reaches the callback.
  return pfn ? pfn(pTarget) : E_FAIL;
}

void XResourceCreationRegistry::SetNameTable(const std::vector<std::string>& names) {
  m_NameTable = names;
  m_bHasNameTable = true;
}

void XResourceCreationRegistry::Reset() {
  m_Entries.clear();
  m_NameTable.clear();
  m_bHasNameTable = false;
}

HRESULT XResourceCreationRegistry::NotBuiltCallback(IXUnknown*) { return E_NOTIMPL; }

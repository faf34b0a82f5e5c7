/*
 * Keeps a map from names to a counted object and a number. SetValue takes the references, and
 * replacing, removing, clearing or destroying gives them back. Removal first detaches entries from
 * the map and then releases, so a destructor that calls back in finds the map consistent.
 */
#include "qeb/xs/XGraphFilterContext.h"

#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XGraphFilterContextInfo = {"XGraphFilterContext",
                                                       0,
                                                       sizeof(XGraphFilterContext),
                                                       &CLSID_XGraphFilterContext,
                                                       &g_XSUnit,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       nullptr};
QebClass XGraphFilterContext::c_class(&s_XGraphFilterContextInfo, &XGraphFilterContext::c_class,
                                      &QebCreateTracked<XGraphFilterContext>, kCategoryObject, nullptr);

XGraphFilterContext::~XGraphFilterContext() { Clear(); }

HRESULT XGraphFilterContext::SetValue(const char* pszName, IXUnknown* pObject, int32_t iNumber) {
  if (pszName == nullptr) return E_INVALIDARG;
  // Indexing creates an empty entry for a new name, so adding and replacing share the code below.
  Value& rValue = m_Values[pszName];
  // Setting the object already stored is harmless because its count rises before it falls.
  if (pObject != nullptr) pObject->AddRef();
  if (rValue.pObject != nullptr) rValue.pObject->Release();
  rValue.pObject = pObject;
  rValue.iNumber = iNumber;
  return S_OK;
}

IXUnknown* XGraphFilterContext::GetValue(const char* pszName) {
  if (pszName == nullptr) return nullptr;
  auto it = m_Values.find(pszName);
  return it != m_Values.end() ? it->second.pObject : nullptr;
}

HRESULT XGraphFilterContext::Clear() {
  // After the swap the member map is empty, and the local one owns the references being released.
  std::map<std::string, Value> values;
  values.swap(m_Values);
  for (auto& entry : values)
    if (entry.second.pObject != nullptr) entry.second.pObject->Release();
  return S_OK;
}

HRESULT XGraphFilterContext::RemoveValue(const char* pszName) {
  if (pszName == nullptr) return E_FAIL;
  auto it = m_Values.find(pszName);
  if (it == m_Values.end()) return E_FAIL;
  IXUnknown* pObject = it->second.pObject;
  m_Values.erase(it);
  if (pObject != nullptr) pObject->Release();
  return S_OK;
}

int32_t XGraphFilterContext::GetTotal() {
  uint32_t uTotal = 0;
  // The sum is unsigned because signed overflow would be undefined; -1 and 3 add as 0xFFFFFFFF + 3
  // and give 2.
  for (const auto& entry : m_Values) uTotal += static_cast<uint32_t>(entry.second.iNumber);
  return static_cast<int32_t>(uTotal);
}

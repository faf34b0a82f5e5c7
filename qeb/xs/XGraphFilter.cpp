/*
 * Runs a list of counted actions on one container and manages that list. Apply drives the three
 * phases of an action before moving to the next, while the editing methods keep one reference per
 * non-null slot. Null slots are allowed: they hold an index but are skipped when applying and
 * searching.
 */
#include "qeb/xs/XGraphFilter.h"

#include <cstring>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XSUnit.h"

static const QebClassInfo s_XGraphFilterInfo = {
    "XGraphFilter", 0, sizeof(XGraphFilter), &CLSID_XGraphFilter, &g_XSUnit, 0, 0, 0, nullptr, nullptr};
XActionClass XGraphFilter::c_class(&s_XGraphFilterInfo, &XAction::c_class, &XActionCreate<XGraphFilter>,
                                   kCategoryAction, &XActionClass::RegisterActionClass);

XGraphFilter::~XGraphFilter() {
  // Actions are released last to first, the reverse of application order.
  for (size_t i = m_Actions.size(); i > 0; --i)
    if (m_Actions[i - 1] != nullptr) m_Actions[i - 1]->Release();
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
}

HRESULT XGraphFilter::Apply(XContainer* pCtr) {
  for (IXAction* pAction : m_Actions) {
    if (pAction == nullptr) continue;
    // Finish runs only after the same action's Start and Apply have both succeeded; a failure also
    // leaves the later actions unstarted.
    HRESULT hr = pAction->Start(pCtr);
    if (hr < 0) return hr;
    hr = pAction->Apply(pCtr);
    if (hr < 0) return hr;
    hr = pAction->Finish(pCtr);
    if (hr < 0) return hr;
  }
  return S_OK;
}

HRESULT XGraphFilter::SetGraphFilter(XGraphFilter* pFilter) {
  // Referencing first keeps the filter alive when the same one is set again and this object holds
  // its last reference.
  if (pFilter != nullptr) pFilter->AddRef();
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
  m_pGraphFilter = pFilter;
  return S_OK;
}

HRESULT XGraphFilter::AddAction(IXAction* pAction) {
  return InsertAction(static_cast<uint32_t>(m_Actions.size()), pAction);
}

HRESULT XGraphFilter::InsertAction(uint32_t nIndex, IXAction* pAction) {
  QEB_ASSERT(nIndex <= m_Actions.size());
  if (nIndex > m_Actions.size()) return E_FAIL;
  if (pAction != nullptr) pAction->AddRef();
  m_Actions.insert(m_Actions.begin() + nIndex, pAction);
  return S_OK;
}

HRESULT XGraphFilter::RemoveAction(uint32_t nIndex) {
  QEB_ASSERT(nIndex < m_Actions.size());
  if (nIndex >= m_Actions.size()) return E_FAIL;
  IXAction* pAction = m_Actions[nIndex];
  // The slot goes before the release, so code run by the action's destruction finds a list without
  // the dying pointer.
  m_Actions.erase(m_Actions.begin() + nIndex);
  if (pAction != nullptr) pAction->Release();
  return S_OK;
}

IXAction* XGraphFilter::GetAction(uint32_t nIndex) const {
  QEB_ASSERT(nIndex < m_Actions.size());
  return nIndex < m_Actions.size() ? m_Actions[nIndex] : nullptr;
}

int32_t XGraphFilter::FindActionByClassName(const char* pszName) const {
  if (pszName == nullptr) return -1;
  for (size_t i = 0; i < m_Actions.size(); ++i) {
    QebClass* pClass = m_Actions[i] != nullptr ? m_Actions[i]->GetClass() : nullptr;
    if (pClass != nullptr && pClass->GetName() != nullptr && std::strcmp(pClass->GetName(), pszName) == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t XGraphFilter::FindActionByClassId(const GUID* pClassId) const {
  if (pClassId == nullptr) return -1;
  for (size_t i = 0; i < m_Actions.size(); ++i) {
    // A null slot has no class and cannot match, but still counts towards the index returned.
    QebClass* pClass = m_Actions[i] != nullptr ? m_Actions[i]->GetClass() : nullptr;
    const GUID* pId = pClass != nullptr ? pClass->GetClassId() : nullptr;
    if (pId != nullptr && std::memcmp(pId, pClassId, sizeof(GUID)) == 0) return static_cast<int32_t>(i);
  }
  return -1;
}

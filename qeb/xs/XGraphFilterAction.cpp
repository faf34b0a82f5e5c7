/*
 * Swaps and finally drops one counted filter reference; the new filter is referenced before the
 * old is released.
 */
#include "qeb/xs/XGraphFilterAction.h"

XGraphFilterAction::~XGraphFilterAction() {
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
}

HRESULT XGraphFilterAction::SetGraphFilter(IXUnknown* pFilter) {
  if (pFilter != nullptr) pFilter->AddRef();
  if (m_pGraphFilter != nullptr) m_pGraphFilter->Release();
  m_pGraphFilter = pFilter;
  return S_OK;
}

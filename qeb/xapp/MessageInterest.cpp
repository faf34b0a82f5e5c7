/*
 * Counts the references to a pooled interest and hands it back to the registration service when
 * the last one goes.
 */
#include "qeb/xapp/MessageInterest.h"

#include "qeb/xapp/MessageRegistrationService.h"
#include "qeb/xbase/QebAssert.h"

HRESULT MessageInterest::QueryInterface(const GUID&, void** ppOut) {
  if (ppOut) *ppOut = nullptr;
  return E_FAIL;
}

uint32_t MessageInterest::AddRef() {
  QEB_ASSERT(m_uRefs != 0xffffffff);
  return m_uRefs++;
}

uint32_t MessageInterest::Release() {
  QEB_ASSERT(m_uRefs != 0);
  // Keeps a surplus Release from wrapping the count below zero.
  if (m_uRefs == 0) return 0;
  if (--m_uRefs == 0) {
    ReturnToPool();
    return 0;
  }
  return m_uRefs;
}

void MessageInterest::ReturnToPool() { MessageRegistrationService::ReturnInterest(this); }

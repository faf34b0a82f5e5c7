#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformConfabRealm, "QebPlatform::Confab", 21);

namespace QebPlatform {

Confab Confab::Open(Result eResult) {
  Confab confab;
  confab.m_pRecord = std::make_shared<Record>(Record{eResult});
  return confab;
}

Result Confab::GetResult() const { return m_pRecord ? m_pRecord->eResult : kResult_Failure; }

bool Confab::IsActive() const {
  const Result eResult = GetResult();
  return IsValid() && (eResult == kResult_Pending || eResult == kResult_Running);
}

void Confab::SetResult(Result eResult) {
  if (m_pRecord) m_pRecord->eResult = eResult;
}

}  // namespace QebPlatform

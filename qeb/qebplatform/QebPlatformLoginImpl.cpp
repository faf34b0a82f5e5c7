#include "qeb/qebplatform/QebPlatformLoginImpl.h"

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformLoginRealm, "QebPlatform::Login", 18);

namespace QebPlatform {

LoginImpl::LoginImpl(uint64_t uCode, const XtsString& name) : m_uCode(uCode), m_Name(name) {}

LoginImpl::~LoginImpl() { SetTargetData(nullptr); }

bool LoginImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Login || ObjectImpl::IsKindOf(eClassId);
}

void LoginImpl::SetTargetData(DataPageImpl* pPage) {
  if (pPage) pPage->AddRef();
  if (m_pTargetData) m_pTargetData->Release();
  m_pTargetData = pPage;
}

uint64_t Login::GetCode() const { return IsValid() ? GetImpl()->GetCode() : 0; }

XtsString Login::GetName() const { return IsValid() ? GetImpl()->GetName() : XtsString("[Invalid Login]"); }

bool Login::operator==(const Login& other) const {
  return IsValid() && other.IsValid() && GetCode() == other.GetCode();
}

}  // namespace QebPlatform

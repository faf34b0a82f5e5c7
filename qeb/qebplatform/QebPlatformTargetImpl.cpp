#include "qeb/qebplatform/QebPlatformTargetImpl.h"

#include "qeb/qebplatform/QebPlatformDataPageImpl.h"
#include "qeb/qebplatform/QebPlatformFieldKeys.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebDefs.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformTargetRealm, "QebPlatform::Target", 32);

namespace QebPlatform {

bool TargetImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Target || CommonImpl::IsKindOf(eClassId);
}

void TargetImpl::Initialise(QebScript::Datum* pConfig, DataDictImpl* pDict, OnlineImpl* pOnline, SystemImpl* pSystem,
                            PersistImpl* pPersist, QebScript::Datum* pSettings, CommonImpl* pFourth) {
  CommonImpl::Initialise(pConfig, pDict);
  m_pOnline = pOnline;
  m_pSystem = pSystem;
  m_pPersist = pPersist;
  m_pSettings = pSettings;
  m_pFourth = pFourth;
  m_bAutoPortal = m_bReturnToTitle = m_bAutoConfab = false;
  m_uAwardRetryDelay = 0;
  if (pConfig == nullptr) return;
  HRESULT Qebres = QebScript::ToBool(pConfig, "auto_portal", m_bAutoPortal);
  QEB_ASSERT(SUCCEEDED(Qebres) && "XSUCCEEDED(Qebres)");
  Qebres = QebScript::ToBool(pConfig, "portal_return_to_title_on_logout", m_bReturnToTitle);
  QEB_ASSERT(SUCCEEDED(Qebres) && "XSUCCEEDED(Qebres)");
  Qebres = QebScript::ToBool(pConfig, "auto_confab", m_bAutoConfab);
  QEB_ASSERT(SUCCEEDED(Qebres) && "XSUCCEEDED(Qebres)");
  QebScript::ToNumber(pConfig, "?player_award_retry_delay", m_uAwardRetryDelay);
}

void TargetImpl::Update() {
  for (CommonImpl* pPart : {m_pFourth.Get(), static_cast<CommonImpl*>(m_pOnline.Get()),
                            static_cast<CommonImpl*>(m_pSystem.Get()), static_cast<CommonImpl*>(m_pPersist.Get())})
    if (pPart) pPart->Update();
}

bool TargetImpl::HandlePage(DataPageImpl* pPage) {
  if (pPage == nullptr) return false;
  if (GetPageCode(kPage_TargetSetNamedValue) != 0 && pPage->GetCode() == GetPageCode(kPage_TargetSetNamedValue)) {
    SetNamedValue(pPage);
    return true;
  }
  for (CommonImpl* pPart : {static_cast<CommonImpl*>(m_pOnline.Get()), static_cast<CommonImpl*>(m_pSystem.Get()),
                            static_cast<CommonImpl*>(m_pPersist.Get()), m_pFourth.Get()})
    if (pPart && pPart->HandlePage(pPage)) return true;
  return false;
}

uint32_t TargetImpl::GetBytesSent() const { return m_pOnline ? m_pOnline->GetBytesSent() : 0; }
uint32_t TargetImpl::GetBytesReceived() const { return m_pOnline ? m_pOnline->GetBytesReceived() : 0; }
uint32_t TargetImpl::GetRetryBytes() const { return m_pOnline ? m_pOnline->GetRetryBytes() : 0; }
uint32_t TargetImpl::GetPreemptBytes() const { return m_pOnline ? m_pOnline->GetPreemptBytes() : 0; }
float TargetImpl::GetLossPercent() const { return m_pOnline ? m_pOnline->GetLossPercent() : 0.0f; }
float TargetImpl::GetSendLoad() const { return m_pOnline ? m_pOnline->GetSendLoad() : 0.0f; }

void TargetImpl::SetLinkFigures(uint32_t a, uint32_t b) {
  if (m_pOnline) m_pOnline->SetLinkFigures(a, b);
}

void TargetImpl::AddMessageBytes(uint32_t uCount) {
  if (m_pOnline) m_pOnline->AddMessageBytes(uCount);
}

void TargetImpl::SetNamedValue(DataPageImpl* pPage) {
  XtsString name;
  XtsString value;
  pPage->Get("Name", name);
  pPage->Get("Value", value);
  if (!m_pSettings) return;
  // A dotted name is looked up as a path, but a missing one is added as one
  // child named with the whole text.
  if (QebScript::Datum* pNode = m_pSettings->Find(name.GetText()))
    pNode->SetValueText(value.GetText());
  else
    m_pSettings->Insert(name.GetText(), value.GetText());
}

}  // namespace QebPlatform

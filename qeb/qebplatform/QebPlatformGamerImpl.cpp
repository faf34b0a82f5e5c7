#include "qeb/qebplatform/QebPlatformGamerImpl.h"

#include "qeb/qebplatform/QebPlatformAchievementQueue.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformPortalImpl.h"
#include "qeb/qebplatform/QebPlatformRealm.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_QebPlatformGamerRealm, "QebPlatform::Gamer", 11);

namespace QebPlatform {

GamerImpl::GamerImpl(PortalImpl* pPortal, uint64_t uCode, const XtsString& name, LoginImpl* pLogin)
    : m_pPortal(pPortal), m_uCode(uCode), m_Name(name), m_Result(kResult_Pending), m_Login(pLogin),
      m_uUniqueId(uCode), m_Awarder(new AwarderImpl(pPortal, uCode, XString(name.GetText()))) {
  SendInvolved();
}

void GamerImpl::Detach() {
  m_pPortal = nullptr;
  m_Awarder->Detach();
}

void GamerImpl::AwardAchievement(const char* pszName) {
  if (m_pPortal != nullptr && pszName != nullptr) AchievementQueue::Get().Award(m_uCode, pszName);
}

bool GamerImpl::HasAchievement(const char* pszName) const {
  return m_pPortal != nullptr && pszName != nullptr && AchievementQueue::Get().Has(m_uCode, pszName);
}

bool GamerImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Gamer || ObjectImpl::IsKindOf(eClassId);
}

void GamerImpl::SetName(const XtsString& name) {
  m_Name = name;
  CountChange();
}

void GamerImpl::SetPersonalName(const XtsString& name) {
  m_PersonalName = name;
  m_bPersonalName = true;
  CountChange();
}

void GamerImpl::SetResult(Result result) {
  if (m_Result != kResult_Pending && m_Result != kResult_Running) return;
  m_Result = result;
  if (result != kResult_Pending && result != kResult_Running) Detach();
}

bool GamerImpl::HasBan(int32_t iType) const {
  return iType >= 0 && iType < 32 && (m_uBanMask & (1u << iType)) != 0;
}

void GamerImpl::SetBan(int32_t iType, bool bSet) {
  if (iType < 0 || iType >= 32) return;
  const uint32_t uMask = bSet ? (m_uBanMask | (1u << iType)) : (m_uBanMask & ~(1u << iType));
  if (uMask == m_uBanMask) return;
  m_uBanMask = uMask;
  CountChange();
}

void GamerImpl::SetInvolved(int32_t iType, bool bSet) {
  if (iType < 0 || iType >= 32) return;
  const uint32_t uMask = bSet ? (m_uInvolvedMask | (1u << iType)) : (m_uInvolvedMask & ~(1u << iType));
  if (uMask == m_uInvolvedMask) return;
  m_uInvolvedMask = uMask;
  SendInvolved();
  CountChange();  // counted even when nothing could be sent
}

void GamerImpl::SendInvolved() {
  MatronImpl* pMatron = m_pPortal ? m_pPortal->GetMatron() : nullptr;
  if (pMatron == nullptr || pMatron->GetSwitch() == nullptr) return;
  ImplPtr<DataPageImpl> page = pMatron->GetSwitch()->CreatePage("TargetUpdateInvolved");
  page->MustSetUint64("GamerCode", m_uCode);
  page->MustSetUint32("Involved", m_uInvolvedMask);
  pMatron->Send(page);
}

bool GamerImpl::SetClan(const XtsString& name, uint64_t uCode) {
  if (m_pPortal == nullptr) return false;
  m_ClanName = name;
  m_uClanCode = uCode;
  CountChange();
  return true;
}

bool GamerImpl::SetPresence(const char* pszMode) {
  MatronImpl* pMatron = m_pPortal ? m_pPortal->GetMatron() : nullptr;
  if (pszMode == nullptr || pMatron == nullptr || pMatron->GetSwitch() == nullptr) return false;
  ImplPtr<DataPageImpl> page = pMatron->GetSwitch()->CreatePage("PortalSetOnlinePresence");
  page->Set("PresenceMode", XtsString(pszMode));
  page->MustSetUint64("GamerCode", m_uCode);
  m_pPortal->Send(page);
  return true;
}

}  // namespace QebPlatform

/*
 * Keeps the record of one confab member and turns voice requests into pages sent through the
 * confab's matron. A rival starts as kResult_Pending and attached to its confab; GiveResult
 * settles it once and detaches it, after which the voice requests do nothing. EnableVoice and
 * ReleaseVoice also start and stop the member's stream in the audio manager.
 */
#include "qeb/qebplatform/QebPlatformRivalImpl.h"

#include <algorithm>

#include "qeb/qebplatform/QebPlatformConfabImpl.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsound/XAudioManager.h"

namespace QebPlatform {

RivalImpl::RivalImpl(ConfabImpl* pConfab, uint32_t uRevision, const Info& info, GamerImpl* pGamer)
    : m_pConfab(pConfab),
      m_uRevision(uRevision),
      m_uCode(info.uCode),
      m_uClanCode(info.uClanCode),
      m_Name(info.Name),
      m_RealName(info.RealName),
      m_ClanName(info.ClanName),
      m_uDeviceCode(info.uDeviceCode),
      m_Gamer(pGamer),
      m_Result(kResult_Pending),
      m_bIsRealName(info.bIsRealName) {}

bool RivalImpl::IsKindOf(ClassIdEnum eClassId) const {
  return eClassId == kClassId_Rival || ObjectImpl::IsKindOf(eClassId);
}

const XtsString& RivalImpl::GetName(bool bPublicOnly) const {
  // The real name needs all the conditions; a rival flagged as having one but holding an empty
  // string still shows m_Name.
  return (!bPublicOnly && m_bIsRealName && !m_RealName.IsNull() && m_RealName.GetLength() != 0) ? m_RealName
                                                                                                 : m_Name;
}

bool RivalImpl::HasNotFailed() const {
  // The states are listed one by one because severity cannot tell them apart: kResult_Aborted also
  // has severity 0 but counts as failed.
  return m_Result == kResult_Pending || m_Result == kResult_Running || m_Result == kResult_Success;
}

void RivalImpl::SetName(const XtsString& name, bool bIsRealName) {
  if (bIsRealName)
    m_RealName = name;
  else
    m_Name = name;
  // The flag follows the latest call while the other name is kept. After a real name "A" and then
  // a plain name "B", GetName(false) returns "B" although "A" is still stored.
  m_bIsRealName = bIsRealName;
}

void RivalImpl::GiveResult(Result result, uint32_t uExtra) {
  // The first result wins; later ones are ignored along with their extra value.
  if (m_Result != kResult_Pending) return;
  m_Result = result;
  m_uExtra = uExtra;
  m_pConfab = nullptr;
}

namespace {

// A page of the form for the target, sent through the rival's confab.
ImplPtr<DataPageImpl> VoicePage(ConfabImpl* pConfab, const char* pszForm) {
  return pConfab ? pConfab->CreateDocket(pszForm) : nullptr;
}

void SendVoicePage(ConfabImpl* pConfab, ImplPtr<DataPageImpl>& page) {
  // Without a confab, page or matron the page is dropped silently, while the state the caller has
  // already stored stays.
  if (pConfab && page && pConfab->GetMatron()) pConfab->GetMatron()->Send(page);
}

}  // namespace

void RivalImpl::EnableVoice(uint32_t UserID, uint32_t HeadID) {
  if (!m_pConfab) return;
  QEB_ASSERT((m_UserID == ~0u) && (UserID != ~0u));
  // Slots are set once and kept until ReleaseVoice; a second call trips the assert and leaves the
  // first slot in place.
  if (m_UserID == kNoSlot && UserID != kNoSlot) m_UserID = UserID;
  if (!IsLocal()) {
    QEB_ASSERT((m_HeadID == ~0u) && (HeadID != ~0u));
    if (m_HeadID == kNoSlot && HeadID != kNoSlot) m_HeadID = HeadID;
  }
  ImplPtr<DataPageImpl> page = VoicePage(m_pConfab, "ConfabVoiceEnable");
  if (page) page->MustSetUint64("RivalCode", m_uCode);
  SendVoicePage(m_pConfab, page);
  // The rival's voice stream, keyed by its user slot (a local rival's
  // headset slot stays none).
  IXAudioManager* pAudio = QebGetAudioManager();
  if (pAudio && m_UserID != kNoSlot)
    pAudio->StartVoice(static_cast<int32_t>(m_UserID), static_cast<int32_t>(m_HeadID), kVoiceRate);
}

void RivalImpl::ReleaseVoice() {
  IXAudioManager* pAudio = QebGetAudioManager();
  // The stream is stopped before the slot that identifies it is cleared. No confab is needed, so
  // this still works after GiveResult.
  if (pAudio && m_UserID != kNoSlot) pAudio->StopVoice(static_cast<int32_t>(m_UserID));
  m_UserID = m_HeadID = kNoSlot;
}

void RivalImpl::ActivateMicrophone(bool bOn) {
  if (!m_pConfab || !IsLocal() || bOn == m_bMicrophoneActive) return;
  // Stored before sending, so repeating the same request sends nothing.
  m_bMicrophoneActive = bOn;
  ImplPtr<DataPageImpl> page = VoicePage(m_pConfab, "ConfabVoiceActivateMicrophone");
  if (page) {
    page->MustSetUint64("RivalCode", m_uCode);
    page->Set("OnOff", bOn);
  }
  SendVoicePage(m_pConfab, page);
}

void RivalImpl::SetMicMode(int32_t iMode) {
  if (!m_pConfab || !IsLocal()) return;
  // The mode is not stored, so every call sends a page, even for an unchanged mode.
  ImplPtr<DataPageImpl> page = VoicePage(m_pConfab, "ConfabVoiceSetMicMode");
  if (page) {
    page->MustSetUint64("RivalCode", m_uCode);
    page->Set("MicMode", iMode);
  }
  SendVoicePage(m_pConfab, page);
}

void RivalImpl::UseHeadsetFor(const RivalImpl* pSource, bool bYesNo) {
  if (!m_pConfab || !pSource) return;
  const auto it = std::find(m_HeadsetSources.begin(), m_HeadsetSources.end(), pSource->GetCode());
  // The two conditions exclude each other, so the iterator is not used after push_back may have
  // invalidated it. The list holds each source code once, but the page is sent even when the list
  // did not change.
  if (bYesNo && it == m_HeadsetSources.end()) m_HeadsetSources.push_back(pSource->GetCode());
  if (!bYesNo && it != m_HeadsetSources.end()) m_HeadsetSources.erase(it);
  ImplPtr<DataPageImpl> page = VoicePage(m_pConfab, "ConfabVoiceUseHeadset");
  if (page) {
    page->MustSetUint64("SourceRivalCode", pSource->GetCode());
    page->MustSetUint64("TargetRivalCode", m_uCode);
    page->Set("YesNo", bYesNo);
  }
  SendVoicePage(m_pConfab, page);
}

void RivalImpl::UseSpeakers(bool bYesNo) {
  if (!m_pConfab) return;
  m_bSpeakers = bYesNo;
  ImplPtr<DataPageImpl> page = VoicePage(m_pConfab, "ConfabVoiceUseSpeakers");
  if (page) {
    page->MustSetUint64("RivalCode", m_uCode);
    page->Set("YesNo", bYesNo);
  }
  SendVoicePage(m_pConfab, page);
}

void RivalImpl::SetHeadsetDucking(float fLevel, float fTime) {
  if (!m_pConfab) return;
  // Unlike the other voice settings, these values are only stored; no page is sent.
  if (fLevel == m_fDuckingLevel && fTime == m_fDuckingTime) return;
  m_fDuckingLevel = fLevel;
  m_fDuckingTime = fTime;
}

}  // namespace QebPlatform

#include "qeb/qebplatform/QebPlatformRival.h"

#include "qeb/qebplatform/QebPlatformConfabImpl.h"

namespace QebPlatform {

Rival::Rival(uint64_t uSession, uint64_t uCode, bool bLocal, const Gamer& gamer, const XtsString& name)
    : m_uSession(uSession), m_uCode(uCode), m_bLocal(bLocal), m_Gamer(gamer), m_Name(name) {}

Rival::Rival(RivalImpl* pImpl) : m_Impl(pImpl) {
  if (!pImpl) return;
  m_uCode = pImpl->GetCode();
  m_bLocal = pImpl->IsLocal();
  m_Gamer = Gamer(pImpl->GetGamer());
  m_Name = pImpl->GetName(false);
  if (const ConfabImpl* pConfab = pImpl->GetConfab())
    if (const MatchImpl* pMatch = pConfab->GetMatch()) m_uSession = pMatch->GetCode();
}

XtsString Rival::GetName() const { return IsValid() ? m_Name : XtsString(""); }

Result Rival::GetResult() const {
  if (m_Impl) return m_Impl->GetResult();
  return IsOkay() && IsValid() ? kResult_Running : kResult_Success;
}

bool Rival::IsOkay() const {
  // A target's rival is in its confab until it has its result.
  if (m_Impl) return m_Impl->GetResult() == kResult_Pending;
  return true;  // a rival given by value is as it was given
}

bool Rival::IsTalking() const {
  return m_Impl && m_Impl->IsTalking();
}

bool Rival::SetTalking(bool bTalking) {
  if (m_Impl) {
    // Only a local rival's microphone opens, and only a change is sent.
    if (!m_Impl->IsLocal() || m_Impl->GetConfab() == nullptr || m_Impl->IsMicrophoneActive() == bTalking) return false;
    m_Impl->ActivateMicrophone(bTalking);
    return true;
  }
  return false;
}

void Rival::EnableVoice(uint32_t uSlotA, uint32_t uSlotB) {
  if (m_Impl) m_Impl->EnableVoice(uSlotA, uSlotB);
}

void Rival::SetMicMode(uint32_t uMode) {
  if (m_Impl) m_Impl->SetMicMode(static_cast<int32_t>(uMode));
}

void Rival::SetVoiceLevels(float fFirst, float fSecond) {
  // A target's rival keeps them as its headset ducking: level and time.
  if (m_Impl) m_Impl->SetHeadsetDucking(fFirst, fSecond);
}

void Rival::UseHeadset(const Rival& source, bool bOn) {
  if (m_Impl && source.m_Impl) m_Impl->UseHeadsetFor(source.m_Impl.Get(), bOn);
}

void Rival::UseSpeakers(bool bOn) {
  if (m_Impl) m_Impl->UseSpeakers(bOn);
}

uint32_t Rival::GetVoiceState() const {
  if (m_Impl && m_Impl->GetUserId() != RivalImpl::kNoSlot && m_Impl->IsTalking()) return kVoiceState_Talking;
  return kVoiceState_Silent;
}

bool Rival::IsPlatformMuted() const {
  return m_Impl && m_Impl->IsMuted();
}

}  // namespace QebPlatform

#include "qeb/qebplatform/QebPlatformRival.h"

#include "sys/matchmaking/SysMatchmaking.h"

namespace QebPlatform {

Rival::Rival(uint64_t uSession, uint64_t uCode, bool bLocal, const Gamer& gamer, const XtsString& name)
    : m_uSession(uSession), m_uCode(uCode), m_bLocal(bLocal), m_Gamer(gamer), m_Name(name) {}

XtsString Rival::GetName() const { return IsValid() ? m_Name : XtsString(""); }

Result Rival::GetResult() const { return IsOkay() && IsValid() ? kResult_Running : kResult_Success; }

bool Rival::IsOkay() const {
  sys::SessionMember member;
  return !IsValid() || sys::FindSessionMember(m_uSession, m_uCode, member);
}

bool Rival::IsTalking() const {
  sys::SessionMember member;
  return IsValid() && sys::FindSessionMember(m_uSession, m_uCode, member) && member.bTalking;
}

bool Rival::SetTalking(bool bTalking) {
  return IsValid() && sys::SetMemberTalking(m_uSession, m_uCode, bTalking);
}

void Rival::EnableVoice(uint32_t uSlotA, uint32_t uSlotB) {
  if (IsValid()) sys::EnableMemberVoice(m_uSession, m_uCode, uSlotA, uSlotB);
}

void Rival::SetMicMode(uint32_t uMode) {
  if (IsValid()) sys::SetMemberMicMode(m_uSession, m_uCode, uMode);
}

void Rival::SetVoiceLevels(float fFirst, float fSecond) {
  if (IsValid()) sys::SetMemberVoiceLevels(m_uSession, m_uCode, fFirst, fSecond);
}

void Rival::UseHeadset(const Rival& source, bool bOn) {
  if (IsValid() && source.IsValid()) sys::SetHeadsetRoute(m_uSession, source.m_uCode, m_uCode, bOn);
}

void Rival::UseSpeakers(bool bOn) {
  if (IsValid()) sys::SetMemberSpeakers(m_uSession, m_uCode, bOn);
}

uint32_t Rival::GetVoiceState() const {
  sys::SessionMember member;
  if (!IsValid() || !sys::FindSessionMember(m_uSession, m_uCode, member)) return kVoiceState_Silent;
  return member.bVoiceEnabled && member.bTalking ? kVoiceState_Talking : kVoiceState_Silent;
}

bool Rival::IsPlatformMuted() const {
  sys::SessionMember member;
  return IsValid() && sys::FindSessionMember(m_uSession, m_uCode, member) && member.bPlatformMuted;
}

}  // namespace QebPlatform

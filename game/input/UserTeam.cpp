#include "game/input/UserTeam.h"

namespace {
const XString& EmptyText() {
  static const XString s_Empty;
  return s_Empty;
}
}  // namespace

const XString& UserTeam::GetZarnName(uint32_t uIndex) const {
  if (uIndex >= m_Zarns.size()) return EmptyText();
  const ZarnName& z = m_Zarns[uIndex];
  return z.VerifiedName.IsEmpty() ? z.Name : z.VerifiedName;
}

const XString& UserTeam::GetNoUGCZarnName(uint32_t uIndex) const {
  if (uIndex >= m_Zarns.size()) return EmptyText();
  return m_Zarns[uIndex].NoUGCName;
}

void UserTeam::SetNames(const XString& name, const XString& verifiedName, const XString& noUGCName) {
  m_Name = name;
  m_VerifiedName = verifiedName;
  m_NoUGCName = noUGCName;
}

void UserTeam::AddZarn(const XString& name, const XString& verifiedName, const XString& noUGCName) {
  m_Zarns.push_back(ZarnName{name, verifiedName, noUGCName});
}

void UserTeam::SetResources(const XString& speechBank, const XString& gravestone, const XString& head,
                            const XString& eyes, const XString& mouth, const XString& victoryDance,
                            const XString& fanFare) {
  m_SpeechBank = speechBank;
  m_Gravestone = gravestone;
  m_Head = head;
  m_Eyes = eyes;
  m_Mouth = mouth;
  m_VictoryDance = victoryDance;
  m_FanFare = fanFare;
}

void UserTeam::SetRewardWeapons(bool bBazooka, bool bGrenade) {
  m_bRewardBazooka = bBazooka;
  m_bRewardGrenade = bGrenade;
}

UserTeam::ZarnName* UserTeam::ZarnAt(uint32_t uIndex) {
  if (uIndex >= kMaxZarns) return nullptr;
  if (uIndex >= m_Zarns.size()) m_Zarns.resize(uIndex + 1);
  return &m_Zarns[uIndex];
}

void UserTeam::SetTeamName(const XString& name) {
  m_PreviousName = m_Name;
  m_Name = name;
  m_bChanged = true;
}

void UserTeam::SetNoUGCTeamName(const XString& name) {
  m_NoUGCName = name;
  m_bChanged = true;
}

void UserTeam::SetSpeechBankGID(const XString& gid) {
  m_SpeechBank = gid;
  m_bChanged = true;
}

void UserTeam::SetGravestonesGID(const XString& gid) {
  m_Gravestone = gid;
  m_bChanged = true;
}

void UserTeam::SetHeadAttachmentGID(const XString& gid) {
  m_Head = gid;
  m_bChanged = true;
}

void UserTeam::SetMouthAttachmentGID(const XString& gid) {
  m_Mouth = gid;
  m_bChanged = true;
}

void UserTeam::SetEyesAttachmentGID(const XString& gid) {
  m_Eyes = gid;
  m_bChanged = true;
}

void UserTeam::SetVictoryDanceGID(const XString& gid) {
  m_VictoryDance = gid;
  m_bChanged = true;
}

void UserTeam::SetFanFareGID(const XString& gid) {
  m_FanFare = gid;
  m_bChanged = true;
}

void UserTeam::SetUsesRewardBazooka(bool bUses) {
  m_bRewardBazooka = bUses;
  m_bChanged = true;
}

void UserTeam::SetUsesRewardGrenade(bool bUses) {
  m_bRewardGrenade = bUses;
  m_bChanged = true;
}

void UserTeam::SetZarnName(uint32_t uIndex, const XString& name) {
  if (ZarnName* pZarn = ZarnAt(uIndex)) {
    pZarn->Name = name;
    m_bChanged = true;
  }
}

void UserTeam::SetZarnNoUGCName(uint32_t uIndex, const XString& name) {
  if (ZarnName* pZarn = ZarnAt(uIndex)) pZarn->NoUGCName = name;
}

void UserTeam::SetEditable(bool bEditable) { m_bEditable = bEditable; }

void UserTeam::SetPendingName(const XString& name) {
  m_PendingName = name;
  m_bNamePending = !name.IsEmpty();
}

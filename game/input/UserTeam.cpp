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

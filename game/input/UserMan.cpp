#include "game/input/UserMan.h"

UserMan* UserMan::GetInstance() {
  static UserMan s_Instance;
  return &s_Instance;
}

bool UserMan::IsPeepActive(uint32_t uPeep) const { return uPeep < kMaxPeeps && m_Peeps[uPeep].bActive; }

Sibling UserMan::GetPeepSibling(uint32_t uPeep) const {
  return uPeep < kMaxPeeps ? m_Peeps[uPeep].sibling : Sibling();
}

uint32_t UserMan::GetTeamPeep(uint32_t uTeam) const { return uTeam < kMaxTeams ? m_TeamPeeps[uTeam] : kNoPeep; }

QebPlatform::Gamer UserMan::GetTeamPlatformUser(uint32_t uTeam) const {
  const uint32_t uPeep = GetTeamPeep(uTeam);
  return uPeep < kMaxPeeps ? m_Peeps[uPeep].sibling.GetGamer() : QebPlatform::Gamer();
}

Sibling UserMan::GetTeamSibling(uint32_t uTeam) const { return GetPeepSibling(GetTeamPeep(uTeam)); }

void UserMan::SetPeep(uint32_t uPeep, bool bActive, const Sibling& sibling) {
  if (uPeep >= kMaxPeeps) return;
  m_Peeps[uPeep].bActive = bActive;
  m_Peeps[uPeep].sibling = sibling;
}

void UserMan::SetTeamPeep(uint32_t uTeam, uint32_t uPeep) {
  if (uTeam < kMaxTeams) m_TeamPeeps[uTeam] = uPeep;
}

void UserMan::Clear() {
  for (Peep& p : m_Peeps) p = Peep();
  for (uint32_t& t : m_TeamPeeps) t = kNoPeep;
  m_uPrimaryPeep = kNoPeep;
}

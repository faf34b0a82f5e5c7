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

Sibling UserMan::FindSiblingByGamerCode(uint64_t uCode) const {
  if (uCode == 0) return Sibling();
  for (const Peep& peep : m_Peeps)
    if (peep.sibling.GetGamerCode() == uCode) return peep.sibling;
  return Sibling();
}

int32_t UserMan::GetPeepTeam(uint32_t uPeep) const {
  if (uPeep >= kMaxPeeps) return -1;
  for (uint32_t t = 0; t < kMaxTeams; ++t)
    if (m_TeamPeeps[t] == uPeep) return static_cast<int32_t>(t);
  return -1;
}

void UserMan::ActivateTeamUsers(int32_t iTeam) {
  const uint32_t uPeep = iTeam >= 0 ? GetTeamPeep(static_cast<uint32_t>(iTeam)) : kNoPeep;
  m_uActivatedUsers = uPeep < kMaxPeeps ? 1u << uPeep : 0u;
}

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
  m_uActivatedUsers = GetAllUsersMask();
}

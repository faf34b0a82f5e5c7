#include "game/input/UserTeamMan.h"

#include <cstring>
#include <vector>

UserTeamMan* UserTeamMan::GetInstance() {
  static UserTeamMan s_Instance;
  return &s_Instance;
}

UserTeam* UserTeamMan::FindTeamForPeep(uint32_t uPeep) {
  for (Entry& e : m_Teams)
    if (e.bInUse && e.uOwnerPeep == uPeep) return &e.team;
  return nullptr;
}

int32_t UserTeamMan::FindTeamByName(uint32_t uPeep, const char* pszName) const {
  if (!pszName) return -1;
  for (size_t i = 0; i < m_Teams.size(); ++i)
    if (m_Teams[i].uOwnerPeep == uPeep && std::strcmp(m_Teams[i].team.GetEnteredName().c_str(), pszName) == 0)
      return static_cast<int32_t>(i);
  return -1;
}

UserTeam* UserTeamMan::GetTeam(int32_t nIndex) {
  if (nIndex < 0 || static_cast<size_t>(nIndex) >= m_Teams.size()) return nullptr;
  return &m_Teams[static_cast<size_t>(nIndex)].team;
}

int32_t UserTeamMan::AddTeam(uint32_t uOwnerPeep, const UserTeam& team, bool bInUse) {
  m_Teams.push_back(Entry{uOwnerPeep, bInUse, team});
  return static_cast<int32_t>(m_Teams.size() - 1);
}

bool UserTeamMan::CanAddTeam(uint32_t uPeep) const {
  uint32_t uOwned = 0;
  for (const Entry& entry : m_Teams)
    if (entry.uOwnerPeep == uPeep) ++uOwned;
  return uOwned < kMaxTeamsPerPeep;
}

void UserTeamMan::SetInUse(int32_t nIndex, bool bInUse) {
  if (nIndex >= 0 && static_cast<size_t>(nIndex) < m_Teams.size())
    m_Teams[static_cast<size_t>(nIndex)].bInUse = bInUse;
}

void UserTeamMan::RemoveUserTeams(uint32_t uPeep) {
  std::erase_if(m_Teams, [uPeep](const Entry& e) { return e.uOwnerPeep == uPeep; });
}

void UserTeamMan::Clear() { m_Teams.clear(); }

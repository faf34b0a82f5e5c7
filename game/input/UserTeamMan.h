// The saved-team manager: every saved team with the local player (peep)
// that owns it and whether it is in use.
#pragma once

#include <cstdint>
#include <vector>

#include "game/input/UserTeam.h"

class UserTeamMan {
 public:
  // The manager, created on first use.
  static UserTeamMan* GetInstance();

  // The in-use saved team owned by the peep, or null.
  UserTeam* FindTeamForPeep(uint32_t uPeep);
  // Index of the saved team of the peep with that (entered) name, -1 when none.
  int32_t FindTeamByName(uint32_t uPeep, const char* pszName) const;
  // The saved team, or null past the end.
  UserTeam* GetTeam(int32_t nIndex);

  // Adds a saved team; returns its index.
  int32_t AddTeam(uint32_t uOwnerPeep, const UserTeam& team, bool bInUse);
  void SetInUse(int32_t nIndex, bool bInUse);
  // Removes every team the peep owns.
  void RemoveUserTeams(uint32_t uPeep);
  uint32_t GetTeamCount() const { return static_cast<uint32_t>(m_Teams.size()); }
  // A peep may own at most kMaxTeamsPerPeep saved teams.
  static constexpr uint32_t kMaxTeamsPerPeep = 20;
  bool CanAddTeam(uint32_t uPeep) const;
  void Clear();

 private:
  struct Entry {
    uint32_t uOwnerPeep;
    bool bInUse;
    UserTeam team;
  };
  std::vector<Entry> m_Teams;
};

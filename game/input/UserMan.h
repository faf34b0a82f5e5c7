// The local users (peeps): which are active, their platform identities
// (siblings), the primary user, and which peep controls which team of the
// match.
#pragma once

#include <cstdint>

#include "qeb/qebplatform/QebPlatformGamer.h"

// A peep's platform identity: a gamer handle and a sibling index.
class Sibling {
 public:
  Sibling() = default;
  Sibling(const QebPlatform::Gamer& gamer, int32_t nIndex) : m_Gamer(gamer), m_nIndex(nIndex) {}
  const QebPlatform::Gamer& GetGamer() const { return m_Gamer; }
  // 0 without a gamer.
  uint64_t GetGamerCode() const { return m_Gamer.GetCode(); }
  // The handle is valid and the sibling index is not -1.
  bool IsValid() const { return m_Gamer.IsValid() && m_nIndex != -1; }

 private:
  QebPlatform::Gamer m_Gamer;
  int32_t m_nIndex = -1;
};

class UserMan {
 public:
  static constexpr uint32_t kMaxPeeps = 8;
  static constexpr uint32_t kNoPeep = 100;
  static constexpr uint32_t kMaxTeams = 6;

  static UserMan* GetInstance();

  // The peep index is valid and the peep is active.
  bool IsPeepActive(uint32_t uPeep) const;
  // A copy of the peep's sibling (empty for an invalid peep).
  Sibling GetPeepSibling(uint32_t uPeep) const;
  // The peep of the primary local user, kNoPeep when none.
  uint32_t GetPrimaryPeep() const { return m_uPrimaryPeep; }
  // The local peep that controls the team, kNoPeep when none.
  uint32_t GetTeamPeep(uint32_t uTeam) const;
  // The platform user kept for the peep controlling the team (empty when none).
  QebPlatform::Gamer GetTeamPlatformUser(uint32_t uTeam) const;
  Sibling GetTeamSibling(uint32_t uTeam) const;

  // Set-up (sign-in and the lobby do this).
  void SetPeep(uint32_t uPeep, bool bActive, const Sibling& sibling);
  void SetPrimaryPeep(uint32_t uPeep) { m_uPrimaryPeep = uPeep; }
  void SetTeamPeep(uint32_t uTeam, uint32_t uPeep);
  void Clear();

 private:
  struct Peep {
    bool bActive = false;
    Sibling sibling;
  };
  Peep m_Peeps[kMaxPeeps];
  uint32_t m_TeamPeeps[kMaxTeams] = {kNoPeep, kNoPeep, kNoPeep, kNoPeep, kNoPeep, kNoPeep};
  uint32_t m_uPrimaryPeep = kNoPeep;
};

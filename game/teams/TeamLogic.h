// The per-team state of a round: which teams are out, the turn order over
// alliances, teams and units, and knock-outs.
//
// NextTurn moves to the next alliance that still has a living team (in
// alliance order), to that alliance's next living team (in the alliance's
// team order) and to that team's next unit in play, and writes team,
// creature and unit into the turn statistics. A team is living while it is
// not out and has units in play.
//
// Equipment, crafting and the AI's team data join with their subsystems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

class TeamLogic : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(TeamLogic, XEntityClass)

 public:
  static constexpr int32_t kMaxTeams = 6;

  struct TeamData {
    uint8_t m_Out[6];
    uint8_t m_Pad[2];
    int32_t m_LastUnit[6];
    int32_t m_LastTeamSlot[6];  // per alliance: position in its team list
    int32_t m_CurrentAlliance;
    int32_t m_FirstAlliance;
    int32_t m_FirstTeam;
    int32_t m_FirstUnit;
  };
  static_assert(sizeof(TeamData) == 72);
  static constexpr uint32_t kOwnDataSize = sizeof(TeamData);

  TeamLogic();
  ~TeamLogic() override;
  static TeamLogic* GetInstance() { return c_pTheInstance; }

  void Initialize() override;

  void NextTurn();
  void PrepareTurn();
  void GetFirstTurn(int32_t& iAlliance, int32_t& iTeam, int32_t& iUnit);
  void OnRoundEnd() {}

  // Marks the team out (once), sets the turn timer running, clears equipment
  // in use and ends the current turn through the turn ender.
  void KnockOutTeam(uint32_t uTeam, const char* pszReason);
  bool IsTeamOut(uint32_t uTeam) const;
  int32_t GetNumUnitsInPlay(uint32_t uTeam) const;
  int32_t GetNumActiveUnits(uint32_t uTeam) const;
  bool IsUnitInPlay(uint32_t uTeam, uint32_t uUnit) const;
  bool HasLivingTeam(uint32_t uAlliance) const;
  uint32_t CountLivingAlliances() const;
  // The reason given with the most recent knock-out (for the log).
  const std::string& GetLastKnockOutReason() const { return m_strLastReason; }

  TASK_DECLARE_LOGICAL_DATA()

 private:
  bool IsTeamLiving(uint32_t uTeam) const;
  // The next unit in play of the team after the given one, or -1.
  int32_t NextUnit(uint32_t uTeam, int32_t iAfter) const;
  bool Choose(int32_t iAfterAlliance, int32_t& iAlliance, int32_t& iTeam, int32_t& iUnit) const;

  TeamData m_Ld;
  std::string m_strLastReason;
  static inline TeamLogic* c_pTheInstance = nullptr;
};

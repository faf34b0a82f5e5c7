// The AI's influence map manager: at the start of a computer team's turn it
// brings the map up to date for the planners.
//
// This build has no landscape grid for the map's cells, so the map is the
// one figure per team that the planners weigh the cells with: the health of
// the team's enemies (AIMan::GetEnemyTeamsHealth) when the map was last
// updated. The figures are logical state: they are snapshotted with the
// round and restored with it.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class AIInfluenceMap : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(AIInfluenceMap, XEntityClass)

 public:
  static constexpr int32_t kMaxTeams = 6;

  struct InfluenceData {
    int32_t m_LastTeam;  // team whose turn the map was updated for, or -1
    uint32_t m_Updates;
    float m_EnemyHealth[kMaxTeams];
  };
  static_assert(sizeof(InfluenceData) == 32);
  static constexpr uint32_t kOwnDataSize = sizeof(InfluenceData);

  AIInfluenceMap();
  ~AIInfluenceMap() override;
  static AIInfluenceMap* GetInstance() { return c_pTheInstance; }

  void Initialize() override;
  // Updates the map for the team on turn.
  void StartTurn();

  int32_t GetLastTeam() const { return m_Ld.m_LastTeam; }
  uint32_t GetUpdateCount() const { return m_Ld.m_Updates; }
  // The team's enemies' health at the last update (0 for a team outside 0..5).
  float GetEnemyHealth(int32_t iTeam) const;

  TASK_DECLARE_LOGICAL_DATA()

 private:
  void Clear();

  InfluenceData m_Ld;
  static inline AIInfluenceMap* c_pTheInstance = nullptr;
};

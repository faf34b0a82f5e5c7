// What a round remembers about its teams and alliances: turns played, health
// totals, kills, losses and damage, the order in which teams and alliances
// fell, the rankings computed from it, the winning alliance, the round
// clock, the placement seed and the wind settings. A singleton entity that
// the round logic creates as its child for one round.
//
// Indices outside their arrays (teams and alliances 0..5, creatures 0..287)
// are reported and refused: reads answer the neutral value, writes change
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

class BaseRoundStats : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseRoundStats, XEntityClass)

 public:
  static constexpr int32_t kMaxTeamsPerRound = 6;
  static constexpr int32_t kMaxAlliances = 6;
  static constexpr int32_t kMaxZarnsPerTeam = 48;
  static constexpr int32_t kMaxZarnSlots = 6 * 48;
  static constexpr uint32_t kStillAlive = 0xFFFFFFFFu;

  struct RoundStatsData {
    uint32_t m_PlacementSeed;
    float m_RoundTime;
    float m_Reserved0;
    float m_RoundTimePlayed;
    uint8_t m_RoundTimeCountingUp;
    uint8_t m_Pad0[3];
    float m_ReservedTime1;
    float m_ReservedTime2;
    uint32_t m_TurnsPlayed;
    int32_t m_TeamTurnsPlayed[6];
    int32_t m_TeamRanking[6];
    int32_t m_WinningAlliance;
    int32_t m_AllianceRanking[6];
    int32_t m_TeamHealth[6];
    int32_t m_TeamPeakHealth[6];
    int32_t m_ZarnHealth[288];
    uint8_t m_ZarnStatus[288];
    uint32_t m_TeamEliminatedAt[6];
    uint32_t m_AllianceEliminatedAt[6];
    uint16_t m_Reserved1;
    uint8_t m_Reserved2;
    uint8_t m_StatisticsHold;
    uint8_t m_TitleScreenCheck;
    uint8_t m_NoAllianceLeft;
    uint8_t m_Pad1[2];
    int32_t m_TeamKills[6];
    int32_t m_TeamZarnsLost[6];
    int32_t m_TeamDamageDealt[6];
    int32_t m_WindPower;
    int32_t m_WindDirection;
  };
  static_assert(sizeof(RoundStatsData) == 1732);
  static_assert(offsetof(RoundStatsData, m_RoundTimeCountingUp) == 16);
  static_assert(offsetof(RoundStatsData, m_ReservedTime1) == 20);
  static_assert(offsetof(RoundStatsData, m_TurnsPlayed) == 28);
  static_assert(offsetof(RoundStatsData, m_TeamTurnsPlayed) == 32);
  static_assert(offsetof(RoundStatsData, m_TeamRanking) == 56);
  static_assert(offsetof(RoundStatsData, m_WinningAlliance) == 80);
  static_assert(offsetof(RoundStatsData, m_AllianceRanking) == 84);
  static_assert(offsetof(RoundStatsData, m_TeamHealth) == 108);
  static_assert(offsetof(RoundStatsData, m_TeamPeakHealth) == 132);
  static_assert(offsetof(RoundStatsData, m_ZarnHealth) == 156);
  static_assert(offsetof(RoundStatsData, m_ZarnStatus) == 1308);
  static_assert(offsetof(RoundStatsData, m_TeamEliminatedAt) == 1596);
  static_assert(offsetof(RoundStatsData, m_AllianceEliminatedAt) == 1620);
  static_assert(offsetof(RoundStatsData, m_Reserved1) == 1644);
  static_assert(offsetof(RoundStatsData, m_StatisticsHold) == 1647);
  static_assert(offsetof(RoundStatsData, m_NoAllianceLeft) == 1649);
  static_assert(offsetof(RoundStatsData, m_TeamKills) == 1652);
  static_assert(offsetof(RoundStatsData, m_TeamZarnsLost) == 1676);
  static_assert(offsetof(RoundStatsData, m_TeamDamageDealt) == 1700);
  static_assert(offsetof(RoundStatsData, m_WindPower) == 1724);
  static_assert(offsetof(RoundStatsData, m_WindDirection) == 1728);
  static constexpr uint32_t kOwnDataSize = 1732;

  BaseRoundStats();
  ~BaseRoundStats() override;
  static BaseRoundStats* GetInstance() { return c_pTheInstance; }

  uint32_t GetPlacementSeed() const { return m_Ld.m_PlacementSeed; }
  void SetPlacementSeed(uint32_t uSeed) { SetLogical(m_Ld.m_PlacementSeed, uSeed); }
  float GetRoundTime() const { return m_Ld.m_RoundTime; }
  void SetRoundTime(float fTime) { SetLogical(m_Ld.m_RoundTime, fTime); }
  bool IsRoundTimeCountingUp() const { return m_Ld.m_RoundTimeCountingUp != 0; }
  void SetRoundTimeCountingUp(bool b) { SetLogical(m_Ld.m_RoundTimeCountingUp, b ? 1 : 0); }
  float GetRoundTimePlayed() const { return m_Ld.m_RoundTimePlayed; }
  void AddRoundTimePlayed(float fTime) { SetLogical(m_Ld.m_RoundTimePlayed, m_Ld.m_RoundTimePlayed + fTime); }
  void SetReservedTime1(float f) { SetLogical(m_Ld.m_ReservedTime1, f); }
  void SetReservedTime2(float f) { SetLogical(m_Ld.m_ReservedTime2, f); }
  uint32_t GetNumTurnsPlayed() const { return m_Ld.m_TurnsPlayed; }
  void CountTurnPlayed() { SetLogical(m_Ld.m_TurnsPlayed, m_Ld.m_TurnsPlayed + 1); }
  int32_t GetNumTeamTurnsPlayed(int32_t iTeam) const;
  void CountTeamTurnPlayed(int32_t iTeam);
  int32_t GetTeamRanking(int32_t iTeam) const;
  int32_t GetAllianceRanking(int32_t iAlliance) const;
  // A ranking put in place as it stands (tests, and rankings a replay or a
  // results screen is given).
  void SetTeamRanking(int32_t iTeam, int32_t iRank);
  void SetAllianceRanking(int32_t iAlliance, int32_t iRank);
  int32_t GetWinningAlliance() const { return m_Ld.m_WinningAlliance; }
  void SetWinningAlliance(int32_t iAlliance) { SetLogical(m_Ld.m_WinningAlliance, iAlliance); }
  int32_t GetTeamHealth(int32_t iTeam) const;
  void SetTeamHealth(int32_t iTeam, int32_t iHealth);
  int32_t GetTeamPeakHealth(int32_t iTeam) const;
  void SetTeamPeakHealth(int32_t iTeam, int32_t iHealth);
  void SetZarnHealth(int32_t iTeam, int32_t iUnit, int32_t iHealth);
  int32_t GetZarnHealth(int32_t iTeam, int32_t iUnit) const;
  void SetZarnStatusFlag(int32_t iTeam, int32_t iUnit, bool bFlag);
  uint32_t GetTeamEliminatedAt(int32_t iTeam) const;
  uint32_t GetAllianceEliminatedAt(int32_t iAlliance) const;
  void AddTeamKills(int32_t iTeam, int32_t iKills);
  int32_t GetTeamKills(int32_t iTeam) const;
  void AddTeamZarnsLost(int32_t iTeam, int32_t iLost);
  int32_t GetTeamZarnsLost(int32_t iTeam) const;
  void IncrementTeamDamageDealt(int32_t iTeam, int32_t iDamage);
  int32_t GetTeamDamageDealt(int32_t iTeam) const;
  int32_t GetWindPower() const { return m_Ld.m_WindPower; }
  int32_t GetWindDirection() const { return m_Ld.m_WindDirection; }
  bool IsStatisticsHold() const { return m_Ld.m_StatisticsHold != 0; }
  bool IsTitleScreenCheck() const { return m_Ld.m_TitleScreenCheck != 0; }
  bool IsNoAllianceLeft() const { return m_Ld.m_NoAllianceLeft != 0; }
  bool AreResultsReported() const { return m_bResultsReported; }
  void SetResultsReported(bool b) { m_bResultsReported = b; }
  int32_t GetLeadingTeam() const { return m_LeadingTeam; }
  void SetLeadingTeam(int32_t iTeam) { m_LeadingTeam = iTeam; }

  // Ranks teams and alliances by the turn in which they fell (see the .cpp).
  void CalculateRankings();

  uint32_t GetUpdateFlags() override { return 0; }
  TASK_DECLARE_LOGICAL_DATA()
  // Its block is written only by its own functions, each through
  // SetLogical: the per-tick checksums keep its hash between the changes.
  bool MarksLogicalWrites() const override { return true; }

 private:
  RoundStatsData m_Ld;
  bool m_bResultsReported;
  int32_t m_LeadingTeam;
  static inline BaseRoundStats* c_pTheInstance = nullptr;
};

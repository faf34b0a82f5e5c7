// The record that outlives the rounds of a match: rounds won per alliance,
// the winning alliance, the match time and the end-of-match flags. A
// singleton entity created by the match logic as its child.
//
// An alliance index outside 0..5 is reported and refused: reads answer 0 and
// writes change nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/tasktree/BaseEntity.h"
#include "qeb/xapp/XEntityClass.h"

class BaseMatchStats : public BaseEntity {
  QEB_DECLARE_CLASS_RECORD(BaseMatchStats, XEntityClass)

 public:
  static constexpr int32_t kMaxAlliances = 6;

  struct MatchStatsData {
    int32_t m_AllianceRoundsWon[6];
    int32_t m_WinningAlliance;
    float m_MatchTime;
    uint8_t m_MatchOver;
    uint8_t m_RestartRefused;
    uint8_t m_RestartCheck;
    uint8_t m_Reserved;
  };
  static_assert(sizeof(MatchStatsData) == 36);
  static_assert(offsetof(MatchStatsData, m_WinningAlliance) == 24);
  static_assert(offsetof(MatchStatsData, m_MatchTime) == 28);
  static_assert(offsetof(MatchStatsData, m_MatchOver) == 32);
  static_assert(offsetof(MatchStatsData, m_RestartCheck) == 34);
  static constexpr uint32_t kOwnDataSize = 36;

  // Reports "c_pTheInstance == 0" when one exists already, then registers.
  BaseMatchStats();
  ~BaseMatchStats() override;
  static BaseMatchStats* GetInstance() { return c_pTheInstance; }

  int32_t GetAllianceRoundsWon(int32_t iAlliance) const;
  void CountAllianceRoundWon(int32_t iAlliance);
  int32_t GetWinningAlliance() const { return m_Ld.m_WinningAlliance; }
  void SetWinningAlliance(int32_t iAlliance) { SetLogical(m_Ld.m_WinningAlliance, iAlliance); }
  float GetMatchTime() const { return m_Ld.m_MatchTime; }
  void SetMatchTime(float fTime) { SetLogical(m_Ld.m_MatchTime, fTime); }
  bool IsMatchOver() const { return m_Ld.m_MatchOver != 0; }
  void SetMatchOver() { SetLogical(m_Ld.m_MatchOver, static_cast<decltype(m_Ld.m_MatchOver)>(1)); }
  bool IsRestartRefused() const { return m_Ld.m_RestartRefused != 0; }
  void SetRestartRefused(bool b) {
    SetLogical(m_Ld.m_RestartRefused, static_cast<decltype(m_Ld.m_RestartRefused)>(b ? 1 : 0));
  }
  bool IsRestartCheck() const { return m_Ld.m_RestartCheck != 0; }
  void SetRestartCheck(bool b) {
    SetLogical(m_Ld.m_RestartCheck, static_cast<decltype(m_Ld.m_RestartCheck)>(b ? 1 : 0));
  }

  uint32_t GetUpdateFlags() override { return 0; }
  TASK_DECLARE_LOGICAL_DATA()
  // Every function that writes its block watches it (or marks it): a quiet
  // one keeps its per-tick checksum hash.
  bool MarksLogicalWrites() const override { return true; }

  const MatchStatsData& GetData() const { return m_Ld; }

 private:
  MatchStatsData m_Ld;
  static inline BaseMatchStats* c_pTheInstance = nullptr;
};

// Checks an index of a statistics array: reports
// "(0 <= nIndex) && (nIndex < size)" and answers false when it is outside.
bool StatsIndexOk(int64_t nIndex, int64_t size);

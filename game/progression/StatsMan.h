// The statistics manager: the match statistics that the turn flow reports.
//
// A round manager created with the round and a child of the round logic; the
// newest one is the instance that reporters reach. So far it keeps the turn
// flow's counters: turns started, turn time used, rankings worked out, replay
// requests, and a general counter that other reporters add to. The counters
// are statistics, not logical state: they never decide the game.
#pragma once

#include <cstdint>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

inline constexpr GUID CLSID_StatsMan = {
    0x21231F5F, 0x013C, 0x438C, {0x9F, 0xDA, 0x76, 0xA3, 0x57, 0xC7, 0xB5, 0xAE}};

class StatsMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(StatsMan, XEntityClass)

 public:
  StatsMan();
  ~StatsMan() override;

  // The manager, or null; reporters test for it.
  static StatsMan* GetInstance() { return c_pTheInstance; }

  // Starts the counts afresh.
  void Initialize() override;

  // A turn starts.
  void OnTurnStart();
  // The seconds of turn time the current turn used so far (negative values
  // count as 0); reported again while the turn ends, so the last one holds.
  void SetTurnTimeUsed(int32_t seconds);
  // The round's rankings were worked out.
  void OnRankings();
  // The player asked for a replay of the turn.
  void CountReplayRequest();
  // Adds to the general counter.
  void AddToCounter(uint32_t value);

  uint32_t GetTurnStarts() const { return m_TurnStarts; }
  uint32_t GetTurnTimeUsed() const { return m_TurnTimeUsed; }
  uint32_t GetRankingsCount() const { return m_RankingsCount; }
  uint32_t GetReplayRequests() const { return m_ReplayRequests; }
  uint32_t GetCounter() const { return m_Counter; }

 private:
  static inline StatsMan* c_pTheInstance = nullptr;

  uint32_t m_TurnStarts = 0;
  uint32_t m_TurnTimeUsed = 0;
  uint32_t m_RankingsCount = 0;
  uint32_t m_ReplayRequests = 0;
  uint32_t m_Counter = 0;
};

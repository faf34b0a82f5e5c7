// The replay file manager: the round and turn structure of the replay file
// that a match writes.
//
// An engine service that the game flow creates at boot. The match flow
// tells it when a round starts and when each team's turn begins and ends;
// it keeps the round count, the turns of the current round (their teams,
// in order) and whether a turn is open. This build writes no replay file:
// the turn input it would hold is not recorded yet.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_ReplayFileMan = {
    0xA97D2C60, 0x41E5, 0x4B3A, {0x9D, 0x2F, 0x6C, 0x80, 0x1B, 0xE4, 0x53, 0x7A}};

class ReplayFileMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ReplayFileMan, XServiceClass)

 public:
  // Turns kept per round; later turns are counted only.
  static constexpr size_t kMaxTurnsKept = 1024;

  ReplayFileMan();
  ~ReplayFileMan() override;
  static ReplayFileMan* GetInstance() { return c_pTheInstance; }

  void OnRoundStart();
  // A turn of a team begins; one still open is closed first.
  void OnTurnBegin(uint32_t uTeam);
  void OnTurnEnd();

  uint32_t GetRoundCount() const { return m_uRounds; }
  uint32_t GetTurnCount() const { return m_uTurns; }
  bool IsTurnOpen() const { return m_bTurnOpen; }
  // The teams of the round's turns, in order.
  const std::vector<uint32_t>& GetTurnTeams() const { return m_TurnTeams; }

 private:
  static inline ReplayFileMan* c_pTheInstance = nullptr;

  uint32_t m_uRounds = 0;
  uint32_t m_uTurns = 0;
  bool m_bTurnOpen = false;
  std::vector<uint32_t> m_TurnTeams;
};

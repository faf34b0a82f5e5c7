// The lock-step network game's turn calls, as the turn flow makes them.
//
// During a network session every machine confirms the end of each turn
// before the next one starts (the turn's sync), and the turn's input may
// come from a remote player (the turn-input flag). Outside a session (every
// local match, and every match of this build, which has no lock-step
// messages yet) a turn needs no confirmation and the input is local: the
// calls record the turn's team and the bake wait, and IsTurnSyncPending and
// GetTurnInputFlag answer false.
#pragma once

#include <cstdint>

class NetGame {
 public:
  static NetGame& Get();

  // A session exists between StartSession and EndSession.
  void StartSession();
  void EndSession();
  bool IsSessionActive() const { return m_bSession; }

  void OnTurnBegin(uint32_t uTeam);
  // The turn is over; bFinal when the turn ender stopped everything, which
  // runs the end-of-game step instead of a turn sync.
  void OnTurnOver(bool bFinal);
  bool IsTurnSyncPending() const { return m_bSyncPending; }
  // Every machine confirmed the turn.
  void ConfirmTurnSync() { m_bSyncPending = false; }
  bool GetTurnInputFlag() const { return m_bTurnInputFlag; }
  void SetTurnInputFlag(bool b) { m_bTurnInputFlag = b; }
  void OnWaitingForBake() { m_bWaitingForBake = true; }
  bool IsWaitingForBake() const { return m_bWaitingForBake; }
  bool IsGameOver() const { return m_bGameOver; }

  int32_t GetTurnTeam() const { return m_iTurnTeam; }
  uint32_t GetTurnsBegun() const { return m_uTurnsBegun; }
  uint32_t GetTurnsOver() const { return m_uTurnsOver; }

  // Back to the state of a program without a session.
  void Reset();

 private:
  bool m_bSession = false;
  bool m_bSyncPending = false;
  bool m_bTurnInputFlag = false;
  bool m_bWaitingForBake = false;
  bool m_bGameOver = false;
  int32_t m_iTurnTeam = -1;
  uint32_t m_uTurnsBegun = 0;
  uint32_t m_uTurnsOver = 0;
};

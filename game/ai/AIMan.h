// The AI manager: the root of the computer player, an engine service task
// that exists while the round has a computer-controlled team.
//
// It answers which CPU character (0..4) the team on turn plays, whether two
// teams are enemies and how much health a team's enemies have, and it takes
// the turn events of the turn logic: the start and end of an AI turn and the
// three phase flags (hot seat, in turn, retreat).
//
// Its turn plan is the least one a computer player can follow: in the hot
// seat it asks for the hot seat to end; in the turn it thinks for
// kThinkTicks logic ticks and then passes (it skips its go through the turn
// ender), because this build has no shot or movement planner to choose an
// action with. Every decision is taken from the turn's logical state (the
// turn statistics and the turn ender) on the tick the turn logic runs it,
// so that two runs and a restored snapshot decide alike.
#pragma once

#include <cstdint>

#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_AIMan = {0xE64BBAB0, 0xC171, 0x4D09, {0xA9, 0x1A, 0x1C, 0x70, 0x3C, 0x21, 0x17, 0xED}};

class AIMan : public Service {
  QEB_DECLARE_CLASS_RECORD(AIMan, XServiceClass)

 public:
  static constexpr int32_t kMaxTeams = 6;
  static constexpr int32_t kUnknownCharacter = 5;
  // One second of thought before the plan passes.
  static constexpr uint32_t kThinkTicks = 60;

  AIMan();
  ~AIMan() override;
  static AIMan* GetInstance() { return c_pTheInstance; }

  // Creates the manager by its class id and adds it to the engine task
  // manager as a service task under the root (when there is an engine task
  // manager). Null when the class cannot be created.
  static AIMan* Create();
  // Ends the turn, shuts the manager down and removes (releases) it.
  static void Destroy();

  // kWantsLogicalUpdates.
  uint32_t GetUpdateFlags() override;
  // The thinking half: nothing here while the plan has no command to think
  // about; skipped while the in-game clock is paused.
  float LogicalUpdate(float fTime) override;

  void ResetCharacterIds();
  void Shutdown();

  // The CPU character of the team on turn: 0..4, 5 for a human team.
  int32_t GetCPUCharacterId();
  // The character id of an AICharacter text; 5 for an empty text, -1 for a
  // text that names no character.
  static int32_t FindCharacterId(const char* pszName);
  static bool AreEnemies(int32_t iTeamA, int32_t iTeamB);
  static float GetEnemyTeamsHealth(int32_t iTeam);

  // Turn events of the turn logic.
  void StartTurn();
  void EndTurn(bool bFinal);
  void SetHotSeatPhase(bool b) { m_bHotSeat = b; }
  void SetInTurnPhase(bool b) { m_bInTurn = b; }
  void SetRetreatPhase(bool b) { m_bRetreat = b; }
  bool IsHotSeatPhase() const { return m_bHotSeat; }
  bool IsInTurnPhase() const { return m_bInTurn; }
  bool IsRetreatPhase() const { return m_bRetreat; }
  void ZarnSelectStarted() { m_bSelectPending = false; }
  // Forgets the plan (after a snapshot restore); the next StartTurn makes a
  // new one.
  void AbortPlan() { m_bTurnActive = false; }
  // The per-tick turn work, run by the turn logic's base on each tick.
  void UpdateTurn();

  bool IsTurnActive() const { return m_bTurnActive; }
  uint32_t GetTurnsStarted() const { return m_uTurnsStarted; }
  uint32_t GetTurnsPassed() const { return m_uTurnsPassed; }

 private:
  int32_t m_CPUCharacterIds[kMaxTeams];
  bool m_bHotSeat = false;
  bool m_bInTurn = false;
  bool m_bRetreat = false;
  bool m_bTurnActive = false;
  bool m_bSelectPending = false;
  uint32_t m_uTurnsStarted = 0;
  uint32_t m_uTurnsPassed = 0;
  static inline AIMan* c_pTheInstance = nullptr;
};

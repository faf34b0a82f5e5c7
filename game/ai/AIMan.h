// The AI manager: the root of the computer player, an engine service task
// that exists while the round has a computer-controlled team.
//
// It answers which CPU character (0..4) the team on turn plays, whether two
// teams are enemies and how much health a team's enemies have. It owns the
// turn processor, runs its thinking half once per logic tick (under the
// simulation mode of the logical-state guard, with a per-tick work budget)
// and forwards the turn logic's events to it.
#pragma once

#include <cstdint>

#include "game/ai/AIProcessor.h"
#include "qeb/xapp/Service.h"

class DestructibleEntity;

inline constexpr GUID CLSID_AIMan = {0xE64BBAB0, 0xC171, 0x4D09, {0xA9, 0x1A, 0x1C, 0x70, 0x3C, 0x21, 0x17, 0xED}};

class AIMan : public Service {
  QEB_DECLARE_CLASS_RECORD(AIMan, XServiceClass)

 public:
  static constexpr int32_t kMaxTeams = 6;
  static constexpr int32_t kUnknownCharacter = 5;

  AIMan();
  ~AIMan() override;
  static AIMan* GetInstance() { return c_pTheInstance; }
  // Start-up: names, through the log line callback, what the AI cannot do.
  static void InstallStartUpHooks(void (*pfnLog)(const char* pszLine));

  // Creates the manager by its class id and adds it to the engine task
  // manager as a service task under the root (when there is an engine task
  // manager). Null when the class cannot be created.
  static AIMan* Create();
  // Ends the turn, shuts the manager down and removes (releases) it.
  static void Destroy();

  // kWantsLogicalUpdates.
  uint32_t GetUpdateFlags() override;
  // The thinking half; skipped while the in-game clock is paused.
  float LogicalUpdate(float fTime) override;

  void ResetCharacterIds();
  void Shutdown();

  // The CPU character of the team on turn: 0..4, 5 for a human team.
  int32_t GetCPUCharacterId();
  // The character id of an AICharacter text; 5 for an empty text, -1 for a
  // text that names no character.
  static int32_t FindCharacterId(const char* pszName);
  static bool AreEnemies(int32_t iTeamA, int32_t iTeamB);
  static bool AreEntitiesEnemies(DestructibleEntity* pA, DestructibleEntity* pB);
  static float GetEnemyTeamsHealth(int32_t iTeam);
  static bool IsDebugVerbose();
  // True when the caller must stop working for this tick.
  bool TakeWorkUnit() { return m_WorkCount++ != 0; }
  uint64_t GetWorkCount() const { return m_WorkCount; }

  // Turn events of the turn logic.
  void StartTurn();
  void TurnEnded(bool bFinal) { m_Processor.TurnEnded(bFinal); }
  void AbortPlan() { m_Processor.Abort(); }
  // The round restarts from its start: what the players remember of the
  // turns played (equipment swaps, selections, the last shot) goes.
  void OnRoundRestart() { m_Processor.OnRoundRestart(); }
  void RealtimeUpdate() { m_Processor.RealtimeUpdate(); }
  void SetInHotSeat(bool b) { m_Processor.SetInHotSeat(b); }
  void SetInTurn(bool b) { m_Processor.SetInTurn(b); }
  // The movement-node planner reads it.
  void SetInRetreatTime(bool b) { m_bInRetreatTime = b; }
  bool IsInRetreatTime() const { return m_bInRetreatTime; }
  void ZarnSelectStarted() { m_Processor.ClearZarnSelectPending(); }

  AIProcessor& GetProcessor() { return m_Processor; }

 private:
  AIProcessor m_Processor;
  uint64_t m_WorkCount = 0;
  int32_t m_CPUCharacterIds[kMaxTeams];
  bool m_bInRetreatTime = false;
  static inline AIMan* c_pTheInstance = nullptr;
};

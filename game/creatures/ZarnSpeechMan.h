// The creature speech manager: the lines the current creature says during
// its turn.
//
// The turn logic asks for the hurry-up lines ("ShortOnTime",
// "FiveSecondsLeft") and the idle line ("NoAction"); the damage step tells
// it damage was applied, and it reacts with one line per creature that lost
// health or died since it last looked. Lines are queued for the sound
// manager, which takes them in order (TakeLine); the queue keeps the
// kMaxQueued most recent lines when nobody takes them (a build without
// sound). Speech is presentation only: nothing of it is logical state, and a
// speech manager in an AI simulation says nothing.
#pragma once

#include <cstdint>
#include <string>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"

class ZarnSpeechMan : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(ZarnSpeechMan, XEntityClass)

 public:
  static constexpr uint32_t kMaxQueued = 16;

  struct Line {
    int32_t m_Zarn;      // creature index
    std::string m_Kind;  // the speech kind, e.g. "ShortOnTime"
  };

  ZarnSpeechMan();
  ~ZarnSpeechMan() override;
  static ZarnSpeechMan* GetInstance() { return c_pTheInstance; }

  void Initialize() override;

  // Plays the current creature's speech of that kind.
  void Say(const char* pszKind);
  void OnTurnStart();
  void EndTurn();
  void OnDamageApplied();
  // Speech of the current creature entering a building (the building
  // manager's enemy search joins with the buildings).
  void OnEntersBuilding(int32_t iZarn, uint32_t uBuildingKey);

  void SetSimulationID(int32_t iSimID) { m_iSimID = iSimID; }
  bool IsInSimulation() const { return m_iSimID != -1; }

  uint32_t GetQueuedCount() const { return m_uCount; }
  // Takes the oldest queued line; false when none is queued.
  bool TakeLine(Line& out);
  // Lines said this turn (cleared at the turn's start).
  uint32_t GetLinesThisTurn() const { return m_uLinesThisTurn; }

 private:
  void Queue(int32_t iZarn, const char* pszKind);

  Line m_Queue[kMaxQueued];
  uint32_t m_uHead = 0;
  uint32_t m_uCount = 0;
  uint32_t m_uLinesThisTurn = 0;
  bool m_bInTurn = false;
  int32_t m_iSimID = -1;
  // Health of each creature when the manager last looked, for the damage
  // reactions.
  int32_t m_LastHealth[48];
  static inline ZarnSpeechMan* c_pTheInstance = nullptr;
};

// The replay manager: instant replays of the last shot and the recording of
// each turn's input, as the turn flow drives them.
//
// An engine service that the game flow creates at boot. This build records
// no input yet: no turn is ever being recorded, so HasReplay answers false,
// no instant replay starts and nothing is played back. The turn flow's
// calls are kept (counted, and the replay request of the turn noted), so
// that the flow runs the same way when recording joins.
#pragma once

#include <cstdint>

#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_ReplayMan = {
    0x5C1E93A4, 0x2B7D, 0x4F08, {0x8E, 0x61, 0xA3, 0x0F, 0x4D, 0x97, 0x2C, 0x15}};

class ReplayMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ReplayMan, XServiceClass)

 public:
  ReplayMan();
  ~ReplayMan() override;
  static ReplayMan* GetInstance() { return c_pTheInstance; }

  // Whether a turn's input is being recorded (never in this build).
  bool IsRecordingTurn() const { return m_bRecordingTurn; }
  // Closes the turn's record when one is open.
  void EndTurn();
  // Forgets the instant-replay record of the turn.
  void ClearTurn();
  // A replayable shot is held: false, nothing is recorded.
  bool HasReplay() const { return m_bHasReplay; }
  bool IsPlayingBack() const { return false; }
  bool IsInstantReplayActive() const { return false; }
  void UpdateInstantReplay() {}
  // Starts the instant replay for a user; answers false when there is no
  // replay to play.
  bool StartInstantReplay(uint32_t uPeep);
  // The player asked for a replay of this turn; true the first time (when
  // the confirmation is played).
  bool RequestReplay();
  bool IsReplayRequested() const { return m_bReplayRequested; }
  // A weapon selection played back now: none.
  bool TakeEquipSelection(float, uint32_t*) const { return false; }

  uint32_t GetEndTurnCount() const { return m_uEndTurns; }
  uint32_t GetClearTurnCount() const { return m_uClearTurns; }

 private:
  static inline ReplayMan* c_pTheInstance = nullptr;

  bool m_bRecordingTurn = false;
  bool m_bHasReplay = false;
  bool m_bReplayRequested = false;
  uint32_t m_uEndTurns = 0;
  uint32_t m_uClearTurns = 0;
};

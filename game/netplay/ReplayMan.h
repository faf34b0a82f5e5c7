// The replay manager: instant replays of the last shot and the recording of
// each turn's input, as the turn flow drives them.
//
// An engine service that the game flow creates at boot. While one exists it
// runs two steps of the task manager's logic tick: the playback step, which
// feeds the recorded input of the current tick back through the playback
// sink, and the recording step, which appends the input the routing handed
// over this tick (RecordInput) and closes the tick's record with the end
// marker 255 whenever the logical time has moved on.
//
// Recorded stream: for every tick whose logical time changed, its input
// bytes (each 0 to 254) followed by 255. Input of a tick whose time stood
// still (a paused clock) joins the next closed record. The stream is kept
// below a byte cap: input that would pass it is refused, recording stops and
// the stream keeps its closed records only. The stream is outside state:
// it is not part of any task object's logical data.
//
// Instant replays of a turn are not started yet (StartInstantReplay answers
// false); the turn flow's calls are kept (counted, and the replay request of
// the turn noted).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/netplay/ReplaySeg.h"
#include "qeb/xapp/Service.h"

inline constexpr GUID CLSID_ReplayMan = {
    0x5C1E93A4, 0x2B7D, 0x4F08, {0x8E, 0x61, 0xA3, 0x0F, 0x4D, 0x97, 0x2C, 0x15}};

class ReplayMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ReplayMan, XServiceClass)

 public:
  // The stream's byte cap (markers included).
  static constexpr uint32_t kMaxRecordBytes = 1u << 20;
  static constexpr uint8_t kEndMarker = 255;
  // Receives the recorded input bytes of a played-back tick (without the
  // marker; none for a tick that had no input).
  using PlaybackSink = void (*)(const uint8_t* pBytes, uint32_t uSize);

  ReplayMan();
  ~ReplayMan() override;
  static ReplayMan* GetInstance() { return c_pTheInstance; }

  // The playback and recording steps of the game task manager's logic tick:
  // they run the replay manager's steps while one exists and do nothing
  // otherwise, so the program installs them once at start-up.
  static bool PlaybackStepHook(float fLogicalTime, float fDelta);
  static bool RecordingStepHook(float fTime, float fDelta);

  // Recording: starts a new stream (answers false while playing back) and
  // stops it, leaving a replay when at least one tick was closed.
  bool StartRecording();
  void StopRecording();
  bool IsRecording() const { return m_bRecording; }
  // The input the routing hands over this tick. Refused (false) when not
  // recording, when a byte is the end marker, or when the bytes would pass
  // the cap (recording then stops and IsRecordFull answers true).
  bool RecordInput(const uint8_t* pBytes, uint32_t uSize);
  bool IsRecordFull() const { return m_bRecordFull; }
  // Lowers the cap (at most kMaxRecordBytes; at least room for one marker).
  void SetRecordCapacity(uint32_t uBytes);
  const std::vector<uint8_t>& GetRecordedStream() const { return m_Stream; }
  uint32_t GetRecordedTickCount() const { return m_uClosedTicks; }

  // Playback of the held stream from its first tick (false without a
  // replay or while recording); it ends by itself after the last tick.
  bool StartPlayback();
  void StopPlayback() { m_bPlayingBack = false; }
  // Interrupts a playback (a player signed out, the front end waits): sets
  // the interrupt flag while playing back, and does nothing otherwise. The
  // flag is cleared when a playback starts. TakeInterrupt answers the flag
  // and clears it; the playback step takes it and ends the playback there,
  // as a skip of the replay does.
  void Interrupt();
  bool TakeInterrupt();
  bool IsInterrupted() const { return m_bInterrupted; }
  // A match is left: recording and playback stop.
  void RequestStop() {
    StopRecording();
    StopPlayback();
  }
  static void SetPlaybackSink(PlaybackSink pfnSink) { c_pfnSink = pfnSink; }

  // The two steps of the logic tick, given the logical time of the tick.
  // Playback feeds the next recorded tick when the time has changed since
  // the previous feed; recording closes the tick as described above.
  void PlaybackStep(float fLogicalTime);
  void RecordingStep(float fLogicalTime);

  // Whether a turn's input is being recorded (never in this build).
  bool IsRecordingTurn() const { return m_bRecordingTurn; }
  // Closes the turn's record when one is open.
  void EndTurn();
  // Forgets the instant-replay record of the turn.
  void ClearTurn();
  // A finished recording of at least one tick is held.
  bool HasReplay() const { return m_bHasReplay; }
  bool IsPlayingBack() const { return m_bPlayingBack; }
  bool IsInstantReplayActive() const { return false; }
  void UpdateInstantReplay() {}
  // Starts the instant replay for a user; answers false when there is no
  // replay to play.
  bool StartInstantReplay(uint32_t uPeep);
  // A weapon was used this turn (a gadget deployed); kept until the turn's
  // record is cleared.
  void MarkWeaponUsed() { m_bWeaponUsed = true; }
  bool IsWeaponUsed() const { return m_bWeaponUsed; }
  // The player asked for a replay of this turn; true the first time (when
  // the confirmation is played).
  bool RequestReplay();
  bool IsReplayRequested() const { return m_bReplayRequested; }
  // A weapon selection played back now: none.
  bool TakeEquipSelection(float, uint32_t*) const { return false; }

  // A marked moment of the turn (kind, world position, creature, amount),
  // recorded with the logical time into the turn's segment until the turn's
  // record is cleared. Kinds 6, 7 and 11 have recorders of their own:
  // passing them here is reported, and the event is recorded all the same.
  void AddEvent(int32_t iKind, float fX, float fY, int32_t iZarn, int32_t iAmount);
  // Whether the turn recorded in the segment (id 0, the current one) earns
  // an automatic replay: always when the player asked for one, never when
  // automatic replays are disabled, in a network game, without the option
  // "Replay_EnableAutoReplays", after a random strike or for a turn whose
  // recording was cut short. Otherwise kills, damage, blasted creatures,
  // the weapon's travel, narrow escapes and eliminations decide, against
  // the "Replay_" thresholds of the game options; a threshold missing from
  // the options turns its rule off, with one log line naming it.
  bool EvaluateAutoReplay(uint32_t uSegment = 0);
  // A fired gadget that does not allow replays disables them for the turn;
  // the turn logic enables them again when a turn begins.
  void DisableAutoReplays() { m_bAutoReplaysDisabled = true; }
  void EnableAutoReplays() { m_bAutoReplaysDisabled = false; }
  bool AreAutoReplaysDisabled() const { return m_bAutoReplaysDisabled; }
  void ClearReplayRequest() { m_bReplayRequested = false; }
  static constexpr uint32_t kMaxZarnsPerRound = 48;

  // The current segment (id 0), made with the service.
  ReplaySeg& GetCurrentSegment() { return *m_pCurrent; }
  const ReplaySeg& GetCurrentSegment() const { return *m_pCurrent; }
  uint32_t GetEventCount() const { return m_pCurrent->GetEventCount(); }

  uint32_t GetEndTurnCount() const { return m_uEndTurns; }
  uint32_t GetClearTurnCount() const { return m_uClearTurns; }

 private:
  static inline ReplayMan* c_pTheInstance = nullptr;
  static inline PlaybackSink c_pfnSink = nullptr;

  // Drops the open (unclosed) input at the end of the stream.
  void TrimToClosedTicks();

  std::vector<uint8_t> m_Stream;
  uint32_t m_uCapacity = kMaxRecordBytes;
  uint32_t m_uClosedTicks = 0;
  uint32_t m_uClosedEnd = 0;  // stream size after the last marker
  float m_fLastRecordTime = 0.0f;
  bool m_bRecordTimeSet = false;
  bool m_bRecording = false;
  bool m_bRecordFull = false;
  bool m_bPlayingBack = false;
  uint32_t m_uPlayCursor = 0;
  float m_fLastPlayTime = 0.0f;
  bool m_bPlayTimeSet = false;
  bool m_bInterrupted = false;

  bool m_bRecordingTurn = false;
  bool m_bHasReplay = false;
  bool m_bReplayRequested = false;
  bool m_bAutoReplaysDisabled = false;
  bool m_bWeaponUsed = false;
  uint32_t m_uEndTurns = 0;
  uint32_t m_uClearTurns = 0;
  std::unique_ptr<ReplaySeg> m_pCurrent;
  // The missing thresholds said so far.
  bool m_abOptionReported[5] = {};
};

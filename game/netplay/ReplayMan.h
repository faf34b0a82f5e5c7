// The replay manager: instant replays of a human team's turn in a local
// match.
//
// While a turn is recorded (Begin with kMode_Record) the manager keeps, in
// the current segment (id 0): the state when the recording began, every
// change of the team peep's recorded input channels frame by frame (the
// peep hands them to the manager's input target), the weapon selections,
// and the turn's scored events, from which EvaluateAutoReplay decides
// whether the turn earns an automatic replay. Playing the segment back
// (Begin with kMode_Playback) restores the start state and feeds the
// recorded changes, frame by frame, to the peep through the input source
// "ReplayMan" while the deterministic simulation plays the turn out again.
// The viewing sequence around a playback (fades, the viewer's commands,
// putting the match back afterwards) is Replay's.
//
// Nothing records or plays in a network game. Begin, EndTurn and the
// recorders do nothing unless their mode is in progress with a segment that
// is not busy (its start snapshot still being taken or restored).
//
// The program runs two steps of the task manager's logic tick through the
// manager: the playback step (PlayFrame, before the input is routed) and
// the recording step (RecordFrameEnd, after it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/input/InputTarget.h"
#include "game/netplay/ReplaySeg.h"
#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"

class InputDevice;
class InputSource;

inline constexpr GUID CLSID_ReplayMan = {
    0x5C1E93A4, 0x2B7D, 0x4F08, {0x8E, 0x61, 0xA3, 0x0F, 0x4D, 0x97, 0x2C, 0x15}};

class ReplayMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ReplayMan, XServiceClass)

 public:
  enum Mode : uint32_t { kMode_Record = 0, kMode_Playback = 1, kMode_Limit = 4 };
  static constexpr uint32_t kMaxZarnsPerRound = 48;
  // The snapshot parts of a recording's start state; the GUI user's own
  // part is kFlag_GuiUser0 << user.
  static constexpr uint16_t kCaptureFlags = 0xF81D;
  static constexpr const char* kSourceName = "ReplayMan";

  // Receives the recorded channel changes of the team peep.
  class LocalTarget : public InputTarget {
   public:
    void SetChannelValue(uint32_t uChannel, float fValue) override;
  };

  ReplayMan();
  ~ReplayMan() override;
  static ReplayMan* GetInstance() { return c_pTheInstance; }

  // The playback and recording steps of the game task manager's logic tick:
  // they run PlayFrame and RecordFrameEnd while a manager exists and do
  // nothing otherwise, so the program installs them once at start-up.
  static bool PlaybackStepHook(float fLogicalTime, float fDelta);
  static bool RecordingStepHook(float fTime, float fDelta);

  // Service updates: the recorded weapons panel in playback (logical), the
  // resync of the world's timed state after a restore (graphical).
  float LogicalUpdate(float fTime) override;
  float GraphicalUpdate(float fTime) override;
  uint32_t GetUpdateFlags() override { return 3; }

  // --- turn and replay control ---
  // Starts recording the current team's turn into the segment (every
  // caller passes id 0) or playing it back. Calling it while something is
  // in progress is reported and proceeds.
  HRESULT Begin(uint32_t uSegment, Mode eMode);
  // Ends what is in progress: a recording is closed and sealed, a playback
  // gives the peep its own input back.
  void EndTurn();
  // The turn logic's turn start: the request and the disable flag are
  // cleared (what was recorded stays until the next recording).
  void ClearTurn();
  Mode GetMode() const { return m_Mode; }
  bool IsRecording() const { return m_Mode == kMode_Record; }
  bool IsPlayingBack() const { return m_Mode == kMode_Playback; }
  // Whether the turn recorded in the segment earns an automatic replay:
  // always when the player asked for one, never when automatic replays are
  // disabled, in a network game, without the option
  // "Replay_EnableAutoReplays", after a random strike or for a turn whose
  // recording was cut short. Otherwise kills, damage, blasted creatures,
  // the weapon's travel, narrow escapes and eliminations decide, against
  // the "Replay_" thresholds of the game options; a threshold missing from
  // the options turns its rule off, with one log line naming it.
  bool EvaluateAutoReplay(uint32_t uSegment = 0);
  // The player asked for a replay: the confirmation sounds the first time;
  // true then.
  bool RequestReplay();
  bool IsReplayRequested() const { return m_bReplayRequested; }
  void ClearReplayRequest() { m_bReplayRequested = false; }
  // A fired gadget that does not allow replays disables them for the turn.
  void DisableAutoReplays() { m_bAutoReplaysDisabled = true; }
  void EnableAutoReplays() { m_bAutoReplaysDisabled = false; }
  bool AreAutoReplaysDisabled() const { return m_bAutoReplaysDisabled; }
  // A playback is interrupted (a player signed out, the front end waits):
  // sets the interrupt flag while playing back. TakeInterrupt answers it and
  // clears it; the viewing sequence takes it.
  void Interrupt();
  bool TakeInterrupt();
  bool IsInterrupted() const { return m_bInterrupted; }
  // After a snapshot restore the world's timed state follows the restored
  // clock at the next graphical update.
  void RequestResync() { m_bResyncRequested = true; }
  bool IsResyncRequested() const { return m_bResyncRequested; }
  // A match is left: whatever is in progress ends, a viewing sequence with
  // it.
  void RequestStop();

  // --- recording ---
  void RecordChange(uint32_t uChannel, float fValue);
  void RecordFrameEnd();
  void RecordEquip(float fTime, int32_t iValue);
  // A scored moment of the turn (kinds 1, 2, 3, 5, 8, 9, 10), recorded with
  // the logical time into the active segment. Kinds 6, 7 and 11 have
  // recorders of their own: passing them here is reported, and the event is
  // recorded all the same. A second elimination of a team is dropped; a
  // gadget fired by a human team outside playback starts the recording
  // afresh there.
  void AddEvent(uint32_t uKind, float fX, float fY, uint32_t uZarn, uint32_t uAmount);
  void AddDamageEvent(uint32_t uZarn, uint32_t uDamage, float fX, float fY);
  void AddKilledEvent(uint32_t uZarn, uint32_t uValue2, bool bCurrent, float fX, float fY);
  void AddWeaponsPanelEvent(bool bOpened);

  // --- playback ---
  void PlayFrame();
  // Opens (true) or closes the weapons panel as a played-back turn did; the
  // in-game HUD installs it (none: the panel is not shown).
  static void SetWeaponsPanelHook(void (*pfnSetPanel)(bool bOpen)) { c_pfnWeaponsPanel = pfnSetPanel; }
  // The selection recorded at exactly this time, in playback.
  bool ReadEquip(float fTime, int32_t* piValue);

  // The current segment (id 0), made with the service; the active one is
  // it while something is in progress.
  ReplaySeg& GetCurrentSegment() { return *m_pCurrent; }
  const ReplaySeg& GetCurrentSegment() const { return *m_pCurrent; }
  ReplaySeg* GetActiveSegment() const { return m_pActive; }
  uint32_t GetEventCount() const { return m_pCurrent->GetEventCount(); }
  InputSource* GetSource() const { return m_pSource.Get(); }
  LocalTarget* GetTarget() const { return m_pTarget.Get(); }
  // The peep recorded or played (kNoPeep when none).
  int32_t GetPeep() const { return m_iPeep; }
  const std::string& GetSoundName(uint32_t i) const { return m_astrSounds[i]; }
  // How often the turn logic closed and opened turns.
  uint32_t GetEndTurnCount() const { return m_uEndTurns; }
  uint32_t GetClearTurnCount() const { return m_uClearTurns; }

 private:
  static inline ReplayMan* c_pTheInstance = nullptr;
  static inline void (*c_pfnWeaponsPanel)(bool) = nullptr;

  // The segment is recorded into or played now.
  bool CanRecord() const;
  bool CanPlay() const;
  void ReadSoundNames();

  Mode m_Mode = kMode_Limit;
  std::unique_ptr<ReplaySeg> m_pCurrent;
  ReplaySeg* m_pActive = nullptr;
  QebPtr<InputDevice> m_pDevice;
  QebPtr<InputSource> m_pSource;
  QebPtr<LocalTarget> m_pTarget;
  float m_fLastFrameTime = -1.0f;
  bool m_bReplayRequested = false;
  bool m_bResyncRequested = false;
  bool m_bAutoReplaysDisabled = false;
  bool m_bInterrupted = false;
  // "Replay_RequestConfirmed", "Replay_Start", "Replay_Loop".
  std::string m_astrSounds[3];
  int32_t m_iPeep = -1;
  uint32_t m_uEndTurns = 0;
  uint32_t m_uClearTurns = 0;
  bool m_bBinderPushed = false;
  // The missing thresholds said so far.
  bool m_abOptionReported[5] = {};
};

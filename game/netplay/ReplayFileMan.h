// The match replay service: records a whole local match into a replay file
// and plays such a file back, comparing the recorded random states and
// snapshots with the running match to detect divergence.
//
// Game options: "ReplayPlayback" (read when the service is created) names a
// file to play, "ReplayRecord" (read at the first logical update after a
// round starts) a file to record into; the path is "replays:" + name +
// ".pqxr", in the replay folder the program mounts (the user's own: the data
// folder below "root:" is only read).
// Only live matches of type 0 that are not network games are recorded or
// played. A recording is rewritten whole at every turn start, through a
// temporary file renamed over the previous one, so that a failure mid-write
// keeps the last good replay. The inputs of the turn being played reach the
// file when the match ends and when the service goes (the program quits, or
// a match is left mid-turn): a recording never loses its last turn.
// A save that fails names the host file and the reason; when the last one
// failed as the service goes, the run is marked not done as asked
// (GameApp::NoteUnmetRequest). A playback that cannot be read keeps its
// reason (GetPlaybackFailure) and the flow plays no match; one that loads
// says so, and says at its end what it compared.
//
// Input: while recording, an input target on the peep of the team whose turn
// it is hands every change of that peep's channels to RecordChange; while
// playing, a playback binder pushed on the team's peep
// (`UserMan::PushPlaybackBinder`) reads every recorded channel from the
// "ReplayFile" input source (one action per input channel), into which the
// played records are stored, and nothing else reaches those channels while
// the turn lasts: live keys reach only the peep's menus. A computer team's
// turn is played by its own player again, not from the file.
//
// The option texts name a file below "replays:": a name that is absolute, has a
// drive letter or an alias (":"), or climbs out with "..", is refused.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/input/InputTarget.h"
#include "game/netplay/ReplayFile.h"
#include "qeb/xapp/Service.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"

class DataSnapshot;
class InputDevice;
class InputSource;

inline constexpr GUID CLSID_ReplayFileMan = {
    0xA97D2C60, 0x41E5, 0x4B3A, {0x9D, 0x2F, 0x6C, 0x80, 0x1B, 0xE4, 0x53, 0x7A}};

class ReplayFileMan : public Service {
  QEB_DECLARE_CLASS_RECORD(ReplayFileMan, XServiceClass)

 public:
  enum class eMode : uint32_t { kIdle = 0, kRecording = 1, kPlayback = 2, kOff = 3 };
  static constexpr uint32_t kMaxPendingInputs = 1024;
  static constexpr uint32_t kNoPeep = 100;  // the peep index that means none
  // The storage alias of the replay folder.
  static constexpr const char* kReplayAlias = "replays";

  // Hands every channel change of the peep it is attached to to
  // RecordChange on the instance, when there is one.
  class LocalTarget : public InputTarget {
   public:
    void SetChannelValue(uint32_t uChannel, float fValue) override;
  };

  ReplayFileMan();
  ~ReplayFileMan() override;
  static ReplayFileMan* GetInstance() { return c_pTheInstance; }

  float LogicalUpdate(float fTime) override;

  // Round logic: a round's play begins.
  void OnRoundStart();
  // Turn logic, entering the crate drop of every turn.
  void BeginTurn(uint32_t uTeam);
  // Turn logic, in its ending-turn state (a replayed turn's end, while an
  // instant replay has set the match back, asks for none).
  void RequestSnapshot();
  // Match logic, when the match is over: a recording writes every input it
  // holds, whatever its frame, and saves the file; a playback logs what it
  // compared and found.
  void OnMatchEnd();
  // The front end keeps the MatchSpec loaded from the file.
  bool IsPlaybackPending() const { return m_Mode == eMode::kPlayback; }
  // In playback, every team goes to the peep of the primary user's profile.
  void AssignPlaybackTeams();

  // "replays:" + name + ".pqxr"; false (path untouched) for a name that
  // would leave the replay folder.
  static bool MakeReplayPath(const XString& name, XString& rPath);

  // A change of an action of the recorded team (index = input channel),
  // recorded under the frame of the tick it took effect in
  // (`TaskMan::GetInputFrame`).
  void RecordChange(uint32_t uAction, float fValue);
  // Writes the buffered records of earlier frames as one input chunk (all of
  // them when every one is of the current frame).
  void FlushInputs();
  // Logical changes a player makes outside the input channels, recorded as
  // input of their own: a reserved action each (no input channel reaches
  // one) under the tick's input frame, the action's value as the record's.
  // In playback the record sets a mark that the code which made the change
  // takes at the same point of the same tick, so live and replayed runs
  // make it alike.
  // The player skips the match intro (taken by the camera).
  static constexpr uint32_t kAction_SkipIntro = 0xFF;
  // The team on turn gives up from the pause menu; the value is the team
  // (taken by the in-match HUD's update, where the menu's surrender acts).
  // The pause itself is not recorded: it holds the logical clock, so no
  // logical state moves while it is open (the changes of input made
  // meanwhile are recorded under the held frame, as any others).
  static constexpr uint32_t kAction_Surrender = 0xFE;
  // The player on turn takes a weapon from the weapons panel; the value is
  // the equipment (taken by the in-match HUD's update, where the panel's
  // choice is made: the panel's own presses are the UI's, not the match's).
  static constexpr uint32_t kAction_PanelWeapon = 0xFD;
  // The viewer ends an instant replay early (a press, an interrupt): the
  // value is the logical frame of the replayed turn it was ended in, and the
  // record's frame the held one the replay was started from (the one the
  // match is put back to), where the recording stands while the replay
  // plays. (Taken
  // by the viewing sequence's watch, once the replayed turn reaches that
  // frame.)
  static constexpr uint32_t kAction_ReplayCut = 0xFC;
  // The player on turn asks for an instant replay: the "ZarnRequestReplay"
  // channel is no recorded one, and the request is the match's (counted in
  // the team's statistics, and it shows the turn again). (Taken by the turn
  // logic's update.)
  static constexpr uint32_t kAction_ReplayRequest = 0xFB;
  // An overlay of the HUD starts or stops holding the turn's input back
  // (the weapons panel while it is open: the d-pad that moves its focus and
  // the button that takes a weapon reach no creature): the value is 1 when
  // it starts, 0 when it stops. The presses themselves are recorded as any
  // others; played back, the hold keeps them from the creature as it did.
  // (Taken by the in-match HUD's update, where the panel opens and closes.)
  static constexpr uint32_t kAction_InputHold = 0xFA;
  static_assert(kAction_Surrender >= 124 && kAction_SkipIntro >= 124 && kAction_PanelWeapon >= 124 &&
                    kAction_ReplayCut >= 124 && kAction_ReplayRequest >= 124 && kAction_InputHold >= 124,
                "the reserved actions must lie above every input channel");
  // An instant replay sets the match back to the start of the replayed turn
  // and plays it again (`Replay::IsMatchSetBack`): nothing of that is the
  // match's own, so meanwhile a recording takes no change of input, no
  // reserved record and no snapshot, and a playback plays nothing of its
  // file. (What the viewer does is the recording's viewer's: RecordReplayCut.)
  void RecordIntroSkip() { RecordReserved(kAction_SkipIntro, 1.0f); }
  void RecordSurrender(uint32_t uTeam) { RecordReserved(kAction_Surrender, static_cast<float>(uTeam)); }
  void RecordPanelWeapon(int32_t iEquip) { RecordReserved(kAction_PanelWeapon, static_cast<float>(iEquip)); }
  void RecordReplayRequest() { RecordReserved(kAction_ReplayRequest, 1.0f); }
  // Recorded only when it differs from the hold last recorded (none at the
  // recording's start), and not once the match has ended.
  void RecordInputHold(bool bHeld);
  void RecordReplayCut(uint32_t uHeldFrame, uint32_t uCutFrame);
  // Playback: whether the file skips the intro in this tick (the mark is
  // taken: a second ask in the same tick answers false).
  bool TakeIntroSkip();
  // Playback: whether the file has a team give up in this tick, and which
  // (the mark is taken).
  bool TakeSurrender(uint32_t& rTeam);
  // Playback: whether the file has the weapons panel take a weapon in this
  // tick, and which equipment, below uEquipCount (the mark is taken; a
  // value naming no equipment is logged and taken as none).
  bool TakePanelWeapon(uint32_t uEquipCount, int32_t& rEquip);
  // Playback: whether the file has the player ask for a replay in this tick
  // (the mark is taken).
  bool TakeReplayRequest();
  // Playback: whether the file has the HUD start or stop holding the turn's
  // input back in this tick, and which (the mark is taken; a value other
  // than 0 or 1 is logged and taken as none).
  bool TakeInputHold(bool& rHeld);
  // Playback: whether the recording's viewer ended the instant replay
  // started from the held frame by the replayed turn's frame uFrame (the
  // mark is taken; a cut recorded for another replay is not this one's).
  bool TakeReplayCut(uint32_t uHeldFrame, uint32_t uFrame);
  // Rewrites the whole file; a failure is logged and the next turn start
  // tries again.
  HRESULT TriggerSave();
  // A played record: the value goes to the "ReplayFile" source.
  void SetReplayAction(uint32_t uAction, float fValue);

  eMode GetMode() const { return m_Mode; }
  bool IsRoundStarted() const { return m_bRoundStarted; }
  bool IsSnapshotRequested() const { return m_bSnapshotRequested; }
  const XString& GetPath() const { return m_strPath; }
  const ReplayFile& GetFile() const { return m_File; }
  ReplayFile& GetFileForTest() { return m_File; }
  uint32_t GetPendingInputCount() const { return m_uNumPending; }
  InputSource* GetSource() const { return m_pSource.Get(); }
  LocalTarget* GetTarget() const { return m_pTarget.Get(); }
  const ReplayFile::PlaybackInput& GetInputCursor() const { return m_InputCursor; }
  // The peep the replay is bound to (kNoPeep before the first turn).
  uint32_t GetBoundPeep() const { return m_uPeep; }
  // Playback findings so far.
  uint32_t GetDesyncCount() const { return m_pSnapshotCursor->GetDesyncCount(); }
  uint32_t GetSnapshotCompareCount() const { return m_pSnapshotCursor->GetCompareCount(); }
  uint32_t GetSnapshotRefusedCount() const { return m_pSnapshotCursor->GetRefusedCount(); }
  uint32_t GetRandomMismatchCount() const { return m_RandomCursor.GetMismatchCount(); }
  uint32_t GetRandomCompareCount() const { return m_RandomCursor.GetCompareCount(); }
  uint32_t GetSaveFailureCount() const { return m_uSaveFailures; }
  // Why the playback asked for cannot be played (the file and the reason),
  // empty when none was asked for or it loaded.
  const std::string& GetPlaybackFailure() const { return m_strPlaybackFailure; }
  // The level loader, as it takes up a match's world: the workshop id of
  // the user-made level it loads, 0 for any other world. A recording of the
  // match keeps a non-zero one.
  void SetMatchUserLevel(uint64_t uPublishedId) { m_uMatchUserLevel = uPublishedId; }
  // The user-made level the playback's recording was made on (0 for any
  // other world): its match is played on that level or not at all.
  uint64_t GetPlaybackUserLevel() const { return m_uPlaybackUserLevel; }
  // Removes the temporaries of replays ("*.pqxr.tmp", regular files only)
  // that a run killed mid-save left in the host folder, each said once.
  static void RemoveStaleTemporaries(const char* pszFolder);

 private:
  static void ApplyRecordedInput(uint32_t uAction, float fValue);
  static bool IsQualifyingMatch();
  void CheckStartRecording();
  void StartRecording();
  // Makes the folder the recording goes into (a name may hold folders).
  void PrepareRecordingFolder() const;
  void UpdateRecording();
  void UpdatePlayback();
  // "the playback compared ...", once, at the match's end or when the
  // service goes before it.
  void LogPlaybackFindings();
  // Writes every pending record as one input chunk.
  void WritePendingInputs(uint32_t uCount);
  // While recording: every pending input into the file, then the file to disk.
  void SaveWholeRecording();
  HRESULT StartPlayback();
  // No playback: the reason kept for the flow, which plays no match.
  void RefusePlayback(const std::string& strWhy);
  void ApplyLevelUserSeed();
  void LoadMatchSpec();

  static inline ReplayFileMan* c_pTheInstance = nullptr;

  XString m_strPath;
  eMode m_Mode = eMode::kIdle;
  ReplayFile m_File;
  ReplayFile::PlaybackInput m_InputCursor;
  // A reserved action's record played: its input frame and value, and
  // whether it is yet to be taken.
  struct PlayedMark {
    uint32_t uFrame = 0;
    float fValue = 0.0f;
    bool bPending = false;
  };
  void RecordReserved(uint32_t uAction, float fValue);
  void AppendRecord(uint32_t uAction, uint32_t uFrame, float fValue);
  // The mark's value when it was played in this tick and not yet taken.
  bool TakeMark(PlayedMark& rMark, float& rValue);
  PlayedMark m_PlayedSkip;
  PlayedMark m_PlayedSurrender;
  PlayedMark m_PlayedWeapon;
  PlayedMark m_PlayedRequest;
  PlayedMark m_PlayedCut;
  PlayedMark m_PlayedHold;
  bool m_bRecordedHold = false;
  bool m_bMatchEnded = false;
  bool m_bRoundStarted = false;
  bool m_bSnapshotRequested = false;
  bool m_bRandomStateDue = false;
  bool m_bCaptureQueued = false;
  uint32_t m_uPeep = kNoPeep;
  // A binder was pushed on m_uPeep for the playback (popped at the next turn).
  bool m_bBinderPushed = false;
  QebPtr<InputDevice> m_pDevice;
  QebPtr<InputSource> m_pSource;
  QebPtr<LocalTarget> m_pTarget;
  ReplayFile::InputRecord m_Pending[kMaxPendingInputs];
  uint32_t m_uNumPending = 0;
  std::unique_ptr<DataSnapshot> m_pLiveSnapshot;
  std::unique_ptr<ReplayFile::PlaybackSnapshot> m_pSnapshotCursor;
  ReplayFile::PlaybackRandomState m_RandomCursor;
  uint32_t m_uSaveFailures = 0;
  bool m_bLastSaveFailed = false;
  bool m_bFindingsLogged = false;
  std::string m_strPlaybackFailure;
  uint64_t m_uMatchUserLevel = 0;
  uint64_t m_uPlaybackUserLevel = 0;
};

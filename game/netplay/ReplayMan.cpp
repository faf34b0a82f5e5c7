/*
 * Records the input and events of the turn in play into one reusable segment and plays that
 * segment back through an input source of its own. Begin picks the mode and attaches a target
 * (recording) or a binder (playback) to the peep of the team on turn, and EndTurn undoes it, so
 * the two must be paired. In between, tick hooks call RecordFrameEnd or PlayFrame, which use the
 * logical clock to keep both runs in step frame by frame. The source's action values are shared
 * state: the last recorded values in one mode, the played ones in the other. EvaluateAutoReplay
 * later reads the finished segment's events to decide whether the turn is worth showing again.
 */
#include "game/netplay/ReplayMan.h"

#include <algorithm>
#include <type_traits>

#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/equipment/InGameHelper.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "game/input/UserMan.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/Replay.h"
#include "game/render/CameraMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/teams/TeamLogic.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ReplayManInfo = {
    "ReplayMan", 0, sizeof(ReplayMan), &CLSID_ReplayMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ReplayMan::c_class(&s_ReplayManInfo, &Service::c_class, &QebCreateTracked<ReplayMan>,
                                 kCategoryService, nullptr);

namespace {

// Indexed by the enum below, as is m_astrSounds, so the names and the enumerators must keep the
// same order.
constexpr const char* kSoundOptions[3] = {"Replay_RequestConfirmed", "Replay_Start", "Replay_Loop"};
enum { kSound_RequestConfirmed, kSound_Start, kSound_Loop };

// A threshold of the automatic replays' rules; a missing one turns its rule
// off, said once a process for each option.
template <typename T>
bool ReadReplayOption(const char* pszName, T& value, bool& bReported) {
  // The getter is chosen at compile time from the type of value; a type other than float or
  // uint32_t goes to GetInt.
  HRESULT hr = E_FAIL;
  if constexpr (std::is_same_v<T, float>) hr = GameOptions::GetFloat(pszName, value);
  else if constexpr (std::is_same_v<T, uint32_t>) hr = GameOptions::GetUint(pszName, value);
  else hr = GameOptions::GetInt(pszName, value);
  // Only S_OK counts as found; another success code is treated as a missing option.
  if (hr == S_OK) return true;
  if (!bReported) {
    bReported = true;
    GameApp::Log(20, "ReplayMan", "ReplayMan: the game option '%s' is missing; its automatic replay rule is off",
                 pszName);
  }
  return false;
}

// Reads as 0 when there is no TaskMan.
float LogicalTime() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalTime() : 0.0f;
}

bool IsNetworkGame() { return MatchSpec::GetIsNetworkGame(); }

// Gives kNoTeam, not team 0, when no turn statistics exist.
uint32_t CurrentTeam() {
  const BaseTurnStats* pStats = BaseTurnStats::GetInstance();
  return pStats != nullptr ? pStats->GetCurrentTeamIndex() : BaseTurnStats::kNoTeam;
}

void PlayNamedSound(const std::string& strName) {
  if (!strName.empty()) SoundMan::PlaySound(strName.c_str());
}

}  // namespace

bool ReplayMan::PlaybackStepHook(float, float) {
  if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->PlayFrame();
  return false;
}

bool ReplayMan::RecordingStepHook(float, float) {
  if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->RecordFrameEnd();
  return false;
}

void ReplayMan::LocalTarget::SetChannelValue(uint32_t uChannel, float fValue) {
  if (c_pTheInstance != nullptr) c_pTheInstance->RecordChange(uChannel, fValue);
}

// The segment is made once and reused by every Begin; m_pActive points at it only while a turn is
// being recorded or played.
ReplayMan::ReplayMan() : m_pCurrent(std::make_unique<ReplaySeg>()) {
  if (c_pTheInstance != nullptr) QebAssertFailed("ReplayMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  ReadSoundNames();
  // The source is built on the device, so the device has to exist first.
  m_pDevice = InputSystem::CreateChannelDevice(kSourceName);
  m_pSource = new InputSource(kSourceName, m_pDevice.Get());
  m_pTarget = new LocalTarget;
  InputSystem::AddDevice(m_pDevice.Get());
  InputSystem::AddSource(m_pSource.Get());
  // The program installs the steps at start-up; a replay manager made
  // without the program (tools, tests) installs them itself.
  TaskMan::SetTickHook(TaskMan::kStep_ReplayPlayback, &PlaybackStepHook);
  TaskMan::SetTickHook(TaskMan::kStep_ReplayRecording, &RecordingStepHook);
}

ReplayMan::~ReplayMan() {
  // A peep must not keep a target or read a source that is going away.
  EndTurn();
  m_bInterrupted = false;
  // Cleared only when it still points here, so destroying one instance does not unregister
  // another.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
  InputSystem::RemoveSource(m_pSource.Get());
  InputSystem::RemoveDevice(m_pDevice.Get());
}

void ReplayMan::ReadSoundNames() {
  for (uint32_t i = 0; i < 3; ++i) {
    XString strName;
    // A missing option leaves an empty name, which the playing and muting code skips.
    m_astrSounds[i] = GameOptions::GetText(kSoundOptions[i], strName) == S_OK ? strName.c_str() : "";
  }
}

// Gate of the recording calls: outside a Begin in record mode they do nothing, so callers need not
// check the mode themselves.
bool ReplayMan::CanRecord() const { return m_Mode == kMode_Record && m_pActive != nullptr && !m_pActive->IsBusy(); }
bool ReplayMan::CanPlay() const { return m_Mode == kMode_Playback && m_pActive != nullptr && !m_pActive->IsBusy(); }

HRESULT ReplayMan::Begin(uint32_t, Mode eMode) {
  if (eMode != kMode_Record && eMode != kMode_Playback)
    QebAssertFailed("ReplayMan", __LINE__, "(Mode == kMode_Record) || (Mode == kMode_Playback)");
  if (m_Mode != kMode_Limit) QebAssertFailed("ReplayMan", __LINE__, "m_Mode == kMode_Limit");
  // Reported as success although nothing starts: m_pActive stays null and the mode stays
  // kMode_Limit, so the recording and playback calls that follow fall through their gates.
  if (IsNetworkGame()) return S_OK;
  m_pActive = m_pCurrent.get();
  const uint32_t uTeam = CurrentTeam();
  // Kept until EndTurn, which must detach from this same peep even if another team is on turn by
  // then.
  m_iPeep = static_cast<int32_t>(UserMan::GetTeamPeep(uTeam));
  int32_t iGuiUser = UserMan::GetTeamGuiUser(uTeam);
  // The user becomes a shift count for the capture flags below, so an index out of range falls
  // back to 0. User 2, for example, selects kFlag_GuiUser0 << 2.
  if (iGuiUser < 0 || iGuiUser >= static_cast<int32_t>(ReplaySeg::kGuiUsers)) iGuiUser = 0;
  CameraMan* pCamera = CameraMan::GetInstance();
  const PeepIndex uPeep = static_cast<PeepIndex>(m_iPeep);
  if (eMode == kMode_Playback) {
    if (pCamera != nullptr) pCamera->RestoreReplayState();
    // -1 means that no frame has been handled yet. PlayFrame tests for exactly this value to
    // restore the start state, and a first frame at time 0 still differs from it.
    m_fLastFrameTime = -1.0f;
    if (FAILED(m_pActive->Rewind())) QebAssertFailed("ReplayMan", __LINE__, "the segment's start could not be queued");
    // The result is remembered so that EndTurn pops a binder only if one was really pushed.
    m_bBinderPushed = UserMan::IsPeepActive(uPeep) && UserMan::PushPlaybackBinder(uPeep, kSourceName);
    PlayNamedSound(m_astrSounds[kSound_Start]);
    PlayNamedSound(m_astrSounds[kSound_Loop]);
  } else {
    if (pCamera != nullptr) pCamera->SaveReplayState();
    m_fLastFrameTime = -1.0f;
    m_pActive->Reset(static_cast<uint16_t>(kCaptureFlags | (DataSnapshot::kFlag_GuiUser0 << iGuiUser)));
    if (UserMan::IsPeepActive(uPeep)) UserMan::AddPeepTarget(uPeep, m_pTarget.Get());
  }
  // Recording and playback must both start from zeros: the stream holds only changes, so a value
  // left over from the previous run would make the two differ.
  for (uint32_t i = 0; i < m_pSource->GetActionCount(); ++i) m_pSource->SetActionValue(i, 0.0f);
  // Set last: until here CanRecord and CanPlay answer false, so a channel change arriving while
  // the target or binder is being attached is not recorded.
  m_Mode = eMode;
  return S_OK;
}

void ReplayMan::EndTurn() {
  ++m_uEndTurns;
  // A call with nothing active only counts, so the destructor, RequestStop and AddEvent can call
  // this without checking first.
  if (m_pActive == nullptr) return;
  const PeepIndex uPeep = static_cast<PeepIndex>(m_iPeep);
  if (m_Mode == kMode_Record) {
    // Closes the frame in progress, so that changes made since the last tick belong to a frame;
    // this has to come before the segment is sealed.
    ReplayInput::AppendFrameEnd(*m_pActive);
    m_pActive->Seal();
    if (UserMan::IsPeepActive(uPeep)) UserMan::RemovePeepTarget(uPeep, m_pTarget.Get());
  } else if (m_Mode == kMode_Playback) {
    if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->RestoreReplayShake();
    if (m_bBinderPushed && UserMan::IsPeepActive(uPeep)) UserMan::PopPlaybackBinder(uPeep);
    m_bBinderPushed = false;
    if (!m_astrSounds[kSound_Loop].empty()) SoundMan::MuteSoundEvent(m_astrSounds[kSound_Loop].c_str());
  }
  m_pActive = nullptr;
  m_Mode = kMode_Limit;
}

// Drops the replay request and the block on automatic replays, so neither carries over to another
// turn. The recorded segment and the mode are left alone.
void ReplayMan::ClearTurn() {
  ++m_uClearTurns;
  m_bReplayRequested = false;
  m_bAutoReplaysDisabled = false;
}

// EndTurn runs whether or not an instant replay was active, so a recording in progress is closed
// as well.
void ReplayMan::RequestStop() {
  if (Replay::IsActive()) Replay::Abort();
  EndTurn();
}

void ReplayMan::Interrupt() {
  // The mark outlives EndTurn and stays until TakeInterrupt collects it, so it can still be read
  // after the playback has ended.
  if (m_Mode == kMode_Playback) m_bInterrupted = true;
}

bool ReplayMan::TakeInterrupt() {
  const bool bInterrupted = m_bInterrupted;
  m_bInterrupted = false;
  return bInterrupted;
}

// True only for the first request; repeats are refused without a sound until ClearTurn resets the
// flag.
bool ReplayMan::RequestReplay() {
  if (m_bReplayRequested) return false;
  PlayNamedSound(m_astrSounds[kSound_RequestConfirmed]);
  m_bReplayRequested = true;
  return true;
}

// --- recording ----------------------------------------------------------------

void ReplayMan::RecordChange(uint32_t uChannel, float fValue) {
  if (!CanRecord()) return;
  // The stream names a channel in 7 bits.
  if (uChannel >= ReplaySeg::kMaxChannels) {
    QebAssertFailed("ReplayMan", __LINE__, "Channel < 0x7F");
    return;
  }
  // The source holds each channel's last value, so setting the same value again adds nothing to
  // the stream.
  if (uChannel >= m_pSource->GetActionCount() || m_pSource->GetActionValue(uChannel) == fValue) return;
  m_pSource->SetActionValue(uChannel, fValue);
  // An unrecorded channel still updates the source but never enters the stream. The search below
  // skips such channels too, since playback would not have their values to refer to.
  if (!UserMan::IsRecordedChannel(uChannel)) return;
  // Two channels moving to the same value (a pad's stick and its digital
  // twin, say): the second refers to the first.
  const uint32_t uCount = std::min(m_pSource->GetActionCount(), ReplaySeg::kMaxChannels);
  // Example: channel 7 is recorded and already at 0.5 when channel 3 moves to 0.5; if no lower
  // recorded channel holds 0.5, the stream gets a reference from 3 to 7 instead of the value.
  for (uint32_t j = 0; j < uCount; ++j) {
    if (j == uChannel || m_pSource->GetActionValue(j) != fValue) continue;
    if (UserMan::IsRecordedChannel(j)) {
      ReplayInput::AppendReference(*m_pActive, uChannel, j);
      return;
    }
  }
  ReplayInput::AppendValue(*m_pActive, uChannel, fValue);
}

void ReplayMan::RecordFrameEnd() {
  if (!CanRecord()) return;
  const float fTime = LogicalTime();
  // A standing clock writes no frame end, just as PlayFrame reads no frame then. Without this the
  // stream would hold more frames than playback consumes. Changes made meanwhile go into the next
  // frame written.
  if (fTime == m_fLastFrameTime) return;
  // The start state is taken at the first recorded tick rather than in Begin, and before that
  // tick's frame end is written.
  if (!m_pActive->HasStartState()) m_pActive->CaptureStartState();
  m_fLastFrameTime = fTime;
  ReplayInput::AppendFrameEnd(*m_pActive);
}

void ReplayMan::RecordEquip(float fTime, int32_t iValue) {
  if (CanRecord()) m_pActive->AddEquip(fTime, iValue);
}

void ReplayMan::AddEvent(uint32_t uKind, float fX, float fY, uint32_t uZarn, uint32_t uAmount) {
  // These three kinds have functions of their own, which fill the value fields in the way their
  // readers expect.
  if (uKind == ReplaySeg::kType_ZarnKilled)
    QebAssertFailed("ReplayMan", __LINE__, "eEventType != ReplaySeg::kType_ZarnKilled");
  if (uKind == ReplaySeg::kType_ZarnDamage)
    QebAssertFailed("ReplayMan", __LINE__, "eEventType != ReplaySeg::kType_ZarnDamage");
  if (uKind == ReplaySeg::kType_WeaponsPanel)
    QebAssertFailed("ReplayMan", __LINE__, "eEventType != ReplaySeg::kType_WeaponsPanel");
  if (uKind == ReplaySeg::kType_TeamEliminated && m_pActive != nullptr) {
    // One elimination per team and segment.
    const TeamLogic* pTeams = TeamLogic::GetInstance();
    // Without a TeamLogic the team is unknown, and the comparison below falls back to the same
    // zarn index.
    const int32_t iTeam = pTeams != nullptr ? pTeams->GetTeamOfZarn(static_cast<int32_t>(uZarn)) : -1;
    for (const ReplaySeg::Event* e = m_pActive->GetEventsBegin(); e != m_pActive->GetEventsEnd(); ++e)
      if (e->m_uKind == ReplaySeg::kType_TeamEliminated &&
          (pTeams != nullptr ? pTeams->GetTeamOfZarn(static_cast<int32_t>(e->m_uZarnIndex)) == iTeam
                             : e->m_uZarnIndex == uZarn))
        return;
  }
  // A shot by a team that is not the computer's restarts the recording, so the replay begins at
  // the shot and not at the start of the turn. EndTurn must come first because Begin expects
  // kMode_Limit, and the shot's own event is added afterwards so that it lands in the restarted
  // segment.
  if (uKind == ReplaySeg::kType_GadgetFired && m_Mode != kMode_Playback) {
    const uint32_t uTeam = CurrentTeam();
    if (!(MatchSpec::IsAlive() && uTeam != BaseTurnStats::kNoTeam && MatchSpec::IsAITeam(uTeam))) {
      EndTurn();
      Begin(0, kMode_Record);
    }
  }
  if (m_pActive != nullptr && FAILED(m_pActive->AddEvent(uKind, LogicalTime(), fX, fY, uZarn, 0, uAmount)))
    QebAssertFailed("ReplayMan", __LINE__, "the turn's event could not be recorded");
}

void ReplayMan::AddDamageEvent(uint32_t uZarn, uint32_t uDamage, float fX, float fY) {
  if (CanRecord()) m_pActive->AddEvent(ReplaySeg::kType_ZarnDamage, LogicalTime(), fX, fY, uZarn, 0, uDamage);
}

void ReplayMan::AddKilledEvent(uint32_t uZarn, uint32_t uValue2, bool bCurrent, float fX, float fY) {
  // The flag travels as the event's amount: 1 makes EvaluateAutoReplay choose a replay for this
  // kill alone, unless something there rules replays out.
  if (CanRecord())
    m_pActive->AddEvent(ReplaySeg::kType_ZarnKilled, LogicalTime(), fX, fY, uZarn, uValue2, bCurrent ? 1u : 0u);
}

void ReplayMan::AddWeaponsPanelEvent(bool bOpened) {
  // The position fields hold the engine's fixed pair (1, 1): the panel has
  // no place in the world.
  if (CanRecord())
    m_pActive->AddEvent(ReplaySeg::kType_WeaponsPanel, LogicalTime(), 1.0f, 1.0f, 0, 0, bOpened ? 1u : 0u);
}

// --- playback -----------------------------------------------------------------

void ReplayMan::PlayFrame() {
  if (!CanPlay()) return;
  const float fTime = LogicalTime();
  // The first frame restores the full start state before any input is read; then it goes on to
  // play that frame.
  if (m_fLastFrameTime == -1.0f) {
    m_pActive->RestoreStartState(false);
  } else if (fTime == m_fLastFrameTime) {
    // The clock stood still: a held frame puts the GUI users back as they
    // were at the start, unless the game is paused.
    if (!InGameHelper::IsPaused()) m_pActive->RestoreStartState(true);
    return;
  }
  m_fLastFrameTime = fTime;
  float afValues[ReplaySeg::kMaxChannels];
  const uint32_t uCount = std::min(m_pSource->GetActionCount(), ReplaySeg::kMaxChannels);
  // The frame is decoded over a copy of the current values, because the stream names only the
  // channels that changed.
  for (uint32_t i = 0; i < uCount; ++i) afValues[i] = m_pSource->GetActionValue(i);
  uint32_t uChanged = 0;
  const ReplayInput::FrameResult eResult = ReplayInput::ReadFrame(*m_pActive, afValues, uCount, &uChanged);
  if (eResult == ReplayInput::FrameResult::kCorrupt)
    QebAssertFailed("ReplayMan", __LINE__, "the replay's input stream is corrupt; its playback stops here");
  for (uint32_t i = 0; i < uCount; ++i)
    if (afValues[i] != m_pSource->GetActionValue(i)) m_pSource->SetActionValue(i, afValues[i]);
}

bool ReplayMan::ReadEquip(float fTime, int32_t* piValue) {
  if (!CanPlay()) return false;
  return m_pActive->ReadEquip(fTime, piValue);
}

float ReplayMan::LogicalUpdate(float) {
  if (CanPlay()) {
    // The panel's recorded opening or closing is looked up by logical time and handed to the
    // callback, with a non-zero amount meaning opened.
    if (const ReplaySeg::Event* e = m_pActive->FindEvent(LogicalTime(), ReplaySeg::kType_WeaponsPanel))
      if (c_pfnWeaponsPanel != nullptr) c_pfnWeaponsPanel(e->m_uAmount != 0);
  }
  return TaskMan::kLogicStep;
}

float ReplayMan::GraphicalUpdate(float) {
  // Done once per request: world destruction and the event system are moved to the current logical
  // time, and whichever of them does not exist is skipped.
  if (m_bResyncRequested) {
    const float fTime = LogicalTime();
    if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->GetDestructionManager().SetTime(fTime);
    if (ES_System* pEvents = ES_System::PeekInstance()) pEvents->Rewind(fTime);
    m_bResyncRequested = false;
  }
  return 0.0f;
}

// --- evaluation ---------------------------------------------------------------

bool ReplayMan::EvaluateAutoReplay(uint32_t) {
  // The order matters: the block beats even a player's request, while a request needs neither the
  // option nor a complete segment.
  if (m_bAutoReplaysDisabled) return false;
  if (m_bReplayRequested) return true;
  bool bEnabled = false;
  if (IsNetworkGame() || GameOptions::GetBool("Replay_EnableAutoReplays", bEnabled) != S_OK || !bEnabled)
    return false;
  // A turn cut short would play another turn.
  const ReplaySeg& seg = *m_pCurrent;
  if (!seg.IsComplete()) return false;

  uint32_t auBlasted[kMaxZarnsPerRound] = {};
  // Signed and 64 bits wide, as amounts are added as signed values: 0xFFFFFFF6 counts as -10.
  int64_t aiDamage[kMaxZarnsPerRound] = {};
  bool abKilled[kMaxZarnsPerRound] = {};
  uint32_t uMaxTravel = 0, uKills = 0, uEliminations = 0;
  bool bMustReplay = false, bKilledCurrent = false;
  for (const ReplaySeg::Event* e = seg.GetEventsBegin(); e != seg.GetEventsEnd(); ++e) {
    // Only these kinds use the zarn index to address the arrays above, so only they are checked
    // and skipped when it is out of range.
    const bool bPerZarn = e->m_uKind == ReplaySeg::kType_ZarnBlasted || e->m_uKind == ReplaySeg::kType_ZarnDamage ||
                          e->m_uKind == ReplaySeg::kType_ZarnKilled;
    if (bPerZarn && e->m_uZarnIndex >= kMaxZarnsPerRound) {
      QebAssertFailed("ReplayMan", __LINE__, "pEvent->m_uZarnIndex < kMaxZarnsPerRound");
      continue;
    }
    switch (e->m_uKind) {
      case ReplaySeg::kType_ZarnBlasted:
        auBlasted[e->m_uZarnIndex] += e->m_uAmount;
        break;
      case ReplaySeg::kType_WeaponTravel:
        if (e->m_uAmount > uMaxTravel) uMaxTravel = e->m_uAmount;
        break;
      case ReplaySeg::kType_EscapeDeath:
      case ReplaySeg::kType_ForceReplay:
        // Only noted, not returned at once, because a random strike later in the list must still
        // be able to rule the replay out.
        bMustReplay = true;
        break;
      case ReplaySeg::kType_TeamEliminated:
        ++uEliminations;
        break;
      case ReplaySeg::kType_ZarnDamage:
        aiDamage[e->m_uZarnIndex] += static_cast<int32_t>(e->m_uAmount);
        break;
      case ReplaySeg::kType_ZarnKilled:
        abKilled[e->m_uZarnIndex] = true;
        ++uKills;
        if (e->m_uAmount == 1) bKilledCurrent = true;
        break;
      case ReplaySeg::kType_RandomStrike:
        // Overrules everything gathered so far, forced replays included; only an explicit request,
        // answered earlier, gets past it.
        return false;
      default:
        break;
    }
  }

  uint32_t uMinKills = 0;
  int32_t iHighDamage = 0;
  float fBlasted = 0.0f;
  const bool bKillsRule = ReadReplayOption("Replay_MinNumKilledZarns", uMinKills, m_abOptionReported[0]);
  const bool bDamageRule = ReadReplayOption("Replay_HighValueDamage", iHighDamage, m_abOptionReported[1]);
  const bool bBlastedRule = ReadReplayOption("Replay_ZarnBlastedTheshold", fBlasted, m_abOptionReported[2]);
  // With a minimum of 2, two kills in the turn are enough and one is not.
  bool bReplay = bKillsRule && uKills >= uMinKills;
  // Event amounts are compared in thousandths of the option's unit: an option of 2.5 gives a limit
  // of 2500.
  const uint32_t uBlastedLimit = static_cast<uint32_t>(static_cast<int64_t>(fBlasted * 1000.0f));
  for (uint32_t i = 0; i < kMaxZarnsPerRound; ++i) {
    // The limit itself does not qualify: with 100, a zarn that took 100 in total is passed over
    // and one that took 101 triggers the replay.
    if (bDamageRule && aiDamage[i] > iHighDamage) bReplay = true;
    // Being blasted far counts only for a zarn that also died in the turn.
    if (bBlastedRule && abKilled[i] && auBlasted[i] > uBlastedLimit) bReplay = true;
  }
  // Zero means no travel was recorded; the two options are then neither read nor reported as
  // missing.
  if (uMaxTravel != 0) {
    float fTravel = 0.0f;
    int32_t iTravelDamage = 0;
    // Both options must be present. The travel limit is scaled to thousandths as above, and here
    // reaching a limit is enough. The damage may be on any zarn, as the events do not tie it to
    // the shot that travelled.
    if (ReadReplayOption("Replay_WeaponTravelTheshold", fTravel, m_abOptionReported[3]) &&
        ReadReplayOption("Replay_WeaponTravelDamage", iTravelDamage, m_abOptionReported[4]) &&
        uMaxTravel >= static_cast<uint32_t>(static_cast<int64_t>(fTravel * 1000.0f)))
      for (uint32_t i = 0; i < kMaxZarnsPerRound; ++i)
        if (aiDamage[i] >= iTravelDamage) bReplay = true;
  }
  return bReplay || bKilledCurrent || bMustReplay || uEliminations > 0;
}

#include "game/netplay/ReplayMan.h"

#include <type_traits>

#include "game/app/GameOptions.h"
#include "game/matchspec/MatchSpec.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/XLog.h"

static const QebClassInfo s_ReplayManInfo = {
    "ReplayMan", 0, sizeof(ReplayMan), &CLSID_ReplayMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ReplayMan::c_class(&s_ReplayManInfo, &Service::c_class, &QebCreateTracked<ReplayMan>,
                                 kCategoryService, nullptr);

namespace {

// A threshold of the automatic replays' rules; a missing one turns its rule
// off, said once a process for each option.
template <typename T>
bool ReadReplayOption(const char* pszName, T& value, bool& bReported) {
  HRESULT hr = E_FAIL;
  if constexpr (std::is_same_v<T, float>) hr = GameOptions::GetFloat(pszName, value);
  else if constexpr (std::is_same_v<T, uint32_t>) hr = GameOptions::GetUint(pszName, value);
  else hr = GameOptions::GetInt(pszName, value);
  if (hr == S_OK) return true;
  if (!bReported) {
    bReported = true;
    QebLogPrintf(nullptr, 0, "ReplayMan: the game option '%s' is missing; its automatic replay rule is off\n",
                 pszName);
  }
  return false;
}

float ReplayLogicalTime(float fFallback) {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalTime() : fFallback;
}

}  // namespace

bool ReplayMan::PlaybackStepHook(float fLogicalTime, float) {
  if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->PlaybackStep(fLogicalTime);
  return false;
}

// The recording step is handed the engine time: read the logical time.
bool ReplayMan::RecordingStepHook(float fTime, float) {
  if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->RecordingStep(ReplayLogicalTime(fTime));
  return false;
}

ReplayMan::ReplayMan() : m_pCurrent(std::make_unique<ReplaySeg>()) {
  if (c_pTheInstance != nullptr) QebAssertFailed("ReplayMan", __LINE__, "c_pTheInstance == 0");
  c_pTheInstance = this;
  // The program installs the steps at start-up; a replay manager made
  // without the program (tools, tests) installs them itself.
  TaskMan::SetTickHook(TaskMan::kStep_ReplayPlayback, &PlaybackStepHook);
  TaskMan::SetTickHook(TaskMan::kStep_ReplayRecording, &RecordingStepHook);
}

ReplayMan::~ReplayMan() {
  // The steps stay installed: without a replay manager they do nothing.
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

bool ReplayMan::StartRecording() {
  if (m_bPlayingBack) return false;
  m_Stream.clear();
  m_uClosedTicks = 0;
  m_uClosedEnd = 0;
  m_bRecordTimeSet = false;
  m_bRecordFull = false;
  m_bHasReplay = false;
  m_bRecording = true;
  return true;
}

void ReplayMan::StopRecording() {
  if (!m_bRecording) return;
  m_bRecording = false;
  TrimToClosedTicks();
  m_bHasReplay = m_uClosedTicks > 0;
}

void ReplayMan::TrimToClosedTicks() { m_Stream.resize(m_uClosedEnd); }

void ReplayMan::SetRecordCapacity(uint32_t uBytes) {
  m_uCapacity = uBytes < 1u ? 1u : (uBytes > kMaxRecordBytes ? kMaxRecordBytes : uBytes);
}

bool ReplayMan::RecordInput(const uint8_t* pBytes, uint32_t uSize) {
  if (!m_bRecording || (pBytes == nullptr && uSize != 0)) return false;
  for (uint32_t i = 0; i < uSize; ++i)
    if (pBytes[i] == kEndMarker) return false;
  // One byte stays free for the marker that closes the tick.
  const uint64_t uNeeded = static_cast<uint64_t>(m_Stream.size()) + uSize + 1u;
  if (uNeeded > m_uCapacity) {
    QebAssertFailed("ReplayMan", __LINE__, "replay recording is full");
    m_bRecordFull = true;
    StopRecording();
    return false;
  }
  m_Stream.insert(m_Stream.end(), pBytes, pBytes + uSize);
  return true;
}

void ReplayMan::RecordingStep(float fLogicalTime) {
  if (!m_bRecording) return;
  if (m_bRecordTimeSet && fLogicalTime == m_fLastRecordTime) return;
  if (m_Stream.size() + 1u > m_uCapacity) {
    QebAssertFailed("ReplayMan", __LINE__, "replay recording is full");
    m_bRecordFull = true;
    StopRecording();
    return;
  }
  m_Stream.push_back(kEndMarker);
  m_uClosedEnd = static_cast<uint32_t>(m_Stream.size());
  ++m_uClosedTicks;
  m_fLastRecordTime = fLogicalTime;
  m_bRecordTimeSet = true;
}

bool ReplayMan::StartPlayback() {
  if (m_bRecording || !m_bHasReplay) return false;
  m_bPlayingBack = true;
  m_uPlayCursor = 0;
  m_bPlayTimeSet = false;
  m_bInterrupted = false;
  return true;
}

void ReplayMan::Interrupt() {
  if (m_bPlayingBack) m_bInterrupted = true;
}

bool ReplayMan::TakeInterrupt() {
  const bool bInterrupted = m_bInterrupted;
  m_bInterrupted = false;
  return bInterrupted;
}

void ReplayMan::PlaybackStep(float fLogicalTime) {
  if (!m_bPlayingBack) return;
  if (TakeInterrupt()) {
    m_bPlayingBack = false;
    return;
  }
  if (m_bPlayTimeSet && fLogicalTime == m_fLastPlayTime) return;
  m_fLastPlayTime = fLogicalTime;
  m_bPlayTimeSet = true;
  const uint32_t uSize = static_cast<uint32_t>(m_Stream.size());
  uint32_t uEnd = m_uPlayCursor;
  while (uEnd < uSize && m_Stream[uEnd] != kEndMarker) ++uEnd;
  if (uEnd >= uSize) {  // no closed tick left
    m_bPlayingBack = false;
    return;
  }
  if (c_pfnSink != nullptr) c_pfnSink(m_Stream.data() + m_uPlayCursor, uEnd - m_uPlayCursor);
  m_uPlayCursor = uEnd + 1u;
  if (m_uPlayCursor >= uSize) m_bPlayingBack = false;
}

void ReplayMan::EndTurn() {
  ++m_uEndTurns;
  m_bRecordingTurn = false;
}

void ReplayMan::ClearTurn() {
  ++m_uClearTurns;
  // A finished recording is the turn's record; one in progress or being
  // played back is kept.
  if (!m_bRecording && !m_bPlayingBack) {
    m_Stream.clear();
    m_uClosedTicks = 0;
    m_uClosedEnd = 0;
    m_bHasReplay = false;
  }
  m_bReplayRequested = false;
  m_bWeaponUsed = false;
  m_pCurrent->FreeBuffers();
}

void ReplayMan::AddEvent(int32_t iKind, float fX, float fY, int32_t iZarn, int32_t iAmount) {
  // Creature kills, damage and the weapons panel have recorders of their own.
  if (iKind == 6) QebAssertFailed("ReplayMan", __LINE__, "eEventType != ReplaySeg::kType_ZarnKilled");
  if (iKind == 7) QebAssertFailed("ReplayMan", __LINE__, "eEventType != ReplaySeg::kType_ZarnDamage");
  if (iKind == 11) QebAssertFailed("ReplayMan", __LINE__, "eEventType != ReplaySeg::kType_WeaponsPanel");
  if (FAILED(m_pCurrent->AddEvent(static_cast<uint32_t>(iKind), ReplayLogicalTime(0.0f), fX, fY,
                                   static_cast<uint32_t>(iZarn), 0, static_cast<uint32_t>(iAmount))))
    QebAssertFailed("ReplayMan", __LINE__, "the turn's event could not be recorded");
}

bool ReplayMan::StartInstantReplay(uint32_t) { return false; }

bool ReplayMan::RequestReplay() {
  if (m_bReplayRequested) return false;
  m_bReplayRequested = true;
  return true;
}

bool ReplayMan::EvaluateAutoReplay(uint32_t) {
  if (m_bAutoReplaysDisabled) return false;
  if (m_bReplayRequested) return true;
  bool bEnabled = false;
  if (MatchSpec::GetIsNetworkGame() || GameOptions::GetBool("Replay_EnableAutoReplays", bEnabled) != S_OK ||
      !bEnabled)
    return false;
  // A turn cut short would play another turn.
  const ReplaySeg& seg = *m_pCurrent;
  if (!seg.IsComplete()) return false;

  uint32_t auBlasted[kMaxZarnsPerRound] = {};
  int64_t aiDamage[kMaxZarnsPerRound] = {};
  bool abKilled[kMaxZarnsPerRound] = {};
  uint32_t uMaxTravel = 0, uKills = 0, uEliminations = 0;
  bool bMustReplay = false, bKilledCurrent = false;
  for (const ReplaySeg::Event* e = seg.GetEventsBegin(); e != seg.GetEventsEnd(); ++e) {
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
  bool bReplay = bKillsRule && uKills >= uMinKills;
  const uint32_t uBlastedLimit = static_cast<uint32_t>(static_cast<int64_t>(fBlasted * 1000.0f));
  for (uint32_t i = 0; i < kMaxZarnsPerRound; ++i) {
    if (bDamageRule && aiDamage[i] > iHighDamage) bReplay = true;
    if (bBlastedRule && abKilled[i] && auBlasted[i] > uBlastedLimit) bReplay = true;
  }
  if (uMaxTravel != 0) {
    float fTravel = 0.0f;
    int32_t iTravelDamage = 0;
    if (ReadReplayOption("Replay_WeaponTravelTheshold", fTravel, m_abOptionReported[3]) &&
        ReadReplayOption("Replay_WeaponTravelDamage", iTravelDamage, m_abOptionReported[4]) &&
        uMaxTravel >= static_cast<uint32_t>(static_cast<int64_t>(fTravel * 1000.0f)))
      for (uint32_t i = 0; i < kMaxZarnsPerRound; ++i)
        if (aiDamage[i] >= iTravelDamage) bReplay = true;
  }
  return bReplay || bKilledCurrent || bMustReplay || uEliminations > 0;
}

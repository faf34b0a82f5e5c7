#include "game/netplay/ReplayMan.h"

#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"

static const QebClassInfo s_ReplayManInfo = {
    "ReplayMan", 0, sizeof(ReplayMan), &CLSID_ReplayMan, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass ReplayMan::c_class(&s_ReplayManInfo, &Service::c_class, &QebCreateTracked<ReplayMan>,
                                 kCategoryService, nullptr);

namespace {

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

ReplayMan::ReplayMan() {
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
  m_Events.clear();
  m_uEventCount = 0;
}

void ReplayMan::AddEvent(int32_t iKind, float fX, float fY, int32_t iZarn, int32_t iAmount) {
  // Creature kills, damage and the weapons panel have recorders of their own.
  if (iKind == 6) QebAssertFailed("ReplayMan", __LINE__, "eEventType != ReplaySeg::kType_ZarnKilled");
  if (iKind == 7) QebAssertFailed("ReplayMan", __LINE__, "eEventType != ReplaySeg::kType_ZarnDamage");
  if (iKind == 11) QebAssertFailed("ReplayMan", __LINE__, "eEventType != ReplaySeg::kType_WeaponsPanel");
  ++m_uEventCount;
  if (m_Events.size() < kMaxEvents) m_Events.push_back({iKind, fX, fY, iZarn, iAmount});
}

bool ReplayMan::StartInstantReplay(uint32_t) { return false; }

bool ReplayMan::RequestReplay() {
  if (m_bReplayRequested) return false;
  m_bReplayRequested = true;
  return true;
}

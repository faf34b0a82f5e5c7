/*
 * Decides when the match clock may run during a network match and drives the repair of a
 * desynchronised state. A wait mode selects a step function; StepTimeControl calls it each time,
 * and it sets or clears the network hold. SetHold combines that hold with the bake hold, and on a
 * change between held and running calls the clock hooks and begins or ends the wait indicator. The
 * repair run works beside this and reaches the same wait mode and indicator through its hooks. All
 * of it is process-wide state: the clock hooks should be set before Init, which already uses them.
 */
#include "game/netplay/CNetSync.h"

#include "game/netplay/NetSetup.h"
#include "game/netplay/NetStats.h"
#include "game/netplay/NetSyncRepair.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/qebplatform/QebPlatformConfab.h"
#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xnet/IXAnalyticsManager.h"

// This unit's trace realm, registered at start-up.
QEB_PLATFORM_UNIT_REALM(g_NetSyncRealm, "NetSync", 5);

namespace CNetSyncState {

using StepFn = void (*)();

// fClockScale is 0 while any hold is set and 1 otherwise, and also serves as the record of the
// last state that SetHold compares against. pfnStep stays null until the wait mode first changes.
struct TimeControl {
  int32_t iWaitMode = CNetSync::kWait_Release;
  int32_t iFrameLimit = 0;
  int32_t aHolds[CNetSync::kNumHoldReasons] = {0, 0};
  float fClockScale = 1.0f;
  float fBackoff = 0.0f;
  float fResumeTime = 0.0f;
  StepFn pfnStep = nullptr;
  QebPlatform::Confab confab;
};

// uWaiters counts overlapping waits, so the indicator stays armed until the last of them ends or
// one end is forced.
struct Indicator {
  bool bEnabled = false;
  bool bArmed = false;
  bool bShown = false;
  uint32_t uWaiters = 0;
  float fAppearTime = 0.0f;
};

// The match's logical state as the repair compares and copies it: taken
// and restored at the end of the tick.
class GameSnapshot final : public NetSyncRepair::Snapshot {
 public:
  static constexpr uint16_t kFlags = 0xF80D;
  // Only queues the work; IsBusy stays true while it is pending, so the data should be read after
  // that.
  void Capture() override { m_Snapshot.QueueTake(kFlags); }
  bool IsBusy() const override { return m_Snapshot.IsPending(); }
  const uint8_t* GetData() const override { return m_Snapshot.GetSnapData(); }
  uint32_t GetSize() const override { return m_Snapshot.GetSnapSize(); }
  uint32_t GetDataHash() const override { return m_Snapshot.GetChecksumB(); }
  void Resize(uint32_t uSize) override { m_Snapshot.SetSnapSize(uSize); }
  void Write(uint32_t uOffset, const uint8_t* pData, uint32_t uLength) override {
    m_Snapshot.WriteSnapData(uOffset, pData, uLength);
  }
  void Restore() override { m_Snapshot.QueueRestore(); }

 private:
  DataSnapshot m_Snapshot;
};

// The analytics event of a repair's transfer, for the primary player, when
// the analytics manager and the lobby service are there.
void ReportDesyncs(const char* pszLabel) {
  IXAnalyticsManager* pAnalytics = QebHelp::GetAnalyticsManager(false);
  if (pAnalytics == nullptr || NetSetup::GetInstance() == nullptr) return;
  pAnalytics->SendEvent(NetSetup::GetPrimaryGamerCode(), pszLabel, "Desyncs", nullptr, -1);
}

// The repair gets plain function pointers, so its waits go through the same waiter count and wait
// modes as the time control.
NetSyncRepair::Hooks RepairHooks() {
  NetSyncRepair::Hooks hooks;
  hooks.pfnReportDesyncs = &ReportDesyncs;
  hooks.pfnSetWaitMode = &CNetSync::SetWaitMode;
  hooks.pfnBeginWait = &CNetSync::BeginWaitIndicator;
  hooks.pfnEndWait = &CNetSync::EndWaitIndicator;
  return hooks;
}

// Made on first use: the snapshot leaves the task manager's to-do list when
// it goes, so it lives for the whole process.
NetSyncRepair& RepairRun() {
  // The snapshot is made first because the repair run is built on a reference to it. Neither is
  // ever deleted.
  static GameSnapshot* s_pSnapshot = new GameSnapshot;
  static NetSyncRepair* s_pRun = new NetSyncRepair(*s_pSnapshot, RepairHooks());
  return *s_pRun;
}

// Kept apart from the repair run, so CNetSync::Reset leaves the count alone and only ResetAll
// clears it.
struct Repair {
  uint32_t uRuns = 0;
};

TimeControl g_Time;
Indicator g_Indicator;
Repair g_Repair;
CNetSync::ClockHooks g_ClockHooks;

void SetAppTimeScale(float fScale) {
  if (IXApplication* pApp = QebGetApplication()) pApp->SetTimeScale(fScale);
}

uint32_t CurrentLogicalFrame() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalFrame() : 0;
}

// Repeating the same hold on every step is harmless, since SetHold acts on the clock and indicator
// only when the combined state changes.
void StepRelease() { CNetSync::SetHold(CNetSync::kHold_Network, false); }
void StepHold() { CNetSync::SetHold(CNetSync::kHold_Network, true); }

// The receiving device's clock follows the event stream: it runs while an
// event of a later frame has arrived without a gap, and after a stall only
// once a growing backoff has passed since the stream went dry.
void StepThrottle() {
  const float fNow = QebGetTimeSeconds();
  // A limit equal to the current frame counts as dry: at frame 120 a limit of 120 holds, while 121
  // lets the clock run once fResumeTime has passed. Until then the hold stays as it was.
  if (g_Time.iFrameLimit > static_cast<int32_t>(CurrentLogicalFrame())) {
    if (fNow >= g_Time.fResumeTime) CNetSync::SetHold(CNetSync::kHold_Network, false);
    return;
  }
  // The backoff grows only on the step that turns running into held, so one long stall adds a
  // single kBackoffStep. The test has to come before SetHold, which would hide that change.
  if (g_Time.aHolds[CNetSync::kHold_Network] == 0) {
    g_Time.fBackoff += CNetSync::kBackoffStep;
    if (g_Time.fBackoff > CNetSync::kMaxBackoff) g_Time.fBackoff = CNetSync::kMaxBackoff;
  }
  CNetSync::SetHold(CNetSync::kHold_Network, true);
  // Moved on by every dry step, so the pause is measured from the last dry step rather than from
  // the start of the stall.
  g_Time.fResumeTime = fNow + g_Time.fBackoff;
}

}  // namespace CNetSyncState

using namespace CNetSyncState;

void CNetSync::SetClockHooks(const ClockHooks& hooks) { g_ClockHooks = hooks; }

void CNetSync::Init(const QebPlatform::Confab& confab) {
  // Both holds are cleared directly first, so the SetHold below finds nothing held and restarts a
  // clock that an earlier bake hold had stopped, even when the wait mode is already kWait_Release.
  g_Time.aHolds[kHold_Network] = 0;
  g_Time.aHolds[kHold_Bake] = 0;
  if (g_Time.iWaitMode != kWait_Release) SetWaitMode(kWait_Release);
  SetHold(kHold_Network, false);
  if (g_ClockHooks.pfnSetPauseMode != nullptr) g_ClockHooks.pfnSetPauseMode(0);
  EnableWaitIndicator(true);
  g_Time.confab = confab;
  g_Time.fBackoff = 0.0f;
  g_Time.fResumeTime = 0.0f;
}

void CNetSync::Shutdown() {
  g_Time.confab.Release();
  // Clears the network hold through the mode change. A bake hold is not touched here; the next
  // Init clears it.
  if (g_Time.iWaitMode != kWait_Release) SetWaitMode(kWait_Release);
  if (g_ClockHooks.pfnSetPauseMode != nullptr) g_ClockHooks.pfnSetPauseMode(1);
  EnableWaitIndicator(false);
}

void CNetSync::SetWaitMode(int32_t iMode) {
  // Setting the current mode again changes nothing, so the frame limit and backoff gathered so far
  // survive.
  if (iMode == g_Time.iWaitMode) return;
  g_Time.iWaitMode = iMode;
  // A limit from the former mode does not carry over. In kWait_RemoteTurn a limit of 0 is never
  // above the current frame, so the clock is held at the first step unless SetFrameLimit has
  // supplied a later frame.
  g_Time.iFrameLimit = 0;
  switch (iMode) {
    case kWait_Release:
      SetHold(kHold_Network, false);
      g_Time.pfnStep = &StepRelease;
      break;
    // Neither turn mode touches the hold here; the next step does. The backoff starts from zero,
    // so stalls of an earlier turn do not lengthen the pauses of this one.
    case kWait_LocalTurn:
    case kWait_RemoteTurn:
      g_Time.fBackoff = 0.0f;
      g_Time.fResumeTime = 0.0f;
      g_Time.pfnStep = iMode == kWait_LocalTurn ? &StepRelease : &StepThrottle;
      break;
    case kWait_TurnOver:
      g_Time.pfnStep = &StepRelease;
      break;
    case kWait_Hold:
      // Holds at once instead of waiting for the next step.
      SetHold(kHold_Network, true);
      g_Time.pfnStep = &StepHold;
      break;
    default:
      QEB_ASSERT(iMode >= kWait_Release && iMode <= kWait_Hold);
      break;
  }
}

int32_t CNetSync::GetWaitMode() { return g_Time.iWaitMode; }

void CNetSync::SetHold(int32_t iReason, bool bOn) {
  QEB_ASSERT(iReason >= 0 && iReason < kNumHoldReasons);
  if (iReason < 0 || iReason >= kNumHoldReasons) return;
  g_Time.aHolds[iReason] = bOn ? 1 : 0;
  // The clock runs only when both reasons are clear. With both set, releasing the network hold
  // leaves bHeld true, so nothing resumes until the bake hold goes too.
  const bool bHeld = g_Time.aHolds[kHold_Network] != 0 || g_Time.aHolds[kHold_Bake] != 0;
  // fClockScale still holds the state before this call, so each branch runs only on a change. That
  // keeps the indicator's begin and end calls paired.
  if (!bHeld && g_Time.fClockScale == 0.0f) {
    // Without a pfnIsPaused hook the clock is taken to be paused. The indicator's wait ends
    // whether or not the resume hook runs.
    if (g_ClockHooks.pfnResume != nullptr &&
        (g_ClockHooks.pfnIsPaused == nullptr || g_ClockHooks.pfnIsPaused()))
      g_ClockHooks.pfnResume();
    EndWaitIndicator(false);
  } else if (bHeld && g_Time.fClockScale != 0.0f) {
    if (g_ClockHooks.pfnPause != nullptr) g_ClockHooks.pfnPause();
    BeginWaitIndicator(false);
  }
  g_Time.fClockScale = bHeld ? 0.0f : 1.0f;
  // Holding stops the match's clock, never the engine's.
  SetAppTimeScale(1.0f);
}

bool CNetSync::IsHeld(int32_t iReason) {
  return iReason >= 0 && iReason < kNumHoldReasons && g_Time.aHolds[iReason] != 0;
}

float CNetSync::GetClockScale() { return g_Time.fClockScale; }

bool CNetSync::SetFrameLimit(int32_t iFrame) {
  // Stored even when it is lower than before. The result is also true for the current frame
  // itself, though StepThrottle needs a later one to release the clock.
  g_Time.iFrameLimit = iFrame;
  return iFrame >= static_cast<int32_t>(CurrentLogicalFrame());
}

int32_t CNetSync::GetFrameLimit() { return g_Time.iFrameLimit; }
float CNetSync::GetBackoff() { return g_Time.fBackoff; }

void CNetSync::StepTimeControl() {
  if (g_Time.confab.IsValid() && TaskMan::GetInstance() != nullptr && g_Time.pfnStep != nullptr)
    g_Time.pfnStep();
  // Runs after the step, so a hold changed in this step is already reflected, and runs without a
  // confab too, so the repair's waits can be shown.
  UpdateWaitIndicator();
}

void CNetSync::BeginWaitIndicator(bool bImmediate) {
  const float fNow = QebGetTimeSeconds();
  ++g_Indicator.uWaiters;
  // Only the first waiter starts the delay. Later ones leave the time alone, unless an immediate
  // one asks for the indicator now.
  if (g_Indicator.uWaiters == 1) {
    g_Indicator.bArmed = true;
    g_Indicator.fAppearTime = bImmediate ? fNow : fNow + kIndicatorDelay;
  } else if (bImmediate && g_Indicator.bArmed) {
    g_Indicator.fAppearTime = fNow;
  }
}

void CNetSync::EndWaitIndicator(bool bForce) {
  // The check keeps the count from wrapping below zero when a waiter ends after a forced end has
  // already cleared it.
  if (g_Indicator.uWaiters > 0) --g_Indicator.uWaiters;
  if (g_Indicator.uWaiters == 0 || bForce) {
    g_Indicator.uWaiters = 0;
    g_Indicator.bArmed = false;
    g_Indicator.bShown = false;
  }
}

void CNetSync::UpdateWaitIndicator() {
  g_Indicator.bShown =
      g_Indicator.bEnabled && g_Indicator.bArmed && QebGetTimeSeconds() >= g_Indicator.fAppearTime;
}

void CNetSync::EnableWaitIndicator(bool bEnabled) {
  g_Indicator.bEnabled = bEnabled;
  // Hides it at once but keeps the waiters and the armed state, so a wait still going on can show
  // again after re-enabling.
  if (!bEnabled) g_Indicator.bShown = false;
}

bool CNetSync::IsWaitIndicatorShown() { return g_Indicator.bShown; }
bool CNetSync::IsWaitIndicatorArmed() { return g_Indicator.bArmed; }
uint32_t CNetSync::GetWaitIndicatorWaiters() { return g_Indicator.uWaiters; }

void CNetSync::Start(const QebPlatform::Confab& confab, bool bAuthority) {
  // The statistics are told before the repair starts, and are skipped when there is no instance.
  if (NetStats* pStats = NetStats::GetInstance()) pStats->OnStartNetSync();
  RepairRun().Start(confab, bAuthority);
  ++g_Repair.uRuns;
}

void CNetSync::Update() { RepairRun().Update(); }

bool CNetSync::IsIdle() { return RepairRun().IsIdle(); }

void CNetSync::Reset() { RepairRun().Reset(); }

uint32_t CNetSync::GetBribe() { return RepairRun().GetBribe(); }
uint32_t CNetSync::GetRunsStarted() { return g_Repair.uRuns; }

void CNetSync::ResetAll() {
  // These assignments call no clock hooks, and g_ClockHooks itself is kept. With pfnStep null
  // again, StepTimeControl only updates the indicator until a wait mode is set.
  g_Time = TimeControl();
  g_Indicator = Indicator();
  g_Repair = Repair();
  RepairRun().Reset();
}

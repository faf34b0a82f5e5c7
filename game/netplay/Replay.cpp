#include "game/netplay/Replay.h"

#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/ReplayMan.h"
#include "game/render/FadeMan.h"
#include "game/tasktree/DataSnapshot.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"

namespace Replay {

namespace {

using StepFn = void (*)();

struct State {
  StepFn pump = nullptr;
  uint32_t uStep = 0;
  uint32_t uTeamPeep = kNoPeep;
  uint32_t uTempPeep = kNoPeep;
  bool bActive = false;
  bool bClockHeld = false;
  bool bPlaybackStarted = false;
  bool bSkipRequested = false;
  uint32_t uCountdown = 0;
  float fDeadline = 0.0f;
  // When the last fade was asked for: a fade that no graphical update ever
  // runs (no display) still counts as done a while after its length.
  float fFadeStart = 0.0f;
  // The logical frame the match stands at while the sequence holds it: the
  // one the pre-replay snapshot is of, and the one it is put back to.
  uint32_t uHeldFrame = 0;
};

State g;
DataSnapshot g_PreReplay;
// Taken once the match is put back, to tell whether it is the match as it
// was: the two checksums must agree.
DataSnapshot g_Verify;
float (*g_pfnClock)() = nullptr;

constexpr const char* kStepNames[kStepCount + 1] = {
    "Idle",  "Capture", "BeginPlayback", "Settle",      "FadeIn",  "Hold",
    "Release", "Watch", "WaitSkip",      "FadeOut", "EndPlayback", "Restore", "Finish"};
constexpr float kFadeGrace = 1.0f;

float Now() { return g_pfnClock != nullptr ? g_pfnClock() : QebGetTimeSeconds(); }

void HoldClock() {
  if (g.bClockHeld) return;
  g.bClockHeld = true;
  InGameHelper::SetPaused(true);
}

void ReleaseClock() {
  if (!g.bClockHeld) return;
  g.bClockHeld = false;
  InGameHelper::SetPaused(false);
}

void StartFade(float fFromAlpha, float fToAlpha) {
  g.fFadeStart = Now();
  FadeMan* pFade = FadeMan::GetInstance();
  if (pFade == nullptr) return;
  const float afFrom[4] = {0.0f, 0.0f, 0.0f, fFromAlpha};
  const float afTo[4] = {0.0f, 0.0f, 0.0f, fToAlpha};
  pFade->StartFade(afFrom, afTo, kFadeSeconds, FadeMan::kFadeLayer);
}
void FadeToBlack() { StartFade(0.0f, 1.0f); }
void FadeToClear() { StartFade(1.0f, 0.0f); }

bool IsFadeDone() {
  const FadeMan* pFade = FadeMan::GetInstance();
  return pFade == nullptr || pFade->IsIdle() || Now() - g.fFadeStart > kFadeSeconds + kFadeGrace;
}

void SetInGameFlag(bool bSet) {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->SetInGameShown(bSet);
}

void Resync() {
  if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->RequestResync();
}

uint32_t LogicalFrame() {
  const TaskMan* pTasks = TaskMan::GetInstance();
  return pTasks != nullptr ? pTasks->GetLogicalFrame() : 0;
}

bool IsPlayingBack() {
  const ReplayMan* pReplay = ReplayMan::GetInstance();
  return pReplay != nullptr && pReplay->IsPlayingBack();
}

void EndPlayback() {
  if (ReplayMan* pReplay = ReplayMan::GetInstance(); pReplay != nullptr && pReplay->IsPlayingBack())
    pReplay->EndTurn();
}

void DropTempPeep() {
  if (g.uTempPeep != kNoPeep && UserMan::IsPeepActive(g.uTempPeep)) UserMan::RemovePeep(g.uTempPeep);
  g.uTempPeep = kNoPeep;
}

void StepCapture();
void StepBeginPlayback();
void StepSettle();
void StepFadeIn();
void StepHold();
void StepRelease();
void StepWatch();
void StepWaitSkip();
void StepFadeOut();
void StepEndPlayback();
void StepRestore();
void StepFinish();

void MoveTo(uint32_t uStep, StepFn pfnStep) {
  g.uStep = uStep;
  g.pump = pfnStep;
  GameApp::Log(20, "Replay", "Replay: step %u %s", uStep, kStepNames[uStep]);
}

void StepCapture() {
  g.uHeldFrame = LogicalFrame();
  InGameHelper::LockInGameMenu();
  SetInGameFlag(false);
  if (!g_PreReplay.QueueTake(kSnapshotFlags))
    QebAssertFailed("Replay", __LINE__, "the match state before the replay could not be queued for capture");
  FadeToBlack();
  MoveTo(2, &StepBeginPlayback);
}

void StepBeginPlayback() {
  if (!IsFadeDone() || g_PreReplay.IsPending()) return;
  Resync();
  if (g.uTempPeep == kNoPeep || !UserMan::IsPeepActive(g.uTempPeep)) g.uTempPeep = UserMan::CreateTempPeep();
  if (g.uTempPeep == UserMan::kInvalidPeep) g.uTempPeep = kNoPeep;
  // The viewer uses the team's own controls.
  if (g.uTempPeep != kNoPeep && UserMan::IsPeepActive(g.uTeamPeep))
    UserMan::CopyBindingsToGuest(g.uTeamPeep, g.uTempPeep);
  if (ReplayMan* pReplay = ReplayMan::GetInstance()) pReplay->Begin(0, ReplayMan::kMode_Playback);
  g.bPlaybackStarted = true;
  if (TaskMan* pTasks = TaskMan::GetInstance()) pTasks->SetGraphicalUpdateAll(1);
  g.uCountdown = 2;
  MoveTo(3, &StepSettle);
}

void StepSettle() {
  if (!IsPlayingBack() && !g.bSkipRequested && ReplayMan::GetInstance() != nullptr) return;
  if (g.uCountdown > 0) {
    if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->GetDestructionManager().m_bLogicTicked = 1;
    --g.uCountdown;
    return;
  }
  FadeToClear();
  MoveTo(4, &StepFadeIn);
}

void StepFadeIn() {
  if (!IsFadeDone()) return;
  g.fDeadline = Now() + kHoldSeconds;
  MoveTo(5, &StepHold);
}

void StepHold() {
  if (Now() < g.fDeadline) return;
  MoveTo(6, &StepRelease);
}

void StepRelease() {
  ReleaseClock();
  MoveTo(7, &StepWatch);
}

// Whether the viewer ends the replay in this tick: by a press or an
// interrupt, or, while a match replay plays, where its recording's viewer
// did.
bool IsCutShort() {
  // (An interrupt is taken either way: a match replay's is dropped.)
  ReplayMan* pReplay = ReplayMan::GetInstance();
  const bool bInterrupted = pReplay != nullptr && pReplay->TakeInterrupt();
  ReplayFileMan* pFile = ReplayFileMan::GetInstance();
  if (pFile != nullptr && pFile->GetMode() == ReplayFileMan::eMode::kPlayback)
    return pFile->TakeReplayCut(g.uHeldFrame, LogicalFrame());
  const bool bPressed = g.uTempPeep != kNoPeep && UserMan::IsPeepActive(g.uTempPeep) &&
                        UserMan::IsPeepAnyInput(g.uTempPeep, true);
  return bPressed || bInterrupted;
}

void StepWatch() {
  const bool bEnded = g.bSkipRequested || !IsPlayingBack();
  if (!bEnded && !IsCutShort()) return;
  if (!bEnded) {
    // Cut short: the replay stops here (the fade out would let it run on
    // for as long as the fade takes, which no recording can repeat), and a
    // match being recorded keeps where.
    HoldClock();
    if (ReplayFileMan* pFile = ReplayFileMan::GetInstance())
      pFile->RecordReplayCut(g.uHeldFrame, LogicalFrame());
  }
  g.bSkipRequested = true;
  MoveTo(8, &StepWaitSkip);
}

void StepWaitSkip() {
  if (!g.bSkipRequested) return;
  MoveTo(9, &StepFadeOut);
}

void StepFadeOut() {
  FadeToBlack();
  g.bSkipRequested = false;
  MoveTo(10, &StepEndPlayback);
}

void StepEndPlayback() {
  if (!IsFadeDone()) return;
  if (g.bPlaybackStarted) {
    g.bPlaybackStarted = false;
    EndPlayback();
  }
  DropTempPeep();
  HoldClock();
  if (!g_PreReplay.QueueRestore())
    QebAssertFailed("Replay", __LINE__, "the match state before the replay could not be queued for restore");
  MoveTo(11, &StepRestore);
}

void StepRestore() {
  if (g_PreReplay.IsPending()) return;
  Resync();
  // The land damage put back would be drawn again at the next unpaused
  // tick: it is handed over now, so that the land is whole again before the
  // check.
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->UpdateDestruction();
  // The clock stays held until the check is taken: what is taken at the end
  // of this tick is the state just put back, paused as it was when it was
  // captured.
  if (g_PreReplay.IsValid()) g_Verify.QueueTake(kSnapshotFlags);
  FadeToClear();
  MoveTo(12, &StepFinish);
}

void StepFinish() {
  if (!IsFadeDone() || g_Verify.IsPending()) return;
  if (g_PreReplay.IsValid() && g_Verify.IsValid()) {
    if (g_Verify.GetChecksumB() == g_PreReplay.GetChecksumB())
      GameApp::Log(20, "Replay", "Replay: the match is put back as it was before the replay (state checksum %08x)",
                   g_PreReplay.GetChecksumB());
    else
      GameApp::Log(20, "Replay",
                   "Replay: the match put back differs from the match before the replay (state checksum %08x, "
                   "before it %08x)",
                   g_Verify.GetChecksumB(), g_PreReplay.GetChecksumB());
  }
  g_Verify.SetSnapSize(0);
  g_Verify.SetLandSize(0);
  FadeMan* pFade = FadeMan::GetInstance();
  if (pFade != nullptr) pFade->FinishCurrentFade();
  InGameHelper::UnlockInGameMenu();
  SetInGameFlag(true);
  ReleaseClock();
  g_PreReplay.SetSnapSize(0);
  g_PreReplay.SetLandSize(0);
  if (g.bPlaybackStarted) {
    g.bPlaybackStarted = false;
    EndPlayback();
    DropTempPeep();
  }
  if (pFade != nullptr) pFade->FinishCurrentFade();
  g.pump = nullptr;
  g.uStep = 0;
  g.bActive = false;
  g.bSkipRequested = false;
  GameApp::Log(20, "Replay", "Replay: idle");
}

}  // namespace

void Start(uint32_t uTeamPeep) {
  if (g.pump != nullptr) {
    QebAssertFailed("Replay", __LINE__, "g_pump == 0");
    return;
  }
  g.uTeamPeep = uTeamPeep;
  HoldClock();
  g.bActive = true;
  MoveTo(1, &StepCapture);
}

bool IsActive() { return g.bActive; }

bool IsMatchSetBack() { return g.uStep >= 3 && g.uStep <= 10; }

void Skip() {
  if (g.bSkipRequested) return;
  g.bSkipRequested = true;
  HoldClock();
  if (g.pump == nullptr) g.bActive = false;
  EndPlayback();
}

bool Pump() {
  if (g.pump != nullptr) g.pump();
  return !g.bClockHeld;
}

bool PumpStep(float, float) { return !Pump(); }

uint32_t GetStep() { return g.uStep; }
const char* GetStepName(uint32_t uStep) { return uStep <= kStepCount ? kStepNames[uStep] : "?"; }
bool IsClockHeld() { return g.bClockHeld; }
bool IsSkipRequested() { return g.bSkipRequested; }
bool IsPlaybackStarted() { return g.bPlaybackStarted; }
uint32_t GetTempPeep() { return g.uTempPeep; }
uint32_t GetHeldFrame() { return g.uHeldFrame; }
DataSnapshot& GetPreReplaySnapshot() { return g_PreReplay; }
void SetClock(float (*pfnClock)()) { g_pfnClock = pfnClock; }

void Abort() {
  EndPlayback();
  DropTempPeep();
  ReleaseClock();
  // Steps 2 to 12 run with the menu locked and the in-game flag off.
  if (g.uStep >= 2) {
    InGameHelper::UnlockInGameMenu();
    SetInGameFlag(true);
  }
  g_PreReplay.SetSnapSize(0);
  g_PreReplay.SetLandSize(0);
  g_Verify.SetSnapSize(0);
  g_Verify.SetLandSize(0);
  g = State();
}

}  // namespace Replay

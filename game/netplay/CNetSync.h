// The lock-step layer's time control and state repair.
//
// Time control decides, tick by tick, whether this device's in-game clock
// may run. Two hold reasons (0 network timing, 1 baking) pause the in-game
// clock while either is held; the engine's time scale stays 1.0, so only
// the match stands still. The wait modes set how reason 0 follows the
// network: 0 released, 1 released (local turn), 2 throttled to the event
// stream (remote turn), 3 released, 4 held.
//
// State repair runs between turns of a network match over the match's
// confab (NetSyncRepair): the devices compare their snapshots' summaries
// and copy the elected master's differing blocks. A run with nobody to
// compare with ends at once, and so does one whose confab stops running.
//
// Logic thread only; all state is per process.
#pragma once

#include <cstdint>

namespace QebPlatform {
class Confab;
}

namespace CNetSync {

enum WaitMode : int32_t {
  kWait_Release = 0,
  kWait_LocalTurn = 1,
  kWait_RemoteTurn = 2,
  kWait_TurnOver = 3,
  kWait_Hold = 4,
};
enum HoldReason : int32_t {
  kHold_Network = 0,
  kHold_Bake = 1,
  kNumHoldReasons = 2,
};
// The backoff of the throttle grows by this much per stall, to this cap.
inline constexpr float kBackoffStep = 0.1f;
inline constexpr float kMaxBackoff = 0.5f;
// The network-wait indicator appears this long after its first waiter.
inline constexpr float kIndicatorDelay = 0.5f;

// The in-game clock that a hold pauses. The program installs the in-game
// time's pause and resume at start-up; without hooks a hold only changes
// the clock scale.
struct ClockHooks {
  void (*pfnPause)() = nullptr;
  void (*pfnResume)() = nullptr;
  bool (*pfnIsPaused)() = nullptr;
  // The in-game clock's pause mode (0 partial, 1 full).
  void (*pfnSetPauseMode)(int32_t iMode) = nullptr;
};
void SetClockHooks(const ClockHooks& hooks);

// -- Time control ---------------------------------------------------------------
void Init(const QebPlatform::Confab& confab);
void Shutdown();
void SetWaitMode(int32_t iMode);
int32_t GetWaitMode();
void SetHold(int32_t iReason, bool bOn);
bool IsHeld(int32_t iReason);
// 1.0 while the clock runs, 0.0 while a reason holds it.
float GetClockScale();
// True when the limit is not below the current logical frame.
bool SetFrameLimit(int32_t iFrame);
int32_t GetFrameLimit();
float GetBackoff();
// Every tick, from the network game's update: runs the wait mode's step
// while a match object is watched and the game task manager exists, then
// updates the wait indicator.
void StepTimeControl();

// -- Network-wait indicator ----------------------------------------------------------
void BeginWaitIndicator(bool bImmediate);
void EndWaitIndicator(bool bForce);
void UpdateWaitIndicator();
void EnableWaitIndicator(bool bEnabled);
bool IsWaitIndicatorShown();
bool IsWaitIndicatorArmed();
uint32_t GetWaitIndicatorWaiters();

// -- State repair -----------------------------------------------------------------
void Start(const QebPlatform::Confab& confab, bool bAuthority);
void Update();
bool IsIdle();
void Reset();
uint32_t GetBribe();
uint32_t GetRunsStarted();

// Back to the state of a program that never played a network match (the
// clock hooks stay).
void ResetAll();

}  // namespace CNetSync

/*
 * Keeps the interface flags that gate the in-game menu and carry requests from the match flow to
 * the scene, and passes pause and fast-forward calls on to InGameTime. The state is file-wide and
 * has no locking of its own. Requests stay raised until a clear call takes them down.
 */
#include "game/equipment/InGameHelper.h"

#include "game/app/GameState.h"
#include "game/app/InGameTime.h"
#include "qeb/xbase/QebAssert.h"

namespace {

// Program-wide interface state (outside the logical state: it only gates the
// in-game menu and chooses display names).
int32_t g_InGameMenuLock = 0;
bool g_bRoundEnded = false;
bool g_bRoundState2 = false;
bool g_bEndMatchRequested = false;
bool g_bGameMenuRequested = false;
bool g_bPlatformMenuRequested = false;

// Also false while no GameState instance exists.
bool InMatch() {
  const GameState* pState = GameState::GetInstance();
  return pState != nullptr && pState->IsCurrentState(kGameState_InMatch);
}

}  // namespace

namespace InGameHelper {

bool IsPaused() { return InGameTime::IsPaused(); }

void SetPaused(bool bPaused) {
  if (bPaused)
    InGameTime::Pause();
  else
    InGameTime::Unpause();
}

bool IsFastForwarding() { return InGameTime::GetFastRefs() > 0; }

float GetFastForwardScale() { return InGameTime::GetFastSpeed(); }

void SetFastForward(bool bFast) {
  if (bFast)
    InGameTime::StartFast();
  else
    InGameTime::StopFast();
}

void RequestMenuFromGame() {
  g_bGameMenuRequested = true;
  g_bPlatformMenuRequested = false;
}

void OnPlatformSignOut() {
  // Returning here leaves a menu request from the game standing; only an accepted sign-out
  // replaces it.
  if (!InMatch()) return;
  g_bPlatformMenuRequested = true;
  g_bGameMenuRequested = false;
}

bool IsGameMenuRequested() { return g_bGameMenuRequested; }
bool IsPlatformMenuRequested() { return g_bPlatformMenuRequested; }

void ClearMenuRequests() {
  g_bGameMenuRequested = false;
  g_bPlatformMenuRequested = false;
}

void ResetMenuRequests() { ClearMenuRequests(); }

void LockInGameMenu() { ++g_InGameMenuLock; }

void UnlockInGameMenu() {
  // Tested before the decrement, so the count never becomes negative. Going from 2 to 1 still
  // leaves the menu locked.
  if (g_InGameMenuLock - 1 < 0) {
    QebAssertFailed("InGameHelper", __LINE__, "g_InGameMenuLock >= 0");
    g_InGameMenuLock = 0;
    return;
  }
  --g_InGameMenuLock;
}

int32_t GetInGameMenuLockCount() { return g_InGameMenuLock; }
bool IsInGameMenuLocked() { return g_InGameMenuLock > 0; }

void OnRoundStart() {
  // Assigned, not incremented: locks left from the previous round are dropped, and one unlock
  // opens the menu.
  g_InGameMenuLock = 1;
  g_bRoundEnded = false;
  g_bRoundState2 = false;
}

void OnRoundEnd() {
  g_bRoundEnded = true;
  g_bRoundState2 = false;
}

void ClearRoundState() {
  g_bRoundEnded = false;
  g_bRoundState2 = false;
}

bool IsRoundEnded() { return g_bRoundEnded; }
bool IsRoundStateSet() { return g_bRoundState2; }

void RequestEndMatch() {
  // Outside a match the request is dropped, not kept for the next match.
  if (InMatch()) g_bEndMatchRequested = true;
}

bool IsEndMatchRequested() { return g_bEndMatchRequested; }

void ClearEndMatchRequest() { g_bEndMatchRequested = false; }

}  // namespace InGameHelper

// The in-game interface's helper: the pause wrappers, the in-game menu lock
// and the round state that the match flow sets.
//
// The fast-forward wrappers lie over the in-game clock's fast-running
// requests. Two one-shot requests ask the main-game scene to open the
// in-game menu: one raised by the game flow, one by a platform sign-out;
// each clears the other, and the scene takes both once per update.
//
// The menu lock is a count: the round logic takes it at the start of a
// round (OnRoundStart sets it to 1) and releases it once the round is open;
// it takes it again when the round has ended. A count that would go below
// 0 is reported and stays at 0.
#pragma once

#include <cstdint>

namespace InGameHelper {

// The in-game clock's pause query, Pause and Unpause.
bool IsPaused();
void SetPaused(bool bPaused);

// The in-game clock's fast-running requests: true adds one, false drops one;
// the time scale is the fast-forward scale from the first and 1.0 after the
// last.
bool IsFastForwarding();
float GetFastForwardScale();
void SetFastForward(bool bFast);

// The game's menu request, raised at points of the match flow.
void RequestMenuFromGame();
// A player signed out of the platform: in a match, the platform's menu
// request; elsewhere nothing.
void OnPlatformSignOut();
bool IsGameMenuRequested();
bool IsPlatformMenuRequested();
void ClearMenuRequests();
// Both requests cleared at the start of a round.
void ResetMenuRequests();

void LockInGameMenu();
void UnlockInGameMenu();
int32_t GetInGameMenuLockCount();
bool IsInGameMenuLocked();

// Menu lock 1, both round flags cleared.
void OnRoundStart();
// The round-ended flag set, the second round flag cleared.
void OnRoundEnd();
void ClearRoundState();
bool IsRoundEnded();
bool IsRoundStateSet();

// The end-match request: raised only while the game is in a match (a player
// of the running match signed out of the platform); the main-game scene
// takes it and leaves the match as its quit does, then clears it.
void RequestEndMatch();
bool IsEndMatchRequested();
void ClearEndMatchRequest();

}  // namespace InGameHelper

// The front end's shared flags: plain bytes through which one part of the
// front end hands a request to another across ticks. One side raises a
// flag, the side that acts on it clears it. Logic tick only.
#pragma once

#include <cstdint>

// A match could not be entered or has been left: the home scene resumes.
extern bool gUICB_bHomeResume;
// The random landscape loading scene could not have its level.
extern bool gUICB_bLoadingScreenError;
// The outcome of the last match-entry check; raised again once a match has
// been left.
extern bool g_bMatchEntryAllowed;
// How the last match was left: 0 plain, 1 still host of the same online
// lobby, 2 a quick-match session goes on.
extern int32_t gUICB_LeaveMatchState;
// The online state was reset (or a match was left).
extern bool g_bOnlineResetDone;
// The wait-for-game-to-quit scene is up: the home scene waits.
extern bool gUICB_bWaitingForGameToQuit;
// The last network operation of the front end succeeded.
extern bool gUICB_bNetOperationSucceeded;
// The results scene's quit menu has started its prompt.
extern bool gUICB_bResultsFlag;
// An online lobby was created from the front end.
extern bool gUICB_bLobbyCreated;
// The next connection check serves an accepted invitation / asks for
// leaderboard access (the network connection dialog reads and clears them).
extern bool gUICB_bConnectionCheckForInvite;
extern bool gUICB_bConnectionCheckForLeaderboards;
// Requests the home scene acts on while it is shown: the platform's user
// selector, a save of the profiles, the customisation tab, a fade in (the
// credits were left), a restart of the random landscape generation.
extern bool gUICB_bUserSelectorRequested;
extern bool gUICB_bSaveRequested;
extern bool gUICB_bOpenCustomisation;
extern bool gUICB_bHomeFadeRequested;
extern bool gUICB_bResetRandomGenerator;
// The controller remap list is to be refreshed / its menu's value copied
// into the home scene.
extern bool g_bRefreshControlsList;
extern bool g_bFocusControlsMenu;

// One of the in-match HUD's dismantle buttons has the focus (a craft
// button clears it).
extern bool g_bDismantleSelected;

namespace UICB_SharedFlags {
// Every flag back to its start value (program start, tests).
void Reset();
}  // namespace UICB_SharedFlags

/*
 * Defines the shared front-end flags with their start values and offers one function that puts
 * them all back.
 */
#include "game/uicallbacks/UICB_SharedFlags.h"

bool gUICB_bHomeResume = false;
bool gUICB_bLoadingScreenError = false;
bool g_bMatchEntryAllowed = false;
int32_t gUICB_LeaveMatchState = 0;
bool g_bOnlineResetDone = false;
bool gUICB_bWaitingForGameToQuit = false;
bool gUICB_bNetOperationSucceeded = false;
bool gUICB_bResultsFlag = false;
bool gUICB_bLobbyCreated = false;
bool gUICB_bConnectionCheckForInvite = false;
bool gUICB_bConnectionCheckForLeaderboards = false;
bool gUICB_bUserSelectorRequested = false;
bool gUICB_bSaveRequested = false;
bool gUICB_bOpenCustomisation = false;
bool gUICB_bHomeFadeRequested = false;
bool gUICB_bResetRandomGenerator = false;
bool g_bRefreshControlsList = false;
bool g_bFocusControlsMenu = false;
bool g_bDismantleSelected = false;

// Repeats the start value of each definition above by hand. A new flag needs a line in both
// places, or it would keep its old value through a reset.
void UICB_SharedFlags::Reset() {
  gUICB_bHomeResume = false;
  gUICB_bLoadingScreenError = false;
  g_bMatchEntryAllowed = false;
  gUICB_LeaveMatchState = 0;
  g_bOnlineResetDone = false;
  gUICB_bWaitingForGameToQuit = false;
  gUICB_bNetOperationSucceeded = false;
  gUICB_bResultsFlag = false;
  gUICB_bLobbyCreated = false;
  gUICB_bConnectionCheckForInvite = false;
  gUICB_bConnectionCheckForLeaderboards = false;
  gUICB_bUserSelectorRequested = false;
  gUICB_bSaveRequested = false;
  gUICB_bOpenCustomisation = false;
  gUICB_bHomeFadeRequested = false;
  gUICB_bResetRandomGenerator = false;
  g_bRefreshControlsList = false;
  g_bFocusControlsMenu = false;
  g_bDismantleSelected = false;
}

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
}

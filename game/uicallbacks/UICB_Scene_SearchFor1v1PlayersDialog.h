// The dialog that searches for one opponent in a ranked match (the
// network game type 1, the quick-match request "NumPlayers2" and
// "SchemeBeginner"): it waits for the rank service when that is still
// loading, runs the lobby service's ranked search and, once the session has
// its two rivals, sets the match up: the session's master takes the
// built-in "Pro" scheme, draws a random landscape and publishes its seed in
// lobby option 54, both ready up (the ready requests sent again every 3 s),
// the master sends "EnterGame" and both rebuild the landscape from the seed
// before "MNU_Master"'s "ON USER 4" leads into the match. The matchmaking
// status's "RestartMatchMaking", and a session lost while waiting for
// "EnterGame", start the search over; failures play ShowSearchError's
// events. Times count the dialog's logic updates (60 a second), as seconds
// of that count. Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_Search1v1PlayersDialogData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;      // "MNU_Master"
  cVI2_2DP* m_pNetworkMessage = nullptr;  // "TXT_NetworkMessage"
  cVI2_2DP* m_pCancelButton = nullptr;    // "BTN_Cancel"
  int32_t m_iState = 0;                   // 0 to 13
  int32_t m_iResult = 0;                  // the network setup's last result
  // When the ready message is sent again (seconds of the dialog's update
  // count); no time has been set before the first search.
  float m_fResendTime = -1.0f;
  uint32_t m_uTicks = 0;  // the dialog's updates
};
extern UICB_Search1v1PlayersDialogData gUICB_Search1v1PlayersDialog_DATA;

namespace UICB_Scene_SearchFor1v1PlayersDialog {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0054u;
enum State : int32_t {
  kState_Start = 0,
  kState_Request = 1,
  kState_Searching = 2,
  kState_Failed = 3,
  kState_Restart = 4,
  kState_WaitRank = 5,
  kState_Host = 6,
  kState_HostWaits = 7,
  kState_HostStarts = 8,
  kState_Client = 9,
  kState_ClientReady = 10,
  kState_WaitEnter = 11,
  kState_Generating = 12,
  kState_Done = 13,
};
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
int OnLeave(cVI2_2DP* pCaller);
// Every member null or 0 (the resend time too) and the state 0.
void Reset();
void StartMasterEvent(int32_t iType);
void StartNetworkMessage(int32_t iType);
// -15 "ON USER 6", -8 "ON USER 2", -2 "ON USER 3", -1 "ON USER 1", any
// other "ON USER 5".
void ShowSearchError(int32_t iResult);
void SetClientTeam();
void SendReady(bool bResend);
// The game's confab has exactly two rivals.
bool HasTwoRivals();
}  // namespace UICB_Scene_SearchFor1v1PlayersDialog

void UICallback_Search1v1PlayersDialog_Host_Set_RandomLandscape();
void UICallback_Search1v1PlayersDialog_Host_Get_RandomLandscape();

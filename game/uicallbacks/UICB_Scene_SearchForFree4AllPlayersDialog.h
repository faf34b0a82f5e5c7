// The dialog that searches for a free-for-all match of four: it runs the
// lobby service's four-player search and, once it has ended well
// ("MNU_Master"'s "ON USER 5") and two seconds have passed, sets the match
// up: the session's master puts the built-in "Pro" scheme and a random
// landscape into the lobby's options (table 0: options 4, 7, 5, 6, 9, 8)
// and readies itself once every other player has stood ready for more than
// three seconds; the others take their first saved team, ready up and, at
// the master's start, build the landscape the options describe.
// "MNU_Master"'s "ON USER 4" tells that the landscape is built; failures
// play ShowSearchError's events. Times count the dialog's logic updates (60
// a second), as seconds of that count. Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_SearchFree4AllPlayersDialogData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;    // "MNU_Master"
  cVI2_2DP* m_pCancelButton = nullptr;  // "BTN_Cancel"
  int32_t m_iState = 0;                 // 0 to 11
  int32_t m_iResult = 0;
  // Seconds of the dialog's update count.
  float m_fStartTime = 0.0f;
  float m_fReadyDeadline = 0.0f;
  uint32_t m_uTicks = 0;           // the dialog's updates
  uint32_t m_uResendDeadline = 0;  // in updates: the next resend of the ready requests
};
extern UICB_SearchFree4AllPlayersDialogData gUICB_SearchFree4AllPlayersDialog_DATA;

namespace UICB_Scene_SearchForFree4AllPlayersDialog {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE005Bu;
enum State : int32_t {
  kState_Start = 0,
  kState_Search = 1,
  kState_Searching = 2,
  kState_Failed = 3,
  kState_Found = 4,
  kState_Host = 5,
  kState_HostWaits = 6,
  kState_Client = 7,
  kState_ClientReady = 8,
  kState_ClientWaits = 9,
  kState_Generating = 10,
  kState_Done = 11,
  // The search is cancelled and starts again once the lobby service is idle.
  kState_Restart = 12,
};
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
// Every member null or 0 and the state 0.
void Reset();
void StartMasterEvent(int32_t iType);
// -8 "ON USER 2", -2 "ON USER 3", any other "ON USER 1".
void ShowSearchError(int32_t iResult);
void SetClientTeam();
}  // namespace UICB_Scene_SearchForFree4AllPlayersDialog

void UICallback_SearchFree4AllPlayersDialog_Host_Set_RandomLandscape();
void UICallback_SearchFree4AllPlayersDialog_Rival_Get_RandomLandscape();

// The matchmaking search scene: on screen while the game looks for an
// online match, ranked (search mode 1) or unranked (2: the player count and
// scheme of the quick-match request; 3: a quick match on the beginner
// scheme). It starts the search, follows the matchmaking status the lobby
// service keeps receiving and tells its progress by its message text's
// events: "ON USER 1" the search runs, "ON USER 2" fewer slots are in use,
// "ON USER 3" the matching is complete. Once the service reports the match
// complete and every found player is a rival of the session, the session's
// master chooses the scheme and a random landscape and publishes the
// landscape's seed in lobby option 54, every member readies up, the master
// sends "EnterGame", and every member rebuilds the same landscape from the
// seed before "MNU_Master"'s "ON USER 5" leads into the match. Failures
// play the master menu's events of ShowSearchError.
//
// Times count the scene's logic updates (60 a second). Logic pass of the
// UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_MatchmakingSearchOptionsData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;  // "MNU_Master"
  int32_t m_iState = 0;               // 0 to 13
  int32_t m_iResult = 0;              // the lobby service's last result, or -2 set here
  cVI2_2DP* m_pCancelButton = nullptr;    // "BTN_Cancel"
  bool m_bMatchingShown = false;          // the message text shows the matching complete
  uint32_t m_uLastSlotCount = 0;          // player entries in use at the last look
  cVI2_2DP* m_pNetworkMessage = nullptr;  // "TXT_NetworkMessage"
  // The player's cancel left an idle session: once the lobby service is
  // idle again the search ends as cancelled (the leave clears its result).
  bool m_bLeftByCancel = false;
  // The scene's updates since it was entered; the update after which the
  // ready requests go to every rival again (kept by Reset).
  uint32_t m_uTicks = 0;
  uint32_t m_uReadyDeadline = 0;
};
extern UICB_MatchmakingSearchOptionsData gUICB_MatchmakingSearchOptions_DATA;

namespace UICB_Scene_XboxUnrankedSearchOptions {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0095u;
enum State : int32_t {
  kState_Start = 0,
  kState_BeginSearch = 1,
  kState_Searching = 2,
  kState_Error = 3,
  kState_Restart = 4,
  kState_WaitRank = 5,
  kState_MasterSetUp = 6,
  kState_MasterReadyUp = 7,
  kState_MasterEnter = 8,
  kState_MemberTeam = 9,
  kState_MemberReady = 10,
  kState_WaitEnterGame = 11,
  kState_Entering = 12,
  kState_Done = 13,
};
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
int OnLeave(cVI2_2DP* pCaller);
// Every member null, 0 or false; the ready deadline keeps its value.
void Reset();
void StartMasterEvent(int32_t iType);
void StartNetworkMessage(int32_t iType);
// -15 "ON USER 6", -8 "ON USER 2", -2 "ON USER 3" (each with its analytics
// error), -1 "ON USER 1", any other "ON USER 5".
void ShowSearchError(int32_t iResult);
void SendReady(bool bResend);
void SetClientTeam();
}  // namespace UICB_Scene_XboxUnrankedSearchOptions

void UICallback_Matchmaking_Host_Set_RandomLandscape();
void UICallback_Matchmaking_Host_Get_RandomLandscape();

// The dialog shown while a quick match is searched for: it starts the lobby
// service's quick match with the built-in "Intermediate" scheme in the
// lobby's options, waits for the search to end and tells the outcome by an
// event of its "MNU_Master" menu: "ON USER 1" once a match was found and at
// least 2 s have passed since the search began (the online lobby takes
// over), or the search error's event. The matchmaking status's
// "RestartMatchMaking" cancels the running search and starts it over once
// the service is idle; the dialog's cancel button stops the search. Times
// count the dialog's logic updates (60 a second). Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_RFlowScene;

struct UICB_SearchQuickMatchPlayersDialogData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;    // "MNU_Master"
  cVI2_2DP* m_pCancelButton = nullptr;  // "BTN_Cancel"
  int32_t m_iState = 0;                 // 0 to 6
  int32_t m_iResult = 0;                // the lobby service's last result
  // The dialog's updates since it was entered, and the update at which the
  // search began.
  uint32_t m_uTicks = 0;
  uint32_t m_uStartTick = 0;
};
extern UICB_SearchQuickMatchPlayersDialogData gUICB_SearchQuickMatchPlayersDialog_DATA;

namespace UICB_Scene_SearchForQuickMatchPlayersDialog {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE005Cu;
inline constexpr uint32_t kTicksPerSecond = 60;
// Success is shown no earlier than this after the search began.
inline constexpr uint32_t kShowSuccessTicks = 2 * kTicksPerSecond;
// The master menu's outcome events: "ON USER 1" (found, and every failure
// the dialog does not tell apart), "ON USER 2" (nobody found), "ON USER 3"
// (a network error).
inline constexpr cVI2_SceneNeed kNeeds[] = {{"MNU_Master", UICB_SceneSupport::kEvent_User1},
                                            {"MNU_Master", UICB_SceneSupport::kEvent_User2},
                                            {"MNU_Master", UICB_SceneSupport::kEvent_User3}};
enum State : int32_t {
  kState_Start = 0,
  kState_StartSearch = 1,
  kState_Searching = 2,
  kState_Failed = 3,
  kState_Found = 4,
  kState_Done = 5,
  kState_Restart = 6,
};
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
// Every member null or 0 and the state 0.
void Reset();
// Starts event type n of the master menu when it has it.
void StartMasterEvent(int32_t iType);
// The master menu's event for a failed search's result: -8 "ON USER 2",
// -2 "ON USER 3", any other "ON USER 1".
void ShowSearchError(int32_t iResult);
}  // namespace UICB_Scene_SearchForQuickMatchPlayersDialog

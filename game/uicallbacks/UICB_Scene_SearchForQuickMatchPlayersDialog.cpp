/*
 * Drives the search as a state machine that moves on by at most one state per update: ask for the
 * match, wait until the service is no longer busy, then play the outcome. Route hands the scene's
 * messages to OnEnter, which looks up the menu and the button, to OnUpdate, which runs the states,
 * and to OnExit, which clears everything. They all work on one global data struct, so a single
 * dialog of this kind can run at a time.
 */
#include "game/uicallbacks/UICB_Scene_SearchForQuickMatchPlayersDialog.h"

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_MatchmakingSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_SearchQuickMatchPlayersDialogData gUICB_SearchQuickMatchPlayersDialog_DATA;

namespace UICB_Scene_SearchForQuickMatchPlayersDialog {

namespace {

cVI2_2DP* FocusedItem() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  return p2D ? p2D->GetNavigation().GetFocusedItem() : nullptr;
}

}  // namespace

void Reset() { gUICB_SearchQuickMatchPlayersDialog_DATA = UICB_SearchQuickMatchPlayersDialogData(); }

void StartMasterEvent(int32_t iType) {
  UICB_SceneSupport::StartEvent(gUICB_SearchQuickMatchPlayersDialog_DATA.m_pMasterMenu, iType);
}

// The fallback "ON USER 1" is also the event of a found match; in this dialog gUICB_bLobbyCreated
// is set on the success path alone.
void ShowSearchError(int32_t iResult) {
  if (iResult == -8)
    StartMasterEvent(UICB_SceneSupport::kEvent_User2);
  else if (iResult == -2)
    StartMasterEvent(UICB_SceneSupport::kEvent_User3);
  else
    StartMasterEvent(UICB_SceneSupport::kEvent_User1);
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_SearchQuickMatchPlayersDialogData& data = gUICB_SearchQuickMatchPlayersDialog_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pMasterMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Master",
      "gUICB_SearchQuickMatchPlayersDialog_DATA.m_pMasterMenu && \"Missing MNU_Master from CreateNetworkGameDialog "
      "Screen\"");
  data.m_pCancelButton = UICB_SceneSupport::FindElement(
      data.m_pScene, "BTN_Cancel",
      "gUICB_SearchQuickMatchPlayersDialog_DATA.m_pCancelButton && \"Missing BTN_Cancel from "
      "CreateNetworkGameDialog Screen\"");
  return 1;
}

// OnEnter clears nothing itself: this reset is what lets the next visit begin at state 0 with an
// update count of 0.
int OnExit(cVI2_2DP* /*pCaller*/) {
  Reset();
  return 1;
}

int OnUpdate(cVI2_2DP* pCaller) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 1;
  UICB_SearchQuickMatchPlayersDialogData& data = gUICB_SearchQuickMatchPlayersDialog_DATA;
  ++data.m_uTicks;
  // The button is tested for null before the comparison, as a missing button would otherwise equal
  // an absent focus. The state stays as it is: kState_Searching sees the cancelled search end and
  // reads its result.
  if (UICB_SceneSupport::GetLastInputCode() == 11 && data.m_pCancelButton && FocusedItem() == data.m_pCancelButton &&
      pNet->IsBusy()) {
    QebPrintf("SearchForQuickMatchPlayersDialog: the search is cancelled\n");
    pNet->RequestCancel();
  }
  // Dropped on every update, used or not, so that one press cannot cancel a later search.
  UICB_SceneSupport::SetLastInputCode(0);
  switch (data.m_iState) {
    case kState_Start:
      // The count was raised just above, so on a fresh entry this stores 1 and a found match is
      // told at update 121 (1 + 120) or later.
      data.m_uStartTick = data.m_uTicks;
      data.m_iState = kState_StartSearch;
      break;
    case kState_StartSearch:
      // The search is asked for once; a service that refuses it (already
      // busy) is waited out by the next state like any other end.
      pNet->StartQuickMatch();
      pNet->SetOptionsFromScheme(SchemeMan::GetIntermediateScheme());
      data.m_iState = kState_Searching;
      break;
    case kState_Searching:
      if (!pNet->IsBusy()) {
        data.m_iResult = pNet->GetLastResult();
        data.m_iState = data.m_iResult == 0 ? kState_Found : kState_Failed;
        QebPrintf("SearchForQuickMatchPlayersDialog: the search ended with %d\n", data.m_iResult);
      }
      // Tested after the end of the search, so that a restart wins over a result read in the same
      // update: the state set above is overwritten and no outcome is played.
      if (pNet->GetLobbyState().RestartMatchMaking == 1) {
        pNet->RequestCancel();
        data.m_iState = kState_Restart;
      }
      break;
    case kState_Failed:
      ShowSearchError(data.m_iResult);
      data.m_iState = kState_Done;
      break;
    case kState_Found:
      if (data.m_uTicks >= data.m_uStartTick + kShowSuccessTicks) {
        StartMasterEvent(UICB_SceneSupport::kEvent_User1);
        gUICB_bLobbyCreated = true;
        data.m_iState = kState_Done;
      }
      break;
    case kState_Restart:
      // The dialog starts over on the same scene; its update count goes on.
      UICB_MatchmakingSupport::RestartOnceIdle(pNet->IsBusy(), data, kState_Start, [] { Reset(); },
                                               [pCaller] { OnEnter(pCaller); });
      break;
    // kState_Done ends up here: the outcome event has been started once and nothing more happens
    // until the scene is left or resumed.
    default:
      break;
  }
  return 1;
}

}  // namespace UICB_Scene_SearchForQuickMatchPlayersDialog

namespace UICBInterface_ALL_SCENE {
int UICallback_SearchQuickMatchPlayersDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{
      .pfnEnter = &UICB_Scene_SearchForQuickMatchPlayersDialog::OnEnter,
      .pfnUpdate = &UICB_Scene_SearchForQuickMatchPlayersDialog::OnUpdate,
      .pfnExit = &UICB_Scene_SearchForQuickMatchPlayersDialog::OnExit,
      .pfnResume = [](cVI2_2DP*) {
        // A resume searches anew but keeps the found elements and the update count; kState_Start
        // takes a new start tick, so the two seconds are counted afresh.
        gUICB_SearchQuickMatchPlayersDialog_DATA.m_iState = UICB_Scene_SearchForQuickMatchPlayersDialog::kState_Start;
        return 1;
      }};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

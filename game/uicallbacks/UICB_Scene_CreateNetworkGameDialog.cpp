/*
 * Creates an online lobby through a small state machine that handles one state per update.
 * UICallback_CreateNetworkGameDialog routes the scene's messages: enter stores the caller and
 * finds the items, update runs the states, and exit puts the shared data back to its defaults. The
 * usual path is Entered, RequestHost, WaitCreation, then Created or Failed, then Idle. The outcome
 * goes to the home scene through gUICB_bNetOperationSucceeded and to this dialog's own menu as an
 * event.
 */
#include "game/uicallbacks/UICB_Scene_CreateNetworkGameDialog.h"

#include <vector>

#include "common/ui/cVI2_2DSystem.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_OnlineLobbySupport.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/world/RLGRules.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_CreateNetworkGameDialogData gUICB_CreateNetworkGameDialog_DATA;

namespace {

// The lobby service hosts the public online lobby; it refuses while another
// lobby operation runs.
bool CreateLobbyStartHost(NetSetup& setup) { return setup.HostPublicLobby(); }
int32_t CreateLobbyLastError(const NetSetup& setup) { return setup.GetErrorCode(); }

UICB_Scene_CreateNetworkGameDialog::LobbyHooks g_CreateLobbyHooks{&CreateLobbyStartHost, &CreateLobbyLastError};

cVI2_2DP* CreateLobbyItemUnderPointer() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  return p2D ? p2D->m_pItemUnderPointer : nullptr;
}

}  // namespace

namespace UICB_Scene_CreateNetworkGameDialog {

// Each hook is replaced on its own, and a null member brings back the game's own function. A
// default-made LobbyHooks therefore restores both, and OnUpdate can call the pointers without a
// null test.
void SetLobbyHooks(const LobbyHooks& hooks) {
  g_CreateLobbyHooks.pfnStartHostLobby = hooks.pfnStartHostLobby ? hooks.pfnStartHostLobby : &CreateLobbyStartHost;
  g_CreateLobbyHooks.pfnGetLastResult = hooks.pfnGetLastResult ? hooks.pfnGetLastResult : &CreateLobbyLastError;
}

// This also puts m_iState back to 0, kState_Entered. OnEnter does not set the state, so without
// the reset on exit a second visit would begin in Idle and never ask for a lobby.
void Reset() { gUICB_CreateNetworkGameDialog_DATA = UICB_CreateNetworkGameDialogData(); }

void ApplyNewLobbyOptions(NetSetup& setup) {
  setup.SetCurrentOptionList(0);
  // Without any scheme loaded there is nothing to take the options from.
  if (SchemeMan::GetNumSchemes() > 0) setup.SetOptionsFromScheme(SchemeMan::CopyScheme(0));
  // The rolled rules are written after the scheme, so where both touch the same option the rules
  // stand.
  RLGRules rules;
  rules.Randomise();
  // Size and buildings are set after the roll, so that Randomise cannot replace them.
  rules.SetWorldSize(2);
  rules.SetWorldBuildings(true);
  setup.SetCurrentOptionList(0);
  UICB_OnlineLobbySupport::WriteOptionsFromRules(setup, rules);
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_CreateNetworkGameDialogData& data = gUICB_CreateNetworkGameDialog_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pMasterMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Master",
      "gUICB_CreateNetworkGameDialog_DATA.m_pMasterMenu && \"Missing MNU_Master from CreateNetworkGameDialog Screen\"");
  data.m_pCancelButton = UICB_SceneSupport::FindElement(
      data.m_pScene, "BTN_Cancel",
      "gUICB_CreateNetworkGameDialog_DATA.m_pCancelButton && \"Missing BTN_Cancel from CreateNetworkGameDialog "
      "Screen\"");
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pNet) return 1;
  UICB_CreateNetworkGameDialogData& data = gUICB_CreateNetworkGameDialog_DATA;
  // The press has to be read before the input code is cleared below. It counts only while the
  // service is busy; the switch then already sees the cancelled state in this same update.
  if (UICB_SceneSupport::GetLastInputCode() == 11 && data.m_pCancelButton && CreateLobbyItemUnderPointer() == data.m_pCancelButton &&
      pNet->IsBusy()) {
    pNet->RequestCancel();
    UICB_SceneSupport::SetPrimaryGamerInvolved(1, false);
    data.m_iState = kState_Cancelled;
  }
  UICB_SceneSupport::SetLastInputCode(0);
  switch (data.m_iState) {
    case kState_Entered:
      data.m_iState = kState_RequestHost;
      break;
    case kState_RequestHost:
      // When the service refuses, the state stays as it is and the request is made again on the
      // next update.
      if (g_CreateLobbyHooks.pfnStartHostLobby(*pNet)) data.m_iState = kState_WaitCreation;
      break;
    case kState_WaitCreation:
      if (pNet->IsBusy()) break;
      // The result is read only once the service is no longer busy: 0 leads to Created, any other
      // value to Failed.
      data.m_iState = g_CreateLobbyHooks.pfnGetLastResult(*pNet) != 0 ? kState_Failed : kState_Created;
      break;
    case kState_Failed:
      data.m_iState = kState_Idle;
      gUICB_bNetOperationSucceeded = false;
      UICB_SceneSupport::StartEvent(data.m_pMasterMenu, UICB_SceneSupport::kEvent_User2);
      break;
    case kState_Created:
      // The success steps run once: rolled again on every update, the
      // host would broadcast new options each tick.
      UICB_SceneSupport::StartEvent(data.m_pMasterMenu, UICB_SceneSupport::kEvent_User1);
      // The home scene's OnUpdate takes this flag down and starts the event of its online lobby
      // menu.
      gUICB_bNetOperationSucceeded = true;
      ApplyNewLobbyOptions(*pNet);
      data.m_iState = kState_Idle;
      break;
    case kState_Cancelled:
      if (!pNet->IsBusy()) UICB_SceneSupport::StartEvent(data.m_pMasterMenu, UICB_SceneSupport::kEvent_User1);
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace UICB_Scene_CreateNetworkGameDialog

namespace UICBInterface_ALL_SCENE {
int UICallback_CreateNetworkGameDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_CreateNetworkGameDialog::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_CreateNetworkGameDialog::OnUpdate,
                                                         .pfnExit = [](cVI2_2DP*) {
                                                           UICB_Scene_CreateNetworkGameDialog::Reset();
                                                           return 1;
                                                         }};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

/*
 * Finds an opponent for a ranked two-player match and carries both devices into it, as a state
 * machine that OnUpdate steps once per scene update. The request may first wait for rank data,
 * then the search is polled until the players are there, and the device goes on as host or as
 * client. Both paths meet in kState_WaitEnter, where the enter-game message leads to building the
 * landscape and then to the event that enters the match. Errors pass through kState_Failed to a
 * shown message, and restarts lead back to kState_Start. One global struct holds the state, the
 * found menu items and the tick count that serves as clock.
 */
#include "game/uicallbacks/UICB_Scene_SearchFor1v1PlayersDialog.h"

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_MatchmakingSupport.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_Search1v1PlayersDialogData gUICB_Search1v1PlayersDialog_DATA;

namespace UICB_Scene_SearchFor1v1PlayersDialog {

namespace {

namespace Support = UICB_MatchmakingSupport;
using UICB_SceneSupport::kEvent_User1;
using UICB_SceneSupport::kEvent_User2;
using UICB_SceneSupport::kEvent_User3;
using UICB_SceneSupport::kEvent_User4;
using UICB_SceneSupport::kEvent_User5;
using UICB_SceneSupport::kEvent_User6;

UICB_Search1v1PlayersDialogData& Data() { return gUICB_Search1v1PlayersDialog_DATA; }

// Seconds by counted updates, not by the wall clock: updates that OnUpdate returns from early do
// not advance it.
float Now() { return static_cast<float>(Data().m_uTicks) / static_cast<float>(Support::kTicksPerSecond); }

cVI2_2DP* FocusedItem() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  return p2D ? p2D->GetNavigation().GetFocusedItem() : nullptr;
}

// The ready requests, every rival's again once the resend time has passed.
void ResendStep() {
  UICB_Search1v1PlayersDialogData& data = Data();
  // A request sent at 10 s sets the resend time to 13 s; the first update past that resends and
  // moves the time on by 3 s. The updates in between still call SendReady, with false.
  const bool bResend = Now() > data.m_fResendTime;
  if (bResend) data.m_fResendTime = Now() + 3.0f;
  SendReady(bResend);
}

void StartSearch(NetSetup& net) {
  // A search that does not start leaves the state alone, so the calling state tries again on the
  // next update.
  if (net.StartRankedSearch()) Data().m_iState = kState_Searching;
}

void Request(NetSetup& net) {
  net.SetNetGameType(1);
  uint8_t request[NetSetup::kQuickMatchRequestSize] = {};
  request[0] = 1;  // "NumPlayers2"
  request[4] = 1;  // "SchemeBeginner"
  net.SetQuickMatchAttributes(request);
  NetRank* pRank = NetRank::GetInstance();
  if (pRank && !pRank->IsReady()) {
    // A refresh already under way is not asked for twice.
    if (!pRank->IsBusy()) pRank->RequestRefresh();
    Data().m_iState = kState_WaitRank;
    return;
  }
  StartSearch(net);
}

void Searching(NetSetup& net) {
  UICB_Search1v1PlayersDialogData& data = Data();
  // The result is read only once the net is idle. Idle without an error but with the wrong number
  // of players changes nothing, and the next update looks again.
  if (!net.IsBusy()) {
    data.m_iResult = net.GetLastResult();
    if (data.m_iResult != 0) {
      data.m_iState = kState_Failed;
    } else if (HasTwoRivals()) {
      Support::CloseConfabToRoaming();
      net.SetReadyToAcceptTeamData(false);
      data.m_iState = NetSetup::IsSessionMaster() ? kState_Host : kState_Client;
      QebPrintf("Search1v1PlayersDialog: the opponent is found; this device is the %s\n",
                data.m_iState == kState_Host ? "master" : "member");
    }
  }
  // Tested last on purpose of order: a restart replaces a failure or a host or client role chosen
  // earlier in the same update.
  if (net.GetLobbyState().RestartMatchMaking == 1) {
    net.RequestCancel();
    data.m_iState = kState_Restart;
  }
}

void HostSetUp(NetSetup& net) {
  net.SetCurrentOptionList(2);
  Support::ChooseMatchScheme(net);
  // The generator is held while the landscape is set; kState_HostWaits lets it run again from the
  // next update on.
  if (RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance()) pGenerator->SetPaused(true);
  UICallback_Search1v1PlayersDialog_Host_Set_RandomLandscape();
  Data().m_fResendTime = Now() + 3.0f;
  SendReady(false);
  Data().m_iState = kState_HostWaits;
}

// Host and client both wait here, repeating their ready requests until the enter-game message
// arrives.
void WaitEnter(NetSetup& net) {
  UICB_Search1v1PlayersDialogData& data = Data();
  ResendStep();
  if (NetSetup::ReceiveEnterGame()) {
    UICallback_Search1v1PlayersDialog_Host_Get_RandomLandscape();
    data.m_iState = kState_Generating;
  }
  // A restart or a lost session wins over a message received in this same update, since it sets
  // the state last.
  if (net.GetLobbyState().RestartMatchMaking == 1 || !Support::IsConfabActive()) {
    Support::LeaveForRestart(net);
    data.m_iState = kState_Restart;
  }
}

void Generating(RandomLandscapeGenerator& generator) {
  UICB_Search1v1PlayersDialogData& data = Data();
  NetSetup::DiscardSessionStartMessages();
  generator.SetPaused(false);
  // True means the generator is still working, so the session is looked at only after the
  // landscape is built.
  if (generator.CheckGeneratorState()) return;
  if (Support::IsConfabActive()) {
    QebPrintf("Search1v1PlayersDialog: the landscape is built: the match is entered\n");
    StartMasterEvent(kEvent_User4);
    gRFlowSystem.m_bInterruptible = false;
    data.m_iState = kState_Done;
  } else {
    // The session was lost during the build; kState_Failed hands this code to ShowSearchError on
    // the next update.
    data.m_iResult = -2;
    data.m_iState = kState_Failed;
  }
}

}  // namespace

// The found menu items go too, so OnEnter has to look them up again before events can reach them.
void Reset() {
  Data() = UICB_Search1v1PlayersDialogData{};
  Data().m_fResendTime = 0.0f;
}

void StartMasterEvent(int32_t iType) { UICB_SceneSupport::StartEvent(Data().m_pMasterMenu, iType); }

void StartNetworkMessage(int32_t iType) { UICB_SceneSupport::StartEvent(Data().m_pNetworkMessage, iType); }

void ShowSearchError(int32_t iResult) {
  QebPrintf("Search1v1PlayersDialog: the search failed with %d\n", iResult);
  StartMasterEvent(Support::RankedSearchErrorEvent(iResult));
}

void SetClientTeam() { Support::SetLocalSlotTeam(Support::PrimaryUserTeam()); }

void SendReady(bool bResend) { Support::SendReady(bResend); }

// Exactly two: with a count of one or three the search goes on waiting.
bool HasTwoRivals() { return Support::CountConfabRivals() == 2; }

int OnEnter(cVI2_2DP* pCaller) {
  // Has to come before the caller and items are stored, or it would wipe them.
  Reset();
  UICB_Search1v1PlayersDialogData& data = Data();
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pNetworkMessage = UICB_SceneSupport::FindElement(
      data.m_pScene, "TXT_NetworkMessage",
      "gUICB_Search1v1PlayersDialog_DATA.m_pNetworkMessage && \"Missing TXT_NetworkMessage from XboxBrowse Screen\"");
  data.m_pMasterMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Master",
      "gUICB_Search1v1PlayersDialog_DATA.m_pMasterMenu && \"Missing MNU_Master from XboxBrowse Screen\"");
  data.m_pCancelButton = UICB_SceneSupport::FindElement(
      data.m_pScene, "BTN_Cancel",
      "gUICB_Search1v1PlayersDialog_DATA.m_pCancelButton && \"Missing BTN_Cancel from XboxBrowse Screen\"");
  // Drops a click left from before, which the first update could otherwise take for a cancel.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnLeave(cVI2_2DP* /*pCaller*/) {
  Data().m_iState = kState_Start;
  Support::LeaveSearchScene();
  return 1;
}

int OnExit(cVI2_2DP* pCaller) {
  Reset();
  return OnLeave(pCaller);
}

int OnUpdate(cVI2_2DP* pCaller) {
  NetSetup* pNet = NetSetup::GetInstance();
  // Without the net, the generator or the interface cache nothing moves: neither the clock nor the
  // state, and the input code is kept.
  if (!pNet) return 1;
  RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  if (!pGenerator || !NUI_Cache::GetInstance()) return 1;
  NetSetup& net = *pNet;
  UICB_Search1v1PlayersDialogData& data = Data();
  ++data.m_uTicks;
  if (!net.IsBusy()) net.PublishMatchStatus();
  // The button is tested for null first, so that a missing button does not match an empty focus.
  if (UICB_SceneSupport::GetLastInputCode() == 11 && data.m_pCancelButton && FocusedItem() == data.m_pCancelButton) {
    if (net.IsBusy()) {
      // While the net is busy with something other than a search, that work is left to run; only
      // the online involvement below is removed.
      if (net.GetSearchFlag()) {
        QebPrintf("Search1v1PlayersDialog: the search is cancelled\n");
        net.RequestCancel();
      }
    } else {
      QebPrintf("Search1v1PlayersDialog: cancelled: the session is left (reason 11)\n");
      net.StartLeaveSession(11);
    }
    Support::RemoveOnlineInvolvement();
  }
  UICB_SceneSupport::SetLastInputCode(0);
  switch (data.m_iState) {
    case kState_Start:
      Support::SetPartialMatch(0);
      StartNetworkMessage(kEvent_User1);
      data.m_iState = kState_Request;
      break;
    case kState_Request:
      Request(net);
      break;
    case kState_WaitRank: {
      const NetRank* pRank = NetRank::GetInstance();
      // Waits for the refresh to end, not for the rank to be ready, so a refresh that brought
      // nothing does not hold up the search.
      if (!pRank || !pRank->IsBusy()) StartSearch(net);
      break;
    }
    case kState_Searching:
      Searching(net);
      break;
    case kState_Failed:
      ShowSearchError(data.m_iResult);
      data.m_iState = kState_Done;
      break;
    case kState_Restart:
      // Re-entry uses this update's caller, captured by value, because Reset clears the struct
      // that holds the stored one.
      Support::RestartOnceIdle(net.IsBusy(), data, kState_Start, [] { Reset(); }, [pCaller] { OnEnter(pCaller); });
      break;
    case kState_Host:
      HostSetUp(net);
      break;
    case kState_HostWaits:
      if (net.IsReadyCountdownDone()) {
        QebPrintf("   ***********   all  ready     ******* \n");
        data.m_iState = kState_HostStarts;
      }
      ResendStep();
      pGenerator->SetPaused(false);
      break;
    case kState_HostStarts:
      // The state changes at once, so this is sent a single time; the host then waits for the
      // message just as the client does.
      NetSetup::SendEnterGame();
      QebPrintf("Search1v1PlayersDialog: \"EnterGame\" is sent\n");
      data.m_iState = kState_WaitEnter;
      break;
    case kState_Client:
      // The team is set one update before the client's first ready request.
      SetClientTeam();
      data.m_iState = kState_ClientReady;
      break;
    case kState_ClientReady:
      QebPrintf(" ******  Client   SendReady   \n");
      SendReady(false);
      data.m_fResendTime = Now() + 3.0f;
      data.m_iState = kState_WaitEnter;
      break;
    case kState_WaitEnter:
      WaitEnter(net);
      break;
    case kState_Generating:
      Generating(*pGenerator);
      break;
    // kState_Done rests here, so the error or the match entry is not started again.
    default:
      break;
  }
  return 1;
}

}  // namespace UICB_Scene_SearchFor1v1PlayersDialog

void UICallback_Search1v1PlayersDialog_Host_Set_RandomLandscape() {
  if (NetSetup* pNet = NetSetup::GetInstance())
    UICB_MatchmakingSupport::HostSetRandomLandscape(*pNet, "UICallback_Search1v1PlayersDialog_Host_Set_RandomLandscape");
}

void UICallback_Search1v1PlayersDialog_Host_Get_RandomLandscape() {
  if (NetSetup* pNet = NetSetup::GetInstance()) UICB_MatchmakingSupport::HostGetRandomLandscape(*pNet);
}

namespace UICBInterface_ALL_SCENE {
int UICallback_Search1v1PlayersDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  namespace Dialog = UICB_Scene_SearchFor1v1PlayersDialog;
  static constexpr UICB_SceneSupport::Handlers kHandlers{
      .pfnEnter = &Dialog::OnEnter,
      .pfnUpdate = &Dialog::OnUpdate,
      .pfnExit = &Dialog::OnExit,
      .pfnResume =
          [](cVI2_2DP*) {
            // Resuming searches anew without a Reset: the items found by OnEnter stay and the
            // clock runs on.
            gUICB_Search1v1PlayersDialog_DATA.m_iState = Dialog::kState_Start;
            return 1;
          },
      .pfnLeave = &Dialog::OnLeave};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

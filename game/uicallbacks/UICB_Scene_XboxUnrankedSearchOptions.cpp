/*
 * Drives an online search from start to match entry as a state machine that OnUpdate steps once
 * per logic update. One global struct holds the state, the scene's items and the tick counters,
 * and OnEnter clears it before looking the items up. Ranked and unranked searches differ only in
 * how BeginSearch starts them and meet again in Searching. From there the session's master runs
 * states 6, 7 and 8 and the other members 9 and 10, and both roles join in 11 and 12 to build the
 * landscape and enter. Errors and restarts leave this path through states 3 and 4.
 */
#include "game/uicallbacks/UICB_Scene_XboxUnrankedSearchOptions.h"

#include <cstdio>

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_Navigation.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/frontend/NUI_Cache.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetSetup.h"
#include "game/uicallbacks/UICB_MatchmakingSupport.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_MatchmakingSearchOptionsData gUICB_MatchmakingSearchOptions_DATA;

namespace UICB_Scene_XboxUnrankedSearchOptions {

namespace {

namespace Support = UICB_MatchmakingSupport;
using UICB_SceneSupport::kEvent_User1;
using UICB_SceneSupport::kEvent_User2;
using UICB_SceneSupport::kEvent_User3;
using UICB_SceneSupport::kEvent_User5;
using UICB_SceneSupport::kEvent_User6;

// Refers to the one global struct. Reset assigns into it in place, so a reference taken earlier in
// an update stays valid but sees the cleared values.
UICB_MatchmakingSearchOptionsData& Data() { return gUICB_MatchmakingSearchOptions_DATA; }

cVI2_2DP* FocusedItem() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  return p2D ? p2D->GetNavigation().GetFocusedItem() : nullptr;
}

// The request's bytes the analytics name.
constexpr uint32_t kRequest_TwoPlayers = 0;
constexpr uint32_t kRequest_FourPlayers = 1;
constexpr uint32_t kRequest_SixPlayers = 2;
// The scheme bytes are not adjacent: 4, 8 and 9. The activators QuickMatchByte4, 8 and 9 read the
// same bytes by plain number, so the indices have to change in both places.
constexpr uint32_t kRequest_Beginner = 4;
constexpr uint32_t kRequest_Intermediate = 8;
constexpr uint32_t kRequest_Pro = 9;

// A ranked search sends a single event, any other mode one for the player count and one for the
// scheme. The first byte set wins: with bytes 0 and 1 both set the event is "2PlayerSearch". If
// none is set, a "Missing" text is sent instead.
void SendStartAnalytics(const NetSetup& net) {
  if (net.GetNetGameType() == 1) {
    QebPrintf("MatchmakingSearch: the ranked search starts\n");
    Support::SendAnalyticsEvent("RankedSearch", "MatchmakingSearch", nullptr);
    return;
  }
  const uint8_t* pRequest = net.GetQuickMatchRequest();
  const char* pszPlayers = pRequest[kRequest_TwoPlayers]    ? "2PlayerSearch"
                           : pRequest[kRequest_FourPlayers] ? "4PlayerSearch"
                           : pRequest[kRequest_SixPlayers]  ? "6PlayerSearch"
                                                            : "matchmakingPlayersMissing";
  const char* pszScheme = pRequest[kRequest_Beginner]       ? "BeginnerSearched"
                          : pRequest[kRequest_Intermediate] ? "IntermediateSearched"
                          : pRequest[kRequest_Pro]          ? "ProSearched"
                                                            : "matchmakingSchemeMissing";
  QebPrintf("MatchmakingSearch: the search of mode %d starts: %s, %s\n", net.GetNetGameType(), pszPlayers, pszScheme);
  Support::SendAnalyticsEvent(pszPlayers, "MatchmakingSearch", "Online");
  Support::SendAnalyticsEvent(pszScheme, "MatchmakingSearch", "Online");
}

// The restart check of states 1 and 2.
void CheckRestart(NetSetup& net) {
  // Called last by both BeginSearch and Searching, so a restart request overrides whatever state
  // they have just chosen, an error or a complete match included.
  if (net.GetLobbyState().RestartMatchMaking != 1) return;
  net.RequestCancel();
  Data().m_iState = kState_Restart;
}

// A start that fails leaves the state at kState_BeginSearch, so it is tried again on the next
// update.
void BeginSearch(NetSetup& net) {
  UICB_MatchmakingSearchOptionsData& data = Data();
  switch (net.GetNetGameType()) {
    case 1: {
      NetRank* pRank = NetRank::GetInstance();
      // A ranked search needs the rank data first. A refresh is requested only if none is running,
      // and kState_WaitRank then takes over starting the search. Without a NetRank the search
      // starts directly.
      if (pRank && !pRank->IsReady()) {
        if (!pRank->IsBusy()) pRank->RequestRefresh();
        data.m_iState = kState_WaitRank;
      } else if (net.StartRankedSearch()) {
        data.m_iState = kState_Searching;
      }
      break;
    }
    case 2:
    case 3:
      net.SetCurrentOptionList(2);
      if (net.HostPublicLobby()) {
        // A matchmaking lobby keeps the host's options in table 2, where
        // option 54 carries the landscape's seed to the members.
        net.SetLobbyType(4);
        data.m_iState = kState_Searching;
      }
      break;
    default:
      QebAssertFailed(__FILE__, __LINE__, "false");
      break;
  }
  CheckRestart(net);
}

// Does three things in turn: keeps the message text in step with the matching, reads the service's
// result once it is idle, and follows the number of slots in use.
void Searching(NetSetup& net, const Support::StatusCounts& counts) {
  UICB_MatchmakingSearchOptionsData& data = Data();
  // Compared with m_bMatchingShown so that each message event starts only when the matching
  // changes, not on every update. If the matching was shown and is still complete, no branch
  // applies.
  const bool bComplete = net.GetLobbyState().MatchingComplete == 1;
  if (!data.m_bMatchingShown && !bComplete) {
    Support::SetPartialMatch(Support::PartialMatchFromCounts(counts));
  } else if (!data.m_bMatchingShown && bComplete) {
    Support::SetPartialMatch(0);
    Support::CloseConfabToRoaming();
    data.m_bMatchingShown = true;
    StartNetworkMessage(kEvent_User3);
  } else if (data.m_bMatchingShown && !bComplete) {
    // The matching fell apart after it was shown as complete, so the text goes back to the running
    // search and a later completion can be shown again.
    data.m_bMatchingShown = false;
    Support::SetPartialMatch(0);
    StartNetworkMessage(kEvent_User1);
    Support::SetPartialMatch(Support::PartialMatchFromCounts(counts));
  }
  // The result is read only while the service is idle. A result of 0 with the match not yet
  // complete changes nothing and the search goes on.
  if (!net.IsBusy()) {
    data.m_iResult = net.GetLastResult();
    // A session left by the player's cancel ends the search as cancelled:
    // the leave clears the service's result, and without this the dialog
    // would wait on the left session for ever.
    if (data.m_iResult == 0 && data.m_bLeftByCancel) data.m_iResult = NetSetup::kError_Cancelled;
    if (data.m_iResult != 0) {
      // An error is tested before completeness, so a search that failed never goes on to set up a
      // match.
      data.m_iState = kState_Error;
    } else if (counts.uFound == Support::CountConfabRivals() && bComplete) {
      Support::CloseConfabToRoaming();
      net.SetReadyToAcceptTeamData(false);
      // The roles part here: the master goes on to choose the scheme and landscape, a member only
      // sets its team and readies up.
      data.m_iState = NetSetup::IsSessionMaster() ? kState_MasterSetUp : kState_MemberTeam;
      QebPrintf("MatchmakingSearch: the match is complete with %u players; this device is the %s\n", counts.uFound,
                data.m_iState == kState_MasterSetUp ? "master" : "member");
    }
  }
  if (counts.uInUse != data.m_uLastSlotCount) {
    // Only a real reduction is announced. Going from 6 to 4 slots plays the event and sends
    // "ReducingSearchFrom6To4", while growth, a drop to 0 or a change after completion is just
    // remembered.
    if (counts.uInUse < data.m_uLastSlotCount && !data.m_bMatchingShown && counts.uInUse != 0) {
      StartNetworkMessage(kEvent_User2);
      char szText[64];
      // The longest text, with two ten-digit numbers, takes 40 characters and the terminator, so
      // 64 bytes are enough.
      std::snprintf(szText, sizeof szText, "ReducingSearchFrom%uTo%u", data.m_uLastSlotCount, counts.uInUse);
      Support::SendAnalyticsEvent(szText, "MatchmakingSearch", nullptr);
    }
    data.m_uLastSlotCount = counts.uInUse;
  }
  CheckRestart(net);
}

// Runs on each waiting update. The tick count and the deadline only decide whether SendReady is
// told to send again.
void ResendReady() {
  UICB_MatchmakingSearchOptionsData& data = Data();
  SendReady(Support::IsResendDue(data.m_uTicks, data.m_uReadyDeadline));
}

}  // namespace

void Reset() {
  // The tick count restarts at 0 while the old deadline survives. The stale value does no harm, as
  // kState_MasterSetUp and kState_MemberReady both set a new deadline before a state that calls
  // ResendReady is reached.
  const uint32_t uDeadline = Data().m_uReadyDeadline;
  Data() = UICB_MatchmakingSearchOptionsData();
  Data().m_uReadyDeadline = uDeadline;
}

void StartMasterEvent(int32_t iType) { UICB_SceneSupport::StartEvent(Data().m_pMasterMenu, iType); }

void StartNetworkMessage(int32_t iType) { UICB_SceneSupport::StartEvent(Data().m_pNetworkMessage, iType); }

// Only -15, -8 and -2 are reported to the analytics. The master menu's event is started for every
// result, and the ranked mapping serves the unranked searches as well.
void ShowSearchError(int32_t iResult) {
  QebPrintf("MatchmakingSearch: the search failed with %d\n", iResult);
  if (iResult == -15)
    Support::SendAnalyticsError("Matchmaking::Host Migration Failed.");
  else if (iResult == -8)
    Support::SendAnalyticsError("Matchmaking::No players found");
  else if (iResult == -2)
    Support::SendAnalyticsError("Matchmaking::Network error");
  StartMasterEvent(Support::RankedSearchErrorEvent(iResult));
}

void SendReady(bool bResend) { Support::SendReady(bResend); }

// Gives the local slot the primary user's team. The state machine calls it for a member just
// before that member readies up.
void SetClientTeam() { Support::SetLocalSlotTeam(Support::PrimaryUserTeam()); }

int OnEnter(cVI2_2DP* pCaller) {
  // Must come before the lookups below, since it would clear the pointers they store. It also sets
  // the state to kState_Start, which is what lets kState_Restart reuse this function to begin
  // again.
  Reset();
  UICB_MatchmakingSearchOptionsData& data = Data();
  UICB_SceneSupport::StoreCaller(data, pCaller);
  cVI2_2DScene* pScene = data.m_pScene;
  data.m_pMasterMenu = pScene ? pScene->FindItemByName("MNU_Master") : nullptr;
  data.m_pNetworkMessage = pScene ? pScene->FindItemByName("TXT_NetworkMessage") : nullptr;
  data.m_pCancelButton = pScene ? pScene->FindItemByName("BTN_Cancel") : nullptr;
  // A missing item is reported, but the scene is entered all the same.
  if (!data.m_pNetworkMessage)
    QebAssertFailed(__FILE__, __LINE__,
                    "gUICB_MatchmakingSearchOptions_DATA.m_pNetworkMessage && \"Missing TXT_NetworkMessage from XboxBrowse "
                    "Screen\"");
  if (!data.m_pMasterMenu)
    QebAssertFailed(__FILE__, __LINE__,
                    "gUICB_MatchmakingSearchOptions_DATA.m_pMasterMenu && \"Missing MNU_Master from XboxBrowse Screen\"");
  if (!data.m_pCancelButton)
    QebAssertFailed(__FILE__, __LINE__,
                    "gUICB_MatchmakingSearchOptions_DATA.m_pCancelButton && \"Missing BTN_Cancel from XboxBrowse Screen\"");
  // Drops an input made before the scene was entered, which OnUpdate could otherwise take for a
  // press of the cancel button.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

// Handles the player's cancel first and then runs exactly one state. A state set here takes effect
// on the next update, so a master's plain run takes the states 0, 1, 2, 6, 7, 8, 11, 12, 13 and a
// member's 0, 1, 2, 9, 10, 11, 12, 13.
int OnUpdate(cVI2_2DP* pCaller) {
  NetSetup* pNet = NetSetup::GetInstance();
  const Support::StatusCounts counts = Support::CountStatusPlayers(pNet);
  if (!pNet) return 0;
  // Without the generator or the cache the machine stands still: neither the state nor the tick
  // count moves.
  if (!RandomLandscapeGenerator::GetInstance() || !NUI_Cache::GetInstance()) return 1;
  NetSetup& net = *pNet;
  UICB_MatchmakingSearchOptionsData& data = Data();
  ++data.m_uTicks;
  if (!net.IsBusy()) net.PublishMatchStatus();
  // Input code 11 counts as a cancel only while the cancel button has the focus.
  if (UICB_SceneSupport::GetLastInputCode() == 11 && data.m_pCancelButton && FocusedItem() == data.m_pCancelButton) {
    // With the service idle there is no search to stop, so the session itself is left, and the
    // flag lets Searching turn the result 0 into a cancelled one. With a search running, the
    // service is asked to cancel it.
    if (!net.IsBusy()) {
      QebPrintf("MatchmakingSearch: cancelled: the session is left (reason 11)\n");
      net.StartLeaveSession(11);
      data.m_bLeftByCancel = true;
    } else if (net.GetSearchFlag()) {
      QebPrintf("MatchmakingSearch: the search is cancelled\n");
      net.RequestCancel();
    }
    Support::RemoveOnlineInvolvement();
  }
  // The code is consumed on every update, used or not, so one press cannot act twice.
  UICB_SceneSupport::SetLastInputCode(0);
  RandomLandscapeGenerator& generator = *RandomLandscapeGenerator::GetInstance();
  switch (data.m_iState) {
    case kState_Start:
      data.m_iState = kState_BeginSearch;
      data.m_bMatchingShown = false;
      data.m_uLastSlotCount = counts.uFound;
      Support::SetPartialMatch(0);
      StartNetworkMessage(kEvent_User1);
      SendStartAnalytics(net);
      break;
    case kState_BeginSearch:
      BeginSearch(net);
      break;
    case kState_Searching:
      Searching(net, counts);
      break;
    case kState_Error:
      ShowSearchError(data.m_iResult);
      data.m_iState = kState_Done;
      break;
    case kState_Restart:
      // Resets and re-enters the scene through the two callbacks, with the same caller. The
      // analytics error goes out only when the helper returns true, not on each update spent
      // waiting.
      if (Support::RestartOnceIdle(net.IsBusy(), data, kState_Start, [] { Reset(); }, [pCaller] { OnEnter(pCaller); }))
        Support::SendAnalyticsError("Matchmaking search had to be restarted");
      break;
    case kState_WaitRank: {
      const NetRank* pRank = NetRank::GetInstance();
      // Waits only until the refresh is no longer running and does not ask whether the rank is
      // ready. If the start fails, the state stays and it is tried again.
      if ((!pRank || !pRank->IsBusy()) && net.StartRankedSearch()) data.m_iState = kState_Searching;
      break;
    }
    case kState_MasterSetUp:
      // The option list is selected before the scheme and the landscape are chosen, and both are
      // set before the first ready request goes out.
      net.SetCurrentOptionList(2);
      Support::ChooseMatchScheme(net);
      generator.SetPaused(true);
      UICallback_Matchmaking_Host_Set_RandomLandscape();
      // The deadline is a tick number, not a duration: at tick 500 it becomes 500 plus
      // kResendTicks.
      data.m_uReadyDeadline = data.m_uTicks + Support::kResendTicks;
      SendReady(false);
      data.m_iState = kState_MasterReadyUp;
      break;
    case kState_MasterReadyUp:
      // If the matching is no longer complete the state just waits: nothing is resent and the
      // countdown is not looked at.
      if (net.GetLobbyState().MatchingComplete == 1) {
        if (net.IsReadyCountdownDone()) {
          QebPrintf("   ***********   all  ready     ******* \n");
          data.m_iState = kState_MasterEnter;
        }
        ResendReady();
        generator.SetPaused(false);
      }
      break;
    case kState_MasterEnter:
      NetSetup::SendEnterGame();
      QebPrintf("MatchmakingSearch: \"EnterGame\" is sent\n");
      // The master waits for "EnterGame" like everyone else, so both roles enter the match through
      // the same two states.
      data.m_iState = kState_WaitEnterGame;
      break;
    case kState_MemberTeam:
      SetClientTeam();
      data.m_iState = kState_MemberReady;
      break;
    case kState_MemberReady:
      QebPrintf(" ******  Client   SendReady   \n");
      SendReady(false);
      data.m_uReadyDeadline = data.m_uTicks + Support::kResendTicks;
      data.m_iState = kState_WaitEnterGame;
      break;
    case kState_WaitEnterGame:
      if (net.GetLobbyState().MatchingComplete != 1) break;
      ResendReady();
      if (NetSetup::ReceiveEnterGame()) {
        UICallback_Matchmaking_Host_Get_RandomLandscape();
        data.m_iState = kState_Entering;
      }
      // Tested after the receive, so a restart request or a lost session wins even if "EnterGame"
      // arrived in this same update.
      if (net.GetLobbyState().RestartMatchMaking == 1 || !Support::IsConfabActive()) {
        Support::LeaveForRestart(net);
        data.m_iState = kState_Restart;
      }
      break;
    case kState_Entering:
      NetSetup::DiscardSessionStartMessages();
      generator.SetPaused(false);
      // A true answer keeps the scene waiting here while the landscape is still being worked on.
      if (generator.CheckGeneratorState()) break;
      if (Support::IsConfabActive()) {
        QebPrintf("MatchmakingSearch: the landscape is built: the match is entered\n");
        StartMasterEvent(kEvent_User5);
        gRFlowSystem.m_bInterruptible = false;
        data.m_iState = kState_Done;
      } else {
        // The session was lost while the landscape was being built. The value -2 makes
        // ShowSearchError report it as a network error.
        data.m_iResult = -2;
        data.m_iState = kState_Error;
      }
      break;
    default:
      break;
  }
  return 1;
}

// Rewinds only the state and keeps the scene's pointers, whereas OnExit clears those as well
// before it comes here.
int OnLeave(cVI2_2DP* /*pCaller*/) {
  Data().m_iState = kState_Start;
  Support::LeaveSearchScene();
  return 1;
}

int OnExit(cVI2_2DP* pCaller) {
  Reset();
  return OnLeave(pCaller);
}

}  // namespace UICB_Scene_XboxUnrankedSearchOptions

void UICallback_Matchmaking_Host_Set_RandomLandscape() {
  // Does nothing without a NetSetup. The same holds for the Get counterpart below.
  if (NetSetup* pNet = NetSetup::GetInstance())
    UICB_MatchmakingSupport::HostSetRandomLandscape(*pNet, "UICallback_Matchmaking_Host_Set_RandomLandscape");
}

void UICallback_Matchmaking_Host_Get_RandomLandscape() {
  if (NetSetup* pNet = NetSetup::GetInstance()) UICB_MatchmakingSupport::HostGetRandomLandscape(*pNet);
}

namespace UICBInterface_ALL_SCENE {
int UICallback_XboxUnrankedSearchOptions(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  namespace Scene = UICB_Scene_XboxUnrankedSearchOptions;
  static constexpr UICB_SceneSupport::Handlers kHandlers{
      .pfnEnter = &Scene::OnEnter,
      .pfnUpdate = &Scene::OnUpdate,
      .pfnExit = &Scene::OnExit,
      .pfnResume =
          [](cVI2_2DP*) {
            // A resumed scene searches afresh from kState_Start without going through OnEnter, so
            // it relies on the pointers stored when it was entered.
            gUICB_MatchmakingSearchOptions_DATA.m_iState = Scene::kState_Start;
            return 1;
          },
      .pfnLeave = &Scene::OnLeave};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

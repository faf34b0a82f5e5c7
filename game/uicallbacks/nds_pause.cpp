/*
 * Answers the pause menu's field queries by changing the global systems that hold the match
 * paused. The handlers do their work only when the query carries the user's action, so a query
 * made just for display changes nothing. Resume and surrender end in one shared release, while
 * restart and quit undo the pause piece by piece and leave flags in NUI_Cache for the in-match
 * scene to act on. The network setup's lobby kind picks the analytics event that restart,
 * surrender and quit send.
 */
#include "game/uicallbacks/nds_pause.h"

#include "common/eventsystem/ES_System.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/equipment/InGameHelper.h"
#include "game/frontend/NUI_Cache.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseTurnStats.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/CheckpointFunctions.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/teams/TeamLogic.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "qeb/xbase/QebAssert.h"

namespace NDSInterface_pause {
namespace {

// The match kind by the network setup's lobby; the invalid kind without one.
constexpr uint32_t kLobbyInvalid = 6;
// Without a network setup this gives 6, which no named case below handles. Surrender and restart
// therefore test for the setup first, while quit lets the 6 fall into its default case.
uint32_t LobbyKind() {
  const NetSetup* pSetup = NetSetup::GetInstance();
  return pSetup ? pSetup->GetLobbyKind() : kLobbyInvalid;
}

// Without an app the event is dropped silently. pszThird may be null, as the restart and quit
// events pass it.
void SendEvent(const char* pszName, const char* pszCategory, const char* pszThird) {
  if (GameApp* pApp = GameApp::GetInstance()) pApp->SendAnalyticsEvent(pszName, pszCategory, pszThird, -1);
}

// IsAlive comes first so that the network flag is read only while a match specification exists.
bool IsNetworkMatch() { return MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame(); }

}  // namespace

// Each system is released on its own, so a missing one doesn't keep the others paused. The in-game
// clock is released only while it reports a pause, which lets a second call pass without giving
// back a pause that isn't held.
void ReleasePause() {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->Unpause();
  if (InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->SetPaused(false);
  if (ES_System* pEvents = ES_System::PeekInstance()) pEvents->SetSuspended(false);
}

int NDSPRIMER_PauseResume(cNDS_Query* pQuery) {
  if (!NDS_IsUserAction(pQuery)) return 1;
  ReleasePause();
  return 1;
}

// The null test has to precede the action test here because the two answer differently: 1 for
// null, 0 without the action. A completed restart also answers 0, so the result doesn't tell
// whether one took place.
int NDSPRIMER_PauseRestart(cNDS_Query* pQuery) {
  if (pQuery == nullptr) return 1;
  if (!NDS_IsUserAction(pQuery)) return 0;
  // The round ends for a restart from no checkpoint; its scenery and
  // scripts start again.
  CheckpointFunctions::Reset();
  if (BaseRoundEnder* pEnder = BaseRoundEnder::GetInstance()) pEnder->Signal(BaseFlowEnder::kEnd_Restart);
  // The world stays marked paused over the restart, until the next release.
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->SetPaused(true);
  UICB_SceneSupport::ResetRoundScenery();
  // ReleasePause isn't used here, since it would clear the world's pause mark set just above. The
  // cache and the clock are released separately instead.
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->SetMissionFailed(false);
    pCache->Unpause();
    // The in-match scene resets its camera, closes the weapons panel and
    // starts its states again on the next-round flag.
    pCache->m_bNewRoundPending = true;
    pCache->m_bTurnStarted = false;
    pCache->m_bRoundFinished = false;
    pCache->SetFailureTitle(kRestartFailureTitle);
    if (NetSetup::GetInstance() != nullptr) {
      const uint32_t uLobby = LobbyKind();
      // Only single-player and local matches report a restart; any other lobby kind restarts
      // without an event. A mission named M1 gives "M1_RESTARTED".
      if (uLobby == NetSetup::kLobbyType_None) {
        const std::string strName = NDS_InGame::Printf("%s_RESTARTED", pCache->GetMissionName().c_str());
        SendEvent(strName.c_str(), "SinglePlayer", nullptr);
      } else if (uLobby == NetSetup::kLobbyType_Local) {
        SendEvent("LocalMultiplayer_RESTARTED", "LocalMultiplayer", nullptr);
      }
    }
  }
  if (InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
  UICB_SceneSupport::TallyLevelRestarted();
  return 0;
}

int NDSPRIMER_PauseSurrender(cNDS_Query* pQuery) {
  if (!NDS_IsUserAction(pQuery)) return 1;
  const BaseTurnStats* pTurn = BaseTurnStats::GetInstance();
  // The surrendering team is read from the turn statistics, so without them nothing is given up
  // and the pause stays.
  if (pTurn == nullptr) return 1;
  // This test keeps the invalid kind away from the switch, whose default case asserts.
  if (NetSetup::GetInstance() != nullptr) {
    switch (LobbyKind()) {
      case NetSetup::kLobbyType_RankedTwoPlayer:
        SendEvent("Ranked_Surrender", "OnlineMuliplayer", "Online");
        break;
      case NetSetup::kLobbyType_Public:
      case 4:
        SendEvent("Unranked_Surrender", "OnlineMuliplayer", "Online");
        break;
      case NetSetup::kLobbyType_Local:
        SendEvent("Local_Surrender", "LocalMuliplayer", "Offline");
        break;
      case NetSetup::kLobbyType_None:
        break;
      default:
        QebAssertFailed(__FILE__, __LINE__, "false");
        break;
    }
  }
  const uint32_t uTeam = pTurn->GetCurrentTeamIndex();
  const bool bNetwork = IsNetworkMatch();
  // Offline the current team may always give up. In a network match the turn must be in the
  // player's control or in hot-seat time, and the team must belong to a user on this machine;
  // during a remote team's turn the answer is 1 and the pause stays.
  const bool bMayGiveUp = !bNetwork || ((pTurn->IsPlayerInControl() || pTurn->IsInHotSeatTime()) &&
                                        NetSetup::GetInstance() != nullptr && NetSetup::IsUserLocal(uTeam));
  if (!bMayGiveUp) return 1;
  UICB_Scene_MainGame::CloseWeaponsPanel(static_cast<int32_t>(uTeam));
  // In a running session the surrender goes out through NetGame; otherwise, even for a network
  // match whose session has ended, it is carried out directly.
  if (bNetwork && NetSetup::IsSessionActive())
    NetGame::SendSurrender(static_cast<int32_t>(uTeam));
  else
    UICB_Scene_MainGame::SurrenderFromPause(uTeam);
  ReleasePause();
  return 1;
}

int NDSPRIMER_PauseQuit(cNDS_Query* pQuery) {
  if (!NDS_IsUserAction(pQuery)) return 1;
  gRFlowSystem.m_bInterruptible = false;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  // The match's end is the in-match scene's quit, which this request starts.
  if (pCache) pCache->m_bQuitRequested = true;
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->SetPaused(false);
  if (ES_System* pEvents = ES_System::PeekInstance()) pEvents->SetSuspended(false);
  // The event needs the cache for the mission name, so without one the quit ends here, with the
  // world and the event system already released.
  if (pCache == nullptr) return 1;
  // These starting values serve the cases that set only one of the two strings: a ranked match
  // keeps this category, and a local match keeps the plain "QUIT" name.
  const char* pszCategory = "OnlineMultiplayer";
  std::string strName = "QUIT";
  switch (LobbyKind()) {
    case NetSetup::kLobbyType_None:
      strName = NDS_InGame::Printf("%s_QUIT", pCache->GetMissionName().c_str());
      pszCategory = "SinglePlayer";
      break;
    case NetSetup::kLobbyType_RankedTwoPlayer:
      strName = "Ranked_QUIT";
      break;
    case NetSetup::kLobbyType_Public:
      strName = "Unranked_QUIT";
      break;
    case 4:
      strName = "Matchmaking_QUIT";
      break;
    case NetSetup::kLobbyType_Local:
      pszCategory = "LocalMultiplayer_QUIT";
      break;
    // A missing network setup arrives here as kind 6 and is reported as "Error" in both strings.
    default:
      strName = "Error";
      pszCategory = "Error";
      break;
  }
  SendEvent(strName.c_str(), pszCategory, nullptr);
  return 1;
}

// A button answers only through its row here, which pairs the handler with its field id from the
// header.
bool __RegisterInterface(cVI2_CBRegistry& reg) {
  static const NDS_PrimerRow kRows[] = {
      {&NDSPRIMER_PauseResume, kFieldPauseResume},
      {&NDSPRIMER_PauseRestart, kFieldPauseRestart},
      {&NDSPRIMER_PauseSurrender, kFieldPauseSurrender},
      {&NDSPRIMER_PauseQuit, kFieldPauseQuit},
  };
  NDS_RegisterPrimers(reg, kRows);
  return true;
}

}  // namespace NDSInterface_pause

#include "game/uicallbacks/UICallbacks_ALL_FLOW.h"

#include <algorithm>
#include <cstdint>

#include <cstring>
#include <vector>

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/TicketFileManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/frontend/NUI_Cache.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/OnlineDevRun.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetRank.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/NetStats.h"
#include "game/netplay/Platform.h"
#include "game/netplay/PresenceHelper.h"
#include "game/progression/MilestoneMan.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/UICB_RegisterRows.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/XString.h"

// A first player has been claimed and its save is being read; the
// controller connections have been reset and discovery set up.
bool gUICB_bUserSignedIn = false;
bool gUICB_bInputReset = false;

namespace UICBInterface_ALL_FLOW {

// A callback the game does not serve yet.
#define UICB_STUB(Name) \
  int Name(int*, cVI2_RFlowQuestion*) { return cVI2_CBRegistry::VI2CB_UNIMPLEMENTED; }

UICB_STUB(UICallback_Question01)
UICB_STUB(UICallback_Question15)
UICB_STUB(UICallback_Question27)
UICB_STUB(UICallback_Question36)
#undef UICB_STUB

namespace {
constexpr int kPending = 31299;  // VI2CB_PENDING: ask again on the next tick

bool UICallbacksFlowOption(const char* pszPath) {
  bool bValue = false;
  return GameOptions::GetBool(pszPath, bValue) >= 0 && bValue;
}
}  // namespace

int UICallback_GetStartMode(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  // A headless online run holds the start until its match is entered.
  if (OnlineDevRun::Get().IsHoldingFrontEnd()) return kPending;
  if (UICallbacksFlowOption("?DesignerMode")) return 2;
  XString strMode;
  if (GameOptions::GetText("?UIMode", strMode) < 0 || strMode.c_str() == nullptr) return 0;
  static const char* const kModes[] = {"NORMAL",          "DEMO",       "DEVELOPER", "DESIGNER", "NETWORK",
                                       "DEVELOPER_LOBBY", "REPLAY_FILE"};
  for (int i = 0; i < static_cast<int>(sizeof(kModes) / sizeof(kModes[0])); ++i)
    if (UICB_SceneSupport::EqualsNoCase(strMode.c_str(), kModes[i])) return i;
  return 0;
}

int UICallback_AlwaysNo04(int*, cVI2_RFlowQuestion*) { return 0; }

namespace {
// The controllers' connections and the input actions afresh, then
// discovery set up: false while it cannot be yet (asked again, with the
// reset, next time).
bool ResetInputForDiscovery() {
  UserMan::ResetControllerConnections();
  UserMan::RebuildInputActions();
  if (UserMan::UpdatePadDiscovery(1) != 0) return false;
  gUICB_bInputReset = true;
  return true;
}
}  // namespace

// The start screen's claim of the first player: the user whose controller
// pressed start becomes the primary one and its save is read; the answer
// waits until the save manager has done so and the user's settings are in
// the cache.
int UICallback_ClaimFirstPlayer(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  if (!gUICB_bUserSignedIn) {
    if (!gUICB_bInputReset && !ResetInputForDiscovery()) return kPending;
    const PeepIndex uPeep = UserMan::GetDiscoveredPeep(1);
    if (UserMan::IsPeepActive(uPeep)) {
      gUICB_bInputReset = false;
      UserMan::StopPadDiscovery();
      UserMan::SetPrimaryPeep(uPeep);
      UserMan::MapUserToGui(uPeep);
      const QebPlatform::Gamer gamer = UserMan::GetPeepSibling(uPeep).GetGamer();
      if (gamer.IsValid()) UICB_SceneSupport::HandGamerToSaves(gamer);
      gUICB_bUserSignedIn = true;
      if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_LobbyPeeps[0] = static_cast<int32_t>(uPeep);
    }
    return kPending;
  }
  if (const SaveGameMan* pSaves = SaveGameMan::GetInstance(); pSaves && !pSaves->IsIdle()) return kPending;
  gUICB_bUserSignedIn = false;
  const PeepIndex uPrimary = UserMan::GetPrimaryPeep();
  const QebPlatform::Gamer gamer = UserMan::GetPeepSibling(uPrimary).GetGamer();
  PresenceHelper::SetPresenceMode(1);
  if (gamer.IsValid()) PresenceHelper::UpdatePresence(gamer);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->LoadSettings(uPrimary);
  if (!UserMan::GetPeepSibling(uPrimary).IsValid()) UserMan::EnsurePeepSibling(uPrimary);
  return 1;
}

int UICallback_WaitForInputReset(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  if (gUICB_bInputReset) return 1;
  return ResetInputForDiscovery() ? 1 : kPending;
}

// The user who pressed start is signed in on the platform unless the
// portal is open already.
int UICallback_SignInPlatformUser(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  const PeepIndex uPeep = UserMan::GetDiscoveredPeep(1);
  if (!UserMan::IsPeepActive(uPeep)) return kPending;
  UserMan::StopPadDiscovery();
  if (!Platform::GetPortal().IsValid()) {
    std::vector<QebPlatform::Login> logins;
    if (const QebPlatform::Login login = UserMan::GetPeepLogin(uPeep); login.IsValid()) logins.push_back(login);
    Platform::OpenPortal(logins);
  }
  return 1;
}

// The designer's ticket names the level to load straight away; the next
// scene is handed the mission type without a mission.
int UICallback_AutoLoadTicketLevel(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  const TicketFileManager ticket(GameOptions::IsDesignerMode());
  GameOptions::SetText("AutoLoadLevel", ticket.GetString("LoadMission").c_str());
  pQuestion->m_CameFrom = XID(ES_Types::GAME_MISSION, 0);
  return 1;
}

// The rank with its pending points against the rank without them: 1 or 2
// for the better side, 0 when equal or while the rank is not known.
int UICallback_CompareRankLevels(int*, cVI2_RFlowQuestion* pQuestion) {
  const NetRank* pRank = NetRank::GetInstance();
  if (!pQuestion || !pRank) return 0;
  return pRank->CompareRankLevels(NetRank::GetPlacement(false), NetRank::GetPlacement(true));
}

// A mission's film plays the first time the primary user reaches it; it
// is then marked watched in the user's save, saved when the save manager
// is free.
int UICallback_ShouldPlayMissionMovie(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  const XID mission = pQuestion->GetContextID();
  if (!mission.IsValid() || mission.GetType() != ES_Types::GAME_MISSION) return 0;
  const auto* pData = static_cast<const CampaignStruct*>(mission.Resolve());
  if (pData == nullptr) {
    QebAssertFailed(__FILE__, __LINE__, "pData != NULL");
    return 0;
  }
  if (pData->Movie == 0xFFFFFFFFu) return 0;
  const uint64_t uGamer = UserMan::GetCurrentUserId();
  bool bWatched = false;
  if (SUCCEEDED(SaveGameHelper::GetWatchedFMV(uGamer, pData->Movie, bWatched)) && bWatched) return 0;
  SaveGameHelper::SetWatchedFMV(uGamer, pData->Movie);
  if (SaveGameMan* pSaves = SaveGameMan::GetInstance(); pSaves && pSaves->IsIdle()) pSaves->SaveAll();
  return 1;
}

// Back to the title: the online session is left (asked again while the
// lobby service is busy), then every front-end and online state the
// player built up is forgotten, and the flow is left with its last item.
int UICallback_ResetToTitle(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    pNet->Clear();
    if (!pNet->StartLeaveSession(0)) return kPending;
    pNet->ClearLobbyPlayerNames();
    pNet->ClearPlayerOptionTracking();
  }
  if (SaveGameMan* pSaves = SaveGameMan::GetInstance()) pSaves->RemoveAllGamers();
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache) pCache->Reset();
  // The web service forgets the gamer who leaves and drops the requests
  // still open for it.
  if (NetServer* pServer = NetServer::GetInstance()) pServer->Reset();
  if (NetStats* pStats = NetStats::GetInstance()) pStats->Reset();
  // The milestones, criteria and rewards of the players who leave are
  // forgotten and read again for whoever signs in next.
  MilestoneMan::ResetUserProgress();
  // The players' own schemes go with them; the next sign-in's save brings
  // that player's back.
  SchemeMan::RemoveUserSchemes();
  UserMan::SetPrimaryPeep(UserMan::kNoPeep);
  gRFlowSystem.GetProcessor().CloseAllButTop();
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) p2D->m_pCurrentScene = nullptr;
  UICB_ClearSharedHudState();
  g_bOnlineResetDone = true;
  gRFlowSystem.ClearExceptionDialogs();
  if (pCache) pCache->SetLoadingState(NUI_Cache::kLoading_Idle);
  if (cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance()) p2D->m_iRefreshRequest = 1;
  NetRank::Reset();
  return 0;
}

namespace {
// The quick-match searches: two players with the beginner scheme (search
// mode 3), or two players with the pro scheme (search mode 1).
int SetupQuickMatchSearch(cVI2_RFlowQuestion* pQuestion, uint32_t uScheme, uint32_t uMode) {
  NetSetup* pNetSetup = NetSetup::GetInstance();
  if (!pQuestion || !pNetSetup) return 0;
  uint8_t request[NetSetup::kQuickMatchRequestSize] = {};
  request[0] = 1;
  request[uScheme] = 1;
  pNetSetup->SetQuickMatchAttributes(request);
  pNetSetup->SetSearchMode(uMode);
  return 1;
}
}  // namespace

int UICallback_SetupQuickMatchSearchA(int*, cVI2_RFlowQuestion* pQuestion) {
  return SetupQuickMatchSearch(pQuestion, 4, 3);
}
int UICallback_SetupQuickMatchSearchB(int*, cVI2_RFlowQuestion* pQuestion) {
  return SetupQuickMatchSearch(pQuestion, 9, 1);
}

// (The registry's trial call, without a question, changes nothing.)
int UICallback_ClearFlowInterruptible(int*, cVI2_RFlowQuestion* pQuestion) {
  if (pQuestion) gRFlowSystem.m_bInterruptible = false;
  return 0;
}

int UICallback_SetFlowInterruptible(int*, cVI2_RFlowQuestion* pQuestion) {
  if (pQuestion) gRFlowSystem.m_bInterruptible = true;
  return 0;
}

int UICallback_AlwaysYes07(int*, cVI2_RFlowQuestion* pQuestion) { return pQuestion ? 1 : 0; }
int UICallback_AlwaysYes09(int*, cVI2_RFlowQuestion* pQuestion) { return pQuestion ? 1 : 0; }
int UICallback_AlwaysYes10(int*, cVI2_RFlowQuestion* pQuestion) { return pQuestion ? 1 : 0; }
int UICallback_AlwaysNo24(int*, cVI2_RFlowQuestion*) { return 0; }

int UICallback_WaitForBoot(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  return UICallbacksFlowOption("?GameBooted") ? 1 : kPending;
}

// The lobby service's operations: cancel the running one, whether this
// device is in an online session, wait until no operation runs.
int UICallback_CancelNetOperation(int*, cVI2_RFlowQuestion* pQuestion) {
  if (NetSetup* pNet = NetSetup::GetInstance(); pQuestion && pNet) pNet->RequestCancel();
  return 0;
}

int UICallback_IsSessionActive(int*, cVI2_RFlowQuestion* pQuestion) {
  return pQuestion && NetSetup::IsSessionActive() ? 1 : 0;
}

int UICallback_WaitNetIdle(int*, cVI2_RFlowQuestion* pQuestion) {
  const NetSetup* pNet = NetSetup::GetInstance();
  return pQuestion && pNet && pNet->IsBusy() ? kPending : 0;
}

int UICallback_NoteNetSuccess(int*, cVI2_RFlowQuestion* pQuestion) {
  if (const NetSetup* pNet = NetSetup::GetInstance(); pQuestion && pNet && pNet->GetErrorCode() == 0)
    gUICB_bNetOperationSucceeded = true;
  return 0;
}

namespace {
// The platform access checks: the check is started once the lobby service
// is idle (pending until then), then waited for (pending while the service
// is busy); the answer is 1 unless the service's result is the check's
// refusal, and the question starts afresh when asked again. A check the
// flow left before its answer is started afresh too once any lobby service
// has begun another operation since: the result there is no longer its own.
struct AccessCheck {
  bool bStarted = false;
  uint32_t uOperation = 0;  // the operation count once it started
};
int AskAccessCheck(AccessCheck& check, int32_t iRefusal, bool (*pfnStart)(NetSetup&)) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet == nullptr) return 0;
  if (!check.bStarted || check.uOperation != NetSetup::GetOperationsBegun()) {
    check = AccessCheck();
    if (pfnStart(*pNet)) check = AccessCheck{true, NetSetup::GetOperationsBegun()};
    return kPending;
  }
  if (pNet->IsBusy()) return kPending;
  check = AccessCheck();
  return pNet->GetErrorCode() == iRefusal ? 0 : 1;
}
AccessCheck g_MultiplayerAccessCheck;
AccessCheck g_LeaderboardAccessCheck;
AccessCheck g_OnlineAccessCheck;
}  // namespace

int UICallback_CheckOnlineMultiplayerAccess(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  return AskAccessCheck(g_MultiplayerAccessCheck, NetSetup::kResult_AccessRestricted,
                        [](NetSetup& net) { return net.StartAccessCheck(false); });
}

int UICallback_CheckLeaderboardAccess(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  return AskAccessCheck(g_LeaderboardAccessCheck, NetSetup::kResult_AccessRestricted,
                        [](NetSetup& net) { return net.StartAccessCheck(true); });
}

int UICallback_CheckOnlineAccess(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  return AskAccessCheck(g_OnlineAccessCheck, NetSetup::kResult_OnlineRefused,
                        [](NetSetup& net) { return net.StartOnlineAccessCheck(); });
}

// Starts hosting a public online lobby when the lobby service is idle.
int UICallback_HostPublicLobby(int*, cVI2_RFlowQuestion* pQuestion) {
  if (NetSetup* pNet = NetSetup::GetInstance(); pQuestion && pNet) pNet->HostPublicLobby();
  return 0;
}

// The road to the public games: while the lobby service works (a search,
// or the join the found-games page just asked for) the question waits.
// Once it is idle, a session the join opened answers 2 (on to the lobby);
// otherwise a search for public games starts, and when it has ended the
// answer is 1 when it found any (the found-games page), else 0. A search
// the flow left before its answer is not taken for its own once another
// operation has begun since: it searches afresh.
namespace {
bool g_bPublicGamesSearched = false;
uint32_t g_uPublicGamesSearch = 0;  // the operation count once it started
}  // namespace

int UICallback_SearchPublicGames(int*, cVI2_RFlowQuestion* pQuestion) {
  NetSetup* pNet = NetSetup::GetInstance();
  if (!pQuestion || !pNet) return 0;
  if (pNet->IsBusy()) return kPending;
  if (g_bPublicGamesSearched) {
    g_bPublicGamesSearched = false;
    if (NetSetup::GetOperationsBegun() == g_uPublicGamesSearch) {
      GameApp::Log(20, "NetSetup", "the search for public games found %u", pNet->GetNumFoundGames());
      return pNet->GetNumFoundGames() > 0 ? 1 : 0;
    }
  }
  if (NetSetup::IsSessionActive()) return 2;
  if (!pNet->StartLobbySearch()) return 0;
  g_bPublicGamesSearched = true;
  g_uPublicGamesSearch = NetSetup::GetOperationsBegun();
  return kPending;
}

// The lobbies found by the last search are forgotten.
int UICallback_ClearLobbyCache(int*, cVI2_RFlowQuestion* pQuestion) {
  if (NetSetup* pNet = NetSetup::GetInstance(); pQuestion && pNet) pNet->ResetLobbyList();
  return 0;
}

int UICallback_HasNewReward(int*, cVI2_RFlowQuestion* pQuestion) {
  const RewardsMan* pRewards = RewardsMan::GetInstance();
  return pQuestion && pRewards && pRewards->FindNewReward() != RewardsMan::kInvalidId ? 1 : 0;
}

// Leaving the online lobby's screens: the cached lobby goes, the 2-D
// system forgets its current scene and the shared input state is cleared.
int UICallback_LeaveOnlineLobbyUI(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->ResetLobby();
  cVI2_2DSystem::GetInstance()->m_pCurrentScene = nullptr;
  UICB_ClearSharedHudState();
  return 0;
}

// The primary player leaves the online screens: the UI is asked to
// refresh, and the player's gamer stops being involved in online play
// (kinds 2, 8 and 1, in this order).
int UICallback_EndOnlineInvolvement(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  cVI2_2DSystem::GetInstance()->m_iRefreshRequest = 1;
  for (const int32_t iKind : {2, 8, 1}) UICB_SceneSupport::SetPrimaryGamerInvolved(iKind, false);
  return 0;
}

int UICallback_FlagLeaderboardConnectionCheck(int*, cVI2_RFlowQuestion* pQuestion) {
  if (pQuestion) gUICB_bConnectionCheckForLeaderboards = true;
  return 0;
}

int UICallback_FlagInviteConnectionCheck(int*, cVI2_RFlowQuestion* pQuestion) {
  if (pQuestion) gUICB_bConnectionCheckForInvite = true;
  return 0;
}

// Lets the first loaded HUD scene of the flow go.
int UICallback_CloseHudScene(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  const cVI2_RFlowProcessor& processor = gRFlowSystem.GetProcessor();
  for (size_t i = 0; i < processor.GetLiveCount(); ++i) {
    const cVI2_RFlowBase* pItem = processor.GetLive(i);
    if (pItem == nullptr || !pItem->IsScene()) continue;
    const auto* pScene = static_cast<const cVI2_RFlowScene*>(pItem);
    if (!pScene->IsLoaded()) continue;
    if (std::strstr(pScene->m_MenuFilename.c_str(), "PQX_HUD") == nullptr) continue;
    gRFlowSystem.GetProcessor().CloseItem(pScene->GetID());
    break;
  }
  return 0;
}

int UICallback_WaitOnlineReset(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  return g_bOnlineResetDone ? 0 : kPending;
}

// Leaving a match for the front end: ranked lobbies and unknown ones leave
// the online session; a public lobby leaves it after a clean exit, stays in
// it (advertised again by its host) otherwise, and leaves it when no session
// is active any more; a local lobby stays. A network match's primary player
// leaves the online menus unless the lobby is kept.
int UICallback_LeaveMatch(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  gUICB_LeaveMatchState = 0;
  NetSetup* pNet = NetSetup::GetInstance();
  if (pNet != nullptr && (!MatchSpec::IsAlive() || MatchSpec::GetType() == 0)) {
    switch (pNet->GetLobbyKind()) {
      case NetSetup::kLobbyType_RankedTwoPlayer:
      case NetSetup::kLobbyType_RankedFourPlayer:
        pNet->StartLeaveSession(0);
        break;
      case NetSetup::kLobbyType_Public:
      case 4:
        if (NetSetup::IsSessionActive()) {
          if (UICallbacksFlowOption("?NUI_CleanExitFromGame")) {
            GameOptions::SetBool("NUI_CleanExitFromGame", false);
            pNet->StartLeaveSession(0);
          } else if (pNet->GetErrorCode() == 0) {
            gUICB_LeaveMatchState = 1;
            pNet->AdvertiseAsHost();
          }
        } else {
          pNet->StartLeaveSession(0);
        }
        break;
      case NetSetup::kLobbyType_Local:
        gUICB_LeaveMatchState = 2;
        break;
      default:
        pNet->StartLeaveSession(0);
        break;
    }
  }
  if (MatchSpec::IsAlive() && MatchSpec::GetIsNetworkGame() && gUICB_LeaveMatchState != 1)
    UICB_SceneSupport::SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_OnlineMenus, false);
  return 0;
}

// A local lobby's match goes on to another round while no team has won the
// lobby's round target (option 12) yet.
int UICallback_NoTeamReachedRoundTarget(int*, cVI2_RFlowQuestion* pQuestion) {
  constexpr uint32_t kOption_RoundTarget = 12;
  const NetSetup* pNet = NetSetup::GetInstance();
  if (!pQuestion || !pNet || !MatchSpec::IsAlive()) return 0;
  if (MatchSpec::GetType() != 0 || pNet->GetLobbyKind() != NetSetup::kLobbyType_Local) return 0;
  const uint64_t uTarget = pNet->GetSelectedOptionValue(kOption_RoundTarget);
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const uint32_t uTeams = std::min<uint32_t>(MatchSpec::GetNumTeams(), NETSETUP_MAX_LOBBY_PLAYERS);
  for (uint32_t t = 0; t < uTeams; ++t) {
    const int32_t iWon = pCache != nullptr ? pCache->GetRoundsWon(t) : 0;
    if (static_cast<uint64_t>(iWon < 0 ? 0 : iWon) >= uTarget) return 0;
  }
  return 1;
}

// Whether the match about to be played is offline; asked again while the
// match set-up holds a match of another type than a normal one.
int UICallback_IsOfflineMatch(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  if (MatchSpec::IsAlive() && MatchSpec::GetType() != 0) return kPending;
  return NetSetup::IsSessionActive() ? 0 : 1;
}

int UICallback_CanEnterMatch(int*, cVI2_RFlowQuestion* pQuestion) {
  if (!pQuestion) return 0;
  const char* pszRefusal = nullptr;
  if (gUICB_bLoadingScreenError) {
    pszRefusal = "loading screen error";
    gUICB_bLoadingScreenError = false;
  } else if (!MatchSpec::IsAlive()) {
    pszRefusal = "matchspec";
  } else {
    WS_System* pWorld = WS_System::PeekInstance();
    if (pWorld == nullptr || !pWorld->GetCollisionManager().IsLandStateReady())
      pszRefusal = "Collision Manager not having Collision Data / Unsafe";
    else if (MatchSpec::GetIsNetworkGame() && !Platform::GetConfab().IsActive())
      pszRefusal = "network error";
  }
  const bool bAllowed = pszRefusal == nullptr;
  g_bMatchEntryAllowed = bAllowed;
  if (bAllowed) return 1;
  QebPrintf("Not entering game due to %s!\n", pszRefusal);
  // A run that was to play this match unattended cannot: it ends with the
  // reason rather than waiting in the front end for nobody.
  bool bAutoExec = false;
  if (GameOptions::GetBool("?AutoExec", bAutoExec) >= 0 && bAutoExec)
    if (GameApp* pApp = GameApp::GetInstance(); pApp && pApp->GetFatalErrorText().IsEmpty()) {
      XString strText;
      strText.Format("The match cannot be entered: %s", pszRefusal);
      pApp->SetFatalErrorText(strText.c_str());
    }
  gUICB_LeaveMatchState = 0;
  Platform::ClearPendingRequest();
  gUICB_bHomeResume = true;
  if (NetSetup* pNet = NetSetup::GetInstance()) {
    if (!pNet->StartLeaveSession(0)) {
      pNet->Clear();
      pNet->StartLeaveSession(0);
    }
  }
  gRFlowSystem.m_bReturnToMainMenuRequested = false;
  return 0;
}

namespace {
const UICB_RegisterRow<cVI2_CBFlowFn> kRows[] = {
    {&UICallback_Question01, 0x2AFE0002u, 0x2AF90001u},
    {&UICallback_ClaimFirstPlayer, 0x2AFE0004u, 0x2AF90002u},
    {&UICallback_GetStartMode, 0x2AFE0005u, 0x2AF90003u},
    {&UICallback_AlwaysNo04, 0x2AFE0006u, 0x2AF90004u},
    {&UICallback_WaitForInputReset, 0x2AFE0007u, 0x2AF90005u},
    {&UICallback_SignInPlatformUser, 0x2AFE0008u, 0x2AF90006u},
    {&UICallback_AlwaysYes07, 0x2AFE000Cu, 0x2AF90007u},
    {&UICallback_WaitForBoot, 0x2AFE000Du, 0x2AF90008u},
    {&UICallback_AlwaysYes09, 0x2AFE000Eu, 0x2AF90009u},
    {&UICallback_AlwaysYes10, 0x2AFE000Fu, 0x2AF9000Au},
    {&UICallback_AutoLoadTicketLevel, 0x2AFE0013u, 0x2AF9000Bu},
    {&UICallback_CheckOnlineMultiplayerAccess, 0x2AFE002Fu, 0x2AF9000Cu},
    {&UICallback_CancelNetOperation, 0x2AFE0030u, 0x2AF9000Du},
    {&UICallback_IsSessionActive, 0x2AFE0031u, 0x2AF9000Eu},
    {&UICallback_Question15, 0x2AFE0033u, 0x2AF9000Fu},
    {&UICallback_HostPublicLobby, 0x2AFE003Au, 0x2AF90010u},
    {&UICallback_WaitNetIdle, 0x2AFE003Bu, 0x2AF90011u},
    {&UICallback_NoteNetSuccess, 0x2AFE003Du, 0x2AF90012u},
    {&UICallback_LeaveMatch, 0x2AFE004Du, 0x2AF90013u},
    {&UICallback_NoTeamReachedRoundTarget, 0x2AFE0050u, 0x2AF90014u},
    {&UICallback_IsOfflineMatch, 0x2AFE0051u, 0x2AF90015u},
    {&UICallback_HasNewReward, 0x2AFE0058u, 0x2AF90016u},
    {&UICallback_CompareRankLevels, 0x2AFE0062u, 0x2AF90017u},
    {&UICallback_AlwaysNo24, 0x2AFE0065u, 0x2AF90018u},
    {&UICallback_ShouldPlayMissionMovie, 0x2AFE0068u, 0x2AF90019u},
    {&UICallback_ClearLobbyCache, 0x2AFE006Du, 0x2AF9001Au},
    {&UICallback_Question27, 0x2AFE006Eu, 0x2AF9001Bu},
    {&UICallback_CheckLeaderboardAccess, 0x2AFE0073u, 0x2AF9001Cu},
    {&UICallback_ResetToTitle, 0x2AFE0076u, 0x2AF9001Du},
    {&UICallback_LeaveOnlineLobbyUI, 0x2AFE007Cu, 0x2AF9001Eu},
    {&UICallback_EndOnlineInvolvement, 0x2AFE007Eu, 0x2AF9001Fu},
    {&UICallback_CheckOnlineAccess, 0x2AFE007Fu, 0x2AF90020u},
    {&UICallback_ClearFlowInterruptible, 0x2AFE0081u, 0x2AF90021u},
    {&UICallback_SetFlowInterruptible, 0x2AFE0082u, 0x2AF90022u},
    {&UICallback_FlagLeaderboardConnectionCheck, 0x2AFE008Cu, 0x2AF90023u},
    {&UICallback_Question36, 0x2AFE008Du, 0x2AF90024u},
    {&UICallback_CloseHudScene, 0x2AFE008Eu, 0x2AF90025u},
    {&UICallback_WaitOnlineReset, 0x2AFE0093u, 0x2AF90026u},
    {&UICallback_SetupQuickMatchSearchA, 0x2AFE00ADu, 0x2AF90027u},
    {&UICallback_SetupQuickMatchSearchB, 0x2AFE00AEu, 0x2AF90028u},
    {&UICallback_FlagInviteConnectionCheck, 0x2AFE00BDu, 0x2AF90029u},
    {&UICallback_CanEnterMatch, 0x2AFE00BEu, 0x2AF9002Au},
    {&UICallback_SearchPublicGames, 0x2AFE00D1u, 0x2AF9002Bu},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCount);
}  // namespace

bool __RegisterInterface(cVI2_CBRegistry& reg) { return UICB_RegisterRows(reg, kRows); }

}  // namespace UICBInterface_ALL_FLOW

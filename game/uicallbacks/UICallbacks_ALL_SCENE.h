// The game's scene callbacks: one per front-end scene, called with the scene's root item and a message.
// Generated from the UI editor's callback list: a callback that the game does not
// serve yet answers VI2CB_UNIMPLEMENTED (777777) and is reported at start-up.
// The registration order and the (typed id, global id) pairs are those of
// "/system/callbacks.jsn".
#pragma once

#include <span>

#include "common/eventsystem/XID.h"
#include "common/ui/cVI2_CBRegistry.h"

struct cVI2_SceneNeed;

namespace UICBInterface_ALL_SCENE {

int UICallback_LoadingScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_MainGame(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_FrontendScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_WaitForGameToQuit(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_CreateNetworkGameDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_Home(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_SplashScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_Leaderboards(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_LoadingRandomLandscape(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_LandscapeGenerator(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_RoundResults(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_OnlineLobby(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_MidGameLobbyCheck(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_Search1v1PlayersDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_SearchFree4AllPlayersDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_SearchQuickMatchPlayersDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_LegalScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
// The movie scene: plays a mission's cut-scene (or the front end's movie)
// on its item "MV_Movie" with the music faded out.
int UICallback_MovieScene(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_LocalLobby(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_GamerDetails(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_PadDiscovery(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_NetworkConnectionDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_NetworkError(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_XboxUnrankedSearchOptions(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_CreditsScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_AutoSaveWarningScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_OnlineMidLobby(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_ControllerRemap(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_VideoSettingsChanged(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
int UICallback_SteamWorkshop(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);

// Registers every callback of this file in order; always true (the
// registrations' own results are reported by the registry).
bool __RegisterInterface(cVI2_CBRegistry& reg);
// The items the scene callback of that global id waits on to take the flow
// on (cVI2_RFlowSystem::FindUnusableSceneFile); empty for a callback that
// waits on none.
std::span<const cVI2_SceneNeed> SceneNeeds(XID globalCallbackId);

// The flow context id of the last movie scene entered.
extern XID gUICB_MovieContextID;
// The movie item's events: 9 to 14 a mission's movies 1 to 6, 15 the
// default movie, 16 the skip (the pause input, code 22).
inline constexpr int32_t kMovieEvent_Mission1 = 9;
inline constexpr int32_t kMovieEvent_Default = 15;
inline constexpr int32_t kMovieEvent_Skip = 16;
inline constexpr int32_t kMovieInput_Skip = 22;
// How many callbacks this file registers.
inline constexpr int32_t kCount = 30;

}  // namespace UICBInterface_ALL_SCENE

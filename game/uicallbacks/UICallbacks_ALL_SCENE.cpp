/*
 * Connects the UI's scene callbacks to their handlers and registers them under their ids. The
 * movie scene is written out here: entering it fades the music out and starts the event chosen by
 * the mission, updating it watches for the skip input, and leaving it fades the music back in. The
 * landscape generator only hands its messages to handlers kept elsewhere, through the same routing
 * helper. A second table, searched by global callback id, gives the needs of those scenes that
 * declare some.
 */
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"

#include <cstdint>
#include <span>

#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "game/audio/SoundResourceMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/uicallbacks/UICB_RegisterRows.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_Scene_AutoSaveWarningScreen.h"
#include "game/uicallbacks/UICB_Scene_CreateNetworkGameDialog.h"
#include "game/uicallbacks/UICB_Scene_CreditsScreen.h"
#include "game/uicallbacks/UICB_Scene_FrontendScreen.h"
#include "game/uicallbacks/UICB_Scene_GamerDetails.h"
#include "game/uicallbacks/UICB_Scene_Home.h"
#include "game/uicallbacks/UICB_Scene_LandscapeGenerator.h"
#include "game/uicallbacks/UICB_Scene_Leaderboards.h"
#include "game/uicallbacks/UICB_Scene_LegalScreen.h"
#include "game/uicallbacks/UICB_Scene_LoadingRandomLandscape.h"
#include "game/uicallbacks/UICB_Scene_LoadingScreen.h"
#include "game/uicallbacks/UICB_Scene_LocalLobby.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "game/uicallbacks/UICB_Scene_MidGameLobbyCheck.h"
#include "game/uicallbacks/UICB_Scene_NetworkConnectionDialog.h"
#include "game/uicallbacks/UICB_Scene_NetworkError.h"
#include "game/uicallbacks/UICB_Scene_OnlineLobby.h"
#include "game/uicallbacks/UICB_Scene_OnlineMidLobby.h"
#include "game/uicallbacks/UICB_Scene_RoundResults.h"
#include "game/uicallbacks/UICB_Scene_SearchForQuickMatchPlayersDialog.h"
#include "game/uicallbacks/UICB_Scene_SplashScreen.h"
#include "game/uicallbacks/UICB_Scene_SteamWorkshop.h"
#include "game/uicallbacks/UICB_Scene_WaitForGameToQuit.h"
#include "qeb/xbase/QebAssert.h"

namespace UICBInterface_ALL_SCENE {

// Set when a movie scene is entered and its movie item is found. Leaving the scene does not reset
// it, so it keeps the last movie's context until the next such entry.
XID gUICB_MovieContextID;

namespace {
constexpr uint16_t kMissionType = 13004;  // GAME_MISSION

// The scene's movie item; the asserts of a scene without its flow item or
// its "MV_Movie" are reported and give null.
cVI2_2DP* MovieItemOf(cVI2_2DP* pCaller, cVI2_RFlowScene*& rpFlowScene) {
  cVI2_2DScene* pScene = UICB_SceneSupport::SceneOf(pCaller);
  // The flow scene goes out through the reference even when the result is null. Callers must test
  // the returned movie item before using it; a non-null item means the flow scene is there as
  // well.
  rpFlowScene = UICB_SceneSupport::FlowSceneOf(pCaller);
  if (!pScene) QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pScene != NULL");
  if (!rpFlowScene)
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pFlowScene != NULL");
  // Tested after both reports, so a scene lacking both parts gets a report for each before the
  // function gives up.
  if (!pScene || !rpFlowScene) return nullptr;
  return UICB_SceneSupport::FindElement(pScene, "MV_Movie", "pMoviePlayer != NULL");
}

// The event a mission's movie index plays: 9 to 14 for 1 to 6, else the
// default; null (reported) for a mission id without a record.
int32_t MovieEventOf(XID context, bool& rbMissing) {
  rbMissing = false;
  // A context that is not a mission is a normal case: it plays the default event and nothing is
  // reported.
  if (!context.IsValid() || context.GetType() != kMissionType) return kMovieEvent_Default;
  const RGCampaign* pMissions = RGCampaign::GetController();
  // Mission indices start at 1. For index 0 the unsigned subtraction wraps to the largest value,
  // so this one comparison rejects both 0 and an index past the end. With 20 missions, index 20
  // reads record 19 and index 21 is refused.
  if (!pMissions || context.GetIndex() - 1u >= pMissions->GetCount()) {
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pData != NULL");
    rbMissing = true;
    return kMovieEvent_Default;
  }
  // Movie 3 gives kMovieEvent_Mission1 + 2, which is event 11; movie 0 or 7 falls back to the
  // default event.
  const uint32_t uMovie = pMissions->m_List[context.GetIndex() - 1u].record.Movie;
  return uMovie >= 1 && uMovie <= 6 ? kMovieEvent_Mission1 + static_cast<int32_t>(uMovie) - 1
                                    : kMovieEvent_Default;
}

// Answers 1 on every path, so a scene with missing parts is reported but still entered, just
// without a movie.
int MovieSceneEnter(cVI2_2DP* pCaller) {
  // Comes before any test that can return early, so the music is faded out even when no movie can
  // start. MovieSceneExit fades it in again without testing for a movie, which keeps the two
  // paired.
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->FadeOutMusicTracks(0, 0.5f);
  cVI2_RFlowScene* pFlowScene = nullptr;
  cVI2_2DP* pMovie = MovieItemOf(pCaller, pFlowScene);
  if (!pMovie) return 1;
  const XID context = pFlowScene->GetContextID();
  // The context is put on the movie item and into the global before the event starts, so whatever
  // the event sets off can already read it.
  pMovie->SetUserData(context);
  gUICB_MovieContextID = context;
  bool bMissing = false;
  const int32_t iEvent = MovieEventOf(context, bMissing);
  if (!UICB_SceneSupport::StartEvent(pMovie, iEvent))
    QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pEvent != NULL");
  return 1;
}

// Does nothing until the last input code is the skip code; any other code is left in place for
// other readers.
int MovieSceneUpdate(cVI2_2DP* pCaller) {
  if (UICB_SceneSupport::GetLastInputCode() != kMovieInput_Skip) return 1;
  cVI2_RFlowScene* pFlowScene = nullptr;
  cVI2_2DP* pMovie = MovieItemOf(pCaller, pFlowScene);
  if (pMovie) {
    cVI2_2DEvent* pEvent = UICB_SceneSupport::GetEvent(pMovie, kMovieEvent_Skip);
    if (!pEvent)
      QebAssertFailed(QebAssertFileName(__FILE__, __BASE_FILE__), __LINE__, "pEvent != NULL");
    else if (!pEvent->IsActive())
      UICB_SceneSupport::StartEvent(pMovie, kMovieEvent_Skip);
  }
  // Uses up the press, even when the movie item or its event is missing. Without this, each later
  // update would see the same code and repeat the work, including the reports.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int MovieSceneExit(cVI2_2DP*) {
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->FadeInMusicTracks(0, 0.5f);
  return 1;
}

// Filled by position: enter, update, exit, the same order as the named fields in
// UICallback_LandscapeGenerator. Swapping two entries could still compile and would run the wrong
// step.
constexpr UICB_SceneSupport::Handlers kMovieSceneHandlers = {&MovieSceneEnter, &MovieSceneUpdate,
                                                             &MovieSceneExit};
}  // namespace

// Answers a null caller with 0 itself, so the movie handlers are not routed to without a caller.
int UICallback_MovieScene(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  if (!pCaller) return 0;
  return UICB_SceneSupport::Route(kMovieSceneHandlers, pCaller, message);
}

int UICallback_LandscapeGenerator(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_LandscapeGenerator::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_LandscapeGenerator::OnUpdate,
                                                         .pfnExit = &UICB_Scene_LandscapeGenerator::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}

namespace {
// Each row holds the function, its global id and its typed id; the typed ids count up from
// 0x2AFB0001 to 0x2AFB001E. Some rows spell out a global id that SceneNeeds takes from the scene's
// own constant, as for SplashScreen. Nothing here compares the two, so change them together or the
// scene's needs will no longer be found.
const UICB_RegisterRow<cVI2_CBSceneFn> kRows[] = {
    {&UICallback_LoadingScreen, UICB_Scene_LoadingScreen::kGlobalCallbackId, 0x2AFB0001u},
    {&UICallback_MainGame, UICB_Scene_MainGame::kGlobalCallbackId, 0x2AFB0002u},
    {&UICallback_FrontendScreen, 0x2AFE0012u, 0x2AFB0003u},
    {&UICallback_WaitForGameToQuit, UICB_Scene_WaitForGameToQuit::kGlobalCallbackId, 0x2AFB0004u},
    {&UICallback_CreateNetworkGameDialog, 0x2AFE0024u, 0x2AFB0005u},
    {&UICallback_Home, 0x2AFE0034u, 0x2AFB0006u},
    {&UICallback_SplashScreen, 0x2AFE003Fu, 0x2AFB0007u},
    {&UICallback_Leaderboards, 0x2AFE0040u, 0x2AFB0008u},
    {&UICallback_LoadingRandomLandscape, 0x2AFE0043u, 0x2AFB0009u},
    {&UICallback_LandscapeGenerator, 0x2AFE0049u, 0x2AFB000Au},
    {&UICallback_RoundResults, UICB_Scene_RoundResults::kGlobalCallbackId, 0x2AFB000Bu},
    {&UICallback_OnlineLobby, 0x2AFE004Eu, 0x2AFB000Cu},
    {&UICallback_MidGameLobbyCheck, 0x2AFE0052u, 0x2AFB000Du},
    {&UICallback_Search1v1PlayersDialog, 0x2AFE0054u, 0x2AFB000Eu},
    {&UICallback_SearchFree4AllPlayersDialog, 0x2AFE005Bu, 0x2AFB000Fu},
    {&UICallback_SearchQuickMatchPlayersDialog, 0x2AFE005Cu, 0x2AFB0010u},
    {&UICallback_LegalScreen, UICB_Scene_LegalScreen::kGlobalCallbackId, 0x2AFB0011u},
    {&UICallback_MovieScene, 0x2AFE0069u, 0x2AFB0012u},
    {&UICallback_LocalLobby, UICB_Scene_LocalLobby::kGlobalCallbackId, 0x2AFB0013u},
    {&UICallback_GamerDetails, 0x2AFE0070u, 0x2AFB0014u},
    {&UICallback_PadDiscovery, 0x2AFE0072u, 0x2AFB0015u},
    {&UICallback_NetworkConnectionDialog, 0x2AFE0083u, 0x2AFB0016u},
    {&UICallback_NetworkError, 0x2AFE008Bu, 0x2AFB0017u},
    {&UICallback_XboxUnrankedSearchOptions, 0x2AFE0095u, 0x2AFB0018u},
    {&UICallback_CreditsScreen, 0x2AFE0096u, 0x2AFB0019u},
    {&UICallback_AutoSaveWarningScreen, 0x2AFE00BFu, 0x2AFB001Au},
    {&UICallback_OnlineMidLobby, 0x2AFE00C5u, 0x2AFB001Bu},
    {&UICallback_ControllerRemap, 0x2AFE00C9u, 0x2AFB001Cu},
    {&UICallback_VideoSettingsChanged, 0x2AFE00CAu, 0x2AFB001Du},
    {&UICallback_SteamWorkshop, 0x2AFE00CBu, 0x2AFB001Eu},
};
// Ties the table to kCount in the header: 30 rows, the last typed id being 0x1E.
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kCount);
}  // namespace

bool __RegisterInterface(cVI2_CBRegistry& reg) { return UICB_RegisterRows(reg, kRows); }

// Looks a scene up by its global callback id, not its typed id. An id without an entry gives an
// empty span, so a caller cannot tell an unknown scene from one that has no needs.
std::span<const cVI2_SceneNeed> SceneNeeds(XID globalCallbackId) {
  struct Needs {
    uint32_t uGlobalID;
    std::span<const cVI2_SceneNeed> needs;
  };
  // Being constexpr, these spans can only point at data with static lifetime, so a returned span
  // stays valid after the call and nothing is copied. A scene with needs must be added here as
  // well as to kRows; no check links the two tables.
  static constexpr Needs kNeeds[] = {
      {UICB_Scene_LoadingScreen::kGlobalCallbackId, UICB_Scene_LoadingScreen::kNeeds},
      {UICB_Scene_MainGame::kGlobalCallbackId, UICB_Scene_MainGame::kNeeds},
      {UICB_Scene_WaitForGameToQuit::kGlobalCallbackId, UICB_Scene_WaitForGameToQuit::kNeeds},
      {UICB_Scene_RoundResults::kGlobalCallbackId, UICB_Scene_RoundResults::kNeeds},
      {UICB_Scene_LegalScreen::kGlobalCallbackId, UICB_Scene_LegalScreen::kNeeds},
      {UICB_Scene_SplashScreen::kGlobalCallbackId, UICB_Scene_SplashScreen::kNeeds},
      {UICB_Scene_AutoSaveWarningScreen::kGlobalCallbackId, UICB_Scene_AutoSaveWarningScreen::kNeeds},
      {UICB_Scene_NetworkError::kGlobalCallbackId, UICB_Scene_NetworkError::kNeeds},
      {UICB_Scene_CreateNetworkGameDialog::kGlobalCallbackId, UICB_Scene_CreateNetworkGameDialog::kNeeds},
      {UICB_Scene_GamerDetails::kGlobalCallbackId, UICB_Scene_GamerDetails::kNeeds},
      {UICB_Scene_SearchForQuickMatchPlayersDialog::kGlobalCallbackId,
       UICB_Scene_SearchForQuickMatchPlayersDialog::kNeeds},
  };
  // A plain search from the top: if two entries shared an id, the first would win and the second
  // would never be returned.
  for (const Needs& entry : kNeeds)
    if (entry.uGlobalID == globalCallbackId.ToU32()) return entry.needs;
  return {};
}

}  // namespace UICBInterface_ALL_SCENE

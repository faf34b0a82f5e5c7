// The front end's main menu, reached after start-up and after every match.
// On entry it sets up the front end's default lobby (scheme 0, the primary
// user's first team), the presence and the theme's backdrop and music; each
// update serves the requests other scenes and fields leave in the front-end
// flags (fades, the return highlight, the user selector, saves, the
// customisation tab), in a fixed order. Logic pass of the UI, and the render
// pass for the return from a match.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/xbase/XString.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;
namespace QebScript {
class Datum;
}

struct UICB_HomeData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pFadePoly = nullptr;
  cVI2_2DP* m_pDirty_ActionGroup_5 = nullptr;
  cVI2_2DP* m_pBackgroundQEB = nullptr;
  cVI2_2DP* m_pOpenOnlineLobby = nullptr;
  cVI2_2DP* m_pCustomisationTab = nullptr;
  cVI2_2DP* m_pCoverBlack = nullptr;
  cVI2_2DP* m_pKickedDialog = nullptr;
  cVI2_2DP* m_pControllerRemapMenu = nullptr;
  cVI2_2DP* m_pControllerRemapList = nullptr;
  cVI2_2DP* m_pDebugEntry = nullptr;  // shown in the developer's mode only
  cVI2_2DP* m_pQuickMatchEntry = nullptr;  // shown while online services are up
  // The matchmaking searches' entries and the match search's options,
  // shown the same way.
  cVI2_2DP* m_pMatchmakingEntries[4] = {};
  // Leaves for the first-time question of the pad layout; started once a
  // visit.
  cVI2_2DP* m_pControlLayoutQuestion = nullptr;
  bool m_bControlLayoutAsked = false;
};
extern UICB_HomeData gUICB_Home_DATA;
// The dispatcher's one-time fade in has run (message 9 re-arms it).
extern bool gUICB_Home_bFadeArmed;
// Back from a match: the lobby highlight is still to be shown.
extern bool gUICB_Home_bResumePending;
// Recomputed on every update: a fade or highlight event runs.
extern bool gUICB_Home_bFading;

namespace UICB_Scene_Home {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0034u;
inline constexpr const char* kMaster = "MNU_Master";
inline constexpr const char* kFadePoly = "Fade_Poly";
inline constexpr const char* kDirtyActionGroup5 = "MNU_Dirty_ActionGroup_5";
inline constexpr const char* kBackground = "QEB_Background_01";
inline constexpr const char* kOpenOnlineLobby = "MNU_OpenOnlineLobby";
inline constexpr const char* kCustomisationTab = "BTN_Customisation";
inline constexpr const char* kCoverBlack = "COVER_BLACK";
inline constexpr const char* kKickedDialog = "MNU_KickedDialog";
inline constexpr const char* kControllerRemapMenu = "MNU_[pc]_PCControls";
inline constexpr const char* kControllerRemapList = "LT_ControlMapping";
// The entry of the developer's debug page, shown only while "?UIMode" is
// "DEVELOPER".
inline constexpr const char* kDebugEntry = "BTN_Debug";
inline constexpr const char* kQuickMatchEntry = "BTN_QuickMatch";
inline constexpr const char* kMatchmakingEntries[4] = {"BTN_RankedMatch", "BTN_Ranked1v1", "BTN_FreeForAll",
                                                      "BTN_MatchSearch"};
// The item whose "ON USER 1" leaves through the flow's link to the
// first-time question of the pad layout.
inline constexpr const char* kControlLayoutQuestion = "MNU_ControlLayoutQuestion";
// The toolkit's input action that the menu takes from no user while it is
// the current scene.
inline constexpr int32_t kBlockedInputAction = 11;
// The master menu's event that tells of a kick out of an online lobby.
inline constexpr int32_t kKickedEvent = 27;
// The theme when the user has none saved.
inline constexpr const char* kDefaultTheme = "china";

// Whether the front end runs in the developer's mode ("?UIMode" "DEVELOPER").
bool IsDeveloperMode();

// Whether the signed-in player is still to be asked the first-time question
// of the pad layout: a player with a save that has not answered it (its
// choice marks the save).
bool NeedsControlLayoutQuestion();

int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
int OnResume(cVI2_2DP* pCaller);
int OnRender(cVI2_2DP* pCaller);
// The backdrop and the music of the theme: "england" under "?DemoMode",
// else the world information's theme.
XString GetMenuThemeName();
// The front end's 3-D background follows the theme: its "FrontendTheme"
// scene (0 to 3; another number shows 0) on its "FrontendStage" mesh. True
// when they differ from what the background holds and were given to it.
bool FollowThemeInBackground(const QebScript::Datum* pTheme);
void StartThemeBackground();
void StartThemeMusic();
void ShowReturnHighlight();
void OnReturnFromGame();
void ResetRandomGeneration();
void ServiceUserSelector();
// The gamer the user selector's answered request chose, 0 when the answer
// keeps the current user: a result other than kResult_GamerLoggedOut (with
// kResult_Success nothing was chosen), an answer count other than one, an
// answer that is no page or whose "GamerCode" is missing, of another type
// or 0, or the current user's own code.
uint64_t ChosenGamerCode(const QebPlatform::Gopher& answered, uint64_t uCurrentCode);
// The selector request while it is unanswered (an empty handle otherwise).
const QebPlatform::Gopher& GetUserSelectorRequest();
void SetUserSelectorRequest(const QebPlatform::Gopher& request);
// The cache and the file's state back to their start (exit, tests).
void ResetData();
// Whether this scene is the one the flow shows on top (tests may force it).
bool IsCurrent();
void SetCurrentOverride(int32_t iCurrent);  // -1: ask the flow
}  // namespace UICB_Scene_Home

namespace UICBInterface_ALL_SCENE {
int UICallback_Home(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

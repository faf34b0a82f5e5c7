// The start screen: lets the splash clip play, waits for a player to press
// start, makes that player the primary local user, signs the player in on
// the platform, hands the player's gamer to the save manager, waits for the
// saves (a save that cannot be read asks the player to play on without
// saving or to start a new save) and starts the exit fade ("Fade_Poly"'s "ON USER 2"), whose event
// table takes the flow on. Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebplatform/QebPlatformLoginImpl.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_SplashScreenData {
  // The login of the player who pressed start; kept across visits.
  QebPlatform::Login m_SignInLogin;
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;
  cVI2_2DP* m_pMovie = nullptr;
  cVI2_2DP* m_pFadePoly = nullptr;
  cVI2_2DP* m_ButtonTextItem = nullptr;
  int32_t m_iState = 0;
  bool m_bMovieDone = false;
  bool m_bMovieSeen = false;
  // The updates the clip's event has held the scene for this visit.
  int32_t m_iMovieHeldUpdates = 0;
  // The gamer handed to the saves, and whether the player has answered the
  // choice a save that cannot be read brings.
  QebPlatform::Gamer m_Gamer;
  bool m_bSaveChoiceMade = false;
};
extern UICB_SplashScreenData gUICB_SplashScreen_DATA;

namespace UICB_Scene_SplashScreen {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE003Fu;
inline constexpr const char* kMasterMenu = "MNU_Master";
inline constexpr const char* kFadePoly = "Fade_Poly";
inline constexpr const char* kMovie = "MOV_Splash";
inline constexpr const char* kButtonPrompt = "TXT_ButtonPrompt";
// The choice offered when the player's save cannot be read: its items,
// shown together, and its two buttons. "Play on without saving" keeps the
// files as they are (the game runs on the template and saves nothing);
// "Start a new save" writes the template over them.
inline constexpr const char* kSaveChoiceItems[] = {"PLY_SaveChoice", "TXT_SaveChoiceTitle", "TXT_SaveChoicePrompt",
                                                   "BTN_PlayOn", "BTN_NewSave"};
inline constexpr const char* kPlayOnButton = "BTN_PlayOn";
inline constexpr const char* kNewSaveButton = "BTN_NewSave";
// The fade's "ON USER 2" leaves the scene.
inline constexpr cVI2_SceneNeed kNeeds[] = {{kFadePoly, UICB_SceneSupport::kEvent_User2}};

enum State : int32_t {
  kState_SetUpDiscovery = 0,
  kState_WaitStart = 1,
  kState_SignIn = 2,
  kState_WaitStorage = 3,
  kState_WaitSaves = 4,
  kState_WaitLeave = 5,
  kState_Leaving = 6,
  kState_SaveChoice = 7,
};

int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
// Program start and exit: the pointers, the state and the movie gate; the
// sign-in login stays.
void Reset();
// Whether a flow scene shown takes a player's input yet: any scene but the
// start screen does; the start screen once its clip has played and its pad
// discovery is set up (state 1 on), so that a start pressed from then on is
// the one it takes.
bool TakesInput(const cVI2_RFlowScene& scene);
// The gamer of the list whose login is the sign-in login (an empty gamer
// when none is).
QebPlatform::Gamer FindSignedInGamer(const std::vector<QebPlatform::Gamer>& gamers,
                                     const QebPlatform::Login& login);
}  // namespace UICB_Scene_SplashScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_SplashScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

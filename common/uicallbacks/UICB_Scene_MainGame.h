// The in-match HUD scene. Least form: of the HUD only the way out of a match
// runs: while the UI data cache's quit request is set, the quit sequence
// plays the quit animation, gives the turn ender the final end signal and
// tells the front end that it was entered again from a clean exit. Panels,
// pause menu and chat are not built. Logic pass of the UI only.
#pragma once

#include "common/ui/cVI2_CBRegistry.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_MainGameData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pQuit = nullptr;
  cVI2_2DP* m_pFadePoly = nullptr;
  bool m_bQuitStarted = false;
};
extern UICB_MainGameData gUICB_MainGame_DATA;

namespace UICB_Scene_MainGame {
inline constexpr const char* kLeastFormNote =
    "UICB_Scene_MainGame: least form, only the quit sequence of the HUD runs: no panels, pause menu or chat";

int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
void Reset();
// Runs instead of the rest of the update while the cache's quit request is
// set; waits for a flow exception dialog and for the quit animations.
void QuitMatch();
}  // namespace UICB_Scene_MainGame

namespace UICBInterface_ALL_SCENE {
int UICallback_MainGame(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

// The in-match HUD scene. Least form: of the HUD only the ways out of a
// match run. While the UI data cache's quit request is set, the quit
// sequence plays the quit animation, gives the turn ender the final end
// signal and tells the front end that it was entered again from a clean
// exit. At the round's end the HUD state goes to round over (12) and waits
// (13) until the cache says the round is finished, then shows the quit
// panel, whose "ON USER 1" leads to the round results. Panels, the turn
// states, pause menu and chat are not built. Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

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
  // The HUD state: 0 from entry, 12 round over, 13 round over and waiting.
  int32_t m_iHudState = 0;
  bool m_bQuitPanelShown = false;
};
extern UICB_MainGameData gUICB_MainGame_DATA;

namespace UICB_Scene_MainGame {
// The global id of its scene callback (the flow data's "m_GlobalCallbackID").
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0009u;
inline constexpr const char* kQuitMenu = "MNU_Quit";
// The quit menu's "ON USER 1" leaves for the round results, its "ON USER 4"
// (the quit sequence) for the scene that waits for the match to quit; the
// fade and the master menu are optional.
inline constexpr cVI2_SceneNeed kNeeds[] = {{kQuitMenu, UICB_SceneSupport::kEvent_User1},
                                            {kQuitMenu, UICB_SceneSupport::kEvent_User4}};
inline constexpr const char* kLeastFormNote =
    "UICB_Scene_MainGame: least form, only the quit sequence and the round-end states of the HUD run: no "
    "panels, turn states, pause menu or chat";

int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
void Reset();
// Runs instead of the rest of the update while the cache's quit request is
// set; waits for a flow exception dialog and for the quit animations.
void QuitMatch();
// The round-end states of the HUD: the round's end (the cache's round-over
// flag, or the round ender's end signal) leads to 12, 12 closes the pause
// and goes to 13, 13 shows the quit panel once the round is finished.
void UpdateRoundEnd();
inline constexpr int32_t kHudState_RoundOver = 12;
inline constexpr int32_t kHudState_RoundOverWaiting = 13;
}  // namespace UICB_Scene_MainGame

namespace UICBInterface_ALL_SCENE {
int UICallback_MainGame(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

// The mid-game lobby check: a pass-through scene of the front end's flow.
// On every update it hands the flow's context to its "MNU_Quit" menu and
// starts that menu's "ON USER 3" event; where the flow goes from there is
// the scene's data. Logic pass of the UI only.
#pragma once

#include "common/ui/cVI2_CBRegistry.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_MidGameLobbyCheckData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pQuit = nullptr;
};
extern UICB_MidGameLobbyCheckData gUICB_MidGameLobbyCheck_DATA;

namespace UICB_Scene_MidGameLobbyCheck {
int Reset(cVI2_2DP* pCaller);
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
}  // namespace UICB_Scene_MidGameLobbyCheck

namespace UICBInterface_ALL_SCENE {
int UICallback_MidGameLobbyCheck(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

// The backdrop that lies under the front end's menus: it keeps its fade
// polygon, drops stray pointer presses on every update and stops the menu
// music when the front end is left. Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_FrontEndScreenData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pFadePoly = nullptr;
};
extern UICB_FrontEndScreenData gUICB_FrontEndScreen_DATA;

namespace UICB_Scene_FrontendScreen {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0012u;
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
}  // namespace UICB_Scene_FrontendScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_FrontendScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

// The legal notice of start-up. While the notice is shown the scene starts
// the random world generator's warm-up and lets the game flow's boot load
// its bundles; once the warm-up is over it starts the fade of "Fade_Poly",
// whose event table takes the flow on. Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_LegalScreenData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pFadePoly = nullptr;
  bool m_bWarmUpStarted = false;
  bool m_bFadeStarted = false;
};
extern UICB_LegalScreenData gUICB_LegalScreen_DATA;

namespace UICB_Scene_LegalScreen {
// The global id of its scene callback (the flow data's "m_GlobalCallbackID").
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE005Du;
inline constexpr const char* kFadePoly = "Fade_Poly";
// The fade's "ON USER 2" leaves the scene.
inline constexpr cVI2_SceneNeed kNeeds[] = {{kFadePoly, UICB_SceneSupport::kEvent_User2}};
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
void Reset();
}  // namespace UICB_Scene_LegalScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_LegalScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

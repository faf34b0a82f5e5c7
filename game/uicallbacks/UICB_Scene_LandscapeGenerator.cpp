#include "game/uicallbacks/UICB_Scene_LandscapeGenerator.h"

#include "common/ui/cVI2_RFlowSystem.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

UICB_LandscapeGeneratorData gUICB_LandscapeGenerator_DATA;

namespace UICB_Scene_LandscapeGenerator {

int OnEnter(cVI2_2DP* pCaller) {
  UICB_SceneSupport::StoreCaller(gUICB_LandscapeGenerator_DATA, pCaller);
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  const cVI2_RFlowScene* pFlow = gUICB_LandscapeGenerator_DATA.m_pFlowScene;
  if (pFlow != nullptr && gRFlowSystem.GetProcessor().IsCurrentScene(pFlow))
    UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  gUICB_LandscapeGenerator_DATA = UICB_LandscapeGeneratorData();
  return 1;
}

}  // namespace UICB_Scene_LandscapeGenerator

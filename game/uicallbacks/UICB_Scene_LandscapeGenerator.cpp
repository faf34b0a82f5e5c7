#include "game/uicallbacks/UICB_Scene_LandscapeGenerator.h"

#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/frontend/NUI_Cache.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "game/world/RLGRules.h"

UICB_LandscapeGeneratorData gUICB_LandscapeGenerator_DATA;

namespace UICB_Scene_LandscapeGenerator {

int OnEnter(cVI2_2DP* pCaller) {
  UICB_SceneSupport::StoreCaller(gUICB_LandscapeGenerator_DATA, pCaller);
  // The settings open on the landscape the lobby shows: the rules the
  // landscape service was last asked for become the ones the screen edits.
  const RandomLandscapeGenerator* pGenerator = RandomLandscapeGenerator::GetInstance();
  if (NUI_Cache* pCache = NUI_Cache::GetInstance(); pCache != nullptr && pGenerator != nullptr)
    pCache->GetLandscapeRules() = pGenerator->GetRules();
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

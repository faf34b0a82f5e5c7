// The lobby's landscape generator screen: it opens on the rules of the
// landscape the lobby shows, keeps its caller, scene and
// flow item while it is up, and throws away any input the toolkit kept for
// it while it is the scene in front, so that a press meant for the lobby
// does not reach the screen's items. Logic pass of the UI only.
#pragma once

#include "common/ui/cVI2_CBRegistry.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_LandscapeGeneratorData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
};
extern UICB_LandscapeGeneratorData gUICB_LandscapeGenerator_DATA;

namespace UICB_Scene_LandscapeGenerator {
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
}  // namespace UICB_Scene_LandscapeGenerator

// The network error dialog: its OK, pressed at least 2 seconds (of the UI's
// logic clock) after the dialog opened, asks the flow for the main menu. A
// press made earlier waits for the 2 seconds and is then taken without a
// second press. Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_NetworkErrorDialogData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;
  cVI2_2DP* m_pOkayButton = nullptr;
  // When the dialog opened, in seconds of the UI's logic clock.
  double m_dOpenedAt = 0.0;
};
extern UICB_NetworkErrorDialogData gUICB_NetworkErrorDialog_DATA;

namespace UICB_Scene_NetworkError {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE008Bu;
// The OK button's "ON USER 1" is the way back to the main menu.
inline constexpr cVI2_SceneNeed kNeeds[] = {{"BTN_OK", UICB_SceneSupport::kEvent_User1}};
inline constexpr double kPressDelay = 2.0;
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
// The UI's logic time in seconds (0 without the 2-D system or a tick).
double Now();
}  // namespace UICB_Scene_NetworkError

namespace UICBInterface_ALL_SCENE {
int UICallback_NetworkError(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

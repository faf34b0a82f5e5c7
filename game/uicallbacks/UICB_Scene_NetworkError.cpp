/*
 * Lets the player leave the network error dialog through its OK button. Entering notes the opening
 * time and clears the input code; the router's update handler calls OnUpdate only while that code
 * is 11. OnUpdate then waits out the delay, checks that the button has the focus and starts its
 * event. Exit clears the record and the code.
 */
#include "game/uicallbacks/UICB_Scene_NetworkError.h"

#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/ui/cVI2_UIClock.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "qeb/xbase/QebAssert.h"

UICB_NetworkErrorDialogData gUICB_NetworkErrorDialog_DATA;

namespace UICB_Scene_NetworkError {

double Now() {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  const double dTime = p2D ? p2D->GetClock().GetLastTickTime() : cVI2_UIClock::kNoTick;
  // The clock's no-tick marker becomes 0, so it does not enter the time arithmetic.
  return dTime == cVI2_UIClock::kNoTick ? 0.0 : dTime;
}

int OnEnter(cVI2_2DP* pCaller) {
  UICB_NetworkErrorDialogData& data = gUICB_NetworkErrorDialog_DATA;
  UICB_SceneSupport::StoreCaller(data, pCaller);
  data.m_pMasterMenu = UICB_SceneSupport::FindElement(
      data.m_pScene, "MNU_Master",
      "gUICB_NetworkErrorDialog_DATA.m_pMasterMenu && \"Missing MNU_Master from NetworkErrorDialog Screen\"");
  data.m_pOkayButton = UICB_SceneSupport::FindElement(
      data.m_pScene, "BTN_OK",
      "gUICB_NetworkErrorDialog_DATA.m_pOkayButton && \"Missing BTN_OK from NetworkErrorDialog Screen\"");
  data.m_dOpenedAt = Now();
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_NetworkErrorDialogData& data = gUICB_NetworkErrorDialog_DATA;
  // Returns without clearing the input code, which is what keeps an early press alive. Opened at
  // 10.0, the dialog ignores an update at 12.0 and acts on one at 12.1.
  if (!(Now() > data.m_dOpenedAt + kPressDelay)) return 1;
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  const cVI2_2DP* pFocused = p2D ? p2D->GetNavigation().GetFocusedItem() : nullptr;
  if (data.m_pOkayButton && pFocused == data.m_pOkayButton) {
    gRFlowSystem.m_bReturnToMainMenuRequested = true;
    UICB_SceneSupport::StartEvent(data.m_pOkayButton, UICB_SceneSupport::kEvent_User1);
  }
  // Past the delay the code is used up even if another item had the focus, so moving to OK
  // afterwards needs a new press.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  gUICB_NetworkErrorDialog_DATA = UICB_NetworkErrorDialogData();
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

}  // namespace UICB_Scene_NetworkError

namespace UICBInterface_ALL_SCENE {
int UICallback_NetworkError(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{
      .pfnEnter = &UICB_Scene_NetworkError::OnEnter,
      .pfnUpdate =
          [](cVI2_2DP* p) {
            // Cleared in every update, before the input test, so it does not depend on a press.
            g_bOnlineResetDone = false;
            return UICB_SceneSupport::GetLastInputCode() == 11 ? UICB_Scene_NetworkError::OnUpdate(p) : 1;
          },
      .pfnExit = &UICB_Scene_NetworkError::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

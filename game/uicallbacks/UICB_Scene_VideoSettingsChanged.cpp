/*
 * Counts updates towards a deadline and ends the dialog through Close, whichever of the deadline,
 * OK or Cancel comes first. OnUpdate handles the deadline before the press, so a press in the
 * update that reaches the deadline finds the dialog closed and does nothing. Two flags in the
 * global record, one for closed and one for reverted, keep later updates from repeating the work
 * until OnEnter or OnExit clears them.
 */
#include "game/uicallbacks/UICB_Scene_VideoSettingsChanged.h"

#include <cstdio>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_2DTxt.h"
#include "game/app/GameApp.h"
#include "game/frontend/NUI_Cache.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICallbacks_ALL_SCENE.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"

UICB_VideoSettingsChangedData gUICB_VideoSettingsChanged_DATA;

namespace UICB_Scene_VideoSettingsChanged {
namespace {

void Close() {
  UICB_VideoSettingsChangedData& data = gUICB_VideoSettingsChanged_DATA;
  // OnUpdate calls this on every update past the deadline, and this test keeps the event from
  // starting again each time.
  if (data.m_bClosed) return;
  if (data.m_pMasterMenu != nullptr) UICB_SceneSupport::StartEvent(data.m_pMasterMenu, UICB_SceneSupport::kEvent_User1);
  // Set even when the master menu is missing, so input is ignored from here on in that case too.
  data.m_bClosed = true;
}

// The application takes the request on its own schedule.
void RevertDisplayMode() {
  UICB_VideoSettingsChangedData& data = gUICB_VideoSettingsChanged_DATA;
  // Set before the instances are tested, so an attempt that finds one missing counts as well and
  // is not repeated.
  data.m_bReverted = true;
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  GameApp* pApp = GameApp::GetInstance();
  if (pCache == nullptr || pApp == nullptr) {
    QEB_ASSERT(!"pGameApp != NULL");
    return;
  }
  const XDisplaySettings previous = pCache->GetPreviousDisplaySettings();
  // The options follow, so that a later apply does not switch again.
  pCache->GetOptions().m_bFullScreen = previous.bFullscreen != 0;
  pApp->SetDisplaySettings(previous.iWidth, previous.iHeight, static_cast<int>(previous.uRefreshA),
                           static_cast<int>(previous.uPixelValueB), previous.bFullscreen != 0,
                           static_cast<int>(previous.uVerticalSync));
  QebPrintf("UICB_Scene_VideoSettingsChanged: the previous display mode %dx%d is asked for again\n", previous.iWidth,
            previous.iHeight);
}

void ShowSeconds(uint32_t uSeconds) {
  cVI2_2DTxt* pText = gUICB_VideoSettingsChanged_DATA.m_pCountdown;
  if (pText == nullptr) return;
  // Room for any 32-bit value: 4294967295 takes ten digits and the terminator.
  char szText[16];
  std::snprintf(szText, sizeof(szText), "%u", uSeconds);
  pText->SetText(szText, false);
}

}  // namespace

void Reset() { gUICB_VideoSettingsChanged_DATA = UICB_VideoSettingsChangedData{}; }

int OnEnter(cVI2_2DP* pCaller) {
  UICB_VideoSettingsChangedData& data = gUICB_VideoSettingsChanged_DATA;
  // Has to precede StoreCaller, which fills the scene pointer used by the lookups, and it also
  // sets the tick count and both flags back.
  Reset();
  UICB_SceneSupport::StoreCaller(data, pCaller);
  using UICB_SceneSupport::FindElement;
  data.m_pMasterMenu =
      FindElement(data.m_pScene, "MNU_Master",
                  "gUICB_VideoSettingsChanged_DATA.m_pMasterMenu && \"Missing MNU_Master from Video settings Screen\"");
  data.m_pBtnCancel =
      FindElement(data.m_pScene, "BTN_Cancel",
                  "gUICB_VideoSettingsChanged_DATA.m_pBtnCancel && \"Missing BTN_Cancel from Video settings Screen\"");
  data.m_pBtnOK = FindElement(data.m_pScene, "BTN_OK",
                              "gUICB_VideoSettingsChanged_DATA.m_pBtnOK && \"Missing BTN_OK from Video settings Screen\"");
  cVI2_2DP* pCountdown = FindElement(
      data.m_pScene, "TXT_Countdown",
      "gUICB_VideoSettingsChanged_DATA.m_pCountdown && \"Missing TXT_Countdown from Video settings Screen\"");
  // The type is checked before the static cast. An item of another type leaves the pointer null,
  // and the countdown then runs without being shown.
  data.m_pCountdown = pCountdown != nullptr && pCountdown->GetType() == VI2UI_TYPE_TEXT
                          ? static_cast<cVI2_2DTxt*>(pCountdown)
                          : nullptr;
  data.m_fDeadline = UICB_VideoSettingsChangedData::kCountdownSeconds;
  return 1;
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  UICB_VideoSettingsChangedData& data = gUICB_VideoSettingsChanged_DATA;
  ++data.m_uTicks;
  // With a deadline of 10.0 this gives 10 * 60 = 600 ticks. The cast drops any fraction of a
  // second before the multiplication.
  const uint32_t uEnd = static_cast<uint32_t>(data.m_fDeadline) * UICB_VideoSettingsChangedData::kTicksPerSecond;
  if (data.m_uTicks < uEnd) {
    // The subtraction cannot wrap, as the ticks are below the end here. Update 1 shows 599 / 60 =
    // 9, update 61 shows 539 / 60 = 8, and "0" already stands from update 541, while the mode is
    // reverted at update 600.
    ShowSeconds((uEnd - data.m_uTicks) / UICB_VideoSettingsChangedData::kTicksPerSecond);
  } else {
    ShowSeconds(0);
    // Once: a request on every later update would make the display again
    // each tick until the scene is left.
    if (!data.m_bClosed && !data.m_bReverted) RevertDisplayMode();
    Close();
  }
  if (UICB_SceneSupport::GetLastInputCode() == kInputItemPressed && !data.m_bClosed) {
    cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
    const cVI2_2DP* pFocused = p2D != nullptr ? p2D->GetNavigation().GetFocusedItem() : nullptr;
    // The null test keeps a missing button from matching when nothing has the focus.
    if (pFocused != nullptr && pFocused == data.m_pBtnOK) {
      // Without an application instance nothing is stored, but the dialog still closes.
      if (GameApp* pApp = GameApp::GetInstance()) pApp->StoreDisplayOptions();
      Close();
    } else if (pFocused != nullptr && pFocused == data.m_pBtnCancel) {
      RevertDisplayMode();
      Close();
    }
  }
  // Cleared whether or not a button matched, so a press elsewhere is not read again in the next
  // update.
  UICB_SceneSupport::SetLastInputCode(0);
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  Reset();
  return 1;
}

}  // namespace UICB_Scene_VideoSettingsChanged

namespace UICBInterface_ALL_SCENE {
int UICallback_VideoSettingsChanged(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_VideoSettingsChanged::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_VideoSettingsChanged::OnUpdate,
                                                         .pfnExit = &UICB_Scene_VideoSettingsChanged::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

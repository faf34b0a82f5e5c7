// The dialog that confirms a new display mode: its data record, cleared in
// static storage from start-up, and its reset (start-up and exit). The
// scene's callbacks, which fill the record, come with the scene itself.
#pragma once

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_2DTxt;
class cVI2_RFlowScene;

struct UICB_VideoSettingsChangedData {
  // The countdown's length from the dialog's entry.
  static constexpr float kCountdownSeconds = 10.0f;

  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;   // "MNU_Master"
  cVI2_2DP* m_pBtnOK = nullptr;        // "BTN_OK"
  cVI2_2DP* m_pBtnCancel = nullptr;    // "BTN_Cancel"
  cVI2_2DTxt* m_pCountdown = nullptr;  // "TXT_Countdown"
  // The engine time (seconds) at which the countdown ends.
  float m_fDeadline = 0.0f;
  bool m_bClosed = false;
};
extern UICB_VideoSettingsChangedData gUICB_VideoSettingsChanged_DATA;

namespace UICB_Scene_VideoSettingsChanged {
// The record cleared again.
void Reset();
}  // namespace UICB_Scene_VideoSettingsChanged

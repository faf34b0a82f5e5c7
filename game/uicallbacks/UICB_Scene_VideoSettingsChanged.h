// The dialog that confirms a new display mode: the new mode is in force, a
// countdown of ten seconds runs, and OK keeps it (written into the
// application's configuration) while Cancel, or the countdown running out,
// asks for the display mode the UI data cache kept from before the change.
// The countdown counts the scene's updates, one per tick of the UI's logic
// (1/60 s), so that it does not hang on the wall clock. Its data record is
// cleared in static storage from start-up and on exit.
#pragma once

#include <cstdint>

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_2DTxt;
class cVI2_RFlowScene;

struct UICB_VideoSettingsChangedData {
  // The countdown's length from the dialog's entry, and the UI's tick.
  static constexpr float kCountdownSeconds = 10.0f;
  static constexpr uint32_t kTicksPerSecond = 60;

  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;   // "MNU_Master"
  cVI2_2DP* m_pBtnOK = nullptr;        // "BTN_OK"
  cVI2_2DP* m_pBtnCancel = nullptr;    // "BTN_Cancel"
  cVI2_2DTxt* m_pCountdown = nullptr;  // "TXT_Countdown"
  // The UI time (seconds since the entry) at which the countdown ends, and
  // the ticks counted since the entry.
  float m_fDeadline = 0.0f;
  uint32_t m_uTicks = 0;
  bool m_bClosed = false;
  // The previous mode was asked for again (by Cancel or the deadline).
  bool m_bReverted = false;
};
extern UICB_VideoSettingsChangedData gUICB_VideoSettingsChanged_DATA;

namespace UICB_Scene_VideoSettingsChanged {
// The record cleared again.
void Reset();
// The toolkit's input code of a pressed item.
inline constexpr int32_t kInputItemPressed = 11;
// Enter: the elements ("MNU_Master", "BTN_Cancel", "BTN_OK",
// "TXT_Countdown"; a missing one is reported and its steps are skipped)
// and a fresh countdown. Update: the whole seconds left, cut towards zero;
// at the deadline "0", the previous mode asked for once and the dialog
// closed (the master menu's "ON USER 1"); a press of OK saves the display
// settings and closes, of Cancel asks for the previous mode and closes.
// Exit: the record cleared. All answer 1.
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
}  // namespace UICB_Scene_VideoSettingsChanged

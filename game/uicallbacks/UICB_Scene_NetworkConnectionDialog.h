// The dialog that checks the network before online play and before the
// leaderboards: whether the platform is online (retried while the dialog
// is younger than half a second), whether the primary player may play
// online or read leaderboards, and, before online play, the platform's
// verification of the saved teams' and Zarns' names and the schemes' names
// (a failed name is replaced by a generated one, a failed scheme name by
// the custom text). It ends by starting one of its master menu's events:
// 12 success, 11 access refused, 10 any other failure, 9 a cancel and the
// close. For an accepted invitation, success lets the platform join the
// invited lobby and a failure or cancel declines it. Logic pass of the UI
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "common/ui/cVI2_CBRegistry.h"
#include "qeb/qebplatform/QebPlatformDocket.h"
#include "qeb/qebplatform/QebPlatformGopherImpl.h"
#include "qeb/xbase/XString.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

// The steps of the check; the record starts (and every reset leaves it) at
// the first.
enum UICB_SND_State : int32_t {
  UICB_SND_State_Init = 0,
  UICB_SND_State_Available,
  UICB_SND_State_Wait_Available,
  UICB_SND_State_Allowed,
  UICB_SND_State_Wait_Allowed,
  UICB_SND_State_Text_Verify_Init,
  UICB_SND_State_Wait_Text_Verify,
  UICB_SND_State_Error,
  UICB_SND_State_Success,
  UICB_SND_State_Finished,
};

struct UICB_NetworkConnectionDialogData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;  // "MNU_Master"
  UICB_SND_State m_eState = UICB_SND_State_Init;
  // The network setup's last result (0 success), -1 after a cancel.
  int32_t m_iLastResult = 0;
  cVI2_2DP* m_pCancelButton = nullptr;  // "BTN_Cancel"
  // When the check left its first step (seconds of the engine clock).
  float m_fStartTime = 0.0f;
  // The answer to the text verification of the saved names.
  QebPlatform::Gopher m_TextVerifyGopher;
  uint32_t m_uTeamCount = 0;
  XString m_Text;
  QebPlatform::Docket m_TextVerifyRequest;          // "PortalTextVerify"
  std::vector<QebPlatform::Docket> m_TextVerifyList;  // its "TextVerify" entries
  bool m_bWaitingForInvite = false;
};
extern UICB_NetworkConnectionDialogData gUICB_NetworkConnectionDialog_DATA;

namespace UICB_Scene_NetworkConnectionDialog {
// The record back to its start-up state (the request, its entries and the
// answer released), the leaderboards' connection-check request cleared and
// the online reset marked done.
void ResetData();
// The events of the master menu the dialog starts.
inline constexpr int32_t kEvent_Close = 9;
inline constexpr int32_t kEvent_Failed = 10;
inline constexpr int32_t kEvent_Refused = 11;
inline constexpr int32_t kEvent_Succeeded = 12;
// How long failed online checks are retried, and the shortest time before
// success shows, from the check's start (seconds).
inline constexpr float kRetrySeconds = 0.5f;
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
int OnResume(cVI2_2DP* pCaller);
void StartMasterEvent(int32_t iEvent);
// The verification's answer applied to the saved teams' and the schemes'
// names (failed ones get verified replacements; the entered names stay).
// False, and every name kept, when the answer does not hold exactly one
// entry for each name sent.
bool ApplyTextVerify();
// The failure's event by the last result: -4 refused, -1 cancelled (the
// close), any other failed.
void ShowFailure();
}  // namespace UICB_Scene_NetworkConnectionDialog

namespace UICBInterface_ALL_SCENE {
int UICallback_NetworkConnectionDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

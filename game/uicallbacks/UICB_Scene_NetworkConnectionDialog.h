// The dialog that checks the network before online play and before the
// leaderboards: its data record, kept in static storage from start-up, and
// its reset (run when the scene exits). The scene's callbacks, which fill
// the record and run the check, come with the scene itself.
#pragma once

#include <cstdint>
#include <vector>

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
  UICB_SND_State_Success,
  UICB_SND_State_Error,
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
}  // namespace UICB_Scene_NetworkConnectionDialog

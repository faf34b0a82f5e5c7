// The dialog that searches for one opponent: its data record, kept in
// static storage from start-up, and its reset. The scene's callbacks, which
// fill the record and run the search, come with the scene itself.
#pragma once

#include <cstdint>

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_Search1v1PlayersDialogData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;      // "MNU_Master"
  cVI2_2DP* m_pNetworkMessage = nullptr;  // "TXT_NetworkMessage"
  cVI2_2DP* m_pCancelButton = nullptr;    // "BTN_Cancel"
  int32_t m_iState = 0;                   // 0 to 13
  int32_t m_iResult = 0;                  // the network setup's last result
  // When the ready message is sent again (seconds of the engine clock); no
  // time has been set before the first search.
  float m_fResendTime = -1.0f;
};
extern UICB_Search1v1PlayersDialogData gUICB_Search1v1PlayersDialog_DATA;

namespace UICB_Scene_SearchFor1v1PlayersDialog {
// Every member null or 0 (the resend time too) and the state 0.
void Reset();
}  // namespace UICB_Scene_SearchFor1v1PlayersDialog

// The dialog that searches for a free-for-all match: its data record,
// cleared in static storage from start-up, and its reset. The scene's
// callbacks, which fill the record and run the search, come with the scene.
#pragma once

#include <cstdint>

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_SearchFree4AllPlayersDialogData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;    // "MNU_Master"
  cVI2_2DP* m_pCancelButton = nullptr;  // "BTN_Cancel"
  int32_t m_iState = 0;                 // 0 to 11
  int32_t m_iResult = 0;
  // Seconds of the engine clock.
  float m_fStartTime = 0.0f;
  float m_fReadyDeadline = 0.0f;
};
extern UICB_SearchFree4AllPlayersDialogData gUICB_SearchFree4AllPlayersDialog_DATA;

namespace UICB_Scene_SearchForFree4AllPlayersDialog {
// Every member null or 0 and the state 0.
void Reset();
}  // namespace UICB_Scene_SearchForFree4AllPlayersDialog

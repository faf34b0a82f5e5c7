// The workshop screen: a refresh asks the user-content manager which of the
// player's subscribed workshop items need an update; a dialog says whether
// any do and, on yes, shows the downloads' progress until they end; a
// failed check or download shows the error dialog, whose button goes back
// to idle; the dialog's cancel, no or okay closes it and ends the screen
// through the master menu's "ON USER 2". Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_SteamWorkshopData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMaster = nullptr;
  cVI2_2DP* m_pErrorDialog = nullptr;
  cVI2_2DP* m_pUpdateDialog = nullptr;
  cVI2_2DP* m_pUpdateTitle = nullptr;
  cVI2_2DP* m_pUpdateBody = nullptr;
  cVI2_2DP* m_pErrorBody = nullptr;
  cVI2_2DP* m_pBtnCancel = nullptr;  // the dialog's cancel, no or okay
  cVI2_2DP* m_pBtnOkay = nullptr;    // the dialog's yes
  cVI2_2DP* m_pRefreshBtn = nullptr;
  cVI2_2DP* m_pErrorOK = nullptr;
  int32_t m_iState = 0;
};
extern UICB_SteamWorkshopData gUICB_SteamWorkshop_DATA;

namespace UICB_Scene_SteamWorkshop {
// The update machine's states.
enum State : int32_t {
  kState_Idle = 0,
  kState_StartCheck = 1,
  kState_Checking = 2,
  kState_ShowAvailable = 3,
  kState_WaitYesNo = 4,
  kState_ShowNone = 5,
  kState_WaitNone = 6,
  kState_StartDownloads = 7,
  kState_Downloading = 8,
  kState_ShowError = 9,
  kState_ErrorShown = 10,
  kState_ShowComplete = 11,
  kState_WaitComplete = 12,
  kState_Close = 13,
};
void Reset();
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
}  // namespace UICB_Scene_SteamWorkshop

namespace UICBInterface_ALL_SCENE {
int UICallback_SteamWorkshop(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

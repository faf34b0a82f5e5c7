// The dialog shown while an online lobby is created: it asks the lobby
// service to host, waits for the result and, once the lobby is there,
// fills its options with scheme 0 and a freshly rolled random landscape.
// The dialog's cancel button stops the creation. Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;
class NetSetup;

struct UICB_CreateNetworkGameDialogData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pMasterMenu = nullptr;
  int32_t m_iState = 0;
  cVI2_2DP* m_pCancelButton = nullptr;
};
extern UICB_CreateNetworkGameDialogData gUICB_CreateNetworkGameDialog_DATA;

namespace UICB_Scene_CreateNetworkGameDialog {
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0024u;
// The master menu's "ON USER 1" (created, or cancelled) and "ON USER 2"
// (failed) close the dialog.
inline constexpr cVI2_SceneNeed kNeeds[] = {{"MNU_Master", UICB_SceneSupport::kEvent_User1},
                                            {"MNU_Master", UICB_SceneSupport::kEvent_User2}};
enum State : int32_t {
  kState_Entered = 0,
  kState_RequestHost = 1,
  kState_WaitCreation = 2,
  kState_Failed = 3,
  kState_Created = 4,
  kState_Cancelled = 5,
  kState_Idle = 6,
};
// The lobby service's answers the dialog waits on; the game's answers
// unless a test installs its own.
struct LobbyHooks {
  bool (*pfnStartHostLobby)(NetSetup& setup) = nullptr;
  int32_t (*pfnGetLastResult)(const NetSetup& setup) = nullptr;
};
void SetLobbyHooks(const LobbyHooks& hooks);
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
void Reset();
// The new lobby's options: scheme 0 and a random landscape of a random
// theme in option table 0.
void ApplyNewLobbyOptions(NetSetup& setup);
}  // namespace UICB_Scene_CreateNetworkGameDialog

namespace UICBInterface_ALL_SCENE {
int UICallback_CreateNetworkGameDialog(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

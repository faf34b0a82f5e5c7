// The lobby of a match on this machine: its data record, cleared in static
// storage from start-up, and its reset (start-up and every exit). The
// scene's callbacks, which fill the record, come with the scene itself.
#pragma once

#include <vector>

class cVI2_2DMenu;
class cVI2_2DP;
class cVI2_2DScene;
class cVI2_2DTex;
class cVI2_RFlowScene;

struct UICB_LocalLobbyData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pEnterGameButton = nullptr;          // "BTN_Panel_01"
  cVI2_2DP* m_pFadePoly = nullptr;                 // "Fade_Poly"
  cVI2_2DMenu* m_pDirtyActionGroup = nullptr;      // "MNU_DirtyActionGroup6"
  cVI2_2DTex* m_pRLGSkyBox = nullptr;              // "TEX_ThemeBacker"
  // The player panels are refreshed the next time the scene is current.
  bool m_bDirty = false;
  cVI2_2DP* m_pMaster = nullptr;                   // "MNU_Master"
  cVI2_2DP* m_pListener = nullptr;                 // "MNU_Listener"
  // The scheme dialogs, in the scene's order.
  std::vector<cVI2_2DMenu*> m_DialogMenus;
};
extern UICB_LocalLobbyData gUICB_LocalLobbyCallback_DATA;

namespace UICB_Scene_LocalLobby {
// Every pointer null, the dirty flag clear and the dialog list emptied; the
// list keeps its storage for the next visit.
void Reset();
}  // namespace UICB_Scene_LocalLobby

// The private online lobby: its data record, kept in static storage from
// start-up, and its reset (every enter and exit). The scene's callbacks,
// which fill the record and follow the lobby, come with the scene itself.
#pragma once

#include <cstdint>
#include <vector>

#include "game/world/RLGRules.h"

class cRM_Texture;
class cVI2_2DMenu;
class cVI2_2DP;
class cVI2_2DScene;
class cVI2_2DTex;
class cVI2_RFlowScene;
class UGCDownloadHandler;

struct UICB_OnlineLobbyData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DMenu* m_pListener = nullptr;     // "MNU_Listener"
  cVI2_2DP* m_pFadePoly = nullptr;        // "Fade_Poly"
  cVI2_2DTex* m_pRLGSkyBoxHost = nullptr;   // the host panel's "TEX_ThemeBacker"
  cVI2_2DTex* m_pRLGSkyBoxGuest = nullptr;  // the guest panel's "TEX_ThemeBacker"
  cVI2_2DP* m_pMaster = nullptr;          // "MNU_Master"
  cVI2_2DP* m_pReadyBtn = nullptr;        // "BTN_Panel_01"
  std::vector<cVI2_2DMenu*> m_DialogMenus;
  cVI2_2DP* m_pUGCLoadingPreviewer = nullptr;  // "MNU_LoadingUGCPreview"
  cVI2_2DTex* m_pUGCPreviewTexture = nullptr;  // "TEX_UGC_Preview_Guest"
  // The texture resource made for the shown preview; the reset destroys it.
  cRM_Texture* m_pUGCPreviewAsset = nullptr;
  // The rules last taken from the lobby options: built with defaults at
  // start-up and kept across visits (the reset leaves them).
  RLGRules m_AppliedRules;
  bool m_bRulesChanged = false;
  bool m_bEntered = false;
  uint64_t m_uPreviewId = 0;
  UGCDownloadHandler* m_pDownloadHandler = nullptr;
  bool m_bDownloading = false;
  bool m_bStartHandled = false;
};
extern UICB_OnlineLobbyData gUICB_OnlineLobby_DATA;

namespace UICB_Scene_OnlineLobby {
// Every pointer and flag zero, the dialog list emptied, the preview's
// texture resource unloaded and destroyed; the applied rules stay.
void Reset();
}  // namespace UICB_Scene_OnlineLobby

// The online lobby shown between the matches of a session: the players stay
// in the session, the host may change the options and the screen follows
// them: the random landscape of the options generated and its theme behind
// the host and guest panels, the preview of a user-made level (downloaded
// first when needed), the fade into the next match, the leave on a kick,
// and the local player's ready mark withdrawn when an exception dialog
// opens. Logic and render passes of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"
#include "game/world/RLGRules.h"

class cRM_Texture;
class cVI2_2DP;
class cVI2_2DScene;
class cVI2_2DTex;
class cVI2_RFlowScene;
class UGCDownloadHandler;

struct UICB_OnlineMidLobbyData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pFadePoly = nullptr;          // "Fade_Poly"
  cVI2_2DTex* m_pRLGSkyBoxHost = nullptr;   // the host panel's "TEX_ThemeBacker"
  cVI2_2DTex* m_pRLGSkyBoxGuest = nullptr;  // the guest panel's "TEX_ThemeBacker"
  cVI2_2DP* m_pMaster = nullptr;            // "MNU_Master"
  bool m_bStartHandled = false;
  bool m_bRulesChanged = false;
  bool m_bEntered = false;
  // Built with defaults at start-up and kept across visits.
  RLGRules m_AppliedRules;
  cVI2_2DP* m_pUGCLoadingPreviewer = nullptr;  // "MNU_LoadingUGCPreview"
  cVI2_2DTex* m_pUGCPreviewTexture = nullptr;  // "TEX_UGC_Preview_Guest"
  uint64_t m_uPreviewId = 0;
  UGCDownloadHandler* m_pDownloadHandler = nullptr;
  bool m_bDownloading = false;
  cRM_Texture* m_pUGCPreviewAsset = nullptr;
  // The first option sync after start-up runs even when the lobby options
  // did not change.
  bool m_bForceOptionSync = true;
};
extern UICB_OnlineMidLobbyData gUICB_OnlineMidLobby_DATA;

namespace UICB_Scene_OnlineMidLobby {
// Every pointer and flag clear, the preview id and download dropped, the
// preview's texture resource unloaded and destroyed, the next option sync
// forced; the applied rules stay.
void Reset();
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnRender(cVI2_2DP* pCaller);
int OnResume(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
// The lobby options to the screen (when they changed, or forced): a new
// user level's preview, shown or downloaded first (the options then stay
// unacknowledged), or the rules of the random landscape they describe.
void SyncLobbyOptions();
void ShowPreview();
}  // namespace UICB_Scene_OnlineMidLobby

namespace UICBInterface_ALL_SCENE {
int UICallback_OnlineMidLobby(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

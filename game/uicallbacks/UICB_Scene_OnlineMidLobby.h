// The online lobby shown between the rounds of a match: its data record,
// kept in static storage from start-up, and its reset (every enter and
// exit). The scene's callbacks, which fill the record, come with the scene.
#pragma once

#include <cstdint>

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
// preview's texture resource unloaded and destroyed; the applied rules stay.
void Reset();
}  // namespace UICB_Scene_OnlineMidLobby

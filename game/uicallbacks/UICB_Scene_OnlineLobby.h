// The private online lobby, where the players of an online session gather,
// set the match options and get ready. The lobby itself is the network
// set-up's; this screen follows it: it leaves when the host kicks the local
// player, fades into the match once every player is ready, keeps the random
// landscape of the lobby options generated and its theme behind the host
// and guest panels, shows the preview of a user-made level the host chose
// (downloading it first; a failed download leaves the session), withdraws
// the local player's ready mark when the landscape changes or an exception
// dialog opens, and takes the option listener away while one of its dialog
// menus is open. Logic and render passes of the UI only.
#pragma once

#include <cstdint>
#include <vector>

#include "common/ui/cVI2_CBRegistry.h"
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
// The screen's elements.
inline constexpr const char* kFadePoly = "Fade_Poly";
inline constexpr const char* kListener = "MNU_Listener";
inline constexpr const char* kMaster = "MNU_Master";
inline constexpr const char* kReadyButton = "BTN_Panel_01";
inline constexpr const char* kLoadingPreviewer = "MNU_LoadingUGCPreview";
inline constexpr const char* kPreviewTexture = "TEX_UGC_Preview_Guest";
inline constexpr const char* kDialogNames[11] = {
    "MNU_DeleteSchemeDialog_Host", "MNU_SaveSchemeDialog_Host", "MNU_MaxSchemesDialog_Host",
    "MNU_CannotSaveSchemeDialog_Host", "MNU_InvalidNameScheme_Host", "MNU_ContextMenu_01", "MNU_ContextMenu_02",
    "MNU_ContextMenu_03", "MNU_ContextMenu_04", "MNU_ContextMenu_05", "MNU_ContextMenu_06"};
// The network game type of a private lobby.
inline constexpr uint32_t kPrivateLobbyGameType = 4;

// Every pointer and flag zero, the dialog list emptied, the preview's
// texture resource unloaded and destroyed; the applied rules stay.
void Reset();
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnRender(cVI2_2DP* pCaller);
int OnResume(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
// One of the dialog menus is open.
bool IsDialogOpen();
// The lobby options to the screen: a new user level's preview (shown, or
// downloaded first), or the rules of the random landscape they describe;
// then the generator's landscape against the applied rules (a difference
// withdraws the local player's ready mark).
void SyncLobbyOptions();
// The preview picture of the current user level on the preview texture.
void ShowPreview();
// Whether the flow shows this screen: -1 asks the flow (the default), 0 or
// 1 answer for it (tests).
void SetCurrentOverride(int32_t iCurrent);
}  // namespace UICB_Scene_OnlineLobby

namespace UICBInterface_ALL_SCENE {
int UICallback_OnlineLobby(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

// The lobby of a match on this machine: the players who share it gather in
// the lobby service's six slots before a local match. Entering sets the
// lobby up (option table 1, the first scheme's options, the primary user's
// saved team for player 0, a fresh random landscape); each update drops the
// players whose user has gone, refreshes the player panels, starts the
// match (unless every player is on one side), shows the generated theme's
// backdrop and keeps the lobby's buttons still under a dialog. Logic pass
// of the UI.
#pragma once

#include <cstdint>
#include <vector>

#include "common/ui/cVI2_CBRegistry.h"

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
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE006Fu;
inline constexpr const char* kEnterGameButton = "BTN_Panel_01";
inline constexpr const char* kFadePoly = "Fade_Poly";
inline constexpr const char* kDirtyActionGroup = "MNU_DirtyActionGroup6";
inline constexpr const char* kMaster = "MNU_Master";
inline constexpr const char* kThemeBacker = "TEX_ThemeBacker";
inline constexpr const char* kDialogNames[] = {"MNU_DeleteSchemeDialog", "MNU_SaveSchemeDialog",
                                               "MNU_MaxSchemesDialog",   "MNU_CannotSaveSchemeDialog",
                                               "MNU_InvalidNameScheme",  "MNU_Dialog"};
// The lobby type of a match on this machine.
inline constexpr uint32_t kLocalLobbyType = 5;
// The scheme-modified option and the toolkit's "item pressed" input code.
inline constexpr uint32_t kOptionSchemeModified = 47;
inline constexpr int32_t kInputItemPressed = 11;

// Every pointer null, the dirty flag clear and the dialog list emptied; the
// list keeps its storage for the next visit.
void Reset();
// A scheme dialog is open (active and opened).
bool IsDialogOpen();
// Whether the players are on at least two sides (the start's test).
bool PlayersOnTwoSides();
int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
int OnResume(cVI2_2DP* pCaller);
// The fade event that takes a start from this lobby on: "ON USER 2", whose
// exit is the flow's first link, to the random landscape loading scene,
// which builds the match from the lobby's choices over the generated
// landscape; or, for a level forced by the developer's landscape override
// ("?LoadLandscapeOverride"), "ON USER 3", whose exit is the third link, to
// the loading screen, which plays that level with its own match set-up.
int32_t MatchStartEvent();
// The log line of the match the lobby's choices built: its teams, scheme
// and turn time.
void LogLobbyMatch();
// Whether this scene is the one the flow shows on top (tests may force it).
bool IsCurrent();
void SetCurrentOverride(int32_t iCurrent);  // -1: ask the flow
}  // namespace UICB_Scene_LocalLobby

namespace UICBInterface_ALL_SCENE {
int UICallback_LocalLobby(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

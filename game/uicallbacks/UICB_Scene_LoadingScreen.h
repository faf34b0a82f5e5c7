// The loading scene between the lobbies and a match. While its fade covers
// the screen it chooses the level, reads the level's match set-up (from a
// level baked in advance, or from the level's world file), fills the UI
// data cache with the mission's values, builds the world in its render
// pass and asks the game state for the match. The loading state of the UI
// data cache goes 1 (fade-in), 2 (level chosen and read), 3 (world built,
// waiting for the round to open), 4 (fade-off), 5 (done).
//
// A load that fails stops there: the abort animation plays, the game state
// goes back to the front end, and a program running "?AutoExec" ends with
// the reason as a fatal error. Logic pass (messages 1 to 3) and render pass
// (message 6) of the UI only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/worldsystem/WS_Baker.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "qeb/xbase/XString.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_RFlowScene;
class WS_System;
namespace Json {
class Value;
}
namespace QebScript {
class Datum;
}

namespace UICB_Scene_LoadingScreen {
// The world the scene loads until another is named ("worlds:/<name>.wld"):
// the record starts with it and every reset leaves it.
inline constexpr const char* kDefaultLevelName = "Zoru2Zarovu";
}  // namespace UICB_Scene_LoadingScreen

struct UICB_LoadingScreenData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pFadePoly = nullptr;
  cVI2_2DP* m_pLoadingTexture = nullptr;
  bool m_bWaterReleased = false;
  bool m_bLevelLoadStarted = false;
  bool m_bGeneratorCommitRequested = false;
  // A user seed's landscape was asked for (once a load).
  bool m_bGeneratorStarted = false;
  // A load step failed: nothing more is tried until the scene is entered
  // again.
  bool m_bLoadFailed = false;
  XString m_LevelName = UICB_Scene_LoadingScreen::kDefaultLevelName;
  // "level:/<level name>.bkw" once the baked level was chosen.
  std::string m_BakedLevelPath;
  std::unique_ptr<Json::Value> m_pWorldDocument;
};
extern UICB_LoadingScreenData gUICB_LoadingScreen_DATA;

namespace UICB_Scene_LoadingScreen {

// The global id of its scene callback (the flow data's "m_GlobalCallbackID").
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE0001u;
inline constexpr const char* kFadePoly = "Fade_Poly";
// The fade-off ("ON USER 2" of the fade) leaves the scene once the round is
// ready; the loading picture is optional.
inline constexpr cVI2_SceneNeed kNeeds[] = {{kFadePoly, UICB_SceneSupport::kEvent_User2}};
// The play position at which a fade event counts as done.
inline constexpr float kFadeDone = 110.0f;

int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
int OnRender(cVI2_2DP* pCaller);
void Reset();

// Loading state 2: chooses the level and reads its match set-up; false
// when the read fails (the abort has run).
bool UpdateLoadLevel();
bool ReadWorldFile();
// The match set-up a world file's document carries (its "MatchSpec" text,
// pszName in its messages): parsed, set up as the match, repaired where
// fields are missing, and locked.
void SetUpMatchFromWorldDocument(const char* pszName, const Json::Value& document);
bool ReadBakedLevel();
// The render pass's world building.
bool LoadBakedWorld();
// A baked world file read into the world system, its theme's resources
// loaded and its random groups asked for; false with the reason when the
// file cannot be opened or read.
bool ReadBakedWorldFile(const char* pszPath, std::string& strWhy);
// The baked file of the installed user-made level "UGC_<id>" (its mission
// block's folder and name); false with the reason when it is not installed.
bool FindUserLevelFile(uint64_t uPublishedId, std::string& strPath, std::string& strWhy);
bool BakeWorldFromDocument();
// The bake of the world system's level scene graph: the world information's
// resources and the theme's loaded, the graph's matrices brought up to date,
// and the baker started; false when the baker does not start.
bool StartLevelBake(WS_System& rWorld, WS_Baker& rBaker, WS_Baker::ProgressFn progress, WS_Baker::FinishedFn finished);
void OnBakeProgress(float fFraction, bool bFlag, bool bFinished);
void OnBakeStage(bool bFlag);
void SetUpBakedWorld();
// The screen name a mission's loading reports: "Training_%u",
// "Campaign_%u", "Challenge_%u" or "Bonus_%u" by the kind its "?Type" text
// names, else "UnknownMissionType_%u", with the mission number.
std::string MissionScreenName(const QebScript::Datum* pMission, uint32_t uNumber);
void SendMissionScreenView();
// The cache's mission values by match type, from the mission record the
// flow item's context names (training: the medal times too).
void FillMissionCache(bool bSendAnalytics);
// The failure's course: the abort animation on Fade_Poly's children, the
// front-end state, and under "?AutoExec" the program's end with the reason.
void Abort(const char* pszWhy);

}  // namespace UICB_Scene_LoadingScreen

namespace UICBInterface_ALL_SCENE {
int UICallback_LoadingScreen(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

// The loading screen of multiplayer matches whose level is a random
// landscape or a user-made level. It agrees on the match set-up with the
// other machines (a local match builds its own), makes sure the local
// landscape rules are the set-up's (generating again when they are not),
// bakes the generated landscape while the fade covers the screen and then
// asks for the match. The UI data cache's loading state goes 1 (fade-in),
// 2 (match set-up), 3 (world built, waiting for the round to open), 4
// (fade-off), 5 (done). A set-up that cannot be received or whose landscape
// fields are out of range raises gUICB_bLoadingScreenError: the fade-off
// plays once and the scene goes no further.
//
// Its record is kept in static storage from start-up; the reset runs at
// start-up and when the scene exits. Logic pass (enter, update, exit,
// leave) and render pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_String.h"
#include "qeb/xbase/XString.h"

class cVI2_2DP;
class cVI2_2DScene;
class cVI2_2DTex;
class cVI2_RFlowScene;
class UGCDownloadHandler;

namespace UICB_Scene_LoadingRandomLandscape {
// The level name every reset leaves (the record does not load by name).
inline constexpr const char* kDefaultLevelName = "Zoru2Zarovu";
}  // namespace UICB_Scene_LoadingRandomLandscape

struct UICB_LoadingRandomLandscapeData {
  // Receiving the match specification: waiting, received, failed.
  enum MatchSpecResult : int32_t { kMatchSpec_Waiting = 0, kMatchSpec_Received = 1, kMatchSpec_Failed = 2 };

  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pFadePoly = nullptr;  // "Fade_Poly"
  XString m_LevelName = UICB_Scene_LoadingRandomLandscape::kDefaultLevelName;
  cVUZ_String m_Path;
  bool m_bMatchSpecApplied = false;
  bool m_bWorldLoadStarted = false;
  bool m_bWaterReleased = false;
  int32_t m_iMatchSpecResult = kMatchSpec_Waiting;
  cVI2_2DTex* m_pLoadingTexture = nullptr;  // "TEX_Loading_01"
  bool m_bGenerationKicked = false;
  bool m_bLoadingAdvanced = false;
  bool m_bWorldReady = false;
  bool m_bFadeOffStarted = false;
  bool m_bInMatchRequested = false;
  // The user-made level's id (0: a random landscape) and its download.
  uint64_t m_uLevelId = 0;
  UGCDownloadHandler* m_pDownloadHandler = nullptr;
};
extern UICB_LoadingRandomLandscapeData gUICB_LoadingRandomLandscape_DATA;

class NetSetup;
class RLGRules;
class WS_System;

namespace UICB_Scene_LoadingRandomLandscape {
// The play position at which a fade event counts as done.
inline constexpr float kFadeDone = 110.0f;
// The local lobby's kind (no match set-up is received for it).
inline constexpr uint32_t kLocalLobbyKind = 5;

int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnRender(cVI2_2DP* pCaller);
int OnLeave(cVI2_2DP* pCaller);
// Loading state 1: waits for the fade-in, then reports the match's start.
void ReportMatchStart();
// Loading state 2: the match set-up received or built, its landscape rules
// checked against the local ones.
void EstablishMatchSpec();
// The received set-up, else the one the lobby's choices build (sent to the
// session).
void ApplyMatchSpec();
// An online quick lobby's user-made level (lobby option 55): downloaded
// when no installed item has its id.
void CheckUserLevel();
// The user-made level's download, while there is one: true while it holds
// the frame (started, on its way, or failed: the load fails).
bool UserLevelDownloadDecides(const NetSetup* pNet);
// The installed user-made level "UGC_<id>" read from its baked file and set
// up as the match's world; false when it cannot be (the load fails).
bool LoadUserLevel(WS_System& rWorld);
// Before a user-made level is read: a world the random generator was still
// asked to grow (its regenerate mark, set on the way back from a match) is
// grown into the level's scene graph first, so that it is handed over and
// finished before the level's baked file replaces it. True when that
// generation was started (the level's load waits for it); false when
// nothing waits or the generator could not take it (no theme, or busy: the
// mark is dropped, as nothing would ever come of it).
bool GrowPendingWorldBeforeUserLevel(WS_System& rWorld);
// The fade-off ("ON USER 2" of Fade_Poly), started once only.
void StartFadeOff();
// The landscape rules of the match set-up; false, with the reason, when a
// field is out of range (an unknown theme, a template that is none of the
// theme's land types and variations, a size other than 0 to 2).
bool ReadMatchSpecRules(RLGRules& rRules, XString& rWhy);
// The load fails: the reason logged, gUICB_bLoadingScreenError raised.
void Fail(const char* pszWhy);
void OnBakeProgress(float fFraction, bool bFlag, bool bFinished);
void OnBakeStage(bool bFlag);
// A grown landscape's set-up once baked: its runtime scene graph built from
// the world's scene graph, then the world committed (CommitWorld).
void SetUpGeneratedWorld();
// The random-landscape service asked to commit its world, and the world
// marked ready for the match: the end of a grown landscape's set-up and of
// a user-made level's load.
void CommitWorld();
// Every member back to its start-up value, the path freed, and the shared
// loading-screen error flag (gUICB_bLoadingScreenError) cleared.
void Reset();
}  // namespace UICB_Scene_LoadingRandomLandscape

namespace UICBInterface_ALL_SCENE {
int UICallback_LoadingRandomLandscape(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

// The loading screen of multiplayer matches whose level is a random
// landscape or a user-made level: its data record, kept in static storage
// from start-up, and its reset (run at start-up and when the scene exits).
// The scene's callbacks, which fill the record, come with the scene itself.
#pragma once

#include <cstdint>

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

namespace UICB_Scene_LoadingRandomLandscape {
// Every member back to its start-up value, the path freed, and the shared
// loading-screen error flag (gUICB_bLoadingScreenError) cleared.
void Reset();
}  // namespace UICB_Scene_LoadingRandomLandscape

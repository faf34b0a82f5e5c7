// The round results scene shown after a round. Least form: of the scene
// only its quit prompt and its leave rule run. The player leaves with a
// click (input code 11) once a first click has acknowledged the quit
// prompt, or the scene leaves by itself after its time limit (120 s, 30 s
// in a network game, with or without a click), counted in logic ticks;
// never while the save system works, a dialog is open or the scene is not
// the top of the flow. On entering, the player's saved sound levels apply
// and the results music replaces the level's; it fades out as the scene
// leaves and stops on exit. The 3-D presentation, the fanfare, crowd and
// parade sounds and the reward presentations are not built.
// Logic pass of the UI only.
#pragma once

#include <cstdint>

#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVUZ_String.h"
#include "game/uicallbacks/UICB_SceneSupport.h"

class cVI2_2DP;
class cVI2_2DQeb;
class cVI2_2DScene;
class cVI2_RFlowScene;

struct UICB_RoundResultsData {
  cVI2_RFlowScene* m_pFlowScene = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  cVI2_2DP* m_pCaller = nullptr;
  cVI2_2DP* m_pQuit = nullptr;
  // Logic ticks since the scene was entered.
  uint32_t m_uTicks = 0;
  // The 3-D presentation's start time (seconds), fanfare and last reward
  // presentation started (-1: none yet).
  float m_fStartTime = 0.0f;
  bool m_bAudioStarted = false;
  int32_t m_iLastReward = -1;
  bool m_bLeaveRequested = false;
  bool m_bLeft = false;
  // The presentation's 3-D items: "QEB_Sky", "QEB_Banner", "QEB_Parade_01",
  // "QEB_Generals".
  cVI2_2DQeb* m_pSkyQEB = nullptr;
  cVI2_2DQeb* m_pBannerQEB = nullptr;
  cVI2_2DQeb* m_pParadeQEB = nullptr;
  cVI2_2DQeb* m_pCommanderQEB = nullptr;
  // The three sound events started, by name, for stopping them.
  cVUZ_String m_FanfareSound;
  cVUZ_String m_ParadeSound;
  cVUZ_String m_CrowdSound;
  float m_fTimeLimit = 120.0f;
};
extern UICB_RoundResultsData gUICB_RoundResults_DATA;
// Set when the quit prompt starts; the first click after it only
// acknowledges it.
extern bool gUICB_bRoundResultsQuitPromptShown;

namespace UICB_Scene_RoundResults {
// The global id of its scene callback (the flow data's "m_GlobalCallbackID").
inline constexpr uint32_t kGlobalCallbackId = 0x2AFE004Bu;
inline constexpr const char* kQuitMenu = "MNU_Quit";
// The quit menu's "ON USER 1" leaves the scene (its prompt is optional).
inline constexpr cVI2_SceneNeed kNeeds[] = {{kQuitMenu, UICB_SceneSupport::kEvent_User1}};
inline constexpr const char* kLeastFormNote =
    "UICB_Scene_RoundResults: least form, only the quit prompt, the leave rule and the music run: no 3-D "
    "presentation, sound effects or rewards";
inline constexpr float kTimeLimit = 120.0f;
inline constexpr float kNetworkTimeLimit = 30.0f;
inline constexpr int32_t kInputClick = 11;

int OnEnter(cVI2_2DP* pCaller);
int OnUpdate(cVI2_2DP* pCaller);
int OnExit(cVI2_2DP* pCaller);
void Reset();
// Seconds the scene has been shown, from its logic ticks.
float GetElapsed();
}  // namespace UICB_Scene_RoundResults

namespace UICBInterface_ALL_SCENE {
int UICallback_RoundResults(cVI2_2DP* pCaller, VI2_CB_MESSAGE message);
}

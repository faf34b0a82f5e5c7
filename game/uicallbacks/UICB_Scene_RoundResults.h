// The round results scene shown after a round, and after a match quit
// from the pause menu: the winning team's name, one row per team of the
// match (its name, health, kills and damage dealt), the winner's fanfare, the crowd and a parade's sound over
// the results music, and each new reward presented once. The player leaves
// with a click (input code 11) once a first click has acknowledged the quit
// prompt, or the scene leaves by itself after its time limit (120 s, 30 s
// in a network game, with or without a click), counted in logic ticks; a
// run that leaves its match by itself ("?AutoExec") leaves at once.
// Never while the save system works, a dialog is open or the scene is not
// the top of the flow. On entering, the player's saved sound levels apply
// and the results music replaces the level's; it fades out as the scene
// leaves and stops on exit. Round the plate, the 3-D presentation plays:
// the theme's sky and banner, a parade and the commander with the player's
// creature. Least form: a training run cannot be given up from here.
// Logic pass of the UI only.
#pragma once

#include <cstdint>
#include <string>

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
  // The round's winning team (-1: none) and whether it was drawn, as the
  // scene found them on entering.
  int32_t m_iWinningTeam = -1;
  bool m_bRoundDrawn = false;
  // The signed-in player's progress line as shown ("" none).
  std::string m_strProgress;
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
inline constexpr float kTimeLimit = 120.0f;
inline constexpr float kNetworkTimeLimit = 30.0f;
inline constexpr int32_t kInputClick = 11;
// The input that gives up a failed training run, and the message it leaves.
inline constexpr int32_t kInputGiveUp = 30;
inline constexpr const char* kGiveUpTitle = "FE.TrainingFailed.Title";

// The sounds a round's results play: the fanfare (none when empty), the
// crowd and the team the fanfare belongs to.
struct ResultsAudio {
  std::string strFanfare;
  std::string strCrowd;
  int32_t iWinner = -1;
};
// The first team of the round's winning alliance; -1 without one.
int32_t WinningTeam();
// What the results play for the round's winner and draw, by match kind.
ResultsAudio ChooseResultsAudio(int32_t iWinner, bool bDrawn);
// Starts the fanfare and the crowd once.
void PlayResultsAudio();
// Fades the results music out and silences the kept sound events.
void StopResultsAudio();
// A team's row: its name and the health, kills and damage dealt its round
// finished with, as the interface cache kept them ("-" when none were kept:
// a match quit before its round was over).
struct TeamRow {
  std::string strName = "-";
  std::string strHealth = "-";
  std::string strKills = "-";
  std::string strDamage = "-";
};
TeamRow TeamRowOf(uint32_t uTeam);
// The winner's name and one active row per team of the match.
void ShowTeams();
inline constexpr const char* kWinnerText = "TXT_Winner";
inline constexpr uint32_t kTeamRows = 6;
// The signed-in player's progress, the line under the winner: the level,
// the match's experience, the experience in all and what the next level
// needs ("Level 2 · +100 XP · 200 XP, 100 to level 3"); at the last level
// without the last part. iNextLevelXP is the experience the next level
// starts at, -1 past the last bracket.
inline constexpr const char* kProgressText = "TXT_Progress";
std::string FormatProgress(uint32_t uLevel, int32_t iGained, uint32_t uTotalXP, int32_t iNextLevelXP);
// The line for the web profile and the experience its match end gave;
// empty without a web profile or when the match gave it none (iGained -1).
std::string ProgressText(int32_t iGained);

// The 3-D presentation: the commander with the player's creature (their
// success or their failure), the theme's sky ("?ResultsResource", "Go") and
// banner ("?ResultsBanner", "Start") when it names them, and parade n (1 to
// 3). The engine objects loop every "Go"; the banner rests unrolled.
inline constexpr const char* kCommanderSuccess = "CommanderAndPlayerZarnSuccess.xDesc";
inline constexpr const char* kCommanderFail = "CommanderAndPlayerZarnFail.xDesc";
// A single-player round failed with its mission; a multiplayer one drawn.
bool IsRoundFailed();
// A description onto an engine-object item ("targetResource != NULL" when
// the resource system lacks it; nothing for a null item).
void PlayDescription(cVI2_2DQeb* pItem, const char* pszDescription, const char* pszAnimation, bool bLoop);
void StartPresentation(uint32_t uParade);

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

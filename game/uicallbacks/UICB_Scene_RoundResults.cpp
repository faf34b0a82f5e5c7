#include "game/uicallbacks/UICB_Scene_RoundResults.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/worldsystem/WS_System.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameOptions.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "common/eventsystem/ES_System.h"
#include "game/equipment/InGameHelper.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseRoundEnder.h"
#include "game/match/BaseRoundStats.h"
#include "game/match/BaseTurnEnder.h"
#include "game/uicallbacks/UICB_Scene_MainGame.h"
#include "game/matchspec/MatchSpec.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetSetup.h"
#include "game/progression/RewardsMan.h"
#include "game/saves/PlayerProfile.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/uicallbacks/NDS_InGameHelpers.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"

UICB_RoundResultsData gUICB_RoundResults_DATA;
bool gUICB_bRoundResultsQuitPromptShown = false;

namespace {
// The logic tick the time limit is counted in.
constexpr float kRoundResultsTick = 1.0f / 60.0f;
// The rate the results music fades out at when the scene leaves (the
// music fades of the front end's other scenes use the same).
constexpr float kResultsMusicFade = 0.5f;
// The HUD overlay bit of the results.
constexpr int32_t kResultsOverlayBit = 2;
constexpr const char* kDefaultFanfare = "Zarns/Fanfares/YouLose";
constexpr const char* kCrowdDraw = "Zarns/RoundResults/SFX/CrowdDraw";
constexpr const char* kCrowdWin = "Zarns/RoundResults/SFX/CrowdWin";
constexpr const char* kCrowdLose = "Zarns/RoundResults/SFX/CrowdLose";

bool IsSinglePlayer() { return static_cast<int32_t>(MatchSpec::GetType()) != 0; }

bool IsMissionFailed() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  return pCache != nullptr && pCache->IsMissionFailed();
}

void PlayNamed(cVUZ_String& rKept, const char* pszEvent) {
  SoundMan::PlaySound(pszEvent);
  rKept = pszEvent;
  QebPrintf("UICB_Scene_RoundResults: plays %s\n", pszEvent);
}
// An engine-object item of the scene by name (reported when missing).
cVI2_2DQeb* FindEngineObject(cVI2_2DScene* pScene, const char* pszName, const char* pszMissing) {
  cVI2_2DP* pItem = UICB_SceneSupport::FindElement(pScene, pszName, pszMissing);
  return pItem && pItem->GetType() == VI2UI_TYPE_QEB ? static_cast<cVI2_2DQeb*>(pItem) : nullptr;
}

}  // namespace

namespace UICB_Scene_RoundResults {

void Reset() {
  gUICB_RoundResults_DATA = UICB_RoundResultsData();
  gUICB_bNetOperationSucceeded = false;
}

// The results music: the player's own levels, the level's music and
// ambience let go, and the results track in slot 0's second track.
void StartResultsMusic() {
  SoundResourceMan* pSound = SoundResourceMan::GetInstance();
  if (pSound == nullptr) return;
  pSound->ApplyUserVolumes();
  ThemeMan::UnloadResources(ThemeMan::kResource_Music | ThemeMan::kResource_Ambient);
  pSound->StopMusicTracks(0);
  pSound->CreateMusicTrack(0, "Zarns/Frontend_Music/", "Zarns/Frontend_Music/RoundResults", 1);
  pSound->PlayMusicTrack(0, 1);
}

void StopResultsMusic() {
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance())
    pSound->FadeOutMusicTrack(0, 1, kResultsMusicFade);
}

bool IsRoundFailed() {
  if (IsSinglePlayer()) return IsMissionFailed();
  return NDS_InGame::IsRoundDrawn();
}

void PlayDescription(cVI2_2DQeb* pItem, const char* pszDescription, const char* pszAnimation, bool bLoop) {
  if (pItem == nullptr) return;
  if (!UICB_SceneSupport::PlayEngineObject(pItem, pszDescription, pszAnimation, bLoop)) {
    QebAssertFailed(__FILE__, __LINE__, "targetResource != NULL");
    return;
  }
  QebPrintf("UICB_Scene_RoundResults: %s plays %s's \"%s\"\n", pItem->GetName(), pszDescription,
            pszAnimation);
}

void StartPresentation(uint32_t uParade) {
  UICB_RoundResultsData& data = gUICB_RoundResults_DATA;
  PlayDescription(data.m_pCommanderQEB, IsRoundFailed() ? kCommanderFail : kCommanderSuccess, "Go", true);
  WS_System* pWorld = WS_System::PeekInstance();
  const XString strTheme = pWorld ? pWorld->GetWorldInfo().GetThemeName() : XString();
  ThemeMan::ThemeInfo theme;
  if (!strTheme.IsEmpty() && SUCCEEDED(ThemeMan::GetThemeInfo(strTheme.c_str(), &theme))) {
    if (theme.resultsResource && theme.resultsResource[0])
      PlayDescription(data.m_pSkyQEB, theme.resultsResource, "Go", true);
    if (theme.resultsBanner && theme.resultsBanner[0])
      PlayDescription(data.m_pBannerQEB, theme.resultsBanner, "Start", false);
  }
  char szParade[32];
  std::snprintf(szParade, sizeof(szParade), "ResultsParade%02u.xDesc", uParade);
  PlayDescription(data.m_pParadeQEB, szParade, "Go", true);
}

namespace {
// Without the round's statistics (the round is torn down once the match is
// over, before its results come up) the winner is the match's: the one
// alliance whose teams won the most rounds, by its first team; none when
// no round was won or the most are shared by enemies.
int32_t WinnerByRoundsWon() {
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return -1;
  const uint32_t uTeams = std::min<uint32_t>(MatchSpec::GetNumTeams(), NETSETUP_MAX_LOBBY_PLAYERS);
  int32_t iMost = 0, iWinner = -1;
  bool bShared = false;
  for (uint32_t t = 0; t < uTeams; ++t) {
    const int32_t iWon = pCache->GetRoundsWon(t);
    if (iWon > iMost) {
      iMost = iWon;
      iWinner = static_cast<int32_t>(t);
      bShared = false;
    } else if (iWon == iMost && iWinner >= 0 &&
               MatchSpec::GetTeamAlliance(t) != MatchSpec::GetTeamAlliance(static_cast<uint32_t>(iWinner))) {
      bShared = true;
    }
  }
  return bShared ? -1 : iWinner;
}
}  // namespace

int32_t WinningTeam() {
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  if (pStats == nullptr) return WinnerByRoundsWon();
  const int32_t iAlliance = pStats->GetWinningAlliance();
  if (iAlliance < 0 || static_cast<uint32_t>(iAlliance) >= MatchSpec::GetNumAlliances() ||
      MatchSpec::GetNumAllianceTeams(static_cast<uint32_t>(iAlliance)) == 0)
    return -1;
  return static_cast<int32_t>(MatchSpec::GetAllianceTeam(static_cast<uint32_t>(iAlliance), 0));
}

ResultsAudio ChooseResultsAudio(int32_t iWinner, bool bDrawn) {
  ResultsAudio audio;
  audio.strFanfare = kDefaultFanfare;
  audio.strCrowd = kCrowdDraw;
  const bool bSinglePlayer = IsSinglePlayer();
  if (bSinglePlayer) {
    if (IsMissionFailed()) {
      audio.strCrowd = kCrowdLose;
    } else {
      audio.strCrowd = kCrowdWin;
      for (uint32_t t = 0; t < MatchSpec::GetNumTeams() && audio.iWinner < 0; ++t)
        if (MatchSpec::GetTeamIsPlayerTeam(t)) audio.iWinner = static_cast<int32_t>(t);
    }
  } else {
    audio.iWinner = iWinner;
    // The crowd cheers for the player at this machine when a computer team
    // won or the match is online, otherwise for the winner itself.
    int32_t iReference = iWinner;
    if (MatchSpec::GetIsNetworkGame() || (iWinner >= 0 && MatchSpec::IsAITeam(static_cast<uint32_t>(iWinner))))
      iReference = UserMan::GetPeepTeam(UserMan::GetPrimaryPeep());
    if (!bDrawn) {
      if (iWinner < 0) {
        audio.strFanfare.clear();
        audio.strCrowd.clear();
        return audio;
      }
      audio.strCrowd = iWinner == iReference ? kCrowdWin : kCrowdLose;
    }
  }
  if (audio.iWinner >= 0 && !bDrawn) {
    const XString strName = MatchSpec::GetTeamFanFareGID(static_cast<uint32_t>(audio.iWinner));
    RGFanfare* pGroup = RGFanfare::GetController();
    if (pGroup == nullptr) {
      QebAssertFailed(__FILE__, __LINE__, "pRGController != NULL");
    } else if (auto* pEntry = pGroup->FindEntry(strName.c_str());
               pEntry != nullptr && !pEntry->record.SoundName.IsEmpty()) {
      audio.strFanfare = pEntry->record.SoundName.c_str();
    }
  }
  // A multiplayer round without a winner has no fanfare.
  if (!bSinglePlayer && (audio.iWinner < 0 || bDrawn)) audio.strFanfare.clear();
  return audio;
}

void PlayResultsAudio() {
  UICB_RoundResultsData& data = gUICB_RoundResults_DATA;
  if (data.m_bAudioStarted) return;
  const ResultsAudio audio = ChooseResultsAudio(data.m_iWinningTeam, data.m_bRoundDrawn);
  if (!audio.strFanfare.empty()) PlayNamed(data.m_FanfareSound, audio.strFanfare.c_str());
  if (!audio.strCrowd.empty()) PlayNamed(data.m_CrowdSound, audio.strCrowd.c_str());
  // The sounds start once: a round without a fanfare does not start its
  // crowd again on every update.
  data.m_bAudioStarted = true;
}

void StopResultsAudio() {
  UICB_RoundResultsData& data = gUICB_RoundResults_DATA;
  StopResultsMusic();
  for (cVUZ_String* pName : {&data.m_CrowdSound, &data.m_ParadeSound, &data.m_FanfareSound})
    if (!pName->IsEmpty()) SoundMan::MuteSoundEvent(pName->c_str());
}

float GetElapsed() { return static_cast<float>(gUICB_RoundResults_DATA.m_uTicks) * kRoundResultsTick; }

TeamRow TeamRowOf(uint32_t uTeam) {
  TeamRow row;
  row.strName = NDS_InGame::ShortenName(MatchSpec::GetTeamName(uTeam).c_str());
  if (row.strName.empty()) row.strName = "-";
  // The numbers the round finished with, kept as it ended: the round and
  // its statistics are gone by now. A match quit before its round was over
  // kept none.
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const NUI_Cache::TeamResult* pResult = pCache != nullptr ? pCache->FindTeamResult(uTeam) : nullptr;
  if (pResult == nullptr) return row;
  row.strHealth = std::to_string(pResult->m_Health);
  row.strKills = std::to_string(pResult->m_Kills);
  row.strDamage = std::to_string(pResult->m_DamageDealt);
  return row;
}

void ShowTeams() {
  UICB_RoundResultsData& data = gUICB_RoundResults_DATA;
  if (data.m_pScene == nullptr) return;
  if (cVI2_2DP* pWinner = data.m_pScene->FindItemByName(kWinnerText)) {
    const std::string strName =
        data.m_iWinningTeam >= 0
            ? NDS_InGame::ShortenName(MatchSpec::GetTeamName(static_cast<uint32_t>(data.m_iWinningTeam)).c_str())
            : std::string();
    pWinner->SetTitleText(strName.empty() ? " " : strName.c_str(), true);
  }
  // One row per team of the match, its fields bound to that team.
  for (uint32_t t = 0; t < kTeamRows; ++t) {
    char szRow[32];
    std::snprintf(szRow, sizeof(szRow), "MNU_Team_%02u", t + 1);
    if (cVI2_2DP* pRow = data.m_pScene->FindItemByName(szRow))
      UICB_SceneSupport::SetActive(pRow, t < MatchSpec::GetNumTeams());
    if (t >= MatchSpec::GetNumTeams()) continue;
    const TeamRow row = TeamRowOf(t);
    const std::pair<const char*, const std::string*> texts[] = {{"TXT_TeamName_%02u", &row.strName},
                                                                {"TXT_TeamHealth_%02u", &row.strHealth},
                                                                {"TXT_TeamKills_%02u", &row.strKills},
                                                                {"TXT_TeamDamage_%02u", &row.strDamage}};
    for (const auto& [pszItem, pText] : texts) {
      std::snprintf(szRow, sizeof(szRow), pszItem, t + 1);
      if (cVI2_2DP* pItem = data.m_pScene->FindItemByName(szRow)) pItem->SetTitleText(pText->c_str(), true);
    }
    QebPrintf("UICB_Scene_RoundResults: row %u shows team \"%s\", health %s, kills %s, damage %s\n", t + 1,
              row.strName.c_str(), row.strHealth.c_str(), row.strKills.c_str(), row.strDamage.c_str());
  }
  QebPrintf("UICB_Scene_RoundResults: %u teams, winner %d%s\n", MatchSpec::GetNumTeams(),
            static_cast<int>(data.m_iWinningTeam), data.m_bRoundDrawn ? " (a draw)" : "");
}

std::string FormatProgress(uint32_t uLevel, int32_t iGained, uint32_t uTotalXP, int32_t iNextLevelXP) {
  char szText[128];
  int iLength = std::snprintf(szText, sizeof(szText), "Level %u \xC2\xB7 +%d XP \xC2\xB7 %u XP", uLevel,
                              static_cast<int>(iGained), uTotalXP);
  if (iNextLevelXP >= 0 && static_cast<int64_t>(iNextLevelXP) > static_cast<int64_t>(uTotalXP) && iLength > 0)
    std::snprintf(szText + iLength, sizeof(szText) - static_cast<size_t>(iLength), ", %u to level %u",
                  static_cast<uint32_t>(iNextLevelXP) - uTotalXP, uLevel + 1);
  return szText;
}

std::string ProgressText(int32_t iGained) {
  const ProfileMan* pProfiles = ProfileMan::GetInstance();
  const PlayerProfile* pProfile = pProfiles != nullptr ? pProfiles->GetWebProfile() : nullptr;
  if (pProfile == nullptr || iGained < 0) return std::string();
  // The next level starts where the brackets up to this level end.
  return FormatProgress(pProfile->GetLevel(), iGained, pProfile->GetTotalXP(),
                        pProfiles->GetXPForLevel(pProfile->GetLevel()));
}

void ShowProgress() {
  UICB_RoundResultsData& data = gUICB_RoundResults_DATA;
  ProfileMan* pProfiles = ProfileMan::GetInstance();
  data.m_strProgress = ProgressText(pProfiles != nullptr ? pProfiles->TakeMatchXP() : -1);
  cVI2_2DP* pItem = data.m_pScene != nullptr ? data.m_pScene->FindItemByName(kProgressText) : nullptr;
  if (pItem == nullptr) return;
  pItem->SetTitleText(data.m_strProgress.empty() ? " " : data.m_strProgress.c_str(), true);
  if (!data.m_strProgress.empty())
    QebPrintf("UICB_Scene_RoundResults: the player's progress under the winner: %s\n", data.m_strProgress.c_str());
}

int OnEnter(cVI2_2DP* pCaller) {
  if (!pCaller) QebAssertFailed(__FILE__, __LINE__, "pCaller != NULL");
  UICB_RoundResultsData& data = gUICB_RoundResults_DATA;
  data.m_pCaller = pCaller;
  data.m_pScene = UICB_SceneSupport::SceneOf(pCaller);
  data.m_pFlowScene = UICB_SceneSupport::FlowSceneOf(pCaller);
  data.m_pQuit = UICB_SceneSupport::FindElement(
      data.m_pScene, kQuitMenu,
      "gUICB_RoundResults_DATA.m_pQuit && \"Missing Quit Menu from RoundResults Screen\"");
  data.m_uTicks = 0;
  data.m_fStartTime = QebGetTimeSeconds();
  data.m_pSkyQEB = FindEngineObject(
      data.m_pScene, "QEB_Sky", "gUICB_RoundResults_DATA.m_pSkyQEB && \"Missing QEB_Sky from RoundResults Screen\"");
  data.m_pBannerQEB = FindEngineObject(
      data.m_pScene, "QEB_Banner",
      "gUICB_RoundResults_DATA.m_pBannerQEB && \"Missing QEB_Banner from RoundResults Screen\"");
  data.m_pParadeQEB = FindEngineObject(
      data.m_pScene, "QEB_Parade_01",
      "gUICB_RoundResults_DATA.m_pParadeQEB && \"Missing QEB_Parade_01 from RoundResults Screen\"");
  data.m_pCommanderQEB = FindEngineObject(
      data.m_pScene, "QEB_Generals",
      "gUICB_RoundResults_DATA.m_pCommanderQEB && \"Missing QEB_Generals from RoundResults Screen\"");
  NetGame::SetGuiLock(kResultsOverlayBit, true, true);
  if (NetSetup* pNet = NetSetup::GetInstance()) pNet->IncrementRoundCount();
  data.m_iWinningTeam = WinningTeam();
  data.m_bRoundDrawn = NDS_InGame::IsRoundDrawn();
  ShowTeams();
  ShowProgress();
  StartResultsMusic();
  // One of the three parades, drawn from the round's own seed so that the
  // match's random stream is left alone.
  const BaseRoundStats* pStats = BaseRoundStats::GetInstance();
  const uint32_t uParade = (pStats ? pStats->GetPlacementSeed() : 0u) % 3u + 1u;
  StartPresentation(uParade);
  char szParade[64];
  std::snprintf(szParade, sizeof(szParade), "Zarns/RoundResults/SFX/Parade_%02u", uParade);
  PlayNamed(data.m_ParadeSound, szParade);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->m_bRoundFinished = false;
    pCache->m_bRoundResultsShown = true;
  }
  // The primary player gets their own bindings back for the results (a
  // computer team's peep keeps the computer's), and the platform hears
  // they are looking at results.
  UserMan::RestorePeepBindings(UserMan::GetPrimaryPeep());
  UICB_SceneSupport::SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_ResultsScreen, true);
  data.m_fTimeLimit = MatchSpec::GetIsNetworkGame() ? kNetworkTimeLimit : kTimeLimit;
  return 1;
}

// A failed training run given up from its results: the level starts
// again (the flow enders' restart, the scenery and scripts reset, the
// pause and the results' sounds let go, the level's music back), the HUD
// fades in again and the restart is tallied.
void GiveUp() {
  using namespace UICB_SceneSupport;
  UICB_RoundResultsData& data = gUICB_RoundResults_DATA;
  StartEvent(data.m_pQuit, kEvent_User2);
  if (BaseTurnEnder* pTurnEnder = BaseTurnEnder::GetInstance()) pTurnEnder->Signal(BaseFlowEnder::kEnd_Restart);
  if (BaseRoundEnder* pRoundEnder = BaseRoundEnder::GetInstance()) pRoundEnder->Signal(BaseFlowEnder::kEnd_Restart);
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache) pCache->Unpause();
  ResetRoundScenery();
  if (pCache) {
    // A new round is on its way, no turn open; the round is not over.
    pCache->m_bNewRoundPending = true;
    pCache->m_bTurnStarted = false;
    pCache->m_bRoundFinished = false;
    pCache->SetFailureTitle(kGiveUpTitle);
  }
  if (ES_System* pEvents = ES_System::PeekInstance()) pEvents->SetSuspended(false);
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->SetPaused(false);
  g_bReplayHudFade = true;
  if (InGameHelper::IsPaused()) InGameHelper::SetPaused(false);
  StopResultsAudio();
  ThemeMan::LoadResources(ThemeMan::kResource_Music | ThemeMan::kResource_Ambient);
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance())
    for (uint32_t uSlot = 0; uSlot < 3; ++uSlot) pSound->StopMusicTrack(uSlot, 0);
  TallyLevelRestarted();
  QebPrintf("UICB_Scene_RoundResults: the training run is given up\n");
}

int OnUpdate(cVI2_2DP* /*pCaller*/) {
  using namespace UICB_SceneSupport;
  UICB_RoundResultsData& data = gUICB_RoundResults_DATA;
  if (!gUICB_bResultsFlag) {
    gUICB_bRoundResultsQuitPromptShown = true;
    if (data.m_pQuit && !data.m_pQuit->GetEventSystem())
      QebAssertFailed(__FILE__, __LINE__, "pEventSystem != NULL && \"EventSystem is NULL.\"");
    StartEvent(data.m_pQuit, kEvent_User10);
    gUICB_bResultsFlag = true;
  }
  // The limit is counted in logic ticks, never on the wall clock.
  ++data.m_uTicks;
  // A dialog stands: the flow's exception dialog or, without one, the
  // destructive invite dialog shown by name.
  const bool bDialogOpen =
      gRFlowSystem.IsExceptionDialogShown() || gRFlowSystem.GetProcessor().IsDestructiveInviteShowing();
  const int32_t iCode = GetLastInputCode();
  PlayResultsAudio();
  // The prompt only swallows the first click: the time limit leaves
  // whether or not anybody clicked, and a run that leaves its match by
  // itself leaves at once.
  // A single-player match's failed run may be given up here.
  const bool bGiveUp = iCode == kInputGiveUp;
  if (bGiveUp && IsSinglePlayer() && !data.m_bLeft && !bDialogOpen) GiveUp();
  const bool bClick = iCode == kInputClick && !gUICB_bRoundResultsQuitPromptShown;
  const NUI_Cache* pCache = NUI_Cache::GetInstance();
  const bool bUnattended = pCache != nullptr && pCache->m_bUnattendedQuit;
  // (A give-up's update does not also leave on the time limit.)
  const bool bTimeUp = !bGiveUp && GetElapsed() >= data.m_fTimeLimit;
  if ((bClick || bTimeUp || bUnattended) && !data.m_bLeaveRequested && !bDialogOpen) {
    data.m_bLeaveRequested = true;
    QebPrintf("UICB_Scene_RoundResults: leaving is asked for after %u ticks\n", data.m_uTicks);
  }
  if (iCode == kInputClick) gUICB_bRoundResultsQuitPromptShown = false;
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  const bool bSaving = pSaves && !pSaves->IsIdle();
  if (data.m_bLeaveRequested && !data.m_bLeft && !bSaving && data.m_pFlowScene &&
      gRFlowSystem.GetTopScene() == data.m_pFlowScene) {
    const RewardsMan* pRewards = RewardsMan::GetInstance();
    const uint32_t uNew = pRewards ? pRewards->FindNewReward() : RewardsMan::kInvalidId;
    const int32_t iNew = uNew == RewardsMan::kInvalidId ? -1 : static_cast<int32_t>(uNew);
    if (iNew == -1 || iNew == data.m_iLastReward) {
      // Leaving starts the exit fade: the flow is no longer settled.
      gRFlowSystem.m_bInterruptible = false;
      StartEvent(data.m_pQuit, kEvent_User1);
      GameOptions::SetBool("NUI_CameFromGame", true);
      StopResultsAudio();
      data.m_bLeft = true;
      QebPrintf("UICB_Scene_RoundResults: the results leave\n");
    } else {
      // Each new reward is presented once before the scene may leave.
      StartEvent(data.m_pQuit, kEvent_User3);
      data.m_iLastReward = iNew;
      QebPrintf("UICB_Scene_RoundResults: presents reward %d\n", static_cast<int>(iNew));
    }
  }
  SetLastInputCode(0);
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  Reset();
  NetGame::SetGuiLock(kResultsOverlayBit, false, true);
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->StopMusicTrack(0, 1);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->m_bRoundResultsShown = false;
    pCache->m_bRoundResultsAwaited = false;
  }
  UICB_SceneSupport::SetPrimaryGamerInvolved(QebPlatform::kInvolvedType_ResultsScreen, false);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bMissionFailed = false;
  return 1;
}

}  // namespace UICB_Scene_RoundResults

namespace UICBInterface_ALL_SCENE {
int UICallback_RoundResults(cVI2_2DP* pCaller, VI2_CB_MESSAGE message) {
  static constexpr UICB_SceneSupport::Handlers kHandlers{.pfnEnter = &UICB_Scene_RoundResults::OnEnter,
                                                         .pfnUpdate = &UICB_Scene_RoundResults::OnUpdate,
                                                         .pfnExit = &UICB_Scene_RoundResults::OnExit};
  return UICB_SceneSupport::Route(kHandlers, pCaller, message);
}
}  // namespace UICBInterface_ALL_SCENE

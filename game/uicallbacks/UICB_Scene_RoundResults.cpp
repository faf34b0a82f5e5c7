#include "game/uicallbacks/UICB_Scene_RoundResults.h"

#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "game/app/GameOptions.h"
#include "game/audio/SoundResourceMan.h"
#include "game/frontend/NUI_Cache.h"
#include "game/input/UserMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/saves/SaveGameMan.h"
#include "game/uicallbacks/UICB_SceneSupport.h"
#include "game/uicallbacks/UICB_SharedFlags.h"
#include "game/world/ThemeMan.h"
#include "qeb/qebplatform/QebPlatformGamerImpl.h"
#include "qeb/xbase/QebAssert.h"

UICB_RoundResultsData gUICB_RoundResults_DATA;
bool gUICB_bRoundResultsQuitPromptShown = false;

namespace {
// The logic tick the time limit is counted in.
constexpr float kRoundResultsTick = 1.0f / 60.0f;
// The rate the results music fades out at when the scene leaves (the
// music fades of the front end's other scenes use the same).
constexpr float kResultsMusicFade = 0.5f;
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

float GetElapsed() { return static_cast<float>(gUICB_RoundResults_DATA.m_uTicks) * kRoundResultsTick; }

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
  StartResultsMusic();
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
  const bool bDialogOpen = gRFlowSystem.IsExceptionDialogShown();
  const int32_t iCode = GetLastInputCode();
  // The prompt only swallows the first click: the time limit leaves
  // whether or not anybody clicked.
  const bool bClick = iCode == kInputClick && !gUICB_bRoundResultsQuitPromptShown;
  if ((bClick || GetElapsed() >= data.m_fTimeLimit) && !data.m_bLeaveRequested && !bDialogOpen)
    data.m_bLeaveRequested = true;
  if (iCode == kInputClick) gUICB_bRoundResultsQuitPromptShown = false;
  const SaveGameMan* pSaves = SaveGameMan::GetInstance();
  const bool bSaving = pSaves && !pSaves->IsIdle();
  if (data.m_bLeaveRequested && !data.m_bLeft && !bSaving && data.m_pFlowScene &&
      gRFlowSystem.GetTopScene() == data.m_pFlowScene) {
    // Leaving starts the exit fade: the flow is no longer settled.
    gRFlowSystem.m_bInterruptible = false;
    StartEvent(data.m_pQuit, kEvent_User1);
    GameOptions::SetBool("NUI_CameFromGame", true);
    StopResultsMusic();
    data.m_bLeft = true;
  }
  SetLastInputCode(0);
  return 1;
}

int OnExit(cVI2_2DP* /*pCaller*/) {
  Reset();
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance()) pSound->StopMusicTrack(0, 1);
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) {
    pCache->m_bRoundResultsShown = false;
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

#include "game/frontend/NUI_Cache.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "common/ui/cNDS_System.h"
#include "common/ui/cRM_Kinds.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cVI2_2DSystem.h"
#include "game/app/GameApp.h"
#include "game/app/GameFlow.h"
#include "game/app/InGameTime.h"
#include "game/audio/SoundMan.h"
#include "game/audio/SoundResourceMan.h"
#include "game/effects/ParticleMan.h"
#include "game/equipment/EquipData.h"
#include "game/frontend/PadInteractionMan.h"
#include "game/gui/GuiHash.h"
#include "game/input/InputBinder.h"
#include "game/input/Sibling.h"
#include "game/input/UserMan.h"
#include "game/input/UserTeamMan.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/Scheme.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/render/AntiAliasing.h"
#include "game/render/CameraMan.h"
#include "game/render/PostProcessor.h"
#include "game/saves/SaveGameHelper.h"
#include "game/saves/SaveGameMan.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/world/BackgroundMan.h"
#include "game/world/RLGRules.h"
#include "qeb/qebhelp/CRm.h"
#include "qeb/qebplatform/QebPlatformGamer.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/xapp/XServiceClass.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"

static const QebClassInfo s_NUI_CacheInfo = {
    "NUI_Cache", 0, sizeof(NUI_Cache), &CLSID_NUI_Cache, &g_GameUnit, 0, 0, 0, nullptr, nullptr};
XServiceClass NUI_Cache::c_class(&s_NUI_CacheInfo, &Service::c_class, &QebCreateTracked<NUI_Cache>,
                                 kCategoryService, nullptr);

namespace NUI_CacheDetail {
// The game flow's mark that an online match ended outside a platform
// session: the main-game scene leaves the match.
HRESULT MarkLeaveMatch(const void*) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return E_FAIL;
  pCache->m_bLeaveMatch = true;
  return S_OK;
}

// The game flow's request that the HUD leave a match ("?AutoExec" at the
// match's end): the HUD plays its quit sequence into the quit scenes, whose
// results leave without waiting for a click.
HRESULT RequestMatchQuit(const void*) {
  NUI_Cache* pCache = NUI_Cache::GetInstance();
  if (pCache == nullptr) return E_FAIL;
  // The run leaves by itself once its match is over: nobody waits at the
  // results for it.
  pCache->m_bUnattendedQuit = true;
  pCache->m_bQuitRequested = true;
  return S_OK;
}

void Disconnect() {
  if (GameFlow::GetAction(GameFlow::kAction_MarkPeerMatchLost) == &MarkLeaveMatch)
    GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, nullptr);
  if (GameFlow::GetAction(GameFlow::kAction_RequestMatchQuit) == &RequestMatchQuit)
    GameFlow::SetAction(GameFlow::kAction_RequestMatchQuit, nullptr);
}

// The lobby option that starts again from its first entry.
constexpr uint32_t kLobbyStartOption = 47;

// Pictures of computer teams 0..6 (team 0 keeps the default picture).
constexpr uint32_t kAITeamPictures[7] = {141, 436, 437, 438, 439, 440, 441};
}  // namespace NUI_CacheDetail

NUI_Cache::NUI_Cache()
    : m_pScheme(std::make_unique<Scheme>()), m_pEditLandscapeRules(std::make_unique<RLGRules>()) {
  QEB_ASSERT(m_pInstance == nullptr && "NUI_Cache already exists!");
  for (int32_t& i : m_LobbyPeeps) i = kNoPeep;
  for (int32_t& i : m_LobbyGuestNumbers) i = -1;
  if (m_pInstance != nullptr) return;  // a second one never takes the first's place
  m_pInstance = this;
  GameFlow::SetAction(GameFlow::kAction_MarkPeerMatchLost, &NUI_CacheDetail::MarkLeaveMatch);
  GameFlow::SetAction(GameFlow::kAction_RequestMatchQuit, &NUI_CacheDetail::RequestMatchQuit);
  Reset();
  // The graphics options start as the program runs.
  ReadGraphicsOptions();
}

NUI_Cache::~NUI_Cache() {
  if (m_pInstance != this) return;
  NUI_CacheDetail::Disconnect();
  ResetMatchValues();
  SetKeyBindingEdit(nullptr);
  m_pInstance = nullptr;
}

NUI_Cache* NUI_Cache::Create() {
  QEB_ASSERT(m_pInstance == nullptr && "NUI_Cache already exists!");
  if (m_pInstance == nullptr) s_pCreated = new NUI_Cache();
  return m_pInstance;
}

void NUI_Cache::Destroy() {
  if (m_pInstance != nullptr && m_pInstance != s_pCreated.Get()) {
    // The engine's cache: it stays alive until its task manager drops it,
    // but it is no longer the instance.
    NUI_CacheDetail::Disconnect();
    m_pInstance = nullptr;
  }
  s_pCreated = nullptr;
}

void NUI_Cache::ApplyPadOptions() const {
  if (PadInteractionMan* pPad = PadInteractionMan::GetInstance()) pPad->SetRumbleEnabled(m_Options.m_bRumble);
}

namespace {

// The gamer code of an active peep; false (reported) otherwise.
bool NUI_CacheUserGamer(uint32_t uPeep, uint64_t& uGamer, Sibling& sibling) {
  if (!UserMan::IsPeepActive(uPeep)) {
    QebAssertFailed("NUI_Cache", __LINE__, "userToken.IsValid()");
    return false;
  }
  sibling = UserMan::GetPeepSibling(uPeep);
  uGamer = sibling.GetGamerCode();
  return true;
}

}  // namespace

void NUI_Cache::ApplySettings(bool bSave) {
  const uint32_t uPeep = UserMan::GetPrimaryPeep();
  uint64_t uGamer = 0;
  Sibling sibling;
  // A level the screens left out of range (or not a number) never reaches
  // the save or the audio output: it is clamped to 0..1 (not a number: 0).
  m_Options.m_MusicVolume = SaveGameHelper::ClampVolume(m_Options.m_MusicVolume);
  m_Options.m_SoundVolume = SaveGameHelper::ClampVolume(m_Options.m_SoundVolume);
  m_Options.m_NarrationVolume = SaveGameHelper::ClampVolume(m_Options.m_NarrationVolume);
  if (bSave && NUI_CacheUserGamer(uPeep, uGamer, sibling)) {
    {
      // One copy of the main data for all the options.
      const SaveGameHelper::MainDataBatch batch(uGamer);
      SaveGameHelper::SetMusicVolume(uGamer, m_Options.m_MusicVolume);
      SaveGameHelper::SetSoundVolume(uGamer, m_Options.m_SoundVolume);
      SaveGameHelper::SetNarrationVolume(uGamer, m_Options.m_NarrationVolume);
      SaveGameHelper::SetPadCameraSensitivity(uGamer, m_Options.m_PadCameraSensitivity);
      SaveGameHelper::SetRumbleOnOff(uGamer, m_Options.m_bRumble);
      SaveGameHelper::SetSubtitlesOn(sibling, m_Options.m_bSubtitles);
      SaveGameHelper::SetPreOrderVehicles(uGamer, m_Options.m_bPreOrderVehicles);
      SaveGameHelper::SetPreOrderWeapons(uGamer, m_Options.m_bPreOrderWeapons);
      // The reward weapon flags of the player's saved teams (the save keeps
      // one pair for all of them).
      SaveGameHelper::SetUsesRewardGrenade(uGamer, m_Options.m_bRewardGrenade);
      SaveGameHelper::SetUsesRewardBazooka(uGamer, m_Options.m_bRewardBazooka);
    }
    if (cVI2_2DSystem* p2D = cVI2_2DSystem::GetInstance()) p2D->SetSubtitlesOn(m_Options.m_bSubtitles);
    // And of the team in use (each setter marks it changed).
    if (UserTeamMan* pTeams = UserTeamMan::GetInstance())
      if (UserTeam* pTeam = pTeams->FindTeamForPeep(uPeep)) {
        pTeam->SetUsesRewardGrenade(m_Options.m_bRewardGrenade);
        pTeam->SetUsesRewardBazooka(m_Options.m_bRewardBazooka);
      }
    QebPrintf("NUI_Cache: options saved for gamer %llu: music %.2f, effects %.2f, speech %.2f\n",
              static_cast<unsigned long long>(uGamer), m_Options.m_MusicVolume, m_Options.m_SoundVolume,
              m_Options.m_NarrationVolume);
  }
  if (SoundResourceMan* pSound = SoundResourceMan::GetInstance())
    pSound->SetVolumes(m_Options.m_MusicVolume, m_Options.m_SoundVolume, m_Options.m_NarrationVolume, -1.0f);
  if (SoundMan* pSoundMan = SoundMan::GetInstance()) pSoundMan->CacheVolumes();
  ApplyPadOptions();
  // The camera of a running match takes the sensitivity at once.
  if (CameraMan* pCamera = CameraMan::GetInstance()) pCamera->ReadInputSettings();
  ApplyGraphicsOptions();
}

void NUI_Cache::ApplyGraphicsOptions() {
  GameApp* pApp = GameApp::GetInstance();
  if (pApp != nullptr)
    if (AntiAliasing* pAA = pApp->GetAntiAliasing()) pAA->SetMode(static_cast<int32_t>(m_Options.m_AntiAliasingMode));
  const float fParticles = m_Options.m_ParticleDetail == 1 ? 1.0f : 0.3f;
  if (ParticleMan* pParticles = ParticleMan::GetInstance()) pParticles->SetRateModifier(fParticles);
  const bool bSkyAndWind = m_Options.m_SkyAndWindDetail == 1;
  if (BackgroundMan* pBackground = BackgroundMan::GetInstance()) {
    pBackground->SetSkyBox(bSkyAndWind);
    pBackground->SetWindVisible(bSkyAndWind);
    pBackground->SyncSkyBox();
    pBackground->SetHighQualityWater(m_Options.m_WaterDetail == 1);
  }
  if (PostProcessor* pPost = PostProcessor::PeekInstance()) pPost->EnableBloom(m_Options.m_bBloom);
  if (pApp == nullptr) return;
  char szParticles[16];
  std::snprintf(szParticles, sizeof(szParticles), "%f", static_cast<double>(fParticles));
  pApp->ParseOption("/AA", m_Options.m_AntiAliasingMode == 1 ? "Fxaa" : "None");
  pApp->ParseOption("/Particles", szParticles);
  pApp->ParseOption("/SkyBox", bSkyAndWind ? "1" : "0");
  pApp->ParseOption("/WindParticles", bSkyAndWind ? "1" : "0");
  pApp->ParseOption("/WaterQuality", m_Options.m_WaterDetail == 1 ? "High" : "Low");
  pApp->ParseOption("/PostProcessingBloom", m_Options.m_bBloom ? "1" : "0");
  // The display keeps the size and mode last asked for and takes the chosen
  // vertical sync: a request the application carries out between frames.
  // Only a change is handed on: a request makes the display again, and one
  // made here would put back a size or window mode just asked for (the full
  // screen of the system page's defaults). Then the application stores its
  // display options.
  const XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  if (pRender == nullptr) {
    QebAssertFailed("NUI_Cache", __LINE__, "NULL != pRenderManager");
    return;
  }
  const XDisplaySettings* pSettings = pRender->GetRequestedSettings();
  if (pSettings == nullptr || pRender->GetCurrentSettings() == nullptr) {
    QebAssertFailed("NUI_Cache", __LINE__, "NULL != pSettings");
    return;
  }
  if ((pSettings->uVerticalSync != 0) != m_Options.m_bVSync)
    pApp->SetDisplaySettings(pSettings->iWidth, pSettings->iHeight, pSettings->uRefreshA, pSettings->uPixelValueA,
                             pSettings->bFullscreen != 0, m_Options.m_bVSync ? 1 : 0);
  pApp->StoreDisplayOptions();
}

void NUI_Cache::LoadSettings(uint32_t uPeep) {
  uint64_t uGamer = 0;
  Sibling sibling;
  if (!NUI_CacheUserGamer(uPeep, uGamer, sibling)) return;
  // The save's levels are read clamped to 0..1.
  m_Options.m_MusicVolume = SaveGameHelper::GetMusicVolume(uGamer);
  m_Options.m_SoundVolume = SaveGameHelper::GetSoundVolume(uGamer);
  m_Options.m_NarrationVolume = SaveGameHelper::GetNarrationVolume(uGamer);
  // The sensitivity slider goes to 10: a saved value above it is read as 10.
  m_Options.m_PadCameraSensitivity = std::min(SaveGameHelper::GetPadCameraSensitivity(uGamer), kMaxPadCameraSensitivity);
  // A rumble switch that cannot be read is on.
  bool bRumble = true;
  m_Options.m_bRumble = SaveGameHelper::GetRumbleOnOff(uGamer, bRumble) >= 0 ? bRumble : true;
  m_Options.m_bSubtitles = SaveGameHelper::GetSubtitlesOn(sibling);
  m_Options.m_bPreOrderWeapons = SaveGameHelper::GetPreOrderWeapons(uGamer);
  m_Options.m_bPreOrderVehicles = SaveGameHelper::GetPreOrderVehicles(uGamer);
  if (UserTeamMan* pTeams = UserTeamMan::GetInstance())
    if (const UserTeam* pTeam = pTeams->FindTeamForPeep(uPeep)) {
      m_Options.m_bRewardBazooka = pTeam->UsesRewardBazooka();
      m_Options.m_bRewardGrenade = pTeam->UsesRewardGrenade();
    }
  const GameApp* pApp = GameApp::GetInstance();
  if (pApp == nullptr) QEB_ASSERT(!"pGameApp != NULL");
  if (QebGetOpenGLRenderManager() == nullptr) QebAssertFailed("NUI_Cache", __LINE__, "QebGetRenderManager() != NULL");
  ReadGraphicsOptions();
}

void NUI_Cache::ReadGraphicsOptions() {
  if (const GameApp* pApp = GameApp::GetInstance()) {
    const GameCommandLineOptions::GraphicsSettings& graphics = pApp->GetCommandLineOptions().GetGraphics();
    m_Options.m_AntiAliasingMode = graphics.m_AntiAliasing == 1 ? 1 : 0;
    m_Options.m_ParticleDetail = graphics.m_Particles == 1.0f ? 1 : 0;
    m_Options.m_SkyAndWindDetail = graphics.m_SkyBox && graphics.m_WindParticles ? 1 : 0;
    m_Options.m_WaterDetail = graphics.m_WaterQuality == 1 ? 1 : 0;
    m_Options.m_bBloom = graphics.m_Bloom;
    m_Options.m_Blur = graphics.m_BackgroundBlur ? 1 : 0;
  }
  if (const XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager()) {
    const XDisplaySettings* pSettings = pRender->GetCurrentSettings();
    m_Options.m_bFullScreen = pSettings->bFullscreen != 0;
    m_Options.m_bVSync = pSettings->uVerticalSync != 0;
  }
}

void NUI_Cache::SetKeyBindingEdit(QebPtr<QebScript::Datum> pBindings) {
  m_KeyBindingEdit = std::move(pBindings);
  cNDS_System::NoteDataAppeared();
}

void NUI_Cache::BeginKeyBindingEdit() {
  SetKeyBindingEdit(nullptr);
  const uint32_t uPeep = UserMan::GetPrimaryPeep();
  if (!UserMan::IsPeepActive(uPeep)) return;
  // The saved bindings (a copy), else the defaults of a fresh binder.
  QebPtr<QebScript::Datum> pSaved;
  if (SUCCEEDED(SaveGameHelper::GetBinder(pSaved, UserMan::GetPeepSibling(uPeep))) && pSaved &&
      pSaved->GetChildCount() > 0) {
    SetKeyBindingEdit(pSaved);
    return;
  }
  if (const QebPtr<InputBinder> pDefault = UserMan::CreateDefaultBinder(uPeep))
    SetKeyBindingEdit(pDefault->ToDatum());
}

bool NUI_Cache::AreKeyBindingsComplete() const {
  return m_KeyBindingEdit && m_KeyBindingController < kKeyBindingController_None && FindUnboundKeyBinding() == nullptr;
}

const QebScript::Datum* NUI_Cache::FindUnboundKeyBinding() const {
  if (!m_KeyBindingEdit || m_KeyBindingController >= kKeyBindingController_None) return nullptr;
  const auto eDevice = static_cast<UserMan::eControllerType>(m_KeyBindingController);
  for (uint32_t i = 0; i < m_KeyBindingEdit->GetChildCount(); ++i) {
    const QebScript::Datum* pAction = m_KeyBindingEdit->GetChild(i);
    if (UserMan::IsRemappable(pAction->GetName().GetText(), eDevice) && UserMan::HasUnboundControl(pAction, eDevice))
      return pAction;
  }
  return nullptr;
}

void NUI_Cache::RestoreDefaultBindings() {
  if (!m_KeyBindingEdit || m_KeyBindingController >= kKeyBindingController_None) return;
  const QebPtr<InputBinder> pDefault = UserMan::CreateDefaultBinder(UserMan::GetPrimaryPeep());
  if (!pDefault) return;
  const QebPtr<QebScript::Datum> pDefaults = pDefault->ToDatum();
  const auto eDevice = static_cast<UserMan::eControllerType>(m_KeyBindingController);
  NoteKeyBindingEdited();
  for (uint32_t i = 0; i < m_KeyBindingEdit->GetChildCount(); ++i) {
    QebScript::Datum* pAction = m_KeyBindingEdit->GetChild(i);
    const QebScript::Datum* pFrom = pDefaults->FindChild(pAction->GetName().GetText());
    if (pFrom == nullptr) {
      // No default for the action: it keeps its binding.
      QebAssertFailed("NUI_Cache", __LINE__, "pDefault != NULL");
      continue;
    }
    UserMan::RestoreDefaultMapping(pAction, pFrom, eDevice);
  }
}

namespace {
// The bindings into the player's save data, and a save started.
void SaveBindingsOf(const Sibling& sibling, const QebScript::Datum* pBindings) {
  SaveGameHelper::SetBinder(sibling, pBindings);
  if (SaveGameMan* pSaves = SaveGameMan::GetInstance()) pSaves->SaveAll();
  QebPrintf("NUI_Cache: key bindings saved for gamer %llu\n", static_cast<unsigned long long>(sibling.GetGamerCode()));
}
}  // namespace

bool NUI_Cache::SaveKeyBindings() {
  if (!m_KeyBindingEdit) return false;
  const uint32_t uPeep = UserMan::GetPrimaryPeep();
  if (InputBinder* pBinder = UserMan::GetPeepBinder(uPeep)) pBinder->LoadFromDatum(m_KeyBindingEdit.Get());
  SaveBindingsOf(UserMan::GetPeepSibling(uPeep), m_KeyBindingEdit.Get());
  return true;
}

bool NUI_Cache::CommitKeyBindingsInMatch(uint32_t uPeep) {
  if (!m_KeyBindingEdit || uPeep >= UserMan::kMaxPeeps || !UserMan::IsPeepActive(uPeep) ||
      UserMan::IsPeepInPlayback(uPeep))
    return false;
  const Sibling sibling = UserMan::GetPeepSibling(uPeep);
  const bool bInUse = UserMan::HasPeepBindings(uPeep);
  if (sibling.IsValid()) {
    SaveBindingsOf(sibling, m_KeyBindingEdit.Get());
    // Read back from the save as a turn's start reads them: kept to the
    // peep's own devices and pad.
    if (bInUse) UserMan::ReloadPeepBindings(uPeep);
  } else if (bInUse) {
    UserMan::GetPeepBinder(uPeep)->LoadFromDatum(m_KeyBindingEdit.Get());
  }
  return true;
}

void NUI_Cache::CommitEditTeam() {
  const uint32_t uPeep = UserMan::GetPrimaryPeep();
  // The saved teams go to the player's save data through the team manager,
  // which writes a pending new name in place of the entry of the current
  // one and then renames its own copy: the list and the save data keep one
  // entry of the team, under one name.
  if (UserTeamMan* pTeams = UserTeamMan::GetInstance()) {
    const int32_t iIndex = pTeams->FindTeamByName(uPeep, m_EditTeam.GetTeamName().c_str());
    if (iIndex >= 0) pTeams->SetTeam(iIndex, m_EditTeam);
    pTeams->Save(uPeep, true);
  }
  if (m_EditTeam.HasPendingName()) {
    const XString newName = m_EditTeam.GetPendingName();
    m_EditTeam.SetTeamName(newName);
    m_EditTeam.SetPendingName(XString());
    m_EditTeam.ClearChanged();
  }
}

void NUI_Cache::LoadUserSettings() {
  LoadSettings(UserMan::GetPrimaryPeep());
  BeginKeyBindingEdit();
}

void NUI_Cache::Reset() {
  ResetMatchValues();
  m_EditTeam = UserTeam();
  for (int32_t& i : m_LobbyPeeps) i = kNoPeep;
  for (int32_t& i : m_LobbyGuestNumbers) i = -1;
  m_Unused2 = 0;
  SetKeyBindingEdit(nullptr);
  m_KeyBindingController = 0;
  m_Unused3 = 0;
  m_Unused4 = 0;
  m_Unused5 = 0;
  m_LandscapePreviewScene = nullptr;
  m_uUserLevelPreviewID = 0;
  m_bMuteAllVoices = false;
}

void NUI_Cache::ResetMatchValues() {
  // A pause still held by a loading that never finished goes with it.
  if (m_LoadingState == kLoading_FadingOut) InGameTime::SetLoadingPauseRequest(false);
  m_LoadingState = kLoading_Idle;
  Unpause();
  m_bLeaveMatch = false;
  m_Unused0 = 0;
  m_bReplayPlaying = false;
  m_bQuitRequested = false;
  m_bUnattendedQuit = false;
  m_bRoundReady = false;
  m_bGameLogicActive = false;
  m_bMissionFailed = false;
  m_FailReason.clear();
  m_Unused1 = 0;
  m_bNewRoundPending = false;
  m_bTurnStarted = false;
  m_bRoundFinished = false;
  m_bRoundResultsShown = false;
  m_bMatchHudShown = false;
  m_bRoundResultsAwaited = false;
  m_bHideZarnHUD = false;
  m_bLeaderboardRequestPending = false;
  m_bDebugArsenalFilled = false;
  m_bSignedOut = false;
  m_bResultsAllowed = true;
  m_bPlatformPromptInGame = false;
  m_bReplayIdle = true;
  m_MissionTimeRequest = 0;
  m_MissionScoreRequest = 0;
  m_MissionNumber = 0;
  m_MissionText.clear();
  m_FailureTitle = "FE.TrainingFailed.Title";
  m_GoldTime = 1.0f;
  m_SilverTime = 10.0f;
  m_BronzeTime = 3600.0f;
  m_CraftPreviewEquipment = 1;
  m_LobbyListSortMode = 0;
  m_bLobbyShort = false;
  m_bMatchSearchActive = false;
  m_bDisplayChanged = false;
  m_bRoundDrivesLoading = false;
  m_bRefresh = 0;
  m_bActivatorFlag = 0;
  m_uPartialMatch = 0;
  for (bool& bConnected : m_bPadConnected) bConnected = false;
  ClearTeamResults();
}

void NUI_Cache::SetLoadingState(uint32_t uState) {
  m_LoadingState = uState;
  if (uState == kLoading_FadingOut) InGameTime::SetLoadingPauseRequest(true);
  if (uState == kLoading_Loaded) InGameTime::SetLoadingPauseRequest(false);
}

void NUI_Cache::Pause() {
  m_bPaused = true;
  if (TaskMan* pTasks = TaskMan::GetInstance()) pTasks->SetPauseMenuOpen(true);
}

void NUI_Cache::Unpause() {
  m_bPaused = false;
  if (TaskMan* pTasks = TaskMan::GetInstance()) pTasks->SetPauseMenuOpen(false);
}

int32_t NUI_Cache::GetLobbyPeep(uint32_t uSlot) const {
  return uSlot < NETSETUP_MAX_LOBBY_PLAYERS ? m_LobbyPeeps[uSlot] : kNoPeep;
}

void NUI_Cache::SetLobbyPeep(uint32_t uSlot, int32_t iPeep) {
  if (uSlot < NETSETUP_MAX_LOBBY_PLAYERS) m_LobbyPeeps[uSlot] = iPeep;
}

int32_t NUI_Cache::GetGuestNumber(uint32_t uPlayerIndex) const {
  if (!(uPlayerIndex < NETSETUP_MAX_LOBBY_PLAYERS)) {
    QebAssertFailed("NUI_Cache", __LINE__, "uPlayerIndex < NETSETUP_MAX_LOBBY_PLAYERS");
    return -1;
  }
  return m_LobbyGuestNumbers[uPlayerIndex];
}

void NUI_Cache::SetGuestNumber(uint32_t uPlayerIndex, int32_t iNumber) {
  if (!(uPlayerIndex < NETSETUP_MAX_LOBBY_PLAYERS)) {
    QebAssertFailed("NUI_Cache", __LINE__, "uPlayerIndex < NETSETUP_MAX_LOBBY_PLAYERS");
    return;
  }
  m_LobbyGuestNumbers[uPlayerIndex] = iNumber;
}

void NUI_Cache::CompactLobbySlots() {
  for (uint32_t u = 1; u < NETSETUP_MAX_LOBBY_PLAYERS; ++u) {
    if (m_LobbyPeeps[u - 1] == kNoPeep && m_LobbyPeeps[u] != kNoPeep) {
      m_LobbyPeeps[u - 1] = m_LobbyPeeps[u];
      m_LobbyPeeps[u] = kNoPeep;
    }
  }
}

void NUI_Cache::ResetLobby() {
  NetSetup* pLobby = NetSetup::GetInstance();
  if (pLobby == nullptr) return;
  // 1. The front end's option table, the first player-count entry.
  pLobby->SetCurrentOptionList(1);
  pLobby->SelectOption(NUI_CacheDetail::kLobbyStartOption, 0);
  // 2. The first scheme, not yet edited.
  SchemeMan::SelectScheme(0);
  SchemeMan::GetCurrentScheme().ClearModified();
  // 3. Slot 0 keeps the primary player; the others let their players go.
  //    (A platform gamer's lobby involvement would be dropped here too: this
  //    platform keeps no gamer involvements.)
  for (uint32_t u = 1; u < NETSETUP_MAX_LOBBY_PLAYERS; ++u) {
    const int32_t iPeep = m_LobbyPeeps[u];
    if (iPeep >= 0 && UserMan::IsPeepActive(static_cast<PeepIndex>(iPeep)))
      UserMan::RemovePeep(static_cast<PeepIndex>(iPeep));
    m_LobbyPeeps[u] = kNoPeep;
  }
  // 4-5.
  for (int32_t& i : m_LobbyGuestNumbers) i = -1;
  pLobby->ClearLobbyPlayerNames();
  pLobby->ClearPendingPlayers();
  pLobby->ClearPlayerOptionTracking();
}

int32_t NUI_Cache::GetRoundsWon(uint32_t uTeam) const {
  if (!(uTeam < NETSETUP_MAX_LOBBY_PLAYERS)) {
    QebAssertFailed("NUI_Cache", __LINE__, "team < NETSETUP_MAX_LOBBY_PLAYERS");
    return 0;
  }
  return m_RoundsWon[uTeam];
}

void NUI_Cache::SetRoundsWon(uint32_t uTeam, int32_t iRounds) {
  if (!(uTeam < NETSETUP_MAX_LOBBY_PLAYERS)) {
    QebAssertFailed("NUI_Cache", __LINE__, "team< NETSETUP_MAX_LOBBY_PLAYERS");
    return;
  }
  m_RoundsWon[uTeam] = iRounds;
}

void NUI_Cache::ClearRoundsWon() {
  for (int32_t& i : m_RoundsWon) i = 0;
}

const NUI_Cache::TeamAward& NUI_Cache::GetTeamAward(uint32_t uTeam) const {
  static const TeamAward s_NoTeamAward;
  if (!(uTeam < NETSETUP_MAX_LOBBY_PLAYERS)) {
    QebAssertFailed("NUI_Cache", __LINE__, "team < NETSETUP_MAX_LOBBY_PLAYERS");
    return s_NoTeamAward;
  }
  return m_TeamAwards[uTeam];
}

void NUI_Cache::SetTeamAward(uint32_t uTeam, uint16_t uImageId, const std::string& strTextKey) {
  if (!(uTeam < NETSETUP_MAX_LOBBY_PLAYERS)) {
    QebAssertFailed("NUI_Cache", __LINE__, "team < NETSETUP_MAX_LOBBY_PLAYERS");
    return;
  }
  m_TeamAwards[uTeam] = {uImageId, strTextKey};
}

void NUI_Cache::KeepTeamResult(uint32_t uTeam, const TeamResult& result) {
  if (!(uTeam < NETSETUP_MAX_LOBBY_PLAYERS)) {
    QebAssertFailed("NUI_Cache", __LINE__, "team < NETSETUP_MAX_LOBBY_PLAYERS");
    return;
  }
  m_TeamResults[uTeam] = result;
}

const NUI_Cache::TeamResult* NUI_Cache::FindTeamResult(uint32_t uTeam) const {
  if (!(uTeam < NETSETUP_MAX_LOBBY_PLAYERS) || !m_TeamResults[uTeam].has_value()) return nullptr;
  return &*m_TeamResults[uTeam];
}

void NUI_Cache::ClearTeamResults() {
  for (std::optional<TeamResult>& result : m_TeamResults) result.reset();
}

// The GUI's name hash (h = 5381, h = h * 33 XOR each byte as a signed char).
uint32_t NUI_Cache::HashPoserName(const char* pszName) { return Gui::Hash(pszName).Value(); }

const NUI_Cache::Poser* NUI_Cache::FindPoser(int32_t iEquipment) const {
  for (const std::unique_ptr<Poser>& pPoser : m_Posers)
    if (pPoser->m_Equipment == iEquipment) return pPoser.get();
  return nullptr;
}

void NUI_Cache::CachePoser(int32_t iEquipment) {
  // 1. The equipment's "Poser" child; without it there is nothing to cache.
  const QebScript::Datum* pTree = EquipData::GetDatum(iEquipment);
  const QebScript::Datum* pPoser = pTree != nullptr ? pTree->FindChild("Poser") : nullptr;
  if (pPoser == nullptr) return;
  // 2-4.
  auto pRecord = std::make_unique<Poser>();
  pRecord->m_Equipment = iEquipment;
  auto read = [pPoser](const char* pszKey, std::string& rOut) {
    const char* pszValue = nullptr;
    if (FAILED(QebScript::AsText(pPoser, pszKey, pszValue)) || pszValue == nullptr) return false;
    rOut = pszValue;
    return true;
  };
  if (!read("ResourceMesh", pRecord->m_ResourceMesh)) {
    QebAssertFailed("NUI_Cache", __LINE__, "false");
  } else {
    // The scene record points at the record's own copy of the name.
    CreatePoserScene(pRecord->m_ResourceMesh.c_str());
  }
  read("HoldIdleAnim", pRecord->m_HoldIdleAnim);
  read("HoldAnim", pRecord->m_HoldAnim);
  read("AimAnim", pRecord->m_AimAnim);
  read("AttachmentPoint", pRecord->m_AttachmentPoint);
  read("DrawAnim", pRecord->m_DrawAnim);
  // 5.
  m_Posers.push_back(std::move(pRecord));
}

void NUI_Cache::CreatePoserScene(const char* pszMeshName) {
  if (pszMeshName == nullptr) return;
  // 1. An instance of the mesh's resource.
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  XResourceInstance* pInstance = nullptr;
  if (pGrm == nullptr || !pGrm->IsInitialised() ||
      FAILED(Rm::CreateInstance(pszMeshName, pInstance, nullptr, false)) || pInstance == nullptr) {
    if (pInstance != nullptr) pInstance->Release();
    return;
  }
  // 2. The UI resource system's scene of that name, or a new one that shows
  //    the instance.
  cRM_System* pSystem = cRM_System::GetInstance();
  cRM_Resource* pScene =
      pSystem != nullptr ? pSystem->FindResource(pszMeshName, cRM_System::kTypeScene) : nullptr;
  if (pScene == nullptr && pSystem != nullptr) {
    auto* pNew = static_cast<cRM_Scene*>(pSystem->CreateResource(cRM_System::kTypeScene, -1));
    if (pNew != nullptr && pNew->GetID().GetIndex() == 0) {
      delete pNew;  // refused by its manager: still the caller's
      pNew = nullptr;
    }
    if (pNew != nullptr) {
      pNew->SetMade(true);
      pNew->SetFileName(pszMeshName);
      pNew->SetContent(pInstance);
    }
    pScene = pNew;
  }
  pInstance->Release();
  if (pScene == nullptr) return;
  // 3.
  m_PoserScenes.push_back({HashPoserName(pszMeshName), pszMeshName, pScene->GetID().ToU32()});
}

bool NUI_Cache::HasPoserScene(const char* pszName) const { return GetPoserSceneID(pszName) != kInvalidID; }

uint32_t NUI_Cache::GetPoserSceneID(const char* pszName) const {
  // Names are compared by hash only: two names with one hash are one scene.
  const uint32_t uHash = HashPoserName(pszName);
  for (const PoserScene& scene : m_PoserScenes)
    if (scene.m_NameHash == uHash) return scene.m_SceneID;
  return kInvalidID;
}

void NUI_Cache::ReleasePoserScenes() {
  if (cRM_System* pSystem = cRM_System::GetInstance()) {
    for (const PoserScene& scene : m_PoserScenes) {
      const XID id = XID::FromU32(scene.m_SceneID);
      if (auto* pScene = static_cast<cRM_Scene*>(pSystem->GetResource(id))) {
        pScene->ReleaseContent();
        pSystem->DestroyResource(id);
      }
    }
  }
  m_PoserScenes.clear();
}

uint32_t NUI_Cache::GetGamerPictureID(uint32_t uOwnerId) const {
  const uint32_t uIndex = uOwnerId & 0xFFFFu;
  const uint32_t uType = uOwnerId >> 16;
  const uint32_t uDefault = Picture(kDefaultGamerPicture);
  NetSetup* pNet = NetSetup::GetInstance();
  if (uIndex == 0 || uType == 0 || pNet == nullptr) return uDefault;
  const XIDTypes& types = s_XIDTypes;
  uint64_t uCode = 0;
  if (uType == types.m_GameLeaderboardEntry) {
    const NetLeaderboards* pBoards = NetLeaderboards::GetInstance();
    const NetLeaderboards::Entry* pEntry = pBoards != nullptr ? pBoards->GetEntry(uIndex - 1) : nullptr;
    if (pEntry == nullptr) return uDefault;
    uCode = pEntry->uGamerCode;
  } else if (uType == types.m_GameTeam || uType == types.m_GameOfflineLobbyUser) {
    if (uIndex > 7) return uDefault;
    const uint32_t uTeam = uIndex - 1;
    if (uType == types.m_GameTeam && MatchSpec::IsAlive() && MatchSpec::IsAITeam(uTeam))
      return Picture(NUI_CacheDetail::kAITeamPictures[uTeam]);
    const QebPlatform::Gamer user = UserMan::GetTeamPlatformUser(uTeam);
    if (user.IsValid()) {
      uCode = user.GetCode();
    } else {
      const Sibling sibling = UserMan::GetTeamSibling(uTeam);
      if (!sibling.IsValid()) return uDefault;
      uCode = sibling.GetGamerCode();
    }
  } else if (uType == types.m_GameUser) {
    const std::vector<QebPlatform::Gamer> gamers = Platform::GetPortal().GetGamers();
    if (uIndex - 1 >= gamers.size()) return uDefault;
    uCode = gamers[uIndex - 1].GetCode();
  } else if (uType == types.m_GameGamerId) {
    // The slots as the lobby service's last update filled them.
    uCode = pNet->GetLobbyPlayerCode(uIndex - 1);
  } else {
    return uDefault;
  }
  // No gamer: no picture; a gamer's avatar comes from the platform, none
  // (an id of index 0) until its answer is in.
  if (uCode == 0 || uCode == ~uint64_t{0}) return 0;
  return pNet->GetGamerAvatar(uCode).ToU32();
}

RLGRules& NUI_Cache::GetLandscapeRules() { return *m_pEditLandscapeRules; }

#include "game/app/GameApp.h"

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_System.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/worldsystem/WS_System.h"
#include "game/ai/AIMan.h"
#include "game/app/FileEventHandler.h"
#include "game/app/GameBitmapSprites.h"
#include "game/app/GameEventDebugText.h"
#include "game/app/GameFlow.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/app/GameStartUpMovie.h"
#include "game/app/GameState.h"
#include "game/app/GameTickSteps.h"
#include "game/audio/ChromaMan.h"
#include "game/creatures/Zarn.h"
#include "game/effects/BaseParticleEffect.h"
#include "game/effects/EffectsLog.h"
#include "game/effects/ParticleMan.h"
#include "game/effects/SpxEmitterLibrary.h"
#include "game/equipment/ElectromagnetPayload.h"
#include "game/equipment/EquipData.h"
#include "game/equipment/EquipEnum.h"
#include "game/equipment/ExplosionMan.h"
#include "game/equipment/InGameHelper.h"
#include "game/equipment/PayloadMan.h"
#include "game/frontend/CNUI_GameTypeManagement.h"
#include "game/frontend/FeCamera.h"
#include "game/frontend/FeFrontEnd.h"
#include "game/frontend/HowToPlayTopics.h"
#include "game/frontend/NUI_Cache.h"
#include "game/frontend/TextUtils.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiCore.h"
#include "game/gui/GuiImpl.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseRoundStats.h"
#include "game/netplay/NetDcDetect.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/NetIdleService.h"
#include "game/netplay/NetLeaderboards.h"
#include "game/netplay/NetServer.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/OnlineDevRun.h"
#include "game/netplay/Platform.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/ReplayMan.h"
#include "game/netplay/UGCManager.h"
#include "game/netplay/UGCServiceStore.h"
#include "game/netplay/UGCStartupSync.h"
#include "game/profiler/LevelProfiler.h"
#include "game/progression/TallyMan.h"
#include "game/render/AntiAliasing.h"
#include "game/render/BaseMesh.h"
#include "game/render/CustomDraw.h"
#include "game/render/DeferredRenderer.h"
#include "game/render/FadeMan.h"
#include "game/render/OglGameRenderEventHandler.h"
#include "game/render/PostProcessor.h"
#include "game/render/SceneScriptMan.h"
#include "game/render/ShadowMan.h"
#include "game/saves/ProfileMan.h"
#include "game/saves/ResourceGroupControllers.h"
#include "game/saves/SaveGameMan.h"
#include "game/tasktree/Property.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/TaskObject.h"
#include "game/tasktree/TickSums.h"
#include "game/vehicles/VehicleData.h"
#include "game/vehicles/VehicleKinds.h"
#include "game/vehicles/WalkingVehiclePart.h"
#include "game/world/LandscapeMan.h"
#include "game/world/LandscapeObjectMan.h"
#include "game/world/PhysicsMan.h"
#include "game/world/RLGRules.h"
#include "game/world/RandomLandscapeGenerator.h"
#include "qeb/qebhelp/QebHelpUnit.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/qebscript/ScriptSystem.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/IXStream.h"
#include "qeb/stream/XFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XResourceLog.h"
#include "qeb/xinput/QebRumbleOutput.h"
#include "qeb/xnet/XAnalyticsManager.h"
#include "qeb/xnet/XCryptSymKeyFile.h"
#include "qeb/xnet/XGoogleAnalyticsManagerImpl.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XGraphBasedInstance.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xrm/XZipManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XResourceCreationRegistry.h"
#include "qeb/xsound/XAudioManager.h"
#include "qeb/xspx/ParticleService.h"
#include "qeb/xwad/XWadSystem.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysLocale.h"
#include "sys/base/SysPath.h"
#include "sys/base/SysProcess.h"
#include "sys/store/SysStore.h"

static const QebClassInfo s_GameAppInfo = {"GameApp", 0, sizeof(GameApp), nullptr, nullptr, 0,
                                           0,         0, nullptr,         nullptr};
QebClass GameApp::c_class(&s_GameAppInfo, &QebHelp::QebTaskAppBase::c_class, nullptr, kCategoryObject,
                          nullptr);

namespace {

// The store's workshop for the user-content manager while the store layer
// is logged on to the store service: made at boot, gone with the platform.
std::unique_ptr<UGCServiceStore> g_pWorkshopStore;
// The workshop's start-up sequence, while the store is online.
std::unique_ptr<UGCStartupSync> g_pWorkshopSync;
bool g_bWorkshopSyncAsked = false;  // "/WORKSHOPSYNC"

// The effects' particle definitions, on the engine's particle library:
// installed at start-up, emptied at shutdown.
SpxEmitterLibrary& GameParticleLibrary() {
  static SpxEmitterLibrary s_Library;
  return s_Library;
}

// Light jobs (a physics or mesh step of one entity) worth waking a pool thread
// for: below that, the wake-up costs more than the jobs. Measured with
// BM_48CreatureJobSteps (bench/game/creatures): 48 creature steps run inline
// in a tick as fast as on any split, and shares of 8 to 24 steps on woken
// threads made the tick up to a fifth slower; a tick's light jobs therefore
// run inline unless each thread gets at least 48 of them. The AI's
// simulations (heavy jobs) still get a thread each.
constexpr uint32_t kJobsPerPoolThread = 48;
// The job threads a run gets unless ZARNS_JOB_THREADS asks for more. The
// first match without drawing (/NORENDER, load 15 to 20 on 15 cores) took
// 10.1 and 8.5 s on one thread, 10.4 and 9.0 on two, 10.2 and 10.4 on four
// and 12.7 and 11.4 on fifteen: no more threads helped, and each one added
// wake-ups (processor time in the kernel doubled on fifteen).
constexpr uint32_t kDefaultJobThreads = 1;

GameApp::LogSink g_pfnLogSink = nullptr;
// The match's clock as the in-game helper pauses and resumes it.
GameApp::InGameClock HelperClock() {
  GameApp::InGameClock clock;
  clock.pfnIsPaused = &InGameHelper::IsPaused;
  clock.pfnPause = [] { InGameHelper::SetPaused(true); };
  clock.pfnUnpause = [] { InGameHelper::SetPaused(false); };
  return clock;
}
GameApp::InGameClock g_InGameClock = HelperClock();
GameApp::StoreLocaleQuery g_pfnStoreLocale = nullptr;
GameApp::DesktopModeQuery g_pfnDesktopModeQuery = nullptr;
GameApp::DisplayRequestFit g_pfnDisplayRequestFit = nullptr;
GameApp::DesktopDisplayMode g_DesktopMode;
std::string g_strRoot = ".";
constexpr const char* kGameAppOptionsFile = "bootScripts:/Scripts/GameOptions.txt";

void ReportStaleTickSums(uint32_t uRound, uint32_t uTick, uint32_t uStale, uint32_t uFirstStale,
                         const char* pszClass) {
  GameApp::Log(40, "TickSums",
               "Round %u tick %u: %u object(s) changed behind their kept hash (the first is object %u in "
               "snapshot order, a %s): a write to logical data left no mark",
               uRound, uTick, uStale, uFirstStale, pszClass);
}

// "/RESOURCELOG:<file>": the list of every resource asked for by name,
// written when the game ends (the run's last word on what it lacked).
void WriteResourceLog() {
  XString strFile;
  if (!XResourceLog::IsOn() || GameOptions::GetText("?ResourceLogFile", strFile) != S_OK || strFile.IsEmpty())
    return;
  std::string strError;
  if (XResourceLog::Write(strFile.c_str(), strError))
    GameApp::Log(20, "GameApp", "The resource log %s lists %u found, %u missing and %u placeholder resources",
                 strFile.c_str(), XResourceLog::Count(XResourceLog::State::kFound),
                 XResourceLog::Count(XResourceLog::State::kMissing),
                 XResourceLog::Count(XResourceLog::State::kPlaceholder));
  else
    GameApp::Log(40, "GameApp", "%s", strError.c_str());
}

// ZARNS_TICKSUMS_CHECK=<N>: every N ticks the per-tick checksums hash every
// object with a kept hash afresh and report one that changed behind it.
// Without it, what the checksums' sweep finds is reported all the same.
void SetUpTickSumsCheck() {
  TickSums::SetCheck(0, &ReportStaleTickSums);
  const char* pszEvery = std::getenv("ZARNS_TICKSUMS_CHECK");
  if (pszEvery == nullptr || *pszEvery == '\0') return;
  char* pszEnd = nullptr;
  const unsigned long ulEvery = std::strtoul(pszEvery, &pszEnd, 10);
  if (*pszEnd != '\0' || ulEvery < 1 || ulEvery > 1000000) {
    GameApp::Log(30, "GameApp", "ZARNS_TICKSUMS_CHECK '%.16s' is not a tick count from 1 to 1000000: ignored",
                 pszEvery);
    return;
  }
  TickSums::SetCheck(static_cast<uint32_t>(ulEvery), &ReportStaleTickSums);
  GameApp::Log(20, "GameApp", "The per-tick checksums check their kept hashes every %lu tick(s)", ulEvery);
}

// A player signed out of the platform: the interface cache learns of it, a
// replay playing is interrupted, and a match in play (its identity made,
// its round's results not reported yet, the primary player's peep active)
// is asked to end; the main-game scene takes that request.
void OnPlatformSignedOut() {
  if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bSignedOut = true;
  if (ReplayMan* pReplay = ReplayMan::GetInstance(); pReplay != nullptr && pReplay->IsPlayingBack())
    pReplay->Interrupt();
  const TallyMan* pTally = TallyMan::GetInstance();
  const BaseRoundStats* pRoundStats = BaseRoundStats::GetInstance();
  if (pTally != nullptr && pTally->IsMatchRunning() && pRoundStats != nullptr &&
      !pRoundStats->AreResultsReported() && UserMan::IsPeepActive(UserMan::GetPrimaryPeep())) {
    // A player of the running round signed out: the in-game menu is asked
    // for too (the end of the match, which the scene takes first, wins).
    InGameHelper::OnPlatformSignOut();
    InGameHelper::RequestEndMatch();
  }
}

// The platform is about to put the machine to sleep: what the players have
// is written now, so nothing is lost when it does not wake (a flat battery,
// a forced power-off). The save manager writes each gamer whose data
// changed; a save already running writes them itself.
void OnPlatformSleep(bool bSleep) {
  if (!bSleep) return;
  if (ProfileMan* pProfiles = ProfileMan::GetInstance()) pProfiles->SaveAndUploadProfile();
  SaveGameMan* pSaves = SaveGameMan::GetInstance();
  if (!pSaves->IsIdle()) {
    GameApp::Log(20, "GameApp", "The platform is going to sleep during a save: the save goes on");
    return;
  }
  pSaves->SaveAll();
  GameApp::Log(20, "GameApp",
               "The platform is going to sleep: the profile and the changed save data are written");
}

// -- Paths below the root ------------------------------------------------------

std::string JoinPath(const std::string& strA, const std::string& strB) {
  if (strB.empty()) return strA;
  if (strA.empty()) return strB;
  return strA.back() == '/' ? strA + strB : strA + "/" + strB;
}

// A sub-folder of the root, or the root itself when the data tree has no
// such folder.
std::string RootFolder(const char* pszFolder) {
  const std::string strFolder = JoinPath(g_strRoot, pszFolder);
  std::error_code ec;
  return std::filesystem::is_directory(strFolder, ec) ? strFolder : g_strRoot;
}

// "./commondata/scripts" or "DataPC/Objects" below the root: the first
// component names the common or platform data folder.
std::string MapDataPath(const char* pszPath) {
  std::string strPath = pszPath;
  if (strPath.rfind("./", 0) == 0) strPath.erase(0, 2);
  if (strPath.empty()) return g_strRoot + "/";
  const size_t uSlash = strPath.find('/');
  const std::string strFirst = strPath.substr(0, uSlash);
  const std::string strRest = uSlash == std::string::npos ? std::string() : strPath.substr(uSlash + 1);
  std::string strBase;
  if (sys::EqualsNoCase(strFirst.c_str(), "commondata"))
    strBase = RootFolder("commondata");
  else if (sys::EqualsNoCase(strFirst.c_str(), "DataPC"))
    strBase = RootFolder("DataPC");
  else
    return JoinPath(g_strRoot, strPath);
  std::string strOut = JoinPath(strBase, strRest);
  if (strPath.back() == '/' && strOut.back() != '/') strOut += '/';
  return strOut;
}

}  // namespace

// ---------------------------------------------------------------------------

PendingDisplayChange& PendingDisplayChange::GetInstance() {
  static PendingDisplayChange* s_pChange = new PendingDisplayChange;  // lives for the program
  return *s_pChange;
}

void GameApp::SetLogSink(LogSink pfnSink) { g_pfnLogSink = pfnSink; }
void GameApp::SetInGameClock(const InGameClock& clock) {
  g_InGameClock = clock.pfnIsPaused || clock.pfnPause || clock.pfnUnpause ? clock : HelperClock();
}
void GameApp::SetStoreLocaleQuery(StoreLocaleQuery pfnQuery) { g_pfnStoreLocale = pfnQuery; }
void GameApp::SetDesktopModeQuery(DesktopModeQuery pfnQuery) { g_pfnDesktopModeQuery = pfnQuery; }

void GameApp::SetDisplayRequestFit(DisplayRequestFit pfnFit) { g_pfnDisplayRequestFit = pfnFit; }

void GameApp::FitDisplayRequest(XDisplaySettings& rRequest, const XDisplaySettings& rCurrent) {
  if (g_pfnDisplayRequestFit) g_pfnDisplayRequestFit(rRequest, rCurrent);
}
const GameApp::DesktopDisplayMode& GameApp::GetDesktopDisplayMode() { return g_DesktopMode; }
void GameApp::SetRootPath(const char* pszRoot) {
  g_strRoot = (pszRoot && *pszRoot) ? pszRoot : ".";
  while (g_strRoot.size() > 1 && g_strRoot.back() == '/') g_strRoot.pop_back();
}
const std::string& GameApp::GetRootPath() { return g_strRoot; }

void GameApp::ReportUnusableDataFile(const char* pszFile) {
  const XString strWhy = QebScript::Datum::GetLastLoadFailure();
  Log(50, "GameApp",
      "The game cannot start: %s could not be read%s%s. Relative data is found below %s; set "
      "ZARNS_DATA_ROOT to the folder that holds the game's data.",
      pszFile, strWhy.IsEmpty() ? "" : ": ", strWhy.c_str(),
      sys::AbsoluteHostPath(g_strRoot.c_str()).c_str());
}

void GameApp::Log(int32_t iLevel, const char* pszCategory, const char* pszFormat, ...) {
  char szText[1024];
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(szText, sizeof(szText), pszFormat, args);
  va_end(args);
  if (g_pfnLogSink)
    g_pfnLogSink(iLevel, pszCategory ? pszCategory : "System", szText);
  else
    std::fprintf(stderr, "[%d] %s: %s\n", iLevel, pszCategory ? pszCategory : "System", szText);
}

GameApp::GameApp() {
  QEB_ASSERT(s_pInstance == nullptr);
  s_pInstance = this;
  m_Options.SetEngineHandler([](const char* pszName, const char* pszValue) {
    if (s_pInstance) s_pInstance->QebTaskAppBase::ParseOption(pszName, pszValue);
  });
  m_Options.SetConfigReader([](const char* pszFile) {
    if (s_pInstance) s_pInstance->ParseConfigFile(pszFile);
  });
  m_pAntiAliasing = std::make_unique<AntiAliasing>();
}

GameApp::~GameApp() {
  Shutdown();
  m_pShadowCameraB.Release();
  m_pShadowCameraA.Release();
  for (int i = kCamera_Count - 1; i >= 0; --i) m_pCameras[i].Release();
  if (m_pFileEventHandler) {
    m_pFileEventHandler->Detach();
    m_pFileEventHandler->Release();
    m_pFileEventHandler = nullptr;
  }
  if (s_pInstance == this) s_pInstance = nullptr;
}

GameApp* GameApp::GetInstance() { return s_pInstance; }

namespace {
std::string& GameAppUnmetRequest() {
  static std::string s_strUnmet;
  return s_strUnmet;
}
}  // namespace

void GameApp::NoteUnmetRequest(const char* pszText) {
  if (pszText == nullptr || pszText[0] == 0) return;
  Log(50, "GameApp", "%s", pszText);
  if (GameAppUnmetRequest().empty()) GameAppUnmetRequest() = pszText;
}

const std::string& GameApp::GetUnmetRequest() { return GameAppUnmetRequest(); }

void GameApp::ClearUnmetRequest() { GameAppUnmetRequest().clear(); }

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

void GameApp::AddRootAlias(IXStorage* pStorage, const char* pszAlias, const char* pszPath,
                           IXStorage* pArchive) {
  if (!pStorage) return;
  // Inside an archive the path is the archive's own; on disk it lies below
  // the root, and a file the archive lacks is looked for there.
  const std::string strLoose = MapDataPath(pszPath);
  if (pArchive) {
    void* pOut = nullptr;
    if (SUCCEEDED(pStorage->QueryInterface(IID_IXMultiStorage, &pOut))) {
      auto* pSearch = static_cast<IXMultiStorage*>(pOut);
      pSearch->AddArchiveAlias(pszAlias, pszPath, strLoose.c_str(), pArchive);
      pSearch->Release();
      return;
    }
    pStorage->AddAlias(pszAlias, pszPath, pArchive);
    return;
  }
  pStorage->AddAlias(pszAlias, strLoose.c_str(), nullptr);
}

void GameApp::MountReplayFolder(IXStorage* pStorage) {
  if (!pStorage) return;
  std::string strFolder;
  XString strOption;
  if (GameOptions::GetText("?ReplayFolder", strOption) == S_OK && !strOption.IsEmpty()) {
    strFolder = sys::AbsoluteHostPath(strOption.c_str());
  } else if (sys::GetUserDataFolder("zarns", strFolder)) {
    strFolder += "/Replays";
  } else {
    Log(30, "GameApp",
        "Replays: the user has no data folder (HOME is not set) and no ReplayFolder is given: replays can be "
        "neither recorded nor played");
    return;
  }
  if (strFolder.back() != '/') strFolder += '/';
  pStorage->AddAlias(ReplayFileMan::kReplayAlias, strFolder.c_str(), nullptr);
  Log(20, "GameApp", "Replays are recorded into and played from '%s'", strFolder.c_str());
  ReplayFileMan::RemoveStaleTemporaries(strFolder.c_str());
}

void GameApp::StartOnlineDevRun() {
  OnlineDevRun& run = OnlineDevRun::Get();
  const std::string& strHost = m_Options.GetOnlineHostValue();
  int32_t iSlots = 0;
  if (!strHost.empty() && !OnlineDevRun::ParseHostSlots(strHost.c_str(), iSlots))
    Log(30, "GameApp",
        "The argument \"/ONLINEHOST:%s\" is ignored: its value must be a number of slots from %d to %d",
        strHost.c_str(), OnlineDevRun::kMinHostSlots, OnlineDevRun::kMaxHostSlots);
  if (iSlots > 0) {
    run.SetHost(iSlots);
  } else if (m_Options.IsOnlineFindAsked()) {
    run.SetFind();
  }
  if (iSlots > 0 && m_Options.IsOnlineFindAsked())
    Log(30, "GameApp", "The argument \"/ONLINEFIND\" is ignored: \"/ONLINEHOST\" is given too");
  if (m_Options.IsOnlineChatAsked()) run.SetChat();
  if (m_Options.IsOnlineKickAsked()) run.SetKick();
  if (!m_Options.GetOnlineSayText().empty()) run.SetSay(m_Options.GetOnlineSayText());
  if (!m_Options.GetOnlineSchemeName().empty()) run.SetScheme(m_Options.GetOnlineSchemeName());
  run.Start();
}

HRESULT GameApp::Init(const DefaultQebAppInit_t& rInit) {
  // 0. The build information; its build id goes to the log, where a crash
  //    report finds it.
  InitBuildInformation();
  Log(20, "GameApp", "Build id %d", GetCrashReportBuildId());
  // 1. The desktop's mode, kept for the program; then the display mode
  //    comes from the render manager: without one the engine is only half
  //    started and the game cannot run.
  g_DesktopMode = DesktopDisplayMode();
  if (g_pfnDesktopModeQuery) {
    DesktopDisplayMode mode;
    if (g_pfnDesktopModeQuery(mode) && mode.iWidth > 0 && mode.iHeight > 0) {
      mode.bValid = true;
      g_DesktopMode = mode;
    } else {
      Log(30, "GameApp", "The desktop display mode could not be read");
    }
  }
  XOpenGLRenderManager* pRenderManager = rInit.renderInit.m_pRenderManager;
  if (!pRenderManager) pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "QebGetRenderManager()");
  if (!pRenderManager) {
    Log(50, "GameApp", "No render manager: the engine is not running");
    return E_FAIL;
  }
  if (const XDisplaySettings* pSettings = pRenderManager->GetCurrentSettings()) {
    m_iWidth = pSettings->iWidth;
    m_iHeight = pSettings->iHeight;
    m_bFullscreen = pSettings->bFullscreen != 0;
    m_uVerticalSync = pSettings->uVerticalSync;
    m_uRefreshA = static_cast<uint8_t>(pSettings->uRefreshA);
    m_uRefreshB = static_cast<uint8_t>(pSettings->uRefreshB);
  }

  // 2. The aliases of the loose folders, on the engine's default storage.
  //    The shell makes that a search path; when it is a plain file-system
  //    storage (no aliases), the application's search path takes its place
  //    until shutdown.
  IXStorage* pStorage = QebGetDefaultFileSystem();
  if (pStorage && m_pSearchPath) {
    void* pOut = nullptr;
    if (SUCCEEDED(pStorage->QueryInterface(IID_IXMultiStorage, &pOut))) {
      static_cast<IXUnknown*>(pOut)->Release();
    } else {
      m_pReplacedDefaultStorage = pStorage;
      QebSetDefaultFileSystem(m_pSearchPath.Get());
      pStorage = m_pSearchPath.Get();
    }
  }
  static const char* const kRootAliases[][2] = {
      {"root", "./"},
      {"zips", "DataPC/"},
      {"data", "DataPC/"},
      {"video", "DataPC/Movies"},
      {"audio", "./Audio"},
      {"audioMars", "./AudioExtra/Mars"},
      {"audioFunfair", "./AudioExtra/Funfair"},
      {"audioPreOrder", "./AudioExtra/PreOrder"},
      {"audioQuest", "./AudioExtra/Quest"},
      {"userContent", "./WorkshopContent"},
      {"userLevels", "./WorkshopLevels"},
      {"userSpeechBank", "./UserSB"},
      {"onlineUserContent", "./OnlineContent"},
  };
  for (const auto& alias : kRootAliases) AddRootAlias(pStorage, alias[0], alias[1], nullptr);

  // 3. Missing files.
  if (!m_pFileEventHandler) {
    m_pFileEventHandler = new FileEventHandler(this);
    m_pFileEventHandler->AddRef();
  }
  m_pFileEventHandler->Register();

  // 4. The WAD archives: a name that no storage of the search opens is
  //    asked of the WAD system.
  AddWadSystemToSearch(pStorage);

  // 5. The game job pool, run by the game task manager's tick after the
  //    tree walk: kDefaultJobThreads workers, no more than the hardware's
  //    threads. A tick's physics and mesh steps are small: a thread is woken
  //    only for a share of at least kJobsPerPoolThread of them (AI
  //    simulations always get their own). ZARNS_JOB_THREADS (1 to 64) sets
  //    another count: a run on one thread must match a run on many, tick
  //    for tick.
  uint32_t uWorkers = std::min(kDefaultJobThreads, std::max(1u, std::thread::hardware_concurrency()));
  if (const char* pszWorkers = std::getenv("ZARNS_JOB_THREADS");
      pszWorkers != nullptr && *pszWorkers != '\0') {
    char* pszEnd = nullptr;
    const unsigned long ulWorkers = std::strtoul(pszWorkers, &pszEnd, 10);
    if (*pszEnd == '\0' && ulWorkers >= 1 && ulWorkers <= 64)
      uWorkers = static_cast<uint32_t>(ulWorkers);
    else
      Log(30, "GameApp", "ZARNS_JOB_THREADS '%.16s' is not a count from 1 to 64: ignored", pszWorkers);
  }
  GameJobPool::SetWorkerCount(uWorkers);
  Log(20, "GameApp", "The game job pool runs %u thread(s)", GameJobPool::GetWorkerCount());
  GameJobPool::SetMinCostPerWorker(kJobsPerPoolThread);
  GameJobPool::InstallTickHook(true);
  m_bJobPoolInstalled = true;

  // 6. The option tree.
  GameOptions::Create();
  // Random landscapes take their world seed from "?RandomSeed" when set.
  RLGRules::SetRandomSeedSource(&GameOptions::GetRandomSeed);
  // ... and every random landscape comes from "UserSeed" when it is set.
  RandomLandscapeGenerator::SetUserSeedSource(
      [](XString& out) { return GameOptions::GetText("UserSeed", out) == S_OK; });
  // 7. Movies are shown by default.
  GameOptions::SetUint("ShowMovies", 1);

  // 8-9. Archives (their absence is no error).
  MountDataArchive();
  MountScriptArchive();

  // 10. The command line; a lone lobby invitation reads the default options.
  XCmdLine* pCmdLine = QebHelp::GetCommandLine();
  XCmdLine emptyCmdLine;
  if (!pCmdLine) pCmdLine = &emptyCmdLine;
  if (pCmdLine->GetArgCount() == 2 && sys::EqualsNoCase(pCmdLine->GetArg(0).c_str(), "+connect_lobby")) {
    const char* pszId = pCmdLine->GetArg(1).c_str();
    char* pEnd = nullptr;
    const unsigned long long ullId = std::strtoull(pszId, &pEnd, 10);
    if (pEnd != pszId) m_LobbyId = static_cast<uint64_t>(ullId);
    pCmdLine->Parse("/CONFIG:root:/Default.cfg");
  } else if (pCmdLine->GetArgCount() == 0) {
    pCmdLine->Parse("/CONFIG:root:/Default.cfg");
  }

  // 11. Every option.
  ParseCommandLine(*pCmdLine);
  if (m_LobbyId == 0) m_LobbyId = m_Options.GetLobbyId();
  if (m_Options.UsesDevServer()) NetServer::SetDevServer(true);
  m_Region = m_Options.GetRegion();
  if (!m_Options.IsRenderEnabled()) SetRenderEnabled(false);

  // 12. A virtual drive named by the options.
  XString strVdriveName, strVdrivePath;
  if (GameOptions::GetText("?VdriveName", strVdriveName) == 0 &&
      GameOptions::GetText("?VdrivePath", strVdrivePath) == 0 && pStorage) {
    m_strVdriveAlias = strVdriveName;
    pStorage->AddAlias(strVdriveName.c_str(), strVdrivePath.c_str(), nullptr);
  }

  // 12b. The replay folder, "replays:": the user's own, never the data
  //      folder, which the program only reads.
  MountReplayFolder(pStorage);

  // 13. The online platform, pumped by the game task manager's logic tick
  //     and graphical pass.
  Platform::SetGameBuildNumber(static_cast<uint32_t>(GetCrashReportBuildId()));
  // What the platform's system pages reach in the game: a sign-out (see
  // OnPlatformSignedOut), save requests save through the save
  // manager, a results block withdraws the interface cache's permission to
  // enter the results screen, an accepted invitation waits for the load in
  // progress, and the notice that the machine is going to sleep writes
  // what the players have (see OnPlatformSleep).
  Platform::SystemHooks platformHooks;
  platformHooks.pfnSignedOut = &OnPlatformSignedOut;
  platformHooks.pfnSleep = &OnPlatformSleep;
  platformHooks.pfnIsSaveIdle = [] { return SaveGameMan::GetInstance()->IsIdle(); };
  platformHooks.pfnSaveGamer = [](uint64_t) { SaveGameMan::GetInstance()->SaveAll(); };
  platformHooks.pfnBlockResults = [] {
    if (NUI_Cache* pCache = NUI_Cache::GetInstance()) pCache->m_bResultsAllowed = false;
  };
  // An accepted invitation waits while a level loads.
  platformHooks.pfnIsLoadIdle = [] {
    const NUI_Cache* pCache = NUI_Cache::GetInstance();
    return pCache == nullptr || pCache->HasMissionLoadFinished();
  };
  Platform::SetSystemHooks(platformHooks);
  // The users' pad assignments come from the platform's matron, and their
  // controller events go out through the game's portal.
  UserMan::PlatformHooks userHooks;
  userHooks.pfnGetMatron = &Platform::FindMatron;
  userHooks.pfnSendToPortal = &Platform::SendToPortal;
  userHooks.pfnIsPortalUp = &Platform::IsPortalUp;
  userHooks.pfnGetBridge = &Platform::GetBridge;
  userHooks.pfnIsPeerMatchActive = [] { return Platform::GetConfab().IsActive(); };
  userHooks.pfnGetGamers = [] { return Platform::GetPortal().GetGamers(); };
  userHooks.pfnClearSignedOut = &Platform::ClearSignedOut;
  UserMan::SetPlatformHooks(userHooks);
  // A joining player takes the front end's input; a removed one gives it
  // back.
  UserMan::FrontEndHooks frontEndHooks;
  frontEndHooks.pfnGetActiveUser = [] {
    cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance();
    return pSystem != nullptr ? pSystem->GetInputSystem().GetActiveUser() : -1;
  };
  frontEndHooks.pfnSetActiveUser = [](int32_t iGuiUser) {
    if (cVI2_2DSystem* pSystem = cVI2_2DSystem::PeekInstance())
      pSystem->GetInputSystem().SetActiveUser(iGuiUser);
  };
  UserMan::SetFrontEndHooks(frontEndHooks);
  // The front end's standard dialog is made by the platform layer's start.
  FeFrontEnd::InstallHooks();
  Platform::Initialise();
  for (const std::string& strRealm : m_Options.GetPlatformTraceRealms())
    Platform::ShowRealmTraces(strRealm.c_str());
  m_bPlatformStarted = true;
  // The running match's tick: the platform's per-tick flag is cleared and
  // a portal that stopped ends the round.
  // The game flow holds the platform's UI lock around its own state
  // changes (from the boot to the front end, from a pending change to the
  // next state) and waits at boot while the platform's matron starts. Our
  // matron carries no match link (no lobby hands a match over at launch),
  // so nothing more is waited for.
  GameFlow::SetAction(GameFlow::kAction_LockPlatformUi, [](const void*) -> HRESULT {
    Platform::LockUi();
    return S_OK;
  });
  GameFlow::SetAction(GameFlow::kAction_UnlockPlatformUi, [](const void*) -> HRESULT {
    Platform::UnlockUi();
    return S_OK;
  });
  GameFlow::SetAction(GameFlow::kAction_PlatformStatus, [](const void*) -> HRESULT {
    return Platform::GetMatron().GetResult() == QebPlatform::kResult_Pending ? S_FALSE : S_OK;
  });
  GameFlow::SetAction(GameFlow::kAction_MatchTick, [](const void*) -> HRESULT {
    Platform::ClearTickFlag();
    return Platform::IsPortalUp() ? S_OK : S_FALSE;
  });
  TaskMan::SetTickHook(TaskMan::kStep_PlatformPump, [](float, float) {
    Platform::Pump(true);
    OnlineDevRun::Get().Update();
    // The workshop's answers are applied here, on the logic tick.
    UGCManager::GetInstance().Update();
    if (g_pWorkshopSync) g_pWorkshopSync->Update();
    return false;
  });
  g_bWorkshopSyncAsked = m_Options.IsWorkshopSyncAsked();
  // The installed user content (levels, speech banks, customisable
  // content) joins the resource groups at boot.
  GameFlow::SetAction(GameFlow::kAction_RegisterWorkshop, [](const void*) -> HRESULT {
    // The store's workshop is the store service's, while the store layer
    // is logged on to one; offline there is no workshop to ask.
    if (sys::IsStoreOnline()) {
      if (!g_pWorkshopStore) g_pWorkshopStore = std::make_unique<UGCServiceStore>();
      UGCManager::GetInstance().SetStore(g_pWorkshopStore.get());
      Log(20, "GameApp",
          "UGCManager: the workshop is the store service's: subscribed items are listed and downloaded");
      // Known subscriptions say which downloaded levels to remove.
      g_pWorkshopSync = std::make_unique<UGCStartupSync>(UGCManager::GetInstance());
      g_pWorkshopSync->Start(g_bWorkshopSyncAsked);
    } else {
      if (g_bWorkshopSyncAsked)
        Log(30, "GameApp", "The argument \"/WORKSHOPSYNC\" is ignored: the store is offline");
      Log(20, "GameApp",
          "UGCManager: the store is offline: subscribed items are not listed; the content installed in the "
          "user "
          "folders is loaded");
    }
    UGCManager::GetInstance().ScanUserContent();
    return S_OK;
  });
  TaskMan::SetTickHook(TaskMan::kStep_PlatformPumpGraphical, [](float, float) {
    Platform::Pump(false);
    return false;
  });
  // 14. The lobby the command line invites to, joined after the platform
  //     start.
  if (m_LobbyId != 0) {
    Log(20, "GameApp", "Lobby to join: %llu", static_cast<unsigned long long>(m_LobbyId));
    Platform::SetLaunchLobbyId(m_LobbyId);
  }

  // 15. The option file, then designer mode.
  //     The game cannot run on options it could not read: "?AutoExec"
  //     and the rest would be lost and the program would sit idle.
  if (!GameOptions::Load(kGameAppOptionsFile)) {
    ReportUnusableDataFile(kGameAppOptionsFile);
    return E_FAIL;
  }
  m_bDesignerMode = GameOptions::IsDesignerMode();
  StartOnlineDevRun();

  // 16. The engine task application. With "?DynamicLoading" on, the
  //     graphical resource manager loads in live-load mode and watches for
  //     changed files.
  if (bool bDynamicLoading = false;
      GameOptions::GetBool("?DynamicLoading", bDynamicLoading) == 0 && bDynamicLoading)
    SetResourceOptions(true, true);
  const HRESULT hrBase = QebTaskAppBase::Init(rInit);
  if (FAILED(hrBase)) {
    Log(50, "GameApp", "The engine task application did not start (0x%08X)", static_cast<uint32_t>(hrBase));
    return hrBase;
  }
  if (!GetTaskManager()) {
    Log(50, "GameApp", "The engine task manager did not start");
    return E_FAIL;
  }

  // 17. The scene-script and shadow managers, under the engine's root task.
  AddRootService(CLSID_SceneScriptMan, "SceneScriptMan");
  AddRootService(CLSID_ShadowMan, "ShadowMan");
  //     Then the primitive system's capture in the scratch pass.
  (void)pRenderManager->InitialiseCapture();
  // 18. The named geometry callbacks.
  RegisterCustomDraws();
  // 19. Cameras and layers.
  SetUpCameras(m_iWidth, m_iHeight);
  // 20. The game background layer's sort modes: its opaque geometry
  //     unsorted, its transparent geometry back to front.
  pRenderManager->SetLayerSort("DRL_RenderGeometry_GameBG", 3, 1);
  // 21. The game's task tree.
  CreateGameTaskTree();
  //     Each round's per-tick logical checksums, when asked for.
  if (XString strSums; GameOptions::GetText("?TickSumsFile", strSums) == S_OK && !strSums.IsEmpty()) {
    if (TickSums::Open(strSums.c_str())) {
      Log(20, "GameApp", "Each round's per-tick logical checksums go to %s", strSums.c_str());
      SetUpTickSumsCheck();
    } else
      Log(40, "GameApp", "The per-tick checksum file %s cannot be written: no checksums are kept",
          strSums.c_str());
  }
  // 22. The level profiler and the script system.
  LevelProfiler::Create();
  QebScript::Initialise();
  //     Every step of the game task manager's tick runs its subsystem's
  //     entry or, named once here, that subsystem's least form.
  GameTickSteps::Install([](const char* pszLine) { Log(20, "GameApp", "%s", pszLine); });
  //     Explosions reach the world's physics manager.
  PhysicsMan::InstallStartUpHooks([](const char* pszLine) { Log(20, "GameApp", "%s", pszLine); });
  LandscapeObjectMan::InstallStartUpHooks([](const char* pszLine) { Log(20, "GameApp", "%s", pszLine); });
  AIMan::InstallStartUpHooks([](const char* pszLine) { Log(20, "GameApp", "%s", pszLine); });
  //     Land damage comes back, in order, to the explosion manager.
  ExplosionMan::InstallStartUpHooks([](const char* pszLine) { Log(20, "GameApp", "%s", pszLine); });
  //     Meshes keep their logical state; no engine instance is made yet.
  if (const uint32_t uEmpty = GameTickSteps::CountEmptySteps(); uEmpty != 0)
    Log(40, "GameApp", "%u steps of the game task manager's tick have no entry", uEmpty);
  //     The effects log to the program's log; the particle catalogue loads
  //     with the graphics options' particle rate.
  EffectsLog::SetSink([](const char* pszLine) { Log(20, "GameApp", "%s", pszLine); });
  //     The pads' rumble output says, once, when no pad is there to feel a
  //     rumble.
  QebRumbleOutput::Instance().SetLogSink([](const char* pszLine) { Log(20, "GameApp", "%s", pszLine); });
  ParticleMan::SetApplicationRate(m_Options.GetGraphics().m_Particles);
  //     The effects run on the engine particle library; one attached to a
  //     mesh's locator is drawn where the mesh's instance is posed now.
  ParticleEmitterLibrary::Install(&GameParticleLibrary());
  BaseParticleEffect::SetLocatorQuery(&BaseMesh::QueryEffectLocator);
  //     The audio manager says once what its sound system plays to.
  XAudioManager::SetLogSink([](const char* pszLine) { Log(20, "GameApp", "%s", pszLine); });
  //     The movie service plays the front end's movies into textures.
  if (FAILED(InitMovies(nullptr)))
    Log(40, "GameApp", "The movie service could not start: no movie will play");
  GameFlow::SetAction(GameFlow::kAction_StartUpMovie, &GameStartUpMovie::Step);
  // 23. The game's render-event handler.
  if (!m_pRenderEventHandler) {
    m_pRenderEventHandler = new OglGameRenderEventHandler;
    m_pRenderEventHandler->AddRef();
    m_pRenderEventHandler->SetFrontEndCameraSetUp(&FeSetupGameCameras);
    m_pRenderEventHandler->Register();
  }
  // 24. The shader defines of the graphics options.
  if (FAILED(pRenderManager->SetShaderDefines(m_Options.GetShaderDefines())))
    Log(40, "GameApp", "The render context is missing: the shaders are built without the graphics defines");

  //     The boot chain reads the how-to-play screen's topics once.
  GameFlow::SetAction(GameFlow::kAction_LoadHowToPlay, [](const void*) -> HRESULT {
    HowToPlayTopics::Initialise();
    Log(20, "GameApp", "How to play: %u topics read from %s", HowToPlayTopics::GetTopicCount(),
        HowToPlayTopics::kTopicsPath);
    return HowToPlayTopics::GetTopicCount() > 0 ? S_OK : E_FAIL;
  });
  //     The boot chain's anti-aliasing step applies the options' mode.
  GameFlow::SetAction(GameFlow::kAction_ApplyAntiAliasing, [](const void*) -> HRESULT {
    GameApp* pApp = GameApp::GetInstance();
    AntiAliasing* pAA = pApp ? pApp->GetAntiAliasing() : nullptr;
    if (!pAA) return E_FAIL;
    const int32_t iWanted = pApp->GetAntiAliasMode();
    const bool bOn = pAA->SetMode(iWanted) == 0;
    Log(20, "GameApp", "Anti-aliasing: %s asked, %s (supported modes 0x%X)", iWanted == 1 ? "Fxaa" : "None",
        bOn ? "FXAA on" : "off", static_cast<uint32_t>(pAA->GetSupportedModes()));
    return 0;
  });
  // 25. Analytics, when on and not run as a tool.
  if (m_bAnalyticsEnabled && !QebIsToolMode()) StartAnalytics();
  // 26. The HTTP manager from its configuration, named with the build.
  StartHttp();
  // 27. Resources loaded while the game runs.
  StartDynamicLoading();
  //     The developer console, when the options ask for it.
  m_DeveloperConsole.Start(QebGetDefaultFileSystem(), GetDataResourceManager());
  //     Debug: the sprites of the bitmap "?BitmapSprites" names.
  GameBitmapSprites::Show();

  // 28. The front end's game-type management.
  if (!CNUI_GameTypeManagement::GetInstance())
    Log(50, "GameApp", "NUI_GameTypeManager --> Cannot Initialise the Game New UI Type Management System");

  // 29. The display settings once more, now that the options are known.
  if (m_pRenderMgr) {
    const XDisplaySettings record = BuildDisplaySettings();
    m_pRenderMgr->SetDisplayMode(&record);
    m_pRenderMgr->ApplyDisplayMode(&record);
  }
  // 30. The world system's game time: the game task manager's logical time.
  WS_System::GetInstance()->SetAbsoluteTimeProvider([]() -> float {
    const TaskMan* pTaskMan = TaskMan::GetInstance();
    return pTaskMan ? pTaskMan->GetLogicalTime() : 0.0f;
  });
  //     Debug: the loaded worlds' land state as pictures, when named.
  XString strLandStateDump;
  if (GameOptions::GetText("?DumpLandState", strLandStateDump) == S_OK && !strLandStateDump.IsEmpty())
    WS_System::GetInstance()->SetLandStateDumpName(strLandStateDump.c_str());
  // 31. The event system, unless it runs already.
  StartEventSystem();
  // The match flow's steps go to the program's log in every build.
  SetMatchFlowLogSink([](const char* pszLine) { Log(20, "Match", "%s", pszLine); });
  // The boot chain loads the equipment data: every equipment's tree,
  // completed from the defaults and numbered by the tweak cache.
  GameFlow::SetAction(GameFlow::kAction_InitEquipmentData, [](const void*) -> HRESULT {
    EquipData::Load();
    Log(20, "GameApp", "Equipment data: loaded (load count %d)", EquipData::GetLoadCount());
    // The vehicle trees load with the equipment's, and the enabled switches
    // of both come from the resource groups read just before.
    VehicleData::Load();
    uint32_t uEquipEnabled = 0;
    for (int32_t id = 0; id < EquipEnum::kEquip_Max; ++id)
      if (RGIsEquipEnabled(EquipEnum::GetEquipName(id))) ++uEquipEnabled;
    uint32_t uVehiclesEnabled = 0;
    for (uint32_t id = 0; id < VehicleData::kVehicleTypeCount; ++id)
      if (VehicleData::IsEnabled(id)) ++uVehiclesEnabled;
    Log(20, "GameApp", "Vehicle data: loaded; %u equipment and %u vehicle types enabled", uEquipEnabled,
        uVehiclesEnabled);
    return S_OK;
  });
  SetNetLogSink([](const char* pszLine) { Log(20, "Net", "%s", pszLine); });
  m_bInitialised = true;
  return 0;
}

namespace {

// A service's configuration tree. A missing file is the caller's to report:
// the service then runs without it, so it is not a missing game file.
QebPtr<QebScript::Datum> LoadServiceConfig(const char* pszPath) {
  XFile file;
  if (FAILED(file.Open(pszPath, kOpen_Read | kOpen_NoFileEvent))) return QebPtr<QebScript::Datum>();
  return QebScript::Datum::Load(pszPath, &file);
}

}  // namespace

void GameApp::AddWadSystemToSearch(IXStorage* pStorage) {
  IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XWadSystem);
  IXStorage* pWadSystem = nullptr;
  void* pOut = nullptr;
  if (pObject && SUCCEEDED(pObject->QueryInterface(IID_IXStorage, &pOut)))
    pWadSystem = static_cast<IXStorage*>(pOut);
  QEB_ASSERT(pWadSystem != NULL);
  if (!pWadSystem) {
    Log(30, "GameApp", "The WAD-archive service is not available in this build");
    return;
  }
  if (pStorage) pStorage->SetFallbackStorage(pWadSystem);
  pWadSystem->Release();
}

bool GameApp::AddRootService(const GUID& classId, const char* pszName) {
  TaskManager* pEngineTasks = GetTaskManager();
  if (!pEngineTasks) return false;
  QebPtr<BaseTask> pTask;
  if (IXUnknown* pObject = QebCreateObject(classId)) {
    pObject->AddRef();
    void* pOut = nullptr;
    if (SUCCEEDED(pObject->QueryInterface(IID_IXTypedObject, &pOut))) {
      auto* pTyped = static_cast<IXTypedObject*>(pOut);
      if (pTyped->GetClass() && pTyped->GetClass()->IsKindOf(&BaseTask::c_class))
        pTask = static_cast<BaseTask*>(static_cast<IXSerializable*>(pTyped));
      pTyped->Release();
    }
    pObject->Release();
  }
  if (!pTask) {
    Log(40, "GameApp", "%s is not registered: it is not started", pszName);
    return false;
  }
  pEngineTasks->AddTask(pTask.Get(), kRootTaskId);
  return true;
}

void GameApp::StartAnalytics() {
  QebPtr<QebScript::Datum> pConfig = LoadServiceConfig("bootScripts:/AnalyticsConfig.txt");
  QEB_ASSERT(pConfig.Get() != NULL && "pConfig != NULL");
  if (!pConfig) Log(30, "GameApp", "bootScripts:/AnalyticsConfig.txt could not be read");
  // The web analytics target reports through the HTTP manager; its block of
  // the configuration says whether it sends at all.
  if (!GetAnalyticsManagerObject() && pConfig &&
      Qebmo::GetInstance()->ResolveClass(CLSID_XGoogleAnalyticsManagerImpl) != nullptr &&
      FAILED(CreateAnalyticsManager(CLSID_XGoogleAnalyticsManagerImpl, pConfig.Get())))
    Log(30, "GameApp", "bootScripts:/AnalyticsConfig.txt has no \"Google\" block: no analytics are sent");
  if (!GetAnalyticsManagerObject()) {
    Log(20, "GameApp", "The web analytics target could not be made: no analytics are sent");
    QebHelp::GetAnalyticsManager(true);
  }
  bool bDev = false;
  if (pConfig && QebScript::ToBool(pConfig.Get(), "?UseDevAnalytics", bDev) >= 0 && bDev)
    if (IXAnalyticsManager* pManager = GetAnalyticsManagerObject()) pManager->UseDevAnalytics();
}

namespace {

// The probe node named by "?DynamicLoadingProbe" (empty: none is looked for).
XString& DynamicLoadingProbe() {
  static XString s_strProbe;
  return s_strProbe;
}

// Says what a replacement moved and, with a probe named, whether the first
// live instance of the replaced entry now holds that node.
void OnBundleReplaced(const char* pszRecord, uint32_t uMoved, void*) {
  std::string strProbe;
  XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance;
  const char* pszEntry = std::strchr(pszRecord, ':');
  if (!DynamicLoadingProbe().IsEmpty() && pGrm && pszEntry) {
    bool bFound = false;
    if (XBaseResourceDescriptor* pDescriptor = pGrm->FindDescriptor(pszEntry + 1)) {
      int32_t iPos = pDescriptor->GetFirstInstancePosition();
      XResourceInstance* pInstance = iPos >= 0 ? pDescriptor->GetNextInstance(iPos) : nullptr;
      if (pInstance && pInstance->GetResourceType() == kRDT_Mesh)
        bFound =
            static_cast<XGraphBasedInstance*>(pInstance)->FindNode(DynamicLoadingProbe().c_str()) != nullptr;
    }
    strProbe = bFound ? ", probe found" : ", probe missing";
  }
  GameApp::Log(20, "GameApp", "replaced %s: %u live instances moved%s", pszRecord, uMoved, strProbe.c_str());
}

}  // namespace

void GameApp::StartDynamicLoading() {
  static const char* const kProject = "root:/BundlerProjectDozeherd.xbd";
  bool bDynamicLoading = false;
  if (GameOptions::GetBool("?DynamicLoading", bDynamicLoading) != 0 || !bDynamicLoading) {
    Log(20, "GameApp", "Bundles load in normal mode");
    return;
  }
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  if (!pGrm) return;
  pGrm->SetBundlerProjectPath(kProject);
  if (!pGrm->IsDynamicLoading()) {
    Log(30, "GameApp", "DynamicLoading: the bundler project %s is not available: bundles load in normal mode",
        QebNameWithHostPath(kProject).c_str());
    return;
  }
  // The start-up bundles were loaded before the project was known.
  const uint32_t uAdopted = pGrm->AdoptLoadedBundles();
  if (GameOptions::GetText("?DynamicLoadingProbe", DynamicLoadingProbe()) != S_OK) DynamicLoadingProbe() = "";
  pGrm->SetBundleReplacedHook(&OnBundleReplaced, nullptr);
  Log(20, "GameApp", "DynamicLoading: %u loaded bundle entries follow their LiveLoad files", uAdopted);
}

void GameApp::StartHttp() {
  QebPtr<QebScript::Datum> pHttpConfig = LoadServiceConfig("bootScripts:/HttpConfig.txt");
  QEB_ASSERT(pHttpConfig.Get() != NULL && "pHttpConfig != NULL");
  if (!pHttpConfig) {
    Log(30, "GameApp", "bootScripts:/HttpConfig.txt could not be read: the HTTP manager is not made");
    return;
  }
  if (FAILED(CreateHttpManager(pHttpConfig.Get()))) {
    Log(40, "GameApp", "The HTTP manager could not be made");
    return;
  }
  if (IXHttpManager* pHttp = GetHttpManager()) {
    XString strBuild;
    strBuild.Format("%u", kBuildNumber);
    if (FAILED(pHttp->SetUserAgent("ZarnsPQX", strBuild.c_str())))
      Log(30, "GameApp", "The HTTP manager has no core: requests cannot be sent");
  }
}

void GameApp::StartEventSystem() {
  ES_System::SetBoolOptionQuery(
      [](const char* pszPath, bool& bOut) { return GameOptions::GetBool(pszPath, bOut) == S_OK; });
  ES_System* pEventSystem = ES_System::GetInstance();
  if (!pEventSystem->IsInitialised() && !pEventSystem->Initialise()) {
    Log(50, "GameApp", "WS_App::Initialise --> Problem Initialising the Event Editor System");
    return;
  }
  // "?ESDebug" draws its lines into the front end's first UI layer.
  if (!pEventSystem->GetDebugTextTarget()) {
    pEventSystem->SetDebugTextTarget(GameEventDebugText::GetInstance());
    Log(20, "GameApp", "ES_System: its debug overlay (\"?ESDebug\") draws into %s in \"%s\" at %d pixels",
        ES_DebugTextTarget::kRenderPass, ES_DebugTextTarget::kFontName, ES_DebugTextTarget::kFontSize);
  }
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager != NULL && "pRenderManager != NULL");
  if (!pRenderManager) return;
  SceneScript* pSceneScript = pRenderManager->GetSceneScript();
  QEB_ASSERT(pSceneScript != NULL && "pSceneScript != NULL");
  if (!pSceneScript) return;
  // Layers call them with a name, handed to the render context as request
  // 0 or 1 (an empty name is refused there).
  static constexpr SceneFunction_t kCommands[2] = {
      [](SceneCallRecord*, const char* pszName, void*) {
        if (XOpenGLRenderManager* pManager = QebGetOpenGLRenderManager())
          pManager->SendContextCommand(0, pszName);
      },
      [](SceneCallRecord*, const char* pszName, void*) {
        if (XOpenGLRenderManager* pManager = QebGetOpenGLRenderManager())
          pManager->SendContextCommand(1, pszName);
      },
  };
  for (int i = 0; i < 2; ++i) pSceneScript->RegisterFunction(kCommands[i], kSceneCommandNames[i]);
}

void GameApp::CreateGameTaskTree() {
  TaskManager* pEngineTasks = GetTaskManager();
  if (!pEngineTasks) return;
  m_pGameTaskMan = new TaskMan;
  pEngineTasks->AddTask(m_pGameTaskMan.Get(), kRootTaskId);
  // The task manager's birth made the lighting manager, which stays only
  // when a lighting library could be loaded.
  if (ChromaMan::GetInstance() == nullptr)
    Log(20, "GameApp",
        "Device lighting: least form, this platform has no lighting library: keyboards, mice and mouse pads "
        "stay unlit");

  // The game flow is made by its class id.
  TaskObject* pRoot = nullptr;
  if (IXUnknown* pObject = QebCreateObject(CLSID_GameFlow)) {
    pObject->AddRef();
    void* pOut = nullptr;
    if (SUCCEEDED(pObject->QueryInterface(IID_IXTypedObject, &pOut))) {
      auto* pTyped = static_cast<IXTypedObject*>(pOut);
      if (pTyped->GetClass() && pTyped->GetClass()->IsKindOf(&TaskObject::c_class))
        pRoot = static_cast<TaskObject*>(static_cast<IXSerializable*>(pTyped));
      if (pRoot) pRoot->AddRef();
      pTyped->Release();
    }
    pObject->Release();
  }
  if (pRoot) {
    m_pGameTaskMan->SetRoot(pRoot);
    pRoot->Release();
  } else {
    Log(40, "GameApp", "The game flow class is not registered: the task tree has no root");
  }
}

HRESULT GameApp::OpenZipArchive(IXStream* pStream, IXStorage** ppArchive) {
  if (!ppArchive) return E_POINTER;
  *ppArchive = nullptr;
  if (!pStream) return E_INVALIDARG;
  IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XZipManager);
  void* pOut = nullptr;
  if (!pObject || FAILED(pObject->QueryInterface(IID_IXZipManager, &pOut))) return E_FAIL;
  auto* pZip = static_cast<IXZipManager*>(pOut);
  const HRESULT hr = pZip->OpenArchive(pStream, ppArchive);
  pZip->Release();
  return hr;
}

HRESULT GameApp::MountDataArchive() {
  IXStorage* pStorage = QebGetDefaultFileSystem();
  if (!pStorage) return E_FAIL;
  for (const char* pszAlias : {"data", "bundles", "objects", "argot", "common", "icons", "uifonts"})
    pStorage->RemoveAlias(pszAlias);
  if (!m_strVdriveAlias.IsEmpty()) pStorage->RemoveAlias(m_strVdriveAlias.c_str());

  m_pDataArchive.Release();
  const std::string strZipPath = MapDataPath("DataPC/data.zip");
  std::error_code ec;
  if (std::filesystem::is_regular_file(strZipPath, ec)) {
    // Read through the search path like every data file; the archive keeps
    // the file's stream after the file closes.
    XFile file;
    IXStorage* pArchive = nullptr;
    HRESULT hr = file.Open("zips:/data.zip", kOpen_Read);
    if (SUCCEEDED(hr)) hr = OpenZipArchive(file.GetStream(), &pArchive);
    if (SUCCEEDED(hr) && pArchive)
      m_pDataArchive.Attach(pArchive);
    else
      Log(30, "GameApp", "zips:/data.zip could not be opened (0x%08X)", static_cast<uint32_t>(hr));
  }
  if (!m_pDataArchive) Log(20, "GameApp", "**** FINAL BUILD AND NO ZIP ****");

  IXStorage* pArchive = m_pDataArchive.Get();
  static const char* const kDataAliases[][2] = {
      {"data", "DataPC/"},
      {"bundles", "DataPC/Bundles"},
      {"bootBundles", "DataPC/Bundles"},
      {"bootCommon", "./commondata"},
      {"bootData", "DataPC/"},
      {"objects", "DataPC/Objects"},
      {"bootObjects", "DataPC/Objects"},
      {"mission_objects", "DataPC/Objects"},
      {"argot", "./commondata/scripts"},
      {"common", "./commondata"},
      {"icons", "./commondata/icons"},
      {"uifonts", "UIData/ui_fonts/"},
  };
  for (const auto& alias : kDataAliases) AddRootAlias(pStorage, alias[0], alias[1], pArchive);
  for (int n = 1; n <= 13; ++n) {
    char szCommon[32], szData[32];
    std::snprintf(szCommon, sizeof(szCommon), "levels%dCommon", n);
    std::snprintf(szData, sizeof(szData), "levels%dData", n);
    AddRootAlias(pStorage, szCommon, "./commondata", pArchive);
    AddRootAlias(pStorage, szData, "DataPC/", pArchive);
  }
  XString strVdriveName, strVdrivePath;
  if (GameOptions::GetText("?VdriveName", strVdriveName) == 0 &&
      GameOptions::GetText("VdrivePath", strVdrivePath) == 0)
    pStorage->AddAlias(strVdriveName.c_str(), strVdrivePath.c_str(), nullptr);
  return 0;
}

bool GameApp::GetDataFileKey(uint8_t (&aKey)[32]) {
  std::memset(aKey, 0, sizeof(aKey));
  const char* pszPassword = std::getenv("ZARNS_SCRIPT_ARCHIVE_PASSWORD");
  const size_t uLength = pszPassword ? std::strlen(pszPassword) : 0;
  if (uLength == 0 || uLength > 31) return false;
  std::memcpy(aKey, pszPassword, uLength);
  return true;
}

HRESULT GameApp::MountScriptArchive() {
  IXStorage* pStorage = QebGetDefaultFileSystem();
  if (!pStorage) return E_FAIL;
  m_pScriptArchive.Release();
  m_pScriptStream.Release();
  const std::string strArchive = MapDataPath("./commondata/scripts.rpg");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(strArchive, ec)) {
    Log(20, "GameApp", "**** FINAL BUILD AND NO Encrypted scripts file ****");
  } else {
    // The archive's password is a setting, never part of the program and
    // never written to a log: up to 31 characters and a zero in 32 bytes.
    uint8_t key[32] = {};
    if (!GetDataFileKey(key)) {
      Log(40, "GameApp",
          "common:/scripts.rpg needs the setting %s (ZARNS_SCRIPT_ARCHIVE_PASSWORD, 1 to 31 characters)",
          kScriptArchivePasswordSetting);
    } else {
      IXMemoryMappedStream* pPlain = nullptr;
      const HRESULT hRes = QebReadCryptFile("common:/scripts.rpg", key, &pPlain);
      if (FAILED(hRes) || !pPlain) {
        QEB_ASSERT(((HRESULT)(hRes) >= 0));
        Log(40, "GameApp", "common:/scripts.rpg could not be read (0x%08X)", static_cast<uint32_t>(hRes));
      } else {
        m_pScriptStream.Attach(pPlain);
        IXStorage* pArchive = nullptr;
        const HRESULT hrZip = OpenZipArchive(m_pScriptStream.Get(), &pArchive);
        if (SUCCEEDED(hrZip) && pArchive) {
          m_pScriptArchive.Attach(pArchive);
        } else {
          Log(30, "GameApp", "common:/scripts.rpg could not be opened as an archive (0x%08X)",
              static_cast<uint32_t>(hrZip));
          // An archive the zip reader refuses counts as a missing file.
          if (m_pFileEventHandler) m_pFileEventHandler->OnFileNotFound("common:/scripts.rpg");
        }
      }
    }
    if (!m_pScriptArchive) Log(20, "GameApp", "**** FINAL BUILD AND NO Encrypted scripts file ****");
  }
  // Without the archive the scripts come from the loose common folder.
  AddRootAlias(pStorage, "bootScripts", "./commondata", m_pScriptArchive.Get());
  AddRootAlias(pStorage, "scripts", "./commondata", m_pScriptArchive.Get());
  AddRootAlias(pStorage, "QebPlatformscripts", "./", m_pScriptArchive.Get());
  return m_pScriptArchive ? 0 : S_FALSE;
}

HRESULT GameApp::RegisterCustomDraws() {
  XResourceCreationRegistry& registry = XResourceCreationRegistry::GetInstance();
  using Kind = XResourceCreationRegistry::Kind;
  // The subsystems that build the geometries without a callback here are
  // not part of this build: each of those reports that it cannot build its
  // object.
  static const struct {
    Kind eKind;
    const char* pszName;
    XResourceCreationRegistry::Callback pfnCallback = nullptr;
  } kDraws[] = {
      {Kind::kDescription, "CustomDrawCreate", &CustomDraw::CustomDrawCreate},
      {Kind::kInstance, "CustomDrawInstance", &CustomDraw::CustomDrawInstance},
      {Kind::kInstance, "CreateFadeGeometry", &FadeMan::CreateFadeGeometry},
      {Kind::kInstance, "CreateAntiAliasGeometry", &AntiAliasing::CreateAntiAliasGeometry},
      {Kind::kInstance, "CreateZarnsLandscapeGeometry"},
      {Kind::kDescription, "CreateParticleDesc", &ParticleService::CreateParticleDesc},
      {Kind::kInstance, "CreateParticleInst", &ParticleService::CreateParticleInst},
      {Kind::kInstance, "DeleteParticleInstance", &ParticleService::DeleteParticleInstance},
      {Kind::kInstancedGeometry, "CreateInstancedGeometry"},
  };
  HRESULT hrAll = 0;
  for (const auto& draw : kDraws) {
    const HRESULT hr =
        registry.Register(draw.eKind, draw.pszName,
                          draw.pfnCallback ? draw.pfnCallback : &XResourceCreationRegistry::NotBuiltCallback);
    if (FAILED(hr)) hrAll = hr;
  }
  return hrAll;
}

HRESULT GameApp::ParseOption(const char* pszKey, const char* pszValue) {
  if (!pszKey) return S_FALSE;
  m_Options.ParseOption(pszKey, pszValue ? pszValue : "");
  return 0;
}

// ---------------------------------------------------------------------------
// The frame and messages
// ---------------------------------------------------------------------------

bool GameApp::Step() {
  if (m_bQuit) return false;
  return Qeb3dAppBase::Step();
}

HRESULT GameApp::Update(float fStep) {
  m_fLastUpdateStep = fStep;
  m_DeveloperConsole.Update();
  // The world system's frame runs in the effects service's graphical update.
  return QebTaskAppBase::Update(fStep);
}

void GameApp::RequestExit() {
  m_bQuit = true;
  if (GameState* pState = GameState::GetInstance()) pState->RequestState(kGameState_Exit);
}

HRESULT GameApp::OnMessage(Message* pMsg) {
  if (!pMsg) return 1;
  switch (pMsg->GetType()) {
    case kMsgWindowClosed:
    case kMsgAltF4:
      GameApp::Log(20, "GameApp", "%s: the game exits",
                   pMsg->GetType() == kMsgAltF4 ? "The quit key (Alt+F4)" : "The window was closed");
      if (GameState* pState = GameState::GetInstance()) pState->RequestState(kGameState_Exit);
      if (g_InGameClock.pfnIsPaused && g_InGameClock.pfnIsPaused() && g_InGameClock.pfnUnpause)
        g_InGameClock.pfnUnpause();
      m_bQuit = true;
      break;
    case kMsgWindowShown:
    case kMsgWindowActivated:
      if (m_bDesignerMode && g_InGameClock.pfnIsPaused && g_InGameClock.pfnIsPaused() &&
          g_InGameClock.pfnUnpause)
        g_InGameClock.pfnUnpause();
      break;
    case kMsgWindowDeactivated:
      if (m_bDesignerMode && g_InGameClock.pfnIsPaused && !g_InGameClock.pfnIsPaused() &&
          g_InGameClock.pfnPause)
        g_InGameClock.pfnPause();
      break;
    default:
      break;
  }
  return QebTaskAppBase::OnMessage(pMsg);
}

void GameApp::ComputeUiViewport(int32_t iWidth, int32_t iHeight, float& fOutWidth, float& fOutHeight) {
  // Every intermediate value in single precision (volatile keeps the
  // compiler from carrying a wider value between the steps).
  const float fWidth = static_cast<float>(iWidth < 1 ? 1 : iWidth);
  const float fHeight = static_cast<float>(iHeight < 1 ? 1 : iHeight);
  volatile float fA = kUiReferenceHeight / fHeight;
  fA = fA * kUiWidth;
  volatile float fScale = fHeight / kUiReferenceHeight;
  fOutWidth = fA * fScale;
  volatile float fB = kUiWidth / fWidth;
  fB = fB * kUiReferenceHeight;
  fOutHeight = fB * fScale;
}

HRESULT GameApp::OnDisplaySettingsChanged(const XDisplaySettings& rSettings) {
  // 1. The resource manager's lock (re-entrant: a frame may hold it already).
  XResourceManager* pResources = XResourceManager::c_pTheInstance;
  if (pResources) pResources->UnlockGraphicalResources();

  // 2. The change for the game view, as requested.
  PendingDisplayChange& pending = PendingDisplayChange::GetInstance();
  pending.settings = rSettings;
  pending.bChanged = true;
  const int32_t iWidth = rSettings.iWidth < 1 ? 1 : rSettings.iWidth;
  const int32_t iHeight = rSettings.iHeight < 1 ? 1 : rSettings.iHeight;

  // 3. The current display takes the new size. Another current display is
  //    the only failure worth waiting for, and only for a bounded number of
  //    attempts.
  QEB_ASSERT(m_pRenderMgr && "pRenderManager != NULL");
  if (XDisplayManager* pDisplays = XDisplayManager::GetInstance()) {
    if (XDisplayBase* pCurrent = pDisplays->GetCurrent()) {
      int32_t iResult = XDisplayManager::kBeginBusy;
      for (uint32_t uAttempt = 0;
           uAttempt < kMaxDisplayBeginAttempts && iResult == XDisplayManager::kBeginBusy; ++uAttempt)
        iResult = pDisplays->BeginDisplay(pCurrent->GetId());
      if (iResult == 0) {
        pCurrent->SetSize(static_cast<float>(iWidth), static_cast<float>(iHeight));
        pDisplays->EndDisplay();
      } else {
        Log(40, "GameApp", "The display could not be begun for a resize (%d)", iResult);
      }
    }
  }

  // 4. The render context and the scene script hear of the new size.
  if (m_pRenderMgr) {
    if (!m_pRenderMgr->NotifyContextDisplayChanged())
      Log(30, "GameApp", "The display changed without a render context");
    m_pRenderMgr->SetSceneSize(iWidth, iHeight, rSettings.bFullscreen != 0);
  }

  // 5. Analytics hear of the new size.
  if (IXAnalyticsManager* pAnalytics = QebHelp::GetAnalyticsManager(true))
    pAnalytics->SetViewport(static_cast<uint32_t>(iWidth > 0 ? iWidth : 0),
                            static_cast<uint32_t>(iHeight > 0 ? iHeight : 0));

  // 6. The effects pass covers the whole new display.
  if (m_pRenderMgr)
    m_pRenderMgr->SetPassRect("EffectsPass",
                              {0.0f, 0.0f, static_cast<float>(iWidth), static_cast<float>(iHeight)});

  // 7. Cameras and layers.
  SetUpCameras(iWidth, iHeight);

  // 8. The screen's effects take the new size (the post-processor's next
  //    update carries it to its passes and the anti-aliasing's frame
  //    constants), and the world draws its view again.
  if (CDeferredRenderer* pDeferred = CDeferredRenderer::PeekInstance(); pDeferred && pDeferred->IsEnabled())
    pDeferred->SetScreenSize(iWidth, iHeight, rSettings.bFullscreen);
  if (PostProcessor* pPost = PostProcessor::PeekInstance(); pPost && pPost->IsEnabled())
    pPost->SetScreenSize(iWidth, iHeight, rSettings.bFullscreen);
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->SetViewDirty(true);

  // 9. The UI viewport.
  ComputeUiViewport(iWidth, iHeight, m_fUiViewportWidth, m_fUiViewportHeight);

  // 10. The swap interval follows the vertical-sync value (switched at
  //     once when it differs from the display's).
  if (m_pRenderMgr) {
    XDisplaySettings record = *m_pRenderMgr->GetCurrentSettings();
    record.uVerticalSync = m_uVerticalSync;
    m_pRenderMgr->ApplyDisplayMode(&record);
  }

  // 11.
  if (pResources) pResources->LockGraphicalResources();
  return 0;
}

// ---------------------------------------------------------------------------
// Shutdown
// ---------------------------------------------------------------------------

HRESULT GameApp::Shutdown() {
  TickSums::Close();
  if (m_bShutDown) return 0;
  WriteResourceLog();
  if (!m_bInitialised) {
    // A start-up that stopped early: undo what it did start (the platform
    // and the job pool) and the storage changes.
    ShutdownPlatform();
    if (m_bJobPoolInstalled) {
      GameJobPool::InstallTickHook(false);
      m_bJobPoolInstalled = false;
    }
    RestoreStorage();
    return 0;
  }
  m_bShutDown = true;
  m_DeveloperConsole.Stop();
  GameBitmapSprites::Release();
  SetMatchFlowLogSink(nullptr);
  SetNetLogSink(nullptr);
  ES_System::SetBoolOptionQuery(nullptr);
  // 1. The online platform, unless the editor runs.
  if (!m_bEditorMode) ShutdownPlatform();
  // 2. The level profiler and the option tree.
  LevelProfiler::Destroy();
  GameOptions::Release();
  // The game's tree goes before the engine's tasks.
  if (m_pGameTaskMan) {
    // A match may end here with the tree locked for play.
    m_pGameTaskMan->LockTaskTree(false);
    if (m_pGameTaskMan->GetRoot()) m_pGameTaskMan->RemoveRoot();
    m_pGameTaskMan.Release();
  }
  // The game's render-event handler goes before the render manager.
  if (m_pRenderEventHandler) {
    m_pRenderEventHandler->Shutdown();
    m_pRenderEventHandler->Release();
    m_pRenderEventHandler = nullptr;
  }
  // The anti-aliasing's instances go back to the resource manager before it
  // shuts down (the object itself goes with the application).
  if (m_pAntiAliasing) m_pAntiAliasing->ReleaseAll();
  // The deferred renderer goes with it.
  if (CDeferredRenderer* pDeferred = CDeferredRenderer::PeekInstance()) {
    pDeferred->Reset();
    CDeferredRenderer::DestroyInstance();
  }
  // The world's sky box, fish tanks and background meshes, and the water's
  // own shapes, are instances of the graphical resource manager: they go
  // back to it before it shuts down. (Let go later, with the world, they
  // would never be freed: the manager that frees them is gone, and their
  // pool's static destructor runs after the container classes have stopped,
  // or after they have started again in a process that runs the engine
  // twice, when a container's class id names another class and its
  // destructor reads the wrong fields.) The front end's water is made by the
  // world's update before any level initialises the water manager.
  if (WS_System* pWorld = WS_System::PeekInstance()) {
    WS_WaterGeomManager& water = pWorld->GetWaterGeomManager();
    water.ReleaseResources();
    water.Shutdown();
  }
  // So do the in-game GUI's text and sprite instances (the GUI itself goes
  // after the engine, below): its fonts' text resources then go with the
  // fonts while the container classes still run.
  if (!m_bEditorMode) {
    GameStartUpMovie::Reset();
    Gui::ReleaseDrawnResources();
  }
  // The particle definitions go while the container classes still run.
  ParticleEmitterLibrary::Install(nullptr);
  BaseParticleEffect::SetLocatorQuery(nullptr);
  GameParticleLibrary().Clear();
  // 3. The engine task application.
  const HRESULT hr = QebTaskAppBase::Shutdown();
  // 4. The in-game GUI, then its resources, unless the editor runs.
  if (!m_bEditorMode) {
    // The front end's screens and dialog hold texts of the GUI's text
    // library: they go before it.
    FeFrontEnd::Shutdown();
    GuiImplShutdown();
    ReleaseGameGuiResources();
  }
  // 5. The script system, once the how-to-play topics let their data go.
  HowToPlayTopics::Shutdown();
  QebScript::Shutdown();
  GameTickSteps::Uninstall();
  // The game jobs run inline again.
  if (m_bJobPoolInstalled) {
    GameJobPool::InstallTickHook(false);
    m_bJobPoolInstalled = false;
  }
  RestoreStorage();
  return hr;
}

void GameApp::ShutdownPlatform() {
  if (!m_bPlatformStarted) return;
  m_bPlatformStarted = false;
  TaskMan::SetTickHook(TaskMan::kStep_PlatformPump, nullptr);
  TaskMan::SetTickHook(TaskMan::kStep_PlatformPumpGraphical, nullptr);
  // A lobby's match still played as the program ends leaves its session
  // before the platform goes.
  if (NetSetup* pNet = NetSetup::GetInstance(); pNet != nullptr && pNet->IsInMatch()) {
    pNet->OnMatchLeft();
  } else if (NetGame::HasConfab()) {
    NetGame::Shutdown();
  }
  // A match left just now (by the program ending in the middle of it, or
  // just before) still tells the web service it is finished, rather than
  // leaving the service to see a lost connection.
  if (NetDcDetect* pTracking = NetDcDetect::GetInstance()) {
    IXHttpManager* pHttp = GetHttpManager();
    pTracking->ReportEndBeforeExit(
        [pHttp] {
          if (pHttp) pHttp->Update(kShutdownPumpMs);
        },
        kShutdownReportSeconds);
  }
  // A score still on its way to its board, or to the board's monthly twin
  // (written once the board's answer is in), reaches the service before the
  // platform goes instead of being lost with the program's end.
  if (NetLeaderboards* pBoards = NetLeaderboards::GetInstance(); pBoards != nullptr && pBoards->IsScoreOnItsWay()) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<float>(kShutdownReportSeconds);
    while (pBoards->IsScoreOnItsWay() && std::chrono::steady_clock::now() < until) {
      Platform::Pump(false);
      pBoards->Update();
      if (pBoards->IsScoreOnItsWay()) std::this_thread::sleep_for(std::chrono::milliseconds(kShutdownPumpMs));
    }
    if (pBoards->IsScoreOnItsWay())
      Log(40, "GameApp", "A leaderboard score was still on its way %.1f s after the program began to end",
          static_cast<double>(kShutdownReportSeconds));
  }
  OnlineDevRun::Get().Shutdown();
  // The workshop's store goes with the platform; its waiting answers with it.
  g_pWorkshopSync.reset();
  if (g_pWorkshopStore) {
    UGCManager::GetInstance().SetStore(nullptr);
    g_pWorkshopStore.reset();
  }
  Platform::Shutdown();
  // The platform closes its sessions over a few pumps; one that never
  // finishes closing must not hold the exit.
  uint32_t uPumps = 0;
  while (!Platform::IsPumpIdle() && uPumps < kMaxShutdownPumps) {
    Platform::Pump(false);
    ++uPumps;
    if (!Platform::IsPumpIdle()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!Platform::IsPumpIdle())
    Log(40, "GameApp", "The online platform did not finish closing after %u pumps", uPumps);
}

void GameApp::RestoreStorage() {
  if (m_pFileEventHandler)
    m_pFileEventHandler->Unregister();
  else if (IXStorage* pStorage = QebGetDefaultFileSystem())
    pStorage->SetFileEventHandler(nullptr);
  if (m_pReplacedDefaultStorage) {
    QebSetDefaultFileSystem(m_pReplacedDefaultStorage.Get());
    m_pReplacedDefaultStorage.Release();
  }
}

// ---------------------------------------------------------------------------
// Cameras
// ---------------------------------------------------------------------------

namespace {

QebPtr<IXCamera> NewCamera() {
  QebPtr<IXCamera> pCamera;
  if (IXUnknown* pObject = QebCreateObject(CLSID_XCamera)) {
    pObject->AddRef();
    void* pOut = nullptr;
    if (SUCCEEDED(pObject->QueryInterface(IID_IXCamera, &pOut))) pCamera.Attach(static_cast<IXCamera*>(pOut));
    pObject->Release();
  }
  return pCamera;
}

void ApplyProjection(IXCamera* pCamera, const GameApp::Projection& p) {
  if (pCamera)
    pCamera->SetFrustum(
        XCameraFrustum{p.fLeft, p.fRight, p.fBottom, p.fTop, p.fNear, p.fFar, p.bOrthographic});
}

const XVector3f kCameraTarget{0.0f, 0.0f, 0.0f};
const XVector3f kCameraUp{0.0f, 1.0f, 0.0f};
const XVector3f kCameraPosition{0.0f, 0.0f, 600.0f};

void Bind(XOpenGLRenderManager* pRenderManager, const char* pszLayer, IXCamera* pCamera) {
  if (pRenderManager) pRenderManager->SetLayerCamera(pszLayer, pCamera);
}

}  // namespace

IXCamera* GameApp::GetLayerCamera(CameraSlot eSlot) const {
  return (eSlot >= 0 && eSlot < kCamera_Count) ? m_pCameras[eSlot].Get() : nullptr;
}

void GameApp::SetUpCameras(int32_t iWidth, int32_t iHeight) {
  // 1. Projections (sizes below 1 count as 1).
  const float fWidth = static_cast<float>(iWidth < 1 ? 1 : iWidth);
  const float fHeight = static_cast<float>(iHeight < 1 ? 1 : iHeight);
  m_fAspect = fWidth / fHeight;
  const float k = kFrustumHalfWidth;
  const float kv = k / m_fAspect;
  m_Perspective = Projection{-k, k, -kv, kv, 20.0f, 100000.0f, false};
  GameOptions::GetCameraFloat("Zoom", "LevelEditorCloseDistance", nullptr, nullptr, m_fZoom);
  m_fZoomScale = 1.0f;
  const float fOrtho = m_fZoom * m_fZoomScale;
  m_Orthographic = Projection{-k * fOrtho, k * fOrtho, -kv * fOrtho, kv * fOrtho, 20.0f, 6000.0f, true};

  XOpenGLRenderManager* pRm = m_pRenderMgr.Get();
  IXCamera* pMain = m_pCamera.Get();

  // 2. The world layers use the main camera.
  for (uint32_t i = 0; i < kSceneWorldLayerCount; ++i) Bind(pRm, SceneLayerNames[i], pMain);

  // 3. Background, GUI-background and overlay cameras.
  m_pCameras[kCamera_GameBG] = NewCamera();
  ApplyProjection(m_pCameras[kCamera_GameBG].Get(), m_Perspective);
  const float kWhite[3] = {1.0f, 1.0f, 1.0f}, kBlack[3] = {0.0f, 0.0f, 0.0f};
  std::memcpy(m_aColourA, kWhite, sizeof(m_aColourA));
  std::memcpy(m_aColourB, kBlack, sizeof(m_aColourB));
  Bind(pRm, "DRL_RenderGeometry_GameBG", m_pCameras[kCamera_GameBG].Get());
  m_pCameras[kCamera_GuiBG] = NewCamera();
  m_pCameras[kCamera_Overlay] = NewCamera();

  // 4. The second perspective camera.
  m_pCameras[kCamera_Perspective] = NewCamera();
  if (IXCamera* p = m_pCameras[kCamera_Perspective].Get()) {
    p->SetPosition(kCameraPosition);
    ApplyProjection(p, m_Perspective);
  }

  // 5-6. The main camera.
  ResetMainCamera();

  // 7. The post-processing layers share the middle game layer's camera.
  IXCamera* pMid =
      pRm ? pRm->GetLayerCamera<IXCamera>("FWDP_Transparent:WS_RenderGeometry_GameMID") : nullptr;
  static const char* const kSharedLayers[] = {
      "PostProcessA:CombineLayers", "Pass_PP_BlurV:Layer_BlurV",  "Pass_PP_BlurH:Layer_BlurH",
      "PostProcessA:PPL_Last",      "PostProcessA:PPL_Debug",     "DRL_RenderGeometry_GameBG",
      "EffectsPass:EffectsLayer",   "BloomLumPass:BloomLumLayer", "BloomCompositePass:BloomCompositeLayer",
      "BloomBlurV:BloomBlurVLayer", "BloomBlurH:BloomBlurHLayer",
  };
  for (const char* pszLayer : kSharedLayers) Bind(pRm, pszLayer, pMid);

  // 8.
  IXCamera* pGuiBG = m_pCameras[kCamera_GuiBG].Get();
  IXCamera* pOverlay = m_pCameras[kCamera_Overlay].Get();
  Bind(pRm, "DRL_RenderGeometry_GuiBG", pGuiBG);
  for (const char* pszLayer :
       {"PostProcessA:ParticlesAdditive", "ParticlesBackground", "FWDP_Transparent:ParticlesBack",
        "FWDP_Transparent:ParticlesFront", "PostProcessA:PPL_ScriptEditor"})
    Bind(pRm, pszLayer, pMain);
  Bind(pRm, "PostProcessA:PPL_GUI_1", pGuiBG);
  Bind(pRm, "PostProcessA:PPL_Cursors", pMain);
  for (const char* pszLayer : {"PostProcessA:PPL_GUI_2", "PostProcessA:PPL_LoadingScreen",
                               "LoadingScreen:FINAL_LoadingScreen", "CursorPass:PPL_PointerCursors"})
    Bind(pRm, pszLayer, pOverlay);
  Bind(pRm, "EffectsPass:EffectsLayer", pMain);

  // 9. The fade camera.
  m_pCameras[kCamera_Fade] = NewCamera();
  if (IXCamera* p = m_pCameras[kCamera_Fade].Get()) {
    p->SetFrustum(XCameraFrustum{0.0f, 384.0f, 0.0f, 288.0f, 10.0f, 1000.0f, true});
    p->SetPosition(XVector3f{64.0f, 0.0f, 200.0f});
    p->SetLookAt(XVector3f{64.0f, 0.0f, 0.0f});
    p->SetUpVector(kCameraUp);
    Bind(pRm, "PostProcessA:PPL_Fade", p);
  }

  // 10. The orthographic camera.
  m_pCameras[kCamera_Ortho] = NewCamera();
  if (IXCamera* p = m_pCameras[kCamera_Ortho].Get()) {
    ApplyProjection(p, m_Orthographic);
    p->SetLookAt(kCameraTarget);
    p->SetUpVector(kCameraUp);
    p->SetPosition(kCameraPosition);
  }

  // 11. The shadow cameras; the shadow service places and fits them.
  m_pShadowCameraA = NewCamera();
  m_pShadowCameraB = NewCamera();
}

void GameApp::RefreshCameraZoom() {
  const float fScale = m_fZoom * m_fZoomScale * kFrustumHalfWidth;
  const float fVertical = m_fZoom * m_fZoomScale * kFrustumHalfWidth / m_fAspect;
  m_Orthographic.fLeft = -fScale;
  m_Orthographic.fRight = fScale;
  m_Orthographic.fBottom = -fVertical;
  m_Orthographic.fTop = fVertical;
  if (IXCamera* pMain = m_pCamera.Get()) {
    ApplyProjection(pMain, m_Orthographic);
    pMain->SetLookAt(kCameraTarget);
    pMain->SetUpVector(kCameraUp);
    pMain->SetPosition(kCameraPosition);
  }
}

void GameApp::ResetMainCamera() {
  if (IXCamera* pMain = m_pCamera.Get()) {
    ApplyProjection(pMain, m_Perspective);
    pMain->SetLookAt(kCameraTarget);
    pMain->SetUpVector(kCameraUp);
    pMain->SetPosition(kCameraPosition);
  }
  Bind(m_pRenderMgr.Get(), "DRL_RenderGeometry_GuiBG", m_pCameras[kCamera_GuiBG].Get());
}

// ---------------------------------------------------------------------------
// Language
// ---------------------------------------------------------------------------

const char* GameApp::GetLanguageName(int32_t iIndex) {
  static const char* const kNames[kLanguage_Count] = {"english", nullptr,   "czech",    "french",
                                                      "german",  "italian", "japanese", "polish",
                                                      "russian", "spanish", "brazilian"};
  return (iIndex >= 0 && iIndex < kLanguage_Count) ? kNames[iIndex] : nullptr;
}

XString GameApp::GetLanguageFile(int32_t iIndex, int32_t iRegion) {
  const char* pszName = nullptr;
  switch (iIndex) {
    case kLanguage_USEnglish:
      pszName = "AllTextUsa";
      break;
    case kLanguage_French:
      pszName = "AllTextFra";
      break;
    case kLanguage_German:
      pszName = "AllTextGer";
      break;
    case kLanguage_Italian:
      pszName = "AllTextIta";
      break;
    case kLanguage_Japanese:
      pszName = "AllTextJpn";
      break;
    case kLanguage_Polish:
      pszName = "AllTextPol";
      break;
    case kLanguage_Russian:
      pszName = "AllTextRus";
      break;
    case kLanguage_Spanish:
      pszName = "AllTextSpa";
      break;
    case kLanguage_Brazilian:
      pszName = "AllTextBra";
      break;
    default:
      pszName = iRegion == kRegion_US ? "AllTextUsa" : "AllTextEng";
      break;
  }
  XString strFile;
  strFile.Format("bootData:/Language/%s%s.bin", pszName, "");
  return strFile;
}

bool GameApp::QueryLocale(const char* pszLocale, XString& strLanguage, XString& strCountry) {
  int32_t iIndex = -1;
  if (GameOptions::GetInt("?GameLanguage", iIndex) == 0 && GetLanguageName(iIndex))
    strLanguage = GetLanguageName(iIndex);
  if (!pszLocale) {
    for (const char* pszVariable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* pszValue = std::getenv(pszVariable);
      if (pszValue && *pszValue) {
        pszLocale = pszValue;
        break;
      }
    }
  }
  // "ll_CC" followed by an optional ".codeset" or "@modifier".
  std::string strLocale = pszLocale ? pszLocale : "";
  strLocale = strLocale.substr(0, strLocale.find_first_of(".@"));
  const std::string strLang = strLocale.substr(0, strLocale.find('_'));
  const std::string strTerritory =
      strLocale.find('_') == std::string::npos ? "" : strLocale.substr(strLocale.find('_') + 1);
  if (strLanguage.IsEmpty()) {
    static const struct {
      const char* pszCode;
      int32_t iIndex;
    } kCodes[] = {{"en", kLanguage_English}, {"cs", kLanguage_Czech},   {"fr", kLanguage_French},
                  {"de", kLanguage_German},  {"it", kLanguage_Italian}, {"ja", kLanguage_Japanese},
                  {"pl", kLanguage_Polish},  {"ru", kLanguage_Russian}, {"es", kLanguage_Spanish}};
    if (sys::EqualsNoCase(strLang, "pt") && sys::EqualsNoCase(strTerritory, "BR")) strLanguage = "brazilian";
    for (const auto& code : kCodes)
      if (strLanguage.IsEmpty() && sys::EqualsNoCase(strLang, code.pszCode))
        strLanguage = GetLanguageName(code.iIndex);
  }
  if (strTerritory.size() == 2 && std::isalpha(static_cast<unsigned char>(strTerritory[0])) &&
      std::isalpha(static_cast<unsigned char>(strTerritory[1]))) {
    char szCountry[3] = {static_cast<char>(std::toupper(static_cast<unsigned char>(strTerritory[0]))),
                         static_cast<char>(std::toupper(static_cast<unsigned char>(strTerritory[1]))), 0};
    strCountry = szCountry;
  }
  return !strLanguage.IsEmpty() || !strCountry.IsEmpty();
}

void GameApp::SelectLanguage() {
  XString strLanguage;
  if (const char* pszCurrent = GetLanguageName(m_Language)) strLanguage = pszCurrent;
  XString strStoreLanguage, strCountry;
  const bool bStore = g_pfnStoreLocale ? g_pfnStoreLocale(strStoreLanguage, strCountry)
                                       : QueryLocale(nullptr, strStoreLanguage, strCountry);
  if (bStore && !strStoreLanguage.IsEmpty()) strLanguage = strStoreLanguage;
  for (int32_t i = kLanguage_Count - 1; i >= 0; --i) {
    const char* pszName = GetLanguageName(i);
    if (pszName && sys::EqualsNoCase(pszName, strLanguage.c_str())) {
      m_Language = i;
      break;
    }
  }
  if (m_Language == kLanguage_USEnglish) m_Language = kLanguage_English;
  m_bLanguageIsSet = true;
  if (bStore && !strCountry.IsEmpty()) m_strCountry = strCountry;
}

// ---------------------------------------------------------------------------
// Analytics and settings
// ---------------------------------------------------------------------------

uint64_t GameApp::GetCurrentPlayerId() {
  const UserMan* pUsers = UserMan::GetInstance();
  return pUsers ? pUsers->GetCurrentUserId() : 0;
}

HRESULT GameApp::SendAnalyticsEvent(const char* pszCategory, const char* pszAction, const char* pszLabel,
                                    int32_t iValue) {
  IXAnalyticsManager* pManager = QebHelp::GetAnalyticsManager(true);
  if (!pManager) return E_FAIL;
  return pManager->SendEvent(GetCurrentPlayerId(), pszAction ? pszAction : "", pszCategory ? pszCategory : "",
                             pszLabel, iValue);
}

HRESULT GameApp::SendAnalyticsScreen(const char* pszName) {
  IXAnalyticsManager* pManager = QebHelp::GetAnalyticsManager(true);
  if (!pManager) return E_FAIL;
  return pManager->SendScreenView(GetCurrentPlayerId(), pszName ? pszName : "");
}

HRESULT GameApp::SendAnalyticsValue(int32_t) {
  // The analytics interface keeps one operation without arguments for this
  // report; no service takes the value.
  IXAnalyticsManager* pManager = QebHelp::GetAnalyticsManager(true);
  if (!pManager) return E_FAIL;
  return pManager->Reserved();
}

void GameApp::SetBackgroundBlur(bool bEnabled) {
  m_Options.ParseOption("/BackgroundBlur", bEnabled ? "1" : "0");
}

HRESULT GameApp::StoreDisplayOptions() {
  const GameCommandLineOptions::GraphicsSettings& g = m_Options.GetGraphics();
  HRESULT hrAll = 0;
  auto Keep = [&hrAll](HRESULT hr) {
    if (FAILED(hr)) hrAll = hr;
  };
  // One write of the file for all of them.
  HoldConfigWrites();
  Keep(SetConfigInt("/W", m_iWidth));
  Keep(SetConfigInt("/H", m_iHeight));
  Keep(SetConfigInt("/VSYNC", static_cast<int32_t>(m_uVerticalSync)));
  Keep(SetConfigValue("/AA", g.m_AntiAliasing == 1 ? "Fxaa" : "None"));
  DisableConfigLine("/WIN");
  DisableConfigLine("/FS");
  Keep(SetConfigFlag(m_bFullscreen ? "/FS" : "/WIN"));
  Keep(SetConfigFloat("/Particles", g.m_Particles));
  Keep(SetConfigInt("/SkyBox", g.m_SkyBox ? 1 : 0));
  Keep(SetConfigInt("/WindParticles", g.m_WindParticles ? 1 : 0));
  Keep(SetConfigInt("/PostProcessingBloom", g.m_Bloom ? 1 : 0));
  Keep(SetConfigInt("/BackgroundBlur", g.m_BackgroundBlur ? 1 : 0));
  Keep(SetConfigValue("/WaterQuality", g.m_WaterQuality == 1 ? "High" : "Low"));
  Keep(ReleaseConfigWrites());
  return hrAll;
}

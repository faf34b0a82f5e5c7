#include "game/app/GameFlow.h"

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "common/worldsystem/WS_CollisionManager.h"
#include "common/worldsystem/WS_RunTimeSceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/BakedWorldLoader.h"
#include "game/app/GameApp.h"
#include "game/app/GameClassRegistry.h"
#include "game/app/GameGuiBoot.h"
#include "game/app/GameOptions.h"
#include "game/app/GameSaveSetUp.h"
#include "game/app/GameState.h"
#include "game/app/GuiTextLib.h"
#include "game/app/InGameTime.h"
#include "game/app/PCControlTextHelper.h"
#include "game/audio/SoundResourceMan.h"
#include "game/effects/EffectsHelper.h"
#include "game/frontend/FeCamera.h"
#include "game/gui/GuiFoundation.h"
#include "game/input/InputBinder.h"
#include "game/input/InputSystem.h"
#include "game/input/RawInputTranslator.h"
#include "game/input/UserMan.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnEnder.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecRecord.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/netplay/SyncAudit.h"
#include "game/render/DeferredRenderer.h"
#include "game/render/FadeMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/saves/SaveGameHelper.h"
#include "game/tasktree/GameUnit.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/Trackable.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xapp/BaseTask.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xbase/XPrefixStream.h"
#include "qeb/xbase/XString.h"
#include "qeb/xsound/XAudioManager.h"

namespace {

constexpr GUID kClsidGameFlow = {0xD70B27EC, 0x8477, 0x4AAC, {0x98, 0x6E, 0x10, 0xC5, 0xCE, 0xA2, 0x95, 0x0B}};

// Logical seconds between two analytics pings.
constexpr float kPingInterval = 300000.0f;
// Milliseconds from queuing the super bundle to the earliest time the boot
// may go on: a least wait, however soon the bundles have loaded (only an
// exit request cuts it short).
constexpr uint32_t kBundleWaitMs = 5000;
// Milliseconds the shutdown waits at most for analytics to be sent.
constexpr uint32_t kAnalyticsFlushMs = 10000;
// Graphical frames between two boot bundle loads.
constexpr int32_t kFramesPerBundle = 10;

GameFlow::ActionFn g_aActions[GameFlow::kAction_Count] = {};
bool g_abReported[GameFlow::kAction_Count] = {};
GameFlow::ClockMs g_pfnClockMs = nullptr;
bool g_bFrontEndScene = false;
bool g_bLoadingScene = false;
bool g_bQuitScene = false;
bool g_bFrontEndLeftMatch = false;
bool g_bExiting = false;

const char* const kActionNames[] = {
    "language",         "fade manager",       "platform UI lock",  "platform UI unlock", "outline font",
    "input set-up",     "front-end GUI",      "platform status",   "platform start-up",  "front-end GUI release",
    "shader library",   "schemes",            "save data",         "sound banks",        "resource groups",
    "workshop",         "how-to-play topics", "equipment data",    "anti-aliasing",      "front-end world reset",
    "match graphics",   "GUI input unlock",   "online presence",   "GUI input lock",     "audio listener",
    "GUI dialogs",      "front-end screens",  "match platform checks", "analytics",      "analytics flush",
    "analytics state",  "schemes clear",      "graphics shutdown", "user systems",       "bundle load",
    "bundle unload",    "in-game interface",  "interface cache",    "match quit request",
    "start-up movie",   "front-end background",
};
static_assert(sizeof(kActionNames) / sizeof(kActionNames[0]) == GameFlow::kAction_Count);

uint32_t NowMs() {
  if (g_pfnClockMs != nullptr) return g_pfnClockMs();
  return static_cast<uint32_t>(QebGetTimeMs());
}

void GameFlowLog(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
void GameFlowLog(const char* pszFormat, ...) {
  char szLine[512];
  va_list args;
  va_start(args, pszFormat);
  const int iLength = std::vsnprintf(szLine, sizeof(szLine), pszFormat, args);
  va_end(args);
  if (iLength <= 0) return;
  XEventLogStream* pStream = QebIsLogStarted() ? QebLogMessageA() : nullptr;
  if (pStream == nullptr) return;
  const uint32_t uLength = iLength < static_cast<int>(sizeof(szLine)) ? static_cast<uint32_t>(iLength)
                                                                       : static_cast<uint32_t>(sizeof(szLine) - 1);
  pStream->Write(szLine, uLength, nullptr);
}

GameState* State() { return GameState::GetInstance(); }

bool OptionSet(const char* pszPath) {
  bool bValue = false;
  return GameOptions::GetBool(pszPath, bValue) >= 0 && bValue;
}

// Creates an engine object by class id and keeps it only when it is of the
// class wanted: the first reference is the caller's.
template <class T>
QebPtr<T> CreateOfKind(const GUID& clsid, bool* pbWrongKind) {
  *pbWrongKind = false;
  IXUnknown* pObject = QebCreateObject(clsid);
  if (pObject == nullptr) return QebPtr<T>();
  IXTypedObject* pTyped = static_cast<IXTypedObject*>(pObject);
  QebPtr<IXTypedObject> pHold = pTyped;
  QebClass* pClass = pTyped->GetClass();
  if (pClass == nullptr || !pClass->IsKindOf(&T::c_class)) {
    *pbWrongKind = true;
    return QebPtr<T>();
  }
  return QebPtr<T>(static_cast<T*>(static_cast<IXSerializable*>(pTyped)));
}

}  // namespace

static const QebClassInfo s_GameFlowInfo = {"GameFlow", 0, sizeof(GameFlow), &kClsidGameFlow, &g_GameUnit,
                                            0, 0, 0, nullptr, nullptr};
XEntityClass GameFlow::c_class(&s_GameFlowInfo, &BaseManager::c_class, &QebCreateTracked<GameFlow>,
                               kCategoryEntity, nullptr);

const GUID& GameFlow::GetClassId() { return kClsidGameFlow; }

void GameFlow::SetAction(Action eAction, ActionFn pfnAction) {
  if (eAction < 0 || eAction >= kAction_Count) return;
  g_aActions[eAction] = pfnAction;
  g_abReported[eAction] = false;
}

GameFlow::ActionFn GameFlow::GetAction(Action eAction) {
  return eAction >= 0 && eAction < kAction_Count ? g_aActions[eAction] : nullptr;
}

void GameFlow::ClearActions() {
  for (int32_t i = 0; i < kAction_Count; ++i) {
    g_aActions[i] = nullptr;
    g_abReported[i] = false;
  }
}

void GameFlow::SetClockMs(ClockMs pfnClock) { g_pfnClockMs = pfnClock; }
void GameFlow::SetFrontEndSceneInstalled(bool bInstalled) { g_bFrontEndScene = bInstalled; }
void GameFlow::SetLoadingSceneInstalled(bool bInstalled) { g_bLoadingScene = bInstalled; }
bool GameFlow::IsLoadingSceneInstalled() { return g_bLoadingScene; }
void GameFlow::SetQuitSceneInstalled(bool bInstalled) { g_bQuitScene = bInstalled; }
bool GameFlow::IsQuitSceneInstalled() { return g_bQuitScene; }
void GameFlow::OnFrontEndLeftMatch() { g_bFrontEndLeftMatch = true; }
bool GameFlow::IsExiting() { return g_bExiting; }
void GameFlow::ClearExiting() {
  g_bExiting = false;
  EffectsHelper::SetStopFlag(false);
}

GameFlow::GameFlow() {
  QEB_ASSERT(c_pTheInstance == nullptr);
  c_pTheInstance = this;
  m_MainStep = &GameFlow::StepLanguage;
  // The tree's clock stands still while the in-game clock is paused.
  InGameTime::Install();
}

GameFlow::~GameFlow() {
  if (c_pTheInstance == this) c_pTheInstance = nullptr;
}

// The language step: the GUI text library with the current language's
// file. Without it every text shows its key, so a missing file is said once
// (by the library) and the boot goes on.
HRESULT GameFlowInitLanguage() {
  if (!GuiTextLib::IsInited()) GuiTextLib::Init();
  const GameApp* pApp = GameApp::GetInstance();
  const int32_t iLanguage = pApp ? pApp->GetLanguage() : 0;
  const XString strFile = pApp ? pApp->GetLanguageFile(iLanguage) : GameApp::GetLanguageFile(0, GameApp::kRegion_Europe);
  return GuiTextLib::SetLanguage(iLanguage, strFile.c_str()) ? S_OK : E_FAIL;
}

// The front end's item descriptions, read once the GUI's libraries are up.
HRESULT GameFlowLoadFrontEndGui() {
  Gui::FoundationInit();
  GameGuiBoot();
  return FeLoadGuiData("bootData:/FrontEnd.gui") ? S_OK : E_FAIL;
}

// Control placeholders in interface texts ("%Ctrl_Fire%") read the keys of
// the principal user's bindings, described as the controls screen does.
static void GameFlowInstallControlTextHooks() {
  PCControlTextHelper::InputHooks hooks;
  hooks.pfnGetBindingTable = []() -> const QebScript::Datum* {
    // The table lives until the next call: each call describes the
    // bindings as they are now.
    static QebPtr<QebScript::Datum> s_pTable;
    const InputBinder* pBinder = UserMan::GetPrincipalBinder();
    s_pTable = pBinder != nullptr ? pBinder->ToDatum() : QebPtr<QebScript::Datum>();
    return s_pTable.Get();
  };
  hooks.pfnGetBindingKeyTexts = [](const QebScript::Datum* pBinding, const char* pszDevice, XString& rOut) {
    std::string strText, strKey;
    bool bUnbound = false, bAxisPending = false;
    UserMan::BuildBindingText(pBinding, pszDevice, strText, strKey, bUnbound, bAxisPending, false);
    rOut = strText.c_str();
  };
  hooks.pfnGetLastInputKind = []() { return static_cast<uint32_t>(RawInputTranslator::GetLastDeviceKind()); };
  PCControlTextHelper::SetInputHooks(hooks);
  UserMan::SetKeyTextQuery([](const char* pszAction) {
    return std::string(PCControlTextHelper::GetKeyTextForAction(XString(pszAction)).c_str());
  });
}

// The input step: the registry's built-in devices, then the game's actions
// (its channels) with their flags; the user manager reads the game options.
HRESULT GameFlowSetUpInput() {
  InputSystem::Initialise();
  UserMan::SetOptionQuery([](const char* pszPath) {
    bool bValue = false;
    GameOptions::GetBool(pszPath, bValue);
    return bValue;
  });
  UserMan::RegisterActions();
  // The raw input translator (made with the services) reads the mouse
  // sensitivity when it starts.
  RawInputTranslator::SetOptionQuery([](const char* pszPath, float* pValue) {
    return pValue != nullptr && SUCCEEDED(GameOptions::GetFloat(pszPath, *pValue));
  });
  // Each profile's bindings and pad layout come from its save data (the
  // defaults while it has none).
  SaveGameHelper::InstallUserSaveHooks();
  GameFlowInstallControlTextHooks();
  return S_OK;
}

HRESULT GameFlowCloseUserSystems() {
  InputSystem::Shutdown();
  UserMan::Shutdown();
  return S_OK;
}

// The work this module can do itself when no subsystem has installed its
// own: the schemes live in the MatchSpec's module, the GUI's text and data
// libraries in the GUI's.
// A boot descriptor's path splits at its last '/' into the folder its
// groups' paths are bound to and the file.
HRESULT GameFlowReadResourceGroup(const char* pszPath) {
  ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance();
  if (pGroups == nullptr || pszPath == nullptr) return E_FAIL;
  const char* pszSlash = std::strrchr(pszPath, '/');
  const std::string strFolder = pszSlash ? std::string(pszPath, pszSlash + 1) : std::string();
  pGroups->ReadResourceGroupFile(strFolder.c_str(), pszSlash ? pszSlash + 1 : pszPath);
  return S_OK;
}

// The audio groups the whole program keeps loaded: the front end's, the
// game's, the fanfares and the front end's speech, in this order.
HRESULT GameFlowLoadSoundBanks() {
  SoundResourceMan* pSounds = SoundResourceMan::GetInstance();
  if (pSounds == nullptr) return E_FAIL;
  // The audio manager calls the program while a group loads; the groups
  // load at once, so there is nothing to do meanwhile.
  if (IXAudioManager* pAudio = QebGetAudioManager()) pAudio->SetLoadingCallback([] {});
  pSounds->LoadFrontendAudio();
  pSounds->LoadGameAudio();
  pSounds->LoadFanfareAudio();
  pSounds->LoadFrontendSpeechAudio();
  if (const IXAudioManager* pAudio = QebGetAudioManager()) {
    uint32_t uLoaded = 0;
    for (const char* pszGroup : {"Zarns/Frontend", "Zarns/HUD", "Zarns/Weapons", "Zarns/Vehicles",
                                 "Zarns/RoundResults", "Zarns/Fanfares", "Zarns/Frontend_Speech"})
      uLoaded += pAudio->IsGroupLoaded(pszGroup) ? 1u : 0u;
    GameFlowLog("GameFlow: %u of 7 start-up audio groups loaded\n", uLoaded);
  }
  return S_OK;
}

HRESULT DefaultAction(GameFlow::Action eAction, const void* pArgument) {
  switch (eAction) {
    case GameFlow::kAction_LoadSoundBanks:
      return GameFlowLoadSoundBanks();
    case GameFlow::kAction_ReadResourceGroup:
      return GameFlowReadResourceGroup(static_cast<const char*>(pArgument));
    case GameFlow::kAction_InitLanguage:
      return GameFlowInitLanguage();
    case GameFlow::kAction_LoadFrontEndGui:
      return GameFlowLoadFrontEndGui();
    case GameFlow::kAction_SetUpInput:
      return GameFlowSetUpInput();
    case GameFlow::kAction_CloseUserSystems:
      return GameFlowCloseUserSystems();
    case GameFlow::kAction_LoadSchemes:
      SchemeMan::Initialise();
      return S_OK;
    case GameFlow::kAction_StartUpMovie:
      return S_OK;  // no movie to wait for
    case GameFlow::kAction_ClearSchemes:
      SchemeMan::Shutdown();
      return S_OK;
    case GameFlow::kAction_SetUpSaveData:
      return GameSaveSetUp::Run();
    default:
      return E_NOTIMPL;
  }
}

HRESULT GameFlow::RunAction(Action eAction, const void* pArgument) {
  ActionFn pfn = g_aActions[eAction];
  if (pfn != nullptr) return pfn(pArgument);
  const HRESULT hDefault = DefaultAction(eAction, pArgument);
  if (hDefault != E_NOTIMPL) return hDefault;
  if (!g_abReported[eAction]) {
    g_abReported[eAction] = true;
    GameFlowLog("GameFlow: the %s service is not available in this build\n", kActionNames[eAction]);
  }
  return E_NOTIMPL;
}

void GameFlow::SetMainStep(Step step, const char* pszName) {
  m_MainStep = step;
  m_pszMainStepName = pszName;
}

#define GF_GOTO(step) SetMainStep(&GameFlow::step, #step)

void GameFlow::PassTo(int32_t iPasses, Step target, const char* pszName) {
  m_PassTarget = target;
  m_pszPassTargetName = pszName;
  m_PassesLeft = iPasses;
  SetMainStep(&GameFlow::StepPass, "StepPass");
}

#define GF_PASS(count, step) PassTo(count, &GameFlow::step, #step)

void GameFlow::StepPass() {
  if (--m_PassesLeft <= 0) SetMainStep(m_PassTarget, m_pszPassTargetName);
}

float GameFlow::LogicUpdate(float fLogicalTime) {
  if (m_FlushDeadline == 0 && fLogicalTime > m_NextPingTime) {
    m_NextPingTime = fLogicalTime + kPingInterval;
    SendAnalyticsEvent(false);
  }
  if (m_GraphicalStep == nullptr) {
    if (m_OverrideStep != nullptr) {
      (this->*m_OverrideStep)();
    } else if (m_MainStep != nullptr) {
      (this->*m_MainStep)();
    }
  }
  return BaseTask::kLogicUpdateDelay;
}

float GameFlow::GraphicalUpdate(float /*fGraphicalTime*/) {
  if (m_GraphicalStep != nullptr) {
    const Step step = m_GraphicalStep;
    m_GraphicalStep = nullptr;  // every graphical step runs once
    (this->*step)();
  }
  ++m_FramesSinceBundleLoad;
  return 0.0f;
}

const char* GameFlow::GetBundlePath(uint32_t uFlag) {
  switch (uFlag) {
    case kBundle_Super: return "bootBundles:/SuperBundle.bdl";
    case kBundle_Startup: return "bootBundles:/Startup.bdl";
    case kBundle_DevOnly: return "bundles:/DevOnly.bdl";
    case kBundle_Editor: return "bundles:/Editor.bdl";
    case kBundle_InGame: return "bootBundles:/In-Game.bdl";
    case kBundle_Font: return "bootBundles:/Font.bdl";
    case kBundle_Core: return "bootBundles:/Core.bdl";
    default: break;
  }
  QEB_ASSERT(false);
  return "";
}

void GameFlow::LoadBundle(uint32_t uFlag) {
  if (m_LoadedBundles & uFlag) return;
  m_LoadedBundles |= uFlag;
  const HRESULT hRes = RunAction(kAction_LoadBundle, GetBundlePath(uFlag));
  if (hRes != E_NOTIMPL) QEB_ASSERT(((HRESULT)(hRes) >= 0));
}

void GameFlow::UnloadBundle(uint32_t uFlag) {
  if (!(m_LoadedBundles & uFlag)) return;
  m_LoadedBundles &= ~uFlag;
  RunAction(kAction_UnloadBundle, GetBundlePath(uFlag));
}

bool GameFlow::HasMatchChildFlow() const { return m_MatchFlowLogic && m_MatchFlowLogic->HasChildFlow(); }

TaskObject* GameFlow::CreateChild(const GUID& clsid) {
  bool bWrongKind = false;
  QebPtr<TaskObject> pChild = CreateOfKind<TaskObject>(clsid, &bWrongKind);
  if (!pChild) {
    QEB_ASSERT(!"GameFlow: a child's class is not a registered task object class");
    return nullptr;
  }
  pChild->Initialize();
  TaskMan::LinkChild(this, pChild.Get());
  return pChild.Get();  // the tree holds it now
}

TaskObject* GameFlow::CreateChildByName(const char* pszClassName) {
  QebClass* pClass = QebClassManager::FindClassByName(pszClassName, false);
  if (pClass == nullptr || pClass->GetClassId() == nullptr) {
    GameFlowLog("GameFlow: %s is not available in this build\n", pszClassName);
    m_MissingServices.push_back(pszClassName);
    return nullptr;
  }
  TaskObject* pChild = CreateChild(*pClass->GetClassId());
  if (pChild == nullptr) m_MissingServices.push_back(pszClassName);
  return pChild;
}

void GameFlow::CreateService(const char* pszClassName) {
  QebClass* pClass = QebClassManager::FindClassByName(pszClassName, false);
  TaskManager* pManager = TaskManager::GetInstance();
  if (pClass == nullptr || pClass->GetClassId() == nullptr || pManager == nullptr) {
    GameFlowLog("GameFlow: the engine service %s is not available in this build\n", pszClassName);
    m_MissingServices.push_back(pszClassName);
    return;
  }
  bool bWrongKind = false;
  QebPtr<BaseTask> pTask = CreateOfKind<BaseTask>(*pClass->GetClassId(), &bWrongKind);
  if (!pTask || pManager->AddTask(pTask.Get(), kRootTaskId) == kTaskIdInvalid) {
    GameFlowLog("GameFlow: the engine service %s could not be started\n", pszClassName);
    m_MissingServices.push_back(pszClassName);
    return;
  }
  m_CreatedServices.push_back(pszClassName);
}

void GameFlow::SendAnalyticsEvent(bool bEnd) {
  QebPtr<QebScript::Datum> pEvent(new QebScript::Datum());
  QebScript::InsertText(pEvent.Get(), "Type", "Session");
  QebScript::InsertText(pEvent.Get(), "Name", bEnd ? "End" : "Ping");
  QebScript::InsertNumber(pEvent.Get(), "Platform", static_cast<uint32_t>(1));
  RunAction(kAction_SendAnalytics, pEvent.Get());
}

// ---------------------------------------------------------------------------
// The boot.

void GameFlow::StepLanguage() {
  RunAction(kAction_InitLanguage);
  // The fade service is the game's own unless a platform installs another.
  if (GetAction(kAction_CreateFadeMan) != nullptr)
    RunAction(kAction_CreateFadeMan);
  else
    CreateService("FadeMan");
  RunAction(kAction_LockPlatformUi);
  GF_PASS(1, StepBootBundles);
}

void GameFlow::StepBootBundles() {
  // Without the front end's start-up scene nothing would ever allow the
  // boot bundles: they load at once.
  if (!m_bBootBundlesAllowed && g_bFrontEndScene) return;
  m_bBootBundlesAllowed = false;
  LoadBundle(kBundle_Startup);
  LoadBundle(kBundle_Core);
  LoadBundle(kBundle_Font);
  SetGraphicalStep(&GameFlow::GraphicalOutlineFont);
  GF_GOTO(StepInputSetUp);
}

void GameFlow::GraphicalOutlineFont() { RunAction(kAction_SetOutlineFontSize); }

void GameFlow::StepInputSetUp() {
  RunAction(kAction_SetUpInput);
  GF_GOTO(StepFrontEndGui);
}

void GameFlow::StepFrontEndGui() {
  RunAction(kAction_LoadFrontEndGui);
  // The cameras and the GUI's areas for the display, once the GUI is up.
  SetGraphicalStep(&GameFlow::GraphicalFrontEndCameras);
  GF_GOTO(StepPlatformUser);
}

void GameFlow::GraphicalFrontEndCameras() { FeSetupGameCameras(); }

void GameFlow::StepPlatformUser() {
  // S_FALSE while the platform's sign-in (or its match link) is pending.
  if (RunAction(kAction_PlatformStatus) == S_FALSE) return;
  RunAction(kAction_FinishPlatformStartUp);
  CreateService("RawInputTranslator");
  CreateService("SoundResourceMan");
  GF_PASS(5, StepQueueSuperBundle);
}

void GameFlow::StepQueueSuperBundle() {
  m_BundleDeadline = NowMs() + kBundleWaitMs;
  m_PendingBundles.push_back(kBundle_Super);
  m_FramesSinceBundleLoad = 0;
  GF_GOTO(StepLoadPendingBundles);
}

void GameFlow::StepLoadPendingBundles() {
  if (m_FramesSinceBundleLoad < kFramesPerBundle) return;
  if (!m_PendingBundles.empty()) {
    const uint32_t uFlag = m_PendingBundles.back();
    m_PendingBundles.pop_back();
    LoadBundle(uFlag);
    m_FramesSinceBundleLoad = 0;
    return;
  }
  const bool bExit = State() != nullptr && State()->IsRequestedState(kGameState_Exit);
  // The deadline is compared as a signed difference so that the clock's
  // wrap after 49 days does not hold the boot.
  if (static_cast<int32_t>(NowMs() - m_BundleDeadline) < 0 && !bExit) return;
  GF_PASS(2, StepReleaseBootGui);
}

void GameFlow::StepReleaseBootGui() {
  RunAction(kAction_ReleaseFrontEndGui);
  GF_GOTO(StepBootDelay);
}

void GameFlow::StepBootDelay() {
  SetGraphicalStep(&GameFlow::StepGraphicalNothing);
  SetOverrideStep(&GameFlow::StepOverrideFirst);
  GF_PASS(1, StepBootServices);
}

void GameFlow::StepGraphicalNothing() {}
void GameFlow::StepOverrideFirst() { SetOverrideStep(&GameFlow::StepOverrideSecond); }
void GameFlow::StepOverrideSecond() { SetOverrideStep(nullptr); }
void GameFlow::StepOverrideOnce() { SetOverrideStep(nullptr); }

const char* const* GameFlow::GetResourceGroupScripts(bool bDemo, uint32_t* pCount) {
  static const char* const kFull[] = {
      "bootScripts:/Scripts/Campaigns_PC.txt",      "bootScripts:/Scripts/Speech.txt",
      "bootScripts:/Scripts/Themes.txt",            "bootScripts:/Scripts/ProgressLocks.txt",
      "bootScripts:/Scripts/ZarnAttachments.txt",   "bootScripts:/Scripts/Gravestones.txt",
      "bootScripts:/Scripts/VictoryDances.txt",     "bootScripts:/Scripts/FanFares.txt",
      "bootScripts:/Scripts/Equip/EquipEnabled.txt", "bootScripts:/Scripts/Equip/EquipEnabled_PC.txt",
      "bootScripts:/Scripts/Vehicles/VehicleEnabled.txt",
  };
  static const char* const kDemo[] = {
      "bootScripts:/Scripts/CampaignsDemo.txt",     "bootScripts:/Scripts/Speech.txt",
      "bootScripts:/Scripts/Themes.txt",            "bootScripts:/Scripts/ProgressLocks.txt",
      "bootScripts:/Scripts/ZarnAttachments.txt",   "bootScripts:/Scripts/Gravestones.txt",
      "bootScripts:/Scripts/VictoryDances.txt",     "bootScripts:/Scripts/FanFares.txt",
      "bootScripts:/Scripts/Equip/EquipEnabled.txt", "bootScripts:/Scripts/Equip/EquipEnabled_PC.txt",
      "bootScripts:/Scripts/Vehicles/VehicleEnabled.txt",
  };
  static_assert(sizeof(kFull) == sizeof(kDemo));
  *pCount = static_cast<uint32_t>(sizeof(kFull) / sizeof(kFull[0]));
  return bDemo ? kDemo : kFull;
}

void GameFlow::StepBootServices() {
  const HRESULT hShaders = RunAction(kAction_CompileShaders);
  if (hShaders != E_NOTIMPL && hShaders < 0) QEB_ASSERT(!"Failed to compile shader program library!");
  CreateService("ParticleMan");
  CreateService("ResourceGroupMan");
  // The resource groups' own module, when no engine service stands for it.
  if (ResourceGroupMan* pGroups = ResourceGroupMan::GetInstance()) {
    if (!pGroups->IsInitialised()) pGroups->Initialise();
  }
  RunAction(kAction_LoadSchemes);
  CreateService("SaveGameMan");
  CreateService("NUI_Cache");
  CreateService("NetSetup");
  CreateService("NetRank");
  CreateService("NetServer");
  CreateService("NewsMan");
  CreateService("NetDcDetect");
  CreateService("NetChat");
  RunAction(kAction_SetUpSaveData);
  CreateService("EffectsHelper");
  CreateService("XBOneStatsEventMan");
  CreateService("ReplayMan");
  RunAction(kAction_LoadSoundBanks);
  uint32_t uCount = 0;
  const char* const* ppScripts = GetResourceGroupScripts(OptionSet("?DemoMode"), &uCount);
  for (uint32_t i = 0; i < uCount; ++i) RunAction(kAction_ReadResourceGroup, ppScripts[i]);
  RunAction(kAction_RegisterWorkshop);
  CreateService("MilestoneMan");
  CreateService("CriteriaMan");
  CreateService("RewardsMan");
  CreateService("ProfileMan");
  CreateService("RemoteConfig");
  CreateService("CollisionMasks");
  CreateService("RandomLandscapeGenerator");
  CreateService("ReplayFileMan");
  RunAction(kAction_LoadHowToPlay);
  GameFlowLog(" ***************   Pre EquipDataInit\n");
  RunAction(kAction_InitEquipmentData);
  GameFlowLog(" ***************   Post EquipDataInit\n");
  GF_GOTO(StepAntiAliasing);
}

void GameFlow::StepAntiAliasing() {
  SetGraphicalStep(&GameFlow::GraphicalAntiAliasing);
  GF_GOTO(StepAttract);
}

void GameFlow::GraphicalAntiAliasing() { RunAction(kAction_ApplyAntiAliasing); }

void GameFlow::StepAttract() {
  // The start-up movie holds the flow here until the movie's own update
  // has found it over.
  if (!m_bStartUpMovieDone) {
    if (RunAction(kAction_StartUpMovie) == S_FALSE) return;
    m_bStartUpMovieDone = true;
  }
  if (State() != nullptr) State()->ApplyRequestedState();
  GF_GOTO(StepRequestFrontEnd);
}

void GameFlow::StepRequestFrontEnd() {
  if (State() != nullptr) State()->RequestState(kGameState_FrontEnd);
  GF_GOTO(StepFrontEndReset);
}

// ---------------------------------------------------------------------------
// The front end.

void GameFlow::StepFrontEndReset() {
  SetGraphicalStep(&GameFlow::GraphicalFrontEndReset);
  GF_GOTO(StepFrontEndManagers);
}

void GameFlow::GraphicalFrontEndReset() { RunAction(kAction_ResetFrontEndWorld); }

void GameFlow::StepFrontEndManagers() {
  CreateChildByName("PadInteractionMan");
  CreateChildByName("LandscapeLights");
  CreateChildByName("SoundMan");
  CreateChildByName("TallyMan");
  GF_GOTO(StepEnterFrontEnd);
}

void GameFlow::StepEnterFrontEnd() {
  RunAction(kAction_UnlockPlatformUi);
  RunAction(kAction_ReleaseGuiInputLocks);
  RunAction(kAction_SetPresence);
  if (State() != nullptr) State()->ApplyRequestedState();
  if (m_bFirstFrontEndEntry) {
    m_bFirstFrontEndEntry = false;
    GF_GOTO(StepCheckExit);
  } else {
    // Back from a match: the front end's background starts again.
    RunAction(kAction_StartFrontEndBackground);
    GF_GOTO(StepAutoExec);
  }
}

void GameFlow::StepCheckExit() {
  if (State() != nullptr && State()->IsRequestedState(kGameState_Exit)) {
    GF_GOTO(StepLeave);
  } else {
    GF_GOTO(StepAutoExec);
  }
}

HRESULT GameFlow::ReadLevel(const char* pszLevelPath) {
  IXStorage* pStorage = QebGetDefaultFileSystem();
  if (pStorage != nullptr) {
    pStorage->AddAlias("mission_scripts", "common:/Scripts", nullptr);
    std::string strFolder = pszLevelPath;
    const size_t uSlash = strFolder.find_last_of("/\\");
    strFolder = uSlash == std::string::npos ? std::string("./") : strFolder.substr(0, uSlash + 1);
    pStorage->AddAlias("level", strFolder.c_str(), nullptr);
  }
  QebPtr<QebScript::Datum> pTree = QebScript::Datum::Load(pszLevelPath);
  if (!pTree) {
    GameFlowLog("GameFlow: the level file '%s' could not be read\n", pszLevelPath);
    return E_FAIL;
  }
  // Another kind of script data (a scheme, the options) would read as a
  // match in which nothing is set.
  if (std::strcmp(pTree->GetNameText(), "g_Ms") != 0) {
    GameFlowLog("GameFlow: the level file '%s' is not a match file: it begins with '%s', not 'g_Ms'\n",
                pszLevelPath, pTree->GetNameText());
    return E_INVALIDARG;
  }
  MatchSpec::LoadLockedFromDatum(pTree.Get());
  return S_OK;
}

bool GameFlow::IsPlayableMatch(std::string& strWhy) {
  strWhy.clear();
  const uint32_t uTeams = MatchSpec::GetNumTeams();
  char szWhy[160];
  if (uTeams > kMaxTeams) {
    std::snprintf(szWhy, sizeof(szWhy), "it has %d teams, and a match holds at most %u",
                  static_cast<int32_t>(uTeams), kMaxTeams);
    strWhy = szWhy;
    return false;
  }
  uint32_t uPlaying = 0;
  for (uint32_t uTeam = 0; uTeam < uTeams; ++uTeam) {
    const uint32_t uZarns = MatchSpec::GetNumZarns(uTeam);
    if (uZarns > kMaxTeamZarns) {
      std::snprintf(szWhy, sizeof(szWhy), "team %u has %d creatures, and a team holds at most %u", uTeam,
                    static_cast<int32_t>(uZarns), kMaxTeamZarns);
      strWhy = szWhy;
      return false;
    }
    if (uZarns > 0) ++uPlaying;
  }
  if (uPlaying < 2) {
    std::snprintf(szWhy, sizeof(szWhy), "it has %u team(s) with creatures, and a match needs at least 2", uPlaying);
    strWhy = szWhy;
    return false;
  }
  return true;
}

namespace {

// A match that cannot be played is not started: the program stops with the
// reason instead of reporting a match it never played.
void GameFlowRefuseMatch(const char* pszLevel, const std::string& strWhy) {
  char szText[1024];
  std::snprintf(szText, sizeof(szText), "The match %s%s%scannot be played: %s", pszLevel ? "file '" : "",
                pszLevel ? pszLevel : "", pszLevel ? "' " : "", strWhy.c_str());
  GameApp::Log(50, "GameFlow", "%s", szText);
  if (GameApp* pApp = GameApp::GetInstance())
    if (pApp->GetFatalErrorText().IsEmpty()) pApp->SetFatalErrorText(szText);
}

// The match's baked world (option "World", a storage path): its land state
// must be ready before the match starts. Without the option the match is
// played without a landscape, and says so. (With a loading scene in the
// flow, that scene loads the level and its world instead.)
bool GameFlowLoadBakedWorld(std::string& strWhy) {
  XString strWorld;
  if (GameOptions::GetText("?World", strWorld) < 0 || strWorld.c_str() == nullptr || strWorld.c_str()[0] == 0) {
    GameApp::Log(20, "GameFlow", "the match names no baked world (option World): it is played without a landscape");
    return true;
  }
  std::string strFailure;
  if (!BakedWorldLoader::LoadPath(strWorld.c_str(), strFailure)) {
    strWhy = std::string("its baked world '") + strWorld.c_str() + "' cannot be loaded: " + strFailure;
    return false;
  }
  WS_System* pWorld = WS_System::PeekInstance();
  if (pWorld == nullptr || !pWorld->GetCollisionManager().IsLandStateReady()) {
    GameApp::Log(30, "GameFlow", "Not entering game due to Collision Manager not having Collision Data / Unsafe!");
    strWhy = std::string("its baked world '") + strWorld.c_str() + "' holds no land";
    return false;
  }
  GameApp::Log(20, "GameFlow", "baked world '%s' loaded (%u land pixels)", strWorld.c_str(),
               pWorld->GetCollisionManager().GetSolidPixelCount());
  if (const WS_RunTimeSceneGraph* pRuntime = pWorld->GetRunTimeSceneGraph())
    GameApp::Log(20, "GameFlow", "runtime scene graph: %s", pRuntime->DescribeNodes().c_str());
  return true;
}

}  // namespace

bool GameFlow::EnterMatchFromOptions(bool bMatchSpecSet, bool bLoadWorldHere) {
  XString strLevel;
  // A replay being played brings its own MatchSpec.
  const ReplayFileMan* pReplayFile = ReplayFileMan::GetInstance();
  const bool bReplay = pReplayFile != nullptr && pReplayFile->IsPlaybackPending();
  const bool bHasLevel = !bReplay && GameOptions::GetText("?Level", strLevel) >= 0 && strLevel.c_str() != nullptr &&
                         strLevel.c_str()[0] != 0;
  std::string strWhy;
  bool bPlayable = true;
  // A set-up that came with the match (the online master's) is played in
  // place of the level's own.
  if (bHasLevel && !bMatchSpecSet && FAILED(ReadLevel(strLevel.c_str()))) {
    const XString strFailure = QebScript::Datum::GetLastLoadFailure();
    const XString strHost = QebScript::Datum::GetLastLoadHostPath();
    strWhy = strFailure.IsEmpty() ? std::string("it is not a match file (its first statement is not g_Ms)") +
                                        (strHost.IsEmpty() ? "" : std::string(" (file ") + strHost.c_str() + ")")
                                  : std::string(strFailure.c_str());
    bPlayable = false;
  } else if ((bHasLevel || bMatchSpecSet) && !IsPlayableMatch(strWhy)) {
    const XString strHost = QebScript::Datum::GetLastLoadHostPath();
    if (!strHost.IsEmpty()) strWhy += std::string(" (file ") + strHost.c_str() + ")";
    bPlayable = false;
  }
  if (bPlayable && g_bLoadingScene && !bLoadWorldHere) {
    // The front end's loading scene loads the level and its world and
    // asks for the match (a replay keeps its own MatchSpec).
    GameApp::Log(20, "GameFlow", "the match enters through the front end's loading scene");
  } else {
    // A replay is played on the world the options name, as a level is:
    // its file holds the match, not the land.
    if (bPlayable && (bHasLevel || bReplay || bMatchSpecSet) && !GameFlowLoadBakedWorld(strWhy)) bPlayable = false;
    if (!bPlayable) {
      GameFlowRefuseMatch(bHasLevel ? strLevel.c_str() : nullptr, strWhy);
    } else if (State() != nullptr) {
      State()->RequestState(kGameState_InMatch);
    }
  }
  return bPlayable;
}

void GameFlow::StepAutoExec() {
  // A playback asked for that cannot be read plays no match at all: a live
  // match in its place would pass for the playback.
  if (const ReplayFileMan* pReplay = ReplayFileMan::GetInstance();
      pReplay != nullptr && !pReplay->GetPlaybackFailure().empty()) {
    GameFlowRefuseMatch(nullptr, pReplay->GetPlaybackFailure());
  } else if (OptionSet("?AutoExec")) {
    EnterMatchFromOptions(false, false);
  }
  RunAction(kAction_SetAudioListener);
  GF_GOTO(StepBooted);
}

void GameFlow::StepBooted() {
  GameOptions::SetBool("GameBooted", true);
  GF_GOTO(StepWaitForState);
}

void GameFlow::StepWaitForState() {
  if (State() == nullptr || !State()->IsChangePending()) return;
  RunAction(kAction_LockPlatformUi);
  RunAction(kAction_AddGuiInputLocks);
  GF_GOTO(StepLeave);
}

void GameFlow::StepLeave() {
  TaskMan::SuspendSubtree(this);
  SetGraphicalStep(&GameFlow::GraphicalReleaseGraphics);
  GF_GOTO(StepClear);
}

void GameFlow::GraphicalReleaseGraphics() { TaskMan::ReleaseGraphicsSubtree(this); }

void GameFlow::StepClear() {
  TaskMan::RemoveAllChildren(this);
  m_MatchFlowLogic = nullptr;
  m_MatchFlowEnder = nullptr;
  Trackable::ClearAll();
  RunAction(kAction_CloseGuiDialogs);
  SetOverrideStep(&GameFlow::StepOverrideOnce);
  GF_GOTO(StepDispatch);
}

void GameFlow::StepDispatch() {
  const int32_t iRequested = State() != nullptr ? State()->GetRequestedState() : kGameState_Exit;
  switch (iRequested) {
    case kGameState_FrontEnd:
      SetGraphicalStep(&GameFlow::GraphicalFrontEndReset);
      GF_GOTO(StepFrontEndManagers);
      break;
    case kGameState_InMatch:
      SetGraphicalStep(&GameFlow::GraphicalEnterMatch);
      GF_PASS(1, StepStartMatch);
      break;
    case kGameState_Exit:
      GF_GOTO(StepShutdown);
      break;
    default:
      QEB_ASSERT(false);
      break;
  }
}

void GameFlow::GraphicalEnterMatch() {
  RunAction(kAction_EnterMatchGraphics);
  // The front end's camera set-up gave the main camera its own projection:
  // the match draws through the application's perspective, the one its
  // camera logic converts with.
  if (GameApp* pApp = GameApp::GetInstance()) pApp->ResetMainCamera();
}

// ---------------------------------------------------------------------------
// Matches.

void GameFlow::StartMatch() {
  if (TaskMan* pTaskMan = TaskMan::GetInstance()) pTaskMan->ResetLogicalClocks();

  bool bWrongKind = false;
  m_MatchFlowEnder = CreateOfKind<BaseFlowEnder>(MatchSpec::GetMatchEnderGuid(), &bWrongKind);
  if (!m_MatchFlowEnder) {
    // A wrong or missing class is reported and not kept: nothing may call
    // an ender's operations on an object that is not one.
    QEB_ASSERT(!"m_MatchFlowEnder->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowEnder))");
  } else {
    AddChild(m_MatchFlowEnder.Get());
  }
  m_MatchFlowLogic = CreateOfKind<BaseFlowLogic>(MatchSpec::GetMatchLogicGuid(), &bWrongKind);
  if (!m_MatchFlowLogic) {
    QEB_ASSERT(!"m_MatchFlowLogic->GetClass()->IsKindOf(XRUNTIME_CLASS(BaseFlowLogic))");
  } else {
    AddChild(m_MatchFlowLogic.Get());
    m_MatchFlowLogic->Init(m_MatchFlowEnder.Get());
  }

  CreateChildByName("PadInteractionMan");
  CreateChildByName("LandscapeLights");
  TaskObject* pSoundMan = CreateChildByName("SoundMan");
  TaskMan::SetTreeChanged();
  if (pSoundMan != nullptr) pSoundMan->Suspend();
}

void GameFlow::StepStartMatch() {
  StartMatch();
  GF_GOTO(StepMatchOpening);
}

void GameFlow::StepMatchOpening() {
  // A match whose logic could not be made has nothing to open: it is over.
  if (!m_MatchFlowLogic || m_MatchFlowLogic->IsSignalled(BaseFlowLogic::kSignal_Dead)) {
    GF_GOTO(StepMatchEnded);
    return;
  }
  if (!m_MatchFlowLogic->IsSignalled(BaseFlowLogic::kSignal_Init)) return;
  m_MatchFlowLogic->Open();
  if (State() != nullptr) State()->ApplyRequestedState();
  RunAction(kAction_CloseFrontEndScreens);
  Platform::AddInviteCoda();
  GF_GOTO(StepMatchRunning);
}

void GameFlow::StepMatchRunning() {
  // The platform's checks answer S_FALSE when its portal no longer runs.
  const HRESULT hPlatform = RunAction(kAction_MatchTick);
  // A synchronisation audit cut short cannot be compared any more: end the run.
  if (SyncAudit::IsOutOfSpace()) {
    if (GameState* pState = State()) pState->RequestState(kGameState_Exit);
  }
  if (BaseTurnEnder* pTurnEnder = BaseTurnEnder::GetInstance()) {
    if (hPlatform == S_FALSE) {
      pTurnEnder->Signal(BaseFlowEnder::kEnd_Final);
      RunAction(kAction_RoundEndInterface);
    }
    // A network match whose peer-to-peer match object stopped is marked for
    // the front end.
    if (MatchSpec::GetIsNetworkGame() && !Platform::GetConfab().IsActive())
      RunAction(kAction_MarkPeerMatchLost);
  }
  if (!m_MatchFlowLogic || m_MatchFlowLogic->IsSignalled(BaseFlowLogic::kSignal_Dead)) {
    Platform::RemoveInviteCoda();
    // The screen fades to black before play is left: the flow waits the
    // fade's length in logic ticks, so a run leaves play on the same tick
    // whether its fade is drawn or not.
    if (FadeMan* pFade = FadeMan::GetInstance()) {
      pFade->FadeOut();
      GF_PASS(kFadeOutTicks, StepMatchEnded);
    } else {
      GF_GOTO(StepMatchEnded);
    }
  }
}

void GameFlow::StepMatchEnded() {
  if (m_MatchFlowLogic && !m_MatchFlowLogic->IsSignalled(BaseFlowLogic::kSignal_Dead)) return;
  // What the match's explosions left of the land, as the collision pass
  // read it back into the land state.
  if (WS_System* pWorld = WS_System::PeekInstance();
      pWorld != nullptr && std::as_const(pWorld->GetCollisionManager()).GetLandState() != nullptr) {
    const uint8_t* pLand = std::as_const(pWorld->GetCollisionManager()).GetLandState();
    uint32_t uSolid = 0;
    for (uint32_t i = 0; i < WS_CollisionManager::kLandStateBytes; ++i)
      uSolid += static_cast<uint32_t>(std::popcount(pLand[i]));
    GameApp::Log(20, "GameFlow", "the match ended with %u land pixels", uSolid);
    // And what its damage took from the land, read-back by read-back.
    pWorld->GetDestructionManager().ReportLandAudit();
  }
  // An online lobby's match hands its session back to the lobby.
  if (NetSetup* pNet = NetSetup::GetInstance(); pNet != nullptr && pNet->IsInMatch()) pNet->OnMatchLeft();
  GameState* pState = State();
  if (pState != nullptr) pState->RequestState(kGameState_FrontEnd);
  TaskMan::RemoveAllChildren(this);
  m_MatchFlowLogic = nullptr;
  m_MatchFlowEnder = nullptr;
  // Play is torn down: nothing of the match stays in the frame's bins, and
  // what comes next (the front end, the next match) starts unfaded.
  CDeferredRenderer::GetInstance()->ClearCullSortLists();
  if (FadeMan* pFade = FadeMan::GetInstance()) {
    pFade->FinishCurrentFade();
    pFade->RequestClearColour();
  }
  if (IXStorage* pStorage = QebGetDefaultFileSystem()) pStorage->RemoveAlias("mission");
  const int32_t iRequested = pState != nullptr ? pState->GetRequestedState() : kGameState_Exit;
  switch (iRequested) {
    case kGameState_FrontEnd:
      if (OptionSet("?AutoExec")) {
        // The front end leaves the match through its quit scenes first:
        // the HUD's quit sequence, then the scene that waits for the match
        // to quit tears it down and hands over to the front end.
        g_bFrontEndLeftMatch = false;
        m_QuitSceneTicks = 0;
        if (g_bQuitScene && RunAction(kAction_RequestMatchQuit) == S_OK) {
          GameApp::Log(20, "GameFlow", "the front end leaves the match through its quit scenes");
          GF_GOTO(StepLeaveMatchScenes);
          break;
        }
        pState->RequestState(kGameState_Exit);
        GF_GOTO(StepShutdown);
      } else {
        SetGraphicalStep(&GameFlow::GraphicalFrontEndReset);
        GF_GOTO(StepFrontEndManagers);
      }
      break;
    case kGameState_InMatch:
      MatchSpec::ResetFinal();
      SetGraphicalStep(&GameFlow::GraphicalEnterMatch);
      GF_PASS(1, StepStartMatch);
      break;
    case kGameState_Exit:
      GF_GOTO(StepShutdown);
      break;
    default:
      QEB_ASSERT(false);
      break;
  }
}

void GameFlow::StepLeaveMatchScenes() {
  if (!g_bFrontEndLeftMatch && ++m_QuitSceneTicks < kQuitScenesTicks) return;
  if (!g_bFrontEndLeftMatch)
    GameApp::Log(30, "GameFlow", "the front end did not leave the match within %u ticks; exiting",
                 kQuitScenesTicks);
  g_bFrontEndLeftMatch = false;
  if (GameState* pState = State()) pState->RequestState(kGameState_Exit);
  GF_GOTO(StepShutdown);
}

// ---------------------------------------------------------------------------
// Shutdown.

void GameFlow::StepShutdown() {
  SendAnalyticsEvent(true);
  RunAction(kAction_FlushAnalytics);
  m_FlushDeadline = NowMs() + kAnalyticsFlushMs;
  if (m_FlushDeadline == 0) m_FlushDeadline = 1;  // non-zero also stops the pings
  RunAction(kAction_ClearSchemes);
  GF_GOTO(StepFlushAnalytics);
}

void GameFlow::StepFlushAnalytics() {
  const bool bBusy = RunAction(kAction_AnalyticsBusy) == S_OK;
  if (bBusy && static_cast<int32_t>(NowMs() - m_FlushDeadline) < 0) return;
  if (State() != nullptr) State()->ApplyRequestedState();
  g_bExiting = true;
  EffectsHelper::SetStopFlag(true);  // the effects service leaves the graphical list
  SetGraphicalStep(&GameFlow::GraphicalShutdown);
  GF_GOTO(StepQuit);
}

void GameFlow::GraphicalShutdown() {
  RunAction(kAction_ShutdownGraphics);
  UnloadBundle(kBundle_InGame);
  UnloadBundle(kBundle_Super);
  UnloadBundle(kBundle_Startup);
  UnloadBundle(kBundle_Core);
}

void GameFlow::StepQuit() {
  RunAction(kAction_CloseUserSystems);
  if (IXApplication* pApp = QebGetApplication()) pApp->RequestQuit();
  GF_GOTO(StepEnd);
}

void GameFlow::StepEnd() {}

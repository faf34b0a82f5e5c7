// The root of the game's task tree and the conductor of the program's life.
//
// GameFlow boots the game over many logic ticks (language, boot bundles,
// input and GUI set-up, the front-end GUI, the platform sign-in, the engine
// services and script tables), then alternates between the front end and
// matches, creating the front-end managers or the match's flow logic and
// ender as its children, and finally shuts the game down. It runs as a chain
// of steps: each step is a member function that does one piece of work and
// names the step that runs on the next logic tick. Work that must run on the
// main thread is handed over as a one-shot graphical step; while one is
// pending no logic step runs. The game state (GameState) changes only at
// fixed steps of the chain.
//
// The work of subsystems that live above the game application (GUI, input,
// platform, audio, rendering, analytics...) is reached through actions that
// those subsystems install (SetAction). A step whose action is not installed
// reports once that the service is unavailable and goes on; engine services
// are created by class name and added to the engine's task manager when
// their class is registered, and reported as unavailable otherwise.
#pragma once

#include <string>

#include <cstdint>
#include <vector>

#include "game/tasktree/BaseManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebPtr.h"

class BaseFlowLogic;
class BaseFlowEnder;
namespace QebScript {
class Datum;
}

class GameFlow : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(GameFlow, XEntityClass)

 public:
  // Boot bundles.
  enum BundleFlag : uint32_t {
    kBundle_Super = 0x1,
    kBundle_Startup = 0x2,
    kBundle_DevOnly = 0x4,
    kBundle_Editor = 0x1000,
    kBundle_InGame = 0x4000,
    kBundle_Font = 0x20000,
    kBundle_Core = 0x40000,
  };

  // Work of other subsystems at fixed places of the chain. Each answers an
  // HRESULT; a missing action is reported once as unavailable.
  enum Action : int32_t {
    kAction_InitLanguage,        // GUI text library, language text, "GameLanguage"
    kAction_CreateFadeMan,       // engine task FadeMan
    kAction_LockPlatformUi,
    kAction_UnlockPlatformUi,
    kAction_SetOutlineFontSize,  // graphical: "textureSize" of "OutlineFont"
    kAction_SetUpInput,          // input system, bindings, GUI configuration, input locks, camera
    kAction_LoadFrontEndGui,     // "bootData:/FrontEnd.gui"
    kAction_PlatformStatus,      // S_FALSE while the platform sign-in is pending
    kAction_FinishPlatformStartUp,
    kAction_ReleaseFrontEndGui,
    kAction_CompileShaders,
    kAction_LoadSchemes,
    kAction_SetUpSaveData,
    kAction_LoadSoundBanks,
    kAction_ReadResourceGroup,   // argument: the script's path (SetActionArgument)
    kAction_RegisterWorkshop,
    kAction_LoadHowToPlay,
    kAction_InitEquipmentData,
    kAction_ApplyAntiAliasing,   // graphical
    kAction_ResetFrontEndWorld,  // graphical: world reset, render value 1.0, blur on
    kAction_EnterMatchGraphics,  // graphical: render value 0
    kAction_ReleaseGuiInputLocks,
    kAction_SetPresence,
    kAction_AddGuiInputLocks,
    kAction_SetAudioListener,
    kAction_CloseGuiDialogs,
    kAction_CloseFrontEndScreens,
    kAction_MatchTick,           // per-tick platform checks; S_FALSE when the portal stopped
    kAction_SendAnalytics,       // argument: the event's script data
    kAction_FlushAnalytics,
    kAction_AnalyticsBusy,       // S_OK while still sending
    kAction_ClearSchemes,
    kAction_ShutdownGraphics,    // graphical
    kAction_CloseUserSystems,    // user data cache, input system, user manager
    kAction_LoadBundle,          // argument: the bundle's path
    kAction_UnloadBundle,        // argument: the bundle's path
    kAction_RoundEndInterface,   // the in-game interface's round-ended state
    kAction_MarkPeerMatchLost,   // the interface cache: the network match lost its peers
    kAction_RequestMatchQuit,    // the interface cache's quit request: the HUD leaves the match
    // Each tick of the attract step until it answers S_OK: S_FALSE while the
    // start-up movie plays (started by the first call), S_OK once it has
    // ended or when there is none.
    kAction_StartUpMovie,
    kAction_StartFrontEndBackground,  // the front end's background, on the return after a match
    kAction_Count
  };
  using ActionFn = HRESULT (*)(const void* pArgument);
  // Milliseconds on the engine clock (QebGetTimeMs unless replaced).
  using ClockMs = uint32_t (*)();

  GameFlow();
  ~GameFlow() override;

  static GameFlow* GetInstance() { return c_pTheInstance; }
  // The class id, {D70B27EC-8477-4AAC-986E-10C5CEA2950B}.
  static const GUID& GetClassId();

  static void SetAction(Action eAction, ActionFn pfnAction);
  static ActionFn GetAction(Action eAction);
  static void ClearActions();
  // Replaces the clock of the boot's bundle wait and the shutdown's
  // analytics wait; null restores the engine clock.
  static void SetClockMs(ClockMs pfnClock);
  // The front end's start-up scene says when the boot bundles may load.
  // Until that subsystem installs itself, the boot does not wait for it.
  static void SetFrontEndSceneInstalled(bool bInstalled);
  // The front end's flow holds a loading scene: under "?AutoExec" the level
  // and its world are loaded there, and the loading scene asks for the
  // match. Without one the game flow loads the world itself.
  static void SetLoadingSceneInstalled(bool bInstalled);
  static bool IsLoadingSceneInstalled();
  // The front end's flow holds the scene that waits for a match to quit:
  // under "?AutoExec" the game flow then asks the HUD to leave the match
  // when it ends and exits once that scene has torn the match down and been
  // left (or after kQuitScenesTicks logic ticks, so a flow whose scenes
  // never lead there cannot hold the exit for ever).
  static void SetQuitSceneInstalled(bool bInstalled);
  static bool IsQuitSceneInstalled();
  // The quit scene says the match is torn down and the front end goes on.
  static void OnFrontEndLeftMatch();
  static constexpr uint32_t kQuitScenesTicks = 1800;
  // The logic ticks the flow waits for the fade to black at a match's end.
  static constexpr int32_t kFadeOutTicks = 30;
  // Set once the exit state has been applied at shutdown.
  static bool IsExiting();
  static void ClearExiting();
  // The resource-group scripts the boot reads, in order.
  static const char* const* GetResourceGroupScripts(bool bDemo, uint32_t* pCount);
  // Mounts "mission_scripts" and "level" and reads the level's MatchSpec
  // (initialised, opened, read, repaired, locked). E_FAIL when the file
  // cannot be read, E_INVALIDARG when it is not a match file ("g_Ms"); the
  // MatchSpec is then untouched.
  static HRESULT ReadLevel(const char* pszLevelPath);
  // Whether the current MatchSpec can be played: at most the
  // teams a match holds and at least two of them with creatures. When not,
  // strWhy says what is wrong.
  static bool IsPlayableMatch(std::string& strWhy);
  // The match the options name ("?Level" and its baked world), entered as
  // the boot's AutoExec enters it: read, checked and requested, or refused
  // with the reason (false). With bMatchSpecSet the MatchSpec already holds
  // the match's set-up (an online match's master shipped it) and the level
  // file is not read. With bLoadWorldHere the world is loaded here even
  // where the front end has a loading scene (a match entered from where
  // the front end stands, not from its loading scene).
  static bool EnterMatchFromOptions(bool bMatchSpecSet, bool bLoadWorldHere);

  void Initialize() override {}
  float LogicUpdate(float fLogicalTime) override;
  float GraphicalUpdate(float fGraphicalTime) override;
  void OnRemoved() override {}

  // Loads (unloads) a boot bundle once.
  void LoadBundle(uint32_t uFlag);
  void UnloadBundle(uint32_t uFlag);
  uint32_t GetLoadedBundles() const { return m_LoadedBundles; }
  // The path of a bundle flag; "" (after a report) for others.
  static const char* GetBundlePath(uint32_t uFlag);

  // The front end's start-up scene allows the boot bundles to load.
  void SetBootBundlesAllowed(bool bAllowed) { m_bBootBundlesAllowed = bAllowed; }
  bool AreBootBundlesAllowed() const { return m_bBootBundlesAllowed; }

  // Whether the match flow logic has a child flow; false without one.
  bool HasMatchChildFlow() const;
  BaseFlowLogic* GetMatchFlowLogic() const { return m_MatchFlowLogic.Get(); }
  BaseFlowEnder* GetMatchFlowEnder() const { return m_MatchFlowEnder.Get(); }

  // Creates a task object by class id, initialises it and links it under
  // this object. Null (after a report) when the class is not registered.
  TaskObject* CreateChild(const GUID& clsid);
  // The same by class name.
  TaskObject* CreateChildByName(const char* pszClassName);

  // Diagnostics and tests: the name of the step the next logic tick runs,
  // whether a graphical or override step is pending.
  const char* GetMainStepName() const { return m_pszMainStepName; }
  bool IsGraphicalStepPending() const { return m_GraphicalStep != nullptr; }
  bool IsOverrideStepPending() const { return m_OverrideStep != nullptr; }
  bool IsFirstFrontEndEntry() const { return m_bFirstFrontEndEntry; }
  uint32_t GetPendingBundleCount() const { return static_cast<uint32_t>(m_PendingBundles.size()); }
  // The engine services created at boot, by class name, and those that
  // were not available.
  const std::vector<const char*>& GetCreatedServices() const { return m_CreatedServices; }
  const std::vector<const char*>& GetMissingServices() const { return m_MissingServices; }

 private:
  using Step = void (GameFlow::*)();

  void SetMainStep(Step step, const char* pszName);
  void SetGraphicalStep(Step step) { m_GraphicalStep = step; }
  void SetOverrideStep(Step step) { m_OverrideStep = step; }
  HRESULT RunAction(Action eAction, const void* pArgument = nullptr);
  void CreateService(const char* pszClassName);
  void SendAnalyticsEvent(bool bEnd);
  void StartMatch();
  void PassTo(int32_t iPasses, Step target, const char* pszName);

  // The chain, in order.
  void StepLanguage();
  void StepBootBundles();
  void StepInputSetUp();
  void StepFrontEndGui();
  void StepPlatformUser();
  void StepQueueSuperBundle();
  void StepLoadPendingBundles();
  void StepReleaseBootGui();
  void StepBootDelay();
  void StepBootServices();
  void StepAntiAliasing();
  void StepAttract();
  void StepRequestFrontEnd();
  void StepFrontEndReset();
  void StepFrontEndManagers();
  void StepEnterFrontEnd();
  void StepCheckExit();
  void StepAutoExec();
  void StepBooted();
  void StepWaitForState();
  void StepLeave();
  void StepClear();
  void StepDispatch();
  void StepStartMatch();
  void StepMatchOpening();
  void StepMatchRunning();
  void StepMatchEnded();
  void StepLeaveMatchScenes();
  void StepShutdown();
  void StepFlushAnalytics();
  void StepQuit();
  void StepEnd();
  // Passes, graphical and override helpers.
  void StepPass();
  void StepGraphicalNothing();
  void StepOverrideFirst();
  void StepOverrideSecond();
  void StepOverrideOnce();
  void GraphicalFrontEndReset();
  void GraphicalEnterMatch();
  void GraphicalOutlineFont();
  void GraphicalFrontEndCameras();
  void GraphicalAntiAliasing();
  void GraphicalReleaseGraphics();
  void GraphicalShutdown();

  static inline GameFlow* c_pTheInstance = nullptr;

  Step m_MainStep = nullptr;
  Step m_OverrideStep = nullptr;
  Step m_GraphicalStep = nullptr;
  uint32_t m_LoadedBundles = 0;
  uint32_t m_BundleDeadline = 0;
  float m_NextPingTime = 0.0f;
  uint32_t m_FlushDeadline = 0;
  bool m_bFirstFrontEndEntry = true;
  QebPtr<BaseFlowLogic> m_MatchFlowLogic;
  QebPtr<BaseFlowEnder> m_MatchFlowEnder;
  std::vector<uint32_t> m_PendingBundles;
  int32_t m_FramesSinceBundleLoad = 0;
  bool m_bBootBundlesAllowed = false;
  // The start-up movie has ended (or there was none).
  bool m_bStartUpMovieDone = false;
  // Logic ticks spent waiting for the front end to leave an ended match.
  uint32_t m_QuitSceneTicks = 0;

  // Where a chain of passes leads, and how many passes remain.
  Step m_PassTarget = nullptr;
  const char* m_pszPassTargetName = "";
  int32_t m_PassesLeft = 0;
  const char* m_pszMainStepName = "StepLanguage";
  std::vector<const char*> m_CreatedServices;
  std::vector<const char*> m_MissingServices;
};

// Initialises the GUI text library and loads the text table of the game's
// current language (the game's language step; also the editor's, which
// runs no front end).
HRESULT GameFlowInitLanguage();

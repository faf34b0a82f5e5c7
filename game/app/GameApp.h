// The game application: the engine's current application for the game.
//
// It prepares everything the game needs before its first frame (storage
// aliases over the data folders and archives with the WAD archives as the
// last resort, the game job pool, the option tree, the command line and
// option files, the online platform and the lobby it was invited to, the
// engine task manager and its services, the scene-script and shadow
// managers, the cameras of the render layers, the game task manager with
// the game flow at the root of its tree, analytics, the HTTP manager and the
// event system), runs the frame the shell asks for, reacts
// to window messages, applies display changes across the renderer and the
// UI, and shuts all of it down again (twice is harmless).
//
// The data folders are found below a root folder (the program's working
// folder unless SetRootPath names another). The common data ("commondata")
// and the platform data ("DataPC") are sub-folders of the root when they
// exist; a data tree without them holds both in the root itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/app/DeveloperConsole.h"
#include "game/app/GameCommandLineOptions.h"
#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xbase/XString.h"
#include "qeb/xsogl/XDisplaySettings.h"

class IXCamera;
class IXStorage;
class IXStream;
class IXMemoryMappedStream;
class TaskMan;
class TaskObject;
class FileEventHandler;
class AntiAliasing;
class OglGameRenderEventHandler;

// The display change the application asks the game view to carry out: the
// settings as requested, and whether they are still to be applied. One
// record for the program's life.
struct PendingDisplayChange {
  bool bChanged = false;
  XDisplaySettings settings;

  static PendingDisplayChange& GetInstance();
};

// The class id of the game flow, the root of the game's task tree.
inline constexpr GUID CLSID_GameFlow = {
    0xD70B27EC, 0x8477, 0x4AAC, {0x98, 0x6E, 0x10, 0xC5, 0xCE, 0xA2, 0x95, 0x0B}};

class GameApp : public QebHelp::QebTaskAppBase {
  QEB_DECLARE_CLASS(GameApp)

 public:
  enum Region : int32_t { kRegion_Europe = 0, kRegion_US = 1, kRegion_Korea = 2, kRegion_Japan = 3 };
  enum Language : int32_t {
    kLanguage_English = 0,
    kLanguage_USEnglish = 1,
    kLanguage_Czech = 2,
    kLanguage_French = 3,
    kLanguage_German = 4,
    kLanguage_Italian = 5,
    kLanguage_Japanese = 6,
    kLanguage_Polish = 7,
    kLanguage_Russian = 8,
    kLanguage_Spanish = 9,
    kLanguage_Brazilian = 10,
    kLanguage_Count = 11,
  };

  static constexpr uint32_t kBuildNumber = 1058;
  // The horizontal half-size of the view frustum at the near plane (the
  // single-precision value with the bits 0x3E3A7F01).
  static constexpr float kFrustumHalfWidth = 0.1821251f;
  // Resource-manager display begins that meet another current display are
  // retried at most this often; any other failure is not retried.
  static constexpr uint32_t kMaxDisplayBeginAttempts = 100;
  // The UI lays out this many units across, whatever the window's size.
  static constexpr float kUiWidth = 1920.0f;
  // The game view's width in landscape pixels: at the camera's close
  // distance this many pixels of the landscape fill the view, whatever the
  // window's size (so a match's camera is the same headless and drawn).
  static constexpr float kViewWidth = 800.0f;
  static constexpr float kUiReferenceHeight = 1080.0f;

  // Where the application's lines go (level as the shell's log levels:
  // 10, 20, 30, 40, 50); stderr unless the shell installs its own.
  using LogSink = void (*)(int32_t iLevel, const char* pszCategory, const char* pszText);
  static void SetLogSink(LogSink pfnSink);
  // The in-game clock, which window activation pauses in designer mode and
  // a close unpauses: the in-game helper's (the match's pause references)
  // unless another is installed; installing one without functions gives the
  // helper's back.
  struct InGameClock {
    bool (*pfnIsPaused)() = nullptr;
    void (*pfnPause)() = nullptr;
    void (*pfnUnpause)() = nullptr;
  };
  static void SetInGameClock(const InGameClock& clock);
  // The store's language name and two-letter country (either may be null
  // when the store does not say); the default asks the platform layer.
  using StoreLocaleQuery = bool (*)(XString& strLanguage, XString& strCountry);
  static void SetStoreLocaleQuery(StoreLocaleQuery pfnQuery);
  // The store's answer on this platform: the language of "?GameLanguage"
  // (an index) when set, else of the locale text (such as "fr_FR.UTF-8";
  // the process's LC_ALL, LC_MESSAGES or LANG when null), and the locale's
  // country. False when neither names anything.
  static bool QueryLocale(const char* pszLocale, XString& strLanguage, XString& strCountry);

  // The desktop's display mode as the game starts (the mode the screen
  // shows, not the game's own). Read at start-up through a query that the
  // shell installs (its primary screen); without one, or when it answers
  // false or a size below 1, the record is left invalid.
  struct DesktopDisplayMode {
    bool bValid = false;
    int32_t iWidth = 0;
    int32_t iHeight = 0;
    int32_t iRefreshRate = 0;
    int32_t iBitsPerPixel = 0;
  };
  using DesktopModeQuery = bool (*)(DesktopDisplayMode& rMode);
  static void SetDesktopModeQuery(DesktopModeQuery pfnQuery);
  // The host's fit of the game's display requests (see
  // Qeb3dAppBase::FitDisplayRequest); none keeps each request as built.
  using DisplayRequestFit = void (*)(XDisplaySettings& rRequest, const XDisplaySettings& rCurrent);
  static void SetDisplayRequestFit(DisplayRequestFit pfnFit);
  static const DesktopDisplayMode& GetDesktopDisplayMode();

  // The two game functions registered on the render manager's scene
  // script: each hands its (non-empty) name argument to the render context
  // as request 0 or 1.
  static constexpr const char* kSceneCommandNames[2] = {"GameRenderCommand0", "GameRenderCommand1"};

  // The platform player id of the current user, which analytics events
  // carry; 0 without a user manager or a signed-in user.
  static uint64_t GetCurrentPlayerId();

  // The folder below which every data alias points ("." by default).
  static void SetRootPath(const char* pszRoot);
  static const std::string& GetRootPath();
  // Shutdown pumps the platform until it is idle, at most this often (10 ms
  // apart), so a platform that never finishes closing cannot hang the exit.
  static constexpr uint32_t kMaxShutdownPumps = 500;
  // How long the exit waits for a match's "finished" report to reach the
  // web service, and the step of the web requests meanwhile.
  static constexpr float kShutdownReportSeconds = 3.0f;
  static constexpr int32_t kShutdownPumpMs = 5;
  // The setting that holds the script archive's password (the value is
  // never logged).
  static constexpr const char* kScriptArchivePasswordSetting = "Game.ScriptArchivePassword";
  // The data-file key (the archive password setting, 1 to 31 characters and
  // zeros in 32 bytes); false when the setting is unset or too long. Never
  // to be logged.
  static bool GetDataFileKey(uint8_t (&aKey)[32]);

  GameApp();
  ~GameApp() override;

  // The running game application, or null.
  static GameApp* GetInstance();

  // -- Start-up ----------------------------------------------------------------
  HRESULT Init(const DefaultQebAppInit_t& rInit) override;
  HRESULT MountDataArchive();
  HRESULT MountScriptArchive();
  // A zip archive over the stream (the data archive's file, the decrypted
  // script archive) through the engine's zip manager; the archive keeps the
  // stream. A failure leaves *ppArchive null.
  static HRESULT OpenZipArchive(IXStream* pStream, IXStorage** ppArchive);
  HRESULT RegisterCustomDraws();
  HRESULT ParseOption(const char* pszKey, const char* pszValue) override;

  // -- The frame -------------------------------------------------------------------
  // False once the quit flag is set; else the base step.
  bool Step() override;
  HRESULT Update(float fStep) override;
  HRESULT OnMessage(Message* pMsg) override;
  HRESULT OnDisplaySettingsChanged(const XDisplaySettings& rSettings) override;
  void FitDisplayRequest(XDisplaySettings& rRequest, const XDisplaySettings& rCurrent) override;
  // Sets the quit flag and asks the game state for its exit state.
  void RequestExit();
  bool IsQuitFlagSet() const { return m_bQuit; }
  const XString& GetFatalErrorText() const { return m_strFatalError; }
  void SetFatalErrorText(const char* pszText) { m_strFatalError = pszText ? pszText : ""; }
  // Something the command line asked for that the run could not do (a
  // replay to record that is not on disk): the run goes on, is logged at
  // once, and ends non-zero. Kept past the application's own end, for the
  // shell's exit code; the first text is kept. Main thread.
  static void NoteUnmetRequest(const char* pszText);
  static const std::string& GetUnmetRequest();
  static void ClearUnmetRequest();
  // The step the last update received.
  float GetLastUpdateStep() const { return m_fLastUpdateStep; }

  // -- Shutdown --------------------------------------------------------------------
  // Runs once; a second call does nothing and answers 0.
  HRESULT Shutdown() override;
  bool IsShutDown() const { return m_bShutDown; }

  // -- Cameras -------------------------------------------------------------------------
  void SetUpCameras(int32_t iWidth, int32_t iHeight);
  void RefreshCameraZoom();
  void ResetMainCamera();
  float GetAspectRatio() const { return m_fAspect; }
  float GetZoom() const { return m_fZoom; }
  void SetZoomScale(float fScale) { m_fZoomScale = fScale; }
  float GetZoomScale() const { return m_fZoomScale; }
  struct Projection {
    float fLeft = 0.0f, fRight = 0.0f, fBottom = 0.0f, fTop = 0.0f, fNear = 0.0f, fFar = 0.0f;
    bool bOrthographic = false;
  };
  const Projection& GetPerspective() const { return m_Perspective; }
  const Projection& GetOrthographic() const { return m_Orthographic; }
  enum CameraSlot : int32_t {
    kCamera_GameBG,
    kCamera_GuiBG,
    kCamera_Overlay,
    kCamera_Fade,
    kCamera_Perspective,
    kCamera_Ortho,
    kCamera_Count,
  };
  IXCamera* GetLayerCamera(CameraSlot eSlot) const;
  // The two shadow cameras, which the shadow service places along the
  // scene's light (made by SetUpCameras; null before).
  IXCamera* GetShadowCameraA() const { return m_pShadowCameraA.Get(); }
  IXCamera* GetShadowCameraB() const { return m_pShadowCameraB.Get(); }

  // -- Language -------------------------------------------------------------------------
  void SelectLanguage();
  static XString GetLanguageFile(int32_t iIndex, int32_t iRegion);
  XString GetLanguageFile(int32_t iIndex) const { return GetLanguageFile(iIndex, m_Region); }
  static const char* GetLanguageName(int32_t iIndex);
  int32_t GetLanguage() const { return m_Language; }
  void SetLanguage(int32_t iIndex) { m_Language = iIndex; }
  bool IsLanguageSet() const { return m_bLanguageIsSet; }
  const XString& GetCountryCode() const { return m_strCountry; }

  // -- Analytics --------------------------------------------------------------------------
  // Each reaches the analytics manager (the null one when none is
  // configured) and returns its answer.
  HRESULT SendAnalyticsEvent(const char* pszCategory, const char* pszAction, const char* pszLabel,
                             int32_t iValue);
  HRESULT SendAnalyticsScreen(const char* pszName);
  HRESULT SendAnalyticsValue(int32_t iValue);

  // -- Settings ----------------------------------------------------------------------------
  // Writes the display and graphics options into the option file (once,
  // for all of them; into the user's copy when the program set one).
  HRESULT StoreDisplayOptions();
  bool IsBackgroundBlurEnabled() const { return m_Options.GetGraphics().m_BackgroundBlur; }
  // "/PostProcessingBloom": the post-processor's bloom switch at its set-up.
  bool IsPostProcessingBloomEnabled() const { return m_Options.GetGraphics().m_Bloom; }
  void SetBackgroundBlur(bool bEnabled);
  const GameCommandLineOptions& GetCommandLineOptions() const { return m_Options; }
  int32_t GetRegion() const { return m_Options.GetRegion(); }
  uint64_t GetLobbyId() const { return m_LobbyId; }
  bool IsDesignerMode() const { return m_bDesignerMode; }
  void SetDesignerMode(bool bDesigner) { m_bDesignerMode = bDesigner; }
  bool IsEditorMode() const { return m_bEditorMode; }
  void SetEditorMode(bool bEditor) { m_bEditorMode = bEditor; }
  void SetMasterDisplayId(int32_t iId) { m_iMasterDisplayId = iId; }
  int32_t GetMasterDisplayId() const { return m_iMasterDisplayId; }
  TaskMan* GetGameTaskMan() const { return m_pGameTaskMan.Get(); }
  OglGameRenderEventHandler* GetGameRenderEventHandler() const { return m_pRenderEventHandler; }
  // The anti-alias mode of the graphics options ("/AA": 0 none, 1 FXAA).
  int32_t GetAntiAliasMode() const { return m_Options.GetGraphics().m_AntiAliasing; }
  // The arguments every shader is compiled with (the graphics defines).
  const std::vector<std::string>& GetCompilerArguments() const { return m_Options.GetShaderDefines(); }
  // Whether the main window is shown minimised after a display reset.
  bool GetMinimiseOnReset() const { return m_bMinimiseOnReset; }
  void SetMinimiseOnReset(bool bMinimise) { m_bMinimiseOnReset = bMinimise; }
  // The application's anti-aliasing (made with it).
  AntiAliasing* GetAntiAliasing() const { return m_pAntiAliasing.get(); }
  IXStorage* GetDataArchive() const { return m_pDataArchive.Get(); }
  IXStorage* GetScriptArchive() const { return m_pScriptArchive.Get(); }
  // The decrypted script archive's bytes (null when it could not be read).
  IXMemoryMappedStream* GetScriptArchiveStream() const { return m_pScriptStream.Get(); }
  // The 2-D UI's viewport in layout units after the last display change.
  float GetUiViewportWidth() const { return m_fUiViewportWidth; }
  float GetUiViewportHeight() const { return m_fUiViewportHeight; }
  // The UI viewport for a window size (sizes below 1 count as 1).
  static void ComputeUiViewport(int32_t iWidth, int32_t iHeight, float& fOutWidth, float& fOutHeight);

  // Logs why a data file the game needs could not be used: the reader's
  // line (full path, line), where relative data is looked for and how to
  // point the program at its data.
  static void ReportUnusableDataFile(const char* pszFile);
  // Writes a line through the log sink.
  static void Log(int32_t iLevel, const char* pszCategory, const char* pszFormat, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 3, 4)))
#endif
      ;

 private:
  void AddRootAlias(IXStorage* pStorage, const char* pszAlias, const char* pszPath, IXStorage* pArchive);
  void AddWadSystemToSearch(IXStorage* pStorage);
  // "replays:" over the option "ReplayFolder" (a host folder), else the
  // user's data folder's "Replays"; logged either way.
  void MountReplayFolder(IXStorage* pStorage);
  // The headless online run the command line asks for (OnlineDevRun),
  // once the game options are read; a wrong slot count is logged and
  // ignored.
  void StartOnlineDevRun();
  // Makes an engine service by class id and adds it under the engine's
  // root task; false (logged) when the class is unknown.
  bool AddRootService(const GUID& classId, const char* pszName);
  void StartAnalytics();
  void StartHttp();
  // The bundler project, when "?DynamicLoading" is on: bundles follow their
  // LiveLoad files and a changed one is replaced while the game runs.
  void StartDynamicLoading();
  void StartEventSystem();
  void ShutdownPlatform();
  void CreateGameTaskTree();
  void RestoreStorage();

  static inline GameApp* s_pInstance = nullptr;

  QebPtr<IXCamera> m_pCameras[kCamera_Count];
  QebPtr<IXCamera> m_pShadowCameraA;
  QebPtr<IXCamera> m_pShadowCameraB;
  float m_fAspect = 1.0f;
  Projection m_Perspective;
  Projection m_Orthographic;
  float m_fZoom = 1.0f;
  float m_fZoomScale = 1.0f;
  float m_aColourA[3] = {1.0f, 1.0f, 1.0f};
  float m_aColourB[3] = {0.0f, 0.0f, 0.0f};

  bool m_bLanguageIsSet = false;
  int32_t m_Language = kLanguage_English;
  XString m_strCountry = "GB";
  int32_t m_Region = kRegion_Europe;
  bool m_bAnalyticsEnabled = true;
  bool m_bDesignerMode = false;
  QebPtr<IXStorage> m_pDataArchive;
  QebPtr<IXStorage> m_pScriptArchive;
  QebPtr<IXMemoryMappedStream> m_pScriptStream;
  QebPtr<IXStorage> m_pReplacedDefaultStorage;  // the default storage before the search path took its place
  uint64_t m_LobbyId = 0;
  GameCommandLineOptions m_Options;
  bool m_bEditorMode = false;
  XString m_strFatalError;
  bool m_bQuit = false;
  bool m_bShutDown = false;
  bool m_bInitialised = false;
  FileEventHandler* m_pFileEventHandler = nullptr;  // one reference
  QebPtr<TaskMan> m_pGameTaskMan;
  int32_t m_iMasterDisplayId = 0;
  float m_fLastUpdateStep = 0.0f;
  float m_fUiViewportWidth = kUiWidth;
  float m_fUiViewportHeight = kUiReferenceHeight;
  XString m_strVdriveAlias;
  OglGameRenderEventHandler* m_pRenderEventHandler = nullptr;  // one reference
  std::unique_ptr<AntiAliasing> m_pAntiAliasing;
  DeveloperConsole m_DeveloperConsole;
  bool m_bMinimiseOnReset = false;
  bool m_bJobPoolInstalled = false;
  bool m_bPlatformStarted = false;
};

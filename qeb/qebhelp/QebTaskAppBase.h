// The application base of every task-driven program.
//
// On top of the 3-D base it creates and owns the engine task manager with
// its timer and input services, the data resource manager and, on demand,
// the movie service, the analytics manager and the HTTP manager. Every frame
// it hands the task manager the running total of active time (the frame
// steps taken while not paused), so logic ticks follow game time, not the
// wall clock. It counts pauses, turns the command line and option files
// into options, and keeps the option file's lines so that it can change one
// and write the file back.
#pragma once

#include <cstdint>
#include <vector>

#include "qeb/qebhelp/Qeb3dAppBase.h"
#include "qeb/qebhelp/QebConfigFile.h"
#include "qeb/xbase/QebPtr.h"

class TaskManager;
class BaseTask;
class MovieService;
class XCmdLine;
class IXAnalyticsManager;
class IXHttpManager;
class IXDataResourceManager;
class XGraphicalResourceManager;

namespace QebScript {
class Datum;
}

namespace QebHelp {

class QebTaskAppBaseRenderEventHandler;

// The window-message callback the shell's window layer installs (the
// window-message hook turns window events into application messages).
using QebWindowMessageInstaller = void (*)(IXUnknown* pWindow, void* pContext);

class QebTaskAppBase : public Qeb3dAppBase {
  QEB_DECLARE_CLASS(QebTaskAppBase)

 public:
  static constexpr uint32_t kMaxConfigLines = QebConfigFile::kMaxConfigLines;
  // Option files chained through options deeper than this are refused.
  static constexpr uint32_t kMaxConfigFileDepth = 8;
  // Option files read for one outermost file, chains included: files that
  // name others several times could otherwise multiply the reads.
  static constexpr uint32_t kMaxConfigFilesPerRead = 64;

  QebTaskAppBase();
  ~QebTaskAppBase() override;

  // -- IXApplication -----------------------------------------------------------
  // The task manager's time and the active time become fTime.
  HRESULT SetTime(float fTime) override;
  // Pauses nest: the first Pause requests a pause (0), later ones only count
  // (1). Resume undoes one Pause; the last one requests the resume (0). A
  // Resume without a Pause does nothing (1).
  HRESULT Pause() override;
  HRESULT Resume() override;
  HRESULT Init(const DefaultQebAppInit_t& rInit) override;
  HRESULT Shutdown() override;
  HRESULT Update(float fStep) override;

  // -- Render and reset ---------------------------------------------------------
  virtual HRESULT SetRenderFlag(bool bFlag);
  virtual HRESULT ResetGraphicsAndInput();
  virtual HRESULT ResetGraphics();
  virtual HRESULT OnBeforeRenderInit() { return 0; }
  // A hook for derived applications; the base's does nothing.
  virtual void OnHookD() {}
  // Initialises the render manager with the three arguments, then the data
  // resource manager; returns the latter's result.
  virtual HRESULT InitRender(const XRenderInit* pInit, const uint16_t* pValue, const uint8_t* pLastByte);

  // -- Options -------------------------------------------------------------------
  // Each argument is split at its first ":" into key and value ("" when there
  // is none) and handed to ParseOption. Returns the argument count.
  virtual uint32_t ParseCommandLine(const XCmdLine& rCmdLine);
  // Reads an option file (comments and line breaks folded), remembers its
  // lines and parses it as further arguments. A file that cannot be opened
  // is ignored with a line in the program's log; a file already being read
  // (a loop of chained files), a chain deeper than kMaxConfigFileDepth, and
  // files past kMaxConfigFilesPerRead are reported and refused.
  virtual HRESULT ParseConfigFile(const char* pszPath);
  // The options of this base, keys compared exactly: "/WIN", "/FS", "/W",
  // "/H", "/LOG", "/REFRESH", "/VSYNC". 0 when handled, S_FALSE when not.
  virtual HRESULT ParseOption(const char* pszKey, const char* pszValue);

  // -- Configuration lines (written back to the option file) ------------------
  virtual HRESULT SetConfigFloat(const char* pszKey, float fValue);
  virtual HRESULT SetConfigUInt(const char* pszKey, uint32_t uValue);
  virtual HRESULT SetConfigInt(const char* pszKey, int32_t iValue);
  // Sets (or adds) the line and rewrites the file; the write's result.
  virtual HRESULT SetConfigValue(const char* pszKey, const char* pszValue);
  virtual HRESULT SetConfigFlag(const char* pszKey);
  // 1 when there is no such line or it is disabled already; else the write's
  // result.
  virtual HRESULT DisableConfigLine(const char* pszKey);
  const QebConfigFile& GetConfigFile() const { return m_ConfigFile; }
  // Writes every line followed by "\r\n" to the option file; S_FALSE,
  // writing nothing, when the run has no option file. With a copy set
  // (SetConfigCopy) the lines go to the copy instead, whole or not at all;
  // a copy that cannot be written is reported, and the lines stay as set
  // for the next write. While writes are held, nothing is written until
  // the last hold ends.
  HRESULT WriteConfigFile();
  // Takes the lines of option-file text another reader has read (the
  // program's entry, which folds the file into the command line) as the
  // configuration's, for the file at pszPath.
  void LoadConfigLines(const char* pszPath, const char* pszText);
  // The configuration is written back to this host path instead of the file
  // it was read from: replaced whole (a temporary, flushed, renamed over
  // it), its folder made when missing. An empty path keeps every setting in
  // memory only (writes answer S_FALSE). Only the copy is ever written once
  // one is set, whatever file is read later.
  void SetConfigCopy(const char* pszHostPath);
  bool HasConfigCopy() const { return m_bConfigCopy; }
  const XString& GetConfigCopyPath() const { return m_strConfigCopy; }
  // Several settings written as one: HoldConfigWrites defers every write,
  // and the matching ReleaseConfigWrites writes once when something was
  // set in between (its result; 0 when nothing was, or a hold remains).
  void HoldConfigWrites() { ++m_iConfigWriteHolds; }
  HRESULT ReleaseConfigWrites();

  // -- Services --------------------------------------------------------------------
  // Stores the flag; true creates the input service at once.
  void SetCreateInput(bool bCreate);
  bool IsPaused() const;
  int32_t GetPauseCount() const { return m_iPauseCount; }
  float GetActiveTime() const { return m_fActiveTime; }
  float GetPausedTime() const { return m_fPausedTime; }
  TaskManager* GetTaskManager() const { return m_pTaskManager.Get(); }
  BaseTask* GetInputService() const { return m_pInput.Get(); }
  MovieService* GetMovieService() const { return m_pMovieService.Get(); }
  IXAnalyticsManager* GetAnalyticsManagerObject() const { return m_AnalyticsManager.Get(); }
  IXHttpManager* GetHttpManager() const { return m_HttpMan.Get(); }
  IXDataResourceManager* GetDataResourceManager() const { return m_pDataResourceManager.Get(); }
  uint32_t GetRenderManagerType() const { return m_uRenderManagerType; }
  void SetSplitUpdates(bool bSplit);
  // The data resource manager's initialisation; E_FAIL without one.
  HRESULT InitDataResourceManager();
  // The graphical resource manager singleton (no reference added).
  XGraphicalResourceManager* GetGraphicalResourceManager() const;
  // The two option bytes Init hands the graphical resource manager: live
  // load (loaded meshes are refreshed from their sources) and the watch for
  // changed files. Without a call Init gives it none, and it keeps its own.
  void SetResourceOptions(bool bLiveLoad, bool bWatch);

  // Creates an object of the class through the root object manager and
  // initialises it with the settings. Reports "!m_AnalyticsManager" when one
  // exists.
  HRESULT CreateAnalyticsManager(const GUID& classId, QebScript::Datum* pSettings);
  // Reports "m_HttpMan == NULL" when one exists.
  HRESULT CreateHttpManager(QebScript::Datum* pSettings);
  // The movie service (created and added under the root when absent) starts
  // its movie manager with the settings; its result.
  HRESULT InitMovies(QebScript::Datum* pSettings);
  HRESULT CreateMovieService();
  // Reports "m_pMovieService" when there is none.
  HRESULT ShutdownMovies();

  // Installs the window-message hook on the render manager's window (when it
  // has one; the render event handler repeats it for a new window).
  void InstallWindowMessageHook();
  static void SetWindowMessageInstaller(QebWindowMessageInstaller pfnInstaller, void* pContext);

 private:
  void CreateInputService();
  void InstallTaskManagerHooks();

  int32_t m_iPauseCount = 0;
  QebPtr<TaskManager> m_pTaskManager;
  QebPtr<IXDataResourceManager> m_pDataResourceManager;
  bool m_bCreateInput = true;
  bool m_bResourceOptions = false;
  uint8_t m_ResourceOptions[2] = {0, 0};
  QebPtr<BaseTask> m_pInput;
  QebPtr<MovieService> m_pMovieService;
  QebPtr<IXAnalyticsManager> m_AnalyticsManager;
  QebPtr<IXHttpManager> m_HttpMan;
  QebTaskAppBaseRenderEventHandler* m_pRenderEventHandler = nullptr;  // one reference
  uint32_t m_uRenderManagerType = 0;
  float m_fActiveTime = 0.0f;
  float m_fPausedTime = 0.0f;
  QebConfigFile m_ConfigFile;
  bool m_bConfigCopy = false;
  XString m_strConfigCopy;  // host path; empty: nowhere
  int32_t m_iConfigWriteHolds = 0;
  bool m_bConfigWritePending = false;
  std::vector<XString> m_ConfigChain;  // option files being read, outermost first
  uint32_t m_uConfigFilesRead = 0;      // since the outermost file began
};

// The running application's analytics manager; with bCreate, a default one
// is made when there is none. Null otherwise.
IXAnalyticsManager* GetAnalyticsManager(bool bCreate);

}  // namespace QebHelp

/*
 * Runs a task-based application from start-up to shut-down. Init creates the managers in a fixed
 * order and gives the task manager hooks for resource, display and audio work; Update passes each
 * frame on, and Shutdown closes the managers again. Options from the command line and from option
 * files both go through ParseCommandLine to ParseOption. ParseConfigFile also stores the file's
 * lines in m_ConfigFile, which the SetConfig methods edit and WriteConfigFile saves. Several
 * services are optional, so their pointers are tested before use.
 */
#include "qeb/qebhelp/QebTaskAppBase.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "qeb/qebhelp/QebHelpUnit.h"
#include "qeb/qebhelp/QebTaskAppBaseRenderEventHandler.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XFile.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/TimerService.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebErrorCallback.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/StandardWrappers.h"
#include "qeb/xbase/QebCreateObjectWithInterface.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xnet/IXAnalyticsManager.h"
#include "qeb/xnet/IXHttpManager.h"
#include "qeb/xnet/XAnalyticsManager.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xsogl/XOglApiResourceManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsound/XAudioManager.h"
#include "sys/base/SysFile.h"
#include "sys/base/SysFileWrite.h"
#include "sys/base/SysPath.h"

namespace QebHelp {

static const QebClassInfo s_QebTaskAppBaseInfo = {
    "QebTaskAppBase", 0, sizeof(QebTaskAppBase), nullptr, &g_QebHelpUnit, 0, 0, 0, nullptr, nullptr};
QebClass QebTaskAppBase::c_class(&s_QebTaskAppBaseInfo, &Qeb3dAppBase::c_class, nullptr, kCategoryObject, nullptr);

namespace {

QebWindowMessageInstaller s_pfnWindowInstaller = nullptr;
void* s_pWindowInstallerContext = nullptr;

// A task made by class id, or null when the class is unknown or no task.
BaseTask* CreateTask(const GUID& clsid) {
  IXUnknown* pObject = QebCreateObject(clsid);
  if (!pObject) return nullptr;
  // This reference covers the query and the class test. If the object turns out not to be a task,
  // the releases below give back everything taken here.
  pObject->AddRef();
  void* pOut = nullptr;
  BaseTask* pTask = nullptr;
  if (SUCCEEDED(pObject->QueryInterface(IID_IXTypedObject, &pOut))) {
    auto* pTyped = static_cast<IXTypedObject*>(pOut);
    // The casts below are unchecked, so the runtime class has to prove that the object is a
    // BaseTask first.
    if (pTyped->GetClass() && pTyped->GetClass()->IsKindOf(&BaseTask::c_class)) {
      pTask = static_cast<BaseTask*>(static_cast<IXSerializable*>(pTyped));
      pTask->AddRef();
    }
    pTyped->Release();
  }
  pObject->Release();
  return pTask;  // one reference for the caller
}

// Decimal integer of an option value: 0 for text that is not a number,
// clamped to the int range (outside input must not overflow).
int32_t OptionInt(const char* pszValue) {
  if (!pszValue) return 0;
  errno = 0;
  char* pEnd = nullptr;
  // Text after the digits is ignored, so "60Hz" gives 60. A number beyond the long long range
  // comes back as that type's limit, which the two tests below then clamp to the int range.
  const long long llValue = std::strtoll(pszValue, &pEnd, 10);
  if (pEnd == pszValue) return 0;
  if (llValue > INT_MAX) return INT_MAX;
  if (llValue < INT_MIN) return INT_MIN;
  return static_cast<int32_t>(llValue);
}

// A display size: a whole number above 0, nothing after it.
void TaskAppOptionSize(const char* pszValue, int32_t& iInOut) {
  if (!pszValue || !*pszValue) return;
  char* pEnd = nullptr;
  const long long llValue = std::strtoll(pszValue, &pEnd, 10);
  // Unlike OptionInt, this refuses trailing text: "1280" is stored, while "1280x720", "0" and "-5"
  // leave the current size as it was.
  if (pEnd == pszValue || *pEnd != '\0' || llValue < 1 || llValue > INT_MAX) return;
  iInOut = static_cast<int32_t>(llValue);
}

// One line in the program's log for an option file whose options are not
// used.
void TaskAppReportOptionFile(const char* pszPath, const char* pszWhy) {
  char szLine[1024];
  // A long path is cut to fit the buffer; the line is still terminated.
  std::snprintf(szLine, sizeof(szLine), "The option file '%s' is not used: %s", pszPath ? pszPath : "", pszWhy);
  QebErrorCallback(30, szLine);
}

// The cull-and-sort action whose bins the graphical resource manager sets
// up and the render manager culls with; it lives as long as the program
// (one reference kept here).
XCullSortAction* TaskAppCullSort() {
  // The object is made at the first call. Init and InitRender both come here, so the graphical
  // resource manager and the render manager share the same action.
  static XCullSortAction* s_pCullSort = [] {
    auto* p = new XCullSortAction();
    p->AddRef();
    return p;
  }();
  return s_pCullSort;
}

// -- Task manager hooks: the layers above the task manager ------------------

void HookLock(void*) { LockResourceManager(); }
void HookUnlock(void*) { UnlockResourceManager(); }

void HookUpdateResources(void*, float fStep) {
  if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager()) {
    pGrm->FlushPendingFrees();
    pGrm->Update(fStep);
  }
}

void HookLogicalDisplays(void*, float fClock) {
  if (XDisplayManager* pDisplays = XDisplayManager::GetInstance()) pDisplays->UpdateLogicalDisplays(fClock);
}

IXUnknown* HookCreateAudio(void*) {
  IXAudioManager* pAudio = QebCreateObjectWithInterface<IXAudioManager>(CLSID_XAudioManager, IID_IXAudioManager);
  if (pAudio) pAudio->Initialise();
  return pAudio;
}

// Nothing checks the type here. The cast holds because the object is the one HookCreateAudio
// returned, so the two hooks must be changed together.
void HookUpdateAudio(void*, IXUnknown* pAudio, float fTime) { static_cast<IXAudioManager*>(pAudio)->Update(fTime); }

}  // namespace

// Init uses the installer at its step 8, so it has to be set before then. The context pointer is
// stored as given and must still be valid at that time.
void QebTaskAppBase::SetWindowMessageInstaller(QebWindowMessageInstaller pfnInstaller, void* pContext) {
  s_pfnWindowInstaller = pfnInstaller;
  s_pWindowInstallerContext = pContext;
}

QebTaskAppBase::QebTaskAppBase() = default;

// Call this before Init, which reads the values when it initialises the graphical resource
// manager. The flag tells "both switched off" from "never set": in the second case the manager
// receives null instead of the array.
void QebTaskAppBase::SetResourceOptions(bool bLiveLoad, bool bWatch) {
  m_ResourceOptions[0] = bLiveLoad ? 1 : 0;
  m_ResourceOptions[1] = bWatch ? 1 : 0;
  m_bResourceOptions = true;
}

QebTaskAppBase::~QebTaskAppBase() {
  m_pTaskManager.Release();
  m_pDataResourceManager.Release();
  m_pInput.Release();
  m_AnalyticsManager.Release();
  m_HttpMan.Release();
  m_ConfigFile.Reset("");
  if (m_pRenderEventHandler) {
    // The handler was made with a pointer to this application, and another holder may keep it
    // alive after the Release below. It is therefore detached first.
    m_pRenderEventHandler->Detach();
    if (XOpenGLRenderManager* pRenderMgr = QebGetOpenGLRenderManager())
      pRenderMgr->RemoveRenderEventHandler(m_pRenderEventHandler);
    m_pRenderEventHandler->Release();
    m_pRenderEventHandler = nullptr;
  }
  m_pMovieService.Release();
}

// ---------------------------------------------------------------------------
// Start-up and shut-down
// ---------------------------------------------------------------------------

HRESULT QebTaskAppBase::Init(const DefaultQebAppInit_t& rInit) {
  // 1. Every registered class, with the log quiet. The action dispatch
  // tables are not built class by class meanwhile: switching them on again
  // builds them all in one pass over the finished class tree.
  const uint32_t uLogMask = QebGetLogMask();
  // The same mask that "/LOG:ERROR" selects. The caller's mask was saved above and is put back
  // once the classes are ready.
  QebSetLogMask(0x14);
  XActionClass::EnableDispatchTables(false);
  QebClassManager::InitialiseAllClasses();
  XActionClass::EnableDispatchTables(true);
  QebSetLogMask(uLogMask);

  // 2. The resource manager, and the graphical resource manager with its
  // pools sized from "GRM.Max*" and its cull-sort bins set up.
  Qebmo::GetInstance()->GetObject(CLSID_XResourceManager);
  if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager())
    pGrm->Initialise(TaskAppCullSort(), m_bResourceOptions ? m_ResourceOptions : nullptr);

  // 3. The data resource manager.
  m_pDataResourceManager.Attach(
      QebCreateObjectWithInterface<IXDataResourceManager>(CLSID_XDataResourceManager, IID_IXDataResourceManager));

  // 4. The task manager.
  m_pTaskManager = nullptr;
  if (IXUnknown* pObject = QebCreateObject(CLSID_TaskManager))
    m_pTaskManager = static_cast<TaskManager*>(static_cast<ITaskManager*>(pObject));
  QEB_ASSERT(m_pTaskManager);
  if (m_pTaskManager) {
    m_pTaskManager->Initialise();
    // The record's byte is only a starting value; SetSplitUpdates can change the mode later.
    m_pTaskManager->SetSplitUpdates(rInit.bSplitUpdate != 0);
    InstallTaskManagerHooks();
  }

  // 5. The timer service.
  if (m_pTaskManager) {
    // The timer is not kept in a member, unlike the input and movie services: this pointer gives
    // up its reference at the end of the block.
    QebPtr<BaseTask> pTimer;
    pTimer.Attach(CreateTask(CLSID_TimerService));
    QEB_ASSERT(pTimer);
    if (pTimer) m_pTaskManager->AddTask(pTimer.Get(), kRootTaskId);
  }

  // 6. Render manager and camera.
  Qeb3dAppBase::Init(rInit);

  // 7.
  if (m_pRenderMgr) InitRender(&rInit.renderInit, &rInit.uRenderValue, &rInit.uLastByte);

  // 8. The window-message hook.
  InstallWindowMessageHook();

  // 9. The render event handler.
  if (!m_pRenderEventHandler) {
    // Made once and kept over a repeated Init. The reference taken here is the one the destructor
    // gives back.
    m_pRenderEventHandler = new QebTaskAppBaseRenderEventHandler(this);
    m_pRenderEventHandler->AddRef();
  }
  if (XOpenGLRenderManager* pRenderMgr = QebGetOpenGLRenderManager())
    pRenderMgr->AddRenderEventHandler(m_pRenderEventHandler);
  else if (m_pRenderMgr)
    m_pRenderMgr->AddRenderEventHandler(m_pRenderEventHandler);

  // 10. The input service.
  if (m_bCreateInput) CreateInputService();
  // The result does not depend on the single steps. A manager that could not be made stays null,
  // and the methods that use it test for that.
  return 0;
}

// Needs an existing task manager: the pointer is not tested here, and Init calls this inside its
// own check.
void QebTaskAppBase::InstallTaskManagerHooks() {
  TaskManagerHooks hooks;
  hooks.pContext = this;
  hooks.pfnLockResources = &HookLock;
  hooks.pfnUnlockResources = &HookUnlock;
  hooks.pfnUpdateGraphicalResources = &HookUpdateResources;
  hooks.pfnLogicalDisplayTick = &HookLogicalDisplays;
  hooks.pfnCreateAudioManager = &HookCreateAudio;
  hooks.pfnUpdateAudioManager = &HookUpdateAudio;
  m_pTaskManager->SetHooks(hooks);
}

void QebTaskAppBase::CreateInputService() {
  QEB_ASSERT(m_pInput == 0);
  // Before Init there is no task manager, so nothing happens yet. The request survives in
  // m_bCreateInput, and the last step of Init acts on it.
  if (m_pInput || !m_pTaskManager) return;
  // CreateTask returns a reference for its caller, so Attach takes it over without adding another.
  m_pInput.Attach(CreateTask(CLSID_InputService));
  // Without an input layer the program runs without input.
  if (m_pInput) m_pTaskManager->AddTask(m_pInput.Get(), kRootTaskId);
}

// After Init, true creates the service at once. False affects later creation only and leaves a
// running service in place.
void QebTaskAppBase::SetCreateInput(bool bCreate) {
  m_bCreateInput = bCreate;
  if (bCreate) CreateInputService();
}

// Without a renderer, an installer or a window there is nothing to hook, and the program goes on.
void QebTaskAppBase::InstallWindowMessageHook() {
  XOpenGLRenderManager* pRenderMgr = m_pRenderMgr.Get();
  if (!pRenderMgr || !s_pfnWindowInstaller) return;
  if (IXUnknown* pWindow = pRenderMgr->GetRenderWindow()) s_pfnWindowInstaller(pWindow, s_pWindowInstallerContext);
}

HRESULT QebTaskAppBase::Shutdown() {
  // Tasks go first, while the managers they may still use exist. The base class follows, then the
  // graphical resources, the data resources and the network services.
  TaskManager::RemoveAllTasks();
  const HRESULT hr = Qeb3dAppBase::Shutdown();
  if (XGraphicalResourceManager* pGrm = XGraphicalResourceManager::c_pTheInstance) {
    // Frees that were put off are carried out before the manager shuts down, and its object is
    // released further below, after that shutdown.
    pGrm->FlushPendingFrees();
    pGrm->Shutdown();
  }
  if (m_pDataResourceManager) m_pDataResourceManager->Shutdown();
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XGraphicalResourceManager);
  if (m_AnalyticsManager) m_AnalyticsManager->Shutdown();
  if (m_HttpMan) m_HttpMan->Shutdown();
  // The base class's result is returned. The member pointers stay set until the destructor
  // releases them.
  return hr;
}

HRESULT QebTaskAppBase::InitRender(const XRenderInit* pInit, const uint16_t* pValue, const uint8_t* pLastByte) {
  QEB_ASSERT(pInit != 0);
  if (!pInit || !m_pRenderMgr) return E_FAIL;
  // The type is stored before OnBeforeRenderInit, which therefore finds it set while the render
  // manager is not yet initialised.
  m_uRenderManagerType = m_pRenderMgr->GetType();
  OnBeforeRenderInit();
  m_pRenderMgr->Initialise(pInit, pValue, pLastByte);
  m_pRenderMgr->SetCullSortAction(TaskAppCullSort());
  // The data resource manager is initialised after the render manager, and its result alone
  // decides what the caller gets.
  return m_pDataResourceManager ? m_pDataResourceManager->Initialise() : E_FAIL;
}

// ---------------------------------------------------------------------------
// The frame, time and pauses
// ---------------------------------------------------------------------------

HRESULT QebTaskAppBase::Update(float fStep) {
  // The task manager's own state decides which clock advances, not m_iPauseCount, because Pause
  // merely requests a pause.
  const bool bPaused = m_pTaskManager && m_pTaskManager->IsPaused();
  if (bPaused)
    m_fPausedTime += fStep;
  else
    m_fActiveTime += fStep;
  // While paused, the tasks see both clocks added together. With 10 s active, a paused step of 2 s
  // passes 12; after resuming, a step of 0.5 s passes 10.5. The paused total is kept, so the next
  // pause adds to it.
  float fTime = bPaused ? m_fActiveTime + m_fPausedTime : m_fActiveTime;
  // The address is that of a local copy, so a change made through it does not reach the two
  // clocks.
  if (m_pTaskManager) m_pTaskManager->Update(&fTime);
  if (m_AnalyticsManager) m_AnalyticsManager->Update(fStep);
  // The HTTP manager takes whole milliseconds and the fraction is dropped: 0.0166 s becomes 16.
  // Like the analytics manager, it is updated during a pause as well.
  if (m_HttpMan) m_HttpMan->Update(static_cast<int32_t>(fStep * 1000.0f));
  return 0;
}

HRESULT QebTaskAppBase::SetTime(float fTime) {
  if (m_pTaskManager) m_pTaskManager->SetTime(fTime);
  // Both clocks are set together, since the next Update computes its time from m_fActiveTime. The
  // paused total is left alone.
  m_fActiveTime = fTime;
  return 0;
}

HRESULT QebTaskAppBase::Pause() {
  // Pauses nest, and just the outermost pair reaches the task manager. Pause, Pause, Resume,
  // Resume return 0, 1, 1, 0, where 0 means that the call issued a request.
  if (m_iPauseCount++ == 0) {
    if (m_pTaskManager) m_pTaskManager->RequestPause();
    return 0;
  }
  return 1;
}

HRESULT QebTaskAppBase::Resume() {
  // A Resume without a Pause must not leave a debt that swallows the next
  // Pause.
  if (m_iPauseCount <= 0) return 1;
  if (--m_iPauseCount == 0) {
    if (m_pTaskManager) m_pTaskManager->RequestResume();
    return 0;
  }
  return 1;
}

bool QebTaskAppBase::IsPaused() const {
  // The count makes this true from the moment Pause is called, even if the task manager has not
  // acted yet. The second test covers a pause that was not requested through this object.
  return m_iPauseCount > 0 || (m_pTaskManager && m_pTaskManager->IsPaused());
}

void QebTaskAppBase::SetSplitUpdates(bool bSplit) {
  if (m_pTaskManager) m_pTaskManager->SetSplitUpdates(bSplit);
}

HRESULT QebTaskAppBase::InitDataResourceManager() {
  return m_pDataResourceManager ? m_pDataResourceManager->Initialise() : E_FAIL;
}

XGraphicalResourceManager* QebTaskAppBase::GetGraphicalResourceManager() const {
  return QebGetGraphicalResourceManager();
}

// ---------------------------------------------------------------------------
// Render and reset
// ---------------------------------------------------------------------------

HRESULT QebTaskAppBase::SetRenderFlag(bool bFlag) { return m_pRenderMgr ? m_pRenderMgr->SetTextOverlayFlag(bFlag) : E_FAIL; }

HRESULT QebTaskAppBase::ResetGraphics() {
  if (XOglApiResourceManager* pApi = XOglApiResourceManager::GetInstance()) pApi->ReleaseAll();
  return 0;
}

HRESULT QebTaskAppBase::ResetGraphicsAndInput() {
  ResetGraphics();
  // m_pInput is held as a general task, so its class is checked before the cast.
  if (m_pInput && m_pInput->GetClass()->IsKindOf(&InputService::c_class))
    static_cast<InputService*>(m_pInput.Get())->RequestReset();
  return 0;
}

// ---------------------------------------------------------------------------
// Optional services
// ---------------------------------------------------------------------------

HRESULT QebTaskAppBase::CreateAnalyticsManager(const GUID& classId, QebScript::Datum* pSettings) {
  QEB_ASSERT(!m_AnalyticsManager);
  if (m_AnalyticsManager) return E_FAIL;
  m_AnalyticsManager.Attach(QebCreateObjectWithInterface<IXAnalyticsManager>(classId, IID_IXAnalyticsManager));
  if (!m_AnalyticsManager) return E_FAIL;
  // The manager takes a reference of its own and releases it itself.
  if (pSettings) pSettings->AddRef();
  // If this fails, the manager stays in its member, and a further create call is refused.
  return m_AnalyticsManager->Initialise(pSettings);
}

HRESULT QebTaskAppBase::CreateHttpManager(QebScript::Datum* pSettings) {
  QEB_ASSERT(m_HttpMan == NULL);
  if (m_HttpMan) return E_FAIL;
  m_HttpMan.Attach(QebCreateObjectWithInterface<IXHttpManager>(CLSID_XHttpManager, IID_IXHttpManager));
  if (!m_HttpMan) return E_FAIL;
  QebPtr<QebScript::Datum> pKeep(pSettings);
  return m_HttpMan->Initialise(pSettings);
}

HRESULT QebTaskAppBase::CreateMovieService() {
  // Repeated calls succeed without making a second service, which lets InitMovies call this each
  // time.
  if (m_pMovieService) return 0;
  if (!m_pTaskManager) return E_FAIL;
  QebPtr<BaseTask> pTask;
  pTask.Attach(CreateTask(CLSID_MovieService));
  // On a wrong class the local pointer releases the task, and the member stays null.
  if (!pTask || !pTask->GetClass()->IsKindOf(&MovieService::c_class)) return E_FAIL;
  m_pMovieService = static_cast<MovieService*>(pTask.Get());
  m_pTaskManager->AddTask(m_pMovieService.Get(), kRootTaskId);
  return 0;
}

HRESULT QebTaskAppBase::InitMovies(QebScript::Datum* pSettings) {
  const HRESULT hr = CreateMovieService();
  if (FAILED(hr)) return hr;
  return m_pMovieService->StartMovieManager(pSettings);
}

HRESULT QebTaskAppBase::ShutdownMovies() {
  QEB_ASSERT(m_pMovieService);
  if (!m_pMovieService) return E_FAIL;
  // Just the movie manager is stopped. The service remains a task, so InitMovies can start a
  // manager again.
  if (m_pMovieService->GetMovieManager()) m_pMovieService->StopMovieManager();
  return 0;
}

IXAnalyticsManager* GetAnalyticsManager(bool bCreate) {
  QebAppBase* pApp = GetApp();
  // GetApp returns the plain application base, so the class test has to come before the cast. An
  // application of another kind gets null.
  if (!pApp || !pApp->GetClass() || !pApp->GetClass()->IsKindOf(&QebTaskAppBase::c_class)) return nullptr;
  auto* pTaskApp = static_cast<QebTaskAppBase*>(pApp);
  if (!pTaskApp->GetAnalyticsManagerObject() && bCreate) pTaskApp->CreateAnalyticsManager(CLSID_XAnalyticsManager, nullptr);
  return pTaskApp->GetAnalyticsManagerObject();
}

// ---------------------------------------------------------------------------
// Options
// ---------------------------------------------------------------------------

uint32_t QebTaskAppBase::ParseCommandLine(const XCmdLine& rCmdLine) {
  const uint32_t uCount = rCmdLine.GetArgCount();
  for (uint32_t i = 0; i < uCount; ++i) {
    const XString& rArg = rCmdLine.GetArg(i);
    // The first colon splits: "/W:1280" gives "/W" and "1280", and further colons stay in the
    // value. An argument without a colon is passed on with an empty value.
    const int iColon = rArg.Find(':');
    if (iColon >= 0) {
      const XString strKey = rArg.Left(static_cast<uint32_t>(iColon));
      const XString strValue = rArg.Mid(static_cast<uint32_t>(iColon) + 1);
      ParseOption(strKey.c_str(), strValue.c_str());
    } else {
      ParseOption(rArg.c_str(), "");
    }
  }
  // This counts all arguments, including those ParseOption did not recognise.
  return uCount;
}

HRESULT QebTaskAppBase::ParseOption(const char* pszKey, const char* pszValue) {
  if (!pszKey) return S_FALSE;
  if (!pszValue) pszValue = "";
  if (std::strcmp(pszKey, "/WIN") == 0) {
    m_bFullscreen = false;
  } else if (std::strcmp(pszKey, "/FS") == 0) {
    m_bFullscreen = true;
  } else if (std::strcmp(pszKey, "/W") == 0) {
    // A malformed size keeps the one there is: 0 or a negative number
    // would make a display nobody can see.
    TaskAppOptionSize(pszValue, m_iWidth);
  } else if (std::strcmp(pszKey, "/H") == 0) {
    TaskAppOptionSize(pszValue, m_iHeight);
  } else if (std::strcmp(pszKey, "/LOG") == 0) {
    // A value other than the three below, or none, leaves the mask at 0.
    uint32_t uMask = 0;
    if (std::strcmp(pszValue, "ALL") == 0)
      uMask = 0x3F;
    else if (std::strcmp(pszValue, "WARN") == 0)
      uMask = 0x36;
    else if (std::strcmp(pszValue, "ERROR") == 0)
      uMask = 0x14;
    QebSetLogMask(uMask);
  } else if (std::strcmp(pszKey, "/REFRESH") == 0) {
    m_uRefreshA = m_uRefreshB = static_cast<uint8_t>(OptionInt(pszValue));
  } else if (std::strcmp(pszKey, "/VSYNC") == 0) {
    m_uVerticalSync = static_cast<uint32_t>(OptionInt(pszValue));
  } else if (std::strcmp(pszKey, "/TEXDEBUG") == 0) {
    // The render surfaces' textures shown small over every frame.
    QebSetTextureDebug(true);
  } else {
    // S_FALSE says the key was not handled here. It is a success code, so a FAILED test does not
    // notice it; compare the value itself.
    return S_FALSE;
  }
  return 0;
}

HRESULT QebTaskAppBase::ParseConfigFile(const char* pszPath) {
  if (!pszPath) return E_POINTER;
  // Chained option files: a file that is already being read would loop.
  for (const XString& rOpen : m_ConfigChain) {
    // The names are compared as text, ignoring case. One file reached under two spellings of its
    // path is not recognised here; the depth limit below ends such a loop.
    if (sys::EqualsNoCase(rOpen.c_str(), pszPath)) {
      QEB_ASSERT(false && "option file includes itself");
      TaskAppReportOptionFile(pszPath, "it names itself through the files that name it");
      return E_FAIL;
    }
  }
  if (m_ConfigChain.size() >= kMaxConfigFileDepth) {
    QEB_ASSERT(false && "option files nested too deeply");
    TaskAppReportOptionFile(pszPath, "option files are nested too deeply");
    return E_FAIL;
  }
  // An empty chain means an outermost read, so the count starts again. It limits the total number
  // of files, which the depth limit alone would not do when one file names many others.
  if (m_ConfigChain.empty()) m_uConfigFilesRead = 0;
  if (++m_uConfigFilesRead > kMaxConfigFilesPerRead) {
    // Just the first file over the limit is reported; the rest are refused without filling the
    // log.
    if (m_uConfigFilesRead == kMaxConfigFilesPerRead + 1)
      TaskAppReportOptionFile(pszPath, "too many option files are named from one file");
    return E_FAIL;
  }

  XFile file;
  // Cleared first, so that the reason read below cannot come from an earlier open.
  sys::ClearLastDataFileFailure();
  if (FAILED(file.Open(pszPath, kOpen_Read))) {
    // The options of a file that is not there are not used; the line says
    // which file and where it was looked for.
    const sys::DataFileFailure& rWhy = sys::GetLastDataFileFailure();
    const std::string strWhy = rWhy.strPath.empty() ? std::string("it cannot be opened")
                                                    : rWhy.strPath + ": " + sys::DescribeDataFileError(rWhy.eError);
    TaskAppReportOptionFile(pszPath, strWhy.c_str());
    // The path is remembered although there is nothing to load, so a later WriteConfigFile goes to
    // that name. A missing file counts as success.
    m_ConfigFile.Reset(pszPath);
    return 0;
  }
  // The whole file, within a sane size, with two NULs after it.
  std::vector<char> text;
  char aChunk[4096];
  for (;;) {
    uint32_t uRead = 0;
    const HRESULT hr = file.Read(aChunk, sizeof(aChunk), &uRead);
    // Data is taken before the result is looked at, so bytes delivered together with a failure are
    // kept.
    if (uRead > 0) text.insert(text.end(), aChunk, aChunk + uRead);
    // Reading stops with the first chunk that passes the limit, so the buffer holds at most 4096
    // bytes more than kMaxFileSize. A file of exactly that size is accepted.
    if (FAILED(hr) || uRead == 0 || text.size() > QebConfigFile::kMaxFileSize) break;
  }
  file.Close();
  if (text.size() > QebConfigFile::kMaxFileSize) {
    QEB_ASSERT(false && "option file too large");
    TaskAppReportOptionFile(pszPath, "it is too large");
    m_ConfigFile.Reset(pszPath);
    return E_FAIL;
  }
  text.push_back(0);
  text.push_back(0);

  // Load must come first: it needs the line breaks that Normalise folds away in the same buffer. A
  // file read while another's options are being handled replaces the remembered path and lines, so
  // m_ConfigFile ends up describing the file loaded last.
  m_ConfigFile.Load(pszPath, text.data());
  QebConfigFile::Normalise(text.data());
  XCmdLine cmd;
  cmd.Parse(text.data());
  // The path is on the chain just while its options are handled, the time in which another file
  // can be opened from it. The returns above all come before this push, so push and pop stay
  // paired.
  m_ConfigChain.emplace_back(pszPath);
  ParseCommandLine(cmd);
  m_ConfigChain.pop_back();
  return 0;
}

HRESULT QebTaskAppBase::WriteConfigFile() {
  // While a hold is in force the write is noted, and the release of the last hold carries it out
  // once for all changes.
  if (m_iConfigWriteHolds > 0) {
    m_bConfigWritePending = true;
    return 0;
  }
  // Cleared before the attempt, so a failed write is not repeated by a later release.
  m_bConfigWritePending = false;
  const XString strText = m_ConfigFile.FormatFile();
  if (m_bConfigCopy) {
    // An empty copy name keeps the settings in memory. In copy mode the original option file is
    // not written.
    if (m_strConfigCopy.IsEmpty()) return S_FALSE;
    // The copy's folder is the user's: made on the first write.
    const std::string strCopy = m_strConfigCopy.c_str();
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::path(strCopy).parent_path();
    // The error code is there to prevent an exception and is not examined: a folder that could not
    // be made shows up as a failed write below.
    if (!folder.empty()) std::filesystem::create_directories(folder, error);
    std::string strWhy;
    if (!sys::WriteFileReplacing(strCopy.c_str(), {{strText.c_str(), strText.GetLength()}}, strWhy)) {
      char szLine[1024];
      std::snprintf(szLine, sizeof(szLine),
                    "The configuration could not be written to '%s' (%s): the settings stay in force for this run "
                    "and the file as it was",
                    strCopy.c_str(), strWhy.c_str());
      QebErrorCallback(30, szLine);
      return E_FAIL;
    }
    QebPrintf("QebTaskAppBase: the configuration is written to '%s'\n", strCopy.c_str());
    return 0;
  }
  // A run without a configuration file keeps its settings in memory: an
  // empty name is no file to be missing.
  if (m_ConfigFile.GetPath().IsEmpty()) return S_FALSE;
  XFile file;
  const HRESULT hr = file.Open(m_ConfigFile.GetPath().c_str(), kOpen_Write | kOpen_PassThrough);
  if (FAILED(hr)) return hr;
  uint32_t uWritten = 0;
  // Empty text skips the write and leaves uWritten at 0, which matches the length and counts as
  // success.
  const HRESULT hrWrite = strText.GetLength() ? file.Write(strText.c_str(), strText.GetLength(), &uWritten) : 0;
  file.Close();
  if (FAILED(hrWrite)) return hrWrite;
  // A write that stored fewer bytes than asked is a failure, even if the call itself succeeded.
  return uWritten == strText.GetLength() ? 0 : E_FAIL;
}

void QebTaskAppBase::LoadConfigLines(const char* pszPath, const char* pszText) {
  // This fills the line table without reading a file or applying options: ParseOption is not
  // called for these lines.
  m_ConfigFile.Load(pszPath ? pszPath : "", pszText ? pszText : "");
}

void QebTaskAppBase::SetConfigCopy(const char* pszHostPath) {
  // Copy mode stays on even for a null or empty path, in which case WriteConfigFile returns
  // S_FALSE and writes nothing.
  m_bConfigCopy = true;
  m_strConfigCopy = pszHostPath ? pszHostPath : "";
}

HRESULT QebTaskAppBase::ReleaseConfigWrites() {
  QEB_ASSERT(m_iConfigWriteHolds > 0 && "configuration writes released without a hold");
  // The count does not drop below zero, so one release too many cannot cancel a hold taken later.
  if (m_iConfigWriteHolds > 0) --m_iConfigWriteHolds;
  if (m_iConfigWriteHolds > 0 || !m_bConfigWritePending) return 0;
  return WriteConfigFile();
}

HRESULT QebTaskAppBase::SetConfigValue(const char* pszKey, const char* pszValue) {
  m_ConfigFile.SetValue(pszKey, pszValue ? pszValue : "");
  // Each change rewrites the whole file. Take a hold around a group of changes to write once.
  return WriteConfigFile();
}

HRESULT QebTaskAppBase::SetConfigFloat(const char* pszKey, float fValue) {
  XString strText;
  // This format writes six decimals: 0.5 is stored as "0.500000", and smaller differences are
  // lost.
  strText.Format("%f", static_cast<double>(fValue));
  return SetConfigValue(pszKey, strText.c_str());
}

HRESULT QebTaskAppBase::SetConfigUInt(const char* pszKey, uint32_t uValue) {
  XString strText;
  strText.Format("%u", uValue);
  return SetConfigValue(pszKey, strText.c_str());
}

HRESULT QebTaskAppBase::SetConfigInt(const char* pszKey, int32_t iValue) {
  XString strText;
  strText.Format("%i", iValue);
  return SetConfigValue(pszKey, strText.c_str());
}

// With an empty value FormatLine leaves out the colon, so the file shows the bare key.
HRESULT QebTaskAppBase::SetConfigFlag(const char* pszKey) { return SetConfigValue(pszKey, ""); }

HRESULT QebTaskAppBase::DisableConfigLine(const char* pszKey) {
  // An unknown or already disabled key returns 1, and the file is not written.
  if (!m_ConfigFile.Disable(pszKey)) return 1;
  return WriteConfigFile();
}

}  // namespace QebHelp

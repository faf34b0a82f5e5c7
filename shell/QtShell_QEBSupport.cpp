#include "shell/QtShell_QEBSupport.h"

#include <QMainWindow>
#include <QSettings>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/registry/QebRegisterAllModules.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebInitialise.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XResourceCreationRegistry.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Logging.h"

namespace {

const char* const kCallbackNames[] = {
    "CreateRootNode",
    "CreateWSLayerBG",
    "CreateWSLayerMID",
    "CreateWSLayerFG",
    "CreateDamageGeometry",
    "CreateGirderGeometry",
    "CreateWSWaterGeometryBack",
    "CreateWSWaterGeometryFront",
    "CreateCollisionGeometry",
    "CreatePostProcessGeometry",
    "CreatePPBlurHGeometry",
    "CreatePPBlurVGeometry",
    "CreatePPSepiaGeometry",
    "NinjaRopeCreate",
    "CreateBloomCombineGeometry",
    "CreateBloomLumGeometry",
    "CreateBloomBlurV",
    "CreateBloomBlurH",
};

QtShell_Logging* Logger() { return QtShell_Logging::GetInstance(); }

// The value of the first argument that starts with the prefix, or null.
const char* FindOption(const XCmdLine& cmdLine, const char* pszPrefix) {
  const size_t uLength = std::strlen(pszPrefix);
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const char* pszArg = cmdLine.GetArg(i).c_str();
    if (std::strncmp(pszArg, pszPrefix, uLength) == 0) return pszArg + uLength;
  }
  return nullptr;
}

bool HasArg(const XCmdLine& cmdLine, const char* pszArg) {
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i)
    if (cmdLine.GetArg(i) == pszArg) return true;
  return false;
}

// A size from the command line: digits only, within a sane range.
bool ParseSize(const char* pszValue, int32_t& iOut) {
  if (!pszValue || !*pszValue) return false;
  char* pEnd = nullptr;
  const long lValue = std::strtol(pszValue, &pEnd, 10);
  if (pEnd == pszValue || *pEnd != '\0' || lValue < 1 || lValue > 16384) return false;
  iOut = static_cast<int32_t>(lValue);
  return true;
}

}  // namespace

QtShell_QEBSupport::~QtShell_QEBSupport() { m_pRenderManager.Release(); }

const char* const* QtShell_QEBSupport::GetCallbackNames(uint32_t& uCount) {
  uCount = static_cast<uint32_t>(std::size(kCallbackNames));
  return kCallbackNames;
}

bool QtShell_QEBSupport::PreInitialise() {
  if (m_bPreInitialised) return true;
  QebRegisterAllModules();
  const HRESULT hr = QebInitialise();
  m_bEngineStarted = QebIsInitialised();
  if (hr != 0) {
    // A unit that did not start leaves the engine half started: nothing
    // built on it can be trusted, so the start-up stops here.
    Logger()->Log50("QtShell_QebSupport", "The engine did not start (result 0x%08X)",
                    static_cast<uint32_t>(hr));
    StopEngine();
    return false;
  }
  m_bPreInitialised = true;
  return true;
}

void QtShell_QEBSupport::StopEngine() {
  if (!m_bEngineStarted) return;
  m_pRenderManager.Release();
  QebShutdown();
  m_bEngineStarted = false;
  m_bPreInitialised = false;
}

DisplaySettings QtShell_QEBSupport::ComputeDisplaySettings(const XCmdLine& cmdLine, bool bHasGameWindow,
                                                           int32_t iWindowWidth, int32_t iWindowHeight,
                                                           bool bHasSavedState, bool bSavedFullScreen) {
  DisplaySettings settings;
  if (bHasGameWindow) {
    settings.iWidth = std::max(iWindowWidth, 1);
    settings.iHeight = std::max(iWindowHeight, 1);
    settings.bFullscreen = 1;
    if (bHasSavedState) settings.bFullscreen = bSavedFullScreen ? 1 : 0;
  } else {
    settings.iWidth = 800;
    settings.iHeight = 600;
    settings.bFullscreen = 1;
  }
  settings.uRefreshA = 60;
  settings.uRefreshB = 60;
  settings.uPixelValueA = 24;
  settings.uPixelValueB = 32;
  settings.uVerticalSync = 1;
  int32_t iValue = 0;
  if (ParseSize(FindOption(cmdLine, "/W:"), iValue)) settings.iWidth = iValue;
  if (ParseSize(FindOption(cmdLine, "/H:"), iValue)) settings.iHeight = iValue;
  if (HasArg(cmdLine, "/FS"))
    settings.bFullscreen = 1;
  else if (HasArg(cmdLine, "/WIN"))
    settings.bFullscreen = 0;
  return settings;
}

bool QtShell_QEBSupport::Initialise(XCmdLine& cmdLine) {
  if (m_bEngineRunning) return true;
  QtShell_App* pShell = QtShell_App::GetInstance();

  // 1. The render manager, on the main window.
  m_pRenderManager = nullptr;
  if (IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XOpenGLRenderManager))
    m_pRenderManager = static_cast<XOpenGLRenderManager*>(static_cast<IXRenderManager*>(pObject));
  QEB_ASSERT(m_pRenderManager != NULL);
  if (!m_pRenderManager) {
    Logger()->Log50("QtShell_QebSupport", "No render manager");
    return false;
  }
  QMainWindow* pMainWindow = pShell ? pShell->GetMainWindow() : nullptr;
  QEB_ASSERT(pMainWindow != NULL);
  if (pMainWindow) m_pRenderManager->SetWindowHandle(static_cast<uint64_t>(pMainWindow->winId()));

  // 2-3. The display mode.
  QMainWindow* pGameWindow = pShell ? pShell->GetGameWindow() : nullptr;
  bool bHasSavedState = false;
  bool bSavedFullScreen = false;
  if (pGameWindow) {
    QSettings settings;
    bHasSavedState = settings.contains(pGameWindow->objectName() + QStringLiteral("/windowState"));
    bSavedFullScreen = pGameWindow->isFullScreen();
  }
  const DisplaySettings display =
      ComputeDisplaySettings(cmdLine, pGameWindow != nullptr, pGameWindow ? pGameWindow->width() : 0,
                             pGameWindow ? pGameWindow->height() : 0, bHasSavedState, bSavedFullScreen);
  // 4.
  m_pRenderManager->SetDisplaySettings(&display);
  m_pRenderManager->InitialiseDisplay(&display);

  // 5. Storage.
  if (!__SetupStorage()) {
    Logger()->Log50("QtShell_QebSupport",
                    "QtShell_QebSupport::Initialise --> Problem setting up the storage");
    return false;
  }

  // 6-7. The named creation callbacks. The builders of these geometries are
  //      later subsystems: each reports that it cannot build yet.
  XResourceCreationRegistry& registry = XResourceCreationRegistry::GetInstance();
  for (const char* pszName : kCallbackNames) {
    const bool bNode =
        std::strcmp(pszName, "CreateRootNode") == 0 || std::strcmp(pszName, "NinjaRopeCreate") == 0;
    const HRESULT hr = registry.Register(
        bNode ? XResourceCreationRegistry::Kind::kNode : XResourceCreationRegistry::Kind::kGeometry, pszName,
        &XResourceCreationRegistry::NotBuiltCallback);
    if (FAILED(hr)) Logger()->Log30("QtShell_QebSupport", "Creation callback %s not registered", pszName);
  }

  // 8-9. Bundles and the shader library need the resource system, which is
  //      not part of this build.
  Logger()->Log20("QtShell_QebSupport", "No bundle loader in this build: start-up bundles are not loaded");

  m_bEngineRunning = true;
  return true;
}

bool QtShell_QEBSupport::__SetupStorage() {
  IXStorage* pDefault = QebGetDefaultFileSystem();
  QEB_ASSERT(pDefault && "Storage");
  if (!pDefault) return false;
  // Already a search path (a second start-up in one process): keep it.
  void* pOut = nullptr;
  if (SUCCEEDED(pDefault->QueryInterface(IID_IXMultiStorage, &pOut))) {
    static_cast<IXUnknown*>(pOut)->Release();
  } else {
    QebPtr<XMultiStorage> pSearch;
    pSearch.Attach(XMultiStorage::Create());
    if (!pSearch) {
      Logger()->Log50("QtShell_QebSupport",
                      "QtShell_QebSupport::__SetupStorage --> Problem Initialising QEB Storage");
      return false;
    }
    pSearch->AddRef();
    pSearch->AddStorage(pDefault);
    pSearch->SetWriteStorage(pDefault);
    QebSetDefaultFileSystem(pSearch.Get());
  }
  IXStorage* pStorage = QebGetDefaultFileSystem();
  // The program's data root replaces the working folder of the original.
  const std::string strRoot = QtShell::GetDataRoot();
  GameApp::SetRootPath(strRoot.c_str());
  pStorage->AddAlias("WSBundles", (strRoot + "/DataPC/Bundles").c_str(), nullptr);
  pStorage->AddAlias("WSscripts", (strRoot + "/CommonData/Scripts").c_str(), nullptr);
  return true;
}

bool QtShell_QEBSupport::Shutdown() {
  if (m_bEngineRunning) {
    if (XResourceManager* pResources = XResourceManager::c_pTheInstance) {
      pResources->Lock();
      pResources->Unlock();
    }
    XResourceCreationRegistry::GetInstance().Reset();
    m_bEngineRunning = false;
  }
  return true;
}

bool QtShell_QEBSupport::IsQuitRequested() const {
  IXApplication* pApp = QebGetApplication();
  if (!pApp) return false;
  return pApp->IsQuitRequested();
}

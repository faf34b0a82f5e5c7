// Shared pieces of the application tests: the engine classes registered
// once, and a task application on a render manager that draws nothing.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "qeb/qebhelp/QebHelpUnit.h"
#include "qeb/qebhelp/QebTaskAppBase.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xapp/XAppUnit.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xbase/XConfigDb.h"
#include "qeb/xnet/XNetUnit.h"
#include "qeb/xrm/XrmUnit.h"
#include "qeb/xs/XSUnit.h"
#include "qeb/xsanim/XSAnimUnit.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XSOglUnit.h"
#include "qeb/xmovie/XMovieUnit.h"
#include "qeb/xsound/XSoundUnit.h"

namespace apptest {

inline void RegisterClassesOnce() {
  static bool s_bDone = [] {
    QebAppRegisterClasses();
    QebSoundRegisterClasses();
    QebMovieRegisterClasses();
    XS_RegisterClasses();
    // Animated models (a bundle mesh with clips) hold a clip library.
    XSAnim_RegisterClasses();
    QebResourceRegisterClasses();
    QebZipRegisterClasses();
    QebOglRegisterClasses();
    QebRenderRegisterClasses();
    QebNetRegisterClasses();
    XCryptRegisterClasses();
    XAnalyticsRegisterClasses();
    QebAppBaseRegisterClasses();
    QebClassManager::RegisterClass(&XMultiStorage::c_class);
    QebClassManager::Start();
    return true;
  }();
  (void)s_bDone;
}

// A task application that records what the bases call, and that reads
// chained option files through its own "/CONFIG" option (as the game does).
class TestApp : public QebHelp::QebTaskAppBase {
 public:
  HRESULT OnDisplaySettingsChanged(const XDisplaySettings& rSettings) override {
    changedSettings.push_back(rSettings);
    return 0;
  }
  HRESULT ParseOption(const char* pszKey, const char* pszValue) override {
    options.emplace_back(std::string(pszKey) + "=" + pszValue);
    if (std::string(pszKey) == "/CONFIG") return ParseConfigFile(pszValue);
    return QebTaskAppBase::ParseOption(pszKey, pszValue);
  }
  HRESULT OnPostUpdate() override {
    ++iPostUpdates;
    return 0;
  }
  void FitDisplayRequest(XDisplaySettings& rRequest, const XDisplaySettings& rCurrent) override {
    if (fit) fit(rRequest, rCurrent);
  }

  std::function<void(XDisplaySettings&, const XDisplaySettings&)> fit;
  std::vector<XDisplaySettings> changedSettings;
  std::vector<std::string> options;
  int iPostUpdates = 0;
};

// An application started the way the shell starts it, on a render manager
// that draws nothing.
struct AppFixtureBase {
  void StartApp() {
    RegisterClassesOnce();
    m_pRenderManager =
        static_cast<XOpenGLRenderManager*>(static_cast<IXRenderManager*>(XOpenGLRenderManager::c_class.CreateInstance()));
    m_pApp = new TestApp;
    m_pApp->SetCreateInput(false);
    DefaultQebAppInit_t init;
    init.pszApplicationName = "Zarns test";
    init.bSplitUpdate = 1;
    init.renderInit.uValueA = 80;
    init.renderInit.m_pRenderManager = m_pRenderManager;
    init.uLastByte = 1;
    m_hrInit = m_pApp->InitApp(init);
  }
  void StopApp() {
    if (!m_pApp) return;
    m_pApp->ShutdownApp();
    delete m_pApp;
    m_pApp = nullptr;
    m_pRenderManager = nullptr;
    // The next application gets a fresh render manager.
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XOpenGLRenderManager);
  }

  TestApp* m_pApp = nullptr;
  XOpenGLRenderManager* m_pRenderManager = nullptr;
  HRESULT m_hrInit = E_FAIL;
};

// A scratch folder below the working directory, emptied for each use.
inline std::string ScratchDir(const char* pszName) {
  const std::filesystem::path dir = std::filesystem::path("apptest_scratch") / pszName;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.generic_string();
}

inline void WriteFile(const std::string& strPath, const std::string& strText) {
  std::ofstream out(strPath, std::ios::binary);
  out << strText;
}

inline std::string ReadFile(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace apptest

// A game application started the way the shell starts it, over a scratch
// data root, on a render manager that draws nothing; its log lines are
// captured. Fixtures derive from GameAppFixture, prepare their data root in
// SetUp and call StartApp; TearDown stops the application.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameState.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xsogl/XResourceCreationRegistry.h"
#include "tests/qeb/qebhelp/AppTestSupport.h"

class GameAppFixture : public ::testing::Test {
 protected:
  // A fresh data root below the scratch folder (with its Scripts folder),
  // made the application's root, with the log captured.
  void PrepareRoot(const char* pszName) {
    apptest::RegisterClassesOnce();
    m_strRoot = apptest::ScratchDir(pszName);
    std::filesystem::create_directories(m_strRoot + "/Scripts");
    GameApp::SetRootPath(m_strRoot.c_str());
    s_pLines = &m_Lines;
    GameApp::SetLogSink(&CaptureLog);
    XResourceCreationRegistry::GetInstance().Reset();
    if (GameState* pState = GameState::GetInstance()) pState->Reset();
  }
  void TearDown() override {
    StopApp();
    GameApp::SetLogSink(nullptr);
    GameApp::SetRootPath(nullptr);
    s_pLines = nullptr;
    QebHelp::SetCommandLine(nullptr);
    XDisplayManager::Shutdown();
  }

  // The game's own scene script (its passes and layers) in the data root.
  void CopyGameSceneScript() {
    const char* pszRoot = std::getenv("QEB_SOURCE_DIR");
    std::ifstream in(std::string(pszRoot ? pszRoot : ".") + "/data/Scripts/SceneScript.xss",
                     std::ios::binary);
    const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(strText.empty());
    apptest::WriteFile(m_strRoot + "/Scripts/SceneScript.xss", strText);
  }
  HRESULT StartApp(const char* pszCommandLine) {
    m_CmdLine.Parse(pszCommandLine);
    QebHelp::SetCommandLine(&m_CmdLine);
    m_pRenderManager = static_cast<XOpenGLRenderManager*>(
        static_cast<IXRenderManager*>(XOpenGLRenderManager::c_class.CreateInstance()));
    m_pApp = new GameApp;
    m_pApp->SetCreateInput(false);
    DefaultQebAppInit_t init;
    init.pszApplicationName = "Zarns P.Q.X";
    init.bSplitUpdate = 1;
    init.renderInit.uValueA = 80;
    init.renderInit.uValueB = 3500;
    init.renderInit.m_pRenderManager = m_pRenderManager;
    init.uLastByte = 1;
    return m_pApp->InitApp(init);
  }
  void StopApp() {
    if (!m_pApp) return;
    m_pApp->ShutdownApp();
    delete m_pApp;
    m_pApp = nullptr;
    m_pRenderManager = nullptr;
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XOpenGLRenderManager);
  }
  bool Logged(const char* pszText) const {
    return std::any_of(m_Lines.begin(), m_Lines.end(),
                       [pszText](const std::string& s) { return s.find(pszText) != std::string::npos; });
  }

  std::string m_strRoot;
  std::vector<std::string> m_Lines;
  XCmdLine m_CmdLine;
  GameApp* m_pApp = nullptr;
  XOpenGLRenderManager* m_pRenderManager = nullptr;

 private:
  static void CaptureLog(int32_t iLevel, const char* pszCategory, const char* pszText) {
    if (s_pLines) s_pLines->push_back(std::to_string(iLevel) + " " + pszCategory + ": " + pszText);
  }
  static inline std::vector<std::string>* s_pLines = nullptr;
};

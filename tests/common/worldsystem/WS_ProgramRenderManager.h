// The render manager as the program starts it, on a real driver (Mesa's
// llvmpipe through EGL's surfaceless platform, no X): the game display,
// the manager initialised, the program's own scene script installed, and
// the world system's programs read from the source tree and found by the
// draw action. The world system's passes drawn through the script run on
// it as they do in the program. Used by tests and benchmarks alike (no
// test framework here: failures come back with their reason).
#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "common/worldsystem/WS_RenderData.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/support/DrawActionStart.h"
#include "tests/support/EglTestContext.h"
#include "tests/support/GameDisplayRenderManager.h"
#include "tests/support/SourceData.h"

namespace wstest {

class ProgramRenderManager {
 public:
  ProgramRenderManager() = default;
  ProgramRenderManager(const ProgramRenderManager&) = delete;
  ProgramRenderManager& operator=(const ProgramRenderManager&) = delete;
  ~ProgramRenderManager() { Stop(); }

  // The context, the game display on it and the manager. False, with the
  // reason, where EGL gives no context (IsContextMissing) or a part does
  // not start. With an X display named, the context draws into a window of
  // its own on that server, as the program's window does; else off-screen.
  bool Start(std::string& rWhy, const std::string& strXDisplay = std::string()) {
    StartDrawActionOnce();
    m_pEgl = strXDisplay.empty() ? test_support::MakeEglTestContext(rWhy)
                                 : test_support::MakeEglWindowTestContext(strXDisplay, rWhy);
    if (!m_pEgl) return false;
    m_uGame = XDisplayManager::GetInstance()->Create(new XGLDisplay, "Game", m_pEgl.get(), m_pEgl.get());
    if (m_uGame == 0) {
      rWhy = "the game display was not made";
      return false;
    }
    test_support::UseSourceShaderFiles(true);
    return StartManager(rWhy);
  }
  bool IsContextMissing() const { return !m_pEgl; }
  const sys::GlEglContext* GetContext() const { return m_pEgl.get(); }
  // The manager alone, on a game display the caller made on its context.
  bool StartManager(std::string& rWhy) {
    StartDrawActionOnce();
    if (!test_support::StartRenderManager(m_pRm, rWhy)) return false;
    if (!InstallScript(ProgramScriptText(), rWhy)) return false;
    XOglDrawAction::SetProgramFinder(&WS_RenderData::FindProgram);
    return true;
  }
  // Replaces the manager's script by one parsed from the text (1280 x 720).
  bool InstallScript(const std::string& strText, std::string& rWhy) {
    auto* pScript = new SceneScript(1280, 720);
    pScript->AddRef();
    if (strText.empty() || pScript->Parse(strText.c_str()) != 0) {
      pScript->Release();
      rWhy = "the scene script does not parse";
      return false;
    }
    m_pRm->SetSceneScript(pScript);
    pScript->Release();
    m_pScript = pScript;
    return true;
  }
  static std::string ProgramScriptText() {
    std::ifstream in(test_support::SourceDataFolder() + "/Scripts/SceneScript.xss", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Everything the world made on the context goes first (the caller's
  // managers are released before this).
  void Stop() {
    StopManager();
    if (!m_pEgl) return;
    test_support::UseSourceShaderFiles(false);
    if (m_uGame != 0) XDisplayManager::GetInstance()->Destroy(m_uGame);
    m_uGame = 0;
    test_support::ReleaseEglTestContext(m_pEgl);
  }
  void StopManager() {
    if (!m_pRm) return;
    WS_RenderData::Get().Release();
    XOglDrawAction::SetProgramFinder(nullptr);
    test_support::StopRenderManager(m_pRm);
    m_pScript = nullptr;
  }

  XOpenGLRenderManager* Get() const { return m_pRm.Get(); }
  // The installed script (the manager's).
  SceneScript* GetScript() const { return m_pScript; }

 private:
  std::unique_ptr<sys::GlEglContext> m_pEgl;
  uint32_t m_uGame = 0;
  QebPtr<XOpenGLRenderManager> m_pRm;
  SceneScript* m_pScript = nullptr;
};

}  // namespace wstest

// In a fixture's SetUp: starts the manager, skipping the test (with the
// reason) where EGL gives no context and failing it where a part does not
// start.
#define WS_START_PROGRAM_RENDER_MANAGER(rm)                                                 \
  do {                                                                                      \
    std::string strWhy_;                                                                    \
    if (!(rm).Start(strWhy_)) {                                                             \
      if ((rm).IsContextMissing()) GTEST_SKIP() << "no OpenGL through EGL here: " << strWhy_; \
      FAIL() << strWhy_;                                                                    \
    }                                                                                       \
  } while (0)

// The render manager as the shell starts it: the host's "Game" display
// registered on a context the caller made, the manager made current and
// initialised on it. Stop (or the destructor) shuts the manager down and
// lets the display go; the context stays the caller's.
#pragma once

#include <string>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "sys/gl/SysGlEgl.h"

namespace test_support {

class GameDisplayRenderManager {
 public:
  GameDisplayRenderManager() = default;
  GameDisplayRenderManager(const GameDisplayRenderManager&) = delete;
  GameDisplayRenderManager& operator=(const GameDisplayRenderManager&) = delete;
  ~GameDisplayRenderManager() { Stop(); }

  // False, with the reason, when the display or the manager cannot be made.
  bool Start(sys::GlEglContext* pContext, std::string& rWhy) {
    m_uGame = XDisplayManager::GetInstance()->Create(new XGLDisplay, "Game", pContext, pContext);
    if (m_uGame == 0) {
      rWhy = "the game display was not made";
      return false;
    }
    m_pRm = new XOpenGLRenderManager;
    XOpenGLRenderManager::c_pTheInstance = m_pRm.Get();
    XRenderInit init;
    if (m_pRm->Initialise(&init, nullptr, nullptr) != 0) {
      rWhy = "the render manager did not start";
      return false;
    }
    return true;
  }
  void Stop() {
    if (m_pRm) {
      m_pRm->Shutdown();
      XOpenGLRenderManager::c_pTheInstance = nullptr;
      m_pRm = nullptr;
    }
    if (m_uGame != 0) XDisplayManager::GetInstance()->Destroy(m_uGame);
    m_uGame = 0;
  }
  XOpenGLRenderManager* Get() const { return m_pRm.Get(); }

 private:
  uint32_t m_uGame = 0;
  QebPtr<XOpenGLRenderManager> m_pRm;
};

}  // namespace test_support

// The render manager as the shell starts it: the host's "Game" display
// registered on a context the caller made, the manager made current and
// initialised on it. Stop (or the destructor) shuts the manager down and
// lets the display go; the context stays the caller's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qeb/xbase/QebPtr.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XImage.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "sys/gl/SysGlEgl.h"

namespace test_support {

// Makes the render manager the current one and initialises it on the
// current display. False, with the reason, when it does not start.
inline bool StartRenderManager(QebPtr<XOpenGLRenderManager>& rpRm, std::string& rWhy) {
  rpRm = new XOpenGLRenderManager;
  XOpenGLRenderManager::c_pTheInstance = rpRm.Get();
  XRenderInit init;
  if (rpRm->Initialise(&init, nullptr, nullptr) != 0) {
    rWhy = "the render manager did not start";
    return false;
  }
  return true;
}

// Shuts a started manager down and lets it go; nothing without one.
inline void StopRenderManager(QebPtr<XOpenGLRenderManager>& rpRm) {
  if (!rpRm) return;
  rpRm->Shutdown();
  XOpenGLRenderManager::c_pTheInstance = nullptr;
  rpRm = nullptr;
}

// The frame's pixels as RGB rows, bottom row first; empty when the window's
// picture cannot be read or is not iWidth x iHeight.
inline std::vector<uint8_t> CaptureFrameRgb(XOpenGLRenderManager* pRm, int32_t iWidth, int32_t iHeight) {
  std::vector<uint8_t> rgb;
  XImage* pWindow = pRm->CaptureScreen(nullptr);
  if (pWindow && pWindow->m_Width == iWidth && pWindow->m_Height == iHeight)
    for (int32_t y = 0; y < iHeight; ++y) {
      const uint8_t* pRow = pWindow->GetData() + y * pWindow->GetStride(0);
      rgb.insert(rgb.end(), pRow, pRow + static_cast<size_t>(iWidth) * 3);
    }
  if (pWindow) pWindow->Release();
  return rgb;
}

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
    return StartRenderManager(m_pRm, rWhy);
  }
  void Stop() {
    StopRenderManager(m_pRm);
    if (m_uGame != 0) XDisplayManager::GetInstance()->Destroy(m_uGame);
    m_uGame = 0;
  }
  XOpenGLRenderManager* Get() const { return m_pRm.Get(); }

 private:
  uint32_t m_uGame = 0;
  QebPtr<XOpenGLRenderManager> m_pRm;
};

}  // namespace test_support

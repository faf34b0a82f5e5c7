// OpenGL contexts through EGL. Off screen, on EGL's surfaceless platform
// (Mesa's EGL_MESA_platform_surfaceless): no window system or display is
// needed; the context draws into a framebuffer object of its own, which
// stands for its screen (GetDefaultFramebuffer). In a window, on EGL's X11
// platform: the context draws into the window's own buffer (framebuffer 0)
// and SwapBuffers shows it. Creating one blocks while the driver loads (tens
// of milliseconds with llvmpipe). Thread use as sys::GlContext.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sys/gl/SysGlContext.h"

namespace sys {

// One frame-buffer configuration the EGL display offers: its channel sizes
// and whether it can hold an OpenGL context's window surface.
struct EglPixelFormat {
  int32_t iConfigId = 0;
  int32_t iRedBits = 0, iGreenBits = 0, iBlueBits = 0, iAlphaBits = 0;
  int32_t iBufferBits = 0;
  int32_t iDepthBits = 0, iStencilBits = 0;
  bool bOpenGl = false;
  bool bWindow = false;
  bool bRgb = true;  // false: a luminance configuration
};

// The configurations of the surfaceless display, in EGL's order; empty, with
// the reason in strWhy, without one.
std::vector<EglPixelFormat> ListEglPixelFormats(std::string& strWhy);

class GlEglContext : public GlContext {
 public:
  // A compatibility-profile context of at least the version asked, with a
  // colour (RGBA8) and depth-stencil target of the size given (each edge
  // 1..16384). With pShare it shares objects with that context. Null, with
  // the reason in strWhy, when EGL cannot make one here.
  static std::unique_ptr<GlEglContext> Create(int32_t iMajor, int32_t iMinor, int32_t iWidth, int32_t iHeight,
                                              GlEglContext* pShare, std::string& strWhy);
  // A compatibility-profile context whose screen is a window of its own,
  // of the size given (each edge 1..16384), mapped on the first screen of
  // the X server named (null or empty: $DISPLAY), with an RGBA8 colour,
  // depth and stencil configuration that can draw into windows. Null, with
  // the reason in strWhy, when no X server answers or EGL cannot draw into
  // its windows. Such a context shares with no other.
  static std::unique_ptr<GlEglContext> CreateInWindow(int32_t iMajor, int32_t iMinor, int32_t iWidth,
                                                      int32_t iHeight, const char* pszDisplay, std::string& strWhy);
  ~GlEglContext() override;

  bool MakeCurrent() override;
  bool DoneCurrent() override;
  void* GetProcAddress(const char* pszName) override;
  void SwapBuffers() override;
  uint32_t GetDefaultFramebuffer() const override { return m_uFramebuffer; }
  bool SharesWith(const GlContext* pOther) const override;
  const char* Describe() const override { return m_strDescription.c_str(); }
  bool GetDrawableSize(int32_t& iWidth, int32_t& iHeight) const override {
    iWidth = m_iWidth;
    iHeight = m_iHeight;
    return true;
  }

  int32_t GetWidth() const { return m_iWidth; }
  int32_t GetHeight() const { return m_iHeight; }
  // True for a context drawing into a window (CreateInWindow).
  bool IsWindowed() const { return m_pSurface != nullptr; }

 private:
  GlEglContext() = default;
  // Makes the EGL context on the display and configuration given and makes
  // it current; false, with the reason, when EGL refuses.
  bool MakeContext(void* pDisplay, void* pConfig, void* pShareContext, int32_t iMajor, int32_t iMinor,
                   std::string& strWhy);
  // Reads the driver's version and renderer for Describe (the context is
  // current); pszWhere follows them.
  void ReadDescription(const char* pszWhere);
  // Makes the colour and depth-stencil target; false when the driver refuses.
  bool CreateTarget(std::string& strWhy);

  void* m_pDisplay = nullptr;  // EGLDisplay
  void* m_pContext = nullptr;  // EGLContext
  // The window's EGL surface, X connection, window and colour map (all
  // null or 0 off screen).
  void* m_pSurface = nullptr;  // EGLSurface
  void* m_pXDisplay = nullptr;  // Display*
  unsigned long m_uWindow = 0;
  unsigned long m_uColormap = 0;
  std::shared_ptr<int> m_pShareGroup;
  uint32_t m_uFramebuffer = 0;
  uint32_t m_aRenderbuffers[2] = {0, 0};
  int32_t m_iWidth = 0;
  int32_t m_iHeight = 0;
  std::string m_strDescription;
};

}  // namespace sys

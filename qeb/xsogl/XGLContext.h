// The context of an OpenGL display: the state record of XGLContextBase over
// a platform context (sys::GlContext) that belongs to the display's host
// (the game view's widget, or an off-screen EGL context). The host owns the
// platform context; this object never deletes it. Main thread only.
#pragma once

#include <cstdint>

#include "qeb/xsogl/XGLContextBase.h"

class XGLDisplay;

class XGLContext : public XGLContextBase {
 public:
  // Called after each successful activation.
  using ActivationListener = void (*)(void* pUser, XGLContext* pContext);

  XGLContext() = default;
  ~XGLContext() override;

  // Forgets the display and the listener, then the base reset.
  HRESULT Reset() override;
  int32_t DeleteNativeContext(sys::GlContext* pNative) override;
  sys::GlContext* CreateNativeContext(sys::GlContext* pDeviceContext) override;
  int32_t Activate(sys::GlContext* pDeviceContext, sys::GlContext* pNative) override;
  int32_t DoReleaseCurrent() override { return 0; }
  sys::GlContext* GetCurrentNativeContext() override;
  int32_t ShareLists(sys::GlContext* pOther) override;

  void SetActivationListener(ActivationListener pfnListener, void* pUser) {
    m_pfnListener = pfnListener;
    m_pListenerUser = pUser;
  }
  // The display of this context's id in the display manager, or null.
  XGLDisplay* GetXGLDisplay();

 private:
  XGLDisplay* m_pDisplay = nullptr;
  ActivationListener m_pfnListener = nullptr;
  void* m_pListenerUser = nullptr;
};

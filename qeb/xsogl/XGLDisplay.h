// An OpenGL display: a display of the display manager bound to a host that
// owns a platform OpenGL context (the game view's widget, or an off-screen
// EGL context). It holds the context's state record (XGLContext) and
// presents a frame by swapping the host's buffers.
//
// Initialise and Attach take the host twice, as the window and as its
// device context (both sys::GlContext*): the platform layer has one object
// for the two. Results: 0, 3 bad input, 8 the context could not be created,
// else the context's activation result.
#pragma once

#include <cstdint>

#include "qeb/xs/XDisplayBase.h"
#include "qeb/xsogl/XGLContext.h"

class XGLDisplay : public XDisplayBase {
 public:
  // Flag bit set once the context is current and initialised.
  static constexpr uint32_t kFlag_ContextReady = 0x4;

  XGLDisplay();
  ~XGLDisplay() override;

  // Forgets the host; the base reset ("Default Display", 100 x 100).
  HRESULT Reset() override;
  HRESULT Initialise(uint32_t uId, void* pWidget, void* pDeviceContext) override;
  // Attach: binds to a host again (after a display reset).
  HRESULT Reinitialise(uint32_t uId, void* pWidget, void* pDeviceContext) override {
    return Attach(uId, pWidget, pDeviceContext);
  }
  HRESULT Attach(uint32_t uId, void* pWidget, void* pDeviceContext);
  // Deletes the OpenGL names queued for deletion (the display's end of frame).
  void ReleaseResources() override { FlushDeletions(); }
  void FlushDeletions();
  // The base's projection; with the entry points set up, also the viewport.
  HRESULT SetSize(float fWidth, float fHeight) override;
  XDisplayContext* GetContext() override { return &m_Context; }
  XGLContext* GetDisplayContext() { return &m_Context; }
  bool IsLogical() const override { return false; }
  // Swaps the host's buffers; nothing without a host.
  void Present() override;
  void Reserved() override {}

  sys::GlContext* GetHWND() const { return m_hWnd; }

 private:
  XGLContext m_Context;
  sys::GlContext* m_hWnd = nullptr;
};

/*
 * Binds the engine's context record to a platform OpenGL context borrowed from the host.
 * XGLContextBase drives the calls: Create obtains the context through CreateNativeContext,
 * MakeCurrent goes through Activate, and Destroy ends in DeleteNativeContext, which frees nothing.
 * Activate also gives XGLWindows its function loader when none is installed yet, then tells the
 * listener. The display found by GetXGLDisplay is remembered until Reset.
 */
#include "qeb/xsogl/XGLContext.h"

#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlContext.h"

// The reset has to run here, while this class's overrides still exist: it reaches Destroy, which
// calls DeleteNativeContext and other functions that are pure virtual in XGLContextBase. The base
// destructor could not make those calls.
XGLContext::~XGLContext() { XGLContextBase::Reset(); }

HRESULT XGLContext::Reset() {
  m_pDisplay = nullptr;
  m_pfnListener = nullptr;
  m_pListenerUser = nullptr;
  return XGLContextBase::Reset();
}

XGLDisplay* XGLContext::GetXGLDisplay() {
  // Id 0 means that no display is bound, as after a reset. A failed lookup, or an entry that is
  // not an XGLDisplay, leaves the pointer null, so the next call searches again.
  if (!m_pDisplay && GetDisplayId() != 0) {
    if (XDisplayManager* pManager = XDisplayManager::PeekInstance())
      m_pDisplay = dynamic_cast<XGLDisplay*>(pManager->PeekEntry(static_cast<uint32_t>(GetDisplayId())));
  }
  return m_pDisplay;
}

int32_t XGLContext::DeleteNativeContext(sys::GlContext* pNative) {
  if (!pNative) {
    XGL_InternalWarn("XGLContext::__Create --> Bad Inputs");
    return 3;
  }
  // The host owns its platform context.
  return 0;
}

sys::GlContext* XGLContext::CreateNativeContext(sys::GlContext* pDeviceContext) {
  if (!pDeviceContext) {
    XGL_InternalWarn("XGLContext::__Create --> Bad Inputs");
    return nullptr;
  }
  // No new context is made: the host's own is made current and whatever the platform then reports
  // as current is returned. A null result makes XGLContextBase::Create reset and return 4.
  if (!pDeviceContext->MakeCurrent()) return nullptr;
  return GetCurrentNativeContext();
}

int32_t XGLContext::Activate(sys::GlContext* pDeviceContext, sys::GlContext* pNative) {
  if (!pNative || !pNative->MakeCurrent()) {
    XGL_InternalWarn("XGLContext::__Activate --> Cannot Make this Context the current one");
    return 5;
  }
  (void)pDeviceContext;
  // Read again at each activation, after MakeCurrent has succeeded, so a host that changes its
  // framebuffer object is followed.
  m_DefaultFramebuffer = pNative->GetDefaultFramebuffer();
  // The driver's functions come from the first context made current; a
  // driver installed beforehand (a test's) is kept.
  XGLWindows* pGL = XGLWindows::GetInstance();
  // This has to come before MakeCurrent goes on to XGLWindows::Initialise, which runs after
  // Activate returns.
  if (pGL && !pGL->GetDriverLoader()) pGL->SetDriver(&sys::GlProcLoader, pNative);
  // The listener runs inside XGLContextBase::MakeCurrent, before that method builds the
  // texture-unit records on a first activation and before it hands this record to the state cache.
  // A listener must not count on either.
  if (m_pfnListener) m_pfnListener(m_pListenerUser, this);
  return 0;
}

sys::GlContext* XGLContext::GetCurrentNativeContext() { return sys::GlGetCurrentContext(); }

int32_t XGLContext::ShareLists(sys::GlContext* pOther) {
  // Sharing is fixed when a platform context is made: here it can only be
  // confirmed.
  if (!pOther || !GetNativeContext() || !GetNativeContext()->SharesWith(pOther)) {
    XGL_InternalWarn("XGLContext::__ShareFrom --> Cannot share contexts");
    return 6;
  }
  return 0;
}

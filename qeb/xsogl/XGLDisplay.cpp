/*
 * Ties a display of the display manager to a host's OpenGL context and shows its frames.
 * Initialise or Attach stores the host, creates the context record and activates it; the ready
 * flag is set when that activation succeeds. Afterwards SetSize forwards the size to the viewport,
 * FlushDeletions clears queued names, and Present swaps the host's buffers. The host is borrowed:
 * resetting or destroying the display drops the pointer without deleting it.
 */
#include "qeb/xsogl/XGLDisplay.h"

#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XGLWindows.h"
#include "sys/gl/SysGlContext.h"

XGLDisplay::XGLDisplay() { Reset(); }

XGLDisplay::~XGLDisplay() {
  m_hWnd = nullptr;
  Reset();
  m_Context.Destroy();
}

// Only the host pointer and the base part are reset. The context record keeps its native context
// until Destroy, or until the next Create resets it.
HRESULT XGLDisplay::Reset() {
  m_hWnd = nullptr;
  return XDisplayBase::Reset();
}

HRESULT XGLDisplay::Initialise(uint32_t uId, void* pWidget, void* pDeviceContext) {
  // Id 0 is refused because the context record uses it for no display, and
  // XGLContext::GetXGLDisplay would never look it up.
  if (uId == 0) {
    XGL_InternalWarn("XGLDisplay::Initialise --> Invalid Display ID when initialising");
    return 3;
  }
  m_uId = uId;
  m_hWnd = static_cast<sys::GlContext*>(pWidget);
  QEB_ASSERT(m_hWnd != NULL);
  m_Context.Reset();
  // Any failure of Create is reported as 8 here, whereas Attach passes on the original 3 or 4.
  if (m_Context.Create(static_cast<int32_t>(uId), static_cast<sys::GlContext*>(pDeviceContext), nullptr) != 0)
    return 8;
  // Create has already tried to activate the context but does not report how that went, so the
  // call is repeated for its result.
  const int32_t iResult = m_Context.MakeCurrent();
  if (iResult == 0) m_uFlags |= kFlag_ContextReady;
  return iResult;
}

HRESULT XGLDisplay::Attach(uint32_t uId, void* pWidget, void* pDeviceContext) {
  m_hWnd = static_cast<sys::GlContext*>(pWidget);
  QEB_ASSERT(m_hWnd != NULL);
  if (!m_hWnd) return 3;
  // The host's context is made current before Create, whose reset may already release things of
  // the former context.
  m_hWnd->MakeCurrent();
  // Create resets the record first, so an activation listener set earlier is gone after this and
  // has to be set again.
  const int32_t iCreated =
      m_Context.Create(static_cast<int32_t>(uId), static_cast<sys::GlContext*>(pDeviceContext), nullptr);
  if (iCreated != 0) return iCreated;
  const int32_t iResult = m_Context.MakeCurrent();
  if (iResult == 0) m_uFlags |= kFlag_ContextReady;
  return iResult;
}

void XGLDisplay::FlushDeletions() {
  if (XGLWindows* pGL = XGLWindows::PeekInstance()) pGL->FlushDeletedObjects();
}

HRESULT XGLDisplay::SetSize(float fWidth, float fHeight) {
  const HRESULT hr = XDisplayBase::SetSize(fWidth, fHeight);
  XGLWindows* pGL = XGLWindows::PeekInstance();
  // The base keeps the size as float, but the viewport takes whole pixels, cut towards zero: a
  // width of 99.9 gives 99. Before the entry points are set up, just the base size changes.
  if (pGL && pGL->IsInitialised()) pGL->Viewport(0, 0, static_cast<int32_t>(fWidth), static_cast<int32_t>(fHeight));
  return hr;
}

void XGLDisplay::Present() {
  if (m_hWnd) m_hWnd->SwapBuffers();
}

/*
 * Gives the engine control of a Qt widget's OpenGL context. Each call goes through the widget
 * pointer, which this class holds without owning. NoteCurrent keeps the engine's record of the
 * current context in step with Qt's, and it changes only after Qt's own state has been checked.
 */
#include "shell/QtSystem_GLContext.h"

#include <QOpenGLContext>
#include <QOpenGLWidget>

bool QtSystem_GLContext::MakeCurrent() {
  if (!m_pWidget || !m_pWidget->context()) return false;
  m_pWidget->makeCurrent();
  // The widget's makeCurrent reports no result, so the outcome is checked here before the record
  // changes.
  if (QOpenGLContext::currentContext() != m_pWidget->context()) return false;
  NoteCurrent(this);
  return true;
}

bool QtSystem_GLContext::DoneCurrent() {
  if (m_pWidget && m_pWidget->context() && QOpenGLContext::currentContext() == m_pWidget->context())
    m_pWidget->doneCurrent();
  if (IsCurrent()) NoteCurrent(nullptr);
  return true;
}

void* QtSystem_GLContext::GetProcAddress(const char* pszName) {
  if (!pszName || !m_pWidget || !m_pWidget->context()) return nullptr;
  return reinterpret_cast<void*>(m_pWidget->context()->getProcAddress(pszName));
}

uint32_t QtSystem_GLContext::GetDefaultFramebuffer() const {
  return m_pWidget ? static_cast<uint32_t>(m_pWidget->defaultFramebufferObject()) : 0;
}

bool QtSystem_GLContext::GetDrawableSize(int32_t& iWidth, int32_t& iHeight) const {
  if (!m_pWidget) return false;
  const qreal dRatio = m_pWidget->devicePixelRatioF();
  // Adding 0.5 rounds to nearest: 803 at ratio 1.25 is 1003.75, giving 1004.
  iWidth = static_cast<int32_t>(m_pWidget->width() * dRatio + 0.5);
  iHeight = static_cast<int32_t>(m_pWidget->height() * dRatio + 0.5);
  return iWidth > 0 && iHeight > 0;
}

bool QtSystem_GLContext::SharesWith(const sys::GlContext* pOther) const {
  auto* p = dynamic_cast<const QtSystem_GLContext*>(pOther);
  return p && m_pWidget && p->m_pWidget && m_pWidget->context() && p->m_pWidget->context() &&
         QOpenGLContext::areSharing(m_pWidget->context(), p->m_pWidget->context());
}

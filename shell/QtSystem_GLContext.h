// The game view's OpenGL context as the engine's GL back-end sees it: the
// Qt widget's own context, made current through the widget (which also
// binds the widget's framebuffer object, Qt's stand-in for the screen).
#pragma once

#include "sys/gl/SysGlContext.h"

class QOpenGLWidget;

class QtSystem_GLContext : public sys::GlContext {
 public:
  explicit QtSystem_GLContext(QOpenGLWidget* pWidget) : m_pWidget(pWidget) {}

  bool MakeCurrent() override;
  bool DoneCurrent() override;
  void* GetProcAddress(const char* pszName) override;
  // Qt presents the widget's picture itself after each paint.
  void SwapBuffers() override {}
  uint32_t GetDefaultFramebuffer() const override;
  bool SharesWith(const sys::GlContext* pOther) const override;
  // The widget's framebuffer: its size in device pixels.
  bool GetDrawableSize(int32_t& iWidth, int32_t& iHeight) const override;
  // Records the widget's context as current after Qt made it so itself
  // (before a paint).
  void NoteMadeCurrentByQt() { NoteCurrent(this); }

 private:
  QOpenGLWidget* m_pWidget;
};

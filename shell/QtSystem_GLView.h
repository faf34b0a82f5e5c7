// The OpenGL view base: a Qt OpenGL widget with a compatibility context,
// registered with the engine's display manager as an OpenGL display
// (XGLDisplay over the widget's context) and,
// for the game, a logical display that draws through it. It counts the
// frames it paints and turns the count into frames per second every 100 ms.
#pragma once

#include <QOpenGLWidget>
#include <QTimer>
#include <cstdint>
#include <memory>

class QtSystem_GLContext;
class XDisplayManager;

class QtSystem_GLView : public QOpenGLWidget {
  Q_OBJECT

 public:
  QtSystem_GLView(const QString& objectName, QWidget* pParent);
  ~QtSystem_GLView() override;

  // The surface format of every view: the driver's highest compatibility
  // profile (4.5 on Mesa; the renderer uses client arrays, quads and the
  // clamp and alpha formats).
  static QSurfaceFormat DefaultFormat();

  // Registers the view's physical display under the name; its index.
  int32_t CreateDisplay(const char* pszName);
  // Registers a logical display that draws through the named display.
  int32_t CreateGameDisplay(const char* pszName, const char* pszSharedDisplayName);
  int32_t GetDisplayId() const { return m_iDisplay; }
  int32_t GetLogicalDisplayId() const { return m_iLogicalDisplay; }
  XDisplayManager* GetDisplayManager() const { return m_pDisplayManager; }
  float GetFramesPerSecond() const { return m_fFramesPerSecond; }
  uint32_t GetFrameCounter() const { return m_uFrameCounter; }

  virtual void OnMinimised();
  virtual void OnMaximised();
  void Refresh(bool bModified);
  // Qt has used the context between frames (compositing the widget): the
  // engine's state cache sends its whole state again and forgets the
  // bindings, so that record and driver agree before the engine draws.
  void ResyncGlState();
  // Puts the picture of the view's framebuffer on its window at once: the
  // widget's context, made current on the window, copies the framebuffer
  // into the window's back buffer and swaps it. This is what Qt's own
  // composition after a paint shows (the view covers the window), without
  // its full-window passes and its read of the window's other widgets,
  // which on a software rasteriser cost more than a light frame. Refused
  // (false, nothing done) while the window is not exposed, cannot be drawn
  // on with OpenGL or shows more than the view; Qt's paint presents then.
  // The context is current on the view again afterwards, its framebuffer
  // bindings, scissor test, colour mask and clear colour as they were.
  bool PresentToWindow();
  // The checks of PresentToWindow that need no context: the window is
  // exposed, can be drawn on with OpenGL, and shows the view alone.
  bool CanPresentToWindow() const;

 public slots:
  void UpdateFPS();

 protected:
  void initializeGL() override;
  void paintGL() override;

  XDisplayManager* m_pDisplayManager = nullptr;
  int32_t m_iDisplay = -1;
  int32_t m_iLogicalDisplay = -1;
  bool m_bInPaint = false;
  float m_fFramesPerSecond = 0.0f;
  QTimer* m_pFrameRateTimer = nullptr;
  uint32_t m_uFrameCounter = 0;
  std::unique_ptr<QtSystem_GLContext> m_pGlContext;
};

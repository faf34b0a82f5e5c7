// The OpenGL view base: a Qt OpenGL widget with a compatibility context,
// registered with the engine's display manager as a physical display and,
// for the game, a logical display that draws through it. It counts the
// frames it paints and turns the count into frames per second every 100 ms.
#pragma once

#include <QOpenGLWidget>
#include <QTimer>
#include <cstdint>

class XDisplayManager;

class QtSystem_GLView : public QOpenGLWidget {
  Q_OBJECT

 public:
  QtSystem_GLView(const QString& objectName, QWidget* pParent);
  ~QtSystem_GLView() override;

  // The surface format of every view: OpenGL 2.1 compatibility profile.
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
};

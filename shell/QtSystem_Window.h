// The main-window base of the shell: holds one OpenGL view as its central
// widget, forwards mouse buttons and the wheel to the engine's input
// service, keeps the mouse inside the window in the game run mode (a mouse
// grab stands for the cursor clip of other platforms), drives the mouse's
// pointer and relative (mouse look) modes once per frame, keeps its
// geometry and state in QSettings and tells the engine application when it
// is closed.
#pragma once

#include <QMainWindow>
#include <cstdint>

#include "game/input/RawInputTranslator.h"

class QtSystem_GLView;

class QtSystem_Window : public QMainWindow {
 public:
  explicit QtSystem_Window(QWidget* pParent = nullptr);
  ~QtSystem_Window() override;

  // Makes the view the central widget (re-parenting a view of another
  // parent, which is reported). False for a null view.
  bool SetGLView(QtSystem_GLView* pGLView);
  QtSystem_GLView* GetGLView() const { return m_pGLView; }
  // Restores the stored geometry and window state (when the shell keeps
  // them). Always true.
  virtual bool RestoreWindowSettings();
  // Once per game frame: keeps the mouse captured and sends its motion.
  void UpdateMouse();
  // Grabs the mouse and the keyboard focus (game run mode only), or lets
  // the mouse go.
  void CaptureMouse(bool bCapture);
  bool IsMouseInputArmed() const { return m_bMouseInputArmed; }

  // Whether relative mouse mode applies (a match runs and no pointer is
  // shown); installed by the game. Absent: pointer mode.
  using RelativeModeQuery = bool (*)();
  static void SetRelativeModeQuery(RelativeModeQuery pfnQuery);
  // The widget whose area the mouse is measured in.
  QWidget* MouseReference();
  // Whether the mouse moves the pointer now (else its motion is relative,
  // measured from the view's centre).
  static bool IsPointerMode();
  // The pointer's sizes for the input translator: the GUI's area over the
  // pixels of the view the pointer's positions are measured in (as the
  // last frame found it; the GUI's own area while no frame has).
  static RawInputTranslator::Sizes PointerSizes();
  // The pixels the pointer is measured in for a run whose view is never
  // read for a pointer (off screen): the game display's own size, so that a
  // scripted mouse move covers the GUI as it does in a window of that size.
  static void SetPointerArea(int iWidth, int iHeight);

  // Writes the geometry and window state keys (when the shell keeps them).
  void SaveWindowSettings(bool bSync);
  // Whether this window reads and writes the stored geometry and state:
  // when the shell keeps them and the window is not set apart from them.
  // A window nobody sees (a run without a display) is set apart: its size
  // is the screen's and the command line's alone, and it leaves the user's
  // window as it was.
  bool RemembersGeometry() const;
  void SetRemembersGeometry(bool bRemembers) { m_bRemembersGeometry = bRemembers; }

 protected:
  void mousePressEvent(QMouseEvent* pEvent) override;
  void mouseReleaseEvent(QMouseEvent* pEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
  void wheelEvent(QWheelEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;
  void keyReleaseEvent(QKeyEvent* pEvent) override;
  void moveEvent(QMoveEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;
  void closeEvent(QCloseEvent* pEvent) override;
  void changeEvent(QEvent* pEvent) override;

  QtSystem_GLView* m_pGLView = nullptr;
  bool m_bMouseInputArmed = true;
  bool m_bRemembersGeometry = true;
};

// Whether the shell keeps window geometry (its remember flag; true without
// a run-mode object), and whether it runs the game mode.
bool QtSystem_RememberGeometry();
bool QtSystem_IsGameMode();

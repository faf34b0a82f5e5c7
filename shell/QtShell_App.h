// The shell application: brings up Qt, the run mode's windows, the engine
// and the game, and polls the engine application's quit request from a
// zero-interval timer on every pass of Qt's event loop.
//
// In this build the game window, the engine support and the game
// application are not part of the shell yet: the game run mode starts Qt and
// the command line, finds no game to run and leaves the event loop on the
// first timer pass. The editor and baker run modes report that they are not
// built and fail start-up.
#pragma once

#include <QBasicTimer>
#include <QObject>

class QApplication;
class QCursor;
class QTimerEvent;
class QEvent;
class XCmdLine;

class QtShell_App : public QObject {
  Q_OBJECT

 public:
  // The engine application's quit request; answers false while there is no
  // application to ask.
  using QuitQuery = bool (*)();
  static void SetQuitQuery(QuitQuery pfnQuery);
  static bool IsQuitRequested();

  static QtShell_App* GetInstance();
  // The instance if it exists (no creation).
  static QtShell_App* PeekInstance() { return s_pTheInstance; }
  static void DestroyInstance();

  bool Initialise(XCmdLine& cmdLine);
  bool IsShellReady() const { return m_bShellReady; }
  QApplication* GetQtApp() const { return m_pQtApp; }
  // Shows the critical-failure box when a QApplication exists.
  bool ShowCriticalFailure();
  // Number of times Shutdown has run.
  int GetShutdownCount() const { return m_ShutdownCount; }

  // Chooses Qt's platform: the one the environment names, otherwise the
  // offscreen platform when there is no display.
  static const char* ChooseQtPlatform();

 public slots:
  void Shutdown();

 protected:
  void timerEvent(QTimerEvent* pEvent) override;
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  QtShell_App() = default;
  ~QtShell_App() override;

  bool __InitSystem(XCmdLine& cmdLine);
  bool __InitGame(XCmdLine& cmdLine);
  bool __InitEditor(XCmdLine& cmdLine);
  bool __InitBaker(XCmdLine& cmdLine);

  static inline QtShell_App* s_pTheInstance = nullptr;

  QApplication* m_pQtApp = nullptr;
  QBasicTimer m_Timer;
  QCursor* m_pBlankCursor = nullptr;
  bool m_bGameRunning = false;
  bool m_bShellReady = false;
  int m_ShutdownCount = 0;
};

// The program entry's work; answers the process exit code (non-zero when
// start-up fails).
int QtShell_Main(int argc, char** argv);

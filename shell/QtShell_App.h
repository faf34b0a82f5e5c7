// The shell application: brings up Qt, the run mode's windows, the engine
// and the game, and polls the engine application's quit request from a
// zero-interval timer on every pass of Qt's event loop.
//
// The game run mode shows the game window with its OpenGL view, whose
// paints run the game's frames. Without a display (Qt's offscreen
// platform) the window has no view and a frame timer of the shell runs the
// frames instead. "/QUITAFTER:<seconds>" bounds a run: when the time is up
// the game is asked to exit. The editor run modes set up the editor part
// after the game; the baker run mode reports that it is not built and
// fails start-up.
#pragma once

#include <string>
#include <vector>

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <memory>

#include "shell/QtShell_Editor.h"
#include "shell/QtShell_Game.h"
#include "shell/QtShell_ModelUpload.h"
#include "shell/QtShell_QEBSupport.h"

class QApplication;
class QCursor;
class QMainWindow;
class QebWindowHookFilter;
class QTimerEvent;
class QEvent;
class XCmdLine;
class XDisplayManager;

namespace sys {
class GlEglContext;
}

class QtShell_App : public QObject {
  Q_OBJECT

 public:
  // The engine application's quit request; answers false while there is no
  // application to ask.
  using QuitQuery = bool (*)();
  static void SetQuitQuery(QuitQuery pfnQuery);
  static bool IsQuitRequested();

  // Makes the editor window for the editor part (the program installs the
  // editor's; without one the editor run modes show no window).
  using EditorWindowFactory = QMainWindow* (*)(QtShell_Editor& editor);
  static void SetEditorWindowFactory(EditorWindowFactory pfnFactory) { s_pfnEditorWindowFactory = pfnFactory; }
  // The editor's shut-down of the world tools, run once its window is gone.
  using EditorWorldShutdown = void (*)();
  static void SetEditorWorldShutdown(EditorWorldShutdown pfnShutdown) { s_pfnEditorWorldShutdown = pfnShutdown; }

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
  // offscreen platform when there is no display. An X display that is
  // named (by DISPLAY, for Qt's choice or "xcb") but cannot be opened also
  // gives the offscreen platform, with the reason in *pWarning.
  static const char* ChooseQtPlatform(std::string* pWarning = nullptr);

  QMainWindow* GetMainWindow() const { return m_pMainWindow; }
  QMainWindow* GetGameWindow() const { return m_pGameWindow; }
  QMainWindow* GetEditorWindow() const { return m_pEditorWindow; }
  QtShell_QEBSupport& GetQebSupport() { return m_QebSupport; }
  QtShell_Game& GetGame() { return m_Game; }
  // The editor part: set up in the two editor run modes only.
  QtShell_Editor& GetEditor() { return m_Editor; }
  // Whether the game's frames are driven by the shell's timer (no view).
  bool IsHeadless() const { return m_bHeadless; }
  // One game frame (the view's paint or the shell's frame timer).
  bool RunGameFrame();
  // The frame timer's frame: run as the view's paint runs its own, with
  // the game display current (outside game mode only during the frame).
  bool RunOffscreenFrame();
  // Chooses the application's cursor; see the source for the rules.
  void UpdateCursor(bool bWantGameCursor);
  bool IsGameCursorShown() const { return m_bGameCursorShown; }
  // Whether modal boxes can be shown (a display, and the shell is ready).
  bool CanShowDialogs() const;
  // The run's time limit in seconds (0: none).
  double GetQuitAfterSeconds() const { return m_dQuitAfter; }
  // Whether the game ended on a fatal error.
  bool HadFatalError() const { return m_bFatalError; }
  // The stop signal (SIGINT, SIGTERM) that ended the run, or 0.
  int GetStopSignal() const { return m_iStopSignal; }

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
  // The "Game" display of a run without a window system: OpenGL off screen.
  // Its surface takes the size of the display mode the start chooses.
  void CreateOffscreenDisplay(XDisplayManager* pDisplays, const XCmdLine& cmdLine);
  // The editor window's construction and Initialise (before the engine),
  // then the rest of its start-up and the editor's world tools (after).
  bool __CreateEditorWindow();
  bool __InitEditor(XCmdLine& cmdLine);
  // A picture of the editor window in a PNG file; false without a window
  // or when the file cannot be written.
  bool WriteEditorPicture(const std::string& strPath);
  // Hands each random landscape preview picture to its file (option
  // "/RANDOMPREVIEWPICTURE:").
  void WatchRandomPreview();
  bool __InitBaker(XCmdLine& cmdLine);

  static inline QtShell_App* s_pTheInstance = nullptr;
  static inline EditorWindowFactory s_pfnEditorWindowFactory = nullptr;
  static inline EditorWorldShutdown s_pfnEditorWorldShutdown = nullptr;

  QApplication* m_pQtApp = nullptr;
  QBasicTimer m_Timer;
  QBasicTimer m_FrameTimer;  // frames without a view
  QElapsedTimer m_RunClock;
  QMainWindow* m_pGameWindow = nullptr;
  QMainWindow* m_pEditorWindow = nullptr;  // owned; the editor run modes only
  QMainWindow* m_pMainWindow = nullptr;
  QebWindowHookFilter* m_pWindowHook = nullptr;
  QtShell_QEBSupport m_QebSupport;
  QtShell_Game m_Game;
  QtShell_Editor m_Editor;
  bool m_bEditorScriptDone = false;  // "/SAVEWORLD:" saved: the run ends
  bool m_bEditorScripted = false;  // the editor's file commands were scripted on the command line
  QCursor* m_pBlankCursor = nullptr;
  QCursor* m_pGameCursor = nullptr;
  bool m_bCursorPushed = false;
  bool m_bGameCursorShown = false;
  bool m_bShellReady = false;
  bool m_bHeadless = false;
  bool m_bExitRequested = false;
  bool m_bFatalError = false;
  double m_dQuitAfter = 0.0;
  double m_dScreenshotAfter = 0.0;  // "/SCREENSHOTAFTER:", 0 none
  bool m_bDrawHeadless = false;      // "/DRAWHEADLESS": a headless run draws every frame
  bool m_bFixedStep = false;         // "/FIXEDSTEP": one logic tick a frame
  std::vector<uint32_t> m_ScreenshotTicks;  // "/SCREENSHOTTICKS:", sorted
  uint32_t m_uDrawnBeforeShots = 0;          // "/DRAWNBEFORESHOTS:", 0 every frame
  bool m_bUndrawnAfterShots = false;         // "/UNDRAWNAFTERSHOTS": none after the last listed shot
  bool m_bUnseenFrames = false;              // "/UNSEENFRAMES": a window's frames draw nothing
  bool m_bQuitAfterShots = false;            // "/QUITAFTERSHOTS": the run ends with its last listed shot
  std::vector<uint32_t> m_FullScreenToggleTicks;  // "/TOGGLEFULLSCREENTICKS:", sorted
  // "/RANDOMPREVIEWPICTURE:<file>": each random landscape's preview picture
  // is written to that PNG file.
  std::string m_strRandomPreviewPicture;
  QtShell_ModelUpload m_ModelUpload;         // "/UPLOADMODEL:<name>"
  std::vector<uint32_t> m_ScreenshotFrames;  // "/SCREENSHOTFRAMES:", sorted
  int m_iStopSignal = 0;
  int m_ShutdownCount = 0;
  // Without a display the game's OpenGL display draws off screen, into
  // this EGL context (null when EGL cannot make one here).
  std::unique_ptr<sys::GlEglContext> m_pOffscreenGl;
};

// The program entry's work; answers the process exit code (non-zero when
// start-up fails).
int QtShell_Main(int argc, char** argv);

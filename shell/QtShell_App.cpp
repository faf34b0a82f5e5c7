#include "shell/QtShell_App.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QTimerEvent>
#include <QtGlobal>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "common/ui/cVI2_2DTextEntry.h"
#include "common/worldsystem/WS_RandomGenerator.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameFlow.h"
#include "game/input/RawInputTranslator.h"
#include "game/render/FadeMan.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebErrorCallback.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XRandom.h"
#include "qeb/xmovie/XMovieBlackBoxPC.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XDisplaySettings.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "qeb/xspx/EmitterState.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtShell_SettingsFile.h"
#include "shell/QtShell_WindowHook.h"
#include "shell/QtSystem_GameView.h"
#include "shell/QtSystem_GameWindow.h"
#include "shell/QtSystem_ViewDisplay.h"
#include "sys/base/SysLocale.h"
#include "sys/base/SysSignal.h"
#include "sys/base/SysThread.h"
#include "sys/display/SysDisplay.h"
#include "sys/gl/SysGlEgl.h"

namespace {

QtShell_App::QuitQuery g_pfnQuitQuery = nullptr;
// Qt keeps pointers to the argument count and vector for the application's life.
int g_QtArgc = 1;
char g_szAppName[] = "Appname";
char* g_QtArgv[] = {g_szAppName, nullptr};
// How far a headless frame advances the game; one tick a frame where
// frames must be repeatable ("/FIXEDSTEP", implied by "/SCREENSHOTTICKS:" and
// "/SCREENSHOTFRAMES:").
constexpr int kHeadlessTicksPerFrame = 8;
// How often a game or editor window on the wall clock looks at its time
// limit, a stop signal and a quit asked for.
constexpr int kWindowChecksMs = 10;
int g_iTicksPerFrame = kHeadlessTicksPerFrame;
constexpr uint32_t kFixedStepParticleSeed = 1;
// The graphical generator's seed on repeatable frames (it is seeded from the
// clock otherwise).
constexpr uint32_t kFixedStepGraphicalSeed = 1;

// A headless run's engine time: the wall clock when the fixed step began
// plus the game time its frames have stepped since, so that the boot's
// waits (the bundle deadline) last as many frames as in a watched run
// rather than as many wall-clock seconds.
// Once the game goes, the clock runs on from where it stood at the wall
// clock's pace (it never steps back, so no deadline taken from it moves
// further away).
const GameApp* g_pHeadlessApp = nullptr;
uint32_t g_uHeadlessStartMs = 0;     // the clock when the count began
uint32_t g_uHeadlessStartFrame = 0;  // the app's frame count then
uint32_t g_uDetachedWallMs = 0;      // the wall clock when the game went

uint32_t HeadlessClockMs() {
  if (g_pHeadlessApp == nullptr)
    return g_uHeadlessStartMs + (static_cast<uint32_t>(QebGetTimeMs()) - g_uDetachedWallMs);
  const uint64_t uFrames = g_pHeadlessApp->GetFrameCount() - g_uHeadlessStartFrame;
  return g_uHeadlessStartMs + static_cast<uint32_t>(uFrames * static_cast<uint32_t>(g_iTicksPerFrame) * 1000u / 60u);
}

// The screen fades' clock on that time: seconds since the fixed step
// began, so a fade lasts as many frames as its ticks.
uint32_t g_uFadeClockStartMs = 0;
float FadeClockSeconds() { return static_cast<float>(HeadlessClockMs() - g_uFadeClockStartMs) / 1000.0f; }
// What moves with the frames on repeatable frames (the water's waves, the
// meshes' clips, the caret, a movie) counts the frames' time from a fixed
// origin, never from the wall clock's reading when the fixed step began:
// that reading is how long the boot took, which differs from run to run, and
// a wave's phase or a float's rounding taken from it would too. The origin
// is a second in, so the count is never 0 once running.
constexpr uint32_t kFramesClockOriginMs = 1000;
uint32_t FramesClockMs() { return kFramesClockOriginMs + (HeadlessClockMs() - g_uFadeClockStartMs); }
float FixedStepClockSeconds() { return static_cast<float>(FramesClockMs()) / 1000.0f; }

void DetachHeadlessClock() {
  if (g_pHeadlessApp == nullptr) return;
  g_uHeadlessStartMs = HeadlessClockMs();
  g_uDetachedWallMs = static_cast<uint32_t>(QebGetTimeMs());
  g_pHeadlessApp = nullptr;
}

}  // namespace

void QtShell_App::SetQuitQuery(QuitQuery pfnQuery) { g_pfnQuitQuery = pfnQuery; }
bool QtShell_App::IsQuitRequested() { return g_pfnQuitQuery != nullptr && g_pfnQuitQuery(); }

const char* QtShell_App::ChooseQtPlatform(std::string* pWarning) {
  const char* named = std::getenv("QT_QPA_PLATFORM");
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const bool bX11Named = x11 && *x11;
  // Qt's X platform aborts the process when its display cannot be opened:
  // that is asked first, and the program runs without a window instead.
  const bool bWantsX11 = (named && *named) ? std::strcmp(named, "xcb") == 0 : (bX11Named && !(wayland && *wayland));
  if (bWantsX11) {
    std::string strWhy;
    if (!bX11Named) {
      strWhy = "DISPLAY is not set";
    } else if (sys::CanOpenX11Display(x11, strWhy)) {
      return (named && *named) ? named : nullptr;
    }
    if (pWarning)
      *pWarning = std::string("The display \"") + (x11 ? x11 : "") + "\" cannot be used (" + strWhy +
                  "): the game runs on the offscreen platform, without a window";
    return "offscreen";
  }
  if (named && *named) return named;
  if (bX11Named || (wayland && *wayland)) return nullptr;  // Qt's own choice
  return "offscreen";
}

QtShell_App* QtShell_App::GetInstance() {
  if (s_pTheInstance == nullptr) s_pTheInstance = new QtShell_App;
  QEB_ASSERT(s_pTheInstance != NULL);
  return s_pTheInstance;
}

void QtShell_App::DestroyInstance() {
  delete s_pTheInstance;
  s_pTheInstance = nullptr;
}

QtShell_App::~QtShell_App() {
  m_bShellReady = false;
  m_Timer.stop();
  m_FrameTimer.stop();
  delete m_pGameCursor;
  m_pGameCursor = nullptr;
  if (m_bCursorPushed && m_pQtApp) QApplication::restoreOverrideCursor();
  // The editor's window and world tools go first: they sit on the game's.
  if (m_pMainWindow == m_pEditorWindow) m_pMainWindow = nullptr;
  const bool bHadEditorWindow = m_pEditorWindow != nullptr;
  delete m_pEditorWindow;
  m_pEditorWindow = nullptr;
  if (bHadEditorWindow && s_pfnEditorWorldShutdown) s_pfnEditorWorldShutdown();
  m_Editor.Shutdown();
  // The game goes before the windows and the engine beneath it.
  DetachHeadlessClock();
  m_Game.Shutdown();
  m_QebSupport.Shutdown();
  if (m_pGameWindow && !m_bHeadless) RawInputTranslator::SetSizeQuery(nullptr);
  delete m_pGameWindow;
  m_pGameWindow = nullptr;
  m_pMainWindow = nullptr;
  XDisplayManager::Shutdown();
  if (m_pOffscreenGl) {
    XGLWindows* pGL = XGLWindows::PeekInstance();
    if (pGL && pGL->GetDriverUser() == m_pOffscreenGl.get()) {
      pGL->SetContext(nullptr);
      pGL->SetDriver(nullptr, nullptr);
    }
    m_pOffscreenGl.reset();
  }
  m_QebSupport.StopEngine();
  delete m_pBlankCursor;
  m_pBlankCursor = nullptr;
  delete m_pQtApp;
  m_pQtApp = nullptr;
  QtShell_CmdLine::DestroyInstance();
}

bool QtShell_App::Initialise(XCmdLine& cmdLine) {
  if (!__InitSystem(cmdLine)) {
    QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem Initialising the System");
    return false;
  }
  const QtShell_CmdLine::RunMode eMode = QtShell_CmdLine::GetInstance()->GetRunMode();
  const bool bEditor = eMode == QtShell_CmdLine::EDITOR_MODE || eMode == QtShell_CmdLine::USER_EDITOR;
  if (bEditor && !__CreateEditorWindow()) {
    QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem Initialising the Editor");
    return false;
  }
  if (!__InitGame(cmdLine)) {
    QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem Initialising the Game");
    return false;
  }
  // A scripted keyboard, for runs with nobody at the keyboard.
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const char* pszArg = cmdLine.GetArg(i).c_str();
    if (std::strncmp(pszArg, "/KEYSCRIPT:", 11) == 0 && !m_Game.LoadKeyScript(pszArg + 11)) return false;
    if (std::strncmp(pszArg, "/FRONTENDKEYS:", 14) == 0 && !m_Game.LoadFrontEndKeyScript(pszArg + 14)) return false;
  }
  if (bEditor) {
    if (!__InitEditor(cmdLine)) {
      QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem Initialising the Editor");
      return false;
    }
  }
  if (eMode == QtShell_CmdLine::BAKER_MODE) {
    if (!__InitBaker(cmdLine)) {
      QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem Initialising the Baker");
      return false;
    }
  }
  m_pBlankCursor = new QCursor(Qt::BlankCursor);
  m_bShellReady = true;
  m_RunClock.start();
  // The run's screenshot counts from here, as its time limit does.
  if (m_dScreenshotAfter > 0.0) m_Game.GetScreenshots().ScheduleAfter(m_dScreenshotAfter);
  if (!m_ScreenshotTicks.empty()) m_Game.GetScreenshots().ScheduleTicks(m_ScreenshotTicks);
  m_Game.SetDrawnBeforeShots(m_uDrawnBeforeShots);
  m_Game.SetUndrawnAfterShots(m_bUndrawnAfterShots);
  m_Game.SetUnseenWindowFrames(m_bUnseenFrames);
  if (!m_ScreenshotFrames.empty()) m_Game.GetScreenshots().ScheduleFrames(m_ScreenshotFrames);
  if (!m_FullScreenToggleTicks.empty()) m_Game.ScheduleFullScreenToggles(m_FullScreenToggleTicks);
  // After the key scripts (loaded above) and the listed shots: it needs to
  // know whether any picture is listed.
  m_Game.SetQuitAfterShots(m_bQuitAfterShots);
  WatchRandomPreview();
  // Repeatable pictures need repeatable frames: one logic tick a frame, the
  // frame's graphical time the ticks over 60, and the boot's waits counted
  // in frames, in a window as off screen.
  const bool bFixedStep = m_bFixedStep || !m_ScreenshotTicks.empty() || !m_ScreenshotFrames.empty();
  if ((m_bHeadless || bFixedStep) && m_Game.IsInitialised()) {
    // Nobody watches a headless run: each frame advances the game by a
    // fixed eight logic ticks, frame after frame, as fast as the machine
    // allows. The logic is the same tick for tick as a watched run's; only
    // the wall clock differs (and a frame's cost is shared by its ticks).
    g_iTicksPerFrame = bFixedStep ? 1 : kHeadlessTicksPerFrame;
    // The particles' own random stream and the graphical generator (a
    // tracer's length and speed, a random sound's pick) are seeded from the
    // clock unless told otherwise; repeatable frames need both to start the
    // same way each run.
    if (bFixedStep) {
      EmitterRnd::Seed(kFixedStepParticleSeed);
      if (TaskManager* pTasks = TaskManager::GetInstance()) {
        XRandom graphical;
        graphical.Seed(kFixedStepGraphicalSeed);
        pTasks->SetGraphicalRandomState(&graphical);
      }
    }
    m_Game.SetRepeatableFrames(bFixedStep);
    WS_RandomGenerator::SetGenerationsAwaited(bFixedStep);
    if (GameApp* pApp = m_Game.GetGameApp()) {
      pApp->SetFixedStep(static_cast<float>(g_iTicksPerFrame) / 60.0f);
      g_pHeadlessApp = pApp;
      g_uHeadlessStartMs = static_cast<uint32_t>(QebGetTimeMs());
      g_uHeadlessStartFrame = pApp->GetFrameCount();
      GameFlow::SetClockMs(&HeadlessClockMs);
      g_uFadeClockStartMs = HeadlessClockMs();
      FadeMan::SetClock(&FadeClockSeconds);
      // What else moves with the wall clock while drawn (the text entry's
      // caret, the water's waves, a movie's time and so its subtitles)
      // moves with the frames' time on repeatable frames.
      if (bFixedStep) {
        cVI2_2DTextEntry::SetClock(&FixedStepClockSeconds);
        XMovieBlackBoxPC::SetClock(&FixedStepClockSeconds);
        // The meshes' own clips (the turn arrow's bob, the aim box's spin)
        // step by the frames' time too, not by how long a frame took.
        if (XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager()) pGrm->SetClock(&FixedStepClockSeconds);
        // The editor's waves step by its own view's frames (set with the
        // editor); the game's frames do not draw it.
        XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
        if (pRenderManager != nullptr && !bEditor) pRenderManager->SetWaveClock(&FramesClockMs);
      }
    }
    if (g_iTicksPerFrame > 1) m_Game.DeliverMatchLinesBetweenTicks();
    if (m_bHeadless) {
      m_Game.SetHeadless(true, m_bDrawHeadless);
      m_FrameTimer.start(0, this);
      QtShell_Logging::GetInstance()->Log20("QtShell_App",
                                            "Headless: the game runs %d logic tick(s) a frame as fast as it can",
                                            g_iTicksPerFrame);
    } else {
      QtShell_Logging::GetInstance()->Log20("QtShell_App", "Fixed step: every frame runs one logic tick");
    }
  } else if (bEditor || m_Game.IsInitialised()) {
    // A game window on the wall clock, or the editor's: the view paces its
    // frames at the display's rate and the event loop sleeps between them.
    // The time limit, a stop signal, a quit asked for (and in the editor
    // its publishing step) are looked at every kWindowChecksMs, well within
    // a frame's time; at 0 ms the loop would never sleep, and take a whole
    // processor from the window's frames.
    m_Timer.start(kWindowChecksMs, this);
  }
  return true;
}

bool QtShell_App::__InitSystem(XCmdLine& cmdLine) {
  QtShell_CmdLine::Create(cmdLine);
  QEB_ASSERT(m_pQtApp == NULL);
  if (m_pQtApp == nullptr) {
    std::string strDisplayWarning;
    if (const char* pszPlatform = ChooseQtPlatform(&strDisplayWarning)) setenv("QT_QPA_PLATFORM", pszPlatform, 1);
    if (!strDisplayWarning.empty()) QtShell_Logging::GetInstance()->Log30("QtShell_App", "%s", strDisplayWarning.c_str());
    m_pQtApp = new QApplication(g_QtArgc, g_QtArgv);
    // Qt has just set the user's locale; numbers stay in the C form.
    sys::ForceNumericCLocale();
    QApplication::setApplicationName(QStringLiteral("Zarns PQX"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setOrganizationName(QStringLiteral("Zarns"));
    QApplication::setOrganizationDomain(QStringLiteral("zarns.invalid"));
    const std::string strSettingsWhy = QtShell_SettingsFile::Screen();
    if (!strSettingsWhy.empty()) QtShell_Logging::GetInstance()->Log30("QtShell_App", "%s", strSettingsWhy.c_str());
    connect(m_pQtApp, &QCoreApplication::aboutToQuit, this, &QtShell_App::Shutdown);
    m_pQtApp->installEventFilter(this);
    m_Timer.start(0, this);
  }
  QtShell_Logging::GetInstance()->Log20("QtShell_App", "Qt started on platform \"%s\", run mode %d",
                  m_pQtApp->platformName().toUtf8().constData(),
                  static_cast<int>(QtShell_CmdLine::GetInstance()->GetRunMode()));

  // Malformed sizes and time limits are ignored, each with a line (a
  // malformed screenshot time stopped the run before it started).
  std::vector<std::string> argumentNotes;
  QtShell::CheckArguments(cmdLine, argumentNotes);
  for (const std::string& strNote : argumentNotes) QtShell_Logging::GetInstance()->Log40("QtShell_App", "%s", strNote.c_str());
  // A bounded run.
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const char* pszArg = cmdLine.GetArg(i).c_str();
    double dSeconds = 0.0;
    if (std::strncmp(pszArg, "/QUITAFTER:", 11) == 0 && QtShell::ParseSeconds(pszArg + 11, dSeconds))
      m_dQuitAfter = dSeconds;
    else if (std::strncmp(pszArg, "/SCREENSHOTAFTER:", 17) == 0 && QtShell::ParseSeconds(pszArg + 17, dSeconds))
      m_dScreenshotAfter = dSeconds;
    else if (std::strcmp(pszArg, "/DRAWHEADLESS") == 0)
      m_bDrawHeadless = true;
    else if (std::strcmp(pszArg, "/FIXEDSTEP") == 0)
      m_bFixedStep = true;
    else if (std::strncmp(pszArg, "/SCREENSHOTTICKS:", 17) == 0)
      QtShell::ParseTickList(pszArg + 17, m_ScreenshotTicks);
    else if (std::strncmp(pszArg, "/DRAWNBEFORESHOTS:", 18) == 0)
      QtShell::ParseFrameCount(pszArg + 18, m_uDrawnBeforeShots);
    else if (std::strcmp(pszArg, "/UNDRAWNAFTERSHOTS") == 0)
      m_bUndrawnAfterShots = true;
    else if (std::strcmp(pszArg, "/UNSEENFRAMES") == 0)
      m_bUnseenFrames = true;
    else if (std::strcmp(pszArg, "/QUITAFTERSHOTS") == 0)
      m_bQuitAfterShots = true;
    else if (std::strncmp(pszArg, "/SCREENSHOTFRAMES:", 18) == 0)
      QtShell::ParseTickList(pszArg + 18, m_ScreenshotFrames);
    else if (std::strncmp(pszArg, "/RANDOMPREVIEWPICTURE:", 22) == 0)
      m_strRandomPreviewPicture = pszArg + 22;
    else if (std::strncmp(pszArg, "/UPLOADMODEL:", 13) == 0)
      m_ModelUpload.SetModel(pszArg + 13);
    else if (std::strncmp(pszArg, "/TOGGLEFULLSCREENTICKS:", 23) == 0)
      QtShell::ParseTickList(pszArg + 23, m_FullScreenToggleTicks);
  }

  // The game window. Without a display there is nothing to draw into: the
  // window has no view and the shell's frame timer runs the frames.
  QEB_ASSERT(m_pGameWindow == NULL);
  if (QtShell_CmdLine::GetInstance()->GetRunMode() == QtShell_CmdLine::GAME_ONLY) {
    const QString platform = QGuiApplication::platformName();
    m_bHeadless = platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    auto* pWindow = new QtSystem_GameWindow(nullptr);
    m_pGameWindow = pWindow;
    // Nobody sees a headless window: a size remembered from a window the
    // user had must not change what it draws, nor its size the user's.
    pWindow->SetRemembersGeometry(!m_bHeadless);
    pWindow->CreateGameView(!m_bHeadless);
    m_pMainWindow = pWindow;
    m_pWindowHook = new QebWindowHookFilter(pWindow);
    pWindow->installEventFilter(m_pWindowHook);
    pWindow->show();
    // The game's window takes the keyboard and the pointer as it opens, as
    // a player expects of a game they start; without a window manager
    // (nobody else hands out the focus) it would never become active, and
    // its pointer would never be read.
    if (!m_bHeadless) pWindow->activateWindow();
    // The pointer's positions come in the view's pixels, whatever the GUI's
    // screen size (off screen, the game display's: see below).
    RawInputTranslator::SetSizeQuery(&QtSystem_Window::PointerSizes);
    if (m_bHeadless) {
      // The displays the view would have made.
      XDisplayManager* pDisplays = XDisplayManager::GetInstance();
      if (pDisplays && !pDisplays->FindByName("Game")) CreateOffscreenDisplay(pDisplays, cmdLine);
      if (pDisplays && !pDisplays->FindByName("Destruction")) {
        auto* pDestruction = new XDisplayLogical;
        if (!pDisplays->CreateLogical(pDestruction, "Destruction", "Game")) delete pDestruction;
      }
    }
  }
  return true;
}

void QtShell_App::CreateOffscreenDisplay(XDisplayManager* pDisplays, const XCmdLine& cmdLine) {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  const XDisplaySettings settings = QtShell_QEBSupport::StartDisplaySettings(cmdLine, true);
  std::string strWhy;
  // Mesa's llvmpipe starts a rasteriser thread a processor and wakes them
  // all for every pass: a run that draws only the land's passes (a few
  // small targets a tick) spent more CPU on the wake-ups than on drawing.
  // It rasterises on the drawing thread, unless the count is set already.
  if (std::getenv("LP_NUM_THREADS") == nullptr && QtShell::DrawsOnlyTheLandPasses(cmdLine)) {
    ::setenv("LP_NUM_THREADS", "0", 0);
    pLog->Log20(
        "QtShell_App",
        "Headless and nothing drawn is looked at: llvmpipe rasterises the land passes on the drawing thread "
        "(LP_NUM_THREADS=0)");
  }
  m_pOffscreenGl = sys::GlEglContext::Create(4, 5, settings.iWidth, settings.iHeight, nullptr, strWhy);
  if (m_pOffscreenGl) {
    auto* pGame = new XGLDisplay;
    if (pDisplays->Create(pGame, "Game", m_pOffscreenGl.get(), m_pOffscreenGl.get())) {
      pLog->Log20("QtShell_App", "The game display draws off screen: %s, %d x %d", m_pOffscreenGl->Describe(),
                  settings.iWidth, settings.iHeight);
      QtSystem_Window::SetPointerArea(settings.iWidth, settings.iHeight);
      return;
    }
    delete pGame;
    strWhy = "the OpenGL display could not be set up on it";
  }
  // Nothing to draw with: the match still runs, and says once that it is not drawn.
  pLog->Log50("QtShell_App", "No off-screen OpenGL context (%s): the game is not drawn", strWhy.c_str());
  auto* pGame = new QtSystem_ViewDisplay;
  if (!pDisplays->Create(pGame, "Game", nullptr, nullptr)) delete pGame;
}

bool QtShell_App::__InitGame(XCmdLine& cmdLine) {
  sys::SetFloatRoundToNearest();
  QtShell_Logging::GetInstance()->Log20("QtShell_App", "Command line has %u arguments", cmdLine.GetArgCount());
  if (!m_QebSupport.PreInitialise()) {
    QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem PreInitialising Qeb Support");
    return false;
  }
  QtShell_Logging::SetEngineRunning(true);
  if (!m_QebSupport.Initialise(cmdLine)) {
    QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem Initialising Qeb Support");
    return false;
  }
  const int32_t iRunMode = static_cast<int32_t>(QtShell_CmdLine::GetInstance()->GetRunMode());
  // The render context goes on the master display: the game view's, or in
  // the editor the editor window's own 3-D view.
  int32_t iMasterDisplayId = QtSystem_GameView::GetMasterDisplayId();
  if (iMasterDisplayId <= 0 && m_pEditorWindow)
    if (const auto* pView = m_pEditorWindow->findChild<QtSystem_GLView*>()) iMasterDisplayId = pView->GetDisplayId();
  if (!m_Game.Initialise(iRunMode, m_QebSupport.GetRenderManager(), iMasterDisplayId)) {
    QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem Initialising the GameApp");
    return false;
  }
  if (iRunMode == QtShell_CmdLine::GAME_ONLY) {
    QEB_ASSERT(m_pGameWindow != NULL);
    auto* pWindow = static_cast<QtSystem_GameWindow*>(m_pGameWindow);
    if (!pWindow || !pWindow->InitGameView()) {
      QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem Initialising the Game View");
      return false;
    }
  }
  return true;
}

bool QtShell_App::__CreateEditorWindow() {
  if (!s_pfnEditorWindowFactory || m_pEditorWindow) return true;
  m_pEditorWindow = s_pfnEditorWindowFactory(m_Editor);
  if (!m_pEditorWindow) return false;
  m_pMainWindow = m_pEditorWindow;
  // Its actions, 3-D view and stored settings, then it is shown.
  if (!QMetaObject::invokeMethod(m_pEditorWindow, "Initialise", Qt::DirectConnection)) return false;
  m_pEditorWindow->show();
  return true;
}

bool QtShell_App::__InitEditor(XCmdLine& cmdLine) {
  // The engine and the game are up: the window's texts are in the game's
  // language, then its docks, status bar, title and menus; the editor's
  // world tools; then the window shows the new world.
  auto step = [this](const char* pszStep) {
    return !m_pEditorWindow || QMetaObject::invokeMethod(m_pEditorWindow, pszStep, Qt::DirectConnection);
  };
  if (!step("ApplyGameLanguage") || !step("CreateDocks")) return false;
  if (!m_Editor.Initialise()) return false;
  if (!step("RefreshAfterLoad")) return false;
  if (m_pEditorWindow)
    QtShell_Logging::GetInstance()->Log20("QtShell_App", "The editor window \"%s\" is shown",
                                          m_pEditorWindow->windowTitle().toUtf8().constData());
  // The editor window's file commands, scripted: "/EDITWORLD:<file>" opens
  // a world file, "/SAVEWORLD:<file>" then saves the world and ends the
  // run. A world that does not open or save stops the run.
  std::string strOpen;
  std::string strSave;
  std::string strBake;
  std::string strPicture;
  bool bTestLandscape = false;
  std::vector<std::string> clicks;
  for (uint32_t i = 0; i < cmdLine.GetArgCount(); ++i) {
    const char* pszArg = cmdLine.GetArg(i).c_str();
    if (std::strncmp(pszArg, "/EDITORCLICK:", 13) == 0) clicks.emplace_back(pszArg + 13);
    if (std::strncmp(pszArg, "/EDITORPICTURE:", 15) == 0) strPicture = pszArg + 15;
    if (std::strncmp(pszArg, "/EDITWORLD:", 11) == 0) strOpen = pszArg + 11;
    if (std::strncmp(pszArg, "/SAVEWORLD:", 11) == 0) strSave = pszArg + 11;
    if (std::strncmp(pszArg, "/BAKEWORLD:", 11) == 0) strBake = pszArg + 11;
    if (std::strcmp(pszArg, "/TESTLANDSCAPE") == 0) bTestLandscape = true;
  }
  m_bEditorScripted = !strOpen.empty() || !strSave.empty() || !strBake.empty() || !strPicture.empty() ||
                      bTestLandscape || !clicks.empty();
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  // A repeatable run ("/FIXEDSTEP", or one that writes a picture) draws the
  // water's waves by the frames of the editor's view, never by the wall
  // clock, so that the same script shows the same sea.
  if ((m_bFixedStep || !strPicture.empty()) && m_pEditorWindow) {
    QtSystem_GLView* pView = m_pEditorWindow->findChild<QtSystem_GLView*>();
    if (pView && QMetaObject::invokeMethod(pView, "StepWavesByFrames", Qt::DirectConnection))
      pLog->Log20("QtShell_App", "The editor's view steps the water's waves by its frames");
  }
  // Through the window's own commands when there is one.
  auto run = [this](const char* pszCommand, const std::string& strPath, bool (QtShell_Editor::*pfnEditor)(const char*)) {
    bool bDone = false;
    if (!m_pEditorWindow || !QMetaObject::invokeMethod(m_pEditorWindow, pszCommand, Qt::DirectConnection,
                                                       Q_RETURN_ARG(bool, bDone),
                                                       Q_ARG(QString, QString::fromStdString(strPath))))
      bDone = (m_Editor.*pfnEditor)(strPath.c_str());
    return bDone;
  };
  if (!strOpen.empty()) {
    if (!run("OpenWorld", strOpen, &QtShell_Editor::OpenWorldFile)) {
      pLog->Log50("QtShell_App", "The editor could not open the world file \"%s\"", strOpen.c_str());
      return false;
    }
    pLog->Log20("QtShell_App", "The editor opened the world file \"%s\"", strOpen.c_str());
  }
  // "/EDITORPICTURE:<file>" writes a picture of the window, showing the
  // world as it was opened, to that PNG file.
  if (!strPicture.empty()) {
    if (!WriteEditorPicture(strPicture)) {
      pLog->Log50("QtShell_App", "The editor could not write a picture of its window to \"%s\"", strPicture.c_str());
      return false;
    }
    pLog->Log20("QtShell_App", "The editor wrote a picture of its window to \"%s\"", strPicture.c_str());
    unsigned int uFrames = 0;
    QtSystem_GLView* pView = m_pEditorWindow ? m_pEditorWindow->findChild<QtSystem_GLView*>() : nullptr;
    if (pView)
      QMetaObject::invokeMethod(pView, "GetWaveFrames", Qt::DirectConnection,
                                Q_RETURN_ARG(unsigned int, uFrames));
    if (const XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager())
      pLog->Log20("QtShell_App", "The editor's picture has the waves at %llu ms, %u frames of its view in",
                  static_cast<unsigned long long>(pRenderManager->GetWaveTimeMs()), uFrames);
  }
  // "/EDITORCLICK:<x>,<y>" (any number, in order) clicks the 3-D view with
  // the left button where it shows that world point; the view logs what
  // each pick found and selected.
  for (const std::string& strClick : clicks) {
    double x = 0.0;
    double y = 0.0;
    char cEnd = 0;
    if (std::sscanf(strClick.c_str(), "%lf,%lf%c", &x, &y, &cEnd) != 2 || !std::isfinite(x) || !std::isfinite(y)) {
      pLog->Log50("QtShell_App", "The editor's click \"%s\" is not a world point x,y", strClick.c_str());
      return false;
    }
    bool bClicked = false;
    if (!m_pEditorWindow ||
        !QMetaObject::invokeMethod(m_pEditorWindow, "ClickWorldPoint", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, bClicked), Q_ARG(double, x), Q_ARG(double, y)) ||
        !bClicked) {
      pLog->Log50("QtShell_App", "The editor could not click the world point (%s)", strClick.c_str());
      return false;
    }
  }
  if (!strSave.empty()) {
    if (!run("SaveWorld", strSave, &QtShell_Editor::SaveWorldFile)) {
      pLog->Log50("QtShell_App", "The editor could not save the world file \"%s\"", strSave.c_str());
      return false;
    }
    pLog->Log20("QtShell_App", "The editor saved the world file \"%s\"", strSave.c_str());
    m_bEditorScriptDone = strBake.empty();
  }
  // "/TESTLANDSCAPE" runs the window's "Test Landscape": the world is
  // saved into its file and baked into the missions folder under its name;
  // the run ends with the bake.
  if (bTestLandscape) {
    bool bStarted = false;
    if (!m_pEditorWindow ||
        !QMetaObject::invokeMethod(m_pEditorWindow, "TestLandscapeAndEnd", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, bStarted)) ||
        !bStarted) {
      pLog->Log50("QtShell_App", "The editor could not test the landscape");
      return false;
    }
    pLog->Log20("QtShell_App", "The editor tests the landscape: the world is saved and baked into the missions folder");
    return true;
  }
  // "/BAKEWORLD:<file>" bakes the world into that baked file; the run ends
  // with the bake.
  if (!strBake.empty()) {
    bool bStarted = false;
    if (!m_pEditorWindow ||
        !QMetaObject::invokeMethod(m_pEditorWindow, "BakeWorldAndEnd", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, bStarted), Q_ARG(QString, QString::fromStdString(strBake))) ||
        !bStarted) {
      pLog->Log50("QtShell_App", "The editor could not bake the world into \"%s\"", strBake.c_str());
      return false;
    }
    pLog->Log20("QtShell_App", "The editor bakes the world into \"%s\"", strBake.c_str());
  }
  return true;
}

void QtShell_App::WatchRandomPreview() {
  if (m_strRandomPreviewPicture.empty()) return;
  WS_System* pWorld = WS_System::PeekInstance();
  WS_RandomGeneratorPreviewer* pPreviewer = pWorld ? pWorld->GetRandomPreviewer() : nullptr;
  if (pPreviewer == nullptr) {
    QtShell_Logging::GetInstance()->Log40("QtShell_App", "No random landscape preview is drawn in this run: \"%s\" is not written",
                                          m_strRandomPreviewPicture.c_str());
    return;
  }
  const std::string strPath = m_strRandomPreviewPicture;
  pPreviewer->SetPictureListener([strPath](const uint8_t* pRGBA, int32_t iWidth, int32_t iHeight) {
    // The target's rows run bottom up; a picture's top down.
    const QImage picture =
        QImage(pRGBA, iWidth, iHeight, iWidth * 4, QImage::Format_RGBA8888).mirrored(false, true);
    const bool bSaved = picture.save(QString::fromStdString(strPath), "PNG");
    QtShell_Logging::GetInstance()->Log(bSaved ? 20 : 50, "QtShell_App", "The random landscape's preview (%d x %d) %s \"%s\"",
                                        iWidth, iHeight, bSaved ? "was written to" : "could not be written to",
                                        strPath.c_str());
  });
}

bool QtShell_App::WriteEditorPicture(const std::string& strPath) {
  if (!m_pEditorWindow) return false;
  // The window laid out and its views drawn as the user would first see it.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  const QImage picture = m_pEditorWindow->grab().toImage();
  return !picture.isNull() && picture.save(QString::fromStdString(strPath), "PNG");
}

bool QtShell_App::__InitBaker(XCmdLine&) {
  QtShell_Logging::GetInstance()->Log50("QtShell_App", "Problem Initialising the Baker");
  return false;  // the baker is not part of this build
}

void QtShell_App::timerEvent(QTimerEvent* pEvent) {
  if (pEvent->timerId() == m_FrameTimer.timerId()) {
    if (!RunOffscreenFrame()) {
      m_FrameTimer.stop();
      QCoreApplication::exit(0);
    }
    return;
  }
  if (pEvent->timerId() != m_Timer.timerId()) {
    QObject::timerEvent(pEvent);
    return;
  }
  if (m_dQuitAfter > 0.0 && !m_bExitRequested && m_RunClock.isValid() &&
      static_cast<double>(m_RunClock.elapsed()) >= m_dQuitAfter * 1000.0) {
    m_bExitRequested = true;
    QtShell_Logging::GetInstance()->Log20("QtShell_App", "The run's time limit is up: asking the game to exit");
    if (GameApp* pApp = m_Game.GetGameApp()) pApp->RequestExit();
  }
  // SIGINT or SIGTERM: the same way out as the time limit, through the
  // game's own shutdown (a second signal ends the process at once).
  if (m_iStopSignal == 0 && sys::GetStopSignal() != 0) {
    m_iStopSignal = sys::GetStopSignal();
    QtShell_Logging::GetInstance()->Log20("QtShell_App", "%s received: asking the game to exit",
                                          sys::StopSignalName(m_iStopSignal));
    m_bExitRequested = true;
    if (GameApp* pApp = m_Game.GetGameApp())
      pApp->RequestExit();
    else
      QCoreApplication::exit(0);
  }
  if (IsQuitRequested() || m_QebSupport.IsQuitRequested()) {
    QtShell_Logging::GetInstance()->Log20("QtShell_App", "The game asked to quit");
    QCoreApplication::exit(0);
    return;
  }
  m_Editor.Update();
  if (m_bEditorScriptDone) {
    m_bEditorScriptDone = false;
    QtShell_Logging::GetInstance()->Log20("QtShell_App", "The editor's scripted commands are done");
    QCoreApplication::exit(0);
  }
}

bool QtShell_App::RunGameFrame() {
  if (!m_Game.IsInitialised()) return true;
  const bool bResult = m_Game.Frame();
  if (GameApp* pApp = m_Game.GetGameApp(); pApp && !pApp->GetFatalErrorText().IsEmpty()) m_bFatalError = true;
  m_ModelUpload.AfterFrame();
  return bResult;
}

bool QtShell_App::RunOffscreenFrame() {
  // What the front end draws and answers depends on a current display
  // (transparent items are skipped, pointer hits need one): without a view
  // nobody else makes the game display current for the frame.
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  XDisplayBase* pGame = pDisplays ? pDisplays->FindByName("Game") : nullptr;
  const bool bBegun = pGame && pDisplays->BeginDisplay(pGame->GetId()) == 0;
  const bool bResult = RunGameFrame();
  if (bBegun && !QtSystem_IsGameMode()) pDisplays->EndDisplay();
  return bResult;
}

bool QtShell_App::CanShowDialogs() const {
  return m_pQtApp != nullptr && m_bShellReady && !m_bHeadless;
}

void QtShell_App::UpdateCursor(bool bWantGameCursor) {
  if (!m_bShellReady || !m_pQtApp || m_bHeadless) return;
  // Without the 2-D UI's cursor the wish counts as it is, unless a pad was
  // the last device used; a game window with nobody holding the mouse
  // forces it.
  bool bGameCursor = bWantGameCursor && RawInputTranslator::GetLastDeviceKind() != RawInputTranslator::kDevice_Pad;
  if (m_pGameWindow && QWidget::mouseGrabber() == nullptr) bGameCursor = true;
  if (!m_bCursorPushed) {
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    m_bCursorPushed = true;
    m_bGameCursorShown = true;
    return;
  }
  if (!bGameCursor) {
    if (m_pBlankCursor) QApplication::changeOverrideCursor(*m_pBlankCursor);
    m_bGameCursorShown = false;
    return;
  }
  if (!m_pGameCursor) m_pGameCursor = new QCursor(Qt::ArrowCursor);
  QApplication::changeOverrideCursor(*m_pGameCursor);
  m_bGameCursorShown = true;
}

bool QtShell_App::eventFilter(QObject*, QEvent*) { return false; }

bool QtShell_App::ShowCriticalFailure() {
  if (m_pQtApp == nullptr) return false;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Zarns"),
                  tr("There has been a critical failure in the application. Please consult the log file."));
  // Without a display, or in a scripted editor run, nobody is there to
  // close the box: it is logged instead.
  if (QApplication::platformName() == QLatin1String("offscreen") || m_bEditorScripted) return false;
  box.exec();
  return true;
}

void QtShell_App::Shutdown() {
  ++m_ShutdownCount;
  m_Timer.stop();
  m_FrameTimer.stop();
  // The resource manager's lock is re-entrant: the engine support takes it
  // again while a frame may still hold it.
  m_QebSupport.Shutdown();
  QtShell_Logging::GetInstance()->Log20("QtShell_App", "Shutdown (%d)", m_ShutdownCount);
}

namespace {

// The engine's reports (data files that could not be read, trace lines)
// reach the program's log; they are reports, not engine checks.
void ShellEngineReport(int32_t iLevel, const char* pszText) {
  QtShell_Logging::GetInstance()->Log(iLevel < 40 ? iLevel : 39, "Qeb", "%s", pszText ? pszText : "");
}

// The way out when the display goes. Qt's X platform and Xlib end the
// process with exit(1) when the X server's connection breaks, from inside
// the event loop: exit() then destroys the static objects while the game,
// its job threads and the window still use them (a member call on a
// destroyed log stream; a run was also left at full load, its stop signal
// never taken, since the loop that polls for it had gone). With no
// display there is nothing to shut down in order: the log says why and the
// process ends at once, without the static teardown.
std::atomic<bool> g_bShellInEventLoop{false};
QtMessageHandler g_pfnQtMessages = nullptr;

[[noreturn]] void EndAtOnce(const char* pszWhy) {
  QtShell_Logging::GetInstance()->Log50("QtShell_Main", "%s: the program ends at once", pszWhy);
  std::cout.flush();
  std::fflush(nullptr);
  std::_Exit(1);
}

void ShellQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (g_pfnQtMessages)
    g_pfnQtMessages(type, context, text);
  else
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  // Qt's own words, just before its exit(1).
  if (text.startsWith(QLatin1String("The X11 connection broke")))
    EndAtOnce("The display is lost (the X server's connection broke)");
}

// Any other exit() from inside the event loop (Xlib's, without Qt's
// message first) takes the same way out. Registered once the shell is up,
// it runs before the destructors of what was made before it.
void EndAtOnceOnExitInsideTheLoop() {
  if (g_bShellInEventLoop) EndAtOnce("The display is lost (the program was ended from inside its event loop)");
}

// Uninstalls what QtShell_Main installed, on every way out.
struct ShellMainScope {
  ShellMainScope() {
    m_pfnPrevious = QebSetErrorCallback(&ShellEngineReport);
    sys::InstallStopSignalHandlers();
    g_pfnQtMessages = qInstallMessageHandler(&ShellQtMessage);
  }
  ~ShellMainScope() {
    qInstallMessageHandler(g_pfnQtMessages);
    g_pfnQtMessages = nullptr;
    sys::RemoveStopSignalHandlers();
    QebSetErrorCallback(m_pfnPrevious);
  }
  QebErrorCallbackFunc m_pfnPrevious = nullptr;
};

}  // namespace

int QtShell_Main(int argc, char** argv) {
  sys::SetCurrentThreadName("Main");
  ShellMainScope scope;
  GameApp::ClearUnmetRequest();
  QtShell_App* pApp = QtShell_App::GetInstance();
  if (pApp == nullptr) {
    std::printf("Problem Initialising the Application --> Bailing out!\n");
    return 1;
  }
  XCmdLine cmdLine;
  if (!QtShell::BuildCommandLine(argc, argv, cmdLine)) {
    // Without its configuration the program would run on settings nobody
    // chose: it stops, and the log says which file and where.
    QtShell_Logging::GetInstance()->Log50("QtShell_Main", "Problem Initialising the Application --> Bailing out!");
    QtShell_App::DestroyInstance();
    QebHelp::SetCommandLine(nullptr);
    return 1;
  }
  // A wrong option stops the run before anything starts, with exit 2.
  if (std::string strRefused; QtShell::FindRefusedArgument(cmdLine, strRefused)) {
    QtShell_Logging::GetInstance()->Log50("QtShell_Main", "%s", strRefused.c_str());
    QtShell_App::DestroyInstance();
    QebHelp::SetCommandLine(nullptr);
    return 2;
  }
  if (!pApp->Initialise(cmdLine)) {
    pApp->ShowCriticalFailure();
    QtShell_Logging::GetInstance()->Log50("QtShell_Main", "Problem Initialising the Application --> Bailing out!");
    QtShell_App::DestroyInstance();
    QebHelp::SetCommandLine(nullptr);
    return 1;
  }
  static const bool bExitNetRegistered = std::atexit(&EndAtOnceOnExitInsideTheLoop) == 0;
  (void)bExitNetRegistered;
  g_bShellInEventLoop = true;
  QApplication::exec();
  g_bShellInEventLoop = false;
  // A listed tick's picture the run never reached is a picture asked for
  // that silently never came.
  const std::string strMissedShots = pApp->GetGame().GetScreenshots().MissedTicksMessage();
  pApp->Shutdown();
  const bool bFatal = pApp->HadFatalError();
  const int iStopSignal = pApp->GetStopSignal();
  QtShell_App::DestroyInstance();
  QebHelp::SetCommandLine(nullptr);
  QtShell_Logging::GetInstance()->Log20("QtShell_Main", bFatal ? "Stopped on a fatal error" : "Clean shutdown");
  // A run cut short by a signal ends as the shell reports a killed child,
  // so that a caller can tell it from a finished match.
  // A run that did not do all it was asked (a replay to record that is not
  // on disk) ends non-zero however it ended.
  const bool bUnmet = !GameApp::GetUnmetRequest().empty();
  if (bUnmet)
    QtShell_Logging::GetInstance()->Log50("QtShell_Main", "Not done as asked: %s",
                                          GameApp::GetUnmetRequest().c_str());
  if (bFatal) return 2;
  if (iStopSignal != 0) return 128 + iStopSignal;
  if (!strMissedShots.empty()) {
    QtShell_Logging::GetInstance()->Log50("QtShell_Main", "%s", strMissedShots.c_str());
    return 2;
  }
  return bUnmet ? 3 : 0;
}

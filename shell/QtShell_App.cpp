#include "shell/QtShell_App.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QTimerEvent>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Logging.h"
#include "sys/base/SysLocale.h"
#include "sys/base/SysThread.h"

namespace {

QtShell_App::QuitQuery g_pfnQuitQuery = nullptr;
// Qt keeps pointers to the argument count and vector for the application's life.
int g_QtArgc = 1;
char g_szAppName[] = "Appname";
char* g_QtArgv[] = {g_szAppName, nullptr};

QtShell_Logging* Logger() { return QtShell_Logging::GetInstance(); }

}  // namespace

void QtShell_App::SetQuitQuery(QuitQuery pfnQuery) { g_pfnQuitQuery = pfnQuery; }
bool QtShell_App::IsQuitRequested() { return g_pfnQuitQuery != nullptr && g_pfnQuitQuery(); }

const char* QtShell_App::ChooseQtPlatform() {
  const char* named = std::getenv("QT_QPA_PLATFORM");
  if (named && *named) return named;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 && *x11) || (wayland && *wayland)) return nullptr;  // Qt's own choice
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
  delete m_pBlankCursor;
  m_pBlankCursor = nullptr;
  delete m_pQtApp;
  m_pQtApp = nullptr;
  QtShell_CmdLine::DestroyInstance();
}

bool QtShell_App::Initialise(XCmdLine& cmdLine) {
  if (!__InitSystem(cmdLine)) {
    Logger()->Log50("QtShell_App", "Problem Initialising the System");
    return false;
  }
  const QtShell_CmdLine::RunMode eMode = QtShell_CmdLine::GetInstance()->GetRunMode();
  if (!__InitGame(cmdLine)) {
    Logger()->Log50("QtShell_App", "Problem Initialising the Game");
    return false;
  }
  if (eMode == QtShell_CmdLine::EDITOR_MODE || eMode == QtShell_CmdLine::USER_EDITOR) {
    if (!__InitEditor(cmdLine)) {
      Logger()->Log50("QtShell_App", "Problem Initialising the Editor");
      return false;
    }
  }
  if (eMode == QtShell_CmdLine::BAKER_MODE) {
    if (!__InitBaker(cmdLine)) {
      Logger()->Log50("QtShell_App", "Problem Initialising the Baker");
      return false;
    }
  }
  m_pBlankCursor = new QCursor(Qt::BlankCursor);
  m_bShellReady = true;
  return true;
}

bool QtShell_App::__InitSystem(XCmdLine& cmdLine) {
  QtShell_CmdLine::Create(cmdLine);
  QEB_ASSERT(m_pQtApp == NULL);
  if (m_pQtApp == nullptr) {
    if (const char* pszPlatform = ChooseQtPlatform()) setenv("QT_QPA_PLATFORM", pszPlatform, 1);
    m_pQtApp = new QApplication(g_QtArgc, g_QtArgv);
    // Qt has just set the user's locale; numbers stay in the C form.
    sys::ForceNumericCLocale();
    QApplication::setApplicationName(QStringLiteral("Zarns PQX"));
    QApplication::setApplicationVersion(QStringLiteral("1.0"));
    QApplication::setOrganizationName(QStringLiteral("Zarns"));
    QApplication::setOrganizationDomain(QStringLiteral("zarns.invalid"));
    connect(m_pQtApp, &QCoreApplication::aboutToQuit, this, &QtShell_App::Shutdown);
    m_pQtApp->installEventFilter(this);
    m_Timer.start(0, this);
  }
  Logger()->Log20("QtShell_App", "Qt started on platform \"%s\", run mode %d",
                  m_pQtApp->platformName().toUtf8().constData(),
                  static_cast<int>(QtShell_CmdLine::GetInstance()->GetRunMode()));
  return true;
}

bool QtShell_App::__InitGame(XCmdLine& cmdLine) {
  sys::SetFloatRoundToNearest();
  Logger()->Log20("QtShell_App", "Command line has %u arguments", cmdLine.GetArgCount());
  // The engine support, the game application and the game window are not
  // part of this build: there is no game to run.
  m_bGameRunning = false;
  Logger()->Log30("QtShell_App", "No game application in this build: the shell will stop after start-up");
  return true;
}

bool QtShell_App::__InitEditor(XCmdLine&) {
  Logger()->Log50("QtShell_App", "Problem Initialising the Editor");
  return false;  // the world editor is not part of this build
}

bool QtShell_App::__InitBaker(XCmdLine&) {
  Logger()->Log50("QtShell_App", "Problem Initialising the Baker");
  return false;  // the baker is not part of this build
}

void QtShell_App::timerEvent(QTimerEvent* pEvent) {
  if (pEvent->timerId() != m_Timer.timerId()) {
    QObject::timerEvent(pEvent);
    return;
  }
  if (IsQuitRequested()) {
    Logger()->Log20("QtShell_App", "The game asked to quit");
    QCoreApplication::exit(0);
  } else if (!m_bGameRunning) {
    Logger()->Log20("QtShell_App", "Nothing to run: leaving the event loop");
    QCoreApplication::exit(0);
  }
}

bool QtShell_App::eventFilter(QObject*, QEvent*) { return false; }

bool QtShell_App::ShowCriticalFailure() {
  if (m_pQtApp == nullptr) return false;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Zarns"),
                  tr("There has been a critical failure in the application. Please consult the log file."));
  // Without a display nobody could close the box: it is logged instead.
  if (QApplication::platformName() == QLatin1String("offscreen")) return false;
  box.exec();
  return true;
}

void QtShell_App::Shutdown() {
  ++m_ShutdownCount;
  m_Timer.stop();
  Logger()->Log20("QtShell_App", "Shutdown (%d)", m_ShutdownCount);
}

int QtShell_Main(int argc, char** argv) {
  sys::SetCurrentThreadName("Main");
  QtShell_App* pApp = QtShell_App::GetInstance();
  if (pApp == nullptr) {
    std::printf("Problem Initialising the Application --> Bailing out!\n");
    return 1;
  }
  XCmdLine cmdLine;
  QtShell::BuildCommandLine(argc, argv, cmdLine);
  if (!pApp->Initialise(cmdLine)) {
    pApp->ShowCriticalFailure();
    QtShell_Logging::GetInstance()->Log50("QtShell_Main", "Problem Initialising the Application --> Bailing out!");
    QtShell_App::DestroyInstance();
    QebHelp::SetCommandLine(nullptr);
    return 1;
  }
  QApplication::exec();
  pApp->Shutdown();
  QtShell_App::DestroyInstance();
  QebHelp::SetCommandLine(nullptr);
  QtShell_Logging::GetInstance()->Log20("QtShell_Main", "Clean shutdown");
  return 0;
}

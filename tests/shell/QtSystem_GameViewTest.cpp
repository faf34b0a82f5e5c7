#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QSettings>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "shell/QtSystem_GameView.h"
#include "shell/QtSystem_GameWindow.h"
#include "tests/support/XvfbServer.h"

extern char** environ;

// The window's checks, run in a child process that ends with _exit: the X
// connection and the OpenGL driver keep allocations (D-Bus, the unloaded
// driver) that would otherwise be reported as leaks of the test program.
// Answers 0, or the number of the first check that failed (told on stderr).
int RunGameViewChecks() {
  int iArgc = 1;
  char szName[] = "glviewtest";
  char* aArgv[] = {szName, nullptr};
  QApplication app(iArgc, aArgv);
  QApplication::setOrganizationName(QStringLiteral("ZarnsShellTest"));
  XDisplayManager::Shutdown();
  QtSystem_GameWindow window;
  window.CreateGameView(true);
  auto* pView = static_cast<QtSystem_GameView*>(window.GetGLView());
  auto Fail = [](int iCode, const char* pszWhat) {
    std::fprintf(stderr, "game view check %d failed: %s\n", iCode, pszWhat);
    return iCode;
  };
  if (!pView || pView->objectName() != QStringLiteral("GameView")) return Fail(1, "no game view");
  XDisplaySettings settings;
  settings.iWidth = 640;
  settings.iHeight = 480;
  settings.bFullscreen = 0;
  window.ResizeDisplay(settings);
  QElapsedTimer clock;
  clock.start();
  while (pView->GetDisplayId() < 0 && clock.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  if (pView->GetDisplayId() < 0) return Fail(2, "initializeGL never ran");
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  XDisplayBase* pGame = pDisplays->FindByName("Game");
  if (!pGame || static_cast<int32_t>(pGame->GetId()) != pView->GetDisplayId()) return Fail(3, "no \"Game\" display");
  XDisplayBase* pDestruction = pDisplays->FindByName("Destruction");
  if (!pDestruction || static_cast<int32_t>(pDestruction->GetId()) != pView->GetLogicalDisplayId() ||
      !pDestruction->IsLogical())
    return Fail(4, "no logical \"Destruction\" display");
  if (!pView->context() || !pView->context()->isValid()) return Fail(5, "no valid context");
  if (pView->format().profile() != QSurfaceFormat::CompatibilityProfile)
    return Fail(6, "not a compatibility profile");
  if (window.size() != QSize(640, 480)) return Fail(7, "the window is not 640 x 480");
  // The display draws with the widget's context through the engine's GL layer.
  auto* pGLDisplay = dynamic_cast<XGLDisplay*>(pGame);
  if (!pGLDisplay || !(pGLDisplay->GetFlags() & XGLDisplay::kFlag_ContextReady))
    return Fail(9, "the game display is not a ready OpenGL display");
  XGLWindows* pGL = XGLWindows::PeekInstance();
  if (!pGL || !pGL->IsInitialised() || !pGL->SupportsFramebufferObjects() || pGL->GetMaxDrawBuffers() < 1)
    return Fail(10, "the entry points were not set up on the widget's context");
  if (pView->format().majorVersion() < 3) return Fail(11, "the widget's context is older than 3.0");
  // Without a ready shell a paint runs no frame and schedules none.
  pView->update();
  QApplication::processEvents(QEventLoop::AllEvents, 100);
  if (pView->GetGameFrames() != 0) return Fail(8, "a frame ran before the shell was ready");
  return 0;
}

TEST(QtSystemGameViewTest, TheViewGetsACompatibilityContextAndRegistersItsDisplays) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server for the window test";
  setenv("DISPLAY", server.GetDisplay().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  const std::filesystem::path dir = std::filesystem::absolute("shelltest_settings_gl");
  std::filesystem::remove_all(dir);
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  // A plain fork: the child must not start a server of its own.
  ::testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(_exit(RunGameViewChecks()), ::testing::ExitedWithCode(0), "");
  unsetenv("DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
}

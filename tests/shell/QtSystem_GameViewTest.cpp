#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QScreen>
#include <QSettings>
#include <QWindow>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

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
// Each answers 0, or the number of the first check that failed (told on
// stderr).
int Fail(int iCode, const char* pszWhat) {
  std::fprintf(stderr, "game view check %d failed: %s\n", iCode, pszWhat);
  return iCode;
}

// The child's application and a game window with its view, windowed at the
// size given (its display not yet created: the view's first paint does).
struct GameWindowInChild {
  explicit GameWindowInChild(int iWidth, int iHeight) {
    QApplication::setOrganizationName(QStringLiteral("ZarnsShellTest"));
    XDisplayManager::Shutdown();
    window.CreateGameView(true);
    pView = static_cast<QtSystem_GameView*>(window.GetGLView());
    if (!pView) return;
    XDisplaySettings settings;
    settings.iWidth = iWidth;
    settings.iHeight = iHeight;
    settings.bFullscreen = 0;
    window.ResizeDisplay(settings);
  }

  int iArgc = 1;
  char szName[11] = "glviewtest";
  char* aArgv[2] = {szName, nullptr};
  QApplication app{iArgc, aArgv};
  QtSystem_GameWindow window;
  QtSystem_GameView* pView = nullptr;
};

int RunGameViewChecks() {
  GameWindowInChild child(640, 480);
  QtSystem_GameWindow& window = child.window;
  QtSystem_GameView* pView = child.pView;
  if (!pView || pView->objectName() != QStringLiteral("GameView")) return Fail(1, "no game view");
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

// The view's picture put on its window by the view itself, read back from
// the X server: a picture of two colours (the view's top left quarter in
// the second), so that a copy upside down, shifted or left unswapped shows;
// then the colours exchanged (the second picture replaces the first). The
// view's context keeps its state across the present, and a window that
// shows a menu beside the view refuses the present. Answers 0 or the first
// failed check's number.
int RunPresentChecks() {
  GameWindowInChild child(320, 240);
  QtSystem_GameWindow& window = child.window;
  QtSystem_GameView* pView = child.pView;
  if (!pView) return Fail(1, "no game view");
  QElapsedTimer clock;
  clock.start();
  while ((pView->GetDisplayId() < 0 || !window.windowHandle() || !window.windowHandle()->isExposed()) &&
         clock.elapsed() < 10000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  if (pView->GetDisplayId() < 0 || !window.windowHandle()->isExposed())
    return Fail(2, "the window never showed");
  if (!pView->CanPresentToWindow()) return Fail(3, "the view alone in its window cannot present");
  struct Rgb {
    int r, g, b;
  };
  const Rgb aColours[2] = {{200, 40, 10}, {20, 90, 230}};
  // The view's framebuffer in the first colour, its top left quarter in
  // the second, drawn with the scissor on and the alpha masked as the
  // engine may leave them.
  auto Draw = [&](const Rgb& whole, const Rgb& quarter) {
    pView->makeCurrent();
    QOpenGLExtraFunctions* gl = pView->context()->extraFunctions();
    const int iW = static_cast<int>(pView->width() * pView->devicePixelRatioF() + 0.5);
    const int iH = static_cast<int>(pView->height() * pView->devicePixelRatioF() + 0.5);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glClearColor(whole.r / 255.0f, whole.g / 255.0f, whole.b / 255.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(0, iH / 2, iW / 2, iH - iH / 2);
    gl->glClearColor(quarter.r / 255.0f, quarter.g / 255.0f, quarter.b / 255.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  };
  auto Near = [](QRgb pixel, const Rgb& colour) {
    return std::abs(qRed(pixel) - colour.r) <= 1 && std::abs(qGreen(pixel) - colour.g) <= 1 &&
           std::abs(qBlue(pixel) - colour.b) <= 1;
  };
  for (int iRound = 0; iRound < 2; ++iRound) {
    const Rgb& whole = aColours[iRound];
    const Rgb& quarter = aColours[1 - iRound];
    Draw(whole, quarter);
    if (!pView->PresentToWindow()) return Fail(10 + iRound, "the present was refused");
    QOpenGLExtraFunctions* gl = pView->context()->extraFunctions();
    GLint iDraw = -1;
    gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &iDraw);
    GLboolean abMask[4] = {};
    gl->glGetBooleanv(GL_COLOR_WRITEMASK, abMask);
    if (QOpenGLContext::currentContext() != pView->context() ||
        static_cast<GLuint>(iDraw) != pView->defaultFramebufferObject() ||
        !gl->glIsEnabled(GL_SCISSOR_TEST) || abMask[3] != GL_FALSE || abMask[0] != GL_TRUE)
      return Fail(20 + iRound, "the view's context did not keep its state across the present");
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    const QImage shown = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
    const int iW = pView->width(), iH = pView->height();
    if (shown.width() < iW || shown.height() < iH)
      return Fail(30 + iRound, "the window's picture is too small");
    const std::pair<QPoint, Rgb> aProbes[] = {{{iW / 4, iH / 4}, quarter},
                                              {{3 * iW / 4, iH / 4}, whole},
                                              {{iW / 4, 3 * iH / 4}, whole},
                                              {{3 * iW / 4, 3 * iH / 4}, whole},
                                              {{iW / 2 - 2, iH / 2 - 2}, quarter},
                                              {{iW / 2 + 1, iH / 2 + 1}, whole},
                                              {{0, 0}, quarter},
                                              {{iW - 1, iH - 1}, whole}};
    for (const auto& probe : aProbes)
      if (!Near(shown.pixel(probe.first), probe.second)) {
        std::fprintf(stderr, "at (%d, %d) the window shows %08x\n", probe.first.x(), probe.first.y(),
                     shown.pixel(probe.first));
        return Fail(40 + iRound, "the window does not show the view's picture");
      }
  }
  // A menu beside the view: the window shows more than the view.
  window.menuBar()->addMenu(QStringLiteral("Menu"));
  window.menuBar()->show();
  clock.restart();
  while (pView->mapTo(&window, QPoint(0, 0)) == QPoint(0, 0) && clock.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  if (pView->mapTo(&window, QPoint(0, 0)) == QPoint(0, 0)) return Fail(50, "the menu did not move the view");
  if (pView->CanPresentToWindow() || pView->PresentToWindow())
    return Fail(51, "a window with a menu beside the view took the view's picture");
  return 0;
}

// The checks given, in a child process on an X server of its own, with its
// settings in the folder named.
void RunChecksInAChild(int (*pfnChecks)(), const char* pszSettings) {
  test_support::XvfbServer server;
  if (!server.IsRunning()) GTEST_SKIP() << "no X server for the window test";
  setenv("DISPLAY", server.GetDisplay().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  const std::filesystem::path dir = std::filesystem::absolute(pszSettings);
  std::filesystem::remove_all(dir);
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  // A plain fork: the child must not start a server of its own.
  ::testing::FLAGS_gtest_death_test_style = "fast";
  EXPECT_EXIT(_exit(pfnChecks()), ::testing::ExitedWithCode(0), "");
  unsetenv("DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
}

TEST(QtSystemGameViewTest, TheViewPutsItsPictureOnItsWindowItselfOnlyWhereItIsAlone) {
  RunChecksInAChild(&RunPresentChecks, "shelltest_settings_present");
}

TEST(QtSystemGameViewTest, TheViewGetsACompatibilityContextAndRegistersItsDisplays) {
  RunChecksInAChild(&RunGameViewChecks, "shelltest_settings_gl");
}

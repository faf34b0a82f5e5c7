/*
 * Checks the game window under an offscreen Qt application: where its size comes from, what it
 * stores, how it closes and how keys pass through it. The fixture builds the application before
 * each test and drops it afterwards; the windows are locals of the test bodies, so they are gone
 * by then. Geometry travels through QSettings, which is how one window's size reaches a second one
 * in the same test.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSettings>
#include <memory>
#include <vector>

#include "ShellTestSupport.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "shell/QtShell_WindowHook.h"
#include "shell/QtSystem_GameWindow.h"
#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyboardSource.h"
#include "tests/qeb/qebhelp/AppTestSupport.h"

namespace {

class CloseRecordingApp : public apptest::TestApp {
 public:
  HRESULT OnMessage(Message* pMsg) override {
    // Recorded before the base class handles it, so the list keeps arrival order even if handling
    // one message sends another.
    messages.push_back(pMsg->GetType());
    return QebTaskAppBase::OnMessage(pMsg);
  }
  std::vector<uint32_t> messages;
};

struct GameWindowTest : ::testing::Test {
  void SetUp() override { m_pQt = std::make_unique<shelltest::OffscreenApp>(); }
  void TearDown() override { m_pQt.reset(); }
  std::unique_ptr<shelltest::OffscreenApp> m_pQt;
};

const QString kGeometryKey = QStringLiteral("QtSystem_GameWindow/geometry");
const QString kStateKey = QStringLiteral("QtSystem_GameWindow/windowState");

}  // namespace

TEST_F(GameWindowTest, WithoutStoredGeometryTheWindowTakesThePrimaryScreen) {
  QtSystem_GameWindow window;
  EXPECT_EQ(window.objectName(), QStringLiteral("QtSystem_GameWindow"));
  ASSERT_TRUE(window.RestoreWindowSettings());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(window.width(), screen.width());
  EXPECT_EQ(window.height(), screen.height());
  EXPECT_EQ(window.pos(), QPoint(0, 0));
}

TEST_F(GameWindowTest, AWindowedDisplayIsFixedAtItsSizeAndRemembered) {
  QtSystem_GameWindow window;
  window.CreateGameView(false);
  XDisplaySettings settings;
  settings.iWidth = 1024;
  settings.iHeight = 768;
  settings.bFullscreen = 0;
  EXPECT_TRUE(window.ResizeDisplay(settings));
  EXPECT_EQ(window.size(), QSize(1024, 768));
  EXPECT_FALSE(window.isFullScreen());
  QSettings stored;
  EXPECT_TRUE(stored.contains(kGeometryKey));
  EXPECT_TRUE(stored.contains(kStateKey));

  // Full screen is a borderless window at the desktop's size.
  settings.bFullscreen = 1;
  // In full screen this size must be ignored: a window that applied it would be 640 wide instead
  // of the screen's width.
  settings.iWidth = 640;
  settings.iHeight = 480;
  window.ResizeDisplay(settings);
  EXPECT_TRUE(window.isFullScreen()) << window.windowState();
  EXPECT_EQ(window.size(), QGuiApplication::primaryScreen()->geometry().size());

  // A size of 0 is clamped, not applied.
  settings.bFullscreen = 0;
  settings.iWidth = 0;
  settings.iHeight = 0;
  window.ResizeDisplay(settings);
  EXPECT_GE(window.width(), 1);

  // The stored geometry wins over the screen's size in a new window.
  QtSystem_GameWindow second;
  second.RestoreWindowSettings();
  // The first window was last resized from 0 x 0, so it stored a clamped size; equality here would
  // mean the second fell back to the screen.
  EXPECT_NE(second.size(), QGuiApplication::primaryScreen()->geometry().size());
}

TEST_F(GameWindowTest, TheModeListComesFromTheScreens) {
  const std::vector<XDisplaySettings> modes = QtSystem_GameWindow::ListDisplayModes();
  // One mode per screen, the primary screen's first.
  ASSERT_EQ(modes.size(), static_cast<size_t>(QGuiApplication::screens().size()));
  EXPECT_EQ(modes[0].iWidth, QGuiApplication::primaryScreen()->geometry().width());
  EXPECT_GT(modes[0].uRefreshA, 0u);
}

TEST_F(GameWindowTest, ClosingWritesTheSettingsAndPostsOneCloseMessage) {
  apptest::RegisterClassesOnce();
  // Cast in two steps, so that the step down from the interface can adjust the pointer if the
  // interface does not sit at the object's start.
  auto* pRenderManager = static_cast<XOpenGLRenderManager*>(
      static_cast<IXRenderManager*>(XOpenGLRenderManager::c_class.CreateInstance()));
  auto* pApp = new CloseRecordingApp;
  pApp->SetCreateInput(false);
  DefaultQebAppInit_t init;
  init.renderInit.m_pRenderManager = pRenderManager;
  ASSERT_EQ(pApp->InitApp(init), 0);
  {
    // Declared first and so destroyed last: asserts raised while the window goes are captured too.
    // The block ends before ShutdownApp, so the window never outlives the application object.
    QebAssertCapture asserts;  // no shell object in this test
    QtSystem_GameWindow window;
    window.CreateGameView(false);
    QebWindowHookFilter hook;
    window.installEventFilter(&hook);
    window.show();
    // Drops what start-up and showing the window sent, leaving only what close() causes.
    pApp->messages.clear();
    EXPECT_TRUE(window.close());
    // Counted rather than searched for, so a message posted twice fails as well.
    EXPECT_EQ(std::count(pApp->messages.begin(), pApp->messages.end(), 256u), 1);
    EXPECT_TRUE(pApp->IsQuitRequested());
    QSettings stored;
    EXPECT_TRUE(stored.contains(kGeometryKey));
    EXPECT_TRUE(stored.contains(kStateKey));
  }
  pApp->ShutdownApp();
  delete pApp;
  if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XOpenGLRenderManager);
}

// The game window hands the keys that reach it (its view's own go up to it)
// to the system keyboard, which the engine's keyboard device reads; it lets
// go of the keyboard when it goes.
TEST_F(GameWindowTest, KeysThatReachTheWindowReachTheSystemKeyboard) {
  sys::KeyboardSource& keyboard = sys::KeyboardSource::System();
  {
    QebAssertCapture asserts;  // no shell object in this test
    QtSystem_GameWindow window;
    // Construction alone must attach the keyboard: the window is neither shown nor given a view
    // here.
    ASSERT_TRUE(keyboard.IsAttached());
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&window, &activate);
    EXPECT_EQ(keyboard.Acquire(), 0);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&window, &press);
    uint8_t aState[256] = {};
    ASSERT_EQ(keyboard.GetState(aState), 0);
    EXPECT_EQ(aState[sys::key::kSpace], 0x80);
    sys::KeyChange changes[4];
    uint32_t uCount = 0;
    // Room for four changes, so a press reported twice would show as a count of 2 instead of being
    // cut off.
    ASSERT_EQ(keyboard.Read(changes, 4, &uCount), 0);
    ASSERT_EQ(uCount, 1u);
    EXPECT_EQ(changes[0].uKey, sys::key::kSpace);
    EXPECT_TRUE(changes[0].bPressed);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QApplication::sendEvent(&window, &release);
    ASSERT_EQ(keyboard.GetState(aState), 0);
    EXPECT_EQ(aState[sys::key::kSpace], 0);
  }
  // The block above ends the window's life before this check; the keyboard source itself lives on.
  EXPECT_FALSE(keyboard.IsAttached());
}

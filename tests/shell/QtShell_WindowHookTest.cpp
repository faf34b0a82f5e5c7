/*
 * Feeds hand-built Qt events to the window hook and checks which messages reach the task
 * application and what the hook answers. The fixture starts an engine with a recording application
 * that the hook has to find for itself, as it is passed only the event and a number. The tests
 * without the fixture cover the hook with no application set up, and the mapping functions called
 * directly.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>
#include <memory>
#include <vector>

#include "ShellTestSupport.h"
#include "shell/QtShell_WindowHook.h"
#include "tests/qeb/qebhelp/AppTestSupport.h"

namespace {

// A task application that records the window messages it is given.
class RecordingApp : public apptest::TestApp {
 public:
  // Keeps the type alone, in arrival order. The answer 7 differs from the 0 that the hook gives
  // for events it leaves alone, so a 7 in the tests shows that the event came through here.
  HRESULT OnMessage(Message* pMsg) override {
    messages.push_back(pMsg->GetType());
    return 7;  // the hook answers the handler's result
  }
  std::vector<uint32_t> messages;
};

struct WindowHookTest : ::testing::Test {
  void SetUp() override {
    m_pQt = std::make_unique<shelltest::OffscreenApp>();
    apptest::RegisterClassesOnce();
    m_pRenderManager = static_cast<XOpenGLRenderManager*>(
        static_cast<IXRenderManager*>(XOpenGLRenderManager::c_class.CreateInstance()));
    m_pApp = new RecordingApp;
    // The test on input without an input service depends on this.
    m_pApp->SetCreateInput(false);
    DefaultQebAppInit_t init;
    init.renderInit.m_pRenderManager = m_pRenderManager;
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_EQ(m_pApp->InitApp(init), 0);
  }
  // Undoes SetUp with Qt last. The render manager is released through Qebmo by its class id, not
  // deleted through the fixture's pointer.
  void TearDown() override {
    m_pApp->ShutdownApp();
    delete m_pApp;
    if (Qebmo* pQebmo = Qebmo::PeekInstance()) pQebmo->ReleaseObject(CLSID_XOpenGLRenderManager);
    m_pQt.reset();
  }
  std::unique_ptr<shelltest::OffscreenApp> m_pQt;
  XOpenGLRenderManager* m_pRenderManager = nullptr;
  RecordingApp* m_pApp = nullptr;
};

}  // namespace

TEST_F(WindowHookTest, WindowEventsBecomeApplicationMessages) {
  QEvent close(QEvent::Close), show(QEvent::Show), hide(QEvent::Hide);
  QEvent deactivate(QEvent::WindowDeactivate), activate(QEvent::WindowActivate);
  // The constructor takes the state before the change, so this window was minimized and the next
  // one was not.
  QWindowStateChangeEvent restore(Qt::WindowMinimized);
  QWindowStateChangeEvent maximise(Qt::WindowNoState);
  QEvent other(QEvent::FocusIn);
  EXPECT_EQ(QebTaskAppWindowHook(&close, 5), 7);
  EXPECT_EQ(QebTaskAppWindowHook(&show, 5), 7);
  EXPECT_EQ(QebTaskAppWindowHook(&hide, 5), 7);
  EXPECT_EQ(QebTaskAppWindowHook(&deactivate, 5), 7);
  EXPECT_EQ(QebTaskAppWindowHook(&activate, 5), 7);
  EXPECT_EQ(QebTaskAppWindowHook(&restore, 5), 7);  // a restore counts as shown
  EXPECT_EQ(QebTaskAppWindowHook(&maximise, 5), 0);
  EXPECT_EQ(QebTaskAppWindowHook(&other, 5), 0);
  // Eight events give six messages: the restore repeats the 257 of the show, and the last two add
  // nothing.
  const std::vector<uint32_t> expected = {256, 257, 258, 259, 260, 257};
  EXPECT_EQ(m_pApp->messages, expected);
}

TEST_F(WindowHookTest, WithoutAnInputServiceInputIsLeftToTheWindow) {
  QKeyEvent altEnter(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 4), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  EXPECT_EQ(QebTaskAppWindowHook(&altEnter, 0), 0);
  EXPECT_EQ(QebTaskAppWindowHook(&press, 0), 0);
  EXPECT_TRUE(m_pApp->messages.empty());
}

// With the fixture the same close event is answered with 7.
TEST(WindowHookNoEngineTest, BeforeTheTaskManagerExistsEveryEventIsLeftAlone) {
  QEvent close(QEvent::Close);
  EXPECT_EQ(QebTaskAppWindowHook(&close, 0), 0);
}

TEST(WindowHookMappingTest, KeysAndMouseEventsMapToTheirKindsAndButtons) {
  shelltest::OffscreenApp qt;
  QKeyEvent altEnter(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier);
  // Carries the keypad modifier besides Alt, so an exact comparison with Alt alone would miss it.
  QKeyEvent altKeypadEnter(QEvent::KeyPress, Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier);
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::AltModifier, QString(), true);
  EXPECT_EQ(QebWindowMessageType(&altEnter), 513);
  EXPECT_EQ(QebWindowMessageType(&altKeypadEnter), 513);
  EXPECT_EQ(QebWindowMessageType(&enter), 0);
  EXPECT_EQ(QebWindowMessageType(&repeat), 0);  // one message per press

  // Button 0 is the left button, but a move without a button gives 0 too, so uButton has to be
  // read together with uKind.
  struct Case {
    QEvent::Type eType;
    Qt::MouseButton eButton;
    uint32_t uKind, uButton;
  } const kCases[] = {
      {QEvent::MouseButtonDblClick, Qt::RightButton, 1, 2},
      {QEvent::MouseButtonPress, Qt::XButton2, 2, 5},
      {QEvent::MouseButtonPress, Qt::XButton1, 2, 4},
      {QEvent::MouseButtonRelease, Qt::MiddleButton, 3, 1},
      {QEvent::MouseButtonPress, Qt::LeftButton, 2, 0},
      {QEvent::MouseMove, Qt::NoButton, 0, 0},
  };
  for (const Case& c : kCases) {
    QMouseEvent event(c.eType, QPointF(40000, -12), c.eButton, c.eButton, Qt::ShiftModifier);
    QebWindowMouseFields f;
    ASSERT_TRUE(QebTranslateMouseEvent(&event, f));
    EXPECT_EQ(f.uKind, c.uKind) << c.eType;
    EXPECT_EQ(f.uButton, c.uButton) << c.eType;
    EXPECT_EQ(f.iX, 32767);  // positions are clamped to 16 bits
    EXPECT_EQ(f.iY, -12);
    EXPECT_TRUE(f.uKeyFlags & 0x04);  // shift
  }
  // One notch towards the user is -1.
  QWheelEvent wheel(QPointF(5, 6), QPointF(5, 6), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QebWindowMouseFields f;
  // The wheel turns by -120, and one notch is 120 units: -120 / 120 = -1.
  ASSERT_TRUE(QebTranslateMouseEvent(&wheel, f));
  EXPECT_EQ(f.uKind, 4u);
  EXPECT_EQ(f.fWheel, -1.0f);
  QEvent other(QEvent::FocusIn);
  EXPECT_FALSE(QebTranslateMouseEvent(&other, f));
}

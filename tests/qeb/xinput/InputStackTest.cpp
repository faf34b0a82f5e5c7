// The input stack end to end: Qt events and SDL virtual pads through the
// devices, the device manager and the engine's input service, driven by the
// task manager's frame, to the messages its listeners receive.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "qeb/xapp/IXApplication.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/Qebmo.h"
#include "qeb/xinput/QebInputDeviceManagerDx.h"
#include "qeb/xinput/QebInputUnit.h"
#include "sys/input/SysJoystick.h"
#include "sys/input/SysKeyboardSource.h"
#include "tests/sys/input/InputTestSupport.h"
#include "tests/qeb/xapp/RecordingApp.h"

namespace {


struct Seen {
  uint16_t uId;
  uint32_t uA;
  uint32_t uB;
  float fValue;
};
std::vector<Seen> g_Seen;

HRESULT Listen(void*, Message* pMsg) {
  Seen s{pMsg->GetId(), 0, 0, 0.0f};
  if (pMsg->GetId() == kMsgKeyboard) {
    s.uA = static_cast<KeyboardMessage*>(pMsg)->m_uKeyCode;
    s.uB = static_cast<KeyboardMessage*>(pMsg)->m_bPressed;
  } else if (pMsg->GetId() == kMsgJoystickAxis) {
    s.uA = static_cast<JoystickAxisMessage*>(pMsg)->m_uAxis;
    s.uB = static_cast<JoystickAxisMessage*>(pMsg)->m_uDeviceIndex;
    s.fValue = static_cast<JoystickAxisMessage*>(pMsg)->m_fValue;
  } else if (pMsg->GetId() == kMsgJoystickButton) {
    s.uA = static_cast<JoystickButtonMessage*>(pMsg)->m_uButton;
    s.uB = static_cast<JoystickButtonMessage*>(pMsg)->m_bPressed;
  } else if (pMsg->GetId() == kMsgMouseEvent) {
    s.uA = static_cast<MouseEventMessage*>(pMsg)->m_uEvent;
    s.uB = static_cast<MouseEventMessage*>(pMsg)->m_uCode;
    s.fValue = static_cast<MouseEventMessage*>(pMsg)->m_fCursorX;
  } else if (pMsg->GetId() >= kMsgStatusKeyboard && pMsg->GetId() <= kMsgStatusMouse) {
    s.uA = static_cast<StatusMessage*>(pMsg)->m_uDeviceIndex;
    s.uB = static_cast<StatusMessage*>(pMsg)->m_uStatus;
  }
  g_Seen.push_back(s);
  return 0;
}

std::vector<Seen> Only(uint16_t uId) {
  std::vector<Seen> out;
  for (const Seen& s : g_Seen)
    if (s.uId == uId) out.push_back(s);
  return out;
}

class InputStackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    inputtest::UseDummySdlDrivers();
    inputtest::QtApp();
    ASSERT_TRUE(sys::JoystickSystem::Instance().Start());
    QebInputRegisterClasses();
    QebClassManager::Start();
  }

  void SetUp() override {
    g_Seen.clear();
    pView = std::make_unique<QWidget>();
    sys::KeyboardSource::System().Attach(pView.get());
    QebSetApplication(&app);

    pTaskManager = new TaskManager();
    pTaskManager->AddRef();
    ASSERT_EQ(pTaskManager->Initialise(), 0);
    pService = new InputService();
    pService->AddListener(nullptr, &listener, 0, &Listen, 0);
    ASSERT_NE(pTaskManager->AddTask(pService, kRootTaskId), kTaskIdInvalid);
    ASSERT_NE(pService->GetInputManager(), nullptr);
  }

  void TearDown() override {
    BaseTask::RemoveListener(&listener);
    pTaskManager->Shutdown();
    pTaskManager->Release();
    QebSetApplication(nullptr);
    sys::KeyboardSource::System().Detach();
    pView.reset();
  }

  // One frame of the task manager: the input poll runs in it.
  void Frame() {
    fTime += 1.0f / 60.0f;
    float t = fTime;
    pTaskManager->Update(&t);
  }

  std::unique_ptr<QWidget> pView;
  RecordingApp app;
  TaskManager* pTaskManager = nullptr;
  InputService* pService = nullptr;
  TaskListener listener;
  float fTime = 0.0f;
};

TEST_F(InputStackTest, AltF4FromQtQuitsInsteadOfTyping) {
  Frame();
  g_Seen.clear();
  QTest::keyPress(pView.get(), Qt::Key_F4, Qt::AltModifier);
  Frame();
  ASSERT_EQ(app.ids.size(), 1u);
  EXPECT_EQ(app.ids[0], kMsgAltF4);
  auto keys = Only(kMsgKeyboard);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].uA, 0x38u);  // left Alt

  QTest::keyRelease(pView.get(), Qt::Key_F4, Qt::AltModifier);
  Frame();
  keys = Only(kMsgKeyboard);
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(keys[1].uA, 0x3Eu);
  EXPECT_EQ(keys[1].uB, 0u);
  EXPECT_EQ(keys[2].uA, 0x38u);
}

// A key held while the window loses the focus never sees its release: the
// keyboard lets it go as it is lost, and taking the focus back presses
// nothing.
TEST_F(InputStackTest, AKeyHeldWhenTheWindowLosesTheFocusIsLetGo) {
  Frame();
  g_Seen.clear();
  QTest::keyPress(pView.get(), Qt::Key_Q);
  Frame();
  auto keys = Only(kMsgKeyboard);
  ASSERT_EQ(keys.size(), 1u);
  const uint32_t uQ = keys[0].uA;
  EXPECT_EQ(keys[0].uB, 1u);

  g_Seen.clear();
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(pView.get(), &deactivate);
  Frame();
  keys = Only(kMsgKeyboard);
  ASSERT_EQ(keys.size(), 1u) << "the held key is let go once";
  EXPECT_EQ(keys[0].uA, uQ);
  EXPECT_EQ(keys[0].uB, 0u);
  Frame();
  EXPECT_EQ(Only(kMsgKeyboard).size(), 1u) << "and only once";

  g_Seen.clear();
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(pView.get(), &activate);
  Frame();
  Frame();
  EXPECT_TRUE(Only(kMsgKeyboard).empty());
}

// A key pressed and released between two frames (a tap shorter than a
// slow frame) is down for the frame that reads it, its logic tick included,
// and up from the next; the changes after its release keep their order.
TEST_F(InputStackTest, AKeyTappedWithinOneFrameIsDownForThatFrameAndUpFromTheNext) {
  struct Case {
    const char* pszName;
    std::vector<std::pair<Qt::Key, bool>> events;                   // between two frames
    std::vector<std::vector<std::pair<Qt::Key, uint32_t>>> frames;  // then each frame's changes
  };
  const std::vector<Case> cases = {
      {"one tap", {{Qt::Key_Q, true}, {Qt::Key_Q, false}}, {{{Qt::Key_Q, 1}}, {{Qt::Key_Q, 0}}, {}}},
      {"the same key tapped twice",
       {{Qt::Key_Q, true}, {Qt::Key_Q, false}, {Qt::Key_Q, true}, {Qt::Key_Q, false}},
       {{{Qt::Key_Q, 1}}, {{Qt::Key_Q, 0}, {Qt::Key_Q, 1}}, {{Qt::Key_Q, 0}}, {}}},
      {"two keys tapped at once",
       {{Qt::Key_Q, true}, {Qt::Key_W, true}, {Qt::Key_Q, false}, {Qt::Key_W, false}},
       {{{Qt::Key_Q, 1}, {Qt::Key_W, 1}}, {{Qt::Key_Q, 0}, {Qt::Key_W, 0}}, {}}},
      // W stays down.
      {"a tap, then another key pressed",
       {{Qt::Key_Q, true}, {Qt::Key_Q, false}, {Qt::Key_W, true}},
       {{{Qt::Key_Q, 1}}, {{Qt::Key_Q, 0}, {Qt::Key_W, 1}}, {}}},
  };
  // The engine's codes of the two keys, from presses in frames of their own.
  Frame();
  QTest::keyPress(pView.get(), Qt::Key_Q);
  Frame();
  QTest::keyRelease(pView.get(), Qt::Key_Q);
  Frame();
  QTest::keyPress(pView.get(), Qt::Key_W);
  Frame();
  QTest::keyRelease(pView.get(), Qt::Key_W);
  Frame();
  const auto setUp = Only(kMsgKeyboard);
  ASSERT_EQ(setUp.size(), 4u);
  const uint32_t uQ = setUp[0].uA, uW = setUp[2].uA;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    for (const auto& [key, bPress] : c.events) {
      if (bPress)
        QTest::keyPress(pView.get(), key);
      else
        QTest::keyRelease(pView.get(), key);
    }
    for (size_t f = 0; f < c.frames.size(); ++f) {
      g_Seen.clear();
      Frame();
      const auto keys = Only(kMsgKeyboard);
      ASSERT_EQ(keys.size(), c.frames[f].size()) << "frame " << f;
      for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].uA, c.frames[f][i].first == Qt::Key_Q ? uQ : uW)
            << "frame " << f << ", change " << i;
        EXPECT_EQ(keys[i].uB, c.frames[f][i].second) << "frame " << f << ", change " << i;
      }
    }
  }
  // The held key's release, in a poll after its press, is not held back.
  g_Seen.clear();
  QTest::keyRelease(pView.get(), Qt::Key_W);
  Frame();
  const auto released = Only(kMsgKeyboard);
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].uA, uW);
  EXPECT_EQ(released[0].uB, 0u);
}

TEST_F(InputStackTest, PadStickThroughBothDeadZones) {
  std::unique_ptr<inputtest::VirtualJoystick> pPad(inputtest::NewXboxPad());
  pService->RequestReset();  // a new manager finds the pad at once
  Frame();
  ASSERT_NE(pService->GetInputManager(), nullptr);
  g_Seen.clear();
  // 0.625 of the stick's travel: past the pad's own dead zone, then
  // rescaled by the service's.
  pPad->SetAxis(0, static_cast<int16_t>(0.625f * 32767.0f));
  pPad->SetButton(2, true);  // X: button 0
  Frame();
  auto axes = Only(kMsgJoystickAxis);
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_EQ(axes[0].uA, 0u);
  EXPECT_EQ(axes[0].uB, 2u);
  EXPECT_NEAR(axes[0].fValue, 0.5f, 0.0001f);
  auto buttons = Only(kMsgJoystickButton);
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].uA, 0u);
  EXPECT_EQ(buttons[0].uB, 1u);
}

TEST_F(InputStackTest, WindowMouseEventsMoveTheCursor) {
  Frame();
  g_Seen.clear();
  pService->PushMouseEvent(1, false, true, 160.0f, 0.0f);  // half the way right
  pService->PushMouseEvent(1, true, false, 3.0f, 4.0f);    // right button
  Frame();
  auto mouse = Only(kMsgMouseEvent);
  // x move, y move (0), button; then the logic tick's poll finds the queue
  // empty and brings the x axis back to rest (a move of 0).
  ASSERT_EQ(mouse.size(), 4u);
  EXPECT_FLOAT_EQ(mouse[3].fValue, 0.5f);
  EXPECT_EQ(mouse[0].uA, MouseEventMessage::kMove);
  EXPECT_FLOAT_EQ(mouse[0].fValue, 0.5f);
  EXPECT_EQ(mouse[2].uA, MouseEventMessage::kButtonDown);
  EXPECT_EQ(mouse[2].uB, 2u);
  EXPECT_FLOAT_EQ(pService->GetCursorX(), 0.5f);
}

TEST_F(InputStackTest, StatusOfEveryConnectedDevice) {
  Frame();
  g_Seen.clear();
  EXPECT_EQ(pService->ReportDeviceStatus(), 0);
  ASSERT_GE(g_Seen.size(), 2u);
  EXPECT_EQ(g_Seen[0].uId, kMsgStatusKeyboard);
  EXPECT_EQ(g_Seen[0].uB, 0u);
  EXPECT_EQ(g_Seen[1].uId, kMsgStatusMouse);
  EXPECT_EQ(g_Seen[1].uA, 1u);
}

}  // namespace

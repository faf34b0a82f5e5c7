/*
 * Feeds the keyboard and mouse sources with synthetic Qt events, or directly through OnKey and
 * Push, and reads back what they queued. A keyboard source must be attached to a widget and then
 * acquired before it can be read; losing the window's activation ends that until it is acquired
 * again. Key changes go to a bounded buffer and to a 256-byte state table, which are checked
 * separately because the table must stay right when the buffer is full. The mouse source needs no
 * acquiring and is emptied by Drain.
 */
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <memory>

#include "sys/input/SysInputResult.h"
#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyboardSource.h"
#include "sys/input/SysMouseSource.h"
#include "tests/sys/input/InputTestSupport.h"

// fontconfig, loaded by Qt's widgets, keeps a cache for the life of the
// process; none of our frames are involved.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

namespace key = sys::key;

class KeyboardSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A QWidget needs a running QApplication, so this comes before the widget is made.
    inputtest::QtApp();
    pView = std::make_unique<QWidget>();
    source.Attach(pView.get());
    ASSERT_EQ(source.Acquire(), sys::kInputOk);
  }

  QWidget* view() { return pView.get(); }

  std::vector<sys::KeyChange> ReadAll() {
    sys::KeyChange buf[64];
    uint32_t n = 0;
    EXPECT_EQ(source.Read(buf, 64, &n), sys::kInputOk);
    return std::vector<sys::KeyChange>(buf, buf + n);
  }

  // Members are destroyed in reverse order, so the source goes first, while the widget it is
  // attached to still exists.
  std::unique_ptr<QWidget> pView;
  sys::KeyboardSource source;
};

TEST_F(KeyboardSourceTest, QtKeyEventsBecomeKeyChanges) {
  // QTest sends a press of Alt itself before F4 when given the modifier, and on release lets go of
  // F4 first. That is why each call yields two changes, in mirrored order.
  QTest::keyPress(view(), Qt::Key_F4, Qt::AltModifier);
  auto changes = ReadAll();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].uKey, key::kLeftAlt);
  EXPECT_TRUE(changes[0].bPressed);
  EXPECT_EQ(changes[1].uKey, key::kF4);
  EXPECT_TRUE(changes[1].bPressed);
  EXPECT_LT(changes[0].uSequence, changes[1].uSequence);

  uint8_t state[256];
  ASSERT_EQ(source.GetState(state), sys::kInputOk);
  EXPECT_EQ(state[key::kLeftAlt], 0x80);
  EXPECT_EQ(state[key::kF4], 0x80);

  QTest::keyRelease(view(), Qt::Key_F4, Qt::AltModifier);
  changes = ReadAll();
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0].uKey, key::kF4);
  EXPECT_FALSE(changes[0].bPressed);
  EXPECT_EQ(changes[1].uKey, key::kLeftAlt);
  EXPECT_FALSE(changes[1].bPressed);
}

// Native keycode 29 is evdev 21, position 0x15, and it must beat the Qt key, which says Z.
TEST_F(KeyboardSourceTest, NativeKeycodeWinsOverQtKey) {
  // A German keyboard's Z key sits where the US Y is: the position counts.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, 21 + 8, 0x7A, 0, "z");
  QCoreApplication::sendEvent(view(), &press);
  auto changes = ReadAll();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].uKey, 0x15);
}

TEST_F(KeyboardSourceTest, AutoRepeatAndUnknownKeysAreIgnored) {
  QTest::keyPress(view(), Qt::Key_A);
  // The last argument marks the event as an auto-repeat.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString("a"), true);
  QCoreApplication::sendEvent(view(), &repeat);
  QKeyEvent unknown(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier);
  QCoreApplication::sendEvent(view(), &unknown);
  const auto changes = ReadAll();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].uKey, key::kA);
}

TEST_F(KeyboardSourceTest, DeactivationLosesTheKeyboardUntilReacquired) {
  QTest::keyPress(view(), Qt::Key_A);
  QEvent deactivate(QEvent::WindowDeactivate);
  QCoreApplication::sendEvent(view(), &deactivate);

  sys::KeyChange buf[4];
  // Starting at 7 shows that a failed Read still sets the count to zero.
  uint32_t n = 7;
  EXPECT_EQ(source.Read(buf, 4, &n), sys::kInputLost);
  EXPECT_EQ(n, 0u);
  // Acquiring is refused for as long as the window is inactive.
  EXPECT_EQ(source.Acquire(), sys::kInputNotAcquired);
  QTest::keyPress(view(), Qt::Key_B);  // not ours while inactive

  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(view(), &activate);
  ASSERT_EQ(source.Acquire(), sys::kInputOk);
  // Neither the A pressed before the loss nor the B pressed during it may turn up after
  // reacquiring.
  EXPECT_TRUE(ReadAll().empty());
  uint8_t state[256];
  ASSERT_EQ(source.GetState(state), sys::kInputOk);
  EXPECT_EQ(state[key::kA], 0);  // the held key reads as released
}

TEST_F(KeyboardSourceTest, BufferIsBoundedButStateFollows) {
  // Each pass offers two changes, so the buffer is full halfway through the loop and the rest find
  // no room.
  for (uint32_t i = 0; i < sys::KeyboardSource::kBufferSize; ++i) {
    source.OnKey(key::kA, true);
    source.OnKey(key::kA, false);
  }
  source.OnKey(key::kQ, true);
  // Eight spare entries let a buffer that grew past its limit show in the count.
  sys::KeyChange buf[sys::KeyboardSource::kBufferSize + 8];
  uint32_t n = 0;
  ASSERT_EQ(source.Read(buf, sys::KeyboardSource::kBufferSize + 8, &n), sys::kInputOk);
  EXPECT_EQ(n, sys::KeyboardSource::kBufferSize);
  uint8_t state[256];
  ASSERT_EQ(source.GetState(state), sys::kInputOk);
  // Q's change was dropped from the buffer, yet the state table must still show the key held.
  EXPECT_EQ(state[key::kQ], 0x80);
}

TEST_F(KeyboardSourceTest, CapsLockToggles) {
  EXPECT_FALSE(source.IsCapsLockOn());
  // A click is a press and a release; the lock must flip once for the pair, or it would end where
  // it began.
  QTest::keyClick(view(), Qt::Key_CapsLock);
  EXPECT_TRUE(source.IsCapsLockOn());
  QTest::keyClick(view(), Qt::Key_CapsLock);
  EXPECT_FALSE(source.IsCapsLockOn());
}

TEST_F(KeyboardSourceTest, DetachedSourceReadsNothing) {
  source.Detach();
  EXPECT_FALSE(source.IsAttached());
  sys::KeyChange buf[1];
  uint32_t n = 0;
  EXPECT_EQ(source.Read(buf, 1, &n), sys::kInputNotAcquired);
  EXPECT_EQ(source.Acquire(), sys::kInputNotAcquired);
}

TEST(SysMouseSource, ButtonsAndWheelFromQtEvents) {
  inputtest::QtApp();
  QWidget view;
  view.resize(200, 100);
  sys::MouseSource source;
  source.Attach(&view);
  QTest::mousePress(&view, Qt::RightButton, Qt::NoModifier, QPoint(10, 20));
  // The right button has code 1, so its mask bit is 1 << 1 = 2.
  EXPECT_EQ(source.GetButtonMask(), 2u);
  QTest::mouseRelease(&view, Qt::RightButton, Qt::NoModifier, QPoint(10, 20));
  QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&view, &wheel);

  std::vector<sys::HostMouseEvent> events;
  source.Drain(events);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].iCode, 1);
  EXPECT_TRUE(events[0].bState);
  EXPECT_FALSE(events[0].bMotion);
  EXPECT_FLOAT_EQ(events[0].fX, 10.0f);
  EXPECT_FLOAT_EQ(events[0].fY, 20.0f);
  EXPECT_EQ(events[1].iCode, 1);
  EXPECT_FALSE(events[1].bState);
  EXPECT_EQ(events[2].iCode, 2);
  EXPECT_TRUE(events[2].bMotion);
  // The wheel's vertical delta of 120 arrives in fX, not fY, under code 2 with bMotion set.
  EXPECT_FLOAT_EQ(events[2].fX, 120.0f);
  EXPECT_EQ(source.GetButtonMask(), 0u);

  events.clear();
  source.Drain(events);
  // Drain hands each event out once.
  EXPECT_TRUE(events.empty());
}

TEST(SysMouseSource, QueueIsBounded) {
  sys::MouseSource source;
  // Ten events more than the limit are pushed; the test fixes how many are kept, not which.
  for (uint32_t i = 0; i < sys::MouseSource::kQueueLimit + 10; ++i)
    source.Push(sys::HostMouseEvent{1.0f, 1.0f, 1, false, true});
  std::vector<sys::HostMouseEvent> events;
  source.Drain(events);
  EXPECT_EQ(events.size(), sys::MouseSource::kQueueLimit);
}

}  // namespace

/*
 * Drives the typing keyboard through a device and source registered with the input system, under a
 * fake clock, and checks the text and key presses it reports frame by frame. A test sets action
 * values on the source, moves the clock, calls Update and takes the text; keys become characters
 * through the current layout or through mappings added by hand. Layout, Caps Lock, registered
 * sources and clock are global, so the fixture sets them anew for each test. The last tests check
 * sources and devices without the typing keyboard.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/input/DebugKeyboard.h"
#include "game/input/InputDevice.h"
#include "game/input/InputSource.h"
#include "game/input/InputSystem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "sys/input/SysKeyboardLayout.h"
#include "sys/input/SysKeyboardSource.h"

namespace {

// The keyboard under test reads this through SetTimeSource. It moves just when a test sets it,
// which makes the repeat times exact.
uint64_t g_uNow = 0;
uint64_t FakeNow() { return g_uNow; }

// The keyboard's actions: key names with their key codes.
struct KeyAction {
  const char* pszName;
  uint32_t uCode;
};
// The order matters: SetUp adds the actions in this order, and it decides the order of characters
// typed in one frame. Moving an entry changes the expected texts. The last names include two for
// one code, 0x29.
constexpr KeyAction kKeys[] = {
    {"Escape", 0x01}, {"1", 0x02},         {"2", 0x03},      {"Backspace", 0x0E}, {"Q", 0x10},
    {"W", 0x11},      {"A", 0x1E},         {"Lshift", 0x2A}, {"Rshift", 0x36},    {"Space", 0x39},
    {"Num7", 0x47},   {"Left", 0xCB},      {"Right", 0xCD},  {"Delete", 0xD3},    {"~", 0x29},
    {"Grave", 0x29},  {"Semicolon", 0x27},
};

class DebugKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys::KeyboardLayout::SetCurrent(sys::KeyboardLayout::Create("us"));
    // Caps Lock belongs to the shared system source, so a state left on by another test would turn
    // the expected small letters into capitals.
    sys::KeyboardSource::System().SetCapsLock(false);
    pDevice = new InputDevice("Keyboard");
    for (const KeyAction& k : kKeys) pDevice->AddAction(k.pszName, k.uCode);
    pSource = new InputSource("Keyboard", pDevice.Get());
    ASSERT_EQ(InputSystem::AddDevice(pDevice.Get()), 0);
    ASSERT_EQ(InputSystem::AddSource(pSource.Get()), 0);
    g_uNow = 1000;
  }

  void TearDown() override {
    InputSystem::Shutdown();
    sys::KeyboardLayout::SetCurrent(nullptr);
    sys::KeyboardSource::System().SetCapsLock(false);
  }

  // Sets a key by name and runs one frame at the current time.
  void Set(const char* pszName, bool bDown) {
    // A failed ASSERT leaves just this helper, not the test, which then goes on with the key
    // unset; the name in the message tells which key it was.
    uint32_t uIndex = 0;
    ASSERT_EQ(pSource->FindActionByName(pszName, &uIndex), 0) << pszName;
    pSource->SetActionValue(uIndex, bDown ? 1.0f : 0.0f);
  }

  // TakeText also empties the buffer, so each call gives the characters of this one frame.
  std::string Frame(DebugKeyboard& kb, uint64_t uNow) {
    g_uNow = uNow;
    kb.Update();
    return kb.TakeText();
  }

  QebPtr<InputDevice> pDevice;
  QebPtr<InputSource> pSource;
};

TEST_F(DebugKeyboardTest, TypesInTheCurrentLayout) {
  DebugKeyboard kb;
  kb.SetTimeSource(&FakeNow);
  kb.BuildCharacterMaps();
  Set("Q", true);
  Set("1", true);
  EXPECT_EQ(Frame(kb, 1000), "1q");  // action-index order, not press order
  // Names match without regard to case: the action was added as "Q".
  EXPECT_TRUE(kb.WasKeyPressed("q"));
  EXPECT_FALSE(kb.WasKeyReleased("Q"));
  Set("Q", false);
  Set("1", false);
  EXPECT_EQ(Frame(kb, 1016), "");
  // A release is an edge like a press: the key was down in the frame at 1000 and is up in this
  // one.
  EXPECT_TRUE(kb.WasKeyReleased("Q"));

  Set("Lshift", true);
  Set("A", true);
  Set("2", true);
  EXPECT_EQ(Frame(kb, 1032), "@A");  // "2" is listed before "A"
  Set("A", false);
  Set("2", false);
  Set("Lshift", false);
  Frame(kb, 1048);

  // Num Lock is on for the keypad; Space types a blank; Escape and
  // Backspace type nothing (control characters).
  Set("Num7", true);
  Set("Space", true);
  Set("Escape", true);
  Set("Backspace", true);
  // Space stands before Num7 in kKeys, so the blank comes first.
  EXPECT_EQ(Frame(kb, 1064), " 7");
}

TEST_F(DebugKeyboardTest, CapsLockShiftsLettersOnly) {
  DebugKeyboard kb;
  kb.SetTimeSource(&FakeNow);
  kb.BuildCharacterMaps();
  sys::KeyboardSource::System().SetCapsLock(true);
  Set("A", true);
  Set("1", true);
  // Caps Lock leaves the digit as 1, where Shift would have given the upper character of that key.
  EXPECT_EQ(Frame(kb, 1000), "1A");
  Set("A", false);
  Set("1", false);
  Frame(kb, 1016);
  // Caps Lock and Shift together still use the shifted map.
  Set("Rshift", true);
  Set("W", true);
  // If the two cancelled each other, this would be a small w.
  EXPECT_EQ(Frame(kb, 1032), "W");
}

TEST_F(DebugKeyboardTest, RepeatTiming) {
  DebugKeyboard kb;
  kb.SetTimeSource(&FakeNow);
  kb.BuildCharacterMaps();
  kb.SetRepeat(true);
  Set("Q", true);
  std::string typed;
  std::vector<uint64_t> times;
  // Steps of 5 ms divide both 500 and 25, so a frame falls exactly on each due time.
  for (uint64_t t = 1000; t <= 1600; t += 5) {
    const std::string s = Frame(kb, t);
    if (!s.empty()) times.push_back(t);
    typed += s;
  }
  // At once, then after 500 ms, then every 25 ms.
  ASSERT_GE(times.size(), 4u);
  EXPECT_EQ(times[0], 1000u);
  EXPECT_EQ(times[1], 1500u);
  EXPECT_EQ(times[2], 1525u);
  EXPECT_EQ(times[3], 1550u);
  // Each frame that typed gave one character, with no catching up in bulk.
  EXPECT_EQ(typed, std::string(times.size(), 'q'));

  Set("Q", false);
  EXPECT_EQ(Frame(kb, 1700), "");
  // 600 ms after the frame that saw the release, longer than the first repeat delay.
  EXPECT_EQ(Frame(kb, 2300), "");  // releasing stops the repeat
}

TEST_F(DebugKeyboardTest, HeldBackspaceRepeatsAsPresses) {
  DebugKeyboard kb;
  kb.SetTimeSource(&FakeNow);
  kb.BuildCharacterMaps();
  kb.SetRepeat(true);
  Set("Backspace", true);
  std::vector<uint64_t> pressed;
  for (uint64_t t = 1000; t <= 1600; t += 5) {
    Frame(kb, t);
    // Backspace gives no text, so its repeats can be seen just here: a held key reads as newly
    // pressed whenever a repeat falls due.
    if (kb.WasKeyPressed("Backspace")) pressed.push_back(t);
  }
  ASSERT_GE(pressed.size(), 3u);
  EXPECT_EQ(pressed[0], 1000u);
  EXPECT_EQ(pressed[1], 1500u);
  EXPECT_EQ(pressed[2], 1525u);
}

TEST_F(DebugKeyboardTest, FullTextDropsAWholeCharacter) {
  DebugKeyboard kb;
  kb.SetTimeSource(&FakeNow);
  kb.AddNormalKeyMapping("A", "\xE2\x82\xAC");  // a three-byte character
  kb.AddNormalKeyMapping("W", "x");
  // 30 bytes of text: ten frames of the euro sign.
  for (int i = 0; i < 10; ++i) {
    // Each turn needs a frame with the key down and one with it up, because without repeat a held
    // key types once.
    Set("A", true);
    g_uNow += 16;
    kb.Update();
    Set("A", false);
    g_uNow += 16;
    kb.Update();
  }
  Set("A", true);
  g_uNow += 16;
  kb.Update();  // 30 + 3 > 32: dropped
  Set("W", true);
  Set("A", false);
  g_uNow += 16;
  kb.Update();  // one byte still fits
  const std::string text = kb.TakeText();
  // Ten times 3 bytes plus the x. Had the eleventh euro sign been cut to fit, the buffer would be
  // full at 32 bytes and the x lost.
  ASSERT_EQ(text.size(), 31u);
  EXPECT_EQ(text.substr(0, 3), "\xE2\x82\xAC");
  EXPECT_EQ(text.back(), 'x');
}

TEST_F(DebugKeyboardTest, DeadKeyMapsToItsSpacingCharacter) {
  sys::KeyboardLayout::SetCurrent(sys::KeyboardLayout::Create("de"));
  DebugKeyboard kb;
  kb.SetTimeSource(&FakeNow);
  kb.BuildCharacterMaps();
  // Action names stand for key codes, not for what the layout prints on the key, so Grave gives a
  // circumflex here and Semicolon an umlaut.
  Set("Grave", true);  // the key left of 1: a dead circumflex
  EXPECT_EQ(Frame(kb, 1000), "^");
  Set("Grave", false);
  Set("Semicolon", true);
  EXPECT_EQ(Frame(kb, 1016), "\xC3\xB6");  // ö
}

TEST_F(DebugKeyboardTest, NamesThatAreNotActions) {
  DebugKeyboard kb;
  EXPECT_EQ(kb.GetKeyIndex("NoSuchKey"), -1);
  EXPECT_EQ(kb.GetKeyValue("NoSuchKey"), 0.0f);
  EXPECT_FALSE(kb.WasKeyPressed("NoSuchKey"));
  EXPECT_EQ(kb.GetValue(3), 0.0f);  // nothing read yet
  QebAssertCapture capture;
  // The longest character a mapping takes is three bytes; a longer one is reported.
  kb.AddNormalKeyMapping("A", "\xF0\x9F\x98\x80");  // four bytes
  EXPECT_TRUE(capture.HasExpression("Char - Utf8 < 4"));
}

TEST(DebugKeyboardWithoutSource, EveryOperationIsANoOp) {
  // Takes out a keyboard source that an earlier test may have left registered.
  InputSystem::Shutdown();
  DebugKeyboard kb;
  kb.BuildCharacterMaps();
  kb.Update();
  EXPECT_STREQ(kb.TakeText(), "");
  EXPECT_EQ(kb.GetKeyIndex("A"), -1);
  EXPECT_FALSE(kb.WasPressed(0));
}

// The any-input test of every peep each tick: the first value that is
// not 0 wins (a negative axis and a NaN count), else the last value read.
TEST(InputSource, TheFirstNonZeroValueIsTheFirstInIndexOrder) {
  struct Case {
    std::vector<float> values;
    float fExpected;
  };
  const float fNaN = std::numeric_limits<float>::quiet_NaN();
  const Case aCases[] = {
      {{}, 0.0f},
      {{0.0f, 0.0f, 0.0f}, 0.0f},
      {{0.0f, 0.0f, 0.5f}, 0.5f},
      {{0.25f, 1.0f}, 0.25f},
      {{0.0f, -1.0f, 1.0f}, -1.0f},
      {{0.0f, -0.0f}, -0.0f},
      {{0.0f, fNaN, 1.0f}, fNaN},
  };
  for (const Case& c : aCases) {
    SCOPED_TRACE(c.values.size());
    QebPtr<InputDevice> pDevice = new InputDevice("Keys");
    for (uint32_t i = 0; i < c.values.size(); ++i) pDevice->AddAction(("K" + std::to_string(i)).c_str(), i + 1);
    QebPtr<InputSource> pSource = new InputSource("Keys", pDevice.Get());
    ASSERT_EQ(pSource->GetActionCount(), c.values.size());
    for (uint32_t i = 0; i < c.values.size(); ++i) pSource->SetActionValue(i, c.values[i]);
    const float fFirst = pSource->GetFirstNonZeroValue();
    // NaN is not equal to itself, so EXPECT_EQ would fail even on the right answer.
    if (std::isnan(c.fExpected)) {
      EXPECT_TRUE(std::isnan(fFirst));
    } else {
      EXPECT_EQ(fFirst, c.fExpected);
      // 0.0 and -0.0 compare equal; the sign bit shows that the last value read came back, not a
      // fresh zero.
      EXPECT_EQ(std::signbit(fFirst), std::signbit(c.fExpected));
    }
  }
}

TEST(InputSource, StatusSlot) {
  QebPtr<InputDevice> pDevice = new InputDevice("Pad");
  pDevice->AddAction("Fire", 7);
  pDevice->AddAction("Jump", 9);
  // Action names are unique without regard to case, so this fails although code 3 is free, and the
  // indices stay 0 and 1.
  EXPECT_EQ(pDevice->AddAction("fire", 3), E_FAIL);
  QebPtr<InputSource> pSource = new InputSource("Pad", pDevice.Get());
  uint32_t uIndex = 0;
  EXPECT_EQ(pSource->FindActionByName("JUMP", &uIndex), 0);
  EXPECT_EQ(uIndex, 1u);
  EXPECT_EQ(pSource->FindActionByCode(7, &uIndex), 0);
  EXPECT_EQ(uIndex, 0u);
  EXPECT_EQ(pSource->FindActionByName("Duck", &uIndex), E_FAIL);

  bool bActive = false, bChanged = true;
  int32_t iCode = 0;
  EXPECT_FALSE(pSource->PollConnectionEvent(&bActive, &bChanged, &iCode));
  pSource->ReportConnected(true);
  pSource->ReportConnected(false);  // changed while pending
  pSource->RecordConnectionEvent(12);
  // The two reports and the code have merged into one event: the last state wins, the change is
  // kept, and this poll uses the event up.
  EXPECT_TRUE(pSource->PollConnectionEvent(&bActive, &bChanged, &iCode));
  EXPECT_FALSE(bActive);
  EXPECT_TRUE(bChanged);
  EXPECT_EQ(iCode, 12);
  EXPECT_FALSE(pSource->PollConnectionEvent(&bActive, &bChanged, &iCode));
  EXPECT_FALSE(bChanged);
  // With nothing pending the poll still writes its outputs, and -1 stands for no code.
  EXPECT_EQ(iCode, -1);

  QebAssertCapture capture;
  // Two actions were added, so index 5 is out of range: it is reported and answered with kNoCode.
  EXPECT_EQ(pDevice->GetActionCode(5), InputDevice::kNoCode);
  EXPECT_TRUE(capture.HasExpression("m_Head + Index < m_Tail"));
}

}  // namespace

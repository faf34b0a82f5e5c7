/*
 * Checks the key code tables against fixed expectations: native keycodes to one-byte key codes and
 * back, Qt keys to key codes, and key codes to display names. The native direction is tested by
 * sample and by a sweep over the byte range, so a one-sided table edit shows up. Zero stands for
 * "no key" in both native directions.
 */
#include <gtest/gtest.h>

#include <Qt>

#include "sys/input/SysKeyCodes.h"

namespace {

// XKB key codes are the Linux evdev codes plus 8.
constexpr uint32_t Xkb(uint32_t uEvdev) { return uEvdev + 8; }

TEST(SysKeyCodes, NativeKeycodesGiveScanCodeNumbering) {
  struct Case {
    uint32_t uEvdev;
    uint8_t uKey;
  };
  // For Up, evdev 103 becomes native 111, which must give 0xC8, and 0xC8 must give 111 again.
  const Case cases[] = {
      {1, 0x01},    // Esc
      {16, 0x10},   // Q
      {56, 0x38},   // left Alt
      {62, 0x3E},   // F4
      {87, 0x57},   // F11
      {96, 0x9C},   // keypad Enter
      {97, 0x9D},   // right Ctrl
      {100, 0xB8},  // right Alt
      {103, 0xC8},  // Up
      {111, 0xD3},  // Delete
      {119, 0xC5},  // Pause
      {125, 0xDB},  // left Windows
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sys::KeyCodeFromNativeKeycode(Xkb(c.uEvdev)), c.uKey) << "evdev " << c.uEvdev;
    EXPECT_EQ(sys::NativeKeycodeFromKeyCode(c.uKey), Xkb(c.uEvdev)) << "key " << int(c.uKey);
  }
  // Native codes 0 and 7 lie below the offset of 8, so a plain unsigned subtraction would wrap.
  EXPECT_EQ(sys::KeyCodeFromNativeKeycode(0), sys::key::kNone);
  EXPECT_EQ(sys::KeyCodeFromNativeKeycode(7), sys::key::kNone);
  EXPECT_EQ(sys::KeyCodeFromNativeKeycode(Xkb(84)), sys::key::kNone);
  EXPECT_EQ(sys::KeyCodeFromNativeKeycode(100000), sys::key::kNone);
}

TEST(SysKeyCodes, NativeTableRoundTrips) {
  int iMapped = 0;
  for (int k = 1; k < 256; ++k) {
    const uint32_t uNative = sys::NativeKeycodeFromKeyCode(static_cast<uint8_t>(k));
    if (uNative == 0) continue;
    ++iMapped;
    // This also proves that no two key codes share a native keycode.
    EXPECT_EQ(sys::KeyCodeFromNativeKeycode(uNative), k) << "key " << k;
  }
  // Unmapped keys are skipped above, so without this floor an empty table would pass.
  EXPECT_GT(iMapped, 100);
}

TEST(SysKeyCodes, QtKeysGiveUsPositions) {
  struct Case {
    int iQtKey;
    bool bKeypad;
    uint8_t uKey;
  };
  // The keypad flag separates twins: Key_7 is 0x08 on the main row but 0x47 on the keypad, where
  // Key_Home gives 0x47 too. A shifted character such as Key_Exclam gives the key that types it.
  const Case cases[] = {
      {Qt::Key_F4, false, 0x3E},      {Qt::Key_Alt, false, 0x38},     {Qt::Key_A, false, 0x1E},
      {Qt::Key_Exclam, false, 0x02},  {Qt::Key_7, false, 0x08},       {Qt::Key_7, true, 0x47},
      {Qt::Key_Home, true, 0x47},     {Qt::Key_Home, false, 0xC7},    {Qt::Key_Enter, true, 0x9C},
      {Qt::Key_Return, false, 0x1C},  {Qt::Key_Slash, true, 0xB5},    {Qt::Key_Slash, false, 0x35},
      {Qt::Key_Shift, false, 0x2A},   {Qt::Key_Control, false, 0x1D}, {Qt::Key_Delete, false, 0xD3},
      {Qt::Key_unknown, false, 0x00},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sys::KeyCodeFromQtKey(c.iQtKey, c.bKeypad), c.uKey) << "Qt key " << std::hex << c.iQtKey;
}

TEST(SysKeyCodes, FixedNamesOnlyForKeysWithoutCharacters) {
  EXPECT_STREQ(sys::KeyCodeFixedName(sys::key::kF4), "F4");
  EXPECT_STREQ(sys::KeyCodeFixedName(sys::key::kNumpad7), "Num 7");
  EXPECT_STREQ(sys::KeyCodeFixedName(sys::key::kLeft), "Left");
  EXPECT_EQ(sys::KeyCodeFixedName(sys::key::kQ), nullptr);
}

}  // namespace

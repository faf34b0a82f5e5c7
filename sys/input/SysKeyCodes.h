// Keyboard key codes.
//
// The engine numbers keys by their position on a PC keyboard: the set-1
// scan code, with 0x80 added for the keys that send an 0xE0 prefix (right
// Ctrl 0x9D, the arrow keys 0xC8..0xD0 ...). This is the numbering the
// game's key bindings, key names and saved settings use, so every key that
// reaches the engine is translated into it here, whatever the host's own
// numbering.
//
// Two sources are translated:
//  - the host's native key code (an XKB key code, i.e. the Linux evdev code
//    plus 8), which tells the physical key whatever the layout;
//  - Qt's key value with the keypad flag, used when the host gives no native
//    code (offscreen platform, synthetic events); it assumes the US positions
//    of the printable keys.
#pragma once

#include <cstdint>

namespace sys {

// Key codes the engine names directly. The full range is 1..255; 0 is "no key".
namespace key {
constexpr uint8_t kNone = 0x00;
constexpr uint8_t kEscape = 0x01;
constexpr uint8_t k1 = 0x02;
constexpr uint8_t k0 = 0x0B;
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kTab = 0x0F;
constexpr uint8_t kQ = 0x10;
constexpr uint8_t kReturn = 0x1C;
constexpr uint8_t kLeftControl = 0x1D;
constexpr uint8_t kA = 0x1E;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kZ = 0x2C;
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kLeftAlt = 0x38;
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kCapsLock = 0x3A;
constexpr uint8_t kF1 = 0x3B;
constexpr uint8_t kF4 = 0x3E;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kNumLock = 0x45;
constexpr uint8_t kScrollLock = 0x46;
constexpr uint8_t kNumpad7 = 0x47;
constexpr uint8_t kNumpad0 = 0x52;
constexpr uint8_t kNumpadDecimal = 0x53;
constexpr uint8_t kF11 = 0x57;
constexpr uint8_t kF12 = 0x58;
constexpr uint8_t kNumpadEnter = 0x9C;
constexpr uint8_t kRightControl = 0x9D;
constexpr uint8_t kNumpadDivide = 0xB5;
constexpr uint8_t kPrintScreen = 0xB7;
constexpr uint8_t kRightAlt = 0xB8;
constexpr uint8_t kHome = 0xC7;
constexpr uint8_t kUp = 0xC8;
constexpr uint8_t kPageUp = 0xC9;
constexpr uint8_t kLeft = 0xCB;
constexpr uint8_t kRight = 0xCD;
constexpr uint8_t kEnd = 0xCF;
constexpr uint8_t kDown = 0xD0;
constexpr uint8_t kPageDown = 0xD1;
constexpr uint8_t kInsert = 0xD2;
constexpr uint8_t kDelete = 0xD3;
constexpr uint8_t kLeftWindows = 0xDB;
constexpr uint8_t kRightWindows = 0xDC;
constexpr uint8_t kApplications = 0xDD;
}  // namespace key

// Engine key code of a native (XKB) key code; key::kNone when unknown.
uint8_t KeyCodeFromNativeKeycode(uint32_t uXkbKeycode) noexcept;

// Native (XKB) key code of an engine key code; 0 when the key has none.
uint32_t NativeKeycodeFromKeyCode(uint8_t uKeyCode) noexcept;

// Engine key code of a Qt key value (Qt::Key) with the keypad flag
// (Qt::KeypadModifier set on the event); key::kNone when unknown.
uint8_t KeyCodeFromQtKey(int iQtKey, bool bKeypad) noexcept;

// English name of a key that produces no character ("Esc", "Left Alt",
// "Num 7", "F4" ...); null for keys that are named by their character.
const char* KeyCodeFixedName(uint8_t uKeyCode) noexcept;

}  // namespace sys

#include "sys/input/SysKeyCodes.h"

#include <Qt>
#include <array>

namespace sys {
namespace {

// The Linux input layer numbers the keys of the PC keyboard's main block
// 1..88 exactly as their set-1 scan codes; the rest (the 0xE0-prefixed keys
// and the extra keys of other keyboards) is listed here.
struct EvdevPair {
  uint16_t uEvdev;
  uint8_t uKey;
};
constexpr EvdevPair kExtendedKeys[] = {
    {89, 0x73},   // Ro (Brazilian / Japanese extra key)
    {92, 0x79},   // Henkan (convert)
    {93, 0x70},   // Katakana/Hiragana (kana)
    {94, 0x7B},   // Muhenkan (no convert)
    {95, 0xB3},   // keypad Japanese comma
    {96, 0x9C},   // keypad Enter
    {97, 0x9D},   // right Ctrl
    {98, 0xB5},   // keypad /
    {99, 0xB7},   // Print Screen / SysRq
    {100, 0xB8},  // right Alt (AltGr)
    {102, 0xC7},  // Home
    {103, 0xC8},  // Up
    {104, 0xC9},  // Page Up
    {105, 0xCB},  // Left
    {106, 0xCD},  // Right
    {107, 0xCF},  // End
    {108, 0xD0},  // Down
    {109, 0xD1},  // Page Down
    {110, 0xD2},  // Insert
    {111, 0xD3},  // Delete
    {113, 0xA0},  // Mute
    {114, 0xAE},  // Volume down
    {115, 0xB0},  // Volume up
    {116, 0xDE},  // Power
    {117, 0x8D},  // keypad =
    {119, 0xC5},  // Pause
    {121, 0xB3},  // keypad ,
    {124, 0x7D},  // Yen
    {125, 0xDB},  // left Windows / Super
    {126, 0xDC},  // right Windows / Super
    {127, 0xDD},  // Menu (application)
    {128, 0x95},  // Stop
    {140, 0xA1},  // Calculator
    {142, 0xDF},  // Sleep
    {143, 0xE3},  // Wake
    {150, 0xB2},  // browser home
    {155, 0xEC},  // Mail
    {156, 0xE6},  // favourites
    {157, 0xEB},  // my computer
    {158, 0xEA},  // browser back
    {159, 0xE9},  // browser forward
    {163, 0x99},  // next track
    {164, 0xA2},  // play / pause
    {165, 0x90},  // previous track
    {166, 0xA4},  // media stop
    {172, 0xB2},  // browser home
    {173, 0xE7},  // browser refresh
    {183, 0x64},  // F13
    {184, 0x65},  // F14
    {185, 0x66},  // F15
    {217, 0xE5},  // browser search
    {226, 0xED},  // media select
};

constexpr uint32_t kXkbOffset = 8;  // XKB key code = evdev code + 8

struct Tables {
  std::array<uint8_t, 256> evdevToKey{};
  std::array<uint16_t, 256> keyToEvdev{};
  constexpr Tables() {
    for (uint16_t e = 1; e <= 88; ++e) {
      if (e == 84 || e == 85) continue;  // unused, Zenkaku/Hankaku (shares 0x29)
      evdevToKey[e] = static_cast<uint8_t>(e);
      keyToEvdev[e] = e;
    }
    for (const EvdevPair& p : kExtendedKeys) {
      if (evdevToKey[p.uEvdev] == 0) evdevToKey[p.uEvdev] = p.uKey;
      if (keyToEvdev[p.uKey] == 0) keyToEvdev[p.uKey] = p.uEvdev;
    }
  }
};
constexpr Tables kTables;

struct NamePair {
  uint8_t uKey;
  const char* pszName;
};
constexpr NamePair kKeyNames[] = {
    {0x01, "Esc"},         {0x0E, "Backspace"}, {0x0F, "Tab"},          {0x1C, "Enter"},
    {0x1D, "Ctrl"},        {0x2A, "Shift"},     {0x36, "Right Shift"},  {0x37, "Num *"},
    {0x38, "Alt"},         {0x39, "Space"},     {0x3A, "Caps Lock"},    {0x3B, "F1"},
    {0x3C, "F2"},          {0x3D, "F3"},        {0x3E, "F4"},           {0x3F, "F5"},
    {0x40, "F6"},          {0x41, "F7"},        {0x42, "F8"},           {0x43, "F9"},
    {0x44, "F10"},         {0x45, "Num Lock"},  {0x46, "Scroll Lock"},  {0x47, "Num 7"},
    {0x48, "Num 8"},       {0x49, "Num 9"},     {0x4A, "Num -"},        {0x4B, "Num 4"},
    {0x4C, "Num 5"},       {0x4D, "Num 6"},     {0x4E, "Num +"},        {0x4F, "Num 1"},
    {0x50, "Num 2"},       {0x51, "Num 3"},     {0x52, "Num 0"},        {0x53, "Num Del"},
    {0x57, "F11"},         {0x58, "F12"},       {0x64, "F13"},          {0x65, "F14"},
    {0x66, "F15"},         {0x8D, "Num ="},     {0x9C, "Num Enter"},    {0x9D, "Right Ctrl"},
    {0xB5, "Num /"},       {0xB7, "Prnt Scrn"}, {0xB8, "Right Alt"},    {0xC5, "Pause"},
    {0xC7, "Home"},        {0xC8, "Up"},        {0xC9, "Page Up"},      {0xCB, "Left"},
    {0xCD, "Right"},       {0xCF, "End"},       {0xD0, "Down"},         {0xD1, "Page Down"},
    {0xD2, "Insert"},      {0xD3, "Delete"},    {0xDB, "Left Windows"}, {0xDC, "Right Windows"},
    {0xDD, "Application"},
};

// US positions of the printable keys, by Qt key value (letters are upper
// case in Qt; shifted symbols sit on the key that types them on a US layout).
struct QtPair {
  int iQtKey;
  uint8_t uKey;
};
constexpr QtPair kQtMainKeys[] = {
    {Qt::Key_Escape, 0x01},
    {Qt::Key_1, 0x02},
    {Qt::Key_Exclam, 0x02},
    {Qt::Key_2, 0x03},
    {Qt::Key_At, 0x03},
    {Qt::Key_3, 0x04},
    {Qt::Key_NumberSign, 0x04},
    {Qt::Key_4, 0x05},
    {Qt::Key_Dollar, 0x05},
    {Qt::Key_5, 0x06},
    {Qt::Key_Percent, 0x06},
    {Qt::Key_6, 0x07},
    {Qt::Key_AsciiCircum, 0x07},
    {Qt::Key_7, 0x08},
    {Qt::Key_Ampersand, 0x08},
    {Qt::Key_8, 0x09},
    {Qt::Key_Asterisk, 0x09},
    {Qt::Key_9, 0x0A},
    {Qt::Key_ParenLeft, 0x0A},
    {Qt::Key_0, 0x0B},
    {Qt::Key_ParenRight, 0x0B},
    {Qt::Key_Minus, 0x0C},
    {Qt::Key_Underscore, 0x0C},
    {Qt::Key_Equal, 0x0D},
    {Qt::Key_Plus, 0x0D},
    {Qt::Key_Backspace, 0x0E},
    {Qt::Key_Tab, 0x0F},
    {Qt::Key_Backtab, 0x0F},
    {Qt::Key_Q, 0x10},
    {Qt::Key_W, 0x11},
    {Qt::Key_E, 0x12},
    {Qt::Key_R, 0x13},
    {Qt::Key_T, 0x14},
    {Qt::Key_Y, 0x15},
    {Qt::Key_U, 0x16},
    {Qt::Key_I, 0x17},
    {Qt::Key_O, 0x18},
    {Qt::Key_P, 0x19},
    {Qt::Key_BracketLeft, 0x1A},
    {Qt::Key_BraceLeft, 0x1A},
    {Qt::Key_BracketRight, 0x1B},
    {Qt::Key_BraceRight, 0x1B},
    {Qt::Key_Return, 0x1C},
    {Qt::Key_Control, 0x1D},
    {Qt::Key_A, 0x1E},
    {Qt::Key_S, 0x1F},
    {Qt::Key_D, 0x20},
    {Qt::Key_F, 0x21},
    {Qt::Key_G, 0x22},
    {Qt::Key_H, 0x23},
    {Qt::Key_J, 0x24},
    {Qt::Key_K, 0x25},
    {Qt::Key_L, 0x26},
    {Qt::Key_Semicolon, 0x27},
    {Qt::Key_Colon, 0x27},
    {Qt::Key_Apostrophe, 0x28},
    {Qt::Key_QuoteDbl, 0x28},
    {Qt::Key_QuoteLeft, 0x29},
    {Qt::Key_AsciiTilde, 0x29},
    {Qt::Key_Shift, 0x2A},
    {Qt::Key_Backslash, 0x2B},
    {Qt::Key_Bar, 0x2B},
    {Qt::Key_Z, 0x2C},
    {Qt::Key_X, 0x2D},
    {Qt::Key_C, 0x2E},
    {Qt::Key_V, 0x2F},
    {Qt::Key_B, 0x30},
    {Qt::Key_N, 0x31},
    {Qt::Key_M, 0x32},
    {Qt::Key_Comma, 0x33},
    {Qt::Key_Less, 0x33},
    {Qt::Key_Period, 0x34},
    {Qt::Key_Greater, 0x34},
    {Qt::Key_Slash, 0x35},
    {Qt::Key_Question, 0x35},
    {Qt::Key_Alt, 0x38},
    {Qt::Key_Space, 0x39},
    {Qt::Key_CapsLock, 0x3A},
    {Qt::Key_F1, 0x3B},
    {Qt::Key_F2, 0x3C},
    {Qt::Key_F3, 0x3D},
    {Qt::Key_F4, 0x3E},
    {Qt::Key_F5, 0x3F},
    {Qt::Key_F6, 0x40},
    {Qt::Key_F7, 0x41},
    {Qt::Key_F8, 0x42},
    {Qt::Key_F9, 0x43},
    {Qt::Key_F10, 0x44},
    {Qt::Key_NumLock, 0x45},
    {Qt::Key_ScrollLock, 0x46},
    {Qt::Key_F11, 0x57},
    {Qt::Key_F12, 0x58},
    {Qt::Key_F13, 0x64},
    {Qt::Key_F14, 0x65},
    {Qt::Key_F15, 0x66},
    {Qt::Key_Enter, 0x9C},
    {Qt::Key_AltGr, 0xB8},
    {Qt::Key_Print, key::kPrintScreen},
    {Qt::Key_SysReq, 0xB7},
    {Qt::Key_Pause, 0xC5},
    {Qt::Key_Home, 0xC7},
    {Qt::Key_Up, 0xC8},
    {Qt::Key_PageUp, 0xC9},
    {Qt::Key_Left, 0xCB},
    {Qt::Key_Right, 0xCD},
    {Qt::Key_End, 0xCF},
    {Qt::Key_Down, 0xD0},
    {Qt::Key_PageDown, 0xD1},
    {Qt::Key_Insert, 0xD2},
    {Qt::Key_Delete, 0xD3},
    {Qt::Key_Meta, 0xDB},
    {Qt::Key_Super_L, 0xDB},
    {Qt::Key_Super_R, 0xDC},
    {Qt::Key_Menu, 0xDD},
};

// Keypad keys (Qt reports them with the keypad flag; the navigation values
// are what they send with Num Lock off).
constexpr QtPair kQtKeypadKeys[] = {
    {Qt::Key_7, 0x47},      {Qt::Key_Home, 0x47},     {Qt::Key_8, 0x48},      {Qt::Key_Up, 0x48},
    {Qt::Key_9, 0x49},      {Qt::Key_PageUp, 0x49},   {Qt::Key_Minus, 0x4A},  {Qt::Key_4, 0x4B},
    {Qt::Key_Left, 0x4B},   {Qt::Key_5, 0x4C},        {Qt::Key_Clear, 0x4C},  {Qt::Key_6, 0x4D},
    {Qt::Key_Right, 0x4D},  {Qt::Key_Plus, 0x4E},     {Qt::Key_1, 0x4F},      {Qt::Key_End, 0x4F},
    {Qt::Key_2, 0x50},      {Qt::Key_Down, 0x50},     {Qt::Key_3, 0x51},      {Qt::Key_PageDown, 0x51},
    {Qt::Key_0, 0x52},      {Qt::Key_Insert, 0x52},   {Qt::Key_Period, 0x53}, {Qt::Key_Comma, 0x53},
    {Qt::Key_Delete, 0x53}, {Qt::Key_Asterisk, 0x37}, {Qt::Key_Slash, 0xB5},  {Qt::Key_Enter, 0x9C},
    {Qt::Key_Equal, 0x8D},  {Qt::Key_NumLock, 0x45},
};

}  // namespace

uint8_t KeyCodeFromNativeKeycode(uint32_t uXkbKeycode) noexcept {
  if (uXkbKeycode < kXkbOffset || uXkbKeycode - kXkbOffset >= 256) return key::kNone;
  return kTables.evdevToKey[uXkbKeycode - kXkbOffset];
}

uint32_t NativeKeycodeFromKeyCode(uint8_t uKeyCode) noexcept {
  const uint16_t uEvdev = kTables.keyToEvdev[uKeyCode];
  return uEvdev == 0 ? 0u : uEvdev + kXkbOffset;
}

uint8_t KeyCodeFromQtKey(int iQtKey, bool bKeypad) noexcept {
  if (bKeypad) {
    for (const QtPair& p : kQtKeypadKeys)
      if (p.iQtKey == iQtKey) return p.uKey;
  }
  for (const QtPair& p : kQtMainKeys)
    if (p.iQtKey == iQtKey) return p.uKey;
  // Latin letters of other layouts arrive as their upper-case values.
  return key::kNone;
}

const char* KeyCodeFixedName(uint8_t uKeyCode) noexcept {
  for (const NamePair& p : kKeyNames)
    if (p.uKey == uKeyCode) return p.pszName;
  return nullptr;
}

}  // namespace sys

// Keyboard layouts: which characters a key produces.
//
// A layout is compiled by libxkbcommon from its rule names (layout such as
// "us" or "de", variant, model, options). The program keeps one current
// layout; at start it is the one the environment names (XKB_DEFAULT_LAYOUT
// and its siblings, as every XKB client reads them) or "us", and the shell
// may replace it when it learns the user's choice.
//
// Keys are given as engine key codes (sys/input/SysKeyCodes.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace sys {

// Modifier state for a character query.
struct KeyModifiers {
  bool bShift = false;
  bool bCapsLock = false;  // toggled on
  bool bNumLock = false;   // toggled on
  bool bAltGr = false;     // the third-level shift (right Alt on most layouts)
};

class KeyboardLayout {
 public:
  ~KeyboardLayout();
  KeyboardLayout(const KeyboardLayout&) = delete;
  KeyboardLayout& operator=(const KeyboardLayout&) = delete;

  // Compiles a layout; null when the names are unknown. Empty names take the
  // environment's or the built-in defaults.
  static std::shared_ptr<const KeyboardLayout> Create(const std::string& sLayout,
                                                      const std::string& sVariant = {},
                                                      const std::string& sModel = {},
                                                      const std::string& sOptions = {});

  // The program's current layout (never null while libxkbcommon finds its
  // data; null otherwise, and every caller then treats keys as producing
  // nothing).
  static std::shared_ptr<const KeyboardLayout> Current();
  // Replaces the current layout; null restores the default.
  static void SetCurrent(std::shared_ptr<const KeyboardLayout> pLayout);

  // The layout name it was made from ("us", "de" ...).
  const std::string& GetName() const { return m_sName; }

  // The text a key produces with the given modifiers, as UTF-16 units, the
  // way a text field would receive it. A dead key (an accent that combines
  // with the next key) gives its spacing character (U+00B4 for an acute).
  // Control characters that the key produces (Enter, Tab, Backspace, Esc)
  // are included; keys that produce nothing (arrows, Delete, F-keys, plain
  // modifiers) give an empty text.
  std::u16string KeyText(uint8_t uKeyCode, const KeyModifiers& mods) const;

  // True when the key is a dead key with these modifiers.
  bool IsDeadKey(uint8_t uKeyCode, const KeyModifiers& mods) const;

  // Display name of a key in this layout: the fixed English name of keys
  // that type nothing ("Esc", "Left", "Num 7"), else the upper-cased
  // character of the unshifted key ("Q", "Ä", "1"). Empty when unknown.
  std::string KeyName(uint8_t uKeyCode) const;

 private:
  struct Impl;
  explicit KeyboardLayout(std::unique_ptr<Impl> pImpl, std::string sName);
  uint32_t KeySym(uint8_t uKeyCode, const KeyModifiers& mods) const;

  std::unique_ptr<Impl> m_pImpl;
  std::string m_sName;
};

// UTF-8 form of one UTF-16 unit (1 to 3 bytes); empty for a lone surrogate,
// which has no UTF-8 form of its own.
std::string Utf8FromUtf16Unit(char16_t cUnit);

}  // namespace sys

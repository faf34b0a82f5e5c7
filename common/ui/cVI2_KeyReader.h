// cVI2_KeyReader: where a text entry reads the keyboard. Each text entry
// owns one, made through the factory the program installs at start-up (the
// game's reader sits on its keyboard input); without a factory an entry
// gets a reader that never reports a key or a character.
//
// Main thread only.
#pragma once

#include <memory>

class cVI2_KeyReader {
 public:
  virtual ~cVI2_KeyReader() = default;
  // Reads every key once (a logic update).
  virtual void Update() {}
  // The characters typed since the last take (UTF-8 as the keyboard gives
  // it, NUL-terminated, never null); empties them.
  virtual const char* TakeText() { return ""; }
  // Whether the named key went down (up) at the last update. The names are
  // "Backspace", "Left", "Right", "Home", "End", "Delete", "Return" and
  // "Escape".
  virtual bool WasKeyPressed(const char*) const { return false; }
  virtual bool WasKeyReleased(const char*) const { return false; }

  using Factory = std::unique_ptr<cVI2_KeyReader> (*)();
  // Null restores the silent reader.
  static void SetFactory(Factory pfnFactory);
  static std::unique_ptr<cVI2_KeyReader> Create();
};

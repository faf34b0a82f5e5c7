// Gui::KeyboardReader: where the GUI's text fields read typed keys from.
// The program gives the GUI its keyboard reader at boot; a run without one
// types nothing. The fields also keep their caret's blink on a millisecond
// clock (the engine's unless another is given).
//
// Main thread only.
#pragma once

#include <cstdint>

namespace Gui {

class KeyboardReader {
 public:
  virtual ~KeyboardReader() = default;
  // Reads every key once (a frame).
  virtual void Update() = 0;
  // Whether the last update typed characters.
  virtual bool HasTyped() const = 0;
  // The characters typed since the last take (UTF-8, NUL-terminated);
  // empties them.
  virtual const char* TakeText() = 0;
  // Whether the named key went down in the last update (or repeats).
  virtual bool WasKeyPressed(const char* pszName) const = 0;
};

// Null: no reader. Not owned.
void SetKeyboardReader(KeyboardReader* pReader);
KeyboardReader* GetKeyboardReader();

using MillisecondClock = uint64_t (*)();
// Null gives the engine's clock back.
void SetMillisecondClock(MillisecondClock pfnClock);
uint64_t GetMilliseconds();

}  // namespace Gui

// The system keyboard, read from the game view's Qt key events.
//
// The keyboard source watches one Qt object (the game view widget or
// window) through an event filter and turns its key events into engine key
// codes (sys/input/SysKeyCodes.h): a 256-entry key state and a buffer of key
// changes that one reader (the engine's keyboard device) drains.
//
// Like a foreground-only device, the source is lost when the watched window
// is deactivated: held keys read as released, the buffer is dropped, and a
// read fails with kInputLost until the reader acquires it again, which is
// only possible while the window is active. Auto-repeated presses are not
// key changes and are ignored.
//
// Events arrive on the main thread; the reader may run on the logic worker
// while the main thread waits. Every operation takes the source's lock.
#pragma once

#include <cstdint>
#include <memory>

#include "sys/base/SysTypes.h"

class QObject;

namespace sys {

struct KeyChange {
  uint8_t uKey;        // engine key code
  bool bPressed;       // true down, false up
  uint32_t uSequence;  // increasing per change
};

class KeyboardSource {
 public:
  // Most changes held between two reads; further changes are dropped (the
  // key state still follows them).
  static constexpr uint32_t kBufferSize = 256;

  KeyboardSource();
  ~KeyboardSource();
  KeyboardSource(const KeyboardSource&) = delete;
  KeyboardSource& operator=(const KeyboardSource&) = delete;

  // The program's keyboard.
  static KeyboardSource& System();

  // Watches the key events of a Qt object (QWidget or QWindow); replaces the
  // object watched before. The object must outlive the watch or be detached
  // (the source notices its destruction).
  void Attach(QObject* pView);
  void Detach();
  // True while a view is watched: the keyboard is present.
  bool IsAttached() const;

  // Acquire for reading: clears the buffer; fails with kInputNotAcquired
  // while the window is inactive or nothing is watched.
  HRESULT Acquire();
  void Unacquire();
  bool IsAcquired() const;

  // Moves up to uMax buffered changes, oldest first, into pOut. kInputLost
  // when the window was deactivated since the last acquire; kInputNotAcquired
  // when not acquired.
  HRESULT Read(KeyChange* pOut, uint32_t uMax, uint32_t* pCount);

  // The current key state: 256 bytes, 0x80 for a key that is down.
  HRESULT GetState(uint8_t aState[256]) const;

  // Caps Lock toggled on (followed from the key's presses and, where the
  // host reports them, its lock modifiers).
  bool IsCapsLockOn() const;

  // Feeding, used by the event filter and by hosts that deliver keys
  // themselves: a key went down or up; the window was (de)activated.
  void OnKey(uint8_t uKey, bool bPressed);
  void OnActivation(bool bActive);
  void SetCapsLock(bool bOn);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_pImpl;
};

}  // namespace sys

/*
 * Turns the key events of one watched Qt object into a table of held keys and a queue of changes
 * for a single reader. An event filter translates the events and calls OnKey, SetCapsLock or
 * OnActivation, which update the shared state under one mutex. The reader calls Acquire and then
 * Read; a deactivation while acquired makes Read fail until a new Acquire succeeds. GetState needs
 * no Acquire, only a watched view and an active window.
 */
#include "sys/input/SysKeyboardSource.h"

#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>
#include <cstring>
#include <deque>
#include <mutex>

#include "sys/input/SysInputResult.h"
#include "sys/input/SysKeyCodes.h"

namespace sys {
namespace {

// X11's lock modifier bit in QKeyEvent::nativeModifiers.
constexpr quint32 kNativeLockMask = 0x02;

class KeyFilter : public QObject {
 public:
  explicit KeyFilter(KeyboardSource& source) : m_source(source) {}

  bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
    switch (pEvent->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        if (pKey->isAutoRepeat()) break;
        uint8_t uCode = KeyCodeFromNativeKeycode(pKey->nativeScanCode());
        // The Qt key is the fallback for events whose native code has no engine code. The keypad
        // flag goes along because Qt gives a digit the same key value on the pad and on the main
        // row.
        if (uCode == key::kNone)
          uCode = KeyCodeFromQtKey(pKey->key(), (pKey->modifiers() & Qt::KeypadModifier) != 0);
        const bool bPressed = pEvent->type() == QEvent::KeyPress;
        if (uCode != key::kNone) m_source.OnKey(uCode, bPressed);
        // The host's lock state wins over our own count of Caps Lock presses
        // (X11 reports the state as it was before this event).
        if (pKey->nativeScanCode() != 0 && uCode != key::kCapsLock)
          m_source.SetCapsLock((pKey->nativeModifiers() & kNativeLockMask) != 0);
        break;
      }
      case QEvent::WindowActivate:
        m_source.OnActivation(true);
        break;
      case QEvent::WindowDeactivate:
        m_source.OnActivation(false);
        break;
      default:
        break;
    }
    // The base class returns false, so the view still handles the event itself.
    return QObject::eventFilter(pWatched, pEvent);
  }

 private:
  KeyboardSource& m_source;
};

}  // namespace

struct KeyboardSource::Impl {
  mutable std::mutex mutex;
  std::unique_ptr<KeyFilter> pFilter;
  // Becomes null by itself when the view is destroyed; the source then counts as not attached.
  QPointer<QObject> pView;
  uint8_t aState[256] = {};
  std::deque<KeyChange> buffer;
  uint32_t uSequence = 0;
  bool bActive = true;
  bool bAcquired = false;
  // Set by a deactivation while acquired. It stays set after the window is active again, until
  // Acquire or Attach clears it.
  bool bLost = false;
  bool bCapsLock = false;
};

KeyboardSource::KeyboardSource() : m_pImpl(std::make_unique<Impl>()) {}

KeyboardSource::~KeyboardSource() { Detach(); }

KeyboardSource& KeyboardSource::System() {
  static KeyboardSource s_keyboard;
  return s_keyboard;
}

void KeyboardSource::Attach(QObject* pView) {
  Detach();
  if (!pView) return;
  auto pFilter = std::make_unique<KeyFilter>(*this);
  pView->installEventFilter(pFilter.get());
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  m_pImpl->pFilter = std::move(pFilter);
  m_pImpl->pView = pView;
  // A new view counts as active until a WindowDeactivate event says otherwise.
  m_pImpl->bActive = true;
  m_pImpl->bLost = false;
}

void KeyboardSource::Detach() {
  // Declared outside the locked block so that the filter is destroyed after the mutex is released.
  std::unique_ptr<KeyFilter> pFilter;
  {
    std::lock_guard<std::mutex> lock(m_pImpl->mutex);
    if (m_pImpl->pView && m_pImpl->pFilter) m_pImpl->pView->removeEventFilter(m_pImpl->pFilter.get());
    pFilter = std::move(m_pImpl->pFilter);
    m_pImpl->pView = nullptr;
    std::memset(m_pImpl->aState, 0, sizeof m_pImpl->aState);
    m_pImpl->buffer.clear();
    m_pImpl->bAcquired = false;
  }
}

bool KeyboardSource::IsAttached() const {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  return !m_pImpl->pView.isNull();
}

HRESULT KeyboardSource::Acquire() {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  if (m_pImpl->pView.isNull() || !m_pImpl->bActive) return kInputNotAcquired;
  // A repeated Acquire on a source that is held and not lost keeps the pending changes.
  if (!m_pImpl->bAcquired || m_pImpl->bLost) m_pImpl->buffer.clear();
  m_pImpl->bAcquired = true;
  m_pImpl->bLost = false;
  return kInputOk;
}

void KeyboardSource::Unacquire() {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  m_pImpl->bAcquired = false;
  m_pImpl->buffer.clear();
}

bool KeyboardSource::IsAcquired() const {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  return m_pImpl->bAcquired && !m_pImpl->bLost;
}

HRESULT KeyboardSource::Read(KeyChange* pOut, uint32_t uMax, uint32_t* pCount) {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  if (pCount) *pCount = 0;
  // Tested first because a lost source still has bAcquired set; the next test alone would let the
  // read succeed with no changes.
  if (m_pImpl->bLost) return kInputLost;
  if (!m_pImpl->bAcquired || m_pImpl->pView.isNull()) return kInputNotAcquired;
  uint32_t n = 0;
  while (n < uMax && pOut && !m_pImpl->buffer.empty()) {
    pOut[n++] = m_pImpl->buffer.front();
    m_pImpl->buffer.pop_front();
  }
  if (pCount) *pCount = n;
  return kInputOk;
}

HRESULT KeyboardSource::GetState(uint8_t aState[256]) const {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  if (m_pImpl->pView.isNull()) return kInputNotAcquired;
  if (!m_pImpl->bActive) return kInputNotAcquired;
  std::memcpy(aState, m_pImpl->aState, 256);
  return kInputOk;
}

bool KeyboardSource::IsCapsLockOn() const {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  return m_pImpl->bCapsLock;
}

void KeyboardSource::OnKey(uint8_t uKey, bool bPressed) {
  if (uKey == key::kNone) return;
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  if (!m_pImpl->bActive) return;
  const bool bWasDown = m_pImpl->aState[uKey] != 0;
  if (bWasDown == bPressed) return;  // no change (a repeat, or a release we never saw pressed)
  m_pImpl->aState[uKey] = bPressed ? 0x80 : 0x00;
  // Toggles on the press only. The filter leaves this key out of SetCapsLock, since the lock state
  // reported with the press is still the old one and would undo the toggle.
  if (uKey == key::kCapsLock && bPressed) m_pImpl->bCapsLock = !m_pImpl->bCapsLock;
  // The sequence number advances only for a change that is stored, so changes dropped while 256
  // are waiting leave no gap in the numbers.
  if (m_pImpl->bAcquired && m_pImpl->buffer.size() < kBufferSize)
    m_pImpl->buffer.push_back(KeyChange{uKey, bPressed, ++m_pImpl->uSequence});
}

void KeyboardSource::OnActivation(bool bActive) {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  if (m_pImpl->bActive == bActive) return;
  m_pImpl->bActive = bActive;
  if (!bActive) {
    // The window no longer receives keys: nothing can be known to be held.
    std::memset(m_pImpl->aState, 0, sizeof m_pImpl->aState);
    m_pImpl->buffer.clear();
    if (m_pImpl->bAcquired) m_pImpl->bLost = true;
  }
}

void KeyboardSource::SetCapsLock(bool bOn) {
  std::lock_guard<std::mutex> lock(m_pImpl->mutex);
  m_pImpl->bCapsLock = bOn;
}

}  // namespace sys

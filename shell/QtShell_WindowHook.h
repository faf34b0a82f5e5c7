// The task application's window hook in its Qt form: turns the window's
// events into engine messages. Window events (close, show or restore,
// hide, deactivation, activation) and Alt+Enter go to the running
// application's OnMessage; mouse events go to the input service as mouse
// event messages (4103). Every message comes from the message pool.
#pragma once

#include <QObject>
#include <cstdint>

#include "qeb/xapp/Message.h"

class QEvent;

// A window-system message: the type word and one value.
class WindowSystemEvent : public Message {
 public:
  WindowSystemEvent(uint16_t uType, int32_t iValue) : Message(uType), m_iValue(iValue) {}
  int32_t GetValue() const { return m_iValue; }

 private:
  int32_t m_iValue;
};

// The mouse event kinds and buttons of the hook's messages.
namespace QebWindowMouse {
inline constexpr uint32_t kMove = 0;
inline constexpr uint32_t kDoubleClick = 1;
inline constexpr uint32_t kButtonDown = 2;
inline constexpr uint32_t kButtonUp = 3;
inline constexpr uint32_t kWheel = 4;
}  // namespace QebWindowMouse

// The fields of a mouse event message.
struct QebWindowMouseFields {
  uint32_t uKind = 0;
  uint32_t uButton = 0;
  int16_t iX = 0;
  int16_t iY = 0;
  uint8_t uKeyFlags = 0;
  float fWheel = 0.0f;
};
// The mouse message fields of a Qt mouse or wheel event; false for other
// events.
bool QebTranslateMouseEvent(const QEvent* pEvent, QebWindowMouseFields& fields);
// The window message type of an event: 256 to 260 for the window events,
// 513 for Alt+Enter, 0 for anything else.
uint16_t QebWindowMessageType(const QEvent* pEvent);

// Handles one event of a window. Answers the application's result for
// window events and Alt+Enter, 1 for events it consumed and 0 for events it
// leaves to the window (always 0 before the engine task manager exists).
int32_t QebTaskAppWindowHook(QEvent* pEvent, int32_t iValue);

// The hook as an event filter on a window. Close is left to the window,
// which posts its own close message (one per close).
class QebWindowHookFilter : public QObject {
 public:
  explicit QebWindowHookFilter(QObject* pParent = nullptr) : QObject(pParent) {}
  // Pass mouse events on too (off for windows that forward mouse input
  // themselves).
  void SetForwardMouse(bool bForward) { m_bForwardMouse = bForward; }

 protected:
  bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

 private:
  bool m_bForwardMouse = false;
};

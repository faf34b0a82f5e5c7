/*
 * Qt events of a window are sorted by type here and turned into engine messages. The event filter
 * picks the event types it cares about and passes them to the hook, which asks for the matching
 * message type first and tries the mouse translation last. Window messages and Alt+Enter are
 * delivered by a direct call to the application, so their result is known at once, while mouse
 * messages are sent to the input service's task. Activation changes also share one flag that stops
 * them from nesting.
 */
#include "shell/QtShell_WindowHook.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindowStateChangeEvent>

#include "qeb/xapp/IXApplication.h"
#include "qeb/xapp/InputMessages.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xapp/TaskManager.h"

namespace {

// True while an activation or deactivation message is being delivered. It is a plain bool, so it
// guards against re-entry on one thread, not against a second thread.
bool g_bInActivation = false;

int32_t SendToApplication(Message* pMsg) {
  IXApplication* pApp = QebGetApplication();
  return pApp ? pApp->OnMessage(pMsg) : 0;
}

// Code 3 is never produced, and a button outside these five gets 0, the same code as the left one.
uint32_t ButtonCode(Qt::MouseButton eButton) {
  switch (eButton) {
    case Qt::LeftButton:
      return 0;
    case Qt::MiddleButton:
      return 1;
    case Qt::RightButton:
      return 2;
    case Qt::XButton1:
      return 4;
    case Qt::XButton2:
      return 5;
    default:
      return 0;
  }
}

// The key-state byte of a mouse message (the window system's flags: left 1,
// right 2, shift 4, control 8, middle 0x10, extra buttons 0x20 and 0x40).
uint8_t KeyFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  // Flags add up: the left button held with shift and control gives 0x01 | 0x04 | 0x08 = 0x0D.
  uint8_t u = 0;
  if (buttons & Qt::LeftButton) u |= 0x01;
  if (buttons & Qt::RightButton) u |= 0x02;
  if (modifiers & Qt::ShiftModifier) u |= 0x04;
  if (modifiers & Qt::ControlModifier) u |= 0x08;
  if (buttons & Qt::MiddleButton) u |= 0x10;
  if (buttons & Qt::XButton1) u |= 0x20;
  if (buttons & Qt::XButton2) u |= 0x40;
  return u;
}

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536 and put
// the pointer on the opposite side.
int16_t Clamp16(int iValue) {
  if (iValue < -32768) return -32768;
  if (iValue > 32767) return 32767;
  return static_cast<int16_t>(iValue);
}

// Both services are looked up before the message is created. The 1 says that the message was
// handed over, not what the input service did with it.
int32_t SendMouse(const QebWindowMouseFields& f) {
  TaskManager* pTasks = TaskManager::GetInstance();
  InputService* pInput = InputService::GetInstance();
  if (!pTasks || !pInput) return 0;
  auto* pMsg = new MouseEventMessage(f.uKind, f.uButton, f.iX, f.iY, f.uKeyFlags, 0.0f, 0.0f, f.fWheel);
  pTasks->SendMessageToTask(pMsg, pInput->GetTaskId(), false);
  return 1;
}

}  // namespace

// The fields are written only when the answer is true; otherwise they keep the caller's values.
bool QebTranslateMouseEvent(const QEvent* pEvent, QebWindowMouseFields& f) {
  if (!pEvent) return false;
  switch (pEvent->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
      auto* pMouse = static_cast<const QMouseEvent*>(pEvent);
      f.uKind = pEvent->type() == QEvent::MouseMove            ? QebWindowMouse::kMove
                : pEvent->type() == QEvent::MouseButtonPress   ? QebWindowMouse::kButtonDown
                : pEvent->type() == QEvent::MouseButtonRelease ? QebWindowMouse::kButtonUp
                                                               : QebWindowMouse::kDoubleClick;
      f.uButton = pEvent->type() == QEvent::MouseMove ? 0 : ButtonCode(pMouse->button());
      f.iX = Clamp16(pMouse->x());
      f.iY = Clamp16(pMouse->y());
      // Qt gives the buttons as they are after the event, so a press includes its own button and a
      // release no longer does.
      f.uKeyFlags = KeyFlags(pMouse->buttons(), pMouse->modifiers());
      f.fWheel = 0.0f;
      return true;
    }
    case QEvent::Wheel: {
      auto* pWheel = static_cast<const QWheelEvent*>(pEvent);
      const QPoint pos = pWheel->position().toPoint();
      f.uKind = QebWindowMouse::kWheel;
      f.uButton = 0;
      f.iX = Clamp16(pos.x());
      f.iY = Clamp16(pos.y());
      f.uKeyFlags = KeyFlags(pWheel->buttons(), pWheel->modifiers());
      // Qt counts 120 units for a usual wheel notch, so 120 gives 1.0, -240 gives -2.0 and a fine
      // step of 60 gives 0.5. A purely horizontal scroll gives 0.0 and still counts as a wheel
      // event.
      f.fWheel = static_cast<float>(pWheel->angleDelta().y()) / 120.0f;
      return true;
    }
    default:
      return false;
  }
}

uint16_t QebWindowMessageType(const QEvent* pEvent) {
  if (!pEvent) return 0;
  switch (pEvent->type()) {
    case QEvent::Close:
      return kMsgWindowClosed;
    case QEvent::Show:
      return kMsgWindowShown;
    case QEvent::Hide:
      return kMsgWindowHidden;
    case QEvent::WindowStateChange:
      // A restore from the minimised state counts as shown.
      return (static_cast<const QWindowStateChangeEvent*>(pEvent)->oldState() & Qt::WindowMinimized)
                 ? kMsgWindowShown
                 : 0;
    case QEvent::WindowDeactivate:
      return kMsgWindowDeactivated;
    case QEvent::WindowActivate:
      return kMsgWindowActivated;
    case QEvent::KeyPress: {
      auto* pKey = static_cast<const QKeyEvent*>(pEvent);
      const bool bEnter = pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter;
      // Auto-repeat is excluded so that holding the keys down yields one message, not a stream of
      // them.
      return (bEnter && (pKey->modifiers() & Qt::AltModifier) && !pKey->isAutoRepeat()) ? kMsgAltEnter : 0;
    }
    default:
      return 0;
  }
}

int32_t QebTaskAppWindowHook(QEvent* pEvent, int32_t iValue) {
  if (!pEvent || !TaskManager::GetInstance()) return 0;
  const uint16_t uType = QebWindowMessageType(pEvent);
  switch (uType) {
    case kMsgWindowClosed:
    case kMsgWindowShown:
    case kMsgWindowHidden:
      return SendToApplication(new WindowSystemEvent(uType, iValue));
    case kMsgWindowDeactivated:
    case kMsgWindowActivated: {
      // Handling an activation can itself activate or deactivate a window; such a nested event is
      // dropped with 0.
      if (g_bInActivation) return 0;
      g_bInActivation = true;
      // Devices are reset before the application hears of the activation.
      if (uType == kMsgWindowActivated)
        if (InputService* pInput = InputService::GetInstance()) pInput->RequestReset();
      const int32_t iResult = SendToApplication(new WindowSystemEvent(uType, iValue));
      // Must be reached on each path after the flag is set, or all later activation changes would
      // be dropped.
      g_bInActivation = false;
      return iResult;
    }
    default:
      break;
  }

  // Input, only with an input service.
  if (!InputService::GetInstance()) return 0;
  // Tested before the general key case below, which would otherwise swallow Alt+Enter, itself a
  // key press.
  if (uType == kMsgAltEnter) return SendToApplication(new Message(kMsgAltEnter));
  if (pEvent->type() == QEvent::KeyPress) return 1;  // keys reach the game through the keyboard device
  QebWindowMouseFields fields;
  if (QebTranslateMouseEvent(pEvent, fields)) return SendMouse(fields);
  return 0;
}

bool QebWindowHookFilter::eventFilter(QObject* pWatched, QEvent* pEvent) {
  switch (pEvent->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      QebTaskAppWindowHook(pEvent, 0);
      break;
    case QEvent::KeyPress: {
      auto* pKey = static_cast<QKeyEvent*>(pEvent);
      if ((pKey->key() == Qt::Key_Return || pKey->key() == Qt::Key_Enter) &&
          (pKey->modifiers() & Qt::AltModifier))
        QebTaskAppWindowHook(pEvent, 0);
      break;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
      if (m_bForwardMouse) QebTaskAppWindowHook(pEvent, 0);
      break;
    default:
      break;
  }
  // The hook's answers are ignored above: the base filter returns false, so the window still
  // receives each event.
  return QObject::eventFilter(pWatched, pEvent);
}

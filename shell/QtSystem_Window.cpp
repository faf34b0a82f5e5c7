/*
 * Feeds the mouse to the engine's input service and ties closing the window to the engine
 * application. Buttons and the wheel arrive as Qt events, while UpdateMouse samples motion once a
 * frame, either as a place in the view or as a distance from its centre. Motion needs the mouse
 * grab, which changeEvent takes and drops with the window's activation and UpdateMouse asks for
 * again when it is gone. The previous mouse place, the mode and the view's size are globals, so
 * windows share them.
 */
#include "shell/QtSystem_Window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QSettings>
#include <QWheelEvent>
#include <atomic>

#include "qeb/xapp/IXApplication.h"
#include "qeb/xapp/InputService.h"
#include "game/gui/GuiScreen.h"
#include "qeb/xbase/QebAssert.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtShell_WindowHook.h"
#include "shell/QtSystem_GLView.h"
#include "sys/input/SysKeyboardSource.h"

namespace {

// Null means no query is installed, and IsPointerMode then answers true.
QtSystem_Window::RelativeModeQuery g_pfnRelativeMode = nullptr;
// The previous frame's mouse position and mode (program-wide).
float g_fPreviousX = 0.0f;
float g_fPreviousY = 0.0f;
// Starts true, so the first relative frame centres the pointer and sends no motion.
bool g_bPreviousPointerMode = true;
// The pixels of the view the mouse is measured in, as the last frame found
// them (0 before it): read by the input translator on the logic worker.
std::atomic<int> g_iViewWidth{0};
std::atomic<int> g_iViewHeight{0};

// An off-screen platform has no pointer: the position it reports is no
// person's mouse, and is never given to the game as one.
bool PlatformHasPointer() {
  // Asked once and kept for the run, so the first call has to come after the Qt application
  // exists.
  static const bool s_bHasPointer = QGuiApplication::platformName() != QLatin1String("offscreen") &&
                                    QGuiApplication::platformName() != QLatin1String("minimal");
  return s_bHasPointer;
}

// Left gives 0, and so does a button that is neither right nor middle.
uint32_t MouseButton(Qt::MouseButton eButton) {
  if (eButton == Qt::RightButton) return 1;
  if (eButton == Qt::MiddleButton) return 2;
  return 0;
}

}  // namespace

bool QtSystem_RememberGeometry() {
  const QtShell_CmdLine* pCmd = QtShell_CmdLine::GetInstance();
  return pCmd == nullptr || pCmd->GetRememberWindowGeometry();
}

bool QtSystem_IsGameMode() {
  const QtShell_CmdLine* pCmd = QtShell_CmdLine::GetInstance();
  return pCmd == nullptr || pCmd->GetRunMode() == QtShell_CmdLine::GAME_ONLY;
}

void QtSystem_Window::SetRelativeModeQuery(RelativeModeQuery pfnQuery) { g_pfnRelativeMode = pfnQuery; }

// The engine's keyboard device reads the system keyboard, which hears the
// keys that reach this window (the view's own go up to it) and the window's
// activation.
QtSystem_Window::QtSystem_Window(QWidget* pParent) : QMainWindow(pParent, Qt::WindowFlags()) {
  // The destructor makes the same test, so the run mode must not change while the window lives, or
  // Attach and Detach no longer pair up.
  if (QtSystem_IsGameMode()) sys::KeyboardSource::System().Attach(this);
}

QtSystem_Window::~QtSystem_Window() {
  if (QtSystem_IsGameMode()) sys::KeyboardSource::System().Detach();
}

bool QtSystem_Window::SetGLView(QtSystem_GLView* pGLView) {
  QEB_ASSERT(m_pGLView == NULL);
  if (pGLView == nullptr) {
    QEB_ASSERT(pGLView != NULL);
    return false;
  }
  // A view with another parent is adopted and still used, though the assertion reports it. From
  // setCentralWidget on, the main window owns the view.
  if (pGLView->parent() != this) {
    pGLView->setParent(this);
    QEB_ASSERT(false && "QtSystem_Window given GLView with incorrect parent!");
  }
  setCentralWidget(pGLView);
  m_pGLView = pGLView;
  return true;
}

bool QtSystem_Window::RemembersGeometry() const { return m_bRemembersGeometry && QtSystem_RememberGeometry(); }

bool QtSystem_Window::RestoreWindowSettings() {
  if (!RemembersGeometry()) return true;
  QSettings settings;
  // The object name prefixes both keys, so it must be set before this runs and be the same as at
  // the save. A key not stored yet gives an empty array, which Qt refuses, leaving the window as
  // it is.
  restoreGeometry(settings.value(objectName() + QStringLiteral("/geometry")).toByteArray());
  restoreState(settings.value(objectName() + QStringLiteral("/windowState")).toByteArray(), 0);
  return true;
}

void QtSystem_Window::SaveWindowSettings(bool bSync) {
  if (!RemembersGeometry()) return;
  QSettings settings;
  settings.setValue(objectName() + QStringLiteral("/geometry"), saveGeometry());
  // The 0 is the state's version: restoreState accepts the state only when given the same number.
  settings.setValue(objectName() + QStringLiteral("/windowState"), saveState(0));
  if (bSync) settings.sync();
}

QWidget* QtSystem_Window::MouseReference() {
  return m_pGLView ? static_cast<QWidget*>(m_pGLView) : static_cast<QWidget*>(this);
}

RawInputTranslator::Sizes QtSystem_Window::PointerSizes() {
  RawInputTranslator::Sizes sizes;
  if (Gui::ScreenInited()) {
    const Gui::Point gui = Gui::GetGuiSize();
    if (gui.x > 0.0f && gui.y > 0.0f) {
      sizes.fGuiWidth = gui.x;
      sizes.fGuiHeight = gui.y;
    }
  }
  const int iWidth = g_iViewWidth.load(std::memory_order_relaxed);
  const int iHeight = g_iViewHeight.load(std::memory_order_relaxed);
  sizes.fDisplayWidth = iWidth > 0 ? static_cast<float>(iWidth) : sizes.fGuiWidth;
  sizes.fDisplayHeight = iHeight > 0 ? static_cast<float>(iHeight) : sizes.fGuiHeight;
  return sizes;
}

void QtSystem_Window::SetPointerArea(int iWidth, int iHeight) {
  // A zero or negative size is dropped, because 0 stands for a view not measured yet.
  if (iWidth <= 0 || iHeight <= 0) return;
  g_iViewWidth.store(iWidth, std::memory_order_relaxed);
  g_iViewHeight.store(iHeight, std::memory_order_relaxed);
}

void QtSystem_Window::CaptureMouse(bool bCapture) {
  if (!QtSystem_IsGameMode()) return;
  if (bCapture) {
    setFocus(Qt::OtherFocusReason);
    MouseReference()->grabMouse();
  } else {
    MouseReference()->releaseMouse();
  }
}

// One of the conditions is enough for pointer mode. The last keeps an ungrabbed mouse out of
// relative mode, where the pointer is pulled back to the centre.
bool QtSystem_Window::IsPointerMode() {
  QtShell_App* pShell = QtShell_App::PeekInstance();
  return (pShell && pShell->IsGameCursorShown()) || g_pfnRelativeMode == nullptr || !g_pfnRelativeMode() ||
         QWidget::mouseGrabber() == nullptr;
}

void QtSystem_Window::UpdateMouse() {
  if (!InputService::GetInstance()) return;
  InputService* pInput = InputService::GetInstance();
  QWidget* pReference = MouseReference();
  // Without a grab this call sends no motion; at most it takes the grab back for the next one.
  if (QWidget::mouseGrabber() == nullptr) {
    if (isActiveWindow() && !isMinimized() && hasMouseTracking()) CaptureMouse(true);
    return;
  }
  const int iOldWidth = g_iViewWidth.exchange(pReference->width(), std::memory_order_relaxed);
  const int iOldHeight = g_iViewHeight.exchange(pReference->height(), std::memory_order_relaxed);
  // A view of another size (the display's reset, full screen and back) is
  // no move of the person's mouse, though the place under the pointer, y
  // measured from the bottom edge or from the new centre, reads otherwise:
  // this frame only takes the new place as the one to measure moves from.
  const bool bResized = iOldWidth != 0 && (iOldWidth != pReference->width() || iOldHeight != pReference->height());
  const QPoint local = pReference->mapFromGlobal(QCursor::pos());
  const float fX = static_cast<float>(local.x());
  // Qt counts y down from the top, the value sent counts up from the bottom: in a view 600 high,
  // local y 100 becomes 500.
  const float fY = static_cast<float>(pReference->height()) - static_cast<float>(local.y());
  if (IsPointerMode()) {
    // The first pointer frame after relative mode sends nothing, since the pointer was last placed
    // by this code and not by the person.
    if (g_bPreviousPointerMode && !bResized && (fX != g_fPreviousX || fY != g_fPreviousY) && PlatformHasPointer())
      pInput->PushMouseEvent(0, false, true, fX, fY);
    g_bPreviousPointerMode = true;
  } else if (local.y() > 50) {
    // Reached with the pointer more than 50 rows below the view's top. Higher up, no motion is
    // sent and the pointer stays where it is.
    const int iCx = pReference->width() / 2;
    const int iCy = pReference->height() / 2;
    if (g_bPreviousPointerMode) {
      g_bPreviousPointerMode = false;
    } else {
      // In a view of 800 by 600 the centre is 400, 300. A pointer at local 410, 290 has fY 310 and
      // gives a motion of 10 and 10.
      const float fDx = fX - static_cast<float>(iCx);
      const float fDy = fY - static_cast<float>(iCy);
      if (!bResized && (fDx != 0.0f || fDy != 0.0f)) pInput->PushMouseEvent(1, false, true, fDx, fDy);
    }
    // Putting the pointer back gives the next frame its zero point and keeps a long turn from
    // stopping at the screen's edge.
    QCursor::setPos(pReference->mapToGlobal(QPoint(iCx, iCy)));
  }
  g_fPreviousX = fX;
  g_fPreviousY = fY;
}

void QtSystem_Window::mousePressEvent(QMouseEvent* pEvent) {
  InputService* pInput = InputService::GetInstance();
  if (!pInput) return;
  if (!m_bMouseInputArmed) {
    // The press that re-activates the window is not game input.
    m_bMouseInputArmed = isActiveWindow();
    return;
  }
  pInput->PushMouseEvent(static_cast<int32_t>(MouseButton(pEvent->button())), true, false,
                         static_cast<float>(pEvent->x()), static_cast<float>(pEvent->y()));
  QMainWindow::mousePressEvent(pEvent);
}

void QtSystem_Window::mouseReleaseEvent(QMouseEvent* pEvent) {
  InputService* pInput = InputService::GetInstance();
  if (!pInput) return;
  pInput->PushMouseEvent(static_cast<int32_t>(MouseButton(pEvent->button())), false, false,
                         static_cast<float>(pEvent->x()), static_cast<float>(pEvent->y()));
  QMainWindow::mouseReleaseEvent(pEvent);
}

void QtSystem_Window::mouseDoubleClickEvent(QMouseEvent* pEvent) {
  // Qt's default handler calls mousePressEvent, so the second click of a double click reaches the
  // game as an ordinary press.
  QMainWindow::mouseDoubleClickEvent(pEvent);
}

void QtSystem_Window::wheelEvent(QWheelEvent* pEvent) {
  InputService* pInput = InputService::GetInstance();
  if (!pInput) return;
  // Qt gives eighths of a degree, so a usual notch of 15 degrees is 120, signed by direction.
  const float fDelta = static_cast<float>(pEvent->angleDelta().y());
  pInput->PushMouseEvent(2, false, true, fDelta, fDelta);
  QMainWindow::wheelEvent(pEvent);
}

void QtSystem_Window::keyPressEvent(QKeyEvent* pEvent) { QMainWindow::keyPressEvent(pEvent); }
void QtSystem_Window::keyReleaseEvent(QKeyEvent* pEvent) { QMainWindow::keyReleaseEvent(pEvent); }

void QtSystem_Window::moveEvent(QMoveEvent* pEvent) { QMainWindow::moveEvent(pEvent); }

void QtSystem_Window::resizeEvent(QResizeEvent* pEvent) {
  QMainWindow::resizeEvent(pEvent);
  if (QtSystem_IsGameMode() && isActiveWindow() && !isMinimized() && hasMouseTracking()) CaptureMouse(true);
}

void QtSystem_Window::closeEvent(QCloseEvent* pEvent) {
  // The base handler runs first because the event may be refused; then nothing is saved and the
  // engine is not told.
  QMainWindow::closeEvent(pEvent);
  if (!pEvent->isAccepted()) return;
  SaveWindowSettings(false);
  // One close message to the engine application; the game quits on it.
  if (IXApplication* pApp = QebGetApplication()) pApp->OnMessage(new WindowSystemEvent(kMsgWindowClosed, 0));
  QtShell_App* pShell = QtShell_App::PeekInstance();
  QEB_ASSERT(pShell && pShell->GetQtApp() != nullptr && "m_pQtApp != nullptr");
  if (pShell && pShell->GetQtApp()) QCoreApplication::exit(0);
}

void QtSystem_Window::changeEvent(QEvent* pEvent) {
  QMainWindow::changeEvent(pEvent);
  // Until SetGLView has run, changes go to Qt alone and the grab is left as it is.
  if (!m_pGLView) return;
  const QByteArray category = objectName().toLocal8Bit();
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  switch (pEvent->type()) {
    case QEvent::ActivationChange:
      if (isActiveWindow()) {
        // Tracking doubles as the mark of an active game window: UpdateMouse, resizeEvent and the
        // end of this method take the grab back only while it is on.
        if (QtSystem_IsGameMode()) setMouseTracking(true);
        pLog->Log10(category.constData(), "ActivationChange On\n");
        if (QtSystem_IsGameMode()) {
          MouseReference()->grabMouse();
          setFocus(Qt::OtherFocusReason);
        }
      } else {
        setMouseTracking(false);
        pLog->Log10(category.constData(), "ActivationChange Off\n");
        m_bMouseInputArmed = false;
        MouseReference()->releaseMouse();
        if (isFullScreen()) setWindowState(Qt::WindowMinimized);
        if (InputService* pInput = InputService::GetInstance()) pInput->RequestReset();
      }
      break;
    case QEvent::WindowStateChange:
      if (isMinimized())
        m_pGLView->OnMinimised();
      else if (isMaximized())
        m_pGLView->OnMaximised();
      break;
    case QEvent::MouseTrackingChange:
      break;
    default:
      // Other kinds of change, such as a new title or font, leave the grab alone.
      return;
  }
  if (isActiveWindow() && !isMinimized() && hasMouseTracking())
    CaptureMouse(true);
  else if (QtSystem_IsGameMode())
    MouseReference()->releaseMouse();
}

#include "shell/QtSystem_GameView.h"

#include <QCoreApplication>
#include <QTimerEvent>
#include <exception>

#include "game/app/GameApp.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtSystem_GameWindow.h"

namespace {
int32_t g_iMasterDisplayId = 0;
}

int32_t QtSystem_GameView::GetMasterDisplayId() { return g_iMasterDisplayId; }

QtSystem_GameView::QtSystem_GameView(QWidget* pParent)
    : QtSystem_GLView(QStringLiteral("GameView"), pParent) {}

void QtSystem_GameView::initializeGL() {
  QtSystem_GLView::initializeGL();
  const int32_t iId = CreateDisplay("Game");
  QtShell_App* pShell = QtShell_App::PeekInstance();
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  if (pShell && pShell->GetMainWindow() == pShell->GetGameWindow()) {
    g_iMasterDisplayId = iId;
    pLog->Log10("QtSystem_GameView", "I am the master display now! ID: %d", iId);
  }
  pLog->Log10("QtSystem_GameView", "I am the master display now! ID: %d", g_iMasterDisplayId);
  QEB_ASSERT(m_iDisplay >= 0 && "m_pDisplay != NULL");
  CreateGameDisplay("Destruction", "Game");
  QEB_ASSERT(m_iLogicalDisplay >= 0 && "m_pLogicalDisplay != NULL");
}

void QtSystem_GameView::TellFrameRate(bool bLast) {
  constexpr qint64 kPeriodMs = 60000;
  const TaskManager* pTasks = TaskManager::GetInstance();
  const uint32_t uTicks = pTasks ? pTasks->GetTickCount() : 0u;
  const XOpenGLRenderManager* pRender = QebGetOpenGLRenderManager();
  const uint64_t uCaptures = pRender ? pRender->GetPrimitiveSystem().GetCaptureObjectDraws() : 0u;
  if (!m_RateClock.isValid()) {
    m_RateClock.start();
    m_uRateFrames = 0;
    m_uRateTicks = uTicks;
    m_uRateCaptures = uCaptures;
    return;
  }
  ++m_uRateFrames;
  const qint64 iElapsed = m_RateClock.elapsed();
  if (iElapsed < kPeriodMs && !bLast) return;
  if (iElapsed <= 0) return;
  const double dSeconds = static_cast<double>(iElapsed) / 1000.0;
  QtShell_Logging::GetInstance()->Log20(
      "QtSystem_GameView",
      "Window: %u frames in the last %.1f s (%.1f frames per second), %.2f logic ticks per frame, "
      "%llu 3-D captures drawn",
      m_uRateFrames, dSeconds, static_cast<double>(m_uRateFrames) / dSeconds,
      static_cast<double>(uTicks - m_uRateTicks) / static_cast<double>(m_uRateFrames),
      static_cast<unsigned long long>(uCaptures - m_uRateCaptures));
  m_RateClock.restart();
  m_uRateFrames = 0;
  m_uRateTicks = uTicks;
  m_uRateCaptures = uCaptures;
}

void QtSystem_GameView::paintGL() {
  QtShell_App* pShell = QtShell_App::PeekInstance();
  if (!pShell) return;
  if (QtSystem_IsGameMode()) pShell->UpdateCursor(true);
  if (m_bInPaint || !pShell->IsShellReady()) return;
  m_bInPaint = true;

  PendingDisplayChange& pending = PendingDisplayChange::GetInstance();
  if (pending.bChanged) {
    if (auto* pWindow = pShell->GetGameWindow())
      static_cast<QtSystem_GameWindow*>(pWindow)->ResizeDisplay(pending.settings);
    pending.bChanged = false;
  }
  TellUnpaintedFrames();
  RunFrame(*pShell);
  m_bInPaint = false;
  AskForNextFrame(*pShell);
}

void QtSystem_GameView::RunFrame(QtShell_App& rShell) {
  if (m_pDisplayManager && m_iDisplay > 0 &&
      m_pDisplayManager->BeginDisplay(static_cast<uint32_t>(m_iDisplay)) == XDisplayManager::kBeginBusy)
    return;
  // The next frame's time: one logic tick after this one's, or (this frame
  // began more than a tick late) one tick from now, so that frames held
  // back never come in a burst after a slow one.
  constexpr qint64 kTickNs = 1000000000LL / 60;
  if (!m_PaceClock.isValid()) m_PaceClock.start();
  const qint64 iNowNs = m_PaceClock.nsecsElapsed();
  m_iNextFrameNs = iNowNs > m_iNextFrameNs + kTickNs ? iNowNs + kTickNs : m_iNextFrameNs + kTickNs;
  makeCurrent();
  ResyncGlState();
  bool bEnded = false;
  try {
    ++m_uGameFrames;
    // The base view's counter, which its frames-per-second figure reads.
    ++m_uFrameCounter;
    if (!rShell.RunGameFrame()) {
      bEnded = true;
      QCoreApplication::quit();
    }
  } catch (...) {
    QtShell_Logging::GetInstance()->Log50("QtSystem_GameView", "QtSystem_GameView --> Game seems to have an exception");
  }
  // The game's last frame tells the frames that drew nothing since the
  // last drawn one, and the rate of the part of a minute since the last
  // line.
  if (bEnded) TellUnpaintedFrames();
  TellFrameRate(bEnded);
  if (!QtSystem_IsGameMode() && m_pDisplayManager) m_pDisplayManager->EndDisplay();
}

void QtSystem_GameView::TellUnpaintedFrames() {
  if (m_uUnpaintedFrames == 0) return;
  QtShell_Logging::GetInstance()->Log20(
      "QtSystem_GameView", "%u frames that drew nothing ran without a paint", m_uUnpaintedFrames);
  m_uUnpaintedFrames = 0;
}

bool QtSystem_GameView::RunsNextFrameFromTheTimer(QtShell_App& rShell) const {
  if (PendingDisplayChange::GetInstance().bChanged) return false;
  return rShell.GetGame().IsNextWindowFrameUnseen() || (m_bPresentsItself && CanPresentToWindow());
}

void QtSystem_GameView::AskForNextFrame(QtShell_App& rShell) {
  if (!rShell.GetGame().HasRepeatableFrames() && m_PaceClock.isValid()) {
    const qint64 iWaitNs = m_iNextFrameNs - m_PaceClock.nsecsElapsed();
    if (iWaitNs > 0) {
      if (!m_PaceTimer.isActive())
        m_PaceTimer.start(static_cast<int>((iWaitNs + 999999) / 1000000), Qt::PreciseTimer, this);
      return;
    }
  }
  StartNextFrame(rShell);
}

void QtSystem_GameView::StartNextFrame(QtShell_App& rShell) {
  // After a paint Qt composes the view's picture into the window and swaps
  // it, which on a software rasteriser costs more than a light frame. A
  // frame that draws nothing needs no paint, and a drawn frame the view
  // puts on its window itself (PresentToWindow) needs none either: both run
  // from a timer. A display change waits for a paint, and so does a frame
  // while the window cannot take the view's picture (not exposed, or other
  // widgets shown beside the view).
  if (!RunsNextFrameFromTheTimer(rShell)) {
    update();
    return;
  }
  if (!m_FrameTimer.isActive()) m_FrameTimer.start(0, this);
}

void QtSystem_GameView::timerEvent(QTimerEvent* pEvent) {
  if (pEvent->timerId() == m_PaceTimer.timerId()) {
    m_PaceTimer.stop();
    QtShell_App* pShell = QtShell_App::PeekInstance();
    // A paint (an expose, a resize) may have run a frame meanwhile and
    // asked for the next itself.
    if (pShell && !m_bInPaint && pShell->IsShellReady() && isValid()) AskForNextFrame(*pShell);
    return;
  }
  if (pEvent->timerId() != m_FrameTimer.timerId()) {
    QtSystem_GLView::timerEvent(pEvent);
    return;
  }
  m_FrameTimer.stop();
  QtShell_App* pShell = QtShell_App::PeekInstance();
  // A paint (an expose, a resize) may have run the frame meanwhile and
  // asked for the next itself; a frame the timer cannot run is painted.
  if (!pShell || m_bInPaint || !pShell->IsShellReady() || !isValid()) return;
  if (!RunsNextFrameFromTheTimer(*pShell)) {
    update();
    return;
  }
  const bool bDrawn = !pShell->GetGame().IsNextWindowFrameUnseen();
  if (QtSystem_IsGameMode()) pShell->UpdateCursor(true);
  m_bInPaint = true;
  if (bDrawn)
    TellUnpaintedFrames();
  else
    ++m_uUnpaintedFrames;
  RunFrame(*pShell);
  m_bInPaint = false;
  if (bDrawn && !PresentToWindow()) {
    // A window hidden or changed during the frame shows it at its next
    // paint. One that could take the picture but refused it (the context
    // could not be made current on it) leaves every frame to Qt's paint.
    if (CanPresentToWindow()) {
      QtShell_Logging::GetInstance()->Log40(
          "QtSystem_GameView",
          "The window cannot take the view's picture directly: Qt's paint presents each frame");
      m_bPresentsItself = false;
    }
    update();
    return;
  }
  if (bDrawn && !m_bToldPresenting) {
    m_bToldPresenting = true;
    QtShell_Logging::GetInstance()->Log20("QtSystem_GameView",
                                          "The view puts its picture on the window itself");
  }
  AskForNextFrame(*pShell);
}

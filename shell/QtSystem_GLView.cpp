/*
 * Ties a Qt OpenGL widget to the engine's display manager and moves its picture to the window.
 * CreateDisplay makes the context wrapper and registers the physical display, and
 * CreateGameDisplay then adds a logical one on top, so the order of the two calls matters. Before
 * the engine draws, ResyncGlState brings its state record back in line with the driver.
 * PresentToWindow borrows the same context for the window's surface and puts back the state it
 * changed.
 */
#include "shell/QtSystem_GLView.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QSurfaceFormat>
#include <QWindow>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XGLDisplay.h"
#include "qeb/xsogl/XGLWindows.h"
#include "shell/QtSystem_GLContext.h"
#include "shell/QtSystem_Window.h"

QtSystem_GLView::QtSystem_GLView(const QString& objectName, QWidget* pParent)
    : QOpenGLWidget(pParent, Qt::WindowFlags()) {
  m_pFrameRateTimer = new QTimer(this);
  QEB_ASSERT(objectName.isEmpty() == false);
  setObjectName(objectName);
  // Qt reads the format when it creates the context, so it has to be set before the widget is
  // first shown.
  setFormat(DefaultFormat());
}

QtSystem_GLView::~QtSystem_GLView() {
  // The stored pointer is used only if it is still the manager's current instance. The logical
  // display goes first because it draws through the physical one, and both go before the context
  // wrapper that the physical display was given.
  if (m_pDisplayManager && m_pDisplayManager == XDisplayManager::GetInstance()) {
    if (m_iLogicalDisplay >= 0) m_pDisplayManager->Destroy(static_cast<uint32_t>(m_iLogicalDisplay));
    if (m_iDisplay >= 0) m_pDisplayManager->Destroy(static_cast<uint32_t>(m_iDisplay));
  }
  // The entry-point table must not keep asking a context that is gone.
  XGLWindows* pGL = XGLWindows::PeekInstance();
  // Another view may have installed its own driver since, so the table is cleared only while this
  // view's context is its user.
  if (pGL && m_pGlContext && pGL->GetDriverUser() == m_pGlContext.get()) pGL->SetDriver(nullptr, nullptr);
  m_pGlContext.reset();
}

QSurfaceFormat QtSystem_GLView::DefaultFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  // A legacy request: the driver answers with its highest compatibility
  // version (4.5 on Mesa). Asking for 4.5 by number makes Qt's X11 path
  // create a core context on Mesa, without the client arrays, quads, clamp
  // and alpha formats the renderer uses.
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  return format;
}

// Returns the existing id when the view already has a display, so a repeated call registers
// nothing new.
int32_t QtSystem_GLView::CreateDisplay(const char* pszName) {
  QEB_ASSERT(pszName != NULL);
  QEB_ASSERT(m_iDisplay < 0 && "m_pDisplay == NULL");
  if (!pszName || m_iDisplay >= 0) return m_iDisplay;
  m_pDisplayManager = XDisplayManager::GetInstance();
  if (!m_pDisplayManager) return -1;
  if (!m_pGlContext) m_pGlContext = std::make_unique<QtSystem_GLContext>(this);
  auto* pDisplay = new XGLDisplay;
  const uint32_t uId = m_pDisplayManager->Create(pDisplay, pszName, m_pGlContext.get(), m_pGlContext.get());
  if (uId == 0) delete pDisplay;  // a refused display stays ours
  // The manager answers 0 for a refusal, while this class marks "no display" with -1: an id of 3
  // is stored as 3, and 0 becomes -1.
  m_iDisplay = uId ? static_cast<int32_t>(uId) : -1;
  QEB_ASSERT(m_iDisplay >= 0 && "m_pDisplay != NULL");
  return m_iDisplay;
}

int32_t QtSystem_GLView::CreateGameDisplay(const char* pszName, const char* pszSharedDisplayName) {
  QEB_ASSERT(pszName != NULL);
  QEB_ASSERT(pszSharedDisplayName != NULL);
  QEB_ASSERT(m_iDisplay >= 0 && "m_pDisplay != NULL");
  if (!pszName || !pszSharedDisplayName || m_iDisplay < 0) return -1;
  m_pDisplayManager = XDisplayManager::GetInstance();
  // The shared display has to be registered under its name already, otherwise nothing is created
  // and the result is -1.
  if (!m_pDisplayManager || !m_pDisplayManager->FindByName(pszSharedDisplayName)) return -1;
  auto* pDisplay = new XDisplayLogical;
  const uint32_t uId = m_pDisplayManager->CreateLogical(pDisplay, pszName, pszSharedDisplayName);
  if (uId == 0) delete pDisplay;
  m_iLogicalDisplay = uId ? static_cast<int32_t>(uId) : -1;
  QEB_ASSERT(m_iLogicalDisplay >= 0 && "m_pLogicalDisplay != NULL");
  return m_iLogicalDisplay;
}

// Releases the grab that OnMaximised takes, so a minimised game does not hold the mouse; outside
// game mode neither touches it.
void QtSystem_GLView::OnMinimised() {
  if (QtSystem_IsGameMode()) releaseMouse();
  qDebug().noquote() << objectName() + QStringLiteral("::OnMinimised called");
}

void QtSystem_GLView::OnMaximised() {
  if (QtSystem_IsGameMode()) grabMouse();
  qDebug().noquote() << objectName() + QStringLiteral("::OnMaximised called");
}

void QtSystem_GLView::Refresh(bool) { update(); }

void QtSystem_GLView::UpdateFPS() {
  // The timer fires every 100 ms, so the count covers a tenth of a second: 6 frames give 60 per
  // second. The result therefore moves in steps of 10.
  m_fFramesPerSecond = static_cast<float>(m_uFrameCounter) / 0.1f;
  m_uFrameCounter = 0;
}

void QtSystem_GLView::initializeGL() {
  // Qt can call initializeGL again when the widget gets a new context. The unique connection keeps
  // UpdateFPS from running twice per tick, which would find the counter already zeroed.
  connect(m_pFrameRateTimer, &QTimer::timeout, this, &QtSystem_GLView::UpdateFPS, Qt::UniqueConnection);
  m_pFrameRateTimer->start(100);
}

void QtSystem_GLView::ResyncGlState() {
  if (!m_pGlContext || !m_pDisplayManager || m_iDisplay <= 0) return;
  auto* pDisplay = dynamic_cast<XGLDisplay*>(m_pDisplayManager->PeekEntry(static_cast<uint32_t>(m_iDisplay)));
  XGLWindows* pGL = XGLWindows::PeekInstance();
  if (!pDisplay || !pGL || !pGL->IsInitialised()) return;
  m_pGlContext->NoteMadeCurrentByQt();
  XGLContext* pContext = pDisplay->GetDisplayContext();
  // Qt binds its own framebuffer object, buffers and program while it composes.
  pContext->m_DefaultFramebuffer = m_pGlContext->GetDefaultFramebuffer();
  // 0 is itself a binding that GL can hold, so -1 is used as the value that matches none.
  for (int32_t& iBinding : pContext->m_Bindings) iBinding = -1;
  for (int32_t i = 0; i < pContext->GetTextureUnitCount(); ++i) pContext->GetTextureUnit(i)->texture = 0;
  // The record has to be the active one, with its bindings already forgotten, before its state is
  // sent.
  pGL->SetContext(pContext);
  pContext->ApplyState();
}

bool QtSystem_GLView::CanPresentToWindow() const {
  const QWidget* pTop = window();
  const QWindow* pWindow = pTop ? pTop->windowHandle() : nullptr;
  if (!context() || !isValid() || !pWindow || !pWindow->isExposed() || !pWindow->supportsOpenGL())
    return false;
  // Whatever the window shows beside the view would be lost from the back
  // buffer; only Qt's composition puts it there.
  return isVisible() && mapTo(pTop, QPoint(0, 0)) == QPoint(0, 0) && size() == pTop->size();
}

bool QtSystem_GLView::PresentToWindow() {
  if (!CanPresentToWindow()) return false;
  QOpenGLContext* pContext = context();
  QWindow* pWindow = window()->windowHandle();
  makeCurrent();
  if (QOpenGLContext::currentContext() != pContext) return false;
  QOpenGLExtraFunctions* gl = pContext->extraFunctions();
  GLint iRead = 0, iDraw = 0;
  // The bindings, and the source framebuffer below, are read while the view is current; making the
  // context current on the window changes what is bound.
  gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &iRead);
  gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &iDraw);
  const GLboolean bScissor = gl->glIsEnabled(GL_SCISSOR_TEST);
  GLboolean abMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  gl->glGetBooleanv(GL_COLOR_WRITEMASK, abMask);
  const GLuint uSource = defaultFramebufferObject();
  const qreal dRatio = devicePixelRatioF();
  const GLint iWidth = static_cast<GLint>(width() * dRatio + 0.5);
  const GLint iHeight = static_cast<GLint>(height() * dRatio + 0.5);
  // Same context, different surface: the widget's framebuffer object stays usable as the source
  // while the window becomes the target. On failure the view is made current again before
  // returning.
  if (!pContext->makeCurrent(pWindow)) {
    makeCurrent();
    return false;
  }
  gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, uSource);
  // Asked for only now, because the answer belongs to the surface that is current.
  gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, pContext->defaultFramebufferObject());
  // A scissor box left by the engine would cut both the copy and the alpha clear below to a part
  // of the window.
  gl->glDisable(GL_SCISSOR_TEST);
  gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Source and target rectangles are equal, so pixels are copied one to one without scaling.
  gl->glBlitFramebuffer(0, 0, iWidth, iHeight, 0, 0, iWidth, iHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // A window with an alpha channel shows it: opaque, as Qt composes it.
  GLfloat afClear[4] = {};
  const bool bOpaque = pWindow->format().alphaBufferSize() > 0;
  if (bOpaque) {
    gl->glGetFloatv(GL_COLOR_CLEAR_VALUE, afClear);
    // With only alpha writable, the clear sets it to 1 and leaves the copied colours alone.
    gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
  }
  pContext->swapBuffers(pWindow);
  // Comes before the restoring calls because it binds the view's own framebuffer, which would
  // overwrite bindings restored earlier.
  makeCurrent();
  gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(iRead));
  gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(iDraw));
  if (bScissor) gl->glEnable(GL_SCISSOR_TEST);
  gl->glColorMask(abMask[0], abMask[1], abMask[2], abMask[3]);
  if (bOpaque) gl->glClearColor(afClear[0], afClear[1], afClear[2], afClear[3]);
  return true;
}

// Draws nothing itself: it syncs the state and counts the paint for UpdateFPS.
void QtSystem_GLView::paintGL() {
  ResyncGlState();
  ++m_uFrameCounter;
}

#include "shell/QtSystem_GLView.h"

#include <QDebug>
#include <QSurfaceFormat>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "shell/QtSystem_ViewDisplay.h"
#include "shell/QtSystem_Window.h"

QtSystem_GLView::QtSystem_GLView(const QString& objectName, QWidget* pParent)
    : QOpenGLWidget(pParent, Qt::WindowFlags()) {
  m_pFrameRateTimer = new QTimer(this);
  QEB_ASSERT(objectName.isEmpty() == false);
  setObjectName(objectName);
  setFormat(DefaultFormat());
}

QtSystem_GLView::~QtSystem_GLView() {
  if (m_pDisplayManager && m_pDisplayManager == XDisplayManager::GetInstance()) {
    if (m_iLogicalDisplay >= 0) m_pDisplayManager->Destroy(static_cast<uint32_t>(m_iLogicalDisplay));
    if (m_iDisplay >= 0) m_pDisplayManager->Destroy(static_cast<uint32_t>(m_iDisplay));
  }
}

QSurfaceFormat QtSystem_GLView::DefaultFormat() {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setProfile(QSurfaceFormat::CompatibilityProfile);
  format.setVersion(2, 1);
  format.setDepthBufferSize(24);
  format.setStencilBufferSize(8);
  return format;
}

int32_t QtSystem_GLView::CreateDisplay(const char* pszName) {
  QEB_ASSERT(pszName != NULL);
  QEB_ASSERT(m_iDisplay < 0 && "m_pDisplay == NULL");
  if (!pszName || m_iDisplay >= 0) return m_iDisplay;
  m_pDisplayManager = XDisplayManager::GetInstance();
  if (!m_pDisplayManager) return -1;
  auto* pDisplay = new QtSystem_ViewDisplay;
  const uint32_t uId = m_pDisplayManager->Create(pDisplay, pszName, nullptr, nullptr);
  if (uId == 0) delete pDisplay;  // a refused display stays ours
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
  if (!m_pDisplayManager || !m_pDisplayManager->FindByName(pszSharedDisplayName)) return -1;
  auto* pDisplay = new XDisplayLogical;
  const uint32_t uId = m_pDisplayManager->CreateLogical(pDisplay, pszName, pszSharedDisplayName);
  if (uId == 0) delete pDisplay;
  m_iLogicalDisplay = uId ? static_cast<int32_t>(uId) : -1;
  QEB_ASSERT(m_iLogicalDisplay >= 0 && "m_pLogicalDisplay != NULL");
  return m_iLogicalDisplay;
}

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
  m_fFramesPerSecond = static_cast<float>(m_uFrameCounter) / 0.1f;
  m_uFrameCounter = 0;
}

void QtSystem_GLView::initializeGL() {
  connect(m_pFrameRateTimer, &QTimer::timeout, this, &QtSystem_GLView::UpdateFPS, Qt::UniqueConnection);
  m_pFrameRateTimer->start(100);
}

void QtSystem_GLView::paintGL() { ++m_uFrameCounter; }

/*
 * Builds the game's window and fits it, with its view, to the display settings. CreateGameView
 * restores the geometry first and then makes the view; InitGameView later takes the render
 * manager's current settings and passes them to ResizeDisplay. ResizeDisplay sets the size of both
 * view and window, then saves the geometry that RestoreWindowSettings reads on a later start. The
 * window also works without a view, in which case only its own size changes.
 */
#include "shell/QtSystem_GameWindow.h"

#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>

#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtShell_Resources.h"
#include "shell/QtSystem_GameView.h"

QtSystem_GameWindow::QtSystem_GameWindow(QWidget* pParent) : QtSystem_Window(pParent) {
  // The name is part of the settings key for the stored geometry, so it must not be empty.
  if (objectName().isEmpty()) setObjectName(QStringLiteral("QtSystem_GameWindow"));
  resize(800, 600);
  setMouseTracking(true);
  setWindowIcon(QtShell_Resources::WindowIcon());
  auto* pCentral = new QWidget(this);
  pCentral->setObjectName(QStringLiteral("centralWidget"));
  setCentralWidget(pCentral);
  auto* pMenuBar = new QMenuBar(this);
  pMenuBar->setObjectName(QStringLiteral("menuBar"));
  pMenuBar->setGeometry(QRect(0, 0, 800, 21));
  setMenuBar(pMenuBar);
  setWindowTitle(QStringLiteral("Zarns"));
  // Qt matches slots to children by object name, so the children are created and named before
  // this.
  QMetaObject::connectSlotsByName(this);
}

void QtSystem_GameWindow::CreateGameView(bool bWithGL) {
  RestoreWindowSettings();
  if (bWithGL) {
    auto* pGameView = new QtSystem_GameView(this);
    QEB_ASSERT(pGameView != NULL);
    SetGLView(pGameView);
  }
  QtShell_Logging::GetInstance()->Log20("QtSystem_GameWindow", "It's alive!!!");
  setWindowIcon(QtShell_Resources::WindowIcon());
}

bool QtSystem_GameWindow::RestoreWindowSettings() {
  if (!QtSystem_RememberGeometry()) return true;
  // No stored geometry, or none for this window: the primary screen.
  if (!RemembersGeometry() || QSettings().value(objectName() + QStringLiteral("/geometry")).isNull()) {
    // The width and height are fixed here, and stay so until ResizeDisplay lifts the limits.
    if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
      const QRect rect = pScreen->geometry();
      setFixedWidth(rect.width());
      setFixedHeight(rect.height());
      move(0, 0);
    }
    return true;
  }
  return QtSystem_Window::RestoreWindowSettings();
}

bool QtSystem_GameWindow::InitGameView() {
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  QEB_ASSERT(pRenderManager && "renderManager");
  // Set before the checks below, so the display counts as initialised even without a render
  // manager.
  m_bDisplayInitialised = true;
  if (!pRenderManager) return true;
  const XDisplaySettings* pSettings = pRenderManager->GetCurrentSettings();
  QEB_ASSERT(pSettings && "pDisplaySettings");
  if (pSettings) {
    ResizeDisplay(*pSettings);
    const QSize view = m_pGLView ? m_pGLView->size() : size();
    QtShell_Logging::GetInstance()->Log20("QtSystem_GameWindow", "The game view is %d x %d (%s)", view.width(),
                                          view.height(), pSettings->bFullscreen ? "full screen" : "windowed");
  }
  return true;
}

bool QtSystem_GameWindow::ResizeDisplay(const XDisplaySettings& settings) {
  // Sizes below 1 become 1, so 0 x 600 is applied as 1 x 600.
  const int iWidth = settings.iWidth < 1 ? 1 : settings.iWidth;
  const int iHeight = settings.iHeight < 1 ? 1 : settings.iHeight;
  // Full screen is a borderless window over the primary screen; the
  // display mode itself is never changed.
  raise();
  if (settings.bFullscreen) {
    move(0, 0);
    showFullScreen();
    if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
      const QRect rect = pScreen->geometry();
      resize(rect.width(), rect.height());
    }
  } else {
    showNormal();
  }
  // Full screen ignores the requested size: 1280 x 720 on a 1920 x 1080 primary screen gives 1920
  // x 1080. Without a primary screen the requested size is used.
  const QSize size = settings.bFullscreen && QGuiApplication::primaryScreen()
                         ? QGuiApplication::primaryScreen()->geometry().size()
                         : QSize(iWidth, iHeight);
  if (m_pGLView) m_pGLView->setFixedSize(size);
  // An earlier windowed call leaves the minimum and maximum equal through setFixedSize. They are
  // opened up first, or the full-screen resize below would be held to the old size.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  if (settings.bFullscreen) {
    resize(size);
    setWindowState(windowState() | Qt::WindowFullScreen);
  } else {
    setFixedSize(size);
  }
  const bool bRemember = QtSystem_RememberGeometry();
  // Runs last so that the final size and state are what gets stored.
  SaveWindowSettings(true);
  return bRemember;
}

std::vector<XDisplaySettings> QtSystem_GameWindow::ListDisplayModes() {
  std::vector<XDisplaySettings> modes;
  for (QScreen* pScreen : QGuiApplication::screens()) {
    XDisplaySettings mode;
    mode.iWidth = pScreen->geometry().width();
    mode.iHeight = pScreen->geometry().height();
    // Rounds to whole hertz, so 59.94 becomes 60; a screen that reports no usable rate is listed
    // at 60 as well.
    const int iRate = static_cast<int>(pScreen->refreshRate() + 0.5);
    mode.uRefreshA = mode.uRefreshB = static_cast<uint32_t>(iRate > 0 ? iRate : 60);
    mode.uPixelValueB = static_cast<uint32_t>(pScreen->depth());
    modes.push_back(mode);
  }
  return modes;
}

#include "shell/QtShell_Game.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "game/app/GameApp.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtSystem_Window.h"

namespace {

QtShell_Logging* Logger() { return QtShell_Logging::GetInstance(); }

void GameLogSink(int32_t iLevel, const char* pszCategory, const char* pszText) {
  QtShell_Logging::GetInstance()->Log(iLevel, pszCategory, "%s", pszText);
}

}  // namespace

QtShell_Game::~QtShell_Game() { Shutdown(); }

int32_t QtShell_Game::WorldSystemRunMode(int32_t iRunMode) {
  if (iRunMode == 0) return 2;
  if (iRunMode >= 1 && iRunMode <= 3) return 3;
  QEB_ASSERT(!"Missing or unsupported QtShell run mode!");
  Logger()->Log40("QtShell_Game", "Problem with the Mode for initialising the World System");
  return 3;
}

bool QtShell_Game::Initialise(int32_t iRunMode, XOpenGLRenderManager* pRenderManager,
                              int32_t iMasterDisplayId) {
  if (m_bInitialised) return true;
  WorldSystemRunMode(iRunMode);
  GameApp::SetLogSink(&GameLogSink);

  // 2. The game application.
  if (!m_pGameApp) m_pGameApp = new GameApp;

  // 3. The engine application start-up. A start-up that fails leaves a
  //    half-started engine: the game does not run on it.
  DefaultQebAppInit_t init;
  init.pszApplicationName = "Zarns P.Q.X";
  init.bSplitUpdate = 1;
  init.renderInit.uValueA = 80;
  init.renderInit.uValueB = iRunMode == 0 ? 3500 : 10000;
  init.renderInit.uFlag = (iRunMode == 1 || iRunMode == 2) ? 1 : 0;
  init.renderInit.m_pRenderManager = pRenderManager;
  init.uRenderValue = static_cast<uint16_t>(iMasterDisplayId);
  init.uByte = 0;
  init.uLastByte = 1;
  m_pGameApp->SetMasterDisplayId(iMasterDisplayId);
  HRESULT hr = E_FAIL;
  try {
    hr = m_pGameApp->InitApp(init);
  } catch (const std::exception& e) {
    Logger()->Log50("QtShell_Game", "The game application's start-up threw: %s", e.what());
    hr = E_FAIL;
  } catch (...) {
    Logger()->Log50("QtShell_Game", "The game application's start-up threw");
    hr = E_FAIL;
  }
  if (FAILED(hr)) {
    Logger()->Log50("QtShell_Game", "The game application did not start (result 0x%08X)",
                    static_cast<uint32_t>(hr));
    m_pGameApp->ShutdownApp();
    delete m_pGameApp;
    m_pGameApp = nullptr;
    return false;
  }

  // 4.
  if (iRunMode >= 1 && iRunMode <= 3) m_pGameApp->SetEditorMode(true);

  // 5. The display mode the render manager was started with.
  QEB_ASSERT(pRenderManager && "renderManager");
  if (pRenderManager) {
    const DisplaySettings* p = pRenderManager->GetDisplaySettings();
    m_pGameApp->SetDisplaySettings(p->iWidth, p->iHeight, static_cast<int>(p->uRefreshA),
                                   static_cast<int>(p->uPixelValueB), p->bFullscreen != 0,
                                   static_cast<int>(p->uVerticalSync));
  }
  // 6-11, 13. The UI system, the world system and its resource manager are
  //           later subsystems.
  // 12.
  if (QtShell_App* pShell = QtShell_App::PeekInstance()) pShell->UpdateCursor(true);

  m_pGameApp->PrepareRun();
  m_bInitialised = true;
  return true;
}

bool QtShell_Game::Frame() {
  if (!m_bInitialised || !m_pGameApp) return true;
  QtShell_App* pShell = QtShell_App::PeekInstance();
  if (pShell) {
    if (auto* pWindow = dynamic_cast<QtSystem_Window*>(pShell->GetMainWindow())) pWindow->UpdateMouse();
  }
  const bool bResult = m_pGameApp->Step();
  if (!m_pGameApp->GetFatalErrorText().IsEmpty()) {
    Logger()->Log50("QtShell_Game", "%s", m_pGameApp->GetFatalErrorText().c_str());
    if (pShell && pShell->CanShowDialogs()) {
      QMessageBox box(QMessageBox::Warning, QStringLiteral("Zarns"),
                      QString::fromUtf8(m_pGameApp->GetFatalErrorText().c_str()));
      box.exec();
    }
    m_pGameApp->RequestQuit();
    return false;
  }
  return bResult;
}

void QtShell_Game::Shutdown() {
  if (!m_pGameApp) return;
  if (m_bInitialised) m_pGameApp->ShutdownApp();
  delete m_pGameApp;
  m_pGameApp = nullptr;
  m_bInitialised = false;
  GameApp::SetLogSink(nullptr);
}

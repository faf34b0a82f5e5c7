#include "shell/QtShell_Game.h"

#include <algorithm>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QScreen>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "common/eventsystem/ES_System.h"
#include "common/ui/cVI2_2DQeb.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"
#include "common/worldsystem/WSRM_Paths.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_Texture.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_BakeGpu.h"
#include "common/worldsystem/WS_RenderData.h"
#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameFlow.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/ZarnHUDMan.h"
#include "game/netplay/NetSetup.h"
#include "game/netplay/Platform.h"
#include "game/render/OglGameRenderEventHandler.h"
#include "game/tasktree/TaskMan.h"
#include "game/uicallbacks/UICB_Scene_SplashScreen.h"
#include "qeb/qebplatform/QebPlatformMatronImpl.h"
#include "qeb/qebplatform/QebPlatformSwitchMsWin.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/xapp/InputService.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssert.h"
#include "qeb/xbase/QebTimer.h"
#include "qeb/xbase/XTThread.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xwad/XWadSystem.h"
#include "qeb/xsogl/XOglDrawAction.h"
#include "qeb/xsogl/XOglWindow.h"
#include "qeb/xsogl/XOpenGLRenderManager.h"
#include "shell/QtShell_App.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_DesktopLinks.h"
#include "shell/QtShell_Logging.h"
#include "shell/QtShell_QEBSupport.h"
#include "shell/QtSystem_Window.h"
#include "sys/base/SysFile.h"
#include "sys/input/SysKeyCodes.h"
#include "sys/input/SysKeyScript.h"
#include "sys/input/SysMouseSource.h"
#include "sys/input/SysVirtualPads.h"
#include "sys/input/SysKeyboardSource.h"

namespace {

void GameLogSink(int32_t iLevel, const char* pszCategory, const char* pszText) {
  QtShell_Logging::GetInstance()->Log(iLevel, pszCategory, "%s", pszText);
}

// Start-up failures of the game part (the engine has no error callback to
// take them in this build: they go to the log).
void ReportError(const char* pszText) {
  QtShell_Logging::GetInstance()->Log50("QtShell_Game", "%s", pszText);
}

// Shows the 2-D UI's camera in a front-end layer of the render manager.
void AttachUICamera(XOpenGLRenderManager* pRenderManager, const char* pszLayer) {
  cVI2_2DSystem* p2D = cVI2_2DSystem::PeekInstance();
  if (!pRenderManager || !p2D || !p2D->GetCamera()) return;
  const HRESULT hr = pRenderManager->SetLayerCamera(
      pszLayer, static_cast<IXUnknown*>(static_cast<IXCamera*>(p2D->GetCamera())));
  QEB_ASSERT(SUCCEEDED(hr) && "pLayer");
}

}  // namespace

QtShell_Game::QtShell_Game() = default;
QtShell_Game::~QtShell_Game() { Shutdown(); }

namespace {

// The desktop's mode as the game starts: the primary screen's size in
// device pixels, its refresh rate and its colour depth.
bool QueryDesktopMode(GameApp::DesktopDisplayMode& rMode) {
  const QScreen* pScreen = QGuiApplication::primaryScreen();
  if (pScreen == nullptr) return false;
  const QSize size = pScreen->size() * pScreen->devicePixelRatio();
  rMode.iWidth = size.width();
  rMode.iHeight = size.height();
  rMode.iRefreshRate = static_cast<int32_t>(pScreen->refreshRate() + 0.5);
  rMode.iBitsPerPixel = pScreen->depth();
  return rMode.iWidth > 0 && rMode.iHeight > 0;
}

}  // namespace

int32_t QtShell_Game::WorldSystemRunMode(int32_t iRunMode) {
  if (iRunMode == 0) return 2;
  if (iRunMode >= 1 && iRunMode <= 3) return 3;
  QEB_ASSERT(!"Missing or unsupported QtShell run mode!");
  QtShell_Logging::GetInstance()->Log40("QtShell_Game",
                                        "Problem with the Mode for initialising the World System");
  return 3;
}

bool QtShell_Game::Initialise(int32_t iRunMode, XOpenGLRenderManager* pRenderManager,
                              int32_t iMasterDisplayId) {
  if (m_bInitialised) return true;
  const int32_t iWorldRunMode = WorldSystemRunMode(iRunMode);
  GameApp::SetLogSink(&GameLogSink);
  GameApp::SetDesktopModeQuery(&QueryDesktopMode);
  GameApp::SetDisplayRequestFit(&QtShell_Game::FitDisplayRequest);
  // The web pages the game asks the store's overlay for (a news article's
  // link) open in the desktop's browser, when their address is fit to.
  QtShell_DesktopLinks::Install();

  // 2. The game application.
  if (!m_pGameApp) m_pGameApp = new GameApp;
  // The configuration the program's entry read: the game keeps its lines
  // and writes its settings back to the user's copy, never to the data
  // folder.
  if (const QtShell::ConfigSource& rSource = QtShell::GetConfigSource(); rSource.bSet) {
    m_pGameApp->LoadConfigLines(rSource.strReadPath.c_str(), rSource.strText.c_str());
    m_pGameApp->SetConfigCopy(rSource.strCopyPath.c_str());
  }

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
  // The render manager's context is made on the master display (without
  // one, on the display named "Game").
  init.renderInit.uWindowId = iMasterDisplayId > 0 ? static_cast<uint32_t>(iMasterDisplayId) : 0u;
  init.uByte = 0;
  init.uLastByte = 1;
  m_pGameApp->SetMasterDisplayId(iMasterDisplayId);
  HRESULT hr = E_FAIL;
  try {
    hr = m_pGameApp->InitApp(init);
  } catch (const std::exception& e) {
    QtShell_Logging::GetInstance()->Log50("QtShell_Game", "The game application's start-up threw: %s",
                                          e.what());
    hr = E_FAIL;
  } catch (...) {
    QtShell_Logging::GetInstance()->Log50("QtShell_Game", "The game application's start-up threw");
    hr = E_FAIL;
  }
  if (FAILED(hr)) {
    QtShell_Logging::GetInstance()->Log50(
        "QtShell_Game", "The game application did not start (result 0x%08X)", static_cast<uint32_t>(hr));
    m_pGameApp->ShutdownApp();
    delete m_pGameApp;
    m_pGameApp = nullptr;
    return false;
  }

  // 4.
  if (iRunMode >= 1 && iRunMode <= 3) m_pGameApp->SetEditorMode(true);
  GameFlow::SetAction(GameFlow::kAction_LoadBundle, &LoadBundleAction);
  GameFlow::SetAction(GameFlow::kAction_UnloadBundle, &UnloadBundleAction);

  // 5. The display mode the render manager was started with.
  QEB_ASSERT(pRenderManager && "renderManager");
  if (pRenderManager) {
    const XDisplaySettings* p = pRenderManager->GetCurrentSettings();
    m_pGameApp->SetDisplaySettings(p->iWidth, p->iHeight, static_cast<int>(p->uRefreshA),
                                   static_cast<int>(p->uPixelValueB), p->bFullscreen != 0,
                                   static_cast<int>(p->uVerticalSync));
    if (XOglWindow* pWindow = pRenderManager->GetWindow())
      QtShell_Logging::GetInstance()->Log20("QtShell_Game", "The render context is on display %u (%s)",
                                            pWindow->GetDisplayId(),
                                            pWindow->OwnsWindow() ? "its own window" : "the game display");
    else
      QtShell_Logging::GetInstance()->Log30("QtShell_Game",
                                            "The render manager has no window: nothing is captured");
    // What the video options will offer.
    GameSettings::DisplayModeList modes;
    if (GameSettings::ListDisplayModes(modes)) {
      std::string strInForce = "none of them";
      if (modes.iSelected >= 0)
        GameSettings::SelectDisplayMode(modes.entries[static_cast<size_t>(modes.iSelected)], false, &strInForce);
      QtShell_Logging::GetInstance()->Log20("QtShell_Game", "The video options offer %u display mode(s); in force: %s",
                                            static_cast<uint32_t>(modes.entries.size()), strInForce.c_str());
    } else {
      QtShell_Logging::GetInstance()->Log20("QtShell_Game", "The screen lists no display modes for the video options");
    }
  }
  // 6. The front-end UI.
  if (!m_UI.Initialise(pRenderManager)) {
    ReportError("WS_App::Initialise --> Problem Initialising the UI System");
    return false;
  }
  // 7. The world system, rooted in the data folder (the working folder of
  //    the original program).
  const std::string strRoot = QtShell::GetDataRoot();
  WS_System* pWorld = WS_System::GetInstance();
  if (!pWorld->IsInitialised()) {
    const QtShell_CmdLine* pCmdLine = QtShell_CmdLine::GetInstance();
    const bool bWorldLoad = pCmdLine ? pCmdLine->GetWorldLoad() : false;
    // The world system's reports go to the program's log.
    WS_SetReportCallback([](int32_t iLevel, const char* pszText) {
      QtShell_Logging::GetInstance()->Log(iLevel < 20 ? 30 : iLevel, "WS_System", "%s", pszText);
    });
    if (!pWorld->Initialise(iWorldRunMode, strRoot.c_str(), bWorldLoad)) {
      ReportError("WS_App::Initialise --> Problem Initialising the World Editor System");
      return false;
    }
    QtShell_Logging::GetInstance()->Log20("QtShell_Game", "%s", WS_Baker::GetDrawingNote());
  }
  // 8. The UI camera behind the game.
  AttachUICamera(pRenderManager, kGuiGameBgLayer);
  // 9. The world resource manager.
  WSRM_System* pResources = WSRM_System::GetInstance();
  if (!pResources) {
    ReportError("WS_App::Initialise --> Problem Accessing the Resource Manager");
    return false;
  }
  if (iRunMode == 2) pResources->SetDomainFilter(1);
  // The demo reads its own theme file and the resources of its theme.
  bool bDemo = false;
  GameOptions::GetBool("?DemoMode", bDemo);
  pResources->SetDemoLists(bDemo);
  // World textures draw from the archives' atlases once the archive
  // system's atlas hooks are installed.
  const XWadSystem* pWadSystem = WSRM_System::FindArchiveSystem();
  WSRM_Texture::SetAtlasOption(pWadSystem && pWadSystem->IsInitialised() && !pWadSystem->IsReserved());
  if (!pResources->Initialise(2, strRoot.c_str(), false, iRunMode == 1 || iRunMode == 2)) {
    QtShell_Logging::GetInstance()->Log50("QtShell_Game",
                                          "Cannot initialise the World System --> Resource Manager Issue");
    return false;
  }
  if (pResources->IsArchiveMode())
    QtShell_Logging::GetInstance()->Log20("QtShell_Game", "The world resources read from the archives under %s",
                                          pResources->GetPaths().GetRoot().c_str());
  // The start-up read the themes and both resource lists.
  QtShell_Logging::GetInstance()->Log20("QtShell_Game", "WSRM_ThemeManager: %u themes read from %s",
                                        pResources->GetThemeManager().GetThemeCount(),
                                        bDemo ? WSRM_System::kDemoThemeFileName : WSRM_ThemeManager::kFileName);
  // 10. The engine support's hooks for the world's textures; outside the
  //     editing modes the prefab table loads its raw data and prepares.
  pResources->RegisterCallbacks(RM_TYPE_TEXTURE, &QtShell_QEBSupport::PrepareWorldTexture,
                                &QtShell_QEBSupport::ReleaseWorldTexture, nullptr, false);
  pResources->RegisterCollisionCallback(RM_TYPE_TEXTURE, &QtShell_QEBSupport::LoadWorldTextureCollision);
  // The bake draws the world's textures from their pictures.
  WS_BakeTarget::SetPictureReader(&QtShell_QEBSupport::ReadWorldTexturePicture);
  if (iRunMode != 1 && iRunMode != 2) {
    pResources->GetManager(RM_TYPE_PREFAB).SetLoadRawFirst(true);
    pResources->PrepareAll(RM_TYPE_PREFAB);
  }
  // 11. The UI camera in front of the game.
  AttachUICamera(pRenderManager, kGuiGameFgLayer);
  // 12.
  if (QtShell_App* pShell = QtShell_App::PeekInstance()) pShell->UpdateCursor(true);
  // 13. The destruction passes draw into the logical display "Destruction".
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  QEB_ASSERT(pDisplays && pDisplays->FindByName("Destruction") && "pLogicalDisplay != NULL");
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  QEB_ASSERT(pGrm && "QebGetGrm()");
  // After each logic tick the world's damage and collision passes draw, on
  // this thread, where the game display's context is current. A run told
  // not to draw ("/NORENDER") draws none of them: its land state takes the
  // CPU passes.
  if (XDisplayBase* pDestruction = pDisplays ? pDisplays->FindByName("Destruction") : nullptr;
      pDestruction && pDestruction->IsLogical() && m_pGameApp->IsRenderEnabled()) {
    static_cast<XDisplayLogical*>(pDestruction)->SetUpdateHook(&WS_System::RenderDestructionHook, nullptr);
    QtShell_Logging::GetInstance()->Log20(
        "QtShell_Game", "The destruction passes draw into the logical display after each logic tick");
  }

  // 14. Where the match is shown (the window, or the off-screen display of
  //     a headless run) the world puts its landscape and water into the
  //     scene script's layers, which the frame draws in their passes with
  //     the game's main camera (the match camera moves it), finding its
  //     programs and theme textures by name in the data folder; with
  //     /NORENDER or without OpenGL it builds none of it.
  const bool bDraw = iRunMode == 0 && m_pGameApp->IsRenderEnabled() && pRenderManager &&
                     pRenderManager->GetContext() && WS_ShaderProgram::IsDeviceReady();
  WS_RenderData::SetDrawingEnabled(bDraw);
  // The editor's views draw on their own, not through the world's drawn
  // objects; its bakes draw their layer pictures through the bake pass all
  // the same, on the view's render context, once it is there.
  WS_BakeGpu::SetBakesDraw(iRunMode != 0 && m_pGameApp->IsRenderEnabled());
  if (bDraw) {
    XOglDrawAction::SetProgramFinder(&WS_RenderData::FindProgram);
    XOglDrawAction::SetTextureFinder(&WS_RenderData::FindTexture);
    WS_RenderData::Get().AttachToRenderManager();
    QtShell_Logging::GetInstance()->Log20(
        "QtShell_Game",
        "The world draws its baked landscape layers, water, reflections and sky box in the scene script's passes "
        "through the game camera (the fish tank and background meshes are drawn when the world's data has them)");
  }

  // After a display reset the game may ask for its window minimised.
  if (OglGameRenderEventHandler* pHandler = m_pGameApp->GetGameRenderEventHandler())
    pHandler->SetShowMinimised([](void*) {
      if (QtShell_App* pShell = QtShell_App::GetInstance(); pShell && pShell->GetGameWindow())
        pShell->GetGameWindow()->showMinimized();
    });
  // The HUD's captured pictures go with the old display's primitive system,
  // and the game window follows a full-screen switch.
  if (OglGameRenderEventHandler* pHandler = m_pGameApp->GetGameRenderEventHandler()) {
    pHandler->SetBeforeDisplayChange(&QtShell_Game::BeforeDisplayChange);
    pHandler->SetAfterDisplayReset(&QtShell_Game::FollowDisplayReset);
  }

  m_pGameApp->PrepareRun();
  m_bInitialised = true;
  return true;
}

HRESULT QtShell_Game::LoadBundleAction(const void* pPath) {
  const char* pszPath = static_cast<const char*>(pPath);
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  if (!pGrm || !pszPath) return E_FAIL;
  // A boot bundle that is not there is a missing game file: the storage
  // tells the game's file-event handler, whose message ends the run. One
  // that is there but does not load is reported here, and the boot goes on.
  const HRESULT hRes = pGrm->LoadBundleFile(pszPath);
  if (FAILED(hRes))
    QtShell_Logging::GetInstance()->Log30("QtShell_Game", "The boot bundle %s did not load (0x%08X); its file: %s",
                                          pszPath, static_cast<uint32_t>(hRes), QebHostPathOf(pszPath).c_str());
  else
    QtShell_Logging::GetInstance()->Log20("QtShell_Game", "The boot bundle %s loaded: %u resources", pszPath,
                                          pGrm->GetBundleResourceCount(pszPath));
  return hRes;
}

HRESULT QtShell_Game::UnloadBundleAction(const void* pPath) {
  const char* pszPath = static_cast<const char*>(pPath);
  XGraphicalResourceManager* pGrm = QebGetGraphicalResourceManager();
  if (!pGrm || !pszPath || !pGrm->FindBundleRecord(pszPath)) return E_FAIL;
  return pGrm->UnloadBundleByName(pszPath);
}

namespace {
// The key script of a file, or null with a logged reason.
std::unique_ptr<sys::KeyScript> ReadKeyScript(const char* pszHostPath, const char* pszTicks) {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  std::string strText;
  sys::DataFileError eError = sys::DataFileError::kNone;
  if (!sys::ReadDataFile(pszHostPath, sys::KeyScript::kMaxBytes, strText, eError)) {
    pLog->Log50("QtShell_Game", "The key script '%s' cannot be read: %s", sys::AbsoluteHostPath(pszHostPath).c_str(),
                sys::DescribeDataFileError(eError));
    return nullptr;
  }
  auto pScript = std::make_unique<sys::KeyScript>();
  std::string strWhy;
  if (!pScript->Parse(strText, strWhy)) {
    pLog->Log50("QtShell_Game", "The key script '%s' cannot be used: %s", sys::AbsoluteHostPath(pszHostPath).c_str(),
                strWhy.c_str());
    return nullptr;
  }
  if (pScript->IsOnProgramClock())
    pLog->Log20("QtShell_Game", "Key script '%s': %u changes, given at their ticks of the program (front end and match)",
                sys::AbsoluteHostPath(pszHostPath).c_str(), static_cast<uint32_t>(pScript->GetUiChanges().size()));
  else
    pLog->Log20("QtShell_Game",
                "Key script '%s': %u changes, given at their ticks of the %s, and %u at the front end's UI frames",
                sys::AbsoluteHostPath(pszHostPath).c_str(), static_cast<uint32_t>(pScript->GetChanges().size()),
                pszTicks, static_cast<uint32_t>(pScript->GetUiChanges().size()));
  return pScript;
}

// The match's script's Print Screen presses in the match (counted down as
// they are given).
uint32_t CountPrintScreens(const sys::KeyScript& script) {
  uint32_t uPresses = 0;
  for (const sys::ScriptedKey& change : script.GetChanges())
    if (change.eKind == sys::ScriptedKey::kKey && change.uKey == sys::key::kPrintScreen && change.bPressed) ++uPresses;
  return uPresses;
}
}  // namespace

bool QtShell_Game::LoadKeyScript(const char* pszHostPath) {
  std::unique_ptr<sys::KeyScript> pScript = ReadKeyScript(pszHostPath, "match");
  if (!pScript) return false;
  m_uScriptedShotsLeft = CountPrintScreens(*pScript);
  m_pKeyScript = std::move(pScript);
  return true;
}

bool QtShell_Game::LoadFrontEndKeyScript(const char* pszHostPath) {
  m_pFrontEndKeyScript = ReadKeyScript(pszHostPath, "front end");
  return m_pFrontEndKeyScript != nullptr;
}

bool QtShell_Game::HasNamedShotsToCome() const {
  if (!m_PendingShots.empty()) return true;
  uint32_t uTick = 0;
  for (const sys::KeyScript* pScript : {m_pKeyScript.get(), m_pFrontEndKeyScript.get()})
    if (pScript && (pScript->GetNextShotTick(true, uTick) || pScript->GetNextShotTick(false, uTick))) return true;
  return false;
}

bool QtShell_Game::HasNamedShots() const {
  for (const sys::KeyScript* pScript : {m_pKeyScript.get(), m_pFrontEndKeyScript.get()})
    if (pScript && pScript->GetShotCount() > 0) return true;
  return false;
}

namespace {
// Whether the flow's top scene is the one of that name, loaded and taking
// input (the start screen only once its clip has played).
bool IsFlowSceneShown(const std::string& strName) {
  const cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
  return pTop != nullptr && pTop->IsLoaded() && strName == pTop->GetName() &&
         UICB_Scene_SplashScreen::TakesInput(*pTop);
}
// Whether the running online session's lobby holds that many players.
bool LobbyHolds(uint32_t uPlayers) {
  const NetSetup* pNet = NetSetup::GetInstance();
  return pNet != nullptr && NetSetup::IsSessionActive() && pNet->GetNumLobbyPlayers() >= uPlayers;
}
}  // namespace

void QtShell_Game::TakeDueUiLines(sys::KeyScript& script, uint32_t uFrame, std::vector<sys::ScriptedKey>& rDue,
                                  size_t& rWaitsTold) {
  const char* pszClock = script.IsOnProgramClock() ? "program" : "front end";
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  script.TakeDueUi(uFrame, rDue);
  while (const std::string* pScene = script.GetDueWait(uFrame)) {
    const uint32_t uPlayers = script.GetDueLobbyPlayers(uFrame);
    if (uPlayers != 0 ? !LobbyHolds(uPlayers) : !IsFlowSceneShown(*pScene)) {
      if (rWaitsTold <= script.GetWaitsMet()) {
        if (uPlayers != 0)
          pLog->Log20("QtShell_Game", "Key script: from tick %u of the %s it waits for %u players in the lobby", uFrame,
                      pszClock, uPlayers);
        else
          pLog->Log20("QtShell_Game", "Key script: from tick %u of the %s it waits for the scene \"%s\"", uFrame,
                      pszClock, pScene->c_str());
        rWaitsTold = script.GetWaitsMet() + 1;
      }
      return;
    }
    if (uPlayers != 0)
      pLog->Log20("QtShell_Game",
                  "Key script: the lobby holds %u players at tick %u of the %s; the lines after its wait count from "
                  "there",
                  uPlayers, uFrame, pszClock);
    else
      pLog->Log20("QtShell_Game",
                  "Key script: the scene \"%s\" is shown at tick %u of the %s; the lines after its wait count from there",
                  pScene->c_str(), uFrame, pszClock);
    script.MeetWait(uFrame);
    rWaitsTold = script.GetWaitsMet();
    script.TakeDueUi(uFrame, rDue);
  }
}

void QtShell_Game::DeliverFrontEnd(const sys::KeyScript& script, std::vector<sys::ScriptedKey>& rDue,
                                   std::vector<sys::ScriptedKey>& rHeldOver, uint32_t uTick) {
  const char* pszClock = script.IsOnProgramClock() ? "program" : "front end";
  // A frame may hold many ticks, and the menus read the keys between frames.
  std::vector<uint8_t> pressed;
  for (const sys::ScriptedKey& change : rDue) {
    if (change.eKind == sys::ScriptedKey::kKey) {
      if (!change.bPressed && std::find(pressed.begin(), pressed.end(), change.uKey) != pressed.end()) {
        rHeldOver.push_back(change);
        continue;
      }
      if (change.bPressed) pressed.push_back(change.uKey);
    }
    if (change.eKind == sys::ScriptedKey::kShot)
      AskScriptedShot(script.GetShotFileName(change), pszClock, uTick);
    else
      Deliver(change, pszClock, uTick);
  }
}

void QtShell_Game::AskScriptedShot(const std::string& strFile, const char* pszClock, uint32_t uTick) {
  QtShell_Logging::GetInstance()->Log20("QtShell_Game", "Key script: shot %s at tick %u of the %s", strFile.c_str(),
                                        uTick, pszClock);
  m_PendingShots.push_back(strFile);
}

void QtShell_Game::TakePendingShots() {
  for (const std::string& strFile : m_PendingShots) {
    m_Screenshots.Take(m_pGameApp, strFile.c_str());
  }
  m_PendingShots.clear();
}

void QtShell_Game::FeedScriptedKeys() {
  const GameState* pFrontEndState = GameState::GetInstance();
  const uint32_t uUiFrame = gRFlowSystem.GetUpdateCount();
  if (m_pFrontEndKeyScript && !m_pFrontEndKeyScript->IsDone() && pFrontEndState != nullptr &&
      !pFrontEndState->IsCurrentState(kGameState_InMatch)) {
    std::vector<sys::ScriptedKey> due;
    due.swap(m_FrontEndKeysHeldOver);
    m_pFrontEndKeyScript->TakeDue(uUiFrame, due);
    TakeDueUiLines(*m_pFrontEndKeyScript, uUiFrame, due, m_uFrontEndWaitsTold);
    DeliverFrontEnd(*m_pFrontEndKeyScript, due, m_FrontEndKeysHeldOver, uUiFrame);
  }
  if (m_pKeyScript && (!m_pKeyScript->IsUiDone() || !m_UiKeysHeldOver.empty())) {
    std::vector<sys::ScriptedKey> due;
    due.swap(m_UiKeysHeldOver);
    TakeDueUiLines(*m_pKeyScript, uUiFrame, due, m_uUiWaitsTold);
    DeliverFrontEnd(*m_pKeyScript, due, m_UiKeysHeldOver, uUiFrame);
  }
  FeedScriptedMatchKeys();
}

namespace {
// The game whose match lines go out between ticks, and the task manager's
// own step after a tick, which runs first.
QtShell_Game* g_pBetweenTicksGame = nullptr;
void (*g_pfnTickStepBefore)(void* pContext, float fLogicClock) = nullptr;
}  // namespace

void QtShell_Game::DeliverMatchLinesBetweenTicks() {
  TaskManager* pManager = TaskManager::GetInstance();
  if (!pManager || !m_pKeyScript || g_pBetweenTicksGame != nullptr) return;
  TaskManagerHooks hooks = pManager->GetHooks();
  g_pfnTickStepBefore = hooks.pfnLogicalDisplayTick;
  hooks.pfnLogicalDisplayTick = &QtShell_Game::AfterLogicTick;
  pManager->SetHooks(hooks);
  g_pBetweenTicksGame = this;
}

void QtShell_Game::StopDeliveringBetweenTicks() {
  if (g_pBetweenTicksGame != this) return;
  if (TaskManager* pManager = TaskManager::GetInstance()) {
    TaskManagerHooks hooks = pManager->GetHooks();
    hooks.pfnLogicalDisplayTick = g_pfnTickStepBefore;
    pManager->SetHooks(hooks);
  }
  g_pBetweenTicksGame = nullptr;
  g_pfnTickStepBefore = nullptr;
}

void QtShell_Game::AfterLogicTick(void* pContext, float fLogicClock) {
  if (g_pfnTickStepBefore) g_pfnTickStepBefore(pContext, fLogicClock);
  // A frame of one tick polls the input between the lines and the tick they
  // name, and its pointer update hands the mouse's motion to the tick; a
  // tick inside a frame gets the same poll, or a move would wait for the
  // next frame's (the poll after a frame's last tick, and the frame's own
  // after it, give the motion to the next tick once).
  if (g_pBetweenTicksGame && g_pBetweenTicksGame->FeedScriptedMatchKeys())
    if (InputService* pInput = InputService::GetInstance()) pInput->Poll(fLogicClock);
}

bool QtShell_Game::FeedScriptedMatchKeys() {
  if (!m_pKeyScript || m_pKeyScript->IsMatchDone()) return false;
  const GameState* pState = GameState::GetInstance();
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pState == nullptr || pTaskMan == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  // A paused match keeps its script going: its ticks count the paused steps.
  const uint32_t uTick = pTaskMan->GetStepsWithPauses();
  std::vector<sys::ScriptedKey> due;
  m_pKeyScript->TakeDue(uTick, due);
  bool bMoved = false;
  for (const sys::ScriptedKey& change : due) {
    if (change.eKind == sys::ScriptedKey::kShot) {
      AskScriptedShot(m_pKeyScript->GetShotFileName(change), "match", uTick);
      continue;
    }
    Deliver(change, "match", uTick);
    bMoved = bMoved || change.eKind == sys::ScriptedKey::kMouseMove;
    if (change.eKind == sys::ScriptedKey::kKey && change.uKey == sys::key::kPrintScreen && change.bPressed &&
        m_uScriptedShotsLeft > 0)
      --m_uScriptedShotsLeft;
  }
  return bMoved;
}

namespace {
// The game window of a run that has one, for the mouse's Qt events.
QtSystem_Window* ScriptedMouseWindow() {
  QtShell_App* pShell = QtShell_App::PeekInstance();
  if (!pShell || pShell->IsHeadless()) return nullptr;
  return dynamic_cast<QtSystem_Window*>(pShell->GetGameWindow());
}

// A mouse change as the game window's own Qt event: the button or wheel at
// the pointer's place, or the pointer moved. False when the change is the
// mouse source's to take (no window, or relative motion).
bool SendToGameWindow(const sys::ScriptedKey& change) {
  QtSystem_Window* pWindow = ScriptedMouseWindow();
  if (!pWindow) return false;
  if (change.eKind == sys::ScriptedKey::kMouseMove) {
    if (!QtSystem_Window::IsPointerMode()) return false;
    QCursor::setPos(QCursor::pos() + QPoint(change.iX, change.iY));
    return true;
  }
  const QPointF global = QCursor::pos();
  const QPointF local = pWindow->mapFromGlobal(QCursor::pos());
  if (change.eKind == sys::ScriptedKey::kMouseWheel) {
    QWheelEvent event(local, global, QPoint(), QPoint(0, change.iY), QGuiApplication::mouseButtons(),
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pWindow, &event);
    return true;
  }
  static constexpr Qt::MouseButton kButtons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
  const Qt::MouseButton button = kButtons[change.uKey < 3 ? change.uKey : 0];
  static Qt::MouseButtons s_held;
  s_held = change.bPressed ? (s_held | button) : (s_held & ~button);
  QMouseEvent event(change.bPressed ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, local, local, global,
                    button, s_held, Qt::NoModifier);
  QCoreApplication::sendEvent(pWindow, &event);
  return true;
}

// A run without a window's pointer (off screen) moves a pointer of the
// script's own as a window's run moves the X pointer: from the middle of
// the game display, in its pixels (y down), kept on it, and the place is
// given to the mouse as the window's reading of its pointer gives it
// (y measured up from the bottom edge). False when there is a window, or
// no display size to measure in.
bool MoveScriptedPointer(const sys::ScriptedKey& change) {
  QtShell_App* pShell = QtShell_App::PeekInstance();
  if (!pShell || !pShell->IsHeadless()) return false;
  const RawInputTranslator::Sizes sizes = QtSystem_Window::PointerSizes();
  const int iWidth = static_cast<int>(sizes.fDisplayWidth), iHeight = static_cast<int>(sizes.fDisplayHeight);
  if (iWidth <= 0 || iHeight <= 0) return false;
  static bool s_bPlaced = false;
  static int s_iX = 0, s_iY = 0;
  if (!s_bPlaced) {
    s_iX = iWidth / 2;
    s_iY = iHeight / 2;
    s_bPlaced = true;
  }
  s_iX = std::clamp(s_iX + change.iX, 0, iWidth - 1);
  s_iY = std::clamp(s_iY + change.iY, 0, iHeight - 1);
  sys::MouseSource::System().Push(
      sys::HostMouseEvent{static_cast<float>(s_iX), static_cast<float>(iHeight - s_iY), 0, false, true});
  return true;
}
}  // namespace

void QtShell_Game::Deliver(const sys::ScriptedKey& change, const char* pszClock, uint32_t uTick) {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  // The program's clock runs in the match too, where its changes take the
  // match's road.
  uint32_t uMatchTick = 0;
  const bool bMatch = std::strcmp(pszClock, "match") == 0 ||
                      (std::strcmp(pszClock, "program") == 0 && GetMatchTick(uMatchTick));
  static constexpr const char* kMouseButtons[] = {"left", "right", "middle"};
  switch (change.eKind) {
    case sys::ScriptedKey::kKey:
      pLog->Log20("QtShell_Game", "Key script: key %u %s at tick %u of the %s", static_cast<uint32_t>(change.uKey),
                  change.bPressed ? "down" : "up", uTick, pszClock);
      sys::KeyboardSource::System().OnKey(change.uKey, change.bPressed);
      return;
    case sys::ScriptedKey::kMouseButton:
    case sys::ScriptedKey::kMouseWheel:
    case sys::ScriptedKey::kMouseMove: {
      if (change.eKind == sys::ScriptedKey::kMouseButton)
        pLog->Log20("QtShell_Game", "Key script: mouse %s %s at tick %u of the %s",
                    kMouseButtons[change.uKey < 3 ? change.uKey : 0], change.bPressed ? "down" : "up", uTick, pszClock);
      else
        pLog->Log20("QtShell_Game", "Key script: mouse %s %d %d at tick %u of the %s",
                    change.eKind == sys::ScriptedKey::kMouseWheel ? "wheel" : "move", change.iX, change.iY, uTick,
                    pszClock);
      // Before the match the window's own events carry the mouse to the
      // pointer the front end reads; off screen the script's own pointer
      // takes the X pointer's part. In the match, as without a window, the
      // mouse takes the road of the window's events from the system mouse
      // on, at the tick the line names, so that a run in a window plays as
      // the same run off screen: a move is the mouse's motion as the window
      // reads it, y up (a move down the screen is a negative one).
      if (!bMatch && SendToGameWindow(change)) return;
      if (!bMatch && change.eKind == sys::ScriptedKey::kMouseMove && MoveScriptedPointer(change)) return;
      const bool bWheel = change.eKind == sys::ScriptedKey::kMouseWheel;
      sys::HostMouseEvent event{static_cast<float>(change.iX),
                                static_cast<float>(bWheel ? change.iY : -change.iY), bWheel ? 2 : 1, false,
                                true};
      if (change.eKind == sys::ScriptedKey::kMouseButton)
        event = sys::HostMouseEvent{0.0f, 0.0f, static_cast<int32_t>(change.uKey), change.bPressed, false};
      sys::MouseSource::System().Push(event);
      return;
    }
    case sys::ScriptedKey::kQuit:
      // The program's own way out, as at the run's time limit.
      pLog->Log20("QtShell_Game", "Key script: quit at tick %u of the %s: asking the game to exit", uTick, pszClock);
      if (m_pGameApp) m_pGameApp->RequestExit();
      return;
    case sys::ScriptedKey::kShot:
      // Asked for by the callers, which know the shot's name.
      return;
    case sys::ScriptedKey::kWait:
      // Met by TakeDueUiLines, never handed out.
      return;
    case sys::ScriptedKey::kPadAttach:
    case sys::ScriptedKey::kPadDetach:
    case sys::ScriptedKey::kPadButton:
    case sys::ScriptedKey::kPadAxis:
      break;
  }
  sys::VirtualPads& pads = sys::VirtualPads::System();
  const uint32_t uPad = change.uPad;
  bool bDone = false;
  std::string strWhy = "the pad is not plugged in";
  switch (change.eKind) {
    case sys::ScriptedKey::kPadAttach:
      bDone = pads.Attach(uPad, strWhy);
      pLog->Log20("QtShell_Game", "Key script: pad %u attach at tick %u of the %s", uPad, uTick, pszClock);
      break;
    case sys::ScriptedKey::kPadDetach:
      bDone = pads.Detach(uPad);
      pLog->Log20("QtShell_Game", "Key script: pad %u detach at tick %u of the %s", uPad, uTick, pszClock);
      break;
    case sys::ScriptedKey::kPadButton:
      bDone = pads.SetButton(uPad, change.uKey, change.bPressed);
      pLog->Log20("QtShell_Game", "Key script: pad %u button %s %s at tick %u of the %s", uPad,
                  sys::kPadButtonNames[change.uKey % sys::kPadButtonCount], change.bPressed ? "down" : "up", uTick,
                  pszClock);
      break;
    default:
      bDone = pads.SetAxis(uPad, change.uKey, change.fValue);
      pLog->Log20("QtShell_Game", "Key script: pad %u axis %s %.3f at tick %u of the %s", uPad,
                  sys::kPadAxisNames[change.uKey % sys::kPadAxisCount], static_cast<double>(change.fValue), uTick,
                  pszClock);
      break;
  }
  if (!bDone) pLog->Log30("QtShell_Game", "Key script: pad %u's change is not made: %s", uPad, strWhy.c_str());
}

namespace {
// The primary screen's size, or 0 x 0 when there is none.
QSize PrimaryScreenSize() {
  const QScreen* pScreen = QGuiApplication::primaryScreen();
  return pScreen != nullptr ? pScreen->geometry().size() : QSize();
}

// The game window that shows the game's display: none in a headless run,
// which draws into the shell's own off-screen display of a fixed size.
QtShell_App* ShellWithGameWindow() {
  QtShell_App* pShell = QtShell_App::PeekInstance();
  return pShell && pShell->GetGameWindow() && !pShell->IsHeadless() ? pShell : nullptr;
}
}  // namespace

void QtShell_Game::BeforeDisplayChange() {
  ZarnHUDMan::ReleaseCapturedPictures();
  QtShell_App* pShell = ShellWithGameWindow();
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (!pShell || !pRenderManager || !pRenderManager->GetCurrentSettings() || !pRenderManager->GetRequestedSettings())
    return;
  // The display to come is made at the size the window will have (the
  // screen's, or the window's own again), so that the reset builds the
  // scene, its surfaces and the screen's effects for that size once; the
  // application's own fields, which the reset sets the cameras up from,
  // say the same.
  QtShell_DisplayToggle& toggle = pShell->GetQebSupport().GetDisplayToggle();
  toggle.NoteDisplayBefore(*pRenderManager->GetCurrentSettings());
  const XDisplaySettings& requested = *pRenderManager->GetRequestedSettings();
  const QSize screen = PrimaryScreenSize();
  const XDisplaySettings target = toggle.Follow(requested, screen.width(), screen.height());
  if (target.iWidth == requested.iWidth && target.iHeight == requested.iHeight) return;
  pRenderManager->SetDisplayMode(&target);
  if (GameApp* pApp = pShell->GetGame().GetGameApp()) {
    pApp->SetWidth(target.iWidth);
    pApp->SetHeight(target.iHeight);
  }
}

void QtShell_Game::FitDisplayRequest(XDisplaySettings& rRequest, const XDisplaySettings& rCurrent) {
  QtShell_App* pShell = ShellWithGameWindow();
  if (!pShell) return;
  QtShell_DisplayToggle& toggle = pShell->GetQebSupport().GetDisplayToggle();
  // A window going full screen is the one to come back to.
  toggle.NoteDisplayBefore(rCurrent);
  // A window of a chosen size keeps it; only a full screen, or a window
  // asked for at the size of the full screen it leaves (the application's
  // own size, which the full screen had set), follow the window.
  const bool bLeavesAtItsSize = rRequest.bFullscreen == 0 && rCurrent.bFullscreen != 0 &&
                                rRequest.iWidth == rCurrent.iWidth && rRequest.iHeight == rCurrent.iHeight;
  if (rRequest.bFullscreen == 0 && !bLeavesAtItsSize) return;
  const QSize screen = PrimaryScreenSize();
  const XDisplaySettings target = toggle.Follow(rRequest, screen.width(), screen.height());
  if (target.iWidth == rRequest.iWidth && target.iHeight == rRequest.iHeight) return;
  QtShell_Logging::GetInstance()->Log20("QtShell_Game", "The display asked for at %d x %d %s is made at %d x %d",
                                        rRequest.iWidth, rRequest.iHeight,
                                        rRequest.bFullscreen ? "full screen" : "as a window", target.iWidth,
                                        target.iHeight);
  rRequest.iWidth = target.iWidth;
  rRequest.iHeight = target.iHeight;
}

void QtShell_Game::FollowDisplayReset(const XDisplaySettings& rCurrent) {
  QtShell_App* pShell = ShellWithGameWindow();
  if (!pShell) return;
  QtShell_DisplayToggle& toggle = pShell->GetQebSupport().GetDisplayToggle();
  // A display of another size than the one before it: the game takes the
  // change as any other (the display, the scene, the cameras, the screen's
  // effects and the UI's viewport), which also hands the settings to the
  // view's next paint. Otherwise only the window's state changes there.
  const bool bResized = rCurrent.iWidth != toggle.GetBeforeWidth() || rCurrent.iHeight != toggle.GetBeforeHeight();
  GameApp* pApp = pShell->GetGame().GetGameApp();
  if (bResized && pApp) {
    pApp->OnDisplaySettingsChanged(rCurrent);
  } else {
    PendingDisplayChange& pending = PendingDisplayChange::GetInstance();
    pending.settings = rCurrent;
    pending.bChanged = true;
  }
  QtShell_Logging::GetInstance()->Log20("QtShell_Game",
                                        "After the display reset the game window is shown %s at %d x %d%s",
                                        rCurrent.bFullscreen ? "full screen" : "as a window", rCurrent.iWidth,
                                        rCurrent.iHeight, bResized ? " (the game's display took that size)" : "");
}

void QtShell_Game::ScheduleFullScreenToggles(const std::vector<uint32_t>& ticks) {
  m_FullScreenToggleTicks = ticks;
  m_uNextToggle = 0;
}

void QtShell_Game::AskDueFullScreenToggles() {
  uint32_t uTick = 0;
  if (m_uNextToggle >= m_FullScreenToggleTicks.size() || !GetMatchTick(uTick)) return;
  if (uTick < m_FullScreenToggleTicks[m_uNextToggle]) return;
  // One toggle a frame, as one key press asks for one: a tick that a frame
  // ran past is asked for at the next frame, and said.
  const uint32_t uListed = m_FullScreenToggleTicks[m_uNextToggle++];
  IXApplication* pApp = QebGetApplication();
  QtShell_Logging::GetInstance()->Log20(
      "QtShell_Game", "Full-screen toggle asked at tick %u of the match (listed for tick %u)%s", uTick, uListed,
      pApp != nullptr ? "" : ": there is no application to ask, nothing happens");
  // The road Alt+Enter takes from the window.
  if (pApp != nullptr) pApp->OnMessage(new Message(kMsgAltEnter));
}

QtShell_Game::FrameDrawing QtShell_Game::NextFrameDrawing() const {
  // Tick or frame shots told to draw only the frames just before them leave
  // the others undrawn, in a window too (until the last shot is taken).
  FrameDrawing drawing;
  // The key scripts' named shots are listed pictures too: their ticks are
  // known ahead. Their Print Screen presses are not.
  const bool bNamedShots = HasNamedShotsToCome();
  const bool bOtherShot =
      m_Screenshots.IsScheduled() || m_uScriptedShotsLeft > 0 || (bNamedShots && m_uDrawnBeforeShots == 0);
  const bool bListedShots = m_Screenshots.HasTickShots() || m_Screenshots.HasFrameShots() || bNamedShots;
  drawing.bOnlyBeforeListedShots = m_uDrawnBeforeShots != 0 && bListedShots && !bOtherShot && !m_bDrawEveryFrame;
  // Told so, the frames after the last listed picture stay undrawn too.
  drawing.bAfterListedShots = m_bUndrawnAfterShots && m_uDrawnBeforeShots != 0 && !bListedShots &&
                              (m_Screenshots.HasListedShots() || HasNamedShots()) && !bOtherShot &&
                              !m_bDrawEveryFrame;
  // Listed shots draw every frame until the last is taken, as a window
  // does: the effects a frame shows are brought up to date by the frames
  // drawn before it. Told otherwise, they draw the frames that run the last
  // ticks up to the next listed one (each frame runs one tick: the frame
  // about to run reaches the tick after the current one; frames before the
  // match are not drawn then), and the last frames up to the next listed
  // frame (the frame about to run is the one after those run so far).
  bool bListedShot = bListedShots;
  if (drawing.bOnlyBeforeListedShots) {
    uint32_t uTick = 0;
    const bool bNearTick = m_Screenshots.HasTickShots() && GetMatchTick(uTick) &&
                           uint64_t{uTick} + m_uDrawnBeforeShots >= m_Screenshots.GetNextTick();
    const bool bNearFrame = m_Screenshots.HasFrameShots() &&
                            uint64_t{m_uRunFrames} + m_uDrawnBeforeShots >= m_Screenshots.GetNextFrame();
    bListedShot = bNearTick || bNearFrame || IsNearNamedShot();
  }
  drawing.bShot = bOtherShot || bListedShot;
  if (drawing.bAfterListedShots) drawing.bOnlyBeforeListedShots = true;
  // A window no one looks at draws only the frames of a picture asked for.
  if (m_bUnseenWindowFrames && !m_bHeadless && !m_bDrawEveryFrame) {
    drawing.bUnseenWindow = true;
    drawing.bOnlyBeforeListedShots = true;
  }
  return drawing;
}

bool QtShell_Game::IsNearNamedShot() const {
  if (!m_PendingShots.empty()) return true;
  uint32_t uMatchTick = 0;
  const bool bInMatch = GetMatchTick(uMatchTick);
  const uint64_t uUiFrame = gRFlowSystem.GetUpdateCount();
  for (const sys::KeyScript* pScript : {m_pKeyScript.get(), m_pFrontEndKeyScript.get()}) {
    if (pScript == nullptr) continue;
    uint32_t uShot = 0;
    if (pScript->GetNextShotTick(true, uShot) && uUiFrame + m_uDrawnBeforeShots >= uShot) return true;
    // The front end's script hands its match-clock lines out by UI frame.
    const bool bUiTimed = pScript == m_pFrontEndKeyScript.get();
    if (pScript->GetNextShotTick(false, uShot) &&
        (bUiTimed ? uUiFrame + m_uDrawnBeforeShots >= uShot
                  : bInMatch && uint64_t{uMatchTick} + m_uDrawnBeforeShots >= uShot))
      return true;
  }
  return false;
}

bool QtShell_Game::IsNextWindowFrameUnseen() const {
  if (!m_bInitialised || !m_pGameApp || m_bHeadless) return false;
  const FrameDrawing drawing = NextFrameDrawing();
  return drawing.bOnlyBeforeListedShots && !drawing.bShot;
}

void QtShell_Game::ChooseFrameDrawing() {
  const FrameDrawing drawing = NextFrameDrawing();
  const bool bOnlyBeforeListedShots = drawing.bOnlyBeforeListedShots;
  if (!m_bHeadless && !bOnlyBeforeListedShots && !m_bWindowFramesUnseen) return;
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  if (pRenderManager == nullptr) return;
  // Chosen before the key script's changes of this frame go in: the frame
  // that presses the last Print Screen is drawn.
  const bool bShot = drawing.bShot;
  if (!m_bHeadless) {
    m_bWindowFramesUnseen = bOnlyBeforeListedShots && !bShot;
    pRenderManager->SetFramesUnseen(m_bWindowFramesUnseen);
  } else {
    pRenderManager->SetFramesUnseen(!(m_bDrawEveryFrame || bShot));
  }
  const int32_t iTell = m_bDrawEveryFrame           ? 2
                        : drawing.bUnseenWindow     ? 5
                        : drawing.bAfterListedShots ? 4
                        : bOnlyBeforeListedShots    ? 3
                        : bShot                     ? 1
                        : m_bHeadless               ? 0
                                                    : -1;
  if (m_iFramesDrawnTold == iTell || iTell < 0) return;
  m_iFramesDrawnTold = iTell;
  static constexpr const char* kTold[] = {
      ("Headless: no one sees the frames: they draw none of the scene script's passes (the land's damage and "
       "collision passes still draw after each logic tick; the texture debug view and a frame capture draw "
       "them)"),
      "Headless: the frames are drawn while a screenshot is to come",
      "Headless: every frame is drawn (/DRAWHEADLESS)"};
  if (iTell == 5)
    QtShell_Logging::GetInstance()->Log20("QtShell_Game",
                                          "No one looks at the window: its frames draw none of the scene "
                                          "script's passes but for a picture asked for "
                                          "(/UNSEENFRAMES)");
  else if (iTell == 4)
    QtShell_Logging::GetInstance()->Log20(
        "QtShell_Game", "The last listed picture is taken: no frame after it is drawn (/UNDRAWNAFTERSHOTS)");
  else if (iTell == 3 && !m_Screenshots.HasTickShots() && !m_Screenshots.HasFrameShots())
    QtShell_Logging::GetInstance()->Log20(
        "QtShell_Game", "Only the frames that run the %u ticks up to each of the key script's shots are drawn (/DRAWNBEFORESHOTS)",
        m_uDrawnBeforeShots);
  else if (iTell == 3 && m_Screenshots.HasTickShots())
    QtShell_Logging::GetInstance()->Log20(
        "QtShell_Game", "Only the frames that run the %u ticks up to each picture of a tick are drawn (/DRAWNBEFORESHOTS)",
        m_uDrawnBeforeShots);
  else if (iTell == 3)
    QtShell_Logging::GetInstance()->Log20(
        "QtShell_Game", "Only the last %u frames up to each picture of a frame are drawn (/DRAWNBEFORESHOTS)",
        m_uDrawnBeforeShots);
  else
    QtShell_Logging::GetInstance()->Log20("QtShell_Game", "%s", kTold[iTell]);
}

namespace {

// Waits until bDone says the work has ended, for at most uWaitMs; false
// when it gave up.
template <typename Done>
bool AwaitWork(const Done& bDone, uint64_t uWaitMs) {
  const uint64_t uGiveUpMs = QebGetTimeMs() + uWaitMs;
  while (!bDone()) {
    if (QebGetTimeMs() >= uGiveUpMs) return false;
    XTThread::Sleep(1);
  }
  return true;
}

// The longest wait for one job of the random landscape's worker.
constexpr uint64_t kGeneratorWaitMs = 120000;

}  // namespace

void QtShell_Game::AwaitBackgroundWorkOnRepeatableFrames() {
  if (!m_bRepeatableFrames) return;
  // What the game waits for on threads of its own (the front end's scene
  // documents read at the start's warning screen, the random landscape's
  // preload of its themes' groups, which the warning screen waits for
  // before it fades out, and its generations; a save written or a profile
  // read by the platform's pump) ends after as many frames as the thread's
  // wall-clock time covers: on repeatable frames the next frame waits for
  // it, so that it ends at the same frame however fast the frames go and
  // however busy the machine is. Work that does not end within the pump's
  // own stop limit is not waited for again.
  const uint64_t uWaitMs = static_cast<uint64_t>(QebPlatform::SwitchMsWin::kStopSeconds * 1000.0f);
  const double dStopSeconds = static_cast<double>(QebPlatform::SwitchMsWin::kStopSeconds);
  if (gRFlowSystem.IsPreloadStarted() && !m_bPreloadNotWaitedFor &&
      !AwaitWork([] { return gRFlowSystem.IsPreloadComplete(); }, uWaitMs)) {
    m_bPreloadNotWaitedFor = true;
    QtShell_Logging::GetInstance()->Log30(
        "QtShell_Game", "The scene preload has not ended in %.0f s: it is no longer waited for",
        dStopSeconds);
  }
  // A generation is a few seconds of one thread's work, more in a
  // sanitized build on a busy machine: it has a longer limit of its own.
  if (WS_System* pWorld = WS_System::PeekInstance(); pWorld && !m_bGeneratorNotWaitedFor) {
    const WS_RandomGenerator& generator = pWorld->GetRandomGenerator();
    if (!AwaitWork([&generator] { return !generator.IsWorkerRunning(); }, kGeneratorWaitMs)) {
      m_bGeneratorNotWaitedFor = true;
      QtShell_Logging::GetInstance()->Log30(
          "QtShell_Game",
          "The random landscape's worker has not ended its job in %.0f s: it is no longer waited for",
          static_cast<double>(kGeneratorWaitMs) / 1000.0);
    }
  }
  if (m_bPumpNotWaitedFor) return;
  const QebPlatform::Matron matron = Platform::GetMatron();
  if (!AwaitWork([&matron] { return matron.IsWorkDone(); }, uWaitMs)) {
    m_bPumpNotWaitedFor = true;
    QtShell_Logging::GetInstance()->Log30(
        "QtShell_Game",
        "The platform's pump has not answered for %.0f s: its answers are no longer waited for",
        dStopSeconds);
  }
}

bool QtShell_Game::Frame() {
  if (!m_bInitialised || !m_pGameApp) return true;
  AwaitBackgroundWorkOnRepeatableFrames();
  ChooseFrameDrawing();
  FeedScriptedKeys();
  AskDueFullScreenToggles();
  QtShell_App* pShell = QtShell_App::PeekInstance();
  if (pShell) {
    if (auto* pWindow = dynamic_cast<QtSystem_Window*>(pShell->GetMainWindow())) pWindow->UpdateMouse();
  }
  const bool bResult = m_pGameApp->Step();
  if (!m_pGameApp->GetFatalErrorText().IsEmpty()) {
    QtShell_Logging::GetInstance()->Log50("QtShell_Game", "%s", m_pGameApp->GetFatalErrorText().c_str());
    if (pShell && pShell->CanShowDialogs()) {
      QMessageBox box(QMessageBox::Warning, QStringLiteral("Zarns"),
                      QString::fromUtf8(m_pGameApp->GetFatalErrorText().c_str()));
      box.exec();
    }
    m_pGameApp->RequestQuit();
    return false;
  }
  m_Screenshots.AfterFrame(m_pGameApp);
  if (!m_PendingShots.empty()) TakePendingShots();
  ++m_uRunFrames;
  if (m_Screenshots.HasFrameShots()) m_Screenshots.AfterRunFrame(m_pGameApp, m_uRunFrames);
  if (m_Screenshots.HasTickShots()) {
    uint32_t uTick = 0;
    if (GetMatchTick(uTick)) m_Screenshots.AfterMatchFrame(m_pGameApp, uTick);
  }
  if (m_bQuitAfterShots && !m_Screenshots.HasTickShots() && !m_Screenshots.HasFrameShots() && !HasNamedShotsToCome()) {
    m_bQuitAfterShots = false;
    QtShell_Logging::GetInstance()->Log20(
        "QtShell_Game", "The last listed picture is written, at frame %u of the run: asking the game to exit (/QUITAFTERSHOTS)",
        m_uRunFrames);
    m_pGameApp->RequestExit();
  }
  return bResult;
}

void QtShell_Game::SetQuitAfterShots(bool bQuit) {
  m_bQuitAfterShots = false;
  if (!bQuit) return;
  if (!m_Screenshots.HasListedShots() && !HasNamedShots()) {
    QtShell_Logging::GetInstance()->Log30(
        "QtShell_Game", "/QUITAFTERSHOTS is ignored: the run lists no picture (/SCREENSHOTTICKS:, /SCREENSHOTFRAMES: or "
                        "a key script's shot) to quit after");
    return;
  }
  m_bQuitAfterShots = true;
}

bool QtShell_Game::GetMatchTick(uint32_t& rTick) {
  const GameState* pState = GameState::GetInstance();
  const TaskMan* pTaskMan = TaskMan::GetInstance();
  if (pState == nullptr || pTaskMan == nullptr || !pState->IsCurrentState(kGameState_InMatch)) return false;
  rTick = pTaskMan->GetStepsWithPauses();
  return true;
}

void QtShell_Game::Shutdown() {
  StopDeliveringBetweenTicks();
  if (!m_pGameApp) return;
  WS_BakeGpu::SetBakesDraw(false);
  // The world's drawn objects go while the render context is there.
  if (WS_RenderData::IsDrawingEnabled()) {
    WS_RenderData::Get().Release();
    WS_RenderData::SetDrawingEnabled(false);
    XOglDrawAction::SetProgramFinder(nullptr);
    XOglDrawAction::SetTextureFinder(nullptr);
  }
  // The front end's engine objects go while their managers are there.
  cVI2_2DQeb::ReleaseAllEngineObjects();
  if (m_bInitialised) m_pGameApp->ShutdownApp();
  // The script's pads are unplugged while SDL is still there.
  sys::VirtualPads::System().DetachAll();
  delete m_pGameApp;
  m_pGameApp = nullptr;
  m_UI.Shutdown();
  if (GameFlow::GetAction(GameFlow::kAction_LoadBundle) == &LoadBundleAction)
    GameFlow::SetAction(GameFlow::kAction_LoadBundle, nullptr);
  if (GameFlow::GetAction(GameFlow::kAction_UnloadBundle) == &UnloadBundleAction)
    GameFlow::SetAction(GameFlow::kAction_UnloadBundle, nullptr);
  if (ES_System* pScripts = ES_System::PeekInstance()) pScripts->Shutdown();
  if (WSRM_System* pResources = WSRM_System::PeekInstance()) pResources->Shutdown();
  if (WS_System* pWorld = WS_System::PeekInstance()) pWorld->Shutdown();
  WS_SetReportCallback(nullptr);
  m_bInitialised = false;
  GameApp::SetDesktopModeQuery(nullptr);
  GameApp::SetDisplayRequestFit(nullptr);
  QtShell_DesktopLinks::Uninstall();
  GameApp::SetLogSink(nullptr);
}

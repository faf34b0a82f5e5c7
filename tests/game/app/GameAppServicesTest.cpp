// The services GameApp::Init starts beside the task tree: the WAD archives
// in the storage search, the game job pool, the online platform and the
// lobby it is handed, the scene-script and shadow managers, the HTTP
// manager from its configuration and the event system; and their shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/eventsystem/ES_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/app/TaskMan.h"
#include "game/netplay/Platform.h"
#include "game/render/OglGameRenderEventHandler.h"
#include "game/render/SceneScriptMan.h"
#include "game/render/ShadowMan.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/XFile.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xsogl/XResourceCreationRegistry.h"
#include "qeb/xwad/XWadSystem.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/qeb/qebhelp/AppTestSupport.h"

namespace {

class GameAppServicesTest : public GameAppFixture {
 protected:
  static void SetUpTestSuite() {
    apptest::RegisterClassesOnce();
    QebClassManager::RegisterClass(&XWadSystem::c_class);
    QebClassManager::RegisterClass(&SceneScriptMan::c_class);
    QebClassManager::RegisterClass(&ShadowMan::c_class);
    QebClassManager::Start();
  }

  void SetUp() override {
    PrepareRoot("gameappservices");
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", "GameOptions = { }\n");
    apptest::WriteFile(m_strRoot + "/Default.cfg", "/W:800 /H:600\n");
    apptest::WriteFile(m_strRoot + "/Scripts/SceneScript.xss", "// passes and layers\n");
    apptest::WriteFile(m_strRoot + "/Platform.txt", "Platform = { }\n");
    apptest::WriteFile(
        m_strRoot + "/HttpConfig.txt",
        "HttpConfig = {\n  ClientId = \"\";\n  Servers = { Game = \"https://game.example.invalid/\"; "
        "}\n}\n");
    ES_System::DestroyInstance();
  }
  void TearDown() override {
    GameAppFixture::TearDown();
    ES_System::DestroyInstance();
  }
};

}  // namespace

TEST_F(GameAppServicesTest, StartUpHandsOverTheJobPoolAndTheServicesAndShutdownTakesThemBack) {
  ASSERT_EQ(StartApp(""), 0);

  // The job pool: one worker per hardware thread, run by the game's tick.
  EXPECT_TRUE(GameJobPool::IsInstalled());
  const uint32_t uThreads = std::max(1u, std::thread::hardware_concurrency());
  EXPECT_EQ(GameJobPool::GetWorkerCount(), std::min(uThreads, 64u));

  // The online platform read its configuration and found no platform core.
  EXPECT_NE(Platform::GetConfig(), nullptr);
  EXPECT_TRUE(Platform::IsOffline());
  EXPECT_EQ(Platform::GetLaunchLobbyId(), 0u);

  // The game task manager's logic tick pumps the platform first of all.
  const uint32_t uLogicPumps = Platform::GetLogicPumpCount();
  const uint32_t uPumps = Platform::GetPumpCount();
  m_pApp->GetGameTaskMan()->LogicalUpdate(1.0f / 60.0f);
  EXPECT_EQ(Platform::GetLogicPumpCount(), uLogicPumps + 1);
  EXPECT_EQ(Platform::GetPumpCount(), uPumps + 1);

  // The scene-script and shadow managers run under the engine's root task;
  // the scene script was read.
  SceneScriptMan* pScenes = SceneScriptMan::GetInstance();
  ShadowMan* pShadows = ShadowMan::GetInstance();
  ASSERT_NE(pScenes, nullptr);
  ASSERT_NE(pShadows, nullptr);
  EXPECT_EQ(m_pApp->GetTaskManager()->GetTask(pScenes->GetTaskId()), pScenes);
  EXPECT_EQ(m_pApp->GetTaskManager()->GetTask(pShadows->GetTaskId()), pShadows);
  EXPECT_EQ(pScenes->GetScriptSize(), std::string("// passes and layers\n").size());
  // In start-up order: the scene scripts, the shadows, then the game's own
  // task manager.
  ASSERT_NE(m_pApp->GetGameTaskMan(), nullptr);
  EXPECT_LT(pScenes->GetCreationSerial(), pShadows->GetCreationSerial());
  EXPECT_LT(pShadows->GetCreationSerial(), m_pApp->GetGameTaskMan()->GetCreationSerial());

  // The HTTP manager was made from its file and knows its servers.
  IXHttpManager* pHttp = m_pApp->GetHttpManager();
  ASSERT_NE(pHttp, nullptr);
  ASSERT_EQ(pHttp->GetClass(), &XHttpManager::c_class);
  XString strUrl;
  EXPECT_EQ(static_cast<XHttpManager*>(pHttp)->GetServerUrl("Game", strUrl), 0);
  EXPECT_STREQ(strUrl.c_str(), "https://game.example.invalid/");

  // The event system runs.
  ASSERT_NE(ES_System::PeekInstance(), nullptr);
  EXPECT_TRUE(ES_System::PeekInstance()->IsInitialised());

  // A name that no folder holds is asked of the WAD archives last.
  IXUnknown* pObject = Qebmo::GetInstance()->GetObject(CLSID_XWadSystem);
  ASSERT_NE(pObject, nullptr);
  void* pOut = nullptr;
  ASSERT_GE(pObject->QueryInterface(IID_IXWadSystem, &pOut), 0);
  auto* pWad = static_cast<XWadSystem*>(static_cast<IXWadSystem*>(pOut));
  const uint32_t uLookups = pWad->GetLookupCount();
  XFile file;
  EXPECT_LT(file.Open("data:/NoSuchFile.bin", kOpen_Read | kOpen_NoFileEvent), 0);
  EXPECT_EQ(pWad->GetLookupCount(), uLookups + 1);
  pWad->Release();

  m_pApp->ShutdownApp();
  EXPECT_FALSE(GameJobPool::IsInstalled());
  // A task manager ticking after the shutdown no longer pumps the platform.
  {
    QebPtr<TaskMan> pLateTicks = new TaskMan;
    const uint32_t uPumpsAfter = Platform::GetPumpCount();
    pLateTicks->LogicalUpdate(1.0f / 60.0f);
    EXPECT_EQ(Platform::GetPumpCount(), uPumpsAfter);
  }
  EXPECT_TRUE(Platform::IsPumpIdle());
  EXPECT_EQ(Platform::GetConfig(), nullptr);
  EXPECT_EQ(SceneScriptMan::GetInstance(), nullptr);
  EXPECT_EQ(ShadowMan::GetInstance(), nullptr);
}

TEST_F(GameAppServicesTest, TheLobbyOfTheCommandLineIsHandedToThePlatformAfterItStarts) {
  // Handed before the platform start, the lobby would be cleared by it.
  struct Case {
    const char* pszCommandLine;
    uint64_t uLobby;
  } const kCases[] = {
      {"+connect_lobby 109775240951347235", 109775240951347235ull},
      {"/W:700 +connect_lobby 42", 42u},
      {"/W:700", 0u},
  };
  for (const Case& c : kCases) {
    Platform::SetLaunchLobbyId(7);  // left from an earlier run
    ASSERT_EQ(StartApp(c.pszCommandLine), 0) << c.pszCommandLine;
    EXPECT_EQ(m_pApp->GetLobbyId(), c.uLobby) << c.pszCommandLine;
    EXPECT_EQ(Platform::GetLaunchLobbyId(), c.uLobby) << c.pszCommandLine;
    StopApp();
  }
}

TEST_F(GameAppServicesTest, MissingServiceFilesAreReportedAndStartUpGoesOn) {
  std::filesystem::remove(m_strRoot + "/HttpConfig.txt");
  std::filesystem::remove(m_strRoot + "/Platform.txt");
  std::filesystem::remove(m_strRoot + "/Scripts/SceneScript.xss");
  QebAssertCapture asserts;
  ASSERT_EQ(StartApp(""), 0);
  EXPECT_TRUE(asserts.HasExpression("g_Config != 0"));
  EXPECT_TRUE(asserts.HasExpression("pHttpConfig != NULL"));
  EXPECT_TRUE(asserts.HasExpression("Scene script file could not be found"));
  EXPECT_TRUE(Logged("bootScripts:/HttpConfig.txt could not be read"));
  EXPECT_EQ(m_pApp->GetHttpManager(), nullptr);
  EXPECT_EQ(Platform::GetConfig(), nullptr);
  ASSERT_NE(SceneScriptMan::GetInstance(), nullptr);
  EXPECT_EQ(SceneScriptMan::GetInstance()->GetScriptSize(), 0u);
  // None of them is a missing game file that would end the game.
  EXPECT_TRUE(m_pApp->GetFatalErrorText().IsEmpty()) << m_pApp->GetFatalErrorText().c_str();
  // The rest of start-up ran: the game's task tree and the event system.
  EXPECT_NE(m_pApp->GetGameTaskMan(), nullptr);
  EXPECT_TRUE(ES_System::PeekInstance()->IsInitialised());
}

TEST_F(GameAppServicesTest, TheEditorModeLeavesThePlatformRunningAtShutdown) {
  ASSERT_EQ(StartApp(""), 0);
  m_pApp->SetEditorMode(true);
  m_pApp->ShutdownApp();
  EXPECT_NE(Platform::GetConfig(), nullptr);  // not shut down
  Platform::Shutdown();
}

TEST_F(GameAppServicesTest, ADisplayResetReloadsTheSceneScriptAndKeepsTheMainCamerasView) {
  ASSERT_EQ(StartApp(""), 0);
  OglGameRenderEventHandler* pHandler = m_pApp->GetGameRenderEventHandler();
  ASSERT_NE(pHandler, nullptr);
  SceneScriptMan* pScenes = SceneScriptMan::GetInstance();
  ASSERT_NE(pScenes, nullptr);
  const uint32_t uLoads = pScenes->GetLoadCount();

  auto* pCamera = static_cast<XCamera*>(m_pApp->GetCamera());
  ASSERT_NE(pCamera, nullptr);
  pCamera->SetPosition(XVector3f{120.0f, -40.0f, 900.0f});
  pCamera->SetLookAt(XVector3f{120.0f, -40.0f, 0.0f});
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  ASSERT_NE(pRenderManager, nullptr);
  const size_t uBinds = pRenderManager->GetLayerBindLog().size();
  pRenderManager->ResetDisplay();

  EXPECT_EQ(pHandler->GetResetCount(), 1u);
  EXPECT_EQ(pScenes->GetLoadCount(), uLoads + 1);
  // The cameras were bound to their layers again; the main one kept its view.
  EXPECT_GT(pRenderManager->GetLayerBindLog().size(), uBinds);
  EXPECT_EQ(pCamera->GetPosition().x, 120.0f);
  EXPECT_EQ(pCamera->GetPosition().z, 900.0f);
  EXPECT_EQ(pCamera->GetLookAt().y, -40.0f);

  // Shutdown takes the handler off the render manager.
  const uint32_t uHandlers = pRenderManager->GetRenderEventHandlerCount();
  m_pApp->ShutdownApp();
  EXPECT_LT(pRenderManager->GetRenderEventHandlerCount(), uHandlers);
  EXPECT_EQ(m_pApp->GetGameRenderEventHandler(), nullptr);
}

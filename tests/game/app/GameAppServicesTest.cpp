// The services GameApp::Init starts beside the task tree: the WAD archives
// in the storage search, the game job pool, the online platform and the
// lobby it is handed, the scene-script and shadow managers, the HTTP
// manager from its configuration and the event system; and their shutdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_System.h"
#include "common/worldsystem/WS_ShaderProgram.h"
#include "common/worldsystem/WS_System.h"
#include "game/app/GameApp.h"
#include "game/app/GameEventDebugText.h"
#include "game/app/GameJobPool.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/app/LoadingHooks.h"
#include "game/equipment/ExplosionMan.h"
#include "game/frontend/CNUI_GameTypeManagement.h"
#include "game/frontend/FeCamera.h"
#include "game/gui/GameGuiResources.h"
#include "game/gui/GuiScreen.h"
#include "game/input/UserMan.h"
#include "game/netplay/NetGame.h"
#include "game/netplay/Platform.h"
#include "game/render/AntiAliasing.h"
#include "game/render/DeferredRenderer.h"
#include "game/render/OglGameRenderEventHandler.h"
#include "game/render/PostProcessor.h"
#include "game/render/SceneScriptMan.h"
#include "game/render/ShadowMan.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/stream/XFile.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xctr/XFieldDescriptor.h"
#include "qeb/xctr/XMFImpl.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xrm/SceneLayer.h"
#include "qeb/xrm/ScenePass.h"
#include "qeb/xrm/SceneScript.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XNode.h"
#include "qeb/xs/XSActionMethods.h"
#include "qeb/xapp/Message.h"
#include "qeb/xs/XImage.h"
#include "qeb/xs/XTextureStage.h"
#include "qeb/xsogl/XGLContextBase.h"
#include "qeb/xsogl/XOglContext.h"
#include "qeb/xsogl/XGLWindows.h"
#include "qeb/xsogl/XPrimitiveCapture.h"
#include "qeb/xsogl/XPrimitiveSystem.h"
#include "qeb/xsogl/XResourceCreationRegistry.h"
#include "qeb/xsound/XAudioLoadingCallback.h"
#include "qeb/xwad/XWadSystem.h"
#include "tests/common/eventsystem/ES_TestFunctions.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "tests/qeb/qebhelp/AppTestSupport.h"
#include "tests/support/TestSceneScript.h"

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
  // The game's own scene script in place of the fixture's empty one.
  void UseGameSceneScript() {
    const std::string strText = test_support::ProgramSceneScriptText();
    ASSERT_FALSE(strText.empty());
    apptest::WriteFile(m_strRoot + "/Scripts/SceneScript.xss", strText);
  }
  // The application started on the game's scene script, with what a
  // display-reset test looks at; skipped where there is no render context.
  struct ResetRig {
    XOpenGLRenderManager* pRenderManager = nullptr;
    XOglContext* pContext = nullptr;
    OglGameRenderEventHandler* pHandler = nullptr;
    SceneScriptMan* pScenes = nullptr;
    uint32_t uLoads = 0;
    uint32_t uResets = 0;
  };
  void StartForResets(ResetRig& rig) {
    UseGameSceneScript();
    ASSERT_EQ(StartApp(""), 0);
    rig.pRenderManager = QebGetOpenGLRenderManager();
    ASSERT_NE(rig.pRenderManager, nullptr);
    rig.pContext = rig.pRenderManager->GetContext();
    if (!rig.pContext) GTEST_SKIP() << "no render context here";
    rig.pHandler = m_pApp->GetGameRenderEventHandler();
    ASSERT_NE(rig.pHandler, nullptr);
    rig.pScenes = SceneScriptMan::GetInstance();
    ASSERT_NE(rig.pScenes, nullptr);
    rig.uLoads = rig.pScenes->GetLoadCount();
    rig.uResets = rig.pHandler->GetResetCount();
  }
};

}  // namespace

TEST_F(GameAppServicesTest, StartUpHandsOverTheJobPoolAndTheServicesAndShutdownTakesThemBack) {
  ASSERT_EQ(StartApp(""), 0);

  // The job pool, run by the game's tick: one worker unless the
  // environment asks for more (more threads made the match slower).
  EXPECT_TRUE(GameJobPool::IsInstalled());
  EXPECT_EQ(GameJobPool::GetWorkerCount(), 1u);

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
  EXPECT_EQ(pHttp->GetServerUrl("Game", &strUrl), 0);
  EXPECT_STREQ(strUrl.c_str(), "https://game.example.invalid/");
  // Its core names the product in every request.
  ASSERT_NE(static_cast<XHttpManager*>(pHttp)->GetCore(), nullptr);
  EXPECT_STREQ(static_cast<XHttpManager*>(pHttp)->GetCore()->GetUserAgent(), "ZarnsPQX-PC(Steam)/1058");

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

TEST_F(GameAppServicesTest, AMissingGameFileBecomesThePendingMessageAndAnOptionalOneDoesNot) {
  ASSERT_EQ(StartApp(""), 0);
  IXStorage* pStorage = QebGetDefaultFileSystem();
  ASSERT_NE(pStorage, nullptr);
  IXStream* pStream = nullptr;
  EXPECT_LT(pStorage->OpenStream("root:/ENG.TXT", 0, &pStream), 0);
  EXPECT_TRUE(m_pApp->GetFatalErrorText().IsEmpty()) << m_pApp->GetFatalErrorText().c_str();
  EXPECT_LT(pStorage->OpenStream("scripts:/Scripts/NoSuchWeapon.txt", 0, &pStream), 0);
  EXPECT_EQ(pStream, nullptr);
  EXPECT_STREQ(m_pApp->GetFatalErrorText().c_str(),
               "Missing or Corrupt file 'scripts:/Scripts/NoSuchWeapon.txt'. Please validate and re-download from "
               "steam!");
  EXPECT_TRUE(Logged("Missing file: scripts:/Scripts/NoSuchWeapon.txt"));
}

TEST_F(GameAppServicesTest, EveryLogicTickRaisesTheEveryUpdateScriptsOnce) {
  // Written into the options: the event system reads its overlay switch
  // from them when it starts.
  apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", "GameOptions = { ESDebug = true; }\n");
  ASSERT_EQ(StartApp(""), 0);
  ES_System* pScripts = ES_System::PeekInstance();
  ASSERT_NE(pScripts, nullptr);
  EXPECT_TRUE(pScripts->IsDebugDisplay());
  EXPECT_FALSE(Logged("ES_System: least form"));
  EXPECT_EQ(pScripts->GetDebugTextTarget(), GameEventDebugText::GetInstance());
  // The world's collision masks come through the resource manager, the
  // physics manager is whole (the shot simulations keep physics of their
  // own), and so are the mesh entity and the payload kinds (every kind has
  // its class, its art and its sounds): none names a least form.
  EXPECT_FALSE(Logged("PhysicsMan: least form"));
  EXPECT_FALSE(Logged("CollisionMasks: least form"));
  EXPECT_FALSE(Logged("BaseMesh: least form"));
  EXPECT_TRUE(Logged("WS_DestructionManager: least form"));
  EXPECT_FALSE(Logged("PayloadMan: least form"));
  // The HUD is whole: it holds its panel input while a network game's
  // pause reasons stand and says when the match waits for a peer.
  EXPECT_FALSE(Logged("ZarnHUDMan: least form"));
  // Random vehicles and static guns are placed by the landscape manager's
  // search, which is whole, and so is the creature placer (it hides the
  // creature HUD through its teleport turns).
  EXPECT_FALSE(Logged("LandscapeObjectMan: least form"));
  EXPECT_FALSE(Logged("LandscapeMan: least form"));
  EXPECT_FALSE(Logged("BaseZarnPlacerLogic: least form"));
  // The computer player plays its turns, and its node planner is whole.
  EXPECT_FALSE(Logged("AIProcessor: least form"));
  EXPECT_FALSE(Logged("AINodeMan: least form"));
  // Its simulations keep phantom vehicles.
  EXPECT_FALSE(Logged("AISimulationState: least form"));
  {
    // Land damage of the network game comes back to the explosion manager.
    QebPtr<ExplosionMan> pExplosions = new ExplosionMan;
    NetGame::MakeLandDamageEvent(10.0f, 20.0f, 5.0f, 1.0f, false);
    ASSERT_EQ(pExplosions->GetLandDamageQueue().size(), 1u);
    EXPECT_EQ(pExplosions->GetLandDamageQueue()[0].m_Y, 20);
  }
  // A never-finishing every-update function runs once per tick, whether
  // or not anything is drawn; the turn's types would not run it.
  auto pStep = std::make_unique<estest::Step>();
  pStep->SetCompletes(false);
  pScripts->AddSequence("Every")->AddEvent(std::move(pStep))->SetEventType(ES_EVENT_EVERY_UPDATE);
  estest::g_iExecutions = 0;
  for (int i = 0; i < 3; ++i) m_pApp->GetGameTaskMan()->LogicalUpdate(static_cast<float>(i) / 60.0f);
  EXPECT_EQ(estest::g_iExecutions, 3);
  EXPECT_TRUE(pScripts->IsUpdateEnabled());

  m_pApp->ShutdownApp();
  QebPtr<TaskMan> pLateTicks = new TaskMan;
  pLateTicks->LogicalUpdate(1.0f / 60.0f);
  EXPECT_EQ(estest::g_iExecutions, 3);
}

TEST_F(GameAppServicesTest, TheEditorModeLeavesThePlatformRunningAtShutdown) {
  ASSERT_EQ(StartApp(""), 0);
  m_pApp->SetEditorMode(true);
  m_pApp->ShutdownApp();
  EXPECT_NE(Platform::GetConfig(), nullptr);  // not shut down
  Platform::Shutdown();
}

TEST_F(GameAppServicesTest, ADisplayResetReloadsTheSceneScriptAndKeepsTheMainCamerasView) {
  UseGameSceneScript();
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
  // Every pass and layer the game gave a camera, by name.
  auto boundNames = [](SceneScript* pScript) {
    std::vector<std::string> names;
    for (uint32_t p = 0; p < pScript->GetNumPasses(); ++p)
      if (pScript->GetPass(p)->GetAttachment()) names.emplace_back(pScript->GetPass(p)->GetName());
    for (uint32_t i = 0; i < pScript->GetNumLayers(); ++i)
      if (pScript->GetLayer(i)->GetAttachment()) names.emplace_back(pScript->GetLayer(i)->GetName());
    return names;
  };
  // A camera bound once, as the 2-D UI binds its own at its start.
  QebPtr<XCamera> pUiCamera = new XCamera;
  ASSERT_EQ(pRenderManager->SetLayerCamera("UIPass:PPL_NEWGUI_1", pUiCamera.Get()), 0);
  const QebPtr<IXCamera> pOldFade(m_pApp->GetLayerCamera(GameApp::kCamera_Fade));
  ASSERT_NE(pOldFade.Get(), nullptr);
  const std::vector<std::string> bound = boundNames(pRenderManager->GetSceneScript());
  // What the game put into the script's layers: two nodes in one layer,
  // one in another (held here too, to see them outlive the old script).
  const QebPtr<SceneScript> pOld(pRenderManager->GetSceneScript());
  ASSERT_NE(pOld.Get(), nullptr);
  const char* const kLayers[] = {"FWDP_Transparent:WS_RenderGeometry_GameMID", "PostProcessA:PPL_Fade"};
  QebPtr<XGroup> apNodes[3];
  for (QebPtr<XGroup>& pNode : apNodes)
    pNode = QebPtr<XGroup>(static_cast<XGroup*>(XContainerFromUnknown(XGroup::c_class.CreateInstance())));
  auto rootOf = [](SceneScript* pScript, const char* pszLayer) {
    SceneLayer* pLayer = pScript->FindLayer(pszLayer);
    return pLayer ? pLayer->GetRootNode() : nullptr;
  };
  for (int i = 0; i < 3; ++i) {
    XInteriorNode* pRoot = rootOf(pOld.Get(), kLayers[i / 2]);
    ASSERT_NE(pRoot, nullptr);
    XMFImpl::AppendInterface(pRoot, QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                             static_cast<IXSerializable*>(apNodes[i].Get()));
  }
  const uint32_t uLayers = pOld->GetNumLayers();
  pRenderManager->ResetDisplay();

  EXPECT_EQ(pHandler->GetResetCount(), 1u);
  EXPECT_EQ(pScenes->GetLoadCount(), uLoads + 1);
  // A new script, whose layers hold what the old one's held, in order; the
  // other layers hold only their own groups.
  SceneScript* pNew = pRenderManager->GetSceneScript();
  ASSERT_NE(pNew, nullptr);
  EXPECT_NE(pNew, pOld.Get());
  EXPECT_EQ(pScenes->GetSavedLayerCount(), uLayers);
  XInteriorNode* pMid = rootOf(pNew, kLayers[0]);
  XInteriorNode* pFade = rootOf(pNew, kLayers[1]);
  ASSERT_NE(pMid, nullptr);
  ASSERT_NE(pFade, nullptr);
  // Each root starts with its layer's own group; the saved nodes follow.
  ASSERT_EQ(XSListCount(pMid->m_Children), 3u);
  EXPECT_EQ(XSListEntry(pMid->m_Children, 0), pNew->FindLayer(kLayers[0])->GetGroup());
  EXPECT_EQ(XSListEntry(pMid->m_Children, 1), apNodes[0].Get());
  EXPECT_EQ(XSListEntry(pMid->m_Children, 2), apNodes[1].Get());
  ASSERT_EQ(XSListCount(pFade->m_Children), 2u);
  EXPECT_EQ(XSListEntry(pFade->m_Children, 1), apNodes[2].Get());
  EXPECT_EQ(XSListCount(rootOf(pNew, "PostProcessA:PPL_Last")->m_Children), 1u);
  // A second reset carries them over again (the saved list starts afresh).
  pRenderManager->ResetDisplay();
  ASSERT_NE(rootOf(pRenderManager->GetSceneScript(), kLayers[0]), nullptr);
  EXPECT_EQ(XSListCount(rootOf(pRenderManager->GetSceneScript(), kLayers[0])->m_Children), 3u);
  EXPECT_EQ(pHandler->GetResetCount(), 2u);
  // The new script's passes and layers have their cameras again, the ones
  // the game holds now; the main one kept its view.
  // The game's set-ups bound theirs again (a new fade camera); the one bound
  // once was carried over. The anti-aliasing's two layers take the GUI
  // layer's camera at every reset.
  std::vector<std::string> boundNow = boundNames(pRenderManager->GetSceneScript());
  for (const char* pszAALayer : {"AAPass:AALayer", "AAPrePass:AAPreLayer"}) {
    const auto it = std::find(boundNow.begin(), boundNow.end(), pszAALayer);
    ASSERT_NE(it, boundNow.end()) << pszAALayer;
    boundNow.erase(it);
    EXPECT_EQ(pRenderManager->FindLayerCamera(pszAALayer), pRenderManager->FindLayerCamera("PostProcessA:PPL_GUI_1"));
  }
  EXPECT_EQ(boundNow, bound);
  EXPECT_EQ(pRenderManager->GetLayerCamera<IXCamera>("FWDP_Transparent:WS_LandscapeMID"), m_pApp->GetCamera());
  EXPECT_NE(m_pApp->GetLayerCamera(GameApp::kCamera_Fade), pOldFade.Get());
  EXPECT_EQ(pRenderManager->GetLayerCamera<IXCamera>("PostProcessA:PPL_Fade"),
            m_pApp->GetLayerCamera(GameApp::kCamera_Fade));
  EXPECT_EQ(pRenderManager->GetLayerCamera<IXCamera>("UIPass:PPL_NEWGUI_1"), static_cast<IXCamera*>(pUiCamera.Get()));
  EXPECT_GE(pHandler->GetCamerasRebound(), 1u);
  EXPECT_EQ(pCamera->GetPosition().x, 120.0f);
  EXPECT_EQ(pCamera->GetPosition().z, 900.0f);
  EXPECT_EQ(pCamera->GetLookAt().y, -40.0f);

  // Shutdown takes the handler off the render manager.
  const uint32_t uHandlers = pRenderManager->GetRenderEventHandlerCount();
  m_pApp->ShutdownApp();
  EXPECT_LT(pRenderManager->GetRenderEventHandlerCount(), uHandlers);
  EXPECT_EQ(m_pApp->GetGameRenderEventHandler(), nullptr);
}

// After a display reset the front end's cameras are set up for the GUI
// screen (layout 7: the main camera's frustum, the GUI's screen and safe
// areas), except that a running match keeps the main camera it draws with.
TEST_F(GameAppServicesTest, ADisplayResetSetsTheFrontEndCamerasUpAndLeavesAMatchItsMainCamera) {
  UseGameSceneScript();
  ASSERT_EQ(StartApp(""), 0);
  OglGameRenderEventHandler* pHandler = m_pApp->GetGameRenderEventHandler();
  ASSERT_NE(pHandler, nullptr);
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  ASSERT_NE(pRenderManager, nullptr);
  auto* pCamera = static_cast<XCamera*>(m_pApp->GetCamera());
  ASSERT_NE(pCamera, nullptr);
  GameState* pState = GameState::GetInstance();
  ASSERT_NE(pState, nullptr);

  // Without a GUI screen there is nothing to measure: the main camera keeps
  // the application's perspective.
  pRenderManager->ResetDisplay();
  EXPECT_EQ(pCamera->GetFrustum().fFar, m_pApp->GetPerspective().fFar);

  // A 512 x 288 GUI screen (the GUI's default) on the test's 800 x 600
  // display, narrower than the GUI but above 1.333: t = 144 x 0.0013333333,
  // r = (4/3) t, so the GUI area is 384 wide on each side.
  Gui::GuiScreenInit(Gui::Point(512.0f, 288.0f), Gui::Point(1024.0f, 576.0f));
  ASSERT_EQ(m_pApp->GetWidth(), 800);
  ASSERT_EQ(m_pApp->GetHeight(), 600);
  pRenderManager->ResetDisplay();
  const float t = 144.0f * 0.0013333333f;
  const float r = 4.0f / 3.0f * t;
  EXPECT_NEAR(pCamera->GetFrustum().fTop, t, 1e-6f);
  EXPECT_NEAR(pCamera->GetFrustum().fRight, r, 1e-5f);
  EXPECT_EQ(pCamera->GetFrustum().fNear, 1.0f);
  EXPECT_EQ(pCamera->GetFrustum().fFar, 12500.0f);
  EXPECT_EQ(pCamera->GetPosition().x, 256.0f);
  EXPECT_EQ(pCamera->GetPosition().z, 750.0f);
  // GUI area: half-width d = (r / t) x 288, half-height 288.
  const Gui::Rect safe = Gui::GetSafeRect(), screen = Gui::GetScreenRect();
  EXPECT_NEAR(safe.right, 384.0f, 0.01f);
  EXPECT_NEAR(safe.left, -384.0f, 0.01f);
  EXPECT_EQ(safe.bottom, 288.0f);
  EXPECT_EQ(safe.top, -288.0f);
  EXPECT_EQ(screen.right, safe.right);
  EXPECT_EQ(screen.top, safe.top);

  // The GUI's drawing modes project through the scene script's pass: the
  // 800 x 600 viewport of "PostProcessA" at ratio 0.5.
  SceneScript* pScript = pRenderManager->GetSceneScript();
  ScenePass* pGuiPass = pScript != nullptr ? pScript->FindPass("PostProcessA") : nullptr;
  ASSERT_NE(pGuiPass, nullptr);
  Gui::ModeProjection base = Gui::GetModeProjection(0);
  EXPECT_EQ(base.sx, 800.0f);
  EXPECT_EQ(base.sy, 600.0f);
  EXPECT_EQ(base.ox, 0.0f);
  EXPECT_EQ(base.oy, -1200.0f);
  // A mode keeps what its pass was when pushed until the front end's
  // camera set-up refreshes every stacked mode.
  Gui::ScreenMode overlay;
  overlay.pszPass = "PostProcessA:PPL_GUI_2";
  ASSERT_TRUE(Gui::PushMode(overlay));
  pGuiPass->SetViewport(100.0f, 50.0f, 400.0f, 300.0f);
  EXPECT_EQ(Gui::GetModeProjection(1).sx, 800.0f);
  FeSetupGameCameras();
  for (int32_t iMode : {0, 1}) {
    const Gui::ModeProjection p = Gui::GetModeProjection(iMode);
    EXPECT_EQ(p.sx, 400.0f) << iMode;
    EXPECT_EQ(p.sy, 300.0f) << iMode;
    EXPECT_EQ(p.ox, 200.0f) << iMode;
    EXPECT_EQ(p.oy, -700.0f) << iMode;
  }
  // A display reset gives the pass its whole canvas again, and the modes
  // follow.
  pRenderManager->ResetDisplay();
  EXPECT_EQ(Gui::GetModeProjection(1).sx, 800.0f);
  EXPECT_EQ(Gui::GetModeProjection(1).ox, 0.0f);
  Gui::PopMode();

  // In a match the main camera keeps the application's perspective and its
  // view; the GUI's areas are set all the same.
  m_pApp->ResetMainCamera();
  pCamera->SetPosition(XVector3f{120.0f, -40.0f, 900.0f});
  pState->RequestState(kGameState_InMatch);
  pState->ApplyRequestedState();
  Gui::SetSafeArea(Gui::Point(0.0f, 0.0f), Gui::Point(10.0f, 10.0f));
  pRenderManager->ResetDisplay();
  EXPECT_EQ(pCamera->GetFrustum().fFar, m_pApp->GetPerspective().fFar);
  EXPECT_EQ(pCamera->GetFrustum().fRight, m_pApp->GetPerspective().fRight);
  EXPECT_EQ(pCamera->GetPosition().x, 120.0f);
  EXPECT_EQ(Gui::GetSafeRect().bottom, 288.0f);
  Gui::GuiScreenShutdown();
  pState->Reset();
}

// A display reset sizes the scene script it loads again, and the
// post-processing chain it rebuilds, from the settings the display runs
// with: a mode only requested (for the next display creation) is not used,
// one applied is.
TEST_F(GameAppServicesTest, ADisplayResetSizesTheSceneFromTheAppliedModeNotARequestedOne) {
  ASSERT_EQ(StartApp(""), 0);
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  ASSERT_NE(pRenderManager, nullptr);
  const XDisplaySettings running = *pRenderManager->GetCurrentSettings();
  ASSERT_NE(running.iWidth, 640);
  PostProcessor* pPost = PostProcessor::GetInstance();
  ASSERT_NE(pPost, nullptr);
  pPost->Enable();

  XDisplaySettings wanted = running;
  wanted.iWidth = 640;
  wanted.iHeight = 360;
  ASSERT_EQ(pRenderManager->SetDisplayMode(&wanted), 0);
  pRenderManager->ResetDisplay();
  ASSERT_NE(pRenderManager->GetSceneScript(), nullptr);
  EXPECT_EQ(pRenderManager->GetSceneScript()->GetScreenWidth(), running.iWidth);
  EXPECT_EQ(pRenderManager->GetSceneScript()->GetScreenHeight(), running.iHeight);
  EXPECT_EQ(pPost->GetScreenWidth(), running.iWidth);

  ASSERT_EQ(pRenderManager->ApplyDisplayMode(&wanted), 0);
  pRenderManager->ResetDisplay();
  EXPECT_EQ(pRenderManager->GetSceneScript()->GetScreenWidth(), 640);
  EXPECT_EQ(pRenderManager->GetSceneScript()->GetScreenHeight(), 360);
  EXPECT_EQ(pPost->GetScreenWidth(), 640);
  EXPECT_EQ(pPost->GetScreenHeight(), 360);
  EXPECT_TRUE(pPost->IsRebuildRequested());
  m_pApp->ShutdownApp();
  PostProcessor::DestroyInstance();
}

// Alt+Enter switches the display as the program does: the render manager
// makes its context again, the game's handler reloads the scene script with
// the layers' contents and hands the surfaces that outlive a context to the
// new one; the frames go on drawing the script's passes.
TEST_F(GameAppServicesTest, AFullScreenSwitchMakesTheContextAgainAndKeepsTheSurfacesThatOutliveIt) {
  ResetRig rig;
  StartForResets(rig);
  if (HasFatalFailure() || IsSkipped()) return;
  XOpenGLRenderManager* pRenderManager = rig.pRenderManager;
  XOglContext* pOld = rig.pContext;
  OglGameRenderEventHandler* pHandler = rig.pHandler;
  SceneScriptMan* pScenes = rig.pScenes;
  const uint32_t uLoads = rig.uLoads;
  const uint32_t uResets = rig.uResets;
  const bool bWasFullscreen = pRenderManager->GetCurrentSettings()->bFullscreen != 0;

  // Surfaces of the old context: one that is kept, and two that are not.
  // The world's damage target is one of those: its texture goes with the
  // old context whoever holds the surface, so the new context's own target
  // (made from the script, the land drawn into it again from the CPU's
  // copy) must stand in its place, never the old surface with a dead name.
  for (const char* pszName : {"AmbientMap", "DRS_FullSurfaceColor", "Scratch"})
    ASSERT_EQ(pOld->CreateRenderSurface(pszName, 16, 16, XImage::kImageFormat_A8R8G8B8), 0) << pszName;
  const QebPtr<XTextureMap> pAmbient(pOld->FindRenderSurface("AmbientMap"));
  const QebPtr<XTextureMap> pDamage(pOld->FindRenderSurface("DRS_FullSurfaceColor"));
  ASSERT_TRUE(pOld->MakeSurfaceTexture("DRS_FullSurfaceColor"));
  ASSERT_NE(pDamage->m_Texture->m_uTextureName, 0u);
  // And a node in a layer of the script.
  QebPtr<XGroup> pNode(static_cast<XGroup*>(XContainerFromUnknown(XGroup::c_class.CreateInstance())));
  SceneLayer* pFade = pRenderManager->GetSceneScript()->FindLayer("PostProcessA:PPL_Fade");
  ASSERT_NE(pFade, nullptr);
  XMFImpl::AppendInterface(pFade->GetRootNode(), QEB_FIELD_OFFSET(XInteriorNode, m_Children),
                           static_cast<IXSerializable*>(pNode.Get()));

  // The start-up set the primitive capture up in the script's scratch pass.
  ASSERT_NE(pRenderManager->GetSceneScript()->FindPass("Pass_PrimScratch"), nullptr);
  ASSERT_TRUE(pRenderManager->GetPrimitiveSystem().GetCapture().IsInitialised());

  m_pApp->OnMessage(new Message(kMsgAltEnter));
  m_pApp->Tick(1.0f / 60.0f);

  // The new display's primitive system captures into the new script's
  // scratch pass: a capture is made, in that pass's 2-D layer.
  XPrimitiveSystem& primitives = pRenderManager->GetPrimitiveSystem();
  ASSERT_TRUE(primitives.GetCapture().IsInitialised());
  const SceneLayer* pScratchLayer =
      pRenderManager->GetSceneScript()->FindLayer("Pass_PrimScratch:Layer_PrimScratch");
  ASSERT_NE(pScratchLayer, nullptr);
  EXPECT_EQ(primitives.GetCapture().GetLayer2DIndex(), static_cast<int32_t>(pScratchLayer->GetIndex()));
  {
    const float afWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    primitives.BeginCapture(nullptr, false);
    primitives.AddRect(static_cast<int32_t>(pScratchLayer->GetIndex()), 0.0f, 0.0f, 40.0f, 20.0f, 0.0f, 0, afWhite, 0);
    CXPrimitiveCaptureNode* pNode = primitives.EndCapture();
    ASSERT_NE(pNode, nullptr) << "a capture after the reset";
    EXPECT_EQ(pNode->m_fW, 40.0f);
    EXPECT_EQ(pNode->m_fH, 20.0f);
  }

  // Full screen where an own window can cover a screen; without a screen
  // (off-screen runs) the display is made again as a window.
  EXPECT_TRUE(pRenderManager->GetCurrentSettings()->bFullscreen == 0 || !bWasFullscreen);
  EXPECT_EQ(pHandler->GetResetCount(), uResets + 1);
  EXPECT_EQ(pScenes->GetLoadCount(), uLoads + 1);
  XOglContext* pNew = pRenderManager->GetContext();
  ASSERT_NE(pNew, nullptr);
  EXPECT_EQ(pNew->FindRenderSurface("AmbientMap"), pAmbient.Get());
  EXPECT_NE(pNew->FindRenderSurface("DRS_FullSurfaceColor"), pDamage.Get());
  // The old target's texture went with its context.
  EXPECT_EQ(pDamage->m_Texture->m_uTextureName, 0u);
  XTextureMap* pScratch = pNew->FindRenderSurface("Scratch");  // the new context's fallback, if any
  EXPECT_TRUE(!pScratch || !(pScratch->m_Texture && pScratch->m_Texture->m_Name == "Scratch"));
  for (uint32_t i = 0; i < OglGameRenderEventHandler::kKeptSurfaceCount; ++i)
    EXPECT_EQ(pHandler->GetHeldSurface(i), nullptr) << i;
  SceneLayer* pNewFade = pRenderManager->GetSceneScript()->FindLayer("PostProcessA:PPL_Fade");
  ASSERT_NE(pNewFade, nullptr);
  ASSERT_EQ(XSListCount(pNewFade->GetRootNode()->m_Children), 2u);
  EXPECT_EQ(XSListEntry(pNewFade->GetRootNode()->m_Children, 1), pNode.Get());

  // The next frame draws the script's passes on the new context.
  pRenderManager->Render(1.0f / 60.0f, -1, -1);
  EXPECT_FALSE(pRenderManager->GetLastFramePasses().empty());
  // And Alt+Enter again switches back.
  m_pApp->OnMessage(new Message(kMsgAltEnter));
  m_pApp->Tick(1.0f / 60.0f);
  EXPECT_EQ(pRenderManager->GetCurrentSettings()->bFullscreen != 0, bWasFullscreen);
  EXPECT_EQ(pHandler->GetResetCount(), uResets + 2);
  EXPECT_EQ(pRenderManager->GetContext()->FindRenderSurface("AmbientMap"), pAmbient.Get());
  m_pApp->ShutdownApp();
}

namespace {
uint32_t g_uMinimised = 0;
void CountMinimise(void*) { ++g_uMinimised; }
// What the host's step after a reset was given, and whether the reset had
// already given the held surfaces away when it ran.
struct Followed {
  uint32_t uCalls = 0;
  XDisplaySettings settings;
  bool bHeldGiven = false;
  const OglGameRenderEventHandler* pHandler = nullptr;
} g_Followed;
void FollowReset(const XDisplaySettings& rCurrent) {
  ++g_Followed.uCalls;
  g_Followed.settings = rCurrent;
  g_Followed.bHeldGiven = g_Followed.pHandler && g_Followed.pHandler->GetHeldSurface(0) == nullptr &&
                          g_Followed.pHandler->GetHeldSurface(1) == nullptr;
}
}  // namespace

// After a display reset the new context has the game's shader arguments,
// the anti-aliasing its layers' camera and mode again, a deferred renderer
// that was off is started with context option 1 (one that runs is rebuilt
// for the settings, as an enabled post-processor is), and the window is
// minimised when the game asks for it. Shutting rendering down lets the
// deferred renderer and the post-processor go.
TEST_F(GameAppServicesTest, ADisplayResetHandsTheNewContextTheGamesShaderArgumentsAndModes) {
  UseGameSceneScript();
  ASSERT_EQ(StartApp("/ShadowQuality:High"), 0);
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  ASSERT_NE(pRenderManager, nullptr);
  if (!pRenderManager->GetContext()) GTEST_SKIP() << "no render context here";
  OglGameRenderEventHandler* pHandler = m_pApp->GetGameRenderEventHandler();
  ASSERT_NE(pHandler, nullptr);
  ASSERT_NE(m_pApp->GetAntiAliasing(), nullptr);
  const std::vector<std::string>& arguments = m_pApp->GetCompilerArguments();
  EXPECT_NE(std::find(arguments.begin(), arguments.end(), "-DSHADOW_QUALITY=3"), arguments.end());
  CDeferredRenderer::DestroyInstance();
  PostProcessor::DestroyInstance();
  PostProcessor::GetInstance()->Enable();
  g_uMinimised = 0;
  pHandler->SetShowMinimised(&CountMinimise);
  g_Followed = Followed{};
  g_Followed.pHandler = pHandler;
  pHandler->SetAfterDisplayReset(&FollowReset);

  pRenderManager->ResetDisplay();
  const XDisplaySettings* pSettings = pRenderManager->GetCurrentSettings();
  // The host's step ran once, last, with the new display's settings.
  EXPECT_EQ(g_Followed.uCalls, 1u);
  EXPECT_TRUE(g_Followed.bHeldGiven);
  EXPECT_EQ(g_Followed.settings.iWidth, pSettings->iWidth);
  EXPECT_EQ(g_Followed.settings.iHeight, pSettings->iHeight);
  EXPECT_EQ(g_Followed.settings.bFullscreen, pSettings->bFullscreen);
  // The context's own arguments first, then the game's.
  const std::vector<std::string>& given = pRenderManager->GetContext()->GetCompilerArguments();
  ASSERT_GE(given.size(), arguments.size());
  EXPECT_TRUE(std::equal(arguments.begin(), arguments.end(), given.end() - static_cast<std::ptrdiff_t>(arguments.size())));
  CDeferredRenderer* pDeferred = CDeferredRenderer::PeekInstance();
  ASSERT_NE(pDeferred, nullptr);
  EXPECT_TRUE(pDeferred->IsEnabled());
  EXPECT_EQ(pDeferred->GetContextOption(), 1u);
  EXPECT_EQ(pRenderManager->GetContext()->IsDeferredAllowed(), 1u);
  PostProcessor* pPost = PostProcessor::PeekInstance();
  ASSERT_NE(pPost, nullptr);
  EXPECT_TRUE(pPost->IsRebuildRequested());
  EXPECT_EQ(pPost->GetScreenWidth(), pSettings->iWidth);
  EXPECT_EQ(pPost->GetScreenHeight(), pSettings->iHeight);
  EXPECT_EQ(g_uMinimised, 0u) << "not asked for";
  // The anti-aliasing's mode (none) again: its passes off, the screen pass
  // on the screen.
  SceneScript* pScript = pRenderManager->GetSceneScript();
  ASSERT_NE(pScript, nullptr);
  EXPECT_FALSE(pScript->FindPass("AAPass")->IsEnabled());
  EXPECT_EQ(pScript->FindPass("PostProcessA")->GetCanvas(), -1);

  // A second reset rebuilds the running deferred renderer for the display.
  m_pApp->SetMinimiseOnReset(true);
  pDeferred->SetScreenSize(1, 1, 0);
  pRenderManager->ResetDisplay();
  EXPECT_EQ(CDeferredRenderer::PeekInstance(), pDeferred);
  EXPECT_TRUE(pDeferred->IsRebuildRequested());
  EXPECT_EQ(pDeferred->GetWidth(), pRenderManager->GetCurrentSettings()->iWidth);
  EXPECT_EQ(g_uMinimised, 1u);
  EXPECT_EQ(g_Followed.uCalls, 2u);
  pHandler->SetAfterDisplayReset(nullptr);

  m_pApp->ShutdownApp();
  EXPECT_EQ(CDeferredRenderer::PeekInstance(), nullptr);
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);
}

namespace {
// Lets go of the application's main camera, as an application without a
// game camera has it.
struct MainCameraDrop : GameApp {
  static void Drop(GameApp* pApp) { (pApp->*&MainCameraDrop::m_pCamera).Release(); }
};
}  // namespace

// A reset while the game has no camera has no view to restore and rebuilds
// everything else; a context without an "AmbientMap" surface keeps none (a
// name it lacks answers its fallback, which is the context's own) and the
// new context gets the kept surfaces that did exist.
TEST_F(GameAppServicesTest, ADisplayResetWithoutAGameCameraOrAnAmbientMapRebuildsTheRest) {
  ResetRig rig;
  StartForResets(rig);
  if (HasFatalFailure() || IsSkipped()) return;
  XOpenGLRenderManager* pRenderManager = rig.pRenderManager;
  ASSERT_EQ(rig.pContext->CreateRenderSurface("DRS_FullSurfaceColor", 16, 16, XImage::kImageFormat_A8R8G8B8), 0);
  const QebPtr<XTextureMap> pDamage(rig.pContext->FindRenderSurface("DRS_FullSurfaceColor"));
  XTextureMap* pOldAmbient = rig.pContext->FindRenderSurface("AmbientMap");
  ASSERT_TRUE(!pOldAmbient || !(pOldAmbient->m_Texture && pOldAmbient->m_Texture->m_Name == "AmbientMap"));
  const QebPtr<IXCamera> pOldFade(m_pApp->GetLayerCamera(GameApp::kCamera_Fade));
  MainCameraDrop::Drop(m_pApp);
  ASSERT_EQ(m_pApp->GetCamera(), nullptr);
  CDeferredRenderer::DestroyInstance();

  // Twice: a reset after one without a camera finds nothing left over.
  for (uint32_t uReset = 1; uReset <= 2; ++uReset) {
    SCOPED_TRACE(uReset);
    pRenderManager->ResetDisplay();
    EXPECT_EQ(rig.pHandler->GetResetCount(), rig.uResets + uReset);
    EXPECT_EQ(rig.pScenes->GetLoadCount(), rig.uLoads + uReset);
    EXPECT_EQ(m_pApp->GetCamera(), nullptr);
    // The other cameras were made again for the display and bound.
    EXPECT_NE(m_pApp->GetLayerCamera(GameApp::kCamera_Fade), pOldFade.Get());
    EXPECT_EQ(pRenderManager->GetLayerCamera<IXCamera>("PostProcessA:PPL_Fade"),
              m_pApp->GetLayerCamera(GameApp::kCamera_Fade));
    // The anti-aliasing refreshed its layers' camera and its mode (none).
    SceneScript* pScript = pRenderManager->GetSceneScript();
    ASSERT_NE(pScript, nullptr);
    ASSERT_NE(pRenderManager->FindLayerCamera("PostProcessA:PPL_GUI_1"), nullptr);
    EXPECT_EQ(pRenderManager->FindLayerCamera("AAPass:AALayer"), pRenderManager->FindLayerCamera("PostProcessA:PPL_GUI_1"));
    EXPECT_FALSE(pScript->FindPass("AAPass")->IsEnabled());
    EXPECT_EQ(pScript->FindPass("PostProcessA")->GetCanvas(), -1);
    // The deferred renderer that was off runs on the new context.
    CDeferredRenderer* pDeferred = CDeferredRenderer::PeekInstance();
    ASSERT_NE(pDeferred, nullptr);
    EXPECT_TRUE(pDeferred->IsEnabled());
    EXPECT_EQ(pDeferred->GetContextOption(), 1u);
    // The damage target went over; no "AmbientMap" was kept or handed on.
    XOglContext* pNew = pRenderManager->GetContext();
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->FindRenderSurface("DRS_FullSurfaceColor"), pDamage.Get());
    XTextureMap* pAmbient = pNew->FindRenderSurface("AmbientMap");
    EXPECT_TRUE(!pAmbient || !(pAmbient->m_Texture && pAmbient->m_Texture->m_Name == "AmbientMap"));
    for (uint32_t i = 0; i < OglGameRenderEventHandler::kKeptSurfaceCount; ++i)
      EXPECT_EQ(rig.pHandler->GetHeldSurface(i), nullptr) << i;
    // And the next frame draws the script's passes.
    pRenderManager->Render(1.0f / 60.0f, -1, -1);
    EXPECT_FALSE(pRenderManager->GetLastFramePasses().empty());
  }
  m_pApp->ShutdownApp();
}

// The handler's count is plain and main-thread only: a release it does not
// cover is refused with a report, never a second delete.
TEST(OglGameRenderEventHandlerTest, AReleaseBelowZeroIsRefused) {
  QebAssertCapture asserts;
  auto* pHandler = new OglGameRenderEventHandler;
  EXPECT_EQ(pHandler->Release(), 0u);
  EXPECT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(pHandler->AddRef(), 1u);
  EXPECT_EQ(pHandler->Release(), 0u);  // deleted here, once
  EXPECT_EQ(asserts.Count(), 1u);
}

namespace {
// What a later pass of the frame sees of the colour mask's alpha, as the
// state cache holds it (-1: no context).
int g_iAlphaSeen = -1;
void SeeAlphaWrite(SceneCallRecord*, const char*, void*) {
  XGLWindows* gl = XGLWindows::PeekInstance();
  const XGLContextBase* pContext = gl ? gl->GetContext() : nullptr;
  g_iAlphaSeen = pContext ? pContext->m_ColorMask[3] : -1;
}
}  // namespace

// The scene script's commands act on the frame that runs them: a pass that
// disables itself is drawn once; the alpha-write commands switch the colour
// mask's alpha for the passes that follow.
TEST_F(GameAppServicesTest, AScriptCommandDisablesThePassThatRunsIt) {
  apptest::WriteFile(m_strRoot + "/Scripts/SceneScript.xss",
                     "Define Pass 'Always' Using Canvas None Transparent\n"
                     "{\n\t'A' Call Function 'EnableAlphaWrite'\n}\n"
                     "Define Pass 'Once' Using Canvas None Transparent\n"
                     "{\n\t'B' Call Function 'DisableAlphaWrite' Call Function 'DisableActivePass'\n}\n");
  ASSERT_EQ(StartApp(""), 0);
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  ASSERT_NE(pRenderManager, nullptr);
  if (!pRenderManager->GetContext()) GTEST_SKIP() << "no render context here";
  SceneScript* pScript = pRenderManager->GetSceneScript();
  ASSERT_NE(pScript, nullptr);
  ASSERT_NE(pScript->FindPass("Once"), nullptr);
  ASSERT_EQ(pScript->RegisterFunction(&SeeAlphaWrite, "SeeAlphaWrite"), 0);
  ASSERT_EQ(pScript->Parse("Define Pass 'Probe' Using Canvas None Transparent\n"
                           "{\n\t'P' Call Function 'SeeAlphaWrite'\n}\n"),
            0);
  g_iAlphaSeen = -1;
  pRenderManager->Render(1.0f / 60.0f, -1, -1);
  EXPECT_EQ(pRenderManager->GetLastFramePasses(), (std::vector<std::string>{"Always", "Once", "Probe"}));
  EXPECT_FALSE(pScript->FindPass("Once")->IsEnabled());
  EXPECT_TRUE(pScript->FindPass("Always")->IsEnabled());
  EXPECT_EQ(g_iAlphaSeen, 0);  // "Once" turned alpha writes off after "Always" turned them on
  pRenderManager->Render(1.0f / 60.0f, -1, -1);
  EXPECT_EQ(pRenderManager->GetLastFramePasses(), (std::vector<std::string>{"Always", "Probe"}));
  EXPECT_EQ(g_iAlphaSeen, 1);
  m_pApp->ShutdownApp();
}

namespace {

bool WideDesktop(GameApp::DesktopDisplayMode& rMode) {
  rMode.iWidth = 2560;
  rMode.iHeight = 1440;
  rMode.iRefreshRate = 144;
  rMode.iBitsPerPixel = 32;
  return true;
}
bool NoDesktop(GameApp::DesktopDisplayMode&) { return false; }

int g_iGuiReleases = 0;
void CountGuiRelease(void*) { ++g_iGuiReleases; }

}  // namespace

TEST_F(GameAppServicesTest, StartUpGivesTheRenderManagerItsLayerSortDefinesAndCommands) {
  GameApp::SetDesktopModeQuery(&WideDesktop);
  CNUI_GameTypeManagement::Destroy();
  QebAssertCapture asserts;
  ASSERT_EQ(StartApp("/ShadowQuality:High /AmbientOcclusion:0"), 0);
  GameApp::SetDesktopModeQuery(nullptr);

  const GameApp::DesktopDisplayMode& desktop = GameApp::GetDesktopDisplayMode();
  EXPECT_TRUE(desktop.bValid);
  EXPECT_EQ(desktop.iWidth, 2560);
  EXPECT_EQ(desktop.iHeight, 1440);
  EXPECT_EQ(desktop.iRefreshRate, 144);
  EXPECT_EQ(desktop.iBitsPerPixel, 32);

  // The game background layer's sort modes go to the installed script
  // (this fixture's script has no such layer; the program's run checks the
  // layer of the shipped one): a script is there to take them.
  EXPECT_FALSE(asserts.HasExpression("A scene script must exist"));

  const std::vector<std::string>& defines = m_pRenderManager->GetShaderDefines();
  EXPECT_NE(std::find(defines.begin(), defines.end(), "-DSHADOW_QUALITY=3"), defines.end());
  EXPECT_NE(std::find(defines.begin(), defines.end(), "-DAMBIENT_OCCLUSION=0"), defines.end());

  // The scene has no scratch pass: no capture, and that is reported.
  EXPECT_FALSE(m_pRenderManager->GetPrimitiveSystem().GetCapture().IsInitialised());
  EXPECT_TRUE(asserts.HasExpression("Problem Initialising the capture system"));

  // The two game functions of the scene script hand their name to the
  // render context: a layer that calls them, as the frame does.
  SceneScript* pScript = m_pRenderManager->GetSceneScript();
  ASSERT_NE(pScript, nullptr);
  ASSERT_EQ(pScript->Parse((std::string("Define Pass 'CommandTest' Using Canvas None Disabled {'L' Call Function '") +
                            GameApp::kSceneCommandNames[1] + "'('Water') Call Function '" +
                            GameApp::kSceneCommandNames[0] + "'('Sky') Call Function '" +
                            GameApp::kSceneCommandNames[0] + "'('')}")
                               .c_str()),
            0);
  SceneLayer* pLayer = pScript->FindLayer("CommandTest:L");
  ASSERT_NE(pLayer, nullptr);
  ASSERT_EQ(pLayer->GetNumCallbacks(), 3u);
  for (uint32_t c = 0; c < 3; ++c) {
    SceneCallRecord* pCall = pLayer->GetCallback(c);
    ASSERT_NE(pCall->pfnFunction, nullptr);
    pCall->pfnFunction(pCall, pCall->strArgument.c_str(), nullptr);
  }
  const std::vector<std::pair<uint32_t, std::string>> expected = {{1u, "Water"}, {0u, "Sky"}};
  EXPECT_EQ(m_pRenderManager->GetContextCommands(), expected);

  // The front end's game-type management is up.
  ASSERT_NE(CNUI_GameTypeManagement::GetInstance(), nullptr);
  EXPECT_TRUE(CNUI_GameTypeManagement::GetInstance()->HasResolvers(ES_Types::GAME_ZARN));
  EXPECT_FALSE(Logged("Cannot Initialise the Game New UI Type Management System"));
}

TEST_F(GameAppServicesTest, ADesktopModeThatCannotBeReadIsLeftInvalid) {
  GameApp::SetDesktopModeQuery(&NoDesktop);
  ASSERT_EQ(StartApp(""), 0);
  GameApp::SetDesktopModeQuery(nullptr);
  EXPECT_FALSE(GameApp::GetDesktopDisplayMode().bValid);
  EXPECT_EQ(GameApp::GetDesktopDisplayMode().iWidth, 0);
  EXPECT_TRUE(Logged("The desktop display mode could not be read"));
}

TEST_F(GameAppServicesTest, ShutdownReleasesTheInGameGuiResourcesUnlessTheEditorRuns) {
  for (const bool bEditor : {false, true}) {
    SCOPED_TRACE(bEditor ? "editor" : "game");
    ReleaseGameGuiResources();
    g_iGuiReleases = 0;
    ASSERT_EQ(StartApp(""), 0);
    ASSERT_TRUE(RegisterGameGuiResource("Fonts", &CountGuiRelease, nullptr));
    m_pApp->SetEditorMode(bEditor);
    StopApp();
    EXPECT_EQ(g_iGuiReleases, bEditor ? 0 : 1);
    EXPECT_EQ(IsGameGuiResourceRegistered("Fonts"), bEditor);
    if (bEditor) Platform::Shutdown();
  }
  ReleaseGameGuiResources();
}

TEST(GameAppAnalyticsTest, EventsCarryThePlatformIdOfTheCurrentUser) {
  UserMan* pUsers = UserMan::GetInstance();
  pUsers->Clear();
  EXPECT_EQ(GameApp::GetCurrentPlayerId(), 0u);  // nobody signed in
  pUsers->SetPeep(2, true, Sibling(QebPlatform::Gamer::CreateLocal(0x0110000100ABCDEFull), 0));
  pUsers->SetPeep(0, true, Sibling(QebPlatform::Gamer::CreateLocal(0x0110000100000001ull), 1));
  pUsers->SetPrimaryPeep(2);
  EXPECT_EQ(GameApp::GetCurrentPlayerId(), 0x0110000100ABCDEFull);
  pUsers->SetPrimaryPeep(UserMan::kNoPeep);
  EXPECT_EQ(GameApp::GetCurrentPlayerId(), 0u);
  pUsers->Clear();
}

TEST(GameAppLoadingHooksTest, TheHooksInstallTheirAudioLoadingCallback) {
  LoadingHooks::DestroyInstance();
  QebSetAudioLoadingCallback(nullptr, nullptr);
  LoadingHooks* pHooks = LoadingHooks::GetInstance();
  const XAudioLoadingCallback pfnFirst = QebGetAudioLoadingCallback();
  ASSERT_NE(pfnFirst, nullptr);
  EXPECT_EQ(QebGetAudioLoadingContext(), pHooks);
  EXPECT_EQ(QebNotifyAudioLoading(100), 0);  // does nothing and goes on

  pHooks->SetMode(1);
  const XAudioLoadingCallback pfnSecond = QebGetAudioLoadingCallback();
  EXPECT_NE(pfnSecond, nullptr);
  EXPECT_NE(pfnSecond, pfnFirst);
  pHooks->SetMode(7);  // no such mode: nothing changes
  EXPECT_EQ(QebGetAudioLoadingCallback(), pfnSecond);
  pHooks->SetMode(0);
  EXPECT_EQ(QebGetAudioLoadingCallback(), pfnFirst);

  LoadingHooks::DestroyInstance();
  EXPECT_EQ(QebGetAudioLoadingCallback(), nullptr);
}

TEST_F(GameAppServicesTest, ADisplayChangeReachesTheRenderContextTheSceneAndTheEffectsPass) {
  ASSERT_EQ(StartApp(""), 0);
  const uint32_t uChanges = m_pRenderManager->GetContextDisplayChangeCount();
  // The screen's effects, running, take the new size (a full-screen toggle
  // in a window changes the display's size this way).
  CDeferredRenderer::DestroyInstance();
  PostProcessor::DestroyInstance();
  PostProcessor* pPost = PostProcessor::GetInstance();
  pPost->Enable();
  CDeferredRenderer* pDeferred = CDeferredRenderer::GetInstance();
  pDeferred->Initialise();
  ASSERT_TRUE(pDeferred->IsEnabled());
  WS_System::GetInstance()->SetViewDirty(false);
  XDisplaySettings settings;
  settings.iWidth = 2560;
  settings.iHeight = 1440;
  settings.bFullscreen = 1;
  EXPECT_EQ(m_pApp->OnDisplaySettingsChanged(settings), 0);

  EXPECT_EQ(m_pRenderManager->GetContextDisplayChangeCount(), uChanges + 1);
  EXPECT_EQ(m_pRenderManager->GetSceneWidth(), 2560);
  EXPECT_EQ(m_pRenderManager->GetSceneHeight(), 1440);
  EXPECT_TRUE(m_pRenderManager->IsSceneFullscreen());
  XOpenGLRenderManager::PassRect rect = {};
  ASSERT_TRUE(m_pRenderManager->GetPassRect("EffectsPass", &rect));
  EXPECT_EQ(rect.fX, 0.0f);
  EXPECT_EQ(rect.fY, 0.0f);
  EXPECT_EQ(rect.fWidth, 2560.0f);
  EXPECT_EQ(rect.fHeight, 1440.0f);
  EXPECT_EQ(pPost->GetScreenWidth(), 2560);
  EXPECT_EQ(pPost->GetScreenHeight(), 1440);
  EXPECT_EQ(pDeferred->GetWidth(), 2560);
  ASSERT_NE(WS_System::PeekInstance(), nullptr);
  EXPECT_TRUE(WS_System::PeekInstance()->IsViewDirty());
  m_pApp->ShutdownApp();
  EXPECT_EQ(PostProcessor::PeekInstance(), nullptr);
  EXPECT_EQ(CDeferredRenderer::PeekInstance(), nullptr);
}

TEST_F(GameAppServicesTest, StartUpInstallsTheDefaultSceneScriptWithEveryLayerTheGameNames) {
  const char* pszRoot = std::getenv("QEB_SOURCE_DIR");
  std::ifstream in(std::string(pszRoot ? pszRoot : ".") + "/data/Scripts/SceneScript.xss", std::ios::binary);
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(strText.empty());
  apptest::WriteFile(m_strRoot + "/Scripts/SceneScript.xss", strText);
  QebAssertCapture asserts;
  ASSERT_EQ(StartApp(""), 0);
  EXPECT_FALSE(asserts.HasExpression("Scene script error"));
  XOpenGLRenderManager* pRenderManager = QebGetOpenGLRenderManager();
  ASSERT_NE(pRenderManager, nullptr);
  SceneScript* pScript = pRenderManager->GetSceneScript();
  ASSERT_NE(pScript, nullptr);
  EXPECT_EQ(QebGetGraphicalResourceManager()->GetSceneScript(), pScript);
  EXPECT_EQ(pScript->Validate(), 0);
  for (uint32_t i = 0; i < kSceneLayerNameCount; ++i)
    EXPECT_NE(pScript->FindLayer(SceneLayerNames[i]), nullptr) << SceneLayerNames[i];
  for (const WS_System::PrimitiveLayerRow& row : WS_System::kPrimitiveLayers)
    EXPECT_NE(pScript->FindLayer(row.pszLayer), nullptr) << row.pszLayer;
  EXPECT_EQ(sizeof(WS_System::kPrimitiveLayers) / sizeof(WS_System::kPrimitiveLayers[0]), 38u);
  // The land damage passes the world system finds: the damage target holds
  // the whole land, the collision pass packs it eight pixels to a byte.
  struct LandPass {
    const char* pszPass;
    const char* pszLayer;
    float fWidth, fHeight;
  };
  for (const LandPass& p :
       {LandPass{"DamagePass", "DamagePass:Damage", 8192.0f, 4096.0f},
        LandPass{"CollisionPass", "CollisionPass:Collision", 1024.0f, 4096.0f},
        LandPass{"Pass_OMGOccluder", "Pass_OMGOccluder:Layer_OMGOccluder", 8192.0f, 4096.0f}}) {
    float fWidth = 0.0f, fHeight = 0.0f;
    EXPECT_TRUE(WS_ShaderProgram::FindScriptPass(p.pszPass, p.pszLayer, &fWidth, &fHeight)) << p.pszPass;
    EXPECT_EQ(fWidth, p.fWidth) << p.pszPass;
    EXPECT_EQ(fHeight, p.fHeight) << p.pszPass;
    EXPECT_FALSE(pScript->FindPass(p.pszPass)->IsEnabled()) << p.pszPass;
  }
  // A script without them is reported.
  EXPECT_FALSE(WS_ShaderProgram::FindScriptPass("NoSuchPass", "NoSuchPass:Layer", nullptr, nullptr));
  // A logical display draws only inside its real one.
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  ASSERT_NE(pDisplays, nullptr);
  XDisplayBase* pGame = pDisplays->FindByName("Game");
  XDisplayBase* pDestruction = pDisplays->FindByName("Destruction");
  if (!pGame) {
    auto* pView = new XDisplayLogical;  // no window here: a display without a context stands in
    ASSERT_NE(pDisplays->Create(pView, "Game", nullptr, nullptr), 0u);
    pGame = pView;
  }
  if (!pDestruction) {
    auto* pLogical = new XDisplayLogical;
    ASSERT_NE(pDisplays->CreateLogical(pLogical, "Destruction", "Game"), 0u);
    pDestruction = pLogical;
  }
  pDisplays->EndDisplay();
  EXPECT_FALSE(pDisplays->BeginLogicalDisplay(pDestruction->GetId()));
  ASSERT_EQ(pDisplays->BeginDisplay(pGame->GetId()), 0);
  EXPECT_TRUE(pDisplays->BeginLogicalDisplay(pDestruction->GetId()));
  pDisplays->EndLogicalDisplay();
  EXPECT_EQ(pDisplays->GetCurrent(), pGame);
  pDisplays->EndDisplay();
  // The game's logic tick updates the logical display.
  const uint32_t uUpdates = static_cast<XDisplayLogical*>(pDestruction)->GetUpdateCount();
  float fTime = 50.0f;
  m_pApp->GetTaskManager()->Update(&fTime);
  fTime = 50.1f;
  m_pApp->GetTaskManager()->Update(&fTime);
  EXPECT_GT(static_cast<XDisplayLogical*>(pDestruction)->GetUpdateCount(), uUpdates);
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/app/GameApp.h"
#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/app/GameTickSteps.h"
#include "game/app/InGameTime.h"
#include "game/audio/ChromaMan.h"
#include "game/input/InputSystem.h"
#include "game/tasktree/TaskMan.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/stream/XFile.h"
#include "qeb/xapp/Message.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xnet/XAnalyticsManager.h"
#include "qeb/xs/XCamera.h"
#include "qeb/xs/XDisplayBase.h"
#include "qeb/xs/XDisplayManager.h"
#include "qeb/xs/XResourceManager.h"
#include "qeb/xsogl/XResourceCreationRegistry.h"
#include "qeb/xspx/ParticleService.h"
#include "tests/game/app/GameAppTestSupport.h"
#include "game/render/AntiAliasing.h"
#include "game/render/CustomDraw.h"
#include "game/render/FadeMan.h"
#include "game/gui/GuiCore.h"
#include "game/render/SceneScriptMan.h"
#include "tests/qeb/qebhelp/AppTestSupport.h"
#include "tests/qeb/xs/XDisplayTestSupport.h"
#include "tests/support/RecordingLightingLibrary.h"
#include "tests/support/TestSceneScript.h"

namespace {

bool g_bClockPaused = false;
int g_iPauses = 0;
int g_iUnpauses = 0;

// The game application with an in-game clock that counts its pauses.
class GameAppTest : public GameAppFixture {
 protected:
  void SetUp() override {
    PrepareRoot("gameapp");
    g_bClockPaused = false;
    g_iPauses = g_iUnpauses = 0;
    GameApp::InGameClock clock;
    clock.pfnIsPaused = [] { return g_bClockPaused; };
    clock.pfnPause = [] {
      g_bClockPaused = true;
      ++g_iPauses;
    };
    clock.pfnUnpause = [] {
      g_bClockPaused = false;
      ++g_iUnpauses;
    };
    GameApp::SetInGameClock(clock);
  }
  void TearDown() override {
    GameAppFixture::TearDown();
    GameApp::SetInGameClock(GameApp::InGameClock{});
    GameApp::SetStoreLocaleQuery(nullptr);
  }

  void WriteOptions(const std::string& strText) {
    apptest::WriteFile(m_strRoot + "/Scripts/GameOptions.txt", strText);
  }
};

}  // namespace

TEST_F(GameAppTest, InitMountsTheLooseFoldersReadsTheOptionsAndBuildsTheTaskTree) {
  WriteOptions(
      "GameOptions = {\n  DesignerMode = true;\n  Camera = { Zoom = { LevelEditorCloseDistance = 2.5; } "
      "}\n}\n");
  apptest::WriteFile(m_strRoot + "/Default.cfg", "/W:1024 /H:768 // a comment\n/NOSOUND\n");
  ASSERT_EQ(StartApp(""), 0);

  // Without data.zip the data aliases lead to the loose folders.
  EXPECT_EQ(m_pApp->GetDataArchive(), nullptr);
  EXPECT_TRUE(Logged("**** FINAL BUILD AND NO ZIP ****"));
  EXPECT_TRUE(Logged("NO Encrypted scripts file"));
  XFile file;
  EXPECT_EQ(file.Open("bootScripts:/Scripts/GameOptions.txt", kOpen_Read), 0);
  file.Close();

  // An empty command line reads root:/Default.cfg.
  EXPECT_EQ(m_pApp->GetWidth(), 1024);
  EXPECT_EQ(m_pApp->GetHeight(), 768);
  bool bNoSound = false;
  EXPECT_EQ(GameOptions::GetBool("?NoSound", bNoSound), 0);
  EXPECT_TRUE(bNoSound);
  // The option file: designer mode and the camera zoom.
  EXPECT_TRUE(m_pApp->IsDesignerMode());
  EXPECT_FLOAT_EQ(m_pApp->GetZoom(), 2.5f);
  uint32_t uShowMovies = 0;
  EXPECT_EQ(GameOptions::GetUint("?ShowMovies", uShowMovies), 0);
  EXPECT_EQ(uShowMovies, 1u);

  // The game task manager runs under the engine's root task.
  TaskMan* pTaskMan = m_pApp->GetGameTaskMan();
  ASSERT_NE(pTaskMan, nullptr);
  EXPECT_EQ(TaskMan::GetInstance(), pTaskMan);
  EXPECT_EQ(m_pApp->GetTaskManager()->GetTask(pTaskMan->GetTaskId()), pTaskMan);

  // The custom draws, in their order.
  std::vector<std::string> names;
  for (const auto& entry : XResourceCreationRegistry::GetInstance().GetEntries())
    names.push_back(entry.strName);
  const std::vector<std::string> expected = {
      "CustomDrawCreate",        "CustomDrawInstance",           "CreateFadeGeometry",
      "CreateAntiAliasGeometry", "CreateZarnsLandscapeGeometry", "CreateParticleDesc",
      "CreateParticleInst",      "DeleteParticleInstance",       "CreateInstancedGeometry"};
  EXPECT_EQ(names, expected);
  // The fade shape is the fade manager's, the custom draw's and the
  // anti-aliasing's shapes their classes'.
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Find("CreateFadeGeometry"), &FadeMan::CreateFadeGeometry);
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Create("CreateFadeGeometry", nullptr), E_FAIL);
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Find("CustomDrawCreate"), &CustomDraw::CustomDrawCreate);
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Find("CustomDrawInstance"), &CustomDraw::CustomDrawInstance);
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Find("CreateAntiAliasGeometry"),
            &AntiAliasing::CreateAntiAliasGeometry);
  // Without an instance to build below, the anti-aliasing builds nothing
  // and is left to build its shapes when one comes.
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Create("CreateAntiAliasGeometry", nullptr), 0);
  if (AntiAliasing* pAA = AntiAliasing::GetInstance()) {
    EXPECT_EQ(pAA->GetAAShape(), nullptr);
    EXPECT_EQ(pAA->GetPreShape(), nullptr);
  }
  // The particle instance's are the particle service's; a descriptor
  // callback needs a descriptor.
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Find("CreateParticleDesc"), &ParticleService::CreateParticleDesc);
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Find("CreateParticleInst"), &ParticleService::CreateParticleInst);
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Find("DeleteParticleInstance"),
            &ParticleService::DeleteParticleInstance);
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Create("CreateParticleDesc", nullptr), E_FAIL);
  // Still not built: the landscape's geometry.
  EXPECT_EQ(XResourceCreationRegistry::GetInstance().Create("CreateZarnsLandscapeGeometry", nullptr), E_NOTIMPL);
}

// A file written as "replays:probe.pqxr" lands in the host folder.
static void ExpectWrittenThroughTheAlias(const std::string& strFolder) {
  std::filesystem::create_directories(strFolder);
  XFile file;
  ASSERT_EQ(file.Open("replays:probe.pqxr", kOpen_Write), 0);
  uint32_t uWritten = 0;
  EXPECT_EQ(file.Write("RXQP", 4, &uWritten), 0);
  file.Close();
  std::ifstream in(strFolder + "probe.pqxr", std::ios::binary);
  std::string strBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(strBytes, "RXQP");
  std::filesystem::remove_all(strFolder);
}

// Replays go to a folder of the user's own, never below the data root:
// the folder the option names, else the user's data folder's "Replays".
TEST_F(GameAppTest, TheReplayFolderIsTheOptionsOrTheUsersOwn) {
  const std::string strFolder = std::filesystem::absolute(m_strRoot + "_replays").string();
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(("/REPLAYFOLDER:" + strFolder).c_str()), 0);
  EXPECT_TRUE(Logged(("Replays are recorded into and played from '" + strFolder + "/'").c_str()));
  ExpectWrittenThroughTheAlias(strFolder + "/");
}

TEST_F(GameAppTest, WithoutTheReplayOptionReplaysGoToTheUsersDataFolder) {
  const char* pszHome = std::getenv("HOME");
  const char* pszData = std::getenv("XDG_DATA_HOME");
  const std::string strHome = pszHome != nullptr ? pszHome : "", strData = pszData != nullptr ? pszData : "";
  const std::string strNewHome = std::filesystem::absolute(m_strRoot + "_home").string();
  setenv("HOME", strNewHome.c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  WriteOptions("GameOptions = { }\n");
  const HRESULT hr = StartApp("");
  if (pszHome != nullptr)
    setenv("HOME", strHome.c_str(), 1);
  else
    unsetenv("HOME");
  if (pszData != nullptr) setenv("XDG_DATA_HOME", strData.c_str(), 1);
  ASSERT_EQ(hr, 0);
  const std::string strFolder = strNewHome + "/.local/share/zarns/Replays/";
  EXPECT_TRUE(Logged(("Replays are recorded into and played from '" + strFolder + "'").c_str()));
  ExpectWrittenThroughTheAlias(strFolder);
  std::filesystem::remove_all(strNewHome);
}

// Start-up gives every step of the game task manager's tick an entry (the
// script fibres run on it) and names each least form once; shutdown
// empties them again.
TEST_F(GameAppTest, StartUpLeavesNoTickStepEmptyAndShutdownEmptiesThem) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  EXPECT_EQ(GameTickSteps::CountEmptySteps(), 0u);
  EXPECT_NE(TaskMan::GetTickHook(TaskMan::kStep_ScriptFibres), nullptr);
  // The destruction tick is the real one; the destruction manager names
  // its own least form (the damage pass) once.
  EXPECT_NE(TaskMan::GetTickHook(TaskMan::kStep_DestructionTick), nullptr);
  EXPECT_FALSE(Logged("World destruction: least form"));
  EXPECT_EQ(std::count_if(m_Lines.begin(), m_Lines.end(),
                          [](const std::string& s) {
                            return s.find("WS_DestructionManager: least form") != std::string::npos;
                          }),
            1);
  EXPECT_FALSE(Logged("tick have no entry"));
  EXPECT_FALSE(TaskMan::IsNetworkGame());  // answered by the MatchSpec: no match is set up
  StopApp();
  EXPECT_EQ(TaskMan::GetTickHook(TaskMan::kStep_ScriptFibres), nullptr);
}

// On a machine with a lit keyboard, the tick's keyboard lighting step shows
// the input system's highlighted keys in their colour as one effect, made
// again only when the keys changed, the previous effect going.
TEST_F(GameAppTest, TheKeyboardLightingStepShowsTheHighlightedKeys) {
  test_support::RecordingLightingLibrary library;
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  ChromaMan* pChroma = ChromaMan::GetInstance();
  TaskMan* pTaskMan = TaskMan::GetInstance();
  ASSERT_NE(pChroma, nullptr);
  ASSERT_NE(pTaskMan, nullptr);
  const TaskMan::TickHook pfnStep = TaskMan::GetTickHook(TaskMan::kStep_KeyboardLighting);
  ASSERT_NE(pfnStep, nullptr);
  InputSystem::ClearHighlightKeys();
  InputSystem::SetHighlightDirty(false);
  pfnStep(0.0f, 0.0f);
  EXPECT_EQ(pTaskMan->GetLightingEffectId(), -1);  // nothing changed: nothing lit
  EXPECT_EQ(pChroma->GetPendingCount(), 0);

  const uint16_t uW = ChromaMan::GetKeyCode("W"), uA = ChromaMan::GetKeyCode("A");
  ASSERT_NE(uW, ChromaKeyboardKeyData::kNoKey);
  ASSERT_NE(uA, ChromaKeyboardKeyData::kNoKey);
  InputSystem::SetHighlightColour(0x0033CC11u);
  InputSystem::AddHighlightKey(uW);
  InputSystem::AddHighlightKey(uA);
  pfnStep(0.0f, 0.0f);
  const int32_t iFirst = pTaskMan->GetLightingEffectId();
  ASSERT_NE(iFirst, -1);
  EXPECT_FALSE(InputSystem::IsHighlightDirty());
  const ChromaEffect* pEffect = pChroma->FindEffect(iFirst);
  ASSERT_NE(pEffect, nullptr);
  ASSERT_EQ(pEffect->GetDescription()->GetKind(), ChromaEffectData::kSolidColor);
  EXPECT_EQ(static_cast<const ChromaSolidColorData*>(pEffect->GetDescription())->GetColour(), 0x0033CC11u);
  ASSERT_EQ(pEffect->GetTarget()->GetKind(), ChromaHardwareData::kKeyboardKeys);
  const auto* pKeys = static_cast<const ChromaKeyboardKeyData*>(pEffect->GetTarget());
  ASSERT_EQ(pKeys->GetCount(), 2u);
  EXPECT_EQ(pKeys->GetKey(0), uW);
  EXPECT_EQ(pKeys->GetKey(1), uA);
  pChroma->Update(TaskMan::kLogicStep);

  // Unchanged keys keep the effect; a change replaces it.
  pfnStep(0.0f, 0.0f);
  EXPECT_EQ(pTaskMan->GetLightingEffectId(), iFirst);
  InputSystem::ClearHighlightKeys();
  InputSystem::AddHighlightKey(uA);
  pfnStep(0.0f, 0.0f);
  const int32_t iSecond = pTaskMan->GetLightingEffectId();
  EXPECT_NE(iSecond, -1);
  EXPECT_NE(iSecond, iFirst);
  pChroma->Update(TaskMan::kLogicStep);
  EXPECT_EQ(pChroma->FindEffect(iFirst), nullptr);
  ASSERT_NE(pChroma->FindEffect(iSecond), nullptr);
  EXPECT_EQ(static_cast<const ChromaKeyboardKeyData*>(pChroma->FindEffect(iSecond)->GetTarget())->GetCount(), 1u);
  InputSystem::ClearHighlightKeys();
  InputSystem::SetHighlightDirty(false);
  StopApp();
}

TEST_F(GameAppTest, ALoneLobbyInvitationIsStoredAndTheDefaultOptionsAreRead) {
  WriteOptions("GameOptions = { }\n");
  apptest::WriteFile(m_strRoot + "/Default.cfg", "/W:640\n");
  ASSERT_EQ(StartApp("+connect_lobby 109775240951347235"), 0);
  EXPECT_EQ(m_pApp->GetLobbyId(), 109775240951347235ull);
  EXPECT_EQ(m_pApp->GetWidth(), 640);
  ASSERT_EQ(m_CmdLine.GetArgCount(), 1u);
  EXPECT_STREQ(m_CmdLine.GetArg(0).c_str(), "/CONFIG:root:/Default.cfg");
}

TEST_F(GameAppTest, ALobbyAmongOtherArgumentsIsReadByTheOptionParser) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp("/W:700 +connect_lobby 42"), 0);
  EXPECT_EQ(m_pApp->GetLobbyId(), 42u);
  EXPECT_EQ(m_pApp->GetWidth(), 700);
  EXPECT_EQ(m_CmdLine.GetArgCount(), 3u);
}

TEST_F(GameAppTest, WithoutARenderManagerInitFailsInsteadOfRunningHalfStarted) {
  WriteOptions("GameOptions = { }\n");
  QebAssertCapture asserts;
  GameApp app;
  DefaultQebAppInit_t init;  // no render manager
  EXPECT_LT(app.Init(init), 0);
  EXPECT_TRUE(Logged("No render manager"));
  EXPECT_EQ(app.GetGameTaskMan(), nullptr);
  EXPECT_EQ(app.Shutdown(), 0);  // nothing was started: nothing to undo
}

TEST_F(GameAppTest, TheFrameClampsStallsAndNeverPassesZero) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  struct Case {
    float fScale, fElapsed, fExpected;
  } const kCases[] = {
      {1.0f, 2.0f, 0.15f},    // a stall passes at most 0.15 s
      {0.5f, 2.0f, 0.075f},   // times the time scale
      {0.0f, 0.02f, 0.001f},  // a scale of 0 still moves
      {1.0f, 0.02f, 0.02f},
  };
  for (const Case& c : kCases) {
    m_pApp->SetTimeScale(c.fScale);
    m_pApp->Tick(c.fElapsed);
    EXPECT_FLOAT_EQ(m_pApp->GetLastUpdateStep(), c.fExpected) << c.fScale << " " << c.fElapsed;
  }
}

TEST_F(GameAppTest, ClosingTheWindowRequestsTheExitStateAndEndsTheFrames) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  g_bClockPaused = true;
  EXPECT_TRUE(m_pApp->Step());
  Message* pClose = new Message(kMsgWindowClosed);
  m_pApp->OnMessage(pClose);
  ASSERT_NE(GameState::GetInstance(), nullptr);
  EXPECT_TRUE(GameState::GetInstance()->IsRequestedState(kGameState_Exit));
  EXPECT_FALSE(g_bClockPaused);  // a paused in-game clock is released
  EXPECT_TRUE(m_pApp->IsQuitFlagSet());
  EXPECT_FALSE(m_pApp->Step());
  EXPECT_TRUE(m_pApp->IsQuitRequested());
}

TEST_F(GameAppTest, RequestExitAsksForTheExitStateAndStopsTheNextStep) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  m_pApp->RequestExit();
  EXPECT_TRUE(GameState::GetInstance()->IsRequestedState(kGameState_Exit));
  EXPECT_FALSE(m_pApp->Step());
}

TEST_F(GameAppTest, ActivationPausesTheClockOnlyInDesignerMode) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  struct Case {
    bool bDesigner;
    uint16_t uMessage;
    bool bPausedBefore, bPausedAfter;
  } const kCases[] = {
      {true, kMsgWindowDeactivated, false, true}, {true, kMsgWindowActivated, true, false},
      {true, kMsgWindowShown, true, false},       {false, kMsgWindowDeactivated, false, false},
      {false, kMsgWindowActivated, true, true},   {true, kMsgWindowHidden, false, false},
  };
  for (const Case& c : kCases) {
    m_pApp->SetDesignerMode(c.bDesigner);
    g_bClockPaused = c.bPausedBefore;
    m_pApp->OnMessage(new Message(c.uMessage));
    EXPECT_EQ(g_bClockPaused, c.bPausedAfter) << c.bDesigner << " " << c.uMessage;
  }
  EXPECT_FALSE(m_pApp->IsQuitFlagSet());
}

// Without a clock of its own installed, the application pauses the match
// through the in-game helper: one pause reference taken when a designer's
// window loses the focus, given back when it gets it again; outside designer
// mode losing the focus leaves the match running, and a close gives back a
// pause it finds.
TEST_F(GameAppTest, WithoutAClockOfItsOwnTheMatchPausesThroughTheInGameHelper) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  GameApp::SetInGameClock(GameApp::InGameClock{});
  ASSERT_EQ(InGameTime::GetPauseRefs(), 0);
  struct Case {
    bool bDesigner;
    uint16_t uMessage;
    int32_t iRefsAfter;
  } const kCases[] = {
      {false, kMsgWindowDeactivated, 0}, {true, kMsgWindowDeactivated, 1}, {true, kMsgWindowDeactivated, 1},
      {true, kMsgWindowActivated, 0},    {true, kMsgWindowActivated, 0},   {true, kMsgWindowDeactivated, 1},
      {true, kMsgWindowShown, 0},        {true, kMsgWindowDeactivated, 1}, {false, kMsgWindowClosed, 0},
  };
  for (const Case& c : kCases) {
    m_pApp->SetDesignerMode(c.bDesigner);
    m_pApp->OnMessage(new Message(c.uMessage));
    EXPECT_EQ(InGameTime::GetPauseRefs(), c.iRefsAfter) << c.bDesigner << " " << c.uMessage;
  }
  EXPECT_EQ(g_iPauses + g_iUnpauses, 0);  // the test's own clock is out
  while (InGameTime::GetPauseRefs() > 0) InGameTime::Unpause();
}

TEST_F(GameAppTest, ShutdownCanRunTwice) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  EXPECT_EQ(m_pApp->Shutdown(), 0);
  EXPECT_TRUE(m_pApp->IsShutDown());
  EXPECT_EQ(TaskMan::GetInstance(), nullptr);
  EXPECT_EQ(GameOptions::GetOptions(), nullptr);
  EXPECT_EQ(m_pApp->Shutdown(), 0);
}

TEST_F(GameAppTest, TheUiViewportIsLaidOutNineteenTwentyUnitsWide) {
  struct Case {
    int32_t iWidth, iHeight;
    double dWidth, dHeight;
  } const kCases[] = {
      {800, 600, 1920.0001220703125, 1440.0001220703125},
      {1280, 1024, 1920.0, 1536.0},
      {1920, 1080, 1920.0, 1080.0},
      {2560, 1440, 1920.0, 1080.0},
  };
  for (const Case& c : kCases) {
    float fWidth = 0.0f, fHeight = 0.0f;
    GameApp::ComputeUiViewport(c.iWidth, c.iHeight, fWidth, fHeight);
    EXPECT_EQ(static_cast<double>(fWidth), c.dWidth) << c.iWidth << "x" << c.iHeight;
    EXPECT_EQ(static_cast<double>(fHeight), c.dHeight) << c.iWidth << "x" << c.iHeight;
  }
  // A window of no size is laid out as one pixel, never divided by zero.
  float fWidth = 0.0f, fHeight = 0.0f;
  GameApp::ComputeUiViewport(0, 0, fWidth, fHeight);
  EXPECT_TRUE(std::isfinite(fWidth) && std::isfinite(fHeight));
}

TEST_F(GameAppTest, ADisplayChangeCarriesTheRequestedSizeToTheViewAndTheLayers) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  const uint32_t uGame = pDisplays->Create(new xstest::PlainDisplay, "Game", nullptr, nullptr);
  ASSERT_EQ(pDisplays->BeginDisplay(uGame), 0);  // the view keeps its display current

  XDisplaySettings settings;
  settings.iWidth = 2560;
  settings.iHeight = 1440;
  settings.bFullscreen = 1;
  // The frame holds the resource manager's lock already: the change takes it again.
  QebHelp::LockResourceManager();
  EXPECT_EQ(m_pApp->OnDisplaySettingsChanged(settings), 0);
  QebHelp::UnlockResourceManager();
  EXPECT_FALSE(XResourceManager::c_pTheInstance->IsHeld());

  const PendingDisplayChange& pending = PendingDisplayChange::GetInstance();
  EXPECT_TRUE(pending.bChanged);
  EXPECT_EQ(pending.settings.iWidth, 2560);
  EXPECT_EQ(pending.settings.iHeight, 1440);
  EXPECT_EQ(pending.settings.bFullscreen, 1);
  EXPECT_EQ(m_pApp->GetUiViewportWidth(), 1920.0f);
  EXPECT_EQ(m_pApp->GetUiViewportHeight(), 1080.0f);
  EXPECT_EQ(pDisplays->Get(uGame)->GetWidth(), 2560.0f);
  EXPECT_FLOAT_EQ(pDisplays->Get(uGame)->GetProjection().m11, 2.0f / 2560.0f);
  EXPECT_FLOAT_EQ(m_pApp->GetAspectRatio(), 2560.0f / 1440.0f);
  // Analytics are there to hear of the new size (the null manager keeps nothing).
  ASSERT_NE(QebHelp::GetAnalyticsManager(false), nullptr);

  // Zero sizes are carried to the view as asked, but nothing divides by them.
  settings.iWidth = 0;
  settings.iHeight = 0;
  EXPECT_EQ(m_pApp->OnDisplaySettingsChanged(settings), 0);
  EXPECT_EQ(pending.settings.iWidth, 0);
  EXPECT_FLOAT_EQ(m_pApp->GetAspectRatio(), 1.0f);
  EXPECT_TRUE(std::isfinite(m_pApp->GetPerspective().fTop));
}

TEST_F(GameAppTest, ADisplayChangeWithoutACurrentDisplayResizesNone) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  XDisplayManager* pDisplays = XDisplayManager::GetInstance();
  const uint32_t uGame = pDisplays->Create(new xstest::PlainDisplay, "Game", nullptr, nullptr);
  XDisplaySettings settings;
  settings.iWidth = 1024;
  settings.iHeight = 768;
  EXPECT_EQ(m_pApp->OnDisplaySettingsChanged(settings), 0);
  EXPECT_EQ(pDisplays->Get(uGame)->GetWidth(), 100.0f);  // as Reset left it
  EXPECT_EQ(pDisplays->GetCurrent(), nullptr);
  EXPECT_EQ(XDisplayManager::kBeginInvalid, pDisplays->BeginDisplay(77));
}

TEST_F(GameAppTest, CamerasFollowTheDisplaysAspectAndBindTheirLayers) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  // The cameras are bound to the script's passes and layers.
  ASSERT_NE(test_support::InstallProgramSceneScript(m_pRenderManager), nullptr);
  m_pApp->SetUpCameras(1920, 1080);
  EXPECT_NEAR(m_pApp->GetAspectRatio(), 1.7778f, 1e-4f);
  const GameApp::Projection& p = m_pApp->GetPerspective();
  EXPECT_EQ(p.fRight, 0.1821251f);
  EXPECT_NEAR(p.fTop, 0.1024454f, 1e-7f);
  EXPECT_EQ(p.fNear, 20.0f);
  EXPECT_EQ(p.fFar, 100000.0f);
  EXPECT_FALSE(p.bOrthographic);
  EXPECT_TRUE(m_pApp->GetOrthographic().bOrthographic);
  EXPECT_EQ(m_pApp->GetOrthographic().fFar, 6000.0f);

  // The world layers show the main camera (the two background layers after
  // them get their own).
  for (uint32_t i = 0; i + 2 < kSceneWorldLayerCount; ++i)
    EXPECT_EQ(m_pRenderManager->GetLayerCamera<IXCamera>(SceneLayerNames[i]), m_pApp->GetCamera())
        << SceneLayerNames[i];
  EXPECT_EQ(m_pRenderManager->GetLayerCamera<IXCamera>("FWDP_Transparent:WS_LandscapeMID"),
            m_pApp->GetCamera());
  // The special cameras own their layers.
  auto* pFade = static_cast<XCamera*>(m_pApp->GetLayerCamera(GameApp::kCamera_Fade));
  ASSERT_NE(pFade, nullptr);
  EXPECT_EQ(m_pRenderManager->GetLayerCamera<IXCamera>("PostProcessA:PPL_Fade"), pFade);
  EXPECT_EQ(pFade->GetFrustum().fRight, 384.0f);
  EXPECT_EQ(pFade->GetPosition().x, 64.0f);
  EXPECT_EQ(m_pRenderManager->GetLayerCamera<IXCamera>("PostProcessA:PPL_GUI_2"),
            m_pApp->GetLayerCamera(GameApp::kCamera_Overlay));
  // The pointers' cursors show the overlay's GUI units, in the last pass to
  // reach the screen: after the 2-D UI's panels, which once hid them.
  EXPECT_EQ(m_pRenderManager->GetLayerCamera<IXCamera>(Gui::kCursorPass),
            m_pApp->GetLayerCamera(GameApp::kCamera_Overlay));
  {
    SceneScript* pScript = m_pRenderManager->GetSceneScript();
    ASSERT_NE(pScript, nullptr);
    const std::string strCursorPass(Gui::kCursorPass, std::strchr(Gui::kCursorPass, ':'));
    ASSERT_NE(pScript->FindPass(strCursorPass.c_str()), nullptr);
    const uint32_t uPasses = pScript->GetNumPasses();
    uint32_t uCursor = 0, uScreenPasses = 0;
    for (uint32_t i = 0; i < uPasses; ++i) {
      const std::string strName = pScript->GetPass(i)->GetName();
      if (strName == strCursorPass) uCursor = i;
      for (const char* pszScreenPass : {"PostProcessA", "UIPass", "LoadingScreen"})
        if (strName == pszScreenPass) {
          ++uScreenPasses;
          EXPECT_LT(i, uCursor == 0 ? uPasses : uCursor) << strName;
        }
    }
    EXPECT_EQ(uScreenPasses, 3u);
    EXPECT_NE(uCursor, 0u);
  }
  EXPECT_EQ(m_pRenderManager->GetLayerCamera<IXCamera>("DRL_RenderGeometry_GuiBG"),
            m_pApp->GetLayerCamera(GameApp::kCamera_GuiBG));
  // The post-processing layers share the middle game layer's camera.
  EXPECT_EQ(m_pRenderManager->GetLayerCamera<IXCamera>("BloomBlurH:BloomBlurHLayer"), m_pApp->GetCamera());

  m_pApp->SetZoomScale(2.0f);
  m_pApp->RefreshCameraZoom();
  EXPECT_FLOAT_EQ(m_pApp->GetOrthographic().fRight, m_pApp->GetZoom() * 2.0f * 0.1821251f);
}

TEST_F(GameAppTest, LanguagesMapToTheirTextFiles) {
  struct Case {
    int32_t iIndex, iRegion;
    const char* pszFile;
  } const kCases[] = {
      {10, GameApp::kRegion_Europe, "bootData:/Language/AllTextBra.bin"},
      {2, GameApp::kRegion_Europe, "bootData:/Language/AllTextEng.bin"},
      {2, GameApp::kRegion_US, "bootData:/Language/AllTextUsa.bin"},
      {0, GameApp::kRegion_Europe, "bootData:/Language/AllTextEng.bin"},
      {1, GameApp::kRegion_Europe, "bootData:/Language/AllTextUsa.bin"},
      {4, GameApp::kRegion_US, "bootData:/Language/AllTextGer.bin"},
      {99, GameApp::kRegion_Europe, "bootData:/Language/AllTextEng.bin"},
  };
  for (const Case& c : kCases) EXPECT_STREQ(GameApp::GetLanguageFile(c.iIndex, c.iRegion).c_str(), c.pszFile);
  EXPECT_EQ(GameApp::GetLanguageName(1), nullptr);
  EXPECT_EQ(GameApp::GetLanguageName(11), nullptr);
  EXPECT_STREQ(GameApp::GetLanguageName(6), "japanese");
}

TEST_F(GameAppTest, TheStoreChoosesTheLanguageAndCountry) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  // No store: the language stays, US English becomes English.
  GameApp::SetStoreLocaleQuery([](XString&, XString&) { return false; });
  m_pApp->SetLanguage(GameApp::kLanguage_USEnglish);
  m_pApp->SelectLanguage();
  EXPECT_EQ(m_pApp->GetLanguage(), GameApp::kLanguage_English);
  EXPECT_TRUE(m_pApp->IsLanguageSet());
  EXPECT_STREQ(m_pApp->GetCountryCode().c_str(), "GB");

  GameApp::SetStoreLocaleQuery([](XString& strLanguage, XString& strCountry) {
    strLanguage = "BRAZILIAN";
    strCountry = "BR";
    return true;
  });
  m_pApp->SelectLanguage();
  EXPECT_EQ(m_pApp->GetLanguage(), GameApp::kLanguage_Brazilian);
  EXPECT_STREQ(m_pApp->GetCountryCode().c_str(), "BR");

  GameApp::SetStoreLocaleQuery([](XString& strLanguage, XString&) {
    strLanguage = "klingon";
    return true;
  });
  m_pApp->SelectLanguage();
  EXPECT_EQ(m_pApp->GetLanguage(), GameApp::kLanguage_Brazilian);  // no match keeps the index
}

TEST_F(GameAppTest, DisplayOptionsAreWrittenBackToTheOptionFile) {
  WriteOptions("GameOptions = { }\n");
  const std::string strCfg = m_strRoot + "/Display.cfg";
  apptest::WriteFile(strCfg, "/WIN\n/W:800\n");
  ASSERT_EQ(StartApp("/CONFIG:root:/Display.cfg"), 0);
  EXPECT_EQ(m_pApp->GetWidth(), 800);
  m_pApp->SetWidth(1280);
  m_pApp->SetHeight(720);
  m_pApp->SetFullscreenField(true);
  EXPECT_EQ(m_pApp->StoreDisplayOptions(), 0);
  const std::string strText = apptest::ReadFile(strCfg);
  for (const char* pszLine :
       {"/W:1280", "/H:720", "/VSYNC:1", "/FS", "/Particles:1.000000", "/SkyBox:1", "/WaterQuality:"})
    EXPECT_NE(strText.find(pszLine), std::string::npos) << pszLine << " in\n" << strText;
  EXPECT_EQ(strText.find("\n/WIN"), std::string::npos) << strText;
}

// The program's configuration as its entry hands it over: the lines of the
// file it read, written back to the user's copy, in one write, the file
// read left alone.
TEST_F(GameAppTest, DisplayOptionsGoToTheUsersCopyAndNeverToTheFileRead) {
  WriteOptions("GameOptions = { }\n");
  const std::string strShipped = m_strRoot + "/Default.cfg";
  const std::string strText = "/RUNMODE:GAME_ONLY /QUITAFTER:300\n/WIN\n/W:800\n/AA:Fxaa\n";
  apptest::WriteFile(strShipped, strText);
  const std::string strCopy = apptest::ScratchDir("display_copy") + "/user/zarns/Default.cfg";
  ASSERT_EQ(StartApp("/RUNMODE:GAME_ONLY /W:800"), 0);
  m_pApp->LoadConfigLines(strShipped.c_str(), strText.c_str());
  m_pApp->SetConfigCopy(strCopy.c_str());
  m_pApp->SetWidth(1280);
  m_pApp->SetHeight(720);
  m_pApp->SetFullscreenField(true);
  EXPECT_EQ(m_pApp->StoreDisplayOptions(), 0);
  EXPECT_EQ(apptest::ReadFile(strShipped), strText);
  const std::string strWritten = apptest::ReadFile(strCopy);
  // The lines in their places ("/AA" from this run's options, which name
  // none), the window line disabled, then the new ones.
  const std::string strStart = "/RUNMODE:GAME_ONLY /QUITAFTER:300\r\n//WIN\r\n/W:1280\r\n/AA:None\r\n/H:720\r\n/VSYNC:";
  EXPECT_EQ(strWritten.rfind(strStart, 0), 0u) << strWritten;
  for (const char* pszLine : {"\r\n/FS\r\n", "\r\n/Particles:1.000000\r\n", "\r\n/SkyBox:1\r\n", "\r\n/WaterQuality:"})
    EXPECT_NE(strWritten.find(pszLine), std::string::npos) << pszLine << " in\n" << strWritten;
  EXPECT_FALSE(std::filesystem::exists(strCopy + ".tmp"));

  // Back to a window: "/FS" is disabled and "/WIN" on again.
  m_pApp->SetFullscreenField(false);
  EXPECT_EQ(m_pApp->StoreDisplayOptions(), 0);
  const std::string strAgain = apptest::ReadFile(strCopy);
  EXPECT_NE(strAgain.find("\r\n/WIN\r\n"), std::string::npos) << strAgain;
  EXPECT_NE(strAgain.find("\r\n//FS\r\n"), std::string::npos) << strAgain;
}

TEST_F(GameAppTest, AnalyticsCallsReachTheDefaultManager) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  IXAnalyticsManager* pManager = QebHelp::GetAnalyticsManager(false);
  ASSERT_NE(pManager, nullptr);
  EXPECT_EQ(pManager->GetClass(), &XAnalyticsManager::c_class);  // no service configured in this build
  EXPECT_EQ(m_pApp->SendAnalyticsEvent("Match", "Start", "Level1", 3), E_NOTIMPL);
  EXPECT_EQ(m_pApp->SendAnalyticsScreen("Home"), E_NOTIMPL);
  EXPECT_EQ(m_pApp->SendAnalyticsValue(7), E_NOTIMPL);
  EXPECT_FALSE(pManager->IsBusy());
}

#include "game/app/TicketFileManager.h"

TEST_F(GameAppTest, TheTicketFileKeepsTextsInDesignerModeOnly) {
  WriteOptions("GameOptions = { }\n");
  ASSERT_EQ(StartApp(""), 0);
  const std::string strTicket = m_strRoot + "/GameTicket.txt";
  {
    TicketFileManager outside(false);
    outside.SetString("Level", "ignored");
    EXPECT_STREQ(outside.GetString("Level").c_str(), "");
    EXPECT_FALSE(outside.Exists());
  }
  EXPECT_FALSE(std::filesystem::exists(strTicket));  // nothing written outside designer mode
  {
    TicketFileManager ticket(true);
    EXPECT_FALSE(ticket.IsLoaded());
    EXPECT_TRUE(Logged("Couldn't open Game ticket file"));
    ticket.SetString("Level", "Beach \"One\"");
  }
  ASSERT_TRUE(std::filesystem::exists(strTicket));
  {
    TicketFileManager ticket(true);
    EXPECT_TRUE(ticket.IsLoaded());
    EXPECT_STREQ(ticket.GetString("Level").c_str(), "Beach \"One\"");
    EXPECT_STREQ(ticket.GetString("Missing").c_str(), "");
    EXPECT_TRUE(ticket.Exists());
    EXPECT_TRUE(ticket.Delete());
    EXPECT_FALSE(ticket.Exists());
    EXPECT_FALSE(ticket.Delete());
  }
  // A file that is no JSON object is reported and ignored.
  apptest::WriteFile(strTicket, "[1, 2");
  {
    TicketFileManager ticket(true);
    EXPECT_FALSE(ticket.IsLoaded());
    EXPECT_STREQ(ticket.GetString("Level").c_str(), "");
  }
}

TEST_F(GameAppTest, WithoutAStoreTheLocaleOrTheOptionNamesTheLanguage) {
  struct Case {
    const char* pszLocale;
    const char* pszLanguage;
    const char* pszCountry;
  } const kCases[] = {
      {"fr_FR.UTF-8", "french", "FR"},
      {"pt_BR", "brazilian", "BR"},
      {"pt_PT", "", "PT"},
      {"de_AT@euro", "german", "AT"},
      {"C", "", ""},
      {"", "", ""},
      {"en_GB.UTF-8", "english", "GB"},
  };
  GameOptions::Create();
  for (const Case& c : kCases) {
    XString strLanguage, strCountry;
    GameApp::QueryLocale(c.pszLocale, strLanguage, strCountry);
    EXPECT_STREQ(strLanguage.c_str(), c.pszLanguage) << c.pszLocale;
    EXPECT_STREQ(strCountry.c_str(), c.pszCountry) << c.pszLocale;
  }
  // "?GameLanguage" (an index) wins over the locale.
  GameOptions::SetInt("GameLanguage", 7);
  XString strLanguage, strCountry;
  EXPECT_TRUE(GameApp::QueryLocale("fr_FR", strLanguage, strCountry));
  EXPECT_STREQ(strLanguage.c_str(), "polish");
  GameOptions::Release();
}

#include "qeb/stream/XFile.h"
#include "qeb/stream/XMemoryStream.h"
#include "qeb/xnet/XCryptSymKey.h"
#include "tests/qeb/xrm/ZipTestSupport.h"

TEST_F(GameAppTest, TheScriptArchiveIsDecryptedIntoMemoryAtStartUp) {
  WriteOptions("GameOptions = { }\n");
  // Enciphered as one Write of the whole content does it: the keystream of
  // the file's own length.
  const char* pszPassword = "ScriptsPass0123456789ABCDEF0123";
  uint8_t key[32] = {};
  std::memcpy(key, pszPassword, 31);
  // The archive holds the common data folder as the loose tree does.
  const std::string plain = ziptest::ZipBuilder()
                                .Add("commondata/Scripts/GameOptions.txt", "GameOptions = { }\n")
                                .Add("commondata/Scripts/FromTheArchive.txt", ziptest::TextBytes(3000))
                                .Build();
  QebPtr<XCryptSymKey> pKey = new XCryptSymKey;
  pKey->SetKey(key);
  std::string cipher(plain.size(), '\0');
  pKey->Encrypt(plain.size(), reinterpret_cast<const uint8_t*>(plain.data()),
                reinterpret_cast<uint8_t*>(cipher.data()), static_cast<uint32_t>(plain.size()));
  std::filesystem::create_directories(m_strRoot + "/commondata");
  apptest::WriteFile(m_strRoot + "/commondata/scripts.rpg", cipher);
  setenv("ZARNS_SCRIPT_ARCHIVE_PASSWORD", pszPassword, 1);
  const HRESULT hr = StartApp("");
  unsetenv("ZARNS_SCRIPT_ARCHIVE_PASSWORD");
  ASSERT_EQ(hr, 0);

  IXMemoryMappedStream* pStream = m_pApp->GetScriptArchiveStream();
  ASSERT_NE(pStream, nullptr);
  XStreamBuffer buffer;
  XStreamStats stats;
  ASSERT_EQ(pStream->GetBuffer(&buffer), 0);
  ASSERT_EQ(pStream->Stat(&stats), 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.pData), stats.uSize), plain);
  // The decrypted archive serves the script aliases.
  ASSERT_NE(m_pApp->GetScriptArchive(), nullptr);
  XFile file;
  ASSERT_EQ(file.Open("bootScripts:/Scripts/FromTheArchive.txt", kOpen_Read | kOpen_NoFileEvent), S_OK);
  std::string read(3000, '\0');
  uint32_t uRead = 0;
  ASSERT_EQ(file.Read(read.data(), 3000, &uRead), S_OK);
  read.resize(uRead);
  EXPECT_EQ(read, ziptest::TextBytes(3000));
}

#include "game/app/GameFlow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "game/app/GameOptions.h"
#include "game/app/GameState.h"
#include "game/app/InGameTime.h"
#include "game/match/BaseFlowEnder.h"
#include "game/match/BaseFlowLogic.h"
#include "game/match/BaseTurnEnder.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/SchemeMan.h"
#include "game/netplay/ReplayFile.h"
#include "game/netplay/ReplayFileMan.h"
#include "game/progression/TallyMan.h"
#include "game/render/FadeMan.h"
#include "game/saves/ResourceGroupMan.h"
#include "game/tasktree/TaskMan.h"
#include "game/tasktree/Trackable.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/qebscript/DatumAccess.h"
#include "qeb/stream/IXStorage.h"
#include "qeb/stream/XMultiStorage.h"
#include "qeb/xapp/IXApplication.h"
#include "qeb/xapp/Service.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/XEntityClass.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebClassManager.h"
#include "qeb/xbase/QebStorageAccess.h"
#include "qeb/xbase/Qebmo.h"
#include "tests/game/netplay/ReplayTestSupport.h"

namespace {

// -- A match pair that plays itself -----------------------------------------

constexpr GUID kClsidTestMatchLogic = {0x5E0C1A4B, 0x2F1D, 0x4C7A, {0x9B, 0x11, 0x3A, 0x7D, 0x20, 0x61, 0xC0, 0x01}};
constexpr GUID kClsidTestMatchEnder = {0x5E0C1A4B, 0x2F1D, 0x4C7A, {0x9B, 0x11, 0x3A, 0x7D, 0x20, 0x61, 0xC0, 0x02}};
constexpr GUID kClsidNotAFlow = {0x5E0C1A4B, 0x2F1D, 0x4C7A, {0x9B, 0x11, 0x3A, 0x7D, 0x20, 0x61, 0xC0, 0x03}};

// How the test match behaves.
int32_t g_iPlayTicks = 5;      // ticks of play before it ends itself
bool g_bDieAtOnce = false;     // dead before it is opened
int32_t g_iMatchesStarted = 0;

class TestMatchEnder : public BaseFlowEnder {
  QEB_DECLARE_CLASS_RECORD(TestMatchEnder, XEntityClass)
};

class TestMatchLogic : public BaseFlowLogic {
  QEB_DECLARE_CLASS_RECORD(TestMatchLogic, XEntityClass)

 public:
  float LogicUpdate(float fTime) override {
    if (IsSignalled(kSignal_Initialising)) {
      ++g_iMatchesStarted;
      Signal(g_bDieAtOnce ? kSignal_Dead : kSignal_Init);
    } else if (IsSignalled(kSignal_Opening)) {
      Signal(kSignal_Opened);
    } else if (IsSignalled(kSignal_Opened)) {
      if (++m_iTicks >= g_iPlayTicks && m_pEnder != nullptr) m_pEnder->Signal(BaseFlowEnder::kEnd_Ended);
      if (m_pEnder != nullptr && m_pEnder->IsSignalled(BaseFlowEnder::kEnd_Ended)) Signal(kSignal_Dead);
    }
    return BaseFlowLogic::LogicUpdate(fTime);
  }
  int32_t m_iTicks = 0;
};

// A task object that is no flow class at all.
class NotAFlow : public BaseManager {
  QEB_DECLARE_CLASS_RECORD(NotAFlow, XEntityClass)
};

const QebClassInfo s_EnderInfo = {"TestMatchEnder", 0, sizeof(TestMatchEnder), &kClsidTestMatchEnder, nullptr,
                                  0, 0, 0, nullptr, nullptr};
const QebClassInfo s_LogicInfo = {"TestMatchLogic", 0, sizeof(TestMatchLogic), &kClsidTestMatchLogic, nullptr,
                                  0, 0, 0, nullptr, nullptr};
const QebClassInfo s_NotAFlowInfo = {"NotAFlow", 0, sizeof(NotAFlow), &kClsidNotAFlow, nullptr,
                                     0, 0, 0, nullptr, nullptr};

}  // namespace

XEntityClass TestMatchEnder::c_class(&s_EnderInfo, &BaseFlowEnder::c_class, &QebCreateTracked<TestMatchEnder>);
XEntityClass TestMatchLogic::c_class(&s_LogicInfo, &BaseFlowLogic::c_class, &QebCreateTracked<TestMatchLogic>);
XEntityClass NotAFlow::c_class(&s_NotAFlowInfo, &BaseManager::c_class, &QebCreateTracked<NotAFlow>);

namespace {

// -- What the flow asks of the other subsystems -----------------------------

std::vector<std::string> g_Actions;
std::vector<std::string> g_Analytics;
uint32_t g_uNowMs = 1000;
bool g_bPlatformPending = false;
bool g_bAnalyticsBusy = false;
bool g_bPortalDown = false;
int g_iMovieTicks = 0;  // ticks the start-up movie answers that it still plays

uint32_t FakeClock() { return g_uNowMs; }

// The engine application, as far as the flow's quit reaches it.
class QuitApp : public IXApplication {
 public:
  HRESULT QueryInterface(const GUID&, void**) override { return E_NOINTERFACE; }
  uint32_t AddRef() override { return 1; }
  uint32_t Release() override { return 1; }
  QebClass* GetClass() override { return nullptr; }
  HRESULT AddArchive(const XString&) override { return S_OK; }
  HRESULT AddStorage(IXStorage*, bool) override { return S_OK; }
  HRESULT OnMessage(Message*) override { return 1; }
  float SetTimeScale(float) override { return 1.0f; }
  float GetTimeScale() override { return 1.0f; }
  HRESULT SetTime(float) override { return S_OK; }
  HRESULT Pause() override { return S_OK; }
  HRESULT Resume() override { return S_OK; }
  HRESULT RequestQuit() override {
    ++m_iQuits;
    return S_OK;
  }
  bool IsQuitRequested() override { return m_iQuits > 0; }
  HRESULT Run() override { return S_OK; }
  HRESULT Init(const DefaultQebAppInit_t&) override { return S_OK; }
  HRESULT Shutdown() override { return S_OK; }
  HRESULT RequestDisplayReset() override { return S_OK; }
  int m_iQuits = 0;
};

template <GameFlow::Action A>
HRESULT Record(const void* pArgument) {
  std::string strName = "action " + std::to_string(static_cast<int>(A));
  if (A == GameFlow::kAction_LoadBundle) strName = std::string("load ") + static_cast<const char*>(pArgument);
  if (A == GameFlow::kAction_UnloadBundle) strName = std::string("unload ") + static_cast<const char*>(pArgument);
  if (A == GameFlow::kAction_ReadResourceGroup) strName = std::string("group ") + static_cast<const char*>(pArgument);
  g_Actions.push_back(strName);
  if (A == GameFlow::kAction_PlatformStatus) return g_bPlatformPending ? S_FALSE : S_OK;
  if (A == GameFlow::kAction_AnalyticsBusy) return g_bAnalyticsBusy ? S_OK : S_FALSE;
  if (A == GameFlow::kAction_MatchTick) return g_bPortalDown ? S_FALSE : S_OK;
  if (A == GameFlow::kAction_StartUpMovie) return g_iMovieTicks-- > 0 ? S_FALSE : S_OK;
  if (A == GameFlow::kAction_SendAnalytics) {
    const QebScript::Datum* pEvent = static_cast<const QebScript::Datum*>(pArgument);
    g_Analytics.push_back(std::string(pEvent->FindChild("Type")->GetValueText()) + " " +
                          pEvent->FindChild("Name")->GetValueText() + " " +
                          pEvent->FindChild("Platform")->GetValueText());
  }
  return S_OK;
}

template <int... I>
void InstallAll(std::integer_sequence<int, I...>) {
  (GameFlow::SetAction(static_cast<GameFlow::Action>(I), &Record<static_cast<GameFlow::Action>(I)>), ...);
}

std::string DataFolder() {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  return std::string(pszSource ? pszSource : ".") + "/data";
}

void MountTestData() {
  static bool s_bMounted = false;
  if (s_bMounted) return;
  s_bMounted = true;
  IXStorage* pFiles = QebGetDefaultFileSystem();
  pFiles->AddRef();
  XMultiStorage* pRoot = XMultiStorage::Create();
  pRoot->AddRef();
  pRoot->AddStorage(pFiles);
  pRoot->AddAlias("flowtestdata", DataFolder().c_str(), pFiles);
  QebSetDefaultFileSystem(pRoot);
  pRoot->Release();
}

void SetTestMatch(const GUID& logic) {
  MatchSpec::Kill();
  MatchSpec::Initialise();
  MatchSpec::OpenMatch();
  MatchSpec::SetMatchLogicGuid(logic);
  MatchSpec::SetMatchEnderGuid(kClsidTestMatchEnder);
  QebPtr<QebScript::Datum> pRepairs;
  MatchSpec::DebugRepair(pRepairs);
  MatchSpec::LockMatch();
}

class GameFlowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QebScript::Datum::InitSystem();
    static bool s_bRegistered = [] {
      for (QebClass* p : {static_cast<QebClass*>(&GameFlow::c_class), static_cast<QebClass*>(&TestMatchEnder::c_class),
                          static_cast<QebClass*>(&TestMatchLogic::c_class), static_cast<QebClass*>(&NotAFlow::c_class),
                          static_cast<QebClass*>(&TallyMan::c_class),
                          static_cast<QebClass*>(&BaseTask::c_class), static_cast<QebClass*>(&Service::c_class),
                          static_cast<QebClass*>(&ReplayFileMan::c_class)})
        QebClassManager::RegisterClass(p);
      QebClassManager::Start();
      return true;
    }();
    (void)s_bRegistered;
    g_Actions.clear();
    g_Analytics.clear();
    g_uNowMs = 1000;
    g_bPlatformPending = false;
    g_bAnalyticsBusy = false;
    g_bPortalDown = false;
    g_iMovieTicks = 0;
    g_iPlayTicks = 5;
    g_bDieAtOnce = false;
    g_iMatchesStarted = 0;
    GameOptions::Create();
    GameState::GetInstance()->Reset();
    GameFlow::ClearActions();
    InstallAll(std::make_integer_sequence<int, GameFlow::kAction_Count>());
    GameFlow::SetClockMs(&FakeClock);
    GameFlow::ClearExiting();
    m_pTaskMan = new TaskMan;
    m_pTaskMan->OnTaskBirth();
    IXUnknown* pObject = QebCreateObject(GameFlow::GetClassId());
    ASSERT_NE(pObject, nullptr);
    m_pFlow = static_cast<GameFlow*>(static_cast<IXSerializable*>(pObject));
    m_pTaskMan->SetRoot(m_pFlow.Get());
  }
  void TearDown() override {
    if (QebGetApplication() != nullptr && dynamic_cast<QuitApp*>(QebGetApplication()) != nullptr)
      QebSetApplication(nullptr);
    m_pFlow = nullptr;
    if (m_pTaskMan) m_pTaskMan->RemoveRoot();
    m_pTaskMan = nullptr;
    GameFlow::ClearActions();
    GameFlow::SetClockMs(nullptr);
    GameFlow::ClearExiting();
    GameFlow::SetQuitSceneInstalled(false);
    TaskMan::SetPausedQuery(nullptr);
    GameState::GetInstance()->Reset();
    GameOptions::Release();
    QebScript::Datum::ShutdownSystem();
  }

  // One logic tick and one frame, 16 ms apart on the engine clock.
  void Tick() {
    m_pTaskMan->LogicalUpdate(m_fTime);
    m_pTaskMan->GraphicalUpdate(m_fTime);
    m_fTime += 1.0f / 60.0f;
    g_uNowMs += 16;
    ++m_iTicks;
  }
  // Ticks until the flow's next step is the one named (at most a bound).
  bool RunUntil(const char* pszStep, int32_t iMaxTicks = 2000) {
    for (int32_t i = 0; i < iMaxTicks; ++i) {
      if (std::string(m_pFlow->GetMainStepName()) == pszStep) return true;
      Tick();
    }
    return std::string(m_pFlow->GetMainStepName()) == pszStep;
  }
  static int32_t IndexOf(const std::string& str) {
    auto it = std::find(g_Actions.begin(), g_Actions.end(), str);
    return it == g_Actions.end() ? -1 : static_cast<int32_t>(it - g_Actions.begin());
  }
  static std::string A(GameFlow::Action e) { return "action " + std::to_string(static_cast<int>(e)); }

  QebPtr<TaskMan> m_pTaskMan;
  QebPtr<GameFlow> m_pFlow;
  float m_fTime = 0.0f;
  int32_t m_iTicks = 0;
};

TEST_F(GameFlowTest, BundlePathsAndOneLoadPerFlag) {
  const struct {
    uint32_t uFlag;
    const char* pszPath;
  } kBundles[] = {
      {0x1, "bootBundles:/SuperBundle.bdl"}, {0x2, "bootBundles:/Startup.bdl"},   {0x4, "bundles:/DevOnly.bdl"},
      {0x1000, "bundles:/Editor.bdl"},       {0x4000, "bootBundles:/In-Game.bdl"}, {0x20000, "bootBundles:/Font.bdl"},
      {0x40000, "bootBundles:/Core.bdl"},
  };
  for (const auto& row : kBundles) EXPECT_STREQ(GameFlow::GetBundlePath(row.uFlag), row.pszPath);
  {
    QebAssertCapture capture;
    EXPECT_STREQ(GameFlow::GetBundlePath(0x8), "");
    EXPECT_TRUE(capture.HasExpression("false"));
  }
  m_pFlow->LoadBundle(0x4000);
  m_pFlow->LoadBundle(0x4000);
  m_pFlow->UnloadBundle(0x2);  // never loaded: nothing
  m_pFlow->UnloadBundle(0x4000);
  EXPECT_EQ(g_Actions, (std::vector<std::string>{"load bootBundles:/In-Game.bdl", "unload bootBundles:/In-Game.bdl"}));
  EXPECT_EQ(m_pFlow->GetLoadedBundles(), 0u);
}

TEST_F(GameFlowTest, BootRunsToTheFrontEndWithItsBundlesInOrder) {
  ASSERT_TRUE(RunUntil("StepWaitForState"));
  // The boot bundles, then the super bundle after its ten frames.
  std::vector<std::string> loads;
  for (const std::string& str : g_Actions)
    if (str.rfind("load ", 0) == 0) loads.push_back(str);
  EXPECT_EQ(loads, (std::vector<std::string>{"load bootBundles:/Startup.bdl", "load bootBundles:/Core.bdl",
                                             "load bootBundles:/Font.bdl", "load bootBundles:/SuperBundle.bdl"}));
  EXPECT_EQ(m_pFlow->GetLoadedBundles(), 0x1u | 0x2u | 0x20000u | 0x40000u);

  // The work of the chain happens in its order.
  const GameFlow::Action kOrder[] = {
      GameFlow::kAction_InitLanguage,      GameFlow::kAction_CreateFadeMan,       GameFlow::kAction_LockPlatformUi,
      GameFlow::kAction_SetOutlineFontSize, GameFlow::kAction_SetUpInput,         GameFlow::kAction_LoadFrontEndGui,
      GameFlow::kAction_PlatformStatus,    GameFlow::kAction_FinishPlatformStartUp,
      GameFlow::kAction_ReleaseFrontEndGui, GameFlow::kAction_CompileShaders,     GameFlow::kAction_LoadSchemes,
      GameFlow::kAction_SetUpSaveData,     GameFlow::kAction_LoadSoundBanks,      GameFlow::kAction_RegisterWorkshop,
      GameFlow::kAction_LoadHowToPlay,     GameFlow::kAction_InitEquipmentData,   GameFlow::kAction_ApplyAntiAliasing,
      GameFlow::kAction_ResetFrontEndWorld, GameFlow::kAction_UnlockPlatformUi,   GameFlow::kAction_ReleaseGuiInputLocks,
      GameFlow::kAction_SetPresence,       GameFlow::kAction_SetAudioListener,
  };
  int32_t iLast = -1;
  for (GameFlow::Action e : kOrder) {
    const int32_t iAt = IndexOf(A(e));
    EXPECT_GT(iAt, iLast) << "action " << e;
    iLast = iAt;
  }
  EXPECT_LT(IndexOf("load bootBundles:/Font.bdl"), IndexOf(A(GameFlow::kAction_SetOutlineFontSize)));
  // The resource-group scripts, in order.
  uint32_t uCount = 0;
  const char* const* ppScripts = GameFlow::GetResourceGroupScripts(false, &uCount);
  ASSERT_EQ(uCount, 11u);
  std::vector<std::string> groups;
  for (const std::string& str : g_Actions)
    if (str.rfind("group ", 0) == 0) groups.push_back(str.substr(6));
  EXPECT_EQ(groups, std::vector<std::string>(ppScripts, ppScripts + uCount));
  EXPECT_EQ(groups.front(), "bootScripts:/Scripts/Campaigns_PC.txt");
  EXPECT_EQ(groups.back(), "bootScripts:/Scripts/Vehicles/VehicleEnabled.txt");
  EXPECT_STREQ(GameFlow::GetResourceGroupScripts(true, &uCount)[0], "bootScripts:/Scripts/CampaignsDemo.txt");

  // The states: attract, then the front end, with nothing pending.
  GameState& rState = *GameState::GetInstance();
  EXPECT_TRUE(rState.IsCurrentState(kGameState_FrontEnd));
  EXPECT_FALSE(rState.IsChangePending());
  EXPECT_FALSE(m_pFlow->IsFirstFrontEndEntry());
  bool bBooted = false;
  EXPECT_EQ(GameOptions::GetBool("GameBooted", bBooted), S_OK);
  EXPECT_TRUE(bBooted);
  // Services whose classes are not registered (here: not registered by this
  // test) are reported, not faked.
  const auto& missing = m_pFlow->GetMissingServices();
  for (const char* pszName : {"ParticleMan", "ProfileMan", "ReplayMan", "PadInteractionMan"})
    EXPECT_NE(std::find_if(missing.begin(), missing.end(), [&](const char* p) { return std::string(p) == pszName; }),
              missing.end())
        << pszName;
  // The tally manager is built: the front end has one, not a report.
  EXPECT_EQ(std::find_if(missing.begin(), missing.end(), [](const char* p) { return std::string(p) == "TallyMan"; }),
            missing.end());
  ASSERT_NE(TallyMan::GetInstance(), nullptr);
  bool bTallyIsChild = false;
  for (TaskObject* p = m_pFlow->GetFirstChild(); p != nullptr; p = p->GetNextSibling())
    bTallyIsChild = bTallyIsChild || p == TallyMan::GetInstance();
  EXPECT_TRUE(bTallyIsChild);
  // One ping so far.
  EXPECT_EQ(g_Analytics, (std::vector<std::string>{"Session Ping 1"}));

  // The front end waits for a request; exit leads to shutdown and quit.
  for (int i = 0; i < 20; ++i) Tick();
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepWaitForState");
  rState.RequestState(kGameState_Exit);
  ASSERT_TRUE(RunUntil("StepEnd", 50));
  EXPECT_TRUE(rState.IsCurrentState(kGameState_Exit));
  EXPECT_TRUE(GameFlow::IsExiting());
  EXPECT_EQ(g_Analytics, (std::vector<std::string>{"Session Ping 1", "Session End 1"}));
  Tick();  // the shutdown's graphical step
  EXPECT_EQ(m_pFlow->GetLoadedBundles(), 0x20000u);  // only the font bundle stays
  EXPECT_GE(IndexOf(A(GameFlow::kAction_CloseUserSystems)), 0);
}

TEST_F(GameFlowTest, PlatformSignInHoldsTheBoot) {
  g_bPlatformPending = true;
  ASSERT_TRUE(RunUntil("StepPlatformUser"));
  for (int i = 0; i < 30; ++i) Tick();
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepPlatformUser");
  EXPECT_EQ(IndexOf(A(GameFlow::kAction_FinishPlatformStartUp)), -1);
  g_bPlatformPending = false;
  EXPECT_TRUE(RunUntil("StepQueueSuperBundle", 10));
  // Five passes between the sign-in and the super bundle.
  EXPECT_GE(IndexOf(A(GameFlow::kAction_FinishPlatformStartUp)), 0);
}

TEST_F(GameFlowTest, TheSuperBundleWaitIsBoundedByItsDeadlineOrAnExitRequest) {
  ASSERT_TRUE(RunUntil("StepLoadPendingBundles"));
  const uint32_t uQueued = g_uNowMs - 16;  // the clock when the super bundle was queued
  // A frozen clock: the super bundle loads after ten frames, then the flow
  // waits for the 5000 ms deadline.
  for (int i = 0; i < 9; ++i) {
    m_pTaskMan->LogicalUpdate(m_fTime);
    m_pTaskMan->GraphicalUpdate(m_fTime);
  }
  EXPECT_EQ(IndexOf("load bootBundles:/SuperBundle.bdl"), -1);
  for (int i = 0; i < 100; ++i) {
    m_pTaskMan->LogicalUpdate(m_fTime);
    m_pTaskMan->GraphicalUpdate(m_fTime);
  }
  EXPECT_GE(IndexOf("load bootBundles:/SuperBundle.bdl"), 0);
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepLoadPendingBundles");
  g_uNowMs = uQueued + 4999;
  m_pTaskMan->LogicalUpdate(m_fTime);
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepLoadPendingBundles");
  g_uNowMs = uQueued + 5000;
  m_pTaskMan->LogicalUpdate(m_fTime);
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepPass");

  // An exit request does not wait for the deadline.
  TearDown();
  SetUp();
  ASSERT_TRUE(RunUntil("StepLoadPendingBundles"));
  for (int i = 0; i < 40; ++i) {
    m_pTaskMan->LogicalUpdate(m_fTime);
    m_pTaskMan->GraphicalUpdate(m_fTime);
  }
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepLoadPendingBundles");
  GameState::GetInstance()->RequestState(kGameState_Exit);
  m_pTaskMan->LogicalUpdate(m_fTime);
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepPass");
  // The exit is carried through the front-end entry straight to shutdown.
  ASSERT_TRUE(RunUntil("StepEnd", 200));
  EXPECT_EQ(IndexOf(A(GameFlow::kAction_SetAudioListener)), -1);
}

TEST_F(GameFlowTest, AGraphicalStepHoldsTheLogicSteps) {
  ASSERT_TRUE(RunUntil("StepInputSetUp"));
  // StepBootBundles left its graphical step; the frame of that tick ran it.
  EXPECT_FALSE(m_pFlow->IsGraphicalStepPending());
  ASSERT_TRUE(RunUntil("StepAntiAliasing"));
  m_pTaskMan->LogicalUpdate(m_fTime);  // sets the anti-aliasing step
  EXPECT_TRUE(m_pFlow->IsGraphicalStepPending());
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepAttract");
  for (int i = 0; i < 3; ++i) m_pTaskMan->LogicalUpdate(m_fTime);
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepAttract");
  EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_Boot));
  m_pTaskMan->GraphicalUpdate(m_fTime);
  EXPECT_GE(IndexOf(A(GameFlow::kAction_ApplyAntiAliasing)), 0);
  m_pTaskMan->LogicalUpdate(m_fTime);
  EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_Attract));
}

TEST_F(GameFlowTest, TheStartUpMovieHoldsTheAttractStepUntilItEnds) {
  ASSERT_TRUE(RunUntil("StepAttract"));
  g_iMovieTicks = 30;
  const size_t uBefore = g_Actions.size();
  for (int i = 0; i < 30; ++i) {
    Tick();
    ASSERT_STREQ(m_pFlow->GetMainStepName(), "StepAttract") << i;
  }
  EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_Boot));
  EXPECT_EQ(std::count(g_Actions.begin() + static_cast<std::ptrdiff_t>(uBefore), g_Actions.end(),
                       A(GameFlow::kAction_StartUpMovie)),
            30);
  // Its end lets the flow on, and the movie is not asked about again.
  Tick();
  EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepRequestFrontEnd");
  EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_Attract));
  g_iMovieTicks = 5;
  ASSERT_TRUE(RunUntil("StepWaitForState"));
  EXPECT_EQ(g_iMovieTicks, 5);
}

TEST_F(GameFlowTest, TheTreeClockFollowsTheInGameClock) {
  m_pTaskMan->LogicalUpdate(0.0f);
  const uint32_t uFrame = m_pTaskMan->GetLogicalFrame();
  InGameTime::Pause();
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), uFrame);
  InGameTime::Unpause();
  m_pTaskMan->LogicalUpdate(0.0f);
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), uFrame + 1);
}

TEST_F(GameFlowTest, PingsOnceThenOnlyAfterTheInterval) {
  // The ping is driven by the logical time handed to the update.
  m_pFlow->LogicUpdate(1.0f);
  m_pFlow->LogicUpdate(2.0f);
  m_pFlow->LogicUpdate(300000.5f);
  EXPECT_EQ(g_Analytics.size(), 1u);
  m_pFlow->LogicUpdate(300001.5f);
  EXPECT_EQ(g_Analytics.size(), 2u);
}

TEST_F(GameFlowTest, AutoExecReadsTheLevelPlaysOneMatchAndExits) {
  MountTestData();
  static QuitApp app;  // outlives the test even when it stops early
  app.m_iQuits = 0;
  QebSetApplication(&app);
  GameOptions::SetBool("AutoExec", true);
  GameOptions::SetText("Level", "flowtestdata:/Scripts/MatchSpecs/FirstMatch.txt");
  // The level's match set-up names the game's match classes; the test
  // plays its own pair, set once the level has been read.
  ASSERT_TRUE(RunUntil("StepBooted"));
  EXPECT_EQ(MatchSpec::GetState(), static_cast<uint32_t>(MatchSpec::kState_Match_Lock));
  EXPECT_EQ(MatchSpec::GetNumTeams(), 2u);
  EXPECT_TRUE(GameState::GetInstance()->IsRequestedState(kGameState_InMatch));
  SetTestMatch(kClsidTestMatchLogic);

  // A trackable left from the front end is forgotten by the clear.
  auto pStale = std::make_unique<Trackable>();
  ASSERT_TRUE(RunUntil("StepMatchOpening", 50));
  ASSERT_NE(m_pFlow->GetMatchFlowLogic(), nullptr);
  ASSERT_NE(m_pFlow->GetMatchFlowEnder(), nullptr);
  EXPECT_EQ(m_pFlow->GetMatchFlowLogic()->GetEnder(), m_pFlow->GetMatchFlowEnder());
  EXPECT_EQ(m_pFlow->GetMatchFlowEnder()->GetHandle() & 0xFFFFu, 0u);  // the array was emptied
  EXPECT_EQ(m_pTaskMan->GetLogicalFrame(), 0u);  // the clocks restart with the match
  EXPECT_EQ(m_pTaskMan->GetLogicalTime(), 0.0f);
  EXPECT_FALSE(m_pFlow->HasMatchChildFlow());
  {
    // Its late destruction must not empty the slot its successor took.
    QebAssertCapture capture;
    pStale.reset();
    EXPECT_EQ(Trackable::GetByIndex(m_pFlow->GetMatchFlowEnder()->GetHandle()),
              static_cast<Trackable*>(m_pFlow->GetMatchFlowEnder()));
  }

  ASSERT_TRUE(RunUntil("StepMatchRunning", 10));
  EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_InMatch));
  EXPECT_GE(IndexOf(A(GameFlow::kAction_CloseFrontEndScreens)), 0);
  ASSERT_TRUE(RunUntil("StepEnd", 100));
  EXPECT_EQ(g_iMatchesStarted, 1);
  EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_Exit));
  EXPECT_EQ(m_pFlow->GetMatchFlowLogic(), nullptr);
  EXPECT_EQ(m_pFlow->GetChildCount(), 0);
  // The application is asked to quit once, and the flow then idles.
  for (int i = 0; i < 10; ++i) Tick();
  EXPECT_EQ(app.m_iQuits, 1);
}

// A front end whose flow holds the scene that waits for a match to quit:
// under AutoExec the ended match is left through it before the exit, and a
// front end that never gets there cannot hold the exit for ever.
TEST_F(GameFlowTest, AutoExecLeavesTheEndedMatchThroughTheQuitScenesBeforeExiting) {
  static QuitApp app;
  for (const bool bFrontEndLeaves : {true, false}) {
    SCOPED_TRACE(bFrontEndLeaves ? "the front end leaves" : "the front end never leaves");
    TearDown();
    SetUp();
    GameFlow::SetQuitSceneInstalled(true);
    QebSetApplication(&app);
    app.m_iQuits = 0;
    GameOptions::SetBool("AutoExec", true);
    ASSERT_TRUE(RunUntil("StepBooted"));
    SetTestMatch(kClsidTestMatchLogic);
    ASSERT_TRUE(RunUntil("StepLeaveMatchScenes", 200));
    // The match is over and gone; the HUD was asked to quit; no exit yet.
    EXPECT_EQ(g_iMatchesStarted, 1);
    EXPECT_EQ(m_pFlow->GetMatchFlowLogic(), nullptr);
    EXPECT_GE(IndexOf(A(GameFlow::kAction_RequestMatchQuit)), 0);
    EXPECT_FALSE(GameState::GetInstance()->IsRequestedState(kGameState_Exit));
    const int32_t iWaitStart = m_iTicks;
    for (int i = 0; i < 100; ++i) Tick();
    EXPECT_STREQ(m_pFlow->GetMainStepName(), "StepLeaveMatchScenes");
    EXPECT_EQ(app.m_iQuits, 0);
    if (bFrontEndLeaves) GameFlow::OnFrontEndLeftMatch();
    ASSERT_TRUE(RunUntil("StepEnd", static_cast<int32_t>(GameFlow::kQuitScenesTicks) + 100));
    EXPECT_EQ(m_iTicks - iWaitStart >= static_cast<int32_t>(GameFlow::kQuitScenesTicks), !bFrontEndLeaves);
    EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_Exit));
    for (int i = 0; i < 10; ++i) Tick();
    EXPECT_EQ(app.m_iQuits, 1);
  }
  // A front end that cannot take the quit request: the flow exits at once.
  TearDown();
  SetUp();
  GameFlow::SetQuitSceneInstalled(true);
  QebSetApplication(&app);
  GameFlow::SetAction(GameFlow::kAction_RequestMatchQuit, nullptr);
  GameOptions::SetBool("AutoExec", true);
  ASSERT_TRUE(RunUntil("StepBooted"));
  SetTestMatch(kClsidTestMatchLogic);
  ASSERT_TRUE(RunUntil("StepEnd", 200));
  EXPECT_EQ(g_iMatchesStarted, 1);
}

// The program started with a replay to play: the flow's boot creates the
// replay service through its class record, the service reads the replay's
// MatchSpec, and AutoExec plays that one instead of reading its level.
TEST_F(GameFlowTest, AutoExecWithAReplayToPlayKeepsTheReplaysMatchSpec) {
  replaytest::RootFolder root;
  {
    MatchSpec::Kill();
    MatchSpec::Initialise();
    MatchSpec::OpenMatch();
    MatchSpec::SetMatchLogicGuid(kClsidTestMatchLogic);
    MatchSpec::SetMatchEnderGuid(kClsidTestMatchEnder);
    MatchSpec::SetNumTeams(3);
    QebPtr<QebScript::Datum> pRepairs;
    MatchSpec::DebugRepair(pRepairs);
    MatchSpec::LockMatch();
    ReplayFile file;
    ASSERT_TRUE(file.AddMatchSpec());
    ASSERT_EQ(file.WriteReplayFile("replays:flow.pqxr"), S_OK);
    // The match set up before the replay is read has another team count.
    SetTestMatch(kClsidTestMatchLogic);
    ASSERT_NE(MatchSpec::GetNumTeams(), 3u);
  }
  // The engine's task manager, which runs the services.
  QebPtr<TaskManager> pEngine = new TaskManager;
  ASSERT_EQ(pEngine->Initialise(), S_OK);
  static QuitApp app;
  app.m_iQuits = 0;
  QebSetApplication(&app);
  GameOptions::SetBool("AutoExec", true);
  GameOptions::SetText("ReplayPlayback", "flow");
  ASSERT_TRUE(RunUntil("StepBooted"));
  const auto& created = m_pFlow->GetCreatedServices();
  EXPECT_NE(std::find_if(created.begin(), created.end(), [](const char* p) { return std::string(p) == "ReplayFileMan"; }),
            created.end());
  ASSERT_NE(ReplayFileMan::GetInstance(), nullptr);
  EXPECT_TRUE(ReplayFileMan::GetInstance()->IsPlaybackPending());
  EXPECT_EQ(MatchSpec::GetNumTeams(), 3u);
  EXPECT_TRUE(GameState::GetInstance()->IsRequestedState(kGameState_InMatch));
  pEngine = nullptr;
  EXPECT_EQ(ReplayFileMan::GetInstance(), nullptr);
}

TEST_F(GameFlowTest, MatchesThatCannotRunEndAtOnce) {
  // A logic dead before it opens, a class that is no flow logic, and an
  // unknown class id: each ends the match without hanging the flow.
  struct Row {
    const char* pszCase;
    GUID logic;
    bool bDie;
  };
  const Row kRows[] = {
      {"dead before opening", kClsidTestMatchLogic, true},
      {"not a flow logic", kClsidNotAFlow, false},
      {"unknown class", GUID{0x01020304, 0, 0, {0, 0, 0, 0, 0, 0, 0, 9}}, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    TearDown();
    SetUp();
    GameOptions::SetBool("AutoExec", true);
    g_bDieAtOnce = row.bDie;
    ASSERT_TRUE(RunUntil("StepBooted"));
    SetTestMatch(row.logic);
    QebAssertCapture capture;
    ASSERT_TRUE(RunUntil("StepEnd", 100));
    EXPECT_EQ(capture.HasExpression("IsKindOf(XRUNTIME_CLASS(BaseFlowLogic))"), !row.bDie);
    EXPECT_EQ(m_pFlow->GetChildCount(), 0);
    EXPECT_EQ(IndexOf(A(GameFlow::kAction_CloseFrontEndScreens)), -1);  // never opened
  }
}

TEST_F(GameFlowTest, WithoutAutoExecAMatchReturnsToTheFrontEnd) {
  ASSERT_TRUE(RunUntil("StepWaitForState"));
  SetTestMatch(kClsidTestMatchLogic);
  GameState::GetInstance()->RequestState(kGameState_InMatch);
  ASSERT_TRUE(RunUntil("StepMatchRunning", 50));
  // A final end signal on the ender: the test logic ends on any end.
  m_pFlow->GetMatchFlowEnder()->Signal(BaseFlowEnder::kEnd_Final);
  m_pFlow->GetMatchFlowEnder()->Signal(BaseFlowEnder::kEnd_None);  // absorbed
  EXPECT_EQ(m_pFlow->GetMatchFlowEnder()->GetEndSignal(), BaseFlowEnder::kEnd_Final);
  ASSERT_TRUE(RunUntil("StepWaitForState", 100));
  EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_FrontEnd));
  EXPECT_EQ(g_iMatchesStarted, 1);
  EXPECT_EQ(m_pFlow->GetMatchFlowLogic(), nullptr);
}

// The end of a match fades the screen to black while the match is still
// there to be seen: the flow waits the fade's half second of ticks before it
// tears play down, and what follows starts unfaded.
float g_fFlowFadeNow = 0.0f;
float FlowFadeClock() { return g_fFlowFadeNow; }

TEST_F(GameFlowTest, AMatchEndFadesToBlackBeforePlayIsTornDown) {
  FadeMan fade;
  FadeMan::SetClock(&FlowFadeClock);
  ASSERT_TRUE(RunUntil("StepWaitForState"));
  SetTestMatch(kClsidTestMatchLogic);
  GameState::GetInstance()->RequestState(kGameState_InMatch);
  ASSERT_TRUE(RunUntil("StepMatchRunning", 50));
  EXPECT_TRUE(fade.IsIdle());  // nothing fades while the match plays
  m_pFlow->GetMatchFlowEnder()->Signal(BaseFlowEnder::kEnd_Final);
  int32_t iFadeTicks = -1;
  float fAlphaHalfway = -1.0f;
  for (int32_t i = 0; i < 100 && m_pFlow->GetMatchFlowLogic() != nullptr; ++i) {
    if (iFadeTicks < 0 && !fade.IsIdle()) iFadeTicks = 0;
    if (iFadeTicks >= 0) ++iFadeTicks;
    g_fFlowFadeNow = m_fTime;
    fade.GraphicalUpdate(m_fTime);
    if (iFadeTicks == 15) fAlphaHalfway = fade.GetColour()[3];
    Tick();
  }
  ASSERT_EQ(m_pFlow->GetMatchFlowLogic(), nullptr);
  // Thirty ticks of fade (and the tick that tears play down), half dark
  // halfway, black at the end.
  EXPECT_EQ(iFadeTicks, GameFlow::kFadeOutTicks + 1);
  EXPECT_NEAR(fAlphaHalfway, 0.5f, 0.02f);
  EXPECT_TRUE(fade.IsColour(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_TRUE(fade.IsIdle());
  EXPECT_TRUE(fade.IsClearColourRequested());
  ASSERT_TRUE(RunUntil("StepWaitForState", 100));
  EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_FrontEnd));
  FadeMan::SetClock(nullptr);
}

}  // namespace

namespace {

TEST_F(GameFlowTest, BootsToTheFrontEndWithNoOtherSubsystemInstalled) {
  GameFlow::ClearActions();
  QebAssertCapture capture;
  ASSERT_TRUE(RunUntil("StepWaitForState"));
  EXPECT_TRUE(GameState::GetInstance()->IsCurrentState(kGameState_FrontEnd));
  // Without the engine's task manager the resource-group service cannot be
  // started: it is reported missing, and no groups are pretended.
  const auto& missing = m_pFlow->GetMissingServices();
  EXPECT_NE(std::find_if(missing.begin(), missing.end(),
                         [](const char* p) { return std::string(p) == "ResourceGroupMan"; }),
            missing.end());
  EXPECT_EQ(ResourceGroupMan::GetInstance(), nullptr);
  // Nothing was loaded, yet the mask records the requests.
  EXPECT_EQ(m_pFlow->GetLoadedBundles(), 0x1u | 0x2u | 0x20000u | 0x40000u);
  SchemeMan::Shutdown();
}

}  // namespace

namespace {

TEST_F(GameFlowTest, ALostPlatformPortalEndsTheTurnForGood) {
  g_iPlayTicks = 1000;
  ASSERT_TRUE(RunUntil("StepWaitForState"));
  SetTestMatch(kClsidTestMatchLogic);
  GameState::GetInstance()->RequestState(kGameState_InMatch);
  ASSERT_TRUE(RunUntil("StepMatchRunning", 50));
  QebPtr<BaseTurnEnder> pTurnEnder(new BaseTurnEnder);
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(pTurnEnder->GetEndSignal(), BaseFlowEnder::kEnd_None);
  EXPECT_EQ(IndexOf(A(GameFlow::kAction_RoundEndInterface)), -1);
  g_bPortalDown = true;
  Tick();
  EXPECT_EQ(pTurnEnder->GetEndSignal(), BaseFlowEnder::kEnd_Final);
  EXPECT_GE(IndexOf(A(GameFlow::kAction_RoundEndInterface)), 0);
  pTurnEnder->Signal(BaseFlowEnder::kEnd_Ended);  // a final end is never overwritten
  EXPECT_EQ(pTurnEnder->GetEndSignal(), BaseFlowEnder::kEnd_Final);
  m_pFlow->GetMatchFlowEnder()->Signal(BaseFlowEnder::kEnd_Final);
  ASSERT_TRUE(RunUntil("StepWaitForState", 100));
}

}  // namespace

#include "game/netplay/Platform.h"
#include "game/netplay/SyncAudit.h"

namespace {

TEST_F(GameFlowTest, AnOpenMatchCountsOnceUntilItEnds) {
  g_InviteCodaCount = 0;
  QebAssertCapture capture;
  ASSERT_TRUE(RunUntil("StepWaitForState"));
  // A match that dies before it opens never counts.
  g_bDieAtOnce = true;
  SetTestMatch(kClsidTestMatchLogic);
  GameState::GetInstance()->RequestState(kGameState_InMatch);
  ASSERT_TRUE(RunUntil("StepWaitForState", 100));
  EXPECT_EQ(g_InviteCodaCount, 0);

  // A match that opens counts one while it runs, and none after.
  g_bDieAtOnce = false;
  g_iPlayTicks = 1000;
  SetTestMatch(kClsidTestMatchLogic);
  GameState::GetInstance()->RequestState(kGameState_InMatch);
  ASSERT_TRUE(RunUntil("StepMatchRunning", 50));
  EXPECT_EQ(g_InviteCodaCount, 1);
  for (int i = 0; i < 5; ++i) Tick();
  EXPECT_EQ(g_InviteCodaCount, 1);  // once per match, not per tick
  m_pFlow->GetMatchFlowEnder()->Signal(BaseFlowEnder::kEnd_Final);
  ASSERT_TRUE(RunUntil("StepWaitForState", 100));
  EXPECT_EQ(g_InviteCodaCount, 0);
  EXPECT_FALSE(capture.HasExpression("g_InviteCodaCount > 0"));
}

TEST_F(GameFlowTest, ASyncAuditOutOfSpaceRequestsExit) {
  g_iPlayTicks = 1000;
  SyncAudit::ClearOutOfSpace();
  ASSERT_TRUE(RunUntil("StepWaitForState"));
  SetTestMatch(kClsidTestMatchLogic);
  GameState::GetInstance()->RequestState(kGameState_InMatch);
  ASSERT_TRUE(RunUntil("StepMatchRunning", 50));
  SyncAudit audit(8);
  const uint8_t aEntry[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_TRUE(audit.Record(aEntry, 8));  // exactly full is not out of space
  Tick();
  EXPECT_FALSE(GameState::GetInstance()->IsRequestedState(kGameState_Exit));
  EXPECT_FALSE(audit.Record(aEntry, 1));
  Tick();
  EXPECT_TRUE(GameState::GetInstance()->IsRequestedState(kGameState_Exit));
  SyncAudit::ClearOutOfSpace();
  m_pFlow->GetMatchFlowEnder()->Signal(BaseFlowEnder::kEnd_Final);
  ASSERT_TRUE(RunUntil("StepEnd", 200));
}

TEST_F(GameFlowTest, ANetworkMatchMarksAStoppedPeerMatchObject) {
  using QebPlatform::Confab;
  struct Row {
    const char* pszCase;
    bool bNetwork;
    bool bConfab;  // a match object exists
    QebPlatform::Result eResult;
    bool bMarked;
  };
  const Row kRows[] = {
      {"network, running", true, true, QebPlatform::kResult_Running, false},
      {"network, still starting", true, true, QebPlatform::kResult_Pending, false},
      {"network, failed", true, true, QebPlatform::kResult_Failure, true},
      {"network, finished", true, true, QebPlatform::kResult_Success, true},
      {"network, no match object", true, false, QebPlatform::kResult_Running, true},
      {"local, failed", false, true, QebPlatform::kResult_Failure, false},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    TearDown();
    SetUp();
    g_iPlayTicks = 1000;
    ASSERT_TRUE(RunUntil("StepWaitForState"));
    SetTestMatch(kClsidTestMatchLogic);
    MatchSpec::SetForceNetworkGame(row.bNetwork);
    Platform::SetConfab(row.bConfab ? Confab::Open(QebPlatform::kResult_Running) : Confab());
    GameState::GetInstance()->RequestState(kGameState_InMatch);
    ASSERT_TRUE(RunUntil("StepMatchRunning", 50));
    QebPtr<BaseTurnEnder> pTurnEnder(new BaseTurnEnder);
    Tick();
    if (row.bConfab) {
      EXPECT_EQ(IndexOf(A(GameFlow::kAction_MarkPeerMatchLost)), -1);
    }
    Platform::GetConfab().SetResult(row.eResult);  // copies share the match object
    Tick();
    EXPECT_EQ(IndexOf(A(GameFlow::kAction_MarkPeerMatchLost)) >= 0, row.bMarked);
    m_pFlow->GetMatchFlowEnder()->Signal(BaseFlowEnder::kEnd_Final);
    ASSERT_TRUE(RunUntil("StepWaitForState", 100));
    pTurnEnder = nullptr;
    MatchSpec::SetForceNetworkGame(false);
    Platform::SetConfab(Confab());
  }
}

}  // namespace

#include "qeb/qebhelp/QebTaskAppBase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <algorithm>
#include <climits>

#include "../xrm/XrmTestKind.h"
#include "AppTestSupport.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "qeb/xapp/MovieService.h"
#include "qeb/xapp/TaskManager.h"
#include "qeb/xapp/TimerService.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/QebErrorCallback.h"
#include "qeb/xbase/QebSystemReport.h"
#include "qeb/xbase/XLog.h"
#include "qeb/xctr/XActionClass.h"
#include "qeb/xnet/XAnalyticsManager.h"
#include "qeb/xnet/XHttpManager.h"
#include "qeb/xrm/XDataResourceManager.h"
#include "qeb/xrm/XGraphicalResourceManager.h"
#include "qeb/xs/XCullSortAction.h"
#include "qeb/xsogl/XOglApiResourceManager.h"

using namespace apptest;

namespace {

std::vector<std::string>* g_pConfigReports = nullptr;

struct TaskAppFixture : ::testing::Test, AppFixtureBase {
  void SetUp() override {
    m_uLogMask = QebGetLogMask();
    StartApp();
  }
  void TearDown() override {
    StopApp();
    QebSetLogMask(m_uLogMask);
  }
  void Parse(const char* pszText) {
    XCmdLine cmd;
    cmd.Parse(pszText);
    m_pApp->ParseCommandLine(cmd);
  }
  uint32_t m_uLogMask = 0;
};

}  // namespace

TEST_F(TaskAppFixture, InitBuildsTheTaskManagerAndItsServices) {
  ASSERT_EQ(m_hrInit, 0);
  TaskManager* pManager = m_pApp->GetTaskManager();
  ASSERT_NE(pManager, nullptr);
  EXPECT_EQ(TaskManager::GetInstance(), pManager);
  EXPECT_TRUE(pManager->IsSplitUpdates());
  // The timer service is the root's only child (no input layer asked for).
  const TaskId timer = pManager->GetFirstChildId(kRootTaskId);
  ASSERT_NE(timer, 0u);
  EXPECT_EQ(pManager->GetTask(timer)->GetClass(), &TimerService::c_class);
  EXPECT_EQ(pManager->GetNextSiblingId(timer), 0u);
  EXPECT_EQ(m_pApp->GetInputService(), nullptr);
  auto* pDrm = static_cast<XDataResourceManager*>(m_pApp->GetDataResourceManager());
  ASSERT_NE(pDrm, nullptr);
  EXPECT_TRUE(pDrm->IsInitialised());
  EXPECT_EQ(m_pRenderManager->GetRenderEventHandlerCount(), 1u);
  EXPECT_STREQ(m_pApp->GetApplicationName().c_str(), "Zarns test");
}

TEST_F(TaskAppFixture, TheFrameRunsTicksOnActiveTime) {
  m_pApp->Tick(0.02f);
  TaskManager* pManager = m_pApp->GetTaskManager();
  EXPECT_EQ(pManager->GetTickCount(), 0u);
  m_pApp->Tick(0.06f);
  EXPECT_EQ(pManager->GetTickCount(), 3u);
  EXPECT_FLOAT_EQ(m_pApp->GetActiveTime(), 0.08f);
  // The timer service runs at its own due times (it joined at time 0), each
  // 1/60 s after the one before: 0, 1/60, then 2/60 and 3/60 in later ticks.
  EXPECT_NEAR(TimerService::GetCurrentTime(), 3.0f / 60.0f, 1e-5f);

  m_pApp->SetTime(5.0f);
  EXPECT_EQ(m_pApp->GetActiveTime(), 5.0f);
  EXPECT_EQ(pManager->GetLogicalTime(), 5.0f);
}

TEST_F(TaskAppFixture, PausesNestAndAnUnmatchedResumeLeavesNoDebt) {
  TaskManager* pManager = m_pApp->GetTaskManager();
  m_pApp->Tick(0.02f);
  EXPECT_EQ(m_pApp->Pause(), 0);
  EXPECT_EQ(m_pApp->Pause(), 1);
  EXPECT_TRUE(m_pApp->IsPaused());
  EXPECT_FALSE(pManager->IsPaused());  // after the next tick
  m_pApp->Tick(0.02f);
  EXPECT_TRUE(pManager->IsPaused());
  const float fActive = m_pApp->GetActiveTime();
  m_pApp->Tick(0.02f);
  EXPECT_EQ(m_pApp->GetActiveTime(), fActive);  // a paused frame steps 0

  EXPECT_EQ(m_pApp->Resume(), 1);
  m_pApp->Tick(0.02f);
  EXPECT_TRUE(pManager->IsPaused());
  EXPECT_EQ(m_pApp->Resume(), 0);
  m_pApp->Tick(0.02f);
  EXPECT_FALSE(pManager->IsPaused());
  EXPECT_FALSE(m_pApp->IsPaused());

  // A Resume without a Pause changes nothing: the next Pause pauses.
  EXPECT_EQ(m_pApp->Resume(), 1);
  EXPECT_EQ(m_pApp->GetPauseCount(), 0);
  EXPECT_EQ(m_pApp->Pause(), 0);
  m_pApp->Tick(0.02f);
  EXPECT_TRUE(pManager->IsPaused());
}

TEST_F(TaskAppFixture, CommandLineOptionsAreCaseSensitiveHere) {
  Parse("/W:1024 /w:640 /H:720 /FS /REFRESH:75 /VSYNC:0 /LOG:warn");
  EXPECT_EQ(m_pApp->GetWidth(), 1024);
  EXPECT_EQ(m_pApp->GetHeight(), 720);
  EXPECT_TRUE(m_pApp->IsFullscreen());
  EXPECT_EQ(m_pApp->GetRefreshA(), 75);
  EXPECT_EQ(m_pApp->GetVerticalSync(), 0u);
  EXPECT_EQ(QebGetLogMask(), 0u);  // "warn" is not "WARN"
  // The texture-debug switch, by its exact name only.
  QebSetTextureDebug(false);
  Parse("/texdebug");
  EXPECT_FALSE(QebIsTextureDebug());
  Parse("/TEXDEBUG");
  EXPECT_TRUE(QebIsTextureDebug());
  QebSetTextureDebug(false);
  struct Case {
    const char* pszValue;
    uint32_t uMask;
  };
  for (const Case& c : {Case{"ALL", 0x3F}, Case{"WARN", 0x36}, Case{"ERROR", 0x14}, Case{"", 0}}) {
    EXPECT_EQ(m_pApp->ParseOption("/LOG", c.pszValue), 0);
    EXPECT_EQ(QebGetLogMask(), c.uMask) << c.pszValue;
  }
  // Sizes that are not whole numbers above 0 keep the size there is.
  Parse("/WIN /W:99999999999 /H:abc");
  EXPECT_FALSE(m_pApp->IsFullscreen());
  EXPECT_EQ(m_pApp->GetWidth(), 1024);
  EXPECT_EQ(m_pApp->GetHeight(), 720);
  Parse("/W:0 /H:-5 /W:800x /H:");
  EXPECT_EQ(m_pApp->GetWidth(), 1024);
  EXPECT_EQ(m_pApp->GetHeight(), 720);
  EXPECT_EQ(m_pApp->ParseOption("/NOPE", ""), S_FALSE);
  // Arguments are split at their first ":".
  Parse("/X:a:b");
  EXPECT_EQ(m_pApp->options.back(), "/X=a:b");
}

TEST_F(TaskAppFixture, OptionFilesAreReadAsArguments) {
  const std::string dir = ScratchDir("options");
  WriteFile(dir + "/Default.cfg", "/FS\r\n//WIN\r\n/W:1280\r\n\"/NAME:two\r\nlines\"\r\n");
  EXPECT_EQ(m_pApp->ParseConfigFile((dir + "/Default.cfg").c_str()), 0);
  EXPECT_TRUE(m_pApp->IsFullscreen());
  EXPECT_EQ(m_pApp->GetWidth(), 1280);
  EXPECT_EQ(m_pApp->options, (std::vector<std::string>{"/FS=", "/W=1280", "/NAME=two lines"}));

  // A file that cannot be opened is ignored.
  m_pApp->options.clear();
  EXPECT_EQ(m_pApp->ParseConfigFile((dir + "/Missing.cfg").c_str()), 0);
  EXPECT_TRUE(m_pApp->options.empty());
}

TEST_F(TaskAppFixture, ChainedOptionFilesCannotLoop) {
  const std::string dir = ScratchDir("chain");
  WriteFile(dir + "/a.cfg", "/CONFIG:" + dir + "/b.cfg\r\n/H:111\r\n");
  WriteFile(dir + "/b.cfg", "/CONFIG:" + dir + "/a.cfg\r\n/W:999\r\n");
  QebAssertCapture capture;
  m_pApp->ParseConfigFile((dir + "/a.cfg").c_str());
  EXPECT_TRUE(capture.HasExpression("option file includes itself"));
  EXPECT_EQ(m_pApp->GetWidth(), 999);
  EXPECT_EQ(m_pApp->GetHeight(), 111);

  // A long chain of distinct files stops at the depth limit.
  for (int i = 0; i < 12; ++i)
    WriteFile(dir + "/c" + std::to_string(i) + ".cfg", "/CONFIG:" + dir + "/c" + std::to_string(i + 1) + ".cfg\r\n");
  capture.Clear();
  m_pApp->ParseConfigFile((dir + "/c0.cfg").c_str());
  EXPECT_TRUE(capture.HasExpression("option files nested too deeply"));

  // Files that name the next one many times would multiply the reads: the
  // count of files read for one outermost file is capped, and said once.
  std::vector<std::string> reports;
  static std::vector<std::string>* s_pReports = nullptr;
  s_pReports = &reports;
  const QebErrorCallbackFunc pfnPrevious =
      QebSetErrorCallback([](int32_t, const char* pszText) { s_pReports->push_back(pszText); });
  for (int i = 0; i < 4; ++i) {
    std::string strText;
    for (int k = 0; k < 10; ++k) strText += "/CONFIG:" + dir + "/f" + std::to_string(i + 1) + ".cfg\r\n";
    WriteFile(dir + "/f" + std::to_string(i) + ".cfg", strText);
  }
  WriteFile(dir + "/f4.cfg", "/VSYNC:1\r\n");
  m_pApp->options.clear();
  m_pApp->ParseConfigFile((dir + "/f0.cfg").c_str());
  // Each file read hands on its ten lines: without the cap, 11,110 files.
  EXPECT_LE(m_pApp->options.size(), 10u * QebHelp::QebTaskAppBase::kMaxConfigFilesPerRead);
  EXPECT_EQ(std::count_if(reports.begin(), reports.end(),
                          [](const std::string& s) { return s.find("too many option files") != std::string::npos; }),
            1);

  // A chained file that is not there is named with the path tried.
  reports.clear();
  WriteFile(dir + "/g.cfg", "/CONFIG:" + dir + "/NotThere.cfg\r\n");
  m_pApp->ParseConfigFile((dir + "/g.cfg").c_str());
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find(dir + "/NotThere.cfg: not found"), std::string::npos) << reports[0];
  QebSetErrorCallback(pfnPrevious);
}

TEST_F(TaskAppFixture, ConfigurationLinesAreWrittenBack) {
  const std::string dir = ScratchDir("lines");
  const std::string path = dir + "/Game.cfg";
  WriteFile(path, "/FS\n//WIN\n/W:800\n");
  m_pApp->ParseConfigFile(path.c_str());
  EXPECT_EQ(m_pApp->SetConfigValue("/WIN", ""), 0);  // re-enabled, without its extra "/"
  EXPECT_EQ(ReadFile(path), "/FS\r\n/WIN\r\n/W:800\r\n");
  EXPECT_EQ(m_pApp->SetConfigInt("/W", 1024), 0);
  EXPECT_EQ(m_pApp->SetConfigFloat("/Gamma", 1.5f), 0);
  EXPECT_EQ(m_pApp->SetConfigUInt("/Count", 7u), 0);
  EXPECT_EQ(m_pApp->SetConfigFlag("/NOSOUND"), 0);
  EXPECT_EQ(ReadFile(path), "/FS\r\n/WIN\r\n/W:1024\r\n/Gamma:1.500000\r\n/Count:7\r\n/NOSOUND\r\n");
  EXPECT_EQ(m_pApp->DisableConfigLine("/FS"), 0);
  EXPECT_EQ(m_pApp->DisableConfigLine("/FS"), 1);
  EXPECT_EQ(m_pApp->DisableConfigLine("/Absent"), 1);
  EXPECT_EQ(ReadFile(path).substr(0, 5), "//FS\r");

  // Up to 19 lines; the 20th is refused, and the file is still rewritten.
  for (int i = 0; i < 13; ++i) m_pApp->SetConfigInt(("/K" + std::to_string(i)).c_str(), i);
  EXPECT_EQ(m_pApp->GetConfigFile().GetNumUsedLines(), 19u);
  std::filesystem::remove(path);
  QebAssertCapture capture;
  EXPECT_EQ(m_pApp->SetConfigInt("/Twentieth", 20), 0);
  EXPECT_TRUE(capture.HasExpression("m_uNumUsedLines < kMaxConfigLines-1"));
  const std::string text = ReadFile(path);
  EXPECT_EQ(text.find("Twentieth"), std::string::npos);
  EXPECT_NE(text.find("/K12:12\r\n"), std::string::npos);
}

// With a copy set, the lines read from one file are written to the copy
// only: whole (through a temporary renamed over it), its folder made, the
// file read left as it was; held writes go out once at the last release.
TEST_F(TaskAppFixture, ConfigurationLinesGoToTheCopyWholeAndOnceForHeldWrites) {
  const std::string dir = ScratchDir("copy");
  const std::string shipped = dir + "/data/Default.cfg";
  std::filesystem::create_directories(dir + "/data");
  WriteFile(shipped, "/RUNMODE:GAME_ONLY /QUITAFTER:300\n/WIN\n/W:800\n");
  const std::string copy = dir + "/user/zarns/Default.cfg";
  m_pApp->LoadConfigLines(shipped.c_str(), "/RUNMODE:GAME_ONLY /QUITAFTER:300\n/WIN\n/W:800\n");
  m_pApp->SetConfigCopy(copy.c_str());
  ASSERT_TRUE(m_pApp->HasConfigCopy());

  m_pApp->HoldConfigWrites();
  m_pApp->HoldConfigWrites();
  EXPECT_EQ(m_pApp->SetConfigInt("/W", 1280), 0);
  EXPECT_EQ(m_pApp->DisableConfigLine("/WIN"), 0);
  EXPECT_EQ(m_pApp->SetConfigFlag("/FS"), 0);
  EXPECT_EQ(m_pApp->ReleaseConfigWrites(), 0);
  EXPECT_FALSE(std::filesystem::exists(copy));  // a hold remains
  EXPECT_EQ(m_pApp->ReleaseConfigWrites(), 0);
  // The line of several options is kept as it stands; the disabled line is
  // commented out for the next read.
  EXPECT_EQ(ReadFile(copy), "/RUNMODE:GAME_ONLY /QUITAFTER:300\r\n//WIN\r\n/W:1280\r\n/FS\r\n");
  EXPECT_EQ(ReadFile(shipped), "/RUNMODE:GAME_ONLY /QUITAFTER:300\n/WIN\n/W:800\n");
  EXPECT_FALSE(std::filesystem::exists(copy + ".tmp"));
  // A release with nothing set in between writes nothing.
  std::filesystem::remove(copy);
  m_pApp->HoldConfigWrites();
  EXPECT_EQ(m_pApp->ReleaseConfigWrites(), 0);
  EXPECT_FALSE(std::filesystem::exists(copy));
  // A file read later (a chained option file) is still written to the copy.
  const std::string chained = dir + "/data/Other.cfg";
  WriteFile(chained, "/H:600\n");
  m_pApp->ParseConfigFile(chained.c_str());
  EXPECT_EQ(m_pApp->SetConfigInt("/H", 720), 0);
  EXPECT_EQ(ReadFile(chained), "/H:600\n");
  EXPECT_EQ(ReadFile(copy), "/H:720\r\n");
  // An empty copy keeps the settings in memory.
  m_pApp->SetConfigCopy("");
  EXPECT_EQ(m_pApp->SetConfigInt("/H", 768), S_FALSE);
  EXPECT_EQ(ReadFile(copy), "/H:720\r\n");
}

// A copy that cannot be written (its folder cannot be made, a folder in
// its place, a folder without write permission) is reported with its path
// and why; the copy there stays as it was, no temporary is left, and the
// settings stay set: the next write that can be made holds them all.
TEST_F(TaskAppFixture, ACopyThatCannotBeWrittenIsReportedAndLosesNothing) {
  const std::string dir = ScratchDir("copy_refused");
  std::vector<std::string> reports;
  g_pConfigReports = &reports;
  const QebErrorCallbackFunc pfnPrevious = QebSetErrorCallback(
      [](int32_t, const char* pszText) { if (pszText) g_pConfigReports->push_back(pszText); });
  m_pApp->LoadConfigLines("root:/Default.cfg", "/W:800\n");

  struct Case {
    const char* pszName;
    std::string strCopy;
  };
  WriteFile(dir + "/afile", "not a folder");
  std::filesystem::create_directories(dir + "/taken/Default.cfg");
  std::filesystem::create_directories(dir + "/locked");
  WriteFile(dir + "/locked/Default.cfg", "/W:640\r\n");
  std::filesystem::permissions(dir + "/locked",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  // The super-user writes into a folder without write permission.
  const bool bLockHolds = ::geteuid() != 0;
  const Case kCases[] = {{"folder under a file", dir + "/afile/zarns/Default.cfg"},
                         {"folder in its place", dir + "/taken/Default.cfg"},
                         {"read-only folder", dir + "/locked/Default.cfg"}};
  int iWidth = 1000;
  for (const Case& c : kCases) {
    if (std::string(c.pszName) == "read-only folder" && !bLockHolds) continue;
    SCOPED_TRACE(c.pszName);
    reports.clear();
    m_pApp->SetConfigCopy(c.strCopy.c_str());
    EXPECT_EQ(m_pApp->SetConfigInt("/W", ++iWidth), E_FAIL);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("The configuration could not be written to '" + c.strCopy + "'"), std::string::npos)
        << reports[0];
    EXPECT_FALSE(std::filesystem::exists(c.strCopy + ".tmp"));
    EXPECT_NE(m_pApp->GetConfigFile().FormatFile().Find(("/W:" + std::to_string(iWidth)).c_str()), -1);
  }
  if (bLockHolds) {
    EXPECT_EQ(ReadFile(dir + "/locked/Default.cfg"), "/W:640\r\n");
  }
  std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_all);
  // Writable again: the next setting's write holds the earlier ones too.
  reports.clear();
  m_pApp->SetConfigCopy((dir + "/locked/Default.cfg").c_str());
  EXPECT_EQ(m_pApp->SetConfigInt("/H", 600), 0);
  EXPECT_EQ(ReadFile(dir + "/locked/Default.cfg"), "/W:" + std::to_string(iWidth) + "\r\n/H:600\r\n");
  EXPECT_TRUE(reports.empty());
  QebSetErrorCallback(pfnPrevious);
  g_pConfigReports = nullptr;
}

// A run without an option file keeps a setting in memory and writes no
// file (an empty name is no missing file).
TEST_F(TaskAppFixture, ASettingWithoutAnOptionFileIsKeptAndNothingIsWritten) {
  ASSERT_TRUE(m_pApp->GetConfigFile().GetPath().IsEmpty());
  std::vector<std::string> reports;
  const QebErrorCallbackFunc pfnPrevious = QebSetErrorCallback(
      [](int32_t, const char* pszText) { if (pszText) g_pConfigReports->push_back(pszText); });
  g_pConfigReports = &reports;
  EXPECT_EQ(m_pApp->SetConfigInt("/W", 1280), S_FALSE);
  EXPECT_EQ(m_pApp->WriteConfigFile(), S_FALSE);
  QebSetErrorCallback(pfnPrevious);
  g_pConfigReports = nullptr;
  EXPECT_TRUE(reports.empty()) << reports.front();
  EXPECT_NE(m_pApp->GetConfigFile().FormatFile().Find("/W:1280"), -1);
}

TEST_F(TaskAppFixture, OptionalManagersAndServices) {
  EXPECT_EQ(QebHelp::GetAnalyticsManager(false), nullptr);
  IXAnalyticsManager* pAnalytics = QebHelp::GetAnalyticsManager(true);
  ASSERT_NE(pAnalytics, nullptr);
  EXPECT_EQ(m_pApp->CreateHttpManager(nullptr), 0);
  QebAssertCapture capture;
  EXPECT_EQ(m_pApp->CreateHttpManager(nullptr), E_FAIL);
  EXPECT_EQ(m_pApp->CreateAnalyticsManager(CLSID_XAnalyticsManager, nullptr), E_FAIL);
  EXPECT_TRUE(capture.HasExpression("m_HttpMan == NULL"));
  EXPECT_TRUE(capture.HasExpression("!m_AnalyticsManager"));

  // The frame reaches both managers: the HTTP manager's core asks for its
  // ticket (it has none without a configuration), the null analytics
  // manager does nothing.
  m_pApp->Tick(0.02f);
  EXPECT_FALSE(XHttpManager::c_pTheInstance->IsReady());
  EXPECT_FALSE(XAnalyticsManager::c_pTheInstance->IsBusy());

  // Movies: the service joins the task tree with its manager.
  EXPECT_EQ(m_pApp->InitMovies(nullptr), S_OK);
  MovieService* pMovies = m_pApp->GetMovieService();
  ASSERT_NE(pMovies, nullptr);
  EXPECT_EQ(m_pApp->GetTaskManager()->GetTask(pMovies->GetTaskId()), pMovies);
  EXPECT_TRUE(pMovies->CanPlayMovies());
  EXPECT_EQ(m_pApp->ShutdownMovies(), 0);
  EXPECT_EQ(pMovies->GetMovieManager(), nullptr);

  // Resets and the render flag reach the render back-end.
  const uint32_t uReleases = XOglApiResourceManager::GetInstance()->GetReleaseCount();
  m_pApp->ResetGraphicsAndInput();
  m_pApp->ResetGraphics();
  EXPECT_EQ(XOglApiResourceManager::GetInstance()->GetReleaseCount(), uReleases + 2);
  m_pApp->SetRenderFlag(true);
  EXPECT_EQ(m_pRenderManager->GetFlags() & 1u, 1u);

  XHttpManager* pHttp = XHttpManager::c_pTheInstance;
  m_pApp->Shutdown();
  EXPECT_EQ(pHttp->GetConfig(), nullptr);
  EXPECT_FALSE(pHttp->IsReady());
}

namespace {
// A class whose initialiser notes whether the action dispatch tables were
// being built at that moment.
int g_iProbeInitialised = 0;
bool g_bTablesOnDuringProbeInit = true;
HRESULT InitDispatchProbe(QebClass*) {
  ++g_iProbeInitialised;
  g_bTablesOnDuringProbeInit = XActionClass::AreDispatchTablesEnabled();
  return S_OK;
}
const QebClassInfo kDispatchProbeInfo = {"XDispatchProbe", 0, 0, nullptr, nullptr, 0, 0, 0, nullptr, nullptr};
QebClass g_DispatchProbeClass(&kDispatchProbeInfo, &g_DispatchProbeClass, nullptr, kCategoryObject,
                              &InitDispatchProbe);
}  // namespace

// Init initialises every class with the action dispatch tables switched off,
// so that they are built once afterwards, and leaves them switched on.
TEST(QebTaskAppBaseInitTest, ClassesAreInitialisedWithTheDispatchTablesOff) {
  RegisterClassesOnce();
  QebClassManager::RegisterClass(&g_DispatchProbeClass);
  QebClassManager::Start();
  ASSERT_TRUE(XActionClass::AreDispatchTablesEnabled());
  ASSERT_EQ(g_iProbeInitialised, 0);

  struct App : AppFixtureBase {} app;
  app.StartApp();
  EXPECT_EQ(app.m_hrInit, 0);
  EXPECT_EQ(g_iProbeInitialised, 1);
  EXPECT_FALSE(g_bTablesOnDuringProbeInit);
  EXPECT_TRUE(XActionClass::AreDispatchTablesEnabled());
  app.StopApp();
}

// The resource forwarders: the data resource manager, sized from the
// program's settings when it was made, initialises once (again only after a
// shutdown; E_FAIL before Init made one), and the graphical resource manager
// is the engine's singleton.
TEST_F(TaskAppFixture, ResourceManagerForwarders) {
  ASSERT_EQ(m_hrInit, 0);
  auto* pDrm = static_cast<XDataResourceManager*>(m_pApp->GetDataResourceManager());
  ASSERT_NE(pDrm, nullptr);
  EXPECT_EQ(m_pApp->InitDataResourceManager(), E_FAIL);
  EXPECT_EQ(pDrm->Shutdown(), 0);
  EXPECT_EQ(m_pApp->InitDataResourceManager(), 0);
  EXPECT_EQ(pDrm->GetMaxInstances(), 6050u);
  EXPECT_EQ(pDrm->GetMaxHooks(), 128u);

  EXPECT_NE(m_pApp->GetGraphicalResourceManager(), nullptr);
  EXPECT_EQ(m_pApp->GetGraphicalResourceManager(), QebGetGraphicalResourceManager());

  QebAssertCapture capture;  // a second application object is reported
  TestApp bare;
  EXPECT_EQ(bare.InitDataResourceManager(), E_FAIL);
  bare.OnHookD();  // the base hook does nothing
}

// The graphical resource manager starts with the program: pools sized from
// "GRM.Max*" (the null kind here is the tests' stand-in, registered the way
// every kind registers its pool), bins set up; instances released in a frame
// go back to their pool through the frame's resource step, and shutdown finds
// every pool empty.
TEST(QebTaskAppBaseGrmTest, TheGraphicalResourceManagerStartsWithTheProgramAndEndsEmpty) {
  xrmtest::RegisterTestKind();
  AppFixtureBase app;
  app.StartApp();
  ASSERT_EQ(app.m_hrInit, 0);
  XGraphicalResourceManager* pGrm = app.m_pApp->GetGraphicalResourceManager();
  ASSERT_NE(pGrm, nullptr);
  EXPECT_TRUE(pGrm->IsInitialised());
  ASSERT_NE(pGrm->GetCullSortAction(), nullptr);
  EXPECT_EQ(pGrm->GetCullSortAction()->GetBinCount(), 161u);
  EXPECT_EQ(pGrm->GetMaxInstances(kRDT_Null), 10u);  // "GRM.MaxNulls" of the program's table

  QebPtr<xrmtest::TestDescriptor> pDescriptor = new xrmtest::TestDescriptor;
  pDescriptor->SetResourceId("Marker");
  ASSERT_EQ(pGrm->RegisterDescriptor(pDescriptor), 0);
  XResourceInstance* pParent = nullptr;
  XResourceInstance* pChild = nullptr;
  ASSERT_EQ(pGrm->CreateInstance("Marker", pParent, nullptr, false), 0);
  ASSERT_EQ(pGrm->CreateInstance("Marker", pChild, nullptr, false), 0);
  pParent->AttachChild(pChild, nullptr);
  pParent->SetPosition(XVector3f{1.0f, 2.0f, 3.0f}, false);
  XMatrix43f world;
  pChild->GetWorldMatrix(world);
  EXPECT_EQ(world.m42, 2.0f);
  pChild->Release();
  pParent->Release();
  EXPECT_EQ(pGrm->GetNumPendingFrees(), 2u);
  app.m_pApp->Tick(1.0f / 60.0f);
  EXPECT_EQ(pGrm->GetNumPendingFrees(), 0u);
  EXPECT_EQ(pGrm->GetNumFreeInstances(kRDT_Null), 10u);

  QebAssertCapture asserts;
  app.StopApp();
  for (const QebAssertRecord& r : asserts.Records())
    EXPECT_EQ(r.strExpression.find("GetNumAllocatedInstances"), std::string::npos) << r.strExpression;
  EXPECT_FALSE(asserts.HasExpression("c_uSectionInstanceCount[ sectionID ] == 0"));
  EXPECT_EQ(XGraphicalResourceManager::c_pTheInstance, nullptr);
}

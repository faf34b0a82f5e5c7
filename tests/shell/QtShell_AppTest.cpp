#include "shell/QtShell_App.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "qeb/qebplatform/QebPlatformRealm.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xrm/XResourcePool.h"
#include "shell/QtShell_Logging.h"
#include "sys/base/SysLocale.h"
#include "sys/gl/SysGlEgl.h"
#include "tests/qeb/qebplatform/RealmStartupOrder.h"
#include "tests/support/SourceData.h"

namespace {

TEST(QtShellLoggingTest, CategoryAndLength) {
  QtShell_Logging* pLog = QtShell_Logging::GetInstance();
  int iLevel = 0;
  QString category, message;
  QObject::connect(pLog, &QtShell_Logging::LogWrite, [&](int l, QString c, QString m) {
    iLevel = l;
    category = c;
    message = m;
  });
  pLog->Log30(nullptr, "value %d", 7);
  EXPECT_EQ(iLevel, 30);
  EXPECT_EQ(category.toStdString(), "System");
  EXPECT_EQ(message.toStdString(), "value 7");
  const std::string strLong(3000, 'z');
  pLog->Log(12, "Cat", "%s", strLong.c_str());
  EXPECT_EQ(message.size(), QtShell_Logging::kMaxMessage);
  EXPECT_FALSE(pLog->ShowMessage(50, QStringLiteral("not ready")));
  pLog->disconnect();
}

TEST(QtShellAppTest, QuitQueryAnswersFalseWithoutAnApplication) {
  QtShell_App::SetQuitQuery(nullptr);
  EXPECT_FALSE(QtShell_App::IsQuitRequested());
}

TEST(QtShellAppTest, StartsAndStopsCleanlyWithoutADisplay) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  EXPECT_STREQ(QtShell_App::ChooseQtPlatform(), "offscreen");
  // A copy of the whole data root whose configuration bounds the run and
  // whose options run no match. The whole root, because how far the boot
  // gets before the time limit depends on the machine's load: every file a
  // boot may reach must be there.
  const std::filesystem::path root = std::filesystem::absolute("shellapp_data");
  std::filesystem::remove_all(root);
  std::filesystem::copy(test_support::DataFolder(), root, std::filesystem::copy_options::recursive);
  std::ofstream(root / "Default.cfg", std::ios::trunc) << "/RUNMODE:GAME_ONLY /QUITAFTER:0.2\n";
  std::ofstream(root / "Scripts" / "GameOptions.txt", std::ios::trunc) << "GameOptions = { }\n";
  setenv("ZARNS_DATA_ROOT", root.c_str(), 1);
  // The run's saves and logs go to a scratch user folder.
  const char* pszUser = std::getenv("XDG_DATA_HOME");
  const std::string strUserBefore = pszUser != nullptr ? pszUser : "";
  setenv("XDG_DATA_HOME", std::filesystem::absolute("shellapp_user").c_str(), 1);
  std::ostringstream log;
  QtShell_Logging::SetEchoStream(&log);
  char name[] = "zarns";
  char* argv[] = {name, nullptr};
  {
    QebAssertCapture asserts;
    EXPECT_EQ(QtShell_Main(1, argv), 0);
    // Every instance of the graphical resource manager went back to it
    // before it shut down (its shut-down checks each kind's pool). One let
    // go later (the front end's water was, by the world's shut-down) frees
    // its graph after the container classes have stopped; one never let go
    // is destroyed by its pool's static destructor at exit, after a later
    // start of the engine in the same process may have given its classes'
    // ids to other classes, whose fields its destructor then reads.
    EXPECT_FALSE(asserts.HasExpression("GetNumAllocatedInstances() == 0"))
        << "a kind of resource still had instances in use when the manager shut down";
  }
  QtShell_Logging::SetEchoStream(nullptr);
  for (int32_t iKind = 0; iKind < kRDT_Count; ++iKind)
    if (const IXResourcePool* pPool = XGraphicalResourceManager::GetKindPool(iKind))
      EXPECT_EQ(pPool->GetNumAllocatedInstances(), 0u) << "resource kind " << iKind;
  unsetenv("ZARNS_DATA_ROOT");
  if (pszUser != nullptr)
    setenv("XDG_DATA_HOME", strUserBefore.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  const std::string text = log.str();
  EXPECT_NE(text.find("Qt started on platform \"offscreen\", run mode 0"), std::string::npos) << text;
  EXPECT_NE(text.find("The run's time limit is up"), std::string::npos) << text;
  EXPECT_NE(text.find("Shutdown (2)"), std::string::npos) << text;  // from aboutToQuit and from main
  EXPECT_NE(text.find("Clean shutdown"), std::string::npos) << text;
  EXPECT_TRUE(sys::IsNumericCLocale());
  // Without a window the game display draws off screen, through EGL when
  // this machine can make such a context, and says so either way.
  std::string strWhy;
  const bool bEgl = sys::GlEglContext::Create(4, 5, 16, 16, nullptr, strWhy) != nullptr;
  if (bEgl) {
    EXPECT_NE(text.find("The game display draws off screen: OpenGL 4.5"), std::string::npos) << text;
    // The render manager's context is made on that display.
    EXPECT_NE(text.find("The render context is on display 1 (the game display)"), std::string::npos) << text;
    // The video options' list is made from the screen's modes (none without
    // an X server).
    EXPECT_TRUE(text.find("The video options offer ") != std::string::npos ||
                text.find("The screen lists no display modes for the video options") != std::string::npos)
        << text;
  } else
    EXPECT_NE(text.find("No off-screen OpenGL context (" + strWhy + ")"), std::string::npos) << text;
}

TEST(QtShellAppTest, StartUpFailureGivesNonZeroExit) {
  std::ostringstream log;
  QtShell_Logging::SetEchoStream(&log);
  char name[] = "zarns";
  char mode[] = "/RUNMODE:USER_EDITOR";
  char* argv[] = {name, mode, nullptr};
  EXPECT_NE(QtShell_Main(2, argv), 0);
  QtShell_Logging::SetEchoStream(nullptr);
  EXPECT_NE(log.str().find("Problem Initialising the Application --> Bailing out!"), std::string::npos) << log.str();
}

}  // namespace

#include <QEvent>

#include "shell/QtShell_EventTypes.h"

namespace {

TEST(QtShellEventTypesTest, ThreeDistinctTypesOutsideQtsOwn) {
  QtShell_EventTypes::Register();
  const int a = QtShell_EventTypes::GetDialogAcceptEvent();
  const int b = QtShell_EventTypes::GetTreeApplyEvent();
  const int c = QtShell_EventTypes::GetTreeDeleteEvent();
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_NE(a, c);
  for (int t : {a, b, c}) {
    EXPECT_GE(t, QEvent::User);
    EXPECT_LE(t, QEvent::MaxUser);
  }
  QtShell_EventTypes::Register();  // no second set
  EXPECT_EQ(QtShell_EventTypes::GetDialogAcceptEvent(), a);
}

}  // namespace

namespace {

// The program's units register their trace realms during static
// initialisation, each by its own name and at its own rank: with the whole
// program linked in, the registry holds exactly the realms of the units the
// program has, in start-up order from slot 0. A unit whose registration is
// not linked, or one that registered a name of its own, shows here.
TEST(QtShellTraceRealmTest, TheProgramsUnitsRegisterTheirRealmsInStartupOrder) {
  // The units the program does not have yet.
  const std::set<std::string> notBuilt = {
      "NetTime", "QebPlatform::FileList", "QebPlatform::FileEnum", "QebPlatform::FileLoad",
      "QebPlatform::FileSave", "QebPlatform::RivalImpl", "QebPlatform::Buddy",
      "QebPlatform::Block", "QebPlatform::FileData",
      "QebPlatform::Online", "QebPlatform::SocketTarg", "QebPlatform::SocketSteam", "QebPlatform::ConfabTarg",
      "QebPlatform::LooperTarg", "QebPlatform::System", "QebPlatform::Persist", "QebPlatform::RemoteTarg"};
  std::vector<std::string> expected;
  for (const char* pszName : realmtest::kRealmStartupOrder)
    if (notBuilt.count(pszName) == 0) expected.push_back(pszName);
  const QebPlatform::RealmRegistry& registry = QebPlatform::GetRealmRegistry();
  EXPECT_EQ(realmtest::RegisteredRealms(registry), expected);
  EXPECT_EQ(QebPlatform::RealmRegister("qebplatform::gopher"), registry.Find("QebPlatform::Gopher"));
  EXPECT_EQ(registry.GetUsedCount(), expected.size());
}

}  // namespace

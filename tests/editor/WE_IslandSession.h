// The editor as the program starts it, for the session tests: the run mode
// of a command line, the editor's world tools over a data folder, the
// shipped island copied into a scratch folder (without its hut, a building
// prefab that these world tools would read from a file of its own), and
// the editor window built and shown as the shell builds it. A session runs
// on the offscreen platform, or on an X server of its own (Xvfb) with
// software OpenGL, as the program runs on a desktop.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <QApplication>
#include <QFont>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "common/worldsystem/WS_Report.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_UndoState.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Editor.h"
#include "tests/editor/WE_MSTestSupport.h"
#include "tests/editor/WE_PanePictures.h"
#include "tests/editor/WE_PaneTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/SourceData.h"
#include "tests/support/XvfbServer.h"

namespace wetest {

enum class Display { kOffscreen, kXvfb };

// The session's Qt application on its platform; not up when Xvfb is asked
// for and cannot be started (the test then skips).
class SessionApp {
 public:
  explicit SessionApp(Display eDisplay) {
    if (eDisplay == Display::kOffscreen) {
      m_pApp = std::make_unique<shelltest::OffscreenApp>();
      return;
    }
    m_pServer = std::make_unique<test_support::XvfbServer>();
    if (!m_pServer->IsRunning()) return;
    setenv("DISPLAY", m_pServer->GetDisplay().c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // Text at 96 dots per inch whatever the server says of its screen, so
    // that pictures of the panes keep to their goldens.
    setenv("QT_FONT_DPI", "96", 1);
    unsetenv("WAYLAND_DISPLAY");
    m_pApp = std::make_unique<shelltest::OffscreenApp>("xcb");
    // One font whatever an earlier application of the process left behind,
    // so that pictures of the panes keep to their goldens.
    m_OldFont = QApplication::font();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    QApplication::setFont(font);
  }
  ~SessionApp() {
    // The X platform plugin and the GL driver keep some memory for the
    // life of the process (tests/lsan.supp names them); they stay loaded
    // after the application goes, so that the leak check still knows them.
    if (m_pServer) dl_iterate_phdr(&SessionApp::KeepLoaded, nullptr);
    if (m_pApp && m_pServer) QApplication::setFont(m_OldFont);
    m_pApp.reset();
    if (m_pServer) {
      unsetenv("DISPLAY");
      unsetenv("QT_FONT_DPI");
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
  }
  SessionApp(const SessionApp&) = delete;
  SessionApp& operator=(const SessionApp&) = delete;
  bool IsUp() const { return m_pApp != nullptr; }

 private:
  static int KeepLoaded(dl_phdr_info* pInfo, size_t, void*) {
    if (pInfo->dlpi_name && pInfo->dlpi_name[0]) dlopen(pInfo->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    return 0;
  }

  std::unique_ptr<test_support::XvfbServer> m_pServer;  // outlives the application
  std::unique_ptr<shelltest::OffscreenApp> m_pApp;
  QFont m_OldFont;  // given back for the applications after this one
};

class IslandSession : public ::testing::Test {
 protected:
  IslandSession(const char* pszArgs, int32_t iRunMode, const char* pszScratch, Display eDisplay = Display::kOffscreen)
      : m_Qt(eDisplay),
        m_Mode(pszArgs),
        m_iRunMode(iRunMode),
        m_Scratch(std::filesystem::temp_directory_path() / (std::string(pszScratch) + "_" + std::to_string(::getpid()))) {}
  // The data folder the editor's world tools work in.
  virtual std::string DataFolder() { return test_support::SourceDataFolder(); }
  void SetUp() override {
    namespace fs = std::filesystem;
    if (!m_Qt.IsUp()) GTEST_SKIP() << "no X server (Xvfb) to show the window on";
    WS_SetReportCallback(nullptr);
    fs::remove_all(m_Scratch);
    fs::create_directories(m_Scratch / "worlds");
    const std::string strData = DataFolder();
    m_pData = std::make_unique<wemstest::DataRoot>(strData);
    ASSERT_TRUE(m_Editor.Initialise(m_iRunMode, strData, false));
    std::ifstream in(fs::path(test_support::SourceDataFolder()) / "UIData" / "worlds" / "IslandWorld.wld");
    Json::Value island;
    ASSERT_TRUE(Json::Reader().parse(in, island));
    island["World"]["scenegraph"].removeMember("Node_[4]");
    std::ofstream(m_Scratch / "IslandWorld.wld") << Json::writeString(Json::StreamWriterBuilder(), island);
    m_pWindow = std::make_unique<WE_EditorWindow>(m_Editor);
    m_pWindow->Initialise();
    m_pWindow->ApplyGameLanguage();
    m_pWindow->CreateDocks();
    m_pWindow->RefreshAfterLoad();
    wetest::HoldTheWaves();
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
  }
  void TearDown() override {
    if (!m_Qt.IsUp()) return;
    m_pWindow.reset();
    WE_UndoState::Clear();
    m_Editor.Shutdown();
    m_pData.reset();
    std::filesystem::remove_all(m_Scratch);
  }

  SessionApp m_Qt;
  RunMode m_Mode;
  int32_t m_iRunMode;
  std::unique_ptr<wemstest::DataRoot> m_pData;
  QtShell_Editor m_Editor;
  std::unique_ptr<WE_EditorWindow> m_pWindow;
  std::filesystem::path m_Scratch;
};

}  // namespace wetest

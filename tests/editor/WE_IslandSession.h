// The editor as the program starts it, for the session tests: the run mode
// of a command line, the editor's world tools over a data folder, the
// shipped island copied into a scratch folder (without its hut, a building
// prefab that these world tools would read from a file of its own), and
// the editor window built and shown as the shell builds it.
#pragma once

#include <gtest/gtest.h>
#include <json/json.h>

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
#include "tests/editor/WE_PaneTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/SourceData.h"

namespace wetest {

class IslandSession : public ::testing::Test {
 protected:
  IslandSession(const char* pszArgs, int32_t iRunMode, const char* pszScratch)
      : m_Mode(pszArgs), m_iRunMode(iRunMode), m_Scratch(std::filesystem::temp_directory_path() / pszScratch) {}
  // The data folder the editor's world tools work in.
  virtual std::string DataFolder() { return test_support::SourceDataFolder(); }
  void SetUp() override {
    namespace fs = std::filesystem;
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
    m_pWindow->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
  }
  void TearDown() override {
    m_pWindow.reset();
    WE_UndoState::Clear();
    m_Editor.Shutdown();
    m_pData.reset();
    std::filesystem::remove_all(m_Scratch);
  }

  shelltest::OffscreenApp m_Qt;
  RunMode m_Mode;
  int32_t m_iRunMode;
  std::unique_ptr<wemstest::DataRoot> m_pData;
  QtShell_Editor m_Editor;
  std::unique_ptr<WE_EditorWindow> m_pWindow;
  std::filesystem::path m_Scratch;
};

}  // namespace wetest

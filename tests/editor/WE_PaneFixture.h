// The set-up the editor's pane and dialog tests share: the editor run
// mode, an editor window over a world system in the editing mode, and a
// data folder of the test's own (with an empty "reslist.txt") under the
// world resource manager's tables. The folder and any theme go with the fixture; the
// derived test makes the window's docks when it needs them.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <memory>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_UndoState.h"
#include "tests/editor/WE_MSTestSupport.h"
#include "tests/editor/WE_PaneTestSupport.h"

namespace wetest {

class PaneFixture : public ::testing::Test {
 protected:
  explicit PaneFixture(const char* pszFolder)
      : m_Root(std::filesystem::temp_directory_path() / (std::string(pszFolder) + "_" + std::to_string(::getpid()))),
        m_Mode("zarns /RUNMODE:EDITOR") {
    std::filesystem::remove_all(m_Root);
    std::filesystem::create_directories(m_Root / "UIData" / "system");
    std::ofstream(m_Root / "UIData" / "system" / "reslist.txt") << "#-- empty\n";
    m_pData = std::make_unique<wemstest::DataRoot>(m_Root.string());
  }
  ~PaneFixture() override {
    // A test that made the list read-only gives it back writable.
    std::filesystem::permissions(List(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    WSRM_System::GetInstance()->GetThemeManager().Clear();
    m_Host.pWindow.reset();
    WE_UndoState::Clear();
    if (WS_SceneGraph* pGraph = Graph()) pGraph->RemoveAll();
    m_pData.reset();
    std::filesystem::remove_all(m_Root);
  }
  static WS_SceneGraph* Graph() { return WS_System::GetInstance()->GetCurrentSceneGraph(); }
  std::filesystem::path List() const { return m_Root / "UIData" / "system" / "reslist.txt"; }
  std::string ListText() const {
    std::ifstream in(List());
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static int Steps() { return static_cast<int>(WE_UndoState::GetSavedStates().size()); }

  std::filesystem::path m_Root;
  RunMode m_Mode;
  PaneHost m_Host;
  std::unique_ptr<wemstest::DataRoot> m_pData;
};

}  // namespace wetest

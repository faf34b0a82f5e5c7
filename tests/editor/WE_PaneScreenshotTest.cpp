// The panes as they are drawn: the world-info pane in both editor run
// modes, the environment pane expanded, the log pane with one line per
// level and the object pane of a texture node and of a random-start node
// with two chains, each compared with its golden picture under tests/editor/golden
// (WE_PanePictures.h).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QStyleFactory>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WSRM_ThemeManager.h"
#include "common/worldsystem/WS_Environment.h"
#include "common/worldsystem/WS_SGNodeRandomStart.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_WaterGeomManager.h"
#include "editor/WE_EnvironmentView.h"
#include "editor/WE_LogView.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_RandomGroupManager.h"
#include "editor/WE_WorldInfoView.h"
#include "editor/propertybrowser/QtBrowserItem.h"
#include "editor/propertybrowser/QtProperty.h"
#include "tests/editor/WE_PaneTestSupport.h"
#include "tests/editor/WE_PanePictures.h"

namespace {

// Draws each pane off screen with fixed contents and compares the picture with a stored golden.
// The constructor resets the world info, themes and environment held by the process-wide systems,
// so that what a pane shows does not depend on the test before it. Each test then builds a pane,
// fills it, and passes it through Picture and ExpectLikeGolden. The run mode, where one matters,
// has to exist before the pane that is built under it.
class WE_PaneScreenshotTest : public ::testing::Test {
 protected:
  WE_PaneScreenshotTest() {
    WS_WorldInfo& info = WS_System::GetInstance()->GetWorldInfo();
    info.ResetToDefaults();
    info.m_WorldName = "Isle";
    info.m_WorldUserDesc = "A small island";
    info.m_uSeed = 12345;
    info.m_ThemeName = "Ice";
    info.m_WorldContexts = {{0, XString("Day")}, {1, XString("Night")}};
    // Matches the second entry above, so the current context is "Night" and not the first in the
    // list.
    info.m_uCurrentWorldContext = 1;
    WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
    // The manager is reached through a singleton, so it is restarted before the two themes go in.
    themes.Shutdown();
    themes.Initialise();
    themes.AddTheme("farm");
    themes.AddTheme("Ice");
    WS_System::GetInstance()->GetWaterGeomManager().GetEnvironment().Reset();
  }
  ~WE_PaneScreenshotTest() override { WSRM_System::GetInstance()->GetThemeManager().Shutdown(); }

  // Declared before the style: the application inside the host is up before the style is created
  // and goes only after the style is deleted.
  wetest::PaneHost m_Host;
  // Outlives the panes of a test, which do not own it.
  std::unique_ptr<QStyle> m_pStyle{QStyleFactory::create(QStringLiteral("Fusion"))};
};

}  // namespace

TEST_F(WE_PaneScreenshotTest, TheWorldInfoPaneInEachRunMode) {
  struct Case {
    const char* pszArgs;
    const char* pszGolden;
  } const cases[] = {{"zarns /RUNMODE:USER_EDITOR", "WorldInfoUserEditor"}, {"zarns /RUNMODE:EDITOR", "WorldInfoEditor"}};
  for (const Case& c : cases) {
    // Declared before the pane, so it is also destroyed after it; each round drops its command
    // line before the next one creates its own.
    const wetest::RunMode mode(c.pszArgs);
    WE_WorldInfoView pane(nullptr);
    pane.BuildProperties();
    // At 360 by 440 a picture has 158400 pixels, so up to 792 may be off by more than 32 in a
    // channel.
    wetest::ExpectLikeGolden(wetest::Picture(pane, m_pStyle.get()), c.pszGolden);
  }
}

TEST_F(WE_PaneScreenshotTest, TheEnvironmentPaneExpanded) {
  WE_EnvironmentView pane(nullptr);
  pane.AddGeneralProperties();
  pane.treeWidget()->expandAll();
  wetest::ExpectLikeGolden(wetest::Picture(pane, m_pStyle.get()), "Environment");
}

TEST_F(WE_PaneScreenshotTest, TheLogPaneWithALinePerLevel) {
  WE_LogView pane(nullptr);
  for (int iLevel : {5, 10, 20, 30, 40, 50}) {
    pane.AddLine(iLevel, QStringLiteral("Saver"), QStringLiteral("level %1").arg(iLevel));
  }
  wetest::ExpectLikeGolden(wetest::Picture(pane, m_pStyle.get()), "Log");
}

TEST_F(WE_PaneScreenshotTest, TheObjectPaneOfATextureAndOfARandomStartWithTwoChains) {
  const wetest::RunMode mode("zarns /RUNMODE:EDITOR");
  WE_RandomGroupManager::GetInstance()->ClearRandomGroups();
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  ASSERT_NE(pGraph, nullptr);
  WS_SGNodeBase* pTexture = nullptr;
  WS_SGNodeRandomStart* pStart = nullptr;
  ASSERT_TRUE(wetest::AddPictureNodes(*pGraph, &pTexture, &pStart));
  struct Case {
    WS_SGNodeBase* pNode;
    const char* pszGolden;
  } const cases[] = {{pTexture, "ObjectPropertiesTexture"}, {pStart, "ObjectPropertiesRandomStart"}};
  for (const Case& c : cases) {
    WE_PropertiesView pane(nullptr);
    pane.ShowProperties(c.pNode);
    // The flag is true only for the second case, where each top-level group but "Specific
    // Information" is folded again.
    wetest::UnfoldForPicture(pane, c.pNode == pStart);
    wetest::ExpectLikeGolden(wetest::Picture(pane, m_pStyle.get()), c.pszGolden);
  }
  // Each pane ended with its round, so none still shows a node here. A failed golden only returns
  // from ExpectLikeGolden, so this line is still reached.
  pGraph->RemoveAll();
}

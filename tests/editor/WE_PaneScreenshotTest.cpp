// The panes as they are drawn: the world-info pane in both editor run
// modes, the environment pane expanded, the log pane with one line per
// level and the object pane of a texture node and of a random-start node
// with two chains, each compared with its golden picture under tests/editor/golden
// (a few pixels may differ a little). WE_RECORD_GOLDENS=1 writes the
// pictures instead.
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

namespace {

std::string GoldenPath(const char* pszName) {
  const char* pszSource = std::getenv("QEB_SOURCE_DIR");
  return std::string(pszSource ? pszSource : ".") + "/tests/editor/golden/" + pszName + ".png";
}

// The picture of the pane at a fixed size in a fixed style.
QImage Picture(QWidget& pane, QStyle* pStyle) {
  pane.setStyle(pStyle);
  pane.resize(360, 440);
  pane.show();
  QCoreApplication::processEvents();
  return pane.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Same size, and at most 0.5 % of the pixels off by more than 32 in a
// channel.
void ExpectLikeGolden(const QImage& picture, const char* pszName) {
  const std::string path = GoldenPath(pszName);
  if (const char* pszRecord = std::getenv("WE_RECORD_GOLDENS"); pszRecord && std::string(pszRecord) == "1") {
    ASSERT_TRUE(picture.save(QString::fromStdString(path))) << path;
    return;
  }
  QImage golden(QString::fromStdString(path));
  ASSERT_FALSE(golden.isNull()) << "no golden picture " << path;
  golden = golden.convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(picture.size(), golden.size()) << pszName;
  int iOff = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb a = picture.pixel(x, y);
      const QRgb b = golden.pixel(x, y);
      const int iDiff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
      if (iDiff > 32) ++iOff;
    }
  }
  EXPECT_LE(iOff, picture.width() * picture.height() / 200) << pszName << ": " << iOff << " pixels differ";
}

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
    info.m_uCurrentWorldContext = 1;
    WSRM_ThemeManager& themes = WSRM_System::GetInstance()->GetThemeManager();
    themes.Shutdown();
    themes.Initialise();
    themes.AddTheme("farm");
    themes.AddTheme("Ice");
    WS_System::GetInstance()->GetWaterGeomManager().GetEnvironment().Reset();
  }
  ~WE_PaneScreenshotTest() override { WSRM_System::GetInstance()->GetThemeManager().Shutdown(); }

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
    const wetest::RunMode mode(c.pszArgs);
    WE_WorldInfoView pane(nullptr);
    pane.BuildProperties();
    ExpectLikeGolden(Picture(pane, m_pStyle.get()), c.pszGolden);
  }
}

TEST_F(WE_PaneScreenshotTest, TheEnvironmentPaneExpanded) {
  WE_EnvironmentView pane(nullptr);
  pane.AddGeneralProperties();
  pane.treeWidget()->expandAll();
  ExpectLikeGolden(Picture(pane, m_pStyle.get()), "Environment");
}

TEST_F(WE_PaneScreenshotTest, TheLogPaneWithALinePerLevel) {
  WE_LogView pane(nullptr);
  for (int iLevel : {5, 10, 20, 30, 40, 50}) {
    pane.AddLine(iLevel, QStringLiteral("Saver"), QStringLiteral("level %1").arg(iLevel));
  }
  ExpectLikeGolden(Picture(pane, m_pStyle.get()), "Log");
}

TEST_F(WE_PaneScreenshotTest, TheObjectPaneOfATextureAndOfARandomStartWithTwoChains) {
  const wetest::RunMode mode("zarns /RUNMODE:EDITOR");
  WE_RandomGroupManager::GetInstance()->ClearRandomGroups();
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  ASSERT_NE(pGraph, nullptr);
  WS_SGNodeBase* pTexture = pGraph->CreateNode(WS_TYPE_NODE_TEXTURE, XID(WS_TYPE_NODE_TEXTURE, 0), XID(), true, false);
  ASSERT_NE(pTexture, nullptr);
  pTexture->SetName("Cliff");
  pTexture->SetPosition3D({120.0f, -40.0f, 0.0f});
  pTexture->SetLocalRect({-64.0f, 32.0f, 64.0f, -32.0f});
  auto* pStart = dynamic_cast<WS_SGNodeRandomStart*>(
      pGraph->CreateNode(WS_TYPE_NODE_RANDOM_START, XID(WS_TYPE_NODE_RANDOM_START, 0), XID(), true, false));
  ASSERT_NE(pStart, nullptr);
  pStart->SetName("Start");
  pStart->SetNumberOfChains(2);
  pStart->SetChainName(0, "East");
  pStart->SetChainEnabled(0, true);
  pStart->SetChainDirection(0, 1.0f, 0.0f);
  pStart->SetChainNumberOfSteps(0, 2);
  pStart->SetChainName(1, "West");
  pStart->SetChainDirection(1, -1.0f, 0.0f);
  struct Case {
    WS_SGNodeBase* pNode;
    const char* pszGolden;
  } const cases[] = {{pTexture, "ObjectPropertiesTexture"}, {pStart, "ObjectPropertiesRandomStart"}};
  for (const Case& c : cases) {
    WE_PropertiesView pane(nullptr);
    pane.ShowProperties(c.pNode);
    pane.treeWidget()->expandAll();
    // The groups above the node's own rows folded, so that they show.
    if (c.pNode == pStart) {
      for (QtBrowserItem* pItem : pane.topLevelItems())
        if (pItem->property()->propertyName() != QLatin1String("Specific Information"))
          pane.setExpanded(pItem, false);
    }
    ExpectLikeGolden(Picture(pane, m_pStyle.get()), c.pszGolden);
  }
  pGraph->RemoveAll();
}

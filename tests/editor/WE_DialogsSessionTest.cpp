// The resource, theme, random-group and landscape-import dialogs in the
// full editor on an X server of its own, as a person uses them through the
// window's menus and the resource pane, over a scratch copy of the data: a
// 2,048 x 1,024 picture imported into the opened island (the four quadrant
// files are the picture's crops byte for byte, the prefab's node stands at
// the origin), a theme created, a random group created and a texture
// registered; "wsthemes.thm" and "reslist.txt" list them.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_ImportLandscapeDialog.h"
#include "editor/WE_LandscapeCut.h"
#include "editor/WE_RandomGroupDialogs.h"
#include "editor/WE_RandomGroupManager.h"
#include "editor/WE_ResourceAddDialog.h"
#include "editor/WE_ResourceTreeView.h"
#include "editor/WE_ThemeDialogs.h"
#include "shell/QtShell_CmdLine.h"
#include "tests/editor/WE_DialogAnswer.h"
#include "tests/editor/WE_IslandSession.h"
#include "tests/support/FileBytes.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) { return test_support::FileBytes(path); }

class WE_DialogsSessionTest : public wetest::IslandSession {
 protected:
  WE_DialogsSessionTest()
      : IslandSession("zarns /RUNMODE:EDITOR", QtShell_CmdLine::EDITOR_MODE, "we_dialogs_session_test",
                      wetest::Display::kXvfb) {}
  // Textures, themes and lists are written: into a copy of the data.
  std::string DataFolder() override {
    const fs::path copy = m_Scratch / "data";
    fs::copy(test_support::DataFolder(), copy, fs::copy_options::recursive);
    return copy.string();
  }
  fs::path Data() const { return m_Scratch / "data"; }
  // The entry of a menu of the window's menu bar (the menus by position:
  // File, Edit).
  QAction* MenuEntry(int iMenu, const char* pszText) const {
    QMenu* pMenu = static_cast<QMainWindow&>(*m_pWindow).menuBar()->actions().at(iMenu)->menu();
    for (QAction* pAction : pMenu->actions())
      if (pAction->text() == QLatin1String(pszText)) return pAction;
    return nullptr;
  }
  // Runs a command whose dialog the answer fills and closes; the answer
  // runs once, on the first modal dialog of the type.
  template <typename Dialog>
  static bool Answer(const std::function<void()>& command, const std::function<void(Dialog&)>& answer) {
    return wetest::AnswerDialog<Dialog>(command, answer);
  }
};

}  // namespace

TEST_F(WE_DialogsSessionTest, APictureIsImportedAThemeAGroupAndATextureAddedAndTheFilesListThem) {
  WE_EditorWindow& w = *m_pWindow;
  ASSERT_TRUE(w.OpenWorld(QString::fromStdString((m_Scratch / "IslandWorld.wld").string())));
  auto* pView = qobject_cast<WE_EditorView*>(w.GetGLView());
  auto* pResources = qobject_cast<WE_ResourceTreeView*>(w.GetResourceView());
  ASSERT_TRUE(pView && pResources);

  // A picture of sky over hills, with a grid a person would see.
  QImage picture(2048, 1024, QImage::Format_ARGB32);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const bool bLand = y > 600 + (x % 512 < 256 ? x % 256 : 255 - x % 256);
      const bool bLine = x % 128 == 0 || y % 128 == 0;
      picture.setPixel(x, y, bLand ? (bLine ? qRgb(60, 40, 20) : qRgb(120, 90, 50)) : qRgba(0, 0, 0, 0));
    }
  const fs::path source = m_Scratch / "Hills.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(source.string())));

  // File > Import Landscape...
  QAction* pImport = MenuEntry(0, "&Import Landscape...");
  ASSERT_NE(pImport, nullptr);
  const uint32_t uNodes = WS_System::GetInstance()->GetCurrentSceneGraph()->GetNodeCount();
  EXPECT_TRUE(Answer<WE_ImportLandscapeDialog>([pImport] { pImport->trigger(); }, [&](WE_ImportLandscapeDialog& d) {
    d.GetFileInput()->setText(QString::fromStdString(source.string()));
    d.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  }));
  const float* pBounds = WS_System::GetInstance()->GetWorldInfo().m_WorldBounds;
  const std::array<QImage, 4> crops = WE_LandscapeCut::Cut(picture, WE_LandscapeCut::QuadrantSize(pBounds));
  for (size_t i = 0; i < 4; ++i) {
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(crops[i].save(&buffer, "png"));
    const fs::path written = Data() / "UIData/themes/shared/textures" /
                             (std::string("ImportedLandscape_") + WE_LandscapeCut::kQuadrantNames[i] + ".png");
    EXPECT_EQ(ReadBytes(written), expected.toStdString()) << written;
  }
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  EXPECT_EQ(pGraph->GetNodeCount(), uNodes + 1);
  WS_SGNodeBase* pNode = pGraph->FindNodeByName("ImportedLandscape");
  ASSERT_NE(pNode, nullptr);
  EXPECT_EQ(pNode->GetPosition3D().x, 0.0f);
  EXPECT_EQ(pNode->GetPosition3D().y, 0.0f);
  EXPECT_TRUE(w.IsWorldModified());

  // Edit > Theme Manager: "Add Theme", named, then OK.
  QAction* pThemes = MenuEntry(1, "&Theme Manager");
  ASSERT_NE(pThemes, nullptr);
  EXPECT_TRUE(Answer<WE_ThemeManagerDialog>([pThemes] { pThemes->trigger(); }, [](WE_ThemeManagerDialog& d) {
    EXPECT_TRUE(Answer<WE_ThemeDetailsDialog>([&d] { d.GetAddButton()->click(); }, [](WE_ThemeDetailsDialog& details) {
      details.GetNameInput()->setText(QStringLiteral("SessionTheme"));
      details.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
    }));
    d.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  }));
  EXPECT_NE(ReadBytes(Data() / "UIData/system/wsthemes.thm").find("\"SessionTheme\""), std::string::npos);

  // Edit > Random Groups: "Add Random Group", named, Create, then OK.
  QAction* pGroups = MenuEntry(1, "&Random Groups");
  ASSERT_NE(pGroups, nullptr);
  EXPECT_TRUE(Answer<WE_RandomGroupManagerDialog>([pGroups] { pGroups->trigger(); }, [](WE_RandomGroupManagerDialog& d) {
    EXPECT_TRUE(Answer<WE_RandomAddGroupDialog>([&d] { d.GetAddButton()->click(); }, [](WE_RandomAddGroupDialog& add) {
      add.GetNameInput()->setText(QStringLiteral("SessionGroup"));
      add.GetCreateButton()->click();
    }));
    d.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  }));
  EXPECT_GE(WE_RandomGroupManager::GetInstance()->FindRandomGroup("SessionGroup"), 0);

  // The resource pane's "Add Resource": a texture of the shared theme.
  const fs::path texture = Data() / "UIData/themes/shared/textures/SessionGrass.png";
  ASSERT_TRUE(QImage(32, 32, QImage::Format_ARGB32).save(QString::fromStdString(texture.string())));
  EXPECT_TRUE(Answer<WE_ResourceAddDialog>([pResources] { pResources->AddItem(); }, [&](WE_ResourceAddDialog& d) {
    d.GetFileInput()->setText(QString::fromStdString(texture.string()));
    d.GetThemeInput()->setCurrentIndex(d.GetThemeInput()->findText(QStringLiteral("Shared")));
    d.GetTypeInput()->setCurrentIndex(d.GetTypeInput()->findText(QStringLiteral("Texture")));
    d.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  }));
  ASSERT_EQ(pResources->selectedItems().size(), 1);
  const std::string strList = ReadBytes(Data() / "UIData/system/reslist.txt");
  EXPECT_NE(strList.find("SessionGrass.png"), std::string::npos) << strList;
  EXPECT_NE(strList.find("SessionGroup.rgr"), std::string::npos) << strList;
  EXPECT_NE(strList.find("ImportedLandscape.lnd"), std::string::npos) << strList;
}

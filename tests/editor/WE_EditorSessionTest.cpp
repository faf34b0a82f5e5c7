// A session in the user editor driven as a person drives it, on the
// offscreen platform: the Open shortcut and the editor's own (non-native)
// file dialog, a click on the world name in the world-information dock and
// a new name typed, then Save As through the dialog into a scratch worlds
// folder. The written file holds the new name and opens again.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "common/worldsystem/WS_Report.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_UndoState.h"
#include "editor/WE_WorldInfoView.h"
#include "editor/propertybrowser/QtProperty.h"
#include "qeb/qebhelp/XCmdLine.h"
#include "shell/QtShell_CmdLine.h"
#include "shell/QtShell_Editor.h"
#include "tests/editor/WE_IslandSession.h"
#include "tests/editor/WE_MSTestSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;

// Answers the next file dialog that opens by typing a path into its name
// field and pressing Return, as a person does.
class FileDialogAnswerer {
 public:
  explicit FileDialogAnswerer(const fs::path& path) : m_Path(QString::fromStdString(path.string())) {
    m_Timer.setInterval(10);
    QObject::connect(&m_Timer, &QTimer::timeout, [this]() {
      auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!pDialog) return;
      m_bNonNative = pDialog->testOption(QFileDialog::DontUseNativeDialog);
      auto* pName = pDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (!pName) return;
      m_Timer.stop();
      pName->clear();
      QTest::keyClicks(pName, m_Path);
      QTest::keyClick(pName, Qt::Key_Return);
      m_bAnswered = true;
    });
    m_Timer.start();
  }
  bool Answered() const { return m_bAnswered; }
  bool NonNative() const { return m_bNonNative; }

 private:
  QString m_Path;
  QTimer m_Timer;
  bool m_bAnswered = false;
  bool m_bNonNative = false;
};

// Any message box is answered with its first button and counted.
class BoxCounter {
 public:
  BoxCounter() {
    m_Timer.setInterval(10);
    QObject::connect(&m_Timer, &QTimer::timeout, [this]() {
      auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!pBox) return;
      m_Texts += pBox->text().toStdString() + "\n";
      pBox->buttons().value(0)->click();
    });
    m_Timer.start();
  }
  std::string m_Texts;

 private:
  QTimer m_Timer;
};

const Json::Value* FindMember(const Json::Value& value, const char* pszName) {
  if (!value.isObject()) return nullptr;
  if (value.isMember(pszName)) return &value[pszName];
  for (const std::string& strKey : value.getMemberNames())
    if (const Json::Value* pFound = FindMember(value[strKey], pszName)) return pFound;
  return nullptr;
}

class WE_EditorSessionTest : public wetest::IslandSession {
 protected:
  WE_EditorSessionTest()
      : IslandSession("zarns /RUNMODE:USER_EDITOR", QtShell_CmdLine::USER_EDITOR, "we_editor_session_test") {}
  // Runs a command that opens a modal dialog, until the dialog was
  // answered and closed.
  template <typename Answerer>
  void Run(const std::function<void()>& command, Answerer& answerer) {
    QTimer::singleShot(0, m_pWindow.get(), command);
    for (int i = 0; i < 500 && (!answerer.Answered() || QApplication::activeModalWidget()); ++i)
      QTest::qWait(10);
  }
  // The File menu's entry of that text, as a click on it runs it.
  QAction* FileEntry(const char* pszText) {
    QMenu* pFile = static_cast<QMainWindow&>(*m_pWindow).menuBar()->actions().front()->menu();
    for (QAction* pAction : pFile->actions())
      if (pAction->text() == QLatin1String(pszText)) return pAction;
    return nullptr;
  }

};

TEST_F(WE_EditorSessionTest, APersonOpensTheIslandRenamesItAndSavesItThroughTheDialogs) {
  WE_EditorWindow& w = *m_pWindow;
  BoxCounter boxes;
  // The user editor has the world-information dock only, and no undo.
  ASSERT_NE(w.findChild<QDockWidget*>(QStringLiteral("MatchSpecTree_Dock")), nullptr);
  EXPECT_EQ(w.GetUndoAction(), nullptr);
  EXPECT_EQ(w.GetResourceView(), nullptr);

  {
    FileDialogAnswerer open(m_Scratch / "IslandWorld.wld");
    Run([this] { QTest::keyClick(m_pWindow.get(), Qt::Key_O, Qt::ControlModifier); }, open);
    ASSERT_TRUE(open.Answered());
    EXPECT_TRUE(open.NonNative());
  }
  EXPECT_EQ(w.GetCurrentWorldName(), QStringLiteral("IslandWorld"));
  EXPECT_FALSE(w.IsWorldModified());

  auto* pPane = qobject_cast<WE_WorldInfoView*>(w.GetWorldInfoView());
  ASSERT_NE(pPane, nullptr);
  QTreeWidget* pTree = pPane->treeWidget();
  QtProperty* pNameRow = pPane->FindRow(QStringLiteral("Name"));
  ASSERT_NE(pNameRow, nullptr);
  const QRect rect = pTree->visualItemRect(pPane->treeItem(pPane->items(pNameRow).front()));
  QTest::mouseClick(pTree->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(pTree->header()->sectionPosition(1) + 5, rect.center().y()));
  QCoreApplication::processEvents();
  QLineEdit* pEdit = pTree->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(pEdit, nullptr);
  pEdit->selectAll();
  QTest::keyClicks(pEdit, QStringLiteral("Crater"));
  EXPECT_FALSE(w.IsWorldModified());  // taken on Return, not per key
  QTest::keyClick(pEdit, Qt::Key_Return);
  EXPECT_STREQ(WS_System::GetInstance()->GetWorldInfo().m_WorldName.c_str(), "Crater");
  EXPECT_TRUE(w.IsWorldModified());
  EXPECT_TRUE(w.windowTitle().startsWith(QLatin1Char('*')));

  const fs::path saved = m_Scratch / "worlds" / "Crater.wld";
  {
    FileDialogAnswerer saveAs(saved);
    QAction* pSaveAs = FileEntry("Save &As...");
    ASSERT_NE(pSaveAs, nullptr);
    Run([pSaveAs] { pSaveAs->trigger(); }, saveAs);
    ASSERT_TRUE(saveAs.Answered());
  }
  ASSERT_TRUE(fs::exists(saved)) << boxes.m_Texts;
  EXPECT_FALSE(w.IsWorldModified());
  EXPECT_FALSE(w.windowTitle().startsWith(QLatin1Char('*')));
  EXPECT_EQ(w.GetCurrentWorldName(), QStringLiteral("Crater"));

  std::ifstream in(saved);
  Json::Value document;
  ASSERT_TRUE(Json::Reader().parse(in, document));
  const Json::Value* pName = FindMember(document["World"], "m_WorldName");
  ASSERT_NE(pName, nullptr);
  EXPECT_EQ(pName->asString(), "Crater");
  // The island's land came along.
  EXPECT_TRUE(document["World"]["scenegraph"].isMember("Node_[1]"));
  EXPECT_TRUE(boxes.m_Texts.empty()) << boxes.m_Texts;

  // And it opens again as it was written.
  WS_System::GetInstance()->GetWorldInfo().m_WorldName = "Other";
  ASSERT_TRUE(w.OpenWorld(QString::fromStdString(saved.string())));
  EXPECT_STREQ(WS_System::GetInstance()->GetWorldInfo().m_WorldName.c_str(), "Crater");
  EXPECT_EQ(pPane->FindRow(QStringLiteral("Name"))->valueText(), QStringLiteral("Crater"));
}

// A session whose world tools work in a copy of the built data folder
// (the island's land pictures are made at build time), so that what the
// editor writes beside its data (the missions folder of a test bake) stays
// in the test's scratch folder. The copy holds the files, not links to the
// sources.
class WE_EditorSessionScratchDataTest : public WE_EditorSessionTest {
 protected:
  std::string DataFolder() override {
    const fs::path copy = m_Scratch / "data";
    fs::copy(test_support::DataFolder(), copy, fs::copy_options::recursive);
    return copy.string();
  }
};

// "Test Landscape" saves the world, then bakes it into the missions
// folder of the data, made for the first bake. Here the world tools run
// without the game's texture loading, so the bake finds no land: it ends
// with its report and leaves no file behind (the bake of the land itself is
// the program's scripted bake test).
TEST_F(WE_EditorSessionScratchDataTest, TestLandscapeSavesTheWorldAndBakesIntoTheMissionsFolder) {
  WE_EditorWindow& w = *m_pWindow;
  BoxCounter boxes;
  ASSERT_TRUE(w.OpenWorld(QString::fromStdString((m_Scratch / "IslandWorld.wld").string())));
  WS_System::GetInstance()->GetWorldInfo().m_WorldName = "Crater";
  w.OnWorldChanged();
  ASSERT_TRUE(w.IsWorldModified());
  const fs::path missions = m_Scratch / "data" / "CommonData" / "Missions";
  ASSERT_FALSE(fs::exists(missions));

  // The action is in no menu: its shortcut (Refresh, F5) reaches it.
  QTest::keyClick(m_pWindow.get(), Qt::Key_F5);
  for (int i = 0; i < 3000 && boxes.m_Texts.empty(); ++i) QTest::qWait(10);
  EXPECT_EQ(boxes.m_Texts, "There must be at least some land within the world bounds!\n");
  EXPECT_TRUE(fs::is_directory(missions));
  EXPECT_FALSE(fs::exists(missions / "IslandWorld.bkw"));
  EXPECT_FALSE(fs::exists(missions / "IslandWorld.bkw.part"));
  // The world was saved first, under its own file, with the new name.
  EXPECT_FALSE(w.IsWorldModified());
  std::ifstream in(m_Scratch / "IslandWorld.wld");
  Json::Value document;
  ASSERT_TRUE(Json::Reader().parse(in, document));
  const Json::Value* pName = FindMember(document["World"], "m_WorldName");
  ASSERT_NE(pName, nullptr);
  EXPECT_EQ(pName->asString(), "Crater");
  // Nothing was written into the shipped data.
  for (const std::string& strData : {test_support::SourceDataFolder(), test_support::DataFolder()})
    EXPECT_FALSE(fs::exists(fs::path(strData) / "CommonData")) << strData;
}

}  // namespace

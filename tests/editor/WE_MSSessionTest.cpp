// The match-spec panes in the full editor as a person uses them, on an X
// server of its own (Xvfb): the island opened, a third team added with the
// tree's context menu, its name and a creature's place edited in the sheet,
// a creature's marker selected and moved in the 3-D view, the world saved.
// The saved set-up holds the three teams, and the saved world, baked at
// load by `zarns`, plays to a winner. The tree and the sheet are pictured.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QDockWidget>
#include <QPointF>
#include <QStyleFactory>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/worldsystem/WS_RSGNodeEntity.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_MSPropertiesWidget.h"
#include "editor/WE_MSTreeWidget.h"
#include "editor/WE_MSTreeWidgetItem.h"
#include "editor/propertybrowser/QtProperty.h"
#include "shell/QtShell_CmdLine.h"
#include "tests/editor/WE_IslandSession.h"
#include "tests/editor/WE_MenuAnswer.h"
#include "tests/editor/WE_PanePictures.h"
#include "tests/shell/ShellProgramRun.h"
#include "tests/shell/ZarnsProcessSupport.h"
#include "tests/editor/WE_FileText.h"

namespace {

namespace fs = std::filesystem;
using QebScript::Datum;

class WE_MSSessionTest : public wetest::IslandSession {
 protected:
  WE_MSSessionTest()
      : IslandSession("zarns /RUNMODE:EDITOR", QtShell_CmdLine::EDITOR_MODE, "we_ms_session_test", wetest::Display::kXvfb) {}
  QString World() const { return QString::fromStdString((m_Scratch / "IslandWorld.wld").string()); }
  WE_MSTreeWidget* Tree() const { return qobject_cast<WE_MSTreeWidget*>(m_pWindow->GetMSTreeWidget()); }
  WE_MSPropertiesWidget* Sheet() const { return qobject_cast<WE_MSPropertiesWidget*>(m_pWindow->GetMSPropertiesWidget()); }
  WE_EditorView* View() const { return qobject_cast<WE_EditorView*>(m_pWindow->GetEditorView()); }
  WE_MSTreeWidgetItem* Row(const QString& path) const {
    for (QTreeWidgetItemIterator it(Tree()); *it; ++it) {
      auto* pItem = static_cast<WE_MSTreeWidgetItem*>(*it);
      if (pItem->GetItemPath() == path) return pItem;
    }
    return nullptr;
  }
  QtProperty* SheetRow(const char* pszName) const {
    for (QtProperty* pRow : Sheet()->properties())
      if (pRow->propertyName() == QLatin1String(pszName)) return pRow;
    return nullptr;
  }
};

using wetest::FileText;

// A file of a hard-linked data copy written anew (the link is replaced).
void Rewrite(const fs::path& path, const std::string& strText) {
  fs::remove(path);
  std::ofstream(path) << strText;
}

}  // namespace

TEST_F(WE_MSSessionTest, AThirdTeamAddedAndEditedIsSavedAndPlaysToAWinner) {
  WE_EditorWindow& w = *m_pWindow;
  ASSERT_TRUE(w.OpenWorld(World()));
  ASSERT_NE(Tree(), nullptr);
  ASSERT_NE(Sheet(), nullptr);
  WE_MSTreeWidgetItem* pTeams = Row(QStringLiteral("m_Match.Teams"));
  ASSERT_NE(pTeams, nullptr);
  EXPECT_EQ(pTeams->text(0), QStringLiteral("Teams (2/6)"));
  // Every creature of the island has its marker in the world's graph.
  WE_MSTreeWidgetItem* pZarn = Row(QStringLiteral("m_Match.Teams.[0].Zarns.[0]"));
  ASSERT_NE(pZarn, nullptr);
  ASSERT_NE(pZarn->GetMarker(), nullptr);

  // The tree's dock in front, the team list's context menu: "Add Item".
  auto* pTreeDock = w.findChild<QDockWidget*>(QStringLiteral("MatchSpecTree_Dock"));
  ASSERT_NE(pTreeDock, nullptr);
  pTreeDock->raise();
  QCoreApplication::processEvents();
  Tree()->scrollToItem(pTeams);
  const QPoint at = Tree()->visualItemRect(pTeams).center();
  {
    wetest::MenuAnswer answer({QStringLiteral("Add Item")});
    QMetaObject::invokeMethod(Tree(), "show_context_menu", Q_ARG(QPoint, at));
    ASSERT_TRUE(answer.m_bFound);
  }
  pTeams = Row(QStringLiteral("m_Match.Teams"));
  ASSERT_NE(pTeams, nullptr);
  EXPECT_EQ(pTeams->text(0), QStringLiteral("Teams (3/6)"));
  EXPECT_TRUE(w.IsWorldModified());

  // The new team's name, typed into its sheet.
  WE_MSTreeWidgetItem* pNewTeam = Row(QStringLiteral("m_Match.Teams.[2]"));
  ASSERT_NE(pNewTeam, nullptr);
  Tree()->setCurrentItem(pNewTeam);
  ASSERT_EQ(Sheet()->GetCurrentItem(), pNewTeam);
  ASSERT_NE(SheetRow("Name"), nullptr);
  Sheet()->GetVariantManager().setValue(SheetRow("Name"), QStringLiteral("Blue Side"));
  EXPECT_EQ(Row(QStringLiteral("m_Match.Teams.[2]"))->text(0), QStringLiteral("Blue Side"));

  // A creature's place typed into its sheet.
  Tree()->setCurrentItem(Row(QStringLiteral("m_Match.Teams.[0].Zarns.[1]")));
  ASSERT_NE(SheetRow("Position"), nullptr);
  Sheet()->GetVariantManager().setValue(SheetRow("Position"), QPointF(2050.0, 1650.0));

  // Another creature's marker selected in the 3-D view, then moved there.
  pZarn = Row(QStringLiteral("m_Match.Teams.[0].Zarns.[0]"));
  ASSERT_NE(pZarn, nullptr);
  ASSERT_NE(pZarn->GetMarker(), nullptr);
  ASSERT_NE(View(), nullptr);
  Tree()->setCurrentItem(pTeams);
  ASSERT_TRUE(View()->SelectNode(pZarn->GetMarker()));
  EXPECT_EQ(Tree()->currentItem(), pZarn);
  EXPECT_EQ(Sheet()->GetCurrentItem(), pZarn);
  pZarn->GetMarker()->SetPosition2D(1990.5f, 1700.0f);
  EXPECT_EQ(Sheet()->GetVariantManager().value(SheetRow("Position")).toPointF(), QPointF(1990.5, 1700.0));

  // Pictures of the tree and the sheet.
  const std::unique_ptr<QStyle> pStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  Tree()->setCurrentItem(pNewTeam = Row(QStringLiteral("m_Match.Teams.[2]")));
  pNewTeam->setExpanded(true);
  struct Picture {
    const char* pszDock;
    const char* pszGolden;
  } const pictures[] = {{"MatchSpecTree_Dock", "MatchSpecTreeXvfb"}, {"MatchSpecProperties_Dock", "MatchSpecPropertiesXvfb"}};
  for (const Picture& p : pictures) {
    auto* pDock = w.findChild<QDockWidget*>(QString::fromLatin1(p.pszDock));
    ASSERT_NE(pDock, nullptr) << p.pszDock;
    QWidget* pPane = pDock->widget();
    wetest::FloatForPicture(*pDock, *pPane, pStyle.get());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(pPane->size(), QSize(360, 440)) << p.pszDock;
    wetest::ExpectLikeGolden(pPane->grab().toImage().convertToFormat(QImage::Format_RGB32), p.pszGolden);
    pPane->setStyle(nullptr);
  }

  // The saved world's set-up.
  const fs::path saved = m_Scratch / "Saved.wld";
  ASSERT_TRUE(w.SaveWorld(QString::fromStdString(saved.string())));
  Json::Value document;
  {
    std::ifstream in(saved);
    ASSERT_TRUE(Json::Reader().parse(in, document));
  }
  const std::string strSetUp = document["MatchSpec"].asString();
  const QebPtr<Datum> setUp = Datum::Parse("MatchSpec", strSetUp.data(), strSetUp.data() + strSetUp.size());
  ASSERT_NE(setUp.Get(), nullptr);
  EXPECT_EQ(wemstest::ValueAt(setUp.Get(), "m_Match.Teams.Count.Value"), "3");
  EXPECT_EQ(wemstest::ValueAt(setUp.Get(), "m_Match.Teams.[2].m_Title.Content.Value"), "Blue Side");
  EXPECT_EQ(wemstest::ValueAt(setUp.Get(), "m_Match.Teams.[0].Zarns.[1].Position.Value.X"), "2050.000000");
  EXPECT_EQ(wemstest::ValueAt(setUp.Get(), "m_Match.Teams.[0].Zarns.[0].Position.Value.X"), "1990.500000");
  EXPECT_EQ(wemstest::ValueAt(setUp.Get(), "m_Match.Teams.[0].Zarns.[0].Position.Value.Y"), "1700.000000");

  // The saved world baked at load and played by the program.
  zarnstest::ScratchData data("we_ms_session_play", zarnstest::ScratchData::Copy::kHardLinks);
  Rewrite(data.Data() / "UIData" / "worlds" / "IslandWorld.wld", FileText(saved));
  std::string strOptions = FileText(data.Data() / "Scripts" / "GameOptions.txt");
  const auto replace = [&strOptions](const std::string& from, const std::string& to) {
    const size_t uAt = strOptions.find(from);
    if (uAt == std::string::npos) return false;
    strOptions.replace(uAt, from.size(), to);
    return true;
  };
  ASSERT_TRUE(replace("AutoBakeWorld = false;", "AutoBakeWorld = true;"));
  ASSERT_TRUE(replace("AutoLoadLevel = \"FirstWorld\";", "AutoLoadLevel = \"IslandWorld\";"));
  Rewrite(data.Data() / "Scripts" / "GameOptions.txt", strOptions);
  Rewrite(data.Data() / "Default.cfg", "/RUNMODE:GAME_ONLY /QUITAFTER:" + shelltest::ScaledSeconds("400") + "\n");
  const zarnstest::RunResult run = data.Run({}, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}, 900.0);
  ASSERT_FALSE(run.bHung) << run.strOutput.substr(0, 4000);
  EXPECT_EQ(run.iExitCode, 0) << run.strOutput.substr(run.strOutput.size() > 4000 ? run.strOutput.size() - 4000 : 0);
  EXPECT_EQ(shelltest::WinnerAndCleanShutdownMarks(run.strOutput), "")
      << run.strOutput.substr(run.strOutput.size() > 4000 ? run.strOutput.size() - 4000 : 0);
  EXPECT_NE(run.strOutput.find("IslandWorld"), std::string::npos);
}

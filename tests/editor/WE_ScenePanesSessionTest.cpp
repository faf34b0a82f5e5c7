// The scene and resource panes in the full editor as a person uses them,
// on the offscreen platform and on an X server of its own (Xvfb), over a
// scratch copy of the data: "Placement" taken from the resource pane into
// the 3-D view, the new node given a parent through the object pane's
// "Parent" row, the node made a "Dressing" prefab of theme "Shared" from
// the scene pane; the saved world and "reslist.txt" hold the results and
// the world opens again with the same scene tree. Then both panes pictured.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_EditorWindow.h"
#include "editor/WE_NodeParentDialog.h"
#include "editor/WE_PrefabAddDialog.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_ResourceTreeView.h"
#include "editor/WE_SceneGraphView.h"
#include "editor/WE_UndoState.h"
#include "editor/propertybrowser/QtBrowserItem.h"
#include "editor/propertybrowser/QtCustomButtonEditWidget.h"
#include "editor/propertybrowser/QtProperty.h"
#include "shell/QtShell_CmdLine.h"
#include "tests/editor/WE_IslandSession.h"
#include "tests/editor/WE_PanePictures.h"
#include "tests/editor/WE_PaneProbes.h"
#include "tests/support/SourceData.h"

namespace {

namespace fs = std::filesystem;

// Runs the full editor on a scratch copy of its data and follows one node from the resource pane
// through the 3-D view, the object pane and the scene pane to a saved and reopened world. The
// accessors fetch the panes from the window; modal dialogs are answered by timers queued
// beforehand. Opening a world replaces the scene graph, so node pointers taken before it must not
// be used after; an ID, a name and the tree's shape carry the comparison across. A second test
// compares pictures of two panes with goldens.
class WE_ScenePanesSessionTest : public wetest::IslandSession, public ::testing::WithParamInterface<wetest::Display> {
 protected:
  WE_ScenePanesSessionTest()
      : IslandSession("zarns /RUNMODE:EDITOR", QtShell_CmdLine::EDITOR_MODE, "we_scene_panes_session_test",
                      GetParam()) {}
  // Prefabs and the resource list are written: into a copy of the data.
  std::string DataFolder() override {
    const fs::path copy = m_Scratch / "data";
    // The copy must be recursive: the resource list checked later lies in UIData/system, below the
    // top folder.
    fs::copy(test_support::DataFolder(), copy, fs::copy_options::recursive);
    return copy.string();
  }
  QString World() const { return QString::fromStdString((m_Scratch / "IslandWorld.wld").string()); }
  WE_SceneGraphView* Scene() const { return qobject_cast<WE_SceneGraphView*>(m_pWindow->GetSceneView()); }
  WE_ResourceTreeView* Resources() const { return qobject_cast<WE_ResourceTreeView*>(m_pWindow->GetResourceView()); }
  WE_PropertiesView* Properties() const { return qobject_cast<WE_PropertiesView*>(m_pWindow->GetPropertiesView()); }
  WE_EditorView* View() const { return qobject_cast<WE_EditorView*>(m_pWindow->GetGLView()); }
  // Walks the tree depth first and gives the first item with this numeric ID, or null. Items of
  // another class and items without an ID are passed over, so both the cast and GetID() are tested
  // before the comparison.
  static QTreeWidgetItem* ItemWithID(QTreeWidget& tree, XID id) {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
      const auto* pItem = dynamic_cast<const WE_BaseTreeItem*>(*it);
      if (pItem && pItem->GetID() && pItem->GetID()->ToU32() == id.ToU32()) return *it;
    }
    return nullptr;
  }
  // The Parent row's "..." button, as a person opens the row and clicks it.
  static QToolButton* ParentButton(WE_PropertiesView& pane) {
    auto* pEditor = wetest::OpenRowEditor<QtCustomButtonEditWidget>(pane, pane.GetParentProperty());
    return pEditor ? pEditor->button() : nullptr;
  }
};

}  // namespace

TEST_P(WE_ScenePanesSessionTest, APlacementDraggedInIsReParentedAndMadeAPrefabThatTheWorldKeeps) {
  WE_EditorWindow& w = *m_pWindow;
  ASSERT_TRUE(w.OpenWorld(World()));
  WE_SceneGraphView* pScene = Scene();
  WE_ResourceTreeView* pResources = Resources();
  WE_PropertiesView* pProperties = Properties();
  WE_EditorView* pView = View();
  ASSERT_TRUE(pScene && pResources && pProperties && pView);
  WS_SceneGraph* pGraph = WS_System::GetInstance()->GetCurrentSceneGraph();
  WS_SGNodeBase* pParent = pGraph->GetFirstRoot();
  ASSERT_NE(pParent, nullptr);
  // Copied now because pParent goes with this graph when the world is opened again; the last check
  // compares this ID.
  const XID pParentID = pParent->GetID();
  const uint32_t uNodesBefore = pGraph->GetNodeCount();

  // "Placement" from the resource pane into the 3-D view.
  QTreeWidgetItem* pPlacement = ItemWithID(*pResources, XID(WS_TYPE_NODE_PLACEMENT, 1));
  ASSERT_NE(pPlacement, nullptr);
  // The drag is not played with mouse events. The current item is what DraggedResourceItem finds
  // for this source pane, and the drop handler is then called directly with the view's centre.
  pResources->setCurrentItem(pPlacement);
  QTreeWidgetItem* pDragged = pView->DraggedResourceItem(pResources);
  ASSERT_EQ(pDragged, pPlacement);
  WS_SGNodeBase* pNode = pView->HandleResourceDrop(pDragged, QPointF(pView->width() / 2.0, pView->height() / 2.0));
  ASSERT_NE(pNode, nullptr);
  EXPECT_EQ(pGraph->GetNodeCount(), uNodesBefore + 1);
  EXPECT_EQ(pProperties->GetObject(), pNode);
  const std::string strName = pNode->GetName();
  // With position 0, rfind can match only at the start, so this is a prefix test; a result of 0
  // means the name begins with "Placement[".
  EXPECT_EQ(strName.rfind("Placement[", 0), 0u) << strName;
  ASSERT_NE(Scene()->FindItem(pNode), nullptr);
  EXPECT_EQ(pScene->FindItem(pNode)->parent(), pScene->GetRootItem());

  // Its parent chosen through the object pane's Parent row.
  auto* pObjectDock = w.findChild<QDockWidget*>(QStringLiteral("ObjectProperties_Dock"));
  ASSERT_NE(pObjectDock, nullptr);
  pObjectDock->show();
  pObjectDock->raise();
  const int iSteps = static_cast<int>(WE_UndoState::GetSavedStates().size());
  QToolButton* pButton = ParentButton(*pProperties);
  ASSERT_NE(pButton, nullptr);
  QStringList listed;
  // Queued before the click, because click() returns only after the modal dialog has closed. The
  // zero timer fires inside the dialog's own event loop, picks the parent and presses OK.
  QTimer::singleShot(0, [&]() {
    auto* pDialog = dynamic_cast<WE_NodeParentDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(pDialog, nullptr);
    QComboBox& list = *pDialog->GetParentList();
    for (int i = 0; i < list.count(); ++i) listed.append(list.itemText(i));
    // Chosen by ID and not by text, since two entries could show the same text.
    list.setCurrentIndex(list.findData(QVariant(static_cast<uint>(pParent->GetID().ToU32()))));
    pDialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  });
  pButton->click();
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  // A node cannot be its own parent, so the dialog must not offer it.
  EXPECT_FALSE(listed.contains(QString::fromStdString(strName)));
  EXPECT_EQ(pNode->GetParent(), pParent);
  EXPECT_EQ(pParent->GetFirstChild(), pNode);
  EXPECT_EQ(static_cast<int>(WE_UndoState::GetSavedStates().size()), iSteps + 1);
  EXPECT_TRUE(w.windowTitle().startsWith(QLatin1Char('*')));
  ASSERT_NE(pScene->FindItem(pNode), nullptr);
  EXPECT_EQ(pScene->FindItem(pNode)->parent(), pScene->FindItem(pParent));
  EXPECT_EQ(pProperties->GetObject(), pNode);

  // The node made a "Dressing" prefab of theme "Shared" from the scene pane.
  pScene->clearSelection();
  pView->ClearSelection();
  // Both selections are emptied first, so that selecting the item is a real change; the pane's
  // reaction to that change is what sets the node's flag checked next.
  pScene->FindItem(pNode)->setSelected(true);
  ASSERT_TRUE(pNode->IsSelected());
  QTimer::singleShot(0, [&]() {
    auto* pDialog = dynamic_cast<WE_PrefabAddDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(pDialog, nullptr);
    pDialog->GetNameInput()->setText(QStringLiteral("SessionBush"));
    pDialog->GetDescriptionInput()->setPlainText(QStringLiteral("A bush made in the session"));
    // findText gives -1 for a missing entry, which would leave the box with no choice, so the text
    // must match the list exactly.
    pDialog->GetThemeInput()->setCurrentIndex(pDialog->GetThemeInput()->findText(QStringLiteral("Shared")));
    pDialog->GetTypeInput()->setCurrentIndex(pDialog->GetTypeInput()->findText(QStringLiteral("Dressing")));
    pDialog->GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  });
  pScene->GetPrefabAction()->trigger();
  ASSERT_EQ(pResources->selectedItems().size(), 1);
  EXPECT_TRUE(pResources->selectedItems().front()->text(0).endsWith(QStringLiteral("--> SessionBush.drs")));
  std::vector<fs::path> prefabs;
  // The whole scratch folder is searched, so a second copy written elsewhere would be noticed too;
  // exactly one file is expected, with "shared" in its path.
  for (const auto& entry : fs::recursive_directory_iterator(m_Scratch))
    if (entry.path().filename() == "SessionBush.drs") prefabs.push_back(entry.path());
  ASSERT_EQ(prefabs.size(), 1u);
  EXPECT_NE(prefabs[0].string().find("shared"), std::string::npos) << prefabs[0];
  std::ifstream listIn(m_Scratch / "data" / "UIData" / "system" / "reslist.txt");
  const std::string strList((std::istreambuf_iterator<char>(listIn)), std::istreambuf_iterator<char>());
  EXPECT_NE(strList.find("SessionBush.drs"), std::string::npos);

  // Saved, and opened again: the same scene tree.
  ASSERT_TRUE(w.SaveWorld(World()));
  // Taken before the world is opened again, as that replaces the tree. Equal shapes mean the same
  // names in the same nesting and order.
  const QString shape = wetest::TreeShape(pScene->GetRootItem());
  EXPECT_TRUE(shape.contains(QString::fromStdString(strName)));
  ASSERT_TRUE(w.OpenWorld(World()));
  EXPECT_EQ(wetest::TreeShape(Scene()->GetRootItem()), shape);
  // Found by name in the new graph: pNode and pGraph belong to the old one.
  WS_SGNodeBase* pReopened = WS_System::GetInstance()->GetCurrentSceneGraph()->FindNodeByName(strName.c_str());
  ASSERT_NE(pReopened, nullptr);
  ASSERT_NE(pReopened->GetParent(), nullptr);
  EXPECT_EQ(pReopened->GetParent()->GetID().ToU32(), pParentID.ToU32());
}

// Both panes as the window shows them, at the golden pictures' size and
// style, over the opened island.
TEST_P(WE_ScenePanesSessionTest, TheScenePaneAndTheResourcePaneLookLikeTheirGoldens) {
  WE_EditorWindow& w = *m_pWindow;
  ASSERT_TRUE(w.OpenWorld(World()));
  const std::unique_ptr<QStyle> pStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  // Goldens are kept per display: "SceneGraphIsland" for offscreen, "SceneGraphIslandXvfb" for
  // Xvfb.
  const std::string strDisplay = GetParam() == wetest::Display::kXvfb ? "Xvfb" : "";
  struct Case {
    const char* pszDock;
    const char* pszGolden;
  } const cases[] = {{"SceneGraph_Dock", "SceneGraphIsland"}, {"ResourceTree_Dock", "ResourceTreeIsland"}};
  for (const Case& c : cases) {
    auto* pDock = w.findChild<QDockWidget*>(QString::fromLatin1(c.pszDock));
    ASSERT_NE(pDock, nullptr) << c.pszDock;
    auto* pPane = qobject_cast<WE_BaseTreeView*>(pDock->widget());
    ASSERT_NE(pPane, nullptr) << c.pszDock;
    wetest::FloatForPicture(*pDock, *pPane, pStyle.get());
    // Primed again once floating; then the event loop runs, so that pending layout and paint work
    // can finish before the size is checked and the pane grabbed.
    pPane->Prime();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(pPane->size(), QSize(360, 440)) << c.pszDock;
    // RGB32 has no alpha, so the comparison is on opaque colour in one fixed pixel format,
    // whatever grab() returned.
    wetest::ExpectLikeGolden(pPane->grab().toImage().convertToFormat(QImage::Format_RGB32),
                             (c.pszGolden + strDisplay).c_str());
    // setStyle does not take ownership, and pStyle is deleted at the end of the test. The pane
    // must let go of it here or it would be left with a dangling style.
    pPane->setStyle(nullptr);
  }
}

// Two tests over two displays make four runs; the last part of a run's name is "Offscreen" or
// "Xvfb" instead of an index.
INSTANTIATE_TEST_SUITE_P(Displays, WE_ScenePanesSessionTest,
                         ::testing::Values(wetest::Display::kOffscreen, wetest::Display::kXvfb),
                         [](const ::testing::TestParamInfo<wetest::Display>& info) {
                           return info.param == wetest::Display::kOffscreen ? "Offscreen" : "Xvfb";
                         });

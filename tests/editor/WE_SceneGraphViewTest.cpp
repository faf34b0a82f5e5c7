// The scene pane over a real world system, editor window and 3-D view: the
// tree a prime builds (root text, resource column, flags, check boxes,
// selection from the nodes' flags), the visibility toggle, the selection
// handed to the 3-D view, re-parenting drops, "&Prefab from Here" and the
// deletion through the 3-D view.
#include "editor/WE_SceneGraphView.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QTest>

#include "common/worldsystem/WSRM_Resource.h"
#include "common/worldsystem/WSRM_System.h"
#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_EditorView.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_UndoState.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_PaneFixture.h"
#include "tests/editor/WE_PaneProbes.h"

namespace {

// Drives the scene pane against a live scene graph and checks what comes back. The fixture joins
// an editor window, a 3-D view, the scene pane and the object pane; a test adds nodes straight to
// the graph, primes the pane so that its tree picks them up, then clicks, drops or triggers
// actions. Results are read from the graph, the view's selection, the object pane and the undo
// steps. Items are looked up by their text, so node names must be unique within a test.
class WE_SceneGraphViewTest : public wetest::PaneFixture {
 protected:
  WE_SceneGraphViewTest() : PaneFixture("we_scene_graph_view_test") {
    m_pView = new WE_EditorView(m_Host.pWindow.get(), nullptr);
    m_Host.pWindow->SetGLView(m_pView);
    m_Host.pWindow->CreateDocks();
    m_pPane = qobject_cast<WE_SceneGraphView*>(m_Host.pWindow->GetSceneView());
    m_pProperties = qobject_cast<WE_PropertiesView*>(m_Host.pWindow->GetPropertiesView());
    m_pView->SetShowsMessageBoxes(false);
  }
  // The world system is a singleton, not owned by the fixture, and the first test puts it into
  // prefab editing. Going back to the world here also covers a test that an assertion ended early.
  ~WE_SceneGraphViewTest() override { WS_System::GetInstance()->EditWorld(); }

  static WS_SGNodeBase* Add(const char* pszName, WS_SGNodeBase* pParent = nullptr, float x = 0.0f) {
    WS_SGNodeBase* pNode = Graph()->CreateNode(WS_TYPE_NODE_PLACEMENT, XID(), XID(), true, false);
    EXPECT_NE(pNode, nullptr);
    if (!pNode) return nullptr;
    pNode->SetName(pszName);
    pNode->SetPosition2D(x, 0.0f);
    if (pParent) pNode->SetParent(pParent, true);
    return pNode;
  }
  static void UpdateAll() {
    const uint32_t uFlags = WS_SGFLAG_ALL;
    Graph()->UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  }
  // Searches the names at every depth, the root item included. No match and several matches both
  // give null, so a duplicate name is never settled by picking one of the items; the exact match
  // keeps "A" from finding "A1".
  QTreeWidgetItem* Item(const char* pszName) const {
    const QList<QTreeWidgetItem*> found =
        m_pPane->findItems(QString::fromLatin1(pszName), Qt::MatchExactly | Qt::MatchRecursive, 0);
    return found.size() == 1 ? found.front() : nullptr;
  }
  void Click(const char* pszName, Qt::KeyboardModifiers eModifiers = Qt::NoModifier) {
    QTreeWidgetItem* pItem = Item(pszName);
    ASSERT_NE(pItem, nullptr) << pszName;
    // The item's rectangle is in viewport coordinates and can be hit only while the item is in
    // sight, so the scroll comes first. The click goes to the viewport because that widget
    // receives the mouse in an item view.
    m_pPane->scrollToItem(pItem);
    QTest::mouseClick(m_pPane->viewport(), Qt::LeftButton, eModifiers, m_pPane->visualItemRect(pItem).center());
  }
  std::vector<std::string> SelectedNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_pView->GetSelection()) names.emplace_back(entry.pNode->GetName());
    return names;
  }

  WE_EditorView* m_pView = nullptr;
  WE_SceneGraphView* m_pPane = nullptr;
  WE_PropertiesView* m_pProperties = nullptr;
};

}  // namespace

TEST_F(WE_SceneGraphViewTest, APrimeBuildsTheTreeFromTheSceneGraph) {
  ASSERT_NE(m_pPane, nullptr);
  EXPECT_EQ(m_pPane->objectName(), QStringLiteral("SceneGraph_Widget"));
  EXPECT_EQ(m_pPane->columnCount(), 2);
  EXPECT_TRUE(m_pPane->header()->isHidden());
  WSRM_Resource* pTexture =
      WSRM_System::GetInstance()->CreateResource(XID(RM_TYPE_TEXTURE, 0).ToU32(), "root:/UIData/land/rock.png");
  ASSERT_NE(pTexture, nullptr);
  WS_SGNodeBase* pA = Add("A");
  WS_SGNodeBase* pB = Add("B");
  Add("A1", pA);
  WS_SGNodeBase* pA2 = Add("A2", pA);
  Add("B1", pB);
  pA2->SetResID(pTexture->GetID());
  pB->SetInvisible(true);
  pA2->SetSelected(true);
  m_pPane->Prime();

  QTreeWidgetItem* pRoot = m_pPane->GetRootItem();
  ASSERT_NE(pRoot, nullptr);
  ASSERT_EQ(m_pPane->topLevelItemCount(), 1);
  EXPECT_EQ(m_pPane->topLevelItem(0), pRoot);
  // Children in child order: a node added as a child comes first.
  EXPECT_EQ(wetest::TreeShape(pRoot), QStringLiteral("World Root[A[A2,A1],B[B1]]"));
  EXPECT_EQ(pRoot->text(1), QStringLiteral("Associated Resource"));
  // 41 is 32 + 8 + 1: enabled, takes drops, selectable. The nodes' 61 adds 16 and 4, a check box
  // and dragging, so the root can be dropped on but not dragged or unchecked.
  EXPECT_EQ(static_cast<int>(pRoot->flags()), 41);
  EXPECT_EQ(static_cast<int>(Item("A1")->flags()), 61);
  EXPECT_EQ(Item("A2")->text(1), QStringLiteral("rock.png"));
  // A default QBrush is opaque black, so an alpha of 0 shows that a brush was set on the item.
  EXPECT_EQ(Item("A2")->background(1).color(), QColor(0, 0, 0, 0));
  EXPECT_EQ(Item("A1")->text(1), QString());
  EXPECT_EQ(Item("B")->checkState(0), Qt::Unchecked);
  EXPECT_EQ(Item("A")->checkState(0), Qt::Checked);
  EXPECT_TRUE(Item("A")->isExpanded());
  EXPECT_GE(m_pPane->columnWidth(0), WE_SceneGraphView::kMinNameWidth);
  // The selection comes from the nodes' flags, and nothing goes back.
  EXPECT_EQ(m_pPane->selectedItems(), QList<QTreeWidgetItem*>{Item("A2")});
  EXPECT_TRUE(m_pView->GetSelection().empty());
  EXPECT_EQ(m_pProperties->GetObject(), nullptr);
  EXPECT_EQ(m_pPane->GetWSNode(Item("A2")), pA2);
  EXPECT_EQ(m_pPane->GetWSNode(pRoot), nullptr);

  // A prefab being edited names the root after the prefab's resource.
  WSRM_Resource* pPrefab = WSRM_System::GetInstance()->CreateResource(XID(RM_TYPE_PREFAB_DRESSING, 0).ToU32(),
                                                                      "root:/UIData/themes/shared/dressing/tree.drs");
  ASSERT_NE(pPrefab, nullptr);
  pPrefab->SetName("tree");
  // An empty JSON object brings no nodes, so the next prime gives the root alone, its text made of
  // the resource's name and " - Prefab".
  WS_System::GetInstance()->EditPrefab(pPrefab->GetID(), Json::Value(Json::objectValue));
  m_pPane->Prime();
  EXPECT_EQ(wetest::TreeShape(m_pPane->GetRootItem()), QStringLiteral("tree - Prefab"));
  WS_System::GetInstance()->EditWorld();
  m_pPane->Prime();
  EXPECT_EQ(m_pPane->GetRootItem()->text(0), QStringLiteral("World Root"));
  EXPECT_GE(m_pPane->columnWidth(0), WE_SceneGraphView::kMinNameWidth);
}

TEST_F(WE_SceneGraphViewTest, TheCheckBoxShowsAndHidesTheNodeAtOnceWithoutAnEdit) {
  WS_SGNodeBase* pNode = Add("Hidden");
  pNode->SetInvisible(true);
  m_pPane->Prime();
  // Reset comes after the set-up so that only the toggles could add a step. It leaves one saved
  // state, which is why Steps() is still expected to be 1 below.
  WE_UndoState::Reset(true);
  m_pProperties->ShowProperties(pNode);
  wetest::LogLines log("WE_SceneGraphView::OnItemChanged");
  Item("Hidden")->setCheckState(0, Qt::Checked);
  EXPECT_FALSE(pNode->IsInvisible());
  EXPECT_EQ(log.m_Lines, QStringList{QStringLiteral("Item Hidden changed checked state: 2")});
  Item("Hidden")->setCheckState(0, Qt::Unchecked);
  EXPECT_TRUE(pNode->IsInvisible());
  EXPECT_FALSE(m_Host.pWindow->IsWorldChanged());
  EXPECT_EQ(Steps(), 1);
  // The shown node's sheet follows.
  EXPECT_EQ(m_pProperties->GetObject(), pNode);
}

TEST_F(WE_SceneGraphViewTest, TheSelectionGoesToTheThreeDView) {
  Add("A");
  Add("B");
  // Clicks are aimed at item rectangles, so the pane gets a fixed size and is shown before the
  // first one.
  m_pPane->resize(400, 300);
  m_pPane->show();
  m_pPane->Prime();
  Click("A");
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"A"});
  EXPECT_TRUE(Graph()->FindNodeByName("A")->IsSelected());
  ASSERT_NE(m_pProperties->GetObject(), nullptr);
  EXPECT_STREQ(m_pProperties->GetObject()->GetName(), "A");
  // One item after another: the previous node leaves the view's selection.
  Click("B");
  EXPECT_EQ(SelectedNames(), std::vector<std::string>{"B"});
  EXPECT_FALSE(Graph()->FindNodeByName("A")->IsSelected());
  EXPECT_STREQ(m_pProperties->GetObject()->GetName(), "B");
  // A second item with Control while the view holds one node clears it.
  Click("A", Qt::ControlModifier);
  // The two selections part here: the pane keeps both items while the view ends up with no node at
  // all, and B loses its selected flag.
  EXPECT_EQ(m_pPane->selectedItems().size(), 2);
  EXPECT_TRUE(SelectedNames().empty());
  EXPECT_FALSE(Graph()->FindNodeByName("B")->IsSelected());
}

TEST_F(WE_SceneGraphViewTest, DropsMoveTheSelectionUnderTheItemAsOneEditEach) {
  // The x values differ so that a lost offset shows: under Target at 50, One needs a position of
  // 10 - 50 = -40 for its final x to stay 10; left unconverted it would land at 60.
  WS_SGNodeBase* pTarget = Add("Target", nullptr, 50.0f);
  WS_SGNodeBase* pOne = Add("One", nullptr, 10.0f);
  WS_SGNodeBase* pTwo = Add("Two", nullptr, 20.0f);
  Add("Child", pTarget);
  UpdateAll();
  m_pPane->Prime();
  WE_UndoState::Reset(true);

  // Two siblings onto a third: each becomes the first child in turn.
  const QList<QTreeWidgetItem*> pair{Item("One"), Item("Two")};
  ASSERT_TRUE(WE_SceneGraphView::CanDropSelection(pair));
  m_pPane->DropSelection(pair, Item("Target"));
  EXPECT_EQ(wetest::TreeShape(m_pPane->GetRootItem()), QStringLiteral("World Root[Target[Two,One,Child]]"));
  EXPECT_EQ(pOne->GetParent(), pTarget);
  UpdateAll();
  EXPECT_FLOAT_EQ(pOne->GetFinalPosition().x, 10.0f);
  EXPECT_FLOAT_EQ(pTwo->GetFinalPosition().x, 20.0f);
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());
  // One step for the whole drop, though it moved two nodes: Reset left 1, this drop makes 2 and
  // the next makes 3.
  EXPECT_EQ(Steps(), 2);

  // Onto the root: top level again, in place.
  const QList<QTreeWidgetItem*> back{Item("One"), Item("Two")};
  // The items in "back" were looked up again because a drop changes the tree, and pointers kept
  // from before it may no longer be valid. A node dropped on the root item ends with a null
  // parent.
  m_pPane->DropSelection(back, m_pPane->GetRootItem());
  EXPECT_EQ(pOne->GetParent(), nullptr);
  EXPECT_EQ(pTwo->GetParent(), nullptr);
  UpdateAll();
  EXPECT_FLOAT_EQ(pOne->GetFinalPosition().x, 10.0f);
  EXPECT_EQ(Steps(), 3);

  // A selection with two parents does not move; nor does a node onto its
  // own subtree.
  EXPECT_FALSE(WE_SceneGraphView::CanDropSelection({Item("One"), Item("Child")}));
  EXPECT_FALSE(WE_SceneGraphView::CanDropSelection({}));
  // Child sits under Target, so this drop would close a loop. DropSelection turns it down by
  // itself, without CanDropSelection being asked first, and adds no step.
  m_pPane->DropSelection({Item("Target")}, Item("Child"));
  EXPECT_EQ(Graph()->FindNodeByName("Child")->GetParent(), pTarget);
  EXPECT_EQ(pTarget->GetParent(), nullptr);
  EXPECT_EQ(Steps(), 3);
}

TEST_F(WE_SceneGraphViewTest, PrefabFromHereNeedsExactlyOneNode) {
  Add("A");
  Add("B");
  m_pPane->Prime();
  struct Case {
    std::vector<const char*> selection;
    const char* pszMessage;
  };
  // The number of items is judged before their kind: the root together with A gets the "Only one"
  // message, and the root alone gets the one about the scene root.
  const Case cases[] = {
      {{}, "No scene nodes are selected from which to create a Prefab."},
      {{"World Root"}, "Cannot create a Prefab from the scene root."},
      {{"A", "B"}, "Only one scene node should be selected from which to create a Prefab."},
      {{"World Root", "A"}, "Only one scene node should be selected from which to create a Prefab."},
  };
  for (const Case& c : cases) {
    m_pPane->clearSelection();
    for (const char* pszName : c.selection) Item(pszName)->setSelected(true);
    // The answerer has to exist before the trigger, which opens a box and waits for it; a fresh
    // one per case keeps the texts apart.
    wetest::BoxAnswerer answerer;
    m_pPane->GetPrefabAction()->trigger();
    EXPECT_EQ(answerer.Texts(), std::vector<std::string>{c.pszMessage});
  }
  m_pPane->clearSelection();
  Item("A")->setSelected(true);
  // An empty refusal means the selection is accepted. The action is not triggered here because it
  // would open the modal WE_PrefabAddDialog.
  EXPECT_EQ(m_pPane->PrefabRefusal(m_pPane->selectedItems()), QString());
}

TEST_F(WE_SceneGraphViewTest, DeleteGoesThroughTheThreeDView) {
  Add("Keep");
  WS_SGNodeBase* pGone = Add("Gone");
  Add("GoneChild", pGone);
  m_pPane->Prime();
  WE_UndoState::Reset(true);
  m_pView->SelectNode(pGone);
  EXPECT_EQ(m_pProperties->GetObject(), pGone);
  m_pPane->Prime();
  EXPECT_EQ(m_pPane->selectedItems(), QList<QTreeWidgetItem*>{Item("Gone")});
  // Only Gone was selected; GoneChild goes with its parent. The tree is checked below without
  // another prime by the test.
  QTest::keyClick(m_pPane, Qt::Key_Delete);
  EXPECT_EQ(Graph()->FindNodeByName("Gone"), nullptr);
  EXPECT_EQ(Graph()->FindNodeByName("GoneChild"), nullptr);
  EXPECT_NE(Graph()->FindNodeByName("Keep"), nullptr);
  EXPECT_EQ(m_pProperties->GetObject(), nullptr);
  EXPECT_EQ(wetest::TreeShape(m_pPane->GetRootItem()), QStringLiteral("World Root[Keep]"));
  EXPECT_TRUE(m_pView->GetSelection().empty());
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());
  // The action does the same.
  m_pView->SelectNode(Graph()->FindNodeByName("Keep"));
  // The test selects Keep in the view alone, with no prime in between. Deleting the last node
  // leaves just the root item.
  m_pPane->GetDeleteAction()->trigger();
  EXPECT_EQ(Graph()->GetNodeCount(), 0u);
  EXPECT_EQ(wetest::TreeShape(m_pPane->GetRootItem()), QStringLiteral("World Root"));
}

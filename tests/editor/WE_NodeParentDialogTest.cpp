// The node parent dialog over a real world system and editor window: the
// list of candidate parents, the refused empty choice, the re-parent that
// keeps the node in place and is one edit of the world, and the dialog run
// from the object pane's "Parent" row.
#include "editor/WE_NodeParentDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include "common/worldsystem/WS_SGNodeBase.h"
#include "common/worldsystem/WS_SceneGraph.h"
#include "common/worldsystem/WS_System.h"
#include "editor/WE_PropertiesView.h"
#include "editor/WE_UndoState.h"
#include "editor/propertybrowser/QtProperty.h"
#include "tests/editor/WE_BoxAnswerer.h"
#include "tests/editor/WE_PaneFixture.h"

namespace {

// Each test gets an editor window with its docks and an undo list holding one step. Nodes are
// built straight in the scene graph, so the dialog is what raises Steps() from 1 to 2.
class WE_NodeParentDialogTest : public wetest::PaneFixture {
 protected:
  // The docks are created before the properties view is asked for, since the pointer is kept for
  // the whole test. The reset comes last, so that Steps() starts from 1.
  WE_NodeParentDialogTest() : PaneFixture("we_node_parent_dialog_test") {
    m_Host.pWindow->CreateDocks();
    m_pProperties = qobject_cast<WE_PropertiesView*>(m_Host.pWindow->GetPropertiesView());
    WE_UndoState::Reset(true);
  }
  // The parent is set before the position, so x and y are written with the parent already in
  // place: (10, 5) under a parent at (100, 50) ends at x = 110. A failed creation is reported with
  // EXPECT and gives null, because ASSERT cannot be used in a function that returns a value.
  static WS_SGNodeBase* Add(const char* pszName, WS_SGNodeBase* pParent = nullptr, float x = 0.0f, float y = 0.0f) {
    WS_SGNodeBase* pNode = Graph()->CreateNode(WS_TYPE_NODE_PLACEMENT, XID(), XID(), true, false);
    EXPECT_NE(pNode, nullptr);
    if (!pNode) return nullptr;
    if (pParent) pNode->SetParent(pParent, true);
    pNode->SetName(pszName);
    pNode->SetPosition2D(x, y);
    return pNode;
  }
  // Run before each reading of GetFinalPosition, so that the positions compared come from the
  // current parents.
  static void UpdateAll() {
    const uint32_t uFlags = WS_SGFLAG_ALL;
    Graph()->UpdateAll(&uFlags, true, XMatrix4f::c_Identity, 0.0f);
  }
  static QStringList Entries(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) texts.append(box.itemText(i));
    return texts;
  }
  WE_PropertiesView* m_pProperties = nullptr;
};

}  // namespace

TEST_F(WE_NodeParentDialogTest, ListsEveryOtherNodeInTableOrderWithTheCurrentParentCurrent) {
  WS_SGNodeBase* pA = Add("A");
  WS_SGNodeBase* pB = Add("B");
  Add("C", pB);
  WS_SGNodeBase* pD = Add("D");
  WS_SGNodeBase* pNode = Add("Node", pD);
  // The inner Add runs first, as its result is the outer one's parent. This gives a branch two
  // levels deep, so leaving out only direct children would not pass.
  Add("GrandChild", Add("Child", pNode));
  Add("E", pA);
  ASSERT_EQ(pNode->GetParent(), pD);

  const XIDFull id = pNode->GetID();
  WE_NodeParentDialog dialog(m_Host.pWindow.get(), &id);
  EXPECT_EQ(dialog.objectName(), QStringLiteral("WE_NodeParentDialog"));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Change Node Parent"));
  EXPECT_TRUE(dialog.isModal());
  const QComboBox& list = *dialog.GetParentList();
  // The node, its child and grandchild are left out; the other branches stay.
  EXPECT_EQ(Entries(list), (QStringList{QString(), "A", "B", "C", "D", "E"}));
  // The empty entry carries no data, which sets it apart from entries that hold a node's ID.
  EXPECT_FALSE(list.itemData(0, Qt::UserRole).isValid());
  // Starts at 1 to pass over the empty entry. The names are unique here, so finding a node by name
  // gives the one listed.
  for (int i = 1; i < list.count(); ++i) {
    const WS_SGNodeBase* pListed = Graph()->FindNodeByName(list.itemText(i).toLatin1().constData());
    ASSERT_NE(pListed, nullptr);
    EXPECT_EQ(list.itemData(i, Qt::UserRole).toUInt(), pListed->GetID().ToU32());
  }
  // D, the current parent, is the fourth listed.
  EXPECT_EQ(list.currentIndex(), 4);
  EXPECT_EQ(list.currentText(), QStringLiteral("D"));
}

TEST_F(WE_NodeParentDialogTest, WithoutAParentTheEmptyEntryIsCurrentAndOkIsRefused) {
  Add("A");
  WS_SGNodeBase* pNode = Add("Node");
  const XIDFull id = pNode->GetID();
  WE_NodeParentDialog dialog(m_Host.pWindow.get(), &id);
  EXPECT_EQ(dialog.GetParentList()->currentIndex(), 0);
  // Set up before the click, because the refusal's message box opens during it.
  wetest::BoxAnswerer answerer;
  dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(answerer.Texts(), (std::vector<std::string>{"You must specify a node to update the parent!"}));
  // Rejected is also the result a QDialog starts with, so this shows only that the choice was not
  // accepted.
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(pNode->GetParent(), nullptr);
  EXPECT_FALSE(m_Host.pWindow->IsWorldChanged());
  EXPECT_EQ(Steps(), 1);
  EXPECT_EQ(m_Host.pScene->m_iPrimes, 0);
}

TEST_F(WE_NodeParentDialogTest, ANewParentTakesTheNodeFirstInPlaceAsOneEditOfTheWorld) {
  WS_SGNodeBase* pOld = Add("Old", nullptr, 100.0f, 50.0f);
  WS_SGNodeBase* pNew = Add("New", nullptr, -30.0f, 20.0f);
  // New already has a child, so the checks below can tell being put first from being added at the
  // end.
  WS_SGNodeBase* pSibling = Add("Sibling", pNew);
  WS_SGNodeBase* pNode = Add("Node", pOld, 10.0f, 5.0f);
  UpdateAll();
  // Old at (100, 50) and the node's (10, 5) give (110, 55). Under New at (-30, 20) the same place
  // needs an offset of (140, 35), so keeping the old offset would fail the comparison below.
  const XVector3f before = pNode->GetFinalPosition();
  ASSERT_FLOAT_EQ(before.x, 110.0f);
  m_pProperties->ShowProperties(pNode);
  WE_UndoState::Reset(true);  // the first step holds these nodes
  wetest::LogLines log("WE_NodeParentDialog::Apply");

  const XIDFull id = pNode->GetID();
  WE_NodeParentDialog dialog(m_Host.pWindow.get(), &id);
  QComboBox& list = *dialog.GetParentList();
  list.setCurrentIndex(list.findText(QStringLiteral("New")));
  dialog.GetButtonBox()->button(QDialogButtonBox::Ok)->click();

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(pNode->GetParent(), pNew);
  EXPECT_EQ(pNew->GetFirstChild(), pNode);
  EXPECT_EQ(pNode->GetNextSibling(), pSibling);
  EXPECT_EQ(pOld->GetFirstChild(), nullptr);
  EXPECT_EQ(pNode->GetParentID().ToU32(), pNew->GetID().ToU32());
  UpdateAll();
  EXPECT_FLOAT_EQ(pNode->GetFinalPosition().x, before.x);
  EXPECT_FLOAT_EQ(pNode->GetFinalPosition().y, before.y);
  // The saved world changed: marked, one undo step.
  EXPECT_TRUE(m_Host.pWindow->IsWorldChanged());
  EXPECT_EQ(Steps(), 2);
  EXPECT_EQ(m_Host.pScene->m_iPrimes, 1);
  EXPECT_EQ(m_pProperties->GetObject(), pNode);
  ASSERT_EQ(log.m_Lines.size(), 1);
  EXPECT_EQ(log.m_Lines[0], QStringLiteral("Set node %1 to have new parent %2 (name \"New\")")
                                .arg(static_cast<int>(id.ToU32()))
                                .arg(static_cast<int>(pNew->GetID().ToU32())));
  // Undo takes the parent back.
  m_Host.pWindow->OnEditUndo();
  // Looked up by name instead of through pNode, so the check does not rely on undo keeping the
  // same object.
  WS_SGNodeBase* pRestored = Graph()->FindNodeByName("Node");
  ASSERT_NE(pRestored, nullptr);
  ASSERT_NE(pRestored->GetParent(), nullptr);
  EXPECT_STREQ(pRestored->GetParent()->GetName(), "Old");
}

TEST_F(WE_NodeParentDialogTest, TheParentRowRunsTheDialogAndCancelChangesNothing) {
  WS_SGNodeBase* pOld = Add("Old");
  Add("New");
  WS_SGNodeBase* pNode = Add("Node", pOld);
  m_pProperties->ShowProperties(pNode);
  ASSERT_NE(m_pProperties->GetParentProperty(), nullptr);
  EXPECT_EQ(m_pProperties->GetParentProperty()->valueText(), QStringLiteral("Old"));

  // The row's click, as the row's button sends it.
  auto run = [&](const char* pszChoice, bool bOk) {
    QStringList seen;
    // Queued before the dialog opens and run by the dialog's own event loop, as the call below
    // does not return until the dialog closes. That also keeps the captured references alive.
    QTimer::singleShot(0, [&]() {
      auto* pDialog = dynamic_cast<WE_NodeParentDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(pDialog, nullptr);
      seen = Entries(*pDialog->GetParentList());
      pDialog->GetParentList()->setCurrentIndex(pDialog->GetParentList()->findText(QString::fromLatin1(pszChoice)));
      pDialog->GetButtonBox()->button(bOk ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    // A direct call, so the list is filled and the choice handled before seen is returned.
    QMetaObject::invokeMethod(m_Host.pWindow.get(), "ChooseNodeParent", Qt::DirectConnection);
    return seen;
  };
  // New is selected before Cancel is pressed, so a selection alone must not move the node.
  EXPECT_EQ(run("New", false), (QStringList{QString(), "Old", "New"}));
  EXPECT_EQ(pNode->GetParent(), pOld);
  EXPECT_FALSE(m_Host.pWindow->IsWorldChanged());
  EXPECT_EQ(Steps(), 1);

  run("New", true);
  ASSERT_NE(pNode->GetParent(), nullptr);
  EXPECT_STREQ(pNode->GetParent()->GetName(), "New");
  EXPECT_EQ(Steps(), 2);
  // The pane shows the node again, with its new parent.
  EXPECT_EQ(m_pProperties->GetObject(), pNode);
  // The property is fetched again instead of being kept from before the change, since the pane has
  // shown the node anew.
  ASSERT_NE(m_pProperties->GetParentProperty(), nullptr);
  EXPECT_EQ(m_pProperties->GetParentProperty()->valueText(), QStringLiteral("New"));
}

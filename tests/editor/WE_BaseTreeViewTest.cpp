/*
 * Drives a small subclass of the tree pane through priming, edits, selection, deletion and tool
 * bar creation, and checks which handlers run and when. Scheduled work is queued, so the tests
 * compare call counts before and after processEvents(): several edits merge into one apply, while
 * each delete request runs by itself. Prime() rebuilds the tree through the __Prime override,
 * which deletes the former items, so item pointers taken before a Prime() must not be used after
 * it. The item class is also checked without a pane, for how it keeps its id.
 */
#include "editor/WE_BaseTreeView.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QToolBar>
#include <memory>
#include <vector>

#include "editor/WE_BaseTreeItem.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/shell/ShellTestSupport.h"

namespace {

constexpr uint16_t kNodeType = 2005;

// A pane over a fixed little world: a root with three checkable children,
// the second of which has a child of its own. Counts every call.
class RecordingTreeView : public WE_BaseTreeView {
 public:
  RecordingTreeView() : WE_BaseTreeView(nullptr) { setColumnCount(1); }

  void AddItem() override { ++m_iAdds; }
  void DeleteSelected() override { ++m_iDeletes; }
  void Apply() override { ++m_iApplies; }
  void OnItemActivated(QTreeWidgetItem*, int) override { ++m_iActivations; }
  void OnItemChanged(QTreeWidgetItem*, int) override {
    ++m_iItemChanges;
    // Keeps the pending state as it was on entry to the handler, so that a test can tell whether
    // the handler ran before or after the scheduling.
    m_ApplyPendingAtChange.push_back(IsApplyScheduled());
  }

  void __Prime(const QList<XIDFull>* pSelectedItems) override {
    ++m_iPrimes;
    // The flag stays set during the nested call, so this would recurse without end if Prime() did
    // not turn away a call made while priming.
    if (m_bPrimeAgainInside) Prime();
    if (m_bScheduleInside) ScheduleApply();
    // Deletes the items of the previous priming, the old root among them; m_pRootItem dangles
    // until the next statement replaces it.
    clear();
    m_pRootItem = new WE_BaseTreeItem(this, QStringLiteral("World"));
    for (uint16_t i = 1; i <= 3; ++i) {
      const XIDFull id(kNodeType, i);
      // The id is a local of this loop pass; passing its address is fine because the item keeps a
      // copy.
      auto* pItem = new WE_BaseTreeItem(m_pRootItem, QStringLiteral("Node %1").arg(i), &id);
      pItem->setFlags(pItem->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsEditable);
      pItem->setCheckState(0, Qt::Checked);
      if (pSelectedItems && pSelectedItems->contains(id)) pItem->setSelected(true);
    }
    // child(1) is "Node 2". Its leaf has no id, so GetID() gives null there and no selection list
    // can match it.
    new WE_BaseTreeItem(m_pRootItem->child(1), QStringLiteral("Leaf"), nullptr);
  }

  // Call this before CreateToolBar(), which works from the actions set here. The view is their
  // parent and deletes them.
  void SetActions(bool bAdd, bool bDelete) {
    if (bAdd) m_pAddAction = new QAction(QStringLiteral("Add"), this);
    if (bDelete) m_pDeleteAction = new QAction(QStringLiteral("Delete"), this);
  }

  using WE_BaseTreeView::ScheduleApply;
  using WE_BaseTreeView::ScheduleDeleteSelected;

  int m_iAdds = 0, m_iDeletes = 0, m_iApplies = 0, m_iActivations = 0, m_iItemChanges = 0, m_iPrimes = 0;
  std::vector<bool> m_ApplyPendingAtChange;
  bool m_bPrimeAgainInside = false;
  bool m_bScheduleInside = false;
};

struct BaseTreeViewTest : ::testing::Test {
  // Widgets need an application object, so it exists before a test body creates its view; the view
  // is a local of that body and is gone before TearDown().
  void SetUp() override { m_pQt = std::make_unique<shelltest::OffscreenApp>(); }
  void TearDown() override { m_pQt.reset(); }
  std::unique_ptr<shelltest::OffscreenApp> m_pQt;
};

TEST_F(BaseTreeViewTest, EditsInOneHandlerGiveOneApplyAfterTheHandler) {
  RecordingTreeView view;
  view.Prime();
  EXPECT_EQ(view.focusPolicy(), Qt::ClickFocus);
  QCoreApplication::processEvents();
  // The items and check states that __Prime set scheduled nothing.
  EXPECT_EQ(view.m_iApplies, 0);
  EXPECT_FALSE(view.IsApplyScheduled());

  // Drops whatever priming recorded, so that the numbers below come from the three edits alone.
  view.m_iItemChanges = 0;
  view.m_ApplyPendingAtChange.clear();
  QTreeWidgetItem* pRoot = view.GetRootItem();
  for (int i = 0; i < 3; ++i) pRoot->child(i)->setCheckState(0, Qt::Unchecked);
  EXPECT_EQ(view.m_iItemChanges, 3);
  // The pane's own handler sees each change before the apply is scheduled.
  EXPECT_EQ(view.m_ApplyPendingAtChange, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(view.m_iApplies, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.m_iApplies, 1);
  EXPECT_FALSE(view.IsApplyScheduled());

  // Priming a primed pane: its rebuilt items do not reach ScheduleApply
  // (which would report a call while priming), and one more edit gives one
  // more apply.
  QebAssertCapture capture;
  view.Prime();
  EXPECT_EQ(capture.Count(), 0u);
  EXPECT_FALSE(view.IsApplyScheduled());
  // The root is fetched again because the second Prime() deleted the tree that pRoot points into.
  view.GetRootItem()->child(0)->setText(0, QStringLiteral("Renamed"));
  QCoreApplication::processEvents();
  EXPECT_EQ(view.m_iApplies, 2);
}

TEST_F(BaseTreeViewTest, ChangesBeforeTheFirstPrimeScheduleNoApply) {
  RecordingTreeView view;
  auto* pItem = new QTreeWidgetItem(&view, QStringList(QStringLiteral("Loose")));
  pItem->setText(0, QStringLiteral("Edited"));
  // Only setText() counts: creating the item with its text reports no change.
  EXPECT_EQ(view.m_iItemChanges, 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.m_iApplies, 0);
  // Nothing to expand without a root item.
  view.SetTreeExpanded(true);
  EXPECT_FALSE(pItem->isExpanded());
}

TEST_F(BaseTreeViewTest, PrimeRecordsTheSelectionAndIgnoresReentry) {
  RecordingTreeView view;
  // These ids match "Node 2" and "Node 3", as __Prime numbers its nodes from 1.
  const QList<XIDFull> selection = {XIDFull(kNodeType, 2), XIDFull(kNodeType, 3)};
  view.Prime(&selection);
  ASSERT_EQ(view.GetSelectedItems().size(), 2);
  for (QTreeWidgetItem* pItem : view.GetSelectedItems())
    EXPECT_TRUE(selection.contains(*static_cast<WE_BaseTreeItem*>(pItem)->GetID()));
  EXPECT_FALSE(view.IsPriming());

  // The capture has to exist before the nested calls, since the assertion they raise is looked up
  // in it below.
  QebAssertCapture capture;
  view.m_bPrimeAgainInside = true;
  view.m_bScheduleInside = true;
  view.Prime();
  // One call from the first Prime() and one from the outer second; a nested call let through would
  // have raised the count.
  EXPECT_EQ(view.m_iPrimes, 2);  // the inner Prime was ignored
  EXPECT_TRUE(capture.HasExpression("m_bPriming == false"));
  EXPECT_FALSE(view.IsApplyScheduled());  // so was ScheduleApply
  QCoreApplication::processEvents();
  EXPECT_EQ(view.m_iApplies, 0);
  EXPECT_TRUE(view.GetSelectedItems().isEmpty());  // nothing asked for this time
}

TEST_F(BaseTreeViewTest, EverySelectionChangeIsRecorded) {
  RecordingTreeView view;
  view.Prime();
  view.GetRootItem()->child(2)->setSelected(true);
  ASSERT_EQ(view.GetSelectedItems().size(), 1);
  EXPECT_EQ(view.GetSelectedItems().front(), view.GetRootItem()->child(2));
}

TEST_F(BaseTreeViewTest, DeletionsRunOncePerRequest) {
  RecordingTreeView view;
  view.Prime();
  view.ScheduleDeleteSelected();
  view.ScheduleDeleteSelected();
  EXPECT_EQ(view.m_iDeletes, 0);
  QCoreApplication::processEvents();
  // Unlike applies, delete requests do not merge: two requests give two calls.
  EXPECT_EQ(view.m_iDeletes, 2);
  EXPECT_EQ(view.m_iApplies, 0);  // a delete event is no apply event

  // The Delete key deletes at once; other keys do nothing special.
  QKeyEvent other(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  QCoreApplication::sendEvent(&view, &other);
  EXPECT_EQ(view.m_iDeletes, 2);
  QKeyEvent del(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
  // sendEvent() delivers before it returns, so the count rises without the event loop; the
  // processEvents() below shows that the key queued no further deletion.
  QCoreApplication::sendEvent(&view, &del);
  EXPECT_EQ(view.m_iDeletes, 3);
  QCoreApplication::processEvents();
  EXPECT_EQ(view.m_iDeletes, 3);
}

TEST_F(BaseTreeViewTest, ToolBarHoldsTheShownActions) {
  // The first two flags say which actions the pane has, the next two which ones CreateToolBar() is
  // asked to show. An action appears only when both hold: in the first case Add is asked for but
  // does not exist, which leaves Delete.
  struct Case {
    bool bHasAdd, bHasDelete, bAdd, bDelete;
    std::vector<QString> expected;  // tool bar actions; empty: no tool bar
  };
  const Case cases[] = {
      {false, true, true, true, {QStringLiteral("Delete")}},
      {true, true, true, true, {QStringLiteral("Add"), QStringLiteral("Delete")}},
      {true, true, true, false, {QStringLiteral("Add")}},
      {true, true, false, false, {}},
      {false, false, true, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bHasAdd << c.bHasDelete << c.bAdd << c.bDelete);
    // A new view for each case, so findChild() cannot find the tool bar of an earlier one.
    RecordingTreeView view;
    view.SetActions(c.bHasAdd, c.bHasDelete);
    view.CreateToolBar(c.bAdd, c.bDelete);
    auto* pToolBar = view.findChild<QToolBar*>();
    if (c.expected.empty()) {
      EXPECT_EQ(pToolBar, nullptr);
      // The view is never shown, so isVisible() would be false in every case; isVisibleTo() tells
      // whether the header would appear along with the view.
      EXPECT_FALSE(view.header()->isVisibleTo(&view));
      continue;
    }
    ASSERT_NE(pToolBar, nullptr);
    std::vector<QString> texts;
    for (QAction* pAction : pToolBar->actions()) texts.push_back(pAction->text());
    EXPECT_EQ(texts, c.expected);
    EXPECT_EQ(pToolBar->iconSize(), QSize(16, 16));
    EXPECT_FALSE(pToolBar->isMovable());
    EXPECT_TRUE(view.header()->isVisibleTo(&view));
    EXPECT_EQ(view.header()->height(), 26);
    EXPECT_EQ(view.headerItem()->text(0), QString());
  }
}

TEST_F(BaseTreeViewTest, ExpandingAndRevealingItems) {
  RecordingTreeView view;
  view.Prime();
  QTreeWidgetItem* pRoot = view.GetRootItem();
  QTreeWidgetItem* pMiddle = pRoot->child(1);
  QTreeWidgetItem* pLeaf = pMiddle->child(0);
  // Gives the leaf a child of its own, so that it is a branch that could be opened and the checks
  // on its expansion mean something.
  new QTreeWidgetItem(pLeaf, QStringList(QStringLiteral("Below the leaf")));

  view.EnsureItemVisible(pLeaf);
  EXPECT_TRUE(pRoot->isExpanded());
  EXPECT_TRUE(pMiddle->isExpanded());
  EXPECT_FALSE(pLeaf->isExpanded());  // the item itself stays as it was

  view.SetTreeExpanded(true);
  EXPECT_TRUE(pLeaf->isExpanded());
  // Expansion reaches "Node 1" too, although it has no children.
  EXPECT_TRUE(pRoot->child(0)->isExpanded());
  view.SetTreeExpanded(false);
  EXPECT_FALSE(pRoot->isExpanded());
  EXPECT_FALSE(pMiddle->isExpanded());
  EXPECT_FALSE(pLeaf->isExpanded());
}

TEST(BaseTreeItemTest, KeepsItsOwnCopyOfTheId) {
  QTreeWidgetItem parent;
  XIDFull id(14002, 7);
  WE_BaseTreeItem withId(&parent, QStringLiteral("Sequence"), &id);
  // Overwrites the caller's id after construction; an item that kept only the pointer would now
  // report type 1, index 1.
  id = XIDFull(1, 1);
  ASSERT_NE(withId.GetID(), nullptr);
  // The type sits in the upper 16 bits and the index in the lower: 14002 * 65536 + 7 = 917635079.
  EXPECT_EQ(withId.GetID()->ToU32(), 917635079u);  // type 14002, index 7
  EXPECT_EQ(withId.GetIDType(), 14002);
  EXPECT_EQ(withId.text(0), QStringLiteral("Sequence"));
  EXPECT_EQ(withId.type(), 0);
  // A QTreeWidgetItem deletes the children it still holds, but this one lives on the stack, so it
  // is detached first.
  parent.removeChild(&withId);

  WE_BaseTreeItem heading(&parent, QStringLiteral("Heading"), nullptr);
  EXPECT_EQ(heading.GetID(), nullptr);
  EXPECT_EQ(heading.GetIDType(), 0);
  parent.removeChild(&heading);
}

}  // namespace

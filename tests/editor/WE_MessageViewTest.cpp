// The message table of the selected trigger in the editor window: the rows
// and cells a trigger's messages show, each cell's edit reaching its
// message, the menu that adds, moves and removes messages, and a view that
// lets go of a trigger that is no longer shown or no longer there.
#include "editor/WE_MessageView.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include "common/worldsystem/WS_RSGNodeTrigger.h"
#include "editor/WE_EditorView.h"
#include "tests/editor/WE_MenuAnswer.h"
#include "tests/editor/WE_PropertiesPaneFixture.h"

namespace {

class WE_MessageViewTest : public wetest::PropertiesPaneFixture {
 protected:
  WE_MessageViewTest() : PropertiesPaneFixture("we_message_view_test") {
    m_pView = qobject_cast<WE_MessageView*>(m_Host.pWindow->GetMessageView());
    m_pTrigger = Make<WS_RSGNodeTrigger>(WS_TYPE_NODE_TRIGGER);
  }
  static RT_Message Message(const char* pszName) {
    RT_Message message;
    message.SetName(pszName);
    return message;
  }
  QStringList Row(int iRow) const {
    QStringList cells;
    for (int c = 0; c < WE_MessageView::kColumns; ++c) {
      const QComboBox* pBox = m_pView->GetComboBox(c, iRow);
      cells.append(pBox ? pBox->currentText() : m_pView->item(iRow, c)->text());
    }
    return cells;
  }
  int ShownRows() const {
    int iShown = 0;
    for (int i = 0; i < m_pView->rowCount(); ++i) iShown += m_pView->isRowHidden(i) ? 0 : 1;
    return iShown;
  }
  // The menu entry chosen; the entries of the menu shown (none when none
  // opened).
  QStringList Choose(const char* pszEntry) {
    const wetest::MenuAnswer answer({QString::fromUtf8(pszEntry)});
    m_pView->ShowContextMenu(QPoint(5, 5));
    return answer.m_Seen.value(0);
  }
  void Type(int iRow, int iColumn, const char* pszText) { m_pView->item(iRow, iColumn)->setText(QString::fromUtf8(pszText)); }
  // Whether the world was marked changed since the last look; the mark is
  // cleared as a loaded world has it and the trigger shown again.
  bool Marked() {
    const bool bMarked = m_Host.pWindow->IsWorldModified();
    m_Host.pWindow->RefreshAfterLoad();
    m_pView->Refresh(m_pTrigger);
    return bMarked;
  }

  WE_MessageView* m_pView = nullptr;
  WS_RSGNodeTrigger* m_pTrigger = nullptr;
};

}  // namespace

TEST_F(WE_MessageViewTest, ATriggerShowsARowPerMessageAndAnAddedOneHasTheDefaults) {
  ASSERT_NE(m_pView, nullptr);
  ASSERT_NE(m_pTrigger, nullptr);
  EXPECT_EQ(m_pView->objectName(), QStringLiteral("Message View_Widget"));
  ASSERT_EQ(m_pView->columnCount(), 13);
  EXPECT_EQ(m_pView->rowCount(), 50);
  QStringList headers;
  for (int c = 0; c < 13; ++c) headers.append(m_pView->horizontalHeaderItem(c)->text());
  EXPECT_EQ(headers, (QStringList{"#", "Name", "Enabled", "Destroy", "Width", "Height", "Angle", "Entity", "Type",
                                  "Reload MS", "Color R", "Color G", "Color B"}));
  QStringList entities;
  for (int i = 0; i < m_pView->GetComboBox(WE_MessageView::kEntity, 0)->count(); ++i)
    entities.append(m_pView->GetComboBox(WE_MessageView::kEntity, 0)->itemText(i));
  EXPECT_EQ(entities, (QStringList{"Any", "Zarn", "Explosion", "Vehicle", "Human Zarn", "Class 5", "Class 6",
                                   "Class 7", "Class 8", "Class 9", "Class 10"}));
  EXPECT_EQ(m_pView->GetComboBox(WE_MessageView::kType, 49)->count(), 6);

  m_pView->Refresh(m_pTrigger);
  EXPECT_EQ(ShownRows(), 0);
  ASSERT_FALSE(Marked());
  EXPECT_EQ(Choose("Add Message"), (QStringList{"Add Message", "Move Up", "Move Dw", "Remove Message"}));
  ASSERT_EQ(m_pTrigger->GetRTMessageCount(), 1u);
  EXPECT_EQ(ShownRows(), 1);
  EXPECT_EQ(Row(0), (QStringList{"[0]", "", "False", "False", "0", "0", "0", "Any", "Always", "0", "255", "255", "255"}));
  EXPECT_FLOAT_EQ(m_pTrigger->GetRTMessageRef(0).m_Color.a, 0.75f);
  // Messages are saved with the world: an addition is an edit.
  EXPECT_TRUE(Marked());
  EXPECT_EQ(m_pPane->GetObject(), nullptr);  // emptied by the fresh load above

  // A full trigger takes no 21st message.
  while (m_pTrigger->GetRTMessageCount() < WS_RSGNodeTrigger::MAX_MESSAGES) m_pView->AddEvent();
  m_pView->AddEvent();
  EXPECT_EQ(m_pTrigger->GetRTMessageCount(), 20u);
  EXPECT_EQ(ShownRows(), 20);
}

TEST_F(WE_MessageViewTest, EachCellStoresItsEditIntoItsMessage) {
  RT_Message tall = Message("Gate");
  tall.m_BoundingBox = {0.0f, 4.0f, 6.0f, 0.0f};
  m_pTrigger->AddRTMessage(tall);
  m_pTrigger->AddRTMessage(Message("gate"));
  m_pView->Refresh(m_pTrigger);
  EXPECT_EQ(Row(0).mid(0, 6), (QStringList{"[0]", "Gate", "False", "False", "6", "4"}));
  const int iSteps = Steps();

  Type(0, WE_MessageView::kWidth, "10");
  const WS_Rect& box = m_pTrigger->GetRTMessageRef(0).m_BoundingBox;
  EXPECT_FLOAT_EQ(box.Left, -5.0f);
  EXPECT_FLOAT_EQ(box.Top, 2.0f);
  EXPECT_FLOAT_EQ(box.Right, 5.0f);
  EXPECT_FLOAT_EQ(box.Bottom, -2.0f);
  EXPECT_EQ(Steps(), iSteps + 1);
  EXPECT_EQ(m_pPane->GetObject(), m_pTrigger);  // the trigger's sheets follow the edit
  Type(1, WE_MessageView::kHeight, "3");
  const WS_Rect& other = m_pTrigger->GetRTMessageRef(1).m_BoundingBox;
  EXPECT_FLOAT_EQ(other.Top, 1.5f);
  EXPECT_FLOAT_EQ(other.Bottom, -1.5f);
  EXPECT_FLOAT_EQ(other.Left, 0.0f);

  Type(0, WE_MessageView::kRed, "128");
  EXPECT_FLOAT_EQ(m_pTrigger->GetRTMessageRef(0).m_Color.r, 128.0f / 255.0f);
  EXPECT_EQ(m_pView->item(0, WE_MessageView::kRed)->text(), QStringLiteral("128"));
  Type(0, WE_MessageView::kBlue, "300");  // nothing is clamped
  EXPECT_FLOAT_EQ(m_pTrigger->GetRTMessageRef(0).m_Color.b, 300.0f / 255.0f);
  Type(0, WE_MessageView::kAngle, "45.5");
  EXPECT_FLOAT_EQ(m_pTrigger->GetRTMessageRef(0).m_Angle, 45.5f);
  Type(0, WE_MessageView::kAngle, "abc");
  EXPECT_FLOAT_EQ(m_pTrigger->GetRTMessageRef(0).m_Angle, 0.0f);
  Type(0, WE_MessageView::kReload, "250");
  EXPECT_FLOAT_EQ(m_pTrigger->GetRTMessageRef(0).m_ReloadTime, 250.0f);

  // Names: the hash of the bytes, case counting; the empty name 5381.
  EXPECT_NE(m_pTrigger->GetRTMessageRef(0).m_uNameHash, m_pTrigger->GetRTMessageRef(1).m_uNameHash);
  Type(1, WE_MessageView::kName, "");
  EXPECT_EQ(m_pTrigger->GetRTMessageRef(1).m_uNameHash, 5381u);
  Type(1, WE_MessageView::kName, "Zone");
  EXPECT_EQ(m_pTrigger->GetRTMessageRef(1).m_Name, "Zone");
  EXPECT_EQ(m_pTrigger->GetRTMessageRef(1).m_uNameHash, WS_MessageHash("Zone"));

  // The boxes: the flags, the entity and the message type.
  m_pView->GetComboBox(WE_MessageView::kEnabled, 0)->setCurrentIndex(1);
  m_pView->GetComboBox(WE_MessageView::kDestroy, 1)->setCurrentIndex(1);
  m_pView->GetComboBox(WE_MessageView::kEntity, 0)->setCurrentIndex(3);
  m_pView->GetComboBox(WE_MessageView::kType, 1)->setCurrentIndex(4);
  EXPECT_TRUE(m_pTrigger->GetRTMessageRef(0).m_bEnabled);
  EXPECT_FALSE(m_pTrigger->GetRTMessageRef(0).m_bDestroy);
  EXPECT_TRUE(m_pTrigger->GetRTMessageRef(1).m_bDestroy);
  EXPECT_EQ(m_pTrigger->GetRTMessageRef(0).m_eEntityType, 3);
  EXPECT_EQ(m_pTrigger->GetRTMessageRef(1).m_MessageType, 4u);
  // The box of a hidden row names no message.
  m_pView->GetComboBox(WE_MessageView::kEnabled, 5)->setCurrentIndex(1);
  EXPECT_EQ(m_pTrigger->GetRTMessageCount(), 2u);
}

TEST_F(WE_MessageViewTest, ShowingATriggerWritesNothingAndMarksNothing) {
  RT_Message set = Message("Set");
  set.m_bEnabled = true;
  set.m_bDestroy = true;
  set.m_eEntityType = 3;
  set.m_MessageType = 2;
  m_pTrigger->AddRTMessage(set);
  auto* pOther = Make<WS_RSGNodeTrigger>(WS_TYPE_NODE_TRIGGER);
  pOther->AddRTMessage(Message("Plain"));
  ASSERT_FALSE(Marked());
  const int iSteps = Steps();
  // Each showing moves the boxes between the two triggers' values.
  for (int i = 0; i < 3; ++i) {
    m_pView->Refresh(pOther);
    EXPECT_EQ(Row(0).mid(1, 3), (QStringList{"Plain", "False", "False"}));
    m_pView->Refresh(m_pTrigger);
    EXPECT_EQ(Row(0).mid(1, 3), (QStringList{"Set", "True", "True"}));
    EXPECT_EQ(Row(0).mid(7, 2), (QStringList{"Vehicle", "Changed"}));
  }
  EXPECT_EQ(Steps(), iSteps);
  EXPECT_FALSE(m_Host.pWindow->IsWorldModified());
  EXPECT_EQ(m_pTrigger->GetRTMessageRef(0).m_MessageType, 2u);
}

TEST_F(WE_MessageViewTest, TheMenuMovesAndRemovesTheCurrentMessage) {
  for (const char* pszName : {"A", "B", "C"}) m_pTrigger->AddRTMessage(Message(pszName));
  m_pView->Refresh(m_pTrigger);
  ASSERT_FALSE(Marked());
  const auto names = [this] {
    QStringList list;
    for (uint32_t i = 0; i < m_pTrigger->GetRTMessageCount(); ++i)
      list.append(QString::fromUtf8(m_pTrigger->GetRTMessageRef(i).m_Name.c_str()));
    return list;
  };
  m_pView->setCurrentCell(0, 0);
  Choose("Move Up");
  EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
  EXPECT_TRUE(Marked());  // marked even when nothing moved
  m_pView->setCurrentCell(2, 0);
  Choose("Move Dw");
  EXPECT_EQ(names(), (QStringList{"A", "B", "C"}));
  m_pView->setCurrentCell(1, 0);
  Choose("Move Dw");
  EXPECT_EQ(names(), (QStringList{"A", "C", "B"}));
  Choose("Move Up");  // the current row is still 1
  EXPECT_EQ(names(), (QStringList{"C", "A", "B"}));
  ASSERT_TRUE(Marked());

  m_pView->setCurrentCell(1, 0);
  Choose("Remove Message");
  EXPECT_EQ(names(), (QStringList{"C", "B"}));
  EXPECT_EQ(ShownRows(), 2);
  EXPECT_EQ(m_pView->item(1, WE_MessageView::kName)->text(), QStringLiteral("B"));
  EXPECT_TRUE(Marked());  // without the mark, closing did not ask to save
  m_pView->setCurrentCell(-1, -1);
  Choose("Remove Message");
  EXPECT_EQ(m_pTrigger->GetRTMessageCount(), 2u);
  EXPECT_FALSE(Marked());
}

TEST_F(WE_MessageViewTest, ATriggerNoLongerShownOrNoLongerThereIsLetGoOf) {
  m_pTrigger->AddRTMessage(Message("Keep"));
  m_pView->Refresh(m_pTrigger);
  ASSERT_FALSE(Marked());
  // Another kind of node: the rows stay, inert.
  auto* pPlain = Make<WS_SGNodeBase>(WS_TYPE_NODE_PLACEMENT);
  m_pView->Refresh(pPlain);
  EXPECT_EQ(ShownRows(), 1);
  EXPECT_EQ(m_pView->GetTrigger(), nullptr);
  EXPECT_TRUE(Choose("Add Message").isEmpty());  // no menu
  Type(0, WE_MessageView::kName, "Changed");
  m_pView->GetComboBox(WE_MessageView::kEnabled, 0)->setCurrentIndex(1);
  m_pView->AddEvent();
  EXPECT_EQ(m_pTrigger->GetRTMessageCount(), 1u);
  EXPECT_EQ(m_pTrigger->GetRTMessageRef(0).m_Name, "Keep");
  EXPECT_FALSE(m_pTrigger->GetRTMessageRef(0).m_bEnabled);
  EXPECT_FALSE(m_Host.pWindow->IsWorldModified());

  // Selecting in a 3-D view of the window hands the node over.
  {
    WE_EditorView editorView(m_Host.pWindow.get(), nullptr);
    editorView.SelectNode(m_pTrigger);
    EXPECT_EQ(m_pView->GetTrigger(), m_pTrigger);
    EXPECT_EQ(m_pPane->GetObject(), m_pTrigger);
    editorView.ClearSelection();
  }

  // The node deleted: nothing of it is touched again.
  Graph()->DeleteNode(m_pTrigger->GetID().GetIndex());
  m_pTrigger = nullptr;
  EXPECT_EQ(m_pView->GetTrigger(), nullptr);
  EXPECT_TRUE(Choose("Add Message").isEmpty());
  Type(0, WE_MessageView::kName, "Gone");
  m_pView->MoveUpMessage();
  EXPECT_FALSE(m_Host.pWindow->IsWorldModified());

  // A fresh world: the window's refresh of every pane lets go as well.
  auto* pNext = Make<WS_RSGNodeTrigger>(WS_TYPE_NODE_TRIGGER);
  m_pView->Refresh(pNext);
  ASSERT_EQ(m_pView->GetTrigger(), pNext);
  m_Host.pWindow->RefreshViews();
  EXPECT_EQ(m_pView->GetTrigger(), nullptr);
}

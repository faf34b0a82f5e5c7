// The event pane in the editor window: its tabs by position over the event
// system's sequences, each tab's table of events and their context menus
// (add, move, delete an event; delete the sequence), the world's changed
// mark after each edit and the object pane following a clicked row.
#include "editor/WE_EventSystemView.h"

#include <gtest/gtest.h>

#include <QPointer>

#include "common/eventsystem/ES_BaseFunction.h"
#include "common/eventsystem/ES_EventBase.h"
#include "common/eventsystem/ES_EventSequence.h"
#include "common/eventsystem/ES_System.h"
#include "editor/WE_EventSystemSequenceView.h"
#include "tests/editor/WE_MenuAnswer.h"
#include "tests/editor/WE_PropertiesPaneFixture.h"

namespace {

class WE_EventSystemViewTest : public wetest::PropertiesPaneFixture {
 protected:
  WE_EventSystemViewTest() : PropertiesPaneFixture("we_event_system_view_test") {
    m_pEvents = qobject_cast<WE_EventSystemView*>(m_Host.pWindow->GetEventSystemView());
    m_pEvents->Refresh();
  }

  static ES_System& Events() { return *ES_System::GetInstance(); }
  WE_EventSystemSequenceView* Tab(int i) const { return qobject_cast<WE_EventSystemSequenceView*>(m_pEvents->widget(i)); }
  QStringList Titles() const {
    QStringList titles;
    for (int i = 0; i < m_pEvents->count(); ++i) titles.append(m_pEvents->tabText(i));
    return titles;
  }
  static void AddJumps(ES_EventSequence& sequence, int iCount) {
    for (int i = 0; i < iCount; ++i) sequence.AddEvent(Events().CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 1));
  }
  // The rows a table shows: "#" and "Name" of each.
  static QStringList Shown(const WE_EventSystemSequenceView& view) {
    QStringList rows;
    for (int i = 0; i < view.rowCount(); ++i)
      if (!view.isRowHidden(i)) rows.append(view.item(i, 0)->text() + QLatin1Char(' ') + view.item(i, 1)->text());
    return rows;
  }
  static void Choose(QWidget* pPane, const QStringList& path) {
    const wetest::MenuAnswer answer(path);
    QMetaObject::invokeMethod(pPane, "ShowContextMenu", Qt::DirectConnection, Q_ARG(QPoint, QPoint(5, 5)));
    EXPECT_TRUE(answer.m_bFound) << path.join(QLatin1Char('/')).toStdString();
  }
  // Whether the world was marked changed since the last look (the event
  // data is saved with the world, so closing then asks to save).
  bool Marked() {
    const bool bMarked = m_Host.pWindow->IsWorldModified();
    // The mark as a loaded world has it: clear (the panes are brought up to
    // date, the object pane emptied).
    m_Host.pWindow->RefreshAfterLoad();
    return bMarked;
  }

  wetest::EventSystemScope m_EventSystem;
  WE_EventSystemView* m_pEvents = nullptr;
};

}  // namespace

TEST_F(WE_EventSystemViewTest, TabsAreTitledByPositionAndTheMenuAddsSequencesNamedAfterTheCount) {
  ASSERT_NE(m_pEvents, nullptr);
  EXPECT_EQ(m_pEvents->objectName(), QStringLiteral("Event View_Widget"));
  EXPECT_EQ(m_pEvents->count(), 0);
  ASSERT_FALSE(Marked());
  {
    const wetest::MenuAnswer answer({QStringLiteral("Add Sequence")});
    m_pEvents->ShowContextMenu(QPoint(1, 1));
    ASSERT_EQ(answer.m_Seen.size(), 1);
    EXPECT_EQ(answer.m_Seen[0], QStringList{QStringLiteral("Add Sequence")});
  }
  ASSERT_EQ(Events().GetSequenceCount(), 1u);
  EXPECT_STREQ(Events().GetSequence(0)->GetName(), "Sequence [1]");
  EXPECT_EQ(Titles(), QStringList{QStringLiteral("Sequence [1]")});
  EXPECT_TRUE(Marked());

  // The slot on its own is no edit; a dismissed menu adds nothing.
  m_pEvents->AddSequence();
  m_pEvents->AddSequence();
  Choose(m_pEvents, {});
  EXPECT_FALSE(Marked());
  EXPECT_EQ(Events().GetSequenceCount(), 3u);

  // The second goes; the next one added is named like the old third.
  Events().RemoveSequenceAt(1);
  m_pEvents->AddSequence();
  ASSERT_EQ(Events().GetSequenceCount(), 3u);
  EXPECT_STREQ(Events().GetSequence(1)->GetName(), "Sequence [3]");
  EXPECT_STREQ(Events().GetSequence(2)->GetName(), "Sequence [3]");
  EXPECT_EQ(Titles(), (QStringList{QStringLiteral("Sequence [1]"), QStringLiteral("Sequence [2]"),
                                   QStringLiteral("Sequence [3]")}));

  // The same count keeps the same tabs and the current one, re-reading them.
  const QPointer<QWidget> pSecond = m_pEvents->widget(1);
  m_pEvents->setCurrentIndex(1);
  AddJumps(*Events().GetSequence(1), 1);
  m_pEvents->Refresh();
  EXPECT_EQ(m_pEvents->widget(1), pSecond.data());
  EXPECT_EQ(m_pEvents->currentIndex(), 1);
  EXPECT_EQ(Shown(*Tab(1)), QStringList{QStringLiteral("[0] Jump")});
}

TEST_F(WE_EventSystemViewTest, ATableShowsTheFirstFiftyEventsAndAddsFromTheCatalogueInItsFamilies) {
  ES_EventSequence* pSequence = Events().AddSequence("Long");
  AddJumps(*pSequence, 60);
  m_pEvents->Refresh();
  WE_EventSystemSequenceView* pTable = Tab(0);
  ASSERT_NE(pTable, nullptr);
  EXPECT_EQ(pTable->rowCount(), 50);
  EXPECT_EQ(pTable->columnCount(), 2);
  EXPECT_EQ(pTable->horizontalHeaderItem(0)->text(), QStringLiteral("#"));
  EXPECT_EQ(pTable->horizontalHeaderItem(1)->text(), QStringLiteral("Name"));
  const QStringList rows = Shown(*pTable);
  ASSERT_EQ(rows.size(), 50);
  EXPECT_EQ(rows.front(), QStringLiteral("[0] Jump"));
  EXPECT_EQ(rows.back(), QStringLiteral("[49] Jump"));
  EXPECT_FALSE(pTable->item(0, 0)->flags() & Qt::ItemIsEditable);
  EXPECT_TRUE(pTable->item(0, 1)->flags() & Qt::ItemIsEditable);
  ASSERT_EQ(pSequence->GetEventCount(), 60u);
  // Every event stays, each with its own id, in the order added.
  for (uint32_t i = 1; i < 60; ++i)
    EXPECT_LT(pSequence->GetEvent(i - 1)->GetID().GetIndex(), pSequence->GetEvent(i)->GetID().GetIndex());

  // The menu: "Add" with the four families, each listing its catalogue.
  Events().RemoveSequenceAt(0);
  Events().AddSequence("Short");
  AddJumps(*Events().GetSequence(0), 1);
  m_pEvents->Refresh();
  ASSERT_FALSE(Marked());
  {
    const wetest::MenuAnswer answer({QStringLiteral("Add"), QStringLiteral("Querists"), QStringLiteral("Delay")});
    Tab(0)->ShowContextMenu(QPoint(5, 5));
    ASSERT_EQ(answer.m_Seen.size(), 3);
    EXPECT_EQ(answer.m_Seen[0], (QStringList{QStringLiteral("Add"), QStringLiteral("Move Up"), QStringLiteral("Move Down"),
                                             QStringLiteral("Delete"), QStringLiteral("Delete This Sequence")}));
    EXPECT_EQ(answer.m_Seen[1], (QStringList{QStringLiteral("Actors"), QStringLiteral("Querists"),
                                             QStringLiteral("Spawners"), QStringLiteral("Flow")}));
    QStringList querists;
    for (const ES_FunctionEntry& entry : Events().GetFunctionEntries(ES_Types::ES_TYPE_FUNC_QUERIST))
      querists.append(QString::fromUtf8(entry.m_Name.c_str()));
    EXPECT_EQ(answer.m_Seen[2], querists);
    EXPECT_EQ(querists.value(0), QStringLiteral("Check Turn"));
    EXPECT_EQ(querists.size(), 20);
  }
  EXPECT_EQ(Shown(*Tab(0)), (QStringList{QStringLiteral("[0] Jump"), QStringLiteral("[1] Delay")}));
  EXPECT_EQ(Events().GetSequence(0)->GetEvent(1)->GetFunction()->GetID(), XID(ES_Types::ES_TYPE_FUNC_QUERIST, 5));
  EXPECT_TRUE(Marked());

  // A typed name is shown until the next refresh but not stored.
  Tab(0)->item(0, 1)->setText(QStringLiteral("Renamed"));
  EXPECT_EQ(Tab(0)->item(0, 1)->text(), QStringLiteral("Renamed"));
  EXPECT_TRUE(Marked());
  EXPECT_STREQ(Events().GetSequence(0)->GetEvent(0)->GetFunction()->GetFunctionName().c_str(), "Jump");
  Tab(0)->Refresh();
  EXPECT_EQ(Tab(0)->item(0, 1)->text(), QStringLiteral("Jump"));
  EXPECT_FALSE(Marked());  // a refresh is no edit
}

TEST_F(WE_EventSystemViewTest, MovesKeepTheCurrentRowAndAreEditsOnlyWhenTheOrderChanges) {
  ES_EventSequence* pSequence = Events().AddSequence("Moves");
  pSequence->AddEvent(Events().CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 1));
  pSequence->AddEvent(Events().CreateFunction(ES_Types::ES_TYPE_FUNC_FLOW, 2));
  pSequence->AddEvent(Events().CreateFunction(ES_Types::ES_TYPE_FUNC_QUERIST, 5));
  m_pEvents->Refresh();
  WE_EventSystemSequenceView* pTable = Tab(0);
  const QStringList start{QStringLiteral("[0] Jump"), QStringLiteral("[1] Restart"), QStringLiteral("[2] Delay")};
  ASSERT_FALSE(Marked());

  // Without a current row nothing moves.
  pTable->setCurrentCell(-1, -1);
  Choose(pTable, {QStringLiteral("Move Down")});
  EXPECT_EQ(Shown(*pTable), start);
  pTable->setCurrentCell(0, 0);
  Choose(pTable, {QStringLiteral("Move Up")});
  pTable->setCurrentCell(2, 0);
  Choose(pTable, {QStringLiteral("Move Down")});
  EXPECT_EQ(Shown(*pTable), start);
  EXPECT_FALSE(Marked());

  Choose(pTable, {QStringLiteral("Move Up")});
  EXPECT_EQ(Shown(*pTable), (QStringList{QStringLiteral("[0] Jump"), QStringLiteral("[1] Delay"),
                                         QStringLiteral("[2] Restart")}));
  EXPECT_EQ(pTable->currentRow(), 2);
  // A saved order changed: the world is marked, so closing asks to save.
  EXPECT_TRUE(Marked());

  // "Delete" takes the current event and empties the object pane.
  m_pPane->ShowProperties(pSequence->GetEvent(0));
  pTable->setCurrentCell(1, 0);
  Choose(pTable, {QStringLiteral("Delete")});
  EXPECT_EQ(Shown(*pTable), (QStringList{QStringLiteral("[0] Jump"), QStringLiteral("[1] Restart")}));
  EXPECT_EQ(m_pPane->GetObject(), nullptr);
  EXPECT_TRUE(Marked());

  // A clicked row shows its event in the object pane.
  pTable->cellSelected(1, 1);
  EXPECT_EQ(m_pPane->GetObject(), pSequence->GetEvent(1));
}

TEST_F(WE_EventSystemViewTest, DeletingASequenceAsksRemovesTheShownOneAndLeavesNoPaneOnIt) {
  for (const char* pszName : {"Same", "Same", "Third"}) Events().AddSequence(pszName);
  AddJumps(*Events().GetSequence(1), 2);
  AddJumps(*Events().GetSequence(2), 1);
  m_pEvents->Refresh();
  ASSERT_FALSE(Marked());
  {
    const wetest::QuestionAnswer no(QMessageBox::No);
    Choose(Tab(1), {QStringLiteral("Delete This Sequence")});
    EXPECT_EQ(no.m_Title, QStringLiteral("Are you sure?"));
    EXPECT_EQ(no.m_Text, QStringLiteral("Are you sure you want to delete this sequence?"));
  }
  EXPECT_EQ(Events().GetSequenceCount(), 3u);
  EXPECT_FALSE(Marked());

  ES_EventSequence* pFirst = Events().GetSequence(0);
  ES_EventSequence* pThird = Events().GetSequence(2);
  m_pPane->ShowProperties(Events().GetSequence(1)->GetEvent(1));
  const QPointer<WE_EventSystemSequenceView> pOld = Tab(1);
  {
    const wetest::QuestionAnswer yes(QMessageBox::Yes);
    Choose(Tab(1), {QStringLiteral("Delete This Sequence")});
  }
  // The second of the two "Same" went, not the first of that name.
  ASSERT_EQ(Events().GetSequenceCount(), 2u);
  EXPECT_EQ(Events().GetSequence(0), pFirst);
  EXPECT_EQ(Events().GetSequence(1), pThird);
  EXPECT_EQ(m_pEvents->count(), 2);
  EXPECT_EQ(Tab(1)->GetSequenceIndex(), 1);
  EXPECT_EQ(Shown(*Tab(1)), QStringList{QStringLiteral("[0] Jump")});
  EXPECT_EQ(m_pPane->GetObject(), nullptr);  // it showed an event that is gone
  EXPECT_TRUE(m_Host.pWindow->IsWorldModified());
  // The old tab, still in its own slot when the tabs were rebuilt, goes on
  // the next pass of the event loop.
  EXPECT_FALSE(pOld.isNull());
  Settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(pOld.isNull());

  // A pane that shows an event of another sequence keeps it.
  m_pPane->ShowProperties(pThird->GetEvent(0));
  {
    const wetest::QuestionAnswer yes(QMessageBox::Yes);
    Choose(Tab(0), {QStringLiteral("Delete This Sequence")});
  }
  EXPECT_EQ(m_pPane->GetObject(), pThird->GetEvent(0));
  EXPECT_EQ(Titles(), QStringList{QStringLiteral("Sequence [1]")});
}

// The match-spec tree: rows from the metadata and the set-up, kept
// expansion and selection over rebuilds, adding and deleting list entries
// (with their slots, names, counts and ids), selection by path and id, and
// a randomised run of adds, deletes and rebuilds over every list.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>
#include <random>
#include <set>

#include "tests/editor/WE_MSPaneFixture.h"
#include "tests/editor/WE_MenuAnswer.h"

namespace {

using QebScript::Datum;

// A value of the full default changed while alive, given back after.
class FullDefaultValue {
 public:
  // Replaces the value with a text token and keeps the old token first. The datum is not owned: it
  // must stay in the default tree as long as this object lives.
  FullDefaultValue(const char* pszPath, const char* pszText) {
    m_pDatum = WE_MSLevelData::GetInstance()->GetDefaultFull()->Find(pszPath);
    EXPECT_NE(m_pDatum, nullptr) << pszPath;
    // A wrong path fails the test through the check above, and the object then does nothing, here
    // or in its destructor.
    if (!m_pDatum) return;
    m_Old = m_pDatum->GetValue();
    QebScript::Token token;
    token.Set(QebScript::kToken_Text, pszText);
    m_pDatum->SetValue(token);
  }
  // Runs when the test body ends, also after a failed ASSERT, so the shared default tree does not
  // stay changed.
  ~FullDefaultValue() {
    if (m_pDatum) m_pDatum->SetValue(m_Old);
  }

 private:
  Datum* m_pDatum = nullptr;
  QebScript::Token m_Old;
};

class WE_MSTreeWidgetTest : public wetest::MSPaneFixture {
 protected:
  WE_MSTreeWidgetTest() : MSPaneFixture("we_mstree") {}
  // Adds through the tree as its menu does. The list row is looked up anew by path on each call,
  // because an add rebuilds the rows and would leave a kept pointer dangling. The new datum is
  // dropped here, and the name is handed out even when the add is refused.
  bool Add(const QString& listPath, const QString& suffix = QString(), QString* pName = nullptr) {
    QebPtr<Datum> datum;
    QString name;
    const bool bAdded = Tree()->AddItem(Row(listPath), suffix, datum, name);
    if (pName) *pName = name;
    return bAdded;
  }
  // Builds a row's full key by walking from the row up to the top level, putting each parent's
  // part in front. RowKey with an empty prefix gives one part, a dot, the definition's name and
  // the index in brackets, such as .team[1]; rows that are no entries have -1.
  static QString Key(QTreeWidgetItem* pRow) {
    QString key;
    for (QTreeWidgetItem* p = pRow; p; p = p->parent()) {
      const auto* pItem = static_cast<WE_MSTreeWidgetItem*>(p);
      key = key.isEmpty() ? WE_MSTreeWidget::RowKey(pItem, QString()) : WE_MSTreeWidget::RowKey(pItem, QString()) + key;
    }
    return QStringLiteral("root") + key;
  }
};

TEST_F(WE_MSTreeWidgetTest, RowsFollowTheMetadataAndTheSetUpCounts) {
  Set("m_Match.Teams.Count.Value", "2");
  Set("m_Match.Teams.[1].Zarns.Count.Value", "3");
  Tree()->Rebuild();
  // There is one top-level row for each child of the root definition, whatever the counts in the
  // set-up are.
  EXPECT_EQ(Tree()->topLevelItemCount(), WE_MSLevelMetaData::GetInstance()->GetRootItemDef()->GetChildCount());
  WE_MSTreeWidgetItem* pTeams = Row(QStringLiteral("m_Match.Teams"));
  ASSERT_NE(pTeams, nullptr);
  EXPECT_EQ(pTeams->text(0), QStringLiteral("Teams (2/6)"));
  ASSERT_EQ(pTeams->childCount(), 2);
  WE_MSTreeWidgetItem* pZarns = Row(QStringLiteral("m_Match.Teams.[1].Zarns"));
  ASSERT_NE(pZarns, nullptr);
  EXPECT_EQ(pZarns->childCount(), 3);
  EXPECT_EQ(Key(pZarns->child(2)), QStringLiteral("root.teams[-1].team[1].team_zarns[-1].team_zarn[2]"));
  // Nothing was selected: the first top-level row is current.
  EXPECT_EQ(Tree()->currentItem(), Tree()->topLevelItem(0));
  // One marker per creature row.
  EXPECT_EQ(EntityNodes(), 1 + 3);
}

// A count read from a file beyond the list's slots makes no more rows than
// the list can hold (and takes no time or memory for the rest).
TEST_F(WE_MSTreeWidgetTest, ACountBeyondTheListsMaximumMakesAtMostItsRows) {
  // The count does not fit a signed 32-bit int, so it must be capped before it is used as a number
  // of rows. The negative count of the next list must give none at all.
  Set("m_Match.Teams.Count.Value", "4000000000");
  Set("m_Match.Vehicles.Count.Value", "-3", QebScript::kToken_Signed);
  Tree()->Rebuild();
  EXPECT_EQ(Row(QStringLiteral("m_Match.Teams"))->childCount(), 6);
  EXPECT_EQ(Row(QStringLiteral("m_Match.Vehicles"))->childCount(), 0);
  // The capped count equals the maximum of 6, so the list counts as full.
  EXPECT_FALSE(WE_MSTreeWidget::CanAddItem(Row(QStringLiteral("m_Match.Teams"))));
  // A list whose largest size is huge makes no more rows than its data has.
  const std::string strDefs = "TreeViewDefs = { mines = { NameText = \"Mines\"; RootPath = \"m_Match.Mines\"; "
                              "ListSizePaths = \"Count.Value\"; ListMaxSize = 4000000000; Children = { placed_mine = "
                              "{ NameText = \"Mine %index%\"; RootPath = \"[%index%]\"; } } } }\n";
  // The stream is a temporary that closes at the end of this statement, so the whole file is
  // written before LoadMetaData reads it.
  std::ofstream(m_Root / "UIData" / "system" / WE_MSLevelMetaData::kTreeViewFile) << strDefs;
  ASSERT_TRUE(WE_MSLevelMetaData::GetInstance()->LoadMetaData());
  Set("m_Match.Mines.Count.Value", "4000000000");
  Tree()->Rebuild();
  // With both the count and the maximum at 4000000000, the children of the list's datum are the
  // remaining bound. That number includes children that are no slots, such as Count.
  const uint32_t uChildren = SetUpTree()->Find("m_Match.Mines")->GetChildCount();
  ASSERT_NE(Row(QStringLiteral("m_Match.Mines")), nullptr);
  EXPECT_EQ(static_cast<uint32_t>(Row(QStringLiteral("m_Match.Mines"))->childCount()), uChildren);
}

TEST_F(WE_MSTreeWidgetTest, ARebuildKeepsTheExpandedRowsAndTheSelection) {
  Set("m_Match.Teams.Count.Value", "2");
  Tree()->Rebuild();
  Row(QStringLiteral("m_Match.Teams"))->setExpanded(true);
  Row(QStringLiteral("m_Match.Teams.[1]"))->setExpanded(true);
  Row(QStringLiteral("m_Match.Vehicles"))->setExpanded(false);
  // The selected row lies under the second team and disappears with it in the next rebuild.
  Tree()->setCurrentItem(Row(QStringLiteral("m_Match.Teams.[1].Zarns")));
  // The second team goes: its rows' keys are gone, the others stay.
  Set("m_Match.Teams.Count.Value", "1");
  Tree()->Rebuild();
  EXPECT_TRUE(Row(QStringLiteral("m_Match.Teams"))->isExpanded());
  // Expansion is kept by key: the open state of team[1] must not slide onto team[0], which was
  // never opened.
  EXPECT_FALSE(Row(QStringLiteral("m_Match.Teams.[0]"))->isExpanded());
  EXPECT_FALSE(Row(QStringLiteral("m_Match.Vehicles"))->isExpanded());
  Set("m_Match.Teams.Count.Value", "2");
  // The rows are looked up again by path, since the rebuild has replaced the earlier ones. The
  // same path must then name the current row after the next rebuild, though the row object is a
  // new one.
  Tree()->setCurrentItem(Row(QStringLiteral("m_Match.Teams.[0].Zarns")));
  Tree()->Rebuild();
  EXPECT_EQ(Tree()->currentItem(), Row(QStringLiteral("m_Match.Teams.[0].Zarns")));
  EXPECT_FALSE(Tree()->IsRebuilding());
}

TEST_F(WE_MSTreeWidgetTest, AddingATeamResetsItsSlotAppliesItsValuesAndNamesIt) {
  Set("m_Match.Teams.Count.Value", "2");
  Set("m_Match.Teams.[0].m_Title.Content.Value", "team_1", QebScript::kToken_Text);
  Set("m_Match.Teams.[1].m_Title.Content.Value", "Team_2", QebScript::kToken_Text);
  // The slot holds stale data of an earlier entry, and its name is empty.
  Set("m_Match.Teams.[2].SpeechBank.Value", "Stale", QebScript::kToken_Text);
  // A child that the default does not have shows whether the slot is replaced as a whole or only
  // has its known values overwritten.
  SetUpTree()->Find("m_Match.Teams.[2]")->Insert("Leftover", "1");
  // A new entry is named only when its default has no name.
  FullDefaultValue unnamedTeam("m_Match.Teams.[2].m_Title.Content.Value", "");
  // The creature's default is emptied too, for slot [0] of the new team, where the second half of
  // the test adds one.
  FullDefaultValue unnamedZarn("m_Match.Teams.[2].Zarns.[0].m_Title.Content.Value", "");
  Tree()->Rebuild();
  // The spy starts after the rebuild, so its count belongs to the add alone: one signal, although
  // the add also rebuilds the rows.
  QSignalSpy modified(Tree(), SIGNAL(signal_tree_modified()));
  QebPtr<Datum> datum;
  QString name;
  ASSERT_TRUE(Tree()->AddItem(Row(QStringLiteral("m_Match.Teams")), QString(), datum, name));
  EXPECT_EQ(modified.count(), 1);
  EXPECT_EQ(At("m_Match.Teams.Count.Value"), "3");
  // The new name passes over both taken ones, although the first is spelt team_1 in lower case.
  EXPECT_EQ(name, QStringLiteral("Team_3"));
  EXPECT_EQ(At("m_Match.Teams.[2].m_Title.Content.Value"), "Team_3");
  // The datum handed back is the slot in the set-up itself, so a caller that changes it changes
  // the set-up.
  EXPECT_EQ(datum.Get(), SetUpTree()->Find("m_Match.Teams.[2]"));
  const Datum* pDefault = WE_MSLevelData::GetInstance()->GetDefaultFull()->Find("m_Match.Teams.[2]");
  ASSERT_NE(pDefault, nullptr);
  // The stale value gave way to that of the same slot in the full default, and the extra child is
  // gone.
  EXPECT_EQ(At("m_Match.Teams.[2].SpeechBank.Value"), wemstest::ValueAt(pDefault, "SpeechBank.Value"));
  EXPECT_EQ(SetUpTree()->Find("m_Match.Teams.[2].Leftover"), nullptr);
  // The team's id came from its pool; its row is there after the rebuild.
  EXPECT_NE(At("m_Match.Teams.[2].ID.Value"), "0");
  EXPECT_NE(Row(QStringLiteral("m_Match.Teams.[2]")), nullptr);
  // A creature added to a team takes its InitMatchspec health and a free name.
  Set("m_Match.Teams.[2].Zarns.Count.Value", "0");
  Tree()->Rebuild();
  ASSERT_TRUE(Add(QStringLiteral("m_Match.Teams.[2].Zarns"), QStringLiteral("Blue"), &name));
  EXPECT_EQ(At("m_Match.Teams.[2].Zarns.[0].Health.Value"), "100");
  // The suffix follows the generated name in round brackets.
  EXPECT_EQ(name, QStringLiteral("Zarn_1 (Blue)"));
}

TEST_F(WE_MSTreeWidgetTest, AddIsRefusedAtTheMaximumAndOnRowsThatAreNoLists) {
  // Twelve is the most this list holds, so it is full from the start.
  Set("m_Match.Vehicles.Count.Value", "12");
  Tree()->Rebuild();
  EXPECT_FALSE(WE_MSTreeWidget::CanAddItem(Row(QStringLiteral("m_Match.Vehicles"))));
  // The match row and a single vehicle have no entry count of their own, so nothing can be added
  // to them. The team list is below its maximum and serves as the contrast.
  EXPECT_FALSE(WE_MSTreeWidget::CanAddItem(Row(QStringLiteral("m_Match"))));
  EXPECT_FALSE(WE_MSTreeWidget::CanAddItem(Row(QStringLiteral("m_Match.Vehicles.[0]"))));
  EXPECT_TRUE(WE_MSTreeWidget::CanAddItem(Row(QStringLiteral("m_Match.Teams"))));
  // The whole set-up is compared as text, so a refused call that changed anything at all would
  // show.
  const std::string strBefore = wemstest::TextOf(SetUpTree());
  EXPECT_FALSE(Add(QStringLiteral("m_Match.Vehicles")));
  EXPECT_FALSE(Add(QStringLiteral("m_Match")));
  // Deleting works on list entries; neither the match row nor a list itself is one.
  EXPECT_FALSE(Tree()->DeleteItem(Row(QStringLiteral("m_Match"))));
  EXPECT_FALSE(Tree()->DeleteItem(Row(QStringLiteral("m_Match.Teams"))));
  EXPECT_TRUE(wemstest::TextOf(SetUpTree()) == strBefore);
  // The context menu offers both; "Add Item" greyed on the full list.
  Tree()->show();
  const QRect rect = Tree()->visualItemRect(Row(QStringLiteral("m_Match.Vehicles")));
  // An empty list of answers picks nothing and just records what the menu offered. It has to be in
  // place before the menu opens.
  wetest::MenuAnswer answer({});
  // The slot is called by name through Qt's meta-object system, so the test needs no access to it
  // as a member.
  QMetaObject::invokeMethod(Tree(), "show_context_menu", Q_ARG(QPoint, rect.center()));
  ASSERT_FALSE(answer.m_Seen.isEmpty());
  EXPECT_EQ(answer.m_Seen.first(), (QStringList{QStringLiteral("Delete Item"), QStringLiteral("Add Item")}));
  EXPECT_EQ(At("m_Match.Vehicles.Count.Value"), "12");
  // On a list below its maximum the menu adds.
  const QRect teams = Tree()->visualItemRect(Row(QStringLiteral("m_Match.Teams")));
  wetest::MenuAnswer add({QStringLiteral("Add Item")});
  QMetaObject::invokeMethod(Tree(), "show_context_menu", Q_ARG(QPoint, teams.center()));
  EXPECT_EQ(At("m_Match.Teams.Count.Value"), "2");
}

TEST_F(WE_MSTreeWidgetTest, DeletingTheFirstEntryMovesItsDataBehindTheUsedOnes) {
  Set("m_Match.Teams.Count.Value", "3");
  for (int i = 0; i < 6; ++i) {
    const std::string strSlot = "m_Match.Teams.[" + std::to_string(i) + "]";
    Set(strSlot + ".SpeechBank.Value", ("Bank" + std::to_string(i)).c_str(), QebScript::kToken_Text);
    // All six slots get a bank and an id, the ids running from 4 to 9, although only three slots
    // are in use. That makes it visible where unused slots go as well.
    Set(strSlot + ".ID.Value", std::to_string(4 + i).c_str());
  }
  Tree()->Rebuild();
  // The rebuild made the rows, and making a row reserves its id. Without this check the release
  // tested below could pass for an id that was never held.
  ASSERT_TRUE(Pool(ES_Types::GAME_TEAM)->IsUsed(4));
  QSignalSpy modified(Tree(), SIGNAL(signal_tree_modified()));
  ASSERT_TRUE(Tree()->DeleteItem(Row(QStringLiteral("m_Match.Teams.[0]"))));
  EXPECT_EQ(modified.count(), 1);
  EXPECT_EQ(At("m_Match.Teams.Count.Value"), "2");
  // Slot 0 goes behind all six slots, not just behind the used ones, and the rest move up by one.
  // Banks 0 1 2 3 4 5 become 1 2 3 4 5 0, and no slot is lost, so the list can grow to its maximum
  // again.
  const char* const kBanks[] = {"Bank1", "Bank2", "Bank3", "Bank4", "Bank5", "Bank0"};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(At("m_Match.Teams.[" + std::to_string(i) + "].SpeechBank.Value"), kBanks[i]) << i;
  const Datum* pList = SetUpTree()->Find("m_Match.Teams");
  std::vector<std::string> names;
  // The list's datum has other children too, such as Count, so only names that start with a
  // bracket are collected.
  for (uint32_t i = 0; i < pList->GetChildCount(); ++i)
    if (pList->GetChild(i)->GetNameText()[0] == '[') names.push_back(pList->GetChild(i)->GetNameText());
  ASSERT_EQ(names.size(), 6u);
  // The slots are renamed after the move, so their order in the datum and their numbers agree.
  // Paths like Teams.[1] depend on it.
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], "[" + std::to_string(i) + "]");
  EXPECT_EQ(Row(QStringLiteral("m_Match.Teams"))->childCount(), 2);
  // The deleted team gave its id back; the others keep theirs.
  EXPECT_FALSE(Pool(ES_Types::GAME_TEAM)->IsUsed(4));
  EXPECT_TRUE(Pool(ES_Types::GAME_TEAM)->IsUsed(5));
  // Ids 5 and 6 belong to the two teams still in use, now in slots 0 and 1: an id moves along with
  // its entry.
  EXPECT_TRUE(Pool(ES_Types::GAME_TEAM)->IsUsed(6));
}

// Every datum an add or delete needs is there before anything changes.
TEST_F(WE_MSTreeWidgetTest, AMissingDatumChangesNothing) {
  Set("m_Match.Vehicles.Count.Value", "2");
  Tree()->Rebuild();
  const std::string strBefore = wemstest::TextOf(SetUpTree());
  // The next slot is gone from the set-up.
  QebPtr<Datum> slot(SetUpTree()->Find("m_Match.Vehicles.[2]"));
  // The position is remembered so that the slot can go back to the same place. Appended at the
  // end, it would change the text and break the comparison with the first snapshot.
  const int iAt = SetUpTree()->Find("m_Match.Vehicles")->FindIndex("[2]");
  // The smart pointer above keeps the slot alive while it is out of the tree.
  SetUpTree()->Find("m_Match.Vehicles")->RemoveChild(slot.Get());
  const std::string strWithout = wemstest::TextOf(SetUpTree());
  // With two vehicles in use the add needs slot [2], the one just removed. It must neither create
  // it nor raise the count.
  EXPECT_FALSE(Add(QStringLiteral("m_Match.Vehicles")));
  EXPECT_TRUE(wemstest::TextOf(SetUpTree()) == strWithout);
  SetUpTree()->Find("m_Match.Vehicles")->InsertChild(iAt, slot.Get());
  // Makes sure the set-up is whole again, so that the next refusal can only come from the default.
  EXPECT_TRUE(wemstest::TextOf(SetUpTree()) == strBefore);
  // The full default lacks the slot.
  QebPtr<Datum> full = WE_MSLevelData::GetInstance()->GetDefaultFull();
  QebPtr<Datum> fullSlot(full->Find("m_Match.Vehicles.[2]"));
  const int iFullAt = full->Find("m_Match.Vehicles")->FindIndex("[2]");
  // The set-up has its slot this time, but the add resets a slot from the full default and cannot
  // do so without a source.
  full->Find("m_Match.Vehicles")->RemoveChild(fullSlot.Get());
  EXPECT_FALSE(Add(QStringLiteral("m_Match.Vehicles")));
  EXPECT_TRUE(wemstest::TextOf(SetUpTree()) == strBefore);
  full->Find("m_Match.Vehicles")->InsertChild(iFullAt, fullSlot.Get());
  // A delete whose entry went missing.
  WE_MSTreeWidgetItem* pRow = Row(QStringLiteral("m_Match.Vehicles.[1]"));
  QebPtr<Datum> entry(SetUpTree()->Find("m_Match.Vehicles.[1]"));
  // Renaming takes the entry off its path while its row still exists, so the delete starts from a
  // valid row and finds no datum.
  entry->SetName("[x]");
  const std::string strRenamed = wemstest::TextOf(SetUpTree());
  EXPECT_FALSE(Tree()->DeleteItem(pRow));
  EXPECT_TRUE(wemstest::TextOf(SetUpTree()) == strRenamed);
}

TEST_F(WE_MSTreeWidgetTest, AddingKeepsTheMarkersOfTheRowsThatStay) {
  Set("m_Match.Teams.[0].Zarns.Count.Value", "2");
  Tree()->Rebuild();
  const int iBefore = EntityNodes();
  ASSERT_TRUE(Add(QStringLiteral("m_Match.Teams.[0].Zarns")));
  // Just the new creature adds a node. The two that stay must keep theirs although their rows are
  // replaced by the rebuild.
  EXPECT_EQ(EntityNodes(), iBefore + 1);
  for (int i = 0; i < 3; ++i) {
    WE_MSTreeWidgetItem* pRow = Row(QStringLiteral("m_Match.Teams.[0].Zarns.[%1]").arg(i));
    ASSERT_NE(pRow, nullptr);
    ASSERT_NE(pRow->GetMarker(), nullptr);
    // The kept marker must name the new row as its delegate. Otherwise a later move or selection
    // would reach a row that was deleted.
    EXPECT_EQ(pRow->GetMarker()->GetDelegate(), pRow);
    EXPECT_EQ(WE_MSTreeWidgetItem::FindMarker(pRow->GetItemPath()), pRow->GetMarker());
  }
}

TEST_F(WE_MSTreeWidgetTest, SelectionByIdStopsAtRowsThatHaveOne) {
  Set("m_Match.Teams.Count.Value", "2");
  Set("m_Match.Teams.[0].ID.Value", "7");
  Set("m_Match.Teams.[1].ID.Value", "8");
  // The creature has the same id as the first team. Teams and creatures draw from different pools,
  // so the two numbers may meet.
  Set("m_Match.Teams.[1].Zarns.[0].ID.Value", "7");
  Set("m_Match.Teams.[1].Zarns.Count.Value", "1");
  Tree()->Rebuild();
  // An empty id selects nothing, and in particular not a row that has no id.
  EXPECT_FALSE(Tree()->SelectItemById(QString()));
  ASSERT_TRUE(Tree()->SelectItemById(QStringLiteral("8")));
  EXPECT_EQ(Tree()->currentItem(), Row(QStringLiteral("m_Match.Teams.[1]")));
  // The creature under team 8 is not searched: the first team is found.
  ASSERT_TRUE(Tree()->SelectItemById(QStringLiteral("7")));
  EXPECT_EQ(Tree()->currentItem(), Row(QStringLiteral("m_Match.Teams.[0]")));
  EXPECT_FALSE(Tree()->SelectItemById(QStringLiteral("99")));
  Set("m_Match.MissionName.Value", "AbC", QebScript::kToken_Text);
  // Selection by path does reach the creature that the search by id passes over, and it opens the
  // rows above it.
  EXPECT_TRUE(Tree()->SelectItemByPath(QStringLiteral("m_Match.Teams.[1].Zarns.[0]")));
  EXPECT_TRUE(Row(QStringLiteral("m_Match.Teams.[1].Zarns"))->isExpanded());
  // Paths are compared with their case, so m_match does not find m_Match.
  EXPECT_FALSE(Tree()->SelectItemByPath(QStringLiteral("m_match.teams.[1]")));
  EXPECT_FALSE(Tree()->SelectItemByPath(QString()));
}

TEST_F(WE_MSTreeWidgetTest, EditedNamesShowInEveryRow) {
  Set("m_Match.Teams.Count.Value", "2");
  Set("m_Match.Teams.[1].Zarns.Count.Value", "1");
  Tree()->Rebuild();
  Set("m_Match.Teams.[1].m_Title.Content.Value", "Greens", QebScript::kToken_Text);
  Set("m_Match.Teams.[1].Zarns.[0].m_Title.Content.Value", "Bob", QebScript::kToken_Text);
  // There is no rebuild here: the rows stay, and their texts are read again from the set-up.
  PropertiesChanged();
  EXPECT_EQ(Row(QStringLiteral("m_Match.Teams.[1]"))->text(0), QStringLiteral("Greens"));
  EXPECT_EQ(Row(QStringLiteral("m_Match.Teams.[1].Zarns.[0]"))->text(0), QStringLiteral("Bob"));
  // The current row reaches the sheet.
  QList<WE_MSTreeWidgetItem*> changed;
  // The listener ends the connection when it is destroyed. It is declared after the list the
  // lambda fills, so it goes first and the lambda cannot run on a dead list.
  QObject listener;
  QObject::connect(Tree(), &WE_MSTreeWidget::signal_item_changed, &listener,
                   [&changed](WE_MSTreeWidgetItem* p) { changed.append(p); });
  Tree()->setCurrentItem(Row(QStringLiteral("m_Match.Teams.[1]")));
  // The row is already current, so setCurrentItem alone would not signal again. EmitCurrentItem
  // repeats the signal, which is why the row is expected twice.
  Tree()->EmitCurrentItem();
  EXPECT_EQ(changed, (QList<WE_MSTreeWidgetItem*>{Row(QStringLiteral("m_Match.Teams.[1]")), Row(QStringLiteral("m_Match.Teams.[1]"))}));
  EXPECT_EQ(Sheet()->GetCurrentItem(), Row(QStringLiteral("m_Match.Teams.[1]")));
}

// Adds, deletes and rebuilds in a random order on every list of the
// metadata: after each step the counts, rows, slot names and id pools agree.
TEST_F(WE_MSTreeWidgetTest, RandomAddsAndDeletesKeepCountsSlotsAndIdsInStep) {
  // The seed is fixed, so a failure comes back with the same steps. The standard lays down this
  // generator's output.
  std::mt19937 random(20270101u);
  std::vector<QString> lists;
  Tree()->Rebuild();
  // The lambda calls itself, which needs a named std::function.
  std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* p) {
    const auto* pItem = static_cast<WE_MSTreeWidgetItem*>(p);
    // Lists inside a team come and go with it, so they are left out here.
    if (pItem->IsList() && !pItem->GetItemPath().contains(QStringLiteral("Teams.["))) lists.push_back(pItem->GetItemPath());
    for (int i = 0; i < p->childCount(); ++i) collect(p->child(i));
  };
  for (int i = 0; i < Tree()->topLevelItemCount(); ++i) collect(Tree()->topLevelItem(i));
  // One such list is added by hand. When the first team is deleted the next one moves into slot 0,
  // so this path then names another team's creatures, or nothing once no team is left.
  lists.push_back(QStringLiteral("m_Match.Teams.[0].Zarns"));
  ASSERT_GE(lists.size(), 8u);
  // Compares the rows, the set-up and the id pools for one list. A fatal failure in here leaves
  // just the lambda, so the loop below has to ask for it.
  const auto check = [&](const QString& listPath, const char* pszStep) {
    SCOPED_TRACE(listPath.toStdString() + " after " + pszStep);
    WE_MSTreeWidgetItem* pList = Row(listPath);
    if (!pList) return;
    EXPECT_EQ(pList->childCount(), pList->GetEntryCount());
    EXPECT_LE(static_cast<uint32_t>(pList->GetEntryCount()), pList->GetDefinition()->ListMaxSize);
    const Datum* pData = SetUpTree()->Find(listPath.toLatin1().constData());
    ASSERT_NE(pData, nullptr);
    // Counts the bracketed children alone. The nth slot met must be called [n], so a gap, a
    // duplicate or a wrong order fails.
    int iSlot = 0;
    for (uint32_t i = 0; i < pData->GetChildCount(); ++i) {
      const char* pszName = pData->GetChild(i)->GetNameText();
      if (pszName[0] != '[') continue;
      EXPECT_EQ(std::string(pszName), "[" + std::to_string(iSlot++) + "]");
    }
    // Every used entry's id is held by its pool, and no two share one.
    std::set<int> ids;
    for (int i = 0; i < pList->childCount(); ++i) {
      auto* pEntry = static_cast<WE_MSTreeWidgetItem*>(pList->child(i));
      if (!pEntry->GetIdPool()) continue;
      const int iId = pEntry->GetID();
      EXPECT_GT(iId, 0);
      EXPECT_TRUE(pEntry->GetIdPool()->IsUsed(static_cast<uint32_t>(iId)));
      // Inserting into the set reports false for a number already there, which catches two entries
      // with one id.
      EXPECT_TRUE(ids.insert(iId).second) << iId;
    }
  };
  for (int step = 0; step < 160; ++step) {
    const QString listPath = lists[random() % lists.size()];
    WE_MSTreeWidgetItem* pList = Row(listPath);
    if (!pList) continue;  // the creatures' team was deleted
    const int iCount = pList->GetEntryCount();
    // Draws 0 and 1 add, 2 and 3 delete, 4 rebuilds. A delete drawn for an empty list becomes a
    // rebuild.
    const uint32_t uDraw = random() % 5;
    if (uDraw < 2) {
      // Asked before the add, which rebuilds the rows (pList among them).
      const bool bCanAdd = WE_MSTreeWidget::CanAddItem(pList);
      EXPECT_EQ(Add(listPath), bCanAdd);
      // A refused add leaves the count alone: a list at 12 of 12 stays at 12, one at 5 goes to 6.
      // The row is looked up by path, since the earlier pointer may be dead by now.
      EXPECT_EQ(Row(listPath)->GetEntryCount(), std::min<int>(iCount + 1, Row(listPath)->GetDefinition()->ListMaxSize));
      check(listPath, "add");
    } else if (uDraw < 4 && iCount > 0) {
      // The branch is entered only with a count above 0, so the modulo never divides by zero and
      // the index stays below the number of rows.
      ASSERT_TRUE(Tree()->DeleteItem(pList->child(static_cast<int>(random() % iCount))));
      EXPECT_EQ(Row(listPath)->GetEntryCount(), iCount - 1);
      check(listPath, "delete");
    } else {
      Tree()->Rebuild();
      check(listPath, "rebuild");
    }
    // Stops at the first step that broke the set-up, as the later ones would only repeat its
    // failure.
    if (HasFatalFailure()) return;
  }
}

}  // namespace

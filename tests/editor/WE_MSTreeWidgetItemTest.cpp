// The match-spec tree's items: their paths and names from the definitions,
// entry counts, init values, ids from the event system's pools, and the
// marker nodes that stand for set-up objects in the world's scene graph.
#include <gtest/gtest.h>

#include <memory>

#include "tests/editor/WE_MSPaneFixture.h"

namespace {

using QebScript::Datum;
using Use = WE_MSTreeWidgetItem::Use;

class WE_MSTreeWidgetItemTest : public wetest::MSPaneFixture {
 protected:
  // The text names this fixture's own run, apart from that of the tree widget's tests.
  WE_MSTreeWidgetItemTest() : MSPaneFixture("we_mstreeitem") {}
  // Builds an item outside the tree widget. The definition is named by a path with slashes, and an
  // index of -1 marks a row that is no list entry. A parent item deletes the children it still
  // has, so a test must declare the parent before the child: the child is then destroyed first and
  // takes itself out of the parent.
  std::unique_ptr<WE_MSTreeWidgetItem> Make(QTreeWidgetItem* pParent, const char* pszDef, int index) {
    const WE_MSItemDef* pDef = Def(pszDef);
    EXPECT_NE(pDef, nullptr) << pszDef;
    return std::make_unique<WE_MSTreeWidgetItem>(pParent, pDef, index);
  }
};

TEST_F(WE_MSTreeWidgetItemTest, TemplatesResolveToTheIndexAndTheParentsIndex) {
  WE_MSItemDef list(QStringLiteral("outer"), QString(), QStringLiteral("Outer %index%"), QString(),
                    QStringLiteral("m_Match.Teams.[%index%]"), QString(), {}, 0, {});
  auto* pEntryDef = new WE_MSItemDef(QStringLiteral("inner"), QString(), QStringLiteral("Entry %index% of %index%"),
                                     QString(), QStringLiteral("Zarns.[%index%].p%parent%"), QString(), {}, 0, {});
  ASSERT_TRUE(list.AddChild(pEntryDef));
  WE_MSTreeWidgetItem outer(nullptr, &list, 1);
  // Paths take the index as it is, names take it plus one: index 2 under a parent of index 1 gives
  // Zarns.[2].p1 in the path but Entry 3 in the name. A placeholder is replaced wherever it
  // occurs, and the entry's path is appended to its parent's with a dot.
  WE_MSTreeWidgetItem entry(&outer, pEntryDef, 2);
  EXPECT_EQ(outer.GetItemPath(), QStringLiteral("m_Match.Teams.[1]"));
  EXPECT_EQ(entry.GetItemPath(), QStringLiteral("m_Match.Teams.[1].Zarns.[2].p1"));
  EXPECT_EQ(entry.text(0), QStringLiteral("Entry 3 of 3"));
  // An item that is no entry keeps its templates: its paths find nothing.
  WE_MSTreeWidgetItem loose(nullptr, pEntryDef, -1);
  EXPECT_EQ(loose.GetItemPath(), QStringLiteral("Zarns.[%index%].p%parent%"));
  EXPECT_EQ(loose.text(0), QStringLiteral("Entry %index% of %index%"));
}

TEST_F(WE_MSTreeWidgetItemTest, NamesComeFromTheSetUpOrTheDefinition) {
  Set("m_Match.Teams.Count.Value", "4");
  // The count has to be set before the item is made, since the text is filled in while it is
  // constructed: 4 used out of the 6 the definition allows.
  auto pTeams = Make(nullptr, "teams", -1);
  EXPECT_EQ(pTeams->text(0), QStringLiteral("Teams (4/6)"));
  EXPECT_EQ(pTeams->GetSizePaths(), QStringList{QStringLiteral("m_Match.Teams.Count.Value")});
  Set("m_Match.Teams.[0].m_Title.Content.Value", "Reds", QebScript::kToken_Text);
  auto pTeam = Make(pTeams.get(), "teams/team", 0);
  EXPECT_EQ(pTeam->text(0), QStringLiteral("Reds"));
  // An empty name shows the definition's text, a missing one asks for removal.
  Set("m_Match.Teams.[0].m_Title.Content.Value", "", QebScript::kToken_Text);
  pTeam->UpdateText();
  EXPECT_EQ(pTeam->text(0), QStringLiteral("Team 1"));
  // Index 40 lies beyond the six team slots, so the name path finds no datum, which differs from
  // finding an empty one.
  auto pBeyond = Make(pTeams.get(), "teams/team", 40);
  EXPECT_EQ(pBeyond->text(0), QStringLiteral("- remove me -"));
  // Without a name path the first text stays.
  auto pVehicles = Make(nullptr, "vehicles", -1);
  // The text was made while the count was 0. It still reads 0 after UpdateText, though the set-up
  // now says 3.
  Set("m_Match.Vehicles.Count.Value", "3");
  pVehicles->UpdateText();
  EXPECT_EQ(pVehicles->text(0), QStringLiteral("Vehicles (0/12)"));
}

TEST_F(WE_MSTreeWidgetItemTest, EntryCountsAreCappedAtTheListsMaximum) {
  auto pTeams = Make(nullptr, "teams", -1);
  // Asking for 9 succeeds but stores 6, the list's maximum. The result tells whether a count was
  // written, not whether it was the one asked for.
  EXPECT_TRUE(pTeams->SetEntryCount(9));
  EXPECT_EQ(At("m_Match.Teams.Count.Value"), "6");
  // The kind of the token matters as well as its text, because the count is saved as an unsigned
  // number.
  EXPECT_EQ(SetUpTree()->Find("m_Match.Teams.Count.Value")->GetValue().GetType(), QebScript::kToken_Unsigned);
  EXPECT_EQ(pTeams->GetEntryCount(), 6);
  auto pMatch = Make(nullptr, "match", -1);
  // The match row is no list: there is no count to write, and reading one gives 0.
  EXPECT_FALSE(pMatch->SetEntryCount(2));
  EXPECT_EQ(pMatch->GetEntryCount(), 0);
  // Size paths without a maximum count nothing; a missing count is false.
  WE_MSItemDef unbounded(QStringLiteral("unbounded"), QString(), QStringLiteral("U"), QString(),
                         QStringLiteral("m_Match.Teams"), QString(), {QStringLiteral("Count.Value")}, 0, {});
  WE_MSTreeWidgetItem item(nullptr, &unbounded, -1);
  // The count path exists and holds the 6 written above, but a maximum of 0 caps what is read to
  // 0.
  EXPECT_EQ(item.GetEntryCount(), 0);
  WE_MSItemDef missing(QStringLiteral("missing"), QString(), QStringLiteral("M"), QString(),
                       QStringLiteral("m_Match.NoSuchList"), QString(), {QStringLiteral("Count.Value")}, 4, {});
  WE_MSTreeWidgetItem lost(nullptr, &missing, -1);
  // Here the maximum of 4 is fine but m_Match.NoSuchList.Count.Value is not in the set-up, and
  // SetEntryCount does not create it.
  EXPECT_FALSE(lost.SetEntryCount(1));
  EXPECT_EQ(lost.GetEntryCount(), 0);
}

TEST_F(WE_MSTreeWidgetItemTest, InitValuesAreWrittenWithTheirKind) {
  auto pMines = Make(nullptr, "mines", -1);
  // The opposite value is put in first, so that the true found below can only come from
  // ApplyInitValues.
  Set("m_Match.Mines.[3].PlaceOnGround.Value", "false", QebScript::kToken_Ident);
  auto pMine = Make(pMines.get(), "mines/placed_mine", 3);
  pMine->ApplyInitValues();
  EXPECT_EQ(At("m_Match.Mines.[3].PlaceOnGround.Value"), "true");
  EXPECT_EQ(SetUpTree()->Find("m_Match.Mines.[3].PlaceOnGround.Value")->GetValue().GetType(), QebScript::kToken_Ident);
}

// One row of the marker table: the definitions of the list and of its entry, then what the marker
// must show. An id type of 0 means the kind has no ids and its pool must be null.
struct MarkerCase {
  const char* pszList;
  const char* pszDef;
  const char* pszLabel;
  const char* pszModel;
  WS_Colour colour;
  uint16_t uIdType;
};

TEST_F(WE_MSTreeWidgetItemTest, EachKindOfPlacedObjectHasItsMarker) {
  // Creatures have no colour of their own, so theirs is compared with that of a freshly made node
  // instead of fixed numbers.
  const WS_Colour kDefault = WS_RSGNodeEntity().GetColour();
  const MarkerCase cases[] = {
      {"teams/team/team_zarns", "teams/team/team_zarns/team_zarn", "Zarn", "Zarn", kDefault, ES_Types::GAME_ZARN},
      {"vehicles", "vehicles/vehicle", "Vehicle", "Tank", {1, 0, 0, 1}, 0},
      {"mines", "mines/placed_mine", "Mine", "IO_Mine_01", {0, 0.87f, 0, 1}, ES_Types::GAME_MINE},
      {"oil_barrels", "oil_barrels/placed_oil_barrel", "Oil Barrel", "OilBarrel", {0, 0.67f, 0, 1}, ES_Types::GAME_BARREL},
      {"crates", "crates/placed_crate", "Crate", "WeaponCrate", {1, 1, 1, 1}, ES_Types::GAME_CRATE},
      {"sentry_guns", "sentry_guns/placed_sentry_gun", "Sentry Gun", "SentryGun", {1, 1, 1, 1}, 0},
      {"electromagnets", "electromagnets/placed_electromagnet", "Electromagnet", "Electromagnet", {1, 1, 1, 1}, 0},
  };
  auto pTeams = Make(nullptr, "teams", -1);
  auto pTeam = Make(pTeams.get(), "teams/team", 0);
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.pszDef);
    // The creature list needs a team as its parent, because its path continues the team's:
    // m_Match.Teams.[0].Zarns. The other lists stand at the top level.
    auto pList = std::string(c.pszList).find("team_zarns") != std::string::npos ? Make(pTeam.get(), c.pszList, -1)
                                                                               : Make(nullptr, c.pszList, -1);
    const std::string strPosition = pList->GetItemPath().toStdString() + ".[0].Position.Value";
    // The place must be in the set-up before the item is made, since the marker is put there
    // during construction. X is a real and Y a signed number, to show that both kinds are read.
    Set(strPosition + ".X", "120.5", QebScript::kToken_Real);
    Set(strPosition + ".Y", "-40", QebScript::kToken_Signed);
    auto pItem = Make(pList.get(), c.pszDef, 0);
    WS_RSGNodeEntity* pMarker = pItem->GetMarker();
    ASSERT_NE(pMarker, nullptr);
    EXPECT_EQ(pMarker->GetStringIdentifier(), pItem->GetItemPath().toStdString());
    EXPECT_STREQ(pMarker->GetName(), c.pszLabel);
    EXPECT_EQ(pMarker->GetFilename(), c.pszModel);
    EXPECT_FLOAT_EQ(pMarker->GetColour().r, c.colour.r);
    EXPECT_FLOAT_EQ(pMarker->GetColour().g, c.colour.g);
    EXPECT_FLOAT_EQ(pMarker->GetColour().b, c.colour.b);
    EXPECT_FLOAT_EQ(pMarker->GetColour().a, c.colour.a);
    // The item is the marker's delegate, which is how moving or selecting the node reaches the
    // item.
    EXPECT_EQ(pMarker->GetDelegate(), pItem.get());
    EXPECT_FLOAT_EQ(pMarker->GetX(), 120.5f);
    EXPECT_FLOAT_EQ(pMarker->GetY(), -40.0f);
    // Placing the marker writes nothing back.
    EXPECT_EQ(At(strPosition + ".Y"), "-40");
    EXPECT_EQ(pItem->GetIdPool(), c.uIdType ? Pool(c.uIdType) : nullptr);
    // Destroying the item removes its marker from the graph. The next case relies on this, as it
    // starts counting from an empty graph.
    pItem.reset();
    EXPECT_EQ(EntityNodes(), 0);
  }
  // A team has an id but no marker; a creature of another kind a bare marker.
  EXPECT_EQ(pTeam->GetMarker(), nullptr);
  EXPECT_EQ(pTeam->GetIdPool(), Pool(ES_Types::GAME_TEAM));
  // The definition has the creature's name but another kind, Robot. Such an item still gets a
  // node, without label, model or id pool.
  WE_MSItemDef other(QStringLiteral("team_zarn"), QStringLiteral("Robot"), QStringLiteral("Robot %index%"), QString(),
                     QStringLiteral("Zarns.[%index%]"), QString(), {}, 0, {});
  auto pZarns = Make(pTeam.get(), "teams/team/team_zarns", -1);
  WE_MSTreeWidgetItem robot(pZarns.get(), &other, 0);
  ASSERT_NE(robot.GetMarker(), nullptr);
  EXPECT_STREQ(robot.GetMarker()->GetName(), "");
  EXPECT_EQ(robot.GetMarker()->GetFilename(), "");
  EXPECT_FLOAT_EQ(robot.GetMarker()->GetColour().a, kDefault.a);
  EXPECT_EQ(robot.GetIdPool(), nullptr);
}

TEST_F(WE_MSTreeWidgetItemTest, TwoItemsOfOnePathShareOneMarker) {
  auto pVehicles = Make(nullptr, "vehicles", -1);
  auto pFirst = Make(pVehicles.get(), "vehicles/vehicle", 1);
  auto pSecond = Make(pVehicles.get(), "vehicles/vehicle", 1);
  // The second item finds the node already standing for its path and takes it over instead of
  // making another.
  EXPECT_EQ(pFirst->GetMarker(), pSecond->GetMarker());
  EXPECT_EQ(EntityNodes(), 1);
  // A temporary item makes none and leaves the row's marker alone.
  {
    WE_MSTreeWidgetItem temporary(pVehicles.get(), Def("vehicles/vehicle"), 1, Use::kTemporary);
    EXPECT_EQ(temporary.GetMarker(), nullptr);
  }
  EXPECT_EQ(EntityNodes(), 1);
  // The delegate is the item made last, and the temporary item's life and death have not changed
  // that.
  EXPECT_EQ(pSecond->GetMarker()->GetDelegate(), pSecond.get());
}

TEST_F(WE_MSTreeWidgetItemTest, IdsAreTakenFromTheirPoolOrReservedInIt) {
  auto pMines = Make(nullptr, "mines", -1);
  // With 1 taken beforehand, the next free id is 2, which tells an id drawn from the pool from a
  // fixed first value.
  Pool(ES_Types::GAME_MINE)->ReserveUniqueID(1);
  Set("m_Match.Mines.[0].ID.Value", "0");
  // An id of 0 means none yet: the constructor draws one from the pool and writes it to the set-up
  // as an unsigned number.
  auto pFirst = Make(pMines.get(), "mines/placed_mine", 0);
  EXPECT_EQ(At("m_Match.Mines.[0].ID.Value"), "2");
  EXPECT_EQ(SetUpTree()->Find("m_Match.Mines.[0].ID.Value")->GetValue().GetType(), QebScript::kToken_Unsigned);
  EXPECT_EQ(pFirst->GetID(), 2);
  Set("m_Match.Mines.[1].ID.Value", "9");
  // An id already in the set-up is kept and marked as used in the pool, so that a later draw
  // cannot hand out 9 again.
  auto pSecond = Make(pMines.get(), "mines/placed_mine", 1);
  EXPECT_TRUE(Pool(ES_Types::GAME_MINE)->IsUsed(9));
  EXPECT_EQ(At("m_Match.Mines.[1].ID.Value"), "9");
  // Released ids go back; a missing or broken id frees nothing.
  pSecond->ReleaseID();
  EXPECT_FALSE(Pool(ES_Types::GAME_MINE)->IsUsed(9));
  // The id is reserved again by hand, so that a wrong release in the next steps would show.
  Pool(ES_Types::GAME_MINE)->ReserveUniqueID(9);
  SetUpTree()->Find("m_Match.Mines.[1].ID")->RemoveChild("Value");
  pSecond->ReleaseID();
  // A negative id must not be taken for a pool number. The 2 this item drew earlier therefore
  // stays used.
  Set("m_Match.Mines.[0].ID.Value", "-1", QebScript::kToken_Signed);
  pFirst->ReleaseID();
  EXPECT_TRUE(Pool(ES_Types::GAME_MINE)->IsUsed(9));
  EXPECT_TRUE(Pool(ES_Types::GAME_MINE)->IsUsed(2));
  EXPECT_TRUE(Pool(ES_Types::GAME_MINE)->IsUsed(1));
  // An item kind without ids leaves every pool alone.
  auto pVehicles = Make(nullptr, "vehicles", -1);
  auto pVehicle = Make(pVehicles.get(), "vehicles/vehicle", 0);
  pVehicle->ReleaseID();
  EXPECT_EQ(pVehicle->GetIdPool(), nullptr);
}

TEST_F(WE_MSTreeWidgetItemTest, AMovedMarkerWritesItsPlaceAndShowsTheItem) {
  Set("m_Match.Vehicles.Count.Value", "2");
  // These rows belong to the tree widget, unlike the loose items of the other tests, so that the
  // sheet and the selection can follow the marker.
  Tree()->Rebuild();
  WE_MSTreeWidgetItem* pRow = Row(QStringLiteral("m_Match.Vehicles.[1]"));
  ASSERT_NE(pRow, nullptr);
  ASSERT_NE(pRow->GetMarker(), nullptr);
  // Both numbers are exact as floats, so their texts with six decimals can be compared literally.
  pRow->GetMarker()->SetPosition2D(10.25f, 300.5f);
  EXPECT_EQ(At("m_Match.Vehicles.[1].Position.Value.X"), "10.250000");
  EXPECT_EQ(At("m_Match.Vehicles.[1].Position.Value.Y"), "300.500000");
  EXPECT_EQ(SetUpTree()->Find("m_Match.Vehicles.[1].Position.Value.X")->GetValue().GetType(), QebScript::kToken_Real);
  EXPECT_EQ(Sheet()->GetCurrentItem(), pRow);
  // Selected in the 3-D view: the sheet shows it and the tree selects it.
  Sheet()->Populate(nullptr);
  WE_MSTreeWidgetItem* pOther = Row(QStringLiteral("m_Match.Vehicles.[0]"));
  ASSERT_NE(pOther, nullptr);
  // The sheet was emptied before, so what it shows afterwards can only come from this call.
  pOther->OnEntitySelected();
  EXPECT_EQ(Tree()->currentItem(), pOther);
  EXPECT_EQ(Sheet()->GetCurrentItem(), pOther);
  EXPECT_TRUE(pOther->parent()->isExpanded());
}

TEST_F(WE_MSTreeWidgetItemTest, AMarkerDeletedElsewhereIsNeverReachedAgain) {
  auto pVehicles = Make(nullptr, "vehicles", -1);
  auto pVehicle = Make(pVehicles.get(), "vehicles/vehicle", 0);
  ASSERT_NE(pVehicle->GetMarker(), nullptr);
  // The node is deleted through the graph, behind the item's back. GetMarker must then answer null
  // instead of a pointer to the dead node.
  Graph()->DeleteNode(pVehicle->GetMarker()->GetID().Index);
  EXPECT_EQ(pVehicle->GetMarker(), nullptr);
  const std::string strBefore = At("m_Match.Vehicles.[0].Position.Value.X");
  // A late move report for an item without a marker must leave the set-up as it was.
  pVehicle->OnEntityMoved(1.0f, 2.0f);
  EXPECT_EQ(At("m_Match.Vehicles.[0].Position.Value.X"), strBefore);
  // A node of the same index made later is not the item's to remove.
  WS_SGNodeBase* pNew = Graph()->CreateNode(WS_TYPE_NODE_ENTITY, XID(), XID(), true, true);
  ASSERT_NE(pNew, nullptr);
  // The destructor removes the item's own marker. If it went by the remembered index alone it
  // would delete the new node, and the count below would be 0.
  pVehicle.reset();
  EXPECT_EQ(EntityNodes(), 1);
}

}  // namespace

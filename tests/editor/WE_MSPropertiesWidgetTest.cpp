// The match-spec property sheet: rows from the metadata's definitions of a
// tree row's item kind, filled from the set-up, and each edit written back
// as a script token of the definition's type, with dependent flags set
// before the sheet says it changed.
#include <gtest/gtest.h>

#include <QColor>
#include <QPointF>
#include <fstream>

#include "editor/propertybrowser/QtProperty.h"
#include "tests/editor/WE_MSPaneFixture.h"

namespace {

using QebScript::Datum;

// Definitions of the tests' own, over data the default set-up has.
const char* const kTestDefs = R"(PropertyViewDefs =
{
    vehicle =
    {
        PropertyDef = { NameText = "Hidden"; ValuePath = "Health.Value"; Type = "uint"; Hidden = true; }
        PropertyDef = { NameText = "Gone"; ValuePath = "NoSuch.Value"; Type = "int"; }
        PropertyDef = { NameText = "Health"; HelpText = "How much it takes."; ValuePath = "Health.Value"; Type = "uint"; }
        PropertyDef = { NameText = "Signed"; ValuePath = "MaxHealth.Value"; Type = "int"; }
        PropertyDef = { NameText = "Kind"; ValuePath = "VehicleID.Value"; Type = "enum"; PresetType = "VehicleKind"; }
        PropertyDef = { NameText = "Where"; ValuePath = "Position.Value"; Type = "vector2"; }
        PropertyDef = { NameText = "Id"; ValuePath = "ID.Value"; Type = "object_id"; ReadOnly = true; }
    }
    placed_mine =
    {
        PropertyDef = { NameText = "Id"; ValuePath = "ID.Value"; Type = "uint"; }
        PropertyDef = { NameText = "Dud"; ValuePath = "IsDud.Value"; Type = "bool"; DependsOnPath = "ID.Value"; }
        PropertyDef = { NameText = "Ground"; ValuePath = "PlaceOnGround.Value"; Type = "bool"; }
        PropertyDef = { NameText = "Mirror"; ValuePath = "Position.Value.X"; Type = "float"; DependsOnPath = "ID.Value"; }
    }
    match =
    {
        PropertyDef = { NameText = "Name"; ValuePath = "MissionName.Value"; Type = "string"; }
        PropertyDef = { NameText = "Colour3"; ValuePath = "AmbientColour.Value"; Type = "color3"; }
        PropertyDef = { NameText = "Colour4"; ValuePath = "AmbientColour.Value"; Type = "color4"; }
        PropertyDef = { NameText = "Time"; ValuePath = "InitialCameraAnimationTime.Value"; Type = "float"; }
        PropertyDef = { NameText = "Angle"; ValuePath = "InitialCameraAnimationTime.Value"; Type = "angle_radians"; }
        PropertyDef = { NameText = "Odd"; ValuePath = "MissionName.Value"; Type = "text"; }
        PropertyDef = { NameText = "NoPreset"; ValuePath = "MissionName.Value"; Type = "enum"; PresetType = "Nope"; }
        PropertyDef = { NameText = "Locked"; ValuePath = "MissionID.Value"; Type = "uint"; ReadOnly = true; }
    }
}
)";

// Swaps the shipped property definitions for kTestDefs and gives the set-up two vehicles and one
// mine, so tests can address Vehicles.[0], Vehicles.[1] and Mines.[0]. Tests fill the sheet from a
// tree row, change a row through its manager and then read the set-up itself, so a check covers
// the stored token and not just what is on show.
class WE_MSPropertiesWidgetTest : public wetest::MSPaneFixture {
 protected:
  WE_MSPropertiesWidgetTest() : MSPaneFixture("we_msprops") {
    // The base constructor has already copied and loaded the shipped file of this name, so the
    // text must be replaced first and the metadata loaded again. The stream is a temporary: it is
    // flushed and closed at the end of this statement, before LoadMetaData() reads the file.
    std::ofstream(m_Root / "UIData" / "system" / WE_MSLevelMetaData::kPropertiesFile) << kTestDefs;
    EXPECT_TRUE(WE_MSLevelMetaData::GetInstance()->LoadMetaData());
    Set("m_Match.Vehicles.Count.Value", "2");
    Set("m_Match.Mines.Count.Value", "1");
    // The counts must be set before this, because Row() finds only rows that the tree has built
    // from the set-up.
    Tree()->Rebuild();
    // m_Listener is the connection's context object. It goes with this class's members, before the
    // base destructor clears the tree, so the lambda can't run on a half-destroyed fixture.
    QObject::connect(Sheet(), &WE_MSPropertiesWidget::signal_property_modified, &m_Listener, [this] {
      ++m_iModified;
      m_DudAtSignal = At("m_Match.Mines.[0].IsDud.Value");
    });
  }
  // Gives the first row with that name, or null; tests also use it to reach the managers, which
  // are keyed by property.
  QtProperty* RowOf(const char* pszName) const {
    for (QtProperty* pRow : Sheet()->properties())
      if (pRow->propertyName() == QLatin1String(pszName)) return pRow;
    return nullptr;
  }
  QStringList RowNames() const {
    QStringList names;
    for (QtProperty* pRow : Sheet()->properties()) names.append(pRow->propertyName());
    return names;
  }
  // Sets the value through the variant manager, so the sheet's own change handling does the
  // writing. Setting the value a row already has is no change and writes nothing. A missing row
  // fails the test but leaves only this helper, not the test body.
  void Edit(const char* pszRow, const QVariant& value) {
    QtProperty* pRow = RowOf(pszRow);
    ASSERT_NE(pRow, nullptr) << pszRow;
    Sheet()->GetVariantManager().setValue(pRow, value);
  }
  QVariant Shown(const char* pszRow) const {
    QtProperty* pRow = RowOf(pszRow);
    return pRow ? Sheet()->GetVariantManager().value(pRow) : QVariant();
  }
  // The token kind is checked apart from the text, because At() can't tell an identifier 3 from an
  // unsigned 3. A missing path gives kToken_None.
  static uint32_t KindAt(const std::string& strPath) {
    const Datum* pDatum = SetUpTree()->Find(strPath.c_str());
    return pDatum ? pDatum->GetValue().GetType() : QebScript::kToken_None;
  }

  QObject m_Listener;
  int m_iModified = 0;
  // The mine's flag as it stood while the signal was being sent. Reading it after the edit could
  // not show whether it was set before or after the signal.
  std::string m_DudAtSignal;
};

TEST_F(WE_MSPropertiesWidgetTest, AnItemKindWithoutDefinitionsShowsNothing) {
  // The Vehicles row is in the tree, but kTestDefs defines nothing for its kind; the sheet then
  // holds no current item either.
  Sheet()->Populate(Row(QStringLiteral("m_Match.Vehicles")));
  EXPECT_TRUE(Sheet()->properties().isEmpty());
  EXPECT_EQ(Sheet()->GetCurrentItem(), nullptr);
  // Fills the sheet first, so that the null below has rows to clear.
  Sheet()->Populate(Row(QStringLiteral("m_Match.Vehicles.[0]")));
  EXPECT_FALSE(Sheet()->properties().isEmpty());
  Sheet()->Populate(nullptr);
  EXPECT_TRUE(Sheet()->properties().isEmpty());
  EXPECT_EQ(Sheet()->GetCurrentItem(), nullptr);
  // An item that goes leaves its rows on show, but they write nothing.
  Sheet()->Populate(Row(QStringLiteral("m_Match.Vehicles.[0]")));
  // Edit() needs the Health row to be there still, so this also proves that the rows outlive the
  // item. The 77 stays in the row and the set-up keeps its 0.
  Sheet()->ForgetItem(Row(QStringLiteral("m_Match.Vehicles.[0]")));
  Edit("Health", 77);
  EXPECT_EQ(At("m_Match.Vehicles.[0].Health.Value"), "0");
  EXPECT_EQ(m_iModified, 0);
}

TEST_F(WE_MSPropertiesWidgetTest, RowsKeepTheIndexOfTheirDefinition) {
  Sheet()->Populate(Row(QStringLiteral("m_Match.Vehicles.[1]")));
  EXPECT_EQ(RowNames(), (QStringList{"Health", "Signed", "Kind", "Where", "Id"}));
  QList<int> indexes;
  // A row without an entry in the map would give -1, which matches no expected index.
  for (QtProperty* pRow : Sheet()->properties()) indexes.append(Sheet()->GetPropertyDefIndexes().value(pRow, -1));
  // Indexes count every definition, including those that make no row: Hidden is 0 and Gone, whose
  // path doesn't exist, is 1, so Health starts at 2.
  EXPECT_EQ(indexes, (QList<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(RowOf("Health")->toolTip(), QStringLiteral("How much it takes."));
  EXPECT_EQ(Sheet()->GetVariantManager().attributeValue(RowOf("Id"), QStringLiteral("readOnly")).toBool(), true);
  EXPECT_EQ(Sheet()->GetVariantManager().attributeValue(RowOf("Health"), QStringLiteral("readOnly")).toBool(), false);
  // Unknown types and enums without a preset make no row either.
  Sheet()->Populate(Row(QStringLiteral("m_Match")));
  // Odd and NoPreset use the same path as Name, which does get a row, so it is their type and
  // preset that drop them and not the path.
  EXPECT_EQ(RowNames(), (QStringList{"Name", "Colour3", "Colour4", "Time", "Angle", "Locked"}));
}

// One edit and what it must leave behind: the row, the value given to it, then the path to read
// with the text and token kind expected there.
struct WriteCase {
  const char* pszRow;
  QVariant value;
  const char* pszPath;
  const char* pszText;
  uint32_t uKind;
};

TEST_F(WE_MSPropertiesWidgetTest, EachTypeIsWrittenAsItsToken) {
  // The unsigned row wraps a negative int to 32 bits: 4294967296 - 5 = 4294967291. A point is
  // stored as two reals with six decimals, so the same edit is listed twice, once for X and once
  // for Y.
  const WriteCase cases[] = {
      {"Health", -5, "m_Match.Vehicles.[1].Health.Value", "4294967291", QebScript::kToken_Unsigned},
      {"Health", 12, "m_Match.Vehicles.[1].Health.Value", "12", QebScript::kToken_Unsigned},
      {"Signed", -7, "m_Match.Vehicles.[1].MaxHealth.Value", "-7", QebScript::kToken_Signed},
      {"Where", QPointF(1.5, -2.25), "m_Match.Vehicles.[1].Position.Value.X", "1.500000", QebScript::kToken_Real},
      {"Where", QPointF(1.5, -2.25), "m_Match.Vehicles.[1].Position.Value.Y", "-2.250000", QebScript::kToken_Real},
  };
  Sheet()->Populate(Row(QStringLiteral("m_Match.Vehicles.[1]")));
  // Four of these five cases change a row and so do all three match cases, which makes the 7
  // signals counted below.
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.pszRow);
    Edit(c.pszRow, c.value);
    EXPECT_EQ(At(c.pszPath), c.pszText);
    EXPECT_EQ(KindAt(c.pszPath), c.uKind);
  }
  // Time and Angle share one path, so each case must be checked before the next edit: Time leaves
  // 2.500000 there, then Angle replaces it with 3.141593.
  const WriteCase matchCases[] = {
      {"Time", 2.5, "m_Match.InitialCameraAnimationTime.Value", "2.500000", QebScript::kToken_Real},
      {"Angle", 3.1415927, "m_Match.InitialCameraAnimationTime.Value", "3.141593", QebScript::kToken_Real},
      {"Name", QStringLiteral("Big Day"), "m_Match.MissionName.Value", "Big Day", QebScript::kToken_Text},
  };
  Sheet()->Populate(Row(QStringLiteral("m_Match")));
  for (const WriteCase& c : matchCases) {
    SCOPED_TRACE(c.pszRow);
    Edit(c.pszRow, c.value);
    EXPECT_EQ(At(c.pszPath), c.pszText);
    EXPECT_EQ(KindAt(c.pszPath), c.uKind);
  }
  // Radians are shown as they are stored.
  Sheet()->Populate(Row(QStringLiteral("m_Match")));
  // A conversion to degrees would give about 180 here.
  EXPECT_NEAR(Shown("Angle").toDouble(), 3.141593, 1e-6);
  // One signal per edit that changed a row (the point's second case did not).
  EXPECT_EQ(m_iModified, 7);
  // The bools: identifiers.
  Sheet()->Populate(Row(QStringLiteral("m_Match.Mines.[0]")));
  // The flag starts as true, so setting false is a real change and gets written.
  EXPECT_EQ(Shown("Ground").toBool(), true);
  Edit("Ground", false);
  EXPECT_EQ(At("m_Match.Mines.[0].PlaceOnGround.Value"), "false");
  EXPECT_EQ(KindAt("m_Match.Mines.[0].PlaceOnGround.Value"), QebScript::kToken_Ident);
}

TEST_F(WE_MSPropertiesWidgetTest, EnumsMatchAndWriteTheStoredValue) {
  Set("m_Match.Vehicles.[1].VehicleID.Value", "7");
  Sheet()->Populate(Row(QStringLiteral("m_Match.Vehicles.[1]")));
  // The enum manager works with option indexes, not stored values: the stored 7 belongs to the
  // option at index 6. The options come from the shipped preset file, which this fixture leaves as
  // it is.
  EXPECT_EQ(Sheet()->GetEnumManager().value(RowOf("Kind")), 6);
  EXPECT_EQ(Sheet()->GetEnumManager().enumNames(RowOf("Kind")).value(2), QStringLiteral("Mech"));
  // The set-up's own hex text matches no option: the first is shown.
  Sheet()->Populate(Row(QStringLiteral("m_Match.Vehicles.[0]")));
  EXPECT_EQ(Sheet()->GetEnumManager().value(RowOf("Kind")), 0);
  // Choosing index 2 stores that option's value, 3, and not the index. It is written as an
  // identifier.
  Sheet()->GetEnumManager().setValue(RowOf("Kind"), 2);
  EXPECT_EQ(At("m_Match.Vehicles.[0].VehicleID.Value"), "3");
  EXPECT_EQ(KindAt("m_Match.Vehicles.[0].VehicleID.Value"), QebScript::kToken_Ident);
}

TEST_F(WE_MSPropertiesWidgetTest, ColoursReadAndWriteAlphaOnlyWhereItIs) {
  Set("m_Match.AmbientColour.Value.Red", "10");
  Set("m_Match.AmbientColour.Value.Green", "20");
  Set("m_Match.AmbientColour.Value.Blue", "30");
  Set("m_Match.AmbientColour.Value.Alpha", "40");
  Sheet()->Populate(Row(QStringLiteral("m_Match")));
  EXPECT_EQ(Shown("Colour4").value<QColor>(), QColor(10, 20, 30, 40));
  // The three-part type also reads the alpha when the datum has one.
  EXPECT_EQ(Shown("Colour3").value<QColor>(), QColor(10, 20, 30, 40));
  Edit("Colour4", QColor(1, 2, 3, 4));
  EXPECT_EQ(At("m_Match.AmbientColour.Value.Red"), "1");
  EXPECT_EQ(At("m_Match.AmbientColour.Value.Alpha"), "4");
  EXPECT_EQ(KindAt("m_Match.AmbientColour.Value.Blue"), QebScript::kToken_Unsigned);
  // Without an alpha child: 255 read, and none written.
  SetUpTree()->Find("m_Match.AmbientColour.Value")->RemoveChild("Alpha");
  Sheet()->Populate(Row(QStringLiteral("m_Match")));
  // The 1, 2 and 3 are what the Colour4 edit left in the set-up; the sheet was filled again to
  // read them.
  EXPECT_EQ(Shown("Colour3").value<QColor>(), QColor(1, 2, 3, 255));
  // The alpha of 8 has no child to go to: the edit must drop it and not create one.
  Edit("Colour3", QColor(5, 6, 7, 8));
  EXPECT_EQ(At("m_Match.AmbientColour.Value.Green"), "6");
  EXPECT_EQ(SetUpTree()->Find("m_Match.AmbientColour.Value.Alpha"), nullptr);
}

TEST_F(WE_MSPropertiesWidgetTest, DependentBoolsAreSetBeforeTheSheetSaysItChanged) {
  // Starts the flag at false, so that the true seen at the signal can only come from the edit.
  Set("m_Match.Mines.[0].IsDud.Value", "false", QebScript::kToken_Ident);
  Sheet()->Populate(Row(QStringLiteral("m_Match.Mines.[0]")));
  // Taken before the edit, as Mirror depends on the same ID path as Dud.
  const std::string strMirror = At("m_Match.Mines.[0].Position.Value.X");
  Edit("Id", 42);
  // The dependent write sends no signal of its own.
  EXPECT_EQ(m_iModified, 1);
  EXPECT_EQ(m_DudAtSignal, "true");
  EXPECT_EQ(KindAt("m_Match.Mines.[0].IsDud.Value"), QebScript::kToken_Ident);
  // Only bools follow: the float that names the same path is left alone.
  EXPECT_EQ(At("m_Match.Mines.[0].Position.Value.X"), strMirror);
  // The row on show keeps its old flag until the next rebuild of the sheet.
  EXPECT_EQ(Shown("Dud").toBool(), false);
}

TEST_F(WE_MSPropertiesWidgetTest, ATextWithADoubleQuoteIsRefused) {
  Sheet()->Populate(Row(QStringLiteral("m_Match")));
  const std::string strBefore = At("m_Match.MissionName.Value");
  // Must exist before the edit to catch the line that it logs.
  wetest::LogLines log("WE_MSPropertiesWidget::itemChanged");
  Edit("Name", QStringLiteral("The \"Big\" Day"));
  EXPECT_EQ(At("m_Match.MissionName.Value"), strBefore);
  // The refused text doesn't stay on show: the row goes back to the stored name, and that step
  // sends no signal either.
  EXPECT_EQ(Shown("Name").toString().toStdString(), strBefore);
  EXPECT_EQ(m_iModified, 0);
  // Stops the test here if nothing was logged, since first() needs a list that isn't empty.
  ASSERT_EQ(log.m_Lines.size(), 1);
  EXPECT_TRUE(log.m_Lines.first().contains(QStringLiteral("double quote")));
  // The world still reads back.
  Json::Value member;
  // Reading back makes sense only with a member that was written, hence the assert.
  ASSERT_TRUE(WE_MSLevelData::GetInstance()->WriteToJson(member));
  EXPECT_TRUE(WE_MSLevelData::GetInstance()->ReadFromJson(member));
}

TEST_F(WE_MSPropertiesWidgetTest, TheRowsStayWhileTheTreeRebuilds) {
  WE_MSTreeWidgetItem* pVehicle = Row(QStringLiteral("m_Match.Vehicles.[1]"));
  // Populate() isn't called here: selecting the row in the tree is what fills the sheet.
  Tree()->setCurrentItem(pVehicle);
  ASSERT_EQ(Sheet()->GetCurrentItem(), pVehicle);
  const QStringList rows = RowNames();
  Tree()->Rebuild();
  EXPECT_EQ(RowNames(), rows);
  // The row is looked up again by its path, as a rebuild may replace the row objects and pVehicle
  // may no longer be valid.
  EXPECT_EQ(Sheet()->GetCurrentItem(), Row(QStringLiteral("m_Match.Vehicles.[1]")));
  // Outside a rebuild the next row is shown.
  Tree()->setCurrentItem(Row(QStringLiteral("m_Match")));
  EXPECT_EQ(RowNames().first(), QStringLiteral("Name"));
  // Edited names reach the tree through the window's connection.
  Edit("Name", QStringLiteral("Renamed"));
  // Row() searches by item path, so it still finds the row after its label has changed.
  EXPECT_EQ(Row(QStringLiteral("m_Match"))->text(0), QStringLiteral("Renamed"));
  EXPECT_TRUE(m_Host.pWindow->IsWorldModified());
}

}  // namespace

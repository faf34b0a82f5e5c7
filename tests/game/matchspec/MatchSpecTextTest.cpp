/*
 * Checks the text form of the match record: ToDatum writes it as a tree of named nodes, FromDatum
 * reads such a tree back, and DebugRepair fills what is still unset and lists what it cannot fill.
 * The tests cover the exact layout, a full round trip, the conversion of older camera texts,
 * damaged or partial trees, and a match file from disk. FromDatum writes into the current record
 * and keeps values the tree does not mention, so the reading tests open a fresh record first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MatchSpecTestSupport.h"
#include "SchemeTestSupport.h"
#include "game/equipment/EquipEnum.h"
#include "game/matchspec/MatchSpec.h"
#include "game/matchspec/MatchSpecDebug.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "qeb/xbase/XString.h"

using namespace matchspec_test;
using QebScript::Datum;

namespace {

// Splits at CR LF pairs and drops the pairs. A final break adds no empty line, and a last piece
// without a break is kept: "a\r\nb\r\n" gives "a" and "b", as the start index then equals the
// length and ends the loop.
std::vector<std::string> Lines(const XString& text) {
  std::vector<std::string> lines;
  std::string all(text.c_str());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find("\r\n", start);
    if (end == std::string::npos) end = all.size();
    lines.push_back(all.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Equal names, values (with their types) and children, in order.
bool SameTree(const Datum* a, const Datum* b) {
  if (std::strcmp(a->GetNameText(), b->GetNameText()) != 0) return false;
  if (std::strcmp(a->GetValueText(), b->GetValueText()) != 0) return false;
  // Equal text is not enough, as a number and a string can read the same while being different
  // values.
  if (a->GetValue().GetType() != b->GetValue().GetType()) return false;
  if (a->GetChildCount() != b->GetChildCount()) return false;
  // Children are compared by position, so the same fields in another order count as a different
  // tree. The equal counts checked above keep the index valid for both sides.
  for (uint32_t i = 0; i < a->GetChildCount(); ++i)
    if (!SameTree(a->GetChild(i), b->GetChild(i))) return false;
  return true;
}

// The parser takes a begin and an end pointer; the end is the position of the terminating null,
// which is thus left out of the parsed text.
QebPtr<Datum> Parse(const char* pszText) {
  return Datum::Parse("test", pszText, pszText + std::strlen(pszText));
}

// A repaired match set-up with the version the set-up code stores.
void RepairedVersion125() {
  // The version goes in before the repair, which keeps fields that already have a value. Setting
  // it afterwards would be a second write and would be reported as a failure.
  OpenFresh();
  MatchSpec::SetMatchSpecVersion(125);
  QebPtr<Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
}

}  // namespace

// Pins the written layout line by line: four spaces per level, the type name as the node's value,
// and the data in a "Value" child. A colour is a nested block of four channels, an enumeration an
// eight-digit hexadecimal number.
TEST(MatchSpecText, ToDatumBeginsAsDocumented) {
  RepairedVersion125();
  QebPtr<Datum> pTree;
  MatchSpec::ToDatum(pTree);
  ASSERT_TRUE(pTree);
  // Keep the first three fields so the text stays short.
  Datum* pMatch = pTree->FindChild("m_Match");
  ASSERT_NE(pMatch, nullptr);
  while (pMatch->GetChildCount() > 3) pMatch->RemoveChild(static_cast<int>(pMatch->GetChildCount() - 1));
  // Trimming changed only the tree, so the record itself still has its full set of fields.
  const std::vector<std::string> lines = Lines(pTree->ToText());
  const std::vector<std::string> expected = {
      "g_Ms = MatchSpec",
      "{",
      "    m_Match = Match",
      "    {",
      "        MatchSpecVersion = int32",
      "        {",
      "            Value = 125;",
      "        }",
      "        AmbientColour = XColor4ub",
      "        {",
      "            Value =",
      "            {",
      "                Red = 5;",
      "                Green = 5;",
      "                Blue = 5;",
      "                Alpha = 255;",
      "            }",
      "        }",
      "        Exec = eMatchExec",
      "        {",
      "            Value = 0x00000000;",
      "        }",
  };
  // The text continues past the expected lines with the closing braces of the outer nodes, hence
  // "at least". The assertion also keeps the loop below from indexing past a text that came out
  // too short.
  ASSERT_GE(lines.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

TEST(MatchSpecText, EncodingsOfEnumerationsGuidsAndUnsetFields) {
  OpenFresh();
  MatchSpec::SetWaterRiseSetting(static_cast<eWaterRiseRate>(3));
  MatchSpec::SetMatchLogicGuid(GUID{0x4644A97A, 0xB7C4, 0x4673, {0xAE, 0x18, 0x59, 0x72, 0x4A, 0x61, 0xF3, 0x82}});
  QebPtr<Datum> pTree;
  MatchSpec::ToDatum(pTree);
  ASSERT_TRUE(pTree);
  EXPECT_STREQ(pTree->Find("m_Match.WaterRiseSetting.Value")->GetValueText(), "0x00000003");
  // The last eight bytes stand together as AE1859724A61F382, without the dash that the usual GUID
  // notation puts after the second of them. A reader of this format must not expect that dash.
  EXPECT_STREQ(pTree->Find("m_Match.MatchLogicGuid.Value")->GetValueText(), "{4644A97A-B7C4-4673-AE1859724A61F382}");
  // A field without a value has a node but no "Value".
  ASSERT_NE(pTree->Find("m_Match.TurnTimeSecs"), nullptr);
  EXPECT_EQ(pTree->Find("m_Match.TurnTimeSecs.Value"), nullptr);
  // Arrays are lists of their whole capacity.
  EXPECT_STREQ(pTree->Find("m_Match.Teams")->GetValueText(), "List");
  // No team count was set here, yet the sixth team has a node: writing goes by capacity, not by
  // count.
  EXPECT_STREQ(pTree->Find("m_Match.Teams.[5]")->GetValueText(), "MatchTeam");
  EXPECT_NE(pTree->Find("m_Match.Alliances.[0].Teams.[5]"), nullptr);
  // The obsolete text slots never appear.
  EXPECT_EQ(pTree->Find("m_Match.InitialCameraZoom")->GetChildCount(), 0u);
  // The field is unset, so its node carries the type name alone. That name is the enumeration's,
  // not that of the text form which older trees use.
  EXPECT_STREQ(pTree->Find("m_Match.InitialCameraZoom")->GetValueText(), "eCameraZoomType");
}

// Writes a complete record, reads it into an empty one and compares marks and trees. The marks
// show which fields were set, so a field lost on the way is noticed even if the repair would give
// it the same value.
TEST(MatchSpecText, WriteReadRepairChangesNothing) {
  FailureCapture failures;
  RepairedVersion125();
  MatchSpecDebug::BeginHack();
  MatchSpec::SetNumTeams(2);
  MatchSpec::SetTeamTitle(1, true, "Team.Blue");
  // Both numbers are exact in binary floating point, so the round trip is not disturbed by
  // rounding.
  MatchSpec::SetCameraBufferBL(XVector2f{-3.5f, 12.25f});
  MatchSpec::SetNumAlliances(1);
  MatchSpec::SetNumAllianceTeams(0, 2);
  MatchSpec::SetAllianceTeam(0, 1, 1);
  MatchSpecDebug::EndHack();
  QebPtr<Datum> pTree;
  MatchSpec::ToDatum(pTree);
  // Copied now, because reopening the record below clears the marks.
  const std::vector<uint8_t> marksBefore = AllMarks();

  OpenFresh();
  MatchSpec::FromDatum(pTree.Get());
  EXPECT_EQ(MatchSpec::GetCurrentVersion(), 125u);
  QebPtr<Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  // An empty error list means that the repair met no field it could not fill; the comparison of
  // the marks then covers the whole record.
  EXPECT_EQ(pErrors->GetChildCount(), 0u);
  EXPECT_EQ(AllMarks(), marksBefore);
  QebPtr<Datum> pAgain;
  MatchSpec::ToDatum(pAgain);
  EXPECT_TRUE(SameTree(pAgain.Get(), pTree.Get()));
  EXPECT_STREQ(MatchSpec::GetTeamTitleContent(1).c_str(), "Team.Blue");
  EXPECT_FLOAT_EQ(MatchSpec::GetCameraBufferBL().y, 12.25f);
  EXPECT_EQ(MatchSpec::GetAllianceTeam(0, 1), 1u);
  EXPECT_EQ(failures.Count(), 0u);
}

// Older trees hold the camera zooms as text, which reading turns into the enumeration: "close"
// becomes 0, while "far" and "medium" both become 1. A tree without a version is treated in the
// same way as version 101.
TEST(MatchSpecText, VersionUpgradesOfTheCameraZooms) {
  struct Case {
    const char* pszVersion;  // null: no version in the tree
    const char* pszZoom;
    uint32_t uExpected;
  };
  const Case cases[] = {
      {"101", "close", 0}, {"101", "far", 1}, {"101", "medium", 1}, {nullptr, "close", 0}, {nullptr, "far", 1},
  };
  for (const Case& c : cases) {
    std::string text = "g_Ms = MatchSpec { m_Match = Match { ";
    if (c.pszVersion) text += std::string("MatchSpecVersion = int32 { Value = ") + c.pszVersion + "; } ";
    text += std::string("InitialCameraZoom = XString { Value = \"") + c.pszZoom + "\"; } ";
    text += std::string("InitialCameraAnimationZoom = XString { Value = \"far\"; } } }");
    QebPtr<Datum> pTree = Parse(text.c_str());
    ASSERT_TRUE(pTree) << text;
    // Reopened for each case, so that a zoom left by the previous case cannot satisfy the checks.
    OpenFresh();
    MatchSpec::FromDatum(pTree.Get());
    EXPECT_TRUE(MatchSpecDebug::IsSet(&g_Ms.m_Match.InitialCameraZoom));
    EXPECT_EQ(static_cast<uint32_t>(MatchSpec::GetInitialCameraZoom()), c.uExpected) << text;
    EXPECT_EQ(static_cast<uint32_t>(MatchSpec::GetInitialCameraAnimationZoom()), 1u);
  }
}

TEST(MatchSpecText, ReadingRules) {
  QebAssertCapture asserts;
  OpenFresh();
  // These two values are in place before the tree is read: 10 is to be replaced by the tree's 30,
  // and 9 is to survive because its node has no "Value".
  MatchSpec::SetTurnTimeSecs(10);
  MatchSpec::SetHotSeatTimeSecs(9);
  QebPtr<Datum> pTree = Parse(
      "g_Ms = MatchSpec { m_Match = Match { MatchSpecVersion = int32 { Value = 125; } "
      "TurnTimeSecs = uint8 { Value = 30; } HotSeatTimeSecs = uint8; "
      "WaterRiseSetting = eWaterRiseRate { Value = 0x00000003; } "
      "Teams = List { Count = Size { Value = 1; } [0] = MatchTeam { ID = int32 { Value = -4; } } } "
      "Mines = List { Count = Size { Value = 99; } } "
      "NumRounds = uint32 { Value = \"x\"; } } }");
  ASSERT_TRUE(pTree);
  MatchSpec::FromDatum(pTree.Get());
  EXPECT_EQ(g_Ms.m_Match.TurnTimeSecs, 30);  // overwritten by the tree
  EXPECT_EQ(g_Ms.m_Match.HotSeatTimeSecs, 9);  // no "Value": kept
  EXPECT_EQ(static_cast<uint32_t>(g_Ms.m_Match.WaterRiseSetting), 3u);
  EXPECT_EQ(g_Ms.m_Match.Teams.Count, 1u);
  EXPECT_EQ(g_Ms.m_Match.Teams.Elements[0].ID, -4);
  // A text where a number belongs raises this assertion, but the field is still marked as set, as
  // checked below. A later repair therefore does not treat it as missing.
  EXPECT_TRUE(asserts.HasExpression("XSUCCEEDED(Qebres)"));  // NumRounds
  EXPECT_TRUE(asserts.HasExpression("Count <= size"));       // a count above the capacity
  // The tree asks for 99 mines and the count is cut to the capacity of 16. SetNumTeams behaves
  // differently: it refuses a count that is too large and leaves the field unset.
  EXPECT_EQ(g_Ms.m_Match.Mines.Count, 16u);
  EXPECT_TRUE(MatchSpecDebug::IsSet(&g_Ms.m_Match.NumRounds));
  // The tree has no node for this field, so reading leaves it unmarked for the repair to fill.
  EXPECT_FALSE(MatchSpecDebug::IsSet(&g_Ms.m_Match.RoundsToWin));

  // A tree not rooted at "g_Ms" sets nothing.
  OpenFresh();
  QebPtr<Datum> pOther = Parse("Other = { m_Match = Match { TurnTimeSecs = uint8 { Value = 30; } } }");
  MatchSpec::FromDatum(pOther.Get());
  EXPECT_FALSE(MatchSpecDebug::IsSet(&g_Ms.m_Match.TurnTimeSecs));
}

// An element the tree lacks reads nothing, even when its array's own node
// holds children named like the element's fields.
TEST(MatchSpecText, AbsentElementsReadNothing) {
  // The crate list holds an Alliance of 3 directly and lacks [0]. A reader that stayed on the
  // list's node after failing to find [0] would pick up that 3. The inner team list sets the same
  // trap for plain numbers with its own "Value" of 5.
  OpenFresh();
  QebPtr<Datum> pTree = Parse(
      "g_Ms = MatchSpec { m_Match = Match { "
      "Crates = List { Count = Size { Value = 2; } Alliance = int32 { Value = 3; } "
      "[1] = MatchCrate { Alliance = int32 { Value = -7; } } } "
      "Alliances = List { Count = Size { Value = 1; } [0] = MatchAlliance { "
      "Teams = List { Count = Size { Value = 2; } Value = 5; [1] = uint32 { Value = 4; } } } } } }");
  ASSERT_TRUE(pTree);
  MatchSpec::FromDatum(pTree.Get());
  EXPECT_EQ(g_Ms.m_Match.Crates.Count, 2u);
  EXPECT_EQ(g_Ms.m_Match.Crates.Elements[1].Alliance, -7);
  EXPECT_FALSE(MatchSpecDebug::IsSet(&g_Ms.m_Match.Crates.Elements[0].Alliance));
  // Element 2 is missing from the tree and lies past the count of two as well.
  EXPECT_FALSE(MatchSpecDebug::IsSet(&g_Ms.m_Match.Crates.Elements[2].Alliance));
  // Must be a reference: marks are looked up by address, and a copy would have addresses that were
  // never registered.
  const auto& teams = g_Ms.m_Match.Alliances.Elements[0].Teams;
  EXPECT_EQ(teams.Count, 2u);
  EXPECT_EQ(teams.Elements[1], 4u);
  EXPECT_FALSE(MatchSpecDebug::IsSet(&teams.Elements[0]));
  EXPECT_FALSE(MatchSpecDebug::IsSet(&teams.Elements[2]));
}

TEST(MatchSpecText, RepairReportsAtTheFieldsPath) {
  // A field registered on its own, walked below Teams/[2]/Zarns/[0] with a
  // default text of another type's form.
  uint32_t uHealth = 7;
  uint32_t uOther = 0;
  // Marks exist only for registered addresses, so these two local variables are registered by
  // hand. They are unregistered at the end of the test, before their storage goes away.
  MatchSpecDebug::Register(&uHealth);
  MatchSpecDebug::Register(&uOther);
  QebPtr<Datum> pErrors(new Datum());
  pErrors->SetName("Errors");
  MatchSpecDebug::SetErrorTree(pErrors.Get());
  MatchSpecDebug::SetMode(MatchSpecDebug::kMode_Repair);
  // Builds the path by hand as the record's own walk would: a Push opens a named level, and
  // PushIndex selects an element below it.
  MatchSpecDebug::Push("MatchTeam", 4, "Teams", nullptr);
  MatchSpecDebug::PushIndex(2);
  MatchSpecDebug::Push("MatchTeamZarn", 4, "Zarns", nullptr);
  MatchSpecDebug::PushIndex(0);
  // The default is a string where a uint32 is expected, so the repair cannot use it and reports an
  // invalid initialiser.
  MatchSpecDebug::Push("uint32", 4, "Health", "value = \"abc\";");
  MatchSpecDebug::Visit(&uHealth);
  MatchSpecDebug::Pop();
  // With no default at all, the field is reported as uninitialised and stays unset, so the "Good"
  // visit below can still repair the same variable.
  MatchSpecDebug::Push("uint32", 4, "Other", nullptr);
  MatchSpecDebug::Visit(&uOther);
  MatchSpecDebug::Pop();
  MatchSpecDebug::Push("uint32", 4, "Good", "value = 1;");
  MatchSpecDebug::Visit(&uOther);
  MatchSpecDebug::Pop();
  // An index of -1 leaves the element level and has to precede the Pop of its array. The depth of
  // zero checked below confirms that the levels were closed in balance.
  MatchSpecDebug::PushIndex(-1);
  MatchSpecDebug::Pop();
  MatchSpecDebug::PushIndex(-1);
  MatchSpecDebug::Pop();
  MatchSpecDebug::SetErrorTree(nullptr);
  EXPECT_EQ(MatchSpecDebug::GetDepth(), 0u);
  const Datum* pHealth = static_cast<const Datum*>(pErrors.Get())->Find("Teams.[2].Zarns.[0].Health");
  ASSERT_NE(pHealth, nullptr);
  EXPECT_STREQ(pHealth->GetValueText(), "invalid initialiser in MatchSpec::DebugRepair");
  const Datum* pOther = static_cast<const Datum*>(pErrors.Get())->Find("Teams.[2].Zarns.[0].Other");
  ASSERT_NE(pOther, nullptr);
  EXPECT_STREQ(pOther->GetValueText(), "uninitialised");
  EXPECT_EQ(uOther, 1u);  // "Good" repaired the field from its default
  EXPECT_TRUE(MatchSpecDebug::IsSet(&uOther));
  MatchSpecDebug::Unregister(&uOther);
  MatchSpecDebug::Unregister(&uHealth);
}

// Takes a match file from disk through the full path of loading, reading, repairing and locking.
// No error after the repair means that fields the file leaves out have usable defaults, and no
// failure at the lock means that none stayed unset.
TEST(MatchSpecText, FirstMatchFileReadsAndRepairsCleanly) {
  MountScriptsAt("");
  QebPtr<Datum> pTree = Datum::Load("scripts:/Scripts/MatchSpecs/FirstMatch.txt");
  ASSERT_TRUE(pTree);
  FailureCapture failures;
  OpenFresh();
  MatchSpec::FromDatum(pTree.Get());
  QebPtr<Datum> pErrors;
  MatchSpec::DebugRepair(pErrors);
  EXPECT_EQ(pErrors->GetChildCount(), 0u);
  MatchSpec::LockMatch();
  EXPECT_EQ(failures.Count(), 0u);
  EXPECT_EQ(MatchSpec::GetNumTeams(), 2u);
  EXPECT_EQ(MatchSpec::GetNumZarns(1), 4u);
  EXPECT_STREQ(MatchSpec::GetTeamName(1).c_str(), "Blue Team");
  EXPECT_EQ(MatchSpec::GetTeamAlliance(1), 1);
  EXPECT_FALSE(MatchSpec::AreTeamsAllied(0, 1));
  // 20-second turns and a five-minute round, then sudden death with the
  // fast water rise (3), so that the headless first match goes on to a
  // winner instead of timing out undecided.
  EXPECT_EQ(MatchSpec::GetTurnTimeSecs(), 20);
  // Five minutes in seconds: 5 * 60 = 300.
  EXPECT_EQ(MatchSpec::GetRoundTimeSecs(), 300u);
  EXPECT_EQ(static_cast<uint32_t>(MatchSpec::GetWaterRiseSetting()), 3u);
  // Both teams are armed: bazookas and grenades without limit, nothing else.
  for (uint32_t t = 0; t < 2; ++t) {
    // 255 is the ammo value that stands for no limit, while 0 leaves the team without the weapon.
    EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(t, EquipEnum::kEquip_Bazooka), 255u) << t;
    EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(t, EquipEnum::kEquip_Grenade), 255u) << t;
    EXPECT_EQ(MatchSpec::GetTeamEquipAmmo(t, EquipEnum::kEquip_ClusterBomb), 0u) << t;
  }
}

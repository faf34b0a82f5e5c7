/*
 * Tests the maps that translate between the words in scheme files and the values the game uses,
 * together with their names, ids and number formatting. The maps are global and must be shut down
 * before they are loaded again. One test loads the authored options; another builds maps from an
 * inline block, to reach cases such as unknown blocks, equal values and empty maps.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "MatchSpecTestSupport.h"
#include "SchemeTestSupport.h"
#include "game/matchspec/SchemeValueMapping.h"
#include "game/matchspec/ValueMap.h"
#include "qeb/qebscript/Datum.h"
#include "qeb/xbase/QebAssertCapture.h"

using namespace matchspec_test;
using QebScript::Datum;

namespace {
// Parse takes the text as a begin and an end pointer, so the terminating zero is left out.
QebPtr<Datum> ParseOptions(const char* pszText) {
  return Datum::Parse("SchemeOptions.txt", pszText, pszText + std::strlen(pszText));
}
}  // namespace

TEST(SchemeValueMapping, AuthoredOptionsLoadEveryMap) {
  QebAssertCapture asserts;
  LoadValueMaps();
  EXPECT_TRUE(SchemeValueMapping::IsInitialised());
  // Runs over each mapping id; more than one entry is required, as a setting with a single option
  // would offer no choice.
  for (uint32_t id = 0; id < kNumMappings; ++id) {
    ASSERT_NE(SchemeValueMapping::GetMapping(id), nullptr) << SchemeValueMapping::GetMappingName(id).c_str();
    EXPECT_GT(SchemeValueMapping::GetMapping(id)->GetNumEntries(), 1u);
  }
  ASSERT_NE(SchemeValueMapping::GetMapping_ZarnHealth(), nullptr);
  EXPECT_EQ(SchemeValueMapping::GetMapping_ZarnHealth()->FindValue("150"), 150u);
  EXPECT_EQ(SchemeValueMapping::GetMapping_JetpackFuel()->FindValue("infinite"), 255);
  // Hot-seat words read as decimal numbers, so numbers written by the setter read back.
  const ValueMap<uint8_t>* pHotseat = SchemeValueMapping::GetMapping_HotseatTime();
  // Each key must equal its value written in decimal, for example 10 and "10"; a key such as "010"
  // would fail.
  for (uint32_t i = 0; i < pHotseat->GetNumEntries(); ++i)
    EXPECT_EQ(std::to_string(pHotseat->GetValue(i)), pHotseat->GetEntryKey(i));
  EXPECT_EQ(asserts.Count(), 0u);
  // Initialising again without a shutdown in between is reported.
  SchemeValueMapping::Initialise();
  EXPECT_TRUE(asserts.HasExpression("!g_bInitialised"));
}

TEST(SchemeValueMapping, LookupsAndEntries) {
  QebAssertCapture asserts;
  // An earlier test may have left its maps loaded.
  SchemeValueMapping::Shutdown();
  QebPtr<Datum> pOptions = ParseOptions(
      "SchemeOptions = {"
      "  FallDamage = { type = bool; Option = { DisplayString = \"On\"; Value = true; }"
      "                 Option = { DisplayString = \"OFF\"; Value = false; } }"
      "  TurnTime = { type = UINT8; Option = { DisplayString = \"Short\"; Value = 20; }"
      "               Option = { DisplayString = \"Quick\"; Value = 20; } Comment = x; }"
      "  Bogus = { type = uint8; Option = { DisplayString = \"x\"; Value = 1; } }"
      "  ZarnHealth = { type = uint32; }"
      "  Delay = { type = text; Option = { DisplayString = \"x\"; Value = 1; } }"
      "}");
  ASSERT_TRUE(pOptions);
  SchemeValueMapping::InitialiseFromDatum(pOptions.Get());
  EXPECT_TRUE(asserts.HasExpression("Unknown scheme option block"));  // Bogus is refused
  asserts.Clear();

  const ValueMap<bool>* pFall = SchemeValueMapping::GetMapping_FallDamage();
  ASSERT_NE(pFall, nullptr);
  // Lookups ignore letter case: "on" finds the authored "On". Looking up the text of a value
  // yields the lower-case key, while GetEntryText keeps the authored spelling.
  EXPECT_TRUE(pFall->FindValue("on"));
  EXPECT_FALSE(pFall->FindValue("off"));
  EXPECT_STREQ(pFall->FindText(false).c_str(), "off");
  EXPECT_STREQ(pFall->GetEntryText(1), "OFF");

  // Two "Option" blocks and one other key: three entries, the last empty.
  const ValueMap<uint8_t>* pTurn = SchemeValueMapping::GetMapping_TurnTime();
  ASSERT_NE(pTurn, nullptr);
  // Entries are counted by the children after the type, whatever their key, so Comment takes up a
  // slot with an empty key.
  EXPECT_EQ(pTurn->GetNumEntries(), 3u);
  EXPECT_STREQ(pTurn->GetEntryKey(2), "");
  EXPECT_STREQ(pTurn->FindText(20).c_str(), "short");  // the first of two equal values
  EXPECT_EQ(pTurn->GetEntryId(0), 0u);
  EXPECT_EQ(asserts.Count(), 0u);
  // Indexes past the end are reported and answered with 255, null or 0, depending on the getter.
  EXPECT_EQ(pTurn->GetEntryId(3), 255u);
  EXPECT_EQ(pTurn->GetEntryText(3), nullptr);
  EXPECT_EQ(pTurn->GetValue(7), 0);
  EXPECT_TRUE(asserts.HasExpression("Entry < m_Entries"));
  asserts.Clear();
  // Unlike a bad index, an unknown word or value is a failed search: it gives 0 or an empty text,
  // with an assertion of its own.
  EXPECT_EQ(pTurn->FindValue("long"), 0);
  EXPECT_STREQ(pTurn->FindText(99).c_str(), "");
  EXPECT_TRUE(asserts.HasExpression("false"));

  // A block without entries and a block of an unknown type.
  ASSERT_NE(SchemeValueMapping::GetMapping_ZarnHealth(), nullptr);
  // A known type with no options still produces a map, only an empty one; an unknown type such as
  // "text" produces none, so its getter returns null.
  EXPECT_EQ(SchemeValueMapping::GetMapping_ZarnHealth()->GetNumEntries(), 0u);
  EXPECT_EQ(SchemeValueMapping::GetMapping(kMapping_Delay), nullptr);
  SchemeValueMapping::Shutdown();
}

// Valid ids run from 0 to 39. The count, 40, has a name of its own and doubles as the "not found"
// answer of FindMappingId, so only 41 is reported. Searching takes the name without its prefix, in
// any letter case.
TEST(SchemeValueMapping, NamesAndIds) {
  QebAssertCapture asserts;
  EXPECT_STREQ(SchemeValueMapping::GetMappingName(0).c_str(), "kMapping_TurnTime");
  EXPECT_STREQ(SchemeValueMapping::GetMappingName(39).c_str(), "kMapping_CanDrop");
  EXPECT_STREQ(SchemeValueMapping::GetMappingName(40).c_str(), "kNumMappings");
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_STREQ(SchemeValueMapping::GetMappingName(41).c_str(), "Unknown");
  EXPECT_TRUE(asserts.HasExpression("Unknown MappingID"));
  EXPECT_EQ(SchemeValueMapping::FindMappingId("minefusetime"), 18u);
  EXPECT_EQ(SchemeValueMapping::FindMappingId("Nothing"), 40u);
}

// Groups after the first keep their zeros, so 1005 becomes "1,005". The smallest 32-bit number is
// included because its positive counterpart does not fit the type; it is written as a subtraction
// for the same reason.
TEST(SchemeValueMapping, FormatWithSeparators) {
  const struct {
    int32_t nValue;
    const char* pszText;
  } cases[] = {{1234567, "1,234,567"}, {1005, "1,005"}, {-42, "-42"}, {0, "0"}, {999, "999"},
               {-2147483647 - 1, "-2,147,483,648"}};
  for (const auto& c : cases) {
    XString text;
    FormatWithSeparators(c.nValue, text, ",");
    EXPECT_STREQ(text.c_str(), c.pszText);
  }
}

/*
 * Loads small JSON databases into a cNDS_System and checks which context and field records end up
 * in which slot, under which name, and with which data callback. The text comes from ContextEntry
 * and FieldEntry, goes through the fixture's Load, and is read back by index, by typed id or by
 * name. Reports are checked through the output capture, and callback runs through a global
 * counter. The system also publishes itself in g_pNDSSystem, and the texture test works on the
 * shared cRM_System instance, so tests that touch either must leave them in order.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "common/ui/cNDS_Context.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cRM_System.h"
#include "common/ui/cRM_Texture.h"
#include "qeb/xbase/QebAssertCapture.h"
#include "tests/common/ui/VUZTestSupport.h"

namespace cNDS_SystemTestCases {

// Counts lines, not occurrences: a line holding the text twice adds 1, since each comparison
// yields 0 or 1.
size_t CountOutput(const std::string& strText) {
  size_t n = 0;
  for (const std::string& strLine : vuztest::OutputCapture::Lines()) n += strLine.find(strText) != std::string::npos;
  return n;
}

// Builds the value of one "CONTEXT_n" key. The index inside the entry is independent of the n in
// the key, which several tests rely on. The name is pasted in unescaped, so it must not contain
// quotes or backslashes.
std::string ContextEntry(int iIndex, const char* pszName) {
  return "{\"m_ID:Type\": 12001, \"m_ID:Index\": " + std::to_string(iIndex) + ", \"m_Name\": \"" + pszName +
         "\", \"m_Description\": \"\"}";
}
// An iIndex of 0 leaves the choice of the slot to the loader. The flags are fixed to value and
// table on, string off, a mix that differs from what AddField sets.
std::string FieldEntry(int iIndex, int iContext, const char* pszName) {
  return "{\"m_ID:Type\": 12002, \"m_ID:Index\": " + std::to_string(iIndex) +
         ", \"m_ContextID:Type\": 12001, \"m_ContextID:Index\": " + std::to_string(iContext) +
         ", \"m_Name\": \"" + pszName + "\", \"m_bValue\": true, \"m_bString\": false, \"m_bTable\": true}";
}

// Keeps its value from test to test, so a test sets it to 0 before it counts.
int g_iQueries = 0;
// Leaves two traces of a run: the counter goes up and the query's value becomes 42. A null query
// returns 0 and isn't counted.
int CountQuery(cNDS_Query* pQuery) {
  if (!pQuery) return 0;
  ++g_iQueries;
  pQuery->m_Value = 42;
  return 1;
}
// The callback key is a packed id with the type in the upper 16 bits and the index in the lower:
// type 12002, index 7.
bool RegisterField7(cVI2_CBRegistry& reg) { return reg.RegisterCallback(&CountQuery, (12002 << 16) | 7, 0); }

// Gives each test an initialised system without records and with one callback, for field 7. The
// capture is declared before the system, so the hook is in place before the system exists and is
// given back after it is destroyed.
class CNDSSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vuztest::OutputCapture::Clear();
    m_pDB = std::make_unique<cNDS_System>();
    ASSERT_TRUE(m_pDB->Initialise({&RegisterField7}));  // no database file in the test's root
  }
  // Passes the length explicitly. The last argument is the name that appears in parse reports.
  bool Load(const std::string& strText) {
    return m_pDB->LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()), "nds.jsn");
  }
  vuztest::OutputCapture m_Capture;
  std::unique_ptr<cNDS_System> m_pDB;
};

// The keys are sparse on purpose: "LoopCount" is 5 and 12, yet just two contexts and three fields
// are given, and the gaps must stay empty slots.
TEST_F(CNDSSystemTest, LoadsOnlyTheEntriesPresentAtTheirIndices) {
  EXPECT_EQ(g_pNDSSystem, m_pDB.get());
  ASSERT_TRUE(Load("{\"system\": {\"version\": 1.0}, \"ContextList\": {\"LoopCount\": 5, \"CONTEXT_1\": " +
                   ContextEntry(1, "Team Info") + ", \"CONTEXT_3\": " + ContextEntry(3, "Game-Options") +
                   "}, \"FieldList\": {\"LoopCount\": 12, \"FIELD_7\": " + FieldEntry(7, 3, "_Team__Name_ ") +
                   ", \"FIELD_10\": " + FieldEntry(0, 1, "First") +
                   ", \"FIELD_2\": " + FieldEntry(0, 1, "Second") + "}}"));
  // Walks all slots, so a record created for a missing key would show up in the count.
  int iContexts = 0;
  for (uint16_t i = 0; i < cNDS_System::kContextSlots; ++i) iContexts += m_pDB->GetContextByIndex(i) ? 1 : 0;
  EXPECT_EQ(iContexts, 2);
  ASSERT_NE(m_pDB->GetContext(XID(12001, 1)), nullptr);
  ASSERT_NE(m_pDB->GetContext(XID(12001, 3)), nullptr);
  // Context names are identifiers; field names are display names.
  EXPECT_STREQ(m_pDB->GetContext(XID(12001, 1))->m_Name.c_str(), "Team_Info");
  // Both the space in "Team Info" and the hyphen in "Game-Options" become underscores.
  EXPECT_STREQ(m_pDB->GetContext(XID(12001, 3))->m_Name.c_str(), "Game_Options");
  cNDS_Field* pField = m_pDB->GetField(XID(12002, 7));
  ASSERT_NE(pField, nullptr);
  // Underscores turn into spaces and the ends are trimmed, but inner spaces are kept:
  // "_Team__Name_ " becomes "Team  Name" with two spaces.
  EXPECT_STREQ(pField->m_Name.c_str(), "Team  Name");
  EXPECT_EQ(pField->m_ContextID, XID(12001, 3));
  EXPECT_TRUE(pField->m_bValue && pField->m_bTable && !pField->m_bString);
  EXPECT_EQ(pField->GetContext(), m_pDB->GetContext(XID(12001, 3)));
  // Index 0 takes the lowest free index, in numeric key order: FIELD_2
  // before FIELD_10, and the record's id is its slot's.
  ASSERT_NE(m_pDB->GetFieldByIndex(1), nullptr);
  // In text order "FIELD_10" would come before "FIELD_2", and the two names would swap slots.
  EXPECT_STREQ(m_pDB->GetFieldByIndex(1)->m_Name.c_str(), "Second");
  EXPECT_EQ(m_pDB->GetFieldByIndex(1)->m_ID, XID(12002, 1));
  EXPECT_STREQ(m_pDB->GetFieldByIndex(2)->m_Name.c_str(), "First");
  EXPECT_EQ(m_pDB->GetFieldByIndex(2)->m_ID, XID(12002, 2));

  // The data callback is found by the field's index.
  cNDS_DataCallback pfn = pField->GetCallback();
  ASSERT_NE(pfn, nullptr);
  cNDS_Query query;
  g_iQueries = 0;
  EXPECT_EQ(pfn(&query), 1);
  EXPECT_EQ(query.m_Value, 42);
  EXPECT_EQ(g_iQueries, 1);
  // Field 1 has a record but no registered callback, so the lookup gives null rather than some
  // other field's callback.
  EXPECT_EQ(m_pDB->GetFieldByIndex(1)->GetCallback(), nullptr);
}

// At start-up primers register before the database loads, silently; one
// registered once the database holds its field is reported with the
// field's context and name, and still serves it. The primer is never tried.
TEST_F(CNDSSystemTest, APrimerRegisteredAfterItsFieldLoadedIsReportedWithTheField) {
  // SetUp registered the callback for field 7 while the database was empty, which must not warn.
  EXPECT_EQ(CountOutput("DATA PRIMER WARNING"), 0u);
  ASSERT_TRUE(Load("{\"system\": {\"version\": 1.0}, \"ContextList\": {\"LoopCount\": 4, \"CONTEXT_3\": " +
                   ContextEntry(3, "Game Options") + "}, \"FieldList\": {\"LoopCount\": 9, \"FIELD_8\": " +
                   FieldEntry(8, 3, "Round Time") + "}}"));
  // A count that stays 0 proves that registering doesn't call the function.
  g_iQueries = 0;
  EXPECT_TRUE(m_pDB->GetRegistry().RegisterCallback(&CountQuery, (12002 << 16) | 8, 0));
  // The warning shows the names as stored, so "Game Options" appears as "Game_Options".
  EXPECT_EQ(CountOutput("DATA PRIMER WARNING --> Not Implemented [Game_Options][Round Time]"), 1u);
  EXPECT_EQ(g_iQueries, 0);
  ASSERT_NE(m_pDB->GetField(XID(12002, 8)), nullptr);
  EXPECT_EQ(m_pDB->GetField(XID(12002, 8))->GetCallback(), &CountQuery);
  // A field the database does not hold is registered without a word.
  EXPECT_TRUE(m_pDB->GetRegistry().RegisterCallback(&CountQuery, (12002 << 16) | 5, 0));
  // The count is still 1, which is the earlier warning for field 8.
  EXPECT_EQ(CountOutput("DATA PRIMER WARNING"), 1u);
}

// Both entries carry index 2 under the keys 1 and 2. The index picks the slot, so slot 1 stays
// empty and the second entry replaces the first.
TEST_F(CNDSSystemTest, TheLaterOfTwoEntriesWithOneIndexTakesTheSlot) {
  ASSERT_TRUE(Load("{\"ContextList\": {\"LoopCount\": 3, \"CONTEXT_1\": " + ContextEntry(2, "Old") +
                   ", \"CONTEXT_2\": " + ContextEntry(2, "New") + "}}"));
  ASSERT_NE(m_pDB->GetContextByIndex(2), nullptr);
  EXPECT_STREQ(m_pDB->GetContextByIndex(2)->m_Name.c_str(), "New");
  EXPECT_EQ(m_pDB->GetContextByIndex(1), nullptr);
}

// The last usable indices are 1001 for contexts and 10001 for fields. Each list holds one entry
// exactly on its limit and one just past it.
TEST_F(CNDSSystemTest, RefusesIndicesAndCountsBeyondItsSlots) {
  // A "LoopCount" far beyond the slots costs nothing and an index beyond
  // the slots is skipped, as is a key written with leading zeros.
  ASSERT_TRUE(
      Load("{\"ContextList\": {\"LoopCount\": 4000000000, \"CONTEXT_1\": " + ContextEntry(1002, "Far") +
           ", \"CONTEXT_2\": " + ContextEntry(1001, "Last") + ", \"CONTEXT_03\": " + ContextEntry(3, "Zero") +
           ", \"CONTEXT_5000\": " + ContextEntry(4, "Beyond") +
           "}, \"FieldList\": {\"LoopCount\": 20000, "
           "\"FIELD_1\": " +
           FieldEntry(10002, 1, "Far") + ", \"FIELD_2\": " + FieldEntry(10001, 1, "Last") + "}}"));
  EXPECT_STREQ(m_pDB->GetContextByIndex(1001)->m_Name.c_str(), "Last");
  EXPECT_EQ(m_pDB->GetContextByIndex(3), nullptr);
  // The entry's own index 4 would fit, but its key number 5000 is beyond the slots, so it isn't
  // loaded.
  EXPECT_EQ(m_pDB->GetContextByIndex(4), nullptr);
  EXPECT_EQ(m_pDB->GetContext(XID(12001, 1002)), nullptr);
  // The highest index is that of the last record held, not the "LoopCount" of 4000000000.
  EXPECT_EQ(m_pDB->GetHighestContextIndex(), 1001u);
  EXPECT_STREQ(m_pDB->GetFieldByIndex(10001)->m_Name.c_str(), "Last");
  EXPECT_EQ(m_pDB->GetField(XID(12002, 10002)), nullptr);
  EXPECT_EQ(m_pDB->GetHighestFieldIndex(), 10001u);
}

TEST_F(CNDSSystemTest, BadTextIsReportedAndLeavesTheRecords) {
  ASSERT_TRUE(Load("{\"ContextList\": {\"LoopCount\": 2, \"CONTEXT_1\": " + ContextEntry(1, "Kept") + "}}"));
  // 300 brackets that are never closed: deep nesting has to end in the same report as other bad
  // text.
  const std::string strDeep = "{\"ContextList\": " + std::string(300, '[');
  // "[1, 2]" is valid JSON but its root is an array, not an object, so it is refused like the
  // broken texts.
  for (const char* pszText : {"{\"ContextList\": ", "[1, 2]", "nonsense", strDeep.c_str()}) {
    // Clearing for each text makes sure that the last line belongs to this load and not to the one
    // before.
    vuztest::OutputCapture::Clear();
    EXPECT_FALSE(Load(pszText)) << pszText;
    ASSERT_FALSE(vuztest::OutputCapture::Lines().empty());
    EXPECT_NE(vuztest::OutputCapture::Lines().back().find("Problem Parsing NDS Dbase JSON File [nds.jsn]"),
              std::string::npos);
  }
  // The context from the first, good load survives all four failed ones.
  EXPECT_NE(m_pDB->GetContextByIndex(1), nullptr);
}

// Two fields share the name "Score" and differ in their context: field 1 belongs to context 2 and
// field 3 to context 1.
TEST_F(CNDSSystemTest, FindsFieldsByContextAndExactName) {
  ASSERT_TRUE(Load("{\"ContextList\": {\"LoopCount\": 3, \"CONTEXT_1\": " + ContextEntry(1, "A") +
                   ", \"CONTEXT_2\": " + ContextEntry(2, "B") +
                   "}, \"FieldList\": {\"LoopCount\": 4, \"FIELD_1\": " + FieldEntry(1, 2, "Score") +
                   ", \"FIELD_3\": " + FieldEntry(3, 1, "Score") + "}}"));
  EXPECT_EQ(m_pDB->FindField(XID(12001, 1), "Score"), m_pDB->GetFieldByIndex(3));
  EXPECT_EQ(m_pDB->FindField(XID(12001, 2), "Score"), m_pDB->GetFieldByIndex(1));
  // Upper and lower case count, and an empty name finds nothing. The context must be an id of type
  // 12001 with an index other than 0.
  EXPECT_EQ(m_pDB->FindField(XID(12001, 1), "score"), nullptr);
  EXPECT_EQ(m_pDB->FindField(XID(12001, 1), ""), nullptr);
  EXPECT_EQ(m_pDB->FindField(XID(12002, 1), "Score"), nullptr);
  EXPECT_EQ(m_pDB->FindField(XID(12001, 0), "Score"), nullptr);
  // Lookups check the id's type.
  EXPECT_EQ(m_pDB->GetContext(XID(12002, 1)), nullptr);
  EXPECT_EQ(m_pDB->GetField(XID(12001, 1)), nullptr);
}

TEST_F(CNDSSystemTest, HingesOutsideTheTableReadNullAndCannotBeSet) {
  const XID id(13002, 4);
  // 99 is the last slot of the table.
  m_pDB->SetHinge(99, id);
  EXPECT_EQ(m_pDB->GetHinge(99), id);
  EXPECT_TRUE(m_pDB->IsHingeChanged(99));
  // Clears just the change marks; the ids stay in their slots.
  m_pDB->ClearHingeFlags();
  EXPECT_FALSE(m_pDB->IsHingeChanged(99));
  EXPECT_EQ(m_pDB->GetHinge(99), id);
  // 100, and a negative hinge byte (150 stored reads back as -106), passed
  // sign-extended, are both outside the table.
  const int8_t iStored = static_cast<int8_t>(150);
  EXPECT_EQ(iStored, -106);
  // As an unsigned number the sign-extended -106 is 4294967190, far above the last slot, so
  // negative bytes fall out of range at the top.
  for (uint32_t n : {100u, static_cast<uint32_t>(static_cast<int32_t>(iStored)), 0xFFFFFFFFu}) {
    m_pDB->SetHinge(n, id);
    EXPECT_EQ(m_pDB->GetHinge(n), XID()) << n;
    EXPECT_FALSE(m_pDB->IsHingeChanged(n)) << n;
  }
}

TEST_F(CNDSSystemTest, AddsAndRemovesRecordsAndSavesWhatItHolds) {
  vuztest::ScratchDir dir("nds_save");
  Json::Value empty;
  // A system without records still saves both lists, each with a "LoopCount" of 0, so the text can
  // be parsed again.
  ASSERT_TRUE(Json::Reader().parse(m_pDB->SaveToText("x"), empty));
  EXPECT_EQ(empty["ContextList"]["LoopCount"].asUInt(), 0u);
  EXPECT_EQ(empty["FieldList"]["LoopCount"].asUInt(), 0u);

  // Index 0 asks for a free slot, and the first one is 1. An explicit index, as in AddField(5), is
  // taken as given.
  cNDS_Context* pContext = m_pDB->AddContext(0);
  ASSERT_NE(pContext, nullptr);
  EXPECT_EQ(pContext->m_ID, XID(12001, 1));
  pContext->SetName("My Team-List");
  cNDS_Field* pField = m_pDB->AddField(5);
  ASSERT_NE(pField, nullptr);
  EXPECT_EQ(pField->m_ID, XID(12002, 5));
  // A new field starts with string and id on and value off.
  EXPECT_TRUE(pField->m_bString && pField->m_bID && !pField->m_bValue);
  // Assigning m_Name directly skips any clean-up, so the underscore and the trailing space remain
  // until Save.
  pField->m_Name = "Team_Name ";
  pField->m_ContextID = pContext->m_ID;
  EXPECT_EQ(m_pDB->AddField(10002), nullptr);

  const std::string strPath = dir.Path("nds.jsn");
  ASSERT_TRUE(m_pDB->Save(strPath.c_str()));
  // Saving normalises the field name it writes.
  EXPECT_STREQ(pField->m_Name.c_str(), "Team Name");
  const std::string strText = dir.Read("nds.jsn");
  // The second system is on the heap so that the test can end its life midway and look at the
  // global pointer afterwards.
  cNDS_System* pOther = new cNDS_System();
  ASSERT_TRUE(pOther->Initialise({}));
  ASSERT_TRUE(pOther->LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()), "nds.jsn"));
  // Finding the field by context and name shows that the context id, as well as the cleaned name,
  // went through the file.
  ASSERT_NE(pOther->FindField(XID(12001, 1), "Team Name"), nullptr);
  EXPECT_STREQ(pOther->GetContextByIndex(1)->m_Name.c_str(), "My_Team_List");
  delete pOther;
  EXPECT_EQ(g_pNDSSystem, nullptr);
  // The global is null now although the fixture's system still lives, so it is pointed back at
  // that system by hand.
  g_pNDSSystem = m_pDB.get();

  // Removing succeeds once. The second try meets an empty slot, and type 13002 is neither a
  // context nor a field.
  EXPECT_TRUE(m_pDB->RemoveEntry(XID(12002, 5)));
  EXPECT_FALSE(m_pDB->RemoveEntry(XID(12002, 5)));
  EXPECT_FALSE(m_pDB->RemoveEntry(XID(13002, 1)));
  EXPECT_EQ(m_pDB->GetFieldByIndex(5), nullptr);
}

// Lookups before Initialise must return null instead of reaching for records that don't exist yet.
TEST(CNDSSystemLifeTest, AnswersNullUntilInitialisedAndReportsAMissingFile) {
  vuztest::OutputCapture capture;
  cNDS_System db;
  EXPECT_EQ(db.GetContextByIndex(1), nullptr);
  EXPECT_EQ(db.FindField(XID(12001, 1), "x"), nullptr);
  // A missing database file doesn't make Initialise fail; it is just reported in the output.
  ASSERT_TRUE(db.Initialise({}));
  EXPECT_TRUE(db.IsInitialised());
  bool bSaid = false;
  for (const std::string& strLine : vuztest::OutputCapture::Lines())
    bSaid |= strLine.find("Problem Loading the NDS System or file does not currently exist!!") !=
             std::string::npos;
  EXPECT_TRUE(bSaid);
}

TEST(CNDSQueryTest, StartsEmptyAndShowsTheBlankTextureForNoTexture) {
  cNDS_Query query;
  EXPECT_STREQ(query.m_DisplayText.c_str(), "-");
  EXPECT_EQ(query.m_ColourCode, -1);
  EXPECT_EQ(query.m_TextureRect[0], 0.0f);
  EXPECT_EQ(query.m_TextureRect[1], 0.0f);
  EXPECT_EQ(query.m_TextureRect[2], 1.0f);
  EXPECT_EQ(query.m_TextureRect[3], 1.0f);
  // Without the UI's blank texture the blank id comes with the whole
  // rectangle, reported.
  cRM_System* pResources = cRM_System::GetInstance();
  // The resource system is one shared instance, so it is emptied and reset first. A blank texture
  // left by another test would hide the fallback checked here.
  pResources->DestroyAllResources();
  pResources->Reset();
  ASSERT_TRUE(pResources->Initialise(nullptr, 2, false));
  {
    // Catches the assertion that SetTexture raises; the block limits the capture to this one call.
    QebAssertCapture asserts;
    // The rectangle is spoiled first, so the 1.0 below can come from nothing but SetTexture.
    query.m_TextureRect[2] = 0.5f;
    query.SetTexture(XID());
    EXPECT_EQ(query.m_TextureID, XID(9003, 141));
    EXPECT_EQ(query.m_TextureRect[2], 1.0f);
    EXPECT_TRUE(asserts.HasExpression("You need to define the blank texture for the UI"));
  }
  // Known textures bring their part of the page; an unknown one shows the
  // blank texture.
  const float afBlank[4] = {0.5f, 0.5f, 0.75f, 0.75f};
  const float afSeven[4] = {0.0f, 0.25f, 0.5f, 1.0f};
  // The pairs hold pointers to the arrays, which keeps the array type of four floats for
  // SetTexRect.
  for (const auto& [uIndex, pafRect] : {std::pair{141, &afBlank}, std::pair{7, &afSeven}}) {
    auto* pTexture = static_cast<cRM_Texture*>(pResources->CreateResource(cRM_System::kTypeTexture, uIndex));
    ASSERT_NE(pTexture, nullptr);
    pTexture->SetTexRect(*pafRect);
  }
  query.SetTexture(XID(9003, 7));
  EXPECT_EQ(query.m_TextureID, XID(9003, 7));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(query.m_TextureRect[i], afSeven[i]) << i;
  // Texture 8 was never created, so both the id and the rectangle switch to those of blank texture
  // 141, and nothing of texture 7 stays behind.
  query.SetTexture(XID(9003, 8));
  EXPECT_EQ(query.m_TextureID, XID(9003, 141));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(query.m_TextureRect[i], afBlank[i]) << i;
  // Leaves the shared instance empty for the tests that follow.
  pResources->DestroyAllResources();
  pResources->Reset();
  query.m_ContextID = XID(13002, 1);
  // Without an item the query can offer just its own context: it is returned when the type
  // matches, and any other type gives the null id.
  EXPECT_EQ(query.GetContextOfType(13002), XID(13002, 1));
  EXPECT_EQ(query.GetContextOfType(13001), XID());
}

}  // namespace cNDS_SystemTestCases

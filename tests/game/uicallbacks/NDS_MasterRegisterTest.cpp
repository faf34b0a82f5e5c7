// The helpers every primer file shares.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "UICBSceneTestSupport.h"
#include "VUZTestSupport.h"
#include "common/ui/cNDS_Context.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "game/uicallbacks/NDS_MasterRegister.h"
#include "tests/support/SourceData.h"

namespace {

class NDSSharedHelpersTest : public uicbtest::SceneTest {};

// A write notes the item's modified lock group in the item's scene; an
// item without a valid group, a query without an item and a null query
// leave the scene's group as it was.
TEST_F(NDSSharedHelpersTest, AWriteNotesTheItemsLockGroupInItsScene) {
  const XID group(13007, 3);
  const XID earlier(13007, 1);
  cVI2_2DP* pGrouped = Item("BTN_Grouped");
  cVI2_2DP* pPlain = Item("BTN_Plain");
  ASSERT_TRUE(pGrouped && pPlain);
  pGrouped->SetModifiedLockGroup(group.ToU32());
  pPlain->SetModifiedLockGroup(XID(13007, 0).ToU32());  // a type without an index is no group
  const struct {
    const char* pszCase;
    cVI2_2DP* pItem;
    bool bNull;
    XID want;
  } kRows[] = {
      {"null query", nullptr, true, earlier},
      {"no item", nullptr, false, earlier},
      {"no valid group", pPlain, false, earlier},
      {"a group", pGrouped, false, group},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.pszCase);
    m_pScene->SetModifiedLockGroup(earlier);
    cNDS_Query query;
    query.m_pItem = row.pItem;
    NDS_NoteModifiedLockGroup(row.bNull ? nullptr : &query);
    EXPECT_EQ(m_pScene->GetModifiedLockGroup(), row.want);
  }
}

}  // namespace

namespace {

std::string ShippedDatabaseText() {
  std::ifstream in(test_support::SourceDataFolder() + "/UIData/system/nds.jsn", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The game's registrar into a database, then the text loaded as its data.
bool LoadWithTheGamesPrimers(cNDS_System& db, const std::string& strText) {
  return db.Initialise({&NDS_MasterRegister}) &&
         db.LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()), "nds.jsn");
}

// The shipped data-binding database and the game's registrar agree: every
// field it declares has a primer, and every primer the game registers has
// its field, so no item's field goes unserved and no primer waits for a
// field the data lacks.
TEST(NDSMasterRegisterTest, EveryShippedFieldHasAPrimerAndEveryPrimerItsField) {
  vuztest::OutputCapture output;
  cNDS_System db;
  const std::string strText = ShippedDatabaseText();
  ASSERT_FALSE(strText.empty());
  ASSERT_TRUE(LoadWithTheGamesPrimers(db, strText));
  EXPECT_EQ(NDS_CheckRegistration(db), 0u);
  size_t uFields = 0;
  for (uint16_t u = 1; u < cNDS_System::kFieldSlots; ++u) uFields += db.GetFieldByIndex(u) != nullptr;
  EXPECT_GT(uFields, 600u);
  // Registration itself refused nothing, and the start-up line names the
  // files in their registration order (the stubs' files among them).
  std::string strFiles;
  for (const std::string& strLine : vuztest::OutputCapture::Lines()) {
    EXPECT_EQ(strLine.find("Problem Registering"), std::string::npos) << strLine;
    EXPECT_EQ(strLine.find("least form"), std::string::npos) << strLine;
    if (strLine.find("NDS_MasterRegister: the placeholder and the primers of ") != std::string::npos)
      strFiles = strLine;
  }
  const char* const kInOrder[] = {"nds_mission",    "nds_scheme",         "nds_user_team",
                                  "nds_lobby",      "nds_system",         "nds_debug",
                                  "nds_rivals",     "nds_player_profile", "nds_reward_categories",
                                  "nds_matchmaking"};
  size_t uAt = 0;
  for (const char* pszFile : kInOrder) {
    const size_t uFound = strFiles.find(pszFile, uAt);
    ASSERT_NE(uFound, std::string::npos) << pszFile << " in \"" << strFiles << "\"";
    uAt = uFound;
  }
}

// The shipped database has a context for every game object type the
// primers are asked about, and its list fields are tables: a table field
// on a plain item is never primed, so a list primer always has a store.
TEST(NDSMasterRegisterTest, TheShippedDatabaseNamesTheGameTypesAndItsListsAreTables) {
  vuztest::OutputCapture output;
  cNDS_System db;
  ASSERT_TRUE(LoadWithTheGamesPrimers(db, ShippedDatabaseText()));
  size_t uGameContexts = 0;
  for (uint16_t u = 1; u < cNDS_System::kContextSlots; ++u)
    if (const cNDS_Context* pContext = db.GetContextByIndex(u))
      uGameContexts +=
          pContext->m_Name.c_str() != nullptr && std::string(pContext->m_Name.c_str()).rfind("GAME_", 0) == 0;
  EXPECT_EQ(uGameContexts, 27u);
  const struct {
    uint16_t uIndex;
    bool bTable;
  } kFields[] = {{0x5, true}, {0x2, false}, {0xFD, true}, {0x224, true}, {0x225, false}, {0x19B, true}};
  for (const auto& field : kFields) {
    const cNDS_Field* pField = db.GetFieldByIndex(field.uIndex);
    ASSERT_NE(pField, nullptr) << field.uIndex;
    EXPECT_EQ(pField->m_bTable, field.bTable) << field.uIndex;
  }
}

}  // namespace

namespace {

// The placeholder answers without setting anything: its item shows the
// reset query ("-", 0, the whole rectangle, white).
TEST(NDSMasterRegisterTest, ThePlaceholderAnswersWithTheResetValues) {
  EXPECT_EQ(NDSPRIMER_Placeholder(nullptr), 0);
  cNDS_Query query;
  query.m_ContextID = XID(13004, 2);
  EXPECT_EQ(NDSPRIMER_Placeholder(&query), 1);
  EXPECT_STREQ(query.m_DisplayText.c_str(), "-");
  EXPECT_EQ(query.m_Value, 0);
  EXPECT_EQ(query.m_ResultID, XID());
  EXPECT_EQ(query.m_ColourCode, -1);
  EXPECT_EQ(query.m_TextureRect[2], 1.0f);
}

// A database that declares a field the game has no primer for, and lacks
// one the game registers: each is reported once, by name or index, and
// nothing else changes.
TEST(NDSMasterRegisterTest, AFieldWithoutAPrimerAndAPrimerWithoutAFieldAreEachReported) {
  vuztest::OutputCapture output;
  cNDS_System db;
  std::string strText = ShippedDatabaseText();
  // The mission title field (index 2) becomes index 9999, which no primer
  // serves.
  const std::string strFrom = "\"m_ID:Type\": 12002,\n   \"m_ID:Index\": 2,\n";
  const size_t uAt = strText.find(strFrom);
  ASSERT_NE(uAt, std::string::npos);
  strText.replace(uAt, strFrom.size(), "\"m_ID:Type\": 12002,\n   \"m_ID:Index\": 9999,\n");
  ASSERT_TRUE(LoadWithTheGamesPrimers(db, strText));
  EXPECT_EQ(NDS_CheckRegistration(db), 2u);
  size_t uNoPrimer = 0, uNoField = 0;
  for (const std::string& strLine : vuztest::OutputCapture::Lines()) {
    uNoPrimer += strLine.find("NDS field [") != std::string::npos &&
                 strLine.find("][9999] has no primer") != std::string::npos;
    uNoField += strLine.find("NDS primer [2] has no field") != std::string::npos;
  }
  EXPECT_EQ(uNoPrimer, 1u);
  EXPECT_EQ(uNoField, 1u);
}

}  // namespace

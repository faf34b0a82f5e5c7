// The helpers every primer file shares.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "UICBSceneTestSupport.h"
#include "VUZTestSupport.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cNDS_Query.h"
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

// The shipped data-binding database and the game's registrar agree: every
// field it declares has a primer, and every primer the game registers has
// its field, so no item's field goes unserved and no primer waits for a
// field the data lacks.
TEST(NDSMasterRegisterTest, EveryShippedFieldHasAPrimerAndEveryPrimerItsField) {
  vuztest::OutputCapture output;
  cNDS_System db;
  ASSERT_TRUE(db.Initialise({&NDS_MasterRegister}));
  std::ifstream in(test_support::SourceDataFolder() + "/UIData/system/nds.jsn", std::ios::binary);
  const std::string strText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(strText.empty());
  ASSERT_TRUE(db.LoadFromText(strText.data(), static_cast<uint32_t>(strText.size()), "nds.jsn"));
  size_t uFields = 0;
  for (uint16_t u = 1; u < cNDS_System::kFieldSlots; ++u) {
    const cNDS_Field* pField = db.GetFieldByIndex(u);
    const bool bPrimer = db.GetRegistry().GetCallback(XID(cNDS_System::kFieldType, u)) != nullptr;
    EXPECT_EQ(pField != nullptr, bPrimer) << "field index " << u << (pField ? " has no primer" : " has no field");
    uFields += pField != nullptr;
  }
  EXPECT_GT(uFields, 0u);
  // Registration itself refused nothing.
  for (const std::string& strLine : vuztest::OutputCapture::Lines())
    EXPECT_EQ(strLine.find("Problem Registering"), std::string::npos) << strLine;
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

}  // namespace

// The helpers every primer file shares.
#include <gtest/gtest.h>

#include "UICBSceneTestSupport.h"
#include "common/ui/cNDS_Query.h"
#include "game/uicallbacks/NDS_MasterRegister.h"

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

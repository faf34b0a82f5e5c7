#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_ID.h"
#include "common/ui/cNDS_ID_Store.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVUZ_Filter.h"

namespace cNDS_IDTestCases {

// A dirty-action group from a file is a slot of the scene's 100 groups or
// -1 for none; anything else reads as none. Without the key the item is in
// group 0.
TEST(cNDS_IDTest, ADirtyActionGroupOutsideTheSceneTableBecomesNone) {
  struct Case {
    Json::Value group;
    int iExpected;
  };
  const Case cases[] = {{Json::Value(0), 0},    {Json::Value(99), 99},  {Json::Value(-1), -1},
                        {Json::Value(100), -1}, {Json::Value(-2), -1},  {Json::Value(1 << 30), -1},
                        {Json::Value("7"), -1}, {Json::Value(2.5), -1}, {Json::Value(Json::arrayValue), -1},
                        {Json::Value(), 0}};
  for (const Case& c : cases) {
    Json::Value block(Json::objectValue);
    if (!c.group.isNull()) block["m_DirtyActionGroup"] = c.group;
    block["m_FieldID"] = 12;
    cNDS_ID id;
    id.LoadJSON(block);
    Json::Value saved;
    id.SaveJSON(saved);
    EXPECT_EQ(saved["m_DirtyActionGroup"].asInt(), c.iExpected) << c.group.toStyledString();
    EXPECT_EQ(saved["m_FieldID"].asInt(), 12);
  }
}

TEST(cNDS_IDTest, LoadsSavesAndCopiesItsBlock) {
  Json::Value block(Json::objectValue);
  block["m_FieldID"] = (12002u << 16) | 7u;
  block["m_bNavBack"] = 1;
  block["m_bAllowColourCoding"] = true;
  block["m_OffsetIndex"] = 2;
  block["m_ParentSelection"] = 3;
  block["m_HingeGet"] = 150;  // a byte: -106
  block["m_HingeSet"] = 4;
  block["m_ID"] = (13002u << 16) | 9u;
  cNDS_ID id;
  id.LoadJSON(block);
  EXPECT_TRUE(id.GetNavBack());
  EXPECT_EQ(id.m_HingeGet, -106);
  EXPECT_EQ(id.m_ParentSelection, 3);
  EXPECT_EQ(id.m_Flags & 0x1FFu,
            cNDS_ID::kFlagNavBack | cNDS_ID::kFlagAlways | cNDS_ID::kFlagAllowColourCoding);
  Json::Value saved;
  id.SaveJSON(saved);
  EXPECT_EQ(saved["m_HingeGet"].asInt(), -106);
  EXPECT_EQ(saved["m_bAllowColourCoding"].asUInt(), 1u);
  EXPECT_EQ(saved["m_bStoreContext"].asUInt(), 0u);
  EXPECT_EQ(saved["m_ID"].asUInt(), (13002u << 16) | 9u);

  // A copy binds the same field and drops the parent selection.
  const cNDS_ID copy(id);
  EXPECT_EQ(copy.m_ParentSelection, 0);
  EXPECT_EQ(copy.m_OffsetIndex, 2);
  EXPECT_EQ(copy.m_HingeSet, 4);
  EXPECT_TRUE(copy == id);
  std::unique_ptr<cNDS_ID> pClone(id.Clone());
  ASSERT_NE(pClone, nullptr);
  pClone->m_ID = XID(13002, 1);
  EXPECT_TRUE(*pClone == id);  // only the field is compared
  pClone->m_FieldID = XID(12002, 8);
  EXPECT_TRUE(*pClone != id);
  id.Reset();
  EXPECT_EQ(id.m_OffsetIndex, -1);
  EXPECT_EQ(id.m_HingeGet, -1);
  EXPECT_EQ(id.m_Flags & 0x1FFu, cNDS_ID::kFlagAlways);
}

// A list-type item with a store of its own.
class CNDSIDTestList : public cVI2_2DP {
 public:
  cNDS_Store* GetDataList() override { return &m_Store; }
  cNDS_Store m_Store;
};

XID g_LastContext;
int g_iLastIndex = 0;
int RememberContext(cNDS_Query* pQuery) {
  if (!pQuery) return 0;
  g_LastContext = pQuery->m_ContextID;
  g_iLastIndex = pQuery->m_Index;
  if (pQuery->m_pStore) {
    pQuery->m_pStore->CreateIDStore();
    cVUZ_Filter* pList = pQuery->m_pStore->GetIDList();
    pList->Allocate(2);
    pList->Add(XID(13001, 21));
    pList->Add(XID(13001, 22));
  }
  return 1;
}
bool RegisterRemember(cVI2_CBRegistry& reg) {
  return reg.RegisterCallback(&RememberContext, (12002 << 16) | 3, 0);
}

class CNDSIDBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pDB = std::make_unique<cNDS_System>();
    ASSERT_TRUE(m_pDB->Initialise({&RegisterRemember}));
    cNDS_Field* pField = m_pDB->AddField(3);
    ASSERT_NE(pField, nullptr);
    m_Scene.Initialise(0);
    // The scene owns its items.
    ASSERT_TRUE(m_Scene.AddItem(&m_List, (9001u << 16) | 5u, true));
    ASSERT_TRUE(m_Scene.AddItem(&m_Item, (9001u << 16) | 6u, true));
    m_Item.GetNDSID().m_FieldID = XID(12002, 3);
    g_LastContext.Clear();
  }
  XID ContextOf(cVI2_2DP& item) {
    cNDS_Query query;
    query.m_pItem = &item;
    return item.GetNDSID().GetContextID(&query);
  }
  void FillList(int iRows) {
    m_List.m_Store.CreateIDStore();
    cVUZ_Filter* pList = m_List.m_Store.GetIDList();
    pList->Allocate(iRows);
    for (int i = 0; i < iRows; ++i) pList->Add(XID(13001, static_cast<uint16_t>(100 + i)));
  }

  std::unique_ptr<cNDS_System> m_pDB;
  cVI2_2DScene m_Scene;
  CNDSIDTestList& m_List = *new CNDSIDTestList();
  cVI2_2DP& m_Item = *new cVI2_2DP();
};

TEST_F(CNDSIDBindingTest, WithoutAnyContextTheCallbackGetsTheUser) {
  cNDS_Query query;
  query.m_pItem = &m_Item;
  EXPECT_EQ(m_Item.GetNDSID().Prime(&query, false), 1);
  EXPECT_EQ(g_LastContext, XID(13002, 1));
  EXPECT_TRUE(m_Item.GetNDSID().m_Flags & cNDS_ID::kFlagGotInitialVals);
  // The scene's context stands in before the user.
  m_Scene.SetNDSContextID((13001u << 16) | 4u);
  EXPECT_EQ(ContextOf(m_Item), XID(13001, 4));
  // The item's own context comes first.
  m_Item.GetNDSID().m_ID = XID(13001, 8);
  EXPECT_EQ(ContextOf(m_Item), XID(13001, 8));
  // No query, no callback.
  EXPECT_EQ(m_Item.GetNDSID().Prime(nullptr, false), 0);
}

TEST_F(CNDSIDBindingTest, ADataParentRowGivesTheContext) {
  cNDS_ID& binding = m_Item.GetNDSID();
  binding.m_DataParentID = XID(9001, 5);
  binding.m_ParentSelection = -1;
  // An empty parent store gives 0.
  EXPECT_EQ(ContextOf(m_Item), XID());
  FillList(6);
  binding.m_Index = 1;
  EXPECT_EQ(ContextOf(m_Item), XID(13001, 101));
  // A selection marker picks the row.
  binding.m_ParentSelection = 0;
  m_List.m_Store.SetSelection(0, 4);
  EXPECT_EQ(ContextOf(m_Item), XID(13001, 104));
  // An offset from the parent's data index: row 3 + 2, and nothing when
  // that row is not valid.
  binding.m_OffsetIndex = 2;
  m_List.SetNDSDataIndex(3);
  EXPECT_EQ(ContextOf(m_Item), XID(13001, 105));
  m_List.SetNDSDataIndex(4);
  EXPECT_EQ(ContextOf(m_Item), XID());
  // A hinge comes first; one outside the table gives the null id.
  m_pDB->SetHinge(7, XID(13002, 3));
  binding.m_HingeGet = 7;
  EXPECT_EQ(ContextOf(m_Item), XID(13002, 3));
  binding.m_HingeGet = static_cast<int8_t>(150);
  EXPECT_EQ(ContextOf(m_Item), XID());
  EXPECT_TRUE(binding.IsInDataParentChain(XID(9001, 5)));
  EXPECT_EQ(cNDS_ID::GetTopDataParent(&m_Item), &m_List);
  // The parent's store is the item's store.
  EXPECT_EQ(binding.GetStore(&m_Item), &m_List.m_Store);
}

// A query asks its own context first, then its item's chain: the item,
// its data parent, then the scene.
TEST_F(CNDSIDBindingTest, AQueryFallsBackToItsItemsContextOfAType) {
  m_Item.GetNDSID().m_DataParentID = XID(9001, 5);
  m_List.SetNDSGlobalContext((13005u << 16) | 8u);
  m_Scene.SetNDSContextID((13007u << 16) | 2u);
  cNDS_Query query;
  query.m_ContextID = XID(13002, 1);
  EXPECT_EQ(query.GetContextOfType(13005), XID());  // no item yet
  query.m_pItem = &m_Item;
  EXPECT_EQ(query.GetContextOfType(13002), XID(13002, 1));
  EXPECT_EQ(query.GetContextOfType(13005), XID(13005, 8));
  m_Item.SetNDSGlobalContext((13005u << 16) | 3u);
  EXPECT_EQ(query.GetContextOfType(13005), XID(13005, 3));
  // Nothing of that type in the chain: the walk ends at the scene.
  EXPECT_EQ(query.GetContextOfType(13009), XID(13007, 2));
}

TEST_F(CNDSIDBindingTest, ADataParentLoopEndsTheWalks) {
  cNDS_ID& binding = m_Item.GetNDSID();
  binding.m_DataParentID = XID(9001, 6);  // itself
  EXPECT_EQ(binding.GetStore(&m_Item), nullptr);
  EXPECT_EQ(binding.FindContextOfType(13002, &m_Item), XID());
  m_Item.SetNDSGlobalContext((13002u << 16) | 2u);
  EXPECT_EQ(binding.FindContextOfType(13002, &m_Item), XID(13002, 2));
  EXPECT_TRUE(binding.IsInDataParentChain(XID(9001, 6)));
  EXPECT_FALSE(binding.IsInDataParentChain(XID(9001, 7)));
}

TEST_F(CNDSIDBindingTest, PrimingATableRefillsTheStore) {
  cNDS_ID& binding = m_List.GetNDSID();
  binding.m_FieldID = XID(12002, 3);
  binding.m_ID = XID(13002, 2);
  FillList(5);
  m_List.m_Store.SetSelection(0, 3);
  EXPECT_EQ(binding.PrimeTable(&m_List, &m_List.m_Store), 1);
  EXPECT_EQ(m_List.m_Store.GetCount(), 2);
  EXPECT_EQ(m_List.m_Store.GetSelection(0), -1);
  EXPECT_EQ(m_List.m_Store.GetID(1), XID(13001, 22));
  EXPECT_EQ(binding.m_SentToID, XID(13002, 2));
  // An unbound field has no callback.
  binding.m_FieldID = XID(12002, 4);
  EXPECT_EQ(binding.PrimeTable(&m_List, &m_List.m_Store), 0);
}

TEST_F(CNDSIDBindingTest, PrimeOnlyTakesBackTheIndexAndOffsetsMoveIt) {
  cNDS_ID& binding = m_Item.GetNDSID();
  binding.m_Index = 2;
  binding.m_OffsetIndex = 3;
  cNDS_Query query;
  query.m_pItem = &m_Item;
  query.m_Value = 77;
  EXPECT_EQ(binding.Prime(&query, true), 1);
  EXPECT_EQ(query.m_Index, 0);  // the fresh query's index
  EXPECT_EQ(query.m_Value, 77);
  EXPECT_EQ(binding.Prime(&query, false), 1);
  EXPECT_EQ(g_iLastIndex, 5);
  binding.m_AutoDirty = 2;
  EXPECT_FALSE(binding.TickAutoDirty());
  EXPECT_TRUE(binding.TickAutoDirty());
  EXPECT_FALSE(binding.TickAutoDirty());
}

}  // namespace cNDS_IDTestCases

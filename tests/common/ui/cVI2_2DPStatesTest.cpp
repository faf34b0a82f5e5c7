// The item base's states: activation, focus, accept and the data refresh.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "VI2FlowSceneSupport.h"
#include "common/ui/cNDS_Field.h"
#include "common/ui/cNDS_Query.h"
#include "common/ui/cNDS_System.h"
#include "common/ui/cVI2_CBRegistry.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_InputSystem.h"

namespace cVI2_2DPStatesTestCases {

using vi2test::FlowSceneTest;

constexpr uint16_t kField = 3;
int g_iServed = 0;
int g_iCalls = 0;
XID g_ResultID;
int Serve(cNDS_Query* pQuery) {
  if (!pQuery) return 0;
  ++g_iCalls;
  pQuery->m_Value = g_iServed;
  pQuery->m_ResultID = g_ResultID;
  return 1;
}
bool RegisterServe(cVI2_CBRegistry& reg) {
  return reg.RegisterCallback(&Serve, static_cast<int32_t>(XID(cNDS_System::kFieldType, kField).ToU32()), 0);
}

std::vector<std::string> g_Sounds;

// An item with an integer value that remembers being activated.
class ValueItem : public cVI2_2DP {
 public:
  int32_t* GetIntValue() override { return &m_iValue; }
  bool HasNoValue() const override { return false; }
  void SetIntValue(int32_t i) override { m_iValue = i; }
  bool IsActivated() const override { return m_bActivated; }
  void SetActivated(bool b) override { m_bActivated = b; }
  int32_t m_iValue = 0;
  bool m_bActivated = false;
};

class CVI22DPStatesTest : public FlowSceneTest {
 protected:
  void SetUp() override {
    m_DataRegistrars = {&RegisterServe};
    FlowSceneTest::SetUp();
    cNDS_Field* pField = m_p2D->GetDataSystem().AddField(kField);
    ASSERT_NE(pField, nullptr);
    pField->m_bValue = 1;
    g_iServed = 0;
    g_iCalls = 0;
    g_ResultID = XID(13001, 9);
    g_Sounds.clear();
    m_p2D->SetSoundHook([](const char* pszName) { g_Sounds.emplace_back(pszName); });
    m_pValue = new ValueItem();
    m_pValue->SetID(XID(VI2UI_TYPE_BUTTON, 50));
    m_pScene->GetRoot()->AddChild(m_pValue);
    m_pScene->AddSubtree(m_pValue);
    m_pValue->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kField);
    // The first update refreshes every bound item once.
    m_pScene->Update(0.0, 1.0f / 60.0f);
    EXPECT_EQ(g_iCalls, 1);
    g_iCalls = 0;
  }
  // Marks the data dirty and the appearance clean, then refreshes.
  void Refresh(cVI2_2DP* pItem) {
    pItem->MarkDirty(cVI2_2DP::kDirtyData);
    pItem->ClearDirty(cVI2_2DP::kDirtyAppearance);
    pItem->RefreshData();
  }
  static bool Dirty(const cVI2_2DP* pItem, uint32_t uBit) { return (pItem->GetDirtyFlags() & uBit) != 0; }

  ValueItem* m_pValue = nullptr;
};

TEST_F(CVI22DPStatesTest, DeactivatingAFocusedItemOrItsParentTakesTheFocus) {
  cVI2_2DP* pParent = Make(2, 0.0f, 0.0f, 100.0f, 100.0f);
  cVI2_2DP* pChild = Make(3, 0.0f, 0.0f, 10.0f, 10.0f, pParent->GetID().ToU32());
  cVI2_2DEvent* pLoss = Watch(pChild, 8);
  cVI2_2DEvent* pFocus = Watch(pChild, 7);
  // The focused item itself, then its parent, is deactivated.
  for (cVI2_2DP* pDeactivated : {pChild, pParent}) {
    Rebuild();
    ASSERT_TRUE(m_pScene->GetFocusSystem().FocusItem(pChild));
    EXPECT_TRUE(pFocus->IsActive());
    EXPECT_FALSE(pLoss->IsActive());
    pDeactivated->SetActive(false);
    EXPECT_FALSE(pChild->IsFocused());
    EXPECT_EQ(Focused(), nullptr);
    EXPECT_TRUE(pLoss->IsActive());
    EXPECT_FALSE(pFocus->IsActive());
    EXPECT_FALSE(pChild->IsActiveWithParents());
    pDeactivated->SetActive(true);
    EXPECT_TRUE(pChild->IsActiveWithParents());
  }
  // Activating an active item changes nothing and marks nothing.
  pChild->ClearDirty(0xFFu);
  pChild->SetActive(true);
  EXPECT_EQ(pChild->GetDirtyFlags(), 0u);
}

TEST_F(CVI22DPStatesTest, FocusingTheFocusedItemDoesNotRestartItsFocusEvent) {
  cVI2_2DP* pItem = Make(2, 0.0f, 0.0f);
  cVI2_2DEvent* pFocus = Watch(pItem, 7);
  Rebuild();
  ASSERT_EQ(Focused(), pItem);
  pFocus->SetTimes(3.0f, 3.0f);
  EXPECT_TRUE(pItem->OnFocus());
  EXPECT_EQ(pFocus->GetTime(), 3.0f);
  EXPECT_TRUE(pItem->RequestFocus());
  EXPECT_EQ(pFocus->GetTime(), 3.0f);
}

TEST_F(CVI22DPStatesTest, AcceptPlaysTheSoundOrChangesTheDataAsTheInputSourceSays) {
  m_pValue->SetClickSound("Zarns/Frontend/UI/UI_Click");
  m_pValue->GetNDSID().m_DirtyActionGroup = 2;
  m_pValue->GetNDSID().m_HingeSet = 6;
  cVI2_2DP* pOther = Make(3, 0.0f, 0.0f);
  pOther->GetNDSID().m_DirtyActionGroup = 2;
  g_iServed = 4;
  struct Case {
    uint32_t uSource;
    bool bSound, bData;
  };
  const Case cases[] = {{cVI2_InputSystem::kSourceCommit, true, false},
                        {cVI2_InputSystem::kSourceReplay, false, true},
                        {cVI2_InputSystem::kSourceNormal, true, true}};
  for (const Case& c : cases) {
    m_pScene->Update(0.0, 1.0f / 60.0f);  // clears the dirty-action marks
    g_Sounds.clear();
    g_iCalls = 0;
    m_pValue->m_bActivated = false;
    m_pValue->m_iValue = 0;
    m_p2D->GetInputSystem().SetInputSource(c.uSource);
    EXPECT_FALSE(m_pValue->OnAccept(true, 0));  // the press does nothing
    EXPECT_TRUE(g_Sounds.empty());
    EXPECT_FALSE(m_pValue->OnAccept(false, 0));  // no exit to take
    EXPECT_EQ(!g_Sounds.empty(), c.bSound) << c.uSource;
    EXPECT_EQ(m_pValue->m_bDataChanged != 0, c.bData) << c.uSource;
    EXPECT_EQ(m_pValue->m_bActivated, c.bData);
    EXPECT_EQ(m_pValue->m_iValue, c.bData ? 4 : 0);
    EXPECT_EQ(m_pScene->IsDirtyActionSetByOther(2, pOther), c.bData);
    if (c.bData) {
      EXPECT_EQ(m_p2D->GetDataSystem().GetHinge(6), g_ResultID);
    }
  }
}

std::vector<std::string> g_Refreshed;

// An item that notes each refresh it is given.
class NotedItem : public ValueItem {
 public:
  explicit NotedItem(const char* pszNote) : m_pszNote(pszNote) {}
  bool RefreshData() override {
    g_Refreshed.emplace_back(m_pszNote);
    return ValueItem::RefreshData();
  }
  const char* m_pszNote;
};

// A scene's update refreshes the data parents first, in the order the tree
// names them, then every other item with a field in the tree's order: a
// data parent with a field of its own is refreshed once, as a parent, and
// an item whose refresh is blocked is left out.
TEST_F(CVI22DPStatesTest, TheSceneRefreshesDataParentsFirstThenTheOtherBoundItemsInTreeOrder) {
  struct Row {
    const char* pszNote;
    uint16_t uIndex;
    uint16_t uDataParent;  // 0: none
    bool bField;
    bool bBlocked;
  };
  // In tree order: r reads p, q reads p2; p2 has a field too, p none.
  const Row kRows[] = {{"r", 60, 63, true, false}, {"blocked", 61, 0, true, true},
                       {"q", 62, 64, true, false}, {"p", 63, 0, false, false},
                       {"p2", 64, 0, true, false}, {"idle", 65, 0, false, false}};
  for (const Row& row : kRows) {
    NotedItem* pItem = new NotedItem(row.pszNote);
    pItem->SetID(XID(VI2UI_TYPE_BUTTON, row.uIndex));
    m_pScene->GetRoot()->AddChild(pItem);
    m_pScene->AddSubtree(pItem);
    cNDS_ID& binding = pItem->GetNDSID();
    if (row.uDataParent != 0) binding.m_DataParentID = XID(VI2UI_TYPE_BUTTON, row.uDataParent);
    if (row.bField) binding.m_FieldID = XID(cNDS_System::kFieldType, kField);
    if (row.bBlocked) pItem->SetDataRefreshBlocked(true);
  }
  // The first update also primes the blocked item, once, as it places it.
  m_pScene->Update(0.0, 1.0f / 60.0f);
  for (const int iUpdate : {1, 2}) {
    g_Refreshed.clear();
    m_pScene->Update(0.0, 1.0f / 60.0f);
    EXPECT_EQ(g_Refreshed, (std::vector<std::string>{"p", "p2", "r", "q"})) << iUpdate;
  }
}

TEST_F(CVI22DPStatesTest, ARefreshMarksTheAppearanceOnlyWhenTheValueChanged) {
  g_iServed = 7;
  Refresh(m_pValue);
  EXPECT_EQ(m_pValue->m_iValue, 7);
  EXPECT_TRUE(Dirty(m_pValue, cVI2_2DP::kDirtyAppearance));
  EXPECT_FALSE(Dirty(m_pValue, cVI2_2DP::kDirtyData));
  EXPECT_EQ(m_pValue->GetNDSGlobalContext(), g_ResultID.ToU32());
  Refresh(m_pValue);  // the same integer
  EXPECT_EQ(g_iCalls, 2);
  EXPECT_FALSE(Dirty(m_pValue, cVI2_2DP::kDirtyAppearance));
  g_iServed = 8;
  Refresh(m_pValue);
  EXPECT_TRUE(Dirty(m_pValue, cVI2_2DP::kDirtyAppearance));
}

TEST_F(CVI22DPStatesTest, OnlyADirtyTriggerRunsTheRefreshAndABindingWithoutAFieldJustCleans) {
  m_pValue->GetNDSID().m_HingeGet = 4;
  m_pValue->ClearDirty(0xFFu);
  m_p2D->GetDataSystem().ClearHingeFlags();
  m_pValue->RefreshData();
  EXPECT_EQ(g_iCalls, 0);
  m_p2D->GetDataSystem().SetHinge(4, XID(13001, 2));
  m_pValue->RefreshData();
  EXPECT_EQ(g_iCalls, 1);
  // A negative hinge number is no hinge.
  m_pValue->GetNDSID().m_HingeGet = -106;
  m_pValue->RefreshData();
  EXPECT_EQ(g_iCalls, 1);

  m_pValue->GetNDSID().m_FieldID.Clear();
  m_pValue->MarkDirty(cVI2_2DP::kDirtyData);
  m_pValue->ClearDirty(cVI2_2DP::kDirtyAppearance);
  m_pValue->RefreshData();
  EXPECT_EQ(g_iCalls, 1);
  EXPECT_FALSE(Dirty(m_pValue, cVI2_2DP::kDirtyData));
  EXPECT_FALSE(Dirty(m_pValue, cVI2_2DP::kDirtyAppearance));
}

int g_iMonitorAnswer = 0;
XID g_MonitorContext;
int Monitor(const XID& context, cVI2_2DP*) {
  g_MonitorContext = context;
  return g_iMonitorAnswer;
}

TEST_F(CVI22DPStatesTest, AMonitorThatSaysTheDataChangedRunsTheRefresh) {
  cVI2_CBSystem& db = m_p2D->GetCallbackSystem();
  const std::string strDB =
      "{\"MONITOR\": {\"count\": 2, \"CB_[1]\": {\"m_ID:Index\": 1, \"m_GlobalID:Index\": 21, \"m_Type\": 4, "
      "\"m_Name\": \"Watch\"}}}";
  ASSERT_TRUE(db.LoadFromText(strDB.data(), static_cast<uint32_t>(strDB.size()), "callbacks.jsn"));
  ASSERT_TRUE(db.GetRegistry().RegisterCallback(&Monitor,
                                                static_cast<int32_t>(XID(VI2CB_RUNTIMECALLBACK, 21).ToU32()),
                                                static_cast<int32_t>(XID(VI2CB_MONITOR, 1).ToU32())));
  const cVI2_CBRecord* pRecord = db.Find(XID(VI2CB_MONITOR, 1));
  ASSERT_NE(pRecord, nullptr);
  m_pValue->GetNDSID().m_MonitorID = XID(VI2CB_MONITOR, 1);
  m_pValue->SetNDSGlobalContext(XID(13001, 44).ToU32());
  m_pValue->ClearDirty(0xFFu);
  g_iMonitorAnswer = 0;
  m_pValue->RefreshData();
  EXPECT_EQ(g_iCalls, 0);
  EXPECT_FALSE(pRecord->m_bRuntime);
  EXPECT_EQ(g_MonitorContext, XID(13001, 44));
  g_iMonitorAnswer = 1;
  m_pValue->RefreshData();
  EXPECT_EQ(g_iCalls, 1);
  EXPECT_TRUE(pRecord->m_bRuntime);
  // A monitor without a function says nothing.
  m_pValue->GetNDSID().m_MonitorID = XID(VI2CB_MONITOR, 2);
  EXPECT_FALSE(m_pValue->GetNDSID().CheckMonitor(m_pValue));
}

TEST_F(CVI22DPStatesTest, AValueSentToAnotherItemBecomesItsContext) {
  cVI2_2DP* pTarget = Make(3, 0.0f, 0.0f);
  m_pValue->SetNDSGlobalContext(XID(13002, 5).ToU32());
  pTarget->ClearDirty(0xFFu);
  EXPECT_TRUE(m_pValue->SendValueTo(pTarget->GetID()));
  EXPECT_EQ(pTarget->GetNDSGlobalContext(), XID(13002, 5).ToU32());
  EXPECT_EQ(pTarget->GetNDSID().m_ID, XID(13002, 5));
  EXPECT_EQ(pTarget->GetNDSID().m_SentToID, XID(13002, 5));
  EXPECT_TRUE(Dirty(pTarget, cVI2_2DP::kDirtyData));
  EXPECT_EQ(pTarget->m_bDataChanged, 1);
  EXPECT_TRUE(m_pValue->SendValueTo(XID()));  // no target: nothing
}

TEST_F(CVI22DPStatesTest, LocalisedTextFallsBackToTheTokenAndTheFallback) {
  cVUZ_String text;
  bool bLocalised = true;
  m_pValue->LocaliseText("", "fallback", text, bLocalised);
  EXPECT_STREQ(text.c_str(), "fallback");
  EXPECT_FALSE(bLocalised);
  m_pValue->LocaliseText("FE_TOKEN", "fallback", text, bLocalised);  // no text hook
  EXPECT_STREQ(text.c_str(), "FE_TOKEN");
  EXPECT_FALSE(bLocalised);
}

// Every update's refresh walks the items afresh: an item refreshed by one
// update, alone or as another item's data parent, is refreshed again by
// each later update that finds its data dirty.
TEST_F(CVI22DPStatesTest, EachUpdateRefreshesTheItemsWhoseDataIsDirtyAgain) {
  for (const bool bParent : {false, true}) {
    SCOPED_TRACE(bParent ? "a data parent" : "alone");
    ValueItem* pChild = nullptr;
    if (bParent) {
      pChild = new ValueItem();
      pChild->SetID(XID(VI2UI_TYPE_BUTTON, 51));
      m_pScene->GetRoot()->AddChild(pChild);
      m_pScene->AddSubtree(pChild);
      pChild->GetNDSID().m_DataParentID = m_pValue->GetID();
    }
    for (int iUpdate = 1; iUpdate <= 3; ++iUpdate) {
      g_iCalls = 0;
      g_iServed = iUpdate;
      m_pValue->MarkDirty(cVI2_2DP::kDirtyData);
      m_pScene->Update(0.0, 1.0f / 60.0f);
      EXPECT_EQ(g_iCalls, 1) << "update " << iUpdate;
      EXPECT_EQ(m_pValue->m_iValue, iUpdate);
    }
    if (pChild != nullptr) m_pScene->RemoveItemAnywhere(pChild);
  }
}

TEST_F(CVI22DPStatesTest, ReplacingAnIdMovesTheChildrenAndRenamesTheBindingTargets) {
  cVI2_2DP* pOld = Make(2, 0.0f, 0.0f);
  cVI2_2DP* pNew = Make(3, 0.0f, 0.0f);
  cVI2_2DP* pChild = Make(4, 0.0f, 0.0f, 10.0f, 10.0f, pOld->GetID().ToU32());
  pChild->GetNDSID().m_SendToID = pOld->GetID();
  pChild->GetNDSID().m_DataParentID = pOld->GetID();
  // Keeping the tree only renames.
  m_pScene->GetRoot()->ReplaceID(pOld->GetID(), pNew->GetID(), true);
  EXPECT_EQ(pChild->GetParent(), pOld);
  pChild->ReplaceID(pOld->GetID(), pNew->GetID(), true);
  EXPECT_EQ(pChild->GetParent(), pOld);
  EXPECT_EQ(pChild->GetParentID(), pNew->GetID().ToU32());
  EXPECT_EQ(pChild->GetNDSID().m_SendToID, pNew->GetID());
  EXPECT_EQ(pChild->GetNDSID().m_DataParentID, pNew->GetID());
  // Otherwise the child moves under the new parent.
  pChild->ReplaceID(pNew->GetID(), pOld->GetID(), true);
  m_pScene->GetRoot()->ReplaceID(pOld->GetID(), pNew->GetID(), false);
  EXPECT_EQ(pChild->GetParent(), pNew);
  EXPECT_EQ(pChild->GetParentID(), pNew->GetID().ToU32());
}

}  // namespace cVI2_2DPStatesTestCases

namespace cVI2_2DPStatesTestCases {

// A primer that fills every output, and answers what the test asks.
int g_iAnswer = 1;
int ServeEverything(cNDS_Query* pQuery) {
  if (!pQuery) return 0;
  pQuery->m_TitleToken = "FE.Token";
  pQuery->m_bTokenResolved = true;
  pQuery->m_DisplayText = "Shown";
  pQuery->m_Value = 5;
  pQuery->m_Value2 = 60;
  pQuery->m_ResultID = XID(13004, 2);
  pQuery->m_Text2 = "Extra";
  pQuery->m_ColourCode = 0x11223344;
  pQuery->m_TextureID = XID(cNDS_Query::kTextureType, 7);
  return g_iAnswer;
}
constexpr uint16_t kEverythingField = 4;
bool RegisterEverything(cVI2_CBRegistry& reg) {
  RegisterServe(reg);
  return reg.RegisterCallback(
      &ServeEverything, static_cast<int32_t>(XID(cNDS_System::kFieldType, kEverythingField).ToU32()), 0);
}

// An item that notes each output it is handed, in order.
class RecordingItem : public ValueItem {
 public:
  void SetTitleToken(const char* psz) override { m_Applied.push_back(std::string("token ") + psz); }
  void SetTokenResolved(bool b) override { m_Applied.push_back(std::string("resolved ") + (b ? "1" : "0")); }
  void SetTitleText(const char* psz, bool) override { m_Applied.push_back(std::string("text ") + psz); }
  void SetIntValue(int32_t i) override { m_Applied.push_back("value " + std::to_string(i)); }
  void SetIntValue2(int32_t i) override { m_Applied.push_back("value2 " + std::to_string(i)); }
  void SetNDSGlobalContext(uint32_t u) override { m_Applied.push_back("userdata " + std::to_string(u)); }
  void SetDataText(cVUZ_String) override {}
  void SetExtraText(const cVUZ_String& text) override {
    m_Applied.push_back(std::string("extra ") + text.c_str());
  }
  void SetColourFromData(uint32_t u) override { m_Applied.push_back("colour " + std::to_string(u)); }
  bool SetValueFromQuery(const cNDS_Query& query) override {
    m_Applied.push_back("texture " + std::to_string(query.m_TextureID.GetIndex()));
    return true;
  }
  // As the toolkit's own items do: the activation ends with the refresh.
  void AfterRefresh() override { m_bActivated = false; }
  std::vector<std::string> m_Applied;
};

class CVI22DPPrimeOrderTest : public FlowSceneTest {
 protected:
  void SetUp() override {
    m_DataRegistrars = {&RegisterEverything};
    FlowSceneTest::SetUp();
    cNDS_Field* pField = m_p2D->GetDataSystem().AddField(kEverythingField);
    ASSERT_NE(pField, nullptr);
    pField->m_bString = 1;
    g_iAnswer = 1;
    m_pItem = new RecordingItem();
    m_pItem->SetID(XID(VI2UI_TYPE_BUTTON, 51));
    m_pScene->GetRoot()->AddChild(m_pItem);
    m_pScene->AddSubtree(m_pItem);
    m_pItem->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kEverythingField);
    m_pItem->GetNDSID().m_Flags |= cNDS_ID::kFlagAllowColourCoding;
  }
  void Prime() {
    m_pItem->m_Applied.clear();
    m_pItem->MarkDirty(cVI2_2DP::kDirtyData);
    m_pItem->RefreshData();
  }
  RecordingItem* m_pItem = nullptr;
};

// The outputs reach the item in one order: the texts, the numbers, the
// id, the extra text, the colour and last the texture group; an answer of
// 0 applies nothing. The user's activation is spent either way.
TEST_F(CVI22DPPrimeOrderTest, TheOutputsAreAppliedInOrderAndAZeroAnswerAppliesNothing) {
  m_pItem->m_bActivated = true;
  Prime();
  const std::vector<std::string> want = {
      "token FE.Token", "resolved 1",
      "text Shown",     "value 5",
      "value2 60",      "userdata " + std::to_string(XID(13004, 2).ToU32()),
      "extra Extra",    "colour " + std::to_string(0x11223344u),
      "texture 7"};
  EXPECT_EQ(m_pItem->m_Applied, want);
  EXPECT_FALSE(m_pItem->m_bActivated);
  g_iAnswer = 0;
  m_pItem->m_bActivated = true;
  Prime();
  EXPECT_TRUE(m_pItem->m_Applied.empty());
  EXPECT_FALSE(m_pItem->m_bActivated);
}

}  // namespace cVI2_2DPStatesTestCases

namespace cVI2_2DPStatesTestCases {

// An item whose data colour is its own colour (the toolkit's default).
class ColouredItem : public ValueItem {
 public:
  void AfterRefresh() override { m_bActivated = false; }
};

// An item present when its scene first lays out is primed by that pass
// itself: the colour its data gives is drawn from the next pass on, not
// lost with the bits of the pass that primed it (the local lobby's first
// row kept a white swatch).
TEST_F(CVI22DPPrimeOrderTest, AColourTheFirstPrimeGivesIsTheItemsFromTheNextPassOn) {
  auto* pItem = new ColouredItem();
  pItem->SetID(XID(VI2UI_TYPE_BUTTON, 52));
  m_pScene->GetRoot()->AddChild(pItem);
  m_pScene->AddSubtree(pItem);
  pItem->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kEverythingField);
  pItem->GetNDSID().m_Flags |= cNDS_ID::kFlagAllowColourCoding;
  pItem->SetActive(true);
  cVI2_ColourSet white;
  white.FillWhite();
  const XMatrix4f identity;
  const cVI2_Colour want = cVI2_ColourSet::FromPacked(0x11223344u);
  pItem->UpdateTransform(0, true, identity, white, 0.0f, 0.0f, false);
  ASSERT_TRUE(pItem->GetNDSID().HasSomethingToRefresh());
  pItem->UpdateTransform(0, true, identity, white, 0.0f, 0.0f, false);
  EXPECT_TRUE(pItem->GetFinalColours().Equals(want));
  // Later passes keep it.
  pItem->UpdateTransform(0, true, identity, white, 0.0f, 0.0f, false);
  EXPECT_TRUE(pItem->GetFinalColours().Equals(want));
}

}  // namespace cVI2_2DPStatesTestCases

namespace cVI2_2DPStatesTestCases {

// Fields whose data may not exist yet: while it does not, each answers
// nothing, two of them saying that nothing comes until the data appears
// (one may make it appear while it is asked, too late for that answer),
// the third not; once it exists each answers its value.
constexpr uint16_t kWaitingField = 5, kOtherWaitingField = 6, kPlainField = 7;
bool g_bDataThere = false;
bool g_bAppearWhileAsked = false;
int g_iWaitingCalls = 0, g_iPlainCalls = 0;
int AnswerWhenThere(cNDS_Query* pQuery, bool bSaysSo) {
  if (!pQuery) return 0;
  if (!g_bDataThere) {
    if (bSaysSo) {
      pQuery->m_Flags |= cNDS_Query::NDSQUERY_NOTHING_UNTIL_DATA;
      if (g_bAppearWhileAsked) {
        g_bAppearWhileAsked = false;
        g_bDataThere = true;
        cNDS_System::NoteDataAppeared();
      }
    }
    return 0;
  }
  pQuery->m_Value = g_iServed;
  return 1;
}
int ServeWaiting(cNDS_Query* pQuery) {
  ++g_iWaitingCalls;
  return AnswerWhenThere(pQuery, true);
}
int ServePlain(cNDS_Query* pQuery) {
  ++g_iPlainCalls;
  return AnswerWhenThere(pQuery, false);
}
bool RegisterWaiting(cVI2_CBRegistry& reg) {
  const auto id = [](uint16_t u) { return static_cast<int32_t>(XID(cNDS_System::kFieldType, u).ToU32()); };
  return reg.RegisterCallback(&ServeWaiting, id(kWaitingField), 0) &&
         reg.RegisterCallback(&ServeWaiting, id(kOtherWaitingField), 0) &&
         reg.RegisterCallback(&ServePlain, id(kPlainField), 0);
}

// An item that counts the refreshes that reached their end.
class CountedItem : public ValueItem {
 public:
  void AfterRefresh() override { ++m_iAfterRefresh; }
  int m_iAfterRefresh = 0;
};

class CVI22DPNothingUntilDataTest : public FlowSceneTest {
 protected:
  void SetUp() override {
    m_DataRegistrars = {&RegisterWaiting};
    FlowSceneTest::SetUp();
    for (const uint16_t u : {kWaitingField, kOtherWaitingField, kPlainField}) {
      cNDS_Field* pField = m_p2D->GetDataSystem().AddField(u);
      ASSERT_NE(pField, nullptr);
      pField->m_bValue = 1;
    }
    g_bDataThere = false;
    g_bAppearWhileAsked = false;
    g_iServed = 0;
    // The plain item first: each update asks it before the waiting one.
    m_pPlain = Add(61, kPlainField);
    m_pWaiting = Add(60, kWaitingField);
  }
  CountedItem* Add(uint16_t uIndex, uint16_t uField) {
    auto* pItem = new CountedItem();
    pItem->SetID(XID(VI2UI_TYPE_BUTTON, uIndex));
    m_pScene->GetRoot()->AddChild(pItem);
    m_pScene->AddSubtree(pItem);
    pItem->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, uField);
    return pItem;
  }
  static auto State(CountedItem* p) {
    return std::make_tuple(p->m_iValue, p->GetDirtyFlags(), p->m_iAfterRefresh, p->GetNDSID().m_Flags,
                           p->m_bDataChanged, p->m_bActivated);
  }
  CountedItem* m_pWaiting = nullptr;
  CountedItem* m_pPlain = nullptr;
};

// An item whose field answered that nothing comes until its data appears
// is asked again only when the data stamp moves, its field changes or the
// user accepts it, and ends every step as an item asked on every refresh
// does (value, dirty bits, refreshes ended, binding flags, change mark):
// only the number of requests differs.
TEST_F(CVI22DPNothingUntilDataTest, TheItemIsAskedAgainOnlyWhenItsAnswerMayHaveChanged) {
  struct Step {
    const char* pszWhat;
    std::function<void()> before;
    int iUpdates;
    int iWaitingCalls, iPlainCalls;  // over the step
    bool bAccept = false;            // one refresh as the user's accept instead of updates
  };
  const auto dirtyBoth = [this] {
    m_pWaiting->MarkDirty(cVI2_2DP::kDirtyData);
    m_pPlain->MarkDirty(cVI2_2DP::kDirtyData);
  };
  const Step steps[] = {
      {"no data yet", [] {}, 4, 1, 4},
      {"the stamp moves, the data still missing", [] { cNDS_System::NoteDataAppeared(); }, 3, 1, 3},
      {"the data appears",
       [] {
         g_bDataThere = true;
         g_iServed = 7;
         cNDS_System::NoteDataAppeared();
       },
       3, 1, 1},
      {"the data goes and the value is asked for",
       [&] {
         g_bDataThere = false;
         cNDS_System::NoteDataAppeared();
         dirtyBoth();
       },
       3, 1, 3},
      {"the binding's first-answer mark cleared",
       [this] {
         m_pWaiting->GetNDSID().m_Flags &= ~cNDS_ID::kFlagGotInitialVals;
         m_pPlain->GetNDSID().m_Flags &= ~cNDS_ID::kFlagGotInitialVals;
       },
       2, 0, 2},
      {"another field that waits",
       [this] { m_pWaiting->GetNDSID().m_FieldID = XID(cNDS_System::kFieldType, kOtherWaitingField); }, 2, 1,
       2},
      {"an accept", [] {}, 0, 1, 1, true},
      {"the data appears while the field is asked",
       [] {
         g_bAppearWhileAsked = true;
         g_iServed = 9;
         cNDS_System::NoteDataAppeared();
       },
       3, 2, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.pszWhat);
    step.before();
    g_iWaitingCalls = 0;
    g_iPlainCalls = 0;
    if (step.bAccept) {
      m_pWaiting->RefreshDataAsUserAction();
      m_pPlain->RefreshDataAsUserAction();
    }
    for (int i = 0; i < step.iUpdates; ++i) m_pScene->Update(0.0, 1.0f / 60.0f);
    EXPECT_EQ(g_iWaitingCalls, step.iWaitingCalls);
    EXPECT_EQ(g_iPlainCalls, step.iPlainCalls);
    EXPECT_EQ(State(m_pWaiting), State(m_pPlain));
  }
  EXPECT_EQ(m_pWaiting->m_iValue, 9);
}

}  // namespace cVI2_2DPStatesTestCases

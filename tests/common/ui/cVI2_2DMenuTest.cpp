/*
 * Drives menus in a live UI scene and checks when an activator callback switches them on or off,
 * plus their legend, analytics, sound, listener and outline behaviour. The fixture loads a small
 * callback database, registers one shared callback under two activator ids, and builds menus from
 * JSON fragments. Tests steer that callback through file-level globals: they set the answer, run a
 * scene update or a direct evaluation, then read the menu's flags or the recorded context. Report
 * and sound hooks append to static lists that outlive a test, so tests clear a list before relying
 * on it and unhook at the end.
 */
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VI2FlowSceneSupport.h"
#include "common/ui/cNDS_Store.h"
#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_2DMenu.h"
#include "common/ui/cVI2_CBSystem.h"
#include "common/ui/cVI2_UIClock.h"
#include "common/ui/cVUZ_Filter.h"
#include "tests/support/PrimitiveRecords.h"

namespace cVI2_2DMenuTestCases {

// A menu goes on when this answer equals its m_ActivatorState, so 0 switches on a menu whose state
// is false.
int g_iAnswer = 1;
// Counts the calls that name a calling menu; a call with a null caller still updates the context
// and gets the answer.
int g_iAsked = 0;
XID g_LastContext;  // the context the activator was last asked with
int Activator(const XID& context, cVI2_2DP* pCaller) {
  if (pCaller) ++g_iAsked;
  g_LastContext = context;
  return g_iAnswer;
}

// A list with a store of row ids, as the menus of its rows read it.
class CVI22DMenuTestList : public cVI2_2DP {
 public:
  cNDS_Store* GetDataList() override { return &m_Store; }
  cNDS_Store m_Store;
};

// Packs type and index into the 32-bit form that the JSON blocks, CreateItem and RegisterCallback
// take.
uint32_t Id(uint16_t uType, uint16_t uIndex) { return XID(uType, uIndex).ToU32(); }

// Scene A of the flow is current. Activator 1 is asked while its scene is
// current, activator 2 (a global activator) always; both call Activator.
class CVI22DMenuTest : public vi2test::FlowSceneTest {
 protected:
  // The base set-up has to run first, because the callback system is reached through m_p2D right
  // after it.
  void SetUp() override {
    FlowSceneTest::SetUp();
    cVI2_CBSystem& db = m_p2D->GetCallbackSystem();
    // The m_GlobalID indices 11 and 12 must stay equal to the 10 + u used in the registration loop
    // below, which ties the function to activators 1 and 2. An index with no entry here, such as
    // 7, gives a menu whose activator is not registered.
    const std::string strDB =
        "{\"ACTIVATOR\": {\"count\": 3, \"CB_[1]\": {\"m_ID:Index\": 1, \"m_GlobalID:Index\": 11, "
        "\"m_Type\": 5, "
        "\"m_Name\": \"Local\"}, \"CB_[2]\": {\"m_ID:Index\": 2, \"m_GlobalID:Index\": 12, \"m_Type\": 5, "
        "\"m_Name\": \"Global\", \"m_bIsGlobalActivator\": true}}}";
    ASSERT_TRUE(db.LoadFromText(strDB.data(), static_cast<uint32_t>(strDB.size()), "callbacks.jsn"));
    for (uint16_t u = 1; u <= 2; ++u)
      ASSERT_TRUE(db.GetRegistry().RegisterCallback(&Activator,
                                                    static_cast<int32_t>(Id(VI2CB_RUNTIMECALLBACK, 10 + u)),
                                                    static_cast<int32_t>(Id(VI2CB_ACTIVATOR, u))));
    // These globals survive from one test to the next, so both are reset here. g_LastContext is
    // not, and a test that reads it must seed it first.
    g_iAnswer = 1;
    g_iAsked = 0;
  }
  // A menu loaded from its item block, as a scene file gives it.
  cVI2_2DMenu* MakeMenu(cVI2_2DScene* pScene, uint16_t uIndex, const std::string& strMenu,
                        bool bActive = false) {
    const uint32_t uID = Id(VI2UI_TYPE_MENU, uIndex);
    auto* pMenu = static_cast<cVI2_2DMenu*>(pScene->CreateItem(VI2UI_TYPE_MENU, uID, 0));
    EXPECT_NE(pMenu, nullptr);
    // EXPECT_NE records a failure but does not return, and the ASSERT macros cannot be used in a
    // function that returns a value, so null is handled by hand.
    if (!pMenu) return nullptr;
    Json::Value block;
    // strMenu is the inside of the "mnu" object without its braces; an empty string gives an empty
    // block, and so a menu without an activator.
    Json::Reader().parse("{\"general\": {\"m_id\": " + std::to_string(uID) + "}, \"mnu\": {" + strMenu + "}}",
                         block);
    EXPECT_TRUE(pMenu->LoadJSON(block));
    // The flags are written after the load and directly, not through SetActive, which would also
    // ask the activators below the menu. A test thus starts from exactly the state it names.
    pMenu->WriteFlag(cVI2_2DP::kFlagActive, bActive);
    pMenu->WriteFlag(cVI2_2DP::kFlagParentActive, true);
    return pMenu;
  }
  // Returns bare members with no trailing comma, so callers append further ones starting with ",
  // ".
  static std::string Activated(uint16_t uActivator, bool bState = true) {
    return "\"m_ActivatorID\": " + std::to_string(Id(VI2CB_ACTIVATOR, uActivator)) +
           ", \"m_ActivatorState\": " + (bState ? "true" : "false");
  }
};

TEST_F(CVI22DMenuTest, TheActivatorsAnswerSwitchesTheMenu) {
  struct Case {
    int iAnswer;
    bool bState;
    bool bActiveBefore;
    bool bActiveAfter;
  };
  // Columns are answer, wanted state, active before, active after. For example, answer 0 with
  // state false is a match and turns an inactive menu on, while answer 0 with state true turns an
  // active one off.
  const Case kCases[] = {
      {1, true, false, true},     {0, true, true, false},       {0, false, false, true},
      {1, false, true, false},    {777777, false, false, true},  // "unimplemented" always matches
      {777777, true, true, true},
  };
  uint16_t uIndex = 10;
  for (const Case& c : kCases) {
    cVI2_2DMenu* pMenu = MakeMenu(m_pScene, uIndex++, Activated(1, c.bState), c.bActiveBefore);
    ASSERT_TRUE(pMenu->IsActivatorRegistered());
    g_iAnswer = c.iAnswer;
    m_pScene->Update(0.0, 1.0f);
    EXPECT_EQ(pMenu->HasFlags(cVI2_2DP::kFlagActive), c.bActiveAfter) << c.iAnswer << " " << c.bState;
    // Removing the menu each round also takes it off the scene's activator list, which the count
    // after the loop confirms.
    m_pScene->RemoveItem(pMenu->GetID().GetIndex());
  }
  EXPECT_EQ(m_pScene->GetActivatorMenuCount(false), 0u);
}

TEST_F(CVI22DMenuTest, AMenuThatComesOnReplaysItsReEntry) {
  cVI2_2DMenu* pMenu = MakeMenu(m_pScene, 10, Activated(1));
  cVI2_2DEvent* pReEntry = Watch(pMenu, 5);
  pReEntry->CreateCommand(VI2UI_TYPE_ANI_BLOCKPLATFORM)->SetWindow(0.0f, 10.0f);
  // Moves the event away from its start, so that the time of 0 checked below can only come from a
  // replay.
  pReEntry->SetTimes(6.0f, 6.0f);
  m_pScene->MarkNeedsUpdate();
  pMenu->EvaluateActivator();
  EXPECT_TRUE(pMenu->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_TRUE(pReEntry->IsActive());
  EXPECT_EQ(pReEntry->GetTime(), 0.0f);
  // Asked again while on: nothing is replayed.
  pReEntry->SetTimes(3.0f, 3.0f);
  pMenu->EvaluateActivator();
  EXPECT_EQ(pReEntry->GetTime(), 3.0f);
}

TEST_F(CVI22DMenuTest, ANullContextLeavesTheMenuAsItIsWhenItIgnoresIt) {
  g_iAnswer = 0;
  cVI2_2DMenu* pOn = MakeMenu(m_pScene, 10, Activated(1) + ", \"m_bIgnoreNullContext\": true", true);
  cVI2_2DMenu* pOff = MakeMenu(m_pScene, 11, Activated(1) + ", \"m_bIgnoreNullContext\": true", false);
  // Answer 1 matches the state true, so pOff would come on if its activator were asked. The zero
  // count covers pOn, which would stay on either way.
  g_iAnswer = 1;
  m_pScene->Update(0.0, 1.0f);
  EXPECT_TRUE(pOn->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_FALSE(pOff->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_EQ(g_iAsked, 0);
}

TEST_F(CVI22DMenuTest, ARowsMenuIsAskedWithItsRowsElementAndARowOutsideTheStoreWithZero) {
  auto* pList = new CVI22DMenuTestList();  // the scene owns it
  ASSERT_TRUE(m_pScene->AddItem(pList, Id(9001, 50), true));
  pList->m_Store.CreateIDStore();
  // The store holds indices 100 to 103 at positions 0 to 3.
  cVUZ_Filter* pRows = pList->m_Store.GetIDList();
  pRows->Allocate(4);
  for (uint16_t u = 0; u < 4; ++u) pRows->Add(XID(13001, static_cast<uint16_t>(100 + u)));
  cVI2_2DMenu* pRow = MakeMenu(m_pScene, 12, Activated(1));
  cNDS_ID& binding = pRow->GetNDSID();
  // The parent id must be the one the list was added under, since the row finds its store through
  // it.
  binding.m_DataParentID = XID(9001, 50);
  binding.m_FieldID = XID(12002, 3);
  binding.m_OffsetIndex = 2;
  struct Case {
    // The position read is the list index plus the offset 2: 1 gives 3 and so 103, -2 gives 0 and
    // so 100. 2 gives 4, past the end, and -3 gives -1, before the start; both pass a default XID.
    int32_t iListIndex;
    XID expected;
  } const kCases[] = {{1, XID(13001, 103)}, {-2, XID(13001, 100)}, {2, XID()}, {-3, XID()}};
  for (const Case& c : kCases) {
    pList->SetNDSDataIndex(c.iListIndex);
    // A non-zero seed tells a call made with the zero context from no call at all.
    g_LastContext = XID(1, 1);
    pRow->EvaluateActivator();
    EXPECT_EQ(g_LastContext, c.expected) << c.iListIndex;
  }
}

TEST_F(CVI22DMenuTest, OnlyGlobalActivatorsAreAskedInASceneTheFlowDoesNotDrive) {
  cVI2_2DScene other;
  other.Initialise(0);
  cVI2_2DMenu* pLocal = MakeMenu(&other, 10, Activated(1));
  cVI2_2DMenu* pGlobal = MakeMenu(&other, 11, Activated(2));
  EXPECT_EQ(other.GetActivatorMenuCount(false), 1u);
  EXPECT_EQ(other.GetActivatorMenuCount(true), 1u);
  // The shared answer is still 1, which matches both menus' state, so the only thing that can keep
  // pLocal off is not being asked.
  other.Update(0.0, 1.0f);
  EXPECT_FALSE(pLocal->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_TRUE(pGlobal->HasFlags(cVI2_2DP::kFlagActive));
  // An unknown activator is not registered; a deleted menu leaves its list.
  cVI2_2DMenu* pUnknown = MakeMenu(&other, 12, Activated(7));
  EXPECT_FALSE(pUnknown->IsActivatorRegistered());
  other.RemoveItem(11);
  EXPECT_EQ(other.GetActivatorMenuCount(true), 0u);
  other.Clear();
}

TEST_F(CVI22DMenuTest, ALeavingSceneThatMayComeBackAsksItsMenus) {
  cVI2_2DMenu* pMenu = MakeMenu(m_pScene, 10, Activated(1), true);
  g_iAnswer = 0;
  cVI2_RFlowScene* pNode = gRFlowSystem.GetTopScene();
  ASSERT_EQ(pNode->GetScene(), m_pScene);
  pNode->m_bDeletable = true;
  struct Case {
    bool bReturnable;
    bool bPaused;
    bool bActiveAfter;
  };
  // The menu is not reset between rounds, so the case that switches it off has to come last. Its
  // activator is asked when the scene is returnable and not paused; answer 0 against state true
  // then turns it off.
  for (const Case& c : {Case{false, false, true}, Case{true, true, true}, Case{true, false, false}}) {
    pNode->m_bReturnable = c.bReturnable;
    EXPECT_EQ(pNode->Evaluate(0.0f, 1.0f, c.bPaused), VI2FLOW_LEAVE);
    EXPECT_EQ(pMenu->HasFlags(cVI2_2DP::kFlagActive), c.bActiveAfter) << c.bReturnable << c.bPaused;
  }
  pNode->m_bDeletable = false;
}

TEST_F(CVI22DMenuTest, SwitchingAMenuOnAsksTheActivatorsBelowIt) {
  cVI2_2DMenu* pParent = MakeMenu(m_pScene, 10, "");
  // The child starts active while its activator will answer 0, so it goes off only if switching
  // the parent on really asks it.
  cVI2_2DMenu* pChild = MakeMenu(m_pScene, 11, Activated(1), true);
  pChild->Reparent(pParent);
  g_iAnswer = 0;
  pParent->SetActive(true);
  EXPECT_FALSE(pChild->HasFlags(cVI2_2DP::kFlagActive));
  EXPECT_TRUE(m_pScene->GetFocusSystem().IsRebuildNeeded());
}

TEST_F(CVI22DMenuTest, TheMenuBlockSavesAndLoadsAndAListenerHearsTheScene) {
  cVI2_2DMenu* pMenu = MakeMenu(m_pScene, 10,
                                Activated(2, false) +
                                    ", \"m_bListener\": true, \"m_bIgnoreDirtyFocusSystem\": true, "
                                    "\"m_legendText\": \"LEGEND_BACK\"");
  EXPECT_EQ(m_pScene->GetListenerMenu(), pMenu);
  Json::Value saved;
  ASSERT_TRUE(pMenu->SaveJSON(saved));
  EXPECT_FALSE(saved["mnu"].isMember("m_analyticsScreenName"));  // empty: not written
  // This copy belongs to no scene, so its values can come only from the saved block.
  cVI2_2DMenu copy;
  ASSERT_TRUE(copy.LoadJSON(saved));
  EXPECT_EQ(copy.m_ActivatorID, Id(VI2CB_ACTIVATOR, 2));
  EXPECT_FALSE(copy.m_ActivatorState);
  EXPECT_TRUE(copy.m_bListener);
  EXPECT_TRUE(copy.m_bIgnoreDirtyFocusSystem);
  EXPECT_STREQ(copy.m_legendText.c_str(), "LEGEND_BACK");
  // The listener's event of a sent type runs one step at once.
  cVI2_2DEvent* pHeard = Watch(pMenu, 12);
  g_iAnswer = 0;  // the answer that keeps this menu on
  pMenu->SetActive(true);
  ASSERT_TRUE(pMenu->IsActiveWithParents());
  auto* pCommand = pHeard->CreateCommand(VI2UI_TYPE_ANI_BLOCKPLATFORM);
  pCommand->SetWindow(0.0f, 10.0f);
  // The type 12 matches the watched event. The event advances to time 1 without becoming active,
  // although its command's window runs to 10.
  m_pScene->SendEvent(0, 12, 6, 0, 0);
  EXPECT_FALSE(pHeard->IsActive());
  EXPECT_EQ(pHeard->GetTime(), 1.0f);
  // Deleting the listener leaves the scene without one.
  m_pScene->RemoveItem(10);
  EXPECT_EQ(m_pScene->GetListenerMenu(), nullptr);
}

std::vector<std::string>& Reported() {
  static std::vector<std::string> s_Reported;
  return s_Reported;
}
// The hook is a plain function pointer and cannot carry state, hence the static list. The name is
// copied into a string, so the caller's buffer need not outlive the call.
void RecordReport(const char* pszName) { Reported().emplace_back(pszName); }

TEST_F(CVI22DMenuTest, TheHighestLegendIsShownAndTheScreenIsReportedOncePerPriming) {
  Reported().clear();
  m_p2D->SetAnalyticsHook(&RecordReport);
  cVI2_2DMenu* pLow = MakeMenu(m_pScene, 10, "\"m_legendText\": \"LOW\", \"m_analyticsScreenName\": \"Options\"", true);
  cVI2_2DMenu* pHigh = MakeMenu(m_pScene, 11, "\"m_legendText\": \"HIGH\"", true);
  pLow->SetLayer(3, true);
  pHigh->SetLayer(5, true);
  // The higher layer is drawn first, so the later draw of layer 3 shows that draw order alone does
  // not take the legend.
  pHigh->Render();
  pLow->Render();
  EXPECT_EQ(m_pScene->GetLegendMenu(), pHigh);
  // Equal layers: the later drawn wins.
  pLow->SetLayer(5, true);
  pLow->Render();
  EXPECT_EQ(m_pScene->GetLegendMenu(), pLow);
  // Not primed yet: no report; primed once, reported once.
  pLow->Render();
  EXPECT_TRUE(Reported().empty());
  // Invalidate primes the report; the first Render after it sends the name and clears the pending
  // state, so the other two send nothing.
  pLow->Invalidate(false, false);
  ASSERT_TRUE(pLow->IsAnalyticsPending());
  for (int i = 0; i < 3; ++i) pLow->Render();
  EXPECT_EQ(Reported(), std::vector<std::string>{"Options"});
  EXPECT_FALSE(pLow->IsAnalyticsPending());
  pLow->Invalidate(false, false);
  pLow->Render();
  EXPECT_EQ(Reported().size(), 2u);
  m_p2D->SetAnalyticsHook(nullptr);
}

std::vector<std::string>& Played() {
  static std::vector<std::string> s_Played;
  return s_Played;
}
void RecordSound(const char* pszName) { Played().emplace_back(pszName); }

TEST_F(CVI22DMenuTest, APressPlaysTheClickAndTheReleaseCommitsTheMenu) {
  Played().clear();
  m_p2D->SetSoundHook(&RecordSound);
  cVI2_2DMenu* pMenu = MakeMenu(m_pScene, 10, "", true);
  pMenu->SetClickSound("ui_click");
  // Cleared first, so the dirty bit checked at the end must come from the accept calls.
  pMenu->ClearDirty(cVI2_2DP::kDirtyAppearance);
  EXPECT_FALSE(pMenu->OnAccept(true, 0));
  EXPECT_EQ(Played(), std::vector<std::string>{"ui_click"});
  EXPECT_FALSE(pMenu->IsActivated());
  // The release plays nothing, commits, and leaves as the binding says
  // (no exit here: false).
  EXPECT_FALSE(pMenu->OnAccept(false, 0));
  EXPECT_EQ(Played().size(), 1u);
  EXPECT_TRUE(pMenu->IsActivated());
  EXPECT_TRUE(pMenu->m_bDataChanged);
  EXPECT_NE(pMenu->GetDirtyFlags() & cVI2_2DP::kDirtyAppearance, 0u);
  m_p2D->SetSoundHook(nullptr);
}

TEST_F(CVI22DMenuTest, WhileEditingAMenuDrawsItsOutlineAndReportsNothing) {
  test_support::InstalledRenderManager rm;
  Reported().clear();
  m_p2D->SetAnalyticsHook(&RecordReport);
  cVI2_2DMenu* pMenu = MakeMenu(m_pScene, 10, "\"m_legendText\": \"L\", \"m_analyticsScreenName\": \"S\"", true);
  pMenu->SetRect(0.0f, 0.0f, 100.0f, 40.0f);
  // Primes the report, so that the empty list below is due to the stopped clock and not to a
  // missing priming.
  pMenu->Invalidate(false, false);
  m_p2D->GetClock().SetState(cVI2_UIClock::kStateStopped);
  rm.Primitives().ResetLayers();
  pMenu->Render();
  // The clock is set running again before the first ASSERT, which could leave the test early with
  // it stopped.
  m_p2D->GetClock().SetState(cVI2_UIClock::kStateRunning);
  const auto lines = rm.Records(static_cast<int32_t>(pMenu->GetRenderLayer()));
  ASSERT_EQ(lines.size(), 4u);
  // Starting values beyond any coordinate used here, so the first end point replaces both.
  float fMinX = 1e9f, fMaxX = -1e9f;
  for (const XPrimitive& line : lines) {
    EXPECT_EQ(line.uKind, XPrimitive::kLine);
    EXPECT_FLOAT_EQ(line.aafCornerColours[0][0], 200.0f / 255.0f);
    EXPECT_EQ(line.aafCornerColours[0][2], 0.0f);
    EXPECT_EQ(line.iOrder, pMenu->GetLayer());
    for (float fX : {line.afPointA[0], line.afPointB[0]}) {
      fMinX = std::min(fMinX, fX);
      fMaxX = std::max(fMaxX, fX);
    }
  }
  EXPECT_FLOAT_EQ(fMaxX - fMinX, 104.0f);  // the width and 4 pixels
  EXPECT_TRUE(Reported().empty());
  EXPECT_EQ(m_pScene->GetLegendMenu(), nullptr);
  m_p2D->SetAnalyticsHook(nullptr);
}

}  // namespace cVI2_2DMenuTestCases

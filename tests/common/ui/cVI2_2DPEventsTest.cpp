// The item's operations on the events of its tree, the scene's scoped
// event sends built on them, and the commands' reference lines.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/cVI2_2DAni.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVUZ_Paths.h"

namespace cVI2_2DPEventsTestCases {

// A command that counts the passes it ran in.
class CountingAni : public cVI2_2DAni {
 public:
  int32_t Execute(float, float) override {
    ++m_iRuns;
    return VI2ANI_RESULT_CONTINUE;
  }
  int32_t m_iRuns = 0;
};

// A command that names another item by its index, as the messaging
// commands do.
class NamingAni : public cVI2_2DAni {
 public:
  void LogReference(XID id) const override { LogIndexReference(id, m_uIndex, "Send"); }
  uint16_t m_uIndex = 0;
};

// A tree under the scene root: A(3) -> { B(4) -> D(6), C(5) }, every item
// active and holding event 9 (a ten-tick timeline) at time 7.
class CVI22DPEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cVI2_2DSystem::DestroyInstance();
    cVI2_2DSystem::GetInstance();
    m_Scene.Initialise(0);
    m_Items["A"] = Make(3, 0);
    m_Items["B"] = Make(4, 3);
    m_Items["C"] = Make(5, 3);
    m_Items["D"] = Make(6, 4);
    for (auto& [name, pItem] : m_Items) {
      pItem->SetActive(true);
      cVI2_2DEvent* pEvent = pItem->GetOrCreateEventSystem()->GetOrCreateEvent(9);
      auto* pCommand = new CountingAni();
      pCommand->SetWindow(0.0f, 10.0f);
      pEvent->AddCommand(pCommand);
      pEvent->SetTimes(7.0f, 7.0f);
      m_Commands[name] = pCommand;
    }
  }
  void TearDown() override {
    m_Scene.Clear();
    cVI2_2DSystem::DestroyInstance();
  }
  cVI2_2DP* Make(uint16_t uIndex, uint16_t uParent) {
    return m_Scene.CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, uIndex).ToU32(),
                              uParent ? XID(VI2UI_TYPE_POLY, uParent).ToU32() : 0u);
  }
  cVI2_2DEvent* Event(const char* pszName) { return m_Items[pszName]->GetEventSystem()->HandlerGet(9); }
  // The names of the items whose event 9 is active, in name order.
  std::string Active() {
    std::string s;
    for (auto& [name, pItem] : m_Items)
      if (pItem->IsEventActive(9)) s += name;
    return s;
  }

  cVI2_2DScene m_Scene;
  std::map<std::string, cVI2_2DP*> m_Items;
  std::map<std::string, CountingAni*> m_Commands;
};

TEST_F(CVI22DPEventsTest, AScopedStartReachesTheItemsOfItsScope) {
  struct Case {
    const char* pszFrom;
    int32_t iScope;
    uint16_t uIdIndex;
    const char* pszActive;
  };
  const Case kCases[] = {
      {"A", 1, 0, "ABCD"},  // the item and every descendant
      {"A", 2, 0, "BC"},    // the children only
      {"A", 3, 0, "BCD"},   // every descendant, not the item
      {"D", 4, 0, "B"},     // the parent
      {"D", 5, 0, "AB"},    // every ancestor (the root has no event)
      {"A", 6, 0, ""},      // none
      {"B", 0, 4, "B"},     // any other scope: the item named by the id
      {"B", 0, 5, ""},      //   and nothing for another id
      {"B", 17, 4, "B"},
  };
  for (const Case& c : kCases) {
    for (auto& [name, pItem] : m_Items) Event(name.c_str())->StopAndRewind();
    m_Items[c.pszFrom]->StartEventScoped(3.0f, 9, c.iScope, XID(VI2UI_TYPE_POLY, c.uIdIndex));
    EXPECT_EQ(Active(), c.pszActive) << c.pszFrom << " scope " << c.iScope;
    for (const char* p = c.pszActive; *p; ++p) EXPECT_EQ(Event(std::string(1, *p).c_str())->GetTime(), 3.0f);
  }
  // Types outside 1 to 82 start nothing.
  for (auto& [name, pItem] : m_Items) Event(name.c_str())->StopAndRewind();
  m_Items["A"]->StartEventScoped(3.0f, 0, 1, XID());
  m_Items["A"]->StartEventScoped(3.0f, 83, 1, XID());
  EXPECT_EQ(Active(), "");
}

TEST_F(CVI22DPEventsTest, AStartAtMinusOneKeepsEachEventsOwnTime) {
  Event("B")->SetTimes(2.0f, 2.0f);
  m_Items["A"]->StartEventScoped(-1.0f, 9, 1, XID());
  EXPECT_EQ(Active(), "ABCD");
  EXPECT_EQ(Event("A")->GetTime(), 7.0f);
  EXPECT_EQ(Event("B")->GetTime(), 2.0f);
}

TEST_F(CVI22DPEventsTest, ASubtreeSnapSkipsInactiveChildrenAndSnapsEachItemOnce) {
  m_Items["B"]->SetActive(false);
  m_Items["A"]->SnapEventInSubtree(9);
  EXPECT_EQ(m_Commands["A"]->m_iRuns, 1);
  EXPECT_EQ(m_Commands["C"]->m_iRuns, 1);
  EXPECT_EQ(m_Commands["B"]->m_iRuns, 0);
  EXPECT_EQ(m_Commands["D"]->m_iRuns, 0);  // below the inactive child: untouched
  EXPECT_EQ(Event("D")->GetTime(), 7.0f);
  // A snap leaves the event at its end state of the first two ticks.
  EXPECT_EQ(Event("A")->GetTime(), 4.0f);
}

TEST_F(CVI22DPEventsTest, StoppingInDescendantsRewindsThemAndLeavesTheItem) {
  m_Items["A"]->StartEventScoped(5.0f, 9, 1, XID());
  m_Items["A"]->StopEventInDescendants(9);
  EXPECT_EQ(Active(), "A");
  EXPECT_EQ(Event("A")->GetTime(), 5.0f);
  EXPECT_EQ(Event("D")->GetTime(), 0.0f);
  EXPECT_EQ(Event("D")->GetLastTime(), 0.0f);
  m_Items["A"]->StopAllEvents();
  EXPECT_EQ(Active(), "");
  EXPECT_FALSE(m_Items["A"]->IsEventActive(10));  // no such event
}

TEST_F(CVI22DPEventsTest, TheScenesScopedSendsGoThroughTheItemsScopes) {
  // Scope 1 starts from every active item without a parent: the root's
  // whole tree, descendants included.
  m_Scene.SendEvent(0, 9, 1, 0, 0);
  EXPECT_EQ(Active(), "ABCD");
  EXPECT_EQ(Event("D")->GetTime(), 0.0f);
  for (auto& [name, pItem] : m_Items) Event(name.c_str())->StopAndRewind();
  // Scopes 2 to 5 start from the target; 31268 keeps the times.
  Event("B")->SetTimes(6.0f, 6.0f);
  EXPECT_EQ(m_Scene.SendEvent(cVI2_2DScene::kKeepEventTime, 9, 2, 0, XID(VI2UI_TYPE_POLY, 3).ToU32()), 1);
  EXPECT_EQ(Active(), "BC");
  EXPECT_EQ(Event("B")->GetTime(), 6.0f);
  EXPECT_EQ(m_Scene.SendEvent(0, 9, 3, 0, XID(VI2UI_TYPE_POLY, 77).ToU32()), 0);
}

std::vector<std::string> g_Logged;
void Echo(const char* pszLine) { g_Logged.emplace_back(pszLine); }

TEST_F(CVI22DPEventsTest, ACommandNamingAnItemWritesWhereItIsNamed) {
  vuztest::ScratchDir dir{"item_events", true};
  cVUZ_InfoLog& log = cVUZ_Paths::GetInstance()->GetInfoLog();
  log.Open();
  g_Logged.clear();
  cVUZ_InfoLog::SetEchoHook(&Echo);
  cVI2_2DP* pB = m_Items["B"];
  pB->SetName("Panel");
  cVI2_2DEvent* pCreate = pB->GetEventSystem()->GetOrCreateEvent(2);
  auto* pNaming = new NamingAni();
  pNaming->SetWindow(5.7f, 1.0f);
  pNaming->m_uIndex = 6;
  pCreate->AddCommand(pNaming);
  pCreate->SetEditorName("Intro");
  // The other item's id: only its index half counts.
  pB->LogEventReferences(XID(VI2UI_TYPE_TEXT, 5));
  pB->LogEventReferences(XID(VI2UI_TYPE_TEXT, 6));
  cVUZ_InfoLog::SetEchoHook(nullptr);
  log.Stop();
  const std::vector<std::string> lines = g_Logged;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(
      lines[0].find("Event [ON CREATE --> [Intro]] --> Ani: Send --> Time [5] --> Item: [VI2UI_TYPE_POLY]"
                    "[Panel][4]"),
      std::string::npos)
      << lines[0];
}

}  // namespace cVI2_2DPEventsTestCases

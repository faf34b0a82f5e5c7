// A 2-D system with a flow graph of one scene (start -> scene "A"), so that
// scene A is the scene the flow system drives: focus, navigation and input
// act on it. Items are plain coloured quads placed by centre and size.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VUZTestSupport.h"
#include "common/ui/cVI2_2DEvent.h"
#include "common/ui/cVI2_2DEventSys.h"
#include "common/ui/cVI2_2DP.h"
#include "common/ui/cVI2_2DScene.h"
#include "common/ui/cVI2_2DSystem.h"
#include "common/ui/cVI2_RFlowItems.h"
#include "common/ui/cVI2_RFlowScene.h"
#include "common/ui/cVI2_RFlowSystem.h"

namespace vi2test {

// A tab button of a group that owns a page item.
class TabStub : public cVI2_2DP {
 public:
  int32_t GetTabGroup() const override { return m_iGroup; }
  cVI2_2DP* GetTabPage() const override { return m_pPage; }
  int32_t GetTabState() const override { return m_iState; }
  bool IsCurrentTab() const override { return m_bCurrent; }
  void RefreshTab() override { ++m_iRefreshes; }
  int32_t m_iGroup = 0;
  cVI2_2DP* m_pPage = nullptr;
  int32_t m_iState = 0;
  bool m_bCurrent = false;
  int32_t m_iRefreshes = 0;
};

class FlowSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gRFlowSystem.Shutdown();
    cVI2_2DSystem::DestroyInstance();
    m_p2D = cVI2_2DSystem::GetInstance();
    m_p2D->Initialise({}, m_DataRegistrars, false, nullptr, nullptr);
    m_Dir.Write("a.scn", kEmptyScene);
    ASSERT_TRUE(gRFlowSystem.InitialiseFromText(OneSceneFlow(), "system.flw")) << gRFlowSystem.GetError();
    cVI2_RFlowScene* pTop = gRFlowSystem.GetTopScene();
    ASSERT_NE(pTop, nullptr);
    m_pScene = pTop->GetScene();
    ASSERT_NE(m_pScene, nullptr);
    m_pScene->Update(0.0, 0.0f);
  }
  void TearDown() override {
    gRFlowSystem.Shutdown();
    cVI2_2DSystem::DestroyInstance();
  }

  // A focusable, clickable item centred at (x, y), y up.
  cVI2_2DP* Make(cVI2_2DScene* pScene, uint16_t uIndex, float fX, float fY, float fW = 10.0f,
                 float fH = 10.0f, uint32_t uParent = 0) {
    cVI2_2DP* pItem = pScene->CreateItem(VI2UI_TYPE_POLY, XID(VI2UI_TYPE_POLY, uIndex).ToU32(), uParent);
    EXPECT_NE(pItem, nullptr);
    if (!pItem) return nullptr;
    pItem->SetRect(fX, fY, fW, fH);
    pItem->WriteFlag(cVI2_2DP::kFlagFocusable | cVI2_2DP::kFlagClickable, true);
    return pItem;
  }
  cVI2_2DP* Make(uint16_t uIndex, float fX, float fY, float fW = 10.0f, float fH = 10.0f,
                 uint32_t uParent = 0) {
    return Make(m_pScene, uIndex, fX, fY, fW, fH, uParent);
  }
  TabStub* MakeTab(uint16_t uIndex, int32_t iGroup, cVI2_2DP* pPage) {
    auto* pTab = new TabStub();
    pTab->SetID(XID(VI2UI_TYPE_TABBUTTON, uIndex));
    pTab->m_iGroup = iGroup;
    pTab->m_pPage = pPage;
    m_pScene->GetRoot()->AddChild(pTab);
    m_pScene->AddSubtree(pTab);
    return pTab;
  }
  // Positions follow the rectangles.
  void Place() { m_pScene->Update(0.0, 1.0f / 60.0f); }
  // The navigation list rebuilt from the root and the initial focus taken.
  void Rebuild() {
    Place();
    m_pScene->GetFocusSystem().Rebuild(m_pScene->GetRoot(), false);
  }
  cVI2_2DP* Focused() const { return m_p2D->GetNavigation().GetFocusedItem(); }
  // An event of the item whose activation tests can watch.
  static cVI2_2DEvent* Watch(cVI2_2DP* pItem, int32_t iType) {
    return pItem->GetOrCreateEventSystem()->GetOrCreateEvent(iType);
  }

  std::string OneSceneFlow() const {
    const auto id = [](uint16_t uType, uint16_t uIndex) {
      return std::to_string(XID(uType, uIndex).ToU32());
    };
    const std::string strStart =
        "{\"m_id\": " + id(FLOW_TYPE_START, 1) +
        ", \"linkLoopMax\": 1, \"links\": {\"0\": {\"m_id\": " + id(FLOW_TYPE_LINK, 1) +
        ", \"m_LinkName\": \"out\", \"m_Plug\": {\"m_ConnectedToID\": " + id(FLOW_TYPE_SCENE, 2) +
        "}, \"m_LinkIndex\": 0}}}";
    const std::string strScene = "{\"m_id\": " + id(FLOW_TYPE_SCENE, 2) +
                                 ", \"m_Name\": \"A\", \"m_MenuFilename\": \"" + m_Dir.Path("a.scn") +
                                 "\", \"m_MusicName\": \"None\"}";
    return "{\"system\": {\"version\": 1.0, \"loopMax\": 2}, \"list\": {\"0\": " + strStart +
           ", \"1\": " + strScene + "}}";
  }

  static constexpr const char* kEmptyScene =
      R"({"scene": {"loopMax": 0, "list": {}}, "system": {"version": 1.0}})";
  vuztest::OutputCapture m_Output;
  vuztest::ScratchDir m_Dir{"flowscene", true};
  cVI2_2DSystem* m_p2D = nullptr;
  cVI2_2DScene* m_pScene = nullptr;
  // Set before SetUp: the data callbacks' registrars.
  std::vector<cVI2_CBRegisterFn> m_DataRegistrars;
};

}  // namespace vi2test

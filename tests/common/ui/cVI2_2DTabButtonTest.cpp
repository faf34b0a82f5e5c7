// The tab button: selecting one tab of a group, its four looks over focus,
// a scripted click, titles from data and giving up the focus.
#include "common/ui/cVI2_2DTabButton.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>

#include "VI2ListTestSupport.h"
#include "common/ui/cVI2_FocusSystem.h"
#include "common/ui/cVI2_InputSystem.h"

namespace cVI2_2DTabButtonTestCases {

using Tab = cVI2_2DTabButton;

class CVI22DTabButtonTest : public vi2listtest::ListStage {
 protected:
  // Three tabs of group 7, each with a page.
  void SetUp() override {
    ListStage::SetUp();
    for (uint16_t i = 0; i < 3; ++i) {
      m_apPages[i] = Make(static_cast<uint16_t>(9510 + i), 0.0f, -200.0f, 400.0f, 300.0f);
      m_apTabs[i] = static_cast<Tab*>(m_pScene->CreateItem(
          VI2UI_TYPE_TABBUTTON, XID(VI2UI_TYPE_TABBUTTON, static_cast<uint16_t>(9500 + i)).ToU32(), 0));
      ASSERT_NE(m_apTabs[i], nullptr);
      m_apTabs[i]->SetRect(100.0f * i, 0.0f, 90.0f, 30.0f);
      m_apTabs[i]->WriteFlag(cVI2_2DP::kFlagActive | cVI2_2DP::kFlagParentActive, true);
      m_apTabs[i]->m_TabButtonGroup = 7;
      m_apTabs[i]->m_TabMenuID = m_apPages[i]->GetID().ToU32();
    }
    Rebuild();
  }
  static void Click(Tab* pTab) {
    EXPECT_TRUE(pTab->OnAccept(true, 0));
    EXPECT_TRUE(pTab->OnAccept(false, 0));
  }
  Tab* m_apTabs[3] = {};
  cVI2_2DP* m_apPages[3] = {};
};

TEST_F(CVI22DTabButtonTest, SelectingATabDeselectsTheOthersOfItsGroupAndShowsOnlyItsPage) {
  // A tab of another group keeps its page.
  cVI2_2DP* pOtherPage = Make(9520, 0.0f, 0.0f);
  auto* pOther = static_cast<Tab*>(
      m_pScene->CreateItem(VI2UI_TYPE_TABBUTTON, XID(VI2UI_TYPE_TABBUTTON, 9521).ToU32(), 0));
  pOther->m_TabButtonGroup = 8;
  pOther->m_TabMenuID = pOtherPage->GetID().ToU32();
  for (int iChosen : {0, 2, 1}) {
    SCOPED_TRACE(iChosen);
    Click(m_apTabs[iChosen]);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ((m_apPages[i]->GetFlags() & cVI2_2DP::kFlagActive) != 0, i == iChosen) << i;
      // (A tab clicked before keeps the focused look of its release.)
      const int32_t iState = m_apTabs[i]->GetState();
      if (i != iChosen) {
        EXPECT_TRUE(iState == Tab::kNotSelected || iState == Tab::kFocusedNotSelected) << i << " " << iState;
      }
    }
    EXPECT_EQ(m_apTabs[iChosen]->GetState(), Tab::kFocusedSelected);
    EXPECT_TRUE(m_apTabs[iChosen]->IsActivated());
  }
  EXPECT_TRUE(pOtherPage->GetFlags() & cVI2_2DP::kFlagActive);
  // The focus system finds the group through the tabs.
  EXPECT_EQ(m_apTabs[1]->GetTabPage(), m_apPages[1]);
  EXPECT_EQ(m_apTabs[1]->GetTabGroup(), 7);
}

TEST_F(CVI22DTabButtonTest, FocusMovesBetweenTheFourLooksAndASelectedTabStaysSelected) {
  Tab* pTab = m_apTabs[0];
  struct Step {
    int iAction;  // 0 focus, 1 focus lost, 2 select, 3 deselect
    int32_t iState;
  };
  const Step steps[] = {{0, Tab::kFocusedNotSelected}, {1, Tab::kNotSelected}, {2, Tab::kSelected},
                        {0, Tab::kFocusedSelected},    {1, Tab::kSelected},    {0, Tab::kFocusedSelected},
                        {3, Tab::kFocusedNotSelected}, {2, Tab::kFocusedSelected}};
  for (const Step& s : steps) {
    if (s.iAction == 0) pTab->OnFocus();
    if (s.iAction == 1) pTab->OnFocusLost();
    if (s.iAction == 2) pTab->Select();
    if (s.iAction == 3) pTab->Deselect();
    EXPECT_EQ(pTab->GetState(), s.iState) << s.iAction;
    EXPECT_EQ(pTab->GetTabState(), s.iState);
  }
}

TEST_F(CVI22DTabButtonTest, AScriptedClickSelectsWithoutTheClickedLook) {
  m_p2D->GetInputSystem().SetInputSource(cVI2_InputSystem::kSourceReplay);
  Click(m_apTabs[1]);
  EXPECT_EQ(m_apTabs[1]->GetState(), Tab::kSelected);  // selected, not the focused-selected look
  EXPECT_FLOAT_EQ(m_apTabs[1]->GetTargetScale(), 1.0f);
  EXPECT_TRUE(m_apPages[1]->GetFlags() & cVI2_2DP::kFlagActive);
  EXPECT_FALSE(m_apPages[0]->GetFlags() & cVI2_2DP::kFlagActive);
  // An intercepted input (visual feedback only) selects nothing.
  m_p2D->GetInputSystem().SetInputSource(cVI2_InputSystem::kSourceCommit);
  Click(m_apTabs[2]);
  EXPECT_EQ(m_apTabs[2]->GetState(), Tab::kFocusedSelected);
  EXPECT_FALSE(m_apPages[2]->GetFlags() & cVI2_2DP::kFlagActive);
  EXPECT_TRUE(m_apPages[1]->GetFlags() & cVI2_2DP::kFlagActive);
  m_p2D->GetInputSystem().SetInputSource(cVI2_InputSystem::kSourceNormal);
}

TEST_F(CVI22DTabButtonTest, ADataTitleBeginningWithADashIsIgnoredAndTheTabCanGiveUpTheFocus) {
  Tab* pTab = m_apTabs[0];
  pTab->SetTitleText("-", false);
  pTab->SetTitleText("-Teams", false);
  EXPECT_STREQ(pTab->GetTitle().c_str(), "Button");
  pTab->SetTitleText("Teams", false);
  EXPECT_STREQ(pTab->GetTitle().c_str(), "Teams");

  m_pScene->SetFocusItem(pTab);
  ASSERT_EQ(Focused(), pTab);
  pTab->m_bLoseFocusWhenClicked = true;
  Click(pTab);
  EXPECT_NE(Focused(), pTab);
  EXPECT_EQ(pTab->GetState(), Tab::kSelected);
  // Without the flag the focus stays.
  m_pScene->SetFocusItem(m_apTabs[1]);
  Click(m_apTabs[1]);
  EXPECT_EQ(Focused(), m_apTabs[1]);
}

// A scene's start: each group opens on its tab marked first, as a press
// would select it (the other pages hidden, the data told), with the focus
// and the focused tab's look left alone. Group 7 marks its last tab; group
// 8 marks both its tabs (the lower index wins); group 9 marks none.
TEST_F(CVI22DTabButtonTest, AtTheScenesStartEachGroupSelectsItsFirstMarkedTabWithoutMovingTheFocus) {
  cVI2_2DP* apPages[4] = {};
  Tab* apTabs[4] = {};
  for (uint16_t i = 0; i < 4; ++i) {
    apPages[i] = Make(static_cast<uint16_t>(9530 + i), 0.0f, -200.0f);
    apTabs[i] = static_cast<Tab*>(m_pScene->CreateItem(
        VI2UI_TYPE_TABBUTTON, XID(VI2UI_TYPE_TABBUTTON, static_cast<uint16_t>(9540 + i)).ToU32(), 0));
    ASSERT_NE(apTabs[i], nullptr);
    apTabs[i]->m_TabButtonGroup = i < 2 ? 8u : 9u;
    apTabs[i]->m_TabMenuID = apPages[i]->GetID().ToU32();
  }
  apTabs[1]->m_bFirstTab = apTabs[0]->m_bFirstTab = true;
  m_apTabs[2]->m_bFirstTab = true;
  m_apTabs[2]->GetNDSID().m_DirtyActionGroup = 4;
  m_pScene->SetFocusItem(m_apTabs[0]);
  ASSERT_EQ(Focused(), m_apTabs[0]);
  ASSERT_EQ(m_apTabs[0]->GetState(), Tab::kFocusedNotSelected);

  cVI2_2DTabButton::SelectFirstTabs(*m_pScene);

  // Group 7: the marked tab selected, not in the pressed look; its page
  // alone shows; the data learnt of it as of a press.
  EXPECT_EQ(m_apTabs[2]->GetState(), Tab::kSelected);
  EXPECT_TRUE(m_apTabs[2]->IsActivated());
  EXPECT_TRUE(m_pScene->IsDirtyActionSetByOther(4, m_apTabs[0]));
  EXPECT_FALSE(m_pScene->IsDirtyActionSetByOther(4, m_apTabs[2]));
  for (int i = 0; i < 3; ++i) EXPECT_EQ((m_apPages[i]->GetFlags() & cVI2_2DP::kFlagActive) != 0, i == 2) << i;
  // The focus stays on the first tab, which keeps its focused look.
  EXPECT_EQ(Focused(), m_apTabs[0]);
  EXPECT_EQ(m_apTabs[0]->GetState(), Tab::kFocusedNotSelected);
  EXPECT_FALSE(m_apTabs[0]->IsActivated());
  // Group 8: the lower index of the two marked.
  EXPECT_EQ(apTabs[0]->GetState(), Tab::kSelected);
  EXPECT_EQ(apTabs[1]->GetState(), Tab::kNotSelected);
  EXPECT_FALSE(apTabs[1]->IsActivated());
  EXPECT_TRUE(apPages[0]->GetFlags() & cVI2_2DP::kFlagActive);
  EXPECT_FALSE(apPages[1]->GetFlags() & cVI2_2DP::kFlagActive);
  // Group 9: nothing marked, nothing selected, its pages as they were.
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(apTabs[i]->GetState(), Tab::kNotSelected) << i;
    EXPECT_FALSE(apTabs[i]->IsActivated()) << i;
    EXPECT_TRUE(apPages[i]->GetFlags() & cVI2_2DP::kFlagActive) << i;
  }
  // A tab that gives up the focus when clicked takes nothing from the
  // focus at the start either.
  m_apTabs[2]->m_bLoseFocusWhenClicked = true;
  m_apTabs[2]->m_bFirstTab = false;
  m_apTabs[1]->m_bFirstTab = true;
  m_apTabs[1]->m_bLoseFocusWhenClicked = true;
  cVI2_2DTabButton::SelectFirstTabs(*m_pScene);
  EXPECT_EQ(Focused(), m_apTabs[0]);
  EXPECT_EQ(m_apTabs[1]->GetState(), Tab::kSelected);
  EXPECT_EQ(m_apTabs[2]->GetState(), Tab::kNotSelected);
}

TEST_F(CVI22DTabButtonTest, TheTabBlockRoundTripsAndACloneKeepsItsGroupAndPage) {
  Tab* pTab = m_apTabs[2];
  pTab->m_bFirstTab = true;
  pTab->m_bUsesShoulderButtons = true;
  pTab->SetTitle("Schemes", false);
  Json::Value saved;
  ASSERT_TRUE(pTab->SaveJSON(saved));
  Tab loaded;
  ASSERT_TRUE(loaded.LoadJSON(saved));
  EXPECT_EQ(loaded.m_TabButtonGroup, 7u);
  EXPECT_EQ(loaded.m_TabMenuID, m_apPages[2]->GetID().ToU32());
  EXPECT_TRUE(loaded.m_bFirstTab);
  EXPECT_TRUE(loaded.IsCurrentTab());
  EXPECT_STREQ(loaded.GetTitle().c_str(), "Schemes");
  std::unique_ptr<XIDBase> pClone(pTab->Clone());
  auto* pCopy = static_cast<Tab*>(pClone.get());
  EXPECT_EQ(pCopy->m_TabMenuID, pTab->m_TabMenuID);
  EXPECT_EQ(pCopy->GetTabGroup(), 7);
  m_pScene->GetIDAllocator().FreeUniqueID(pCopy->GetID().GetIndex());
}

}  // namespace cVI2_2DTabButtonTestCases

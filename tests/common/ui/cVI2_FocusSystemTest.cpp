#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "VI2FlowSceneSupport.h"
#include "qeb/xbase/QebPtr.h"
#include "qeb/xsound/XAudioManager.h"
#include "tests/qeb/xsound/RecordedSound.h"
#include "common/ui/cVI2_2DAni_Flow.h"
#include "common/ui/cVI2_FocusSystem.h"

namespace cVI2_FocusSystemTestCases {

using vi2test::FlowSceneTest;
using vi2test::TabStub;

class CVI2FocusSystemTest : public FlowSceneTest {
 protected:
  cVI2_FocusSystem& Focus() { return m_pScene->GetFocusSystem(); }
};

TEST_F(CVI2FocusSystemTest, TheListHoldsTheFirst199FocusableItemsTopFirst) {
  std::vector<cVI2_2DP*> items;
  // Collected in tree order, each lower on the screen than the one before.
  for (uint16_t i = 0; i < 250; ++i) items.push_back(Make(static_cast<uint16_t>(i + 2), 0.0f, -20.0f * i));
  // An inactive item and its subtree are skipped; an unfocusable one is not
  // listed but its children are.
  cVI2_2DP* pOff = Make(300, 0.0f, 500.0f);
  Make(301, 0.0f, 510.0f, 10.0f, 10.0f, pOff->GetID().ToU32());
  pOff->SetActive(false);
  Rebuild();
  ASSERT_EQ(Focus().GetNavigationCount(), 199);
  EXPECT_EQ(Focus().GetNavigationItem(0), items[0]);
  EXPECT_EQ(Focus().GetNavigationItem(198), items[198]);
  EXPECT_EQ(Focus().AddToNavigation(items[199]), -1);
  EXPECT_EQ(Focus().GetNavigationCount(), 199);
  // No preferred item and an empty stack: the highest item takes the focus.
  EXPECT_EQ(Focused(), items[0]);
  EXPECT_TRUE(items[0]->IsFocused());
}

// A scene's focus request waits while its item is hidden, then gives it
// the focus (a menu: its first item, the menu the focus group) and is
// forgotten; a request for an item the scene does not hold is forgotten.
TEST_F(CVI2FocusSystemTest, AFocusRequestWaitsForItsItemToShowThenFocusesIt) {
  Make(2, 0.0f, 100.0f);
  cVI2_2DP* pMenu = m_pScene->CreateItem(VI2UI_TYPE_MENU, XID(VI2UI_TYPE_MENU, 10).ToU32(), 0);
  ASSERT_NE(pMenu, nullptr);
  cVI2_2DP* pRow = Make(11, 0.0f, -100.0f, 10.0f, 10.0f, pMenu->GetID().ToU32());
  pMenu->SetActive(false);
  Rebuild();
  m_pScene->SetFocusRequest(pMenu->GetID().ToU32());
  m_pScene->Update(0.0, 0.0f);
  EXPECT_TRUE(m_pScene->HasFocusRequest());
  EXPECT_NE(Focused(), pRow);
  pMenu->SetActive(true);
  m_pScene->Update(0.0, 0.0f);
  EXPECT_FALSE(m_pScene->HasFocusRequest());
  EXPECT_EQ(Focused(), pRow);
  m_pScene->SetFocusRequest(XID(VI2UI_TYPE_MENU, 4000).ToU32());
  m_pScene->Update(0.0, 0.0f);
  EXPECT_FALSE(m_pScene->HasFocusRequest());
  EXPECT_EQ(Focused(), pRow);
}

TEST_F(CVI2FocusSystemTest, TheInitialFocusPrefersOrder999Then998ThenTheHighestItem) {
  cVI2_2DP* pTop = Make(2, 0.0f, 100.0f);
  cVI2_2DP* pPreferred = Make(3, 0.0f, 0.0f);
  cVI2_2DP* pAtOnce = Make(4, 0.0f, -100.0f);
  struct Case {
    int16_t iPreferred, iAtOnce;
    cVI2_2DP* pExpected;
  };
  const Case cases[] = {{-1, -1, pTop}, {998, -1, pPreferred}, {998, 999, pAtOnce}};
  for (const Case& c : cases) {
    Focus().Reset();
    pTop->OnFocusLost();
    pPreferred->OnFocusLost();
    pAtOnce->OnFocusLost();
    pPreferred->SetFocusOrder(c.iPreferred);
    pAtOnce->SetFocusOrder(c.iAtOnce);
    Rebuild();
    EXPECT_EQ(Focused(), c.pExpected) << c.iPreferred << " " << c.iAtOnce;
    EXPECT_EQ(Focus().GetFocused(), c.pExpected);
  }
}

TEST_F(CVI2FocusSystemTest, AMoveGoesToTheNearestItemBeyondTheSideAndTheEarlierOnATie) {
  cVI2_2DP* pStart = Make(2, 0.0f, 0.0f);
  cVI2_2DP* pUpper = Make(3, 100.0f, 50.0f);
  cVI2_2DP* pLower = Make(4, 100.0f, -50.0f);
  cVI2_2DP* pLeft = Make(5, -300.0f, 0.0f);
  Rebuild();
  ASSERT_EQ(Focused(), pUpper);  // the highest
  ASSERT_TRUE(Focus().FocusItem(pStart));
  // Upper and lower are as far from the start's right side: the upper one
  // comes first in the list.
  EXPECT_TRUE(Focus().MoveRight());
  EXPECT_EQ(Focused(), pUpper);
  EXPECT_FALSE(pStart->IsFocused());
  EXPECT_TRUE(Focus().MoveDown());
  EXPECT_EQ(Focused(), pLower);
  EXPECT_TRUE(Focus().MoveLeft());
  EXPECT_EQ(Focused(), pStart);  // crossed by the probe, nearer than the far left one
  EXPECT_TRUE(Focus().MoveLeft());
  EXPECT_EQ(Focused(), pLeft);
  EXPECT_FALSE(Focus().MoveLeft());  // nothing beyond
  EXPECT_EQ(Focused(), pLeft);

  // Casting: only an item the probe crosses counts while there is one.
  cVI2_2DP* pFar = Make(6, 400.0f, 0.0f);
  Rebuild();
  pStart->SetFocusCasting(true);
  ASSERT_TRUE(Focus().FocusItem(pStart));
  EXPECT_TRUE(Focus().MoveRight());
  EXPECT_EQ(Focused(), pFar);
}

TEST_F(CVI2FocusSystemTest, ABlockedDirectionBeatsTheLinkAndADeadLinkFallsBackToTheSearch) {
  cVI2_2DP* pStart = Make(2, 0.0f, 0.0f);
  cVI2_2DP* pNear = Make(3, 50.0f, 0.0f);
  cVI2_2DP* pLinked = Make(4, 300.0f, 0.0f);
  pStart->SetFocusLinkID(cVI2_FocusSystem::kRight, pLinked->GetID().ToU32());
  pStart->SetFocusLinkBlocked(cVI2_FocusSystem::kRight, true);
  Rebuild();
  ASSERT_TRUE(Focus().FocusItem(pStart));
  EXPECT_FALSE(Focus().MoveRight());
  EXPECT_EQ(Focused(), pStart);

  pStart->SetFocusLinkBlocked(cVI2_FocusSystem::kRight, false);
  EXPECT_TRUE(Focus().MoveRight());
  EXPECT_EQ(Focused(), pLinked);  // the link, not the nearer item

  ASSERT_TRUE(Focus().FocusItem(pStart));
  pLinked->SetActive(false);
  EXPECT_TRUE(Focus().MoveRight());
  EXPECT_EQ(Focused(), pNear);
}

TEST_F(CVI2FocusSystemTest, TheStackKeepsAnItemOnceAndDropsTheOldestOfAHundredAndOne) {
  std::vector<std::unique_ptr<cVI2_2DP>> items;
  for (int i = 0; i < 101; ++i) items.push_back(std::make_unique<cVI2_2DP>());
  for (int i = 0; i < 100; ++i) Focus().Push(items[i].get());
  Focus().Push(items[0].get());  // again: to the top, still once
  EXPECT_EQ(Focus().GetStackDepth(), 100u);
  EXPECT_EQ(Focus().GetStackEntry(0), items[1].get());
  EXPECT_EQ(Focus().GetStackEntry(99), items[0].get());
  Focus().Push(items[100].get());
  EXPECT_EQ(Focus().GetStackDepth(), 100u);
  EXPECT_EQ(Focus().GetStackEntry(0), items[2].get());
  EXPECT_FALSE(items[1]->IsFocusRegistered());
  EXPECT_TRUE(items[100]->IsFocusRegistered());
  Focus().Reset();
  EXPECT_EQ(Focus().GetStackDepth(), 0u);
  EXPECT_FALSE(items[0]->IsFocusRegistered());
}

TEST_F(CVI2FocusSystemTest, AnItemLeavingTheSceneLeavesTheFocus) {
  cVI2_2DP* pA = Make(2, 0.0f, 50.0f);
  Make(3, 0.0f, 0.0f);
  Rebuild();
  ASSERT_EQ(Focused(), pA);
  ASSERT_TRUE(m_pScene->RemoveItem(2));
  EXPECT_EQ(Focused(), nullptr);
  EXPECT_EQ(Focus().GetFocused(), nullptr);
  EXPECT_EQ(Focus().GetNavigationCount(), 1);
}

TEST_F(CVI2FocusSystemTest, ASceneTheFlowDoesNotDriveMovesNoFocus) {
  cVI2_2DScene other;
  other.Initialise(0);
  cVI2_2DP* pA = Make(&other, 2, 0.0f, 0.0f);
  cVI2_2DP* pB = Make(&other, 3, 100.0f, 0.0f);
  other.Update(0.0, 1.0f / 60.0f);
  cVI2_FocusSystem& focus = other.GetFocusSystem();
  focus.Rebuild(other.GetRoot(), false);
  EXPECT_EQ(focus.GetNavigationCount(), 2);
  EXPECT_EQ(focus.GetFocused(), nullptr);
  EXPECT_FALSE(focus.FocusItem(pA));
  EXPECT_FALSE(focus.MoveRight());
  EXPECT_FALSE(pA->OnFocus());
  EXPECT_FALSE(pA->IsFocused());
  EXPECT_FALSE(pB->IsFocused());
  EXPECT_EQ(Focused(), nullptr);
  other.Render();  // the validation of a scene that is not current does nothing
  EXPECT_TRUE(focus.IsRebuildNeeded());
  other.Clear();
}

TEST_F(CVI2FocusSystemTest, TheRenderRebuildsOnceAndRestoresTheFocus) {
  Make(2, 0.0f, 50.0f);
  cVI2_2DP* pB = Make(3, 0.0f, 0.0f);
  Place();
  m_pScene->Render();
  EXPECT_FALSE(Focus().IsRebuildNeeded());
  EXPECT_EQ(Focus().GetNavigationCount(), 2);
  ASSERT_TRUE(Focus().FocusItem(pB));
  // Without a default item the last focused item is restored.
  Focus().Validate();
  EXPECT_EQ(Focused(), pB);
  Focus().Rebuild(nullptr, true);
  EXPECT_EQ(Focused(), pB);
}

TEST_F(CVI2FocusSystemTest, TheActiveMenuWithTheGreatestOrderIsTheDefault) {
  cVI2_2DP* pLow = Make(2, 0.0f, 0.0f);
  cVI2_2DP* pHigh = Make(3, 0.0f, 0.0f);
  pLow->SetFocusOrder(1);
  pHigh->SetFocusOrder(5);
  Focus().OfferDefault(pLow);
  EXPECT_EQ(Focus().GetDefaultItem(), pLow);
  Focus().OfferDefault(pHigh);
  EXPECT_EQ(Focus().GetDefaultItem(), pHigh);
  Focus().OfferDefault(pLow);  // a lower order changes nothing
  EXPECT_EQ(Focus().GetDefaultItem(), pHigh);
  pHigh->SetActive(false);
  Focus().OfferDefault(pHigh);  // an inactive default is dropped
  EXPECT_EQ(Focus().GetDefaultItem(), nullptr);
  EXPECT_TRUE(Focus().IsRebuildNeeded());
}

// The tab commands: a "back" timeline closes the open tab group first and
// only leaves the screen when no tab was open.
TEST_F(CVI2FocusSystemTest, CloseTabOrContinueClosesAnOpenGroupOrLetsTheTimelineGoOn) {
  // The command plays the reject sound through the audio manager.
  using soundtest::RecordedSound;
  QebPtr<XAudioManager> pAudio = new XAudioManager;
  XAudioManager::c_pTheInstance = pAudio.Get();
  XAudioManager::SetEventSource(&RecordedSound::Make);
  RecordedSound::names.clear();
  cVI2_2DP* pPage = Make(2, 0.0f, -100.0f, 100.0f, 100.0f);
  cVI2_2DP* pOnPage = Make(3, 0.0f, -100.0f, 10.0f, 10.0f, pPage->GetID().ToU32());
  TabStub* pTab = MakeTab(4, 7, pPage);
  pTab->SetRect(0.0f, 100.0f, 10.0f, 10.0f);
  pTab->WriteFlag(cVI2_2DP::kFlagFocusable | cVI2_2DP::kFlagClickable, true);
  cVI2_2DP* pButton = Make(5, 200.0f, 200.0f);
  cVI2_2DEvent* pEvent = Watch(pButton, 30);
  auto* pClose =
      static_cast<cVI2_2DAni_CloseTabOrContinue*>(pEvent->CreateCommand(VI2UI_TYPE_ANI_CLOSETABORCONTINUE));
  ASSERT_NE(pClose, nullptr);
  Json::Value block(Json::objectValue);
  block["m_uTabGroupClose"] = 7;
  block["m_uTabGroupContinue"] = 0;
  pClose->LoadJSON(block);
  Rebuild();
  ASSERT_TRUE(Focus().IsTabGroupOpen(7));
  ASSERT_TRUE(Focus().HasOpenTab());
  EXPECT_EQ(Focus().GetNavigationCount(), 4);

  EXPECT_EQ(pClose->Execute(0.0f, 0.0f), VI2ANI_RESULT_REWIND);
  EXPECT_FALSE(pPage->IsActiveWithParents());
  EXPECT_FALSE(pOnPage->IsActiveWithParents());
  EXPECT_FALSE(Focus().HasOpenTab());
  EXPECT_EQ(Focus().GetNavigationCount(), 2);  // the tab and the button
  EXPECT_GE(pTab->m_iRefreshes, 1);
  EXPECT_EQ(RecordedSound::names, std::vector<std::string>{"Zarns/Frontend/UI/UI_Reject"});
  ASSERT_NE(pClose->GetSound(), nullptr);
  EXPECT_TRUE(pClose->GetSound()->IsPlaying());
  ASSERT_NE(RecordedSound::Of(pClose->GetSound()), nullptr);
  EXPECT_EQ(RecordedSound::Of(pClose->GetSound())->fVolume, 1.0f);

  // No tab open anywhere: the timeline goes on, silently.
  EXPECT_EQ(pClose->Execute(0.0f, 0.0f), VI2ANI_RESULT_CONTINUE);
  EXPECT_EQ(RecordedSound::names.size(), 1u);
  pClose->Reset();  // drops its sound
  EXPECT_TRUE(RecordedSound::made.empty());
  XAudioManager::SetEventSource(nullptr);
  XAudioManager::c_pTheInstance = nullptr;
}

TEST_F(CVI2FocusSystemTest, TheTabActionsJumpAlongTheSelectedTabsLinks) {
  cVI2_2DP* pPageA = Make(2, 0.0f, -100.0f, 100.0f, 100.0f);
  TabStub* pA = MakeTab(3, 1, pPageA);
  TabStub* pB = MakeTab(4, 1, nullptr);
  for (TabStub* pTab : {pA, pB}) pTab->WriteFlag(cVI2_2DP::kFlagFocusable | cVI2_2DP::kFlagClickable, true);
  pA->SetRect(0.0f, 100.0f, 10.0f, 10.0f);
  pB->SetRect(100.0f, 100.0f, 10.0f, 10.0f);
  pA->m_bCurrent = true;
  pA->m_iState = 1;  // selected
  pA->SetFocusLinkID(cVI2_FocusSystem::kRight, pB->GetID().ToU32());
  Rebuild();
  ASSERT_EQ(Focus().GetCurrentTabGroup(), 1);
  ASSERT_TRUE(Focus().FocusItem(pA));
  EXPECT_TRUE(pA->OnTabAction15(true));  // the press does nothing yet
  EXPECT_EQ(Focused(), pA);
  EXPECT_TRUE(pA->OnTabAction15(false));
  EXPECT_EQ(Focused(), pB);
  EXPECT_GE(pB->m_iRefreshes, 1);
  // No left or up link: nothing moves.
  EXPECT_TRUE(pB->OnTabAction14(false));
  EXPECT_EQ(Focused(), pB);
}

}  // namespace cVI2_FocusSystemTestCases
